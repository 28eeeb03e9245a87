// The stream's own HTTP reader beside the network access manager: the same
// request bytes, and for a table of raw answers from a server of the test on
// 127.0.0.1 (plain and over TLS) the same status, body and error.
#include <agent/llm/LlmStreamReply.h>
#include <agent/llm/tests/ChunkFloodServer.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>

#include <zlib.h>

#include <functional>

namespace {

// Hands out its connections wrapped in TLS with the given certificate and key.
class TlsListener : public QTcpServer
{
public:
    // Certificate and key are kept as members because each later connection is set up from them,
    // long after the constructor has returned.
    TlsListener(const QSslCertificate &certificate, const QSslKey &key) : m_certificate(certificate), m_key(key) {}

protected:
    // QTcpServer calls this for each accepted descriptor. Overriding it puts a QSslSocket where
    // the base class would make a plain socket, so RawServer can take connections from
    // nextPendingConnection() the same way for http and https.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // On failure the socket has not been queued yet, so nothing else points at it and it can
        // be deleted on the spot.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Answers every connection with the same raw bytes, written in pieces of a few bytes, after the whole request came.
class RawServer : public QObject
{
public:
    // A listener passed in is adopted: it is reparented here and dies with this server, so callers
    // may pass a bare new. Its presence also selects https for url(); without one a plain
    // QTcpServer is made.
    explicit RawServer(QByteArray answer, bool closeAfter, QTcpServer *listener = nullptr)
        : m_answer(std::move(answer))
        , m_closeAfter(closeAfter)
        , m_server(listener ? listener : new QTcpServer(this))
    {
        if (listener)
            listener->setParent(this);
        // Port 0 lets the system pick a free port, which url() reads back from the listener.
        m_server->listen(QHostAddress::LocalHost, 0);
        m_scheme = listener ? QStringLiteral("https") : QStringLiteral("http");
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequestBytes(socket); });
            }
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/v1/chat/completions").arg(m_scheme).arg(m_server->serverPort()));
    }
    // Complete requests, head and body as received, over all connections in the order they were
    // completed. A request that is then refused through answers is in here too.
    QList<QByteArray> requests;
    // Set against requests.size(), this shows reuse: three requests with one connection mean the
    // connection was kept.
    int connections = 0;
    // Whether the request, the how-manieth on its connection and in all (from 1), is answered; else its connection
    // is closed under it.
    std::function<bool(int onConnection, int inAll)> answers = [](int, int) { return true; };

private:
    // Runs for each arrival of bytes and returns early until a whole request is there, so a
    // request may take several calls. The state between calls lives in m_pending under the socket.
    void onRequestBytes(QTcpSocket *socket)
    {
        QByteArray &seen = m_pending[socket];
        seen += socket->readAll();
        const int headersEnd = seen.indexOf("\r\n\r\n");
        if (headersEnd < 0)
            return;
        // The name is searched in a lower-case copy, so its case does not matter, and positions in
        // the copy fit the original. 15 is the length of "content-length:". With the name at 40
        // and "Content-Length: 2" ending at 57, mid(55, 2) gives " 2", trimmed to 2. Without the
        // field the body counts as empty.
        const int lengthAt = seen.toLower().indexOf("content-length:");
        const int length = lengthAt < 0 ? 0 : seen.mid(lengthAt + 15, seen.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toInt();
        // The 4 covers the blank-line separator: with headersEnd at 200 and a length of 2, the
        // request is complete at 206 bytes.
        if (seen.size() < headersEnd + 4 + length)
            return;
        requests << seen;
        // Emptied through the reference, so the next request on a kept connection starts with a
        // clean buffer.
        seen.clear();
        // Both counts start at 1 because m_served is incremented first and the request is already
        // in the list. The second request on the first connection therefore asks answers(2, 2).
        if (!answers(++m_served[socket], requests.size())) {
            socket->disconnectFromHost();
            return;
        }
        // Seven bytes a write, flushed each time, so a status line, a chunk size or a CRLF can
        // reach the reader split at places that have nothing to do with the message. An empty
        // answer writes nothing, which leaves the client waiting if closeAfter is false.
        for (int at = 0; at < m_answer.size(); at += 7) {
            socket->write(m_answer.mid(at, 7));
            socket->flush();
        }
        // disconnectFromHost() first lets the bytes still to be written go out, so the close comes
        // after the answer and does not cut it.
        if (m_closeAfter)
            socket->disconnectFromHost();
    }

    QByteArray m_answer;
    bool m_closeAfter;
    QTcpServer *m_server;
    QString m_scheme;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QTcpSocket *, int> m_served;
};

