/*
 * Rebinds each contact, coil and box to the PLC, then visits its non-null variables; a variable
 * bound in two cells is visited twice, as nothing filters duplicates.
 */
#include "LadderBoundOperands.h"

#include "LadderProgram.h"

#include <ladder/cells/Element.h>

void forEachBoundOperand(const LadderProgram &program, PLC *plc, const std::function<void(const PLC_VAR_PTR &)> &visit)
{
    for (int kind : {LD_TYPE, LDI_TYPE, LDP_TYPE, LDF_TYPE, CC_TYPE, FB_TYPE, COIL_TYPE, USERFB_TYPE}) {
        for (Element *element : program.elementsOfKind(kind)) {
            element->bindOperands(plc);
            for (const PLC_VAR_PTR &var : element->boundVars) {
                if (var)
                    visit(var);
            }
        }
    }
}
