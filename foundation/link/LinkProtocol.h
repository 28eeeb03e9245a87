#pragma once

#include "LinkBytes.h"
#include "PLCRunState.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The PLC link frame: u8 0x22, u8 class, u16 command, u32 payload length,
// payload and a u16 check (two's complement of the 16-bit byte sum), all
// big-endian. The IDE's link client and the simulated PLC both read and
// write frames only through here.
constexpr quint8 kLinkSync = 0x22;
constexpr int kLinkHeaderSize = 8;
constexpr int kLinkCheckSize = 2;
constexpr int kLinkFrameOverhead = kLinkHeaderSize + kLinkCheckSize;
// The largest frame either end sends or takes, requests and replies alike.
constexpr int kLinkFrameMax = 1040;
// The payload of the largest frame.
constexpr int kLinkPayloadMax = kLinkFrameMax - kLinkFrameOverhead;
// A PLC's handlers write their reply from the command field on: the largest
// frame without its sync, class and check bytes.
constexpr quint32 kLinkReplyCapacity = quint32(kLinkFrameMax - 4);
// A PLC's frame buffer: the request, then the reply written in its place.
constexpr int kLinkBufferSize = kLinkFrameMax;
// Password digests travel as 16 bytes, zero-filled.
constexpr int kLinkDigestSize = 16;
// File payloads may travel scrambled: each byte XOR key[offset % 8]. The key
// is obfuscation shared by both ends, not a secret; each end may set its own.
constexpr int kLinkScramblerKeySize = 8;
constexpr char kLinkDefaultScramblerKey[] = "QvLinkK1";

// A monitor configuration names at most this many function-block and as many
// function instances, each by a call path of at most kLinkMonitorPathMax ids.
constexpr int kLinkMonitorInstanceSections = 16;
constexpr int kLinkMonitorPathMax = 64;

namespace Link {

enum Class : quint8 {
    ControlClass = 1,
    AxisClass = 2,
    PushClass = 17,
    FileClass = 128,
};

// Class 1: control, monitoring and debugging.
enum ControlCommand : quint16 {
    CmdConnect = 0x00,
    CmdMemory = 0x01,
    CmdReadInfo = 0x02,
    CmdRunControl = 0x04,
    CmdReadState = 0x05,
    CmdConfigureMonitor = 0x10,
    CmdReadMonitor = 0x11,
    CmdWriteRegisters = 0x13,
    CmdReadRegisters = 0x14,
    CmdWriteFbValues = 0x15,
    CmdSetBreakpoints = 0x20,
    CmdClearBreakpoints = 0x21,
    CmdStepOver = 0x22,
    CmdStepRun = 0x23,
    CmdStepOut = 0x24,
    CmdReadClock = 0x40,
    CmdWriteClock = 0x41,
};

// Class 2: axis monitor and local-bus scan.
enum AxisCommand : quint16 {
    CmdLocalBusScan = 0x10,
    CmdAxisMonitor = 0x11,
};

// Class 128: file transfer. Each direction is prepare, first chunk, next
// chunks and complete, in that order of codes.
enum FileCommand : quint16 {
    // The HMI runtime's random challenge of a connection: sent when a client
    // connects and again on request; a pack's authenticator covers it.
    FileTransferChallenge = 0x20,
    FileDownloadPrepare = 0x21,
    FileDownloadStart = 0x22,
    FileDownloadData = 0x23,
    FileDownloadComplete = 0x24,
    FileUploadPrepare = 0x31,
    FileUploadStart = 0x32,
    FileUploadData = 0x33,
    FileUploadComplete = 0x34,
};

// Class 17: push subscriptions.
enum PushCommand : quint16 {
    PushRegisterPort = 0x0001,
    PushStop = 0x0002,
    PushSubscribe = 0x0003,
    PushUnsubscribe = 0x0004,
    PushHeartbeat = 0x8000,
};

// The command a PLC answers with for one it does not know.
constexpr quint16 CmdUnknown = 0xFFFF;

// Result codes, in reply status bytes and as the IDE's operation results.
enum Result : int {
    ResultOk = 0,
    ResultError = 1,
    ResultParametersNotDefined = 2,
    ResultOpenFailed = 3,
    ResultReadError = 4,
    ResultCrcFailed = 5,
    ResultReturnError = 6,
    ResultTypesInconsistent = 7,
    ResultTypesCompatible = 8,
    ResultSecurityError = 9,
    ResultControlDenied = 10,
    ResultAxisBadPayload = 80,
    ResultAxisBadInterval = 81,
    ResultAxisBadChannel = 82,
    ResultAxisControlError = 83,
    ResultAxisRejected = 84,
    ResultFileEmpty = 128,
    ResultFileMismatch = 129,
    ResultFileNotModified = 130,
    ResultFileWriteFailed = 131,
    ResultWriteDenied = 132,
    ResultBadFileName = 133,
    ResultFileReadFailed = 134,
    ResultReadTimeout = 135,
    ResultReadDenied = 136,
    ResultFileBusy = 137,
    ResultUndefined = 255,
};

// Flags of the memory command (class 1, command 0x01).
enum MemoryFlag : quint16 {
    MemClearProgram = 0x0001,
    MemClearData = 0x0002,
    MemClearRetained = 0x0004,
    MemDownloadEnd = 0x0010,
    MemSecurityDone = 0x0020,
    MemClearHardwareConfig = 0x0100,
    MemFactoryReset = 0xFFFF,
};

QString resultText(int code);
// Operation names of the PLC's log lines; "unknown" for other codes.
const char *controlCommandName(quint16 command);
// Names of the file operations that are logged; null for the others.
const char *fileCommandName(quint16 command);

} // namespace Link

