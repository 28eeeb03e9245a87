/*
 * Tests how skills get from JSON files into a list, and how ids and execution tiers are read from
 * that list. The first tests write small files or parse literals, to pin defaults, dropped values
 * and exact error texts. The later ones use the shipped skills, and the last checks each
 * language's folder against one table of tiers.
 */
#include "RoutingFixture.h"

#include <agent/routing/SkillRouter.h>

#include <PrintQt.h>

#include <QFile>
#include <QJsonDocument>

using namespace AgentV2;

namespace {

// The file is closed when it goes out of scope on return, so its content is on disk before the
// loader reads the folder. A failed assertion here leaves only this helper; the calling test goes
// on.
void writeJson(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

SkillDefinition parsed(const char *json)
{
    SkillDefinition skill;
    QString error;
    // A fatal assertion needs a void function, so a failed parse is only recorded and the skill is
    // returned as it stands.
    EXPECT_TRUE(SkillLoader::parseObject(QJsonDocument::fromJson(json).object(), &skill, &error)) << error.toStdString();
    return skill;
}

} // namespace

TEST(SkillFiles, FoldersFilesAndTheirMessages)
{
    QTemporaryDir dir;
    writeJson(dir, "a.json", R"({"id":"Alpha","name":"first"})");
    writeJson(dir, "b.json", R"({"id":"Beta"})");
    // The id repeats that of a.json once case is ignored. The later file replaces the earlier
    // skill in its place, so the list keeps two entries and index 0 holds "second".
    writeJson(dir, "c.json", R"({"id":"alpha","name":"second"})");
    writeJson(dir, "notes.txt", R"({"id":"ignored"})");
    SkillList skills;
    // Starts with old text to show that a successful load clears the message.
    QString error = "stale";
    ASSERT_TRUE(SkillLoader::loadDirectory(dir.path(), skills, &error));
    EXPECT_EQ(error, "");
    ASSERT_EQ(skills.size(), 2);
    EXPECT_EQ(skills[0].id, "alpha");
    EXPECT_EQ(skills[0].name, "second");

    QTemporaryDir bad;
    writeJson(bad, "1.json", "[1]");
    writeJson(bad, "2.json", "{");
    writeJson(bad, "3.json", R"({"id":" "})");
    skills.clear();
    EXPECT_FALSE(SkillLoader::loadDirectory(bad.path(), skills, &error));
    const QString one = bad.filePath("1.json"), two = bad.filePath("2.json");
    // The messages of all bad files are joined with "; ". The second contains the JSON parser's
    // own wording, so only the text before it and the end of the whole are compared.
    EXPECT_TRUE(error.startsWith(QStringLiteral("invalid skill json: %1 (root must be a JSON object); invalid skill json: %2 (")
                                     .arg(one, two)))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith("; skill id is required")) << error.toStdString();

    // A folder that does not exist and one without skill files fail with different messages.
    EXPECT_FALSE(SkillLoader::loadDirectory(dir.filePath("none"), skills, &error));
    EXPECT_EQ(error, "skills directory not found: " + dir.filePath("none"));
    QTemporaryDir empty;
    EXPECT_FALSE(SkillLoader::loadDirectory(empty.path(), skills, &error));
    EXPECT_EQ(error, "no skill json files in: " + empty.path());
}

