#pragma once

#include <QString>

// The address text of the system bit that enables a configuration section
// (MBMASTER SM80 ...); empty for a section without one, such as HARD.
// Names compare exactly.
QString plcConfigSectionBit(const QString &section);
