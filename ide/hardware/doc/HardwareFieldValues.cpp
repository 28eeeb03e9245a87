#include "HardwareFieldValues.h"

QString savedNumberText(double value)
{
    // Seventeen significant digits read back every finite double.
    QString text;
    for (int digits = 6; digits <= 17; ++digits) {
        text = QString::number(value, 'g', digits);
        if (text.toDouble() == value)
            break;
    }
    return text;
}
