/*
 * Exports and imports project packages through the main window's own actions and checks the
 * resulting folders, messages and password retries. makePackage builds the input with a window of
 * its own. An ImportScript holds the prepared answers and records what the dialogs showed; its
 * handler goes into a ModalAnswerer, which must be in place before the action is triggered. The
 * tests then compare the recorded texts and the files on disk.
 */
#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <app/Global.h>
#include <app/main/MainWindow.h>
#include <app/main/ProjectBackups.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/tests/ModalAnswerer.h>
#include <plcmodel/PlcHostServices.h>
#include <project/IdePlcServices.h>
#include <project/PasswordDialogs.h>
#include <project/ProjectMag.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class ProjectPackage : public IdeFixture
{
protected:
    QString path(const QString &name) const { return box.filePath(name); }
    // Returns the path without a slash at the end; callers add one for a project folder. The check
    // is an EXPECT because gtest's ASSERT macros need a function returning void.
    QString mkdir(const QString &name) const
    {
        EXPECT_TRUE(QDir().mkpath(path(name)));
        return path(name);
    }
    // A package of a fresh project, protected when a password is given.
    QString makePackage(const QString &file, const QString &password = QString())
    {
        MainWindow window;
        // The counter gives source-1, source-2 and so on, so a test can make several packages
        // without meeting an earlier project.
        const QString folder = mkdir(QStringLiteral("source-%1").arg(++m_sources)) + QLatin1Char('/');
        EXPECT_TRUE(window.createProject(folder));
        ProjectMag *project = window.project();
        // Set before the export, so the package carries them. The fixed date lets the password
        // test compare the shown text word for word.
        project->password = password;
        project->author = QStringLiteral("Ann");
        project->publish = QStringLiteral("v2 release");
        project->date = QDate(2026, 5, 1);
        EXPECT_TRUE(project->exportArchive(file));
        EXPECT_TRUE(window.closeProject(false));
        return file;
    }

    int m_sources = 0;
};

// Answers the import's dialogs: the file dialogs pick the given paths, the
// question gets the given button, the password dialog the next password of
// the list (none left: Cancel); message boxes are closed.
struct ImportScript
{
    QString package;
    QString parentFolder;
    // Yes imports beside the package, No leads to a folder dialog that picks parentFolder.
    QDialogButtonBox::StandardButton answer = QDialogButtonBox::Yes;
    QStringList passwords;
    // Gets one entry per password dialog, cancelled ones included, so its size counts the dialogs.
    QStringList metaShown;
    QString saveAs;
    QString fileDialogTitle;
    QStringList filters;

    // The returned function keeps a pointer to this script, so the script must be declared before
    // the ModalAnswerer and outlive it.
    std::function<void(QWidget *)> handler()
    {
        return [this](QWidget *modal) {
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                fileDialogTitle = files->windowTitle();
                filters = files->nameFilters();
                // A folder dialog with ShowDirsOnly is the obsolete DirectoryOnly mode.
                const bool folders =
                    files->fileMode() == QFileDialog::Directory || files->testOption(QFileDialog::ShowDirsOnly);
                // The folder test comes first because a folder dialog is in open mode as well and
                // would otherwise be given the package.
                const QString chosen = folders ? parentFolder
                                       : files->acceptMode() == QFileDialog::AcceptSave ? saveAs
                                                                                        : package;
                if (chosen.isEmpty()) {
                    files->reject();
                    return;
                }
                if (folders) {
                    files->setDirectory(chosen);
                    // QFileDialog's own accept is protected; through the base class it can be
                    // called and still runs QFileDialog's version.
                    static_cast<QDialog *>(files)->accept();
                } else {
                    acceptFile(files, chosen);
                }
                return;
            }
            if (auto *password = qobject_cast<unEncryptDlg *>(modal)) {
                metaShown.append(password->metaInfoText());
                saveScreenshot(*password, "package-password-dialog.png");
                // With no password left the dialog is cancelled, which ends the import's repeated
                // asking.
                if (passwords.isEmpty()) {
                    password->reject();
                    return;
                }
                password->findChild<QLineEdit *>(QStringLiteral("lineEditInput"))->setText(passwords.takeFirst());
                password->accept();
                return;
            }
            if (auto *message = qobject_cast<ModernMessageBox *>(modal)) {
                // Only the import question gets the scripted answer; a box with another title,
                // such as Error, goes on to the close below.
                if (message->windowTitle() == QLatin1String("Import Project Package")) {
                    saveScreenshot(*message, "package-import-question.png");
                    answerWith(answer)(modal);
                    return;
                }
            }
            modal->close();
        };
    }
};

