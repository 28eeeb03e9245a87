// The road of a new user, from an empty HOME in the built program folder:
// a model of one's own added in AI Settings against a scripted
// chat-completions server on 127.0.0.1, a typed message whose answer reads
// and changes an ST block, its tool cards, View Changes and the revert; the
// device tool opened from an EtherNet/IP bus of the plug-in the program
// folder holds, its coupler found by a scan of the coupler simulator and its
// curves window opened over it.
#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartAccountArea.h>
#include <agent/chat/ChartIdeContext.h>
#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/tests/ChatOwnModelDialog.h>
#include <agent/chat/tests/ChatReplies.h>
#include <agent/chat/tests/ChatTurnWidgets.h>
#include <agent/context/snapshot/IdeContext.h>
#include <agent/log/AiAgentLog.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/AiAgentSettingsDialog.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>

#include "IdeFixture.h"

#include <gtest/gtest.h>
#include <MissingPeer.h>
#include <PrintQt.h>
#include <PrivateNetwork.h>
#include <TestScreenshots.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QToolBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>

namespace {

const QString ownKey = QStringLiteral("sk-own-road-RECOGNISABLE");

template <typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    return predicate();
}

// Every file of the project folder as one text.
QByteArray projectText(const QString &folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// The coupler simulator of the device tool's tests, listening once it says READY.
bool startSimulator(QProcess &simulator, const QStringList &options)
{
    simulator.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(QUORVANTIS_MODULE_SIMULATOR), QStringLiteral("--lifetime"),
                                QStringLiteral("120")} + options);
    QElapsedTimer timer;
    timer.start();
    QByteArray said;
    while (!said.contains("READY") && simulator.state() != QProcess::NotRunning && timer.elapsed() < 15000) {
        simulator.waitForReadyRead(100);
        said += simulator.readAllStandardOutput();
    }
    return said.contains("READY");
}

// Each file below the folder with its size and time of change, one line each;
// a subfolder holding a test program of its own (the installation another
// road test lays out anew beside itself, maybe while this one runs) aside.
QStringList folderListing(const QString &folder)
{
    QStringList ownedByOtherTests;
    for (const QFileInfo &sub : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!QDir(sub.filePath()).entryList({QStringLiteral("*_tests")}, QDir::Files | QDir::Executable).isEmpty())
            ownedByOtherTests << sub.fileName() + QLatin1Char('/');
    }
    QStringList lines;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const QString relative = QDir(folder).relativeFilePath(file.filePath());
        if (std::any_of(ownedByOtherTests.begin(), ownedByOtherTests.end(),
                        [&](const QString &sub) { return relative.startsWith(sub); }))
            continue;
        lines << QStringLiteral("%1 %2 %3")
                     .arg(relative)
                     .arg(file.size())
                     .arg(file.lastModified().toMSecsSinceEpoch());
    }
    lines.sort();
    return lines;
}

// Notes the text of each message box, then presses Yes on it.
std::function<void(QWidget *)> notingYes(QStringList *texts)
{
    return [texts](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            texts->append(box->text());
        answerWith(QDialogButtonBox::Yes)(modal);
    };
}

// A HOME of its own with nothing in it, the IDE's settings and services as
// its start installs them, and the installation as built: no platform address.
class NewUserRoad : public IdeFixture
{
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        ASSERT_TRUE(server.isRunning());
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            saved.append({name, qgetenv(name)});
        const QString home = box.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
        (void)Global::instance()->params.setValue(QStringLiteral("AI_CHART_FOLDER"), QString());
        AiAgentLog::shutdown();
        savedService = AiServiceSettings::current();
        AiServiceSettings::setCurrent(AiServiceSettings::fromFile(
            QCoreApplication::applicationDirPath() + QStringLiteral("/setting/ai_service.ini")));
        ChartIdeContext::setBuilder([](QWidget *window) { return buildIdeContext(qobject_cast<MainWindow *>(window)); });
        installAgentProjectFinder();
        installBuildParts();
        window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        if (window && window->project()) {
            EXPECT_TRUE(window->closeProject(false));
        }
        window.reset();
        uninstallBuildParts();
        ChartIdeContext::setBuilder({});
        ToolContext::setProjectFinder({});
        AiAgentLog::shutdown();
        AiServiceSettings::setCurrent(savedService);
        for (const auto &entry : saved)
            qputenv(entry.first, entry.second);
        IdeFixture::TearDown();
    }

    ScriptedHttpServer server;
    AiServiceSettings savedService;
    QList<QPair<const char *, QByteArray>> saved;
    std::unique_ptr<MainWindow> window;
};

