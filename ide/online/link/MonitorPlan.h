#pragma once

#include "PLCMonitorVariants.h"

#include <QByteArray>

#include <map>
#include <vector>

class PLC;

// The read-monitor reply: halt flag and step, then the BOOL words, the word
// entries (index, kind, type word, length, value) and the instance sections.
namespace MonitorReply {
constexpr int HeaderSize = 5;
constexpr int WordEntryHeaderSize = 10;
} // namespace MonitorReply

// One monitor configuration of the PLC link: the request that sets it and
// the variables the read-monitor reply then carries, in reply order.
struct MonitorPage
{
    QByteArray request;
    std::vector<PLC_VAR_PTR> bools;
    std::map<quint16, PLC_VAR_PTR> words;  // by the index the request gives each entry
    std::vector<PLCMonitorInstance> fcInstances;
    std::vector<PLCMonitorInstance> fbInstances;

    // Every variable the page fills.
    std::vector<PLC_VAR_PTR> variables() const;
};

// The monitored set cut into configurations whose request and reply each fit
// one link frame, in the set's order. The PLC holds one configuration at a
// time, so a set of several pages is read a page at a time. An item that no
// frame can carry (a value or an instance larger than a frame, a call path
// longer than the PLC takes) is left out.
class MonitorPlan
{
public:
    MonitorPlan() = default;
    MonitorPlan(const PLC &plc, const PLCMonitorVariants &set);

    // At least one page: an empty set gives one empty configuration.
    const std::vector<MonitorPage> &pages() const { return m_pages; }
    const std::vector<PLC_VAR_PTR> &leftOut() const { return m_leftOut; }
    // The variables of the pages and those left out.
    int variableCount() const;

private:
    std::vector<MonitorPage> m_pages;
    std::vector<PLC_VAR_PTR> m_leftOut;
};
