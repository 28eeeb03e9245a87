/*
 * Sorts the tools into kinds and picks the schemas a request carries. availableTools() takes the
 * built-in schemas and then those of the plug-in registry, reading m_readOnlyMode and
 * m_mcpRegistry on each call, so a change through the setters shows in the next list. In read-only
 * mode the name inside a schema decides, by way of toolKindTable() for built-in tools and the
 * plug-in registry for external ones.
 */
#include "ToolRegistry.h"

#include "McpPluginRegistry.h"
#include "ToolKind.h"
#include "ToolNames.h"

#include <QJsonObject>

namespace {

QString functionName(const QJsonValue &schema)
{
    return schema.toObject().value(QStringLiteral("function")).toObject().value(QStringLiteral("name")).toString().trimmed();
}

} // namespace

ToolRegistry::ToolRegistry(QObject *parent) : QObject(parent) {}

const QHash<QString, int> &ToolRegistry::toolKindTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> kinds;
        using namespace ToolNames;
        for (const QString &name : {Glob, ListCatalog, ListHmiCatalog, ListEipEds, SearchEipEds, ReadEipEds,
                                    LookupBlockPins, Read, ReadBackup, Grep, SearchManual, ReadManual, ListAttachFolder,
                                    ViewAttachImage, CaptureHmiScreen, SearchAttachDoc, Task})
            kinds.insert(name, ToolKind::Read);
        kinds.insert(ReadLints, ToolKind::Lint);
        for (const QString &name :
             {Write, Upsert, StrReplace, Rename, Create, Delete, RestoreProjectBackup, EipImportEds, EipUnloadEds})
            kinds.insert(name, ToolKind::Write);
        kinds.insert(FindTool, ToolKind::Read);
        kinds.insert(Command, ToolKind::Read);
        return kinds;
    }();
    return table;
}

bool ToolRegistry::isWriteTool(const QString &name)
{
    // An unlisted name yields 0 and so counts as non-writing: a new tool that changes something
    // must be entered in the table.
    return (toolKindTable().value(name.trimmed()) & ToolKind::Write) != 0;
}

QJsonArray ToolRegistry::availableTools() const
{
    QJsonArray tools;
    for (const QJsonValue &schema : builtinToolSchemas()) {
        // isObject() matters because a value that is no object has an empty name, which
        // isWriteTool() would let through.
        if (!m_readOnlyMode || (schema.isObject() && !isWriteTool(functionName(schema))))
            tools.append(schema);
    }
    if (!m_mcpRegistry || !m_mcpRegistry->isEnabled())
        return tools;
    // External tools change what they like: in read-only turns only those whose manifest says read_only.
    for (const QJsonValue &schema : m_mcpRegistry->toolSchemas()) {
        if (!m_readOnlyMode || m_mcpRegistry->isReadOnlyTool(functionName(schema)))
            tools.append(schema);
    }
    return tools;
}
