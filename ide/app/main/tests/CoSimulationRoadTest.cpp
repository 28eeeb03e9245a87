// The co-simulation road in the real main window: a PLC with an integrated
// HMI whose screen shows D0 and D1 and toggles M0, "Start PLC and HMI
// simulation" from the PLC's node, values set in Monitor Variables shown by
// the runtime's web page in headless Chromium and on /api/tags, the page's
// button read back in the PLC, and File > Close Project ending the simulated
// PLC and its HMI runtime.
#include <app/main/InnerMainFarme.h>
#include <app/main/MainWindow.h>
#include <frames/tests/ModalAnswerer.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <hmidesigner/tests/HmiTransferSupport.h>
#include <ladder/ldeditsForm.h>
#include <online/link/SimProcessManager.h>
#include <palisade/tests/BrowserPage.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/AddPlcDialog.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/tests/OnlineTestSupport.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <variables/VarMoniterTreeModel.h>
#include <variables/VarMoniterTreeView.h>
#include <variables/VarMonitor.h>
#include <variables/VarTreeOps.h>
#include <variables/VariableFrames.h>

#include "IdeFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace K = PLC_TypeKind;

namespace {

QAction *menuEntry(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = menuEntry(action->menu()->actions(), text))
                return inner;
        }
    }
    return nullptr;
}

// The tag of that id on the runtime's /api/tags; empty when it does not answer.
QJsonObject runtimeTag(quint16 port, const QString &id)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/tags").arg(port))));
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    const QJsonArray items = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("items")).toArray();
    reply->deleteLater();
    for (const QJsonValue &item : items) {
        if (item.toObject().value(QStringLiteral("id")).toString() == id)
            return item.toObject();
    }
    return {};
}

// Process ids of the palisade programs started with that pack.
QList<qint64> runtimesOfPack(const QString &pack)
{
    QList<qint64> pids;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString folder = processes.next();
        bool number = false;
        const qint64 pid = QFileInfo(folder).fileName().toLongLong(&number);
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        if (!number || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (!arguments.isEmpty() && arguments.first().endsWith("palisade") && arguments.contains(pack.toUtf8()))
            pids.append(pid);
    }
    return pids;
}

