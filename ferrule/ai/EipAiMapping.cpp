/*
 * Keeps the PLC addresses in an EIP configuration document in step with the plug-in's map service.
 * Bindings are freed, claimed or allocated device by device through request and reply pairs, and
 * the first refusal stops the walk. Checkpoint restore and clear are built on this: they release
 * the old bindings, change the widget, compare the result with what was wanted, and claim the old
 * bindings again if a step fails. Without a map service the binding steps succeed at once and
 * automatic mapping numbers addresses locally.
 */
#include "EipAiMapping.h"

#include "EipAiConfigDocument.h"
#include "EipAiRead.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDataSetRows.h>
#include <ferrule/util/EipUtils.h>

#include <agent/base/AiOutcome.h>

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Binding key of the device-state bit. Data item keys have the form "0:O:0", so the two kinds
// cannot collide within a device.
const QString kDeviceStateKey = QStringLiteral("deviceState");

// Stores the text as it is, without an error code in front; status() adds the code where one is
// needed.
QString fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return text;
}

// The plug-in id carries the device's uniqueId, e.g. "Ethernetip 7", which keeps "0:O:0" of one
// device apart from the same key of another. Validate and Release pass the address in the
// document; Allocate passes an empty one and reads the address from the reply.
FieldbusMapRequest mapRequest(EipConfigWidget *widget, const QDomElement &device, quint8 operation,
                              const QString &key, const EipBindingPlcType &type, const QString &address)
{
    FieldbusMapRequest r;
    r.protocolVersion = 1;
    r.operation = operation;
    r.pluginId = QStringLiteral("Ethernetip %1").arg(device.attribute(QStringLiteral("uniqueId")));
    r.instanceId = widget->configInstanceId;
    r.bindingKey = key;
    r.plcType = type.type;
    r.bitWidth = type.bitWidth;
    r.regionHint = quint8(type.regionHint);
    r.proposedAddress = address;
    return r;
}

// Release also accepts "no such binding": nothing was bound under that key.
bool accepted(const FieldbusMapReply &reply, quint8 operation)
{
    return reply.ok || (operation == FieldbusMapRequest::Release && reply.status == 7);
}

// Visits the devices in document order until visit returns false. A document without a Devices
// element gives a null element, so nothing is visited and callers keep their initial success
// value.
template <typename Visit>
void forEachDevice(const QDomDocument &document, Visit visit)
{
    const QDomElement devices = document.documentElement().firstChildElement(QStringLiteral("Devices"));
    for (QDomElement d = devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device")))
        if (!visit(d))
            return;
}

// Addresses are trimmed so that stray spaces do not count as a difference when two devices are
// compared. If a key occurs twice, the later row replaces the earlier one.
QHash<QString, QString> mappingOf(const QDomElement &device)
{
    QHash<QString, QString> map;
    const QDomElement mapping = device.firstChildElement(QStringLiteral("IoPlcMapping"));
    for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("Map")))
        map.insert(m.attribute(QStringLiteral("key")), m.attribute(QStringLiteral("address")).trimmed());
    return map;
}

QString deviceStateOf(const QDomElement &device)
{
    return device.firstChildElement(QStringLiteral("DeviceStateMap")).attribute(QStringLiteral("address")).trimmed();
}

