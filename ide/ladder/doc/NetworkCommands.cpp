/*
 * Carries out the undoable edits of a program's network list. Each command has the program hold
 * its networks from construction to destruction, so a network taken out of the list is still there
 * for a later undo or redo. QUndoStack calls redo() when a command is pushed, so the constructors
 * only record what is needed and leave the list alone. A program or network that has since been
 * deleted is passed over.
 */
#include "NetworkCommands.h"

#include "LadderNetwork.h"
#include "LadderProgram.h"

NetworkCommand::NetworkCommand(LadderProgram *program, const QList<LadderNetwork *> &held, QUndoCommand *parent)
    : QUndoCommand(parent), m_program(program)
{
    // A null network still takes its position in m_held, because heldNetworks() selects by
    // position.
    for (LadderNetwork *n : held) {
        m_held << QPointer<LadderNetwork>(n);
        if (program && n)
            program->holdNetwork(n);
    }
}

NetworkCommand::~NetworkCommand()
{
    // The guarded pointers turn null when their object is deleted, so only surviving networks are
    // released, and only to a surviving program.
    for (const QPointer<LadderNetwork> &n : m_held) {
        if (n && m_program)
            m_program->releaseNetwork(n.data());
    }
}

QList<LadderNetwork *> NetworkCommand::heldNetworks(int first, int end) const
{
    QList<LadderNetwork *> networks;
    // Positions count deleted networks too, so the result can be shorter than the range asked for.
    for (int i = first; i < (end < 0 ? m_held.size() : end); ++i) {
        if (m_held.at(i))
            networks << m_held.at(i).data();
    }
    return networks;
}

NewNetwork::NewNetwork(LadderProgram *program, LadderNetwork *network, int index, QUndoCommand *parent)
    : NetworkCommand(program, {network}, parent), m_index(index)
{
    setText(QObject::tr("Insert Network"));
}

void NewNetwork::redo()
{
    if (m_program && m_held.first())
        m_program->insertNetwork(m_held.first(), m_index);
}

void NewNetwork::undo()
{
    if (m_program && m_held.first())
        m_program->removeNetwork(m_held.first());
}

// The index is taken while the network is still in the list, since undo() needs it to put the
// network back in its place. program must not be null here.
DelNetwork::DelNetwork(LadderProgram *program, LadderNetwork *network, QUndoCommand *parent)
    : NetworkCommand(program, {network}, parent), m_index(program->networks().indexOf(network))
{
    setText(QObject::tr("Delete Network"));
}

void DelNetwork::redo()
{
    if (m_program && m_held.first())
        m_program->removeNetwork(m_held.first());
}

void DelNetwork::undo()
{
    if (m_program && m_held.first())
        m_program->insertNetwork(m_held.first(), m_index);
}

ReplaceNetwork::ReplaceNetwork(LadderProgram *program, LadderNetwork *network, int index, QUndoCommand *parent)
    : NetworkCommand(program, {network, program->networks().value(index)}, parent), m_index(index)
{
    setText(QObject::tr("Replace Network"));
}

// Both networks are held, and the one not at the index goes in: with A listed, the first call puts
// in B and the next one A again.
void ReplaceNetwork::swap()
{
    if (!m_program)
        return;
    LadderNetwork *current = m_program->networks().value(m_index);
    LadderNetwork *incoming = nullptr;
    for (LadderNetwork *n : heldNetworks()) {
        if (n != current)
            incoming = n;
    }
    if (!current || !incoming)
        return;
    m_program->replaceNetwork(incoming, current);
}

ImportNetworkByIndex::ImportNetworkByIndex(LadderProgram *program, const QList<LadderNetwork *> &networks,
                                           int index, QUndoCommand *parent)
    : NetworkCommand(program, networks, parent), m_index(index)
{
    setText(QObject::tr("Paste Networks"));
}

void ImportNetworkByIndex::redo()
{
    if (!m_program)
        return;
    // Three networks pasted at index 2 land at 2, 3 and 4, in their given order.
    int index = m_index;
    for (LadderNetwork *n : heldNetworks())
        m_program->insertNetwork(n, index++);
}

void ImportNetworkByIndex::undo()
{
    if (!m_program)
        return;
    for (LadderNetwork *n : heldNetworks())
        m_program->removeNetwork(n);
}

// Two new networks over a list of five give held positions 0 to 1 for redo() and 2 to 6 for
// undo().
ImportNetwork::ImportNetwork(LadderProgram *program, const QList<LadderNetwork *> &networks, QUndoCommand *parent)
    : NetworkCommand(program, networks + program->networks(), parent), m_newCount(networks.size())
{
    setText(QObject::tr("Import Networks"));
}

void ImportNetwork::redo()
{
    if (m_program)
        m_program->setNetworks(heldNetworks(0, m_newCount));
}

void ImportNetwork::undo()
{
    if (m_program)
        m_program->setNetworks(heldNetworks(m_newCount));
}
