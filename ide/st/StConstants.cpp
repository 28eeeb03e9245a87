/*
 * Builds constant operands for the ST compiler and reads values back from them, with helpers for
 * member offsets and integer kinds. The make functions choose an address text and a type and pass
 * both to constantOperand; constIntValue and constRealValue parse that address again, so a change
 * to the text forms written here has to be matched there. The lists of integer kinds and ranges
 * are built on first use and then shared.
 */
#include "StConstants.h"
#include "StSemanticChecks.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/MemberLayout.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/ValueLiteral.h>

#include <algorithm>

namespace {

// Kinds whose constants keep their own type: the integer, bit-string, BCD, P, Kn and date kinds.
bool keepsOwnKind(qint32 kind)
{
    return PLC_TypeKind::isIntegerOrBitString(kind) || kind == PLC_TypeKind::Bcd || kind == PLC_TypeKind::POperand
           || kind == PLC_TypeKind::Kn || PLC_TypeKind::isTemporal(kind);
}

PLC_VAR_PTR constantOperand(const QString &address, const PLC_DataType &type)
{
    PLC_VAR_PTR constant = std::make_shared<PLC_Var>(QString(), qint32(PLC_VarKind::Constant));
    constant->setNvm(false);
    constant->setDataType(type);
    constant->setAddress(address);
    return constant;
}

QString afterPrefix(const QString &text, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return text.mid(int(qstrlen(prefix)));
    }
    return text;
}

} // namespace

QString realLiteralText(double value)
{
    QString text = QString::number(value, 'g', 15);
    // The assembler reads a REAL constant by its decimal point, also in the exponent form (1.0e+38).
    if (!text.contains(QLatin1Char('.'))) {
        // 1e38 prints as 1e+38, so .0 goes in before the e, giving 1.0e+38; 5 has no exponent and
        // becomes 5.0.
        const int exponent = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
        text.insert(exponent < 0 ? text.size() : exponent, QLatin1String(".0"));
    }
    return text;
}

// A BOOL gets the bare number and a floating kind a decimal point, so both are handled before the
// K form. Kinds outside keepsOwnKind take INT or DINT by value: 40000 becomes K40000 of type DINT.
PLC_VAR_PTR makeIntConstant(qint64 value, qint32 kind)
{
    if (kind == PLC_TypeKind::Bool)
        return constantOperand(QString::number(value), typeForKind(PLC_TypeKind::Bool));
    if (PLC_TypeKind::traits(kind).floating)
        return constantOperand(realLiteralText(double(value)), typeForKind(kind));
    const QString address = QStringLiteral("K%1").arg(value);
    if (keepsOwnKind(kind))
        return constantOperand(address, typeForKind(kind));
    const bool fitsInt = value >= -32768 && value <= 32767;
    return constantOperand(address, typeForKind(fitsInt ? PLC_TypeKind::Int : PLC_TypeKind::Dint));
}

PLC_VAR_PTR makeConstantFromText(const QString &text, qint32 kind)
{
    qint64 value = 0;
    QString address = text;
    // For BOOL a nonzero integer becomes 1. For kinds that keep their own type an integer is
    // rewritten in plain decimal, without the K of makeIntConstant; text that does not parse stays
    // as it was.
    if (kind == PLC_TypeKind::Bool && parseIntegerLiteral(text, &value))
        address = value != 0 ? QStringLiteral("1") : QStringLiteral("0");
    else if (keepsOwnKind(kind) && parseIntegerLiteral(text, &value))
        address = QString::number(value);
    return constantOperand(address, typeForKind(kind));
}

PLC_VAR_PTR namedConstantOperand(const PLC_Var &constant)
{
    const QString text = constant.initialValueText().trimmed();
    qint64 value = 0;
    // 100 gives INT, 40000 gives DINT, and 3000000000, too large for DINT, gives UDINT.
    if (parseIntegerLiteral(text, &value)) {
        // The type the same literal written in place takes.
        if (value > 2147483647LL && value <= 4294967295LL)
            return makeIntConstant(value, PLC_TypeKind::Udint);
        return makeIntConstant(value, value >= -32768 && value <= 32767 ? PLC_TypeKind::Int : PLC_TypeKind::Dint);
    }
    bool ok = false;
    const double real = text.toDouble(&ok);
    return ok && isRealLiteral(text) ? makeRealConstant(real, PLC_TypeKind::Real) : nullptr;
}

PLC_VAR_PTR makeRealConstant(double value, qint32 kind)
{
    return constantOperand(realLiteralText(value), typeForKind(kind));
}

PLC_VAR_PTR makeStringConstant(const QString &literal)
{
    PLC_DataType type = typeForKind(PLC_TypeKind::String);
    // The size counts UTF-8 bytes between the quotes, so 'aé' has 3. Fewer than two characters
    // cannot hold both quotes and count as 0.
    type.setByteSize(literal.size() >= 2 ? literal.mid(1, literal.size() - 2).toUtf8().size() : 0);
    return constantOperand(literal, type);
}

qint64 constIntValue(const PLC_VAR_PTR &variable)
{
    if (!variable || variable->address().isEmpty())
        return 0;
    qint64 value = 0;
    // 0 also stands for null, empty and unreadable, so it is no proof of a constant zero.
    return parseIntegerLiteral(variable->address(), &value) ? value : 0;
}

