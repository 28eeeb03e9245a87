#pragma once

#include <tavrel/TavrelModelExport.h>

// Adds the library's font aliases to the process's font configuration, so the
// theme's Windows font family resolves to an installed font. Call before the
// first font look-up of that family; later calls change nothing.
TAVREL_MODEL_EXPORT bool hmiInstallFontAliases();
