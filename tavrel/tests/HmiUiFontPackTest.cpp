// The UI font of a pack: candidates and their order, the outside fontTools
// runs (real Debian python3, and /bin/sh standing in for a failing tool), the
// whole copy without Python, variable fonts, collections and the theme.

#include <tavrel/HmiDllResources.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "TestJson.h"
#include "UiFontTestEnv.h"

#include <foundation/files/tests/FileFaults.h>
#include <tavrel/store/HmiFontTools.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiUiFontPack.h>

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A file that cannot be opened reads as empty, just like an empty file. Two failed reads therefore
// compare equal, so a comparison needs a separate check that the content is not empty where that
// matters.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing or broken file gives an empty object, so a check for a value fails cleanly, but a
// check that a key is absent passes as well.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readBytes(path)).object();
}

// Builds a tiny TrueType font with fontTools' fontBuilder: "var" adds a wght
// axis 100..900, "ttc" writes a collection of two such fonts.
const char *const kBuildFont = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection
def build(family, variable):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0)); pen.lineTo((50, 700)); pen.lineTo((400, 700)); pen.lineTo((400, 0)); pen.closePath()
    order = [".notdef", "A", "B"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B"})
    fb.setupGlyf({n: pen.glyph() for n in order})
    fb.setupHorizontalMetrics({n: (500, 50) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular", "typographicFamily": family + " Typo"})
    fb.setupOS2()
    fb.setupPost()
    if variable:
        fb.setupFvar([("wght", 100, 400, 900, "Weight")], [])
    return fb.font
kind, out = sys.argv[1], sys.argv[2]
if kind == "ttc":
    c = TTCollection()
    c.fonts = [build("Coll One", False), build("Coll Two", False)]
    c.save(out)
else:
    build("Test Face", kind == "var").save(out)
)PY";

// Creates the folder too, so callers can name a path in a folder that does not exist yet. A failed
// build is recorded as a test failure and the path is returned all the same, as a function with a
// result cannot use the ASSERT macros.
QString buildFont(const QString &kind, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString out;
    EXPECT_EQ(runPython(QLatin1String(kBuildFont), {kind, path}, &out), 0) << out.toStdString();
    return path;
}

// The code points of a font's best cmap, its weight class and its names 1/16.
QJsonObject describeFont(const QString &path)
{
    QString out;
    // fontNumber=0 picks the first font of a collection. The "fvar" entry tells whether the table
    // is there, which separates a variable font from a static one.
    const int rc = runPython(QStringLiteral(R"PY(
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=0)
print(json.dumps({"cmap": sorted(f.getBestCmap()), "weight": f["OS/2"].usWeightClass, "fvar": "fvar" in f,
                  "name1": f["name"].getDebugName(1)}))
)PY"),
                             {path}, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The smallest project with text to pack: one screen with one label. The document is stored under
// the same id that the index lists, so the screen can be found either way.
HmiProjectStore storeWithText(const QString &text)
{
    HmiProjectStore store;
    HmiDocument doc;
    doc.screenId = QStringLiteral("main");
    HmiElement label;
    label.id = QStringLiteral("l1");
    label.type = QStringLiteral("Label");
    label.props.insert(QStringLiteral("text"), text);
    doc.elements = {label};
    hmiTestContent(store).documents.insert(doc.screenId, doc);
    hmiTestContent(store).index.screens = {{QStringLiteral("main"), QString()}};
    return store;
}

// A pack folder holding only the theme the packer rewrites.
QString packWithTheme(const QTemporaryDir &dir, const QByteArray &theme = "{\"fontFamily\": \"Old\"}")
{
    const QString pack = dir.path() + QStringLiteral("/pack");
    EXPECT_TRUE(writeTestFile(pack + QStringLiteral("/themes/default.json"), theme));
    return pack;
}

// An empty folder as the whole search path: no interpreter can start.
struct NoPython
{
    // The folder is declared before the variable because members are initialised in that order and
    // path reads the folder's name. They are destroyed in reverse, so the folder outlasts the
    // setting that points to it.
    QTemporaryDir empty;
    ScopedEnv path{"PATH", empty.path().toUtf8()};
};

// The cmap arrives as a list of numbers, so the code point is looked up as a number and not as a
// character.
bool containsCodePoint(const QJsonObject &font, int cp)
{
    return font.value("cmap").toArray().contains(cp);
}

} // namespace

TEST(HmiUiFontPack, CandidateScoresAndOrder)
{
    struct Case
    {
        const char *name;
        int priority;
        int score;
    };
    // The file name adds to the priority. At priority 20, NotoSansSC-Regular.otf gains 120 and
    // reaches 140, while MyFont.otf gains nothing and stays at 20. At priority 0,
    // NotoSansCJK-Regular.ttc reaches 120 by its name alone.
    const Case cases[] = {
        {"ui-fallback.ttf", 60, 70},       {"MyFont.otf", 20, 20},          {"simhei.ttf", 0, 90},
        {"NotoSansSC-Regular.otf", 20, 140}, {"SourceHanSerif.otf", 0, 90}, {"NotoSansCJK-Regular.ttc", 0, 120},
        {"DejaVuSans.ttf", 0, 10},         {"font.ttf", 200, 210},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hmiUiFontCandidateScore(QLatin1String(c.name), c.priority), c.score) << c.name;

    QTemporaryDir dir;
    const QString project = dir.path() + "/project";
    buildFont("static", project + "/fonts/MyFont.otf");
    // The copy has the same bytes, size and folder as MyFont.otf, so the name alone decides which
    // of the two ranks first.
    QFile::copy(project + "/fonts/MyFont.otf", project + "/fonts/NotoSansSC-Regular.otf");
    // Neither the empty font file nor the text file may become a candidate; the loop over the list
    // below checks both names.
    EXPECT_TRUE(writeTestFile(project + "/fonts/empty.ttf", QByteArray()));
    EXPECT_TRUE(writeTestFile(project + "/fonts/notes.txt", "x"));
    const QString big = dir.path() + "/big.ttf";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Setting the size is enough to pass the limit: 40 MiB against 32, without writing any
        // content.
        ASSERT_TRUE(f.resize(40LL * 1024 * 1024));
    }
    {
        // The block keeps this setting of HMI_FONT_TTF apart from the one made further down for
        // the small font.
        ScopedEnv env("HMI_FONT_TTF", big.toUtf8());
        const QVector<UiFontCandidate> list = hmiCollectUiFontCandidates(project);
        for (const UiFontCandidate &c : list) {
            EXPECT_NE(c.path, big) << "a font above 32 MiB is ignored";
            EXPECT_FALSE(c.name == "empty.ttf" || c.name == "notes.txt");
        }
        // At least three are expected: the two fonts of the project folder and the built-in one.
        // Fonts of the system may add more, so the exact number is left open.
        ASSERT_GE(list.size(), 3);
        EXPECT_EQ(list.at(0).name, QStringLiteral("NotoSansSC-Regular.otf"));
        EXPECT_EQ(list.at(0).priority, 20);
        // Built-in 70 ranks above MyFont.otf (20) but below the CJK system font (120).
        QStringList names;
        for (const UiFontCandidate &c : list)
            names << c.name;
        EXPECT_LT(names.indexOf("ui-fallback.ttf"), names.indexOf("MyFont.otf"));
        // The system font is there on some machines and not on others, so its place is checked
        // just where it is listed.
        if (names.contains("NotoSansCJK-Regular.ttc")) {
            EXPECT_LT(names.indexOf("NotoSansCJK-Regular.ttc"), names.indexOf("ui-fallback.ttf"));
        }
        // Checks the order over the whole list, whatever fonts the machine adds: the higher score
        // first and, at equal scores, the smaller file first.
        for (int i = 1; i < list.size(); ++i) {
            const int a = hmiUiFontCandidateScore(list[i - 1].name, list[i - 1].priority);
            const int b = hmiUiFontCandidateScore(list[i].name, list[i].priority);
            EXPECT_TRUE(a > b || (a == b && list[i - 1].size <= list[i].size)) << names.join(",").toStdString();
        }
    }
    const QString small = project + "/fonts/MyFont.otf";
    // The spaces around the path must be trimmed for the file to be found at all.
    ScopedEnv env("HMI_FONT_TTF", ("  " + small + " ").toUtf8());
    const QVector<UiFontCandidate> list = hmiCollectUiFontCandidates(project);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.at(0).path, small) << "the variable's font ranks first";
    EXPECT_EQ(list.at(0).priority, 200);
    // The same file is reached twice, through the variable and through the project's fonts folder.
    // It has to be listed once, with the variable's priority of 200 and not the folder's 20.
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const UiFontCandidate &c) { return c.path == small; }), 1);
}

