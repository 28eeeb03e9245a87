#pragma once

#include <QObject>

#include <functional>

class HmiProjectStore;
class QAction;
class QKeySequence;

// The HMI project's own undo steps (the labelled changes: the pages' dialogs, the tree's commands, the
// assistant's writes, the imports) as an Undo and a Redo action with the IDE's keys. Each names the step
// it takes and is enabled only while there is one. On the frame's tool bar, they answer the keys while the
// HMI frame is the active one; a screen editor's own actions answer them while it is.
class HmiProjectHistory : public QObject
{
    Q_OBJECT
public:
    // mayChange: whether the project may be changed now; it says why not when it may not. refused: tells why
    // the project refused a step's turn.
    HmiProjectHistory(HmiProjectStore &store, std::function<bool()> mayChange,
                      std::function<void(const QString &)> refused, QObject *parent);

    // The redo keys of the designer's histories, the project's and each screen editor's: the platform's and Ctrl+Y.
    static QList<QKeySequence> redoKeys();

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    // The actions' texts and states as the project's history stands.
    void refresh();

private:
    void take(bool back);

    HmiProjectStore &m_store;
    std::function<bool()> m_mayChange;
    std::function<void(const QString &)> m_refused;
    QAction *m_undo;
    QAction *m_redo;
};
