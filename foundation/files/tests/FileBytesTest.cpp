#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FileFaults.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>
#include <MissingPeer.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QByteArray bytes;
    return readFileBytes(path, bytes) ? bytes : QByteArray("<unreadable>");
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The disk fills up half-way through the new file: the previous one is left
// whole, the partial copy is removed, and the writer hears why.
TEST(FileBytes, AFullDiskKeepsThePreviousFile)
{
    SmallDisk disk(64 * 1024);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER("no tmpfs could be mounted here (mounting needs root)");
    const QString path = disk.filePath(QStringLiteral("project.xml"));
    ASSERT_TRUE(writeFileBytes(path, "previous"));

    QString error;
    EXPECT_FALSE(writeFileBytes(path, QByteArray(256 * 1024, 'n'), &error));
    EXPECT_EQ(error, QStringLiteral("No space left on device"));
    EXPECT_EQ(contentOf(path), QByteArray("previous"));
    EXPECT_EQ(filesIn(disk.path()), QStringList{"project.xml"});

    // The space the partial copy took is free again.
    ASSERT_TRUE(writeFileBytes(path, QByteArray(32 * 1024, 'm'), &error)) << error.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray(32 * 1024, 'm'));
}

// Every way a write can fail is reported with its reason, and the file at
// the path (where there can be one) keeps its previous content.
TEST(FileBytes, AFailedWriteSaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kept = folder.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(writeFileBytes(kept, "previous"));
    ASSERT_TRUE(writeFileBytes(folder.filePath(QStringLiteral("plain")), "x"));
    struct Case
    {
        const char *name;
        QString path;
        std::function<bool(const QString &, QString *)> write;
        QString reason;
    };
    const QByteArray large(64 * 1024, 'n');
    const Case cases[] = {
        {"the size limit", kept,
         [&large](const QString &path, QString *error) {
             FileSizeLimit full(4096);
             return writeFileBytes(path, large, error);
         },
         QStringLiteral("File too large")},
        {"a parent that is a file", folder.filePath(QStringLiteral("plain/out.txt")),
         [&large](const QString &path, QString *error) { return writeFileBytes(path, large, error); },
         QStringLiteral("Not a directory")},
        {"a missing folder", folder.filePath(QStringLiteral("missing/out.txt")),
         [&large](const QString &path, QString *error) { return writeFileBytes(path, large, error); },
         QStringLiteral("No such file or directory")},
        {"a save file committed after a short write", kept,
         [&large](const QString &path, QString *error) {
             QSaveFile file(path);
             if (!file.open(QIODevice::WriteOnly))
                 return false;
             FileSizeLimit full(4096);
             file.write(large);
             return commitSaveFile(file, large.size(), error);
         },
         QStringLiteral("the file was not written whole")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(c.write(c.path, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(contentOf(kept), QByteArray("previous"));
        EXPECT_EQ(filesIn(folder.path()), QStringList({"kept.txt", "plain"}));
    }
}

} // namespace
