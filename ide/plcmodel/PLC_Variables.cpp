#include "PLC.h"

#include "AccessPath.h"
#include "ConstantSyntax.h"
#include "OperandSyntax.h"
#include "PLCFun.h"
#include "TypeCompatibility.h"
#include "TypeTable.h"

#include <algorithm>

namespace {

bool sameType(const PLC_Var &var, const PLC_DataType &type)
{
    return var.dataType().equals(type);
}

// The base name of an operand with an access path: cut at the first ".",
// then at the first "[", then at the first "^".
QString accessBaseName(const QString &text)
{
    QString base = text.section(QLatin1Char('.'), 0, 0);
    base = base.section(QLatin1Char('['), 0, 0);
    return base.section(QLatin1Char('^'), 0, 0);
}

// Literals and device operands are no symbols of their own.
bool isNoSymbol(const QString &text)
{
    return isRealLiteral(text) || isStringLiteral(text) || isDecimalConstant(text) || isHexConstant(text)
           || isTimerCounterOperand(text) || isKnOperand(text) || isBitOperand(text)
           || isWordBitOperand(text) || isWordOperand(text) || isBRegisterOperand(text)
           || hasVIndex(text) || hasZIndex(text);
}

// A device operand's variable is read and written at the operand's own address.
PLC_VAR_PTR addressedAt(PLC_VAR_PTR var, const QString &operand)
{
    if (var && var->address().isEmpty())
        var->setAddress(operand);
    return var;
}

// Whether two names in the same scope can be told apart without building
// their qualified forms: a variable lookup compares one operand with every
// variable of the PLC, and nearly all of them differ. Equal operands either
// match letter for letter or share the text before their first digit (a
// device area, or "K" for a digit group) and read as the same number, so a
// different such prefix, or in names free of the letters and marks that
// change how the number is read a different trailing number, settles it.
// A name that reads as no number at all (no digit, a digit first, or an
// index letter V or Z before the first digit, where the number part is cut)
// equals another only letter for letter, unless both are digit groups.
// Anything else (scopes, other than ASCII) goes to the full comparison.
bool surelyDifferentOperands(const QString &a, const QString &b)
{
    const auto plainAscii = [](const QString &text, int *prefix, bool *plainNumber, bool *noNumber) {
        *prefix = -1;
        *plainNumber = !text.isEmpty();
        *noNumber = false;
        for (int i = 0; i < text.size(); ++i) {
            const ushort c = text.at(i).unicode();
            if (c >= 0x80 || c == ':')
                return false;
            if (*prefix < 0 && c >= '0' && c <= '9')
                *prefix = i;
            switch (c) {
            case 'V': case 'v': case 'Z': case 'z':
                if (*prefix < 0)
                    *noNumber = true;
                *plainNumber = false;
                break;
            case '.': case 'X': case 'x': case 'Y': case 'y':
                *plainNumber = false;
                break;
            default:
                break;
            }
        }
        if (*prefix <= 0)
            *noNumber = true;
        if (*prefix < 0)
            *prefix = text.size();
        if (!text.isEmpty() && (text.front() == QLatin1Char('K') || text.front() == QLatin1Char('k')))
            *plainNumber = false;
        return !text.isEmpty();
    };
    int prefixA = 0;
    int prefixB = 0;
    bool plainA = false;
    bool plainB = false;
    bool noNumberA = false;
    bool noNumberB = false;
    if (!plainAscii(a, &prefixA, &plainA, &noNumberA) || !plainAscii(b, &prefixB, &plainB, &noNumberB))
        return false;
    const auto upper = [](ushort c) { return c >= 'a' && c <= 'z' ? ushort(c - 'a' + 'A') : c; };
    if (prefixA != prefixB)
        return true;
    for (int i = 0; i < prefixA; ++i) {
        if (upper(a.at(i).unicode()) != upper(b.at(i).unicode()))
            return true;
    }
    const auto digitGroup = [](const QString &text) {
        return text.front() == QLatin1Char('K') || text.front() == QLatin1Char('k');
    };
    if ((noNumberA || noNumberB) && !(digitGroup(a) && digitGroup(b))) {
        if (a.size() != b.size())
            return true;
        for (int i = prefixA; i < a.size(); ++i) {
            if (upper(a.at(i).unicode()) != upper(b.at(i).unicode()))
                return true;
        }
        return false;
    }
    if (!plainA || !plainB || prefixA == 0)
        return false;
    const auto trailingNumber = [](const QString &text) -> qint64 {
        int start = text.size();
        while (start > 0 && text.at(start - 1) >= QLatin1Char('0') && text.at(start - 1) <= QLatin1Char('9'))
            --start;
        if (start == text.size() || text.size() - start > 9)
            return -1;
        qint64 value = 0;
        for (int i = start; i < text.size(); ++i)
            value = value * 10 + (text.at(i).unicode() - '0');
        return value;
    };
    const qint64 numberA = trailingNumber(a);
    const qint64 numberB = trailingNumber(b);
    return numberA >= 0 && numberB >= 0 && numberA != numberB;
}

} // namespace

