/*
 * Receives one pack at a time over TCP as checked frames: an announcement, a start, data and an
 * end. An upload goes from Idle through Announced and Receiving to Saving. Sockets and state stay
 * on the object's thread; the file is written by jobs queued to a writer thread, whose results
 * come back as queued calls matched by a sequence number. One client is served while newcomers
 * wait parked and may take its place when it advances nothing. The end is answered once the pack
 * is saved and, where that is awaited, loaded.
 */
#include "HmiFileTransfer.h"

#include <services/common/ListenAddress.h>
#include <palisade/shell/RuntimeLog.h>

#include <foundation/files/FileBytes.h>

#include <foundation/link/LinkProtocol.h>
#include <foundation/link/PeerAccount.h>
#include <foundation/link/PeerShares.h>
#include <foundation/link/PlcFileInfo.h>
#include <foundation/link/ResetBeforeTaken.h>
#include <hmi-schema/HmiPrivateFolder.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cerrno>

#include <sys/socket.h>


using namespace Hmi;

namespace {

constexpr quint16 kInfo = Link::FileDownloadPrepare;
constexpr quint16 kStart = Link::FileDownloadStart;
constexpr quint16 kData = Link::FileDownloadData;
constexpr quint16 kEnd = Link::FileDownloadComplete;

QString hex4(quint16 v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

QString hex2(quint8 v)
{
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0'));
}

QString peerText(const QTcpSocket *socket)
{
    return socket->peerAddress().toString();
}

// Whether the peer closed its end, though the event loop has not yet told it: a client that reconnects at once
// finds its old connection gone.
bool hasClosed(const QTcpSocket *socket)
{
    char byte = 0;
    // The byte is only peeked, so the stream Qt reads stays whole. Zero means the peer closed in
    // order; nothing to read yet gives EAGAIN and counts as open. Bytes still unread hide a close
    // until they are taken.
    const ssize_t n = ::recv(int(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

} // namespace

HmiFileTransfer::PackWriter::PackWriter() : m_md5(QCryptographicHash::Md5) {}

HmiFileTransfer::PackWriter::~PackWriter() = default;

// Drops an earlier unfinished file and opens a new temporary one; QSaveFile leaves the pack at
// path as it was until the commit. The job has no caller to tell of a failed open, so the error is
// kept for finish to report.
void HmiFileTransfer::PackWriter::begin(const QString &path)
{
    abort();
    m_md5.reset();
    m_written = 0;
    m_flushMark = 0;
    m_error.clear();
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly))
        m_error = m_file->errorString();
}

void HmiFileTransfer::PackWriter::write(const QByteArray &chunk)
{
    // After the first fault later chunks are passed over, so finish reports the fault that began
    // it and not one that followed.
    if (!m_file || !m_error.isEmpty())
        return;
    if (m_file->write(chunk) != chunk.size()) {
        m_error = fileFaultText(*m_file);
        return;
    }
    m_md5.addData(chunk);
    m_written += chunk.size();
    // Hands the bytes to the system about every 512 KiB rather than leaving them to the end. With
    // chunks of 60000 bytes the first flush comes after the ninth, at 540000, and the next count
    // starts from there.
    if (m_written - m_flushMark > 524287) {
        m_file->flush();
        m_flushMark = m_written;
    }
}

// Checks a kept write error first, then the size, then the digest, and commits only when all three
// pass. unstored tells a fault of the storage from bytes that came wrong, as onSaveFinished
// answers the two differently. The file is closed on return, whichever way it went.
bool HmiFileTransfer::PackWriter::finish(quint32 expectedSize, const QByteArray &expectedMd5, bool checkMd5,
                                         QString *error, bool *unstored)
{
    *unstored = false;
    if (!m_file) {
        *error = m_error.isEmpty() ? QStringLiteral("no open file") : m_error;
        *unstored = !m_error.isEmpty();
        return false;
    }
    if (!m_error.isEmpty()) {
        *error = m_error;
        *unstored = true;
    } else if (m_written != qint64(expectedSize)) {
        *error = QStringLiteral("size mismatch written=%1 expected=%2").arg(m_written).arg(expectedSize);
    } else if (checkMd5 && m_md5.result() != expectedMd5) {
        *error = QStringLiteral("MD5 mismatch expected=%1 actual=%2")
                     .arg(QString::fromLatin1(expectedMd5.toHex()), QString::fromLatin1(m_md5.result().toHex()));
    } else {
        const bool committed = commitSaveFile(*m_file, m_written, error);
        *unstored = !committed;
        m_file.reset();
        return committed;
    }
    abort();
    return false;
}

// Does nothing without an open file, so it may follow a finish or another abort.
void HmiFileTransfer::PackWriter::abort()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

HmiFileTransfer::HmiFileTransfer(QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_writer(std::make_unique<PackWriter>())
{
    m_writerThread = new QThread(this);
    m_writerThread->setObjectName(QStringLiteral("HmiPackWriter"));
    // Created without a parent, since Qt does not move an object that has one to another thread.
    // It does no work itself: it gives queued jobs and timers the writer thread to run on.
    m_writerContext = new QObject;
    m_writerContext->moveToThread(m_writerThread);
    connect(m_writerThread, &QThread::finished, m_writerContext, &QObject::deleteLater);
    m_writerThread->start(QThread::InheritPriority);
    connect(m_server, &QTcpServer::newConnection, this, &HmiFileTransfer::onNewConnection);
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(kStallTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &HmiFileTransfer::onStalled);
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(kLoadWaitMs);
    // A load that does not report in time goes the way of a failed one, so the sender gets its
    // answer and the upload leaves Saving.
    connect(&m_loadTimer, &QTimer::timeout, this, [this]() {
        loadFinished(false, QStringLiteral("the pack did not load within %1 s").arg(m_loadTimer.interval() / 1000.0));
    });
    // Polled besides the sockets' signals, because a served client that merely runs out of its
    // time raises none.
    m_waitTimer.setInterval(250);
    connect(&m_waitTimer, &QTimer::timeout, this, &HmiFileTransfer::serveWaiting);
}

HmiFileTransfer::~HmiFileTransfer()
{
    resetTransfer();
    for (const Waiting &waiting : qAsConst(m_waiting)) {
        // Disconnected before the abort, which may emit disconnected at once: dropWaiting would
        // then remove entries from the list this loop walks.
        waiting.socket->disconnect(this);
        waiting.socket->abort();
        waiting.socket->deleteLater();
    }
    m_waiting.clear();
    if (m_client) {
        m_client->disconnect(this);
        m_client->close();
        m_client->deleteLater();
        m_client = nullptr;
    }
    m_buffer.clear();
    m_server->close();
    queueWriter([](PackWriter &writer) { writer.abort(); });
    m_writerThread->quit();
    m_writerThread->wait();
    // Freed only after the wait, as a job running on the writer thread holds a plain pointer to
    // it.
    m_writer.reset();
}

void HmiFileTransfer::setTargetPath(const QString &path)
{
    m_targetPath = path;
}

QString HmiFileTransfer::targetFilePath() const
{
    if (!m_targetPath.isEmpty())
        return QFileInfo(m_targetPath).absoluteFilePath();
    return QDir(privatePackFolderPath()).absoluteFilePath(QStringLiteral("HMI"));
}

// Has to come before listen, which reads the address; the text as given is kept for the log lines.
void HmiFileTransfer::setBindAddress(const QString &address)
{
    m_bindText = address.trimmed();
    m_bind = listenAddressOf(m_bindText);
}

// An empty key turns the signature check off and the check of the peer's account on. It has to be
// set before listen, which refuses an address beyond loopback without one.
void HmiFileTransfer::setTransferKey(const QByteArray &key)
{
    m_key = key;
}

// The same interval is how long a challenge may be used, so a shorter stall time also shortens the
// time a sender has to sign its record.
void HmiFileTransfer::setStallTimeoutMs(int ms)
{
    m_stallTimer.setInterval(ms);
}

bool HmiFileTransfer::listen(int port, QString *error)
{
    if (m_server->isListening())
        return true;
    // Cleared on each attempt and set only when the address is in use, so it tells that failure
    // from the others.
    m_portInUse = 0;
    // Zero stands for the default port here, not for a port picked by the system as with
    // QTcpServer.
    if (port == 0)
        port = 47891;
    // A pack carries scripts and native plug-ins: without a key nobody but
    // a local user may send one.
    if (m_key.isEmpty() && !m_bind.isLoopback()) {
        const QString text =
            QStringLiteral("FILE_TR listen refused on %1: no transfer key for the non-loopback address %2 "
                           "(set HMI_TRANSFER_KEY)")
                .arg(port)
                .arg(m_bindText);
        logError(text);
        if (error)
            *error = text;
        return false;
    }
    if (!m_server->listen(m_bind, quint16(port))) {
        if (m_server->serverError() == QAbstractSocket::AddressInUseError)
            m_portInUse = quint16(port);
        const QString text = QStringLiteral("FILE_TR listen failed on %1: %2").arg(port).arg(m_server->errorString());
        logError(text);
        if (error)
            *error = text;
        return false;
    }
    if (!m_bind.isLoopback())
        logWarn(QStringLiteral("FILE_TR listening on %1: reachable from the network").arg(m_bindText));
    logInfo(QStringLiteral("FILE_TR :%1").arg(m_server->serverPort()));
    return true;
}

bool HmiFileTransfer::isListening() const
{
    return m_server->isListening();
}

quint16 HmiFileTransfer::serverPort() const
{
    return m_server->serverPort();
}

// The environment goes first, and the settings file is not read when it gives a key. source is
// written only when a key was found, so the caller's text stays as it was otherwise.
QByteArray HmiFileTransfer::loadTransferKey(QString *source)
{
    const QByteArray fromEnv = qgetenv("HMI_TRANSFER_KEY");
    if (!fromEnv.isEmpty()) {
        if (source)
            *source = QStringLiteral("HMI_TRANSFER_KEY");
        return fromEnv;
    }
    const QString path = runtimePrivateSettingsPath();
    QString problem;
    const QByteArray key = readPrivateTransferKey(path, &problem);
    if (!problem.isEmpty())
        logWarn(QStringLiteral("transfer key file ignored: %1").arg(problem));
    if (source && !key.isEmpty())
        *source = path;
    return key;
}

void HmiFileTransfer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (dropIfResetBeforeTaken(socket))
            continue;
        // Without a key the account is all that stands between a pack (scripts,
        // native plug-ins) and the panel: only the runtime's own may send one.
        // With one it is not looked up, as it would only be named in the log.
        QString account;
        if (m_key.isEmpty()) {
            const PeerAccount peer = PeerAccount::ofConnection(socket->peerAddress(), socket->peerPort(),
                                                               socket->localAddress(), socket->localPort());
            if (peer.kind != PeerAccount::ThisAccount) {
                const QString line = QStringLiteral("FILE_TR refused client %1:%2: %3 is not the runtime's account and "
                                                    "no transfer key is set")
                                         .arg(peerText(socket))
                                         .arg(socket->peerPort())
                                         .arg(peer.text());
                // A flood of them is told once a minute with its count.
                warnRefusal(QStringLiteral("account"), socket->peerAddress(), line);
                m_turnedAway.turnAway(socket, Link::ResultWriteDenied,
                                      QStringLiteral("%1 is not the runtime's account and no transfer key is set")
                                          .arg(peer.text()));
                continue;
            }
            account = peer.text();
        }
        if (m_client && m_state == Idle && hasClosed(m_client))
            onDisconnected();
        // Asked anew after onDisconnected, which may have given the free place to a parked
        // newcomer already; this one then waits behind it.
        if (!m_client) {
            accept(socket, account);
        } else if (m_state == Idle) {
            // An idle client may yet give way, so the newcomer waits. During an upload it is
            // turned away at once with a busy answer instead.
            park(socket, account);
        } else {
            warnRefusal(QStringLiteral("busy"), socket->peerAddress(),
                        QStringLiteral("FILE_TR refused client %1:%2 while a transfer is active")
                            .arg(peerText(socket))
                            .arg(socket->peerPort()));
            m_turnedAway.turnAway(socket, Link::ResultFileBusy, QStringLiteral("a transfer is active"));
        }
    }
}

void HmiFileTransfer::accept(QTcpSocket *socket, const QString &account)
{
    // serve takes the client on without a challenge, as one promoted from waiting brings the
    // challenge it was given when parked; a client accepted directly gets its own here.
    serve(socket, account);
    newChallenge();
    sendChallenge();
}

void HmiFileTransfer::serve(QTcpSocket *socket, const QString &account)
{
    m_client = socket;
    m_clientAccount = account;
    // Left invalid until a first frame is accepted: mayGiveWay and closeClient tell by it a client
    // that has advanced nothing.
    m_lastAdvance.invalidate();
    m_clientSent = false;
    m_servedSince.start();
    m_buffer.clear();
    m_taken = 0;
    // Qt reads no more of the socket than a turn takes: the rest waits in the kernel, and the sender with it.
    socket->setReadBufferSize(kReadPerTurn);
    resetTransfer();
    connect(socket, &QTcpSocket::readyRead, this, &HmiFileTransfer::takeFrames);
    connect(socket, &QTcpSocket::disconnected, this, &HmiFileTransfer::onDisconnected);
}

void HmiFileTransfer::park(QTcpSocket *socket, const QString &account)
{
    // Of the newcomers waiting, one that brought no record gives way first, then one of the peer that waits with
    // the most; the runtime's own account has a place of its own.
    const PeerShares::Peer from =
        PeerShares::peerOf(socket->peerAddress(), socket->peerPort(), socket->localAddress(), socket->localPort());
    QElapsedTimer now;
    now.start();
    // Filled in the order of m_waiting, so that verdict.givesWay can serve as an index into that
    // list. It is used before the newcomer is appended.
    QVector<PeerShares::Place> places;
    for (const Waiting &waiting : qAsConst(m_waiting))
        places.append({waiting.from.key, waiting.from.own, !bringsSignedRecord(waiting),
                       waiting.since.msecsSinceReference(), waiting.order});
    const PeerShares::Verdict verdict = m_waitingShares.admit(places, from, now.msecsSinceReference());
    if (!verdict.admitted) {
        const QString waiting = verdict.refusal == PeerShares::Verdict::Share
                                    ? QStringLiteral("%1 of its peer").arg(kMaxWaitingPerPeer)
                                    : QStringLiteral("%1 newcomers").arg(kMaxWaiting);
        warnRefusal(QStringLiteral("busy"), socket->peerAddress(),
                    QStringLiteral("FILE_TR refused client %1:%2: %3 wait already")
                        .arg(peerText(socket))
                        .arg(socket->peerPort())
                        .arg(waiting));
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (verdict.givesWay >= 0)
        closeWaiting(verdict.givesWay);
    Waiting waiting;
    waiting.socket = socket;
    waiting.account = account;
    waiting.from = from;
    waiting.order = ++m_waitingCounter;
    waiting.challenge = randomChallenge();
    waiting.since.start();
    // What it sends before it is served waits in the kernel beyond a frame.
    socket->setReadBufferSize(kLinkFrameOverhead + kMaxFramePayload);
    // Sent while it still waits, so that it can sign and send its record before its turn. The same
    // challenge goes with it when promoteWaiting has it served.
    socket->write(linkFrameEncode(Link::FileClass, Link::FileTransferChallenge, waiting.challenge));
    // A waiting socket is not read, only peeked at: its bytes stay in place for takeFrames to read
    // from the start once it is served.
    connect(socket, &QTcpSocket::readyRead, this, &HmiFileTransfer::serveWaiting);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket]() { dropWaiting(socket); });
    m_waiting.append(waiting);
    if (!m_waitTimer.isActive())
        m_waitTimer.start();
}

