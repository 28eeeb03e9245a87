/*
 * Runs each arriving chunk through a state machine that takes the link from an awaited answer to
 * its done state. A caller names the awaited answer with setstate, then lets waitread pump events
 * until onRead has reached the done state, after which recvData holds a collected reply. TCP keeps
 * no message boundaries, so a collected reply is known only by its end marker, and the rest of an
 * earlier one must be discarded before the current one is gathered.
 */
#include "sTcpSocket.h"

#include "ModuleLink.h"

#include <dunmeretool/model/menubase.h>

#include <QHostAddress>

namespace {

constexpr int kPolls = 61;
constexpr int kPollMs = 20;

int hasMarker(const QByteArray &bytes, const char *marker) { return bytes.contains(marker) ? 1 : 0; }

} // namespace

sTcpSocket::sTcpSocket(QObject *parent) : QTcpSocket(parent)
{
    connect(this, &QTcpSocket::readyRead, this, &sTcpSocket::onRead);
}

// The base destructor runs after this class's members are gone, so a late readyRead must no longer
// reach onRead.
sTcpSocket::~sTcpSocket() { disconnect(this, &QTcpSocket::readyRead, this, &sTcpSocket::onRead); }

void sTcpSocket::setstate(INFOType newState)
{
    state = newState;
    if (newState == GETMODULEINFO || newState == GETMODULEPRM) {
        // A reply still arriving belongs to the request before: its rest is not this reply.
        skipped = replyOpen ? recvAccum.right(2) : QByteArray();
        // Uses the old replyOpen, so it must come before the flag is set for the new request. If
        // 500 bytes came without an end, the next request starts by discarding through that end.
        discard = replyOpen ? Discard::EarlierReply : Discard::None;
        replyOpen = true;
        recvAccum.clear();
        logPrm(QStringLiteral("setstate=%1, recvAccum cleared").arg(int(newState)));
    } else {
        discard = Discard::None;
        replyOpen = false;
        skipped.clear();
    }
}

QByteArray sTcpSocket::replyPart(const QByteArray &chunk)
{
    if (discard == Discard::None)
        return chunk;
    skipped.append(chunk);
    const int end = skipped.indexOf(ModuleLinkText::endOfReply);
    if (end < 0) {
        // The end marker may be split between two chunks, so the tail is kept and searched
        // together with the next one.
        skipped = skipped.right(2);
        return {};
    }
    const QByteArray rest = skipped.mid(end + int(qstrlen(ModuleLinkText::endOfReply)));
    skipped.clear();
    // The end of a refused reply closes it, but discard stays Refused: collect drops what follows
    // until the next setstate.
    if (discard == Discard::Refused) {
        replyOpen = false;
        return {};
    }
    logPrm(QStringLiteral("the earlier reply ended, %1B after it").arg(rest.size()));
    discard = Discard::None;
    return rest;
}

// True only when the chunk added bytes to recvAccum and the reply is still within the cap.
bool sTcpSocket::collect(const QByteArray &chunk, const char *name)
{
    if (discard == Discard::Refused && !replyOpen)
        return false;
    const QByteArray part = replyPart(chunk);
    if (discard != Discard::None || part.isEmpty())
        return false;
    recvAccum.append(part);
    // Exactly kReplyCap bytes still pass. The size is tested before the end marker, so a reply
    // that is too long is refused even if its end has arrived.
    if (recvAccum.size() > kReplyCap) {
        logPrm(QStringLiteral("%1 reply over %2B refused").arg(QLatin1String(name)).arg(kReplyCap));
        discard = Discard::Refused;
        replyOpen = !recvAccum.contains(ModuleLinkText::endOfReply);
        skipped = recvAccum.right(2);
        recvAccum.clear();
        return false;
    }
    return true;
}

void sTcpSocket::onRead()
{
    const QByteArray chunk = readAll();
    if (chunk.isEmpty())
        return;
    logPrm(QStringLiteral("onRead state=%1 chunk=%2B accum_before=%3B ip=%4")
               .arg(int(state))
               .arg(chunk.size())
               .arg(recvAccum.size())
               .arg(peerAddress().toString()));
    switch (state) {
    case CONNECTING:
        if (hasMarker(chunk, ModuleLinkText::greeting))
            state = CONNECTED;
        break;
    case GETMODULEINFO: {
        if (!collect(chunk, "GETMODULEINFO"))
            break;
        // Searches everything collected, not just the chunk, so a marker split across chunks is
        // found.
        const int end = hasMarker(recvAccum, ModuleLinkText::endOfReply);
        logPrm(QStringLiteral("GETMODULEINFO accum=%1B hasEnd=%2").arg(recvAccum.size()).arg(end));
        if (end) {
            replyOpen = false;
            state = MODULEINFO_DONE;
            recvData = recvAccum;
            logPrm(QStringLiteral("GETMODULEINFO complete total=%1B").arg(recvData.size()));
            recvAccum.clear();
        }
        break;
    }
    // Whatever bytes arrive count as the acknowledgement; their content is not examined.
    case WAITACK:
        state = ACKED;
        break;
    case GETMODULEPRM: {
        if (!collect(chunk, "GETMODULEPRM"))
            break;
        const int end = hasMarker(recvAccum, ModuleLinkText::endOfReply);
        logPrm(QStringLiteral("GETMODULEPRM accum=%1B hasEnd=%2 head4=%3")
                   .arg(recvAccum.size())
                   .arg(end)
                   .arg(hexBytes(recvAccum.left(4))));
        if (end) {
            replyOpen = false;
            state = MODULEPRM_DONE;
            recvData = recvAccum;
            logPrm(QStringLiteral("GETMODULEPRM complete total=%1B tail=%2")
                       .arg(recvData.size())
                       .arg(hexBytes(recvData.right(8))));
            recvAccum.clear();
        }
        break;
    }
    case WAITRESET:
        if (hasMarker(chunk, ModuleLinkText::resetNotice)) {
            state = RESET_DONE;
            recvData = chunk;
        }
        break;
    default:
        break;
    }
}

bool sTcpSocket::waitread(INFOType newstate)
{
    for (int poll = 0; poll < kPolls; ++poll) {
        if (state == newstate)
            return true;
        // onRead runs from the event loop, so the state can change only while events are pumped
        // here. After a timeout an unfinished reply stays open, and the next collecting request
        // skips its rest.
        waitMs(kPollMs);
    }
    logPrm(QStringLiteral("waitread TIMEOUT want=%1 cur=%2 accum=%3B")
               .arg(int(newstate))
               .arg(int(state))
               .arg(recvAccum.size()));
    return false;
}
