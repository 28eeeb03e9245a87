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
    const QString line = QStringLiteral("%1 [%2] %3")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                  levelName, message);
    const QByteArray utf8 = line.toUtf8();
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
        QFile::rename(path, old);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(utf8 + '\n');
    file.close();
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
