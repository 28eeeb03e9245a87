/*
 * Writes one device of a project into the project's XML and reads it back. save() puts settings,
 * block lists, Modbus, HMI and other frames under a device element, while blocks, HMI and Main
 * also write into the folder being saved; open() walks the same tags and then loads Main and the
 * HMI from the project folder. The two share their tag and attribute names, so a change to one
 * side needs the same change on the other. What could not be read is remembered in m_mainUnread or
 * m_keptModbus, and the next save takes account of it.
 */
#include "PLC_Project.h"

#include "ModbusNodeManager.h"
#include "ProjectMag.h"
#include "PluginFramebase.h"
#include "ShadowManager.h"

#include <hardware/modbus/doc/ModbusFrameKinds.h>
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <app/Global.h>
#include <foundation/files/FileBytes.h>
#include <frames/FolderContentFrame.h>
#include <frames/ProgramEditorFrame.h>
#include <online/link/PLCConnect.h>

#include <QDebug>
#include <QDomDocument>

#include <optional>

namespace {

// A QDomElement is a handle to a shared node, so attributes and children added to the returned
// element appear in the document.
QDomElement appendElement(QDomDocument *doc, QDomElement &parent, const QString &tag)
{
    QDomElement element = doc->createElement(tag);
    parent.appendChild(element);
    return element;
}

// A missing attribute reads as false, because an empty string converts to 0. Text such as "true"
// also gives 0, which is why save() writes these flags as numbers.
bool flagOf(const QDomElement &element, const char *name)
{
    return element.attribute(QString::fromLatin1(name)).toInt() != 0;
}

} // namespace

