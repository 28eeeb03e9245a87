/*
 * Holds a PLC variable's name, type, address, current value and initial value, and turns them into
 * text, XML and write requests. The type fixes how many value bytes there are: setDataType resizes
 * the stored bytes, and the byte setters write within that size without growing it. m_lock guards
 * the type and the current value, while the setters of name, address and initial value do not take
 * it. Initial values enter as literal text, are parsed against the type, and are stored together
 * with the display format of each literal. The free functions translate variable kinds, detect
 * literal formats and build big-endian records from a variable.
 */
#include "PLC_Var.h"
#include "TextMemo.h"

#include <atomic>
#include <cstring>

#include "OperandSyntax.h"
#include "PLC.h"
#include "TypeTable.h"
#include "TypeText.h"
#include "ValueLiteral.h"
#include "ValueText.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <array>
#include <cstring>
#include <thread>

namespace K = PLC_TypeKind;

// Runs during static initialisation, so queued signals and QVariants can carry both types by name
// before any variable is made. The comma operator runs both registrations and keeps the second id.
static const int plcVarMetaTypes = (qRegisterMetaType<PLC_VAR_PTR>("PLC_VAR_PTR"),
                                    qRegisterMetaType<std::vector<PLC_VAR_PTR>>("std::vector<PLC_VAR_PTR>"));

namespace {

// Takes both locks without deadlock: lock one, try the other, and on failure
// release, yield and start again with the other one.
class TwoLocks
{
public:
    // The two mutexes must be different ones; locking one object against itself would never
    // succeed. Callers therefore compare the addresses of the two variables first.
    TwoLocks(std::mutex &a, std::mutex &b) : m_a(a), m_b(b)
    {
        std::mutex *first = &a;
        std::mutex *second = &b;
        while (true) {
            first->lock();
            if (second->try_lock())
                return;
            first->unlock();
            std::this_thread::yield();
            // After the swap the next round blocks on the mutex that was just busy, so the thread
            // waits for it instead of polling it.
            std::swap(first, second);
        }
    }
    ~TwoLocks()
    {
        // Both mutexes are held whichever was taken first, so the release needs no record of the
        // order.
        m_a.unlock();
        m_b.unlock();
    }
    TwoLocks(const TwoLocks &) = delete;
    TwoLocks &operator=(const TwoLocks &) = delete;

private:
    std::mutex &m_a;
    std::mutex &m_b;
};

// Values cross threads: a copy that shares no data with the variable keeps
// reference counts out of the picture.
QByteArray ownCopy(const QByteArray &bytes)
{
    // The constructor from pointer and length copies the bytes, whereas returning the argument
    // itself would only add a reference to the same data.
    return QByteArray(bytes.constData(), bytes.size());
}

// Zero bytes of a size. The common sizes share one array each: most variables are made and
// dropped without ever holding a value of their own, and a write makes the copy (the count of
// a shared array is atomic, so this holds across threads too).
QByteArray zeroBytes(int size)
{
    // Sizes 0 to 8 cover scalars up to 64 bits, hence nine arrays. A size of 9 or more gets an
    // array of its own.
    constexpr int kShared = 8;
    static const std::array<QByteArray, kShared + 1> shared = [] {
        std::array<QByteArray, kShared + 1> arrays;
        for (int i = 0; i <= kShared; ++i)
            arrays[size_t(i)] = QByteArray(i, '\0');
        return arrays;
    }();
    return size >= 0 && size <= kShared ? shared[size_t(size)] : QByteArray(size, '\0');
}

// Keeps the leading bytes. Growing from 2 to 4 bytes appends two zero bytes, and shrinking from 4
// to 2 drops the last two. An unchanged size returns the same shared data.
QByteArray resized(const QByteArray &bytes, int size)
{
    if (bytes.size() == size)
        return bytes;
    if (bytes.isEmpty() && size > 0)
        return zeroBytes(size);
    if (size > bytes.size()) {
        QByteArray result(size, '\0');
        if (!bytes.isEmpty())
            std::memcpy(result.data(), bytes.constData(), size_t(bytes.size()));
        return result;
    }
    return bytes.left(size);
}

// Area letters and number of a device address; symbols and constants have none.
void readAddressParts(const QString &text, bool kn, QString *area, qint32 *number)
{
    // With the Kn form the first two characters go, so K4M100 is read as M100. A word bit such as
    // D10.3 is then cut at the point to D10.
    QString t = text;
    if (kn)
        t = t.mid(2);
    if (isWordBitOperand(t))
        t = t.left(t.indexOf(QLatin1Char('.')));
    // The last two tests look at the whole text, as t has lost its prefix or bit number by now. A
    // text that matches no shape leaves both outputs as the caller set them.
    if (isWordOperand(t) || isBRegisterOperand(t) || isBitOperand(t) || isTimerCounterOperand(t) || hasZIndex(t)
        || hasVIndex(t) || isKnOperand(text) || isWordBitOperand(text)) {
        *area = operandArea(t);
        *number = operandNumber(t);
    }
}

struct AddressParts
{
    QString area;
    qint32 number = 0;
};

void deriveAddressParts(const QString &text, qint32 typeKind, QString *area, qint32 *number)
{
    // Clearing first means that an empty text or a Const ends with no area and number 0 instead of
    // the parts of an earlier address.
    area->clear();
    *number = 0;
    if (text.isEmpty() || typeKind == K::Const)
        return;
    // A compile sets the same few addresses on thousands of temporaries, and reading the
    // operand shapes is the costly part; the parts depend on the text and the Kn form only.
    // One table per thread, as variables are made on the monitor threads too. A table that fills
    // starts again: it holds the texts of a block of several thousand lines, so that the block's
    // next build finds them.
    constexpr int kMostRemembered = 16384;
    thread_local TextMemo<AddressParts> remembered[2] = {TextMemo<AddressParts>(kMostRemembered),
                                                         TextMemo<AddressParts>(kMostRemembered)};
    // The two tables stay apart because the same text gives different parts with and without the
    // Kn prefix being cut off.
    const bool kn = typeKind == K::Kn;
    const AddressParts &parts = remembered[kn ? 1 : 0].get(text, [&] {
        AddressParts read;
        readAddressParts(text, kn, &read.area, &read.number);
        return read;
    });
    *area = parts.area;
    *number = parts.number;
}

} // namespace

