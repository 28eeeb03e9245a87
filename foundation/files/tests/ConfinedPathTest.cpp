#include <foundation/files/ConfinedPath.h>

#include <QDir>
#include <QFile>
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
    const QString outside = box.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/images")));
    for (const QString &path : {outside, root + QStringLiteral("/images/logo.svg")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/leak.txt")));
    ASSERT_TRUE(QFile::link(box.path(), root + QStringLiteral("/up")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/images/logo.svg"), root + QStringLiteral("/logo.svg")));
    ASSERT_TRUE(QFile::link(QStringLiteral("images"), root + QStringLiteral("/pictures")));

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
        const QString expected = c.expected ? root + QLatin1Char('/') + QLatin1String(c.expected) : QString();
        EXPECT_EQ(confinedFilePath(root, QString::fromLatin1(c.relative)), expected) << c.relative;
    }
    EXPECT_EQ(confinedFilePath(outside, QStringLiteral("/etc/passwd")), QString());
    EXPECT_EQ(confinedFilePath(box.filePath(QStringLiteral("none")), QStringLiteral("a.txt")), QString());
}