TEST(HmiUiFontPack, CharactersCoverProjectRuntimeAndAscii)
{
    // The last character lies outside the 16-bit range, so the QString holds it as two units.
    // Collecting unit by unit would give two halves instead of 0x1F600.
    HmiProjectStore store = storeWithText(QStringLiteral("Hello 你好 \U0001F600"));
    Hmi::TaskDef task;
    task.description = QStringLiteral("周期");
    hmiTestContent(store).tasks = {task};
    const QSet<uint> set = hmiCollectUiFontCharacters(store);
    // The whole printable ASCII range is expected, though the project's own text has just a few
    // Latin letters.
    for (uint cp = 32; cp <= 126; ++cp)
        EXPECT_TRUE(set.contains(cp)) << cp;
    // The first two characters come from the label and the next two from the task's description.
    // The last four are in neither, so the collector has to add them from the runtime's own texts.
    for (const uint cp : QStringLiteral("你好周期确定登录").toUcs4())
        EXPECT_TRUE(set.contains(cp)) << cp;
    EXPECT_TRUE(set.contains(0x1F600)) << "a surrogate pair counts as one code point";
    // A line break has no glyph to pack.
    EXPECT_FALSE(set.contains('\n'));
}

TEST(HmiUiFontPack, PackingSituations)
{
    struct Result
    {
        bool ok;
        QString pack;
        QString error;
    };
    // A case is split in two. run prepares the folder and the environment and packs; its guards
    // are locals, so they last through the packing and are gone when it returns. check then looks
    // at the files and the message, outside that environment.
    struct Case
    {
        const char *situation;
        std::function<Result(const QTemporaryDir &)> run;
        std::function<void(const Result &)> check;
    };
    const auto pack = [](const HmiProjectStore &store, const QString &root, const QString &project) {
        // The message is kept on success as well as on failure. A pack can succeed and still carry
        // a notice, for instance that the font was copied without being subset, so ok and error
        // have to be checked separately.
        Result r;
        r.pack = root;
        r.ok = hmiPackFullUiFont(store, root, project, &r.error);
        return r;
    };
    const Case cases[] = {
        {"no Python: the built-in font is copied whole with its licence",
         [&](const QTemporaryDir &dir) {
             NoPython none;
             return pack(storeWithText("你好"), packWithTheme(dir), QString());
         },
         [](const Result &r) {
             ASSERT_TRUE(r.ok) << r.error.toStdString();
             // The pack is a success, and the text tells the user why the font is larger than it
             // could be and what to install.
             EXPECT_EQ(r.error, QStringLiteral("fonts/ui.ttf was not subset: fontTools is not installed (pip install fonttools); the font ui-fallback.ttf of at most 2 MB was packed as it is."));
             EXPECT_EQ(readBytes(r.pack + "/fonts/ui.ttf"), readBytes(":/hmi/fonts/ui-fallback.ttf"));
             EXPECT_EQ(readBytes(r.pack + "/fonts/OFL.txt"), readBytes(":/hmi/fonts/OFL.txt"));
             // Without this line, two failed reads would make the comparison above pass.
             EXPECT_FALSE(readBytes(r.pack + "/fonts/OFL.txt").isEmpty());
         }},
        {"subset with fontTools: the manifest counts every collected code point",
         [&](const QTemporaryDir &dir) {
             FastUiFontEnv env;
             // The theme gets a fallback list and a radius so that the check can tell what is
             // rewritten (the family), what is extended (the list) and what has to stay (the
             // radius).
             const QString root = packWithTheme(dir, R"({"fontFamily": "Old", "fontFamilyFallback": ["Arial"], "radius": 3})");
             // Leftovers of an earlier pack are planted here, since their removal can be seen just
             // when they exist beforehand.
             EXPECT_TRUE(writeTestFile(root + "/fonts/x.hmif", "old"));
             EXPECT_TRUE(writeTestFile(root + "/fonts/fallback.ttf", "old"));
             EXPECT_TRUE(writeTestFile(root + "/fonts/OFL.txt", "old licence"));
             return pack(storeWithText("你好"), root, QString());
         },
         [](const Result &r) {
             ASSERT_TRUE(r.ok) << r.error.toStdString();
             EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
             const QJsonObject font = describeFont(r.pack + "/fonts/ui.ttf");
             EXPECT_TRUE(containsCodePoint(font, 0x4F60) && containsCodePoint(font, 0x597D));
             EXPECT_TRUE(containsCodePoint(font, 'A') && containsCodePoint(font, '~'));
             // Proof that the font was really subset and not copied: it must be smaller than a
             // quarter of the built-in font.
             EXPECT_LT(QFileInfo(r.pack + "/fonts/ui.ttf").size(), readBytes(":/hmi/fonts/ui-fallback.ttf").size() / 4);
             const QJsonObject manifest = readJson(r.pack + "/fonts/manifest.json");
             EXPECT_EQ(manifest.value("ui").toString(), QStringLiteral("fonts/ui.ttf"));
             // The number counts the characters asked for, collected again here from a project
             // with the same text. It says nothing of how many of them the font can draw.
             EXPECT_EQ(manifest.value("glyphs").toInt(), hmiCollectUiFontCharacters(storeWithText("你好")).size());
             EXPECT_FALSE(manifest.contains("bold"));
             EXPECT_FALSE(QFileInfo::exists(r.pack + "/fonts/x.hmif") || QFileInfo::exists(r.pack + "/fonts/fallback.ttf"));
             // The licence file belongs to the built-in font, so an old one must not stay beside a
             // font from elsewhere.
             EXPECT_FALSE(QFileInfo::exists(r.pack + "/fonts/OFL.txt")) << "the font came from another source";
             const QJsonObject theme = readJson(r.pack + "/themes/default.json");
             const QString family = manifest.value("family").toString();
             EXPECT_FALSE(family.isEmpty());
             EXPECT_EQ(theme.value("fontFamily").toString(), family);
             // The packed family goes in front of the entries that were already there, and "Arial"
             // stays behind it.
             EXPECT_EQ(theme.value("fontFamilyFallback").toArray(), QJsonArray({family, "Arial"}));
             EXPECT_EQ(theme.value("radius").toInt(), 3);
         }},
        {"a pack root equal to the project folder never uses its own earlier ui.ttf",
         [&](const QTemporaryDir &dir) {
             NoPython none;
             const QString root = packWithTheme(dir);
             // With the root given as project folder too, this file lies where project fonts are
             // looked for. If it were taken as a source, each save would pack the output of the
             // save before, and characters dropped once could not come back.
             buildFont("static", root + "/fonts/ui.ttf");
             return pack(storeWithText("x"), root, root);
         },
         [](const Result &r) {
             ASSERT_TRUE(r.ok) << r.error.toStdString();
             EXPECT_EQ(readBytes(r.pack + "/fonts/ui.ttf"), readBytes(":/hmi/fonts/ui-fallback.ttf"));
         }},
        {"a variable font becomes static regular and bold instances",
         [&](const QTemporaryDir &dir) {
             ScopedEnv path("PATH", pathWithDebianPython());
             // Fonts named by the variable rank first, so the generated font is the one packed,
             // whatever else the machine has installed.
             ScopedEnv font("HMI_FONT_TTF", buildFont("var", dir.path() + "/var.ttf").toUtf8());
             return pack(storeWithText("AB"), packWithTheme(dir), QString());
         },
         [](const Result &r) {
             ASSERT_TRUE(r.ok) << r.error.toStdString();
             EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
             const QJsonObject regular = describeFont(r.pack + "/fonts/ui.ttf");
             const QJsonObject bold = describeFont(r.pack + "/fonts/ui-bold.ttf");
             // Both files have to be plain static fonts: the axis from 100 to 900 is gone, and
             // each file carries the weight it was cut at, 400 or 700.
             EXPECT_FALSE(regular.value("fvar").toBool());
             EXPECT_FALSE(bold.value("fvar").toBool());
             EXPECT_EQ(regular.value("weight").toInt(), 400);
             EXPECT_EQ(bold.value("weight").toInt(), 700);
             // The source has "Test Face" as name 1 and "Test Face Typo" as its typographic
             // family. After the split name 1 holds the typographic one, the same name the
             // manifest gives.
             EXPECT_EQ(regular.value("name1").toString(), QStringLiteral("Test Face Typo"));
             const QJsonObject manifest = readJson(r.pack + "/fonts/manifest.json");
             EXPECT_EQ(manifest.value("bold").toString(), QStringLiteral("fonts/ui-bold.ttf"));
             EXPECT_EQ(manifest.value("family").toString(), QStringLiteral("Test Face Typo"));
         }},
        {"a static font removes an old bold instance",
         [&](const QTemporaryDir &dir) {
             ScopedEnv path("PATH", pathWithDebianPython());
             ScopedEnv font("HMI_FONT_TTF", buildFont("static", dir.path() + "/static.ttf").toUtf8());
             const QString root = packWithTheme(dir);
             // A bold file left from an earlier variable font would not match the new regular one,
             // so both the file and its manifest entry have to go.
             EXPECT_TRUE(writeTestFile(root + "/fonts/ui-bold.ttf", "old"));
             return pack(storeWithText("AB"), root, QString());
         },
         [](const Result &r) {
             ASSERT_TRUE(r.ok) << r.error.toStdString();
             EXPECT_FALSE(QFileInfo::exists(r.pack + "/fonts/ui-bold.ttf"));
             EXPECT_FALSE(readJson(r.pack + "/fonts/manifest.json").contains("bold"));
             // This theme had no fallback list, so a default one is written with the packed family
             // at its head. Compare the subset case above, where an existing list is kept and
             // extended.
             EXPECT_EQ(readJson(r.pack + "/themes/default.json").value("fontFamilyFallback").toArray(),
                       QJsonArray({"Test Face Typo", "Noto Sans CJK SC", "Noto Sans", "sans-serif"}));
         }},
        {"a collection is subset from its first font",
         [&](const QTemporaryDir &dir) {
             ScopedEnv path("PATH", pathWithDebianPython());
             ScopedEnv font("HMI_FONT_TTF", buildFont("ttc", dir.path() + "/two.ttc").toUtf8());
             return pack(storeWithText("AB"), packWithTheme(dir), QString());
         },
         [](const Result &r) {
             ASSERT_TRUE(r.ok) << r.error.toStdString();
             // The second font of the file, "Coll Two", is ignored. Unlike in the variable case,
             // name 1 keeps its plain value here and does not become the typographic one.
             EXPECT_EQ(describeFont(r.pack + "/fonts/ui.ttf").value("name1").toString(), QStringLiteral("Coll One"));
         }},
        {"a small collection without Python is copied whole and never split",
         [&](const QTemporaryDir &dir) {
             const QString ttc = buildFont("ttc", dir.path() + "/two.ttc");
             NoPython none;
             ScopedEnv font("HMI_FONT_TTF", ttc.toUtf8());
             return pack(storeWithText("AB"), packWithTheme(dir), QString());
         },
         [](const Result &r) {
             ASSERT_TRUE(r.ok) << r.error.toStdString();
             // "ttcf" is the tag that opens a font collection. Finding it at the start of ui.ttf
             // shows that the collection went in as it was, despite the file's ending.
             EXPECT_TRUE(readBytes(r.pack + "/fonts/ui.ttf").startsWith("ttcf"));
             EXPECT_TRUE(r.error.endsWith("two.ttc of at most 2 MB was packed as it is.")) << r.error.toStdString();
             EXPECT_FALSE(QFileInfo::exists(r.pack + "/fonts/ui-bold.ttf"));
         }},
        {"a missing theme file fails after the font is written",
         [&](const QTemporaryDir &dir) {
             FastUiFontEnv env;
             // Nothing creates the folder "bare" or a theme in it beforehand, so the packer makes
             // the fonts folder itself and then fails at the theme.
             return pack(storeWithText("x"), dir.path() + "/bare", QString());
         },
         [](const Result &r) {
             EXPECT_FALSE(r.ok);
             EXPECT_EQ(r.error, QStringLiteral("Unable to open the theme to write fontFamily: %1").arg(r.pack + "/themes/default.json"));
             // The manifest is there although the pack failed: the font and manifest are written
             // before the theme, and the failure does not take them back. A caller that sees false
             // may therefore find a partly written pack.
             EXPECT_TRUE(QFileInfo(r.pack + "/fonts/manifest.json").isFile());
         }},
        {"an empty pack root",
         [&](const QTemporaryDir &) { return pack(storeWithText("x"), QString(), QString()); },
         [](const Result &r) {
             EXPECT_FALSE(r.ok);
             EXPECT_EQ(r.error, QStringLiteral("packRoot is empty: the UI font cannot be packed"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // A new folder for each case, so no file of one pack can show up in the next. It outlives
        // run because check reads the packed files from it.
        QTemporaryDir dir;
        c.check(c.run(dir));
    }
}

TEST(HmiUiFontPack, ToolFailuresKeepTheEdgesOfTheErrorOutput)
{
    QTemporaryDir dir;
    const QString font = buildFont("var", dir.path() + "/var.ttf");
    const QByteArray before = readBytes(font);
    // /bin/sh stands in for a tool that fails with a long error output.
    const HmiFontTools::Command failing{QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"),
                                         QStringLiteral("printf HEAD >&2; printf '%0300d' 0 >&2; printf TAIL >&2; exit 1"),
                                         QStringLiteral("tool")}};
    QString error;
    EXPECT_FALSE(HmiFontTools::subsetFont(failing, QStringLiteral(":/hmi/fonts/ui-fallback.ttf"), dir.path() + "/out.ttf",
                                          QStringLiteral("AB"), &error));
    const QString subsetHead = QStringLiteral("fontTools could not subset the font :/hmi/fonts/ui-fallback.ttf: ");
    // A subset failure keeps the first 200 characters: the 4 of HEAD and 196 zeros, with TAIL cut
    // off.
    EXPECT_EQ(error, subsetHead + "HEAD" + QString(196, '0'));
    // No output may be left behind that a later step could take for a font.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/out.ttf"));

    error.clear();
    EXPECT_FALSE(HmiFontTools::splitVariableFont(failing, font, dir.path() + "/bold.ttf", &error));
    // A split failure keeps the last 200 characters instead: 196 zeros and the 4 of TAIL.
    EXPECT_EQ(error, QStringLiteral("fontTools could not split the variable font into regular and bold: the text on the screens looks thin and has no bold: ") + QString(196, '0') + "TAIL");
    EXPECT_EQ(readBytes(font), before) << "a failed split leaves the font as it was";

    HmiFontTools::Command command;
    {
        // The probe is tried under two different search paths, first one with no interpreter and
        // then one with Python. The failure found for the first must not be the answer for the
        // second.
        NoPython none;
        EXPECT_FALSE(HmiFontTools::probeFontTools(&command));
    }
    ScopedEnv path("PATH", pathWithDebianPython());
    ASSERT_TRUE(HmiFontTools::probeFontTools(&command));
    EXPECT_TRUE(command.program.startsWith("python")) << command.program.toStdString();
    EXPECT_TRUE(HmiFontTools::isVariableFont(font));
    // The collection holds two static fonts, and its header differs from that of a single font.
    EXPECT_FALSE(HmiFontTools::isVariableFont(buildFont("ttc", dir.path() + "/c.ttc")));
    // One table announced, its record cut after the tag.
    const QByteArray header = QByteArray("\x00\x01\x00\x00\x00\x01", 6) + QByteArray(6, '\0') + "fvar";
    EXPECT_TRUE(writeTestFile(dir.path() + "/cut.ttf", header + QByteArray(4, '\0')));
    EXPECT_FALSE(HmiFontTools::isVariableFont(dir.path() + "/cut.ttf")) << "only complete table records are read";
    EXPECT_TRUE(writeTestFile(dir.path() + "/whole.ttf", header + QByteArray(12, '\0')));
    // The table directory alone decides. The record gives a length of zero and no table data
    // follows, yet the font counts as variable.
    EXPECT_TRUE(HmiFontTools::isVariableFont(dir.path() + "/whole.ttf"));
    EXPECT_FALSE(HmiFontTools::isUsableFontFile(dir.path() + "/missing.ttf"));
}

// A pack file the disk takes no more of: the file keeps its previous bytes, and the failure names it with the
// system's reason in the window's language (English in an English window, Chinese in a Chinese one).
TEST(HmiUiFontPack, AFailedPackFileWriteKeepsThePreviousFileAndNamesIt)
{
    const struct
    {
        int language;
        const char *head;
    } languages[] = {{0, "Unable to write %1: "}, {1, "无法写入 %1："}};
    for (const auto &l : languages) {
        // The language is switched before the failing write, because the message is put together
        // at the moment of the failure.
        ASSERT_TRUE(hmiDllInstallTranslator(l.language));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("manifest.json"));
        // The first write gives the file the content that has to survive. It also shows that the
        // error pointer may be null.
        ASSERT_TRUE(HmiFontTools::writePackFile(path, "previous", nullptr));
        QString error;
        {
            // The limit lasts for this block, so it covers the failing write of 64 KiB and is over
            // before the file is read back.
            FileSizeLimit full(4);
            EXPECT_FALSE(HmiFontTools::writePackFile(path, QByteArray(64 * 1024, 'n'), &error));
        }
        const QString head = QString::fromUtf8(l.head).arg(path);
        EXPECT_TRUE(error.startsWith(head)) << error.toStdString();
        // The reason is the system's own wording, so the test asks for some text after the path
        // and not for particular words.
        EXPECT_GT(error.size(), head.size()) << "the reason follows the path";
        EXPECT_EQ(readBytes(path), QByteArray("previous"));
    }
    // The translator stays installed beyond this test, and other tests here compare English
    // messages, so the language is set back to 0.
    ASSERT_TRUE(hmiDllInstallTranslator(0));
}

// Every save of an HMI packs its UI font, and the probe for fontTools starts interpreters: a search path is
// probed once, and later saves reuse what that probe found.
TEST(HmiUiFontPack, ASearchPathIsProbedForFontToolsOnce)
{
    QTemporaryDir bin;
    const QString starts = bin.filePath("starts.txt");
    const QString python = bin.filePath("python");
    // Stands in for an interpreter that accepts anything: each start adds a line to the file and
    // ends with success, which the probe takes as fontTools being there.
    ASSERT_TRUE(writeTestFile(python, QStringLiteral("#!/bin/sh\necho started >> '%1'\nexit 0\n").arg(starts).toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(python, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The folder is new, so this search path has not been seen by the process before, and a result
    // kept from another test cannot answer for it.
    ScopedEnv path("PATH", bin.path().toUtf8() + ":/bin");
    for (int save = 0; save < 3; ++save) {
        // A new command in each round, so a reused result has to fill in the program again and not
        // just return true.
        HmiFontTools::Command command;
        ASSERT_TRUE(HmiFontTools::probeFontTools(&command));
        EXPECT_EQ(command.program, "python");
    }
    QFile started(starts);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().count("started"), 1) << "one probe for the three saves";
}

// A save packs the UI font again from the same font and texts: the subset made once is written again, without a
// second run of fontTools.
TEST(HmiUiFontPack, TheSameSubsetIsMadeOnce)
{
    QTemporaryDir bin;
    const QString runs = bin.filePath("runs.txt");
    const QString python = bin.filePath("python");
    // A stand-in for fontTools.subset: notes the run and writes the source font as the subset.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "echo run >> '%1'\n"
                                          "for a in \"$@\"; do case \"$a\" in --output-file=*) out=\"${a#--output-file=}\";; esac; done\n"
                                          "cp \"$3\" \"$out\"\n")
                               .arg(runs);
    // The script reads the source font from its third argument and searches all arguments for the
    // output path. It therefore depends on the order in which subsetFont passes them: the source
    // must stay in third place.
    ASSERT_TRUE(writeTestFile(python, script.toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(python, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // /bin is kept in the search path because the script calls cp.
    ScopedEnv path("PATH", bin.path().toUtf8() + ":/bin");
    QTemporaryDir dir;
    // The font has to be a real file: cp cannot open a path inside the program's Qt resources.
    const QString font = copyOfBuiltinUiFont(dir);
    // The command is put together by hand and not probed, so a line in the runs file stands for a
    // subset run and nothing else.
    const HmiFontTools::Command command{QStringLiteral("python"), {}};
    for (const char *save : {"first.ttf", "second.ttf"}) {
        QString error;
        ASSERT_TRUE(HmiFontTools::subsetFont(command, font, dir.filePath(save), QStringLiteral("AB"), &error))
            << error.toStdString();
        // Reusing the subset must still write it to the new path, so each of the two saves has to
        // leave a usable font of its own.
        EXPECT_TRUE(HmiFontTools::isUsableFontFile(dir.filePath(save))) << save;
    }
    QFile ran(runs);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().count("run"), 1) << "the second save writes the subset of the first";
    QString error;
    ASSERT_TRUE(HmiFontTools::subsetFont(command, font, dir.filePath("third.ttf"), QStringLiteral("ABC"), &error));
    // The file is still open from the first count. Going back to the start reads it again, with
    // the line the script has added since.
    ran.seek(0);
    EXPECT_EQ(ran.readAll().count("run"), 2) << "other texts make their own subset";
}

// The child of ASecondProcessSavingTheSamePackRunsNoSubset: one save's font packing of the folder it is given, with
// the text it is given, as an IDE process saving a project opened from disk.
TEST(HmiUiFontPackChild, DISABLED_PacksTheGivenFolder)
{
    // The folder, text and source project come in through the environment, set by the parent test.
    // Without a folder the test stops here, for example when someone runs the disabled tests by
    // hand.
    const QString root = qEnvironmentVariable("QV_TEST_PACK_ROOT");
    ASSERT_FALSE(root.isEmpty());
    QString error;
    ASSERT_TRUE(hmiPackFullUiFont(storeWithText(qEnvironmentVariable("QV_TEST_PACK_TEXT")), root,
                                  qEnvironmentVariable("QV_TEST_PACK_SOURCE"), &error))
        << error.toStdString();
}

// Each save of another process (the IDE opened again) packs the UI font of an unchanged HMI, in place or into the
// copy folder a project save writes: the subset of the pack the HMI was read from is taken again, without a run
// of fontTools; other texts make their own.
TEST(HmiUiFontPack, ASecondProcessSavingTheSamePackRunsNoSubset)
{
    QTemporaryDir bin;
    const QString runs = bin.filePath("runs.txt");
    // A stand-in for fontTools: the probe passes, a subset run is noted and writes the source font as the subset.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "[ \"$2\" = fontTools.subset ] || exit 0\n"
                                          "echo run >> '%1'\n"
                                          "for a in \"$@\"; do case \"$a\" in --output-file=*) out=\"${a#--output-file=}\";; esac; done\n"
                                          "cp \"$3\" \"$out\"\n")
                               .arg(runs);
    const QString python = bin.filePath("python");
    ASSERT_TRUE(writeTestFile(python, script.toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(python, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTemporaryDir dir;
    QTemporaryDir copyDir;
    const QString root = packWithTheme(dir);
    const QString copy = packWithTheme(copyDir);
    // Runs one save in a process of its own and returns the number of subset runs so far. The new
    // process starts with nothing in memory, so a subset that is used again can have come from the
    // disk alone.
    const auto save = [&](const char *text, const QString &into, const QString &from) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", bin.path() + ":/bin");
        env.insert("QV_TEST_PACK_ROOT", into);
        env.insert("QV_TEST_PACK_SOURCE", from);
        env.insert("QV_TEST_PACK_TEXT", QString::fromUtf8(text));
        // A font set in the surrounding environment would rank first and could change which font
        // is packed, so the variable is taken out for the child.
        env.remove("HMI_FONT_TTF");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same test program, told to run the one disabled test above and nothing
        // else.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=HmiUiFontPackChild.DISABLED_PacksTheGivenFolder"});
        EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        QFile ran(runs);
        // The script creates the file at its first run, so a file that cannot be opened counts as
        // no runs.
        return ran.open(QIODevice::ReadOnly) ? int(ran.readAll().count("run")) : 0;
    };
    const struct
    {
        const char *text;
        QString into;
        QString from;
        // A running total, as the runs file is kept for all four saves. The first save has no
        // source pack and makes the subset (1). Saving in place and saving into the copy folder
        // both take it from root (still 1). The text with one more character needs a new subset
        // (2).
        int runs;
    } saves[] = {{"你好", root, QString(), 1},
                 {"你好", root, root, 1},
                 {"你好", copy, root, 1},
                 {"你好吗", copy, root, 2}};
    for (const auto &s : saves) {
        EXPECT_EQ(save(s.text, s.into, s.from), s.runs) << s.text << " " << s.into.toStdString();
        EXPECT_TRUE(HmiFontTools::isUsableFontFile(s.into + "/fonts/ui.ttf")) << s.text;
        // The key has to be written on reuse as well as after a run, so that the pack just saved
        // can in turn serve as the source of a later save.
        EXPECT_FALSE(readJson(s.into + "/fonts/manifest.json").value("subsetKey").toString().isEmpty()) << s.text;
    }
}

// A pack on a disk that is full: the failure says the system's reason, in the UI's language, and gives the
// fontTools advice only where fontTools is missing.
TEST(HmiUiFontPack, AFullDiskIsToldByItsReason)
{
    // The expected reason is asked from the system here, so the check holds whatever words the
    // system uses for a full disk.
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const bool withTools : {true, false}) {
        SCOPED_TRACE(withTools ? "fontTools there" : "no Python");
        SmallDisk disk(12 << 10);
        // Where the disk cannot be mounted the test is skipped and not failed.
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk needs root";
        const QString pack = disk.filePath(QStringLiteral("pack"));
        ASSERT_TRUE(writeTestFile(pack + QStringLiteral("/themes/default.json"), "{\"fontFamily\": \"Old\"}"));
        // The guards are held by pointers because one of the two is chosen at run time and has to
        // last until the pack is done. A plain object declared in a branch of the if would end
        // with that branch.
        std::unique_ptr<FastUiFontEnv> tools;
        std::unique_ptr<NoPython> none;
        if (withTools)
            tools = std::make_unique<FastUiFontEnv>();
        else
            none = std::make_unique<NoPython>();
        QString error;
        EXPECT_FALSE(hmiPackFullUiFont(storeWithText("你好"), pack, QString(), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write fonts/ui.ttf"))) << error.toStdString();
        EXPECT_TRUE(error.contains(full)) << error.toStdString();
        // Checks both directions at once: the advice must be in the message without Python and
        // must be missing with fontTools, where installing it would not help against a full disk.
        EXPECT_EQ(error.contains(QStringLiteral("pip install fonttools")), !withTools) << error.toStdString();
    }
}

// A pack names its font's family from the file alone: the program that packs (the IDE, at a simulation's start
// or an Encrypt) keeps its font database, and its widgets their face, as they were. The family read is the one
// Qt's own loading of the font reports, for a static font, a variable one split, a collection and a bare copy.
TEST(HmiUiFontPack, PackingLeavesTheProgramsFontsAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both the font as asked for and the family it resolves to are noted. The QFont can stay equal
    // while a change in the font database makes it resolve to another face, so neither check
    // replaces the other.
    const QFont before = QGuiApplication::font();
    const QString resolvedBefore = QFontInfo(before).family();
    const QStringList familiesBefore = QFontDatabase().families();
    // The spy counts each change of the font database, so a font that was loaded and removed again
    // within the pack is noticed, though the list of families would look the same afterwards.
    QSignalSpy changes(qobject_cast<QGuiApplication *>(QCoreApplication::instance()),
                       &QGuiApplication::fontDatabaseChanged);
    ASSERT_TRUE(changes.isValid());
    struct Case
    {
        const char *name;
        const char *kind;
        bool python;
    } cases[] = {{"static", "static", true}, {"variable", "var", true}, {"collection", "ttc", true},
                 {"collection copied whole", "ttc", false}};
    QStringList packedFamilies;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = buildFont(QString::fromLatin1(c.kind), dir.filePath(QStringLiteral("%1/src.ttf").arg(c.name)));
        QTemporaryDir packDir;
        const QString root = packWithTheme(packDir);
        ScopedEnv font("HMI_FONT_TTF", source.toUtf8());
        QString error;
        {
            // Either guard ends with this block, so the checks that follow run with the search
            // path as it was before the pack.
            std::unique_ptr<NoPython> none;
            std::unique_ptr<ScopedEnv> path;
            if (c.python)
                path = std::make_unique<ScopedEnv>("PATH", pathWithDebianPython());
            else
                none = std::make_unique<NoPython>();
            ASSERT_TRUE(hmiPackFullUiFont(storeWithText("AB"), root, QString(), &error)) << error.toStdString();
        }
        packedFamilies << readJson(root + "/fonts/manifest.json").value("family").toString();
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(QFontDatabase().families(), familiesBefore);
        EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), resolvedBefore);
        EXPECT_EQ(QGuiApplication::font(), before);
        // The oracle: Qt itself, once the checks above are done.
        const int id = QFontDatabase::addApplicationFont(root + "/fonts/ui.ttf");
        ASSERT_GE(id, 0);
        EXPECT_EQ(packedFamilies.last(), QFontDatabase::applicationFontFamilies(id).value(0));
        QFontDatabase::removeApplicationFont(id);
        changes.clear();
    }
    // The typographic family is the one taken, also for a collection: "Coll One Typo", though name
    // 1 of that font is "Coll One". The whole copy gives the same name as the subset.
    EXPECT_EQ(packedFamilies, QStringList({"Test Face Typo", "Test Face Typo", "Coll One Typo", "Coll One Typo"}));
}

// A file that is no font, or a cut one, names no family: the pack falls back to its theme's.
TEST(HmiUiFontPack, AFileWithoutANameTableNamesNoFamily)
{
    QTemporaryDir dir;
    const QString font = buildFont("static", dir.filePath("whole.ttf"));
    const QByteArray bytes = readBytes(font);
    // The whole font must give its name first; otherwise an empty answer for the cut ones would
    // prove nothing.
    ASSERT_EQ(HmiFontTools::fontFamilyName(font), QStringLiteral("Test Face Typo"));
    // The cuts fall at different depths: no bytes at all, the version alone, the 12-byte header
    // without a record, 40 bytes ending inside the second table record (12 + 16 + 12), half of the
    // font, and all but its last byte.
    for (const int keep : {0, 4, 12, 40, int(bytes.size() / 2), int(bytes.size()) - 1}) {
        SCOPED_TRACE(keep);
        const QString cut = dir.filePath(QStringLiteral("cut%1.ttf").arg(keep));
        ASSERT_TRUE(writeTestFile(cut, bytes.left(keep)));
        const QString named = HmiFontTools::fontFamilyName(cut);
        // A cut behind the name table can leave the name readable, so the full name is accepted as
        // well as none. A shortened or garbled name is not.
        EXPECT_TRUE(named.isEmpty() || named == QStringLiteral("Test Face Typo")) << named.toStdString();
    }
    const QString text = dir.filePath("text.ttf");
    // A collection header with impossible numbers: a font count of all set bits and a first offset
    // of 0x7f7f7f7f, far behind the end of a file of 16 bytes. The reader has to give up on it and
    // name no family.
    ASSERT_TRUE(writeTestFile(text, QByteArray("ttcf") + QByteArray(8, '\xff') + QByteArray(4, '\x7f')));
    EXPECT_TRUE(HmiFontTools::fontFamilyName(text).isEmpty());
    EXPECT_TRUE(HmiFontTools::fontFamilyName(dir.filePath("missing.ttf")).isEmpty());
}
