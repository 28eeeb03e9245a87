// The pane's links into the project, the flow-chart cards of replies, the
// screenshot button and the composer's keys, on a real pane inside a
// recording main window over a real project.
#include <agent/chat/ChartComposerImageStrip.h>
#include <agent/chat/ChartComposerInputShell.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/parts/FlowChartCardWidget.h>
#include <agent/chat/parts/ChartFlowLayout.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/log/AiAgentLog.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include <project/tests/ProjectFixture.h>
#include <project/tests/TestTypeFrames.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrlQuery>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// One reply with a flow-chart block between two pieces of text. Node m has a project path and can
// open a frame; node p has a label but no path.
const char kFlowReply[] = "Main calls one block:\n\n```corvid-flow\n"
                          R"({"type":"call_graph","title":"Calls of Main","nodes":[)"
                          R"({"id":"m","label":"Main","path":"PLC0/Main"},{"id":"p","label":"Pump"}],)"
                          R"("edges":[{"from":"m","to":"p"}]})"
                          "\n```\n\nThat is all.";

} // namespace

class PaneLinks : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // Registered before the PLC is made, so that its user-variable frame is the test's own
        // class.
        PLC_Project::setStandardFrameFactory("User variable", [](PLC_Project *plc) { return new TestUserVars(plc); });
        ProjectFixture::SetUp();
        ASSERT_TRUE(box.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        // Keeps what is written under the XDG data home inside the temporary box. The log is shut
        // down after this change and again before it is undone, so an open log is not carried from
        // one place to the other.
        qputenv("XDG_DATA_HOME", box.filePath("data").toUtf8());
        AiAgentLog::shutdown();
        plc = addPlc(*project, "PLC0");
        ASSERT_NE(plc, nullptr);
        // withProject is read at each lookup, so a test can take the project away from an open
        // pane. The lambda holds this, which is why TearDown clears the finder.
        ToolContext::setProjectFinder([this](const QObject *) { return withProject ? project.get() : nullptr; });
        registry = std::make_unique<ChartUserRegistry>();
        host.resize(720, 560);
        new QVBoxLayout(&host);
    }
    void TearDown() override
    {
        // The pane was given the registry's pointer, so it goes first. The delete does nothing
        // when openPane was not called and pane is still null.
        delete pane;
        // QDir takes an empty name as the current directory, so removal without this check would
        // hit the working directory.
        if (!sessionFolder.isEmpty())
            QDir(sessionFolder).removeRecursively();
        registry.reset();
        ToolContext::setProjectFinder({});
        AiAgentLog::shutdown();
        qputenv("XDG_DATA_HOME", savedDataHome);
        ProjectFixture::TearDown();
    }
    void openPane(const QJsonArray &messages = {})
    {
        // Tests of this suite run side by side as processes sharing the user's sessions folder.
        const QString id = "links-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString folder = registry->sessionsDirPath() + "/" + id;
        // Noted before the first ASSERT, so TearDown removes the folder even when writing the file
        // fails.
        sessionFolder = folder;
        QDir().mkpath(folder);
        // The session file is complete and closed before the pane is created, because the pane
        // loads its history by this id.
        QFile file(folder + "/session.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"session", QJsonObject{{"id", id}, {"title", "Links"}}},
                                             {"messages", messages}})
                       .toJson());
        file.close();
        pane = new ChartSessionPane(registry.get(), id, "Links", &host);
        host.layout()->addWidget(pane);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QElapsedTimer timer;
        timer.start();
        // History loads while the event loop runs, so the wait spins it in 10 ms steps for up to 5
        // seconds; a pane still loading after that fails here instead of confusing later checks.
        while (pane->historyLoading && timer.elapsed() < 5000)
            QTest::qWait(10);
        ASSERT_FALSE(pane->historyLoading);
    }
    static QUrl openFrame(const QString &path)
    {
        // Scheme and host are in capitals to check that case does not matter. The path is
        // percent-encoded, so the # of "PLC0/Main#2" becomes %23 and stays in the path item
        // instead of starting the URL's fragment.
        QUrl url("CORVID://OPEN-FRAME");
        QUrlQuery query;
        query.addQueryItem("path", QString::fromUtf8(QUrl::toPercentEncoding(path)));
        url.setQuery(query);
        return url;
    }

    QTemporaryDir box;
    QByteArray savedDataHome;
    PLC_Project *plc = nullptr;
    bool withProject = true;
    std::unique_ptr<ChartUserRegistry> registry;
    RecordingHost host;
    ChartSessionPane *pane = nullptr;
    QString sessionFolder;
};

