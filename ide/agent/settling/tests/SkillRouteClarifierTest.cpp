/*
 * Checks the question that SkillRouteClarifier puts to the user when a turn could not be routed:
 * opening, skill bullets, attachment block, closer matches and closing line, in that order. The
 * expectations are literal English texts, so a change of wording has to be made here as well. Some
 * tests use the shipped skills of the fixture, others build a small skill list and a router over
 * it. The last one installs a translator on the shared application and has to remove it again.
 */
#include "SettlingFixture.h"

#include <agent/settling/PlcTargetGate.h>
#include <agent/settling/SkillRouteClarifier.h>

#include <PrintQt.h>

#include <QCoreApplication>
#include <QTranslator>

using namespace AgentV2;
using namespace SkillRouteClarifier;

namespace {

// Opens attempts 0 and 1 as well as the fixed question, whereas kAgain is expected for attempt 2
// when there are usable skills.
const char kFirst[] = "I could not tell which kind of task you need. Please state your goal in one sentence, for example:";
const char kAgain[] = "Still unclear. Please be more specific about which kind of task you need, for example:";
const char kBoth[] = "• Do both hardware configuration and program code";
const char kClose[] = "Reply with your choice, or describe the requirement clearly.";

// Sets the fields these tests depend on and leaves the others at the defaults of SkillDefinition.
SkillDefinition skill(const QString &id, const QString &name, const QString &whenToUse, bool routable = true,
                      const QString &description = QString())
{
    SkillDefinition definition;
    definition.id = id;
    definition.name = name;
    definition.when_to_use = whenToUse;
    definition.description = description;
    definition.routable = routable;
    return definition;
}

using ClarifierTest = SettlingFixture;

} // namespace

TEST_F(ClarifierTest, TheClarifyingQuestionOverTheShippedSkills)
{
    SkillRouteResult route;
    // Just two closer matches come out of these five: "revise" and the unknown id yield no name,
    // and "ST-EDIT" repeats "st-edit" in another case.
    route.candidate_skill_ids = QStringList{"revise", "st-edit", "no-such-skill", "ST-EDIT", "hardware-config"};
    const QString first = buildQuestion(&router, turn("do the thing"), route, 1);
    const QStringList lines = first.split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], kFirst);
    EXPECT_EQ(lines[1], "");
    const SkillDefinition st = router.skillById("st-edit");
    const SkillDefinition hardware = router.skillById("hardware-config");
    const int hardwareLine = lines.indexOf(QString("• [%1] %2").arg(hardware.name, shortLabel(hardware.when_to_use)));
    ASSERT_GT(hardwareLine, 2) << qPrintable(first);
    EXPECT_EQ(lines[hardwareLine - 1], QString("• [%1] %2").arg(st.name, shortLabel(st.when_to_use)));
    EXPECT_EQ(lines[hardwareLine + 1], kBoth);
    EXPECT_FALSE(first.contains("You attached file(s) or folder(s)."));
    EXPECT_TRUE(first.endsWith(QString("\n\nBased on your input, the closer matches may be: %1, %2.\n\n%3")
                                   .arg(st.name, hardware.name, kClose)))
        << qPrintable(first.right(200));

    EXPECT_TRUE(buildQuestion(&router, turn("x"), {}, 0).startsWith(QString(kFirst) + "\n\n•"));
    const QString again = buildQuestion(&router, turn("x"), {}, 2);
    EXPECT_TRUE(again.startsWith(QString(kAgain) + "\n\n•"));
    EXPECT_TRUE(again.endsWith(QString("\n\n") + kClose)) << "no closer matches without candidates";
}

TEST_F(ClarifierTest, TheAttachmentBlock)
{
    // Starts and ends with a blank line because, without candidates, it stands directly between
    // the bullets and the closing line.
    const QString block = "\n\nYou attached file(s) or folder(s). Please also choose:\n"
                          "• [Attached document Q&A] Only look up / summarize the attachment (do not change the project)\n"
                          "• Implement in the project according to the attachment (pick a skill above, e.g. Modbus / ST / hardware)\n"
                          "• If you attached a requirements file: say whether to implement it fully or only part of it\n\n";
    // One input for each source of a hint: files, folders and frame paths in the extras, and a
    // mention in the text with no extras at all.
    const TurnInput inputs[] = {
        turn("see file", {{"attached_files", QJsonArray{QJsonObject{{"path", "/tmp/io.xlsx"}}}}}),
        turn("see folder", {{"attached_folders", QJsonArray{"folder:/tmp/spec"}}}),
        turn("this one", {{"frame_paths", QJsonArray{"PLC_0/Main"}}}),
        turn("look at [@PLC_0/FB/Motor] please"),
    };
    for (const TurnInput &input : inputs) {
        SCOPED_TRACE(input.text.toStdString());
        EXPECT_TRUE(hasAttachmentHints(input));
        EXPECT_TRUE(buildQuestion(&router, input, {}, 1).endsWith(block + kClose));
    }
    // An empty list is no hint, so the key alone doesn't bring up the block.
    EXPECT_FALSE(hasAttachmentHints(turn("no hints", {{"attached_files", QJsonArray()}})));
}

