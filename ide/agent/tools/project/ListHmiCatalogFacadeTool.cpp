/*
 * Answers catalogue queries for HMI projects: components, scripts, looks, skins, communication
 * drivers and their address schemas. execute validates the kind, settles on an HMI root and finds
 * its frame, then takes one of two ways. Driver kinds go to driverCatalogText, which builds an
 * entry per driver with skeletons for connections and tags; the other kinds go to
 * HmiCatalogDiscovery, over the frame's catalogue or, without a frame, the product's. The queries
 * only read, except for a skin query with import=true, which writes skins into the HMI project.
 */
#include "ListHmiCatalogFacadeTool.h"

#include "AiFrameToolOps.h"
#include "ToolCatalogUtil.h"
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include <agent/tools/ToolUtil.h>

#include <app/Global.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/catalog/HmiCatalogDiscovery.h>
#include <tavrel/model/HmiModel.h>

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ListHmiCatalogFacadeTool", text);
}

// The spelling in this list is the one used from then on: execute compares the argument without
// regard to case and keeps the entry, so later tests can use plain equality.
const QStringList &kinds()
{
    static const QStringList list{QStringLiteral("component"), QStringLiteral("script"),  QStringLiteral("look"),
                                  QStringLiteral("skin"),      QStringLiteral("driver"), QStringLiteral("addressSchema")};
    return list;
}

bool isImplicit(const QString &driverId)
{
    return driverId.compare(QLatin1String("implicit"), Qt::CaseInsensitive) == 0;
}

QJsonObject catalogFilter(const QJsonObject &arguments)
{
    QJsonObject filter;
    // Only filters with a value are inserted; a blank argument is left out rather than passed on
    // as an empty string.
    for (const char *key : {"theme", "style_family", "role"}) {
        const QString value = arguments.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty())
            filter.insert(QLatin1String(key), value);
    }
    QString locale = arguments.value(QStringLiteral("locale")).toString().trimmed();
    // Without a locale argument the application's LANGUAGE parameter decides: 0 gives en, any
    // other number gives zh.
    if (locale.isEmpty())
        locale = Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt() != 0 ? QStringLiteral("zh")
                                                                                            : QStringLiteral("en");
    filter.insert(QStringLiteral("locale"), locale);
    return filter;
}

// Builds the entry at one of three depths. The index form has the id, default link and schema
// flag; spec adds versions, ports and a connection skeleton; schemaMode adds the address areas and
// a tag skeleton. schemaMode has an effect only together with spec, because the index form returns
// earlier.
QJsonObject driverEntry(HmiManagerFrame *frame, const QString &id, bool spec, bool schemaMode,
                        const QStringList &builtins)
{
    using Tool = ListHmiCatalogFacadeTool;
    const HmiDevice *device = frame->hmiDevice();
    const QString link = Hmi::defaultLinkForDriver(id);
    // Needed even for the short index form, since hasAddressSchema is derived from whether the
    // schema has areas.
    const HmiAddressSchema schema = Tool::addressSchemaForDriver(frame, id);
    QJsonObject entry{{QStringLiteral("id"), id},
                      {QStringLiteral("defaultLink"), link},
                      {QStringLiteral("hasAddressSchema"), !schema.areas.isEmpty()}};
    // The caller has already put builtins in lower case, so lowering the id here makes the
    // comparison ignore case.
    if (builtins.contains(id.toLower()))
        entry.insert(QStringLiteral("builtin"), true);
    if (!spec)
        return entry;
    entry.insert(QStringLiteral("links"), QJsonArray{link});
    if (device) {
        const QStringList versions = device->driverVersions(id);
        if (!versions.isEmpty())
            entry.insert(QStringLiteral("versions"), QJsonArray::fromStringList(versions));
        const QJsonArray ports = Tool::hmiDevicePorts(device, link);
        if (!ports.isEmpty())
            entry.insert(QStringLiteral("ports"), ports);
    }
    const QString implicitId = Tool::implicitConnectionId(frame);
    // The implicit driver takes the PLC's name as its connection id when one is found; all other
    // cases get the placeholder Conn1.
    const QString connectionId = isImplicit(id) && !implicitId.isEmpty() ? implicitId : QStringLiteral("Conn1");
    entry.insert(QStringLiteral("connection_skel"), Tool::connectionSkeleton(id, link, device, connectionId));
    if (schemaMode) {
        const QJsonObject schemaJson = Tool::addressSchemaJson(schema);
        // The schema fields are copied to the top level of the entry, next to id and links,
        // instead of being nested under a key of their own.
        for (auto it = schemaJson.begin(); it != schemaJson.end(); ++it)
            entry.insert(it.key(), it.value());
        QString example;
        if (!schema.areas.isEmpty()) {
            const HmiAddressArea &first = schema.areas.first();
            // The example uses the first area and its lowest offset, but not below 0: a minAddr of
            // 100 gives offset 100, a minAddr of -5 gives 0. Without areas the example stays empty
            // and tagSkeleton falls back to placeholders.
            example = Hmi::composeDeviceAddress(first.prefix, QString::number(first.minAddr >= 1 ? first.minAddr : 0), -1,
                                              schema.addressJoiner);
        }
        entry.insert(QStringLiteral("tag_skel"), Tool::tagSkeleton(example));
    }
    // The implicit driver gets its own hint even when it has no areas, because this test comes
    // first.
    if (isImplicit(id))
        entry.insert(QStringLiteral("hint"), tr("implicit binds the host PLC soft-device areas. Embedded screens may "
                                                "instead bind Global/User names with no connectionId."));
    else if (schema.areas.isEmpty())
        entry.insert(QStringLiteral("hint"), tr("No address areas for this driver. Do not invent prefixes. Prefer a "
                                                "driver with hasAddressSchema, or a soft tag without connectionId."));
    return entry;
}

} // namespace

