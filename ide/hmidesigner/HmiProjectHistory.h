#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class HmiProjectStore;
class QAction;
class QKeySequence;

// The HMI project's one undo history (every labelled change: the screen editors' edits, the pages' dialogs, the
// tree's commands, the assistant's writes, the imports) as Undo and Redo actions with the IDE's keys: the frame's
// own pair on its tool bar and each screen editor's, which all take the history's last step. Each names the step
// it takes and is enabled only while there is one.
class HmiProjectHistory : public QObject
{
    Q_OBJECT
public:
    // mayChange: whether the project may be changed now; it says why not when it may not. setAside: sets aside
    // the text typed into the designer's fields and not finished, which was typed over what the turn changes and
    // would be written as a step of its own once the field lost the focus. refused: tells why the project
    // refused a step's turn.
    HmiProjectHistory(HmiProjectStore &store, std::function<bool()> mayChange, std::function<void()> setAside,
                      std::function<void(const QString &)> refused, QObject *parent);

    // The redo keys of the designer's history: the platform's and Ctrl+Y.
    static QList<QKeySequence> redoKeys();

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    // Another Undo and Redo pair (a screen editor's) taking the same history's steps, with the same keys.
    void bind(QAction *undo, QAction *redo);
    // The actions' texts and states as the project's history stands.
    void refresh();

private:
    void take(bool back);

    HmiProjectStore &m_store;
    std::function<bool()> m_mayChange;
    std::function<void()> m_setAside;
    std::function<void(const QString &)> m_refused;
    QAction *m_undo;
    QAction *m_redo;
    QList<QPair<QPointer<QAction>, QPointer<QAction>>> m_bound;
};