// A failed part sets the result to false but does not stop the save, so the remaining parts are
// still written. hmiProblem may be null.
bool PLC_Project::save(QDomDocument *domdoc, QDomElement *devices, const QString &folder, QString *hmiProblem)
{
    bool ok = true;
    QDomElement device = appendElement(domdoc, *devices, QStringLiteral("device"));
    device.setAttribute(QStringLiteral("family"), family);
    device.setAttribute(QStringLiteral("type"), type);
    device.setAttribute(QStringLiteral("productcode"), productCode);
    device.setAttribute(QStringLiteral("name"), name);
    device.setAttribute(QStringLiteral("label"), label);

    QDomElement access = appendElement(domdoc, device, QStringLiteral("AccessProtection"));
    access.setAttribute(QStringLiteral("accessLevel"), accessLevel);
    access.setAttribute(QStringLiteral("requirePwdForRunStop"), int(requirePwdForRunStop));
    access.setAttribute(QStringLiteral("requirePwdForResetWarm"), int(requirePwdForResetWarm));
    access.setAttribute(QStringLiteral("requirePwdForClearMemory"), int(requirePwdForClearMemory));
    access.setAttribute(QStringLiteral("requirePwdForSetClock"), int(requirePwdForSetClock));
    access.setAttribute(QStringLiteral("requirePwdForModifyIp"), int(requirePwdForModifyIp));
    access.setAttribute(QStringLiteral("requirePwdForResetFactory"), int(requirePwdForResetFactory));

    QDomElement map = appendElement(domdoc, device, QStringLiteral("FieldbusMapSettings"));
    map.setAttribute(QStringLiteral("mStart"), mapMStart);
    map.setAttribute(QStringLiteral("dStart"), mapDStart);

    appendElement(domdoc, device, QStringLiteral("comment")).appendChild(domdoc->createTextNode(comment));

    // Without a link no connect element is written, and a later open() then leaves the connection
    // alone.
    if (link) {
        QDomElement connect = appendElement(domdoc, device, QStringLiteral("connect"));
        connect.setAttribute(QStringLiteral("type"), link->connectionKind());
        // open() splits this text at the commas again, so the parameters A and B are stored as
        // "A,B" and come back in the same order.
        connect.appendChild(domdoc->createTextNode(link->connectParams().join(QLatin1Char(','))));
    }

    // Each tag here must match a branch of open(), which hands the element back to the same
    // manager.
    const std::pair<const char *, SubsManager *> managers[] = {
        {"SubFuns", m_subPrograms}, {"FBs", m_fbs}, {"FCs", m_fcs}, {"inqrs", m_interrupts}};
    for (const auto &manager : managers) {
        QDomElement list = appendElement(domdoc, device, QString::fromLatin1(manager.first));
        if (!manager.second->saveBlocks(domdoc, list, folder))
            ok = false;
    }
    // The element is written even without a shadow manager, and open() creates the manager
    // whenever it meets this tag.
    QDomElement shadow = appendElement(domdoc, device, QStringLiteral("Shadow"));
    if (m_shadowManager)
        m_shadowManager->save(domdoc, shadow);
    QDomElement modbus = appendElement(domdoc, device, QStringLiteral("Modbus"));
    saveModbusElements(domdoc, modbus);
    // Settings kept by open() while no Modbus factory was installed are written back, so saving
    // does not lose them. Once a master or slave exists, the live managers are the source and the
    // kept copy is passed over.
    if (m_keptModbus && !m_modbusMaster && !m_modbusSlave) {
        const QDomElement kept = m_keptModbus->documentElement();
        // The kept root is itself the Modbus element, so its children are copied and not the root,
        // which would nest one Modbus in another. A node belongs to its document, hence
        // importNode.
        for (QDomNode child = kept.firstChild(); !child.isNull(); child = child.nextSibling())
            modbus.appendChild(domdoc->importNode(child, true));
    }

    if (m_hmiFrame) {
        QDomElement hmi = appendElement(domdoc, device, QStringLiteral("HMI"));
        hmi.setAttribute(QStringLiteral("mode"), QStringLiteral("embedded"));
        // open() has no branch for this element: it finds the HMI through the project folder and
        // the device name.
        hmi.setAttribute(QStringLiteral("path"), name + QStringLiteral("/HMI"));
        // An HMI that could not be read keeps its files: the save carries them over as they are.
        if (auto *content = dynamic_cast<FolderContentFrame *>(m_hmiFrame); content && !content->contentUnread()) {
            QString error;
            if (!content->saveProject(folder, &error, true)) {
                const QString problem = tr("The HMI of %1 could not be saved: %2").arg(name, error);
                qWarning().noquote() << problem;
                // The caller gets the message as well as the false result, so it can tell an HMI
                // failure from that of a block or Main.
                if (hmiProblem)
                    *hmiProblem = problem;
                ok = false;
            }
        }
    }

    // The map's key is the frame's path and becomes the name attribute by which open() finds the
    // frame again.
    for (const auto &entry : framesByPath()) {
        Framebase *frame = entry.second;
        if (!frame->storedAsWorkspaceFrame())
            continue;
        QDomElement element = domdoc->createElement(frame->isPluginFrame() ? QStringLiteral("plugin_frame")
                                                                            : QStringLiteral("workspace_frame"));
        element.setAttribute(QStringLiteral("name"), entry.first);
        auto *pluginFrame = qobject_cast<PluginFramebase *>(frame);
        // A frame without a plug-in gets an empty key. open() can then still fill a frame already
        // registered at that path, but cannot create one.
        if (pluginFrame)
            element.setAttribute(QStringLiteral("pluginName"), pluginFrame->plugin() ? pluginFrame->plugin()->pluginKey() : QString());
        // A plug-in writes its own files: they go into the folder being saved, which replaces the project's.
        if (pluginFrame)
            pluginFrame->saveInto(domdoc, &element, folder);
        else
            frame->save(domdoc, &element);
        device.appendChild(element);
    }
    // A Main that open() failed to read is left out, as its editor does not hold the program.
    // Skipping it does not make the result false.
    if (!m_mainUnread) {
        // As the blocks' files: a protected Main is enciphered where it lies, so it is written at once.
        std::optional<ScratchWriteHold> hold;
        // The optional allows the hold to be taken conditionally while it still lives to the end
        // of this block, and so covers saveToFolder() below.
        if (!m_mainFrame->isPasswordProtected())
            hold.emplace();
        if (!m_mainFrame->saveToFolder(folder, false))
            ok = false;
    }
    return ok;
}

