#include <shell/LinkFrame.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray frame(quint8 frameClass, quint16 command, const QByteArray &payload)
{
    QByteArray f;
    f.append(char(kLinkSync));
    f.append(char(frameClass));
    f.append(char(command >> 8));
    f.append(char(command));
    const quint32 n = quint32(payload.size());
    f.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    f += payload;
    f += "..";
    linkFrameFinish(reinterpret_cast<quint8 *>(f.data()), f.size() - 2);
    return f;
}

int g_calls = 0;
int echoHandler(quint8 *body, unsigned length)
{
    ++g_calls;
    // Reply: the command, a 1-byte payload holding the request's body length.
    body[2] = body[3] = body[4] = 0;
    body[5] = 1;
    body[6] = quint8(length);
    return 7;
}
int refuseHandler(quint8 *, unsigned)
{
    ++g_calls;
    return -1;
}

} // namespace

TEST(LinkFrame, ExtractWaitsForWholeFramesAndSkipsGarbage)
{
    const QByteArray a = frame(1, 5, "abc");
    const QByteArray b = frame(2, 6, {});
    std::vector<quint8> out(kLinkBufferSize);
    QByteArray buffer = "xy" + a.left(6);
    EXPECT_EQ(linkFrameExtract(buffer, out.data()), 0);
    EXPECT_EQ(buffer, a.left(6));  // the bytes before the sync byte are gone
    buffer += a.mid(6) + b;
    ASSERT_EQ(linkFrameExtract(buffer, out.data()), a.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out.data()), a.size()), a);
    ASSERT_EQ(linkFrameExtract(buffer, out.data()), b.size());
    EXPECT_TRUE(buffer.isEmpty());

    buffer = "no sync byte here";
    EXPECT_EQ(linkFrameExtract(buffer, out.data()), 0);
    EXPECT_TRUE(buffer.isEmpty());

    // A length of 1031 would make the frame longer than 1040: the search
    // resumes at the next sync byte.
    buffer = QByteArray::fromHex("2201000500000407") + b;
    ASSERT_EQ(linkFrameExtract(buffer, out.data()), b.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out.data()), b.size()), b);
    buffer = QByteArray::fromHex("2201000500000406");  // 1030 bytes of payload still fit
    EXPECT_EQ(linkFrameExtract(buffer, out.data()), 0);
    EXPECT_EQ(buffer.size(), 8);
}

TEST(LinkFrame, DispatchAnswersInPlaceOnlyForAGoodCheckAndAKnownClass)
{
    LinkHandlerTable table;
    ASSERT_EQ(linkTableRegister(table, 1, &refuseHandler), 0);
    ASSERT_EQ(linkTableRegister(table, 1, &echoHandler), -1);  // the first registration stays
    ASSERT_EQ(linkTableRegister(table, 2, &echoHandler), 0);
    for (int c = 3; c < 11; ++c)
        ASSERT_EQ(linkTableRegister(table, quint8(c), &echoHandler), 0);
    EXPECT_EQ(linkTableRegister(table, 11, &echoHandler), -1);  // full

    std::vector<quint8> buffer(kLinkBufferSize);
    auto dispatch = [&](QByteArray f) {
        std::copy(f.begin(), f.end(), buffer.begin());
        g_calls = 0;
        const int n = linkFrameDispatch(buffer.data(), f.size(), table, &buffer);
        return QByteArray(reinterpret_cast<char *>(buffer.data()), n);
    };
    const QByteArray reply = dispatch(frame(2, 0x0102, "abcd"));
    ASSERT_EQ(reply.size(), 11);  // r + 4
    EXPECT_EQ(reply.left(4), QByteArray::fromHex("22020102"));
    EXPECT_EQ(quint8(reply[8]), 10);  // the body: command, length and four payload bytes
    EXPECT_TRUE(linkFrameCheck(reinterpret_cast<const quint8 *>(reply.constData()), reply.size()));
    EXPECT_EQ(linkCurrentContext(), nullptr);

    QByteArray broken = frame(2, 1, {});
    broken[9] = char(broken[9] + 1);
    EXPECT_TRUE(dispatch(broken).isEmpty());
    EXPECT_EQ(g_calls, 0);
    EXPECT_TRUE(dispatch(frame(1, 1, {})).isEmpty());   // the handler gave no reply
    EXPECT_EQ(g_calls, 1);
    EXPECT_TRUE(dispatch(frame(12, 1, {})).isEmpty());  // no handler for the class
    QByteArray notSync = frame(2, 1, {});
    notSync[0] = 0x23;
    linkFrameFinish(reinterpret_cast<quint8 *>(notSync.data()), notSync.size() - 2);
    EXPECT_TRUE(dispatch(notSync).isEmpty());
    EXPECT_EQ(g_calls, 0);
}
