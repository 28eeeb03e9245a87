#include "LlmStreamReply.h"

#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#include <cstring>

namespace {

// Far above any real status line or header block; bounds what a server may make us hold before the body.
constexpr int kMaxHeaderBytes = 256 * 1024;
constexpr int kMaxLineBytes = 64 * 1024;
// Each new header name is looked up among the earlier ones: a bound on their number keeps that cheap.
constexpr int kMaxHeaderFields = 100;
// A packed body may unpack to a thousand times its size: never more than this waits unread.
constexpr int kMaxUnreadBytes = 64 * 1024 * 1024;
// Read input is dropped from the front once this much of it is behind.
constexpr int kCompactBytes = 64 * 1024;
// What one turn of the event loop takes from the socket and reads: a reply of endless tiny chunks that piles up
// while a turn reads must not hold the thread (for the chat the window) for the whole pile. The socket holds at most
// a few turns' worth, so that a server faster than the reading waits in its own buffers, not in ours.
constexpr qint64 kReadBytesPerTurn = 64 * 1024;
constexpr qint64 kSocketBufferBytes = 16 * kReadBytesPerTurn;

// The chunk size at the start of a chunk's line: hexadecimal digits with blanks around them, up to an extension
// after ";"; -1 when the line holds anything else or a size past 2^60.
qint64 chunkSize(const char *begin, const char *end)
{
    const char *stop = static_cast<const char *>(std::memchr(begin, ';', size_t(end - begin)));
    if (!stop)
        stop = end;
    while (begin < stop && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (stop > begin && (stop[-1] == ' ' || stop[-1] == '\t'))
        --stop;
    if (begin == stop || stop - begin > 15)
        return -1;
    qint64 size = 0;
    for (const char *at = begin; at < stop; ++at) {
        const char c = *at;
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        size = size * 16 + digit;
    }
    return size;
}

// What the manager asks for when the request names no language.
QByteArray acceptLanguage()
{
    const QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return (locale + QLatin1String(",*")).toLatin1();
    return (locale + QLatin1String(",en,*")).toLatin1();
}

// The manager's error for a status of 400 and up.
QNetworkReply::NetworkError statusError(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: break;
    }
    return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
}

QNetworkReply::NetworkError socketError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError: return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError: return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QNetworkReply::ProxyAuthenticationRequiredError;
    default: break;
    }
    return QNetworkReply::UnknownNetworkError;
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// How long a connection waits for the next request to its server.
constexpr int kIdleMs = 60000;

QString connectionKey(const QUrl &url)
{
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(isHttps(url) ? 443 : 80));
}

// The connections left open after a whole answer, one a server, so that the next request to it (the next round of
// a turn) skips the connection and TLS set-up, as the manager's kept connections did.
class IdleConnections : public QObject
{
public:
    QTcpSocket *take(const QString &key)
    {
        QTcpSocket *socket = m_sockets.take(key);
        if (!socket)
            return nullptr;
        socket->disconnect(this);
        const auto *secure = qobject_cast<QSslSocket *>(socket);
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0
            || (secure && !secure->isEncrypted())) {
            socket->abort();
            socket->deleteLater();
            return nullptr;
        }
        return socket;
    }

    void put(const QString &key, QTcpSocket *socket)
    {
        drop(key);
        socket->setParent(this);
        m_sockets.insert(key, socket);
        // An idle connection that the server closes, or that brings bytes nobody asked for, is done.
        const auto dropIt = [this, key, socket] {
            if (m_sockets.value(key) == socket)
                drop(key);
        };
        connect(socket, &QTcpSocket::disconnected, this, dropIt);
        connect(socket, &QTcpSocket::readyRead, this, dropIt);
        QTimer::singleShot(kIdleMs, socket, dropIt);
    }

private:
    void drop(const QString &key)
    {
        if (QTcpSocket *socket = m_sockets.take(key)) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }

    QHash<QString, QTcpSocket *> m_sockets;
};

// One set a thread; kept to the end of the program.
IdleConnections &idleConnections()
{
    static thread_local IdleConnections *connections = new IdleConnections;
    return *connections;
}

} // namespace