TEST(SkillFiles, MembersAndTheirDefaults)
{
    // An absent or empty list means both modes. Words are trimmed and compared without case, and
    // "plan" counts as agent mode.
    const std::pair<const char *, QList<InteractionMode>> modes[] = {
        {R"({"id":"x"})", {ChatMode, AgentMode}},
        {R"({"id":"x","modes":[]})", {ChatMode, AgentMode}},
        {R"({"id":"x","modes":["plan"]})", {AgentMode}},
        {R"({"id":"x","modes":[" Chat"]})", {ChatMode}},
    };
    for (const auto &[json, expected] : modes)
        EXPECT_EQ(parsed(json).modes, expected) << json;

    const std::pair<const char *, ExecutionTier> tiers[] = {
        {"HARD", ExecutionTier::Hard}, {"困难", ExecutionTier::Hard}, {"容易", ExecutionTier::Easy},
        {"常规", ExecutionTier::Normal}, {"normal", ExecutionTier::Normal}, {"medium", ExecutionTier::Normal},
    };
    for (const auto &[word, tier] : tiers)
        EXPECT_EQ(SkillLoader::parseExecutionTier(QString::fromUtf8(word)), tier) << word;
    EXPECT_EQ(parsed(R"({"id":"x"})").execution_tier, ExecutionTier::Normal);

    // Values of the wrong type fall back instead of failing the skill: "yes" is no boolean, so
    // routable stays true, and 2.5 is no whole number, so priority is 0. Playbook lines are joined
    // with line feeds, and an empty one stays as a blank line. Triggers are trimmed, and the
    // number and the empty string are dropped.
    const SkillDefinition skill = parsed(R"({"id":" x ","routable":"yes","priority":2.5,
        "playbook_markdown":["first","","third"],"triggers":[" a ",1,""],"sections":{"s":1}})");
    EXPECT_EQ(skill.id, "x");
    EXPECT_TRUE(skill.routable);
    EXPECT_EQ(skill.priority, 0);
    EXPECT_EQ(skill.playbook_markdown, "first\n\nthird");
    EXPECT_EQ(skill.triggers, QStringList{"a"});
    // The section keeps its key with empty text. The fallback "absent" would appear only if the
    // key had been dropped.
    EXPECT_EQ(skill.sections.value("s", "absent"), "");
    EXPECT_EQ(parsed(R"({"id":"x","priority":7})").priority, 7);
    EXPECT_FALSE(parsed(R"({"id":"x","routable":false})").routable);

    // A failed parse must leave the caller's skill unchanged, even though the object carries a
    // valid name.
    SkillDefinition untouched;
    untouched.name = "kept";
    QString error;
    EXPECT_FALSE(SkillLoader::parseObject(QJsonObject{{"name", "n"}}, &untouched, &error));
    EXPECT_EQ(error, "skill id is required");
    EXPECT_EQ(untouched.name, "kept");
}

// Two of the six entries survive. Zero weight, an empty term list, an unknown type and a
// non-object are each dropped without an error. In the first rule the empty group vanishes, every
// word of "all" becomes a group of its own and "any" becomes one group, giving {a}, {b}, {c, d}.
// The type is trimmed and read without case, so "Contains " is accepted.
TEST(SkillFiles, ScoringRuleGroups)
{
    const QList<SkillScoringRule> rules = SkillLoader::parseScoringRules(QJsonDocument::fromJson(R"([
        {"type":"all","weight":2,"any_groups":[[]],"all":["a","b"],"any":["c","d"]},
        {"type":"all","weight":0,"all":["a"]},
        {"type":"Contains ","weight":1,"terms":["t"],"case_insensitive":true},
        {"type":"contains","weight":1,"terms":[]},
        {"type":"regex","weight":1,"terms":["t"]},
        "not an object"])").array());
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0].kind, 1);
    EXPECT_EQ(rules[0].any_groups, (QList<QStringList>{{"a"}, {"b"}, {"c", "d"}}));
    EXPECT_EQ(rules[1].kind, 0);
    EXPECT_TRUE(rules[1].case_insensitive);
    EXPECT_TRUE(SkillLoader::parseScoringRules(QJsonObject()).isEmpty());
}

// Underscores stand for hyphens, case is ignored and part of an id is enough. "edit" fits both
// hmi-edit and st-edit and has to settle on the first; "hw" is not part of any id and gives an
// empty result.
TEST_F(ShippedSkills, LooseIdsResolveToTheBestSkill)
{
    const std::pair<const char *, const char *> cases[] = {
        {"st_edit", "st-edit"}, {"ST_Edit", "st-edit"}, {"Hardware", "hardware-config"},
        {"hw", ""}, {"edit", "hmi-edit"}, {" ", ""}, {"Interrupt_Config", "interrupt-config"},
    };
    for (const auto &[text, id] : cases)
        EXPECT_EQ(SkillLoader::resolveSkillId(skills, text), id) << text;
    const QStringList routable = SkillLoader::routableSkillIds(skills);
    EXPECT_EQ(routable.size(), 17);
    EXPECT_FALSE(routable.contains("fb-design"));
    EXPECT_EQ(routable.first(), "attach-doc");
}

