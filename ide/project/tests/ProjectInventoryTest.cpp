#include <foundation/files/FileBytes.h>
#include <project/ProjectInventory.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <sys/stat.h>

#include <functional>

namespace {

void plant(const QString &root, const QString &relative, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir(root).mkpath(QFileInfo(relative).path()));
    ASSERT_TRUE(writeFileBytes(root + QLatin1Char('/') + relative, bytes));
}

QByteArray bytesOf(const QString &path)
{
    QByteArray bytes;
    return readFileBytes(path, bytes) ? bytes : QByteArray("<absent>");
}

class ProjectInventoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(project.isValid() && copy.isValid());
        root = project.path();
        plant(root, "PRJ/Project.xml", "<project/>");
        plant(root, "GLOBAL/FB/Motor.info", "info");
        plant(root, "GLOBAL/FB/Broken.info", "<root Irq");
        plant(root, "GLOBAL/FB/notes.txt", "the user's");
        plant(root, "PLC_0/HMI/index.json", "{");
        plant(root, "PLC_0/HMI/screens/Home.json", "{}");
        plant(root, "manuals/drive.pdf", "%PDF");
        plant(root, ".qv-previous-1-abcdef/PRJ/Project.xml", "old");
        plant(root, ".QvProjBackup/backup_1.QvProjzip", "zip");
        inventory.begin(root);
        ASSERT_TRUE(inventory.markUnread(root + "/GLOBAL/FB/Broken.info"));
        ASSERT_TRUE(inventory.markUnread("PLC_0/HMI/"));
        inventory.take({"PRJ/Project.xml", "GLOBAL/FB/Motor.info", "PLC_0/HMI/screens/Home.json"});
    }

    QTemporaryDir project;
    QTemporaryDir copy;
    QString root;
    ProjectInventory inventory;
};

TEST_F(ProjectInventoryTest, EveryFileIsTheProjectsUnreadOrTheUsers)
{
    const struct
    {
        const char *path;
        ProjectInventory::Entry entry;
    } cases[] = {
        {"PRJ/Project.xml", ProjectInventory::Entry::Own},
        {"GLOBAL/FB/Motor.info", ProjectInventory::Entry::Own},
        {"GLOBAL/FB/Broken.info", ProjectInventory::Entry::Unread},
        // A mark of a folder holds whatever the designer would claim below it.
        {"PLC_0/HMI/screens/Home.json", ProjectInventory::Entry::Unread},
        {"PLC_0/HMI/index.json", ProjectInventory::Entry::Unread},
        {"GLOBAL/FB/notes.txt", ProjectInventory::Entry::Users},
        {"manuals/drive.pdf", ProjectInventory::Entry::Users},
        {".qv-previous-1-abcdef/PRJ/Project.xml", ProjectInventory::Entry::Absent},
        {".QvProjBackup/backup_1.QvProjzip", ProjectInventory::Entry::Absent},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(inventory.entry(c.path)), int(c.entry)) << c.path;
    EXPECT_FALSE(inventory.ownFiles().contains("PLC_0/HMI/screens/Home.json"));
    EXPECT_FALSE(inventory.markUnread("/elsewhere/Main.xml"));
    EXPECT_FALSE(inventory.markUnread("../Main.xml"));
}

// A copy for another folder gets every kept file as it lies: an unread one over what the editor wrote, a
// user's one beside the copy's own file of the same name.
TEST_F(ProjectInventoryTest, ACopyForElsewhereCarriesEveryKeptFile)
{
    const QString into = copy.path();
    plant(into, "PRJ/Project.xml", "<project saved/>");
    plant(into, "GLOBAL/FB/Broken.info", "<root/>");
    plant(into, "PLC_0/HMI/index.json", "{\"screens\":[]}");
    plant(into, "manuals/drive.pdf", "a block's file in the user's name");
    ProjectInventory::Carried carried;
    inventory.prepareCopy(into, QDir(root).filePath("../elsewhere"), &carried);
    EXPECT_EQ(carried.notCarried, QStringList());
    EXPECT_EQ(bytesOf(into + "/GLOBAL/FB/Broken.info"), "<root Irq");
    EXPECT_EQ(bytesOf(into + "/PLC_0/HMI/index.json"), "{");
    EXPECT_EQ(bytesOf(into + "/PLC_0/HMI/screens/Home.json"), "{}");
    EXPECT_EQ(bytesOf(into + "/GLOBAL/FB/notes.txt"), "the user's");
    EXPECT_EQ(bytesOf(into + "/manuals/drive.pdf.kept"), "%PDF");
    EXPECT_EQ(carried.keptAside, QStringList{"manuals/drive.pdf -> manuals/drive.pdf.kept"});
    EXPECT_FALSE(QFileInfo::exists(into + "/.QvProjBackup"));
    EXPECT_FALSE(QFileInfo::exists(into + "/.qv-previous-1-abcdef"));
    EXPECT_TRUE(carried.files.contains("manuals/drive.pdf.kept"));
}