// Outputs and inputs of all the device's connections together, which is the number of rows a
// complete mapping has.
int dataItemCount(const QDomElement &device)
{
    int n = 0;
    const QDomElement list = device.firstChildElement(QStringLiteral("UserConnections"));
    for (QDomElement c = list.firstChildElement(QStringLiteral("Connection")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Connection")))
        n += eipAiDataSetCount(c, true) + eipAiDataSetCount(c, false);
    return n;
}

// The next address of the letter not yet used in the device; a D item wider than one word takes all its words, so
// that two 32-bit items never share a register.
QString localAddress(const QString &letter, int &counter, int units, const QSet<QString> &used)
{
    // The counter is the caller's and moves on past the address given. With D0 in use, a 32-bit
    // item gets D1 and leaves the counter at 3.
    while (used.contains(letter + QString::number(counter)))
        ++counter;
    const QString address = letter + QString::number(counter);
    counter += units;
    return address;
}

// Indent -1 adds no whitespace to the text.
QString configText(const QDomDocument &document) { return document.toString(-1); }

// An empty code means success, and the message is then ignored.
FieldbusAiStatus status(const QString &code, const QString &message)
{
    return (code.isEmpty() ? AiOutcome::success() : AiOutcome::failure(code, message)).to<FieldbusAiStatus>();
}

// Release of the document's bindings, then Validate of the other one's: the two halves of every undo.
bool rebind(EipConfigWidget *widget, const QDomDocument &release, const QDomDocument &validate, QString *error)
{
    // Release has to come first: both documents may use the same keys and addresses, and the
    // second half would otherwise ask for what the first still holds. If the release fails,
    // nothing is validated.
    return eipAiSyncBindings(widget, release, FieldbusMapRequest::Release, error)
           && eipAiSyncBindings(widget, validate, FieldbusMapRequest::Validate, error);
}

} // namespace

IFieldbusMapService *eipAiMapService(EipConfigWidget *widget)
{
    return widget && widget->plugin ? widget->plugin->mapService(widget) : nullptr;
}

bool eipAiSyncBindings(EipConfigWidget *widget, const QDomDocument &document, quint8 operation, QString *error)
{
    // Having no service is not an error, so checkpoints and clearing also work in a widget without
    // one.
    IFieldbusMapService *service = eipAiMapService(widget);
    if (!service)
        return true;
    bool ok = true;
    // Returning false from the visitor ends the walk. Bindings handled before the refusal stay as
    // they are, which is why callers follow a failure with an undo.
    forEachDevice(document, [&](const QDomElement &device) {
        const QDomElement mapping = device.firstChildElement(QStringLiteral("IoPlcMapping"));
        for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("Map"))) {
            const QString address = m.attribute(QStringLiteral("address")).trimmed();
            // A row without an address has nothing to bind or free.
            if (address.isEmpty())
                continue;
            const QString key = m.attribute(QStringLiteral("key"));
            FieldbusMapReply reply;
            service->handle(mapRequest(widget, device, operation, key, eipAiBindingPlcType(device, key), address),
                            reply);
            if (!accepted(reply, operation)) {
                fail(error, reply.message.isEmpty() ? QStringLiteral("FieldbusMap rejected %1").arg(address)
                                                    : reply.message);
                return ok = false;
            }
        }
        const QString state = deviceStateOf(device);
        if (state.isEmpty())
            return true;
        // The M5000 floor applies to claiming an address only. Release skips the test, so a
        // document holding a lower address can still be freed.
        if (operation == FieldbusMapRequest::Validate
            && !EipUtils::checkDeviceStateAddress(state, kEipFieldbusMapStart)) {
            fail(error, QStringLiteral("device_state.address must be empty or an M address >= M%1 (Fieldbus map start)")
                            .arg(kEipFieldbusMapStart));
            return ok = false;
        }
        FieldbusMapReply reply;
        // The state bit has no data item behind it, so its type is given here: BOOL, 1 bit wide,
        // region hint 1, the hint that eipAiAutoMap numbers as M.
        service->handle(mapRequest(widget, device, operation, kDeviceStateKey, {QStringLiteral("BOOL"), 1, 1}, state),
                        reply);
        if (!accepted(reply, operation)) {
            fail(error, reply.message.isEmpty() ? QStringLiteral("FieldbusMap rejected device state address")
                                                : reply.message);
            return ok = false;
        }
        return true;
    });
    return ok;
}

