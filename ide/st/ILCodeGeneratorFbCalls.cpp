// Call statements: instances of the catalogue's function blocks become one line naming the
// definition and the instance, instances of the project's function blocks an FB call frame line;
// named calls of functions are statements whose value is dropped.
#include "ILCodeGenerator.h"

#include "StCallArguments.h"
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/ProjectLookup.h>
#include "StConstants.h"
#include "StSemanticChecks.h"
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>


namespace {

const QString kError = QStringLiteral("Error");

} // namespace

// The array's name as declared, from the name of one of its elements.
QString declaredArrayName(const userFunInfo &element)
{
    // "Motors[3]" gives "Motors". A name without a bracket comes back whole, since indexOf then
    // yields -1 and left() of a negative length returns the full string.
    return element.instname.left(element.instname.indexOf(QLatin1Char('[')));
}

// Linear search by name, ignoring case as ST identifiers do; null records are skipped and the
// first match wins. Null means that no instance bears the name, which callers use to tell an
// instance call from a function call.
std::shared_ptr<userFunInfo> ILCodeGenerator::findInstance(const QString &name) const
{
    for (const std::shared_ptr<userFunInfo> &record : fbInstances) {
        if (record && record->instname.compare(name, Qt::CaseInsensitive) == 0)
            return record;
    }
    return nullptr;
}

// Reports a call that no route took. unknownCallTargetMessage is asked only when the target is not
// taken for an instance; if it has nothing to say, the general text follows, where the one arg()
// fills both %1 places.
void ILCodeGenerator::reportCallTargetNotFound(const QString &name, bool isInstance, int stLine)
{
    const QString known = isInstance ? QString() : unknownCallTargetMessage(name, plc);
    reportError(kError,
                known.isEmpty()
                    ? tr("Call target \"%1\" not found. If it is an FB, ensure the FB type is defined and an instance "
                         "is declared in VAR (e.g. %1 : FB_Type;).")
                          .arg(name)
                    : known,
                stLine);
}

// Checks the target, collects the arguments once, then picks the route: an indexed element, a
// refused bare array name, or a plain name. The routes share the call lambda, which tries the
// catalogue before the project's own blocks and functions.
antlrcpp::Any ILCodeGenerator::visitCallStmt(STParser::CallStmtContext *ctx)
{
    const antlrcpp::Any done(nullptr);
    if (!ctx) {
        reportError(kError, tr("Null call statement context"), 0);
        releaseTemps();
        return done;
    }
    if (!generateCode)
        return done;
    const int stLine = sourceLine(ctx);
    // An input read outside an array leaves the call not made: its outputs and instance as they were.
    const StatementScope statement(*this, statementLineOf(ctx->getStop()));
    if (ctx->SUPER()) {
        reportError(kError, tr("SUPER call is not supported"), stLine);
        return done;
    }
    const QString name = ctx->ID() ? upperTokenText(ctx->ID()->getSymbol()) : QString();
    if (name.isEmpty()) {
        reportError(kError, tr("No function block name found in call statement"), stLine);
        return done;
    }
    // Operator names are turned away before the arguments are read, so the statement gets this one
    // message and not a later complaint about its operands.
    if (const QString message = operatorCallMessage(name); !message.isEmpty()) {
        reportError(kError, message, stLine);
        return done;
    }
    StNamedArguments inputs;
    StNamedArguments outputs;
    std::vector<PLC_VAR_PTR> positional;
    bool allNamed = false;
    if (!collectCallArguments(ctx->parameterList(), stLine, inputs, outputs, positional, allNamed))
        return done;
    // The target is a parameter because an indexed call runs this once per element, with the same
    // collected arguments under a different instance name.
    const auto call = [&](const QString &target) {
        const bool isInstance = findInstance(target) != nullptr;
        // The path without arguments does its own lookup and its own not-found report, so it
        // returns before the handled flag comes into play.
        if (inputs.empty() && outputs.empty() && positional.empty()) {
            emitFbCallWithoutArguments(target, stLine);
            return;
        }
        // Set by a route once it recognises the target, even if it then reports an error. That
        // keeps a failed catalogue call from being tried again as a project call or reported as
        // not found.
        bool handled = false;
        if (allNamed && isInstance)
            emitSystemFbCallFormal(target, inputs, outputs, stLine, &handled);
        else if (allNamed)
            (void)emitStandardCallFormal(target, inputs, outputs, stLine, &handled, true);
        else if (isInstance)
            emitSystemFbCall(target, positional, stLine, &handled);
        // A positional call of something that is no instance, such as Foo(1, 2); as a statement,
        // matches neither group of branches, so handled stays false and it ends in the not-found
        // report.
        if (!handled) {
            if (allNamed && isInstance)
                emitUserFbCallFormal(target, inputs, outputs, stLine, &handled);
            else if (allNamed)
                (void)emitUserFunctionCallFormal(target, inputs, outputs, stLine, &handled, false);
            else if (isInstance)
                emitUserFbCall(target, positional, stLine, &handled);
        }
        if (!handled)
            reportCallTargetNotFound(target, isInstance, stLine);
    };
    // An instance found under the plain name takes precedence over an array of that name. Without
    // an index an array names no single element to call, so it is refused with its declared
    // spelling.
    if (ctx->arrayAccess())
        emitIndexedInstanceCall(ctx->arrayAccess(), name, call, stLine);
    else if (const auto elements = instanceElements(name); !findInstance(name) && !elements.empty())
        reportError(kError, instanceArrayMessage(declaredArrayName(*elements.begin()->second)), stLine);
    else
        call(name);
    releaseTemps();
    return done;
}

