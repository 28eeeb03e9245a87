/*
 * Answers the propose_force command: it plans a force experiment on PLC variables and, in apply
 * mode, writes the values into a running simulation. The requested items are split by operand area
 * into a force list and a blocked list, and propose mode returns this plan. Apply mode has to pass
 * the environment checks and then the user's confirmation before ForceWriter handles the list item
 * by item. The writer checks the area again on the variable it finds, since a name alone does not
 * show the address behind it. The values held before the writes are returned as a release list;
 * restoring them is left to the caller.
 */
#include "DebugDiagnosisActions.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolUtil.h>

#include <frames/ProgramEditorFrame.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/ValueLiteral.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>

namespace {

// Items past the eighth are not looked at and go into neither force_list nor blocked.
constexpr int kForceItemCap = 8;

QString tr(const char *text)
{
    return QCoreApplication::translate("DebugDiagnosisActions", text);
}

// Gives an empty string for a missing key and also for a value that is not a string. A to_value
// sent as the number 5 therefore counts as absent, while "5" works.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

// Physical outputs are never written; other areas only from the fixed list.
bool checkForceWhitelist(const QString &operand, QString *reason)
{
    // An operand without a device area, such as a plain variable name, passes at this stage.
    // ForceWriter repeats the check with the address of the variable the name leads to.
    const QString area = operandArea(operand.trimmed()).toUpper();
    if (area.isEmpty())
        return true;
    // These areas are missing from the list below too; testing them first gives the refusal its
    // own reason.
    if (area == QLatin1String("Y") || area == QLatin1String("Q")) {
        *reason = tr("Physical output coil (%1) is never force-written by the assistant.").arg(operand.trimmed());
        return false;
    }
    // Anything not listed is refused, so a new device area stays blocked until it is added here.
    // An area of "T", for example, falls through to the refusal.
    static const QStringList allowed{QStringLiteral("X"),  QStringLiteral("M"),  QStringLiteral("S"),
                                     QStringLiteral("D"),  QStringLiteral("SM"), QStringLiteral("SD"),
                                     QStringLiteral("B"),  QStringLiteral("I")};
    if (allowed.contains(area))
        return true;
    *reason = tr("Operand area \"%1\" is not on the force whitelist; treated as forbidden.").arg(area);
    return false;
}

// The operand a written variable stands for: its address, else its name.
bool variableOnWhitelist(const PLC_VAR_PTR &var, QString *reason)
{
    // A variable "Motor" at address "Y0" is judged by "Y0", not by its harmless name. The pointer
    // must not be null.
    return checkForceWhitelist(var->address().isEmpty() ? var->name() : var->address(), reason);
}

// Does more than parse: on success the variable object already holds the new value, ready to be
// sent. On failure its value is left alone.
bool parseForceValue(const PLC_VAR_PTR &var, const QString &value, QString *error)
{
    if (!var) {
        *error = tr("Variable pointer is null.");
        return false;
    }
    bool ok = false;
    const QByteArray bytes = parseValueLiteral(value, var->dataType(), &ok);
    if (!ok) {
        *error = tr("Cannot parse value \"%1\" for type %2.").arg(value, var->dataType().toText());
        return false;
    }
    var->setValueBytes(bytes);
    return true;
}

// Renames the input keys to_value and from_value to "to" and "from", which the writer and the
// release list rely on. The input's address is not copied; an address in an applied entry comes
// from the variable that was found.
QJsonObject forceItem(const QJsonObject &item)
{
    // Inserted even when empty, so an incomplete item stays visible in the plan; the writer later
    // skips it as invalid_item.
    QJsonObject force{{QStringLiteral("name"), text(item, "name")},
                      {QStringLiteral("type"), text(item, "type")},
                      {QStringLiteral("to"), text(item, "to_value")}};
    if (!text(item, "from_value").isEmpty())
        force.insert(QStringLiteral("from"), text(item, "from_value"));
    if (!text(item, "module_path").isEmpty())
        force.insert(QStringLiteral("module_path"), text(item, "module_path"));
    const QString callPath = DebugDiagnosisActions::normalizeCallPath(item.value(QStringLiteral("call_path")).toString());
    if (!callPath.isEmpty())
        force.insert(QStringLiteral("call_path"), callPath);
    return force;
}

// Writes the allowed items one by one; each write is checked again against the
// whitelist on the variable it reaches and against the PLC still simulating.
class ForceWriter
{
public:
    // The project is borrowed and must outlive the writer, which execute() keeps as a local.
    explicit ForceWriter(PLC_Project *plc) : m_plc(plc) {}