bool eipAiAutoMap(EipConfigWidget *widget, QDomDocument &document, QString *error)
{
    IFieldbusMapService *service = eipAiMapService(widget);
    bool ok = true;
    forEachDevice(document, [&](QDomElement device) {
        // A missing or non-numeric attribute reads as 0, which leaves the device's mapping
        // untouched.
        if (device.attribute(QStringLiteral("aiAutoMap")).trimmed().toInt() == 0)
            return true;
        QDomElement mapping = eipAiEnsureChild(document, device, QStringLiteral("IoPlcMapping"));
        // Both sets are filled from all existing rows before the first address is chosen, so an
        // address in a later row is not given out again. Upper case makes "d4" block D4.
        QSet<QString> keys, used;
        for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("Map"))) {
            keys.insert(m.attribute(QStringLiteral("key")));
            used.insert(m.attribute(QStringLiteral("address")).trimmed().toUpper());
        }
        // The counters run on across all connections of the device, with M and D numbered apart.
        int nextM = 0, nextD = 0;
        const QDomElement list = device.firstChildElement(QStringLiteral("UserConnections"));
        int index = 0;
        for (QDomElement c = list.firstChildElement(QStringLiteral("Connection")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("Connection")), ++index) {
            for (bool output : {true, false}) {
                for (int item = 0, n = eipAiDataSetCount(c, output); item < n; ++item) {
                    // Keys are positional: the third input of the second connection is "1:I:2".
                    // The index moves on for each connection, even one without data items, so keys
                    // keep matching the connection order.
                    const QString key =
                        QStringLiteral("%1:%2:%3").arg(index).arg(QLatin1Char(output ? 'O' : 'I')).arg(item);
                    // An item that already has a row keeps it, so a repeated run adds rows just
                    // for new items.
                    if (keys.contains(key))
                        continue;
                    const EipBindingPlcType type = eipAiBindingPlcType(device, key);
                    QString address;
                    if (service) {
                        FieldbusMapReply reply;
                        service->handle(
                            mapRequest(widget, device, FieldbusMapRequest::Allocate, key, type, QString()), reply);
                        // A reply that is ok but carries no address is treated as a failure, since
                        // an empty row would be refused later by eipAiVerifyMappings.
                        address = reply.ok ? reply.address.trimmed() : QString();
                        if (address.isEmpty()) {
                            fail(error, reply.message.isEmpty() ? QStringLiteral("FieldbusMap auto allocation failed")
                                                                : reply.message);
                            return ok = false;
                        }
                    } else if (type.regionHint == 1) {
                        address = localAddress(QStringLiteral("M"), nextM, 1, used);
                    } else {
                        // Rounds the width up to whole 16-bit words: 1 bit gives 16 / 16 = 1, 16
                        // bits give 31 / 16 = 1, 32 bits give 47 / 16 = 2.
                        address = localAddress(QStringLiteral("D"), nextD, (type.bitWidth + 15) / 16, used);
                    }
                    // QDom elements are handles to shared nodes, so appending here changes the
                    // caller's document although the device was passed by value.
                    QDomElement map = document.createElement(QStringLiteral("Map"));
                    map.setAttribute(QStringLiteral("key"), key);
                    map.setAttribute(QStringLiteral("address"), address);
                    mapping.appendChild(map);
                    keys.insert(key);
                    used.insert(address.toUpper());
                }
            }
        }
        return true;
    });
    return ok;
}

bool eipAiVerifyMappings(const QDomDocument &expected, const QDomDocument &actualDocument, bool requireComplete,
                         QString *error)
{
    const QDomDocument actual = eipAiCloneDocument(actualDocument);
    if (actual.isNull())
        return false;
    QString message;
    // Walks the expected devices only. A surplus device in the actual document goes unnoticed
    // here, so eipAiRestoreCheckpoint compares the device counts first.
    forEachDevice(expected, [&](const QDomElement &device) {
        const QString id = QStringLiteral("device:%1").arg(device.attribute(QStringLiteral("uniqueId")));
        const QDomElement other = eipAiFindDevice(actual, id);
        const QHash<QString, QString> map = mappingOf(device);
        // Tested before the mappings, because a null element has an empty mapping and would equal
        // a device that has none.
        if (other.isNull())
            message = QStringLiteral("restored device id not found");
        else if (map != mappingOf(other))
            message = QStringLiteral("restored mapping addresses differ");
        else if (std::any_of(map.cbegin(), map.cend(), [](const QString &a) { return a.isEmpty(); }))
            message = QStringLiteral("restored mapping contains empty address");
        else if (requireComplete && device.attribute(QStringLiteral("aiAutoMap")).trimmed().toInt() != 0
                 && dataItemCount(device) != map.size())
            message = QStringLiteral("automatic mapping is incomplete");
        else if (deviceStateOf(device) != deviceStateOf(other))
            message = QStringLiteral("restored device-state mapping differs");
        return message.isEmpty();
    });
    if (!message.isEmpty())
        fail(error, message);
    return message.isEmpty();
}

FieldbusAiStatus eipAiSaveCheckpoint(EipConfigWidget *widget, FieldbusAiCheckpoint *out)
{
    if (!out)
        return status(QStringLiteral("invalid_param"), QStringLiteral("checkpoint output is null"));
    // The version and instance id are what eipAiRestoreCheckpoint compares before it reads the
    // data.
    out->abiVersion = FieldbusAiAbiVersion;
    out->instanceId = widget->configInstanceId;
    out->data = configText(eipAiExportConfig(widget)).toUtf8();
    return status(QString(), QString());
}