// A gzip or deflate body, unpacked as it arrives.
struct LlmStreamReply::Inflater
{
    z_stream stream{};
    bool ready = false;

    explicit Inflater(bool gzip) { ready = inflateInit2(&stream, gzip ? 15 + 16 : 15) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

LlmStreamReply::LlmStreamReply(const QNetworkRequest &request, const QByteArray &body, QObject *parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::PostOperation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    const QUrl url = request.url();
    const bool tls = isHttps(url);
    if (!tls && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
        const QString text = tr("Protocol \"%1\" is unknown").arg(url.scheme());
        QMetaObject::invokeMethod(this, [this, text] { fail(ProtocolUnknownError, text); }, Qt::QueuedConnection);
        return;
    }
    if (tls && !QSslSocket::supportsSsl()) {
        const QString text = tr("TLS is not available on this system");
        QMetaObject::invokeMethod(this, [this, text] { fail(UnknownNetworkError, text); }, Qt::QueuedConnection);
        return;
    }
    m_key = connectionKey(url);
    m_requestBytes = requestBytes(request, body);
    m_socket = idleConnections().take(m_key);
    if (m_socket) {
        m_reused = true;
        m_socket->setParent(this);
        watchSocket();
        m_socket->write(m_requestBytes);
        return;
    }
    openConnection();
}

void LlmStreamReply::openConnection()
{
    const QUrl url = request().url();
    const bool tls = isHttps(url);
    QSslSocket *secure = tls ? new QSslSocket(this) : nullptr;
    m_socket = secure ? secure : new QTcpSocket(this);
    watchSocket();
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    if (secure)
        secure->connectToHostEncrypted(url.host(), port);
    else
        m_socket->connectToHost(url.host(), port);
    // Held until the connection (and for TLS its handshake) is up.
    m_socket->write(m_requestBytes);
}

void LlmStreamReply::watchSocket()
{
    m_socket->setReadBufferSize(kSocketBufferBytes);
    // The socket's signals only schedule the reading: what a receiver of the reply does (a nested event loop, deleting
    // the reply) must not happen inside the socket's own signals, which go on after their slots return.
    connect(m_socket, &QTcpSocket::readyRead, this, &LlmStreamReply::schedule);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_closed = true;
        schedule();
    });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            m_closed = true;
        } else if (m_socketError == QAbstractSocket::UnknownSocketError) {
            m_socketError = error;
            m_socketErrorText = m_socket->errorString();
        }
        schedule();
    });
}

LlmStreamReply::~LlmStreamReply()
{
    if (m_socket)
        m_socket->disconnect(this);
}

QByteArray LlmStreamReply::requestBytes(const QNetworkRequest &request, const QByteArray &body)
{
    const QUrl url = request.url();
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray out = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray &name : request.rawHeaderList())
        out += name + ": " + request.rawHeader(name) + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: Keep-Alive\r\nAccept-Encoding: gzip, deflate\r\nAccept-Language: " + acceptLanguage()
           + "\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
    return out + body;
}

void LlmStreamReply::abort()
{
    if (isFinished())
        return;
    closeSocket();
    fail(OperationCanceledError, tr("Operation canceled"));
}

qint64 LlmStreamReply::bytesAvailable() const
{
    return m_out.size() - m_outPos + QNetworkReply::bytesAvailable();
}

qint64 LlmStreamReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin<qint64>(maxSize, m_out.size() - m_outPos);
    if (n <= 0)
        return isFinished() ? -1 : 0;
    std::memcpy(data, m_out.constData() + m_outPos, size_t(n));
    m_outPos += int(n);
    if (m_outPos == m_out.size()) {
        m_out.clear();
        m_outPos = 0;
    }
    return n;
}

void LlmStreamReply::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &LlmStreamReply::process, Qt::QueuedConnection);
}

