/*
 * Turns commands for a PLC into checked request and reply frames over the transport a subclass
 * supplies. Received bytes collect in m_received, from which takeFrame cuts one frame at a time;
 * the exchange routines match each reply to its command and repeat what went unanswered. File
 * transfers announce or query the file first, then move it in chunks between a start and an end
 * command. Push subscriptions live in a table guarded by m_linkMutex, and a heartbeat in the
 * object's own thread gives them up when the PLC stays silent.
 */
#include "PLCConnect.h"

#include <plcmodel/PLC_Var.h>

#include <QAbstractSocket>
#include <QCryptographicHash>
#include <QDebug>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <exception>
#include <limits>

using namespace Link;

namespace {
constexpr int FileTransferPasses = 3;
constexpr int FileInfoAttempts = 3;
constexpr int FileReplyWaitMs = 1500;
// Past the runtime's own bound on a pack's load, which answers the end.
constexpr int PackLoadWaitMs = 90000;
constexpr int HeartbeatLimit = 3;
constexpr int RequestPollMs = 10;
constexpr int ReadWaitMs = 20;
// A reply of one result byte.
constexpr int ResultReplySize = linkReplyFrameSize(1);

quint16 be16(const QByteArray &b, int offset)
{
    return linkBe16(reinterpret_cast<const quint8 *>(b.constData()) + offset);
}

quint32 be32(const QByteArray &b, int offset)
{
    return linkBe32(reinterpret_cast<const quint8 *>(b.constData()) + offset);
}

// Push commands carry their port and id low byte first, unlike the big-endian numbers in the file
// and memory commands: 0x1234 leaves as 34 12.
QByteArray le16(int v)
{
    char t[2];
    qToLittleEndian(quint16(v), t);
    return QByteArray(t, 2);
}

bool echoes(const QByteArray &reply, int frameClass, int command)
{
    return linkFrameEchoes(reply, frameClass, command);
}

qint64 declaredLength(const QByteArray &reply)
{
    return linkFramePayloadLength(reply);
}

bool hasCompletePayload(const QByteArray &reply)
{
    return linkFrameHasWholePayload(reply);
}

bool hasStatusByte(const QByteArray &reply)
{
    return linkFrameHasResultByte(reply);
}

quint8 statusByte(const QByteArray &reply)
{
    return linkFrameResultByte(reply);
}

QByteArray md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// A function's static is built on first use, so the mutex and the key exist even for a link
// created while other static objects are still being set up.
QMutex &defaultKeyMutex()
{
    static QMutex mutex;
    return mutex;
}

QByteArray &defaultKeyStorage()
{
    static QByteArray key(kLinkDefaultScramblerKey);
    return key;
}

// Accepts exactly kLinkScramblerKeySize characters from 0x20 to 0x7E. Both setters ask here before
// they store anything, so a refused key leaves the former one in force.
bool isValidScramblerKey(const QByteArray &key)
{
    if (key.size() != kLinkScramblerKeySize)
        return false;
    for (char c : key) {
        if (quint8(c) < 0x20 || quint8(c) > 0x7E)
            return false;
    }
    return true;
}
} // namespace

// The default key is copied once, here. A later setDefaultScramblerKey therefore reaches only
// links created after it; an existing link changes its key through setScramblerKey.
PLCConnect::PLCConnect(QObject *parent)
    : QObject(parent)
    , m_scramblerKey(defaultScramblerKey())
{
}

PLCConnect::~PLCConnect() = default;

QByteArray PLCConnect::buildFrame(int frameClass, int command, const QByteArray &payload)
{
    return linkFrameEncode(quint8(frameClass), quint16(command), payload);
}

bool PLCConnect::checkFrame(const QByteArray &frame)
{
    return frame.size() > kLinkCheckSize
        && linkFrameCheck(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
}

int PLCConnect::frameLength(const QByteArray &buffer)
{
    return linkFrameDeclaredLength(buffer, kLinkPayloadMax);
}

// Cuts one frame off the front of m_received and keeps the rest, so two replies that arrived
// together are handed out by two calls. A maxLength below 1 means the largest possible reply, and
// larger values are cut down to that. The result is 0, with out empty, when no frame could be cut.
int PLCConnect::takeFrame(QByteArray &out, int maxLength)
{
    out.clear();
    const int limit = linkReplyFrameSize(kLinkPayloadMax);
    const int length = linkFrameCut(m_received, maxLength < 1 ? limit : qMin(maxLength, limit));
    if (length == 0)
        return 0;
    out = m_received.left(length);
    m_received.remove(0, length);
    return length;
}

void PLCConnect::appendReceived(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        m_received.append(bytes);
}

void PLCConnect::clearReceived()
{
    m_received.clear();
}

QString PLCConnect::resultText(int code)
{
    return Link::resultText(code);
}

// Zero and negative sizes are ignored: the transfer loops advance by this amount and would never
// reach the end of a file with it.
void PLCConnect::setChunkSize(int size)
{
    if (size > 0)
        m_chunkSize = size;
}

QByteArray PLCConnect::defaultScramblerKey()
{
    QMutexLocker lock(&defaultKeyMutex());
    return defaultKeyStorage();
}

bool PLCConnect::setDefaultScramblerKey(const QByteArray &key)
{
    if (!isValidScramblerKey(key))
        return false;
    QMutexLocker lock(&defaultKeyMutex());
    defaultKeyStorage() = key;
    return true;
}

bool PLCConnect::setScramblerKey(const QByteArray &key)
{
    if (!isValidScramblerKey(key))
        return false;
    m_scramblerKey = key;
    return true;
}

// Serves both directions: sendFileData applies it before sending, and uploadFile applies it again
// to get the plain bytes back. It works on a copy, so the caller's data stays as it was.
QByteArray PLCConnect::scramble(const QByteArray &data) const
{
    QByteArray out(data);
    linkScramble(reinterpret_cast<quint8 *>(out.data()), quint32(out.size()), m_scramblerKey);
    return out;
}

// Frames already buffered are handed out before the device is read, which is how the second of two
// joined replies is found. New bytes are appended until a frame can be cut, the limit passes or
// the line is closed.
int PLCConnect::receiveFrameFrom(QIODevice &device, QByteArray &out, int maxLength, int limitMs)
{
    auto waitForInput = [&device] {
        // A closed line answers at once; keep the pace of a live wait instead of spinning.
        QElapsedTimer wait;
        wait.start();
        if (!device.waitForReadyRead(ReadWaitMs)) {
            const qint64 left = ReadWaitMs - wait.elapsed();
            if (left > 0)
                QThread::msleep(ulong(left));
        }
    };
    // A connection the far end closed brings nothing more: it is seen closed at once.
    const auto *socket = qobject_cast<const QAbstractSocket *>(&device);
    // Unread bytes keep the line from counting as closed, so a reply that came just before the far
    // end hung up is still delivered.
    const auto closed = [&device, socket] {
        return device.bytesAvailable() == 0
               && (!device.isOpen() || (socket && socket->state() != QAbstractSocket::ConnectedState));
    };
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        const int length = takeFrame(out, maxLength);
        if (length > 0)
            return length;
        if (closed())
            break;
        if (device.bytesAvailable() == 0)
            waitForInput();
        else
            appendReceived(device.readAll());
    }
    // One more wait, of about 20 ms, and one more read follow the limit or a close, so a frame
    // whose last bytes were just arriving is not lost.
    if (device.bytesAvailable() == 0)
        waitForInput();
    appendReceived(device.readAll());
    return takeFrame(out, maxLength);
}

