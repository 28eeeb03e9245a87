#include <shell/CoSimSharedMemory.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// What a reader in another process sees: the section mapped by its name.
std::vector<quint8> readSection(const QString &key)
{
    std::vector<quint8> bytes;
    const int fd = shm_open(('/' + key.toUtf8()).constData(), O_RDONLY, 0);
    if (fd < 0)
        return bytes;
    bytes.resize(CoSimSharedMemory::kSectionSize);
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    bytes.resize(n < 0 ? 0 : size_t(n));
    return bytes;
}

quint32 le32(const std::vector<quint8> &b, int at)
{
    return quint32(b[at]) | quint32(b[at + 1]) << 8 | quint32(b[at + 2]) << 16 | quint32(b[at + 3]) << 24;
}

class CoSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        name = QStringLiteral("cosim-%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(section.open(name, port, memory.data()));
    }

    // Files one write request into the slot and lets the simulator take it.
    quint32 write(quint16 area, qint16 bit, quint32 element, std::initializer_list<quint8> value, quint16 words = 0,
                  quint16 flags = 0)
    {
        const int fd = shm_open(('/' + section.key().toUtf8()).constData(), O_RDWR, 0);
        auto *view = static_cast<quint8 *>(
            mmap(nullptr, CoSimSharedMemory::kSectionSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        ::close(fd);
        quint8 *slot = view + CoSimSharedMemory::kWriteSlotOffset;
        std::memset(slot, 0, 32);
        std::memcpy(slot + 8, &area, 2);
        std::memcpy(slot + 10, &bit, 2);
        std::memcpy(slot + 12, &element, 4);
        std::memcpy(slot + 16, &words, 2);
        std::memcpy(slot + 18, &flags, 2);
        std::copy(value.begin(), value.begin() + std::min<size_t>(value.size(), 8), slot + 24);
        slot[0] = CoSimSharedMemory::SlotPending;
        section.consumeWrite();
        const quint32 state = slot[0];
        munmap(view, CoSimSharedMemory::kSectionSize);
        return state;
    }

    QString name;
    const quint16 port = 47911;
    std::vector<quint8> memory = std::vector<quint8>(124928, 0);
    CoSimSharedMemory section;
};

} // namespace

TEST(CoSimKey, TheDataPortAndTheNameWithEveryOtherCharacterReplaced)
{
    EXPECT_EQ(CoSimSharedMemory::keyFor(QStringLiteral("PLC-1"), 47911), QStringLiteral("quorvantis_plc_local_47911_PLC_1"));
    EXPECT_EQ(CoSimSharedMemory::keyFor(QString(), 5), QStringLiteral("quorvantis_plc_local_5_plc"));
    EXPECT_EQ(CoSimSharedMemory::keyFor(QStringLiteral("泵站 2/a"), 80), QStringLiteral("quorvantis_plc_local_80_泵站_2_a"));
}

TEST_F(CoSimTest, HeaderAreaTableAndImageAsTheReaderSeesThem)
{
    memory[6144] = 0x34;
    memory[6145] = 0x12;
    section.publish();
    const std::vector<quint8> b = readSection(section.key());
    ASSERT_EQ(b.size(), size_t(27104));
    EXPECT_EQ(std::memcmp(b.data(), "ZPLC", 4), 0);
    const std::pair<int, quint32> header[] = {{8, 1},   {20, 11},   {24, 64},    {28, 448},
                                              {32, 26624}, {36, 27072}, {40, 10000}};
    for (const auto &[offset, value] : header)
        EXPECT_EQ(le32(b, offset), value) << "offset " << offset;
    EXPECT_EQ(b[4] | b[5] << 8, 1);
    EXPECT_EQ(b[6] | b[7] << 8, 48);
    EXPECT_EQ(le32(b, 12) % 2, 0u);
    EXPECT_EQ(le32(b, 12), 4u);  // once at open, once here
    EXPECT_EQ(le32(b, 16) & 1, 1u);
    // Entry 8: SD, word area, 2240 elements of 2 bytes at 22144.
    const quint8 *sd = b.data() + 64 + 8 * 32;
    EXPECT_STREQ(reinterpret_cast<const char *>(sd), "SD");
    EXPECT_EQ(sd[8], 1);
    EXPECT_EQ(sd[11], 16);
    EXPECT_EQ(le32(b, 64 + 8 * 32 + 12), 2240u);
    EXPECT_EQ(le32(b, 64 + 8 * 32 + 20), 22144u);
    EXPECT_EQ(b[64 + 32 + 10], 1);  // X is read-only
    EXPECT_EQ(b[448 + 6144], 0x34);
    EXPECT_EQ(b[448 + 6145], 0x12);
}

TEST_F(CoSimTest, WriteRequestsLandInTheDeviceMemoryOrAreRefused)
{
    EXPECT_EQ(write(1, -1, 0, {1}), 3u);            // X is read-only
    EXPECT_EQ(memory[128], 0);
    EXPECT_EQ(write(2, -1, 7, {1}), 2u);            // Y7
    EXPECT_EQ(memory[256], 0x80);
    EXPECT_EQ(write(2, -1, 7, {0}), 2u);
    EXPECT_EQ(memory[256], 0);
    EXPECT_EQ(write(7, -1, 0, {0x34, 0x12}), 2u);   // D0 = 0x1234
    EXPECT_EQ(memory[6144] | memory[6145] << 8, 0x1234);
    EXPECT_EQ(write(7, 15, 5, {1}), 2u);            // bit 15 of D5
    EXPECT_EQ(memory[6144 + 11], 0x80);
    EXPECT_EQ(write(7, 16, 5, {1}), 3u);
    EXPECT_EQ(write(11, -1, 0, {1}), 3u);           // no such area
    EXPECT_EQ(write(7, -1, 8000, {1}), 3u);         // beyond D7999
    EXPECT_EQ(write(8, -1, 2239, {0xCD, 0xAB}), 2u);  // the last SD word
    EXPECT_EQ(memory[22144 + 2 * 2239 + 1], 0xAB);
}

