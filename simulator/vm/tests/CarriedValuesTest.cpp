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
    // A block "Counter" of INT variables with these names and instances of it, as a configuration lays them out.
    void build(const std::vector<const char *> &members, const std::vector<Instance> &instances)
    {
        releaseProgramModel(*ctx);
        FbDefinition *type = defineFbType(*ctx, "Counter", 1);
        for (const char *member : members) {
            type->members.append(internVarDescriptor(IecKind::Int, 16, false, 0, nullptr, false));
            type->memberNames.append(member);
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