bool HmiFileTransfer::bringsSignedRecord(const Waiting &waiting) const
{
    // Its challenge requests come first, if any; then the whole record, signed for its challenge.
    const QByteArray bytes = waiting.socket->peek(kMaxRecordPeek);
    for (int at = 0; at + kLinkFrameOverhead <= bytes.size();) {
        const auto *p = reinterpret_cast<const quint8 *>(bytes.constData()) + at;
        const quint32 length = linkBe32(p + 4);
        // A frame not here whole counts as no record yet and is looked at again when more has
        // come. The loop's condition keeps the difference at zero or above; below zero the cast
        // would turn it into a huge limit.
        if (p[0] != kLinkSync || p[1] != Link::FileClass || length > quint32(bytes.size() - at - kLinkFrameOverhead))
            return false;
        const quint16 sub = linkBe16(p + 2);
        if (sub == kInfo) {
            PackUploadInfo info;
            if (!linkFrameCheck(p, kLinkFrameOverhead + int(length))
                || !PackUploadInfo::decode(bytes.mid(at + kLinkHeaderSize, int(length)), info))
                return false;
            info.challenge = waiting.challenge;
            // Without a key there is nothing to verify, and a well-formed record with a right
            // checksum is enough.
            return m_key.isEmpty() || info.authenticates(m_key);
        }
        if (sub != Link::FileTransferChallenge)
            return false;
        at += kLinkFrameOverhead + int(length);
    }
    return false;
}

