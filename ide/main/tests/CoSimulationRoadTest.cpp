// The co-simulation road in the real main window: a PLC with an integrated
// HMI whose screen shows D0 and D1 and toggles M0, "Start PLC and HMI
// simulation" from the PLC's node, values set in Monitor Variables shown by
// the runtime's web page in headless Chromium and on /api/tags, the page's
// button read back in the PLC, and File > Close Project ending the simulated
// PLC and its HMI runtime. And the whole road of a new user, from the New
// Project dialog to the end of the IDE.
#include <EnglishIdeEnvironment.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <app/BulidOutMessage.h>
#include <main/InnerMainFarme.h>
#include <main/MainWindow.h>
#include <main/WelcomeForm.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/UrlRecorder.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <hmidesigner/tests/HmiTransferSupport.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <online/debug/tests/LadderNetworks.h>
#include <online/link/SimProcessManager.h>
#include <palisade/tests/BrowserPage.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/AddPlcDialog.h>
#include <project/IdePlcServices.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <variables/frames/VarMoniterTreeModel.h>
#include <variables/frames/VarMoniterTreeView.h>
#include <variables/frames/VarMonitor.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/VariableFrames.h>

#include "HmiRuntimeBesideTheIde.h"
#include "IdeFixture.h"
#include <XvfbDisplay.h>

#include <gtest/gtest.h>
#include <TestScreenshots.h>
#include <MissingPeer.h>

#include <optional>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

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

// The entries of a file of /proc/<pid> that holds them apart by zero bytes.
QList<QByteArray> procEntries(const QString &folder, const char *file)
{
    QFile entries(folder + QLatin1Char('/') + QLatin1String(file));
    return entries.open(QIODevice::ReadOnly) ? entries.readAll().split('\0') : QList<QByteArray>();
}

// Process ids of the running programs of that name given that argument, or started with that
// environment entry.
QList<qint64> processesOf(const QByteArray &program, const QByteArray &entry)
{
    QList<qint64> pids;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString folder = processes.next();
        bool number = false;
        const qint64 pid = QFileInfo(folder).fileName().toLongLong(&number);
        const QList<QByteArray> arguments = procEntries(folder, "cmdline");
        if (number && !arguments.isEmpty() && arguments.first().endsWith(program)
            && (arguments.contains(entry) || procEntries(folder, "environ").contains(entry)))
            pids.append(pid);
    }
    return pids;
}

// Process ids of the simulators of that installation: its temporary folder is theirs alone, where a
// port number may also be another test's simulator's on a busy machine.
QList<qint64> simulatorsOf(const TestSimulator &simulator)
{
    return processesOf("QuorvantisSIM", "TMPDIR=" + QFile::encodeName(simulator.temp.path()));
}

// Process ids of the palisade programs started with that pack.
QList<qint64> runtimesOfPack(const QString &pack)
{
    return processesOf("palisade", pack.toUtf8());
}

// The "NAME=value" lines of xdotool's --shell output, as numbers.
QMap<QString, int> shellValues(const QByteArray &output)
{
    QMap<QString, int> values;
    for (const QByteArray &line : output.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromLatin1(line.left(equals)), line.mid(equals + 1).toInt());
    }
    return values;
}

// An environment variable set for what starts while it lives, then as it was.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char *name, const QByteArray &value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        if (m_was)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_was;
    QByteArray m_value;
};

class CoSimulationRoad : public IdeFixture
{
protected:
    // The HMI checks and the designer are compared in English.
    EnglishIdeLanguage english;
    void SetUp() override
    {
        QString why;
        if (!BrowserPage::available(&why))
            QUORVANTIS_MISSING_PEER(why.toStdString());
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
        // Transfer ports of this process's own: the other road case and other tests start runtimes at the same time.
        // They lie below the ephemeral range, whose ports any outgoing connection of another test may hold.
        SimProcessManager::instance()->setFirstTransferPort(20000 + int(QCoreApplication::applicationPid() % 120) * 100);
    }
    void TearDown() override
    {
        SimProcessManager::instance()->setFirstTransferPort(SimProcessManager::FirstTransferPort);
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

    // "New screen" of the HMI frame accepted as proposed: the editor of Home.
    static HmiScreenEditor *newHomeScreen(HmiManagerFrame *hmi)
    {
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *buttons = modal->findChild<QDialogButtonBox *>())
                buttons->button(QDialogButtonBox::Ok)->click();
            else
                modal->close();
        });
        hmi->newScreenTriggered();
        return hmi->openEditors().value(QStringLiteral("Home"));
    }
    // "Start PLC and HMI simulation" from the PLC node's menu; the boxes it
    // showed and the port of the web page it opened (0 for none or another page).
    static QStringList startPlcAndHmiSimulation(PLC_Project *plc, quint16 *pagePort)
    {
        ModalAnswerer answerer;
        UrlRecorder pages(QStringLiteral("http"));
        std::unique_ptr<QMenu> menu(plc->createPlcNodeMenu());
        QAction *start = menuEntry(menu->actions(), QStringLiteral("Start PLC and HMI simulation"));
        if (!start)
            return {QStringLiteral("no menu entry Start PLC and HMI simulation")};
        start->trigger();
        const QUrl page = pages.urls.value(0);
        *pagePort = pages.urls.size() == 1 && page.toString() == QStringLiteral("http://127.0.0.1:%1/").arg(page.port())
                        ? quint16(page.port())
                        : 0;
        return answerer.texts;
    }
    // Puts palisade and its drivers beside the simulator, as installed; the
    // path of the PLC's co-simulation pack, which has no runtime.json beside it.
    QString installRuntime(IdeSimulator &sim, const QString &plcName) const
    {
        const QString programs = sim.simulator.programs.path();
        const QString built = QCoreApplication::applicationDirPath();
        const QString pack = SimProcessManager::cosimPackPath(plcName);
        if (!QFile::link(built + QStringLiteral("/palisade"), programs + QStringLiteral("/palisade"))
            || !QFile::link(built + QStringLiteral("/drivers"), programs + QStringLiteral("/drivers"))
            || !pack.startsWith(runtimeFolder))
            return QString();
        return pack;
    }

    QString runtimeFolder;
    QString log;
};

} // namespace

