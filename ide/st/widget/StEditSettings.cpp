/*
 * Looks settings up in the application's parameters on every call without caching, and strips
 * comments from ST text.
 */
#include "StEditSettings.h"

#include <app/Global.h>

QVariant stEditSetting(const char *key)
{
    return Global::instance()->params.value(QString::fromLatin1(key));
}

// A stored QColor is returned as it is. Other values are converted, so a string such as "#ff0000"
// works and an unreadable one gives an invalid colour.
QColor stEditColour(const QString &key)
{
    const QVariant v = Global::instance()->params.value(key);
    if (v.userType() == QMetaType::QColor)
        return v.value<QColor>();
    if (v.canConvert<QColor>()) {
        const QColor c = v.value<QColor>();
        if (c.isValid())
            return c;
    }
    return QColor();
}

QColor stEditColour(const char *key)
{
    return stEditColour(QString::fromLatin1(key));
}

QString stEditStripComments(const QString &input)
{
    QString text = input;
    const int slashes = text.indexOf(QLatin1String("//"));
    if (slashes >= 0)
        text.truncate(slashes);
    for (int open = text.indexOf(QLatin1String("(*")); open >= 0; open = text.indexOf(QLatin1String("(*"))) {
        // The search starts after the opening pair, so the star in "(*)" can't also close it. In
        // "a (* x *) b", open is 2 and close is 7, so 7 characters go and both spaces stay.
        const int close = text.indexOf(QLatin1String("*)"), open + 2);
        if (close < 0) {
            text.truncate(open);
            break;
        }
        text.remove(open, close + 2 - open);
    }
    return text;
}

