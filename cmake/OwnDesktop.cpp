/*
 * Keeps one display in static state between start() and stop(), so missing() has an answer only
 * after start(), whose failure text it passes on before it looks for xdotool.
 */
#include "OwnDesktop.h"

#include "XvfbDisplay.h"

#include <QStandardPaths>

XvfbDisplay *OwnDesktop::s_display = nullptr;
QString OwnDesktop::s_failure;

void OwnDesktop::start()
{
    s_display = XvfbDisplay::ownDesktop(&s_failure);
}

void OwnDesktop::stop()
{
    delete s_display;
    s_display = nullptr;
}

QString OwnDesktop::missing()
{
    if (!s_display)
        return s_failure;
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("xdotool is not installed (scripts/debian-packages.txt)");
    return QString();
}
