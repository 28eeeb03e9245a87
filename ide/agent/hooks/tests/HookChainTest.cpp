/*
 * Checks how HookChain runs the hooks of one phase and merges their decisions. Scripted hooks with
 * a fixed phase, decision and optional change to the context are added to a chain, and one of
 * beforeToolCall, afterToolCall or atTurnEnd is called. The hooks write what they saw into a
 * shared HookLog, which the tests compare with the merged decision, the tool call and the context.
 * The chain owns its hooks while they keep a reference to the log, so a test declares the log
 * before the chain.
 */
#include "HookRecordsFixture.h"

#include <agent/hooks/HookChain.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <functional>

using namespace AgentV2;

namespace {

// Outlives the hooks that write to it. ran and resultsSeen grow together, one entry per run of a
// ScriptedHook, so equal indexes belong to the same run.
struct HookLog
{
    QStringList ran;
    QStringList resultsSeen;
    int destroyed = 0;
};

// A hook of a given phase that answers a fixed decision and may change the context.
class ScriptedHook : public IHook
{
public:
    ScriptedHook(HookLog &log, QString name, int phase, HookDecision decision,
                 std::function<void(HookContext &)> touch = nullptr)
        : m_log(log), m_name(std::move(name)), m_phase(phase), m_decision(std::move(decision)), m_touch(std::move(touch))
    {
    }
    // Counts deletions in the log, which is why the log must still exist when the chain is
    // destroyed.
    ~ScriptedHook() override { ++m_log.destroyed; }
    int phase() const override { return m_phase; }
    HookDecision run(HookContext &context) override
    {
        m_log.ran << m_name;
        // The result is logged before touch runs, so the entry shows what the chain handed over
        // and not what this hook made of it.
        m_log.resultsSeen << context.result;
        if (m_touch)
            m_touch(context);
        return m_decision;
    }

private:
    HookLog &m_log;
    QString m_name;
    int m_phase;
    HookDecision m_decision;
    std::function<void(HookContext &)> m_touch;
};

// Answers TurnEnd with stage 0, PreToolUse otherwise, as the staged audit hooks do.
class StagedHook : public IHook
{
public:
    StagedHook(HookLog &log, int stage) : m_log(log), m_stage(stage) {}
    // The phase follows from the constructor argument, so one class can sit in a chain twice under
    // different phases.
    int phase() const override { return m_stage == 0 ? TurnEnd : PreToolUse; }
    HookDecision run(HookContext &) override
    {
        m_log.ran << QStringLiteral("stage%1").arg(m_stage);
        return {};
    }

private:
    HookLog &m_log;
    int m_stage;
};

// Leaves allow at its default, so the decision lets the call pass while still carrying a result or
// artifacts.
HookDecision allowWith(const QString &resultText, const QJsonObject &step = {}, const QJsonObject &shared = {})
{
    HookDecision decision;
    decision.resultText = resultText;
    decision.stepArtifacts = step;
    decision.sharedArtifacts = shared;
    return decision;
}

// Plain data from which a hook is built. The chain takes hooks as unique_ptr, which a constant
// table could not hand out.
struct HookSpec
{
    const char *name;
    int phase;
    HookDecision decision;
    std::function<void(HookContext &)> touch;
};

// ran lists the hooks expected to run, which can be fewer than those added; resultsSeen has one
// entry for each of them.
struct ChainCase
{
    const char *title;
    int phase;  // the phase run
    QVector<HookSpec> hooks;
    bool allow;
    QString code;
    QString resultText;
    QStringList ran;
    QStringList resultsSeen;
};

// Shared artifacts holding only the address contract, the one key whose type names are united
// instead of replaced.
QJsonObject contract(const QStringList &types)
{
    return {{"locked_address_contract", QJsonObject{{"type_names", QJsonArray::fromStringList(types)}}}};
}

} // namespace

