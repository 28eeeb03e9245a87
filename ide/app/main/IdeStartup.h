#pragma once

#include <QString>

// The IDE's start, event loop and exit; main hands its arguments on.
int runIde(int &argc, char **argv);

// The folder of the block clipboard, cleared at every start: inside the
// user's private runtime folder, never under the shared temporary folder.
QString subfunClipboardFolder();

// The IDE catalogue's tag for a LANGUAGE value.
QString ideCatalogueTag(int language);