// The owner is kept as a plain pointer, but its name is copied at this moment. A null owner gives
// an empty owner name.
PLC_Var::PLC_Var(PLC *owner, const QString &name, const PLC_DataType &type)
    : m_name(name), m_owner(owner), m_ownerName(owner ? owner->name : QString())
{
    init(name, type);
}

PLC_Var::PLC_Var(PLC *owner, const QString &name, qint32 typeKind)
    : PLC_Var(owner, name, ::typeForKind(typeKind))
{
}

PLC_Var::PLC_Var(const QString &name)
    : m_name(name)
{
    init(name, PLC_DataType::invalid());
}

PLC_Var::PLC_Var(const QString &name, qint32 varKind)
    : PLC_Var(name)
{
    m_kind = varKind;
}

// Does not go through init. Members initialise in declaration order, so m_value has to be declared
// before m_initialValue in the class. Both start out sharing one zero array until either is
// written.
PLC_Var::PLC_Var(const QString &name, qint32 varKind, const PLC_DataType &type)
    : m_name(name), m_kind(varKind), m_type(type), m_typeKind(type.kind()), m_value(zeroBytes(type.byteSize())),
      m_initialValue(m_value)
{
}

// A QObject cannot be copied, so the base starts fresh, without the other's parent or connections.
// The owner is copied here because the assignment leaves it alone. With the name already set,
// setName inside the assignment sees no change and counts no rename.
PLC_Var::PLC_Var(const PLC_Var &other)
    : QObject(), m_name(other.m_name), m_owner(other.m_owner), m_ownerName(other.m_ownerName)
{
    *this = other;
}

PLC_Var::~PLC_Var() = default;

namespace {

// One count for the variables of the whole process, atomic because they are made on several
// threads.
std::atomic<quint64> renames{0};

} // namespace

