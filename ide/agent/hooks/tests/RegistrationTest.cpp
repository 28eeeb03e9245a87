/*
 * Pins down which hooks registerHooks puts into a chain, and in what order, for each mode and
 * audit setting. The first test compares the concrete hook types with expected lists that grow
 * from the policy group. The second runs two of the registered hooks against growing histories to
 * check the limits that registration gave them.
 */
#include "HookRecordsFixture.h"

#include <agent/hooks/HardwareProposalHooks.h>
#include <agent/hooks/HmiLayoutAuditHook.h>
#include <agent/hooks/HmiSemanticAuditHook.h>
#include <agent/hooks/HookChain.h>
#include <agent/hooks/HookRegistration.h>
#include <agent/hooks/MainCallsNestGateHook.h>
#include <agent/hooks/ManifestArtifactHooks.h>
#include <agent/hooks/PlanStepPathGateHook.h>
#include <agent/hooks/PlantSpecAuditHook.h>
#include <agent/hooks/PolicyHooks.h>
#include <agent/hooks/WriteAuditHooks.h>
#include <agent/routing/ToolAdapters.h>
#include <agent/tools/ToolRegistry.h>

#include <gtest/gtest.h>

#include <typeindex>

using namespace AgentV2;

namespace {

// Dereferencing inside typeid yields the concrete class of the hook instead of the pointer type.
// type_index is used because type_info itself cannot be copied into a vector.
std::vector<std::type_index> kinds(const HookChain &chain)
{
    std::vector<std::type_index> out;
    for (const auto &hook : chain.hooks())
        out.emplace_back(typeid(*hook));
    return out;
}

// Order matters: the lists are compared element by element, and the budget test below picks its
// hooks from positions 1 and 2.
const std::vector<std::type_index> kPolicyGroup{typeid(ReadOnlyModeHook),     typeid(AskUserBudgetHook),
                                                typeid(ReadRepeatedPathHook), typeid(CallerSyncHook),
                                                typeid(RenameCallerConfirmHook), typeid(DangerousCommandHook)};

} // namespace

TEST(HookRegistration, EachModeGetsItsGroupsInOrder)
{
    ToolRegistry tools;
    ToolRegistryAdapter registry(&tools);
    std::vector<std::type_index> agent = kPolicyGroup;
    agent.emplace_back(typeid(PlanStepPathGateHook));
    agent.emplace_back(typeid(MainCallsNestGateHook));
    agent.emplace_back(typeid(HardwareProposalDialogHook));
    agent.emplace_back(typeid(UserVarManifestArtifactHook));
    agent.emplace_back(typeid(HardwareAcceptanceExpiryHook));
    agent.emplace_back(typeid(HardwareStepCompleteHook));
    agent.emplace_back(typeid(UserTypeManifestArtifactHook));
    // Starts as a copy of the 13 Agent hooks; the audits bring it to 23.
    std::vector<std::type_index> audited = agent;
    audited.emplace_back(typeid(EipConfigAuditHook));
    audited.emplace_back(typeid(ModbusWriteAuditHook));
    audited.emplace_back(typeid(HardwareChannelParamsAuditHook));
    // Three hooks of one class look alike by type, so their stages are told apart by phase further
    // down.
    audited.insert(audited.end(), 3, typeid(PlantSpecAuditHook));
    // Appends the layout and semantic pair twice, keeping each stage's two audits side by side.
    for (int stage = 0; stage < 2; ++stage) {
        audited.emplace_back(typeid(HmiLayoutAuditHook));
        audited.emplace_back(typeid(HmiSemanticAuditHook));
    }

    auto services = [&registry](int mode, bool audits = false, const QString &auditModel = QString()) {
        HookServices s;
        s.mode = mode;
        s.toolRegistry = &registry;
        s.semanticAuditEnabled = audits;
        s.auditModelId = auditModel;
        return s;
    };
    HookChain chain;
    registerHooks(chain, services(0));
    EXPECT_EQ(kinds(chain), kPolicyGroup);
    registerHooks(chain, services(1));
    EXPECT_EQ(kinds(chain), agent) << "configuring again replaces the hooks";
    registerHooks(chain, services(1, true, "kestrel-audit"));
    EXPECT_EQ(kinds(chain), audited);
    std::vector<int> auditPhases;
    // The last seven hooks are the three plant specification audits and the four HMI audits. A
    // hook registered after or among them shifts this window, so the 7 must change with it.
    for (auto hook = chain.hooks().end() - 7; hook != chain.hooks().end(); ++hook)
        auditPhases.push_back((*hook)->phase());
    EXPECT_EQ(auditPhases, (std::vector<int>{PreToolUse, PreToolUse, TurnEnd, PreToolUse, PreToolUse, TurnEnd, TurnEnd}))
        << "plant specification stages 1, 2 and 0, then the HMI audits of stage 1 and of stage 0";
    // A model id made only of blanks counts as none, even with audits switched on.
    registerHooks(chain, services(1, true, "  "));
    EXPECT_EQ(kinds(chain), agent) << "no audit without an audit model";
    registerHooks(chain, services(0, true));
    EXPECT_EQ(kinds(chain), kPolicyGroup) << "audits exist in Agent mode only";
}

TEST(HookRegistration, TheRegisteredBudgetsAllowTwoAskUsersAndTwoReadsOfAPath)
{
    ToolRegistry tools;
    ToolRegistryAdapter registry(&tools);
    HookServices services;
    services.toolRegistry = &registry;
    HookChain chain;
    registerHooks(chain, services);
    // ASSERT leaves the test at once, so a shorter chain never reaches the lookups by position
    // below.
    ASSERT_GE(chain.hooks().size(), 3u);
    // Taken by position, so reordering the policy group would put the wrong hook under test here.
    IHook &askUser = *chain.hooks().at(1);
    IHook &reads = *chain.hooks().at(2);
    const QString readArgs = HookRecords::pathArgs("PLC_1/Main");

    struct Case
    {
        const char *title;
        IHook *hook;
        QString tool;
        int before; // earlier successful calls of the same tool this turn
        bool allowed;
    };
    const Case cases[] = {
        {"second ask_user", &askUser, "ask_user", 1, true},
        {"third ask_user", &askUser, "ask_user", 2, false},
        {"second read of a path", &reads, "Read", 1, true},
        {"third read of a path", &reads, "Read", 2, false},
    };
    // With before at 1 the call under test is the second and passes; at 2 it is the third and is
    // refused.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        HookContext context;
        context.toolName = c.tool;
        // The earlier records reuse these same arguments, so the reads share both path and window
        // and count as repeats.
        context.arguments = c.tool == "Read" ? readArgs : QString("{}");
        for (int i = 0; i < c.before; ++i)
            context.turnToolCalls.append(HookRecords::record(c.tool, context.arguments));
        EXPECT_EQ(c.hook->run(context).allow, c.allowed);
    }
}
