/*
 * Drives a chat pane through sends that carry files. Return in the composer starts a send, a gate
 * row holds it while the attached document is indexed, and the message then appears in the
 * session, where the tests read how its files are described. To keep the gate closed, a test locks
 * the document's extraction mutex before it sends, and it unlocks the mutex to let the indexing go
 * on. The model folder and the engine are shared by the tests, while the engine is installed and
 * taken away around each one. The last test leaves the gate aside and looks at a reply while its
 * turn still runs.
 */
#include "ChatCloudFixture.h"
#include "ChatModalAnswer.h"
#include "ChatOwnModel.h"

#include <agent/attachments/AttachDocPrewarm.h>
#include <agent/attachments/AttachDocSidecar.h>
#include <agent/chat/ChartComposerImageStrip.h>
#include <agent/chat/ChartComposerInputShell.h>
#include <agent/chat/parts/ChartFlowLayout.h>
#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/parts/FlowChartCardWidget.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/ChartUserRegistry.h>
#include <frames/tests/ModalAnswerer.h>

#include <TestScreenshots.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QJsonArray>
#include <QLabel>
#include <QMutex>
#include <QPlainTextEdit>
#include <QProcess>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>

// A signed-in pane whose attached documents need vectors of the tiny model
// before a send may go out, with the agent's requests on a scripted server.
// Also what the attach button adds and how a send describes its files, and
// the flow-chart cards of a reply while its turn still runs.
class AttachGate : public ChatCloudFixture
{
protected:
    // Builds the model once by running a Python script, for up to two minutes, and shows the
    // script's error output if it fails. If the suite is set up again in the same process, the
    // folder is already there and is used again.
    static void SetUpTestSuite()
    {
        if (modelBox)
            return;
        // Read by the engine until the end of the program, which removes it.
        static QTemporaryDir folder;
        modelBox = &folder;
        QProcess python;
        python.start("/usr/bin/python3", {QUORVANTIS_TINY_MODEL_SCRIPT, modelBox->filePath("model"), "384"});
        ASSERT_TRUE(python.waitForFinished(120000) && python.exitCode() == 0)
            << python.readAllStandardError().toStdString();
    }
    // The base SetUp comes first, since the server and the temporary folder are used right after
    // it. The route gives a plain reply to the chat requests; a test that needs another answer
    // registers the same path again.
    void SetUp() override
    {
        ChatCloudFixture::SetUp();
        ASSERT_TRUE(server.route("/cloud/v1/chat/completions", completionReply("Noted.")));
        signIn("gate-user", "gate-key");
        // Static, so the engine is built when the first test gets here, after the model has been
        // written, and then serves the later tests too.
        static EmbeddingEngine engine(modelBox->filePath("model"));
        AttachDocIndexUtil::useEmbeddingEngine(&engine);
        document = dir.filePath("pump-notes.txt");
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("The pump starts when the tank is below 20 percent.\n");
    }
    void TearDown() override
    {
        // Work in the pool may still be using the engine, so it has to finish before the engine is
        // taken away. The wait has no time limit: a worker still blocked on a document's mutex
        // would hold it up, so a test must unlock that mutex before it ends.
        AttachDocPrewarm::pool().waitForDone();
        AttachDocIndexUtil::useEmbeddingEngine(nullptr);
        ChatCloudFixture::TearDown();
    }
    // A new chat's pane, shown, with its history loaded.
    std::unique_ptr<ChartSessionPane> shownPane(int height = 500)
    {
        // A random id gives each pane a session of its own, so messages of another test cannot
        // appear in it.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto pane = std::make_unique<ChartSessionPane>(registry.get(), id, "New chat");
        pane->resize(700, height);
        pane->show();
        // ASSERT cannot be used in a function that returns a value, so a time-out here is recorded
        // and the pane is returned all the same. That is why the tests check historyLoading again
        // before they go on.
        EXPECT_TRUE(waitForHistory(pane.get()));
        return pane;
    }
    // The mutex belongs to the document's key, so the same file must be passed for locking and
    // unlocking. While a test holds it, the document cannot be extracted and its index cannot
    // become ready.
    QMutex *extractionOf(const QString &path) const
    {
        return AttachDocSidecar::keyMutex(AttachDocIndexUtil::docKey(QFileInfo(path)));
    }

    static QTemporaryDir *modelBox;
    QString document;
};

QTemporaryDir *AttachGate::modelBox = nullptr;

