#pragma once

#include <QByteArray>

// The local-bus section "HARD" (root "Hdconfig"): axis, high-speed counter and
// interrupt parameter blocks handed to the hardware layer.
class LocalBusConfig
{
public:
    // True when the document was read, whatever the single blocks gave.
    bool localBusLoad(const char *sectionName);

    // Values of a "Para" text: comma-separated one- or two-digit hexadecimal
    // bytes; invalid values are skipped, at most `maxCount` taken.
    static QByteArray parseParameterBytes(const char *text, int maxCount);
};
