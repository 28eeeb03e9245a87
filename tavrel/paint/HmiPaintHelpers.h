#pragma once

#include <tavrel/TavrelExport.h>

#include <hmi-schema/codes/CodeMatrix.h>
#include <hmi-schema/scene/SceneSvg.h>

#include <QColor>
#include <QRectF>

class QPainter;

// Draws the matrix into the rectangle, light background first; with the quiet
// zone two light modules frame it. An empty matrix draws nothing.
TAVREL_EXPORT void hmiDrawCodeMatrix(QPainter *painter, const QRectF &rect, const Hmi::CodeMatrix &matrix,
                                     const QColor &dark, const QColor &light, bool quietZone);

// The scene operations under the library's own names; each forwards unchanged.
TAVREL_EXPORT bool hmiSceneSvgIsSafe(const QByteArray &svg, QString *error = nullptr);
TAVREL_EXPORT QStringList hmiSceneSvgNodeIds(const QByteArray &svg);
TAVREL_EXPORT QStringList hmiSceneAllowedMaps();
TAVREL_EXPORT QVector<Hmi::SceneDriver> hmiParseSceneDrivers(const QJsonValue &value);
