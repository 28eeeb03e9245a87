#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QDateTime>

// The one time source of the renderers (clocks, blinking, moving text, flow
// marks, scene easing and animation). Tests and the canvas may pin it so
// that a frame is drawn for a chosen moment.
TAVREL_MODEL_EXPORT qint64 hmiNowMs();
TAVREL_MODEL_EXPORT QDateTime hmiNowLocal();
TAVREL_MODEL_EXPORT void hmiPinClock(qint64 msSinceEpoch);
TAVREL_MODEL_EXPORT void hmiUnpinClock();
