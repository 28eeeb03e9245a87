/*
 * Checks, inside a temporary current folder, which folders makeDirForFile makes for a path with
 * backslashes and for one without an extension.
 */
#include <foundation/files/FileFolder.h>
#include <foundation/files/tests/TemporaryCurrentFolder.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

using PathHelpersOnDisk = TemporaryCurrentFolder;

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

TEST_F(PathHelpersOnDisk, MakeDirForFileCutsExtensionThenFileName)
{
    EXPECT_TRUE(makeDirForFile("C:\\p\\q\\file.xml"));
    EXPECT_TRUE(isDir(path("C:/p/q")));
    EXPECT_FALSE(QFileInfo::exists(path("C:/p/q/file")));

    // The last dot is in a folder's name here: out must exist, out/a must not, and out/a.b is not
    // looked at.
    EXPECT_TRUE(makeDirForFile("out/a.b/file"));
    EXPECT_TRUE(isDir(path("out")));
    EXPECT_FALSE(QFileInfo::exists(path("out/a")));
}
