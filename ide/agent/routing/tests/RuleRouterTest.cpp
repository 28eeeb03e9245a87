/*
 * Tests the rule-based side of skill routing: scores, margins, confidence, frame paths, term
 * matching and the catalogue text. Tests that need exact numbers build small skills by hand, the
 * others route against the shipped set. A router works on a pointer to the test's skill list, so
 * the list is filled first and outlives it.
 */
#include "RoutingFixture.h"

#include <agent/routing/SkillRouter.h>

#include <PrintQt.h>

using namespace AgentV2;

namespace {

SkillDefinition scored(const QString &id, double weight, const QStringList &combinable = {})
{
    SkillDefinition skill;
    skill.id = id;
    skill.modes = {ChatMode, AgentMode};
    skill.combinable_with = combinable;
    // Every skill made here scores on the same word, so a route over several of them differs only
    // by weight.
    skill.scoring_rules << SkillScoringRule{0, {"alpha"}, {}, weight, true};
    return skill;
}

struct ConfidenceCase
{
    QList<double> weights;
    int maxCandidates;
    bool requireConfidence;
    double margin;
    double confidence;
    QStringList matched;
};

} // namespace

// The margin is the top score less the next one, with zero standing in when there is no second:
// 2.5 and 0.5 give 2, a lone 0.4 gives 0.4. Confidence does not follow the margin alone, since
// 0.5/0.4 and 1.0/0.9 share the margin 0.1 but give 0.4 and 0.65. At confidence 0.2 the skill is
// matched only when confidence is not required.
TEST(RuleRouter, ConfidenceMarginAndMatchedSkills)
{
    const ConfidenceCase cases[] = {
        {{2.5, 0.5}, 1, true, 2, 0.85, {"a"}},
        {{2.5, 0.5}, 3, true, 2, 0.85, {"a", "b"}},
        {{0.4}, 3, true, 0.4, 0.2, {}},
        {{0.4}, 3, false, 0.4, 0.2, {"a"}},
        {{0.5, 0.4}, 3, false, 0.1, 0.4, {"a", "b"}},
        {{1.0, 0.9}, 3, true, 0.1, 0.65, {"a", "b"}},
        {{3.0, 1.0, 1.0}, 3, true, 2, 0.95, {"a", "b"}},
    };
    for (const ConfidenceCase &c : cases) {
        SkillList skills;
        // Only the first skill names partners. It lists "B" while the generated id is "b", so the
        // pairing has to ignore case. In the 3.0, 1.0, 1.0 row "c" is a partner too, yet only "a"
        // and "b" are matched.
        for (int i = 0; i < c.weights.size(); ++i)
            skills << scored(QString(QChar('a' + i)), c.weights[i], i == 0 ? QStringList{"B", "c"} : QStringList{});
        SkillRouterConfig config;
        config.maxCandidates = c.maxCandidates;
        config.requireConfidence = c.requireConfidence;
        SkillRouter router(&skills, config);
        TurnInput request;
        request.text = "Alpha please";
        const SkillRouteResult result = router.route(request, AgentMode);
        EXPECT_NEAR(result.rule_score_margin, c.margin, 1e-9) << c.weights.size();
        EXPECT_NEAR(result.confidence, c.confidence, 1e-9) << c.weights.size();
        EXPECT_EQ(result.matched_skill_ids, c.matched) << c.weights.size() << " " << c.maxCandidates;
    }
}

TEST_F(ShippedSkills, EqualScoresByPriorityThenId)
{
    // Four skills tie on the added word and three are expected. By id alone eip-config would lead,
    // so hmi-edit in front shows that priority is compared before the id.
    for (SkillDefinition &skill : skills) {
        if (QStringList{"modbus-config", "hardware-config", "eip-config", "hmi-edit"}.contains(skill.id))
            skill.scoring_rules << SkillScoringRule{0, {"zeta"}, {}, 1.0, false};
    }
    SkillRouterConfig config;
    config.requireConfidence = false;
    SkillRouter router(&skills, config);
    const SkillRouteResult result = router.route(request("zeta"), AgentMode);
    EXPECT_EQ(result.candidate_skill_ids, (QStringList{"hmi-edit", "eip-config", "modbus-config"}));
}

// The attached frame paths give candidates of their own, and their words count like the request's.
TEST_F(ShippedSkills, FramePathsGiveCandidatesAndTheirWordsCount)
{
    SkillRouter router(&skills, SkillRouterConfig());
    const SkillRouteResult result = router.route(
        request("show me", {"GLOBAL/UserStructForm/P", "PLC_0/IRQC/I0", "PLC_0/HMI/screens/Main", "PLC_0/Hardwareconfig",
                            "PLC_0/FB/A"}),
        AgentMode);
    // The candidates do not follow the order of the paths: st-edit comes first although its block
    // is attached last.
    EXPECT_EQ(result.candidate_skill_ids, (QStringList{"st-edit", "hardware-config", "hmi-preview"}));
    EXPECT_EQ(result.confidence, 0.85) << "HMI and screen of the screen's path";
    // hmi-edit is matched without being a candidate above, so the two lists have to be checked
    // separately.
    EXPECT_EQ(result.matched_skill_ids, (QStringList{"hmi-edit", "st-edit"}));
    EXPECT_EQ(result.route_method, "rule");
    // The same text without paths yields nothing, which proves that the paths alone produced the
    // result above.
    const SkillRouteResult plain = router.route(request("show me"), AgentMode);
    EXPECT_TRUE(plain.candidate_skill_ids.isEmpty());
    EXPECT_TRUE(plain.matched_skill_ids.isEmpty());
    EXPECT_TRUE(SkillRouter(nullptr, SkillRouterConfig()).route(request("x"), AgentMode).candidate_skill_ids.isEmpty());
}

