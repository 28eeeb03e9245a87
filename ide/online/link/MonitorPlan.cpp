/*
 * Cuts a set of monitored variables into link configurations and builds the request bytes for
 * each. The constructor places the BOOLs first, then the word values, then the FC and FB
 * instances, opening a new page when the current one is full. PageFill keeps running sizes of both
 * the request and the reply, as either can reach the frame limit first. Its page method then
 * writes the request in that same section order. The sizes counted while placing must match the
 * bytes written there and the reply the worker parses, so a change to one layout needs the same
 * change in the others.
 */
#include "MonitorPlan.h"

#include <foundation/link/LinkProtocol.h>
#include <plcmodel/PLC.h>
#include <plcmodel/TypeTable.h>

#include <functional>

namespace {

// Sizes of the configure-monitor request and the read-monitor reply.
constexpr int RequestHeaderSize = 8;   // BOOL, word, FC and FB counts
constexpr int BoolAddressSize = 2;
// 2 + 2 + 4 + 2 + 4 bytes, the same fields that page() appends for each word.
constexpr int WordDescriptorSize = 14; // index, kind, type word, size, address
constexpr int BoolWordSize = 2;        // sixteen BOOLs a word
constexpr int InstanceLengthSize = 4;
// The reply value of a timer or counter structure, whatever its declared size.
constexpr quint32 TimerTypeWord = 4096;
constexpr quint32 CounterTypeWord = 4098;
constexpr int TimerValueSize = 10;
constexpr int CounterValueSize = 6;

// A word descriptor without its index, and the value bytes its reply entry carries.
struct WordItem
{
    PLC_VAR_PTR var;
    quint16 kind = 0;
    quint32 extra = 0;
    quint16 size = 0;
    quint32 address = 0;
    // Value bytes expected in the reply. This can differ from size, which is what the request
    // states.
    int replyValue = 0;
};

// The n of a Kn operand name such as K4M0.
quint16 nibbleCount(const PLC_Var &var)
{
    const QString name = var.name();
    // Only one digit is read: K4M0 gives 4, and a name without a digit in second place gives 0.
    return name.size() > 1 && name.at(1).isDigit() ? quint16(name.at(1).digitValue()) : 0;
}

WordItem wordItem(const PLC &plc, const PLC_VAR_PTR &var)
{
    WordItem item;
    item.var = var;
    const qint32 kind = var->typeKind();
    item.kind = quint16(kind);
    item.size = quint16(var->valueSize());
    // For a Kn operand the size field carries the nibble count rather than a byte count, and the
    // address is a bit address. The reply value is counted as four bytes whatever the count; the
    // type word stays 0.
    if (kind == PLC_TypeKind::Kn) {
        item.size = nibbleCount(*var);
        item.address = plc.varBitAddress(var);
        item.replyValue = 4;
        return item;
    }
    // The address is the operand's own number, not one worked out by the PLC model, and the type
    // word stays 0.
    if (kind == PLC_TypeKind::Deref) {
        item.address = quint32(var->addressNumber());
        item.replyValue = item.size;
        return item;
    }
    item.extra = quint32(typeIdOf(var->dataType()));
    item.address = plc.varWordAddress(var);
    const bool structure = kind == PLC_TypeKind::Array || kind == PLC_TypeKind::Struct;
    // Timer and counter structures are counted at their fixed reply sizes; anything else at its
    // declared size.
    item.replyValue = structure && item.extra == TimerTypeWord     ? TimerValueSize
                      : structure && item.extra == CounterTypeWord ? CounterValueSize
                                                                   : item.size;
    return item;
}

int instanceValueSize(const PLCMonitorInstance &instance)
{
    int size = 0;
    for (const PLC_VAR_PTR &var : instance.vars) {
        if (var)
            size += var->valueSize();
    }
    return size;
}

// A count followed by two bytes for each id, so three ids take 8 bytes. The request and the reply
// both carry the path in this form.
int pathSize(const PLCMonitorInstance &instance)
{
    return 2 + 2 * int(instance.callPath.size());
}

void appendPaths(QByteArray &request, const std::vector<PLCMonitorInstance> &instances)
{
    for (const PLCMonitorInstance &instance : instances) {
        appendBE16(request, quint32(instance.callPath.size()));
        for (quint16 id : instance.callPath)
            appendBE16(request, id);
    }
}

// One configuration being filled: what it holds and the sizes of its request and reply.
struct PageFill
{
    std::vector<std::pair<PLC_VAR_PTR, quint16>> bools;
    std::vector<WordItem> words;
    std::vector<PLCMonitorInstance> fcInstances;
    std::vector<PLCMonitorInstance> fbInstances;
    int request = RequestHeaderSize;
    int reply = MonitorReply::HeaderSize;

    bool empty() const { return bools.empty() && words.empty() && fcInstances.empty() && fbInstances.empty(); }
    bool fits(int requestBytes, int replyBytes) const
    {
        return request + requestBytes <= kLinkPayloadMax && reply + replyBytes <= kLinkPayloadMax;
    }
    // Reply bytes that one more BOOL would add. Only the first of each sixteen opens a new word:
    // with 0 or 16 BOOLs held the next costs 2 bytes, with 1 to 15 it costs none. Ask before the
    // BOOL is appended.
    int boolReplyBytes() const { return bools.size() % 16 == 0 ? BoolWordSize : 0; }

