/*
 * Drives the export and import of project packages through the main window's menu entries and
 * checks the messages shown, the files on disk and the project left open. Packages come from a
 * real project (makePackage), from a zip of chosen entries wrapped in a container (craftPackage),
 * or from bytes put together in a test. An import or export test fills an ImportScript, passes its
 * handler to a ModalAnswerer and only then triggers the entry, because the dialogs open during
 * that call. An import is finished when the call returns, whereas an export ends later and has to
 * be waited for. Cases of one test often share folders, so their order can matter.
 */
#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <app/SharedPatterns.h>
#include <app/Global.h>
#include <foundation/files/FileBytes.h>
#include <main/MainWindow.h>
#include <main/ProjectBackups.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/tests/ModalAnswerer.h>
#include <plcmodel/PlcHostServices.h>
#include <project/IdePlcServices.h>
#include <project/PasswordDialogs.h>
#include <project/ProjectMag.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <MissingPeer.h>
#include <OtherAccount.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDataStream>

#include <sys/stat.h>
#include <unistd.h>
#include <QtEndian>

namespace {

// Paths are taken below the box of the base fixture, so expected message texts have to be built
// from the same path() and mkdir() results that the test hands to the IDE.
class ProjectPackage : public IdeFixture
{
protected:
    QString path(const QString &name) const { return box.filePath(name); }
    // Creates missing parents too and accepts a folder that exists already. The result has no
    // trailing slash, so callers that need a project folder append one themselves.
    QString mkdir(const QString &name) const
    {
        EXPECT_TRUE(QDir().mkpath(path(name)));
        return path(name);
    }
    // A package of a fresh project, protected when a password is given.
    QString makePackage(const QString &file, const QString &password = QString())
    {
        // The package is made in a window of its own that is closed again before the file is
        // returned, so a test can import it into a fresh window. exportArchive is called directly
        // on the project, which keeps the menu's dialogs out of the preparation.
        MainWindow window;
        const QString folder = mkdir(QStringLiteral("source-%1").arg(++m_sources)) + QLatin1Char('/');
        EXPECT_TRUE(window.createProject(folder));
        ProjectMag *project = window.project();
        project->password = password;
        // These three values come back in the password dialog:
        // AProtectedPackageAsksForItsPasswordUntilRightOrCancelled expects "Ann", "v2 release" and
        // "2026-05-01" word for word, so change both places together.
        project->author = QStringLiteral("Ann");
        project->publish = QStringLiteral("v2 release");
        project->date = QDate(2026, 5, 1);
        EXPECT_TRUE(project->exportArchive(file));
        EXPECT_TRUE(window.closeProject(false));
        return file;
    }

    // Raised before use, so the first source folder is source-1 and a second package in one test
    // starts from a folder of its own instead of an existing project.
    int m_sources = 0;
};

// Answers the import's dialogs: the file dialogs pick the given paths, the
// question gets the given button, the password dialog the next password of
// the list (none left: Cancel); message boxes are closed.
struct ImportScript
{
    // Picked by a dialog that opens a file. An empty path here, in parentFolder or in saveAs makes
    // the matching dialog cancel.
    QString package;
    QString parentFolder;
    // Yes imports beside the package, into a folder named after it; No leads to the folder dialog,
    // which then takes parentFolder.
    QDialogButtonBox::StandardButton answer = QDialogButtonBox::Yes;
    // Used up from the front, one for each password dialog, so after a run the list holds what was
    // never asked for.
    QStringList passwords;
    // Gets one text per password dialog, the cancelled one included, so its size is the number of
    // times a password was asked.
    QStringList metaShown;
    QString saveAs;
    // Title and filters are overwritten by each file dialog, so after several of them they
    // describe the last one.
    QString fileDialogTitle;
    QStringList filters;

    // The returned function holds a pointer to this script, not a copy. The script must therefore
    // outlive the answerer that uses it, which the tests get by declaring the script first.
    std::function<void(QWidget *)> handler()
    {
        return [this](QWidget *modal) {
            // The more particular dialog types are tried first and each returns on its own;
            // whatever reaches the end of the function is closed.
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                fileDialogTitle = files->windowTitle();
                filters = files->nameFilters();
                // A folder dialog with ShowDirsOnly is the obsolete DirectoryOnly mode.
                const bool folders =
                    files->fileMode() == QFileDialog::Directory || files->testOption(QFileDialog::ShowDirsOnly);
                // One field per kind of dialog: a folder dialog takes parentFolder, a save dialog
                // saveAs, and an open dialog package.
                const QString chosen = folders ? parentFolder
                                       : files->acceptMode() == QFileDialog::AcceptSave ? saveAs
                                                                                        : package;
                if (chosen.isEmpty()) {
                    files->reject();
                    return;
                }
                if (folders) {
                    files->setDirectory(chosen);
                    // QFileDialog declares accept() protected while QDialog has it public. The
                    // cast gives access, and the virtual call still runs the file dialog's own
                    // version.
                    static_cast<QDialog *>(files)->accept();
                } else {
                    acceptFile(files, chosen);
                }
                return;
            }
            if (auto *password = qobject_cast<unEncryptDlg *>(modal)) {
                // Recorded before the password list is looked at, so that a dialog about to be
                // cancelled counts as well.
                metaShown.append(password->metaInfoText());
                saveScreenshot(*password, "package-password-dialog.png");
                // This ends the import's asking: with the list {"guess"} the first dialog gets the
                // wrong password and the second is cancelled.
                if (passwords.isEmpty()) {
                    password->reject();
                    return;
                }
                password->findChild<QLineEdit *>(QStringLiteral("lineEditInput"))->setText(passwords.takeFirst());
                password->accept();
                return;
            }
            // The unpacking's progress is left to run.
            if (qobject_cast<QProgressDialog *>(modal))
                return;
            // Only a box with this title gets the scripted answer. It has to stand after the
            // progress dialog's early return, because closing a QProgressDialog counts as
            // cancelling it and would stop the unpacking.
            if (auto *message = qobject_cast<ModernMessageBox *>(modal)) {
                if (message->windowTitle() == QLatin1String("Import Project Package")) {
                    saveScreenshot(*message, "package-import-question.png");
                    answerWith(answer)(modal);
                    return;
                }
            }
            // Errors, warnings and other notices end here. Closing them lets the import go on or
            // finish, and what they said is checked through the answerer's texts.
            modal->close();
        };
    }
};