TEST_F(ClarifierTest, TheFixedQuestionWithoutUsableSkills)
{
    const QString fixed = fallbackQuestion();
    const QStringList lines = fixed.split('\n');
    // Opening, blank line, 14 bullets at 2 to 15, blank line and closing line make 18.
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines.first(), kFirst);
    EXPECT_EQ(lines.mid(2, 14), fallbackBullets());
    EXPECT_EQ(lines[2], "• [Attached document Q&A] Only look up / summarize the attachment (do not change the project)");
    EXPECT_EQ(lines[9], kBoth);
    EXPECT_EQ(lines[15], "• [Simulation & online] Simulation, monitoring, or force");
    EXPECT_EQ(lines.last(), kClose);
    EXPECT_EQ(buildQuestion(nullptr, turn("x"), {}, 3), fixed);

    // Neither skill gives a bullet: st-edit isn't routable, and general-qa doesn't count although
    // it is. The question then falls back to the fixed one, as it does with no router.
    SkillList hidden{skill("st-edit", "ST Edit", "Write FB logic", false), skill("general-qa", "Q&A", "Questions")};
    SkillRouter hiddenRouter(&hidden, SkillRouterConfig());
    EXPECT_EQ(buildQuestion(&hiddenRouter, turn("x"), {}, 1), fixed);
    EXPECT_EQ(buildQuestion(&hiddenRouter, turn("x"), {}, 2), fixed) << "the fixed opening whatever the attempt";
}

TEST_F(ClarifierTest, TheBulletsOfOwnSkills)
{
    // Covers the sources of a label in turn: when_to_use cut at its first sentence, the name when
    // both texts are empty, and the description when when_to_use is empty. Hardware isn't
    // routable, so its bullet is missing and so is the one that offers hardware and program code
    // together.
    SkillList own{skill("st-edit", "ST Edit", "Create or change function blocks. Also pins."),
                  skill("hardware-config", "Hardware", "Slots and IO", false),
                  skill("user-types", "User types", "", true, ""),
                  skill("simulation", "Simulation", "", true, "Run the simulator, watch values.")};
    SkillRouter ownRouter(&own, SkillRouterConfig());
    SkillRouteResult route;
    route.candidate_skill_ids = QStringList{"revise", "user-types"};
    EXPECT_EQ(buildQuestion(&ownRouter, turn("x"), route, 1),
              QString(kFirst) + "\n\n• [ST Edit] Create or change function blocks\n• [User types] User types\n"
                                "• [Simulation] Run the simulator\n\nBased on your input, the closer matches may be: "
                                "User types.\n\n" + kClose);
}

TEST(SkillRouteClarifierLabel, ShortLabels)
{
    struct Case
    {
        QString text;
        QString label;
    };
    // A label ends at a punctuation mark unless that mark comes too early. The comma at index 9 in
    // "123456789, the rest" cuts, the one at index 8 in "12345678, the rest; more" doesn't, and
    // the semicolon does so instead. Without a usable mark, 50 characters become 42 and three
    // dots. The Chinese full stop counts as a mark too.
    const Case cases[] = {
        {"  ", ""},
        {QString(30, 'a') + ". The rest", QString(30, 'a')},
        {"Four. words without other marks", "Four. words without other marks"},
        {"123456789, the rest", "123456789"},
        {"12345678, the rest; more", "12345678, the rest"},
        {QString(50, 'b'), QString(42, 'b') + "..."},
        {QString::fromUtf8("写入功能块逻辑与引脚等内容。其余"), QString::fromUtf8("写入功能块逻辑与引脚等内容")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shortLabel(c.text), c.label) << qPrintable(c.text);
}

TEST_F(ClarifierTest, TheQuestionsFollowTheInterfaceLanguage)
{
    QTranslator chinese;
    // Asserted before the translator is installed, so an early return leaves the application
    // unchanged.
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    const QString fixed = fallbackQuestion();
    const QString noHmi = PlcTargetGate::resolveHmi(turn("x"), {}).question;
    // Both texts are fetched while the translator is active, and it is removed before the checks,
    // since the other tests compare English wording.
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_TRUE(fixed.startsWith(QString::fromUtf8("我无法判断您需要哪类任务。"))) << qPrintable(fixed.left(80));
    EXPECT_TRUE(fixed.endsWith(QString::fromUtf8("请回复您的选择，或清楚描述需求。")));
    EXPECT_EQ(noHmi, QString::fromUtf8("本工程还没有 HMI 设备。请点击下方按钮创建一个，然后继续。"));
}
