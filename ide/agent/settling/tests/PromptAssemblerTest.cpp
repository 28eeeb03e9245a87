/*
 * Checks which sections the assembled system prompt holds, in what order, and what separates them.
 * Each test sets the session state, the route and the options, calls the assembler, and searches
 * the text for headings or compares its start and end. The router supplies the skill texts, while
 * a small function replaces the request history so that its output is predictable. Sections depend
 * on the mode, the matched skills, the extras of the turn and the stored state; the catalogue,
 * matched skills and rules also depend on the options.
 */
#include "SettlingFixture.h"

#include <agent/context/rules/ProjectRules.h>
#include <agent/plan/AgentSession.h>
#include <agent/settling/PromptAssembler.h>
#include <agent/util/PromptBodies.h>

#include <PrintQt.h>

#include <QDir>
#include <QFile>

using namespace AgentV2;

namespace {

// Each constant is a piece of text that marks one section, so finding it in the prompt means the
// section was included.
const char kCore[] = "[Tool discipline]";
const char kPlcAddon[] = "[PLC programming add-on]";
const char kHmiAddon[] = "[HMI add-on]";
const char kReadOnly[] = "[Success criteria]";
const char kTargets[] = "[This turn targets — IDE gate + user edit path, authoritative]";
const char kHistory[] = "[Request history of the test]";
const char kOutcome[] = "[Previous turn outcome report — authoritative]";
const char kDiagnosis[] = "[Prior diagnosis report — machine scope for this fix turn]";
// The core prompt names the heading in quotes; as a section it follows a blank line.
const char kMatched[] = "\n\n[Matched skills this turn]";

// The request history stands in for the context manager's: one line per request.
QString historyOfTest(const QJsonObject &state)
{
    // Without requests the heading stands alone, so a test can tell that the section was asked for
    // even when the state holds no request.
    QString text = QStringLiteral("[Request history of the test]");
    for (const QJsonValue &request : state.value("user_requests").toArray())
        text += "\n- " + request.toObject().value("text").toString();
    return text;
}

// Creates the parent folders first, since opening a file for writing does not. The file is closed
// when the function returns, so its content is on disk before a test reads it. A short write
// counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class PromptAssemblerTest : public SettlingFixture
{
protected:
    // The options are, in order, the skill catalogue switch, the matched skills switch, the
    // project rules and the custom rules. By default only the matched skills are on.
    PromptAssembler assembler{&router, {false, true, QString(), QString()}, historyOfTest};
    AgentSession session;
};

} // namespace

