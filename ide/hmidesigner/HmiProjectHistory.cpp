#include "HmiProjectHistory.h"

#include <tavrel/store/HmiProjectStore.h>

#include <QAction>
#include <QIcon>
#include <QKeySequence>

HmiProjectHistory::HmiProjectHistory(HmiProjectStore &store, std::function<bool()> mayChange,
                                     std::function<void(const QString &)> refused, QObject *parent)
    : QObject(parent), m_store(store), m_mayChange(std::move(mayChange)), m_refused(std::move(refused)), m_undo(new QAction(this)),
      m_redo(new QAction(this))
{
    m_undo->setObjectName(QStringLiteral("hmiProjectUndo"));
    m_undo->setIcon(QIcon(QStringLiteral(":/ambrel/images/undo.png")));
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo->setObjectName(QStringLiteral("hmiProjectRedo"));
    m_redo->setIcon(QIcon(QStringLiteral(":/ambrel/images/redo.png")));
    m_redo->setShortcuts(redoKeys());
    connect(m_undo, &QAction::triggered, this, [this] { take(true); });
    connect(m_redo, &QAction::triggered, this, [this] { take(false); });
    refresh();
}

QList<QKeySequence> HmiProjectHistory::redoKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
    if (!keys.contains(ctrlY))
        keys.append(ctrlY);
    return keys;
}

void HmiProjectHistory::refresh()
{
    const QString undone = m_store.undoText();
    const QString redone = m_store.redoText();
    m_undo->setText(m_store.canUndo() ? tr("Undo %1").arg(undone) : tr("Undo"));
    m_redo->setText(m_store.canRedo() ? tr("Redo %1").arg(redone) : tr("Redo"));
    m_undo->setEnabled(m_store.canUndo());
    m_redo->setEnabled(m_store.canRedo());
}

void HmiProjectHistory::take(bool back)
{
    if (m_mayChange && !m_mayChange())
        return;
    // The store tells its views, these actions among them, of the step taken.
    const HmiApplied applied = back ? m_store.undo() : m_store.redo();
    // A linked step's client tells of its change before the step has moved in the history.
    refresh();
    if (!applied.taken() && m_refused)
        m_refused(applied.refusal);
}
