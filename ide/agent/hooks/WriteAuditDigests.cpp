/*
 * Reduces the content of hardware and fieldbus writes to small JSON digests and wraps them with
 * the user's request as payloads for an audit. Each digest copies a fixed list of keys and drops
 * the rest, so a field missing from its list never reaches the payload. The channel and Modbus
 * builders take the raw write content, while the EtherNet/IP builder takes a finished digest,
 * normally that of eipProposeDigest, whose focus ids focusDeviceIds can draw from a text. All
 * functions work on their arguments alone and leave the input unchanged.
 */
#include "WriteAuditDigests.h"

#include <QRegularExpression>
#include <QSet>

#include <initializer_list>

namespace AgentV2 {

namespace {

// A key that is absent stays absent in the target and does not turn into null, so the reader can
// tell "not set" from a set value. Values are copied as they are, without a type check, and
// replace an equal key already in the target.
void copyKeys(const QJsonObject &from, std::initializer_list<const char *> keys, QJsonObject *to)
{
    for (const char *key : keys) {
        if (from.contains(QLatin1String(key)))
            to->insert(QLatin1String(key), from.value(QLatin1String(key)));
    }
}

// A blank text is left out unless always is set; then the key is written with an empty string.
void insertTrimmed(QJsonObject *payload, const char *key, const QString &text, bool always = false)
{
    if (always || !text.trimmed().isEmpty())
        payload->insert(QLatin1String(key), text.trimmed());
}

// user_original is present even when blank, the other two only with content. buildEipAuditPayload
// does not use this function because it leaves out a blank user_original as well.
QJsonObject requirementTexts(const QString &userOriginal, const QString &askClarifications,
                             const QString &distilledRequest)
{
    QJsonObject payload;
    insertTrimmed(&payload, "user_original", userOriginal, true);
    insertTrimmed(&payload, "ask_clarifications", askClarifications);
    insertTrimmed(&payload, "distilled_request", distilledRequest);
    return payload;
}

// Digests of each object element, the empty ones left out.
QJsonArray digestsOf(const QJsonArray &elements, QJsonObject (*digest)(const QJsonObject &))
{
    QJsonArray out;
    for (const QJsonValue &value : elements) {
        if (!value.isObject())
            continue;
        // An element with none of the wanted keys gives an empty digest and is dropped, so the
        // result can be shorter than the input and its positions do not match it.
        const QJsonObject entry = digest(value.toObject());
        if (!entry.isEmpty())
            out.append(entry);
    }
    return out;
}

QJsonObject nameAndHelp(const QJsonObject &entry)
{
    QJsonObject out;
    copyKeys(entry, {"name", "help"}, &out);
    return out;
}

QJsonObject mappingRow(const QJsonObject &row)
{
    QJsonObject out;
    copyKeys(row, {"binding_key", "variable", "help", "address", "plc_type"}, &out);
    return out;
}

// The op is trimmed and lowercased before the lookup, so " Add_Element " is recognised. Entries of
// the list must therefore be lowercase.
bool isIncrementalOperation(const QJsonObject &content)
{
    static const QStringList operations{"add_element", "remove_element", "add_connection", "remove_connection"};
    return operations.contains(content.value(QStringLiteral("op")).toString().trimmed().toLower());
}

// No focus means every device is in focus. A device without an element_id is kept as well, since
// it cannot be matched against the list and would otherwise vanish from the audit.
bool inFocus(const QJsonObject &device, const QStringList &focusIds)
{
    const QString id = device.value(QStringLiteral("element_id")).toString().trimmed();
    return focusIds.isEmpty() || id.isEmpty() || focusIds.contains(id, Qt::CaseInsensitive);
}

} // namespace

QJsonObject buildChannelParamsAuditPayload(const QString &userOriginal, const QString &askClarifications,
                                           const QString &distilledRequest, const QJsonObject &content,
                                           const QJsonArray &hardwareBindings)
{
    QJsonObject payload = requirementTexts(userOriginal, askClarifications, distilledRequest);
    // The mode is set here and not copied from the content, so the digest carries this value
    // whatever the write itself says.
    QJsonObject write{{QStringLiteral("mode"), QStringLiteral("set_channel_params")}};
    copyKeys(content, {"slot", "groups", "slots", "items"}, &write);
    payload.insert(QStringLiteral("channel_params_write"), write);
    // Without bindings the key is missing altogether, not present as an empty list.
    if (!hardwareBindings.isEmpty())
        payload.insert(QStringLiteral("hardware_bindings"), hardwareBindings);
    return payload;
}

QJsonObject buildModbusWriteAuditPayload(const QString &userOriginal, const QString &askClarifications,
                                         const QString &distilledRequest, const QString &path, const QJsonObject &content)
{
    QJsonObject payload = requirementTexts(userOriginal, askClarifications, distilledRequest);
    payload.insert(QStringLiteral("modbus_write"), modbusWriteDigest(path, content));
    return payload;
}

QString modbusPathKind(const QString &path)
{
    static const char *const kinds[][2] = {{"/MB TCP Master", "tcp_master"},
                                           {"/MB COM Master", "com_master"},
                                           {"/MB TCP Slave", "tcp_slave"},
                                           {"/MB COM Slave", "com_slave"}};
    const QString text = path.trimmed();
    // Compares the end of the path without case. The leading slash belongs to the suffix: "PLC/MB
    // TCP Master" gives tcp_master, but "MB TCP Master" alone gives unknown.
    for (const auto &kind : kinds) {
        if (text.endsWith(QLatin1String(kind[0]), Qt::CaseInsensitive))
            return QLatin1String(kind[1]);
    }
    return QStringLiteral("unknown");
}

QJsonObject modbusWriteDigest(const QString &path, const QJsonObject &content)
{
    const QString kind = modbusPathKind(path);
    QJsonObject digest{{QStringLiteral("path"), path.trimmed()}, {QStringLiteral("kind"), kind}};
    copyKeys(content, {"mode", "tab"}, &digest);
    // Splits by the ending of the kind, so both masters share the command list. A new master kind
    // has to end in "_master" to come this way; everything else, "unknown" included, is read as a
    // slave.
    if (kind.endsWith(QLatin1String("_master"))) {
        QJsonArray commands;
        for (const QJsonValue &value : content.value(QStringLiteral("commands")).toArray()) {
            if (!value.isObject())
                continue;
            QJsonObject command;
            copyKeys(value.toObject(),
                     {"ip", "com_id", "port", "slave_id", "fun_code", "reg", "quantity", "variable", "at",
                      "mapping_address", "map", "status_variable", "status_address", "trigger_mode", "trigger_condition",
                      "trigger_variable", "swap_bytes", "format", "tab", "timeout_ms"},
                     &command);
            // Unlike in digestsOf, a command object without known keys stays in as an empty
            // object, so the number of commands matches the objects written. The list itself is
            // inserted even when empty, which shows a master write without commands.
            commands.append(command);
        }
        digest.insert(QStringLiteral("commands"), commands);
        return digest;
    }
    // A slave's settings are read from the top level of the content; if none is present the digest
    // holds only the path, the kind and, where given, mode and tab.
    QJsonObject slave;
    copyKeys(content, {"port", "slave_id", "transmission_mode", "comm_access", "connect_mode", "timeout_ms"}, &slave);
    if (!slave.isEmpty())
        digest.insert(QStringLiteral("slave"), slave);
    return digest;
}

bool isEipAuditableContent(const QJsonObject &content)
{
    // An incremental operation is enough by itself, so {"op": "remove_element"} is audited without
    // any device data. Otherwise one of elements, element or devices must be non-empty; a value of
    // the wrong type reads as empty.
    return isIncrementalOperation(content) || !content.value(QStringLiteral("elements")).toArray().isEmpty()
           || !content.value(QStringLiteral("element")).toObject().isEmpty()
           || !content.value(QStringLiteral("devices")).toArray().isEmpty();
}

QStringList focusDeviceIds(const QString &text)
{
    // The '#' is required in the text but left out of the id, so that the result has the form
    // inFocus compares with element_id. "#device:12, #device:7, #device:12" gives device:12 and
    // device:7.
    static const QRegularExpression reference(QStringLiteral("#device:(\\d+)"));
    QStringList ids;
    QSet<QString> seen;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QString id = QStringLiteral("device:") + it.next().captured(1);
        // The set only filters out repeats; the list keeps the order of first mention.
        if (!seen.contains(id.toLower())) {
            seen.insert(id.toLower());
            ids << id;
        }
    }
    return ids;
}

