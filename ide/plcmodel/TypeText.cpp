#include "TypeText.h"

#include "ConstantSyntax.h"
#include "MemberLayout.h"
#include "TypeTable.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <limits>

namespace K = PLC_TypeKind;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PLC_DataType", text);
}

bool startsWithWord(const QString &text, const QString &word)
{
    return text.startsWith(word, Qt::CaseInsensitive);
}

// Reads one bound; a piece that is no number counts 0, as stored files
// expect, but a number beyond 32 bits is refused rather than wrapped.
bool readBound(const QString &piece, qint64 *value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = piece.trimmed();
    if (!number.match(t).hasMatch()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    const qint64 read = t.toLongLong(&ok);
    if (!ok || read > std::numeric_limits<qint32>::max() || read < std::numeric_limits<qint32>::min())
        return false;
    *value = read;
    return true;
}

struct Step
{
    QString name;
    const PLC_DataType *container = nullptr;
    const PLC_TypeMember *member = nullptr;
};

// Walks a member path, summing the member offsets; stops at the first
// member that is not found (found is then false).
bool walkPath(const PLC_DataType &type, const QStringList &path, qint64 *bitOffset, Step *last)
{
    const MemberLayoutRules rules;
    const PLC_DataType *current = &type;
    *bitOffset = 0;
    for (const QString &name : path) {
        qint64 offset = 0;
        const PLC_TypeMember *member = current->findMember(name, &offset, rules);
        if (!member) {
            last->container = current;
            last->member = nullptr;
            return false;
        }
        *bitOffset += offset;
        last->container = current;
        last->member = member;
        current = &member->type();
    }
    return true;
}

} // namespace

PLC_DataType makeArrayType(const QString &boundsText, const PLC_DataType &elementType, QString *error)
{
    QString bounds = boundsText.simplified();
    if (bounds.isEmpty())
        return elementType;
    const int open = bounds.indexOf(QLatin1Char('['));
    const int close = bounds.indexOf(QLatin1Char(']'));
    if (open >= 0 && (close < 0 || open < close))
        bounds = bounds.mid(open + 1, close < 0 ? -1 : close - open - 1);
    QList<QPair<qint64, qint64>> dimensions;
    qint64 elements = 1;
    for (const QString &part : bounds.split(QLatin1Char(','))) {
        const QStringList pieces = part.split(QLatin1String(".."));
        qint64 lower = 0;
        qint64 upper = 0;
        if (pieces.size() != 2 || !readBound(pieces.at(0), &lower) || !readBound(pieces.at(1), &upper)
            || lower < 0 || upper < lower) {
            if (error)
                *error = tr("Invalid array bounds '%1'").arg(boundsText.simplified());
            return PLC_DataType::invalid();
        }
        elements *= upper - lower + 1;
        if (elements > kMaxArrayElements) {
            if (error)
                *error = tr("Array [%1] has more than %2 elements").arg(bounds).arg(kMaxArrayElements);
            return PLC_DataType::invalid();
        }
        dimensions.append({lower, upper});
    }
    const qint64 elementBits = elementType.kind() == K::Bool ? 1 : elementType.bitSize();
    if (elements * elementBits > kMaxArrayBits) {
        if (error)
            *error = tr("Array [%1] needs %2 bytes; at most %3 bytes fit in the PLC memory")
                         .arg(bounds).arg((elements * elementBits + 7) / 8).arg(kMaxArrayBits / 8);
        return PLC_DataType::invalid();
    }
    PLC_DataType current = elementType;
    for (int d = dimensions.size() - 1; d >= 0; --d)
        current = PLC_DataType::arrayOf(current, dimensions[d].first, dimensions[d].second);
    return current;
}

PLC_DataType PLC_DataType::fromDeclarationText(const QString &text, QString *error)
{
    return parseDeclaration(text, error, 0);
}

