#include "VmFixture.h"

#include <vm/program/CarriedValues.h>
#include <vm/program/ProgramModel.h>

#include <utility>
#include <vector>

namespace {

struct Instance
{
    const char *name;
    quint16 number;
};

class CarriedValuesTest : public VmFixture
{
protected:
    // A block "Counter" of variables with these names (INT, or of the kinds given in turn) and instances of
    // it, as a configuration lays them out.
    void build(const std::vector<const char *> &members, const std::vector<Instance> &instances,
               const std::vector<int> &kinds = {})
    {
        releaseProgramModel(*ctx);
        FbDefinition *type = defineFbType(*ctx, "Counter", 1);
        for (size_t i = 0; i < members.size(); ++i) {
            const int kind = i < kinds.size() ? kinds[i] : int(IecKind::Int);
            type->members.append(
                internVarDescriptor(kind, quint32(IecKind::traits(kind).bits), false, 0, nullptr, false));
            type->memberNames.append(members[i]);
        }
        for (const Instance &instance : instances) {
            PouNode *node = createPouNode(createFbInstanceRecord(*ctx, 1, instance.number), {instance.number});
            node->name = instance.name;
            addPouNode(*ctx, node);
        }
    }

    ProgramVariable *variable(quint16 number, int member) const
    {
        return findPouNode(*ctx, {number})->instanceInUse->variables[member];
    }
    qint16 valueOf(quint16 number, int member) const
    {
        qint64 v = 0;
        variable(number, member)->readAs(&v, IecKind::Int);
        return qint16(v);
    }
    void set(quint16 number, int member, qint16 value)
    {
        const qint64 v = value;
        variable(number, member)->writeAs(&v, IecKind::Int);
    }
};

} // namespace

// The values follow their instance's name and their own, not the numbers of a layout: instances
// renumbered and a variable put in front of the others keep them, the new one starts at 0.
TEST_F(CarriedValuesTest, ValuesFollowTheirNamesIntoTheNewLayout)
{
    build({"cnt", "ver"}, {{"a", 1}, {"b", 2}});
    set(1, 0, 11);
    set(1, 1, 12);
    set(2, 0, 21);
    const CarriedValues carried = CarriedValues::take(*ctx);
    build({"extra", "ver", "cnt"}, {{"b", 1}, {"a", 2}});
    EXPECT_EQ(carried.giveTo(*ctx), 4);
    EXPECT_EQ(valueOf(2, 2), 11);
    EXPECT_EQ(valueOf(2, 1), 12);
    EXPECT_EQ(valueOf(1, 2), 21);
    EXPECT_EQ(valueOf(1, 0), 0);
}

// Instances the configuration leaves unnamed stand at one place: none is given another's value.
TEST_F(CarriedValuesTest, UnnamedInstancesCarryNothing)
{
    build({"cnt"}, {{"", 1}, {"", 2}});
    set(1, 0, 11);
    set(2, 0, 21);
    const CarriedValues carried = CarriedValues::take(*ctx);
    build({"cnt"}, {{"", 1}, {"", 2}});
    EXPECT_EQ(carried.giveTo(*ctx), 0);
    EXPECT_EQ(valueOf(1, 0), 0);
    EXPECT_EQ(valueOf(2, 0), 0);
}

// A variable retyped to another type of its width (an INT into a UINT, a DINT into a REAL, a WORD
// into an INT) starts from its initial value: its bits would read as another value there. The
// one whose type stayed keeps its value.
TEST_F(CarriedValuesTest, AVariableRetypedToAnotherKindOfItsWidthStartsAgain)
{
    const std::vector<std::pair<int, int>> retypings = {
        {IecKind::Int, IecKind::Uint}, {IecKind::Dint, IecKind::Real}, {IecKind::Word, IecKind::Int}};
    for (const auto &[before, after] : retypings) {
        SCOPED_TRACE(std::to_string(before) + " into " + std::to_string(after));
        build({"sign", "cnt"}, {{"a", 1}}, {before, IecKind::Int});
        const qint64 minusOne = -1;
        variable(1, 0)->writeAs(&minusOne, IecKind::Dint);
        set(1, 1, 7);
        const CarriedValues carried = CarriedValues::take(*ctx);
        build({"sign", "cnt"}, {{"a", 1}}, {after, IecKind::Int});
        EXPECT_EQ(carried.giveTo(*ctx), 1);
        qint64 value = 1;
        variable(1, 0)->readAs(&value, IecKind::Dint);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(valueOf(1, 1), 7);
    }
}