void PLCConnect::pause(int ms)
{
    QThread::msleep(ulong(ms));
}

// Returns only when fn has run in the thread this object lives in. The direct call is needed
// because a blocking queued call to one's own thread would deadlock. From another thread, the
// link's thread must be running its event loop, or the caller waits without end.
void PLCConnect::runInLinkThread(const std::function<void()> &fn)
{
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

// Ok needs a reply that passes the check, echoes class and command and satisfies accept; without
// accept, the echo is enough. Callers also use accept to copy values out of the reply, so it must
// refuse a reply before storing from it. A refused or missing reply costs a pause before the next
// attempt, but the last attempt returns Error without one. Callers that have called connectDevice
// themselves pass connectFirst as false.
int PLCConnect::exchange(int frameClass, int command, const QByteArray &payload, int maxLength,
                         const ReplyCheck &accept, bool connectFirst, int attempts)
{
    if (connectFirst && !connectDevice())
        return OpenFailed;
    const QByteArray frame = buildFrame(frameClass, command, payload);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        bool pauseAfter = true;
        QByteArray reply;
        if (sendFrame(frame) && receiveFrame(reply, maxLength) > 0) {
            if (!checkFrame(reply))
                pauseAfter = false; // a damaged reply is asked for again at once
            else if (echoes(reply, frameClass, command) && (!accept || accept(reply)))
                return Ok;
        }
        if (pauseAfter && attempt + 1 < attempts)
            pause(RetryPauseMs);
    }
    return Error;
}

// ---- File transfer ---------------------------------------------------------

int PLCConnect::downloadFile(const QString &devicePath, const QByteArray &data, bool withMd5, bool scramble,
                             const QByteArray &passwordDigest)
{
    if (devicePath.isEmpty() || data.isEmpty())
        return FileEmpty;
    // An ordinary file gets 1500 ms for the answer to its end command. A refusal there is not
    // final: the file is announced again and sent in another pass.
    return writeAnnouncedFile(fileInfoPayload(devicePath, data, withMd5, scramble, passwordDigest), data, scramble,
                              {FileReplyWaitMs, false});
}

int PLCConnect::downloadPackFile(const QString &devicePath, const QByteArray &data, const QByteArray &key)
{
    if (devicePath.isEmpty() || data.isEmpty())
        return FileEmpty;
    PackUploadInfo info;
    info.size = quint32(data.size());
    info.md5 = md5(data);
    info.attributes = PackUploadInfo::AttrMd5;
    info.name = devicePath.toUtf8();
    // Newcomers of the IDE's own account, all alike to the runtime, take the places of the oldest that wait: a
    // flood of them can close this connection before its signed record came in, with nothing of the pack taken.
    // A new connection has a challenge and a place of its own. A pack whose end went unanswered may have been taken:
    // the runtime is announced it again on a new connection, which asks what it holds, and answers "not modified"
    // for the pack it holds, "busy" while it loads it, and takes the pack only when it holds another.
    QElapsedTimer asking;
    // Set at the first pack end that went unanswered and never cleared, so each later attempt also
    // asks whether the runtime holds the pack.
    bool askingHeld = false;
    for (int attempt = 1;; ++attempt) {
        const int status = writeSignedPack(info, data, key);
        // The runtime ends a connection it refused: what more comes on it belongs to that refusal, not to the next
        // download.
        if (m_connectionRefused)
            close();
        // The first unanswered end starts the clock. After that, another unanswered end or a busy
        // answer is asked about again until 90 s have passed since that first one. A busy answer
        // without an unanswered end before it does not come in here and is returned to the caller.
        if ((m_endUnanswered || (askingHeld && status == ResultFileBusy)) && !(askingHeld && asking.hasExpired(PackLoadWaitMs))) {
            if (!askingHeld)
                asking.start();
            askingHeld = true;
            info.attributes |= PackUploadInfo::AttrAskHeld;
            pause(RetryPauseMs);
            continue;
        }
        // Only a record that met a closed connection is worth another try. Attempts spent asking
        // about a held pack count towards PackConnectAttempts too.
        if (!m_recordUnanswered || attempt >= PackConnectAttempts)
            return status;
        pause(RetryPauseMs);
    }
}

// info is taken by value: the challenge filled in below stays with this attempt, and the next one
// starts from the caller's record without it.
int PLCConnect::writeSignedPack(PackUploadInfo info, const QByteArray &data, const QByteArray &key)
{
    // A signed upload is good for this connection only: it covers the runtime's challenge. The runtime sends a
    // connection its challenge as it comes: signed at once, the record is there while the connection waits behind
    // another client, and a waiting signed record goes first. Asked for, the challenge comes only once served.
    m_refusalReason.clear();
    // downloadPackFile steers its loop by these members after each call, so a value left from the
    // previous attempt would make it repeat or stop wrongly.
    m_failureReason.clear();
    m_recordUnanswered = false;
    m_endUnanswered = false;
    m_connectionRefused = false;
    // A runtime that refuses the connection says why, in place of the challenge or as the answer to what comes
    // first; it closes one silently only when a newcomer took its place, and a new connection may get through.
    const int sent = key.isEmpty() ? Ok : takeSentChallenge(info.challenge);
    // Error means that no usable challenge came by itself, and the request below asks for one. Any
    // other code is the runtime's refusal and ends the attempt. With an empty key nothing is
    // fetched, and the record is encoded with an empty challenge.
    if (sent != Ok && sent != Error)
        return sent;
    if (sent == Error) {
        QElapsedTimer waited;
        waited.start();
        const int status = request(FileClass, FileTransferChallenge, QByteArray(), info.challenge, FileReplyWaitMs,
                                   [this](const QByteArray &frame) { return turnedAway(frame); });
        if (status != Ok) {
            noteUnanswered(waited.elapsed());
            // A new connection is tried only when this one was closed without an answer. Silence
            // on a connection that is still open is returned to the caller as Error.
            m_recordUnanswered = status == Error && !isLinkOpen();
            return status;
        }
        if (info.challenge.size() != PackUploadInfo::ChallengeSize)
            return ReturnError;
    }
    // The 90 s wait applies to the end command alone; the announcement and the chunks keep the
    // 1500 ms of FileReplyWaitMs.
    const int status = writeAnnouncedFile(info.encode(key), data, false, {PackLoadWaitMs, true});
    // The runtime answers a file information it refuses with one status byte and no reason; of what the IDE sends,
    // a record signed under another key (or unsigned where the runtime holds one) is what it refuses so.
    if (status == Error && m_failureReason.isEmpty() && m_refusalReason.isEmpty() && m_infoRefused)
        m_failureReason = tr("The runtime refused the pack's file information without a reason; it does so when "
                             "its transfer key is not the IDE's.");
    return status;
}

