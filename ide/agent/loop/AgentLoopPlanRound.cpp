#include "AgentLoop.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/plan/PlanPromptBlocks.h>
#include <agent/util/PlanStepDomains.h>
#include <agent/context/ContextManager.h>
#include <agent/plan/PlanRequestBlock.h>
#include <agent/routing/ISkillRouter.h>

#include <QCoreApplication>

// What a plan round offers and carries: the step's tools, the authoritative
// request of the plan, and the reminder when a step may not end yet.
namespace AgentV2 {

namespace {

void appendOnce(QStringList &names, const QString &name)
{
    for (const QString &present : qAsConst(names))
        if (present.compare(name, Qt::CaseInsensitive) == 0)
            return;
    names << name;
}

bool containsName(const QStringList &names, const char *name)
{
    return names.contains(QLatin1String(name), Qt::CaseInsensitive);
}

// A skill that restricts its tools still gets the build check it owes and the question to the user;
// one that does not gets the tool search unless it lists the catalogue.
void appendBaseTools(QStringList &names, bool restricted, bool buildPending)
{
    if (restricted) {
        if (buildPending)
            appendOnce(names, QStringLiteral("ReadLints"));
    } else if (!containsName(names, "ListCatalog")) {
        appendOnce(names, QStringLiteral("findtool"));
    }
    appendOnce(names, QStringLiteral("ask_user"));
}

void appendSubPlanTools(QStringList &names)
{
    for (const char *name : {"declare_sub_plan_steps", "plan_substep_advance", "plan_substep_reopen"})
        appendOnce(names, QLatin1String(name));
}

QString contentText(const QJsonValue &content)
{
    if (content.isString())
        return content.toString();
    QStringList parts;
    for (const QJsonValue &part : content.toArray())
        if (part.toObject().value(QStringLiteral("type")).toString() == QLatin1String("text"))
            parts << part.toObject().value(QStringLiteral("text")).toString();
    return parts.join(QLatin1Char('\n'));
}

QString planRequestMarker()
{
    return PlanRequestBlock::text();
}

bool isUserMessage(const QJsonValue &message)
{
    return message.toObject().value(QStringLiteral("role")).toString() == QLatin1String("user");
}

bool hasImagePart(const QJsonValue &content)
{
    for (const QJsonValue &part : content.toArray())
        if (part.toObject().value(QStringLiteral("type")).toString() == QLatin1String("image_url"))
            return true;
    return false;
}

// The request is already in the messages: as the plan request, its attachments, the user's own words or its images.
bool hasUserTurnInMessages(const QJsonArray &messages, const QString &request, bool imagesCount)
{
    const QString marker = planRequestMarker();
    const QString attachments = AgentV2Util::attachedFilesHeader().trimmed().section(QChar(0x2014), 0, 0).trimmed();
    const QString prefix = request.trimmed().left(120);
    for (const QJsonValue &message : messages) {
        if (!isUserMessage(message))
            continue;
        const QJsonValue content = message.toObject().value(QStringLiteral("content"));
        const QString text = contentText(content);
        if (text.contains(marker) || (!attachments.isEmpty() && text.contains(attachments))
            || (!prefix.isEmpty() && text.contains(prefix)) || (imagesCount && hasImagePart(content)))
            return true;
    }
    return false;
}

} // namespace

QString AgentLoop::stepTraceLine(const QJsonArray &records)
{
    QStringList entries;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            continue;
        const QString path = AgentV2Util::toolArgPath(record.value(QStringLiteral("arguments")).toString()).trimmed();
        entries << QStringLiteral("%1(%2)=%3")
                       .arg(name, path.isEmpty() ? QStringLiteral("-") : path,
                            record.value(QStringLiteral("ok")).toBool() ? QStringLiteral("ok") : QStringLiteral("fail"));
    }
    return entries.join(QStringLiteral(", "));
}

