#pragma once

#include <QWidget>
#include <TestScreenshots.h>

// Screenshots for a look at a window, taken when QUORVANTIS_SCREENSHOTS names a folder.
inline void saveScreenshot(QWidget &window, const QString &name)
{
    QuorvantisTest::keepScreenshot(&window, name);
}