QString ListHmiCatalogFacadeTool::name() const
{
    return ToolNames::ListHmiCatalog;
}

QString ListHmiCatalogFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "HMI catalog");
}

QString ListHmiCatalogFacadeTool::execute(const QJsonObject &arguments)
{
    using AiFrameToolOps::errorText;
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return errorText(QStringLiteral("no_project_opened"), tr("No project opened"));
    const QString kindText = arguments.value(QStringLiteral("kind")).toString().trimmed();
    QString kind;
    for (const QString &candidate : kinds())
        if (candidate.compare(kindText, Qt::CaseInsensitive) == 0)
            kind = candidate;
    // Reached with kind empty when the argument was missing or matched no entry of kinds().
    if (kind.isEmpty())
        return errorText(QStringLiteral("invalid_kind"),
                         tr("kind must be component, script, look, skin, driver, or addressSchema."));
    QString root = arguments.value(QStringLiteral("hmi_root")).toString().trimmed();
    // An explicit hmi_root wins; otherwise the root that the current turn targets is used, if
    // there is one.
    if (root.isEmpty())
        root = ToolUtil::turnTargetHmiRoot(context());
    const QStringList roots = ToolUtil::hmiRootPaths(project);
    const QString rootsHint = tr("Available HMI roots: %1").arg(roots.join(QStringLiteral(", ")));
    // The import argument counts only for skins and is ignored for every other kind.
    const bool import = kind == QLatin1String("skin") && arguments.value(QStringLiteral("import")).toBool();
    // These kinds can be answered from the product catalogue, so they need no HMI root. Importing
    // a skin needs a project to write to and is therefore excluded.
    const bool productKind =
        kind == QLatin1String("script") || ((kind == QLatin1String("look") || kind == QLatin1String("skin")) && !import);
    // With no root given, a single HMI device is chosen automatically. With none or several, only
    // the product kinds may go on with an empty root.
    if (root.isEmpty()) {
        if (roots.size() == 1)
            root = roots.first();
        else if (!productKind)
            return errorText(QStringLiteral("missing_hmi_root"),
                             tr("hmi_root is required when multiple HMI devices exist."), rootsHint);
    }
    // The frame is null for an empty root, and also when what was found is not an HmiManagerFrame,
    // so each branch below has to deal with null.
    auto *frame = root.isEmpty() ? nullptr : qobject_cast<HmiManagerFrame *>(ToolUtil::hmiFrameForRoot(project, root));
    const QStringList types = ToolCatalogUtil::collectListArgument(arguments, QStringLiteral("type"), QStringLiteral("types"));
    if (kind == QLatin1String("driver") || kind == QLatin1String("addressSchema")) {
        if (!frame)
            return errorText(QStringLiteral("hmi_not_found"), tr("HMI \"%1\" was not found.").arg(root),
                             roots.isEmpty() ? QString() : rootsHint);
        return driverCatalogText(frame, root, kind, types,
                                 ToolCatalogUtil::collectListArgument(arguments, QStringLiteral("keyword"),
                                                                      QStringLiteral("keywords")));
    }
    // Components are looked up only in a frame's own catalogue, so there is no fallback to the
    // product one here.
    if (!frame && kind == QLatin1String("component"))
        return errorText(QStringLiteral("hmi_not_found"), tr("HMI \"%1\" was not found.").arg(root));
    // The product catalogue is loaded only when there is no frame. It is a local object because
    // the reference below may point to it, so it must live until run has finished.
    const HmiCatalog product = frame ? HmiCatalog() : HmiCatalog::loadProduct();
    const HmiCatalog &catalog = frame ? frame->componentCatalog() : product;
    // Explicit types win: once there are any, the keywords are dropped and the lookup goes by type
    // alone.
    const QStringList keywords =
        types.isEmpty() ? ToolCatalogUtil::collectListArgument(arguments, QStringLiteral("keyword"), QStringLiteral("keywords"))
                        : QStringList();
    QJsonObject result = HmiCatalogDiscovery::run(catalog, kind, types, keywords, catalogFilter(arguments));
    result.insert(QStringLiteral("ok"), true);
    if (!root.isEmpty())
        result.insert(QStringLiteral("hmi_root"), root);
    result.insert(QStringLiteral("count"), result.value(QStringLiteral("matches")).toArray().size());
    // The search result is kept whatever happens to the import. A refused import leaves ok at true
    // and reports itself through import_ok and import_error, so callers have to check those fields
    // too.
    if (import) {
        if (!frame) {
            result.insert(QStringLiteral("import_ok"), false);
            result.insert(QStringLiteral("import_error"), QStringLiteral("hmi_not_found"));
        } else if (types.isEmpty()) {
            // An import needs explicit ids; matches found by keyword alone are never imported.
            result.insert(QStringLiteral("import_ok"), false);
            result.insert(QStringLiteral("import_error"), QStringLiteral("missing_types"));
            result.insert(QStringLiteral("hint"), tr("import=true requires types[] skin ids."));
        } else if (!ToolUtil::projectLockError(context()).isEmpty()) {
            // The import writes the HMI project, which stays untouched while a PLC runs.
            result.insert(QStringLiteral("import_ok"), false);
            result.insert(QStringLiteral("import_error"), QStringLiteral("project_locked_by_runtime"));
        } else {
            // Reached only with a frame, at least one skin id and no project lock.
            result.insert(QStringLiteral("imported"), frame->addControlSkins(types, true));
            result.insert(QStringLiteral("import_ok"), true);
        }
    }
    return compactJson(result);
}

