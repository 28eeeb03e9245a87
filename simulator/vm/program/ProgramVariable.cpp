/*
 * Holds typed program variables and moves their values between a variable's buffer in instance
 * memory, callers' buffers and device memory. A descriptor is interned first, a variable is then
 * created on it and bound to an address, and from there on reads, writes and device copies work
 * through its value pointer. Value bytes are accessed under the variable's own mutex, while one
 * pool mutex guards the object pools and the list of live descriptors. Variables do not count as
 * users of their descriptor here, so a descriptor has to be released after the variables built on
 * it.
 */
#include "ProgramVariable.h"

#include "HexList.h"
#include "InstanceMemory.h"

#include <vm/core/Operands.h>

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <cstring>
#include <new>

namespace {

// A process-wide pool of object slots; when all are taken, objects come from
// the host's heap. Never from the instance heap: the program writes there.
template <typename T, int N>
class SlotPool
{
public:
    // The search starts behind the slot taken last, so a slot just given back is reused only after
    // the others have had their turn. With N = 1000 the first call starts at (999 + 1) % 1000 = 0.
    // The overflow flag has to be kept with the object, because give() needs it to choose the way
    // of release.
    T *take(bool *overflow)
    {
        for (int i = 0; i < N; ++i) {
            const int slot = (m_last + 1 + i) % N;
            if (!m_used[slot]) {
                m_used[slot] = true;
                m_last = slot;
                ++m_inUse;
                *overflow = false;
                return new (&m_storage[slot]) T();
            }
        }
        *overflow = true;
        return new T();
    }

    void give(T *object, bool overflow)
    {
        if (overflow) {
            delete object;
            return;
        }
        // A slot's object was built by placement new, so its destructor is called by hand and the
        // storage stays with the pool.
        object->~T();
        const auto *slot = reinterpret_cast<Storage *>(object);
        const int index = int(slot - m_storage);
        if (index >= 0 && index < N && m_used[index]) {
            m_used[index] = false;
            --m_inUse;
        }
    }

    int inUse() const { return m_inUse; }

private:
    using Storage = typename std::aligned_storage<sizeof(T), alignof(T)>::type;
    Storage m_storage[N];
    bool m_used[N] = {};
    int m_last = N - 1;
    int m_inUse = 0;
};

// Guards both pools and the live descriptor list; SlotPool and liveDescriptors() do no locking
// themselves, so callers hold this first.
QMutex g_poolMutex;
SlotPool<VarDescriptor, 1000> &descriptorPool()
{
    static SlotPool<VarDescriptor, 1000> pool;
    return pool;
}
SlotPool<ProgramVariable, 2000> &variablePool()
{
    static SlotPool<ProgramVariable, 2000> pool;
    return pool;
}
QVector<VarDescriptor *> &liveDescriptors()
{
    static QVector<VarDescriptor *> list;
    return list;
}

quint32 bytesOf(quint32 bitLength)
{
    // Rounds up to whole bytes: 1 bit gives 1, 16 bits give 2, 17 bits give 3, and 0 stays 0.
    return (bitLength + 7) / 8;
}

bool isDeviceMapped(const ProgramVariable &v)
{
    return v.storageClass() == StorageClass::Device;
}

bool hasOwnBuffer(int storageClass)
{
    // Everything but the two excluded classes counts as having its own buffer, including class 0,
    // which storageClass() reports for a variable without a descriptor.
    return storageClass != StorageClass::NoBuffer && storageClass != StorageClass::Device;
}

// The area of a timer or counter value, whose cells are 32 bits wide.
bool inTimerCounterValues(quint32 offset)
{
    return (offset >= 3072 && offset < 4096) || (offset >= 5120 && offset < 6144);
}

// Bytes of a fixed-width kind. 0 marks the kinds the callers treat on their own: Bool as a single
// bit, Dt by its own rule, and strings, arrays and structures by the variable's byte length.
int widthOfKind(int kind)
{
    switch (kind) {
    case IecKind::Byte:
    case IecKind::Sint:
    case IecKind::Usint:
        return 1;
    case IecKind::Word:
    case IecKind::Int:
    case IecKind::Uint:
        return 2;
    case IecKind::Dword:
    case IecKind::Dint:
    case IecKind::Udint:
    case IecKind::Real:
    case IecKind::Time:
    case IecKind::Date:
    case IecKind::Tod:
    case IecKind::Pointer:
    case IecKind::Enum:
        return 4;
    case IecKind::Lword:
    case IecKind::Lint:
    case IecKind::Ulint:
        return 8;
    default:
        return 0;
    }
}

} // namespace

