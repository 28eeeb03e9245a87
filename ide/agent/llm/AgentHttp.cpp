/*
 * Runs a single HTTP request to a bounded end and keeps the outcome in one result. The request
 * starts in the constructor; after that the reply's finish, the timer, the size check and cancel
 * all lead to end, where the first to arrive decides and later ones are ignored. Callers either
 * listen for finished or block in wait, which spins an event loop until that signal.
 * AgentHttp::exchange wraps the blocking way with a network manager of its own.
 */
#include "AgentHttp.h"

#include <agent/ChartNestedLoopGuard.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <memory>

AgentHttpExchange::AgentHttpExchange(QNetworkAccessManager *network, const QNetworkRequest &request,
                                     const QByteArray &verb, const QByteArray &body, const AgentHttpLimits &limits,
                                     QObject *parent)
    : QObject(parent), m_limits(limits)
{
    if (verb == "GET")
        m_reply = network->get(request);
    else if (verb == "POST")
        m_reply = network->post(request, body);
    else
        m_reply = network->sendCustomRequest(request, verb, body);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &AgentHttpExchange::onProgress);
    connect(m_reply, &QNetworkReply::finished, this, &AgentHttpExchange::onReplyFinished);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { end(AgentHttpResult::Failure::TimedOut, m_limits.timedOutText); });
    // With a limit of 0 the timer never starts, and only the reply, the size cap or cancel can end
    // the exchange.
    if (m_limits.timeoutMs > 0)
        m_timer.start(m_limits.timeoutMs);
}

AgentHttpExchange::~AgentHttpExchange()
{
    if (m_reply) {
        // abort makes the reply emit finished at once, so the connections go first; otherwise the
        // slot would run on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void AgentHttpExchange::cancel()
{
    end(AgentHttpResult::Failure::Cancelled, QString());
}

const AgentHttpResult &AgentHttpExchange::wait()
{
    // The guard counts the GUI thread's nested loops only.
    std::unique_ptr<ChartNestedLoopScope> nested;
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        nested = std::make_unique<ChartNestedLoopScope>();
    // finished is emitted once, so a loop entered after the end would never quit.
    if (!m_finished) {
        QEventLoop loop;
        connect(this, &AgentHttpExchange::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_result;
}

void AgentHttpExchange::onProgress(qint64 received, qint64 total)
{
    // A declared length past the cap ends the exchange before its body arrives.
    if (received > m_limits.maxReplyBytes || total > m_limits.maxReplyBytes)
        end(AgentHttpResult::Failure::TooLarge, m_limits.tooLargeText);
}

void AgentHttpExchange::onReplyFinished()
{
    if (m_finished || !m_reply)
        return;
    // Status and body are read before end, which gives the reply up.
    m_result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_result.body = m_reply->readAll();
    m_result.networkError = int(m_reply->error());
    if (m_reply->error() == QNetworkReply::NoError)
        end(AgentHttpResult::Failure::None, QString());
    else
        end(AgentHttpResult::Failure::Network, m_reply->errorString());
}

void AgentHttpExchange::end(AgentHttpResult::Failure failure, const QString &text)
{
    if (m_finished)
        return;
    // Set before anything else, so that a call coming in while the reply is torn down returns at
    // once.
    m_finished = true;
    m_timer.stop();
    m_result.failure = failure;
    m_result.errorText = text;
    if (m_reply) {
        // An exchange cut short has not been through onReplyFinished, but its headers may already
        // have brought a status.
        if (m_result.status == 0)
            m_result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_reply->disconnect(this);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // Emitted last, when the result is complete and the reply released.
    emit finished();
}

namespace AgentHttp {

AgentHttpResult exchange(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
                         const AgentHttpLimits &limits)
{
    // Declared before the call, so it is destroyed after it, as the exchange requires of its
    // manager.
    QNetworkAccessManager network;
    AgentHttpExchange call(&network, request, verb, body, limits);
    return call.wait();
}

} // namespace AgentHttp
