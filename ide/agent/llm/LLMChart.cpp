/*
 * Builds a chat-completions request, sends it and turns whatever comes back into a completion or
 * an error object. sendRequest creates a RequestState that the handlers of that request share,
 * while m_currentReply marks the request whose data still counts. Arriving bytes go through onData
 * into the stream state; a broken stream, a silence, a time-out or an oversized body ends in
 * failRequest, and everything else is judged in onFinished. Whichever of the two comes first sets
 * the done flag and reports, so the other stays silent. Each outcome is logged before it is
 * emitted, apart from requests refused before sending.
 */
#include "LLMChart.h"

#include <agent/log/AiAgentLog.h>
#include "AiServiceSettings.h"
#include "LlmModelAdapter.h"
#include "LlmModels.h"
#include "LlmReplyErrors.h"
#include "LlmStreamReply.h"
#include "LlmStreamState.h"
#include "TokenCostTracker.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

// Shared by the data, time-out and finish handlers of one request.
struct LLMChart::RequestState
{
    QElapsedTimer elapsed;
    LlmStreamState stream;
    QByteArray buffer;
    // Counts the bytes handed to the stream parser. At the end it tells a stream that sent nothing
    // from one that sent something unusable.
    qint64 sseBytes = 0;
    // Set once the outcome is decided. Handlers that run later must check it, or the caller would
    // get a second reply.
    bool done = false;
    bool streaming = false;
    bool gotBytes = false;
    int firstByteMs = 0;  // 0: no limit of its own
    int idleMs = 0;
    qint64 rawLimit = 0;  // bytes a body not read as a stream may hold
    QString model;
    QTimer *timer = nullptr;
    // Stays null for a request that is not streamed, so shared code tests it before use.
    QTimer *stallTimer = nullptr;
};

namespace {

// Looks only at the first choice. A missing key along the way yields an empty object in Qt, so the
// result is then an empty string rather than a failure.
QString reasoningContentOf(const QJsonObject &reply)
{
    const QJsonArray choices = reply.value(QStringLiteral("choices")).toArray();
    if (choices.isEmpty() || !choices.first().isObject())
        return QString();
    return choices.first().toObject().value(QStringLiteral("message")).toObject()
        .value(QStringLiteral("reasoning_content")).toString();
}

// Without a limit of the request: far above what any model writes in one reply.
constexpr qint64 unsetOutputTokens = 1024 * 1024;
constexpr qint64 reasoningMarginTokens = 65536;
constexpr qint64 charsPerToken = 8;

// Rounds up and shows at least one second, so a message never speaks of 0 s: 1500 ms gives 2,
// 30000 ms gives 30 and 0 ms gives 1.
int wholeSeconds(int ms)
{
    return qMax(1, (ms + 999) / 1000);
}

// Where a cut stream broke off, for the user: in a tool call, after so much text, or at its start. The text
// itself stays in the log.
QString cutText(const LlmStreamState &stream, const QString &reason)
{
    // A negative index means no tool call was begun. A call whose name is still blank falls
    // through to the text cases below.
    const QString call = stream.lastToolIndex >= 0 ? stream.toolCalls.value(stream.lastToolIndex).name.trimmed() : QString();
    // The two-argument form fills both places in one pass, so a percent sign followed by a digit
    // in the tool name is not taken for a place holder.
    if (!call.isEmpty())
        return LLMChart::tr("Reply cut off in the %1 call (%2)").arg(call, reason);
    if (!stream.content.isEmpty())
        return LLMChart::tr("Reply cut off after %1 characters of text (%2)").arg(stream.content.size()).arg(reason);
    return LLMChart::tr("Reply cut off (%1)").arg(reason);
}

// The class and text of a stream that broke; false when it did not.
bool streamFaultError(const LlmStreamState &stream, QString *errorClass, QString *text)
{
    // Writes to the two output strings only when it returns true; onFinished relies on this to
    // tell a broken stream from a sound one by an empty class.
    switch (stream.fault) {
    case LlmStreamState::NoFault:
        return false;
    case LlmStreamState::MalformedEvent:
        *errorClass = QStringLiteral("http_error");
        *text = LLMChart::tr("Malformed event in the reply stream: %1").arg(stream.faultDetail);
        return true;
    case LlmStreamState::ErrorEvent: {
        // The server reported this error inside the stream, so its class and text come from the
        // event and not from an HTTP status.
        const LlmHttpError mapped = mapStreamErrorEvent(stream.errorEvent);
        *errorClass = mapped.errorClass;
        *text = mapped.text;
        return true;
    }
    case LlmStreamState::LineTooLong:
        *errorClass = QStringLiteral("reply_too_large");
        *text = LLMChart::tr("Reply too large: one line of the stream passed %1 MB")
                    .arg(stream.maxLineBytes / (1024 * 1024));
        return true;
    case LlmStreamState::ReplyTooLarge:
        *errorClass = QStringLiteral("reply_too_large");
        *text = LLMChart::tr("Reply too large: the reply passed %1 characters").arg(stream.maxReplyChars);
        return true;
    }
    return false;
}

} // namespace

