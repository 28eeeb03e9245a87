/*
 * Decides which project paths one step of a plan may write, and builds the messages that answer a
 * blocked write, a step gate or a failed compile. isPathAllowedInStep is the way in for a step of
 * a list: a layered ST step goes to layerAllowsPath, which weighs layer and task names, while any
 * other step goes to isPathInStepDomain, which weighs the skill alone. The message functions only
 * word a result that the caller has already worked out. Apart from one compiled pattern, nothing
 * is kept between calls.
 */
#include "PlanStepDomains.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>

#include <QCoreApplication>
#include <QRegularExpression>

using AgentV2::PlanStep;
using AgentV2::PlanStepPosition;

namespace PlanOrchestrator {

namespace {

// The context string is part of the lookup key for translations: if it changes, existing
// translations no longer match and the English source text is shown.
QString tr(const char *text)
{
    return QCoreApplication::translate("PlanOrchestrator", text);
}

// Only the left side is trimmed, so the literal on the right must be written without surrounding
// blanks.
bool same(const QString &a, const char *b)
{
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// A skill that matches none of the cases owns no path at all. The domains overlap: a user type
// path belongs to st-edit, user-types and user-variables alike.
bool isPathInStepDomain(const QString &skill, const QString &path)
{
    using namespace AgentV2Util;
    if (isHardwareSkill(skill.trimmed()))
        return isHardwareConfigPath(path);
    if (same(skill, "modbus-config"))
        return isModbusConfigPath(path);
    if (same(skill, "eip-config"))
        return isEipMasterPath(path);
    if (same(skill, "interrupt-config"))
        return isInterruptPath(path);
    if (same(skill, "hmi-edit"))
        return isHmiPath(path);
    if (same(skill, "st-edit"))
        return isPouPath(path) || isUserTypePath(path);
    if (same(skill, "user-types"))
        return isUserTypePath(path);
    if (same(skill, "user-variables"))
        return isUserTypePath(path) || isUserVariablePath(path);
    return false;
}

// Works by exclusion. With the other tasks {"FB_Mixer"}, a function block path ending in
// "fb_mixer" is refused, while one ending in "FB_Valve" passes, because no other task claims that
// name.
bool layerAllowsPath(const QString &layer, const QString &, const QStringList &otherTaskNames, const QString &path)
{
    using namespace AgentV2Util;
    // Comes before the look at the layer, so user types stay writable in the main layer too.
    if (isUserTypePath(path))
        return true;
    if (!isPouPath(path))
        return false;
    // The main layer is settled here; the checks below serve the other layers, for which Main is
    // closed.
    if (same(layer, "main"))
        return pathHasMainSegment(path);
    if (pathHasMainSegment(path))
        return false;
    if (!isFbOrFcPath(path))
        return true;
    const QString name = lastPathSegment(path);
    if (name.isEmpty())
        return true;
    // Blank task names are skipped, and the rest are compared trimmed and without case.
    for (const QString &other : otherTaskNames) {
        if (!other.trimmed().isEmpty() && other.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool isPathAllowedInStep(const QVector<PlanStep> &steps, int index, const QString &path)
{
    // A position without a current step may carry an index such as -1; it refuses each path
    // instead of reading outside the list.
    if (index < 0 || index >= steps.size())
        return false;
    const PlanStep &step = steps.at(index);
    if (!isLayeredStEdit(step.skill, step.layer))
        return isPathInStepDomain(step.skill, path);
    // The names to keep out depend on the other steps, which is why the whole list and the index
    // are passed along.
    return layerAllowsPath(step.layer, step.scope, otherTaskScopes(steps, index), path);
}

bool stepCoversPath(const QVector<PlanStep> &steps, int index, const QString &path)
{
    return isPathAllowedInStep(steps, index, path);
}

// Whole segments count: "Program/Main/Init" matches, "Program/MainPump" does not.
bool pathHasMainSegment(const QString &path)
{
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (same(part, "Main"))
            return true;
    }
    return false;
}

// This is wording only. layerAllowsPath decides independently, so a rule changed there has to be
// changed in these texts by hand.
QString allowedInStepText(const QString &layer, const QString &scope)
{
    if (same(layer, "main"))
        return tr("Main only — instantiate/call locked task FBs; new helper GLOBAL/UserEnumForm|UserStructForm/<NewTypeName> "
                  "allowed; do not mutate types/Tabs locked by address contract; no new FB, no inline algorithm");
    if (same(layer, "task"))
        return tr("program FB/FC for task \"%1\" (its TaskFB, SubFBs, reusable/shared FBs); new helper "
                  "GLOBAL/UserEnumForm|UserStructForm/<NewTypeName> allowed; do not mutate types/Tabs locked by address "
                  "contract; NOT Main, NOT other tasks' locked task FBs")
            .arg(scope.trimmed());
    if (same(layer, "optimize"))
        return tr("current sub-plan FB/FC target only (plus GLOBAL/UserEnumForm|UserStructForm/<TypeName>); NOT Main, NOT "
                  "Hardwareconfig, NOT User variable/*");
    return tr("program logic path in the current layer scope only");
}

// With the locked name FB_Mixer, a StrReplace from "FUNCTION_BLOCK FB_Mixer" to "FUNCTION_BLOCK
// FB_Mix2" is a rename: the old text declares the locked block and the new text declares another.
// Without a locked name there is nothing to protect and the answer is false.
bool isLockedTaskFbRename(const QString &toolName, const QString &lockedName, const QString &path,
                          const QJsonObject &args)
{
    const QString locked = lockedName.trimmed();
    if (locked.isEmpty())
        return false;
    // An empty name does not count as different, so new text without a declaration is no rename.
    const auto differs = [&](const QString &name) {
        return !name.isEmpty() && name.compare(locked, Qt::CaseInsensitive) != 0;
    };
    // A path without an "/FB/" part gives an empty name, which cannot equal the non-empty locked
    // name.
    const bool pathIsLocked = fbNameFromPath(path).compare(locked, Qt::CaseInsensitive) == 0;
    // Here the old text shows which block is meant; Write and Rename have no such text, so for
    // them the path must name the locked block.
    if (same(toolName, "StrReplace")) {
        const QString oldName = functionBlockNameInText(args.value(QStringLiteral("old_string")).toString());
        return !oldName.isEmpty() && !differs(oldName)
               && differs(functionBlockNameInText(args.value(QStringLiteral("new_string")).toString()));
    }
    if (same(toolName, "Write"))
        return pathIsLocked && differs(functionBlockNameInText(AgentV2Util::toolArgsContentText(args)));
    if (same(toolName, "Rename"))
        return pathIsLocked && differs(args.value(QStringLiteral("new_name")).toString().trimmed());
    return false;
}

// Takes the first match only; the result is a null string when the text declares no block.
QString functionBlockNameInText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("FUNCTION_BLOCK\\s+(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString fbNameFromPath(const QString &path)
{
    // The last marker counts, and 4 is the length of "/FB/". For "Program/FB/FB_Mixer/Body" the
    // marker is 7, the rest is "FB_Mixer/Body" and the result "FB_Mixer".
    const int marker = path.lastIndexOf(QLatin1String("/FB/"), -1, Qt::CaseInsensitive);
    if (marker < 0)
        return QString();
    const QString rest = path.mid(marker + 4).trimmed();
    return rest.section(QLatin1Char('/'), 0, 0).trimmed();
}

QString domainBlockedMessage(const PlanStepPosition &position, bool gatePassed, const QString &attemptedPath,
                             const QString &allowedText)
{
    QString text = tr("PLAN step domain blocked:\n");
    // Indexes count from zero, so index 1 of 4 steps prints as "#2/4". Title and skill go into one
    // arg() call, which fills both places in one pass; a title that contains "%4" therefore stays
    // as it is.
    text += tr("- Current step: #%1/%2 \"%3\" (%4)\n")
                .arg(position.currentIndex + 1)
                .arg(position.stepCount)
                .arg(position.currentTitle, position.currentSkill);
    text += tr("- Attempted write: %1\n").arg(attemptedPath.trimmed().isEmpty() ? tr("(empty)") : attemptedPath);
    text += tr("- Allowed in this step: %1\n").arg(allowedText);
    const bool hasNext = position.nextIndex >= 0;
    if (hasNext)
        text += tr("- Next step: #%1/%2 \"%3\" (%4)\n")
                    .arg(position.nextIndex + 1)
                    .arg(position.stepCount)
                    .arg(position.nextTitle, position.nextSkill);
    text += tr("- Current step gate: %1\n").arg(gatePassed ? tr("passed") : tr("not passed"));
    // A gate that has not passed outranks the question of a next step, so the model is not told to
    // advance too early.
    if (!gatePassed)
        text += tr("Finish a successful in-domain Write in this step, then call plan_advance.");
    else if (!hasNext)
        text += tr("Call plan_advance(summary=\"…\") to finish this step.");
    else
        text += tr("Call plan_advance(summary=\"…\") alone now to move to the next step; do not keep Read/ListCatalog or "
                   "cross-domain tools in this step; the next skill playbook loads after advance.");
    return text;
}

QString stepGateMessage(const PlanStepPosition &position, bool gatePassed)
{
    if (!gatePassed)
        return tr("Current PLAN step (#%1/%2 \"%3\") does not meet advance criteria yet; finish in-domain Write and "
                  "ReadLints, then call plan_advance.")
            .arg(position.currentIndex + 1)
            .arg(position.stepCount)
            .arg(position.currentTitle);
    // A negative nextIndex means that the current step is the last one.
    if (position.nextIndex < 0)
        return tr("Step gate passed. Call plan_advance(summary=\"…\") to finish this step.");
    return tr("Step gate passed. Call plan_advance(summary=\"step %1 done\") to move to #%2/%3 \"%4\" (%5); do not end "
              "with text-only (no tool_calls); do not call tools across steps.")
        .arg(position.currentIndex + 1)
        .arg(position.nextIndex + 1)
        .arg(position.stepCount)
        .arg(position.nextTitle, position.nextSkill);
}

QString lintGrantBlock(const QStringList &paths)
{
    QString list;
    for (const QString &path : paths) {
        if (!path.trimmed().isEmpty())
            list += QStringLiteral("- %1\n").arg(path.trimmed());
    }
    // An explicit "(none)" keeps the sentence about ONLY these paths from standing before an empty
    // list.
    if (list.isEmpty())
        list = QStringLiteral("- (none)\n");
    return tr("[Lint-failure write grant — active]\nCompile failed. You may mutate ONLY these paths until "
              "ReadLints(build=true) succeeds:\n%1Do not mutate paths outside this list. After edits, call "
              "ReadLints(build=true) with no path.\nDo not call plan_advance while this grant is active.")
        .arg(list);
}

} // namespace PlanOrchestrator
