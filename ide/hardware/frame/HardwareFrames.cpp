/*
 * Routes the project's commands to the hardware configuration frame. Each handler receives a plain
 * Framebase and casts it, so a frame of another class, or null, is left alone and gets a neutral
 * answer. The handlers go in before the factory is set, so the first frame it makes finds its
 * commands ready.
 */
#include "HardwareFrames.h"

#include "Hardwareconfig.h"

#include <frames/commands/HardwareFrameCommands.h>
#include <project/PLC_Project.h>

void registerHardwareFrameCommands()
{
    // The initialiser of a function static runs on the first call only, so a second call adds no
    // second set of handlers.
    static const bool registered = [] {
        using namespace IdeCommands;
        hardwareIsConfigFrame.registerHandler(
            [](Framebase *frame) { return qobject_cast<Hardwareconfig *>(frame) != nullptr; });
        hardwareTreeMenu.registerHandler([](Framebase *frame) {
            if (auto *hardware = qobject_cast<Hardwareconfig *>(frame))
                hardware->hardwareItemMenu();
        });
        hardwareAttachTreeItem.registerHandler([](Framebase *frame, QTreeWidgetItem *item) {
            if (auto *hardware = qobject_cast<Hardwareconfig *>(frame))
                hardware->attachTreeItem(item);
        });
        hardwareNewInterrupt.registerHandler([](Framebase *frame) {
            if (auto *hardware = qobject_cast<Hardwareconfig *>(frame))
                hardware->newInterrupt();
        });
        // nullopt means the frame is not a hardware frame, which differs from a hardware frame
        // whose data is empty.
        hardwareConfigData.registerHandler([](Framebase *frame) -> std::optional<QByteArray> {
            auto *hardware = qobject_cast<Hardwareconfig *>(frame);
            return hardware ? std::optional<QByteArray>(hardware->configData()) : std::nullopt;
        });
        return true;
    }();
    (void)registered;
}

void installHardwareFrames()
{
    registerHardwareFrameCommands();
    PLC_Project::setStandardFrameFactory(QStringLiteral("Hardwareconfig"),
                                         [](PLC_Project *plc) { return new Hardwareconfig(plc); });
}
