// The bus's configuration file "Ferrule.xml" and the bus reset.
#include <foundation/xml/DomReader.h>
#include <foundation/xml/DomWriter.h>

#include <ferrule/ai/EipAiConnectionElements.h>
#include <ferrule/ai/EipAiDataSets.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDataSetRows.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/model/EipSnapshots.h>
#include <ferrule/pages/EipDevicePages.h>
#include <ferrule/pages/EipIoMapping.h>
#include <ferrule/util/EipUtils.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QUndoStack>
#include <QUuid>

#include <algorithm>

namespace {

QString b(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// Looks for a template with the same name and path before one with the name alone. Two templates
// of one name are thus told apart by path, and a connection whose path was changed still finds a
// template. Gives -1 when no name matches.
int templateIndexOf(const EipDeviceItem *d, const EipConnection &c)
{
    for (int i = 0; i < d->connectionTemplates.size(); ++i)
        if (d->connectionTemplates.at(i).name == c.name && d->connectionTemplates.at(i).path == c.path)
            return i;
    for (int i = 0; i < d->connectionTemplates.size(); ++i)
        if (d->connectionTemplates.at(i).name == c.name)
            return i;
    return -1;
}

} // namespace

// Builds the element in doc but leaves appending it to the caller. The shared writer runs first
// and attributes are then set or removed on its result; in the other order it could undo those
// changes.
QDomElement eipConnectionElement(QDomDocument &doc, const EipDeviceItem *d, const EipConnection &c)
{
    QDomElement e = doc.createElement(QStringLiteral("Connection"));
    const int index = templateIndexOf(d, c);
    const QString templateId = index >= 0 ? eipConnectionTemplateId(d->connectionTemplates.at(index), index) : QString();
    eipAiWriteConnectionElement(e, d, c, templateId, true);
    // The file keeps a connection as it is: no id of its own yet, no template, and a proxy size still taken from
    // the EDS stay so, and reading the file back gives the same record.
    e.setAttribute(QStringLiteral("elementId"), c.elementId);
    if (templateId.isEmpty())
        e.removeAttribute(QStringLiteral("templateId"));
    if (c.proxyConfigSize < 0)
        e.removeAttribute(QStringLiteral("proxyConfigSize"));
    return e;
}

namespace {

// The root element of an XML document held as bytes, imported into doc; null when it is not one.
QDomElement importedRoot(QDomDocument &doc, const QByteArray &bytes)
{
    QDomDocument inner;
    if (bytes.isEmpty() || !setBoundedDomContent(inner, bytes) || inner.documentElement().isNull())
        return QDomElement();
    // A node belongs to the document that made it, so a deep copy owned by doc is returned for the
    // caller to append.
    return doc.importNode(inner.documentElement(), true).toElement();
}

// The counterpart of importedRoot: a copy of the element becomes the root of its own document. An
// indent of -1 adds no white space to the stored text.
QByteArray elementText(const QDomElement &e)
{
    QDomDocument doc;
    doc.appendChild(doc.importNode(e, true));
    return doc.toByteArray(-1);
}

// Writes *value only on success, so a caller's starting value survives a missing or unreadable
// attribute.
bool readInt(const QDomElement &e, const QString &name, int *value)
{
    bool ok = false;
    const int v = e.attribute(name).trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

// Gives 0 for an attribute that is missing, negative or not decimal. The callers cast the result
// down to the width of their field.
quint64 readUnsigned(const QDomElement &e, const QString &name)
{
    bool ok = false;
    const quint64 v = e.attribute(name).trimmed().toULongLong(&ok, 10);
    return ok ? v : 0;
}

// Attributes that describe the assembly in the element itself are tried first, and only when that
// fails is the assembly name looked up in the device. Without a name attribute nothing is assigned
// here.
void readAssembly(const QDomElement &c, const QString &prefix, const QString &nameAttr, const EipDeviceItem *d,
                  std::unique_ptr<EipEdsParam> &assembly)
{
    if (!eipAiReadAssemblyAttributes(c, prefix, assembly) && c.hasAttribute(nameAttr))
        assembly = eipAssemblyRecordByName(d, c.attribute(nameAttr));
}

} // namespace

// Each connection starts as a copy of a device template, and the element's attributes are then
// read over it, so the device's EDS must be loaded before. The template is found by a valid
// templateIndex, else by name and path, else by name: with three templates, index 7 is out of
// range and the name decides. Without a match the record starts blank with the name and path from
// the file.
QList<EipConnection> eipReadConnections(const QDomElement &list, const EipDeviceItem *d)
{
    QList<EipConnection> result;
    for (QDomElement c = list.firstChildElement(QStringLiteral("Connection")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Connection"))) {
        EipConnection conn;
        int index = -1;
        if (readInt(c, "templateIndex", &index) && index >= 0 && index < d->connectionTemplates.size()) {
            conn = d->connectionTemplates.at(index);
        } else {
            const QString n = c.attribute("name"), p = c.attribute("path");
            int found = -1;
            for (int i = 0; i < d->connectionTemplates.size() && found < 0; ++i)
                if (d->connectionTemplates.at(i).name == n && d->connectionTemplates.at(i).path == p)
                    found = i;
            for (int i = 0; i < d->connectionTemplates.size() && found < 0; ++i)
                if (d->connectionTemplates.at(i).name == n)
                    found = i;
            if (found >= 0)
                conn = d->connectionTemplates.at(found);
            else {
                conn.name = n;
                conn.path = p;
            }
        }
        eipAiReadConnectionAttributes(conn, c);
        readAssembly(c, "o2tAsm", "o2tAssemblyName", d, conn.o2tAssembly);
        readAssembly(c, "t2oAsm", "t2oAssemblyName", d, conn.t2oAssembly);
        result.append(std::move(conn));
    }
    return result;
}

// A null element gives the defaults of the type. With an element present, a missing number reads
// as 0 instead, except connectionTimeoutMultiplier, which becomes 1. connectionPathSize is taken
// as stored and not worked out from the path.
EipConnectionParameters eipReadConnectionParameters(const QDomElement &cp)
{
    EipConnectionParameters p;
    if (cp.isNull())
        return p;
    p.priorityTimeTick = quint8(readUnsigned(cp, "priorityTimeTick"));
    p.timeoutTicks = quint8(readUnsigned(cp, "timeoutTicks"));
    p.o2tNetworkConnectionId = quint32(readUnsigned(cp, "o2tNetworkConnectionId"));
    p.t2oNetworkConnectionId = quint32(readUnsigned(cp, "t2oNetworkConnectionId"));
    p.connectionSerialNumber = quint16(readUnsigned(cp, "connectionSerialNumber"));
    p.originatorVendorId = quint16(readUnsigned(cp, "originatorVendorId"));
    p.originatorSerialNumber = quint32(readUnsigned(cp, "originatorSerialNumber"));
    p.connectionTimeoutMultiplier =
        cp.hasAttribute("connectionTimeoutMultiplier") ? quint8(readUnsigned(cp, "connectionTimeoutMultiplier")) : 1;
    p.o2tRPI = quint32(readUnsigned(cp, "o2tRPI"));
    p.o2tNetworkConnectionParams = quint32(readUnsigned(cp, "o2tNetworkConnectionParams"));
    p.t2oRPI = quint32(readUnsigned(cp, "t2oRPI"));
    p.t2oNetworkConnectionParams = quint32(readUnsigned(cp, "t2oNetworkConnectionParams"));
    p.transportTypeTrigger = quint8(readUnsigned(cp, "transportTypeTrigger"));
    p.connectionPathSize = quint8(readUnsigned(cp, "connectionPathSize"));
    p.o2tRealTimeFormat = cp.attribute("o2tRealTimeFormat").toInt() != 0;
    p.t2oRealTimeFormat = cp.attribute("t2oRealTimeFormat").toInt() != 0;
    // The path is stored as decimal bytes separated by commas, unlike the hex text of an EDS:
    // "32,4,36,1" stands for 20 04 24 01. Items that are unreadable or outside 0 to 255 are left
    // out.
    for (const QString &part : cp.attribute("connectionPath").split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int byte = part.trimmed().toInt(&ok, 10);
        if (ok && byte >= 0 && byte <= 255)
            p.connectionPath.append(char(byte));
    }
    return p;
}

// A null element, or one with none of the attributes, leaves keying as it was. As soon as one is
// there, all check flags come from the element, a missing one meaning off, and a mode other than
// "compatible" becomes 1. With keepValues a missing value stays, otherwise it is emptied. So
// vendorId="5" alone with keepValues gives mode 1, no checks, the new vendor and the other old
// values.
void eipReadKeying(const QDomElement &ek, EipElectronicKeying &keying, bool keepValues)
{
    static const char *const attrs[] = {"mode", "deviceType", "vendorId", "productCode", "majorRevision",
                                        "minorRevision", "checkDeviceType", "checkVendorId", "checkProductCode",
                                        "checkMajorRevision", "checkMinorRevision"};
    bool any = false;
    for (const char *a : attrs)
        any = any || ek.hasAttribute(QLatin1String(a));
    if (ek.isNull() || !any)
        return;
    EipElectronicKeying k = keying;
    k.mode = ek.attribute("mode").compare(QLatin1String("compatible"), Qt::CaseInsensitive) == 0 ? 0 : 1;
    k.checkDeviceType = ek.attribute("checkDeviceType").toInt() != 0;
    k.checkVendorId = ek.attribute("checkVendorId").toInt() != 0;
    k.checkProductCode = ek.attribute("checkProductCode").toInt() != 0;
    k.checkMajorRevision = ek.attribute("checkMajorRevision").toInt() != 0;
    k.checkMinorRevision = ek.attribute("checkMinorRevision").toInt() != 0;
    const std::pair<const char *, QString *> values[] = {{"deviceType", &k.deviceType},
                                                         {"vendorId", &k.vendorId},
                                                         {"productCode", &k.productCode},
                                                         {"majorRevision", &k.majorRevision},
                                                         {"minorRevision", &k.minorRevision}};
    for (const auto &v : values)
        *v.second = ek.attribute(QLatin1String(v.first), keepValues ? *v.second : QString());
    keying = k;
}

// Entries without a key or an address are dropped, and for a repeated key the last address wins. A
// null element gives an empty map.
QHash<QString, QString> eipReadMapping(const QDomElement &mapping)
{
    QHash<QString, QString> m;
    for (QDomElement map = mapping.firstChildElement(QStringLiteral("Map")); !map.isNull();
         map = map.nextSiblingElement(QStringLiteral("Map"))) {
        if (!map.attribute("key").isEmpty() && !map.attribute("address").isEmpty())
            m.insert(map.attribute("key"), map.attribute("address"));
    }
    return m;
}

// Gives an empty path for a blank folder, which both callers test for. "C:\proj\" becomes
// "C:/proj/Ferrule.xml"; the length test keeps a folder that is just "/" from being cut to
// nothing.
QString eipConfigFilePath(const QString &folder)
{
    QString f = folder.trimmed();
    if (f.isEmpty())
        return QString();
    f.replace('\\', '/');
    while (f.size() > 1 && (f.endsWith('/') || f.endsWith('\\')))
        f.chop(1);
    return QDir::cleanPath(f + QStringLiteral("/Ferrule.xml"));
}

void EipConfigWidget::saveToFold(const QString &folder)
{
    const QString path = eipConfigFilePath(folder);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Ferrule"));
    doc.appendChild(root);
    writeConfiguration(&doc, &root);
    if (!saveDomToFile(path, doc, false, DomEnding::RootElement))
        qWarning("saveToFold: could not write %s; the previous file is kept", qPrintable(path));
}

// Adds the configuration below a root the caller has made, or nothing if there is no scene or
// lane. Loading goes by attribute and element names, so a name changed here must also change in
// readConfiguration and the eipRead functions.
void EipConfigWidget::writeConfiguration(QDomDocument *doc, QDomElement *root)
{
    if (!doc || !root || root->isNull() || !scene || lanes.isEmpty())
        return;
    root->setAttribute("busLeftX", "60");
    root->setAttribute("busFirstY", "50");
    root->setAttribute("busRightX", QString::number(busRightX));
    // The same value is stored again as busX2; readConfiguration falls back on that one only when
    // busRightX is missing.
    root->setAttribute("busX1", "60");
    root->setAttribute("busY1", "50");
    root->setAttribute("busX2", QString::number(busRightX));
    root->setAttribute("busY2", "50");
    QDomElement laneList = doc->createElement(QStringLiteral("BusLanes"));
    for (int i = 0; i < lanes.size(); ++i) {
        QDomElement lane = doc->createElement(QStringLiteral("Lane"));
        lane.setAttribute("index", QString::number(i));
        lane.setAttribute("collapsed", b(lanes.at(i).collapsed));
        laneList.appendChild(lane);
    }
    root->appendChild(laneList);
    QDomElement devices = doc->createElement(QStringLiteral("Devices"));
    root->appendChild(devices);
    QList<EipDeviceItem *> all = allDeviceItems();
    // Lane, then slot, gives the devices a steady order in the file, whatever order the scene
    // lists them in. The order counts when loading, because cells are handed out in file order.
    std::stable_sort(all.begin(), all.end(), [](auto *a, auto *b) {
        return a->lane != b->lane ? a->lane < b->lane : a->slot < b->slot;
    });
    for (EipDeviceItem *d : all) {
        QDomElement e = doc->createElement(QStringLiteral("Device"));
        e.setAttribute("name", d->name);
        e.setAttribute("ip", d->ip);
        e.setAttribute("uniqueId", QString::number(d->uniqueId));
        // When no library-relative form comes back, the path is stored as it is.
        const QString rel = edsLibraryRelativePath(d->edsPath);
        e.setAttribute("edsPath", rel.isEmpty() ? d->edsPath : rel);
        e.setAttribute("moduleName", d->moduleName);
        e.setAttribute("version", d->version);
        e.setAttribute("fixIO", b(d->fixIO));
        e.setAttribute("notDownLoadToPlc", b(d->notDownLoadToPlc));
        e.setAttribute("x", QString::number(d->pos().x()));
        e.setAttribute("y", QString::number(d->pos().y()));
        e.setAttribute("lane", QString::number(d->lane));
        e.setAttribute("slot", QString::number(d->slot));

        const EipConnectionParameters &p = d->connectionParameters;
        QDomElement cp = doc->createElement(QStringLiteral("ConnectionParameters"));
        cp.setAttribute("priorityTimeTick", QString::number(p.priorityTimeTick));
        cp.setAttribute("timeoutTicks", QString::number(p.timeoutTicks));
        cp.setAttribute("o2tNetworkConnectionId", QString::number(p.o2tNetworkConnectionId));
        cp.setAttribute("t2oNetworkConnectionId", QString::number(p.t2oNetworkConnectionId));
        cp.setAttribute("connectionSerialNumber", QString::number(p.connectionSerialNumber));
        cp.setAttribute("originatorVendorId", QString::number(p.originatorVendorId));
        cp.setAttribute("originatorSerialNumber", QString::number(p.originatorSerialNumber));
        cp.setAttribute("connectionTimeoutMultiplier", QString::number(p.connectionTimeoutMultiplier));
        cp.setAttribute("o2tRPI", QString::number(p.o2tRPI));
        cp.setAttribute("o2tNetworkConnectionParams", QString::number(p.o2tNetworkConnectionParams));
        cp.setAttribute("t2oRPI", QString::number(p.t2oRPI));
        cp.setAttribute("t2oNetworkConnectionParams", QString::number(p.t2oNetworkConnectionParams));
        cp.setAttribute("transportTypeTrigger", QString::number(p.transportTypeTrigger));
        cp.setAttribute("connectionPathSize", QString::number(p.connectionPathSize));
        cp.setAttribute("o2tRealTimeFormat", b(p.o2tRealTimeFormat));
        cp.setAttribute("t2oRealTimeFormat", b(p.t2oRealTimeFormat));
        QStringList path;
        // quint8 keeps bytes above 127 positive: 0xA1 is written as 161, where a signed char would
        // give -95.
        for (quint8 byte : p.connectionPath)
            path.append(QString::number(byte));
        cp.setAttribute("connectionPath", path.join(','));
        e.appendChild(cp);

        const EipElectronicKeying &k = d->keying;
        QDomElement ek = doc->createElement(QStringLiteral("ElectronicKeying"));
        // A mode other than 1 is written as "compatible", which eipReadKeying reads back as 0.
        ek.setAttribute("mode", k.mode == 1 ? "strict" : "compatible");
        ek.setAttribute("checkDeviceType", b(k.checkDeviceType));
        ek.setAttribute("checkVendorId", b(k.checkVendorId));
        ek.setAttribute("checkProductCode", b(k.checkProductCode));
        ek.setAttribute("checkMajorRevision", b(k.checkMajorRevision));
        ek.setAttribute("checkMinorRevision", b(k.checkMinorRevision));
        ek.setAttribute("deviceType", k.deviceType);
        ek.setAttribute("vendorId", k.vendorId);
        ek.setAttribute("productCode", k.productCode);
        ek.setAttribute("majorRevision", k.majorRevision);
        ek.setAttribute("minorRevision", k.minorRevision);
        e.appendChild(ek);

        QDomElement conns = doc->createElement(QStringLiteral("UserConnections"));
        for (const EipConnection &c : d->userConnections)
            conns.appendChild(eipConnectionElement(*doc, d, c));
        e.appendChild(conns);
        if (!d->ioPlcMapping.isEmpty()) {
            QDomElement mapping = doc->createElement(QStringLiteral("IoPlcMapping"));
            // A hash has no fixed order, so the keys are sorted to keep equal mappings equal in
            // the file from one save to the next.
            QStringList keys = d->ioPlcMapping.keys();
            std::sort(keys.begin(), keys.end(), eipBindingKeyLess);
            for (const QString &key : keys) {
                QDomElement m = doc->createElement(QStringLiteral("Map"));
                m.setAttribute("key", key);
                m.setAttribute("address", d->ioPlcMapping.value(key));
                mapping.appendChild(m);
            }
            e.appendChild(mapping);
        }
        if (!d->deviceStateAddress.isEmpty()) {
            QDomElement state = doc->createElement(QStringLiteral("DeviceStateMap"));
            state.setAttribute("address", d->deviceStateAddress);
            e.appendChild(state);
        }
        // The bytes hold an XML document of their own, which is set into the tree under a holder
        // element; loading takes the holder's first child. Empty or unreadable bytes leave the
        // holder out.
        const QDomElement tool = importedRoot(*doc, d->doReroDadidi);
        if (!tool.isNull()) {
            QDomElement holder = doc->createElement(QStringLiteral("DoReroDadidi"));
            holder.appendChild(tool);
            e.appendChild(holder);
        }
        // There is no holder here: the root of the stored document is appended itself, and loading
        // finds it only if it is called UserParameters or userParameters.
        const QDomElement user = importedRoot(*doc, d->userParameters);
        if (!user.isNull())
            e.appendChild(user);
        devices.appendChild(e);
    }
}

// A failed load does not keep the old bus: a missing or unreadable file, bad XML and a document
// without a root all lead to an empty one. The parse error alone is logged, with its line and
// column.
void EipConfigWidget::loadFromFold(const QString &folder)
{
    const QString path = eipConfigFilePath(folder);
    auto clear = [this] {
        SceneDetachGuard guard(view, scene);
        clearBus();
    };
    QFile file(path);
    if (path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly)) {
        clear();
        return;
    }
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!setBoundedDomContent(doc, file.readAll(), &message, &line, &column)) {
        clear();
        qWarning("loadFromFold: parse failed (%s:%d:%d) %s", qPrintable(path), line, column, qPrintable(message));
        return;
    }
    if (doc.documentElement().isNull()) {
        clear();
        return;
    }
    readConfiguration(doc.documentElement());
}

// Drops references before the objects they point to: first the undo commands, then the device
// shown in each page, then the device tabs, and the devices last. The callers hold a
// SceneDetachGuard around it. Bindings are not released here; clearConfiguration does that
// beforehand.
void EipConfigWidget::clearBus()
{
    if (!scene)
        return;
    undoStack->clear();
    if (pageArea)
        pageArea->hide();
    if (generalPage)
        generalPage->setDevice(nullptr);
    if (connectionPage)
        connectionPage->setDevice(nullptr);
    if (ioMappingPage)
        ioMappingPage->setDevice(nullptr, true);
    if (informationPage)
        informationPage->setDevice(nullptr);
    scene->clearSelection();
    const QList<EipDeviceItem *> devices = allDeviceItems();
    for (auto it = deviceRootPages.begin(); it != deviceRootPages.end();) {
        // A page goes when its device no longer exists, which shows as a null value, or is among
        // those about to be deleted.
        if (!it.value() || devices.contains(it.value().data())) {
            const int index = rootTabs->indexOf(it.key());
            // The first tab is kept, and -1 means the page is not in the tabs at all. removeTab
            // does not delete the page, hence the delete that follows.
            if (index > 0)
                rootTabs->removeTab(index);
            delete it.key();
            it = deviceRootPages.erase(it);
        } else {
            ++it;
        }
    }
    for (EipDeviceItem *d : devices) {
        d->removeConnectorItems();
        // removeItem hands ownership back to the caller, so the delete has to follow it.
        scene->removeItem(d);
        delete d;
    }
    ipCounter = 0;
    nextUniqueId = 0;
    normalizeLanes();
    layoutBus();
}

// Empties the bus by loading a configuration with no devices, so a reset goes the same way as a
// load. The bindings must be released first, while the device items still exist. The name of the
// root element does not matter, as readConfiguration does not look at it.
void EipConfigWidget::clearConfiguration()
{
    for (EipDeviceItem *d : allDeviceItems())
        releaseDeviceBindings(plugin, d);
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("EipConfig"));
    root.appendChild(doc.createElement(QStringLiteral("Devices")));
    doc.appendChild(root);
    readConfiguration(root);
}

