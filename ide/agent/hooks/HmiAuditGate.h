#pragma once

#include "HookRecords.h"

#include <functional>

namespace AgentV2 {

bool isHmiEditSkill(const QString &skill);
// The trimmed target of the current plan step's current sub-step; empty without one.
QString currentSubStepTarget(const HookContext &context);

// When the HMI audits of a stage look, and at which records: stage 0 at the
// turn end outside a plan or in the HMI editing step, stage 1 before a plan
// advance of HMI work or a sub-step advance on an HMI target (which needs no
// write). False when the event is not audited.
bool hmiAuditRecords(const HookContext &context, int stage, const std::function<bool(const QJsonArray &)> &holdsHmiWrite,
                     QJsonArray *records);

} // namespace AgentV2
