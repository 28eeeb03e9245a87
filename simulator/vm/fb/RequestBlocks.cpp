#include "RequestBlocks.h"

#include "BlockVariables.h"

#include <vm/block/BlockElements.h>

#include <vm/core/VmHardware.h>

#include <QMutex>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace {

namespace Code {
constexpr quint16 InvalidInputs = 7003;
constexpr quint16 RequestLost = 7008;
constexpr quint16 DataTooLarge = 7010;
} // namespace Code

enum class Check : quint8 {
    Text,        // 1..128 declared bytes, a terminating zero, a first character
    AnyText,     // the same, the first character may be zero
    DataText,    // 1..512 declared bytes with a terminating zero, may be empty
    ResultText,  // a result output of 1..256 declared bytes
    Handle,      // a non-zero handle
    AtMost,      // a UINT not above `limit`
    Buffer,      // a device buffer at `variable` holding the UINT at `other` bytes
    CrLf,        // with the BOOL at `other` on, the text at `variable` leaves room for 0x0D 0x0A
    NoCancel,    // a start needs the cancel input off
};

struct InputCheck
{
    Check check;
    quint8 variable;
    quint16 limit = 0;
    quint8 other = 0;
};

struct Result
{
    quint8 variable;
    quint8 kind;
};

struct RequestMember
{
    quint16 code;
    const char *name;
    quint8 kind;
    quint8 count;
    quint8 status;
    std::array<InputCheck, 4> checks;
    quint8 checkCount;
    std::array<Result, 6> results;
    quint8 resultCount;
    bool reads = false;    // fills a destination buffer (data length, flag)
    bool onlyOnSuccess = false;  // result outputs only for code 0
};

constexpr InputCheck text(int i) { return {Check::Text, quint8(i)}; }
constexpr InputCheck handle(int i) { return {Check::Handle, quint8(i)}; }
constexpr InputCheck atMost(int i, int limit) { return {Check::AtMost, quint8(i), quint16(limit)}; }
constexpr InputCheck buffer(int pointer, int size) { return {Check::Buffer, quint8(pointer), 0, quint8(size)}; }
constexpr Result uint(int i) { return {quint8(i), IecKind::Uint}; }
constexpr Result udint(int i) { return {quint8(i), IecKind::Udint}; }
constexpr Result flag(int i) { return {quint8(i), IecKind::Bool}; }
constexpr Result words(int i) { return {quint8(i), IecKind::String}; }

constexpr RequestMember kMembers[] = {
    {0x8400, "RequestBlock8400", 1, 12, 6, {text(1), atMost(3, 512), buffer(4, 3)}, 3, {uint(10), flag(11)}, 2,
     true},
    {0x8401, "RequestBlock8401", 2, 12, 7, {text(1), atMost(3, 512), buffer(4, 3), atMost(5, 2)}, 4, {uint(11)}, 1},
    {0x8402, "RequestBlock8402", 3, 7, 3, {text(1)}, 1, {}, 0},
    {0x8403, "RequestBlock8403", 4, 9, 3, {text(1)}, 1, {udint(7), uint(8)}, 2},
    {0x8404, "RequestBlock8404", 5, 12, 4, {InputCheck{Check::AnyText, 1}, InputCheck{Check::ResultText, 8}}, 2,
     {words(8), udint(9), uint(10), flag(11)}, 4, false, true},
    {0x8405, "RequestBlock8405", 10, 7, 3, {text(1)}, 1, {}, 0},
    {0x8406, "RequestBlock8406", 11, 8, 4, {text(1), text(2)}, 2, {}, 0},
    {0x8407, "RequestBlock8407", 12, 12, 2, {}, 0, {flag(6), flag(7), uint(8), uint(9), udint(10), udint(11)}, 6},
    {0x8408, "RequestBlock8408", 15, 12, 7,
     {text(1), InputCheck{Check::DataText, 2}, atMost(3, 2), InputCheck{Check::CrLf, 2, 0, 5}}, 4, {uint(11)}, 1},
    {0x8409, "RequestBlock8409", 17, 12, 4, {text(1), InputCheck{Check::ResultText, 8}}, 2,
     {words(8), udint(9), flag(10), flag(11)}, 4, false, true},
    {0x840A, "RequestBlock840A", 19, 11, 6, {InputCheck{Check::NoCancel, 1}, text(2), text(3)}, 3, {udint(10)}, 1},
    {0x840B, "RequestBlock840B", 20, 7, 3, {text(1)}, 1, {}, 0},
    {0x840C, "RequestBlock840C", 22, 9, 4, {text(1)}, 1, {udint(8)}, 1},
    {0x840D, "RequestBlock840D", 24, 7, 3, {text(1)}, 1, {}, 0},
    {0x840E, "RequestBlock840E", 25, 13, 3, {text(1)}, 1, {uint(7), uint(8), uint(9), uint(10), uint(11), uint(12)},
     6, false, true},
    {0x840F, "RequestBlock840F", 26, 13, 9, {text(1)}, 1, {}, 0},
    {0x8410, "RequestBlock8410", 6, 9, 4, {text(1), atMost(2, 3)}, 2, {udint(8)}, 1},
    {0x8411, "RequestBlock8411", 7, 11, 5, {handle(1), atMost(2, 512), buffer(3, 2)}, 3, {uint(9), flag(10)}, 2,
     true},
    {0x8412, "RequestBlock8412", 8, 10, 5, {handle(1), atMost(2, 512), buffer(3, 2)}, 3, {uint(9)}, 1},
    {0x8413, "RequestBlock8413", 9, 7, 3, {handle(1)}, 1, {}, 0},
    {0x8414, "RequestBlock8414", 13, 7, 3, {handle(1)}, 1, {}, 0},
    {0x8415, "RequestBlock8415", 14, 9, 4, {handle(1)}, 1, {udint(8)}, 1},
    {0x8416, "RequestBlock8416", 16, 10, 5,
     {handle(1), InputCheck{Check::DataText, 2}, InputCheck{Check::CrLf, 2, 0, 3}}, 3, {uint(9)}, 1},
    {0x8417, "RequestBlock8417", 18, 11, 3, {handle(1), InputCheck{Check::ResultText, 7}}, 2,
     {words(7), udint(8), flag(9), flag(10)}, 4, false, true},
    {0x8418, "RequestBlock8418", 21, 8, 3, {handle(1)}, 1, {udint(7)}, 1},
    {0x8419, "RequestBlock8419", 23, 10, 4, {handle(1)}, 1, {udint(8), udint(9)}, 2},
};

