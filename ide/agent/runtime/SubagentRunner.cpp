/*
 * Runs a nested conversation with a language model, restricted to an allow-list of tools, and
 * returns its final text as the result of a Task tool call. The executor separates Task calls from
 * the others and turns each valid one into a request for the runner. The runner sends the message
 * history, executes the permitted tool calls and appends their results, until a reply without tool
 * calls arrives or the rounds run out. The tool policy applies twice, to the schemas offered and
 * to each call made, so a tool the model names without having been offered it is still refused.
 */
#include "SubagentRunner.h"

#include <agent/routing/ILlmClient.h>
#include <agent/routing/IToolRegistry.h>

#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/ChartNestedLoopGuard.h>

#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace AgentV2 {

namespace {

// These names are refused whatever a mode's list says. Task is among them, which keeps a sub-agent
// from starting another one.
const QStringList &deniedTools()
{
    static const QStringList denied{"Task",    "Write",  "Upsert", "StrReplace", "Create",       "Delete",
                                    "ask_user", "finish", "speak",  "Command",    "EipImportEds", "EipUnloadEds"};
    return denied;
}

// Makes type names comparable, so " Hardware " and "hardware" select the same mode.
QString normalisedType(const QString &type)
{
    return type.trimmed().toLower();
}

// The allow-list's own spelling of an allowed name, so that the executor runs the tool the policy allowed.
QString listedName(const QString &toolName, const QString &type)
{
    // The comparison ignores case but the listed spelling is returned: "grep" comes back as
    // "Grep".
    for (const QString &name : SubagentToolPolicy::toolsForMode(type))
        if (name.compare(toolName.trimmed(), Qt::CaseInsensitive) == 0)
            return name;
    return toolName;
}

} // namespace

namespace SubagentToolPolicy {

// Only two types have lists of their own; any other, including explore, generalPurpose, an empty
// or an unknown one, gets the last and longest list.
QStringList toolsForMode(const QString &type)
{
    const QString mode = normalisedType(type);
    if (mode == QLatin1String("manual-help"))
        return {"SearchManual", "ReadManual", "Glob", "Read", "ReadBackup", "Grep"};
    if (mode == QLatin1String("hardware"))
        return {"Read", "ReadBackup", "ListCatalog", "LookupBlockPins", "Grep"};
    return {"Glob",         "ListCatalog",     "LookupBlockPins", "Read",       "ReadBackup", "Grep",     "SearchManual",
            "ReadManual",   "ListAttachFolder", "ViewAttachImage", "SearchAttachDoc", "ListEipEds", "ReadLints"};
}

bool isToolAllowed(const QString &toolName, const QString &type)
{
    const QString name = toolName.trimmed();
    // The deny list is consulted first, so adding one of its names to a mode's list has no effect
    // while it remains denied. An empty name is refused as well.
    if (name.isEmpty() || deniedTools().contains(name, Qt::CaseInsensitive))
        return false;
    return toolsForMode(type).contains(name, Qt::CaseInsensitive);
}

// Expects entries shaped as {"function": {"name": ...}}. An entry of another shape yields an empty
// name, which the policy refuses, so it is dropped; the order of the rest is kept.
QJsonArray filterToolSchemas(const QJsonArray &schemas, const QString &type)
{
    QJsonArray out;
    for (const QJsonValue &schema : schemas) {
        const QString name = schema.toObject().value("function").toObject().value("name").toString();
        if (schema.isObject() && isToolAllowed(name, type))
            out.append(schema);
    }
    return out;
}

QString systemPrompt(const QString &type)
{
    QString text = QCoreApplication::translate(
        "SubagentToolPolicy",
        "You are a sub-agent spawned by the main IDE assistant via Task.\nWork ONLY through tool_calls. Do not claim to "
        "have read paths without tools.\nRead-only: never mutate the project.\nWhen you have the specific information "
        "the parent asked for, reply in natural language with NO tool_calls.\nUse at most 4-5 tool calls. Do NOT search "
        "beyond the parent's specific request.\nIf 2 consecutive tool calls return not_found or empty, stop and report "
        "what you found.\nDo NOT call Task — nested sub-agents are forbidden.\n");
    // The type names here have to agree with those in toolsForMode, or the prompt would describe a
    // mode whose tools are not offered. The last branch also serves unknown types.
    const QString mode = normalisedType(type);
    if (mode == QLatin1String("manual-help"))
        text += QCoreApplication::translate("SubagentToolPolicy",
                                            "\nMode: manual-help — use SearchManual/ReadManual for IDE product help first.\n");
    else if (mode == QLatin1String("hardware"))
        text += QCoreApplication::translate("SubagentToolPolicy",
                                            "\nMode: hardware — Read PLC*/Hardwareconfig directly (PLC name is known from "
                                            "context); summarize slots/modules.\n");
    else if (mode == QLatin1String("generalpurpose"))
        text += QCoreApplication::translate("SubagentToolPolicy", "\nMode: generalPurpose — broader read-only investigation.\n");
    else
        text += QCoreApplication::translate("SubagentToolPolicy",
                                            "\nMode: explore — prioritize Glob/Grep/Read to map the path space quickly.\n");
    return text;
}

} // namespace SubagentToolPolicy

