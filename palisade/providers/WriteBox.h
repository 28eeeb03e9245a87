#pragma once

#include <services/common/ServicePlugin.h>

#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace Hmi {

// A write to run on the engine thread; it fills its error text (which may be null).
using WriteJob = std::function<ExternalWriteStatus(QString *error)>;

struct WriteBox;

// The writes that wait for the engine thread. The engine closes it before it stops the services, whose stop waits
// for their threads: a write still waiting then, or asked for while closed, is answered "busy" at once and never
// happens, so no stop waits on work that needs the thread that stops.
class WriteGate
{
public:
    void close();
    void open();

    // False when closed; else the box is cancelled by the next close until it leaves.
    bool enter(const std::shared_ptr<WriteBox> &box);
    void leave(const std::shared_ptr<WriteBox> &box);

private:
    QMutex m_mutex;
    bool m_closed = false;
    std::vector<std::shared_ptr<WriteBox>> m_waiting;
};

// Runs the job on the engine object's thread and waits at most 500 ms for it.
// A job that has not begun when the wait ends, or when the gate closes, is
// cancelled: the caller hears "busy" and the write never happens. Inline when
// called on that thread.
ExternalWriteStatus runWriteOnEngineThread(QObject *engine, const WriteJob &job, QString *error,
                                           WriteGate *gate = nullptr);
// 0 when ok; 1 for the engine's access refusals; 4 and 5 for a value refused as such; 2 otherwise.
ExternalWriteStatus writeStatusFromResult(bool ok, const QString &error);

} // namespace Hmi
