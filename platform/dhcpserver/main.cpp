// The DHCP server the device tool's DHCP dialog starts on Linux: it keeps the
// contract of the server program the dialog was made for ("-v" in the
// foreground, "OpenDHCPServer.ini" in its folder, a "Host" line per address
// handed out in "log/OpenDHCPServer.log") and lets dnsmasq serve.

#include "AdapterConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Set by the signal handler and read by main's loop; volatile sig_atomic_t is a type a handler may
// portably write.
volatile std::sig_atomic_t endRequested = 0;

void requestEnd(int) { endRequested = 1; }

void note(const QString &text) { std::fprintf(stderr, "OpenDHCPServer: %s\n", qPrintable(text)); }

// dnsmasq with its log on a pipe; it ends with this program.
pid_t startDnsmasq(const QString &program, const QStringList &arguments, int &logPipe)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The kernel sends this signal to the child when its parent dies, which covers ends of the
        // program that never reach the kill in main.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // bytes owns the text that argv points into, so it is filled completely before any pointer
        // is taken and has to live until execv.
        QList<QByteArray> bytes{program.toLocal8Bit()};
        for (const QString &argument : arguments)
            bytes.append(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held a write end, read would never report the end of the pipe after dnsmasq
    // has gone.
    close(fds[1]);
    logPipe = fds[0];
    return child;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (!application.arguments().contains(QStringLiteral("-v"))) {
        note(QStringLiteral("runs only in the foreground: start it with -v"));
        return 2;
    }
    QFile ini(QStringLiteral("OpenDHCPServer.ini"));
    if (!ini.open(QIODevice::ReadOnly)) {
        note(QStringLiteral("OpenDHCPServer.ini cannot be read in ") + QDir::currentPath());
        return 1;
    }
    const AdapterConfiguration configuration = AdapterConfiguration::parse(QString::fromUtf8(ini.readAll()));
    for (const QString &refused : configuration.refused)
        note(QStringLiteral("left out, not a MAC address or a dotted address: ") + refused);
    const QString dnsmasq = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (dnsmasq.isEmpty()) {
        note(QStringLiteral("dnsmasq is not installed (Debian package dnsmasq-base)"));
        return 1;
    }
    // The folder and the files in it are removed when main returns, so dnsmasq has to be ended
    // before that.
    QTemporaryDir privateFolder;
    QFile conf(privateFolder.filePath(QStringLiteral("dnsmasq.conf")));
    if (!privateFolder.isValid() || !conf.open(QIODevice::WriteOnly)) {
        note(QStringLiteral("no private folder for dnsmasq's configuration"));
        return 1;
    }
    conf.write(configuration.dnsmasqConfiguration(privateFolder.filePath(QStringLiteral("leases"))).toUtf8());
    conf.close();
    QDir().mkpath(QStringLiteral("log"));
    QFile log(QStringLiteral("log/OpenDHCPServer.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        note(QStringLiteral("log/OpenDHCPServer.log cannot be written"));
        return 1;
    }
    // dnsmasq is told to run as the account of this program, since the private folder is open to
    // its owner alone; an account without a passwd entry falls back to nobody.
    const passwd *user = getpwuid(getuid());
    std::signal(SIGTERM, requestEnd);
    std::signal(SIGINT, requestEnd);
    int logPipe = -1;
    // Staying in the foreground keeps the forked pid that of the server, as kill and waitpid need;
    // logging to stderr brings the lines into the pipe.
    const pid_t child = startDnsmasq(dnsmasq,
                                     {QStringLiteral("--keep-in-foreground"), QStringLiteral("--conf-file=") + conf.fileName(),
                                      QStringLiteral("--log-facility=-"), QStringLiteral("--pid-file="),
                                      QStringLiteral("--user=") + QString::fromLocal8Bit(user ? user->pw_name : "nobody")},
                                     logPipe);
    if (child < 0) {
        note(QStringLiteral("dnsmasq could not be started"));
        return 1;
    }
    QByteArray pending;
    int status = 0;
    while (!endRequested) {
        pollfd fd{logPipe, POLLIN, 0};
        // The 200 ms limit bounds the wait before endRequested and the child are looked at again.
        // A poll cut short by a signal returns -1 and goes the same way.
        if (poll(&fd, 1, 200) > 0) {
            char buffer[4096];
            const ssize_t count = read(logPipe, buffer, sizeof buffer);
            if (count <= 0)
                break;
            pending.append(buffer, int(count));
            // A read may end inside a line: after "one", a newline and "tw", the line "one" is
            // handled and "tw" waits in pending for its rest.
            for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QString line = QString::fromLocal8Bit(pending.left(end));
                pending.remove(0, end + 1);
                std::fprintf(stderr, "%s\n", qPrintable(line));
                const QString host = AdapterConfiguration::hostLine(line);
                if (!host.isEmpty()) {
                    log.write(host.toUtf8() + '\n');
                    // Without the flush a lease could sit in QFile's buffer, and readers of the
                    // log would see it late.
                    log.flush();
                }
            }
        }
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    // The child is not yet reaped on this way out, so its pid is still its own. The blocking wait
    // lets dnsmasq finish before the private folder goes.
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    return 0;
}
