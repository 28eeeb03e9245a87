/*
 * Takes snapshots of a fixture project with snapshotToArchive and checks what they leave behind:
 * the archive, the JSON files beside it and the files saved into the project folder. The tests
 * that take a snapshot create the backup folder first. Archives are then looked at from outside,
 * with unzip or as raw bytes, and through the backup readers, which need the project's password
 * once there is one. The last test takes no snapshot and builds the JSON sidecar straight from a
 * stub frame hung into the tree.
 */
#include <agent/backup/reads/BackupArchiveReads.h>
#include <agent/backup/SessionSnapshot.h>
#include <agent/backup/TreePathMerge.h>
#include <agent/backup/tests/BackupFixture.h>

#include <agent/backup/AiBackupSidecars.h>
#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <project/PLC_Project.h>
#include <project/TreeItemData.h>
#include <project/ProjectTree.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The -Z1 switch prints bare entry names, one per line. If unzip cannot be started the list comes
// back empty, so a test that wants a name to be absent must also check that another one is
// present.
QStringList unzipListing(const QString &archive, const QString &folder)
{
    // The container's payload is a zip after the header; unzip finds it by its central directory.
    QProcess unzip;
    unzip.setWorkingDirectory(folder);
    unzip.start("unzip", {"-Z1", archive});
    unzip.waitForFinished(20000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class SessionSnapshot : public ProjectToolsFixture
{
protected:
    // Gives the path only; a test has to create the folder before it takes a snapshot. It lies in
    // the fixture's temporary folder, apart from a "backups" folder inside the project.
    QString backupFolder() { return temp.filePath("backups"); }
};

TEST_F(SessionSnapshot, APlainProjectLeavesItsArchiveWithTreePathsAndAiViewsBeside)
{
    ProjectTree tree(project.get());
    QDir().mkpath(backupFolder());
    const QString archive = backupFolder() + "/b1.prj.data";
    ASSERT_TRUE(snapshotToArchive(project.get(), archive));

    const QJsonObject paths = readJsonWithPython(backupFolder() + "/b1.prj.tree_paths.json");
    EXPECT_EQ(paths.value("version").toInt(), 2);
    EXPECT_TRUE(paths.value("paths").toArray().contains("frame|path:PLC_0/FB/Motor"));
    // The PLC's id is the address of its object in decimal text, so it matches only while that
    // object lives. Text keeps every digit, whereas a JSON number read as a double is exact only
    // up to 2^53.
    EXPECT_EQ(paths.value("plc_ptrs").toObject().value("PLC_0").toString(),
              QString::number(reinterpret_cast<quintptr>(plc)));
    EXPECT_EQ(paths.value("project_fold").toString(), normalizeProjectFolder(project->folder));

    const QJsonObject ld = readJsonWithPython(backupFolder() + "/b1.prj.ai_ld.json");
    EXPECT_EQ(ld.value("kind").toString(), "ai_ld_backup");
    // The frame's whole path is one key of "frames"; its slashes do not nest objects.
    const QJsonObject valveEntry = ld.value("frames").toObject().value("PLC_0/FB/Valve").toObject();
    EXPECT_EQ(valveEntry.value("content").toString(), valve->text);
    EXPECT_EQ(valveEntry.value("start_line").toInt(), 1);
    // Motor is among the tree paths above but not here: this sidecar does not hold every block.
    EXPECT_FALSE(ld.value("frames").toObject().contains("PLC_0/FB/Motor"));
    const QJsonObject json = readJsonWithPython(backupFolder() + "/b1.prj.ai_json.json");
    EXPECT_EQ(json.value("kind").toString(), "ai_json_backup");
    // The snapshot alone leaves no merge file; one is expected only after a restore.
    EXPECT_FALSE(QFileInfo::exists(backupFolder() + "/b1.prj.tree_paths.merge.json"));

    const QStringList entries = unzipListing(archive, backupFolder());
    EXPECT_TRUE(entries.contains("PRJ/Project.xml")) << qPrintable(entries.join(','));

    // The reader is given the archive's path, not that of the JSON file: b1.prj.data leads to
    // b1.prj.tree_paths.json. The comparison below covers the order of the keys too.
    const TreePathsRecord record = readTreePathsFile(archive);
    EXPECT_EQ(record.keys, collectProjectTreePathKeys(project.get()));
    EXPECT_TRUE(record.hasPlcIds);
}

// A project whose copy would not fit into the memory-backed folder is copied into the temporary folder on
// disk, so its turns keep their backups.
TEST_F(SessionSnapshot, AProjectTooLargeForMemoryIsCopiedOnDisk)
{
    QDir().mkpath(backupFolder());
    // This snapshot comes first because QFile creates no folders: PRJ must be on disk before
    // large.bin can be opened in it.
    ASSERT_TRUE(snapshotToArchive(project.get(), backupFolder() + "/b0.prj.data"));
    // A sparse file: as large as no memory-backed folder is, without using the disk.
    QFile large(project->folder + "/PRJ/large.bin");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // 1 << 42 bytes are 4 TiB. The cast comes before the shift because the value does not fit into
    // a 32-bit int.
    ASSERT_TRUE(large.resize(qint64(1) << 42));
    large.close();
    const QString tmp = temp.filePath("tmp");
    QDir().mkpath(tmp);
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix. An empty folder of the test's own makes
    // the count of copies below exact.
    qputenv("TMPDIR", QFile::encodeName(tmp));

    std::unique_ptr<SnapshotCopy> copy = SnapshotCopy::take(project.get(), backupFolder() + "/b1.prj.data");
    // Listed while the copy is still held and before it is written, so the folder it uses can be
    // seen.
    const QStringList copies = QDir(tmp).entryList({"qv-snapshot-*"}, QDir::Dirs);
    // TMPDIR is put back and the large file removed before the first check of the result, because
    // a failing ASSERT leaves the test at once and later tests in the process would inherit the
    // changed folder.
    qputenv("TMPDIR", oldTmp);
    QFile::remove(large.fileName());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copies.size(), 1);
    EXPECT_EQ(copy->write(), SnapshotCopy::Written::Whole);
    EXPECT_TRUE(unzipListing(backupFolder() + "/b1.prj.data", backupFolder()).contains("PRJ/Project.xml"));
}

// The archive holds what the project is: the backups and other files its folder keeps are not packed again.
TEST_F(SessionSnapshot, APlainProjectsArchiveLeavesOutTheBackupsItsFolderKeeps)
{
    const QString kept = project->folder + "/backups";
    QDir().mkpath(kept);
    QFile old(kept + "/turn1.prj.data");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();
    QDir().mkpath(backupFolder());
    const QString archive = backupFolder() + "/b3.prj.data";
    ASSERT_TRUE(snapshotToArchive(project.get(), archive));
    const QStringList entries = unzipListing(archive, backupFolder());
    EXPECT_TRUE(entries.contains("PRJ/Project.xml")) << qPrintable(entries.join(','));
    // The loop would also pass on an empty listing; the check for Project.xml above rules that
    // out.
    for (const QString &entry : entries)
        EXPECT_FALSE(entry.contains("turn1.prj.data")) << qPrintable(entry);
    EXPECT_TRUE(QFileInfo::exists(kept + "/turn1.prj.data")) << "the folder keeps its backups";
}

// A device folder that links out of the project stays a link at a turn backup: the saved files are written where
// it points, and no file of the project is a hard link to one out there, which a write in place would change too.
TEST_F(SessionSnapshot, ADeviceFolderLinkedOutOfTheProjectStaysALink)
{
    QDir().mkpath(backupFolder());
    // Puts the device folder on disk, so that it can be moved out and replaced by a link below.
    ASSERT_TRUE(snapshotToArchive(project.get(), backupFolder() + "/b0.prj.data"));
    const QString device = QDir(project->folder).filePath("HMI_1");
    ASSERT_TRUE(QFileInfo(device).isDir());
    const QString outside = temp.filePath("shared/HMI_1");
    QDir().mkpath(temp.filePath("shared"));
    // Only the parent "shared" was created, since the rename needs a target that does not exist
    // yet.
    ASSERT_TRUE(QDir().rename(device, outside));
    ASSERT_TRUE(QFile::link(outside, device));
    // Stands for a file the project does not know. It must survive the snapshot, and the loop
    // below skips it because the archive need not hold it.
    QFile stale(outside + "/left-by-an-older-save.txt");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    ASSERT_TRUE(snapshotToArchive(project.get(), backupFolder() + "/b1.prj.data"));
    EXPECT_TRUE(QFileInfo(device).isSymLink());
    EXPECT_EQ(QFileInfo(device).symLinkTarget(), outside);
    EXPECT_TRUE(QFileInfo::exists(stale.fileName())) << "nothing out there is removed";
    QStringList files;
    QDirIterator it(outside, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == stale.fileName())
            continue;
        files << QDir(outside).relativeFilePath(path);
        // st_nlink counts the names a file has on disk: 1 for a file of its own, 2 once a hard
        // link to it exists elsewhere.
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_nlink, 1u) << qPrintable(path);
    }
    // Without a saved file out there, the link count and archive checks would have nothing to
    // test.
    EXPECT_FALSE(files.isEmpty());
    const QStringList entries = unzipListing(backupFolder() + "/b1.prj.data", backupFolder());
    // The archive names files by their place in the project, not by the link's target:
    // shared/HMI_1/a/b is expected as HMI_1/a/b.
    for (const QString &file : qAsConst(files))
        EXPECT_TRUE(entries.contains("HMI_1/" + file)) << qPrintable(file);
}

