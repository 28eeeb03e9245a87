/*
 * Holds a short exchange with an auxiliary model that ends in a dispatch decision for the turn.
 * The resolve function sends a system prompt and a JSON digest of the turn, then loops: tool calls
 * are run and their results appended to the messages, while a reply without calls is parsed as the
 * decision. The message array carries the exchange from round to round, and each assistant message
 * with calls must be followed by an answer to every call. Separate counters bound the tool batches
 * and the format retries. Failures detected here come back as a degraded result with a reason
 * code.
 */
#include "SituationResolver.h"

#include <agent/routing/LlmBlockingRequest.h>

#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/routing/ILlmClient.h>
#include <agent/routing/IToolExecutor.h>
#include <agent/routing/IToolRegistry.h>
#include <agent/util/TurnInputText.h>
#include <agent/tools/ToolNames.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace SituationResolver {

namespace {

// Stand in for a tool result, so the model reads a refusal or a lost call as ordinary JSON
// content.
const char kToolNotAllowed[] = R"({"ok":false,"error":"tool_not_allowed"})";
const char kNotExecuted[] = R"({"ok":false,"error":"tool_not_executed"})";

// The decision keeps its default values, so a caller has to look at the degraded flag before using
// it.
SituationResult degraded(const QString &reason)
{
    SituationResult result;
    result.degraded = true;
    result.degradeReason = reason;
    return result;
}

QString trimmedMember(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

// The marker is added on top of the limit, so a cut result is 13 characters longer than
// toolResultLimit. It tells the model that the text goes on.
QString cutToolResult(const QString &result)
{
    if (result.size() <= toolResultLimit)
        return result;
    return result.left(toolResultLimit) + QStringLiteral("\n…[truncated]");
}

// Falls back from name to the file name of path, then of local_path: docs/io.csv becomes io.csv.
// Equal names from different folders collapse into one entry, and a file that yields no name is
// dropped.
QJsonArray attachmentNames(const QJsonArray &files)
{
    QStringList names;
    for (const QJsonValue &value : files) {
        if (!value.isObject())
            continue;
        const QJsonObject file = value.toObject();
        QString name = trimmedMember(file, "name");
        if (name.isEmpty()) {
            QString path = trimmedMember(file, "path");
            if (path.isEmpty())
                path = trimmedMember(file, "local_path");
            name = QFileInfo(path).fileName();
        }
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return QJsonArray::fromStringList(names);
}

// Takes the shorter keys the model needs, with core preferred to text. A missing turn reads as 0
// and is left out; an entry with nothing usable gives an empty object, which priorOutcomeContext
// skips.
QJsonObject compactRequest(const QJsonObject &entry)
{
    QJsonObject request;
    const int turn = entry.value(QStringLiteral("turn")).toInt();
    if (turn > 0)
        request.insert(QStringLiteral("turn"), turn);
    QString text = trimmedMember(entry, "core");
    if (text.isEmpty())
        text = trimmedMember(entry, "text");
    if (!text.isEmpty())
        request.insert(QStringLiteral("text"), text.left(requestTextLimit));
    const QJsonArray names = attachmentNames(entry.value(QStringLiteral("attached_files")).toArray());
    if (!names.isEmpty())
        request.insert(QStringLiteral("attachments"), names);
    return request;
}

int requestCost(const QJsonObject &request)
{
    int cost = request.value(QStringLiteral("text")).toString().size();
    for (const QJsonValue &name : request.value(QStringLiteral("attachments")).toArray())
        cost += name.toString().size() + 1;
    return cost;
}

QJsonObject priorOutcomeContext(const QJsonObject &report)
{
    QJsonObject context;
    const QString distilled = report.value(QStringLiteral("distilled_request")).toString();
    if (!distilled.isEmpty())
        context.insert(QStringLiteral("distilled_request"), distilled.left(distilledRequestLimit));

    // Entries are compacted before the selection, so the budget is measured on the shortened texts
    // that are really sent.
    QJsonArray requests;
    for (const QJsonValue &value : report.value(QStringLiteral("user_requests")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject request = compactRequest(value.toObject());
        if (!request.isEmpty())
            requests.append(request);
    }
    int omitted = 0;
    const QJsonArray kept = selectUserRequests(requests, userRequestsBudget, &omitted);
    if (!kept.isEmpty())
        context.insert(QStringLiteral("user_requests"), kept);
    // Tells the model that older requests exist but were left out; otherwise the kept ones would
    // look like the whole history.
    if (omitted > 0) {
        context.insert(QStringLiteral("user_requests_omitted_older"), omitted);
        context.insert(QStringLiteral("user_requests_budget_chars"), userRequestsBudget);
    }

    QJsonArray paths;
    for (const QJsonValue &value : report.value(QStringLiteral("artifacts")).toArray()) {
        // The cap counts the paths kept, not the artifacts visited, so entries without a path do
        // not use it up.
        if (paths.size() >= artifactPathLimit)
            break;
        const QString path = trimmedMember(value.toObject(), "path");
        if (value.isObject() && !path.isEmpty())
            paths.append(path);
    }
    if (!paths.isEmpty())
        context.insert(QStringLiteral("artifact_paths"), paths);
    return context;
}

// The whitelist's own spelling of a probe name, else empty.
QString allowedName(const QString &name, const QStringList &whitelist)
{
    for (const QString &allowed : whitelist) {
        if (allowed.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return allowed;
    }
    return QString();
}

// The id has to equal the one in the assistant message before it, as that is how the model pairs
// an answer with its call.
QJsonObject toolMessage(const QString &callId, const QString &content)
{
    return {{QStringLiteral("role"), QStringLiteral("tool")},
            {QStringLiteral("tool_call_id"), callId},
            {QStringLiteral("content"), content}};
}

// Refused calls are answered at once; the allowed ones run in one batch through the turn's executor.
void runProbeBatch(const QList<AgentV2::ToolCall> &calls, const QStringList &whitelist,
                   AgentV2::IToolExecutor *executor, const ToolExecutionContext &context, QJsonArray &messages)
{
    QList<AgentV2::ToolCall> allowed;
    for (AgentV2::ToolCall call : calls) {
        const QString name = allowedName(call.name, whitelist);
        if (name.isEmpty()) {
            messages.append(toolMessage(call.id, QLatin1String(kToolNotAllowed)));
            continue;
        }
        // The executor gets the whitelist's spelling, so a name that differs only in case or outer
        // spaces still finds its tool.
        call.name = name;
        allowed << call;
    }
    if (allowed.isEmpty())
        return;
    // Results are matched by id and not by position, so the executor may return them in another
    // order or leave some out.
    QStringList answered;
    for (const AgentV2::ToolCallResult &result : executor->executeCalls(allowed, context)) {
        messages.append(toolMessage(result.id, cutToolResult(result.result)));
        answered << result.id;
    }
    // A call the model gets no answer for makes its next request invalid.
    for (const AgentV2::ToolCall &call : allowed) {
        if (!answered.contains(call.id))
            messages.append(toolMessage(call.id, QLatin1String(kNotExecuted)));
    }
}

// With the automatic tool choice the model may either probe or decide, and the loop in resolve
// handles both. Streaming is off because the reply is parsed only as a whole.
AgentV2::LlmRequest situationRequest(const QJsonArray &messages, const QString &model, const QJsonArray &tools)
{
    AgentV2::LlmRequest request;
    request.messages = messages;
    request.model = model;
    request.tools = tools;
    request.toolChoice = QStringLiteral("auto");
    request.purpose = QStringLiteral("situation_resolve");
    request.stream = false;
    request.silent = true;
    return request;
}

} // namespace

// Returns what follows the system_prompt heading of the resource, whose name is matched without
// regard to case. An unreadable file or a missing heading gives an empty string, which resolve
// reports as situation_prompt_missing.
QString loadSystemPrompt()
{
    QFile file(AgentV2Util::localizedResourcePath(QStringLiteral("prompts/situation-resolve.md")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList section;
    bool inSection = false;
    for (const QString &line : lines) {
        // Once entered, the section runs to the end of the file, so later headings belong to the
        // prompt. Notes not meant for the model have to stand above the heading.
        if (inSection) {
            section << line;
            continue;
        }
        const QString trimmed = line.trimmed();
        inSection = trimmed.startsWith(QLatin1String("## "))
            && trimmed.mid(3).trimmed().toLower() == QLatin1String("system_prompt");
    }
    return section.join(QLatin1Char('\n')).trimmed();
}

bool hasAttachedItems(const TurnInput &input)
{
    return !input.extras.value(QStringLiteral("attached_files")).toArray().isEmpty()
        || !input.extras.value(QStringLiteral("attached_folders")).toArray().isEmpty();
}

// The list serves twice in resolve: it filters the schemas offered to the model and decides which
// returned calls may run. The attachment tools are added only when the turn has files or folders
// for them to read.
QStringList probeToolNames(const TurnInput &input)
{
    QStringList names{ToolNames::ListCatalog, ToolNames::ListEipEds, ToolNames::Glob, ToolNames::SearchManual};
    if (hasAttachedItems(input))
        names << ToolNames::ListAttachFolder << ToolNames::SearchAttachDoc << ToolNames::ViewAttachImage;
    return names;
}

// Walks from the newest request back and stops at the first that does not fit, so the kept ones
// form an unbroken run in their original order. With costs 50, 30, 40 from old to new and a budget
// of 80, it takes 40, then 30 for 70; 50 would make 120, so one is omitted and two are kept.
QJsonArray selectUserRequests(const QJsonArray &requests, int budget, int *omittedOlder)
{
    int omitted = 0;
    int used = 0;
    int first = requests.size();
    for (int i = requests.size() - 1; i >= 0; --i) {
        const int cost = requestCost(requests.at(i).toObject());
        // The newest request is exempt from the budget, so a non-empty input never gives an empty
        // selection, even when that request alone costs more.
        if (i < requests.size() - 1 && used + cost > budget) {
            omitted = i + 1;
            break;
        }
        used += cost;
        first = i;
    }
    if (omittedOlder)
        *omittedOlder = omitted;
    QJsonArray kept;
    for (int i = first; i < requests.size(); ++i)
        kept.append(requests.at(i));
    return kept;
}

// The user text is always present, the other members only when they hold something. The prior
// report is cut down first, while the IDE context and frame paths pass unchanged.
QString buildTurnContext(const TurnInput &input)
{
    QJsonObject context{{QStringLiteral("user_text"), turnUserPlainText(input)}};
    const QJsonObject ide = input.extras.value(QStringLiteral("ide_context")).toObject();
    if (!ide.isEmpty())
        context.insert(QStringLiteral("ide_context"), ide);
    const QJsonObject report = input.extras.value(QStringLiteral("prior_outcome_report")).toObject();
    if (!report.isEmpty())
        context.insert(QStringLiteral("prior_outcome_report"), priorOutcomeContext(report));
    const QJsonArray framePaths = input.extras.value(QStringLiteral("frame_paths")).toArray();
    if (!framePaths.isEmpty())
        context.insert(QStringLiteral("frame_paths"), framePaths);
    return compactJson(context);
}

// Strips a Markdown fence with its language word, so a fenced json block leaves just its body. If
// the rest is not one whole object, for example because prose surrounds it, the first object found
// in it is used.
QString extractJsonText(const QString &reply)
{
    QString text = reply.trimmed();
    if (text.startsWith(QLatin1String("```"))) {
        static const QRegularExpression opening(QStringLiteral("^```[A-Za-z]*"));
        static const QRegularExpression closing(QStringLiteral("```\\s*$"));
        text.remove(opening);
        text.remove(closing);
        text = text.trimmed();
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isObject())
        return text;
    return AgentV2Util::firstJsonObjectText(text);
}

// Resets the output first and fills it only after the dispatch is accepted, so a false return
// leaves a default decision and never a half-filled one.
bool parseDecision(const QString &reply, SituationDecision *decision)
{
    if (!decision)
        return false;
    *decision = SituationDecision();
    QJsonObject object;
    if (!AgentV2Util::parseJsonObject(extractJsonText(reply), &object))
        return false;
    static const QStringList dispatches = {QStringLiteral("clarify"), QStringLiteral("ui_gate"),
                                           QStringLiteral("intent_route"), QStringLiteral("direct_answer"),
                                           QStringLiteral("blocked")};
    // The dispatch is the one required member. Case and outer spaces are forgiven, but a word
    // outside the list makes the whole reply invalid and leads to a format retry in resolve.
    const QString dispatch = trimmedMember(object, "dispatch").toLower();
    if (!dispatches.contains(dispatch))
        return false;
    decision->dispatch = dispatch;
    decision->brief = object.value(QStringLiteral("brief")).toString();
    decision->nextAsk = object.value(QStringLiteral("next_ask")).toString();
    for (const QJsonValue &choice : object.value(QStringLiteral("choices")).toArray()) {
        const QString text = choice.toString().trimmed();
        if (!text.isEmpty())
            decision->choices << text;
    }
    decision->reply = object.value(QStringLiteral("reply")).toString();
    decision->notes = object.value(QStringLiteral("notes")).toString();
    decision->dropManifest = object.value(QStringLiteral("drop_manifest")).toBool(false);
    // Both spellings of the key are accepted, with the snake_case one winning when it is not
    // blank; gate_mode below works the same way.
    QString createKind = trimmedMember(object, "create_kind");
    if (createKind.isEmpty())
        createKind = trimmedMember(object, "createKind");
    decision->createKind = createKind.toLower();
    QString gateMode = trimmedMember(object, "gate_mode");
    if (gateMode.isEmpty())
        gateMode = trimmedMember(object, "gateMode");
    decision->gateMode = gateMode.toLower();
    return true;
}

// Accepts the nested form with a function object and a flat form with name and arguments on the
// entry itself. An entry without a name is dropped, so a reply holding only such entries counts as
// one without calls.
QList<AgentV2::ToolCall> parseToolCalls(const QJsonArray &toolCalls)
{
    QList<AgentV2::ToolCall> calls;
    for (const QJsonValue &value : toolCalls) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        const QJsonObject function = entry.value(QStringLiteral("function")).toObject();
        AgentV2::ToolCall call;
        call.name = trimmedMember(function, "name");
        if (call.name.isEmpty())
            call.name = trimmedMember(entry, "name");
        if (call.name.isEmpty())
            continue;
        call.id = trimmedMember(entry, "id");
        // Numbered by the calls accepted so far: an entry without an id that follows two accepted
        // calls becomes situation_call_2. Answers need some id to refer to.
        if (call.id.isEmpty())
            call.id = QStringLiteral("situation_call_%1").arg(calls.size());
        call.arguments = function.value(QStringLiteral("arguments")).toString();
        if (call.arguments.isEmpty())
            call.arguments = entry.value(QStringLiteral("arguments")).toString();
        if (call.arguments.trimmed().isEmpty())
            call.arguments = QStringLiteral("{}");
        calls << call;
    }
    return calls;
}

// Writes the calls back from their parsed form, so ids made up in parseToolCalls also appear in
// the assistant message and agree with the tool answers.
QJsonArray toolCallsJson(const QList<AgentV2::ToolCall> &calls)
{
    QJsonArray array;
    for (const AgentV2::ToolCall &call : calls) {
        array.append(QJsonObject{
            {QStringLiteral("id"), call.id},
            {QStringLiteral("type"), QStringLiteral("function")},
            {QStringLiteral("function"),
             QJsonObject{{QStringLiteral("name"), call.name}, {QStringLiteral("arguments"), call.arguments}}}});
    }
    return array;
}

SituationResult resolve(AgentV2::ILlmClient *client, const QString &model, AgentV2::IToolRegistry *registry,
                        AgentV2::IToolExecutor *executor, const TurnInput &input, AgentV2::InteractionMode mode)
{
    const QString modelName = model.trimmed();
    // Without a model name, client, registry or executor no round can run, so this ends before the
    // prompt is read.
    if (!client || modelName.isEmpty() || !registry || !executor)
        return degraded(QStringLiteral("situation_aux_unavailable"));
    const QString prompt = loadSystemPrompt();
    if (prompt.isEmpty())
        return degraded(QStringLiteral("situation_prompt_missing"));
    const QStringList whitelist = probeToolNames(input);
    const QJsonArray tools = registry->toolSchemas(mode, whitelist);
    const ToolExecutionContext context{static_cast<int>(mode), turnUserPlainText(input), 0};

    QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), prompt}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), buildTurnContext(input)}}};
    int batches = 0;
    int retries = 0;
    for (;;) {
        const LlmResponse response =
            AgentV2Util::askAuxiliaryModel(client, situationRequest(messages, modelName, tools)).response;
        const QList<AgentV2::ToolCall> calls = parseToolCalls(response.toolCalls);
        // An error ends the exchange only when no call came with it; calls that did arrive are
        // still processed. The client's own error code is preferred as the reason.
        if (!response.ok && calls.isEmpty())
            return degraded(response.errorCode.isEmpty() ? QStringLiteral("situation_llm_failed") : response.errorCode);
        if (calls.isEmpty()) {
            SituationResult result;
            if (parseDecision(response.content, &result.decision))
                return result;
            // The counter covers the whole exchange and is not reset by a tool batch. With a limit
            // of 1, the second unparsable reply ends it.
            if (retries >= maxFormatRetries)
                return degraded(QStringLiteral("situation_parse_failed"));
            ++retries;
            messages.append(QJsonObject{
                {QStringLiteral("role"), QStringLiteral("user")},
                {QStringLiteral("content"),
                 QStringLiteral("Previous reply was not a valid situation JSON. Reply with one JSON object only, no "
                                "markdown.")}});
            continue;
        }
        // Checked before the batch runs, so exactly maxToolBatches batches may be executed and a
        // further request for tools degrades the result.
        if (batches >= maxToolBatches)
            return degraded(QStringLiteral("situation_tool_batch_cap"));
        ++batches;
        // The assistant message must go in before the tool answers, because chat models expect
        // each answer to follow the call it belongs to.
        messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                    {QStringLiteral("content"), response.content},
                                    {QStringLiteral("tool_calls"), toolCallsJson(calls)}});
        runProbeBatch(calls, whitelist, executor, context, messages);
    }
}

} // namespace SituationResolver
