/*
 * Checks what travels between a project and a device: the identity answer, compiled code, and the
 * source and project archives in both directions. Code and identity tests talk to a real simulator
 * over a loopback link, while the archive tests stay on disk with test editors. Archives are built
 * into a byte buffer, written to a temporary file and then listed or unpacked; the import tests
 * feed the unpacked folder back into the same project. The result numbers of the download calls
 * are compared literally, so they are part of the contract.
 */
#include "ProjectFixture.h"

#include <app/FolderArchive.h>
#include <foundation/files/tests/FileFaults.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/TestProgramEditor.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <functional>

#include <PrintQt.h>

namespace {

// Lists the entries of an archive held in memory. The reader wants a file name, so the bytes go
// through a temporary file, which is closed first to flush them and is deleted on return. An empty
// list also results when that file cannot be opened.
QStringList entriesOf(const QByteArray &archive, const QString &password)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(archive);
    file.close();
    return listArchiveEntries(file.fileName(), password);
}

// The simulator's own identity answer.
constexpr const char *kSimulatorType = "Z907-K3-T5";
constexpr int kSimulatorId = 0x13440555;

} // namespace

// The answer is split at "#" into fields and each field at ":" into key and value. Only the piece
// after the first colon is kept, so IP:192:168:0:5 gives "192". The id is read as hexadecimal,
// 0110 being 0x110 or 272, and is -1 when missing or unreadable.
TEST(DeviceIdentity, FieldsOfTheInformationAnswer)
{
    struct Case
    {
        const char *answer;
        const char *type;
        qint64 id;
        const char *ip;
        const char *commax;
    } cases[] = {
        {"TYPE:QV110#ID:0110#COMMAX:0400#IP:192:168:0:5", "QV110", 0x110, "192", "0400"},
        {"TYPE:QV110#COMMAX:0400", "QV110", -1, "", "0400"},
        {"TYPE:QV110#ID:zz", "QV110", -1, "", ""},
        {"IPADDR:10:0:0:1#TYPE:X", "X", -1, "10", ""},
        {"ID#TYPE:#ID:1F:2", "", 0x1f, "", ""},
        {"", "", -1, "", ""},
    };
    for (const Case &c : cases) {
        const DeviceIdentity identity = parseDeviceIdentity(QByteArray(c.answer));
        EXPECT_EQ(identity.type, QString::fromLatin1(c.type)) << c.answer;
        EXPECT_EQ(identity.id, c.id) << c.answer;
        EXPECT_EQ(identity.ip, QString::fromLatin1(c.ip)) << c.answer;
        EXPECT_EQ(identity.commax, QString::fromLatin1(c.commax)) << c.answer;
    }
}

// The download items against the real simulator.
class DownloadItems : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The project has to exist before a PLC is added, and the simulator has to run before an
        // instance port can be had. A failed ASSERT here skips the test body but not TearDown,
        // which therefore copes with a null link.
        ProjectFixture::SetUp();
        ASSERT_TRUE(simulator.startAndWait());
        port = simulator.manager.acquireInstancePort("PLC_0", "QV110");
        ASSERT_GT(port, 0);
        plc = addPlc(*project, "PLC_0");
        link = std::make_unique<PLCEthConnect>("127.0.0.1", port);
    }
    void TearDown() override
    {
        // Taken down in reverse: the link goes while its instance is still there, then the
        // instance, the simulator and finally the project.
        link.reset();
        simulator.manager.releaseInstance("PLC_0");
        simulator.manager.shutdown();
        ProjectFixture::TearDown();
    }

    TestSimulator simulator{QUORVANTIS_SIM_PROGRAM};
    int port = 0;
    PLC_Project *plc = nullptr;
    std::unique_ptr<PLCEthConnect> link;
};

