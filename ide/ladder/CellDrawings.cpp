/*
 * Chooses the drawing object for a ladder cell by the cell's runtime type. makeDrawing hands back
 * a cell that draws itself, and otherwise tries a table of makers, each of which wraps the cell if
 * it is of the maker's kind.
 */
#include "CellDrawings.h"

#include "CC_Element.h"
#include "Call_Element.h"
#include "Coil_Element.h"
#include "Contacts.h"
#include "FB_Element.h"
#include "SimpleCells.h"
#include "UserFunc_Element.h"

namespace {

// dynamic_cast also accepts classes derived from Kind, so a null result means the cell is neither
// Kind nor a subclass of it.
template<class Drawing, class Kind>
ElementItem *drawingIfKind(Element *cell)
{
    auto *kind = dynamic_cast<Kind *>(cell);
    return kind ? new Drawing(kind) : nullptr;
}

} // namespace

ElementItem *makeDrawing(Element *cell)
{
    if (auto *own = dynamic_cast<PlainCellItem *>(cell))
        return own;
    using Make = ElementItem *(*)(Element *);
    // The first match wins, so a kind derived from another listed kind has to stand before its
    // base, or it gets the base's drawing.
    static const Make makers[] = {
        drawingIfKind<UserFunc_Element, CallBoxCell>,
        drawingIfKind<Call_Element, SubroutineCallCell>,
        drawingIfKind<FB_Element, InstructionCell>,
        drawingIfKind<CC_Element, CompareCell>,
        drawingIfKind<Coil_Element, CoilCell>,
        drawingIfKind<Vline_element, VerticalLinkCell>,
        drawingIfKind<LD_Element, LdCell>,
        drawingIfKind<LDI_Element, LdiCell>,
        drawingIfKind<LDP_Element, LdpCell>,
        drawingIfKind<LDF_Element, LdfCell>,
        drawingIfKind<rising_element, RisingEdgeCell>,
        drawingIfKind<falling_element, FallingEdgeCell>,
        drawingIfKind<reverser_element, InversionCell>,
        drawingIfKind<line_element, LineCell>,
    };
    for (Make make : makers) {
        if (ElementItem *drawing = make(cell))
            return drawing;
    }
    // An unlisted kind still gets a generic drawing rather than null.
    return new DrawnCell<Element>(cell);
}
