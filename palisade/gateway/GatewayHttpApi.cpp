// The runtime's HTTP API: routes, what each sends to the engine, and the
// answers written back by request id.

#include "NetGateway.h"

#include <palisade/engine/ElementText.h>
#include <palisade/engine/Session.h>
#include <palisade/shell/RuntimeLog.h>

#include <QDateTime>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

namespace Hmi {

namespace {

const QString kJsonType = QStringLiteral("application/json; charset=utf-8");

bool isPost(const HttpRequest &request)
{
    return request.method == QLatin1String("POST");
}

// The body as a JSON object; false when it is none (also when empty).
bool jsonBody(const HttpRequest &request, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

// A member as text; anything but a string counts as empty.
QString textMember(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

// The screen as a display sees it: no code, and a password input's value as its dots.
QJsonObject screenForDisplays(const QVariantMap &screen)
{
    QJsonObject object = QJsonObject::fromVariantMap(screen);
    object.remove(QStringLiteral("scripts"));
    QJsonArray elements;
    for (const QVariant &view : screen.value(QStringLiteral("elements")).toList()) {
        QJsonObject element = QJsonObject::fromVariantMap(displayedView(view.toMap()));
        element.remove(QStringLiteral("scripts"));
        element.remove(QStringLiteral("actions"));
        element.remove(QStringLiteral("source"));
        elements.append(element);
    }
    // Put back only where the screen had the member, so that a result without elements does not
    // gain an empty list.
    if (object.contains(QStringLiteral("elements")))
        object.insert(QStringLiteral("elements"), elements);
    return object;
}

} // namespace

// A block that has run out is removed when its key is next asked about; no timer clears the table.
bool NetGateway::loginBlocked(const QString &key)
{
    const qint64 now = m_clock.elapsed();
    const auto it = m_loginBlockedUntil.constFind(key);
    if (it == m_loginBlockedUntil.constEnd())
        return false;
    if (now < *it)
        return true;
    m_loginBlockedUntil.remove(key);
    return false;
}

// Counts failures per share key in a sliding window. A success clears the failures gathered so far
// but does not lift a block already set.
void NetGateway::noteLoginResult(const PendingHttp &attempt, bool ok)
{
    const QString &key = attempt.shareKey;
    if (ok) {
        m_loginFailures.remove(key);
        return;
    }
    const qint64 now = m_clock.elapsed();
    QList<qint64> &failures = m_loginFailures[key];
    failures.append(now);
    // The list is in time order, so the old failures are all at the front. One exactly
    // kLoginWindowMs old still counts.
    while (!failures.isEmpty() && now - failures.first() > kLoginWindowMs)
        failures.removeFirst();
    if (failures.size() >= kLoginFailureLimit) {
        // The count starts afresh once the block is set. Attempts that route turns away with 429
        // never reach the engine, so they are not counted here and do not prolong the block.
        m_loginBlockedUntil.insert(key, now + kLoginWindowMs);
        m_loginFailures.remove(key);
        logWarn(QStringLiteral("HTTP login attempts from %1 refused for 60 s after %2 failures")
                    .arg(attempt.peer)
                    .arg(kLoginFailureLimit));
    }
}

// Paths are matched by prefix and the first match wins, so a longer path must stand before the
// shorter one it begins with: "/api/audit/export" before "/api/audit", "/api/alarms/ack" before
// "/api/alarms". A new route placed below its own prefix would never be reached.
void NetGateway::route(QTcpSocket *socket, const HttpRequest &r)
{
    const QString &p = r.path;
    if (p == QLatin1String("/") || p == QLatin1String("/index.html")) {
        serveStatic(socket, p);
        return;
    }
    auto starts = [&p](const char *prefix) { return p.startsWith(QLatin1String(prefix)); };
    auto rest = [&p](const char *prefix) { return p.mid(int(qstrlen(prefix))); };
    auto ownOrigin = [&]() {
        // A request without an Origin header gives an empty text here, which allowsOrigin accepts.
        return m_hosts.allowsOrigin(QString::fromLatin1(r.headers.value("origin")), socket->localAddress());
    };
    // Operations change the runtime's state: a plain link or a foreign page
    // must not trigger them.
    auto operationAllowed = [&]() {
        // On a refusal the error answer is already written when this returns false, so the caller
        // must send nothing more.
        if (!isPost(r)) {
            respondError(socket, 405, QStringLiteral("POST required"));
            return false;
        }
        if (!ownOrigin()) {
            respondError(socket, 403, QStringLiteral("origin not allowed"));
            return false;
        }
        return true;
    };
    auto query = [&](DataQueryType type, const QString &text, const QStringList &params) {
        sendQuery(socket, r, type, text, params);
    };
    auto event = [&](UiEventType type, const QString &elementId, const QVariant &value) {
        sendEvent(socket, r, type, elementId, value);
    };
    // Names of URL parameters, not values: sendQuery looks each one up in the request and passes
    // on what it finds, an empty text for one that is missing.
    const QStringList range = {QStringLiteral("from"), QStringLiteral("to")};
    const QString id = r.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);

    if (starts("/api/health")) {
        query(QueryHealth, QString(), {});
    } else if (starts("/api/diag")) {
        query(QueryDiag, QString(), {});
    } else if (starts("/api/hmi/done")) {
        // The pack path travels in the event's elementId, as UiReloadFrom has no element. Without
        // a configured path the folder under the system's temporary directory is used.
        if (operationAllowed())
            event(UiReloadFrom,
                  packPath.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("QuorvantisHMI/HMI")) : packPath,
                  QVariant());
    } else if (starts("/api/reload")) {
        if (operationAllowed())
            event(UiReload, QString(), QVariant());
    } else if (starts("/api/index")) {
        query(QueryIndex, QString(), {});
    } else if (starts("/api/theme")) {
        query(QueryTheme, QString(), {});
    } else if (starts("/api/catalog")) {
        query(QueryCatalog, QString(), {});
    } else if (starts("/api/session")) {
        query(QuerySession, QString(), {});
    } else if (starts("/api/login") || starts("/api/transfer")) {
        const bool login = starts("/api/login");
        if (!isPost(r)) {
            respondError(socket, 405, QStringLiteral("POST required"));
            return;
        }
        // A foreign page's attempts would count against the operator's own address.
        if (!ownOrigin()) {
            respondError(socket, 403, QStringLiteral("origin not allowed"));
            return;
        }
        QJsonObject body;
        if (!jsonBody(r, &body)) {
            respondError(socket, 400, QStringLiteral("invalid JSON body"));
            return;
        }
        // Login and transfer unlock share one count per key, so failures at either block both. The
        // check comes after the method, origin and body checks, and a request that fails those is
        // not counted as an attempt.
        if (loginBlocked(r.from.key)) {
            respondError(socket, 429, QStringLiteral("too many attempts"));
            return;
        }
        if (login) {
            QString secret = textMember(body, "secret");
            // "pin" is read when "secret" is missing, empty or not a string.
            if (secret.isEmpty())
                secret = textMember(body, "pin");
            event(UiLogin, textMember(body, "user"), secret);
        } else {
            event(UiUnlock, QString(), textMember(body, "password"));
        }
    } else if (starts("/api/logout")) {
        if (operationAllowed())
            event(UiLogout, QString(), QVariant());
    } else if (starts("/api/locales")) {
        query(QueryLocales, QString(), {});
    } else if (starts("/api/audit/export")) {
        query(QueryAuditExport, QString(), range);
    } else if (starts("/api/audit")) {
        query(QueryAudit, QString(),
              range + QStringList{QStringLiteral("user"), QStringLiteral("action"), QStringLiteral("q"),
                                  QStringLiteral("limit")});
    } else if (starts("/api/reports/")) {
        QString text = rest("/api/reports/");
        // The suffix is optional: "/api/reports/shift.csv" and "/api/reports/shift" both ask for
        // "shift".
        if (text.endsWith(QLatin1String(".csv")))
            text.chop(4);
        query(QueryReportExport, text, range);
    } else if (starts("/api/reports")) {
        query(QueryReports, QString(), {});
    } else if (starts("/api/trends/")) {
        // For "/api/trends/boiler/export.csv" the tail is "boiler/export.csv", the slash is at 6,
        // the id is "boiler" and the rest begins with "export", so the CSV is asked for. For
        // "/api/trends/boiler" there is no slash, and the whole tail is the id.
        const QString tail = rest("/api/trends/");
        const int slash = tail.indexOf(QLatin1Char('/'));
        const QString trendId = slash < 0 ? tail : tail.left(slash);
        const bool exportCsv = slash >= 0 && tail.mid(slash + 1).startsWith(QLatin1String("export"));
        query(exportCsv ? QueryTrendExport : QueryTrend, trendId, range);
    } else if (starts("/api/recipes/load")) {
        if (operationAllowed())
            event(UiRecipeLoad, id, QVariant());
    } else if (starts("/api/recipes/save")) {
        if (operationAllowed())
            event(UiRecipeSave, id, QVariant());
    } else if (starts("/api/write/retry")) {
        if (operationAllowed())
            event(UiRetryWrite, QString(), QVariant());
    } else if (starts("/api/alarms/ack")) {
        if (operationAllowed())
            event(UiAck, id, QVariant());
    } else if (starts("/api/alarms/history")) {
        query(QueryAlarmHistory, QString(), {QStringLiteral("severity"), QStringLiteral("group")});
    } else if (starts("/api/alarms")) {
        query(QueryAlarms, QString(), {});
    } else if (starts("/api/connections")) {
        query(QueryConnections, QString(), {});
    } else if (starts("/api/tags")) {
        query(QueryTags, QString(), {});
    } else if (starts("/api/screens/")) {
        query(QueryScreen, rest("/api/screens/"), {});
    } else if (starts("/scene/")) {
        serveDrawing(socket, rest("/scene/"));
    } else if (starts("/res/")) {
        query(QueryResource, rest("/res/"), {});
    } else {
        serveStatic(socket, p);
    }
}

// "<key>/<element id>.png": the drawing the channel of that key shows, as pixels. It is drawn on a
// worker thread, so a large drawing does not hold up this thread, which may run the window too.
void NetGateway::serveDrawing(QTcpSocket *socket, const QString &path)
{
    // For "k1/e5.png" the slash is at 2, the key is "k1" and prepare gets "e5". Without a slash
    // the key and the element id are both empty, the suffix test fails and the answer is 404.
    const int slash = path.indexOf(QLatin1Char('/'));
    const QString key = path.left(qMax(0, slash));
    QString elementId = slash < 0 ? QString() : path.mid(slash + 1);
    DrawingJob job;
    QByteArray png;
    if (!elementId.endsWith(QLatin1String(".png"))
        || !m_drawings.prepare(key, elementId.left(elementId.size() - 4), QDateTime::currentMSecsSinceEpoch(), &job, &png)) {
        respondError(socket, 404, QStringLiteral("drawing not found"));
        return;
    }
    elementId.chop(4);
    // prepare gave the finished picture, so nothing is drawn.
    if (!png.isEmpty()) {
        respond(socket, 200, QStringLiteral("image/png"), png, kPicturePolicy);
        return;
    }
    auto *drawn = new QFutureWatcher<QByteArray>(this);
    // The client may leave while the worker draws. The guarded pointer is then null and no answer
    // is written, but the picture is still remembered for the next request.
    const QPointer<QTcpSocket> guarded(socket);
    connect(drawn, &QFutureWatcher<QByteArray>::finished, this, [this, drawn, guarded, key, elementId, job]() {
        const QByteArray picture = drawn->result();
        drawn->deleteLater();
        m_drawings.remember(key, elementId, job, picture);
        if (guarded)
            respond(guarded, 200, QStringLiteral("image/png"), picture, kPicturePolicy);
    });
    // Set after the connect, so that a drawing finished at once cannot have its signal missed. The
    // finished handler runs on the gateway's thread, so m_drawings is not touched by the worker
    // there.
    drawn->setFuture(QtConcurrent::run(&SceneDrawings::rasterise, job));
}

void NetGateway::sendQuery(QTcpSocket *socket, const HttpRequest &request, DataQueryType type, const QString &text,
                           const QStringList &params)
{
    DataQuery query;
    query.requestId = ++queryRequestCounter;
    query.type = type;
    query.channel = QStringLiteral("net");
    query.target = text;
    for (const QString &name : params)
        query.params.insert(name, request.query.queryItemValue(name, QUrl::FullyDecoded));
    // Entered before the signal goes out: a receiver connected directly may answer within the
    // emit, and onDataQueryFinished drops an answer whose id is not in the table.
    pendingQueries.insert(query.requestId, PendingHttp{socket, request.peer, int(type), request.from.key});
    emit dataQueryRequested(query);
}

void NetGateway::sendEvent(QTcpSocket *socket, const HttpRequest &request, UiEventType type,
                           const QString &elementId, const QVariant &value)
{
    // The request numbers come from the same counter as the WebSocket displays' events. The
    // channel "net" marks the event as an HTTP one, so that onUiEventFinished looks for it in
    // pendingUiEvents. As with queries, the entry is made before the emit.
    UiEvent event;
    event.requestId = ++uiRequestCounter;
    event.type = type;
    event.channel = QStringLiteral("net");
    event.elementId = elementId;
    event.value = value;
    event.account = request.from.account;
    pendingUiEvents.insert(event.requestId, PendingHttp{socket, request.peer, int(type), request.from.key});
    emit uiEventRequested(event);
}

// Removes the entry whether or not its client is still there, so a request whose client left does
// not stay in the table. The socket in the entry may be null afterwards, and callers check it
// before they answer.
void NetGateway::takePending(QHash<quint64, PendingHttp> &table, quint64 requestId, PendingHttp *entry)
{
    *entry = table.take(requestId);
    if (auto *tcp = qobject_cast<QTcpSocket *>(entry->socket.data()))
        forgetHttp(tcp);
}

void NetGateway::onDataQueryFinished(const DataQueryResult &result)
{
    if (!pendingQueries.contains(result.requestId))
        return;
    PendingHttp entry;
    takePending(pendingQueries, result.requestId, &entry);
    QIODevice *socket = entry.socket.data();
    if (!socket)
        return;
    if (!result.ok) {
        if (result.errorText == kLoginRequiredError) {
            respondError(socket, 401, result.errorText);
            return;
        }
        // A failed screen or resource query is answered as not found, other failures as a server
        // error.
        const bool notFound = result.type == QueryScreen || result.type == QueryResource;
        respondError(socket, notFound ? 404 : 500, result.errorText);
        return;
    }
    switch (result.type) {
    case QueryAuditExport:
        respondCsv(socket, QStringLiteral("audit.csv"), result.result.toString());
        break;
    case QueryReportExport:
    case QueryTrendExport: {
        QString name = result.target;
        // The target becomes a file name, and some systems allow no colon in one: "line:1" is
        // offered as "line_1.csv".
        name.replace(QLatin1Char(':'), QLatin1Char('_'));
        respondCsv(socket, name + QStringLiteral(".csv"), result.result.toString());
        break;
    }
    case QueryResource:
        respond(socket, 200, contentTypeFor(result.target), result.result.toByteArray(), kPicturePolicy);
        break;
    case QueryScreen:
        respondJson(socket, 200, screenForDisplays(result.result.toMap()));
        break;
    case QuerySession:
    case QueryHealth:
    case QueryIndex:
    case QueryTheme:
    case QueryCatalog:
    case QueryLocales:
    case QueryDiag:
    case QueryTrend:
        respondJson(socket, 200, QJsonObject::fromVariantMap(result.result.toMap()));
        break;
    // The remaining types answer with a list, sent under "items". A new query type whose result is
    // a map needs a case above: read as a list here, it would come out empty.
    default:
        respondJson(socket, 200,
                    QJsonObject{{QStringLiteral("items"), QJsonArray::fromVariantList(result.result.toList())}});
        break;
    }
}

void NetGateway::onUiEventFinished(const QString &channel, quint64 requestId, UiEventType type, bool ok,
                                   const QVariant &result, const QString &errorText)
{
    // Display channels are named "net-1", "net-2" and so on, while HTTP requests use plain "net",
    // which this prefix does not match. A display hears the outcome over its WebSocket and has no
    // HTTP answer waiting.
    if (channel.startsWith(QLatin1String("net-"))) {
        // The page marks an input not confirmed until it hears how it went.
        if (m_inputsUnderWay.contains(requestId)) {
            const bool entry = type == UiEnter;
            // The number the page gave its input goes back to it unchanged, under "entry" for a
            // typed value and "input" for the rest. take removes it from the table in the same
            // step, so an input is reported once.
            sendToChannel(channel, QJsonObject{{QStringLiteral("t"), entry ? QStringLiteral("entered") : QStringLiteral("done")},
                                               {entry ? QStringLiteral("entry") : QStringLiteral("input"), m_inputsUnderWay.take(requestId)},
                                               {QStringLiteral("ok"), ok}});
        }
        // A refused entry is explained whenever there is a text for it; other inputs only when a
        // login is needed.
        if (!ok && ((type == UiEnter && !errorText.isEmpty()) || errorText == kLoginRequiredError))
            sendToChannel(channel, QJsonObject{{QStringLiteral("t"), QStringLiteral("toast")},
                                               {QStringLiteral("text"), errorText},
                                               {QStringLiteral("offline"), false}});
        return;
    }
    if (channel != QLatin1String("net") || !pendingUiEvents.contains(requestId))
        return;
    PendingHttp entry;
    takePending(pendingUiEvents, requestId, &entry);
    // Noted before the socket is looked at: a client that hangs up without waiting for the answer
    // still has its failed attempt counted.
    if (type == UiLogin || type == UiUnlock)
        noteLoginResult(entry, ok);
    QIODevice *socket = entry.socket.data();
    if (!socket)
        return;
    if (errorText == kLoginRequiredError) {
        respondError(socket, 401, errorText);
        return;
    }
    QJsonObject answer;
    // A retried write falls to the default and is answered with "ok" and any error alone.
    switch (type) {
    case UiLogin:
    case UiUnlock:
    case UiLogout:
    case UiReload:
    case UiReloadFrom:
        answer = QJsonObject::fromVariantMap(result.toMap());
        break;
    case UiRecipeLoad:
    case UiRecipeSave:
        answer.insert(QStringLiteral("currentRecipeId"), result.toString());
        break;
    case UiAck:
        answer.insert(QStringLiteral("current"), QJsonArray::fromVariantList(result.toList()));
        break;
    default:
        break;
    }
    // Inserted after the result's own members, so it replaces an "ok" the result may bring. An
    // operation the engine turned down still gets status 200, with "ok" false and the reason in
    // "error"; only a missing login is answered with 401.
    answer.insert(QStringLiteral("ok"), ok);
    if (!errorText.isEmpty())
        answer.insert(QStringLiteral("error"), errorText);
    respondJson(socket, 200, answer);
}

} // namespace Hmi
