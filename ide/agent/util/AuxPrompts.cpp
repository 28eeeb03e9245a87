/*
 * Loads prompt texts from agent resource files, with a built-in fallback for the JSON output rule
 * when its file yields nothing.
 */
#include "AuxPrompts.h"

#include <agent/AgentV2Util.h>

#include <QFile>

namespace AgentV2 {

QString agentPromptText(const QString &relativePath)
{
    QFile file(AgentV2Util::agentResourcePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString jsonOutputDiscipline()
{
    const QString text = agentPromptText(QStringLiteral("prompts/aux-json-discipline.md"));
    // The text arrives trimmed, so a file of nothing but whitespace falls back just like a missing
    // one.
    if (!text.isEmpty())
        return text;
    return QStringLiteral("[Output discipline]\nEmit the JSON in one pass: no self-verification loops, no redrafts of "
                          "the JSON, no process narration and no Markdown fences around the JSON.");
}

} // namespace AgentV2
