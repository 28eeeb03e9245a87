#pragma once

#include <QByteArray>
#include <QAbstractSocket>
#include <QHash>
#include <QList>
#include <QNetworkReply>

#include <memory>

class QTcpSocket;

// A streamed chat-completions POST read by an HTTP/1.1 reader of its own on
// the calling thread. The network access manager hands every chunk of a
// stream from its own thread to this one and reads its socket in many small
// pieces, which for a stream of small events costs several times what reading
// it does; here a read of the socket is one batch of body bytes and one
// readyRead, of a bounded piece of what arrived on each turn of the event
// loop. It sends the request the manager sends (the same headers, in the
// same order, for the request's own Content-Type and Authorization), reads
// what the manager reads (sized, chunked or closed bodies, gzip or deflate;
// redirects are not followed) and ends as a manager's reply does: finished
// once, after errorOccurred when the exchange failed (also for a status of
// 400 and up, once its body is in), at once when aborted. A connection whose
// answer came whole is kept for the next request to the same server.
class LlmStreamReply : public QNetworkReply
{
    Q_OBJECT
public:
    LlmStreamReply(const QNetworkRequest &request, const QByteArray &body, QObject *parent = nullptr);
    ~LlmStreamReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

    // The bytes the request goes out as.
    static QByteArray requestBytes(const QNetworkRequest &request, const QByteArray &body);

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    enum class Phase { StatusLine, Headers, Body, Done };
    enum class Framing { None, Sized, Chunked, UntilClose };
    enum class ChunkPart { Size, Data, DataEnd, Trailer };
    struct Inflater;

    void openConnection();
    void watchSocket();
    void schedule();
    // Reads what arrived and tells it: from an event of its own, never inside a signal of the socket.
    void process();
    // Reads what arrived as far as it goes; false when the reply ended.
    bool parse();
    // The next whole line of the input as its place in it, without its line end.
    bool nextLine(int *begin, int *end);
    bool takeLine(QByteArray *line);
    // False, with the failure set, once the head or the trailer passed its bound.
    bool linesWithinBound();
    bool headerLine(const QByteArray &line);
    bool startBody();
    // Hands body bytes on, unpacked where the body is packed, up to this turn's share of output; how many of the
    // bytes it took (all of them but where the share ran out).
    int deliver(const char *data, int size);
    bool turnShareSpent() const;
    void complete();
    // A fault found while reading, reported once the reading is done.
    void setFailure(NetworkError code, const QString &text);
    void fail(NetworkError code, const QString &text);
    void finish();
    void closeSocket();

    QTcpSocket *m_socket = nullptr;
    QByteArray m_in;  // arrived, not yet read
    int m_inPos = 0;
    QByteArray m_out;  // body bytes for readData
    int m_outPos = 0;
    bool m_newOutput = false;
    qint64 m_turnOutput = 0;  // body bytes handed on in this turn of the event loop
    bool m_newHeaders = false;
    QString m_key;  // the server, for a kept connection
    QByteArray m_requestBytes;
    bool m_reused = false;     // the connection was kept from an earlier request
    bool m_keepAlive = false;  // HTTP/1.1 without "Connection: close"
    bool m_closeAfter = false;
    bool m_scheduled = false;
    bool m_closed = false;
    QAbstractSocket::SocketError m_socketError = QAbstractSocket::UnknownSocketError;
    QString m_socketErrorText;
    NetworkError m_failure = NoError;
    QString m_failureText;
    Phase m_phase = Phase::StatusLine;
    Framing m_framing = Framing::None;
    ChunkPart m_chunkPart = ChunkPart::Size;
    qint64 m_left = 0;  // bytes of the sized body or of the current chunk
    int m_status = 0;
    QByteArray m_reason;
    bool m_interim = false;  // a 1xx reply, whose headers are skipped
    bool m_chunked = false;
    qint64 m_contentLength = -1;
    QByteArray m_encoding;
    // Bytes of the lines of the part being read; the head (with blank lines before the status line and 1xx replies)
    // and the trailer are each bounded.
    qint64 m_lineBytes = 0;
    // The header fields in their order, a repeated one joined with ", "; set on the reply once the head is in.
    QList<QPair<QByteArray, QByteArray>> m_fields;
    QHash<QByteArray, int> m_fieldAt;  // lower-case name to its place in m_fields
    std::unique_ptr<Inflater> m_inflater;
};
