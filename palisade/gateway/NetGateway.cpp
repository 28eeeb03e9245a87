// The gateway's servers, HTTP connections, request parsing, the answer
// format and the web client's static files.

#include "NetGateway.h"

#include <foundation/files/ConfinedPath.h>
#include <palisade/engine/Engine.h>
#include <foundation/link/PeerKey.h>
#include <foundation/link/ResetBeforeTaken.h>
#include <services/common/ListenAddress.h>
#include <palisade/shell/RuntimeLog.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocketServer>

#include <algorithm>

namespace Hmi {

namespace {

// Returns the offset of the blank line that ends the header block and puts its width in
// separatorLength; the caller adds both to find the body. The result is -1 while no blank line has
// come in, and separatorLength means nothing then.
int headerEnd(const QByteArray &bytes, int *separatorLength)
{
    const int crlf = bytes.indexOf("\r\n\r\n");
    const int lf = bytes.indexOf("\n\n");
    // The earlier blank line wins, so one inside the body is not taken for the end of the header.
    // For "GET / HTTP/1.1\r\n\r\nab\n\n" crlf is 14 and lf is 20: the header ends at 14 and the
    // body starts at 18.
    if (crlf >= 0 && (lf < 0 || crlf <= lf)) {
        *separatorLength = 4;
        return crlf;
    }
    *separatorLength = 2;
    return lf;
}

// A mark of the files of the folder, their names and bytes: the page of a runtime updated under an open display
// differs from the one it runs.
QString pageMarkOf(const QString &root)
{
    QStringList files;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.append(it.next());
    // QDirIterator promises no order; without the sort the same files could give different marks.
    files.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &file : qAsConst(files)) {
        // The name goes in relative to the root, so the same files in another folder give the same
        // mark.
        hash.addData(QDir(root).relativeFilePath(file).toUtf8());
        // The zero byte keeps name and contents apart: a file "a" holding "bc" and a file "ab"
        // holding "c" would otherwise feed the hash the same bytes.
        hash.addData("\0", 1);
        QFile f(file);
        // A file that cannot be opened still counts by its name; the mark is made without its
        // bytes and no error is reported.
        if (f.open(QIODevice::ReadOnly))
            hash.addData(&f);
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

// Opens no port: listen() takes the ports and start() begins to take connections. The page mark is
// worked out here by reading the files under root, so construction takes longer the larger that
// folder is.
NetGateway::NetGateway(QObject *engineObject, const QString &root, const RuntimeConfig &runtimeConfig,
                       QObject *parent)
    : QObject(parent), config(runtimeConfig),
      m_hosts(listenAddressOf(runtimeConfig.bind), runtimeConfig.hostNames), webRoot(root),
      m_pageMark(pageMarkOf(root))
{
    flushTimer.setSingleShot(true);
    connect(&flushTimer, &QTimer::timeout, this, &NetGateway::flushPending);
    connect(&m_wsWatch, &QTimer::timeout, this, &NetGateway::watchWsConnections);
    m_liveTimer.setInterval(200);
    connect(&m_liveTimer, &QTimer::timeout, this, [this]() {
        // The loop walks its own copy, so a change to m_liveChannels during markChannelDirty()
        // cannot invalidate the iteration.
        const QSet<QString> live = m_liveChannels;
        for (const QString &channel : live)
            markChannelDirty(channel);
    });
    // The acceptedMs stamps and the grace for half-sent requests in onHttp() are read from this
    // clock, so it has to run before the first connection is taken.
    m_clock.start();
    // The HTTP share never falls below kPageLoadConnections, however low connectionsPerPeer is
    // set; the WebSocket share takes the configured number as it is.
    m_httpShares.setShare(qMax(config.connectionsPerPeer, kPageLoadConnections));
    m_wsShares.setShare(config.connectionsPerPeer);
    m_wsShares.setLeastUsedGivesWay(true);
    setEngine(engineObject);
}

// Stores the object in any case but connects only when it is an Engine; with null or another type
// nothing is wired and start() returns false.
void NetGateway::setEngine(QObject *engineObject)
{
    engine = engineObject;
    auto *hmi = qobject_cast<Engine *>(engine);
    if (!hmi)
        return;
    // Queued in both directions: a call is posted to the receiver's event loop, so neither side
    // runs inside the other's, even on one thread. The argument types must be known to Qt's
    // meta-type system for this.
    connect(this, &NetGateway::uiEventRequested, hmi, &Engine::enqueueUiEvent, Qt::QueuedConnection);
    connect(this, &NetGateway::viewSnapshotsRequested, hmi, &Engine::requestViewSnapshots, Qt::QueuedConnection);
    connect(hmi, &Engine::viewSnapshotReady, this, &NetGateway::onViewSnapshot, Qt::QueuedConnection);
    connect(this, &NetGateway::dataQueryRequested, hmi, &Engine::executeDataQuery, Qt::QueuedConnection);
    connect(hmi, &Engine::dataQueryFinished, this, &NetGateway::onDataQueryFinished, Qt::QueuedConnection);
    connect(hmi, &Engine::uiEventFinished, this, &NetGateway::onUiEventFinished, Qt::QueuedConnection);
}

NetGateway::~NetGateway()
{
    m_peerLog.flush(true);
}

// Opens both ports or neither. It may be called ahead of start(), which then finds the ports open.
// A server that listens already is kept as it is, so a repeated call succeeds without binding
// again. error may be null.
bool NetGateway::listen(QString *error)
{
    m_portInUse = 0;
    const QHostAddress address = listenAddressOf(config.bind);
    if (!httpServer)
        httpServer = new QTcpServer(this);
    // The WebSocket port is our own listener, so that the connections whose handshake is under way
    // are known and bounded per address; the WebSocket server takes each for its handshake.
    if (!wsListener)
        wsListener = new QTcpServer(this);
    const auto listenOn = [&](QTcpServer *server, int port, const QString &name) {
        if (server->isListening() || server->listen(address, quint16(port)))
            return true;
        // m_portInUse tells a port taken by someone else from other failures, for which it stays
        // 0.
        if (server->serverError() == QAbstractSocket::AddressInUseError)
            m_portInUse = quint16(port);
        if (error)
            *error = QStringLiteral("%1 listen failed: %2").arg(name, server->errorString());
        return false;
    };
    if (!listenOn(httpServer, config.httpPort, QStringLiteral("HTTP"))
        || !listenOn(wsListener, config.wsPort, QStringLiteral("WS"))) {
        // HTTP is opened first, so when the WebSocket port fails the HTTP port has to be given
        // back here.
        httpServer->close();
        wsListener->close();
        return false;
    }
    if (!address.isLoopback()) {
        logWarn(QStringLiteral("HTTP listening on %1:%2: reachable from the network")
                    .arg(config.bind)
                    .arg(httpServer->serverPort()));
        logWarn(QStringLiteral("WS listening on %1:%2: reachable from the network")
                    .arg(config.bind)
                    .arg(wsListener->serverPort()));
    }
    return true;
}

// The engine is checked before the ports, so a gateway without an Engine returns false with no
// port opened by this call and error left untouched.
bool NetGateway::start(QString *error)
{
    if (!qobject_cast<Engine *>(engine))
        return false;
    if (!listening() && !listen(error))
        return false;
    connect(httpServer, &QTcpServer::newConnection, this, &NetGateway::onHttp);
    wsServer = new QWebSocketServer(QStringLiteral("palisade"), QWebSocketServer::NonSecureMode, this);
    // The two newConnection signals differ: the listener's reports an accepted TCP connection, the
    // WebSocket server's a finished handshake.
    connect(wsListener, &QTcpServer::newConnection, this, &NetGateway::onWsTcp);
    connect(wsServer, &QWebSocketServer::newConnection, this, &NetGateway::onWsNew);
    connectEngineSignals();
    logInfo(QStringLiteral("HTTP :%1  WS :%2  web=%3").arg(httpServer->serverPort()).arg(wsListener->serverPort()).arg(webRoot));
    return true;
}

// Closes the listeners only; connections already accepted are not ended here. The server objects
// stay, so listen() can open them again.
void NetGateway::stop()
{
    if (httpServer)
        httpServer->close();
    if (wsListener)
        wsListener->close();
}

// Testing httpServer for null is enough for both, because listen() creates the two objects in the
// same call.
bool NetGateway::listening() const
{
    return httpServer && httpServer->isListening() && wsListener->isListening();
}

// The port actually bound, which differs from the configured one when that is 0; 0 while not
// listening.
quint16 NetGateway::httpPort() const
{
    return httpServer && httpServer->isListening() ? httpServer->serverPort() : 0;
}

quint16 NetGateway::wsPort() const
{
    return wsListener && wsListener->isListening() ? wsListener->serverPort() : 0;
}

// One newConnection may stand for several waiting connections, hence the loop. Each is weighed
// against those held before it gets an entry in m_httpConnections, so a refused one takes no place
// and has no timer.
void NetGateway::onHttp()
{
    while (QTcpSocket *socket = httpServer->nextPendingConnection()) {
        if (dropIfResetBeforeTaken(socket))
            continue;
        // Connected ahead of the refusals, so that a refused socket is freed too once
        // respondError() has closed it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        const QString peer = socket->peerAddress().toString();
        const PeerShares::Peer from =
            PeerShares::peerOf(socket->peerAddress(), socket->peerPort(), socket->localAddress(), socket->localPort());
        // A request not sent whole gives way to a newcomer, of another peer once its grace is over, and within it
        // where every place is taken by peers within their share: half-sent ones keep no page out.
        QVector<QTcpSocket *> holders;
        // places and holders are filled in step: the index in verdict.givesWay refers to the same
        // connection in both.
        QVector<PeerShares::Place> places;
        const qint64 now = m_clock.elapsed();
        for (auto it = m_httpConnections.cbegin(); it != m_httpConnections.cend(); ++it) {
            const HttpConnection &held = it.value();
            // A half-sent request of the newcomer's own peer yields at once, one of another peer
            // only after more than kHalfSentGraceMs. A dispatched request is never marked as
            // yielding.
            const bool yields =
                !held.dispatched && (held.from.key == from.key || now - held.acceptedMs > kHalfSentGraceMs);
            places.append({held.from.key, held.from.own, yields, held.acceptedMs, held.order, !held.dispatched});
            holders.append(it.key());
        }
        const PeerShares::Verdict verdict = m_httpShares.admit(places, from, now);
        if (verdict.refusal == PeerShares::Verdict::Total) {
            notePeer(peer, QStringLiteral("http refused: total"),
                     QStringLiteral("HTTP connection from %1 refused: all %2 places are taken")
                         .arg(peer)
                         .arg(kMaxHttpConnections));
            respondError(socket, 503, QStringLiteral("too many connections"));
            continue;
        }
        if (verdict.refusal == PeerShares::Verdict::Share) {
            notePeer(peer, QStringLiteral("http refused: share"),
                     QStringLiteral("HTTP connection from %1 refused: it holds %2 already")
                         .arg(peer)
                         .arg(m_httpShares.share()));
            respondError(socket, 503, QStringLiteral("too many connections from this address"));
            continue;
        }
        // A negative givesWay means that the newcomer is let in without anyone leaving.
        if (verdict.givesWay >= 0) {
            QTcpSocket *givingWay = holders.at(verdict.givesWay);
            // Logged before forgetHttp(), since the text looks up the connection's dispatched
            // state in the table.
            notePeer(givingWay->peerAddress().toString(), QStringLiteral("http closed: given way"),
                     QStringLiteral("HTTP connection from %1 closed: it gave way to a newcomer, %2")
                         .arg(givingWay->peerAddress().toString(),
                              m_httpConnections.value(givingWay).dispatched ? QStringLiteral("its request unanswered")
                                                                           : QStringLiteral("its request not sent whole")));
            // The entry goes first, so its timer is stopped and its place free before abort() sets
            // off the socket's signals.
            forgetHttp(givingWay);
            givingWay->abort();
        }
        HttpConnection &connection = m_httpConnections[socket];
        connection.from = from;
        connection.acceptedMs = now;
        connection.order = ++m_httpCounter;
        // The timer is a child of the socket and dies with it; the entry only points to it.
        connection.timer = new QTimer(socket);
        connection.timer->setSingleShot(true);
        connect(connection.timer, &QTimer::timeout, this, [this, socket]() { onHttpTimeout(socket); });
        // The whole request must arrive within this time. Further bytes do not extend it; the
        // timer is started anew only when the request is dispatched.
        connection.timer->start(m_requestTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onHttpReadyRead(socket); });
        // The pointer serves as a key only, as the socket is already being destroyed. Removing a
        // key that forgetHttp() took out before does nothing.
        connect(socket, &QObject::destroyed, this, [this, socket]() { m_httpConnections.remove(socket); });
        // Bytes that came in before readyRead was connected may bring no further signal, so they
        // are read now. This call can erase the entry, so the connection reference must not be
        // used after it.
        if (socket->bytesAvailable() > 0)
            onHttpReadyRead(socket);
    }
}

// Gives up the connection's place and stops its timer, but leaves the socket open, so an answer
// can still be written. Called before answering, it keeps onHttpTimeout() from writing a second
// one. An unknown socket is ignored.
void NetGateway::forgetHttp(QTcpSocket *socket)
{
    auto it = m_httpConnections.find(socket);
    if (it == m_httpConnections.end())
        return;
    if (it->timer)
        it->timer->stop();
    m_httpConnections.erase(it);
}

// The same timer covers two waits, told apart by dispatched: for the rest of the request, and for
// the answer to it.
void NetGateway::onHttpTimeout(QTcpSocket *socket)
{
    auto it = m_httpConnections.find(socket);
    if (it == m_httpConnections.end())
        return;
    if (!it->dispatched) {
        // The request never came in whole: nothing to answer.
        forgetHttp(socket);
        socket->abort();
        return;
    }
    // The engine has not answered: drop the pending entry, so a late answer
    // finds nothing to write to.
    for (QHash<quint64, PendingHttp> *table : {&pendingQueries, &pendingUiEvents}) {
        // erase() already returns the next entry, so the iterator is advanced only when nothing
        // was removed.
        for (auto p = table->begin(); p != table->end();) {
            if (p->socket == socket)
                p = table->erase(p);
            else
                ++p;
        }
    }
    forgetHttp(socket);
    respondError(socket, 500, QStringLiteral("timeout"));
}

// Collects bytes and parses the whole buffer from its start on each arrival until the request is
// complete. The limits in parseRequest() keep the buffer from growing without end.
void NetGateway::onHttpReadyRead(QTcpSocket *socket)
{
    auto it = m_httpConnections.find(socket);
    if (it == m_httpConnections.end() || it->dispatched) {
        // A connection carries one request. What follows it, or arrives after the entry is gone,
        // is read and dropped so that it does not pile up in the socket.
        socket->readAll();
        return;
    }
    it->buffer += socket->readAll();
    HttpRequest request;
    bool complete = false;
    QString error;
    if (!parseRequest(it->buffer, &request, &complete, &error)) {
        if (!complete)
            return;
        forgetHttp(socket);
        // Complete but without an error text means a blank request line: the connection is closed
        // without an answer.
        if (error.isEmpty())
            socket->disconnectFromHost();
        else
            respondError(socket, 400, error);
        return;
    }
    request.peer = socket->peerAddress().toString();
    request.from = it->from;
    // parseRequest() stores header names in lower case, so this finds the header however the
    // client spelled it.
    const auto host = request.headers.constFind("host");
    // Programs that are no browser may send no Host.
    if (host != request.headers.constEnd() && !m_hosts.allows(GatewayHosts::nameOf(*host), socket->localAddress())) {
        forgetHttp(socket);
        notePeer(request.peer, QStringLiteral("http refused: host"),
                 QStringLiteral("HTTP request from %1 refused: host %2 is none of the runtime's")
                                   .arg(request.peer, QString::fromLatin1(host->left(100))));
        respondError(socket, 421, QStringLiteral("host not allowed"));
        return;
    }
    // Set before route(), which may answer at once and erase the entry through forgetHttp(); the
    // iterator is not to be used after that call.
    it->dispatched = true;
    it->buffer.clear();
    // The wait for the answer gets a full period of its own, whatever the sending of the request
    // took.
    it->timer->start(m_requestTimeoutMs);
    route(socket, request);
}

// Returns true with a whole request. On false, complete tells the cases apart: unset, more bytes
// are needed; set, the request is finished with, and error says why or is empty for a blank
// request line.
bool NetGateway::parseRequest(const QByteArray &bytes, HttpRequest *request, bool *complete, QString *error)
{
    *complete = false;
    error->clear();
    const int firstLineEnd = bytes.indexOf('\n');
    if (firstLineEnd < 0) {
        // Without this bound a peer that never ends its first line would make the buffer grow on
        // and on.
        if (bytes.size() > kMaxHeaderBytes) {
            *complete = true;
            *error = QStringLiteral("request header too large");
        }
        return false;
    }
    const QList<QByteArray> words = bytes.left(firstLineEnd).trimmed().split(' ');
    QList<QByteArray> parts;
    // Empty words come from repeated spaces and are left out, so "GET   /a" still gives two parts.
    for (const QByteArray &word : words) {
        if (!word.isEmpty())
            parts.append(word);
    }
    // A request line without a protocol version carries no header lines.
    const bool hasVersion = parts.size() >= 3 && parts.at(2).startsWith("HTTP/");
    // Used as they stand for a request without a version: "GET /x\n" has its head end at 6 and its
    // body start at 7, with no header and so a length of 0.
    int headEnd = firstLineEnd;
    int separator = 1;
    if (hasVersion) {
        headEnd = headerEnd(bytes, &separator);
        if (headEnd < 0) {
            if (bytes.size() > kMaxHeaderBytes) {
                *complete = true;
                *error = QStringLiteral("request header too large");
            }
            return false;
        }
    }
    if (headEnd > kMaxHeaderBytes) {
        *complete = true;
        *error = QStringLiteral("request header too large");
        return false;
    }
    // Splitting at the line feed serves both line endings, as the trim below takes off a carriage
    // return. The loop starts at 1 to pass over the request line.
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    qint64 contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Which of two would be the host a proxy and the gateway each take is not known.
        if (name == "host" && request->headers.contains(name)) {
            *complete = true;
            *error = QStringLiteral("more than one Host header");
            return false;
        }
        request->headers.insert(name, value);
        if (name == "content-length") {
            bool ok = false;
            // ok is false for an empty value, for anything but a number and for one too large for
            // 64 bits.
            contentLength = value.toLongLong(&ok);
            if (!ok || contentLength < 0) {
                *complete = true;
                *error = QStringLiteral("invalid Content-Length");
                return false;
            }
        }
    }
    // Checked before the body is awaited, so an oversized request is refused on its header alone.
    if (contentLength > kMaxBodyBytes) {
        *complete = true;
        *error = QStringLiteral("request body too large");
        return false;
    }
    // For "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\n" the head ends at 35 and the body starts
    // at 39, so the request is whole at 44 bytes. Bytes beyond that are left out of the body.
    const int bodyStart = headEnd + separator;
    if (bytes.size() - bodyStart < contentLength)
        return false;
    *complete = true;
    request->body = bytes.mid(bodyStart, int(contentLength));
    if (parts.isEmpty())
        return false;
    if (parts.size() >= 2) {
        request->method = QString::fromLatin1(parts.at(0)).trimmed().toUpper();
        QString target = QString::fromUtf8(parts.at(1));
        if (!target.startsWith(QLatin1Char('/')))
            target.prepend(QLatin1Char('/'));
        // The host is a placeholder that lets QUrl split the target: "/a%20b?x=1" gives the path
        // "/a b" and the query "x=1".
        const QUrl url(QStringLiteral("http://gateway") + target, QUrl::TolerantMode);
        request->path = url.path(QUrl::FullyDecoded);
        if (request->path.isEmpty())
            request->path = QStringLiteral("/");
        request->query = QUrlQuery(url);
    }
    return true;
}

// Codes not listed, such as the 500 and 503 sent here, get the plain "Error"; clients go by the
// number.
QByteArray NetGateway::reasonFor(int code)
{
    switch (code) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 421:
        return "Misdirected Request";
    default:
        return "Error";
    }
}

