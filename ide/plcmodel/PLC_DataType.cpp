/*
 * Builds, measures, compares, prints and stores the data types of the PLC. A type is a tree:
 * structures and arrays hold named members, pointers and references a base member, enumerations
 * their values. The constructors fill the members and then set the bit size, which bitSize only
 * returns. toText gives the text that operator< sorts by and that enumeration literals begin with,
 * while writeXml and readXml walk the same nested elements in either direction. The functions at
 * the end flatten a type into its access paths or its leaves.
 */
#include "PLC_DataType.h"

#include "MemberLayout.h"

#include <QDomDocument>
#include <QDomElement>

#include <limits>

namespace K = PLC_TypeKind;

// toText prints these texts as they stand, and operator< compares them, so a changed text changes
// both. Structures have an empty entry because they print under their own name, and a kind without
// an entry gives an empty text.
const QMap<qint32, QString> &kindNameTable()
{
    static const QMap<qint32, QString> table = {
        {K::Const, QStringLiteral("Const")},   {K::Bool, QStringLiteral("BOOL")},
        {K::Byte, QStringLiteral("BYTE")},     {K::Sint, QStringLiteral("SINT")},
        {K::Usint, QStringLiteral("USINT")},   {K::Word, QStringLiteral("WORD")},
        {K::Dword, QStringLiteral("DWORD")},   {K::Lword, QStringLiteral("LWORD")},
        {K::Int, QStringLiteral("INT")},       {K::Uint, QStringLiteral("UINT")},
        {K::Dint, QStringLiteral("DINT")},     {K::Udint, QStringLiteral("UDINT")},
        {K::Lint, QStringLiteral("LINT")},     {K::Ulint, QStringLiteral("ULINT")},
        {K::Real, QStringLiteral("REAL")},     {K::Lreal, QStringLiteral("LREAL")},
        {K::Bcd, QStringLiteral("BCd")},       {K::String, QStringLiteral("STRING")},
        {K::POperand, QStringLiteral("P")},    {K::Kn, QStringLiteral("Kn")},
        {K::Time, QStringLiteral("TIME")},     {K::Date, QStringLiteral("DATE")},
        {K::Tod, QStringLiteral("TOD")},       {K::Dt, QStringLiteral("DT")},
        {K::Pointer, QStringLiteral("POINTER")}, {K::Reference, QStringLiteral("REFERENCE")},
        {K::Array, QStringLiteral("ARRAY")},   {K::Struct, QString()},
        {K::Invalid, QStringLiteral("INVILD")},
    };
    return table;
}

const QMap<qint32, qint32> &kindSizeTable()
{
    static const QMap<qint32, qint32> table = [] {
        QMap<qint32, qint32> sizes;
        for (const K::KindTraits &row : K::traits_rows::kRows) {
            // Operand markers of the instruction catalogue, no data of a width.
            if (row.kind != K::Deref && row.kind != K::Wildcard)
                sizes.insert(row.kind, row.bits);
        }
        return sizes;
    }();
    return table;
}

// Built during static initialisation so that later reads from any thread
// never race with the first construction.
static const bool kindTablesReady = (kindNameTable(), kindSizeTable(), true);
// The registration lets queued signals carry the type. The variable exists only so that the call
// runs during static initialisation.
static const int dataTypeMetaType = qRegisterMetaType<PLC_DataType>("PLC_DataType");

QString kindName(qint32 kind)
{
    return kindNameTable().value(kind);
}

// Asks the traits directly and not kindSizeTable, which leaves out the operand markers.
qint32 kindStandardBits(qint32 kind)
{
    return K::traits(kind).bits;
}

// One shared object, so that PLC_TypeMember::type can return a reference even where a member holds
// no type.
static const PLC_DataType &invalidTypeInstance()
{
    static const PLC_DataType type(K::Invalid);
    return type;
}

// An enumeration value carries no type of its own, so type() gives the invalid type for it.
PLC_TypeMember PLC_TypeMember::enumValue(const QString &name, qint32 value)
{
    PLC_TypeMember member;
    member.m_alternative = EnumValue;
    member.m_name = name;
    member.m_value = value;
    return member;
}

