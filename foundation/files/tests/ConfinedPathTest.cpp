/*
 * Checks the path and name rules behind confinedFilePath, isInsideFolder, isPlainFileName and
 * namesOneEntry. The first two tests plant real files and links in a temporary folder and then
 * walk a table of paths, since links can only be judged on disk. confinedFilePath joins a relative
 * path to a root and gives an empty string when it refuses, while isInsideFolder answers yes or no
 * for a whole path. The last two tests pass bare names and plant nothing. The second test also
 * moves the process's working folder and has to put it back.
 */
#include <foundation/files/ConfinedPath.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

// A path stays in its folder by name and on disk: a link that leaves the
// folder is refused wherever it sits on the way, one that stays is followed.
TEST(ConfinedPath, NamesAndLinksStayInTheFolder)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString root = box.filePath(QStringLiteral("pack"));
    // Lies beside root, so "../secret.txt" names a file that exists: its refusal can't come from
    // the file being absent.
    const QString outside = box.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/images")));
    for (const QString &path : {outside, root + QStringLiteral("/images/logo.svg")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/leak.txt")));
    // Points at root's own parent, so a path may go out through it and come back in:
    // "up/pack/images/logo.svg" ends inside root, "up/secret.txt" does not.
    ASSERT_TRUE(QFile::link(box.path(), root + QStringLiteral("/up")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/images/logo.svg"), root + QStringLiteral("/logo.svg")));
    // A relative target is resolved from the folder holding the link, so this reaches root/images
    // whatever the working folder is.
    ASSERT_TRUE(QFile::link(QStringLiteral("images"), root + QStringLiteral("/pictures")));

    // Accepted paths come back with "." and ".." folded but links unresolved: "pictures/logo.svg"
    // stays as it is and doesn't become "images/logo.svg". A file need not exist to be accepted,
    // yet "up/missing.txt" is refused because its place would be outside. The root itself ("" or
    // ".") is refused too.
    const struct
    {
        const char *relative;
        const char *expected;  // relative to root; nullptr: refused
    } cases[] = {
        {"images/logo.svg", "images/logo.svg"},
        {"./images/../images/logo.svg", "images/logo.svg"},
        {"logo.svg", "logo.svg"},
        {"pictures/logo.svg", "pictures/logo.svg"},
        {"images/new.svg", "images/new.svg"},
        {"missing/deeper/new.svg", "missing/deeper/new.svg"},
        {"leak.txt", nullptr},
        {"up/secret.txt", nullptr},
        {"up/pack/images/logo.svg", "up/pack/images/logo.svg"},
        {"up/missing.txt", nullptr},
        {"../secret.txt", nullptr},
        {"images/../../secret.txt", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    for (const auto &c : cases) {
        // A null QString equals an empty one in Qt, so a refusal may be either.
        const QString expected = c.expected ? root + QLatin1Char('/') + QLatin1String(c.expected) : QString();
        EXPECT_EQ(confinedFilePath(root, QString::fromLatin1(c.relative)), expected) << c.relative;
    }
    EXPECT_EQ(confinedFilePath(outside, QStringLiteral("/etc/passwd")), QString());
    // A root that doesn't exist is refused here, whereas isInsideFolder below accepts a missing
    // folder.
    EXPECT_EQ(confinedFilePath(box.filePath(QStringLiteral("none")), QStringLiteral("a.txt")), QString());
}

// A path given whole is judged where it really lies: a sibling that shares
// the folder's name as a prefix, a link out (even one the path only climbs
// back out of) and ".." stay out; the folder reached through a link and a
// file still to be created stay in.
TEST(ConfinedPath, AWholePathIsJudgedWhereItReallyLies)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    // The temporary folder may itself be reached through a link; resolving it first leaves the
    // planted links as the only ones in play.
    const QString base = QFileInfo(box.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/proj/sub")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/proj-evil")));
    // Two levels deep, so that "/proj/out/../b.txt" tells names from disk: folded by name it is
    // /proj/b.txt, inside, but followed through the link it is /elsewhere/b.txt, outside.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/elsewhere/deep")));
    for (const char *name : {"/proj/sub/a.txt", "/proj-evil/a.txt", "/elsewhere/deep/b.txt", "/secret.txt"}) {
        QFile f(base + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/elsewhere/deep"), base + QStringLiteral("/proj/out")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/proj/sub"), base + QStringLiteral("/proj/in")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/proj"), base + QStringLiteral("/alias")));

    // Inside means strictly below, so "/proj" and "/proj/sub/.." are not in "/proj". The folder is
    // resolved like the path: "/proj/out/missing" really lies at /elsewhere/deep/missing, and a
    // file given under either spelling is inside it.
    const struct
    {
        const char *folder;
        const char *path;
        bool inside;
    } cases[] = {
        {"/proj", "/proj/sub/a.txt", true},
        {"/proj", "/proj/sub/new.txt", true},
        {"/proj", "/proj/missing/deeper/new.txt", true},
        {"/proj", "/proj/in/a.txt", true},
        {"/alias", "/proj/sub/a.txt", true},
        {"/proj", "/alias/sub/a.txt", true},
        {"/proj/", "/proj/sub/a.txt", true},
        {"/proj", "/proj", false},
        {"/proj", "/proj/sub/..", false},
        {"/proj", "/proj-evil/a.txt", false},
        {"/proj", "/proj/../secret.txt", false},
        {"/proj", "/proj/sub/../../secret.txt", false},
        {"/proj", "/proj/out/b.txt", false},
        {"/proj", "/proj/out/new.txt", false},
        {"/proj", "/proj/out/missing/new.txt", false},
        {"/proj", "/proj/out/../b.txt", false},
        {"/proj", "/proj/missing/../../secret.txt", false},
        {"/missing", "/missing/a.txt", true},
        {"/missing", "/missing", false},
        {"/proj/out/missing", "/proj/out/missing/a.txt", true},
        {"/proj/out/missing", "/elsewhere/deep/missing/a.txt", true},
        {"/proj", "", false},
    };
    for (const auto &c : cases) {
        // An empty entry becomes an empty path; joined to base it would test the base folder
        // instead.
        const QString path = *c.path ? base + QLatin1String(c.path) : QString();
        EXPECT_EQ(isInsideFolder(base + QLatin1String(c.folder), path), c.inside) << c.folder << " " << c.path;
    }
    EXPECT_FALSE(isInsideFolder(QString(), base + QStringLiteral("/proj/sub/a.txt")));

    // A relative path is taken from the working folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base + QStringLiteral("/proj/sub")));
    EXPECT_TRUE(isInsideFolder(base + QStringLiteral("/proj"), QStringLiteral("a.txt")));
    EXPECT_FALSE(isInsideFolder(base + QStringLiteral("/proj"), QStringLiteral("../../secret.txt")));
    // The working folder belongs to the whole process, and the current one is deleted with box.
    // The two checks above use EXPECT so that a failure still reaches this line.
    ASSERT_TRUE(QDir::setCurrent(before));
}

TEST(ConfinedPath, APlainNameNamesOneEntryOfItsFolder)
{
    const QStringList plain = {"PLC_0", "Motor control", "a.b", "GMotor"};
    for (const QString &name : plain)
        EXPECT_TRUE(isPlainFileName(name)) << name.toStdString();
    // The NUL is added as a QChar because a C string literal would end at it. The length limit
    // counts encoded bytes: 128 letters of U+00E9 take 256 bytes in UTF-8, one more than the 255
    // accepted below.
    const QStringList refused = {"",    ".",     "..",  "../x", "a/b",   "a\\b", "/etc", "C:",
                                 "C:x", ".hid", "a..b", " a",  "a ",    QString("a") + QChar(0) + "b",
                                 "PLC\t0", "a\nb", QString(256, 'x'), QString(128, QChar(0x00e9))};
    for (const QString &name : refused)
        EXPECT_FALSE(isPlainFileName(name)) << name.toStdString();
    EXPECT_TRUE(isPlainFileName(QString(255, 'x')));
}

TEST(ConfinedPath, NamesDifferingOnlyInLetterCaseOrUnicodeFormAreOneEntry)
{
    EXPECT_TRUE(namesOneEntry("GMotor", "gmotor"));
    // Differs in both ways at once: 7 code units with a composed letter against 8 with a combining
    // accent, so folding case alone would not match them.
    EXPECT_TRUE(namesOneEntry(QString("Ventil") + QChar(0x00e9), QString("VENTIL") + "e" + QChar(0x0301)));
    EXPECT_FALSE(namesOneEntry("GMotor", "GMotor2"));
}