// 2 means there is no link, 128 that there is nothing built to send, and 0 success. uploadFile
// reads back from the device, which shows what really arrived there.
TEST_F(DownloadItems, NothingBuiltSendsNothingAndCodeTravelsOnce)
{
    EXPECT_EQ(plc->downloadApp(nullptr), 2);
    EXPECT_EQ(plc->downloadApp(link.get()), 128);
    EXPECT_EQ(plc->downloadAppCode(link.get()), 128);
    // downloadProgCfg() takes no link and uses activeLink, so it is set here.
    plc->activeLink = link.get();
    EXPECT_EQ(plc->downloadProgCfg(), 0);
    QByteArray stored;
    EXPECT_NE(link->uploadFile("APP", stored, QByteArray(16, '\0')), 0) << "no code reached the device";

    ASSERT_TRUE(plc->assemble("LD X0\rOUT Y0\rFEND\r\rEND\r"));
    // The configuration is made after assembling and stored as UTF-8 bytes, ready for
    // downloadProgCfg().
    plc->progCfgData = plc->writeProgCfg().toUtf8();
    EXPECT_EQ(plc->downloadProgCfg(), 0);
    EXPECT_EQ(plc->downloadApp(link.get()), 0);
    EXPECT_EQ(plc->downloadApp(link.get()), 0) << "an unchanged file counts as written";
    ASSERT_EQ(link->uploadFile("APP", stored, QByteArray(16, '\0')), 0);
    EXPECT_EQ(stored, plc->codeWords);
    // TearDown destroys the link before the project, so the PLC must not keep a pointer to it.
    plc->activeLink = nullptr;
}

// Matching type and product code pass without a question. Any difference asks the user: No returns
// 7, Yes returns 8 and the download may go on.
TEST_F(DownloadItems, IdentityAsksOnlyForAnotherDevice)
{
    plc->type = kSimulatorType;
    plc->productCode = kSimulatorId;
    {
        ModalAnswerer answerer;
        EXPECT_EQ(plc->checkDeviceIdentity(link.get()), 0);
        EXPECT_EQ(answerer.dialogs, 0);
    }
    plc->productCode = kSimulatorId + 1;
    for (auto [button, result] : {std::pair{QDialogButtonBox::No, 7}, std::pair{QDialogButtonBox::Yes, 8}}) {
        // Set back in each round, so the No round shows that the size stays at 256 and the Yes
        // round that it becomes 0x400, which is 1024.
        link->setChunkSize(256);
        ModalAnswerer answerer(answerWith(button));
        EXPECT_EQ(plc->checkDeviceIdentity(link.get()), result);
        EXPECT_EQ(answerer.texts, QStringList{"Request|The type of PLC is inconsistent. Do you want to continue?"});
        EXPECT_EQ(link->chunkSize(), result == 8 ? 0x400 : 256) << "Yes takes the device's transfer size";
    }
    EXPECT_EQ(plc->checkDeviceIdentity(nullptr), 2);
    EXPECT_EQ(plc->checkDeviceIdentity(), 2) << "no active link";
}

// Archives made from a project in the test editors.
class Archives : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        plc = addPlc(*project, "PLC_0");
        used = addBlock(plc->getFBs(), "Used");
        addBlock(plc->getFBs(), "Unused");
        // Stands in for the list a build leaves behind: Used is named by its full path, and
        // INNER/FB/TON is a block the project holds no source for. Unused is left out on purpose.
        plc->fbBlockNames = {used->fullPath(true), "INNER/FB/TON"};
    }

    PLC_Project *plc = nullptr;
    ProgramEditorFrame *used = nullptr;
};

