#include "RuntimeLog.h"

#include <hmi-schema/HmiPrivateFolder.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace Hmi {

namespace {

constexpr qint64 kRotateBytes = 1048576;

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

// A message's line with its time, under the log mutex.
QByteArray stamped(const QString &levelName, const QString &message)
{
    return QStringLiteral("%1 [%2] %3")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), levelName, message)
        .toUtf8();
}

// Under the log mutex.
QString &haltReason()
{
    static QString reason;
    return reason;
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
    const QFileInfo info(path);
    if (info.exists() && info.size() > kRotateBytes) {
        const QString old = path + QStringLiteral(".1");
        QFile::remove(old);
        // A folder that lets the file grow but not be renamed would have it grow without end.
        if (!QFile::rename(path, old) && info.size() >= kLogHardCapBytes) {
            if (haltReason().isEmpty()) {
                haltReason() = QStringLiteral("log file %1 cannot be rotated and holds %2 bytes: no more lines are written to it")
                                   .arg(path)
                                   .arg(info.size());
                std::fprintf(stdout, "%s\n", stamped(QStringLiteral("error"), haltReason()).constData());
                std::fflush(stdout);
            }
            return;
        }
    }
    haltReason().clear();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(utf8 + '\n');
    file.close();
}

QString logHaltReason()
{
    QMutexLocker lock(&logMutex());
    return haltReason();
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