LLMChart::LLMChart(QObject *parent)
    : QObject(parent)
    , m_baseUrl(platformBaseUrl())
    , m_network(new QNetworkAccessManager(this))
{
}

// A blank address selects the platform's. That one may be empty too when none is configured, and
// sendRequest then refuses to send.
void LLMChart::setBaseUrl(const QString &url)
{
    m_baseUrl = url.trimmed().isEmpty() ? platformBaseUrl() : url.trimmed();
}

void LLMChart::setApiKey(const QString &key)
{
    m_apiKey = key.trimmed();
}

// A blank name is ignored and the previous channel stays, so log entries and token costs keep a
// name to be filed under.
void LLMChart::setChannel(const QString &channel)
{
    if (!channel.trimmed().isEmpty())
        m_channel = channel.trimmed();
}

void LLMChart::setConversationId(const QString &id)
{
    m_conversationId = id.trimmed();
}

// A base ending in "/compatible-mode/v1/" loses its slash and gets "/chat/completions"; a bare
// host gets "/v1/chat/completions". The slash must go first, or the "/v1" end would not be
// recognised and would appear twice.
QString LLMChart::endpointUrl(const QString &baseUrl)
{
    QString url = baseUrl;
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url + (url.endsWith(QLatin1String("/v1")) ? QStringLiteral("/chat/completions")
                                                     : QStringLiteral("/v1/chat/completions"));
}

int LLMChart::timeoutIntervalMs(const LlmRequestOptions &options)
{
    return options.timeoutMs < 1 ? defaultTimeoutMs() : options.timeoutMs;
}

QString LLMChart::timeoutText(int intervalMs)
{
    return tr("Request Timed Out (%1s)").arg(wholeSeconds(intervalMs));
}

// With maxTokens 4096 this is (4096 + 65536) * 8 = 557056 characters; with no limit set it is
// (1048576 + 65536) * 8 = 8912896. The sum is done in 64 bits because a large token limit times
// eight would overflow an int.
qint64 LLMChart::replyCharLimit(const LlmRequestOptions &options)
{
    const qint64 tokens = options.maxTokens > 0 ? options.maxTokens : unsetOutputTokens;
    return (tokens + reasoningMarginTokens) * charsPerToken;
}

// The mark is removed at two levels, on the tool and on its function. Entries that are not objects
// are dropped, and the caller's array stays as it was.
QJsonArray LLMChart::sanitizeTools(const QJsonArray &tools)
{
    QJsonArray out;
    for (const QJsonValue &value : tools) {
        if (!value.isObject())
            continue;
        QJsonObject tool = value.toObject();
        tool.remove(QStringLiteral("for_agent"));
        QJsonObject function = tool.value(QStringLiteral("function")).toObject();
        if (!function.isEmpty()) {
            function.remove(QStringLiteral("for_agent"));
            // The function object is a copy, so the cleaned one has to be put back into the tool.
            tool.insert(QStringLiteral("function"), function);
        }
        out.append(tool);
    }
    return out;
}

void LLMChart::cancel()
{
    QNetworkReply *reply = m_currentReply;
    // Cleared before the abort, because abort() can run onFinished, and with it the caller's
    // handlers, before it returns. Clearing it afterwards could wipe out a request that such a
    // handler has just started.
    m_currentReply = nullptr;
    if (reply && reply->isRunning())
        reply->abort();
}

// responseReceived goes first: a replyReceived handler may start the next request, and observers
// should have seen this answer before that.
void LLMChart::emitReply(const QJsonObject &reply, bool success)
{
    emit responseReceived(reply, success);
    emit replyReceived(reply, success);
}

