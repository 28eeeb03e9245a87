#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class QTimer;
class PlcInstanceContext;
struct VmContext;
class FirmwareHost;
class PlcLinkHandler;
class PlcAxisLinkHandler;
class PlcFileTransfer;
class MessageStore;
class RetainedImage;
class LinkPort;
struct TickState;
struct PsConfigRecord;

// One simulated PLC on its own thread: its firmware, the 2 ms run step and
// the 1 ms base tick, and the link port that answers the IDE's frames.
class PLCInstance : public QObject
{
    Q_OBJECT
public:
    PLCInstance(const QString &name, const QString &fileRoot);
    ~PLCInstance() override;

    // Moves the instance onto a thread of its own and runs its start sequence.
    void start();
    // Runs the stop sequence on the instance thread and ends the thread.
    void shutdown();

    const QString &name() const { return m_name; }
    // Link port: one received frame in, the reply frame out (empty: none).
    // Called on the connection thread.
    QByteArray handleFrame(const QByteArray &frame);

    // For the instance thread and for tests that drive it.
    VmContext *context() const { return m_context.get(); }
    PlcLinkHandler *linkHandler() const { return m_link.get(); }
    MessageStore *messageStore() const { return m_messages.get(); }
    // Runs `work` on the instance thread with its memory current and waits.
    void runOnInstanceThread(const std::function<void()> &work);

public slots:
    void startLoop();
    void stop();
    void onRunStep();
    void onBase1msTick();
    void applyRunState(int state);
    void startPLC() { applyRunState(1); }
    void stopPLC() { applyRunState(2); }
    void pausePLC() { applyRunState(0); }

signals:
    void ideDetached();
    void finished();

private:
    bool reloadConfiguration();
    void bindFirmwareContext();
    static void detached(void *instance);

    QString m_name;
    QString m_fileRoot;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<PlcInstanceContext> m_instanceContext;
    std::unique_ptr<FirmwareHost> m_host;
    std::unique_ptr<VmContext> m_context;
    std::unique_ptr<PlcLinkHandler> m_link;
    std::unique_ptr<PlcAxisLinkHandler> m_axisLink;
    std::unique_ptr<PlcFileTransfer> m_fileTransfer;
    std::unique_ptr<MessageStore> m_messages;
    std::unique_ptr<RetainedImage> m_retained;
    std::unique_ptr<PsConfigRecord> m_peerRecord;
    std::unique_ptr<TickState> m_tick;
    std::unique_ptr<LinkPort> m_port;
    QTimer *m_runStepTimer = nullptr;
    QTimer *m_tickTimer = nullptr;
    QElapsedTimer m_tickClock;
    qint64 m_nextTick = 1;
    quint32 m_tenMs = 0;
    quint32 m_fiveHundredMs = 0;
    int m_reloadFailures = 0;
    qint64 m_lastPersistMs = 0;
};