void PLC_Var::setName(const QString &name)
{
    // Setting the same name again must not count as a rename. Constructors fill m_name before init
    // calls setName, so making a variable does not count either.
    if (name == m_name)
        return;
    m_name = name;
    ++renames;
}

// Two equal results mean that no existing variable changed its name between the calls. The number
// does not tell which variable was renamed.
quint64 PLC_Var::nameRevision()
{
    return renames.load();
}

void PLC_Var::init(const QString &name, const PLC_DataType &type)
{
    setName(name);
    std::lock_guard<std::mutex> locker(m_lock);
    m_type = type;
    m_typeKind = m_type.kind();
    // A Const leaves both arrays as they are, empty on construction. setValueBytes then copies
    // nothing, because it never grows the value.
    if (type.kind() != K::Const) {
        m_value = zeroBytes(type.byteSize());
        m_initialValue = m_value;
    }
}

// The owner, the owner's name and the not-monitored flag remain those of this variable; the
// assignment does not touch them.
PLC_Var &PLC_Var::operator=(const PLC_Var &other)
{
    // Needed for more than speed: with both sides the same object, TwoLocks would be given one
    // mutex twice.
    if (this == &other)
        return *this;
    TwoLocks locks(m_lock, other.m_lock);
    m_initialValue = ownCopy(other.m_initialValue);
    m_initialFormats = other.m_initialFormats;
    m_value = ownCopy(other.m_value);
    // setName takes no lock itself, so it can be called while both are held.
    setName(other.m_name);
    m_comment = other.m_comment;
    // The address parts derive under this variable's type as it was before.
    m_address = other.m_address;
    deriveAddressParts(m_address, m_type.kind(), &m_areaLetters, &m_addressNumber);
    m_type = other.m_type;
    m_typeKind = m_type.kind();
    m_nvm = other.m_nvm;
    m_externalAccess = other.m_externalAccess;
    m_isPeer = other.m_isPeer;
    m_valid = other.m_valid;
    m_period = other.m_period;
    m_timeout = other.m_timeout;
    m_commTimeout = other.m_commTimeout;
    m_kind = other.m_kind;
    m_id = other.m_id;
    m_references = other.m_references;
    return *this;
}

// Compares what defines the variable and its value. Owner, initial formats, period, timeouts, peer
// and validity flags do not count, so two variables that differ only in these are equal.
bool PLC_Var::operator==(const PLC_Var &other) const
{
    if (this == &other)
        return true;
    TwoLocks locks(m_lock, other.m_lock);
    return m_value == other.m_value && m_name == other.m_name && m_comment == other.m_comment
           && m_address == other.m_address && m_kind == other.m_kind && m_id == other.m_id
           && m_type.equals(other.m_type) && m_initialValue == other.m_initialValue && m_nvm == other.m_nvm
           && m_references == other.m_references;
}

// The parts are read under the type the variable has now, and setDataType does not read them
// again. Set a Kn or Const type before the address, since those two kinds change the result.
void PLC_Var::setAddress(const QString &text)
{
    m_address = text;
    deriveAddressParts(text, typeKind(), &m_areaLetters, &m_addressNumber);
}

// Stores the parts as given, without checking them against the text.
void PLC_Var::setAddress(const QString &text, const QString &area, qint32 number)
{
    m_address = text;
    m_areaLetters = area;
    m_addressNumber = number;
}

PLC_DataType PLC_Var::dataType() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_type;
}

// Reads the kept copy of the kind, without m_lock, so it also works where the lock is held. Code
// that changes m_type must update m_typeKind with it.
qint32 PLC_Var::typeKind() const
{
    return m_typeKind;
}

void PLC_Var::setDataType(const PLC_DataType &type)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_type = type;
    m_typeKind = m_type.kind();
    // Both are mostly the same zero bytes: sized once, they stay shared until one is written.
    const bool same = m_initialValue.isNull() == m_value.isNull() && m_initialValue == m_value;
    // The old bytes survive a type change as raw bytes, not as a converted number: going from 4
    // bytes to 2 keeps the first two.
    m_value = resized(m_value, type.byteSize());
    // An initial value that was cleared comes back here as zero bytes of the new size.
    // m_initialFormats stays empty, and that is what initialValueText and writeXml go by to tell
    // that none is set.
    m_initialValue = same ? m_value : resized(m_initialValue, type.byteSize());
}

