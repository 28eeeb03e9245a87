#include "EipAiDeviceEntry.h"

#include "EipAiConfigDocument.h"
#include "EipAiConnectionElements.h"
#include "EipAiKeying.h"
#include "EipAiMapping.h"

#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/util/EipUtils.h>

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

const QSet<QString> &actingKeys()
{
    static const QSet<QString> keys{"element_id", "name",    "catalog_name", "version",    "eds_key",
                                    "not_download_to_plc",   "general",      "connections", "io_mapping",
                                    "device_state"};
    return keys;
}

bool checkTypes(const QJsonObject &entry, QString *error)
{
    for (const char *key : {"element_id", "name", "catalog_name", "version", "eds_key"})
        if (entry.contains(QLatin1String(key)) && !entry.value(QLatin1String(key)).isString())
            return fail(error, QStringLiteral("%1 must be a string").arg(QLatin1String(key)));
    const struct
    {
        const char *key;
        bool (QJsonValue::*is)() const;
        const char *text;
    } typed[] = {{"not_download_to_plc", &QJsonValue::isBool, "not_download_to_plc must be a boolean"},
                 {"general", &QJsonValue::isObject, "general must be an object"},
                 {"connections", &QJsonValue::isArray, "connections must be an array"},
                 {"device_state", &QJsonValue::isObject, "device_state must be an object"}};
    for (const auto &t : typed)
        if (entry.contains(QLatin1String(t.key)) && !(entry.value(QLatin1String(t.key)).*t.is)())
            return fail(error, QLatin1String(t.text));
    return true;
}

void setWhereEmpty(QDomElement &device, const QString &attribute, const QString &value)
{
    if (device.attribute(attribute).isEmpty())
        device.setAttribute(attribute, value);
}

bool applyEds(QDomElement &device, const QJsonObject &entry, bool fullEntry, const EipEdsLibraryIndex &library,
              QString *error)
{
    if (entry.contains(QStringLiteral("eds_key")) || entry.contains(QStringLiteral("catalog_name"))) {
        EipEdsLibraryEntry chosen;
        if (!eipAiResolveEdsEntry(entry, library, &chosen, error))
            return false;
        device.setAttribute(QStringLiteral("edsPath"), chosen.libraryPath);
        setWhereEmpty(device, QStringLiteral("name"), chosen.catalog);
        setWhereEmpty(device, QStringLiteral("moduleName"), chosen.catalog);
        setWhereEmpty(device, QStringLiteral("version"), chosen.fileRevision);
        return true;
    }
    if (fullEntry && device.attribute(QStringLiteral("edsPath")).isEmpty())
        return fail(error, QStringLiteral("eds_key is required for a new device"));
    return true;
}

bool applyKeying(QDomDocument &document, QDomElement &device, const QJsonValue &value,
                 const EipLiveDeviceMap &liveDevices, QString *error, QJsonObject *errorMetadata)
{
    const bool valid = value.isObject() ? eipAiValidateKeying(value.toObject(), error)
                                        : fail(error, QStringLiteral("invalid_param: electronic_keying must be an "
                                                                     "object"));
    if (!valid) {
        if (errorMetadata)
            *errorMetadata = eipAiKeyingTemplate(device, liveDevices);
        return false;
    }
    const QJsonObject keying = value.toObject();
    QDomElement k = eipAiEnsureChild(document, device, QStringLiteral("ElectronicKeying"));
    k.setAttribute(QStringLiteral("mode"), keying.value(QStringLiteral("mode")).toString(QStringLiteral("strict")));
    for (const char *name : kEipAiKeyingChecks)
        k.setAttribute(QLatin1String(name), keying.value(QLatin1String(name)).toBool() ? 1 : 0);
    for (const char *name : kEipAiKeyingValues)
        k.setAttribute(QLatin1String(name), keying.value(QLatin1String(name)).toString());
    return true;
}

