/*
 * Answers the propose_breakpoint command: it turns requested source lines into Program Edit (body)
 * line numbers and, in apply mode, sets them as breakpoints during a simulation. Each item is
 * normalized, matched to an editor and its line resolved, which gives a proposal; propose mode
 * returns these without adding a breakpoint. Apply mode takes the finished proposals, resolves
 * module and line a second time, now with the call path, and adds the entry through the editor.
 * Both passes share resolveBreakpointLine(), so a proposal must carry its line in a form that
 * resolves to itself. An item that fails does not stop the others.
 */
#include "DebugDiagnosisActions.h"

#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolUtil.h>

#include <frames/BreakpointEntry.h>
#include <frames/IProgramEditor.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PLC_Var.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>

namespace {

// Items past this count are not looked at. With five items, the first three become proposals and
// the result is marked as truncated.
constexpr int kProposalCap = 3;

// Translations are looked up by this context string together with the source text, so changing
// either one loses the translated message.
QString tr(const char *text)
{
    return QCoreApplication::translate("DebugDiagnosisActions", text);
}

// Outcome of mapping one requested line. resolvedLine is above 0 exactly when the mapping worked;
// otherwise it is -1 and errorCode is set, so callers test the line alone.
struct BreakpointLineResolution
{
    int resolvedLine = -1;
    int inputLine = -1;
    // First body line within the merged text, counted from 1. It stays 1 for an editor that is not
    // text based and for input refused before the editor is asked.
    int bodyStartLine = 1;
    // How the number was read: "body", "merged" or "ld". Empty when the failure came before one
    // reading was chosen, as for an ambiguous line.
    QString coordinate;
    QString errorCode;
    QString errorMessage;
};

// A frame's editor, with the check whether a line holds a compiled step.
struct ModuleEditor
{
    // The pointers are borrowed. Their order matters, since applyBreakpointProposal() fills the
    // struct by position with project, frame and monitor.
    PLC_Project *plc = nullptr;
    ProgramEditorFrame *frame = nullptr;
    FBVarMonitorForm *monitor = nullptr;

    IProgramEditor *editor() const { return frame ? frame->editor() : nullptr; }
    bool isBreakpointLine(int line) const
    {
        // A scratch entry that carries only the line; just the yes or no is kept. A monitor, when
        // set, answers in place of the project, so plc must be set whenever monitor is null.
        BreakpointEntry entry;
        entry.line = line;
        return monitor ? monitor->prepareBreakpointEntry(entry) : plc->prepareProgramBreakpointEntry(frame, entry);
    }
};

// Maps the accepted spellings to "body" or "merged", and an absent one or "auto" to an empty
// string that lets the resolver decide. " Editor " gives "body"; a typo gives "invalid" and is
// refused instead of being treated as auto.
QString normalizeLineCoordinate(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word.isEmpty() || word == QLatin1String("auto"))
        return QString();
    if (word == QLatin1String("body") || word == QLatin1String("editor"))
        return QStringLiteral("body");
    if (word == QLatin1String("merged") || word == QLatin1String("read"))
        return QStringLiteral("merged");
    return QStringLiteral("invalid");
}

// Works on a copy, so the coordinate and body start found so far stay in the failure and can still
// be reported.
BreakpointLineResolution failed(BreakpointLineResolution resolution, const QString &code, const QString &message)
{
    resolution.resolvedLine = -1;
    resolution.errorCode = code;
    resolution.errorMessage = message;
    return resolution;
}

