#pragma once

#include <QString>

class XvfbDisplay;

// The desktop of a test program whose tests use its own windows through the X server: the display it
// runs on with a window manager on it, started once for all its tests.
class OwnDesktop
{
public:
    static void start();
    static void stop();
    static XvfbDisplay *display() { return s_display; }
    // Why the desktop tests cannot run here (no display, no window manager, no xdotool); empty when they can.
    static QString missing();

private:
    static XvfbDisplay *s_display;
    static QString s_failure;
};
