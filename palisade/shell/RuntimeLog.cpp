#include "RuntimeLog.h"

#include <foundation/log/LogText.h>
#include <hmi-schema/HmiPrivateFolder.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Hmi {

namespace {

constexpr qint64 kRotateBytes = 1048576;

// Standard output and error that go to a file since removed go nowhere instead: nobody can read that file, and
// it would grow without bound where no folder shows it (the IDE keeps a simulation's output only while it starts).
void dropRemovedOutput()
{
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status = {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 0)
            continue;
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0)
            continue;
        ::dup2(null, fd);
        ::close(null);
    }
}

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

// A message's line with its time, under the log mutex.
QByteArray stamped(const QString &levelName, const QString &message)
{
    return QStringLiteral("%1 [%2] %3")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), levelName,
             logText(message))
        .toUtf8();
}

// Under the log mutex.
QString &haltReason()
{
    static QString reason;
    return reason;
}

// A rotation that failed, under the log mutex: tried again only after a pause.
struct FailedRotation
{
    QString path;
    QString problem;
    QElapsedTimer since;
    int retryMs = kLogRotationRetryMs;
};

FailedRotation &failedRotation()
{
    static FailedRotation failed;
    return failed;
}

// Under the log mutex: the file renamed to ".1", which it replaces, or false.
// A rename that fails is noted once, in lines, and tried again after a pause,
// never replaced by a copy, which would copy the whole file again for each line.
bool rotate(const QString &path, QByteArray *lines)
{
    FailedRotation &failed = failedRotation();
    if (!failed.problem.isEmpty() && failed.path == path && !failed.since.hasExpired(failed.retryMs))
        return false;
    const QString old = path + QStringLiteral(".1");
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(old).constData()) == 0) {
        failed.problem.clear();
        return true;
    }
    const bool first = failed.problem.isEmpty() || failed.path != path;
    failed.path = path;
    failed.problem = QStringLiteral("log file %1 could not be renamed to %2: %3")
                         .arg(path, old, QString::fromLocal8Bit(std::strerror(errno)));
    failed.since.start();
    if (first) {
        const QByteArray note = stamped(QStringLiteral("warn"),
                                        QStringLiteral("%1, tried again in %2 ms").arg(failed.problem).arg(failed.retryMs));
        std::fprintf(stdout, "%s\n", note.constData());
        std::fflush(stdout);
        lines->prepend(note + '\n');
    }
    return false;
}

QString defaultLogPath()
{
    const QString folder = privatePackFolderPath();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/palisade.log");
}

} // namespace

int logLevelFromText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("error"))
        return 0;
    if (t == QLatin1String("warn"))
        return 1;
    if (t == QLatin1String("debug"))
        return 3;
    return 2;
}

int logLevel()
{
    static const int level = logLevelFromText(QString::fromLocal8Bit(qgetenv("HMI_LOG_LEVEL")));
    return level;
}

QString logFilePath()
{
    const QByteArray env = qgetenv("HMI_LOG");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return defaultLogPath();
}

void logWrite(const QString &levelName, const QString &message)
{
    // Also around the time: Qt 5's local time conversion is not safe in threads that start side by side (a line
    // came out without its time), and stdout keeps whole lines.
    QMutexLocker lock(&logMutex());
    const QByteArray utf8 = stamped(levelName, message);
    dropRemovedOutput();
    std::fprintf(stdout, "%s\n", utf8.constData());
    std::fflush(stdout);

    const QString path = logFilePath();
    if (path.isEmpty())
        return;
    if (path == defaultLogPath()) {
        if (ensurePrivatePackFolder().isEmpty())
            return;
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    QByteArray lines = utf8 + '\n';
    const QFileInfo info(path);
    // A folder that lets the file grow but not be renamed would have it grow without end.
    if (info.exists() && info.size() > kRotateBytes && !rotate(path, &lines) && info.size() >= kLogHardCapBytes) {
        if (haltReason().isEmpty()) {
            haltReason() = QStringLiteral("log file %1 cannot be rotated and holds %2 bytes: no more lines are written to it")
                               .arg(path)
                               .arg(info.size());
            std::fprintf(stdout, "%s\n", stamped(QStringLiteral("error"), haltReason()).constData());
            std::fflush(stdout);
        }
        return;
    }
    haltReason().clear();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(lines);
    file.close();
}

QString logHaltReason()
{
    QMutexLocker lock(&logMutex());
    return haltReason();
}

QString logRotationProblem()
{
    QMutexLocker lock(&logMutex());
    return failedRotation().problem;
}

void setLogRotationRetryMs(int ms)
{
    QMutexLocker lock(&logMutex());
    failedRotation().retryMs = ms;
}

void logError(const QString &message)
{
    logWrite(QStringLiteral("error"), message);
}

void logWarn(const QString &message)
{
    if (logLevel() >= 1)
        logWrite(QStringLiteral("warn"), message);
}

void logInfo(const QString &message)
{
    if (logLevel() >= 2)
        logWrite(QStringLiteral("info"), message);
}

void logDebug(const QString &message)
{
    if (logLevel() >= 3)
        logWrite(QStringLiteral("debug"), message);
}

} // namespace Hmi
