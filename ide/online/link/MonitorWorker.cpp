/*
 * Polls a PLC for its monitored values on a timer and writes them into the variables. A new set is
 * turned into a plan under a mutex, and the next tick takes that plan over. Each tick sends the
 * next page's configuration if one is due, reads the reply and parses it against the m_active
 * members, which must describe the configuration the PLC holds at that moment. Pages the PLC
 * refuses are skipped, and their variables are marked as not monitored unless they are still being
 * read. Repeated failures either end monitoring or are reported once as silence, and a stop during
 * a tick is completed by that tick.
 */
#include "MonitorWorker.h"

#include <plcmodel/PLC.h>
#include "PLCConnect.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QTimer>
#include <QtEndian>

#include <set>
#include <utility>

namespace {
constexpr int FailureLimit = 2; // the third failed read in a row ends monitoring
using MonitorReply::HeaderSize;
using MonitorReply::WordEntryHeaderSize;

void fillInstanceMap(std::map<std::vector<quint16>, std::vector<PLC_VAR_PTR>> &map,
                     const std::vector<PLCMonitorInstance> &instances)
{
    map.clear();
    // If two instances share a call path, the later one replaces the earlier.
    for (const PLCMonitorInstance &instance : instances)
        map[instance.callPath] = instance.vars;
}
} // namespace

MonitorWorker::MonitorWorker(const PLC *plc, PLCConnect *link, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_plc(plc)
{
    static const int registered = qRegisterMetaType<PLCMonitorVariants>("PLCMonitorVariants");
    Q_UNUSED(registered);
    // Without a PLC the link is not taken over either.
    if (!plc) {
        qWarning() << "MonitorWorker created with a null PLC_Project!";
        return;
    }
    m_link = link;
    m_interval = intervalMs;
}

void MonitorWorker::startMonitoring()
{
    if (!m_link) {
        emit monitoringFinished();
        return;
    }
    // The timer is made on the first start and reused afterwards, so the timeout is connected only
    // once.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &MonitorWorker::doMonitoring);
    }
    m_failures = 0;
    m_stopRequested = false;
    m_finished = false;
    m_silent = false;
    m_unanswered = false;
    m_timer->start(m_interval);
}

void MonitorWorker::modifyMonitorVars(const QVariant &Variants)
{
    QMutexLocker lock(&m_requestMutex);
    // A variant of any other type clears the set.
    m_set = Variants.canConvert<PLCMonitorVariants>() ? Variants.value<PLCMonitorVariants>() : PLCMonitorVariants();
    rebuildRequest();
}

// Plans the same set again, so that addresses and sizes in the requests follow changes in the PLC
// model.
void MonitorWorker::slotUpdataMonitorBuf()
{
    QMutexLocker lock(&m_requestMutex);
    rebuildRequest();
}

// The caller must hold m_requestMutex. Only the pending plan is replaced; the tick goes on with
// its own copy until takeChangedPlan.
void MonitorWorker::rebuildRequest()
{
    m_pendingPlan = MonitorPlan(*m_plc, m_set);
    m_requestChanged = true;
}

void MonitorWorker::takeChangedPlan()
{
    {
        QMutexLocker lock(&m_requestMutex);
        if (!m_requestChanged)
            return;
        m_plan = m_pendingPlan;
        m_requestChanged = false;
    }
    // The PLC keeps the configuration it holds, and its values are read, until a page of the
    // new plan replaces it.
    m_refusedPages.assign(m_plan.pages().size(), false);
    m_nextPage = 0;
    // No page of the new plan is configured yet. The m_active members stay as they are, because
    // they still describe what the PLC sends.
    m_configuredPage = -1;
    // Old marks go first, since markNotMonitored passes over variables that already carry one.
    clearNotMonitored();
    markNotMonitored(m_plan.leftOut());
    reportMonitoredShare();
}

