#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

// The project's own files of its folder by the digests of their bytes, as this IDE last read them there or wrote
// them: a save that finds one of them with other bytes knows that another program,
// such as a second IDE on the folder, saved the project since, whatever the folder's mark, the files' times or a
// process id say.
class ProjectFileDigests
{
public:
    ProjectFileDigests() = default;
    // Those files of folder, by their paths there, as they are now.
    static ProjectFileDigests of(const QString &folder, const QSet<QString> &files);
    // Files a copy of the project holds, each by its path in the copy and under the path it takes in the folder.
    static ProjectFileDigests ofCopy(const QString &copy, const QHash<QString, QString> &pathsInFolder);
    // Files known to differ from whatever the folder holds (read while another program saved the project).
    static ProjectFileDigests unknown(const QSet<QString> &files);

    // Nothing known: a folder this IDE neither read nor wrote.
    bool isEmpty() const { return m_digests.isEmpty(); }
    // Whether folder holds file with other bytes now than known here (one not known here, or gone, does not).
    bool changedIn(const QString &folder, const QString &file) const;
    // The files that folder holds with other bytes now, sorted (one gone is none); now takes those files as folder
    // holds them.
    QStringList changedIn(const QString &folder, ProjectFileDigests *now = nullptr) const;

private:
    static QByteArray digestOf(const QString &path);
    // An empty digest: no file there.
    QHash<QString, QByteArray> m_digests;
};

// What this IDE last read or wrote in its project's folder, shared with the writers of its saves, which run on
// workers one after another: a write that follows another of this IDE's checks against what that one wrote, before
// the window's thread has heard of it.
class KnownProjectFiles
{
public:
    void set(const QString &folder, const ProjectFileDigests &files);
    // Nothing for another folder than the one known.
    ProjectFileDigests of(const QString &folder) const;
    // The folder was renamed: what it holds is known there.
    void moved(const QString &from, const QString &to);

private:
    mutable QMutex m_mutex;
    QString m_folder;
    ProjectFileDigests m_files;
};
