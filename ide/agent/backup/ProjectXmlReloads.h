#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QSet>
#include <QString>
#include <QStringList>

class PLC_Project;
class ProjectMag;

// Parts of the open project read again from the project file on disk after a
// backup was extracted: the look-ups of a PLC's elements, its settings, its
// program blocks, its workspace frames and its Modbus and hardware frames.
// Each reload answers what it could not do, so the restore can report it.
namespace ProjectXmlReloads {

// "<project folder>PRJ/Project.xml" parsed; error names the file or the parse error.
bool loadProjectXml(const ProjectMag *project, QDomDocument *document, QString *error);
QDomElement findDeviceElement(const QDomDocument &document, const QString &plcName);
QDomElement findWorkspaceFrameElement(const QDomElement &device, const QString &plcName, const QString &frameName);

void applyLabelAndCommentFromDevice(PLC_Project *plc, const QDomElement &device);
void applyConnectSettingsFromDevice(PLC_Project *plc, const QDomElement &device);
bool plcNeedsRebuild(const PLC_Project *plc, const QDomElement &device);

// The project comment of the last "project_info" and the data sharing
// settings of the last "peer_exchange" (the defaults when there is none),
// with a station for each PLC the project has now.
void reloadProjectInfoAndPeerExchange(ProjectMag *project, const QDomDocument &document);
// Blocks listed in the file that the managers lack are read; blocks present stay.
void reloadProgramBlocks(ProjectMag *project, const QDomDocument &document);
// The main program of every PLC from its files, editors kept open.
void reloadMainPrograms(ProjectMag *project);
// Each PLC's workspace frames (variable tables, monitors, settings) from
// their elements, editors kept open; the hardware configuration is the
// hardware reload's. A function-block monitor whose block is gone closes.
// PLCs named in skip were read whole already.
void reloadWorkspaceFrames(ProjectMag *project, const QDomDocument &document, const QSet<QString> &skip);
// Each PLC's fieldbus plug-in frames from its "plugin_frame" elements (the
// tag in any letter case): missing frames are made, every listed one reads
// its element, and frames the file no longer lists close. Answers what
// could not be done.
QStringList refreshPluginFrames(ProjectMag *project, const QDomDocument &document, const QSet<QString> &skip);
// The HMI devices of the file: devices it no longer lists are removed, new
// ones added, label and comment read; then every HMI frame reads its folder
// again, keeping its shown editors. Answers what could not be done.
QStringList restoreHmi(ProjectMag *project, const QDomDocument &document, const QSet<QString> &skip);
// The HMI frames read their content from a folder that is gone: they are told the project's own folder.
void hmiFolderMoved(ProjectMag *project);
// The PLC's hardware configuration with its sub-module frames.
bool reloadHardware(PLC_Project *plc, const QDomDocument &document);

} // namespace ProjectXmlReloads