// Copies the type once to the heap. Copies of the member then share that object, which is const
// for this reason.
PLC_TypeMember PLC_TypeMember::named(const QString &name, const PLC_DataType &type)
{
    PLC_TypeMember member;
    member.m_alternative = Named;
    member.m_name = name;
    member.m_type = std::make_shared<const PLC_DataType>(type);
    return member;
}

// Takes a type that is already shared, so that many members can refer to a single object, as
// arrayOf does.
PLC_TypeMember PLC_TypeMember::named(const QString &name, std::shared_ptr<const PLC_DataType> type)
{
    PLC_TypeMember member;
    member.m_alternative = Named;
    member.m_name = name;
    member.m_type = std::move(type);
    return member;
}

PLC_TypeMember PLC_TypeMember::base(const PLC_DataType &type)
{
    PLC_TypeMember member;
    member.m_alternative = Base;
    member.m_type = std::make_shared<const PLC_DataType>(type);
    return member;
}

// Gives a valid reference in each case: a member without a type answers with the shared invalid
// one, and callers can walk a damaged tree without testing for null.
const PLC_DataType &PLC_TypeMember::type() const
{
    return m_type ? *m_type : invalidTypeInstance();
}

PLC_DataType::PLC_DataType() = default;

PLC_DataType::PLC_DataType(qint32 kind)
    : m_kind(kind), m_bitSize(kindStandardBits(kind))
{
}

// The size is that of the kind itself, not of the type it leads to: a pointer to a large structure
// stays as small as any pointer. The name is taken over from the base type.
PLC_DataType::PLC_DataType(qint32 kind, const PLC_DataType &baseType)
    : m_kind(kind), m_bitSize(kindStandardBits(kind)), m_name(baseType.name())
{
    m_members.append(PLC_TypeMember::base(baseType));
}

// An enumeration takes 32 bits, however many values it has and however small they are.
PLC_DataType::PLC_DataType(const QString &name, const PLC_EnumValueList &values)
    : m_kind(K::Enum), m_bitSize(32), m_name(name)
{
    for (const auto &value : values)
        m_members.append(PLC_TypeMember::enumValue(value.first, value.second));
}

PLC_DataType::PLC_DataType(const QString &name, const PLC_NamedTypeList &members, qint32 kind,
                           bool packBools)
    : m_kind(kind), m_bitSize(0), m_name(name), m_packBools(packBools)
{
    for (const auto &member : members)
        m_members.append(PLC_TypeMember::named(member.first, member.second));
    // Has to follow the loop, as the size is computed from the members just added.
    computeCompoundSize();
}

// Both bounds belong to the array: 0 to 9 gives ten members. The index of an element is kept only
// in its member name, such as ARRAY0 or ARRAY-2, and elementIndexAt reads it back from there, so
// the two must agree on that form.
PLC_DataType PLC_DataType::arrayOf(const PLC_DataType &elementType, qint64 lower, qint64 upper)
{
    PLC_DataType type(QString(), PLC_NamedTypeList(), K::Array, true);
    // All elements point to this one object, so a long array does not copy its element type for
    // each place.
    const auto shared = std::make_shared<const PLC_DataType>(elementType);
    type.m_members.reserve(int(upper - lower + 1));
    for (qint64 i = lower; i <= upper; ++i)
        type.m_members.append(PLC_TypeMember::named(QStringLiteral("ARRAY%1").arg(i), shared));
    // The constructor above measured an array that was still empty, so the size has to be computed
    // again.
    type.computeCompoundSize();
    return type;
}

void PLC_DataType::computeCompoundSize()
{
    qint64 bits = 0;
    if (m_kind == K::Array) {
        // An array fills whole bytes: a raw size of 10 bits becomes 16.
        bits = alignUp(arrayBitSize(m_members, m_packBools), 8);
    } else {
        QList<PLC_DataType> types;
        for (const PLC_TypeMember &member : qAsConst(m_members))
            types.append(member.type());
        bits = memberLayout(types, m_packBools).totalBits;
    }
    // The sum is kept in 64 bits and cut off at the largest 32-bit value, so a huge type gets that
    // limit and does not wrap to a negative size.
    m_bitSize = qint32(qMin<qint64>(bits, std::numeric_limits<qint32>::max()));
}