// Picks the page to configure now, in turn and past refused ones; -1 means just read. With pages 0
// to 2 and page 1 refused the turns run 0, 2, 0, 2. If only one page remains, it is configured
// once and gives -1 from then on.
int MonitorWorker::nextPage()
{
    takeChangedPlan();
    const std::vector<MonitorPage> &pages = m_plan.pages();
    for (std::size_t tried = 0; tried < pages.size(); ++tried) {
        const std::size_t page = (m_nextPage + tried) % pages.size();
        if (m_refusedPages[page])
            continue;
        m_nextPage = (page + 1) % pages.size();
        return int(page) == m_configuredPage ? -1 : int(page);
    }
    return -1;
}

// Call this only once the PLC has accepted the page: the next reply is parsed against what is set
// here.
void MonitorWorker::activatePage(int page)
{
    const MonitorPage &active = m_plan.pages()[std::size_t(page)];
    m_configuredPage = page;
    m_activeBools = active.bools;
    m_activeWords = active.words;
    fillInstanceMap(m_fbInstances, active.fbInstances);
    fillInstanceMap(m_fcInstances, active.fcInstances);
}

int MonitorWorker::configureAndRead(QByteArray &reply)
{
    // After a tick the PLC left unanswered only the short read is tried until it answers again: a configuration
    // exchange would hold this thread through all its retries on every tick of a silence.
    if (m_unanswered)
        return m_link->readMonitor(reply);
    const int page = nextPage();
    if (page < 0)
        return m_link->readMonitor(reply);
    const QByteArray &request = m_plan.pages()[std::size_t(page)].request;
    // A refused configuration is not sent again until the monitored set changes: each try
    // costs the link its whole retry time.
    if (m_plan.pages().size() == 1) {
        // With a single page the read is a separate call, so its result can tell a refusal from a
        // silent PLC.
        if (m_link->configureMonitor(request) == PLCConnect::Ok) {
            activatePage(page);
            return m_link->readMonitor(reply);
        }
        // A PLC that answers neither is silent, not refusing: the page is asked for again on the next tick.
        const int rc = m_link->readMonitor(reply);
        if (rc == PLCConnect::Ok)
            refusePage(std::size_t(page));
        return rc;
    }
    // Pages in turn: the configuration and its read go out together, so a tick stays one exchange.
    const int rc = m_link->configureAndReadMonitor(request, reply);
    if (rc == PLCConnect::Ok) {
        activatePage(page);
        return rc;
    }
    // Only ReturnError counts as a refusal. After other errors the page stays in the rotation and
    // is tried again when its turn comes.
    if (rc != PLCConnect::ReturnError)
        return rc;
    refusePage(std::size_t(page));
    // The PLC still holds the earlier configuration, so this reply matches the unchanged m_active
    // members.
    return m_link->readMonitor(reply);
}

void MonitorWorker::refusePage(std::size_t page)
{
    m_refusedPages[page] = true;
    // What the configuration the PLC still holds carries goes on being read.
    std::set<const PLC_Var *> read;
    for (const PLC_VAR_PTR &var : m_activeBools)
        read.insert(var.get());
    for (const auto &entry : m_activeWords)
        read.insert(entry.second.get());
    for (const InstanceMap *instances : {&m_fbInstances, &m_fcInstances}) {
        for (const auto &entry : *instances) {
            for (const PLC_VAR_PTR &var : entry.second)
                read.insert(var.get());
        }
    }
    std::vector<PLC_VAR_PTR> refused;
    // A variable of the refused page that the current configuration also carries is not marked,
    // since its value keeps arriving.
    for (const PLC_VAR_PTR &var : m_plan.pages()[page].variables()) {
        if (!read.count(var.get()))
            refused.push_back(var);
    }
    markNotMonitored(refused);
    reportMonitoredShare();
}

void MonitorWorker::markNotMonitored(const std::vector<PLC_VAR_PTR> &vars)
{
    for (const PLC_VAR_PTR &var : vars) {
        // A variable enters m_notMonitored once at most, which keeps the reported count right, and
        // clearNotMonitored resets just the marks set here.
        if (!var || var->isNotMonitored())
            continue;
        var->setNotMonitored(true);
        m_notMonitored.push_back(var);
    }
}

void MonitorWorker::clearNotMonitored()
{
    for (const PLC_VAR_PTR &var : m_notMonitored)
        var->setNotMonitored(false);
    m_notMonitored.clear();
}

