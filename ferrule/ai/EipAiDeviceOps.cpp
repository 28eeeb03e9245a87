#include "EipAiDeviceOps.h"

#include "EipAiConfigDocument.h"
#include "EipAiConnectionElements.h"

#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QDomDocument>
#include <QDomElement>
#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <memory>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool failWithHint(QString *error, QJsonObject *errorMetadata, const QString &text, const QString &hint)
{
    if (errorMetadata)
        *errorMetadata = QJsonObject{{QStringLiteral("hint"), hint}};
    return fail(error, text);
}

// The working context of one operation on the copy.
struct Operation
{
    QDomDocument &document;
    QDomElement devices;
    const EipEdsLibraryIndex &library;
    const EipLiveDeviceMap &liveDevices;
    QString *error;
    QJsonObject *errorMetadata;

    bool applyEntry(QDomElement &device, const QJsonObject &entry, bool fullEntry)
    {
        return eipAiApplyDeviceEntry(document, device, entry, fullEntry, library, liveDevices, error, errorMetadata);
    }
};

QString text(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString(); }

bool replaceDevices(Operation &op, const QJsonObject &request)
{
    if (!request.value(QStringLiteral("devices")).isArray())
        return fail(op.error, QStringLiteral("replace requires elements array"));
    QHash<QString, QDomElement> current;
    for (QDomElement d = op.devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device")))
        current.insert(QStringLiteral("device:%1").arg(d.attribute(QStringLiteral("uniqueId"))), d);
    int next = eipAiNextDeviceUid(op.document);
    QDomElement list = op.document.createElement(QStringLiteral("Devices"));
    QSet<QString> seen;
    int count = 0;
    for (const QJsonValue &value : request.value(QStringLiteral("devices")).toArray()) {
        if (!value.isObject())
            return fail(op.error, QStringLiteral("elements entries must be objects"));
        const QJsonObject entry = value.toObject();
        QString id = text(entry, "element_id");
        QDomElement device;
        if (current.contains(id)) {
            device = current.value(id).cloneNode(true).toElement();
        } else {
            int uniqueId = next;
            if (!id.isEmpty()) {
                if (!id.startsWith(QLatin1String("device:")))
                    return fail(op.error, QStringLiteral("invalid device element_id"));
                bool ok = false;
                uniqueId = id.mid(7).toInt(&ok, 10);
                if (!ok || uniqueId < 0)
                    return fail(op.error, QStringLiteral("device element_id must contain a non-negative integer"));
            } else {
                ++next;
            }
            device = op.document.createElement(QStringLiteral("Device"));
            device.setAttribute(QStringLiteral("uniqueId"), uniqueId);
            device.setAttribute(QStringLiteral("lane"), 0);
            device.setAttribute(QStringLiteral("slot"), count);
            id = QStringLiteral("device:%1").arg(uniqueId);
        }
        if (seen.contains(id))
            return fail(op.error, QStringLiteral("duplicate device element_id"));
        seen.insert(id);
        if (!op.applyEntry(device, entry, true))
            return false;
        list.appendChild(device);
        ++count;
    }
    op.document.documentElement().replaceChild(list, op.devices);
    return true;
}

bool findConnection(Operation &op, const QString &id, QDomElement *device, QDomElement *connection)
{
    QString deviceId, key;
    if (!eipAiParseConnectionId(id, &deviceId, &key))
        return false;
    *device = eipAiFindDevice(op.document, deviceId);
    *connection = eipAiFindConnection(*device, key);
    return !device->isNull() && !connection->isNull();
}

// "mapping:<device>:<binding key>": the device's first Map of that key; null when none.
QDomElement findMapping(Operation &op, const QString &id)
{
    const QStringList parts = id.split(QLatin1Char(':'));
    const QDomElement device = eipAiFindDevice(op.document, QStringLiteral("device:") + parts.value(1));
    const QString key = parts.mid(2).join(QLatin1Char(':'));
    const QDomElement mapping = device.firstChildElement(QStringLiteral("IoPlcMapping"));
    for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("Map")))
        if (m.attribute(QStringLiteral("key")) == key)
            return m;
    return QDomElement();
}

