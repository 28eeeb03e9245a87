#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The build identifier, exported from the program for the modules that read it.
extern "C" __attribute__((visibility("default"))) const char *ModuleGetVersion();

// A loaded library's exported text function by name, or null when no loaded
// library exports it.
using ModuleSymbolLookup = std::function<const char *(const char *name)>;
ModuleSymbolLookup loadedModuleSymbols();

// The About box's module lines "<file> Version <text>": the plug-in lines as
// given, then Tavrel's and murrelet's when their functions report a text
// that is not blank; sorted.
QStringList aboutModuleLines(const QStringList &pluginLines, const ModuleSymbolLookup &symbols);
// "Publish Version: …\nBuild Info: …", then "Modules:" and the lines when there are any.
QString buildDetailsText(const QString &publishVersion, const QString &buildId, const QStringList &moduleLines);
