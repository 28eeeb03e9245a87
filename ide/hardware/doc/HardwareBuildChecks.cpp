/*
 * Reads the saved hardware settings a build needs from their XML and checks them without a window.
 * readHardwareBuildSettings walks the saved axes, counters and interrupt rows through
 * forEachSavedItem and fills one settings object, using the catalogue limits to decide what counts
 * and in what range. assignedInterruptPrograms and impossibleAxisSettings then work from that
 * object alone, so whatever the reading step leaves empty is passed over by them.
 */
#include "HardwareBuildChecks.h"

#include "HardwareCatalogLimits.h"
#include "HardwareFieldValues.h"

#include <QCoreApplication>
#include <QDomElement>

namespace {

// The value a page field of a sub-frame was saved with: the field's element below the page's, by its name.
std::optional<QString> savedField(const QDomElement &item, const char *page, const char *field)
{
    // A missing page gives a null element whose children are null too, so one test covers both
    // levels. An attribute that is present but empty is still returned, as an empty string.
    const QDomElement pageElement = item.firstChildElement(QLatin1String(page));
    const QDomElement element = pageElement.firstChildElement(QLatin1String(field));
    if (element.isNull() || !element.hasAttribute(QStringLiteral("value")))
        return std::nullopt;
    return element.attribute(QStringLiteral("value"));
}

std::optional<double> savedNumber(const QDomElement &item, const char *page, const char *field)
{
    const std::optional<QString> text = savedField(item, page, field);
    bool ok = false;
    // Without text ok stays false, so a missing field and one that is not a number both end as no
    // value.
    const double value = text ? text->toDouble(&ok) : 0.0;
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A saved velocity of an axis page as its field holds it, in the range of the catalogue parameter it is bound to.
std::optional<double> savedVelocity(const QDomElement &item, const char *field, const HardwareCatalogLimits &limits)
{
    const std::optional<double> saved = savedNumber(item, "HSPulseHWConfForm", field);
    if (!saved)
        return std::nullopt;
    // The field's name is both the saved element's tag and the key of its range; a field the
    // catalogue gives no range falls back to the unbound limits.
    const auto range = limits.pulseRanges.find(QLatin1String(field));
    if (range == limits.pulseRanges.end())
        return fieldValue(*saved, kUnboundVelocityMinimum, kUnboundVelocityMaximum, kVelocityDecimals);
    return fieldValue(*saved, range->second.minimum, range->second.maximum, kVelocityDecimals);
}

} // namespace

// Visits the group's direct children of that name in document order; when the group is missing the
// first element is null and nothing is read.
void forEachSavedItem(const QDomElement &hardware, const char *group, const char *item,
                      const std::function<void(const QDomElement &item)> &read)
{
    const QDomElement groupElement = hardware.firstChildElement(QLatin1String(group));
    for (QDomElement element = groupElement.firstChildElement(QLatin1String(item)); !element.isNull();
         element = element.nextSiblingElement(QLatin1String(item)))
        read(element);
}

HardwareBuildSettings readHardwareBuildSettings(const QDomElement &hardware, const HardwareCatalogLimits &limits,
                                                const std::function<QString(int id)> &programOfId)
{
    HardwareBuildSettings settings;
    forEachSavedItem(hardware, "HSPulse", "highpause_item", [&](const QDomElement &item) {
        HardwareBuildSettings::Axis axis{item.attribute(QStringLiteral("name")),
                                         item.attribute(QStringLiteral("label")), std::nullopt, std::nullopt};
        // Without the CPU's pulse page an axis has no pages.
        if (limits.pulsePages) {
            axis.startVelocity = savedVelocity(item, "start_velociy", limits);
            axis.maxVelocity = savedVelocity(item, "max_verlocity", limits);
        }
        // The two velocities are kept as a pair: if one is missing both are cleared, yet the axis
        // itself is still listed.
        if (!axis.startVelocity || !axis.maxVelocity)
            axis.startVelocity = axis.maxVelocity = std::nullopt;
        settings.axes.push_back(axis);
    });
    forEachSavedItem(hardware, "Hsc", "hsc_item", [&](const QDomElement &item) {
        // The page keeps the bound program's interrupt id, -1 for none.
        bool ok = false;
        // A missing page or field becomes an empty string, which fails to convert and so counts as
        // unbound, like -1. An id of 0 is still looked up.
        const int id = savedField(item, "HscConfig", "inqr_id").value_or(QString()).toInt(&ok);
        settings.counters.push_back(
            {item.attribute(QStringLiteral("name")), ok && id != -1 ? programOfId(id) : QString()});
    });
    forEachSavedItem(hardware, "interrupte_config", "inqr_ctrl", [&](const QDomElement &item) {
        // Rows beyond the CPU's interrupt inputs are dropped: with 4 inputs the fifth saved row is
        // ignored. The return leaves only this callback, so the walk goes on over the remaining
        // items.
        if (int(settings.interruptRows.size()) >= limits.interruptInputs)
            return;
        // A missing or non-numeric enable reads as 0, which leaves the row disabled.
        settings.interruptRows.push_back({item.attribute(QStringLiteral("enable"), QStringLiteral("0")).toInt() > 0,
                                          item.attribute(QStringLiteral("srcup")),
                                          item.attribute(QStringLiteral("srcdown"))});
    });
    return settings;
}

// Names come in order, counters first and then rows, rising before falling; a program assigned
// twice is listed twice.
QStringList assignedInterruptPrograms(const HardwareBuildSettings &settings)
{
    QStringList names;
    for (const HardwareBuildSettings::Counter &counter : settings.counters) {
        if (!counter.interruptProgram.isEmpty())
            names << counter.interruptProgram;
    }
    for (const HardwareBuildSettings::InterruptRow &row : settings.interruptRows) {
        // A disabled row keeps its handler names in the settings, so it has to be skipped here or
        // they would count as assigned.
        if (!row.enabled)
            continue;
        for (const QString &name : {row.risingHandler, row.fallingHandler}) {
            if (!name.isEmpty())
                names << name;
        }
    }
    return names;
}

std::vector<AxisSettingError> impossibleAxisSettings(
    const HardwareBuildSettings &settings,
    const std::function<QString(const HardwareBuildSettings::Axis &axis)> &shownName)
{
    std::vector<AxisSettingError> errors;
    for (const HardwareBuildSettings::Axis &axis : settings.axes) {
        // Both values are tested before they are dereferenced. Equal velocities pass: 500 against
        // 500 is accepted, 501 against 500 is reported.
        if (!axis.startVelocity || !axis.maxVelocity || !(*axis.startVelocity > *axis.maxVelocity))
            continue;
        // The entry carries the axis's saved name, while the text shows whatever shownName returns
        // for it.
        errors.push_back({axis.name, QCoreApplication::translate(
                                         "HSPulseForm", "Error:%1: the start velocity %2 is above the maximum velocity %3")
                                         .arg(shownName(axis))
                                         .arg(*axis.startVelocity)
                                         .arg(*axis.maxVelocity)});
    }
    return errors;
}