// An HMI whose check fails starts nothing: the PLC is not started for it, and
// the one box says why before anything runs.
TEST_F(CoSimulationRoad, AnHmiThatCannotRunIsRefusedBeforeThePlcStarts)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    const QString plcName = QStringLiteral("Refused%1").arg(QCoreApplication::applicationPid());
    const QString pack = installRuntime(sim, plcName);
    ASSERT_FALSE(pack.isEmpty());
    MainWindow window;
    window.resize(1600, 1000);
    window.show();
    const QString folder = box.filePath(QStringLiteral("Refused")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    addDeviceOfModel(window, QStringLiteral("QV110"), plcName);
    ASSERT_EQ(window.project()->plcs.size(), 1u);
    PLC_Project *plc = window.project()->plcs.front();
    QTreeWidgetItem *plcNode = findItem(window.projectTreeOfProject()->rootItem(), plcName);
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    emit window.projectTreeOfProject()->itemDoubleClicked(findItem(plcNode, hmi->title()), 0);
    HmiScreenEditor *home = newHomeScreen(hmi);
    ASSERT_TRUE(home);
    // A toggle button as the palette gives it: its toggle has no variable yet.
    ASSERT_FALSE(place(home, QStringLiteral("ToggleButton"), QPointF(40, 40)).isEmpty());

    quint16 httpPort = 0;
    const QStringList boxes = startPlcAndHmiSimulation(plc, &httpPort);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("HMI|HMI simulation blocked by project validation")))
        << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("action \"toggle\" requires var"))) << boxes.first().toStdString();
    EXPECT_FALSE(plc->online) << "the PLC was started for an HMI that cannot run";
    EXPECT_TRUE(runtimesOfPack(pack).isEmpty());
    EXPECT_EQ(httpPort, 0);

    QAction *close = menuEntry(window.menuBar()->actions(), QStringLiteral("Close Project"));
    ASSERT_TRUE(close);
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    close->trigger();
    EXPECT_FALSE(window.project()) << answerer.texts.join('\n').toStdString();
}

TEST_F(CoSimulationRoad, ThePlcsHmiShowsAndWritesItsValuesAndClosingTheProjectEndsBoth)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    const QString plcName = QStringLiteral("Road%1").arg(QCoreApplication::applicationPid());
    const QString pack = installRuntime(sim, plcName);
    ASSERT_FALSE(pack.isEmpty());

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
    HmiScreenEditor *home = newHomeScreen(hmi);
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
    ASSERT_EQ(hmi->store.connections().size(), 1);
    EXPECT_EQ(hmi->store.connections().first().driver, QStringLiteral("local"));
    QStringList tagAddresses;
    for (const HmiTag &tag : hmi->store.tags())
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
    quint16 httpPort = 0;
    boxes = startPlcAndHmiSimulation(plc, &httpPort);
    ASSERT_TRUE(plc->online) << boxes.join('\n').toStdString();
    ASSERT_TRUE(plc->isHmiSimulationRunning()) << boxes.join('\n').toStdString() << readText(log).toStdString();
    // The IDE opened the runtime's page at the port the runtime got.
    ASSERT_EQ(httpPort, SimProcessManager::instance()->httpPort(plcName));
    ASSERT_NE(httpPort, 0);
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
    ASSERT_TRUE(page.open(httpPort, idle)) << page.openFailure();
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
    if (!QuorvantisTest::screenshotFolder().isEmpty()) {
        const QDir shots(QuorvantisTest::screenshotFolder());
        QDir().mkpath(shots.filePath(QStringLiteral("hmi-cosim")));
        EXPECT_EQ(page.command("shot " + shots.filePath(QStringLiteral("hmi-cosim/cosim-page.png")).toUtf8(), 30000, idle),
                  "ok");
    }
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

