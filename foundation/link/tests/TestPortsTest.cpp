#include <LoopbackPorts.h>

#include <QByteArray>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

QByteArray markOf(quint16 port)
{
    return QByteArrayLiteral("/tmp/quorvantis-test-ports/") + QByteArray::number(port);
}

} // namespace

// A port one test program was handed is no other's for two minutes, however many ask; once its mark is older it
// is handed again, and marked anew. A port above the kernel's ephemeral range is taken here, which the suite's own
// picks never are, one of this process's own, so that a copy of the suite running beside takes another.
TEST(TestPorts, APortHandedOutIsNoOtherProgramsForTwoMinutes)
{
    const quint16 port = quint16(61000 + ::getpid() % 4000);
    const QByteArray mark = markOf(port);
    ::unlink(mark.constData());
    ASSERT_TRUE(QuorvantisTest::reservePort(port));
    struct stat status = {};
    ASSERT_EQ(::stat(mark.constData(), &status), 0);
    EXPECT_FALSE(QuorvantisTest::reservePort(port));
    EXPECT_FALSE(QuorvantisTest::reservePort(port));

    const struct
    {
        const char *name;
        int ageSeconds;
        bool handed;
    } ages[] = {{"a minute old", 60, false}, {"just under two minutes", 110, false}, {"over two minutes", 130, true}};
    for (const auto &age : ages) {
        SCOPED_TRACE(age.name);
        const time_t then = ::time(nullptr) - age.ageSeconds;
        const utimbuf times{then, then};
        ASSERT_EQ(::utime(mark.constData(), &times), 0);
        EXPECT_EQ(QuorvantisTest::reservePort(port), age.handed);
    }
    // Handed again, it is marked anew.
    EXPECT_FALSE(QuorvantisTest::reservePort(port));
    ::unlink(mark.constData());
}

// The suite's pick is a loopback port below the ephemeral range, free at the asking and marked: no other program
// is handed it.
TEST(TestPorts, APickedPortIsFreeAndMarked)
{
    for (int i = 0; i < 5; ++i) {
        const quint16 port = QuorvantisTest::portBelowEphemeralRange();
        SCOPED_TRACE(port);
        EXPECT_GE(port, 10000);
        EXPECT_LT(port, QuorvantisTest::ephemeralPortsFrom());
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, port));
        EXPECT_FALSE(QuorvantisTest::reservePort(port));
    }
}