bool PLC::matchesQualified(const QString &a, const QString &b) const
{
    if (surelyDifferentOperands(a, b))
        return false;
    return operandsEqual(qualifyName(a, name), qualifyName(b, name));
}

PLC_VAR_PTR findVarInList(const std::vector<PLC_VAR_PTR> &list, const QString &text,
                          const PLC_DataType &type, const QString &scope)
{
    const QString wanted = qualifyName(text, scope);
    for (const PLC_VAR_PTR &var : list) {
        if (!var || !sameType(*var, type))
            continue;
        const QString key = var->address().isEmpty() ? var->name() : var->address();
        if (operandsEqual(qualifyName(key, scope), wanted))
            return var;
    }
    return nullptr;
}

PLC_VAR_PTR PLC::findVar(const QString &text, bool byAddress) const
{
    if (text.isEmpty())
        return nullptr;
    for (const std::vector<PLC_VAR_PTR> *list : {&systemVars, &globalVars, &remoteVars}) {
        for (const PLC_VAR_PTR &var : *list) {
            if (!var)
                continue;
            if (var->name().compare(text, Qt::CaseInsensitive) == 0)
                return var;
            if (byAddress && !var->address().isEmpty()
                && var->address().compare(text, Qt::CaseInsensitive) == 0)
                return var;
        }
    }
    return nullptr;
}

PLC_VAR_PTR PLC::lookupVar(const QString &operand, const PLC_DataType &wanted) const
{
    if (operand.isEmpty())
        return nullptr;
    const bool anyType = wanted.kind() == PLC_TypeKind::Wildcard;
    const std::vector<PLC_VAR_PTR> *lists[] = {&systemVars, &globalVars, &remoteVars};
    for (const auto *list : lists) {
        for (const PLC_VAR_PTR &var : *list) {
            if (var && matchesQualified(var->name(), operand)
                && (anyType || checkTypeCompatibility(var->dataType(), wanted, var->address(), nullptr) == 10))
                return var;
        }
    }

    const QString base = accessBaseName(operand);
    if (base.size() == operand.size())
        return nullptr;
    for (const auto *list : lists) {
        for (const PLC_VAR_PTR &var : *list) {
            if (!var)
                continue;
            if (matchesQualified(var->name(), base)
                || (!var->address().isEmpty() && matchesQualified(var->address(), base)))
                return deriveAccessVar(var, operand.mid(base.size()), operand, wanted);
        }
    }
    return nullptr;
}

PLC_VAR_PTR PLC::deriveAccessVar(const PLC_VAR_PTR &base, const QString &accessPath,
                                 const QString &fullName, const PLC_DataType &wanted) const
{
    if (base->address().isEmpty())
        return nullptr;
    QString address = base->address();
    PLC_DataType current = base->dataType();
    QString path = accessPath;
    while (!path.isEmpty()) {
        const AccessStep step = resolveAccessStep(current, path, nullptr);
        if (!step.ok)
            return nullptr;
        QString moved;
        if (!applyOperandOffset(address, step, moved))
            return nullptr;
        if (step.dereferenced && !moved.startsWith(QLatin1Char('*')))
            moved.prepend(QLatin1Char('*'));
        address = moved;
        current = step.type;
        if (step.rest == path)
            return nullptr;  // no progress: the path does not resolve
        path = step.rest;
    }
    if (wanted.kind() != PLC_TypeKind::Wildcard
        && checkTypeCompatibility(current, wanted, address, nullptr) == 0)
        return nullptr;
    auto derived = std::make_shared<PLC_Var>(const_cast<PLC *>(this), fullName, current);
    derived->setAddress(address);
    return derived;
}

PLC_VAR_PTR PLC::findScopedVar(const QString &text, const PLC_DataType &type) const
{
    if (text.isEmpty())
        return nullptr;
    if (PLC_VAR_PTR var = findVarInList(systemVars, text, type, name))
        return var;
    return findVarInList(globalVars, text, type, name);
}

QString PLC::varDisplayName(const QString &text, const PLC_DataType &type) const
{
    if (text.isEmpty())
        return QString();
    const PLC_VAR_PTR var = findScopedVar(text, type);
    return var ? var->name() : text;
}

PLC_VAR_PTR PLC::addGlobalVar(const QString &varName, const PLC_DataType &type)
{
    PLC_VAR_PTR var = makeVar(varName, type);
    globalVars.push_back(var);
    globalVarIndex.appended(globalVars);
    return var;
}

PLC_VAR_PTR PLC::findGlobalVar(const QString &varName,
                               const std::function<bool(const PLC_Var &)> &typeMatches) const
{
    for (const PLC_VAR_PTR &var : globalVarIndex.candidates(globalVars, varName)) {
        if (matchesQualified(var->name(), varName) && typeMatches(*var))
            return var;
    }
    return nullptr;
}