bool applyGeneral(QDomDocument &document, QDomElement &device, const QJsonObject &general, bool fullEntry,
                  const EipLiveDeviceMap &liveDevices, QString *error, QJsonObject *errorMetadata)
{
    if (general.contains(QStringLiteral("ip"))) {
        const QJsonValue ip = general.value(QStringLiteral("ip"));
        if (!ip.isString())
            return fail(error, QStringLiteral("general.ip must be a string"));
        if (!eipAiIsCanonicalIpv4(ip.toString()))
            return fail(error, QStringLiteral("general.ip must be a canonical IPv4 address"));
        device.setAttribute(QStringLiteral("ip"), ip.toString());
    } else if (fullEntry) {
        device.setAttribute(QStringLiteral("ip"), QStringLiteral("192.168.0.10"));
    }
    if (general.contains(QStringLiteral("electronic_keying")))
        return applyKeying(document, device, general.value(QStringLiteral("electronic_keying")), liveDevices, error,
                           errorMetadata);
    return true;
}

void removeChildren(QDomElement &parent)
{
    while (!parent.firstChild().isNull())
        parent.removeChild(parent.firstChild());
}

bool applyConnections(QDomDocument &document, QDomElement &device, const QJsonArray &entries,
                      const EipLiveDeviceMap &liveDevices, QString *error, QJsonObject *errorMetadata)
{
    QDomElement list = eipAiEnsureChild(document, device, QStringLiteral("UserConnections"));
    QDomElement holder = document.createElement(QStringLiteral("Device"));
    holder.appendChild(list.cloneNode(true));
    std::unique_ptr<EipDeviceItem> temporary;
    const EipDeviceItem *context = eipAiEdsContext(device, liveDevices, temporary);
    removeChildren(list);
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            return fail(error, QStringLiteral("connections entries must be objects"));
        const QJsonObject entry = value.toObject();
        const QStringList parts = entry.value(QStringLiteral("element_id")).toString().split(QLatin1Char(':'));
        QDomElement old;
        if (parts.size() == 3 && parts.at(0) == QLatin1String("connection") && !parts.at(2).isEmpty())
            old = eipAiFindConnection(holder, parts.at(2));
        QDomElement connection;
        if (!old.isNull()) {
            connection = old.cloneNode(true).toElement();
        } else {
            EipConnectionTemplate chosen;
            QString code, message, hint;
            if (!eipAiResolveConnectionTemplate(context, entry.value(QStringLiteral("template_id")).toString(),
                                                entry.value(QStringLiteral("name")).toString(), &chosen, &code,
                                                &message, &hint))
                return fail(error, eipAiTemplateFailureText(code, message, hint));
            connection = document.createElement(QStringLiteral("Connection"));
            eipAiWriteTemplateConnection(document, connection, context, chosen);
        }
        if (!eipAiApplyConnectionEntry(connection, entry, context, error, errorMetadata))
            return false;
        list.appendChild(connection);
    }
    eipAiRefreshDeviceMapping(document, device);
    return true;
}

bool applyIoMapping(QDomDocument &document, QDomElement &device, const QJsonValue &value, QString *error)
{
    if (!value.isArray() && !value.isObject())
        return fail(error, QStringLiteral("io_mapping must be an object"));
    bool automatic = false;
    QJsonArray rows;
    if (value.isArray()) {
        rows = value.toArray();
    } else {
        const QJsonObject object = value.toObject();
        if (object.contains(QStringLiteral("auto"))) {
            if (!object.value(QStringLiteral("auto")).isBool())
                return fail(error, QStringLiteral("io_mapping.auto must be a boolean"));
            automatic = object.value(QStringLiteral("auto")).toBool();
        }
        if (object.contains(QStringLiteral("rows"))) {
            if (!object.value(QStringLiteral("rows")).isArray())
                return fail(error, QStringLiteral("io_mapping.rows must be an array"));
            rows = object.value(QStringLiteral("rows")).toArray();
        }
    }
    QDomElement mapping = eipAiEnsureChild(document, device, QStringLiteral("IoPlcMapping"));
    removeChildren(mapping);
    const QSet<QString> members = eipAiConnectionBindingKeys(device);
    QSet<QString> seen;
    for (const QJsonValue &rowValue : rows) {
        if (!rowValue.isObject())
            return fail(error, QStringLiteral("io_mapping rows must be objects"));
        const QJsonObject row = rowValue.toObject();
        const QJsonValue keyValue = row.value(QStringLiteral("binding_key"));
        const QJsonValue addressValue = row.value(QStringLiteral("address"));
        if (!keyValue.isString() || !addressValue.isString())
            return fail(error, QStringLiteral("io_mapping binding_key/address must be strings"));
        const QString key = keyValue.toString();
        const QString address = addressValue.toString().trimmed();
        if (key.isEmpty() || seen.contains(key) || !eipAiIsMappingAddress(address) || (address.isEmpty() && !automatic))
            return fail(error, QStringLiteral("io_mapping requires unique binding_key and valid M/D address"));
        seen.insert(key);
        if (!members.contains(key))
            return fail(error, QStringLiteral("binding_key is not a current mapping member"));
        if (address.isEmpty())
            continue;
        QDomElement map = document.createElement(QStringLiteral("Map"));
        map.setAttribute(QStringLiteral("key"), key);
        map.setAttribute(QStringLiteral("address"), address);
        mapping.appendChild(map);
    }
    if (automatic)
        device.setAttribute(QStringLiteral("aiAutoMap"), 1);
    else
        device.removeAttribute(QStringLiteral("aiAutoMap"));
    return true;
}