// The name is the action's object name, and the window must have such an action. Results of an
// import can be checked right after this call, while an export needs a wait on the answerer's
// texts.
void trigger(MainWindow &window, const char *action)
{
    window.findChild<QAction *>(QLatin1String(action))->trigger();
}

// One entry of a zip written by another program: text, that many zero or random bytes, or a symbolic link.
struct ZipEntry
{
    // The trailing defaults let a case give just what it needs: {"../evil", "x"} is a text entry,
    // {"PRJ/fill1.bin", {}, 40ll << 20} holds 40 MiB of zeros. If more than one content is given,
    // the script takes the link first, then zeros, then random bytes, then text.
    ZipEntry(const QString &entryName, const QByteArray &entryText = {}, qint64 zeroBytes = 0,
             const QString &linkTarget = {}, qint64 randomBytes = 0)
        : name(entryName), text(entryText), zeros(zeroBytes), link(linkTarget), random(randomBytes)
    {
    }
    QString name;
    QByteArray text;
    // Made by Python, so the JSON carries just the count. Zeros deflate to about a thousandth of
    // their size, which gives a small package that unpacks to a lot.
    qint64 zeros;
    // The link's target. When not empty, the entry is marked as a symbolic link and the target is
    // its content.
    QString link;
    // Random bytes hardly deflate, so they add about as much to the zip as to the unpacked size.
    qint64 random;
};

// A package around a zip that Python's zipfile writes with the entries deflated (or stored), as any zip tool
// may; empty when Python cannot be run.
QString craftPackage(const QString &file, const QList<ZipEntry> &entries, bool stored = false)
{
    // Takes the zip's path and the method as arguments and the entries as JSON on standard input.
    // For a link it names Unix as the creating system and puts the Unix mode, link type with 0777,
    // in the upper 16 bits of the attributes, where zip readers look for it. Warnings are silenced
    // because zipfile warns about two entries of one name, which some cases want.
    static const char *script = R"(
import json, os, sys, warnings, zipfile
warnings.simplefilter("ignore")
method = zipfile.ZIP_STORED if sys.argv[2] == "stored" else zipfile.ZIP_DEFLATED
with zipfile.ZipFile(sys.argv[1], "w", method) as z:
    for e in json.load(sys.stdin):
        info = zipfile.ZipInfo(e["name"])
        info.compress_type = method
        if e["link"]:
            info.create_system = 3
            info.external_attr = 0o120777 << 16
            z.writestr(info, e["link"])
        else:
            z.writestr(info, bytes(e["zeros"]) if e["zeros"] else os.urandom(e["random"]) if e["random"]
                       else e["text"].encode())
)";
    QJsonArray list;
    // The text travels through a QString and JSON, so it must be valid UTF-8 to arrive with the
    // same bytes.
    for (const ZipEntry &entry : entries)
        list.append(QJsonObject{{"name", entry.name}, {"text", QString::fromUtf8(entry.text)},
                                {"zeros", double(entry.zeros)}, {"link", entry.link},
                                {"random", double(entry.random)}});
    // Written beside the package and removed below, since some tests list that folder and expect
    // the package to be alone in it.
    const QString zipPath = file + QStringLiteral(".zip");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), zipPath,
                                                      stored ? QStringLiteral("stored") : QStringLiteral("deflated")});
    // Only a Python that does not start gives the empty result, which callers report as a missing
    // peer or a failed assertion. One that starts and then fails shows up as a failed expectation
    // with its error output.
    if (!python.waitForStarted(10000))
        return QString();
    python.write(QJsonDocument(list).toJson());
    // json.load reads to the end of its input, so without this close the script would wait for
    // more and the wait below would run out.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QByteArray zip;
    EXPECT_TRUE(readFileBytes(zipPath, zip));
    QFile::remove(zipPath);
    EXPECT_TRUE(writeFileBytes(file, buildArchiveContainer(zip, QByteArray())));
    return file;
}

// A project without devices that still imports and opens. Its size is part of the unpacked total
// that the 80 MiB filler case expects.
const QByteArray kProjectXml = "<root><project_info><comment/></project_info><devices/></root>";

