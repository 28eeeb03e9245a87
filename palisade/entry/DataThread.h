#pragma once

#include <palisade/shell/RuntimeConfig.h>

#include <QObject>
#include <QString>
#include <QThread>

namespace Hmi {

class Engine;

// Owns the engine thread "HmiDataThread": creates the engine there, loads the
// pack on it while the caller waits, and stops it again.
class DataThread : public QObject
{
    Q_OBJECT
public:
    explicit DataThread(QObject *parent = nullptr);
    ~DataThread() override;

    bool start(const RuntimeConfig &config, const QString &packPath, const QString &builtinResDir,
               QString *error = nullptr);
    void stop();
    Engine *engine() const { return m_engine; }
    QThread *thread() { return &m_thread; }

private:
    QThread m_thread;
    Engine *m_engine = nullptr;
};

} // namespace Hmi
