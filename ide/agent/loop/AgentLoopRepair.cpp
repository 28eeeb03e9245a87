// Compile repair inside a plan step: a failing whole-project build outside the
// step's domain opens a write grant on the failing paths; a repair that does
// not converge, or errors the model must not repair, ask the user to rerun the
// user-variables step, edit by hand or cancel.
#include "AgentLoop.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/plan/PlanPromptBlocks.h>
#include <agent/hooks/PlanSequentialGate.h>

#include <QDebug>
#include <QSet>

namespace AgentV2 {

namespace {

constexpr int MaxRepairRounds = 5;
constexpr int MaxRepeatedBuilds = 3;
constexpr int MaxWritesPerGrantedPath = 3;
constexpr double RepeatSimilarity = 0.8;

// ReadLints(build=true) without a path: the whole project was built.
bool isWholeProjectBuild(const ToolCall &call)
{
    return AgentV2Util::isToolNamed(call.name, "ReadLints") && call.argumentsAreObject()
           && call.argumentsObject().value(QStringLiteral("build")).toBool()
           && AgentV2Util::toolArgPath(call.argumentsObject()).isEmpty();
}

QSet<QString> pathSet(const QStringList &paths)
{
    QSet<QString> set;
    for (const QString &path : paths)
        if (!path.trimmed().isEmpty())
            set.insert(path.trimmed().toLower());
    return set;
}

} // namespace

double AgentLoop::pathSetSimilarity(const QStringList &a, const QStringList &b)
{
    const QSet<QString> left = pathSet(a);
    const QSet<QString> right = pathSet(b);
    if (left.isEmpty() && right.isEmpty())
        return 1.0;
    if (left.isEmpty() || right.isEmpty())
        return 0.0;
    const int common = QSet<QString>(left).intersect(right).size();
    const int all = QSet<QString>(left).unite(right).size();
    return static_cast<double>(common) / all;
}

void AgentLoop::resetCompileRepair()
{
    m_lintFailureWriteGrant = false;
    m_lintGrantPaths.clear();
    m_lintErrorSignature.clear();
    m_lintRepairRounds = 0;
    m_lintRepeatCount = 0;
    m_lintRepairWriteCounts.clear();
}

void AgentLoop::askLintFailureQuestion(int mode, const QString &question)
{
    m_lintFailureQuestionPending = mode;
    m_lintFailureQuestion = question;
}

void AgentLoop::updateCompileRepair(const ToolCall &call, const QString &result, bool ok)
{
    if (!hasCurrentStep() || !isWholeProjectBuild(call))
        return;
    if (ok && AgentV2Util::toolResultSucceeded(result)) {
        if (m_lintFailureWriteGrant) {
            resetCompileRepair();
            refreshStepContext();
        }
        return;
    }
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    if (PlanOrchestrator::isSubPlanStep(step.skill, step.layer) && step.currentSubStep >= 0
        && step.currentSubStep < step.subSteps.size())
        return;  // the sub-plan's own flow handles the failing build

    const AgentV2Util::CompileErrorAttribution failure =
        AgentV2Util::attributeCompileErrors(result, m_plan, m_currentStepIndex);
    const QStringList &repairable = failure.groups[AgentV2Util::RepairablePaths];
    const QStringList signature = repairable + failure.groups[AgentV2Util::LockedPaths]
                                  + failure.groups[AgentV2Util::OtherPaths]
                                  + failure.groups[AgentV2Util::CurrentStepPaths];
    if (m_lintFailureWriteGrant) {
        bool stuck = false;
        for (int count : qAsConst(m_lintRepairWriteCounts))
            stuck = stuck || count >= MaxWritesPerGrantedPath;
        m_lintRepeatCount = pathSetSimilarity(m_lintErrorSignature, signature) >= RepeatSimilarity ? m_lintRepeatCount + 1 : 0;
        m_lintErrorSignature = signature;
        ++m_lintRepairRounds;
        if (m_lintRepairRounds >= MaxRepairRounds || m_lintRepeatCount >= MaxRepeatedBuilds || stuck) {
            qDebug().noquote() << "[CompileRepair] stopped rounds=" << m_lintRepairRounds << "repeats=" << m_lintRepeatCount
                               << "stuck=" << stuck;
            resetCompileRepair();
            refreshStepContext();
            askLintFailureQuestion(
                2, tr("Automatic compile repair stopped (too many rounds or repeating errors). Reply \"manual\" to edit in "
                      "the IDE then call ReadLints(build=true), or \"cancel\" to stop the plan."));
            return;
        }
    }
    if (repairable.isEmpty()) {
        if (m_lintFailureWriteGrant) {
            resetCompileRepair();
            refreshStepContext();
        }
        if (!failure.groups[AgentV2Util::LockedPaths].isEmpty())
            askLintFailureQuestion(
                1, tr("Compile errors involve address-locked types or variable tabs. Reply \"rerun\" to reactivate the "
                      "user-variables step, \"manual\" to edit in the IDE yourself, or \"cancel\" to stop the plan."));
        else if (failure.unattributedErrors > 0 || !failure.groups[AgentV2Util::OtherPaths].isEmpty())
            askLintFailureQuestion(
                2, tr("Compile errors are outside the auto-repair paths. Reply \"manual\" to edit in the IDE then call "
                      "ReadLints(build=true), or \"cancel\" to stop the plan."));
        return;
    }
    if (!m_lintFailureWriteGrant) {
        m_lintErrorSignature = signature;
        m_lintRepairRounds = 1;
    }
    m_lintFailureWriteGrant = true;
    m_lintGrantPaths = repairable;
    refreshStepContext();
    qDebug().noquote() << "[CompileRepair] grant paths=" << m_lintGrantPaths.size() << "rounds=" << m_lintRepairRounds;
}

void AgentLoop::countGrantedWrite(const ToolCall &call, bool ok)
{
    if (!m_lintFailureWriteGrant || !ok || !AgentV2Util::isProjectWriteTool(call.name.trimmed()))
        return;
    const QString path = AgentV2Util::toolArgPath(call.argumentsObject());
    if (AgentV2Util::pathListContains(m_lintGrantPaths, path))
        ++m_lintRepairWriteCounts[path];
}

// A clean whole-project build in an ST editing step whose next step is the
// verification: that step starts at once with the build as its evidence.
void AgentLoop::advanceToVerifyStep(const ToolCall &call, const QString &result, bool ok)
{
    if (!ok || !hasCurrentStep() || !m_session || !isWholeProjectBuild(call)
        || !AgentV2Util::isToolNamed(m_plan.steps[m_currentStepIndex].skill, "st-edit") || !AgentV2Util::hasCleanBuildLint(m_stepTrace)
        || !checkPlanGate().allow)
        return;
    const int verify = stepIndexForSkill(m_plan.steps, PlanOrchestrator::verifyStepId());
    if (verify <= m_currentStepIndex || verify != nextRunnableStep(m_plan.steps, m_currentStepIndex))
        return;
    m_plan.steps[m_currentStepIndex].status = PlanStepStatus::Done;
    emitPlanUpdated();
    startPlanStep(verify, false);
    QJsonObject record = AgentV2Util::toolCallRecordObject(call, result, ok);
    record.insert(QStringLiteral("tool_call_id"), call.id);
    m_stepTrace.append(record);
}

void AgentLoop::handleLintFailureReply(const TurnInput &reply)
{
    const QString raw = reply.text.trimmed();
    const QString lower = raw.toLower();
    const auto says = [&](std::initializer_list<const char *> words, const char *chinese) {
        for (const char *word : words)
            if (lower.contains(QLatin1String(word)))
                return true;
        return raw.contains(QString::fromUtf8(chinese));
    };
    if (says({"cancel", "abort", "stop"}, "取消")) {
        askLintFailureQuestion(0, QString());
        failTurn(QStringLiteral("plan_recovery_cancelled"),
                 tr("Plan stopped at your request. Project changes already made were kept."));
        return;
    }
    if (m_lintFailureQuestionPending == 1 && says({"rerun", "re-run"}, "重跑")) {
        askLintFailureQuestion(0, QString());
        if (restartFromUserVariablesStep())
            return;
        askLintFailureQuestion(2, tr("Compile errors involve address-locked types or variable tabs, but this plan has no "
                                     "user-variables step. Reply \"manual\" or \"cancel\"."));
        pauseForAskUser(m_lintFailureQuestion, QString(), QString());
        return;
    }
    if (says({"manual"}, "手动")) {
        askLintFailureQuestion(0, QString());
        m_session->appendSystem(tr("[Lint-failure] You will edit the project manually. After your edits, the assistant must "
                                   "call ReadLints(build=true) with no path. Automatic write-grant is not active."));
        setPhase(WaitingForModel);
        scheduleNextRound();
        return;
    }
    const QString parseHint = tr("Could not parse that reply. Use \"rerun\", \"manual\", or \"cancel\".");
    pauseForAskUser(m_lintFailureQuestion.isEmpty() ? parseHint : m_lintFailureQuestion + QLatin1Char('\n') + parseHint,
                    QString(), QString());
}

bool AgentLoop::restartFromUserVariablesStep()
{
    resetCompileRepair();
    if (!hasCurrentStep())
        return false;
    int first = -1;
    for (int i = 0; i < m_currentStepIndex && first < 0; ++i)
        if (AgentV2Util::isToolNamed(m_plan.steps[i].skill, "user-variables"))
            first = i;
    if (first < 0)
        return false;
    for (int i = first; i < m_plan.steps.size(); ++i)
        if (m_plan.steps[i].status != PlanStepStatus::Skipped)
            m_plan.steps[i].status = PlanStepStatus::Pending;
    startPlanStep(first, false);
    m_userVariablesReactivated = true;
    scheduleNextRound();
    return true;
}

QString AgentLoop::addMustFixGuidance(const ToolCall &call, const QString &result) const
{
    return AgentV2Util::applyPlanStepDirective(call, result, planDirectiveContext(), m_stepTrace);
}

PlanDirectiveContext AgentLoop::planDirectiveContext() const
{
    PlanDirectiveContext context;
    context.planActive = m_planActive;
    context.allowedTools = roundToolNames();
    if (!hasCurrentStep())
        return context;
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    context.skillId = step.skill;
    context.stepTitle = step.title;
    context.subStepQueue = PlanOrchestrator::isSubPlanStep(step.skill, step.layer);
    context.subStepIndex = step.currentSubStep;
    context.subStepCount = step.subSteps.size();
    if (context.subStepQueue && step.currentSubStep >= 0 && step.currentSubStep < step.subSteps.size())
        context.subStepTarget = step.subSteps[step.currentSubStep].target.trimmed();
    context.subStepQueueComplete = context.subStepQueue && !step.subSteps.isEmpty()
                                   && step.currentSubStep >= step.subSteps.size();
    context.lastStep = m_currentStepIndex == m_plan.steps.size() - 1;
    return context;
}

} // namespace AgentV2
