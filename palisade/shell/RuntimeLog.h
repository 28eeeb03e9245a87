#pragma once

#include <QString>

namespace Hmi {

// The runtime log: one time-stamped line per message on standard output and
// appended to the log file, which rotates to ".1" past 1 MiB. A rotation that
// fails is noted once and tried again after kLogRotationRetryMs, its reason in
// logRotationProblem() meanwhile; a file that cannot be rotated takes no more
// lines past kLogHardCapBytes: standard output tells so once, and logHaltReason()
// while it lasts. Callable from every thread.
// A line of its own begins with its time; a message is written as logText()
// writes it.
void logError(const QString &message);
void logWarn(const QString &message);
void logInfo(const QString &message);
void logDebug(const QString &message);

// HMI_LOG when set and not empty, else "palisade.log" in the private pack folder.
QString logFilePath();
// 0 error, 1 warn, 2 info, 3 debug; HMI_LOG_LEVEL read once.
int logLevel();
int logLevelFromText(const QString &text);
void logWrite(const QString &levelName, const QString &message);

constexpr qint64 kLogHardCapBytes = 4 * 1048576;
// Why lines no longer reach the log file; empty while they do.
QString logHaltReason();
constexpr int kLogRotationRetryMs = 60000;
// Why the last rotation failed; empty when it did not.
QString logRotationProblem();
// The pause after a failed rotation; tests shorten it.
void setLogRotationRetryMs(int ms);

} // namespace Hmi
