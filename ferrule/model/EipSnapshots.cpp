#include "EipSnapshots.h"

#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>
#include <ferrule/pages/EipIoMapping.h>

#include <QDir>
#include <QDomDocument>
#include <QGraphicsScene>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QUndoStack>

#include <map>
#include <tuple>

bool DeviceConfigSnapshot::operator==(const DeviceConfigSnapshot &o) const
{
    return ip == o.ip && keying == o.keying && connectionParameters == o.connectionParameters
        && connectionsXml == o.connectionsXml && ioPlcMapping == o.ioPlcMapping
        && deviceStateAddress == o.deviceStateAddress && notDownLoadToPlc == o.notDownLoadToPlc;
}

bool VoRuzeSessionEntry::operator==(const VoRuzeSessionEntry &o) const
{
    return std::tie(uniqueId, name, moduleName, version, fixIO, ip, edsPath, doReroDadidi, lane, slot)
        == std::tie(o.uniqueId, o.name, o.moduleName, o.version, o.fixIO, o.ip, o.edsPath, o.doReroDadidi, o.lane,
                    o.slot);
}

DeviceConfigSnapshot eipCaptureDeviceConfig(const EipDeviceItem *device)
{
    DeviceConfigSnapshot s;
    if (!device)
        return s;
    s.ip = device->ip;
    s.keying = device->keying;
    s.connectionParameters = device->connectionParameters;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("UserConnections"));
    doc.appendChild(root);
    for (const EipConnection &c : device->userConnections) {
        QDomElement e = eipConnectionElement(doc, device, c);
        // Row ids of data-set rows without one are made up anew on every write; they are no setting.
        for (const char *attr : {"o2tDsAiRowIds", "t2oDsAiRowIds"})
            e.removeAttribute(QLatin1String(attr));
        root.appendChild(e);
    }
    s.connectionsXml = doc.toByteArray(1);
    s.ioPlcMapping = device->ioPlcMapping;
    s.deviceStateAddress = device->deviceStateAddress;
    s.notDownLoadToPlc = device->notDownLoadToPlc;
    return s;
}

void EipDeviceItem::applyConfigSnapshot(const DeviceConfigSnapshot &s)
{
    const bool topologyChanged = ioPlcMapping != s.ioPlcMapping || deviceStateAddress != s.deviceStateAddress;
    QList<EipConnection> connections;
    QDomDocument doc;
    if (!s.connectionsXml.isEmpty() && doc.setContent(s.connectionsXml))
        connections = eipReadConnections(doc.documentElement(), this);
    ip = s.ip;
    keying = s.keying;
    connectionParameters = s.connectionParameters;
    eipEnsureAssemblyRowIds(this, connections);
    ioPlcMapping = s.ioPlcMapping;
    deviceStateAddress = s.deviceStateAddress;
    notDownLoadToPlc = s.notDownLoadToPlc;
    update();
    if (!s.connectionsXml.isEmpty() || topologyChanged)
        emit ioMappingTopologyChanged();
}

VoRuzeSession eipCaptureVoRuzeSession(const QList<EipDeviceItem *> &devices)
{
    VoRuzeSession session;
    for (const EipDeviceItem *d : devices) {
        if (!d)
            continue;
        session.append({d->uniqueId, d->name, d->moduleName, d->version, d->fixIO, d->ip, d->edsPath, d->doReroDadidi,
                        d->lane, d->slot});
    }
    return session;
}

void eipApplyDeviceElement(EipDeviceItem *device, const QDomElement &e)
{
    if (!device)
        return;
    device->name = e.attribute("name");
    device->ip = e.attribute("ip", QStringLiteral("192.168.0.10"));
    const int id = e.attribute("uniqueId").trimmed().toInt();
    if (id >= 0)
        device->uniqueId = id;
    device->setCatalogInfo(e.attribute("moduleName", e.attribute("name")), e.attribute("version"),
                           e.attribute("fixIO").trimmed().toInt() != 0);
    device->notDownLoadToPlc = e.attribute("notDownLoadToPlc").trimmed().toInt() != 0;
    const QString eds = resolveEdsPath(e.attribute("edsPath"), e.attribute("name"), e.attribute("version"));
    if (QDir::cleanPath(eds) != QDir::cleanPath(device->edsPath)) {
        device->edsPath = eds;
        if (!eds.isEmpty())
            device->loadEds();
    }
    device->connectionParameters = eipReadConnectionParameters(e.firstChildElement(QStringLiteral("ConnectionParameters")));
    eipReadKeying(e.firstChildElement(QStringLiteral("ElectronicKeying")), device->keying, false);
    const QDomElement conns = e.firstChildElement(QStringLiteral("UserConnections"));
    if (!conns.isNull())
        eipEnsureAssemblyRowIds(device, eipReadConnections(conns, device));
    device->ioPlcMapping = eipReadMapping(e.firstChildElement(QStringLiteral("IoPlcMapping")));
    device->deviceStateAddress = e.firstChildElement(QStringLiteral("DeviceStateMap")).attribute("address");
    device->update();
}

void EipConfigWidget::closeDevicePages(const QList<EipDeviceItem *> &devices)
{
    if (!rootTabs || devices.isEmpty())
        return;
    for (auto it = deviceRootPages.begin(); it != deviceRootPages.end();) {
        const int index = rootTabs->indexOf(it.key());
        if (it.value() && devices.contains(it.value().data()) && index > 0) {
            rootTabs->removeTab(index);
            delete it.key();
            it = deviceRootPages.erase(it);
        } else {
            ++it;
        }
    }
    updateRootTabBar();
}