// Sends nothing and looks at just one incoming frame. A refusal comes back as the runtime's own
// status; silence, a damaged or different frame and a challenge of the wrong size all give Error,
// which makes the caller ask for the challenge.
int PLCConnect::takeSentChallenge(QByteArray &challenge)
{
    QByteArray in;
    if (!connectDevice() || receiveFrame(in, 0) <= 0 || !checkFrame(in))
        return Error;
    if (const int refusal = turnedAway(in))
        return refusal;
    if (!echoes(in, FileClass, FileTransferChallenge) || !hasCompletePayload(in))
        return Error;
    challenge = in.mid(kLinkHeaderSize, int(declaredLength(in)));
    return challenge.size() == PackUploadInfo::ChallengeSize ? Ok : Error;
}

// Recognises a refusal by its form: an answer to FileDownloadPrepare with a status other than Ok
// and at least one byte of text after it. The text goes into m_failureReason, and
// m_connectionRefused makes downloadPackFile close the connection. An answer of the status byte
// alone has length 1 and gives 0, as does any other frame.
int PLCConnect::turnedAway(const QByteArray &frame)
{
    if (!echoes(frame, FileClass, FileDownloadPrepare) || !hasCompletePayload(frame) || declaredLength(frame) < 2
        || statusByte(frame) == Ok)
        return 0;
    m_failureReason =
        tr("The runtime refused the connection: %1.").arg(QString::fromUtf8(linkFramePayload(frame).mid(1)));
    m_connectionRefused = true;
    return statusByte(frame);
}

int PLCConnect::writeAnnouncedFile(const QByteArray &announcement, const QByteArray &data, bool scramble,
                                   const FileEndAnswer &end)
{
    m_refusalReason.clear();
    m_failureReason.clear();
    const int status = sendFileInfoPayload(announcement, end.refusalIsFinal);
    // Error can mean a refusal or silence. noteUnanswered leaves a reason whenever no answer came,
    // so Error without one is an answer the runtime did give, with no text. Only the silent case,
    // and only with the line closed, counts as an unanswered record.
    m_infoRefused = status == Error && m_failureReason.isEmpty();
    m_recordUnanswered = status == Error && !m_infoRefused && !isLinkOpen();
    // The device already holds this content, so no data is sent. The full size is still reported
    // to bring the progress display to its end.
    if (status == FileNotModified) {
        emit sigProgress(data.size());
        return Ok;
    }
    if (status != Ok)
        return status;
    return sendFileData(FileClass, FileDownloadStart, data, scramble, announcement, end);
}

// With untilDeadline set, an empty receive does not end the wait; without it, the first one does.
// The clock is read only between receives, so a call can outlast waitMs by one receive. status and
// matched are written only when a matching reply was found.
bool PLCConnect::waitForFileReply(int frameClass, int command, int maxLength, bool untilDeadline, quint8 &status,
                                  int waitMs, QByteArray *matched)
{
    // The caller's send started the clock; replies that do not match are dropped.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        QByteArray reply;
        if (receiveFrame(reply, maxLength) == 0) {
            // A closed connection answers nothing more.
            if (!untilDeadline || !isLinkOpen())
                return false;
            continue;
        }
        if (checkFrame(reply) && echoes(reply, frameClass, command) && hasStatusByte(reply)) {
            status = statusByte(reply);
            if (matched)
                *matched = reply;
            return true;
        }
    }
    return false;
}

// The payload is the encoded record, the path in UTF-8 and a closing zero byte. Size and MD5
// describe the plain data even when it travels scrambled, which agrees with uploadFile checking
// the digest after it has unscrambled.
QByteArray PLCConnect::fileInfoPayload(const QString &devicePath, const QByteArray &data, bool withMd5,
                                       bool scramble, const QByteArray &passwordDigest)
{
    PlcFileInfo info;
    info.size = quint32(data.size());
    if (withMd5) {
        info.md5 = md5(data);
        info.flags |= PlcFileInfo::FlagMd5Valid;
    }
    if (scramble)
        info.flags |= PlcFileInfo::FlagScrambled;
    info.passwordDigest = passwordDigest;
    return info.encode() + devicePath.toUtf8() + '\0';
}

int PLCConnect::sendFileInfoPayload(const QByteArray &payload, bool withReason)
{
    if (!connectDevice())
        return OpenFailed;
    const QByteArray frame = buildFrame(FileClass, FileDownloadPrepare, payload);
    QElapsedTimer waited;
    waited.start();
    // Only a missing answer is repeated. The first matching one is returned whatever its status
    // says, so a refusal is not sent again. With a reason wanted, the reply limit grows from a
    // single result byte to a full frame, to leave room for the text.
    for (int attempt = 0; attempt < FileInfoAttempts; ++attempt) {
        quint8 status = 0;
        QByteArray answer;
        if (sendFrame(frame)
            && waitForFileReply(FileClass, FileDownloadPrepare, withReason ? kLinkFrameMax : ResultReplySize, false,
                                status, FileReplyWaitMs, &answer)) {
            if (withReason)
                turnedAway(answer);
            return status;
        }
        if (attempt + 1 < FileInfoAttempts)
            pause(RetryPauseMs);
    }
    noteUnanswered(waited.elapsed());
    return Error;
}

