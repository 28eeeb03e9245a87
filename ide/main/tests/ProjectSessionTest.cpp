// The project session alone: no main window, the projects have none.
#include "IdeFixture.h"

#include <app/ArchiveContainer.h>
#include <app/StatusBarManager.h>
#include <main/ProjectSession.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Fixture for the session tests. Each test builds its own ProjectSession with a null parent and
// keeps its project folders below the fixture's box. The settings live in the one Global instance,
// so SetUp() puts the two backup settings into a known state before a session is made.
class ProjectSessionTest : public IdeFixture
{
protected:
    // The base fixture runs first, then the backup values are written over whatever it left. A
    // failed ASSERT here makes gtest skip the test body, so no test runs with an unknown interval.
    void SetUp() override
    {
        IdeFixture::SetUp();
        Global_Param &params = Global::instance()->params;
        ASSERT_TRUE(params.setValue(QStringLiteral("AUTO_BACKUP_ENABLED"), true).ok());
        ASSERT_TRUE(params.setValue(QStringLiteral("AUTO_BACKUP_INTERVAL_MIN"), 5).ok());
    }
    // The folder of that name as the project keeps it.
    QString folder(const QString &name) const { return box.filePath(name) + QLatin1Char('/'); }
    // A new project saved into a fresh folder through the session, which keeps nothing open.
    void save(ProjectSession &session, const QString &name, const QString &comment = QString()) const
    {
        // The ASSERTs in this helper return from save() alone. The calling test goes on after such
        // a failure, so a later error in it may merely follow from this one.
        ASSERT_TRUE(QDir().mkpath(folder(name)));
        ProjectMag *project = session.create(box.filePath(name));
        ASSERT_TRUE(project);
        project->comment = comment;
        ASSERT_TRUE(project->saveProject());
        // An empty answer closes without a question. The project was saved just before, so nothing
        // is lost.
        ASSERT_TRUE(session.close({}));
    }
};

