#pragma once

// The build message record moved to the application layer, so the PLC build reports through it too.
#include <app/BuildMessage.h>