TEST_F(Archives, SourcesHoldWhatTheBuildUsedAndTheProjectPasswordLocksThem)
{
    QByteArray archive;
    ASSERT_TRUE(plc->buildSourcesArchive(archive));
    const QStringList entries = entriesOf(archive, QString());
    EXPECT_TRUE(entries.contains("config.xml")) << entries.join(' ').toStdString();
    EXPECT_TRUE(entries.contains("PLC_0/FB/Used.info"));
    EXPECT_TRUE(entries.contains("PLC_0/Main.info"));
    // Joined into one text, so the name is found wherever it stands in a path.
    EXPECT_FALSE(entries.join(' ').contains("Unused"));
    EXPECT_FALSE(entries.join(' ').contains("INNER"));

    project->password = "s3cret";
    ASSERT_TRUE(plc->buildSourcesArchive(archive));
    // The password locks the archive without changing what it contains: the same entries are
    // listed as before.
    EXPECT_EQ(entriesOf(archive, "s3cret"), entries);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(archive);
    file.close();
    QTemporaryDir target;
    EXPECT_FALSE(extractAndClean(file.fileName(), target.path(), QString())) << "not readable without the password";
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(Archives, ProjectArchiveHoldsThisPlcAndTheFolderComesBack)
{
    addPlc(*project, "PLC_1");
    // The folder is compared after success and after failure, since a project left pointing
    // elsewhere would save to the wrong place.
    const QString remembered = project->folder;
    QByteArray archive;
    ASSERT_TRUE(plc->buildProjectArchive(archive));
    EXPECT_EQ(project->folder, remembered);
    const QStringList entries = entriesOf(archive, QString());
    EXPECT_TRUE(entries.contains("PRJ/Project.xml")) << entries.join(' ').toStdString();
    EXPECT_TRUE(entries.contains("PLC_0/FB/Unused.info")) << "the whole PLC, not only what the build used";
    EXPECT_FALSE(entries.join(' ').contains("PLC_1"));

    // With no temporary folder to write to, nothing is made and the folder stays.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    // Opened before TMPDIR changes, while temporary files can still be made. Its path names a
    // file, so no folder can be created below it.
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    qputenv("TMPDIR", notAFolder.fileName().toUtf8());
    EXPECT_FALSE(plc->buildProjectArchive(archive));
    // Restored before the remaining checks, and unset again if it was not set before, because an
    // empty value is not the same as none. The check above is an EXPECT, so this line runs even
    // when it fails.
    savedTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTemp);
    EXPECT_TRUE(archive.isEmpty());
    EXPECT_EQ(project->folder, remembered);
}

// A disk that fills up while an archive is made sends nothing: the builder
// fails and the buffer stays empty, never a cut archive.
TEST_F(Archives, AnArchiveThatCannotBeWrittenWholeIsNotMade)
{
    struct Case
    {
        const char *name;
        std::function<bool(QByteArray &)> build;
    };
    const Case cases[] = {
        {"sources", [this](QByteArray &archive) { return plc->buildSourcesArchive(archive); }},
        {"project", [this](QByteArray &archive) { return plc->buildProjectArchive(archive); }},
    };
    const QString remembered = project->folder;
    ModalAnswerer answerer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with content, so an empty buffer afterwards proves that the failing builder
        // cleared it.
        QByteArray archive("old");
        {
            // The limit is lifted at the end of this scope, before anything else has to write a
            // file.
            FileSizeLimit full(64);
            EXPECT_FALSE(c.build(archive));
        }
        EXPECT_TRUE(archive.isEmpty());
        EXPECT_EQ(project->folder, remembered);
    }
}

// Archives uploaded from a device, unpacked and taken back into the project.
class UploadImport : public ProjectFixture
{
protected:
    // The files of an archive unpacked into a folder of its own.
    QStringList unpack(const QByteArray &archive, const QString &name)
    {
        QTemporaryFile file;
        // EXPECT instead of ASSERT, because ASSERT returns without a value and needs a void
        // function.
        EXPECT_TRUE(file.open());
        file.write(archive);
        file.close();
        const QString target = temp.filePath(name);
        EXPECT_TRUE(QDir().mkpath(target));
        return extractArchiveFiles(file.fileName(), target);
    }
};

