#pragma once

#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartSessionChat.h>
#include <app/Global.h>
#include <main/MainWindow.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PlcHostServices.h>
#include <project/AddPlcDialog.h>
#include <project/IdePlcServices.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectSaveSwap.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <st/forms/StEditor.h>
#include <variables/panel/LadderVarPanelForm.h>
#include <variables/frames/VariableFrames.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

// How long a window may take to be mapped: a window manager on a busy machine takes longer than Qt's own 5 s.
constexpr int kWindowExposedMs = 30000;

// Set before the test program's application object exists (the test main sets
// the shared contexts and the software backend): as root the welcome page's web
// view runs without its sandbox.
inline const bool ideWebViewsReady = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

// The first item of the tree below root (root included) showing that text.
inline QTreeWidgetItem *findItem(QTreeWidgetItem *root, const QString &text)
{
    if (!root)
        return nullptr;
    if (root->text(0) == text)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QTreeWidgetItem *found = findItem(root->child(i), text))
            return found;
    }
    return nullptr;
}

// "Add Device" of the project tree, answered with the first model of the device list whose text holds
// model, and the name when one is given.
inline void addDeviceOfModel(MainWindow &window, const QString &model, const QString &name = QString())
{
    ModalAnswerer answerer([&model, &name](QWidget *modal) {
        auto *dialog = qobject_cast<addPLCDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        QTreeWidget *list = dialog->deviceTree();
        const QList<QTreeWidgetItem *> found = list->findItems(model, Qt::MatchContains | Qt::MatchRecursive);
        if (!found.isEmpty())
            list->setCurrentItem(found.first());
        if (!name.isEmpty())
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_plcname"))->setText(name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window.projectTreeOfProject()->addNewDevice();
}

// The menu of the window's menu bar with that title, and its entry with that text; null when missing.
inline QMenu *menuTitled(const QMainWindow &window, const QString &title)
{
    for (QAction *entry : window.menuBar()->actions()) {
        if (entry->text() == title)
            return entry->menu();
    }
    return nullptr;
}

inline QAction *menuEntry(const QMainWindow &window, const QString &title, const QString &text)
{
    const QMenu *menu = menuTitled(window, title);
    for (QAction *entry : menu ? menu->actions() : QList<QAction *>()) {
        if (entry->text() == text)
            return entry;
    }
    return nullptr;
}

// Clicks the menu bar's title and then the entry of the menu it opens, as a user does with the mouse; the
// window is shown. False when the title, its menu or the entry is missing or the menu did not open.
inline bool clickMenuEntry(QMainWindow &window, const QString &title, const QString &text)
{
    QMenuBar *bar = window.menuBar();
    QAction *titleEntry = nullptr;
    for (QAction *entry : bar->actions())
        if (entry->text() == title)
            titleEntry = entry;
    QAction *entry = menuEntry(window, title, text);
    if (!titleEntry || !titleEntry->menu() || !entry)
        return false;
    if (!window.isVisible()) {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, kWindowExposedMs))
            return false;
    }
    QMenu *menu = titleEntry->menu();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(titleEntry).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    return true;
}

// A project saved in folder: PLC_0 (a QV110) with the block PMotor, and GMotor in the global library.
inline bool saveMotorProject(const QString &folder)
{
    MainWindow window;
    if (!QDir().mkpath(folder) || !window.createProject(folder + QLatin1Char('/')))
        return false;
    ProjectMag *project = window.project();
    PLC_Project *plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    return project->globalFBs->newBlock(QStringLiteral("GMotor"), project->globalFBs->pathPrefix(), 0, QString())
           && plc->getFBs()->newBlock(QStringLiteral("PMotor"), plc->getFBs()->pathPrefix(), 0, QString())
           && project->saveProject() && window.closeProject(false)
           && QFile::exists(folder + QStringLiteral("/GLOBAL/FB/GMotor.info"));
}

// The seeds an environment variable lists ("7,8,9") for a test's generator; empty where it lists none.
inline QList<unsigned> seedsListedIn(const char *variable)
{
    QList<unsigned> seeds;
    for (const QByteArray &seed : qgetenv(variable).split(',')) {
        bool ok = false;
        const unsigned value = seed.trimmed().toUInt(&ok);
        if (ok)
            seeds.append(value);
    }
    return seeds;
}