QJsonObject eipIoMappingDigest(const QJsonObject &mapping)
{
    // With neither auto nor a usable row the digest stays empty, and eipDeviceDigest then leaves
    // out io_mapping.
    QJsonObject digest;
    copyKeys(mapping, {"auto"}, &digest);
    const QJsonArray rows = digestsOf(mapping.value(QStringLiteral("rows")).toArray(), mappingRow);
    if (!rows.isEmpty())
        digest.insert(QStringLiteral("rows"), rows);
    return digest;
}

QJsonObject eipConnectionDigest(const QJsonObject &connection)
{
    QJsonObject digest;
    copyKeys(connection,
             {"element_id", "name", "template_id", "timeout_multiplier", "o2t_rpi_us", "t2o_rpi_us", "o2t_size",
              "t2o_size", "o2t_assembly_name", "t2o_assembly_name"},
             &digest);
    const QJsonObject dataSet = connection.value(QStringLiteral("data_set")).toObject();
    QJsonObject sets;
    for (const char *key : {"output", "input"}) {
        // A direction that is present but has no usable entries stays in as an empty array, so an
        // emptied data set differs from one the write does not mention.
        if (dataSet.contains(QLatin1String(key)))
            sets.insert(QLatin1String(key), digestsOf(dataSet.value(QLatin1String(key)).toArray(), nameAndHelp));
    }
    if (!sets.isEmpty())
        digest.insert(QStringLiteral("data_set"), sets);
    return digest;
}

