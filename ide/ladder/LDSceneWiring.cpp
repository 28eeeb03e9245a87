#include "LDScene.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/LDSceneOwner.h>
#include <ladder/cells/Point.h>
#include "SimpleCells.h"

#include <plcmodel/PLC.h>
#include <quillon/LD_To_IL.h>
#include <st/BuildMessage.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("LDScene", text);
}

bool isStandaloneMnemonic(const QString &mnemonic)
{
    static const QStringList words = {"FOR", "NEXT", "EI", "LDI_", "DI", "SRET", "IRET", "FEND", "NOP", "END"};
    return words.contains(mnemonic.toUpper());
}

bool isContactKind(int type)
{
    return type == LD_TYPE || type == LDI_TYPE || type == LDP_TYPE || type == LDF_TYPE || type == CC_TYPE;
}

} // namespace

Point *LDScene::newPoint(int col, int row)
{
    auto *point = new Point(row, col);
    pointList << point;
    return point;
}

void LDScene::resetWiring()
{
    qDeleteAll(pointList);
    pointList.clear();
    for (Element *e : elementList) {
        e->startPoint = nullptr;
        e->endPoint = nullptr;
    }
}

bool LDScene::assignCellPoints(Element *e, Element *v)
{
    auto failAt = [this](int col, int row) {
        cursorCell->moveTo(col, row);
        update();
        return false;
    };
    auto firstAbove = [this](int col, int row) -> Element * {
        const QList<Element *> items = elementsAtCell(col, row - 1);
        return items.isEmpty() ? nullptr : items.first();
    };
    if (v && e) {
        if (e->col == 0) {
            e->startPoint = newPoint(0, e->row);
            return true;
        }
        Element *x = firstAbove(e->col, e->row);
        if (!x)
            return failAt(e->col, e->row);
        e->startPoint = x->startPoint;
        v->startPoint = v->endPoint = x->startPoint;
        if (e->type == LINE_TYPE)
            e->endPoint = e->startPoint;
        if (Element *left = elementAt(e->col - 1, e->row))
            left->endPoint = e->startPoint;
        return true;
    }
    if (v) {
        if (v->col == 0)
            return true;
        Element *x = firstAbove(v->col, v->row);
        if (!x)
            return failAt(v->col, v->row);
        v->startPoint = v->endPoint = x->startPoint;
        if (Element *left = elementAt(v->col - 1, v->row))
            left->endPoint = x->startPoint;
        return true;
    }
    if (e) {
        if (e->col == 0) {
            e->startPoint = newPoint(0, e->row);
        } else {
            Element *left = elementAt(e->col - 1, e->row);
            if (!left)
                return failAt(e->col, e->row);
            if (!left->endPoint)
                left->endPoint = newPoint(e->col, e->row);
            e->startPoint = left->endPoint;
        }
        if (e->type == LINE_TYPE)
            e->endPoint = e->startPoint;
    }
    return true;
}

bool LDScene::buildWiring()
{
    for (int i = 0; i < rowCount; ++i) {
        const int extent = rowExtent(i);
        for (int c = 0; c < extent;) {
            Element *v = verticalLineAt(c, i);
            Element *e = elementAt(c, i);
            if (e && e->row != i)
                e = nullptr;
            if (!assignCellPoints(e, v))
                return false;
            c += e ? std::max(1, e->widthCells) : 1;
        }
    }
    for (int kind : {LINE_TYPE, VLINE_TYPE}) {
        for (Element *link : elementList) {
            if (link->type != kind || link->startPoint == link->endPoint || !link->startPoint || !link->endPoint)
                continue;
            Point *from = link->startPoint;
            Point *to = link->endPoint;
            for (Element *other : elementList) {
                if (other == link)
                    continue;
                if (other->endPoint == from)
                    other->endPoint = to;
                if (other->startPoint == from)
                    other->startPoint = to;
            }
            pointList.removeAll(from);
            delete from;
            link->startPoint = to;
        }
    }
    bool sound = true;
    for (Element *e : elementList) {
        if (isContactKind(e->type) && e->startPoint && e->startPoint == e->endPoint) {
            reportDiagnostic(13, trText("Contact has identical input and output wire points (logic bypass)."), e->row,
                             e->col, e);
            sound = false;
        }
    }
    return sound;
}

