// The theme and its colour resolution.

#include "TestJson.h"

#include <tavrel/HmiFontAlias.h>
#include <tavrel/HmiTheme.h>

#include <QFontInfo>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Reads the theme from three kinds of source: the built-in one, a path with no file, and files
// written here with missing, wrong or broken values.
TEST(HmiTheme, LoadingAndFallbacks)
{
    const HmiTheme builtin = HmiTheme::loadDefault();
    EXPECT_EQ(builtin.id, QStringLiteral("default"));
    EXPECT_EQ(builtin.radius, 6);
    EXPECT_EQ(builtin.grid, 8);
    EXPECT_EQ(builtin.fontSize, 16);
    EXPECT_EQ(builtin.fontFamily, QStringLiteral("Microsoft YaHei"));
    EXPECT_EQ(builtin.colors.size(), 21);
    EXPECT_EQ(HmiTheme::builtinTokens().size(), 21);
    for (const QString &token : HmiTheme::builtinTokens())
        EXPECT_TRUE(builtin.colors.contains(token)) << token.toStdString();

    QTemporaryDir dir;
    // A file that is not there gives radius 8, while a file that opens but holds no valid JSON
    // gives 6, as the "not json" case below shows.
    const HmiTheme missing = HmiTheme::fromJsonFile(dir.path() + "/none.json");
    EXPECT_EQ(missing.radius, 8);
    EXPECT_EQ(missing.colors.size(), 21);

    struct Case
    {
        const char *json;
        int radius;
        const char *primary;
    };
    // A wrong value costs just its own key: the blank or numeric primary falls back to the
    // built-in colour, and 7.5 is not taken as a radius, while the valid 12 beside a bad primary
    // is kept.
    const Case cases[] = {
        {"{}", 6, "#3D7EA6"},
        {R"({"radius": 7.5, "colors": {"primary": "  "}})", 6, "#3D7EA6"},
        {R"({"radius": 12, "colors": {"primary": 5, "extra": 3, "mine": "#010203"}})", 12, "#3D7EA6"},
        {R"({"colors": {"primary": "#102030"}})", 6, "#102030"},
        {"not json", 6, "#3D7EA6"},
    };
    for (const Case &c : cases) {
        const QString path = dir.path() + "/t.json";
        QFile f(path);
        // The cases share one path, so Truncate is needed to keep the tail of a longer earlier
        // text out of a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.json);
        f.close();
        const HmiTheme t = HmiTheme::fromJsonFile(path);
        EXPECT_EQ(t.radius, c.radius) << c.json;
        EXPECT_EQ(t.colors.value(QStringLiteral("primary")), QLatin1String(c.primary)) << c.json;
    }
    const QString path = dir.path() + "/t.json";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"colors": {"extra": 3, "mine": "#010203"}})");
    f.close();
    const HmiTheme extra = HmiTheme::fromJsonFile(path);
    const QColor fallback(1, 2, 3, 100);
    EXPECT_EQ(extra.colors.value(QStringLiteral("extra")), QString());
    // The unusable colour leaves no usable entry, so the caller's fallback comes back whole, with
    // its alpha of 100. The valid "mine" below is opaque and takes nothing from the fallback.
    EXPECT_EQ(extra.color(QStringLiteral("extra"), fallback), fallback);
    EXPECT_EQ(extra.color(QStringLiteral("mine"), fallback), QColor(1, 2, 3, 255));
}

TEST(HmiTheme, ColorResolution)
{
    const HmiTheme theme = HmiTheme::loadDefault();
    const QColor fallback(10, 20, 30, 128);
    struct Case
    {
        const char *name;
        QColor expected;
    };
    // Two failures differ in alpha. An unknown name such as "red" gives the fallback's red, green
    // and blue but opaque, while a malformed hex such as "#GGGGGG" gives the fallback with its
    // alpha of 128. In eight-digit hex the alpha comes last: 80 in "#35C26E80" is 128. Names are
    // trimmed but case counts.
    const Case cases[] = {
        {"primary", QColor(0x3D, 0x7E, 0xA6)},
        {"transparent", QColor(0, 0, 0, 0)},
        {"#35C26E80", QColor(0x35, 0xC2, 0x6E, 128)},
        {" control ", QColor(0x3E, 0x4A, 0x57)},
        {"Primary", QColor(10, 20, 30)},
        {"red", QColor(10, 20, 30)},
        {"", QColor(10, 20, 30)},
        {"#GGGGGG", fallback},
        {"#ABC", QColor(QStringLiteral("#ABC"))},
    };
    for (const Case &c : cases) {
        const QColor got = theme.color(QLatin1String(c.name), fallback);
        EXPECT_EQ(got, c.expected) << c.name << " gave " << got.name(QColor::HexArgb).toStdString();
    }
    EXPECT_EQ(theme.resolveColorString(QStringLiteral("#ABC"), QStringLiteral("x")), QStringLiteral("#ABC"));
    EXPECT_EQ(theme.resolveColorString(QStringLiteral("nope"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST(HmiTheme, DefaultFontFamilyIsDrawnWithNotoSansCjk)
{
    const HmiTheme theme = HmiTheme::loadDefault();
    // The alias has to be in place before the font is resolved: QFontInfo reports the family
    // really used, not the one asked for.
    ASSERT_TRUE(hmiInstallFontAliases());
    EXPECT_EQ(QFontInfo(QFont(theme.fontFamily)).family(), QStringLiteral("Noto Sans CJK SC"));
}