// An upload under way keeps its place whatever its pace; the stall timer watches it. An idle
// client that advanced nothing has kFirstFrameGraceMs from the time it was served, one that did
// has kUnauthenticatedHoldMs from its last accepted frame. Nobody served, or a connection no
// longer up, gives way at once.
bool HmiFileTransfer::mayGiveWay() const
{
    if (!m_client)
        return true;
    if (m_state != Idle)
        return false;
    if (m_client->state() != QAbstractSocket::ConnectedState)
        return true;
    if (!m_lastAdvance.isValid())
        return m_servedSince.hasExpired(kFirstFrameGraceMs);
    return m_lastAdvance.hasExpired(kUnauthenticatedHoldMs);
}

// To be asked after each step that may close the socket or run its signals. The pointer turns null
// when the socket is deleted, and the comparison finds a newcomer that took the place meanwhile.
bool HmiFileTransfer::stillServes(const QPointer<QTcpSocket> &turn) const
{
    return turn && turn == m_client && turn->state() == QAbstractSocket::ConnectedState;
}

void HmiFileTransfer::serveWaiting()
{
    // Walked from the end, as closeWaiting removes the entry at i and moves those behind it, which
    // were looked at already. Only the silent run out of time here; one that sent bytes goes on
    // waiting.
    for (int i = m_waiting.size(); i-- > 0;) {
        const Waiting &waiting = m_waiting.at(i);
        if (waiting.socket->bytesAvailable() == 0 && waiting.since.hasExpired(kUnauthenticatedHoldMs))
            closeWaiting(i);
    }
    if (m_client && m_state == Idle && hasClosed(m_client))
        closeClient();
    // A newcomer served that advances nothing gives way at once to the next that spoke, one whose signed record
    // has come before those that only asked for their challenge.
    while (mayGiveWay()) {
        // The first signed record ends the search; without one, the earliest entry with bytes to
        // read is taken. With only silent ones left spoke stays -1 and the loop ends.
        int spoke = -1;
        for (int i = 0; i < m_waiting.size(); ++i) {
            if (bringsSignedRecord(m_waiting.at(i))) {
                spoke = i;
                break;
            }
            if (spoke < 0 && m_waiting.at(i).socket->bytesAvailable() > 0)
                spoke = i;
        }
        if (spoke < 0)
            break;
        // Serving the newcomer runs a turn for it at once, after which it may be gone or idle, so
        // mayGiveWay is asked again. Each round takes one entry off the list.
        promoteWaiting(spoke);
    }
    if (m_waiting.isEmpty())
        m_waitTimer.stop();
}

