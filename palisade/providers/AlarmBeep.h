#pragma once

#include <QByteArray>

namespace Hmi {

// The alarm tone as a WAV image: 880 Hz, 0.18 s, 8000 Hz mono 16-bit PCM.
QByteArray alarmBeepWav();

// Plays the tone asynchronously on the default audio output; a beep cuts
// the one still playing. A machine without audio output stays silent.
void playAlarmBeep();

} // namespace Hmi
