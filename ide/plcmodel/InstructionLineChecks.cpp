#include "InstructionLineChecks.h"

#include "AccessPath.h"
#include "ConstantSyntax.h"
#include "OperandSyntax.h"
#include "PLCFun.h"
#include "TypeCompatibility.h"

#include <QCoreApplication>

namespace K = PLC_TypeKind;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("InstructionLineChecks", text);
}

// The text before the first ".", cut again before "[" and "^".
QString baseName(const QString &operand)
{
    QString base = operand.left(operand.indexOf(QLatin1Char('.')) < 0 ? operand.size()
                                                                       : operand.indexOf(QLatin1Char('.')));
    for (QChar stop : {QLatin1Char('['), QLatin1Char('^')}) {
        const int at = base.indexOf(stop);
        if (at >= 0)
            base = base.left(at);
    }
    return base;
}

const BlockCall *findCall(const QList<BlockCall> &calls, const QString &instance)
{
    for (const BlockCall &call : calls) {
        if (call.instanceName.compare(instance, Qt::CaseInsensitive) == 0)
            return &call;
    }
    return nullptr;
}

PLC_VAR_PTR findVariable(const std::vector<PLC_VAR_PTR> &variables, const QString &name)
{
    for (const PLC_VAR_PTR &variable : variables) {
        if (variable && variable->name().compare(name, Qt::CaseInsensitive) == 0)
            return variable;
    }
    return nullptr;
}

bool outputAllowed(const PLC_VAR_PTR &variable)
{
    return !variable || (variable->kind() != PLC_VarKind::Input && variable->kind() != PLC_VarKind::Constant);
}

bool fail(QStringList &messages, const QString &text)
{
    messages.append(text);
    return false;
}

// The member variable an FB member operand names; null when it does not.
PLC_VAR_PTR memberVariable(const QString &operand, const QList<BlockCall> &calls)
{
    const BlockCall *call = findCall(calls, baseName(operand));
    QString member;
    QString rest;
    if (!call || !splitMemberPath(operand.mid(baseName(operand).size()), &member, &rest))
        return nullptr;
    return findVariable(call->members, member);
}

bool acceptsAnyType(const PLC_DataType &type, const InstructionParam &param)
{
    for (const PLC_DataType &accepted : param.acceptedTypes()) {
        if (checkTypeCompatibility(type, accepted, QString()) != 0)
            return true;
    }
    return false;
}

} // namespace

bool splitMemberPath(const QString &text, QString *member, QString *rest)
{
    if (!text.startsWith(QLatin1Char('.')))
        return false;
    const QString body = text.mid(1);
    int cut = body.size();
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('[')}) {
        const int at = body.indexOf(stop);
        if (at >= 0 && at < cut)
            cut = at;
    }
    *member = body.left(cut);
    *rest = body.mid(cut);
    return !member->isEmpty();
}

int resolveFbMemberAccess(const QString &operand, const QList<BlockCall> &calls, QStringList &messages,
                          PLC_DataType &type)
{
    const QString instance = baseName(operand);
    if (calls.isEmpty() || !operand.contains(QLatin1Char('.')) || instance.isEmpty()
        || instance.size() >= operand.size())
        return 0;
    const BlockCall *call = findCall(calls, instance);
    if (!call || !call->block)
        return 0;
    QString member;
    QString rest;
    if (!splitMemberPath(operand.mid(instance.size()), &member, &rest)) {
        messages.append(tr("Invalid FB member access: %1").arg(operand));
        return -1;
    }
    const PLC_VAR_PTR variable = findVariable(call->members, member);
    if (!variable) {
        messages.append(tr("FB member %1 not found in %2").arg(member, instance));
        return -1;
    }
    type = variable->dataType();
    if (rest.isEmpty())
        return 1;
    return resolveAccessPathType(rest, type, &messages) ? 1 : -1;
}

int resolveFbMemberAddress(const QString &operand, const QList<BlockCall> &calls, PLC_DataType &type,
                           QString &address, QStringList *messages)
{
    QStringList local;
    QStringList &out = messages ? *messages : local;
    const int resolved = resolveFbMemberAccess(operand, calls, out, type);
    if (resolved != 1)
        return resolved;
    const QString instance = baseName(operand);
    const BlockCall *call = findCall(calls, instance);
    if (!call || !call->block) {
        out.append(tr("FB instance %1 not found").arg(instance));
        return -1;
    }
    QString member;
    QString rest;
    if (!splitMemberPath(operand.mid(instance.size()), &member, &rest)) {
        out.append(tr("Invalid FB member access: %1").arg(operand));
        return -1;
    }
    if (!rest.isEmpty()) {
        out.append(tr("Nested FB member path is not supported in LD compile: %1").arg(operand));
        return -1;
    }
    const PLC_VAR_PTR variable = findVariable(call->members, member);
    if (!variable) {
        out.append(tr("FB member %1 not found in %2").arg(member, instance));
        return -1;
    }
    address = QStringLiteral("@%1.%2").arg(call->instanceId).arg(variable->id());
    return 1;
}

