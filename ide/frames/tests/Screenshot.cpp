/*
 * Puts a widget on screen and passes it on to be kept as a PNG.
 */
#include "Screenshot.h"

#include <QCoreApplication>
#include <QWidget>
#include <TestScreenshots.h>

void saveScreenshot(QWidget *widget, const QString &folder, const QString &name)
{
    widget->show();
    // Handling one event can post others, so a single pass may leave the layout unfinished.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QuorvantisTest::keepScreenshot(widget, folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