    void apply(const QJsonObject &item)
    {
        if (text(item, "name").isEmpty() || text(item, "to").isEmpty())
            return skip(item, QStringLiteral("invalid_item"), tr("Each force item needs name and to_value."));
        // Asked for each item, because execute() read the environment once before the loop and the
        // session may end in between.
        if (m_plc->runtimeMode() != 1)
            return skip(item, QStringLiteral("apply_requires_simulation"),
                        tr("Applying force requires a running simulation session."));
        const QString module = text(item, "module_path");
        // An empty path means the main program, whose variables are written through the project.
        // Other modules need an instance with an open monitor.
        if (module.isEmpty() || DebugDiagnosisActions::isMainModulePath(m_plc, module))
            applyGlobal(item);
        else
            applyInstance(item);
    }

    QJsonArray applied;
    QJsonArray skipped;
    // One entry per applied item with the value to put back. Nothing here writes it; it is only
    // reported.
    QJsonArray release;

private:
    // The optional candidates let the caller pick an instance and try again.
    void skip(const QJsonObject &item, const QString &code, const QString &message, const QJsonValue &candidates = {})
    {
        QJsonObject entry = item;
        entry.insert(QStringLiteral("error"), code);
        entry.insert(QStringLiteral("message"), message);
        // Both tests are needed: the default argument is a null value, while a lookup of a key
        // that failure does not have gives an undefined one.
        if (!candidates.isUndefined() && !candidates.isNull())
            entry.insert(QStringLiteral("candidates"), candidates);
        skipped.append(entry);
    }

    // Brings the variable to the point where the caller only has to send it. On true it holds the
    // new value and *previous the old text; on false the item is already in skipped, so the caller
    // just returns.
    bool prepare(const QJsonObject &item, const PLC_VAR_PTR &var, QString *previous)
    {
        QString reason;
        if (!variableOnWhitelist(var, &reason)) {
            skip(item, QStringLiteral("whitelist_blocked"), reason);
            return false;
        }
        *previous = var->valueText(0);
        const QByteArray before = var->valueBytes();
        QString error;
        // The old text and bytes must be read before this call, which overwrites the value.
        if (!parseForceValue(var, text(item, "to"), &error)) {
            var->setValueBytes(before);
            skip(item, QStringLiteral("invalid_value"), error);
            return false;
        }
        return true;
    }

    // Must run after prepare(), as applied_value is the variable's own text and may be spelled
    // differently from the requested "to".
    void record(QJsonObject entry, const PLC_VAR_PTR &var, const QString &previous)
    {
        entry.insert(QStringLiteral("applied_value"), var->valueText(0));
        applied.append(entry);
        QJsonObject held{{QStringLiteral("name"), var->name()}, {QStringLiteral("restore_value"), previous}};
        // Only keys that the entry has are copied, so callers must insert the address or the
        // resolved paths before calling record().
        for (const char *key : {"address", "module_path", "call_path"})
            if (entry.contains(QLatin1String(key)))
                held.insert(QLatin1String(key), entry.value(QLatin1String(key)));
        release.append(held);
    }

    // A device operand that no variable declares, as a bit or a word of its area.
    PLC_VAR_PTR softElement(const QString &operand) const
    {
        // Returns null for text that is no device operand and for one outside the range of this
        // PLC, which ends as var_not_found.
        if (!isDeviceOperand(operand) || !m_plc->operandInRange(operand))
            return nullptr;
        // Name and address both take the upper-case operand: "d100" becomes "D100", typed as Bool
        // if it is a bit operand and as Int otherwise.
        auto var = std::make_shared<PLC_Var>(
            m_plc, operand.toUpper(), PLC_DataType(isBitOperand(operand) ? PLC_TypeKind::Bool : PLC_TypeKind::Int));
        var->setAddress(operand.toUpper());
        return var;
    }

    void applyGlobal(const QJsonObject &item)
    {
        const QString name = text(item, "name");
        // The lookups run in a fixed order and the first hit wins. A declared variable therefore
        // goes before the bare device operand, which is tried last and gets a type derived from
        // its area.
        PLC_VAR_PTR var = m_plc->lookupVar(name, PLC_DataType(PLC_TypeKind::Wildcard));
        if (!var)
            var = m_plc->findVar(name, false);
        if (!var)
            var = m_plc->findVar(name, true);
        if (!var)
            var = softElement(name);
        if (!var)
            return skip(item, QStringLiteral("var_not_found"),
                        tr("Global or soft-element variable \"%1\" was not found.").arg(name));
        QString previous;
        if (!prepare(item, var, &previous))
            return;
        // prepare() changed only the variable object; this call passes the value on to the PLC.
        m_plc->writeVariableValues({var});
        QJsonObject entry = item;
        if (!var->address().isEmpty())
            entry.insert(QStringLiteral("address"), var->address());
        record(entry, var, previous);
    }

