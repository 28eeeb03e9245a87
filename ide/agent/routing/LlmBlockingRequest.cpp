/*
 * Turns the asynchronous model client into calls that return their answer, by running a nested
 * event loop until a reply or a stop arrives. askAuxiliaryModel builds on this with repeated
 * attempts, pauses between them and a caller's check of each usable reply, while the JSON helpers
 * find an object inside surrounding text. Events are still delivered during the waits, so a caller
 * can be re-entered unless it guards against that.
 */
#include "LlmBlockingRequest.h"

#include <agent/AgentV2Util.h>
#include <agent/ChartNestedLoopGuard.h>
#include <agent/chat/flow/ChartFlowSegments.h>
#include <agent/routing/ILlmClient.h>

#include <QEventLoop>
#include <QTimer>

namespace AgentV2Util {

bool requestLlmBlocking(AgentV2::ILlmClient *client, const AgentV2::LlmRequest &request, LlmResponse *response,
                        const bool *stopRequested)
{
    if (!client || !response)
        return false;
    ChartNestedLoopScope nested;
    LlmResponse reply;
    bool done = false;
    QEventLoop loop;
    const QMetaObject::Connection connection =
        QObject::connect(client, &AgentV2::ILlmClient::responseReady, &loop, [&](const LlmResponse &answer) {
            reply = answer;
            done = true;
            loop.quit();
        });
    QTimer stopWatch;
    if (stopRequested) {
        QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&] {
            if (!*stopRequested || done)
                return;
            // Marked done and disconnected before cancel(), so a response the client emits while
            // cancelling cannot replace the "stopped" reply.
            done = true;
            QObject::disconnect(connection);
            client->cancel();
            reply = LlmResponse();
            reply.errorCode = QStringLiteral("stopped");
            loop.quit();
        });
        stopWatch.start(20);
    }
    if (!stopRequested || !*stopRequested)
        client->sendRequest(request);
    else {
        done = true;
        reply.errorCode = QStringLiteral("stopped");
    }
    // A client may answer within sendRequest. quit() has no effect on a loop that is not yet
    // running, so entering it then would wait for a reply that has already come.
    if (!done)
        loop.exec();
    QObject::disconnect(connection);
    *response = reply;
    // An ok reply with blank content also counts as a failure; askAuxiliaryModel reports it as
    // empty_content when no code is given.
    return reply.ok && !reply.content.trimmed().isEmpty();
}

void waitInNestedLoop(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    ChartNestedLoopScope nested;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

// The first braced span of text that parses as an object, with that object.
QString firstJsonObject(const QString &text, QJsonObject *object)
{
    QString candidate;
    int from = 0;
    // A braced span that is no object is passed over whole; an unclosed brace ends the search,
    // since everything after it lies inside it.
    while (ChartRichRenderer::extractJsonObjectAt(text, from, &candidate, &from)) {
        if (parseJsonObject(candidate, object))
            return candidate;
    }
    return QString();
}

} // namespace

QString firstJsonObjectText(const QString &text)
{
    QJsonObject object;
    return firstJsonObject(text, &object);
}

bool replyJsonObject(const QString &reply, QJsonObject *out)
{
    if (!out)
        return false;
    // The whole reply is tried first, then the first braced span that parses, as in: Result:
    // {"a":1}.
    return parseJsonObject(reply, out) || !firstJsonObject(reply, out).isEmpty();
}

AuxiliaryOutcome askAuxiliaryModel(AgentV2::ILlmClient *client, const AgentV2::LlmRequest &request,
                                   const AuxiliaryCall &call)
{
    AuxiliaryOutcome outcome;
    const int attempts = qMax(1, call.attempts);
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1)
            waitInNestedLoop(llmRetryDelayMs(attempt - 1));
        outcome.attempts = attempt;
        LlmResponse reply;
        // With 3 attempts, the first and second may be repeated. A failed request also needs a
        // retryable code, whereas a reply refused by accept is repeated whatever its code.
        bool retry = attempt < attempts;
        if (!requestLlmBlocking(client, request, &reply, call.stopRequested)) {
            outcome.code = reply.errorCode.trimmed().isEmpty() ? QStringLiteral("empty_content") : reply.errorCode.trimmed();
            outcome.detail = reply.errorMessage.trimmed();
            retry = retry && isRetryableLlmError(outcome.code);
        } else if (call.accept && !call.accept(reply, &outcome.code)) {
            outcome.detail.clear();
        } else {
            outcome.response = reply;
            outcome.ok = true;
            outcome.code.clear();
            outcome.detail.clear();
            return outcome;
        }
        outcome.response = reply;
        if (!retry || (call.stopRequested && *call.stopRequested))
            return outcome;
    }
}

} // namespace AgentV2Util