int resolveVariableOperand(const QString &operand, const std::vector<PLC_VAR_PTR> &variables,
                           QStringList &messages, PLC_DataType &type)
{
    if (variables.empty())
        return 0;
    const QString base = baseName(operand);
    const PLC_VAR_PTR variable = findVariable(variables, base);
    if (!variable)
        return 0;
    type = variable->dataType();
    if (operand.contains(QLatin1Char('.')) || operand.contains(QLatin1Char('[')) || operand.contains(QLatin1Char('^')))
        return resolveAccessPathType(operand.mid(base.size()), type, &messages) ? 1 : -1;
    return 1;
}

bool checkOutInstruction(const QStringList &tokens, QStringList &messages,
                         const std::vector<PLC_VAR_PTR> &variables, const QList<BlockCall> &calls)
{
    const QString lengthError = tr("The instruction parameter length is error");
    const QString typeError = tr("The instruction parameter type error");
    if (tokens.size() < 2 || (isTimerCounterOperand(tokens.at(1)) && tokens.size() < 3))
        return fail(messages, lengthError);
    const QString operand = tokens.at(1);
    PLC_DataType type;
    const int variable = resolveVariableOperand(operand, variables, messages, type);
    if (variable == 1) {
        if (type.kind() != K::Bool)
            return fail(messages, tr("Component is not a bit variable"));
        if (!outputAllowed(findVariable(variables, baseName(operand))))
            return fail(messages, tr("Component cannot be used for output"));
        return true;
    }
    if (variable == -1)
        return fail(messages, typeError);
    const int member = resolveFbMemberAccess(operand, calls, messages, type);
    if (member == 1) {
        if (type.kind() != K::Bool)
            return fail(messages, tr("Component is not a bit variable"));
        if (!outputAllowed(memberVariable(operand, calls)))
            return fail(messages, tr("Component cannot be used for output"));
        return true;
    }
    if (member == -1)
        return false;
    if (!checkOperandRange(operand))
        return fail(messages, tr("Invalid component"));
    if (operand.startsWith(QLatin1Char('X')) || operand.startsWith(QLatin1String("SM")))
        return fail(messages, tr("\"X\" and \"SM\" cannot be used for output"));
    if (tokens.size() >= 3) {
        if (!isTimerCounterOperand(operand))
            return fail(messages, typeError);
        const QString preset = tokens.at(2);
        if (!isNumericConstant(preset) && !isWordOperand(preset))
            return fail(messages, tr("Invalid component"));
        if (!checkOperandRange(preset))
            return fail(messages, typeError);
    }
    return true;
}

bool checkInstructionText(const QString &line, QStringList &messages, const QStringList &plcNames,
                          const std::vector<PLC_VAR_PTR> &variables, const QList<BlockCall> &calls)
{
    if (!plcNames.isEmpty()) {
        for (const QString &scope : operandScopes(line)) {
            if (!scope.isEmpty() && !plcNames.contains(scope))
                return fail(messages, tr("PLC is not exist"));
        }
    }
    const QStringList tokens = splitOperands(stripOperandScopes(line));
    if (tokens.isEmpty())
        return fail(messages, tr("Instruction is empty"));
    const QString mnemonic = tokens.first().toUpper();
    if (mnemonic == QLatin1String("OUT"))
        return checkOutInstruction(tokens, messages, variables, calls);
    PLCFun *definition = nullptr;
    for (PLCFun *candidate : instructionList(InstructionFamily::Instruction)) {
        if (candidate->name() == mnemonic || candidate->name() + QLatin1Char('P') == mnemonic) {
            definition = candidate;
            break;
        }
    }
    if (!definition)
        return fail(messages, tr("Instruction not supported"));
    const QStringList operands = tokens.mid(1);
    if (operands.size() != definition->paramCount())
        return fail(messages, tr("The instruction parameter length is error"));
    auto refuse = [&messages]() {
        if (messages.isEmpty())
            messages.append(tr("The instruction parameter  error"));
        return false;
    };
    for (int i = 0; i < operands.size(); ++i) {
        const QString &operand = operands.at(i);
        const InstructionParam param = definition->param(i);
        PLC_DataType type;
        const int variable = resolveVariableOperand(operand, variables, messages, type);
        if (variable == -1)
            return refuse();
        if (variable == 1 && acceptsAnyType(type, param))
            continue;
        const int member = variable == 1 ? 1 : resolveFbMemberAccess(operand, calls, messages, type);
        if (member == -1)
            return refuse();
        if (member == 1) {
            if (acceptsAnyType(type, param))
                continue;
            messages.append(tr("The instruction parameter type error"));
            return refuse();
        }
        if (!param.checkOperand(operand) || !checkOperandRange(operand))
            return refuse();
    }
    QString first;
    QString other;
    if (isZrstOrDeco(mnemonic) && !checkSameAddressingMode(operands, &first, &other)) {
        messages.append(mixedAddressingMessage(first, other));
        return false;
    }
    return true;
}
