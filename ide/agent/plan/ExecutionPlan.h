#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QVector>

namespace AgentV2 {

// The numbers are those of the plan's text form and of every caller's comparisons.
enum class PlanStepStatus : int { Pending = 0, Running = 1, Done = 2, Failed = 3, Skipped = 4, Paused = 5 };

// One item of a step's in-step sub-plan queue; status 0 open, 2 done, 3 reused.
struct PlanSubStep
{
    QString target;
    QString kind;
    QString comment;
    QString title;
    bool reused = false;
    int status = 0;
    int evidenceFloor = 0;  // index into the step's tool-call records from which evidence counts; raised by a reopen
};

struct PlanStep
{
    int id = 0;
    QString skill;
    QString title;
    PlanStepStatus status = PlanStepStatus::Pending;
    QString layer;    // "task", "main", "optimize" or empty
    QString scope;    // the locked task FB of a task step, "Main" for the Main step
    QString comment;  // the task's duty
    QJsonObject artifacts;
    // Neither these nor the loop's working state are part of the text form.
    QVector<PlanSubStep> subSteps;
    int currentSubStep = -1;
    QJsonObject catalogCache;
    QStringList catalogCacheOrder;  // oldest first
};

struct ExecutionPlan
{
    QVector<PlanStep> steps;
    int current = -1;  // -1 while shown for confirmation, after a rebuild and after a failure
    QJsonObject sharedArtifacts;
};

// Where a step stands; every index -1 and every text empty for an index outside the plan.
struct PlanStepPosition
{
    int currentIndex = -1;
    int stepCount = 0;
    QString currentSkill;
    QString currentTitle;
    int nextIndex = -1;  // the first later step that is not skipped
    QString nextSkill;
    QString nextTitle;
};

} // namespace AgentV2
