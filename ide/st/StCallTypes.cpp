/*
 * Works out parameter and result types for a call from its overload table or from the parameter's
 * accepted types. The lookups share tableEntry and keep no state. Where several types are listed,
 * the first is the default.
 */
#include "StCallTypes.h"

namespace {

constexpr qint32 kAttributeOutput = 1;
constexpr qint32 kAttributeReturn = 7;

// The table's entry for a parameter; null without a table or an entry. Names compare exactly.
const QList<PLC_DataType> *tableEntry(const PinTypes *table, const QString &name)
{
    if (!table)
        return nullptr;
    for (const auto &entry : *table) {
        if (entry.first == name)
            return &entry.second;
    }
    return nullptr;
}

} // namespace

// An entry that is missing or empty falls back to the accepted types, even when a table is given;
// with neither, the type is invalid.
PLC_DataType resolveParameterType(const PinTypes *table, const InstructionParam &parameter)
{
    const QList<PLC_DataType> *entry = tableEntry(table, parameter.name());
    if (entry && !entry->isEmpty())
        return entry->first();
    if (!parameter.acceptedTypes().isEmpty())
        return parameter.acceptedTypes().first();
    return PLC_DataType::invalid();
}

std::pair<bool, PLC_DataType> matchParameterType(const PinTypes *table, const InstructionParam &parameter,
                                                 const PLC_DataType &argumentType)
{
    static const QList<PLC_DataType> none;
    const QList<PLC_DataType> *entry = tableEntry(table, parameter.name());
    // Unlike in resolveParameterType, a table without this parameter yields no candidates, and the
    // accepted types are not tried. The empty list is static because candidates is a reference and
    // needs something lasting to refer to.
    const QList<PLC_DataType> &candidates = table ? (entry ? *entry : none) : parameter.acceptedTypes();
    for (const PLC_DataType &candidate : candidates) {
        if (candidate.equals(argumentType))
            return {true, candidate};
    }
    if (candidates.isEmpty())
        return {false, PLC_DataType()};
    return {false, candidates.first()};
}

namespace {

// The kind resolveParameterType's type has, read in place: every catalogue call asks.
qint32 parameterTypeKind(const PinTypes *table, const InstructionParam &parameter)
{
    // Must keep the order of resolveParameterType, or result kinds and parameter types drift
    // apart.
    const QList<PLC_DataType> *entry = tableEntry(table, parameter.name());
    if (entry && !entry->isEmpty())
        return entry->first().kind();
    if (!parameter.acceptedTypes().isEmpty())
        return parameter.acceptedTypes().first().kind();
    return PLC_TypeKind::Invalid;
}

} // namespace

qint32 callResultTypeKind(const QList<InstructionParam> &parameters, const PinTypes *table)
{
    for (const InstructionParam &parameter : parameters) {
        if (parameter.attribute() != kAttributeReturn)
            continue;
        if (const qint32 kind = parameterTypeKind(table, parameter); kind != PLC_TypeKind::Invalid)
            return kind;
    }
    // Walked backwards to take the last output: with an INT and then a REAL output the result is
    // REAL. Outputs of invalid kind are passed over.
    for (auto it = parameters.crbegin(); it != parameters.crend(); ++it) {
        if (it->attribute() != kAttributeOutput)
            continue;
        if (const qint32 kind = parameterTypeKind(table, *it); kind != PLC_TypeKind::Invalid)
            return kind;
    }
    return PLC_TypeKind::Invalid;
}

// Pushing both together keeps values and types the same length, index for index.
void appendArgument(std::vector<PLC_VAR_PTR> &arguments, std::vector<PLC_DataType> &types, const PLC_VAR_PTR &value,
                    const PLC_DataType &type)
{
    arguments.push_back(value);
    types.push_back(type);
}
