#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// A visited frame, by full path, and the tab page shown in it (-1: none).
struct HistoryEntry
{
    QString path;
    int tabIndex = -1;
    bool operator==(const HistoryEntry &other) const { return path == other.path && tabIndex == other.tabIndex; }
};

// The visits of the navigation history, like a browser's. Entries whose
// frame or tab page is gone are dropped on the next push or move.
class HistoryStack : public QObject
{
public:
    // Whether an entry can still be shown.
    using Showable = std::function<bool(const HistoryEntry &)>;

    void push(const HistoryEntry &entry, const Showable &showable);
    void prune(const Showable &showable);
    // The entry to show, or null when there is none in that direction.
    const HistoryEntry *backward(const Showable &showable);
    const HistoryEntry *forward(const Showable &showable);
    void clear();

    const QList<HistoryEntry> &entries() const { return m_entries; }
    int position() const { return m_position; }

private:
    QList<HistoryEntry> m_entries;
    int m_position = -1;
};