void MonitorWorker::reportMonitoredShare()
{
    if (m_notMonitored.empty()) {
        // Forgetting the last text lets the same message be sent again if variables drop out
        // later.
        m_lastMessage.clear();
        return;
    }
    const int total = m_plan.variableCount();
    // With 10 variables in the plan and 3 marked, it says 7 of 10.
    const QString text = tr("Online monitoring: %1 of %2 variables can be monitored over the PLC link; the others "
                            "show \"not monitored\".")
                             .arg(total - int(m_notMonitored.size()))
                             .arg(total);
    if (text == m_lastMessage)
        return;
    m_lastMessage = text;
    emit sigMonitorMessage(text);
}

// Asks about the configuration being read, not the plan, which may have changed since.
bool MonitorWorker::expectsValues() const
{
    return !m_activeBools.empty() || !m_activeWords.empty() || !m_fbInstances.empty() || !m_fcInstances.empty();
}

void MonitorWorker::doMonitoring()
{
    if (m_stopRequested) {
        finishMonitoring();
        return;
    }
    bool idle = false;
    // A tick that finds another still in progress is dropped, not queued.
    if (!m_busy.compare_exchange_strong(idle, true))
        return;

    QByteArray reply;
    int rc = PLCConnect::Error;
    if (m_link)
        rc = configureAndRead(reply);
    m_unanswered = rc == PLCConnect::ReadTimeout || rc == PLCConnect::OpenFailed;
    // A reply without halt flag and step holds no values: taking it as a read
    // would leave stale values looking live.
    const bool usable = rc == PLCConnect::Ok && (reply.size() >= HeaderSize || !expectsValues());
    if (!usable) {
        // The count stops at 3, so a long silence can't overflow it.
        if (m_failures <= FailureLimit)
            ++m_failures;
        // From the third failure in a row, monitoring either ends or, with m_silenceEnds unset,
        // goes on polling and reports the silence once.
        if (m_failures > FailureLimit && m_silenceEnds) {
            if (m_timer)
                m_timer->stop();
            m_stopRequested = true;
        } else if (m_failures > FailureLimit && !m_silent) {
            m_silent = true;
            emit sigAnswering(false);
        }
    } else {
        // The return of answers is reported only if the silence was.
        if (std::exchange(m_silent, false))
            emit sigAnswering(true);
        // A shorter reply gets here only when no values were expected. The parsers run in reply
        // order, and each removes its own section from data, so a broken section also stops those
        // after it.
        if (reply.size() >= HeaderSize) {
            // The values first: whoever the halt is told to reads those of the reading that told it.
            QByteArray data = reply.mid(HeaderSize);
            (void)(parseBoolValues(data) && (m_activeWords.empty() || parseWordValues(data))
                   && (m_fcInstances.empty() || parseInstanceValues(data, m_fcInstances))
                   && (m_fbInstances.empty() || parseInstanceValues(data, m_fbInstances)));
            if (reply.at(0) != 0)
                emit sigBreakpointsHit(int(qFromBigEndian<quint32>(reply.constData() + 1)));
            else
                emit sigNotHalted();
        }
        m_failures = 0;
    }
    // m_busy is cleared before the stop flag is checked. monitoringStopped leaves the finishing to
    // the tick while m_busy is set, so a stop that came during the exchange is completed here.
    m_busy.store(false, std::memory_order_release);
    if (m_stopRequested)
        finishMonitoring();
}

bool MonitorWorker::parseBoolValues(QByteArray &data)
{
    int offset = 0;
    quint16 word = 0;
    for (std::size_t j = 0; j < m_activeBools.size(); ++j) {
        if (j % 16 == 0) {
            if (data.size() - offset < 2)
                return false;
            word = qFromBigEndian<quint16>(data.constData() + offset);
            offset += 2;
        }
        // The first BOOL is the lowest bit of its word: 0x0005 sets the first and third. The
        // eighteenth (j = 17) is bit 1 of the second word.
        m_activeBools[j]->setFirstValueByte(char((word >> (j % 16)) & 1));
    }
    data.remove(0, offset);
    return true;
}

