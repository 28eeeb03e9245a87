/*
 * Returns a pointer to static text, which callers must not free.
 */
#include "ModuleVersion.h"

extern "C" const char *ModuleGetVersion()
{
    static const char version[] = "development_f6b92776_none";
    return version;
}