// The first chunk goes out with the start command, later ones with start + 1, and start + 2 ends
// the transfer. An unacknowledged chunk abandons the pass, and the next pass sends the whole file
// again from offset 0, up to three passes in all.
int PLCConnect::sendFileData(int frameClass, int startCommand, const QByteArray &data, bool scramble,
                             const QByteArray &announcement, const FileEndAnswer &end)
{
    if (!connectDevice())
        return OpenFailed;
    // The file is scrambled once as a whole and then cut, so every pass sends the same bytes and
    // the receiver can undo it over the joined file, as uploadFile does.
    const QByteArray wire = scramble ? this->scramble(data) : data;
    const int size = wire.size();
    const int nextCommand = startCommand + 1;
    const int endCommand = startCommand + 2;

    // An acknowledgement is awaited for the full wait even when the line is quiet.
    auto acknowledged = [this, frameClass](int command) {
        quint8 status = 0;
        return waitForFileReply(frameClass, command, 0, true, status, FileReplyWaitMs) && status == 0;
    };

    emit sigProgress(0);
    bool endFailed = false;
    for (int pass = 0; pass < FileTransferPasses; ++pass) {
        if (endFailed) {
            // The device closes its transfer on the end command even when its
            // answer is late or lost (a slow commit), so a restart at the first
            // chunk would be refused: announce the file again. A device that kept
            // the file answers 130.
            const int status = sendFileInfoPayload(announcement, end.refusalIsFinal);
            if (status == FileNotModified) {
                emit sigProgress(size);
                return Ok;
            }
            if (status != Ok)
                return status;
            endFailed = false;
        }
        int offset = 0;
        int command = startCommand;
        bool passFailed = false;
        while (offset < size) {
            // With a chunk size of 1000, a file of 2500 bytes goes out as 1000, 1000 and 500 bytes
            // at offsets 0, 1000 and 2000.
            const int n = qMin(m_chunkSize, size - offset);
            const bool sent = sendFrame(buildFrame(frameClass, command, wire.mid(offset, n)));
            // Progress runs ahead of the acknowledgement and is set back to the start of the chunk
            // when none comes.
            emit sigProgress(offset + n);
            if (!sent || !acknowledged(command)) {
                emit sigProgress(offset);
                noteClosedAfter(offset, size);
                passFailed = true;
                break;
            }
            offset += n;
            command = nextCommand;
        }
        // The end command was not sent in this pass, so the next one starts over without a new
        // announcement.
        if (passFailed)
            continue;
        // Starting from Error makes an unanswered end look like one answered with Error; the tests
        // below treat the two alike.
        quint8 status = Error;
        QByteArray reply;
        if (sendFrame(buildFrame(frameClass, endCommand, QByteArray()))
            && waitForFileReply(frameClass, endCommand, 0, true, status, end.waitMs, &reply)) {
            if (status == Ok) {
                emit sigProgress(size);
                return Ok;
            }
            if (end.refusalIsFinal && status != Error) {
                m_refusalReason = QString::fromUtf8(linkFramePayload(reply).mid(1));
                return status;
            }
        }
        noteClosedAfter(size, size);
        // A pack's announcement is good for its connection only: its caller announces it anew.
        if (end.refusalIsFinal && status == Error) {
            m_endUnanswered = true;
            return FileWriteFailed;
        }
        endFailed = true;
    }
    return FileWriteFailed;
}

// The first reason recorded is kept, so a refusal text from the runtime is not replaced by a
// general one. A wait of 4500 ms is reported as 4.5 s.
void PLCConnect::noteUnanswered(qint64 waitedMs)
{
    if (!m_failureReason.isEmpty())
        return;
    m_failureReason = isLinkOpen()
                          ? tr("The runtime did not answer within %1 s.").arg(QString::number(waitedMs / 1000.0, 'f', 1))
                          : tr("The runtime closed the connection before it answered.");
}

void PLCConnect::noteClosedAfter(int sent, int size)
{
    // The first close tells how far the transfer came; the passes after it find the line closed at once.
    if (m_failureReason.isEmpty() && !isLinkOpen())
        m_failureReason = tr("The runtime closed the connection after %1 of %2 bytes.").arg(sent).arg(size);
}

// Asks for a file's record and leaves the device prepared for reading. The caller must then fetch
// the data with readFile or end the read with finishFileRead. info holds a usable answer only when
// the result is Ok.
int PLCConnect::queryFileInfo(const QString &devicePath, const QByteArray &passwordDigest, PlcFileInfo &info)
{
    if (!connectDevice())
        return OpenFailed;
    PlcFileInfo query;
    query.passwordDigest = passwordDigest;
    const QByteArray payload = query.encode() + devicePath.toUtf8() + '\0';
    int result = Error;
    const int rc = exchange(
        FileClass, FileUploadPrepare, payload, linkReplyFrameSize(PlcFileInfo::RecordSize),
        [&](const QByteArray &reply) {
            // The device answers with a whole record or with a single status byte. Both end the
            // exchange, and the byte becomes the result, so a refusal is not asked for again.
            const qint64 length = declaredLength(reply);
            if (length >= PlcFileInfo::RecordSize && hasCompletePayload(reply)
                && PlcFileInfo::decode(reply.mid(kLinkHeaderSize), info)) {
                result = Ok;
                return true;
            }
            if (length == 1 && hasStatusByte(reply)) {
                result = statusByte(reply);
                return true;
            }
            return false;
        },
        false);
    return rc == Ok ? result : rc;
}

int PLCConnect::receiveFileChunk(int frameClass, int n, int command, QByteArray &data)
{
    QByteArray reply;
    const int length = receiveFrame(reply, n > 0 ? linkReplyFrameSize(n) : ResultReplySize);
    if (length < 6)
        return ReadTimeout;
    if (!checkFrame(reply))
        return CrcFailed;
    if (!echoes(reply, frameClass, command))
        return ReadError;
    // n is 0 for the end command, whose echo alone is the confirmation.
    if (n == 0)
        return Ok;
    // A chunk must bring exactly the bytes asked for: one that is shorter or longer would shift
    // everything appended after it.
    if (declaredLength(reply) != n || !hasCompletePayload(reply))
        return ReturnError;
    data.append(reply.constData() + kLinkHeaderSize, n);
    return Ok;
}

// Each request names the number of bytes wanted, big-endian, under the same start, start + 1 and
// start + 2 commands as a download. A failed chunk repeats the whole file, up to three passes,
// while a failed end command gives FileReadFailed at once. out is written only after the end is
// confirmed.
int PLCConnect::readFile(int frameClass, int startCommand, const PlcFileInfo &info, QByteArray &out)
{
    if (!connectDevice())
        return OpenFailed;
    // A record larger than memory can hold is a broken reply, not a file.
    if (info.size == 0 || info.size > quint32(std::numeric_limits<int>::max() / 2))
        return FileReadFailed;
    const int size = int(info.size);
    for (int pass = 0; pass < FileTransferPasses; ++pass) {
        // Made anew for each pass, so the bytes of an abandoned pass do not end up in front of the
        // repeated ones.
        QByteArray data;
        int offset = 0;
        int command = startCommand;
        bool passFailed = false;
        while (offset < size) {
            const int n = qMin(m_chunkSize, size - offset);
            QByteArray request;
            appendBE32(request, quint32(n));
            if (!sendFrame(buildFrame(frameClass, command, request))
                || receiveFileChunk(frameClass, n, command, data) != Ok) {
                passFailed = true;
                break;
            }
            command = startCommand + 1;
            // Reports where the chunk just read begins, so the last value stays below the file
            // size; uploadFile reports the full size afterwards.
            emit sigProgress(offset);
            offset += n;
        }
        if (passFailed)
            continue;
        QByteArray none;
        const int endCommand = startCommand + 2;
        if (!sendFrame(buildFrame(frameClass, endCommand, QByteArray()))
            || receiveFileChunk(frameClass, 0, endCommand, none) != Ok)
            return FileReadFailed;
        out = data;
        return Ok;
    }
    return FileReadFailed;
}