bool applyConnectionEntry(Operation &op, QDomElement &device, QDomElement &connection, const QJsonObject &entry)
{
    std::unique_ptr<EipDeviceItem> temporary;
    const EipDeviceItem *context = eipAiEdsContext(device, op.liveDevices, temporary);
    return eipAiApplyConnectionEntry(connection, entry, context, op.error, op.errorMetadata);
}

bool patchDevices(Operation &op, const QJsonObject &request)
{
    for (const QJsonValue &value : request.value(QStringLiteral("devices")).toArray()) {
        if (!value.isObject())
            return fail(op.error, QStringLiteral("patch elements entries must be objects"));
        QJsonObject entry = value.toObject();
        const QString id = entry.take(QStringLiteral("element_id")).toString();
        QDomElement device = eipAiFindDevice(op.document, id);
        if (device.isNull()) {
            eipAiPatchNotFoundError(id, op.error, op.errorMetadata);
            return false;
        }
        if (!op.applyEntry(device, entry, false))
            return false;
    }
    return true;
}

bool patchOne(Operation &op, const QJsonObject &request)
{
    const QString id = text(request, "element_id");
    const QJsonObject value = request.value(QStringLiteral("value")).toObject();
    if (id.startsWith(QLatin1String("device:"))) {
        QDomElement device = eipAiFindDevice(op.document, id);
        if (device.isNull()) {
            eipAiPatchNotFoundError(id, op.error, op.errorMetadata);
            return false;
        }
        return op.applyEntry(device, value, false);
    }
    QString deviceId, key;
    if (eipAiParseConnectionId(id, &deviceId, &key)) {
        QDomElement device, connection;
        if (!findConnection(op, id, &device, &connection))
            return failWithHint(op.error, op.errorMetadata,
                                QStringLiteral("element_not_found: connection element_id not found: %1").arg(id),
                                QStringLiteral("Read the device and reuse the returned connection element_id "
                                               "(connection:N:…). Do not invent connection ids."));
        if (!applyConnectionEntry(op, device, connection, value))
            return false;
        eipAiRefreshDeviceMapping(op.document, device);
        return true;
    }
    if (id.startsWith(QLatin1String("mapping:"))) {
        if (id.split(QLatin1Char(':')).size() < 3)
            return fail(op.error, QStringLiteral("invalid mapping element_id"));
        QDomElement map = findMapping(op, id);
        if (map.isNull())
            return failWithHint(op.error, op.errorMetadata,
                                QStringLiteral("element_not_found: mapping element_id not found: %1").arg(id),
                                QStringLiteral("Read the device io_mapping and reuse the returned mapping element_id "
                                               "(mapping:N:…)."));
        const QString address = text(value, "address").trimmed();
        if (!eipAiIsMappingAddress(address))
            return fail(op.error, QStringLiteral("invalid mapping address"));
        map.setAttribute(QStringLiteral("address"), address);
        return true;
    }
    return failWithHint(op.error, op.errorMetadata,
                        QStringLiteral("element_not_found: unsupported or missing patch element_id (expected device:N "
                                       "/ connection:… / mapping:… from Read)"),
                        QStringLiteral("patch requires a Read element_id. Device name alone is not a valid locator; "
                                       "use op=add_element to create a new device."));
}

bool addConnectionFromTemplate(Operation &op, QDomElement &device, const QString &templateId, const QString &name,
                               const QJsonObject &entry, bool refuseDuplicate)
{
    std::unique_ptr<EipDeviceItem> temporary;
    const EipDeviceItem *context = eipAiEdsContext(device, op.liveDevices, temporary);
    EipConnectionTemplate chosen;
    QString code, message, hint;
    if (!eipAiResolveConnectionTemplate(context, templateId, name, &chosen, &code, &message, &hint))
        return fail(op.error, eipAiTemplateFailureText(code, message, hint));
    QDomElement list = eipAiEnsureChild(op.document, device, QStringLiteral("UserConnections"));
    if (refuseDuplicate && chosen.templateId != eipBlankConnectionTemplate().templateId)
        for (QDomElement c = list.firstChildElement(QStringLiteral("Connection")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("Connection")))
            if (c.attribute(QStringLiteral("name")) == chosen.label
                && c.attribute(QStringLiteral("path")) == chosen.record.path)
                return fail(op.error, QStringLiteral("element_exists: connection already exists"));
    QDomElement connection = op.document.createElement(QStringLiteral("Connection"));
    eipAiWriteTemplateConnection(op.document, connection, context, chosen);
    if (!eipAiApplyConnectionEntry(connection, entry, context, op.error, op.errorMetadata))
        return false;
    list.appendChild(connection);
    eipAiRefreshDeviceMapping(op.document, device);
    return true;
}

