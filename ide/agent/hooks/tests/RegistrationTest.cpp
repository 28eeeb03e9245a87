#include <agent/hooks/HookChain.h>
#include <agent/hooks/HookRegistration.h>
#include <agent/hooks/MainCallsNestGateHook.h>
#include <agent/hooks/PlanStepPathGateHook.h>
#include <agent/hooks/PolicyHooks.h>
#include <agent/runtime/ToolAdapters.h>
#include <agent/tools/ToolRegistry.h>

#include <gtest/gtest.h>

#include <typeindex>

using namespace AgentV2;

namespace {

std::vector<std::type_index> kinds(const HookChain &chain)
{
    std::vector<std::type_index> out;
    for (const auto &hook : chain.hooks())
        out.emplace_back(typeid(*hook));
    return out;
}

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

    HookChain chain;
    registerHooks(chain, {0, &registry});
    EXPECT_EQ(kinds(chain), kPolicyGroup);
    registerHooks(chain, {1, &registry});
    EXPECT_EQ(kinds(chain), agent) << "configuring again replaces the hooks";
    registerHooks(chain, {1, &registry, true, nullptr, "kestrel-audit"});
    EXPECT_EQ(kinds(chain), agent) << "no audit hook has landed yet";
    registerHooks(chain, {0, &registry, true});
    EXPECT_EQ(kinds(chain), kPolicyGroup) << "audits exist in Agent mode only";
}