bool applyDeviceState(QDomDocument &document, QDomElement &device, const QJsonObject &state, QString *error)
{
    const QString address = state.value(QStringLiteral("address")).toString().trimmed();
    if (!EipUtils::checkDeviceStateAddress(address, kEipFieldbusMapStart))
        return fail(error, QStringLiteral("device_state.address must be empty or an M address >= M%1 (Fieldbus map "
                                          "start); omit address to leave unassigned")
                               .arg(kEipFieldbusMapStart));
    if (address.isEmpty()) {
        device.removeChild(device.firstChildElement(QStringLiteral("DeviceStateMap")));
        return true;
    }
    eipAiEnsureChild(document, device, QStringLiteral("DeviceStateMap")).setAttribute(QStringLiteral("address"), address);
    return true;
}

} // namespace

bool eipAiApplyDeviceEntry(QDomDocument &document, QDomElement &device, const QJsonObject &received, bool fullEntry,
                           const EipEdsLibraryIndex &library, const EipLiveDeviceMap &liveDevices, QString *error,
                           QJsonObject *errorMetadata)
{
    if (received.contains(QStringLiteral("fix_io")))
        return fail(error, QStringLiteral("invalid_param: %1 is not editable in the EIP device UI; omit it")
                               .arg(QStringLiteral("fix_io")));
    QJsonObject entry;
    for (auto it = received.begin(); it != received.end(); ++it)
        if (actingKeys().contains(it.key()))
            entry.insert(it.key(), it.value());
    if (!checkTypes(entry, error))
        return false;

    if (entry.contains(QStringLiteral("catalog_name")) && !entry.contains(QStringLiteral("name")))
        entry.insert(QStringLiteral("name"), entry.value(QStringLiteral("catalog_name")));
    if (entry.contains(QStringLiteral("name")))
        device.setAttribute(QStringLiteral("name"), entry.value(QStringLiteral("name")).toString());
    else if (fullEntry)
        device.setAttribute(QStringLiteral("name"), device.attribute(QStringLiteral("name"), QStringLiteral("Device")));

    if (entry.contains(QStringLiteral("not_download_to_plc")))
        device.setAttribute(QStringLiteral("notDownLoadToPlc"),
                            entry.value(QStringLiteral("not_download_to_plc")).toBool() ? 1 : 0);
    else if (fullEntry)
        device.setAttribute(QStringLiteral("notDownLoadToPlc"), 0);

    if (!applyEds(device, entry, fullEntry, library, error))
        return false;
    if (entry.contains(QStringLiteral("general"))
        && !applyGeneral(document, device, entry.value(QStringLiteral("general")).toObject(), fullEntry, liveDevices,
                         error, errorMetadata))
        return false;

    if (entry.contains(QStringLiteral("connections"))) {
        if (!applyConnections(document, device, entry.value(QStringLiteral("connections")).toArray(), liveDevices,
                              error, errorMetadata))
            return false;
    } else if (fullEntry) {
        std::unique_ptr<EipDeviceItem> temporary;
        eipAiEnsureDefaultConnection(document, device, eipAiEdsContext(device, liveDevices, temporary));
        eipAiRefreshDeviceMapping(document, device);
    }

    if (entry.contains(QStringLiteral("io_mapping"))) {
        if (!applyIoMapping(document, device, entry.value(QStringLiteral("io_mapping")), error))
            return false;
    } else if (fullEntry) {
        device.removeChild(device.firstChildElement(QStringLiteral("IoPlcMapping")));
    }

    if (entry.contains(QStringLiteral("device_state")))
        return applyDeviceState(document, device, entry.value(QStringLiteral("device_state")).toObject(), error);
    if (fullEntry)
        device.removeChild(device.firstChildElement(QStringLiteral("DeviceStateMap")));
    return true;
}

