/*
 * Restores whole projects from backup archives and checks what comes back, what stays and which
 * code and text are answered. SetUp takes a snapshot before a test changes anything; the test then
 * alters the project, the archive or the tree path file that belongs to it, and calls restore().
 * An old value afterwards shows that the backup was read, a changed one that a refusal left the
 * session alone. The codes backup_not_found, project_mismatch and restore_failed stand for an
 * unchanged project, while restore_partial means that the files were replaced but a reload failed.
 */
#include <agent/backup/ProjectArchiveRestore.h>
#include <agent/backup/SessionSnapshot.h>
#include <agent/tools/tests/ProjectToolsFixture.h>

#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <foundation/zip/ZipHelper.h>
#include <app/Global.h>
#include <frames/tests/TestProgramEditor.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/tree/HSPulseForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT needs it. A failed open ends this helper only, not the test that
// called it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed and flushed when it goes out of scope, so callers can read it back at
    // once.
    file.write(bytes);
}

} // namespace

class ProjectRestore : public ProjectToolsFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, since the tree and the snapshot need its project.
        ProjectToolsFixture::SetUp();
        tree = std::make_unique<ProjectTree>(project.get());
        QDir().mkpath(temp.filePath("backups"));
        archive = temp.filePath("backups/b1.prj.data");
        ASSERT_TRUE(snapshotToArchive(project.get(), archive));
    }
    void TearDown() override
    {
        // The tree was made on the project, so it goes before the base takes the project down.
        tree.reset();
        ProjectToolsFixture::TearDown();
    }

    struct Outcome
    {
        bool ok;
        QString text;
        QString code;
    };
    // An empty path stands for the archive made in SetUp.
    Outcome restore(bool skipFolderCheck = false, const QString &path = QString())
    {
        // The "stale" values show whether the restore writes both results: after a success they
        // must be empty, not merely untouched.
        Outcome outcome{false, "stale", "stale"};
        outcome.ok = ProjectArchiveRestore(project.get())
                         .restoreWholeProjectFromArchiveFile(path.isEmpty() ? archive : path, &outcome.text,
                                                             &outcome.code, skipFolderCheck);
        return outcome;
    }
    // Reads the text held by the editor, not the file. The cast is unchecked, so the block's
    // editor must be a TestProgramEditor.
    QString program(ProgramEditorFrame *block) { return static_cast<TestProgramEditor *>(block->editor())->program; }
    // Edits the JSON file in place. If it is missing or does not parse, the edit starts from an
    // empty object and only its own keys are written.
    void rewriteTreePaths(const std::function<void(QJsonObject &)> &edit)
    {
        QJsonObject object = QJsonDocument::fromJson(fileBytes(treePathsFilePath(archive))).object();
        edit(object);
        writeBytes(treePathsFilePath(archive), QJsonDocument(object).toJson());
    }

    std::unique_ptr<ProjectTree> tree;
    QString archive;
};

