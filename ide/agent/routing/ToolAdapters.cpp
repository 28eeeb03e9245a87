/*
 * Lets the agent core list and run tools through a registry and an executor that it is handed and
 * does not own. Schemas are fetched under a read-only flag chosen by the turn's mode, then
 * stripped of pseudo tools and narrowed by name; the lookup of a single tool goes through the same
 * listing, so both agree on what a mode offers. Calls run in order, and each result text is judged
 * by itself, so a failed call does not stop the next one. Without a registry or executor the
 * answers are empty or false.
 */
#include "ToolAdapters.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/TurnInput.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>

#include <QJsonObject>

namespace AgentV2 {

namespace {

QString schemaName(const QJsonValue &schema)
{
    return schema.toObject().value(QStringLiteral("function")).toObject().value(QStringLiteral("name")).toString();
}

bool isPseudoTool(const QString &name)
{
    const QString key = name.trimmed().toLower();
    return key == QLatin1String("finish") || key == QLatin1String("speak") || key == QLatin1String("create");
}

} // namespace

QJsonArray ToolRegistryAdapter::toolSchemas(int mode, const QStringList &names) const
{
    if (!m_registry)
        return QJsonArray();
    // The listing takes no mode and depends on the registry's own flag, so the flag is switched
    // for this one call and then put back; otherwise listing tools would change the chat's
    // setting.
    const bool readOnly = m_registry->readOnlyMode();
    m_registry->setReadOnlyMode(mode == 0);
    const QJsonArray schemas = m_registry->availableTools();
    m_registry->setReadOnlyMode(readOnly);
    // No names means no narrowing. " READ " becomes "read" and matches the schema "Read"; the kept
    // schemas stay in registry order, whatever the order of the names.
    QStringList filter;
    for (const QString &name : names)
        filter << name.trimmed().toLower();
    QJsonArray kept;
    for (const QJsonValue &schema : schemas) {
        const QString name = schemaName(schema);
        if (!isPseudoTool(name) && (filter.isEmpty() || filter.contains(name.trimmed().toLower())))
            kept.append(schema);
    }
    return kept;
}

bool ToolRegistryAdapter::isWriteTool(const QString &name) const
{
    return m_registry && ToolRegistry::isWriteTool(name);
}

bool ToolRegistryAdapter::hasTool(int mode, const QString &name) const
{
    if (isPseudoTool(name))
        return false;
    for (const QJsonValue &schema : toolSchemas(mode, QStringList())) {
        if (schemaName(schema).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ToolExecutorAdapter::resultIsOk(const QString &toolName, const QString &result)
{
    QJsonObject object;
    if (AgentV2Util::parseJsonObject(result, &object)) {
        const QJsonValue ok = object.value(QStringLiteral("ok"));
        // The answer to missing arguments carries an error but no "ok"; it failed all the same.
        if (!object.contains(QStringLiteral("ok")))
            return object.value(QStringLiteral("error")).toString().trimmed().isEmpty();
        // A string is no boolean: {"ok":"yes"} counts as failed.
        return ok.isBool() && ok.toBool();
    }
    return !AgentV2Util::isProjectWriteTool(toolName) && !result.trimmed().isEmpty();
}

QList<ToolCallResult> ToolExecutorAdapter::executeCalls(const QList<ToolCall> &calls, const ToolExecutionContext &context)
{
    QList<ToolCallResult> results;
    if (!m_executor)
        return results;
    // The turn's own mode decides, not only the registry flag set for the chat before it.
    const bool readOnly = context.mode == ChatMode;
    for (const ToolCall &call : calls) {
        // Arguments that form an object go in parsed, together with their raw text; anything else
        // goes in as raw text alone.
        const QString result = call.argumentsAreObject()
                                   ? m_executor->executeTool(call.name, call.argumentsObject(), call.arguments, readOnly)
                                   : m_executor->executeTool(call.name, call.arguments, readOnly);
        results.append({call.id, call.name, call.arguments, result, resultIsOk(call.name, result)});
    }
    return results;
}

} // namespace AgentV2