QJsonValue AgentLoop::userRequestSection(const QString &distilled, const QString &request, const QJsonObject &extras,
                                         bool withImages)
{
    QString text = request.trimmed();
    if (text.isEmpty())
        text = distilled.trimmed();
    const bool attachments = !extras.value(QStringLiteral("attached_files")).toArray().isEmpty()
                             || !extras.value(QStringLiteral("attached_folders")).toArray().isEmpty();
    if (text.isEmpty() && !attachments)
        return QJsonValue::Null;
    const QString header = planRequestMarker() + text;
    const QJsonValue content = ContextManager::buildUserContent(header, extras, !withImages);
    if (!content.isNull() && !content.isUndefined())
        return content;
    return header;
}

ProjectMag *AgentLoop::openProject() const
{
    // The pin look-ups only read the project; the setting hands it out read-only for the target gate.
    return const_cast<ProjectMag *>(m_settings.project ? m_settings.project() : nullptr);
}

QStringList AgentLoop::roundToolNames() const
{
    QStringList names;
    const bool buildPending = AgentV2Util::buildCheckPending(m_turnToolRecords, false);
    if (hasCurrentStep()) {
        const PlanStep &step = m_plan.steps[m_currentStepIndex];
        const QString domain = PlanOrchestrator::effectiveStepSkill(step);
        if (domain == PlanOrchestrator::verifyStepId()) {
            names = QStringList{QStringLiteral("ReadLints"), QStringLiteral("Read"), QStringLiteral("Glob")};
            if (m_lintFailureWriteGrant)  // compile repair writes the granted paths
                names << QStringLiteral("Write") << QStringLiteral("Upsert") << QStringLiteral("StrReplace")
                      << QStringLiteral("Create") << QStringLiteral("Delete") << QStringLiteral("Rename");
            return names;
        }
        const bool subPlan = usesSubPlan(step);
        if (subPlan && step.currentSubStep < 0)
            return {QStringLiteral("Glob"),     QStringLiteral("ListCatalog"),
                    QStringLiteral("LookupBlockPins"), QStringLiteral("Read"),
                    QStringLiteral("ReadBackup"),      QStringLiteral("declare_sub_plan_steps"),
                    QStringLiteral("ask_user")};
        bool restricted = false;
        if (m_deps.skillRouter) {
            const SkillDefinition skill = m_deps.skillRouter->skillById(domain);
            for (const QString &name : skill.preferred_tools)
                appendOnce(names, name);
            restricted = skill.restrict_tools;
        }
        appendBaseTools(names, restricted, buildPending);
        appendOnce(names, QStringLiteral("plan_advance"));
        if (subPlan)
            appendSubPlanTools(names);
        return names;
    }
    bool restricted = false;
    if (m_deps.skillRouter) {
        for (const QString &id : m_matchedSkillIds) {
            const SkillDefinition skill = m_deps.skillRouter->skillById(id);
            for (const QString &name : skill.preferred_tools)
                appendOnce(names, name);
            restricted = restricted || skill.restrict_tools;
        }
    }
    appendBaseTools(names, restricted, buildPending);
    return names;
}

void AgentLoop::remindStepGate(const QString &content, const QString &reasoning, const QString &reason)
{
    if (!m_session) {
        scheduleNextRound();
        return;
    }
    if (!content.trimmed().isEmpty())
        m_session->appendAssistant(content, reasoning);
    QString text = reason;
    const QString trace = m_planActive ? stepTraceLine(m_stepTrace) : QString();
    if (!trace.isEmpty())
        text += QLatin1Char('\n') + QCoreApplication::translate("AgentLoop", "[Step trace] ") + trace;
    if (!text.trimmed().isEmpty())
        m_session->appendSystem(text);
    scheduleNextRound();
}

