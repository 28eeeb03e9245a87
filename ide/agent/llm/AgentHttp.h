#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// How long one exchange with an outside service may take, how large its reply
// may grow, and the texts its time-out and oversized reply are told in.
struct AgentHttpLimits
{
    int timeoutMs = 30000;  // 0: no time-out
    qint64 maxReplyBytes = 16 * 1024 * 1024;
    QString timedOutText = QStringLiteral("HTTP request timed out");
    QString tooLargeText = QStringLiteral("HTTP response too large");
};

struct AgentHttpResult
{
    enum class Failure { None, TimedOut, TooLarge, Network, Cancelled };
    Failure failure = Failure::None;
    int status = 0;
    int networkError = 0;  // the reply's QNetworkReply::NetworkError when it ended by itself
    // Also kept for a Network failure: an error status's body names the cause.
    QByteArray body;
    // The limits' text for a time-out or an oversized reply, else the network's own.
    QString errorText;

    bool ok() const { return failure == Failure::None; }
};

// One HTTP exchange of the assistant with an outside service (an MCP plug-in,
// the panel runtime's gateway, a model endpoint's connection test). It starts
// at once and ends exactly once with finished: answered, failed, timed out,
// cut off past the size cap, or cancelled. Destroying it before then aborts
// the request without a signal.
class AgentHttpExchange : public QObject
{
    Q_OBJECT
public:
    // The manager must outlive the exchange.
    AgentHttpExchange(QNetworkAccessManager *network, const QNetworkRequest &request, const QByteArray &verb,
                      const QByteArray &body, const AgentHttpLimits &limits, QObject *parent = nullptr);
    ~AgentHttpExchange() override;

    bool isFinished() const { return m_finished; }
    const AgentHttpResult &result() const { return m_result; }
    void cancel();
    // Waits for the end in a nested event loop; on the GUI thread inside the
    // chat panes' nested-loop guard, so the chat shows the wait and its Stop can cancel.
    const AgentHttpResult &wait();

signals:
    void finished();

private:
    void onProgress(qint64 received, qint64 total);
    void onReplyFinished();
    void end(AgentHttpResult::Failure failure, const QString &text);

    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    AgentHttpLimits m_limits;
    AgentHttpResult m_result;
    bool m_finished = false;
};

namespace AgentHttp {

// One blocking exchange on a manager of its own, waited for as AgentHttpExchange::wait does.
AgentHttpResult exchange(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
                         const AgentHttpLimits &limits);

} // namespace AgentHttp