// The range check behind most accesses: the span has to lie within byteLength, and its first and
// last byte within instance memory. Callers hold the mutex, since binding and releasing change the
// value pointer. Size 0 is refused, as it has no last byte to test.
bool ProgramVariable::readable(quint32 position, quint32 size) const
{
    if (!value || position + size > byteLength || size == 0)
        return false;
    return plcIsInstanceMemory(value) && plcIsInstanceMemory(value + position + size - 1);
}

int ProgramVariable::readBit(quint32 bytePosition, int bit) const
{
    QMutexLocker lock(mutex);
    if (!readable(bytePosition, 1))
        return 0;
    // The bit number wraps within the byte: bit 9 reads bit 1 of the same byte, not of the next
    // one. A result of 0 may also mean that the byte was not readable.
    return (value[bytePosition] >> (bit & 7)) & 1;
}

// Copies with memcpy because a byte position need not be aligned for TYPE. A read that does not
// fit entirely gives 0, not a part: readU32(0) on a 2-byte variable returns 0.
#define PV_READ(NAME, TYPE)                                                                        \
    TYPE ProgramVariable::NAME(quint32 bytePosition) const                                         \
    {                                                                                              \
        QMutexLocker lock(mutex);                                                                 \
        TYPE v = 0;                                                                                \
        if (readable(bytePosition, sizeof(TYPE)))                                                  \
            std::memcpy(&v, value + bytePosition, sizeof(TYPE));                                   \
        return v;                                                                                  \
    }
PV_READ(readU8, quint8)
PV_READ(readU16, quint16)
PV_READ(readU32, quint32)
PV_READ(readU64, quint64)
PV_READ(readReal, float)
#undef PV_READ

void ProgramVariable::readAsLocked(void *out, int kind, quint32 bytePosition, int bit) const
{
    auto *o = static_cast<quint8 *>(out);
    if (kind == IecKind::Bool) {
        o[0] = readable(bytePosition, 1) ? quint8((value[bytePosition] >> (bit & 7)) & 1) : 0;
        return;
    }
    // The value is two signed bytes and is widened to four, so stored FF FF arrives as -1, FF FF
    // FF FF.
    if (kind == IecKind::Dt) {
        qint16 v = 0;
        if (readable(bytePosition, 2))
            std::memcpy(&v, value + bytePosition, 2);
        const qint32 wide = v;
        std::memcpy(o, &wide, 4);
        return;
    }
    const int width = widthOfKind(kind);
    if (width > 0) {
        // Cleared first, so the caller gets zeros rather than stale bytes when the value is not
        // readable.
        std::memset(o, 0, size_t(width));
        if (readable(bytePosition, quint32(width)))
            std::memcpy(o, value + bytePosition, size_t(width));
        return;
    }
    // Kinds without a fixed width are copied whole from the start, whatever the byte position;
    // `out` stays untouched when the value is not readable.
    if (readable(0, byteLength))
        std::memcpy(o, value, byteLength);
}

void ProgramVariable::readAs(void *out, int kind) const
{
    if (!out)
        return;
    QMutexLocker lock(mutex);
    readAsLocked(out, kind, 0, bitPosition);
}

