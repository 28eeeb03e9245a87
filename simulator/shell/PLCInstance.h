#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include "LinkFrame.h"

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QTimer;
class QTemporaryDir;
class PlcInstanceContext;
struct VmContext;
class FirmwareHost;
class PlcLinkHandler;
class PlcAxisLinkHandler;
class PlcFileTransfer;
class MessageStore;
struct MonitorLine;
class RetainedImage;
class CoSimSharedMemory;
class InstanceModules;
struct TickState;
struct PsConfigRecord;
struct StateNotifyGuard;

// One simulated PLC on its own thread: its firmware, the 2 ms run step and
// the 1 ms base tick, its PLC link data port and its co-simulation section.
class PLCInstance : public QObject
{
    Q_OBJECT
public:
    // What the panel shows of the instance: the PLC's run state, with an
    // error taking precedence.
    enum InstanceState : int { Stopped = 0, Running = 1, Error = 2, Paused = 3 };
    Q_ENUM(InstanceState)

    // Without a file root the instance keeps its files in a temporary folder
    // of its own that goes with it.
    explicit PLCInstance(const QString &name = QString(), const QString &fileRoot = QString());
    ~PLCInstance() override;

    void setName(const QString &name) { m_name = name; }
    QString name() const { return m_name; }
    quint16 dataPort() const { return m_dataPort; }
    QString fileRoot() const { return m_fileRoot; }
    quint32 configBits() const;

    // The PLC link data port; 0 when none could be had.
    quint16 allocateDataPort();

    // Moves the instance onto a thread of its own and runs its start sequence
    // before returning.
    void start();
    // Ends a running scan, stops the instance on its thread and waits for
    // the thread to end.
    void shutdown();

    // The link without a port: one received frame in, the reply out (empty:
    // none). Answered as the data port answers it.
    QByteArray handleFrame(const QByteArray &frame);

    VmContext *context() const { return m_context.get(); }
    PlcLinkHandler *linkHandler() const { return m_link.get(); }
    MessageStore *messageStore() const { return m_messages.get(); }

    // The logical serial ports for the COM-port map: those mapped for this
    // PLC, or "com0" when there are none.
    QStringList comPortNames() const;

    // Copies taken under the stores' mutexes, for the windows.
    QStringList diagnosisSnapshot() const;
    // Entries numbered above `since`; with `inclusive`, from `since` on.
    QList<MonitorLine> takeModbusMonitorText(int type, quint64 since, bool inclusive = false) const;
    void clearModbusMonitor(int type);
    // Types 16, 32 (TCP, RTU master) and 17, 33 (TCP, RTU slave); the windows switch them.
    void setModbusMonitorEnabled(int type, bool on);
    InstanceModules *modules() const { return m_modules.get(); }

public slots:
    void startLoop();
    void stop();
    void onRunStep();
    void onBase1msTick();
    void applyRunState(int state);
    void startPLC() { applyRunState(PlcRun); }
    void stopPLC() { applyRunState(PlcStop); }
    void pausePLC() { applyRunState(PlcPause); }
    // The serial modules read the COM-port map again when they (re)open a port.
    void applyComPortMappings();

signals:
    void finished();
    void stateChanged(PLCInstance::InstanceState newState);
    void indicatorsChanged(bool runOn, bool errorOn);
    void errorOccurred(int errorCode);
    void ideDetached();
    void configBitsChanged(quint32 configBits);

private:
    bool reloadConfiguration();
    bool configurationChanged() const;
    bool downloadPending() const;
    bool loadCompletedDownload();
    void refreshStatus();
    void restartTickClock();
    void notifyStateListenersDetached(quint32 state);
    void bindFirmwareContext();
    void registerLinkHandlers();
    static void detached(void *instance);
    template <typename Handler>
    static int dispatchFor(quint8 *body, unsigned length, Handler handler);
    static int linkClass1(quint8 *body, unsigned length);
    static int linkClass2(quint8 *body, unsigned length);
    static int linkClass128(quint8 *body, unsigned length);

    QString m_name;
    QString m_fileRoot;
    std::unique_ptr<QTemporaryDir> m_ownRoot;
    quint16 m_dataPort = 0;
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
    std::unique_ptr<CoSimSharedMemory> m_coSim;
    std::unique_ptr<InstanceModules> m_modules;
    std::shared_ptr<StateNotifyGuard> m_notifyGuard;
    LinkHandlerTable m_handlers;
    std::unique_ptr<quint8[]> m_frameBuffer;
    QTimer *m_runStepTimer = nullptr;
    QTimer *m_tickTimer = nullptr;
    QElapsedTimer m_tickClock;
    qint64 m_nextTick = 1;
    int m_reloadFailures = 0;
    // The digest and size of the configuration the program model was loaded from; empty when none is.
    QByteArray m_loadedConfiguration;
    qint64 m_lastPersistMs = 0;
    std::atomic<bool> m_closing{false};
    bool m_running = false;
    bool m_lastRun = false;
    bool m_lastError = false;
    quint16 m_lastErrorCode = 0;
    InstanceState m_lastState = Stopped;
};

Q_DECLARE_METATYPE(PLCInstance::InstanceState)
