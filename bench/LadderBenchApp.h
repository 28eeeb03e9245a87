#pragma once

#include <QApplication>

// Fonts and the raster engine need an application object; the offscreen
// platform serves where no display is.
inline void ensureBenchApplication(const char *programName)
{
    if (QApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[64];
    qstrncpy(name, programName, sizeof(name));
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
