/*
 * Tells whether a module is dark; positions outside the matrix, or too short a byte array, read as
 * light.
 */
#include "CodeMatrix.h"

namespace Hmi {

bool CodeMatrix::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    const qint64 index = qint64(x) + qint64(y) * width;
    if (qint64(modules.size()) < qint64(width) * height)
        return false;
    return modules.at(int(index)) != 0;
}

} // namespace Hmi
