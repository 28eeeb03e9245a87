// The rebuild context's name and type lookups and the block lookups of calls.
#include "LdAiBuildContext.h"

#include "LdActionLowering.h"
#include <agent/ldbridge/ldsafe/LdSafeStLiterals.h>

#include <frames/ProgramEditorFrame.h>
#include <ladder/doc/LadderProgram.h>
#include <plcmodel/AccessPath.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

namespace K = PLC_TypeKind;

namespace {

// Cuts at the first '.', '[' or '^', whichever comes earliest: "Axis[2].Pos" becomes "Axis[2]" at
// the '.' and then "Axis" at the '['. A name without any of them comes back whole, so callers
// compare lengths to see whether an access path follows the base.
QString baseName(const QString &name)
{
    QString base = name;
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('['), QLatin1Char('^')})
        base = base.section(stop, 0, 0);
    return base;
}

bool deviceOperandType(const QString &name, PLC_DataType &type)
{
    const QString t = name.trimmed();
    const QString base = baseName(t);
    // The bit of a word has to be tested before the length comparison below, which turns away a
    // name that has anything after its base.
    if (isWordBitOperand(t)) {
        type = PLC_DataType(K::Bool);
        return true;
    }
    if (t.size() > base.size())
        return false;
    // Timers and counters count as BOOL here, the same as bit operands. When nothing matches, the
    // type is left as the caller passed it.
    if (isBitOperand(t) || isTimerCounterOperand(t))
        type = PLC_DataType(K::Bool);
    else if (isWordOperand(t))
        type = PLC_DataType(K::Word);
    else if (isBRegisterOperand(t))
        type = PLC_DataType(K::Byte);
    else
        return false;
    return true;
}

// The one block among the candidates whose name matches; none when there are several.
LdBlockRef uniqueBlock(const QList<userfunbase *> &candidates, const QString &name, bool isFunctionBlock, bool *ambiguous)
{
    LdBlockRef found;
    // The loop runs on after the first hit, because only the full count tells a unique name from
    // an ambiguous one. With two matches the caller gets an empty reference and *ambiguous set;
    // with none, an empty reference and *ambiguous cleared.
    int matches = 0;
    for (userfunbase *block : candidates) {
        if (!block || !blockNamesMatch(block->name(), name))
            continue;
        if (++matches == 1)
            found = LdBlockRef{block->fullPath(true), isFunctionBlock, block, nullptr};
    }
    *ambiguous = matches > 1;
    return matches == 1 ? found : LdBlockRef();
}

// Type 3 collects function blocks and 4 functions, from the project's global manager and, when the
// PLC is a PLC_Project, from its own manager too. Either manager may be null and is then skipped.
QList<userfunbase *> visibleBlocks(ProjectMag *project, PLC *plc, int type)
{
    QList<userfunbase *> blocks;
    QList<SubsManager *> managers{project->globalManager(type)};
    if (auto *own = dynamic_cast<PLC_Project *>(plc))
        managers.prepend(type == 3 ? own->getFBs() : own->getFCs());
    for (SubsManager *manager : managers) {
        if (!manager)
            continue;
        for (ProgramEditorFrame *block : manager->blockList())
            blocks << block;
    }
    return blocks;
}

} // namespace

// "Fb_Motor 1" and "FBMOTOR1" both fold to "FBMOTOR1" and match. So do "A_B1" and "AB_1", which is
// why a lookup by this rule can find more than one block for a name.
bool blockNamesMatch(const QString &a, const QString &b)
{
    const auto folded = [](QString text) {
        text.remove(QLatin1Char('_'));
        text.remove(QLatin1Char(' '));
        return text.toUpper();
    };
    return folded(a) == folded(b);
}

// It can be const because the list belongs to the caller and is reached through a pointer. Without
// a list the message is dropped.
void LdAiBuildContext::addSemanticError(const QString &message) const
{
    if (semanticErrors)
        semanticErrors->append(message);
}

int LdAiBuildContext::programType() const
{
    return program ? program->programType() : 0;
}

// Looks in a fixed order: the program's block variables, the PLC's variables, members of function
// blocks the program calls, and device operands last. A declared name therefore wins over a device
// operand spelled the same. The type is written only when the result is true.
bool LdAiBuildContext::resolveOperandType(const QString &name, PLC_DataType &type) const
{
    if (name.trimmed().isEmpty() || !program)
        return false;
    const QString path = name.trimmed();
    const QString base = baseName(path);
    for (const PLC_VAR_PTR &var : program->blockVariables()) {
        if (!var || var->name().compare(base, Qt::CaseInsensitive) != 0)
            continue;
        PLC_DataType walked = var->dataType();
        // Once the base name matches a block variable, the search ends here even if the rest of
        // the path has no type. For "pos.x" with a declared "pos" that lacks "x", the answer is
        // false and no later source is asked.
        if (path.size() > base.size() && !resolveAccessPathType(path.mid(base.size()), walked, nullptr))
            return false;
        type = walked;
        return true;
    }
    // The PLC's own variables (the user variable table) are the main program's.
    if (plc) {
        if (const PLC_VAR_PTR var = plc->lookupVar(path, PLC_DataType(K::Wildcard))) {
            type = var->dataType();
            return true;
        }
    }
    // A member access needs a '.', so the calls of the program are collected only for such names.
    // Only a result of 1 counts as resolved; the messages gathered on the way are not passed on.
    if (path.contains(QLatin1Char('.'))) {
        QStringList messages;
        PLC_DataType member;
        if (resolveFbMemberAccess(path, collectBlockCalls(project, program), messages, member) == 1) {
            type = member;
            return true;
        }
    }
    return deviceOperandType(path, type);
}

