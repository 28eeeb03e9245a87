#pragma once

#include <foundation/undo/UndoStepSkip.h>
#include <ladder/doc/NetworkCells.h>

#include <QList>
#include <QObject>
#include <QUndoCommand>

class Element;
class QUndoStack;

// The undo commands of a network's cells and rows, made on the network's
// document; whoever shows it hears each change. Each one does, undoes and
// redoes a change its creator has already allowed. While the cells are
// read-only a command changes nothing, and passes over the next step in the
// other direction so that the change is not applied twice.
class CellsCommand : public QUndoCommand
{
public:
    void undo() final;
    void redo() final;
    NetworkCells &cells() const { return m_cells; }

protected:
    CellsCommand(NetworkCells &cells, QUndoCommand *parent);
    virtual void doUndo() = 0;
    virtual void doRedo() = 0;

private:
    NetworkCells &m_cells;
    UndoStepSkip m_skip;
};

class addLDitems : public CellsCommand
{
public:
    addLDitems(const QList<Element *> &elements, NetworkCells &cells, QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<Element *> m_elements;
};

class addLRows : public CellsCommand
{
public:
    addLRows(int firstRow, int count, NetworkCells &cells, QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    int m_first;
    int m_count;
};

class delLDitem : public CellsCommand
{
public:
    delLDitem(Element *element, NetworkCells &cells, QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    Element *m_element;
};

class delLDitems : public CellsCommand
{
public:
    delLDitems(const QList<Element *> &elements, NetworkCells &cells, QUndoCommand *parent = nullptr);
    bool active = true;

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<Element *> m_elements;
};

class deletetRows : public CellsCommand
{
public:
    deletetRows(const QList<int> &rows, NetworkCells &cells, QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<int> m_rows;
    TakenRows m_taken;
};

class modfiyitem : public QObject, public CellsCommand
{
    Q_OBJECT

public:
    modfiyitem(Element *oldElement, Element *newElement, NetworkCells &cells, QUndoCommand *parent = nullptr,
               int row = 0);

signals:
    void sigUndo(int nRow);
    void sigRedo(int nRow);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    Element *m_new;
    Element *m_old;
    int m_row;
};

class modfiyitems : public CellsCommand
{
public:
    modfiyitems(const QList<Element *> &oldElements, const QList<Element *> &newElements, NetworkCells &cells,
                QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<Element *> m_new;
    QList<Element *> m_old;
};

// The Align action: aligns the network on its first redo and records the
// layout before and after, which undo and redo put back.
class doAilgn : public CellsCommand
{
public:
    explicit doAilgn(NetworkCells &cells, QUndoCommand *parent = nullptr);
    ~doAilgn() override;

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<Element *> snapshot() const;
    void restore(const QList<Element *> &layout, int rows);

    QList<Element *> m_before;
    QList<Element *> m_after;
    int m_beforeRows = 1;
    int m_afterRows = 1;
    bool m_recorded = false;
};

// Several commands as one undo step; owns its children.
class GroupCmds : public QUndoCommand
{
public:
    explicit GroupCmds(const QList<QUndoCommand *> &children, QUndoCommand *parent = nullptr);
    ~GroupCmds() override;
    void undo() override;
    void redo() override;

    void prepend(QUndoCommand *command) { m_children.prepend(command); }
    void append(QUndoCommand *command) { m_children.append(command); }
    const QList<QUndoCommand *> &children() const { return m_children; }

private:
    QList<QUndoCommand *> m_children;
};

// Whether a command would change cells that are read-only now; undo and redo
// of it wait while any of them is.
bool commandTouchesReadOnlyCells(const QUndoCommand *command);

// Takes every cell out of the network as one undo step on `stack`, or at once
// with none; false, and nothing taken, while the cells are read-only.
bool clearNetworkCells(NetworkCells &cells, QUndoStack *stack);
