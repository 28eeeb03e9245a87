// The version probe the IDE's plug-in loader reads from the library itself.
extern "C" __attribute__((visibility("default"))) const char *ModuleGetVersion()
{
    return "development_d4e9fa0_none";
}