// The sandbox directive keeps a picture opened as a document from running scripts and gives it an
// origin of its own; inline styles and data: images still work.
const QByteArray NetGateway::kPicturePolicy = "sandbox; default-src 'none'; img-src data:; style-src 'unsafe-inline'";
const QByteArray NetGateway::kAnswerPolicy = "default-src 'none'; frame-ancestors 'none'";

// wsPort() is read for each answer, so the policy names the port really bound, also where the
// configured one is 0.
QByteArray NetGateway::pagePolicy() const
{
    // The page opens its WebSocket on the host it was loaded from; the port is the gateway's.
    return "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; connect-src 'self' ws://*:"
           + QByteArray::number(wsPort()) + "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

// Sends a whole answer and ends the connection. extraHeader is pasted in as it is, so it must be
// empty or made of full lines that each end in "\r\n". The connection's entry and timer are not
// touched here.
void NetGateway::respond(QIODevice *socket, int code, const QString &type, const QByteArray &body,
                         const QByteArray &policy, const QByteArray &extraHeader)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonFor(code) + "\r\n";
    head += "Content-Type: " + type.toUtf8() + "\r\n";
    head += "Content-Security-Policy: " + policy + "\r\n";
    head += "X-Frame-Options: DENY\r\n";
    head += "X-Content-Type-Options: nosniff\r\n";
    head += extraHeader;
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + body);
    // disconnectFromHost() closes only after the queued bytes are written, where abort() would
    // lose them. A device that is no TCP socket just receives the bytes and stays open.
    if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
        tcp->disconnectFromHost();
}