// Ends a read that was prepared but from which no data is wanted, as in fileSize and compareFile.
// readFile sends the same kind of end command itself and does not need this.
int PLCConnect::finishFileRead()
{
    const int rc = exchange(
        FileClass, FileUploadComplete, QByteArray(), ResultReplySize,
        [](const QByteArray &reply) { return hasStatusByte(reply) && statusByte(reply) == 0; }, false);
    return rc == Ok ? Ok : Error;
}

int PLCConnect::uploadFile(const QString &devicePath, QByteArray &out, const QByteArray &passwordDigest)
{
    PlcFileInfo info;
    int rc = queryFileInfo(devicePath, passwordDigest, info);
    if (rc != Ok)
        return rc;
    QByteArray data;
    rc = readFile(FileClass, FileUploadStart, info, data);
    if (rc != Ok)
        return rc;
    emit sigProgress(int(info.size));
    // Unscrambling comes before the digest check because the digest belongs to the plain bytes.
    // out is left alone unless size and digest both hold.
    if (info.flags & PlcFileInfo::FlagScrambled)
        data = scramble(data);
    if (quint32(data.size()) != info.size)
        return ReadError;
    if ((info.flags & PlcFileInfo::FlagMd5Valid) && md5(data) != info.md5)
        return CrcFailed;
    out = data;
    return Ok;
}

// A result of 0 stands for an empty file as well as for any failure. Sizes beyond the range of int
// are cut to its maximum.
int PLCConnect::fileSize(const QString &devicePath)
{
    PlcFileInfo info;
    if (queryFileInfo(devicePath, QByteArray(), info) != Ok || finishFileRead() != Ok)
        return 0;
    return int(qMin<quint32>(info.size, quint32(std::numeric_limits<int>::max())));
}

int PLCConnect::compareFile(const QString &devicePath, const QByteArray &data, bool &same,
                            const QByteArray &passwordDigest)
{
    PlcFileInfo info;
    const int rc = queryFileInfo(devicePath, passwordDigest, info);
    // The device reports a missing or empty content as a status instead of a record, so this is a
    // valid comparison: the two are the same only if data is empty as well.
    if (rc == FileEmpty) {
        same = data.isEmpty();
        return Ok;
    }
    if (rc != Ok)
        return rc;
    // The prepared read is ended before anything is compared, so it is closed whether the file
    // turns out equal or not.
    if (finishFileRead() != Ok)
        return Error;
    if (info.size != quint32(data.size())) {
        same = false;
        return Ok;
    }
    same = md5(data) == info.md5;
    return Ok;
}

// ---- Control and monitor commands -----------------------------------------

int PLCConnect::readInfo(QByteArray &out)
{
    constexpr int MaxInfoText = 256;
    return exchange(ControlClass, CmdReadInfo, QByteArray(), linkReplyFrameSize(MaxInfoText),
                    [&out](const QByteArray &reply) {
        const qint64 n = declaredLength(reply);
        if (n < 1 || n > MaxInfoText || !hasCompletePayload(reply))
            return false;
        // The text is added to what out already holds; a caller that wants it alone passes an
        // empty array.
        out.append(reply.mid(kLinkHeaderSize, int(n)));
        return true;
    });
}

int PLCConnect::readState(int &state)
{
    return exchange(ControlClass, CmdReadState, QByteArray(), ResultReplySize, [&state](const QByteArray &reply) {
        // A status beyond PlcStop is no known state: the reply is dropped, the question repeated,
        // and state keeps its value if no better answer comes.
        if (declaredLength(reply) != 1 || !hasStatusByte(reply) || statusByte(reply) > PlcStop)
            return false;
        state = statusByte(reply);
        return true;
    });
}

// The PLC confirms by answering with the state it was asked to take. Any other status apart from
// the password refusal counts as no confirmation, and the command is sent again.
int PLCConnect::runStop(int newState, const QByteArray &password)
{
    QByteArray payload(1, char(quint8(newState)));
    payload.append(linkDigestField(password));
    // A refused control password is passed on, so the caller can ask for it
    // instead of repeating a request the device will never confirm.
    bool denied = false;
    const int rc = exchange(ControlClass, CmdRunControl, payload, ResultReplySize,
                            [newState, &denied](const QByteArray &reply) {
        if (!hasStatusByte(reply))
            return false;
        denied = statusByte(reply) == Link::ResultControlDenied;
        return denied || statusByte(reply) == quint8(newState);
    });
    return rc == Ok && denied ? int(Link::ResultControlDenied) : rc;
}

namespace {
// The PLC confirms a configuration by returning its length in bytes, big-endian: a request of 300
// bytes is answered with 00 00 01 2C.
bool takesConfiguration(const QByteArray &reply, const QByteArray &request)
{
    return reply.size() >= kLinkHeaderSize + 4 && be32(reply, kLinkHeaderSize) == quint32(request.size());
}

// Reports what is wrong with a reply in order: nothing received, damaged, or not a complete answer
// to a monitor read. out is written only on Ok.
int monitorValues(const QByteArray &reply, QByteArray &out)
{
    if (reply.isEmpty())
        return PLCConnect::ReadTimeout;
    if (!PLCConnect::checkFrame(reply))
        return PLCConnect::CrcFailed;
    if (!echoes(reply, ControlClass, CmdReadMonitor))
        return PLCConnect::ReadError;
    // The payload must end before the check: a short reply would lend its check bytes as values.
    if (!hasCompletePayload(reply))
        return PLCConnect::ReadError;
    out = reply.mid(kLinkHeaderSize, int(declaredLength(reply)));
    return PLCConnect::Ok;
}
} // namespace

int PLCConnect::configureMonitor(const QByteArray &request)
{
    if (request.isEmpty())
        return FileEmpty;
    return exchange(ControlClass, CmdConfigureMonitor, request, linkReplyFrameSize(4),
                    [&request](const QByteArray &reply) { return takesConfiguration(reply, request); });
}

// Goes over the raw channel and is sent once, without the retries of exchange, so a lost reply
// costs the caller one read.
int PLCConnect::readMonitor(QByteArray &out)
{
    sendRaw(buildFrame(ControlClass, CmdReadMonitor, QByteArray()));
    QByteArray reply;
    receiveRaw(reply);
    return monitorValues(reply, out);
}