void HmiFileTransfer::promoteWaiting(int index)
{
    // Taken out by value, since closing the client and running a turn below can change the list.
    const Waiting waiting = m_waiting.takeAt(index);
    // Cuts the handlers of a parked socket; dropWaiting and serveWaiting would otherwise go on
    // hearing one that is served.
    waiting.socket->disconnect(this);
    if (m_client) {
        warnRefusal(QStringLiteral("replaced"),
                    QStringLiteral("FILE_TR client %1:%2 gave way to a newcomer: it had no upload under way")
                        .arg(peerText(m_client))
                        .arg(m_client->peerPort()));
        closeClient();
    }
    serve(waiting.socket, waiting.account);
    m_challenge = waiting.challenge;
    // The age runs on from the parking: a challenge does not get younger by waiting, and may have
    // expired by the time its client is served.
    m_challengeAge = waiting.since;
    m_challengeAnswered = false;
    m_challengeSpent = false;
    // The bytes that came while it was parked have raised their readyRead already. Without this
    // call they would lie there until the peer sent more.
    takeFrames();
}

void HmiFileTransfer::closeWaiting(int index)
{
    const Waiting waiting = m_waiting.takeAt(index);
    warnRefusal(QStringLiteral("nothing"), waiting.socket->peerAddress(),
                QStringLiteral("FILE_TR client %1:%2 sent nothing valid while another was served, closed")
                    .arg(peerText(waiting.socket))
                    .arg(waiting.socket->peerPort()));
    waiting.socket->disconnect(this);
    waiting.socket->abort();
    waiting.socket->deleteLater();
}

void HmiFileTransfer::dropWaiting(QTcpSocket *socket)
{
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).socket != socket)
            continue;
        // A peer that closed after sending something is reported like one refused; one that closed
        // without a byte is only a probe.
        if (socket->bytesAvailable() > 0) {
            closeWaiting(i);
            return;
        }
        logProbe(socket);
        m_waiting.removeAt(i);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }
}

void HmiFileTransfer::logProbe(QTcpSocket *socket)
{
    // A sender that looks whether the port listens (the IDE does before each download) opens and closes a
    // connection without a byte: nothing was refused.
    logDebug(QStringLiteral("FILE_TR client %1:%2 closed without sending: a port probe")
                 .arg(peerText(socket))
                 .arg(socket->peerPort()));
}

// Called for frames that were accepted, not for refused ones or challenge requests, so neither of
// those prolongs a client's hold on its place. The first call names the client in the log.
void HmiFileTransfer::advanced()
{
    if (!m_lastAdvance.isValid()) {
        const QString client = QStringLiteral("FILE_TR client %1:%2").arg(peerText(m_client)).arg(m_client->peerPort());
        logInfo(m_clientAccount.isEmpty() ? client : QStringLiteral("%1 (%2)").arg(client, m_clientAccount));
    }
    m_lastAdvance.start();
}

QByteArray HmiFileTransfer::randomChallenge()
{
    quint32 words[PackUploadInfo::ChallengeSize / 4];
    // Drawn from the system's generator: were the next challenge foreseeable, a record could be
    // signed for it ahead of time.
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), int(sizeof words));
}

void HmiFileTransfer::newChallenge()
{
    m_challenge = randomChallenge();
    m_challengeAge.start();
    m_challengeAnswered = false;
    m_challengeSpent = false;
}

void HmiFileTransfer::sendChallenge()
{
    m_client->write(linkFrameEncode(Link::FileClass, Link::FileTransferChallenge, m_challenge));
}

bool HmiFileTransfer::challengeUsable() const
{
    // Usable until a signed record has spent it or the stall interval has passed since it was
    // made, the time its client was parked included.
    return !m_challengeSpent && !m_challengeAge.hasExpired(m_stallTimer.interval());
}

// A request is answered once for each challenge; a spent or expired one is renewed first. Asking again for the
// same one serves nothing but to load the runtime: the connection is closed.
void HmiFileTransfer::answerChallengeRequest()
{
    // The challenge sent unasked on connecting does not count as an answer: the first request gets
    // the same one again, and a second while it is still usable ends the connection.
    if (m_challengeAnswered && challengeUsable()) {
        warnRefusal(QStringLiteral("challenge"),
                    QStringLiteral("FILE_TR client %1 asked again for its challenge, connection closed")
                        .arg(peerText(m_client)));
        m_client->disconnectFromHost();
        return;
    }
    if (!challengeUsable())
        newChallenge();
    // A challenge is free to anybody: it buys no place against a newcomer.
    m_challengeAnswered = true;
    sendChallenge();
}

void HmiFileTransfer::warnRefusal(const QString &kind, const QHostAddress &address, const QString &line)
{
    // The port is left out of the key, so a peer that reconnects from one port after another is
    // counted as one. Different kinds of refusal from the same address are counted apart.
    m_refusals.note(kind + QLatin1Char(' ') + address.toString(), [line](int more, int seconds) {
        logWarn(more == 0 ? line : RefusalSummary::withCount(line, more, seconds));
    });
}

void HmiFileTransfer::warnRefusal(const QString &kind, const QString &line)
{
    warnRefusal(kind, m_client ? m_client->peerAddress() : QHostAddress(), line);
}

// Jobs run one after another on the writer thread in the order they were queued, so PackWriter
// needs no lock. It must not be called directly from this thread while that one runs, and a job
// has to hold copies of what it needs.
void HmiFileTransfer::queueWriter(std::function<void(PackWriter &)> job)
{
    PackWriter *writer = m_writer.get();
    QMetaObject::invokeMethod(m_writerContext, [writer, job]() { job(*writer); }, Qt::QueuedConnection);
}

