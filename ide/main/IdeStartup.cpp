/*
 * Runs the IDE from process start to exit code. runIde sets the Qt attributes, builds the
 * application object, installs the parts, loads language and settings, installs the editors and
 * loads the fieldbus plug-ins, and only then shows the main window and enters the event loop.
 * After the loop the window is destroyed first, then the plug-ins are unloaded and the simulator
 * shut down. A termination signal takes the same way out, because it merely makes the event loop
 * quit.
 */
#include "IdeStartup.h"

#include "CustomApplication.h"
#include "MainWindow.h"

#include <frames/ModalDialogsOnTop.h>
#include <agent/frameai/PluginFrameAi.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/ldbridge/LdSafeLadderBridge.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/review/AiChangeReviewDialog.h>
#include <agent/tools/ToolContext.h>
#include <app/Global.h>
#include <app/Global_Param.h>
#include <app/WidgetHelpers.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <hardware/axisdebug/HSPulseDebugForm.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/ops/HardwareAiWrite.h>
#include <hmidesigner/HmiDesigner.h>
#include <tavrel/store/HmiFontTools.h>
#include <murrelet/Murrelet.h>
#include <online/debug/BreakpointManager.h>
#include <hardware/modbus/ModbusManager.h>
#include <online/maintenance/MaintenanceDialogs.h>
#include <online/transfer/OnlineDialogs.h>
#include <ladder/ldeditsForm.h>
#include <online/link/PLCConnect.h>
#include <online/link/SimProcessManager.h>
#include <project/IdePlcServices.h>
#include <plcmodel/InstructionCatalogue.h>
#include <project/ProgramBlockClipboard.h>
#include <project/ProjectMag.h>
#include <st/forms/StEditor.h>
#include <variables/panel/LadderVarPanelForm.h>
#include <variables/frames/VariableFrames.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// End 1 is written by the signal handler and end 0 is watched by the notifier. They sit at file
// scope because a signal handler gets no context argument.
int signalPipe[2] = {-1, -1};