void NetGateway::respondJson(QIODevice *socket, int code, const QJsonObject &object)
{
    respond(socket, code, QStringLiteral("application/json; charset=utf-8"),
            QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void NetGateway::respondError(QIODevice *socket, int code, const QString &error)
{
    respondJson(socket, code, QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

void NetGateway::respondCsv(QIODevice *socket, const QString &fileName, const QString &csv)
{
    respond(socket, 200, QStringLiteral("text/csv; charset=utf-8"), csv.toUtf8(), kAnswerPolicy,
            "Content-Disposition: attachment; filename=\"" + fileName.toUtf8() + "\"\r\n");
}

// The suffix is matched with its case, so "A.PNG" is served as a plain byte stream. As respond()
// forbids browsers to guess the type, a new kind of file for the page needs an entry here.
QString NetGateway::contentTypeFor(const QString &fileName)
{
    static const QList<QPair<QString, QString>> types = {
        {QStringLiteral(".html"), QStringLiteral("text/html; charset=utf-8")},
        {QStringLiteral(".js"), QStringLiteral("application/javascript; charset=utf-8")},
        {QStringLiteral(".css"), QStringLiteral("text/css; charset=utf-8")},
        {QStringLiteral(".json"), QStringLiteral("application/json")},
        {QStringLiteral(".svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral(".png"), QStringLiteral("image/png")},
        {QStringLiteral(".ttf"), QStringLiteral("font/ttf")},
        {QStringLiteral(".otf"), QStringLiteral("font/otf")},
    };
    for (const auto &type : types) {
        if (fileName.endsWith(type.first, Qt::CaseSensitive))
            return type.second;
    }
    return QStringLiteral("application/octet-stream");
}

void NetGateway::serveStatic(QTcpSocket *socket, const QString &path)
{
    // The answer follows within this call, so the timer is stopped first.
    forgetHttp(socket);
    const QString root = QDir::cleanPath(QDir(webRoot).absolutePath());
    QString relative = QStringLiteral("index.html");
    // The leading slash is cut off so that the path counts as relative to the root: "/js/app.js"
    // becomes "js/app.js".
    if (path != QLatin1String("/") && path != QLatin1String("/index.html"))
        relative = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    // A ".." segment, an absolute path and a link out are refused here.
    const QString file = confinedFilePath(root, relative);
    QFile f(file);
    // An empty path is a refused one. It gets the same 404 as a missing file, a folder or an
    // unreadable file, so the answer does not tell them apart.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        respond(socket, 404, QStringLiteral("text/plain"), "not found");
        return;
    }
    const QString type = contentTypeFor(file);
    // Only HTML gets the policy that admits scripts, styles and the WebSocket; other files are
    // sent with the one that lets nothing load.
    respond(socket, 200, type, f.readAll(), type.startsWith(QLatin1String("text/html")) ? pagePolicy() : kAnswerPolicy);
}

} // namespace Hmi