// For requests refused before anything is sent: both reply signals are emitted, but there is no
// requestSent and no log entry.
void LLMChart::finishEarly(const QString &text)
{
    emitReply(makeErrorReply(text, 0, QString()), false);
}

void LLMChart::sendRequest(const QJsonArray &messages, const QString &model, const QJsonArray &tools,
                           const QString &toolChoice, const QString &purposeText)
{
    // Runs before the checks, so even a call that is refused below ends the request still running.
    // That one reports its own cancellation.
    cancel();
    if (m_apiKey.isEmpty() || m_baseUrl.isEmpty()) {
        finishEarly(tr("API Key or URL is empty"));
        return;
    }
    if (messages.isEmpty()) {
        finishEarly(tr("messages is null"));
        return;
    }
    QJsonObject body{{QStringLiteral("model"), model},
                     {QStringLiteral("messages"), messages},
                     {QStringLiteral("stream"), m_stream}};
    // Asks the server to send the token counts with the stream; onFinished needs them to record
    // the cost.
    if (m_stream)
        body.insert(QStringLiteral("stream_options"), QJsonObject{{QStringLiteral("include_usage"), true}});
    if (!tools.isEmpty()) {
        body.insert(QStringLiteral("tools"), sanitizeTools(tools));
        // An empty result means the field is left out of the body altogether, not sent as an empty
        // string.
        const QString choice = normalizeToolChoice(m_baseUrl, model, toolChoice, true);
        if (!choice.isEmpty())
            body.insert(QStringLiteral("tool_choice"), choice);
    }
    applyModelRequestOptions(body, m_baseUrl, model, !tools.isEmpty(), m_options);
    AiAgentLog::thinkingBegin(m_conversationId, m_channel, model);
    // Listeners and the log get the body as it is sent. The API key is not part of it; it travels
    // only in the header set below.
    emit requestSent(body);

    const QUrl url = QUrl(endpointUrl(m_baseUrl), QUrl::TolerantMode);
    AiAgentLog::logRequest(m_channel, url.toString(), body, purposeText, m_conversationId);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + m_apiKey.toUtf8());
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // A stream is read by a reader of its own: the manager's hand-over of every small chunk costs more than reading it.
    QNetworkReply *reply = m_stream ? static_cast<QNetworkReply *>(new LlmStreamReply(request, payload, this))
                                    : m_network->post(request, payload);
    m_currentReply = reply;

    // The handlers hold the state by shared pointer, since they run after this function has
    // returned. It lives until the last of their connections goes away with the reply and its
    // timers.
    auto state = std::make_shared<RequestState>();
    state->elapsed.start();
    state->streaming = m_stream;
    state->model = model;
    state->stream.maxReplyChars = replyCharLimit(m_options);
    // A whole body is JSON: its text may take six bytes a character.
    state->rawLimit = state->stream.maxReplyChars * 6 + state->stream.maxLineBytes;
    const int interval = timeoutIntervalMs(m_options);
    // The timers are children of the reply and are destroyed with it, so neither can fire with a
    // dangling reply pointer.
    state->timer = new QTimer(reply);
    state->timer->setSingleShot(true);
    connect(state->timer, &QTimer::timeout, this, [this, reply, state, interval] { onTimeout(reply, *state, interval); });
    if (m_stream) {
        // A stream is bounded by its silences only: a model on the user's own machine may read a long prompt for
        // minutes before its first byte, and a reply that keeps coming is never cut.
        const AiServiceSettings &service = AiServiceSettings::current();
        // A setting of 0 or less does not switch the limit off; the request's own time-out takes
        // its place, both here and for the idle limit.
        state->firstByteMs = service.streamFirstByteMs > 0 ? service.streamFirstByteMs : interval;
        state->idleMs = service.streamIdleMs > 0 ? service.streamIdleMs : interval;
        state->stallTimer = new QTimer(reply);
        state->stallTimer->setSingleShot(true);
        connect(state->stallTimer, &QTimer::timeout, this, [this, reply, state] { onStall(reply, *state); });
        // Started at once, so the first-byte limit also covers the time spent connecting and
        // sending the prompt. The whole-request timer exists for a stream too but is never
        // started.
        state->stallTimer->start(state->firstByteMs);
        emit streamWaiting(tr("Waiting for the model's first byte (at most %1 s)…").arg(wholeSeconds(state->firstByteMs)));
    } else {
        state->timer->start(interval);
    }
    // Also without streaming, so that a body past its bound ends the request instead of filling memory.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, state] { onData(reply, *state); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, state] { onFinished(reply, *state); });
}

