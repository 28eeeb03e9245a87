#pragma once

#include <QString>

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
};
