// Caller variables: the temporaries and pin operands the rungs need, created
// where the program keeps its variables, and taken back when a rebuild fails.
#include "LdCallerVariables.h"

#include <agent/ldbridge/ldsafe/LdSafeStLiterals.h>

#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/UserVariableFrameLookup.h>
#include <variables/frames/UserVarAllocation.h>
#include <variables/frames/Var_formForm.h>

#include <QCoreApplication>
#include <QSet>

namespace K = PLC_TypeKind;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LdAiBridge", text);
}

const QString kPrefix = QStringLiteral("[LD-Safe ST] ");

// A kind of 0 counts as unknown, so an action without a target type goes on to the inference
// below.
bool isKnownKind(quint32 kind)
{
    return kind >= 1 && kind != K::Invalid;
}

// A kind already on the action wins; otherwise it is inferred from the two operands of a binary
// arithmetic expression. For a + b with a INT and b DINT, the first loop finds no real kind, the
// second meets Dint, and the temporary becomes DINT. Conversions and other expressions fall back
// to INT.
quint32 implicitTargetKind(const LdAction &action, const LdAiBuildContext *context)
{
    if (isKnownKind(action.targetTypeKind))
        return action.targetTypeKind;
    QString left;
    QString right;
    if (action.kind == LdAction::Conversion || !splitBinaryArithmetic(action.expression, &left, nullptr, &right))
        return K::Int;
    const quint32 kinds[] = {context->operandTypeKind(left), context->operandTypeKind(right)};
    // Both sides are searched for a real kind before wide integers are considered, so DINT + REAL
    // gives REAL whichever operand comes first.
    for (quint32 kind : kinds) {
        if (kind == K::Real || kind == K::Lreal)
            return K::Real;
    }
    for (quint32 kind : kinds) {
        if (kind == K::Dint || kind == K::Udint || kind == K::Lint || kind == K::Dword)
            return K::Dint;
    }
    return K::Int;
}

} // namespace

// Gathers the requests of all rungs and passes them on in one call, so user variables are
// classified together before one is added. The same temporary may be requested several times.
bool collectImplicitTargets(const QVector<LdRebuildResult> &results, LdAiBuildContext *context)
{
    QList<LdCallerVariable> requests;
    for (const LdRebuildResult &result : results) {
        for (const LdRung &rung : result.rungs) {
            for (const LdAction &action : rung.actions) {
                if (!action.implicitTarget || action.target.isEmpty()
                    || (action.kind != LdAction::Assignment && action.kind != LdAction::Conversion))
                    continue;
                requests << LdCallerVariable(action.target, PLC_DataType(qint32(implicitTargetKind(action, context))));
            }
        }
    }
    return context->ensureCallerVariables(requests);
}

// Units 3 and 4 keep the variables in the POU's own panel, units 1 and 5 in the project's user
// variable form; other units are refused. False can come after part of the work is done, and
// rollbackCallerVariables takes that part back.
bool LdAiBuildContext::ensureCallerVariables(const QList<LdCallerVariable> &requests)
{
    if (requests.isEmpty())
        return true;
    if (!program || !plc)
        return false;
    const int unit = programType();
    if (unit == 3 || unit == 4) {
        for (const LdCallerVariable &request : requests) {
            if (!addPouLocalVariable(request.first, request.second))
                return false;
        }
        return true;
    }
    if (unit != 1 && unit != 5)
        return false;
    auto *owner = dynamic_cast<PLC_Project *>(plc);
    if (!owner)
        return false;
    auto *frame = userVariableFrame<Var_formForm>(owner);
    if (!frame) {
        addSemanticError(kPrefix + tr("User variable form not available; cannot create/allocate caller variables"));
        return false;
    }
    // Names are compared in upper case: Tmp and TMP in one batch make a single variable, with the
    // type of the first request.
    QSet<QString> handled;
    std::vector<PLC_VAR_PTR> withoutAddress;
    std::vector<PLC_VAR_PTR> created;
    for (const LdCallerVariable &request : requests) {
        const QString name = request.first.trimmed();
        if (name.isEmpty() || handled.contains(name.toUpper()))
            continue;
        handled.insert(name.toUpper());
        QString conflict;
        switch (classifyUserVarName(owner, frame, name, request.second, &conflict)) {
        // An existing variable is reused; it needs more work only when it has no address yet.
        case 1:
            if (const PLC_VAR_PTR existing = owner->lookupVar(name, typeForKind(K::Wildcard))) {
                if (existing->address().trimmed().isEmpty())
                    withoutAddress.push_back(existing);
            }
            break;
        // A conflict ends the call while the new variables still sit in the local list and no
        // address has been allocated.
        case 2:
            addSemanticError(conflict.isEmpty() ? kPrefix + tr("Variable name/type conflict for '%1'").arg(name)
                                                : conflict);
            return false;
        default:
            created.push_back(std::make_shared<PLC_Var>(owner, name, request.second));
            break;
        }
    }
    if (!withoutAddress.empty()) {
        QString error;
        if (!allocateUserVarAddresses(owner, frame, withoutAddress, QString(), &error)) {
            // Whatever addresses the failed attempt set are cleared, so the whole batch is back to
            // having none, as when it was picked.
            for (const PLC_VAR_PTR &var : withoutAddress)
                var->setAddress(QString());
            addSemanticError(error.isEmpty()
                                 ? kPrefix + tr("Failed to auto-allocate addresses for existing caller variables")
                                 : error);
            return false;
        }
        for (const PLC_VAR_PTR &var : withoutAddress) {
            // The row holds the address the project saves.
            frame->replaceUserVarAddress(var->name(), QString(), var->address());
            // Recorded before the append below, which can still fail; rollback then needs both the
            // variable and its address.
            m_allocatedAddresses << qMakePair(var, var->address());
        }
    }
    QString error;
    if (!frame->appendParsedUserVarsForMainProgram(created, &error)) {
        addSemanticError(error.isEmpty() ? kPrefix + tr("Failed to append caller variables to User variable") : error);
        return false;
    }
    // Names are noted only after the append succeeded, so rollback does not try to remove rows
    // that were refused.
    for (const PLC_VAR_PTR &var : created)
        m_createdUserVars << var->name();
    return true;
}

bool LdAiBuildContext::addPouLocalVariable(const QString &name, const PLC_DataType &type)
{
    if (name.trimmed().isEmpty() || !editor || !plc || !editor->hasVarPanel())
        return false;
    // The panel is saved once, before the first declaration. A later snapshot would already
    // contain a new local, and rollback would keep it.
    if (!m_localsSaved) {
        m_savedLocals = editor->panelVariables();
        m_localsSaved = true;
    }
    QString error;
    return editor->declareVariable(name.trimmed(), type, &error);
}

// Removes the added rows, blanks the allocated addresses both in the row and on the variable, and
// puts the saved panel back. The records are cleared at the end, so a second call has nothing left
// to undo.
void LdAiBuildContext::rollbackCallerVariables()
{
    auto *owner = dynamic_cast<PLC_Project *>(plc);
    auto *frame = userVariableFrame<Var_formForm>(owner);
    if (frame) {
        frame->removeUserVarsByName(m_createdUserVars);
        for (const auto &allocated : m_allocatedAddresses) {
            frame->replaceUserVarAddress(allocated.first->name(), allocated.second, QString());
            allocated.first->setAddress(QString());
        }
    }
    if (m_localsSaved && editor)
        editor->setVariables(m_savedLocals);
    m_createdUserVars.clear();
    m_allocatedAddresses.clear();
    m_localsSaved = false;
}