// Turns a line into the number the editor uses for breakpoints. An explicit coordinate is taken at
// its word; without one, both readings are weighed by asking which of them hits a breakpoint line.
BreakpointLineResolution resolveBreakpointLine(const ModuleEditor &module, int line, const QString &coordinateText)
{
    BreakpointLineResolution resolution;
    resolution.inputLine = line;
    IProgramEditor *editor = module.editor();
    if (!editor || line < 1)
        return failed(resolution, QStringLiteral("invalid_location"), tr("line must be a positive source line number."));
    const QString notCapable = tr("Line %1 is not a breakpoint-capable statement in this POU.");
    // Without source text there is no header to subtract, so the number is used as given and
    // coordinateText is ignored, even an invalid one.
    if (!editor->isTextBased()) {
        resolution.coordinate = QStringLiteral("ld");
        if (!module.isBreakpointLine(line))
            return failed(resolution, QStringLiteral("invalid_location"), notCapable.arg(line));
        resolution.resolvedLine = line;
        return resolution;
    }
    editor->fullSourceText();
    // The clamp keeps the conversion line - start + 1 from giving a number larger than the input.
    // With a start of 1, body and merged numbers are the same.
    const int start = std::max(1, editor->bodyStartLine());
    resolution.bodyStartLine = start;
    const QString coordinate = normalizeLineCoordinate(coordinateText);
    const QString inVarSection = tr("Line %1 is in the VAR/header section; breakpoints use Program Edit (body) line "
                                    "numbers. body_start_line=%2.")
                                     .arg(line)
                                     .arg(start);
    if (coordinate == QLatin1String("invalid"))
        return failed(resolution, QStringLiteral("invalid_line_coordinate"), tr("line_coordinate must be body or merged."));
    // A body line is passed on without asking whether a breakpoint can sit there. Apply mode
    // learns that from the editor's list after adding the entry.
    if (coordinate == QLatin1String("body")) {
        resolution.coordinate = coordinate;
        resolution.resolvedLine = line;
        return resolution;
    }
    if (coordinate == QLatin1String("merged")) {
        resolution.coordinate = coordinate;
        if (line < start)
            return failed(resolution, QStringLiteral("line_in_var_section"), inVarSection);
        resolution.resolvedLine = line - start + 1;
        return resolution;
    }
    const bool bodyLine = module.isBreakpointLine(line);
    const int merged = line - start + 1;
    // Above the body start the merged reading would give 0 or less, so only the body reading can
    // hold.
    if (line < start) {
        if (!bodyLine)
            return failed(resolution, QStringLiteral("line_in_var_section"), inVarSection);
        resolution.coordinate = QStringLiteral("body");
        resolution.resolvedLine = line;
        return resolution;
    }
    if (bodyLine) {
        // Both readings hit a statement, so guessing could stop the program in the wrong place.
        // With a start of 1 the two are the same line and there is nothing to choose.
        if (start != 1 && module.isBreakpointLine(merged))
            return failed(resolution, QStringLiteral("ambiguous_line_coordinate"),
                          tr("Line %1 is ambiguous (body vs merged Read coordinates). Pass line_coordinate=merged "
                             "(Read content lines) or line_coordinate=body (IDE Program Edit lines).")
                              .arg(line));
        resolution.coordinate = QStringLiteral("body");
        resolution.resolvedLine = line;
        return resolution;
    }
    // The body reading failed, so the merged one is taken without a test of its own; the line may
    // still turn out to hold no statement.
    resolution.coordinate = QStringLiteral("merged");
    resolution.resolvedLine = merged;
    return resolution;
}

// Copies the outcome into the JSON item. On success "line" is replaced by the resolved number; on
// failure it keeps the value it had, next to the error.
void annotateLineResolution(QJsonObject &item, const BreakpointLineResolution &resolution)
{
    item.insert(QStringLiteral("line_input"), resolution.inputLine);
    item.insert(QStringLiteral("body_start_line"), resolution.bodyStartLine);
    if (!resolution.coordinate.isEmpty())
        item.insert(QStringLiteral("line_coordinate_resolved"), resolution.coordinate);
    if (resolution.resolvedLine > 0)
        item.insert(QStringLiteral("line"), resolution.resolvedLine);
    if (!resolution.errorCode.isEmpty()) {
        item.insert(QStringLiteral("error"), resolution.errorCode);
        item.insert(QStringLiteral("message"), resolution.errorMessage);
    }
}