PLC_DataType PLC_DataType::parseDeclaration(const QString &text, QString *error, int depth)
{
    const QString t = text.trimmed();
    if (depth > MaxNesting)
        return invalid();
    for (const auto &prefix : {qMakePair(QStringLiteral("POINTER TO"), qint32(K::Pointer)),
                               qMakePair(QStringLiteral("REFERENCE TO"), qint32(K::Reference))}) {
        if (startsWithWord(t, prefix.first)) {
            const PLC_DataType base = parseDeclaration(t.mid(prefix.first.size()).trimmed(), error, depth + 1);
            return base.isValid() ? PLC_DataType(prefix.second, base) : invalid();
        }
    }
    if (startsWithWord(t, QStringLiteral("ARRAY"))) {
        const int of = t.indexOf(QLatin1String(" OF "), 0, Qt::CaseInsensitive);
        if (of < 0)
            return invalid();
        const PLC_DataType element = parseDeclaration(t.mid(of + 4).trimmed(), error, depth + 1);
        if (!element.isValid())
            return invalid();
        const QString head = t.left(of);
        const int open = head.indexOf(QLatin1Char('['));
        const int close = head.lastIndexOf(QLatin1Char(']'));
        if (open < 0 || open >= close)
            return invalid();
        return makeArrayType(head.mid(open + 1, close - open - 1), element, error);
    }
    const PLC_DataType fromTable = TypeTable::instance().findFirst(
        [&t](const PLC_DataType &type) { return type.toText().compare(t, Qt::CaseInsensitive) == 0; });
    if (fromTable.isValid())
        return fromTable;
    const QString stringName = kindName(K::String);
    if (!startsWithWord(t, stringName))
        return invalid();
    const int paren = t.lastIndexOf(QLatin1Char('('));
    const int bracket = t.lastIndexOf(QLatin1Char('['));
    int open = paren;
    int close = t.lastIndexOf(QLatin1Char(')'));
    if (paren < bracket) {
        open = bracket;
        close = t.lastIndexOf(QLatin1Char(']'));
    }
    if (open < 0 || close < open + 2 || t.left(open).trimmed().compare(stringName, Qt::CaseInsensitive) != 0)
        return invalid();
    const QString digits = t.mid(open + 1, close - open - 1).trimmed();
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return invalid();
    }
    const int length = digits.toInt();
    if (digits.isEmpty() || length < 1 || length > 128)
        return invalid();
    PLC_DataType type(K::String);
    type.setByteSize(length);
    return type;
}

PLC_DataType PLC_DataType::fromTableText(const QString &text)
{
    return TypeTable::instance().findFirst(
        [&text](const PLC_DataType &type) { return type.toText().compare(text, Qt::CaseInsensitive) == 0; });
}

PLC_DataType PLC_DataType::innermostElementType(const PLC_DataType &type, bool keepStringSize)
{
    PLC_DataType current = type;
    while (true) {
        if (current.kind() == K::Array) {
            if (current.members().isEmpty()) {
                current = invalid();
                break;
            }
            current = PLC_DataType(current.members().first().type());
        } else if ((current.kind() == K::Pointer || current.kind() == K::Reference)
                   && !current.members().isEmpty()) {
            current = PLC_DataType(current.members().first().type());
        } else {
            break;
        }
    }
    if (current.kind() == K::String && !keepStringSize) {
        current = PLC_DataType(K::String);
        current.setByteSize(128);
    }
    return current;
}

static const PLC_TypeMember *namedMemberIgnoringCase(const PLC_DataType &type, const QString &name)
{
    for (const PLC_TypeMember &member : type.members()) {
        if (member.isNamed() && member.name().compare(name, Qt::CaseInsensitive) == 0)
            return &member;
    }
    return nullptr;
}