void PLC_Var::setTypeKind(qint32 kind)
{
    setDataType(::typeForKind(kind));
}

void PLC_Var::addReference(const QString &location, const QString &position)
{
    m_references.insert({location, position});
}

void PLC_Var::removeReference(const QString &location, const QString &position)
{
    if (location.isEmpty() || position.isEmpty())
        return;
    m_references.erase({location, position});
}

QByteArray PLC_Var::valueBytes() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return ownCopy(m_value);
}

int PLC_Var::valueSize() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_value.size();
}

// The value keeps its size. Four bytes given to a 2-byte value are cut to two; two bytes given to
// a 4-byte value replace the first two and leave the rest.
void PLC_Var::setValueBytes(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    const int count = qMin(bytes.size(), m_value.size());
    m_value.replace(0, count, bytes.constData(), count);
}

// Unlike setValueBytes, input longer than the value changes nothing at all. Shorter input still
// replaces just the front.
void PLC_Var::setValueBytesIfFits(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_value.size() >= bytes.size())
        m_value.replace(0, bytes.size(), bytes);
}

// Writes only if both kind and length match exactly, and otherwise returns false with the value
// unchanged. The kind is compared as 16 bits, the width appendWriteRequest also gives it; the
// highest kind code, 0xffff, just fits.
bool PLC_Var::setValueBytesOfKind(quint16 kind, const char *bytes, int length)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (quint16(m_type.kind()) != kind || m_value.size() != length)
        return false;
    // The test keeps a null pointer with length 0 away from memcpy. data() detaches the array
    // first, so the write does not reach other variables sharing the same zero bytes.
    if (length > 0)
        std::memcpy(m_value.data(), bytes, size_t(length));
    return true;
}

void PLC_Var::setFirstValueByte(char byte)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_value.isEmpty())
        m_value[0] = byte;
}

// The first argument is the new state, the second says which bit. Number 10 becomes bit 2 of byte
// 1, mask 0x04. Numbers outside 0 to 15 are ignored.
void PLC_Var::setValueBit(int bit, int number)
{
    std::lock_guard<std::mutex> locker(m_lock);
    int index = 0;
    if (number >= 0 && number <= 7) {
        index = 0;
    } else if (number >= 8 && number <= 15) {
        index = 1;
        number -= 8;
    } else {
        return;
    }
    // A one-byte value has no bits 8 to 15, so setting one of them does nothing.
    if (m_value.size() <= index)
        return;
    const quint8 mask = quint8(1u << number);
    quint8 byte = quint8(m_value.at(index));
    byte = bit ? quint8(byte | mask) : quint8(byte & ~mask);
    m_value[index] = char(byte);
}

// Builds id, length and value, the first two as 16-bit big-endian numbers. Id 5 with the bytes 01
// 02 gives 00 05 00 02 01 02. Only the low 16 bits of id and length are kept.
QByteArray PLC_Var::idValueRecord() const
{
    const QByteArray value = valueBytes();
    QByteArray record;
    appendBE16(record, quint32(m_id) & 0xffffu);
    appendBE16(record, quint32(value.size()));
    record.append(value);
    return record;
}

// Takes the bytes as they are, without fitting them to the type. An empty format list makes the
// variable count as having no initial value.
void PLC_Var::setInitialValue(const QByteArray &bytes, const QList<qint32> &formats)
{
    m_initialValue = bytes;
    m_initialFormats = formats;
}

void appendReturnVariable(std::vector<PLC_VAR_PTR> &variables, const QString &functionName, qint32 typeKind)
{
    auto result = std::make_shared<PLC_Var>(functionName, PLC_VarKind::ReturnValue);
    result->setTypeKind(typeKind);
    // The id is the index the variable is about to get, so it must be read before push_back.
    result->setId(int(variables.size()));
    variables.push_back(result);
}

