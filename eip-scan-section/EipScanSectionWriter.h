#pragma once

#include "EipScanSection.h"

#include <QByteArray>

// The section as the PLC receives it: UTF-8 XML without a declaration or
// blanks between elements, attributes sorted by name, numbers in decimal.
QByteArray eipWriteScanSection(const EipScanSection &section);
