/*
 * Checks function blocks and functions after a write or a lint run for use of blocks that the plan
 * lets only Main call. run() takes the reserved names from the plan, picks the modules in scope,
 * parses the current text of each and collects issues by module path. If there are any, it blocks
 * with the tool's own result rewritten to carry them; otherwise the result passes unchanged. The
 * check comes after the tool, so a block does not undo a write: it tells the model to repair it.
 */
#include "MainCallsNestGateHook.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolUtil.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>
#include <st/editor/TreeSitterParser.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

namespace AgentV2 {

namespace {

// The hook is no QObject, so this free function supplies the translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainCallsNestGateHook", text);
}

QString writeHint()
{
    return tr("Remove nested main_calls FB/FC use from non-Main modules, then retry Write/StrReplace.");
}

QString lintsHint()
{
    return tr("Remove nested main_calls FB/FC use from non-Main modules, then retry ReadLints.");
}

// The wanted set must hold trimmed lower-case names. The match ignores case, while the list keeps
// the spelling met first and takes each symbol once.
void appendWanted(QStringList &found, const QString &symbol, const QSet<QString> &wanted)
{
    const QString trimmed = symbol.trimmed();
    if (!trimmed.isEmpty() && wanted.contains(trimmed.toLower()) && !found.contains(trimmed, Qt::CaseInsensitive))
        found << trimmed;
}

QString resolvedPathOf(const AiFrameResolveResult &resolved, const QString &asked)
{
    return resolved.target.path.isEmpty() ? asked : resolved.target.path;
}

} // namespace

// The position is fixed at the start of the module because nestedMainCalls() returns names without
// places; the message carries the symbols instead.
QJsonObject MainCallsNestGateHook::nestIssue(const QString &path, const QStringList &nested)
{
    return {{QStringLiteral("line"), 1},
            {QStringLiteral("column"), 1},
            {QStringLiteral("length"), 0},
            {QStringLiteral("severity"), QStringLiteral("error")},
            {QStringLiteral("code"), QStringLiteral("plan_main_calls_nested_forbidden")},
            {QStringLiteral("fix_disposition"), QStringLiteral("ai_editable")},
            {QStringLiteral("path"), path},
            {QStringLiteral("message"),
             tr("PLAN hard gate: \"%1\" nests main_calls symbol(s) [%2]. Symbols in task_fb_manifest.main_calls may only "
                "be instantiated/CALLed from Main. Remove the nested instance/CALL; keep composition via pins + Main "
                "wiring, or nest only blocks that are NOT in main_calls (e.g. _SubFB / helpers).")
                 .arg(path, nested.join(QStringLiteral(", ")))}};
}

// Turns the tool's path into the modules to check. A path that resolves to a frame gives that one,
// any other path is taken as a folder or prefix, and an empty one takes in the whole project.
// Paths without an /FB/ or /FC/ part are then dropped.
QStringList MainCallsNestGateHook::fbFcModulesInScope(const ProjectMag &project, const QString &path)
{
    QStringList candidates;
    const AiFrameResolveResult resolved =
        path.isEmpty() ? AiFrameResolveResult() : AiFrameToolOps::resolveFrame(&project, path);
    if (resolved.ok) {
        candidates << resolvedPathOf(resolved, path);
    } else {
        const QString prefix = ToolUtil::normalizePath(path);
        for (const QString &toolPath : project.allToolPaths()) {
            const QString normal = ToolUtil::normalizePath(toolPath);
            // The added slash keeps the match on whole segments: the prefix A/FB takes A/FB/Pump
            // but not A/FB2/Pump.
            if (path.isEmpty() || normal.compare(prefix, Qt::CaseInsensitive) == 0
                || normal.startsWith(prefix + QLatin1Char('/'), Qt::CaseInsensitive))
                candidates << toolPath;
        }
    }
    QStringList modules;
    for (const QString &candidate : candidates) {
        if ((candidate.contains(QLatin1String("/FB/"), Qt::CaseInsensitive)
             || candidate.contains(QLatin1String("/FC/"), Qt::CaseInsensitive))
            && !modules.contains(candidate, Qt::CaseInsensitive))
            modules << candidate;
    }
    return modules;
}

// An empty list means nothing was found, but also that the text is blank, no reserved name is
// left, or the parser gave up, so text that cannot be parsed passes this gate. With main_calls
// FB_Pump and FB_Valve and self FB_Pump, only fb_valve is wanted; a text that declares it as
// Fb_Valve yields Fb_Valve once, even if it is also called.
QStringList MainCallsNestGateHook::nestedMainCalls(const QString &text, int parserKind, const QStringList &mainCalls,
                                                   const QString &self)
{
    if (text.trimmed().isEmpty() || mainCalls.isEmpty())
        return {};
    QSet<QString> wanted;
    for (const QString &call : mainCalls) {
        const QString trimmed = call.trimmed();
        // A module listed in main_calls may name itself, so its own name is not searched for.
        if (!trimmed.isEmpty() && trimmed.compare(self.trimmed(), Qt::CaseInsensitive) != 0)
            wanted.insert(trimmed.toLower());
    }
    if (wanted.isEmpty())
        return {};
    TreeSitterParser parser(parserKind);
    if (!parser.parseDocument(text))
        return {};
    QStringList found;
    // The second part of each pair is compared, the declared type, not the variable's name.
    for (const QPair<QString, QString> &declaration : parser.variableDeclarations())
        appendWanted(found, declaration.second, wanted);
    // A function has no instance to declare, so it can show up only among the called names.
    for (const QString &called : parser.calledNames())
        appendWanted(found, called, wanted);
    return found;
}