SubagentRunner::SubagentRunner(ILlmClient *client, IToolRegistry *registry, IToolExecutor *executor, const QString &model)
    : m_client(client)
    , m_registry(registry)
    , m_executor(executor)
    , m_model(model.trimmed())
{
}

// Turns the raw tool_calls of a reply into typed calls. Entries without an id or a name are
// dropped, because the id is what ties a result to its call.
QList<ToolCall> SubagentRunner::parseToolCalls(const QJsonArray &toolCalls)
{
    QList<ToolCall> calls;
    for (const QJsonValue &value : toolCalls) {
        if (!value.isObject())
            continue;
        const QJsonObject function = value.toObject().value("function").toObject();
        ToolCall call;
        call.id = value.toObject().value("id").toString();
        call.name = function.value("name").toString();
        const QJsonValue arguments = function.value("arguments");
        // Arguments may arrive as JSON text or as an object, while ToolCall carries text; an
        // object is therefore serialised, and anything else becomes an empty object.
        call.arguments = arguments.isString()   ? arguments.toString()
                         : arguments.isObject() ? compactJson(arguments.toObject())
                                                : QStringLiteral("{}");
        if (!call.id.isEmpty() && !call.name.isEmpty())
            calls.append(call);
    }
    return calls;
}

QString SubagentRunner::blockedToolResult(const QString &toolName)
{
    return AiOutcome::failure(QStringLiteral("subagent_tool_blocked"),
                              QStringLiteral("Tool %1 is not available in sub-agents.").arg(toolName))
        .toText();
}

// Makes the signal-based client look synchronous by waiting in a local event loop. The error
// pointer must be valid, since it is written without a check, and it gets a text on each path that
// returns false.
bool SubagentRunner::requestLlm(ILlmClient *client, const LlmRequest &request, LlmResponse *reply, QString *error)
{
    if (!client || !reply) {
        *error = tr("Subagent LLM client unavailable");
        return false;
    }
    ChartNestedLoopScope guard;
    QEventLoop loop;
    bool received = false;
    LlmResponse response;
    // Connected before the request is sent, so that an answer emitted from inside sendRequest is
    // not missed.
    const QMetaObject::Connection connection =
        QObject::connect(client, &ILlmClient::responseReady, &loop, [&](const LlmResponse &answer) {
            response = answer;
            received = true;
            loop.quit();
        });
    client->sendRequest(request);
    // If the answer came during sendRequest, quit() was called on a loop that was not yet running
    // and had no effect. Entering the loop now would wait for a signal that has already passed,
    // hence the flag.
    if (!received)
        loop.exec();
    // The handler writes to local variables by reference, so the connection must end before they
    // go out of scope.
    QObject::disconnect(connection);
    *reply = response;
    if (!response.ok) {
        *error = response.errorCode.isEmpty() ? QStringLiteral("subagent_llm_failed") : response.errorCode;
        return false;
    }
    return true;
}

// Each round is one request plus the tool calls it leads to. The result is ok only if a reply
// without tool calls carries text that is not blank.
SubagentResult SubagentRunner::run(const SubagentRequest &request)
{
    SubagentResult result;
    if (!m_client || !m_registry || !m_executor) {
        result.error = QStringLiteral("Subagent runtime unavailable");
        return result;
    }
    const QString prompt = request.prompt.trimmed();
    if (prompt.isEmpty()) {
        result.error = QStringLiteral("Task prompt is empty");
        return result;
    }
    const QString type = request.subagentType.trimmed().isEmpty() ? QStringLiteral("explore") : request.subagentType.trimmed();
    // A maximum of zero or less still allows one round.
    const int rounds = qMax(1, request.maxRounds);
    // This array grows with each round and is sent in full each time, so the model sees its
    // earlier calls and their results.
    QJsonArray messages{QJsonObject{{"role", "system"}, {"content", SubagentToolPolicy::systemPrompt(type)}},
                        QJsonObject{{"role", "user"}, {"content", prompt}}};
    // Filtered once ahead of the loop; all rounds offer the same tools.
    const QJsonArray tools = SubagentToolPolicy::filterToolSchemas(m_registry->toolSchemas(request.mode, {}), type);
    for (int round = 0; round < rounds; ++round) {
        LlmRequest llmRequest;
        llmRequest.messages = messages;
        llmRequest.tools = tools;
        llmRequest.model = m_model;
        llmRequest.stream = false;
        llmRequest.silent = true;
        LlmResponse reply;
        QString error;
        if (!requestLlm(m_client, llmRequest, &reply, &error)) {
            result.error = error;
            return result;
        }
        // Counts only replies that succeeded: if the third request fails, the result reports 2
        // turns.
        ++result.turnsUsed;
        // A reply without tool calls is the final answer; blank text at this point is a failure
        // rather than an empty summary.
        if (reply.toolCalls.isEmpty()) {
            result.summary = reply.content.trimmed();
            result.ok = !result.summary.isEmpty();
            if (!result.ok)
                result.error = QStringLiteral("Subagent returned empty summary");
            return result;
        }
        // The assistant message has to come before the tool messages, since their tool_call_id
        // values refer to the calls it contains.
        messages.append(QJsonObject{{"role", "assistant"}, {"content", reply.content}, {"tool_calls", reply.toolCalls}});
        const QList<ToolCall> calls = parseToolCalls(reply.toolCalls);
        QList<ToolCall> allowed;
        // Checked again here because the model can name a tool that was not in the schemas it
        // received. Refused calls are left out of the execution but still answered below.
        for (const ToolCall &call : calls)
            if (SubagentToolPolicy::isToolAllowed(call.name, type))
                allowed.append(ToolCall{call.id, listedName(call.name, type), call.arguments});
        // Keyed by call id, so the executor may return its records in any order.
        QHash<QString, QString> results;
        if (!allowed.isEmpty()) {
            ToolExecutionContext context;
            context.mode = request.mode;
            context.userPlainText = request.prompt;
            for (const ToolCallResult &record : m_executor->executeCalls(allowed, context))
                results.insert(record.id, record.result);
        }
        // Each parsed call gets exactly one tool message, in the order of the reply. With Grep as
        // "a" and Write as "b", only "a" is executed, and "b" finds no entry and receives the
        // blocked text, so the model can carry on without that tool.
        for (const ToolCall &call : calls)
            messages.append(QJsonObject{{"role", "tool"},
                                        {"tool_call_id", call.id},
                                        {"content", results.value(call.id, blockedToolResult(call.name))}});
    }
    // Reached when each permitted round ended in further tool calls; with a limit of 8, that is
    // eight replies without a final text.
    result.error = QStringLiteral("Subagent reached max LLM rounds without summary");
    return result;
}

