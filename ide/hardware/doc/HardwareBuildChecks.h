#pragma once

#include "HardwarePins.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QDomElement;
struct HardwareCatalogLimits;

// The section the hardware configuration of every PLC sends, which the program configuration names.
inline const QString kHardwareSection = QStringLiteral("HARD");

// What the build reads of a PLC's hardware configuration: its pulse axes' velocities, the interrupt program
// each counter is bound to, the interrupt rows' handlers and the pins the axes and counters select. The
// configuration frame gives it from its pages; a saved project from the frame's "hardware" element.
struct HardwareBuildSettings
{
    struct Axis
    {
        QString name;
        QString label;
        // Both set where the axis has its hardware page.
        std::optional<double> startVelocity;
        std::optional<double> maxVelocity;
    };
    struct Counter
    {
        QString name;
        QString interruptProgram; // empty when the counter calls none
    };
    struct InterruptRow
    {
        bool enabled = false;
        QString risingHandler;
        QString fallingHandler;
    };

    std::vector<Axis> axes;
    std::vector<Counter> counters;
    std::vector<InterruptRow> interruptRows;
    // The axes and counters with their pin selectors, which the build warns of where two share a pin.
    std::vector<PinUser> pinUsers;
};

// Each sub-frame element of one group of a saved "hardware" element (its axes "HSPulse"/"highpause_item", its
// counters "Hsc"/"hsc_item", its interrupt rows), in their order.
void forEachSavedItem(const QDomElement &hardware, const char *group, const char *item,
                      const std::function<void(const QDomElement &item)> &read);

// The settings the "hardware" element of a saved configuration holds; programOfId names the interrupt program
// of an interrupt id (empty for none). What is missing or unreadable is left out, as the frame's open leaves it;
// as in the frame, the velocities are taken as their fields hold them and the rows are as many as the CPU's
// interrupt inputs, both from the CPU's catalogue entry. The pin users are read apart (readPinUsers), with the
// catalogue's value tables.
HardwareBuildSettings readHardwareBuildSettings(const QDomElement &hardware, const HardwareCatalogLimits &limits,
                                                const std::function<QString(int id)> &programOfId);

// The handler programs the counters and the enabled interrupt rows name, the counters first.
QStringList assignedInterruptPrograms(const HardwareBuildSettings &settings);

// One axis whose settings no drive can follow: the axis and the build error that names it.
struct AxisSettingError
{
    QString axisName;
    QString text;
};

// The axes whose start velocity is above their maximum, each named as shownName shows it.
std::vector<AxisSettingError> impossibleAxisSettings(
    const HardwareBuildSettings &settings,
    const std::function<QString(const HardwareBuildSettings::Axis &axis)> &shownName);
