/*
 * Builds the textual addresses of process image points and creates one-byte points.
 */
#include "IoPoint.h"

QString IoPoint::addressFor(int direction, int size, int offset)
{
    // Sizes other than 1 and 2 get the double word letter.
    const QLatin1String width(size == 1 ? "B" : size == 2 ? "W" : "D");
    return QStringLiteral("%%1%2%3").arg(direction == 0 ? 'I' : 'Q').arg(width).arg(offset);
}

IoPoint *IoPoint::byteAt(int direction, int offset)
{
    // The caller owns the new point.
    auto *point = new IoPoint;
    point->direction = direction;
    point->offset = offset;
    point->address = addressFor(direction, 1, offset);
    return point;
}
