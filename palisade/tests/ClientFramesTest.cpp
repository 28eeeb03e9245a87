#include <palisade/gateway/ClientFrames.h>

#include <gtest/gtest.h>

using Hmi::ClientFrames;

namespace {

constexpr qint64 kBound = 64 * 1024;

// A client's frame: its first byte, the payload masked with the key, its length in the form it fits.
QByteArray frame(quint8 first, const QByteArray &payload, const QByteArray &key = QByteArrayLiteral("\x12\x34\x56\x78"))
{
    QByteArray bytes(1, char(first));
    const quint8 masked = key.isEmpty() ? 0 : 0x80;
    if (payload.size() < 126) {
        bytes += char(masked | payload.size());
    } else {
        bytes += char(masked | 126);
        bytes += char(payload.size() >> 8);
        bytes += char(payload.size() & 0xFF);
    }
    bytes += key;
    for (int i = 0; i < payload.size(); ++i)
        bytes += key.isEmpty() ? payload.at(i) : char(payload.at(i) ^ key.at(i % 4));
    return bytes;
}

const QByteArray kClick = R"({"t":"action","event":"click","elementId":"num"})";

} // namespace

// What a connection the runtime closed still sends is read as a page's messages only while it is one: whole masked
// text frames, pings and pongs passed over; anything else, and a close, ends the reading, and what follows is never
// taken for a message.
TEST(ClientFrames, TakesAPagesTextMessagesAndNothingPastWhatAPageDoesNotSend)
{
    const QByteArray longText = "{\"t\":\"enter\",\"value\":\"" + QByteArray(300, 'x') + "\"}";
    QByteArray oversized(1, char(0x81));
    oversized += char(0x80 | 127);
    oversized += QByteArray::fromHex("0000000040000000") + QByteArray(4, '\0');
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList messages;
        bool ended;
    };
    const QList<Case> cases = {
        {"one text", frame(0x81, kClick), {QString::fromUtf8(kClick)}, false},
        {"two texts at once", frame(0x81, kClick) + frame(0x81, "{}"), {QString::fromUtf8(kClick), QStringLiteral("{}")}, false},
        {"a text of the longer length form", frame(0x81, longText), {QString::fromUtf8(longText)}, false},
        {"a ping and a pong passed over", frame(0x89, "p") + frame(0x8A, "") + frame(0x81, "{}"), {QStringLiteral("{}")}, false},
        {"a ping longer than a control frame may be", frame(0x89, QByteArray(126, 'p')) + frame(0x81, "{}"), {}, true},
        {"an unmasked text", frame(0x81, kClick, QByteArray()) + frame(0x81, "{}"), {}, true},
        {"a binary frame", frame(0x82, kClick) + frame(0x81, "{}"), {}, true},
        {"the first fragment of a text", frame(0x01, kClick) + frame(0x80, "{}"), {}, true},
        {"a reserved bit", frame(0xC1, kClick), {}, true},
        {"a close, then a text", frame(0x88, "") + frame(0x81, kClick), {}, true},
        {"a text after one taken, then a close", frame(0x81, "{}") + frame(0x88, "") + frame(0x81, kClick), {QStringLiteral("{}")}, true},
        {"a length past the bound", oversized + QByteArray(1000, 'x'), {}, true},
        {"a frame cut short", frame(0x81, kClick).left(20), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFrames frames(kBound);
        EXPECT_EQ(frames.take(c.bytes), c.messages);
        EXPECT_EQ(frames.ended(), c.ended);
        // Split at every byte, the same messages come.
        for (int cut = 1; cut < c.bytes.size(); ++cut) {
            ClientFrames split(kBound);
            QStringList messages = split.take(c.bytes.left(cut));
            messages += split.take(c.bytes.mid(cut));
            EXPECT_EQ(messages, c.messages) << "cut at " << cut;
            EXPECT_EQ(split.ended(), c.ended) << "cut at " << cut;
        }
    }
}
