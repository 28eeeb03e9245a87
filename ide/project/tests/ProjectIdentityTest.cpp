// The project's mark read strictly and written only by atomic renames, never waiting for a lock of the folder:
// IDEs opening an unmarked project at once, or saving a project whose mark is damaged, end with one mark, and a folder, link or pipe at its name
// is never taken for one nor replaced.
#include <project/ProjectIdentity.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <OtherAccount.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Found = ProjectIdentity::Found;

const QByteArray kId = "3f2b8c1e-9a4d-4e6f-b1a2-7c9d0e5f4a3b";

QString markOf(const QString &folder)
{
    return folder + QLatin1Char('/') + ProjectIdentity::fileName();
}

bool writeMark(const QString &folder, const QByteArray &bytes)
{
    QFile file(markOf(folder));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Threads started together, each running one IDE's call (by its number) with an id of its own: what they were told.
std::vector<QString> raced(int count, const std::function<QString(int ide, const QString &own)> &call)
{
    std::vector<QString> told(static_cast<size_t>(count));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            const QString own = ProjectIdentity::newId();
            ++ready;
            while (ready.load() < count)
                std::this_thread::yield();
            told[size_t(i)] = call(i, own);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return told;
}

} // namespace

// A mark is one line holding one id and nothing else; what the first characters of an id start is none.
TEST(ProjectIdentity, AMarkIsOneLineOfOneIdAndNothingElse)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        Found::Kind kind;
        Found::Shape shape;
    } cases[] = {
        {"the id and its line's end", kId + "\n", Found::Kind::Mark, Found::Shape::OtherText},
        {"the id alone", kId, Found::Kind::Mark, Found::Shape::OtherText},
        {"the id and a CR LF line's end", kId + "\r\n", Found::Kind::Mark, Found::Shape::OtherText},
        {"the id in capitals", kId.toUpper() + "\n", Found::Kind::Mark, Found::Shape::OtherText},
        {"empty", QByteArray(), Found::Kind::Damaged, Found::Shape::Empty},
        {"the id followed by junk", kId + "junk\n", Found::Kind::Damaged, Found::Shape::OtherText},
        {"the id and a second line", kId + "\n" + kId + "\n", Found::Kind::Damaged, Found::Shape::OtherText},
        {"the id and a NUL", kId + QByteArray(1, '\0'), Found::Kind::Damaged, Found::Shape::OtherText},
        {"a lone brace before the id", "{" + kId + "\n", Found::Kind::Damaged, Found::Shape::OtherText},
        {"the id in braces", "{" + kId + "}\n", Found::Kind::Damaged, Found::Shape::OtherText},
        {"a space before the id", " " + kId + "\n", Found::Kind::Damaged, Found::Shape::OtherText},
        {"the nil id", "00000000-0000-0000-0000-000000000000\n", Found::Kind::Damaged, Found::Shape::OtherText},
        {"another text", "not a mark\n", Found::Kind::Damaged, Found::Shape::OtherText},
        {"over 256 bytes", kId + "\n" + QByteArray(300, 'x'), Found::Kind::Damaged, Found::Shape::OtherText},
        {"a dash out of place", QByteArray(kId).replace(8, 1, "0").replace(9, 1, "-") + "\n", Found::Kind::Damaged,
         Found::Shape::OtherText},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(writeMark(folder.path(), c.bytes)) << c.name;
        const Found found = ProjectIdentity::inspect(folder.path());
        EXPECT_EQ(found.kind, c.kind) << c.name;
        if (c.kind == Found::Kind::Mark) {
            EXPECT_EQ(found.id, QString::fromLatin1(kId)) << c.name;
        } else {
            EXPECT_EQ(found.shape, c.shape) << c.name;
            EXPECT_EQ(ProjectIdentity::read(folder.path()), QString()) << c.name;
        }
    }
}

// A folder, a link (to a whole mark too) or a named pipe at the mark's name is no mark: the open does not
// wait on the pipe, and neither the open's marking nor a save's mend replaces any of them.
TEST(ProjectIdentity, WhatIsNoFileAtTheMarksNameIsNeverTakenNorReplaced)
{
    QTemporaryDir box;
    const QString whole = box.filePath(QStringLiteral("whole"));
    ASSERT_TRUE(QDir().mkpath(whole) && writeMark(whole, kId + "\n"));
    const struct
    {
        const char *name;
        Found::Shape shape;
        std::function<bool(const QByteArray &mark)> make;
    } cases[] = {
        {"a folder", Found::Shape::Folder, [](const QByteArray &mark) { return ::mkdir(mark.constData(), 0755) == 0; }},
        {"a link to a whole mark", Found::Shape::Link,
         [&](const QByteArray &mark) { return ::symlink(QFile::encodeName(markOf(whole)).constData(), mark.constData()) == 0; }},
        {"a named pipe", Found::Shape::Pipe, [](const QByteArray &mark) { return ::mkfifo(mark.constData(), 0644) == 0; }},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        const QByteArray mark = QFile::encodeName(markOf(folder.path()));
        ASSERT_TRUE(c.make(mark)) << c.name;
        const Found found = ProjectIdentity::inspect(folder.path());
        EXPECT_EQ(found.kind, Found::Kind::NoFile) << c.name;
        EXPECT_EQ(found.shape, c.shape) << c.name;
        EXPECT_EQ(ProjectIdentity::markIfNone(folder.path(), ProjectIdentity::newId()), QString()) << c.name;
        EXPECT_FALSE(ProjectIdentity::mend(folder.path(), ProjectIdentity::newId())) << c.name;
        struct stat status {};
        ASSERT_EQ(::lstat(mark.constData(), &status), 0) << c.name;
        EXPECT_FALSE(S_ISREG(status.st_mode)) << c.name << ": it is there as it was";
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{ProjectIdentity::fileName()})
            << c.name << ": no draft is left";
    }
}