TEST_F(CoSimTest, NamesThatShareAKeyDoNotShareTheSection)
{
    CoSimSharedMemory other;
    std::vector<quint8> otherMemory(124928, 0);
    const QString clash = QString(name).replace(QLatin1Char('-'), QLatin1Char('.'));
    EXPECT_FALSE(other.open(clash, port, otherMemory.data()));
    // The first instance's section is left as it was.
    EXPECT_EQ(le32(readSection(section.key()), 12), 2u);
    section.close();
    EXPECT_TRUE(readSection(CoSimSharedMemory::keyFor(name, port)).empty());
    EXPECT_TRUE(other.open(clash, port, otherMemory.data()));
}

// Two simulations with a PLC of one name (the instances listen on two ports) each have their own section.
TEST_F(CoSimTest, TwoSimulationsOfOneNameHaveASectionEach)
{
    CoSimSharedMemory other;
    std::vector<quint8> otherMemory(124928, 0);
    ASSERT_TRUE(other.open(name, port + 1, otherMemory.data()));
    EXPECT_NE(other.key(), section.key());
    memory[6144] = 1;
    otherMemory[6144] = 2;
    section.publish();
    other.publish();
    EXPECT_EQ(readSection(section.key())[448 + 6144], 1);
    EXPECT_EQ(readSection(other.key())[448 + 6144], 2);
}

// A value of two or four words lands in one step; a text comes as a run of
// requests and lands whole with the last one.
TEST_F(CoSimTest, WholeValuesAndRunsLandInOneStep)
{
    EXPECT_EQ(write(7, -1, 2, {0x70, 0x11, 0x01, 0x00}, 2), 2u);  // D2..D3 = 70000
    EXPECT_EQ(memory[6148] | memory[6149] << 8 | memory[6150] << 16 | memory[6151] << 24, 70000);
    EXPECT_EQ(write(7, -1, 7998, {1, 2, 3, 4}, 2), 2u);           // the last two D words
    EXPECT_EQ(write(7, -1, 7999, {1, 2, 3, 4}, 2), 3u);           // past the end of D
    EXPECT_EQ(write(7, -1, 0, {1, 2, 3, 4, 5, 6, 7, 8}, 5), 3u);  // more words than the value holds

    // "ABCDEFGHIJ" and its NUL into D40..D45: nothing is written before the last request.
    EXPECT_EQ(write(7, -1, 40, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 4, cosim::SlotMore), 2u);
    EXPECT_EQ(memory[6144 + 80], 0);
    EXPECT_EQ(write(7, -1, 44, {'I', 'J', 0, 0}, 2, cosim::SlotContinues), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&memory[6144 + 80])), "ABCDEFGHIJ");
    // A continuation without its start, or after another request, is refused and writes nothing.
    EXPECT_EQ(write(7, -1, 44, {'x', 0}, 1, cosim::SlotContinues), 3u);
    EXPECT_EQ(write(7, -1, 40, {'a', 'b'}, 1, cosim::SlotMore), 2u);
    EXPECT_EQ(write(2, -1, 7, {1}), 2u);
    EXPECT_EQ(write(7, -1, 41, {'c', 0}, 1, cosim::SlotContinues), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&memory[6144 + 80])), "ABCDEFGHIJ");
}

// A section of the key that no open section holds was left by a process that
// ended: it is made anew. One that is held (its creator's lock) is not touched.
TEST_F(CoSimTest, ASectionLeftBehindIsMadeAnewAndAHeldOneIsLeftAlone)
{
    section.close();
    const QByteArray posix = '/' + CoSimSharedMemory::keyFor(name, port).toUtf8();
    const int left = shm_open(posix.constData(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(left, 0);
    ASSERT_EQ(ftruncate(left, CoSimSharedMemory::kSectionSize), 0);
    ASSERT_EQ(pwrite(left, "OLD!", 4, 0), 4);
    ASSERT_TRUE(section.open(name, port, memory.data()));
    EXPECT_EQ(readSection(section.key())[0], 'Z');

    // Another holder: the section we made ourselves, locked as a creator locks it.
    section.close();
    ::close(left);
    const int held = shm_open(posix.constData(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(ftruncate(held, CoSimSharedMemory::kSectionSize), 0);
    ASSERT_EQ(pwrite(held, "HELD", 4, 0), 4);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    CoSimSharedMemory other;
    EXPECT_FALSE(other.open(name, port, memory.data()));
    const std::vector<quint8> bytes = readSection(CoSimSharedMemory::keyFor(name, port));
    ASSERT_EQ(bytes.size(), size_t(CoSimSharedMemory::kSectionSize));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes.data()), 4), "HELD");
    shm_unlink(posix.constData());
    ::close(held);
}