// Task records come first and the others follow, so [Read, Task] returns [Task, Read]. Callers
// have to match records by id, not by position.
QList<ToolCallResult> TaskDelegatingToolExecutor::executeCalls(const QList<ToolCall> &calls,
                                                               const ToolExecutionContext &context)
{
    QList<ToolCallResult> out;
    QList<ToolCall> others;
    for (const ToolCall &call : calls) {
        if (call.name.compare(QLatin1String("Task"), Qt::CaseInsensitive) != 0) {
            others.append(call);
            continue;
        }
        ToolCallResult record;
        record.id = call.id;
        record.name = call.name;
        record.arguments = call.arguments;
        record.result = runTask(call);
        // runTask returns only text, so success is read back from its "ok" key; a result without
        // that key counts as failed.
        record.ok = QJsonDocument::fromJson(record.result.toUtf8()).object().value("ok").toBool();
        out.append(record);
    }
    if (others.isEmpty())
        return out;
    if (m_inner) {
        out.append(m_inner->executeCalls(others, context));
        return out;
    }
    // Without an inner executor each remaining call still gets a record with its own id, so none
    // is left unanswered.
    for (const ToolCall &call : others) {
        ToolCallResult record;
        record.id = call.id;
        record.name = call.name;
        record.arguments = call.arguments;
        record.result = AiOutcome::failure(QStringLiteral("inner_executor_unavailable"),
                                           QStringLiteral("No inner tool executor is available to run this tool."))
                            .toText();
        out.append(record);
    }
    return out;
}

// Returns text for failures as well as successes, so the calling model receives an explanation in
// place of a missing result.
QString TaskDelegatingToolExecutor::runTask(const ToolCall &call)
{
    if (!m_runner)
        return AiOutcome::failure(QStringLiteral("subagent_unconfigured"), QStringLiteral("ISubagentRunner is not wired."))
            .toText();
    QJsonObject arguments;
    if (!AgentV2Util::parseToolArgs(call.arguments, &arguments))
        return AiOutcome::failure(QStringLiteral("invalid_task_arguments"), QString()).toText();
    const QString description = arguments.value("description").toString().trimmed();
    const QString prompt = arguments.value("prompt").toString().trimmed();
    if (description.isEmpty() || prompt.isEmpty())
        return AiOutcome::failure(QStringLiteral("missing_required_params"),
                                  QStringLiteral("Task requires description and prompt."))
            .toText();
    QString type = arguments.value("subagent_type").toString().trimmed();
    // The same default as in the runner, applied here too so that the answer names the type
    // actually used.
    if (type.isEmpty())
        type = QStringLiteral("explore");
    SubagentRequest request;
    request.subagentType = type;
    request.description = description;
    request.prompt = prompt;
    request.mode = 0;
    request.maxRounds = 8;
    const SubagentResult result = m_runner->run(request);
    // The key "ok" is the one executeCalls reads back, so the two must change together. Summary
    // and error are added only when they hold text.
    QJsonObject answer{{"ok", result.ok}, {"description", description}, {"subagent_type", type}, {"turns_used", result.turnsUsed}};
    if (!result.summary.isEmpty())
        answer.insert("summary", result.summary);
    if (!result.error.isEmpty())
        answer.insert("error", result.error);
    return compactJson(answer);
}

} // namespace AgentV2
