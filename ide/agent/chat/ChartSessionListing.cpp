/*
 * Builds the list of chats in a sessions folder, newest first, limited to the open project when
 * there is one. The constructor does the bulk of the reading and reuses index entries whose stamp
 * still matches the file, so unchanged chats are not opened. settle() then makes up for what
 * changed in the folder since, and is to be called before the entries are used.
 */
#include "ChartSessionListing.h"

#include <agent/session/ChartSessionBackup.h>
#include <agent/session/SessionFileTail.h>
#include <agent/session/SessionJournal.h>

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace {

// An unreadable file gives an empty object, the same as an empty one; readEntry() tells a vanished
// file apart by checking that it exists.
QJsonObject readSessionFile(const QString &path)
{
    QJsonObject content;
    return SessionJournal::read(path, &content, nullptr) ? content : QJsonObject();
}

// Longer than a tick of any file system's clock.
constexpr qint64 kSettledMs = 2000;

} // namespace

QString readSessionTitle(const QString &path)
{
    return SessionListIndex::entryOf(readSessionFile(path), {}).title;
}

ChartSessionListing::ChartSessionListing(const QString &sessionsFolder, const QString &project,
                                         const ProjectChatIdentity &identity)
    : m_folder(sessionsFolder), m_project(project), m_identity(identity)
{
    // A chat changed in the same tick of the file system's clock after it was read would keep its size and time:
    // only what was read of a chat left alone for a while goes into the index.
    const qint64 settledBefore = QDateTime::currentMSecsSinceEpoch() - kSettledMs;
    SessionListIndex::Entries index;
    const bool indexed = SessionListIndex::read(sessionsFolder, &index);
    SessionListIndex::Entries kept;
    for (const QString &id : ChartSessionBackup::listSessionIds(sessionsFolder)) {
        m_seen.insert(id);
        const QString file = ChartSessionBackup::sessionFilePath(sessionsFolder, id);
        const SessionListIndex::Stamp stamp = SessionListIndex::stampOf(file);
        const auto known = index.constFind(id);
        SessionListIndex::Entry read;
        Entry entry;
        Read result;
        if (known != index.constEnd() && known->stamp == stamp) {
            // A chat of another project is kept in the index as well, so a list for that project
            // need not read it again.
            kept.insert(id, *known);
            result = entryOf(id, file, *known, &entry);
        } else {
            result = readEntry(id, file, &entry, &read);
            // If the read starts at 10000 ms, a chat last written at 8500 is listed but not
            // indexed, and the next list reads it again; one written at 7900 is kept.
            if (result != Read::Gone && read.stamp.fileTime < settledBefore && read.stamp.journalTime < settledBefore)
                kept.insert(id, read);
        }
        switch (result) {
        case Read::Listed:
            m_entries.append(entry);
            break;
        case Read::Gone:
            m_gone.append(id);
            break;
        case Read::Foreign:
            break;
        }
    }
    // kept holds only ids found in the folder this time, so a deleted chat also makes it differ
    // and drops out of the written index.
    if (!indexed || kept != index)
        SessionListIndex::write(sessionsFolder, kept);
    sortNewestFirst();
}

ChartSessionListing::Read ChartSessionListing::readEntry(const QString &id, const QString &file, Entry *entry,
                                                         SessionListIndex::Entry *read) const
{
    // The stamp first: a change after it is seen by settle() and by the next list.
    const SessionListIndex::Stamp stamp = SessionListIndex::stampOf(file);
    if (stamp.fileSize < 0)
        return Read::Gone;
    QJsonObject session;
    // The session object is first sought at the file's tail; only if that fails is the whole file
    // read. Wrapping it under "session" lets entryOf() take either result.
    const QJsonObject root = readSessionObjectFromTail(file, &session) ? QJsonObject{{QStringLiteral("session"), session}}
                                                                       : readSessionFile(file);
    // Empty content alone does not mean the chat is gone: a file that exists but cannot be read
    // still goes on to entryOf().
    if (root.isEmpty() && !QFileInfo::exists(file))
        return Read::Gone;
    *read = SessionListIndex::entryOf(root, stamp);
    return entryOf(id, file, *read, entry);
}

ChartSessionListing::Read ChartSessionListing::entryOf(const QString &id, const QString &file,
                                                       const SessionListIndex::Entry &read, Entry *entry) const
{
    // A chat belongs to its project's folder, moved or renamed: a copy of the folder starts without its chats.
    if (!m_project.isEmpty() && !m_identity.owns(read.projectId, read.projectFolder))
        return Read::Foreign;
    *entry = {id, read.title.isEmpty() ? id : read.title, file, QDateTime::fromMSecsSinceEpoch(read.stamp.fileTime)};
    return Read::Listed;
}

// Call it once per listing: ids found here are not added to m_seen, so a second call would append
// those newcomers again.
void ChartSessionListing::settle()
{
    QVector<Entry> settled;
    for (const Entry &entry : qAsConst(m_entries)) {
        const QFileInfo info(entry.file);
        if (!info.exists()) {
            m_gone.append(entry.id);
            continue;
        }
        // An unchanged time keeps the entry without opening the file; otherwise the chat is read
        // anew and may turn out gone or foreign.
        if (info.lastModified() == entry.modified) {
            settled.append(entry);
            continue;
        }
        Entry again;
        SessionListIndex::Entry read;
        switch (readEntry(entry.id, entry.file, &again, &read)) {
        case Read::Listed:
            settled.append(again);
            break;
        case Read::Gone:
            m_gone.append(entry.id);
            break;
        case Read::Foreign:
            break;
        }
    }
    // Picks up chats created after the constructor went through the folder. m_seen also holds
    // foreign and gone ids, so those are not tried again.
    for (const QString &id : ChartSessionBackup::listSessionIds(m_folder)) {
        if (m_seen.contains(id))
            continue;
        Entry came;
        SessionListIndex::Entry read;
        if (readEntry(id, ChartSessionBackup::sessionFilePath(m_folder, id), &came, &read) == Read::Listed)
            settled.append(came);
    }
    m_entries = settled;
    sortNewestFirst();
}

void ChartSessionListing::sortNewestFirst()
{
    // Chats with equal times keep the order they were found in.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.modified > b.modified; });
}
