/*
 * Sends log lines to the callback set for this library, or to standard output while there is none.
 * The level functions only add their number; emitLine picks the target anew for each line.
 */
#include "ServiceLog.h"

#include <atomic>
#include <cstdio>

namespace Hmi {

namespace {

std::atomic<ServiceLogCallback> g_callback{nullptr};

void emitLine(int level, const QString &message)
{
    // Loaded once, so the pointer tested is the one called even if another thread changes it
    // meanwhile.
    const ServiceLogCallback callback = g_callback.load();
    if (callback) {
        callback(level, message);
        return;
    }
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Without the flush, lines could wait in the buffer when the output is a pipe.
    std::fflush(stdout);
}

} // namespace

void setServicePluginLog(ServiceLogCallback callback)
{
    g_callback.store(callback);
}

void logError(const QString &message)
{
    emitLine(0, message);
}

void logWarn(const QString &message)
{
    emitLine(1, message);
}

void logInfo(const QString &message)
{
    emitLine(2, message);
}

void logDebug(const QString &message)
{
    emitLine(3, message);
}

QString logFilePath()
{
    return QString();
}

void pinCurrentThreadOffCpu2()
{
    // The panel's build may keep service threads off the real-time core; here nothing to do.
}

} // namespace Hmi
