#pragma once

// The build message record lives with the data model, so the PLC build and every compiler report through it.
#include <plcmodel/BuildMessage.h>