// Matches the exact, untranslated spellings that varKindNames returns; any other text, including
// other letter case, gives Unknown.
qint32 varKindFromName(const QString &text)
{
    static const QMap<QString, qint32> kinds = {
        {QStringLiteral("Input"), PLC_VarKind::Input},   {QStringLiteral("Output"), PLC_VarKind::Output},
        {QStringLiteral("InOut"), PLC_VarKind::InOut},   {QStringLiteral("Static"), PLC_VarKind::Static},
        {QStringLiteral("Temp"), PLC_VarKind::Temp},     {QStringLiteral("Constant"), PLC_VarKind::Constant},
    };
    return kinds.value(text, PLC_VarKind::Unknown);
}

// Ignores letter case and accepts two spellings for some kinds: io and inout both give InOut, var
// and static both give Static.
qint32 varKindFromSectionName(const QString &text)
{
    static const QMap<QString, qint32> kinds = {
        {QStringLiteral("input"), PLC_VarKind::Input},   {QStringLiteral("output"), PLC_VarKind::Output},
        {QStringLiteral("io"), PLC_VarKind::InOut},      {QStringLiteral("inout"), PLC_VarKind::InOut},
        {QStringLiteral("static"), PLC_VarKind::Static}, {QStringLiteral("var"), PLC_VarKind::Static},
        {QStringLiteral("temp"), PLC_VarKind::Temp},     {QStringLiteral("const"), PLC_VarKind::Constant},
    };
    return kinds.value(text.toLower(), PLC_VarKind::Unknown);
}

// The result is translated for display, so it cannot be fed back to varKindFromName; varKindNames
// has the fixed names for that.
QString varKindText(qint32 kind)
{
    switch (kind) {
    case PLC_VarKind::Input:
        return QCoreApplication::translate("QObject", "Input");
    case PLC_VarKind::Output:
        return QCoreApplication::translate("QObject", "Output");
    case PLC_VarKind::InOut:
        return QCoreApplication::translate("QObject", "InOut");
    case PLC_VarKind::Static:
        return QCoreApplication::translate("QObject", "Static");
    case PLC_VarKind::Temp:
        return QCoreApplication::translate("QObject", "Temp");
    case PLC_VarKind::Constant:
        return QCoreApplication::translate("QObject", "Constant");
    case PLC_VarKind::FbInstance:
        return QCoreApplication::translate("QObject", "Function block FB");
    default:
        return QCoreApplication::translate("QObject", "Unknown");
    }
}

QStringList varKindNames()
{
    return {QStringLiteral("Input"), QStringLiteral("Output"), QStringLiteral("InOut"),
            QStringLiteral("Static"), QStringLiteral("Temp"), QStringLiteral("Constant")};
}

// High byte first. Bits above the lowest 16 are dropped, so 0x12345 is appended as 23 45.
void appendBE16(QByteArray &bytes, quint32 value)
{
    bytes.append(char((value >> 8) & 0xff));
    bytes.append(char(value & 0xff));
}

void appendBE32(QByteArray &bytes, quint32 value)
{
    bytes.append(char((value >> 24) & 0xff));
    bytes.append(char((value >> 16) & 0xff));
    bytes.append(char((value >> 8) & 0xff));
    bytes.append(char(value & 0xff));
}

// Reads the first two bytes and ignores the rest. Short input gives 0, which only ok tells apart
// from a real zero.
quint16 readBE16(const QByteArray &bytes, bool *ok)
{
    if (bytes.size() < 2) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    // The casts to quint8 matter where char is signed: without them a low byte of F0 would spread
    // its sign over the high byte. The bytes 01 F0 give 496.
    return quint16(quint8(bytes.at(0)) << 8 | quint8(bytes.at(1)));
}

void PLC_Var::setNotMonitored(bool on)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_notMonitored = on;
}

bool PLC_Var::isNotMonitored() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_notMonitored;
}

// Lets a caller find out whether emitting the signal would reach anyone. The query is a protected
// QObject member, so it has to be made from inside the class.
bool PLC_Var::hasWriteReceiver() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&PLC_Var::modfiyvalue));
}