void HmiFileTransfer::queueAbortIfReceived()
{
    if (m_received > 0)
        queueWriter([](PackWriter &writer) { writer.abort(); });
}

void HmiFileTransfer::resetTransfer()
{
    // In Saving the finish job is queued already and closes the file itself, whether it commits or
    // not, so no abort is sent after it.
    if (m_state != Saving)
        queueAbortIfReceived();
    m_received = 0;
    m_md5.clear();
    m_size = 0;
    m_checkMd5 = false;
    m_state = Idle;
    m_stallTimer.stop();
}

void HmiFileTransfer::queueTurn()
{
    // One queued turn is enough, however many ask for it; takeFrames clears the flag as it starts,
    // so it can queue the next.
    if (m_turnQueued)
        return;
    m_turnQueued = true;
    QMetaObject::invokeMethod(this, &HmiFileTransfer::takeFrames, Qt::QueuedConnection);
}

// One turn: a bounded read and at most kFramesPerTurn frames, taken at an offset into the buffer that is cut
// once at the end; what is left is taken on a later turn, after the event loop has served the rest.
void HmiFileTransfer::takeFrames()
{
    m_turnQueued = false;
    const QPointer<QTcpSocket> turn = m_client;
    if (!stillServes(turn))
        return;
    // Reads only while less than a turn's worth is unparsed, which keeps the unparsed bytes below
    // twice kReadPerTurn however fast the peer sends.
    if (m_buffer.size() - m_taken < kReadPerTurn) {
        const QByteArray read = m_client->read(kReadPerTurn);
        m_clientSent = m_clientSent || !read.isEmpty();
        m_buffer.append(read);
    }
    int frames = 0;
    while (frames < kFramesPerTurn && m_buffer.size() - m_taken >= kLinkFrameOverhead) {
        const auto *p = reinterpret_cast<const quint8 *>(m_buffer.constData()) + m_taken;
        // Out of step there is no telling where the next frame begins, and the kind to acknowledge
        // cannot be relied on: the buffer is dropped and the connection ends without an answer.
        if (p[0] != kLinkSync || p[1] != Link::FileClass) {
            warnRefusal(QStringLiteral("header"), QStringLiteral("FILE_TR bad frame header head=0x%1 cmd=0x%2 buffered=%3")
                                                      .arg(hex2(p[0]), hex2(p[1]))
                                                      .arg(m_buffer.size() - m_taken));
            m_buffer.clear();
            m_taken = 0;
            m_client->disconnectFromHost();
            return;
        }
        const quint16 sub = linkBe16(p + 2);
        const quint32 length = linkBe32(p + 4);
        // Its bytes cannot be passed over to find the next frame: the connection ends.
        if (length > kMaxFramePayload) {
            warnRefusal(QStringLiteral("record"),
                        QStringLiteral("FILE_TR frame of %1 bytes refused: longer than %2, connection closed")
                            .arg(length)
                            .arg(kMaxFramePayload));
            sendAck(sub, 1);
            resetTransfer();
            m_buffer.clear();
            m_taken = 0;
            m_client->disconnectFromHost();
            return;
        }
        // Widened before the sum. A frame that is not here whole is left in the buffer with
        // m_taken unmoved, and is looked at again from its first byte when more has come.
        const qint64 frameLength = qint64(length) + kLinkFrameOverhead;
        if (m_buffer.size() - m_taken < frameLength)
            break;
        const int at = m_taken;
        m_taken += int(frameLength);
        ++frames;
        // The length still leads to the next frame, so the connection goes on, but the upload is
        // back at Idle and has to be announced again.
        if (!linkFrameCheck(p, int(frameLength))) {
            warnRefusal(QStringLiteral("checksum"), QStringLiteral("FILE_TR checksum failed sub=0x%1 bytes=%2")
                                                        .arg(hex4(sub))
                                                        .arg(frameLength));
            sendAck(sub, 1);
            resetTransfer();
            continue;
        }
        // The payload is cut out as an array of its own: handling the frame can close the client
        // and clear m_buffer, and the writer's jobs keep the bytes beyond this turn. p must not be
        // used from here on.
        handleFrame(sub, m_buffer.mid(at + kLinkHeaderSize, int(length)));
        if (!stillServes(turn))
            return;
    }
    m_buffer.remove(0, m_taken);
    m_taken = 0;
    // Every answer of the turn goes out in one write.
    m_client->flush();
    // The flush may find the connection broken and have the client closed inside it; m_client
    // would then be null or a newcomer.
    if (!stillServes(turn))
        return;
    // A full turn may leave whole frames in m_buffer, and bytes Qt holds already need not raise
    // another readyRead. Without a further turn both could lie there until the peer sent more.
    if (frames == kFramesPerTurn || m_client->bytesAvailable() > 0)
        queueTurn();
}

void HmiFileTransfer::sendAck(quint16 sub, quint8 status)
{
    sendAnswer(sub, QByteArray(1, char(status)));
}

void HmiFileTransfer::sendAnswer(quint16 sub, const QByteArray &answer)
{
    // An answer may fall due after its client has closed; it is then dropped.
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState)
        return;
    m_client->write(linkFrameEncode(Link::FileClass, sub, answer));
}

void HmiFileTransfer::refuse(quint16 sub)
{
    // After an announcement the upload falls back to Announced, so the sender can begin again with
    // a start frame and needs no new record. Bytes already written are dropped by the begin of
    // that start. Without one m_size is 0 and everything is reset.
    sendAck(sub, 1);
    if (m_size > 0) {
        m_received = 0;
        m_state = Announced;
    } else {
        resetTransfer();
    }
}

