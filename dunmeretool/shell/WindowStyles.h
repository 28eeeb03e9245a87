#pragma once

#include <QFlags>
#include <QPoint>
#include <QSize>
#include <QString>

// The style sheets of the tool's main window and title bars.
QString mainWindowStyleSheet();
// Buttons on a dark band: white, transparent, highlighted under the mouse.
QString bandButtonStyleSheet();
QString moduleTreeStyleSheet();
QString pageGroupStyleSheet();

// The edges of a frameless window of the given size that a point in window
// coordinates lies on (a border of 8 pixels); none inside.
Qt::Edges frameEdgesAt(const QPoint &point, const QSize &size);
