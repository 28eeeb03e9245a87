/*
 * Saves projects to a temporary folder, opens them again in a fresh project object, and compares
 * the files, the XML and the state in memory. Small helpers read and write raw bytes on disk, so a
 * test can inspect or change what a save left behind before the next open. A shared sample project
 * feeds the round trip, export, failed save and password tests, while others start from a
 * hand-written Project.xml or a single block. Message boxes and dialogs are answered by a
 * ModalAnswerer, which has to exist before the call that shows them and whose collected texts are
 * then compared.
 */
#include "ProjectFixture.h"

#include <app/ArchiveContainer.h>
#include <foundation/zip/ZipHelper.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/TestProgramEditor.h>
#include <online/link/PLCConnect.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/PasswordDialogs.h>
#include <project/ProjectIdentity.h>
#include <project/ProjectSaveSwap.h>
#include <project/SubsManager.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include <PrintQt.h>

#include <algorithm>

namespace {

// A file that cannot be opened reads as empty bytes, so a missing file shows up as a mismatch with
// the expected content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content of an existing file. The ASSERT leaves this helper alone: the failure
// is recorded, but the calling test carries on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    // Opening for writing creates the file but not its folders, so parents such as docs or PRJ are
    // made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Tags of the direct child elements in document order; text and comments are skipped. Comparing
// the list therefore checks the order as well as the presence of the elements.
QStringList childTags(const QDomElement &element)
{
    QStringList tags;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags.append(child.tagName());
    return tags;
}

// What the folder holds of the project: the save turn's file is the IDE's own, as its mark is.
QStringList entries(const QString &folder)
{
    // Hidden entries are listed too, so a hidden leftover of a save would make the comparison
    // fail.
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    list.erase(std::remove_if(list.begin(), list.end(), ProjectSaveSwap::isSaveTurnName), list.end());
    // The sort is case-sensitive and puts capitals first: PRJ comes before docs, as the expected
    // lists have it.
    list.sort();
    return list;
}

QDomElement projectRoot(const QString &folder)
{
    // Static, so the document outlives the call that returns its root. The next call loads new
    // content into the same document, so finish with one root before asking for another.
    static QDomDocument doc;
    doc.setContent(readAll(folder + "PRJ/Project.xml"));
    return doc.documentElement();
}

// Runs the external xmllint and returns its trimmed output. A failed start, a run over 10 seconds
// or a nonzero exit code gives a text beginning "xmllint failed", which matches none of the
// expected values; a plain check with --noout succeeds with an empty string.
QString xmllint(const QStringList &arguments)
{
    QProcess lint;
    lint.start("xmllint", arguments);
    if (!lint.waitForFinished(10000) || lint.exitCode() != 0)
        return "xmllint failed: " + QString::fromUtf8(lint.readAllStandardError());
    return QString::fromUtf8(lint.readAllStandardOutput()).trimmed();
}

class ProjectFile : public ProjectFixture
{
protected:
    // Builds the sample in memory and leaves saving to the caller. Three of the password flags are
    // set and the others left alone, so the round trip would notice flags that were mixed up in
    // the file.
    PLC_Project *buildSample()
    {
        PLC_Project *plc = addPlc(*project, "PLC1");
        plc->accessLevel = 2;
        plc->requirePwdForRunStop = true;
        plc->requirePwdForClearMemory = true;
        plc->requirePwdForResetFactory = true;
        plc->setMapMStart(6000);
        plc->setMapDStart(7000);
        plc->comment = "Press line";
        plc->label = "Press";
        plc->setConnection(1, {"192.168.0.5"});
        project->comment = "Sample project";
        ProgramEditorFrame *motor = addBlock(project->globalFBs, "Motor");
        // The programs are short marker texts, distinct for each block, so a test can tell after
        // reopening that the right content reached the right block.
        testEditor(motor)->program = "<motor/>";
        testEditor(motor)->varText = "VAR speed END_VAR";
        // Language 1 makes the block's program a .st file, and the last argument is its folder:
        // the save is expected to write PLC1/FC/Math/Scale.st.
        ProgramEditorFrame *scale = addBlock(plc->getFCs(), "Scale", 1, "PLC1/FC/Math");
        testEditor(scale)->program = "Scale := In * 2;";
        testEditor(plc->mainFrame())->program = "<main/>";
        auto *hmi = new HmiDevice(project.get(), "HMI1", "HMI", "Panel7", 7);
        hmi->comment = "Operator panel";
        project->appendHmiDevice(hmi);
        return plc;
    }
};

TEST_F(ProjectFile, RoundTripKeepsOrderContentAndBlockFiles)
{
    buildSample();
    writeAll(temp.filePath("docs/readme.txt"), "mine");
    ASSERT_TRUE(project->saveProject());
    const QString folder = project->folder;
    const QByteArray first = readAll(folder + "PRJ/Project.xml");
    // Saving an unchanged project must give the same bytes again, and a file the project knows
    // nothing of, docs/readme.txt, must survive both saves.
    ASSERT_TRUE(project->saveProject());
    EXPECT_EQ(readAll(folder + "PRJ/Project.xml"), first);
    EXPECT_EQ(readAll(folder + "docs/readme.txt"), "mine");
    EXPECT_TRUE(QFile::exists(folder + "GLOBAL/FB/Motor.info"));
    EXPECT_TRUE(QFile::exists(folder + "PLC1/FC/Math/Scale.st"));
    EXPECT_EQ(entries(folder),
              QStringList({ProjectIdentity::fileName(), "GLOBAL", "PLC1", "PRJ", "docs"}));

    // An independent reader agrees.
    EXPECT_EQ(xmllint({"--noout", folder + "PRJ/Project.xml"}), "");
    // XPath counts from 1: the PLC is the first device and the HMI panel the second.
    EXPECT_EQ(xmllint({"--xpath", "string(/root/devices/device[1]/@name)", folder + "PRJ/Project.xml"}), "PLC1");
    EXPECT_EQ(xmllint({"--xpath", "string(/root/devices/device[2]/@kind)", folder + "PRJ/Project.xml"}), "hmi");
    // The first following sibling is the nearest one, so this fails if anything is written between
    // Global_Inqr and peer_exchange.
    EXPECT_EQ(xmllint({"--xpath", "name(/root/Global_Inqr/following-sibling::*[1])", folder + "PRJ/Project.xml"}),
              "peer_exchange");
    EXPECT_EQ(xmllint({"--xpath", "string(/root/peer_exchange/station[1]/@plc)", folder + "PRJ/Project.xml"}), "PLC1");

    const QDomElement root = projectRoot(folder);
    EXPECT_EQ(childTags(root), QStringList({"DefTypes", "project_info", "Global_Subs", "Global_FBs", "Global_FCs",
                                            "Global_Inqr", "peer_exchange", "devices"}));
    const QDomElement plcElement = root.firstChildElement("devices").firstChildElement("device");
    QStringList plcChildren = childTags(plcElement);
    // Taken out so that the number and position of the workspace frames do not affect the
    // comparison of the remaining order.
    plcChildren.removeAll("workspace_frame");
    EXPECT_EQ(plcChildren, QStringList({"AccessProtection", "FieldbusMapSettings", "comment", "connect", "SubFuns",
                                        "FBs", "FCs", "inqrs", "Shadow", "Modbus", "HMI"}));
    // The reference is relative to the project folder and has no suffix; the block's files add
    // .info and the like to it.
    EXPECT_EQ(root.firstChildElement("Global_FBs").firstChildElement("SubFun").attribute("file"), "GLOBAL/FB/Motor");

    auto reopened = newProject();
    ModalAnswerer answerer;
    ASSERT_TRUE(reopened->openProject(temp.path()));
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join("; ").toStdString();
    EXPECT_EQ(reopened->comment, "Sample project");
    PLC_Project *plc = reopened->findPlc("PLC1");
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(plc->accessLevel, 2);
    EXPECT_TRUE(plc->requirePwdForRunStop);
    EXPECT_FALSE(plc->requirePwdForResetWarm);
    EXPECT_TRUE(plc->requirePwdForClearMemory);
    EXPECT_FALSE(plc->requirePwdForSetClock);
    EXPECT_FALSE(plc->requirePwdForModifyIp);
    EXPECT_TRUE(plc->requirePwdForResetFactory);
    EXPECT_EQ(plc->mapMStart, 6000);
    EXPECT_EQ(plc->mapDStart, 7000);
    EXPECT_EQ(plc->comment, "Press line");
    EXPECT_EQ(plc->label, "Press");
    ASSERT_NE(plc->configuredLink(), nullptr);
    EXPECT_EQ(plc->configuredLink()->connectionKind(), 1);
    EXPECT_EQ(plc->configuredLink()->connectParams(), QStringList({"192.168.0.5"}));
    EXPECT_EQ(testEditor(plc->mainFrame())->program, "<main/>");
    // Main.xml is changed on disk behind the open project; the reload has to bring the new text
    // into the PLC object that is already in use.
    writeAll(folder + "PLC1/Main.xml", "<restored/>");
    reopened->reloadMainProgramsFromFolder();
    EXPECT_EQ(testEditor(plc->mainFrame())->program, "<restored/>");
    ASSERT_NE(reopened->findHmiDevice("HMI1"), nullptr);
    EXPECT_EQ(reopened->findHmiDevice("HMI1")->comment, "Operator panel");

    // The cast gives null both for a path that finds nothing and for a block of another type, so
    // the assert below covers both.
    auto *motor = dynamic_cast<ProgramEditorFrame *>(reopened->findProgramBlock("GLOBAL/FB/Motor"));
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(testEditor(motor)->program, "<motor/>");
    auto *scale = dynamic_cast<ProgramEditorFrame *>(reopened->findProgramBlock("PLC1/FC/Math/Scale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->language(), 1);
    EXPECT_EQ(testEditor(scale)->program, "Scale := In * 2;");

    const QString motorInfo = folder + "GLOBAL/FB/Motor.info";
    EXPECT_TRUE(blockFilesUnchanged(motor, motorInfo));
    // Just the variable text differs now, while the info and program files stay as they were; that
    // alone must count as a change.
    writeAll(folder + "GLOBAL/FB/Motor_var.txt", "VAR speed, torque END_VAR");
    EXPECT_FALSE(blockFilesUnchanged(motor, motorInfo));
}

TEST_F(ProjectFile, ContentOfPartsNotYetBuiltSurvivesASave)
{
    // The struct, the Modbus table and the hardware modules must come back from the save. The
    // workspace frame keeps its content but not its name: OLD/Hardwareconfig is expected as
    // PLC1/Hardwareconfig, after the PLC that owns it.
    const QByteArray file =
        "<?xml version=\"1.0\"?><root><DefTypes><struct name=\"Point\"/></DefTypes><project_info><comment/></project_info>"
        "<peer_exchange en=\"1\"><station plc=\"PLC1\"/></peer_exchange><devices>"
        "<device family=\"QV100\" type=\"QV110\" productcode=\"272\" name=\"PLC1\">"
        "<Modbus><Modbus_Master><table id=\"7\"/></Modbus_Master></Modbus>"
        "<workspace_frame name=\"OLD/Hardwareconfig\"><hardware slots=\"4\"><module id=\"DI16\"/></hardware>"
        "</workspace_frame></device></devices></root>";
    writeAll(temp.filePath("PRJ/Project.xml"), file);
    {
        ModalAnswerer answerer;  // the file comes without a Main program
        ASSERT_TRUE(project->openProject(temp.path()));
    }
    ASSERT_TRUE(project->saveProject());
    const QString saved = QString::fromUtf8(readAll(project->folder + "PRJ/Project.xml"));
    // The data sharing element is read and written by its own record now: the station is complete
    // (the project file writer orders attributes by name).
    for (const char *kept : {"<struct name=\"Point\"/>", "<station data_pcp=\"4\" id=\"1\" join_sync=\"0\" plc=\"PLC1\"", "<table id=\"7\"/>",
                             "<workspace_frame name=\"PLC1/Hardwareconfig\"><hardware slots=\"4\"><module id=\"DI16\"/>"})
        EXPECT_TRUE(saved.contains(kept)) << kept;
}

TEST_F(ProjectFile, BlockNamesOnDiskAreThoseOfTheBlock)
{
    ProgramEditorFrame *motor = addBlock(project->globalFBs, "Motor");
    // A name differing just in case is refused with null: on a file system that ignores case, both
    // blocks would share the same files.
    EXPECT_EQ(addBlock(project->globalFBs, "motor"), nullptr);
    ASSERT_TRUE(project->saveProject());
    // The exact listing also shows that no variable file is written for this block, which was
    // given no variable text.
    EXPECT_EQ(QDir(project->folder + "GLOBAL/FB").entryList(QDir::Files), QStringList({"Motor.info", "Motor.xml"}));
    EXPECT_NE(motor, nullptr);
    auto reopened = newProject();
    ASSERT_TRUE(reopened->openProject(temp.path()));
    ASSERT_EQ(reopened->globalFBs->blockList().size(), 1);
    EXPECT_EQ(reopened->globalFBs->blockList().first()->fullPath(true), "GLOBAL/FB/Motor");
}

TEST_F(ProjectFile, ExportedPackagesCarryThePublishInformation)
{
    buildSample();
    project->author = "Ada";
    const QString package = temp.filePath("out/package.qvp");
    EXPECT_FALSE(project->exportArchive(""));
    // Nothing was saved before this, so the package has to come from the project in memory; the
    // check on Project.xml below confirms that exporting does not save the folder as a side
    // effect.
    ASSERT_TRUE(project->exportArchive(package));
    const QByteArray bytes = readAll(package);
    EXPECT_TRUE(bytes.startsWith("REVERIVAR1META"));
    // An unset date is left out of the JSON altogether, whereas an empty publish text is still
    // written.
    EXPECT_TRUE(bytes.contains("{\"author\":\"Ada\",\"publish\":\"\"}"));
    // The project folder is not touched.
    EXPECT_FALSE(QFile::exists(project->folder + "PRJ/Project.xml"));

    // Valid JSON but an array, not an object; the next call must still take effect after it.
    // There, 30 February is no date, so the date stays invalid while the author is taken over.
    project->setPublishInfoJson("[1]");
    project->setPublishInfoJson("{\"author\":\"Bo\",\"date\":\"2026-02-30\"}");
    EXPECT_EQ(project->author, "Bo");
    EXPECT_FALSE(project->date.isValid());
}

TEST_F(ProjectFile, SmallAndUnusualProjectFiles)
{
    // Covers several tolerances at once: the first of two comments counts, the kind " HMI " is
    // recognised despite spaces and capitals, the product code "x" reads as 0, and the unknown
    // element does not stop the open.
    writeAll(temp.filePath("PRJ/Project.xml"),
             "<?xml version=\"1.0\"?><root><project_info><comment>first</comment><comment>second</comment>"
             "</project_info><devices><device kind=\" HMI \" name=\"Panel\" productcode=\"x\"/></devices>"
             "<Unknown/></root>");
    auto opened = newProject();
    ASSERT_TRUE(opened->openProject(temp.path()));
    EXPECT_EQ(opened->comment, "first");
    EXPECT_TRUE(opened->plcs.empty());
    ASSERT_EQ(opened->hmiDevices.size(), 1u);
    EXPECT_EQ(opened->hmiDevices.front()->productCode, 0u);

    struct BrokenCase { const char *content; QString message; };
    // The first text is well-formed but lacks project_info, so the message has no position. The
    // second breaks off after 6 + 14 = 20 characters, hence the error at column 21.
    const BrokenCase broken[] = {
        {"<root><devices/></root>", "Error|Open file format error"},
        {"<root><project_info>", "Error|Open file format error: " + QDir::toNativeSeparators(temp.filePath("PRJ/Project.xml"))
                                     + " (line 1, column 21: unexpected end of file)"},
    };
    for (const BrokenCase &c : broken) {
        writeAll(temp.filePath("PRJ/Project.xml"), c.content);
        // A new answerer for each case keeps the texts of the previous one out of the comparison.
        ModalAnswerer answerer;
        auto failed = newProject();
        EXPECT_FALSE(failed->openProject(temp.path()));
        EXPECT_EQ(answerer.texts, QStringList({c.message})) << answerer.texts.join('\n').toStdString();
    }
    QDir(temp.filePath("PRJ")).removeRecursively();
    ModalAnswerer answerer;
    auto missing = newProject();
    EXPECT_FALSE(missing->openProject(temp.path()));
    EXPECT_EQ(answerer.texts, QStringList({"Error|The folder " + temp.path() + "/ holds no project: it has neither a project "
                                           "file PRJ/Project.xml nor a protected project's prj.data."}));
}

TEST_F(ProjectFile, FailedSaveKeepsThePreviousProject)
{
    buildSample();
    ASSERT_TRUE(project->saveProject());
    const QByteArray before = readAll(project->folder + "PRJ/Project.xml");
    // A block whose info file cannot be written fails the whole save.
    ProgramEditorFrame *broken = addBlock(project->globalSubs, "Broken");
    // The block is added under an ordinary name and then given a path with a control character and
    // a name of 300 characters, beyond the 255 that common file systems allow.
    broken->setFolderPath("GLOBAL/SUB/\x01/");
    broken->setNameAndTitle(QString(300, 'x'), QString());
    ModalAnswerer answerer;
    EXPECT_FALSE(project->saveProject());
    EXPECT_FALSE(answerer.texts.isEmpty());
    EXPECT_EQ(readAll(project->folder + "PRJ/Project.xml"), before);
    EXPECT_TRUE(QFile::exists(project->folder + "GLOBAL/FB/Motor.info"));
    // The listing also rules out leftovers of the failed save at the top of the project folder.
    EXPECT_EQ(entries(project->folder),
              QStringList({ProjectIdentity::fileName(), "GLOBAL", "PLC1", "PRJ"}));
}

TEST_F(ProjectFile, PasswordProjectsLiveInOneArchive)
{
    buildSample();
    // A password switches the save from separate files to the single prj.data.
    project->password = "abc123";
    project->author = "Ada";
    project->publish = "v1.2";
    project->date = QDate(2026, 12, 1);
    ASSERT_TRUE(project->saveProject());
    const QString folder = project->folder;
    EXPECT_EQ(entries(folder),
              QStringList({ProjectIdentity::fileName(), "prj.data"}));
    const QByteArray archive = readAll(folder + "prj.data");
    EXPECT_TRUE(archive.startsWith("REVERIVAR1META"));
    // The publish information is readable in the raw bytes although the project has a password;
    // the prompt shows it before a password is entered.
    EXPECT_TRUE(archive.contains("{\"author\":\"Ada\",\"date\":\"2026-12-01\",\"publish\":\"v1.2\"}"));
    // A plain project file beside the archive is not what opens.
    writeAll(folder + "PRJ/Project.xml", "<root><project_info/></root>");

    // Answers for the prompts, taken from the front; once the list is empty the prompt is
    // cancelled. The handler captures it by reference, so refilling it later steers the later
    // opens.
    QStringList typed{"wrong", "abc123"};
    QStringList shownInfo;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<unEncryptDlg *>(modal)) {
            // Recorded once per prompt, so the size of the list counts the prompts over the whole
            // test: 2 after the first open, then 3, then 4.
            shownInfo.append(dialog->metaInfoText());
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit *>("lineEditInput")->setText(typed.takeFirst());
            dialog->accept();
        } else if (auto *box = qobject_cast<QDialog *>(modal)) {
            // Other dialogs, such as the error box after the wrong password, are dismissed so that
            // the open can go on to its next prompt.
            box->reject();
        }
    });
    auto reopened = newProject();
    ASSERT_TRUE(reopened->openProject(temp.path()));
    // The expected text contains the invisible character U+200C after "correct"; without it the
    // comparison fails.
    EXPECT_EQ(answerer.texts, QStringList({QString::fromUtf8("Error|Please input correct\u200C password")}));
    ASSERT_EQ(shownInfo.size(), 2);
    EXPECT_EQ(shownInfo.first(), "Author:  Ada\nVersion description:  v1.2\nEncrypt date:  2026-12-01");
    ASSERT_NE(reopened->findPlc("PLC1"), nullptr);
    EXPECT_EQ(reopened->password, "abc123");
    EXPECT_EQ(reopened->folder, folder);

