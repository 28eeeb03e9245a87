#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <thread>

// An HTTP server on a free 127.0.0.1 port that answers one request with a
// chunked body of one-byte chunks, written from a thread of its own as fast
// as the connection takes them: the legal framing that costs a reader most
// per byte of body, arriving faster than a reader on another thread reads it.
// The body is the text repeated so many times, then the tail.
class ChunkFloodServer
{
public:
    ChunkFloodServer(const QByteArray &text, int repeats, const QByteArray &tail = QByteArray());
    ~ChunkFloodServer();
    ChunkFloodServer(const ChunkFloodServer &) = delete;
    ChunkFloodServer &operator=(const ChunkFloodServer &) = delete;

    bool isListening() const { return m_listener >= 0; }
    QUrl url() const;
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    void serve();

    QByteArray m_text;
    int m_repeats = 0;
    QByteArray m_tail;
    qint64 m_bodyBytes = 0;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
