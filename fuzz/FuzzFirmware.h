#pragma once

#include "FuzzSupport.h"

#include <firmware/MessageStore.h>
#include <firmware/OsLayer.h>
#include <firmware/PlcStateMachine.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>
#include <vm/program/InstanceMemory.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

// One simulated PLC's firmware on the fuzzing thread: instance memory and
// heap, a VM context and an instance folder as the file root. Made once and
// kept for the whole run.
struct FuzzFirmware {
    QTemporaryDir root;
    PlcInstanceContext instance;
    FirmwareHost host;
    DiagnosisBuffer diagnosis;
    std::unique_ptr<VmContext> ctx;

    static FuzzFirmware &start()
    {
        fuzzQuietApplication();
        static FuzzFirmware *plc = [] {
            auto *made = new FuzzFirmware;
            // Kept for the process's life; only its folder goes at the end.
            std::atexit([] { start().root.remove(); });
            return made;
        }();
        return *plc;
    }

private:
    FuzzFirmware()
    {
        PlcInstanceContext::setCurrent(&instance);
        fsSetRoot(root.path().toUtf8().constData());
        bindDiagnosisBuffer(&diagnosis);
        heapInit();
        ctx = std::make_unique<VmContext>(instance, &host);
    }
};
