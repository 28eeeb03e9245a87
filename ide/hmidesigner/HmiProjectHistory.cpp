/*
 * Connects pairs of Undo and Redo actions to the one history of the project store. bind gives a
 * pair its icons and keys and remembers it, refresh copies the store's state to the remembered
 * pairs, and a triggered action goes through take, which asks for leave, sets unfinished text
 * aside, turns the step and refreshes.
 */
#include "HmiProjectHistory.h"

#include <foundation/widgets/PendingEntry.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QAction>
#include <QIcon>
#include <QKeySequence>

HmiProjectHistory::HmiProjectHistory(HmiProjectStore &store, std::function<bool()> mayChange,
                                     std::function<void()> setAside, std::function<void(const QString &)> refused,
                                     QObject *parent)
    : QObject(parent), m_store(store), m_mayChange(std::move(mayChange)), m_setAside(std::move(setAside)),
      m_refused(std::move(refused)), m_undo(new QAction(this)), m_redo(new QAction(this))
{
    m_undo->setObjectName(QStringLiteral("hmiProjectUndo"));
    m_redo->setObjectName(QStringLiteral("hmiProjectRedo"));
    bind(m_undo, m_redo);
}

QList<QKeySequence> HmiProjectHistory::redoKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Added just where the platform's own list lacks it, so the key is not listed twice.
    const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
    if (!keys.contains(ctrlY))
        keys.append(ctrlY);
    return keys;
}

void HmiProjectHistory::bind(QAction *undo, QAction *redo)
{
    undo->setIcon(QIcon(QStringLiteral(":/ambrel/images/undo.png")));
    undo->setShortcut(QKeySequence::Undo);
    redo->setIcon(QIcon(QStringLiteral(":/ambrel/images/redo.png")));
    redo->setShortcuts(redoKeys());
    // A turn sets aside the text a field holds unfinished; ending it first would write it as a step.
    PendingEntry::leaveEntryTo(undo);
    PendingEntry::leaveEntryTo(redo);
    connect(undo, &QAction::triggered, this, [this] { take(true); });
    connect(redo, &QAction::triggered, this, [this] { take(false); });
    // QPointer turns null when an action is deleted with its owner, so a closed editor need not
    // unbind its pair.
    m_bound.append(qMakePair(QPointer<QAction>(undo), QPointer<QAction>(redo)));
    refresh();
}

void HmiProjectHistory::refresh()
{
    const bool canUndo = m_store.canUndo();
    const bool canRedo = m_store.canRedo();
    const QString undoText = canUndo ? tr("Undo %1").arg(m_store.undoText()) : tr("Undo");
    const QString redoText = canRedo ? tr("Redo %1").arg(m_store.redoText()) : tr("Redo");
    // Walks from the end, so that removing a dead pair does not shift those still to be visited.
    for (int i = m_bound.size() - 1; i >= 0; --i) {
        QAction *undo = m_bound.at(i).first;
        QAction *redo = m_bound.at(i).second;
        if (!undo || !redo) {
            m_bound.removeAt(i);
            continue;
        }
        undo->setText(undoText);
        redo->setText(redoText);
        undo->setEnabled(canUndo);
        redo->setEnabled(canRedo);
    }
}

void HmiProjectHistory::take(bool back)
{
    // A key with no step to take does nothing, as a disabled action's.
    if (!(back ? m_store.canUndo() : m_store.canRedo()))
        return;
    // Asked before setAside, so a refusal here leaves the typed text alone. A callback that was
    // not given counts as consent.
    if (m_mayChange && !m_mayChange())
        return;
    if (m_setAside)
        m_setAside();
    // The store tells its views, these actions among them, of the step taken.
    const HmiApplied applied = back ? m_store.undo() : m_store.redo();
    // Runs after a refused step too, and before the refusal is reported.
    refresh();
    if (!applied.taken() && m_refused)
        m_refused(applied.refusal);
}