TEST(ProjectPackageNames, TheExtensionIsRemovedFromTheEndInAnyCase)
{
    // The extension is taken off as often as it ends the name, whatever its case, so a doubled one
    // disappears completely. "Plant.QvProjzip.bak" stays as it is because the extension is not at
    // its end.
    const QList<QPair<QString, QString>> cases = {
        {"Plant", "Plant"},
        {"Plant.QvProjzip", "Plant"},
        {"Plant.QvProjzip.QvProjzip", "Plant"},
        {"Plant.QVPROJZIP", "Plant"},
        {".QvProjzip", ""},
        {"Plant.QvProjzip.bak", "Plant.QvProjzip.bak"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stripPackageExtension(c.first), c.second) << c.first.toStdString();
    EXPECT_EQ(projectPackageErrorText(3), QString());
    EXPECT_EQ(projectPackageErrorText(4), "The project package is missing PRJ/Project.xml.");
}

TEST_F(ProjectPackage, ExportWritesOnePackageWithTheExtensionOnce)
{
    MainWindow window;
    const QString project = mkdir("Plant") + QLatin1Char('/');
    ASSERT_TRUE(window.createProject(project));
    const QString out = mkdir("out");
    ImportScript script;
    // Both extensions are stripped from the chosen name and one is added in its usual spelling, so
    // the file to expect is Plant.QvProjzip.
    script.saveAs = out + "/Plant.QVPROJZIP.QvProjzip";
    ModalAnswerer answerer(script.handler());
    trigger(window, "actionExportProjectPackage");
    // The package is written on a worker; the entry waits for it.
    QAction *entry = window.findChild<QAction *>(QStringLiteral("actionExportProjectPackage"));
    // Has to be looked at before the wait below, because the end of the export enables the entry
    // again.
    EXPECT_FALSE(entry->isEnabled());
    // The closing message is the sign that the export has ended; qWaitFor keeps the event loop
    // running until it appears or a minute has passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 60000));
    EXPECT_TRUE(entry->isEnabled());

    const QString target = out + "/Plant.QvProjzip";
    EXPECT_EQ(script.fileDialogTitle, "Export Project Package");
    EXPECT_EQ(script.filters, QStringList{"Project Package (*.QvProjzip)"});
    EXPECT_EQ(answerer.texts, QStringList{"Information|Project package exported successfully:\n" + target});
    // The exact list also shows that no second file, under the name as typed or a temporary one,
    // stays beside the package.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"Plant.QvProjzip"});
    EXPECT_TRUE(isArchiveContainerFile(target));
    EXPECT_EQ(checkProjectPackage(target, QString()), 0);
    EXPECT_TRUE(window.closeProject(false));
}

// A received project's link to a file outside its folder: the exported package holds neither the link nor the
// file's bytes, and the export says that it left the link out.
TEST_F(ProjectPackage, AnExportLeavesALinkOutAndSaysSo)
{
    MainWindow window;
    const QString project = mkdir("Linked") + QLatin1Char('/');
    ASSERT_TRUE(window.createProject(project));
    // The project is closed while the link is planted and then opened again, so the link is
    // already in the folder when the project is read.
    ASSERT_TRUE(window.closeProject(false));
    const QString picture = mkdir("pictures") + "/logo.png";
    // The text occurs nowhere else in the project, so finding it in any entry would mean that the
    // link had been followed, under whatever name.
    const QByteArray pictureBytes("outside the project");
    ASSERT_TRUE(writeFileBytes(picture, pictureBytes));
    // QFile::link takes the target first: the link logo.png lies in the project and points to the
    // picture outside it.
    ASSERT_TRUE(QFile::link(picture, project + "logo.png"));
    ASSERT_TRUE(window.openProject(project));
    const QString out = mkdir("out");
    ImportScript script;
    script.saveAs = out + "/Linked.QvProjzip";
    ModalAnswerer answerer(script.handler());
    trigger(window, "actionExportProjectPackage");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 60000));
    const QString target = out + "/Linked.QvProjzip";
    // With something left out, the message has the title "Export Project Package" in place of
    // "Information" and names each file with the reason.
    EXPECT_EQ(answerer.texts, QStringList{"Export Project Package|The project package was exported:\n" + target
                                          + "\nThese files of the project folder could not go into it:\nlogo.png (a link)"});
    const QStringList entries = listArchiveEntries(target, QString());
    EXPECT_TRUE(entries.contains("PRJ/Project.xml")) << entries.join(' ').toStdString();
    EXPECT_FALSE(entries.contains("logo.png")) << entries.join(' ').toStdString();
    for (const QString &entry : entries) {
        QByteArray bytes;
        // Names ending in a slash are folders and are not read. Their bytes stay empty, so the
        // comparison below holds for them.
        EXPECT_TRUE(entry.endsWith('/') || readArchiveEntryBytes(target, entry, QString(), bytes)) << entry.toStdString();
        EXPECT_NE(bytes, pictureBytes) << entry.toStdString();
    }
    // Leaving the link out concerns the package alone; the project folder keeps it as it was.
    EXPECT_TRUE(QFileInfo(project + "logo.png").isSymLink());
    EXPECT_TRUE(window.closeProject(false));
}

TEST_F(ProjectPackage, ImportCreatesTheProjectFolderOnlyWhereNothingIsInTheWay)
{
    const QString packages = mkdir("packages");
    const QString plain = makePackage(packages + "/Plant.QvProjzip");
    // A valid package whose whole name is the extension. Stripping leaves an empty name, and the
    // import then falls back to the folder imported_project.
    QFile::copy(plain, packages + "/.QvProjzip");
    QFile junk(packages + "/Junk.QvProjzip");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Starts with the two letters of a zip but is no container, so it must be refused as not being
    // a package.
    junk.write("PK not a package");
    junk.close();
    const QString elsewhere = mkdir("elsewhere");

    struct Case
    {
        const char *name;
        QString package;
        QString prepared;  // a folder made before the import, with ".keep" inside when hidden is set
        bool hidden;
        QDialogButtonBox::StandardButton answer;
        QString expectedFolder;  // empty: nothing is opened
        QStringList texts;
    };
    // Expected in the form title, bar, text, as the answerer records a message.
    const QString notEmpty = "Warning|The folder already exists or is not empty. Cannot create the project.";
    // The cases run in this order on shared folders: the second leaves a project in
    // elsewhere/Plant, and the third prepares that same folder anew with one hidden file.
    const QList<Case> cases = {
        {"an empty folder of the name is used", plain, packages + "/Plant", false, QDialogButtonBox::Yes,
         packages + "/Plant", {}},
        {"No picks another parent", plain, QString(), false, QDialogButtonBox::No, elsewhere + "/Plant", {}},
        {"one hidden file refuses", plain, elsewhere + "/Plant", true, QDialogButtonBox::No, QString(), {notEmpty}},
        {"only the extension gives imported_project", packages + "/.QvProjzip", QString(), false,
         QDialogButtonBox::Yes, packages + "/imported_project", {}},
        {"not a container", packages + "/Junk.QvProjzip", QString(), false, QDialogButtonBox::Yes, QString(),
         {"Error|The selected file is not a valid project package."}},
    };
    for (const Case &c : cases) {
        if (!c.prepared.isEmpty()) {
            // Clears what an earlier case left, so that the prepared folder is empty or holds just
            // the hidden file.
            QDir(c.prepared).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(c.prepared));
            if (c.hidden) {
                QFile keep(c.prepared + "/.keep");
                // Opening for writing is enough to create the file; it stays empty and is closed
                // at the end of the block.
                ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
            }
        }
        MainWindow window;
        ImportScript script;
        script.package = c.package;
        script.parentFolder = elsewhere;
        script.answer = c.answer;
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionImportProjectPackage");
        QStringList texts;
        // The import's own question is set aside, so that the expected lists hold nothing but
        // warnings and errors.
        for (const QString &t : answerer.texts) {
            if (!t.startsWith("Import Project Package|"))
                texts.append(t);
        }
        EXPECT_EQ(texts, c.texts) << c.name;
        if (c.expectedFolder.isEmpty()) {
            EXPECT_EQ(window.project(), nullptr) << c.name;
        } else {
            ASSERT_NE(window.project(), nullptr) << c.name;
            // Both sides go through absolutePath, which drops a trailing slash that would
            // otherwise make equal folders differ.
            EXPECT_EQ(QDir(window.project()->folder).absolutePath(), QDir(c.expectedFolder).absolutePath()) << c.name;
            EXPECT_TRUE(QFile::exists(c.expectedFolder + "/PRJ/Project.xml")) << c.name;
            EXPECT_TRUE(window.closeProject(false));
        }
        // A refused import must leave the user's file in the folder it found.
        if (c.hidden) {
            EXPECT_TRUE(QFile::exists(c.prepared + "/.keep")) << c.name;
        }
    }
}

