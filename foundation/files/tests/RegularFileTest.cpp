/*
 * Checks how readRegularFile judges each kind of entry: regular, empty, oversized, linked, FIFO,
 * folder and absent. One temporary folder holds all the entries, and a table pairs each name with
 * the expected verdict and the bytes expected in the output afterwards.
 */
#include <foundation/files/FileBytes.h>
#include <foundation/files/LinkFreeFile.h>

#include "FifoWatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <sys/stat.h>

// A file of a received folder is read only when it is a regular file within the bound; a FIFO is judged
// without waiting for a writer, a link to a file is followed.
TEST(RegularFile, ReadsOnlyRegularFilesWithinTheBoundAndNeverWaitsOnAFifo)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    ASSERT_TRUE(writeFileBytes(box.filePath(QStringLiteral("small.st")), "x := 1;"));
    // 101 bytes is one more than the bound of 100 passed below, so this is the smallest file that
    // must be refused.
    ASSERT_TRUE(writeFileBytes(box.filePath(QStringLiteral("large.st")), QByteArray(101, 'x')));
    ASSERT_TRUE(writeFileBytes(box.filePath(QStringLiteral("empty.st")), QByteArray()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(box.filePath(QStringLiteral("pipe.st"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(box.filePath(QStringLiteral("folder.st"))));
    // The link text is relative, so it is resolved from the link's own folder, box, and not from
    // the current folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("small.st"), box.filePath(QStringLiteral("linked.st"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("pipe.st"), box.filePath(QStringLiteral("linked-pipe.st"))));
    const struct
    {
        const char *name;
        RegularFileRead read;
        QByteArray bytes;
    } cases[] = {
        {"small.st", RegularFileRead::Read, "x := 1;"},
        {"empty.st", RegularFileRead::Read, ""},
        {"linked.st", RegularFileRead::Read, "x := 1;"},
        {"large.st", RegularFileRead::TooLarge, "untouched"},
        {"pipe.st", RegularFileRead::NotAFile, "untouched"},
        {"linked-pipe.st", RegularFileRead::NotAFile, "untouched"},
        {"folder.st", RegularFileRead::NotAFile, "untouched"},
        {"missing.st", RegularFileRead::Absent, "untouched"},
        {"small.st/below", RegularFileRead::Absent, "untouched"},
    };
    for (const auto &c : cases) {
        const QString path = box.filePath(QString::fromLatin1(c.name));
        FifoWatch watch(box.filePath(QStringLiteral("pipe.st")));
        // The marker shows that a refused read leaves the caller's buffer alone, while reading the
        // empty file must replace it with nothing.
        QByteArray bytes = "untouched";
        EXPECT_EQ(readRegularFile(path, 100, &bytes), c.read) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        // A null output asks for the verdict alone, which must be the same as when the bytes are
        // wanted.
        EXPECT_EQ(readRegularFile(path, 100, nullptr), c.read) << c.name << " judged only";
        EXPECT_FALSE(watch.stop()) << c.name << ": the read waited on the FIFO";
    }
}