// A user's file whose name the copy's own file takes is kept under a name that neither the copy nor the
// project's folder holds: a user's file of that name already in the folder keeps its own.
TEST_F(ProjectInventoryTest, AKeptNameIsFreeInTheCopyAndInTheProjectsFolder)
{
    plant(root, "manuals/drive.pdf.kept", "the user's older copy");
    plant(root, "GLOBAL/FB/notes.txt.kept", "the user's notes, kept before");
    plant(root, "GLOBAL/FB/notes.txt.kept-2", "the user's notes, kept before that");
    inventory.refresh();
    const QString into = copy.path();
    plant(into, "manuals/drive.pdf", "a block's file in the user's name");
    plant(into, "GLOBAL/FB/notes.txt", "a block's notes");
    ProjectInventory::Carried carried;
    inventory.prepareCopy(into, QDir(root).filePath("../elsewhere"), &carried);
    EXPECT_EQ(carried.notCarried, QStringList());
    const struct
    {
        const char *path;
        QByteArray bytes;
    } cases[] = {
        {"manuals/drive.pdf", "a block's file in the user's name"},
        {"manuals/drive.pdf.kept", "the user's older copy"},
        {"manuals/drive.pdf.kept-2", "%PDF"},
        {"GLOBAL/FB/notes.txt", "a block's notes"},
        {"GLOBAL/FB/notes.txt.kept", "the user's notes, kept before"},
        {"GLOBAL/FB/notes.txt.kept-2", "the user's notes, kept before that"},
        {"GLOBAL/FB/notes.txt.kept-3", "the user's"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bytesOf(into + "/" + c.path), c.bytes) << c.path;
    carried.keptAside.sort();
    EXPECT_EQ(carried.keptAside, (QStringList{"GLOBAL/FB/notes.txt -> GLOBAL/FB/notes.txt.kept-3",
                                              "manuals/drive.pdf -> manuals/drive.pdf.kept-2"}));
}

// A kept name is free only where no entry of any kind bears it, in any of the folders: a user's file, folder,
// link to a file or a folder, or a link that leads nowhere named x.kept leaves x.kept-2 the first free name.
TEST(ProjectInventoryKeptName, NoEntryOfTheNameIsTakenForFree)
{
    const struct
    {
        const char *name;
        std::function<bool(const QString &at, const QString &beside)> plant;
    } cases[] = {
        {"nothing there", [](const QString &, const QString &) { return true; }},
        {"a file", [](const QString &at, const QString &) { return writeFileBytes(at, "the user's"); }},
        {"a folder", [](const QString &at, const QString &) { return QDir().mkpath(at + "/inner"); }},
        {"an empty folder", [](const QString &at, const QString &) { return QDir().mkdir(at); }},
        {"a link to a file", [](const QString &at, const QString &beside) { return writeFileBytes(beside, "x") && QFile::link(beside, at); }},
        {"a link to a folder", [](const QString &at, const QString &beside) { return QDir().mkdir(beside) && QFile::link(beside, at); }},
        {"a link that leads nowhere", [](const QString &at, const QString &beside) { return QFile::link(beside, at); }},
    };
    for (const bool inSecond : {false, true}) {
        for (const auto &c : cases) {
            QTemporaryDir first;
            QTemporaryDir second;
            ASSERT_TRUE(first.isValid() && second.isValid());
            const QString folder = inSecond ? second.path() : first.path();
            ASSERT_TRUE(QDir().mkpath(folder + "/FB"));
            ASSERT_TRUE(c.plant(folder + "/FB/notes.txt.kept", folder + "/elsewhere")) << c.name;
            const QString expected = QString::fromLatin1(c.name) == QLatin1String("nothing there") ? "FB/notes.txt.kept" : "FB/notes.txt.kept-2";
            EXPECT_EQ(ProjectInventory::keptName("FB/notes.txt", {first.path(), second.path()}), expected)
                << c.name << (inSecond ? ", in the second folder" : ", in the first folder");
        }
    }
}

// Into its own folder the copy only loses its version of what did not read: the folder's stays.
TEST_F(ProjectInventoryTest, ACopyForItsOwnFolderDropsOnlyWhatDidNotRead)
{
    const QString into = copy.path();
    plant(into, "GLOBAL/FB/Broken.info", "<root/>");
    plant(into, "PLC_0/HMI/index.json", "{\"screens\":[]}");
    plant(into, "GLOBAL/FB/Motor.info", "info 2");
    ProjectInventory::Carried carried;
    inventory.prepareCopy(into, root + "/", &carried);
    EXPECT_FALSE(QFileInfo::exists(into + "/GLOBAL/FB/Broken.info"));
    EXPECT_FALSE(QFileInfo::exists(into + "/PLC_0/HMI"));
    EXPECT_EQ(bytesOf(into + "/GLOBAL/FB/Motor.info"), "info 2");
    EXPECT_FALSE(QFileInfo::exists(into + "/GLOBAL/FB/notes.txt"));
}

// The worst of what a folder may hold: a FIFO, a file this user cannot read, a link out of the folder, the new
// folder inside the old one. Each is named or kept as it is; nothing waits and nothing is read through a link.
TEST_F(ProjectInventoryTest, WhatCannotBeCarriedIsNamed)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/manuals/pipe").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/etc", root + "/manuals/etc"));
    plant(root, "sub/copy/PRJ/Project.xml", "<inner/>");
    inventory.refresh();
    ProjectInventory::Carried carried;
    inventory.prepareCopy(copy.path(), root + "/sub/copy", &carried);
    EXPECT_EQ(carried.notCarried, QStringList{"manuals/pipe (it is not a regular file)"});
    EXPECT_EQ(QFileInfo(copy.path() + "/manuals/etc").symLinkTarget(), "/etc");
    EXPECT_FALSE(QFileInfo::exists(copy.path() + "/sub/copy"));
}

