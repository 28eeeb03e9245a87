#pragma once

#include <QList>
#include <QPointer>
#include <QUndoCommand>

class LadderNetwork;
class LadderProgram;

// The undo steps of a program's network list. The commands hold the networks
// they move in and out of the list; a network that no command holds any more
// and that is not in the list is deleted.
class NetworkCommand : public QUndoCommand
{
public:
    ~NetworkCommand() override;

protected:
    NetworkCommand(LadderProgram *program, const QList<LadderNetwork *> &held, QUndoCommand *parent);
    // The held networks of positions [first, end) that still exist; end -1 is the last.
    QList<LadderNetwork *> heldNetworks(int first = 0, int end = -1) const;

    QPointer<LadderProgram> m_program;
    QList<QPointer<LadderNetwork>> m_held;
};

class NewNetwork : public NetworkCommand
{
public:
    NewNetwork(LadderProgram *program, LadderNetwork *network, int index, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    int m_index;
};

class DelNetwork : public NetworkCommand
{
public:
    DelNetwork(LadderProgram *program, LadderNetwork *network, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    int m_index;
};

// Each redo or undo swaps the network at the index with the one it holds.
class ReplaceNetwork : public NetworkCommand
{
public:
    ReplaceNetwork(LadderProgram *program, LadderNetwork *network, int index, QUndoCommand *parent = nullptr);
    void undo() override { swap(); }
    void redo() override { swap(); }

private:
    void swap();
    int m_index;
};

class ImportNetworkByIndex : public NetworkCommand
{
public:
    ImportNetworkByIndex(LadderProgram *program, const QList<LadderNetwork *> &networks, int index,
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
    ImportNetwork(LadderProgram *program, const QList<LadderNetwork *> &networks, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    // The held networks are the new list followed by the old one.
    int m_newCount;
};
