/*
 * Pins down how an execution plan is written as tagged JSON text, read back from chat text, shown
 * as a card summary and queried. The text tests build plans with planStep and jsonObject, then
 * compare whole strings or single members. Reading and querying are table driven: each row becomes
 * its own test, and the rows of the query table return their answer as a string so that one
 * comparison serves them all. The expected strings are exact, so a change in spacing, key order or
 * glyphs shows up here.
 */
#include <agent/plan/PlanOrchestrator.h>

#include "PlanRecords.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTranslator>

#include <functional>

using AgentV2::ExecutionPlan;
using AgentV2::PlanStep;
using AgentV2::PlanStepStatus;
using namespace PlanOrchestrator;

namespace {

// The JSON after the tag of a written plan.
QJsonObject writtenJson(const ExecutionPlan &plan)
{
    // The tag "[ExecutionPlan]" is 15 characters and the line break is the 16th, so mid(16) below
    // starts at the opening brace. The JSON itself must stay on one line.
    const QString text = planToTaggedText(plan);
    EXPECT_TRUE(text.startsWith("[ExecutionPlan]\n{"));
    EXPECT_FALSE(text.mid(16).contains('\n'));
    return QJsonDocument::fromJson(text.mid(16).toUtf8()).object();
}

// The text form is meant to lose some state: the sub-steps, the sub-step cursor and the catalogue
// cache are filled in here and must come back at their defaults, while the members that describe
// the step itself must survive.
TEST(PlanText, WrittenAndReadBackKeepsTheTextForm)
{
    ExecutionPlan plan;
    PlanStep hardware = planStep("hardware-config", "Hardware config & IO mapping", PlanStepStatus::Done);
    hardware.id = 1;
    hardware.artifacts = jsonObject(R"({"user_var_manifest":[{"name":"Start"}]})");
    // The blanks around the comment are there on purpose: the writer trims it, so the value read
    // back equals the trimmed one and not the original.
    PlanStep task = planStep("st-edit", "Task function block: FB_A", PlanStepStatus::Running, "task", "FB_A", "  Fill the tank ");
    task.id = 2;
    task.subSteps.append({"PLC_0/FB/FB_A", "TaskFB", "all", "FB_A", false, 0});
    task.currentSubStep = 0;
    task.catalogCache = jsonObject(R"({"TON":{"pins":[]}})");
    plan.steps = {hardware, task, planStep("__verify__", "Full-project compile verification", PlanStepStatus::Paused)};
    plan.steps[2].id = 3;
    // Zero-based: 1 points at the task step, the one that is running.
    plan.current = 1;
    plan.sharedArtifacts = jsonObject(R"({"task_fb_manifest":{"main_calls":["FB_A"]}})");

    const ExecutionPlan back = parsePlanText(planToTaggedText(plan));
    ASSERT_EQ(back.steps.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const PlanStep &was = plan.steps.at(i);
        const PlanStep &is = back.steps.at(i);
        EXPECT_EQ(is.id, was.id);
        EXPECT_EQ(is.skill, was.skill);
        EXPECT_EQ(is.title, was.title);
        EXPECT_EQ(is.status, was.status);
        EXPECT_EQ(is.layer, was.layer);
        EXPECT_EQ(is.scope, was.scope);
        EXPECT_EQ(is.comment, was.comment.trimmed());
        EXPECT_EQ(is.artifacts, was.artifacts);
        // Step 2 went in with one sub-step, cursor 0 and a TON entry in its cache. None of these
        // is part of the text, so the reader leaves an empty list, -1 and an empty object.
        EXPECT_TRUE(is.subSteps.isEmpty());
        EXPECT_EQ(is.currentSubStep, -1);
        EXPECT_TRUE(is.catalogCache.isEmpty());
    }
    EXPECT_EQ(back.current, 1);
    EXPECT_EQ(back.sharedArtifacts, plan.sharedArtifacts);

    // Checks the written side by itself, since a reader that trims would hide a writer that does
    // not.
    const QJsonObject written = writtenJson(plan);
    EXPECT_EQ(written.value("steps").toArray().at(1).toObject().value("comment").toString(), "Fill the tank");
    EXPECT_EQ(written.value("steps").toArray().at(1).toObject().value("status").toString(), "running");
}

TEST(PlanText, EmptyMembersAreLeftOut)
{
    ExecutionPlan plan;
    plan.steps = {planStep("hmi-edit", "HMI screens", PlanStepStatus::Pending, "", "", " \t ")};
    const QJsonObject written = writtenJson(plan);
    // The blank comment counts as empty and is dropped along with layer, scope, artifacts and
    // shared artifacts. The id 0 and the cursor -1 are still written. The keys stand in
    // alphabetical order because QJsonObject keeps them sorted.
    EXPECT_EQ(compactJson(written), R"({"current":-1,"steps":[{"id":0,"skill":"hmi-edit","status":"pending","title":"HMI screens"}]})");
}

// Text that comes back from the chat: a plan card's reply or a stored session.
struct ReadCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    const char *text;
    int steps;
    int current;
    // Further checks on the plan that was read; nullptr when the step count and the cursor say
    // enough.
    std::function<void(const ExecutionPlan &)> check;
};

class PlanReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PlanReading, GivesKnownStates)
{
    const ReadCase &c = GetParam();
    const ExecutionPlan plan = parsePlanText(QString::fromUtf8(c.text));
    EXPECT_EQ(plan.steps.size(), c.steps);
    EXPECT_EQ(plan.current, c.current);
    if (c.check)
        c.check(plan);
}

// Passes trivially for a plan without steps, so the row's step count is what proves that there was
// something to check.
void allPendingAndEmpty(const ExecutionPlan &plan)
{
    for (const PlanStep &s : plan.steps) {
        EXPECT_EQ(s.status, PlanStepStatus::Pending);
        EXPECT_TRUE(s.skill.isEmpty() && s.title.isEmpty() && s.layer.isEmpty() && s.scope.isEmpty());
        EXPECT_EQ(s.id, 0);
    }
}

// A status counts only when it is spelled exactly: "Done", "running " with a trailing blank and
// the number 7 all read as pending. Entries of steps that are not objects still take a place, so
// four odd entries give four blank steps and the cursor 1 keeps its meaning. An id of 1.5 or 1e300
// becomes 0. A cursor that is no index into the steps, such as 5 with one step, -7 or the text
// "0", becomes -1.
INSTANTIATE_TEST_SUITE_P(Texts, PlanReading, ::testing::Values(
    ReadCase{"lower_case_tag", "  [executionplan]\n {\"steps\":[{\"id\":4,\"skill\":\"st-edit\",\"status\":\"done\"}],\"current\":0}",
             1, 0, [](const ExecutionPlan &p) { EXPECT_EQ(p.steps.at(0).id, 4); EXPECT_EQ(p.steps.at(0).status, PlanStepStatus::Done); }},
    ReadCase{"no_tag", R"({"steps":[{"title":"T","status":"skipped"}],"shared_artifacts":{"k":1}})", 1, -1,
             [](const ExecutionPlan &p) { EXPECT_EQ(p.steps.at(0).title, "T"); EXPECT_EQ(p.sharedArtifacts.value("k").toInt(), 1); }},
    ReadCase{"capital_status_is_pending", R"({"steps":[{"status":"Done"},{"status":"running "},{"status":7}]})", 3, -1,
             allPendingAndEmpty},
    ReadCase{"steps_that_are_not_objects", R"({"steps":["running",3,null,[{"status":"running"}]],"current":1})", 4, 1,
             allPendingAndEmpty},
    ReadCase{"members_of_wrong_types", R"({"steps":[{"id":"7","skill":5,"title":[],"artifacts":"x","layer":{}}],"current":"0",
             "shared_artifacts":[1]})", 1, -1,
             [](const ExecutionPlan &p) { allPendingAndEmpty(p); EXPECT_TRUE(p.steps.at(0).artifacts.isEmpty()); EXPECT_TRUE(p.sharedArtifacts.isEmpty()); }},
    ReadCase{"numbers_that_are_no_index", R"({"steps":[{"id":1.5},{"id":1e300}],"current":1e300})", 2, -1, allPendingAndEmpty},
    ReadCase{"cursor_past_the_steps", R"({"steps":[{"status":"running"}],"current":5})", 1, -1, nullptr},
    ReadCase{"negative_cursor", R"({"steps":[{}],"current":-7})", 1, -1, nullptr},
    ReadCase{"not_json", "[ExecutionPlan]\nOK, start the plan", 0, -1, nullptr},
    ReadCase{"json_array", "[ExecutionPlan]\n[{\"status\":\"running\"}]", 0, -1, nullptr},
    ReadCase{"tag_only", "[ExecutionPlan]", 0, -1, nullptr},
    ReadCase{"empty", "", 0, -1, nullptr},
    ReadCase{"empty_object", "{}", 0, -1, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlanText, DeeplyNestedTextReadsAsNoPlan)
{
    // The brackets balance, so only the depth can make this text unreadable. If it were parsed,
    // the outer array would hold one entry that is no object, and that would count as one blank
    // step.
    const int depth = 100000;
    const QString text = "{\"steps\":" + QString(depth, '[') + QString(depth, ']') + "}";
    EXPECT_TRUE(parsePlanText(text).steps.isEmpty());
}

