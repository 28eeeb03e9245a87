#include "HmiRenderer.h"

#include "HmiPaintCtx.h"
#include "HmiPreviewHost.h"

#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/render/HmiRenderers.h>

#include <QHash>

namespace {

QHash<QString, const HmiRenderer *> &registry()
{
    static QHash<QString, const HmiRenderer *> map;
    return map;
}

const QHash<QString, QString> &typeTable()
{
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

HmiRenderer::~HmiRenderer() = default;

QPainterPath HmiRenderer::shape(const HmiElement &element) const
{
    QPainterPath path;
    path.addRect(0, 0, element.w, element.h);
    return path;
}

bool HmiRenderer::capturesPreviewDrag() const
{
    return false;
}

bool HmiRenderer::previewDrag(const HmiPaintCtx &, const QPointF &, QString *, QString *) const
{
    return false;
}

bool HmiRenderer::previewInteract(HmiPreviewHost &host, const HmiElement &, const QPointF &) const
{
    host.runPressClick();
    return true;
}

void HmiRenderer::seedNewElement(HmiElement *) const {}

bool HmiRenderer::hasClickActions() const
{
    return false;
}

QString HmiRenderer::defaultClickCmd(const HmiElement &) const
{
    return QString();
}

bool HmiRenderer::canEditText() const
{
    return false;
}

bool HmiRenderer::needsLiveTick() const
{
    return false;
}

bool HmiRenderer::samplesTrendHistory() const
{
    return false;
}

bool HmiRenderer::hasAlarmViewProp() const
{
    return false;
}

bool HmiRenderer::checksNavTargets() const
{
    return false;
}

void hmiEnsureBuiltinRenderers()
{
    static bool started = false;
    if (started)
        return;
    // Set first, so that look-ups made while registering do not start again.
    started = true;
    hmiRegisterButtonRenderers();
    hmiRegisterBasicRenderers();
    hmiRegisterControlRenderers();
    hmiRegisterPanelRenderers();
}

void HmiRendererRegistry::add(const QString &id, const HmiRenderer *renderer)
{
    if (id.isEmpty() || !renderer)
        return;
    registry().insert(id, renderer);
}

const HmiRenderer *HmiRendererRegistry::find(const QString &id)
{
    hmiEnsureBuiltinRenderers();
    if (id.isEmpty())
        return nullptr;
    return registry().value(id, nullptr);
}

QString hmiRendererId(const HmiComponentInfo *info, const HmiElement &element)
{
    if (info && !info->renderer.isEmpty())
        return info->renderer;
    if (info && info->kind.compare(QLatin1String("symbol"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("svg");
    return typeTable().value(element.type);
}

const HmiRenderer *hmiFindRenderer(const HmiComponentInfo *info, const HmiElement &element)
{
    return HmiRendererRegistry::find(hmiRendererId(info, element));
}

bool hmiPreviewToggleActive(HmiPreviewHost &host, const HmiElement &)
{
    host.runPressClick();
    return true;
}