TEST_F(ProjectRestore, RefusalsChangeNothing)
{
    const QByteArray projectFile = fileBytes(project->folder + "PRJ/Project.xml");
    // This edit lives in the editor alone. Each group of refusals below must leave it there and
    // must leave the project file as it was.
    motor->text = "changed";
    motor->storeInEditor();

    // A folder given as the archive counts as not found.
    Outcome folder = restore(false, temp.filePath("backups"));
    EXPECT_EQ(folder.code, "backup_not_found");
    EXPECT_EQ(folder.text, "Backup archive was not found.");

    const QString own = project->folder;
    rewriteTreePaths([](QJsonObject &o) { o.insert("project_fold", "/elsewhere/Plant"); });
    Outcome other = restore();
    EXPECT_EQ(other.code, "project_mismatch");
    EXPECT_EQ(other.text, "Backup: /elsewhere/Plant\nCurrent: " + normalizeProjectFolder(own));
    // Folders that differ in letter case only are different projects.
    rewriteTreePaths([&own](QJsonObject &o) { o.insert("project_fold", normalizeProjectFolder(own).toUpper()); });
    EXPECT_EQ(restore().code, "project_mismatch");
    // Without a project folder the check still refuses, and the text shows "(none)" for the
    // current side.
    project->folder = QString();
    Outcome none = restore();
    EXPECT_TRUE(none.text.endsWith("\nCurrent: (none)")) << qPrintable(none.text);
    // Put back before the next lines, which build their paths from it.
    project->folder = own;
    EXPECT_EQ(fileBytes(project->folder + "PRJ/Project.xml"), projectFile);
    EXPECT_EQ(program(motor), "changed");

    // An archive that cannot be extracted leaves the project folder with all its data, and says why.
    writeBytes(archive, "REVERIVAR1 broken");
    // Names the right folder again; otherwise the restore would stop at the folder check and never
    // try to extract.
    rewriteTreePaths([&own](QJsonObject &o) { o.insert("project_fold", normalizeProjectFolder(own)); });
    Outcome broken = restore();
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.code, "restore_failed");
    EXPECT_TRUE(broken.text.startsWith("The backup archive could not be extracted")) << qPrintable(broken.text);
    EXPECT_EQ(fileBytes(project->folder + "PRJ/Project.xml"), projectFile);
    EXPECT_EQ(program(motor), "changed");

    // One read whole whose entry would leave the folder is refused for that entry, not for its password.
    const QString outside = temp.filePath("evil.txt");
    writeBytes(outside, "hostile");
    const QString zip = temp.filePath("hostile.zip");
    // The ordinary entry stands first, yet the single bad one refuses the archive as a whole.
    ASSERT_TRUE(ZipHelper::writeArchive(zip, {{"PRJ/Project.xml", project->folder + "PRJ/Project.xml"}, {"../evil.txt", outside}},
                                        QString()));
    writeBytes(archive, buildArchiveContainer(fileBytes(zip), QByteArray()));
    Outcome hostile = restore();
    EXPECT_EQ(hostile.code, "restore_failed");
    EXPECT_EQ(hostile.text, "The backup archive was refused: refused entry \"../evil.txt\"; the project is unchanged.");
    EXPECT_EQ(fileBytes(project->folder + "PRJ/Project.xml"), projectFile);
    EXPECT_EQ(program(motor), "changed");
}

// A file of the project only its owner may read stays so through a restore whose archive gives it a wider mode (or
// none, as an archive of before modes were kept does); one the archive gives a narrower mode takes it.
TEST_F(ProjectRestore, APrivateFileStaysPrivateWhateverModeTheArchiveGivesIt)
{
    const QString secret = project->folder + plc->name + "/secret.txt";
    const QString shared = project->folder + plc->name + "/shared.txt";
    writeBytes(secret, "the broker's password");
    writeBytes(shared, "for the group");
    // Keeps the permission bits and drops the file type. A failed lstat gives 0, which none of the
    // expected modes equals.
    const auto modeOf = [](const QString &path) {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    // The two files were written without the project's help, so its inventory is refreshed before
    // the snapshot.
    project->inventory().refresh();
    const QString wider = temp.filePath("backups/wider.prj.data");
    ASSERT_TRUE(snapshotToArchive(project.get(), wider));
    // The modes now differ from the archived ones in both directions. The secret file has 0600
    // against 0644 in the archive, the shared one 0644 against 0640. The narrower mode wins each
    // time, giving 0600 and 0640.
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    const Outcome outcome = restore(false, wider);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.code + ": " + outcome.text);
    EXPECT_EQ(modeOf(secret), 0600u);
    EXPECT_EQ(fileBytes(secret), "the broker's password");
    EXPECT_EQ(modeOf(shared), 0640u);
}