// Works in two modes. Without types it lists the offered drivers in index form, narrowed by
// keywords; with types it returns those drivers in full and does not filter by keywords. The frame
// must not be null, which execute checks before calling.
QString ListHmiCatalogFacadeTool::driverCatalogText(HmiManagerFrame *frame, const QString &root, const QString &kind,
                                                    const QStringList &types, const QStringList &keywords)
{
    using AiFrameToolOps::errorText;
    const bool schemaMode = kind.compare(QLatin1String("addressSchema"), Qt::CaseInsensitive) == 0;
    // An address schema belongs to particular drivers, so this kind does not fall back to listing
    // all of them.
    if (schemaMode && types.isEmpty())
        return errorText(QStringLiteral("missing_types"),
                         tr("kind=addressSchema requires types[] with a driver id from kind=driver."),
                         tr("ListHmiCatalog(kind=driver, hmi_root=%1) then types=[driverId].").arg(root));
    const HmiDevice *device = frame->hmiDevice();
    const QStringList offered = frame->availableDriverIds();
    QStringList selected;
    if (types.isEmpty()) {
        for (const QString &id : offered) {
            // One matching keyword is enough, anywhere in the id and in any case: "tcp" would
            // select an id such as "Modbus_TCP". No keywords select every offered driver.
            const bool matches = keywords.isEmpty() || std::any_of(keywords.begin(), keywords.end(), [&](const QString &k) {
                                     return id.contains(k, Qt::CaseInsensitive);
                                 });
            if (matches)
                selected.append(id);
        }
    } else {
        QStringList unmatched;
        for (const QString &type : types) {
            const auto found = std::find_if(offered.begin(), offered.end(),
                                            [&](const QString &id) { return id.compare(type, Qt::CaseInsensitive) == 0; });
            if (found == offered.end())
                unmatched.append(type);
            else if (!selected.contains(*found))
                selected.append(*found);
        }
        // One unknown id refuses the whole call, even if the others were found, and the message
        // names all the unknown ones.
        if (!unmatched.isEmpty())
            return errorText(QStringLiteral("unknown_driver"),
                             tr("Unknown driver: %1.").arg(unmatched.join(QStringLiteral(", "))),
                             tr("Use ListHmiCatalog(kind=driver, hmi_root=%1).").arg(root));
    }
    const bool spec = !types.isEmpty();
    // Kept in lower case because driverEntry looks up the lowered driver id in this list.
    QStringList builtins;
    if (device)
        for (const QString &id : device->builtinDriverIds)
            builtins.append(id.toLower());
    QJsonArray matches;
    for (const QString &id : selected)
        matches.append(driverEntry(frame, id, spec, schemaMode, builtins));
    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("kind"), schemaMode ? QStringLiteral("addressSchema") : QStringLiteral("driver")},
                       {QStringLiteral("mode"), spec ? QStringLiteral("spec") : QStringLiteral("index")},
                       {QStringLiteral("hmi_root"), root},
                       {QStringLiteral("matches"), matches},
                       {QStringLiteral("count"), matches.size()}};
    // keyword_miss is true when keywords were given but nothing matched. It is false when nothing
    // was asked for and the frame offers no drivers at all, so the two empty answers can be told
    // apart. In other cases the field is absent.
    if (!keywords.isEmpty() && matches.isEmpty())
        answer.insert(QStringLiteral("keyword_miss"), true);
    else if (keywords.isEmpty() && types.isEmpty() && offered.isEmpty())
        answer.insert(QStringLiteral("keyword_miss"), false);
    // The hint names the step that follows the current one: the index leads to choosing a driver,
    // spec to saving a connection and asking for the schema, and the schema to writing tags.
    if (schemaMode)
        answer.insert(QStringLiteral("hint"),
                      tr("Compose Tag.address from devices[].prefix + addressJoiner + offset (see syntax). Upsert "
                         "{HmiRoot}/tags with connectionId set to an existing connection id. Screen bindings[].var is "
                         "the Tag id, not the device address. Do not invent prefixes."));
    else if (spec)
        answer.insert(QStringLiteral("hint"),
                      tr("Upsert {HmiRoot}/connections with connection_skel (change id/host/port/station). Then "
                         "kind=addressSchema for the same driver before writing Tag.address."));
    else
        answer.insert(QStringLiteral("hint"),
                      tr("Pick a driver id, then ListHmiCatalog(kind=addressSchema, types=[id], hmi_root=%1) before "
                         "writing a device address. Upsert {HmiRoot}/connections using connection_skel from spec mode.")
                          .arg(root));
    return compactJson(answer);
}