TEST_F(PaneLinks, LinksOpenOnlyFramesOfTheProject)
{
    openPane();
    Framebase *main = nullptr;
    ToolPathTarget target;
    // An empty result means the path was resolved; target.frame is then the frame that the
    // successful links have to activate.
    ASSERT_EQ(project->resolveToolPath("PLC0/Main", target), "");
    main = target.frame;
    ASSERT_NE(main, nullptr);

    const QString missing = "Cannot open project path|Link is missing project path parameter path.";
    struct Case
    {
        const char *name;
        QUrl url;
        bool project;
        // Expected boxes as "title|text"; an empty list means that no box may open.
        QStringList warnings;
        int opened;
    };
    const Case cases[] = {
        {"capital scheme and host open the frame", openFrame("PLC0/Main"), true, {}, 1},
        {"an anchor alone is no frame path", openFrame("#x"), true, {missing}, 0},
        {"no path item", QUrl("corvid://open-frame?other=1"), true, {missing}, 0},
        {"no project", openFrame("PLC0/Main"), false,
         {"Cannot open project path|Please open a project first, then click this path."}, 0},
        {"a tab the frame does not have", openFrame("PLC0/User variable/Nope"), true,
         {"Cannot open project path|Path does not exist in the current project: PLC0/User variable/Nope"}, 0},
        {"an absolute file path", openFrame("/etc/passwd"), true,
         {"Cannot open project path|Path does not exist in the current project: /etc/passwd"}, 0},
        {"a path climbing out", openFrame("PLC0/../../Main"), true,
         {"Cannot open project path|Path does not exist in the current project: PLC0/../../Main"}, 0},
        {"another host does nothing", QUrl("corvid://elsewhere?path=PLC0/Main"), true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Project, activation record and answerer are set anew for each case, so no case sees what
        // the one before left.
        withProject = c.project;
        host.activated.clear();
        ModalAnswerer answer(answerWith(QDialogButtonBox::Ok));
        pane->handleConversationLink(pane, c.url);
        EXPECT_EQ(answer.texts, c.warnings);
        EXPECT_EQ(host.activated.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(host.activated.value(0), main);
        }
    }

    // An anchor after the frame path goes to the network of a ladder editor.
    host.activated.clear();
    // The part after # is not looked up as a frame: the same frame opens, and its editor receives
    // "2" as the location.
    pane->handleConversationLink(pane, openFrame("PLC0/Main#2"));
    ASSERT_EQ(host.activated.size(), 1);
    auto *editor = dynamic_cast<TestProgramEditor *>(static_cast<ProgramEditorFrame *>(main)->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->locations, QStringList{"2"});

    // The review of the AI's changes is the existing one; without a recorded change it says so.
    withProject = true;
    ModalAnswerer answer(answerWith(QDialogButtonBox::Ok));
    pane->handleConversationLink(pane, QUrl("corvid://show-ai-changes?path=PLC0/Main"));
    ASSERT_EQ(answer.texts.size(), 1);
    EXPECT_TRUE(answer.texts[0].endsWith("No AI changes are recorded for this path in the latest turn."))
        << qPrintable(answer.texts[0]);
}

TEST_F(PaneLinks, AFlowCardNodeOfAStoredReplyOpensItsFrame)
{
    openPane(QJsonArray{QJsonObject{{"role", "user"}, {"content", "Show the calls of Main"}},
                        QJsonObject{{"role", "assistant"}, {"content", kFlowReply}}});
    QTest::qWait(50);
    const QList<FlowChartCardWidget *> cards = pane->findChildren<FlowChartCardWidget *>();
    ASSERT_EQ(cards.size(), 1);
    FlowChartCardWidget *card = cards[0];
    // The card takes the viewport's width less 34, but at least 40: a viewport of 600 gives 566,
    // one of 60 gives 40.
    EXPECT_EQ(card->width(), qMax(40, pane->conversationList()->viewport()->width() - 34));
    QuorvantisTest::keepScreenshot(&host, "chat/pane_flow_card.png");
    host.resize(560, host.height());
    QTest::qWait(50);
    EXPECT_EQ(card->width(), qMax(40, pane->conversationList()->viewport()->width() - 34)) << "a narrower list";

    // The layout is computed again from the card's own spec to find where the node was drawn. Box
    // 0 belongs to Main, the first node; its centre is in scene coordinates and has to be mapped
    // to the viewport, where the click lands.
    const FlowChartLayout layout = ChartFlowLayout::layOut(card->spec());
    QGraphicsView *view = card->graphView();
    ModalAnswerer answer(answerWith(QDialogButtonBox::Ok));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(layout.boxes[0].center()));
    EXPECT_TRUE(answer.texts.isEmpty()) << qPrintable(answer.texts.join(";"));
    ASSERT_EQ(host.activated.size(), 1);
    EXPECT_EQ(host.activated[0]->fullPath(true), "PLC0/Main");
}

