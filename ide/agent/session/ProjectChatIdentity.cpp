#include "ProjectChatIdentity.h"

#include "AgentSession.h"

#include <foundation/files/FileBytes.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {

// An identity is an id and a few folder names: a larger file is none, and is left as it is.
constexpr qint64 kMaxIdentityBytes = 16 * 1024;
// The newest folders a project was moved from; older chats of older places drop out.
constexpr int kMaxEarlierFolders = 32;

struct Stored
{
    QString id;
    QString folder;
    QStringList earlierFolders;
};

enum class Reading { Absent, Unreadable, Read };

Reading readStored(const QString &folder, Stored *stored)
{
    QFile file(ProjectChatIdentity::filePath(folder));
    if (!file.exists())
        return Reading::Absent;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxIdentityBytes)
        bytes = file.read(kMaxIdentityBytes + 1);
    if (bytes.isEmpty() || bytes.size() > kMaxIdentityBytes || file.error() != QFileDevice::NoError)
        return Reading::Unreadable;
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    stored->id = root.value(QStringLiteral("id")).toString().trimmed();
    stored->folder = root.value(QStringLiteral("folder")).toString().trimmed();
    stored->earlierFolders.clear();
    for (const QJsonValue &earlier : root.value(QStringLiteral("earlier_folders")).toArray()) {
        if (stored->earlierFolders.size() == kMaxEarlierFolders)
            break;
        if (!earlier.toString().trimmed().isEmpty())
            stored->earlierFolders.append(earlier.toString().trimmed());
    }
    return stored->id.isEmpty() ? Reading::Unreadable : Reading::Read;
}

bool writeStored(const QString &folder, const Stored &stored)
{
    const QString path = ProjectChatIdentity::filePath(folder);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // The oldest earlier folders give way until the file reads back.
    QStringList earlier = stored.earlierFolders.mid(0, kMaxEarlierFolders);
    QByteArray bytes;
    forever {
        const QJsonObject root{{QStringLiteral("id"), stored.id},
                               {QStringLiteral("folder"), stored.folder},
                               {QStringLiteral("earlier_folders"), QJsonArray::fromStringList(earlier)}};
        bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
        if (bytes.size() <= kMaxIdentityBytes || earlier.isEmpty())
            break;
        earlier.removeLast();
    }
    return bytes.size() <= kMaxIdentityBytes && writeFileBytes(path, bytes);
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
    const Reading reading = readStored(folder, &stored);
    if (reading == Reading::Unreadable) {
        qWarning().noquote() << "chat identity: left an identity file that cannot be read as one:"
                             << ProjectChatIdentity::filePath(folder);
        return identity;
    }
    const bool known = reading == Reading::Read;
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
    const bool placeKnown = known && !stored.folder.isEmpty() && readStored(stored.folder, &original) == Reading::Read;
    const bool copy = placeKnown && original.id == stored.id;
    Stored now;
    now.folder = folder;
    if (known && !copy) {
        // Moved or renamed. The older chats of the place it came from are its own unless another project lives there.
        now.id = stored.id;
        now.earlierFolders = stored.earlierFolders;
        const bool otherLivesThere = placeKnown && original.folder == stored.folder;
        if (!stored.folder.isEmpty() && !otherLivesThere && !now.earlierFolders.contains(stored.folder))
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
