#include <vm/core/InstructionFamilies.h>

#include <vm/address/Addresses.h>
#include <vm/arith/IntegerArithmetic.h>
#include <vm/arith/WordLogic.h>
#include <vm/bits/CodeConversion.h>
#include <vm/bits/ShiftRotate.h>
#include <vm/clock/ScanStateInstructions.h>
#include <vm/clock/TimeClock.h>
#include <vm/compare/Comparisons.h>
#include <vm/control/SkipsAndAlternation.h>
#include <vm/fb/AxisBlocks.h>
#include <vm/fb/FbCalls.h>
#include <vm/fb/HalInstructions.h>
#include <vm/fb/HardwareBlocks.h>
#include <vm/fb/RequestBlocks.h>
#include <vm/fb/StandardBlocks.h>
#include <vm/flow/ProgramFlow.h>
#include <vm/logic/BasicLogic.h>
#include <vm/logic/ExtendedBits.h>
#include <vm/move/DataMovement.h>
#include <vm/real/NumberConversions.h>
#include <vm/real/RealArithmetic.h>
#include <vm/table/BlockArithmetic.h>
#include <vm/table/FillSearch.h>
#include <vm/table/TableSort.h>
#include <vm/table/WordTables.h>
#include <vm/text/HexCheck.h>
#include <vm/text/NumberText.h>
#include <vm/text/StringInstructions.h>
#include <vm/typed/StringFunctions.h>
#include <vm/typed/TypedFunctions.h>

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
