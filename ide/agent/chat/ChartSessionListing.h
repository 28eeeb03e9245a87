#pragma once

#include <agent/session/ProjectChatIdentity.h>
#include <agent/session/SessionListIndex.h>

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// The chats of a sessions folder that belong to the open project, newest first, with their titles: what the chat
// window lists. Read on a worker, so the window answers while a folder of many chats is read; settled on the
// window's thread against the files as they are when the list is shown.
class ChartSessionListing
{
public:
    struct Entry
    {
        QString id;
        QString title; // the id where the chat has no title
        QString file;
        QDateTime modified; // as read
    };

    ChartSessionListing() = default;
    // Whose chat each is and its title from the folder's index (SessionListIndex) where it is current, else from the
    // file's last bytes where they tell it, else the whole file; the index is mended with what was read. Every chat
    // when project is empty.
    ChartSessionListing(const QString &sessionsFolder, const QString &project, const ProjectChatIdentity &identity);

    // Drops the chats whose file went since they were read, reads again those changed since and reads those that
    // came (a chat's folder moved or renamed in the folder while it was read).
    void settle();

    const QVector<Entry> &entries() const { return m_entries; }
    // The chats found in the folder whose file went before it could be listed.
    const QStringList &gone() const { return m_gone; }

private:
    enum class Read { Listed, Foreign, Gone };
    Read readEntry(const QString &id, const QString &file, Entry *entry, SessionListIndex::Entry *read) const;
    Read entryOf(const QString &id, const QString &file, const SessionListIndex::Entry &read, Entry *entry) const;
    void sortNewestFirst();

    QString m_folder;
    QString m_project;
    ProjectChatIdentity m_identity;
    QSet<QString> m_seen; // every chat of the folder the list read, its own or not
    QVector<Entry> m_entries;
    QStringList m_gone;
};

// The "title" of a session file's "session" object, trimmed; empty when unreadable.
QString readSessionTitle(const QString &path);
