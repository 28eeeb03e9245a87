#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The steps a save takes where links of the project lead (a shared HMI), each noted in the folder that holds
// what the save writes there before it is taken, with what it replaces: a save that fails takes them back, and
// so does the next open of a save killed before its swap was whole. A step is taken back only where what lies
// there is still what the save left; one changed since stays as it is, named.
//
// The folder is a staging folder's, inside the project folder. Each step's record is sealed with what only this
// account's save of this folder gives, from what that save made itself (the staging folder's own identity on its
// disk, which no mark lost nor machine's id changed since alters), is on the disk before the step, and lies twice:
// in the log, in the order taken, and beside what the step keeps. A record that is not sealed so (one a package
// or a copy brought along) is never followed; nor is one whose path lies below no link of the project as the
// link leads now.
class LinkWritesLog
{
public:
    explicit LinkWritesLog(const QString &folder);

    // The staged file written put at path, its mode and owner given before it has its name (never wider than
    // the staged file's): what path holds, if anything, is kept to come back.
    bool put(const QString &path, const QString &written);
    // Before the file at path, the user's, goes to keptAs.
    bool keepingAside(const QString &path, const QString &keptAs);
    // The project's own file at path removed, kept to come back.
    bool remove(const QString &path);
    // Before the folder at path is made.
    bool makingFolder(const QString &path);

    struct Undone
    {
        bool noted = false;        // steps were noted; each was taken back, or is named in the lists
        QStringList changedSince;  // paths left as they are for being changed since
        QStringList notTakenBack;  // what could not be followed: the log kept with the files it kept, named
        QStringList notPutBack;    // files the save replaced or removed whose kept copy is gone: left as they are
    };
    // Takes back every step noted in folder, the last first, and forgets them. Where a record is lost, damaged
    // or not proven this folder's own, the folder is kept as it is and named in notTakenBack.
    static Undone undo(const QString &folder);

private:
    bool note(const QStringList &fields);
    // A copy of path where the step about to be noted keeps what it replaces, on the disk.
    bool keep(const QString &path);

    QString m_folder;
    QByteArray m_seal;
    int m_steps = 0;
};
