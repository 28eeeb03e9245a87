#include "LDScene.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/LDSceneOwner.h>
#include "SimpleCells.h"

#include <st/BuildMessage.h>

void LDScene::reportDiagnostic(int code, const QString &message, int row, int col, const Element *element)
{
    BuildMessage record;
    record.code = code;
    record.severity = QStringLiteral("error");
    record.network = networkLabel();
    record.row = row < 0 && element ? element->row : row;
    record.column = col < 0 && element ? element->col : col;
    record.elementKind = element ? elementTypeName(element->type) : QString();
    record.fixDisposition = code == 2 || (code >= 11 && code <= 17) ? 1 : 0;
    record.text = formatLdDiagnostic(code, record.network, record.row + 1, record.column + 1, record.elementKind,
                                     message, QStringLiteral("Error"));
    reportBuildMessage(plcName(), programPath(), record);
}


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
