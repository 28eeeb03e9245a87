/*
 * Maps an element to the string id of its renderer and answers two yes/no questions about such
 * ids. The id comes from the catalogue entry if that settles it, otherwise from a fixed table
 * keyed by element type; the two predicates compare the resulting id, not the type.
 */
#include "HmiRendererIds.h"

#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/model/HmiModel.h>

#include <QHash>

namespace {

const QHash<QString, QString> &typeTable()
{
    // Built on the first call and only read afterwards.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        const char *const lowered[] = {
            "Rectangle", "Ellipse", "Line", "Arrow", "Triangle", "Polyline", "Polygon", "Pipe", "Label",
            "EnumText", "Clock", "AnalogClock", "MovingText", "Image", "Scene", "Arc", "Lamp", "Switch",
            "CheckBox", "ToggleButton", "Numeric", "Stepper", "Led", "Input", "StringInput", "Roller", "Slider",
            "Bar", "ProgressBar", "ValueStick", "Gauge", "Jar", "Button", "Hotspot", "GroupBox", "TextArea",
            "ListView", "Calendar", "QrCode", "Barcode", "AlarmBanner", "AlarmTable", "Table", "Trend", "Chart",
            "AuditLog", "MenuBar"};
        for (const char *type : lowered)
            t.insert(QLatin1String(type), QStringLiteral("builtin:") + QString::fromLatin1(type).toLower());
        // Types whose id is not their own name in lower case; NavButton, for example, shares
        // "builtin:button" with Button. A type listed in both arrays would take its id from this
        // one, as a later insert replaces the earlier.
        const char *const other[][2] = {
            {"Gif", "image"},          {"RadioButton", "radio"},    {"ComboBox", "combo"},
            {"NavButton", "button"},   {"BackButton", "button"},    {"ImageButton", "button"},
            {"RecipePanel", "recipe"}, {"LoginPanel", "login"}};
        for (const auto &pair : other)
            t.insert(QLatin1String(pair[0]), QStringLiteral("builtin:") + QLatin1String(pair[1]));
        return t;
    }();
    return table;
}

} // namespace

QString hmiRendererId(const HmiComponentInfo *info, const HmiElement &element)
{
    // Tested before the kind, so a symbol that names a renderer keeps it.
    if (info && !info->renderer.isEmpty())
        return info->renderer;
    if (info && info->kind.compare(QLatin1String("symbol"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("svg");
    // Case-sensitive, unlike the kind above: "Gif" gives "builtin:image", while "gif" or an
    // unknown type gives an empty string.
    return typeTable().value(element.type);
}

bool hmiRendererChecksNavTargets(const QString &rendererId)
{
    // Must match what the table makes of "MenuBar"; a catalogue entry naming this id also counts.
    return rendererId == QLatin1String("builtin:menubar");
}

bool hmiRendererSamplesTrendHistory(const QString &rendererId)
{
    return rendererId == QLatin1String("builtin:trend");
}