// Builds a fresh item from the known keys, trimmed, so other input is dropped and later code can
// take an absent key to mean "not given".
QJsonObject normalizeBreakpointItem(const QJsonObject &item)
{
    QJsonObject normalized{{QStringLiteral("module_path"), item.value(QStringLiteral("module_path")).toString().trimmed()}};
    const QJsonValue line = item.value(QStringLiteral("line"));
    // A line sent as the string "12" becomes -1, and a fraction such as 12.5 makes toInt() return
    // 0. Both are below 1 and are refused later.
    normalized.insert(QStringLiteral("line"), line.isDouble() ? line.toInt() : -1);
    const QString callPath = DebugDiagnosisActions::normalizeCallPath(item.value(QStringLiteral("call_path")).toString());
    if (!callPath.isEmpty())
        normalized.insert(QStringLiteral("call_path"), callPath);
    for (const char *key : {"line_coordinate", "condition", "rationale", "expect_on_hit"}) {
        const QString text = item.value(QLatin1String(key)).toString().trimmed();
        if (!text.isEmpty())
            normalized.insert(QLatin1String(key), text);
    }
    return normalized;
}

// Finds the editor for a proposal by trying the main program, then a frame with exactly this path,
// then the debug module lookup. The frame stays null when all of them fail, so callers must check
// editor().
ModuleEditor findModuleEditor(PLC_Project *plc, const QString &modulePath)
{
    ModuleEditor module;
    module.plc = plc;
    if (modulePath.isEmpty() || DebugDiagnosisActions::isMainModulePath(plc, modulePath)) {
        module.frame = plc->mainFrame();
        return module;
    }
    if (auto *frame = qobject_cast<ProgramEditorFrame *>(plc->findFrameByFullPath(modulePath))) {
        module.frame = frame;
        return module;
    }
    DebugModuleTarget target;
    QJsonObject failure;
    // No call path is passed here and the failure is dropped: a proposal may stay unresolved,
    // while apply mode repeats the lookup with the call path and reports the reason.
    if (DebugDiagnosisActions::resolveDebugModule(plc, QStringLiteral("propose_breakpoint"), modulePath, QString(),
                                                  &target, &failure)) {
        module.frame = target.editorFrame;
        module.monitor = target.varMonitor;
    }
    return module;
}

// Splits "variable op value" at the operator. The outputs may already be written when it returns
// false: "a ==" sets the variable to "a" and then fails on the empty value.
bool parseBreakpointCondition(const QString &text, QString *variable, int *code, QString *value)
{
    // The order decides, not the position in the text: two-character operators must come before
    // their one-character parts. "a >= 5" matches ">=" and gives "a", 5 and "5"; were ">" tried
    // first, the value would become "= 5".
    static const struct
    {
        const char *op;
        int code;
    } operators[] = {{"==", 1}, {"!=", 2}, {"<>", 2}, {">=", 5}, {"<=", 6}, {">", 3}, {"<", 4}, {"=", 1}};
    for (const auto &candidate : operators) {
        const int at = text.indexOf(QLatin1String(candidate.op));
        if (at < 0)
            continue;
        // A condition that begins with its operator names no variable.
        if (at == 0)
            return false;
        *variable = text.left(at).trimmed();
        *value = text.mid(at + int(qstrlen(candidate.op))).trimmed();
        *code = candidate.code;
        return !variable->isEmpty() && !value->isEmpty();
    }
    return false;
}

class ProposeBreakpointAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("propose_breakpoint"); }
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
        const QJsonArray items = arguments.value(QStringLiteral("items")).toArray();
        if (items.isEmpty())
            return compactJson(actionErrorObject(name(), QStringLiteral("missing_items"),
                                                 tr("items[] is required and each item needs module_path and line.")));
        // Read once for the whole call; the result reports this same value and the checks for
        // apply mode use it.
        const QString environment = ToolUtil::runtimeEnvironment(plc);
        QJsonArray proposals;
        for (int i = 0; i < items.size() && i < kProposalCap; ++i)
            proposals.append(proposal(plc, items.at(i).toObject()));
        QJsonObject result{{QStringLiteral("action"), name()},
                           {QStringLiteral("mode"), mode},
                           {QStringLiteral("plc_name"), plc->name},
                           {QStringLiteral("environment"), environment},
                           {QStringLiteral("proposals"), proposals},
                           {QStringLiteral("applied"), QJsonArray()},
                           {QStringLiteral("skipped"), QJsonArray()},
                           {QStringLiteral("ok"), true}};
        if (items.size() > kProposalCap) {
            result.insert(QStringLiteral("truncated"), true);
            result.insert(QStringLiteral("truncation_note"),
                          tr("Only the first %1 breakpoint proposals are kept; pick the most discriminating ones.")
                              .arg(kProposalCap));
        }
        // Returns ahead of the environment checks, so proposals can be made online or with nothing
        // running.
        if (mode == QLatin1String("propose"))
            return compactJson(result);
        if (environment == QLatin1String("online"))
            return failedApply(result, QStringLiteral("online_apply_forbidden"),
                               tr("Breakpoints are never applied by the assistant while online; hand the proposals to "
                                  "the user."));
        if (environment != QLatin1String("simulation"))
            return failedApply(result, QStringLiteral("apply_requires_simulation"),
                               tr("Applying breakpoints requires a running simulation session."));
        QJsonArray applied;
        QJsonArray skipped;
        // Each proposal ends up in exactly one of the two arrays, including those whose line
        // already failed to resolve; these fail again here and are listed as skipped.
        for (const QJsonValue &item : proposals)
            applyBreakpointProposal(plc, item.toObject(), applied, skipped);
        result.insert(QStringLiteral("applied"), applied);
        result.insert(QStringLiteral("skipped"), skipped);
        // One applied item is enough for "ok" to stay true, so a caller has to read skipped[] to
        // learn about partial failure.
        if (applied.isEmpty())
            return failedApply(result, QStringLiteral("nothing_applied"),
                               tr("No breakpoint could be applied; see skipped[] for the reason of each item."));
        return compactJson(result);
    }

