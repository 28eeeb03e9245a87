#pragma once

#include <QString>

namespace AgentV2 {

// The trimmed text of an agent resource file of the IDE language; empty when missing.
QString agentPromptText(const QString &relativePath);
// "prompts/aux-json-discipline.md" of the IDE language, else a built-in text.
QString jsonOutputDiscipline();

} // namespace AgentV2