void EipConfigWidget::showDeviceInPages(EipDeviceItem *device)
{
    if (!device)
        return;
    const bool remembered = suppressChangeRecording;
    suppressChangeRecording = true;
    updateDeviceTabTitle(device);
    if (generalPage)
        generalPage->setDevice(device);
    if (connectionPage)
        connectionPage->setDevice(device);
    if (ioMappingPage)
        ioMappingPage->setDevice(device, false);
    if (informationPage)
        informationPage->setDevice(device);
    if (pageArea && mainSplitter) {
        pageArea->show();
        const QList<int> sizes = mainSplitter->sizes();
        if (sizes.size() > 1 && sizes.at(1) == 0)
            mainSplitter->setSizes({int(height() * 0.7), int(height() * 0.3)});
    }
    layoutBus();
    suppressChangeRecording = remembered;
}

void EipConfigWidget::restoreVoRuzeSession(const VoRuzeSession &session)
{
    if (!scene)
        return;
    suppressChangeRecording = true;
    for (EipDeviceItem *d : allDeviceItems()) {
        releaseDeviceBindings(plugin, d);
        d->removeConnectorItems();
        scene->removeItem(d);
        delete d;
    }
    ipCounter = 0;
    int maxId = -1;
    for (const VoRuzeSessionEntry &entry : session) {
        auto *d = new EipDeviceItem(entry.name, entry.ip);
        if (entry.uniqueId >= 0)
            d->uniqueId = entry.uniqueId;
        else
            d->uniqueId = nextUniqueId++;
        maxId = qMax(maxId, d->uniqueId);
        d->setCatalogInfo(entry.moduleName.isEmpty() ? entry.name : entry.moduleName, entry.version, entry.fixIO);
        const QString eds = resolveEdsPath(entry.edsPath, entry.name.isEmpty() ? entry.moduleName : entry.name, entry.version);
        if (!eds.isEmpty()) {
            d->edsPath = eds;
            d->loadEds();
        }
        d->doReroDadidi = entry.doReroDadidi;
        scene->addItem(d);
        d->plugin = plugin;
        attachDeviceItem(d);
        int lane = qMax(entry.lane, 0), slot = qMax(entry.slot, 0);
        ensureLaneCount(lane + 1);
        if (isLaneCollapsed(lane) || deviceAt(lane, slot, d))
            findFirstFreeSlot(lane, slot);
        placeDevice(d, lane, slot);
        ++ipCounter;
        syncDeviceMapping(plugin, d, 0);
    }
    nextUniqueId = maxId + 1;
    normalizeLanes();
    layoutBus();
    suppressChangeRecording = false;
}

bool EipConfigWidget::applyConfiguration(const QDomNode &rootNode, QString *error)
{
    auto fail = [error](const char *text) {
        if (error)
            *error = QString::fromLatin1(text);
        return false;
    };
    if (!scene || lanes.isEmpty() || rootNode.isNull())
        return fail("EIP widget is not ready");
    const QDomElement root = rootNode.toElement();
    std::map<int, QDomElement> targets;
    QList<QPair<int, QDomElement>> targetList;
    const QDomElement devicesElement = root.firstChildElement(QStringLiteral("Devices"));
    for (QDomElement e = devicesElement.firstChildElement(QStringLiteral("Device")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Device"))) {
        bool ok = false;
        const int id = e.attribute("uniqueId").trimmed().toInt(&ok, 10);
        if (!ok || id < 0 || targets.count(id))
            return fail("target contains an invalid or duplicate device element_id");
        targets[id] = e;
        targetList.append({id, e});
    }
    std::map<int, EipDeviceItem *> current;
    for (EipDeviceItem *d : allDeviceItems()) {
        if (d->uniqueId < 0 || current.count(d->uniqueId))
            return fail("current model contains an invalid or duplicate device element_id");
        current[d->uniqueId] = d;
    }

    undoStack->clear();
    SceneDetachGuard guard(view, scene);
    scene->clearSelection();
    QList<EipDeviceItem *> gone;
    for (const auto &c : current)
        if (!targets.count(c.first))
            gone.append(c.second);
    closeDevicePages(gone);
    for (EipDeviceItem *d : gone) {
        current.erase(d->uniqueId);
        d->removeConnectorItems();
        scene->removeItem(d);
        delete d;
    }
    int maxId = -1;
    for (const auto &t : targetList) {
        EipDeviceItem *&d = current[t.first];
        if (!d) {
            d = new EipDeviceItem(t.second.attribute("name"), t.second.attribute("ip", QStringLiteral("192.168.0.10")));
            scene->addItem(d);
            d->plugin = plugin;
            attachDeviceItem(d);
        }
        eipApplyDeviceElement(d, t.second);
        maxId = qMax(maxId, t.first);
    }
    // Placed one by one below; a device not yet placed holds no place.
    for (const auto &t : targetList) {
        current[t.first]->lane = -1;
        current[t.first]->slot = -1;
    }
    for (const auto &t : targetList) {
        bool laneOk = false, slotOk = false;
        int lane = t.second.attribute("lane").trimmed().toInt(&laneOk, 10);
        int slot = t.second.attribute("slot").trimmed().toInt(&slotOk, 10);
        EipDeviceItem *d = current[t.first];
        if (!laneOk || !slotOk || lane < 0 || slot < 0) {
            // Without a usable place the device takes the first free one rather than another's.
            findFirstFreeSlot(lane, slot);
        }
        lane = qMax(lane, 0);
        slot = qMax(slot, 0);
        ensureLaneCount(lane + 1);
        placeDevice(d, lane, slot);
    }
    ipCounter = int(targetList.size());
    nextUniqueId = maxId + 1;
    normalizeLanes();
    layoutBus();
    for (const auto &c : current)
        showDeviceInPages(c.second);
    return true;
}