namespace {

// The main window with its floating docks beside it, as one picture.
QImage windowAndDocks(MainWindow &window, const QList<QDockWidget *> &docks)
{
    QList<QImage> parts{window.grab().toImage()};
    for (QDockWidget *dock : docks)
        parts.append(dock->grab().toImage());
    int width = 0;
    int height = 0;
    for (const QImage &part : parts) {
        width += part.width();
        height = qMax(height, part.height());
    }
    QImage whole(width, height, QImage::Format_RGB32);
    whole.fill(Qt::white);
    QPainter painter(&whole);
    int x = 0;
    for (const QImage &part : parts) {
        painter.drawImage(x, 0, part);
        x += part.width();
    }
    return whole;
}

// Opens the frame's dock from the project tree and floats it over that part of the screen,
// since only frames wholly on the screen are monitored.
QDockWidget *floatFromTree(MainWindow &window, const QString &plcName, Framebase *frame, const QRect &area)
{
    QTreeWidgetItem *plcNode = findItem(window.projectTreeOfProject()->rootItem(), plcName);
    emit window.projectTreeOfProject()->itemDoubleClicked(findItem(plcNode, frame->title()), 0);
    auto *dock = qobject_cast<QDockWidget *>(window.innerWindow()->currentDock());
    if (!dock || dock->widget() != frame) {
        return nullptr;
    }
    dock->setFloating(true);
    // A margin for the floating window's frame.
    dock->setGeometry(area.adjusted(10, 30, -10, -10));
    QCoreApplication::processEvents();
    return dock;
}

// Types the text into a cell of the view's model through the cell's editor, with Return. The
// monitor keeps an editor open on every address cell: that one is typed in; other cells are
// opened by the mouse as a user does, which also takes the focus from an open address editor.
void typeIntoCell(QTreeView *view, const QModelIndex &index, const QString &text)
{
    view->setCurrentIndex(index);
    QWidget *editor = view->indexWidget(index);
    auto focusedInView = [view, index] {
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        return focus && view->viewport()->isAncestorOf(focus)
                       && view->indexAt(focus->mapTo(view->viewport(), focus->rect().center())) == index
                   ? focus
                   : nullptr;
    };
    if (!editor) {
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        editor = focusedInView();
        if (!editor) {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            editor = focusedInView();
        }
    }
    ASSERT_TRUE(editor) << text.toStdString();
    // A value cell's editor holds its line edit inside.
    if (!qobject_cast<QLineEdit *>(editor) && editor->findChild<QLineEdit *>())
        editor = editor->findChild<QLineEdit *>();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

// The whole road of a new user in the main window: a new project from the real dialog, a ladder with
// a coil, a timer, a MOV and a call of an ST function block that also uses X1, M10 and D0, the build,
// "Start PLC and HMI simulation", the same live values in the ladder, Monitor Variables and the HMI
// page, a write from each of the three that reaches the PLC, File > Close Project, the project
// reopened from the welcome page, and the end of the IDE with no simulator or runtime left.
TEST_F(CoSimulationRoad, AProjectWalkedFromNewToQuitShowsAndWritesTheSameValuesEverywhere)
{
    registerStEditor();
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    const QString plcName = QStringLiteral("Whole%1").arg(QCoreApplication::applicationPid());
    const QString pack = installRuntime(sim, plcName);
    ASSERT_FALSE(pack.isEmpty());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    auto window = std::make_unique<MainWindow>();
    window->resize(1600, 1000);
    window->show();
    QStringList boxes;

    // File > New Project: the name typed, then the folder chosen.
    {
        ModalAnswerer answerer([this](QWidget *modal) {
            auto *dialog = qobject_cast<NewProjcetDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditname"));
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Whole Road"));
            dialog->setFolder(box.path());
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QAction *create = menuEntry(window->menuBar()->actions(), QStringLiteral("New Project"));
        ASSERT_TRUE(create);
        create->trigger();
        boxes = answerer.texts;
    }
    ProjectMag *project = window->project();
    ASSERT_TRUE(project) << boxes.join('\n').toStdString();
    const QString folder = project->folder;
    EXPECT_EQ(folder, box.filePath(QStringLiteral("Whole Road")) + QLatin1Char('/'));
    addDeviceOfModel(*window, QStringLiteral("QV110"), plcName);
    ASSERT_EQ(project->plcs.size(), 1u);
    PLC_Project *plc = project->plcs.front();
    ASSERT_TRUE(plc->supportsHmi);

    // Main: the call box of Scale (b := a * 2 + 1 on D0 and D1), MOV K5 D10, X0 to the coil Y0,
    // the timer T0 of 0.3 s and its contact to Y1.
    ldeditsForm *ladder = ladderOf(plc->mainFrame());
    ASSERT_TRUE(ladder);
    ProgramEditorFrame *scale = plc->getFBs()->newBlock(QStringLiteral("Scale"), QString(), 1, QString());
    ASSERT_TRUE(scale);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(scale, plc->mainFrame(), 0, QStringLiteral("b := a * 2 + 1;")));
    auto *call = dynamic_cast<CallBoxCell *>(ladder->networkList().at(0)->ldScene()->elementsOfType(USERFB_TYPE).value(0));
    ASSERT_TRUE(call);
    auto *move = cell<InstructionCell>({"K5", "D10"}, "MOV", 1, 3);
    auto *x0 = cell<LdCell>({"X0"}, nullptr, 0);
    auto *y0 = cell<CoilCell>({"Y0"}, nullptr, 1);
    auto *timer = cell<CoilCell>({"T0", "K3"}, nullptr, 1);
    auto *t0 = cell<LdCell>({"T0"}, nullptr, 0);
    auto *y1 = cell<CoilCell>({"Y1"}, nullptr, 1);
    ASSERT_TRUE(rung(ladder, 1, {cell<LdCell>({"SM0"}, nullptr, 0), move}));
    ASSERT_TRUE(rung(ladder, 2, {x0, y0}));
    ASSERT_TRUE(rung(ladder, 3, {cell<LdCell>({"SM0"}, nullptr, 0), timer}));
    ASSERT_TRUE(rung(ladder, 4, {t0, y1}));

    // Scale's body gets a line typed in its editor that uses the device operands X1, M10 and D0.
    const QString typed = QStringLiteral("IF X1 OR M10 THEN D20 := D0 + 1; END_IF;");
    {
        window->activateFrame(scale);
        QApplication::setActiveWindow(window.get());
        StEditForm *body = dynamic_cast<StEditor *>(scale->editor())->editForm();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(body, Qt::Key_Return);
        QTest::keyClicks(body, typed);
        body->completionDelayTimer()->stop();
        body->codeCompleter()->popup()->hide();
        EXPECT_EQ(body->toPlainText(), QStringLiteral("b := a * 2 + 1;\n") + typed);
    }

    // The Compile entry builds it, and the build output is in view.
    {
        QSignalSpy reports(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);
        QAction *compile = menuEntry(window->menuBar()->actions(), QStringLiteral("Compile"));
        ASSERT_TRUE(compile);
        compile->trigger();
        QStringList texts;
        for (const QList<QVariant> &report : reports)
            texts << report.at(0).toString() + QLatin1Char('|') + report.at(2).toString();
        EXPECT_TRUE(texts.contains(plcName + QStringLiteral("|build success, no error!"))) << texts.join('\n').toStdString();
        auto *output = window->findChild<QDockWidget *>(QStringLiteral("dockWidgetBuild"));
        ASSERT_TRUE(output);
        EXPECT_TRUE(output->isVisible());
        EXPECT_GE(output->height(), 120);
    }
    ASSERT_FALSE(plc->codeWords.isEmpty());

    // Home: numerics on D10, D0, D1 and D20 and a button toggling M10 (a panel cannot write an input).
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    // The tree is rebuilt as the project changes: its items are looked up when they are used.
    emit window->projectTreeOfProject()->itemDoubleClicked(
        findItem(findItem(window->projectTreeOfProject()->rootItem(), plcName), hmi->title()), 0);
    HmiScreenEditor *home = newHomeScreen(hmi);
    ASSERT_TRUE(home);
    const QStringList words = {"D10", "D0", "D1", "D20"};
    QMap<QString, QString> numericOf;
    QString button;
    {
        ModalAnswerer answerer([](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            if (!input) {
                modal->close();
                return;
            }
            input->setTextValue(QStringLiteral("INT"));
            input->accept();
        });
        for (int i = 0; i < words.size(); ++i) {
            numericOf[words.at(i)] = place(home, QStringLiteral("Numeric"), QPointF(40, 40 + 80 * i));
            typeInto(home, QStringLiteral("bind_value"), words.at(i));
        }
        button = place(home, QStringLiteral("Button"), QPointF(300, 40));
        auto *command = home->propertyTree()->findChild<QComboBox *>(QStringLiteral("act_cmd_0"));
        ASSERT_TRUE(command);
        command->setCurrentIndex(command->findData(QStringLiteral("toggle")));
        QCoreApplication::processEvents();
        typeInto(home, QStringLiteral("act_var_0"), QStringLiteral("M10"));
    }

    // The ladder and Monitor Variables each over the small offscreen screen (one may cover the other).
    QDockWidget *ladderDock = floatFromTree(*window, plcName, plc->mainFrame(), screen);
    ASSERT_TRUE(ladderDock);
    auto *monitor = qobject_cast<VarMonitor *>(plc->findSimpleFrame(QStringLiteral("Var monitor")));
    ASSERT_TRUE(monitor);
    QDockWidget *monitorDock = floatFromTree(*window, plcName, monitor, screen);
    ASSERT_TRUE(monitorDock);
    VarMoniterTreeModel *rows = monitor->currentModel();
    VarMoniterTreeView *view = monitor->getCurrentVarTreeView();
    auto cellOf = [rows](int row, const QString &title) { return cellIndexByHeader(rows, rows->index(row, 0), title); };
    const QStringList watched = {"X0", "Y0", "D10", "D0", "D1", "M10", "D20"};
    QMap<QString, int> rowOf;
    for (const QString &address : watched) {
        view->appendRow();
        rowOf[address] = rows->rowCount() - 1;
        typeIntoCell(view, cellOf(rowOf[address], rows->addressTitle), address);
        // A new row takes its operand's type and writes nothing until asked to.
        EXPECT_EQ(varTypeAt(rows, rows->index(rowOf[address], 0)).toText(), address.startsWith('D') ? "INT" : "BOOL")
            << address.toStdString();
        EXPECT_EQ(rows->data(cellOf(rowOf[address], rows->modifyEnableTitle)).toString(), QStringLiteral("No"))
            << address.toStdString();
    }
    auto shown = [&](const QString &address) { return rows->data(cellOf(rowOf[address], rows->valueTitle)).toString(); };

    // "Start PLC and HMI simulation" on the PLC's node.
    quint16 httpPort = 0;
    boxes = startPlcAndHmiSimulation(plc, &httpPort);
    ASSERT_TRUE(plc->online) << boxes.join('\n').toStdString();
    ASSERT_TRUE(plc->isHmiSimulationRunning()) << boxes.join('\n').toStdString() << readText(log).toStdString();
    // The IDE opened the runtime's page at the port the runtime got.
    ASSERT_EQ(httpPort, SimProcessManager::instance()->httpPort(plcName));
    ASSERT_NE(httpPort, 0);
    EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^Waiting\\|"))), boxes) << boxes.join('\n').toStdString();
    const int instancePort = plc->simulationPort;

    // The three show the same: D10 = 5 from the MOV, the timer's contact and Y1 on, D1 = 0 * 2 + 1.
    auto tagValue = [&](const QString &id) {
        const QJsonObject tag = runtimeTag(httpPort, id);
        return tag.value(QStringLiteral("q")).toString() == QLatin1String("good") ? tag.value(QStringLiteral("v")).toInt() : -1;
    };
    auto pinShown = [call](const char *address) {
        for (const auto &entry : call->pinBindings) {
            if (entry.second && entry.second->name() == QLatin1String(address))
                return entry.second->valueText(0);
        }
        return QString();
    };
    const auto idle = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    EXPECT_TRUE(waitUntil([&] {
        return valueLabel(move, 1) == QLatin1String("5") && shown("D10") == QLatin1String("5") && tagValue("D10") == 5
               && boxColour(t0) == "#33cd00" && boxColour(y1) == "#33cd00" && pinShown("D1") == QLatin1String("1")
               && shown("D1") == QLatin1String("1") && tagValue("D1") == 1;
    }, 30000)) << "ladder D10 " << valueLabel(move, 1).toStdString() << ", T0 " << boxColour(t0).toStdString()
               << ", pin D1 " << pinShown("D1").toStdString() << "; monitor D10 " << shown("D10").toStdString()
               << ", D1 " << shown("D1").toStdString() << "; runtime D10 " << tagValue("D10") << ", D1 "
               << tagValue("D1") << "\n" << readText(log).toStdString();
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort, idle)) << page.openFailure();
    EXPECT_EQ(page.command("wait " + numericOf["D10"].toUtf8() + " 5.0 60000", 70000, idle), "ok");
    EXPECT_EQ(page.command("wait " + numericOf["D1"].toUtf8() + " 1.0 30000", 40000, idle), "ok");

    // From the ladder: X0 set True in its popup; the PLC's X0 and Y0 turn on, read back by the monitor.
    {
        bool accepted = false;
        ModalAnswerer answerer([&](QWidget *dialog) {
            auto *popup = dynamic_cast<RegForcewidget *>(dialog);
            auto *choice = popup ? popup->findChild<QComboBox *>() : nullptr;
            if (!choice) {
                dialog->close();
                return;
            }
            choice->setCurrentIndex(choice->findText(QStringLiteral("True")));
            QTest::mouseClick(popup->acceptButton(), Qt::LeftButton);
            accepted = popup->result() == QDialog::Accepted;
        });
        QGraphicsView *network = ladder->networkList().at(2)->view();
        const QPoint at = network->mapFromScene(drawingInNetwork(x0)->sceneBoundingRect().center());
        QTest::mouseClick(network->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(network->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(waitUntil([&] { return accepted; }, 5000)) << answerer.texts.join('\n').toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return shown("X0") == QLatin1String("True") && shown("Y0") == QLatin1String("True"); }))
        << "X0 " << shown("X0").toStdString() << ", Y0 " << shown("Y0").toStdString();
    EXPECT_TRUE(waitUntil([&] { return boxColour(x0) == "#33cd00" && boxColour(y0) == "#33cd00"; }))
        << boxColour(x0).toStdString() << " " << boxColour(y0).toStdString();

    // From Monitor Variables: D0 given 21 and Modify pressed; the call box computes D1 = 43, and
    // X0, which the user did not set there, stays on.
    rows->setData(cellOf(rowOf["D0"], rows->modifyEnableTitle), 1);
    typeIntoCell(view, cellOf(rowOf["D0"], rows->initValueTitle), QStringLiteral("21"));
    QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        return shown("D0") == QLatin1String("21") && shown("D1") == QLatin1String("43") && pinShown("D0") == QLatin1String("21")
               && pinShown("D1") == QLatin1String("43") && tagValue("D0") == 21 && tagValue("D1") == 43;
    }, 30000)) << "monitor D0 " << shown("D0").toStdString() << ", D1 " << shown("D1").toStdString() << "; pins "
               << pinShown("D0").toStdString() << " " << pinShown("D1").toStdString() << "; runtime " << tagValue("D0")
               << " " << tagValue("D1");
    EXPECT_EQ(shown("X0"), QStringLiteral("True"));
    EXPECT_EQ(page.command("wait " + numericOf["D1"].toUtf8() + " 43.0 30000", 40000, idle), "ok");

    // From the HMI page: the button turns M10 on in the PLC, and Scale's typed line makes D20 = D0 + 1.
    EXPECT_EQ(shown("M10"), QStringLiteral("False"));
    EXPECT_EQ(page.command("click " + button.toUtf8() + " accept", 30000, idle), "nodialog");
    EXPECT_TRUE(waitUntil([&] { return shown("M10") == QLatin1String("True") && shown("D20") == QLatin1String("22"); }, 30000))
        << "M10 " << shown("M10").toStdString() << ", D20 " << shown("D20").toStdString() << "\n" << readText(log).toStdString();
    EXPECT_EQ(page.command("wait " + numericOf["D20"].toUtf8() + " 22.0 30000", 40000, idle), "ok");
    EXPECT_EQ(tagValue("D20"), 22);
    EXPECT_EQ(countOf(log, QStringLiteral("rejected")), 0) << readText(log).toStdString();
    EXPECT_EQ(countOf(log, QStringLiteral("driver not found")), 0) << readText(log).toStdString();

    // The picture of the three showing the same values.
    if (!QuorvantisTest::screenshotFolder().isEmpty()) {
        const QDir shots(QuorvantisTest::screenshotFolder());
        QuorvantisTest::keepScreenshot(windowAndDocks(*window, {ladderDock, monitorDock}),
                                       QStringLiteral("road-test/whole-road-ide.png"));
        EXPECT_EQ(page.command("shot " + shots.filePath(QStringLiteral("road-test/whole-road-page.png")).toUtf8(), 30000,
                               idle),
                  "ok");
    }
    page.stop();

    // File > Close Project, saving: the simulated PLC and its runtime end with it.
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        QAction *close = menuEntry(window->menuBar()->actions(), QStringLiteral("Close Project"));
        ASSERT_TRUE(close);
        close->trigger();
        boxes = answerer.texts;
    }
    EXPECT_FALSE(window->project()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return runtimesOfPack(pack).isEmpty(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !HmiManagerFrame::isLocalPortListening(quint16(instancePort)); }, 10000));

    // Reopened from the welcome page's recent list: everything is back, and closing it asks only whether to close.
    ASSERT_TRUE(window->welcomePage());
    QCoreApplication::processEvents();
    QListWidget *recent = window->welcomePage()->recentList();
    ASSERT_GE(recent->count(), 1);
    QTest::mouseClick(recent->viewport(), Qt::LeftButton, Qt::NoModifier, recent->visualItemRect(recent->item(0)).center());
    ASSERT_TRUE(window->project());
    EXPECT_EQ(window->project()->folder, folder);
    ASSERT_EQ(window->project()->plcs.size(), 1u);
    plc = window->project()->plcs.front();
    EXPECT_EQ(plc->name, plcName);
    EXPECT_EQ(ladderOf(plc->mainFrame())->networkList().size(), 5);
    const QStringList scalePaths = plc->getFBs()->pathsOfName(QStringLiteral("Scale"));
    ASSERT_EQ(scalePaths.size(), 1);
    ProgramEditorFrame *reopened = plc->getFBs()->findBlockByPath(scalePaths.first());
    EXPECT_TRUE(reopened);
    if (reopened) {
        EXPECT_TRUE(dynamic_cast<StEditor *>(reopened->editor())->editForm()->toPlainText().endsWith(typed));
    }
    hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    EXPECT_EQ(hmi->screenDocument(QStringLiteral("Home")).elements.size(), words.size() + 1);
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        QAction *close = menuEntry(window->menuBar()->actions(), QStringLiteral("Close Project"));
        close->trigger();
        EXPECT_EQ(answerer.texts, QStringList{"Project Close|Close the current project?"});
    }
    EXPECT_FALSE(window->project());

    // File > Exit; the program ends as the IDE's start does after its window: no simulator, no runtime left.
    // Another suite's simulator given the same port number is not this IDE's.
    ASSERT_FALSE(simulatorsOf(sim.simulator).isEmpty());
    QProcess stranger;
    stranger.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("exec -a QuorvantisSIM sleep 300 %1")
                                                                          .arg(sim.simulator.manager.controlPort())});
    ASSERT_TRUE(stranger.waitForStarted(10000));
    QAction *exit = menuEntry(window->menuBar()->actions(), QStringLiteral("Exit"));
    ASSERT_TRUE(exit);
    exit->trigger();
    EXPECT_FALSE(window->isVisible());
    window.reset();
    SimProcessManager::instance()->shutdown();
    EXPECT_TRUE(waitUntil([&] { return simulatorsOf(sim.simulator).isEmpty(); }, 10000));
    EXPECT_TRUE(runtimesOfPack(pack).isEmpty());
    stranger.kill();
    stranger.waitForFinished(5000);
}