// The buffer belongs to the request and not to the call, so an event split across two reads can be
// completed by the next one. Only onFinished passes atEnd as true, when nothing more can follow.
// Several events in one read lead to at most one signal for text and one for reasoning.
void LLMChart::takeStreamBytes(const QByteArray &bytes, RequestState &state, bool atEnd)
{
    state.sseBytes += bytes.size();
    state.buffer.append(bytes);
    QString contentDelta, reasoningDelta;
    state.stream.consumeSseLines(state.buffer, atEnd, contentDelta, reasoningDelta);
    if (!contentDelta.isEmpty())
        emit streamContentDelta(contentDelta);
    if (!reasoningDelta.isEmpty()) {
        AiAgentLog::thinkingDelta(m_conversationId, reasoningDelta);
        emit streamReasoningDelta(reasoningDelta);
    }
}

// Only for streamed requests, as the stall timer is null otherwise. With the default settings the
// permitted silence drops from 600 s to 30 s at the first byte.
void LLMChart::noteBytes(RequestState &state)
{
    if (!state.gotBytes) {
        state.gotBytes = true;
        emit streamWaiting(tr("Receiving the reply (it ends after %1 s without data)…").arg(wholeSeconds(state.idleMs)));
    }
    // Starting a running timer restarts it, so each arrival grants the full idle time again.
    state.stallTimer->start(state.idleMs);
}

void LLMChart::onData(QNetworkReply *reply, RequestState &state)
{
    // Bytes of a cancelled or already failed request may still arrive; they must not reach the
    // listeners as part of a newer reply.
    if (reply != m_currentReply || state.done)
        return;
    if (state.streaming)
        noteBytes(state);
    // An error body is read whole at the finish, so its message and code are not lost.
    const bool consuming =
        state.streaming && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 400;
    // Nothing is read here, so bytesAvailable() is the size of the body so far and onFinished can
    // still take all of it. For maxTokens 4096 the limit is 557056 * 6 = 3342336 bytes plus the
    // longest permitted line.
    if (!consuming) {
        if (reply->bytesAvailable() > state.rawLimit) {
            const QJsonObject error = makeErrorReply(
                tr("Reply too large: the answer passed %1 MB").arg(state.rawLimit / (1024 * 1024)), 0,
                QStringLiteral("reply_too_large"));
            failRequest(reply, state, error, error,
                        QStringLiteral("elapsed_ms=%1 raw_bytes=%2 error_class=reply_too_large")
                            .arg(state.elapsed.elapsed()).arg(reply->bytesAvailable()));
        }
        return;
    }
    takeStreamBytes(reply->readAll(), state, false);
    // Checked after the deltas were emitted: text that arrived ahead of the fault is still shown,
    // and then the request fails.
    failOnStreamFault(reply, state);
}

void LLMChart::failOnStreamFault(QNetworkReply *reply, RequestState &state)
{
    QString errorClass, errorText;
    // done may have changed since onData tested it, because a listener of the delta signals can
    // cancel the request.
    if (state.done || !streamFaultError(state.stream, &errorClass, &errorText))
        return;
    const QJsonObject error = makeErrorReply(errorText, 0, errorClass);
    // What arrived is kept for the log only.
    failRequest(reply, state, error, state.stream.isEmpty() ? error : state.stream.completion(),
                QStringLiteral("elapsed_ms=%1 sse_bytes_total=%2 stream=true error_class=%3")
                    .arg(state.elapsed.elapsed()).arg(state.sseBytes).arg(errorClass));
}

void LLMChart::failRequest(QNetworkReply *reply, RequestState &state, const QJsonObject &error,
                           const QJsonObject &logBody, const QString &meta)
{
    // Must precede abort(), which leads to onFinished. With done set, that handler only cleans up
    // and deletes the reply; otherwise it would report a second outcome, "Request cancelled".
    state.done = true;
    state.timer->stop();
    if (state.stallTimer)
        state.stallTimer->stop();
    if (reply == m_currentReply)
        m_currentReply = nullptr;
    reply->abort();
    AiAgentLog::thinkingEnd(m_conversationId, QString());
    AiAgentLog::logResponse(m_channel, false, logBody, meta, m_conversationId);
    // Comes last, when the request is detached and logged, so a handler is free to send the next
    // request from here.
    emitReply(error, false);
}

