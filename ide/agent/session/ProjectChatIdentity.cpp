#include "ProjectChatIdentity.h"

#include "AgentSession.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {

struct Stored
{
    QString id;
    QString folder;
    QStringList earlierFolders;
};

bool readStored(const QString &folder, Stored *stored)
{
    QByteArray bytes;
    if (!readFileBytes(ProjectChatIdentity::filePath(folder), bytes))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    stored->id = root.value(QStringLiteral("id")).toString().trimmed();
    stored->folder = root.value(QStringLiteral("folder")).toString().trimmed();
    stored->earlierFolders.clear();
    for (const QJsonValue &earlier : root.value(QStringLiteral("earlier_folders")).toArray()) {
        if (!earlier.toString().trimmed().isEmpty())
            stored->earlierFolders.append(earlier.toString().trimmed());
    }
    return !stored->id.isEmpty();
}

bool writeStored(const QString &folder, const Stored &stored)
{
    const QString path = ProjectChatIdentity::filePath(folder);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    const QJsonObject root{{QStringLiteral("id"), stored.id},
                           {QStringLiteral("folder"), stored.folder},
                           {QStringLiteral("earlier_folders"), QJsonArray::fromStringList(stored.earlierFolders)}};
    return writeFileBytes(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

bool sameFolderOnDisk(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString ProjectChatIdentity::filePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".corvid/chat_identity.json"));
}

ProjectChatIdentity ProjectChatIdentity::resolve(const QString &folder)
{
    ProjectChatIdentity identity;
    if (folder.isEmpty())
        return identity;
    identity.m_folders.append(folder);
    Stored stored;
    const bool known = readStored(folder, &stored);
    if (known && stored.folder == folder) {
        identity.m_id = stored.id;
        identity.m_folders += stored.earlierFolders;
        return identity;
    }
    // The same folder by another spelling (a symbolic link): its one identity stays as it is.
    if (known && sameFolderOnDisk(stored.folder, folder)) {
        identity.m_id = stored.id;
        identity.m_folders.append(stored.folder);
        identity.m_folders += stored.earlierFolders;
        return identity;
    }
    Stored original;
    const bool copy = known && !stored.folder.isEmpty() && readStored(stored.folder, &original) && original.id == stored.id;
    Stored now;
    now.folder = folder;
    if (known && !copy) {
        // Moved or renamed: the place it came from is gone or holds another project.
        now.id = stored.id;
        now.earlierFolders = stored.earlierFolders;
        if (!stored.folder.isEmpty() && !now.earlierFolders.contains(stored.folder))
            now.earlierFolders.prepend(stored.folder);
    } else {
        now.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    if (!writeStored(folder, now))
        return identity;
    identity.m_id = now.id;
    identity.m_folders += now.earlierFolders;
    return identity;
}

bool ProjectChatIdentity::owns(const QJsonObject &sessionRoot) const
{
    const QString id = AgentSession::projectIdOf(sessionRoot);
    if (!id.isEmpty() && !m_id.isEmpty())
        return id == m_id;
    const QString folder = AgentSession::projectFolderOf(sessionRoot);
    return folder.isEmpty() || m_folders.isEmpty() || m_folders.contains(folder);
}
