#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class QDomElement;

// The pins the axes and counters of a hardware configuration select, and the warnings the build gives where
// two of them select one pin. The configuration frame gives the selectors from its pages; a saved project
// reads them from the frame's "hardware" element with the CPU's catalogue entry.

// An entry of a catalogue value table: its text (a pin's name) and the value saved for it.
struct CatalogueValueItem
{
    QString text;
    int value = 0;
};
// The entries of the value table of that id that a parameter's "AllowedValues" ("low..high" or "a,b,c")
// lets it take, in the table's order; none for any other form.
std::vector<CatalogueValueItem> catalogueValueItems(const QDomElement &valueList, const QString &tableId,
                                                    const QString &allowedValues);

// What a pin selector offers, from the catalogue parameter its page binds it to: the entries by value, as
// the page lists them, and the value a new page selects.
struct PinChoices
{
    std::vector<CatalogueValueItem> entries;
    int defaultValue = 0;
};
// The pin selectors' choices of the CPU's axis pages and counter page, by parameter name in lower case (a
// page binds a field to the first parameter of its name, in any case); a CPU without the page has no axes
// or counters of that kind.
struct HardwarePinCatalogue
{
    bool axisPages = false;
    bool counterPages = false;
    std::map<QString, PinChoices> axis;
    std::map<QString, PinChoices> counter;
};
HardwarePinCatalogue hardwarePinCatalogue(const QDomElement &cpuModule, const QDomElement &valueList);

// A pin field of an axis's or counter's page: the page, the catalogue parameter it binds and the tip the
// page shows on it (none on the counter's), in the page's translation context.
struct PinField
{
    const char *page;
    const char *field;
    const char *tip;
};
// An axis's pin fields in the order its pages bind them.
const std::vector<PinField> &axisPinFields();
// The tip an axis page shows on its pin field; empty for any other field.
QString axisPinTip(const char *field);

// The fields whose selectors share one set of pins: the outputs, and the inputs.
const QList<QStringList> &pinRoleGroups();
// Whether the field is of one of those groups.
bool isPinField(const QString &field);

// A pin selector as the check reads it: its field, whether it selects an entry, that entry's value and
// text, and what a warning calls it (its page's tip, else its field's name in words).
struct PinSelector
{
    QString field;
    bool chosen = false;
    int pin = 0;
    QString pinName;
    QString parameter;
};
// The name a warning gives a selector's parameter: its tip, or its field's name with spaces for a field
// without one.
QString pinParameterName(const QString &tip, const QString &field);

// An axis or counter with the pin selectors of its pages, in their order.
struct PinUser
{
    QString name;
    std::vector<PinSelector> selectors;
};

// The axes, then the counters, of a saved "hardware" element with their selectors as the pages hold them
// once the frame has opened it: a saved value the catalogue lists, else nothing selected; a field not saved
// at its default; a counter's inputs those of its operating phase, its second clock the pin after its first.
// A selector that offers no entry takes no part.
std::vector<PinUser> readPinUsers(const QDomElement &hardware, const HardwarePinCatalogue &catalogue);

// Where two selectors of one group select the same pin (not "none"): for each user and each of its
// selectors whether it does, and each user's warnings ("Warning: parameter '…' value '…' is conflict"), the
// outputs' first, a selector named once for each other one it shares its pin with when it came first.
struct PinConflicts
{
    std::vector<std::vector<bool>> conflicting;
    std::vector<QStringList> warnings;
};
PinConflicts pinConflicts(const std::vector<PinUser> &users);

// Whether an entry of a selector stands for no pin.
bool isNoPin(int value, const QString &text);
