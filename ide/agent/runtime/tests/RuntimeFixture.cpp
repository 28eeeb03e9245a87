/*
 * Builds one chat's runtime against a scripted HTTP server and gives the tests helpers to start a
 * turn, wait for it and read back what was sent and logged. The main and the auxiliary client
 * share the server and are told apart by path, /v1 and /aux/v1. Signals end up in appended and
 * errors, requests are read from the server's record and telemetry from the debug log. Replies
 * have to be queued or routed before send, because the waiting helpers run the event loop in which
 * the turn goes on.
 */
#include "RuntimeFixture.h"

#include <agent/log/AiAgentLog.h>
#include <agent/llm/TokenCostTracker.h>
#include <foundation/log/LogText.h>
#include <ladder/ldeditsForm.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace AgentV2;

void RuntimeFixture::beforePlc()
{
    registerLadderEditor();  // PLC_0's Main in the real ladder editor, so that the project builds
}

void RuntimeFixture::SetUp()
{
    ProjectToolsFixture::SetUp();
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(data.isValid());
    // The agent's logs in the test's own data folder.
    savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.filePath("data").toUtf8());
    // Closes a log that may still be open before the root changes, so that this test's entries go
    // to its own folder.
    AiAgentLog::shutdown();
    AiAgentLog::setConversationLogRoot(data.filePath("conversations"));
    TokenCostTracker::instance()->setDataDir(data.filePath("user"));
    executor.setToolRegistry(&registry);
    mainClient.setApiKey("k");
    mainClient.setConversationId("runtime");
    mainClient.setBaseUrl(server.url("/v1"));
    chatSession = std::make_unique<::AgentSession>();
    chatSession->setId("chat-1");
    runtime = std::make_unique<AgentV2Runtime>();
    runtime->setChatSession(chatSession.get());
    runtime->setMainLlmClient(&mainClient);
    runtime->setToolBackends(&executor, &registry);
    // Comes after the main client is set, because the planning model is resolved from the
    // endpoints known at this moment.
    runtime->setModels("kestrel-code", QString());
    // The lambdas capture this without a context object, so the connections last as long as the
    // runtime, which TearDown destroys while both lists still exist.
    QObject::connect(runtime.get(), &AgentV2Runtime::assistantAppended,
                     [this](const QString &text) { appended.append(text); });
    QObject::connect(runtime.get(), &AgentV2Runtime::errorOccurred, [this](const QString &text) { errors.append(text); });
}

void RuntimeFixture::TearDown()
{
    // The runtime goes first, as it was given plain pointers to the chat session, the client and
    // the executor. The log is then closed before its root and the data folder variable are put
    // back.
    runtime.reset();
    chatSession.reset();
    AiAgentLog::shutdown();
    AiAgentLog::setConversationLogRoot(QString());
    qputenv("XDG_DATA_HOME", savedDataHome);
    ProjectToolsFixture::TearDown();
}

void RuntimeFixture::useAuxModel(const QString &content)
{
    auxClient.setApiKey("k");
    auxClient.setConversationId("runtime-aux");
    // The routed reply is one whole completion and not a series of stream chunks.
    auxClient.setStreamEnabled(false);
    auxClient.setBaseUrl(server.url("/aux/v1"));
    // A failed ASSERT leaves only this helper: the calling test goes on, without an auxiliary
    // client.
    ASSERT_TRUE(server.route("/aux/v1/chat/completions", completionReply(content)));
    runtime->setAuxLlmClient(&auxClient);
}

void RuntimeFixture::routeTo(const QString &skill)
{
    useAuxModel(QString::fromUtf8(QJsonDocument(QJsonObject{{"distilled_request", "List the FBs"},
                                                            {"skills", QJsonArray{skill}},
                                                            {"confidence", 0.9}})
                                      .toJson(QJsonDocument::Compact)));
}

void RuntimeFixture::send(const QString &text, int mode, const QJsonObject &context)
{
    runtime->prepareTurn(&settings, mode);
    runtime->sendUserMessage(text, context);
}

bool RuntimeFixture::waitForTurnEnd(int timeoutMs)
{
    // Polls with qWait, which keeps processing events; a plain sleep would hold up the turn
    // itself. Not busy also covers a turn that has stopped to wait for the user's answer, so tests
    // check the phase as well. False means that the time ran out.
    QElapsedTimer timer;
    timer.start();
    while (runtime->isBusy() && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    return !runtime->isBusy();
}

bool RuntimeFixture::waitForMainRequests(int count, int timeoutMs)
{
    // The count covers every main request since the test began, so a test with several turns has
    // to pass the running total.
    QElapsedTimer timer;
    timer.start();
    while (mainRequests().size() < count && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    return mainRequests().size() >= count;
}

QJsonObject RuntimeFixture::toolCallReply(const QString &id, const QString &name, const QJsonObject &arguments)
{
    // The arguments are a JSON text inside the JSON, as the chat completions format has them. The
    // whole call travels in one event, so no test reply is split across chunks.
    const QJsonObject call{{"index", 0},
                           {"id", id},
                           {"type", "function"},
                           {"function", QJsonObject{{"name", name},
                                                    {"arguments", QString::fromUtf8(QJsonDocument(arguments).toJson(
                                                                      QJsonDocument::Compact))}}}};
    return {{"chunks", QJsonArray{sseEvent(sseDelta({{"tool_calls", QJsonArray{call}}})), "data: [DONE]\n\n"}}};
}

QJsonObject RuntimeFixture::streamedText(const QString &content)
{
    return {{"chunks", QJsonArray{sseEvent(sseDelta({{"content", content}})), "data: [DONE]\n\n"}}};
}

QList<QJsonObject> RuntimeFixture::mainRequests()
{
    QList<QJsonObject> out;
    for (const QJsonObject &request : server.requests())
        if (request.value("path").toString() == QLatin1String("/v1/chat/completions"))
            out.append(QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object());
    return out;
}

QList<QJsonObject> RuntimeFixture::telemetry(const QString &event) const
{
    QList<QJsonObject> out;
    // The debug log writes an entry's further lines after the continuation mark.
    const QString marker = QStringLiteral("[run/%1]\n%2").arg(event, QLatin1String(kLogContinuation));
    const QString log = debugLog();
    // A record is the single line after the marker, parsed as JSON. For "begin" the search is for
    // "[run/begin]", a line break and the continuation mark; the records come out in the order of
    // the log.
    for (int at = log.indexOf(marker); at >= 0; at = log.indexOf(marker, at + 1)) {
        const int start = at + marker.size();
        out.append(QJsonDocument::fromJson(log.mid(start, log.indexOf('\n', start) - start).toUtf8()).object());
    }
    return out;
}

QString RuntimeFixture::debugLog() const
{
    QFile file(AiAgentLog::debugLogPath());
    // A log that cannot be opened reads as empty, so telemetry then finds no records.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
