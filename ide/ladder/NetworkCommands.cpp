/*
 * Undoable changes to an editor's network list, each carried out by ldeditsForm. The base class
 * holds the forms a command may need from construction to destruction, so one taken out of the
 * list can still be put back. Constructors leave the list alone; QUndoStack::push runs the first
 * redo.
 */
#include "NetworkCommands.h"

#include "LDEditbaseForm.h"
#include "ldeditsForm.h"

NetworkCommand::NetworkCommand(ldeditsForm *editor, const QList<LDEditbaseForm *> &held, QUndoCommand *parent)
    : QUndoCommand(parent), m_editor(editor)
{
    for (LDEditbaseForm *w : held) {
        m_held << QPointer<LDEditbaseForm>(w);
        if (editor && w)
            editor->holdNetwork(w);
    }
}

NetworkCommand::~NetworkCommand()
{
    // The editor or a form may be destroyed before the undo stack, which clears its QPointer; the
    // release is then skipped.
    for (const QPointer<LDEditbaseForm> &w : m_held) {
        if (w && m_editor)
            m_editor->releaseNetwork(w.data());
    }
}

NewNetwork::NewNetwork(ldeditsForm *editor, LDEditbaseForm *network, int index, QUndoCommand *parent)
    : NetworkCommand(editor, {network}, parent), m_index(index)
{
    setText(QObject::tr("Insert Network"));
}

void NewNetwork::redo()
{
    if (m_editor && m_held.first())
        m_editor->insertNetworkForm(m_held.first(), m_index, false);
}

void NewNetwork::undo()
{
    if (m_editor && m_held.first())
        m_editor->deleteNetwork(m_held.first());
}

// The index is taken here, while the network is still in the list, so undo can put it back in
// place. The editor must not be null.
DelNetwork::DelNetwork(ldeditsForm *editor, LDEditbaseForm *network, QUndoCommand *parent)
    : NetworkCommand(editor, {network}, parent), m_index(editor->networkList().indexOf(network))
{
    setText(QObject::tr("Delete Network"));
}

void DelNetwork::redo()
{
    if (m_editor && m_held.first())
        m_editor->deleteNetwork(m_held.first());
}

void DelNetwork::undo()
{
    if (m_editor && m_held.first())
        m_editor->insertNetworkForm(m_held.first(), m_index, false);
}

// An index outside the list gives a null second form, and swap then does nothing.
ReplaceNetwork::ReplaceNetwork(ldeditsForm *editor, LDEditbaseForm *network, int index, QUndoCommand *parent)
    : NetworkCommand(editor, {network, editor->networkList().value(index)}, parent), m_index(index)
{
    setText(QObject::tr("Replace Network"));
}

void ReplaceNetwork::swap()
{
    if (!m_editor)
        return;
    // The incoming form is whichever held one is not at the index now. With A in the list and B
    // new, redo finds B and undo finds A, so one routine serves both.
    LDEditbaseForm *current = m_editor->networkList().value(m_index);
    LDEditbaseForm *incoming = nullptr;
    for (const QPointer<LDEditbaseForm> &w : m_held) {
        if (w && w.data() != current)
            incoming = w.data();
    }
    if (!current || !incoming)
        return;
    m_editor->replaceNetworkForm(incoming, current);
}

ImportNetworkByIndex::ImportNetworkByIndex(ldeditsForm *editor, const QList<LDEditbaseForm *> &networks, int index,
                                           QUndoCommand *parent)
    : NetworkCommand(editor, networks, parent), m_index(index)
{
    setText(QObject::tr("Paste Networks"));
}

void ImportNetworkByIndex::redo()
{
    if (!m_editor)
        return;
    int index = m_index;
    for (const QPointer<LDEditbaseForm> &w : m_held) {
        // The index advances only for forms that still exist: three pasted at 2 land at 2, 3 and
        // 4, in order.
        if (w)
            m_editor->insertNetworkForm(w, index++, false);
    }
}

void ImportNetworkByIndex::undo()
{
    if (!m_editor)
        return;
    for (const QPointer<LDEditbaseForm> &w : m_held) {
        if (w)
            m_editor->deleteNetwork(w);
    }
}

// The old list is captured here, so the command must be built before the list changes. Both lists
// are held, as either may be out of the editor.
ImportNetwork::ImportNetwork(ldeditsForm *editor, const QList<LDEditbaseForm *> &networks, QUndoCommand *parent)
    : NetworkCommand(editor, networks + editor->networkList(), parent), m_new(networks), m_old(editor->networkList())
{
    setText(QObject::tr("Import Networks"));
}

void ImportNetwork::redo()
{
    if (m_editor)
        m_editor->replaceAllNetworks(m_new);
}

void ImportNetwork::undo()
{
    if (m_editor)
        m_editor->replaceAllNetworks(m_old);
}
