/*
 * Helpers that wait on the event loop and read the review's slot tree. The tree has three levels:
 * slots at the top, groups below them, and channel rows with the label in column 0 and the
 * variable in column 1. A null tree or slot gives an empty result, so a failed lookup shows up in
 * the caller's comparison.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTreeWidget>

#include <functional>

// Lets the event loop run until the condition holds; false after ten seconds.
inline bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(10000))
            return false;
        // Timers and queued signals are delivered here; the short sleep keeps the loop from using
        // a full core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

inline QStringList topTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Matches by prefix and takes the first hit, so "Slot 1" would also accept "Slot 10" if that came
// first.
inline QTreeWidgetItem *topItem(const QTreeWidget *tree, const QString &startsWith)
{
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0).startsWith(startsWith))
            return tree->topLevelItem(i);
    }
    return nullptr;
}

// The channel rows under a slot item whose variable column reads the text.
inline QList<QTreeWidgetItem *> channelRowsNamed(const QTreeWidgetItem *slot, const QString &name)
{
    QList<QTreeWidgetItem *> rows;
    for (int g = 0; slot && g < slot->childCount(); ++g) {
        for (int r = 0; r < slot->child(g)->childCount(); ++r) {
            if (slot->child(g)->child(r)->text(1) == name)
                rows << slot->child(g)->child(r);
        }
    }
    return rows;
}

inline QStringList rowsNamed(const QTreeWidgetItem *slot, const QString &name)
{
    QStringList labels;
    for (const QTreeWidgetItem *row : channelRowsNamed(slot, name))
        labels << row->text(0);
    return labels;
}