// What a caller can see of a finished reply, in a form that compares directly between the two
// readers. A status of 0 means no HTTP status was set, as when the connection failed before an
// answer.
struct Outcome
{
    int status = 0;
    QByteArray body;
    int error = 0;
    bool finishedOnce = false;
};

// Runs the event loop until the reply finishes or ten seconds pass, gathering the body as it
// arrives. It takes any QNetworkReply, so the manager's reply and the stream's own go through the
// same steps. It does not delete the reply.
Outcome await(QNetworkReply *reply)
{
    Outcome outcome;
    int finished = 0;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { outcome.body += reply->readAll(); });
    QObject::connect(reply, &QNetworkReply::finished, [&] { ++finished; });
    QElapsedTimer clock;
    clock.start();
    while (finished == 0 && clock.elapsed() < 10000)
        QTest::qWait(5);
    // The loop runs on a little after the end so that a second finished signal would still be
    // counted. finishedOnce is then false both for a reply that timed out (0) and for one that
    // finished twice (2).
    QTest::qWait(20);
    // Picks up bytes that came without a readyRead of their own before the end.
    outcome.body += reply->readAll();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.error = int(reply->error());
    outcome.finishedOnce = finished == 1;
    return outcome;
}

// Both readers are given requests from here, so a difference in what the server sees comes from
// the reader and not from the request.
QNetworkRequest chatRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer k");
    return request;
}

