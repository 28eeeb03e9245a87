/*
 * Checks the gate that keeps the blocks listed in a plan's main_calls out of other function blocks
 * and functions. SetUp fills a project with modules that do and do not nest such blocks, context()
 * builds the tool record with the list in the plan's shared artifacts, and run() asks a new gate
 * bound to that project. The records carry a path but no source text, so the findings come from
 * the modules in the project. A Write is judged by the module it names, ReadLints by the modules
 * of the project.
 */
#include "HookRecordsFixture.h"

#include <agent/hooks/MainCallsNestGateHook.h>
#include <agent/tools/tests/AiTextBlock.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// The variables must end with a line break, since END_VAR follows them directly. The name may
// carry a return type, as in "FC_Calc : INT". All four texts go into one arg call, so a percent
// sign inside the code would not be taken for a placeholder.
QString block(const char *keyword, const QString &name, const QString &variables, const QString &body)
{
    return QStringLiteral("%1 %2\nVAR\n%3END_VAR\n%4\nEND_%1").arg(QLatin1String(keyword), name, variables, body);
}

// PLC_0 with function blocks that do and do not nest the blocks Main alone may use.
class NestGate : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Has to come before the blocks, because addFb goes through plc.
        plc = addPlc(*project, "PLC_0");
        // Declares and calls itself, for the case that a reserved block may name itself.
        addFb("FB_Fill", block("FUNCTION_BLOCK", "FB_Fill", "    again : FB_Fill;\n", "again();"));
        addFb("FB_Cap", block("FUNCTION_BLOCK", "FB_Cap", "    t : TON;\n", "t(IN := TRUE, PT := T#1s);"));
        // Uses one reserved symbol twice, as a declared type in lower case and as a direct call,
        // to show that it is reported once.
        addFb("FB_Cell", block("FUNCTION_BLOCK", "FB_Cell", "    filler : fb_fill;\n", "filler();\nFB_Fill();"));
        // A second offender, this time a function. ReadLints has to find it although the results
        // it is given do not mention it.
        AiTextBlock::addTo(plc->getFCs(), plc, project.get(), "FC_Calc",
                           "st", block("FUNCTION", "FC_Calc : INT", "    capper : FB_Cap;\n", "capper();\nFC_Calc := 1;"));
    }

    void addFb(const QString &name, const QString &text) { AiTextBlock::addTo(plc->getFBs(), plc, project.get(), name, "st", text); }

    // An empty list leaves the manifest out altogether. To get a manifest without a usable name,
    // pass an array with a blank entry.
    HookContext context(const QString &tool, const QString &arguments, const QString &result, const QJsonArray &mainCalls)
    {
        HookContext c;
        c.planActive = true;
        c.toolName = tool;
        c.arguments = arguments;
        c.result = result;
        if (!mainCalls.isEmpty())
            c.plan.sharedArtifacts = {{"task_fb_manifest", QJsonObject{{"main_calls", mainCalls}}}};
        return c;
    }

    // Takes the context by value, so what the gate does to it does not reach the caller's copy.
    HookDecision run(HookContext c)
    {
        MainCallsNestGateHook gate([this]() -> const ProjectMag * { return project.get(); });
        return gate.run(c);
    }

    PLC_Project *plc = nullptr;
    // Padding and a repeat in other case are deliberate: " FB_Cap " must still match FB_Cap, and
    // the two spellings of FB_Fill must not double a finding.
    const QJsonArray both{"FB_Fill", " FB_Cap ", "fb_fill"};
};

} // namespace

TEST_F(NestGate, AWriteOfANestingBlockFails)
{
    // The tool reports a clean lint; the gate has to turn that into false while it leaves ok at
    // true.
    const HookDecision decision =
        run(context("Write", pathArgs("PLC_0/FB/FB_Cell"), json({{"ok", true}, {"lint_clean", true}}), both));
    ASSERT_FALSE(decision.allow);
    EXPECT_EQ(decision.code, "plan_main_calls_nested_forbidden");
    EXPECT_EQ(decision.message, "Remove nested main_calls FB/FC use from non-Main modules, then retry Write/StrReplace.");
    const QJsonObject result = errorOf(decision.resultText);
    // The default of true makes a missing key fail the check too.
    EXPECT_FALSE(result.value("lint_clean").toBool(true));
    EXPECT_TRUE(result.value("ok").toBool()) << "the write itself happened";
    EXPECT_EQ(result.value("error").toString(), "plan_main_calls_nested_forbidden");
    EXPECT_EQ(result.value("path").toString(), "PLC_0/FB/FB_Cell");
    const QJsonArray diagnostics = result.value("diagnostics").toArray();
    ASSERT_EQ(diagnostics.size(), 1);
    const QJsonObject issue = diagnostics.at(0).toObject();
    // The issue stands for the module as a whole: it points to 1:1, although the declaration is on
    // the third line of the block.
    EXPECT_EQ(issue.value("line").toInt(), 1);
    EXPECT_EQ(issue.value("column").toInt(), 1);
    EXPECT_EQ(issue.value("fix_disposition").toString(), "ai_editable");
    EXPECT_EQ(issue.value("code").toString(), "plan_main_calls_nested_forbidden");
    EXPECT_TRUE(issue.value("message").toString().startsWith("PLAN hard gate: \"PLC_0/FB/FB_Cell\" nests main_calls symbol(s) [fb_fill]."))
        << issue.value("message").toString().toStdString() << " — a call and a declaration of one symbol report once";
}

