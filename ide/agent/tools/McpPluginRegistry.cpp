/*
 * Reads plug-in manifests into a flat list of tool entries and carries each tool call to its
 * plug-in. A reload fills the list, toolSchemas offers it to the model, and callTool finds the
 * entry by name and picks the HTTP or the stdio path; both paths shape a good answer through
 * toolResultText and turn failures into JSON with a code. Calls wait in nested event loops, so a
 * reload, a cancel or another call can run in the middle of one. That is why entries are copied
 * and sessions shared before a wait. The folder and approval settings take effect at the next
 * load, the time-outs at the next call.
 */
#include "McpPluginRegistry.h"

#include "McpJsonRpc.h"
#include <agent/mcp/McpManifest.h>
#include "McpStdioSession.h"
#include "ToolJson.h"

#include <agent/llm/AgentHttp.h>
#include <agent/log/AiAgentLog.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// A plug-in answer larger than this is refused rather than held in memory.
constexpr qint64 maximumHttpReplyBytes = 16 * 1024 * 1024;

QString mcpErrorJson(const QString &code, const QString &message)
{
    return compactJson(AiOutcome::failure(code, message).toJson());
}

// Tries three sources in order: the first non-blank text item, then "structuredContent", then the
// whole result. With content [image, text " ", text "done", text "more"] the answer is "done";
// later texts are not joined on. An absent or empty result gives an empty string, which
// shapedResult turns into an error.
QString extractMcpToolResult(const QJsonObject &response)
{
    const QJsonObject result = response.value(QStringLiteral("result")).toObject();
    for (const QJsonValue &item : result.value(QStringLiteral("content")).toArray()) {
        const QJsonObject content = item.toObject();
        const QString text = content.value(QStringLiteral("text")).toString().trimmed();
        if (content.value(QStringLiteral("type")).toString() == QLatin1String("text") && !text.isEmpty())
            return text;
    }
    if (result.contains(QStringLiteral("structuredContent")))
        return compactJson(result.value(QStringLiteral("structuredContent")).toObject());
    return result.isEmpty() ? QString() : compactJson(result);
}

QString shapedResult(const QString &text, const QString &pluginId)
{
    if (text.isEmpty())
        return mcpErrorJson(QStringLiteral("mcp_empty_result"),
                            McpPluginRegistry::tr("Plugin returned empty tool result"));
    // Text that is itself a JSON object or array goes through compacted and without an added "ok":
    // "[1, 2]" becomes "[1,2]". Anything else, a bare "42" included, is wrapped together with the
    // plug-in's id.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isObject() || document.isArray())
        return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    return compactJson(QJsonObject{{QStringLiteral("ok"), true},
                                   {QStringLiteral("text"), text},
                                   {QStringLiteral("plugin_id"), pluginId}});
}

QString stoppedResult()
{
    return mcpErrorJson(QStringLiteral("mcp_stopped"), McpPluginRegistry::tr("The plug-in call was stopped."));
}

} // namespace

McpPluginRegistry::McpPluginRegistry(QObject *parent) : QObject(parent) {}

McpPluginRegistry::~McpPluginRegistry()
{
    stopSessions();
}

// Stopping a session also ends a call waiting on it. Clearing the map drops just this registry's
// share; the waiting call holds its own and can still unwind.
void McpPluginRegistry::stopSessions()
{
    for (auto &session : m_sessions)
        session.second->stop();
    m_sessions.clear();
}

// Old sessions and entries go first, so switching plug-ins off or clearing the folder and then
// reloading leaves none behind.
void McpPluginRegistry::reload()
{
    stopSessions();
    m_entries.clear();
    if (!m_enabled || m_baseDir.isEmpty())
        return;
    QDir folder(QDir(m_baseDir).filePath(McpManifest::folderName()));
    // The folder is created when absent, so that there is a place to put manifests; if that fails,
    // the list stays empty.
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return;
    // Sorting by name fixes the order of the entries, and with it which of two tools with the same
    // name is found.
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        loadManifest(folder.filePath(file));
    // The count is of tools, not manifests: two files with three tools each report 6.
    emit pluginsReloaded(m_entries.size());
}

bool McpPluginRegistry::loadManifest(const QString &path)
{
    const McpManifest manifest = McpManifest::read(path, m_requireTrusted, m_approvedDigests);
    if (!manifest.accepted()) {
        AiAgentLog::lifecycle(QStringLiteral("mcp_manifest_skipped"),
                              QStringLiteral("file=%1 reason=%2").arg(path, manifest.skipReason()));
        return false;
    }
    // Entries are appended without a check for duplicates, so loading the same accepted manifest
    // twice lists its tools twice.
    m_entries.append(manifest.tools());
    return true;
}

QJsonArray McpPluginRegistry::toolSchemas() const
{
    QJsonArray schemas;
    // Entries outlive a setEnabled(false) until the next reload, so the switch is tested here and
    // again in callTool.
    if (!m_enabled)
        return schemas;
    for (const McpToolEntry &entry : m_entries) {
        const QString description = entry.description.isEmpty() ? tr("External MCP plugin tool") : entry.description;
        const QJsonObject function{{QStringLiteral("name"), entry.name},
                                   {QStringLiteral("description"), description},
                                   {QStringLiteral("parameters"), entry.parameters},
                                   {QStringLiteral("for_agent"), true}};
        schemas.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("function")},
                                   {QStringLiteral("function"), function},
                                   {QStringLiteral("for_agent"), true},
                                   {QStringLiteral("external_mcp"), true}});
    }
    return schemas;
}

