/*
 * Brings the plug-in frames and HMIs of the open project in line with the XML of a project file:
 * listed ones are created or read again, unlisted plug-in frames and HMI devices are removed. One
 * failing item does not stop the rest; its text joins the returned list. HMI contents are read
 * from the project's current folder, so that must already be the one holding the files to read.
 */
#include "ProjectXmlReloads.h"

#include "TreePathMerge.h"

#include <agent/base/PluginFramePaths.h>
#include <frames/FolderContentFrame.h>
#include <frames/FrameHost.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectMag.h>

#include <QDebug>

namespace ProjectXmlReloads {
namespace {

// Spacing and letter case of the attribute do not matter, so " HMI " counts; a device without a
// kind does not.
bool isHmiDevice(const QDomElement &device)
{
    return device.attribute(QStringLiteral("kind")).simplified().compare(QLatin1String("hmi"), Qt::CaseInsensitive) == 0;
}

// The key of a "plugin_frame" element: its "pluginName", else the key of a
// "name" in the plug-in frame path form; empty for neither.
QString pluginKeyOf(const QDomElement &element)
{
    const QString key = element.attribute(QStringLiteral("pluginName")).trimmed();
    if (!key.isEmpty())
        return key;
    QString plcName;
    QString fromPath;
    const QString name = element.attribute(QStringLiteral("name")).trimmed();
    return !name.isEmpty() && splitPluginFramePath(name, &plcName, &fromPath) ? fromPath : QString();
}

// Takes direct children only, in document order. A null device element gives an empty list.
QList<QDomElement> pluginElements(const QDomElement &device)
{
    QList<QDomElement> elements;
    for (QDomElement child = device.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (child.tagName().compare(QLatin1String("plugin_frame"), Qt::CaseInsensitive) == 0)
            elements.append(child);
    return elements;
}

// Opens the listed frames first, then removes each plug-in frame whose path was not noted on the
// way. A device element that lists none therefore leaves the PLC without plug-in frames.
QStringList refreshPlcPluginFrames(PLC_Project *plc, const QDomElement &device, FrameHost *host)
{
    QStringList failures;
    QSet<QString> kept;
    for (QDomElement element : pluginElements(device)) {
        const QString key = pluginKeyOf(element);
        if (key.isEmpty())
            continue;
        QString error;
        PluginFramebase *frame = plc->createPluginFrame(key, &error);
        if (!frame) {
            qWarning().noquote() << "refreshPluginFramesFromProjectXml: ensurePluginFrame failed" << key << error;
            failures.append(QStringLiteral("PLC %1: the plug-in frame %2 could not be opened: %3").arg(plc->name, key, error));
            continue;
        }
        // An error text that comes along with a frame is only logged; the frame is still opened
        // and no failure is reported.
        if (!error.isEmpty())
            qWarning().noquote() << "refreshPluginFramesFromProjectXml:" << key << error;
        // Paths are compared normalized and in lower case. The lookup below must build its key the
        // same way, or listed frames would be removed.
        kept.insert(normalizeTreePath(frame->fullPath(true)).toLower());
        frame->open(element);
    }
    // Gathered first, so that the walk over the PLC's frames has ended before one is taken out.
    QList<Framebase *> unlisted;
    for (Framebase *frame : plc->frames())
        if (qobject_cast<PluginFramebase *>(frame) && !kept.contains(normalizeTreePath(frame->fullPath(true)).toLower()))
            unlisted.append(frame);
    for (Framebase *frame : unlisted) {
        // The host closes the frame while the PLC still has it; removal comes after.
        if (host)
            host->closeFrame(frame);
        plc->removePluginFrame(frame);
    }
    return failures;
}

struct ListedHmi
{
    QString name;
    QDomElement element;
};

// Looks only at the direct children of the first "devices" element and skips HMI devices without a
// name.
QList<ListedHmi> listedHmiDevices(const QDomDocument &document)
{
    QList<ListedHmi> listed;
    const QDomElement devices = document.elementsByTagName(QStringLiteral("devices")).item(0).toElement();
    for (QDomElement device = devices.firstChildElement(QStringLiteral("device")); !device.isNull();
         device = device.nextSiblingElement(QStringLiteral("device"))) {
        const QString name = device.attribute(QStringLiteral("name")).trimmed();
        if (isHmiDevice(device) && !name.isEmpty())
            listed.append({name, device});
    }
    return listed;
}

// The result points into the list, so the list must outlive it and stay unchanged meanwhile. Null
// means the file does not name the device.
const ListedHmi *findListed(const QList<ListedHmi> &listed, const QString &name)
{
    for (const ListedHmi &entry : listed)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

void reloadHmiFrame(Framebase *frame, const QString &folder, const QString &owner, QStringList *failures)
{
    auto *content = dynamic_cast<FolderContentFrame *>(frame);
    QString error;
    // No frame, or one that is not folder content, means there is nothing to read again and is not
    // a failure. This lets restoreHmi pass the frame of a PLC without an HMI.
    if (!content || content->reloadFromDisk(folder, &error))
        return;
    qWarning().noquote() << "restore HMI from archive failed:" << owner << error;
    failures->append(QStringLiteral("the HMI of %1 could not be read again: %2").arg(owner, error));
}

} // namespace

QStringList refreshPluginFrames(ProjectMag *project, const QDomDocument &document, const QSet<QString> &skip)
{
    QStringList failures;
    FrameHost *host = FrameHost::of(project->mainWindow);
    for (PLC_Project *plc : project->plcs)
        if (!skip.contains(plc->name))
            failures += refreshPlcPluginFrames(plc, findDeviceElement(document, plc->name), host);
    return failures;
}

// Removes, then adds, then reads again. With A and B in the file and B and C in the project, C is
// removed, A is loaded, and only B is reloaded from disk. PLCs named in skip keep their embedded
// HMI untouched, while HMI devices are not checked against skip.
QStringList restoreHmi(ProjectMag *project, const QDomDocument &document, const QSet<QString> &skip)
{
    QStringList failures;
    const QList<ListedHmi> listed = listedHmiDevices(document);
    // A copy of the list, since removing devices changes the project's own while this loop runs.
    const std::list<HmiDevice *> present = project->hmiDevices;
    for (HmiDevice *device : present)
        if (!findListed(listed, device->name))
            project->removeHmiDevice(device);
    // A device read now has read its folder already.
    QSet<HmiDevice *> added;
    for (const ListedHmi &entry : listed) {
        if (project->findHmiDevice(entry.name))
            continue;
        if (HmiDevice *device = project->loadHmiDevice(entry.element, entry.name))
            added.insert(device);
        else
            failures.append(QStringLiteral("HMI device %1: could not be added from the restored project file").arg(entry.name));
    }
    for (PLC_Project *plc : project->plcs)
        if (!skip.contains(plc->name))
            reloadHmiFrame(plc->hmiFrame(), project->folder, plc->name, &failures);
    for (HmiDevice *device : project->hmiDevices) {
        const ListedHmi *entry = findListed(listed, device->name);
        if (!entry)
            continue;
        // Label and comment come from the file for newly added devices too. A missing one clears
        // the old text, and the caption is refreshed once both are set.
        device->label = entry->element.attribute(QStringLiteral("label"));
        device->comment = entry->element.elementsByTagName(QStringLiteral("comment")).item(0).toElement().text();
        device->refreshTreeCaption();
        if (!added.contains(device))
            reloadHmiFrame(device->frame, project->folder, device->name, &failures);
    }
    return failures;
}

// Announces the folder the project has now, so the caller must set the project's folder before
// calling this.
void hmiFolderMoved(ProjectMag *project)
{
    project->folderMoved(project->folder);
}

} // namespace ProjectXmlReloads
