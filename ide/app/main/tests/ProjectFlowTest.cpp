/*
 * Drives a real MainWindow through creating, closing and reopening a project, then checks the
 * recent-project list and the test for project folders. The fixture points the process-wide
 * settings at a temporary file, so a test starts with an empty HIS_PROJECT list. Modal boxes are
 * answered by a ModalAnswerer, which has to exist before the call that opens the box; its texts
 * hold what was asked, title and text joined by a bar.
 */
#include <app/Global.h>
#include <app/main/MainWindow.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>

#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

namespace {

// The settings file of this test run lies in a temporary folder.
class ProjectFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        Global_Param &params = Global::instance()->params;
        oldSettings = params.filePath();
        // Redirected before HIS_PROJECT is emptied; the other way round, the list in the earlier
        // settings file would be cleared.
        params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        (void)params.setValue(QStringLiteral("HIS_PROJECT"), QStringList());
    }
    void TearDown() override { Global::instance()->params.setFilePath(oldSettings); }

    // The slash at the end matters: tests append "PRJ/Project.xml" directly and compare the whole
    // string with the project's folder.
    QString folder(const QString &name) const { return box.filePath(name) + QLatin1Char('/'); }

    QTemporaryDir box;
    QString oldSettings;
};

// Answers every box with one standard button.
std::function<void(QWidget *)> answerWith(QDialogButtonBox::StandardButton button)
{
    // The button is captured by value because the handler runs after this function has returned.
    return [button](QWidget *modal) {
        if (auto *buttons = modal->findChild<QDialogButtonBox *>()) {
            if (QAbstractButton *b = buttons->button(button)) {
                b->click();
                return;
            }
        }
        // A box without that button is closed, as an open modal box would block the test.
        modal->close();
    };
}

// A null item gives an empty list, since the loop tests the item before its child count.
QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out.append(item->child(i)->text(0));
    return out;
}

} // namespace

TEST_F(ProjectFlow, NewProjectIsWrittenAndShownInTheTree)
{
    MainWindow window;
    window.show();
    const QString path = folder(QStringLiteral("Demo Project"));
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(window.createProject(path));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("PRJ/Project.xml")));
    ASSERT_TRUE(window.projectTreeOfProject());
    QTreeWidgetItem *root = window.projectTreeOfProject()->rootItem();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("Demo Project"));
    // List equality includes the order, so moving a branch in the tree fails here too.
    EXPECT_EQ(childTexts(root), QStringList({"Devices", "SUB", "FB", "FC", "IRQC"}));
    EXPECT_FALSE(window.welcomeDock()->isVisible());
    EXPECT_EQ(window.findChild<QDockWidget *>(QStringLiteral("dockWidgettree"))->windowTitle(),
              QStringLiteral("Demo Project"));
    saveScreenshot(window, QStringLiteral("main-window-project.png"));

    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        EXPECT_TRUE(window.closeProject(true));
        EXPECT_EQ(answerer.texts, QStringList({"Project Close|Do you need to close the current project?"}));
    }
    EXPECT_FALSE(window.project());
    EXPECT_TRUE(window.welcomeDock()->isVisible()) << "the welcome page returns";

    ASSERT_TRUE(window.openProject(path));
    EXPECT_EQ(window.project()->folder, path);
    // Changing this one field is enough to turn the plain close question into the one about
    // saving.
    window.project()->comment = QStringLiteral("changed");
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Cancel));
        EXPECT_FALSE(window.closeProject(true));
        EXPECT_EQ(answerer.texts,
                  QStringList({"Project Close|Do you need to save the current changes and close project?"}));
    }
    EXPECT_TRUE(window.project()) << "Cancel keeps the project open";
    {
        // No lets the close go through, unlike Cancel, so no project is left open when the window
        // is destroyed.
        ModalAnswerer answerer(answerWith(QDialogButtonBox::No));
        EXPECT_TRUE(window.closeProject(true));
    }
}

TEST_F(ProjectFlow, RecentListKeepsPathsAsGiven)
{
    QStringList ten;
    for (int i = 0; i < 11; ++i)
        ten.append(QStringLiteral("/p/Project%1/").arg(i));
    // The list holds eleven paths, Project0 to Project10. Reopening Project5 moves it to the
    // front, so the size stays 11; a new path would make 12, so one entry has to drop out.
    const QStringList after = MainWindow::recentProjectsAfterOpening(ten, QStringLiteral("/p/Project5/"));
    EXPECT_EQ(after.size(), 11);
    EXPECT_EQ(after.first(), QStringLiteral("/p/Project5/"));
    EXPECT_EQ(after.count(QStringLiteral("/p/Project5/")), 1);
    EXPECT_EQ(MainWindow::recentProjectsAfterOpening(ten, QStringLiteral("/p/New/")).size(), 11);
    EXPECT_EQ(MainWindow::recentProjectsAfterOpening({"/p/Demo/"}, QStringLiteral("/p/demo/")).size(), 2)
        << "folders differing in case are two folders";

    MainWindow window;
    const QString path = folder(QStringLiteral("CamelCase"));
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(window.createProject(path));
    ASSERT_TRUE(window.recentProjectsMenu());
    const QList<QAction *> entries = window.recentProjectsMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("1 ") + path);
    EXPECT_EQ(Global::instance()->params.value(QStringLiteral("HIS_PROJECT")).toStringList(), QStringList{path});
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    EXPECT_TRUE(window.closeProject(true));
}

TEST_F(ProjectFlow, FolderDialogMarksProjectFolders)
{
    const QString archive = folder(QStringLiteral("A"));
    const QString plain = folder(QStringLiteral("B"));
    const QString tree = folder(QStringLiteral("C"));
    for (const QString &f : {archive, plain, tree + QStringLiteral("PRJ")})
        ASSERT_TRUE(QDir().mkpath(f));
    // Opening for writing creates an empty file, so the marker's presence decides, not its
    // content.
    QFile(archive + QStringLiteral("prj.data")).open(QIODevice::WriteOnly);
    QFile(tree + QStringLiteral("PRJ/Project.xml")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(ProjectFolderIconProvider::holdsProject(QFileInfo(archive)));
    EXPECT_TRUE(ProjectFolderIconProvider::holdsProject(QFileInfo(tree)));
    EXPECT_FALSE(ProjectFolderIconProvider::holdsProject(QFileInfo(plain)));
    EXPECT_FALSE(ProjectFolderIconProvider::holdsProject(QFileInfo(QStringLiteral("/"))));
}