// A protected project is read from a scratch folder that goes away: its kept files live on in the inventory.
// A project made in the IDE and not yet saved was read from no folder: its first save finds no users' files,
// whatever folder the IDE was started in.
TEST(ProjectInventoryOfANewProject, HoldsNoFilesOfTheWorkingFolder)
{
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    plant(working.path(), "notes.txt", "the shell's");
    plant(working.path(), "src/deep/file.c", "int x;");
    const QString kept = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    ProjectInventory inventory;
    inventory.refresh();
    QDir::setCurrent(kept);
    EXPECT_EQ(inventory.usersFiles(), QStringList());
}

TEST_F(ProjectInventoryTest, KeptFilesOfAScratchFolderAreHeld)
{
    QString failure;
    ASSERT_TRUE(inventory.holdKeptFiles(&failure, root)) << failure.toStdString();
    ASSERT_TRUE(QDir(root).removeRecursively());
    ProjectInventory::Carried carried;
    inventory.prepareCopy(copy.path(), root, &carried);
    EXPECT_EQ(carried.notCarried, QStringList());
    EXPECT_EQ(bytesOf(copy.path() + "/GLOBAL/FB/Broken.info"), "<root Irq");
    EXPECT_EQ(bytesOf(copy.path() + "/manuals/drive.pdf"), "%PDF");
}

