#pragma once

#include <ladder/cells/Element.h>
#include <ladder/doc/CallBoxCell.h>
#include <ladder/doc/NetworkCells.h>

// The host of a network's cells that no scene shows: the records hold no size of a call box (the shown box
// sizes it), so here each box keeps the size it is made with.
class NoDrawingHost : public NetworkCellsHost
{
public:
    int columnSetting() const override { return 16; }
    void markCell(int, int) override {}
    void reportDiagnostic(int, const QString &, int, int, const Element *) override {}
    QSize callBoxCells(const CallBoxCell &box) const override { return QSize(box.widthCells, box.heightCells); }
};