// File > Open with the folder chosen in its dialog; the texts of the message boxes shown meanwhile.
inline QStringList openThroughMenu(MainWindow &window, const QString &folder)
{
    ModalAnswerer answerer([&folder](QWidget *modal) {
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            files->setDirectory(folder);
            static_cast<QDialog *>(files)->accept();
            return;
        }
        // The box of a wait for another process's save ends with it: closed, it would give the open up.
        if (qobject_cast<QProgressDialog *>(modal))
            return;
        modal->close();
    });
    window.findChild<QAction *>(QStringLiteral("actionopenprojcet"))->trigger();
    return answerer.texts;
}

// Until the save Ctrl+S started in the background has told its outcome (bounded).
inline bool waitForBackgroundSave(MainWindow &window)
{
    for (int i = 0; i < 6000 && window.project() && window.project()->backgroundSaveRunning(); ++i)
        QTest::qWait(10);
    return !window.project() || !window.project()->backgroundSaveRunning();
}

// The chat window's content once its list of chats, read on a worker, is shown (bounded); null without the window.
inline ChartSessionChat *listedAiChat(MainWindow &window)
{
    ChartSessionChat *chat = findSessionChat(window.findChild<AiChatDialog *>());
    for (int i = 0; i < 1000 && chat && chat->isListing(); ++i)
        QTest::qWait(10);
    return chat && !chat->isListing() ? chat : nullptr;
}

// File > Save Project and its save waited for; the texts of the message boxes shown meanwhile.
inline QStringList saveThroughMenu(MainWindow &window)
{
    ModalAnswerer answerer;
    window.findChild<QAction *>(QStringLiteral("actionsaveproject"))->trigger();
    EXPECT_TRUE(waitForBackgroundSave(window));
    return answerer.texts;
}

// The project dialog of Save As or Project Settings answered with a folder (and for Save As a name); a
// message it shows then is closed, and the dialog with it.
inline std::function<void(QWidget *)> projectDialogAnswer(const QString &location, const QString &name)
{
    auto answered = std::make_shared<QPointer<QDialog>>();
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<NewProjcetDialog *>(modal);
        if (!dialog) {
            modal->close();
            if (*answered)
                QTimer::singleShot(0, answered->data(), &QDialog::reject);
            return;
        }
        *answered = dialog;
        dialog->setFolder(location);
        if (!name.isEmpty())
            dialog->setProjectName(name);
        QTimer::singleShot(0, dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), &QPushButton::click);
    };
}

// Ctrl+S pressed on the active window and its save waited for; the texts of the message boxes shown meanwhile.
// Answers a tag's dialog with a new id and OK, and the question that follows with Yes (its uses renamed too).
inline std::function<void(QWidget *)> renameTagWithItsUses(const QString &id)
{
    return [id](QWidget *modal) {
        if (auto *field = modal->findChild<QLineEdit *>(QStringLiteral("tagId"))) {
            field->setText(id);
            QTimer::singleShot(0, modal, [modal] { answerWith(QDialogButtonBox::Ok)(modal); });
            return;
        }
        clickButton(QStringLiteral("Yes"))(modal);
    };
}

inline QStringList saveWithCtrlS(MainWindow &window)
{
    ModalAnswerer answerer;
    if (!window.isVisible())
        window.show();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(waitForBackgroundSave(window));
    return answerer.texts;
}

// The disabled test of this program that filter names, run as a child with env added to this one's
// environment; true when a signal killed it, false when it ended (then its failure fails the caller). A killed
// child cannot remove its temporary folders: they lie in one of the caller's, removed here.
// The files a planted save's log names: one it would remove (named twice, as an absolute path and relative to
// the working folder), one it would empty, one it would write where none was, one it would move into the project.
struct PlantedTargets
{
    QString removed;
    QString relative;
    QString emptied;
    QString written;
    QString movedIn;
};