// A toggle button as the palette gives it, bound to a bit with its value row
// alone: the co-simulation starts without a warning, the page shows its off
// text, a click on the page turns the bit on in the PLC, and the page shows it
// on; the runtime window, on an X server of the test's own, shows it on too,
// and a real click on its button there turns the bit off again.
TEST_F(CoSimulationRoad, AToggleButtonBoundToABitSwitchesItFromThePage)
{
    XvfbDisplay display;
    ASSERT_TRUE(QDir().mkpath(box.filePath(QStringLiteral("screen"))));
    if (!display.start(box.filePath(QStringLiteral("screen"))))
        QUORVANTIS_MISSING_PEER(display.failure().toStdString());
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QUORVANTIS_MISSING_PEER("xdotool is not installed (scripts/debian-packages.txt)");
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    const QString plcName = QStringLiteral("Toggle%1").arg(QCoreApplication::applicationPid());
    const QString pack = installRuntime(sim, plcName);
    ASSERT_FALSE(pack.isEmpty());
    MainWindow window;
    window.resize(1600, 1000);
    window.show();
    const QString folder = box.filePath(QStringLiteral("Toggle")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    addDeviceOfModel(window, QStringLiteral("QV110"), plcName);
    ASSERT_EQ(window.project()->plcs.size(), 1u);
    PLC_Project *plc = window.project()->plcs.front();
    ASSERT_TRUE(writeAlwaysOnBox(plc, QStringLiteral("MOV"), {QStringLiteral("D0"), QStringLiteral("D1")}));
    QTreeWidgetItem *plcNode = findItem(window.projectTreeOfProject()->rootItem(), plcName);
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    emit window.projectTreeOfProject()->itemDoubleClicked(findItem(plcNode, hmi->title()), 0);
    HmiScreenEditor *home = newHomeScreen(hmi);
    ASSERT_TRUE(home);
    QString toggle;
    QStringList boxes;
    {
        ModalAnswerer answerer;
        toggle = place(home, QStringLiteral("ToggleButton"), QPointF(40, 40));
        ASSERT_FALSE(toggle.isEmpty());
        typeInto(home, QStringLiteral("bind_value"), QStringLiteral("M0"));
        boxes = answerer.texts;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    const HmiElement *element = home->currentDocument().elementById(toggle);
    ASSERT_TRUE(element && element->actions.size() == 1);
    EXPECT_EQ(element->actions.first().cmd, QStringLiteral("toggle"));
    EXPECT_EQ(element->actions.first().var, QStringLiteral("M0"));
    const QRect toggleOnScreen(element->x, element->y, element->w, element->h);
    const QSize screenSize(home->currentDocument().width, home->currentDocument().height);
    // The state it shows, bound by the same entry, is in its row at once.
    auto *state = home->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_active"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->currentText(), QStringLiteral("M0"));
    QuorvantisTest::keepScreenshot(&window, QStringLiteral("new-user-road/10-toggle-designer.png"));

    quint16 httpPort = 0;
    {
        // The runtime the IDE starts opens its window on the test's X server.
        const EnvironmentOverride platform("QT_QPA_PLATFORM", "xcb");
        const EnvironmentOverride screen("DISPLAY", display.name().toUtf8());
        boxes = startPlcAndHmiSimulation(plc, &httpPort);
    }
    ASSERT_TRUE(plc->online) << boxes.join('\n').toStdString();
    ASSERT_TRUE(plc->isHmiSimulationRunning()) << boxes.join('\n').toStdString() << readText(log).toStdString();
    ASSERT_NE(httpPort, 0);
    EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^Waiting\\|"))), boxes) << boxes.join('\n').toStdString();
    const QList<qint64> runtimes = runtimesOfPack(pack);
    ASSERT_EQ(runtimes.size(), 1);
    QByteArray runtimeWindow;
    EXPECT_TRUE(waitUntil([&] {
        bool found = false;
        runtimeWindow = display.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(runtimes.first()), QStringLiteral("--name"),
                                         QStringLiteral("HMI Runtime")}, &found)
                            .split('\n')
                            .first();
        return found && !runtimeWindow.isEmpty();
    }, 30000)) << "no runtime window on " << display.name().toStdString();
    // The toggle's place in the window: the screen fitted into it, centred.
    QRect button;
    {
        const QMap<QString, int> geometry = shellValues(display.xdotool(
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(runtimeWindow)}));
        const double width = geometry.value(QStringLiteral("WIDTH")), height = geometry.value(QStringLiteral("HEIGHT"));
        const double scale = qMin(width / screenSize.width(), height / screenSize.height());
        const QPointF origin(geometry.value(QStringLiteral("X")) + (width - screenSize.width() * scale) / 2,
                             geometry.value(QStringLiteral("Y")) + (height - screenSize.height() * scale) / 2);
        button = QRectF(origin + QPointF(toggleOnScreen.topLeft()) * scale, QSizeF(toggleOnScreen.size()) * scale).toRect();
    }
    ASSERT_FALSE(button.isEmpty());
    const auto windowShot = [&](const QString &name) {
        const QImage screen = display.grab();
        if (!QuorvantisTest::screenshotFolder().isEmpty())
            screen.save(QDir(QuorvantisTest::screenshotFolder()).filePath(QStringLiteral("new-user-road/") + name));
        return screen.copy(button);
    };
    QImage windowOff;
    EXPECT_TRUE(waitUntil([&] {
        windowOff = display.grab().copy(button);
        return !windowOff.isNull() && windowOff.pixel(1, 1) != windowOff.pixel(button.width() / 2, button.height() / 2);
    }, 30000)) << "the runtime window shows no button at " << button.x() << "," << button.y();

    const auto idle = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort, idle)) << page.openFailure();
    const auto look = [&] {
        const QByteArray answer = page.command("look " + toggle.toUtf8(), 70000, idle);
        return answer.startsWith("look ") ? QJsonDocument::fromJson(answer.mid(5)).object() : QJsonObject();
    };
    QJsonObject off;
    EXPECT_TRUE(waitUntil([&] {
        off = look();
        return !off.value(QStringLiteral("text")).toString().isEmpty();
    }, 30000)) << QJsonDocument(off).toJson().toStdString();
    const auto shot = [&](const QString &name) {
        if (QuorvantisTest::screenshotFolder().isEmpty())
            return;
        const QDir shots(QuorvantisTest::screenshotFolder());
        QDir().mkpath(shots.filePath(QStringLiteral("new-user-road")));
        EXPECT_EQ(page.command("shot " + shots.filePath(QStringLiteral("new-user-road/") + name).toUtf8(), 30000, idle),
                  "ok");
    };
    shot(QStringLiteral("11-toggle-page-off.png"));
    EXPECT_EQ(page.command("click " + toggle.toUtf8() + " accept", 30000, idle), "nodialog");
    QJsonObject tag;
    EXPECT_TRUE(waitUntil([&] {
        tag = runtimeTag(httpPort, QStringLiteral("M0"));
        return tag.value(QStringLiteral("v")).toVariant().toString() == QLatin1String("true")
               || tag.value(QStringLiteral("v")).toInt() == 1;
    }, 30000)) << QJsonDocument(tag).toJson().toStdString() << readText(log).toStdString();
    QJsonObject on;
    EXPECT_TRUE(waitUntil([&] {
        on = look();
        return on != off && !on.isEmpty();
    }, 30000)) << QJsonDocument(off).toJson().toStdString() << " " << QJsonDocument(on).toJson().toStdString();
    EXPECT_NE(on.value(QStringLiteral("text")), off.value(QStringLiteral("text")))
        << QJsonDocument(off).toJson().toStdString() << " " << QJsonDocument(on).toJson().toStdString();
    shot(QStringLiteral("12-toggle-page-on.png"));

    // The window shows the bit the page set; a real click on its button turns it off.
    QImage windowOn;
    EXPECT_TRUE(waitUntil([&] {
        windowOn = display.grab().copy(button);
        return !windowOn.isNull() && windowOn != windowOff;
    }, 30000)) << "the runtime window did not follow the page's click";
    windowShot(QStringLiteral("13-toggle-window-on.png"));
    bool clicked = false;
    display.xdotool({QStringLiteral("mousemove"), QString::number(button.center().x()), QString::number(button.center().y()),
                     QStringLiteral("click"), QStringLiteral("1")},
                    &clicked);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(waitUntil([&] {
        tag = runtimeTag(httpPort, QStringLiteral("M0"));
        return tag.value(QStringLiteral("v")).toVariant().toString() == QLatin1String("false")
               || (tag.value(QStringLiteral("v")).isDouble() && tag.value(QStringLiteral("v")).toInt() == 0);
    }, 30000)) << QJsonDocument(tag).toJson().toStdString() << readText(log).toStdString();
    QImage windowAfter;
    EXPECT_TRUE(waitUntil([&] {
        windowAfter = display.grab().copy(button);
        return windowAfter != windowOn;
    }, 30000)) << "the runtime window still shows the bit on";
    windowShot(QStringLiteral("14-toggle-window-off.png"));
    EXPECT_TRUE(waitUntil([&] { return look().value(QStringLiteral("text")) == off.value(QStringLiteral("text")); }, 30000))
        << "the page shows the window's click";
    page.stop();
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    QAction *close = menuEntry(window.menuBar()->actions(), QStringLiteral("Close Project"));
    ASSERT_TRUE(close);
    close->trigger();
    EXPECT_FALSE(window.project());
    EXPECT_TRUE(waitUntil([&] { return runtimesOfPack(pack).isEmpty(); }, 10000));
}

