/*
 * Pins the exact contents of the resource tree under ":/AI/Agent": which files each edition holds,
 * the version text and the I/O kind lists. The helpers turn folders and JSON files into sorted
 * lists or arrays, and the tests compare these with written-out expectations. Adding, renaming or
 * removing a resource therefore means changing the lists and counts here as well. The first test
 * reads the tree before its own calls to initMurrelet(), so it also checks that registration has
 * already happened by then.
 */
#include <murrelet/Murrelet.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

const QString root = QStringLiteral(":/AI/Agent");

// Returns files only, sorted by name, so expected lists must be written in that order. Subfolders
// are not included, and a folder that does not exist gives an empty list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Full paths of all files below the root. QDirIterator promises no particular order, hence the
// sort before two such lists are compared.
QStringList allFiles()
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// A missing file, broken JSON or an absent "io_kinds" key all end as an empty array, which the
// callers' size assertion turns into a failure.
QJsonArray ioKinds(const QString &language)
{
    QFile file(root + "/" + language + "/io_kinds.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("io_kinds").toArray();
}

} // namespace

// Taking the listing before the first initMurrelet() call matters: were the tree not yet
// registered, that list would be empty and differ from the later one.
TEST(ResourceTree, BothEditionsHoldTheSameFifteenPromptsAndEighteenSkills)
{
    const QStringList before = allFiles();
    initMurrelet();
    initMurrelet();
    const QStringList after = allFiles();
    EXPECT_EQ(after, before) << "registering again adds no second copy";
    // Each edition holds 15 prompts, 18 skills and one io_kinds.json, which is 34 files, so 68 for
    // both.
    EXPECT_EQ(after.size(), 2 * (15 + 18 + 1));
    // A set drops repeated paths; equal sizes mean that no path is listed twice.
    EXPECT_EQ(after.size(), QSet<QString>(after.begin(), after.end()).size());

    const QStringList prompts = {"agent-core.md", "agent-hmi-addon.md", "agent-modify.md", "agent-plc-addon.md",
                                 "aux-json-discipline.md", "aux-text-discipline.md", "explore-intent-keywords.md",
                                 "history-compression-discipline.md", "intent-extract-routing.md",
                                 "plan-confirm-intent.md", "plan-revise.md", "read-only.md", "session-title.md",
                                 "situation-resolve.md", "turn-exit-pending-readlints.md"};
    // Kept in alphabetical order, because entries() sorts by name and the comparison is sensitive
    // to order.
    QStringList skills;
    for (const char *id : {"attach-doc", "eip-config", "fb-design", "general-qa", "hardware-config", "hmi-edit",
                           "hmi-preview", "ide-manual", "interrupt-config", "main-wiring", "modbus-config",
                           "project-explore", "project-optimize", "revise", "simulation", "st-edit", "user-types",
                           "user-variables"})
        skills.append(QString::fromLatin1(id) + ".json");
    for (const char *language : {"CH", "ENG"}) {
        const QString folder = root + "/" + language;
        // The prompts and skills folders do not appear here, as entries() leaves directories out.
        EXPECT_EQ(entries(folder), QStringList{"io_kinds.json"}) << language;
        EXPECT_EQ(entries(folder + "/prompts"), prompts) << language;
        EXPECT_EQ(entries(folder + "/skills"), skills) << language;
    }
}

TEST(ResourceTree, TheVersionIsOneStaticText)
{
    const char *first = MurreletGetVersion();
    // Compares the two pointers, not the characters: both calls must return the same address. The
    // next line compares the text.
    EXPECT_EQ(MurreletGetVersion(), first);
    EXPECT_STREQ(first, "development_8356627_none");
}

// Checks sampled entries by id first, then the full id order of both lists.
TEST(ResourceTree, TheIoKindListsOfBothEditions)
{
    const QJsonArray english = ioKinds("ENG");
    const QJsonArray chinese = ioKinds("CH");
    // Asserted, not expected, so that the first() and last() calls at the end never meet an empty
    // list.
    ASSERT_EQ(english.size(), 44);
    ASSERT_EQ(chinese.size(), 42);
    struct Kind
    {
        // A null chineseLabel says that the kind must be absent from the Chinese list, not that
        // its label is empty.
        const char *id, *category, *englishLabel, *chineseLabel;
    };
    // A sample of the table: every category, the labels that differ and the ends.
    const Kind samples[] = {{"ai_tc", "temperature", "TC", "TC"},
                            {"ai_420ma", "ai_current", "4-20mA AI", "4-20mA AI"},
                            {"ai_0_10v", "ai_voltage_unipolar", "0-10V AI", "0-10V AI"},
                            {"ai_pm10v", "ai_voltage_bipolar", "±10V AI", "±10V AI"},
                            {"ai_resistance", "ai_other", "Resistance AI", "电阻 AI"},
                            {"ao_420ma", "ao_current", "4-20mA AO", "4-20mA AO"},
                            {"do_relay", "digital", "DO Relay", "DO Relay"},
                            {"di_frequency", "pulse", "Freq DI", "频率 DI"},
                            {"di_encoder", "pulse", "Encoder", "编码器"},
                            {"do_pulse", "pulse", "Pulse DO", "脉冲 DO"},
                            {"hmi_bool", "virtual", "HMI", nullptr},
                            {"internal", "virtual", "Internal", nullptr},
                            {"modbus_coil", "modbus", "Modbus Coil", "Modbus线圈"},
                            {"modbus_input", "modbus", "Modbus Input", "Modbus输入"},
                            {"TBD", "placeholder", "TBD", "TBD"}};
    // Returns the first entry with the id, or an empty object. For an absent English kind the
    // category then reads as an empty text and the comparison below fails.
    auto find = [](const QJsonArray &kinds, const char *id) {
        for (const QJsonValue &kind : kinds) {
            if (kind.toObject().value("id").toString() == QLatin1String(id))
                return kind.toObject();
        }
        return QJsonObject();
    };
    for (const Kind &kind : samples) {
        SCOPED_TRACE(kind.id);
        const QJsonObject eng = find(english, kind.id);
        EXPECT_EQ(eng.value("category").toString(), QString::fromUtf8(kind.category));
        EXPECT_EQ(eng.value("label").toString(), QString::fromUtf8(kind.englishLabel));
        const QJsonObject ch = find(chinese, kind.id);
        if (!kind.chineseLabel) {
            // For "hmi_bool" and "internal" absence is the expected result, and there is no
            // category or label left to compare.
            EXPECT_TRUE(ch.isEmpty());
            continue;
        }
        EXPECT_EQ(ch.value("category").toString(), QString::fromUtf8(kind.category));
        EXPECT_EQ(ch.value("label").toString(), QString::fromUtf8(kind.chineseLabel));
    }
    // The Chinese list is the English one without the two virtual kinds, in the same order.
    QStringList englishIds, chineseIds;
    // Filters by category, not by the two known ids. With 44 English and 42 Chinese entries, the
    // equality below holds only if exactly two English kinds are virtual, so a third one would
    // fail the test.
    for (const QJsonValue &kind : english) {
        if (kind.toObject().value("category").toString() != "virtual")
            englishIds.append(kind.toObject().value("id").toString());
    }
    for (const QJsonValue &kind : chinese)
        chineseIds.append(kind.toObject().value("id").toString());
    EXPECT_EQ(chineseIds, englishIds);
    EXPECT_EQ(englishIds.first(), "ai_tc");
    EXPECT_EQ(englishIds.last(), "TBD");
}
