#include "ToolParameter.h"

const char *ModuleGetVersion() { return "development_1511966_none"; }
