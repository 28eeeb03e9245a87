#include "core/InstructionFamilies.h"

#include "arith/IntegerArithmetic.h"
#include "logic/BasicLogic.h"

// Adding an instruction family: its files, and one line here.
const std::vector<OpcodeFamily> &instructionFamilies()
{
    static const std::vector<OpcodeFamily> families = {
        kBasicLogicFamily,
        kIntegerArithmeticFamily,
    };
    return families;
}
