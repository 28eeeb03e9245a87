#pragma once

#include <QString>

// The agent's fixed instruction texts: the prompt file of the IDE language
// (else of the other language), read once per language and kept for the life
// of the process; a built-in English text when the file is missing or empty.
namespace PromptBodies {

QString loadPrompt(const QString &relativePath, const QString &fallback);

QString agentCorePrompt();
QString plcAddonPrompt();
QString hmiAddonPrompt();
QString readOnlyPrompt();
QString auxJsonDiscipline();
QString auxTextDiscipline();
QString historyCompressionDiscipline();
QString planConfirmIntentPrompt();
QString planRevisePrompt();
QString turnExitPendingReadLints();
// The core prompt and the PLC add-on.
QString combinedAgentPrompt();
// A mode's default system prompt: the agent prompt, or the read-only prompt.
QString promptForAgentFlag(bool agent);

} // namespace PromptBodies