TEST_F(AttachGate, TheSendWaitsForTheIndexAndASecondSendIsIgnored)
{
    const auto pane = shownPane();
    ASSERT_FALSE(pane->historyLoading);
    const QString reference = "file:" + QFileInfo(document).absoluteFilePath();
    QString backslashed = reference;
    // The same file written with backslashes must count as the same attachment. Together with the
    // missing PDF, the text holds three references, and the sent message is to list one file.
    backslashed.replace('/', '\\');
    const QString text = "Check [@" + reference + "] [@" + backslashed + "] [@file:" + dir.filePath("gone.pdf") + "]";
    QMutex *extraction = extractionOf(document);
    // Locked before Return is pressed. Otherwise the small document could be indexed before the
    // checks of the waiting state are through.
    extraction->lock();
    pane->composer()->setPlainText(text);
    QTest::keyClick(pane->composer(), Qt::Key_Return);

    EXPECT_TRUE(pane->gateRunning);
    ASSERT_TRUE(pane->findChild<QWidget *>("ChartAttachIndexGateRow"));
    EXPECT_TRUE(pane->findChild<QLabel *>("ChartAttachIndexGateLabel")->text().startsWith("Indexing attachment"));
    EXPECT_TRUE(pane->composer()->isReadOnly());
    EXPECT_EQ(pane->composer()->toPlainText(), text) << "held in the composer";
    EXPECT_TRUE(pane->session()->messages().isEmpty());
    QTest::keyClick(pane->composer(), Qt::Key_Return);
    EXPECT_TRUE(pane->session()->messages().isEmpty()) << "a second send while the gate runs is ignored";
    EXPECT_EQ(pane->findChildren<QWidget *>("ChartAttachIndexGateRow").size(), 1);
    QuorvantisTest::keepScreenshot(pane.get(), "chat/pane_attach_index_gate.png");
    EXPECT_FALSE(pane->actionButton()->isEnabled()) << "nothing is sent or stopped while the message waits";
    QLabel *status = pane->findChild<QLabel *>("ChartAttachIndexGateLabel");
    // Without a total, the general text appears, whatever the current number and file name say, as
    // the second row shows with 2 and a.txt. With a total, the position is shown, and an empty
    // name becomes "(file)".
    const struct {
        int current;
        int total;
        const char *file;
        const char *text;
    } states[] = {
        {0, 0, "", "Indexing attachments for search (semantic + keyword)\u2026\nElapsed 3s / timeout 60s"},
        {2, 0, "a.txt", "Indexing attachments for search (semantic + keyword)\u2026\nElapsed 3s / timeout 60s"},
        {2, 3, "", "Indexing attachment 2/3: (file)\nElapsed 3s / timeout 60s"},
        {1, 1, "pump-notes.txt", "Indexing attachment 1/1: pump-notes.txt\nElapsed 3s / timeout 60s"},
    };
    for (const auto &state : states) {
        // Called directly with 3 seconds elapsed of 60, so the texts do not depend on how long the
        // test has really been waiting.
        pane->onAttachIndexGateProgress(state.current, state.total, state.file, 3, 60);
        EXPECT_EQ(status->text(), QString::fromUtf8(state.text));
    }

    extraction->unlock();
    // The message enters the session once the index is ready, so its arrival marks the end of the
    // gate. The limit is generous because the document is really indexed here.
    ASSERT_TRUE(waitFor([&pane] { return !pane->session()->messages().isEmpty(); }, 20000));
    EXPECT_FALSE(pane->gateRunning);
    // The row may outlive the gate by a moment, so its removal is waited for while gateRunning is
    // checked at once.
    EXPECT_TRUE(waitFor([&pane] { return !pane->findChild<QWidget *>("ChartAttachIndexGateRow"); }, 2000));
    const QJsonObject user = pane->session()->messages().at(0).toObject();
    const QJsonArray files = user.value("attached_files").toArray();
    ASSERT_EQ(files.size(), 1) << "one entry for the file, none for the missing ones";
    EXPECT_EQ(files.at(0).toObject().value("local_path").toString(), QFileInfo(document).absoluteFilePath());
    EXPECT_TRUE(pane->composer()->toPlainText().isEmpty());
    EXPECT_FALSE(pane->composer()->isReadOnly());
    pane->shutdown();
}