bool addElement(Operation &op, const QJsonObject &request)
{
    const QString type = text(request, "element_type");
    const QJsonObject value = request.value(QStringLiteral("value")).toObject();
    if (type == QLatin1String("device")) {
        QDomElement device = op.document.createElement(QStringLiteral("Device"));
        device.setAttribute(QStringLiteral("uniqueId"), eipAiNextDeviceUid(op.document));
        device.setAttribute(QStringLiteral("lane"), 0);
        device.setAttribute(QStringLiteral("slot"), eipAiCountDevices(op.devices));
        if (!op.applyEntry(device, value, true))
            return false;
        op.devices.appendChild(device);
        return true;
    }
    QDomElement parent = eipAiFindDevice(op.document, text(request, "parent_element_id"));
    if (parent.isNull())
        return fail(op.error, QStringLiteral("unsupported add_element target"));
    if (type == QLatin1String("connection"))
        return addConnectionFromTemplate(op, parent, text(value, "template_id"), text(value, "name"), value, false);
    if (type != QLatin1String("io_mapping"))
        return fail(op.error, QStringLiteral("unsupported add_element target"));
    const QString key = text(value, "binding_key");
    const QString address = text(value, "address").trimmed();
    if (key.isEmpty() || !eipAiIsMappingAddress(address))
        return fail(op.error, QStringLiteral("io_mapping requires binding_key and valid address"));
    if (!eipAiConnectionBindingKeys(parent).contains(key))
        return fail(op.error, QStringLiteral("binding_key is not a current mapping member"));
    QDomElement mapping = eipAiEnsureChild(op.document, parent, QStringLiteral("IoPlcMapping"));
    for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("Map")))
        if (m.attribute(QStringLiteral("key")) == key)
            return fail(op.error, QStringLiteral("duplicate io_mapping binding_key"));
    QDomElement map = op.document.createElement(QStringLiteral("Map"));
    map.setAttribute(QStringLiteral("key"), key);
    map.setAttribute(QStringLiteral("address"), address);
    mapping.appendChild(map);
    return true;
}

bool removeFoundConnection(Operation &op, const QString &id, const QString &notFound)
{
    QDomElement device, connection;
    if (!findConnection(op, id, &device, &connection))
        return fail(op.error, notFound);
    connection.parentNode().removeChild(connection);
    eipAiRefreshDeviceMapping(op.document, device);
    return true;
}

bool removeElement(Operation &op, const QJsonObject &request)
{
    QString id = text(request, "element_id");
    const QString name = text(request, "_remove_name").trimmed();
    if (id.isEmpty() && !name.isEmpty())
        for (QDomElement d = op.devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
             d = d.nextSiblingElement(QStringLiteral("Device")))
            if (d.attribute(QStringLiteral("name")) == name) {
                id = QStringLiteral("device:%1").arg(d.attribute(QStringLiteral("uniqueId")));
                break;
            }
    if (id.startsWith(QLatin1String("device:"))) {
        const QDomElement device = eipAiFindDevice(op.document, id);
        if (device.isNull())
            return fail(op.error, QStringLiteral("device element_id not found"));
        op.devices.removeChild(device);
        return true;
    }
    QString deviceId, key;
    if (eipAiParseConnectionId(id, &deviceId, &key))
        return removeFoundConnection(op, id, QStringLiteral("connection element_id not found"));
    if (id.startsWith(QLatin1String("mapping:"))) {
        const QDomElement map = findMapping(op, id);
        if (!map.isNull()) {
            map.parentNode().removeChild(map);
            return true;
        }
    }
    return fail(op.error, QStringLiteral("remove_element element_id not found"));
}