// A call of an element of an array of instances: by a constant index the element's own call; by a
// variable index the call of the element the index names, and none with the operand error for an
// index outside the array.
void ILCodeGenerator::emitIndexedInstanceCall(STParser::ArrayAccessContext *access, const QString &arrayName,
                                              const std::function<void(const QString &)> &call, int stLine)
{
    // The map is ordered by index, so its first and last keys are the lowest and highest element;
    // the range check below relies on that.
    const std::map<qint64, std::shared_ptr<userFunInfo>> elements = instanceElements(arrayName);
    if (elements.empty()) {
        if (const std::shared_ptr<userFunInfo> single = findInstance(arrayName))
            reportError(kError, tr("%1 takes no index: it is a function block instance").arg(single->instname), stLine);
        else
            reportCallTargetNotFound(arrayName, true, stLine);
        return;
    }
    // The path starts from the declared spelling of the array. emitInstanceIndex then leaves
    // either an operand in instanceIndex, for an index known at run time, or the chosen element in
    // fbInstance.
    VarAccessPath path;
    path.instanceArray = declaredArrayName(*elements.begin()->second);
    QString pathText = path.instanceArray;
    if (!emitInstanceIndex(access, path, pathText))
        return;
    if (!path.instanceIndex) {
        call(path.fbInstance->instname);
        return;
    }
    std::vector<PLC_VAR_PTR> outside;
    // True where the index is not known to stay within the lowest and highest element, say 1 to 4.
    // Only then are flags for an outside index collected; otherwise the list stays empty and the
    // loop at the end does nothing.
    const bool bounded = !withinCountedRange(path.instanceIndex, elements.begin()->first, elements.rbegin()->first);
    if (!emitElementChoice(path.instanceIndex, elements, bounded ? &outside : nullptr, stLine,
                           [&](const std::shared_ptr<userFunInfo> &element) {
                               // The complete call is generated again for this element. The result
                               // tells emitElementChoice whether to go on, so an error in the
                               // arguments is not repeated for the elements that follow.
                               call(element->instname);
                               return !hasErrors();
                           }))
        return;
    // An index outside called no element: the statement is left with the operand error, as where
    // it reads outside an array.
    for (const PLC_VAR_PTR &flag : outside)
        leaveStatementWhere(flag, QString(), stLine);
}