PLC_DataType::PLC_DataType(const PLC_DataType &other) = default;
PLC_DataType::PLC_DataType(PLC_DataType &&other) noexcept = default;
PLC_DataType &PLC_DataType::operator=(const PLC_DataType &other) = default;
PLC_DataType &PLC_DataType::operator=(PLC_DataType &&other) noexcept = default;
PLC_DataType::~PLC_DataType() = default;

// Replaces the members only; the bit size stays as it was set before.
void PLC_DataType::setMembers(const QList<PLC_TypeMember> &members)
{
    m_members = members;
}

qint32 PLC_DataType::bitSize() const
{
    return m_bitSize;
}

// Tells which region a value of this type is mapped to and how many units it takes there: single
// bits go to M, bytes to B, and larger values to D, counted in words.
FieldbusMapTypeSpec PLC_DataType::fieldbusMapType() const
{
    FieldbusMapTypeSpec spec;
    auto words = [&spec](qint32 count) {
        spec.region = FieldbusMapD;
        // At least one word is taken, even by a compound type without members.
        spec.spanUnits = qMax(1, count);
    };
    switch (m_kind) {
    case K::Bool:
        spec.region = FieldbusMapM;
        spec.spanUnits = 1;
        return spec;
    case K::Byte: case K::Sint: case K::Usint:
        spec.region = FieldbusMapB;
        spec.spanUnits = 1;
        return spec;
    case K::Word: case K::Int: case K::Uint: case K::Bcd:
        words(1);
        return spec;
    case K::Dword: case K::Dint: case K::Udint: case K::Real: case K::Kn:
    case K::Time: case K::Date: case K::Tod: case K::Dt:
        words(2);
        return spec;
    case K::Lword: case K::Lint: case K::Ulint: case K::Lreal:
        words(4);
        return spec;
    case K::Array: case K::Struct: case K::Enum:
        // If there is no whole word count, the bytes are rounded up to words: 3 bytes give (3 + 1)
        // / 2 = 2.
        words(wordCount() >= 1 ? wordCount() : (byteSize() + 1) / 2);
        return spec;
    default:
        break;
    }
    // Kinds not listed above, strings and pointers among them, are placed by their size; the
    // kind's standard width stands in where the type has no size.
    const qint32 bits = bitSize() > 0 ? bitSize() : kindStandardBits(m_kind);
    if (bits > 8) {
        // Rounds up to whole words: 17 bits give (17 + 15) / 16 = 2.
        words((bits + 15) / 16);
    } else {
        // Two to eight bits take one unit in B; a single bit, or no known size, takes one in M.
        spec.region = bits >= 2 ? FieldbusMapB : FieldbusMapM;
        spec.spanUnits = 1;
    }
    return spec;
}

// Compares the whole tree, with the cheap tests on kind, size and member count first. Comments do
// not count.
bool PLC_DataType::equals(const PLC_DataType &other) const
{
    if (m_kind != other.m_kind || bitSize() != other.bitSize())
        return false;
    // Structures and enumerations are told apart by name even when their members agree. For other
    // kinds the name plays no part.
    if ((m_kind == K::Struct || m_kind == K::Enum) && m_name != other.m_name)
        return false;
    if (m_members.size() != other.m_members.size())
        return false;
    for (int i = 0; i < m_members.size(); ++i) {
        const PLC_TypeMember &a = m_members.at(i);
        const PLC_TypeMember &b = other.m_members.at(i);
        if (a.alternative() != b.alternative())
            return false;
        switch (a.alternative()) {
        case PLC_TypeMember::EnumValue:
            if (a.name() != b.name() || a.value() != b.value())
                return false;
            break;
        case PLC_TypeMember::Named:
            // For arrays the member names carry the indexes, so 0..3 and 1..4 of INT differ here
            // although their sizes and element types agree.
            if (a.name() != b.name() || !a.type().equals(b.type()))
                return false;
            break;
        default:
            if (!a.type().equals(b.type()))
                return false;
            break;
        }
    }
    return true;
}