// The check value of the first n bytes: the two's complement of their sum.
quint16 linkFrameCheckValue(const quint8 *data, int n);
// True when the last two bytes hold the check of the bytes before them.
bool linkFrameCheck(const quint8 *frame, int length);
// Writes the check after the first m bytes; returns m + 2.
int linkFrameFinish(quint8 *buffer, int m);
[[nodiscard]] QByteArray linkFrameEncode(quint8 frameClass, quint16 command, const QByteArray &payload);

// The whole length of a frame from its header, when the buffer holds a
// header beginning with the sync byte and a payload of at most maxPayload; else 0.
int linkFrameDeclaredLength(const QByteArray &buffer, int maxPayload);
// Drops what cannot begin a frame from the front of `buffer`: bytes before a
// sync byte and sync bytes whose frame would be longer than maxFrame. Returns
// the length of the whole frame now at the front, or 0 while none is complete.
int linkFrameCut(QByteArray &buffer, int maxFrame);
// A PLC's reassembly: moves the next whole frame of at most kLinkFrameMax
// bytes from the front of `buffer` into `out`; returns its length, 0 while
// none is complete.
int linkFrameExtract(QByteArray &buffer, quint8 *out);

// Fields of a received frame, bounds-checked.
[[nodiscard]] bool linkFrameEchoes(const QByteArray &frame, int frameClass, int command);
// The payload length of the header, -1 without a whole header.
[[nodiscard]] qint64 linkFramePayloadLength(const QByteArray &frame);
[[nodiscard]] bool linkFrameHasWholePayload(const QByteArray &frame);
[[nodiscard]] bool linkFrameHasResultByte(const QByteArray &frame);
[[nodiscard]] quint8 linkFrameResultByte(const QByteArray &frame);
[[nodiscard]] QByteArray linkFramePayload(const QByteArray &frame);
// The size of a reply frame with n bytes of payload.
constexpr int linkReplyFrameSize(int n)
{
    return kLinkFrameOverhead + n;
}
// Scrambles (and descrambles) length bytes that start at `offset` of the
// file; `key` holds kLinkScramblerKeySize bytes.
void linkScramble(quint8 *data, quint32 length, const QByteArray &key, quint32 offset = 0);
// A password digest as its 16-byte field.
[[nodiscard]] QByteArray linkDigestField(const QByteArray &digest);
