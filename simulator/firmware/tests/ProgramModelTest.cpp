#include "FirmwareFixture.h"

#include "ProgramModel.h"

#include <core/Operands.h>

TEST_F(FirmwareTest, DescriptorsAreInternedAndCounted)
{
    VarDescriptor *a = internVarDescriptor(IecKind::Int, 16, false, 3, "0A,00", false);
    VarDescriptor *b = internVarDescriptor(IecKind::Int, 16, false, 3, "0A,00", false);
    VarDescriptor *c = internVarDescriptor(IecKind::Int, 16, false, 3, "0B,00", false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->useCount, 2);
    releaseVarDescriptor(b);
    EXPECT_EQ(a->useCount, 1);
    ProgramVariable *v = createProgramVariable(a);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(plcIsInstanceMemory(v->value));
    EXPECT_EQ(v->readU16(0), 10);         // the default value
    EXPECT_EQ(v->readU32(2), 0u);         // does not fit the 2 bytes
    releaseProgramVariable(v);
    releaseVarDescriptor(a);
    releaseVarDescriptor(c);
}

TEST_F(FirmwareTest, VariablesPastThePoolComeFromTheInstanceHeap)
{
    VarDescriptor *d = internVarDescriptor(IecKind::Byte, 8, false, 3, nullptr, false);
    std::vector<ProgramVariable *> variables;
    const int free = 2000 - variablePoolInUse();
    for (int i = 0; i < free; ++i)
        variables.push_back(createProgramVariable(d));
    auto heapBlocks = [] {
        const InstanceHeapStats s = heapStats();
        quint64 used = s.regionBytesInUse;
        for (int n : s.poolBlocksInUse)
            used += quint64(n);
        return used;
    };
    const quint64 before = heapBlocks();
    ProgramVariable *extra = createProgramVariable(d);
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->fromHeap);
    EXPECT_TRUE(plcIsInstanceMemory(extra));
    EXPECT_GT(heapBlocks(), before);
    releaseProgramVariable(extra);
    EXPECT_EQ(heapBlocks(), before);
    for (ProgramVariable *v : variables)
        releaseProgramVariable(v);
    releaseVarDescriptor(d);
}

TEST_F(FirmwareTest, DeviceMappedBoolReadsAndWritesItsBit)
{
    VarDescriptor *d = internVarDescriptor(IecKind::Bool, 1, false, 5, nullptr, false);
    ProgramVariable *v = createProgramVariable(d);
    bindAddress(v, 4352 + 5);  // M5
    EXPECT_EQ(v->value, plcBitMemory() + 544);
    EXPECT_EQ(v->bitPosition, 5);
    const quint8 on = 1;
    ASSERT_TRUE(v->writeValueBytes(&on, 1));
    EXPECT_TRUE(plcBitTest(Code::M(5)));
    EXPECT_EQ(v->readValueBytes(), QByteArray(1, '\1'));
    EXPECT_EQ(variableBitAddress(v), 4352 + 5);
    releaseProgramVariable(v);
    releaseVarDescriptor(d);
}

TEST_F(FirmwareTest, InstanceRecordsNeedADefinedType)
{
    EXPECT_EQ(createFbInstanceRecord(*ctx, 7, 1), nullptr);
    EXPECT_TRUE(ctx->fbInstances.isEmpty());
    EXPECT_EQ(defineFbType(*ctx, "bad", 0), nullptr);
    FbDefinition *type = defineFbType(*ctx, "Motor", 7);
    ASSERT_NE(type, nullptr);
    type->members.append(internVarDescriptor(IecKind::Int, 16, false, 3, "05,00", false));
    type->members.append(internVarDescriptor(IecKind::Bool, 1, true, 3, nullptr, false));
    FbInstance *record = createFbInstanceRecord(*ctx, 7, 3);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->variables.size(), 2);
    EXPECT_EQ(record->variables[0]->mutex, record->mutex);
    EXPECT_EQ(record->variables[0]->readU16(0), 5);

    PouNode *parent = createPouNode(record, {1});
    PouNode *child = createPouNode(nullptr, {1, 2});
    addPouNode(*ctx, parent);
    addPouNode(*ctx, child);
    linkPouNodes(*ctx);
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(findPouNode(*ctx, {1, 2}), child);
    EXPECT_EQ(findPouVariable(*ctx, 1), parent);
}