TEST_F(PaneLinks, WithoutAScreenTheScreenshotButtonSaysSo)
{
    openPane();
    auto *button = pane->findChild<QToolButton *>("ChartSessionScreenshotBtn");
    ASSERT_NE(button, nullptr);
    // Armed before the click, since the message box blocks inside it.
    ModalAnswerer answer(answerWith(QDialogButtonBox::Ok));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(answer.texts,
              QStringList{"Capture screenshot|There is no screen to capture: the IDE runs without a display."});
    // The failed capture must leave no trace: no image in the strip and nothing in the text.
    EXPECT_TRUE(pane->inputShell()->imageStrip()->tokens().isEmpty());
    EXPECT_TRUE(pane->composer()->toPlainText().isEmpty());
}

TEST_F(PaneLinks, ComposerKeys)
{
    openPane();
    QPlainTextEdit *composer = pane->composer();
    composer->setFocus();
    QTest::keyClicks(composer, "first");
    QTest::keyClick(composer, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(composer, "second");
    EXPECT_EQ(composer->toPlainText(), "first\nsecond") << "Shift+Enter never sends";

    withProject = false;
    // The answerer is there for a box that sending without a project may open; what is checked is
    // that the composer was emptied.
    ModalAnswerer answer(answerWith(QDialogButtonBox::Ok));
    QTest::keyClick(composer, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(composer->toPlainText().isEmpty()) << "keypad Enter sends like Return";

    // The clipboard takes ownership of the mime data, so it is not deleted here. It offers two
    // formats, and the project tree's must win over the plain text.
    auto *tree = new QMimeData;
    tree->setData("darg_project_tree", "PLC0/Main");
    tree->setText("plain text of the tree");
    QApplication::clipboard()->setMimeData(tree);
    QTest::keyClick(composer, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(composer->toPlainText(), "[@PLC0/Main]");

    composer->clear();
    QApplication::clipboard()->setText("just words");
    QTest::keyClick(composer, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(composer->toPlainText(), "just words");
}

TEST(PaneWheel, InnerEditorsScrollByLinesAndWithoutRangeNot)
{
    QPlainTextEdit editor;
    editor.resize(200, 60);
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QString("line %1").arg(i);
    editor.setPlainText(lines.join("\n"));
    editor.show();
    QScrollBar *bar = editor.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    // A plain text editor's bar counts lines, so a line of scrolling moves it by the line spacing.
    struct Case
    {
        int angle;
        int start;
        int moved;
    };
    const int line = editor.fontMetrics().lineSpacing();
    // One notch is 120 and moves three lines; a quarter notch of 30 still moves one whole line.
    // Positive angles scroll up: with a line spacing of 16, starting at 40 gives 40 - 48 = -8,
    // which qBound lifts to 0.
    for (const Case &c : {Case{-120, 0, 3 * line}, Case{-30, 0, line}, Case{120, 40, -3 * line}}) {
        bar->setValue(c.start);
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, c.angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        EXPECT_TRUE(ChartSessionPane::scrollAreaByWheel(&editor, &wheel));
        EXPECT_EQ(bar->value(), qBound(0, c.start + c.moved, bar->maximum())) << c.angle;
    }
    editor.setPlainText("one line");
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    EXPECT_FALSE(ChartSessionPane::scrollAreaByWheel(&editor, &wheel)) << "without a range the list scrolls";
}

// The composer keeps its caret in view until the user scrolls it up, and follows again at its end.
TEST_F(PaneLinks, TheComposerFollowsItsCaretUntilScrolledUp)
{
    openPane();
    QPlainTextEdit *composer = pane->composer();
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QString("requirement line %1").arg(i);
    composer->setPlainText(lines.join("\n"));
    composer->setFocus();
    QTest::qWait(20);
    QScrollBar *bar = composer->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the composer holds more than it shows";
    // Sent to the viewport, where real wheel events arrive, so that the pane's own handling of
    // them takes part.
    const auto wheel = [composer](int angle) {
        QWheelEvent event(QPointF(10, 10), composer->viewport()->mapToGlobal(QPoint(10, 10)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(composer->viewport(), &event);
    };
    // The caret goes to the first line and the view is then scrolled to the end, so caret and
    // visible part are apart. Following is therefore judged by the scroll position here, not by
    // where the caret is.
    QTest::keyClick(composer, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 20; ++i)
        wheel(-120);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(pane->followCaret) << "at the bottom it follows";

    wheel(120);
    const int readingAt = bar->value();
    EXPECT_LT(readingAt, bar->maximum());
    EXPECT_FALSE(pane->followCaret) << "scrolling up lets go of the caret";
    auto *tree = new QMimeData;
    tree->setData("darg_project_tree", "PLC0/Main");
    QApplication::clipboard()->setMimeData(tree);
    // The caret is still in the first line while the view is near the end. If the pane still
    // followed it, this paste would pull the view to the top.
    QTest::keyClick(composer, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(composer->toPlainText().startsWith("[@PLC0/Main]"));
    EXPECT_EQ(bar->value(), readingAt) << "a paste at the caret leaves the part being read in view";

    QTest::keyClick(composer, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(pane->followCaret) << "the caret at the end follows again";
}

// The pane's Copy takes the focused widget's selection, else the first selection among the rows.
TEST_F(PaneLinks, CopyTakesTheSelectionOfTheConversation)
{
    openPane(QJsonArray{QJsonObject{{"role", "user"}, {"content", "What starts the pump?"}},
                        QJsonObject{{"role", "assistant"}, {"content", "The level switch."}},
                        QJsonObject{{"role", "user"}, {"content", "And what stops it?"}},
                        QJsonObject{{"role", "assistant"}, {"content", "The high level.\n\nOr the stop button."}}});
    QTest::qWait(50);
    const QList<QTextBrowser *> bodies = pane->findChildren<QTextBrowser *>("ChartAssistantBody");
    ASSERT_EQ(bodies.size(), 2);
    // Just the second reply gets a selection, and the clipboard is emptied afterwards, so that
    // text found there later must come from the copy under test.
    QTextCursor all(bodies[1]->document());
    all.select(QTextCursor::Document);
    bodies[1]->setTextCursor(all);
    QApplication::clipboard()->clear();

    bodies[0]->setFocus();
    QTest::keyClick(bodies[0], Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "The high level.\n\nOr the stop button.")
        << "the focused reply has no selection: the other reply's goes, paragraphs as lines";

    QTextCursor first(bodies[0]->document());
    // Two words forward from the start of "The level switch." selects "The level " with its
    // trailing space. The other reply is still selected in full, so this shows which selection has
    // priority.
    first.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor, 2);
    bodies[0]->setTextCursor(first);
    QTest::keyClick(bodies[0], Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "The level ") << "the focused widget's selection comes first";
}
