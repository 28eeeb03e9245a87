#pragma once

#include <QString>

class Global_Param;

// The IDE's start, event loop and exit; main hands its arguments on.
int runIde(int &argc, char **argv);

// The agent's tools reach the open project through the main window above
// their owner, else the active one.
void installAgentProjectFinder();

// The IDE catalogue's tag for a LANGUAGE value.
QString ideCatalogueTag(int language);

// Gives the PLC link the scrambler key of the settings; false when the
// setting is not a valid key, and the key in use stays.
bool applyLinkScramblerKey(const Global_Param &params);
