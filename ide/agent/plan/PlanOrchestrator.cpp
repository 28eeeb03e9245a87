/*
 * Converts execution plans to and from tagged JSON text, renders the plan card and answers
 * questions about steps and artifacts. planToTaggedText and parsePlanText form a pair, sharing the
 * status names in one table, and the parser replaces unusable values with defaults instead of
 * failing. The step predicates work on skill and layer together, because one skill serves several
 * layers. Artifact lookup goes through a fixed list of kinds, which supplies key spelling,
 * consumers and scope. There is no mutable shared state: the functions work on the plan or steps
 * passed in.
 */
#include "PlanOrchestrator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <iterator>
#include <limits>

using AgentV2::ExecutionPlan;
using AgentV2::PlanStep;
using AgentV2::PlanStepStatus;

namespace PlanOrchestrator {

namespace {

struct StatusTraits
{
    const char *name;
    const char *glyph;
};

// Indexed by PlanStepStatus.
constexpr StatusTraits kStatuses[] = {{"pending", "\u25CB"}, {"running", "\u25CF"}, {"done", "\u2713"},
                                      {"failed", "\u2717"},  {"skipped", "\u21B7"}, {"paused", "\u23F8"}};
// Adding a status after Paused, or a row without a status, needs both sides changed. Names and
// glyphs are found by position, so the row order must follow the enum values.
static_assert(std::size(kStatuses) == std::size_t(PlanStepStatus::Paused) + 1, "one row per step status");

const QLatin1String kTag("[ExecutionPlan]");
const QLatin1String kStEdit("st-edit");
const QLatin1String kTaskLayer("task");

// The enum can hold any int, so a value outside the table is shown as pending instead of reading
// past the end.
const StatusTraits &traitsOf(PlanStepStatus status)
{
    const int index = int(status);
    return kStatuses[index >= 0 && index < int(std::size(kStatuses)) ? index : 0];
}

bool sameText(const QString &a, QLatin1String b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A JSON number that is a whole int; the fallback for anything else.
int wholeNumber(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 2.0 gives 2, while 2.5 and 1e12 give the fallback.
    if (!std::isfinite(number) || std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return fallback;
    return int(number);
}

QString stringMember(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toString();
}

// Optional members are left out when empty, and stepFromJson reads a missing member back as empty.
QJsonObject stepToJson(const PlanStep &step)
{
    QJsonObject object{{QLatin1String("id"), step.id},
                       {QLatin1String("skill"), step.skill},
                       {QLatin1String("title"), step.title},
                       {QLatin1String("status"), statusName(step.status)}};
    if (!step.layer.isEmpty())
        object.insert(QLatin1String("layer"), step.layer);
    if (!step.scope.isEmpty())
        object.insert(QLatin1String("scope"), step.scope);
    if (!step.comment.trimmed().isEmpty())
        object.insert(QLatin1String("comment"), step.comment.trimmed());
    if (!step.artifacts.isEmpty())
        object.insert(QLatin1String("artifacts"), step.artifacts);
    return object;
}

PlanStep stepFromJson(const QJsonValue &value)
{
    PlanStep step;
    const QJsonObject object = value.toObject();  // a non-object gives an empty pending step
    step.id = wholeNumber(object.value(QLatin1String("id")), 0);
    step.skill = stringMember(object, QLatin1String("skill"));
    step.title = stringMember(object, QLatin1String("title"));
    step.layer = stringMember(object, QLatin1String("layer"));
    step.scope = stringMember(object, QLatin1String("scope"));
    step.comment = stringMember(object, QLatin1String("comment")).trimmed();
    step.status = statusFromName(stringMember(object, QLatin1String("status")));
    step.artifacts = object.value(QLatin1String("artifacts")).toObject();
    return step;
}

bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// Only objects and arrays can be empty in this sense; an empty string or 0 still counts as a
// value.
bool isEmptyContainer(const QJsonValue &value)
{
    return (value.isObject() && value.toObject().isEmpty()) || (value.isArray() && value.toArray().isEmpty());
}

} // namespace

// The tag stands on its own line and the compact JSON follows, which parsePlanText expects after
// stripping the tag.
QString planToTaggedText(const ExecutionPlan &plan)
{
    QJsonArray steps;
    for (const PlanStep &step : plan.steps)
        steps.append(stepToJson(step));
    QJsonObject root{{QLatin1String("steps"), steps}, {QLatin1String("current"), plan.current}};
    if (!plan.sharedArtifacts.isEmpty())
        root.insert(QLatin1String("shared_artifacts"), plan.sharedArtifacts);
    return kTag + QLatin1Char('\n') + QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// Accepts the text with or without its tag. Anything but a JSON object yields a plan with no steps
// and current at -1.
ExecutionPlan parsePlanText(const QString &text)
{
    QString body = text.trimmed();
    if (body.startsWith(kTag, Qt::CaseInsensitive))
        body = body.mid(kTag.size()).trimmed();
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    ExecutionPlan plan;
    if (!document.isObject())
        return plan;
    const QJsonObject root = document.object();
    // Each array entry becomes a step, even an invalid one, so that later steps keep the index
    // that current refers to.
    for (const QJsonValue &step : root.value(QLatin1String("steps")).toArray())
        plan.steps.append(stepFromJson(step));
    // A cursor outside the steps is a plan shown for confirmation, never an index to follow.
    const int current = wholeNumber(root.value(QLatin1String("current")), -1);
    // With three steps, 0 to 2 are kept, while 3 and -5 become -1.
    plan.current = current >= 0 && current < plan.steps.size() ? current : -1;
    plan.sharedArtifacts = root.value(QLatin1String("shared_artifacts")).toObject();
    return plan;
}

QString cardTitle()
{
    return QCoreApplication::translate("PlanOrchestrator", "Execution plan (confirm to run step by step)");
}

// A run of breaks becomes one space, so "A\r\nB" reads "A B". The Unicode line and paragraph
// separators count as breaks too.
QString singleLine(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    return QString(text).replace(lineBreaks, QStringLiteral(" "));
}

// The plan card reads one step a line, so a title or duty from the router never adds a line.
QString planSummaryText(const QVector<PlanStep> &steps)
{
    QString text = cardTitle() + QLatin1Char('\n');
    for (int i = 0; i < steps.size(); ++i) {
        const PlanStep &step = steps.at(i);
        // The title is filled in last: a "%1" inside it would otherwise be taken as a place marker
        // by a later arg call.
        text += QStringLiteral("%1 %2. %3")
                    .arg(QString::fromUtf8(traitsOf(step.status).glyph))
                    .arg(i + 1)
                    .arg(singleLine(step.title));
        // The duty is shown for task steps only; comments on other layers stay off the card.
        if (sameText(step.layer.trimmed(), kTaskLayer) && !step.comment.trimmed().isEmpty())
            text += QStringLiteral(" \u2014 ") + singleLine(step.comment.trimmed());
        text += QLatin1Char('\n');
    }
    return text.trimmed();
}

QString statusName(PlanStepStatus status)
{
    return QLatin1String(traitsOf(status).name);
}

// The match is exact, including case. The loop skips row 0 because pending is already the result
// for every unknown name.
PlanStepStatus statusFromName(const QString &name)
{
    for (int i = 1; i < int(std::size(kStatuses)); ++i) {
        if (name == QLatin1String(kStatuses[i].name))
            return PlanStepStatus(i);
    }
    return PlanStepStatus::Pending;
}

AgentV2::PlanStepPosition stepPosition(const QVector<PlanStep> &steps, int index)
{
    AgentV2::PlanStepPosition position;
    position.stepCount = steps.size();
    if (index < 0 || index >= steps.size())
        return position;
    position.currentIndex = index;
    position.currentSkill = steps.at(index).skill;
    position.currentTitle = steps.at(index).title;
    // Only skipped steps are passed over; a done or failed one can still be next. From index 0
    // with step 1 skipped, nextIndex is 2, and it stays -1 if nothing follows.
    for (int next = index + 1; next < steps.size(); ++next) {
        if (steps.at(next).status == PlanStepStatus::Skipped)
            continue;
        position.nextIndex = next;
        position.nextSkill = steps.at(next).skill;
        position.nextTitle = steps.at(next).title;
        break;
    }
    return position;
}

// The Main step is stored with the skill st-edit and told apart by its layer, so it is reported
// here as main-wiring. Other steps keep their stored skill.
QString effectiveStepSkill(const PlanStep &step)
{
    if (isLayeredStEdit(step.skill, step.layer) && sameText(step.layer.trimmed(), QLatin1String("main")))
        return QStringLiteral("main-wiring");
    return step.skill;
}

bool isLayeredStEdit(const QString &skill, const QString &layer)
{
    return sameText(skill, kStEdit) && !layer.trimmed().isEmpty();
}

bool isCodeSkill(const QString &skill)
{
    const QString trimmed = skill.trimmed();
    return sameText(trimmed, kStEdit) || sameText(trimmed, QLatin1String("main-wiring"));
}

bool isHardwareSkill(const QString &skill)
{
    return sameText(skill, QLatin1String("hardware-config"));
}

// Task and optimize steps work through a queue of sub-steps; the Main layer does not, although it
// shares the skill.
bool isSubPlanStep(const QString &skill, const QString &layer)
{
    const QString trimmed = layer.trimmed();
    return sameText(skill, kStEdit) && (sameText(trimmed, kTaskLayer) || sameText(trimmed, QLatin1String("optimize")));
}

// A filled queue is not enough: the cursor must also have been set to a sub-step.
bool subPlanUndeclared(const PlanStep &step)
{
    return step.subSteps.isEmpty() || step.currentSubStep < 0;
}

// Must equal the skill in the "verify" row of the plan domain table, or verification steps would
// not be recognised by this id.
QString verifyStepId()
{
    return QStringLiteral("__verify__");
}

// Scopes come in step order, without repeats whatever their case, in the spelling met first. A
// leftOut of -1 excludes no step.
QStringList otherTaskScopes(const QVector<PlanStep> &steps, int leftOut)
{
    QStringList scopes;
    for (int i = 0; i < steps.size(); ++i) {
        const QString scope = steps.at(i).scope.trimmed();
        if (i == leftOut || !sameText(steps.at(i).layer.trimmed(), kTaskLayer) || scope.isEmpty()
            || scopes.contains(scope, Qt::CaseInsensitive))
            continue;
        scopes.append(scope);
    }
    return scopes;
}

// Reads the manifest that buildPlan stores. A missing manifest or list falls through as empty, and
// duplicate calls are dropped here because the manifest may contain them.
QStringList mainCallsOf(const ExecutionPlan &plan)
{
    QStringList calls;
    const QJsonObject manifest = plan.sharedArtifacts.value(QLatin1String("task_fb_manifest")).toObject();
    for (const QJsonValue &entry : manifest.value(QLatin1String("main_calls")).toArray()) {
        const QString call = entry.toString().trimmed();
        if (!call.isEmpty() && !calls.contains(call, Qt::CaseInsensitive))
            calls.append(call);
    }
    return calls;
}

const QVector<ArtifactKind> &artifactKinds()
{
    static const QVector<ArtifactKind> kinds{
        {QStringLiteral("user_var_manifest"), true, false,
         {QStringLiteral("user-variables"), QStringLiteral("st-edit"), QStringLiteral("main-wiring"), QStringLiteral("hmi-edit")}},
        {QStringLiteral("pending_soft_vars"), true, false, {QStringLiteral("user-variables")}},
        {QStringLiteral("user_type_manifest"), true, false,
         {QStringLiteral("hardware-config"), QStringLiteral("user-variables"), QStringLiteral("st-edit"),
          QStringLiteral("main-wiring")}},
        {QStringLiteral("task_fb_manifest"), true, true,
         {QStringLiteral("main-wiring"), QStringLiteral("st-edit"), QStringLiteral("hmi-edit")}},
        {QStringLiteral("locked_address_contract"), false, true, {}},
    };
    return kinds;
}

// The pointer goes into the static list, which is never changed after its construction, so it
// stays valid.
const ArtifactKind *findArtifactKind(const QString &key)
{
    for (const ArtifactKind &kind : artifactKinds()) {
        if (kind.key.compare(key, Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

// An empty consumer list means the kind is open to every skill, not to none.
bool artifactKindAppliesTo(const ArtifactKind &kind, const QString &skill)
{
    return kind.injected && (kind.consumers.isEmpty() || kind.consumers.contains(skill, Qt::CaseInsensitive));
}

QJsonValue artifactValue(const ExecutionPlan &plan, int current, const QString &wantedKey)
{
    const ArtifactKind *kind = findArtifactKind(wantedKey);
    // A known key is looked up in the list's spelling because JSON keys are case-sensitive; an
    // unknown key is used as given.
    const QString key = kind ? kind->key : wantedKey;
    // A shared value wins over those of the steps, even when it is an empty object or array.
    const QJsonValue shared = plan.sharedArtifacts.value(key);
    if (isPresent(shared))
        return shared;
    if ((kind && kind->planWide) || current < 0)
        return QJsonValue::Null;
    // Walks back from the step before current, so the newest earlier result wins and a step never
    // sees its own. With current at 3 it tries 2, 1, 0; a current past the end is cut to the step
    // count. Empty containers are passed over so they do not hide an older result.
    for (int i = qMin(current, int(plan.steps.size())) - 1; i >= 0; --i) {
        const QJsonValue value = plan.steps.at(i).artifacts.value(key);
        if (isPresent(value) && !isEmptyContainer(value))
            return value;
    }
    return QJsonValue::Null;
}

// A plain array counts its elements, while an object sums the "vars" of its tabs: tabs with 3 and
// 2 entries give 5. Any other shape gives 0.
int manifestRowCount(const QJsonValue &value)
{
    if (value.isArray())
        return value.toArray().size();
    int rows = 0;
    for (const QJsonValue &tab : value.toObject().value(QLatin1String("tabs")).toArray()) {
        if (tab.isObject())
            rows += tab.toObject().value(QLatin1String("vars")).toArray().size();
    }
    return rows;
}

} // namespace PlanOrchestrator