PLC_VAR_PTR PLC::findOrAddVar(const QString &varName, const PLC_DataType &type)
{
    if (isNoSymbol(varName))
        return nullptr;
    for (const PLC_VAR_PTR &var : globalVars) {
        if (var && var->name().compare(varName, Qt::CaseInsensitive) == 0 && sameType(*var, type))
            return var;
    }
    return addGlobalVar(varName, type);
}

PLC_VAR_PTR PLC::findOrAddTypedVar(const QString &varName, const PLC_DataType &type)
{
    if (varName.isEmpty())
        return nullptr;
    if (PLC_VAR_PTR var = findGlobalVar(varName, [&](const PLC_Var &v) { return sameType(v, type); }))
        return var;
    PLC_VAR_PTR var = addGlobalVar(varName, type);
    var->setKind(PLC_VarKind::Static);
    return var;
}

PLC_VAR_PTR PLC::findOrAddVarOfKind(const QString &varName, const PLC_DataType &type)
{
    if (PLC_VAR_PTR var = findGlobalVar(varName, [&](const PLC_Var &v) { return v.typeKind() == type.kind(); }))
        return var;
    return addGlobalVar(varName, type);
}

PLC_VAR_PTR PLC::findOrAddKnVar(const QString &varName)
{
    return addressedAt(findOrAddVarOfKind(varName, typeForKind(PLC_TypeKind::Kn)), nameWithoutScope(varName));
}

PLC_VAR_PTR PLC::findOrAddConstVar(const QString &varName)
{
    const PLC_DataType constType = typeForKind(PLC_TypeKind::Const);
    if (PLC_VAR_PTR var = findGlobalVar(varName, [&](const PLC_Var &v) { return sameType(v, constType); }))
        return var;
    return addGlobalVar(varName, constType);
}

PLC_VAR_PTR PLC::namedConstant(const QString &label) const
{
    const PLC_VAR_PTR var = findVar(label.trimmed(), false);
    return var && var->typeKind() == PLC_TypeKind::Const ? var : nullptr;
}

PLC_VAR_PTR PLC::findOrAddBitVar(const QString &operand)
{
    QString scope = scopeOfName(operand);
    if (scope == name)
        scope.clear();
    const QString bare = nameWithoutScope(operand);
    if (bare.isEmpty() || bare.at(0).isDigit())
        return nullptr;
    int firstDigit = 0;
    while (firstDigit < bare.size() && !bare.at(firstDigit).isDigit())
        ++firstDigit;
    // Leading zeros go: X010 and X10 name one variable.
    QString address = bare.left(firstDigit);
    if (firstDigit < bare.size())
        address += QString::number(bare.mid(firstDigit).toLongLong());
    const QString varName = scope.isEmpty() ? address : joinScopedName(scope, address);
    const PLC_DataType boolType = typeForKind(PLC_TypeKind::Bool);
    if (PLC_VAR_PTR var = findGlobalVar(varName, [](const PLC_Var &v) { return v.typeKind() == PLC_TypeKind::Bool; }))
        return addressedAt(var, address);
    return addressedAt(addGlobalVar(varName, boolType), address);
}

PLC_VAR_PTR PLC::findOrAddOperandVar(const QString &varName, const PLC_DataType &type,
                                     const QString &operand)
{
    for (const PLC_VAR_PTR &var : operandVars) {
        if (var && matchesQualified(var->name(), varName) && sameType(*var, type))
            return var;
    }
    PLC_VAR_PTR var = makeVar(varName, type);
    var->setAddress(operand);
    operandVars.push_back(var);
    return var;
}

PLC_VAR_PTR PLC::findOperandVar(const QString &varName, const PLC_DataType &type) const
{
    if (varName.isEmpty())
        return nullptr;
    return findVarInList(operandVars, varName, type, name);
}

bool PLC::removeVar(const PLC_VAR_PTR &var)
{
    if (!var)
        return true;
    if (std::find(systemVars.begin(), systemVars.end(), var) != systemVars.end())
        return true;
    const auto it = std::find(globalVars.begin(), globalVars.end(), var);
    if (it == globalVars.end())
        return false;
    globalVars.erase(it);
    globalVarIndex.forget();
    return true;
}

QStringList PLC::globalVarNames() const
{
    QStringList names;
    for (const PLC_VAR_PTR &var : globalVars) {
        if (var && !var->name().isEmpty())
            names.append(var->name());
    }
    return names;
}

void PLC::markRemoteUsage(const PLC_VAR_PTR &remote, int paramAttribute)
{
    if (!remote)
        return;
    int usage;
    switch (paramAttribute) {
    case PLC_VarKind::Input: usage = 0; break;
    case PLC_VarKind::Output:
    case PLC_VarKind::ReturnValue: usage = 1; break;
    case PLC_VarKind::InOut: usage = 2; break;
    default: return;
    }
    const int mark = remote->kind();
    if (mark == 2 || usage == 2)
        remote->setKind(2);
    else if (mark == PLC_VarKind::Unknown)
        remote->setKind(usage);
    else if (mark != usage)
        remote->setKind(2);  // read by one instruction, written by another
}
