/*
 * Turns the widget's configuration into the JSON snapshot that an assistant reads and later edits.
 * eipAiRead exports the configuration to XML, walks its devices and builds one element for each
 * that passes the range and selector, with nested connections, templates, mapping rows and EDS
 * information. Most values come from the XML; the live device item adds what the XML lacks, such
 * as variable names, templates and data set rows. The element ids made here are how a later write
 * names its target, and the editing rules travel with each snapshot.
 */
#include "EipAiRead.h"

#include "EipAiConnectionElements.h"
#include "EipAiDataSets.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QDir>
#include <QDomElement>
#include <QJsonDocument>

// Sent both as the result's media type and as content_shape inside the document, so the two agree.
const char kEipAiMediaType[] = "application/vnd.tessor.eip-ai+json;schema=1";
// Names the device array in the snapshot and is repeated in the editing rules as collection_key,
// so a reader can find the array from the rules.
const char kEipAiCollectionKey[] = "elements";

namespace {

// The device-state address floor the write enforces: the start of the field-bus M area.
constexpr int kFieldbusMStart = 5000;

// A missing or non-numeric attribute gives 0, not an error.
int intAttribute(const QDomElement &e, const QString &name)
{
    return e.attribute(name).toInt();
}

// Flags are stored as numbers: any value but 0 is true, and a missing attribute is false.
bool flagAttribute(const QDomElement &e, const QString &name) { return intAttribute(e, name) != 0; }

// Yields the same eleven members that eipAiValidateKeying demands, so an object that was read has
// the shape needed for writing it back. Without an ElectronicKeying element the mode is strict,
// the checks are false and the values are empty.
QJsonObject keyingToJson(const QDomElement &device)
{
    const QDomElement k = device.firstChildElement(QStringLiteral("ElectronicKeying"));
    QJsonObject json{{QStringLiteral("mode"), k.attribute(QStringLiteral("mode"), QStringLiteral("strict"))}};
    for (const char *name : {"DeviceType", "VendorId", "ProductCode", "MajorRevision", "MinorRevision"}) {
        const QString value = QLatin1String(name);
        // One name gives both members and both attributes: "VendorId" becomes "checkVendorId" for
        // the flag and "vendorId" for the value.
        const QString lower = value.left(1).toLower() + value.mid(1);
        json.insert(QStringLiteral("check") + value, flagAttribute(k, QStringLiteral("check") + value));
        json.insert(lower, k.attribute(lower));
    }
    return json;
}

// The index into the current template list wins over the id stored in the connection. With three
// templates, 0 to 2 pick from the list, while -1 or 3 falls back to the stored templateId.
QString templateIdOf(const QDomElement &connection, const QList<EipConnectionTemplate> &templates)
{
    const int index = intAttribute(connection, QStringLiteral("templateIndex"));
    if (index >= 0 && index < templates.size())
        return templates.at(index).templateId;
    return connection.attribute(QStringLiteral("templateId"));
}

QJsonObject mappingRowToJson(const QDomElement &device, const QDomElement &map, const EipDeviceItem *item)
{
    const QString key = map.attribute(QStringLiteral("key"));
    // Type and width are worked out from the binding key each time, as the Map element is read
    // here for its key and address only.
    const EipBindingPlcType type = eipAiBindingPlcType(device, key);
    // The id joins device and key, so key "0:O:1" of device 7 gives "mapping:7:0:O:1".
    return {{QStringLiteral("element_id"),
             QStringLiteral("mapping:%1:%2").arg(device.attribute(QStringLiteral("uniqueId")), key)},
            {QStringLiteral("binding_key"), key},
            {QStringLiteral("variable"), eipAiBindingVariable(item, key)},
            {QStringLiteral("help"), eipAiBindingHelp(item, key)},
            {QStringLiteral("address"), map.attribute(QStringLiteral("address"))},
            {QStringLiteral("plc_type"), type.type},
            {QStringLiteral("bit_width"), type.bitWidth}};
}

QJsonObject informationToJson(const QDomElement &device, const QString &edsKey, const QString &edsPath)
{
    // Identity values come from the EDS file, not from the device element. A key the file does not
    // have gives an empty string.
    const QHash<QString, QString> eds = eipReadEdsKeys(edsPath);
    // eds_available depends on the key found in the library. A file that is on disk but not in the
    // library is reported as false, even if its values can be read.
    return {{QStringLiteral("unique_id"), intAttribute(device, QStringLiteral("uniqueId"))},
            {QStringLiteral("eds_available"), !edsKey.isEmpty()},
            {QStringLiteral("lane"), intAttribute(device, QStringLiteral("lane"))},
            {QStringLiteral("slot"), intAttribute(device, QStringLiteral("slot"))},
            {QStringLiteral("vendor_name"), eds.value(QStringLiteral("device/vendname"))},
            {QStringLiteral("vendor_id"), eds.value(QStringLiteral("device/vendcode"))},
            {QStringLiteral("product_name"), eds.value(QStringLiteral("device/prodname"))},
            {QStringLiteral("product_code"), eds.value(QStringLiteral("device/prodcode"))},
            {QStringLiteral("product_type"), eds.value(QStringLiteral("device/prodtype"))},
            {QStringLiteral("major_revision"), eds.value(QStringLiteral("device/majrev"))},
            {QStringLiteral("minor_revision"), eds.value(QStringLiteral("device/minrev"))},
            {QStringLiteral("file_revision"), eds.value(QStringLiteral("file/revision"))},
            {QStringLiteral("read_only"), true}};
}

// Matched by uniqueId rather than by position. The result is a borrowed pointer, null if the
// widget has no such device, and callers must allow for that.
const EipDeviceItem *itemOf(const QList<EipDeviceItem *> &items, const QDomElement &device)
{
    const int id = intAttribute(device, QStringLiteral("uniqueId"));
    for (const EipDeviceItem *d : items)
        if (d->uniqueId == id)
            return d;
    return nullptr;
}

} // namespace