// Returns one message for each problem, and an empty list if none was met. Elements are handled in
// document order, and unknown tags are skipped.
QStringList PLC_Project::open(QDomElement &domnod)
{
    QStringList problems;
    for (QDomElement child = domnod.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("comment")) {
            comment = child.text();
        } else if (tag == QLatin1String("AccessProtection")) {
            // A missing level keeps the present value, whereas a missing flag below becomes false.
            if (child.hasAttribute(QStringLiteral("accessLevel")))
                accessLevel = child.attribute(QStringLiteral("accessLevel")).toInt();
            requirePwdForRunStop = flagOf(child, "requirePwdForRunStop");
            requirePwdForResetWarm = flagOf(child, "requirePwdForResetWarm");
            requirePwdForClearMemory = flagOf(child, "requirePwdForClearMemory");
            requirePwdForSetClock = flagOf(child, "requirePwdForSetClock");
            requirePwdForModifyIp = flagOf(child, "requirePwdForModifyIp");
            requirePwdForResetFactory = flagOf(child, "requirePwdForResetFactory");
        } else if (tag == QLatin1String("FieldbusMapSettings")) {
            if (child.hasAttribute(QStringLiteral("mStart")))
                setMapMStart(child.attribute(QStringLiteral("mStart")).toInt());
            if (child.hasAttribute(QStringLiteral("dStart")))
                setMapDStart(child.attribute(QStringLiteral("dStart")).toInt());
        } else if (tag == QLatin1String("connect")) {
            // A missing type reads as 0, for which setConnection() drops the old link and builds
            // none.
            setConnection(child.attribute(QStringLiteral("type")).toInt(), child.text().split(QLatin1Char(',')));
        } else if (tag == QLatin1String("SubFuns")) {
            problems += m_subPrograms->openBlocks(child);
        } else if (tag == QLatin1String("FBs")) {
            problems += m_fbs->openBlocks(child);
        } else if (tag == QLatin1String("FCs")) {
            problems += m_fcs->openBlocks(child);
        } else if (tag == QLatin1String("inqrs")) {
            problems += m_interrupts->openBlocks(child);
        } else if (tag == QLatin1String("Modbus") && modbusFactoryInstalled()) {
            // This branch must stand before the next one with the same tag, which takes over when
            // no Modbus factory is installed.
            loadModbusElements(child);
        } else if (tag == QLatin1String("Modbus")) {
            // A repeated Modbus element replaces the copy kept before. Deleting null is harmless
            // the first time.
            delete m_keptModbus;
            m_keptModbus = new QDomDocument;
            // The deep copy lets the settings outlive the project document that child belongs to.
            m_keptModbus->appendChild(m_keptModbus->importNode(child, true));
        } else if (tag == QLatin1String("Shadow")) {
            ensureShadowManager()->open(child);
        } else if (tag == QLatin1String("workspace_frame")) {
            QStringList parts = child.attribute(QStringLiteral("name")).split(QLatin1Char('/'));
            // The stored path begins with the device name at the time of saving. Putting the
            // present name there lets "Old/IL" find "New/IL" after a rename. split() returns at
            // least one part, so index 0 exists even for an empty name.
            parts[0] = name;
            Framebase *frame = registeredFrameAt(parts.join(QLatin1Char('/')));
            if (frame && frame->storedAsWorkspaceFrame())
                frame->open(child);
        } else if (tag.compare(QLatin1String("plugin_frame"), Qt::CaseInsensitive) == 0) {
            // Read in any letter case, as the project reloads read it, so both roads give the same frames.
            const QString path = child.attribute(QStringLiteral("name"));
            Framebase *frame = registeredFrameAt(path);
            const QString key = child.attribute(QStringLiteral("pluginName"));
            // A frame not yet registered is created from its plug-in key and then looked up again,
            // since the element is opened only if the frame really stands at the saved path.
            if (!frame && !key.isEmpty() && addPluginFrameByKey(key))
                frame = registeredFrameAt(path);
            if (frame)
                frame->open(child);
        }
    }
    QString refusal;
    // LeftToCaller goes with the refusal text: the failure is reported through the returned list.
    // The flag is set anew at each open, so a successful load allows Main to be saved again.
    m_mainUnread = !m_mainFrame->loadFromFile(project ? project->folder : QString(),
                                              ProgramEditorFrame::LoadFailure::LeftToCaller, &refusal);
    if (m_mainUnread) {
        problems.append(refusal.isEmpty() ? tr("The Main program of %1 could not be read.").arg(name)
                                          : tr("The Main program of %1 could not be read: %2.").arg(name, refusal));
        // An empty program in its place is not written over the files that could not be read.
        m_mainFrame->setReadOnly(true);
    }
    if (project) {
        const QString unread = loadFolderContent(dynamic_cast<FolderContentFrame *>(m_hmiFrame), project->folder, name);
        if (!unread.isEmpty())
            problems.append(unread);
    }
    // Sent last, so that listeners find the blocks, Main and HMI already loaded.
    emit Global::instance()->sigBroadcastMsg(BroadcastVariablesChanged, QVariant());
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    return problems;
}

// A side without a manager writes no element, so its absence in the file means it was not
// configured.
void PLC_Project::saveModbusElements(QDomDocument *doc, QDomElement &parent)
{
    const std::pair<const char *, ModbusNodeManager *> sides[] = {{"Modbus_Master", m_modbusMaster},
                                                                  {"Modbus_Slave", m_modbusSlave}};
    for (const auto &side : sides) {
        if (!side.second)
            continue;
        QDomElement element = appendElement(doc, parent, QString::fromLatin1(side.first));
        side.second->save(doc, &element);
    }
}

void PLC_Project::loadModbusElements(const QDomElement &parent)
{
    // The position selects the side: index 0 passes true to addModbus() and later ones pass false.
    // A null element holds its place but adds nothing.
    const std::vector<QDomElement> sides = savedModbusSides(parent);
    for (size_t i = 0; i < sides.size(); ++i) {
        if (sides[i].isNull())
            continue;
        if (ModbusNodeManager *manager = addModbus(i == 0, true))
            manager->load(sides[i]);
    }
}