// Returns the ports whose kind equals the link, ignoring case. An empty link or inproc names no
// particular port kind, so every port is listed. A null device gives an empty array.
QJsonArray ListHmiCatalogFacadeTool::hmiDevicePorts(const HmiDevice *device, const QString &link)
{
    QJsonArray ports;
    if (!device)
        return ports;
    const bool every = link.isEmpty() || link == QLatin1String("inproc");
    for (const HmiDevicePort &port : device->ports)
        if (every || port.kind.compare(link, Qt::CaseInsensitive) == 0)
            ports.append(QJsonObject{{QStringLiteral("name"), port.name},
                                     {QStringLiteral("kind"), port.kind},
                                     {QStringLiteral("maxConnections"), port.maxConnections}});
    return ports;
}

// Takes the trimmed name of the frame's own PLC project first, then the first PLC name in the
// device's project. An empty string means that neither exists, and callers must allow for it.
QString ListHmiCatalogFacadeTool::implicitConnectionId(const HmiManagerFrame *frame)
{
    if (!frame)
        return QString();
    if (const PLC_Project *plc = frame->hmiPlcProject())
        if (!plc->name.trimmed().isEmpty())
            return plc->name.trimmed();
    const ProjectMag *project = frame->hmiDevice() ? frame->hmiDevice()->project : nullptr;
    const QStringList names = project ? project->plcNames() : QStringList();
    return names.isEmpty() ? QString() : names.first();
}

// The frame gives schemas per connection, not per driver, so a local connection is filled in just
// to ask the question. A null frame gives a default-constructed schema.
HmiAddressSchema ListHmiCatalogFacadeTool::addressSchemaForDriver(HmiManagerFrame *frame, const QString &driverId)
{
    if (!frame)
        return HmiAddressSchema();
    HmiConnection connection;
    connection.driver = driverId;
    connection.driverVersion = QStringLiteral("1.0.0");
    connection.link = QStringLiteral("inproc");
    // Only the implicit driver gets an id here, the same one that driverEntry offers in its
    // connection skeleton.
    if (isImplicit(driverId))
        connection.id = implicitConnectionId(frame);
    return frame->addressSchemaForConnection(connection);
}

