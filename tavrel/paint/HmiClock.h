#pragma once

#include <tavrel/TavrelPaintExport.h>

#include <QDateTime>

// The one time source of the renderers (clocks, blinking, moving text, flow
// marks, scene easing and animation). Tests and the canvas may pin it so
// that a frame is drawn for a chosen moment.
TAVREL_PAINT_EXPORT qint64 hmiNowMs();
TAVREL_PAINT_EXPORT QDateTime hmiNowLocal();
TAVREL_PAINT_EXPORT void hmiPinClock(qint64 msSinceEpoch);
TAVREL_PAINT_EXPORT void hmiUnpinClock();
