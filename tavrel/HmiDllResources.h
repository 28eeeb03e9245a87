#pragma once

#include <tavrel/TavrelExport.h>

// The library's build identifier: branch, abbreviated commit and build flag,
// joined by underscores. Both names return the same text.
extern "C" TAVREL_EXPORT const char *ModuleGetVersion();
extern "C" TAVREL_EXPORT const char *ModuleGetGit();

// Installs the library's own translator: 0 English, a positive language
// Chinese, a negative one follows the system locale. Replaces the translator
// an earlier call installed; false without an application object or when the
// catalogue does not load.
TAVREL_EXPORT bool hmiDllInstallTranslator(int language);

// Registers the translation bundle again after it was unregistered.
TAVREL_EXPORT void hmiDllInitLanguageResources();
