#include "ProjectChatIdentity.h"

#include "AgentSession.h"

#include <foundation/files/FileBytes.h>
#include <foundation/files/LinkFreeFile.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSysInfo>
#include <QUuid>

namespace {

const QString kIdentityFile = QStringLiteral(".corvid/chat_identity.json");
// An identity is an id and a few folder names: a larger file is none, and is left as it is.
constexpr qint64 kMaxIdentityBytes = 16 * 1024;
// The newest folders a project was moved from; older chats of older places drop out.
constexpr int kMaxEarlierFolders = 32;

struct Stored
{
    QString id;
    QString folder;
    QStringList earlierFolders;
    QString seal;
};

// What ties an identity to this machine: a copy from elsewhere cannot carry it, so it starts its own chats and
// claims no folder of this machine as one it was moved from.
QString sealOf(const Stored &stored)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, QSysInfo::machineUniqueId());
    mac.addData(QByteArrayLiteral("chat identity"));
    for (const QString &part : QStringList{stored.id, stored.folder} + stored.earlierFolders)
        mac.addData('\0' + part.toUtf8());
    return QString::fromLatin1(mac.result().toHex());
}

enum class Reading { Absent, Unreadable, Read };

Reading readStored(const QString &folder, Stored *stored)
{
    QByteArray bytes;
    const LinkFreeRead read =
        readLinkFreeFile(folder, kIdentityFile, kMaxIdentityBytes, &bytes);
    if (read == LinkFreeRead::Absent)
        return Reading::Absent;
    if (read == LinkFreeRead::Refused || bytes.isEmpty())
        return Reading::Unreadable;
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    stored->id = root.value(QStringLiteral("id")).toString().trimmed();
    // Folders as written: a folder's name may begin or end in a blank.
    stored->folder = root.value(QStringLiteral("folder")).toString();
    stored->seal = root.value(QStringLiteral("seal")).toString();
    stored->earlierFolders.clear();
    for (const QJsonValue &earlier : root.value(QStringLiteral("earlier_folders")).toArray()) {
        if (stored->earlierFolders.size() == kMaxEarlierFolders)
            break;
        if (!earlier.toString().isEmpty())
            stored->earlierFolders.append(earlier.toString());
    }
    return stored->id.isEmpty() ? Reading::Unreadable : Reading::Read;
}

bool writeStored(const QString &folder, const Stored &stored)
{
    const QString path = ProjectChatIdentity::filePath(folder);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // The oldest earlier folders give way until the file reads back.
    Stored sealed = stored;
    sealed.earlierFolders = stored.earlierFolders.mid(0, kMaxEarlierFolders);
    QByteArray bytes;
    forever {
        const QJsonObject root{{QStringLiteral("id"), sealed.id},
                               {QStringLiteral("folder"), sealed.folder},
                               {QStringLiteral("earlier_folders"), QJsonArray::fromStringList(sealed.earlierFolders)},
                               {QStringLiteral("seal"), sealOf(sealed)}};
        bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
        if (bytes.size() <= kMaxIdentityBytes || sealed.earlierFolders.isEmpty())
            break;
        sealed.earlierFolders.removeLast();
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
    return QDir(folder).filePath(kIdentityFile);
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
    // Only an identity this machine wrote is taken as it is; one written elsewhere is a copy's.
    const bool known = reading == Reading::Read && stored.seal == sealOf(stored);
    // The same folder, also by another spelling (a symbolic link): its one identity stays. A file of an older
    // version, which wrote no seal, keeps its id there, but not the folders it names as earlier ones.
    const bool olderVersion = reading == Reading::Read && stored.seal.isEmpty();
    if ((known || olderVersion) && (stored.folder == folder || sameFolderOnDisk(stored.folder, folder))) {
        if (!known) {
            stored.earlierFolders.clear();
            writeStored(folder, stored);  // sealed from now on where the folder can be written
        }
        identity.m_id = stored.id;
        if (stored.folder != folder)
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
    return owns(AgentSession::projectIdOf(sessionRoot), AgentSession::projectFolderOf(sessionRoot));
}

bool ProjectChatIdentity::owns(const QString &projectId, const QString &projectFolder) const
{
    if (!projectId.isEmpty() && !m_id.isEmpty())
        return projectId == m_id;
    return projectFolder.isEmpty() || m_folders.isEmpty() || m_folders.contains(projectFolder);
}