FieldbusAiStatus eipAiRestoreCheckpoint(EipConfigWidget *widget, const FieldbusAiCheckpoint &checkpoint)
{
    const QString invalid = QStringLiteral("invalid_checkpoint");
    // A checkpoint belongs to the widget instance that saved it. This and the payload test come
    // before any binding is touched, so a bad checkpoint leaves everything unchanged.
    if (checkpoint.abiVersion != FieldbusAiAbiVersion || checkpoint.instanceId != widget->configInstanceId)
        return status(invalid, QStringLiteral("checkpoint ABI or config instance does not match"));
    QDomDocument target;
    if (!target.setContent(checkpoint.data) || target.documentElement().tagName() != QLatin1String("EipConfig"))
        return status(invalid, QStringLiteral("checkpoint payload is invalid"));
    // Taken before the first change; both undo paths below depend on it.
    const QDomDocument old = eipAiExportConfig(widget);
    QString message;
    // The widget still holds the old configuration here, so undoing the bindings is enough. Target
    // bindings that were not reached are released too, and accepted() lets status 7 pass for them.
    if (!rebind(widget, old, target, &message)) {
        QString undo;
        return status(rebind(widget, target, old, &undo) ? QStringLiteral("restore_failed")
                                                         : QStringLiteral("rollback_failed"),
                      message);
    }
    QString commitError;
    if (widget->applyConfiguration(target.documentElement(), &commitError)) {
        // The widget is exported again so that the comparison uses what it really took over, not
        // what it was given. Completeness is not demanded, as a checkpoint may hold a partly
        // mapped device.
        const QDomDocument result = eipAiExportConfig(widget);
        if (eipAiCountDevices(target.documentElement().firstChildElement(QStringLiteral("Devices")))
            != eipAiCountDevices(result.documentElement().firstChildElement(QStringLiteral("Devices"))))
            message = QStringLiteral("checkpoint restore device count differs");
        else if (eipAiVerifyMappings(target, result, false, &message))
            return status(QString(), QString());
    } else {
        message = commitError;
    }
    // Reached when applying failed or the result differs. The error code tells whether the old
    // bindings could be claimed again: restore_failed if so, rollback_failed if not.
    QString undo;
    const bool restored = rebind(widget, target, old, &undo);
    widget->applyConfiguration(old.documentElement());
    return status(restored ? QStringLiteral("restore_failed") : QStringLiteral("rollback_failed"), message);
}

FieldbusAiClearResult eipAiClear(EipConfigWidget *widget)
{
    FieldbusAiClearResult result;
    const QDomDocument old = eipAiExportConfig(widget);
    QString message;
    // Claims the old bindings again and fills the shared result, so a caller may return its value
    // or ignore it and return result later.
    auto failed = [&](const QString &text, const QString &hint) {
        QString undo;
        const bool rebound = eipAiSyncBindings(widget, old, FieldbusMapRequest::Validate, &undo);
        result.errorCode = rebound ? QStringLiteral("delete_failed") : QStringLiteral("rollback_failed");
        result.errorMessage = text;
        result.hint = hint;
        return result;
    };
    // The addresses are freed while the widget still has its devices; if that fails, the
    // configuration has not been touched.
    if (!eipAiSyncBindings(widget, old, FieldbusMapRequest::Release, &message))
        return failed(message, QStringLiteral("Retry after the owning PLC FieldbusMap service is available."));
    // An EipConfig root with an empty Devices element: reading it is how the widget is emptied.
    QDomDocument empty;
    QDomElement root = empty.createElement(QStringLiteral("EipConfig"));
    root.appendChild(empty.createElement(QStringLiteral("Devices")));
    empty.appendChild(root);
    widget->readConfiguration(root);
    // The widget's own device list decides whether clearing worked, not a return value.
    if (widget->allDeviceItems().isEmpty()) {
        result.ok = result.cleared = true;
        return result;
    }
    // The bindings are claimed again first, then the old devices are read back into the widget.
    failed(QStringLiteral("EIP configuration could not be cleared"), QString());
    widget->readConfiguration(old.documentElement());
    return result;
}