TEST_F(ProjectPackage, AProtectedPackageAsksForItsPasswordUntilRightOrCancelled)
{
    const QString packages = mkdir("protected");
    const QString package = makePackage(packages + "/Secret.QvProjzip", "s3cret");
    QFile broken(packages + "/Broken.QvProjzip");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The container is sound and carries its meta information, but its payload is no zip. The
    // import answers that as it does a wrong password, so it keeps asking until the dialog is
    // cancelled.
    broken.write(buildArchiveContainer("no zip at all", R"({"author":"Bob"})"));
    broken.close();
    const QString meta = "Author:  Ann\nVersion description:  v2 release\nEncrypt date:  2026-05-01";

    struct Case
    {
        const char *name;
        QString package;
        QStringList passwords;
        // Counts the final dialog too. For "guess" and then a cancel there are two dialogs and one
        // warning; for the damaged payload "a", "b" and a cancel make three dialogs and two
        // warnings.
        int dialogs;
        int wrongPasswordWarnings;
        bool opened;
    };
    const QList<Case> cases = {
        {"wrong, then cancelled", package, {"guess"}, 2, 1, false},
        {"wrong, then right", package, {"guess", "s3cret"}, 2, 1, true},
        {"a damaged payload asks again until cancelled", packages + "/Broken.QvProjzip", {"a", "b"}, 3, 2, false},
    };
    for (const Case &c : cases) {
        MainWindow window;
        ImportScript script;
        script.package = c.package;
        script.passwords = c.passwords;
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionImportProjectPackage");
        EXPECT_EQ(script.metaShown.size(), c.dialogs) << c.name;
        // The damaged package carries other meta information, so the text is compared for the
        // exported one alone.
        if (c.package == package) {
            EXPECT_EQ(script.metaShown.value(0), meta) << c.name;
        }
        EXPECT_EQ(answerer.texts.count("Error|Please input correct password"), c.wrongPasswordWarnings) << c.name;
        // The question is answered with Yes, so the project folder is the package's path without
        // its extension.
        const QString target = stripPackageExtension(c.package);
        EXPECT_EQ(window.project() != nullptr, c.opened) << c.name;
        EXPECT_EQ(QFileInfo::exists(target), c.opened) << c.name << ": a cancelled import leaves no folder";
        if (c.opened) {
            EXPECT_TRUE(window.closeProject(false));
        }
    }
}

TEST_F(ProjectPackage, ARefusedPackageSaysWhyAndAsksForNoPassword)
{
    const QString packages = mkdir("refused");
    struct Case
    {
        const char *name;
        ZipEntry entry;
        QString reason;
    };
    // Each case adds one bad entry after a valid Project.xml, so the refusal can come from that
    // entry alone. In the last case PRJ and 39 folders named d make 40 folders, and the file x
    // below them is level 41, over the limit of 32.
    const QList<Case> cases = {
        {"a name leaving the folder", {"../evil", "x"}, R"(refused entry "../evil")"},
        {"the same with backslashes", {"..\\evil", "x"}, R"(refused entry "..\evil")"},
        {"an absolute name", {"/tmp/evil", "x"}, R"(refused entry "/tmp/evil")"},
        {"a symbolic link", {"PRJ/passwords", {}, 0, "/etc/passwd"}, R"(refused entry "PRJ/passwords")"},
        {"a second entry of one name", {"PRJ/Project.xml", kProjectXml}, "two entries have the same name"},
        {"a second entry of one name once cleaned", {"./PRJ/Project.xml", kProjectXml}, "two entries name the file PRJ/Project.xml"},
        {"a file where a folder is", {"PRJ/Project.xml/inner", "x"}, "cannot write PRJ/Project.xml/inner"},
        {"an entry 40 folders deep", {"PRJ/" + QString("d/").repeated(39) + "x", "x"},
         "entry PRJ/" + QString("d/").repeated(39) + "x lies 41 levels deep, more than 32"},
    };
    for (const Case &c : cases) {
        // Each round writes over the same package, which keeps the folder listing at the end of
        // the round the same for all cases.
        const QString package = craftPackage(packages + "/Plant.QvProjzip", {{"PRJ/Project.xml", kProjectXml}, c.entry});
        if (package.isEmpty())
            QUORVANTIS_MISSING_PEER("/usr/bin/python3 cannot be run (python3)");
        MainWindow window;
        ImportScript script;
        script.package = package;
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionImportProjectPackage");
        QStringList texts = answerer.texts;
        // The question may or may not come before the refusal; removeAll accepts both, and exactly
        // one error has to remain.
        texts.removeAll("Import Project Package|A project folder will be created automatically:\n" +
                        QDir::toNativeSeparators(packages + "/Plant") + "\nImport here?\nChoose No to select a different "
                                                                       "parent folder.");
        EXPECT_EQ(texts, QStringList{"Error|The project package was refused: " + c.reason}) << c.name;
        EXPECT_TRUE(script.metaShown.isEmpty()) << c.name << ": no password was asked";
        EXPECT_EQ(window.project(), nullptr) << c.name;
        // Hidden entries are listed as well, so neither a project folder nor a half unpacked one
        // may stay behind.
        EXPECT_EQ(QDir(packages).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"Plant.QvProjzip"})
            << c.name;
        // "../evil" taken from the project folder would land in the packages folder, which the
        // listing above covers; taken from the packages folder it would land here.
        EXPECT_FALSE(QFileInfo::exists(box.filePath("evil"))) << c.name;
    }

    // An entry that ends before the size its headers declare is refused with that reason, not libzip's "No error";
    // a stored one, whose data would run into the next entry, asks for no password.
    struct ShortEntry
    {
        const char *name;
        bool stored;
        QList<int> localOffsets; // of the sizes changed in the local header; the directory's are 2 further on
    };
    // Stored data has equal packed and unpacked sizes, so both fields are changed together. For
    // the deflated entry only the unpacked size grows, and its data still ends after 1000 bytes.
    const QList<ShortEntry> shortEntries = {
        {"a deflated entry declaring more unpacked bytes", false, {22}},
        {"a stored entry declaring more bytes", true, {18, 22}},
    };
    for (const ShortEntry &c : shortEntries) {
        const QString shortened = craftPackage(packages + "/Short.QvProjzip",
                                               {{"PRJ/Project.xml", kProjectXml}, {"PRJ/data.bin", QByteArray(1000, 'x')}},
                                               c.stored);
        ASSERT_FALSE(shortened.isEmpty());
        QByteArray container;
        ASSERT_TRUE(readFileBytes(shortened, container));
        // The patch is made on the bare zip, which is then wrapped in a new container.
        QByteArray zip = parseArchiveContainer(container).payload;
        // The sizes stand at offsets 18 and 22 of the local header and 20 and 24 of the directory entry.
        for (const auto &header : {qMakePair(QByteArray("PK\x03\x04"), 0), qMakePair(QByteArray("PK\x01\x02"), 2)}) {
            // The third signature byte is 3 in a local header and 1 in a directory entry; the
            // entry's name starts 30 or 46 bytes after the start of the header.
            const int nameOffset = header.first.at(2) == 3 ? 30 : 46;
            for (int at = zip.indexOf(header.first); at >= 0; at = zip.indexOf(header.first, at + 4)) {
                // Compares the twelve characters of the name, so the headers of Project.xml and
                // any chance match of the signature are passed over.
                if (zip.mid(at + nameOffset, 12) != "PRJ/data.bin")
                    continue;
                // Offset 22, for example, becomes 24 in the directory entry. Both headers get the
                // same 2000, so they agree with each other and just the data is too short.
                for (const int offset : c.localOffsets)
                    qToLittleEndian<quint32>(2000, zip.data() + at + offset + header.second);
            }
        }
        ASSERT_TRUE(writeFileBytes(shortened, buildArchiveContainer(zip, QByteArray())));
        MainWindow window;
        ImportScript script;
        script.package = shortened;
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionImportProjectPackage");
        EXPECT_EQ(answerer.texts.filter("Error|"),
                  QStringList{"Error|The project package was refused: PRJ/data.bin: the entry does not hold the 2000 "
                              "bytes it declares"})
            << c.name;
        EXPECT_TRUE(script.metaShown.isEmpty()) << c.name << ": no password was asked";
        EXPECT_EQ(window.project(), nullptr) << c.name;
        ASSERT_TRUE(QFile::remove(shortened));
    }

    // A file larger than any project packs into is refused by its size before it is read (a sparse file here).
    const QString large = craftPackage(packages + "/Large.QvProjzip", {{"PRJ/Project.xml", kProjectXml}});
    ASSERT_FALSE(large.isEmpty());
    ASSERT_TRUE(QFile::resize(large, 300ll << 20));
    MainWindow window;
    ImportScript script;
    script.package = large;
    ModalAnswerer answerer(script.handler());
    trigger(window, "actionImportProjectPackage");
    EXPECT_TRUE(answerer.texts.contains("Error|The project package was refused: the file holds 300 MiB, more than a "
                                        "project's 272 MiB"))
        << answerer.texts.join('\n').toStdString();
    EXPECT_TRUE(script.metaShown.isEmpty());
    EXPECT_EQ(window.project(), nullptr);
}

