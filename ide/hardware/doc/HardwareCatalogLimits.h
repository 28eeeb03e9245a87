#pragma once

#include <QString>

#include <map>
#include <optional>

class QDomElement;

// What a CPU module's entry in the module catalogue bounds in its saved hardware configuration. The rack reads
// the catalogue through these rules and the configuration's pages take their ranges and rows from the rack, so
// the pages and a saved project read without a window hold the same values.

// A number parameter's range, "AllowedValues" as "minimum..maximum"; 0..0 when the text names no range.
struct CatalogueRange
{
    int minimum = 0;
    int maximum = 0;
};
CatalogueRange catalogueRange(const QString &allowedValues);

// Whether a block of a catalogue module is one of its parameter pages.
bool isCataloguePageBlock(const QString &tag);
// The first parameter page of the module with that menu name, as the rack finds a page by its name; null for none.
QDomElement cataloguePage(const QDomElement &module, const QString &menuName);
// The channels of a parameter page: its "Channel" attribute; one for a page of settings without channels (a
// serial port's), none for a page without parameters.
int catalogueChannelCount(const QDomElement &block);

struct HardwareCatalogLimits
{
    // The axis pages exist only where the CPU has the pulse page; by parameter name, each of its ranges.
    bool pulsePages = false;
    std::map<QString, CatalogueRange> pulseRanges;
    // The interrupt rows, one for each input of the CPU's interrupt page.
    int interruptInputs = 0;
};
// From the CPU module's catalogue entry; a null entry has no pages.
HardwareCatalogLimits hardwareCatalogLimits(const QDomElement &cpuModule);

// A saved value as a number field holds it: rounded to the field's decimals, then kept in its range.
double fieldValue(double value, double minimum, double maximum, int decimals);