QJsonObject eipDeviceDigest(const QJsonObject &device)
{
    QJsonObject digest;
    copyKeys(device, {"element_id", "name", "catalog_name", "module_name", "version", "eds_key"}, &digest);
    // Of the general settings only the ip is passed on, and the block is left out when there is
    // none.
    const QJsonObject general = device.value(QStringLiteral("general")).toObject();
    if (general.contains(QStringLiteral("ip")))
        digest.insert(QStringLiteral("general"), QJsonObject{{QStringLiteral("ip"), general.value(QStringLiteral("ip"))}});
    // Digests nest here: each connection goes through eipConnectionDigest, which in turn reduces
    // its data set entries to name and help.
    const QJsonArray connections = digestsOf(device.value(QStringLiteral("connections")).toArray(), eipConnectionDigest);
    if (!connections.isEmpty())
        digest.insert(QStringLiteral("connections"), connections);
    const QJsonObject mapping = eipIoMappingDigest(device.value(QStringLiteral("io_mapping")).toObject());
    if (!mapping.isEmpty())
        digest.insert(QStringLiteral("io_mapping"), mapping);
    return digest;
}

QJsonObject eipProposeDigest(const QJsonObject &content, const QStringList &focusIds)
{
    QJsonObject digest;
    copyKeys(content, {"schema_version", "mode", "op"}, &digest);
    // The scope tells the audit how much to expect. An incremental write covers a single device or
    // connection, so the note says that others may follow; without it, devices still to come could
    // look forgotten.
    if (isIncrementalOperation(content)) {
        digest.insert(QStringLiteral("write_scope"), QStringLiteral("incremental_single"));
        digest.insert(QStringLiteral("write_scope_note"),
                      QStringLiteral("This Write mutates one device/connection only; later Writes in the same turn may "
                                     "add the remaining demanded devices."));
    } else {
        digest.insert(QStringLiteral("write_scope"), QStringLiteral("full_payload"));
    }
    // Content can hold its devices under elements, devices or a single element object. All three
    // are joined in that order, so the filter and digest below need just one loop; a device given
    // twice appears twice.
    QJsonArray devices = content.value(QStringLiteral("elements")).toArray();
    for (const QJsonValue &device : content.value(QStringLiteral("devices")).toArray())
        devices.append(device);
    if (content.value(QStringLiteral("element")).isObject())
        devices.append(content.value(QStringLiteral("element")));
    QJsonArray elements;
    for (const QJsonValue &value : qAsConst(devices)) {
        // Devices outside the focus are dropped here; if none is left, the elements key is missing
        // from the digest.
        if (!value.isObject() || !inFocus(value.toObject(), focusIds))
            continue;
        const QJsonObject entry = eipDeviceDigest(value.toObject());
        if (!entry.isEmpty())
            elements.append(entry);
    }
    if (!elements.isEmpty())
        digest.insert(QStringLiteral("elements"), elements);
    if (!focusIds.isEmpty())
        digest.insert(QStringLiteral("focus_device_ids"), QJsonArray::fromStringList(focusIds));
    // These top-level keys name the target of a write that carries no device object, such as a
    // removal. They are copied without regard to the focus ids.
    copyKeys(content, {"device_element_id", "element_id", "name", "eds_key", "catalog_name", "version"}, &digest);
    return digest;
}

QJsonObject buildEipAuditPayload(const QString &userOriginal, const QString &askClarifications,
                                 const QString &distilledRequest, const QJsonObject &digest)
{
    QJsonObject payload;
    // All three texts are left out when blank, so a payload may consist of eip_propose alone; that
    // key is inserted even for an empty digest.
    insertTrimmed(&payload, "user_original", userOriginal);
    insertTrimmed(&payload, "ask_clarifications", askClarifications);
    insertTrimmed(&payload, "distilled_request", distilledRequest);
    payload.insert(QStringLiteral("eip_propose"), digest);
    return payload;
}

} // namespace AgentV2
