#pragma once

#include <QString>
#include <QStringList>

class Global_Param;
class QApplication;

// The IDE's start, event loop and exit; main hands its arguments on.
int runIde(int &argc, char **argv);

// What the start installs before the main window: the frames, dialogs and commands of the IDE's parts and the
// agent's project finder.
void installIdeParts();
// The PLC services, the program editors and the review commands; the problems of the instruction catalogue.
QStringList installIdeEditors();
// The resources, font, window icon and style sheet of the IDE's windows.
void applyIdeLook(QApplication &app);

// The agent's tools reach the open project through the main window above
// their owner, else the active one.
void installAgentProjectFinder();

// The IDE catalogue's tag for a LANGUAGE value.
QString ideCatalogueTag(int language);

// Gives the PLC link the scrambler key of the settings; false when the
// setting is not a valid key, and the key in use stays.
bool applyLinkScramblerKey(const Global_Param &params);
