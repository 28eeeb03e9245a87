#include "FirmwareFixture.h"

#include <vm/program/ProgramModel.h>
#include <firmware/RetainedImage.h>

#include <vm/core/Operands.h>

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

// The program writes in the instance memory: a variable object past the
// pool (pointers of the host) stays out of it.
TEST_F(FirmwareTest, VariablesPastThePoolStayOutOfTheInstanceMemory)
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
    EXPECT_FALSE(plcIsInstanceMemory(extra));
    releaseProgramVariable(extra);
    EXPECT_EQ(heapBlocks(), before);
    for (ProgramVariable *v : variables)
        releaseProgramVariable(v);
    releaseVarDescriptor(d);
}

// A pointer's value is an address of the instance memory, past 16 bits: written whole, by its
// kind and as its raw bytes.
TEST_F(FirmwareTest, APointerVariableHoldsItsWholeAddress)
{
    VarDescriptor *d = internVarDescriptor(IecKind::Pointer, 32, false, 0, nullptr, false);
    ProgramVariable *v = createProgramVariable(d);
    ASSERT_NE(v, nullptr);
    const quint32 address = 228384;
    v->writeAs(&address, IecKind::Pointer);
    EXPECT_EQ(v->readU32(0), address);
    const quint32 other = 213096;
    ASSERT_TRUE(v->writeRaw(reinterpret_cast<const quint8 *>(&other), 4));
    EXPECT_EQ(v->readU32(0), other);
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

TEST_F(FirmwareTest, RetainedBoolsPackFromBitOneAndOthersFollowOnWholeBytes)
{
    VarDescriptor *word = internVarDescriptor(IecKind::Int, 16, true, 3, "34,12", false);
    VarDescriptor *plain = internVarDescriptor(IecKind::Int, 16, false, 3, nullptr, false);
    for (int i = 0; i < 9; ++i)  // one interned descriptor, counted once per variable
        ctx->programVariables.append(createProgramVariable(internVarDescriptor(IecKind::Bool, 1, true, 3, nullptr, false)));
    ctx->programVariables.append(createProgramVariable(word));
    ctx->programVariables.append(createProgramVariable(plain));
    RetainedImage image;
    EXPECT_EQ(image.assignStorage(*ctx), 4u);
    EXPECT_EQ(ctx->programVariables[0]->retainedBit, 1);
    EXPECT_EQ(ctx->programVariables[6]->retainedBit, 7);
    EXPECT_EQ(ctx->programVariables[7]->retainedOffset, 1);
    EXPECT_EQ(ctx->programVariables[8]->retainedBit, 1);
    EXPECT_EQ(ctx->programVariables[9]->retainedOffset, 2);
    EXPECT_FALSE(ctx->programVariables[10]->hasRetainedPlace);

    const quint8 on = 1;
    ASSERT_TRUE(ctx->programVariables[8]->writeValueBytes(&on, 1));
    plcBitSet(Device::SM_Running);
    image.save(*ctx);
    EXPECT_EQ(quint8(image.bytes()[0]), 0x01);  // the run flag
    EXPECT_EQ(quint8(image.bytes()[1]), 0x02);
    EXPECT_EQ(image.bytes().mid(2, 2), QByteArray("\x34\x12", 2));
}

TEST_F(FirmwareTest, BindingAnotherInstanceMemoryIsUndoneByTheUnbind)
{
    auto other = std::make_unique<PlcInstanceContext>();
    quint8 *own = plcDataMemory();
    plcBindMemory(other->memory, other->memory);
    EXPECT_EQ(plcBitMemory(), other->memory);
    EXPECT_EQ(plcDataMemory(), other->memory);
    plcBitSet(Code::M(1));
    plcBindMemory(nullptr, nullptr);
    EXPECT_EQ(plcDataMemory(), own);
    EXPECT_FALSE(plcBitTest(Code::M(1)));
    EXPECT_EQ((other->memory[544] >> 1) & 1, 1);
}