TEST_F(AttachGate, NoToTheTimeOutQuestionKeepsTheMessageEditable)
{
    const auto pane = shownPane();
    ASSERT_FALSE(pane->historyLoading);
    // Shortened so that the question comes within the test. The text asks about whole seconds, and
    // 800 ms reads as 1 second, not as 0.
    pane->attachIndexGateTimeoutMs = 800;
    const QString text = "Summarise [@file:" + QFileInfo(document).absoluteFilePath() + "]";
    QMutex *extraction = extractionOf(document);
    extraction->lock();
    pane->composer()->setPlainText(text);
    {
        // Has to be in place before Return is pressed: the question appears while waitFor() runs
        // the event loop, and the gate stops running once it is answered with No.
        ModalAnswer answer(QMessageBox::No);
        QTest::keyClick(pane->composer(), Qt::Key_Return);
        EXPECT_TRUE(waitFor([&pane] { return !pane->gateRunning; }, 5000));
        ASSERT_EQ(answer.texts().size(), 1);
        EXPECT_TRUE(answer.texts().at(0).startsWith("Semantic index is not ready yet (waited 1 seconds)."));
    }
    EXPECT_TRUE(waitFor([&pane] { return !pane->findChild<QWidget *>("ChartAttachIndexGateRow"); }, 2000));
    EXPECT_EQ(pane->composer()->toPlainText(), text);
    EXPECT_FALSE(pane->composer()->isReadOnly());
    EXPECT_TRUE(pane->inputShell()->isEnabled());
    EXPECT_TRUE(pane->session()->messages().isEmpty()) << "nothing is recorded";
    // Held up to here so that the index cannot become ready and send the message by itself while
    // the test checks that nothing went out. Releasing it now lets the indexing finish before
    // TearDown waits for the pool.
    extraction->unlock();
    pane->shutdown();
}

namespace {

// Chooses the file in the file dialog that opens; any other dialog is closed.
std::function<void(QWidget *)> chooseFile(const QString &path)
{
    // The choice is put off with a zero timer, so it is made once the dialog is back in its event
    // loop. The dialog is also the timer's context, which drops the call if the dialog is
    // destroyed first. The return keeps a file dialog from reaching close() below.
    return [path](QWidget *modal) {
        if (auto *files = qobject_cast<QFileDialog *>(modal))
            return QTimer::singleShot(0, files, [files, path] { acceptFile(files, path); });
        modal->close();
    };
}

} // namespace

TEST_F(AttachGate, TheAttachButtonAndFileReferencesDescribeOnlyExistingFiles)
{
    const auto pane = shownPane();
    ASSERT_FALSE(pane->historyLoading);
    const QString svg = QFileInfo(dir.filePath("valve.svg")).absoluteFilePath();
    QFile picture(svg);
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                  R"(<rect width="16" height="16"/></svg>)");
    // Closing flushes the buffered text, so the complete picture is on disk before the dialog
    // picks it.
    picture.close();
    {
        ModalAnswerer answer(chooseFile(svg));
        QTest::mouseClick(pane->findChild<QToolButton *>("ChartSessionAttachBtn"), Qt::LeftButton);
        EXPECT_EQ(answer.dialogs, 1);
    }
    // The chosen picture goes to the strip as a bare token, without the [@...] brackets of a
    // reference, and the composer's text stays empty.
    EXPECT_EQ(pane->inputShell()->imageStrip()->tokens(), QStringList{"file:" + svg})
        << "an SVG is an image of the strip";
    EXPECT_TRUE(pane->composer()->toPlainText().isEmpty());

    const QString url = QUrl::fromLocalFile(QFileInfo(document).absoluteFilePath()).toString();
    ASSERT_TRUE(url.startsWith("file:///"));
    // One reference is a file URL and the other names a missing file. With the picture still in
    // the strip, the send has three candidates and two entries to record.
    pane->composer()->setPlainText("Compare [@" + url + "] with [@file:" + dir.filePath("gone.txt") + "]");
    QTest::keyClick(pane->composer(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&pane] { return !pane->session()->messages().isEmpty(); }, 20000));
    const QJsonObject user = pane->session()->messages().at(0).toObject();
    const QJsonArray files = user.value("attached_files").toArray();
    ASSERT_EQ(files.size(), 2) << "the missing file is left out";
    // The entry keeps the reference as it was written in "path", while "local_path" holds the
    // plain file path. References in the text come before the pictures of the strip, so the
    // document is entry 0 and the SVG entry 1.
    EXPECT_EQ(files.at(0).toObject().value("path").toString(), url);
    EXPECT_EQ(files.at(0).toObject().value("local_path").toString(), QFileInfo(document).absoluteFilePath())
        << "a file URL describes its local path";
    EXPECT_EQ(files.at(1).toObject().value("local_path").toString(), svg);
    EXPECT_EQ(files.at(1).toObject().value("kind").toString(), "text") << "an SVG travels as text";
    EXPECT_TRUE(user.value("user_plain").toString().contains("gone.txt")) << "the reference stays in the text";
    // Sending empties the strip, so the picture does not go along with the next message.
    EXPECT_TRUE(pane->inputShell()->imageStrip()->tokens().isEmpty());
    pane->shutdown();
}