bool addConnection(Operation &op, const QJsonObject &request)
{
    QDomElement device = eipAiFindDevice(op.document, text(request, "device_element_id"));
    if (device.isNull())
        return fail(op.error, QStringLiteral("element_not_found: device element_id not found"));
    QJsonObject overrides = request.value(QStringLiteral("overrides")).toObject();
    if (!eipAiRejectLockedConnectionKeys(overrides, op.error))
        return false;
    overrides = eipAiFilterKeys(overrides, {QStringLiteral("o2t_rpi_us"), QStringLiteral("t2o_rpi_us"),
                                            QStringLiteral("timeout_multiplier")});
    if (!eipAiSyncRpiPair(overrides, op.error))
        return false;
    return addConnectionFromTemplate(op, device, text(request, "template_id"), QString(), overrides, true);
}

bool removeConnection(Operation &op, const QJsonObject &request)
{
    const QString id = text(request, "element_id");
    QString deviceId, key;
    if (!eipAiParseConnectionId(id, &deviceId, &key))
        return fail(op.error, QStringLiteral("invalid_param: invalid connection element_id"));
    return removeFoundConnection(op, id, QStringLiteral("element_not_found: connection element_id not found"));
}

} // namespace

bool eipAiApplyDeviceOperation(QDomDocument &document, const QJsonObject &request, const EipEdsLibraryIndex &library,
                               const EipLiveDeviceMap &liveDevices, QString *error, QJsonObject *errorMetadata)
{
    QDomElement root = document.documentElement();
    Operation op{document, eipAiEnsureChild(document, root, QStringLiteral("Devices")), library, liveDevices, error,
                 errorMetadata};
    const QString operation = text(request, "operation");
    if (operation == QLatin1String("replace"))
        return replaceDevices(op, request);
    if (operation == QLatin1String("patch"))
        return request.value(QStringLiteral("devices")).isArray() ? patchDevices(op, request) : patchOne(op, request);
    if (operation == QLatin1String("add_element"))
        return addElement(op, request);
    if (operation == QLatin1String("remove_element"))
        return removeElement(op, request);
    if (operation == QLatin1String("add_connection"))
        return addConnection(op, request);
    if (operation == QLatin1String("remove_connection"))
        return removeConnection(op, request);
    return fail(error, QStringLiteral("operation must be replace, patch, add_element, or remove_element"));
}

bool eipAiParseConnectionId(const QString &text, QString *deviceElementId, QString *connectionKey)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("connection"))
        return false;
    *deviceElementId = QStringLiteral("device:") + parts.at(1);
    *connectionKey = parts.at(2);
    return !connectionKey->isEmpty();
}

int eipAiNextDeviceUid(const QDomDocument &document)
{
    const QDomElement devices = document.documentElement().firstChildElement(QStringLiteral("Devices"));
    int largest = -1;
    for (QDomElement d = devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device"))) {
        bool ok = false;
        const int id = d.attribute(QStringLiteral("uniqueId")).toInt(&ok, 10);
        largest = qMax(largest, ok ? id : 0);
    }
    return largest + 1;
}

void eipAiPatchNotFoundError(const QString &elementId, QString *error, QJsonObject *errorMetadata)
{
    const QString id = elementId.trimmed();
    if (id.isEmpty())
        failWithHint(error, errorMetadata,
                     QStringLiteral("element_not_found: patch elements entry missing element_id (name alone is not a "
                                    "valid device locator)"),
                     QStringLiteral("patch requires element_id from Read (e.g. device:1). Device name alone is not a "
                                    "valid locator; use op=add_element to create a new device."));
    else
        failWithHint(error, errorMetadata, QStringLiteral("element_not_found: device element_id not found: %1").arg(id),
                     QStringLiteral("Read PLC_x/plugins/EthernetIP_Master again and reuse the returned element_id "
                                    "(device:N). Do not invent ids or locate by name."));
}
