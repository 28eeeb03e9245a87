#pragma once

#include <QString>
#include <QStringList>

// The steps a save takes where links of the project lead (a shared HMI), each noted in the folder that holds
// what the save writes there before it is taken, with what it replaces: a save that fails takes them back, and
// so does the next open of a save killed before its swap was whole. A step is taken back only where what lies
// there is still what the save left; one changed since stays as it is, named.
class LinkWritesLog
{
public:
    explicit LinkWritesLog(const QString &folder);

    // Before the staged file written is put at path: what path holds, if anything, is kept to come back.
    bool replacing(const QString &path, const QString &written);
    // Before the file at path, the user's, goes to keptAs.
    bool keepingAside(const QString &path, const QString &keptAs);
    // Before the project's own file at path is removed.
    bool removing(const QString &path);
    // Once the folder at path is made.
    bool madeFolder(const QString &path);

    // Takes back every step noted in folder, the last first, and forgets them; named takes the paths left as
    // they are for being changed since. False when nothing was noted.
    static bool undo(const QString &folder, QStringList *named = nullptr);

private:
    bool note(const QList<QString> &fields);
    bool keep(const QString &path, QString *kept);

    QString m_folder;
    int m_kept = 0;
};
