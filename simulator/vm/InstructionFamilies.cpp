#include "core/InstructionFamilies.h"

#include "address/Addresses.h"
#include "arith/IntegerArithmetic.h"
#include "arith/WordLogic.h"
#include "bits/CodeConversion.h"
#include "bits/ShiftRotate.h"
#include "clock/ScanStateInstructions.h"
#include "clock/TimeClock.h"
#include "compare/Comparisons.h"
#include "control/SkipsAndAlternation.h"
#include "fb/AxisBlocks.h"
#include "fb/FbCalls.h"
#include "fb/HalInstructions.h"
#include "fb/HardwareBlocks.h"
#include "fb/RequestBlocks.h"
#include "fb/StandardBlocks.h"
#include "flow/ProgramFlow.h"
#include "logic/BasicLogic.h"
#include "logic/ExtendedBits.h"
#include "move/DataMovement.h"
#include "real/NumberConversions.h"
#include "real/RealArithmetic.h"
#include "table/BlockArithmetic.h"
#include "table/FillSearch.h"
#include "table/TableSort.h"
#include "table/WordTables.h"
#include "text/HexCheck.h"
#include "text/NumberText.h"
#include "text/StringInstructions.h"
#include "typed/StringFunctions.h"
#include "typed/TypedFunctions.h"

// Adding an instruction family: its files, and one line here.
const std::vector<OpcodeFamily> &instructionFamilies()
{
    static const std::vector<OpcodeFamily> families = {
        kBasicLogicFamily,
        kExtendedBitsFamily,
        kIntegerArithmeticFamily,
        kWordLogicFamily,
        kComparisonContactsFamily,
        kComparisonInstructionsFamily,
        kProgramFlowFamily,
        kDataMovementFamily,
        kFbCallsFamily,
        kStandardBlocksFamily,
        kRealArithmeticFamily,
        kNumberConversionsFamily,
        kShiftRotateFamily,
        kCodeConversionFamily,
        kTypedFunctionsFamily,
        kStringFunctionsFamily,
        kStringInstructionsFamily,
        kWordTablesFamily,
        kFillSearchFamily,
        kBlockArithmeticFamily,
        kTableSortFamily,
        kHexCheckFamily,
        kNumberTextFamily,
        kAddressesFamily,
        kSkipsAndAlternationFamily,
        kHalInstructionsFamily,
        kTimeClockFamily,
        kScanStateFamily,
        kAxisBlocksFamily,
        kRequestBlocksFamily,
        kHardwareBlocksFamily,
    };
    return families;
}
