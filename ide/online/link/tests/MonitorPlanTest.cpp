/*
 * Checks how MonitorPlan divides a set of variables into pages. Each case fills a set and names
 * the number of pages and left-out variables it expects. One test body then checks for each case
 * that requests and replies fit the payload limit, and that each variable is either on one page or
 * left out, once. The reply size is worked out separately by replySize, so the plan's own
 * arithmetic is not taken on trust.
 */
#include <foundation/link/LinkProtocol.h>
#include <online/link/MonitorPlan.h>
#include <plcmodel/PLC.h>

#include "SmallPlc.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <functional>
#include <memory>
#include <set>

namespace {

namespace K = PLC_TypeKind;

PLC_VAR_PTR variable(PLC *plc, const PLC_DataType &type, const QString &address)
{
    auto v = std::make_shared<PLC_Var>(plc, address, type);
    v->setAddress(address);
    return v;
}

// Addresses go up in steps of two, so four-byte Dint values, which cover two D words each, do not
// overlap.
void addVariables(PLC *plc, PLCMonitorVariants &set, qint32 kind, int count)
{
    for (int i = 0; i < count; ++i)
        set.vars.push_back(variable(plc, PLC_DataType(kind), QStringLiteral("%1%2").arg(kind == K::Bool ? "M" : "D").arg(2 * i)));
}

// Members have no address of their own; they belong to the instance's call path. The path repeats
// one number: the second instance with a length of 2 gets {2, 2}, so paths within one call differ.
void addInstances(PLC *plc, std::vector<PLCMonitorInstance> &instances, int count, int pathLength, int members)
{
    for (int i = 0; i < count; ++i) {
        PLCMonitorInstance instance;
        instance.callPath.assign(std::size_t(pathLength), quint16(i + 1));
        for (int m = 0; m < members; ++m)
            instance.vars.push_back(variable(plc, PLC_DataType(K::Dint), QString()));
        instances.push_back(instance);
    }
}

// The read-monitor reply a page asks for, from its request alone.
int replySize(const MonitorPage &page)
{
    // Five bytes come first, then the bits packed into 16-bit words: 17 bits take two words, which
    // makes 9 bytes.
    int size = 5 + 2 * int((page.bools.size() + 15) / 16);
    const QByteArray &r = page.request;
    auto word = [&r](int at) { return int(qFromBigEndian<quint16>(r.constData() + at)); };
    // In the request, word entries follow the four 16-bit counts and two bytes for each bit. An
    // entry is 14 bytes, with the kind at offset 2 and the value size at offset 8.
    int at = 8 + 2 * int(page.bools.size());
    // Each value comes back behind 10 bytes of entry header. A Kn value is counted as 4 bytes
    // whatever size its entry states.
    for (std::size_t i = 0; i < page.words.size(); ++i, at += 14)
        size += 10 + (word(at + 2) == K::Kn ? 4 : word(at + 8));
    for (const auto *instances : {&page.fcInstances, &page.fbInstances}) {
        for (const PLCMonitorInstance &instance : *instances) {
            // An instance costs its path length, the path, a 4-byte data length and the values: a
            // path of two with three Dint members takes 2 + 4 + 4 + 12 = 22 bytes.
            size += 2 + 2 * int(instance.callPath.size()) + 4;
            for (const PLC_VAR_PTR &var : instance.vars)
                size += var->valueSize();
        }
    }
    return size;
}

struct PlanCase
{
    const char *name;
    std::function<void(PLC *, PLCMonitorVariants &)> fill;
    std::size_t pages;
    // Counts variables, not instances: an instance that is left out adds each of its members.
    std::size_t leftOut;
};

// googletest finds this by its name and prints the case by its label instead of its raw bytes.
void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

class MonitorPlanPages : public ::testing::TestWithParam<PlanCase> {};

TEST_P(MonitorPlanPages, EachPageFitsOneFrameAndTheSetIsCoveredOnce)
{
    const PlanCase &c = GetParam();
    const std::unique_ptr<PLC> plc = smallPlc();
    PLCMonitorVariants set;
    c.fill(plc.get(), set);
    const MonitorPlan plan(*plc, set);
    EXPECT_EQ(plan.pages().size(), c.pages);
    EXPECT_EQ(plan.leftOut().size(), c.leftOut);
    // A multiset keeps duplicates, so a variable placed on two pages makes the comparison below
    // fail.
    std::multiset<const PLC_Var *> seen;
    for (const PLC_VAR_PTR &var : plan.leftOut())
        seen.insert(var.get());
    for (const MonitorPage &page : plan.pages()) {
        EXPECT_LE(page.request.size(), kLinkPayloadMax);
        EXPECT_LE(replySize(page), kLinkPayloadMax);
        EXPECT_LE(page.fbInstances.size(), std::size_t(kLinkMonitorInstanceSections));
        EXPECT_LE(page.fcInstances.size(), std::size_t(kLinkMonitorInstanceSections));
        ASSERT_GE(page.request.size(), 8);
        EXPECT_EQ(qFromBigEndian<quint16>(page.request.constData()), page.bools.size());
        EXPECT_EQ(qFromBigEndian<quint16>(page.request.constData() + 2), page.words.size());
        for (const PLC_VAR_PTR &var : page.variables())
            seen.insert(var.get());
    }
    std::multiset<const PLC_Var *> all;
    for (const PLC_VAR_PTR &var : set.vars)
        all.insert(var.get());
    for (const auto *instances : {&set.fcInstances, &set.fbInstances}) {
        for (const PLCMonitorInstance &instance : *instances) {
            for (const PLC_VAR_PTR &var : instance.vars)
                all.insert(var.get());
        }
    }
    EXPECT_EQ(seen, all) << "every variable on one page or left out, once";
    // The count takes in the left-out variables as well.
    EXPECT_EQ(plan.variableCount(), int(all.size()));
}

// 73 Int entries need a request of 8 + 73 * 14 = 1030 bytes and fit one page; a 74th would make it
// 1044 and starts a second. An empty set still yields one page, with zero counts. A call path of
// 65 leaves out both members of its instance.
INSTANTIATE_TEST_SUITE_P(
    Sets, MonitorPlanPages,
    ::testing::Values(
        PlanCase{"nothing", [](PLC *, PLCMonitorVariants &) {}, 1, 0},
        PlanCase{"words_of_one_configuration", [](PLC *plc, PLCMonitorVariants &set) { addVariables(plc, set, K::Int, 73); },
                 1, 0},
        PlanCase{"one_word_more", [](PLC *plc, PLCMonitorVariants &set) { addVariables(plc, set, K::Int, 74); }, 2, 0},
        PlanCase{"three_hundred_words", [](PLC *plc, PLCMonitorVariants &set) { addVariables(plc, set, K::Int, 300); },
                 5, 0},
        PlanCase{"wide_values_fill_the_reply_first",
                 [](PLC *plc, PLCMonitorVariants &set) {
                     // Sixteen Ints are 32 bytes, so 40 arrays need 40 * 42 = 1680 bytes of reply
                     // entries but only 560 of request entries. Here the reply decides the split.
                     for (int i = 0; i < 40; ++i)
                         set.vars.push_back(variable(plc, PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 15),
                                                     QStringLiteral("D%1").arg(16 * i)));
                 },
                 2, 0},
        PlanCase{"two_thousand_bits", [](PLC *plc, PLCMonitorVariants &set) { addVariables(plc, set, K::Bool, 2000); },
                 4, 0},
        PlanCase{"bits_and_words_share_a_page",
                 [](PLC *plc, PLCMonitorVariants &set) {
                     addVariables(plc, set, K::Bool, 100);
                     addVariables(plc, set, K::Dint, 20);
                 },
                 1, 0},
        PlanCase{"a_value_larger_than_a_frame",
                 [](PLC *plc, PLCMonitorVariants &set) {
                     set.vars.push_back(
                         variable(plc, PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 599), QStringLiteral("D100")));
                     // The 1200-byte array is left out alone; these two still get their page.
                     addVariables(plc, set, K::Int, 2);
                 },
                 1, 1},
        PlanCase{"seventeen_block_instances",
                 [](PLC *plc, PLCMonitorVariants &set) { addInstances(plc, set.fbInstances, 17, 2, 3); }, 2, 0},
        PlanCase{"instances_of_both_kinds",
                 [](PLC *plc, PLCMonitorVariants &set) {
                     // Sixteen of each kind share a page while seventeen of one kind need two, so
                     // the section limit holds for each kind separately.
                     addInstances(plc, set.fcInstances, 16, 1, 1);
                     addInstances(plc, set.fbInstances, 16, 1, 1);
                 },
                 1, 0},
        PlanCase{"an_instance_larger_than_a_frame",
                 [](PLC *plc, PLCMonitorVariants &set) {
                     // Instances are not split: its 300 Dint members are left out together, and
                     // the small instance after it is still planned.
                     addInstances(plc, set.fbInstances, 1, 2, 300);
                     addInstances(plc, set.fbInstances, 1, 2, 2);
                 },
                 1, 300},
        PlanCase{"a_call_path_longer_than_the_plc_takes",
                 [](PLC *plc, PLCMonitorVariants &set) { addInstances(plc, set.fcInstances, 1, 65, 2); }, 1, 2}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

} // namespace
