#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// A frame whose content lives in a folder of its own below the project
// folder rather than in the project file; the PLC project saves and opens
// it with the project.
class FolderContentFrame
{
public:
    virtual ~FolderContentFrame() = default;
    virtual bool saveProject(const QString &projectFolder, QString *error, bool projectForm) = 0;
    virtual bool loadProject(const QString &projectFolder, QString *error) = 0;
    // The content read again after the project's files were replaced under
    // it; the editors it had open are open again afterwards.
    virtual bool reloadFromDisk(const QString &projectFolder, QString *error) = 0;
    // The content read last from a folder that is gone now lives in this
    // project folder (a restore that read it from a private copy).
    virtual void contentFolderMoved(const QString &projectFolder) { (void)projectFolder; }
    // Whether the last load found content it could not read: its files are then not written over.
    virtual bool contentUnread() const { return false; }
    // The files of its folder that the content writes, by their paths below projectFolder: a save drops
    // those it no longer writes and keeps every other file there. None while its content is unread.
    virtual QStringList contentFiles(const QString &projectFolder) const
    {
        (void)projectFolder;
        return {};
    }
};

// Reads the content of an owner (a PLC, an HMI device) from the project folder; what to tell the user when
// it could not be read whole, empty when it was.
inline QString loadFolderContent(FolderContentFrame *content, const QString &projectFolder, const QString &owner)
{
    QString error;
    if (!content || content->loadProject(projectFolder, &error))
        return QString();
    return QCoreApplication::translate("FolderContentFrame",
                                       "The HMI of %1 could not be read: %2\nIts files are kept as they are: saving the "
                                       "project does not write them.")
        .arg(owner, error);
}
