/*
 * Checks how lint and build results steer the agent through a plan step. The first test covers the
 * basic readings of a result: whether it has errors, whether it counts as passing for a given
 * tool, and how its errors are summed up. On these rest the evidence that a sub-step is done and
 * the directive added to a tool result, which tells the agent to continue or to fix errors. The
 * last test covers shrinking an old failed result to its summary.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/plan/PlanDirectiveContext.h>
#include <agent/plan/ToolCall.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace AgentV2Util;

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that isn't a JSON object gives an empty one, so a lookup in it yields an empty value and
// the expectation fails without a crash.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

AgentV2::ToolCall call(const QString &name, const QJsonObject &arguments)
{
    return {"call_1", name, compact(arguments)};
}

// The success flag is taken from the result's own "ok", so a result without that key is recorded
// as failed.
QJsonObject record(const QString &name, const QJsonObject &arguments, const QJsonObject &result)
{
    return toolCallRecordObject(call(name, arguments), compact(result), result.value("ok").toBool());
}

// Describes a plan in the middle of its work, with a queue of sub-steps and tools allowed. The
// tests change single fields from here to switch a directive off or vary it.
AgentV2::PlanDirectiveContext subStepContext(const QString &target)
{
    AgentV2::PlanDirectiveContext context;
    context.planActive = true;
    context.skillId = "plc_program";
    context.subStepQueue = true;
    context.subStepTarget = target;
    context.allowedTools = QStringList{"Write", "StrReplace", "ReadLints"};
    return context;
}

const QString kFailingWithSource
    = R"({"ok":true,"lint_clean":false,"content":"x := ;","diagnostics":[{"severity":"Error","line":3,"message":"syntax"},)"
      R"({"severity":"","line":1,"message":"blank"},{"severity":"error","line":0,"message":"no line"}]})";

} // namespace

TEST(LintResultChecks, ErrorsAndPassingByTool)
{
    // "ok" only says that the tool ran, so lint_clean, the diagnostics and the errors list are
    // looked at separately. A blank severity doesn't count here, unlike in attributeCompileErrors.
    EXPECT_TRUE(lintHasErrors(R"({"ok":true,"lint_clean":false})"));
    EXPECT_FALSE(lintHasErrors(R"({"ok":true,"diagnostics":[{"severity":"  ","message":"x"}]})"));
    EXPECT_TRUE(lintHasErrors(R"({"ok":true,"diagnostics":[{"severity":"ERROR","message":"x"}]})"));
    EXPECT_TRUE(lintHasErrors(R"({"errors":["e"]})"));
    EXPECT_FALSE(lintHasErrors("not json"));

    const AgentV2::ToolCall readLints = call("ReadLints", {{"build", true}});
    // For ReadLints, lint_clean being false does not fail the result by itself, but a listed error
    // does.
    EXPECT_TRUE(toolResultPassesLint(readLints, R"({"ok":true,"lint_clean":false})"));
    EXPECT_FALSE(toolResultPassesLint(readLints, R"({"ok":true,"errors":["x"]})"));
    // A program block passes only with an explicit lint_clean of true, whereas a variable table
    // has no code to lint and passes on "ok". Glob writes and checks nothing, so its success
    // proves nothing.
    EXPECT_FALSE(toolResultPassesLint(call("Write", {{"path", "PLC_0/FB/A"}}), R"({"ok":true})"));
    EXPECT_TRUE(toolResultPassesLint(call("Write", {{"path", "PLC_0/UserVariable/T"}}), R"({"ok":true})"));
    EXPECT_TRUE(toolResultPassesLint(call("Write", {{"path", "PLC_0/FB/A"}}), R"({"ok":true,"lint_clean":true})"));
    EXPECT_FALSE(toolResultPassesLint(call("Glob", {}), R"({"ok":true})"));

    // The second argument limits the number of errors, and 0 still gives one. The prefix with the
    // line is left out when the number is 0.
    EXPECT_EQ(lintErrorSummary(kFailingWithSource, 3), "line 3: syntax; no line");
    EXPECT_EQ(lintErrorSummary(kFailingWithSource, 0), "line 3: syntax");
    // Entries may be plain strings or objects with a message; both are trimmed and empty ones are
    // skipped.
    EXPECT_EQ(lintErrorSummary(R"({"errors":[" a ",{"message":"b"},""]})", 3), "a; b");

    // A whole-project build names its failing items under "results".
    const QString projectBuild =
        R"({"ok":false,"checked":3,"results":[{"path":"PLC_0/FB/A","diagnostics":[{"severity":"warning","message":"w"}]},)"
        R"({"path":"PLC_0/FB/B","diagnostics":[{"severity":"error","line":4,"message":"undefined x"}]}]})";
    EXPECT_TRUE(lintHasErrors(projectBuild));
    EXPECT_FALSE(lintHasErrors(R"({"ok":true,"results":[{"path":"PLC_0/FB/A","diagnostics":[]}]})"));
    EXPECT_FALSE(toolResultPassesLint(readLints, R"({"ok":true,"results":[{"path":"A","errors":["e"]}]})"));
    // The path comes from the item that holds the error. PLC_0/FB/A has only a warning and is not
    // mentioned.
    EXPECT_EQ(lintErrorSummary(projectBuild, 3), "PLC_0/FB/B line 4: undefined x");
    // Neither the call nor the context names a path here, so the message has to take it from the
    // failing item in the build result.
    const QJsonObject mustFix =
        parsed(applyPlanStepDirective(readLints, projectBuild, subStepContext(""), {}));
    const QString message = mustFix.value("mutate").toObject().value("message").toString();
    EXPECT_TRUE(message.startsWith("[Must fix compile errors] No embedded source on this result for PLC_0/FB/B."))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("First errors: PLC_0/FB/B line 4: undefined x")) << message.toStdString();
}

TEST(LintResultChecks, SubStepEvidence)
{
    // The four records differ in tool and lint state, so that the expectations can combine them in
    // different orders.
    const QJsonObject dirty = record("Write", {{"path", "PLC_0/FB/A"}}, {{"ok", true}, {"lint_clean", false}});
    const QJsonObject clean = record("Write", {{"path", "PLC_0/FB/A"}}, {{"ok", true}, {"lint_clean", true}});
    const QJsonObject build = record("ReadLints", {{"build", true}, {"path", "PLC_0/FB/A"}}, {{"ok", true}});
    const QJsonObject table = record("Upsert", {{"path", "PLC_0/UserVariable/T"}}, {{"ok", true}});
    EXPECT_TRUE(hasSubStepEvidence({clean}, "PLC_0/FB/A", 0));
    // The last argument is the record to start from; 1 lies past the only record, so earlier
    // evidence doesn't count.
    EXPECT_FALSE(hasSubStepEvidence({clean}, "PLC_0/FB/A", 1));
    EXPECT_FALSE(hasSubStepEvidence({dirty}, "PLC_0/FB/A", 0));
    // Order decides: a passing build after the unclean write settles it, but a build before that
    // write says nothing about the newer text.
    EXPECT_TRUE(hasSubStepEvidence({dirty, build}, "PLC_0/FB/A", 0));
    EXPECT_FALSE(hasSubStepEvidence({build, dirty}, "PLC_0/FB/A", 0));
    EXPECT_TRUE(hasSubStepEvidence({table}, "PLC_0/UserVariable/T", 0));
    EXPECT_FALSE(hasSubStepEvidence({dirty}, "A", 0));
    // A blank target can't be proved done, even by a clean write.
    EXPECT_FALSE(hasSubStepEvidence({clean}, " ", 0));
}

TEST(LintResultChecks, PlanStepDirectives)
{
    const AgentV2::ToolCall write = call("Write", {{"path", "PLC_0/FB/A"}});
    const QString cleanResult = R"({"ok":true,"lint_clean":true})";

    // Without an active plan or without allowed tools there is nothing to steer, so the result
    // must come back as the same text.
    AgentV2::PlanDirectiveContext noPlan = subStepContext("PLC_0/FB/A");
    noPlan.planActive = false;
    AgentV2::PlanDirectiveContext noTools = subStepContext("PLC_0/FB/A");
    noTools.allowedTools.clear();
    EXPECT_EQ(applyPlanStepDirective(write, cleanResult, noPlan, {}), cleanResult);
    EXPECT_EQ(applyPlanStepDirective(write, cleanResult, noTools, {}), cleanResult);
    // The lint is clean, but a block without statements isn't finished work, so the agent is not
    // told that the evidence is ready.
    const QString emptyBody = R"({"ok":true,"lint_clean":true,"program_body_empty":true})";
    EXPECT_EQ(applyPlanStepDirective(write, emptyBody, subStepContext("PLC_0/FB/A"), {}), emptyBody);

    const QJsonObject ready = parsed(applyPlanStepDirective(write, cleanResult, subStepContext("PLC_0/FB/A"), {}));
    EXPECT_TRUE(ready.value("mutate").toObject().value("message").toString().startsWith(
        "[Must continue — sub-step evidence ready] Do not end with text-only (no tool_calls). Next round: keep editing PLC_0/FB/A"));
    // The allowed tools travel with the message in the order of the context, so the agent sees
    // what it may call next.
    EXPECT_EQ(ready.value("mutate").toObject().value("allowed_tools").toArray(), (QJsonArray{"Write", "StrReplace", "ReadLints"}));

    // A clean write to another path doesn't complete the current target, so no directive is added.
    EXPECT_EQ(applyPlanStepDirective(call("Write", {{"path", "PLC_0/FB/B"}}), cleanResult, subStepContext("PLC_0/FB/A"), {}),
              cleanResult);

    // In the last verifying step a passing build leaves nothing to continue with, so the text
    // stays unchanged. The same context with lastStep turned off does get the order to continue,
    // which shows that this flag makes the difference.
    AgentV2::PlanDirectiveContext verify = subStepContext("");
    verify.skillId = PlanOrchestrator::verifyStepId();
    verify.lastStep = true;
    const QString passingLints = R"({"ok":true})";
    EXPECT_EQ(applyPlanStepDirective(call("ReadLints", {{"build", true}}), passingLints, verify, {}), passingLints);
    verify.lastStep = false;
    EXPECT_TRUE(parsed(applyPlanStepDirective(call("ReadLints", {{"build", true}}), passingLints, verify, {}))
                    .value("mutate").toObject().value("message").toString()
                    .startsWith("[Must continue — compile/write succeeded]"));

    // This result carries the source in "content", so the agent is told not to read the file
    // again. Compare the build result in the first test, where the message says that no source is
    // embedded.
    const QJsonObject mustFix = parsed(applyPlanStepDirective(write, kFailingWithSource, subStepContext("PLC_0/FB/A"), {}));
    EXPECT_TRUE(mustFix.value("mutate").toObject().value("message").toString().startsWith(
        "[Must fix compile errors] Do NOT Read PLC_0/FB/A again."));
    EXPECT_TRUE(mustFix.value("mutate").toObject().value("message").toString().endsWith(
        "First errors: line 3: syntax; no line"));
    EXPECT_EQ(mustFix.value("diagnostics_summary").toString(), "line 3: syntax; no line");
    EXPECT_TRUE(mustFix.value("fix_hint").toString().startsWith("Fix with StrReplace on the same path"));

    // Errors on a path other than the target do not produce a directive, even though the result
    // has failed its lint.
    const QJsonObject otherPath = parsed(applyPlanStepDirective(call("Write", {{"path", "PLC_0/FB/B"}}),
                                                                kFailingWithSource, subStepContext("PLC_0/FB/A"), {}));
    EXPECT_FALSE(otherPath.contains("mutate"));

    // The path under HMI_1 changes both the message and the fix hint, which names Upsert in place
    // of StrReplace.
    const QJsonObject hmi = parsed(applyPlanStepDirective(call("Write", {{"path", "HMI_1/screens/Home"}}),
                                                          kFailingWithSource, subStepContext("HMI_1/screens/Home"), {}));
    EXPECT_TRUE(hmi.value("mutate").toObject().value("message").toString().startsWith("[Must fix HMI errors]"));
    EXPECT_TRUE(hmi.value("fix_hint").toString().startsWith("Fix with Upsert"));

    // The error has a blank message, so it still calls for a fix but yields no summary. Both the
    // "First errors" part and the diagnostics_summary key are then left out instead of being added
    // empty.
    const QJsonObject noSummary = parsed(applyPlanStepDirective(call("ReadLints", {{"build", true}}),
                                                                R"({"ok":true,"lint_clean":false,"errors":[{"message":" "}]})",
                                                                subStepContext(""), {}));
    const QString message = noSummary.value("mutate").toObject().value("message").toString();
    EXPECT_TRUE(message.startsWith("[Must fix compile errors] No embedded source on this result for ."));
    EXPECT_FALSE(message.contains("First errors"));
    EXPECT_FALSE(noSummary.contains("diagnostics_summary"));
}

TEST(LintResultChecks, EarlierFailureShrinksToItsSummary)
{
    // A passing result is returned as it came; only a failing one is shortened.
    EXPECT_EQ(elideLintResult(R"({"ok":true,"lint_clean":true})"), R"({"ok":true,"lint_clean":true})");
    // The callback receives the result object and returns the one to use, which lets the caller
    // add interface hints while the rest is being shortened.
    const auto hints = [](QJsonObject result) {
        result.insert("interface_hints", QJsonArray{"FB_A(IN: BOOL)"});
        return result;
    };
    const QJsonObject shrunk = parsed(elideLintResult(kFailingWithSource, hints));
    EXPECT_EQ(shrunk.value("diagnostics_summary").toString(), "line 3: syntax; no line");
    EXPECT_EQ(shrunk.value("interface_hints").toArray(), QJsonArray{"FB_A(IN: BOOL)"});
    EXPECT_TRUE(shrunk.value("_elided_lint").toBool());
    EXPECT_TRUE(shrunk.value("_body_discarded").toBool());
    // The default of true makes a missing key fail, so this proves that the failed state is still
    // stated after shortening.
    EXPECT_FALSE(shrunk.value("lint_clean").toBool(true));
    for (const char *dropped : {"content", "variables", "diagnostics"})
        EXPECT_FALSE(shrunk.contains(dropped)) << dropped;
}