void ProgramVariable::readValue(void *out, quint32 *length) const
{
    readAs(out, kind());
    // The length is the variable's byte length, reported even when nothing could be read.
    if (length)
        *length = byteLength;
}

bool ProgramVariable::readElement(void *out, quint32 bitOffset, int kind) const
{
    if (!out)
        return false;
    int readKind = kind;
    // Elements of these kinds are read as four plain bytes. For Dt this avoids the two-byte sign
    // extension that readAsLocked does for a whole variable.
    switch (kind) {
    case IecKind::Dword:
    case IecKind::Dint:
    case IecKind::Udint:
    case IecKind::Dt:
    case IecKind::Pointer:
        readKind = IecKind::Udint;
        break;
    default:
        // A kind without a width would copy the whole variable and ignore the offset, so it is
        // refused.
        if (kind != IecKind::Bool && widthOfKind(kind) == 0)
            return false;
    }
    QMutexLocker lock(mutex);
    // Bit offset 35 becomes byte 4, bit 3. The true that follows means the kind is supported; an
    // element outside the value still reads as 0.
    readAsLocked(out, readKind, bitOffset / 8, int(bitOffset % 8));
    return true;
}

QByteArray ProgramVariable::readValueBytes() const
{
    QMutexLocker lock(mutex);
    if (kind() == IecKind::Bool) {
        char on = 0;
        // A device bit sits at its bit position in a shared byte, while a Bool with its own buffer
        // is kept in bit 0.
        if (readable(0, 1))
            on = char((value[0] >> (isDeviceMapped(*this) ? (bitPosition & 7) : 0)) & 1);
        return QByteArray(1, on);
    }
    quint32 length = byteLength;
    // A cell here is four bytes even if the variable is declared shorter: a 2-byte variable at
    // 3072 yields 4 bytes. That is why the check below tests memory directly, as readable() would
    // refuse more than byteLength.
    if (isDeviceMapped(*this) && inTimerCounterValues(deviceAddress))
        length = 4;
    if (!value || !plcIsInstanceMemory(value) || !plcIsInstanceMemory(value + length - 1))
        return QByteArray(int(length), '\0');
    return QByteArray(reinterpret_cast<const char *>(value), int(length));
}

void ProgramVariable::writeBit(bool on, quint32 bytePosition, int bit)
{
    QMutexLocker lock(mutex);
    if (!readable(bytePosition, 1))
        return;
    // The byte is read, changed and written back under the lock, so that its other seven bits
    // survive.
    const quint8 mask = quint8(1u << (bit & 7));
    value[bytePosition] = on ? quint8(value[bytePosition] | mask) : quint8(value[bytePosition] & ~mask);
}

void ProgramVariable::writeAsLocked(const void *data, int kind)
{
    const auto *d = static_cast<const quint8 *>(data);
    if (kind == IecKind::Bool) {
        if (readable(0, 1)) {
            const quint8 mask = quint8(1u << (bitPosition & 7));
            value[0] = (d[0] & 1) ? quint8(value[0] | mask) : quint8(value[0] & ~mask);
        }
        return;
    }
    // A pointer holds a whole address of the instance memory, past 16 bits: all four bytes.
    const int width = widthOfKind(kind);
    // A kind wider than the variable writes nothing at all, since readable() refuses the span.
    if (width > 0) {
        if (readable(0, quint32(width)))
            std::memcpy(value, d, size_t(width));
        return;
    }
    // Copies byteLength bytes, so for these kinds the caller's data must be at least that long.
    if (readable(0, byteLength))
        std::memcpy(value, d, byteLength);
}

void ProgramVariable::writeAs(const void *data, int kind)
{
    if (!data)
        return;
    QMutexLocker lock(mutex);
    writeAsLocked(data, kind);
}