// Literals are sorted out first, so that a number is never looked up as a name. Since INT also
// stands for an unresolved name, a caller that must tell the two apart has to use
// resolveOperandType.
quint32 LdAiBuildContext::operandTypeKind(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return K::Int;
    if (isNumberLiteral(t) || isConstantLiteral(t))
        return literalTypeKind(t);
    PLC_DataType type;
    return resolveOperandType(t, type) ? quint32(type.kind()) : quint32(K::Int);
}

bool LdAiBuildContext::resolveFbInstance(const QString &name, QString *instance, LdBlockRef *block) const
{
    if (!program)
        return false;
    // The first row whose name matches decides the outcome: if its type leads to no function
    // block, the result is false and later rows are not tried. The outputs are written only on
    // success, and the instance gets the spelling of the declaration, not that of the call.
    for (const ExtraVarEntry &row : program->instanceVarEntries()) {
        if (!blockNamesMatch(row.name, name))
            continue;
        LdBlockRef found = findUserBlock(project, plc, row.typeText);
        // A user function with the name of the type is no use for an instance, so the library is
        // asked for a function block in that case as well.
        if (!found.isFunctionBlock || !found.block)
            findLibraryBlock(project, row.typeText, true, &found);
        if (!found.isFunctionBlock || !found.block)
            return false;
        *instance = row.name;
        *block = found;
        return true;
    }
    return false;
}

LdBlockRef findUserBlock(ProjectMag *project, PLC *plc, const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty() || !project)
        return {};
    // Two blocks that differ only in case, blanks or underscores make the
    // name ambiguous: calling either could be the wrong one.
    bool ambiguous = false;
    LdBlockRef found = uniqueBlock(visibleBlocks(project, plc, 3), wanted, true, &ambiguous);
    if (found.block || ambiguous)
        return found;
    found = uniqueBlock(visibleBlocks(project, plc, 4), wanted, false, &ambiguous);
    if (found.block || ambiguous)
        return found;
    // Reached only when neither visible list has a match. Function blocks again come before
    // functions, and the first match is taken.
    for (userfunbase *block : project->functionBlockDefs()) {
        if (block && blockNamesMatch(block->name(), wanted))
            return LdBlockRef{block->fullPath(true), true, block, nullptr};
    }
    for (userfunbase *block : project->functionDefs()) {
        if (block && blockNamesMatch(block->name(), wanted))
            return LdBlockRef{block->fullPath(true), false, block, nullptr};
    }
    return {};
}

bool findLibraryBlock(ProjectMag *project, const QString &name, bool isFunctionBlock, LdBlockRef *block)
{
    if (name.trimmed().isEmpty() || !project)
        return false;
    const PLCFun *definition = findInstruction(
        name.trimmed(), isFunctionBlock ? InstructionFamily::FunctionBlock : InstructionFamily::Function);
    // A library block needs both a catalogue definition and a block that implements it; with
    // either one absent the caller's reference stays as it was. The definition is kept in the
    // reference because userBlockSignature copies it instead of reading the block's variables.
    userfunbase *implementation = definition ? project->blockForInstruction(definition, isFunctionBlock) : nullptr;
    if (!implementation)
        return false;
    *block = LdBlockRef{implementation->fullPath(true), isFunctionBlock, implementation, definition};
    return true;
}

bool userBlockSignature(const LdBlockRef &block, PLCFun *signature)
{
    if (!block.block)
        return false;
    if (block.definition) {
        *signature = *block.definition;
        return true;
    }
    const std::vector<PLC_VAR_PTR> variables = block.block->variables();
    PLCFun made(QString(), block.block->name(), 0, 0,
                block.isFunctionBlock ? InstructionFamily::FunctionBlock : InstructionFamily::Function, true);
    for (const PLC_VAR_PTR &var : variables) {
        // Variables of kinds 0, 1, 2 and 7 become parameters, and each keeps its kind as the
        // attribute. All other kinds are left out of the signature.
        if (!var || (var->kind() > 2 && var->kind() != 7))
            continue;
        InstructionParam param(var->name(), QString(), QList<PLC_DataType>{var->dataType()}, QString(), QString());
        param.setAttribute(var->kind());
        param.setDefaultValue(var->initialValueText());
        made.addParam(param);
    }
    if (made.inputParams().isEmpty())
        return false;
    *signature = made;
    return true;
}
