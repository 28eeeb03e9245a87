#include "HmiPaintHelpers.h"

#include <QPainter>

void hmiDrawCodeMatrix(QPainter *painter, const QRectF &rect, const Hmi::CodeMatrix &matrix,
                       const QColor &dark, const QColor &light, bool quietZone)
{
    if (!painter || matrix.width <= 0 || matrix.height <= 0)
        return;
    painter->fillRect(rect, light);
    const int q = quietZone ? 2 : 0;
    const double cellW = rect.width() / qMax(1, matrix.width + 2 * q);
    const double cellH = rect.height() / qMax(1, matrix.height + 2 * q);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(dark);
    for (int y = 0; y < matrix.height; ++y) {
        for (int x = 0; x < matrix.width; ++x) {
            if (!matrix.at(x, y))
                continue;
            // The extra half unit closes seams between neighbouring modules.
            painter->drawRect(QRectF(rect.left() + (q + x) * cellW, rect.top() + (q + y) * cellH, cellW + 0.5,
                                     cellH + 0.5));
        }
    }
    painter->restore();
}

bool hmiSceneSvgIsSafe(const QByteArray &svg, QString *error)
{
    return Hmi::sceneSvgIsSafe(svg, error);
}

QStringList hmiSceneSvgNodeIds(const QByteArray &svg)
{
    return Hmi::sceneSvgNodeIds(svg);
}

QStringList hmiSceneAllowedMaps()
{
    return Hmi::sceneAllowedMaps();
}

QVector<Hmi::SceneDriver> hmiParseSceneDrivers(const QJsonValue &value)
{
    return Hmi::parseSceneDrivers(value);
}
