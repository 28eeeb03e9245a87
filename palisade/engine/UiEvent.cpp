/*
 * Turns an event type into its fixed log name by using the enum's value as an index, so the
 * table's order has to follow UiEventType.
 */
#include "UiEvent.h"

namespace Hmi {

QString uiEventTypeName(int type)
{
    static const char *const names[] = {
        "click", "slide", "nudge", "enter", "momentary", "jog", "goto", "popup-open",
        "popup-close", "boot", "login", "unlock", "logout", "logout-boot", "ack", "set-tag",
        "recipe-load", "recipe-save", "report", "retry-write", "reload", "reload-from", "declined",
    };
    if (type < 0 || type >= int(sizeof(names) / sizeof(names[0])))
        return QStringLiteral("event");
    return QLatin1String(names[type]);
}

} // namespace Hmi
