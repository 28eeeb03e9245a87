#pragma once

#include <QList>
#include <QPointer>
#include <QUndoCommand>

class LDEditbaseForm;
class ldeditsForm;

// The undo steps of a program's network list. The commands hold the widgets
// they move in and out of the list; a widget that no command holds any more
// and that is not in the list is deleted.
class NetworkCommand : public QUndoCommand
{
public:
    ~NetworkCommand() override;

protected:
    NetworkCommand(ldeditsForm *editor, const QList<LDEditbaseForm *> &held, QUndoCommand *parent);
    QPointer<ldeditsForm> m_editor;
    QList<QPointer<LDEditbaseForm>> m_held;
};

class NewNetwork : public NetworkCommand
{
public:
    NewNetwork(ldeditsForm *editor, LDEditbaseForm *network, int index, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    int m_index;
};

class DelNetwork : public NetworkCommand
{
public:
    DelNetwork(ldeditsForm *editor, LDEditbaseForm *network, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    int m_index;
};

// Each redo or undo swaps the network at the index with the one it holds.
class ReplaceNetwork : public NetworkCommand
{
public:
    ReplaceNetwork(ldeditsForm *editor, LDEditbaseForm *network, int index, QUndoCommand *parent = nullptr);
    void undo() override { swap(); }
    void redo() override { swap(); }

private:
    void swap();
    int m_index;
};

class ImportNetworkByIndex : public NetworkCommand
{
public:
    ImportNetworkByIndex(ldeditsForm *editor, const QList<LDEditbaseForm *> &networks, int index,
                         QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    int m_index;
};

// Replaces the whole list; undo brings the old list back in its order.
class ImportNetwork : public NetworkCommand
{
public:
    ImportNetwork(ldeditsForm *editor, const QList<LDEditbaseForm *> &networks, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    QList<LDEditbaseForm *> m_new;
    QList<LDEditbaseForm *> m_old;
};