TEST(HookChain, MergesTheDecisionsOfAPhaseInOrder)
{
    // An allowing PostToolUse hook that returns R1 changes the result for the hooks after it, so b
    // sees R1 and not "tool". A later block without a text leaves R1 in the merged decision, and a
    // block with R2 replaces it. In the second case c never runs, because b has already blocked.
    const QVector<ChainCase> cases{
        {"no hook of the phase gives the default decision", PreToolUse,
         {{"post", PostToolUse, HookDecision::block("x", "m"), nullptr}, {"end", TurnEnd, HookDecision::block("y", "m"), nullptr}},
         true, "", "", {}, {}},
        {"the first block stops the chain", PreToolUse,
         {{"a", PreToolUse, {}, nullptr},
          {"b", PreToolUse, HookDecision::block("b_code", "b says"), nullptr},
          {"c", PreToolUse, HookDecision::block("c_code", "c says"), nullptr}},
         false, "b_code", "", {"a", "b"}, {"tool", "tool"}},
        {"an allowing PostToolUse result is the result the next hook sees", PostToolUse,
         {{"a", PostToolUse, allowWith("R1"), nullptr}, {"b", PostToolUse, {}, nullptr}},
         true, "", "R1", {"a", "b"}, {"tool", "R1"}},
        {"a later block without a result keeps the earlier one", PostToolUse,
         {{"a", PostToolUse, allowWith("R1"), nullptr}, {"b", PostToolUse, HookDecision::block("late", "m"), nullptr}},
         false, "late", "R1", {"a", "b"}, {"tool", "R1"}},
        {"a block with its own result replaces the earlier one", PostToolUse,
         {{"a", PostToolUse, allowWith("R1"), nullptr}, {"b", PostToolUse, HookDecision::block("late", "m", "R2"), nullptr}},
         false, "late", "R2", {"a", "b"}, {"tool", "R1"}},
    };
    for (const ChainCase &c : cases) {
        SCOPED_TRACE(c.title);
        HookLog log;
        HookChain chain;
        // New hooks are built for every case, so neither log nor chain carries anything over from
        // the case before.
        for (const HookSpec &spec : c.hooks)
            chain.addHook(std::make_unique<ScriptedHook>(log, spec.name, spec.phase, spec.decision, spec.touch));
        HookContext context;
        // A starting value that no hook returns; where it turns up in resultsSeen, no earlier hook
        // had replaced the result.
        context.result = "tool";
        ToolCall call{"id1", "Write", "{}"};
        const HookDecision merged = c.phase == PreToolUse    ? chain.beforeToolCall(call, context)
                                    : c.phase == PostToolUse ? chain.afterToolCall(call, context)
                                                             : chain.atTurnEnd(context);
        EXPECT_EQ(merged.allow, c.allow);
        EXPECT_EQ(merged.code, c.code);
        EXPECT_EQ(merged.resultText, c.resultText);
        EXPECT_EQ(log.ran, c.ran);
        EXPECT_EQ(log.resultsSeen, c.resultsSeen);
    }
}

TEST(HookChain, ARewrittenCallKeepsItsArgumentsAlsoWhenALaterHookBlocks)
{
    HookLog log;
    HookChain chain;
    // Changes only the context. The chain has to copy the arguments and the tool name back into
    // the call, and must do so even though the next hook blocks.
    chain.addHook(std::make_unique<ScriptedHook>(log, "rewrite", PreToolUse, HookDecision{}, [](HookContext &context) {
        context.arguments = R"({"path":"PLC_1/FB/B"})";
        context.toolName = "StrReplace";
    }));
    chain.addHook(std::make_unique<ScriptedHook>(log, "block", PreToolUse, HookDecision::block("no", "m")));
    chain.addHook(nullptr);
    ToolCall call{"id1", "Write", R"({"path":"PLC_1/FB/A"})"};
    HookContext context;
    EXPECT_FALSE(chain.beforeToolCall(call, context).allow);
    EXPECT_EQ(call.arguments, R"({"path":"PLC_1/FB/B"})");
    EXPECT_EQ(call.name, "StrReplace");
    // The id is left alone, so the answer can still be matched to the call that asked for it.
    EXPECT_EQ(call.id, "id1");
    EXPECT_EQ(chain.hooks().size(), 2u) << "a null hook is ignored";
}