void HmiFileTransfer::handleFrame(quint16 sub, const QByteArray &payload)
{
    // Taken ahead of the check for Saving, so asking for a challenge does not count as a rejected
    // record there.
    if (sub == Link::FileTransferChallenge) {
        answerChallengeRequest();
        return;
    }
    if (m_state == Saving) {
        if (sub == kEnd) {
            // Each repeated end is owed an answer of its own: after two repeats the count is 3,
            // and three answers go out when the result is known.
            ++m_deferredEnds;
            logInfo(QStringLiteral("FILE_TR end repeated while saving, ack deferred payload=%1").arg(payload.size()));
        } else {
            warnRefusal(QStringLiteral("record"), QStringLiteral("FILE_TR busy saving, sub=0x%1 rejected").arg(hex4(sub)));
            sendAck(sub, 1);
        }
        return;
    }
    switch (sub) {
    case kInfo:
        handleInfo(payload);
        break;
    case kStart:
        // A start is also taken in the middle of the data: the sender begins again, and the
        // writer's begin drops what it had sent before.
        if (m_state == Announced || m_state == Receiving) {
            if (quint32(payload.size()) > m_size) {
                warnRefusal(QStringLiteral("record"), QStringLiteral("FILE_TR start overflows expected=%1 add=%2").arg(m_size).arg(payload.size()));
                refuse(sub);
                break;
            }
            if (m_state == Receiving && m_received > 0)
                logInfo(QStringLiteral("FILE_TR start retry, discard %1 bytes").arg(m_received));
            // Resolved here and copied into the job, which runs on the other thread and must not
            // read m_targetPath.
            const QString path = targetFilePath();
            queueWriter([path, payload](PackWriter &writer) {
                writer.begin(path);
                writer.write(payload);
            });
            // Set and not added to, as the start frame carries the first bytes of the file itself.
            m_received = quint32(payload.size());
            m_state = Receiving;
            // A sender that stops mid-transfer would otherwise lock every later one out.
            m_stallTimer.start();
            advanced();
            logInfo(QStringLiteral("FILE_TR received %1/%2").arg(m_received).arg(m_size));
            // This tells that the bytes were queued, not that they are on the disk. A write that
            // fails shows only in finish, and so in the answer to the end.
            sendAck(sub, 0);
        } else {
            warnRefusal(QStringLiteral("record"), QStringLiteral("FILE_TR start rejected in state=%1").arg(int(m_state)));
            refuse(sub);
        }
        break;
    case kData:
        if (m_state == Receiving) {
            // Summed in 64 bits, as in 32 bits 4294967000 + 1000 would wrap to 704 and pass the
            // check.
            if (quint64(m_received) + quint64(payload.size()) > m_size) {
                warnRefusal(QStringLiteral("record"), QStringLiteral("FILE_TR chunk overflows expected=%1 received=%2 add=%3")
                            .arg(m_size)
                            .arg(m_received)
                            .arg(payload.size()));
                refuse(sub);
                break;
            }
            queueWriter([payload](PackWriter &writer) { writer.write(payload); });
            m_stallTimer.start();
            advanced();
            const quint32 old = m_received;
            m_received += quint32(payload.size());
            // Logs one line for each 256 KiB boundary crossed: going from 250000 to 310000 passes
            // 262144 and is told, going on to 370000 is not. The first bytes after an empty start
            // are told as well.
            if (old == 0 || (old >> 18) != (m_received >> 18))
                logInfo(QStringLiteral("FILE_TR received %1/%2").arg(m_received).arg(m_size));
            sendAck(sub, 0);
        } else {
            warnRefusal(QStringLiteral("record"), QStringLiteral("FILE_TR data rejected in state=%1 received=%2").arg(int(m_state)).arg(m_received));
            refuse(sub);
        }
        break;
    case kEnd:
        // The sender did not hear the answer and asks again: it gets the one kept in m_endAnswer,
        // and nothing is saved or loaded twice.
        if (m_state == Idle && m_saved) {
            logInfo(QStringLiteral("FILE_TR end repeated after save, %1 payload=%2")
                        .arg(m_endAnswer.startsWith('\0') ? QStringLiteral("ack ok") : QStringLiteral("refusal again"))
                        .arg(payload.size()));
            advanced();
            if (m_client->state() == QAbstractSocket::ConnectedState)
                m_client->write(linkFrameEncode(Link::FileClass, kEnd, m_endAnswer));
        } else if (payload.isEmpty() && m_state == Receiving && m_received == m_size) {
            m_state = Saving;
            m_stallTimer.stop();
            advanced();
            // One answer is owed for this end; repeats that come while the save runs add to it.
            m_deferredEnds = 1;
            const quint64 sequence = ++m_saveSequence;
            // Noted as loading before the save has begun, so a sender that lost its connection and
            // announces the same pack again can be told to wait instead of sending it anew.
            m_lastPack = LastPack();
            m_lastPack.state = LastPack::Loading;
            m_lastPack.size = m_size;
            m_lastPack.md5 = m_md5;
            m_lastPack.sequence = sequence;
            m_lastPack.since.start();
            const QString path = targetFilePath();
            const quint32 size = m_size;
            const QByteArray md5 = m_md5;
            const bool check = m_checkMd5;
            QElapsedTimer watch;
            watch.start();
            // The job works on copies, since another client may have announced a different pack by
            // the time it runs. Through this it only posts calls back, and the destructor waits
            // for the thread before the object goes.
            queueWriter([this, sequence, path, size, md5, check, watch](PackWriter &writer) {
                QString error;
                bool unstored = false;
                const bool ok = writer.finish(size, md5, check, &error, &unstored);
                const qint64 ms = watch.elapsed();
                if (ok)
                    readSavedPack(sequence, path);
                QMetaObject::invokeMethod(
                    this,
                    [this, sequence, ok, unstored, path, error, ms]() {
                        onSaveFinished(sequence, ok, unstored, path, error, ms);
                    },
                    Qt::QueuedConnection);
            });
        } else {
            warnRefusal(QStringLiteral("record"), QStringLiteral("FILE_TR end rejected state=%1 payload=%2 received=%3 expected=%4")
                        .arg(int(m_state))
                        .arg(payload.size())
                        .arg(m_received)
                        .arg(m_size));
            refuse(sub);
        }
        break;
    default:
        warnRefusal(QStringLiteral("record"), QStringLiteral("FILE_TR unsupported sub=0x%1 payload=%2").arg(hex4(sub)).arg(payload.size()));
        refuse(sub);
        break;
    }
}