// Builds a fresh document from the widget's present state. The root is attached before the widget
// writes into it, and its tag EipConfig is the one eipAiRestoreCheckpoint looks for in a
// checkpoint.
QDomDocument eipAiExportConfig(EipConfigWidget *widget)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("EipConfig"));
    doc.appendChild(root);
    widget->writeConfiguration(&doc, &root);
    return doc;
}

FieldbusAiReadResult eipAiRead(EipConfigWidget *widget, int start, int end, const QString &selector, bool detail)
{
    FieldbusAiReadResult result;
    result.mediaType = QLatin1String(kEipAiMediaType);
    // The library is scanned and indexed once per read, not once per device.
    const QList<EipEdsLibraryEntry> library = eipAiScanEdsLibrary();
    const QHash<QString, QString> pathIndex = eipAiEdsKeysByPath(library);
    const QDomDocument config = eipAiExportConfig(widget);
    const QList<EipDeviceItem *> items = widget->allDeviceItems();
    QJsonArray elements;
    int ordinal = 0;
    const QDomElement devices = config.documentElement().firstChildElement(QStringLiteral("Devices"));
    for (QDomElement d = devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device"))) {
        // Counted before the filter, so start and end mean the 1-based place in the whole device
        // list, whatever the selector is.
        ++ordinal;
        // Range and selector must both match. A selector for a device outside the range gives an
        // empty list, and the read still succeeds.
        if (!eipAiInReadRange(ordinal, start, end) || (!selector.isEmpty() && eipAiDeviceElementId(d) != selector))
            continue;
        elements.append(eipAiDeviceToJson(d, pathIndex, itemOf(items, d)));
    }
    QJsonObject rules = eipAiEditingRules();
    // The detail value is added here because eipAiEditingRules knows nothing of the single
    // request.
    rules.insert(QStringLiteral("detail"), detail ? QStringLiteral("full") : QStringLiteral("compact"));
    const QJsonObject document{{QStringLiteral("schema_version"), 1},
                               {QStringLiteral("mode"), QStringLiteral("snapshot")},
                               {QStringLiteral("content_shape"), QLatin1String(kEipAiMediaType)},
                               {QStringLiteral("plugin"), QStringLiteral("EthernetIP_Master")},
                               {QStringLiteral("connection"), QJsonObject()},
                               {QLatin1String(kEipAiCollectionKey), elements},
                               {QStringLiteral("editing_rules"), rules}};
    result.content = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
    // element_count covers what this read returned after filtering, while eds_count covers the
    // whole library.
    const QJsonObject metadata{{QStringLiteral("schema_version"), 1},
                               {QStringLiteral("element_count"), elements.size()},
                               {QStringLiteral("device_count"), elements.size()},
                               {QStringLiteral("eds_count"), library.size()}};
    result.metadataJson = QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
    result.ok = true;
    return result;
}

