#pragma once

#include <firmware/MessageStore.h>
#include <firmware/tests/FirmwareFixture.h>
#include <shell/ModuleBinding.h>

// A simulated PLC on the test thread with the binding its modules get: its
// memory, its message store and its firmware state.
class ModuleTest : public FirmwareTest
{
protected:
    void SetUp() override
    {
        FirmwareTest::SetUp();
        bindMessageStore(&store);
        bindDiagnosisBuffer(&store.diagnosis());
        binding.memory = PlcInstanceContext::current()->memory;
        binding.store = &store;
        binding.firmware = ctx.get();
        binding.instanceName = "PLC_A";
    }
    void TearDown() override
    {
        bindMessageStore(nullptr);
        bindDiagnosisBuffer(nullptr);
        FirmwareTest::TearDown();
    }

    MessageStore store;
    ModuleBinding binding;
};