// The step shows progress: its build check, a pending lint or its newest write decides.
bool AgentLoop::stepHasProgress() const
{
    if (!hasCurrentStep())
        return false;
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    const QString domain = PlanOrchestrator::effectiveStepSkill(step);
    if (domain == QLatin1String("main-wiring") || domain == PlanOrchestrator::verifyStepId()
        || step.skill.compare(PlanOrchestrator::verifyStepId(), Qt::CaseInsensitive) == 0)
        return true;
    if (AgentV2Util::buildCheckPending(m_turnToolRecords, false))
        return true;
    for (int i = m_stepTrace.size() - 1; i >= 0; --i) {
        if (!m_stepTrace.at(i).isObject())
            continue;
        const QJsonObject record = m_stepTrace.at(i).toObject();
        const QString name = record.value(QStringLiteral("name")).toString().trimmed();
        if (name.compare(QLatin1String("ReadLints"), Qt::CaseInsensitive) == 0)
            return true;
        return AgentV2Util::isProjectWriteTool(name) && record.value(QStringLiteral("ok")).toBool();
    }
    return false;
}

// Moves the plan request of the history to the front, or builds it when the history lacks the request.
void AgentLoop::placePlanRequest(QJsonArray &history, QJsonArray &front) const
{
    if (!m_planActive)
        return;
    const bool progress = stepHasProgress();
    const QString marker = planRequestMarker();
    for (int i = 0; i < history.size(); ++i) {
        if (!isUserMessage(history.at(i)))
            continue;
        QJsonObject message = history.at(i).toObject();
        if (!contentText(message.value(QStringLiteral("content"))).contains(marker))
            continue;
        history.removeAt(i);
        if (progress)
            message.insert(QStringLiteral("content"), ContextManager::stubInjectedContent(message.value(QStringLiteral("content"))));
        front.append(message);
        return;
    }
    const bool attachments = !m_turnInput.extras.value(QStringLiteral("attached_files")).toArray().isEmpty()
                             || !m_turnInput.extras.value(QStringLiteral("attached_folders")).toArray().isEmpty();
    if (!progress && hasUserTurnInMessages(history, m_turnInput.text, attachments))
        return;
    const QString distilled = m_route.intent.distilled_request.trimmed();
    const QJsonValue content = userRequestSection(QString(), distilled.isEmpty() ? m_turnInput.text : distilled,
                                                  m_turnInput.extras, !progress);
    if (content.isNull() || (content.isString() && content.toString().trimmed().isEmpty()))
        return;
    front.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), content}});
}

// The route's tasks, a routed skill or the current step's skill asks for the audit model's review.
bool AgentLoop::turnRequiresAudit() const
{
    if (!m_route.intent.manifest_tasks.isEmpty())
        return true;
    if (!m_deps.skillRouter)
        return false;
    QStringList skills = m_route.matched_skill_ids;
    if (hasCurrentStep())
        skills << m_plan.steps[m_currentStepIndex].skill
               << PlanOrchestrator::effectiveStepSkill(m_plan.steps[m_currentStepIndex]);
    for (const QString &id : qAsConst(skills))
        if (!id.trimmed().isEmpty() && m_deps.skillRouter->skillById(id.trimmed()).requires_audit)
            return true;
    return false;
}

void AgentLoop::applyDistilledUserText(QJsonArray &messages) const
{
    const QString distilled = m_route.intent.distilled_request.trimmed();
    if (!m_settings.sendDistilledUserText || distilled.isEmpty())
        return;
    for (int i = messages.size() - 1; i >= 0; --i) {
        if (!isUserMessage(messages.at(i)))
            continue;
        QJsonObject message = messages.at(i).toObject();
        const QJsonValue content = message.value(QStringLiteral("content"));
        if (contentText(content).contains(planRequestMarker()))
            return;
        // The attachment notes stay behind the distilled words.
        const auto replaced = [&distilled](const QString &old) {
            const int notes = old.indexOf(AgentV2Util::attachedFilesHeader());
            return notes >= 0 ? distilled + old.mid(notes) : distilled;
        };
        if (content.isString()) {
            message.insert(QStringLiteral("content"), replaced(content.toString()));
        } else {
            QJsonArray parts = content.toArray();
            for (int p = 0; p < parts.size(); ++p) {
                QJsonObject part = parts.at(p).toObject();
                if (part.value(QStringLiteral("type")).toString() != QLatin1String("text"))
                    continue;
                part.insert(QStringLiteral("text"), replaced(part.value(QStringLiteral("text")).toString()));
                parts.replace(p, part);
                break;
            }
            message.insert(QStringLiteral("content"), parts);
        }
        messages.replace(i, message);
        return;
    }
}

