#include "MainWindow.h"
#include "MangerConnectWorker.h"
#include "PLCInstance.h"
#include "SimServer.h"
#include "SimTranslation.h"

#include <firmware/SimulatorSettings.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <cstdio>

namespace {
constexpr quint16 kControlPort = 47890;

// Reads an optional port option; false when it is given but is no port.
bool portOption(const QCommandLineParser &parser, const QCommandLineOption &option, quint16 &port)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const uint value = parser.value(option).toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    port = quint16(value);
    return true;
}
// Why this start ends at once: who holds the lock, or why it cannot be taken.
QString lockRefusal(const QLockFile &lock, const QString &path)
{
    qint64 pid = 0;
    QString host;
    if (lock.error() == QLockFile::LockFailedError && lock.getLockInfo(&pid, &host, nullptr))
        return QCoreApplication::translate("main", "仿真器已在运行（进程 %1，主机 %2）：%3")
            .arg(pid)
            .arg(host, path);
    return QCoreApplication::translate("main", "无法获得仿真器的单实例锁 %1").arg(path);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    qRegisterMetaType<PLCInstance::InstanceState>();
    QApplication::setApplicationName(QStringLiteral("Quorvantis PLC Sim"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/quorvantis.ico")));

    // Before any text is made: the option texts are translated too.
    const QString language = SimTranslation::languageOf(QCoreApplication::arguments());
    if (SimTranslation::install(language) || SimTranslation::isChinese(language))
        std::fprintf(stderr, "Texts in %s\n", qPrintable(language));
    else
        std::fprintf(stderr, "No catalogue for the language %s: the texts stay Chinese\n", qPrintable(language));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvantis PLC Simulator - 支持服务器模式运行"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption server({QStringLiteral("s"), QStringLiteral("server")},
                                    QCoreApplication::translate("main", "以服务器模式运行（隐藏GUI，仅显示系统托盘）"));
    // The control and data ports listen on loopback; another address is the
    // user's explicit choice, since the ports carry no authentication.
    const QCommandLineOption listenAddress(QStringLiteral("listen-address"),
                                           QStringLiteral("Address of the control and data ports (127.0.0.1)."),
                                           QStringLiteral("address"));
    const QCommandLineOption controlPort(QStringLiteral("control-port"),
                                         QStringLiteral("Control port (47890)."), QStringLiteral("port"));
    const QCommandLineOption silentUdpPort(QStringLiteral("udp-port"),
                                           QStringLiteral("Silent UDP port (47890)."), QStringLiteral("port"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("Language of the texts: en or zh_CN (the desktop's)."),
                                            QStringLiteral("language"));
    parser.addOptions({server, listenAddress, controlPort, silentUdpPort, languageOption});
    parser.process(app);

    QHostAddress address(QHostAddress::LocalHost);
    quint16 port = kControlPort;
    quint16 udpPort = kControlPort;
    if ((parser.isSet(listenAddress) && !address.setAddress(parser.value(listenAddress))) ||
        !portOption(parser, controlPort, port) || !portOption(parser, silentUdpPort, udpPort)) {
        std::fprintf(stderr, "Invalid network option\n");
        return 2;
    }
    linkSetListenAddress(address);
    linkSetSilentUdpPort(udpPort);

    const bool serverMode = parser.isSet(server);
    // One simulator per user: the lock lies in the user's own runtime folder,
    // where no other account can hold or plant it. Qt names none when the
    // fallback in the temporary folder belongs to another account.
    QString lockFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (lockFolder.isEmpty()) {
        lockFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                     + QStringLiteral("/QuorvantisSIM");
        QDir().mkpath(lockFolder);
    }
    const QString lockPath = QDir(lockFolder).absoluteFilePath(QStringLiteral("QuorvantisSIM.singleinstance.lock"));
    QLockFile lock(lockPath);
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(100)) {
        const QString text = lockRefusal(lock, lockPath);
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (!serverMode) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("QuorvantisSIM"), text);
            box.setWindowFlags(box.windowFlags() & ~Qt::WindowContextHelpButtonHint);
            box.exec();
        }
        return 1;
    }
    // Older versions read some keys from the application's default settings.
    SimulatorSettings::adoptLegacyValues();

    if (serverMode || QSystemTrayIcon::isSystemTrayAvailable())
        QApplication::setQuitOnLastWindowClosed(false);

    MainWindow window;
    window.setServerMode(serverMode);
    if (!serverMode)
        window.showAtStart();

    auto *simServer = new SimServer(&app);
    simServer->setAutoQuitWhenIdle(true);
    QObject::connect(simServer, &SimServer::instanceCreated, &window, &MainWindow::addInstancePanel);
    QObject::connect(simServer, &SimServer::instanceDestroyed, &window, &MainWindow::removeInstancePanel);

    if (simServer->listen(port, address))
        return app.exec();

    const QString text =
        QStringLiteral("Port %1 is already in use. The simulation program cannot be started.").arg(port);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Without a window there is nobody to close the box.
    if (!serverMode) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("error"), text);
        box.setWindowFlags(box.windowFlags() & ~Qt::WindowContextHelpButtonHint);
        box.exec();
    }
    return -1;
}
