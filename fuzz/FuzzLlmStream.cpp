// A chat-completions reply stream as the model transport reads it. An input is
// a count byte n (taken modulo 16), n cut bytes and then the stream; the
// stream is read whole and again in the pieces the cut bytes name, as the
// network may hand it over. Both reads must agree, and neither may hold more
// than its bounds allow.
#include "FuzzSupport.h"

#include <agent/llm/LlmStreamState.h>

#include <QList>

#include <algorithm>

namespace {

// Both bounds go into each state before its first byte, and the checks below measure against these
// same constants, so changing one here moves the limit and its check together.
constexpr int lineBound = 4096;
constexpr qint64 replyBound = 16384;

struct Read
{
    LlmStreamState state;
    QString contentDeltas;
    QString reasoningDeltas;
};

Read readPieces(const QList<QByteArray> &pieces)
{
    Read read;
    read.state.maxLineBytes = lineBound;
    read.state.maxReplyChars = replyBound;
    QByteArray buffer;
    // The buffer carries an unfinished line over to the next piece. The flag passed with the last
    // piece says no more will come, so a last line without its newline must be consumed too; that
    // is why the buffer has to be empty after the loop.
    for (int i = 0; i < pieces.size(); ++i) {
        buffer += pieces[i];
        read.state.consumeSseLines(buffer, i == pieces.size() - 1, read.contentDeltas, read.reasoningDeltas);
        if (buffer.size() > lineBound)
            fuzzFail("the line buffer holds more than one line may");
    }
    if (!buffer.isEmpty())
        fuzzFail("bytes stay unread at the end of the stream");
    return read;
}

void checkBounds(const Read &read)
{
    const LlmStreamState &s = read.state;
    // Answer text, reasoning, tool names and arguments share one bound: 10000 + 6000 + 400
    // characters make 16400 and fail, though no part is over 16384 alone.
    qint64 held = s.content.size() + s.reasoningContent.size();
    for (auto it = s.toolCalls.begin(); it != s.toolCalls.end(); ++it) {
        if (it.key() < 0 || it.key() >= LlmStreamState::maxToolCallsPerReply)
            fuzzFail("a tool call index lies outside the per-reply limit");
        held += it->arguments.size() + it->name.size();
    }
    if (held > replyBound)
        fuzzFail("the reply holds more than its bound");
    if (read.contentDeltas != s.content || read.reasoningDeltas != s.reasoningContent)
        fuzzFail("the deltas differ from the text they add up to");
    if (s.endedCleanly() && s.fault != LlmStreamState::NoFault)
        fuzzFail("a broken stream counts as complete");
    const QJsonArray choices = s.completion().value(QStringLiteral("choices")).toArray();
    if (choices.size() != 1)
        fuzzFail("the completion has other than one choice");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    if (input.isEmpty())
        return 0;
    // A first byte of 37 asks for 5 cuts; in an input of 3 bytes the minimum leaves 2, and the
    // stream is empty.
    const int cutCount = qMin(int(quint8(input.at(0))) % 16, input.size() - 1);
    const QByteArray stream = input.mid(1 + cutCount);
    QList<int> cuts;
    // The factor spreads a one-byte value over streams longer than 255 bytes, and the + 1 allows a
    // cut at the very end. Cut byte 10 in a stream of 100 bytes gives 2510 % 101 = 86.
    for (int i = 0; i < cutCount; ++i)
        cuts << (stream.isEmpty() ? 0 : int(quint8(input.at(1 + i))) * 251 % (stream.size() + 1));
    // Ascending cuts keep cut - from from going negative, so the pieces join up to the stream
    // again. Equal cuts give an empty piece, a read that brings nothing new.
    std::sort(cuts.begin(), cuts.end());
    QList<QByteArray> pieces;
    int from = 0;
    for (int cut : qAsConst(cuts)) {
        pieces << stream.mid(from, cut - from);
        from = cut;
    }
    pieces << stream.mid(from);

    const Read whole = readPieces({stream});
    const Read cut = readPieces(pieces);
    checkBounds(whole);
    checkBounds(cut);
    if (whole.state.fault != cut.state.fault)
        fuzzFail("a stream cut into pieces breaks otherwise than the whole");
    if (whole.state.completion() != cut.state.completion() || whole.contentDeltas != cut.contentDeltas
        || whole.reasoningDeltas != cut.reasoningDeltas)
        fuzzFail("a stream cut into pieces reads otherwise than the whole");
    if (whole.state.endedCleanly() != cut.state.endedCleanly() || whole.state.lastEventCut != cut.state.lastEventCut)
        fuzzFail("a stream cut into pieces ends otherwise than the whole");
    return 0;
}