namespace {
// The co-simulation's start without a browser: the page it opens is only recorded.
using CoSimulationClosedMeanwhile = IdeFixture;
} // namespace

// The window manager's close while "Open HMI screen" packs the HMI and waits for its runtime: the runtime starts
// and its page opens, then the window closes with its usual question, ending the runtime and the simulator's
// instance with the project.
TEST_F(CoSimulationClosedMeanwhile, AWindowClosedWhileTheHmiStartsClosesOnceItHasStarted)
{
    installBuildParts();
    installHmiDesigner();
    IdeSimulator sim;
    MainWindow window;
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Hmi closed meanwhile"));
    ASSERT_TRUE(plc && plc->supportsHmi);
    ASSERT_TRUE(writeMoveToD0(plc));
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    ASSERT_TRUE(hmi->createScreenEditor(QStringLiteral("Home"), HmiDocument::makeEmpty(QStringLiteral("Home"), 800, 480),
                                        false));
    ASSERT_TRUE(hmi->setStartupScreen(QStringLiteral("Home")));
    QPointer<PLC_Project> started(plc);
    QList<QPointer<QProgressDialog>> seenNotes;
    QStringList notes;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *note = qobject_cast<QProgressDialog *>(modal)) {
            if (!seenNotes.contains(note) && note->windowTitle() == QLatin1String("Project Close")) {
                seenNotes << note;
                notes << note->windowTitle() + QLatin1Char('|') + note->labelText();
            }
            return;
        }
        if (modal->windowTitle() == QLatin1String("Waiting"))
            return;
        if (modal->windowTitle() == QLatin1String("Project Close"))
            answerWith(QDialogButtonBox::Yes)(modal);
        else
            modal->close();
    });
    ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")));
    ASSERT_TRUE(plc->online) << answerer.texts.join('\n').toStdString();
    const int instancePort = plc->simulationPort;

    std::optional<HmiRuntimeBesideTheIde> runtime(std::in_place, box.path());
    ASSERT_TRUE(runtime->made);
    // A picture of bytes that do not compress: the pack takes its time.
    addIncompressiblePicture(hmi->store, 16 * 1024 * 1024, 99u);
    bool closeSent = false;
    bool hmiRunningAtClose = true;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &window, [&] {
        if (closeSent)
            return;
        closeSent = true;
        hmiRunningAtClose = SimProcessManager::instance()->isHmiSimulationRunning(QStringLiteral("PLC_0"));
        QCloseEvent close;
        QCoreApplication::sendEvent(window.windowHandle(), &close);
    });
    closer.start(10);
    UrlRecorder opened(QStringLiteral("http"));
    ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Open HMI screen")));
    EXPECT_TRUE(closeSent);
    EXPECT_FALSE(hmiRunningAtClose);
    EXPECT_EQ(opened.urls.size(), 1) << "the runtime started and its page opened; the boxes shown: "
                                     << answerer.texts.join('\n').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.project(); }, 60000)) << answerer.texts.join('\n').toStdString();
    closer.stop();
    runtime.reset();
    EXPECT_FALSE(started);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(notes.join('\n').toStdString(), "Project Close|The PLC is still being started or given a command. The "
                                              "window closes when that has finished.");
    EXPECT_EQ(answerer.texts.filter(QStringLiteral("Project Close|")).size(), 1) << answerer.texts.join('\n').toStdString();
    EXPECT_FALSE(SimProcessManager::instance()->isHmiSimulationRunning(QStringLiteral("PLC_0")));
    EXPECT_TRUE(waitUntil([&] { return !HmiManagerFrame::isLocalPortListening(quint16(instancePort)); }, 10000));
    uninstallBuildParts();
}
