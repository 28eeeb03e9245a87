#pragma once

#include <tavrel/TavrelPaintExport.h>
#include <tavrel/model/HmiModel.h>
#include <tavrel/store/HmiAssets.h>

#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/codes/CodeMatrix.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

class QPainter;
struct HmiTheme;

// Drawing helpers shared by the renderers. None keeps state; every painter
// helper draws nothing without a painter.

TAVREL_PAINT_EXPORT Qt::PenStyle hmiPenStyleFromProp(const QString &text);
TAVREL_PAINT_EXPORT Qt::PenStyle hmiElementPenStyle(const HmiElement &element);
// Sets the element's outline pen (none for a width of 0 or less) and returns the width.
TAVREL_PAINT_EXPORT double hmiApplyWidgetStroke(QPainter *painter, const HmiTheme *theme, const HmiElement &element,
                                          double defaultWidth, const QString &defaultStroke);
TAVREL_PAINT_EXPORT QFont hmiElementFont(const HmiTheme *theme, const HmiElement &element, int baseSize, double scale);
TAVREL_PAINT_EXPORT int hmiTextAlignFromProp(const QString &text);

TAVREL_PAINT_EXPORT QPolygonF hmiTrianglePolygon(const QRectF &rect, const QString &direction);
TAVREL_PAINT_EXPORT QPolygonF hmiShapePolygon(const HmiElement &element, const QRectF &rect);
TAVREL_PAINT_EXPORT QPolygonF hmiPipePolyline(const HmiElement &element, const QRectF &rect);
TAVREL_PAINT_EXPORT QPainterPath hmiPipeCenterPath(const QPolygonF &polyline, double cornerRadius);
// The press and selection shape of a line-like element, in element-local coordinates.
TAVREL_PAINT_EXPORT QPainterPath hmiStrokeHitShape(const HmiElement &element);

TAVREL_PAINT_EXPORT void hmiDrawPipeShape(QPainter *painter, const QPolygonF &polyline, double width, const QColor &body,
                                    const QColor &edge, bool showJoints, bool showFlow, const QColor &flow,
                                    double flowWidth, bool shiftDash, double dashOffset);
TAVREL_PAINT_EXPORT void hmiDrawArrowShape(QPainter *painter, const QRectF &rect, const QString &direction,
                                     const QColor &color, double width, Qt::PenStyle style);
// Draws the matrix into the rectangle, light background first; with the quiet
// zone two light modules frame it. An empty matrix draws nothing.
TAVREL_PAINT_EXPORT void hmiDrawCodeMatrix(QPainter *painter, const QRectF &rect, const Hmi::CodeMatrix &matrix,
                                     const QColor &dark, const QColor &light, bool quietZone);

TAVREL_PAINT_EXPORT void hmiDrawSvgOrPlaceholder(QPainter *painter, const QRectF &rect, const QString &fallbackPath,
                                           const QHash<QString, QByteArray> *assets, const QString &path,
                                           bool keepAspect);
// The dashed frame drawn where a picture cannot be shown.
TAVREL_PAINT_EXPORT void hmiDrawAssetPlaceholder(QPainter *painter, const QRectF &rect);
TAVREL_PAINT_EXPORT void hmiDrawTrendChart(QPainter *painter, const QRectF &rect, const QVector<Hmi::NameValue> &pens,
                                     const QHash<QString, QVector<double>> *history, double low, double high,
                                     bool demo);
