/*
 * Runs the engine on a thread of its own. start creates it, moves it over, then configures and
 * loads it there while the caller waits; stop halts its providers on that thread before the event
 * loop ends. Both must be called from another thread, as a blocking call onto one's own thread
 * deadlocks.
 */
#include "DataThread.h"

#include <palisade/engine/Engine.h>

namespace Hmi {

DataThread::DataThread(QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("HmiDataThread"));
}

DataThread::~DataThread()
{
    if (m_thread.isRunning())
        stop();
}

bool DataThread::start(const RuntimeConfig &config, const QString &packPath, const QString &builtinResDir,
                       QString *error)
{
    QString text;
    bool ok = false;
    if (m_engine || m_thread.isRunning()) {
        text = QStringLiteral("data thread already started");
    } else {
        m_engine = new Engine();
        if (!m_engine->moveToDataThread(&m_thread)) {
            delete m_engine;
            m_engine = nullptr;
            text = QStringLiteral("failed to move engine to data thread");
        } else {
            // The engine is deleted on the thread it lives on: Qt still handles deferred deletions
            // there after finished.
            connect(&m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
            m_thread.start();
            Engine *engine = m_engine;
            // The lambda writes ok and text on this stack frame, so the call has to block.
            const bool invoked = QMetaObject::invokeMethod(
                engine,
                [engine, config, packPath, builtinResDir, &ok, &text]() {
                    engine->applyConfig(config);
                    // Without a pack start returns false, yet the engine and its thread stay up
                    // until stop.
                    if (packPath.isEmpty()) {
                        engine->setBuiltinResDir(builtinResDir);
                        text = QStringLiteral("no project package");
                        ok = false;
                        return;
                    }
                    ok = engine->load(packPath, builtinResDir, &text);
                    if (ok)
                        engine->startProviders();
                },
                Qt::BlockingQueuedConnection);
            if (!invoked) {
                ok = false;
                text = QStringLiteral("failed to invoke data-thread initialization");
            }
        }
    }
    if (error)
        *error = text;
    return ok;
}

void DataThread::stop()
{
    if (m_thread.isRunning() && m_engine) {
        Engine *engine = m_engine;
        QMetaObject::invokeMethod(engine, [engine]() { engine->stopProviders(); }, Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
    m_engine = nullptr;
}

} // namespace Hmi
