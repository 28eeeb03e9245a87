#pragma once

// The build identifier, exported from the program for the modules that read it.
extern "C" __attribute__((visibility("default"))) const char *ModuleGetVersion();
