#pragma once

#include <ladder/cells/Element.h>
#include <ladder/cells/OperandlessCells.h>

#include <QList>
#include <QPair>
#include <QSet>

// The point where an IL branch opens (MPS); it never reaches a network.
class MPSElement : public Element
{
public:
    MPSElement();
};

// The point where a later IL branch starts (MRD, or MPP with the text "MRP"),
// paired with its MPS; it never reaches a network.
class MPPElement : public VerticalLinkCell
{
public:
    MPPElement(const QString &text, MPSElement *pair);

    QString text;
    MPSElement *mps = nullptr;
};

// A block of cells under construction while IL becomes ladder. It owns its
// cells and its MPS points until they are handed on.
class NetworkFragment
{
public:
    ~NetworkFragment();

    void addCell(Element *cell) { cells << cell; }
    // A vertical link at (col, row), once: a rung of n parallel branches links each new branch
    // over the rows the ones above it already link.
    void addLink(int col, int row);
    void addPendingMps(Element *cell) { pendingMps << cell; }
    void shift(int dc, int dr);
    Element *lastCell() const { return cells.isEmpty() ? nullptr : cells.last(); }
    int bottomRowInColumn(int col) const;
    int maxRow() const;
    bool holdsMps(const Element *mps) const;
    void appendSeries(NetworkFragment *other);
    void appendParallel(NetworkFragment *other);
    void attachBranch(NetworkFragment *other, const Element *mps);
    // Hands the cells over; the fragment keeps only its MPS points.
    QList<Element *> takeCells();

    QList<Element *> cells;
    QList<Element *> pendingMps;
    int originCol = 0;
    int originRow = 0;
    int cursorCol = 0;
    int cursorRow = 0;

private:
    void moveInto(NetworkFragment *target);

    QSet<QPair<int, int>> links;  // the places of the links addLink added
};