bool MonitorWorker::parseWordValues(QByteArray &data)
{
    int offset = 0;
    // Entries come in the order of the request: the variable after the last
    // one found is tried before the map is searched.
    auto next = m_activeWords.begin();
    for (std::size_t e = 0; e < m_activeWords.size(); ++e) {
        if (data.size() - offset < WordEntryHeaderSize)
            return false;
        const quint16 index = qFromBigEndian<quint16>(data.constData() + offset);
        const quint16 kind = qFromBigEndian<quint16>(data.constData() + offset + 2);
        // The length sits at offset 8, after index, kind and the four-byte type word, which is not
        // checked here.
        const int length = qFromBigEndian<quint16>(data.constData() + offset + 8);
        if (data.size() - offset - WordEntryHeaderSize < length)
            return false;
        // Entries that do not fit their variable come from another configuration: skip them.
        const auto it = next != m_activeWords.end() && next->first == index ? next : m_activeWords.find(index);
        if (it != m_activeWords.end()) {
            (void)it->second->setValueBytesOfKind(kind, data.constData() + offset + WordEntryHeaderSize, length);
            next = std::next(it);
        }
        // Skipped entries are stepped over too, or the next header would be read from the wrong
        // place. An entry with a two-byte value takes 12 bytes.
        offset += WordEntryHeaderSize + length;
    }
    data.remove(0, offset);
    return true;
}

// Each entry is a path count, the ids, a 32-bit length and the values packed in variable order.
// Two ids and 6 value bytes make 2 + 4 + 4 + 6 = 16 bytes.
bool MonitorWorker::parseInstanceValues(QByteArray &data, const InstanceMap &instances)
{
    int offset = 0;
    for (std::size_t e = 0; e < instances.size(); ++e) {
        const int left = data.size() - offset;
        // Running out between entries is no failure: the method still returns true, and the
        // remaining instances keep their old values.
        if (left < 2) {
            if (left > 0)
                qWarning() << "Remaining data is incomplete for a new FB instance entry.";
            break;
        }
        const int n = qFromBigEndian<quint16>(data.constData() + offset);
        offset += 2;
        if (data.size() - offset < 2 * n) {
            qWarning() << "Incomplete data for FB instance path.";
            return false;
        }
        std::vector<quint16> path;
        path.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            path.push_back(qFromBigEndian<quint16>(data.constData() + offset + 2 * i));
        offset += 2 * n;
        if (data.size() - offset < 4) {
            qWarning() << "Incomplete data for FB instance data length.";
            return false;
        }
        // 64 bits hold any unsigned 32-bit length without turning negative. The check against the
        // remaining data then makes it fit an int.
        const qint64 length = qFromBigEndian<quint32>(data.constData() + offset);
        offset += 4;
        if (data.size() - offset < length)
            return false;
        const auto it = instances.find(path);
        if (it != instances.end()) {
            int position = 0;
            for (const PLC_VAR_PTR &var : it->second) {
                if (!var)
                    continue;
                const int size = var->valueSize();
                // A value that would reach past its entry ends the filling, so bytes of the next
                // entry are never taken for it.
                if (position + size > length)
                    break;
                var->setValueBytes(data.mid(offset + position, size));
                position += size;
            }
        }
        offset += int(length);
    }
    data.remove(0, offset);
    return true;
}

void MonitorWorker::monitoringStopped()
{
    // The flag is set before m_busy is read, so a running tick can see it and finish for this
    // call.
    m_stopRequested = true;
    if (m_timer)
        m_timer->stop();
    if (!m_busy.load())
        finishMonitoring();
}

void MonitorWorker::finishMonitoring()
{
    // Both a tick and monitoringStopped can get here; the flag lets only the first of them release
    // the link and emit.
    if (m_finished)
        return;
    m_finished = true;
    clearNotMonitored();
    if (m_link) {
        // The link stays open while it has subscriptions.
        if (!m_link->hasSubscriptions())
            m_link->close();
        // The sockets go to the application object's thread, so the link can be used there after
        // this worker is done.
        if (QCoreApplication::instance())
            m_link->moveSocketsToThread(QCoreApplication::instance()->thread());
    }
    // Emitted last, when the marks are cleared and the link is already handed over.
    emit monitoringFinished();
}
