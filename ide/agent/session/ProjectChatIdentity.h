#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Which chats belong to a project folder. The folder keeps an identity of its
// own for them (.corvid/chat_identity.json: an id and the folder it was
// recorded in), so that a moved or renamed folder keeps its chats; a copy
// carries the same file, but the folder it names still exists and holds the
// same id, so the copy takes a new identity and starts without chats; the same
// folder reached by another spelling (a symbolic link) is no copy. An identity
// is sealed with this machine's id: one written on another machine is a copy's
// and names no earlier folder of this one. A linked .corvid or identity file,
// or one that is no regular file, is left unread. The folders are given as the
// sessions record them ("/" separators, no trailing one).
class ProjectChatIdentity
{
public:
    // The identity of the folder, written when new or moved. Without a readable and writable identity (a read-only
    // folder, a file there that is no identity, which is left as it is) the id is empty and the chats are told by
    // their folder alone.
    static ProjectChatIdentity resolve(const QString &folder);
    static QString filePath(const QString &folder);

    QString id() const { return m_id; }
    // Whether the chat of a session file's content belongs here: by its project id, else (a file of an older version)
    // by the folder it names, this one or one this folder was moved from; a chat of no project belongs everywhere.
    bool owns(const QJsonObject &sessionRoot) const;
    // The same, of the project id and folder read from a chat (AgentSession::projectIdOf, projectFolderOf).
    bool owns(const QString &projectId, const QString &projectFolder) const;
    // Whether folder is where this project lies or lay before it was moved: its turn backups are its own.
    bool hasBeenAt(const QString &folder) const { return m_folders.contains(folder); }

private:
    QString m_id;
    QStringList m_folders;  // the folder now first, then those it was moved from
};
