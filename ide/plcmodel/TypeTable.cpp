#include "TypeTable.h"

#include <QReadLocker>
#include <QWriteLocker>

namespace K = PLC_TypeKind;

PLC_EnumValueList enumeratedNames(const QString &prefix, int count)
{
    PLC_EnumValueList values;
    values.append({QStringLiteral("%1_NONE").arg(prefix), 0});
    for (int i = 1; i < count; ++i)
        values.append({QStringLiteral("%1_%2").arg(prefix).arg(i), i});
    return values;
}

static PLC_DataType timerStruct()
{
    return PLC_DataType(QStringLiteral("T_32Bit"),
                        {{QStringLiteral("En"), PLC_DataType(K::Bool)},
                         {QStringLiteral("Out"), PLC_DataType(K::Bool)},
                         {QStringLiteral("SV"), PLC_DataType(K::Dword)},
                         {QStringLiteral("CV"), PLC_DataType(K::Dword)}},
                        K::Struct, true);
}

static PLC_DataType counterStruct()
{
    return PLC_DataType(QStringLiteral("C_32Bit"),
                        {{QStringLiteral("En"), PLC_DataType(K::Bool)},
                         {QStringLiteral("Out"), PLC_DataType(K::Bool)},
                         {QStringLiteral("CV"), PLC_DataType(K::Dword)}},
                        K::Struct, true);
}

TypeTable::TypeTable()
{
    const QList<QPair<qint32, qint32>> elementary = {
        {0, K::Invalid}, {1, K::Const},  {2, K::Bool},   {3, K::Byte},   {4, K::Sint},
        {5, K::Usint},   {6, K::Int},    {7, K::Uint},   {8, K::Dint},   {9, K::Udint},
        {10, K::Word},   {11, K::Dword}, {12, K::Lword}, {13, K::Lint},  {14, K::Ulint},
        {15, K::Time},   {16, K::Date},  {17, K::Tod},   {18, K::Dt},    {19, K::Real},
        {20, K::Lreal},  {21, K::Bcd},   {23, K::String}, {24, K::POperand}, {25, K::Kn},
        {26, K::Wildcard},
    };
    for (const auto &entry : elementary)
        m_types.insert(entry.first, PLC_DataType(entry.second));
    m_types.insert(256, PLC_DataType(QStringLiteral("AXIS_REF"), enumeratedNames(QStringLiteral("AXIS"), 255)));
    m_types.insert(257, PLC_DataType(QStringLiteral("HSC_REF"), enumeratedNames(QStringLiteral("HSC"), 255)));
    m_types.insert(258, PLC_DataType(QStringLiteral("AXES_GROUP_REF"),
                                     enumeratedNames(QStringLiteral("GROUP"), 255)));
    m_types.insert(4096, timerStruct());
    m_types.insert(4098, counterStruct());
    for (auto it = m_types.cbegin(); it != m_types.cend(); ++it) {
        if (!m_builtInByKind.contains(it.value().kind()))
            m_builtInByKind.insert(it.value().kind(), it.value());
        keepTypeText(it.key(), it.value());
    }
}

void TypeTable::keepTypeText(qint32 id, const PLC_DataType &type)
{
    m_texts.append({id, type.toText(), type});
}

TypeTable &TypeTable::instance()
{
    static TypeTable table;
    return table;
}

// Filled before main so that no thread sees the table half-built.
static const bool typeTableReady = (TypeTable::instance(), true);

TypeTable &typeTable()
{
    return TypeTable::instance();
}

QMap<qint32, PLC_DataType> TypeTable::entries() const
{
    QReadLocker locker(&m_lock);
    return m_types;
}

int TypeTable::size() const
{
    QReadLocker locker(&m_lock);
    return m_types.size();
}

PLC_DataType TypeTable::entry(qint32 id) const
{
    QReadLocker locker(&m_lock);
    return m_types.value(id, m_types.first());
}

PLC_DataType TypeTable::findFirst(const std::function<bool(const PLC_DataType &)> &predicate) const
{
    QReadLocker locker(&m_lock);
    for (const PLC_DataType &type : m_types) {
        if (predicate(type))
            return type;
    }
    return m_types.first();
}

