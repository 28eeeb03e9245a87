/*
 * Makes a signal-driven client usable as a plain call by spinning a local event loop until
 * something quits it. The reply handler and the stop poll share reply, done and the loop by
 * reference, and whichever runs first settles the result. The pause helper uses the same loop and
 * guard with a single-shot timer.
 */
#include "LlmBlockingRequest.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/runtime/ILlmClient.h>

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
            done = true;
            // Disconnected before cancelling, so a reply emitted by cancel() can't overwrite
            // "stopped".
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
    // A reply may arrive inside sendRequest; quitting a loop that isn't running does nothing, so
    // exec() would then wait on.
    if (!done)
        loop.exec();
    QObject::disconnect(connection);
    *response = reply;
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

} // namespace AgentV2Util