QJsonObject eipAiDeviceToJson(const QDomElement &device, const QHash<QString, QString> &pathIndex,
                              const EipDeviceItem *item)
{
    const QString edsPath = eipAiResolveEdsPath(device.attribute(QStringLiteral("edsPath")));
    // The path is cleaned and lower-cased just as eipAiEdsKeysByPath does for its keys; a
    // difference between the two would make the lookup miss. No path, or one outside the library,
    // gives an empty eds_key.
    const QString edsKey = edsPath.isEmpty() ? QString() : pathIndex.value(QDir::cleanPath(edsPath).toLower());
    QJsonArray connections;
    const QDomElement list = device.firstChildElement(QStringLiteral("UserConnections"));
    // Position is the connection's place in the list. It serves for the element id and for finding
    // the same connection in the live item.
    int position = 0;
    for (QDomElement c = list.firstChildElement(QStringLiteral("Connection")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Connection")))
        connections.append(eipAiConnectionToJson(device, c, position++, item));
    QJsonArray templates;
    // Each template comes with its default connection, so that a caller can see the sizes and
    // intervals before adding one by template_id.
    for (const EipConnectionTemplate &t : eipAiConnectionTemplates(item))
        templates.append(QJsonObject{{QStringLiteral("template_id"), t.templateId},
                                     {QStringLiteral("name"), t.label},
                                     {QStringLiteral("default_connection"),
                                      eipAiTemplateConnectionToJson(item, t.record)}});
    QJsonArray rows;
    const QDomElement mapping = device.firstChildElement(QStringLiteral("IoPlcMapping"));
    for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("Map")))
        rows.append(mappingRowToJson(device, m, item));
    // The one stored name is reported both as name and as catalog_name.
    const QString name = device.attribute(QStringLiteral("name"));
    return {{QStringLiteral("element_id"), eipAiDeviceElementId(device)},
            {QStringLiteral("name"), name},
            {QStringLiteral("catalog_name"), name},
            {QStringLiteral("module_name"), device.attribute(QStringLiteral("moduleName"))},
            {QStringLiteral("version"), device.attribute(QStringLiteral("version"))},
            {QStringLiteral("not_download_to_plc"), flagAttribute(device, QStringLiteral("notDownLoadToPlc"))},
            {QStringLiteral("eds_key"), edsKey},
            {QStringLiteral("general"),
             QJsonObject{{QStringLiteral("ip"), device.attribute(QStringLiteral("ip"))},
                         {QStringLiteral("electronic_keying"), keyingToJson(device)}}},
            {QStringLiteral("connections"), connections},
            {QStringLiteral("available_connection_templates"), templates},
            {QStringLiteral("io_mapping"), QJsonObject{{QStringLiteral("auto"), false}, {QStringLiteral("rows"), rows}}},
            {QStringLiteral("device_state"),
             QJsonObject{{QStringLiteral("address"),
                          device.firstChildElement(QStringLiteral("DeviceStateMap")).attribute(QStringLiteral("address"))}}},
            {QStringLiteral("information"), informationToJson(device, edsKey, edsPath)}};
}

