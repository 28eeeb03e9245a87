#pragma once

#include <QDomDocument>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>

class PLC_Project;
class ProgramEditorFrame;
class ProjectMag;
class SubsManager;

// The passes that bring the open project in line with an extracted backup,
// each over the entries of one kind of the operation list (see
// TreePathMerge.h), in the order the restore runs them. An entry whose PLC,
// frame, folder or element cannot be found is skipped; what could not be
// done is collected in failures().
class TreeMergePasses
{
public:
    // The document is the extracted project file.
    TreeMergePasses(ProjectMag *project, const QDomDocument &document);

    // Adds, removes, updates or rebuilds PLCs; answers the key paths of the
    // PLCs it created or rebuilt. A PLC to be rebuilt is replaced only by a
    // complete new one, so a failed build keeps the old PLC.
    QSet<QString> applyPlcOperations(const QJsonArray &operations, const QHash<QString, quint64> &backupIds,
                                     bool backupHasIds);
    void applyFolderOperations(const QJsonArray &operations);
    void applyHardwareSubmoduleOperations(const QJsonArray &operations);
    void applyModbusFrameOperations(const QJsonArray &operations);
    void applyShadowOperations(const QJsonArray &operations);
    void applyProgramEditorFrameOperations(const QJsonArray &operations);
    // Blocks whose files the restored folder holds as a save of them writes now: the program pass does not
    // read them again.
    void setUnchangedBlocks(const QSet<const ProgramEditorFrame *> &blocks) { m_unchangedBlocks = blocks; }

    // Names of the PLCs read whole from the project file by the PLC pass.
    QSet<QString> readWholePlcs() const { return m_readWhole; }
    QStringList failures() const { return m_failures; }

    static bool isHardwareSubmodulePath(const QString &framePath);
    static bool isModbusFramePath(const QString &framePath);

private:
    PLC_Project *findPlcByKeyPath(const QString &keyPath) const;
    PLC_Project *createPlc(const QString &name);
    PLC_Project *rebuildPlc(PLC_Project *old, const QString &name);
    SubsManager *folderOwner(const QString &folderPath, QString *relative) const;
    PLC_Project *plcOwningShadowPath(const QString &shadowPath) const;
    void fail(const QString &text);

    ProjectMag *m_project;
    const QDomDocument &m_document;
    QSet<QString> m_readWhole;
    QStringList m_failures;
    QSet<const ProgramEditorFrame *> m_unchangedBlocks;
};
