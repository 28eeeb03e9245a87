/*
 * Looks up one tool by exact name among the schemas a fresh registry lists and returns its
 * description and parameters as compact JSON.
 */
#include "FindToolInfoTool.h"

#include "ToolJson.h"
#include "ToolNames.h"
#include "ToolRegistry.h"

#include <QCoreApplication>
#include <QSet>

QString FindToolInfoTool::name() const
{
    return ToolNames::FindTool;
}

QString FindToolInfoTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Find tool info");
}

QString FindToolInfoTool::execute(const QJsonObject &arguments)
{
    if (!toolArgHasText(arguments, QStringLiteral("name")))
        return missingParamsError({QStringLiteral("name")}, {QStringLiteral("name is the tool name (exact match)")});
    // Both sides are trimmed but case still counts, so " findtool " can match "findtool" while
    // "FindTool" cannot.
    const QString wanted = arguments.value(QStringLiteral("name")).toString().trimmed();
    // Only the built-in schemas: a registry of its own, not read-only, without plug-ins.
    const ToolRegistry registry;
    for (const QJsonValue &schema : registry.availableTools()) {
        // Name, description and parameters sit inside the "function" object of a schema, not at
        // its top level. A schema without that object yields an empty name and is passed over,
        // since the wanted name has text.
        const QJsonObject function = schema.toObject().value(QStringLiteral("function")).toObject();
        if (function.value(QStringLiteral("name")).toString().trimmed() != wanted)
            continue;
        QJsonObject info{{QStringLiteral("name"), wanted},
                         {QStringLiteral("description"), function.value(QStringLiteral("description"))},
                         {QStringLiteral("parameters"), function.value(QStringLiteral("parameters"))},
                         {QStringLiteral("returns"),
                          QStringLiteral("string: tool result text (usually compact JSON; errors prefixed with "
                                         "'tool_error:').")}};
        // These two get no advice to call them directly; any other tool found gets a hint with its
        // own name filled in, so that the model does not take the metadata for a result.
        static const QSet<QString> notRunDirectly = {ToolNames::FindTool, ToolNames::AskUser};
        if (!notRunDirectly.contains(wanted))
            info.insert(QStringLiteral("execute_directly"),
                        QStringLiteral("findtool returns metadata only — it does NOT run the tool. Call %1(...) "
                                       "directly in tool_calls with the required arguments.")
                            .arg(wanted));
        return compactJson(info);
    }
    // Reached when no schema matched, which includes the name of a plug-in tool, as this registry
    // holds none.
    return unknownToolText();
}
