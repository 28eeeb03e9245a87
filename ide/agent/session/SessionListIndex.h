#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

// What the chat list needs of each chat of a sessions folder (the project it belongs to and its title), kept in one
// file of that folder so that a list reads none of another project's chats. It is only a cache of the chats' own
// files: each entry names the sizes and times of the chat's file and journal it was taken from, and one that no
// longer fits them is read again from the chat. Written whole (temporary file, then renamed), owner-only.
class SessionListIndex
{
public:
    // Sizes and modification times (ms) of a session file and its journal; -1 where one is absent.
    struct Stamp
    {
        qint64 fileSize = -1;
        qint64 fileTime = -1;
        qint64 journalSize = -1;
        qint64 journalTime = -1;
        bool operator==(const Stamp &other) const;
    };
    struct Entry
    {
        Stamp stamp;
        QString projectId;
        QString projectFolder;
        QString title; // trimmed; empty where the chat has none
        bool operator==(const Entry &other) const;
    };
    using Entries = QHash<QString, Entry>; // by session id

    static QString filePath(const QString &sessionsFolder);
    static Stamp stampOf(const QString &sessionFile);
    static Entry entryOf(const QJsonObject &sessionRoot, const Stamp &stamp);

    // False when the folder has no index or an unreadable one (cut, altered, another format), which is warned of.
    static bool read(const QString &sessionsFolder, Entries *entries);
    static bool write(const QString &sessionsFolder, const Entries &entries);
    // The entry of a session file just written whole with this content, where its folder keeps an index: the chats'
    // writers keep it current, so a list need not read a chat saved since the last one.
    static void record(const QString &sessionFile, const QJsonObject &content);
};