TEST(HookChain, PostToolUseHooksSeeTheCallAgainEachTime)
{
    HookLog log;
    HookChain chain;
    QStringList argumentsSeen;
    // Both hooks overwrite the arguments. The second still reads "original", so the chain sets
    // them from the call again before each hook instead of passing changes along as it does before
    // a tool call.
    const auto record = [&](HookContext &context) {
        argumentsSeen << context.arguments;
        context.arguments = "changed";
    };
    chain.addHook(std::make_unique<ScriptedHook>(log, "a", PostToolUse, HookDecision{}, record));
    chain.addHook(std::make_unique<ScriptedHook>(log, "b", PostToolUse, HookDecision{}, record));
    HookContext context;
    chain.afterToolCall(ToolCall{"id", "Write", "original"}, context);
    EXPECT_EQ(argumentsSeen, (QStringList{"original", "original"}));
}

// The arguments are parsed once for every reader; a hook that writes new text
// is read from that text on, by the later hooks and by the call.
TEST(HookChain, HooksReadTheArgumentsObjectOfTheTextAsItStands)
{
    HookLog log;
    HookChain chain;
    QStringList pathsSeen;
    // Asks for the lower-case key, while the texts below also spell it "PATH" and "Path".
    const auto readPath = [&](HookContext &context) {
        pathsSeen << context.argumentsObject().value("path").toString();
    };
    chain.addHook(std::make_unique<ScriptedHook>(log, "read", PreToolUse, HookDecision{}, readPath));
    chain.addHook(std::make_unique<ScriptedHook>(log, "rewrite", PreToolUse, HookDecision{}, [&](HookContext &context) {
        readPath(context);
        // With both spellings in the text, the value under "path" is the one read, so the next
        // hook sees FB/C.
        context.arguments = R"({"Path":"PLC_1/FB/B","path":"PLC_1/FB/C"})";
    }));
    chain.addHook(std::make_unique<ScriptedHook>(log, "append", PreToolUse, HookDecision{}, [&](HookContext &context) {
        readPath(context);
        // Edits the text in place instead of assigning a new one; an object parsed earlier must
        // not be reused after that either.
        context.arguments.replace("FB/C", "FB/D");
    }));
    chain.addHook(std::make_unique<ScriptedHook>(log, "break", PreToolUse, HookDecision{}, [&](HookContext &context) {
        readPath(context);
        EXPECT_TRUE(context.argumentsAreObject());
        // A text cut off in the middle is no object and reads as an empty one. The same hook then
        // sets a valid text, so the broken one does not reach the call.
        context.arguments = "{\"path\":";
        EXPECT_FALSE(context.argumentsAreObject());
        EXPECT_TRUE(context.argumentsObject().isEmpty());
        context.arguments = R"({"PATH":"PLC_1/FB/E"})";
    }));
    ToolCall call{"id1", "Write", R"({"PATH":"PLC_1/FB/A"})"};
    // Reads the object before the chain runs, so that the check at the end also shows that this
    // first reading does not stick to the call.
    EXPECT_EQ(call.argumentsObject(), (QJsonObject{{"path", "PLC_1/FB/A"}}));
    HookContext context;
    EXPECT_TRUE(chain.beforeToolCall(call, context).allow);
    // The hooks read the path before they change it: "read" and "rewrite" see A, "append" sees the
    // C of "rewrite", and "break" sees the D of "append".
    EXPECT_EQ(pathsSeen, (QStringList{"PLC_1/FB/A", "PLC_1/FB/A", "PLC_1/FB/C", "PLC_1/FB/D"}));
    EXPECT_EQ(call.arguments, R"({"PATH":"PLC_1/FB/E"})");
    EXPECT_EQ(call.argumentsObject(), (QJsonObject{{"path", "PLC_1/FB/E"}}));
}