// Many IDEs marking one unmarked folder at once (opening an older project), and saving one whose mark is a
// file that is no mark, while other IDEs open the folder over and over (each open clears drafts a kill left):
// each is told the one mark the folder holds then, which is one of theirs, an opener none only before a mark
// replaced a file that is no mark, and the folder holds nothing else.
TEST(ProjectIdentity, IdesMarkingOneFolderAtOnceEndWithOneMark)
{
    const struct
    {
        const char *name;
        QByteArray before; // the mark's file before; none where null
        bool mend;
        bool folderLocked; // another process holds the folder's lock all along
    } cases[] = {
        {"an unmarked folder opened", QByteArray(), false, false},
        {"an unmarked folder saved", QByteArray(), true, false},
        {"a folder of an empty mark saved", QByteArray(""), true, false},
        {"a folder of a mark of other text saved", QByteArray("not a mark\n"), true, false},
        {"an unmarked folder another process locked opened", QByteArray(), false, true},
        {"an unmarked folder another process locked saved", QByteArray(), true, true},
        {"a folder another process locked of a mark of other text saved", QByteArray("not a mark\n"), true, true},
    };
    for (const auto &c : cases) {
        for (int round = 0; round < 20; ++round) {
            QTemporaryDir folder;
            if (!c.before.isNull()) {
                ASSERT_TRUE(writeMark(folder.path(), c.before)) << c.name;
            }
            const int holder = c.folderLocked ? ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            if (c.folderLocked) {
                ASSERT_EQ(::flock(holder, LOCK_EX), 0) << c.name;
            }
            std::vector<QString> mine;
            std::vector<QString> opened;
            std::mutex lock;
            const auto own = [&](std::vector<QString> &ids, const QString &id) {
                const std::lock_guard<std::mutex> guard(lock);
                ids.push_back(id);
            };
            // The first IDEs mark the folder once; the others open it again and again meanwhile.
            constexpr int kMarking = 8;
            constexpr int kOpening = 4;
            constexpr int kOpens = 25;
            std::vector<QString> told = raced(kMarking + kOpening, [&](int ide, const QString &id) {
                own(mine, id);
                if (ide >= kMarking) {
                    for (int i = 0; i < kOpens; ++i)
                        own(opened, ProjectIdentity::markIfNone(folder.path(), id));
                    return QString();
                }
                if (!c.mend)
                    return ProjectIdentity::markIfNone(folder.path(), id);
                return ProjectIdentity::mend(folder.path(), id) ? ProjectIdentity::read(folder.path()) : QString();
            });
            told.resize(kMarking);
            const QString held = ProjectIdentity::read(folder.path());
            ASSERT_FALSE(held.isEmpty()) << c.name << ", round " << round;
            EXPECT_NE(std::find(mine.begin(), mine.end(), held), mine.end()) << c.name << ", round " << round;
            for (const QString &id : told)
                EXPECT_EQ(id, held) << c.name << ", round " << round << ": an IDE was told another mark";
            for (const QString &id : opened) {
                if (!(id.isEmpty() && !c.before.isNull())) {
                    EXPECT_EQ(id, held) << c.name << ", round " << round << ": an opening IDE was told another mark";
                }
            }
            EXPECT_EQ(bytesOf(markOf(folder.path())), held.toLatin1() + '\n') << c.name;
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{ProjectIdentity::fileName()})
                << c.name << ", round " << round;
            if (holder >= 0)
                ::close(holder);
        }
    }
}

