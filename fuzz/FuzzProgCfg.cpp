// The program configuration "ProgCfg" as a download leaves it, read by the
// loader into the program model of one simulated PLC.
#include "FuzzFirmware.h"

#include <firmware/ConfigLoader.h>
#include <firmware/LocalBusConfig.h>
#include <firmware/RetainedImage.h>
#include <firmware/StoredFiles.h>

namespace {
FuzzFirmware *g_plc = nullptr;
RetainedImage *g_retained = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_plc = &FuzzFirmware::start();
    g_retained = new RetainedImage;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!storeDeviceFile("ProgCfg", fuzzBytes(data, size)))
        return 0;
    ConfigLoader loader(g_plc->ctx.get());
    LocalBusConfig localBus;
    loader.localBus = &localBus;
    loader.retained = g_retained;
    (void)loader.parsingProgramConfig();
    return 0;
}