int PLCConnect::configureAndReadMonitor(const QByteArray &request, QByteArray &out)
{
    if (request.isEmpty())
        return FileEmpty;
    if (!connectDevice())
        return OpenFailed;
    // Both frames leave in one call because a sendFrame may drop waiting input first, as the
    // serial one does; a second call could throw away the answer to the configuration.
    if (!sendFrame(buildFrame(ControlClass, CmdConfigureMonitor, request)
                   + buildFrame(ControlClass, CmdReadMonitor, QByteArray())))
        return Error;
    QByteArray configured;
    if (receiveFrame(configured, 0) <= 0)
        return ReadTimeout;
    if (!checkFrame(configured))
        return CrcFailed;
    // The configuration went unanswered and the read was answered alone.
    if (echoes(configured, ControlClass, CmdReadMonitor))
        return ReturnError;
    // The second reply is received even when the configuration was not taken, or it would wait in
    // the buffer as the answer to the next command. Its values are then discarded, since they
    // cannot be matched to the set that was asked for.
    const bool taken = echoes(configured, ControlClass, CmdConfigureMonitor) && takesConfiguration(configured, request);
    QByteArray values;
    receiveFrame(values, 0);
    QByteArray read;
    const int rc = monitorValues(values, read);
    if (!taken)
        return ReturnError;
    if (rc == Ok)
        out = read;
    return rc;
}

// Six bytes hold year, month, day, hour, minute and second, the year counted from 2000, so 7 means
// 2007. A combination that is no valid date and time is refused and asked for again, and time
// stays unchanged.
int PLCConnect::readClock(QDateTime &time)
{
    return exchange(ControlClass, CmdReadClock, QByteArray(), linkReplyFrameSize(6), [&time](const QByteArray &reply) {
        if (declaredLength(reply) != 6 || !hasCompletePayload(reply))
            return false;
        auto at = [&reply](int i) { return int(quint8(reply.at(kLinkHeaderSize + i))); };
        const QDateTime read(QDate(2000 + at(0), at(1), at(2)), QTime(at(3), at(4), at(5), 0));
        if (!read.isValid())
            return false;
        time = read;
        return true;
    });
}

int PLCConnect::writeClock(const QDateTime &time, const QByteArray &password)
{
    QByteArray payload = linkDigestField(password);
    const QDate d = time.date();
    const QTime t = time.time();
    // The year is sent as its last two digits, and readClock adds 2000, so only years from 2000 to
    // 2099 survive the round trip.
    for (int v : {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()})
        payload.append(char(quint8(v)));
    int status = Error;
    const int rc = exchange(ControlClass, CmdWriteClock, payload, ResultReplySize, [&status](const QByteArray &reply) {
        if (!hasStatusByte(reply))
            return false;
        status = statusByte(reply);
        return true;
    });
    return rc == Ok ? status : rc;
}

int PLCConnect::transact(int frameClass, int command, const QByteArray &payload)
{
    return statusTransaction(frameClass, command, payload, Attempts);
}

// A lost answer looks the same as a lost command, so transact may have the PLC carry out a command
// twice. This variant sends it once and leaves the decision to the caller.
int PLCConnect::transactOnce(int frameClass, int command, const QByteArray &payload)
{
    return statusTransaction(frameClass, command, payload, 1);
}

// Returns the PLC's status byte if it answered and the link's own code if it did not. Both come
// through the same int, so a result other than Ok does not by itself tell which side it came from.
int PLCConnect::statusTransaction(int frameClass, int command, const QByteArray &payload, int attempts)
{
    int status = Error;
    const int rc = exchange(frameClass, command, payload, ResultReplySize, [&status](const QByteArray &reply) {
        if (!hasStatusByte(reply))
            return false;
        status = statusByte(reply);
        return true;
    }, true, attempts);
    return rc == Ok ? status : rc;
}

int PLCConnect::request(int frameClass, int command, const QByteArray &payload, QByteArray &reply, int timeoutMs)
{
    return request(frameClass, command, payload, reply, timeoutMs, nullptr);
}

// Unlike exchange, one send is followed by listening until timeoutMs has passed, with frames of
// other commands dropped on the way. A timeout below 1 allows a single receive for each attempt.
// reply receives the payload without header and check, and only on Ok.
int PLCConnect::request(int frameClass, int command, const QByteArray &payload, QByteArray &reply, int timeoutMs,
                        const FinalAnswer &final)
{
    if (!connectDevice())
        return OpenFailed;
    const QByteArray frame = buildFrame(frameClass, command, payload);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (sendFrame(frame)) {
            QElapsedTimer clock;
            clock.start();
            for (;;) {
                QByteArray in;
                if (receiveFrame(in, 0) > 0 && checkFrame(in)) {
                    if (echoes(in, frameClass, command) && hasCompletePayload(in)) {
                        reply = in.mid(kLinkHeaderSize, int(declaredLength(in)));
                        return Ok;
                    }
                    // final can end the request on a frame that answers something else, such as a
                    // refusal of the connection. It returns 0 to go on listening, and any other
                    // value becomes the result.
                    if (const int result = final ? final(in) : 0)
                        return result;
                }
                // Tested after the receive, so an answer that came before the close is still used.
                // A closed line also ends the remaining attempts.
                if (!isLinkOpen())
                    return Error;
                if (timeoutMs < 1 || clock.elapsed() >= timeoutMs)
                    break;
                pause(RequestPollMs);
            }
        }
        if (attempt + 1 < Attempts)
            pause(RetryPauseMs);
    }
    return Error;
}

void PLCConnect::onModfiyvalues(const QVariant &var, int varNum)
{
    const QByteArray bytes = var.toByteArray();
    if (bytes.isEmpty())
        return;
    // The PLC answers with the number of values it wrote as 16 bits, big-endian: for three
    // variables 00 03. Another count is not accepted and the write is repeated. A final failure is
    // only logged, so the caller learns nothing of it.
    const int rc = exchange(ControlClass, CmdWriteRegisters, bytes, linkReplyFrameSize(2),
                          [varNum](const QByteArray &reply) {
        return reply.size() >= kLinkHeaderSize + 4 && be16(reply, kLinkHeaderSize) == quint16(varNum);
    });
    if (rc != Ok)
        qDebug() << "Register write failed:" << resultText(rc);
}

void PLCConnect::onModfiyFBValues(const QByteArray &varArray, int varNum)
{
    if (varArray.isEmpty() || varNum < 1)
        return;
    const int rc = exchange(ControlClass, CmdWriteFbValues, varArray, ResultReplySize, nullptr, false);
    if (rc != Ok)
        qDebug() << "Function block value write failed:" << resultText(rc);
}

