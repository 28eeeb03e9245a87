#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class McpPluginRegistry;
class ToolContext;
class ToolRegistry;
class ToolTable;

// Where a tool call of the assistant becomes work: checks the arguments, the
// read-only turn, the runtime lock and the closed discovery topics, runs the
// built-in tool or the plug-in's, and logs every call of a write tool. One per
// chat session. GUI thread only.
class ToolExecutor : public QObject
{
    Q_OBJECT
public:
    explicit ToolExecutor(QObject *parent = nullptr);
    ~ToolExecutor() override;

    void setToolRegistry(ToolRegistry *registry) { m_registry = registry; }
    void setMcpPluginRegistry(McpPluginRegistry *registry) { m_mcpRegistry = registry; }

    ToolTable *toolTable() const { return m_toolTable.get(); }
    ToolContext *toolContext() const { return m_toolContext.get(); }

    // Always a text: the tool's result or the reason it did not run. A read-only call (a chat-mode turn) is
    // refused every change, whatever the registry's own flag says.
    QString executeTool(const QString &name, const QString &argumentsText, bool readOnly = false);
    // The same for arguments parsed already, keys in lower case; the text is what the mutation log keeps.
    QString executeTool(const QString &name, const QJsonObject &arguments, const QString &argumentsText,
                        bool readOnly = false);
    QString toolDisplayName(const QString &name) const;

    // Keys in lower case; a key already in lower case wins over its variants.
    static QJsonObject lowerCaseArgumentKeys(const QJsonObject &arguments);
    static QString discoveryClosedResult(const QString &topic);

private:
    QString readOnlyRefusal(const QString &name, const QJsonObject &arguments, bool readOnly) const;
    QString closedTopicRefusal(const QString &name, const QJsonObject &arguments) const;
    void recordClosedTopics(const QString &result);

    std::unique_ptr<ToolTable> m_toolTable;
    std::unique_ptr<ToolContext> m_toolContext;
    ToolRegistry *m_registry = nullptr;
    McpPluginRegistry *m_mcpRegistry = nullptr;
};