// The counterpart of readValueBytes: a Bool uses bit 0 of the first byte and ignores the rest, and
// other kinds need exactly byteLength bytes.
bool ProgramVariable::writeValueBytes(const quint8 *bytes, quint32 count)
{
    if (!bytes || count == 0)
        return false;
    QMutexLocker lock(mutex);
    if (kind() == IecKind::Bool) {
        if (!readable(0, 1))
            return false;
        const int bit = isDeviceMapped(*this) ? (bitPosition & 7) : 0;
        const quint8 mask = quint8(1u << bit);
        value[0] = (bytes[0] & 1) ? quint8(value[0] | mask) : quint8(value[0] & ~mask);
        return true;
    }
    if (isDeviceMapped(*this)) {
        const quint32 length = inTimerCounterValues(deviceAddress) ? 4 : byteLength;
        if (count != byteLength || !value || !plcIsInstanceMemory(value)
            || !plcIsInstanceMemory(value + length - 1))
            return false;
        std::memcpy(value, bytes, qMin(count, length));
        return true;
    }
    if (count != byteLength)
        return false;
    writeAsLocked(bytes, kind());
    return true;
}

// Writes by kind without the separate device case of writeValueBytes. The result tells whether the
// count matched, not whether the memory could be written.
bool ProgramVariable::writeRaw(const quint8 *bytes, quint32 count)
{
    if (!bytes || count != byteLength)
        return false;
    QMutexLocker lock(mutex);
    writeAsLocked(bytes, kind());
    return true;
}

void ProgramVariable::resetToInitial()
{
    if (!descriptor)
        return;
    QMutexLocker lock(mutex);
    const QByteArray &initial = descriptor->defaultValue;
    // Only the one bit is changed, because the other bits of a device byte belong to other
    // addresses. Without a default the bit is cleared.
    if (kind() == IecKind::Bool && isDeviceMapped(*this) && deviceAddress != 0) {
        if (!readable(0, 1))
            return;
        const bool on = descriptor->hasDefault && !initial.isEmpty() && (initial[0] & 1);
        const quint8 mask = quint8(1u << (bitPosition & 7));
        value[0] = on ? quint8(value[0] | mask) : quint8(value[0] & ~mask);
        return;
    }
    if (!readable(0, byteLength))
        return;
    // A shorter default is padded with zeros: 2 default bytes in a 4-byte variable leave the last
    // two 0. A default longer than the variable is not used; an own buffer is then zeroed, while a
    // device-mapped value keeps its content.
    if (descriptor->hasDefault && quint32(initial.size()) <= byteLength) {
        std::memset(value, 0, byteLength);
        std::memcpy(value, initial.constData(), size_t(initial.size()));
    } else if (hasOwnBuffer(storageClass())) {
        std::memset(value, 0, byteLength);
    }
}

// The address counts bits for a Bool and bytes for other kinds. Address 19 of a Bool is byte 2,
// bit 3, and arrives as a whole byte of 0 or 1. Device-mapped variables are skipped, as their
// value already is device memory.
void ProgramVariable::loadFromDevice(quint32 address)
{
    QMutexLocker lock(mutex);
    if (!hasOwnBuffer(storageClass()))
        return;
    const quint8 *memory = plcBitMemory();
    const int k = kind();
    if (k == IecKind::Bool) {
        if (readable(0, 1) && address < quint32(plcMemorySize()) * 8)
            value[0] = quint8((memory[address / 8] >> (address % 8)) & 1);
        return;
    }
    if (k == IecKind::Pointer) {
        const quint16 a = quint16(address);
        if (readable(0, 2))
            std::memcpy(value, &a, 2);
        return;
    }
    quint32 width = quint32(widthOfKind(k));
    if (k == IecKind::String || k == IecKind::Dt || k == IecKind::Array || k == IecKind::Struct)
        width = byteLength;
    // The sum is taken in 64 bits, so an address near the top of the 32-bit range cannot wrap and
    // pass the check.
    if (width == 0 || !readable(0, width) || quint64(address) + width > quint64(plcMemorySize()))
        return;
    std::memcpy(value, memory + address, width);
}