// Handles a call with empty parentheses for both kinds of block: the catalogue is asked first,
// then the project. Functions are not looked up here, so a name that is no instance is reported.
void ILCodeGenerator::emitFbCallWithoutArguments(const QString &name, int stLine)
{
    if (!generateCode)
        return;
    const std::shared_ptr<userFunInfo> record = findInstance(name);
    if (!record) {
        // A call statement that names nothing callable must not compile to nothing.
        reportCallTargetNotFound(name, false, stLine);
        return;
    }
    const QString typeName = calleeName(*record);
    // With no arguments there is nothing to choose an overload by, so the definition's own code is
    // written. A definition X with code 7, instance 3 and two inputs without defaults gives
    // "X@(id:7) K3 0 0".
    if (const PLCFun *definition = findCatalogueDefinition(typeName, InstructionFamily::FunctionBlock)) {
        const int instance = instanceNumber(record);
        // The machine reads one operand per parameter: inputs take their default, outputs keep their targets.
        QString line = QStringLiteral("%1@(id:%2) K%3").arg(definition->name()).arg(definition->code()).arg(instance);
        for (const InstructionParam &param : definition->inputParams())
            line += QLatin1Char(' ') + (param.defaultValue().isEmpty() ? QStringLiteral("0") : param.defaultValue());
        emitLine(line, stLine);
        return;
    }
    // A project block gets a frame line with an operand count of 0, so no parameter of the
    // instance is passed.
    if (calledBlock(*record)) {
        const int instance = instanceNumber(record);
        TempFrameMark frame = takeFrameMark();
        emitLine(callFrameLine(QStringLiteral("FB"), record->blockNumber, instance, frame, 0), stLine);
        return;
    }
    // The instance exists, but its type is neither a catalogue function block nor a block that
    // calledBlock finds.
    reportError(kError, tr("Function Block Call not found: ") + name, stLine);
}

// ---------------------------------------------------------------- user function blocks

userfunbase *ILCodeGenerator::startUserFbCall(const QString &name, int stLine, bool *handled,
                                              std::shared_ptr<userFunInfo> &record)
{
    if (!generateCode || !project)
        return nullptr;
    record = findInstance(name);
    userfunbase *block = record ? calledBlock(*record) : nullptr;
    if (!block)
        return nullptr;
    *handled = true;
    // The || binds tighter than the ?:, so either refusal yields null, and the second check is
    // skipped once the first has refused.
    return checkRecursiveCall(calleeName(*record), stLine) || refusesBlockInError(*block, stLine) ? nullptr : block;
}

