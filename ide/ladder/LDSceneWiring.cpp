/*
 * Forwards the operand check and the compile to the cell grid, adding the owner's program type, or
 * 0 when the scene has no owner form.
 */
#include "LDScene.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/LDSceneOwner.h>
#include "SimpleCells.h"

#include <st/BuildMessage.h>

void LDScene::markCell(int col, int row)
{
    cursorCell->moveTo(col, row);
    update();
}

int LDScene::programType() const
{
    return ownerForm ? ownerForm->programType() : 0;
}

bool LDScene::checkOperands(PLC *target)
{
    return m_cells.checkOperands(target, programType());
}

QString LDScene::compile(bool *error, PLC *target, int mode)
{
    return m_cells.compile(error, target, mode, programType());
}