QString PLC_Var::valueText(qint32 format) const
{
    // Held to the end, so the code below uses m_type and m_value directly. Calling dataType() or
    // valueBytes() here would lock the same non-recursive mutex again.
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_notMonitored)
        return tr("not monitored");
    const qint32 kind = m_type.kind();
    if (kind == K::Reference || kind == K::Struct)
        return QStringLiteral("{...}");
    if (kind == K::Array) {
        QStringList texts;
        for (const PLC_TypeMember &member : m_type.members()) {
            // Two elements are enough for the short form: an INT array holding 5, 6 and 7 shows as
            // {5, 6, ...}.
            if (texts.size() == 2)
                break;
            if (!member.isNamed())
                continue;
            const ValueSlice slice = subValue(m_value, m_type, {member.name()});
            texts.append(formatValueBytes(slice.bytes, member.type(), format));
        }
        if (texts.isEmpty())
            return QStringLiteral("{...}");
        const QString joined = texts.join(QStringLiteral(", "));
        return m_type.members().size() > 2 ? QStringLiteral("{%1, ...}").arg(joined) : QStringLiteral("{%1}").arg(joined);
    }
    const QString text = formatScalarValue(m_value, kind, format);
    // Shortens a long bracketed list only; other long texts, such as strings without brackets, are
    // returned whole.
    if (text.size() > 50 && text.startsWith(QLatin1Char('[')) && text.contains(QLatin1Char(']'))) {
        int commas = 0;
        for (int i = 0; i < text.size(); ++i) {
            // Counts commas and cuts at the third, which keeps the first three items complete.
            if (text.at(i) == QLatin1Char(',') && ++commas == 3)
                return text.left(i) + QStringLiteral(", ...]");
        }
        // Reached with fewer than three commas: 45 characters plus the four of the ending stay
        // under the limit of 50.
        return text.left(45) + QStringLiteral("...]");
    }
    return text;
}

QString PLC_Var::valueHtml() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_notMonitored)
        return tr("not monitored");
    QString text = formatScalarValue(m_value, m_type.kind(), ValueDisplayFormat::Dec);
    // The inserted tag contains no space, so the next replacement leaves it whole. Hard spaces
    // keep runs of blanks that HTML would collapse.
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    text.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return text;
}

QString PLC_Var::initialValueText() const
{
    if (m_initialFormats.isEmpty())
        return QString();
    // The first format serves for the whole value, also when setInitialValueList stored one per
    // leaf.
    return formatValueBytes(m_initialValue, dataType(), m_initialFormats.first());
}

bool PLC_Var::parseInitialText(const QString &text)
{
    bool ok = false;
    const QByteArray bytes = parseValueLiteral(text, dataType(), &ok);
    if (!ok) {
        // A text that does not parse also discards the previous initial value. Bytes and formats
        // are cleared together, as the readers take the formats as the sign that a value is set.
        m_initialValue.clear();
        m_initialFormats.clear();
        return false;
    }
    m_initialValue = bytes;
    m_initialFormats = {detectLiteralFormat(text)};
    return true;
}

bool PLC_Var::setInitialValueText(const QString &text)
{
    // Empty text is a valid request for no initial value and succeeds without reaching the parser.
    if (text.isEmpty()) {
        m_initialValue.clear();
        m_initialFormats.clear();
        return true;
    }
    return parseInitialText(text);
}

// Differs from setInitialValueText for empty text, which goes to the parser here, so the parser
// decides whether it succeeds.
bool PLC_Var::replaceInitialValueText(const QString &text)
{
    m_initialValue.clear();
    m_initialFormats.clear();
    return parseInitialText(text);
}

namespace {

// The member path of each leaf of an ARRAY or STRUCT type, in the order of its leaf types.
void collectLeafPaths(const PLC_DataType &type, const QStringList &prefix, QList<QStringList> &paths)
{
    // A scalar is its own leaf: called with an empty prefix it yields one empty path, so a list of
    // one item also fits a scalar variable. A container without named members yields none.
    if (type.kind() != K::Array && type.kind() != K::Struct) {
        paths.append(prefix);
        return;
    }
    for (const PLC_TypeMember &member : type.members()) {
        // Goes depth first. A structure of an INT and a two-element array gives three paths: the
        // INT, then the two elements.
        if (member.isNamed())
            collectLeafPaths(member.type(), prefix + QStringList{member.name()}, paths);
    }
}

} // namespace