    // Writes a variable of a function block or function instance. It depends on an open monitor,
    // because the variable is looked up among those the monitor holds.
    void applyInstance(const QJsonObject &item)
    {
        DebugModuleTarget target;
        QJsonObject failure;
        // When several instances fit, the failure may carry candidates; they are passed on so the
        // caller can name one by its call_path.
        if (!DebugDiagnosisActions::resolveDebugModule(m_plc, QStringLiteral("propose_force"), text(item, "module_path"),
                                                       text(item, "call_path"), &target, &failure))
            return skip(item, failure.value(QStringLiteral("error")).toString(),
                        failure.value(QStringLiteral("message")).toString(), failure.value(QStringLiteral("candidates")));
        // The pointer tests must stay ahead of isMonitoring(), which would otherwise be called on
        // a null monitor.
        if (!target.varMonitor || !target.editorFrame || !target.varMonitor->isMonitoring())
            return skip(item, QStringLiteral("not_monitored"),
                        tr("Open the FB/FC VarMonitor for this instance before applying force."));
        const QString name = text(item, "name");
        PLC_VAR_PTR var;
        // Names are compared without regard to case, null entries are passed over, and the first
        // match is taken.
        for (const PLC_VAR_PTR &candidate : target.varMonitor->monitoredVars())
            if (candidate && candidate->name().compare(name, Qt::CaseInsensitive) == 0) {
                var = candidate;
                break;
            }
        if (!var)
            return skip(item, QStringLiteral("var_not_found"),
                        tr("Variable \"%1\" was not found in the open VarMonitor.").arg(name));
        QString previous;
        if (!prepare(item, var, &previous))
            return;
        // The value travels through the frame's signal, not through writeVariableValues(), so it
        // depends on a slot connected to that signal.
        emit target.editorFrame->signalModfiyFBvars_value(var->name(), var->valueBytes());
        QJsonObject entry = item;
        // The resolved paths replace those of the request, so the release list names the exact
        // instance to restore.
        entry.insert(QStringLiteral("module_path"), target.modulePath);
        entry.insert(QStringLiteral("call_path"), target.callPath);
        record(entry, var, previous);
    }