void ProgramVariable::storeToDevice()
{
    const int cls = storageClass();
    if (cls != StorageClass::CopiedOut && cls != StorageClass::CopiedOut7)
        return;
    QMutexLocker lock(mutex);
    if (!readable(0, byteLength))
        return;
    // Address 0 stands for no device target; the value then goes to the linked variable, provided
    // both have the same length. bindAddress clears the link, so it has to be set after binding.
    if (deviceAddress == 0) {
        if (linked && linked != this && linked->byteLength == byteLength && linked->value
            && plcIsInstanceMemory(linked->value))
            std::memcpy(linked->value, value, byteLength);
        return;
    }
    quint8 *memory = plcBitMemory();
    const int k = kind();
    if (k == IecKind::Bool) {
        if (deviceAddress < quint32(plcMemorySize()) * 8) {
            const quint8 mask = quint8(1u << (deviceAddress % 8));
            quint8 &byte = memory[deviceAddress / 8];
            byte = (value[0] & 1) ? quint8(byte | mask) : quint8(byte & ~mask);
        }
        return;
    }
    quint32 width = quint32(widthOfKind(k));
    // Capped at byteLength, the span checked above, so that the copy never reads past the
    // variable's value.
    if (k == IecKind::String || k == IecKind::Dt || k == IecKind::Array || k == IecKind::Struct
        || width > byteLength)
        width = byteLength;
    if (width == 0 || quint64(deviceAddress) + width > quint64(plcMemorySize()))
        return;
    std::memcpy(memory + deviceAddress, value, width);
}

VarDescriptor *internVarDescriptor(int kind, quint32 bitLength, bool retained, int storageClass,
                                   const char *defaultText, bool external)
{
    QByteArray initial;
    // Missing, empty or unparsable text all mean no default. The search below then ignores the
    // default bytes, so such descriptors still match.
    const bool hasDefault = defaultText && *defaultText && parseHexByteList(defaultText, &initial);
    QMutexLocker lock(&g_poolMutex);
    // An equal descriptor is shared and gains one use, so a descriptor must not be changed once
    // interned: that would alter every variable on it. Each call is to be paired with one
    // releaseVarDescriptor.
    for (VarDescriptor *d : liveDescriptors()) {
        if (d->kind == kind && d->bitLength == bitLength && d->storageClass == storageClass
            && d->retained == quint8(retained) && d->externalAccess == quint8(external)
            && d->hasDefault == hasDefault && (!hasDefault || d->defaultValue == initial)) {
            ++d->useCount;
            return d;
        }
    }
    bool fromHeap = false;
    VarDescriptor *d = descriptorPool().take(&fromHeap);
    if (!d)
        return nullptr;
    d->fromHeap = fromHeap;
    d->kind = quint8(kind);
    d->bitLength = bitLength;
    d->storageClass = quint8(storageClass);
    d->retained = retained ? 1 : 0;
    d->externalAccess = external ? 1 : 0;
    d->hasDefault = hasDefault;
    d->defaultValue = initial;
    d->useCount = 1;
    liveDescriptors().append(d);
    return d;
}

void releaseVarDescriptor(VarDescriptor *descriptor)
{
    if (!descriptor)
        return;
    QMutexLocker lock(&g_poolMutex);
    if (descriptor->useCount > 1) {
        --descriptor->useCount;
        return;
    }
    // Leaves the list before it is destroyed; otherwise the next search would compare against a
    // dead object.
    liveDescriptors().removeAll(descriptor);
    descriptorPool().give(descriptor, descriptor->fromHeap);
}