// operand must not be null. An unnamed K5 is shown as 5.
QString operandLabel(const PLC_VAR_PTR &operand)
{
    if (!operand->name().isEmpty())
        return operand->name();
    if (isDecimalConstant(operand->address()))
        return QString::number(constIntValue(operand));
    return operand->address();
}

double constRealValue(const PLC_VAR_PTR &variable)
{
    if (!variable || variable->address().isEmpty())
        return 0;
    const QString text = variable->address();
    bool ok = false;
    double value = 0;
    // The prefix has to go before the conversion, which takes digits alone: H1F is read as 1F,
    // giving 31. Text in none of the integer forms is read as a plain real, and a failed
    // conversion gives 0.
    if (isDecimalConstant(text))
        value = double(afterPrefix(text, {"K"}).toLongLong(&ok, 10));
    else if (isHexConstant(text))
        value = double(afterPrefix(text, {"16#", "H"}).remove(QLatin1Char('_')).toULongLong(&ok, 16));
    else if (isOctalConstant(text))
        value = double(afterPrefix(text, {"8#", "O"}).remove(QLatin1Char('_')).toULongLong(&ok, 8));
    else if (isBinaryConstant(text))
        value = double(afterPrefix(text, {"2#", "0b"}).remove(QLatin1Char('_')).toULongLong(&ok, 2));
    else
        value = text.toDouble(&ok);
    return ok ? value : 0;
}

qint64 memberOffset(const PLC_DataType &type, const QString &member, PLC_DataType &memberType, bool &found)
{
    const PLC_DataType owner = type.kind() == PLC_TypeKind::Reference ? type.referencedType() : type;
    qint64 offset = 0;
    const PLC_TypeMember *entry = owner.findMember(member, &offset, MemberLayoutRules());
    // found is needed because 0 is also the offset of a first member; memberType is left untouched
    // when the member is missing.
    found = entry != nullptr;
    if (!entry)
        return 0;
    memberType = entry->type();
    return offset;
}

qint64 elementBits(const PLC_DataType &type)
{
    return type.elementBitSize(MemberLayoutRules());
}

bool isBitStringKind(qint32 kind)
{
    return PLC_TypeKind::isBitString(kind) && PLC_TypeKind::isMachineInteger(kind);
}

qint32 bitStringKindOfWidth(int bits)
{
    // Widths other than 8 and 16 all give DWORD.
    return bits == 8 ? PLC_TypeKind::Byte : bits == 16 ? PLC_TypeKind::Word : PLC_TypeKind::Dword;
}

const std::vector<qint32> &integerKindsNarrowestFirst()
{
    static const std::vector<qint32> kinds = [] {
        std::vector<qint32> found;
        for (const PLC_TypeKind::KindTraits &row : PLC_TypeKind::traits_rows::kRows) {
            if (row.integer && PLC_TypeKind::isMachineInteger(row.kind))
                found.push_back(row.kind);
        }
        std::stable_sort(found.begin(), found.end(), [](qint32 a, qint32 b) {
            const PLC_TypeKind::KindTraits &x = PLC_TypeKind::traits(a);
            const PLC_TypeKind::KindTraits &y = PLC_TypeKind::traits(b);
            // Narrower first, and signed before unsigned at equal width, which decides the choice
            // in narrowestIntegerKindHolding.
            return x.bits != y.bits ? x.bits < y.bits : x.isSigned && !y.isSigned;
        });
        return found;
    }();
    return kinds;
}

qint32 narrowestIntegerKindHolding(qint64 low, qint64 high)
{
    struct Range
    {
        qint32 kind;
        qint64 low;
        qint64 high;
    };
    // The ranges read once: asked at nearly every binary operation.
    static const std::vector<Range> ranges = [] {
        std::vector<Range> found;
        for (const qint32 kind : integerKindsNarrowestFirst()) {
            Range range{kind, 0, 0};
            if (integerKindRange(kind, &range.low, &range.high))
                found.push_back(range);
        }
        return found;
    }();
    // Both ends must fit one kind: -1 to 40000 exceeds 16 bits signed and unsigned alike, so a
    // wider kind is taken. Invalid means that no kind holds the range.
    for (const Range &range : ranges) {
        if (range.low <= low && high <= range.high)
            return range.kind;
    }
    return PLC_TypeKind::Invalid;
}

qint64 atWidth(qint64 value, qint32 kind)
{
    const int bits = kindStandardBits(kind);
    if (bits <= 0 || bits >= 64)
        return value;
    // For a signed 16-bit kind 40000 is cut to 0x9C40, its top bit is set, and filling the upper
    // bits gives -25536; an unsigned kind keeps 40000. Widths from 64 up returned above, since
    // shifting a 64-bit value by 64 is undefined.
    const quint64 mask = (quint64(1) << bits) - 1;
    const quint64 cut = quint64(value) & mask;
    if (PLC_TypeKind::isSignedInteger(kind) && (cut >> (bits - 1)) != 0)
        return qint64(cut | ~mask);
    return qint64(cut);
}