void LlmStreamReply::process()
{
    m_scheduled = false;
    if (isFinished() || !m_socket)
        return;
    m_turnOutput = 0;
    // A packed body unpacks to far more than it takes: what of it waits unpacked is unpacked first.
    if (!m_inflater || m_in.size() - m_inPos < kReadBytesPerTurn)
        m_in += m_socket->read(kReadBytesPerTurn);
    // Nothing is emitted while reading: a receiver may delete the reply.
    const bool going = parse();
    if (m_inPos == m_in.size()) {
        m_in.clear();
        m_inPos = 0;
    } else if (m_inPos >= kCompactBytes) {
        m_in.remove(0, m_inPos);
        m_inPos = 0;
    }
    const QPointer<LlmStreamReply> self(this);
    if (m_newHeaders) {
        m_newHeaders = false;
        emit metaDataChanged();
        if (!self || isFinished())
            return;
    }
    if (m_newOutput) {
        m_newOutput = false;
        emit readyRead();
        if (!self || isFinished())
            return;
    }
    const bool unanswered = m_phase == Phase::StatusLine && m_lineBytes == 0 && m_inPos == 0 && m_in.isEmpty();
    if (m_reused && unanswered && (m_closed || m_socketError != QAbstractSocket::UnknownSocketError)) {
        // The server closed the kept connection before it took the request: once more on a new one.
        m_reused = false;
        m_socketError = QAbstractSocket::UnknownSocketError;
        closeSocket();
        m_closed = false;
        openConnection();
    } else if (m_failure != NoError) {
        fail(m_failure, m_failureText);
    } else if (!going) {
        complete();
    } else if ((m_socket && m_socket->bytesAvailable() > 0) || turnShareSpent()) {
        // The rest on a later turn, and a close or an error only once it is read.
        schedule();
    } else if (m_socketError != QAbstractSocket::UnknownSocketError) {
        fail(socketError(m_socketError), m_socketErrorText);
    } else if (m_closed) {
        if (m_phase == Phase::Body && m_framing == Framing::UntilClose)
            complete();
        else
            fail(RemoteHostClosedError, tr("Connection closed"));
    }
}

bool LlmStreamReply::nextLine(int *begin, int *end)
{
    const int feed = m_in.indexOf('\n', m_inPos);
    if (feed < 0) {
        if (m_in.size() - m_inPos > kMaxLineBytes)
            setFailure(ProtocolFailure, tr("Invalid HTTP reply: a line past %1 bytes").arg(kMaxLineBytes));
        return false;
    }
    int stop = feed;
    if (stop > m_inPos && m_in.at(stop - 1) == '\r')
        --stop;
    *begin = m_inPos;
    *end = stop;
    m_lineBytes += feed + 1 - m_inPos;
    m_inPos = feed + 1;
    return true;
}

bool LlmStreamReply::takeLine(QByteArray *line)
{
    int begin = 0;
    int end = 0;
    if (!nextLine(&begin, &end))
        return false;
    *line = m_in.mid(begin, end - begin);
    return true;
}

bool LlmStreamReply::linesWithinBound()
{
    if (m_lineBytes <= kMaxHeaderBytes)
        return true;
    setFailure(ProtocolFailure, m_phase == Phase::Body
                                    ? tr("Invalid HTTP reply: trailer past %1 bytes").arg(kMaxHeaderBytes)
                                    : tr("Invalid HTTP reply: headers past %1 bytes").arg(kMaxHeaderBytes));
    return false;
}

bool LlmStreamReply::headerLine(const QByteArray &line)
{
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return true;  // not a header; the manager passes over it too
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (m_interim)
        return true;
    const QByteArray lower = name.toLower();
    if (lower == "content-length") {
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        if (!ok || length < 0) {
            setFailure(ProtocolFailure, tr("Invalid HTTP reply: Content-Length %1").arg(QString::fromLatin1(value)));
            return false;
        }
        m_contentLength = length;
    } else if (lower == "transfer-encoding") {
        m_chunked = value.toLower().contains("chunked");
    } else if (lower == "content-encoding") {
        m_encoding = value.toLower();
    } else if (lower == "connection" && value.toLower().contains("close")) {
        m_closeAfter = true;
    }
    // Joined in place: setting the reply's header anew for each repetition would copy the growing value each time.
    const auto at = m_fieldAt.constFind(lower);
    if (at != m_fieldAt.constEnd()) {
        QByteArray &joined = m_fields[*at].second;
        joined += joined.isEmpty() ? value : ", " + value;
        return true;
    }
    if (m_fields.size() >= kMaxHeaderFields) {
        setFailure(ProtocolFailure, tr("Invalid HTTP reply: more than %1 header fields").arg(kMaxHeaderFields));
        return false;
    }
    m_fieldAt.insert(lower, m_fields.size());
    m_fields.append({name, value});
    return true;
}

