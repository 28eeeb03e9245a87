#pragma once

#include "MonitorPlan.h"
#include "PLCMonitorVariants.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <map>
#include <vector>

class PLC;
class PLCConnect;
class QTimer;

// Polls an online PLC on its online thread: sends the monitor configuration
// when the monitored set changed, reads the values into the variables and
// reports halts at breakpoints. Views only read the variables. A set larger
// than one configuration is read a configuration at a time, one each tick.
class MonitorWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 100;

    // The PLC gives the device addresses; the link is the PLC's active link.
    MonitorWorker(const PLC *plc, PLCConnect *link, int intervalMs, QObject *parent = nullptr);

    PLCConnect *link() const { return m_link; }
    // Whether a PLC silent for three reads in a row ends monitoring (the default), or is told by
    // sigAnswering and read on until it answers again: a simulated PLC whose simulator is merely held.
    void setSilenceEndsMonitoring(bool on) { m_silenceEnds = on; }

public slots:
    void startMonitoring();
    void monitoringStopped();
    void modifyMonitorVars(const QVariant &Variants);
    void doMonitoring();
    void slotUpdataMonitorBuf();

signals:
    void monitoringFinished();
    void sigBreakpointsHit(int step);
    // A reply of the PLC running, held at no breakpoint.
    void sigNotHalted();
    // A text for the user's message window: variables that cannot be monitored, once a set.
    void sigMonitorMessage(const QString &text);
    // Where silence does not end monitoring: the PLC fell silent (false), or answers again (true).
    void sigAnswering(bool answering);

private:
    using InstanceMap = std::map<std::vector<quint16>, std::vector<PLC_VAR_PTR>>;

    void rebuildRequest();
    void takeChangedPlan();
    // The page to configure on this tick, -1 when the PLC holds it already or none is left.
    int nextPage();
    void activatePage(int page);
    int configureAndRead(QByteArray &reply);
    void refusePage(std::size_t page);
    void markNotMonitored(const std::vector<PLC_VAR_PTR> &vars);
    void clearNotMonitored();
    void reportMonitoredShare();
    bool parseBoolValues(QByteArray &data);
    bool parseWordValues(QByteArray &data);
    bool parseInstanceValues(QByteArray &data, const InstanceMap &instances);
    void finishMonitoring();
    bool expectsValues() const;

    const PLC *m_plc = nullptr;
    PLCConnect *m_link = nullptr;
    PLCMonitorVariants m_set;
    MonitorPlan m_pendingPlan;
    // The plan in use and the configuration the PLC holds (none: -1); online thread only.
    MonitorPlan m_plan;
    std::vector<bool> m_refusedPages;
    std::size_t m_nextPage = 0;
    int m_configuredPage = -1;
    std::vector<PLC_VAR_PTR> m_notMonitored;
    QString m_lastMessage;
    std::vector<PLC_VAR_PTR> m_activeBools;
    std::map<quint16, PLC_VAR_PTR> m_activeWords;
    InstanceMap m_fbInstances;
    InstanceMap m_fcInstances;
    QTimer *m_timer = nullptr;
    int m_interval = DefaultIntervalMs;
    int m_failures = 0;
    QMutex m_requestMutex;
    std::atomic<bool> m_busy{false};
    bool m_stopRequested = false;
    bool m_requestChanged = false;
    bool m_finished = false;
    bool m_silenceEnds = true;
    bool m_silent = false;
    bool m_unanswered = false;  // the last tick got no answer at all
};