// One table of pending requests for the whole process, shared by the
// instance threads of every simulated PLC.
struct RequestSlot
{
    const void *node = nullptr;
    int number = 0;
    quint32 handle = 0;
    quint8 kind = 0;
    bool previousExecute = false;
};

constexpr int kSlotCount = 257;

struct SlotTable
{
    QMutex mutex;
    std::array<RequestSlot, kSlotCount> slots{};
};

SlotTable &slotTable()
{
    static SlotTable table;
    return table;
}

void releasePending(VmContext &ctx, RequestSlot &slot)
{
    if (slot.handle) {
        quint32 unused = 0;
        (void)vmHardware(ctx).requestPoll(&unused);
    }
    slot.handle = 0;
    slot.kind = 0;
    slot.previousExecute = false;
}

RequestSlot &requestSlotFor(VmContext &ctx, const void *node, int number, quint8 kind)
{
    auto &slots = slotTable().slots;
    RequestSlot *slot = nullptr;
    for (RequestSlot &s : slots) {
        if (s.node == node && s.number == number) {
            slot = &s;
            break;
        }
    }
    if (!slot) {
        for (RequestSlot &s : slots) {
            if (!s.node || !s.number) {
                slot = &s;
                break;
            }
        }
    }
    if (!slot) {
        const quint64 h = (quint64(quint32(number)) * 2654435761u) ^ quint64(quintptr(node));
        slot = &slots[h % kSlotCount];
        releasePending(ctx, *slot);
    }
    if (slot->node != node || slot->number != number) {
        slot->node = node;
        slot->number = number;
        slot->previousExecute = false;
    }
    if (slot->kind != kind) {
        releasePending(ctx, *slot);
        slot->kind = kind;
    }
    return *slot;
}

struct Status
{
    bool done = false, busy = false, error = false;
    quint16 id = 0;
    void set(bool d, bool b, bool e, quint16 code)
    {
        done = d;
        busy = b;
        error = e;
        id = code;
    }
};

// A zero-terminated text of the declared size, its length before the zero,
// or -1 when it has none.
int textLength(const BlockVariables &vars, int i, int maxDeclared)
{
    const int declared = vars.declaredBytes(i);
    if (declared < 1 || declared > maxDeclared)
        return -1;
    return vars.bytes(i).left(declared).indexOf('\0');
}

bool bufferAccepted(VmContext &ctx, quint32 offset, int bytes)
{
    if (bytes == 0)
        return true;
    offset &= ~1u;
    if (offset >= quint32(Device::kInstanceMemorySize)) {
        vmReportOperandError(ctx);
        return false;
    }
    return vmCheckDestination(ctx, vmImage() + offset, (bytes + 1) / 2 - 1);
}

bool inputsValid(VmContext &ctx, const RequestMember &m, const BlockVariables &vars)
{
    for (int c = 0; c < m.checkCount; ++c) {
        const InputCheck &k = m.checks[c];
        bool ok = true;
        switch (k.check) {
        case Check::Text: ok = textLength(vars, k.variable, 128) >= 1; break;
        case Check::AnyText: ok = textLength(vars, k.variable, 128) >= 0; break;
        case Check::DataText: ok = textLength(vars, k.variable, 512) >= 0; break;
        case Check::ResultText:
            ok = vars.declaredBytes(k.variable) >= 1 && vars.declaredBytes(k.variable) <= 256;
            break;
        case Check::Handle: ok = quint32(vars.get(k.variable, IecKind::Udint)) != 0; break;
        case Check::AtMost: ok = (vars.get(k.variable, IecKind::Uint) & 0xFFFF) <= k.limit; break;
        case Check::Buffer:
            ok = bufferAccepted(ctx, quint32(vars.get(k.variable, IecKind::Pointer)),
                                int(vars.get(k.other, IecKind::Uint) & 0xFFFF));
            break;
        case Check::CrLf: ok = !vars.b(k.other) || textLength(vars, k.variable, 512) <= 510; break;
        case Check::NoCancel: ok = !vars.b(k.variable); break;
        }
        if (!ok)
            return false;
    }
    return true;
}

