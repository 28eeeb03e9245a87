/*
 * Supplies prompt texts without outer whitespace, from a UTF-8 resource file opened on each call
 * or from the shared prompt bodies.
 */
#include "AuxPrompts.h"

#include <agent/AgentV2Util.h>
#include <agent/util/PromptBodies.h>

#include <QFile>

namespace AgentV2 {

QString agentPromptText(const QString &relativePath)
{
    QFile file(AgentV2Util::agentResourcePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString jsonOutputDiscipline()
{
    return PromptBodies::auxJsonDiscipline().trimmed();
}

} // namespace AgentV2