bool eipAiResolveEdsEntry(const QJsonObject &entry, const EipEdsLibraryIndex &library, EipEdsLibraryEntry *result,
                          QString *error)
{
    const QString key = entry.value(QStringLiteral("eds_key")).toString().trimmed();
    if (!key.isEmpty()) {
        const auto it = library.constFind(key);
        if (it == library.cend())
            return fail(error, QStringLiteral("Unknown eds_key"));
        *result = it.value();
        return true;
    }
    const QString catalog = entry.value(QStringLiteral("catalog_name")).toString().trimmed();
    // An empty key and no catalog name name nothing; say so rather than fail without a word.
    if (catalog.isEmpty())
        return fail(error, QStringLiteral("eds_key or catalog_name is required to choose an EDS file"));
    const QString version = entry.value(QStringLiteral("version")).toString().trimmed();
    QList<EipEdsLibraryEntry> candidates;
    for (const EipEdsLibraryEntry &e : library)
        if ((e.catalog.compare(catalog, Qt::CaseInsensitive) == 0 || e.product.compare(catalog, Qt::CaseInsensitive) == 0)
            && (version.isEmpty() || e.fileRevision == version))
            candidates.append(e);
    if (candidates.isEmpty())
        return fail(error, QStringLiteral("EDS catalog/version was not found"));
    if (candidates.size() > 1)
        return fail(error, QStringLiteral("EDS catalog is ambiguous; specify version or eds_key"));
    *result = candidates.first();
    return true;
}

bool eipAiEnsureDefaultConnection(QDomDocument &document, QDomElement &device, const EipDeviceItem *edsContext)
{
    QDomElement list = eipAiEnsureChild(document, device, QStringLiteral("UserConnections"));
    if (!list.firstChildElement(QStringLiteral("Connection")).isNull())
        return true;
    const QList<EipConnectionTemplate> templates = eipAiConnectionTemplates(edsContext);
    if (templates.isEmpty())
        return true;
    const int index = edsContext ? edsContext->defaultTemplateIndex : -1;
    QDomElement connection = document.createElement(QStringLiteral("Connection"));
    eipAiWriteTemplateConnection(document, connection, edsContext,
                                 templates.at(index >= 0 && index < templates.size() ? index : 0));
    list.appendChild(connection);
    return true;
}

void eipAiRefreshDeviceMapping(QDomDocument &document, QDomElement &device)
{
    QDomElement mapping = eipAiEnsureChild(document, device, QStringLiteral("IoPlcMapping"));
    const QSet<QString> keys = eipAiConnectionBindingKeys(device);
    for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();) {
        const QDomElement next = m.nextSiblingElement(QStringLiteral("Map"));
        if (!keys.contains(m.attribute(QStringLiteral("key"))))
            mapping.removeChild(m);
        m = next;
    }
    device.setAttribute(QStringLiteral("aiAutoMap"), 1);
}

void eipAiWriteTemplateConnection(QDomDocument &, QDomElement &connection, const EipDeviceItem *edsContext,
                                  const EipConnectionTemplate &connectionTemplate)
{
    eipAiWriteConnectionElement(connection, edsContext, connectionTemplate.record, connectionTemplate.templateId,
                                false);
}

QString eipAiTemplateFailureText(const QString &code, const QString &message, const QString &hint)
{
    return code + QStringLiteral(": ") + message + QStringLiteral(". ") + hint;
}