    PLC_Project *m_plc;
};

class ProposeForceAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("propose_force"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        using namespace DebugDiagnosisActions;
        QJsonObject failure;
        PLC_Project *plc = resolveTargetPlc(context, name(), arguments, &failure);
        if (!plc)
            return compactJson(failure);
        QString mode;
        if (!readProposeOrApply(name(), arguments, &mode, &failure))
            return compactJson(failure);
        // Required in propose mode as well, so no plan is returned without the hypothesis it is
        // meant to test.
        if (text(arguments, "purpose").isEmpty())
            return compactJson(actionErrorObject(name(), QStringLiteral("missing_purpose"),
                                                 tr("purpose is required: state which hypothesis the experiment "
                                                    "falsifies.")));
        const QJsonArray items = arguments.value(QStringLiteral("items")).toArray();
        if (items.isEmpty())
            return compactJson(actionErrorObject(name(), QStringLiteral("missing_items"),
                                                 tr("items[] is required and each item needs name and to_value.")));
        const QString environment = ToolUtil::runtimeEnvironment(plc);
        QJsonArray forceList;
        QJsonArray blocked;
        for (int i = 0; i < items.size() && i < kForceItemCap; ++i) {
            const QJsonObject item = items.at(i).toObject();
            QJsonObject force = forceItem(item);
            // An address given with the item takes precedence over the name for this first check;
            // the writer later goes by name alone.
            const QString operand = text(item, "address").isEmpty() ? text(item, "name") : text(item, "address");
            QString reason;
            if (checkForceWhitelist(operand, &reason)) {
                forceList.append(force);
            } else {
                force.insert(QStringLiteral("reason"), reason);
                blocked.append(force);
            }
        }
        // "ok" starts as false and turns true only at the successful ends; failed() relies on this
        // and does not set it.
        QJsonObject result{{QStringLiteral("action"), name()},
                           {QStringLiteral("mode"), mode},
                           {QStringLiteral("plc_name"), plc->name},
                           {QStringLiteral("environment"), environment},
                           {QStringLiteral("experiment"), experiment(arguments, forceList)},
                           {QStringLiteral("blocked"), blocked},
                           {QStringLiteral("applied"), false},
                           {QStringLiteral("evidence_kind"), QStringLiteral("forced")},
                           {QStringLiteral("ok"), false}};
        const bool simulation = environment == QLatin1String("simulation");
        if (mode == QLatin1String("propose")) {
            result.insert(QStringLiteral("ok"), true);
            // True whenever no simulation is running, not only online.
            result.insert(QStringLiteral("hand_operation_required"), !simulation);
            result.insert(QStringLiteral("message"),
                          environment == QLatin1String("online")
                              ? tr("Online session: this is a hand-operation checklist. Explain the safety impact and "
                                   "let the user perform every force manually.")
                              : tr("Confirm the experiment with ask_user, then call propose_force with mode=apply and "
                                   "confirm_token. Label any conclusion as evidence_kind=forced, not a field "
                                   "observation."));
            return compactJson(result);
        }
        // Tested before the general simulation check so that this case gets its own error code and
        // the flag for manual operation.
        if (environment == QLatin1String("online")) {
            result.insert(QStringLiteral("hand_operation_required"), true);
            return failed(result, QStringLiteral("online_force_forbidden"),
                          tr("Forcing runtime values online is permanently hand-operated; use experiment as the "
                             "checklist."));
        }
        // The confirmation is asked for only after this point, so a call refused because of its
        // environment does not present its token.
        if (!simulation)
            return failed(result, QStringLiteral("apply_requires_simulation"),
                          tr("Applying force requires a running simulation session."));
        // Only the token of the user's own yes counts; one the model makes up does not.
        if (!context->consumeConfirmation(text(arguments, "confirm_token")))
            return failed(result, QStringLiteral("confirmation_required"),
                          tr("Ask the user with ask_user and pass the confirmation back as confirm_token before any "
                             "apply."));
        if (forceList.isEmpty())
            return failed(result, QStringLiteral("nothing_to_apply"),
                          tr("Every force item was blocked by the whitelist; see blocked[]."));
        ForceWriter writer(plc);
        for (const QJsonValue &item : forceList)
            writer.apply(item.toObject());
        // One written item makes the whole call succeed; the remaining failures show up only in
        // skipped.
        const bool applied = !writer.applied.isEmpty();
        result.insert(QStringLiteral("applied"), applied);
        // The lists are inserted before the failure check, so an apply that wrote nothing still
        // returns the reason for each item.
        result.insert(QStringLiteral("applied_items"), writer.applied);
        result.insert(QStringLiteral("skipped"), writer.skipped);
        result.insert(QStringLiteral("release"), writer.release);
        if (!applied)
            return failed(result, QStringLiteral("nothing_applied"),
                          tr("No force item could be applied; see skipped[] for reasons."));
        result.insert(QStringLiteral("ok"), true);
        result.insert(QStringLiteral("message"),
                      tr("Force applied in simulation. Take a debug_snapshot for the contrast evidence and remind the "
                         "user to release the force afterwards. Mark the conclusion as evidence_kind=forced."));
        return compactJson(result);
    }

private:
    // Leaves "ok" as it is, so it must be called before the result is marked successful.
    static QString failed(QJsonObject result, const QString &code, const QString &message)
    {
        result.insert(QStringLiteral("error"), code);
        result.insert(QStringLiteral("message"), message);
        return compactJson(result);
    }

    // Builds the plan that both modes return. Its force_list holds only the items that passed the
    // whitelist.
    static QJsonObject experiment(const QJsonObject &arguments, const QJsonArray &forceList)
    {
        QJsonArray observe;
        // Blank entries are dropped, and so are values that are not strings, since toString()
        // gives an empty string for them.
        for (const QJsonValue &value : arguments.value(QStringLiteral("observe")).toArray())
            if (!value.toString().trimmed().isEmpty())
                observe.append(value.toString().trimmed());
        QJsonObject experiment{
            {QStringLiteral("purpose"), text(arguments, "purpose")},
            {QStringLiteral("force_list"), forceList},
            {QStringLiteral("observe"), observe},
            {QStringLiteral("expect_pass"), text(arguments, "expect_pass")},
            {QStringLiteral("expect_fail"), text(arguments, "expect_fail")},
            {QStringLiteral("restore"),
             tr("Release the force and restore the previous values once the experiment is over.")}};
        // Left out when not given, whereas expect_pass and expect_fail are present even when
        // empty.
        if (!text(arguments, "hypothesis_id").isEmpty())
            experiment.insert(QStringLiteral("hypothesis_id"), text(arguments, "hypothesis_id"));
        return experiment;
    }
};

} // namespace

// Hands the action out as a CommandAction, since its class cannot be named outside this source
// file.
std::unique_ptr<CommandAction> DebugDiagnosisActions::makeProposeForceAction()
{
    return std::make_unique<ProposeForceAction>();
}
