#include "CallBoxRules.h"

#include "LadderParams.h"
#include <ladder/doc/CallBoxCell.h>

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace {

struct SideNames
{
    QStringList in;
    QStringList out;
};

int rowsOf(const SideNames &sides)
{
    return int(std::max(sides.in.size(), sides.out.size())) + 1;
}

int columnsOf(const SideNames &sides, const QString &title)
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
    int cols = std::max((margin - 1 + widest(sides.in) + widest(sides.out) + p.cellWidth) / p.cellWidth, 4);
    const int inner = p.cellWidth * cols - margin;
    const int tw = metrics.horizontalAdvance(title) + 2 * metrics.horizontalAdvance(QStringLiteral("En"));
    if (tw > inner)
        cols = (margin - 1 + tw + p.cellWidth) / p.cellWidth;
    return cols;
}

void file(SideNames &sides, int attribute, const QString &name)
{
    if (attribute == 0 || attribute == 2)
        sides.in << name;
    else if (attribute == 1 || attribute == 7)
        sides.out << name;
}

SideNames sidesOf(const std::vector<std::shared_ptr<userFuncPortItem>> &pins)
{
    SideNames sides;
    for (const auto &pin : pins) {
        if (pin)
            file(sides, pin->varattribute, pin->name);
    }
    return sides;
}

SideNames sidesOf(const std::vector<PLC_VAR_PTR> &variables)
{
    SideNames sides;
    for (const PLC_VAR_PTR &var : variables) {
        if (var)
            file(sides, var->kind(), var->name());
    }
    return sides;
}

} // namespace

int callBoxRows(const std::vector<std::shared_ptr<userFuncPortItem>> &pins) { return rowsOf(sidesOf(pins)); }
int callBoxRows(const std::vector<PLC_VAR_PTR> &variables) { return rowsOf(sidesOf(variables)); }

int callBoxColumns(const std::vector<std::shared_ptr<userFuncPortItem>> &pins, const QString &title)
{
    return columnsOf(sidesOf(pins), title);
}

int callBoxColumns(const std::vector<PLC_VAR_PTR> &variables, const QString &title)
{
    return columnsOf(sidesOf(variables), title);
}

QSize callBoxCells(const CallBoxCell &box)
{
    const std::vector<PortPtr> pins = box.allPortItems();
    return QSize(callBoxColumns(pins, box.functionName()), callBoxRows(pins));
}