// The zip of nothing but an end record (in its Zip64 form) that declares a million entries.
QByteArray endRecordOfAMillionEntries()
{
    // The plain end record counts entries in 16 bits, at most 65535, so a million needs the Zip64
    // form. The result is 98 bytes long: 56 for the Zip64 record, 20 for its locator and 22 for
    // the end record. There is no directory behind the count, so a refusal has to rest on the
    // declared number.
    QByteArray zip;
    QDataStream out(&zip, QIODevice::WriteOnly);
    // Zip numbers are little-endian while QDataStream writes big-endian by default. The size of 44
    // in the first record counts what follows that field: 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8.
    out.setByteOrder(QDataStream::LittleEndian);
    // The Zip64 end record: its size, versions, disks, the entries on this disk and in all, the directory's size
    // and place.
    out << quint32(0x06064b50) << quint64(44) << quint16(45) << quint16(45) << quint32(0) << quint32(0)
        << quint64(1000000) << quint64(1000000) << quint64(0) << quint64(0);
    // Its locator: the disk, its place, the number of disks.
    out << quint32(0x07064b50) << quint32(0) << quint64(0) << quint32(1);
    // The end record, every field of it handed to the Zip64 one.
    out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(0xffff) << quint16(0xffff)
        << quint32(0xffffffff) << quint32(0xffffffff) << quint16(0);
    return zip;
}

TEST_F(ProjectPackage, APackageUnpackingToFarMoreThanItsSizeIsRefused)
{
    const QString packages = mkdir("bomb");
    struct Case
    {
        const char *name;
        QList<ZipEntry> entries;  // none: the end record of a million entries
        QString opening;          // of the refusal, "%1" the zip's size
        // Empty where the opening already holds the whole text, since endsWith accepts an empty
        // string.
        QString ending;
    };
    // The first case exceeds the limit as a whole, with two fillers of 40 MiB. In the second the
    // random megabyte keeps the whole archive under 100 times its size, so the 20 MiB entry
    // (20971520 bytes) has to be caught by its own ratio. Its packed size depends on the deflater,
    // so the expected text leaves that number out between opening and ending.
    const QList<Case> cases = {
        {"filler", {{"PRJ/Project.xml", kProjectXml}, {"PRJ/fill1.bin", {}, 40ll << 20}, {"PRJ/fill2.bin", {}, 40ll << 20}},
         "archive of %1 bytes unpacks to " + QString::number((80ll << 20) + kProjectXml.size())
             + " bytes, more than 100 times its size",
         QString()},
        // The whole archive unpacks to 21 times its size.
        {"filler beside random bytes",
         {{"PRJ/Project.xml", kProjectXml}, {"PRJ/noise.bin", {}, 0, {}, 1ll << 20}, {"PRJ/fill.bin", {}, 20ll << 20}},
         "entry PRJ/fill.bin of ", " bytes unpacks to 20971520 bytes, more than 100 times its size"},
        {"a million entries", {}, "1000000 entries, more than 10000", QString()},
    };
    for (const Case &c : cases) {
        const QString file = packages + "/Plant.QvProjzip";
        if (c.entries.isEmpty())
            ASSERT_TRUE(writeFileBytes(file, buildArchiveContainer(endRecordOfAMillionEntries(), QByteArray())));
        else if (craftPackage(file, c.entries).isEmpty())
            QUORVANTIS_MISSING_PEER("/usr/bin/python3 cannot be run (python3)");
        // These containers are built without meta information and add just the magic bytes to the
        // zip, so the difference is the size named in the refusal.
        const qint64 zipSize = QFileInfo(file).size() - archiveMagic.size();
        MainWindow window;
        ImportScript script;
        script.package = file;
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionImportProjectPackage");
        const QString opening = "Error|The project package was refused: " + c.opening.arg(zipSize);
        const QStringList refused = answerer.texts.filter("Error|");
        // An assertion, because first() below needs a list that is not empty.
        ASSERT_EQ(refused.size(), 1) << c.name << ": " << answerer.texts.join(" / ").toStdString();
        EXPECT_TRUE(refused.first().startsWith(opening) && refused.first().endsWith(c.ending))
            << c.name << ": " << refused.first().toStdString();
        EXPECT_EQ(window.project(), nullptr) << c.name;
        EXPECT_FALSE(QFileInfo::exists(packages + "/Plant")) << c.name;
    }
}