TEST_F(ProjectSessionTest, OpensASavedProjectFolderAndClosesIt)
{
    ProjectSession session(nullptr);
    save(session, QStringLiteral("Plant"), QStringLiteral("Line 3"));
    // The spy is made after save(), whose own close would otherwise be counted too and turn the
    // expected 1 below into 2.
    QSignalSpy closing(&session, &ProjectSession::aboutToClose);

    // The path is given without the final slash here and with it in other tests; the session has
    // to accept both and keep the form that ends in a slash.
    ASSERT_TRUE(session.open(box.filePath(QStringLiteral("Plant"))));
    ASSERT_TRUE(session.project());
    EXPECT_EQ(session.project()->folder, folder(QStringLiteral("Plant"))) << "the folder ends in '/'";
    EXPECT_EQ(session.project()->comment, QStringLiteral("Line 3"));
    EXPECT_EQ(session.project()->mainWindow, nullptr);
    EXPECT_TRUE(session.projectUnchanged());
    EXPECT_TRUE(session.autoBackupTimer()->isActive()) << "an opened project backs up";
    // The setting is in minutes and QTimer counts milliseconds: 5 from SetUp() gives 300000.
    EXPECT_EQ(session.autoBackupTimer()->interval(), 5 * 60000);

    ProjectMag *open = session.project();
    // With a project open, both a new folder and the folder already open are refused. Comparing
    // the pointer shows that the open project was neither replaced nor loaded again.
    EXPECT_FALSE(session.create(box.filePath(QStringLiteral("Other"))));
    EXPECT_FALSE(session.open(folder(QStringLiteral("Plant"))));
    EXPECT_EQ(session.project(), open) << "one project at a time";

    EXPECT_TRUE(session.close({}));
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(session.project());
    EXPECT_FALSE(session.autoBackupTimer()->isActive());
    EXPECT_TRUE(session.close({})) << "nothing open: nothing to refuse";
    // The count stays at 1: a close with nothing open succeeds but does not announce a closing.
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(ProjectSessionTest, AFolderWithoutAProjectIsNotOpened)
{
    ProjectSession session(nullptr);
    ASSERT_TRUE(QDir().mkpath(folder(QStringLiteral("Empty"))));
    // The answerer has to exist before open() is called, because the failure is reported in a
    // modal box that would otherwise wait for a user. It records a box as its title, a bar and its
    // text.
    ModalAnswerer answerer;
    EXPECT_FALSE(session.open(folder(QStringLiteral("Empty"))));
    EXPECT_EQ(answerer.texts, QStringList{"Error|The folder " + folder(QStringLiteral("Empty")) + " holds no project: it has "
                                          "neither a project file PRJ/Project.xml nor a protected project's prj.data."})
        << "the project model says why";
    EXPECT_FALSE(session.project());
    EXPECT_FALSE(session.autoBackupTimer()->isActive());
    EXPECT_TRUE(session.recentProjects().isEmpty()) << "a failed open is not recent";
}

TEST_F(ProjectSessionTest, TheAnswerDecidesWhetherTheProjectClosesAndIsSaved)
{
    ProjectSession session(nullptr);
    save(session, QStringLiteral("Plant"), QStringLiteral("before"));
    ASSERT_TRUE(session.open(folder(QStringLiteral("Plant"))));
    QList<bool> told;
    // Builds a close callback that gives one fixed answer and notes the flag it was called with.
    // It holds told by reference, so the list has to outlive the callbacks.
    const auto answer = [&told](ProjectSession::CloseAnswer given) {
        return [&told, given](bool unchanged) {
            told.append(unchanged);
            return given;
        };
    };

    // Keep makes close() return false and leaves project and timer as they were, so the next step
    // can go on with the same open project.
    EXPECT_FALSE(session.close(answer(ProjectSession::CloseAnswer::Keep)));
    EXPECT_TRUE(session.project());
    EXPECT_TRUE(session.autoBackupTimer()->isActive()) << "a project kept open keeps its backups";

    // The edit exists in memory alone. Opening the folder again after the close reads the file,
    // which still says "before".
    session.project()->comment = QStringLiteral("after");
    EXPECT_TRUE(session.close(answer(ProjectSession::CloseAnswer::Close)));
    ASSERT_TRUE(session.open(folder(QStringLiteral("Plant"))));
    EXPECT_EQ(session.project()->comment, QStringLiteral("before")) << "Close does not save";

    // The edit is made a second time because the reload above dropped it; this time SaveAndClose
    // has to bring it to the file.
    session.project()->comment = QStringLiteral("after");
    EXPECT_TRUE(session.close(answer(ProjectSession::CloseAnswer::SaveAndClose)));
    ASSERT_TRUE(session.open(folder(QStringLiteral("Plant"))));
    EXPECT_EQ(session.project()->comment, QStringLiteral("after"));
    // One entry per question, in order: the untouched project at Keep gives true, the two closes
    // after an edit give false.
    EXPECT_EQ(told, QList<bool>({true, false, false})) << "the question hears whether anything changed";
}

TEST_F(ProjectSessionTest, TheRecentListHoldsElevenFoldersNewestFirst)
{
    ProjectSession session(nullptr);
    QSignalSpy changed(&session, &ProjectSession::recentProjectsChanged);
    QStringList made;
    // Twelve projects are one more than the list holds. Prepending leaves made as P11 down to P0,
    // the same newest-first order the session has to report.
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("P%1").arg(i);
        save(session, name);
        made.prepend(folder(name));
    }
    // Creating, saving and closing a project together change the list once, hence 12 signals for
    // 12 projects.
    EXPECT_EQ(changed.count(), 12);
    // The first eleven are P11 to P1; P0, the oldest, is already gone.
    EXPECT_EQ(session.recentProjects(), made.mid(0, 11));

    ASSERT_TRUE(session.open(folder(QStringLiteral("P5"))));
    // The expected list is built by hand: P5 leaves its place between P6 and P4 and goes to the
    // front, giving P5, P11, P10 and so on down to P1. The length stays 11.
    QStringList moved = made.mid(0, 11);
    moved.removeOne(folder(QStringLiteral("P5")));
    moved.prepend(folder(QStringLiteral("P5")));
    EXPECT_EQ(session.recentProjects(), moved) << "a listed folder moves to the front, once";
    EXPECT_TRUE(session.close({}));

    // A folder not yet listed pushes the others back by one, so P5 becomes second and P1, last
    // until now, drops out.
    save(session, QStringLiteral("P12"));
    const QStringList after = session.recentProjects();
    ASSERT_EQ(after.size(), 11);
    EXPECT_EQ(after.first(), folder(QStringLiteral("P12")));
    EXPECT_EQ(after.at(1), folder(QStringLiteral("P5")));
    EXPECT_FALSE(after.contains(folder(QStringLiteral("P1")))) << "the oldest falls off";

    // The file is read as plain text instead of through the settings table, which would also
    // answer from memory. The test itself never asks for a save, so the session's change of the
    // list must have written it.
    QFile stored(box.filePath(QStringLiteral("global_params.xml")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(stored.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("HIS_PROJECT")));
    EXPECT_TRUE(text.contains(folder(QStringLiteral("P12")))) << "the list is in the settings file";
}

TEST_F(ProjectSessionTest, ABackupIsAPackageInTheProjectsBackupFolder)
{
    ProjectSession session(nullptr);
    EXPECT_TRUE(session.autoBackup().isEmpty()) << "no project, no backup";
    save(session, QStringLiteral("Plant"));
    ASSERT_TRUE(session.open(folder(QStringLiteral("Plant"))));

    // autoBackup() returns the path of the package it wrote; an empty string means that none was
    // written.
    const QString file = session.autoBackup();
    ASSERT_FALSE(file.isEmpty());
    const QFileInfo info(file);
    EXPECT_EQ(info.absolutePath(), box.filePath(QStringLiteral("Plant/.QvProjBackup")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^backup_\\d{8}_\\d{6}\\.QvProjzip$")).match(info.fileName()).hasMatch())
        << info.fileName().toStdString();
    EXPECT_TRUE(isArchiveContainerFile(file));

    // The timer's expiry writes one too.
    ASSERT_TRUE(QFile::remove(file));
    // Invoking the signal by name runs the connected slots without waiting five minutes.
    // QTimer::timeout is a private signal and cannot be emitted from here directly.
    ASSERT_TRUE(QMetaObject::invokeMethod(session.autoBackupTimer(), "timeout"));
    const QStringList written = QDir(info.absolutePath()).entryList({QStringLiteral("backup_*.QvProjzip")}, QDir::Files);
    EXPECT_EQ(written.size(), 1);

    // A hidden file of the user's, which a package cannot hold, is named on the status bar.
    ASSERT_TRUE(QDir().mkpath(box.filePath(QStringLiteral("Plant/docs"))));
    QFile hidden(box.filePath(QStringLiteral("Plant/docs/.checklist")));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly) && hidden.write("hidden") == 6);
    hidden.close();
    // Made after the earlier backups, so that a message of theirs cannot count towards the one
    // expected.
    QSignalSpy told(StatusBarManager::instance(), &StatusBarManager::statusBarMessageChanged);
    // A file that has to be left out does not fail the backup: a path still comes back, and the
    // message tells the user what is absent from the package.
    const QString second = session.autoBackup();
    ASSERT_FALSE(second.isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().first().toString().contains(QLatin1String("docs/.checklist (a hidden file)")))
        << told.first().first().toString().toStdString();
    ASSERT_TRUE(QFile::remove(hidden.fileName()));


    ASSERT_TRUE(Global::instance()->params.setValue(QStringLiteral("AUTO_BACKUP_ENABLED"), false).ok());
    // Has the session take up the changed setting while the project stays open; the timer must
    // stop without a close.
    session.applyBackupSettings();
    EXPECT_FALSE(session.autoBackupTimer()->isActive());
    EXPECT_TRUE(session.close({}));
}

TEST_F(ProjectSessionTest, AMoveKeepsTheProjectWhereItWasWhenTheSaveFails)
{
    ProjectSession session(nullptr);
    save(session, QStringLiteral("Plant"), QStringLiteral("old"));
    ASSERT_TRUE(session.open(folder(QStringLiteral("Plant"))));

    // A plain file stands where the target's parent folder would have to be, so "file/Moved"
    // cannot be created, whatever rights the test runs with.
    QFile blocker(box.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The new comment is passed along with the new folder. After the failure both must have their
    // old values, or the open project would disagree with what is on disk.
    EXPECT_FALSE(session.relocate(box.filePath(QStringLiteral("file/Moved")), QStringLiteral("new"), true));
    EXPECT_EQ(session.project()->folder, folder(QStringLiteral("Plant")));
    EXPECT_EQ(session.project()->comment, QStringLiteral("old"));
    EXPECT_TRUE(ProjectSession::holdsSavedProject(folder(QStringLiteral("Plant"))));

    // The same call with a reachable target succeeds on the same session, so the failed attempt
    // left nothing behind that blocks a later move.
    ASSERT_TRUE(session.relocate(box.filePath(QStringLiteral("Moved")), QStringLiteral("new"), true));
    EXPECT_EQ(session.project()->folder, folder(QStringLiteral("Moved")));
    EXPECT_TRUE(ProjectSession::holdsSavedProject(folder(QStringLiteral("Moved"))));
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("Plant")))) << "a move removes the old folder";
    EXPECT_EQ(session.recentProjects().first(), folder(QStringLiteral("Moved")));
    EXPECT_TRUE(session.close({}));
}

} // namespace
