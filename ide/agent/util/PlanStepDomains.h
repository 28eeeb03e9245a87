#pragma once

#include <agent/plan/ExecutionPlan.h>

#include <QJsonObject>
#include <QStringList>

// What a plan step may write, and the texts that tell the model when a write
// left the step. Texts translated with the context "PlanOrchestrator"; skill
// ids, layers and tool names compare without regard to case.
namespace PlanOrchestrator {

bool isPathInStepDomain(const QString &skill, const QString &path);
bool layerAllowsPath(const QString &layer, const QString &scope, const QStringList &otherTaskNames, const QString &path);
bool isPathAllowedInStep(const QVector<AgentV2::PlanStep> &steps, int index, const QString &path);
// Whether the path lies within what the step owns; false for an index outside the list.
bool stepCoversPath(const QVector<AgentV2::PlanStep> &steps, int index, const QString &path);
bool pathHasMainSegment(const QString &path);
QString allowedInStepText(const QString &layer, const QString &scope);

// A write that would change the declared name of the step's locked task FB.
bool isLockedTaskFbRename(const QString &toolName, const QString &lockedName, const QString &path,
                          const QJsonObject &arguments);
QString functionBlockNameInText(const QString &text);
QString fbNameFromPath(const QString &path);

QString domainBlockedMessage(const AgentV2::PlanStepPosition &position, bool gatePassed, const QString &attemptedPath,
                             const QString &allowedText);
QString stepGateMessage(const AgentV2::PlanStepPosition &position, bool gatePassed);
QString lintGrantBlock(const QStringList &paths);

} // namespace PlanOrchestrator