void HmiFileTransfer::handleInfo(const QByteArray &payload)
{
    // A new announcement, accepted or not, ends the time in which a repeated end gets the last
    // pack's answer.
    m_saved = false;
    PackUploadInfo info;
    QString reason;
    const bool decoded = PackUploadInfo::decode(payload, info);
    // The signature is checked against the challenge this side gave out, so a record signed for
    // another connection's challenge does not authenticate.
    info.challenge = m_challenge;
    if (!decoded)
        reason = QStringLiteral("metadata too short");
    else if (info.name != "HMI")
        reason = QStringLiteral("name is \"%1\"").arg(QString::fromUtf8(info.name));
    else if (info.size == 0 || info.size > PackUploadInfo::MaxSize)
        reason = QStringLiteral("size %1").arg(info.size);
    else if (info.attributes & PackUploadInfo::AttrEncrypted)
        reason = QStringLiteral("encryption is not supported");
    else if (!m_key.isEmpty() && !info.authenticates(m_key))
        reason = QStringLiteral("authentication failed");
    // With a key the digest is always checked: the authenticator covers it.
    const bool check = (info.attributes & PackUploadInfo::AttrMd5) || !m_key.isEmpty();
    // The record of the upload under way, sent again, starts it anew; any other signed record needs a challenge
    // of its own, one that is young.
    const bool repeated = (m_state == Announced || m_state == Receiving) && info.size == m_size
                          && info.md5 == m_md5 && check == m_checkMd5;
    if (reason.isEmpty() && !m_key.isEmpty() && !repeated) {
        // Asked first because challengeUsable is false for a spent challenge too, and the log
        // would then give expiry as the reason.
        if (m_challengeSpent)
            reason = QStringLiteral("its challenge signed an earlier record");
        else if (!challengeUsable())
            reason = QStringLiteral("its challenge expired");
    }
    // A refused record also ends an upload under way on this connection, which has to be announced
    // again.
    if (!reason.isEmpty()) {
        warnRefusal(QStringLiteral("record"), QStringLiteral("FILE_TR info rejected: %1").arg(reason));
        sendAck(kInfo, 1);
        resetTransfer();
        return;
    }
    // The sender of the last pack may not have heard its end's answer: announced again and asking, it is told the
    // pack is held (or still loading) rather than sent and loaded a second time.
    const LastPack::State last = repeated || !(info.attributes & PackUploadInfo::AttrAskHeld)
                                     ? LastPack::None
                                     : lastPackState(info.size, info.md5);
    if (last != LastPack::None) {
        // The signed record has served its purpose even though nothing will be sent, so its
        // challenge cannot be used for another one.
        if (!m_key.isEmpty())
            m_challengeSpent = true;
        logInfo(QStringLiteral("FILE_TR info: the pack size=%1 is %2 already").arg(info.size)
                    .arg(last == LastPack::Loaded ? QStringLiteral("held") : QStringLiteral("loading")));
        sendAck(kInfo, last == LastPack::Loaded ? quint8(Link::ResultFileNotModified) : quint8(Link::ResultFileBusy));
        resetTransfer();
        return;
    }
    if (repeated) {
        // Size and digest stay as they are and the challenge is not asked for again. Only the
        // bytes start over, with the next start frame.
        m_state = Announced;
        m_received = 0;
        m_stallTimer.start();
        advanced();
        logInfo(QStringLiteral("FILE_TR info duplicate size=%1").arg(info.size));
        sendAck(kInfo, 0);
        return;
    }
    // Looks at m_received to tell whether there is anything to abort, so it has to come before the
    // count is set to zero.
    queueAbortIfReceived();
    if (!m_key.isEmpty())
        m_challengeSpent = true;
    m_size = info.size;
    m_md5 = info.md5;
    m_checkMd5 = check;
    m_received = 0;
    m_state = Announced;
    m_stallTimer.start();
    advanced();
    logInfo(QStringLiteral("FILE_TR info name=HMI size=%1 md5=%2 attr=0x%3")
                .arg(m_size)
                .arg(m_checkMd5 ? QStringLiteral("yes") : QStringLiteral("no"))
                .arg(info.attributes, 0, 16));
    sendAck(kInfo, 0);
}

HmiFileTransfer::LastPack::State HmiFileTransfer::lastPackState(quint32 size, const QByteArray &md5) const
{
    // A pack announced without a digest is not recognised, as its size alone says nothing of its
    // content. After kHeldToldMs from its end frame the last pack is no longer told either, and is
    // sent again.
    if (m_lastPack.state == LastPack::None || m_lastPack.size != size || m_lastPack.md5 != md5 || md5.isEmpty()
        || m_lastPack.since.hasExpired(kHeldToldMs))
        return LastPack::None;
    // A pack whose file is not read yet is told as loading: the sender asks again.
    if (m_lastPack.state == LastPack::Loading || !m_lastPack.fileRead)
        return LastPack::Loading;
    // What the file holds now, which another road (the pack folder's watcher) may have replaced since.
    return m_lastPack.file.holds(targetFilePath(), size, md5) ? LastPack::Loaded : LastPack::None;
}

void HmiFileTransfer::readSavedPack(quint64 sequence, const QString &path)
{
    // Waits by a timer on the writer thread and not by sleeping, so queued jobs go on meanwhile:
    // for a file changed 30 ms ago it is set to 70 ms. Reading and digesting the file also stay
    // off the object's thread.
    QTimer::singleShot(HeldPackFile::msUntilSettled(path), Qt::PreciseTimer, m_writerContext, [this, sequence, path] {
        const HeldPackFile file = HeldPackFile::read(path);
        QMetaObject::invokeMethod(
            this, [this, sequence, file] { onSavedPackRead(sequence, file); }, Qt::QueuedConnection);
    });
}

void HmiFileTransfer::onSavedPackRead(quint64 sequence, const HeldPackFile &file)
{
    // A later save has taken over m_lastPack, and this file must not be tied to its size and
    // digest.
    if (sequence != m_lastPack.sequence)
        return;
    // Set even when the file gave no valid stamp: lastPackState then goes on to compare the bytes.
    // Left false, it would tell the sender to wait until the pack is forgotten.
    m_lastPack.fileRead = true;
    m_lastPack.file = file;
    if (!file.isValid())
        logInfo(QStringLiteral("FILE_TR the saved pack cannot be known by its stamp (changed or gone before it was read, "
                               "or on a file system that keeps no change times): a sender asking is answered by the file's bytes"));
}

