// What a save writes where a link of the project leads, taken back from its records: only below a link of
// the project as the link leads now, and only by the save of this very folder.
#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FileFaults.h>
#include <project/LinkWritesLog.h>
#include <project/ProjectIdentity.h>
#include <project/ProjectSaveSwap.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QByteArray bytesOf(const QString &path)
{
    QByteArray bytes;
    return readFileBytes(path, bytes) ? bytes : QByteArray("absent");
}

bool run(const QString &command)
{
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
}

// A project folder whose HMI is a link to a shared folder beside it, with a save's staging folder that wrote
// the shared folder's screen through the link (owner-only, as the save staged it), the user's file there kept
// aside for a new one of its name, and a new folder made there.
struct LinkedSave
{
    explicit LinkedSave(const QString &root)
        : project(root + QStringLiteral("/project")), shared(root + QStringLiteral("/shared")), other(root + QStringLiteral("/other"))
    {
        EXPECT_TRUE(QDir().mkpath(project) && QDir().mkpath(shared) && QDir().mkpath(other));
        EXPECT_FALSE(ProjectIdentity::markIfNone(project, ProjectIdentity::newId()).isEmpty());
        EXPECT_TRUE(QFile::link(QStringLiteral("../shared"), project + QStringLiteral("/HMI")));
        EXPECT_TRUE(writeFileBytes(shared + QStringLiteral("/screen.json"), "the screen before the save"));
        EXPECT_EQ(::chmod(QFile::encodeName(shared + QStringLiteral("/screen.json")).constData(), 0640), 0);
        EXPECT_TRUE(writeFileBytes(shared + QStringLiteral("/new.json"), "the user's new.json"));
        staging = project + QStringLiteral("/.qv-saving-1-Ab12Cd");
        EXPECT_TRUE(QDir().mkpath(staging) && ProjectSaveSwap::markStaging(staging));
        folder = ProjectSaveSwap::linkWritesFolder(staging);
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/0")));
        EXPECT_TRUE(writeFileBytes(folder + QStringLiteral("/0/screen.json"), "the screen the save wrote"));
        EXPECT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("/0/screen.json")).constData(), 0600), 0);
        EXPECT_TRUE(writeFileBytes(folder + QStringLiteral("/0/new.json"), "the save's new.json"));
        LinkWritesLog log(folder);
        EXPECT_TRUE(log.put(project + QStringLiteral("/HMI/screen.json"), folder + QStringLiteral("/0/screen.json")));
        EXPECT_TRUE(log.keepingAside(shared + QStringLiteral("/new.json"), shared + QStringLiteral("/new.json.kept")));
        EXPECT_TRUE(QFile::rename(shared + QStringLiteral("/new.json"), shared + QStringLiteral("/new.json.kept")));
        EXPECT_TRUE(log.put(shared + QStringLiteral("/new.json"), folder + QStringLiteral("/0/new.json")));
        EXPECT_TRUE(log.makingFolder(shared + QStringLiteral("/screens")) && QDir().mkdir(shared + QStringLiteral("/screens")));
    }

    bool asBefore() const
    {
        return bytesOf(shared + QStringLiteral("/screen.json")) == "the screen before the save"
               && modeOf(shared + QStringLiteral("/screen.json")) == 0640
               && bytesOf(shared + QStringLiteral("/new.json")) == "the user's new.json"
               && QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      == QStringList({QStringLiteral("new.json"), QStringLiteral("screen.json")});
    }

    bool asWritten() const
    {
        return bytesOf(shared + QStringLiteral("/screen.json")) == "the screen the save wrote"
               && bytesOf(shared + QStringLiteral("/new.json")) == "the save's new.json"
               && bytesOf(shared + QStringLiteral("/new.json.kept")) == "the user's new.json";
    }

    QString project;
    QString shared;
    QString other;
    QString staging;
    QString folder;
};

} // namespace

