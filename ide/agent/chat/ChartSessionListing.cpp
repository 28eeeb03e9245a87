#include "ChartSessionListing.h"

#include <agent/session/ChartSessionBackup.h>
#include <agent/session/SessionFileTail.h>
#include <agent/session/SessionJournal.h>

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace {

QJsonObject readSessionFile(const QString &path)
{
    QJsonObject content;
    return SessionJournal::read(path, &content, nullptr) ? content : QJsonObject();
}

QString titleOf(const QJsonObject &root)
{
    return root.value(QStringLiteral("session")).toObject().value(QStringLiteral("title")).toString().trimmed();
}

} // namespace

QString readSessionTitle(const QString &path)
{
    return titleOf(readSessionFile(path));
}

ChartSessionListing::ChartSessionListing(const QString &sessionsFolder, const QString &project,
                                         const ProjectChatIdentity &identity)
    : m_project(project), m_identity(identity)
{
    for (const QString &id : ChartSessionBackup::listSessionIds(sessionsFolder)) {
        Entry entry;
        switch (readEntry(id, ChartSessionBackup::sessionFilePath(sessionsFolder, id), &entry)) {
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
    sortNewestFirst();
}

ChartSessionListing::Read ChartSessionListing::readEntry(const QString &id, const QString &file, Entry *entry) const
{
    // The time first: a change after it is seen by settle().
    const QDateTime modified = QFileInfo(file).lastModified();
    QJsonObject session;
    const QJsonObject root = readSessionObjectFromTail(file, &session) ? QJsonObject{{QStringLiteral("session"), session}}
                                                                       : readSessionFile(file);
    if (root.isEmpty() && !QFileInfo::exists(file))
        return Read::Gone;
    // A chat belongs to its project's folder, moved or renamed: a copy of the folder starts without its chats.
    if (!m_project.isEmpty() && !m_identity.owns(root))
        return Read::Foreign;
    const QString title = titleOf(root);
    *entry = {id, title.isEmpty() ? id : title, file, modified};
    return Read::Listed;
}

void ChartSessionListing::settle()
{
    QVector<Entry> settled;
    for (const Entry &entry : qAsConst(m_entries)) {
        const QFileInfo info(entry.file);
        if (!info.exists()) {
            m_gone.append(entry.id);
            continue;
        }
        if (info.lastModified() == entry.modified) {
            settled.append(entry);
            continue;
        }
        Entry again;
        switch (readEntry(entry.id, entry.file, &again)) {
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
    m_entries = settled;
    sortNewestFirst();
}

void ChartSessionListing::sortNewestFirst()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.modified > b.modified; });
}
