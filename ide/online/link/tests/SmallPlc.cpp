/*
 * Builds a PLC model by hand with two device areas, M and D, loading no device list itself.
 */
#include "SmallPlc.h"

#include <plcmodel/PlcHostServices.h>

std::unique_ptr<PLC> smallPlc()
{
    // Discards notifications while the model is built; the reset below ends that, so set other
    // host services after this call.
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    auto plc = std::make_unique<PLC>(nullptr, "QV", "QV-1616", 1);
    auto *m = new DeviceArea;
    m->name = "M";
    m->length = 2048;
    m->startAddresses["StartAdd"] = 0x100;
    auto *d = new DeviceArea;
    d->name = "D";
    d->length = 8000;
    d->startAddresses["StartAdd"] = 0x2000;
    plc->areas = {m, d};
    PlcHostServices::reset();
    return plc;
}
