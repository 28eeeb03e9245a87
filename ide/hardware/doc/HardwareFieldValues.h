#pragma once

#include <QString>

// How the number fields of the hardware configuration's pages are saved.

// The shortest text that reads back as value. A value of six significant digits or fewer keeps the text it was
// always saved with ('g' with six digits); a longer one, which six digits would round, gets the digits it needs.
QString savedNumberText(double value);

// The velocity fields of an axis page: their decimals, and the range of one the catalogue gives no parameter.
inline constexpr int kVelocityDecimals = 2;
inline constexpr double kUnboundVelocityMinimum = 0.0;
inline constexpr double kUnboundVelocityMaximum = 99.99;
