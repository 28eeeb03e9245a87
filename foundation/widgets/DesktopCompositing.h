#pragma once

// Whether the desktop draws a window's see-through pixels as see-through. On X a compositing manager owns the
// selection _NET_WM_CM_S<screen>; without one, a window's transparent pixels show black. Other platforms compose
// every window.
bool desktopComposites();
