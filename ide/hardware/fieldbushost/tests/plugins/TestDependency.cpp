// A plain library beside the plug-ins; TEST_DEPENDENCY_NEEDS names the
// function of another dependency that this one calls, so it loads only
// after that one.
#include <QtGlobal>

#ifdef TEST_DEPENDENCY_NEEDS
extern "C" int TEST_DEPENDENCY_NEEDS();
#endif

extern "C" Q_DECL_EXPORT int TEST_DEPENDENCY_FUNCTION()
{
#ifdef TEST_DEPENDENCY_NEEDS
    return TEST_DEPENDENCY_NEEDS() + 1;
#else
    return 1;
#endif
}

#ifdef TEST_PLUGIN_VERSION
extern "C" Q_DECL_EXPORT const char *ModuleGetVersion()
{
    return TEST_PLUGIN_VERSION;
}
#endif
