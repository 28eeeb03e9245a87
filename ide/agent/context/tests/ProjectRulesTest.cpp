/*
 * Checks how gatherProjectRules joins the rule files of a project folder into one text. Each test
 * writes a small project into a temporary directory and compares the text together with the lists
 * of files taken, cut and left out. The cases cover order and filtering, size bounds, and links
 * that lead out of the project.
 */
#include <agent/context/rules/ProjectRules.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the parent folders first, since QFile does not. ASSERT_TRUE needs a function returning
// void, and on failure it leaves put, not the calling test.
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
    // A blank file, another suffix, a hidden file and a folder with a rule's name must all be
    // passed over.
    put(dir.filePath(".corvid/rules/blank.md"), "  \n\t");
    put(dir.filePath(".corvid/rules/notes.txt"), "not a rule");
    put(dir.filePath(".corvid/rules/.hidden.md"), "hidden");
    QDir().mkpath(dir.filePath(".corvid/rules/folder.md"));
    put(dir.filePath(".cursor/rules/style.md"), "cursor rule");

    const ProjectRules rules = gatherProjectRules(dir.path());
    // Dashes separate files of one rules folder and equals signs separate the two folders. Each
    // text is trimmed and headed by its bare file name, while the files list holds paths relative
    // to the project.
    EXPECT_EQ(rules.text, "[a.mdc]\nfirst corvid\n\n---\n\n[b.md]\nsecond corvid\n\n===\n\n[style.md]\ncursor rule");
    EXPECT_EQ(rules.files, QStringList({".corvid/rules/a.mdc", ".corvid/rules/b.md", ".cursor/rules/style.md"}));
    EXPECT_EQ(rules.digest, QCryptographicHash::hash(rules.text.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(gatherProjectRules(dir.path() + "/./").digest, rules.digest) << "one folder, however written";

    // With one folder left the text has no separator.
    QDir(dir.filePath(".corvid")).removeRecursively();
    EXPECT_EQ(gatherProjectRules(dir.path()).text, "[style.md]\ncursor rule");
    EXPECT_TRUE(gatherProjectRules("  ").isEmpty());
    EXPECT_TRUE(gatherProjectRules(dir.filePath("missing")).isEmpty());
}

// A received project's rules go into the instructions bounded: each file cut at its bound, files beyond the bound of
// them all left out, and each named.
TEST(ProjectRules, EachFileAndAllOfThemAreBounded)
{
    QTemporaryDir dir;
    // The first file is 5000 bytes over its bound and is cut, the second meets it exactly and
    // stays whole. The third no longer fits the total, yet the short file after it still does.
    put(dir.filePath(".corvid/rules/a-long.md"), QByteArray(ProjectRules::maxFileBytes + 5000, 'a'));
    put(dir.filePath(".corvid/rules/b-long.md"), QByteArray(ProjectRules::maxFileBytes, 'b'));
    put(dir.filePath(".corvid/rules/c-long.md"), QByteArray(ProjectRules::maxFileBytes, 'c'));
    put(dir.filePath(".cursor/rules/d.md"), "short");
    const ProjectRules rules = gatherProjectRules(dir.path());
    EXPECT_EQ(rules.files, QStringList({".corvid/rules/a-long.md", ".corvid/rules/b-long.md", ".cursor/rules/d.md"}));
    EXPECT_EQ(rules.cut, QStringList{".corvid/rules/a-long.md"});
    EXPECT_EQ(rules.left, QStringList{".corvid/rules/c-long.md"});
    // Names and separators of the three files taken add 12 + 7 + 12 + 7 + 7 = 45 bytes, which the
    // spare 64 cover.
    EXPECT_LE(rules.text.toUtf8().size(), ProjectRules::maxTotalBytes + 64);
    EXPECT_TRUE(rules.text.contains("[a-long.md]\n" + QString(ProjectRules::maxFileBytes, 'a') + "\n\n---"));
    EXPECT_TRUE(rules.text.endsWith("[d.md]\nshort"));
}

// Rules are the project's own files: a link in a rules folder, or a rules folder that is a link, reads nothing from
// outside the project.
TEST(ProjectRules, LinksReadNothingFromOutsideTheProject)
{
    QTemporaryDir outside;
    put(outside.filePath("secret.md"), "a key of the user");
    put(outside.filePath("rules/other.md"), "another project's rule");
    QTemporaryDir dir;
    put(dir.filePath(".corvid/rules/own.md"), "own rule");
    // The link bears a valid rule name, so its name alone would not keep it out.
    ASSERT_TRUE(QFile::link(outside.filePath("secret.md"), dir.filePath(".corvid/rules/style.md")));
    QDir().mkpath(dir.filePath(".cursor"));
    ASSERT_TRUE(QFile::link(outside.filePath("rules"), dir.filePath(".cursor/rules")));
    const ProjectRules rules = gatherProjectRules(dir.path());
    EXPECT_EQ(rules.text, "[own.md]\nown rule");
    EXPECT_EQ(rules.files, QStringList{".corvid/rules/own.md"});
}