// Packs the text in one call. A window of 15 bits gives the zlib wrapper, which is what the HTTP
// coding "deflate" means, and adding 16 gives the gzip wrapper instead.
QByteArray packed(const QByteArray &text, bool gzip)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the worst-case size for this stream, so the single deflate() with
    // Z_FINISH has room to complete without a loop. The unused rest is cut off by total_out below.
    QByteArray out(int(deflateBound(&z, uLong(text.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// Frames a body in chunks of at most piece bytes, with sizes in hex: "abcde" in pieces of 2
// becomes "2\r\nab\r\n2\r\ncd\r\n1\r\ne\r\n0\r\n\r\n". An empty body yields just the closing zero
// chunk.
QByteArray chunked(const QByteArray &body, int piece)
{
    QByteArray out;
    for (int at = 0; at < body.size(); at += piece)
        out += QByteArray::number(qMin(piece, body.size() - at), 16) + "\r\n" + body.mid(at, piece) + "\r\n";
    return out + "0\r\n\r\n";
}

// Compared as raw bytes throughout: the reply under test hands the event stream on as it is and is
// not expected to take the events apart.
const QByteArray kEvents = "data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\n\n"
                           "data: {\"choices\":[{\"delta\":{\"content\":\"lo\"}}]}\n\ndata: [DONE]\n\n";

} // namespace

TEST(LlmStreamReply, SendsTheBytesTheManagerSends)
{
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", false);
    QNetworkAccessManager manager;
    // The non-ASCII letter takes two bytes in UTF-8, so a Content-Length counted in characters
    // would differ from the manager's.
    const QByteArray body = R"({"model":"m","messages":[{"role":"user","content":"hé"}],"stream":true})";
    QNetworkRequest request = chatRequest(server.url());
    await(manager.post(request, body));
    LlmStreamReply own(request, body);
    await(&own);
    // The manager's request went first, so it is at index 0 and the stream's own at index 1.
    // requestBytes() must give the same bytes without sending anything.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests.at(1), server.requests.at(0));
    EXPECT_EQ(LlmStreamReply::requestBytes(request, body), server.requests.at(0));
}

TEST(LlmStreamReply, ReadsWhatTheManagerReads)
{
    // Ends after a header line and not after the blank line, so each case adds its own framing
    // fields and closes the head itself.
    const QByteArray sse = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
    // Each row is a whole raw answer plus whether the server closes after it. The expected result
    // is not written here but taken from the manager at run time. In cut_in_a_chunk the size 20 is
    // hex, so 32 bytes are announced and 12 come before the close; sized_then_more sends eight
    // bytes where four are announced.
    const struct
    {
        const char *name;
        QByteArray answer;
        bool closeAfter;
    } cases[]{
        {"chunked", sse + "Transfer-Encoding: chunked\r\n\r\n" + chunked(kEvents, 10), false},
        {"chunked_with_extensions", sse + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\ndata:\r\n0\r\n\r\n", false},
        {"chunked_with_trailer", sse + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nX-T: 1\r\n\r\n", false},
        {"sized", sse + "Content-Length: " + QByteArray::number(kEvents.size()) + "\r\n\r\n" + kEvents, false},
        {"sized_then_more", sse + "Content-Length: 4\r\n\r\nabcdEFGH", false},
        {"until_close", "HTTP/1.0 200 OK\r\n\r\n" + kEvents, true},
        {"gzip", sse + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(packed(kEvents, true), 9),
         false},
        {"deflate", sse + "Content-Encoding: deflate\r\nContent-Length: " + QByteArray::number(packed(kEvents, false).size())
                        + "\r\n\r\n" + packed(kEvents, false),
         false},
        {"interim_continue", "HTTP/1.1 100 Continue\r\n\r\n" + sse + "Content-Length: 3\r\n\r\nabc", false},
        {"no_content", "HTTP/1.1 204 No Content\r\n\r\n", false},
        {"error_status_with_body",
         "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json\r\nContent-Length: 16\r\n\r\n{\"error\":\"slow\"}", false},
        {"server_error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops", false},
        {"unauthorised", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno", false},
        {"cut_in_a_chunk", sse + "Transfer-Encoding: chunked\r\n\r\n20\r\ndata: {\"choi", true},
        {"cut_before_the_last_chunk", sse + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", true},
        {"cut_in_a_sized_body", sse + "Content-Length: 100\r\n\r\nabc", true},
        {"closed_without_answer", "", true},
        {"headers_only_then_closed", sse + "Transfer-Encoding: chunked\r\n", true},
    };
    // Server and manager are made anew for each row, so no connection or leftover byte of one row
    // can reach the next.
    for (const auto &c : cases) {
        RawServer server(c.answer, c.closeAfter);
        QNetworkAccessManager manager;
        const QNetworkRequest request = chatRequest(server.url());
        const Outcome expected = await(manager.post(request, "{}"));
        LlmStreamReply own(request, "{}");
        const Outcome got = await(&own);
        EXPECT_EQ(got.status, expected.status) << c.name;
        EXPECT_EQ(got.body, expected.body) << c.name;
        // A stream the server cut before its end is a failure; the manager now and then takes a close that comes
        // with the last bytes for the end of a chunked body, so it is no oracle there.
        if (QByteArray(c.name).startsWith("cut_"))
            EXPECT_EQ(got.error, int(QNetworkReply::RemoteHostClosedError)) << c.name;
        else
            EXPECT_EQ(got.error, expected.error) << c.name;
        EXPECT_TRUE(got.finishedOnce) << c.name;
    }
}

TEST(LlmStreamReply, RefusedAbortedAndDeletedInsideItsSignals)
{
    // Listening and closing again yields a port number that was just free, so a connection to it
    // is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl refusedUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(closed.serverPort()));
    closed.close();
    LlmStreamReply refused(chatRequest(refusedUrl), "{}");
    EXPECT_EQ(await(&refused).error, int(QNetworkReply::ConnectionRefusedError));

    // An empty answer without a close: the server takes the request and stays silent, so only
    // abort() can end this reply.
    RawServer silent("", false);
    LlmStreamReply aborted(chatRequest(silent.url()), "{}");
    QSignalSpy finished(&aborted, &QNetworkReply::finished);
    QTest::qWait(50);
    aborted.abort();
    // Checked without running the event loop in between, so finished has to be emitted inside
    // abort() itself. The second abort() must then change nothing.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(aborted.error(), QNetworkReply::OperationCanceledError);
    aborted.abort();
    EXPECT_EQ(finished.count(), 1);

    // A receiver that deletes the reply, and runs an event loop first, while data arrives.
    RawServer streaming("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(kEvents, 5), false);
    QPointer<LlmStreamReply> deleted = new LlmStreamReply(chatRequest(streaming.url()), "{}");
    // The wait runs a nested event loop, in which more data may call this same handler again and
    // delete the reply there. The QPointer is then null and the outer delete does nothing. The
    // reader must not touch its members after the signal returns.
    QObject::connect(deleted.data(), &QNetworkReply::readyRead, [&] {
        QTest::qWait(5);
        delete deleted.data();
    });
    QElapsedTimer clock;
    clock.start();
    while (deleted && clock.elapsed() < 5000)
        QTest::qWait(5);
    EXPECT_TRUE(deleted.isNull());
    // Gives events still queued after the deletion time to run, so that a late call into the dead
    // reply would happen inside this test.
    QTest::qWait(50);
}

// A server cannot make the reader hold without bound: a flood of header names, or a packed body that unpacks
// past what may wait unread.
TEST(LlmStreamReply, RefusesAnswersItWouldHoldWithoutBound)
{
    // 150 different names make only a few kilobytes, far below the 262144 bytes allowed for a head
    // further down. It is the number of distinct fields that is refused here, not the size.
    QByteArray flood = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 150; ++i)
        flood += "X-Field-" + QByteArray::number(i) + ": v\r\n";
    RawServer headers(flood + "Content-Length: 2\r\n\r\nok", true);
    LlmStreamReply manyFields(chatRequest(headers.url()), "{}");
    const Outcome fields = await(&manyFields);
    EXPECT_EQ(fields.error, int(QNetworkReply::ProtocolFailure));
    EXPECT_TRUE(fields.finishedOnce);

    // 80 MiB of zeros pack to a small fraction of that, so the body is modest on the wire and
    // large only once unpacked.
    const QByteArray bomb = packed(QByteArray(80 * 1024 * 1024, '\0'), true);
    RawServer packedServer("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
                               + QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb,
                           true);
    // Nobody reads the body as it comes, so all of it would wait unread.
    LlmStreamReply unread(chatRequest(packedServer.url()), "{}");
    QSignalSpy finished(&unread, &QNetworkReply::finished);
    EXPECT_TRUE(finished.wait(20000));
    EXPECT_EQ(unread.error(), QNetworkReply::ProtocolFailure);
    // 64 MiB plus 16384 bytes is 67125248, against 83886080 for the whole body. The reply must
    // therefore stop while unpacking; the 16384 leave room for a last piece that goes over the
    // bound.
    EXPECT_LE(unread.bytesAvailable(), 64 * 1024 * 1024 + 16384);
}

// A packed body unpacks a bounded piece a turn too: a few kilobytes that unpack to megabytes are not all handed
// on in one go.
TEST(LlmStreamReply, UnpacksAPackedFloodABoundedPieceATurn)
{
    const QByteArray event = "data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\n";
    // The event is 47 bytes, so it is repeated 178481 times, which makes 8388607 bytes: whole
    // events only, one byte short of 8 MiB.
    const QByteArray text = event.repeated(8 * 1024 * 1024 / event.size());
    // Sized and chunked bodies are both run, since the bound must hold for either framing. Chunks
    // of up to 1 MiB leave the packed body in one chunk, so the framing itself does not split it.
    for (const bool sized : {true, false}) {
        SCOPED_TRACE(sized ? "sized" : "chunked");
        const QByteArray body = packed(text, true);
        const QByteArray framing = sized ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body
                                         : "Transfer-Encoding: chunked\r\n\r\n" + chunked(body, 1 << 20);
        RawServer server("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Encoding: gzip\r\n" + framing,
                         true);
        LlmStreamReply reply(chatRequest(server.url()), "{}");
        QByteArray read;
        qint64 largest = 0;
        // readAll() empties the reply on each signal, so the size of a piece is what had been
        // unpacked since the last one, and largest measures the most handed on at once.
        QObject::connect(&reply, &QNetworkReply::readyRead, [&] {
            const QByteArray piece = reply.readAll();
            largest = qMax<qint64>(largest, piece.size());
            read += piece;
        });
        QSignalSpy finished(&reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_EQ(reply.error(), QNetworkReply::NoError) << reply.errorString().toStdString();
        read += reply.readAll();
        EXPECT_EQ(read.size(), text.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two arrays of eight
        // megabytes.
        EXPECT_TRUE(read == text);
        EXPECT_LE(largest, 96 * 1024);
    }
}

TEST(LlmStreamReply, ReadsOverTlsWhatTheManagerReads)
{
    if (!QSslSocket::supportsSsl())
        QUORVANTIS_MISSING_PEER("OpenSSL for Qt's TLS sockets");
    QTemporaryDir dir;
    const QString certFile = dir.filePath("cert.pem");
    const QString keyFile = dir.filePath("key.pem");
    QProcess openssl;
    // The address has to be in subjectAltName because the URL names the host by IP and the client
    // checks it against the certificate. -nodes leaves the key without a passphrase, so QSslKey
    // can read it. The certificate signs itself, so trusting it alone is enough.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out", certFile});
    // waitForFinished() also returns false when the tool could not be started, so a missing
    // program and a failed run both end here.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        QUORVANTIS_MISSING_PEER("the openssl tool for a test certificate");
    QFile certText(certFile), keyText(keyFile);
    ASSERT_TRUE(certText.open(QIODevice::ReadOnly) && keyText.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(certText.readAll());
    const QSslKey key(keyText.readAll(), QSsl::Rsa);
    ASSERT_FALSE(certificate.isNull());

    const QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(kEvents, 11);
    // The default configuration belongs to the whole process, so it is kept here and put back at
    // the end for the tests that follow.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    // Untrusted first: both refuse the handshake. Then with the certificate trusted: both read the stream.
    for (const bool trusted : {false, true}) {
        // Set before this round's manager and reply exist, so both start from it. The certificate
        // is added to the known authorities and does not replace them.
        if (trusted) {
            QSslConfiguration configuration = saved;
            configuration.setCaCertificates(configuration.caCertificates() << certificate);
            QSslConfiguration::setDefaultConfiguration(configuration);
        }
        RawServer server(answer, false, new TlsListener(certificate, key));
        QNetworkAccessManager manager;
        const QNetworkRequest request = chatRequest(server.url());
        const Outcome expected = await(manager.post(request, "{}"));
        LlmStreamReply own(request, "{}");
        const Outcome got = await(&own);
        EXPECT_EQ(got.status, expected.status) << trusted;
        EXPECT_EQ(got.body, expected.body) << trusted;
        EXPECT_EQ(got.error, expected.error) << trusted;
        // The comparisons above would also pass if both readers failed alike. This one demands a
        // body exactly in the trusted round and none in the untrusted one.
        EXPECT_EQ(got.body.isEmpty(), !trusted);
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}

TEST(LlmStreamReply, KeepsAConnectionForTheNextRequestAsTheManagerDoes)
{
    const QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(kEvents, 13);
    RawServer managed(answer, false);
    {
        // One manager serves all three rounds, because its kept connections live in the manager
        // and would be gone with it.
        QNetworkAccessManager manager;
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(await(manager.post(chatRequest(managed.url()), "{}")).body, kEvents);
    }
    RawServer own(answer, false);
    for (int round = 0; round < 3; ++round) {
        // Each round destroys its reply, and yet the next must find the connection open. What is
        // kept therefore has to outlive the reply that opened it.
        LlmStreamReply reply(chatRequest(own.url()), "{}");
        EXPECT_EQ(await(&reply).body, kEvents) << round;
    }
    EXPECT_EQ(own.requests.size(), 3);
    // The manager's count is the yardstick; the fixed 1 below makes sure that it stands for reuse
    // and not for two readers that both reconnect.
    EXPECT_EQ(own.connections, managed.connections);
    EXPECT_EQ(own.connections, 1);

    // Not kept: an answer that says "Connection: close", and one read to the close; a kept connection that the
    // server closes is not used again, and the request still gets its answer.
    RawServer closing("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok", true);
    RawServer sized("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true);
    // Two rounds must give two connections on each server. The second server closes without having
    // announced it, so the reader has to notice the close itself before the next request.
    for (RawServer *server : {&closing, &sized}) {
        for (int round = 0; round < 2; ++round) {
            LlmStreamReply reply(chatRequest(server->url()), "{}");
            const Outcome outcome = await(&reply);
            EXPECT_EQ(outcome.body, "ok") << round;
            EXPECT_EQ(outcome.error, int(QNetworkReply::NoError)) << round;
        }
        EXPECT_EQ(server->connections, 2);
    }
}

// A kept connection that the server closes under the next request: the request goes once more on a new connection
// and gets its answer there; when the server closes that one too, the request fails after the one retry.
TEST(LlmStreamReply, RetriesOnceWhenTheServerClosesAKeptConnectionUnderTheRequest)
{
    // With (onConnection, inAll), the first request is (1, 1), the second meets the kept
    // connection as (2, 2) and its retry arrives as (1, 3). The first rule answers the retry
    // because it opens a new connection; the second answers just request 1, so the retry is closed
    // as well.
    struct Case {
        const char *name;
        std::function<bool(int, int)> answers;
        int error;
        QByteArray body;
    } cases[] = {
        {"a new connection answers", [](int onConnection, int) { return onConnection == 1; }, int(QNetworkReply::NoError),
         kEvents},
        {"the new connection is closed too", [](int, int inAll) { return inAll == 1; },
         int(QNetworkReply::RemoteHostClosedError), ""},
    };
    const QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(kEvents, 13);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(answer, false);
        server.answers = c.answers;
        // Its part is to leave a kept connection behind, without which the second request would
        // have nothing to be closed under it.
        LlmStreamReply first(chatRequest(server.url()), "{}");
        ASSERT_EQ(await(&first).body, kEvents);
        LlmStreamReply second(chatRequest(server.url()), "{}");
        const Outcome outcome = await(&second);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.body, c.body);
        EXPECT_TRUE(outcome.finishedOnce);
        // The same counts hold for both cases: one request answered, one lost, one retried. A
        // second retry would make it three connections and four requests.
        EXPECT_EQ(server.connections, 2);
        EXPECT_EQ(server.requests.size(), 3);
    }
}

// Every part of the head has its bound: blank lines before the status line, the headers and the trailer of a
// chunked body; past it the reply ends with a protocol failure that says which part it was.
TEST(LlmStreamReply, RefusesEndlessLinesInEveryPartOfTheHead)
{
    const QByteArray tail = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // Each flood passes 262144 bytes on its own: 307200 newlines, 12000 interim replies of 25
    // bytes (300000), 30000 header lines of 11 (330000) and 40000 trailer lines of 8 (320000). The
    // header lines repeat one name, so the bound on distinct fields is not what stops them.
    const struct Case {
        const char *name;
        QByteArray answer;
        const char *text;
    } cases[] = {
        {"blank lines before the status line", QByteArray(300 * 1024, '\n') + tail, "headers past 262144 bytes"},
        {"1xx replies", QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(12000) + tail, "headers past 262144 bytes"},
        {"header lines", "HTTP/1.1 200 OK\r\n" + QByteArray("X-Same: v\r\n").repeated(30000) + "Content-Length: 2\r\n\r\nok",
         "headers past 262144 bytes"},
        {"trailer lines",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n" + QByteArray("X-T: v\r\n").repeated(40000)
             + "\r\n",
         "trailer past 262144 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.answer, true);
        LlmStreamReply reply(chatRequest(server.url()), "{}");
        const Outcome outcome = await(&reply);
        EXPECT_EQ(outcome.error, int(QNetworkReply::ProtocolFailure));
        EXPECT_TRUE(outcome.finishedOnce);
        // Only the end of the message is compared, which leaves open what stands in front of it.
        EXPECT_TRUE(reply.errorString().endsWith(QLatin1String(c.text))) << reply.errorString().toStdString();
    }
}

// A field repeated up to the head's bound is joined with ", " in the order it came, under the name it first came with.
TEST(LlmStreamReply, JoinsARepeatedHeaderField)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nX-First: 1\r\n";
    QByteArrayList values;
    // The longest line, "X-Rep: 14999" with its CRLF, has 14 bytes, so 15000 lines stay under
    // 210000 and within the head's bound. The spelling alternates to show that names are matched
    // without regard to case.
    for (int i = 0; i < 15000; ++i) {
        values << QByteArray::number(i);
        head += (i % 2 ? "x-rep: " : "X-Rep: ") + values.last() + "\r\n";
    }
    RawServer server(head + "Content-Length: 2\r\n\r\nok", true);
    LlmStreamReply reply(chatRequest(server.url()), "{}");
    const Outcome outcome = await(&reply);
    ASSERT_EQ(outcome.error, int(QNetworkReply::NoError)) << reply.errorString().toStdString();
    EXPECT_EQ(outcome.body, "ok");
    EXPECT_EQ(reply.rawHeader("X-Rep"), values.join(", "));
    const QList<QByteArray> names = reply.rawHeaderList();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.at(0), "X-First");
    EXPECT_EQ(names.at(1), "X-Rep");
}

// One-byte chunks that arrive faster than they are read are read a bounded piece a turn of the event loop, not the
// whole pile at once: the thread (for the chat the window) stays free for its other events.
TEST(LlmStreamReply, ReadsAFloodOfOneByteChunksABoundedPieceATurn)
{
    const QByteArray event = "data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\n";
    // The event has 47 bytes, so 2 MiB hold 44620 whole ones.
    ChunkFloodServer server(event, 2 * 1024 * 1024 / event.size());
    ASSERT_TRUE(server.isListening());
    LlmStreamReply reply(chatRequest(server.url()), "{}");
    QByteArray body;
    qint64 largest = 0;
    int pieces = 0;
    QObject::connect(&reply, &QNetworkReply::readyRead, [&] {
        const QByteArray piece = reply.readAll();
        largest = qMax<qint64>(largest, piece.size());
        body += piece;
        ++pieces;
    });
    QSignalSpy finished(&reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(reply.error(), QNetworkReply::NoError) << reply.errorString().toStdString();
    body += reply.readAll();
    // Size and beginning are compared rather than the whole body, and the size comes from the
    // server's own count.
    ASSERT_EQ(body.size(), server.bodyBytes());
    EXPECT_TRUE(body.startsWith(event + event));
    // 16384 bytes is the most a single readAll() may return here; a reader that took the whole
    // pile in one turn would hand on far more.
    EXPECT_LE(largest, 16 * 1024) << "the largest of " << pieces << " pieces";
}