// Adds the issues to the tool's result and keeps its other fields. A write gets lint_clean false
// and its ok is left alone, since the text was written; a lint run gets ok false.
QString MainCallsNestGateHook::withNestIssues(const QString &resultText, const IssueMap &issues, bool isWrite)
{
    QJsonObject result;
    AgentV2Util::parseJsonObject(resultText, &result);
    if (isWrite)
        result.insert(QStringLiteral("lint_clean"), false);
    else
        result.insert(QStringLiteral("ok"), false);
    result.insert(QStringLiteral("error"), QStringLiteral("plan_main_calls_nested_forbidden"));
    result.insert(QStringLiteral("hint"), isWrite ? writeHint() : lintsHint());
    // A result with a results array gets the issues per module. If it lists A with one diagnostic
    // and the issues name A and B once each, A ends with two, B is appended as a new entry and
    // issues_in becomes 2.
    if (result.value(QStringLiteral("results")).isArray()) {
        QJsonArray entries;
        QSet<QString> placed;
        for (const QJsonValue &value : result.value(QStringLiteral("results")).toArray()) {
            QJsonObject entry = value.toObject();
            const QString path = entry.value(QStringLiteral("path")).toString().trimmed();
            if (value.isObject() && issues.contains(path)) {
                QJsonArray diagnostics = entry.value(QStringLiteral("diagnostics")).toArray();
                for (const QJsonValue &issue : issues.value(path))
                    diagnostics.append(issue);
                entry.insert(QStringLiteral("diagnostics"), diagnostics);
                placed.insert(path.toLower());
                entries.append(entry);
            } else {
                entries.append(value);
            }
        }
        // Modules that the tool did not list still have to be reported, so they get entries of
        // their own.
        for (auto it = issues.begin(); it != issues.end(); ++it) {
            if (!placed.contains(it.key().toLower()))
                entries.append(QJsonObject{{QStringLiteral("path"), it.key()}, {QStringLiteral("diagnostics"), it.value()}});
        }
        result.insert(QStringLiteral("results"), entries);
        result.insert(QStringLiteral("issues_in"), entries.size());
    } else {
        // A result without that array gets one flat list over all modules. A path already present
        // stays; otherwise the first module in path order gives it.
        QJsonArray diagnostics = result.value(QStringLiteral("diagnostics")).toArray();
        for (const QJsonArray &moduleIssues : issues) {
            for (const QJsonValue &issue : moduleIssues)
                diagnostics.append(issue);
        }
        result.insert(QStringLiteral("diagnostics"), diagnostics);
        if (!result.contains(QStringLiteral("path")) && !issues.isEmpty())
            result.insert(QStringLiteral("path"), issues.firstKey());
    }
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

HookDecision MainCallsNestGateHook::run(HookContext &context)
{
    const bool isWrite = AgentV2Util::isToolNamed(context.toolName, "Write") || AgentV2Util::isToolNamed(context.toolName, "StrReplace");
    if (!context.planActive || !(isWrite || AgentV2Util::isToolNamed(context.toolName, "ReadLints")))
        return {};
    const QStringList mainCalls = PlanOrchestrator::mainCallsOf(context.plan);
    if (mainCalls.isEmpty())
        return {};
    // The source is asked on each run, so the hook holds no project pointer that could outlive the
    // project. Both an unset source and a missing project let the call pass.
    const ProjectMag *project = m_project ? m_project() : nullptr;
    if (!project)
        return {};
    const QString path = AgentV2Util::toolArgPath(context.argumentsObject());
    IssueMap issues;
    for (const QString &module : fbFcModulesInScope(*project, path)) {
        // A write answers for its own module only. Without this, a path that does not resolve
        // would be widened to a folder and blame the write for its neighbours.
        if (isWrite && !AgentV2Util::samePath(module, path))
            continue;
        const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, module);
        if (!resolved.ok || !resolved.target.frame)
            continue;
        // The text comes from the project, not from the call's arguments, so a StrReplace is
        // judged on the whole module and not just on the replaced part.
        const QString text = ToolUtil::frameText(resolved.target);
        if (text.trimmed().isEmpty())
            continue;
        // The modules in scope have /FC/ or /FB/ in their path, so whatever is not /FC/ is parsed
        // as a function block.
        const int kind = module.contains(QLatin1String("/FC/"), Qt::CaseInsensitive) ? 4 : 3;
        const QStringList nested = nestedMainCalls(text, kind, mainCalls, AgentV2Util::lastPathSegment(module));
        const QString resolvedPath = resolvedPathOf(resolved, module);
        if (!nested.isEmpty())
            issues[resolvedPath].append(nestIssue(resolvedPath, nested));
    }
    if (issues.isEmpty())
        return {};
    return HookDecision::block(QStringLiteral("plan_main_calls_nested_forbidden"), isWrite ? writeHint() : lintsHint(),
                               withNestIssues(context.result, issues, isWrite));
}

} // namespace AgentV2
