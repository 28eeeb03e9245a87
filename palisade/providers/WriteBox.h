#pragma once

#include <services/common/ServicePlugin.h>

#include <QString>

#include <functional>

class QObject;

namespace Hmi {

// A write to run on the engine thread; it fills its error text (which may be null).
using WriteJob = std::function<ExternalWriteStatus(QString *error)>;

// Runs the job on the engine object's thread and waits at most 500 ms for it.
// A job that has not begun when the wait ends is cancelled: the caller hears
// "busy" and the write never happens. Inline when called on that thread.
ExternalWriteStatus runWriteOnEngineThread(QObject *engine, const WriteJob &job, QString *error);
// 0 when ok; 1 for the engine's access refusals; 4 and 5 for a value refused as such; 2 otherwise.
ExternalWriteStatus writeStatusFromResult(bool ok, const QString &error);

} // namespace Hmi