    MonitorPage page() const
    {
        MonitorPage page;
        appendBE16(page.request, quint32(bools.size()));
        appendBE16(page.request, quint32(words.size()));
        appendBE16(page.request, quint32(fcInstances.size()));
        appendBE16(page.request, quint32(fbInstances.size()));
        for (const auto &[var, address] : bools) {
            appendBE16(page.request, address);
            page.bools.push_back(var);
        }
        // Indexes restart at 0 on each page. The reply names its entries by them, so the map must
        // be filled with the same numbers that are written.
        quint16 index = 0;
        for (const WordItem &item : words) {
            appendBE16(page.request, index);
            appendBE16(page.request, item.kind);
            appendBE32(page.request, item.extra);
            appendBE16(page.request, item.size);
            appendBE32(page.request, item.address);
            page.words[index++] = item.var;
        }
        appendPaths(page.request, fcInstances);
        appendPaths(page.request, fbInstances);
        page.fcInstances = fcInstances;
        page.fbInstances = fbInstances;
        return page;
    }
};

} // namespace

// BOOLs, words, FC and then FB variables. One that the page holds twice is listed twice.
std::vector<PLC_VAR_PTR> MonitorPage::variables() const
{
    std::vector<PLC_VAR_PTR> all = bools;
    for (const auto &entry : words)
        all.push_back(entry.second);
    for (const auto *instances : {&fcInstances, &fbInstances}) {
        for (const PLCMonitorInstance &instance : *instances) {
            for (const PLC_VAR_PTR &var : instance.vars) {
                if (var)
                    all.push_back(var);
            }
        }
    }
    return all;
}

int MonitorPlan::variableCount() const
{
    std::size_t count = m_leftOut.size();
    for (const MonitorPage &page : m_pages)
        count += page.variables().size();
    return int(count);
}

MonitorPlan::MonitorPlan(const PLC &plc, const PLCMonitorVariants &set)
{
    PageFill fill;
    // Places an item in the page being filled, or in a new one when it does not fit there;
    // false when it would not fit an empty page either.
    const auto place = [this, &fill](int requestBytes, const std::function<int(const PageFill &)> &replyBytes,
                                     const std::function<bool(const PageFill &)> &roomLeft,
                                     const std::function<void(PageFill &)> &append) {
        // An item must fit the request, the reply and the instance limit of the current page.
        if (!fill.fits(requestBytes, replyBytes(fill)) || !roomLeft(fill)) {
            PageFill next;
            // An empty page is tried before the current one is closed, so an item that fits
            // nowhere leaves the current page open for the next.
            if (!next.fits(requestBytes, replyBytes(next)))
                return false;
            if (!fill.empty())
                m_pages.push_back(fill.page());
            fill = next;
        }
        fill.request += requestBytes;
        // The cost is worked out again for the page now in use, and before the append: a BOOL that
        // was free in a part-filled word costs 2 bytes on a new page.
        fill.reply += replyBytes(fill);
        append(fill);
        return true;
    };
    const auto always = [](const PageFill &) { return true; };

    // Words are held back until all BOOLs are placed, since the BOOL section comes first.
    std::vector<WordItem> words;
    for (const PLC_VAR_PTR &var : set.vars) {
        if (!var)
            continue;
        if (var->typeKind() != PLC_TypeKind::Bool) {
            words.push_back(wordItem(plc, var));
            continue;
        }
        const quint16 address = plc.varBitAddress(var);
        place(BoolAddressSize, [](const PageFill &page) { return page.boolReplyBytes(); }, always,
              [&var, address](PageFill &page) { page.bools.emplace_back(var, address); });
    }
    for (const WordItem &item : words) {
        const int reply = MonitorReply::WordEntryHeaderSize + item.replyValue;
        if (!place(WordDescriptorSize, [reply](const PageFill &) { return reply; }, always,
                   [&item](PageFill &page) { page.words.push_back(item); }))
            m_leftOut.push_back(item.var);
    }
    // FC instances go before FB instances, matching the order of the request's sections.
    for (const bool fb : {false, true}) {
        for (const PLCMonitorInstance &instance : fb ? set.fbInstances : set.fcInstances) {
            const int reply = pathSize(instance) + InstanceLengthSize + instanceValueSize(instance);
            const auto roomLeft = [fb](const PageFill &page) {
                return int((fb ? page.fbInstances : page.fcInstances).size()) < kLinkMonitorInstanceSections;
            };
            // The path length is checked first, so an instance with too long a path never opens a
            // page.
            const bool placed = int(instance.callPath.size()) <= kLinkMonitorPathMax
                && place(pathSize(instance), [reply](const PageFill &) { return reply; }, roomLeft,
                         [&instance, fb](PageFill &page) {
                             (fb ? page.fbInstances : page.fcInstances).push_back(instance);
                         });
            // An instance is never split: if it can't be placed, all its variables are left out
            // together.
            if (!placed) {
                for (const PLC_VAR_PTR &var : instance.vars) {
                    if (var)
                        m_leftOut.push_back(var);
                }
            }
        }
    }
    // Closes the last page. With nothing placed, this gives one page whose request is just the
    // four zero counts.
    if (!fill.empty() || m_pages.empty())
        m_pages.push_back(fill.page());
}