namespace {

QStringList draftsIn(const QString &folder)
{
    return QDir(folder).entryList({ProjectIdentity::fileName() + QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

// A process killed at a random moment while it marks a folder, again and again (its mark removed each time):
// the next open's or save's marking leaves no draft of a mark that a kill left, and the folder holds one mark.
// A draft a running process holds stays, as do a link and a file only named like a draft.
TEST(ProjectIdentityDrafts, ADraftAKillLeftIsRemovedByTheNextMarkingAndALiveOneStays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray mark = QFile::encodeName(markOf(folder.path()));
    int killedWithADraft = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                ::unlink(mark.constData());
                (void)ProjectIdentity::markIfNone(folder.path(), ProjectIdentity::newId());
            }
        }
        ::usleep(useconds_t(200 + round * 37 % 1500));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        killedWithADraft += draftsIn(folder.path()).isEmpty() ? 0 : 1;
        const QString id = ProjectIdentity::newId();
        if (round % 2 == 0) {
            EXPECT_FALSE(ProjectIdentity::markIfNone(folder.path(), id).isEmpty()) << "round " << round;
        } else {
            EXPECT_TRUE(ProjectIdentity::mend(folder.path(), id)) << "round " << round;
        }
        EXPECT_EQ(draftsIn(folder.path()), QStringList()) << "round " << round;
        EXPECT_FALSE(ProjectIdentity::read(folder.path()).isEmpty()) << "round " << round;
    }
    EXPECT_GT(killedWithADraft, 0) << "no kill came while a draft was written";

    const QString live = markOf(folder.path()) + QStringLiteral(".Live01");
    ASSERT_TRUE(writeMark(folder.path(), ProjectIdentity::newId().toLatin1() + '\n'));
    const int held = ::open(QFile::encodeName(live).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(::write(held, "being written", 13), 13);
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), markOf(folder.path()) + QStringLiteral(".Link01")));
    QFile notes(markOf(folder.path()) + QStringLiteral(".notes"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("the user's notes") > 0);
    notes.close();
    EXPECT_FALSE(ProjectIdentity::markIfNone(folder.path(), ProjectIdentity::newId()).isEmpty());
    EXPECT_TRUE(ProjectIdentity::mend(folder.path(), ProjectIdentity::newId()));
    EXPECT_EQ(draftsIn(folder.path()), (QStringList{ProjectIdentity::fileName() + QStringLiteral(".Link01"),
                                                    ProjectIdentity::fileName() + QStringLiteral(".Live01"),
                                                    ProjectIdentity::fileName() + QStringLiteral(".notes")}));
    ::close(held);
}

// A folder whose lock another process holds and never lets go (another account able to read it, or the user's
// own flock in a script): the open and the save read a whole mark, and write one where none or a file that is
// no mark lies, without waiting for that lock (each well within the bound the marking once waited for it).
TEST(ProjectIdentity, AFolderLockHeldForeverHoldsNoMarking)
{
    const QuorvantisTest::OtherAccount other;
    const struct
    {
        const char *name;
        QByteArray before; // the mark's file before; none where null
        bool mend;
    } states[] = {
        {"a marked folder opened", kId + "\n", false},
        {"a marked folder saved", kId + "\n", true},
        {"an unmarked folder opened", QByteArray(), false},
        {"an unmarked folder saved", QByteArray(), true},
        {"a folder of a mark of other text saved", QByteArray("no mark"), true},
    };
    for (const bool byAnotherAccount : {false, true}) {
        if (byAnotherAccount && !other.available()) {
            ADD_FAILURE() << "another account's lock: " << other.problem().toStdString();
            continue;
        }
        for (const auto &c : states) {
            const std::string name = std::string(c.name) + (byAnotherAccount ? ", locked by another account" : ", locked by this one");
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFile::ReadOther | QFile::ExeOther));
            if (!c.before.isNull()) {
                ASSERT_TRUE(writeMark(folder.path(), c.before)) << name;
            }
            std::unique_ptr<QuorvantisTest::LockHeldByAccount> theirs;
            int holder = -1;
            if (byAnotherAccount) {
                theirs = std::make_unique<QuorvantisTest::LockHeldByAccount>(other, folder.path());
                ASSERT_TRUE(theirs->held()) << name;
            } else {
                holder = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ASSERT_GE(holder, 0) << name;
                ASSERT_EQ(::flock(holder, LOCK_EX), 0) << name;
            }
            const QString id = ProjectIdentity::newId();
            QElapsedTimer clock;
            clock.start();
            const QString told = c.mend ? (ProjectIdentity::mend(folder.path(), id) ? ProjectIdentity::read(folder.path()) : QString())
                                        : ProjectIdentity::markIfNone(folder.path(), id);
            EXPECT_LT(clock.elapsed(), 2500) << name << ": the marking waited for the lock";
            const QString expected = c.before.startsWith(kId) ? QString::fromLatin1(kId) : id;
            EXPECT_EQ(told, expected) << name;
            EXPECT_EQ(ProjectIdentity::read(folder.path()), expected) << name;
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{ProjectIdentity::fileName()})
                << name;
            if (holder >= 0)
                ::close(holder);
        }
    }
}

// A file that is no mark at the mark's name that another process locks for its own ends and never lets go: a
// save's mend waits for it a bound at most, then replaces it all the same.
TEST(ProjectIdentity, AFileThatIsNoMarkLockedForeverIsReplacedAfterABound)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeMark(folder.path(), "no mark"));
    const int holder = ::open(QFile::encodeName(markOf(folder.path())).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const QString id = ProjectIdentity::newId();
    EXPECT_TRUE(ProjectIdentity::mend(folder.path(), id));
    EXPECT_EQ(ProjectIdentity::read(folder.path()), id);
    ::close(holder);
}