void LLMChart::onStall(QNetworkReply *reply, RequestState &state)
{
    // A reply that has finished but whose finish handler has not run yet is left to onFinished,
    // which has the real result.
    if (state.done || !reply->isRunning())
        return;
    const bool first = !state.gotBytes;
    const int ms = first ? state.firstByteMs : state.idleMs;
    const QString text = first ? tr("No reply from the model within %1 s").arg(wholeSeconds(ms))
                               : tr("The model sent nothing for %1 s").arg(wholeSeconds(ms));
    const QJsonObject error = makeErrorReply(text, 0, QStringLiteral("stall_timeout"));
    failRequest(reply, state, error, state.stream.isEmpty() ? error : state.stream.completion(),
                QStringLiteral("elapsed_ms=%1 sse_bytes_total=%2 error_class=stall_timeout stall=%3 stall_ms=%4")
                    .arg(state.elapsed.elapsed()).arg(state.sseBytes)
                    .arg(first ? QStringLiteral("first_byte") : QStringLiteral("between_bytes")).arg(ms));
}

// Only whole-body requests get here, since their timer alone is started. Nothing of the body has
// been read, so the error itself is what goes to the log.
void LLMChart::onTimeout(QNetworkReply *reply, RequestState &state, int intervalMs)
{
    if (state.done || !reply->isRunning())
        return;
    const QJsonObject error = makeErrorReply(timeoutText(intervalMs), 0, QStringLiteral("timeout"));
    failRequest(reply, state, error, error,
                QStringLiteral("elapsed_ms=%1 error_class=timeout timeout_ms=%2").arg(state.elapsed.elapsed()).arg(intervalMs));
}

