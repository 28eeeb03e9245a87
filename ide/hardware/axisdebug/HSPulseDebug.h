#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

class PLC_Project;
class PLCConnect;

enum class AxisDebugAction : quint8 { Stop = 0, Start = 1, SetSampleInterval = 2 };
enum class AxisDebugOperation : quint8 {
    AbsolutePosition = 0,
    RelativePosition = 1,
    Speed = 2,
    JogRight = 3,
    JogLeft = 4,
    Home = 5,
};

// One axis debug request as it goes on the wire (14 bytes, little-endian).
struct AxisDebugCommand
{
    AxisDebugAction action = AxisDebugAction::Stop;
    AxisDebugOperation operation = AxisDebugOperation::AbsolutePosition;
    float speed = 0.0f;
    qint32 axisNumber = 1;
    // A float target or distance, except the sampling interval's integer milliseconds.
    float argument = 0.0f;
    qint32 intervalMs = 0;

    QByteArray encode() const;
};

// The link behind the axis debug page: commands to one axis of the PLC and
// the subscription of that axis's monitor stream.
class HSPulseDebug : public QObject
{
    Q_OBJECT
public:
    static constexpr int StreamBase = 0x1001;

    explicit HSPulseDebug(PLC_Project *project, QObject *parent = nullptr);
    ~HSPulseDebug() override;

    void setAxisIndex(int index) { m_axisIndex = quint16(index); }
    quint16 axisIndex() const { return m_axisIndex; }
    int streamId() const { return StreamBase + m_axisIndex; }

    // The reply's result byte or the link's code; 1 while not monitoring or without a link.
    int sendCommand(const AxisDebugCommand &command);
    // One stop, sent once whatever the monitoring state: the last word to an axis
    // whose page is going away.
    void sendStopOnce(const AxisDebugCommand &stop);
    bool startMonitor(QObject *receiver, std::function<void(const QByteArray &)> onData);
    bool stopMonitor();
    bool isMonitoring() const { return m_monitoring; }
    PLCConnect *link() const;

signals:
    void sigMonitorDisconnected();

private:
    QPointer<PLC_Project> m_project;
    quint16 m_axisIndex = 0;
    bool m_monitoring = false;
    std::function<void(const QByteArray &)> m_onData;
};