// The first entry with the name wins. hasTool, isReadOnlyTool and callTool all come through here,
// so the read-only answer concerns the same entry that a call would reach. The pointer is into
// m_entries and is valid only until that list changes.
const McpToolEntry *McpPluginRegistry::findEntry(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (const McpToolEntry &entry : m_entries) {
        if (entry.name == wanted)
            return &entry;
    }
    return nullptr;
}

bool McpPluginRegistry::hasTool(const QString &name) const
{
    return findEntry(name) != nullptr;
}

bool McpPluginRegistry::isReadOnlyTool(const QString &name) const
{
    const McpToolEntry *entry = findEntry(name);
    return entry && entry->readOnly;
}

QString McpPluginRegistry::callTool(const QString &name, const QJsonObject &arguments)
{
    if (!m_enabled)
        return mcpErrorJson(QStringLiteral("mcp_disabled"), tr("MCP plugins are disabled in settings"));
    const McpToolEntry *found = findEntry(name);
    if (!found)
        return mcpErrorJson(QStringLiteral("unknown_external_tool"), tr("External tool not registered"));
    // A copy, because a reload during the nested wait clears m_entries and would leave the pointer
    // dangling.
    const McpToolEntry entry = *found;
    if (entry.transport != QLatin1String("http") && entry.transport != QLatin1String("stdio"))
        return mcpErrorJson(QStringLiteral("unsupported_transport"),
                            tr("Unsupported MCP transport: %1").arg(entry.transport));
    // A counter rather than a flag, since a second call can start while the first waits: after 1,
    // 2, 1 isCalling still holds. Refusals above return before this, so started and finished
    // signals stay paired.
    ++m_calls;
    emit callStarted(entry.name);
    const QString result = entry.transport == QLatin1String("http") ? callHttp(entry, arguments)
                                                                     : callStdio(entry, arguments);
    // Lowered before the signal, so a slot on callFinished that asks isCalling no longer counts
    // this call.
    --m_calls;
    emit callFinished(entry.name);
    return result;
}

QString McpPluginRegistry::toolResultText(const QJsonObject &response, const QString &pluginId)
{
    return shapedResult(extractMcpToolResult(response), pluginId);
}

// Only asks the waits to end; each call then unwinds in its own frame and builds its "mcp_stopped"
// answer there.
void McpPluginRegistry::cancelCalls()
{
    m_httpCancelled = true;
    for (AgentHttpExchange *call : qAsConst(m_httpWaits))
        call->cancel();
    for (auto &session : m_sessions)
        session.second->cancel();
}

QString McpPluginRegistry::callHttp(const McpToolEntry &entry, const QJsonObject &arguments)
{
    // Clears what an earlier cancel left behind; otherwise this call would be reported as stopped.
    m_httpCancelled = false;
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl::fromUserInput(entry.endpoint));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    AgentHttpLimits limits;
    limits.timeoutMs = m_timeouts.responseMs;
    limits.maxReplyBytes = maximumHttpReplyBytes;
    limits.timedOutText = QStringLiteral("MCP HTTP request timed out");
    limits.tooLargeText = QStringLiteral("MCP HTTP response too large");
    AgentHttpExchange call(&network, request, "POST",
                           QJsonDocument(McpJsonRpc::toolsCall(1, entry.name, arguments)).toJson(QJsonDocument::Compact),
                           limits);
    // The window stays live while the plug-in works, so the chat's Stop can end the call.
    m_httpWaits.append(&call);
    // The list holds the address of a local object, so it must be registered just before the wait
    // and removed straight after, ahead of any return.
    const AgentHttpResult result = call.wait();
    m_httpWaits.removeOne(&call);
    // Tested before the result, so that a stop is reported as such and not as an HTTP error.
    if (m_httpCancelled)
        return stoppedResult();
    if (!result.ok())
        return mcpErrorJson(QStringLiteral("mcp_http_error"), result.errorText);
    const QJsonDocument document = QJsonDocument::fromJson(result.body);
    if (!document.isObject())
        return mcpErrorJson(QStringLiteral("mcp_invalid_response"), QStringLiteral("Plugin returned non-JSON"));
    const QJsonObject response = document.object();
    // A JSON-RPC error arrives in a well-formed reply, so it is checked apart from transport
    // failures and before the result is read.
    if (response.contains(QStringLiteral("error")))
        return mcpErrorJson(QStringLiteral("mcp_tool_error"), McpJsonRpc::errorText(response.value(QStringLiteral("error"))));
    return toolResultText(response, entry.pluginId);
}

// Tools with the same plug-in id share one session and so one process. The command, arguments and
// folder come from the entry that first created it; later entries with that id do not change them
// until the sessions are cleared.
QString McpPluginRegistry::callStdio(const McpToolEntry &entry, const QJsonObject &arguments)
{
    std::shared_ptr<McpStdioSession> &slot = m_sessions[entry.pluginId];
    if (!slot)
        slot = std::make_shared<McpStdioSession>(entry.command, entry.args, entry.cwd);
    // The slot is a reference into the map, which a reload may clear during the wait; this copy
    // keeps the session alive until the call returns.
    const std::shared_ptr<McpStdioSession> session = slot;
    session->setTimeouts(m_timeouts);
    QString error;
    const QJsonObject response = session->callTool(entry.name, arguments, error);
    // The stop is told apart by its fixed error text and must be tested before the general error
    // case. A failed session stays in the map, and the next call restarts its process if need be.
    if (error == McpStdioSession::stoppedError())
        return stoppedResult();
    if (!error.isEmpty())
        return mcpErrorJson(QStringLiteral("mcp_stdio_error"), error);
    return toolResultText(response, entry.pluginId);
}
