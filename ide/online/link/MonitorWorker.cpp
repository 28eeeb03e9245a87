#include "MonitorWorker.h"

#include <plcmodel/PLC.h>
#include "PLCConnect.h"
#include <plcmodel/TypeTable.h>

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QTimer>
#include <QtEndian>

namespace {
constexpr int FailureLimit = 2; // the third failed read in a row ends monitoring
constexpr int ReplyHeaderSize = 5;
constexpr int WordEntryHeaderSize = 10;

void appendPaths(QByteArray &request, const std::vector<PLCMonitorInstance> &instances)
{
    for (const PLCMonitorInstance &instance : instances) {
        appendBE16(request, quint32(instance.callPath.size()));
        for (quint16 id : instance.callPath)
            appendBE16(request, id);
    }
}

void fillInstanceMap(std::map<std::vector<quint16>, std::vector<PLC_VAR_PTR>> &map,
                     const std::vector<PLCMonitorInstance> &instances)
{
    map.clear();
    for (const PLCMonitorInstance &instance : instances)
        map[instance.callPath] = instance.vars;
}

// The n of a Kn operand name such as K4M0.
quint16 nibbleCount(const PLC_Var &var)
{
    const QString name = var.name();
    return name.size() > 1 && name.at(1).isDigit() ? quint16(name.at(1).digitValue()) : 0;
}
} // namespace

MonitorWorker::MonitorWorker(const PLC *plc, PLCConnect *link, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_plc(plc)
{
    static const int registered = qRegisterMetaType<PLCMonitorVariants>("PLCMonitorVariants");
    Q_UNUSED(registered);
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
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &MonitorWorker::doMonitoring);
    }
    m_failures = 0;
    m_stopRequested = false;
    m_finished = false;
    m_timer->start(m_interval);
}

void MonitorWorker::modifyMonitorVars(const QVariant &Variants)
{
    QMutexLocker lock(&m_requestMutex);
    m_set = Variants.canConvert<PLCMonitorVariants>() ? Variants.value<PLCMonitorVariants>() : PLCMonitorVariants();
    rebuildRequest();
}

void MonitorWorker::slotUpdataMonitorBuf()
{
    QMutexLocker lock(&m_requestMutex);
    rebuildRequest();
}

void MonitorWorker::rebuildRequest()
{
    m_request.clear();
    m_pendingBools.clear();
    m_pendingWords.clear();
    QByteArray bools;
    QByteArray words;
    quint16 index = 0;
    for (const PLC_VAR_PTR &var : m_set.vars) {
        if (!var)
            continue;
        const qint32 kind = var->typeKind();
        if (kind == PLC_TypeKind::Bool) {
            appendBE16(bools, m_plc->varBitAddress(var));
            m_pendingBools.push_back(var);
            continue;
        }
        quint32 extra = 0;
        quint16 size = quint16(var->valueSize());
        quint32 address;
        if (kind == PLC_TypeKind::Kn) {
            size = nibbleCount(*var);
            address = m_plc->varBitAddress(var);
        } else if (kind == PLC_TypeKind::Deref) {
            address = quint32(var->addressNumber());
        } else {
            extra = quint32(typeIdOf(var->dataType()));
            address = m_plc->varWordAddress(var);
        }
        appendBE16(words, index);
        appendBE16(words, quint32(kind));
        appendBE32(words, extra);
        appendBE16(words, size);
        appendBE32(words, address);
        m_pendingWords[index++] = var;
    }
    appendBE16(m_request, quint32(m_pendingBools.size()));
    appendBE16(m_request, quint32(m_pendingWords.size()));
    appendBE16(m_request, quint32(m_set.fcInstances.size()));
    appendBE16(m_request, quint32(m_set.fbInstances.size()));
    m_request += bools + words;
    appendPaths(m_request, m_set.fcInstances);
    appendPaths(m_request, m_set.fbInstances);
    m_requestChanged = true;
    ++m_requestGeneration;
}

void MonitorWorker::configureIfChanged()
{
    QByteArray request;
    PLCMonitorVariants set;
    std::vector<PLC_VAR_PTR> bools;
    std::map<quint16, PLC_VAR_PTR> words;
    quint64 generation;
    {
        QMutexLocker lock(&m_requestMutex);
        if (!m_requestChanged)
            return;
        request = m_request;
        set = m_set;
        bools = m_pendingBools;
        words = m_pendingWords;
        generation = m_requestGeneration;
    }
    // A configuration that fails stays pending and goes out again on the next tick.
    if (!request.isEmpty() && m_link->configureMonitor(request) != PLCConnect::Ok)
        return;
    if (!request.isEmpty()) {
        fillInstanceMap(m_fbInstances, set.fbInstances);
        fillInstanceMap(m_fcInstances, set.fcInstances);
        m_activeBools = std::move(bools);
        m_activeWords = std::move(words);
    }
    // A set that changed while this one was sent is still pending.
    QMutexLocker lock(&m_requestMutex);
    if (generation == m_requestGeneration)
        m_requestChanged = false;
}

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
    if (!m_busy.compare_exchange_strong(idle, true))
        return;

    QByteArray reply;
    int rc = PLCConnect::Error;
    if (m_link) {
        configureIfChanged();
        rc = m_link->readMonitor(reply);
    }
    // A reply without halt flag and step holds no values: taking it as a read
    // would leave stale values looking live.
    const bool usable = rc == PLCConnect::Ok && (reply.size() >= ReplyHeaderSize || !expectsValues());
    if (!usable) {
        if (++m_failures > FailureLimit) {
            if (m_timer)
                m_timer->stop();
            m_stopRequested = true;
        }
    } else {
        if (reply.size() >= ReplyHeaderSize) {
            if (reply.at(0) != 0)
                emit sigBreakpointsHit(int(qFromBigEndian<quint32>(reply.constData() + 1)));
            QByteArray data = reply.mid(ReplyHeaderSize);
            (void)(parseBoolValues(data) && (m_activeWords.empty() || parseWordValues(data))
                   && (m_fcInstances.empty() || parseInstanceValues(data, m_fcInstances))
                   && (m_fbInstances.empty() || parseInstanceValues(data, m_fbInstances)));
        }
        m_failures = 0;
    }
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
        const int length = qFromBigEndian<quint16>(data.constData() + offset + 8);
        if (data.size() - offset - WordEntryHeaderSize < length)
            return false;
        // Entries that do not fit their variable come from another configuration: skip them.
        const auto it = next != m_activeWords.end() && next->first == index ? next : m_activeWords.find(index);
        if (it != m_activeWords.end()) {
            (void)it->second->setValueBytesOfKind(kind, data.constData() + offset + WordEntryHeaderSize, length);
            next = std::next(it);
        }
        offset += WordEntryHeaderSize + length;
    }
    data.remove(0, offset);
    return true;
}

bool MonitorWorker::parseInstanceValues(QByteArray &data, const InstanceMap &instances)
{
    int offset = 0;
    for (std::size_t e = 0; e < instances.size(); ++e) {
        const int left = data.size() - offset;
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
    m_stopRequested = true;
    if (m_timer)
        m_timer->stop();
    if (!m_busy.load())
        finishMonitoring();
}

void MonitorWorker::finishMonitoring()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_link) {
        if (!m_link->hasSubscriptions())
            m_link->close();
        if (QCoreApplication::instance())
            m_link->moveSocketsToThread(QCoreApplication::instance()->thread());
    }
    emit monitoringFinished();
}
