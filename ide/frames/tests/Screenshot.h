#pragma once

#include <QString>

class QWidget;

// Shows the widget, lets it lay out and paints it into folder/name.png below
// the build's program folder, for a look at what the window shows.
void saveScreenshot(QWidget *widget, const QString &folder, const QString &name);