TEST_F(ShippedSkills, TiersOfATurnAndTheirRequestOptions)
{
    SkillRouter router(&skills, SkillRouterConfig());
    EXPECT_EQ(turnExecutionTier(&router, {}, QString()), ExecutionTier::Normal);
    // Both skills are easy in the tier table below, yet the turn stays normal: easy skills do not
    // lower it, while a single hard one raises it.
    EXPECT_EQ(turnExecutionTier(&router, {"general-qa", "ide-manual"}, QString()), ExecutionTier::Normal);
    EXPECT_EQ(turnExecutionTier(&router, {"general-qa", "st-edit"}, QString()), ExecutionTier::Hard);
    EXPECT_EQ(turnExecutionTier(nullptr, {"st-edit"}, QString()), ExecutionTier::Hard);
    EXPECT_EQ(turnExecutionTier(&router, {"user-types"}, QString()), ExecutionTier::Normal);
    EXPECT_EQ(turnExecutionTier(&router, {"user-types"}, " interrupt-config "), ExecutionTier::Hard);
    // The id in the last argument replaces the list instead of joining it. Taking the harder of
    // the two would give Hard here because of st-edit.
    EXPECT_EQ(turnExecutionTier(&router, {"st-edit"}, "general-qa"), ExecutionTier::Normal);

    const TierRequestOptions normal = tierRequestOptions(ExecutionTier::Normal);
    EXPECT_EQ(std::make_tuple(normal.thinking, normal.thinkingBudget, normal.maxTokens, normal.timeoutMs),
              std::make_tuple(false, 0, 4096, 120000));
    EXPECT_EQ(tierRequestOptions(ExecutionTier::Easy).maxTokens, 4096);
    const TierRequestOptions hard = tierRequestOptions(ExecutionTier::Hard);
    EXPECT_EQ(std::make_tuple(hard.thinking, hard.thinkingBudget, hard.maxTokens, hard.timeoutMs),
              std::make_tuple(true, 1024, 8192, 240000));
    EXPECT_EQ(std::make_tuple(hard.temperature, hard.topP, hard.seed), std::make_tuple(0.2, 0.9, 42));
    // A blank small model gives an empty name, not the main model, so the caller has to handle an
    // empty result.
    EXPECT_EQ(modelForTier(ExecutionTier::Easy, "main", " "), "");
    EXPECT_EQ(modelForTier(ExecutionTier::Easy, "main", " small "), "small");
    EXPECT_EQ(modelForTier(ExecutionTier::Hard, " main ", "small"), "main");
}

// Uses no fixture, because it loads both language folders by resource path whatever the current
// language is.
TEST(SkillFiles, EveryShippedSkillHasItsTierInBothLanguages)
{
    const std::pair<const char *, ExecutionTier> rows[] = {
        {"attach-doc", ExecutionTier::Easy},        {"eip-config", ExecutionTier::Normal},
        {"fb-design", ExecutionTier::Normal},       {"general-qa", ExecutionTier::Easy},
        {"hardware-config", ExecutionTier::Normal}, {"hmi-edit", ExecutionTier::Hard},
        {"hmi-preview", ExecutionTier::Easy},       {"ide-manual", ExecutionTier::Easy},
        {"interrupt-config", ExecutionTier::Hard},  {"main-wiring", ExecutionTier::Hard},
        {"modbus-config", ExecutionTier::Normal},   {"project-explore", ExecutionTier::Easy},
        {"project-optimize", ExecutionTier::Hard},  {"revise", ExecutionTier::Normal},
        {"simulation", ExecutionTier::Easy},        {"st-edit", ExecutionTier::Hard},
        {"user-types", ExecutionTier::Normal},      {"user-variables", ExecutionTier::Normal},
    };
    AgentV2Util::agentSkillsDir(); // registers the shipped resources
    for (const char *language : {"ENG", "CH"}) {
        SCOPED_TRACE(language);
        SkillList skills;
        QString error;
        ASSERT_TRUE(SkillLoader::loadDirectory(QStringLiteral(":/AI/Agent/%1/skills").arg(language), skills, &error))
            << error.toStdString();
        // Equal sizes catch a skill file without a row in the table; the loop below catches a row
        // without a file.
        ASSERT_EQ(skills.size(), int(std::size(rows)));
        for (const auto &[id, tier] : rows) {
            const SkillDefinition skill = SkillLoader::findSkillById(skills, id);
            // Fatal, so that the tier compared next surely belongs to this row's skill.
            ASSERT_EQ(skill.id, id);
            EXPECT_EQ(skill.execution_tier, tier) << id;
        }
    }
}