PLC_DataType PLC_DataType::selectByAccessText(const QString &accessText, const PLC_DataType &type)
{
    const PLC_DataType *current = &type;
    QString rest = accessText.trimmed();
    while (!rest.isEmpty()) {
        if (rest.startsWith(QLatin1Char('^'))) {
            if ((current->kind() != K::Pointer && current->kind() != K::Reference) || current->members().isEmpty())
                break;
            current = &current->members().first().type();
            rest = rest.mid(1);
            continue;
        }
        if (rest.startsWith(QLatin1Char('.'))) {
            rest = rest.mid(1);
            if (rest.isEmpty())
                break;
        }
        if (rest.startsWith(QLatin1Char('['))) {
            const int close = rest.indexOf(QLatin1Char(']'));
            if (close < 0 || current->kind() != K::Array)
                break;
            const QString index = rest.mid(1, close - 1).trimmed();
            const PLC_TypeMember *element = nullptr;
            if (isNumericConstant(index))
                element = namedMemberIgnoringCase(*current, QStringLiteral("ARRAY%1").arg(parseKHConstant(index)));
            else if (!current->members().isEmpty() && current->members().first().isNamed())
                element = &current->members().first();
            if (!element)
                break;
            current = &element->type();
            rest = rest.mid(close + 1);
            continue;
        }
        int end = rest.size();
        for (QChar stop : {QLatin1Char('.'), QLatin1Char('['), QLatin1Char('^')}) {
            const int at = rest.indexOf(stop);
            if (at >= 0 && at < end)
                end = at;
        }
        const QString name = rest.left(end);
        if (name.isEmpty() || (current->kind() != K::Struct && current->kind() != K::Array))
            break;
        const PLC_TypeMember *member = namedMemberIgnoringCase(*current, name);
        if (!member)
            break;
        current = &member->type();
        rest = rest.mid(end);
    }
    return *current;
}

PLC_DataType PLC_DataType::selectByMemberPath(const QStringList &path, const PLC_DataType &type)
{
    if (path.isEmpty())
        return type;
    QString name = path.first();
    const QStringList rest = path.mid(1);
    const bool dereference = name.endsWith(QLatin1Char('^'));
    if (dereference)
        name.chop(1);
    auto isPointerWithBase = [](const PLC_DataType &t) {
        return (t.kind() == K::Pointer || t.kind() == K::Reference) && !t.members().isEmpty();
    };
    if (name.isEmpty() && dereference) {
        if (isPointerWithBase(type))
            return selectByMemberPath(rest, type.members().first().type());
        return type;
    }
    if (type.kind() != K::Struct && type.kind() != K::Array)
        return type;
    for (const PLC_TypeMember &member : type.members()) {
        if (member.isNamed() && member.name() == name) {
            const PLC_DataType &next = dereference && isPointerWithBase(member.type())
                                           ? member.type().members().first().type() : member.type();
            return selectByMemberPath(rest, next);
        }
    }
    return type;
}

ValueSlice subValue(const QByteArray &value, const PLC_DataType &type, const QStringList &path)
{
    if (path.isEmpty() || (type.kind() != K::Struct && type.kind() != K::Array))
        return {value, &type};
    qint64 bitOffset = 0;
    Step last;
    if (!walkPath(type, path, &bitOffset, &last))
        return {QByteArray(), last.container};
    const PLC_DataType &memberType = last.member->type();
    return {memberBytesAt(value, *last.container, memberType, bitOffset), &memberType};
}

QByteArray memberBytesAt(const QByteArray &value, const PLC_DataType &container, const PLC_DataType &memberType,
                         qint64 bitOffset)
{
    const qint64 p = bitOffset / 8;
    if (bitOffset < 0)
        return QByteArray();  // elements out of order in a damaged type
    if (memberType.kind() == K::Bool) {
        if (p >= value.size())
            return QByteArray();
        const quint8 byte = quint8(value.at(int(p)));
        return QByteArray(1, container.packBools() ? char((byte >> (bitOffset % 8)) & 1) : char(byte != 0));
    }
    const qint64 n = (qint64(memberType.bitSize()) + 7) / 8;
    if (value.size() < p + n)
        return QByteArray();
    return value.mid(int(p), int(n));
}

