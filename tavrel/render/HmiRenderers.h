#pragma once

#include <tavrel/TavrelExport.h>

// The renderer families; each adds its renderers to the registry. Only the
// registry's start-up calls them.
void hmiRegisterButtonRenderers();
