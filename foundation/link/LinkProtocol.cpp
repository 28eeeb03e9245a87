/*
 * Builds link frames, finds them in a stream of received bytes and reads their fields, besides
 * naming result codes and commands. A frame is a sync byte, a class byte, a 16-bit command, a
 * 32-bit payload length, the payload and a 16-bit check value. Received bytes gather in a buffer
 * from which linkFrameExtract takes one frame at a time by its declared length. That step does not
 * verify the check value; linkFrameCheck does. The field readers work on a frame already cut out
 * and test its size themselves.
 */
#include "LinkProtocol.h"

#include <cstring>

namespace Link {

QString resultText(int code)
{
    switch (code) {
    case ResultOk: return QStringLiteral("OK");
    case ResultError: return QStringLiteral("Error");
    case ResultParametersNotDefined: return QStringLiteral("Parameters not defined");
    case ResultOpenFailed: return QStringLiteral("Failed to open connection");
    case ResultReadError: return QStringLiteral("Error during read operation");
    case ResultCrcFailed: return QStringLiteral("CRC check failed");
    case ResultReturnError: return QStringLiteral("Error during return process");
    case ResultTypesInconsistent: return QStringLiteral("PLC types are inconsistent");
    case ResultTypesCompatible: return QStringLiteral("PLC types are inconsistent but compatible");
    case ResultSecurityError: return QStringLiteral("Security error");
    case ResultControlDenied: return QStringLiteral("Control permission denied");
    case ResultAxisBadPayload: return QStringLiteral("Axis debug bad payload");
    case ResultAxisBadInterval: return QStringLiteral("Axis debug bad sample interval");
    case ResultAxisBadChannel: return QStringLiteral("Axis debug bad channel");
    case ResultAxisControlError: return QStringLiteral("Axis debug control error");
    case ResultAxisRejected: return QStringLiteral("Axis debug rejected error");
    case ResultFileEmpty: return QStringLiteral("The file is empty");
    case ResultFileMismatch: return QStringLiteral("CRC mismatch");
    case ResultFileNotModified: return QStringLiteral("The file has not been modified");
    case ResultFileWriteFailed: return QStringLiteral("Failed to write to file");
    case ResultWriteDenied: return QStringLiteral("Permission denied to write to file");
    case ResultReadTimeout: return QStringLiteral("Read operation timed out");
    case ResultReadDenied: return QStringLiteral("Permission denied to read file");
    case ResultFileBusy: return QStringLiteral("The file is busy");
    case ResultUndefined: return QStringLiteral("Undefined error");
    default: return QStringLiteral("Unknown error");
    }
}

const char *controlCommandName(quint16 command)
{
    switch (command) {
    case CmdConnect: return "connect";
    case CmdMemory: return "clear/download-complete";
    case CmdReadInfo: return "read-info";
    case CmdRunControl: return "run-control";
    case CmdReadState: return "read-state";
    case CmdConfigureMonitor: return "configure-monitor";
    case CmdReadMonitor: return "read-monitor";
    case CmdWriteRegisters: return "write-register";
    case CmdReadRegisters: return "read-register";
    case CmdWriteFbValues: return "write-fb-variable";
    case CmdSetBreakpoints: return "set-breakpoint";
    case CmdClearBreakpoints: return "clear-breakpoint";
    case CmdStepOver: return "set-step-over";
    case CmdStepRun: return "step-run";
    case CmdStepOut: return "step-out";
    case CmdReadClock: return "read-datetime";
    case CmdWriteClock: return "write-datetime";
    default: return "unknown";
    }
}

// Gives null for a command it does not know, unlike controlCommandName, so the result must be
// tested before it is used as text.
const char *fileCommandName(quint16 command)
{
    switch (command) {
    case FileDownloadPrepare: return "download-prepare";
    case FileDownloadStart: return "download-start";
    case FileDownloadComplete: return "download-complete";
    case FileUploadPrepare: return "upload-prepare";
    case FileUploadStart: return "upload-start";
    case FileUploadComplete: return "upload-complete";
    default: return nullptr;
    }
}

} // namespace Link

