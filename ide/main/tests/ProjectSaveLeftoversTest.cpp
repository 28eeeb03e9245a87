// What File > Open does with the leftovers of a save found in a project
// folder (journals whole, cut, damaged, planted or of another account; folders
// that are links), and what Ctrl+S keeps of the files the project never wrote.
#include <app/FolderArchive.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <app/FolderOps.h>
#include <main/MainWindow.h>
#include <main/ProjectSession.h>
#include <foundation/files/tests/FolderFiles.h>
#include <frames/tests/ModalAnswerer.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiGraphicsItem.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <project/AddPlcDialog.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>
#include <project/PasswordDialogs.h>
#include <project/ProjectIdentity.h>
#include <project/LinkWritesLog.h>
#include <project/ProjectInventory.h>
#include <project/ProjectMag.h>
#include <project/ProjectSaveSwap.h>
#include <project/ProjectTree.h>
#include <project/PluginFramebase.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <agent/backup/ProjectArchiveRestore.h>
#include <agent/backup/SessionSnapshot.h>
#include <project/SubsManager.h>

#include "CommandedIde.h"
#include "IdeFixture.h"
#include "Screenshot.h"

#include <MissingPeer.h>
#include <foundation/files/tests/ImageDisk.h>
#include <foundation/files/tests/FileFaults.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <OtherAccount.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QPointer>
#include <QProcess>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <csignal>
#include <cstring>
#include <random>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QString kAside = QStringLiteral(".qv-previous-planted");
const QString kStaging = QStringLiteral(".qv-saving-planted");
const QByteArray kLaterSave = "<!-- written by a later save -->\n";

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The folder's files but the project's mark, which the open writes into a project made before marks (a copy
// made here without hidden files is one), and the file of its saves' turn, which a save leaves: the tests of each
// look at it on their own.
std::map<QString, QByteArray> filesOf(const QString &folder)
{
    std::map<QString, QByteArray> files = folderFiles(folder);
    files.erase(ProjectIdentity::fileName());
    for (auto it = files.begin(); it != files.end();)
        it = ProjectSaveSwap::isSaveTurnName(it->first) ? files.erase(it) : std::next(it);
    return files;
}

// A link's own text, as readlink gives it.
QString linkText(const QString &path)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(text, int(length)));
}

QStringList saveLeftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".qv-*")}, QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot);
}

QString projectFile(const QString &folder)
{
    return folder + QStringLiteral("/PRJ/Project.xml");
}

// The journal a save writes into its aside folder, in lines.
bool plantJournal(const QString &folder, const QByteArray &text)
{
    // Written after what it describes, as a save writes it; a coarse file clock must tell the two apart.
    QTest::qWait(20);
    return writeBytes(folder + QLatin1Char('/') + kAside + QStringLiteral("/.qv-swap"), text);
}

// The journal this IDE writes, into the aside folder: the marks of the entries it moves aside (where they lie
// now, aside or still in the folder) and of those it moves in (staged or in place), its end line where whole.
QByteArray markedJournal(const QString &folder, const QString &aside, const QString &staging, const QStringList &out,
                         const QStringList &in, bool whole = true, const char *lineEnd = "\n")
{
    const auto markOf = [&](const QString &first, const QString &second) {
        return QString::fromLatin1(ProjectSaveSwap::entryMark(QFileInfo::exists(first) ? first : second));
    };
    QStringList lines{staging};
    for (const QString &name : out)
        lines.append(QLatin1Char('-') + name);
    for (const QString &name : out)
        lines.append(QStringLiteral("=%1 %2").arg(markOf(folder + '/' + aside + '/' + name, folder + '/' + name), name));
    for (const QString &name : in)
        lines.append(QLatin1Char('+') + name);
    for (const QString &name : in)
        lines.append(QStringLiteral("*%1 %2").arg(markOf(folder + '/' + staging + '/' + name, folder + '/' + name), name));
    if (whole)
        lines.append(QStringLiteral("end"));
    return (lines.join(QLatin1String(lineEnd)) + QLatin1String(lineEnd)).toUtf8();
}

bool plantMarkedJournal(const QString &folder, const QStringList &out, const QStringList &in, bool whole = true,
                        const char *lineEnd = "\n")
{
    return plantJournal(folder, markedJournal(folder, kAside, kStaging, out, in, whole, lineEnd));
}

// The staging folder of a save that wrote a later project file, marked as a save marks it.
bool stageLaterProject(const QString &folder)
{
    return writeBytes(folder + QLatin1Char('/') + kStaging + QStringLiteral("/PRJ/Project.xml"),
                      bytesOf(projectFile(folder)) + kLaterSave)
           && ProjectSaveSwap::markStaging(folder + QLatin1Char('/') + kStaging);
}

// A later project folder made elsewhere, for a link to it.
bool writeLaterProject(const QString &folder, const QString &elsewhere)
{
    return writeBytes(projectFile(elsewhere), bytesOf(projectFile(folder)) + kLaterSave);
}

bool moveAside(const QString &folder, const QString &name)
{
    return QDir().mkpath(folder + QLatin1Char('/') + kAside)
           && QDir().rename(folder + QLatin1Char('/') + name, folder + QLatin1Char('/') + kAside + QLatin1Char('/') + name);
}

bool chownTree(const QString &folder, uid_t uid)
{
    QStringList paths{folder};
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    return std::all_of(paths.cbegin(), paths.cend(), [uid](const QString &path) {
        return ::lchown(QFile::encodeName(path).constData(), uid, gid_t(-1)) == 0;
    });
}

std::string said(const QStringList &texts);

// The motor project made in folder, opened through File > Open with nothing to tell, and a block "Added" made
// in its PLC, as an edit to save.
bool madeAndOpenedWithABlockAdded(MainWindow &window, const QString &folder)
{
    if (!saveMotorProject(folder))
        return false;
    window.show();
    if (!openThroughMenu(window, folder + QLatin1Char('/')).isEmpty() || !window.project())
        return false;
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    return fbs->newBlock(QStringLiteral("Added"), fbs->pathPrefix(), 1, QString());
}

enum class Told { Nothing, Completed, RolledBack, Kept };

const char kCompleted[] = "The last save of this project was interrupted; it was completed now.";
const char kRolledBack[] = "The last save of this project was interrupted before all of it was there";
const char kKept[] = "they were kept as they are";

bool toldAs(const QStringList &texts, Told told)
{
    const QString all = texts.join(QLatin1Char('\n'));
    switch (told) {
    case Told::Nothing:
        return texts.isEmpty();
    case Told::Completed:
        return texts.size() == 1 && all.contains(QLatin1String(kCompleted));
    case Told::RolledBack:
        return texts.size() == 1 && all.contains(QLatin1String(kRolledBack));
    case Told::Kept:
        return texts.size() == 1 && all.contains(QLatin1String(kKept)) && (all.contains(kAside) || all.contains(QLatin1String(".qv-saving-")));
    }
    return false;
}

// A leftover planted into a copy of the motor project, and what the open must leave.
struct PlantedCase
{
    const char *name;
    std::function<bool(const QString &folder, const QString &elsewhere)> plant;
    Told told;
    bool laterProjectFile;  // the project file of the later save is in place, not the one it replaced
    QStringList leftovers;  // kept for the user to see
};

class ProjectSaveLeftovers : public IdeFixture
{
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        registerLadderEditor();
        registerStEditor();
    }
};

// The two roads that copy the open project into a new folder: Save As under a name, Project Settings by a
// new location for the same name.
struct CopyingRoad
{
    const char *road;
    const char *action;
    const char *name;
};
const CopyingRoad kCopyingRoads[] = {{"Save As", "actionSaveAsPrj", "Copy"},
                                     {"Project Settings", "actionProject_Settings", nullptr}};

} // namespace

// Journals as a received folder, a damaged disk or another account leave them: File > Open follows only a
// whole one whose folders are real folders of this user, completes it only where all it moves in is there,
// undoes it otherwise, keeps whatever it cannot follow and says where; the project opens whole each time.
TEST_F(ProjectSaveLeftovers, FileOpenFollowsOnlyAWholeJournalOfThisUsersFolders)
{
    const QString original = box.filePath(QStringLiteral("original"));
    ASSERT_TRUE(saveMotorProject(original));
    const QString staging = kStaging;
    const std::vector<PlantedCase> cases = {
        {"a whole journal whose staging folder is gone",
         [&](const QString &f, const QString &) {
             return plantJournal(f, (staging + "\n-PRJ\n-PLC_0\n+PRJ\nend\n").toUtf8());
         },
         Told::Nothing, false, {}},
        {"a journal as an older save wrote it, its staging folder gone",
         [&](const QString &f, const QString &) { return plantJournal(f, (staging + "\n-PRJ\n-PLC_0\n+PRJ\n").toUtf8()); },
         Told::Nothing, false, {}},
        {"a whole journal whose + names an entry in place that it does not name -, nothing staged",
         [&](const QString &f, const QString &) { return plantJournal(f, (staging + "\n-GLOBAL\n-PLC_0\n+PRJ\nend\n").toUtf8()); },
         Told::Nothing, false, {}},
        {"a whole journal whose staged project file folder is a link to another project's",
         [&](const QString &f, const QString &elsewhere) {
             return copyFolderFiles(f, elsewhere) && writeBytes(elsewhere + QStringLiteral("/PRJ/Project.xml"), "<elsewhere/>")
                    && QDir().mkpath(f + QLatin1Char('/') + staging) && ProjectSaveSwap::markStaging(f + QLatin1Char('/') + staging)
                    && QFile::link(elsewhere + QStringLiteral("/PRJ"), f + QLatin1Char('/') + staging + QStringLiteral("/PRJ"))
                    && plantMarkedJournal(f, {QStringLiteral("PRJ")}, {QStringLiteral("PRJ")});
         },
         Told::Nothing, false, {}},
        {"a whole journal that only removes",
         [&](const QString &f, const QString &) { return plantJournal(f, (staging + "\n-GLOBAL\nend\n").toUtf8()); },
         Told::Nothing, false, {}},
        {"a journal without its end line, nothing moved yet",
         [&](const QString &f, const QString &) {
             return stageLaterProject(f) && plantMarkedJournal(f, {QStringLiteral("PRJ"), QStringLiteral("PLC_0")}, {QStringLiteral("PRJ")}, false);
         },
         Told::Nothing, false, {}},
        {"a journal cut before its + lines, the project file aside",
         [&](const QString &f, const QString &) {
             return stageLaterProject(f) && moveAside(f, QStringLiteral("PRJ"))
                    && plantJournal(f, markedJournal(f, kAside, staging, {QStringLiteral("PRJ")}, {}, false).trimmed());
         },
         Told::RolledBack, false, {}},
        {"a journal that cannot be read",
         [&](const QString &f, const QString &) {
             return stageLaterProject(f) && plantJournal(f, QByteArray("\x01\xff\xfe garbage\n-PRJ\n", 17));
         },
         Told::Kept, false, {kAside, staging}},
        {"a staging folder that is a link to another project",
         [&](const QString &f, const QString &elsewhere) {
             return copyFolderFiles(f, elsewhere)
                    && QFile::link(elsewhere, f + QLatin1Char('/') + staging)
                    && plantJournal(f, (staging + "\n-PRJ\n+PRJ\nend\n").toUtf8());
         },
         Told::Kept, false, {kAside, staging}},
        {"an aside folder that is a link out of the project",
         [&](const QString &f, const QString &elsewhere) {
             return stageLaterProject(f)
                    && writeBytes(elsewhere + QStringLiteral("/.qv-swap"), (staging + "\n-PLC_0\n-PRJ\n+PRJ\nend\n").toUtf8())
                    && QFile::link(elsewhere, f + QLatin1Char('/') + kAside);
         },
         Told::Kept, false, {kAside, staging}},
        {"a whole journal whose staged project folder holds a link to a later project file",
         [&](const QString &f, const QString &elsewhere) {
             return writeLaterProject(f, elsewhere) && QDir().mkpath(f + QLatin1Char('/') + staging + QStringLiteral("/PRJ"))
                    && ProjectSaveSwap::markStaging(f + QLatin1Char('/') + staging)
                    && QFile::link(projectFile(elsewhere), projectFile(f + QLatin1Char('/') + staging))
                    && plantMarkedJournal(f, {QStringLiteral("PRJ")}, {QStringLiteral("PRJ")});
         },
         Told::Nothing, false, {}},
        {"a killed save's folders named with the id this process has now (a restarted container)",
         [&](const QString &f, const QString &) {
             const QString pid = QString::number(QCoreApplication::applicationPid());
             const QString ownStaging = QStringLiteral(".qv-saving-%1-killed").arg(pid);
             const QString ownAside = QStringLiteral("%1/.qv-previous-%2-killed").arg(f, pid);
             return writeBytes(projectFile(f + QLatin1Char('/') + ownStaging), bytesOf(projectFile(f)) + kLaterSave)
                    && QDir().mkpath(ownAside) && QDir().rename(f + QStringLiteral("/PRJ"), ownAside + QStringLiteral("/PRJ"))
                    && writeBytes(ownAside + QStringLiteral("/.qv-swap"),
                                  markedJournal(f, QFileInfo(ownAside).fileName(), ownStaging, {QStringLiteral("PRJ")}, {QStringLiteral("PRJ")}));
         },
         Told::Completed, true, {}},
        {"a whole journal with CR LF lines",
         [&](const QString &f, const QString &) {
             return stageLaterProject(f) && plantMarkedJournal(f, {QStringLiteral("PRJ")}, {QStringLiteral("PRJ")}, true, "\r\n");
         },
         Told::Completed, true, {}},
        {"a user's folder named like a gone process's staging folder, no journal",
         [&](const QString &f, const QString &) {
             return writeBytes(f + QStringLiteral("/.qv-saving-999999-drafts/notes.txt"), "the user's drafts");
         },
         Told::Kept, false, {QStringLiteral(".qv-saving-999999-drafts")}},
        {"a user's folder named like a staging folder in other letter case, holding an empty mark",
         [&](const QString &f, const QString &) {
             return writeBytes(f + QStringLiteral("/.QV-Saving-notes/draft.txt"), "the user's draft")
                    && writeBytes(f + QStringLiteral("/.QV-Saving-notes/.qv-staging"), "");
         },
         Told::Nothing, false, {QStringLiteral(".QV-Saving-notes")}},
        {"a whole journal older than the project file in place",
         [&](const QString &f, const QString &) {
             const QByteArray handFixed = bytesOf(projectFile(f)) + "<!-- fixed by hand -->\n";
             return stageLaterProject(f) && plantMarkedJournal(f, {QStringLiteral("PRJ")}, {QStringLiteral("PRJ")})
                    && writeBytes(projectFile(f), handFixed);
         },
         Told::Kept, false, {kAside, staging}},
        {"a journal without marks and its staging folder, brought by a pull after the user's last edit",
         [&](const QString &f, const QString &) {
             return writeBytes(f + QStringLiteral("/PLC_0/FB/notes.txt"), "the user's last edit")
                    && writeBytes(f + QLatin1Char('/') + staging + QStringLiteral("/PLC_0/FB/PMotor.info"), "<pulled/>")
                    && stageLaterProject(f) && plantJournal(f, (staging + "\n-PRJ\n-PLC_0\n+PRJ\n+PLC_0\nend\n").toUtf8());
         },
         Told::Kept, false, {kAside, staging}},
        {"a journal without marks, the project file moved aside, a later one staged",
         [&](const QString &f, const QString &) {
             return stageLaterProject(f) && moveAside(f, QStringLiteral("PRJ"))
                    && plantJournal(f, (staging + "\n-PRJ\n+PRJ\nend\n").toUtf8());
         },
         Told::RolledBack, false, {kAside, staging}},
        {"a killed save's folder copied without its times (cp -r, a git clone)",
         [&](const QString &f, const QString &) {
             const QString copied = f + QStringLiteral("-before-the-copy");
             return stageLaterProject(f) && moveAside(f, QStringLiteral("PRJ"))
                    && plantMarkedJournal(f, {QStringLiteral("PRJ")}, {QStringLiteral("PRJ")}) && QDir().rename(f, copied)
                    && QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), copied, f}) == 0
                    && QProcess::execute(QStringLiteral("find"), {f, QStringLiteral("-exec"), QStringLiteral("touch"), QStringLiteral("-h"),
                                                                  QStringLiteral("-d"), QStringLiteral("@1000000000"), QStringLiteral("{}"), QStringLiteral("+")})
                           == 0;
         },
         Told::Completed, true, {}},
    };
    for (const PlantedCase &planted : cases) {
        const QString folder = box.filePath(QStringLiteral("planted-%1").arg(&planted - cases.data()));
        const QString elsewhere = box.filePath(QStringLiteral("elsewhere-%1").arg(&planted - cases.data()));
        ASSERT_TRUE(copyFolderFiles(original, folder)) << planted.name;
        ASSERT_TRUE(planted.plant(folder, elsewhere)) << planted.name;
        const QByteArray before =
            planted.told == Told::RolledBack ? bytesOf(projectFile(original)) : bytesOf(projectFile(folder));
        const std::map<QString, QByteArray> outside = filesOf(elsewhere);

        MainWindow window;
        const QStringList told = openThroughMenu(window, folder + QLatin1Char('/'));
        ASSERT_TRUE(window.project()) << planted.name;
        EXPECT_TRUE(toldAs(told, planted.told)) << planted.name << ": " << told.join(" | ").toStdString();
        // Each leftover named with what it holds and how to get it back.
        if (planted.leftovers.contains(kAside)) {
            EXPECT_TRUE(told.join(QString()).contains(QStringLiteral("move its entries back into the project folder")))
                << planted.name << ": " << told.join(" | ").toStdString();
        }
        if (planted.leftovers.contains(staging)) {
            EXPECT_TRUE(told.join(QString()).contains(QStringLiteral("to take that save")))
                << planted.name << ": " << told.join(" | ").toStdString();
        }
        ProjectMag *project = window.project();
        ASSERT_FALSE(project->plcs.empty()) << planted.name;
        EXPECT_TRUE(project->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/PMotor"))) << planted.name;
        EXPECT_TRUE(project->globalFBs->findBlockByPath(QStringLiteral("GLOBAL/FB/GMotor"))) << planted.name;
        EXPECT_EQ(bytesOf(projectFile(folder)).endsWith(kLaterSave), planted.laterProjectFile) << planted.name;
        if (!planted.laterProjectFile) {
            EXPECT_EQ(bytesOf(projectFile(folder)), before) << planted.name;
        }
        EXPECT_EQ(saveLeftovers(folder), planted.leftovers) << planted.name;
        EXPECT_EQ(filesOf(elsewhere), outside) << planted.name << ": nothing outside the project moves";
        EXPECT_TRUE(window.closeProject(false));
    }

    // Another account's finished save, its journal as this IDE writes it and as an earlier one did (no end
    // line): nothing to complete, nothing to say, at the first open and the next.
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    for (const QString &end : {QStringLiteral("end\n"), QString()}) {
        const QString shared = box.filePath(QStringLiteral("shared-%1").arg(end.size()));
        ASSERT_TRUE(copyFolderFiles(original, shared));
        ASSERT_TRUE(writeBytes(shared + QLatin1Char('/') + kAside + QStringLiteral("/PRJ/Project.xml"), "<old/>"));
        ASSERT_TRUE(plantJournal(shared, (staging + "\n-PRJ\n+PRJ\n" + end).toUtf8()));
        ASSERT_TRUE(chownTree(shared + QLatin1Char('/') + kAside, other.uid()));
        for (int open = 0; open < 2; ++open) {
            MainWindow window;
            EXPECT_EQ(openThroughMenu(window, shared + QLatin1Char('/')), QStringList()) << "open " << open << " " << end.toStdString();
            EXPECT_EQ(saveLeftovers(shared), QStringList{kAside}) << "not this user's to remove";
            EXPECT_TRUE(window.closeProject(false));
        }
    }
}

// A folder made immutable (chattr +i) for as long as it is held: not even root renames into it.
class Immutable
{
public:
    explicit Immutable(const QString &path)
        : m_path(path), m_set(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0)
    {
    }
    ~Immutable()
    {
        if (m_set)
            (void)QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    bool set() const { return m_set; }

private:
    QString m_path;
    bool m_set;
};

// A save's folders that another process holds (a save running in another IDE, whatever its id says here): File >
// Open leaves them alone and waits for that process, instead of a bare "open file fail"; once it is gone, the
// open completes the save. Folders named with the id of a
// process that runs now, which no process holds, are a killed save's: the open completes it at once.
TEST_F(ProjectSaveLeftovers, ASavesFoldersAnotherProcessHoldsAreLeftAloneAndNamedWithIt)
{
    const QString folder = box.filePath(QStringLiteral("taken-id"));
    ASSERT_TRUE(saveMotorProject(folder));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString staging = QStringLiteral(".qv-saving-%1-killed").arg(pid);
    const QString aside = QStringLiteral(".qv-previous-%1-killed").arg(pid);
    const auto plantKilledSave = [&] {
        return writeBytes(projectFile(folder + QLatin1Char('/') + staging), bytesOf(projectFile(folder)) + kLaterSave)
               && ProjectSaveSwap::markStaging(folder + QLatin1Char('/') + staging) && QDir().mkpath(folder + QLatin1Char('/') + aside)
               && writeBytes(folder + QLatin1Char('/') + aside + QStringLiteral("/.qv-live"), QByteArray())
               && QDir().rename(folder + QStringLiteral("/PRJ"), folder + QLatin1Char('/') + aside + QStringLiteral("/PRJ"))
               && writeBytes(folder + QLatin1Char('/') + aside + QStringLiteral("/.qv-swap"),
                             markedJournal(folder, aside, staging, {QStringLiteral("PRJ")}, {QStringLiteral("PRJ")}));
    };
    ASSERT_TRUE(plantKilledSave());
    {
        MainWindow window;
        EXPECT_TRUE(toldAs(openThroughMenu(window, folder + QLatin1Char('/')), Told::Completed));
        ASSERT_TRUE(window.project()) << "this process's id, held by no one: a killed save";
        EXPECT_TRUE(window.closeProject(false));
    }
    ASSERT_TRUE(plantKilledSave());
    QProcess other;
    other.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), folder + QLatin1Char('/') + aside + QStringLiteral("/.qv-live"),
                                          QStringLiteral("flock"), QStringLiteral("--no-fork"), folder + QLatin1Char('/') + staging + QStringLiteral("/.qv-staging"),
                                          QStringLiteral("sleep"), QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    const auto holds = [](const QString &holder) {
        QFile locks(QStringLiteral("/proc/locks"));
        return locks.open(QIODevice::ReadOnly) && locks.readAll().count(" " + holder.toLatin1() + " ") == 2;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return holds(QString::number(other.processId())); }, 10000));
    // The open waits for that process's save, the folders left as they are meanwhile; once it is gone, the open
    // completes the save.
    std::atomic<int> leftWhileWaiting{-1};
    ProjectSaveSwap::setStepHook([&](int step) {
        if (step != -3)
            return;
        QThread::msleep(300);
        leftWhileWaiting = saveLeftovers(folder).size();
        QMetaObject::invokeMethod(&other, [&other] { other.kill(); }, Qt::QueuedConnection);
    });
    MainWindow window;
    const QStringList told = openThroughMenu(window, folder + QLatin1Char('/'));
    ProjectSaveSwap::setStepHook({});
    EXPECT_EQ(leftWhileWaiting, 2);
    EXPECT_TRUE(toldAs(told, Told::Completed)) << said(told);
    EXPECT_FALSE(said(told).find("open file fail") != std::string::npos) << said(told);
    ASSERT_TRUE(other.state() == QProcess::NotRunning || other.waitForFinished());
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(bytesOf(projectFile(folder)).endsWith(kLaterSave));
    EXPECT_EQ(saveLeftovers(folder), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// A block's program file that is a link to a shared library's file: Ctrl+S writes the saved file in its place
// and says so, and the shared file stays as it was.
TEST_F(ProjectSaveLeftovers, CtrlSNamesABlocksFileThatWasALink)
{
    const QString folder = box.filePath(QStringLiteral("linked-block"));
    ASSERT_TRUE(saveMotorProject(folder));
    const QStringList programs = QDir(folder + QStringLiteral("/PLC_0/FB")).entryList({QStringLiteral("PMotor.*")}, QDir::Files);
    const auto program = std::find_if(programs.cbegin(), programs.cend(), [](const QString &name) { return !name.endsWith(QLatin1String(".info")) && !name.contains(QLatin1String("_var")); });
    ASSERT_NE(program, programs.cend()) << programs.join(' ').toStdString();
    const QString relative = QStringLiteral("PLC_0/FB/") + *program;
    const QString shared = box.filePath(QStringLiteral("library/") + *program);
    ASSERT_TRUE(writeBytes(shared, bytesOf(folder + QLatin1Char('/') + relative)));
    const QByteArray sharedBytes = bytesOf(shared);
    ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + relative));
    ASSERT_TRUE(QFile::link(shared, folder + QLatin1Char('/') + relative));
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder + QLatin1Char('/')), QStringList());
    const QString told = saveWithCtrlS(window).join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(QLatin1String("were links")) && told.contains(relative) && told.contains(shared)) << told.toStdString();
    EXPECT_EQ(bytesOf(shared), sharedBytes);
    EXPECT_FALSE(QFileInfo(folder + QLatin1Char('/') + relative).isSymLink());
    EXPECT_TRUE(window.closeProject(false));
}

// A whole journal whose old entry cannot go aside (its aside folder immutable): File > Open moves no new
// entry in beside the old one still in place, keeps the save's folders and names them.
TEST_F(ProjectSaveLeftovers, ACompletionWhoseOldEntryCannotGoAsideMovesNothingIn)
{
    const QString folder = box.filePath(QStringLiteral("stuck"));
    ASSERT_TRUE(saveMotorProject(folder));
    const QByteArray before = bytesOf(projectFile(folder));
    ASSERT_TRUE(stageLaterProject(folder));
    ASSERT_TRUE(writeBytes(folder + QLatin1Char('/') + kStaging + QStringLiteral("/PLC_1/PLC_1.info"), "<PLC/>\n"));
    ASSERT_TRUE(plantJournal(folder, (kStaging + "\n-PRJ\n+PRJ\n+PLC_1\nend\n").toUtf8()));
    const Immutable stuck(folder + QLatin1Char('/') + kAside);
    if (!stuck.set())
        QUORVANTIS_MISSING_PEER("chattr +i on the test's folder (an ext2/3/4 file system and CAP_LINUX_IMMUTABLE)");

    MainWindow window;
    const QStringList told = openThroughMenu(window, folder + QLatin1Char('/'));
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(toldAs(told, Told::Kept)) << told.join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/PLC_1"))) << "a new entry beside the old project file";
    EXPECT_EQ(bytesOf(projectFile(folder)), before);
    EXPECT_EQ(saveLeftovers(folder), (QStringList{kAside, kStaging}));
    EXPECT_TRUE(window.closeProject(false));
}

// A block folder the user made immutable: Ctrl+S saves, and says that what it replaced could not all be removed
// and where it lies, rather than leaving it there unnamed with "saved".
TEST_F(ProjectSaveLeftovers, CtrlSNamesWhatItReplacedAndCouldNotRemove)
{
    const QString folder = box.filePath(QStringLiteral("immutable"));
    MainWindow window;
    ASSERT_TRUE(madeAndOpenedWithABlockAdded(window, folder));
    QStringList told;
    {
        const Immutable stuck(folder + QStringLiteral("/PLC_0/FB"));
        if (!stuck.set())
            QUORVANTIS_MISSING_PEER("chattr +i on the test's folder (an ext2/3/4 file system and CAP_LINUX_IMMUTABLE)");
        told = saveWithCtrlS(window);
        const QStringList asides = saveLeftovers(folder).filter(QStringLiteral(".qv-previous-"));
        ASSERT_EQ(asides.size(), 1) << said(told);
        // The replaced folder, immutable still, is the test's to free.
        (void)QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder + QLatin1Char('/') + asides.first() + QStringLiteral("/PLC_0/FB")});
        ASSERT_EQ(told.size(), 1) << said(told);
        EXPECT_TRUE(told.first().contains(QStringLiteral("could not all be removed")) && told.first().contains(asides.first()))
            << said(told);
    }
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/Added.info")));
    EXPECT_TRUE(window.closeProject(false));
}

// A second IDE opens the project while the first one's Ctrl+S is at its swap: the second open leaves that
// save's folders alone, and the first save goes through.
TEST_F(ProjectSaveLeftovers, ASecondIdesOpenLeavesASaveThatStillRuns)
{
    const QString folder = box.filePath(QStringLiteral("busy"));
    MainWindow first;
    ASSERT_TRUE(madeAndOpenedWithABlockAdded(first, folder));
    SwapHold hold;
    QApplication::setActiveWindow(&first);
    QTest::keyClick(&first, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(hold.reached());
    {
        MainWindow second;
        EXPECT_EQ(openThroughMenu(second, folder + QLatin1Char('/')), QStringList());
        EXPECT_FALSE(saveLeftovers(folder).isEmpty()) << "the running save's folders are there";
        EXPECT_TRUE(second.closeProject(false));
    }
    ModalAnswerer answerer;
    hold.release();
    ASSERT_TRUE(waitForBackgroundSave(first));
    EXPECT_EQ(answerer.texts, QStringList());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PLC_0/FB/Added.info")));
    EXPECT_EQ(saveLeftovers(folder), QStringList());
    EXPECT_TRUE(first.closeProject(false));
}

// The project folder renamed while Ctrl+S had its staged copy ready, and a new folder made under the old
// name: the save fails and says why, instead of saying "saved" over a folder that holds none of the project.
TEST_F(ProjectSaveLeftovers, ASaveWhoseFolderWasRenamedMeanwhileFailsAndSaysSo)
{
    const QString folder = box.filePath(QStringLiteral("renamed"));
    MainWindow window;
    ASSERT_TRUE(madeAndOpenedWithABlockAdded(window, folder));
    SwapHold hold(-1);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(hold.reached());
    const QString moved = box.filePath(QStringLiteral("renamed-meanwhile"));
    ASSERT_TRUE(QDir().rename(folder, moved));
    ASSERT_TRUE(QDir().mkdir(folder));
    ModalAnswerer answerer;
    hold.release();
    ASSERT_TRUE(waitForBackgroundSave(window));
    const QString told = answerer.texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(QStringLiteral("could not be saved")) && told.contains(QStringLiteral("moved or changed")))
        << told.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(QFile::exists(moved + QStringLiteral("/PLC_0/FB/PMotor.info")));
    EXPECT_FALSE(QFile::exists(moved + QStringLiteral("/PLC_0/FB/Added.info")));
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// A damage done to the HMI folder of a received project, and the file the open must name.
struct HmiDamage
{
    const char *name;
    std::function<bool(const QString &hmi, const QString &screen, const QString &outside)> apply;
    QString named;
};

bool rewriteIndex(const QString &hmi, const std::function<void(QJsonObject *firstScreen)> &change)
{
    QJsonObject index = QJsonDocument::fromJson(bytesOf(hmi + QStringLiteral("/index.json"))).object();
    QJsonArray screens = index.value(QStringLiteral("screens")).toArray();
    if (screens.isEmpty())
        return false;
    QJsonObject first = screens.at(0).toObject();
    change(&first);
    screens.replace(0, first);
    index.insert(QStringLiteral("screens"), screens);
    return writeBytes(hmi + QStringLiteral("/index.json"), QJsonDocument(index).toJson());
}

} // namespace

namespace {

// A lamp added to a screen of the HMI as the designer adds one, at x.
bool addLamp(HmiManagerFrame *frame, const QString &screen, const QString &id, int x)
{
    bool created = false;
    auto *editor = qobject_cast<HmiScreenEditor *>(frame->ensureScreenEditorObject(screen, &created, QStringLiteral("page")));
    if (!editor)
        return false;
    editor->editDocument(QStringLiteral("Add"), [&id, x](HmiDocument &document) {
        HmiElement lamp;
        lamp.id = id;
        lamp.type = QStringLiteral("Lamp");
        lamp.x = x;
        lamp.y = 40;
        lamp.w = 48;
        lamp.h = 48;
        document.elements.append(lamp);
    });
    return true;
}

// A project whose PLC has an HMI of two screens, each with a lamp, and an internal tag, made and saved
// through the designer in folder; the screen the damages hit.
QString saveHmiOfTwoScreens(const QString &folder)
{
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    if (!QDir().mkpath(folder) || !window.createProject(folder))
        return QString();
    addDeviceOfModel(window, QStringLiteral("QV110"));
    auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    if (!frame)
        return QString();
    for (const QString &id : {QStringLiteral("Main"), QStringLiteral("Other")}) {
        if (!addLamp(frame, id, QStringLiteral("lamp_1"), 40))
            return QString();
    }
    HmiTag level;
    level.id = QStringLiteral("HMI_Level");
    level.kind = QStringLiteral("internal");
    level.type = QStringLiteral("INT");
    hmiTestContent(frame->store).tags.append(level);
    const QStringList ids = frame->screenIds();
    const QString screen = ids.first() == QLatin1String("Other") ? ids.last() : ids.first();
    QApplication::setActiveWindow(&window);
    if (ids.size() != 2 || !saveWithCtrlS(window).isEmpty() || !window.closeProject(false))
        return QString();
    return screen;
}

// The damages a received HMI may carry in its first screen or its index.
std::vector<HmiDamage> hmiDamages(const QString &screenFile)
{
    return {
        {"a screen file cut in half",
         [](const QString &hmi, const QString &file, const QString &) {
             const QByteArray bytes = bytesOf(hmi + QLatin1Char('/') + file);
             return writeBytes(hmi + QLatin1Char('/') + file, bytes.left(bytes.size() / 2));
         },
         screenFile},
        {"a screen file holding an array",
         [](const QString &hmi, const QString &file, const QString &) { return writeBytes(hmi + QLatin1Char('/') + file, "[1, 2]"); },
         screenFile},
        {"a screen file of 200,000 nested brackets",
         [](const QString &hmi, const QString &file, const QString &) {
             return writeBytes(hmi + QLatin1Char('/') + file, QByteArray(200000, '[') + QByteArray(200000, ']'));
         },
         screenFile},
        {"a FIFO in place of a screen file",
         [](const QString &hmi, const QString &file, const QString &) {
             return QFile::remove(hmi + QLatin1Char('/') + file)
                    && ::mkfifo(QFile::encodeName(hmi + QLatin1Char('/') + file).constData(), 0600) == 0;
         },
         screenFile},
        {"a link out of the project in place of a screen file",
         [](const QString &hmi, const QString &file, const QString &out) {
             return QFile::remove(hmi + QLatin1Char('/') + file) && QFile::link(out, hmi + QLatin1Char('/') + file);
         },
         screenFile},
        {"an index naming a file out of the pack",
         [](const QString &hmi, const QString &, const QString &) {
             return rewriteIndex(hmi, [](QJsonObject *first) { first->insert(QStringLiteral("file"), QStringLiteral("../../escape.json")); });
         },
         QStringLiteral("escape.json")},
        {"an index whose screen id is 240 bytes, with its file",
         [](const QString &hmi, const QString &file, const QString &) {
             const QString id(240, QLatin1Char('S'));
             return QFile::rename(hmi + QLatin1Char('/') + file, hmi + QStringLiteral("/screens/") + id + QStringLiteral(".json"))
                    && rewriteIndex(hmi, [&id](QJsonObject *first) {
                           first->insert(QStringLiteral("screenId"), id);
                           first->remove(QStringLiteral("file"));
                       });
         },
         QString(240, QLatin1Char('S'))},
        {"an index whose screen id holds a Roman numeral, naming its file",
         [](const QString &hmi, const QString &file, const QString &) {
             return rewriteIndex(hmi, [&file](QJsonObject *first) {
                 first->insert(QStringLiteral("screenId"), QString::fromUtf8("LineⅫ"));
                 first->insert(QStringLiteral("file"), file);
             });
         },
         QString::fromUtf8("LineⅫ")},
        {"an index with a 300-character screen id",
         [](const QString &hmi, const QString &, const QString &) {
             return rewriteIndex(hmi, [](QJsonObject *first) {
                 first->insert(QStringLiteral("screenId"), QString(300, QLatin1Char('S')));
                 first->remove(QStringLiteral("file"));
             });
         },
         QString(300, QLatin1Char('S'))},
    };
}

} // namespace

// A PLC's HMI of two screens received with one file the designer cannot read: File > Open names the HMI
// and the file, and Ctrl+S after an edit elsewhere, and the one after it, leave every file of that HMI as
// it was, the whole screen too.
TEST_F(ProjectSaveLeftovers, AnHmiThatCouldNotBeReadKeepsItsFilesThroughEveryCtrlS)
{
    installHmiDesigner();
    const QString original = box.filePath(QStringLiteral("hmi-original")) + QLatin1Char('/');
    const QString screen = saveHmiOfTwoScreens(original);
    ASSERT_FALSE(screen.isEmpty());
    const QString outside = box.filePath(QStringLiteral("escape.json"));
    ASSERT_TRUE(writeBytes(outside, "{\"screenId\": \"Main\", \"elements\": []}"));
    const QString screenFile = QStringLiteral("screens/%1.json").arg(screen);
    const std::vector<HmiDamage> damages = hmiDamages(screenFile);
    for (const HmiDamage &damage : damages) {
        const QString folder = box.filePath(QStringLiteral("hmi-%1").arg(&damage - damages.data()));
        const QString hmi = folder + QStringLiteral("/PLC_0/HMI");
        ASSERT_TRUE(copyFolderFiles(original, folder)) << damage.name;
        ASSERT_TRUE(damage.apply(hmi, screenFile, outside)) << damage.name;
        const std::map<QString, QByteArray> before = filesOf(hmi);
        const QStringList entries = QDir(hmi + QStringLiteral("/screens")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        ASSERT_GE(before.size(), size_t(2)) << damage.name;

        MainWindow window;
        window.show();
        const QString told = openThroughMenu(window, folder + QLatin1Char('/')).join(QLatin1Char('\n'));
        ASSERT_TRUE(window.project()) << damage.name;
        EXPECT_TRUE(told.contains(QStringLiteral("The HMI of PLC_0 could not be read")) && told.contains(damage.named))
            << damage.name << ": " << told.toStdString();
        for (const QString &block : {QStringLiteral("Edit1"), QStringLiteral("Edit2")}) {
            SubsManager *fbs = window.project()->plcs.front()->getFBs();
            ASSERT_TRUE(fbs->newBlock(block, fbs->pathPrefix(), 1, QString()));
            QApplication::setActiveWindow(&window);
            EXPECT_EQ(saveWithCtrlS(window), QStringList()) << damage.name;
            EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PLC_0/FB/%1.info").arg(block))) << damage.name;
            EXPECT_EQ(filesOf(hmi), before) << damage.name << " after saving " << block.toStdString();
            EXPECT_EQ(QDir(hmi + QStringLiteral("/screens")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), entries)
                << damage.name;
        }
        EXPECT_TRUE(window.closeProject(false));
    }
}

// The HMI's services.json holds the broker's password, and the save writes it owner-only: one that lies readable by
// others (as a restore from an archive of before left it) is owner-only again after Ctrl+S, though its bytes are the
// same and nothing else changed.
TEST_F(ProjectSaveLeftovers, TheBrokerPasswordsFileIsOwnerOnlyAfterCtrlSWhateverModeItLayWith)
{
    installHmiDesigner();
    // The HMI in the folder, or a relative link to a shared one beside it (as a checkout gives) whose file lies
    // 0644 or is not there yet: every road writes it owner-only.
    const struct
    {
        const char *name;
        bool linked;
        bool removed;
    } cases[] = {{"in the folder", false, false}, {"through a link, left 0644", true, false}, {"through a link, made anew", true, true}};
    int number = 0;
    for (const auto &c : cases) {
        const QString root = box.filePath(QStringLiteral("secret-%1").arg(++number));
        const QString folder = root + QStringLiteral("/project/");
        ASSERT_FALSE(saveHmiOfTwoScreens(folder).isEmpty()) << c.name;
        const QString services = folder + QStringLiteral("PLC_0/HMI/services.json");
        const auto modeOf = [&services] {
            struct stat status {};
            return ::stat(QFile::encodeName(services).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
        };
        ASSERT_EQ(modeOf(), 0600u) << c.name;
        const QByteArray bytes = bytesOf(services);
        ASSERT_EQ(::chmod(QFile::encodeName(services).constData(), 0644), 0) << c.name;
        if (c.linked) {
            ASSERT_TRUE(QDir().rename(folder + QStringLiteral("PLC_0/HMI"), root + QStringLiteral("/shared-hmi"))) << c.name;
            ASSERT_EQ(::symlink("../../shared-hmi", QFile::encodeName(folder + QStringLiteral("PLC_0/HMI")).constData()), 0) << c.name;
        }
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        openThroughMenu(window, folder);
        ASSERT_TRUE(window.project()) << c.name;
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(services)) << c.name;
        }
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
        EXPECT_EQ(modeOf(), 0600u) << c.name;
        EXPECT_EQ(bytesOf(services), bytes) << c.name;
        if (c.linked) {
            EXPECT_EQ(linkText(folder + QStringLiteral("PLC_0/HMI")), QStringLiteral("../../shared-hmi")) << c.name;
        }
        EXPECT_TRUE(window.closeProject(false)) << c.name;
    }
}

// The same received HMIs in the designer: what could be read is shown, the whole screen with its lamp and
// the tag, read-only under a banner that names the file. The editor's editing actions are off; Ctrl+A
// selects, and Delete and an arrow key change nothing and say why; the pages' editing buttons are off and
// the tree's "New screen" and "Duplicate" say why; Ctrl+S then leaves the HMI folder as it was, byte for byte.
TEST_F(ProjectSaveLeftovers, AnHmiThatCouldNotBeReadIsShownReadOnlyAndTakesNoEdit)
{
    installHmiDesigner();
    const QString original = box.filePath(QStringLiteral("hmi-original")) + QLatin1Char('/');
    const QString screen = saveHmiOfTwoScreens(original);
    ASSERT_FALSE(screen.isEmpty());
    const QString readable = screen == QLatin1String("Main") ? QStringLiteral("Other") : QStringLiteral("Main");
    const QString outside = box.filePath(QStringLiteral("escape.json"));
    ASSERT_TRUE(writeBytes(outside, "{\"screenId\": \"Main\", \"elements\": []}"));
    const std::vector<HmiDamage> damages = hmiDamages(QStringLiteral("screens/%1.json").arg(screen));
    for (const HmiDamage &damage : damages) {
        const QString folder = box.filePath(QStringLiteral("shown-%1").arg(&damage - damages.data()));
        const QString hmi = folder + QStringLiteral("/PLC_0/HMI");
        ASSERT_TRUE(copyFolderFiles(original, folder)) << damage.name;
        ASSERT_TRUE(damage.apply(hmi, QStringLiteral("screens/%1.json").arg(screen), outside)) << damage.name;
        const std::map<QString, QByteArray> before = filesOf(hmi);

        MainWindow window;
        window.resize(1280, 800);
        window.show();
        openThroughMenu(window, folder + QLatin1Char('/'));
        ASSERT_TRUE(window.project()) << damage.name;
        auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
        ASSERT_TRUE(frame) << damage.name;
        EXPECT_EQ(frame->screenIds(), QStringList{readable}) << damage.name;
        ASSERT_EQ(frame->store.tags().size(), 1) << damage.name;
        EXPECT_EQ(frame->store.tags().first().id, QStringLiteral("HMI_Level"));
        auto *banner = frame->findChild<QLabel *>(QStringLiteral("hmiReadOnlyBanner"), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(banner);
        EXPECT_FALSE(banner->isHidden()) << damage.name;
        EXPECT_TRUE(banner->text().startsWith(QStringLiteral("Read-only:")) && banner->text().contains(damage.named))
            << damage.name << ": " << banner->text().toStdString();
        for (const QString &button : {QStringLiteral("New screen"), QStringLiteral("Duplicate"), QStringLiteral("Import")}) {
            const QList<QPushButton *> found = frame->pageTabs()->widget(0)->findChildren<QPushButton *>();
            auto it = std::find_if(found.begin(), found.end(), [&](QPushButton *b) { return b->text() == button; });
            ASSERT_NE(it, found.end()) << button.toStdString();
            EXPECT_FALSE((*it)->isEnabled()) << damage.name << ": " << button.toStdString();
        }
        // The tree's "New screen" of the Screens group and "Duplicate" of the screen's own menu.
        for (const auto &entry : {std::make_pair(-1, QStringLiteral("New screen")), std::make_pair(1, QStringLiteral("Duplicate"))}) {
            ModalAnswerer answerer;
            std::unique_ptr<QMenu> menu(entry.first < 0 ? frame->buildScreenListMenu(0) : frame->buildScreenMenu(readable));
            for (QAction *action : menu->actions()) {
                if (action->text() == entry.second)
                    action->trigger();
            }
            EXPECT_EQ(answerer.texts.size(), 1) << damage.name << ": " << entry.second.toStdString();
            EXPECT_TRUE(answerer.texts.join(QString()).contains(QStringLiteral("Not changed. Read-only:"))) << damage.name;
        }
        EXPECT_EQ(frame->screenIds(), QStringList{readable}) << damage.name;

        HmiScreenEditor *editor = frame->openEditors().value(readable);
        ASSERT_TRUE(editor) << damage.name;
        FrameHost::of(&window)->activateFrame(editor);
        QCoreApplication::processEvents();
        ASSERT_EQ(editor->currentDocument().elements.size(), 1) << damage.name;
        const QJsonObject shown = editor->currentDocument().toJson();
        auto *editorBanner = editor->findChild<QLabel *>(QStringLiteral("hmiReadOnlyBanner"));
        ASSERT_TRUE(editorBanner);
        EXPECT_TRUE(editorBanner->isVisible()) << damage.name;
        QStringList enabledEdits;
        for (QToolBar *bar : window.findChildren<QToolBar *>()) {
            if (bar->property("hmiOwner").value<QObject *>() != editor)
                continue;
            for (QAction *action : bar->actions()) {
                const QStringList editing = {"Duplicate", "Delete", "Align left", "Group", "Rotate 90° clockwise",
                                             "Paste style", "Lock / unlock", "Delete screen"};
                if (editing.contains(action->text()) && action->isEnabled())
                    enabledEdits.append(action->text());
            }
        }
        EXPECT_EQ(enabledEdits, QStringList()) << damage.name;
        QWidget *canvas = editor->canvasView();
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->canvasView()->selectedIds(), QStringList{"lamp_1"}) << damage.name;
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Delete}) {
            QTest::keyClick(canvas, key);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(editor->currentDocument().toJson(), shown) << damage.name << " after key " << key;
            EXPECT_TRUE(editorBanner->text().startsWith(QStringLiteral("Not changed. Read-only:"))
                        && editorBanner->text().contains(damage.named))
                << damage.name << ": " << editorBanner->text().toStdString();
        }
        EXPECT_EQ(frame->store.undoCount(), 0) << damage.name;
        const HmiGraphicsItem *lamp = editor->canvasView()->itemById(QStringLiteral("lamp_1"));
        ASSERT_TRUE(lamp);
        EXPECT_FALSE(lamp->flags() & QGraphicsItem::ItemIsMovable) << damage.name << ": a drag would move it";

        QApplication::setActiveWindow(&window);
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << damage.name;
        EXPECT_EQ(filesOf(hmi), before) << damage.name;
        EXPECT_TRUE(window.closeProject(false));
    }
}

// A received HMI folder that holds its screens and tags but no index.json: File > Open names it, the HMI is
// shown read-only with nothing in it (no "Home", no tag), its "New screen" says why, and Ctrl+S leaves every
// file of that folder as it was.
TEST_F(ProjectSaveLeftovers, AnHmiFolderWithoutItsIndexIsAnHmiThatCouldNotBeRead)
{
    installHmiDesigner();
    const QString folder = box.filePath(QStringLiteral("no-index"));
    ASSERT_FALSE(saveHmiOfTwoScreens(folder + QLatin1Char('/')).isEmpty());
    const QString hmi = folder + QStringLiteral("/PLC_0/HMI");
    ASSERT_TRUE(QFile::remove(hmi + QStringLiteral("/index.json")));
    const std::map<QString, QByteArray> before = filesOf(hmi);
    ASSERT_TRUE(before.count(QStringLiteral("tags.json")) && before.count(QStringLiteral("screens/Main.json")));

    MainWindow window;
    window.resize(1280, 800);
    window.show();
    const QString told = openThroughMenu(window, folder + QLatin1Char('/')).join(QLatin1Char('\n'));
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(told.contains(QStringLiteral("The HMI of PLC_0 could not be read")) && told.contains(QStringLiteral("index.json")))
        << told.toStdString();
    auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->screenIds(), QStringList());
    EXPECT_TRUE(frame->store.tags().isEmpty());
    EXPECT_TRUE(frame->readOnlyText().startsWith(QStringLiteral("Read-only:"))) << frame->readOnlyText().toStdString();
    {
        ModalAnswerer answerer;
        std::unique_ptr<QMenu> menu(frame->buildScreenListMenu(0));
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("New screen"))
                action->trigger();
        }
        EXPECT_TRUE(answerer.texts.join(QString()).contains(QStringLiteral("Not changed. Read-only:")))
            << answerer.texts.join('\n').toStdString();
    }
    EXPECT_EQ(frame->screenIds(), QStringList());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(filesOf(hmi), before);
    EXPECT_TRUE(window.closeProject(false));
}

// Files the project never wrote, beside the ones it writes: a user's file a new block's, block folder's,
// PLC's or the global library's file takes the name of is kept under a new name, and the save says so; an
// editor's backup and notes named after a block's variables, and the operators' notes in the HMI's folder
// stay as they are. A global library that is a link out of the project is replaced by a real folder, with a word.
TEST_F(ProjectSaveLeftovers, CtrlSKeepsTheFilesTheProjectNeverWrote)
{
    installHmiDesigner();
    const QString folder = box.filePath(QStringLiteral("users"));
    ASSERT_TRUE(saveMotorProject(folder));
    const std::map<QString, QByteArray> planted = {
        {QStringLiteral("PLC_0/FB/Pump.st"), "the user's pump notes\n"},
        {QStringLiteral("GLOBAL/FB/GPump.info"), "the user's pump drawing\n"},
        {QStringLiteral("PLC_0/FB/Tools"), "the user's list of tools\n"},
        {QStringLiteral("Line2"), "the user's plan of line 2\n"},
        {QStringLiteral("PLC_0/FB/PMotor_var.st~"), "an editor's backup\n"},
        {QStringLiteral("PLC_0/FB/PMotor_var.notes.txt"), "notes on the motor's variables\n"},
        {QStringLiteral("PLC_0/HMI/index.json"), "{\"schemaVersion\": 1, \"screens\": [{\"screenId\": \"Main\"}]}\n"},
        {QStringLiteral("PLC_0/HMI/screens/Main.json"), "{\"schemaVersion\": 1, \"screenId\": \"Main\"}\n"},
        {QStringLiteral("PLC_0/HMI/operator-notes.txt"), "the operators' notes\n"},
    };
    for (const auto &[path, bytes] : planted)
        ASSERT_TRUE(writeBytes(folder + QLatin1Char('/') + path, bytes)) << path.toStdString();

    MainWindow window;
    window.show();
    const QStringList opened = openThroughMenu(window, folder + QLatin1Char('/'));
    EXPECT_EQ(opened, QStringList()) << opened.join(" | ").toStdString();
    ProjectMag *project = window.project();
    SubsManager *fbs = project->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Pump"), fbs->pathPrefix(), 1, QString()));
    ASSERT_TRUE(fbs->addFolder(QStringLiteral("Tools")));
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Valve"), fbs->pathPrefix() + QStringLiteral("/Tools"), 1, QString()));
    ASSERT_TRUE(project->globalFBs->newBlock(QStringLiteral("GPump"), project->globalFBs->pathPrefix(), 1, QString()));
    ASSERT_TRUE(project->addPlc(QStringLiteral("Line2"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110));
    QApplication::setActiveWindow(&window);
    const QString told = saveWithCtrlS(window).join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(QStringLiteral("kept under new names"))) << told.toStdString();
    const std::map<QString, QString> keptAs = {{QStringLiteral("PLC_0/FB/Pump.st"), QStringLiteral("PLC_0/FB/Pump.st.kept")},
                                               {QStringLiteral("GLOBAL/FB/GPump.info"), QStringLiteral("GLOBAL/FB/GPump.info.kept")},
                                               {QStringLiteral("PLC_0/FB/Tools"), QStringLiteral("PLC_0/FB/Tools.kept")},
                                               {QStringLiteral("Line2"), QStringLiteral("Line2.kept")}};
    for (const auto &[path, bytes] : planted) {
        // The designer writes its own files anew.
        if (path.endsWith(QLatin1String(".json")))
            continue;
        const auto moved = keptAs.find(path);
        const QString now = moved == keptAs.end() ? path : moved->second;
        EXPECT_EQ(bytesOf(folder + QLatin1Char('/') + now), bytes) << now.toStdString();
        if (moved != keptAs.end()) {
            EXPECT_TRUE(told.contains(now)) << now.toStdString();
        }
    }
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PLC_0/FB/Pump.info")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PLC_0/FB/Tools/Valve.info")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/GLOBAL/FB/GPump.st")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Line2")).isDir());
    // What the save wrote in the user's names is the project's now: an edit of the block saves over it.
    ProgramEditorFrame *pump = fbs->findBlockByPath(QStringLiteral("PLC_0/FB/Pump"));
    ASSERT_NE(pump, nullptr);
    pump->setProgramLines({QStringLiteral("FUNCTION_BLOCK Pump"), QStringLiteral("END_FUNCTION_BLOCK")});
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/PLC_0/FB/Pump.st.kept-1")));
    EXPECT_TRUE(window.closeProject(false));

    // The global library moved out of the folder and linked in its place.
    const QString outside = box.filePath(QStringLiteral("global-elsewhere"));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral("/GLOBAL"), outside));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/GLOBAL")));
    const std::map<QString, QByteArray> outsideFiles = filesOf(outside);
    MainWindow linked;
    linked.show();
    (void)openThroughMenu(linked, folder + QLatin1Char('/'));
    ASSERT_TRUE(linked.project());
    QApplication::setActiveWindow(&linked);
    const QString replaced = saveWithCtrlS(linked).join(QLatin1Char('\n'));
    EXPECT_TRUE(replaced.contains(QStringLiteral("\"GLOBAL\" of the project folder was a link that leads out of it")))
        << replaced.toStdString();
    const QFileInfo global(folder + QStringLiteral("/GLOBAL"));
    EXPECT_TRUE(global.isDir() && !global.isSymLink());
    EXPECT_EQ(filesOf(outside), outsideFiles);
    EXPECT_TRUE(linked.closeProject(false));
}

namespace {

const char kSharedProject[] = "QUORVANTIS_TEST_SHARED_PROJECT";

} // namespace

// Run as the second account by the tests below: opens the project, adds a block and presses Ctrl+S; prints
// what the window told at the open and at the save.
TEST_F(ProjectSaveLeftovers, DISABLED_ChildSavesASharedProject)
{
    const QString folder = qEnvironmentVariable(kSharedProject);
    ASSERT_FALSE(folder.isEmpty());
    installVariableFrames();
    MainWindow window;
    window.show();
    const QString opened = openThroughMenu(window, folder).join(QStringLiteral(" | "));
    std::printf("OPENED %s\n", qPrintable(QString(opened).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    ASSERT_TRUE(window.project());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Added"), fbs->pathPrefix(), 1, QString()));
    QApplication::setActiveWindow(&window);
    const QString told = saveWithCtrlS(window).join(QStringLiteral(" | "));
    std::printf("TOLD %s\n", qPrintable(QString(told).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    std::fflush(stdout);
    EXPECT_TRUE(window.closeProject(false));
    uninstallVariableFrames();
}

namespace {

// A temporary folder both accounts reach (0755).
class SharedFolder : public QTemporaryDir
{
public:
    SharedFolder() : QTemporaryDir(QDir::tempPath() + QStringLiteral("/qv-shared-XXXXXX"))
    {
        if (isValid() && ::chmod(QFile::encodeName(path()).constData(), 0755) != 0)
            remove();
    }
};

// A child test of this program (its name after "ProjectSaveLeftovers.DISABLED_") run as the other account from
// program, its copy in reachable, on folder, with its home and runtime folder home; what it printed.
QString childAsOtherAccount(const QuorvantisTest::OtherAccount &other, const QuorvantisTest::OtherAccountFolder &reachable,
                            const QString &program, const QString &home, const QString &folder, const QString &child)
{
    return QString::fromLocal8Bit(other.run(
        QStringLiteral("/usr/bin/env"),
        {QStringLiteral("HOME=") + home, QStringLiteral("XDG_RUNTIME_DIR=") + home,
         QStringLiteral("LD_LIBRARY_PATH=") + reachable.libraryPath(),
         QString::fromLatin1(kSharedProject) + QLatin1Char('=') + folder + QLatin1Char('/'), program,
         QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=ProjectSaveLeftovers.DISABLED_") + child},
        180000));
}

// The child above run so.
QString saveAsOtherAccount(const QuorvantisTest::OtherAccount &other, const QuorvantisTest::OtherAccountFolder &reachable,
                           const QString &program, const QString &home, const QString &folder)
{
    return childAsOtherAccount(other, reachable, program, home, folder, QStringLiteral("ChildSavesASharedProject"));
}

} // namespace

// A project folder shared with another account, saved with Ctrl+S by this one: a file of the other
// account that it cannot read, or a folder of its own that it cannot enter, is named by the save's
// failure, and the folder keeps every file as it was.
TEST_F(ProjectSaveLeftovers, CtrlSNamesWhatThisAccountCannotReadAndKeepsIt)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    const QString original = box.filePath(QStringLiteral("original"));
    ASSERT_TRUE(saveMotorProject(original));
    const SharedFolder shared;
    ASSERT_TRUE(shared.isValid());
    const QString home = shared.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home) && chownTree(home, other.uid()));
    QuorvantisTest::OtherAccountFolder reachable(other);
    const QString program = reachable.copyProgram(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(reachable.problem().isEmpty());
    struct Unreadable
    {
        const char *name;
        QString relative;
        bool folder;
    };
    const std::vector<Unreadable> cases = {{"a file of another account", QStringLiteral("PLC_0/FB/root-notes.txt"), false},
                                           {"a folder it cannot enter", QStringLiteral("PLC_0/private"), true}};
    for (const Unreadable &unreadable : cases) {
        const QString folder = shared.filePath(QStringLiteral("project-%1").arg(&unreadable - cases.data()));
        ASSERT_TRUE(copyFolderFiles(original, folder));
        ASSERT_TRUE(chownTree(folder, other.uid()));
        const QString path = folder + QLatin1Char('/') + unreadable.relative;
        if (unreadable.folder) {
            ASSERT_TRUE(writeBytes(path + QStringLiteral("/drawing.txt"), "the user's drawing\n"));
            ASSERT_TRUE(chownTree(path, other.uid()));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
        } else {
            ASSERT_TRUE(writeBytes(path, "another account's notes\n"));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        }
        const std::map<QString, QByteArray> before = filesOf(folder);
        const QString output = saveAsOtherAccount(other, reachable, program, home, folder);
        const QString told = output.section(QStringLiteral("TOLD "), 1).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(told.contains(QStringLiteral("could not be saved")) && told.contains(path))
            << unreadable.name << ": " << output.toStdString();
        ::chmod(QFile::encodeName(path).constData(), 0700);
        EXPECT_EQ(filesOf(folder), before) << unreadable.name;
        EXPECT_EQ(saveLeftovers(folder), QStringList()) << unreadable.name;
    }
}

// A type file of this account that the other one cannot read (0600), in a project that account opens: the
// open names it as kept, and its Ctrl+S leaves it byte for byte with its owner and mode, never an empty type
// in its place.
TEST_F(ProjectSaveLeftovers, ATypeFileTheAccountCannotReadIsNamedByTheOpenAndKeptByCtrlS)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    const SharedFolder shared;
    ASSERT_TRUE(shared.isValid());
    const QString folder = shared.filePath(QStringLiteral("typed"));
    ASSERT_TRUE(saveMotorProject(folder));
    QByteArray declared = bytesOf(projectFile(folder));
    ASSERT_TRUE(declared.contains("<DefTypes/>")) << declared.toStdString();
    declared.replace("<DefTypes/>", "<DefTypes><structType name=\"User_Type\" type=\"1\" locked=\"0\"/></DefTypes>");
    ASSERT_TRUE(writeBytes(projectFile(folder), declared));
    const QString type = folder + QStringLiteral("/structType/User_Type.st");
    const QByteArray text = "TYPE User_Type :\nSTRUCT\n    Speed : INT;\n    Running : BOOL;\nEND_STRUCT\nEND_TYPE\n";
    ASSERT_TRUE(writeBytes(type, text));
    const QString home = shared.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home) && chownTree(home, other.uid()) && chownTree(folder, other.uid()));
    ASSERT_EQ(::lchown(QFile::encodeName(type).constData(), ::getuid(), gid_t(-1)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(type).constData(), 0600), 0);
    QuorvantisTest::OtherAccountFolder reachable(other);
    const QString program = reachable.copyProgram(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(reachable.problem().isEmpty());

    const QString output = saveAsOtherAccount(other, reachable, program, home, folder);
    const QString opened = output.section(QStringLiteral("OPENED "), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(opened.contains(QStringLiteral("These type files were not read; they are kept as they are"))
                && opened.contains(type))
        << output.toStdString();
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(type).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(bytesOf(type), text) << output.toStdString();
    EXPECT_EQ(saveLeftovers(folder), QStringList());
}

// The first Ctrl+S of an HMI of 200 screens: the status bar says the save began, counts the files put in
// place while the worker writes them (held once every file is staged), and says when the project was saved.
TEST_F(ProjectSaveLeftovers, TheFirstCtrlSOfTwoHundredScreensShowsItsProgressOnTheStatusBar)
{
    installHmiDesigner();
    const QString folder = box.filePath(QStringLiteral("many")) + QLatin1Char('/');
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    addDeviceOfModel(window, QStringLiteral("QV110"));
    auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    ASSERT_TRUE(frame);
    for (int s = 0; s < 200; ++s) {
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("S%1").arg(s), 800, 480);
        for (int e = 0; e < 20; ++e) {
            HmiElement element;
            element.id = QStringLiteral("lamp_%1").arg(e + 1);
            element.type = QStringLiteral("Lamp");
            element.x = 10 + 30 * e;
            element.y = 10 + 10 * e;
            element.w = 20;
            element.h = 20;
            document.elements.append(element);
        }
        ASSERT_TRUE(frame->createScreenEditor(document.screenId, document, true));
    }
    auto *bar = window.findChild<QStatusBar *>(QStringLiteral("statusBar"));
    ASSERT_TRUE(bar);
    QStringList shown;
    QObject::connect(bar, &QStatusBar::messageChanged, bar, [&shown](const QString &text) { shown.append(text); });
    ModalAnswerer answerer;
    SwapHold hold(-1);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(hold.reached());
    const QRegularExpression counted(QStringLiteral("^Saving the project: (\\d+) of \\1 files…$"));
    for (int i = 0; i < 500 && !counted.match(bar->currentMessage()).hasMatch(); ++i)
        QTest::qWait(10);
    const QRegularExpressionMatch staged = counted.match(bar->currentMessage());
    ASSERT_TRUE(staged.hasMatch()) << bar->currentMessage().toStdString();
    EXPECT_GT(staged.captured(1).toInt(), 200) << "every screen file and the rest of the project";
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("Saving the project…"));
    hold.release();
    ASSERT_TRUE(waitForBackgroundSave(window));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("The project was saved."));
    EXPECT_EQ(answerer.texts, QStringList());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("PLC_0/HMI/screens/S199.json")));
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// The bytes of every file of a package or a protected project's archive, by its path there.
std::map<QString, QByteArray> filesOfArchive(const QString &archive, const QString &password)
{
    std::map<QString, QByteArray> files;
    for (const QString &name : listArchiveEntries(archive, password)) {
        QByteArray bytes;
        if (!name.endsWith(QLatin1Char('/')) && readArchiveEntryBytes(archive, name, password, bytes))
            files[name] = bytes;
    }
    return files;
}

// The files of before that now (a folder's or an archive's files) lacks or holds other bytes of; the project
// file, which a save writes anew, aside.
QStringList lostFiles(const std::map<QString, QByteArray> &before, const std::map<QString, QByteArray> &now)
{
    QStringList lost;
    for (const auto &[path, bytes] : before) {
        const auto found = now.find(path);
        if (path != QLatin1String("PRJ/Project.xml") && (found == now.end() || found->second != bytes))
            lost.append(path);
    }
    return lost;
}

// Where a copying road puts the open project on a disk: the named copy, or the moved folder.
QString copyingRoadTarget(const CopyingRoad &road, const QString &disk)
{
    return disk + QLatin1Char('/') + (road.name ? QString::fromLatin1(road.name) : QStringLiteral("Moved"));
}

// Takes the road through its menu entry to target, its dialog answered; the texts of the boxes it showed.
QStringList takeCopyingRoad(MainWindow &window, const CopyingRoad &road, const QString &target)
{
    ModalAnswerer answerer(projectDialogAnswer(road.name ? QFileInfo(target).path() : target,
                                               road.name ? QString::fromLatin1(road.name) : QString()));
    window.findChild<QAction *>(QLatin1String(road.action))->trigger();
    return answerer.texts;
}

// File > Export Project Package into package, its outcome waited for (bounded); the texts of the messages shown.
QStringList exportThroughMenu(MainWindow &window, const QString &package)
{
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *files = qobject_cast<QFileDialog *>(modal))
            acceptFile(files, package);
        else
            modal->close();
    });
    window.findChild<QAction *>(QStringLiteral("actionExportProjectPackage"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 60000));
    return answerer.texts;
}

class ProjectFolderRoads : public ProjectSaveLeftovers
{
protected:
    void SetUp() override
    {
        ProjectSaveLeftovers::SetUp();
        installHmiDesigner();
        m_original = box.filePath(QStringLiteral("original")) + QLatin1Char('/');
        const QString screen = saveHmiOfTwoScreens(m_original);
        ASSERT_FALSE(screen.isEmpty());
        m_screenFile = QStringLiteral("PLC_0/HMI/screens/%1.json").arg(screen);
        MainWindow window;
        openThroughMenu(window, m_original);
        ASSERT_TRUE(window.project());
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Pump"), fbs->pathPrefix(), 1, QString()));
        ASSERT_EQ(saveWithCtrlS(window), QStringList());
        ASSERT_TRUE(window.closeProject(false));
    }

    // A copy of the project as received: one HMI screen cut in half (the HMI is shown read-only), the block's
    // .info cut, and the user's notes and manuals beside and inside the project's folders.
    QString receivedProject(const QString &name)
    {
        const QString folder = box.filePath(name);
        EXPECT_TRUE(copyFolderFiles(m_original, folder));
        const QByteArray screen = bytesOf(folder + QLatin1Char('/') + m_screenFile);
        EXPECT_TRUE(writeBytes(folder + QLatin1Char('/') + m_screenFile, screen.left(screen.size() / 2)));
        EXPECT_TRUE(writeBytes(folder + QStringLiteral("/PLC_0/FB/Pump.info"), "<root IrqId=\"0\" Language="));
        for (const char *file : {"notes.txt", "manuals/drive.pdf", "PLC_0/FB/Pump.st.orig", "GLOBAL/wiring.txt"})
            EXPECT_TRUE(writeBytes(folder + QLatin1Char('/') + QLatin1String(file), QByteArray("the user's ") + file));
        return folder + QLatin1Char('/');
    }

    // A copy of the project's files (no mark) at name, opened through File > Open with nothing to tell; its folder.
    QString openedCopy(MainWindow &window, const QString &name)
    {
        const QString folder = box.filePath(name) + QLatin1Char('/');
        EXPECT_TRUE(copyFolderFiles(m_original, folder));
        window.resize(1280, 800);
        window.show();
        EXPECT_EQ(openThroughMenu(window, folder), QStringList());
        return folder;
    }

    // File > Open of a received project; the HMI and the block named as not read.
    void openReceived(MainWindow &window, const QString &folder)
    {
        window.resize(1280, 800);
        window.show();
        const QString told = openThroughMenu(window, folder).join(QLatin1Char('\n'));
        ASSERT_TRUE(window.project());
        EXPECT_TRUE(told.contains(QStringLiteral("The HMI of PLC_0 could not be read"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Pump"))) << told.toStdString();
        QApplication::setActiveWindow(&window);
    }

    QString m_original;
    QString m_screenFile;
};

} // namespace

namespace {

const char kOpenedProject[] = "QUORVANTIS_TEST_OPENED_PROJECT";
// A file the child's open waits for once it read the project file, before what that names: the caller swaps the
// folder meanwhile.
const char kHeldRead[] = "QUORVANTIS_TEST_HELD_READ";

// The second IDE of the tests below, run in a process of its own: whether its open waited for a save another
// process runs, what File > Open told it, whether the project opened, and the blocks of its first PLC.
struct SecondIde
{
    bool ran = false;
    bool waited = false;
    bool opened = false;
    QString told;
    QStringList blocks;
};

// What a child's File > Open did, for the test that runs it: "BLOCKS <names>", then "OPENED <1 if the project
// opened> <texts told>".
void printOpened(MainWindow &window, const QStringList &told)
{
    const QString texts = told.join(QStringLiteral(" | "));
    QStringList blocks;
    if (window.project() && !window.project()->plcs.empty()) {
        for (ProgramEditorFrame *frame : window.project()->plcs.front()->getFBs()->blocks())
            blocks.append(frame->name());
    }
    std::printf("BLOCKS %s\n", qPrintable(blocks.join(QLatin1Char(','))));
    std::printf("OPENED %d %s\n", window.project() ? 1 : 0, qPrintable(QString(texts).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    std::fflush(stdout);
    if (window.project()) {
        EXPECT_TRUE(window.closeProject(false));
    }
}

// The PID namespace of its own a second IDE starts in (a container sharing the folder and /dev/shm).
const QStringList kOwnPidNamespace{QStringLiteral("unshare"), QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc")};

// An IDE started (through wrapper, a command it runs under) that opens folder, while the caller goes on.
class SecondIdeInAnotherPidNamespace
{
public:
    explicit SecondIdeInAnotherPidNamespace(const QString &folder, const QStringList &wrapper = kOwnPidNamespace,
                                            const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kOpenedProject), folder);
        env.insert(extra);
        m_child.setProcessEnvironment(env);
        const QStringList test{QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_also_run_disabled_tests"),
                               QStringLiteral("--gtest_filter=ProjectSaveLeftovers.DISABLED_ChildStartsAndOpensTheProject")};
        const QStringList command = wrapper + test;
        m_child.start(command.first(), command.mid(1));
    }

    // Until its open waits for a save another process runs there, or it ended (bounded).
    void untilWaitingOrEnded() { untilPrintedOrEnded("WAITING\n"); }

    // Until it printed line, or it ended (bounded).
    void untilPrintedOrEnded(const QByteArray &line)
    {
        for (int i = 0; i < 1800 && !m_output.contains(line) && m_child.state() != QProcess::NotRunning; ++i) {
            m_child.waitForReadyRead(100);
            m_output += m_child.readAllStandardOutput();
        }
    }

    SecondIde finished()
    {
        SecondIde second;
        if (!m_child.waitForFinished(180000) && m_child.state() != QProcess::NotRunning)
            return second;
        m_output += m_child.readAllStandardOutput();
        const QString output = QString::fromLocal8Bit(m_output);
        const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("^OPENED ([01]) (.*)$"), QRegularExpression::MultilineOption).match(output);
        const QRegularExpressionMatch blocks = QRegularExpression(QStringLiteral("^BLOCKS (.*)$"), QRegularExpression::MultilineOption).match(output);
        second.ran = line.hasMatch() && m_child.exitCode() == 0;
        second.waited = m_output.contains("WAITING\n");
        second.opened = line.captured(1) == QLatin1String("1");
        second.told = line.captured(2);
        second.blocks = blocks.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!second.ran)
            second.told = output + QString::fromLocal8Bit(m_child.readAllStandardError());
        return second;
    }

private:
    QProcess m_child;
    QByteArray m_output;
};

} // namespace

// An IDE's start and File > Open of the project named to it, as the second IDE of the tests below: it sweeps
// the saves' copies as the start does, says when its open waits for another process's save (and, asked to,
// holds its read once it read the project file until the file named appears), and prints what it was told.
TEST_F(ProjectSaveLeftovers, DISABLED_ChildStartsAndOpensTheProject)
{
    const QString folder = qEnvironmentVariable(kOpenedProject);
    const QString heldRead = qEnvironmentVariable(kHeldRead);
    ASSERT_FALSE(folder.isEmpty());
    ProjectMag::sweepLeftSavedCopies();
    auto held = std::make_shared<bool>(false);
    ProjectSaveSwap::setStepHook([heldRead, held](int step) {
        if (step == -3) {
            std::printf("WAITING\n");
            std::fflush(stdout);
        }
        if (step == -6 && !heldRead.isEmpty() && !std::exchange(*held, true)) {
            std::printf("READING\n");
            std::fflush(stdout);
            for (int i = 0; i < 1200 && !QFileInfo::exists(heldRead); ++i)
                QThread::msleep(100);
        }
    });
    MainWindow window;
    window.show();
    printOpened(window, openThroughMenu(window, folder));
    ProjectSaveSwap::setStepHook({});
}

// Two IDEs over one project folder and one /dev/shm in two PID namespaces (a container sharing them, as the same
// user): the second, started and opening the project at spread moments of the first one's Ctrl+S, Save As and
// move by Project Settings (its copy staged, and inside its swap: the journal written, between its renames),
// leaves that save's copy, staging and aside folders alone and waits for that save to end; then it opens the
// project as that save left it, every block read, with no word of an interrupted save; the first save goes
// through and says nothing. Save As writes another folder: the second opens the old one at once.
TEST_F(ProjectSaveLeftovers, ASecondIdeInAnotherPidNamespaceOpensTheProjectOnceTheRunningSaveEnded)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QUORVANTIS_MISSING_PEER("unshare --pid (util-linux) as root");
    const struct
    {
        const char *road; // the action; none: Ctrl+S
        int step;         // the step of the swap the first save is held at; -1: its copy staged, before the swap
    } cases[] = {{nullptr, -1}, {nullptr, 0}, {nullptr, 1}, {nullptr, 2}, {nullptr, 3}, {"actionSaveAsPrj", -1},
                 {"actionSaveAsPrj", 1}, {"actionProject_Settings", -1}, {"actionProject_Settings", 1}};
    int number = 0;
    for (const auto &c : cases) {
        const std::string at = (c.road ? c.road : "Ctrl+S") + std::string(" held at step ") + std::to_string(c.step);
        const QString folder = box.filePath(QStringLiteral("namespaces-%1").arg(++number));
        MainWindow first;
        ASSERT_TRUE(madeAndOpenedWithABlockAdded(first, folder)) << at;
        SubsManager *fbs = first.project()->plcs.front()->getFBs();
        for (int block = 0; block < 20; ++block)
            ASSERT_TRUE(fbs->newBlock(QStringLiteral("Blk%1").arg(block), fbs->pathPrefix(), 1, QString())) << at;
        // Save As writes a new folder beside; a move renames the folder, then saves there.
        const QString written = c.road ? folder + QStringLiteral("-written") : folder;
        const bool moves = c.road && QLatin1String(c.road) == QLatin1String("actionProject_Settings");
        const bool saveAs = c.road && !moves;
        // The second IDE starts while the first one's save is held at that step on its worker, which goes on
        // once the second waits for it.
        std::unique_ptr<SecondIdeInAnotherPidNamespace> second;
        ProjectSaveSwap::setStepHook([&](int step) {
            if (step != c.step || second)
                return;
            second = std::make_unique<SecondIdeInAnotherPidNamespace>((moves ? written : folder) + QLatin1Char('/'));
            second->untilWaitingOrEnded();
        });
        QStringList told;
        {
            ModalAnswerer answerer(moves ? projectDialogAnswer(written, QString())
                                         : projectDialogAnswer(box.path(), QFileInfo(written).fileName()));
            QApplication::setActiveWindow(&first);
            if (c.road) {
                first.findChild<QAction *>(QLatin1String(c.road))->trigger();
            } else {
                QTest::keyClick(&first, Qt::Key_S, Qt::ControlModifier);
                EXPECT_TRUE(waitForBackgroundSave(first)) << at;
            }
            told = answerer.texts;
        }
        ProjectSaveSwap::setStepHook({});
        ASSERT_TRUE(second) << at;
        const SecondIde opened = second->finished();
        ASSERT_TRUE(opened.ran) << at << ": " << opened.told.toStdString();
        EXPECT_EQ(opened.waited, !saveAs) << at << ": " << opened.told.toStdString();
        EXPECT_TRUE(opened.opened) << at << ": " << opened.told.toStdString();
        EXPECT_EQ(opened.told.toStdString(), std::string()) << at;
        EXPECT_EQ(told, QStringList()) << at << ": " << said(told);
        EXPECT_EQ(first.project()->folder, written + QLatin1Char('/')) << at;
        EXPECT_TRUE(QFileInfo::exists(written + QStringLiteral("/PLC_0/FB/Blk19.info"))) << at;
        EXPECT_EQ(saveLeftovers(written), QStringList()) << at;
        EXPECT_TRUE(first.closeProject(false)) << at;
    }
}

// Project Settings with a new name moves the project with everything its folder holds: a rename where the
// disk allows it, else a save into the new folder that carries every kept file, after which only what went
// is removed from the old one.
TEST_F(ProjectFolderRoads, ProjectSettingsMovesEveryFileTheFolderKeeps)
{
    const QString otherDisk = QStringLiteral("/dev/shm");
    const bool twoDisks = QFileInfo(otherDisk).isWritable() && QStorageInfo(otherDisk).device() != QStorageInfo(box.path()).device();
    QTemporaryDir elsewhere(otherDisk + QStringLiteral("/qv-move-XXXXXX"));
    const struct
    {
        const char *name;
        QString target;
    } cases[] = {
        {"a rename", box.filePath(QStringLiteral("Moved"))},
        {"into a folder inside the old one", box.filePath(QStringLiteral("Inner-src/Inner"))},
        {"onto another disk", twoDisks && elsewhere.isValid() ? elsewhere.filePath(QStringLiteral("Moved")) : QString()},
    };
    for (const auto &c : cases) {
        if (c.target.isEmpty())
            continue;
        const QString source = QString::fromLatin1(c.name) == QLatin1String("into a folder inside the old one")
                                   ? receivedProject(QStringLiteral("Inner-src"))
                                   : receivedProject(QStringLiteral("received"));
        const std::map<QString, QByteArray> before = filesOf(source);
        MainWindow window;
        openReceived(window, source);
        QStringList warnings;
        {
            ModalAnswerer answerer(projectDialogAnswer(c.target, QString()));
            window.findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
            warnings = answerer.texts;
        }
        EXPECT_EQ(warnings, QStringList()) << c.name;
        EXPECT_EQ(window.project()->folder, c.target + QLatin1Char('/')) << c.name;
        EXPECT_EQ(lostFiles(before, filesOf(c.target)), QStringList()) << c.name;
        if (QString::fromLatin1(c.name) != QLatin1String("into a folder inside the old one")) {
            EXPECT_FALSE(QFileInfo::exists(source)) << c.name << ": the old folder goes when all of it went";
        }
        // The HMI is still the one read-only: the next Ctrl+S leaves it as it lies.
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
        EXPECT_EQ(lostFiles(before, filesOf(c.target)), QStringList()) << c.name;
        EXPECT_TRUE(window.closeProject(false));
        QDir(c.target).removeRecursively();
        QDir(source).removeRecursively();
    }
}

// Save As: the copy the window goes on in holds everything the folder kept, its HMI still read-only, so its
// next Ctrl+S writes no empty HMI; the old folder stays as it was.
TEST_F(ProjectFolderRoads, SaveAsCarriesEveryFileTheFolderKeeps)
{
    const QString source = receivedProject(QStringLiteral("received"));
    const std::map<QString, QByteArray> before = filesOf(source);
    MainWindow window;
    openReceived(window, source);
    {
        ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("Copy")));
        window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
    }
    const QString copy = box.filePath(QStringLiteral("Copy"));
    ASSERT_EQ(window.project()->folder, copy + QLatin1Char('/'));
    EXPECT_EQ(lostFiles(before, filesOf(copy)), QStringList());
    EXPECT_EQ(lostFiles(before, filesOf(source)), QStringList());
    auto *hmi = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    ASSERT_TRUE(hmi);
    EXPECT_TRUE(hmi->contentUnread());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(lostFiles(before, filesOf(copy)), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// Project Settings naming a folder that holds another project is refused: that project stays as it is.
TEST_F(ProjectFolderRoads, ProjectSettingsRefusesAFolderThatIsNotThisProjects)
{
    const QString source = receivedProject(QStringLiteral("received"));
    const QString other = receivedProject(QStringLiteral("other"));
    const std::map<QString, QByteArray> otherBefore = filesOf(other);
    const std::map<QString, QByteArray> before = filesOf(source);
    MainWindow window;
    openReceived(window, source);
    QStringList warnings;
    {
        ModalAnswerer answerer(projectDialogAnswer(box.filePath(QStringLiteral("other")), QString()));
        window.findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
        warnings = answerer.texts;
    }
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.join(QString()).contains("The folder already exists or is not empty. Cannot create the project."))
        << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.project()->folder, source);
    EXPECT_EQ(filesOf(other), otherBefore);
    EXPECT_EQ(filesOf(source), before);
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// Ctrl+S pressed with the window's modals answered by handler; the texts of the message boxes shown.
QStringList ctrlSAnswered(MainWindow &window, const std::function<void(QWidget *)> &handler)
{
    ModalAnswerer answerer(handler);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(waitForBackgroundSave(window));
    return answerer.texts;
}

// The first message box answered Yes, the project dialog it leads to with a folder and a name.
std::function<void(QWidget *)> yesThenProjectDialog(const QString &location, const QString &name)
{
    auto asked = std::make_shared<bool>(false);
    const std::function<void(QWidget *)> dialog = projectDialogAnswer(location, name);
    return [=](QWidget *modal) {
        if (qobject_cast<ModernMessageBox *>(modal) && !*asked) {
            *asked = true;
            answerWith(QDialogButtonBox::Yes)(modal);
            return;
        }
        dialog(modal);
    };
}

} // namespace

// The project folder lost while the project is open (renamed by a shell command, moved away and an empty
// folder made in its place, its disk unmounted): Ctrl+S says the folder is gone, makes nothing at its path
// and offers Save As; the export says it failed; Save As then writes the project into a new folder. What
// was moved away keeps every file.
TEST_F(ProjectFolderRoads, ALostProjectFolderIsNotMadeAgainByCtrlSNorPackedByTheExport)
{
    SmallDisk stick(qint64(64) << 20);
    const auto shell = [](const QString &command) { return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0; };
    const struct
    {
        const char *name;
        bool onStick;
        std::function<bool(const QString &folder)> lose;
        const char *told;
    } cases[] = {
        {"renamed by a shell command", false, [&](const QString &folder) { return shell(QStringLiteral("mv '%1' '%1-away'").arg(folder)); }, "is no longer there"},
        {"moved away and an empty folder made in its place", false,
         [&](const QString &folder) { return shell(QStringLiteral("mv '%1' '%1-away' && mkdir '%1'").arg(folder)); }, "is not the project folder any more"},
        {"its disk unmounted, its mount point left", true,
         [&](const QString &) { return ::umount2(QFile::encodeName(stick.path()).constData(), MNT_DETACH) == 0; }, "is not the project folder any more"},
    };
    int number = 0;
    for (const auto &c : cases) {
        ++number;
        if (c.onStick && !stick.mounted())
            continue;
        QString source = receivedProject(QStringLiteral("lost-%1").arg(number));
        if (c.onStick) {
            ASSERT_TRUE(copyFolderFiles(source, stick.path()));
            source = stick.path() + QLatin1Char('/');
        }
        const QString path = QDir::cleanPath(source);
        const std::map<QString, QByteArray> before = filesOf(source);
        MainWindow window;
        openReceived(window, source);
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
        ASSERT_TRUE(c.lose(path)) << c.name;

        const QStringList told = ctrlSAnswered(window, answerWith(QDialogButtonBox::No));
        ASSERT_EQ(told.size(), 1) << c.name << ": " << told.join(" | ").toStdString();
        EXPECT_TRUE(told.first().contains(QLatin1String(c.told)) && told.first().contains(QLatin1String("Save As")))
            << c.name << ": " << told.first().toStdString();
        EXPECT_FALSE(ProjectMag::holdsSavedProject(path)) << c.name << ": nothing is made at the lost folder's path";
        EXPECT_TRUE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) << c.name;
        const QString package = box.filePath(QStringLiteral("lost-%1.QvProjzip").arg(number));
        const QStringList exported = exportThroughMenu(window, package);
        ASSERT_EQ(exported.size(), 1) << c.name;
        EXPECT_TRUE(exported.first().contains(QLatin1String("Failed to export the project package")))
            << c.name << ": " << exported.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(package)) << c.name;
        if (!c.onStick) {
            EXPECT_EQ(lostFiles(before, filesOf(path + QStringLiteral("-away"))), QStringList()) << c.name;
        }

        const QString rescued = box.filePath(QStringLiteral("rescued-%1").arg(number));
        ctrlSAnswered(window, yesThenProjectDialog(box.path(), QFileInfo(rescued).fileName()));
        EXPECT_EQ(window.project()->folder, rescued + QLatin1Char('/')) << c.name;
        EXPECT_TRUE(QFileInfo::exists(rescued + QStringLiteral("/PLC_0/FB/Edit1.info"))) << c.name;
        // Its folder from now on: Ctrl+S writes there.
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit2"), fbs->pathPrefix(), 1, QString()));
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(rescued + QStringLiteral("/PLC_0/FB/Edit2.info"))) << c.name;
        EXPECT_TRUE(window.closeProject(false));
    }
    if (!stick.mounted())
        QUORVANTIS_MISSING_PEER("a tmpfs mounted for the unmounted disk's case (root)");
}

// Another project at the open project's path (folders renamed by shell commands, as in a file manager), plain
// or protected: Ctrl+S says the folder there holds another project and offers Save As, and that project keeps
// every byte; a copy of the project's own folder put back at its path is its folder again, and Ctrl+S saves.
TEST_F(ProjectFolderRoads, CtrlSLeavesAnotherProjectAtThePathAsItIs)
{
    const QString other = box.filePath(QStringLiteral("other"));
    ASSERT_TRUE(saveMotorProject(other));
    const QString protectedOther = box.filePath(QStringLiteral("other-protected"));
    ASSERT_TRUE(QDir().mkpath(protectedOther));
    ASSERT_TRUE(compressDirectory(other, protectedOther + QStringLiteral("/prj.data"), QStringLiteral("secret"), QString()));
    const auto shell = [](const QString &command) { return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0; };
    const struct
    {
        const char *name;
        QString moved; // moved to the path; empty: a copy of the project's folder
    } cases[] = {
        {"another project", other},
        {"another protected project", protectedOther},
        {"a copy of the project's own folder", QString()},
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString source = receivedProject(QStringLiteral("marked-%1").arg(++number));
        const QString path = QDir::cleanPath(source);
        MainWindow window;
        openReceived(window, source);
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
        const QString moved = c.moved.isEmpty() ? path + QStringLiteral("-copy") : c.moved;
        if (c.moved.isEmpty()) {
            ASSERT_TRUE(shell(QStringLiteral("cp -a '%1' '%2'").arg(path, moved))) << c.name;
        }
        ASSERT_TRUE(shell(QStringLiteral("mv '%1' '%1-away' && mv '%2' '%1'").arg(path, moved))) << c.name;
        const std::map<QString, QByteArray> before = filesOf(path);

        const QStringList told = ctrlSAnswered(window, answerWith(QDialogButtonBox::No));
        if (c.moved.isEmpty()) {
            EXPECT_EQ(told, QStringList()) << c.name;
            EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/PLC_0/FB/Edit1.info"))) << c.name;
        } else {
            ASSERT_EQ(told.size(), 1) << c.name << ": " << told.join(" | ").toStdString();
            EXPECT_TRUE(told.first().contains(QLatin1String("holds another project")) && told.first().contains(QLatin1String("Save As")))
                << c.name << ": " << told.first().toStdString();
            EXPECT_EQ(filesOf(path), before) << c.name << ": the other project keeps every byte";
        }
        EXPECT_TRUE(window.closeProject(false));
    }
}

// Two sticks taking turns at one mount point, each holding a project the IDE made on it apart from the other,
// with the same PLC and block names (their project files alike byte for byte, their folders the first of a
// fresh disk): with the other stick in, Ctrl+S says the folder there holds another project and writes nothing
// onto it; with the project's own stick put in again, Ctrl+S saves into it.
TEST_F(ProjectFolderRoads, CtrlSWritesOnlyOntoTheProjectsOwnStick)
{
    const QString mountPoint = box.filePath(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QString path = mountPoint + QStringLiteral("/Line");
    ImageDisk ours(qint64(32) << 20, ImageDisk::Kind::Ext4, mountPoint);
    if (!ours.mounted())
        QUORVANTIS_MISSING_PEER("an ext4 stick through a loop device (root, e2fsprogs): " << ours.problem().toStdString());
    ASSERT_TRUE(saveMotorProject(path));
    struct stat ourFolder {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &ourFolder), 0);
    ASSERT_TRUE(ours.unmount());
    ImageDisk theirs(qint64(32) << 20, ImageDisk::Kind::Ext4, mountPoint);
    ASSERT_TRUE(theirs.mounted()) << theirs.problem().toStdString();
    ASSERT_TRUE(saveMotorProject(path));
    struct stat theirFolder {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &theirFolder), 0);
    const QByteArray theirProjectFile = bytesOf(projectFile(path));
    const QString theirMark = ProjectIdentity::read(path);
    ASSERT_FALSE(theirMark.isEmpty());
    ASSERT_TRUE(theirs.unmount());
    ASSERT_TRUE(ours.mount());
    EXPECT_EQ(bytesOf(projectFile(path)), theirProjectFile) << "the two projects' files are alike";
    std::fprintf(stderr, "the two sticks' project folders: device %lu inode %lu, device %lu inode %lu\n",
                 ulong(ourFolder.st_dev), ulong(ourFolder.st_ino), ulong(theirFolder.st_dev), ulong(theirFolder.st_ino));
    const QString ourMark = ProjectIdentity::read(path);
    EXPECT_NE(ourMark, theirMark);

    {
        MainWindow window;
        window.show();
        ASSERT_EQ(openThroughMenu(window, path), QStringList());
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
        ASSERT_TRUE(ours.unmount());
        ASSERT_TRUE(theirs.mount());
        const std::map<QString, QByteArray> before = folderFiles(path);
        const QStringList told = ctrlSAnswered(window, answerWith(QDialogButtonBox::No));
        ASSERT_EQ(told.size(), 1) << said(told);
        EXPECT_TRUE(told.first().contains(QLatin1String("holds another project")) && told.first().contains(QLatin1String("Save As")))
            << said(told);
        EXPECT_EQ(folderFiles(path), before) << "the other stick keeps every byte, its mark too";
        EXPECT_NE(window.statusBar()->currentMessage(), QStringLiteral("The project was saved."));
        ASSERT_TRUE(theirs.unmount());
        ASSERT_TRUE(ours.mount());
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/PLC_0/FB/Edit1.info")));
        EXPECT_EQ(ProjectIdentity::read(path), ourMark);
        EXPECT_TRUE(window.closeProject(false));
    }
    ASSERT_TRUE(ours.unmount());
    ASSERT_TRUE(theirs.mount());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("/PLC_0/FB/Edit1.info")));
    EXPECT_EQ(ProjectIdentity::read(path), theirMark);
}

// The project known by its own mark, whatever else is alike: moved to its path by shell commands while it is
// open, another project the IDE made apart with the same PLC and block names (a project file alike byte for
// byte) and the project's own Save As copy (another project from then on) are refused by Ctrl+S and keep every
// byte; a cp -a or tar copy of the project's own folder put back is its folder, and Ctrl+S saves into it.
TEST_F(ProjectFolderRoads, CtrlSKnowsTheFolderByTheProjectsMarkNotByItsLikeness)
{
    const auto shell = [](const QString &command) { return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0; };
    const struct
    {
        const char *name;
        const char *made; // shell commands making %2 from the project's folder %1; none: made apart
        bool saveAs;      // %2 is the project's Save As copy
        bool saved;
    } cases[] = {
        {"another project of the same shape", nullptr, false, false},
        {"the project's Save As copy", nullptr, true, false},
        {"a cp -a copy of the project's folder", "cp -a '%1' '%2'", false, true},
        {"a tar copy of the project's folder", "mkdir '%2' && tar -C '%1' -cf - . | tar -C '%2' -xf -", false, true},
    };
    int number = 0;
    for (const auto &c : cases) {
        ++number;
        const QString path = box.filePath(QStringLiteral("alike-%1").arg(number));
        const QString moved = path + QStringLiteral("-moved");
        ASSERT_TRUE(saveMotorProject(path)) << c.name;
        if (!c.made && !c.saveAs) {
            ASSERT_TRUE(saveMotorProject(moved)) << c.name;
            EXPECT_EQ(bytesOf(projectFile(moved)), bytesOf(projectFile(path))) << c.name << ": the project files are alike";
        }
        const QString mark = ProjectIdentity::read(path);
        MainWindow window;
        window.show();
        ASSERT_EQ(openThroughMenu(window, path), QStringList()) << c.name;
        if (c.saveAs) {
            ModalAnswerer answerer(projectDialogAnswer(box.path(), QFileInfo(moved).fileName()));
            window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
            EXPECT_EQ(said(answerer.texts), std::string()) << c.name;
            ASSERT_EQ(window.project()->folder, moved + QLatin1Char('/')) << c.name;
            ASSERT_TRUE(window.closeProject(false)) << c.name;
            EXPECT_EQ(openThroughMenu(window, path), QStringList()) << c.name;
        }
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString())) << c.name;
        if (c.made) {
            ASSERT_TRUE(shell(QString::fromLatin1(c.made).arg(path, moved))) << c.name;
        }
        const QString theirMark = ProjectIdentity::read(moved);
        EXPECT_EQ(theirMark == mark, c.saved) << c.name << ": " << theirMark.toStdString();
        ASSERT_TRUE(shell(QStringLiteral("mv '%1' '%1-away' && mv '%2' '%1'").arg(path, moved))) << c.name;
        const std::map<QString, QByteArray> before = folderFiles(path);

        const QStringList told = ctrlSAnswered(window, answerWith(QDialogButtonBox::No));
        if (c.saved) {
            EXPECT_EQ(told, QStringList()) << c.name;
            EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/PLC_0/FB/Edit1.info"))) << c.name;
            EXPECT_EQ(ProjectIdentity::read(path), mark) << c.name;
        } else {
            ASSERT_EQ(told.size(), 1) << c.name << ": " << said(told);
            EXPECT_TRUE(told.first().contains(QLatin1String("holds another project")) && told.first().contains(QLatin1String("Save As")))
                << c.name << ": " << said(told);
            EXPECT_EQ(folderFiles(path), before) << c.name << ": the other project keeps every byte, its mark too";
        }
        EXPECT_TRUE(window.closeProject(false));
    }
}

// A project made before marks gets one at its open, which its saves and a move keep; one on a disk that takes
// no file opens all the same, with no word of the mark, and its Ctrl+S there says the system's reason.
TEST_F(ProjectFolderRoads, AProjectMadeBeforeMarksGetsOneAtItsOpen)
{
    const QString folder = box.filePath(QStringLiteral("older"));
    ASSERT_TRUE(saveMotorProject(folder));
    ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + ProjectIdentity::fileName()));
    const std::map<QString, QByteArray> before = filesOf(folder);
    {
        const ReadOnlyFolder readOnly(folder);
        if (!readOnly.mounted())
            QUORVANTIS_MISSING_PEER("a read-only bind mount (root) for the project folder");
        MainWindow window;
        window.show();
        EXPECT_EQ(openThroughMenu(window, folder), QStringList());
        ASSERT_TRUE(window.project());
        EXPECT_EQ(ProjectIdentity::read(folder), QString());
        const QString told = saveWithCtrlS(window).join(QLatin1Char('\n'));
        EXPECT_TRUE(told.contains(QStringLiteral("The project could not be saved.")) && told.contains(QString::fromLocal8Bit(std::strerror(EROFS))))
            << told.toStdString();
        EXPECT_TRUE(window.closeProject(false));
    }
    EXPECT_EQ(filesOf(folder), before);
    MainWindow window;
    window.show();
    EXPECT_EQ(openThroughMenu(window, folder), QStringList());
    const QString mark = ProjectIdentity::read(folder);
    EXPECT_FALSE(mark.isEmpty());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(ProjectIdentity::read(folder), mark);
    const QString moved = box.filePath(QStringLiteral("older-moved"));
    {
        ModalAnswerer answerer(projectDialogAnswer(moved, QString()));
        window.findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
        EXPECT_EQ(said(answerer.texts), std::string());
    }
    ASSERT_EQ(window.project()->folder, moved + QLatin1Char('/'));
    EXPECT_EQ(ProjectIdentity::read(moved), mark);
    EXPECT_TRUE(window.closeProject(false));
}

// The project folder renamed away by a shell command while open, then Save As or Project Settings with no
// Ctrl+S first: the window says the folder is lost and names what stays behind in it (the user's files, what
// the IDE could not read); No writes nothing, Yes writes the project into the folder the dialog names.
TEST_F(ProjectFolderRoads, SaveAsAndProjectSettingsOfALostFolderNameWhatStaysBehind)
{
    const struct
    {
        const char *name;
        const char *action;
        bool wholeFolder; // the dialog takes the project's folder, not a folder for it and a name
    } cases[] = {
        {"Save As", "actionSaveAsPrj", false},
        {"Project Settings", "actionProject_Settings", true},
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString source = receivedProject(QStringLiteral("renamed-away-%1").arg(++number));
        const QString path = QDir::cleanPath(source);
        // A repository's history beside the project: named as one folder with its count, not file by file.
        for (int file = 0; file < 30; ++file)
            ASSERT_TRUE(writeBytes(source + QStringLiteral(".git/objects/%1/object").arg(file), "history"));
        MainWindow window;
        openReceived(window, source);
        ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), {path, path + QStringLiteral("-away")}), 0);
        const QString target = box.filePath(QStringLiteral("written-%1").arg(number));
        for (const bool go : {false, true}) {
            const std::function<void(QWidget *)> dialog = c.wholeFolder ? projectDialogAnswer(target, QString())
                                                                        : projectDialogAnswer(QFileInfo(target).path(), QFileInfo(target).fileName());
            QStringList asked;
            {
                ModalAnswerer answerer([&](QWidget *modal) {
                    if (qobject_cast<ModernMessageBox *>(modal) && asked.isEmpty()) {
                        asked.append(QStringLiteral("asked"));
                        answerWith(go ? QDialogButtonBox::Yes : QDialogButtonBox::No)(modal);
                        return;
                    }
                    dialog(modal);
                });
                window.findChild<QAction *>(QLatin1String(c.action))->trigger();
                asked = answerer.texts;
            }
            ASSERT_FALSE(asked.isEmpty()) << c.name;
            const QString told = asked.first();
            EXPECT_TRUE(told.contains(QStringLiteral("is no longer there")) && told.contains(QStringLiteral("stays behind"))
                        && told.contains(QStringLiteral("notes.txt")) && told.contains(QStringLiteral("PLC_0/FB/Pump.st.orig"))
                        && told.contains(QStringLiteral(".git/ (a hidden folder of 30 files)")) && !told.contains(QStringLiteral(".git/objects")))
                << c.name << ": " << told.toStdString();
            if (!go) {
                EXPECT_EQ(asked.size(), 1) << c.name << ": " << asked.join(" | ").toStdString();
                EXPECT_FALSE(QFileInfo::exists(target)) << c.name << ": No writes nothing";
                EXPECT_EQ(window.project()->folder.toStdString(), source.toStdString()) << c.name;
            }
        }
        EXPECT_EQ(window.project()->folder.toStdString(), (target + QLatin1Char('/')).toStdString()) << c.name;
        EXPECT_TRUE(ProjectMag::holdsSavedProject(target)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name << ": nothing is made at the lost folder's path";
        EXPECT_TRUE(window.closeProject(false));
    }
}

// The window's close asked for while Save As writes the new folder: the window says the close follows the
// write, the write ends whole, and the window then closes with its usual question. A busy machine may first
// show the save's own wait box, before the close is told or after.
TEST_F(ProjectFolderRoads, AWindowClosedDuringSaveAsSaysSoAndClosesOnceWritten)
{
    const QString source = receivedProject(QStringLiteral("closed-meanwhile"));
    MainWindow window;
    openReceived(window, source);
    QSemaphore noted;
    ProjectSaveSwap::setStepHook([&window, &noted](int step) {
        if (step != -1)
            return;
        QMetaObject::invokeMethod(&window, [&window] { window.close(); }, Qt::QueuedConnection);
        (void)noted.tryAcquire(1, 60000);
    });
    const std::function<void(QWidget *)> dialog = projectDialogAnswer(box.path(), QStringLiteral("closed-copy"));
    // The wait box names what it writes, and counts the files once the write has counted them.
    const QString slowSave = QStringLiteral("Save Project|Writing the project");
    QStringList texts;
    QStringList slowSaveTexts;
    bool writtenWhenTold = false;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *note = qobject_cast<QProgressDialog *>(modal)) {
            const QString text = note->windowTitle() + QLatin1Char('|') + note->labelText();
            if (text.startsWith(slowSave)) {
                slowSaveTexts.append(text);
                return;
            }
            texts.append(text);
            writtenWhenTold = writtenWhenTold || ProjectMag::holdsSavedProject(box.filePath(QStringLiteral("closed-copy")));
            noted.release();
            return;
        }
        if (qobject_cast<ModernMessageBox *>(modal)) {
            answerWith(QDialogButtonBox::Yes)(modal);
            return;
        }
        dialog(modal);
    });
    window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
    ProjectSaveSwap::setStepHook({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.project(); }, 30000)) << answerer.texts.join(" | ").toStdString();
    EXPECT_EQ(texts, QStringList{"Project Close|The project is still being written into its new folder. The window closes when that has finished."})
        << texts.join(" | ").toStdString();
    EXPECT_LE(slowSaveTexts.size(), 1) << slowSaveTexts.join(" | ").toStdString();
    EXPECT_FALSE(writtenWhenTold) << "the close is told while the write is held";
    EXPECT_TRUE(ProjectMag::holdsSavedProject(box.filePath(QStringLiteral("closed-copy"))));
    EXPECT_TRUE(answerer.texts.contains(QStringLiteral("Project Close|Close the current project?"))) << answerer.texts.join(" | ").toStdString();
}

// PLC_0/HMI made by the user a link to a shared folder: Ctrl+S writes the HMI through it, so its files land
// in the shared folder (one removed there by hand comes back), the link stays a link, nothing is set aside,
// and what else the shared folder holds stays; the project opens again from there. While the shared folder
// takes no file the save fails naming the link and changes nothing.
TEST_F(ProjectFolderRoads, CtrlSWritesTheHmiThroughAFolderLinkTheUserMade)
{
    const QString folder = box.filePath(QStringLiteral("linked-hmi")) + QLatin1Char('/');
    ASSERT_TRUE(copyFolderFiles(m_original, folder));
    const QString shared = box.filePath(QStringLiteral("shared/hmi"));
    ASSERT_TRUE(QDir().mkpath(box.filePath(QStringLiteral("shared"))));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral("PLC_0/HMI"), shared));
    ASSERT_TRUE(QFile::link(shared, folder + QStringLiteral("PLC_0/HMI")));
    ASSERT_TRUE(writeBytes(shared + QStringLiteral("/readme.txt"), "the shared folder's own"));
    const std::map<QString, QByteArray> before = filesOf(shared);
    ASSERT_TRUE(before.count(m_screenFile.mid(int(qstrlen("PLC_0/HMI/")))));
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    const QString removed = shared + QLatin1Char('/') + m_screenFile.mid(int(qstrlen("PLC_0/HMI/")));
    ASSERT_TRUE(QFile::remove(removed));
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    {
        // A shared folder that takes no file: the save fails naming the link, and the folder is as it was.
        const ReadOnlyFolder readOnly(shared);
        if (readOnly.mounted()) {
            const QString told = saveWithCtrlS(window).join(QLatin1Char('\n'));
            EXPECT_TRUE(told.contains(QStringLiteral("Cannot write through the link")) && told.contains(shared)) << told.toStdString();
            EXPECT_EQ(linkText(folder + QStringLiteral("PLC_0/HMI")).toStdString(), shared.toStdString());
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("PLC_0/HMI.kept")));
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Edit1.info")));
            EXPECT_EQ(saveLeftovers(folder), QStringList());
        }
    }
    EXPECT_EQ(saveWithCtrlS(window).join(" | ").toStdString(), std::string());
    EXPECT_EQ(linkText(folder + QStringLiteral("PLC_0/HMI")).toStdString(), shared.toStdString());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("PLC_0/HMI.kept")));
    EXPECT_EQ(lostFiles(before, filesOf(shared)).join(' ').toStdString(), std::string());
    // The package holds the HMI the link leads to; it names the link by the folder's own path.
    const QStringList exported = exportThroughMenu(window, box.filePath(QStringLiteral("linked-hmi.QvProjzip")));
    EXPECT_FALSE(exported.join(QLatin1Char('\n')).contains(QStringLiteral(".kept"))) << exported.join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Edit1.info")));
    EXPECT_TRUE(window.closeProject(false));
    MainWindow reopened;
    reopened.show();
    EXPECT_EQ(openThroughMenu(reopened, folder), QStringList());
    ASSERT_TRUE(reopened.project());
    EXPECT_TRUE(reopened.closeProject(false));
}

namespace {

// The swap of the next save held before its first move (the journal written, everything written through the
// project's links): every old entry of folder meets a folder of its name in the aside folder, so the swap
// fails and puts everything back. The obstacles go once the save told its outcome.
class SwapThatFails
{
public:
    explicit SwapThatFails(const QString &folder) : m_folder(folder), m_hold(1) {}
    ~SwapThatFails() { clear(); }

    // Plants the obstacles once the swap reached its hold, and lets it go on.
    bool plant()
    {
        if (!m_hold.reached())
            return false;
        const QStringList asides = QDir(m_folder).entryList({QStringLiteral(".qv-previous-*")}, QDir::Dirs | QDir::Hidden);
        if (asides.size() != 1)
            return false;
        m_aside = m_folder + QLatin1Char('/') + asides.first();
        for (const QString &name : QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!name.startsWith(QLatin1String(".qv-")) && !writeBytes(m_aside + QLatin1Char('/') + name + QStringLiteral("/obstacle"), "x"))
                return false;
        }
        m_hold.release();
        return true;
    }

    void clear()
    {
        if (m_aside.isEmpty())
            return;
        for (const QString &name : QDir(m_aside).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            QDir(m_aside + QLatin1Char('/') + name).removeRecursively();
        QDir().rmdir(m_aside);
        m_aside.clear();
    }

private:
    QString m_folder;
    QString m_aside;
    SwapHold m_hold;
};

// The next save's staging folder, its staged copy complete, loses its project file: the save is refused.
class StagingThatLosesTheProjectFile
{
public:
    explicit StagingThatLosesTheProjectFile(const QString &folder) : m_folder(folder), m_hold(-1) {}

    bool plant()
    {
        if (!m_hold.reached())
            return false;
        const QStringList stagings = QDir(m_folder).entryList({QStringLiteral(".qv-saving-*")}, QDir::Dirs | QDir::Hidden);
        const bool removed = stagings.size() == 1 && QFile::remove(m_folder + QLatin1Char('/') + stagings.first() + QStringLiteral("/PRJ/Project.xml"));
        m_hold.release();
        return removed;
    }

private:
    QString m_folder;
    SwapHold m_hold;
};

// File > Open of folder in a window of its own, which says nothing and opens the project: its block
// folder's blocks, for the caller to look into.
QStringList blocksOpened(const QString &folder)
{
    MainWindow reopened;
    reopened.show();
    EXPECT_EQ(openThroughMenu(reopened, folder), QStringList());
    if (!reopened.project())
        return {QStringLiteral("(not opened)")};
    QStringList blocks;
    SubsManager *fbs = reopened.project()->plcs.front()->getFBs();
    for (const QString &name : {QStringLiteral("E9"), QStringLiteral("Pump"), QStringLiteral("Edit1"), QStringLiteral("Edit2")}) {
        if (fbs->findBlockByPath(QStringLiteral("PLC_0/FB/") + name))
            blocks.append(name);
    }
    EXPECT_TRUE(reopened.closeProject(false));
    return blocks;
}

// A lamp more on the first screen of the HMI of PLC_0.
bool addLamp(MainWindow &window, const QString &id)
{
    auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    return frame && !frame->screenIds().isEmpty() && addLamp(frame, frame->screenIds().first(), id, 120);
}

} // namespace

// PLC_0/HMI or PLC_0/FB a relative link to a shared folder beside the project (ln -s ../../shared, as a
// checkout of a repository holding such a link gives): a save refused after its staged copy was complete, and
// one whose swap fails, leave the shared folder as it was and say the project keeps its previous content;
// Ctrl+S and the close's save then write the edits through the link, whose text stays as it was, and the
// project opens again with them.
TEST_F(ProjectFolderRoads, ASaveWritesThroughARelativeLinkToASharedFolderOnlyOnceItLands)
{
    const struct
    {
        const char *name;
        const char *linked;
    } cases[] = {
        {"a shared HMI", "PLC_0/HMI"},
        {"a shared block folder", "PLC_0/FB"},
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString root = box.filePath(QStringLiteral("relative-%1").arg(++number));
        const QString folder = root + QStringLiteral("/project");
        const QString linked = folder + QLatin1Char('/') + QLatin1String(c.linked);
        const QString shared = root + QStringLiteral("/shared");
        ASSERT_TRUE(copyFolderFiles(m_original, folder));
        ASSERT_TRUE(QDir().rename(linked, shared));
        ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cd '%1' && ln -s ../../shared '%2'")
                                                                                       .arg(QFileInfo(linked).path(), QFileInfo(linked).fileName())}), 0);
        ASSERT_TRUE(writeBytes(shared + QStringLiteral("/readme.txt"), "the shared folder's own"));
        const std::map<QString, QByteArray> before = filesOf(shared);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        ASSERT_EQ(openThroughMenu(window, folder + QLatin1Char('/')), QStringList()) << c.name;
        ASSERT_TRUE(window.project());
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
        ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_edit1")));
        const QByteArray projectFile = bytesOf(folder + QStringLiteral("/PRJ/Project.xml"));
        const auto refused = [&](const char *how, const QStringList &told) {
            const QString text = told.join(QLatin1Char('\n'));
            EXPECT_TRUE(text.contains(QStringLiteral("keeps its previous content"))) << c.name << ", " << how << ": " << text.toStdString();
            EXPECT_EQ(lostFiles(before, filesOf(shared)).join(' ').toStdString(), std::string()) << c.name << ", " << how;
            EXPECT_EQ(filesOf(shared).size(), before.size()) << c.name << ", " << how << ": nothing is written through the link";
            EXPECT_EQ(linkText(linked), QStringLiteral("../../shared")) << c.name << ", " << how;
            EXPECT_EQ(bytesOf(folder + QStringLiteral("/PRJ/Project.xml")), projectFile) << c.name << ", " << how;
        };
        {
            StagingThatLosesTheProjectFile staging(folder);
            ModalAnswerer answerer;
            QApplication::setActiveWindow(&window);
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(staging.plant()) << c.name;
            ASSERT_TRUE(waitForBackgroundSave(window));
            refused("its staged copy changed", answerer.texts);
        }
        {
            SwapThatFails swap(folder);
            ModalAnswerer answerer;
            QApplication::setActiveWindow(&window);
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(swap.plant()) << c.name;
            ASSERT_TRUE(waitForBackgroundSave(window));
            swap.clear();
            refused("its swap failed", answerer.texts);
            EXPECT_TRUE(answerer.texts.join(QLatin1Char('\n')).contains(QStringLiteral("Cannot move"))) << c.name << ": the system's reason is named";
        }
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
        EXPECT_EQ(linkText(linked), QStringLiteral("../../shared")) << c.name;
        const std::map<QString, QByteArray> written = filesOf(shared);
        for (const auto &file : before)
            EXPECT_EQ(written.count(file.first), 1u) << c.name << ": " << file.first.toStdString();
        EXPECT_TRUE(bytesOf(folder + QLatin1Char('/') + m_screenFile).contains("lamp_edit1")) << c.name;
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/Edit1.info"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(linked + QStringLiteral(".kept"))) << c.name;
        EXPECT_EQ(saveLeftovers(folder), QStringList()) << c.name;
        // The close's save.
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit2"), fbs->pathPrefix(), 1, QString()));
        ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_edit2")));
        {
            ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
            EXPECT_TRUE(window.closeProject(true));
            EXPECT_FALSE(answerer.texts.join(QLatin1Char('\n')).contains(QStringLiteral("could not be saved"))) << c.name << ": " << answerer.texts.join(" | ").toStdString();
        }
        EXPECT_EQ(linkText(linked), QStringLiteral("../../shared")) << c.name;
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/Edit2.info"))) << c.name;
        EXPECT_TRUE(bytesOf(folder + QLatin1Char('/') + m_screenFile).contains("lamp_edit2")) << c.name;
        EXPECT_EQ(bytesOf(shared + QStringLiteral("/readme.txt")), QByteArray("the shared folder's own")) << c.name;
        MainWindow reopened;
        reopened.show();
        EXPECT_EQ(openThroughMenu(reopened, folder + QLatin1Char('/')), QStringList()) << c.name;
        ASSERT_TRUE(reopened.project());
        EXPECT_TRUE(reopened.closeProject(false));
    }
}

// One rule for what a save writes, in the block folder or through a relative link to a shared one (PLC_0/FB ->
// ../../sharedFB): a new block's file takes the name of a file of the user's, which is kept under a new name and
// named; a block removed and saved leaves none of its files there; the user's other files stay, and so does the
// link with its text.
TEST_F(ProjectFolderRoads, ASaveThroughALinkedBlockFolderKeepsTheUsersFilesAsTheFolderDoes)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through a link" : "in the folder");
        const QString root = box.filePath(linked ? QStringLiteral("linked-fb") : QStringLiteral("plain-fb"));
        const QString folder = root + QStringLiteral("/project/");
        ASSERT_TRUE(copyFolderFiles(m_original, folder));
        QString blocks = folder + QStringLiteral("PLC_0/FB");
        if (linked) {
            ASSERT_TRUE(QDir().rename(blocks, root + QStringLiteral("/sharedFB")));
            ASSERT_EQ(::symlink("../../sharedFB", QFile::encodeName(blocks).constData()), 0);
            blocks = root + QStringLiteral("/sharedFB");
        }
        ASSERT_TRUE(writeBytes(blocks + QStringLiteral("/E9.st"), "the user's E9.st"));
        ASSERT_TRUE(writeBytes(blocks + QStringLiteral("/readme.txt"), "the user's readme"));
        ASSERT_TRUE(QFileInfo::exists(blocks + QStringLiteral("/Pump.info")));
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        ASSERT_EQ(openThroughMenu(window, folder), QStringList());
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("E9"), fbs->pathPrefix(), 1, QString()));
        EXPECT_EQ(saveWithCtrlS(window),
                  QStringList{"Save Project|The project's new entries took the names of entries it had not written; "
                              "those were kept under new names:\nPLC_0/FB/E9.st -> PLC_0/FB/E9.st.kept"});
        EXPECT_EQ(bytesOf(blocks + QStringLiteral("/E9.st.kept")), QByteArray("the user's E9.st"));
        EXPECT_TRUE(QFileInfo::exists(blocks + QStringLiteral("/E9.info")));
        ASSERT_TRUE(fbs->removeBlock(fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Pump"))));
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        EXPECT_EQ(QDir(blocks).entryList({QStringLiteral("Pump*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        EXPECT_EQ(bytesOf(blocks + QStringLiteral("/E9.st.kept")), QByteArray("the user's E9.st"));
        EXPECT_EQ(bytesOf(blocks + QStringLiteral("/readme.txt")), QByteArray("the user's readme"));
        if (linked) {
            EXPECT_EQ(linkText(folder + QStringLiteral("PLC_0/FB")), QStringLiteral("../../sharedFB"));
        }
        EXPECT_EQ(saveLeftovers(folder), QStringList());
        EXPECT_TRUE(window.closeProject(false));
        EXPECT_EQ(blocksOpened(folder), QStringList{"E9"});
    }
}

// A folder link of the project stays a link wherever it leads: PLC_0/HMI -> ../HMI-common, a folder beside the
// project's own in it, is written through by Ctrl+S, and Save As gives the copy the link and its folder; a link to a shared HMI that is gone while the project is open
// fails Ctrl+S naming the link and where it led, with nothing moved aside nor written in its place, and once the
// shared folder is back the next Ctrl+S writes through it.
TEST_F(ProjectFolderRoads, AFolderLinkOfTheProjectStaysALinkWhereverItLeads)
{
    const struct
    {
        const char *name;
        const char *linkText;
        const char *linkedFolder; // beside the project folder's folder, or in it
        bool gone;
    } cases[] = {
        {"a link to a folder in the project", "../HMI-common", "project/HMI-common", false},
        {"a link whose folder went away", "../../shared", "shared", true},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = box.filePath(QStringLiteral("kept-link-%1").arg(++number));
        const QString folder = root + QStringLiteral("/project/");
        const QString linked = root + QLatin1Char('/') + QLatin1String(c.linkedFolder);
        ASSERT_TRUE(copyFolderFiles(m_original, folder));
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral("PLC_0/HMI"), linked));
        ASSERT_EQ(::symlink(c.linkText, QFile::encodeName(folder + QStringLiteral("PLC_0/HMI")).constData()), 0);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        ASSERT_EQ(openThroughMenu(window, folder), QStringList());
        ASSERT_TRUE(window.project());
        ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_kept")));
        const QString screen = linked + QLatin1Char('/') + m_screenFile.mid(int(qstrlen("PLC_0/HMI/")));
        if (c.gone) {
            const QByteArray projectFile = bytesOf(folder + QStringLiteral("PRJ/Project.xml"));
            ASSERT_TRUE(QDir().rename(linked, linked + QStringLiteral("-away")));
            const QStringList told = saveWithCtrlS(window);
            EXPECT_EQ(told.join(QLatin1Char('\n')).toStdString(), "Save Project|The project could not be saved. The project folder keeps its previous content.\n"
                                  "The folder " + (folder + QStringLiteral("PLC_0/HMI")).toStdString() + " is a link to " + linked.toStdString() + ", "
                                  "which is not there, so nothing can be written through it. Put the folder it leads to back, "
                                  "or remove the link, and save again.");
            EXPECT_EQ(linkText(folder + QStringLiteral("PLC_0/HMI")), QLatin1String(c.linkText));
            EXPECT_FALSE(QFileInfo(folder + QStringLiteral("PLC_0/HMI.kept")).isSymLink() || QFileInfo::exists(folder + QStringLiteral("PLC_0/HMI.kept")));
            EXPECT_EQ(bytesOf(folder + QStringLiteral("PRJ/Project.xml")), projectFile);
            EXPECT_EQ(saveLeftovers(folder), QStringList());
            ASSERT_TRUE(QDir().rename(linked + QStringLiteral("-away"), linked));
        }
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        EXPECT_EQ(linkText(folder + QStringLiteral("PLC_0/HMI")), QLatin1String(c.linkText));
        EXPECT_FALSE(QFileInfo(folder + QStringLiteral("PLC_0/HMI.kept")).isSymLink() || QFileInfo::exists(folder + QStringLiteral("PLC_0/HMI.kept")));
        EXPECT_TRUE(bytesOf(screen).contains("lamp_kept"));
        EXPECT_EQ(saveLeftovers(folder), QStringList());
        if (!c.gone) {
            // Save As: the copy holds the link as it was and the folder it leads to, with the HMI.
            ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_copied")));
            {
                ModalAnswerer answerer(projectDialogAnswer(root, QStringLiteral("Copy")));
                window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
                EXPECT_EQ(answerer.texts, QStringList());
            }
            const QString copy = root + QStringLiteral("/Copy/");
            ASSERT_EQ(window.project()->folder, copy);
            EXPECT_EQ(linkText(copy + QStringLiteral("PLC_0/HMI")), QLatin1String(c.linkText));
            EXPECT_FALSE(QFileInfo(copy + QStringLiteral("PLC_0/HMI.kept")).isSymLink() || QFileInfo::exists(copy + QStringLiteral("PLC_0/HMI.kept")));
            const QString copiedScreen = copy + QStringLiteral("HMI-common/") + m_screenFile.mid(int(qstrlen("PLC_0/HMI/")));
            EXPECT_TRUE(bytesOf(copiedScreen).contains("lamp_copied"));
            EXPECT_FALSE(bytesOf(screen).contains("lamp_copied")) << "the first project's folder is as it was";
            ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_copy_saved")));
            EXPECT_EQ(saveWithCtrlS(window), QStringList());
            EXPECT_TRUE(bytesOf(copiedScreen).contains("lamp_copy_saved"));
            EXPECT_EQ(linkText(copy + QStringLiteral("PLC_0/HMI")), QLatin1String(c.linkText));
        }
        const QString opened = window.project()->folder;
        EXPECT_TRUE(window.closeProject(false));
        EXPECT_EQ(blocksOpened(opened), QStringList{"Pump"});
    }
}

// Save As and Project Settings' move one level deeper of a project whose PLC_0/HMI is a relative link to a
// shared HMI (../../shared): the project there holds a link again, to the same shared folder (its text says
// one more "../", and the save says so), written through with the edits; no PLC_0/HMI.kept, no real folder.
TEST_F(ProjectFolderRoads, SaveAsAndAMoveOneLevelDeeperKeepTheLinkToTheSharedHmi)
{
    for (const CopyingRoad &road : kCopyingRoads) {
        SCOPED_TRACE(road.road);
        const QString root = box.filePath(QStringLiteral("deeper-%1").arg(road.name ? "copy" : "move"));
        const QString folder = root + QStringLiteral("/project/");
        const QString shared = root + QStringLiteral("/shared");
        ASSERT_TRUE(copyFolderFiles(m_original, folder));
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral("PLC_0/HMI"), shared));
        ASSERT_EQ(::symlink("../../shared", QFile::encodeName(folder + QStringLiteral("PLC_0/HMI")).constData()), 0);
        const QString screen = shared + QLatin1Char('/') + m_screenFile.mid(int(qstrlen("PLC_0/HMI/")));
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        ASSERT_EQ(openThroughMenu(window, folder), QStringList());
        ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_deeper")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/deeper")));
        const QString target = copyingRoadTarget(road, root + QStringLiteral("/deeper"));
        const QStringList told = takeCopyingRoad(window, road, target);
        ASSERT_EQ(window.project()->folder, target + QLatin1Char('/')) << told.join(" | ").toStdString();
        EXPECT_EQ(told, QStringList{"Save Project|These folders of the project are links that lead out of it; they were "
                                    "written with another text, so that they lead to the folder they led to before:\n"
                                    "PLC_0/HMI -> ../../../shared"});
        EXPECT_EQ(linkText(target + QStringLiteral("/PLC_0/HMI")), QStringLiteral("../../../shared"));
        EXPECT_FALSE(QFileInfo(target + QStringLiteral("/PLC_0/HMI.kept")).isSymLink() || QFileInfo::exists(target + QStringLiteral("/PLC_0/HMI.kept")));
        EXPECT_TRUE(bytesOf(screen).contains("lamp_deeper"));
        ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_deeper2")));
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        EXPECT_TRUE(bytesOf(screen).contains("lamp_deeper2"));
        EXPECT_EQ(linkText(target + QStringLiteral("/PLC_0/HMI")), QStringLiteral("../../../shared"));
        EXPECT_EQ(saveLeftovers(target), QStringList());
        EXPECT_TRUE(window.closeProject(false));
    }
}

namespace {

const char kLinkedKillFolder[] = "QUORVANTIS_TEST_LINKED_SAVE_FOLDER";
const char kLinkedKillStep[] = "QUORVANTIS_TEST_LINKED_SAVE_KILL_STEP";

} // namespace

// Run as a child by the test below: opens the project, adds a block and a lamp on the HMI, which is a link to
// a shared one, and presses Ctrl+S, killed at the step of the save it is told (-1: its staged copy complete,
// nothing written through the link yet; "w3": before its third file written through the link; 0: written
// through the link, its swap not begun).
TEST_F(ProjectSaveLeftovers, DISABLED_ChildSavesThroughALinkAndIsKilledAtAStep)
{
    const QString folder = qEnvironmentVariable(kLinkedKillFolder);
    const QString told = qEnvironmentVariable(kLinkedKillStep);
    // "w3": before the third file written through the link; "t3": with the third one whole under its writing
    // name, before it takes its own.
    const int linkStep = told.startsWith(QLatin1Char('w')) ? -2 : told.startsWith(QLatin1Char('t')) ? -4 : 0;
    const int killStep = told.mid(linkStep != 0 ? 1 : 0).toInt();
    ASSERT_FALSE(folder.isEmpty());
    installHmiDesigner();
    auto linkWrites = std::make_shared<int>(0);
    ProjectSaveSwap::setStepHook([=](int step) {
        if (linkStep != 0 ? step == linkStep && ++*linkWrites == killStep : step == killStep)
            ::raise(SIGKILL);
    });
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Added"), fbs->pathPrefix(), 1, QString()));
    ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_killed")));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    ProjectSaveSwap::setStepHook({});
}

// Ctrl+S of a project whose HMI is a relative link to a shared one (../../shared), killed at each step: before
// it wrote through the link, between its files written there, after it did and before its swap, and at each
// step of the swap. The next File >
// Open finds the project and the shared HMI alike as they were before that save (what went through the link
// is taken back, and the open says the save was undone) or both as the save wrote them (it says the save was
// completed); the link stays with its text, and no leftover of the save stays.
TEST_F(ProjectFolderRoads, ASaveThroughALinkKilledAtEachStepLeavesTheProjectAndTheSharedHmiAlike)
{
    int kills = 0;
    bool finished = false;
    QStringList steps{QStringLiteral("-1"), QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3")};
    for (int step = 0; step < 40; ++step)
        steps.append(QString::number(step));
    for (const QString &at : qAsConst(steps)) {
        if (finished)
            break;
        SCOPED_TRACE(QStringLiteral("killed at step %1").arg(at).toStdString());
        const int step = at.startsWith(QLatin1Char('w')) ? -1 : at.toInt();
        const QString root = box.filePath(QStringLiteral("linked-kill-%1").arg(at));
        const QString folder = root + QStringLiteral("/project");
        const QString shared = root + QStringLiteral("/shared");
        ASSERT_TRUE(copyFolderFiles(m_original, folder));
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral("/PLC_0/HMI"), shared));
        ASSERT_EQ(::symlink("../../shared", QFile::encodeName(folder + QStringLiteral("/PLC_0/HMI")).constData()), 0);
        const std::map<QString, QString> sharedBefore = folderShapes(shared);
        const QString runtime = root + QStringLiteral("/runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(kLinkedKillFolder), folder + QLatin1Char('/'));
        env.insert(QString::fromLatin1(kLinkedKillStep), at);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const bool killed = childTestKilled(QStringLiteral("ProjectSaveLeftovers.DISABLED_ChildSavesThroughALinkAndIsKilledAtAStep"),
                                            env, at);
        ASSERT_FALSE(::testing::Test::HasFailure());
        // A save that writes fewer files through the link than a step counts goes on to its end.
        finished = !killed && !at.startsWith(QLatin1Char('w'));
        kills += killed ? 1 : 0;
        MainWindow window;
        window.resize(1280, 800);
        const QStringList told = openThroughMenu(window, folder + QLatin1Char('/'));
        ASSERT_TRUE(window.project());
        // The project and the shared HMI hold that save alike, or alike do not.
        const bool saved = window.project()->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/Added"));
        EXPECT_TRUE(saved || killed);
        const QString screen = shared + QLatin1Char('/') + m_screenFile.mid(int(qstrlen("PLC_0/HMI/")));
        EXPECT_EQ(bytesOf(screen).contains("lamp_killed"), saved);
        if (!saved) {
            const std::map<QString, QString> sharedNow = folderShapes(shared);
            for (const auto &[path, shape] : sharedBefore)
                EXPECT_EQ((sharedNow.count(path) ? sharedNow.at(path) : QStringLiteral("absent")).toStdString(), shape.toStdString()) << path.toStdString();
            EXPECT_EQ(sharedNow.size(), sharedBefore.size());
        }
        // Killed before anything went through the link, the save left nothing to speak of.
        QStringList expected;
        if (killed && (step >= 0 || at != QLatin1String("-1")) && at != QLatin1String("w1"))
            expected.append(saved ? QStringLiteral("Open Project|The last save of this project was interrupted; it was completed now.")
                                  : QStringLiteral("Open Project|The last save of this project was interrupted before all of it "
                                                   "was there; the project is opened as it was before that save."));
        EXPECT_EQ(told.join(" | ").toStdString(), expected.join(" | ").toStdString());
        EXPECT_EQ(linkText(folder + QStringLiteral("/PLC_0/HMI")), QStringLiteral("../../shared"));
        EXPECT_EQ(saveLeftovers(folder), QStringList());
        EXPECT_TRUE(window.closeProject(false));
    }
    EXPECT_TRUE(finished);
    // Before the writes through the link, between two of them, after them, the journal and each rename.
    EXPECT_GE(kills, 6);
}

namespace {

// A project at root/project whose HMI is the relative link ../../shared (or whose block folder is the link
// ../../sharedFB), saved by a child with a new block and a lamp and killed once it wrote through the link, its
// swap not begun (or at the step given).
struct KilledLinkedSave
{
    QString folder;
    QString shared;
    std::map<QString, QString> sharedBefore;
    bool killed = false;

    // The save's staging folder, where what it wrote through the link is noted.
    QString linkWrites() const
    {
        const QStringList stagings = QDir(folder).entryList({QStringLiteral(".qv-saving-*")}, QDir::Dirs | QDir::Hidden);
        return stagings.size() == 1 ? ProjectSaveSwap::linkWritesFolder(folder + stagings.first()) : QString();
    }
};

KilledLinkedSave killAfterLinkWrites(const QString &original, const QString &root, bool blocksLinked = false,
                                     const std::function<void(const QString &shared)> &before = {},
                                     const QString &step = QStringLiteral("0"))
{
    KilledLinkedSave save;
    save.folder = root + QStringLiteral("/project/");
    const QString linked = blocksLinked ? QStringLiteral("PLC_0/FB") : QStringLiteral("PLC_0/HMI");
    save.shared = root + (blocksLinked ? QStringLiteral("/sharedFB") : QStringLiteral("/shared"));
    EXPECT_TRUE(copyFolderFiles(original, save.folder));
    EXPECT_TRUE(QDir().rename(save.folder + linked, save.shared));
    EXPECT_EQ(::symlink(blocksLinked ? "../../sharedFB" : "../../shared", QFile::encodeName(save.folder + linked).constData()), 0);
    if (before)
        before(save.shared);
    save.sharedBefore = folderShapes(save.shared);
    const QString runtime = root + QStringLiteral("/runtime");
    EXPECT_TRUE(QDir().mkpath(runtime));
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kLinkedKillFolder), save.folder);
    env.insert(QString::fromLatin1(kLinkedKillStep), step);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    save.killed = childTestKilled(QStringLiteral("ProjectSaveLeftovers.DISABLED_ChildSavesThroughALinkAndIsKilledAtAStep"), env,
                                  QStringLiteral("after the link writes"));
    return save;
}

// How the folder differs from the shapes it had: one line per path.
std::string shapesDiffer(const std::map<QString, QString> &was, const QString &folder)
{
    const std::map<QString, QString> now = folderShapes(folder);
    QStringList differ;
    for (const auto &[path, shape] : was) {
        if (!now.count(path) || now.at(path) != shape)
            differ.append(path + QStringLiteral(": ") + (now.count(path) ? now.at(path) : QStringLiteral("absent")));
    }
    for (const auto &[path, shape] : now) {
        if (!was.count(path))
            differ.append(path + QStringLiteral(": new, ") + shape);
    }
    return differ.join(QLatin1Char('\n')).toStdString();
}

const QString kOpenedAsBefore = QStringLiteral("Open Project|The last save of this project was interrupted before all of it "
                                               "was there; the project is opened as it was before that save.");

// File > Open of the project of a save killed so: it says the save was undone, the shared folder is as it was
// before that save, and nothing of the save is left in the project folder.
void expectOpenedAsBefore(const KilledLinkedSave &save)
{
    MainWindow window;
    window.resize(1280, 800);
    EXPECT_EQ(said(openThroughMenu(window, save.folder)), said({kOpenedAsBefore}));
    ASSERT_TRUE(window.project());
    EXPECT_EQ(shapesDiffer(save.sharedBefore, save.shared), std::string());
    EXPECT_EQ(saveLeftovers(save.folder), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

bool runShell(const QString &command)
{
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
}

} // namespace

// A save through a linked HMI killed once it wrote there, and the project folder then copied by cp -a and by tar
// beside it (so that the copy's link leads to the same shared HMI): File > Open of each copy takes nothing back
// (the record is the original folder's save's, not the copy's), keeps the copy's record and names it; the
// original's open then takes back every file it wrote there.
TEST_F(ProjectFolderRoads, ASaveThroughALinkIsTakenBackOnlyByItsOwnFolderNotByACopy)
{
    const QString root = box.filePath(QStringLiteral("linked-copies"));
    const KilledLinkedSave save = killAfterLinkWrites(m_original, root);
    ASSERT_TRUE(save.killed);
    const std::map<QString, QString> sharedKilled = folderShapes(save.shared);
    ASSERT_NE(shapesDiffer(save.sharedBefore, save.shared), std::string()) << "the save wrote through the link";
    const QString project = QDir::cleanPath(save.folder);
    const struct
    {
        const char *name;
        QString command;
    } copies[] = {
        {"cp -a", QStringLiteral("cp -a '%1' '%2/copy-cp'").arg(project, root)},
        {"tar", QStringLiteral("mkdir '%2/copy-tar' && tar -C '%1' -cf - . | tar -C '%2/copy-tar' -xf -").arg(project, root)},
    };
    for (const auto &c : copies) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runShell(c.command));
        const QString copy = root + (QLatin1String(c.name) == QLatin1String("tar") ? QStringLiteral("/copy-tar/") : QStringLiteral("/copy-cp/"));
        MainWindow window;
        window.resize(1280, 800);
        const QString told = openThroughMenu(window, copy).join(QLatin1Char('\n'));
        ASSERT_TRUE(window.project());
        EXPECT_TRUE(told.contains(QStringLiteral("could not all be followed")) && !told.contains(QStringLiteral("opened as it was before")))
            << told.toStdString();
        EXPECT_EQ(shapesDiffer(sharedKilled, save.shared), std::string()) << "the copy's open touched the shared HMI";
        EXPECT_EQ(QDir(copy).entryList({QStringLiteral(".qv-saving-*")}, QDir::Dirs | QDir::Hidden).size(), 1);
        EXPECT_TRUE(window.closeProject(false));
    }
    expectOpenedAsBefore(save);
}

// A save through a linked HMI killed once it wrote there, its log then cut at every byte (a power loss keeps only
// what was synced; a disk may lose more), or a byte of a line garbled: the roll-back takes back every file it
// wrote there all the same, from the record each step keeps beside what it kept. With a step's record lost from
// both places, that step is named and its kept file stays with the log. Through File > Open: the log removed,
// emptied, cut after its first line and in its second, and garbled, each opened as it was before that save.
TEST_F(ProjectFolderRoads, ASaveThroughALinkKilledAfterItsWritesIsTakenBackWhereverItsLogWasCut)
{
    const QString root = box.filePath(QStringLiteral("linked-cut"));
    const KilledLinkedSave save = killAfterLinkWrites(m_original, root);
    ASSERT_TRUE(save.killed);
    const QString folder = save.linkWrites();
    ASSERT_FALSE(folder.isEmpty());
    const QString log = folder + QStringLiteral("/log");
    const QByteArray whole = bytesOf(log);
    const QList<QByteArray> lines = whole.split('\n');
    ASSERT_GE(lines.size(), 3) << "two steps at least, and the end of the last line";
    // The state the kill left, put back in place before each cut: the staging folder stays the same folder.
    const QString snapshot = root + QStringLiteral("/snapshot");
    ASSERT_TRUE(runShell(QStringLiteral("mkdir -p '%1/writes' && cp -a '%2/.' '%1/writes' && cp -a '%3' '%1/shared'").arg(snapshot, folder, save.shared)));
    const auto restore = [&](const QByteArray &logBytes) {
        return runShell(QStringLiteral("rm -rf '%1' && cp -a '%2/shared' '%1' && find '%3' -mindepth 1 -delete && cp -a '%2/writes/.' '%3'")
                         .arg(save.shared, snapshot, folder))
               && writeBytes(log, logBytes);
    };
    std::vector<QByteArray> damaged;
    for (int cut = 0; cut <= whole.size(); ++cut)
        damaged.push_back(whole.left(cut));
    for (int at = 0, start = 0; at < lines.size() - 1; start += lines.at(at).size() + 1, ++at) {
        QByteArray garbled = whole;
        garbled[start + lines.at(at).size() / 2] = garbled.at(start + lines.at(at).size() / 2) == 'x' ? 'y' : 'x';
        damaged.push_back(garbled);
    }
    for (const QByteArray &bytes : damaged) {
        const std::string at = QStringLiteral("log of %1 bytes: %2").arg(bytes.size()).arg(QString::fromUtf8(bytes.right(40))).toStdString();
        ASSERT_TRUE(restore(bytes)) << at;
        const LinkWritesLog::Undone undone = LinkWritesLog::undo(folder);
        EXPECT_TRUE(undone.noted) << at;
        EXPECT_EQ(undone.notTakenBack, QStringList()) << at;
        EXPECT_EQ(undone.changedSince, QStringList()) << at;
        EXPECT_EQ(shapesDiffer(save.sharedBefore, save.shared), std::string()) << at;
        EXPECT_FALSE(QFileInfo::exists(log)) << at;
    }
    // The second step lost from the log and from beside what it kept: the others are taken back, it is named.
    ASSERT_TRUE(restore(lines.at(0) + '\n'));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/before/1.step"), "garbled"));
    const LinkWritesLog::Undone undone = LinkWritesLog::undo(folder);
    EXPECT_FALSE(undone.notTakenBack.isEmpty());
    for (const QString &named : undone.notTakenBack)
        EXPECT_TRUE(named.startsWith(folder + QStringLiteral("/before/1"))) << named.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/before/1.step")));

    const struct
    {
        const char *name;
        QByteArray log;
    } rows[] = {
        {"removed", QByteArray()},
        {"emptied", QByteArray("")},
        {"cut after its first line", lines.at(0) + '\n'},
        {"cut in its second line", lines.at(0) + '\n' + lines.at(1).left(lines.at(1).size() / 2)},
        {"garbled", damaged.back()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const KilledLinkedSave again = killAfterLinkWrites(m_original, box.filePath(QStringLiteral("linked-cut-%1").arg(&row - rows)));
        ASSERT_TRUE(again.killed);
        const QString log = again.linkWrites() + QStringLiteral("/log");
        ASSERT_TRUE(row.log.isNull() ? QFile::remove(log) : writeBytes(log, row.log));
        expectOpenedAsBefore(again);
    }
}

// A save through a linked HMI whose broker passwords file lay 0644 there, killed with each file it writes there
// whole under its writing name, before it takes its own: that file is owner-only already where it holds the
// passwords, its record names it, and File > Open removes it with the rest of that save's writes.
TEST_F(ProjectFolderRoads, ASaveThroughALinkKilledBeforeAFileTakesItsNameLeavesNothingOfItThere)
{
    int kills = 0;
    for (int write = 1; write < 20; ++write) {
        SCOPED_TRACE(QStringLiteral("killed with its file %1 whole").arg(write).toStdString());
        const KilledLinkedSave save = killAfterLinkWrites(
            m_original, box.filePath(QStringLiteral("linked-writing-%1").arg(write)), false,
            [](const QString &shared) { EXPECT_EQ(::chmod(QFile::encodeName(shared + QStringLiteral("/services.json")).constData(), 0644), 0); },
            QStringLiteral("t%1").arg(write));
        if (!save.killed)
            break;
        ++kills;
        QStringList writing;
        for (QDirIterator it(save.shared, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            if (it.fileName().contains(QStringLiteral(".qv-link-")))
                writing.append(path);
        }
        ASSERT_EQ(writing.size(), 1) << writing.join(QLatin1Char(' ')).toStdString();
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(writing.first()).constData(), &status), 0);
        if (QFileInfo(writing.first()).fileName().startsWith(QStringLiteral(".services.json."))) {
            EXPECT_EQ(status.st_mode & 07777, 0600u);
        }
        EXPECT_EQ(status.st_mode & 0002, 0u);
        EXPECT_TRUE(bytesOf(save.linkWrites() + QStringLiteral("/log")).contains(QFileInfo(writing.first()).fileName().toUtf8()));
        expectOpenedAsBefore(save);
    }
    // The passwords file and the screen with the lamp.
    EXPECT_GE(kills, 2);
}

// The user's own file at the path of a new block's file in a linked block folder goes aside for the save, which
// writes the block's file there; the save killed then, File > Open takes the steps back the last first: the
// block's file goes, and the user's file takes its name back (the other way round it would stay aside).
TEST_F(ProjectFolderRoads, ASaveThroughALinkKilledAfterItsWritesGivesTheUsersFileItsNameBack)
{
    const QString root = box.filePath(QStringLiteral("linked-aside"));
    const KilledLinkedSave save = killAfterLinkWrites(m_original, root, true, [](const QString &shared) {
        EXPECT_TRUE(writeBytes(shared + QStringLiteral("/Added.st"), "the user's Added.st"));
    });
    ASSERT_TRUE(save.killed);
    ASSERT_TRUE(QFileInfo::exists(save.shared + QStringLiteral("/Added.st.kept"))) << "the save kept the user's file aside";
    expectOpenedAsBefore(save);
    EXPECT_EQ(bytesOf(save.shared + QStringLiteral("/Added.st")), QByteArray("the user's Added.st"));
}

// A project in an overlay file system's merged folder, its files in the lower layer (a container image, a live
// system), where the system renames none of its folders: Ctrl+S saves it by copies, the lower layer stays as it
// was, and the project opens again with the edit.
TEST_F(ProjectFolderRoads, CtrlSSavesAProjectInAnOverlaysMergedFolder)
{
    OverlayFolder overlay;
    ASSERT_TRUE(copyFolderFiles(m_original, overlay.lower() + QStringLiteral("/project")));
    const std::map<QString, QByteArray> lower = filesOf(overlay.lower());
    if (!overlay.mount())
        QUORVANTIS_MISSING_PEER("an overlay file system mounted in the test (root, a kernel with overlayfs)");
    const QString folder = overlay.merged() + QStringLiteral("/project/");
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_edit1")));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Edit1.info")));
    EXPECT_TRUE(bytesOf(folder + m_screenFile).contains("lamp_edit1"));
    EXPECT_EQ(saveLeftovers(folder), QStringList());
    EXPECT_EQ(filesOf(overlay.lower()), lower) << "the lower layer is never written";
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit2"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList()) << "a second save, over the copies";
    EXPECT_TRUE(window.closeProject(false));
    MainWindow reopened;
    reopened.show();
    EXPECT_EQ(openThroughMenu(reopened, folder), QStringList());
    ASSERT_TRUE(reopened.project());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Edit2.info")));
    EXPECT_TRUE(reopened.closeProject(false));
}

// Save As and Project Settings onto another disk carry the user's links as links (their text as it was), a
// file of another account with its 0600 and its owner, a script with its 0755, and the empty folders with
// their modes; the move leaves nothing of the old folder behind.
TEST_F(ProjectFolderRoads, SaveAsAndAMoveOntoAnotherDiskKeepLinksModesOwnersAndEmptyFolders)
{
    SmallDisk otherDisk(qint64(256) << 20);
    if (!otherDisk.mounted())
        QUORVANTIS_MISSING_PEER("a tmpfs mounted as the other disk (root)");
    const QString outside = box.filePath(QStringLiteral("shared-drawings"));
    ASSERT_TRUE(writeBytes(outside + QStringLiteral("/pump.dxf"), "a drawing"));
    const QStringList extras{"PLC_0/docs/drive.pdf", "tools/shared", "secret.txt", "tools/run.sh", "empty/inner",
                             "PLC_0/spare", "empty"};
    for (const CopyingRoad &road : kCopyingRoads) {
        const QString source = receivedProject(QStringLiteral("shaped"));
        ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("PLC_0/docs")));
        ASSERT_TRUE(QFile::link(QStringLiteral("../../manuals/drive.pdf"), source + QStringLiteral("PLC_0/docs/drive.pdf")));
        ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("tools")));
        ASSERT_TRUE(QFile::link(outside, source + QStringLiteral("tools/shared")));
        ASSERT_TRUE(writeBytes(source + QStringLiteral("secret.txt"), "another account's notes"));
        ASSERT_EQ(::chmod(QFile::encodeName(source + QStringLiteral("secret.txt")).constData(), 0600), 0);
        ASSERT_EQ(::chown(QFile::encodeName(source + QStringLiteral("secret.txt")).constData(), 65534, 65534), 0);
        ASSERT_TRUE(writeBytes(source + QStringLiteral("tools/run.sh"), "#!/bin/sh\necho run\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(source + QStringLiteral("tools/run.sh")).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("empty/inner")));
        ASSERT_EQ(::chmod(QFile::encodeName(source + QStringLiteral("empty/inner")).constData(), 0700), 0);
        ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("PLC_0/spare")));
        std::map<QString, QString> shapes;
        for (const QString &extra : extras)
            shapes[extra] = entryShape(source + extra);
        const QString linkBefore = linkText(source + QStringLiteral("PLC_0/docs/drive.pdf"));
        const std::map<QString, QByteArray> before = filesOf(source);

        MainWindow window;
        openReceived(window, source);
        const QString target = copyingRoadTarget(road, otherDisk.path());
        const QStringList told = takeCopyingRoad(window, road, target);
        EXPECT_EQ(told, QStringList()) << road.road << ": " << told.join(" | ").toStdString();
        ASSERT_EQ(window.project()->folder, target + QLatin1Char('/')) << road.road;
        for (const QString &extra : extras)
            EXPECT_EQ(entryShape(target + QLatin1Char('/') + extra), shapes[extra]) << road.road << ": " << extra.toStdString();
        EXPECT_EQ(linkText(target + QStringLiteral("/PLC_0/docs/drive.pdf")), linkBefore) << road.road;
        EXPECT_EQ(lostFiles(before, filesOf(target)), QStringList()) << road.road;
        if (road.name) {
            EXPECT_EQ(lostFiles(before, filesOf(source)), QStringList()) << road.road;
        } else {
            EXPECT_FALSE(QFileInfo::exists(source)) << road.road << ": " << QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
        }
        EXPECT_TRUE(window.closeProject(false));
        QDir(target).removeRecursively();
        QDir(source).removeRecursively();
    }
}

namespace {

const char kMoveSource[] = "QUORVANTIS_TEST_MOVE_SOURCE";
const char kMoveTarget[] = "QUORVANTIS_TEST_MOVE_TARGET";
const char kMoveKillStep[] = "QUORVANTIS_TEST_MOVE_KILL_STEP";
const char kMoveSettings[] = "QUORVANTIS_TEST_MOVE_SETTINGS";

// The child below moving source to target, killed at the removal's step; false when it moved to the end.
bool killMoveAt(const QString &source, const QString &target, const QString &settings, int step)
{
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kMoveSource), source);
    env.insert(QString::fromLatin1(kMoveTarget), target);
    env.insert(QString::fromLatin1(kMoveKillStep), QString::number(step));
    env.insert(QString::fromLatin1(kMoveSettings), settings);
    return childTestKilled(QStringLiteral("ProjectSaveLeftovers.DISABLED_ChildMovesTheProjectAndIsKilledAtAStep"), env,
                           QString::number(step));
}

} // namespace

// Run as a child by the test below: opens the received project, moves it with Project Settings, killed at
// the step of the removal from the old folder it is told. Its recent list lies in the settings file named.
// The child makes no project of its own (no HMI through the designer, no font pack): it only moves the one it
// is given, so that a busy machine does not hold it past its bound.
TEST_F(ProjectSaveLeftovers, DISABLED_ChildMovesTheProjectAndIsKilledAtAStep)
{
    const QString source = qEnvironmentVariable(kMoveSource);
    const QString target = qEnvironmentVariable(kMoveTarget);
    const int killStep = qEnvironmentVariableIntValue(kMoveKillStep);
    ASSERT_FALSE(source.isEmpty());
    Global::instance()->params.setFilePath(qEnvironmentVariable(kMoveSettings));
    ProjectSession::setRemovalStepHook([killStep](int step) {
        if (step == killStep)
            ::raise(SIGKILL);
    });
    installHmiDesigner();
    MainWindow window;
    window.show();
    openThroughMenu(window, source);
    ASSERT_TRUE(window.project());
    {
        ModalAnswerer answerer(projectDialogAnswer(target, QString()));
        window.findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
    }
    EXPECT_EQ(window.project()->folder, target + QLatin1Char('/'));
    ProjectSession::setRemovalStepHook({});
    EXPECT_TRUE(window.closeProject(false));
}

// Project Settings onto another disk killed at each step of its removal from the old folder: the recent
// list names the new folder, which holds every file; the old folder is no project from the first removal
// on, and whatever it still holds is a file the new one holds too.
TEST_F(ProjectFolderRoads, AMoveKilledWhileItRemovesTheOldFolderLeavesOneWholeProject)
{
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/qv-kill-move-XXXXXX"));
    if (!otherDisk.isValid() || QStorageInfo(otherDisk.path()).device() == QStorageInfo(box.path()).device())
        QUORVANTIS_MISSING_PEER("/dev/shm on a disk of its own");
    const QString settings = box.filePath(QStringLiteral("child_params.xml"));
    int kills = 0;
    bool finished = false;
    // The steps spread over the removal: the project file's, the first files', then further apart.
    for (int step = 0; step < 400 && !finished; step += step < 4 ? 1 : step / 2) {
        const QString source = receivedProject(QStringLiteral("kill-move-%1").arg(step));
        const QString target = otherDisk.filePath(QStringLiteral("Moved-%1").arg(step));
        const std::map<QString, QByteArray> before = filesOf(source);
        const bool killed = killMoveAt(source, target, settings, step);
        ASSERT_FALSE(::testing::Test::HasFailure()) << step;
        finished = !killed;
        kills += killed ? 1 : 0;
        Global_Param &params = Global::instance()->params;
        const QString own = params.filePath();
        params.setFilePath(settings);
        (void)params.load();
        const QStringList recent = params.value(QStringLiteral("HIS_PROJECT")).toStringList();
        params.setFilePath(own);
        (void)params.load();
        EXPECT_EQ(recent.value(0), target + QLatin1Char('/')) << "killed at step " << step;
        EXPECT_EQ(lostFiles(before, filesOf(target)), QStringList()) << "killed at step " << step;
        if (step > 0) {
            EXPECT_FALSE(ProjectMag::holdsSavedProject(source)) << "killed at step " << step;
        }
        const std::map<QString, QByteArray> arrived = filesOf(target);
        for (const auto &[path, bytes] : filesOf(source)) {
            const auto moved = arrived.find(path);
            EXPECT_TRUE(moved != arrived.end() && (path == QLatin1String("PRJ/Project.xml") || moved->second == bytes))
                << "killed at step " << step << ": " << path.toStdString();
        }
        MainWindow window;
        openThroughMenu(window, target + QLatin1Char('/'));
        EXPECT_TRUE(window.project()) << "killed at step " << step;
        if (window.project()) {
            EXPECT_EQ(window.project()->plcs.size(), 1u) << "killed at step " << step;
            EXPECT_TRUE(window.closeProject(false));
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(kills, 6);
}

// Save As and Project Settings onto an exFAT disk, which takes names that differ only by letter case for one
// entry: of the user's notes.txt and Notes.txt, and of the user's PRJ/PROJECT.XML beside the project's
// PRJ/Project.xml, none is lost. The project's own file keeps its path, a user's file that would fall onto
// another goes under a new name, and the save names each; the move leaves in the old folder what the new one
// does not hold as it was, and says so.
TEST_F(ProjectFolderRoads, AFolderOnADiskThatIgnoresLetterCaseLosesNoneOfTwoNames)
{
    ImageDisk disk(qint64(256) << 20, ImageDisk::Kind::ExFat);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER(disk.problem().toStdString());
    for (const CopyingRoad &road : kCopyingRoads) {
        const QString source = receivedProject(QStringLiteral("cased"));
        ASSERT_TRUE(writeBytes(source + QStringLiteral("Notes.txt"), "the other notes, with a capital"));
        ASSERT_TRUE(writeBytes(source + QStringLiteral("PRJ/PROJECT.XML"), "the user's own project list"));
        const std::map<QString, QByteArray> before = filesOf(source);
        MainWindow window;
        openReceived(window, source);
        const QString target = copyingRoadTarget(road, disk.path());
        const QStringList told = takeCopyingRoad(window, road, target);
        ASSERT_EQ(window.project()->folder, target + QLatin1Char('/')) << road.road << ": " << told.join(" | ").toStdString();
        const QString all = told.join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(QLatin1String("differ only by letter case"))) << road.road << ": " << all.toStdString();
        // Where each file the save named went.
        std::map<QString, QString> renamed;
        for (const QString &line : all.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String(" -> ")))
                renamed[line.section(QStringLiteral(" -> "), 0, 0)] = line.section(QStringLiteral(" -> "), 1);
        }
        EXPECT_EQ(renamed.size(), 2u) << road.road << ": " << all.toStdString();
        for (const char *file : {"notes.txt", "Notes.txt", "PRJ/PROJECT.XML"}) {
            const QString path = QString::fromLatin1(file);
            const QString at = renamed.count(path) ? renamed[path] : path;
            const bool moved = bytesOf(target + QLatin1Char('/') + at) == before.at(path);
            const bool leftBehind = !road.name && bytesOf(source + path) == before.at(path) && all.contains(path);
            EXPECT_TRUE(moved || leftBehind) << road.road << ": " << file << " at " << at.toStdString();
        }
        EXPECT_TRUE(bytesOf(target + QStringLiteral("/PRJ/Project.xml")).contains("project_info")) << road.road;
        EXPECT_TRUE(window.closeProject(false));
        MainWindow reopened;
        openThroughMenu(reopened, target + QLatin1Char('/'));
        EXPECT_TRUE(reopened.project()) << road.road;
        if (reopened.project()) {
            EXPECT_TRUE(reopened.closeProject(false));
        }
        QDir(target).removeRecursively();
        QDir(source).removeRecursively();
    }
}

namespace {
QStringList triggerProjectMenuEntry(MainWindow &window, const QString &entry, const std::function<void(QWidget *)> &handler);
std::function<void(QWidget *)> passwordAnswer(const QString &password, const QString &folder);
std::string said(const QStringList &texts);
QStringList pathsOf(const std::map<QString, QByteArray> &files);
} // namespace

// Save As and Project Settings onto a real exFAT disk, which takes names that differ only by letter case for one
// entry, of a folder whose user's entries fall onto the project's own and onto each other: the user's prj/ and
// plc_0/ beside PRJ and PLC_0, PLC_0/fb beside the block folder PLC_0/FB, Manuals/ beside manuals/, NOTES.TXT
// and Notes.txt beside notes.txt, with notes.txt.kept already there. No folder takes in another's files: every
// entry the save names as put under another name is there with its bytes, and every file of the folder is in
// the new one exactly once, at its own path or the one named (the move's old folder keeps none of them).
TEST_F(ProjectFolderRoads, ADiskThatIgnoresLetterCaseMixesNoFolderWithAnother)
{
    ImageDisk disk(qint64(256) << 20, ImageDisk::Kind::ExFat);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER(disk.problem().toStdString());
    for (const CopyingRoad &road : kCopyingRoads) {
        SCOPED_TRACE(road.road);
        const QString source = receivedProject(QStringLiteral("cased-folders"));
        for (const char *file : {"prj/readme.txt", "prj/project.xml", "plc_0/notes.txt", "PLC_0/fb/list.txt",
                                 "Manuals/other.pdf", "NOTES.TXT", "Notes.txt", "notes.txt.kept"})
            ASSERT_TRUE(writeBytes(source + QLatin1String(file), QByteArray("the user's ") + file));
        const std::map<QString, QByteArray> before = filesOf(source);
        MainWindow window;
        openReceived(window, source);
        const QString target = copyingRoadTarget(road, disk.path());
        const QStringList told = takeCopyingRoad(window, road, target);
        ASSERT_EQ(window.project()->folder, target + QLatin1Char('/')) << said(told);
        ASSERT_EQ(told.size(), 1) << said(told);
        std::map<QString, QString> renamed;
        for (const QString &line : told.first().split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String(" -> ")))
                renamed[line.section(QStringLiteral(" -> "), 0, 0)] = line.section(QStringLiteral(" -> "), 1);
        }
        // Where a file of the old folder is now: at the other name of its own, or of the deepest folder named.
        const auto placeOf = [&renamed](QString path) {
            if (renamed.count(path))
                return renamed.at(path);
            for (int slash = path.lastIndexOf(QLatin1Char('/')); slash > 0; slash = path.lastIndexOf(QLatin1Char('/'), slash - 1)) {
                if (renamed.count(path.left(slash)))
                    return renamed.at(path.left(slash)) + path.mid(slash);
            }
            return path;
        };
        // The user's folders beside the project's own go under other names; of two of the user's, one does.
        for (const char *folder : {"prj", "plc_0", "PLC_0/fb"})
            EXPECT_TRUE(renamed.count(QLatin1String(folder))) << folder << " not named: " << said(told);
        EXPECT_EQ(renamed.count(QStringLiteral("Manuals")) + renamed.count(QStringLiteral("manuals")), 1u) << said(told);
        const std::map<QString, QByteArray> now = filesOf(target);
        std::map<QString, QByteArray> expected;
        for (const auto &[path, bytes] : before)
            expected[placeOf(path)] = bytes;
        EXPECT_EQ(pathsOf(now), pathsOf(expected)) << said(told);
        EXPECT_EQ(lostFiles(expected, now), QStringList()) << said(told);
        EXPECT_EQ(QDir(target + QStringLiteral("/PRJ")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Project.xml"});
        if (road.name) {
            EXPECT_EQ(lostFiles(before, filesOf(source)), QStringList());
        } else {
            EXPECT_FALSE(QFileInfo::exists(source)) << pathsOf(filesOf(source)).join(' ').toStdString();
        }
        EXPECT_TRUE(window.closeProject(false));
        MainWindow reopened;
        openThroughMenu(reopened, target + QLatin1Char('/'));
        EXPECT_TRUE(reopened.project());
        if (reopened.project()) {
            EXPECT_TRUE(reopened.closeProject(false));
        }
        QDir(target).removeRecursively();
        QDir(source).removeRecursively();
    }
}

// Save As onto a real exFAT disk of a folder holding a name that disk's file system takes for no entry (a ':'
// or a '?' in it): refused before the project goes anywhere, naming the file and that its disk's file system
// takes no such name (the system says only "No such file or directory"); the folder keeps every file. A name
// with a trailing dot, which one exFAT driver drops, arrives as it is or is refused so.
TEST_F(ProjectFolderRoads, ANameTheDisksFileSystemRefusesIsNamedWithItsReason)
{
    ImageDisk disk(qint64(256) << 20, ImageDisk::Kind::ExFat);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER(disk.problem().toStdString());
    const struct
    {
        const char *file;
        bool refused;
    } cases[] = {{"PLC_0/docs/at 10:30.txt", true}, {"GLOBAL/why?.txt", true}, {"drafts/plan.", false}};
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = receivedProject(QStringLiteral("refused-%1").arg(++number));
        ASSERT_TRUE(writeBytes(source + QLatin1String(c.file), "the user's file"));
        const std::map<QString, QByteArray> before = filesOf(source);
        MainWindow window;
        openReceived(window, source);
        const QString name = QStringLiteral("Copy-%1").arg(number);
        QStringList told;
        {
            ModalAnswerer answerer(projectDialogAnswer(disk.path(), name));
            window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
            told = answerer.texts;
        }
        const QString target = disk.filePath(name);
        const QString reason = QStringLiteral("Cannot write %1: the file system of its disk takes no entry of that name")
                                   .arg(target + QLatin1Char('/') + QLatin1String(c.file));
        const bool refused = said(told).find(reason.toStdString()) != std::string::npos;
        if (c.refused || refused) {
            EXPECT_TRUE(refused) << said(told);
            EXPECT_EQ(said(told).find("No such file or directory"), std::string::npos) << said(told);
            EXPECT_EQ(window.project()->folder, source);
            EXPECT_EQ(pathsOf(filesOf(target)), QStringList());
        } else {
            EXPECT_EQ(said(told), std::string());
            EXPECT_EQ(bytesOf(target + QLatin1Char('/') + QLatin1String(c.file)), QByteArray("the user's file"));
        }
        EXPECT_EQ(lostFiles(before, filesOf(source)), QStringList());
        EXPECT_TRUE(window.closeProject(false));
    }
}

// A user's file whose name is no text of this system's encoding (as unzip leaves an older archive's names):
// Ctrl+S of a folder that holds it below the project's own folders, and Save As of any such folder, refuse
// and name it; the file stays where it was, and no save's folder is left. One beside the project's folders
// is no matter of Ctrl+S.
TEST_F(ProjectFolderRoads, ANameThatIsNoTextIsNamedAndNeverMovedAside)
{
    const QByteArray name = QByteArray("Pr\xfc") + "fung.txt";
    const struct
    {
        const char *where;
        const char *road;
        bool refused;
    } cases[] = {
        {"PLC_0", "Ctrl+S", true},
        {"PLC_0/FB", "Ctrl+S", true},
        {"", "Ctrl+S", false},
        {"", "Save As", true},
        {"PLC_0", "Encrypt", true},
        {"GLOBAL", "Export", true},
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString source = receivedProject(QStringLiteral("names-%1").arg(++number));
        const QByteArray raw = QFile::encodeName(source) + c.where + (*c.where ? "/" : "") + name;
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "checked", 7), 7);
        ::close(fd);
        MainWindow window;
        openReceived(window, source);
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
        QStringList told;
        if (QLatin1String(c.road) == QLatin1String("Save As")) {
            ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("names-copy")));
            window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
            told = answerer.texts;
        } else if (QLatin1String(c.road) == QLatin1String("Encrypt")) {
            told = triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret"), QString()));
            // The protection did not happen: the folder keeps the kept files, plain, and nothing holds them apart.
            EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("prj.data")));
            EXPECT_TRUE(window.project()->password.isEmpty());
            EXPECT_FALSE(window.project()->inventory().holdsKeptFiles());
        } else if (QLatin1String(c.road) == QLatin1String("Export")) {
            // The package cannot hold the name: it is named among what could not go.
            told = exportThroughMenu(window, box.filePath(QStringLiteral("names.QvProjzip")));
        } else {
            told = saveWithCtrlS(window);
        }
        const QString shown = QString::fromLatin1(c.where) + (*c.where ? "/" : "") + QStringLiteral("Pr\\xfcfung.txt");
        if (c.refused) {
            EXPECT_TRUE(told.join(QLatin1Char('\n')).contains(shown)) << c.where << " " << c.road << ": " << told.join(" | ").toStdString();
        } else {
            EXPECT_EQ(told, QStringList()) << c.where;
        }
        struct stat status {};
        EXPECT_EQ(::lstat(raw.constData(), &status), 0) << c.where << " " << c.road;
        EXPECT_EQ(bytesOf(QFile::decodeName(raw)), QByteArray()) << "Qt reads no such name";
        EXPECT_EQ(saveLeftovers(source), QStringList()) << c.where << " " << c.road;
        EXPECT_EQ(window.project()->folder, source) << c.where << " " << c.road;
        EXPECT_TRUE(window.closeProject(false));
    }
    // Qt cannot name these files to remove them: the folder goes by its bytes.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(box.path()).toStdString()), ignored);
}

// File > Export Project Package packs what the folder keeps: the read-only HMI, the unread block, the
// user's documents; its import elsewhere holds them all.
TEST_F(ProjectFolderRoads, ExportProjectPackagePacksEveryFileTheFolderKeeps)
{
    const QString source = receivedProject(QStringLiteral("received"));
    const std::map<QString, QByteArray> before = filesOf(source);
    MainWindow window;
    openReceived(window, source);
    const QString package = box.filePath(QStringLiteral("received.QvProjzip"));
    EXPECT_EQ(exportThroughMenu(window, package), QStringList{"Information|Project package exported successfully:\n" + package});
    EXPECT_EQ(lostFiles(before, filesOfArchive(package, QString())), QStringList());
    EXPECT_TRUE(window.closeProject(false));
    // A project whose HMI is read whole: the package holds every file of its folder, the font pack's licence
    // among them where the pack was made of the built-in font, though the save writes the HMI anew.
    const QString whole = box.filePath(QStringLiteral("whole")) + QLatin1Char('/');
    ASSERT_TRUE(copyFolderFiles(m_original, whole));
    const std::map<QString, QByteArray> wholeFiles = filesOf(whole);
    MainWindow reader;
    reader.show();
    ASSERT_EQ(openThroughMenu(reader, whole), QStringList());
    const QString wholePackage = box.filePath(QStringLiteral("whole.QvProjzip"));
    EXPECT_EQ(exportThroughMenu(reader, wholePackage), QStringList{"Information|Project package exported successfully:\n" + wholePackage});
    const std::map<QString, QByteArray> packed = filesOfArchive(wholePackage, QString());
    for (const auto &[path, bytes] : wholeFiles)
        EXPECT_TRUE(packed.count(path)) << path.toStdString();
    EXPECT_TRUE(reader.closeProject(false));
}

namespace {

// HMI_FONT_TTF set for the scope's life, as it was afterwards.
class UiFontNamed
{
public:
    explicit UiFontNamed(const QString &font) : m_was(qgetenv("HMI_FONT_TTF")), m_set(qEnvironmentVariableIsSet("HMI_FONT_TTF"))
    {
        if (font.isEmpty())
            qunsetenv("HMI_FONT_TTF");
        else
            qputenv("HMI_FONT_TTF", QFile::encodeName(font));
    }
    ~UiFontNamed()
    {
        if (m_set)
            qputenv("HMI_FONT_TTF", m_was);
        else
            qunsetenv("HMI_FONT_TTF");
    }

private:
    QByteArray m_was;
    bool m_set;
};

} // namespace

// An HMI whose font pack was made of the built-in font keeps it, and the licence beside it, through an export on
// any machine (whatever fonts it has, with or without fontTools); an export whose pack is made of another font
// lacks the licence the folder keeps, and names it instead of saying it succeeded.
TEST_F(ProjectFolderRoads, AnExportNeverSaysItSucceededWithoutAFileTheFolderKeeps)
{
    const QString folder = box.filePath(QStringLiteral("licence")) + QLatin1Char('/');
    ASSERT_TRUE(copyFolderFiles(m_original, folder));
    const QString licence = QStringLiteral("PLC_0/HMI/fonts/OFL.txt");
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    {
        const UiFontNamed builtIn(QStringLiteral(":/hmi/fonts/ui-fallback.ttf"));
        ASSERT_TRUE(addLamp(window, QStringLiteral("lamp_licence")));
        ASSERT_EQ(saveWithCtrlS(window), QStringList());
    }
    ASSERT_TRUE(QFileInfo::exists(folder + licence));
    {
        const UiFontNamed none{QString()};
        const QString package = box.filePath(QStringLiteral("licence.QvProjzip"));
        EXPECT_EQ(exportThroughMenu(window, package), QStringList{"Information|Project package exported successfully:\n" + package});
        EXPECT_EQ(filesOfArchive(package, QString()).count(licence), 1u);
    }
    QFile builtInFont(QStringLiteral(":/hmi/fonts/ui-fallback.ttf"));
    ASSERT_TRUE(builtInFont.open(QIODevice::ReadOnly));
    const QString other = box.filePath(QStringLiteral("other-font.ttf"));
    ASSERT_TRUE(writeBytes(other, builtInFont.readAll()));
    {
        const UiFontNamed otherFont(other);
        const QString package = box.filePath(QStringLiteral("other-font.QvProjzip"));
        const QStringList told = exportThroughMenu(window, package);
        ASSERT_EQ(told.size(), 1);
        EXPECT_FALSE(told.first().contains(QStringLiteral("successfully"))) << told.first().toStdString();
        EXPECT_TRUE(told.first().contains(licence)) << told.first().toStdString();
        EXPECT_EQ(filesOfArchive(package, QString()).count(licence), 0u);
    }
    EXPECT_TRUE(window.closeProject(false));
}

// Save As writes on the save's worker while the window stays drawn: a close asked for meanwhile (a timer's,
// as the window's own close would) leaves the project open, and Save As ends in the new folder.
TEST_F(ProjectFolderRoads, ACloseAskedForWhileSaveAsWritesLeavesTheProjectOpen)
{
    const QString source = receivedProject(QStringLiteral("held"));
    MainWindow window;
    openReceived(window, source);
    SwapHold hold;
    bool closed = true;
    bool ticked = false;
    // Once the save's worker holds at its swap, the window's timer asks for the close.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (ticked || hold.swaps() == 0)
            return;
        ticked = true;
        closed = window.closeProject(false);
        hold.release();
    });
    poll.start(10);
    {
        ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("held-copy")));
        window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
    }
    EXPECT_TRUE(ticked) << "the window's timers ran while the save's worker wrote";
    EXPECT_FALSE(closed);
    ASSERT_TRUE(window.project());
    EXPECT_EQ(window.project()->folder, box.filePath(QStringLiteral("held-copy")) + QLatin1Char('/'));
    EXPECT_TRUE(window.closeProject(false));
}

// File > Export Project Package of a folder that holds a hidden ".git" folder of 300 files and a hidden file:
// the box names the folder once with its count, and the file by its name.
TEST_F(ProjectFolderRoads, TheExportsBoxNamesAHiddenFolderOnceWithItsCount)
{
    const QString source = receivedProject(QStringLiteral("with-git"));
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(writeBytes(source + QStringLiteral(".git/objects/%1/%2").arg(i % 16).arg(i), "object"));
    ASSERT_TRUE(writeBytes(source + QStringLiteral("GLOBAL/.notes"), "hidden notes"));
    MainWindow window;
    openReceived(window, source);
    const QString package = box.filePath(QStringLiteral("with-git.QvProjzip"));
    const QStringList told = exportThroughMenu(window, package);
    ASSERT_EQ(told.size(), 1);
    const QStringList lines = told.first().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral(".git/ (a hidden folder of 300 files)"))) << told.first().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("GLOBAL/.notes (a hidden file)"))) << told.first().toStdString();
    EXPECT_LT(lines.size(), 10) << told.first().toStdString();
    EXPECT_TRUE(window.closeProject(false));
}

// A protected project opened with its password keeps, through Ctrl+S, what it could not read and the user's
// files in its archive.
TEST_F(ProjectFolderRoads, AProtectedProjectKeepsWhatItCouldNotReadInItsArchive)
{
    const QString plain = receivedProject(QStringLiteral("plain"));
    const std::map<QString, QByteArray> before = filesOf(plain);
    const QString folder = box.filePath(QStringLiteral("protected")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(compressDirectory(plain, folder + QStringLiteral("prj.data"), QStringLiteral("secret"), QString()));
    ASSERT_EQ(lostFiles(before, filesOfArchive(folder + QStringLiteral("prj.data"), QStringLiteral("secret"))), QStringList());
    MainWindow window;
    window.show();
    QStringList told;
    {
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                files->setDirectory(folder);
                static_cast<QDialog *>(files)->accept();
                return;
            }
            if (auto *password = qobject_cast<unEncryptDlg *>(modal)) {
                password->findChild<QLineEdit *>(QStringLiteral("lineEditInput"))->setText(QStringLiteral("secret"));
                password->accept();
                return;
            }
            modal->close();
        });
        window.findChild<QAction *>(QStringLiteral("actionopenprojcet"))->trigger();
        told = answerer.texts;
    }
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(told.join(QLatin1Char('\n')).contains(QStringLiteral("The HMI of PLC_0 could not be read")));
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    const std::map<QString, QByteArray> archived = filesOfArchive(folder + QStringLiteral("prj.data"), QStringLiteral("secret"));
    EXPECT_EQ(lostFiles(before, archived), QStringList());
    EXPECT_TRUE(archived.count(QStringLiteral("PLC_0/FB/Edit1.info")));
    EXPECT_TRUE(window.closeProject(false));
}

// Ctrl+S of a PLC's HMI keeps the user's files in its folder that look like the designer's: the designer's
// own are those its index and its tables name.
TEST_F(ProjectSaveLeftovers, CtrlSKeepsTheUsersFilesInAnHmiFolder)
{
    installHmiDesigner();
    const QString folder = box.filePath(QStringLiteral("hmi-users")) + QLatin1Char('/');
    ASSERT_FALSE(saveHmiOfTwoScreens(folder).isEmpty());
    const QString hmi = folder + QStringLiteral("PLC_0/HMI/");
    const std::map<QString, QByteArray> planted = {
        {QStringLiteral("backup-old.json"), "{\"the user's\": 1}"},
        {QStringLiteral("screens/Draft.json"), "{\"screenId\": \"Draft\", \"elements\": []}"},
        {QStringLiteral("themes/mine.json"), "{\"the user's\": 2}"},
        {QStringLiteral("resources/unused.png"), "not a picture the screens name"},
        {QStringLiteral("fonts/mine.ttf"), "not a font the pack writes"},
    };
    for (const auto &[path, bytes] : planted)
        ASSERT_TRUE(writeBytes(hmi + path, bytes));
    MainWindow window;
    window.show();
    EXPECT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    for (const auto &[path, bytes] : planted)
        EXPECT_EQ(bytesOf(hmi + path), bytes) << path.toStdString();
    EXPECT_TRUE(QFile::exists(hmi + QStringLiteral("index.json")));
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// The seeds of the folder model's sequences: fixed ones, or those QUORVANTIS_FOLDER_MODEL_SEEDS lists
// ("7,8,9"), or as many sequences as QUORVANTIS_FOLDER_MODEL_SEQUENCES asks from seed 1.
// Another project of the shape the project in folder has now, as the IDE makes one apart: its files (no hidden
// ones, no links) and a mark of its own.
bool anotherProjectOfTheSameShape(const QString &folder, const QString &other)
{
    return copyFolderFiles(folder, other) && !ProjectIdentity::markIfNone(other, ProjectIdentity::newId()).isEmpty()
           && ProjectIdentity::read(other) != ProjectIdentity::read(folder);
}

QList<unsigned> folderModelSeeds()
{
    QList<unsigned> seeds = seedsListedIn("QUORVANTIS_FOLDER_MODEL_SEEDS");
    if (!seeds.isEmpty())
        return seeds;
    const int sequences = qEnvironmentVariableIntValue("QUORVANTIS_FOLDER_MODEL_SEQUENCES");
    for (int i = 1; i <= sequences; ++i)
        seeds.append(unsigned(i));
    // 7 and 31 take a received folder carrying a killed save's working files.
    return seeds.isEmpty() ? QList<unsigned>{1, 2, 3, 4, 7, 31} : seeds;
}

} // namespace

// Ctrl+S of a project with an HMI into a folder that turned read-only, and File > Export Project Package into
// one: each says it failed with the system's reason, and the folder keeps what it held.
TEST_F(ProjectSaveLeftovers, ASaveOrAnExportIntoAReadOnlyFolderSaysTheSystemsReason)
{
    installHmiDesigner();
    const QString folder = box.filePath(QStringLiteral("read-only")) + QLatin1Char('/');
    ASSERT_FALSE(saveHmiOfTwoScreens(folder).isEmpty());
    const QString out = box.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    const std::map<QString, QByteArray> before = filesOf(folder);
    const QString reason = QString::fromLocal8Bit(std::strerror(EROFS));
    {
        const ReadOnlyFolder readOnly(folder);
        const ReadOnlyFolder readOnlyOut(out);
        if (!readOnly.mounted() || !readOnlyOut.mounted())
            QUORVANTIS_MISSING_PEER("a read-only bind mount (root) for the project folder");
        const QString told = saveWithCtrlS(window).join(QLatin1Char('\n'));
        EXPECT_TRUE(told.contains(QStringLiteral("The project could not be saved.")) && told.contains(reason))
            << told.toStdString();
        const QString package = out + QStringLiteral("/read-only.QvProjzip");
        const QString exported = exportThroughMenu(window, package).join(QLatin1Char('\n'));
        EXPECT_TRUE(exported.contains(QStringLiteral("Failed to export the project package: ")) && exported.contains(reason))
            << exported.toStdString();
        QString savedAs;
        {
            ModalAnswerer answerer(projectDialogAnswer(out, QStringLiteral("Copy")));
            window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
            savedAs = answerer.texts.join(QLatin1Char('\n'));
        }
        EXPECT_TRUE(savedAs.contains(QStringLiteral("Can't create the project folder: ")) && savedAs.contains(reason))
            << savedAs.toStdString();
        EXPECT_EQ(window.project()->folder, folder);
    }
    EXPECT_EQ(filesOf(folder), before);
    EXPECT_TRUE(window.closeProject(false));
}

// A user's file set aside under a ".kept" name for a new PLC of its name, and the save then fails: the file
// takes its name back, and the failure is told.
TEST_F(ProjectSaveLeftovers, AUsersFileSetAsideForASaveThatFailsTakesItsNameBack)
{
    const QString folder = box.filePath(QStringLiteral("set-aside"));
    ASSERT_TRUE(saveMotorProject(folder));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/Line2"), "the user's Line2"));
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder + QLatin1Char('/')), QStringList());
    ASSERT_TRUE(window.project()->addPlc(QStringLiteral("Line2"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110));
    SwapHold hold(-1);
    ModalAnswerer answerer;
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(hold.reached());
    // The staged copy loses a file, as when something removed it meanwhile: the save must not go on.
    const QStringList stagings = QDir(folder).entryList({QStringLiteral(".qv-saving-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(stagings.size(), 1);
    ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + stagings.first() + QStringLiteral("/PRJ/Project.xml")));
    hold.release();
    ASSERT_TRUE(waitForBackgroundSave(window));
    EXPECT_TRUE(answerer.texts.join(QLatin1Char('\n')).contains(QStringLiteral("The project could not be saved.")))
        << answerer.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/Line2")), "the user's Line2");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Line2.kept")));
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// The texts of message boxes, for a failure's message.
std::string said(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n')).toStdString();
}

// One entry of the project tree's menu of the project triggered, its dialogs answered by handler; the texts
// of the message boxes shown meanwhile.
QStringList triggerProjectMenuEntry(MainWindow &window, const QString &entry, const std::function<void(QWidget *)> &handler)
{
    auto *tree = window.findChild<ProjectTree *>();
    EXPECT_TRUE(tree);
    if (!tree)
        return {};
    const std::unique_ptr<QMenu> menu(tree->createProjectMenu());
    QAction *chosen = nullptr;
    QStringList entries;
    for (QAction *action : menu->actions()) {
        entries.append(action->text());
        if (action->text() == entry)
            chosen = action;
    }
    EXPECT_TRUE(chosen) << entries.join(QStringLiteral(" | ")).toStdString();
    if (!chosen)
        return {};
    ModalAnswerer answerer(handler);
    chosen->trigger();
    return answerer.texts;
}

// The password typed into the dialogs of Change password/encrypt, Decrypt and File > Open of a protected
// project, whose file dialog is pointed at folder; every other modal is closed.
std::function<void(QWidget *)> passwordAnswer(const QString &password, const QString &folder = QString())
{
    return [=](QWidget *modal) {
        QStringList fields;
        if (qobject_cast<encryptDialog *>(modal))
            fields = QStringList{QStringLiteral("lineEditInput"), QStringLiteral("lineEditInputAgain")};
        else if (qobject_cast<unEncryptDlg *>(modal))
            fields = QStringList{QStringLiteral("lineEditInput")};
        auto *files = qobject_cast<QFileDialog *>(modal);
        if (files && !folder.isEmpty()) {
            files->setDirectory(folder);
            static_cast<QDialog *>(files)->accept();
            return;
        }
        if (fields.isEmpty()) {
            modal->close();
            return;
        }
        for (const QString &field : qAsConst(fields)) {
            auto *edit = modal->findChild<QLineEdit *>(field);
            edit->clear();
            QTest::keyClicks(edit, password);
        }
        QTimer::singleShot(0, modal->findChild<QPushButton *>(QStringLiteral("btnOK")), &QPushButton::click);
    };
}

// File > Open of a protected project folder with its password; the texts of the messages shown.
QStringList openWithPassword(MainWindow &window, const QString &folder, const QString &password)
{
    window.resize(1280, 800);
    window.show();
    QStringList told;
    {
        ModalAnswerer answerer(passwordAnswer(password, folder));
        window.findChild<QAction *>(QStringLiteral("actionopenprojcet"))->trigger();
        told = answerer.texts;
    }
    QApplication::setActiveWindow(&window);
    return told;
}

// A protected project made of a plain folder: its archive alone in folder.
bool protectInto(const QString &plain, const QString &folder, const QString &password)
{
    return QDir().mkpath(folder) && compressDirectory(plain, folder + QStringLiteral("/prj.data"), password, QString());
}

// The files of a project, split into those below its own entries and those beside them (the user's
// documents at the top of the folder).
// The box of a protection that names the user's entries it leaves in clear beside the archive, up to its list.
const QString kInClear = QStringLiteral("Save Project|The project is protected now, but these entries of its folder are not "
                                        "the project's and lie beside its archive in clear, unprotected (a copy of the "
                                        "project's files among them, such as a repository's history, is not protected "
                                        "either):\n");

std::pair<std::map<QString, QByteArray>, std::map<QString, QByteArray>> splitAtTop(const std::map<QString, QByteArray> &files)
{
    std::map<QString, QByteArray> inside;
    std::map<QString, QByteArray> beside;
    for (const auto &[path, bytes] : files) {
        const QString top = path.section(QLatin1Char('/'), 0, 0);
        if (top == QLatin1String("notes.txt") || top == QLatin1String("manuals"))
            beside[path] = bytes;
        else
            inside[path] = bytes;
    }
    return {inside, beside};
}

QStringList pathsOf(const std::map<QString, QByteArray> &files)
{
    QStringList paths;
    for (const auto &entry : files)
        paths.append(entry.first);
    return paths;
}

nlink_t linkCount(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_nlink : 0;
}

class ProtectedProjectRoads : public ProjectFolderRoads
{
protected:
    // A received project protected with its password, opened so through File > Open; before holds the
    // files of the plain project.
    void openProtected(MainWindow &window)
    {
        const QString plain = receivedProject(QStringLiteral("plain"));
        before = filesOf(plain);
        ASSERT_TRUE(protectInto(plain, folder, password));
        openWithPassword(window, folder, password);
    }

    const QString password = QStringLiteral("secret");
    const QString folder = box.filePath(QStringLiteral("protected")) + QLatin1Char('/');
    std::map<QString, QByteArray> before;
};

} // namespace

// File > Open with the password "secret" of the protected project a test names to it as to the child above:
// what it was told. Run as another account by the test below.
TEST_F(ProjectSaveLeftovers, DISABLED_ChildOpensAProtectedProject)
{
    const QString folder = qEnvironmentVariable(kSharedProject);
    ASSERT_FALSE(folder.isEmpty());
    MainWindow window;
    printOpened(window, openWithPassword(window, folder, QStringLiteral("secret")));
}

// A protected project received from another account, its archive keeping that account's owners: File > Open with
// its password reads it as this account's files, as the import of a package does, with no word of each file's
// owner, which this account may not give.
TEST_F(ProjectSaveLeftovers, AProtectedProjectOfAnotherAccountOpensWithoutAWordPerFile)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    const SharedFolder shared;
    ASSERT_TRUE(shared.isValid());
    const QString plain = box.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(saveMotorProject(plain));
    const QString folder = shared.filePath(QStringLiteral("received"));
    ASSERT_TRUE(protectInto(plain, folder, QStringLiteral("secret")));
    const QString home = shared.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home) && chownTree(home, other.uid()) && chownTree(folder, other.uid()));
    QuorvantisTest::OtherAccountFolder reachable(other);
    const QString program = reachable.copyProgram(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(reachable.problem().isEmpty());
    const QString output = childAsOtherAccount(other, reachable, program, home, folder, QStringLiteral("ChildOpensAProtectedProject"));
    const QString opened = output.section(QStringLiteral("OPENED "), 1).section(QLatin1Char('\n'), 0, 0);
    // The copy of this program the other account runs finds no device list of the installation beside it: that
    // box is the copy's, not the project's.
    EXPECT_TRUE(opened.startsWith(QLatin1String("1")) && !opened.contains(QStringLiteral("not owned by"))
                && !opened.contains(QStringLiteral("without all that it keeps")))
        << output.toStdString();
}

namespace {

bool shellRan(const QString &command)
{
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
}

// A project kept in a git repository from before marks: every file of it committed, no mark.
bool projectInGit(const QString &folder)
{
    return saveMotorProject(folder) && QFile::remove(folder + QLatin1Char('/') + ProjectIdentity::fileName())
           && shellRan(QStringLiteral("cd '%1' && git init -q && git add -A && git -c user.name=Plant -c user.email=plant@localhost "
                                      "commit -qm project")
                           .arg(folder));
}

} // namespace

// A project kept in git from before marks gets its mark at the open, untracked, and git clean -fdx while it is
// open takes the mark away (and the files of a block saved since): Ctrl+S of a new block, the window's close
// answered Yes, File > Export Project Package, Encrypt, a move by Project Settings and the assistant's turn backup
// each find the folder the project's own, as the IDE left it, and write, pack or move it with no word; the saves
// give the folder the project's mark back.
TEST_F(ProjectFolderRoads, EveryRoadSavesIntoTheFolderGitCleanTookTheMarkOf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QUORVANTIS_MISSING_PEER("git");
    enum class Road { CtrlS, CloseYes, Export, Encrypt, Move, TurnBackup };
    const struct
    {
        const char *name;
        Road road;
    } roads[] = {{"Ctrl+S", Road::CtrlS}, {"the window's close answered Yes", Road::CloseYes},
                 {"File > Export Project Package", Road::Export}, {"Encrypt", Road::Encrypt},
                 {"a move by Project Settings", Road::Move}, {"the assistant's turn backup", Road::TurnBackup}};
    int number = 0;
    for (const auto &r : roads) {
        const QString folder = box.filePath(QStringLiteral("Plant-%1").arg(++number));
        ASSERT_TRUE(projectInGit(folder)) << r.name;
        auto window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        ASSERT_EQ(openThroughMenu(*window, folder), QStringList()) << r.name;
        const QString mark = ProjectIdentity::read(folder);
        ASSERT_FALSE(mark.isEmpty()) << r.name;
        SubsManager *fbs = window->project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString())) << r.name;
        if (r.road != Road::CloseYes) {
            EXPECT_EQ(saveWithCtrlS(*window), QStringList()) << r.name;
            ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit2"), fbs->pathPrefix(), 1, QString())) << r.name;
        }
        ASSERT_TRUE(shellRan(QStringLiteral("cd '%1' && git clean -fdxq").arg(folder))) << r.name;
        ASSERT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + ProjectIdentity::fileName())) << r.name;
        QString written = folder;
        QStringList told;
        QApplication::setActiveWindow(window.get());
        if (r.road == Road::CtrlS) {
            told = saveWithCtrlS(*window);
        } else if (r.road == Road::CloseYes) {
            ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
            window->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->project(); }, 60000)) << r.name << ": " << said(answerer.texts);
            told = answerer.texts;
            told.removeAll(QStringLiteral("Project Close|Close the current project?"));
            told.removeAll(QStringLiteral("Project Close|Do you need to save the current changes and close project?"));
        } else if (r.road == Road::Export) {
            const QString package = folder + QStringLiteral(".QvProjzip");
            told = exportThroughMenu(*window, package);
            EXPECT_TRUE(told.size() == 1 && told.first().startsWith(QStringLiteral("Export Project Package|The project package was exported:\n") + package))
                << r.name << ": " << said(told);
            told.clear();
            EXPECT_TRUE(QFileInfo::exists(package)) << r.name;
            told = saveWithCtrlS(*window);
        } else if (r.road == Road::TurnBackup) {
            ModalAnswerer answerer;
            EXPECT_TRUE(snapshotToArchive(window->project(), folder + QStringLiteral(".turn.prj.data"))) << r.name;
            told = answerer.texts;
        } else if (r.road == Road::Encrypt) {
            told = triggerProjectMenuEntry(*window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret")));
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/prj.data"))) << r.name;
            // The repository beside the archive is named as in clear, as for every protection.
            told.removeAll(kInClear + QStringLiteral(".git/ (a folder of %1 files)").arg(filesOf(folder + QStringLiteral("/.git")).size()));
        } else {
            written = folder + QStringLiteral("-moved");
            ModalAnswerer answerer(projectDialogAnswer(written, QString()));
            window->findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
            told = answerer.texts;
            EXPECT_EQ(window->project()->folder, written + QLatin1Char('/')) << r.name;
            EXPECT_FALSE(QFileInfo::exists(folder)) << r.name << ": the folder went whole";
        }
        EXPECT_EQ(said(told), std::string()) << r.name;
        EXPECT_EQ(ProjectIdentity::read(written), mark) << r.name << ": the folder has the project's mark back";
        if (r.road != Road::Encrypt) {
            for (const char *block : {"Edit1", r.road == Road::CloseYes ? "Edit1" : "Edit2"})
                EXPECT_TRUE(QFileInfo::exists(written + QStringLiteral("/PLC_0/FB/%1.info").arg(QLatin1String(block))))
                    << r.name << ": " << block;
        }
        if (window->project()) {
            EXPECT_TRUE(window->closeProject(false)) << r.name;
        }
    }
}

// A project's mark lost or damaged while the project is open, and once before the open: Ctrl+S of a new block
// saves into the folder that holds the project as the IDE left it and puts the mark back in place of a file
// that is no mark; a folder, a link or a named pipe at the mark's name is left as it is, and the save says
// so. Another project's mark there, or the project's own folder without its mark but with a project file
// changed since, is refused with words saying which, and keeps every byte.
TEST_F(ProjectFolderRoads, CtrlSOfAProjectWhoseMarkWasLostOrDamagedSaysWhichItIs)
{
    const QString elsewhere = box.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    enum class Outcome { SavedAndMarked, SavedMarkLeft, Refused };
    const struct
    {
        const char *name;
        std::function<bool(const QString &mark)> damage;
        Outcome outcome;
        const char *told; // a word of the box shown
        bool beforeOpen = false;
    } cases[] = {
        {"removed", [](const QString &mark) { return QFile::remove(mark); }, Outcome::SavedAndMarked, nullptr},
        {"emptied", [](const QString &mark) { return writeBytes(mark, QByteArray()); }, Outcome::SavedAndMarked, nullptr},
        {"overwritten with other text", [](const QString &mark) { return writeBytes(mark, "# a note\n"); },
         Outcome::SavedAndMarked, nullptr},
        {"its id followed by junk", [](const QString &mark) { return writeBytes(mark, bytesOf(mark).trimmed() + "junk\n"); },
         Outcome::SavedAndMarked, nullptr},
        {"unreadable", [](const QString &mark) { return writeBytes(mark, "x") && ::chmod(QFile::encodeName(mark).constData(), 0) == 0; },
         Outcome::SavedAndMarked, nullptr},
        {"emptied before the open", [](const QString &mark) { return writeBytes(mark, QByteArray()); },
         Outcome::SavedAndMarked, nullptr, true},
        {"a folder", [](const QString &mark) { return QFile::remove(mark) && QDir().mkdir(mark); }, Outcome::SavedMarkLeft,
         "is a folder"},
        {"a link to the mark of a copy elsewhere",
         [&](const QString &mark) {
             const QString copy = elsewhere + QLatin1Char('/') + ProjectIdentity::fileName();
             return QFile::rename(mark, copy) && QFile::link(copy, mark);
         },
         Outcome::SavedMarkLeft, "is a link"},
        {"a named pipe", [](const QString &mark) { return QFile::remove(mark) && ::mkfifo(QFile::encodeName(mark).constData(), 0644) == 0; },
         Outcome::SavedMarkLeft, "is a named pipe"},
        {"another project's id", [](const QString &mark) { return writeBytes(mark, ProjectIdentity::newId().toLatin1() + '\n'); },
         Outcome::Refused, "holds another project"},
        {"removed, the project file changed by another program",
         [](const QString &mark) {
             const QString file = QFileInfo(mark).path() + QStringLiteral("/PRJ/Project.xml");
             return QFile::remove(mark) && writeBytes(file, bytesOf(file) + "<!-- another branch -->\n");
         },
         Outcome::Refused, "lost the project's mark (it holds no mark"},
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString folder = box.filePath(QStringLiteral("marked-%1").arg(++number));
        const QString markFile = folder + QLatin1Char('/') + ProjectIdentity::fileName();
        ASSERT_TRUE(saveMotorProject(folder)) << c.name;
        const QString mark = ProjectIdentity::read(folder);
        if (c.beforeOpen) {
            ASSERT_TRUE(c.damage(markFile)) << c.name;
        }
        MainWindow window;
        window.show();
        ASSERT_EQ(openThroughMenu(window, folder), QStringList()) << c.name;
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString())) << c.name;
        if (!c.beforeOpen) {
            ASSERT_TRUE(c.damage(markFile)) << c.name;
        }
        struct stat damaged {};
        (void)::lstat(QFile::encodeName(markFile).constData(), &damaged);
        const std::map<QString, QByteArray> before = c.outcome == Outcome::Refused ? folderFiles(folder) : std::map<QString, QByteArray>();
        const QStringList told = ctrlSAnswered(window, answerWith(QDialogButtonBox::No));
        if (c.outcome == Outcome::Refused) {
            ASSERT_EQ(told.size(), 1) << c.name << ": " << said(told);
            EXPECT_TRUE(told.first().contains(QLatin1String(c.told))) << c.name << ": " << said(told);
            EXPECT_EQ(folderFiles(folder), before) << c.name << ": the folder keeps every byte";
            EXPECT_TRUE(window.closeProject(false)) << c.name;
            continue;
        }
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/Edit1.info"))) << c.name;
        if (c.outcome == Outcome::SavedAndMarked) {
            EXPECT_EQ(said(told), std::string()) << c.name;
            const QString now = ProjectIdentity::read(folder);
            EXPECT_FALSE(now.isEmpty()) << c.name;
            EXPECT_EQ(now == mark, !c.beforeOpen) << c.name << ": the mark the project was opened with";
        } else {
            ASSERT_EQ(told.size(), 1) << c.name << ": " << said(told);
            EXPECT_TRUE(told.first().contains(QStringLiteral("could not take the project's mark back"))
                        && told.first().contains(QLatin1String(c.told)) && told.first().contains(markFile))
                << c.name << ": " << said(told);
            struct stat left {};
            ASSERT_EQ(::lstat(QFile::encodeName(markFile).constData(), &left), 0) << c.name;
            EXPECT_EQ(left.st_ino, damaged.st_ino) << c.name << ": it is left as it was";
            EXPECT_EQ(left.st_mode & S_IFMT, damaged.st_mode & S_IFMT) << c.name;
        }
        // Without its mark the folder is known as the project's own, not by its likeness: a cp -a copy of it put
        // back (which keeps when each file was written) is saved into and marked, another project of the same
        // shape, its project file alike byte for byte but written at another time, is refused.
        ASSERT_TRUE(shellRan(QStringLiteral("cp -a '%1' '%1-copy' && rm -rf '%1-copy/%2' && mv '%1' '%1-away' && mv '%1-copy' '%1'")
                                 .arg(folder, ProjectIdentity::fileName())))
            << c.name;
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit2"), fbs->pathPrefix(), 1, QString())) << c.name;
        EXPECT_EQ(said(ctrlSAnswered(window, answerWith(QDialogButtonBox::No))), std::string()) << c.name << ": the copy put back";
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/Edit2.info"))) << c.name;
        EXPECT_EQ(ProjectIdentity::read(folder), window.project()->folderMark()->id) << c.name;
        ASSERT_TRUE(shellRan(QStringLiteral("cp -a '%1' '%1-other' && rm -rf '%1-other/%2' && touch -d '1 hour ago' '%1-other/PRJ/Project.xml' "
                                            "&& mv '%1' '%1-away2' && mv '%1-other' '%1'")
                                 .arg(folder, ProjectIdentity::fileName())))
            << c.name;
        const std::map<QString, QByteArray> theirs = folderFiles(folder);
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit3"), fbs->pathPrefix(), 1, QString())) << c.name;
        const QStringList refused = ctrlSAnswered(window, answerWith(QDialogButtonBox::No));
        EXPECT_TRUE(refused.size() == 1 && refused.first().contains(QStringLiteral("holds another project without this project's mark")))
            << c.name << ": " << said(refused);
        EXPECT_EQ(folderFiles(folder), theirs) << c.name;
        EXPECT_TRUE(window.closeProject(false)) << c.name;
    }
}

// The tree's Change password/encrypt of a project whose HMI could not be read: its archive takes the HMI as
// it lies, the unread block and the user's files inside the project's folders, and none of them is left in
// clear beside it; the user's entries beside the project's own stay as they were, and a hidden file and a
// link, which the archive cannot hold, are named and stay where they lie. Opened again with the password the
// HMI is the same read-only one; Ctrl+S and a move through Project Settings keep all of it in the archive.
TEST_F(ProjectFolderRoads, ProtectingAProjectPacksEveryFileItKeeps)
{
    const QString source = receivedProject(QStringLiteral("received"));
    const auto [inside, beside] = splitAtTop(filesOf(source));
    ASSERT_TRUE(writeBytes(source + QStringLiteral("PLC_0/.mine"), "hidden"));
    ASSERT_TRUE(QFile::link(QStringLiteral("Pump.st.orig"), source + QStringLiteral("PLC_0/FB/orig.lnk")));
    // The user's entries beside the project: a repository's history holds the project's files in clear.
    ASSERT_TRUE(writeBytes(source + QStringLiteral(".git/config"), "[core]"));
    ASSERT_TRUE(writeBytes(source + QStringLiteral(".git/objects/ab/cdef"), "FUNCTION_BLOCK Pump"));
    ASSERT_TRUE(writeBytes(source + QStringLiteral("run.sh"), "#!/bin/sh"));
    MainWindow window;
    openReceived(window, source);
    const QStringList told = triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret")));
    ASSERT_EQ(told.size(), 2) << said(told);
    EXPECT_TRUE(told.first().endsWith(QStringLiteral(":\nPLC_0/.mine\nPLC_0/FB/orig.lnk"))) << said(told);
    EXPECT_EQ(told.last(), kInClear + QStringLiteral(".git/ (a folder of 2 files)\nmanuals/ (a folder of 1 files)\nnotes.txt\nrun.sh"));
    const QString archive = source + QStringLiteral("prj.data");
    EXPECT_EQ(lostFiles(inside, filesOfArchive(archive, QStringLiteral("secret"))), QStringList());
    EXPECT_EQ(filesOfArchive(archive, QStringLiteral("secret")).count(QStringLiteral("PLC_0/FB/orig.lnk")), 0u);
    EXPECT_EQ(QFileInfo(source + QStringLiteral("PLC_0/FB/orig.lnk")).symLinkTarget(), source + QStringLiteral("PLC_0/FB/Pump.st.orig"));
    // The link leads into the archive now, so it names no file in clear.
    EXPECT_EQ(pathsOf(filesOf(source)),
              (QStringList{".git/config", ".git/objects/ab/cdef", "PLC_0/.mine", "manuals/drive.pdf", "notes.txt", "prj.data", "run.sh"}));
    EXPECT_EQ(lostFiles(beside, filesOf(source)), QStringList());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(lostFiles(inside, filesOfArchive(archive, QStringLiteral("secret"))), QStringList());
    EXPECT_TRUE(window.closeProject(false));

    MainWindow reopened;
    const QString again = openWithPassword(reopened, source, QStringLiteral("secret")).join(QLatin1Char('\n'));
    ASSERT_TRUE(reopened.project());
    EXPECT_TRUE(again.contains(QStringLiteral("The HMI of PLC_0 could not be read"))) << again.toStdString();
    fbs = reopened.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit2"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(reopened), QStringList());
    const std::map<QString, QByteArray> saved = filesOfArchive(archive, QStringLiteral("secret"));
    EXPECT_EQ(lostFiles(inside, saved), QStringList());
    EXPECT_TRUE(saved.count(QStringLiteral("PLC_0/FB/Edit2.info")));
    const QString moved = box.filePath(QStringLiteral("Moved"));
    {
        ModalAnswerer answerer(projectDialogAnswer(moved, QString()));
        reopened.findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
        EXPECT_EQ(answerer.texts, QStringList());
    }
    EXPECT_EQ(lostFiles(inside, filesOfArchive(moved + QStringLiteral("/prj.data"), QStringLiteral("secret"))), QStringList());
    EXPECT_TRUE(reopened.closeProject(false));
}

// The tree's Change password/encrypt of a project whose block folder is a relative link to a shared one
// (PLC_0/FB -> ../../sharedFB): the archive holds the blocks, and a box names the shared folder, which still
// holds them in clear, with the link that led there and its count of files; opened with the password the project
// has its blocks.
TEST_F(ProjectFolderRoads, AProtectionNamesTheSharedBlockFolderThatStaysInClear)
{
    const QString root = box.filePath(QStringLiteral("protect-linked"));
    const QString folder = root + QStringLiteral("/project/");
    const QString shared = root + QStringLiteral("/sharedFB");
    ASSERT_TRUE(copyFolderFiles(m_original, folder));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral("PLC_0/FB"), shared));
    ASSERT_EQ(::symlink("../../sharedFB", QFile::encodeName(folder + QStringLiteral("PLC_0/FB")).constData()), 0);
    const std::map<QString, QByteArray> blocks = filesOf(shared);
    ASSERT_TRUE(blocks.count(QStringLiteral("Pump.info")));
    {
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        ASSERT_EQ(openThroughMenu(window, folder), QStringList());
        const QStringList told = triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret")));
        EXPECT_EQ(told, QStringList{QStringLiteral("Save Project|The project is protected now, but these folders out of its "
                                                   "folder, which folders of the project were links to, still hold its files "
                                                   "in clear, unprotected; its archive holds them too:\n%1 (PLC_0/FB led there; "
                                                   "a folder of %2 files)")
                                        .arg(shared)
                                        .arg(blocks.size())});
        const std::map<QString, QByteArray> archived = filesOfArchive(folder + QStringLiteral("prj.data"), QStringLiteral("secret"));
        for (const auto &[file, bytes] : blocks)
            EXPECT_TRUE(archived.count(QStringLiteral("PLC_0/FB/") + file) && archived.at(QStringLiteral("PLC_0/FB/") + file) == bytes) << file.toStdString();
        EXPECT_EQ(filesOf(shared), blocks);
        EXPECT_TRUE(window.closeProject(false));
    }
    MainWindow reopened;
    const QStringList opened = openWithPassword(reopened, folder, QStringLiteral("secret"));
    ASSERT_TRUE(reopened.project()) << said(opened);
    EXPECT_TRUE(reopened.project()->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/Pump")));
    EXPECT_TRUE(reopened.closeProject(false));
}

// A protection round trip through the window: the tree's Change password/encrypt, the project closed, File > Open
// with the password, then Decrypt, or Save As into another folder and Decrypt there. Every entry of the folder comes
// back with its kind, mode, owner, bytes and link text: the user's private file of another account, a script with
// its x bit, the HMI's services.json that holds the broker's password, the user's owner-only folder with a file
// every account could read elsewhere, and folders of the project's own shut to others.
TEST_F(ProjectFolderRoads, AProtectionRoundTripKeepsEveryFilesModeAndOwner)
{
    const QuorvantisTest::OtherAccount other;
    const auto machinery = [](const QString &relative) {
        return relative.startsWith(ProjectInventory::backupFolderName()) || relative == ProjectIdentity::fileName()
               || ProjectSaveSwap::isSaveTurnName(relative);
    };
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Save As, then Decrypt" : "Decrypt");
        const QString source = receivedProject(saveAs ? QStringLiteral("round-copy") : QStringLiteral("round"));
        const struct
        {
            const char *file;
            mode_t mode;
        } private_[] = {{"PLC_0/notes.txt", 0600}, {"PLC_0/run.sh", 0755}, {"PLC_0/HMI/services.json", 0600},
                        {"GLOBAL/wiring.txt", 0640}, {"PLC_0/private/keys.txt", 0644}, {"PLC_0/private", 0700}, {"GLOBAL", 0750}, {"PRJ", 0750}};
        ASSERT_TRUE(writeBytes(source + QStringLiteral("PLC_0/notes.txt"), "the user's private notes"));
        ASSERT_TRUE(writeBytes(source + QStringLiteral("PLC_0/private/keys.txt"), "the user's keys"));
        ASSERT_TRUE(writeBytes(source + QStringLiteral("PLC_0/run.sh"), "#!/bin/sh\n"));
        ASSERT_TRUE(QFileInfo::exists(source + QStringLiteral("PLC_0/HMI/services.json")));
        for (const auto &entry : private_) {
            ASSERT_EQ(::chmod(QFile::encodeName(source + QLatin1String(entry.file)).constData(), entry.mode), 0) << entry.file;
        }
        if (other.available()) {
            ASSERT_EQ(::chown(QFile::encodeName(source + QStringLiteral("PLC_0/notes.txt")).constData(), other.uid(), other.gid()), 0);
        }
        const std::map<QString, QString> before = folderShapes(source, machinery);
        {
            MainWindow window;
            openReceived(window, source);
            triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret")));
            ASSERT_TRUE(QFileInfo::exists(source + QStringLiteral("prj.data")));
            EXPECT_TRUE(window.closeProject(false));
        }
        MainWindow window;
        const QStringList opened = openWithPassword(window, source, QStringLiteral("secret"));
        ASSERT_TRUE(window.project()) << said(opened);
        QString folder = source;
        if (saveAs) {
            ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("RoundCopy")));
            window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
            folder = box.filePath(QStringLiteral("RoundCopy")) + QLatin1Char('/');
            ASSERT_EQ(window.project()->folder, folder) << said(answerer.texts);
        }
        EXPECT_EQ(triggerProjectMenuEntry(window, QStringLiteral("Decrypt\u200c"), passwordAnswer(QStringLiteral("secret"))),
                  QStringList());
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save ? "after the next Ctrl+S" : "after the Decrypt");
            const std::map<QString, QString> now = folderShapes(folder, machinery);
            for (const auto &[path, shape] : before)
                EXPECT_EQ(now.count(path) ? now.at(path) : QStringLiteral("absent"), shape) << "at " << path.toStdString();
            for (const auto &[path, shape] : now)
                EXPECT_TRUE(before.count(path)) << "new: " << path.toStdString() << " " << shape.toStdString();
            if (!save) {
                EXPECT_EQ(saveWithCtrlS(window), QStringList());
            }
        }
        EXPECT_TRUE(window.closeProject(false));
    }
}

// Names typed into Save As and Project Settings keys by key, hyphens among them, name the project's new folder
// as typed.
TEST_F(ProjectFolderRoads, SaveAsAndProjectSettingsTakeTheNameAsTyped)
{
    const QString folder = box.filePath(QStringLiteral("typed"));
    ASSERT_TRUE(saveMotorProject(folder));
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    const struct
    {
        const char *action;
        const char *typed;
    } roads[] = {{"actionSaveAsPrj", "S-HEAD-saveas-1"}, {"actionProject_Settings", "S-HEAD-moved-1"}};
    for (const auto &r : roads) {
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *dialog = qobject_cast<NewProjcetDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->setFolder(r.action == std::string("actionSaveAsPrj") ? box.path() : window.project()->folder);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditname"));
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Delete);
            QTest::keyClicks(name, QLatin1String(r.typed));
            EXPECT_EQ(name->text(), QLatin1String(r.typed)) << r.action;
            QTimer::singleShot(0, dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), &QPushButton::click);
        });
        window.findChild<QAction *>(QLatin1String(r.action))->trigger();
        EXPECT_EQ(said(answerer.texts), std::string()) << r.action;
        EXPECT_EQ(window.project()->folder, box.filePath(QLatin1String(r.typed)) + QLatin1Char('/')) << r.action;
        EXPECT_TRUE(ProjectMag::holdsSavedProject(box.filePath(QLatin1String(r.typed)))) << r.action;
    }
    EXPECT_TRUE(window.closeProject(false));
}

// A new project's folders, the type folders among them, are made as any folder is under the umask: 0755 under
// 0022, 0750 under 0027; none is shut to the account alone.
TEST_F(ProjectFolderRoads, ANewProjectsFoldersTakeTheUmasksMode)
{
    // The type editors, as the IDE's start installs them, write the type folders.
    installVariableFrames();
    for (const mode_t mask : {mode_t(0022), mode_t(0027)}) {
        const mode_t before = ::umask(mask);
        const QString name = QStringLiteral("new-%1").arg(mask, 0, 8);
        const QString folder = box.filePath(name);
        MainWindow window;
        window.show();
        {
            ModalAnswerer answerer(projectDialogAnswer(box.path(), name));
            window.findChild<QAction *>(QStringLiteral("actionNFile"))->trigger();
        }
        ASSERT_TRUE(window.project());
        {
            ModalAnswerer answerer([](QWidget *modal) {
                auto *dialog = qobject_cast<addPLCDialog *>(modal);
                if (!dialog) {
                    modal->close();
                    return;
                }
                dialog->deviceTree()->setCurrentItem(dialog->deviceTree()->topLevelItem(0)->child(0));
                QMetaObject::invokeMethod(dialog, "accept");
            });
            window.projectTreeOfProject()->addNewDevice();
        }
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        EXPECT_TRUE(window.closeProject(false));
        ::umask(before);
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/enumType")).isDir() && QFileInfo(folder + QStringLiteral("/structType")).isDir());
        QStringList other;
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat status {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
            if ((status.st_mode & 07777) != (0777 & ~mask))
                other.append(QStringLiteral("%1 %2").arg(QDir(folder).relativeFilePath(path)).arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')));
        }
        EXPECT_EQ(other.join(QStringLiteral(", ")).toStdString(), std::string()) << "umask " << std::oct << mask;
    }
    uninstallVariableFrames();
}

// The tree's Change password/encrypt and Decrypt write the folder on the save's worker, as Ctrl+S does: held
// there, the window's timers go on and a key pressed meanwhile is dropped (no Ctrl+S starts a second save); once
// written, the status bar says what became of the protection.
TEST_F(ProjectFolderRoads, EncryptAndDecryptWriteOnTheWorkerWithTheWindowDrawnAndSaySo)
{
    const QString folder = receivedProject(QStringLiteral("protect-on-worker"));
    MainWindow window;
    openReceived(window, folder);
    for (const bool encrypt : {true, false}) {
        const char *road = encrypt ? "Encrypt" : "Decrypt";
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        QSemaphore ticked;
        std::atomic<bool> onWindowThread{false};
        std::atomic<int> ticksWhileHeld{-1};
        ProjectSaveSwap::setStepHook([&](int step) {
            if (step != -1)
                return;
            onWindowThread = QThread::currentThread() == qApp->thread();
            const int before = ticks;
            // The window's thread presses Ctrl+S, and ticks, while the save waits here.
            QMetaObject::invokeMethod(&window, [&] {
                QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
                ticked.release();
            }, Qt::QueuedConnection);
            (void)ticked.tryAcquire(1, 10000);
            QThread::msleep(100);
            ticksWhileHeld = ticks - before;
        });
        const QStringList told = triggerProjectMenuEntry(window, encrypt ? QStringLiteral("Change password/encrypt") : QStringLiteral("Decrypt\u200c"),
                                                         passwordAnswer(QStringLiteral("secret")));
        ProjectSaveSwap::setStepHook({});
        ticker.stop();
        EXPECT_FALSE(onWindowThread) << road;
        EXPECT_GT(ticksWhileHeld, 2) << road << ": the window's timers ran while the folder was written";
        EXPECT_FALSE(window.project()->backgroundSaveRunning()) << road << ": the Ctrl+S pressed meanwhile was dropped";
        // The user's entries beside the archive are named as in clear, as for every protection.
        EXPECT_EQ(said(told), encrypt ? said({kInClear + QStringLiteral("manuals/ (a folder of 1 files)\nnotes.txt")}) : std::string()) << road;
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("prj.data")), encrypt) << road;
        EXPECT_EQ(window.statusBar()->currentMessage(), encrypt ? QStringLiteral("The project is protected with its password now.")
                                                               : QStringLiteral("The project's password protection was taken away."))
            << road;
    }
    // An empty password protects nothing: no word says it does.
    window.statusBar()->clearMessage();
    EXPECT_EQ(said(triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QString()))), std::string());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("prj.data")));
    EXPECT_EQ(window.statusBar()->currentMessage(), QString());
    EXPECT_TRUE(window.closeProject(false));
}

// The project's own top folders shut to others by the user (GLOBAL and PLC_0 0750, PLC_0/FB 0700, PRJ 0750;
// PLC_0 another account's), under umasks 0022, 0077 and 0002: the tree's Change password/encrypt, File > Open
// with the password and Decrypt, then Ctrl+S, leave every folder the project folder holds with its mode and
// owner, whatever the umask would give a folder made anew.
TEST_F(ProjectFolderRoads, EncryptOpenAndDecryptKeepTheProjectsOwnFoldersModesUnderEveryUmask)
{
    const struct
    {
        const char *folder;
        mode_t mode;
    } shut[] = {{"GLOBAL", 0750}, {"PLC_0", 0750}, {"PLC_0/FB", 0700}, {"PRJ", 0750}};
    // PLC_0 another account's (a group's shared folder), where there is one to give it to.
    const QuorvantisTest::OtherAccount account;
    for (const mode_t mask : {mode_t(0022), mode_t(0077), mode_t(0002)}) {
        const std::string at = QStringLiteral("umask %1").arg(mask, 4, 8, QLatin1Char('0')).toStdString();
        const QString folder = receivedProject(QStringLiteral("shut-%1").arg(mask, 0, 8));
        for (const auto &entry : shut) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder + QLatin1String(entry.folder)).constData(), entry.mode), 0) << entry.folder;
        }
        if (account.available()) {
            ASSERT_EQ(::chown(QFile::encodeName(folder + QStringLiteral("PLC_0")).constData(), account.uid(), account.gid()), 0);
        }
        std::map<QString, QString> owners;
        for (const auto &entry : shut)
            owners[QLatin1String(entry.folder)] = entryShape(folder + QLatin1String(entry.folder)).section(QLatin1Char(' '), 2, 2);
        const mode_t before = ::umask(mask);
        const auto modesKept = [&](const char *road) {
            QStringList other;
            for (const auto &entry : shut) {
                const QString shape = entryShape(folder + QLatin1String(entry.folder));
                const QString kept = QStringLiteral("folder %1 %2 ").arg(entry.mode, 4, 8, QLatin1Char('0')).arg(owners[QLatin1String(entry.folder)]);
                if (shape.startsWith(QStringLiteral("folder ")) && !shape.startsWith(kept))
                    other.append(QStringLiteral("%1: %2").arg(QLatin1String(entry.folder), shape));
            }
            EXPECT_EQ(other.join(QStringLiteral(", ")).toStdString(), std::string()) << at << ", " << road;
        };
        {
            MainWindow window;
            openReceived(window, folder);
            triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret")));
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("prj.data"))) << at;
            modesKept("Encrypt");
            EXPECT_TRUE(window.closeProject(false)) << at;
        }
        MainWindow window;
        const QStringList opened = openWithPassword(window, folder, QStringLiteral("secret"));
        ASSERT_TRUE(window.project()) << at << ": " << said(opened);
        modesKept("File > Open with the password");
        EXPECT_EQ(said(triggerProjectMenuEntry(window, QStringLiteral("Decrypt\u200c"), passwordAnswer(QStringLiteral("secret")))),
                  std::string()) << at;
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("prj.data"))) << at;
        for (const auto &entry : shut) {
            EXPECT_TRUE(QFileInfo(folder + QLatin1String(entry.folder)).isDir()) << at << ": " << entry.folder;
        }
        modesKept("Decrypt");
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << at;
        modesKept("Ctrl+S after the Decrypt");
        EXPECT_TRUE(window.closeProject(false)) << at;
        ::umask(before);
    }
}

// The empty folders of a protected project's user folders, with their modes, inside the project's own folders
// (which its archive holds) and beside them (in clear beside the archive): the tree's Change password/encrypt
// packs those inside, and Save As (onto this disk and another), a move onto another disk, Ctrl+S and
// File > Export Project Package make every one of them again wherever the project goes; Decrypt there, or the
// package unpacked, gives each back in clear with its mode.
TEST_F(ProjectFolderRoads, AProtectedProjectsEmptyFoldersGoWhereverItGoes)
{
    const QString password = QStringLiteral("secret");
    const struct
    {
        const char *folder;
        mode_t mode;
    } empties[] = {{"PLC_0/docs/empty", 0700}, {"GLOBAL/spare", 0750}, {"PLC_0/FB/old", 0755}, {"drawings/old", 0700}, {"spare", 0755}};
    // Hidden ones, which no archive holds: a repository's beside the archive, one inside the project's folders.
    const struct
    {
        const char *folder;
        mode_t mode;
    } hiddenEmpties[] = {{".git/refs/tags", 0750}, {".git/objects/info", 0755}, {"PLC_0/.cache/empty", 0700}, {"PLC_0/docs/.trash", 0700}};
    const QString source = receivedProject(QStringLiteral("empty-folders"));
    // Hidden files beside them, which go beside the archive wherever the project goes, and are named.
    for (const char *hidden : {".git/HEAD", "PLC_0/.mine"})
        ASSERT_TRUE(writeBytes(source + QLatin1String(hidden), hidden));
    const std::string hiddenNamed = "Save Project|A protected project's archive holds no hidden files nor links: these files "
                                    "of the project are not in it and lie beside it in clear, unprotected:\n"
                                    "PLC_0/.mine\n.git/ (a hidden folder of 1 files)";
    std::map<QString, QString> shapes;
    std::map<QString, QString> hiddenShapes;
    for (const auto &empty : empties) {
        const QString path = source + QLatin1String(empty.folder);
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), empty.mode), 0);
        shapes[QLatin1String(empty.folder)] = entryShape(path);
    }
    for (const auto &empty : hiddenEmpties) {
        const QString path = source + QLatin1String(empty.folder);
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), empty.mode), 0);
        hiddenShapes[QLatin1String(empty.folder)] = entryShape(path);
    }
    {
        MainWindow window;
        openReceived(window, source);
        triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(password));
        ASSERT_TRUE(QFileInfo::exists(source + QStringLiteral("prj.data")));
        EXPECT_TRUE(window.closeProject(false));
    }
    const QStringList archived = listArchiveEntries(source + QStringLiteral("prj.data"), password);
    for (const char *inside : {"PLC_0/docs/empty/", "GLOBAL/spare/", "PLC_0/FB/old/"})
        EXPECT_TRUE(archived.contains(QLatin1String(inside))) << inside << " not in " << archived.join(' ').toStdString();
    for (const char *beside : {"drawings/old", "spare"})
        EXPECT_EQ(entryShape(source + QLatin1String(beside)).toStdString(), shapes[QLatin1String(beside)].toStdString()) << beside;
    for (const auto &[folder, shape] : hiddenShapes)
        EXPECT_EQ(entryShape(source + folder).toStdString(), shape.toStdString()) << "after the protection: " << folder.toStdString();
    SmallDisk otherDisk(qint64(256) << 20);
    if (!otherDisk.mounted())
        std::fprintf(stderr, "the roads onto another disk are skipped: no tmpfs could be mounted (root only)\n");
    enum class Road { SaveAs, SaveAsOntoAnotherDisk, MoveOntoAnotherDisk, CtrlS, Export };
    const struct
    {
        const char *name;
        Road road;
    } roads[] = {{"Save As", Road::SaveAs},
                 {"Save As onto another disk", Road::SaveAsOntoAnotherDisk},
                 {"a move onto another disk", Road::MoveOntoAnotherDisk},
                 {"Ctrl+S", Road::CtrlS},
                 {"Export", Road::Export}};
    int number = 0;
    for (const auto &road : roads) {
        const bool elsewhere = road.road == Road::SaveAsOntoAnotherDisk || road.road == Road::MoveOntoAnotherDisk;
        if (elsewhere && !otherDisk.mounted())
            continue;
        SCOPED_TRACE(road.name);
        const QString name = QStringLiteral("road-%1").arg(++number);
        const QString protectedFolder = box.filePath(name) + QLatin1Char('/');
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QDir::cleanPath(source), QDir::cleanPath(protectedFolder)}), 0);
        MainWindow window;
        ASSERT_TRUE(window.project() == nullptr);
        openWithPassword(window, protectedFolder, password);
        ASSERT_TRUE(window.project());
        QString landed = protectedFolder;
        if (road.road == Road::Export) {
            const QString package = box.filePath(name + QStringLiteral(".QvProjzip"));
            landed = box.filePath(name + QStringLiteral("-imported/"));
            exportThroughMenu(window, package);
            ASSERT_TRUE(extractAndClean(package, landed, password));
        } else if (road.road == Road::CtrlS) {
            SubsManager *fbs = window.project()->plcs.front()->getFBs();
            ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
            EXPECT_EQ(saveWithCtrlS(window), QStringList());
        } else {
            const bool move = road.road == Road::MoveOntoAnotherDisk;
            const QString parent = elsewhere ? otherDisk.path() : box.path();
            landed = parent + QLatin1Char('/') + name + QStringLiteral("-copy/");
            ModalAnswerer answerer(move ? projectDialogAnswer(QDir::cleanPath(landed), QString())
                                        : projectDialogAnswer(parent, name + QStringLiteral("-copy")));
            window.findChild<QAction *>(move ? QStringLiteral("actionProject_Settings") : QStringLiteral("actionSaveAsPrj"))->trigger();
            EXPECT_EQ(said(answerer.texts), hiddenNamed);
            ASSERT_EQ(window.project()->folder, landed);
            EXPECT_EQ(QFileInfo::exists(protectedFolder), !move);
        }
        const auto hiddenEmptiesThere = [&](const char *when) {
            for (const auto &[folder, shape] : hiddenShapes)
                EXPECT_EQ(entryShape(landed + folder).toStdString(), shape.toStdString()) << when << ": " << folder.toStdString();
        };
        if (road.road != Road::Export) {
            hiddenEmptiesThere("beside the archive");
            const QStringList packed = listArchiveEntries(landed + QStringLiteral("prj.data"), password);
            for (const char *inside : {"PLC_0/docs/empty/", "GLOBAL/spare/", "PLC_0/FB/old/"})
                EXPECT_TRUE(packed.contains(QLatin1String(inside))) << inside << " not in " << packed.join(' ').toStdString();
            EXPECT_EQ(triggerProjectMenuEntry(window, QStringLiteral("Decrypt\u200c"), passwordAnswer(password)), QStringList());
            EXPECT_FALSE(QFileInfo::exists(landed + QStringLiteral("prj.data")));
        }
        for (const auto &[folder, shape] : shapes)
            EXPECT_EQ(entryShape(landed + folder).toStdString(), shape.toStdString()) << folder.toStdString();
        // The export's package holds no hidden entry: it names them instead.
        if (road.road != Road::Export)
            hiddenEmptiesThere("after the Decrypt");
        EXPECT_TRUE(window.closeProject(false));
    }
}

// A user's files whose names hold ':' (a character of a name like any other here) inside a protected project's
// folders: the tree's Change password/encrypt packs them, File > Open with the password opens the project again,
// and the turn's backup, File > Export Project Package, Save As and Decrypt there give each back with its bytes.
// A name every archive's reader refuses (a drive's form, ':' first) beside the archive goes into no archive: the
// Save As and the export that would pack it are refused, naming it and why, and write nothing.
TEST_F(ProjectFolderRoads, UsersFilesWithAColonInTheirNamesGoThroughEveryRoadOfTheArchive)
{
    const QString password = QStringLiteral("secret");
    const QString source = receivedProject(QStringLiteral("colons"));
    const QStringList odd{"PLC_0/a:b.txt", "PLC_0/FB/:spare", "GLOBAL/notes:", "PLC_0/C:x", "PLC_0/docs/C:/plan"};
    for (const QString &file : odd)
        ASSERT_TRUE(writeBytes(source + file, file.toUtf8()));
    {
        MainWindow window;
        openReceived(window, source);
        triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(password));
        ASSERT_TRUE(QFileInfo::exists(source + QStringLiteral("prj.data")));
        EXPECT_TRUE(window.closeProject(false));
    }
    const auto holdsEach = [&odd](const std::map<QString, QByteArray> &files, const char *where) {
        for (const QString &file : odd)
            EXPECT_EQ(files.count(file) ? files.at(file) : QByteArray("absent"), file.toUtf8()) << where << ": " << file.toStdString();
    };
    holdsEach(filesOfArchive(source + QStringLiteral("prj.data"), password), "the archive");
    {
        MainWindow window;
        const QStringList opened = openWithPassword(window, source, password);
        ASSERT_TRUE(window.project()) << said(opened);
        const QString turn = box.filePath(QStringLiteral("colons-turn.prj.data"));
        ASSERT_TRUE(snapshotToArchive(window.project(), turn));
        window.project()->waitForHeldSave();
        holdsEach(filesOfArchive(turn, password), "the turn's backup");
        const QString package = box.filePath(QStringLiteral("colons.QvProjzip"));
        EXPECT_EQ(exportThroughMenu(window, package), QStringList{"Information|Project package exported successfully:\n" + package});
        const QString unpacked = box.filePath(QStringLiteral("colons-unpacked/"));
        ASSERT_TRUE(extractAndClean(package, unpacked, password));
        holdsEach(filesOf(unpacked), "the package unpacked");
        const QString copy = box.filePath(QStringLiteral("ColonsCopy/"));
        {
            ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("ColonsCopy")));
            window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
            EXPECT_EQ(said(answerer.texts), std::string());
        }
        ASSERT_EQ(window.project()->folder, copy);
        holdsEach(filesOfArchive(copy + QStringLiteral("prj.data"), password), "Save As's archive");
        EXPECT_EQ(triggerProjectMenuEntry(window, QStringLiteral("Decrypt\u200c"), passwordAnswer(password)), QStringList());
        holdsEach(filesOf(copy), "Decrypt");
        EXPECT_TRUE(window.closeProject(false));
    }
    const struct
    {
        const char *file;
        const char *why;
    } refused[] = {{"C:x", "it begins with a drive (C:)"}, {":notes", "it begins with ':'"}};
    for (const auto &name : refused) {
        SCOPED_TRACE(name.file);
        ASSERT_TRUE(writeBytes(source + QLatin1String(name.file), "beside the archive"));
        MainWindow window;
        const QStringList opened = openWithPassword(window, source, password);
        ASSERT_TRUE(window.project()) << said(opened);
        const QString refusal = QStringLiteral("%1: an archive cannot hold this name, %2").arg(QLatin1String(name.file), QLatin1String(name.why));
        QStringList told;
        {
            ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("RefusedCopy")));
            window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
            told = answerer.texts;
        }
        EXPECT_TRUE(said(told).find(refusal.toStdString()) != std::string::npos) << said(told);
        EXPECT_EQ(window.project()->folder, source);
        EXPECT_FALSE(QFileInfo::exists(box.filePath(QStringLiteral("RefusedCopy/prj.data"))));
        const QString package = box.filePath(QStringLiteral("refused.QvProjzip"));
        told = exportThroughMenu(window, package);
        EXPECT_TRUE(said(told).find(refusal.toStdString()) != std::string::npos) << said(told);
        EXPECT_FALSE(QFileInfo::exists(package));
        holdsEach(filesOfArchive(source + QStringLiteral("prj.data"), password), "the archive after the refusals");
        EXPECT_TRUE(window.closeProject(false));
        ASSERT_TRUE(QFile::remove(source + QLatin1String(name.file)));
    }
}

// A user's file inside the project's folders removed by hand while the project is open: the tree's
// Change password/encrypt passes over it and packs every other file the folder keeps, and so does its Ctrl+S.
TEST_F(ProjectFolderRoads, ProtectingAProjectPassesOverAFileRemovedByHand)
{
    const QString source = receivedProject(QStringLiteral("removed-by-hand"));
    MainWindow window;
    openReceived(window, source);
    ASSERT_TRUE(QFile::remove(source + QStringLiteral("PLC_0/FB/Pump.st.orig")));
    auto [inside, beside] = splitAtTop(filesOf(source));
    const QStringList told = triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret")));
    EXPECT_EQ(told, QStringList{kInClear + QStringLiteral("manuals/ (a folder of 1 files)\nnotes.txt")}) << said(told);
    const QString archive = source + QStringLiteral("prj.data");
    const std::map<QString, QByteArray> packed = filesOfArchive(archive, QStringLiteral("secret"));
    EXPECT_EQ(lostFiles(inside, packed), QStringList());
    EXPECT_EQ(packed.count(QStringLiteral("PLC_0/FB/Pump.st.orig")), 0u);
    EXPECT_EQ(lostFiles(beside, filesOf(source)), QStringList());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(lostFiles(inside, filesOfArchive(archive, QStringLiteral("secret"))), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// Change password/encrypt on a full disk: the protection is refused, naming the file that could not be taken
// into the archive; the folder stays plain and whole, the project unprotected, and Ctrl+S keeps it so.
TEST_F(ProjectFolderRoads, AProtectionThatCannotTakeItsFilesIsRefused)
{
    const QString source = receivedProject(QStringLiteral("received"));
    const std::map<QString, QByteArray> before = filesOf(source);
    MainWindow window;
    openReceived(window, source);
    QStringList told;
    {
        const FileSizeLimit full(16);
        told = triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret")));
    }
    ASSERT_EQ(told.size(), 1) << said(told);
    EXPECT_TRUE(told.first().contains(QStringLiteral("could not be taken into its protected archive"))) << said(told);
    EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("prj.data")));
    EXPECT_EQ(lostFiles(before, filesOf(source)), QStringList());
    EXPECT_TRUE(window.project()->password.isEmpty());
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("prj.data")));
    EXPECT_EQ(lostFiles(before, filesOf(source)), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// The tree's Decrypt of a protected project writes it plain, and from then on its folder is what the project
// keeps: a hand edit stays through every Ctrl+S, a file the user removed does not come back, and no file
// shares its data with another.
TEST_F(ProtectedProjectRoads, AfterDecryptTheFolderIsWhatTheProjectKeeps)
{
    MainWindow window;
    openProtected(window);
    ASSERT_TRUE(window.project());
    EXPECT_EQ(triggerProjectMenuEntry(window, QStringLiteral("Decrypt\u200c"), passwordAnswer(QStringLiteral("secret"))),
              QStringList());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("prj.data")));
    EXPECT_EQ(lostFiles(before, filesOf(folder)), QStringList());
    const QStringList removed{QStringLiteral("manuals/drive.pdf"), QStringLiteral("PLC_0/FB/Pump.st.orig")};
    for (const QString &file : removed)
        ASSERT_TRUE(QFile::remove(folder + file));
    for (int round = 1; round <= 2; ++round) {
        const QByteArray edited = QStringLiteral("edited by hand, round %1").arg(round).toUtf8();
        for (const char *file : {"GLOBAL/wiring.txt", "notes.txt"})
            ASSERT_TRUE(writeBytes(folder + QLatin1String(file), edited));
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit%1").arg(round), fbs->pathPrefix(), 1, QString()));
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << "round " << round;
        for (const char *file : {"GLOBAL/wiring.txt", "notes.txt"}) {
            EXPECT_EQ(bytesOf(folder + QLatin1String(file)), edited) << file << ", round " << round;
            EXPECT_EQ(linkCount(folder + QLatin1String(file)), nlink_t(1)) << file << ", round " << round;
        }
        for (const QString &file : removed)
            EXPECT_FALSE(QFileInfo::exists(folder + file)) << file.toStdString() << ", round " << round;
        EXPECT_EQ(pathsOf(filesOf(folder)).filter(QStringLiteral(".kept")), QStringList()) << "round " << round;
    }
    EXPECT_TRUE(window.closeProject(false));
}

// Save As of a protected project: the new archive holds every kept file, the user's files that lay beside
// the old archive and nothing of the old folder's own (its archive), through the next Ctrl+S as well; Decrypt
// and Ctrl+S there then write every kept file plain into the new folder, and the old folder keeps its
// archive whole.
TEST_F(ProtectedProjectRoads, SaveAsOfAProtectedProjectThenDecryptKeepsEveryFile)
{
    MainWindow window;
    openProtected(window);
    ASSERT_TRUE(window.project());
    const std::map<QString, QByteArray> beside = {{QStringLiteral("beside.txt"), "the user's, beside the archive"},
                                                  {QStringLiteral("PLC_0/FB/beside.txt"), "the user's, in clear"}};
    for (const auto &[path, bytes] : beside) {
        ASSERT_TRUE(writeBytes(folder + path, bytes));
        before[path] = bytes;
    }
    {
        ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("Copy")));
        window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
        EXPECT_EQ(answerer.texts, QStringList());
    }
    const QString copy = box.filePath(QStringLiteral("Copy")) + QLatin1Char('/');
    ASSERT_EQ(window.project()->folder, copy);
    const std::map<QString, QByteArray> archived = filesOfArchive(copy + QStringLiteral("prj.data"), QStringLiteral("secret"));
    EXPECT_EQ(archived.count(QStringLiteral("prj.data")), 0u);
    EXPECT_EQ(lostFiles(before, archived), QStringList());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit0"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(lostFiles(before, filesOfArchive(copy + QStringLiteral("prj.data"), QStringLiteral("secret"))), QStringList());
    EXPECT_EQ(triggerProjectMenuEntry(window, QStringLiteral("Decrypt\u200c"), passwordAnswer(QStringLiteral("secret"))),
              QStringList());
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("prj.data")));
    EXPECT_EQ(lostFiles(before, filesOf(copy)), QStringList());
    for (const auto &[path, bytes] : beside)
        before.erase(path);
    EXPECT_EQ(lostFiles(before, filesOfArchive(folder + QStringLiteral("prj.data"), QStringLiteral("secret"))), QStringList());
    EXPECT_EQ(lostFiles(beside, filesOf(folder)), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// A protected project's Save As with a hidden folder of the user's beside its archive (a repository's .git): the
// archive cannot take it, so it lies beside the new archive in clear, named once by its folder and how many files
// it holds, not a line a file.
TEST_F(ProtectedProjectRoads, SaveAsNamesAHiddenFolderItCannotPackByItsCount)
{
    MainWindow window;
    openProtected(window);
    ASSERT_TRUE(window.project());
    const QStringList git{".git/HEAD", ".git/config", ".git/objects/aa/1", ".git/objects/bb/2"};
    for (const QString &file : git)
        ASSERT_TRUE(writeBytes(folder + file, file.toUtf8()));
    QStringList told;
    {
        ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("HiddenCopy")));
        window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
        told = answerer.texts;
    }
    const QString copy = box.filePath(QStringLiteral("HiddenCopy")) + QLatin1Char('/');
    ASSERT_EQ(window.project()->folder, copy);
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral(".git/ (a hidden folder of 4 files)"))) << told.first().toStdString();
    EXPECT_FALSE(told.first().contains(QStringLiteral(".git/config"))) << told.first().toStdString();
    for (const QString &file : git)
        EXPECT_EQ(bytesOf(copy + file), file.toUtf8()) << file.toStdString();
    EXPECT_TRUE(window.closeProject(false));
}

// Decrypt, Ctrl+S or the assistant's turn backup after the private copy held of a protected project's kept
// files went (a cleaner of temporary folders in a long session): the save takes them from the archive before
// the archive goes, every time, and the turn's backup holds them too.
TEST_F(ProtectedProjectRoads, ASaveTakesFromTheArchiveWhatItsHeldCopyLost)
{
    enum class Road { Decrypt, CtrlS, TurnBackup };
    for (const Road road : {Road::Decrypt, Road::CtrlS, Road::TurnBackup}) {
        const bool decrypt = road == Road::Decrypt;
        const std::string at = road == Road::Decrypt ? "Decrypt" : road == Road::CtrlS ? "Ctrl+S" : "turn backup";
        QDir(folder).removeRecursively();
        MainWindow window;
        openProtected(window);
        ASSERT_TRUE(window.project());
        const QString held = window.project()->inventory().folder();
        ASSERT_NE(held + QLatin1Char('/'), folder);
        ASSERT_TRUE(QDir(held).removeRecursively());
        if (decrypt) {
            EXPECT_EQ(triggerProjectMenuEntry(window, QStringLiteral("Decrypt\u200c"), passwordAnswer(password)),
                      QStringList());
        }
        const auto kept = [&] {
            return decrypt ? filesOf(folder) : filesOfArchive(folder + QStringLiteral("prj.data"), password);
        };
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("prj.data")), !decrypt);
        EXPECT_EQ(lostFiles(before, kept()), QStringList()) << at;
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit%1").arg(round), fbs->pathPrefix(), 1, QString()));
            if (road == Road::TurnBackup) {
                const QString turn = box.filePath(QStringLiteral("turn-%1.prj.data").arg(round));
                ASSERT_TRUE(snapshotToArchive(window.project(), turn)) << at << ", round " << round;
                window.project()->waitForHeldSave();
                EXPECT_EQ(lostFiles(before, filesOfArchive(turn, password)), QStringList()) << at << ", round " << round;
            } else {
                EXPECT_EQ(saveWithCtrlS(window), QStringList());
            }
            EXPECT_EQ(lostFiles(before, kept()), QStringList()) << at << ", round " << round;
            EXPECT_TRUE(kept().count(QStringLiteral("PLC_0/FB/Edit%1.info").arg(round))) << at << ", round " << round;
        }
        EXPECT_TRUE(window.closeProject(false));
    }
}

// Save As and Project Settings of a protected project onto another disk: the files that lay in clear beside
// its archive go into the new archive, and links, which an archive cannot hold, lie beside the new archive as
// the same links, named. Save As leaves the old folder as it was; the move leaves nothing of it behind and no
// word of entries that did not go.
TEST_F(ProtectedProjectRoads, SaveAsAndAMoveOntoAnotherDiskTakeWhatLiesBesideTheArchive)
{
    SmallDisk otherDisk(qint64(256) << 20);
    if (!otherDisk.mounted())
        QUORVANTIS_MISSING_PEER("a tmpfs mounted as the other disk (root)");
    const std::map<QString, QByteArray> beside = {{QStringLiteral("beside.txt"), "the user's, beside the archive"},
                                                  {QStringLiteral("PLC_0/FB/beside.txt"), "the user's, in clear"}};
    const QStringList links{QStringLiteral("PLC_0/FB/beside.lnk"), QStringLiteral("beside.lnk")};
    const QString linksNamed = QStringLiteral("Save Project|A protected project's archive holds no hidden files nor "
                                              "links: these files of the project are not in it and lie beside it in "
                                              "clear, unprotected:\n")
                               + links.join(QLatin1Char('\n'));
    for (const bool move : {false, true}) {
        QDir(folder).removeRecursively();
        MainWindow window;
        openProtected(window);
        ASSERT_TRUE(window.project());
        for (const auto &[path, bytes] : beside) {
            ASSERT_TRUE(writeBytes(folder + path, bytes));
            before[path] = bytes;
        }
        for (const QString &link : links)
            ASSERT_TRUE(QFile::link(QStringLiteral("beside.txt"), folder + link));
        const std::map<QString, QByteArray> oldFolder = filesOf(folder);
        const QString target = otherDisk.filePath(move ? QStringLiteral("Moved") : QStringLiteral("Copy"));
        QStringList told;
        {
            ModalAnswerer answerer(move ? projectDialogAnswer(target, QString()) : projectDialogAnswer(otherDisk.path(), QStringLiteral("Copy")));
            window.findChild<QAction *>(move ? QStringLiteral("actionProject_Settings") : QStringLiteral("actionSaveAsPrj"))->trigger();
            told = answerer.texts;
        }
        EXPECT_EQ(said(told), said({linksNamed})) << "move " << move;
        ASSERT_EQ(window.project()->folder, target + QLatin1Char('/')) << "move " << move;
        EXPECT_EQ(lostFiles(before, filesOfArchive(target + QStringLiteral("/prj.data"), password)), QStringList()) << "move " << move;
        for (const QString &link : links)
            EXPECT_EQ(linkText(target + QLatin1Char('/') + link), QStringLiteral("beside.txt")) << "move " << move << ": " << link.toStdString();
        if (move) {
            EXPECT_FALSE(QFileInfo::exists(folder)) << QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
        } else {
            EXPECT_EQ(lostFiles(oldFolder, filesOf(folder)), QStringList());
            for (const QString &link : links)
                EXPECT_EQ(linkText(folder + link), QStringLiteral("beside.txt")) << link.toStdString();
        }
        // The next Ctrl+S there keeps them so.
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << "move " << move;
        EXPECT_EQ(lostFiles(before, filesOfArchive(target + QStringLiteral("/prj.data"), password)), QStringList()) << "move " << move;
        for (const QString &link : links)
            EXPECT_EQ(linkText(target + QLatin1Char('/') + link), QStringLiteral("beside.txt")) << "move " << move << ": " << link.toStdString();
        EXPECT_TRUE(window.closeProject(false));
        QDir(target).removeRecursively();
    }
}

// A block removed and saved, then its files put back by hand at the paths it had: they are the user's now,
// and every later Ctrl+S keeps them.
TEST_F(ProjectFolderRoads, FilesPutBackAtARemovedBlocksPathsAreKept)
{
    const QString source = receivedProject(QStringLiteral("received"));
    MainWindow window;
    openReceived(window, source);
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Gone"), fbs->pathPrefix(), 1, QString()));
    ASSERT_EQ(saveWithCtrlS(window), QStringList());
    const QStringList written = pathsOf(filesOf(source)).filter(QRegularExpression(QStringLiteral("^PLC_0/FB/Gone[._]")));
    ASSERT_GE(written.size(), 2) << written.join(' ').toStdString();
    ASSERT_TRUE(fbs->removeBlock(fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Gone"))));
    ASSERT_EQ(saveWithCtrlS(window), QStringList());
    for (const QString &file : written)
        ASSERT_FALSE(QFileInfo::exists(source + file)) << file.toStdString();
    for (const QString &file : written)
        ASSERT_TRUE(writeBytes(source + file, "put back by hand: " + file.toUtf8()));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit%1").arg(round), fbs->pathPrefix(), 1, QString()));
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << "round " << round;
        for (const QString &file : written)
            EXPECT_EQ(bytesOf(source + file), "put back by hand: " + file.toUtf8()) << file.toStdString() << ", round " << round;
    }
    EXPECT_TRUE(window.closeProject(false));
}

// The assistant's whole-project restore of a turn's backup, then Ctrl+S and the next turn's backup: the
// user's files inside the project's folders, which the backup packed and the restore put back, stay in the
// folder and go into the next backup; the block made after the backup is gone with the restore.
TEST_F(ProjectFolderRoads, AfterARestoreOnlyWhatTheEditorsWriteIsTheProjects)
{
    const QString folder = box.filePath(QStringLiteral("restored")) + QLatin1Char('/');
    ASSERT_TRUE(copyFolderFiles(m_original, folder));
    const std::map<QString, QByteArray> users = {
        {QStringLiteral("PLC_0/notes.txt"), "the user's notes"},
        {QStringLiteral("PLC_0/FB/Pump.notes.txt"), "the user's notes on Pump"},
        {QStringLiteral("PLC_0/HMI/readme.txt"), "the user's readme"},
    };
    for (const auto &[path, bytes] : users)
        ASSERT_TRUE(writeBytes(folder + path, bytes));
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    QApplication::setActiveWindow(&window);
    const QString turn = box.filePath(QStringLiteral("turn-1.prj.data"));
    ASSERT_TRUE(snapshotToArchive(window.project(), turn));
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Later"), fbs->pathPrefix(), 1, QString()));
    ASSERT_EQ(saveWithCtrlS(window), QStringList());
    QString text;
    QString code;
    ASSERT_TRUE(ProjectArchiveRestore(window.project()).restoreWholeProjectFromArchiveFile(turn, &text, &code, false))
        << code.toStdString() << ": " << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Later.info")));
    EXPECT_EQ(lostFiles(users, filesOf(folder)), QStringList());
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(lostFiles(users, filesOf(folder)), QStringList());
    const QString next = box.filePath(QStringLiteral("turn-2.prj.data"));
    ASSERT_TRUE(snapshotToArchive(window.project(), next));
    EXPECT_EQ(lostFiles(users, filesOf(folder)), QStringList());
    EXPECT_EQ(lostFiles(users, filesOfArchive(next, QString())), QStringList());
    EXPECT_EQ(pathsOf(filesOf(folder)).filter(QStringLiteral(".kept")), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// A name that is no text in a block folder: the assistant's revert of a turn's backup fails, says the project is
// unchanged and names the entry that stopped it, and the folder keeps it with nothing moved aside.
TEST_F(ProjectFolderRoads, TheAssistantsRevertNamesANameThatIsNoText)
{
    const QString folder = box.filePath(QStringLiteral("revert-names")) + QLatin1Char('/');
    ASSERT_TRUE(copyFolderFiles(m_original, folder));
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    const QString turn = box.filePath(QStringLiteral("turn-names.prj.data"));
    ASSERT_TRUE(snapshotToArchive(window.project(), turn));
    const QByteArray raw = QFile::encodeName(folder) + "PLC_0/FB/Pr\xfc" "fung.txt";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "checked", 7), 7);
    ::close(fd);
    QString text;
    QString code;
    EXPECT_FALSE(ProjectArchiveRestore(window.project()).restoreWholeProjectFromArchiveFile(turn, &text, &code, false));
    EXPECT_TRUE(text.contains(QStringLiteral("the project is unchanged")) && text.contains(QStringLiteral("PLC_0/FB/Pr\\xfcfung.txt")))
        << code.toStdString() << ": " << text.toStdString();
    struct stat status {};
    EXPECT_EQ(::lstat(raw.constData(), &status), 0);
    EXPECT_EQ(saveLeftovers(folder), QStringList());
    EXPECT_TRUE(window.closeProject(false));
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(box.path()).toStdString()), ignored);
}

// Two IDEs on one folder: the other protects it (the tree's Change password/encrypt) or takes its protection away
// (Decrypt); this one's Ctrl+S then refuses to undo that and says so, and the folder keeps what the other wrote.
TEST_F(ProjectFolderRoads, ASecondIdesCtrlSNeverUndoesAProtection)
{
    const QString password = QStringLiteral("secret");
    for (const bool decrypt : {false, true}) {
        const QString source = receivedProject(decrypt ? QStringLiteral("unprotected-meanwhile") : QStringLiteral("protected-meanwhile"));
        const auto open = [&](MainWindow &window) {
            if (decrypt)
                openWithPassword(window, source, password);
            else
                openReceived(window, source);
        };
        if (decrypt) {
            MainWindow first;
            openReceived(first, source);
            triggerProjectMenuEntry(first, QStringLiteral("Change password/encrypt"), passwordAnswer(password));
            ASSERT_TRUE(QFileInfo::exists(source + QStringLiteral("prj.data")));
            EXPECT_TRUE(first.closeProject(false));
        }
        MainWindow mine;
        open(mine);
        ASSERT_TRUE(mine.project()) << decrypt;
        {
            MainWindow other;
            open(other);
            ASSERT_TRUE(other.project()) << decrypt;
            triggerProjectMenuEntry(other, decrypt ? QStringLiteral("Decrypt\u200c") : QStringLiteral("Change password/encrypt"),
                                    passwordAnswer(password));
            EXPECT_EQ(QFileInfo::exists(source + QStringLiteral("prj.data")), !decrypt);
            EXPECT_TRUE(other.closeProject(false));
        }
        const std::map<QString, QByteArray> written = filesOf(source);
        SubsManager *fbs = mine.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
        const QStringList told = ctrlSAnswered(mine, answerWith(QDialogButtonBox::No));
        EXPECT_TRUE(told.size() == 1
                    && told.first().contains(decrypt ? QStringLiteral("had its password protection taken away by another program")
                                                     : QStringLiteral("was protected with a password by another program")))
            << decrypt << ": " << said(told);
        EXPECT_TRUE(filesOf(source) == written) << decrypt << ": the folder keeps what the other IDE wrote";
        EXPECT_TRUE(mine.closeProject(false));
    }
}

// The project's folder put back by hand as a copy of itself (cp -a, another inode) while open, then a turn's
// backup saves a new block into it and the assistant reverts to it: the folder stays the project's, so the next
// Ctrl+S writes there; another project moved to the path is never written over by a backup or a revert.
TEST_F(ProjectFolderRoads, ATurnsBackupAndRevertOfAFolderPutBackByHandKeepItTheProjects)
{
    const QString source = receivedProject(QStringLiteral("put-back"));
    const QString path = QDir::cleanPath(source);
    MainWindow window;
    openReceived(window, source);
    const auto shell = [](const QString &command) { return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0; };
    ASSERT_TRUE(shell(QStringLiteral("mv '%1' '%1-away' && cp -a '%1-away' '%1'").arg(path)));
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    const QString turn = box.filePath(QStringLiteral("put-back.prj.data"));
    ASSERT_TRUE(snapshotToArchive(window.project(), turn));
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("PLC_0/FB/Edit1.info")));
    QString text;
    QString code;
    ProjectArchiveRestore(window.project()).restoreWholeProjectFromArchiveFile(turn, &text, &code, false);
    EXPECT_FALSE(text.contains(QStringLiteral("could not be saved"))) << code.toStdString() << ": " << text.toStdString();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit2"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("PLC_0/FB/Edit2.info")));

    // Another project at the path: neither the backup nor the revert writes over it.
    const QString other = box.filePath(QStringLiteral("put-back-other"));
    ASSERT_TRUE(saveMotorProject(other));
    ASSERT_TRUE(shell(QStringLiteral("mv '%1' '%1-mine' && mv '%2' '%1'").arg(path, other)));
    const std::map<QString, QByteArray> theirs = filesOf(path);
    QStringList told;
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(snapshotToArchive(window.project(), box.filePath(QStringLiteral("other.prj.data"))));
        told = answerer.texts;
    }
    EXPECT_TRUE(told.size() == 1 && told.first().contains(QStringLiteral("holds another project"))) << said(told);
    EXPECT_FALSE(ProjectArchiveRestore(window.project()).restoreWholeProjectFromArchiveFile(turn, &text, &code, false));
    EXPECT_TRUE(text.contains(QStringLiteral("holds another project"))) << code.toStdString() << ": " << text.toStdString();
    EXPECT_TRUE(filesOf(path) == theirs) << "the other project keeps every byte";
    ASSERT_TRUE(shell(QStringLiteral("mv '%1' '%2' && mv '%1-mine' '%1'").arg(path, other)));
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// Another program's save of one of the project's own files (as a second IDE's Ctrl+S gives): the block Pump's
// program file of the folder written anew; its path in the folder.
QString savedByAnotherProgram(const QString &folder, const QByteArray &bytes)
{
    const QStringList programs = QDir(folder + QStringLiteral("PLC_0/FB")).entryList({QStringLiteral("Pump.*")}, QDir::Files).filter(QRegularExpression(QStringLiteral("^Pump\\.(st|ld|fbd|il)$")));
    if (programs.isEmpty() || !writeBytes(folder + QStringLiteral("PLC_0/FB/") + programs.first(), bytes))
        return QString();
    return QStringLiteral("PLC_0/FB/") + programs.first();
}

// The first question of a save about another program's save answered with that button, every other box with
// Yes where it has one (the close's "save the changes?"), else closed.
std::function<void(QWidget *)> othersSaveAnswer(const QString &button)
{
    return [button](QWidget *modal) {
        const QList<QPushButton *> buttons = modal->findChildren<QPushButton *>();
        const auto has = [&buttons](const QString &text) {
            return std::any_of(buttons.cbegin(), buttons.cend(), [&text](const QPushButton *candidate) { return candidate->text() == text; });
        };
        if (has(QStringLiteral("Save Over It")))
            clickButton(button)(modal);
        else if (has(QStringLiteral("Yes")) || has(QStringLiteral("&Yes")))
            clickButton(QStringLiteral("Yes"))(modal);
        else
            modal->close();
    };
}

} // namespace

// Another program saved one of the project's files since it was opened (its mark lost meanwhile as git clean
// leaves it, too): every road that would write over it asks first, and Cancel writes nothing: Ctrl+S, the close's
// save, Save As into the same folder, the tree's Change password/encrypt, Project Settings with the same folder,
// and the assistant's turn backup (which writes nothing and says why). Save Over It then writes over it, and the
// next Ctrl+S asks nothing; Keep the Other's opens the project again as the other program left it.
TEST_F(ProjectFolderRoads, EveryRoadAsksBeforeItWritesOverAnotherProgramsSave)
{
    MainWindow window;
    const QString folder = openedCopy(window, QStringLiteral("others-save"));
    ASSERT_TRUE(window.project());
    ASSERT_TRUE(QFile::remove(folder + ProjectIdentity::fileName()));
    const QByteArray theirs = "FUNCTION_BLOCK Pump\n    saved := 2; (* by another IDE *)\nEND_FUNCTION_BLOCK\n";
    const QString file = savedByAnotherProgram(folder, theirs);
    ASSERT_FALSE(file.isEmpty());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Mine"), fbs->pathPrefix(), 1, QString()));
    const auto asked = [&](const QStringList &told, const char *road) {
        const QStringList questions = told.filter(QStringLiteral("Another program saved the project in %1").arg(QDir::toNativeSeparators(QDir::cleanPath(folder))));
        EXPECT_EQ(questions.size(), 1) << road << ": " << said(told);
        EXPECT_TRUE(questions.value(0).contains(file)) << road << ": " << said(told);
        EXPECT_EQ(bytesOf(folder + file), theirs) << road << ": the other program's save is kept";
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Mine.info"))) << road;
    };
    asked(ctrlSAnswered(window,
                        [cancel = othersSaveAnswer(QStringLiteral("Cancel"))](QWidget *modal) {
                            saveScreenshot(*modal, QStringLiteral("others-save-question.png"));
                            cancel(modal);
                        }),
          "Ctrl+S");
    {
        ModalAnswerer answerer(othersSaveAnswer(QStringLiteral("Cancel")));
        EXPECT_FALSE(window.closeProject(true));
        asked(answerer.texts, "the close's save");
    }
    ASSERT_TRUE(window.project());
    {
        const std::function<void(QWidget *)> dialog = projectDialogAnswer(box.path(), QStringLiteral("others-save"));
        ModalAnswerer answerer(dialog);
        window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
        asked(answerer.texts, "Save As into the same folder");
    }
    asked(triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret"))),
          "Change password/encrypt");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("prj.data")));
    EXPECT_TRUE(window.project()->password.isEmpty());
    {
        ModalAnswerer answerer(projectDialogAnswer(QDir::cleanPath(folder), QString()));
        window.findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
        asked(answerer.texts, "Project Settings");
    }
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(snapshotToArchive(window.project(), box.filePath(QStringLiteral("others-save.prj.data"))));
        asked(answerer.texts, "the turn backup");
    }
    EXPECT_EQ(window.project()->folder, folder);
    // Written over, as asked; then the project is the one this IDE wrote.
    const QStringList over = ctrlSAnswered(window, othersSaveAnswer(QStringLiteral("Save Over It")));
    EXPECT_EQ(over.filter(QStringLiteral("Another program saved")).size(), 1) << said(over);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Mine.info")));
    EXPECT_NE(bytesOf(folder + file), theirs);
    EXPECT_FALSE(ProjectIdentity::read(folder).isEmpty()) << "the save puts the mark back";
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Mine2"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    // Kept: the project opened again as the other program saved it, this IDE's block since dropped.
    ASSERT_FALSE(savedByAnotherProgram(folder, theirs).isEmpty());
    fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Dropped"), fbs->pathPrefix(), 1, QString()));
    const QPointer<ProjectMag> before = window.project();
    const QStringList kept = ctrlSAnswered(window, othersSaveAnswer(QStringLiteral("Keep the Other's")));
    EXPECT_EQ(kept.filter(QStringLiteral("Another program saved")).size(), 1) << said(kept);
    const ModalAnswerer reopenTold;
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.project() && window.project() != before.data(); }, 30000))
        << "the project was opened again";
    EXPECT_EQ(bytesOf(folder + file), theirs);
    EXPECT_FALSE(window.project()->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/Dropped")));
    EXPECT_TRUE(window.project()->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/Mine2")));
    EXPECT_TRUE(window.closeProject(false));
}

// Project Settings onto another disk, after another program saved one of the project's files since it was opened:
// the project goes there as this IDE holds it, and the old folder keeps the other program's file, named as left
// behind, instead of losing it with the rest of what went.
TEST_F(ProjectFolderRoads, AMoveOntoAnotherDiskLeavesAnotherProgramsSaveBehind)
{
    const QString otherDisk = QStringLiteral("/dev/shm");
    if (!QFileInfo(otherDisk).isWritable() || QStorageInfo(otherDisk).device() == QStorageInfo(box.path()).device())
        QUORVANTIS_MISSING_PEER("a writable /dev/shm on another disk than the test's folder");
    QTemporaryDir elsewhere(otherDisk + QStringLiteral("/qv-move-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    MainWindow window;
    const QString folder = openedCopy(window, QStringLiteral("moved-away"));
    ASSERT_TRUE(window.project());
    const QByteArray theirs = "FUNCTION_BLOCK Pump\n    saved := 3; (* by another IDE *)\nEND_FUNCTION_BLOCK\n";
    const QString file = savedByAnotherProgram(folder, theirs);
    ASSERT_FALSE(file.isEmpty());
    const QString target = elsewhere.filePath(QStringLiteral("Moved"));
    QStringList told;
    {
        ModalAnswerer answerer(projectDialogAnswer(target, QString()));
        window.findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
        told = answerer.texts;
    }
    ASSERT_EQ(window.project()->folder, target + QLatin1Char('/')) << said(told);
    EXPECT_NE(bytesOf(target + QLatin1Char('/') + file), theirs);
    EXPECT_EQ(bytesOf(folder + file), theirs) << "the other program's save stays";
    EXPECT_TRUE(told.size() == 1 && told.first().contains(file)) << said(told);
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// The longest pause of the window's thread while road runs, by a 5 ms timer of it.
double longestWindowPauseMs(const std::function<void()> &road)
{
    double longest = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start(5);
    road();
    return std::max(longest, sinceTick.nsecsElapsed() / 1e6);
}

} // namespace

// A lock another account holds on the project folder all along (a backup program, a script's flock): File > Open
// of a marked project and of one made before marks, Ctrl+S (the mark lost meanwhile too), Change
// password/encrypt, Decrypt and the assistant's turn backup each go through with the window drawn, none of them
// waiting for that lock (each far within the bound the marking once waited for it), and the folder ends with one
// mark.
TEST_F(ProjectFolderRoads, AFolderLockAnotherAccountHoldsHoldsNoRoad)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    QuorvantisTest::OtherAccountFolder area(other);
    const QString unmarked = area.makeFolder(QStringLiteral("unmarked")) + QLatin1Char('/');
    ASSERT_FALSE(unmarked.isEmpty());
    // A copy of the project's files holds no mark.
    ASSERT_TRUE(copyFolderFiles(m_original, unmarked));
    const QString folder = area.makeFolder(QStringLiteral("marked")) + QLatin1Char('/');
    ASSERT_TRUE(copyFolderFiles(m_original, folder));
    const QString id = ProjectIdentity::markIfNone(QDir::cleanPath(folder), ProjectIdentity::newId());
    ASSERT_FALSE(id.isEmpty());
    QuorvantisTest::LockHeldByAccount unmarkedHeld(other, QDir::cleanPath(unmarked));
    QuorvantisTest::LockHeldByAccount held(other, QDir::cleanPath(folder));
    ASSERT_TRUE(held.held() && unmarkedHeld.held());
    constexpr double kOldBoundMs = 5000;
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    QStringList told;
    const double openUnmarked = longestWindowPauseMs([&] { told = openThroughMenu(window, unmarked); });
    EXPECT_EQ(told, QStringList());
    ASSERT_TRUE(window.project());
    EXPECT_FALSE(ProjectIdentity::read(unmarked).isEmpty()) << "the open marks it all the same";
    ASSERT_TRUE(window.closeProject(false));
    const double open = longestWindowPauseMs([&] { told = openThroughMenu(window, folder); });
    EXPECT_EQ(told, QStringList());
    ASSERT_TRUE(window.project());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    const auto timedCtrlS = [&](const char *name) {
        const double pause = longestWindowPauseMs([&] { told = saveWithCtrlS(window); });
        EXPECT_EQ(told, QStringList()) << name;
        return pause;
    };
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Locked1"), fbs->pathPrefix(), 1, QString()));
    const double ctrlS = timedCtrlS("Ctrl+S");
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Locked2"), fbs->pathPrefix(), 1, QString()));
    ASSERT_TRUE(QFile::remove(folder + ProjectIdentity::fileName()));
    const double ctrlSMarkLost = timedCtrlS("Ctrl+S of a folder that lost its mark");
    EXPECT_EQ(ProjectIdentity::read(folder), id) << "the mark put back";
    const double encrypt = longestWindowPauseMs([&] {
        told = triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("secret")));
    });
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("prj.data")));
    const double decrypt = longestWindowPauseMs([&] {
        told = triggerProjectMenuEntry(window, QStringLiteral("Decrypt\u200c"), passwordAnswer(QStringLiteral("secret")));
    });
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("prj.data")));
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Locked3"), fbs->pathPrefix(), 1, QString()));
    bool backedUp = false;
    const double backup = longestWindowPauseMs([&] { backedUp = snapshotToArchive(window.project(), box.filePath(QStringLiteral("locked.prj.data"))); });
    EXPECT_TRUE(backedUp);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Locked3.info")));
    const struct
    {
        const char *road;
        double pauseMs;
    } pauses[] = {{"File > Open of a project made before marks", openUnmarked}, {"File > Open", open}, {"Ctrl+S", ctrlS},
                  {"Ctrl+S of a folder that lost its mark", ctrlSMarkLost}, {"Change password/encrypt", encrypt},
                  {"Decrypt", decrypt}, {"the turn backup", backup}};
    for (const auto &p : pauses) {
        std::fprintf(stderr, "folder locked by another account: %s held the window %.0f ms at most\n", p.road, p.pauseMs);
        EXPECT_LT(p.pauseMs, kOldBoundMs / 2) << p.road << ": it waited for the lock";
    }
    EXPECT_EQ(ProjectIdentity::read(folder), id);
    EXPECT_EQ(QDir(folder).entryList({ProjectIdentity::fileName() + QStringLiteral("*")}, QDir::AllEntries | QDir::Hidden | QDir::System),
              QStringList{ProjectIdentity::fileName()});
    EXPECT_TRUE(window.closeProject(false));
}

// A user's link that leads nowhere inside the project's folders (its folder not checked out, moved away), one
// made before the open and one after: a turn's backup leaves them out of the archive, no empty folder stands
// for one there, and the assistant's revert and Save As keep each a link with its text.
TEST_F(ProjectFolderRoads, ALinkThatLeadsNowhereStaysALinkThroughABackupARevertAndSaveAs)
{
    const QString source = receivedProject(QStringLiteral("dangling"));
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("PLC_0/docs")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../drawings-not-here"), source + QStringLiteral("PLC_0/docs/drawings")));
    MainWindow window;
    openReceived(window, source);
    ASSERT_TRUE(QFile::link(QStringLiteral("../gone"), source + QStringLiteral("PLC_0/gone")));
    const QString docs = entryShape(source + QStringLiteral("PLC_0/docs/drawings"));
    const QString gone = entryShape(source + QStringLiteral("PLC_0/gone"));
    const QString turn = box.filePath(QStringLiteral("dangling.prj.data"));
    ASSERT_TRUE(snapshotToArchive(window.project(), turn));
    const QStringList entries = listArchiveEntries(turn, QString());
    EXPECT_FALSE(entries.contains(QStringLiteral("PLC_0/gone/")) || entries.contains(QStringLiteral("PLC_0/docs/drawings/")))
        << entries.join(' ').toStdString();
    QString text;
    QString code;
    ProjectArchiveRestore(window.project()).restoreWholeProjectFromArchiveFile(turn, &text, &code, false);
    EXPECT_FALSE(text.contains(QStringLiteral("could not be saved"))) << code.toStdString() << ": " << text.toStdString();
    EXPECT_EQ(entryShape(source + QStringLiteral("PLC_0/docs/drawings")).toStdString(), docs.toStdString());
    EXPECT_EQ(entryShape(source + QStringLiteral("PLC_0/gone")).toStdString(), gone.toStdString());
    {
        ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("dangling-copy")));
        window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
    }
    const QString copy = box.filePath(QStringLiteral("dangling-copy/"));
    ASSERT_EQ(window.project()->folder, copy);
    EXPECT_EQ(linkText(copy + QStringLiteral("PLC_0/docs/drawings")), QStringLiteral("../../drawings-not-here"));
    EXPECT_EQ(linkText(copy + QStringLiteral("PLC_0/gone")), QStringLiteral("../gone"));
    EXPECT_TRUE(window.closeProject(false));
}

// A project with an EtherNet/IP master opened again, and its package imported elsewhere: the plug-in's own
// file is the project's, so the first Ctrl+S writes it where it lies, keeps no copy of it and says nothing;
// a user's file beside it stays.
TEST_F(ProjectFolderRoads, APlugInsOwnFilesAreTheProjects)
{
    FieldbusPluginManager::instance().ensureLoaded();
    ASSERT_TRUE(FieldbusPluginManager::instance().pluginKeys().contains(QStringLiteral("EthernetIP_Master")))
        << FieldbusPluginManager::instance().pluginKeys().join(' ').toStdString();
    const QString folder = box.filePath(QStringLiteral("bus")) + QLatin1Char('/');
    {
        MainWindow window;
        window.show();
        ASSERT_TRUE(QDir().mkpath(folder) && window.createProject(folder));
        addDeviceOfModel(window, QStringLiteral("QV110"), QStringLiteral("PLC_0"));
        ASSERT_EQ(window.project()->plcs.size(), 1u);
        PLC_Project *plc = window.project()->plcs.front();
        std::unique_ptr<QMenu> menu(plc->createPlcNodeMenu());
        QAction *add = nullptr;
        for (QAction *entry : menu->actions()) {
            if (entry->text() == FieldbusPluginManager::instance().plugin(QStringLiteral("EthernetIP_Master"))->addActionText())
                add = entry;
        }
        ASSERT_TRUE(add);
        add->trigger();
        ASSERT_EQ(saveWithCtrlS(window), QStringList());
        EXPECT_TRUE(window.closeProject(false));
    }
    const QStringList plugInFiles = pathsOf(filesOf(folder)).filter(QStringLiteral("/plugins/"));
    ASSERT_FALSE(plugInFiles.isEmpty());
    // As an earlier version wrote them: the plug-in reads them and writes them in its own form.
    for (const QString &file : plugInFiles)
        ASSERT_TRUE(writeBytes(folder + file, bytesOf(folder + file) + "\n<!-- written by an earlier version -->\n"));
    const QString usersFile = QFileInfo(plugInFiles.first()).path() + QStringLiteral("/wiring-notes.txt");
    ASSERT_TRUE(writeBytes(folder + usersFile, "the user's"));
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(pathsOf(filesOf(folder)).filter(QStringLiteral(".kept")), QStringList());
    for (const QString &file : plugInFiles)
        EXPECT_TRUE(QFileInfo::exists(folder + file)) << file.toStdString();
    EXPECT_EQ(bytesOf(folder + usersFile), "the user's");
    // Its package imported elsewhere: the same.
    ASSERT_TRUE(QDir().mkpath(box.filePath(QStringLiteral("packages"))));
    const QString package = box.filePath(QStringLiteral("packages/bus.QvProjzip"));
    EXPECT_EQ(exportThroughMenu(window, package), QStringList{"Information|Project package exported successfully:\n" + package});
    EXPECT_TRUE(window.closeProject(false));
    MainWindow importer;
    importer.show();
    QStringList told;
    {
        ModalAnswerer answerer([&](QWidget *modal) {
            // The package's own folder beside it takes the project.
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                acceptFile(files, package);
            } else if (qobject_cast<QProgressDialog *>(modal)) {
                return;
            } else if (modal->windowTitle() == QLatin1String("Import Project Package")) {
                answerWith(QDialogButtonBox::Yes)(modal);
            } else {
                modal->close();
            }
        });
        importer.findChild<QAction *>(QStringLiteral("actionImportProjectPackage"))->trigger();
        told = answerer.texts;
    }
    ASSERT_TRUE(importer.project()) << said(told);
    const QString imported = importer.project()->folder;
    fbs = importer.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit2"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(importer), QStringList());
    EXPECT_EQ(pathsOf(filesOf(imported)).filter(QStringLiteral(".kept")), QStringList());
    for (const QString &file : plugInFiles)
        EXPECT_TRUE(QFileInfo::exists(imported + file)) << file.toStdString();
    EXPECT_EQ(bytesOf(imported + usersFile), "the user's");
    EXPECT_TRUE(importer.closeProject(false));
}

namespace {

// The texts File > Open tells of a folder that keeps a killed save's leftovers it may only read.
const char kReadOnlyKept[] = "which may only be read here";

// A killed save's leftovers planted in a copy of the motor project, as a crash or a power loss leaves them.
struct KilledSaveLeftover
{
    const char *name;
    std::function<bool(const QString &folder)> plant;
    bool laterProjectFile;   // the save's project file is in place (it was inside its swap)
    const char *readOnlyTold; // what File > Open says while the folder may only be read
    const char *writableTold; // what it says once the folder may be written
};

const KilledSaveLeftover kKilledSaves[] = {
    {"killed before its swap: its staging folder", stageLaterProject, false, nullptr, nullptr},
    {"killed inside its swap: the old project file aside, the new one in",
     [](const QString &f) {
         return stageLaterProject(f) && moveAside(f, QStringLiteral("PRJ"))
                && writeBytes(f + QLatin1Char('/') + kAside + QStringLiteral("/.qv-live"), QByteArray())
                && plantMarkedJournal(f, {QStringLiteral("PRJ")}, {QStringLiteral("PRJ")})
                && QDir().rename(f + QLatin1Char('/') + kStaging + QStringLiteral("/PRJ"), f + QStringLiteral("/PRJ"));
     },
     true, kReadOnlyKept, kCompleted},
};

// The file dialog's folder chosen, and the box of the open's wait for another process's save cancelled with its
// button once it shows; the texts of the messages shown, and whether the button was pressed.
QStringList openCancellingTheWait(MainWindow &window, const QString &folder, bool *cancelled)
{
    *cancelled = false;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QProgressDialog *>(widget);
            QPushButton *button = box && box->isVisible() ? box->findChild<QPushButton *>() : nullptr;
            if (button && button->isVisible() && button->text() == QLatin1String("Cancel")) {
                canceller.stop();
                saveScreenshot(*box, QStringLiteral("project/open-waits-for-another-save.png"));
                QTest::mouseClick(button, Qt::LeftButton);
                *cancelled = true;
                return;
            }
        }
    });
    canceller.start(50);
    return openThroughMenu(window, folder);
}

// A process that holds the lock of a save's folder's mark, as a running save does.
class HeldMark
{
public:
    explicit HeldMark(const QString &mark)
    {
        m_holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), mark, QStringLiteral("sleep"), QStringLiteral("600")});
        const QByteArray pid = " " + QByteArray::number(m_holder.waitForStarted() ? m_holder.processId() : -1) + " ";
        m_held = QTest::qWaitFor([&] {
            QFile locks(QStringLiteral("/proc/locks"));
            return locks.open(QIODevice::ReadOnly) && locks.readAll().contains(pid);
        }, 10000);
    }
    ~HeldMark() { end(); }
    bool held() const { return m_held; }
    void end()
    {
        m_holder.kill();
        m_holder.waitForFinished();
    }

private:
    QProcess m_holder;
    bool m_held = false;
};

// The canonical path of a temporary folder below box, made.
QString madeFolder(const QTemporaryDir &box, const QString &name)
{
    QDir().mkpath(box.filePath(name));
    return QFileInfo(box.filePath(name)).canonicalFilePath();
}

} // namespace

// The file of the folder's save turn as other processes leave it, each met by Ctrl+S: left by a killed IDE (no lock
// on it: saved at once), held by a process of this account or of another that does not let go (waited for up to
// the bound, then nothing is written and the holder is named; once it lets go the next Ctrl+S saves), and something
// else under its name (a link, a folder: neither followed nor written through; nothing is written, and it is said).
TEST_F(ProjectFolderRoads, ASaveTurnAnotherProcessHoldsOrLeftIsWaitedForBoundedAndNeverFollowed)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    QuorvantisTest::OtherAccountFolder area(other);
    const QString folder = area.makeFolder(QStringLiteral("turn")) + QLatin1Char('/');
    ASSERT_TRUE(copyFolderFiles(m_original, folder));
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    EXPECT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    const QString turn = folder + QStringLiteral(".QvSaveTurn");
    int blocks = 0;
    QString block;
    qint64 tookMs = 0;
    // A block added, then Ctrl+S: what it told.
    const auto savedWithABlock = [&] {
        block = QStringLiteral("Turn%1").arg(++blocks);
        EXPECT_TRUE(fbs->newBlock(block, fbs->pathPrefix(), 1, QString()));
        QElapsedTimer took;
        took.start();
        const QStringList told = saveWithCtrlS(window);
        tookMs = took.elapsed();
        return told;
    };
    const auto written = [&] { return QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/%1.info").arg(block)); };
    {
        HeldMark killed(turn);
        ASSERT_TRUE(killed.held());
    }
    EXPECT_EQ(savedWithABlock(), QStringList()) << "a killed IDE's turn";
    EXPECT_TRUE(written());
    EXPECT_LT(tookMs, 2500) << "a killed IDE's turn is no one's";
    const QString waited = QStringLiteral("Another program has been saving the project in %1 for 5 seconds").arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    {
        HeldMark live(turn);
        ASSERT_TRUE(live.held());
        const QStringList told = savedWithABlock();
        EXPECT_TRUE(told.size() == 1 && told.first().contains(waited) && told.first().contains(QStringLiteral("(process "))) << said(told);
        EXPECT_FALSE(written()) << "written while another held the turn";
        EXPECT_GE(tookMs, 5000) << "it waited its turn";
    }
    EXPECT_EQ(saveWithCtrlS(window), QStringList()) << "once the holder let go";
    EXPECT_TRUE(written());
    {
        QuorvantisTest::LockHeldByAccount held(other, turn);
        ASSERT_TRUE(held.held());
        const QStringList told = savedWithABlock();
        EXPECT_TRUE(told.size() == 1 && told.first().contains(waited)) << said(told);
        EXPECT_FALSE(written()) << "written while another account held the turn";
    }
    EXPECT_EQ(saveWithCtrlS(window), QStringList()) << "once the other account let go";
    EXPECT_TRUE(written());
    const QString outside = box.filePath(QStringLiteral("turn-outside"));
    ASSERT_TRUE(writeBytes(outside, "kept"));
    const struct
    {
        const char *planted;
        std::function<bool()> plant;
    } planted[] = {{"a link", [&] { return QFile::remove(turn) && QFile::link(outside, turn); }},
                   {"a folder", [&] { return QFile::remove(turn) && QDir().mkdir(turn); }}};
    for (const auto &p : planted) {
        ASSERT_TRUE(p.plant()) << p.planted;
        const QStringList told = savedWithABlock();
        EXPECT_TRUE(told.size() == 1 && told.first().contains(QStringLiteral("is not the file it should be"))) << p.planted << ": " << said(told);
        EXPECT_FALSE(written()) << p.planted;
        EXPECT_EQ(bytesOf(outside), QByteArray("kept")) << p.planted;
    }
    ASSERT_TRUE(QDir().rmdir(turn));
    EXPECT_EQ(saveWithCtrlS(window), QStringList()) << "the folder removed";
    EXPECT_TRUE(written());
    EXPECT_TRUE(QFileInfo(turn).isFile() && !QFileInfo(turn).isSymLink());
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

const QString kModelPassword = QStringLiteral("model7");

// A file of a folder as the system holds it: its bytes (a link's target), mode and owner.
struct EntryState
{
    QByteArray bytes;
    mode_t mode = 0;
    uid_t owner = 0;
    bool link = false;
};

QByteArray systemBytes(const QByteArray &path)
{
    QByteArray bytes;
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t count = 0; (count = ::read(descriptor, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, int(count));
    ::close(descriptor);
    return bytes;
}

// The entry at path as status gives it, with its bytes or a link's text.
EntryState entryStateOf(const QByteArray &path, const struct stat &status)
{
    EntryState state{QByteArray(), mode_t(status.st_mode & 07777), status.st_uid, S_ISLNK(status.st_mode)};
    if (state.link) {
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        state.bytes = target.left(length >= 0 ? int(length) : 0);
    } else if (S_ISREG(status.st_mode)) {
        state.bytes = systemBytes(path);
    }
    return state;
}

// Every entry but the folders below folder, by the bytes of its path there, read with the system's own calls
// so that a name that is no UTF-8 is read as it is.
std::map<QByteArray, EntryState> entriesOf(const QByteArray &folder)
{
    std::map<QByteArray, EntryState> entries;
    std::function<void(const QByteArray &)> walk = [&](const QByteArray &relative) {
        DIR *dir = ::opendir((relative.isEmpty() ? folder : folder + '/' + relative).constData());
        if (!dir)
            return;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray child = relative.isEmpty() ? name : relative + '/' + name;
            const QByteArray path = folder + '/' + child;
            struct stat status {};
            if (::lstat(path.constData(), &status) != 0)
                continue;
            if (S_ISDIR(status.st_mode)) {
                walk(child);
                continue;
            }
            entries[child] = entryStateOf(path, status);
        }
        ::closedir(dir);
    };
    walk(QByteArray());
    return entries;
}

bool plantEntry(const QByteArray &path, const EntryState &state)
{
    const int slash = path.lastIndexOf('/');
    if (!QDir().mkpath(QFile::decodeName(path.left(slash))))
        return false;
    if (state.link)
        return ::symlink(state.bytes.constData(), path.constData()) == 0;
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, state.mode);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, state.bytes.constData(), size_t(state.bytes.size())) == state.bytes.size();
    return ::close(descriptor) == 0 && written && ::fchmodat(AT_FDCWD, path.constData(), state.mode, 0) == 0;
}

// What the project folder must keep, written apart from the code: each kept file (the user's, what the open
// could not read) by the bytes of its path, with its bytes, mode and owner; the blocks the project holds and
// last saved; the files of blocks removed and saved, which the user may put back. A file that went into a
// protected project's archive keeps its bytes there, and comes out of it with its mode and owner.
struct FolderModel
{
    struct Kept
    {
        EntryState state;
        bool nameIsText = true;
    };
    QString folder;
    bool protectedNow = false;
    std::map<QByteArray, Kept> kept;
    // The user's empty folders, by their paths, with their mode and owner.
    std::map<QByteArray, EntryState> emptyFolders;
    QStringList blocks;
    QStringList saved;
    std::map<QString, QStringList> removedFiles;
    // The block folder made a relative link to a shared folder beside the project (road w): what the user
    // keeps there lies in that folder whatever becomes of the link (a protection takes the link away).
    QByteArray linkedFolder;
    QString shared;

    // A kept entry below the linked folder, as it lies in the shared folder; none elsewhere.
    std::optional<EntryState> inShared(const QByteArray &path) const
    {
        if (linkedFolder.isEmpty() || !path.startsWith(linkedFolder + '/'))
            return std::nullopt;
        const QByteArray there = QFile::encodeName(shared) + path.mid(linkedFolder.size());
        struct stat status {};
        if (::lstat(there.constData(), &status) != 0)
            return std::nullopt;
        EntryState state = entryStateOf(there, status);
        if (S_ISDIR(status.st_mode))
            state.bytes = "folder";
        return state;
    }

    // The kept files that the folder (or, for a protected project, its archive) lacks or holds otherwise,
    // each with how.
    QString lost() const
    {
        const std::map<QByteArray, EntryState> clear = entriesOf(QFile::encodeName(folder));
        const std::map<QString, QByteArray> archived =
            protectedNow ? filesOfArchive(folder + QStringLiteral("prj.data"), kModelPassword) : std::map<QString, QByteArray>();
        QStringList lost;
        for (const auto &[path, file] : kept) {
            const auto found = clear.find(path);
            const bool inClear = found != clear.end() && found->second.bytes == file.state.bytes
                                 && found->second.link == file.state.link
                                 && found->second.mode == file.state.mode && found->second.owner == file.state.owner;
            const auto packed = archived.find(QString::fromUtf8(path));
            const std::optional<EntryState> shared = inShared(path);
            const bool throughLink = shared && shared->bytes == file.state.bytes && shared->link == file.state.link
                                     && shared->mode == file.state.mode && shared->owner == file.state.owner;
            if (inClear || throughLink || (packed != archived.end() && packed->second == file.state.bytes && !file.state.link))
                continue;
            QString how = QStringLiteral("absent");
            if (found != clear.end() && found->second.bytes != file.state.bytes)
                how = QStringLiteral("other bytes");
            else if (found != clear.end())
                how = QStringLiteral("mode %1 owner %2, not %3 %4")
                          .arg(found->second.mode, 0, 8)
                          .arg(found->second.owner)
                          .arg(file.state.mode, 0, 8)
                          .arg(file.state.owner);
            lost.append(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(path.toPercentEncoding("/")), how));
        }
        // An empty folder lies in clear as it was, or its entry is in the archive.
        const QStringList archivedFolders =
            protectedNow ? listArchiveEntries(folder + QStringLiteral("prj.data"), kModelPassword).filter(QRegularExpression(QStringLiteral("/$")))
                         : QStringList();
        for (const auto &[path, state] : emptyFolders) {
            struct stat status {};
            const bool there = ::lstat((QFile::encodeName(folder) + path).constData(), &status) == 0;
            const std::optional<EntryState> shared = inShared(path);
            if ((there && S_ISDIR(status.st_mode) && (status.st_mode & 07777) == state.mode && status.st_uid == state.owner)
                || (shared && shared->bytes == "folder" && shared->mode == state.mode && shared->owner == state.owner)
                || archivedFolders.contains(QString::fromUtf8(path) + QLatin1Char('/')))
                continue;
            lost.append(QStringLiteral("%1/ (%2)").arg(QString::fromUtf8(path),
                                                       !there ? QStringLiteral("no empty folder")
                                                              : QStringLiteral("mode %1 owner %2, not %3 %4")
                                                                    .arg(status.st_mode & 07777, 0, 8)
                                                                    .arg(status.st_uid)
                                                                    .arg(state.mode, 0, 8)
                                                                    .arg(state.owner)));
        }
        return lost.join(QStringLiteral(", "));
    }

    // The texts of messages a step should not have shown: a protected save may name the user's links that
    // its archive cannot hold and that stay where they lie, nothing else.
    std::string unexpected(const QStringList &texts) const
    {
        const QString linksNamed = QStringLiteral("Save Project|A protected project's archive holds no hidden files nor links");
        QStringList others;
        for (const QString &text : texts) {
            QStringList named = text.split(QLatin1Char('\n'));
            // The linked block folder where the project writes nothing (its last block removed) is the user's link.
            const bool onlyLinks = text.startsWith(linksNamed) && std::all_of(named.cbegin() + 1, named.cend(), [this](const QString &path) {
                                       const auto found = kept.find(path.toUtf8());
                                       return (found != kept.end() && found->second.state.link)
                                              || (!linkedFolder.isEmpty() && path == QString::fromUtf8(linkedFolder));
                                   });
            // A protection names the user's entries it leaves beside its archive: each lies at the folder's top.
            const bool besideArchive = text.startsWith(kInClear) && std::all_of(named.cbegin() + 1, named.cend(), [this](const QString &entry) {
                                           const QFileInfo top(folder + entry.section(QLatin1Char(' '), 0, 0));
                                           return top.exists() || top.isSymLink();
                                       });
            // A protection names the shared folder the linked block folder led to, which keeps the blocks in
            // clear; a save out of the folder the link was read in gives the link a text that leads there still.
            const bool linked = !linkedFolder.isEmpty() && named.size() == 2
                                && ((text.startsWith(QStringLiteral("Save Project|The project is protected now, but these folders out of its folder"))
                                     && named.at(1).startsWith(shared + QLatin1Char(' ')))
                                    || (text.startsWith(QStringLiteral("Save Project|These folders of the project are links that lead out of it; "
                                                                       "they were written with another text"))
                                        && named.at(1).startsWith(QString::fromUtf8(linkedFolder) + QStringLiteral(" -> "))
                                        && named.at(1).endsWith(QLatin1Char('/') + QFileInfo(shared).fileName())));
            if (!onlyLinks && !besideArchive && !linked)
                others.append(text);
        }
        return said(others);
    }

    // Whether a kept file's name is no UTF-8 and lies where a save refuses it: anywhere, or below the
    // project's own folders, which an in-place save's swap replaces; never in the shared folder a link leads to,
    // which no save carries.
    bool refusedName(const QByteArray &path, const Kept &file, bool anywhere) const
    {
        const QByteArray top = path.left(path.indexOf('/'));
        return !file.nameIsText && !inShared(path) && (anywhere || top == "GLOBAL" || top.startsWith("PLC_"));
    }

    // Those names as the save names them: a byte that is no text as \xNN.
    QStringList namesNotText(bool anywhere) const
    {
        QStringList names;
        for (const auto &[path, file] : kept) {
            if (!refusedName(path, file, anywhere))
                continue;
            QString shown;
            for (const char byte : path)
                shown += uchar(byte) < 0x80 ? QString(QLatin1Char(byte)) : QStringLiteral("\\x%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
            names.append(shown);
        }
        names.sort();
        return names;
    }

    // Whether the texts a save showed refuse it for such names; then the model does as the message asks and
    // renames them. A save refused naming others, or none, is a fault; so is a copy elsewhere (required) that
    // was not refused. A save in place that changes nothing below those folders need not refuse: it keeps them.
    bool refusedForNames(QStringList &texts, bool anywhere, bool required, const std::string &at)
    {
        const QStringList names = namesNotText(anywhere);
        const bool refused = std::any_of(texts.cbegin(), texts.cend(), [](const QString &text) {
            return text.contains(QStringLiteral("names that are not text"));
        });
        if (names.isEmpty() || (!required && !refused)) {
            EXPECT_FALSE(refused) << at << ": " << said(texts);
            return false;
        }
        const QString refusal =
            QStringLiteral("Save Project|The project could not be saved. The project folder keeps its previous content.\n"
                           "These entries of the project folder have names that are not text of this system's "
                           "encoding, so the save cannot carry them; rename them and save again:\n")
            + names.join(QLatin1Char('\n'));
        EXPECT_TRUE(texts.removeAll(refusal) == 1) << at << ": " << said(texts);
        const QByteArray root = QFile::encodeName(folder);
        std::map<QByteArray, Kept> renamed;
        for (auto it = kept.begin(); it != kept.end();) {
            if (!refusedName(it->first, it->second, anywhere)) {
                ++it;
                continue;
            }
            const QByteArray text = QString::fromLatin1(it->first).toUtf8();
            EXPECT_EQ(::rename((root + it->first).constData(), (root + text).constData()), 0) << at << ": " << text.constData();
            renamed[text] = {it->second.state, true};
            it = kept.erase(it);
        }
        kept.merge(renamed);
        return true;
    }
};

} // namespace

// The project folder as a model: random sequences of the roads that write a project, over a received project
// with a read-only HMI, an unread block and the user's files: a new block, a block removed and saved, Ctrl+S,
// Save As, a move through Project Settings, File > Export Project Package with the package unpacked
// elsewhere, the tree's Change password/encrypt and Decrypt, the project closed and opened again through
// File > Open (with its password while protected), and what the user does by hand meanwhile: a file planted
// at a random place with a random mode, one whose name differs from a kept one's only by letter case, a link,
// and the files of a removed block put back at their paths, a relative link at a random depth to a shared
// folder beside the project, a kept file removed by hand, and another project moved to the project's path
// while it is open, one made apart and one of the project's own shape (Ctrl+S refuses each and it keeps every
// byte); the project's mark lost or damaged while it is open (Ctrl+S saves and puts it back); a folder received
// as a tar of the project's, carrying a killed save's working files whose log names the user's files (its open
// touches none); the assistant's
// turn backup and its revert, another disk mounted at the project's path, empty or holding another project of
// the same shape (Ctrl+S writes nothing onto it), and the project moved into an overlay's lower layer and opened from its merged folder (the two skipped where nothing can be mounted), and
// an empty folder of the user's (at times a hidden one) at a random place with a random mode, and the block
// folder made a relative link to a shared folder beside the project, which every road writes through from then
// on (the blocks made, the files of those removed dropped there, the user's files there kept); the folder turned
// one the IDE may only read, holding a killed save's staging folder (File > Open waits for no process, Ctrl+S
// says the system's reason), and another IDE's save running there, its lock held (File > Open waits for it, and
// its box's Cancel gives the open up), and a second IDE that opens the folder and saves a block of its own
// (this one's Ctrl+S asks before it writes over that).
// After each step the folder (its archive while protected, an unpacked package, which keeps each file's mode
// too; the shared folder for what the user keeps there) holds every kept file byte for byte with its mode and
// owner, and every empty folder with its mode and owner (in the archive, its entry); at the end the project opens
// again with every block it last saved.
TEST_F(ProjectFolderRoads, TheFolderKeepsWhatItMustThroughRandomRoads)
{
    const QStringList places{QString(), QStringLiteral("GLOBAL/"), QStringLiteral("GLOBAL/FB/"), QStringLiteral("PLC_0/"),
                             QStringLiteral("PLC_0/FB/"), QStringLiteral("manuals/"), QStringLiteral("PLC_0/HMI/")};
    // The roads by letter, those of the fixed seeds unless QUORVANTIS_FOLDER_MODEL_ROADS names others; the
    // files planted of any mode and some of another account unless QUORVANTIS_FOLDER_MODEL_MODES is "plain"
    // (0644, this account's).
    const QString roadsAsked = QString::fromLatin1(qgetenv("QUORVANTIS_FOLDER_MODEL_ROADS"));
    const QString roads = roadsAsked.isEmpty() ? QStringLiteral("eeksbsarxuutlnpohdgvmyfiwcqRLz") : roadsAsked;
    const auto shell = [](const QString &command) { return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0; };
    const bool anyMode = qgetenv("QUORVANTIS_FOLDER_MODEL_MODES") != "plain";
    const std::vector<mode_t> modes = anyMode ? std::vector<mode_t>{0644, 0600, 0755, 0640} : std::vector<mode_t>{0644};
    const QuorvantisTest::OtherAccount other;
    const auto someMode = [&modes](int chosen) { return modes.at(size_t(chosen) % modes.size()); };
    const int length = std::max(7, qEnvironmentVariableIntValue("QUORVANTIS_FOLDER_MODEL_STEPS"));
    for (const unsigned seed : folderModelSeeds()) {
        std::mt19937 random(seed);
        const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
        const QString root = box.filePath(QStringLiteral("model-%1").arg(seed));
        ASSERT_TRUE(QDir().mkpath(root));
        FolderModel model;
        model.folder = receivedProject(QStringLiteral("model-%1/received").arg(seed));
        for (const auto &[path, state] : entriesOf(QFile::encodeName(model.folder))) {
            if (path.startsWith("PLC_0/HMI/") || path.startsWith("PLC_0/FB/Pump") || path.contains("notes")
                || path.startsWith("manuals/") || path == "GLOBAL/wiring.txt")
                model.kept[path] = {state};
        }
        // The overlay the project may be moved into (road y): it lasts the sequence.
        std::unique_ptr<OverlayFolder> overlay;
        MainWindow window;
        openReceived(window, model.folder);
        QString trail;
        for (int number = 0; number < length; ++number) {
            const QChar step = roads.at(pick(roads.size()));
            trail += step;
            const std::string at = QStringLiteral("seed %1, steps %2").arg(seed).arg(trail).toStdString();
            const QString name = QStringLiteral("%1%2").arg(step).arg(number);
            const QByteArray planted = QStringLiteral("planted at step %1 of seed %2").arg(number).arg(seed).toUtf8();
            const QByteArray folderBytes = QFile::encodeName(model.folder);
            const auto plant = [&](const QByteArray &path, const EntryState &state) {
                ASSERT_TRUE(plantEntry(folderBytes + path, state)) << at << ": " << path.constData();
                if (anyMode && other.available() && pick(3) == 0) {
                    ASSERT_EQ(::lchown((folderBytes + path).constData(), other.uid(), other.gid()), 0) << at;
                }
                struct stat status {};
                ASSERT_EQ(::lstat((folderBytes + path).constData(), &status), 0) << at;
                const bool nameIsText = QString::fromUtf8(path).toUtf8() == path;
                model.kept[path] = {EntryState{state.bytes, status.st_mode & 07777, status.st_uid, state.link}, nameIsText};
            };
            SubsManager *fbs = window.project()->plcs.front()->getFBs();
            QApplication::setActiveWindow(&window);
            if (step == QLatin1Char('e')) {
                ASSERT_TRUE(fbs->newBlock(QStringLiteral("B") + name, fbs->pathPrefix(), 1, QString())) << at;
                model.blocks.append(QStringLiteral("B") + name);
            } else if (step == QLatin1Char('k') && !model.blocks.isEmpty()) {
                const QString block = model.blocks.at(pick(model.blocks.size()));
                const QRegularExpression ofBlock(QStringLiteral("^PLC_0/FB/%1[._]").arg(block));
                QStringList files = model.protectedNow ? QStringList() : pathsOf(filesOf(model.folder)).filter(ofBlock);
                if (!model.protectedNow && QFileInfo(model.folder + QString::fromUtf8(model.linkedFolder)).isSymLink()) {
                    for (const QString &file : pathsOf(filesOf(model.shared)))
                        files.append(QString::fromUtf8(model.linkedFolder) + QLatin1Char('/') + file);
                    files = files.filter(ofBlock);
                }
                ASSERT_TRUE(fbs->removeBlock(fbs->findBlockByPath(fbs->pathPrefix() + QLatin1Char('/') + block))) << at;
                QStringList told = saveWithCtrlS(window);
                const bool refused = model.refusedForNames(told, false, false, at);
                EXPECT_EQ(model.unexpected(told), std::string()) << at;
                model.blocks.removeAll(block);
                if (!refused) {
                    model.saved = model.blocks;
                    for (const QString &file : files)
                        EXPECT_FALSE(QFileInfo::exists(model.folder + file)) << at << ": " << file.toStdString();
                    if (!files.isEmpty())
                        model.removedFiles[block] = files;
                }
            } else if (step == QLatin1Char('b') && !model.removedFiles.empty()) {
                auto back = model.removedFiles.begin();
                std::advance(back, pick(int(model.removedFiles.size())));
                for (const QString &file : back->second)
                    plant(QFile::encodeName(file), EntryState{planted + " at " + file.toUtf8(), 0644, 0, false});
                model.removedFiles.erase(back);
            } else if (step == QLatin1Char('s')) {
                QStringList told = saveWithCtrlS(window);
                if (!model.refusedForNames(told, false, false, at))
                    model.saved = model.blocks;
                EXPECT_EQ(model.unexpected(told), std::string()) << at;
            } else if (step == QLatin1Char('a') || step == QLatin1Char('r')) {
                const QString target = root + QLatin1Char('/') + name;
                ModalAnswerer answerer(step == QLatin1Char('a') ? projectDialogAnswer(root, name)
                                                                : projectDialogAnswer(target, QString()));
                window.findChild<QAction *>(step == QLatin1Char('a') ? QStringLiteral("actionSaveAsPrj")
                                                                     : QStringLiteral("actionProject_Settings"))
                    ->trigger();
                QStringList told = answerer.texts;
                // Save As copies every file; a move on the same disk renames the folder, then saves there. Out of
                // an overlay's merged folder no folder is renamed: the move copies, as Save As does.
                const bool copies = step == QLatin1Char('a') || (overlay && model.folder.startsWith(overlay->merged()));
                const bool refused = model.refusedForNames(told, copies, copies, at);
                if (refused)
                    told.removeAll(QStringLiteral("Warning|The project could not be saved into %1/.").arg(target));
                EXPECT_EQ(model.unexpected(told), std::string()) << at;
                if (step == QLatin1Char('r') && !refused) {
                    EXPECT_FALSE(QFileInfo::exists(model.folder)) << at << ": the old folder went whole";
                }
                EXPECT_EQ(window.project()->folder.toStdString(), (refused ? model.folder : target + QLatin1Char('/')).toStdString()) << at;
                // A road that failed leaves the project where it was: the model goes on from there.
                if (window.project()->folder == target + QLatin1Char('/')) {
                    model.folder = target + QLatin1Char('/');
                    model.saved = model.blocks;
                }
            } else if (step == QLatin1Char('x')) {
                const QString package = root + QLatin1Char('/') + name + QStringLiteral(".QvProjzip");
                const QString unpacked = root + QLatin1Char('/') + name + QStringLiteral("-imported");
                // A package holds no link nor a name that is no text: the export names each one as left out.
                QStringList links;
                for (const auto &[path, file] : model.kept) {
                    if (file.state.link)
                        links.append(QString::fromUtf8(path) + QStringLiteral(" (a link)"));
                }
                // The linked block folder with no block of the project to write there is the user's link.
                if (QFileInfo(model.folder + QString::fromUtf8(model.linkedFolder)).isSymLink() && model.blocks.isEmpty()) {
                    links.append(QString::fromUtf8(model.linkedFolder) + QStringLiteral(" (a link)"));
                    links.sort();
                }
                for (const QString &name : model.namesNotText(true))
                    links.append(name + QStringLiteral(" (its name is no text of this system's encoding)"));
                const QStringList told = links.isEmpty()
                                             ? QStringList{"Information|Project package exported successfully:\n" + package}
                                             : QStringList{"Export Project Package|The project package was exported:\n" + package
                                                           + "\nThese files of the project folder could not go into it:\n"
                                                           + links.join(QLatin1Char('\n'))};
                EXPECT_EQ(said(exportThroughMenu(window, package)), said(told)) << at;
                ASSERT_TRUE(extractAndClean(package, unpacked, model.protectedNow ? kModelPassword : QString())) << at;
                const std::map<QString, QByteArray> inPackage = filesOf(unpacked);
                for (const auto &[path, file] : model.kept) {
                    const auto found = inPackage.find(QString::fromUtf8(path));
                    // What the user keeps in the shared folder is not the project's to pack.
                    if (!file.state.link && file.nameIsText && !model.inShared(path)) {
                        EXPECT_TRUE(found != inPackage.end() && found->second == file.state.bytes)
                            << at << ": the package lacks " << path.constData();
                        struct stat status {};
                        const QByteArray unpackedFile = QFile::encodeName(unpacked + QLatin1Char('/')) + path;
                        EXPECT_TRUE(::lstat(unpackedFile.constData(), &status) == 0 && (status.st_mode & 07777) == file.state.mode)
                            << at << ": " << path.constData() << " unpacked with mode " << std::oct << (status.st_mode & 07777)
                            << ", not " << file.state.mode << std::dec;
                    }
                }
                for (const QString &block : qAsConst(model.blocks)) {
                    EXPECT_TRUE(QFile::exists(unpacked + QStringLiteral("/PLC_0/FB/%1.info").arg(block))) << at;
                }
                for (const auto &[path, state] : model.emptyFolders) {
                    // A package holds no hidden entry.
                    if (path.startsWith('.') || path.contains("/.") || model.inShared(path))
                        continue;
                    struct stat status {};
                    const QByteArray unpackedFolder = QFile::encodeName(unpacked + QLatin1Char('/')) + path;
                    EXPECT_TRUE(::lstat(unpackedFolder.constData(), &status) == 0 && S_ISDIR(status.st_mode)
                                && (status.st_mode & 07777) == state.mode)
                        << at << ": the package lacks the empty folder " << path.constData();
                }
            } else if (step == QLatin1Char('t')) {
                // A twin by letter case of a kept file of the user's, or of the project's own file.
                QList<QByteArray> twins{QByteArrayLiteral("PRJ/PROJECT.XML")};
                for (const auto &[path, file] : model.kept) {
                    const int slash = path.lastIndexOf('/');
                    const QByteArray twin = path.left(slash + 1) + path.mid(slash + 1).toUpper();
                    if (!file.state.link && twin != path && !model.kept.count(twin))
                        twins.append(twin);
                }
                const QByteArray twin = twins.at(pick(twins.size()));
                if (!QFileInfo::exists(QFile::decodeName(folderBytes + twin)))
                    plant(twin, EntryState{planted, someMode(pick(4)), 0, false});
            } else if (step == QLatin1Char('l')) {
                const QByteArray place = QFile::encodeName(places.at(pick(places.size())));
                const QByteArray target = "users-" + name.toUtf8() + ".txt";
                plant(place + target, EntryState{planted, someMode(pick(4)), 0, false});
                plant(place + "users-" + name.toUtf8() + ".lnk", EntryState{target, 0777, 0, true});
            } else if (step == QLatin1Char('n')) {
                const QByteArray place = QFile::encodeName(places.at(pick(places.size())));
                plant(place + "users-" + name.toUtf8() + "-Pr\xfc" "fung.txt", EntryState{planted, someMode(pick(4)), 0, false});
            } else if (step == QLatin1Char('p')) {
                const bool decrypt = model.protectedNow;
                QStringList told = triggerProjectMenuEntry(
                    window, decrypt ? QStringLiteral("Decrypt\u200c") : QStringLiteral("Change password/encrypt"),
                    passwordAnswer(kModelPassword));
                const bool refused = model.refusedForNames(told, false, false, at);
                EXPECT_EQ(model.unexpected(told), std::string()) << at;
                if (!refused)
                    model.protectedNow = !decrypt;
                EXPECT_EQ(QFileInfo::exists(model.folder + QStringLiteral("prj.data")), model.protectedNow) << at;
                if (!refused)
                    model.saved = model.blocks;
            } else if (step == QLatin1Char('o')) {
                ASSERT_TRUE(window.closeProject(false)) << at;
                if (model.protectedNow)
                    openWithPassword(window, model.folder, kModelPassword);
                else
                    openThroughMenu(window, model.folder);
                ASSERT_TRUE(window.project()) << at;
                model.blocks = model.saved;
            } else if (step == QLatin1Char('f')) {
                // An empty folder of the user's, of a random mode and at times another account's; at times a
                // hidden one or one inside a hidden folder, which no archive holds.
                const QByteArray forms[] = {"empty-", "empty-", ".empty-", ".hidden/empty-"};
                const QByteArray path = QFile::encodeName(places.at(pick(places.size()))) + forms[pick(4)] + name.toUtf8();
                const mode_t mode = std::vector<mode_t>{0755, 0700, 0750}.at(size_t(pick(3)));
                ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folderBytes + path))) << at << ": " << path.constData();
                ASSERT_EQ(::chmod((folderBytes + path).constData(), mode), 0) << at;
                if (anyMode && other.available() && pick(3) == 0) {
                    ASSERT_EQ(::lchown((folderBytes + path).constData(), other.uid(), other.gid()), 0) << at;
                }
                struct stat status {};
                ASSERT_EQ(::lstat((folderBytes + path).constData(), &status), 0) << at;
                model.emptyFolders[path] = EntryState{QByteArray(), status.st_mode & 07777, status.st_uid, false};
            } else if (step == QLatin1Char('u')) {
                const QString path = places.at(pick(places.size())) + QStringLiteral("users-%1.txt").arg(name);
                plant(QFile::encodeName(path), EntryState{planted, someMode(pick(4)), 0, false});
            } else if (step == QLatin1Char('h')) {
                // A relative link at a random depth to a shared folder beside the project (as a checkout gives).
                const QByteArray place = QFile::encodeName(places.at(pick(places.size())));
                const QByteArray shared = "shared-" + name.toUtf8();
                ASSERT_TRUE(writeBytes(root + QLatin1Char('/') + QString::fromUtf8(shared) + QStringLiteral("/readme.txt"), planted)) << at;
                plant(place + shared, EntryState{QByteArray("../").repeated(place.count('/') + 1) + shared, 0777, 0, true});
            } else if (step == QLatin1Char('d')) {
                // A kept file of the user's removed by hand while the project is open: no road misses it.
                std::vector<QByteArray> files;
                for (const auto &[path, file] : model.kept) {
                    if (!path.startsWith("PLC_0/HMI/") && QFileInfo::exists(QFile::decodeName(folderBytes + path)))
                        files.push_back(path);
                }
                if (!files.empty()) {
                    const QByteArray gone = files.at(size_t(pick(int(files.size()))));
                    ASSERT_EQ(::unlink((folderBytes + gone).constData()), 0) << at << ": " << gone.constData();
                    model.kept.erase(gone);
                }
            } else if (step == QLatin1Char('c')) {
                // The project's mark lost or damaged while the project is open (git clean takes it away, an editor
                // empties it or writes over it, a merge adds a line to it): Ctrl+S finds the folder the project's
                // all the same, saves, and puts the project's mark back.
                const QString markFile = model.folder + ProjectIdentity::fileName();
                ASSERT_TRUE(window.project()->folderMark()) << at;
                const QString mark = window.project()->folderMark()->id;
                const QByteArray damages[] = {QByteArray(), "", "a note\n", mark.toLatin1() + "\n" + mark.toLatin1() + "\n"};
                const QByteArray damage = damages[pick(4)];
                ASSERT_TRUE(damage.isNull() ? QFile::remove(markFile) : writeBytes(markFile, damage)) << at;
                QStringList told = saveWithCtrlS(window);
                const bool refused = model.refusedForNames(told, false, false, at);
                EXPECT_EQ(model.unexpected(told), std::string()) << at;
                if (!refused) {
                    model.saved = model.blocks;
                    EXPECT_EQ(ProjectIdentity::read(model.folder), mark) << at << ": the mark is back";
                }
            } else if (step == QLatin1Char('q') && !model.protectedNow) {
                // A folder received (a tar of the project's folder as it is now) that carries the IDE's working
                // files of a killed save, whose log names the user's files kept in the project's folder, and a
                // link to that folder: its File > Open in a second window touches none of them.
                QStringList users;
                for (const auto &[path, file] : model.kept) {
                    if (!file.state.link && file.nameIsText && !model.inShared(path))
                        users.append(model.folder + QString::fromUtf8(path));
                }
                const QString received = root + QLatin1Char('/') + name + QStringLiteral("-received/");
                ASSERT_TRUE(QDir().mkpath(received)) << at;
                ASSERT_TRUE(shell(QStringLiteral("tar -C '%1' -cf - . | tar -C '%2' -xf -").arg(model.folder, received))) << at;
                if (!users.isEmpty()) {
                    const QString written = model.folder + QStringLiteral("written-") + name;
                    const PlantedTargets targets{users.at(pick(users.size())), QString::fromUtf8(model.kept.begin()->first),
                                                 users.at(pick(users.size())), written, users.at(pick(users.size()))};
                    // Without the aside folder, whose journal alone would keep the staging folder unfollowed.
                    for (const auto &[path, bytes] : plantedMachinery(received, targets)) {
                        if (!ProjectSaveSwap::isAsideEntryName(path.section(QLatin1Char('/'), 0, 0))) {
                            ASSERT_TRUE(writeBytes(received + path, bytes)) << at << ": " << path.toStdString();
                        }
                    }
                    ASSERT_TRUE(QFile::link(QDir::cleanPath(model.folder), received + QStringLiteral("own-folder"))) << at;
                    MainWindow other;
                    const QString told = openThroughMenu(other, received).join(QLatin1Char('\n'));
                    EXPECT_TRUE(other.project()) << at << ": " << told.toStdString();
                    EXPECT_FALSE(told.contains(QStringLiteral("opened as it was before"))) << at << ": " << told.toStdString();
                    EXPECT_FALSE(QFileInfo::exists(written)) << at;
                    EXPECT_FALSE(QFileInfo::exists(received + QStringLiteral("stolen.txt"))) << at;
                    if (other.project()) {
                        EXPECT_TRUE(other.closeProject(false)) << at;
                    }
                }
                ASSERT_TRUE(shell(QStringLiteral("rm -rf '%1'").arg(received))) << at;
            } else if (step == QLatin1Char('g') || step == QLatin1Char('i')) {
                // Another project moved to the project's path while it is open (folders renamed by shell commands),
                // one made apart or one of the project's shape (its files as they are now, a mark of its own, as
                // the IDE made it apart): Ctrl+S refuses to write over it, then the folders go back.
                const QString path = QDir::cleanPath(model.folder);
                const QString other = root + QStringLiteral("/other-") + name;
                ASSERT_TRUE(step == QLatin1Char('g') ? saveMotorProject(other) : anotherProjectOfTheSameShape(path, other)) << at;
                ASSERT_TRUE(shell(QStringLiteral("mv '%1' '%1-away' && mv '%2' '%1'").arg(path, other))) << at;
                const std::map<QString, QByteArray> theirs = folderFiles(path);
                const QStringList told = ctrlSAnswered(window, answerWith(QDialogButtonBox::No));
                EXPECT_TRUE(told.size() == 1 && told.first().contains(QStringLiteral("holds another project"))) << at << ": " << said(told);
                EXPECT_EQ(folderFiles(path) == theirs, true) << at << ": the other project keeps every byte, its mark too";
                ASSERT_TRUE(shell(QStringLiteral("mv '%1' '%2' && mv '%1-away' '%1'").arg(path, other))) << at;
            } else if (step == QLatin1Char('v')) {
                // The assistant's turn backup, then its revert: every kept file comes back with its mode and owner.
                const QString turn = root + QLatin1Char('/') + name + QStringLiteral(".prj.data");
                QStringList told;
                bool backedUp = false;
                {
                    ModalAnswerer answerer;
                    backedUp = snapshotToArchive(window.project(), turn);
                    told = answerer.texts;
                }
                const bool refused = model.refusedForNames(told, false, false, at);
                EXPECT_EQ(model.unexpected(told), std::string()) << at;
                EXPECT_EQ(backedUp, !refused) << at;
                if (backedUp) {
                    model.saved = model.blocks;
                    QString text;
                    QString code;
                    bool restored = false;
                    {
                        ModalAnswerer answerer;
                        restored = ProjectArchiveRestore(window.project()).restoreWholeProjectFromArchiveFile(turn, &text, &code, false);
                        told = answerer.texts;
                    }
                    // A revert writes nothing where the linked block folder leads, and says so.
                    const QString linkLeftAlone = QStringLiteral("Information|These folders of the project are links that lead out of it now; they "
                                                                 "were left as they are, and nothing was written where they lead:\n%1 -> %2")
                                                      .arg(QString::fromUtf8(model.linkedFolder), linkText(model.folder + QString::fromUtf8(model.linkedFolder)));
                    told.removeAll(linkLeftAlone);
                    EXPECT_EQ(said(told), std::string()) << at;
                    const QString outcome = code + QStringLiteral(": ") + text;
                    if (!model.namesNotText(false).isEmpty()) {
                        // A name that is no text below the project's own folders: the revert changes nothing and says why.
                        EXPECT_TRUE(!restored && text.contains(QStringLiteral("the project is unchanged"))
                                    && text.contains(model.namesNotText(false).first()))
                            << at << ": " << outcome.toStdString();
                    } else {
                        // The received project's HMI is damaged: its files come back as they were, and it is not read.
                        EXPECT_TRUE(restored || (code == QStringLiteral("restore_partial") && !text.contains(QStringLiteral("could not be saved"))
                                                 && text.contains(QStringLiteral("the HMI of PLC_0 could not be read again"))))
                            << at << ": " << outcome.toStdString();
                    }
                }
            } else if (step == QLatin1Char('m')) {
                // Another disk mounted at the project's path while it is open (a stick of the same label), empty or
                // holding another project of the same shape: Ctrl+S refuses to write onto it, which keeps every
                // byte, and the folder is as it was once it is gone.
                const QString path = QDir::cleanPath(model.folder);
                const QString shape = root + QStringLiteral("/shape-") + name;
                const bool holdsProject = pick(2) == 0;
                if (holdsProject) {
                    ASSERT_TRUE(anotherProjectOfTheSameShape(path, shape)) << at;
                }
                const SmallDisk other(qint64(64) << 20, path);
                if (!other.mounted()) {
                    std::fprintf(stderr, "folder model: road m skipped, no disk could be mounted (root only)\n");
                } else {
                    if (holdsProject) {
                        ASSERT_TRUE(shell(QStringLiteral("cp -a '%1/.' '%2'").arg(shape, path))) << at;
                    }
                    const std::map<QString, QByteArray> theirs = folderFiles(path);
                    const QStringList told = ctrlSAnswered(window, answerWith(QDialogButtonBox::No));
                    EXPECT_TRUE(told.size() == 1 && told.first().contains(holdsProject ? QStringLiteral("holds another project")
                                                                                       : QStringLiteral("holds no project")))
                        << at << ": " << said(told);
                    EXPECT_EQ(folderFiles(path) == theirs, true) << at << ": the other disk is written";
                    if (!holdsProject) {
                        EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
                            << at << ": the other disk is written";
                    }
                }
            } else if (step == QLatin1Char('w') && model.linkedFolder.isEmpty() && !model.protectedNow
                       && !(overlay && model.folder.startsWith(overlay->merged()))) {
                // The block folder made a relative link to a shared folder beside the project (as a checkout of
                // a repository holding such a link gives), the project closed and opened again: every road
                // writes its blocks through the link from then on.
                ASSERT_TRUE(window.closeProject(false)) << at;
                model.blocks = model.saved;
                model.linkedFolder = "PLC_0/FB";
                model.shared = QFileInfo(QDir::cleanPath(model.folder)).path() + QStringLiteral("/sharedFB-") + name;
                ASSERT_TRUE(QDir().rename(model.folder + QStringLiteral("PLC_0/FB"), model.shared)) << at;
                ASSERT_EQ(::symlink(QFile::encodeName(QStringLiteral("../../sharedFB-") + name).constData(),
                                    QFile::encodeName(model.folder + QStringLiteral("PLC_0/FB")).constData()), 0) << at;
                openThroughMenu(window, model.folder);
                ASSERT_TRUE(window.project()) << at;
            } else if (step == QLatin1Char('R')) {
                // The project closed, and its folder then one the IDE may only read (a stick write-protected, a
                // snapshot: a read-only mount) holding a killed save's staging folder, as a crash leaves one: File >
                // Open reads the project at once, waiting for no process, and Ctrl+S of a new block says the system's
                // reason and writes nothing; once the folder may be written again, the next open removes that
                // leftover.
                ASSERT_TRUE(window.closeProject(false)) << at;
                model.blocks = model.saved;
                const QString staging = model.folder + QStringLiteral(".qv-saving-999999-") + name;
                ASSERT_TRUE(writeBytes(staging + QStringLiteral("/PRJ/Project.xml"), planted) && ProjectSaveSwap::markStaging(staging)) << at;
                const auto reopen = [&] {
                    if (model.protectedNow)
                        openWithPassword(window, model.folder, kModelPassword);
                    else
                        openThroughMenu(window, model.folder);
                };
                {
                    const ReadOnlyFolder readOnly(model.folder);
                    if (!readOnly.mounted()) {
                        std::fprintf(stderr, "folder model: road R skipped, no read-only mount could be made (root only)\n");
                    } else {
                        bool waited = false;
                        ProjectSaveSwap::setStepHook([&waited](int hooked) { waited = waited || hooked == -3; });
                        reopen();
                        ProjectSaveSwap::setStepHook({});
                        EXPECT_FALSE(waited) << at << ": a killed save's leftover is no running save";
                        ASSERT_TRUE(window.project()) << at;
                        SubsManager *readOnlyFbs = window.project()->plcs.front()->getFBs();
                        ASSERT_TRUE(readOnlyFbs->newBlock(QStringLiteral("B") + name, readOnlyFbs->pathPrefix(), 1, QString())) << at;
                        const QStringList told = saveWithCtrlS(window);
                        // Refused for the system's reason, or before it writes for names that are no text.
                        EXPECT_TRUE(told.size() == 1
                                    && (told.first().contains(QString::fromLocal8Bit(std::strerror(EROFS)))
                                        || told.first().contains(QStringLiteral("names that are not text"))))
                            << at << ": " << said(told);
                        EXPECT_EQ(model.lost().toStdString(), std::string()) << at;
                        ASSERT_TRUE(window.closeProject(false)) << at;
                    }
                }
                reopen();
                ASSERT_TRUE(window.project()) << at;
                EXPECT_FALSE(QFileInfo::exists(staging)) << at;
            } else if (step == QLatin1Char('L')) {
                // The project closed, and another IDE's save running in its folder (its staging folder's lock held
                // by a process): File > Open waits for it, and the Cancel of its box gives the open up at once with
                // no word; once that save has ended, the open reads the project and removes its leftover.
                ASSERT_TRUE(window.closeProject(false)) << at;
                model.blocks = model.saved;
                const QString staging = model.folder + QStringLiteral(".qv-saving-999998-") + name;
                ASSERT_TRUE(writeBytes(staging + QStringLiteral("/PRJ/Project.xml"), planted) && ProjectSaveSwap::markStaging(staging)) << at;
                HeldMark holder(staging + QStringLiteral("/.qv-staging"));
                ASSERT_TRUE(holder.held()) << at;
                bool cancelled = false;
                const QStringList told = openCancellingTheWait(window, model.folder, &cancelled);
                EXPECT_TRUE(cancelled) << at;
                EXPECT_EQ(said(told), std::string()) << at;
                EXPECT_FALSE(window.project()) << at;
                EXPECT_EQ(model.lost().toStdString(), std::string()) << at;
                holder.end();
                if (model.protectedNow)
                    openWithPassword(window, model.folder, kModelPassword);
                else
                    openThroughMenu(window, model.folder);
                ASSERT_TRUE(window.project()) << at;
                EXPECT_FALSE(QFileInfo::exists(staging)) << at;
            } else if (step == QLatin1Char('z') && !model.protectedNow && model.namesNotText(true).isEmpty()) {
                // A second IDE, a process of its own in a PID namespace of its own, opens the folder, adds a block and
                // saves it; this one's Ctrl+S then asks before it writes over that, and the button pressed decides:
                // Save Over It writes this IDE's project, Keep the Other's opens the project again as the other saved it.
                if (!CommandedIdes::CommandedIde::missing().isEmpty()) {
                    std::fprintf(stderr, "folder model: road z skipped, no second IDE (%s)\n", qPrintable(CommandedIdes::CommandedIde::missing()));
                } else {
                    const QString theirs = QStringLiteral("Z") + name;
                    {
                        CommandedIdes::CommandedIde second(model.folder);
                        ASSERT_TRUE(second.opened()) << at << ": " << second.openTold().toStdString();
                        second.tell(QStringLiteral("block|") + theirs);
                        const QHash<QString, QString> saved = second.tell(QStringLiteral("save|-"));
                        EXPECT_FALSE(saved.value(QStringLiteral("TOLD")).contains(QStringLiteral("Another program saved"))) << at;
                        EXPECT_TRUE(saved.value(QStringLiteral("BLOCKS")).split(QLatin1Char(',')).contains(theirs)) << at << saved.value(QStringLiteral("output")).toStdString();
                    }
                    ASSERT_TRUE(QFileInfo::exists(model.folder + QStringLiteral("PLC_0/FB/%1.info").arg(theirs)) || !model.linkedFolder.isEmpty()) << at;
                    const bool over = pick(2) == 0;
                    const QPointer<ProjectMag> before = window.project();
                    const QStringList told = ctrlSAnswered(window, [over](QWidget *modal) {
                        const QList<QPushButton *> buttons = modal->findChildren<QPushButton *>();
                        if (std::any_of(buttons.cbegin(), buttons.cend(), [](const QPushButton *b) { return b->text() == QStringLiteral("Save Over It"); }))
                            clickButton(over ? QStringLiteral("Save Over It") : QStringLiteral("Keep the Other's"))(modal);
                        else
                            modal->close();
                    });
                    EXPECT_EQ(told.filter(QStringLiteral("Save Project|Another program saved the project")).size(), 1) << at << ": " << said(told);
                    // Written over, the other's block is no longer the project's; its files stay as the user's.
                    if (over) {
                        model.saved = model.blocks;
                    } else {
                        // The open that follows tells what it told at the first open (the HMI, the block not read).
                        const ModalAnswerer reopenTold;
                        ASSERT_TRUE(QTest::qWaitFor([&] { return window.project() && window.project() != before.data(); }, 60000))
                            << at << ": opened again";
                        model.saved.append(theirs);
                        model.blocks = model.saved;
                    }
                }
            } else if (step == QLatin1Char('y') && !overlay) {
                // The project closed, put into an overlay's lower layer (a container image) and opened from its
                // merged folder: Ctrl+S there copies what it writes up, and every road goes on from there.
                auto made = std::make_unique<OverlayFolder>();
                const QString lower = made->lower() + QStringLiteral("/received");
                ASSERT_TRUE(window.closeProject(false)) << at;
                model.blocks = model.saved;
                ASSERT_TRUE(shell(QStringLiteral("cp -a '%1' '%2'").arg(QDir::cleanPath(model.folder), lower))) << at;
                // The shared block folder goes along, beside the project as the link finds it.
                const QString sharedName = QFileInfo(model.shared).fileName();
                if (!model.shared.isEmpty()) {
                    ASSERT_TRUE(shell(QStringLiteral("cp -a '%1' '%2'").arg(model.shared, made->lower() + QLatin1Char('/') + sharedName))) << at;
                }
                const bool mounted = made->mount();
                if (mounted)
                    model.folder = made->merged() + QStringLiteral("/received/");
                if (mounted && !model.shared.isEmpty())
                    model.shared = made->merged() + QLatin1Char('/') + sharedName;
                else
                    std::fprintf(stderr, "folder model: road y skipped, no overlay could be mounted (root, overlayfs)\n");
                if (model.protectedNow)
                    openWithPassword(window, model.folder, kModelPassword);
                else
                    openThroughMenu(window, model.folder);
                ASSERT_TRUE(window.project()) << at;
                if (mounted) {
                    overlay = std::move(made);
                    QStringList told = saveWithCtrlS(window);
                    if (!model.refusedForNames(told, false, false, at))
                        model.saved = model.blocks;
                    EXPECT_EQ(model.unexpected(told), std::string()) << at;
                }
            }
            EXPECT_EQ(model.lost().toStdString(), std::string()) << at;
        }
        EXPECT_TRUE(window.closeProject(false));
        std::fprintf(stderr, "folder model: seed %u, steps %s\n", seed, qPrintable(trail));
        MainWindow reopened;
        if (model.protectedNow)
            openWithPassword(reopened, model.folder, kModelPassword);
        else
            openThroughMenu(reopened, model.folder);
        ASSERT_TRUE(reopened.project()) << "seed " << seed << ", steps " << trail.toStdString();
        for (const QString &block : qAsConst(model.saved)) {
            EXPECT_TRUE(reopened.project()->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/") + block))
                << "seed " << seed << ", steps " << trail.toStdString() << ": " << block.toStdString();
        }
        EXPECT_EQ(model.lost().toStdString(), std::string()) << "seed " << seed << ", steps " << trail.toStdString();
        EXPECT_TRUE(reopened.closeProject(false));
    }
}

// Files the user put into the folder after the open, one at the path of a block made later: Save As and a move
// by Project Settings carry them into the new folder as the user's, so the next Ctrl+S of that block keeps the
// user's file under another name rather than writing over it.
TEST_F(ProjectFolderRoads, FilesPutIntoTheFolderAfterTheOpenGoAlongAsTheUsers)
{
    const struct
    {
        const char *name;
        const char *action;
        QString location;
        QString saveAsName;
        QString target;
    } cases[] = {
        {"Save As", "actionSaveAsPrj", box.path(), QStringLiteral("LateCopy"), box.filePath(QStringLiteral("LateCopy"))},
        {"Project Settings into a folder inside the old one", "actionProject_Settings",
         box.filePath(QStringLiteral("late/Inner")), QString(), box.filePath(QStringLiteral("late/Inner"))},
    };
    const std::map<QString, QByteArray> late = {{QStringLiteral("later/notes.txt"), "the user's late notes"},
                                                {QStringLiteral("PLC_0/FB/Late.st"), "the user's Late.st"}};
    for (const auto &c : cases) {
        const QString source = receivedProject(QStringLiteral("late"));
        MainWindow window;
        openReceived(window, source);
        for (const auto &[path, bytes] : late)
            ASSERT_TRUE(writeBytes(source + path, bytes)) << c.name;
        {
            ModalAnswerer answerer(projectDialogAnswer(c.location, c.saveAsName));
            window.findChild<QAction *>(QLatin1String(c.action))->trigger();
            EXPECT_EQ(answerer.texts, QStringList()) << c.name;
        }
        ASSERT_EQ(window.project()->folder, c.target + QLatin1Char('/')) << c.name;
        const QString target = c.target + QLatin1Char('/');
        EXPECT_EQ(lostFiles(late, filesOf(target)), QStringList()) << c.name;
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Late"), fbs->pathPrefix(), 1, QString())) << c.name;
        saveWithCtrlS(window);
        EXPECT_EQ(bytesOf(target + QStringLiteral("later/notes.txt")), late.at(QStringLiteral("later/notes.txt"))) << c.name;
        EXPECT_EQ(bytesOf(target + QStringLiteral("PLC_0/FB/Late.st.kept")), late.at(QStringLiteral("PLC_0/FB/Late.st")))
            << c.name << ": " << pathsOf(filesOf(target)).filter(QStringLiteral("Late")).join(' ').toStdString();
        EXPECT_TRUE(window.closeProject(false)) << c.name;
        QDir(c.target).removeRecursively();
        QDir(source).removeRecursively();
    }
}

// The project's own folders shut to others by the user (chmod 0700 PLC_0/FB): Ctrl+S of a new block, which
// writes them anew, and Save As into another folder keep each one's mode.
TEST_F(ProjectFolderRoads, TheProjectsOwnFoldersKeepTheirModesThroughCtrlSAndSaveAs)
{
    const QString folder = box.filePath(QStringLiteral("modes")) + QLatin1Char('/');
    ASSERT_TRUE(copyFolderFiles(m_original, folder));
    const struct
    {
        const char *folder;
        mode_t mode;
    } shut[] = {{"PLC_0/FB", 0700}, {"PLC_0", 0750}, {"PRJ", 0750}};
    for (const auto &entry : shut) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder + QLatin1String(entry.folder)).constData(), entry.mode), 0) << entry.folder;
    }
    const auto modesKept = [&shut](const QString &in) {
        QStringList other;
        for (const auto &entry : shut) {
            const QString shape = entryShape(in + QLatin1String(entry.folder));
            if (!shape.startsWith(QStringLiteral("folder %1 ").arg(entry.mode, 4, 8, QLatin1Char('0'))))
                other.append(QStringLiteral("%1: %2").arg(QLatin1String(entry.folder), shape));
        }
        return other.join(QStringLiteral(", ")).toStdString();
    };
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Edit1"), fbs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("PLC_0/FB/Edit1.info")));
    EXPECT_EQ(modesKept(folder), std::string()) << "Ctrl+S";
    {
        ModalAnswerer answerer(projectDialogAnswer(box.path(), QStringLiteral("ModesCopy")));
        window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
        EXPECT_EQ(answerer.texts, QStringList());
    }
    ASSERT_EQ(window.project()->folder, box.filePath(QStringLiteral("ModesCopy")) + QLatin1Char('/'));
    EXPECT_EQ(modesKept(window.project()->folder), std::string()) << "Save As";
    EXPECT_TRUE(window.closeProject(false));
}

// A killed save's leftovers in a project folder the IDE may only read (a stick mounted read-only, a snapshot, a
// backup): File > Open waits for no process, reads the project as the leftovers leave it and names what it keeps
// and why; once the folder may be written again, the next open finishes that save. A process that holds the
// lock of such a folder is a running save all the same, read-only or not: the open waits for it, and its box's
// Cancel gives the open up at once.
TEST_F(ProjectSaveLeftovers, AKilledSavesLeftoversInAFolderTheIdeMayOnlyReadAreNoRunningSave)
{
    const QString original = box.filePath(QStringLiteral("original"));
    ASSERT_TRUE(saveMotorProject(original));
    for (const KilledSaveLeftover &killed : kKilledSaves) {
        SCOPED_TRACE(killed.name);
        const QString folder = box.filePath(QStringLiteral("read-only-%1").arg(&killed - kKilledSaves));
        ASSERT_TRUE(copyFolderFiles(original, folder));
        ASSERT_TRUE(killed.plant(folder));
        const QStringList left = saveLeftovers(folder);
        {
            const ReadOnlyFolder readOnly(folder);
            if (!readOnly.mounted())
                QUORVANTIS_MISSING_PEER("a read-only bind mount (root) for the project folder");
            bool waited = false;
            ProjectSaveSwap::setStepHook([&waited](int step) { waited = waited || step == -3; });
            MainWindow window;
            window.show();
            const QStringList told = openThroughMenu(window, folder + QLatin1Char('/'));
            ProjectSaveSwap::setStepHook({});
            EXPECT_FALSE(waited);
            ASSERT_TRUE(window.project()) << said(told);
            EXPECT_TRUE(window.project()->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/PMotor")));
            EXPECT_EQ(bytesOf(projectFile(folder)).endsWith(kLaterSave), killed.laterProjectFile);
            if (killed.readOnlyTold) {
                EXPECT_TRUE(told.size() == 1 && told.first().contains(QLatin1String(killed.readOnlyTold))
                            && told.first().contains(kAside) && told.first().contains(QString::fromLocal8Bit(std::strerror(EROFS))))
                    << said(told);
            } else {
                EXPECT_EQ(told, QStringList());
            }
            EXPECT_EQ(saveLeftovers(folder), left);
            EXPECT_TRUE(window.closeProject(false));
        }
        MainWindow window;
        const QStringList told = openThroughMenu(window, folder + QLatin1Char('/'));
        ASSERT_TRUE(window.project());
        EXPECT_EQ(said(told), killed.writableTold ? said({QStringLiteral("Open Project|") + kCompleted}) : std::string());
        EXPECT_EQ(saveLeftovers(folder), QStringList());
        EXPECT_TRUE(window.closeProject(false));
    }

    // A running save's staging folder, its lock held, in a folder that turned read-only since.
    const QString folder = box.filePath(QStringLiteral("read-only-held"));
    ASSERT_TRUE(copyFolderFiles(original, folder));
    ASSERT_TRUE(stageLaterProject(folder));
    HeldMark holder(folder + QLatin1Char('/') + kStaging + QStringLiteral("/.qv-staging"));
    ASSERT_TRUE(holder.held());
    {
        const ReadOnlyFolder readOnly(folder);
        if (!readOnly.mounted())
            QUORVANTIS_MISSING_PEER("a read-only bind mount (root) for the project folder");
        MainWindow window;
        window.show();
        bool cancelled = false;
        QElapsedTimer took;
        took.start();
        const QStringList told = openCancellingTheWait(window, folder + QLatin1Char('/'), &cancelled);
        EXPECT_TRUE(cancelled) << "the wait's box has a Cancel";
        EXPECT_LT(took.elapsed(), 30000) << "Cancel gives the open up, not the wait's bound";
        EXPECT_EQ(told, QStringList()) << "a cancelled open says nothing";
        EXPECT_FALSE(window.project());
    }
    holder.end();
    MainWindow window;
    EXPECT_EQ(openThroughMenu(window, folder + QLatin1Char('/')), QStringList());
    ASSERT_TRUE(window.project());
    EXPECT_EQ(saveLeftovers(folder), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// Run as a child by the test below, on a share whose every flock() answers ENOLCK: opens the project, then
// Ctrl+S twice with a new block each, Save As into a folder beside it and the tree's Change password/encrypt;
// prints what each told ("TOLD <road> <texts>").
TEST_F(ProjectSaveLeftovers, DISABLED_ChildSavesOnAShareWithoutLocks)
{
    const QString folder = qEnvironmentVariable(kOpenedProject);
    ASSERT_FALSE(folder.isEmpty());
    const auto print = [](const char *road, const QStringList &told) {
        std::printf("TOLD %s %s\n", road, qPrintable(told.join(QStringLiteral(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
    };
    MainWindow window;
    window.show();
    print("open", openThroughMenu(window, folder));
    ASSERT_TRUE(window.project());
    for (const char *road : {"ctrl-s-1", "ctrl-s-2"}) {
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Share_") + QLatin1String(road).mid(7), fbs->pathPrefix(), 1, QString()));
        print(road, saveWithCtrlS(window));
    }
    {
        ModalAnswerer answerer(projectDialogAnswer(QFileInfo(QDir::cleanPath(folder)).path(), QStringLiteral("Copy")));
        window.findChild<QAction *>(QStringLiteral("actionSaveAsPrj"))->trigger();
        print("save-as", answerer.texts);
    }
    print("encrypt", triggerProjectMenuEntry(window, QStringLiteral("Change password/encrypt"), passwordAnswer(QStringLiteral("share7"))));
    EXPECT_TRUE(window.closeProject(false));
}

// A project on a share whose flock() answers "No locks available" to every lock (a network disk without a lock
// service; here a preloaded flock that answers so below the folder, in a child IDE): a killed save's leftovers
// are no running save, so File > Open finishes that save at once instead of waiting for it; Ctrl+S, Save As
// into the share and Encrypt save as they did before the locks, and the first save says once that two IDEs
// there are not kept apart.
TEST_F(ProjectSaveLeftovers, AShareThatTakesNoLocksIsSavedAndItsLeftoversFinished)
{
    const QString share = madeFolder(box, QStringLiteral("share"));
    ASSERT_FALSE(share.isEmpty());
    QProcessEnvironment noLocks;
    noLocks.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUORVANTIS_NOLOCK_PRELOAD));
    noLocks.insert(QStringLiteral("QUORVANTIS_NOLOCK_FOLDER"), share);
    const QString original = share + QStringLiteral("/original");
    ASSERT_TRUE(saveMotorProject(original));
    for (const KilledSaveLeftover &killed : kKilledSaves) {
        SCOPED_TRACE(killed.name);
        const QString folder = share + QStringLiteral("/killed-%1").arg(&killed - kKilledSaves);
        ASSERT_TRUE(copyFolderFiles(original, folder));
        ASSERT_TRUE(killed.plant(folder));
        SecondIdeInAnotherPidNamespace child(folder + QLatin1Char('/'), {}, noLocks);
        const SecondIde opened = child.finished();
        ASSERT_TRUE(opened.ran) << opened.told.toStdString();
        EXPECT_FALSE(opened.waited);
        EXPECT_TRUE(opened.opened);
        EXPECT_EQ(opened.told.toStdString(), killed.writableTold ? QStringLiteral("Open Project|%1").arg(kCompleted).toStdString() : std::string());
        EXPECT_TRUE(bytesOf(projectFile(folder)).endsWith(kLaterSave) == killed.laterProjectFile);
        EXPECT_EQ(saveLeftovers(folder), QStringList());
    }

    const QString folder = share + QStringLiteral("/saved");
    ASSERT_TRUE(copyFolderFiles(original, folder));
    const QString output = [&] {
        const QTemporaryDir temporaries;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(noLocks);
        env.insert(QString::fromLatin1(kOpenedProject), folder + QLatin1Char('/'));
        env.insert(QStringLiteral("TMPDIR"), temporaries.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                              QStringLiteral("--gtest_filter=ProjectSaveLeftovers.DISABLED_ChildSavesOnAShareWithoutLocks")});
        EXPECT_TRUE(child.waitForFinished(180000));
        EXPECT_EQ(child.exitCode(), 0);
        return QString::fromLocal8Bit(child.readAll());
    }();
    const auto told = [&output](const char *road) {
        return QRegularExpression(QStringLiteral("^TOLD %1 (.*)$").arg(QLatin1String(road)), QRegularExpression::MultilineOption).match(output).captured(1);
    };
    const QString once = QStringLiteral("Save Project|The project was saved, but the disk of %1/ takes no locks (%2): two IDEs "
                                        "that save this project at the same time are not kept apart there, and one may write "
                                        "over the other's save.")
                             .arg(folder, QString::fromLocal8Bit(std::strerror(ENOLCK)));
    EXPECT_EQ(told("open").toStdString(), std::string()) << output.toStdString();
    EXPECT_EQ(told("ctrl-s-1").toStdString(), once.toStdString()) << output.toStdString();
    EXPECT_EQ(told("ctrl-s-2").toStdString(), std::string()) << output.toStdString();
    EXPECT_EQ(told("save-as").toStdString(), std::string()) << output.toStdString();
    EXPECT_FALSE(told("encrypt").contains(QString::fromLocal8Bit(std::strerror(ENOLCK)))) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/Share_1.info")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/Share_2.info")));
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/Copy/prj.data"))) << "Encrypt wrote the archive";
    EXPECT_EQ(saveLeftovers(folder), QStringList());
    EXPECT_EQ(saveLeftovers(share + QStringLiteral("/Copy")), QStringList());
}

// A save through a linked HMI that made a folder there again (the shared HMI's themes folder removed by hand),
// killed once it wrote through the link; the next open's roll-back killed once it put every file back, right
// before its log goes: File > Open finishes that roll-back, the log and the staging folder removed and the
// shared HMI as before that save, and says so once; the open after it says nothing.
TEST_F(ProjectFolderRoads, ALinkRollBackKilledBeforeItsLogWentIsFinishedByTheNextOpen)
{
    const QString root = box.filePath(QStringLiteral("linked-roll-back"));
    const KilledLinkedSave save = killAfterLinkWrites(m_original, root, false, [](const QString &shared) {
        EXPECT_TRUE(QDir(shared + QStringLiteral("/themes")).removeRecursively());
    });
    ASSERT_TRUE(save.killed);
    ASSERT_TRUE(QFileInfo(save.shared + QStringLiteral("/themes")).isDir()) << "the save made the folder again through the link";
    const QString log = save.linkWrites() + QStringLiteral("/log");
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kLinkedKillFolder), save.folder);
    env.insert(QString::fromLatin1(kLinkedKillStep), QStringLiteral("-5"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    ASSERT_TRUE(childTestKilled(QStringLiteral("ProjectSaveLeftovers.DISABLED_ChildSavesThroughALinkAndIsKilledAtAStep"), env,
                                QStringLiteral("the open's roll-back")));
    ASSERT_TRUE(QFileInfo::exists(log)) << "killed before its log went";
    EXPECT_EQ(shapesDiffer(save.sharedBefore, save.shared), std::string()) << "every file was back";
    expectOpenedAsBefore(save);
    MainWindow window;
    EXPECT_EQ(openThroughMenu(window, save.folder), QStringList());
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// A file with another machine's id in it, and the command that runs a child IDE in a mount namespace of its own
// where the system's machine id files hold it.
QStringList withAnotherMachineId(const QString &idFile)
{
    return {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("for f in /etc/machine-id /var/lib/dbus/machine-id; do [ -f $f ] && mount --bind '%1' $f; done; exec \"$@\"")
                .arg(idFile),
            QStringLiteral("sh")};
}

// The steps of a link writes log, by number: each one's kind and path.
std::map<int, QStringList> loggedSteps(const QString &log)
{
    std::map<int, QStringList> steps;
    for (const QByteArray &line : bytesOf(log).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 3)
            steps[fields.at(0).toInt()] = QStringList{QString::fromUtf8(fields.at(1)), QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(2)))};
    }
    return steps;
}

} // namespace

// A save through a linked HMI killed once it wrote there, and before the next open the project's mark lost (git
// clean takes the untracked mark away) or the machine's id changed (the open in a mount namespace whose machine
// id files hold another): File > Open takes that save back all the same, from what it wrote itself. With a kept
// copy gone while the log stands whole, the open takes back the rest and names the file it could not put back,
// rather than saying the project is as it was before that save.
TEST_F(ProjectFolderRoads, ALinkedSaveIsTakenBackThoughTheMarkOrTheMachinesIdChanged)
{
    {
        SCOPED_TRACE("the mark lost");
        const KilledLinkedSave save = killAfterLinkWrites(m_original, box.filePath(QStringLiteral("linked-mark-lost")));
        ASSERT_TRUE(save.killed);
        ASSERT_TRUE(QFile::remove(save.folder + ProjectIdentity::fileName()));
        expectOpenedAsBefore(save);
    }
    {
        SCOPED_TRACE("another machine id");
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QUORVANTIS_MISSING_PEER("unshare --mount (util-linux) as root");
        const KilledLinkedSave save = killAfterLinkWrites(m_original, box.filePath(QStringLiteral("linked-machine")));
        ASSERT_TRUE(save.killed);
        const QString idFile = box.filePath(QStringLiteral("another-machine-id"));
        ASSERT_TRUE(writeBytes(idFile, "0123456789abcdef0123456789abcdef\n"));
        SecondIdeInAnotherPidNamespace child(save.folder, withAnotherMachineId(idFile));
        const SecondIde opened = child.finished();
        ASSERT_TRUE(opened.ran) << opened.told.toStdString();
        EXPECT_TRUE(opened.opened);
        EXPECT_EQ(opened.told, kOpenedAsBefore);
        EXPECT_EQ(shapesDiffer(save.sharedBefore, save.shared), std::string());
        EXPECT_EQ(saveLeftovers(save.folder), QStringList());
    }
    {
        SCOPED_TRACE("a kept copy gone");
        const KilledLinkedSave save = killAfterLinkWrites(m_original, box.filePath(QStringLiteral("linked-kept-gone")));
        ASSERT_TRUE(save.killed);
        const QString writes = save.linkWrites();
        const std::map<int, QStringList> steps = loggedSteps(writes + QStringLiteral("/log"));
        ASSERT_FALSE(steps.empty());
        const auto kept = std::find_if(steps.cbegin(), steps.cend(), [&](const auto &logged) {
            return logged.first < steps.crbegin()->first && QFileInfo::exists(writes + QStringLiteral("/before/%1").arg(logged.first));
        });
        ASSERT_NE(kept, steps.cend()) << "a step that kept a file, taken whole before the next one";
        ASSERT_TRUE(QFile::remove(writes + QStringLiteral("/before/%1").arg(kept->first)));
        MainWindow window;
        window.resize(1280, 800);
        const QStringList told = openThroughMenu(window, save.folder);
        ASSERT_TRUE(window.project());
        EXPECT_TRUE(told.size() == 1 && told.first().contains(QStringLiteral("could not be put back"))
                    && told.first().contains(kept->second.at(1)) && !told.first().contains(QStringLiteral("opened as it was before")))
            << said(told);
        EXPECT_EQ(saveLeftovers(save.folder), QStringList());
        EXPECT_TRUE(window.closeProject(false));
    }
}

// Two IDEs on one folder: the second one's File > Open has read the project file and is held there, before the
// blocks it names, while the first one's Ctrl+S swaps in a new generation of the project's blocks (every old one
// removed), or goes on reading while that swap is held half done: the second notices the swap under its read and
// reads the folder again once the swap has ended (waiting for it meanwhile), so it opens the project as that save
// left it, every block read, with no word; the first save says nothing.
TEST_F(ProjectSaveLeftovers, ASecondIdesReadHeldAcrossTheFirstOnesSwapReadsTheFolderAgain)
{
    const struct
    {
        const char *name;
        int swapHeldAt; // the step of the first one's swap its read goes on at; -9: none, the swap done
    } cases[] = {{"the swap done while the read is held", -9}, {"the read going on inside the swap", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = box.filePath(QStringLiteral("held-read-%1").arg(&c - cases));
        MainWindow first;
        ASSERT_TRUE(madeAndOpenedWithABlockAdded(first, folder));
        SubsManager *fbs = first.project()->plcs.front()->getFBs();
        for (int block = 0; block < 20; ++block)
            ASSERT_TRUE(fbs->newBlock(QStringLiteral("Old%1").arg(block), fbs->pathPrefix(), 1, QString()));
        ASSERT_EQ(saveWithCtrlS(first), QStringList());
        const QString release = box.filePath(QStringLiteral("release-the-read-%1").arg(&c - cases));
        QProcessEnvironment held;
        held.insert(QString::fromLatin1(kHeldRead), release);
        SecondIdeInAnotherPidNamespace second(folder + QLatin1Char('/'), {}, held);
        second.untilPrintedOrEnded("READING\n");
        QStringList expected{QStringLiteral("Added"), QStringLiteral("PMotor")};
        for (int block = 0; block < 20; ++block) {
            ASSERT_TRUE(fbs->removeBlock(fbs->findBlockByPath(QStringLiteral("PLC_0/FB/Old%1").arg(block))));
            ASSERT_TRUE(fbs->newBlock(QStringLiteral("New%1").arg(block), fbs->pathPrefix(), 1, QString()));
            expected.append(QStringLiteral("New%1").arg(block));
        }
        if (c.swapHeldAt < 0) {
            EXPECT_EQ(saveWithCtrlS(first), QStringList());
            ASSERT_TRUE(writeBytes(release, QByteArray()));
        } else {
            SwapHold hold(c.swapHeldAt);
            ModalAnswerer answerer;
            QApplication::setActiveWindow(&first);
            QTest::keyClick(&first, Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(hold.reached());
            ASSERT_TRUE(writeBytes(release, QByteArray()));
            second.untilWaitingOrEnded();
            hold.release();
            EXPECT_TRUE(waitForBackgroundSave(first));
            EXPECT_EQ(answerer.texts, QStringList());
        }
        const SecondIde opened = second.finished();
        ASSERT_TRUE(opened.ran) << opened.told.toStdString();
        EXPECT_EQ(opened.waited, c.swapHeldAt >= 0);
        EXPECT_TRUE(opened.opened);
        EXPECT_EQ(opened.told.toStdString(), std::string());
        QStringList blocks = opened.blocks;
        blocks.sort();
        expected.sort();
        EXPECT_EQ(blocks, expected);
        EXPECT_TRUE(first.closeProject(false));
    }
}
