#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>

class QObject;

// Stands between the IDE and a device on 127.0.0.1: TCP connections and
// UDP datagrams on one port number are passed to the device's port and the
// answers back, from the proxy's own thread. The frames the IDE sent over
// TCP are recorded in order.
class RecordingProxy
{
public:
    // listenAfterMs: the port is the proxy's from the start, but takes connections only after that long, as a
    // device late to listen refuses them.
    explicit RecordingProxy(quint16 devicePort, int listenAfterMs = 0);
    ~RecordingProxy();

    quint16 port() const { return m_port; }
    // Whole frames sent to the device over TCP, in order.
    QList<QByteArray> frames() const;

private:
    friend class ProxyServer;
    void record(const QByteArray &bytes);

    QThread m_thread;
    QObject *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QByteArray m_stream;
};