const char *kDeclarations = "VAR_INPUT\n    pulse : BOOL;\nEND_VAR\nVAR_OUTPUT\n    parts : INT;\nEND_VAR";
const char *kBody = "IF pulse THEN\n    parts := parts + 1;\nEND_IF;";

} // namespace

TEST_F(NewUserRoad, AnOwnModelReadsAndChangesAnStBlockAndTheChangeIsReviewedAndReverted)
{
    ASSERT_FALSE(ChartUserRegistry::platformConfigured()) << "the build names no cloud platform";
    // A project with PLC0 and the ST function block FB_Count.
    const QString folder = box.filePath(QStringLiteral("road")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder) && window->createProject(folder));
    addDeviceOfModel(*window, QStringLiteral("QV110"), QStringLiteral("PLC0"));
    ASSERT_EQ(window->project()->plcs.size(), 1u);
    PLC_Project *plc = window->project()->plcs.front();
    ProgramEditorFrame *block = plc->getFBs()->newBlock(QStringLiteral("FB_Count"), plc->getFBs()->pathPrefix(), 1, QString());
    ASSERT_TRUE(block);
    auto *st = dynamic_cast<StEditor *>(block->editor());
    ASSERT_TRUE(st);
    st->varEditForm()->setDeclarationText(QString::fromLatin1(kDeclarations));
    ASSERT_TRUE(st->varEditForm()->textForm()->parseDeclarations(true));
    st->editForm()->setTextSilently(QString::fromLatin1(kBody));
    ASSERT_TRUE(window->project()->saveProject());

    // The AI action opens the chat; a local user, whom a model of their own lets send.
    QAction *ai = window->findChild<QAction *>("actionAITool");
    ASSERT_TRUE(ai && ai->isEnabled());
    ai->trigger();
    auto *dialog = window->findChild<AiChatDialog *>();
    ASSERT_TRUE(dialog);
    ChartSessionChat *chat = listedAiChat(*window);
    ASSERT_TRUE(chat);
    ChartSessionPane *pane = chat->currentPane();
    ASSERT_TRUE(pane && waitFor([pane] { return !pane->historyLoading; }, 5000));
    const QLabel *user = chat->accountArea()->findChild<QLabel *>("UserNameLabel");
    EXPECT_EQ(user->text(), "Local user");
    EXPECT_LE(user->fontMetrics().horizontalAdvance(user->text()), user->contentsRect().width())
        << "the name fits beside the avatar";
    ASSERT_TRUE(addOwnModelInSettings(chat->accountArea(), server.url("/v1"), ownKey, "new-user-road/1-ai-settings.png"));
    ASSERT_TRUE(chat->userRegistry()->agentReady());

    // The planning requests go to the same model: one answer serves the situation verdict and the routing.
    const QJsonObject routing = completionReply("{\"dispatch\":\"intent_route\",\"brief\":\"change FB_Count\","
                                                "\"distilled_request\":\"Count parts only up to 999\",\"skills\":"
                                                "[\"project-explore\"],\"confidence\":0.9}");
    const QString path = QStringLiteral("PLC0/FB/FB_Count");
    for (const QJsonObject &reply :
         {routing, routing, toolCallReply("Read", {{"path", path}}, "r1"),
          toolCallReply("StrReplace",
                        {{"path", path}, {"old_string", "IF pulse THEN"}, {"new_string", "IF pulse AND parts < 999 THEN"}},
                        "s1"),
          streamed({"FB_Count ", "now ", "stops ", "at ", "999 ", "parts."}, 200)})
        ASSERT_TRUE(server.push(reply));

    // The message typed into the composer and sent with Enter.
    const QString message = QStringLiteral("Count parts only up to 999");
    QTest::mouseClick(pane->composer()->viewport(), Qt::LeftButton);
    QTest::keyClicks(pane->composer(), message);
    QTest::keyClick(pane->composer(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([pane] { return captionsUnder(pane->liveTurn()->assistantHost()).size() >= 4; }, 30000))
        << captionsUnder(pane->liveTurn()->assistantHost()).join(" | ").toStdString();
    QuorvantisTest::keepScreenshot(dialog, "new-user-road/2-tool-cards-live.png");
    const auto idle = [pane] {
        const QJsonArray messages = pane->session()->messages();
        return !pane->agentChart()->isBusy() && !messages.isEmpty()
               && messages.last().toObject().value("role").toString() == "assistant";
    };
    ASSERT_TRUE(waitFor(idle, 30000));
    QTest::qWait(50);
    for (const QJsonObject &request : server.requests())
        EXPECT_EQ(request.value("headers").toObject().value("authorization").toString(), "Bearer " + ownKey);

    // The block changed in its editor; the finished turn shows its cards before the answer.
    EXPECT_TRUE(st->editForm()->toPlainText().contains("IF pulse AND parts < 999 THEN")) << st->editForm()->toPlainText().toStdString();
    QFrame *shell = userShell(pane, message);
    ASSERT_TRUE(shell);
    QWidget *turn = shell->parentWidget();
    while (turn && turn->objectName() != "ChartSessionTurn")
        turn = turn->parentWidget();
    ASSERT_TRUE(turn);
    const QStringList captions = captionsUnder(turn);
    EXPECT_EQ(captions.mid(0, 4), (QStringList{"Tool Read " + path, "Result", "Tool StrReplace " + path, "Result"}))
        << captions.join(" | ").toStdString();
    EXPECT_TRUE(captions.contains("Reply")) << captions.join(" | ").toStdString();
    QuorvantisTest::keepScreenshot(dialog, "new-user-road/3-tool-cards.png");

    // View Changes opens the review of the block against the turn's backup.
    const auto reviews = [] {
        QList<QDialog *> open;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *review = qobject_cast<QDialog *>(top); review && review->isVisible()
                && review->windowTitle() == QString::fromUtf8("Changes before this turn \u2014 PLC0/FB/FB_Count"))
                open << review;
        return open;
    };
    {
        QStringList boxes;
        ModalAnswerer answerer(notingYes(&boxes));
        ASSERT_TRUE(clickLink(turn, "corvid://show-ai-changes"));
        QTest::qWait(100);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    }
    ASSERT_EQ(reviews().size(), 1);
    QuorvantisTest::keepScreenshot(reviews().first(), "new-user-road/4-view-changes.png");
    reviews().first()->close();
    ASSERT_TRUE(window->project()->saveProject());
    ASSERT_TRUE(projectText(folder).contains("parts < 999"));

    // The bubble's revert, answered Yes: the project is as before the message, the text back in the composer.
    auto *revert = shell->findChild<QToolButton *>("ChartUserBubbleUndoBtn");
    ASSERT_TRUE(revert && revert->isVisible());
    {
        QStringList boxes;
        ModalAnswerer answerer(notingYes(&boxes));
        QTest::mouseClick(revert, Qt::LeftButton);
        QTest::qWait(100);
        ASSERT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes.last().startsWith("The project has been restored")) << boxes.last().toStdString();
    }
    EXPECT_FALSE(projectText(folder).contains("parts < 999"));
    EXPECT_TRUE(projectText(folder).contains("IF pulse THEN"));
    EXPECT_EQ(pane->composer()->toPlainText(), message);
    ASSERT_TRUE(window->project());
    const QStringList blocks = window->project()->plcs.front()->getFBs()->pathsOfName(QStringLiteral("FB_Count"));
    ASSERT_EQ(blocks.size(), 1);
    ProgramEditorFrame *restored = window->project()->plcs.front()->getFBs()->findBlockByPath(blocks.first());
    ASSERT_TRUE(restored);
    window->activateFrame(restored);
    EXPECT_EQ(dynamic_cast<StEditor *>(restored->editor())->editForm()->toPlainText(), QString::fromLatin1(kBody));
    QuorvantisTest::keepScreenshot(dialog, "new-user-road/5-reverted-chat.png");
    QuorvantisTest::keepScreenshot(window.get(), "new-user-road/5-reverted-block.png");
    pane->shutdown();
}

