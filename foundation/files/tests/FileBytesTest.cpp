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
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

// A folder holding a file of the user's (0644) and a folder where a dangling link's target would be made: the two
// kinds of file a link planted at a private file's path points to.
struct LinkTargets
{
    explicit LinkTargets(const char *madeName)
    {
        users = folder.filePath(QStringLiteral("users.txt"));
        missing = folder.filePath(QStringLiteral("elsewhere/") + QLatin1String(madeName));
        ready = folder.isValid() && writeFileBytes(users, "the user's own file\n") && QDir().mkpath(QFileInfo(missing).path());
    }
    QTemporaryDir folder;
    QString users;
    QString missing;
    bool ready = false;
};

// A link at an owner-only file's path is replaced by the file, never written through: the file it points to keeps
// its bytes and its mode, and a dangling one makes nothing where it points. A folder at the path is left as it is
// and the write says why.
TEST(FileBytes, AnOwnerOnlyFileTakesTheLinksPlace)
{
    OpenUmask umask;
    const LinkTargets targets("made.txt");
    ASSERT_TRUE(targets.ready);
    const QTemporaryDir &folder = targets.folder;
    const QString &users = targets.users, &missing = targets.missing;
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

// Whether the folder's file system makes unnamed files (O_TMPFILE).
bool makesUnnamedFiles(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// Runs the body in a child process that must be killed by it; false (with the reason noted) when it was not.
bool killedInAChild(const std::function<void()> &body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// An owner-only write killed at each of its steps leaves the previous file or the new one whole; its temporary,
// unnamed until its sync, is gone with the process up to there, and one killed under its writing name is removed
// by the next write of the file.
TEST(FileBytes, AnOwnerOnlyWriteKilledAtAnyStepLeavesNoTemporaryPastTheNextWrite)
{
    const struct {
        OwnerOnlyWriteStep step;
        const char *name;
        bool replaced;
    } steps[] = {{OwnerOnlyWriteStep::Made, "made", false},     {OwnerOnlyWriteStep::Written, "written", false},
                 {OwnerOnlyWriteStep::Synced, "synced", false}, {OwnerOnlyWriteStep::Named, "named", false},
                 {OwnerOnlyWriteStep::Renamed, "renamed", true}};
    for (const auto &at : steps) {
        SCOPED_TRACE(at.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("session.json"));
        ASSERT_TRUE(writeOwnerOnlyFileBytes(path, "previous"));
        ASSERT_TRUE(killedInAChild([&] {
            setOwnerOnlyWriteStepHook([step = at.step](OwnerOnlyWriteStep reached) {
                if (reached == step)
                    ::raise(SIGKILL);
            });
            (void)writeOwnerOnlyFileBytes(path, QByteArray(256 * 1024, 'n'));
        }));
        EXPECT_EQ(contentOf(path), at.replaced ? QByteArray(256 * 1024, 'n') : QByteArray("previous"));
        const QStringList left = filesIn(folder.path());
        if (at.step == OwnerOnlyWriteStep::Named || !makesUnnamedFiles(folder.path())) {
            EXPECT_LE(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
        } else {
            EXPECT_EQ(left, QStringList{"session.json"});
        }
        for (const QString &name : left)
            EXPECT_EQ(modeOf(folder.filePath(name)), 0600) << name.toStdString();
        ASSERT_TRUE(writeOwnerOnlyFileBytes(path, "next"));
        EXPECT_EQ(contentOf(path), QByteArray("next"));
        EXPECT_EQ(filesIn(folder.path()), QStringList{"session.json"});
    }
}

// Without /proc (a container or a chroot that has none) the unnamed file cannot be linked into its folder: the
// write goes under its writing name, and whole, leaving only the file. Run in a child with a mount namespace of
// its own whose /proc is an empty tmpfs.
TEST(FileBytes, AnOwnerOnlyWriteWithoutProcWritesUnderItsWritingName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("session.json"));
    ASSERT_TRUE(writeOwnerOnlyFileBytes(path, "previous"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", "/proc", "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            ::_exit(2);
        if (::access("/proc/self/fd", F_OK) == 0)
            ::_exit(3);
        ::_exit(writeOwnerOnlyFileBytes(path, "private") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 2)
        QUORVANTIS_MISSING_PEER("no mount namespace could be made here (it needs root)");
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write without /proc failed";
    EXPECT_EQ(contentOf(path), QByteArray("private"));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(filesIn(folder.path()), QStringList{"session.json"});
}

// Without /proc, writers of one file at once each make their draft under a writing name: none takes another's new
// draft for a killed writer's and removes it before its writer holds it, so every write lands and nothing is left.
TEST(FileBytes, OwnerOnlyWritersOfOneFileWithoutProcNeverRemoveEachOthersDrafts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("session.json"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", "/proc", "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            ::_exit(2);
        constexpr int writers = 6;
        pid_t pids[writers];
        for (int w = 0; w < writers; ++w) {
            pids[w] = ::fork();
            if (pids[w] == 0) {
                int failed = 0;
                for (int round = 0; round < 200; ++round)
                    failed += writeOwnerOnlyFileBytes(path, QByteArray::number(w) + ':' + QByteArray::number(round)) ? 0 : 1;
                ::_exit(failed > 0 ? 1 : 0);
            }
        }
        int failures = 0;
        for (pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            failures += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
        }
        ::_exit(failures > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 2)
        QUORVANTIS_MISSING_PEER("no mount namespace could be made here (it needs root)");
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer's write failed";
    EXPECT_TRUE(contentOf(path).endsWith(":199")) << contentOf(path).toStdString();
    EXPECT_EQ(filesIn(folder.path()), QStringList{"session.json"});
}

// The next write removes only what is certainly a killed writer's temporary of that file, found by its writing names
// alone: a name of theirs that is a link, a folder, a pipe, a file of another mode or of two links, or one a writer
// holds, a longer name of the form or another file's writing name are left as they are.
TEST(FileBytes, AnOwnerOnlyWriteLeavesWhatIsNoKilledWritersTemporary)
{
    OpenUmask umask;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("session.json"));
    const QString users = folder.filePath(QStringLiteral("users.txt"));
    ASSERT_TRUE(writeFileBytes(users, "the user's own file\n"));
    const QString writing = folder.filePath(QStringLiteral(".session.json.qv-writing-"));
    const auto file = [](const QString &name, int mode) {
        return writeFileBytes(name, "kept") && ::chmod(QFile::encodeName(name).constData(), mode_t(mode)) == 0;
    };
    ASSERT_TRUE(file(writing + "0", 0600)); // abandoned
    ASSERT_TRUE(QFile::link(users, writing + "1"));
    ASSERT_TRUE(QDir().mkpath(writing + "2"));
    ASSERT_TRUE(file(writing + "3", 0644));
    ASSERT_TRUE(file(writing + "4", 0600));
    ASSERT_EQ(::link(QFile::encodeName(writing + "4").constData(), QFile::encodeName(folder.filePath(QStringLiteral("another"))).constData()), 0);
    ASSERT_TRUE(file(writing + "5", 0600)); // held
    ASSERT_TRUE(file(writing + "77", 0600));
    // A pipe of the form: a writer's clean-up that opened it to judge it would have opened a pipe no one reads.
    ASSERT_EQ(::mkfifo(QFile::encodeName(writing + "6").constData(), 0600), 0);
    ASSERT_TRUE(file(folder.filePath(QStringLiteral(".index.json.qv-writing-0")), 0600));
    const int held = ::open(QFile::encodeName(writing + "5").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The names the write opens, as the folder's watch sees them.
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(::inotify_add_watch(opens, QFile::encodeName(folder.path()).constData(), IN_OPEN), 0);
    ASSERT_TRUE(writeOwnerOnlyFileBytes(path, "private"));
    ::close(held);
    QStringList opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(opens, events, sizeof events)) > 0;)
        for (char *at = events; at < events + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(at)->len)
            opened << QString::fromLocal8Bit(reinterpret_cast<inotify_event *>(at)->name);
    ::close(opens);
    EXPECT_FALSE(opened.contains(QStringLiteral(".session.json.qv-writing-6"))) << opened.join(' ').toStdString();
    const QStringList expected{".index.json.qv-writing-0", ".session.json.qv-writing-1", ".session.json.qv-writing-2",
                               ".session.json.qv-writing-3", ".session.json.qv-writing-4", ".session.json.qv-writing-5",
                               ".session.json.qv-writing-6", ".session.json.qv-writing-77", "another", "session.json",
                               "users.txt"};
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), expected);
    EXPECT_EQ(contentOf(path), QByteArray("private"));
    EXPECT_EQ(contentOf(users), QByteArray("the user's own file\n"));
    EXPECT_EQ(modeOf(users), 0644);
    ASSERT_TRUE(writeOwnerOnlyFileBytes(path, "again"));
    EXPECT_FALSE(QFileInfo::exists(writing + "5")) << "no longer held, it is a killed writer's";
}

// A name as long as a folder's entry may be, and ones near it: each is written, 0600, and a write of it killed under
// its writing name leaves nothing past the next write; two long names alike but for their end are two files.
TEST(FileBytes, AnOwnerOnlyFileOfTheLongestNameIsWrittenAndItsLeftoverFound)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int length : {200, 236, 237, 254, 255}) {
        SCOPED_TRACE(length);
        for (const QString &name : {QString(length, 'n'), QString(length - 1, 'n') + 'm'}) {
            const QString path = folder.filePath(name);
            QString error;
            ASSERT_TRUE(writeOwnerOnlyFileBytes(path, name.right(1).toUtf8(), &error)) << error.toStdString();
            EXPECT_EQ(modeOf(path), 0600);
            ASSERT_TRUE(killedInAChild([&] {
                setOwnerOnlyWriteStepHook([](OwnerOnlyWriteStep reached) {
                    if (reached == OwnerOnlyWriteStep::Named)
                        ::raise(SIGKILL);
                });
                (void)writeOwnerOnlyFileBytes(path, "cut");
            }));
            ASSERT_TRUE(writeOwnerOnlyFileBytes(path, name.right(1).toUtf8(), &error)) << error.toStdString();
        }
        EXPECT_EQ(contentOf(folder.filePath(QString(length, 'n'))), QByteArray("n"));
        EXPECT_EQ(contentOf(folder.filePath(QString(length - 1, 'n') + 'm')), QByteArray("m"));
    }
    QStringList left = filesIn(folder.path());
    for (const QString &name : left)
        EXPECT_FALSE(name.startsWith('.')) << "a leftover: " << name.toStdString();
    EXPECT_EQ(left.size(), 10);
}