// A package that takes a moment, by its bytes or by its many small entries, shows its unpacking; Cancel stops it
// and leaves no folder.
TEST_F(ProjectPackage, AnUnpackingShowsItsProgressAndCanBeCancelled)
{
    // With Project.xml this makes 2001 entries, well under the limit of 10000. They are spread
    // over 20 folders of 100 files, the last being part19/note1999.txt.
    QList<ZipEntry> manySmall{{"PRJ/Project.xml", kProjectXml}};
    for (int i = 0; i < 2000; ++i)
        manySmall.append({QStringLiteral("GLOBAL/docs/part%1/note%2.txt").arg(i / 100).arg(i), "x"});
    // The 12 MiB of zeros also pack to far less than a hundredth of their size, yet this package
    // has to import. The ratio refusals are tested with 20 MiB and more, so growing this image
    // could turn the case into a refusal.
    const QList<QPair<QString, QList<ZipEntry>>> kinds = {
        {"large", {{"PRJ/Project.xml", kProjectXml}, {"PRJ/image.bmp", {}, 12ll << 20}}},
        {"many", manySmall},
    };
    for (const auto &kind : kinds) {
    const QString packages = mkdir(kind.first);
    const QString package = craftPackage(packages + "/Plant.QvProjzip", kind.second);
    if (package.isEmpty())
        QUORVANTIS_MISSING_PEER("/usr/bin/python3 cannot be run (python3)");
    // The cancelled run comes first. The completed one leaves the folder Plant, which would be in
    // the way of another import and would spoil the check that a cancel leaves none.
    for (const bool cancel : {true, false}) {
        QStringList shown;
        // The dialog is answered as it shows, from inside the unpacking.
        struct CancelOnShow : QObject
        {
            bool cancel;
            QStringList *shown;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // Installed on the application, the filter sees the events of all its objects; the
                // cast picks out the progress dialog, which is created inside the import and
                // cannot be reached beforehand.
                auto *dialog = qobject_cast<QProgressDialog *>(watched);
                if (dialog && event->type() == QEvent::Show) {
                    shown->append(dialog->windowTitle() + "|" + dialog->labelText());
                    saveScreenshot(*dialog, "package-unpacking-progress.png");
                    // Cancel is pressed while the dialog is just being shown, so the outcome does
                    // not depend on how fast the unpacking runs.
                    if (cancel)
                        dialog->findChild<QPushButton *>()->click();
                }
                // The event goes on to the dialog, which is shown as usual.
                return false;
            }
        } filter;
        filter.cancel = cancel;
        filter.shown = &shown;
        qApp->installEventFilter(&filter);
        MainWindow window;
        ImportScript script;
        script.package = package;
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionImportProjectPackage");
        qApp->removeEventFilter(&filter);
        // One element means that the dialog was shown exactly once, in the cancelled run as well
        // as in the completed one.
        EXPECT_EQ(shown, QStringList{"Import Project Package|Unpacking the project package..."}) << cancel;
        EXPECT_EQ(window.project() != nullptr, !cancel);
        EXPECT_EQ(QFileInfo::exists(packages + "/Plant"), !cancel);
        // A cancel is the user's choice and must not be reported as an error.
        EXPECT_EQ(answerer.texts.filter("Error|"), QStringList());
        if (!cancel) {
            if (kind.first == "large")
                EXPECT_EQ(QFileInfo(packages + "/Plant/PRJ/image.bmp").size(), 12ll << 20);
            else
                EXPECT_TRUE(QFileInfo::exists(packages + "/Plant/GLOBAL/docs/part19/note1999.txt"));
            EXPECT_TRUE(window.closeProject(false));
        }
    }
    }
}

// What the project inside a package names is checked as a project folder's is.
// File > Export Project Package, then Import Project Package elsewhere: each file the folder keeps comes out of the
// package with its bytes and mode (a private file, a script), and is the importer's, whatever account owned it where
// it was packed: the package's accounts are another machine's. Each folder comes out with its mode too: the user's
// owner-only folder (its file every account could read elsewhere), a folder of the project's own shut to others.
TEST_F(ProjectPackage, AnImportedFileKeepsItsModeAndIsTheImportersOwn)
{
    // Giving files to another account needs rights that a test run may not have. Where that is not
    // available the modes and bytes are still checked, and the owner check passes more easily.
    const QuorvantisTest::OtherAccount other;
    MainWindow window;
    const QString project = mkdir("Kept") + QLatin1Char('/');
    ASSERT_TRUE(window.createProject(project));
    ASSERT_TRUE(window.project()->saveProject());
    // The files and folders cover different modes, so one default mode given to everything would
    // fail. Only folders listed here are compared; docs gets whatever mode mkpath gives it.
    const struct
    {
        const char *file;
        mode_t mode;
    } files[] = {{"run.sh", 0755}, {"docs/private.txt", 0600}, {"GLOBAL/wiring.txt", 0640}, {"keys/ring.txt", 0644}},
      folders[] = {{"keys", 0700}, {"GLOBAL", 0750}};
    for (const auto &f : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(project + f.file).absolutePath()));
        ASSERT_TRUE(writeFileBytes(project + f.file, QByteArray("the user's ") + f.file));
        // Set explicitly, because the mode of a newly created file is cut down by the umask. It
        // comes before the change of owner, since chmod takes the file's owner or a privileged
        // process.
        ASSERT_EQ(::chmod(QFile::encodeName(project + f.file).constData(), f.mode), 0) << f.file;
        if (other.available()) {
            ASSERT_EQ(::chown(QFile::encodeName(project + f.file).constData(), other.uid(), other.gid()), 0);
        }
    }
    for (const auto &f : folders) {
        ASSERT_EQ(::chmod(QFile::encodeName(project + f.file).constData(), f.mode), 0) << f.file;
    }
    // The block below ends the export's script and answerer before the import creates its own, so
    // the import's dialogs meet one handler only.
    const QString out = mkdir("kept-out");
    {
        ImportScript script;
        script.saveAs = out + "/Kept.QvProjzip";
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionExportProjectPackage");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 60000));
        EXPECT_EQ(answerer.texts, QStringList{"Information|Project package exported successfully:\n" + out + "/Kept.QvProjzip"});
    }
    EXPECT_TRUE(window.closeProject(false));
    MainWindow importer;
    ImportScript script;
    script.package = out + "/Kept.QvProjzip";
    script.parentFolder = mkdir("kept-in");
    ModalAnswerer answerer(script.handler());
    trigger(importer, "actionImportProjectPackage");
    ASSERT_TRUE(importer.project()) << answerer.texts.join('\n').toStdString();
    EXPECT_EQ(answerer.texts.filter(QRegularExpression("^(Warning|Error)\\|")), QStringList());
    for (const auto &f : files) {
        // lstat looks at the entry itself, so a link put in place of the file would not pass for
        // it.
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(importer.project()->folder + f.file).constData(), &status), 0) << f.file;
        // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100755
        // becomes 0755, and an added set-id bit would show as a difference.
        EXPECT_EQ(status.st_mode & 07777, f.mode) << f.file;
        // Where the source file was given to the other account, this shows that the import did not
        // carry that owner over.
        EXPECT_EQ(status.st_uid, ::getuid()) << f.file;
        QByteArray bytes;
        ASSERT_TRUE(readFileBytes(importer.project()->folder + f.file, bytes));
        EXPECT_EQ(bytes, QByteArray("the user's ") + f.file);
    }
    for (const auto &f : folders) {
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(importer.project()->folder + f.file).constData(), &status), 0) << f.file;
        EXPECT_EQ(status.st_mode & 07777, f.mode) << f.file;
    }
    EXPECT_TRUE(importer.closeProject(false));
}