// Binds the named arguments, prepares the write-backs, emits the frame line and then the
// write-backs. A failure in the first two steps leaves before the call line is emitted.
void ILCodeGenerator::emitUserFbCallFormal(const QString &name, const StNamedArguments &inputs,
                                           const StNamedArguments &outputs, int stLine, bool *handled)
{
    std::shared_ptr<userFunInfo> record;
    userfunbase *block = startUserFbCall(name, stLine, handled, record);
    if (!block)
        return;
    const std::vector<PLC_VAR_PTR> variables = block->variables();
    FormalCallBinding binding;
    if (!bindFormalUserCall(variables, inputs, outputs, binding, stLine))
        return;
    const int instance = instanceNumber(record);
    TempFrameMark frame = takeFrameMark();
    if (!prepareFormalWriteBacks(frame, binding, stLine))
        return;
    // The machine binds by position: every variable up to the last parameter takes an operand, a
    // local the placeholder 0.
    std::vector<const PLC_VAR_PTR *> slotVariables;
    // Length up to and including the last parameter; locals behind it are cut off. Input, local,
    // Output, local gives 3, and the line carries operand, 0, operand.
    size_t parameterSlots = 0;
    for (const PLC_VAR_PTR &variable : variables) {
        const qint32 kind = variable->kind();
        const bool parameter = isInputOrInOut(kind) || kind == PLC_VarKind::Output;
        slotVariables.push_back(parameter ? &variable : nullptr);
        if (parameter)
            parameterSlots = slotVariables.size();
    }
    slotVariables.resize(parameterSlots);
    QString line = callFrameLine(QStringLiteral("FB"), record->blockNumber, instance, frame, int(slotVariables.size()));
    size_t next = 0;
    for (const PLC_VAR_PTR *variable : slotVariables) {
        // binding.operands has entries for parameters only, in declaration order, so next must not
        // advance on a local. A parameter left without an operand is written as 0 as well.
        const PLC_VAR_PTR operand = variable ? binding.operands[next++] : nullptr;
        line += operand ? QLatin1Char(' ')
                              + parameterOperand(operand, (*variable)->dataType(),
                                                 (*variable)->kind() == PLC_VarKind::Input, stLine)
                        : QStringLiteral(" 0");
    }
    emitLine(line, stLine);
    // Must follow the call line, as the values to copy exist only after the block has run.
    emitFormalWriteBacks(binding, stLine);
}

void ILCodeGenerator::emitUserFbCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine,
                                     bool *handled)
{
    std::shared_ptr<userFunInfo> record;
    userfunbase *block = startUserFbCall(name, stLine, handled, record);
    if (!block)
        return;
    const std::vector<PLC_VAR_PTR> variables = block->variables();
    // By position only inputs and in-outs are passed: two inputs, one in-out and one output expect
    // 3 arguments. This check also keeps args[next++] below within range.
    int expected = 0;
    for (const PLC_VAR_PTR &variable : variables)
        expected += isInputOrInOut(variable->kind()) ? 1 : 0;
    if (expected != int(args.size())) {
        reportError(kError, tr("Argument count mismatch for FB %1 Expected %2, got %3")
                                .arg(name)
                                .arg(expected)
                                .arg(args.size()),
                    stLine);
        return;
    }
    // Parallel to variables; outputs and locals keep a null slot, which is written as 0.
    std::vector<PLC_VAR_PTR> operandSlots(variables.size());
    size_t next = 0;
    for (size_t i = 0; i < variables.size(); ++i) {
        const PLC_VAR_PTR &variable = variables[i];
        if (variable->kind() == PLC_VarKind::Input) {
            const PLC_VAR_PTR argument = args[next++];
            // An input of another type kind is converted, and a null from the conversion is the
            // mismatch. An in-out is not converted, because the block's result goes back into the
            // argument itself.
            operandSlots[i] = argument->typeKind() == variable->typeKind()
                           ? argument
                           : coerceToType(argument, variable->dataType(), stLine);
            if (!operandSlots[i]) {
                reportError(kError, tr("Parameter type mismatch for ") + variable->name(), stLine);
                return;
            }
        } else if (variable->kind() == PLC_VarKind::InOut) {
            const PLC_VAR_PTR argument = args[next++];
            if (!inOutTakes(argument, variable->dataType(),
                            tr("VAR_IN_OUT parameter ") + variable->name() + tr(" type mismatch. Strict match required"),
                            stLine))
                return;
            operandSlots[i] = argument;
        }
    }
    const int instance = instanceNumber(record);
    TempFrameMark frame = takeFrameMark();
    std::vector<std::pair<PLC_VAR_PTR, PLC_VAR_PTR>> writeBacks;
    for (size_t i = 0; i < variables.size(); ++i) {
        if (variables[i]->kind() != PLC_VarKind::InOut)
            continue;
        // The operand passed may differ from the argument. The pair must be recorded before the
        // slot is overwritten, or the original target of the copy would be lost.
        const PLC_VAR_PTR op = writeBackOperand(frame, operandSlots[i], variables[i]->dataType(), stLine);
        if (!op)
            return;
        if (copiesBack(op, operandSlots[i]))
            writeBacks.emplace_back(op, operandSlots[i]);
        operandSlots[i] = op;
    }
    // The count covers the whole variable list, locals at the end included, and the loop writes
    // one operand for each slot, so count and operands agree.
    QString line = callFrameLine(QStringLiteral("FB"), record->blockNumber, instance, frame, int(operandSlots.size()));
    for (size_t i = 0; i < operandSlots.size(); ++i)
        line += operandSlots[i] ? QLatin1Char(' ')
                                      + parameterOperand(operandSlots[i], variables[i]->dataType(),
                                                         variables[i]->kind() == PLC_VarKind::Input, stLine)
                                : QStringLiteral(" 0");
    emitLine(line, stLine);
    for (const auto &pair : writeBacks) {
        if (!emitAssign(pair.first, pair.second, stLine))
            return;
    }
}

