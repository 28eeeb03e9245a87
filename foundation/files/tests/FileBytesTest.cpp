#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FileFaults.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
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
        {"an owner-only file at the size limit", kept,
         [&large](const QString &path, QString *error) {
             FileSizeLimit full(4096);
             return writeOwnerOnlyFileBytes(path, large, error);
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
        // Qt keeps no reason for a flush cut short and then refused: the system's is told.
        {"a save file whose buffer is cut short at its commit", kept,
         [](const QString &path, QString *error) {
             QSaveFile file(path);
             if (!file.open(QIODevice::WriteOnly))
                 return false;
             FileSizeLimit full(1024);
             file.write(QByteArray(2000, 'b'));
             return commitSaveFile(file, 2000, error);
         },
         QStringLiteral("File too large")},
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

int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The umask of a process that lets others read what it makes.
class OpenUmask
{
public:
    OpenUmask() : m_previous(::umask(022)) {}
    ~OpenUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Under a umask that lets others read, the owner-only writer's file is 0600
// at once, also where it replaces a file others could read; the plain writer
// keeps the umask's mode and the replaced file's.
TEST(FileBytes, AnOwnerOnlyFileIsNeverOpenToOthers)
{
    OpenUmask umask;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fresh = folder.filePath(QStringLiteral("login.json"));
    const QString replaced = folder.filePath(QStringLiteral("key.der"));
    ASSERT_TRUE(writeFileBytes(replaced, "old"));
    ASSERT_EQ(modeOf(replaced), 0644);

    QString error;
    ASSERT_TRUE(writeOwnerOnlyFileBytes(fresh, "secret", &error)) << error.toStdString();
    EXPECT_EQ(modeOf(fresh), 0600);
    ASSERT_TRUE(writeOwnerOnlyFileBytes(replaced, "new secret", &error)) << error.toStdString();
    EXPECT_EQ(modeOf(replaced), 0600);
    EXPECT_EQ(contentOf(fresh), QByteArray("secret"));
    EXPECT_EQ(contentOf(replaced), QByteArray("new secret"));
    EXPECT_EQ(filesIn(folder.path()), QStringList({"key.der", "login.json"}));

    const QString plain = folder.filePath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(writeFileBytes(plain, "x"));
    EXPECT_EQ(modeOf(plain), 0644);
}

// A link at an owner-only file's path is replaced by the file, never written through: the file it points to keeps
// its bytes and its mode, and a dangling one makes nothing where it points. A folder at the path is left as it is
// and the write says why.
TEST(FileBytes, AnOwnerOnlyFileTakesTheLinksPlace)
{
    OpenUmask umask;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString users = folder.filePath(QStringLiteral("users.txt"));
    ASSERT_TRUE(writeFileBytes(users, "the user's own file\n"));
    const QString missing = folder.filePath(QStringLiteral("elsewhere/made.txt"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(missing).path()));
    for (const QString &target : {users, missing}) {
        SCOPED_TRACE(target.toStdString());
        const QString link = folder.filePath(QStringLiteral("index.json"));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        QString error;
        ASSERT_TRUE(writeOwnerOnlyFileBytes(link, "private", &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(contentOf(link), QByteArray("private"));
        EXPECT_EQ(modeOf(link), 0600);
        EXPECT_EQ(contentOf(users), QByteArray("the user's own file\n"));
        EXPECT_EQ(modeOf(users), 0644);
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
    const QString aFolder = folder.filePath(QStringLiteral("a-folder"));
    ASSERT_TRUE(QDir().mkpath(aFolder + QStringLiteral("/inside")));
    QString error;
    EXPECT_FALSE(writeOwnerOnlyFileBytes(aFolder, "private", &error));
    EXPECT_EQ(error, QStringLiteral("Is a directory"));
    EXPECT_TRUE(QFileInfo(aFolder + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(filesIn(folder.path()), QStringList({"index.json", "users.txt"})) << "no temporary file is left";
}

// An owner-only folder is made 0700 with its missing parents, an existing one
// is closed off, and a link or a file in its place is refused untouched.
TEST(FileBytes, AnOwnerOnlyFolderIsARealFolderOfTheOwner)
{
    OpenUmask umask;
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    QString error;
    const QString nested = box.filePath(QStringLiteral("a/b/private"));
    ASSERT_TRUE(makeOwnerOnlyFolder(nested, &error)) << error.toStdString();
    EXPECT_EQ(modeOf(nested), 0700);
    EXPECT_EQ(modeOf(box.filePath(QStringLiteral("a/b"))), 0755);

    const QString open = box.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(modeOf(open), 0755);
    ASSERT_TRUE(makeOwnerOnlyFolder(open + QLatin1Char('/'), &error)) << error.toStdString();
    EXPECT_EQ(modeOf(open), 0700);

    const QString shared = box.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString link = box.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(shared, link));
    EXPECT_FALSE(makeOwnerOnlyFolder(link, &error));
    EXPECT_EQ(error, link + QStringLiteral(" is not a folder of this user"));
    EXPECT_EQ(modeOf(shared), 0755);

    const QString file = box.filePath(QStringLiteral("file"));
    ASSERT_TRUE(writeFileBytes(file, "x"));
    EXPECT_FALSE(makeOwnerOnlyFolder(file, &error));
    EXPECT_FALSE(makeOwnerOnlyFolder(QString(), &error));
}

} // namespace

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Inside a scratch scope a file below its root is written into the file itself (the same inode, no
// temporary file beside it); a file elsewhere, or after the scope, still gets a new file moved into place.
TEST(FileBytes, AScratchScopeWritesItsOwnFilesInPlace)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString scratch = box.filePath("scratch");
    const QString other = box.filePath("scratch-other");
    ASSERT_TRUE(QDir().mkpath(scratch) && QDir().mkpath(other));
    struct Case
    {
        QString path;
        bool inScope;
        bool inPlace;
    };
    const QList<Case> cases{{scratch + "/a.xml", true, true},
                            {other + "/a.xml", true, false},
                            {scratch + "/../scratch-other/b.xml", true, false},
                            {scratch + "/c.xml", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_TRUE(writeFileBytes(c.path, "old"));
        const ino_t before = inodeOf(c.path);
        {
            std::unique_ptr<ScratchWriteScope> scope(c.inScope ? new ScratchWriteScope(scratch) : nullptr);
            ASSERT_TRUE(writeFileBytes(c.path, "new and longer"));
        }
        EXPECT_EQ(contentOf(c.path), "new and longer");
        EXPECT_EQ(inodeOf(c.path) == before, c.inPlace);
    }
    EXPECT_EQ(filesIn(scratch), QStringList({"a.xml", "c.xml"}));
}

// A scratch scope that holds files keeps the bytes of what is written under a hold until writeAll;
// without the hold, or without a holder, the file is written at once.
TEST(FileBytes, AHeldScratchFileIsWrittenOnlyByWriteAll)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    struct Case
    {
        const char *name;
        bool holder;
        bool hold;
    };
    for (const Case &c : {Case{"held.st", true, true}, Case{"unheld.st", true, false}, Case{"noholder.st", false, true}}) {
        SCOPED_TRACE(c.name);
        const QString path = box.filePath(c.name);
        HeldScratchFiles held;
        {
            const ScratchWriteScope scope(box.path(), c.holder ? &held : nullptr);
            std::optional<ScratchWriteHold> hold;
            if (c.hold)
                hold.emplace();
            ASSERT_TRUE(writeFileBytes(path, "bytes"));
        }
        const bool heldBack = c.holder && c.hold;
        EXPECT_EQ(QFileInfo::exists(path), !heldBack);
        ASSERT_TRUE(held.writeAll());
        EXPECT_EQ(contentOf(path), "bytes");
    }
}
