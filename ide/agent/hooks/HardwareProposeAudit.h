#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace AgentV2 {

class ILlmClient;

// Asks the audit model whether a hardware proposal says what the user asked for
// (I/O kinds and points, pulse axes with their companions, named ports). True
// when it passed or did not run; a blocking verdict fills the issues and the
// message the model gets to rewrite its proposal.
bool auditHardwarePropose(ILlmClient *client, const QString &modelId, const QString &userOriginal,
                          const QString &askClarifications, const QJsonObject &content, QStringList *issues = nullptr,
                          QString *message = nullptr);

QJsonObject buildHardwareProposeAuditPayload(const QString &userOriginal, const QString &askClarifications,
                                             const QJsonObject &content);
// The I/O kind catalogue as the auditor's vocabulary.
QJsonArray allowedIoKindsDigest();

} // namespace AgentV2