// A signal can interrupt any code, even an allocation, so the handler makes one async-signal-safe
// call and leaves all Qt work to the notifier in the event loop.
void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the exit steps (simulator
// shutdown among them) run as after a normal close.
void quitOnTerminationSignals(QCoreApplication &app)
{
    // On failure no handler is installed, so both signals keep the disposition they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // One signal is enough to quit; bytes from further signals stay unread and start nothing.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}


QTranslator *qtTranslator()
{
    // Created on the first call, when the application object must already exist to become its
    // parent.
    static QTranslator *translator = new QTranslator(qApp);
    return translator;
}

} // namespace

void installAgentProjectFinder()
{
    ToolContext::setProjectFinder([](const QObject *owner) -> ProjectMag * {
        // The walk starts at the owner itself, so a main window passed as owner finds its own
        // project. When no ancestor is a main window, the active window is tried; if that is a
        // dialog, the cast fails and the result is null.
        for (const QObject *object = owner; object; object = object->parent()) {
            if (const auto *window = qobject_cast<const MainWindow *>(object))
                return window->project();
        }
        const auto *active = qobject_cast<const MainWindow *>(QApplication::activeWindow());
        return active ? active->project() : nullptr;
    });
}

void installIdeParts()
{
    ModalDialogsOnTop::install();
    initMurrelet();
    installHmiDesigner();
    HmiFontTools::startProbe();
    installVariableFrames();
    registerLadderAiCommands();
    registerPluginFrameAiCommands();
    installHardwareFrames();
    registerHardwareAiWriter();
    installAxisDebugPage();
    installOnlineDialogs();
    BreakpointManager::install();
    ModbusManager::install();
    installMaintenanceDialogs();
    installAgentProjectFinder();
}

QStringList installIdeEditors()
{
    installIdePlcServices();
    registerLadderEditor();
    installLadderVarPanel();
    registerStEditor();
    AiChangeReviewDialog::registerCommands();
    // The problems are only returned; runIde logs each as a warning and the start goes on.
    return loadInstalledCatalogue();
}

void applyIdeLook(QApplication &app)
{
    // Resources are registered before the icon and style sheet paths below are looked up.
    Q_INIT_RESOURCE(ide_main);
    ensureAppResources();
    QApplication::setFont(QFont(QStringLiteral("Microsoft Yahei"), 9));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/main.ico")));
    const QString styleSheet = QStringLiteral(":/ambrel/styles/styles.qss");
    QFile sheet(styleSheet);
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    else
        qWarning().noquote() << "Unable to open stylesheet file:" << styleSheet;
}

QString ideCatalogueTag(int language)
{
    // 0 gives Eng_EN and every other number zh_CN. runIde gets the number through toInt, which
    // turns text that is no number into 0 and so into English.
    return language == 0 ? QStringLiteral("Eng_EN") : QStringLiteral("zh_CN");
}

bool applyLinkScramblerKey(const Global_Param &params)
{
    return PLCConnect::setDefaultScramblerKey(params.value(QStringLiteral("LINK_SCRAMBLER_KEY")).toString().toLatin1());
}

int runIde(int &argc, char **argv)
{
    // High-DPI scaling and context sharing take effect only if set before the application object
    // is constructed.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton, true);
    // The welcome page's web view needs shared OpenGL contexts; without a
    // display server there is no OpenGL and it renders in software.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    // A backend already chosen in the environment is left alone. The variable has to be in place
    // before Qt Quick picks its backend.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    CustomApplication app(argc, argv);
    Q_INIT_RESOURCE(ide_language);
    // QSettings and QStandardPaths derive their locations from these names, so they are set before
    // any part is installed.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvantis"));
    QCoreApplication::setApplicationVersion(QStringLiteral("main_1.0.5.202611101817"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tessor.example"));
    quitOnTerminationSignals(app);
    installIdeParts();

    // "windows 11" is not a style here; the default style stays.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("windows 11")))
        QApplication::setStyle(style);

    // The language is needed for the translators now, ahead of the loading of Global's parameters
    // further down, so it is read through a separate object.
    auto startParams = std::make_unique<Global_Param>();
    // A missing or unreadable file leaves the defaults.
    (void)startParams->load();
    const int language = startParams->value(QStringLiteral("LANGUAGE")).toInt();

    // installTranslator takes no ownership. As a local of runIde the translator outlives the main
    // window, and it is destroyed before app, which was declared earlier.
    QTranslator ideTranslator;
    const QString tag = ideCatalogueTag(language);
    if (ideTranslator.load(QStringLiteral(":/ambrel/res/language/") + tag + QStringLiteral(".qm"))) {
        QCoreApplication::installTranslator(&ideTranslator);
        qInfo().noquote() << "IDE catalogue:" << tag;
    } else {
        qWarning().noquote() << "IDE catalogue missing:" << tag;
    }
    // The simulator started for a simulation speaks the IDE's language.
    SimProcessManager::instance()->setSimulatorLanguage(language == 1 ? QStringLiteral("zh_CN") : QStringLiteral("en"));
    if (language == 1) {
        const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
        QTranslator *qt = qtTranslator();
        // The second name is tried only when the first fails to load. If neither loads, Qt's own
        // texts stay untranslated and the start continues.
        if (qt->load(QStringLiteral("qtbase_zh_CN"), folder) || qt->load(QStringLiteral("qt_zh_CN"), folder)) {
            QCoreApplication::installTranslator(qt);
            qInfo().noquote() << "Qt catalogue: zh_CN";
        }
    }

    (void)Global::instance()->loadParams();
    // The cloud platform and the model providers this installation talks to.
    AiServiceSettings::setCurrent(
        AiServiceSettings::fromFile(QCoreApplication::applicationDirPath() + QStringLiteral("/setting/ai_service.ini")));
    // Reads Global's parameters, so it has to come after loadParams.
    if (!applyLinkScramblerKey(Global::instance()->params))
        qWarning().noquote() << "The link scrambler key setting is not valid; the built-in key stays.";

    clearProgramBlockClipboard();
    // The private copies of saves a kill or a crash cut short.
    ProjectMag::sweepLeftSavedCopies();

    for (const QString &problem : installIdeEditors())
        qWarning().noquote() << problem;

    // Before any project can open, in the language in force at start.
    FieldbusPluginManager::instance().ensureLoaded();
    qInfo().noquote() << "fieldbus plug-ins loaded:" << FieldbusPluginManager::instance().pluginKeys().size();
    for (const QString &key : FieldbusPluginManager::instance().pluginKeys()) {
        if (Fieldbusplugins *plugin = FieldbusPluginManager::instance().plugin(key))
            qInfo().noquote() << "fieldbus plug-in:" << key << "offers" << plugin->addActionText();
    }
    // The assistant's EDS knowledge follows the library in the background; nothing waits for it.
    EipEdsIndexService::ensureFresh();

    // Font, icon and style sheet are in place before the main window is built.
    applyIdeLook(app);

    int code = 0;
    {
        // The inner block destroys the window as soon as the loop ends. Without it the window
        // would live until runIde returns, and the plug-ins would be unloaded while its frames
        // still existed.
        MainWindow window;
        window.showMaximized();
        qInfo().noquote() << "main window shown";
        code = app.exec();
    }
    // No plug-in frame is left once the main window is gone.
    FieldbusPluginManager::instance().unloadPlugins();
    qInfo().noquote() << "fieldbus plug-ins unloaded";
    SimProcessManager::instance()->shutdown();
    InstructionCatalogue::clear();
    return code;
}
