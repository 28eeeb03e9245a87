#pragma once

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>

class McpPluginRegistry;

// The function tools a request to the model offers: the built-in schemas,
// without the write tools in read-only turns, then the tools of the enabled
// MCP plug-ins. One registry per chat session. GUI thread only.
class ToolRegistry : public QObject
{
    Q_OBJECT
public:
    explicit ToolRegistry(QObject *parent = nullptr);

    void setMcpPluginRegistry(McpPluginRegistry *registry) { m_mcpRegistry = registry; }
    McpPluginRegistry *mcpPluginRegistry() const { return m_mcpRegistry; }
    void setReadOnlyMode(bool on) { m_readOnlyMode = on; }
    bool readOnlyMode() const { return m_readOnlyMode; }

    QJsonArray availableTools() const;
    // The 33 built-in schemas in their fixed order, in the installed language.
    QJsonArray builtinToolSchemas() const;

    // Tool name to its ToolKind bits; built once, immutable afterwards.
    static const QHash<QString, int> &toolKindTable();
    static bool isWriteTool(const QString &name);

private:
    McpPluginRegistry *m_mcpRegistry = nullptr;
    bool m_readOnlyMode = false;
};