TEST_F(NewUserRoad, TheDeviceToolOpensFromAnEthernetIpBusWithItsCouplerAndItsCurvesWindowOverIt)
{
    // The scan reaches a coupler on its fixed command port: the road runs again in a network of its own.
    if (!QuorvantisTest::insidePrivateNetwork()) {
        const QString refusal = QuorvantisTest::privateNetworkRefusal();
        if (!refusal.isEmpty())
            QUORVANTIS_MISSING_PEER(refusal.toStdString());
        QuorvantisTest::runInPrivateNetwork(
            "NewUserRoad.TheDeviceToolOpensFromAnEthernetIpBusWithItsCouplerAndItsCurvesWindowOverIt");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        QUORVANTIS_MISSING_PEER("python3, which runs the coupler simulator");
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList installedBefore = folderListing(programFolder);
    // The IDE's start loads the fieldbus plug-ins of its program folder, in the user's language.
    (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), 0);
    FieldbusPluginManager::instance().ensureLoaded();
    ASSERT_TRUE(FieldbusPluginManager::instance().pluginKeys().contains(QStringLiteral("EthernetIP_Master")))
        << FieldbusPluginManager::instance().pluginKeys().join(' ').toStdString();
    const QString folder = box.filePath(QStringLiteral("bus")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder) && window->createProject(folder));
    addDeviceOfModel(*window, QStringLiteral("QV110"), QStringLiteral("PLC0"));
    ASSERT_EQ(window->project()->plcs.size(), 1u);
    PLC_Project *plc = window->project()->plcs.front();

    // The PLC node's menu offers the EtherNet/IP master; its entry adds the bus.
    std::unique_ptr<QMenu> menu(plc->createPlcNodeMenu());
    QAction *add = nullptr;
    QStringList entries;
    for (QAction *entry : menu->actions()) {
        entries << entry->text();
        if (entry->text() == FieldbusPluginManager::instance().plugin(QStringLiteral("EthernetIP_Master"))->addActionText())
            add = entry;
    }
    ASSERT_TRUE(add) << entries.join(" | ").toStdString();
    EXPECT_EQ(add->text(), QStringLiteral("Add EthernetIP Master"));
    add->trigger();
    PluginFramebase *bus = nullptr;
    for (Framebase *frame : plc->frames())
        if (auto *plugin = qobject_cast<PluginFramebase *>(frame))
            bus = plugin;
    ASSERT_TRUE(bus && bus->configWidget());
    window->activateFrame(bus);
    QApplication::processEvents();
    ASSERT_TRUE(bus->configWidget()->isVisible());
    // The TR-EC16 coupler with eight inputs and eight outputs, its version opened in the device list and
    // its description double-clicked onto the bus.
    QTreeWidget *library = nullptr;
    for (QTreeWidget *tree : bus->configWidget()->findChildren<QTreeWidget *>())
        if (!tree->findItems(QStringLiteral("TR-EC16"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
            library = tree;
    ASSERT_TRUE(library);
    for (QTreeWidgetItem *item = library->findItems(QStringLiteral("TR-EC16"), Qt::MatchExactly | Qt::MatchRecursive).first();
         item->childCount() > 0; item = item->child(0))
        item->setExpanded(true);
    const QList<QTreeWidgetItem *> described =
        library->findItems(QStringLiteral("TR-EC16-8DI8DO"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(described.size(), 1);
    QTreeWidgetItem *coupler = described.first();
    library->scrollToItem(coupler);
    const QPoint at = library->visualItemRect(coupler).center();
    QTest::mouseClick(library->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(library->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QuorvantisTest::keepScreenshot(window.get(), "new-user-road/6-ethernet-ip-bus.png");

    // The bus editor's Configuration Tool button opens the device tool, modal over the IDE.
    QAction *tool = nullptr;
    QToolBar *bar = nullptr;
    for (QToolBar *toolBar : bus->configWidget()->findChildren<QToolBar *>())
        for (QAction *entry : toolBar->actions())
            if (entry->text() == QStringLiteral("Configuration Tool")) {
                tool = entry;
                bar = toolBar;
            }
    ASSERT_TRUE(tool && tool->isEnabled());
    QWidget *button = bar->widgetForAction(tool);
    ASSERT_TRUE(button && button->isVisible());
    QString shown;
    bool closed = false;
    int couplerRows = 0;
    QStringList sizesBeforeTheScan;
    QStringList rowsBeforeTheScan;
    QString couplerAddress;
    QString scannedRow;
    QString scannedMac;
    QStringList variables;
    bool curvesOverTheTool = false;
    QStringList boxes;
    QProcess simulator;
    QPointer<QDialog> scan;
    // The coupler's I/O monitor page, opened by its tab.
    const auto openIoPage = [](QMainWindow *deviceTool) -> QWidget * {
        auto *tabs = deviceTool->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (QString::fromLatin1(tabs->widget(i)->metaObject()->className()) == QLatin1String("FormIO"))
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        QWidget *page = tabs ? tabs->currentWidget() : nullptr;
        return page && QString::fromLatin1(page->metaObject()->className()) == QLatin1String("FormIO") ? page : nullptr;
    };
    const auto firstColumn = [](QTreeWidget *tree) {
        QStringList texts;
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(0);
        return texts;
    };
    // Typed over what the editor shows: the first field's text selected, the address with its dots.
    const auto typeAddress = [](QDialog *dialog, const char *editor, const QString &address) {
        auto *first = dialog->findChild<QWidget *>(QLatin1String(editor))->findChild<QLineEdit *>(QStringLiteral("txtIP1"));
        QTest::mouseClick(first, Qt::LeftButton);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar key : address)
            QTest::keyClick(dialog->focusWidget(), key.toLatin1());
    };
    const auto driveTool = [&](QMainWindow *deviceTool) {
        QuorvantisTest::keepScreenshot(deviceTool, "new-user-road/7-device-tool.png");
        auto *couplers = deviceTool->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        couplerRows = couplers ? couplers->topLevelItemCount() : 0;
        if (couplerRows == 0) {
            deviceTool->close();
            return;
        }
        // Before any scan: the coupler's own eight inputs and eight outputs.
        QTest::mouseClick(couplers->viewport(), Qt::LeftButton, {}, couplers->visualItemRect(couplers->topLevelItem(0)).center());
        for (const char *field : {"submodulenum", "InsizelineEdit", "OutsizelineEdit"})
            sizesBeforeTheScan << deviceTool->findChild<QLineEdit *>(QLatin1String(field))->text();
        if (QWidget *page = openIoPage(deviceTool))
            rowsBeforeTheScan = firstColumn(page->findChild<QTreeWidget *>(QStringLiteral("treeWidget")));
        // The coupler answers at the address the bus gave it, on this network's loopback.
        couplerAddress = deviceTool->findChild<QLineEdit *>(QStringLiteral("ipadd"))->text();
        if (QuorvantisTest::runQuietly(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("add"),
                                                             couplerAddress + QStringLiteral("/32"), QStringLiteral("dev"),
                                                             QStringLiteral("lo")})
            && startSimulator(simulator, {QStringLiteral("--host"), couplerAddress, QStringLiteral("--type"),
                                          QStringLiteral("TR-EC16-8DI8DO"), QStringLiteral("--submodules"), QString(),
                                          QStringLiteral("--input-length"), QStringLiteral("1"),
                                          QStringLiteral("--output-length"), QStringLiteral("1"),
                                          QStringLiteral("--firmware-port"), QStringLiteral("0")})) {
            // The scan button; its dialog is driven by the answerer until it closes.
            QTest::mouseClick(deviceTool->findChild<QAbstractButton *>(QStringLiteral("scanmodule")), Qt::LeftButton);
            QApplication::processEvents();
            scannedRow = couplers->topLevelItem(0)->text(0);
            scannedMac = deviceTool->findChild<QLineEdit *>(QStringLiteral("macadd"))->text();
            QuorvantisTest::keepScreenshot(deviceTool, "new-user-road/7b-scanned.png");
        } else {
            ADD_FAILURE() << "no coupler simulator at " << couplerAddress.toStdString() << ": "
                          << simulator.readAllStandardError().toStdString();
        }
        // The coupler's row, its I/O monitor page and the curve button: the curves window over the tool.
        QTest::mouseClick(couplers->viewport(), Qt::LeftButton, {}, couplers->visualItemRect(couplers->topLevelItem(0)).center());
        QWidget *page = openIoPage(deviceTool);
        auto *curveButton = page ? page->findChild<QPushButton *>(QStringLiteral("pushButton_2")) : nullptr;
        if (curveButton) {
            QuorvantisTest::keepScreenshot(deviceTool, "new-user-road/8-io-monitor.png");
            QTest::mouseClick(curveButton, Qt::LeftButton);
            QWidget *curves = nullptr;
            waitFor([&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (QString::fromLatin1(top->metaObject()->className()) == QLatin1String("IO_Monitor_Curve_Dialog")
                        && top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed())
                        curves = top;
                return curves != nullptr;
            }, 10000);
            if (curves) {
                curvesOverTheTool = curves->windowHandle()->transientParent() == deviceTool->windowHandle();
                variables = firstColumn(curves->findChild<QTreeWidget *>(QStringLiteral("treeWidget")));
                QuorvantisTest::keepScreenshot(curves, "new-user-road/9-curves.png");
                curves->close();
            }
        }
        // Its own title bar's close button; the scan changed the coupler, so the tool asks to save.
        if (auto *close = deviceTool->findChild<QPushButton *>(QStringLiteral("closebutton"))) {
            QTest::mouseClick(close, Qt::LeftButton);
            closed = true;
        } else {
            deviceTool->close();
        }
    };
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *message = qobject_cast<QMessageBox *>(modal)) {
            boxes << message->windowTitle() + QLatin1Char('|') + message->text();
            QAbstractButton *answer = message->button(QMessageBox::Yes);
            if (!answer)
                answer = message->button(QMessageBox::Ok);
            if (answer)
                QTest::mouseClick(answer, Qt::LeftButton);
            else
                message->close();
            // The scan's end is told over its dialog; once it is read, the dialog's close button.
            if (scan)
                QTimer::singleShot(0, scan, [&scan] {
                    if (!scan)
                        return;
                    QuorvantisTest::keepScreenshot(scan, "new-user-road/7a-scan-dialog.png");
                    QTest::mouseClick(scan->findChild<QPushButton *>(QStringLiteral("closebutton")), Qt::LeftButton);
                });
            return;
        }
        // A dialog is back on top when one over it closes: each is driven once.
        if (modal->objectName() == QLatin1String("SCANDialog")) {
            if (scan == modal)
                return;
            scan = qobject_cast<QDialog *>(modal);
            const QString network = couplerAddress.section(QLatin1Char('.'), 0, 2) + QLatin1Char('.');
            const int host = couplerAddress.section(QLatin1Char('.'), 3).toInt();
            typeAddress(scan, "StartIP", network + QString::number(host - 1));
            typeAddress(scan, "EndIP", network + QString::number(host + 1));
            QTest::mouseClick(scan->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
            return;
        }
        auto *deviceTool = qobject_cast<QMainWindow *>(modal);
        if (deviceTool && deviceTool != window.get()) {
            // Driven from a timer of its own, so that the answerer goes on answering the dialogs it opens.
            if (!shown.isEmpty())
                return;
            shown = deviceTool->windowTitle();
            QTimer::singleShot(0, deviceTool, [&driveTool, deviceTool] { driveTool(deviceTool); });
            return;
        }
        modal->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 60000));
    EXPECT_TRUE(closed) << "the device tool has its own title bar's close button";
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(couplerRows, 1) << "the bus's coupler is the tool's coupler";
    EXPECT_EQ(sizesBeforeTheScan, (QStringList{"0", "1", "1"})) << "no sub-modules; one byte in, one out";
    EXPECT_EQ(rowsBeforeTheScan, (QStringList{"%IB0", "%QB0"}));
    // The scan found the bus's coupler: on line, with the simulator's MAC.
    EXPECT_TRUE(scannedRow.startsWith(QStringLiteral("TR-EC16-8DI8DO(") + couplerAddress + QLatin1Char(')')))
        << scannedRow.toStdString();
    EXPECT_NE(scannedRow, QStringLiteral("TR-EC16-8DI8DO(") + couplerAddress + QLatin1Char(')')) << "shown on line";
    EXPECT_EQ(scannedMac, QStringLiteral("00:1A:2B:3C:4D:5E"));
    EXPECT_TRUE(curvesOverTheTool);
    EXPECT_EQ(variables, QStringList{QStringLiteral("%IB0")});
    ASSERT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.at(1).contains(QStringLiteral("?")) || boxes.at(1).contains(QStringLiteral("？")))
        << "the save question: " << boxes.join('\n').toStdString();
    // The scan range went to the user's own settings, and nothing into the program folder.
    QFile settings(QDir::homePath() + QStringLiteral("/.config/Tessor/DunmereTool/usrconf.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains(couplerAddress.section(QLatin1Char('.'), 0, 2).toUtf8()));
    EXPECT_EQ(folderListing(programFolder), installedBefore);
    // The saved coupler reached the bus: the project holds what the scan read.
    ASSERT_TRUE(window->project()->saveProject());
    EXPECT_TRUE(projectText(folder).contains("00:1A:2B:3C:4D:5E"));
}