// Orders by kind and then by text. Two arrays are compared by their element types, going down one
// level at a time until a level is no array. The bounds take no part: arrays 0..3 and 0..9 of INT
// rank as equal.
bool PLC_DataType::operator<(const PLC_DataType &other) const
{
    const PLC_DataType *a = this;
    const PLC_DataType *b = &other;
    while (true) {
        if (a->m_kind != b->m_kind)
            return a->m_kind < b->m_kind;
        if (a->m_kind != K::Array)
            return a->toText() < b->toText();
        // An array without members sorts before one that has some; two empty ones are equal.
        if (a->m_members.isEmpty() || b->m_members.isEmpty())
            return a->m_members.size() < b->m_members.size();
        if (!a->m_members.first().isNamed() || !b->m_members.first().isNamed())
            return false;
        a = &a->m_members.first().type();
        b = &b->m_members.first().type();
    }
}

QString PLC_DataType::toText() const
{
    switch (m_kind) {
    case K::Struct:
    case K::Enum:
        return m_name;
    case K::Array: {
        if (m_members.isEmpty())
            return kindName(K::Array);
        QStringList bounds;
        const PLC_DataType *current = this;
        // Nested arrays are folded into one pair of brackets: an array 0..3 of arrays 1..2 of INT
        // prints as ARRAY[0..3,1..2] OF INT.
        while (current->m_kind == K::Array && !current->m_members.isEmpty()
               && current->m_members.first().type().isValid()) {
            bounds.append(QStringLiteral("%1..%2").arg(current->arrayLowerBound())
                              .arg(current->arrayUpperBound()));
            current = &current->m_members.first().type();
        }
        // A damaged element type stops the descent with an empty element text.
        QString element;
        if (current->m_kind != K::Array)
            element = current->toText();
        else if (current->m_members.isEmpty())
            element = kindName(K::Array);
        return QStringLiteral("%1[%2] OF %3").arg(kindName(K::Array), bounds.join(QLatin1Char(',')), element);
    }
    case K::String:
        // These are the bit sizes that round up to 128 bytes, from (1017 + 7) / 8 to 1024 / 8.
        // That length prints as a plain STRING, and other lengths add their byte count in
        // brackets.
        if (bitSize() >= 1017 && bitSize() <= 1024)
            return kindName(K::String);
        return QStringLiteral("%1[%2]").arg(kindName(K::String)).arg(byteSize());
    case K::Pointer:
    case K::Reference:
        if (m_members.isEmpty())
            return kindName(m_kind);
        // Recursion spells out the target, so a pointer to a pointer to INT reads POINTER TO
        // POINTER TO INT.
        return kindName(m_kind) + QStringLiteral(" TO ") + m_members.first().type().toText();
    default:
        return kindName(m_kind);
    }
}

// Reads the declared index back from the member name that arrayOf wrote: ARRAY-2 gives -2 once the
// five letters are skipped. For another kind of type, a position outside the list or a member with
// a different name the answer is 0.
qint32 PLC_DataType::elementIndexAt(int position) const
{
    if (m_kind != K::Array || position < 0 || position >= m_members.size())
        return 0;
    const PLC_TypeMember &member = m_members.at(position);
    if (!member.isNamed() || !member.name().startsWith(QLatin1String("ARRAY")))
        return 0;
    return member.name().mid(5).toInt();
}

qint32 PLC_DataType::arrayLowerBound() const
{
    return elementIndexAt(0);
}

qint32 PLC_DataType::arrayUpperBound() const
{
    // For an empty array the position is -1, which elementIndexAt answers with 0.
    return elementIndexAt(m_members.size() - 1);
}

