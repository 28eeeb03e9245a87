#pragma once

#include <tavrel/TavrelPaintExport.h>
#include <tavrel/catalog/HmiRendererIds.h>
#include <tavrel/model/HmiModel.h>

#include <QPainterPath>
#include <QPointF>
#include <QString>

struct HmiComponentInfo;
struct HmiPaintCtx;
class HmiPreviewHost;

// Draws one component type and answers for it in the editor's running
// preview. Renderers hold no data: one process-wide instance per class.
class TAVREL_PAINT_EXPORT HmiRenderer
{
public:
    virtual ~HmiRenderer();
    virtual void paint(const HmiPaintCtx &ctx) const = 0;
    // The hit and selection shape in element-local coordinates.
    virtual QPainterPath shape(const HmiElement &element) const;
    virtual bool capturesPreviewDrag() const;
    // True asks the canvas to write *value to *var.
    virtual bool previewDrag(const HmiPaintCtx &ctx, const QPointF &position, QString *var, QString *value) const;
    virtual bool previewInteract(HmiPreviewHost &host, const HmiElement &element, const QPointF &position) const;
    virtual void seedNewElement(HmiElement *element) const;
    virtual bool hasClickActions() const;
    virtual QString defaultClickCmd(const HmiElement &element) const;
    virtual bool canEditText() const;
    virtual bool needsLiveTick() const;
    // Whether this element's drawing changes with time alone, so that the canvas draws it again at each tick;
    // by default whether the renderer needs a live tick at all.
    virtual bool changesWithTime(const HmiElement &element) const;
    virtual bool samplesTrendHistory() const;
    virtual bool hasAlarmViewProp() const;
    virtual bool checksNavTargets() const;
};

// Renderer ids to renderers; owns nothing. The built-in renderers are
// registered by the first find().
class TAVREL_PAINT_EXPORT HmiRendererRegistry
{
public:
    static void add(const QString &id, const HmiRenderer *renderer);
    static const HmiRenderer *find(const QString &id);
};

// The registered renderer of hmiRendererId(info, element); null when none.
TAVREL_PAINT_EXPORT const HmiRenderer *hmiFindRenderer(const HmiComponentInfo *info, const HmiElement &element);
TAVREL_PAINT_EXPORT bool hmiPreviewToggleActive(HmiPreviewHost &host, const HmiElement &element);
// Runs the built-in start-up once; called by every look-up.
TAVREL_PAINT_EXPORT void hmiEnsureBuiltinRenderers();
