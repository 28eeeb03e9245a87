// What the download and upload dialogs ask of a PLC: the prepared buffers,
// the uploads behind the read password, and the import of an uploaded
// archive, which comes from a device and is unpacked only when sound.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/zip/ZipHelper.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <project/PLC_Project.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <PrintQt.h>

namespace {

// Writes the entries to upload.zip in the given folder, reads the file back and wraps its bytes in
// a container. An empty result means the zip could not be written or opened, so callers must
// assert on it first. Otherwise a failed setup would look like a refused import.
QByteArray zipOf(const QString &folder, const QList<ZipHelper::SourceFile> &files)
{
    const QString path = QDir(folder).filePath(QStringLiteral("upload.zip"));
    if (!ZipHelper::writeArchive(path, files, QString()))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? buildArchiveContainer(file.readAll(), QByteArray("{}")) : QByteArray();
}

using PlcTransfer = ProjectFixture;

TEST_F(PlcTransfer, PreparationBuildsOnceAndSavesBeforeTheArchive)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    StandInMainWindow window(project.get());
    int questions = 0;
    // Counts message boxes and answers Yes, so the counter tells how often a preparation had to
    // ask.
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal)) {
            ++questions;
            clickBoxButton(box, QMessageBox::Yes);
        }
    });
    ASSERT_TRUE(plc->codeWords.isEmpty());
    const int size = plc->prepareProgramDownload();
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(plc->codeWords.isEmpty());
    EXPECT_EQ(size, plc->progCfgData.size() + plc->codeWords.size());
    EXPECT_EQ(plc->progCfgData, plc->writeProgCfg().toUtf8());
    // The code words are present now, so the second preparation must not ask again: the count
    // stays at 1.
    plc->prepareProgramDownload();
    EXPECT_EQ(questions, 1);

    const QString projectFile = QDir(project->folder).filePath(QStringLiteral("PRJ/Project.xml"));
    // With the file gone, finding it again below proves that preparing the archive saved the
    // project first.
    QFile::remove(projectFile);
    EXPECT_GT(plc->prepareArchiveDownload(false), 0);
    EXPECT_TRUE(QFile::exists(projectFile));
    EXPECT_EQ(plc->queryProgramFileSizes(), 2);
}

TEST_F(PlcTransfer, UploadsAskForTheReadPasswordAndKeepTheOldBufferOnCancel)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, "Up1");
    const int port = SimProcessManager::instance()->acquireInstancePort("Up1", "QV110");
    ASSERT_GT(port, 0);
    PLCEthConnect link("127.0.0.1", port);
    const QByteArray none(16, '\0');
    const QByteArray config("<root><Config/></root>");
    // The configuration goes onto the simulated device before the password is set, and the upload
    // further down is compared with these same bytes.
    ASSERT_EQ(link.downloadFile("ProgCfg", config, true, true, none), 0);
    plc->activeLink = &link;
    EXPECT_EQ(plc->queryProgramFileSizes(), config.size());
    ASSERT_TRUE(protectDevice(plc, link, 3));

    // A marker value: if the cancelled upload touched the buffer, "old" would be gone.
    plc->uploadedProgCfg = "old";
    {
        // No password is listed, so the single prompt goes unanswered and the upload returns 1.
        PromptAnswers prompts;
        EXPECT_EQ(plc->uploadProgCfg(), 1);
        EXPECT_EQ(prompts.prompts, 1);
        EXPECT_EQ(plc->uploadedProgCfg, "old");
    }
    {
        PromptAnswers prompts;
        prompts.passwords = QStringList{"rd"};
        EXPECT_EQ(plc->uploadProgCfg(), 0);
        EXPECT_EQ(plc->uploadedProgCfg, config);
        // No archive on the device: nothing to import.
        EXPECT_NE(plc->uploadAppCode(), 0);
        EXPECT_TRUE(plc->uploadedArchive.isEmpty());
        EXPECT_FALSE(plc->importUploadedArchive());
    }
    link.close();
    // The link is a local of this test, so the PLC must let go of the pointer before it goes out
    // of scope.
    plc->activeLink = nullptr;
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Up1"));
}

TEST_F(PlcTransfer, AnUploadedArchiveIsImportedOnlyWhenSound)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    QStringList seen;
    // The importer is set for the whole class and captures locals by reference, so it has to be
    // reset before the test ends. It records one string per call, such as
    // "sources:Main.info,config.xml". The names are sorted to make the order predictable, and
    // capitals come before small letters.
    PLC_Project::setUploadImporter([&](PLC_Project *target, const QStringList &paths, const QString &folder,
                                       bool projectArchive) {
        EXPECT_EQ(target, plc);
        QStringList names;
        for (const QString &path : paths)
            names << QDir(folder).relativeFilePath(path);
        names.sort();
        seen << QStringLiteral("%1:%2").arg(projectArchive ? "project" : "sources", names.join(','));
    });
    QTemporaryDir sources;
    const QString file = sources.filePath("a.txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("block");
    }
    struct Case
    {
        const char *name;
        QList<ZipHelper::SourceFile> entries;
        bool imported;
        const char *expected;
    };
    // PRJ/Project.xml marks an archive as a project; other names count as program sources. The
    // third case pairs a good entry with a bad one to show that one bad name refuses the whole
    // archive.
    const Case cases[] = {
        {"program sources", {{"Main.info", file}, {"config.xml", file}}, true, "sources:Main.info,config.xml"},
        {"project archive", {{"PRJ/Project.xml", file}}, true, "project:PRJ/Project.xml"},
        {"a name leaving the folder", {{"ok.txt", file}, {"../evil.txt", file}}, false, nullptr},
        {"an absolute name", {{"/tmp/evil.txt", file}}, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        plc->uploadedArchive = zipOf(sources.path(), c.entries);
        ASSERT_FALSE(plc->uploadedArchive.isEmpty());
        EXPECT_EQ(plc->importUploadedArchive(), c.imported);
        // A refused archive must not reach the importer at all, so the list stays empty.
        EXPECT_EQ(seen, c.imported ? QStringList({c.expected}) : QStringList());
    }
    // The return value would not reveal a file written before the refusal, so the temp folder is
    // checked as well.
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath("evil.txt")));

    // A password-protected project packs its sources with the project password.
    project->password = QStringLiteral("secret");
    QTemporaryDir packed;
    QFile::copy(file, packed.filePath("Main.info"));
    const QString container = sources.filePath("sources.data");
    // The import call below takes no password, so the archive is packed with the one just set on
    // the project.
    ASSERT_TRUE(compressDirectory(packed.path(), container, project->password, QString()));
    QFile read(container);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    plc->uploadedArchive = read.readAll();
    seen.clear();
    EXPECT_TRUE(plc->importUploadedArchive());
    EXPECT_EQ(seen, QStringList({"sources:Main.info"}));
    PLC_Project::setUploadImporter(nullptr);
}

} // namespace
