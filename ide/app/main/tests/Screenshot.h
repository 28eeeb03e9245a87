#pragma once

#include <QDir>
#include <QWidget>

// Screenshots for a look at a window, taken when QUORVANTIS_SCREENSHOT_DIR names a folder.
inline void saveScreenshot(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORVANTIS_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name));
}