void PLCConnect::runStopClicked(bool run, const QByteArray &controlPassword)
{
    (void)runStop(run ? PlcRun : PlcStop, controlPassword);
}

int PLCConnect::slotRunPLC(int newState, const QByteArray &controlPassword)
{
    return runStop(newState, controlPassword);
}

void PLCConnect::onPLCMemoryCmd(int type, const QByteArray &controlPassword)
{
    if (!connectDevice())
        return;
    // The payload is the type in two bytes, high byte first, followed by the digest field of the
    // control password.
    QByteArray payload;
    appendBE16(payload, quint16(type));
    payload.append(linkDigestField(controlPassword));
    int status = Error;
    const int rc = exchange(ControlClass, CmdMemory, payload, ResultReplySize, [&status](const QByteArray &reply) {
        if (!hasStatusByte(reply))
            return false;
        status = statusByte(reply);
        return true;
    }, false);
    emit sigPLCMemoryCmdResult(rc == Ok ? status : Error);
}

// The breakpoint and stepping slots share this path. The signal knows only Ok, OpenFailed and
// Error, while the return value keeps the code of the exchange.
int PLCConnect::breakpointCommand(int command, const QByteArray &payload)
{
    if (!connectDevice()) {
        emit sigModifyBreakpointsResult(OpenFailed);
        return OpenFailed;
    }
    const int rc = exchange(ControlClass, command, payload, ResultReplySize, nullptr, false);
    emit sigModifyBreakpointsResult(rc == Ok ? Ok : Error);
    return rc;
}

void PLCConnect::onModifyBreakpoints(const QVariant &breakpoints_data)
{
    breakpointCommand(CmdSetBreakpoints, breakpoints_data.toByteArray());
}

void PLCConnect::onClearBreakpoints()
{
    breakpointCommand(CmdClearBreakpoints, QByteArray());
}

void PLCConnect::onSetStepOverBreakpoints(const QVariant &stepOverBreakpoints_data)
{
    breakpointCommand(CmdStepOver, stepOverBreakpoints_data.toByteArray());
}

void PLCConnect::onStepRunPLC()
{
    breakpointCommand(CmdStepRun, QByteArray());
}

void PLCConnect::onStepOut()
{
    breakpointCommand(CmdStepOut, QByteArray());
}

// Joins the PLC's log files into one text and reports it by signal. A link that was already
// connected stays so; one opened here is closed again once the files are read.
void PLCConnect::getDiagDiagnosis()
{
    bool openedHere = false;
    if (!connectDevice()) {
        if (!open()) {
            emit sigDiagnosisResult(OpenFailed);
            return;
        }
        openedHere = true;
    }
    QByteArray log;
    int firstFailure = Ok;
    for (int i = 0; i < 10; ++i) {
        // The names run PLCLOG, PLCLOG1 and so on up to PLCLOG9. The first one that cannot be read
        // ends the series, and only a failure of PLCLOG itself is remembered, since fewer files
        // than ten is no fault.
        const QString name = i == 0 ? QStringLiteral("PLCLOG") : QStringLiteral("PLCLOG%1").arg(i);
        PlcFileInfo info;
        int rc = queryFileInfo(name, QByteArray(), info);
        if (rc == Ok) {
            QByteArray part;
            rc = readFile(FileClass, FileUploadStart, info, part);
            if (rc == Ok)
                log.append(part);
        }
        if (rc != Ok) {
            if (i == 0)
                firstFailure = rc;
            break;
        }
    }
    if (openedHere)
        close();
    if (!log.isEmpty()) {
        emit sigUpdataDiagnosis(log);
        emit sigDiagnosisResult(Ok);
        return;
    }
    // Without any log text, only these failures reach the user. Other results for the first file,
    // such as FileEmpty, are reported as Ok with no text sent.
    const bool reported = firstFailure == Error || firstFailure == OpenFailed || firstFailure == ReadError
        || firstFailure == ReadTimeout;
    emit sigDiagnosisResult(reported ? firstFailure : Ok);
}

// Makes a single attempt, with no retry, and has to run in the link's thread; other code goes
// through sendMonitorCmd, which takes it there and waits for the result.
bool PLCConnect::onSendMonitorCmd(int cmd, const QByteArray &varinfo)
{
    if (!connectDevice()) {
        emit sigModifyBreakpointsResult(OpenFailed);
        return false;
    }
    QMutexLocker lock(&m_linkMutex);
    QByteArray reply;
    if (sendFrame(buildFrame(PushClass, cmd, varinfo)) && receiveFrame(reply, ResultReplySize) > 0 && checkFrame(reply)
        && echoes(reply, PushClass, cmd)) {
        emit sigModifyBreakpointsResult(Ok);
        return true;
    }
    return false;
}

bool PLCConnect::sendMonitorCmd(int cmd, const QByteArray &payload)
{
    bool result = false;
    runInLinkThread([&] { result = onSendMonitorCmd(cmd, payload); });
    return result;
}

// ---- Push subscriptions ---------------------------------------------------

bool PLCConnect::subscribe(int id, QObject *receiver, std::function<void(const QByteArray &)> dataCallback,
                           std::function<void(bool)> lostCallback)
{
    // The first subscription also sets up the push channel: it connects the socket signals, tells
    // the PLC the local port and, once the id is accepted, starts the heartbeat. Later ones only
    // send their id. If the first one fails, the channel is taken down again.
    bool wasEmpty;
    {
        QMutexLocker lock(&m_linkMutex);
        wasEmpty = m_subscriptions.isEmpty();
    }
    if (wasEmpty) {
        runInLinkThread([this] { connectSocketSignals(); });
        if (!sendMonitorCmd(PushRegisterPort, le16(localPort()))) {
            closePushSocketLater();
            return false;
        }
    }
    if (!sendMonitorCmd(PushSubscribe, le16(id))) {
        if (wasEmpty) {
            sendMonitorCmd(PushStop, QByteArray());
            closePushSocketLater();
        }
        return false;
    }
    {
        QMutexLocker lock(&m_linkMutex);
        // Subscribing an id a second time replaces its receiver and callbacks instead of adding
        // another entry.
        PushSubscription &entry = m_subscriptions[id];
        entry.receiver = receiver;
        entry.dataCallback = std::move(dataCallback);
        entry.lostCallback = std::move(lostCallback);
        // Remembers that a receiver was given: an empty receiver later then means that it was
        // destroyed, not that none was wanted.
        entry.receiverBound = receiver != nullptr;
        if (wasEmpty)
            m_missedHeartbeats = 0;
    }
    // A QTimer must be created and started in the thread it belongs to, and subscribe may be
    // called from another one.
    if (wasEmpty)
        QMetaObject::invokeMethod(this, [this] { startHeartbeat(); }, Qt::QueuedConnection);
    return true;
}

