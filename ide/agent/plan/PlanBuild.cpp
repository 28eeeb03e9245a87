/*
 * Turns a routed intent into an execution plan. The domains come from the intent or, when it names
 * none, are derived from its skills; buildPlan then looks up each domain in a fixed table and
 * appends its steps in list order. The task domain expands to one step per named task, sorted by
 * orderTasks, and the same order goes into the manifest stored as a shared artifact. The two route
 * predicates at the end only read the route and build nothing.
 */
#include "PlanBuild.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>

#include <iterator>

using AgentV2::ExecutionPlan;
using AgentV2::ManifestTask;
using AgentV2::PlanStep;

namespace PlanOrchestrator {

namespace {

// Domain names here must be lower case, because findDomain lowers the wanted name before it
// compares. Row order has no effect on a plan, which follows the order of the domain list. Titles
// are only marked for translation here and are translated when a step is built.
constexpr PlanDomainEntry kDomains[] = {
    {"chitchat", "general-qa", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Chitchat & general Q&A"), false},
    {"manual", "ide-manual", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Look up IDE manual"), false},
    {"code_edit", "st-edit", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Program logic changes"), false},
    {"optimize_code", "st-edit", "optimize", "",
     QT_TRANSLATE_NOOP("PlanOrchestrator", "Evaluate & optimize FB/FC one by one"), false},
    {"hardware", "hardware-config", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Hardware config & IO mapping"), false},
    {"modbus", "modbus-config", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Modbus master/slave & command table"),
     false},
    {"eip", "eip-config", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "EtherNet/IP master & device configuration"),
     false},
    {"interrupt", "interrupt-config", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Interrupt service & trigger binding"),
     false},
    {"user_variables", "user-variables", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Soft vars STRUCT & variable table"),
     false},
    {"manifest_tasks", "st-edit", "task", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Task function block: {task_fb}"), true},
    {"main", "st-edit", "main", "Main", QT_TRANSLATE_NOOP("PlanOrchestrator", "Main calls task FBs"), false},
    {"hmi", "hmi-edit", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "HMI screens"), false},
    {"verify", "__verify__", "", "", QT_TRANSLATE_NOOP("PlanOrchestrator", "Full-project compile verification"), false},
};

// Configuration domains in plan order with the skill each needs.
struct SkillDomain
{
    const char *skill;
    const char *domain;
};
// The order of these rows is the order of the configuration steps: hardware comes before the bus
// set-ups, and variables come before interrupts.
constexpr SkillDomain kConfigDomains[] = {{"hardware-config", "hardware"},   {"modbus-config", "modbus"},
                                          {"eip-config", "eip"},             {"user-variables", "user_variables"},
                                          {"interrupt-config", "interrupt"}};

// The block name wins and the id stands in for a blank one. An empty result means the task is left
// out of both the steps and the manifest.
QString taskName(const ManifestTask &task)
{
    const QString fb = task.task_fb.trimmed();
    return fb.isEmpty() ? task.id.trimmed() : fb;
}

} // namespace

// Skills are trimmed, lowered and stripped of duplicates, then one of four shapes is chosen:
// optimisation, revision, full build or plain edits. For example, st-edit with modbus-config and
// no tasks gives modbus, manifest_tasks, main, verify; adding "revise" turns that into modbus,
// code_edit, verify; st-edit alone gives just code_edit.
QStringList domainsForSkills(const QStringList &skills, const QVector<ManifestTask> &tasks, const QString &executionPhase)
{
    QStringList taken;
    bool revision = executionPhase.compare(QLatin1String("follow_up_revise"), Qt::CaseInsensitive) == 0;
    for (const QString &skill : skills) {
        const QString id = skill.trimmed().toLower();
        // "revise" is a modifier and not a skill with a domain of its own, so it sets the flag and
        // is not collected.
        if (id == QLatin1String("revise"))
            revision = true;
        else if (!id.isEmpty() && !taken.contains(id))
            taken.append(id);
    }
    auto has = [&taken](const char *skill) { return taken.contains(QLatin1String(skill)); };
    // User variables and interrupts do not count here: st-edit with user-variables and no tasks
    // gives code_edit, user_variables, without a verify step.
    const bool configuration = has("hardware-config") || has("modbus-config") || has("eip-config");
    const bool code = has("st-edit") || has("main-wiring");

    // Tested before the revision flag, so optimisation keeps its fixed three domains whatever else
    // was asked for.
    if (has("project-optimize"))
        return {QStringLiteral("optimize_code"), QStringLiteral("main"), QStringLiteral("verify")};

    QStringList domains;
    auto addConfiguration = [&] {
        for (const SkillDomain &entry : kConfigDomains) {
            if (has(entry.skill))
                domains.append(QLatin1String(entry.domain));
        }
    };
    auto addIf = [&](const char *skill, const char *domain) {
        if (has(skill))
            domains.append(QLatin1String(domain));
    };
    if (revision) {
        addConfiguration();
        addIf("st-edit", "code_edit");
        addIf("main-wiring", "main");
        addIf("hmi-edit", "hmi");
        if (configuration && code)
            domains.append(QStringLiteral("verify"));
    } else if (has("st-edit") && (!tasks.isEmpty() || configuration)) {
        addConfiguration();
        // The Main step is added even if main-wiring was not requested, since the task blocks need
        // calling from Main.
        domains << QStringLiteral("manifest_tasks") << QStringLiteral("main");
        addIf("hmi-edit", "hmi");
        domains.append(QStringLiteral("verify"));
    } else {
        addIf("st-edit", "code_edit");
        addConfiguration();
        addIf("main-wiring", "main");
        addIf("hmi-edit", "hmi");
    }
    return domains;
}

// Each round takes the first unplaced task in manifest order whose dependencies are all placed.
// With A depending on C, then B, then C, the rounds pick B, C, A. Every task comes back exactly
// once.
QVector<ManifestTask> orderTasks(const QVector<ManifestTask> &tasks)
{
    QHash<QString, int> indexOf;  // a later task with the same id holds it
    for (int i = 0; i < tasks.size(); ++i) {
        const QString id = tasks.at(i).id.trimmed();
        if (!id.isEmpty())
            indexOf.insert(id, i);
    }
    QVector<QVector<int>> dependencies(tasks.size());
    QVector<int> inDegree(tasks.size(), 0);
    for (int i = 0; i < tasks.size(); ++i) {
        for (const QString &entry : tasks.at(i).depends_on_tasks) {
            // Names that match no task id are ignored, so a dependency on something outside the
            // manifest cannot block a task.
            const int target = indexOf.value(entry.trimmed(), -1);
            if (target >= 0) {
                dependencies[i].append(target);
                ++inDegree[i];
            }
        }
    }
    QVector<bool> placed(tasks.size(), false);
    QVector<ManifestTask> ordered;
    for (int round = 0; round < tasks.size(); ++round) {
        int picked = -1;
        for (int i = 0; i < tasks.size() && picked < 0; ++i) {
            if (!placed.at(i) && inDegree.at(i) == 0)
                picked = i;
        }
        // Nothing is free any more: the remaining tasks are in a cycle, depend on themselves or
        // wait for such a task.
        if (picked < 0)
            break;
        placed[picked] = true;
        ordered.append(tasks.at(picked));
        for (int i = 0; i < tasks.size(); ++i) {
            // Subtracts by count because a dependency listed twice was also added twice to
            // inDegree; taking off one would leave the task blocked.
            if (!placed.at(i))
                inDegree[i] -= int(dependencies.at(i).count(picked));
        }
    }
    for (int i = 0; i < tasks.size(); ++i) {
        if (!placed.at(i))
            ordered.append(tasks.at(i));
    }
    return ordered;
}

// Uses the same order and naming as the plan steps, so the two agree. Nameless tasks are skipped.
QJsonObject taskFbManifest(const QVector<ManifestTask> &tasks, const QStringList &mainCalls)
{
    QJsonArray entries;
    QStringList names;
    for (const ManifestTask &task : orderTasks(tasks)) {
        const QString name = taskName(task);
        if (name.isEmpty())
            continue;
        QJsonObject entry;
        if (!task.id.isEmpty())
            entry.insert(QLatin1String("id"), task.id);
        entry.insert(QLatin1String("task_fb"), name);
        if (!task.comment.trimmed().isEmpty())
            entry.insert(QLatin1String("comment"), task.comment.trimmed());
        if (!task.depends_on_tasks.isEmpty())
            entry.insert(QLatin1String("depends_on_tasks"), QJsonArray::fromStringList(task.depends_on_tasks));
        entries.append(entry);
        names.append(name);
    }
    if (entries.isEmpty())
        return {};
    QJsonArray calls;
    // Without explicit calls, Main calls the task blocks in dependency order.
    for (const QString &call : mainCalls.isEmpty() ? names : mainCalls) {
        if (!call.trimmed().isEmpty())
            calls.append(call.trimmed());
    }
    return {{QLatin1String("tasks"), entries}, {QLatin1String("main_calls"), calls}};
}

// The pointer refers to the static table, so callers neither own it nor need to copy the entry. A
// blank or unknown name gives null.
const PlanDomainEntry *findDomain(const QString &name)
{
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty())
        return nullptr;
    for (const PlanDomainEntry &entry : kDomains) {
        if (wanted == QLatin1String(entry.domain))
            return &entry;
    }
    return nullptr;
}

ExecutionPlan buildPlan(const AgentV2::IntentExtraction &intent)
{
    QStringList domains = intent.plan_domains;
    // Domains given by the intent are taken as they are; skills are consulted only when there are
    // none.
    if (domains.isEmpty() && !intent.intent_skill_ids.isEmpty())
        domains = domainsForSkills(intent.intent_skill_ids, intent.manifest_tasks, intent.execution_phase);
    // Built from the intent's own tasks before the default one is added below, so FB_Task1 never
    // appears in the manifest.
    const QJsonObject manifest = intent.manifest_tasks.isEmpty()
                                     ? QJsonObject()
                                     : taskFbManifest(intent.manifest_tasks, intent.main_calls);
    QVector<ManifestTask> tasks = orderTasks(intent.manifest_tasks);
    // Without a default task the task domain would expand to no step at all.
    if (tasks.isEmpty() && domains.contains(QLatin1String("manifest_tasks"), Qt::CaseInsensitive))
        tasks.append(ManifestTask{QStringLiteral("task1"), QStringLiteral("FB_Task1"), {}, {}});

    ExecutionPlan plan;
    auto addStep = [&plan](const PlanDomainEntry &entry, const QString &scope, const QString &title, const QString &comment) {
        PlanStep step;
        // Ids start at 1 and run on across domains: "manual" followed by two tasks gives 1, 2 and
        // 3, one more than the step's index.
        step.id = plan.steps.size() + 1;
        step.skill = QLatin1String(entry.skill);
        step.layer = QLatin1String(entry.layer);
        step.scope = scope;
        step.title = title;
        step.comment = comment;
        plan.steps.append(step);
    };
    for (const QString &domain : qAsConst(domains)) {
        const PlanDomainEntry *entry = findDomain(domain);
        if (!entry)
            continue;
        if (!entry->perTask) {
            addStep(*entry, QLatin1String(entry->scope), QCoreApplication::translate("PlanOrchestrator", entry->title), {});
            continue;
        }
        for (const ManifestTask &task : qAsConst(tasks)) {
            const QString name = taskName(task);
            if (!name.isEmpty())
                addStep(*entry, name, QCoreApplication::translate("PlanOrchestrator", "Task function block: %1").arg(name),
                        task.comment.trimmed());
        }
    }
    if (!manifest.isEmpty())
        plan.sharedArtifacts.insert(QLatin1String("task_fb_manifest"), manifest);
    return plan;
}

// Counts the domains as routed, before buildPlan derives any from skills. A single domain does not
// make a plan.
bool willOrchestrate(const AgentV2::SkillRouteResult &route, int mode)
{
    return !route.route_failed && mode == AgentV2::AgentMode && route.intent.plan_domains.size() > 1;
}

bool hasRoutableSkill(const AgentV2::SkillRouteResult &route, int mode)
{
    if (route.route_failed)
        return false;
    if (mode == AgentV2::AgentMode && route.intent.plan_domains.size() >= 2)
        return true;
    // "revise" alone says how to work but not on what, so it does not count as a skill to route
    // to.
    for (const QString &skill : route.matched_skill_ids) {
        const QString id = skill.trimmed();
        if (!id.isEmpty() && id.compare(QLatin1String("revise"), Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

} // namespace PlanOrchestrator