TEST_F(UploadImport, ConfigurationNameConflictsOverwriteRenameOrCancel)
{
    PLC_Project *line = addPlc(*project, "PLC_1");
    addBlock(line->getFBs(), "Motor");
    QByteArray archive;
    ASSERT_TRUE(line->buildProjectArchive(archive));
    ASSERT_FALSE(unpack(archive, "upload").isEmpty());
    const QString folder = temp.filePath("upload");
    // Added after the archive is made, so the first rename candidate is taken and Rename Save has
    // to go on to PLC_1_01.
    addPlc(*project, "PLC_1_00");
    const QString kept = project->folder;

    {
        // The label is matched as the dialog spells it. Cancelling leaves the unpacked folder
        // usable, so the next block imports from it again, this time without the closing slash.
        ModalAnswerer answerer(clickButton("Canncel"));
        project->importPlcConfiguration(folder + "/");
        EXPECT_EQ(answerer.texts, QStringList{"Info|The exported PLC configuration conflicts with the                     "
                                              "current PLC name.Do you want to overwrite the current configuration?"});
        EXPECT_EQ(project->plcNames(), (QStringList{"PLC_1", "PLC_1_00"}));
        EXPECT_EQ(project->folder, kept);
    }
    {
        ModalAnswerer answerer(clickButton("Rename Save"));
        project->importPlcConfiguration(folder);
        EXPECT_EQ(project->plcNames(), (QStringList{"PLC_1", "PLC_1_00", "PLC_1_01"}));
        PLC_Project *renamed = project->findPlc("PLC_1_01");
        ASSERT_TRUE(renamed);
        EXPECT_TRUE(renamed->getFBs()->findBlockByPath("PLC_1_01/FB/Motor")) << "read from the renamed folder";
        EXPECT_EQ(project->folder, kept);
    }
    {
        ModalAnswerer answerer(clickButton("Overwrite"));
        // The rename changed the first unpacked folder, so overwriting starts from a fresh copy
        // under its original name.
        ASSERT_TRUE(unpack(archive, "again").size() > 0);
        project->importPlcConfiguration(temp.filePath("again"));
        EXPECT_EQ(project->plcNames(), (QStringList{"PLC_1_00", "PLC_1_01", "PLC_1"})) << "the imported PLC comes last";
        EXPECT_TRUE(project->findPlc("PLC_1")->getFBs()->findBlockByPath("PLC_1/FB/Motor"));
    }
    ModalAnswerer none;
    // A folder that does not exist is passed over without a message.
    project->importPlcConfiguration(temp.filePath("nothing-here"));
    EXPECT_EQ(none.dialogs, 0);
}

TEST_F(UploadImport, SourcesAddOnlyChangedBlocks)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    ProgramEditorFrame *used = addBlock(plc->getFBs(), "Used");
    plc->fbBlockNames = {used->fullPath(true)};
    QByteArray archive;
    ASSERT_TRUE(plc->buildSourcesArchive(archive));
    const QStringList same = unpack(archive, "same");
    ASSERT_FALSE(same.isEmpty());
    plc->importUploadedBlocks(same, temp.filePath("same"));
    EXPECT_EQ(plc->getFBs()->blockList().size(), 1) << "an equal block is not duplicated";

    // The block is changed only while the archive is built and emptied again afterwards, so the
    // archive and the project now disagree about Used.
    dynamic_cast<TestProgramEditor *>(used->editor())->program = "changed on the device";
    ASSERT_TRUE(plc->buildSourcesArchive(archive));
    dynamic_cast<TestProgramEditor *>(used->editor())->program.clear();
    const QStringList changed = unpack(archive, "changed");
    plc->importUploadedBlocks(changed, temp.filePath("changed"));
    QStringList names;
    for (ProgramEditorFrame *block : plc->getFBs()->blockList())
        names << block->name();
    // The project's own block is kept and the device's version is added beside it with the suffix
    // _1.
    EXPECT_EQ(names, (QStringList{"Used", "Used_1"}));
    auto *added = dynamic_cast<TestProgramEditor *>(plc->getFBs()->findBlockByPath("PLC_0/FB/Used_1")->editor());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->program, "changed on the device");
}
