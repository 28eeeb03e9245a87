/*
 * Counts the configured axis and counter frames and gathers the port names they hold into one set,
 * reading both the forms' pin selectors and the CPU module's menu values. A null hardware pointer
 * gives zero or an empty set.
 */
#include "PulsePortInventory.h"

#include "Hardwareconfig.h"

#include <hardware/proposal/HardwareDialogOps.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>

int existingAxisCount(const Hardwareconfig *hardware)
{
    // Without the group item the count is 0 and the frames are not asked for.
    return hardware && hardware->pulseGroupItem ? hardware->axisFrames().size() : 0;
}

int existingCounterCount(const Hardwareconfig *hardware)
{
    return hardware && hardware->counterGroupItem ? hardware->counterFrames().size() : 0;
}

QSet<QString> pulsePortsInUse(const Hardwareconfig *hardware)
{
    QSet<QString> ports;
    if (!hardware)
        return ports;
    Module *cpu = hardware->cpuModule();
    const menubase *pulses = cpu ? cpu->findMenu(QStringLiteral("Pulse_config")) : nullptr;
    const menubase *counters = cpu ? cpu->findMenu(QStringLiteral("pulsecount_config")) : nullptr;
    for (HSPulseForm *axis : hardware->axisFrames()) {
        collectSelectedPortNames(ports, axis->pinCombos());
        // The menu is read at the frame's own index, so channels without a frame add no port.
        addMenuChannelPorts(pulses, axis->axisIndex(), &ports);
    }
    for (HSCForm *counter : hardware->counterFrames()) {
        collectSelectedPortNames(ports, counter->pinCombos());
        addMenuChannelPorts(counters, counter->channelIndex(), &ports);
    }
    return ports;
}
