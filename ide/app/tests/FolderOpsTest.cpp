#include <app/FolderOps.h>
#include "QtPrinters.h"
#include "TreeFixture.h"

#include <MessageCapture.h>

#include <QFile>

namespace {

// Captures the debug lines written while it lives.
class LogCapture
{
public:
    QString text() const { return m_capture.texts().join('\n'); }

private:
    MessageCapture m_capture;
};

using Tree = QMap<QString, QByteArray>;

struct CompareCase
{
    const char *name;
    Tree left;
    Tree right;
    bool lenient;
    bool exact;
};

void PrintTo(const CompareCase &c, std::ostream *os)
{
    *os << c.name;
}

class FolderCompare : public TreeFixture, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(FolderCompare, LenientAndExactJudgeAsExpected)
{
    const CompareCase &c = GetParam();
    const QString left = makeTree("left", c.left);
    const QString right = makeTree("right", c.right);
    EXPECT_EQ(compareFoldersLenient(left, right), c.lenient);
    EXPECT_EQ(compareFoldersExact(left, right), c.exact);
}

const Tree kBase{{"a.txt", "one"}, {"sub/b.txt", "two"}};

Tree withExtra(Tree tree, const Tree &extra)
{
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        tree.insert(it.key(), it.value());
    return tree;
}

INSTANTIATE_TEST_SUITE_P(FolderTrees, FolderCompare, ::testing::Values(
    CompareCase{"equal", kBase, kBase, true, true},
    CompareCase{"both_empty", {}, {}, true, true},
    CompareCase{"empty_subfolder", kBase, withExtra(kBase, {{"extra/", ""}}), true, false},
    CompareCase{"hidden_file", kBase, withExtra(kBase, {{".hidden", "x"}, {".git/config", "y"}}), true, true},
    CompareCase{"content", kBase, Tree{{"a.txt", "one"}, {"sub/b.txt", "TWO"}}, false, false},
    CompareCase{"same_size_content", Tree{{"a", "ab"}}, Tree{{"a", "ba"}}, false, false},
    CompareCase{"case_of_name", Tree{{"a.txt", "1"}}, Tree{{"A.txt", "1"}}, false, false},
    CompareCase{"file_vs_folder", Tree{{"x", "1"}}, Tree{{"x/", ""}}, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

using FolderOps = TreeFixture;

TEST_F(FolderOps, LenientCompareLogsWhatDiffers)
{
    const QString left = makeTree("l", {{"a.txt", "1"}});
    const QString right = makeTree("r", {{"A.txt", "1"}});
    {
        LogCapture log;
        EXPECT_FALSE(compareFoldersLenient(left, right));
        EXPECT_TRUE(log.text().contains("[compareFoldersLenient] only in left folder:\n  - a.txt\n"
                                        "[compareFoldersLenient] only in right folder:\n  - A.txt"))
            << log.text().toStdString();
    }
    {
        LogCapture log;
        EXPECT_FALSE(compareFoldersLenient(path("missing"), right));
        EXPECT_TRUE(log.text().startsWith("[compareFoldersLenient] folder not exists:")) << log.text().toStdString();
    }
    {
        const QString changed = makeTree("c", {{"a.txt", "2"}});
        LogCapture log;
        EXPECT_FALSE(compareFoldersLenient(left, changed));
        EXPECT_TRUE(log.text().contains("[compareFoldersLenient] content differs: a.txt")) << log.text().toStdString();
    }
    EXPECT_FALSE(compareFoldersExact(left, path("missing")));
}

TEST_F(FolderOps, CopyFolderFilesKeepsPathsAndReplacesFiles)
{
    const QString source = makeTree("src", {{"a.txt", "new"}, {"lib.v2/Makefile", "all:"}, {".hidden", "h"}});
    const QString destination = makeTree("dst", {{"a.txt", "old"}, {"keep.txt", "k"}});
    ASSERT_TRUE(copyFolderFiles(source, destination));
    EXPECT_EQ(read(destination + "/a.txt"), "new");
    EXPECT_EQ(read(destination + "/lib.v2/Makefile"), "all:");
    EXPECT_EQ(read(destination + "/keep.txt"), "k");
    EXPECT_FALSE(QFile::exists(destination + "/.hidden"));
    EXPECT_TRUE(copyFolderFiles(source, source));
    EXPECT_EQ(read(source + "/a.txt"), "new");
    EXPECT_FALSE(copyFolderFiles(path("missing"), destination));
}

TEST_F(FolderOps, RemoveContentsExceptKeepsThePathToTheKeptFile)
{
    const QString outside = makeTree("outside", {{"precious.txt", "p"}});
    const QString folder = makeTree("D", {{"a.txt", "a"}, {"sub/keep.txt", "k"}, {"sub/drop.txt", "d"},
                                          {"sub/deeper/x", "x"}, {"other/y", "y"}});
    ASSERT_TRUE(QFile::link(outside, folder + "/link"));
    EXPECT_TRUE(removeFolderContentsExcept(folder, QDir::cleanPath(folder + "/sub/keep.txt")));
    EXPECT_EQ(listing(folder), (QStringList{"sub/", "sub/keep.txt"}));
    EXPECT_EQ(read(outside + "/precious.txt"), "p");
}

TEST_F(FolderOps, RemoveSubfoldersStaysInsideTheBase)
{
    const QString outside = makeTree("outside", {{"precious.txt", "p"}});
    const QString base = makeTree("base", {{"gen/a", "1"}, {"build/b", "2"}, {"keep/c", "3"}, {"a/b/c", "4"}});
    ASSERT_TRUE(QFile::link(outside, base + "/escape"));
    EXPECT_TRUE(removeSubfolders(base + "/", {" gen ", "../outside", "a/b", "", ".", "..", "escape", "missing"}));
    EXPECT_FALSE(QFile::exists(base + "/gen"));
    EXPECT_TRUE(QFile::exists(base + "/a/b/c"));
    EXPECT_TRUE(QFile::exists(base + "/build/b"));
    EXPECT_EQ(read(outside + "/precious.txt"), "p");
    EXPECT_TRUE(QFileInfo(base + "/escape").isSymLink());
    EXPECT_FALSE(removeSubfolders("  ", {"gen"}));
    EXPECT_TRUE(removeSubfolders(path("nowhere"), {"gen"}));
}
