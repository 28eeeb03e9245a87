// The assistant's logs after a conversation of 100 turns with tool schemas and program texts: each turn a user
// message, a request with the tools, a tool call answered by a program's text, a second request and the reply. The
// counters give the bytes of the conversation's log and of the debug log beside the bytes of the conversation's
// text; the target is linear: the conversation's log within three times the text plus the tools once (a program's
// text is in its tool line and in the request that carries it), however many turns.
#include <agent/log/AiAgentLog.h>

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Two requests a turn make 200 in all, each carrying all 60 schemas. A log that wrote the tools
// out with every request would hold them 200 times, which the size check at the end would show.
constexpr int turns = 100;
constexpr int toolCount = 60;

// Gives only role and content; callers insert further keys, such as tool_calls or tool_call_id,
// into the returned object.
QJsonObject message(const char *role, const QString &content)
{
    return {{QStringLiteral("role"), QString::fromLatin1(role)}, {QStringLiteral("content"), content}};
}

// The schemas differ only in their names, Tool0 to Tool59. The repeated description, 336
// characters long, gives each one a noticeable weight in the request.
QJsonArray toolSchemas()
{
    QJsonArray tools;
    for (int i = 0; i < toolCount; ++i) {
        const QJsonObject parameters{
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("path"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                              {QStringLiteral("description"),
                                                               QStringLiteral("The frame path, as PLC0/Main.")}}},
                         {QStringLiteral("content"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}}}};
        tools.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("function")},
            {QStringLiteral("function"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("Tool%1").arg(i)},
                         {QStringLiteral("description"), QStringLiteral("Reads or changes one part of the project; ")
                                                             .repeated(8)},
                         {QStringLiteral("parameters"), parameters}}}});
    }
    return tools;
}

// The turn number goes into the program's name and into each condition, so no two turns produce
// the same text and none can be stored as a repeat of an earlier one.
QString programText(int turn)
{
    QString text = QStringLiteral("PROGRAM Main%1\nVAR\n    count : INT;\nEND_VAR\n").arg(turn);
    for (int line = 0; line < 40; ++line)
        text += QStringLiteral("IF X%1 AND NOT M%2 THEN count := count + %1; END_IF;\n").arg(line).arg(turn);
    return text + QStringLiteral("END_PROGRAM\n");
}

// Adds the file with the suffix .1 to the current one, so that text moved there still counts.
// QFileInfo gives size 0 for a file that does not exist, so a log without an older part needs no
// special case.
qint64 sizeWithOlder(const QString &path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral(".1")).size();
}

void BM_LogsOfAHundredTurnsWithTools(benchmark::State &state)
{
    const QJsonArray tools = toolSchemas();
    const qint64 toolBytes = QJsonDocument(tools).toJson(QJsonDocument::Compact).size();
    qint64 logBytes = 0, debugBytes = 0, textBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        // The variable holds for the whole process and the directory is new in each iteration, so
        // it must be set again every time. It is set before the log is shut down and given its new
        // root, and all of this stays out of the timing.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        AiAgentLog::shutdown();
        AiAgentLog::setConversationLogRoot(dir.filePath(QStringLiteral("conversations")));
        state.ResumeTiming();
        QJsonArray messages{message("system", QStringLiteral("You are the engineering assistant. ").repeated(60))};
        // Assigned, not added, so the count starts afresh in each iteration and the counters
        // describe the last one. QString counts UTF-16 units, which equal bytes here because the
        // texts are plain ASCII.
        textBytes = messages.at(0).toObject().value(QStringLiteral("content")).toString().size();
        // The history is never trimmed: each turn adds four messages, so turn 0 sends 2 and then
        // 4, and turn 99 sends 398 and then 400. Writing every request out in full would make the
        // log grow with the square of the turns.
        for (int turn = 0; turn < turns; ++turn) {
            const QString user = QStringLiteral("Explain program Main%1 and what drives its counter.").arg(turn);
            messages.append(message("user", user));
            // The same id goes into the assistant's call, the logged tool call and the tool
            // message, which ties the three together.
            const QString callId = QStringLiteral("call_%1").arg(turn);
            const QString arguments = QStringLiteral(R"({"path":"PLC0/Main%1"})").arg(turn);
            AiAgentLog::logRequest(QStringLiteral("MainLLM"), QStringLiteral("http://127.0.0.1/v1/chat/completions"),
                                   {{QStringLiteral("model"), QStringLiteral("m")},
                                    {QStringLiteral("messages"), messages},
                                    {QStringLiteral("tools"), tools}},
                                   QStringLiteral("purpose=main_turn"), QStringLiteral("bench"));
            QJsonObject call = message("assistant", QString());
            call.insert(QStringLiteral("tool_calls"),
                        QJsonArray{QJsonObject{{QStringLiteral("id"), callId},
                                               {QStringLiteral("type"), QStringLiteral("function")},
                                               {QStringLiteral("function"),
                                                QJsonObject{{QStringLiteral("name"), QStringLiteral("Tool0")},
                                                            {QStringLiteral("arguments"), arguments}}}}});
            messages.append(call);
            const QString program = programText(turn);
            AiAgentLog::logToolCall(QStringLiteral("Tool0"), arguments, program, 2, callId, QString(),
                                    QStringLiteral("bench"));
            QJsonObject result = message("tool", program);
            result.insert(QStringLiteral("tool_call_id"), callId);
            messages.append(result);
            AiAgentLog::logRequest(QStringLiteral("MainLLM"), QStringLiteral("http://127.0.0.1/v1/chat/completions"),
                                   {{QStringLiteral("model"), QStringLiteral("m")},
                                    {QStringLiteral("messages"), messages},
                                    {QStringLiteral("tools"), tools}},
                                   QStringLiteral("purpose=main_turn"), QStringLiteral("bench"));
            const QString reply = QStringLiteral("Main%1 counts up while X is on and M is off. ").arg(turn).repeated(6);
            messages.append(message("assistant", reply));
            // Each text is counted once, however often the history resends it. The schemas are
            // left out and reported separately.
            textBytes += user.size() + arguments.size() + program.size() + reply.size();
        }
        // Comes before the sizes are read and while the clock runs, so closing the logs is part of
        // the measured time.
        AiAgentLog::shutdown();
        state.PauseTiming();
        // The folder name matches the last argument of the log calls above; change them together.
        // The sizes must be read inside the loop, as the temporary directory goes away with the
        // iteration.
        logBytes = sizeWithOlder(dir.filePath(QStringLiteral("conversations/bench/ai_agent_conversation.log")));
        debugBytes = sizeWithOlder(AiAgentLog::debugLogPath());
        state.ResumeTiming();
    }
    state.counters["text_bytes"] = double(textBytes);
    state.counters["tool_schema_bytes"] = double(toolBytes);
    state.counters["conversation_log_bytes"] = double(logBytes);
    state.counters["debug_log_bytes"] = double(debugBytes);
    state.counters["log_per_text"] = double(logBytes) / double(textBytes);
    // The 64 KiB is a fixed allowance beside the part that scales. With 300,000 bytes of text and
    // 40,000 of tools the limit is 900,000 + 40,000 + 65,536 = 1,005,536 bytes.
    if (logBytes > 3 * textBytes + toolBytes + 64 * 1024)
        state.SkipWithError("the conversation's log is not within three times the text plus the tools once");
}
BENCHMARK(BM_LogsOfAHundredTurnsWithTools)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
