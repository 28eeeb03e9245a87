#include "LingeringSocket.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Hmi {

LingeringSocket::LingeringSocket(qintptr descriptor, QObject *parent) : QObject(parent)
{
    if (descriptor >= 0)
        m_descriptor = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this]() {
        close(true);
        deleteLater();
    });
}

LingeringSocket::~LingeringSocket()
{
    close(false);
}

void LingeringSocket::linger(int timeoutMs)
{
    if (m_descriptor < 0) {
        deleteLater();
        return;
    }
    // The close frame is the last of what Qt queued; the peer reads it, then the end of the stream.
    ::shutdown(m_descriptor, SHUT_WR);
    m_reader = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_reader, &QSocketNotifier::activated, this, &LingeringSocket::drain);
    m_deadline.start(qMax(0, timeoutMs));
    drain();
}

void LingeringSocket::cut()
{
    close(true);
    deleteLater();
}

void LingeringSocket::drain()
{
    char buffer[16 * 1024];
    for (qint64 turn = 0; turn < kDrainTurnBytes;) {
        const ssize_t got = ::recv(m_descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            if (m_heard)
                m_heard(QByteArray(buffer, int(got)));
            m_drained += got;
            turn += got;
            // A peer that sends on and on is read no further: its bytes wait in the kernel until the deadline.
            if (m_drained > kMaxDrainBytes) {
                m_reader->setEnabled(false);
                return;
            }
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // The peer's end of the stream, or its reset.
        close(false);
        deleteLater();
        return;
    }
}

void LingeringSocket::close(bool reset)
{
    if (m_descriptor < 0)
        return;
    m_deadline.stop();
    delete m_reader;
    m_reader = nullptr;
    if (reset) {
        // Whatever is still queued either way goes: the connection is freed at once rather than kept by the kernel.
        const ::linger abortive{1, 0};
        ::setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    ::close(m_descriptor);
    m_descriptor = -1;
}

} // namespace Hmi