// Builds the plain fields from the XML alone and adds data_set when a live item is given. The
// field names are those listed under writable_connection_fields in eipAiEditingRules, so a renamed
// field has to change in both places.
QJsonObject eipAiConnectionToJson(const QDomElement &device, const QDomElement &c, int position,
                                  const EipDeviceItem *item)
{
    // The RPI values are read as doubles because toInt would give 0 for a number above 2147483647.
    QJsonObject json{
        {QStringLiteral("element_id"), eipAiConnectionElementId(device, position)},
        {QStringLiteral("name"), c.attribute(QStringLiteral("name"))},
        {QStringLiteral("template_id"), templateIdOf(c, eipAiConnectionTemplates(item))},
        {QStringLiteral("timeout_multiplier"), intAttribute(c, QStringLiteral("connectionTimeoutMultiplier"))},
        {QStringLiteral("o2t_rpi_us"), c.attribute(QStringLiteral("o2tRpiUs")).toDouble()},
        {QStringLiteral("t2o_rpi_us"), c.attribute(QStringLiteral("t2oRpiUs")).toDouble()},
        {QStringLiteral("o2t_size"), intAttribute(c, QStringLiteral("o2tSize"))},
        {QStringLiteral("t2o_size"), intAttribute(c, QStringLiteral("t2oSize"))},
        {QStringLiteral("target_config_size"), intAttribute(c, QStringLiteral("targetConfigSize"))},
        {QStringLiteral("o2t_assembly_name"), c.attribute(QStringLiteral("o2tAssemblyName"))},
        {QStringLiteral("t2o_assembly_name"), c.attribute(QStringLiteral("t2oAssemblyName"))}};
    // The data set rows are derived from the device item, so without one the member is left out
    // rather than sent empty.
    if (!item)
        return json;
    // The live connection at the same position is preferred, which relies on the export keeping
    // the widget's order. If the item has fewer connections than the XML, the record is built from
    // the XML element instead.
    const EipConnection record = position < item->userConnections.size() ? item->userConnections.at(position)
                                                                        : eipAiReadConnectionElement(item, c);
    json.insert(QStringLiteral("data_set"),
                QJsonObject{{QStringLiteral("output"), eipAiDataSetRowsToJson(eipDataSetRows(item, record, true))},
                            {QStringLiteral("input"), eipAiDataSetRowsToJson(eipDataSetRows(item, record, false))}});
    return json;
}

// Uses the field names of eipAiConnectionToJson, so a template and a real connection can be
// compared directly. It has no element_id, template_id or data_set, as it describes a connection
// that does not exist yet. Sizes and intervals are the effective ones, and assemblies are given by
// name.
QJsonObject eipAiTemplateConnectionToJson(const EipDeviceItem *item, const EipConnection &c)
{
    return {{QStringLiteral("name"), c.name},
            {QStringLiteral("timeout_multiplier"), int(c.connectionTimeoutMultiplier)},
            {QStringLiteral("o2t_rpi_us"), double(c.effectiveO2tRpi())},
            {QStringLiteral("t2o_rpi_us"), double(c.effectiveT2oRpi())},
            {QStringLiteral("o2t_size"), c.effectiveO2tSize()},
            {QStringLiteral("t2o_size"), c.effectiveT2oSize()},
            {QStringLiteral("target_config_size"), c.effectiveTargetConfigSize()},
            {QStringLiteral("o2t_assembly_name"), eipAssemblyNameOf(item, c.o2tAssembly.get())},
            {QStringLiteral("t2o_assembly_name"), eipAssemblyNameOf(item, c.t2oAssembly.get())}};
}

// Gives "device:7" for uniqueId 7. The selector of eipAiRead is compared with this exact text, and
// eipAiVerifyMappings puts the same form together itself, so the format must be changed in both
// places.
QString eipAiDeviceElementId(const QDomElement &device)
{
    return QStringLiteral("device:") + device.attribute(QStringLiteral("uniqueId"));
}

// The stored elementId stays with a connection when its position changes, so it is preferred; the
// position is the fallback. The second connection of device 7 without a stored id becomes
// "connection:7:1".
QString eipAiConnectionElementId(const QDomElement &device, int position)
{
    const QDomElement c = eipAiConnectionElementAt(device, position);
    const QString id = c.attribute(QStringLiteral("elementId"));
    // Both values are filled in by one arg call, so a percent sign in a stored id is not taken for
    // a placeholder.
    return QStringLiteral("connection:%1:%2")
        .arg(device.attribute(QStringLiteral("uniqueId")), id.isEmpty() ? QString::number(position) : id);
}