bool LDScene::checkConnections()
{
    auto itemAt = [this](int col, int row, bool countTallBoxes) {
        for (Element *x : elementsAtCell(col, row)) {
            if (countTallBoxes || x->type != USERFB_TYPE || x->row == row)
                return true;
        }
        return false;
    };
    for (int i = 0; i < rowCount; ++i) {
        const Element *previous = nullptr;
        const int extent = rowExtent(i);
        for (int j = 0; j < extent;) {
            Element *v = verticalLineAt(j, i);
            Element *e = elementAt(j, i);
            if (!e && v) {
                if (j == 0) {
                    reportDiagnostic(12, trText("Vertical line at column 0 is not connected to the power rail."), i, j, v);
                    return true;
                }
                if (v->col > 0 && v->row > 0 && !itemAt(v->col, v->row - 1, true)) {
                    reportDiagnostic(14, trText("Vertical branch has no component directly above it."), i, j, v);
                    cursorCell->moveTo(v->col, v->row - 1);
                    return true;
                }
                ++j;
                previous = nullptr;
                continue;
            }
            if (!e) {
                ++j;
                previous = nullptr;
                continue;
            }
            if (!v && !previous && j > 0) {
                reportDiagnostic(12, trText("Rung cell has no left connection and no vertical branch."), i, j, nullptr);
                return true;
            }
            if (isOutputElement(e)) {
                if (j > 0) {
                    if (!itemAt(j - 1, i, true) && !v) {
                        reportDiagnostic(12, trText("Output/FB has no left connection on the rung."), i, j, e);
                        return true;
                    }
                } else if (!isStandaloneMnemonic(e->cmd.mnemonic)) {
                    reportDiagnostic(12, trText("Output/FB at column 0 is not connected to the power rail."), i, j, e);
                    return true;
                }
            } else {
                if (j > 0 && !itemAt(j - 1, i, true) && !v) {
                    reportDiagnostic(12, trText("Contact/instruction has no left connection on the rung."), i, j, e);
                    return true;
                }
                if (!itemAt(j + e->widthCells, i, false)) {
                    reportDiagnostic(12, trText("Element has no continuation to the right on the rung."), i, j, e);
                    return true;
                }
            }
            j += std::max(1, e->widthCells);
            previous = e;
        }
    }
    return false;
}

bool LDScene::lacksPredecessorPath(int col, int row) const
{
    if (row < 0 || col == 0)
        return true;
    for (int k = col - 1; k >= 0; --k) {
        if (Element *x = elementAt(k, row)) {
            if (x->type != LINE_TYPE)
                return false;
            continue;
        }
        Element *v = verticalLineAt(k + 1, row);
        Element *y = elementAt(k + 1, row - 1);
        if (!v)
            return true;
        if (y && isOutputElement(y))
            return false;
        return lacksPredecessorPath(k + 1, row - 1);
    }
    return true;
}

bool LDScene::checkOutputPredecessors()
{
    for (int i = 0; i < rowCount; ++i) {
        const int e = rowExtent(i) - 1;
        Element *x = elementAt(e, i);
        if (!x || !isOutputElement(x) || (x->type == FB_TYPE && isStandaloneMnemonic(x->cmd.mnemonic)))
            continue;
        if (e > 0) {
            if (lacksPredecessorPath(e, i)) {
                reportDiagnostic(17, trText("Output element has no valid LD predecessor path on the rung."), i, e, x);
                return true;
            }
        } else {
            reportDiagnostic(17, trText("Output element at column 0 has no valid LD predecessor on the rung."), i, e, x);
            return true;
        }
    }
    return false;
}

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

bool LDScene::checkNetwork()
{
    resetWiring();
    if (checkConnections() || checkOutputPredecessors())
        return false;
    return buildWiring();
}

bool LDScene::checkOperands(PLC *target)
{
    if (target) {
        const int kind = ownerForm ? ownerForm->programType() : 0;
        target->setInterruptContext(kind == 5 || kind == 6);
        target->resetTempAllocation();
    }
    std::stable_sort(elementList.begin(), elementList.end(), [](const Element *a, const Element *b) {
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    });
    bool sound = true;
    for (Element *e : elementList) {
        if (e->type == LINE_TYPE || e->type == VLINE_TYPE)
            continue;
        if (!e->checkOperands(target))
            sound = false;
    }
    return sound;
}

QString LDScene::compile(bool *error, PLC *target, int mode)
{
    if (mode != 0 || elementList.isEmpty() || pointList.isEmpty())
        return QString();
    const bool sound = checkOperands(target);
    if (error)
        *error = !sound;
    if (!sound)
        return QString();
    LD_To_IL compiler(elementList, pointList, target);
    return compiler.compile();
}
