#pragma once

#include "McpTimeouts.h"
#include <agent/mcp/McpToolEntry.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <map>
#include <memory>

class McpStdioSession;
class AgentHttpExchange;

// The tools of the MCP plug-ins whose manifests lie in the AI folder's
// "ai_agent_plugins": their schemas for the model, and one JSON-RPC
// tools/call per call, over HTTP or a long-lived process's standard input
// and output. A call waits in a nested event loop: the window stays live and
// cancelCalls (the chat's Stop) ends it. One per chat session. GUI thread only.
class McpPluginRegistry : public QObject
{
    Q_OBJECT
public:
    explicit McpPluginRegistry(QObject *parent = nullptr);
    ~McpPluginRegistry() override;

    void setBaseDir(const QString &folder) { m_baseDir = folder.trimmed(); }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void setRequireTrusted(bool on) { m_requireTrusted = on; }
    // The digests of the manifests the user approved (the AI settings).
    void setApprovedDigests(const QStringList &digests) { m_approvedDigests = digests; }
    void setTimeouts(const McpTimeouts &timeouts) { m_timeouts = timeouts; }

    void reload();
    // True when the manifest was accepted; a skipped one leaves a debug-log line with its reason.
    bool loadManifest(const QString &path);

    QJsonArray toolSchemas() const;
    bool hasTool(const QString &name) const;
    // Whether the entry that a call of the name reaches says "read_only": true.
    bool isReadOnlyTool(const QString &name) const;
    QString callTool(const QString &name, const QJsonObject &arguments);
    // The tool result a JSON-RPC answer of tools/call gives the model: its first
    // non-empty text, its structured content or the result itself, as JSON.
    static QString toolResultText(const QJsonObject &response, const QString &pluginId);
    // Ends every call that waits: each answers "mcp_stopped".
    void cancelCalls();
    bool isCalling() const { return m_calls > 0; }

signals:
    void pluginsReloaded(int toolCount);
    void callStarted(const QString &toolName);
    void callFinished(const QString &toolName);

private:
    const McpToolEntry *findEntry(const QString &name) const;
    QString callHttp(const McpToolEntry &entry, const QJsonObject &arguments);
    QString callStdio(const McpToolEntry &entry, const QJsonObject &arguments);
    void stopSessions();

    QString m_baseDir;
    bool m_enabled = false;
    bool m_requireTrusted = false;
    QStringList m_approvedDigests;
    McpTimeouts m_timeouts;
    QList<McpToolEntry> m_entries;
    // Shared with the call that waits on one, so a reload meanwhile cannot pull it away.
    std::map<QString, std::shared_ptr<McpStdioSession>> m_sessions;
    QList<AgentHttpExchange *> m_httpWaits;
    bool m_httpCancelled = false;
    int m_calls = 0;
};