bool LlmStreamReply::startBody()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reason);
    for (const auto &field : qAsConst(m_fields))
        setRawHeader(field.first, field.second);
    m_lineBytes = 0;
    if (m_encoding == "gzip" || m_encoding == "x-gzip" || m_encoding == "deflate") {
        m_inflater = std::make_unique<Inflater>(m_encoding != "deflate");
        if (!m_inflater->ready) {
            setFailure(ProtocolFailure, tr("Cannot unpack the reply"));
            return false;
        }
    }
    m_newHeaders = true;
    if (m_status == 204 || m_status == 304)
        m_framing = Framing::None;
    else if (m_chunked)
        m_framing = Framing::Chunked;
    else if (m_contentLength >= 0)
        m_framing = Framing::Sized;
    else
        m_framing = Framing::UntilClose;
    m_left = m_contentLength;
    m_phase = m_framing == Framing::None || (m_framing == Framing::Sized && m_left == 0) ? Phase::Done : Phase::Body;
    return m_failure == NoError;
}

bool LlmStreamReply::turnShareSpent() const
{
    return m_turnOutput >= kReadBytesPerTurn;
}

int LlmStreamReply::deliver(const char *data, int size)
{
    if (size <= 0)
        return 0;
    if (!m_inflater) {
        m_out.append(data, size);
        m_turnOutput += size;
        m_newOutput = true;
        return size;
    }
    z_stream &z = m_inflater->stream;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(size);
    char buffer[16384];
    // A few bytes may unpack to megabytes: past this turn's share the rest of the input waits for the next turn.
    while (z.avail_in > 0 && !turnShareSpent()) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof(buffer);
        const int result = inflate(&z, Z_NO_FLUSH);
        const int made = int(sizeof(buffer) - z.avail_out);
        if (made > 0) {
            m_out.append(buffer, made);
            m_turnOutput += made;
            m_newOutput = true;
            if (m_out.size() - m_outPos > kMaxUnreadBytes) {
                setFailure(ProtocolFailure, tr("Invalid HTTP reply: unpacked past %1 bytes").arg(kMaxUnreadBytes));
                return size;
            }
        }
        if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END) {
            setFailure(ProtocolFailure, tr("Cannot unpack the reply"));
            return size;
        }
        // Past the end of the packed stream, or with nothing more to make of it, the rest is taken as read.
        if (result == Z_STREAM_END || (result == Z_BUF_ERROR && made == 0))
            return size;
    }
    return size - int(z.avail_in);
}