// Each item lands where its leaf lies in the value (BOOLs of a packed array as bits), as the
// value's readers take it: the table, the download's initial values, the compiled initialisation.
bool PLC_Var::setInitialValueList(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Splits at every comma, so an item cannot contain one itself, not even inside quotes.
    const QStringList parts = text.split(QLatin1Char(','));
    const PLC_DataType type = dataType();
    QList<QStringList> paths;
    collectLeafPaths(type, QStringList(), paths);
    // There must be exactly one item per leaf. This refusal leaves the earlier initial value in
    // place, while a bad item further down clears it.
    if (parts.size() != paths.size())
        return false;
    m_initialValue = QByteArray(type.byteSize(), '\0');
    m_initialFormats.clear();
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const QString item = parts.at(i).trimmed();
        const ValueSlice leaf = subValue(m_initialValue, type, paths.at(i));
        // A path that finds no type leaves ok false, and the list is then refused like one with a
        // bad literal.
        const QByteArray bytes = leaf.type ? parseValueLiteral(item, *leaf.type, &ok) : QByteArray();
        if (!ok) {
            m_initialValue.clear();
            m_initialFormats.clear();
            return false;
        }
        m_initialValue = withSubValue(m_initialValue, type, paths.at(i), bytes);
        m_initialFormats.append(detectLiteralFormat(item));
    }
    return true;
}

