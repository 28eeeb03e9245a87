#pragma once

#include <tavrel/TavrelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QIcon>
#include <QPixmap>

struct HmiComponentInfo;

// The palette icon of a catalogue entry: its own icon file when that loads,
// else a miniature drawn by the type's renderer at the application's
// device pixel ratio.
TAVREL_EXPORT QIcon hmiMakePaletteIcon(const HmiComponentInfo &info);
// The miniature at a given device pixel ratio (44 x 44 logical units).
TAVREL_EXPORT QPixmap hmiMakePalettePixmap(const HmiComponentInfo &info, double ratio);
// The sample element the miniature draws: palette size, sample values and
// the contrast rule applied.
TAVREL_EXPORT HmiElement hmiPaletteSample(const HmiComponentInfo &info);