// The byte sum modulo 2^16, eight bytes at a time: four 16-bit lanes each add
// two bytes per word, and a block of 128 words keeps every lane below 2^16.
quint16 linkFrameCheckValue(const quint8 *data, int n)
{
    constexpr quint64 evenBytes = 0x00FF00FF00FF00FFull;
    quint32 sum = 0;
    int i = 0;
    while (n - i >= 8) {
        // A block ends after 128 words at the latest: a lane gains at most 2 * 255 = 510 per word,
        // and 128 * 510 = 65280 still fits 16 bits, while 129 words could carry into the next
        // lane.
        const int end = i + 8 * qMin((n - i) / 8, 128);
        quint64 lanes = 0;
        for (; i < end; i += 8) {
            quint64 word;
            // Copying allows data at any alignment, and as the bytes are only summed, the host's
            // byte order does not change the result.
            std::memcpy(&word, data + i, 8);
            lanes += (word & evenBytes) + ((word >> 8) & evenBytes);
        }
        // The lanes are folded into the wider sum before the next block starts again from zero.
        // Should that sum wrap at 2^32, its low 16 bits stay right.
        sum += quint32(lanes & 0xFFFF) + quint32((lanes >> 16) & 0xFFFF) + quint32((lanes >> 32) & 0xFFFF)
               + quint32(lanes >> 48);
    }
    for (; i < n; ++i)
        sum += data[i];
    // The sum is negated, so adding it to the byte sum gives 0 modulo 2^16: bytes 1, 2 and 3 sum
    // to 6 and give 0xFFFA.
    return quint16(0u - sum);
}

bool linkFrameCheck(const quint8 *frame, int length)
{
    // A shorter length would make the count of summed bytes negative and the read below start
    // before the frame.
    if (length < kLinkCheckSize)
        return false;
    return linkFrameCheckValue(frame, length - kLinkCheckSize) == linkBe16(frame + length - kLinkCheckSize);
}

// Appends the check value over the first m bytes and returns the full length. The buffer must have
// room for kLinkCheckSize bytes more than m.
int linkFrameFinish(quint8 *buffer, int m)
{
    linkPutBe16(buffer + m, linkFrameCheckValue(buffer, m));
    return m + kLinkCheckSize;
}

QByteArray linkFrameEncode(quint8 frameClass, quint16 command, const QByteArray &payload)
{
    // The array may start uninitialized because header, payload and check value together overwrite
    // it; the check comes last as it covers the other two.
    QByteArray frame(kLinkHeaderSize + payload.size() + kLinkCheckSize, Qt::Uninitialized);
    auto *p = reinterpret_cast<quint8 *>(frame.data());
    p[0] = kLinkSync;
    p[1] = frameClass;
    linkPutBe16(p + 2, command);
    linkPutBe32(p + 4, quint32(payload.size()));
    if (!payload.isEmpty())
        std::memcpy(p + kLinkHeaderSize, payload.constData(), size_t(payload.size()));
    linkFrameFinish(p, kLinkHeaderSize + payload.size());
    return frame;
}

// Returns the whole frame's length as its header declares it, or 0 if the header is incomplete,
// does not start with the sync byte or declares too much. maxPayload must not be negative, as it
// is compared unsigned.
int linkFrameDeclaredLength(const QByteArray &buffer, int maxPayload)
{
    if (buffer.size() < kLinkHeaderSize || quint8(buffer.at(0)) != kLinkSync)
        return 0;
    const quint32 payload = linkBe32(reinterpret_cast<const quint8 *>(buffer.constData()) + 4);
    // The comparison comes before the conversion to int, so a declared length such as 0xFFFFFFFF
    // is refused and never turns negative.
    if (payload > quint32(maxPayload))
        return 0;
    return int(payload) + kLinkFrameOverhead;
}