TEST_F(NestGate, WhatIsNeverReported)
{
    struct QuietCase
    {
        const char *title;
        QString tool;
        QString path;
        QJsonArray mainCalls;
        bool planActive;
    };
    // Several rows reuse FB_Cell, which fails in the test above, and change one thing: no
    // manifest, a blank name, no active plan or a reading tool. That one change must be what
    // silences the gate.
    const QVector<QuietCase> cases{
        {"a block naming itself", "Write", "PLC_0/FB/FB_Fill", both, true},
        {"a block nesting nothing reserved", "StrReplace", "PLC_0/FB/FB_Cap", both, true},
        {"no manifest", "Write", "PLC_0/FB/FB_Cell", {}, true},
        {"an empty main_calls", "Write", "PLC_0/FB/FB_Cell", QJsonArray{" "}, true},
        {"outside a plan", "Write", "PLC_0/FB/FB_Cell", both, false},
        {"Main is no FB or FC", "Write", "PLC_0/Main", both, true},
        {"a Modbus table", "Write", "PLC_0/MB TCP Master", both, true},
        {"an HMI screen", "Write", "PLC_0/HMI/screens/Home", both, true},
        {"a read", "Read", "PLC_0/FB/FB_Cell", both, true},
    };
    for (const QuietCase &c : cases) {
        SCOPED_TRACE(c.title);
        HookContext ctx = context(c.tool, pathArgs(c.path), json({{"ok", true}}), c.mainCalls);
        ctx.planActive = c.planActive;
        const HookDecision decision = run(ctx);
        EXPECT_TRUE(decision.allow) << decision.resultText.toStdString();
        EXPECT_TRUE(decision.resultText.isEmpty());
    }
    // ReadLints would look through the project's modules, so it is the call to try when the finder
    // has none to give. The gate must then allow the call.
    MainCallsNestGateHook noProject([] { return nullptr; });
    HookContext ctx = context("ReadLints", "{}", "{}", both);
    EXPECT_TRUE(noProject.run(ctx).allow);
}

TEST_F(NestGate, ReadLintsGetsTheIssuesOfEveryModule)
{
    // FB_Cell comes with one diagnostic of its own and must end with two, the gate's added to it.
    // FB_Cap stays at none, and FC_Calc is appended as a third entry.
    const QString withResults =
        json({{"ok", true},
              {"results", QJsonArray{QJsonObject{{"path", "PLC_0/FB/FB_Cell"}, {"diagnostics", QJsonArray{QJsonObject{{"own", 1}}}}},
                                     QJsonObject{{"path", "PLC_0/FB/FB_Cap"}, {"diagnostics", QJsonArray()}}}},
              {"issues_in", 2}});
    const HookDecision decision = run(context("ReadLints", json({{"build", true}}), withResults, both));
    ASSERT_FALSE(decision.allow);
    EXPECT_EQ(decision.message, "Remove nested main_calls FB/FC use from non-Main modules, then retry ReadLints.");
    const QJsonObject result = errorOf(decision.resultText);
    // Here ok itself turns false, unlike after a Write, where the change has already been made.
    EXPECT_FALSE(result.value("ok").toBool(true));
    const QJsonArray entries = result.value("results").toArray();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).toObject().value("diagnostics").toArray().size(), 2);
    EXPECT_EQ(entries.at(1).toObject().value("diagnostics").toArray().size(), 0);
    EXPECT_EQ(entries.at(2).toObject().value("path").toString(), "PLC_0/FC/FC_Calc");
    EXPECT_TRUE(entries.at(2).toObject().value("diagnostics").toArray().at(0).toObject().value("message").toString().contains("[FB_Cap]"));
    // Rises from 2 to 3, in step with the number of entries.
    EXPECT_EQ(result.value("issues_in").toInt(), 3);

    // Without a results array the findings go straight into the top-level diagnostics: one for
    // FB_Cell and one for FC_Calc. The path becomes that of a module, although the call asked for
    // PLC_0.
    const HookDecision plain = run(context("ReadLints", json({{"path", "PLC_0"}}), json({{"ok", true}}), both));
    const QJsonObject flat = errorOf(plain.resultText);
    EXPECT_EQ(flat.value("diagnostics").toArray().size(), 2);
    EXPECT_EQ(flat.value("path").toString(), "PLC_0/FB/FB_Cell") << "the first module of the issue map";
}