// A plain file of the user's at a log's path is appended to and made the owner's alone; a link there, dangling or
// to a file of the user's, is refused and left as it is, with the file it names untouched and nothing made where it
// points; and a pipe or a second name of a file is refused without a mode put on it or a wait.
TEST(FileBytes, AnOwnerOnlyOpenIsInTheFilesOwnPlace)
{
    OpenUmask umask;
    const LinkTargets targets("made.log");
    ASSERT_TRUE(targets.ready);
    const QTemporaryDir &folder = targets.folder;
    const QString &users = targets.users, &missing = targets.missing;
    const QString log = folder.filePath(QStringLiteral("chat.log"));
    const QString pipe = folder.filePath(QStringLiteral("pipe.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString second = folder.filePath(QStringLiteral("second.log"));
    ASSERT_EQ(::link(QFile::encodeName(users).constData(), QFile::encodeName(second).constData()), 0);

    const auto append = [](const QString &at, const QByteArray &bytes, QString *error) {
        QFile file(at);
        if (!openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::Append, error))
            return false;
        return file.write(bytes) == bytes.size();
    };
    QString error;
    ASSERT_TRUE(writeFileBytes(log, "older\n"));
    ASSERT_EQ(modeOf(log), 0644);
    ASSERT_TRUE(append(log, "newer\n", &error)) << error.toStdString();
    EXPECT_EQ(contentOf(log), QByteArray("older\nnewer\n"));
    EXPECT_EQ(modeOf(log), 0600);

    for (const QString &target : {users, missing}) {
        SCOPED_TRACE(target.toStdString());
        const QString link = folder.filePath(QStringLiteral("linked.log"));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        for (const QIODevice::OpenMode mode : {QIODevice::OpenMode(QIODevice::WriteOnly | QIODevice::Append), QIODevice::OpenMode(QIODevice::WriteOnly)}) {
            QFile file(link);
            EXPECT_FALSE(openOwnerOnly(file, mode, &error));
            EXPECT_EQ(error, link + " is a link, which is never written through");
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    for (const QString &refused : {pipe, second}) {
        SCOPED_TRACE(refused.toStdString());
        QFile file(refused);
        EXPECT_FALSE(openOwnerOnly(file, QIODevice::WriteOnly, &error));
        EXPECT_EQ(error, refused + " is not a plain file of this user's own");
    }
    EXPECT_EQ(modeOf(pipe), 0644);
    EXPECT_EQ(contentOf(users), QByteArray("the user's own file\n"));
    EXPECT_EQ(modeOf(users), 0644);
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