namespace {

// The user's files that a planted save's log names, and what each holds.
struct PlantedVictims
{
    // Without a trailing slash; the names in the map are relative to it.
    QString folder;
    std::map<QString, QByteArray> files;

    // Returns the names that are missing or hold other bytes, then the files that were not
    // planted, marked "(new)". An empty string means that nothing was touched, and a failed
    // comparison prints the names.
    std::string changed() const
    {
        QStringList changed;
        for (const auto &[name, bytes] : files) {
            QByteArray now;
            if (!readFileBytes(folder + QLatin1Char('/') + name, now) || now != bytes)
                changed.append(name);
        }
        // This second pass finds created files, such as the written.txt that the test names as a
        // target but never plants.
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (!files.count(name))
                changed.append(name + QStringLiteral(" (new)"));
        }
        return changed.join(QStringLiteral(", ")).toStdString();
    }
};

PlantedVictims plantVictims(const QString &folder)
{
    // The planted files are written from the same map that is compared later, so a changed text
    // needs changing in one place only.
    PlantedVictims victims{folder, {{QStringLiteral("notes.txt"), "the user's notes, which no open of a project may touch"},
                                    {QStringLiteral("relative.txt"), "relative.txt"},
                                    {QStringLiteral("emptied.txt"), "the user's file of 49 bytes, not to be emptied!!"},
                                    {QStringLiteral("secret.txt"), "the user's secret"}}};
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const auto &[name, bytes] : victims.files)
        EXPECT_TRUE(writeFileBytes(folder + QLatin1Char('/') + name, bytes));
    return victims;
}

// A project's files by their paths below folder, its mark left out.
QList<ZipEntry> projectEntries(const QString &folder)
{
    QList<ZipEntry> entries;
    const QDir root(folder);
    // Hidden files are asked for explicitly, as the iterator would otherwise skip names that start
    // with a dot.
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        // The test adds a mark of its own from plantedMachinery, and a package with two entries of
        // one name is refused.
        if (it.fileName() == QLatin1String(".QvProjectId"))
            continue;
        QByteArray bytes;
        EXPECT_TRUE(readFileBytes(path, bytes));
        entries.append(ZipEntry(root.relativeFilePath(path), bytes));
    }
    return entries;
}

} // namespace

