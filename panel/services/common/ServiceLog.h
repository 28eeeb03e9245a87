#pragma once

#include "ServicePlugin.h"

#include <QString>

// The log and thread functions every service plug-in carries of its own: each
// library keeps its own callback, so nothing here binds to the host's log.
namespace Hmi {

void setServicePluginLog(ServiceLogCallback callback);
void logError(const QString &message);
void logWarn(const QString &message);
void logInfo(const QString &message);
void logDebug(const QString &message);
// A plug-in has no log file of its own.
QString logFilePath();
void pinCurrentThreadOffCpu2();

} // namespace Hmi