// Replaces the bus with the one described under root. Lanes come first, then each device is built
// and filled, and only when all are known are missing ids given, cells assigned and mappings
// synchronised. Without a scene or a lane it returns before anything is cleared.
void EipConfigWidget::readConfiguration(const QDomElement &root)
{
    if (!scene || lanes.isEmpty())
        return;
    SceneDetachGuard guard(view, scene);
    clearBus();
    scene->clearSelection();
    const QString right = root.hasAttribute("busRightX") ? root.attribute("busRightX") : root.attribute("busX2");
    bool ok = false;
    // A missing or unreadable number leaves busRightX alone here; a readable one is raised to at
    // least what requiredBusRightX gives.
    const double v = right.trimmed().toDouble(&ok);
    if (ok)
        busRightX = qMax<double>(v, requiredBusRightX());
    for (LaneEntry &l : lanes)
        l.collapsed = false;
    const QDomElement laneList = root.firstChildElement(QStringLiteral("BusLanes"));
    if (!laneList.isNull()) {
        // The highest index is found first, so that the lanes exist before a flag is set: indexes
        // 0 and 3 ask for four lanes. The second pass skips negative indexes.
        int m = 0;
        for (QDomElement l = laneList.firstChildElement(QStringLiteral("Lane")); !l.isNull();
             l = l.nextSiblingElement(QStringLiteral("Lane")))
            m = qMax(m, l.attribute("index").trimmed().toInt());
        ensureLaneCount(m + 1);
        for (QDomElement l = laneList.firstChildElement(QStringLiteral("Lane")); !l.isNull();
             l = l.nextSiblingElement(QStringLiteral("Lane"))) {
            const int index = l.attribute("index").trimmed().toInt();
            if (index >= 0 && index < lanes.size())
                lanes[index].collapsed = l.attribute("collapsed").trimmed().toInt() != 0;
        }
    }

    struct Pending
    {
        EipDeviceItem *device;
        int lane;
        int slot;
    };
    QList<Pending> placements;
    QList<EipDeviceItem *> withoutId;
    // Starting at -1 makes 0 the first id given when the file has none.
    int maxId = -1;
    const QDomElement devices = root.firstChildElement(QStringLiteral("Devices"));
    for (QDomElement e = devices.firstChildElement(QStringLiteral("Device")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Device"))) {
        const QString name = e.attribute("name");
        auto *d = new EipDeviceItem(name, e.attribute("ip", QStringLiteral("192.168.0.10")));
        const qreal x = e.attribute("x").toDouble(), y = e.attribute("y").toDouble();
        int id = -1;
        if (e.hasAttribute("uniqueId") && readInt(e, "uniqueId", &id) && id >= 0) {
            d->uniqueId = id;
            maxId = qMax(maxId, id);
        } else {
            withoutId.append(d);
        }
        // Comes before resolveEdsPath, which is given the device's moduleName and version.
        d->setCatalogInfo(e.attribute("moduleName", name), e.attribute("version"),
                          e.attribute("fixIO", "0").trimmed().toInt() != 0);
        d->notDownLoadToPlc = e.attribute("notDownLoadToPlc", "0").trimmed().toInt() != 0;
        const QString eds = resolveEdsPath(e.attribute("edsPath"), name.isEmpty() ? d->moduleName : name, d->version);
        if (!eds.isEmpty()) {
            d->edsPath = eds;
            // Must run before the elements below are read: eipReadConnections matches against the
            // templates loaded here, and keying values missing from the file stay as the EDS gave
            // them.
            d->loadEds();
        }
        scene->addItem(d);
        attachDeviceItem(d);
        d->plugin = plugin;

        int lane = 0, slot = 0;
        // Lane and slot count only as a pair; without both, a free cell is sought from the saved x
        // and y. A negative lane or slot falls back to the first free cell.
        if (e.hasAttribute("lane") && e.hasAttribute("slot")) {
            lane = e.attribute("lane").trimmed().toInt();
            slot = e.attribute("slot").trimmed().toInt();
        } else {
            findNearestFreeSlot(QPointF(x, y), lane, slot, d);
        }
        if (lane < 0 || slot < 0)
            findFirstFreeSlot(lane, slot);
        ensureLaneCount(lane + 1);
        placements.append({d, lane, slot});

        // Replaces what loadEds set as a whole, even when the element is missing and only defaults
        // remain. The keying differs: without its element the EDS values stay.
        d->connectionParameters = eipReadConnectionParameters(e.firstChildElement(QStringLiteral("ConnectionParameters")));
        eipReadKeying(e.firstChildElement(QStringLiteral("ElectronicKeying")), d->keying, true);
        const QDomElement conns = e.firstChildElement(QStringLiteral("UserConnections"));
        // Without a UserConnections element the connection added by loadEds stays, while an
        // element with no children still passes on an empty list.
        if (!conns.isNull())
            eipEnsureAssemblyRowIds(d, eipReadConnections(conns, d));
        const QDomElement mapping = e.firstChildElement(QStringLiteral("IoPlcMapping"));
        if (!mapping.isNull())
            d->ioPlcMapping = eipReadMapping(mapping);
        const QDomElement state = e.firstChildElement(QStringLiteral("DeviceStateMap"));
        if (!state.isNull() && !state.attribute("address").isEmpty())
            d->deviceStateAddress = state.attribute("address");
        const QDomElement tool = e.firstChildElement(QStringLiteral("DoReroDadidi"));
        if (!tool.isNull()) {
            d->doReroDadidi.clear();
            if (!tool.firstChildElement().isNull())
                d->doReroDadidi = elementText(tool.firstChildElement());
        }
        QDomElement user = e.firstChildElement(QStringLiteral("UserParameters"));
        if (user.isNull())
            user = e.firstChildElement(QStringLiteral("userParameters"));
        if (!user.isNull())
            d->userParameters = elementText(user);
        ++ipCounter;
    }
    // New ids follow the highest one in the file, so they cannot clash with it: with ids 4 and 7
    // and two devices without, those get 8 and 9 and nextUniqueId becomes 10.
    int next = maxId + 1;
    for (EipDeviceItem *d : withoutId)
        d->uniqueId = next++;
    nextUniqueId = next;
    for (const Pending &p : placements) {
        // The wanted cell is given only if its lane is not collapsed and the cell is not taken;
        // otherwise the device goes to the first free one.
        if (p.lane >= 0 && p.slot >= 0 && !isLaneCollapsed(p.lane) && !deviceAt(p.lane, p.slot, p.device)) {
            placeDevice(p.device, p.lane, p.slot);
        } else {
            int lane = 0, slot = 0;
            // Not yet placed devices must not count while the free slot is looked for.
            p.device->lane = -1;
            p.device->slot = -1;
            findFirstFreeSlot(lane, slot);
            placeDevice(p.device, lane, slot);
        }
    }
    // Waits until the devices have their final ids and cells.
    for (EipDeviceItem *d : allDeviceItems())
        syncDeviceMapping(plugin, d, 0);
    normalizeLanes();
    layoutBus();
}
