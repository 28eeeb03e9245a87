/*
 * Answers a Task call with one fixed failure, task_requires_agent_runtime, whatever its arguments:
 * execute starts no sub-agent, and the message tells the model where the work is done instead.
 */
#include "TaskTool.h"

#include "ToolJson.h"
#include "ToolNames.h"

#include <QCoreApplication>

QString TaskTool::name() const
{
    return ToolNames::Task;
}

QString TaskTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Sub-task");
}

QString TaskTool::execute(const QJsonObject &)
{
    return compactJson(AiOutcome::failure(QStringLiteral("task_requires_agent_runtime"),
                                          QStringLiteral("Task is handled by the Agent v2 loop; send a message "
                                                         "through the chat composer."))
                           .toJson());
}