// A path segment counts as a whole, so IRQC_SHANDOW is not IRQC, and a bare device name gives
// nothing. The deeper node wins over its parent, as with Interrupt Config under Hardwareconfig.
// For Main and for screens the request's words choose between a reading and a changing skill:
// "list the calls" explores, "add a call to the list" wires.
TEST_F(ShippedSkills, SkillsOfTheAttachedFramePaths)
{
    const std::tuple<QString, QStringList, QStringList> cases[] = {
        {"look", {"PLC_0/IRQC_SHANDOW/I0"}, {}},
        {"look", {"PLC_0/IRQC/I0"}, {"interrupt-config"}},
        {"look", {"PLC_0/Hardwareconfig/Interrupt Config"}, {"interrupt-config"}},
        {"look", {"PLC_0/Hardwareconfig"}, {"hardware-config"}},
        {"list the calls", {"PLC_0/Main"}, {"project-explore"}},
        {"add a call to the list", {"PLC_0/Main"}, {"main-wiring"}},
        {"look", {"PLC_0/HMI/screens/Main"}, {"hmi-preview"}},
        {"modify the button", {"HMI_1/screens/Home"}, {"hmi-edit"}},
        {"look", {"HMI_1"}, {}},
        {"look", {"PLC_0"}, {}},
        {"look", {"PLC_0/Main(FBMonitor)"}, {"simulation", "main-wiring"}},
        {"look", {"PLC_0/plugins/EthernetIP_Master", "PLC_0/FB/A"}, {"eip-config", "st-edit"}},
    };
    for (const auto &[text, paths, expected] : cases)
        EXPECT_EQ(SkillRouter::framePathSkills(request(text, paths), text), expected) << qPrintable(paths.join(","));
}

// A term inside a longer word fails when case is ignored ("hmis", "ax0"), but the case-sensitive
// search finds "Modbus" within "MyModbusMaster". "io" is stricter than "hmi": it matches before a
// digit or a Chinese character, not as a word standing alone. An empty term matches nothing.
TEST(RuleRouter, TermsMatchAtWordBoundaries)
{
    const std::tuple<QString, QString, bool, bool> cases[] = {
        {"map IO1 now", "io", true, true},
        {QStringLiteral("io输入"), "io", true, true},
        {"io x", "io", true, false},
        {"the io", "io", true, false},
        {"x0 on", "x0", true, true},
        {"ax0", "x0", true, false},
        {"the HMI screen", "hmi", true, true},
        {"hmis", "hmi", true, false},
        {"MyModbusMaster", "Modbus", false, true},
        {"MyMODBUSMaster", "Modbus", false, false},
        {"anything", "", true, false},
    };
    for (const auto &[text, term, ignoreCase, matches] : cases)
        EXPECT_EQ(SkillRouter::termMatches(text, term, ignoreCase), matches) << qPrintable(text) << " / " << qPrintable(term);

    SkillDefinition skill;
    skill.triggers = QStringList{QString(30, QLatin1Char('a')), QStringLiteral("bbbbbbbbbb")};
    // Longer triggers score more, but with a limit: ten letters give 1.2, while thirty give 1.5
    // and not the 1.6 that the same step per letter would reach. The upper-case text below shows
    // that triggers ignore case.
    EXPECT_DOUBLE_EQ(SkillRouter::scoreSkill(skill, QString(30, 'a')), 1.5);
    EXPECT_DOUBLE_EQ(SkillRouter::scoreSkill(skill, "BBBBBBBBBB"), 1.2);
}

TEST_F(ShippedSkills, CatalogueLinesOfTheFilteredSkills)
{
    SkillRouter router(&skills, SkillRouterConfig());
    const QString all = router.skillCatalogText();
    EXPECT_TRUE(all.startsWith("[Candidates]\n- attach-doc: ")) << qPrintable(all.left(80));
    EXPECT_TRUE(all.contains("\n- fb-design: "));
    const QString routable = router.catalogText(router.routableSkillIds());
    EXPECT_FALSE(routable.contains("fb-design"));
    EXPECT_TRUE(routable.contains(" | NOT: "));
    // The heading ends just before the first line feed and dash, so each entry adds one to this
    // count: the 18 shipped skills less fb-design.
    EXPECT_EQ(routable.count("\n- "), 17);
    EXPECT_EQ(SkillRouter(nullptr, SkillRouterConfig()).catalogText({}), "");
}
