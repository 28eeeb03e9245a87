#include "PLC_Var.h"

#include "OperandSyntax.h"
#include "TypeTable.h"

#include <QCoreApplication>

#include <thread>

namespace K = PLC_TypeKind;

static const int plcVarMetaTypes = (qRegisterMetaType<PLC_VAR_PTR>("PLC_VAR_PTR"),
                                    qRegisterMetaType<std::vector<PLC_VAR_PTR>>("std::vector<PLC_VAR_PTR>"));

namespace {

// Takes both locks without deadlock: lock one, try the other, and on failure
// release, yield and start again with the other one.
class TwoLocks
{
public:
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
            std::swap(first, second);
        }
    }
    ~TwoLocks()
    {
        m_a.unlock();
        m_b.unlock();
    }
    TwoLocks(const TwoLocks &) = delete;
    TwoLocks &operator=(const TwoLocks &) = delete;

private:
    std::mutex &m_a;
    std::mutex &m_b;
};

QByteArray resized(const QByteArray &bytes, int size)
{
    QByteArray result = bytes.left(size);
    if (result.size() < size)
        result.append(size - result.size(), '\0');
    return result;
}

// Area letters and number of a device address; symbols and constants have none.
void deriveAddressParts(const QString &text, qint32 typeKind, QString *area, qint32 *number)
{
    area->clear();
    *number = 0;
    if (text.isEmpty() || typeKind == K::Const)
        return;
    QString t = text;
    if (typeKind == K::Kn)
        t = t.mid(2);
    if (isWordBitOperand(t))
        t = t.left(t.indexOf(QLatin1Char('.')));
    if (isWordOperand(t) || isBRegisterOperand(t) || isBitOperand(t) || isTimerCounterOperand(t) || hasZIndex(t)
        || hasVIndex(t) || isKnOperand(text) || isWordBitOperand(text)) {
        *area = operandArea(t);
        *number = operandNumber(t);
    }
}

} // namespace

PLC_Var::PLC_Var(PLC *owner, const QString &name, const PLC_DataType &type)
    : m_owner(owner)
{
    init(name, type);
}

PLC_Var::PLC_Var(PLC *owner, const QString &name, qint32 typeKind)
    : PLC_Var(owner, name, ::typeForKind(typeKind))
{
}

PLC_Var::PLC_Var(const QString &name)
{
    init(name, PLC_DataType::invalid());
}

PLC_Var::PLC_Var(const QString &name, qint32 varKind)
    : PLC_Var(name)
{
    m_kind = varKind;
}

PLC_Var::PLC_Var(const PLC_Var &other)
    : QObject(), m_owner(other.m_owner), m_ownerName(other.m_ownerName)
{
    *this = other;
}

PLC_Var::~PLC_Var() = default;

void PLC_Var::init(const QString &name, const PLC_DataType &type)
{
    m_name = name;
    std::lock_guard<std::mutex> locker(m_lock);
    m_type = type;
    if (type.kind() != K::Const) {
        m_value = QByteArray(type.byteSize(), '\0');
        m_initialValue = m_value;
    }
}

PLC_Var &PLC_Var::operator=(const PLC_Var &other)
{
    if (this == &other)
        return *this;
    TwoLocks locks(m_lock, other.m_lock);
    m_initialValue = other.m_initialValue;
    m_initialFormats = other.m_initialFormats;
    m_value = other.m_value;
    m_name = other.m_name;
    m_comment = other.m_comment;
    // The address parts derive under this variable's type as it was before.
    m_address = other.m_address;
    deriveAddressParts(m_address, m_type.kind(), &m_areaLetters, &m_addressNumber);
    m_type = other.m_type;
    m_nvm = other.m_nvm;
    m_externalAccess = other.m_externalAccess;
    m_isPeer = other.m_isPeer;
    m_period = other.m_period;
    m_timeout = other.m_timeout;
    m_commTimeout = other.m_commTimeout;
    m_kind = other.m_kind;
    m_id = other.m_id;
    m_references = other.m_references;
    return *this;
}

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

void PLC_Var::setAddress(const QString &text)
{
    m_address = text;
    deriveAddressParts(text, typeKind(), &m_areaLetters, &m_addressNumber);
}

PLC_DataType PLC_Var::dataType() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_type;
}

qint32 PLC_Var::typeKind() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_type.kind();
}

void PLC_Var::setDataType(const PLC_DataType &type)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_type = type;
    m_value = resized(m_value, type.byteSize());
    m_initialValue = resized(m_initialValue, type.byteSize());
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
    return m_value;
}

int PLC_Var::valueSize() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_value.size();
}

void PLC_Var::setValueBytes(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    const int count = qMin(bytes.size(), m_value.size());
    m_value.replace(0, count, bytes.constData(), count);
}

void PLC_Var::setValueBytesIfFits(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_value.size() >= bytes.size())
        m_value.replace(0, bytes.size(), bytes);
}

void PLC_Var::setFirstValueByte(char byte)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_value.isEmpty())
        m_value[0] = byte;
}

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
    if (m_value.size() <= index)
        return;
    const quint8 mask = quint8(1u << number);
    quint8 byte = quint8(m_value.at(index));
    byte = bit ? quint8(byte | mask) : quint8(byte & ~mask);
    m_value[index] = char(byte);
}

QByteArray PLC_Var::idValueRecord() const
{
    const QByteArray value = valueBytes();
    QByteArray record;
    appendBE16(record, quint32(m_id) & 0xffffu);
    appendBE16(record, quint32(value.size()));
    record.append(value);
    return record;
}

void PLC_Var::setInitialValue(const QByteArray &bytes, const QList<qint32> &formats)
{
    m_initialValue = bytes;
    m_initialFormats = formats;
}

qint32 varKindFromName(const QString &text)
{
    static const QMap<QString, qint32> kinds = {
        {QStringLiteral("Input"), PLC_VarKind::Input},   {QStringLiteral("Output"), PLC_VarKind::Output},
        {QStringLiteral("InOut"), PLC_VarKind::InOut},   {QStringLiteral("Static"), PLC_VarKind::Static},
        {QStringLiteral("Temp"), PLC_VarKind::Temp},     {QStringLiteral("Constant"), PLC_VarKind::Constant},
    };
    return kinds.value(text, PLC_VarKind::Unknown);
}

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

quint16 readBE16(const QByteArray &bytes, bool *ok)
{
    if (bytes.size() < 2) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return quint16(quint8(bytes.at(0)) << 8 | quint8(bytes.at(1)));
}