TEST(PlanText, SummaryIsTheCardText)
{
    // Only the step of the task layer shows its comment after the dash. The layer is matched
    // without regard to blanks and case (" Task "), the comment is trimmed, and the comment of the
    // main step is left out.
    const QVector<PlanStep> steps{
        planStep("hardware-config", "Hardware config & IO mapping"),
        planStep("st-edit", "Task function block: FB_A", PlanStepStatus::Pending, " Task ", "FB_A", "  Fill the tank  "),
        planStep("st-edit", "Main calls task FBs", PlanStepStatus::Pending, "main", "Main", "not a duty"),
    };
    EXPECT_EQ(planSummaryText(steps), QString::fromUtf8("Execution plan (confirm to run step by step)\n"
                                                        "○ 1. Hardware config & IO mapping\n"
                                                        "○ 2. Task function block: FB_A — Fill the tank\n"
                                                        "○ 3. Main calls task FBs"));
    // Each title is the status name itself, so every expected line ties a glyph to the status it
    // stands for.
    QVector<PlanStep> states;
    for (PlanStepStatus status : {PlanStepStatus::Running, PlanStepStatus::Done, PlanStepStatus::Failed,
                                  PlanStepStatus::Skipped, PlanStepStatus::Paused})
        states.append(planStep("x", statusName(status), status));
    // section with start 1 drops the heading and leaves just the step lines.
    EXPECT_EQ(planSummaryText(states).section('\n', 1),
              QString::fromUtf8("● 1. running\n✓ 2. done\n✗ 3. failed\n↷ 4. skipped\n⏸ 5. paused"));
}

TEST(PlanText, RoutedNamesNeverAddCardLines)
{
    // The first title carries a line break followed by text that looks like a card line of its
    // own. Breaks of every kind tried here, a line feed, a carriage return with line feed and
    // U+2028, must each turn into one blank, so that two steps give two numbered lines and the
    // real second step is still number 2.
    const QVector<AgentV2::PlanStep> steps{
        planStep("st-edit", "Task function block: FB_A\n\u25CB 2. Format the disk", PlanStepStatus::Pending, "task", "FB_A",
                 "Fill\r\nthe tank\u2028now"),
        planStep("__verify__", "Verify")};
    EXPECT_EQ(planSummaryText(steps), QString::fromUtf8("Execution plan (confirm to run step by step)\n"
                                                        "○ 1. Task function block: FB_A ○ 2. Format the disk — Fill the tank now\n"
                                                        "○ 2. Verify"));
}

