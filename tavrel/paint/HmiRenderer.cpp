/*
 * Keeps one table from renderer id to renderer and supplies the default behaviour of HmiRenderer.
 * A look-up gets its id from hmiRendererId and goes through HmiRendererRegistry::find, which
 * registers the built-in renderers before it reads the table. By default a renderer has a
 * rectangular shape, takes no drags and answers a preview press by running the host's click.
 */
#include "HmiRenderer.h"

#include "HmiPaintCtx.h"
#include "HmiPreviewHost.h"

#include <tavrel/render/HmiRenderers.h>

#include <QHash>

namespace {

// The map is created on first use, so it is ready however early add is called.
QHash<QString, const HmiRenderer *> &registry()
{
    static QHash<QString, const HmiRenderer *> map;
    return map;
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

// Follows needsLiveTick and ignores the element.
bool HmiRenderer::changesWithTime(const HmiElement &) const
{
    return needsLiveTick();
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

// An empty id or a null renderer is ignored, and a second renderer under the same id replaces the
// first. The table stores the bare pointer and deletes nothing, so the renderer must outlive it.
void HmiRendererRegistry::add(const QString &id, const HmiRenderer *renderer)
{
    if (id.isEmpty() || !renderer)
        return;
    registry().insert(id, renderer);
}

// Returns null for an empty or unknown id.
const HmiRenderer *HmiRendererRegistry::find(const QString &id)
{
    hmiEnsureBuiltinRenderers();
    if (id.isEmpty())
        return nullptr;
    return registry().value(id, nullptr);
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