TEST_F(SessionSnapshot, AProtectedProjectKeepsEverythingInsideItsEncryptedArchive)
{
    ProjectTree tree(project.get());
    // Two separate protections: the project's password enciphers the archive, while the block's
    // hash keeps that block's view out of the sidecar.
    project->password = QStringLiteral("s3cret-pass");
    valve->passwordHash = QStringLiteral("0123456789abcdef0123456789abcdef");
    QDir().mkpath(backupFolder());
    const QString archive = backupFolder() + "/b2.prj.data";
    ASSERT_TRUE(snapshotToArchive(project.get(), archive));

    // The exact list shows that no JSON file lies beside a protected archive, where it would give
    // the block names in clear.
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files), QStringList({"b2.prj.data"}));
    EXPECT_TRUE(listArchiveEntries(archive, QString()).isEmpty());
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched because a plain zip stores its entry names uncompressed, even
    // when the contents are packed.
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("Motor")) << "block names lie in clear";
    EXPECT_FALSE(bytes.contains("s3cret-pass"));

    const TreePathsRecord record = readTreePathsFile(archive, project->password);
    EXPECT_TRUE(record.keys.contains("frame|path:PLC_0/FB/Motor"));
    // A wrong password yields a record without keys rather than an error of its own.
    EXPECT_TRUE(readTreePathsFile(archive, "wrong").keys.isEmpty());
    QJsonObject entry;
    QString code;
    // The code tells two cases apart: with the password the sidecar is found but has no such
    // entry, without it the sidecar itself counts as missing.
    EXPECT_FALSE(readAiLdSidecarEntry(archive, "PLC_0/FB/Valve", &entry, &code, nullptr, project->password));
    EXPECT_EQ(code, "backup_path_not_in_ai_ld_sidecar") << "a protected block's view stays out of the sidecar";
    EXPECT_FALSE(readAiLdSidecarEntry(archive, "PLC_0/FB/Valve", &entry, &code, nullptr));
    EXPECT_EQ(code, "backup_ai_ld_sidecar_missing");
    QDomDocument document;
    EXPECT_TRUE(loadBackupProjectXml(archive, &document, &code, project->password)) << qPrintable(code);
}