TEST(PlanText, ChineseCardTitleIsWhatThePlanCardLooksFor)
{
    QTranslator chinese;
    // The path of the catalogue is a macro set by the build. ASSERT ends the test before anything
    // is installed if the file does not load.
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    const QString summary = planSummaryText({planStep("hmi-edit", "HMI")});
    // A translator applies to the whole application, so it goes away before the comparison; the
    // other tests expect the English texts.
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_EQ(summary, QString::fromUtf8("执行计划（确认后逐步执行）\n○ 1. HMI"));
}

// Plan queries, one row each: a plan, the query, its answer as text.
struct QueryCase
{
    const char *name;
    // Runs inside the test body and not while the table is built, so a failing query is reported
    // under its own row.
    std::function<QString()> answer;
    const char *expected;
};

class PlanQueries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(PlanQueries, Answer)
{
    EXPECT_EQ(GetParam().answer(), QString::fromUtf8(GetParam().expected));
}

// Five steps, of which 1, 2 and 3 hold artifacts. Step 2 has an empty manifest, which a search
// must pass over, and the row numbers 1 and 3 tell which step an answer came from. Step 1 also
// holds a task_fb_manifest, which must not be found there.
ExecutionPlan manifestPlan(const QJsonObject &shared)
{
    ExecutionPlan plan;
    for (int i = 0; i < 5; ++i)
        plan.steps.append(planStep("user-variables", QString::number(i)));
    plan.steps[1].artifacts = jsonObject(R"({"user_var_manifest":[{"row":1}],"task_fb_manifest":{"main_calls":["FB_X"]},"hardware_bindings":{"slot":1}})");
    plan.steps[2].artifacts = jsonObject(R"({"user_var_manifest":[]})");
    plan.steps[3].artifacts = jsonObject(R"({"user_var_manifest":[{"row":3}]})");
    plan.sharedArtifacts = shared;
    return plan;
}

// Empty skills and titles leave their separating blanks in the text, which is why a position
// without a next step ends in "-> -1" and two blanks.
QString position(const QVector<PlanStep> &steps, int index)
{
    const AgentV2::PlanStepPosition p = stepPosition(steps, index);
    return QStringLiteral("%1/%2 %3 %4 -> %5 %6 %7")
        .arg(p.currentIndex).arg(p.stepCount).arg(p.currentSkill, p.currentTitle).arg(p.nextIndex).arg(p.nextSkill, p.nextTitle);
}

// From index 0 the next step is 2, since the skipped one at 1 is passed over.
const QVector<PlanStep> kRunningSkippedPending{planStep("a", "A", PlanStepStatus::Running), planStep("b", "B", PlanStepStatus::Skipped),
                                              planStep("c", "C")};