PLC_DataType TypeTable::findTypeByName(const QString &text) const
{
    QReadLocker locker(&m_lock);
    for (const TypeText &entry : m_texts) {
        // Texts equal but for letter case have the same length.
        if (entry.text.size() == text.size() && entry.text.compare(text, Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return m_types.first();
}

PLC_DataType TypeTable::typeForKind(qint32 kind) const
{
    // Built-in ids come before user ids, so a built-in type of the kind is the first one.
    const auto builtIn = m_builtInByKind.constFind(kind);
    if (builtIn != m_builtInByKind.constEnd())
        return *builtIn;
    return findFirst([kind](const PLC_DataType &type) { return type.kind() == kind; });
}

qint32 TypeTable::typeIdOf(const PLC_DataType &type) const
{
    QReadLocker locker(&m_lock);
    for (auto it = m_types.cbegin(); it != m_types.cend(); ++it) {
        if (it.value().equals(type))
            return it.key();
    }
    return -1;
}

bool TypeTable::registerUserType(const PLC_DataType &type)
{
    if (!type.isValid())
        return false;
    const QString text = type.toText();
    QWriteLocker locker(&m_lock);
    for (const PLC_DataType &existing : qAsConst(m_types)) {
        if (existing.toText() == text)
            return false;
    }
    const qint32 id = qMax<qint32>(0x8000, m_types.lastKey()) + 1;
    m_types.insert(id, type);
    keepTypeText(id, type);  // the highest id: the texts stay in id order
    return true;
}

void TypeTable::removeUserTypes()
{
    QWriteLocker locker(&m_lock);
    auto it = m_types.upperBound(LastBuiltInId);
    while (it != m_types.end())
        it = m_types.erase(it);
    while (!m_texts.isEmpty() && m_texts.last().id > LastBuiltInId)
        m_texts.removeLast();
}

bool PLC_DataType::registerInTypeTable(const PLC_DataType &type)
{
    return TypeTable::instance().registerUserType(type);
}

PLC_DataType findTypeByName(const QString &text)
{
    return TypeTable::instance().findTypeByName(text);
}

PLC_DataType typeForKind(qint32 kind)
{
    return TypeTable::instance().typeForKind(kind);
}

qint32 typeIdOf(const PLC_DataType &type)
{
    return TypeTable::instance().typeIdOf(type);
}

void removeUserTypes()
{
    TypeTable::instance().removeUserTypes();
}

static QList<PLC_DataType> entriesWithText(const QString &text)
{
    QList<PLC_DataType> result;
    for (const PLC_DataType &type : TypeTable::instance().entries()) {
        if (type.toText() == text)
            result.append(type);
    }
    return result;
}

QList<PLC_DataType> systemCounterTypes()
{
    return entriesWithText(QStringLiteral("C_32Bit"));
}

QList<PLC_DataType> systemTimerTypes()
{
    return entriesWithText(QStringLiteral("T_32Bit"));
}

const QStringList &iecTypeKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("BOOL"), QStringLiteral("SINT"), QStringLiteral("USINT"), QStringLiteral("INT"),
        QStringLiteral("UINT"), QStringLiteral("DINT"), QStringLiteral("UDINT"), QStringLiteral("LINT"),
        QStringLiteral("ULINT"), QStringLiteral("REAL"), QStringLiteral("LREAL"), QStringLiteral("TIME"),
        QStringLiteral("LTIME"), QStringLiteral("DATE"), QStringLiteral("TIME_OF_DAY"), QStringLiteral("DT"),
        QStringLiteral("LDT"), QStringLiteral("TOD"), QStringLiteral("STRING"), QStringLiteral("WSTRING"),
        QStringLiteral("BYTE"), QStringLiteral("WORD"), QStringLiteral("DWORD"), QStringLiteral("LWORD"),
        QStringLiteral("ANY"), QStringLiteral("CHAR"), QStringLiteral("WCHAR"), QStringLiteral("LWORD"),
        QStringLiteral("LREAL"), QStringLiteral("LTIME"), QStringLiteral("LDT"), QStringLiteral("LTOD"),
        QStringLiteral("LDATE"), QStringLiteral("POINTER"), QStringLiteral("REFERENCE"), QStringLiteral("TO"),
    };
    return keywords;
}

const QStringList &basicTypeChoices()
{
    static const QStringList choices = {QStringLiteral("BOOL"), QStringLiteral("INT"), QStringLiteral("DINT"),
                                        QStringLiteral("REAL"), QStringLiteral("STRING")};
    return choices;
}

static const bool keywordListsReady = (iecTypeKeywords(), basicTypeChoices(), true);