// The turn's route with the skills of the current step, for the step's system prompt.
SkillRouteResult AgentLoop::stepRoute() const
{
    SkillRouteResult route = m_route;
    if (!hasCurrentStep())
        return route;
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    const bool verify = step.skill == PlanOrchestrator::verifyStepId();
    QStringList skills;
    if (PlanOrchestrator::isLayeredStEdit(step.skill, step.layer)) {
        const QString layer = step.layer.trimmed().toLower();
        const bool designing = step.subSteps.isEmpty() || step.currentSubStep < 0;
        if (layer == QLatin1String("task"))
            skills << (designing ? QStringLiteral("fb-design") : step.skill);
        else if (layer == QLatin1String("optimize"))
            skills << (designing ? QStringLiteral("project-optimize") : step.skill);
        else if (layer == QLatin1String("main"))
            skills << QStringLiteral("main-wiring");
        else
            skills << QStringLiteral("fb-design");
    } else if (!verify) {
        skills << step.skill;
    }
    if (!verify && route.intent.execution_phase.compare(QLatin1String("follow_up_revise"), Qt::CaseInsensitive) == 0
        && !skills.contains(QLatin1String("revise"), Qt::CaseInsensitive))
        skills << QStringLiteral("revise");
    route.matched_skill_ids = skills;
    return route;
}

// The step's system prompt: the assembled prompt, the step's playbook, the compile repair grant and the
// note of a reactivated user-variables step.
QString AgentLoop::withStepBlocks(const QString &systemPrompt) const
{
    if (!hasCurrentStep())
        return systemPrompt;
    QStringList blocks{systemPrompt, PlanOrchestrator::stepPlaybookBlock(m_plan, m_currentStepIndex)};
    if (m_lintFailureWriteGrant)
        blocks << PlanOrchestrator::lintGrantBlock(m_lintGrantPaths);
    if (m_userVariablesReactivated)
        blocks << PlanOrchestrator::userVariablesReactivatedNote();
    blocks.removeAll(QString());
    return blocks.join(QStringLiteral("\n\n"));
}

// The current step's skills stand for the turn's while it runs, so the model tier, the tool offer and the
// hooks see the step.
void AgentLoop::refreshStepContext()
{
    if (m_session && hasCurrentStep())
        m_matchedSkillIds = stepRoute().matched_skill_ids;
}

QString AgentLoop::planProgressHint() const
{
    if (!hasCurrentStep() || !m_session)
        return QString();
    QStringList pending;
    if (AgentV2Util::buildCheckPending(m_turnToolRecords, false))
        pending << tr("ReadLints(build=true) required before turn exit");
    return PlanOrchestrator::progressBlock(m_plan.steps, m_currentStepIndex,
                                           AgentV2Util::collectWrittenPaths(m_session->messages()), pending);
}

void AgentLoop::appendPlanStepContext(QJsonArray &front, QJsonArray &history) const
{
    const auto appendSystem = [&front](const QString &text) {
        if (!text.trimmed().isEmpty())
            front.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), text}});
    };
    if (hasCurrentStep())
        appendSystem(PlanOrchestrator::artifactsBlock(m_plan, m_currentStepIndex,
                                                      PlanOrchestrator::effectiveStepSkill(m_plan.steps[m_currentStepIndex])));
    placePlanRequest(history, front);
    if (hasCurrentStep()) {
        QStringList notes;
        for (const QString &note : {PlanOrchestrator::planAnchorBlock(m_plan.steps, m_currentStepIndex),
                                    PlanOrchestrator::hardwareClosedHint(m_plan.steps, m_currentStepIndex)})
            if (!note.isEmpty())
                notes << note;
        appendSystem(notes.join(QStringLiteral("\n\n")));
    }
}

} // namespace AgentV2
