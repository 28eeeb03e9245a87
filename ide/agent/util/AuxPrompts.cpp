#include "AuxPrompts.h"

#include <agent/AgentV2Util.h>

#include <QFile>

namespace AgentV2 {

QString jsonOutputDiscipline()
{
    QFile file(AgentV2Util::agentResourcePath(QStringLiteral("prompts/aux-json-discipline.md")));
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("[Output discipline]\nEmit the JSON in one pass: no self-verification loops, no redrafts of "
                          "the JSON, no process narration and no Markdown fences around the JSON.");
}

} // namespace AgentV2