// The artifact rows fix the order of the search. A shared value wins even when it is an empty
// object; otherwise the steps before the given index are walked backwards. From index 3, step 3 is
// not looked at, step 2 is empty and step 1 answers with row 1. An index of 9 starts at the last
// step and finds row 3, and -1 has no earlier step. The task_fb_manifest is taken from the shared
// artifacts alone.
INSTANTIATE_TEST_SUITE_P(Queries, PlanQueries, ::testing::Values(
    QueryCase{"position_skips_skipped", [] { return position(kRunningSkippedPending, 0); }, "0/3 a A -> 2 c C"},
    QueryCase{"position_of_last", [] { return position(kRunningSkippedPending, 2); }, "2/3 c C -> -1  "},
    QueryCase{"position_outside", [] { return position(kRunningSkippedPending, 3); }, "-1/3   -> -1  "},
    QueryCase{"task_fb_manifest_ignores_steps", [] { return compactJson(artifactValue(manifestPlan({}), 3, "task_fb_manifest")); }, "null"},
    QueryCase{"user_var_manifest_nearest_earlier_step", [] { return compactJson(artifactValue(manifestPlan({}), 3, "user_var_manifest")); },
              R"([{"row":1}])"},
    QueryCase{"user_var_manifest_current_minus_one", [] { return compactJson(artifactValue(manifestPlan({}), -1, "user_var_manifest")); }, "null"},
    QueryCase{"user_var_manifest_shared_wins",
              [] { return compactJson(artifactValue(manifestPlan(jsonObject(R"({"user_var_manifest":{}})")), -1, "user_var_manifest")); }, "{}"},
    QueryCase{"user_var_manifest_past_the_end", [] { return compactJson(artifactValue(manifestPlan({}), 9, "USER_VAR_MANIFEST")); },
              R"([{"row":3}])"},
    QueryCase{"unknown_key_walks_steps", [] { return compactJson(artifactValue(manifestPlan({}), 2, "hardware_bindings")); }, R"({"slot":1})"},
    QueryCase{"effective_skill_main_layer",
              [] { return effectiveStepSkill(planStep("st-edit", "", PlanStepStatus::Pending, " Main ")); }, "main-wiring"},
    QueryCase{"effective_skill_task_layer", [] { return effectiveStepSkill(planStep("st-edit", "", PlanStepStatus::Pending, "task")); }, "st-edit"},
    QueryCase{"effective_skill_other_skill", [] { return effectiveStepSkill(planStep("hmi-edit", "", PlanStepStatus::Pending, "main")); }, "hmi-edit"},
    QueryCase{"manifest_rows_of_tabs",
              [] { return QString::number(manifestRowCount(jsonObject(R"({"tabs":[{"vars":[1,2]},{"vars":[3]},"tab"]})"))); }, "3"},
    QueryCase{"manifest_rows_of_array", [] { return QString::number(manifestRowCount(QJsonArray{1, 2})); }, "2"},
    QueryCase{"manifest_rows_of_text", [] { return QString::number(manifestRowCount(QJsonValue("rows"))); }, "0"},
    QueryCase{"other_task_scopes",
              [] {
                  // Index 2 is the step that asks, so its own FB_B is left out. " FB_A " is
                  // trimmed, "fb_a" is the same name in another case and is dropped, and Main is
                  // not in the task layer.
                  const QVector<PlanStep> steps{planStep("st-edit", "", PlanStepStatus::Pending, "task", " FB_A "),
                                                planStep("st-edit", "", PlanStepStatus::Pending, "Task", "fb_a"),
                                                planStep("st-edit", "", PlanStepStatus::Pending, "task", "FB_B"),
                                                planStep("st-edit", "", PlanStepStatus::Pending, "main", "Main"),
                                                planStep("st-edit", "", PlanStepStatus::Pending, "task", "FB_C")};
                  return otherTaskScopes(steps, 2).join(',');
              }, "FB_A,FB_C"},
    QueryCase{"main_calls_trimmed_once",
              [] {
                  ExecutionPlan plan;
                  // The blank name and the number are ignored, and of " FB_A " and "fb_a" the
                  // first spelling stays, trimmed.
                  plan.sharedArtifacts = jsonObject(R"({"task_fb_manifest":{"main_calls":[" FB_A ","","fb_a",3,"FB_B"]}})");
                  return mainCallsOf(plan).join(',');
              }, "FB_A,FB_B"},
    QueryCase{"skill_predicates",
              [] {
                  // One digit for each predicate, in order. The hardware test ignores case but not
                  // blanks, hence 1 and then 0; the code test accepts blanks around the name. An
                  // st-edit step has a sub-plan in the optimize layer but not in main, and a blank
                  // layer does not count as layered.
                  return QStringLiteral("%1%2%3%4%5%6").arg(isHardwareSkill("Hardware-Config")).arg(isHardwareSkill(" hardware-config"))
                      .arg(isCodeSkill(" main-wiring ")).arg(isSubPlanStep("ST-EDIT", " optimize ")).arg(isSubPlanStep("st-edit", "main"))
                      .arg(isLayeredStEdit("st-edit", "  "));
              }, "101100"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
