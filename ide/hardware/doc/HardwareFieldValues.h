#pragma once

#include <QString>

// How the number fields of the hardware configuration's pages are saved.

// The shortest text that reads back as value. A value of six significant digits or fewer keeps the text it was
// always saved with ('g' with six digits); a longer one, which six digits would round, gets the digits it needs.
QString savedNumberText(double value);