TEST_F(AttachGate, TheHeldSendGoesOutAsItWasSent)
{
    const auto pane = shownPane();
    ASSERT_FALSE(pane->historyLoading);
    const QString text = "Summarise [@file:" + QFileInfo(document).absoluteFilePath() + "]";
    QMutex *extraction = extractionOf(document);
    extraction->lock();
    pane->composer()->setPlainText(text);
    QTest::keyClick(pane->composer(), Qt::Key_Return);
    // If the gate were already through, filling the composer below would prove nothing about a
    // waiting message.
    ASSERT_TRUE(pane->gateRunning);
    // A card of an earlier turn fills the composer while the message waits.
    pane->prefillComposer("Start the pump", QJsonObject());
    extraction->unlock();
    ASSERT_TRUE(waitFor([&pane] { return !pane->session()->messages().isEmpty(); }, 20000));
    // The recorded text is the one present when Return was pressed, although the composer has been
    // given other text since.
    EXPECT_EQ(pane->session()->messages().at(0).toObject().value("user_plain").toString(), text);
    EXPECT_EQ(pane->session()->lastUserMessageIndex(), 0) << "one message went out";
    pane->shutdown();
}

TEST_F(AttachGate, AFlowChartOfAReplyShowsAsACardWhileTheTurnRuns)
{
    // A fenced block with two nodes and one edge between them. Main has a path and Pump has none,
    // which matters for the click further down: it goes to Main and asks to open that path.
    const QString reply = "Main calls one block:\n\n```corvid-flow\n"
                          R"({"type":"call_graph","title":"Calls of Main","nodes":[)"
                          R"({"id":"m","label":"Main","path":"PLC0/Main"},{"id":"p","label":"Pump"}],)"
                          R"("edges":[{"from":"m","to":"p"}]})"
                          "\n```\n\nThat is all.";
    // The routing asks the platform, the reply comes from a model of the user's own.
    ASSERT_TRUE(server.route("/cloud/v1/chat/completions",
                             completionReply(R"({"dispatch":"intent_route","brief":"calls of Main",)"
                                             R"("distilled_request":"Show the calls of Main",)"
                                             R"("skills":["project-explore"],"confidence":0.9})")));
    // The complete reply comes in a single event followed by the end mark, so the flow-chart block
    // is already closed when its text arrives. This path differs from the platform's, which lets
    // one server play both parts.
    ASSERT_TRUE(server.route("/v1/chat/completions",
                             {{"chunks", QJsonArray{sseEvent(sseDelta({{"content", reply}})), "data: [DONE]\n\n"}}}));
    ASSERT_TRUE(
        useOwnModel(registry->aiSettings(), "flow-model", "Flow model", server.url("/v1"), "model-key-of-the-flow"));
    const auto pane = shownPane(600);
    ASSERT_FALSE(pane->historyLoading);
    // Looked at when the reply arrives, before the finished turn is drawn again from the session.
    int liveCards = -1;
    QStringList warnings;
    QObject::connect(pane->agentChart(), &AgentChart::assistantAppended, pane.get(), [&](const QString &chunk) {
        QWidget *turn = pane->liveTurn()->turnContainer();
        // Other kinds of chunk pass through the same signal, so those without the [Speak] mark are
        // ignored, as is a chunk for which no live turn is on display.
        if (!chunk.startsWith("[Speak]") || !turn)
            return;
        const QList<FlowChartCardWidget *> cards = turn->findChildren<FlowChartCardWidget *>();
        // Stored before the early return, so that a wrong number of cards reaches the check at the
        // end. The return itself protects cards[0] below.
        liveCards = cards.size();
        if (cards.size() != 1)
            return;
        // Lets the event loop lay out the new card and measure its row again before the heights
        // are compared.
        QTest::qWait(150);
        EXPECT_GT(pane->conversationList()->rowHeightOf(turn), cards[0]->height())
            << "the live row is measured again once the card shows";
        QuorvantisTest::keepScreenshot(pane.get(), "chat/pane_live_flow_card.png");
        QGraphicsView *view = cards[0]->graphView();
        ModalAnswerer answer;
        // The layout is computed again from the card's own spec to find the centre of box 0, which
        // is Main. That point is in scene coordinates and is mapped to the viewport, the widget
        // that receives the click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->mapFromScene(ChartFlowLayout::layOut(cards[0]->spec()).boxes[0].center()));
        // Copied out because the answerer ends with this handler, while the text is compared after
        // the wait.
        warnings = answer.texts;
    });
    pane->composer()->setPlainText("Show the calls of Main");
    QTest::keyClick(pane->composer(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&liveCards] { return liveCards >= 0; }, 20000));
    EXPECT_EQ(liveCards, 1);
    // No project is open here: the pane's frame opening answers the click.
    EXPECT_EQ(warnings, QStringList{"Cannot open project path|Please open a project first, then click this path."});
    // The handler ran in the middle of the turn, so the agent may still be busy. The pane is shut
    // down after the turn has ended.
    EXPECT_TRUE(waitFor([&pane] { return !pane->isAgentBusy(); }, 20000));
    pane->shutdown();
}