// Drops bytes from the front until a plausible header stands there, then returns the frame's
// length once it has arrived whole. A return of 0 means more bytes are needed; the start of an
// unfinished frame stays in the buffer. Each pass either returns or shortens the buffer, so the
// loop ends.
int linkFrameCut(QByteArray &buffer, int maxFrame)
{
    const int maxPayload = maxFrame - kLinkFrameOverhead;
    while (!buffer.isEmpty()) {
        if (quint8(buffer.at(0)) != kLinkSync) {
            const int next = buffer.indexOf(char(kLinkSync), 1);
            if (next < 0) {
                buffer.clear();
                return 0;
            }
            buffer.remove(0, next);
        }
        if (buffer.size() < kLinkHeaderSize)
            return 0;
        // Sync byte and header size are already checked here, so 0 can only mean that the length
        // is over the limit.
        const int total = maxPayload < 0 ? 0 : linkFrameDeclaredLength(buffer, maxPayload);
        if (total == 0) {
            // Only the false sync byte goes, because a real frame may begin within the bytes that
            // looked like its header.
            buffer.remove(0, 1);
            continue;
        }
        return buffer.size() < total ? 0 : total;
    }
    return 0;
}

// Moves at most one frame out, so a caller repeats it until it returns 0 to empty a buffer holding
// several. out needs room for kLinkFrameMax bytes.
int linkFrameExtract(QByteArray &buffer, quint8 *out)
{
    const int total = linkFrameCut(buffer, kLinkFrameMax);
    if (total == 0)
        return 0;
    std::memcpy(out, buffer.constData(), size_t(total));
    buffer.remove(0, total);
    return total;
}

bool linkFrameEchoes(const QByteArray &frame, int frameClass, int command)
{
    return frame.size() >= kLinkHeaderSize && quint8(frame.at(0)) == kLinkSync
        && quint8(frame.at(1)) == quint8(frameClass)
        && linkBe16(reinterpret_cast<const quint8 *>(frame.constData()) + 2) == quint16(command);
}

// The signed 64-bit result holds any 32-bit length and still leaves -1 free for a frame too short
// to have one.
qint64 linkFramePayloadLength(const QByteArray &frame)
{
    if (frame.size() < kLinkHeaderSize)
        return -1;
    return qint64(linkBe32(reinterpret_cast<const quint8 *>(frame.constData()) + 4));
}

bool linkFrameHasWholePayload(const QByteArray &frame)
{
    const qint64 n = linkFramePayloadLength(frame);
    // Bytes beyond the declared frame are accepted, and the 64-bit sum cannot overflow.
    return n >= 0 && frame.size() >= n + kLinkFrameOverhead;
}

bool linkFrameHasResultByte(const QByteArray &frame)
{
    return frame.size() >= linkReplyFrameSize(1);
}

quint8 linkFrameResultByte(const QByteArray &frame)
{
    // 0 stands both for a zero byte and for a frame that ends with its header, so it does not
    // prove that a byte was there.
    return frame.size() > kLinkHeaderSize ? quint8(frame.at(kLinkHeaderSize)) : 0;
}

QByteArray linkFramePayload(const QByteArray &frame)
{
    if (!linkFrameHasWholePayload(frame))
        return {};
    // The cast to int is exact, since the check above bounds the length by the frame's own size.
    return frame.mid(kLinkHeaderSize, int(linkFramePayloadLength(frame)));
}

// XORs the data in place with the repeating key, so a second call with the same key and offset
// restores it. Data handled in pieces needs the running offset: after a first piece of 10 bytes at
// offset 0, the next starts at 10. The key must hold at least kLinkScramblerKeySize bytes.
void linkScramble(quint8 *data, quint32 length, const QByteArray &key, quint32 offset)
{
    const auto *k = reinterpret_cast<const quint8 *>(key.constData());
    for (quint32 i = 0; i < length; ++i)
        data[i] ^= k[(offset + i) % kLinkScramblerKeySize];
}

QByteArray linkDigestField(const QByteArray &digest)
{
    QByteArray field(kLinkDigestSize, '\0');
    const int n = qMin(int(digest.size()), kLinkDigestSize);
    // As many bytes are replaced as are put in, so the field keeps its fixed size: a short digest
    // is padded with zeros, a long one cut.
    field.replace(0, n, digest.left(n));
    return field;
}