void HmiFileTransfer::onSaveFinished(quint64 sequence, bool ok, bool unstored, const QString &path,
                                     const QString &error, qint64 ms)
{
    if (ok)
        logInfo(QStringLiteral("FILE_TR saved %1 to %2 (commit %3 ms)").arg(QFileInfo(path).size()).arg(path).arg(ms));
    else
        logError(QStringLiteral("FILE_TR save failed path=%1 error=%2").arg(path, error));
    // Where a load is awaited, a good save leaves the state at Loading for loadFinished to settle;
    // a failed one settles it here, as no load will follow.
    if (sequence == m_lastPack.sequence && (!ok || !m_awaitsLoad))
        m_lastPack.state = ok ? LastPack::Loaded : LastPack::None;
    // The sender may have gone while the file was written, which takes the state out of Saving, or
    // a later save may be the current one. Nobody is then owed an answer for this one.
    if (sequence == m_saveSequence && m_state == Saving) {
        if (!ok) {
            // Bytes that came damaged are asked for again; a pack that could not be stored (a full disk) is
            // refused with the reason, as sent again it would fail alike.
            const QByteArray answer =
                unstored ? QByteArray(1, char(kLoadRefused))
                               + QStringLiteral("the pack could not be stored: %1").arg(error).toUtf8().left(kMaxReasonBytes)
                         : QByteArray(1, char(1));
            for (int i = 0; i < m_deferredEnds; ++i)
                sendAnswer(kEnd, answer);
            m_deferredEnds = 0;
            m_received = 0;
            // Back to the announcement, so the bytes can be sent again without a new signed
            // record; the stall timer runs again, as the sender has the next move.
            m_state = Announced;
            m_stallTimer.start();
            return;
        }
        if (m_awaitsLoad) {
            // The upload keeps its place until the load tells its result.
            m_loadPending = true;
            m_loadTimer.start();
        } else {
            answerEnd(QByteArray(1, '\0'));
        }
    } else if (!ok) {
        return;
    }
    // Emitted even when the sender has gone, since the new pack is on the disk all the same. The
    // pending load is noted before, so a receiver that calls loadFinished from within the signal
    // still gets its answer sent.
    emit packReady(path);
}

void HmiFileTransfer::loadFinished(bool ok, const QString &reason)
{
    // Also when the sender is gone: the next one may ask what was loaded.
    if (m_lastPack.state == LastPack::Loading)
        m_lastPack.state = ok ? LastPack::Loaded : LastPack::None;
    // Nothing is owed when no upload waits for the load: its sender left, or the timer has
    // answered for it already. A late result thus sends no second answer.
    if (!m_loadPending)
        return;
    m_loadPending = false;
    m_loadTimer.stop();
    if (ok) {
        answerEnd(QByteArray(1, '\0'));
        return;
    }
    const QString text = reason.isEmpty() ? QStringLiteral("the pack did not load") : reason;
    logError(QStringLiteral("FILE_TR upload answered as refused: %1").arg(text));
    // The status byte goes first, then the reason as UTF-8, cut to kMaxReasonBytes bytes and not
    // characters.
    answerEnd(QByteArray(1, char(kLoadRefused)) + text.toUtf8().left(kMaxReasonBytes));
}

void HmiFileTransfer::answerEnd(const QByteArray &answer)
{
    // Kept before anything is sent, for a sender that missed the answer and repeats its end.
    m_endAnswer = answer;
    if (m_state != Saving)
        return;
    const QByteArray frame = linkFrameEncode(Link::FileClass, kEnd, answer);
    const QPointer<QTcpSocket> turn = m_client;
    if (stillServes(turn)) {
        // One frame for each end received, so the sender's count of answers matches its count of
        // requests.
        for (int i = 0; i < m_deferredEnds; ++i)
            m_client->write(frame);
        m_client->flush();
        // Closed in the flush, its transfer was ended with it; a newcomer served since has its own.
        if (!stillServes(turn))
            return;
    }
    m_deferredEnds = 0;
    // Idle together with m_saved is what lets handleFrame repeat the kept answer; the reset leaves
    // m_saved alone, and a new announcement or the client's leaving clears it.
    resetTransfer();
    m_saved = true;
}

void HmiFileTransfer::onStalled()
{
    // In Saving the wait is for the disk or the load and not for the sender; the load has a timer
    // of its own.
    if (!m_client || m_state == Idle || m_state == Saving)
        return;
    warnRefusal(QStringLiteral("idle"), QStringLiteral("FILE_TR client %1 sent nothing for %2 s in state=%3, transfer reset")
                .arg(peerText(m_client))
                .arg(m_stallTimer.interval() / 1000.0)
                .arg(int(m_state)));
    // Reset before the connection ends: closeClient then finds the state Idle and does not report
    // the same transfer a second time as dropped.
    resetTransfer();
    m_client->disconnectFromHost();
}

void HmiFileTransfer::onDisconnected()
{
    closeClient();
    // The place just freed goes to a parked newcomer that has spoken, without waiting for the next
    // tick of the timer.
    serveWaiting();
}

void HmiFileTransfer::closeClient()
{
    if (!m_client)
        return;
    // The reason for the log is told from the state, the last advance and the socket, so it has to
    // be worked out before all of these are reset below.
    if (m_state != Idle)
        warnRefusal(QStringLiteral("dropped"), QStringLiteral("FILE_TR client disconnected during transfer received=%1 expected=%2")
                    .arg(m_received)
                    .arg(m_size));
    else if (m_lastAdvance.isValid())
        logInfo(QStringLiteral("FILE_TR client disconnected"));
    else if (!m_clientSent && m_client->bytesAvailable() == 0
             && (m_client->state() == QAbstractSocket::UnconnectedState || hasClosed(m_client)))
        logProbe(m_client); // its peer closed it, not the server
    else
        warnRefusal(QStringLiteral("nothing"), QStringLiteral("FILE_TR client %1:%2 sent nothing valid, closed")
                                                   .arg(peerText(m_client))
                                                   .arg(m_client->peerPort()));
    // A save under way is not undone: the writer finishes it, and onSaveFinished, no longer
    // finding Saving, answers nobody but still announces a pack that was stored. Only the wait for
    // the load's answer is given up.
    if (m_state == Saving) {
        m_state = Idle;
        m_stallTimer.stop();
        m_loadPending = false;
        m_loadTimer.stop();
    } else {
        resetTransfer();
    }
    m_deferredEnds = 0;
    m_saved = false;
    m_buffer.clear();
    m_taken = 0;
    // Disconnected before the close, which would otherwise bring onDisconnected in again from
    // inside this call.
    m_client->disconnect(this);
    m_client->close();
    // Deleted later and not here, as this may run inside one of the socket's own signals.
    m_client->deleteLater();
    m_client = nullptr;
}