// A protected block of a plain project: the program file the backup saves into the project folder is enciphered.
TEST_F(SessionSnapshot, AProtectedBlockIsSavedEncipheredByTheBackup)
{
    ProjectTree tree(project.get());
    motor->passwordHash = QStringLiteral("0123456789abcdef0123456789abcdef");
    QDir().mkpath(backupFolder());
    ASSERT_TRUE(snapshotToArchive(project.get(), backupFolder() + "/b3.prj.data"));

    // Looks at the program file in the project folder, not in the archive, since the snapshot
    // saves the project there as well.
    const QString program = QDir(project->folder).filePath(motor->filePath());
    ASSERT_TRUE(QFileInfo::exists(program));
    EXPECT_TRUE(isArchiveContainerFile(program));
}

namespace {

// A variable table frame that reads each tab as {"tab": name}; its listed
// tabs are the visible ones, one of them blank.
class TabbedVariables : public Framebase, public UserVarTabAccess
{
public:
    explicit TabbedVariables(PLC *plc) : Framebase(plc) { setNameAndTitle("Tables", "Tables"); }
    QStringList listUserVarTabCanonicalPaths() const override
    {
        // With the folder and name set in the test the base is "PLC_0/Tables". "B/C" is one tab
        // whose name holds a slash, and the third name is a single space.
        const QString base = fullPath(true);
        return {base + "/A", base + "/B/C", base + "/ ", base + "/D"};
    }
    // This and the next three overrides only satisfy the interface and do nothing.
    QWidget *ensureUserVarTab(const QString &, bool *) override { return nullptr; }
    AiFrameRenameResult aiRenameUserVarTab(const QString &, const QString &) override { return {}; }
    bool appendParsedUserVarsForMainProgram(const std::vector<PLC_VAR_PTR> &, QString *) override { return false; }
    int checkParsedUserVarConflict(const QString &, const PLC_DataType &, QString *) override { return 0; }
    AiFrameReadResult aiReadContent(int, int, const AiFrameContext &context) override
    {
        AiFrameReadResult read;
        read.ok = true;
        // Echoes the requested target, so the test can see which tab name the sidecar builder
        // passed on.
        read.content = QString("{\"tab\":\"%1\"}").arg(context.target);
        return read;
    }
};

} // namespace

