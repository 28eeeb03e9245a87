#include <agent/context/rules/ProjectRules.h>
#include <project/ProjectMag.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void put(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(ProjectRules, CorvidRulesComeFirstThenCursorRules)
{
    QTemporaryDir dir;
    put(dir.filePath(".corvid/rules/b.md"), "  second corvid  \n");
    put(dir.filePath(".corvid/rules/a.mdc"), "first corvid");
    put(dir.filePath(".corvid/rules/blank.md"), "  \n\t");
    put(dir.filePath(".corvid/rules/notes.txt"), "not a rule");
    put(dir.filePath(".corvid/rules/.hidden.md"), "hidden");
    QDir().mkpath(dir.filePath(".corvid/rules/folder.md"));
    put(dir.filePath(".cursor/rules/style.md"), "cursor rule");

    ProjectMag project;
    project.folder = dir.path();
    EXPECT_EQ(loadProjectRules(&project),
              "[a.mdc]\nfirst corvid\n\n---\n\n[b.md]\nsecond corvid\n\n===\n\n[style.md]\ncursor rule");
    EXPECT_EQ(loadRulesFolder(dir.filePath(".cursor/rules")), "[style.md]\ncursor rule");
    EXPECT_EQ(loadRulesFolder(dir.filePath("missing")), "");

    QDir(dir.filePath(".corvid")).removeRecursively();
    EXPECT_EQ(loadProjectRules(&project), "[style.md]\ncursor rule");
    project.folder = "  ";
    EXPECT_EQ(loadProjectRules(&project), "");
    EXPECT_EQ(loadProjectRules(nullptr), "");
}