class CoSimulationRoad : public IdeFixture
{
protected:
    void SetUp() override
    {
        QString why;
        if (!BrowserPage::available(&why))
            GTEST_SKIP() << why.toStdString();
        IdeFixture::SetUp();
        // What the IDE's start installs: the instruction catalogue, the ladder editor, the variable frames.
        ASSERT_TRUE(loadInstalledCatalogue().isEmpty());
        registerLadderEditor();
        installVariableFrames();
        installHmiDesigner();
        // The runtime's pack lies in the user's runtime folder, its log beside the test.
        runtimeFolder = box.filePath(QStringLiteral("run"));
        QDir().mkpath(runtimeFolder);
        QFile::setPermissions(runtimeFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        log = box.filePath(QStringLiteral("cosim.log"));
        for (const auto &entry : environment())
            qputenv(entry.first, entry.second.toLocal8Bit());
    }
    void TearDown() override
    {
        for (const auto &entry : environment())
            qunsetenv(entry.first);
        uninstallVariableFrames();
        InstructionCatalogue::clear();
        IdeFixture::TearDown();
    }
    QList<QPair<const char *, QString>> environment() const
    {
        return {{"XDG_RUNTIME_DIR", runtimeFolder}, {"HMI_LOG", log}, {"QT_QUICK_BACKEND", QStringLiteral("software")}};
    }

    // Places a palette element on the screen; its id.
    static QString place(HmiScreenEditor *editor, const QString &type, QPointF at)
    {
        editor->onDropped(type, at);
        return editor->canvasView()->selectedIds().value(0);
    }
    // Types the variable into a row of the selected element's properties, with Return.
    static void typeInto(HmiScreenEditor *editor, const QString &row, const QString &variable)
    {
        auto *combo = editor->propertyTree()->findChild<QComboBox *>(row);
        ASSERT_TRUE(combo) << row.toStdString();
        combo->lineEdit()->setFocus();
        combo->setCurrentText(variable);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString runtimeFolder;
    QString log;
};

} // namespace

TEST_F(CoSimulationRoad, ThePlcsHmiShowsAndWritesItsValuesAndClosingTheProjectEndsBoth)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    // The IDE finds palisade and its drivers beside the simulator, as installed.
    const QString programs = sim.simulator.programs.path();
    const QString built = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFile::link(built + QStringLiteral("/palisade"), programs + QStringLiteral("/palisade")));
    ASSERT_TRUE(QFile::link(built + QStringLiteral("/drivers"), programs + QStringLiteral("/drivers")));
    // The co-simulation memory is named after the PLC on the whole machine: a name of this test's own.
    const QString plcName = QStringLiteral("Road%1").arg(QCoreApplication::applicationPid());
    const QString pack = SimProcessManager::cosimPackPath(plcName);
    ASSERT_TRUE(pack.startsWith(runtimeFolder)) << pack.toStdString();
    const quint16 httpPort = freePort();
    writeRuntimeJson(QFileInfo(pack).path(), httpPort, freePort());

    MainWindow window;
    window.resize(1600, 1000);
    window.show();
    const QString folder = box.filePath(QStringLiteral("Road")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    ProjectMag *project = window.project();
    ASSERT_TRUE(project);
    // The device dialog's QV110, a model whose description declares an integrated HMI.
    addDeviceOfModel(window, QStringLiteral("QV110"), plcName);
    ASSERT_EQ(project->plcs.size(), 1u);
    PLC_Project *plc = project->plcs.front();
    ASSERT_EQ(plc->name, plcName);
    ASSERT_TRUE(plc->supportsHmi);
    // Main: LD SM0, MOV D0 D1, so D1 is the PLC's own copy of D0.
    ASSERT_TRUE(writeAlwaysOnBox(plc, QStringLiteral("MOV"), {QStringLiteral("D0"), QStringLiteral("D1")}));

    // The HMI frame from the tree; Home with two numerics on D0 and D1 and a button toggling M0.
    QTreeWidgetItem *plcNode = findItem(window.projectTreeOfProject()->rootItem(), plcName);
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    emit window.projectTreeOfProject()->itemDoubleClicked(findItem(plcNode, hmi->title()), 0);
    {
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *buttons = modal->findChild<QDialogButtonBox *>())
                buttons->button(QDialogButtonBox::Ok)->click();
            else
                modal->close();
        });
        hmi->newScreenTriggered();
    }
    HmiScreenEditor *home = hmi->openEditors().value(QStringLiteral("Home"));
    ASSERT_TRUE(home);
    QStringList boxes;
    QStringList asked;
    QString d0Shown, d1Shown, button;
    {
        // A word address asks for the variable's type: INT.
        ModalAnswerer answerer([&asked](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            if (!input) {
                modal->close();
                return;
            }
            asked.append(input->labelText());
            input->setTextValue(QStringLiteral("INT"));
            input->accept();
        });
        d0Shown = place(home, QStringLiteral("Numeric"), QPointF(40, 40));
        typeInto(home, QStringLiteral("bind_value"), QStringLiteral("D0"));
        d1Shown = place(home, QStringLiteral("Numeric"), QPointF(40, 140));
        typeInto(home, QStringLiteral("bind_value"), QStringLiteral("D1"));
        button = place(home, QStringLiteral("Button"), QPointF(40, 240));
        auto *command = home->propertyTree()->findChild<QComboBox *>(QStringLiteral("act_cmd_0"));
        ASSERT_TRUE(command);
        command->setCurrentIndex(command->findData(QStringLiteral("toggle")));
        QCoreApplication::processEvents();
        typeInto(home, QStringLiteral("act_var_0"), QStringLiteral("M0"));
        boxes = answerer.texts;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(asked, QStringList({"Select a type for address D0", "Select a type for address D1"}));
    ASSERT_EQ(hmi->store.connections.size(), 1);
    EXPECT_EQ(hmi->store.connections.first().driver, QStringLiteral("local"));
    QStringList tagAddresses;
    for (const HmiTag &tag : hmi->store.tags)
        tagAddresses.append(tag.id + QLatin1Char('=') + tag.address + QLatin1Char(' ') + tag.type);
    EXPECT_EQ(tagAddresses, QStringList({"D0=D0 INT", "D1=D1 INT", "M0=M0 BOOL"}));
    const HmiElement *pressed = home->currentDocument().elementById(button);
    ASSERT_TRUE(pressed && pressed->actions.size() == 1);
    EXPECT_EQ(pressed->actions.first().cmd, QStringLiteral("toggle"));
    EXPECT_EQ(pressed->actions.first().var, QStringLiteral("M0"));

    // Monitor Variables from the tree, with D0, D1 and M0.
    auto *monitor = qobject_cast<VarMonitor *>(plc->findSimpleFrame(QStringLiteral("Var monitor")));
    ASSERT_TRUE(monitor);
    emit window.projectTreeOfProject()->itemDoubleClicked(findItem(plcNode, monitor->title()), 0);
    // Only frames wholly on the screen are monitored: the dock floats inside the small offscreen screen.
    auto *monitorDock = qobject_cast<QDockWidget *>(window.innerWindow()->currentDock());
    ASSERT_TRUE(monitorDock && monitorDock->widget() == monitor);
    monitorDock->setFloating(true);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    monitorDock->setGeometry(screen.adjusted(10, 10, -10, -10));
    VarMoniterTreeModel *rows = monitor->currentModel();
    auto cell = [rows](int row, const QString &title) { return cellIndexByHeader(rows, rows->index(row, 0), title); };
    auto shown = [&](int row) { return rows->data(cell(row, rows->valueTitle)).toString(); };
    const struct
    {
        const char *address;
        qint32 kind;
    } watched[] = {{"D0", K::Int}, {"D1", K::Int}, {"M0", K::Bool}};
    for (const auto &w : watched) {
        monitor->getCurrentVarTreeView()->appendRow();
        const int row = rows->rowCount() - 1;
        rows->setData(cell(row, rows->typeTitle), QVariant::fromValue(PLC_DataType(w.kind)));
        rows->setData(cell(row, rows->addressTitle), QString::fromLatin1(w.address));
        rows->setData(cell(row, rows->modifyEnableTitle), 0);
    }
    auto setD0 = [&](int value) {
        rows->setData(cell(0, rows->modifyEnableTitle), 1);
        rows->setData(cell(0, rows->initValueTitle), QString::number(value));
        QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
        rows->setData(cell(0, rows->modifyEnableTitle), 0);
    };

    // "Start PLC and HMI simulation" on the PLC's node.
    {
        ModalAnswerer answerer;
        std::unique_ptr<QMenu> menu(plc->createPlcNodeMenu());
        QAction *start = menuEntry(menu->actions(), QStringLiteral("Start PLC and HMI simulation"));
        ASSERT_TRUE(start);
        start->trigger();
        boxes = answerer.texts;
    }
    ASSERT_TRUE(plc->online) << boxes.join('\n').toStdString();
    ASSERT_TRUE(plc->isHmiSimulationRunning()) << boxes.join('\n').toStdString() << readText(log).toStdString();
    // Only the start's own progress box, no warning.
    EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^Waiting\\|"))), boxes) << boxes.join('\n').toStdString();
    const int instancePort = plc->simulationPort;
    ASSERT_EQ(runtimesOfPack(pack).size(), 1);

    // D0 set in the PLC: the PLC copies it to D1; the runtime reads both, good.
    setD0(1234);
    ASSERT_TRUE(waitUntil([&] { return shown(1) == QLatin1String("1234"); }, 30000))
        << shown(0).toStdString() << " " << shown(1).toStdString() << " " << shown(2).toStdString() << " visible "
        << monitor->isVisible() << " " << QJsonDocument(runtimeTag(httpPort, QStringLiteral("D0"))).toJson().toStdString()
        << readText(log).toStdString();
    QJsonObject d0;
    EXPECT_TRUE(waitUntil([&] {
        d0 = runtimeTag(httpPort, QStringLiteral("D0"));
        return d0.value(QStringLiteral("v")).toInt() == 1234 && d0.value(QStringLiteral("q")).toString() == "good";
    }, 30000)) << QJsonDocument(d0).toJson().toStdString() << readText(log).toStdString();
    EXPECT_EQ(countOf(log, QStringLiteral("driver not found")), 0) << readText(log).toStdString();
    EXPECT_EQ(countOf(log, QStringLiteral("PLC drivers not fully started")), 0) << readText(log).toStdString();

    // The web page shows them, follows a change, and its button reaches M0 in the PLC.
    // The IDE's event loop turns while the browser acts, as it does for a user.
    const auto idle = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort, idle));
    // A new numeric shows one decimal.
    EXPECT_EQ(page.command("wait " + d0Shown.toUtf8() + " 1234.0 60000", 70000, idle), "ok")
        << QJsonDocument(runtimeTag(httpPort, QStringLiteral("D0"))).toJson().toStdString() << readText(log).toStdString();
    EXPECT_EQ(page.command("wait " + d1Shown.toUtf8() + " 1234.0 30000", 40000, idle), "ok");
    setD0(4321);
    EXPECT_EQ(page.command("wait " + d1Shown.toUtf8() + " 4321.0 30000", 40000, idle), "ok");
    EXPECT_EQ(shown(2), QStringLiteral("False"));
    EXPECT_EQ(page.command("click " + button.toUtf8() + " accept", 30000, idle), "nodialog");
    EXPECT_TRUE(waitUntil([&] { return shown(2) == QLatin1String("True"); }, 30000))
        << shown(2).toStdString() << readText(log).toStdString();
    EXPECT_EQ(countOf(log, QStringLiteral("rejected")), 0) << readText(log).toStdString();
    QDir().mkpath(QStringLiteral("/tmp/shots/hmi-cosim"));
    EXPECT_EQ(page.command("shot /tmp/shots/hmi-cosim/cosim-page.png", 30000, idle), "ok");
    page.stop();

    // File > Close Project: the simulated PLC and its runtime end with the project.
    QAction *close = menuEntry(window.menuBar()->actions(), QStringLiteral("Close Project"));
    ASSERT_TRUE(close);
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        close->trigger();
        boxes = answerer.texts;
    }
    EXPECT_FALSE(window.project()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return runtimesOfPack(pack).isEmpty(); }, 10000));
    EXPECT_FALSE(SimProcessManager::instance()->isHmiSimulationRunning(plcName));
    EXPECT_TRUE(waitUntil([&] { return !HmiManagerFrame::isLocalPortListening(quint16(instancePort)); }, 10000));
}
