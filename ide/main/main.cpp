/*
 * Installs the function that builds a main window's IDE context before handing control to the IDE.
 */
#include "IdeStartup.h"

#include "MainWindow.h"
#include "ModuleVersion.h"

#include <agent/chat/ChartIdeContext.h>
#include <agent/context/snapshot/IdeContext.h>

int main(int argc, char **argv)
{
    ChartIdeContext::setBuilder([](QWidget *window) { return buildIdeContext(qobject_cast<MainWindow *>(window)); });
    return runIde(argc, argv);
}