TEST_F(SessionSnapshot, EachListedVariableTabIsOneJsonEntryAndABlankOneNone)
{
    ProjectTree tree(project.get());
    TabbedVariables tables(plc);
    tables.setFolderPath("PLC_0");
    auto *item = new QTreeWidgetItem(ProjectTree::plcItems(&tree).at(0));
    ProjectTree::setTreeItem(item, "Tables", new treeItemData(5, {}, &tables, plc), QString());
    const QJsonObject frames = buildAiJsonSidecar(project.get()).value("frames").toObject();
    QStringList keys;
    // Other frames may add entries, so only those below the stub are compared. QJsonObject gives
    // its keys sorted, whatever order the tabs were listed in.
    for (const QString &key : frames.keys())
        if (key.startsWith("PLC_0/Tables/"))
            keys << key;
    EXPECT_EQ(keys, QStringList({"PLC_0/Tables/A", "PLC_0/Tables/B/C", "PLC_0/Tables/D"}));
    // The target is everything after the frame's path, "B/C", not just the last part "C".
    EXPECT_EQ(frames.value("PLC_0/Tables/B/C").toObject().value("content").toString(), "{\"tab\":\"B/C\"}");
    // The stub is destroyed before the tree, being declared after it. Deleting the item first
    // takes it out of the tree, so no item points to a dead frame.
    delete item;
}
