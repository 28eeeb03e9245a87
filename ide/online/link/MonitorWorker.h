#pragma once

#include "PLCMonitorVariants.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QVariant>

#include <atomic>
#include <map>
#include <vector>

class PLC;
class PLCConnect;
class QTimer;

// Polls an online PLC on its online thread: sends the monitor configuration
// when the monitored set changed, reads the values into the variables and
// reports halts at breakpoints. Views only read the variables.
class MonitorWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 100;

    // The PLC gives the device addresses; the link is the PLC's active link.
    MonitorWorker(const PLC *plc, PLCConnect *link, int intervalMs, QObject *parent = nullptr);

    PLCConnect *link() const { return m_link; }

public slots:
    void startMonitoring();
    void monitoringStopped();
    void modifyMonitorVars(const QVariant &Variants);
    void doMonitoring();
    void slotUpdataMonitorBuf();

signals:
    void monitoringFinished();
    void sigBreakpointsHit(int step);

private:
    using InstanceMap = std::map<std::vector<quint16>, std::vector<PLC_VAR_PTR>>;

    void rebuildRequest();
    void configureIfChanged();
    bool parseBoolValues(QByteArray &data);
    bool parseWordValues(QByteArray &data);
    bool parseInstanceValues(QByteArray &data, const InstanceMap &instances);
    void finishMonitoring();
    bool expectsValues() const;

    const PLC *m_plc = nullptr;
    PLCConnect *m_link = nullptr;
    PLCMonitorVariants m_set;
    std::vector<PLC_VAR_PTR> m_pendingBools;
    std::map<quint16, PLC_VAR_PTR> m_pendingWords;
    std::vector<PLC_VAR_PTR> m_activeBools;
    std::map<quint16, PLC_VAR_PTR> m_activeWords;
    InstanceMap m_fbInstances;
    InstanceMap m_fcInstances;
    QByteArray m_request;
    QTimer *m_timer = nullptr;
    int m_interval = DefaultIntervalMs;
    int m_failures = 0;
    QMutex m_requestMutex;
    std::atomic<bool> m_busy{false};
    bool m_stopRequested = false;
    bool m_requestChanged = false;
    quint64 m_requestGeneration = 0;  // which rebuild the request belongs to
    bool m_finished = false;
};