private:
    // Takes the result by value and keeps its proposals, so a refused apply still hands the caller
    // the resolved lines.
    static QString failedApply(QJsonObject result, const QString &code, const QString &message)
    {
        result.insert(QStringLiteral("ok"), false);
        result.insert(QStringLiteral("error"), code);
        result.insert(QStringLiteral("message"), message);
        return compactJson(result);
    }

    // Resolves one item for display and for a later apply. A failure is written into the item
    // itself, so the proposals keep the order of the input.
    static QJsonObject proposal(PLC_Project *plc, const QJsonObject &item)
    {
        QJsonObject normalized = normalizeBreakpointItem(item);
        const ModuleEditor module = findModuleEditor(plc, normalized.value(QStringLiteral("module_path")).toString());
        // Without an editor the body start is unknown, so the line stays as the caller gave it and
        // is flagged.
        if (!module.editor()) {
            normalized.insert(QStringLiteral("line_coordinate_unresolved"), true);
            normalized.insert(QStringLiteral("note"),
                              tr("Could not map Read (merged) lines to IDE Program Edit lines; open the POU. Pass "
                                 "line_coordinate=merged with Read content line numbers."));
            return normalized;
        }
        const BreakpointLineResolution resolution =
            resolveBreakpointLine(module, normalized.value(QStringLiteral("line")).toInt(),
                                  normalized.value(QStringLiteral("line_coordinate")).toString());
        annotateLineResolution(normalized, resolution);
        // The line is now a body number and must be labelled so. With a body start of 10, merged
        // 12 was stored as 3; resolving 3 as merged again in apply mode would put it in the header
        // and refuse it.
        if (resolution.resolvedLine > 0)
            normalized.insert(QStringLiteral("line_coordinate"), QStringLiteral("body"));
        return normalized;
    }

    // Returns void so that a caller can record the reason and leave in one statement.
    static void skip(QJsonArray &skipped, QJsonObject entry, const QString &code, const QString &message)
    {
        entry.insert(QStringLiteral("error"), code);
        entry.insert(QStringLiteral("message"), message);
        skipped.append(entry);
    }

    // Sets one breakpoint. Everything that can be refused beforehand is checked before
    // addBreakpoint(), so a bad condition leaves the editor's list untouched.
    static void applyBreakpointProposal(PLC_Project *plc, const QJsonObject &proposal, QJsonArray &applied,
                                        QJsonArray &skipped)
    {
        if (proposal.value(QStringLiteral("line")).toInt() < 1)
            return skip(skipped, proposal, QStringLiteral("invalid_location"),
                        tr("line must be a positive source line number."));
        DebugModuleTarget target;
        QJsonObject failure;
        if (!DebugDiagnosisActions::resolveDebugModule(plc, QStringLiteral("propose_breakpoint"),
                                                       proposal.value(QStringLiteral("module_path")).toString(),
                                                       proposal.value(QStringLiteral("call_path")).toString(), &target,
                                                       &failure)) {
            // Hands on the candidates of a failed lookup, so the caller can repeat the item with
            // one of them.
            QJsonObject entry = proposal;
            if (failure.contains(QStringLiteral("candidates")))
                entry.insert(QStringLiteral("candidates"), failure.value(QStringLiteral("candidates")));
            return skip(skipped, entry, failure.value(QStringLiteral("error")).toString(),
                        failure.value(QStringLiteral("message")).toString());
        }
        ModuleEditor module{plc, target.editorFrame, target.varMonitor};
        IProgramEditor *editor = module.editor();
        if (!editor)
            return skip(skipped, proposal, QStringLiteral("invalid_location"), tr("The target POU has no open editor."));
        const BreakpointLineResolution resolution =
            resolveBreakpointLine(module, proposal.value(QStringLiteral("line")).toInt(),
                                  proposal.value(QStringLiteral("line_coordinate")).toString());
        // The resolution brings its own error and message, so the entry is annotated and appended
        // directly instead of going through skip().
        if (resolution.resolvedLine < 1) {
            QJsonObject entry = proposal;
            annotateLineResolution(entry, resolution);
            skipped.append(entry);
            return;
        }
        BreakpointEntry entry;
        entry.plcName = plc->name;
        entry.line = resolution.resolvedLine;
        entry.enabled = true;
        const QString condition = proposal.value(QStringLiteral("condition")).toString();
        if (!condition.isEmpty()) {
            QString variable;
            QString value;
            int code = 0;
            if (!parseBreakpointCondition(condition, &variable, &code, &value))
                return skip(skipped, proposal, QStringLiteral("invalid_condition"),
                            tr("Condition \"%1\" must look like \"variable == value\".").arg(condition));
            entry.condition = condition;
            entry.leftOperand = variable;
            entry.rightOperand = value;
            entry.conditionOperator = code;
            // Stays in force when there is no monitor or the monitor does not list the variable.
            entry.dataType = 1;
            if (target.varMonitor) {
                // The local vector makes both iterators below come from one container. Both
                // operands get the path of the instance shown in the monitor; without a monitor
                // the paths keep their defaults.
                const std::vector<quint16> ids = target.varMonitor->currentCallPathIds();
                entry.leftPath = QList<quint16>(ids.begin(), ids.end());
                entry.rightPath = entry.leftPath;
                for (const PLC_VAR_PTR &var : target.varMonitor->monitoredVars())
                    if (var && var->name().compare(variable, Qt::CaseInsensitive) == 0) {
                        entry.dataType = var->dataType().kind();
                        break;
                    }
            }
        }
        // The result of addBreakpoint() is judged by comparing the list before and after. The
        // count must be taken first.
        const int before = editor->breakpointEntries().size();
        editor->addBreakpoint(entry);
        const QList<BreakpointEntry> after = editor->breakpointEntries();
        const bool set = after.size() > before
            || std::any_of(after.begin(), after.end(),
                           [&](const BreakpointEntry &e) { return e.line == resolution.resolvedLine; });
        if (!set)
            return skip(skipped, proposal, QStringLiteral("invalid_location"),
                        tr("Line %1 is not a breakpoint-capable statement in this POU.").arg(resolution.resolvedLine));
        QJsonObject done = proposal;
        annotateLineResolution(done, resolution);
        // The resolved paths replace the given ones, so an item that named no module still tells
        // where its breakpoint went.
        done.insert(QStringLiteral("module_path"), target.modulePath);
        done.insert(QStringLiteral("call_path"), target.callPath);
        applied.append(done);
    }
};

} // namespace

// The class has internal linkage, so other source files can obtain it only through this factory,
// as a CommandAction.
std::unique_ptr<CommandAction> DebugDiagnosisActions::makeProposeBreakpointAction()
{
    return std::make_unique<ProposeBreakpointAction>();
}