QByteArray withSubValue(const QByteArray &value, const PLC_DataType &type, const QStringList &path,
                        const QByteArray &memberBytes)
{
    if (path.isEmpty() || (type.kind() != K::Struct && type.kind() != K::Array))
        return memberBytes;
    QByteArray result = value;
    qint64 bitOffset = 0;
    Step last;
    if (!walkPath(type, path, &bitOffset, &last) || bitOffset < 0)
        return result;
    const PLC_DataType &memberType = last.member->type();
    const qint64 p = bitOffset / 8;
    if (memberType.kind() == K::Bool) {
        if (p >= result.size() || memberBytes.isEmpty())
            return result;
        const bool set = memberBytes.at(0) != 0;
        if (last.container->packBools()) {
            const quint8 mask = quint8(1u << (bitOffset % 8));
            quint8 byte = quint8(result.at(int(p)));
            byte = set ? quint8(byte | mask) : quint8(byte & ~mask);
            result[int(p)] = char(byte);
        } else {
            result[int(p)] = char(set ? 1 : 0);
        }
        return result;
    }
    const qint64 n = (qint64(memberType.bitSize()) + 7) / 8;
    if (result.size() < p + n)
        return result;
    const int count = int(qMin<qint64>(n, memberBytes.size()));
    result.replace(int(p), count, memberBytes.left(count));
    return result;
}

QPair<int, int> memberByteBitOffset(int baseByteOffset, const PLC_DataType &type, const QStringList &path)
{
    qint64 bitOffset = 0;
    Step last;
    walkPath(type, path, &bitOffset, &last);
    if (bitOffset < 0)
        bitOffset = 0;  // elements out of order in a damaged type
    return {int(baseByteOffset + bitOffset / 8), int(bitOffset % 8)};
}

QStringList splitTopLevelCommas(const QString &text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('[')) {
            ++depth;
            current.append(c);
        } else if (c == QLatin1Char(']')) {
            if (depth > 0)
                --depth;
            current.append(c);
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    QStringList result;
    for (const QString &part : qAsConst(parts)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

QString baseTypeName(const QString &typeText)
{
    QString t = typeText.trimmed();
    while (true) {
        if (startsWithWord(t, QStringLiteral("POINTER TO "))) {
            t = t.mid(11).trimmed();
        } else if (startsWithWord(t, QStringLiteral("REFERENCE TO "))) {
            t = t.mid(13).trimmed();
        } else if (startsWithWord(t, QStringLiteral("ARRAY")) && t.contains(QLatin1String(" OF "), Qt::CaseInsensitive)) {
            t = t.mid(t.indexOf(QLatin1String(" OF "), 0, Qt::CaseInsensitive) + 4).trimmed();
        } else {
            break;
        }
    }
    if (startsWithWord(t, QStringLiteral("STRING"))) {
        int cut = t.size();
        for (QChar open : {QLatin1Char('('), QLatin1Char('[')}) {
            const int at = t.indexOf(open);
            if (at >= 0 && at < cut)
                cut = at;
        }
        t = t.left(cut).trimmed();
    }
    return t;
}

QString arrayBoundsText(const PLC_DataType &type)
{
    if (type.kind() != K::Array)
        return QString();
    static const QRegularExpression ofWord(QStringLiteral("\\bOF\\b"), QRegularExpression::CaseInsensitiveOption);
    const QStringList pieces = type.toText().split(ofWord);
    if (pieces.size() != 2)
        return QString();
    const QString head = pieces.at(0).simplified();
    if (!head.startsWith(QLatin1String("ARRAY")))
        return QString();
    const QString rest = head.mid(5).simplified();
    if (!rest.startsWith(QLatin1Char('[')) || !rest.endsWith(QLatin1Char(']')))
        return QString();
    const QString candidate = rest.mid(1, rest.size() - 2).simplified();
    for (const QString &part : candidate.split(QLatin1Char(','))) {
        const QStringList bounds = part.split(QLatin1String(".."));
        if (bounds.size() != 2)
            return QString();
        const int lower = bounds.at(0).trimmed().toInt();
        const int upper = bounds.at(1).trimmed().toInt();
        if (lower < 0 || upper < lower)
            return QString();
    }
    return candidate;
}
