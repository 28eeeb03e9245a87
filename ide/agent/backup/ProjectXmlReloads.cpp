#include "ProjectXmlReloads.h"

#include "FrameUiState.h"

#include <foundation/xml/DomReader.h>
#include <frames/ProgramEditorFrame.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/peerexchange/PeerExchangeConfig.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QFile>

namespace ProjectXmlReloads {
namespace {

const QString hardwareFrameName = QStringLiteral("Hardwareconfig");
const QString monitorFrameName = QStringLiteral("Var monitor");

QDomElement lastChild(const QDomElement &parent, const QString &tag)
{
    return parent.lastChildElement(tag);
}

int decimal(const QDomElement &element, const char *attribute)
{
    return element.attribute(QLatin1String(attribute)).toInt();
}

bool flagDiffers(const QDomElement &element, const char *attribute, bool flag)
{
    return (decimal(element, attribute) != 0) != flag;
}

bool accessDiffers(const PLC_Project *plc, const QDomElement &access)
{
    if (access.isNull())
        return false;
    if (access.hasAttribute(QStringLiteral("accessLevel")) && decimal(access, "accessLevel") != plc->accessLevel)
        return true;
    return flagDiffers(access, "requirePwdForRunStop", plc->requirePwdForRunStop)
           || flagDiffers(access, "requirePwdForResetWarm", plc->requirePwdForResetWarm)
           || flagDiffers(access, "requirePwdForClearMemory", plc->requirePwdForClearMemory)
           || flagDiffers(access, "requirePwdForSetClock", plc->requirePwdForSetClock)
           || flagDiffers(access, "requirePwdForModifyIp", plc->requirePwdForModifyIp)
           || flagDiffers(access, "requirePwdForResetFactory", plc->requirePwdForResetFactory);
}

bool mapDiffers(const PLC_Project *plc, const QDomElement &map)
{
    if (map.isNull())
        return false;
    return (map.hasAttribute(QStringLiteral("mStart")) && decimal(map, "mStart") != plc->mapMStart)
           || (map.hasAttribute(QStringLiteral("dStart")) && decimal(map, "dStart") != plc->mapDStart);
}

QDomElement managerElement(const QDomElement &device, const QString &tag)
{
    return device.firstChildElement(tag);
}

} // namespace

bool loadProjectXml(const ProjectMag *project, QDomDocument *document, QString *error)
{
    const QString path = project->folder + QStringLiteral("PRJ/Project.xml");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(QStringLiteral("PRJ/Project.xml"));
        return false;
    }
    QString message;
    int line = 0;
    if (!setBoundedDomContent(*document, file.readAll(), &message, &line)) {
        *error = QStringLiteral("PRJ/Project.xml line %1: %2").arg(line).arg(message);
        return false;
    }
    return true;
}

QDomElement findDeviceElement(const QDomDocument &document, const QString &plcName)
{
    if (plcName.trimmed().isEmpty())
        return {};
    const QDomElement devices = document.elementsByTagName(QStringLiteral("devices")).item(0).toElement();
    for (QDomElement device = devices.firstChildElement(QStringLiteral("device")); !device.isNull();
         device = device.nextSiblingElement(QStringLiteral("device")))
        if (device.attribute(QStringLiteral("name")).compare(plcName.trimmed(), Qt::CaseInsensitive) == 0)
            return device;
    return {};
}

QDomElement findWorkspaceFrameElement(const QDomElement &device, const QString &plcName, const QString &frameName)
{
    const QString wanted = plcName + QLatin1Char('/') + frameName;
    for (QDomElement frame = device.firstChildElement(QStringLiteral("workspace_frame")); !frame.isNull();
         frame = frame.nextSiblingElement(QStringLiteral("workspace_frame")))
        if (frame.attribute(QStringLiteral("name")).compare(wanted, Qt::CaseInsensitive) == 0)
            return frame;
    return {};
}

void applyLabelAndCommentFromDevice(PLC_Project *plc, const QDomElement &device)
{
    plc->label = device.attribute(QStringLiteral("label"));
    plc->comment = device.firstChildElement(QStringLiteral("comment")).text();
}

void applyConnectSettingsFromDevice(PLC_Project *plc, const QDomElement &device)
{
    const QDomElement connect = device.elementsByTagName(QStringLiteral("connect")).item(0).toElement();
    if (!connect.isNull())
        plc->setConnection(connect.attribute(QStringLiteral("type")).toInt(), connect.text().split(QLatin1Char(',')));
}

