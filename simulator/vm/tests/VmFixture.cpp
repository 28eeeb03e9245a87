/*
 * Sets up a complete VM instance for each test, feeds it hand-assembled code words and checks the
 * errors it reports. The host records calls for the tests and answers protection queries from
 * lists they fill in.
 */
#include "VmFixture.h"

#include <firmware/ModuleImage.h>
#include <vm/program/InstanceMemory.h>
#include <firmware/ProgramImage.h>

#include <algorithm>

// Gives 1 for a listed bit and -1 for any other, so a test protects a device by adding its
// address.
int TestHost::systemBitFlags(quint16 bitAddress) const
{
    return std::count(protectedBits.begin(), protectedBits.end(), bitAddress) ? 1 : -1;
}

int TestHost::systemWordFlags(quint32 wordIndex) const
{
    return std::count(protectedWords.begin(), protectedWords.end(), wordIndex) ? 1 : -1;
}

bool testsPredecode()
{
    // The mere presence of the variable counts; its value is not read.
    return !qEnvironmentVariableIsSet("QUORVANTIS_VM_RUNTIME_DECODE");
}

VmFixture::VmFixture()
    : instance(std::make_unique<PlcInstanceContext>())
{
    // The instance must be current before the heap and the context are set up; the destructor goes
    // the opposite way.
    PlcInstanceContext::setCurrent(instance.get());
    heapInit();
    ctx = std::make_unique<VmContext>(*instance, &host);
    ctx->state = PlcRun;
    ctx->predecode = testsPredecode();
}

VmFixture::~VmFixture()
{
    releaseProgram(*ctx);
    ctx.reset();
    heapRelease(instance->memory);
    PlcInstanceContext::setCurrent(nullptr);
}

void VmFixture::load(const Asm::Program &program)
{
    load(program.words());
}

void VmFixture::load(const Asm::Words &words)
{
    std::copy(words.begin(), words.end(), ctx->programBufferA);
    ctx->setProgram(ctx->programBufferA);
}

void VmFixture::scan(int count)
{
    // Stops early once a scan takes the VM out of Run.
    for (int i = 0; i < count && ctx->state == PlcRun; ++i)
        vmRunScan(*ctx, ctx->programBegin);
}

void VmFixture::expectOperandError(quint16 code)
{
    // A fatal check, because the next lines read element 0.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].bit, Device::SM_OperandError);
    EXPECT_EQ(host.errors[0].code, code);
    EXPECT_TRUE(plcBitTest(Device::SM_OperandError));
    // The SD word holds the code without its top bit.
    EXPECT_EQ(sdWord(Device::SD_ErrorCode), code & 0x7FFF);
}

// The module images are the firmware's, as on the device.
void TestHost::copyInputImages(VmContext &ctx)
{
    ::copyInputImages(ctx);
}

void TestHost::copyOutputImages(VmContext &ctx)
{
    ++outputCopies;
    ::copyOutputImages(ctx);
}
