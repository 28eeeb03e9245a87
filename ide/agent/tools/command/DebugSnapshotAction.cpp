/*
 * Answers the debug_snapshot command with a JSON picture of a PLC that is simulating or online. A
 * request passes through a chain of checks (PLC, runtime state, module), and the first that fails
 * ends it with its own error object. The resolved DebugModuleTarget then feeds both halves of the
 * answer: variable rows from the instance monitor or the editor frame, and the halted line from
 * the editor. The action only reads; it neither starts the PLC nor changes a breakpoint or value.
 */
#include "DebugDiagnosisActions.h"

#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolUtil.h>

#include <frames/IProgramEditor.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PLC_Var.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QSet>

namespace {

constexpr int kVariableRowCap = 80;

// These are free functions and lambda-free classes outside QObject, so the translation context is
// passed by hand. It must stay equal to the context of the catalogue entries, or lookups fall back
// to the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("DebugDiagnosisActions", text);
}

// Needs a non-null variable; snapshotVariables drops null entries before calling it. The address
// key appears only for variables that have one, so readers must treat it as optional.
QJsonObject variableRow(const PLC_VAR_PTR &var)
{
    QJsonObject row{{QStringLiteral("name"), var->name()},
                    {QStringLiteral("type"), var->dataType().toText()},
                    {QStringLiteral("value"), var->valueText(0)},
                    {QStringLiteral("forced"), false}};
    if (!var->address().isEmpty())
        row.insert(QStringLiteral("address"), var->address());
    return row;
}

// An open instance monitor takes precedence over the editor frame, even when it lists nothing.
// With neither, the result is an empty array. The names must already be lower-cased, since only
// the variable's side is folded here; an empty set lets every variable through.
QJsonArray snapshotVariables(const DebugModuleTarget &target, const QSet<QString> &names, bool *truncated)
{
    std::vector<PLC_VAR_PTR> source;
    if (target.varMonitor)
        source = target.varMonitor->monitoredVars();
    else if (target.editorFrame)
        target.editorFrame->collectMonitorVars(source);
    QJsonArray rows;
    *truncated = false;
    for (const PLC_VAR_PTR &var : source) {
        if (!var || (!names.isEmpty() && !names.contains(var->name().toLower())))
            continue;
        // Tested after the filter, so only matching variables count: exactly 80 matches leave
        // truncated false, and the 81st sets it and ends the loop.
        if (rows.size() >= kVariableRowCap) {
            *truncated = true;
            break;
        }
        rows.append(variableRow(var));
    }
    return rows;
}

// Gives -1 when there is no frame or no editor, which the caller treats like a line of 0: not
// halted.
int haltedLine(const DebugModuleTarget &target)
{
    IProgramEditor *editor = target.editorFrame ? target.editorFrame->editor() : nullptr;
    return editor ? editor->currentStepLine() : -1;
}

class DebugSnapshotAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("debug_snapshot"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        using namespace DebugDiagnosisActions;
        QJsonObject failure;
        PLC_Project *plc = resolveTargetPlc(context, name(), arguments, &failure);
        if (!plc)
            return compactJson(failure);
        const QString environment = ToolUtil::runtimeEnvironment(plc);
        // Checked before the module is resolved, so an idle PLC is reported as not_running even if
        // module_path is wrong too.
        if (environment == QLatin1String("idle"))
            return compactJson(actionErrorObject(
                name(), QStringLiteral("not_running"),
                tr("PLC \"%1\" is not running or not connected, so no runtime values exist.").arg(plc->name),
                tr("Use ask_user(offer_runtime_connect=true, plc_name=%1) so the user can start simulation or go online.")
                    .arg(plc->name)));
        DebugModuleTarget target;
        if (!resolveDebugModule(plc, name(), arguments.value(QStringLiteral("module_path")).toString(),
                                arguments.value(QStringLiteral("call_path")).toString(), &target, &failure))
            return compactJson(failure);
        QSet<QString> names;
        for (const QJsonValue &value : arguments.value(QStringLiteral("include_vars")).toArray()) {
            const QString text = value.toString().trimmed();
            if (!text.isEmpty())
                names.insert(text.toLower());
        }
        bool truncated = false;
        const QJsonArray vars = snapshotVariables(target, names, &truncated);
        QJsonArray callStack;
        // Normalizing first guarantees the exact " > " separator that split expects: "Main >
        // Pump1" becomes ["Main", "Pump1"], and an empty path gives an empty array.
        for (const QString &piece : normalizeCallPath(target.callPath).split(QStringLiteral(" > "), Qt::SkipEmptyParts))
            callStack.append(piece);
        QJsonObject result{{QStringLiteral("ok"), true},
                           {QStringLiteral("action"), name()},
                           {QStringLiteral("plc_name"), plc->name},
                           {QStringLiteral("environment"), environment},
                           {QStringLiteral("module_path"), target.modulePath},
                           {QStringLiteral("call_path"), target.callPath},
                           {QStringLiteral("pou_kind"), target.pouKind},
                           {QStringLiteral("call_stack"), callStack},
                           {QStringLiteral("vars"), vars},
                           {QStringLiteral("truncated"), truncated}};
        const QString mode = arguments.value(QStringLiteral("mode")).toString().trimmed().toLower();
        // A missing or unknown mode still includes the hit; only monitor_only leaves it out.
        // Evidence is marked natural_hit solely when a positive line was found.
        if (mode != QLatin1String("monitor_only")) {
            const int line = haltedLine(target);
            result.insert(QStringLiteral("hit"), QJsonObject{{QStringLiteral("active"), line > 0},
                                                             {QStringLiteral("file"), target.modulePath},
                                                             {QStringLiteral("line"), line > 0 ? line : -1},
                                                             {QStringLiteral("pou"), target.pouKind}});
            if (line > 0)
                result.insert(QStringLiteral("evidence_kind"), QStringLiteral("natural_hit"));
        }
        // Also reached when include_vars matched no variable, not just when monitoring yields
        // nothing.
        if (vars.isEmpty())
            result.insert(QStringLiteral("hint"), tr("No monitored variables were returned. Ask the user to enable "
                                                     "monitoring for this POU instead of guessing values."));
        return compactJson(result);
    }
};

} // namespace

std::unique_ptr<CommandAction> DebugDiagnosisActions::makeDebugSnapshotAction()
{
    return std::make_unique<DebugSnapshotAction>();
}
