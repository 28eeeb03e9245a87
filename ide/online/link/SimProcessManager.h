#pragma once

#include "SimulatorProcess.h"

#include <foundation/link/ProcessIdentity.h>

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QProcess;

// The process-wide owner of the programs the IDE runs for simulation: the
// PLC simulator, driven over its local control port, and one co-simulation
// HMI runtime per PLC. Everything runs on the GUI thread and blocks it for
// the short, bounded waits of the control exchanges.
class SimProcessManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultControlPort = 47890;
    static constexpr int FirstTransferPort = 47910;
    static constexpr int TransferPortCount = 80;

    static SimProcessManager *instance();
    // Tests and tools make their own managers; the IDE uses instance().
    explicit SimProcessManager(QObject *parent = nullptr);
    ~SimProcessManager() override;

    // One simulated PLC's Modbus TCP slave.
    struct ModbusTcpSlave
    {
        QString plcName;
        int port = 0;
    };

    // The data port of the PLC's instance; -1 with the reason in *problem where the user can act on it.
    [[nodiscard]] int acquireInstancePort(const QString &plcName, const QString &plcType, QString *problem = nullptr);
    bool releaseInstance(const QString &plcName);
    // The simulator serves one Modbus TCP slave at a time: the PLC whose slave configuration it loads last
    // takes it over. Notes that the PLC's slave now serves; the other PLC's that stops, when one served. When the
    // PLC serving is released, the one it took over from serves again.
    [[nodiscard]] std::optional<ModbusTcpSlave> takeOverModbusTcpSlave(const QString &plcName, int port);
    void forgetCachedPort(const QString &plcName);
    // Why the simulation of a PLC has ended, as the user is told it: its simulator's process is gone, or the
    // simulator no longer listens for its instance; empty while both are there, answering or not.
    [[nodiscard]] QString simulationGoneReason(const QString &plcName);
    [[nodiscard]] bool startHmiForSimulation(const QString &plcName, const QString &packPath,
                                             QString *error = nullptr);
    void stopHmiForSimulation(const QString &plcName);
    bool isHmiSimulationRunning(const QString &plcName) const;
    quint16 transferPort(const QString &plcName) const;
    // The ports of the runtime's web display, asked from the system at each
    // start so that runtimes side by side never meet; 0 before the first start.
    quint16 httpPort(const QString &plcName) const;
    quint16 wsPort(const QString &plcName) const;
    void shutdown();

    [[nodiscard]] static QString cosimPackPath(const QString &plcName);
    [[nodiscard]] static QString sanitizeName(const QString &name);
    // The co-simulation section of the PLC's simulated instance, which listens on dataPort.
    [[nodiscard]] static QString sharedMemoryName(const QString &plcName, quint16 dataPort);

    // Where the simulator and runtime programs are: the application folder by default.
    void setProgramDir(const QString &dir) { m_programDir = dir; }
    QString programDir() const;
    // The language the simulator started here shows its texts in ("en",
    // "zh_CN"); empty leaves it to the desktop's.
    void setSimulatorLanguage(const QString &language) { m_simulatorLanguage = language; }
    QString simulatorLanguage() const { return m_simulatorLanguage; }
    void setControlPort(int port) { m_controlPort = port; }
    int controlPort() const { return m_controlPort; }
    void setFirstTransferPort(int port) { m_firstTransferPort = port; }
    // The key that every runtime started here gets in HMI_TRANSFER_KEY and
    // that pack downloads are signed with: "transfer/key" of the IDE's private
    // settings file, created on first use.
    [[nodiscard]] QByteArray transferKey();
    void setTransferKeyFile(const QString &path) { m_keyFile = path; m_transferKey.clear(); }
    [[nodiscard]] static QString defaultTransferKeyFile();

private:
    struct RuntimeEntry
    {
        QPointer<QProcess> process;
        quint16 transferPort = 0;
        quint16 httpPort = 0;
        quint16 wsPort = 0;
        QString section;
        bool running = false;
    };

    bool ensureSimulatorRunning();
    // Reaps the simulator whenever it ends (its last instance gone, its window
    // closed), without blocking, for as long as one that was started is left.
    void watchForSimulatorExit();
    // What runs beside the simulator for its instances ends, as the simulator ends.
    void stopBesideSimulator();
    void forgetDisplacedSlave(const QString &plcName); // under m_mutex
    static bool isPortOpen(int port);
    // With answerer, the process that answered on the control port.
    bool sendControlCommand(const QString &command, QString *reply, bool waitForReply,
                            ProcessIdentity *answerer = nullptr);
    QString runtimeExecutablePath(QString *error) const;
    enum class RuntimeStart { Ready, HeldByAnother, Failed };
    // One start of the name's runtime on the ports chosen now, waited for until its transfer port listens.
    RuntimeStart launchRuntime(const QString &plcName, const QString &program, const QString &packPath,
                               const QString &section, QString *error);
    QString simulatorExecutablePath() const;
    quint16 pickTransferPort(const QString &plcName) const;
    static bool isSendableField(const QString &text);

    int m_controlPort = DefaultControlPort;
    int m_firstTransferPort = FirstTransferPort;
    QString m_programDir;
    QString m_simulatorLanguage;
    QString m_keyFile;
    QByteArray m_transferKey;
    QMap<QString, int> m_portCache;          // guarded by m_mutex
    ProcessIdentity m_simulatorProcess;      // the one that made the cached instances; guarded by m_mutex
    QMap<QString, RuntimeEntry> m_runtimes;  // GUI thread only
    ModbusTcpSlave m_modbusTcpSlave;         // guarded by m_mutex
    // The slaves taken over, the latest last: the simulator lets the latest serve again when the one serving stops.
    QList<ModbusTcpSlave> m_displacedModbusTcpSlaves; // guarded by m_mutex
    QMutex m_mutex;
    SimulatorProcess m_simulator;
    QTimer m_reapTimer;
};