// ---------------------------------------------------------------- system function blocks

const PLCFun *ILCodeGenerator::systemFbDefinition(const QString &name, std::shared_ptr<userFunInfo> &record,
                                                  bool *handled)
{
    if (!generateCode)
        return nullptr;
    record = findInstance(name);
    if (!record)
        return nullptr;
    const PLCFun *definition = findCatalogueDefinition(calleeName(*record), InstructionFamily::FunctionBlock);
    if (definition)
        *handled = true;
    return definition;
}

// Writes the line for both argument forms: the overload's name and code, the instance number, then
// the operands in order, 0 standing for one not given. values and types must run in parallel. The
// overload's code is noted once per instance, however many calls use it.
void ILCodeGenerator::emitSystemFbLine(const ResolvedCall &call, const std::shared_ptr<userFunInfo> &record,
                                       const CallOperands &operands, int stLine)
{
    // The build lays the instance out in the widths of the overload its calls name.
    if (!record->overloadCodes.contains(call.code()))
        record->overloadCodes.append(call.code());
    QString line =
        QStringLiteral("%1@(id:%2) K%3").arg(call.definition->name()).arg(call.code()).arg(instanceNumber(record));
    for (size_t i = 0; i < operands.values.size(); ++i) {
        const PLC_VAR_PTR &value = operands.values[i];
        line += value ? QLatin1Char(' ') + parameterOperand(value, operands.types[i], false, stLine) : QStringLiteral(" 0");
    }
    emitLine(line, stLine);
}

void ILCodeGenerator::emitSystemFbCallFormal(const QString &name, const StNamedArguments &inputs,
                                             const StNamedArguments &outputs, int stLine, bool *handled)
{
    std::shared_ptr<userFunInfo> record;
    const PLCFun *definition = systemFbDefinition(name, record, handled);
    if (!definition)
        return;
    ResolvedCall call;
    CallOperands operands;
    std::vector<std::pair<PLC_VAR_PTR, PLC_VAR_PTR>> writeBacks;
    if (!bindNamedCatalogueCall(*definition, inputs, outputs, true, -1, call, operands, writeBacks, stLine))
        return;
    emitSystemFbLine(call, record, operands, stLine);
    // A failed assignment does not stop the ones after it, so each target with a problem can be
    // reported.
    for (const auto &pair : writeBacks)
        (void)emitAssign(pair.first, pair.second, stLine);
}

// The positional form has no write-backs: once the operands are bound, the line is all it emits.
void ILCodeGenerator::emitSystemFbCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine,
                                       bool *handled)
{
    std::shared_ptr<userFunInfo> record;
    const PLCFun *definition = systemFbDefinition(name, record, handled);
    if (!definition)
        return;
    ResolvedCall call;
    CallOperands operands;
    if (!bindPositionalCatalogueCall(*definition, args, true, call, operands, stLine))
        return;
    emitSystemFbLine(call, record, operands, stLine);
}