void LLMChart::onFinished(QNetworkReply *reply, RequestState &state)
{
    state.timer->stop();
    if (state.stallTimer)
        state.stallTimer->stop();
    if (reply == m_currentReply)
        m_currentReply = nullptr;
    // The one place where a reply is released, which is why it stands before the done test: failed
    // requests pass through here too. Deletion is deferred because the reply is still emitting its
    // signal.
    reply->deleteLater();
    if (state.done)
        return;
    state.done = true;
    const qint64 elapsed = state.elapsed.elapsed();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError networkError = reply->error();
    // failRequest sets done before it aborts, so this is an abort from elsewhere, such as
    // cancel(). The error has an empty class, and any partial text is dropped.
    if (networkError == QNetworkReply::OperationCanceledError) {
        AiAgentLog::thinkingEnd(m_conversationId, QString());
        const QJsonObject error = makeErrorReply(tr("Request cancelled"), 0, QString());
        AiAgentLog::logResponse(m_channel, false, error,
                                QStringLiteral("elapsed_ms=%1 http_status=%2").arg(elapsed).arg(status),
                                m_conversationId);
        emitReply(error, false);
        return;
    }
    // For an error status or a whole body this is the entire answer. For a good stream it is only
    // the tail that onData has not taken.
    const QByteArray data = reply->readAll();
    const QString networkErrorText = networkError != QNetworkReply::NoError ? reply->errorString() : QString();

    QJsonObject replyObject;
    bool parsed = false;
    if (state.streaming) {
        // Called even when no bytes are left, because an unfinished last line may still wait in
        // the buffer.
        takeStreamBytes(data, state, true);
        if (!state.stream.isEmpty()) {
            replyObject = state.stream.completion();
            parsed = true;
        }
    }
    // Reached by whole bodies and by streams that produced nothing, such as an error status
    // answered with plain JSON. A JSON array or bare value does not count as parsed.
    if (!parsed) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
        if (parseError.error == QJsonParseError::NoError && doc.isObject()) {
            replyObject = doc.object();
            parsed = true;
        }
    }
    const QString measure = QStringLiteral("elapsed_ms=%1 http_status=%2 raw_bytes=%3 sse_bytes_total=%4 stream=%5")
                                .arg(elapsed).arg(status).arg(data.size()).arg(state.sseBytes)
                                .arg(state.streaming ? QStringLiteral("true") : QStringLiteral("false"));
    const QString networkNote = networkErrorText.isEmpty() ? QString() : QStringLiteral(" network_error=%1").arg(networkErrorText);
    // A stream that broke, that the connection cut, or that ended before the server marked its end
    // (no [DONE], no finish reason, or half an event last) is not a complete answer, whatever it delivered.
    QString brokenClass, brokenText;
    const LlmStreamState &stream = state.stream;
    // Looks for the most specific cause first: a fault in the stream itself, then the network
    // error, then a missing end mark. The call in the condition fills both strings when it finds a
    // fault, so the block below runs only without one. Error statuses are left to mapHttpError.
    if (state.streaming && status < 400 && !streamFaultError(stream, &brokenClass, &brokenText)) {
        if (!networkErrorText.isEmpty()) {
            brokenClass = QStringLiteral("network_error");
            brokenText = stream.isEmpty() ? networkErrorText : cutText(stream, networkErrorText);
        } else if (stream.lastEventCut || (!stream.isEmpty() && !stream.endedCleanly())) {
            brokenClass = QStringLiteral("network_error");
            brokenText = cutText(stream, tr("the stream ended before its end mark"));
        }
    }
    const bool streamCut = !brokenClass.isEmpty();

    // A whole body that parses is accepted even if the network layer reported an error; the error
    // is then only noted in the log line. For a stream the same error has already set streamCut.
    if (status < 400 && parsed && !streamCut) {
        QString reasoning = reasoningContentOf(replyObject);
        if (reasoning.isEmpty() && state.streaming)
            reasoning = state.stream.reasoningContent;
        AiAgentLog::thinkingEnd(m_conversationId, reasoning);
        // Done before the counts are read below, so the tokens of a stream are recorded even when
        // its completion object has no usage.
        if (state.streaming && replyObject.value(QStringLiteral("usage")).toObject().isEmpty()
            && !state.stream.usage.isEmpty())
            replyObject.insert(QStringLiteral("usage"), state.stream.usage);
        replyObject.insert(QStringLiteral("elapsed_ms"), elapsed);
        int prompt = 0, completion = 0, total = 0;
        if (extractUsageCounts(replyObject.value(QStringLiteral("usage")).toObject(), &prompt, &completion, &total)) {
            // Some usage objects give only a total. It is booked as prompt tokens, so a total of
            // 900 is recorded as 900 and 0 and not lost.
            if (prompt == 0 && completion == 0 && total > 0)
                prompt = total;
            if (prompt > 0 || completion > 0)
                TokenCostTracker::instance()->recordUsage(state.model, prompt, completion, m_channel);
        }
        AiAgentLog::logResponse(m_channel, true, replyObject, measure + networkNote, m_conversationId);
        emitReply(replyObject, true);
        return;
    }

    AiAgentLog::thinkingEnd(m_conversationId, QString());
    QString errorClass, errorText;
    if (streamCut) {
        errorClass = brokenClass;
        errorText = brokenText;
    } else if (status >= 400) {
        QJsonObject errorBody = parsed ? replyObject : QJsonDocument::fromJson(data).object();
        // An error status may also be answered with a stream event; its error object then supplies
        // the message.
        if (errorBody.isEmpty())
            errorBody = state.stream.errorEvent;
        const LlmHttpError mapped = mapHttpError(status, errorBody);
        errorClass = mapped.errorClass;
        errorText = mapped.text;
    } else if (!networkErrorText.isEmpty()) {
        errorClass = QStringLiteral("network_error");
        errorText = networkErrorText;
    } else if (!state.streaming) {
        errorClass = QStringLiteral("parse_error");
        errorText = tr("JSON parse error");
    } else {
        errorClass = QStringLiteral("empty_stream");
        // Here the status was no error and the network reported none, yet no content came. The
        // byte count decides between data that could not be used and no data at all.
        errorText = state.sseBytes > 0 ? tr("Unparseable stream response") : tr("Empty stream response");
    }
    QString meta = measure + QStringLiteral(" error_class=%1").arg(errorClass) + networkNote;
    // The preview shows only what was unread at the end, so for a stream that was being consumed
    // it is the tail and not the whole reply.
    if (!data.isEmpty())
        meta += QStringLiteral("\n[raw response preview]\n%1").arg(AiAgentLog::oneLine(QString::fromUtf8(data), 2000));
    const QJsonObject error = makeErrorReply(errorText, 0, errorClass);
    // The part of a cut stream that did arrive is kept for the log only.
    AiAgentLog::logResponse(m_channel, false, state.streaming && !state.stream.isEmpty() ? state.stream.completion() : error,
                            meta, m_conversationId);
    emitReply(error, false);
}
