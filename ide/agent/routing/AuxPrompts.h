#pragma once

#include <QString>

namespace AgentV2 {

// The trimmed text of an agent resource file of the IDE language; empty when missing.
QString agentPromptText(const QString &relativePath);
// The JSON output discipline of the auxiliary requests, trimmed.
QString jsonOutputDiscipline();

} // namespace AgentV2