// File > Import Project Package of a package made by hand of a project folder that holds the IDE's working files
// (a killed save's staging folder with a log naming the user's files, an aside folder, the folder's mark): the
// import leaves them out and says so, the project opens without a word of an interrupted save, gets a mark of
// its own, and no file the log names is touched. A folder of the same received by tar, its link leading to the
// user's files, opens with nothing the log names touched, and the log is named as not followed.
TEST_F(ProjectPackage, APackageOrAReceivedFolderBringsNoneOfTheIdesWorkingFiles)
{
    const QString packages = mkdir("planted");
    const QString working = mkdir("planted-working");
    const QString previous = QDir::currentPath();
    // One of the targets is the bare name relative.txt, which resolves against the current
    // directory. Moving there puts a file of that name within reach, so that touching it would be
    // noticed.
    ASSERT_TRUE(QDir::setCurrent(working));
    const QString source = mkdir("planted-source") + QLatin1Char('/');
    {
        MainWindow window;
        ASSERT_TRUE(window.createProject(source));
        ASSERT_TRUE(window.project()->saveProject());
        EXPECT_TRUE(window.closeProject(false));
    }
    QList<ZipEntry> entries = projectEntries(source);
    // With the default answer the import unpacks to exactly this folder, so names in the planted
    // log that are built from it point to the real place.
    const QString target = packages + QStringLiteral("/Plant/");
    PlantedVictims victims = plantVictims(path("victims"));
    const PlantedTargets targets{victims.folder + QStringLiteral("/notes.txt"), QStringLiteral("relative.txt"),
                                 victims.folder + QStringLiteral("/emptied.txt"), victims.folder + QStringLiteral("/written.txt"),
                                 victims.folder + QStringLiteral("/secret.txt")};
    const std::map<QString, QByteArray> planted = plantedMachinery(target, targets);
    victims.files.emplace(QStringLiteral("relative.txt"), "relative.txt");
    ASSERT_TRUE(writeFileBytes(working + QStringLiteral("/relative.txt"), "relative.txt"));
    // The planted files follow the project's own in one list, which serves the package here and
    // the plain folder further down.
    for (const auto &[name, bytes] : planted) {
        entries.append(ZipEntry(name, bytes));
    }
    const QString package = craftPackage(packages + QStringLiteral("/Plant.QvProjzip"), entries);
    ASSERT_FALSE(package.isEmpty());
    {
        MainWindow window;
        ImportScript script;
        script.package = package;
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionImportProjectPackage");
        ASSERT_TRUE(window.project()) << answerer.texts.join('\n').toStdString();
        EXPECT_EQ(answerer.texts.filter(QRegularExpression(QStringLiteral("^(Information|Warning|Error)\\|"))), QStringList());
        EXPECT_TRUE(answerer.texts.contains(QStringLiteral(
            "Import Project Package|The package held these working files of the IDE from the folder it was made of, which "
            "are no part of the project; they were left out:\n.QvProjectId\n.QvSaveTurn\n.qv-previous-4242-Zz99Yy\n.qv-saving-4242-Ab12Cd")))
            << answerer.texts.join('\n').toStdString();
        EXPECT_EQ(victims.changed(), std::string());
        // The staging and aside folders must be gone from the project itself, in addition to being
        // named in the message.
        EXPECT_EQ(QDir(target).entryList({QStringLiteral(".qv-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("stolen.txt")));
        QByteArray mark;
        ASSERT_TRUE(readFileBytes(target + QStringLiteral(".QvProjectId"), mark));
        // Two projects must not share a mark, so the one in the package may not become the mark of
        // the imported project.
        EXPECT_NE(mark, planted.at(QStringLiteral(".QvProjectId")));
        EXPECT_TRUE(window.closeProject(false));
    }
    QByteArray relative;
    EXPECT_TRUE(readFileBytes(working + QStringLiteral("/relative.txt"), relative) && relative == "relative.txt");

    // The same received as a folder: a tar of it unpacked, with a link of the project to the user's folder.
    const QString sent = path("sent") + QLatin1Char('/');
    const QString received = path("received") + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(received));
    // The same entries are written out as files. Parent folders are made first, because an entry's
    // name may lie several folders deep.
    for (const ZipEntry &entry : entries) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(sent + entry.name).absolutePath()));
        ASSERT_TRUE(writeFileBytes(sent + entry.name, entry.text));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(victims.folder).constData(), QFile::encodeName(sent + QStringLiteral("shared")).constData()), 0);
    // Without the aside folder, whose journal alone would keep the staging folder unfollowed.
    ASSERT_TRUE(QDir(sent + QStringLiteral(".qv-previous-4242-Zz99Yy")).removeRecursively());
    // The log is made again for the folder that will really be opened, since the earlier one was
    // built for the import's target. Only the log is replaced.
    const std::map<QString, QByteArray> receivedPlanted = plantedMachinery(received, targets);
    ASSERT_TRUE(writeFileBytes(sent + QStringLiteral(".qv-saving-4242-Ab12Cd/.qv-link-writes/log"),
                               receivedPlanted.at(QStringLiteral(".qv-saving-4242-Ab12Cd/.qv-link-writes/log"))));
    // Packing "." takes hidden files along, and tar keeps the link as a link. The paths stand in
    // single quotes, so they must not contain one; the result is the exit code of the unpacking
    // tar.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("tar -C '%1' -cf - . | tar -C '%2' -xf -").arg(sent, received)}), 0);
    {
        MainWindow window;
        const QString told = openThroughMenu(window, received).join(QLatin1Char('\n'));
        ASSERT_TRUE(window.project()) << told.toStdString();
        // The log must be reported as not followed, and the project must not be said to have been
        // restored from it.
        EXPECT_TRUE(told.contains(QStringLiteral("could not all be followed")) && !told.contains(QStringLiteral("opened as it was before")))
            << told.toStdString();
        EXPECT_EQ(victims.changed(), std::string());
        EXPECT_FALSE(QFileInfo::exists(received + QStringLiteral("stolen.txt")));
        EXPECT_TRUE(window.closeProject(false));
    }
    EXPECT_TRUE(readFileBytes(working + QStringLiteral("/relative.txt"), relative) && relative == "relative.txt");
    // The current directory belongs to the whole process, so later tests need it back.
    ASSERT_TRUE(QDir::setCurrent(previous));
}

TEST_F(ProjectPackage, AnImportedProjectIsReadAsAnyProjectFolder)
{
    const QString packages = mkdir("named");
    // Makes the PRJ folder and then cuts the four characters "/PRJ" off the result, leaving the
    // project folder itself.
    const QString source = mkdir("named-source/PRJ").chopped(4);
    // As many closing tags as opening ones, so the XML is well formed and its depth alone is the
    // reason for the refusal.
    const QString deep = QString("<x>").repeated(200000) + QString("</x>").repeated(200000);
    struct Case
    {
        const char *name;
        QByteArray projectXml;
        QStringList texts;
        bool opened;
    };
    const QList<Case> cases = {
        {"a PLC folder outside",
         R"(<root><project_info><comment/></project_info><devices><device family="QV100" name="../../victim/PLC_0" productcode="272" type="QV110"/></devices></root>)",
         {R"(Warning|The PLC device element "../../victim/PLC_0" was left out: it is not a plain name.)"}, true},
        {"two hundred thousand levels", ("<root><project_info/>" + deep + "</root>").toUtf8(),
         {"Error|The project package contains an invalid Project.xml."}, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writeFileBytes(source + "/PRJ/Project.xml", c.projectXml));
        const QString package = packages + "/Plant.QvProjzip";
        // Packs the folder directly, without opening it as a project first, so the XML reaches the
        // import exactly as written above.
        ASSERT_TRUE(compressDirectory(source, package, QString(), QString()));
        MainWindow window;
        ImportScript script;
        script.package = package;
        ModalAnswerer answerer(script.handler());
        trigger(window, "actionImportProjectPackage");
        EXPECT_EQ(answerer.texts.filter(QRegularExpression("^(Warning|Error)\\|")), c.texts) << c.name;
        EXPECT_EQ(window.project() != nullptr, c.opened) << c.name;
        if (c.opened) {
            // Saving must raise no message either, and it comes before the checks for victim
            // below, so these cover what opening and saving write.
            EXPECT_EQ(saveThroughMenu(window), QStringList()) << c.name;
            EXPECT_TRUE(window.closeProject(false));
        }
        // "../../victim" leads to the box when taken from the project folder and to the packages
        // folder when taken one level deeper; both places are checked.
        EXPECT_FALSE(QFileInfo::exists(box.filePath("victim"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(packages + "/victim")) << c.name;
        // The next case imports to the same place, where a folder with content would be refused
        // before its Project.xml is judged.
        QDir(packages + "/Plant").removeRecursively();
    }
}

} // namespace