// After a save the project's own files are what it wrote and nothing else: a removed block's file put back
// by hand is the user's. After a restore only what it wrote before is its own; the rest is kept as the user's
// until a save tells. A plain save of a held project makes its folder the inventory's folder again.
TEST_F(ProjectInventoryTest, TheOwnFilesAreWhatTheLastSaveOrReadWrote)
{
    ASSERT_TRUE(QFile::remove(root + "/GLOBAL/FB/Motor.info"));
    inventory.noteSaved(root, {"PRJ/Project.xml", "PLC_0/HMI/screens/Home.json"});
    plant(root, "GLOBAL/FB/Motor.info", "put back by hand");
    inventory.refresh();
    EXPECT_EQ(int(inventory.entry("GLOBAL/FB/Motor.info")), int(ProjectInventory::Entry::Users));
    EXPECT_EQ(int(inventory.entry("PRJ/Project.xml")), int(ProjectInventory::Entry::Own));

    inventory.noteSaved(root, {"PRJ/Project.xml", "GLOBAL/FB/Motor.info"});
    plant(root, "GLOBAL/FB/Restored.info", "a restored block's");
    inventory.noteRestored({"PRJ/Project.xml", "GLOBAL/FB/Restored.info", "GLOBAL/FB/notes.txt", "GLOBAL/FB/Broken.info"});
    const struct
    {
        const char *path;
        ProjectInventory::Entry entry;
    } cases[] = {
        {"PRJ/Project.xml", ProjectInventory::Entry::Own},
        {"GLOBAL/FB/Restored.info", ProjectInventory::Entry::Users},
        {"GLOBAL/FB/notes.txt", ProjectInventory::Entry::Users},
        {"GLOBAL/FB/Broken.info", ProjectInventory::Entry::Unread},
        {"GLOBAL/FB/Motor.info", ProjectInventory::Entry::Users},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(inventory.entry(c.path)), int(c.entry)) << c.path;
    EXPECT_EQ(inventory.restoredFiles(), (QSet<QString>{"GLOBAL/FB/Restored.info", "GLOBAL/FB/notes.txt"}));

    QString failure;
    ASSERT_TRUE(inventory.holdKeptFiles(&failure, root)) << failure.toStdString();
    EXPECT_NE(inventory.folder(), root);
    inventory.noteSavedPlain(root + "/", {"PRJ/Project.xml", "GLOBAL/FB/Restored.info"});
    EXPECT_FALSE(inventory.holdsKeptFiles());
    EXPECT_EQ(inventory.folder(), root);
    EXPECT_EQ(inventory.restoredFiles(), QSet<QString>());
    EXPECT_EQ(int(inventory.entry("GLOBAL/FB/Restored.info")), int(ProjectInventory::Entry::Own));
    EXPECT_EQ(int(inventory.entry("manuals/drive.pdf")), int(ProjectInventory::Entry::Users));
}

// A protected project's copy elsewhere takes the files beside its archive; into its own folder they stay
// where they lie.
TEST_F(ProjectInventoryTest, FilesBesideAProtectedArchiveGoOnlyElsewhere)
{
    QString failure;
    ASSERT_TRUE(inventory.holdKeptFiles(&failure, root)) << failure.toStdString();
    plant(root, "prj.data", "the archive");
    plant(root, "beside.txt", "the user's, beside the archive");
    inventory.refresh();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ProjectInventory::Carried here;
    inventory.prepareCopy(copy.path(), root, &here);
    EXPECT_FALSE(QFileInfo::exists(copy.path() + "/beside.txt"));
    EXPECT_EQ(here.besideArchive, QStringList());
    ProjectInventory::Carried there;
    inventory.prepareCopy(elsewhere.path(), QDir(root).filePath("../elsewhere"), &there);
    EXPECT_EQ(bytesOf(elsewhere.path() + "/beside.txt"), "the user's, beside the archive");
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + "/prj.data"));
    EXPECT_TRUE(there.besideArchive.contains("beside.txt -> beside.txt"));
    inventory.holdCarried(there.besideArchive);
    ASSERT_TRUE(QFile::remove(root + "/beside.txt"));
    inventory.refresh();
    ProjectInventory::Carried again;
    QTemporaryDir later;
    inventory.prepareCopy(later.path(), root, &again);
    EXPECT_EQ(bytesOf(later.path() + "/beside.txt"), "the user's, beside the archive");
}

} // namespace