    // Without a password the next save goes back to separate files and removes the archive.
    reopened->password.clear();
    ASSERT_TRUE(reopened->saveProject());
    EXPECT_FALSE(QFile::exists(folder + "prj.data"));
    EXPECT_TRUE(QFile::exists(folder + "PLC1/Main.info"));
    // Finding PLC1 tells the saved project file from the bare one this test wrote there earlier,
    // which names no device.
    EXPECT_NE(readAll(folder + "PRJ/Project.xml").indexOf("PLC1"), -1);

    // Cancelling the prompt fails the open.
    reopened->password = "abc123";
    ASSERT_TRUE(reopened->saveProject());
    // The list of answers was used up by the first open, so this prompt is cancelled.
    auto refused = newProject();
    EXPECT_FALSE(refused->openProject(temp.path()));
    EXPECT_EQ(shownInfo.size(), 3);

    // An archive the password opens but whose content is refused says why, and asks no more.
    writeAll(temp.filePath("Project.xml"), "<root><project_info/></root>");
    writeAll(temp.filePath("evil"), "x");
    // The second entry's path leads out of the folder the archive would be unpacked into, which is
    // what the open has to refuse.
    ASSERT_TRUE(ZipHelper::writeArchive(temp.filePath("refused.zip"),
                                        {{"PRJ/Project.xml", temp.filePath("Project.xml")}, {"../evil", temp.filePath("evil")}},
                                        QString()));
    bool enciphered = false;
    const QByteArray payload = encryptArchivePayload(readAll(temp.filePath("refused.zip")), "abc123", &enciphered);
    ASSERT_TRUE(enciphered);
    writeAll(folder + "prj.data", buildArchiveContainer(payload, QByteArray()));
    // One answer more than needed: a second prompt would also get the right password and raise the
    // count to 5, so the expected 4 proves it asked once.
    typed = QStringList{"abc123", "abc123"};
    // The answerer still holds the message about the wrong password from the first open; cleared,
    // the list shows just what this open reports.
    answerer.texts.clear();
    auto hostile = newProject();
    EXPECT_FALSE(hostile->openProject(temp.path()));
    EXPECT_EQ(answerer.texts, QStringList{R"(Error|The project archive was refused: refused entry "../evil")"});
    EXPECT_EQ(shownInfo.size(), 4);
}

} // namespace
