#pragma once

#include <tavrel/TavrelExport.h>

#include <hmi-schema/codes/CodeMatrix.h>

#include <QColor>
#include <QRectF>

class QPainter;

// Draws the matrix into the rectangle, light background first; with the quiet
// zone two light modules frame it. An empty matrix draws nothing.
TAVREL_EXPORT void hmiDrawCodeMatrix(QPainter *painter, const QRectF &rect, const Hmi::CodeMatrix &matrix,
                                     const QColor &dark, const QColor &light, bool quietZone);