bool plcNeedsRebuild(const PLC_Project *plc, const QDomElement &device)
{
    if (!plc || device.isNull())
        return true;
    if (device.attribute(QStringLiteral("family")).compare(plc->family, Qt::CaseInsensitive) != 0
        || device.attribute(QStringLiteral("type")).compare(plc->PLC::type, Qt::CaseInsensitive) != 0
        || device.attribute(QStringLiteral("productcode")).toUInt() != static_cast<uint>(plc->productCode))
        return true;
    return accessDiffers(plc, lastChild(device, QStringLiteral("AccessProtection")))
           || mapDiffers(plc, lastChild(device, QStringLiteral("FieldbusMapSettings")));
}

void reloadProgramBlocks(ProjectMag *project, const QDomDocument &document)
{
    const QDomElement root = document.documentElement();
    const char *const globalLists[] = {"Global_Subs", "Global_FBs", "Global_FCs", "Global_Inqr"};
    for (int i = 0; i < 4; ++i) {
        const QDomElement list = root.firstChildElement(QLatin1String(globalLists[i]));
        if (SubsManager *manager = project->globalManager(i + 2); manager && !list.isNull())
            manager->openBlocks(list);
    }
    for (PLC_Project *plc : project->plcs) {
        const QDomElement device = findDeviceElement(document, plc->name);
        const std::pair<SubsManager *, const char *> own[] = {{plc->getSubPrograms(), "SubFuns"},
                                                              {plc->getFBs(), "FBs"},
                                                              {plc->getFCs(), "FCs"},
                                                              {plc->getInterrupts(), "inqrs"}};
        for (const auto &[manager, tag] : own)
            if (manager && !device.isNull())
                manager->openBlocks(managerElement(device, QLatin1String(tag)));
    }
}

void reloadProjectInfoAndPeerExchange(ProjectMag *project, const QDomDocument &document)
{
    const QDomElement root = document.documentElement();
    const QDomElement info = root.lastChildElement(QStringLiteral("project_info"));
    project->comment = info.firstChildElement(QStringLiteral("comment")).text();
    PeerExchangeConfig settings;
    readPeerExchangeElement(root.lastChildElement(QStringLiteral("peer_exchange")), &settings);
    project->setPeerExchangeConfig(settings);
}

void reloadMainPrograms(ProjectMag *project)
{
    for (PLC_Project *plc : project->plcs)
        FrameUiState::reloadProgramEditorFrameKeepingUiState(plc->mainFrame(), project->folder);
}

void reloadWorkspaceFrames(ProjectMag *project, const QDomDocument &document, const QSet<QString> &skip)
{
    for (PLC_Project *plc : project->plcs) {
        if (skip.contains(plc->name))
            continue;
        const QDomElement device = findDeviceElement(document, plc->name);
        Framebase *monitor = plc->findSimpleFrame(monitorFrameName);
        bool monitorRead = false;
        for (QDomElement element = device.firstChildElement(QStringLiteral("workspace_frame")); !element.isNull();
             element = element.nextSiblingElement(QStringLiteral("workspace_frame"))) {
            const QString frameName = element.attribute(QStringLiteral("name")).section(QLatin1Char('/'), 1);
            if (frameName.compare(hardwareFrameName, Qt::CaseInsensitive) == 0)
                continue;
            Framebase *frame = plc->findSimpleFrame(frameName);
            if (frame && frame->storedAsWorkspaceFrame()) {
                FrameUiState::reloadFrameKeepingUiState(frame, element);
                monitorRead = monitorRead || frame == monitor;
            }
        }
        // A backup without the monitor's element had no watched variables: the monitor is emptied.
        if (!device.isNull() && !monitorRead && monitor && monitor->inherits("VarMonitor")
            && monitor->storedAsWorkspaceFrame()) {
            QDomDocument empty;
            QDomElement element = empty.createElement(QStringLiteral("workspace_frame"));
            empty.appendChild(element);
            FrameUiState::reloadFrameKeepingUiState(monitor, element);
        }
        plc->refreshFbMonitorFramesClosingOrphans();
    }
}

bool reloadHardware(PLC_Project *plc, const QDomDocument &document)
{
    auto *hardware = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame(hardwareFrameName));
    if (!hardware)
        return true;
    QDomElement element =
        findWorkspaceFrameElement(findDeviceElement(document, plc->name), plc->name, hardwareFrameName);
    if (element.firstChildElement(QStringLiteral("hardware")).isNull())
        return false;
    FrameUiState::reloadKeepingUiState(hardware, [hardware, &element] {
        hardware->clearHardwareItems(true);
        hardware->open(element);
    });
    return true;
}

} // namespace ProjectXmlReloads
