/*
 * Turns a CPU module's catalogue element into the bounds its saved hardware settings are held to.
 * hardwareCatalogLimits finds the pulse and interrupt pages by menu name, keys the pulse ranges by
 * lower-case parameter name and counts the interrupt rows. A missing page ends as no ranges or no
 * rows, not as an error.
 */
#include "HardwareCatalogLimits.h"

#include <QDomElement>
#include <QDomNodeList>
#include <QStringList>

#include <algorithm>

CatalogueRange catalogueRange(const QString &allowedValues)
{
    // "0..100" gives 0 to 100, while "1,2,3" stays one piece and falls to 0..0; a bound that is no
    // integer reads as 0.
    const QStringList bounds = allowedValues.split(QStringLiteral(".."));
    if (bounds.size() < 2)
        return {};
    return {bounds.at(0).toInt(), bounds.at(1).toInt()};
}

bool isCataloguePageBlock(const QString &tag)
{
    return tag == QLatin1String("General") || tag == QLatin1String("highpluse") || tag == QLatin1String("pulsecount")
           || tag == QLatin1String("Interrupt");
}

QDomElement cataloguePage(const QDomElement &module, const QString &menuName)
{
    for (QDomElement block = module.firstChildElement(); !block.isNull(); block = block.nextSiblingElement()) {
        if (isCataloguePageBlock(block.tagName()) && block.attribute(QStringLiteral("menuname")) == menuName)
            return block;
    }
    return QDomElement();
}

int catalogueChannelCount(const QDomElement &block)
{
    if (block.hasAttribute(QStringLiteral("Channel")))
        return block.attribute(QStringLiteral("Channel")).toInt();
    return block.elementsByTagName(QStringLiteral("Parameter")).isEmpty() ? 0 : 1;
}

HardwareCatalogLimits hardwareCatalogLimits(const QDomElement &cpuModule)
{
    HardwareCatalogLimits limits;
    const QDomElement pulses = cataloguePage(cpuModule, QStringLiteral("Pulse_config"));
    limits.pulsePages = !pulses.isNull();
    const QDomNodeList parameters = pulses.elementsByTagName(QStringLiteral("Parameter"));
    for (int i = 0; i < parameters.count(); ++i) {
        const QDomElement parameter = parameters.item(i).toElement();
        // A page binds its field to the first parameter of its name, in any case; one with a value table has no range.
        const QString name = parameter.attribute(QStringLiteral("ParameterName")).toLower();
        const bool table = !parameter.attribute(QStringLiteral("ValueItemTarget")).isEmpty();
        // emplace leaves an existing key alone, which is what makes the first parameter of a name
        // win.
        limits.pulseRanges.emplace(
            name, table ? CatalogueRange{} : catalogueRange(parameter.attribute(QStringLiteral("AllowedValues"))));
    }
    const QDomElement interrupts = cataloguePage(cpuModule, QStringLiteral("interrupt_config"));
    // The lower bound of 0 keeps a negative "Channel" from becoming a negative row count.
    limits.interruptInputs = interrupts.isNull() ? 0 : std::max(0, catalogueChannelCount(interrupts));
    return limits;
}

double fieldValue(double value, double minimum, double maximum, int decimals)
{
    // Rounding comes before the range: with two decimals and 0..100, 123.456 becomes 123.46 and
    // then 100.
    const double rounded = QString::number(value, 'f', decimals).toDouble();
    // A range whose maximum is below its minimum takes its minimum only.
    return std::min(std::max(rounded, minimum), std::max(minimum, maximum));
}