bool LlmStreamReply::parse()
{
    QByteArray line;
    while (m_failure == NoError) {
        switch (m_phase) {
        case Phase::StatusLine: {
            if (!takeLine(&line))
                return m_failure == NoError;
            if (!linesWithinBound())
                return false;
            if (line.isEmpty())
                continue;  // stray blank lines before a status line
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            const int status = parts.size() >= 2 && line.startsWith("HTTP/") ? parts.at(1).toInt(&ok) : 0;
            if (!ok || status < 100 || status > 999) {
                setFailure(ProtocolFailure, tr("Invalid HTTP reply"));
                return false;
            }
            m_status = status;
            m_reason = line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1);
            if (line.count(' ') < 2)
                m_reason.clear();
            m_interim = status >= 100 && status < 200;
            m_keepAlive = line.startsWith("HTTP/1.1 ");
            m_phase = Phase::Headers;
            break;
        }
        case Phase::Headers:
            if (!takeLine(&line))
                return m_failure == NoError;
            if (!linesWithinBound())
                return false;
            if (!line.isEmpty()) {
                if (!headerLine(line))
                    return false;
                break;
            }
            if (m_interim) {
                m_interim = false;
                m_phase = Phase::StatusLine;
                break;
            }
            if (!startBody())
                return false;
            break;
        case Phase::Body: {
            const int available = m_in.size() - m_inPos;
            if (m_framing == Framing::UntilClose) {
                m_inPos += deliver(m_in.constData() + m_inPos, available);
                return m_failure == NoError;
            }
            if (m_framing == Framing::Sized) {
                const int taken = deliver(m_in.constData() + m_inPos, int(qMin<qint64>(m_left, available)));
                m_inPos += taken;
                m_left -= taken;
                if (m_left == 0)
                    m_phase = Phase::Done;
                else
                    return m_failure == NoError;
                break;
            }
            switch (m_chunkPart) {
            case ChunkPart::Size: {
                // The lines of chunked framing are read in place: a stream of one-byte chunks has two a byte.
                int begin = 0;
                int end = 0;
                if (!nextLine(&begin, &end))
                    return m_failure == NoError;
                const qint64 size = chunkSize(m_in.constData() + begin, m_in.constData() + end);
                if (size < 0) {
                    setFailure(ProtocolFailure, tr("Invalid HTTP reply: chunk size \"%1\"")
                                                    .arg(QString::fromLatin1(m_in.mid(begin, qMin(end - begin, 40)))));
                    return false;
                }
                m_left = size;
                m_chunkPart = size == 0 ? ChunkPart::Trailer : ChunkPart::Data;
                m_lineBytes = 0;
                break;
            }
            case ChunkPart::Data: {
                const int taken = deliver(m_in.constData() + m_inPos, int(qMin<qint64>(m_left, available)));
                m_inPos += taken;
                m_left -= taken;
                if (m_left > 0)
                    return m_failure == NoError;
                m_chunkPart = ChunkPart::DataEnd;
                break;
            }
            case ChunkPart::DataEnd: {
                int begin = 0;
                int end = 0;
                if (!nextLine(&begin, &end))
                    return m_failure == NoError;
                m_chunkPart = ChunkPart::Size;
                break;
            }
            case ChunkPart::Trailer:
                if (!takeLine(&line))
                    return m_failure == NoError;
                if (!linesWithinBound())
                    return false;
                if (line.isEmpty())
                    m_phase = Phase::Done;
                break;
            }
            break;
        }
        case Phase::Done:
            return false;
        }
    }
    return false;
}

void LlmStreamReply::complete()
{
    if (isFinished())
        return;
    const auto *secure = qobject_cast<QSslSocket *>(m_socket);
    const bool keep = m_socket && m_keepAlive && !m_closeAfter && m_framing != Framing::UntilClose && m_inPos == m_in.size()
                      && !m_closed && m_socketError == QAbstractSocket::UnknownSocketError
                      && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0
                      && (!secure || secure->isEncrypted());
    if (keep) {
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        idleConnections().put(m_key, socket);
    }
    closeSocket();
    if (m_status >= 400) {
        fail(statusError(m_status), tr("Error transferring %1 - server replied: %2")
                                        .arg(url().toString(), QString::fromLatin1(m_reason)));
        return;
    }
    finish();
}

void LlmStreamReply::setFailure(NetworkError code, const QString &text)
{
    if (m_failure != NoError)
        return;
    m_failure = code;
    m_failureText = text;
}

void LlmStreamReply::fail(NetworkError code, const QString &text)
{
    // Also once failing: an abort from a receiver of errorOccurred keeps the error told.
    if (isFinished() || error() != NoError)
        return;
    closeSocket();
    setError(code, text);
    const QPointer<LlmStreamReply> self(this);
    emit errorOccurred(code);
    if (self)
        finish();
}

void LlmStreamReply::finish()
{
    if (isFinished())
        return;
    setFinished(true);
    emit finished();
}

void LlmStreamReply::closeSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_closed = true;
}