// The entry is kept when the PLC does not confirm, since pushes for it may go on arriving.
// Removing the last one also stops the heartbeat and closes the push channel.
bool PLCConnect::unsubscribe(int id)
{
    if (!sendMonitorCmd(PushUnsubscribe, le16(id)))
        return false;
    bool nowEmpty;
    {
        QMutexLocker lock(&m_linkMutex);
        m_subscriptions.remove(id);
        nowEmpty = m_subscriptions.isEmpty();
    }
    if (nowEmpty) {
        sendMonitorCmd(PushStop, QByteArray());
        stopHeartbeat();
        closePushSocketLater();
    }
    return true;
}

bool PLCConnect::hasSubscriptions() const
{
    QMutexLocker lock(&m_linkMutex);
    return !m_subscriptions.isEmpty();
}

// Empties the table and hands it to the caller, who can later give it to resubscribe. The swap
// happens under the lock, so other threads see the table either full or empty. Stopping goes on
// even if the PLC does not answer PushStop. With notify set, the owners are told that their
// subscription is lost.
QMap<int, PushSubscription> PLCConnect::takeSubscriptions(bool notify)
{
    QMap<int, PushSubscription> taken;
    {
        QMutexLocker lock(&m_linkMutex);
        if (m_subscriptions.isEmpty())
            return taken;
        taken.swap(m_subscriptions);
        m_missedHeartbeats = 0;
    }
    if (notify) {
        for (const PushSubscription &entry : qAsConst(taken))
            notifySubscriptionLost(entry);
    }
    stopHeartbeat();
    sendMonitorCmd(PushStop, QByteArray());
    closePushSocketLater();
    return taken;
}

// Each entry is handled on its own, so one that fails does not hold up the rest. If the table in
// use is empty, the first subscribe also sets the push channel up again.
void PLCConnect::resubscribe(const QMap<int, PushSubscription> &table)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const PushSubscription &entry = it.value();
        const bool receiverAlive = !entry.receiverBound || entry.receiver;
        if (!receiverAlive || !subscribe(it.key(), entry.receiver, entry.dataCallback, entry.lostCallback))
            notifySubscriptionLost(entry);
    }
}

void PLCConnect::dispatchPush(const QByteArray &datagram)
{
    QMutexLocker lock(&m_linkMutex);
    // A datagram begins with the push class and the subscription id, two bytes each and high byte
    // first; the payload follows from byte 4. Shorter datagrams, other classes and ids nobody
    // subscribed to are dropped.
    if (datagram.size() < 4 || be16(datagram, 0) != PushClass)
        return;
    const auto it = m_subscriptions.constFind(be16(datagram, 2));
    if (it == m_subscriptions.cend())
        return;
    // A queued delivery works on this copy, so it does not depend on the table any more and may
    // still arrive after the id was unsubscribed.
    const PushSubscription entry = it.value();
    const QByteArray payload = datagram.mid(4);
    if (entry.receiverBound && !entry.receiver)
        return;
    // With a receiver the callback runs in the receiver's thread. Without one it runs right here,
    // in the dispatching thread and with m_linkMutex held, so it has to be brief.
    if (entry.receiver)
        QMetaObject::invokeMethod(entry.receiver, [entry, payload] { deliverPush(entry, payload); },
                                  Qt::QueuedConnection);
    else
        deliverPush(entry, payload);
}

void PLCConnect::deliverPush(const PushSubscription &entry, const QByteArray &payload)
{
    if (!entry.dataCallback)
        return;
    // An exception must not leave a function called from Qt's event loop, so one thrown by a
    // callback is logged here and ends only this delivery.
    try {
        entry.dataCallback(payload);
    } catch (const std::exception &e) {
        qWarning() << "Monitor callback exception:" << e.what();
    } catch (...) {
        qWarning() << "Unknown monitor callback exception";
    }
}

void PLCConnect::notifySubscriptionLost(const PushSubscription &entry)
{
    if (!entry.lostCallback)
        return;
    // Without a receiver the callback is called at once, in the current thread. With one it is
    // queued to the receiver's thread, and nothing is sent if the receiver is already gone.
    if (!entry.receiverBound) {
        entry.lostCallback(false);
        return;
    }
    if (entry.receiver) {
        const auto lost = entry.lostCallback;
        QMetaObject::invokeMethod(entry.receiver, [lost] { lost(false); }, Qt::QueuedConnection);
    }
}

// Only stored here: a running heartbeat keeps its pace until startHeartbeat is called the next
// time.
void PLCConnect::setHeartbeatInterval(int ms)
{
    m_heartbeatIntervalMs = ms;
}

void PLCConnect::startHeartbeat()
{
    if (!m_heartbeat) {
        m_heartbeat = new QTimer(this);
        connect(m_heartbeat, &QTimer::timeout, this, &PLCConnect::onHeartbeat);
    }
    m_heartbeat->start(m_heartbeatIntervalMs);
}

void PLCConnect::stopHeartbeat()
{
    // A timer may be stopped only from its own thread. Clearing the pointer lets startHeartbeat
    // create a new timer while the old one still waits for its deletion.
    runInLinkThread([this] {
        if (!m_heartbeat)
            return;
        m_heartbeat->stop();
        m_heartbeat->disconnect();
        m_heartbeat->deleteLater(); // may be inside its own timeout
        m_heartbeat = nullptr;
    });
}

// Counts unanswered heartbeats in a row: two misses followed by an answer start again from 0, and
// the third miss in a row gives up every subscription.
void PLCConnect::onHeartbeat()
{
    {
        QMutexLocker lock(&m_linkMutex);
        if (m_subscriptions.isEmpty())
            return;
    }
    if (sendMonitorCmd(PushHeartbeat, QByteArray())) {
        QMutexLocker lock(&m_linkMutex);
        m_missedHeartbeats = 0;
        return;
    }
    bool lost = false;
    {
        QMutexLocker lock(&m_linkMutex);
        if (++m_missedHeartbeats >= HeartbeatLimit) {
            // The owners are notified from a copy, after the table is already empty, so the
            // subscriptions count as gone by the time they hear of it.
            const QMap<int, PushSubscription> gone = m_subscriptions;
            m_subscriptions.clear();
            for (const PushSubscription &entry : gone)
                notifySubscriptionLost(entry);
            stopHeartbeat();
            m_missedHeartbeats = 0;
            lost = true;
        }
    }
    // Done after the lock above is released, because these steps talk to the PLC and change the
    // connection. close ends the whole link, not just the push channel.
    if (lost) {
        sendMonitorCmd(PushStop, QByteArray());
        closePushSocketLater();
        close();
    }
}

// Returns only after closePushSocket has run, in the link's own thread, whichever thread asked for
// it.
void PLCConnect::closePushSocketLater()
{
    runInLinkThread([this] { closePushSocket(); });
}