void trigger(MainWindow &window, const char *action)
{
    window.findChild<QAction *>(QLatin1String(action))->trigger();
}

TEST(ProjectPackageNames, TheExtensionIsRemovedFromTheEndInAnyCase)
{
    // The extension is stripped until none is left at the end, so a doubled one goes entirely,
    // while one in the middle stays.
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
    // The two extensions differ in case. Both are stripped, leaving Plant, and one is put back,
    // which gives the target below.
    script.saveAs = out + "/Plant.QVPROJZIP.QvProjzip";
    ModalAnswerer answerer(script.handler());
    trigger(window, "actionExportProjectPackage");

    const QString target = out + "/Plant.QvProjzip";
    EXPECT_EQ(script.fileDialogTitle, "Export Project Package");
    EXPECT_EQ(script.filters, QStringList{"Project Package (*.QvProjzip)"});
    EXPECT_EQ(answerer.texts, QStringList{"Information|Project package exported successfully:\n" + target});
    // Exactly one file: a second one under the name as typed would fail the comparison.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"Plant.QvProjzip"});
    EXPECT_TRUE(isArchiveContainerFile(target));
    EXPECT_EQ(checkProjectPackage(target, QString()), 0);
    EXPECT_TRUE(window.closeProject(false));
}

TEST_F(ProjectPackage, ImportCreatesTheProjectFolderOnlyWhereNothingIsInTheWay)
{
    const QString packages = mkdir("packages");
    const QString plain = makePackage(packages + "/Plant.QvProjzip");
    QFile::copy(plain, packages + "/.QvProjzip");
    QFile junk(packages + "/Junk.QvProjzip");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Starts with the two letters of a zip file, so the import has to look further to refuse it.
    junk.write("PK not a package");
    // Closed here so that the bytes are on disk before the import reads them.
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
    const QString notEmpty = "Warning|The folder already exists or is not empty. Cannot create the project.";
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
            // The second case has already imported into elsewhere/Plant, so the third must clear
            // it first; then .keep alone causes the refusal.
            QDir(c.prepared).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(c.prepared));
            if (c.hidden) {
                QFile keep(c.prepared + "/.keep");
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
        // The import question is recorded too; it is left out here, so the comparison covers just
        // the messages that follow from the case.
        for (const QString &t : answerer.texts) {
            if (!t.startsWith("Import Project Package|"))
                texts.append(t);
        }
        EXPECT_EQ(texts, c.texts) << c.name;
        if (c.expectedFolder.isEmpty()) {
            EXPECT_EQ(window.project(), nullptr) << c.name;
        } else {
            ASSERT_NE(window.project(), nullptr) << c.name;
            // Both sides go through QDir, which drops a slash at the end of the path.
            EXPECT_EQ(QDir(window.project()->folder).absolutePath(), QDir(c.expectedFolder).absolutePath()) << c.name;
            EXPECT_TRUE(QFile::exists(c.expectedFolder + "/PRJ/Project.xml")) << c.name;
            EXPECT_TRUE(window.closeProject(false));
        }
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
    // A real container with metadata, but around a payload that is no zip, so no password can open
    // it.
    broken.write(buildArchiveContainer("no zip at all", R"({"author":"Bob"})"));
    broken.close();
    const QString meta = "Author:  Ann\nVersion description:  v2 release\nEncrypt date:  2026-05-01";

    struct Case
    {
        const char *name;
        QString package;
        QStringList passwords;
        int dialogs;
        int wrongPasswordWarnings;
        bool opened;
    };
    // Each password tried costs one dialog, and a cancel costs one more. With a and b that makes
    // three dialogs and two warnings; a wrong password followed by the right one makes two dialogs
    // and one warning.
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
        if (c.package == package) {
            // value(0) gives an empty string when no dialog appeared, so the check fails instead
            // of reading past the list.
            EXPECT_EQ(script.metaShown.value(0), meta) << c.name;
        }
        EXPECT_EQ(answerer.texts.count("Error|Please input correct password"), c.wrongPasswordWarnings) << c.name;
        const QString target = stripPackageExtension(c.package);
        EXPECT_EQ(window.project() != nullptr, c.opened) << c.name;
        // This relies on the order of the cases: the cancelled import runs before the one that
        // creates the same folder.
        EXPECT_EQ(QFileInfo::exists(target), c.opened) << c.name << ": a cancelled import leaves no folder";
        if (c.opened) {
            EXPECT_TRUE(window.closeProject(false));
        }
    }
}

} // namespace
