#pragma once

#include "OpcodeTable.h"

#include <vector>

// Every instruction family that binds handlers into the opcode table.
const std::vector<OpcodeFamily> &instructionFamilies();
