/*
 * Feeds paths and new names that climb out of their folder to the writing tools, Read and Rename,
 * and expects each call to be refused. Afterwards it looks for traces of them in the project's
 * paths and, once the project is saved, on disk.
 */
#include "ProjectToolsFixture.h"

#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <QDir>
#include <QDirIterator>

#include <PrintQt.h>

namespace {

class PathSafety : public ProjectToolsFixture
{
};

TEST_F(PathSafety, NoToolPathLeavesTheProject)
{
    const QString outside = QDir(temp.path()).absoluteFilePath("..");
    const QStringList escapes = {"PLC_0/FB/../../Escaped", "PLC_0/FB/..", "/etc/Escaped", "../Escaped",
                                 "PLC_0/FB/sub/../../../Escaped", "GLOBAL/FB/..\\..\\Escaped",
                                 "PLC_0/HMI/resources/../../Escaped.svg", "PLC_0/User variable/../../Escaped"};
    for (const QString &path : escapes) {
        for (const char *tool : {"Write", "Create", "StrReplace", "Upsert"}) {
            // One argument set serves all four tools. An answer without "ok" counts as refused,
            // since toBool() defaults to false.
            const QJsonObject answer = call(tool, {{"path", path}, {"content", "x"}, {"new_string", "x"}});
            EXPECT_FALSE(answer.value("ok").toBool()) << tool << " " << path.toStdString() << " "
                                                      << compactJson(answer).toStdString();
        }
        const QJsonObject read = call("Read", {{"path", path}});
        EXPECT_FALSE(read.value("ok").toBool()) << path.toStdString();
    }
    for (const char *name : {"../../Escaped", "..", "sub/Escaped", "/Escaped"})
        EXPECT_FALSE(call("Rename", {{"path", "PLC_0/FB/Motor"}, {"new_name", name}}).value("ok").toBool()) << name;
    for (const QString &block : project->allToolPaths())
        EXPECT_FALSE(block.contains("..") || block.contains("Escaped")) << block.toStdString();
    ASSERT_TRUE(project->saveProjectFile(temp.filePath("saved")));
    // The walk starts at the parent of the temporary folder, so a leftover "Escaped" from
    // elsewhere in there fails the test too.
    for (QDirIterator it(outside, QDirIterator::Subdirectories); it.hasNext();)
        EXPECT_FALSE(it.next().contains("Escaped"));
}

} // namespace