void clearResults(const RequestMember &m, BlockVariables &vars)
{
    for (int r = 0; r < m.resultCount; ++r) {
        const Result &res = m.results[r];
        if (res.kind == IecKind::String)
            vars.setBytes(res.variable, QByteArray(vars.declaredBytes(res.variable), '\0'));
        else
            vars.set(res.variable, res.kind, 0);
    }
}

// The result record of a finished request; the simulated layer fills none
// of it, so it stays as zeroed before the poll.
struct ResultRecord
{
    quint16 code = 0;
    quint32 length = 0;
    bool flag = false;
};

void finish(VmContext &ctx, const RequestMember &m, BlockVariables &vars, RequestSlot &slot, Status &status)
{
    const ResultRecord record;
    quint32 unused = 0;
    if (m.reads) {
        const int size = int(vars.get(m.checks[1].variable, IecKind::Uint) & 0xFFFF);
        const bool fits = record.length == 0
                          || (quint32(size) >= record.length
                              && bufferAccepted(ctx, quint32(vars.get(m.checks[2].variable, IecKind::Pointer)),
                                                int(record.length)));
        (void)vmHardware(ctx).requestPoll(&unused);
        slot.handle = 0;
        if (!fits) {
            status.set(false, false, true, Code::DataTooLarge);
            return;
        }
        vars.set(m.results[0].variable, IecKind::Uint, record.length & 0xFFFF);
        vars.setB(m.results[1].variable, record.flag);
    } else {
        (void)vmHardware(ctx).requestPoll(&unused);
        slot.handle = 0;
        if (!m.onlyOnSuccess || record.code == 0)
            clearResults(m, vars);
    }
    status.set(record.code == 0, false, record.code != 0, record.code);
}

const RequestMember &memberOf(quint16 code)
{
    return *std::lower_bound(std::begin(kMembers), std::end(kMembers), code,
                             [](const RequestMember &m, quint16 c) { return m.code < c; });
}

void requestBlock(VmContext &ctx, quint16 word)
{
    const RequestMember &m = memberOf(word);
    const BoundBlock block = vmBindBlock(ctx, m.count);
    if (!block)
        return;
    BlockVariables vars(block.instance);
    QMutexLocker lock(&slotTable().mutex);
    RequestSlot &slot = requestSlotFor(ctx, block.instance, block.number, m.kind);
    Status status;
    status.done = vars.b(m.status);
    status.busy = vars.b(m.status + 1);
    status.error = vars.b(m.status + 2);
    status.id = quint16(vars.get(m.status + 3, IecKind::Word));
    const bool execute = vars.b(0);

    if (word == 0x840A && vars.b(1) && slot.handle)
        (void)vmHardware(ctx).stubNotSupported();
    if (!execute && !slot.handle) {
        status.set(false, false, false, 0);
    } else if (execute && !slot.previousExecute && !slot.handle) {
        if (!inputsValid(ctx, m, vars)) {
            status.set(false, false, true, Code::InvalidInputs);
        } else {
            quint32 handle = 0;
            const int r = vmHardware(ctx).requestStart(&handle);
            if (r != 0) {
                status.set(false, false, true, quint16(r));
            } else {
                status.set(false, true, false, 0);
                slot.handle = handle;
            }
        }
        clearResults(m, vars);
    }
    if (slot.handle) {
        quint32 unused = 0;
        const int state = vmHardware(ctx).requestPoll(&unused);
        if (state == 1 || state == 2) {
            status.set(false, true, false, 0);
        } else if (state == 3) {
            finish(ctx, m, vars, slot, status);
        } else {
            slot.handle = 0;
            status.set(false, false, true, Code::RequestLost);
        }
    }
    slot.previousExecute = execute;
    vars.setB(m.status, status.done);
    vars.setB(m.status + 1, status.busy);
    vars.setB(m.status + 2, status.error);
    vars.set(m.status + 3, IecKind::Word, status.id);
    vars.commit();
}

// Not run, a block steps over its operands one by one, which is two words
// each except for wide constants (a TIME) and texts.
template <size_t... I>
constexpr std::array<OpcodeBinding, sizeof...(I)> bindingsOf(std::index_sequence<I...>)
{
    return {{OpcodeBinding{kMembers[I].code, requestBlock,
                           vmGatedOps(kMembers[I].name, quint8(kMembers[I].count + 1))}...}};
}

constexpr auto kBindings = bindingsOf(std::make_index_sequence<std::size(kMembers)>());

} // namespace

const OpcodeFamily kRequestBlocksFamily = {kBindings.data(), int(kBindings.size())};