void PLC_Var::writeXml(QXmlStreamWriter &writer) const
{
    const PLC_DataType type = dataType();
    writer.writeStartElement(QStringLiteral("Var"));
    writer.writeAttribute(QStringLiteral("Name"), m_name);
    writer.writeAttribute(QStringLiteral("Id"), QString::number(m_id));
    writer.writeAttribute(QStringLiteral("Nvm"), m_nvm ? QStringLiteral("true") : QStringLiteral("false"));
    // A return value is written with the Output code, so the file does not distinguish the two.
    writer.writeAttribute(QStringLiteral("Attr"),
                          QString::number(m_kind == PLC_VarKind::ReturnValue ? PLC_VarKind::Output : m_kind));
    writer.writeAttribute(QStringLiteral("Type"), QString::number(type.kind()));
    writer.writeAttribute(QStringLiteral("Len"), QString::number(type.bitSize()));
    // The default is left out if none was set or if its bytes give no text under this type.
    if (!m_initialFormats.isEmpty()
        && !formatValueBytes(m_initialValue, type, m_initialFormats.first()).isEmpty()) {
        QStringList hex;
        // Each byte becomes two hex digits, so 10 and 255 are stored as 0a,ff. The cast to quint8
        // keeps a negative char from printing as a larger number.
        for (char byte : m_initialValue)
            hex.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')));
        writer.writeStartElement(QStringLiteral("DefV"));
        writer.writeAttribute(QStringLiteral("Id"), QString::number(m_id));
        writer.writeAttribute(QStringLiteral("Value"), hex.join(QLatin1Char(',')));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool instanceOutState(const PLC_VAR_PTR &variable)
{
    if (!variable)
        return false;
    const PLC_DataType type = variable->dataType();
    const ValueSlice slice = subValue(variable->valueBytes(), type, {QStringLiteral("Out")});
    // The state is bit 0 of the first byte; an empty slice counts as off.
    return !slice.bytes.isEmpty() && (quint8(slice.bytes.at(0)) & 1);
}

qint32 detectLiteralFormat(const QString &text)
{
    using namespace ValueDisplayFormat;
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return Dec;
    // Tested before the one-letter prefixes below, as these literals name their format in front of
    // the #.
    for (const char *prefix : {"T#", "TIME#", "D#", "DATE#", "TOD#", "TIME_OF_DAY#", "DT#", "DATE_AND_TIME#"}) {
        if (t.startsWith(QLatin1String(prefix)))
            return ValueDisplayFormat::Time;
    }
    // Finds the base at the start or after a type name, as in 16#FF and INT#16#FF. Base 8 has no
    // display format of its own here and gives Dec.
    static const QRegularExpression based(QStringLiteral("(^|#)(2|8|10|16)#"));
    if (based.match(t).hasMatch()) {
        if (t.contains(QLatin1String("2#")))
            return Bin;
        return t.contains(QLatin1String("16#")) ? Hex : Dec;
    }
    // The first match wins, so BCD has to stand before B, or BCD12 would be taken for binary.
    const QList<QPair<const char *, qint32>> prefixes = {
        {"0X", Hex}, {"H", Hex}, {"BCD", ValueDisplayFormat::Bcd}, {"B", Bin}, {"E", EFloat}, {"F", Float}, {"K", Dec}};
    for (const auto &prefix : prefixes) {
        if (t.startsWith(QLatin1String(prefix.first)))
            return prefix.second;
    }
    // Plain numbers are told apart last: 1.5E3 gives EFloat, 1.5 gives Float and 15 falls through
    // to Dec.
    static const QRegularExpression exponent(QStringLiteral("^[\\+\\-]?((\\d+\\.\\d*)|(\\d*\\.\\d+)|(\\d+))E[\\+\\-]?\\d+$"));
    static const QRegularExpression fixed(QStringLiteral("^[\\+\\-]?(\\d+\\.\\d*|\\d*\\.\\d+)$"));
    if (exponent.match(t).hasMatch())
        return EFloat;
    if (fixed.match(t).hasMatch())
        return Float;
    return Dec;
}

QString displayFormatLabel(qint32 format)
{
    // Indexed by the format code, so the order must follow the codes. The macro only marks the
    // texts for translation; the lookup happens at each call and follows the current language.
    static const char *const labels[] = {QT_TRANSLATE_NOOP("PLC_Var", "Dec"),   QT_TRANSLATE_NOOP("PLC_Var", "uDec"),
                                         QT_TRANSLATE_NOOP("PLC_Var", "Hex"),   QT_TRANSLATE_NOOP("PLC_Var", "Float"),
                                         QT_TRANSLATE_NOOP("PLC_Var", "eFloat"), QT_TRANSLATE_NOOP("PLC_Var", "Bin"),
                                         QT_TRANSLATE_NOOP("PLC_Var", "ASCII"), QT_TRANSLATE_NOOP("PLC_Var", "Time"),
                                         QT_TRANSLATE_NOOP("PLC_Var", "BCD")};
    if (format < 0 || format >= int(std::size(labels)))
        return QString();
    return QCoreApplication::translate("PLC_Var", labels[format]);
}

void appendWriteRequest(const PLC_VAR_PTR &variable, QByteArray &bytes)
{
    if (!variable)
        return;
    const PLC_DataType type = variable->dataType();
    const QByteArray value = variable->valueBytes();  // one copy under the lock
    appendBE16(bytes, quint32(type.kind()));
    const PLC *owner = variable->owner();
    if (!owner)
        return;
    if (type.kind() == K::Bool) {
        // A BOOL record has a fixed 11 bytes: kind (2), zeros (6), bit address (2) and the state
        // (1).
        bytes.append(6, '\0');
        appendBE16(bytes, owner->varBitAddress(variable));
        bytes.append(char(value.isEmpty() ? 0 : (quint8(value.at(0)) & 1)));
    } else if (type.kind() == K::Deref) {
        const qint32 bits = elementTypeOf(type).bitSize();
        const int length = (bits + 7) / 8;
        // The length is in bits here but in bytes in the branch below. For 12 bits it says 12 and
        // two bytes follow.
        appendBE32(bytes, quint32(bits));
        appendBE32(bytes, quint32(variable->addressNumber()));
        // Pads or cuts the value so that the bytes sent match the length announced before them.
        bytes.append(resized(value, length));
    } else {
        // Kind, byte count, word address, then the bytes: a 2-byte INT takes 2 + 4 + 4 + 2 = 12
        // bytes.
        appendBE32(bytes, quint32(value.size()));
        appendBE32(bytes, owner->varWordAddress(variable));
        bytes.append(value);
    }
}