// A hook that answers instead of the tool is read from its answer by the later hooks.
TEST(HookChain, LaterHooksReadTheResultObjectOfTheAnswerAsItStands)
{
    HookLog log;
    HookChain chain;
    QList<bool> okSeen;
    QStringList errorsSeen;
    // Runs inside each hook before its own decision takes effect, so hook a reads the tool's
    // result and hook b reads the answer of a.
    const auto readResult = [&](HookContext &context) {
        okSeen << context.resultOk();
        errorsSeen << context.resultObject().value("error").toString();
    };
    chain.addHook(std::make_unique<ScriptedHook>(log, "a", PostToolUse,
                                                 allowWith(R"({"error":"lint_failed","ok":false})"), readResult));
    chain.addHook(std::make_unique<ScriptedHook>(log, "b", PostToolUse, HookDecision{}, readResult));
    HookContext context;
    // Blanks around the JSON must not keep it from being read as an object.
    context.result = R"( {"ok":true} )";
    // The decision allows although the answer says ok false; what a hook puts into the result does
    // not change allow.
    EXPECT_TRUE(chain.afterToolCall(ToolCall{"id", "Write", "{}"}, context).allow);
    EXPECT_EQ(okSeen, (QList<bool>{true, false}));
    EXPECT_EQ(errorsSeen, (QStringList{"", "lint_failed"}));
    // A result that is not JSON counts as not ok, the same as a reported failure.
    context.result = "not json";
    EXPECT_FALSE(context.resultIsObject());
    EXPECT_FALSE(context.resultOk());
}

TEST(HookChain, ArtifactsMergeKeyByKeyAndTheAddressContractIsUnited)
{
    HookLog log;
    HookChain chain;
    chain.addHook(std::make_unique<ScriptedHook>(log, "a", PostToolUse,
                                                 allowWith("", {{"a", 1}, {"b", 1}}, contract({"T1"}))));
    // Overwrites b with 2, while a keeps its value from the first hook. T1 comes a second time and
    // is not added again, and T2 goes behind it, which gives T1, T2.
    HookDecision closing = allowWith("", {{"b", 2}}, contract({"T2", "T1"}));
    closing.closeStep = true;
    closing.closingNote = "first note";
    chain.addHook(std::make_unique<ScriptedHook>(log, "b", PostToolUse, closing));
    // The blocking decision still contributes its artifacts. Its note has no effect because
    // closeStep is not set, and it does not undo the closeStep of the hook before it.
    HookDecision last = HookDecision::block("stop", "m");
    last.sharedArtifacts = {{"other", "x"}};
    last.closingNote = "ignored without closeStep";
    chain.addHook(std::make_unique<ScriptedHook>(log, "c", PostToolUse, last));
    HookContext context;
    const HookDecision merged = chain.afterToolCall(ToolCall{}, context);
    EXPECT_FALSE(merged.allow);
    EXPECT_EQ(merged.stepArtifacts, (QJsonObject{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(merged.sharedArtifacts.value("locked_address_contract").toObject().value("type_names").toArray(),
              (QJsonArray{"T1", "T2"}));
    EXPECT_EQ(merged.sharedArtifacts.value("other").toString(), "x");
    EXPECT_TRUE(merged.closeStep);
    EXPECT_EQ(merged.closingNote, "first note");
}

TEST(HookChain, OneClassWithTwoStagesAnswersItsOwnPhase)
{
    HookLog log;
    HookChain chain;
    // Stage 1 is added first, yet the turn end runs only stage 0; hooks are picked by phase and
    // not by position.
    chain.addHook(std::make_unique<StagedHook>(log, 1));
    chain.addHook(std::make_unique<StagedHook>(log, 0));
    HookContext context;
    ToolCall call;
    chain.atTurnEnd(context);
    EXPECT_EQ(log.ran, QStringList{"stage0"});
    // Emptied so that the next check sees only the run of beforeToolCall.
    log.ran.clear();
    chain.beforeToolCall(call, context);
    EXPECT_EQ(log.ran, QStringList{"stage1"});
}

TEST(HookChain, ClearAndDestructionDeleteTheOwnedHooks)
{
    HookLog log;
    {
        // The inner block ends the chain's life before the log's, so the last count can be read
        // after the destructor has run.
        HookChain chain;
        chain.addHook(std::make_unique<ScriptedHook>(log, "a", PreToolUse, HookDecision{}));
        chain.addHook(std::make_unique<ScriptedHook>(log, "b", PreToolUse, HookDecision{}));
        chain.clear();
        EXPECT_EQ(log.destroyed, 2);
        EXPECT_TRUE(chain.hooks().empty());
        // A cleared chain takes hooks again. This one is left for the destructor, which raises the
        // count from 2 to 3 and so deletes neither of the first two again.
        chain.addHook(std::make_unique<ScriptedHook>(log, "c", PreToolUse, HookDecision{}));
    }
    EXPECT_EQ(log.destroyed, 3);
}