TEST_F(PromptAssemblerTest, SectionsFollowTheModeTheSkillsAndTheTurn)
{
    struct Case
    {
        const char *name;
        // Cast to InteractionMode below; 0 is chat and 1 is agent.
        int mode;
        QStringList matched;
        QJsonObject extras;
        QJsonObject state;
        QString executionPhase;
        QStringList present;
        QStringList absent;
    };
    const QJsonObject report{{"suspects", QJsonArray{"PLC_0/FB/Motor"}}};
    // A recorded change from an earlier turn, with no user_requests, so the outcome section has
    // something to report while the history has no lines.
    const QJsonObject earlier{{"changes", QJsonArray{QJsonObject{{"path", "PLC_0/FB/Motor"}}}}};
    const QJsonObject withRequests{{"user_requests", QJsonArray{QJsonObject{{"turn", 1}, {"text", "make a motor FB"}}}}};
    // Ids and phases are compared trimmed and without regard to case, as " Project-Explore " and
    // "Follow_Up_Revise" show. The PLC add-on is left out when the skills are all HMI or neutral
    // ones, and st-edit beside hmi-edit brings it back. Of the four frame paths, the blank one and
    // the repeated one are dropped and the first is trimmed, which leaves two edit paths.
    const Case cases[] = {
        {"chat mode: the read-only prompt without add-ons", 0, {"st-edit", "hmi-edit"}, {}, {}, "",
         {kReadOnly}, {kCore, kPlcAddon, kHmiAddon}},
        {"agent mode without skills: core and PLC add-on", 1, {}, {}, {}, "",
         {kCore, kPlcAddon}, {kReadOnly, kHmiAddon, kMatched}},
        {"hmi-edit alone: the HMI add-on only", 1, {"hmi-edit"}, {}, {}, "",
         {kCore, kHmiAddon, kMatched, "### hmi-edit (HMI screens)"}, {kPlcAddon}},
        {"hmi-edit and st-edit: both add-ons", 1, {"hmi-edit", "st-edit"}, {}, {}, "",
         {kCore, kPlcAddon, kHmiAddon, "### hmi-edit (HMI screens)", "### st-edit (ST Edit)"}, {}},
        {"neutral skills keep the PLC add-on out", 1, {"general-qa", " Project-Explore "}, {}, {}, "",
         {kCore}, {kPlcAddon, kHmiAddon}},
        {"only frame paths: the edit paths without PLC or HmiRoot", 1, {"st-edit"},
         {{"frame_paths", QJsonArray{" PLC_0/FB/Motor ", "", "PLC_0/FB/Motor", "PLC_0/Main"}}}, {}, "",
         {QString(kTargets) + "\n- Edit paths:\n  - PLC_0/FB/Motor\n  - PLC_0/Main\n\n"}, {"- PLC:", "- HmiRoot:"}},
        {"targets of the gate", 1, {"hmi-edit"},
         {{"target_plc", "PLC_0"}, {"target_hmi_root", "PLC_0/HMI"}}, {}, "",
         {QString(kTargets) + "\n- PLC: PLC_0\n- HmiRoot: PLC_0/HMI (hmi) — write only this root"}, {"- Edit paths:"}},
        {"a follow-up revise: history and outcome without user_requests", 1, {"st-edit"}, {}, earlier,
         "Follow_Up_Revise", {kHistory, kOutcome, "\"PLC_0/FB/Motor\""}, {"make a motor FB"}},
        {"requests alone give the history but no outcome", 1, {"st-edit"}, {}, withRequests,
         "", {QString(kHistory) + "\n- make a motor FB"}, {kOutcome}},
        {"no history for a plain first turn", 1, {"st-edit"}, {}, {}, "", {}, {kHistory, kOutcome}},
        {"diagnosis report for st-edit", 1, {"st-edit"}, {{"diagnosis_report", report}}, {}, "",
         {QString(kDiagnosis) + "\nUse suspects[] and suggested_edits[]", R"({"suspects":["PLC_0/FB/Motor"]})"}, {}},
        {"diagnosis report for revise", 1, {"revise"}, {{"diagnosis_report", report}}, {}, "", {kDiagnosis}, {}},
        {"no diagnosis report for hardware-config", 1, {"hardware-config"}, {{"diagnosis_report", report}}, {}, "",
         {}, {kDiagnosis}},
        {"an unknown id keeps only the heading", 1, {"no-such-skill"}, {}, {}, "",
         {QString(kMatched)}, {"###"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The session is shared by all rows, so the state is replaced each time; otherwise the
        // requests or changes of one row would add sections to the next.
        session.setStateObject(c.state);
        SkillRouteResult route;
        route.matched_skill_ids = c.matched;
        route.intent.execution_phase = c.executionPhase;
        const AssembledPrompt prompt =
            assembler.assemble(session, turn("request", c.extras), route, static_cast<InteractionMode>(c.mode));
        EXPECT_TRUE(prompt.extraMessages.isEmpty());
        // The failing fragment is printed, since the trace names only the row and a row may check
        // several.
        for (const QString &fragment : c.present)
            EXPECT_TRUE(prompt.systemPrompt.contains(fragment)) << qPrintable(fragment);
        for (const QString &fragment : c.absent)
            EXPECT_FALSE(prompt.systemPrompt.contains(fragment)) << qPrintable(fragment);
    }
}

TEST_F(PromptAssemblerTest, SectionsComeInTheirOrderSeparatedByBlankLines)
{
    // The state and route are chosen to bring in many sections at once. The unknown skill id adds
    // a heading without a body, which keeps the expected end of the prompt short.
    session.setStateObject({{"user_requests", QJsonArray{QJsonObject{{"text", "first"}}}}});
    session.setDiagnosisReport({{"suspects", QJsonArray{"PLC_0/FB/Motor"}}});
    assembler.setOptions({false, true, "[rules]\nno magic numbers", " be brief "});
    SkillRouteResult route;
    route.matched_skill_ids = QStringList{"no-such-skill"};
    // Asks for the earlier request, so the history and outcome sections join the prompt although
    // the phase is empty.
    route.intent.need_prior_requirement = true;
    const QString prompt =
        assembler.assemble(session, turn("fix it", {{"target_plc", "PLC_0"}}), route, AgentMode).systemPrompt;

    // The base part ends with a line break of its own, and the next section adds two more, so two
    // blank lines come before the targets and one between the later sections.
    const QString core = PromptBodies::agentCorePrompt().trimmed() + "\n\n" + PromptBodies::plcAddonPrompt().trimmed() + "\n";
    ASSERT_TRUE(prompt.startsWith(core + "\n\n" + kTargets + "\n- PLC: PLC_0\n\n" + kHistory + "\n- first\n\n" + kOutcome))
        << qPrintable(prompt.mid(core.size(), 300));
    // The session does hold a report, so its absence shows that the matched skills decide, not the
    // mere presence of a report.
    EXPECT_FALSE(prompt.contains(kDiagnosis)) << "no st-edit, no revise";
    // The project rules come before the custom rules, and the custom rules are trimmed.
    EXPECT_TRUE(prompt.endsWith(QString(kMatched) + "\n\n[rules]\nno magic numbers\n\nbe brief")) << qPrintable(prompt.right(200));
}

TEST_F(PromptAssemblerTest, TheProjectRulesAndTheCustomRulesWhenSwitchedOn)
{
    // The rules file goes under the temporary folder but is gathered from the project folder. The
    // check on the gathered text makes sure both are the same place before the prompts are
    // compared.
    ASSERT_TRUE(writeFile(temp.filePath(".corvid/rules/naming.md"), "FB names start with FB_.\n"));
    const QString rules = gatherProjectRules(project->folder).text;
    ASSERT_TRUE(rules.contains("FB names start with FB_.")) << qPrintable(rules);
    SkillRouteResult route;
    route.matched_skill_ids = QStringList{"st-edit"};

    // The file exists by now, yet the options still carry empty rules: the assembler uses only the
    // text it is given and does not gather rules itself.
    const QString off = assembler.assemble(session, turn("x"), route, AgentMode).systemPrompt;
    EXPECT_FALSE(off.contains("FB names start with FB_."));
    // With both rule texts empty, the playbook of the matched skill closes the prompt, with no
    // trailing blank lines.
    EXPECT_TRUE(off.endsWith(router.skillById("st-edit").playbook_markdown.trimmed()));

    assembler.setOptions({false, true, rules, "\n  Answer in short sentences.  \n"});
    const QString on = assembler.assemble(session, turn("x"), route, AgentMode).systemPrompt;
    EXPECT_TRUE(on.endsWith("\n\n" + rules.trimmed() + "\n\nAnswer in short sentences.")) << qPrintable(on.right(200));
}

TEST_F(PromptAssemblerTest, TheCatalogueAndTheSubPlanTextsOnlyWhereAsked)
{
    SkillRouteResult route;
    route.matched_skill_ids = QStringList{"fb-design"};
    const SkillDefinition fbDesign = router.skillById("fb-design");
    // The sub-plan checks below mean something only if the loaded skill declares this support, so
    // the test stops here if it does not.
    ASSERT_TRUE(fbDesign.sub_plan_support);
    QString prompt = assembler.assemble(session, turn("x"), route, AgentMode).systemPrompt;
    EXPECT_FALSE(prompt.contains(router.skillCatalogText()));
    EXPECT_TRUE(prompt.contains("\n\n[Sub-plan support]\nThis Skill supports an in-step sub-plan:"));
    // The rule is optional in the skill's definition, so its line is checked only when there is a
    // text for it.
    if (!fbDesign.sub_plan_rule.isEmpty()) {
        EXPECT_TRUE(prompt.contains("\nSplit rule: " + fbDesign.sub_plan_rule));
    }

    // Swaps the two switches: the catalogue now appears, and the matched skills section goes
    // although the route still names fb-design.
    assembler.setOptions({true, false, QString(), QString()});
    prompt = assembler.assemble(session, turn("x"), route, AgentMode).systemPrompt;
    EXPECT_TRUE(prompt.contains("\n\n" + router.skillCatalogText()));
    EXPECT_FALSE(prompt.contains(kMatched));
}
