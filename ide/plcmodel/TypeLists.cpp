#include "TypeLists.h"

#include "OperandSyntax.h"
#include "TypeTable.h"

namespace K = PLC_TypeKind;

namespace {

// The system types of a T or C operand.
QList<PLC_DataType> timerCounterTypes(const QString &operand)
{
    if (operand.contains(QLatin1Char('T')))
        return systemTimerTypes();
    if (operand.contains(QLatin1Char('C')))
        return systemCounterTypes();
    return {};
}

} // namespace

std::list<PLC_DataType> knownTypeList(const QStringList &excludedTexts)
{
    std::list<PLC_DataType> types;
    for (const PLC_DataType &type : typeTable().entries()) {
        if (type.kind() == K::Const || type.kind() == K::Wildcard
            || excludedTexts.contains(type.toText(), Qt::CaseInsensitive))
            continue;
        types.push_back(type);
    }
    return types;
}

void allowedTypesForOperand(const QString &operand, QList<PLC_DataType> &specialTypes, QList<qint32> &kinds)
{
    if (operand.isEmpty())
        return;
    if (isTimerCounterOperand(operand))
        specialTypes.append(timerCounterTypes(operand));
    if (isKnOperand(operand))
        kinds.append(K::Kn);
    if (isBitOperand(operand))
        kinds.append(K::Bool);
    if (isBRegisterOperand(operand))
        kinds << K::Byte << K::Sint << K::Usint;
    if (isWordOperand(operand)) {
        for (qint32 kind = K::Byte; kind <= K::String; ++kind)
            kinds.append(kind);
        for (qint32 kind = K::Time; kind <= K::Reference; ++kind)
            kinds.append(kind);
        kinds << K::Array << K::Struct << K::Enum;
    }
}

PLC_DataType operandOwnType(const QString &operand)
{
    if (operand.isEmpty())
        return PLC_DataType::invalid();
    if (isTimerCounterOperand(operand)) {
        const QList<PLC_DataType> types = timerCounterTypes(operand);
        return types.isEmpty() ? PLC_DataType::invalid() : types.first();
    }
    if (isBitOperand(operand))
        return PLC_DataType(K::Bool);
    if (isBRegisterOperand(operand))
        return PLC_DataType(K::Byte);
    if (isWordOperand(operand))
        return PLC_DataType(K::Int);
    return PLC_DataType::invalid();
}

void restrictTypesToOperand(const QString &operand, std::list<PLC_DataType> &types)
{
    QList<PLC_DataType> specialTypes;
    QList<qint32> kinds;
    allowedTypesForOperand(operand, specialTypes, kinds);
    types.remove_if([&](const PLC_DataType &type) {
        if (kinds.contains(type.kind()))
            return false;
        for (const PLC_DataType &special : qAsConst(specialTypes)) {
            if (special.equals(type))
                return false;
        }
        return true;
    });
    types.sort();
    types.unique([](const PLC_DataType &a, const PLC_DataType &b) { return a.equals(b); });
}

bool isKnownElementType(const PLC_DataType &type)
{
    const PLC_DataType element = PLC_DataType::innermostElementType(type, false);
    if (element.kind() != K::Struct && element.kind() != K::Enum)
        return true;
    return typeIdOf(element) >= 0;
}

bool PLC_DataType::isPointerToArray() const
{
    return (m_kind == K::Pointer || m_kind == K::Reference) && elementTypeOf(*this).kind() == K::Array;
}

void collectUsedTypes(const PLC_DataType &type, QList<PLC_DataType> &types)
{
    const PLC_DataType element = PLC_DataType::innermostElementType(type, false);
    if (!element.isValid())
        return;
    for (const PLC_DataType &known : qAsConst(types)) {
        if (known.equals(element))
            return;
    }
    types.append(element);
    if (element.kind() != K::Struct)
        return;
    for (const PLC_TypeMember &member : element.members()) {
        if (member.isNamed())
            collectUsedTypes(member.type(), types);
    }
}

void collectUserTypeNames(const QList<PLC_DataType> &types, QStringList &structureNames, QStringList &enumNames)
{
    for (const PLC_DataType &type : types) {
        const QString text = type.toText();
        QStringList *names = type.kind() == K::Enum ? &enumNames : type.kind() == K::Struct ? &structureNames : nullptr;
        if (names && !names->contains(text))
            names->append(text);
    }
}

QString defaultValueText(const PLC_DataType &type)
{
    const qint32 kind = type.kind();
    if (kind == K::Bool)
        return QStringLiteral("False");
    if (kind >= K::Byte && kind <= K::Lreal)
        return QStringLiteral("0");
    if (kind == K::Tod)
        return QStringLiteral("00:00:00.000");
    if (kind == K::Enum && !type.members().isEmpty())
        return type.toText() + QLatin1Char('#') + type.members().first().name();
    return QString();
}
