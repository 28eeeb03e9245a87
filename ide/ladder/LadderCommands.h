#pragma once

#include <foundation/undo/UndoStepSkip.h>

#include <QList>
#include <QObject>
#include <QUndoCommand>

class Element;
class LDScene;

// The undo commands of a network's elements and rows. Each one does, undoes
// and redoes a change its creator has already allowed. While the scene is
// read-only a command changes nothing, and passes over the next step in the
// other direction so that the change is not applied twice.
class SceneCommand : public QUndoCommand
{
public:
    void undo() final;
    void redo() final;
    LDScene *scene() const { return m_scene; }

protected:
    SceneCommand(LDScene *scene, QUndoCommand *parent);
    virtual void doUndo() = 0;
    virtual void doRedo() = 0;

private:
    LDScene *m_scene;
    UndoStepSkip m_skip;
};

class addLDitems : public SceneCommand
{
public:
    addLDitems(const QList<Element *> &elements, LDScene *scene, QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<Element *> m_elements;
};

class addLRows : public SceneCommand
{
public:
    addLRows(int firstRow, int count, LDScene *scene, QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    int m_first;
    int m_count;
};

class delLDitem : public SceneCommand
{
public:
    delLDitem(Element *element, LDScene *scene, QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    Element *m_element;
};

class delLDitems : public SceneCommand
{
public:
    delLDitems(const QList<Element *> &elements, LDScene *scene, QUndoCommand *parent = nullptr);
    bool active = true;

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<Element *> m_elements;
};

class deletetRows : public SceneCommand
{
public:
    deletetRows(const QList<int> &rows, LDScene *scene, QUndoCommand *parent = nullptr);

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<int> m_rows;
    QList<Element *> m_removed;
};

class modfiyitem : public QObject, public SceneCommand
{
    Q_OBJECT

public:
    modfiyitem(Element *oldElement, Element *newElement, LDScene *scene, QUndoCommand *parent = nullptr, int row = 0);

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

class modfiyitems : public SceneCommand
{
public:
    modfiyitems(const QList<Element *> &oldElements, const QList<Element *> &newElements, LDScene *scene,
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
class doAilgn : public SceneCommand
{
public:
    explicit doAilgn(LDScene *scene, QUndoCommand *parent = nullptr);
    ~doAilgn() override;

protected:
    void doUndo() override;
    void doRedo() override;

private:
    QList<Element *> snapshot() const;
    void restore(const QList<Element *> &cells, int rows);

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

// The read-only scenes a command would change; undo and redo of it wait
// while any of them is read-only.
bool commandTouchesReadOnlyScene(const QUndoCommand *command);