// Rules for the assistant, sent with each snapshot as plain data; nothing is enforced here. The
// texts describe what the writing side accepts, for example the complete keying object that
// eipAiValidateKeying demands, so a change of behaviour there needs a change of wording here. The
// device-state floor is filled in from kFieldbusMStart, which has to stay equal to
// kEipFieldbusMapStart, the value eipAiSyncBindings checks against.
QJsonObject eipAiEditingRules()
{
    return {
        {QStringLiteral("operations"),
         QJsonArray{"replace", "patch", "add_element", "remove_element", "add_connection", "remove_connection"}},
        {QStringLiteral("element_types"), QJsonArray{"device", "connection", "io_mapping"}},
        {QStringLiteral("collection_key"), QLatin1String(kEipAiCollectionKey)},
        {QStringLiteral("writable_connection_fields"),
         QJsonArray{"element_id", "name", "template_id", "timeout_multiplier", "o2t_rpi_us", "t2o_rpi_us", "o2t_size",
                    "t2o_size", "target_config_size", "o2t_assembly_name", "t2o_assembly_name", "data_set"}},
        {QStringLiteral("information"), QStringLiteral("read-only")},
        {QStringLiteral("replace_semantics"),
         QStringLiteral("Editable fields are replaced; DoReroDadidi, UserParameters, layout, and the EipDeviceItem "
                        "object are retained for matching element_id.")},
        {QStringLiteral("eds_rule"), QStringLiteral("Use ListEipEds / EipImportEds eds_key. Disk paths and EDS "
                                                    "import/export/unload are not accepted in Write.")},
        {QStringLiteral("connection_template_rule"),
         QStringLiteral("Add connections with available_connection_templates[].template_id; overrides are only RPI "
                        "(o2t/t2o must match; UI single RPI column) and timeout_multiplier. "
                        "timeout_ticks/proxy_config_size are not UI-editable.")},
        {QStringLiteral("data_set_help_rule"),
         QStringLiteral("Write connections[].data_set.output/input as arrays aligned to Read layout; each row must "
                        "include help (Data Set help character). Row count must match layout (never invent rows from "
                        "io_mapping). On mismatch, error returns side/expected_count/expected_layout. After Write, "
                        "EtherNetIP_var names are derived from help when non-empty, else from Data Set member name.")},
        {QStringLiteral("ui_parity_rule"),
         QStringLiteral("AI may only write fields editable in the EIP UI. Rejected if written: timeout_ticks, "
                        "proxy_config_size, fix_io. module_name is Read-only (filled from eds_key); do not rely on "
                        "writing it. o2t_rpi_us and t2o_rpi_us must match (UI single RPI column). data_set.help maps "
                        "to the Connection Data Set help character column.")},
        {QStringLiteral("default_connection_rule"),
         QStringLiteral("add_element without connections seeds the EDS default connection; omit connections to keep "
                        "it. Explicit connections:[] clears them.")},
        {QStringLiteral("electronic_keying_rule"),
         QStringLiteral("Omit general.electronic_keying to keep EDS defaults (new device) or leave existing keying "
                        "unchanged. If present, provide a complete object: mode, all check* booleans, and all value "
                        "strings. Empty or incomplete electronic_keying is rejected; error metadata includes "
                        "electronic_keying_template. To disable checks, set all check* to false explicitly \u2014 do "
                        "not send an empty object.")},
        {QStringLiteral("element_id_rule"), QStringLiteral("Use element_id from the latest read. Device, connection, "
                                                           "and mapping IDs persist across field edits.")},
        {QStringLiteral("device_state_rule"),
         QStringLiteral("device_state.address must be empty or M%1+ (Fieldbus M start). Omit address to leave device "
                        "online status unassigned.")
             .arg(kFieldbusMStart)}};
}

// Cleaning and lower-casing make different spellings of a path meet: "C:/Eds/./A.eds" and
// "c:/eds/a.eds" share one key. If two entries end up with the same path, the later one wins.
QHash<QString, QString> eipAiEdsKeysByPath(const QList<EipEdsLibraryEntry> &entries)
{
    QHash<QString, QString> index;
    for (const EipEdsLibraryEntry &e : entries)
        index.insert(QDir::cleanPath(e.filePath).toLower(), e.edsKey);
    return index;
}

// Both ends are included, and an end of 0 or less means no upper limit. Start 2 with end 4 takes
// devices 2, 3 and 4; start 3 with end 0 takes the third and all after it; start 5 with end 3
// takes none.
bool eipAiInReadRange(int ordinal, int start, int end)
{
    return ordinal >= 1 && ordinal >= start && (end <= 0 || ordinal <= end);
}