// The IDE's working files that a package made by hand of a project folder, or a folder received, may carry
// beside the project, by their paths in the folder project: a killed save's staging folder, marked, with one
// staged entry and a log whose lines name the targets (and one line as a save of this IDE writes it, sealed
// with a made-up seal), an aside folder with a journal, another folder's mark.
inline std::map<QString, QByteArray> plantedMachinery(const QString &project, const PlantedTargets &targets)
{
    const QString staging = QStringLiteral(".qv-saving-4242-Ab12Cd/");
    const auto line = [](const QStringList &fields) {
        QByteArray text;
        for (const QString &field : fields)
            text += (text.isEmpty() ? QByteArray() : QByteArray("\t")) + field.toUtf8().toPercentEncoding();
        return text + '\n';
    };
    const QFileInfo removed(targets.removed);
    const QByteArray sealed = line({QStringLiteral("0"), QStringLiteral("put"), targets.removed, targets.removed, QString(),
                                    removed.path() + QStringLiteral("/.") + removed.fileName() + QStringLiteral(".qv-link-Ab12Cd"),
                                    QStringLiteral("0123456789abcdef0123456789abcdef")});
    const QByteArray log = line({QStringLiteral("put"), targets.removed, targets.removed, QString()})
                           + line({QStringLiteral("put"), targets.relative, targets.relative, QString()})
                           + line({QStringLiteral("put"), targets.emptied, targets.emptied, QStringLiteral("/dev/null")})
                           + line({QStringLiteral("removed"), targets.written, project + staging + QStringLiteral(".qv-link-writes/payload")})
                           + line({QStringLiteral("aside"), project + QStringLiteral("stolen.txt"), targets.movedIn}) + sealed;
    return {{staging + QStringLiteral(".qv-staging"), QByteArray()},
            {staging + QStringLiteral("PRJ/Project.xml"), "<root><project_info/></root>"},
            {staging + QStringLiteral(".qv-link-writes/log"), log},
            {staging + QStringLiteral(".qv-link-writes/before/0.step"), sealed},
            {staging + QStringLiteral(".qv-link-writes/payload"), "planted by the package"},
            {QStringLiteral(".qv-previous-4242-Zz99Yy/.qv-swap"), staging.chopped(1).toUtf8() + "\n-PRJ\n+PRJ\nend\n"},
            {QStringLiteral(".QvProjectId"), "6f1d3c2a-5b4e-4f7a-9c8d-1e2f3a4b5c6d\n"}};
}

inline bool childTestKilled(const QString &filter, const QProcessEnvironment &env, const QString &what)
{
    const QTemporaryDir childTemporaries;
    EXPECT_TRUE(childTemporaries.isValid()) << what.toStdString();
    QProcess child;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(QStringLiteral("TMPDIR"), childTemporaries.path());
    all.insert(env);
    child.setProcessEnvironment(all);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    EXPECT_TRUE(child.waitForFinished(120000)) << what.toStdString();
    const QByteArray output = child.readAll();
    const bool killed = child.exitStatus() == QProcess::CrashExit;
    if (!killed) {
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    }
    return killed;
}

// The first save's swap held at a step (its first by default) until release(), on the save's worker; the
// later ones pass. The hook goes with it.
class SwapHold
{
public:
    explicit SwapHold(int heldStep = 0)
    {
        ProjectSaveSwap::setStepHook([this, heldStep](int step) {
            if (step == heldStep && m_swaps++ == 0) {
                m_reached.release();
                (void)m_released.tryAcquire(1, 60000);
            }
        });
    }
    ~SwapHold()
    {
        release();
        ProjectSaveSwap::setStepHook({});
    }
    // Whether a save reached the hold (bounded), the window's events going on meanwhile.
    bool reached()
    {
        for (int i = 0; i < 6000; ++i) {
            if (m_reached.tryAcquire())
                return true;
            QTest::qWait(10);
        }
        return false;
    }
    void release()
    {
        if (m_released.available() == 0)
            m_released.release();
    }
    int swaps() const { return m_swaps.load(); }

private:
    QSemaphore m_reached;
    QSemaphore m_released;
    std::atomic<int> m_swaps{0};
};

// The settings file of the test lies in a temporary folder with an empty
// recent-project list, and the IDE's PLC services are installed.
class IdeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        Global_Param &params = Global::instance()->params;
        oldSettings = params.filePath();
        params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        (void)params.setValue(QStringLiteral("HIS_PROJECT"), QStringList());
        installIdePlcServices();
    }
    void TearDown() override
    {
        Global::instance()->params.setFilePath(oldSettings);
        PlcHostServices::reset();
    }

    // What a PLC of the window builds with: the installed instruction catalogue,
    // the variable frames and the program editors.
    static void installBuildParts()
    {
        EXPECT_TRUE(loadInstalledCatalogue().isEmpty());
        installVariableFrames();
        registerLadderEditor();
        installLadderVarPanel();
        registerStEditor();
    }
    static void uninstallBuildParts()
    {
        uninstallVariableFrames();
        InstructionCatalogue::clear();
    }
    // The window shown and active with a new project in a folder of the box, and PLC_0 (a QV110) in it.
    PLC_Project *showWithNewPlc(MainWindow &window, const QString &folderName)
    {
        window.resize(1280, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kWindowExposedMs));
        QApplication::setActiveWindow(&window);
        const QString path = box.filePath(folderName) + QLatin1Char('/');
        if (!QDir().mkpath(path) || !window.createProject(path))
            return nullptr;
        return window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"),
                                        0x110);
    }

    QTemporaryDir box;
    QString oldSettings;
};