TEST_F(ProjectRestore, AnotherFolderRestoresWithTheCheckOffAndBroadcastsOnce)
{
    rewriteTreePaths([](QJsonObject &o) { o.insert("project_fold", "/elsewhere/Plant"); });
    const QString before = program(motor);
    motor->text = "changed";
    motor->storeInEditor();
    QMap<int, int> broadcasts;
    QObject::connect(Global::instance(), &Global::sigBroadcastMsg, tree.get(),
                     [&broadcasts](BroadcastMsg message, const QVariant &) { ++broadcasts[message]; });
    // With the check off, the folder name that gave project_mismatch in the refusal test no longer
    // stops the restore.
    const Outcome outcome = restore(true);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.code + ": " + outcome.text);
    EXPECT_EQ(program(motor), before);
    EXPECT_EQ(broadcasts.value(BroadcastVariablesChanged), 1);
    // The user types read again may announce themselves once more.
    EXPECT_GE(broadcasts.value(BroadcastUserTypesChanged), 1);
    EXPECT_LE(broadcasts.value(BroadcastUserTypesChanged), 2);
    EXPECT_TRUE(outcome.text.isEmpty() && outcome.code.isEmpty());
}

TEST_F(ProjectRestore, AnotherPlcObjectOrNoTreePathsRebuildsThePlcFromTheProjectFile)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        // Whether a merge.json file is expected beside the archive afterwards: yes with a tree
        // path file, no without one.
        bool mergeTrace;
    };
    const QList<Case> cases{
        {"a PLC of another identity (a new run of the IDE)",
         [this] { rewriteTreePaths([](QJsonObject &o) { o.insert("plc_ptrs", QJsonObject{{"PLC_0", "1"}}); }); }, true},
        {"a backup without its tree path file", [this] { QFile::remove(treePathsFilePath(archive)); }, false},
    };
    for (const Case &c : cases) {
        // The round before altered or removed the tree path file, so each case starts from a new
        // snapshot.
        ASSERT_TRUE(snapshotToArchive(project.get(), archive));
        // Removes what an earlier round left, so the check at the end speaks for this restore
        // only.
        QFile::remove(temp.filePath("backups/b1.prj.tree_paths.merge.json"));
        c.prepare();
        PLC_Project *old = project->findPlc("PLC_0");
        const Outcome outcome = restore();
        ASSERT_TRUE(outcome.ok) << c.name << ": " << qPrintable(outcome.code + " " + outcome.text);
        PLC_Project *rebuilt = project->findPlc("PLC_0");
        ASSERT_NE(rebuilt, nullptr) << c.name;
        EXPECT_NE(rebuilt, old) << c.name;
        EXPECT_EQ(project->plcs.size(), 1u) << c.name;
        EXPECT_NE(rebuilt->getFBs()->findBlockByPath("PLC_0/FB/Motor"), nullptr) << c.name;
        EXPECT_EQ(QFile::exists(temp.filePath("backups/b1.prj.tree_paths.merge.json")), c.mergeTrace) << c.name;
        // The old PLC has been replaced, so the fixture's pointer moves to the one that exists.
        plc = rebuilt;
    }
}

TEST_F(ProjectRestore, ReloadsThatFailAfterTheExtractionAnswerAPartialRestore)
{
    // The backup's hardware element is gone, and an axis added since then makes the hardware pass run.
    QTemporaryDir unpacked;
    ASSERT_TRUE(extractAndClean(archive, unpacked.path(), QString()));
    QByteArray xml = fileBytes(unpacked.filePath("PRJ/Project.xml"));
    // The opening and closing tags are renamed together, which keeps the XML well-formed: the file
    // still parses and only the element is missing.
    xml.replace("<hardware", "<gone");
    xml.replace("</hardware>", "</gone>");
    writeBytes(unpacked.filePath("PRJ/Project.xml"), xml);
    // Packs over the same archive path, so the tree path file written with the snapshot still
    // belongs to it.
    ASSERT_TRUE(compressDirectory(unpacked.path(), archive, QString(), QString()));
    auto *hardware = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(hardware->addHighPulseConfig("Axis7", ""), nullptr);
    // Brings the new axis into the tree, where it differs from the backup's tree paths.
    tree->rebuild();

    const Outcome outcome = restore();
    EXPECT_FALSE(outcome.ok);
    // The text has to name the PLC and the part that failed, since the code only says that
    // something did.
    EXPECT_EQ(outcome.code, "restore_partial");
    EXPECT_TRUE(outcome.text.contains("PLC PLC_0: the hardware configuration could not be read again"))
        << qPrintable(outcome.text);
}