// Description and syntax are left out when empty, whereas devices is present even as an empty
// array.
QJsonObject ListHmiCatalogFacadeTool::addressSchemaJson(const HmiAddressSchema &schema)
{
    QJsonObject json{{QStringLiteral("family"), schema.family},
                     {QStringLiteral("series"), schema.series},
                     {QStringLiteral("addressJoiner"), schema.addressJoiner}};
    if (!schema.description.isEmpty())
        json.insert(QStringLiteral("description"), schema.description);
    if (!schema.syntax.isEmpty())
        json.insert(QStringLiteral("syntax"), QJsonArray::fromStringList(schema.syntax));
    QJsonArray devices;
    for (const HmiAddressArea &area : schema.areas) {
        QJsonObject device{{QStringLiteral("prefix"), area.prefix},
                           {QStringLiteral("kind"), area.kind},
                           {QStringLiteral("radix"), area.radix},
                           {QStringLiteral("bitAddressing"), area.bitAddressing}};
        if (!area.name.isEmpty())
            device.insert(QStringLiteral("name"), area.name);
        // bitWidth is given only for areas that allow bit addressing.
        if (area.bitAddressing)
            device.insert(QStringLiteral("bitWidth"), area.bitWidth);
        // A negative maxAddr means that no range is reported, and then min is left out as well. An
        // area from 0 to 99 gives min 0 and max 99.
        if (area.maxAddr >= 0) {
            device.insert(QStringLiteral("min"), area.minAddr);
            device.insert(QStringLiteral("max"), area.maxAddr);
        }
        devices.append(device);
    }
    json.insert(QStringLiteral("devices"), devices);
    return json;
}

// Produces a starting connection that the model completes. Every link gets id, driver and link;
// ethernet and the two serial links add their own settings, and any other link, such as inproc,
// gets nothing more.
QJsonObject ListHmiCatalogFacadeTool::connectionSkeleton(const QString &driverId, const QString &link,
                                                         const HmiDevice *device, const QString &connectionId)
{
    QJsonObject skeleton{{QStringLiteral("id"), connectionId.isEmpty() ? QStringLiteral("Conn1") : connectionId},
                         {QStringLiteral("driver"), driverId},
                         {QStringLiteral("link"), link}};
    const QJsonArray ports = hmiDevicePorts(device, link);
    // The first port that fits the link supplies the interface name. Without one the name is empty
    // and the fields using it are omitted.
    const QString portName = ports.isEmpty() ? QString() : ports.first().toObject().value(QStringLiteral("name")).toString();
    if (link == QLatin1String("ethernet")) {
        if (!ports.isEmpty())
            skeleton.insert(QStringLiteral("interfaceName"), portName);
        // Host, port and station are sample values; the spec hint in driverCatalogText tells the
        // caller to change them.
        skeleton.insert(QStringLiteral("host"), QStringLiteral("192.168.0.10"));
        skeleton.insert(QStringLiteral("port"), 502);
        skeleton.insert(QStringLiteral("station"), 1);
    } else if (link == QLatin1String("rs232") || link == QLatin1String("rs485")) {
        // A serial link writes the same port name under two keys, interfaceName and serialPort.
        if (!ports.isEmpty()) {
            skeleton.insert(QStringLiteral("interfaceName"), portName);
            skeleton.insert(QStringLiteral("serialPort"), portName);
        }
        skeleton.insert(QStringLiteral("baudRate"), 9600);
        skeleton.insert(QStringLiteral("station"), 1);
    }
    return skeleton;
}

// With an address the tag carries it as one string. Without one it gets separate placeholders for
// prefix and offset, which shows the caller which parts to fill in. The connectionId is a
// placeholder in both cases.
QJsonObject ListHmiCatalogFacadeTool::tagSkeleton(const QString &address)
{
    QJsonObject tag{{QStringLiteral("id"), QStringLiteral("Tag1")},
                    {QStringLiteral("type"), QStringLiteral("INT")},
                    {QStringLiteral("rw"), QStringLiteral("rw")},
                    {QStringLiteral("connectionId"), QStringLiteral("<connection id>")}};
    if (address.isEmpty()) {
        tag.insert(QStringLiteral("addrType"), QStringLiteral("<prefix>"));
        tag.insert(QStringLiteral("addrOffset"), QStringLiteral("<offset>"));
    } else {
        tag.insert(QStringLiteral("address"), address);
    }
    return tag;
}
