#pragma once

// A service plug-in's write request and its outcome, shared with the plug-ins.
#include <services/common/ServicePlugin.h>
