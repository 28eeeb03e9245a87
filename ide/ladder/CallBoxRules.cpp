/*
 * Works out how many grid cells a call box takes when its pin names and title are measured in the
 * editor's font size. Both callBoxColumns overloads sort their input into left and right sides and
 * share columnsOf; shownIlImport hands the same measure to the IL import, so imported boxes are
 * sized by the same rule.
 */
#include "CallBoxRules.h"

#include "LadderParams.h"
#include "LadderProgram.h"
#include <ladder/doc/CallBoxCell.h>
#include <ladder/doc/LadderIlImport.h>
#include <ladder/doc/LadderProjectLookup.h>

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace {

int columnsOf(const CallBoxSides &sides, const QString &title)
{
    const LadderParams &p = LadderParams::current();
    QFont font;
    font.setPixelSize(p.fontSize);
    const QFontMetrics metrics(font);
    auto widest = [&](const QStringList &names) {
        int w = 0;
        for (const QString &n : names)
            w = std::max(w, metrics.horizontalAdvance(n));
        return w;
    };
    const int margin = 2 * (p.cellWidth + p.fbRectHeight);
    // Division rounded up, with at least 4 columns. Say cellWidth is 50, the margin 140 and the
    // widest names 60 and 30: (139 + 60 + 30 + 50) / 50 gives 5.
    int cols = std::max((margin - 1 + widest(sides.in) + widest(sides.out) + p.cellWidth) / p.cellWidth, 4);
    const int inner = p.cellWidth * cols - margin;
    const int tw = metrics.horizontalAdvance(title) + 2 * metrics.horizontalAdvance(QStringLiteral("En"));
    // The title needs room between the margins with an "En" width on both sides. In the same
    // example inner is 110, so a tw of 120 widens the box to (139 + 120 + 50) / 50 = 6 columns.
    if (tw > inner)
        cols = (margin - 1 + tw + p.cellWidth) / p.cellWidth;
    return cols;
}

} // namespace

int callBoxColumns(const std::vector<std::shared_ptr<userFuncPortItem>> &pins, const QString &title)
{
    return columnsOf(callBoxSides(pins), title);
}

int callBoxColumns(const std::vector<PLC_VAR_PTR> &variables, const QString &title)
{
    return columnsOf(callBoxSides(variables), title);
}

QSize callBoxCells(const CallBoxCell &box)
{
    const std::vector<PortPtr> pins = box.allPortItems();
    return QSize(callBoxColumns(pins, box.functionName()), callBoxRows(pins));
}

LadderIlImport shownIlImport(const LadderProgram &program)
{
    return LadderIlImport(program.project(), program.blockVariables(),
                          [](const std::vector<PLC_VAR_PTR> &variables, const QString &title) {
                              return callBoxColumns(variables, title);
                          });
}