// The value 0 can belong to a member or mean that nothing matched; only ok tells the two apart. It
// may be null if the caller does not need to know.
qint32 PLC_DataType::enumValue(const QString &literal, bool *ok) const
{
    const QString prefix = toText() + QLatin1Char('#');
    for (const PLC_TypeMember &member : m_members) {
        if (member.alternative() == PLC_TypeMember::EnumValue
            && (prefix + member.name()).compare(literal, Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return member.value();
        }
    }
    if (ok)
        *ok = false;
    return 0;
}

// Takes the bare member name, without the type in front, in any letter case. An empty text means
// that there is no such member.
QString PLC_DataType::enumValueText(const QString &memberName) const
{
    for (const PLC_TypeMember &member : m_members) {
        if (member.alternative() == PLC_TypeMember::EnumValue
            && member.name().compare(memberName, Qt::CaseInsensitive) == 0)
            return QString::number(member.value());
    }
    return QString();
}

// If several members share a value, the first declared gives the literal. An unused value gives an
// empty text.
QString PLC_DataType::enumLiteral(qint32 value) const
{
    for (const PLC_TypeMember &member : m_members) {
        if (member.alternative() == PLC_TypeMember::EnumValue && member.value() == value)
            return toText() + QLatin1Char('#') + member.name();
    }
    return QString();
}

bool PLC_DataType::isEnumLiteral(const QString &text) const
{
    const QString prefix = toText() + QLatin1Char('#');
    for (const PLC_TypeMember &member : m_members) {
        if (member.alternative() == PLC_TypeMember::EnumValue && prefix + member.name() == text)
            return true;
    }
    return false;
}

// Each member becomes a subType element, and a member that has a type holds that type as a nested
// DataType, which is where readXml looks for it.
void PLC_DataType::writeXml(QDomDocument &document, QDomNode &parentNode, const PLC_DataType &type)
{
    QDomElement element = document.createElement(QStringLiteral("DataType"));
    element.setAttribute(QStringLiteral("name"), type.m_name);
    // The kind is stored as its number, so the numbers of PLC_TypeKind are part of the file format
    // and must not be reassigned.
    element.setAttribute(QStringLiteral("baseType"), QString::number(type.m_kind));
    if (!type.m_comment.isEmpty())
        element.setAttribute(QStringLiteral("comment"), type.m_comment);
    for (const PLC_TypeMember &member : type.m_members) {
        if (type.m_kind == K::Enum && member.alternative() == PLC_TypeMember::EnumValue) {
            QDomElement sub = document.createElement(QStringLiteral("subType"));
            sub.setAttribute(QStringLiteral("name"), member.name());
            sub.setAttribute(QStringLiteral("value"), QString::number(member.value()));
            element.appendChild(sub);
        } else if ((type.m_kind == K::Struct || type.m_kind == K::Array) && member.isNamed()) {
            QDomElement sub = document.createElement(QStringLiteral("subType"));
            sub.setAttribute(QStringLiteral("name"), member.name());
            // The comment is repeated on the subType element, because readXml prefers the one it
            // finds there.
            if (!member.type().comment().isEmpty())
                sub.setAttribute(QStringLiteral("comment"), member.type().comment());
            writeXml(document, sub, member.type());
            element.appendChild(sub);
        } else if ((type.m_kind == K::Pointer || type.m_kind == K::Reference)
                   && member.alternative() == PLC_TypeMember::Base) {
            QDomElement sub = document.createElement(QStringLiteral("subType"));
            writeXml(document, sub, member.type());
            element.appendChild(sub);
        }
    }
    parentNode.appendChild(element);
}

PLC_DataType::PLC_DataType(const QDomNode &domNode)
    : PLC_DataType(readXml(domNode, 0))
{
}

// Sizes are not stored in the document; the constructors called here compute them anew. A part
// that cannot be read becomes an invalid type, and reading goes on with the rest.
PLC_DataType PLC_DataType::readXml(const QDomNode &domNode, int depth)
{
    PLC_DataType type(K::Invalid);
    const QDomElement element = domNode.firstChildElement(QStringLiteral("DataType"));
    // The depth limit ends the recursion in a document nested too deeply, which could otherwise
    // use up the stack.
    if (element.isNull() || depth > MaxNesting)
        return type;
    const qint32 kind = element.attribute(QStringLiteral("baseType")).toInt();
    const QString comment = element.attribute(QStringLiteral("comment"));
    const QString subTag = QStringLiteral("subType");
    switch (kind) {
    case K::Enum: {
        PLC_EnumValueList values;
        for (QDomElement sub = element.firstChildElement(subTag); !sub.isNull();
             sub = sub.nextSiblingElement(subTag))
            values.append({sub.attribute(QStringLiteral("name")),
                           sub.attribute(QStringLiteral("value")).toInt()});
        type = PLC_DataType(element.attribute(QStringLiteral("name")), values);
        type.m_comment = comment;
        return type;
    }
    case K::Array:
    case K::Struct: {
        PLC_NamedTypeList members;
        for (QDomElement sub = element.firstChildElement(subTag); !sub.isNull();
             sub = sub.nextSiblingElement(subTag)) {
            PLC_DataType memberType = readXml(sub, depth + 1);
            // A comment on the subType replaces the one read with the nested type, even if it is
            // empty. Without the attribute the nested comment stays.
            if (sub.hasAttribute(QStringLiteral("comment")))
                memberType.setComment(sub.attribute(QStringLiteral("comment")));
            members.append({sub.attribute(QStringLiteral("name")), memberType});
        }
        type = PLC_DataType(element.attribute(QStringLiteral("name")), members, kind, true);
        type.m_comment = comment;
        return type;
    }
    case K::Invalid:
        return type;
    case K::Pointer:
    case K::Reference: {
        // A pointer or reference without children names no target. It is still a valid type, only
        // without a base member.
        if (!element.hasChildNodes()) {
            type = PLC_DataType(kind);
            type.m_comment = comment;
            return type;
        }
        const QDomNode first = element.firstChild();
        // A first child of another sort leaves the target unreadable, and the whole pointer is
        // returned as invalid.
        if (!first.isElement() || first.nodeName() != subTag)
            return type;
        type = PLC_DataType(kind, readXml(first, depth + 1));
        type.m_comment = comment;
        return type;
    }
    default:
        type = PLC_DataType(kind);
        type.m_comment = comment;
        return type;
    }
}

// Removes one level only: for an array of arrays the result is the inner array. A pointer or array
// without members gives the invalid type, and a type of any other kind comes back unchanged.
PLC_DataType elementTypeOf(const PLC_DataType &type)
{
    switch (type.kind()) {
    case K::Pointer:
    case K::Reference:
    case K::Deref:
    case K::Array:
        if (type.members().isEmpty())
            return PLC_DataType::invalid();
        return type.members().first().type();
    default:
        return type;
    }
}

static void collectPaths(const QString &prefix, const PLC_DataType &type, QMap<QString, PLC_DataType> &map)
{
    int k = 0;
    for (const PLC_TypeMember &member : type.members()) {
        // Enumeration values and pointer targets are not named members, so no path leads into
        // them.
        if (!member.isNamed())
            continue;
        QString path;
        if (prefix.isEmpty())
            path = member.name();
        else if (type.kind() == K::Array)
            path = prefix + QLatin1Char('[') + QString::number(k) + QLatin1Char(']');
        else
            path = prefix + QLatin1Char('.') + member.name();
        ++k;
        // The compound itself is entered as well as its parts, so a path may stop at any level.
        map.insert(path, member.type());
        if (!member.type().members().isEmpty())
            collectPaths(path, member.type(), map);
    }
}

QMap<QString, PLC_DataType> collectMemberPaths(const PLC_DataType &type)
{
    QMap<QString, PLC_DataType> map;
    collectPaths(QString(), type, map);
    return map;
}

// Leaves come in declaration order and are repeated for each array element: an array of three
// structures with an INT and a BOOL gives six leaves, INT and BOOL in turn. Pointers and
// enumerations count as leaves, and an empty structure adds none.
static void collectLeaves(const PLC_DataType &type, QList<PLC_DataType> &leaves)
{
    if (type.kind() != K::Array && type.kind() != K::Struct) {
        leaves.append(type);
        return;
    }
    for (const PLC_TypeMember &member : type.members()) {
        if (member.isNamed())
            collectLeaves(member.type(), leaves);
    }
}

QList<PLC_DataType> collectLeafTypes(const PLC_DataType &type)
{
    QList<PLC_DataType> leaves;
    collectLeaves(type, leaves);
    return leaves;
}