namespace {

// Stores the descriptor without adding to its use count, so the caller's use has to outlast the
// variable.
ProgramVariable *takeVariable(VarDescriptor *descriptor)
{
    QMutexLocker lock(&g_poolMutex);
    bool fromHeap = false;
    ProgramVariable *v = variablePool().take(&fromHeap);
    if (!v)
        return nullptr;
    v->fromHeap = fromHeap;
    v->descriptor = descriptor;
    v->byteLength = bytesOf(descriptor->bitLength);
    return v;
}

// Takes no lock and checks no range: it runs on a variable just created, whose value must have
// room for byteLength bytes.
void setInitialValue(ProgramVariable *v)
{
    if (!v->value)
        return;
    std::memset(v->value, 0, v->byteLength);
    const VarDescriptor *descriptor = v->descriptor;
    if (descriptor->hasDefault && quint32(descriptor->defaultValue.size()) <= v->byteLength)
        std::memcpy(v->value, descriptor->defaultValue.constData(), size_t(descriptor->defaultValue.size()));
}

} // namespace

quint32 ownValueBytes(const VarDescriptor *descriptor)
{
    return descriptor && hasOwnBuffer(descriptor->storageClass) ? bytesOf(descriptor->bitLength) : 0;
}

// Classes without a buffer get a null value here; for a device variable bindAddress supplies it
// later.
ProgramVariable *createProgramVariable(VarDescriptor *descriptor)
{
    ProgramVariable *v = descriptor ? takeVariable(descriptor) : nullptr;
    if (v && ownValueBytes(descriptor) > 0) {
        v->value = static_cast<quint8 *>(heapAlloc(v->byteLength));
        setInitialValue(v);
    }
    return v;
}

ProgramVariable *createPackedProgramVariable(VarDescriptor *descriptor, quint8 *value)
{
    ProgramVariable *v = descriptor ? takeVariable(descriptor) : nullptr;
    if (v) {
        // Marks the bytes as the record's, which keeps releaseProgramVariable from freeing them
        // one variable at a time.
        v->packedValue = true;
        v->value = value;
        setInitialValue(v);
    }
    return v;
}

void releaseProgramVariable(ProgramVariable *variable)
{
    if (!variable)
        return;
    {
        QMutexLocker lock(variable->mutex);
        // Only a buffer allocated for this variable goes back to the heap. A device value points
        // into device memory, and a packed one into the middle of its record's block.
        if (hasOwnBuffer(variable->storageClass()) && !variable->packedValue)
            heapFree(variable->value);
        variable->value = nullptr;
    }
    // The variable's mutex was let go at the end of the block above, so the two locks are not held
    // together.
    QMutexLocker lock(&g_poolMutex);
    variablePool().give(variable, variable->fromHeap);
}

void bindAddress(ProgramVariable *variable, quint32 address)
{
    if (!variable)
        return;
    QMutexLocker lock(variable->mutex);
    variable->deviceAddress = address;
    variable->linked = nullptr;
    // Other classes just record the address, for storeToDevice to use. A device Bool is split:
    // address 100 gives byte 12 and bit position 4.
    if (variable->storageClass() == StorageClass::Device) {
        const bool isBool = variable->kind() == IecKind::Bool;
        const quint32 byte = isBool ? address / 8 : address;
        if (byte < quint32(plcMemorySize()))
            variable->value = plcBitMemory() + byte;
        if (isBool)
            variable->bitPosition = quint8(address % 8);
    }
}

quint8 *variableData(const ProgramVariable *variable)
{
    return variable ? variable->value : nullptr;
}

qint64 variableBitAddress(const ProgramVariable *variable)
{
    if (!variable || !variable->value || !plcIsInstanceMemory(variable->value))
        return -1;
    // Reverses the split made by bindAddress: byte 12 and bit position 4 give 100 again. -1 stands
    // for a value that is null or outside instance memory.
    return qint64(variable->value - plcBitMemory()) * 8 + (variable->bitPosition & 7);
}

// Counts pool slots only; descriptors that overflowed to the host's heap are not included.
int descriptorPoolInUse()
{
    QMutexLocker lock(&g_poolMutex);
    return descriptorPool().inUse();
}

int variablePoolInUse()
{
    QMutexLocker lock(&g_poolMutex);
    return variablePool().inUse();
}
