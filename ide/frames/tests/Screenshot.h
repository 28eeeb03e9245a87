#pragma once

#include <QString>

class QWidget;

// Shows the widget and lets it lay out; when QUORVANTIS_SCREENSHOTS names a folder, paints it into
// folder/name.png below it, for a look at what the window shows.
void saveScreenshot(QWidget *widget, const QString &folder, const QString &name);
