#pragma once

#include <ladder/cells/Element.h>
#include <ladder/cells/Point.h>
#include <ladder/cells/UserCallCell.h>

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

// A user function call box as the translators read it.
class TestCallBox : public Element, public UserCallCell
{
public:
    TestCallBox(int col, int row, QString instance, QString path, QVector<UserCallPin> pins);
    QString callInstanceName() const override { return m_instance; }
    QString callBlockPath() const override { return m_path; }
    QVector<UserCallPin> callPins() const override { return m_pins; }

private:
    QString m_instance;
    QString m_path;
    QVector<UserCallPin> m_pins;
};

// One ladder network wired as the editor wires it: every cell starts at the
// end point of the cell to its left (or a rail point in column 0), cells that
// a vertical link joins share one point, an output at the right end has none.
class LadderNetwork
{
public:
    Point *rail(int row);
    Point *junction(int row, int col);

    // A cell whose check wrote its operand text as given (the first operand
    // unless told otherwise).
    Element *cell(int type, int row, int col, Point *start, Point *end, const QString &mnemonic,
                  const QStringList &operands, const QString &ilOperand = QString());
    Element *contact(int type, const QString &operand, int row, int col, Point *start, Point *end);
    Element *coil(const QString &operand, int row, int col, Point *start);
    TestCallBox *callBox(int row, int col, Point *start, const QString &instance, const QString &path,
                         QVector<UserCallPin> pins);

    QList<Element *> cells;
    QList<Point *> points;

private:
    std::vector<std::unique_ptr<Point>> m_points;
    std::vector<std::unique_ptr<Element>> m_cells;
};

// Networks that both translators are tested on.
// Contacts X0, closed X1 and coil Y0 in one row.
void buildSeriesRow(LadderNetwork &n);
// X0 and X1 at the rails of rows 0 and 1 joined by a link, then X2 and Y0.
void buildRailParallel(LadderNetwork &n);
// X0, then coil Y0 and the chain X1, Y1 from one junction.
void buildOutputThenChain(LadderNetwork &n);