// The save's steps taken back as the folder arrives at the next open: as the kill left it; its mark written
// over since (the records rest on what the save made itself, not on a mark); its link leading elsewhere now, or
// gone; its staging folder a copy (cp -a, tar) of the one the save wrote in. Only the first two take anything
// back; the others change nothing where the link led and keep the records, named.
TEST(LinkWritesLog, AStepIsTakenBackOnlyBelowALinkAsItLeadsNowAndOnlyByTheSavesOwnFolder)
{
    const struct
    {
        const char *name;
        std::function<bool(const LinkedSave &)> arrive;
        bool followed;
    } cases[] = {
        {"as the kill left it", [](const LinkedSave &) { return true; }, true},
        {"the link leads elsewhere now",
         [](const LinkedSave &save) {
             return QFile::remove(save.project + QStringLiteral("/HMI")) && QFile::link(QStringLiteral("../other"), save.project + QStringLiteral("/HMI"));
         },
         false},
        {"the link is gone", [](const LinkedSave &save) { return QFile::remove(save.project + QStringLiteral("/HMI")); }, false},
        {"the folder's mark written over since",
         [](const LinkedSave &save) {
             return writeFileBytes(save.project + QLatin1Char('/') + ProjectIdentity::fileName(), ProjectIdentity::newId().toLatin1() + '\n');
         },
         true},
        {"the staging folder is a copy of the save's",
         [](const LinkedSave &save) {
             return run(QStringLiteral("mv '%1' '%1.moved' && cp -a '%1.moved' '%1' && rm -rf '%1.moved'").arg(save.staging));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const LinkedSave save(root.path());
        ASSERT_TRUE(save.asWritten());
        EXPECT_EQ(modeOf(save.shared + QStringLiteral("/screen.json")), mode_t(0600)) << "written as the save staged it";
        ASSERT_TRUE(c.arrive(save));
        const LinkWritesLog::Undone undone = LinkWritesLog::undo(save.folder);
        EXPECT_TRUE(undone.noted);
        EXPECT_EQ(undone.changedSince, QStringList());
        if (c.followed) {
            EXPECT_TRUE(save.asBefore());
            EXPECT_EQ(undone.notTakenBack, QStringList());
            EXPECT_FALSE(QFileInfo::exists(save.folder + QStringLiteral("/log")));
        } else {
            EXPECT_TRUE(save.asWritten());
            EXPECT_FALSE(undone.notTakenBack.isEmpty());
            EXPECT_TRUE(QFileInfo::exists(save.folder + QStringLiteral("/log")));
        }
        EXPECT_EQ(QDir(save.other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// A put through a link onto a disk that takes no more (a file size limit, as a full disk refuses): the record,
// the copy of what it replaces or the file written cut short, the put fails, leaves no writing file, and its
// roll-back, on the same full disk, gives the file there and the one an earlier put replaced back as they were.
TEST(LinkWritesLog, APutOntoAFullDiskFailsAndLeavesTheFileThereAsItWas)
{
    const QByteArray before(3000, 'b');
    const QByteArray written(6000, 'w');
    for (const rlim_t limit : {rlim_t(64), rlim_t(2500), rlim_t(5000)}) {
        SCOPED_TRACE(limit);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString project = root.path() + QStringLiteral("/project");
        const QString shared = root.path() + QStringLiteral("/shared");
        ASSERT_TRUE(QDir().mkpath(project) && QDir().mkpath(shared) && QFile::link(QStringLiteral("../shared"), project + QStringLiteral("/HMI")));
        ASSERT_TRUE(writeFileBytes(shared + QStringLiteral("/index.json"), before));
        // More than the limit but the last: only a rename puts it back.
        const QByteArray screen(2800, 's');
        ASSERT_TRUE(writeFileBytes(shared + QStringLiteral("/screen.json"), screen));
        ASSERT_EQ(::chmod(QFile::encodeName(shared + QStringLiteral("/screen.json")).constData(), 0640), 0);
        const QString staging = project + QStringLiteral("/.qv-saving-1-Cd34Ef");
        ASSERT_TRUE(QDir().mkpath(staging) && ProjectSaveSwap::markStaging(staging));
        const QString folder = ProjectSaveSwap::linkWritesFolder(staging);
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/0")) && writeFileBytes(folder + QStringLiteral("/0/index.json"), written)
                    && writeFileBytes(folder + QStringLiteral("/0/screen.json"), "the screen written"));
        LinkWritesLog log(folder);
        ASSERT_TRUE(log.put(shared + QStringLiteral("/screen.json"), folder + QStringLiteral("/0/screen.json")));
        const FileSizeLimit full(limit);
        EXPECT_FALSE(log.put(shared + QStringLiteral("/index.json"), folder + QStringLiteral("/0/index.json")));
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("index.json"), QStringLiteral("screen.json")}));
        const LinkWritesLog::Undone undone = LinkWritesLog::undo(folder);
        EXPECT_EQ(undone.notTakenBack, QStringList());
        EXPECT_EQ(undone.changedSince, QStringList());
        EXPECT_EQ(bytesOf(shared + QStringLiteral("/index.json")), before);
        EXPECT_EQ(bytesOf(shared + QStringLiteral("/screen.json")), screen);
        EXPECT_EQ(modeOf(shared + QStringLiteral("/screen.json")), mode_t(0640));
    }
}
