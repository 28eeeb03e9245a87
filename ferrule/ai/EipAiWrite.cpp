/*
 * Turns one JSON edit request into a new scanner configuration, or into an error code with a
 * message and a hint. The request is normalized, applied to a copy of the exported document and
 * validated there, so a failure up to that point returns without any undo step. After that the
 * bindings of the exported document are released, those of the copy are taken, and the copy is
 * committed to the widget and compared with what the widget then exports. A failure in these later
 * steps binds the exported document again, and a failed commit also reloads it, so that document
 * must stay unmodified throughout.
 */
#include "EipAiWrite.h"

#include "EipAiConfigDocument.h"
#include "EipAiDeviceOps.h"
#include "EipAiMapping.h"
#include "EipAiRead.h"

#include <agent/base/AiOutcome.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace {

// Goes out with mapping_conflict when the new bindings could not be taken but the old ones were
// restored.
const char kMappingHint[] = "Choose non-overlapping M/D addresses or use io_mapping.auto=true.";

// Keys are held in lower case because eipAiFindForeignField lowers a key before looking it up; an
// entry with a capital letter would never match.
const QSet<QString> &foreignKeys()
{
    static const QSet<QString> keys{"eds_path",     "import_eds",    "export_eds",         "unload_eds",
                                    "vy_tool",      "voruze",        "dorerodadidi",       "dunmereconfig",
                                    "userparameterspath", "userparametersdata"};
    return keys;
}

// Fills whichever of the three outputs the caller passed and returns false in every case, so a
// check can report its fault and leave in one return statement. The hint is written even when h is
// empty, which clears an older text.
bool envelopeFault(QString *code, QString *message, QString *hint, const QString &c, const QString &m,
                   const QString &h = QString())
{
    if (code)
        *code = c;
    if (message)
        *message = m;
    if (hint)
        *hint = h;
    return false;
}

// Leaves ok at its default; only the success path at the end of eipAiWrite sets it. content
// becomes the metadata JSON and stays empty when there are no details to report.
FieldbusAiResult failure(const QString &code, const QString &message, const QString &hint = QString(),
                         const QString &content = QString())
{
    FieldbusAiResult r;
    r.errorCode = code;
    r.errorMessage = message;
    r.hint = hint;
    r.metadataJson = content;
    return r;
}

// Splits the error text of a device operation into code, message and hint. A text may name its own
// code before a colon: "invalid_param: ip missing" has the colon at 13, so the code is
// invalid_param and the message "ip missing". A text such as "Device: not found" has no listed
// prefix, stays whole as the message and gets its code from eipAiClassifyError, here
// element_not_found.
FieldbusAiResult operationFailure(const QString &text, const QJsonObject &metadata)
{
    static const QStringList prefixes{"connection_template_not_found", "connection_template_ambiguous",
                                      "element_not_found", "element_exists", "invalid_param"};
    // The search includes the blank after the colon, so element ids such as device:1 do not count
    // as a prefix; the +2 below skips both characters.
    const int colon = text.indexOf(QStringLiteral(": "));
    const QString prefix = colon > 0 ? text.left(colon) : QString();
    QString code, message = text, hint;
    if (prefixes.contains(prefix)) {
        code = prefix;
        message = text.mid(colon + 2);
    } else {
        code = eipAiClassifyError(text);
    }
    if (code == QLatin1String("eds_not_found"))
        hint = QStringLiteral("Use ListEipEds or EipImportEds to obtain an eds_key / catalog_name.");
    const QString list = QStringLiteral("Available connection templates:");
    // Moves the template list out of the message: "No match. Available connection templates: A, B"
    // gives the message "No match." and the rest as the hint.
    if (code.startsWith(QLatin1String("connection_template_")) && message.contains(list)) {
        const int at = message.indexOf(list);
        hint = message.mid(at);
        message = message.left(at).trimmed();
    }
    QString content;
    if (!metadata.isEmpty()) {
        // Only fills a gap: a hint chosen above wins over the one in the metadata, which still
        // reaches the caller inside content.
        if (hint.isEmpty() && metadata.contains(QStringLiteral("hint")))
            hint = metadata.value(QStringLiteral("hint")).toString();
        content = compactJson(metadata);
    }
    // Comes last so that this general advice applies only when neither the text nor the metadata
    // brought a hint.
    if (code == QLatin1String("element_not_found") && hint.isEmpty())
        hint = QStringLiteral("Read the EIP master and reuse the returned element_id (e.g. device:1 / connection:… / "
                              "mapping:…). name alone is not a valid locator for patch; use op=add_element to create a "
                              "new device.");
    return failure(code, message, hint, content);
}

// Builds the ids from the uniqueId attribute, in document order, in the form that deviceFromRef
// and deviceDetailBytes are called with below. A document without a Devices element gives an empty
// list, since the lookups on a null element return null elements.
QStringList deviceIds(const QDomDocument &document)
{
    QStringList ids;
    const QDomElement devices = document.documentElement().firstChildElement(QStringLiteral("Devices"));
    for (QDomElement d = devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device")))
        ids.append(QStringLiteral("device:%1").arg(d.attribute(QStringLiteral("uniqueId"))));
    return ids;
}

// State of a device found both before and after the edit, recorded before the commit so that
// commitVerified can prove the device survived it.
struct KeptDevice
{
    // The lookup key for both checks; item and signature are compared with what the widget returns
    // for this id after the commit.
    QString id;
    EipDeviceItem *item = nullptr;
    QByteArray signature;
};

// An address the write emptied leaves no mapping behind in the committed configuration: both sides are
// compared without their blank entries, so an emptied address is verified as empty.
QDomDocument withoutBlankMaps(const QDomDocument &document)
{
    // QDomDocument copies share their nodes, so removing a Map from a plain copy would also remove
    // it from the caller's document. The deep clone keeps target and the fresh export intact.
    QDomDocument copy = document.cloneNode(true).toDocument();
    const QDomElement devices = copy.documentElement().firstChildElement(QStringLiteral("Devices"));
    for (QDomElement d = devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device"))) {
        QDomElement mapping = d.firstChildElement(QStringLiteral("IoPlcMapping"));
        for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();) {
            // Fetched before the removal, because a removed node no longer has siblings and the
            // loop would end at the first blank entry.
            const QDomElement next = m.nextSiblingElement(QStringLiteral("Map"));
            if (m.attribute(QStringLiteral("address")).trimmed().isEmpty())
                mapping.removeChild(m);
            m = next;
        }
    }
    return copy;
}

// Applies the target and then checks the widget against it. When applyConfiguration succeeds but a
// later check fails, error is not written here, and eipAiWrite recognises that case by the empty
// text. A false result can mean the widget has already changed, so the caller must restore it.
bool commitVerified(EipConfigWidget *widget, const QDomDocument &target, const QList<KeptDevice> &kept,
                    QString *error)
{
    if (!widget->applyConfiguration(target.documentElement(), error))
        return false;
    // Compares the number of devices first: a device left over or lost in the widget would not
    // show up in the kept list, which covers only the ids common to both documents.
    if (eipAiCountDevices(target.documentElement().firstChildElement(QStringLiteral("Devices")))
        != widget->allDeviceItems().size())
        return false;
    // The pointer comparison demands the very same item object, not an equal one created anew; the
    // bytes must also match those taken before the commit.
    for (const KeptDevice &k : kept)
        if (widget->deviceFromRef(k.id) != k.item || widget->deviceDetailBytes(k.id) != k.signature)
            return false;
    return eipAiVerifyMappings(withoutBlankMaps(target), withoutBlankMaps(eipAiExportConfig(widget)), true, nullptr);
}

// Brings two spellings of one path together: "C:/Lib/x/../A.EDS" and "c:/lib/a.eds" both give
// "c:/lib/a.eds". Works on the text alone, so the file need not exist.
QString cleanLower(const QString &path) { return QDir::cleanPath(path).toLower(); }

} // namespace

// Searches depth first through objects and arrays and stops at the first hit. Only keys are
// tested: a string value that happens to read "eds_path" passes, and a plain value or an empty
// container gives false.
bool eipAiFindForeignField(const QJsonValue &value, QString *key)
{
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            if (eipAiFindForeignField(v, key))
                return true;
        return false;
    }
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The key is tested before its value is entered, so the outermost foreign key on a branch
        // is the one reported.
        if (foreignKeys().contains(it.key().toLower())) {
            if (key)
                *key = it.key();
            return true;
        }
        if (eipAiFindForeignField(it.value(), key))
            return true;
    }
    return false;
}

// Checks the envelope in a fixed order (version, foreign fields, mode and op, shape of the chosen
// operation) and reports the first fault. normalized is written only on success. The caller's
// request is never changed; the aliases are resolved in a copy.
bool eipAiNormalizeWriteRequest(const QJsonObject &request, QJsonObject *normalized, QString *code, QString *message,
                                QString *hint)
{
    const QJsonValue version = request.value(QStringLiteral("schema_version"));
    // The version must be a JSON number: 1 and 1.0 pass, the string "1" does not.
    if (!version.isDouble() || version.toDouble() != 1.0)
        return envelopeFault(code, message, hint, QStringLiteral("invalid_param"),
                             QStringLiteral("schema_version must be 1"),
                             QStringLiteral("Read the frame and reuse schema_version=1."));
    // Runs over the whole request, so a foreign key nested deep inside an element is refused
    // before anything is applied.
    QString foreign;
    if (eipAiFindForeignField(request, &foreign))
        return envelopeFault(code, message, hint, QStringLiteral("op_not_supported"),
                             QStringLiteral("Field '%1' is outside EIP AI ownership").arg(foreign),
                             QStringLiteral("Use the existing UI for EDS import/export/unload and VoRuze/DunmereConfig."));
    const QString operation = request.value(QStringLiteral("operation")).toString().trimmed();
    const QString mode = request.value(QStringLiteral("mode")).toString().trimmed();
    const QString op = request.value(QStringLiteral("op")).toString().trimmed();
    static const QStringList ops{"add_element", "remove_element", "add_connection", "remove_connection"};
    if (!mode.isEmpty() && !op.isEmpty())
        return envelopeFault(code, message, hint, QStringLiteral("invalid_param"),
                             QStringLiteral("Specify either mode or op, not both"));
    if (!mode.isEmpty() && mode != QLatin1String("replace") && mode != QLatin1String("patch"))
        return envelopeFault(code, message, hint, QStringLiteral("mode_not_supported"),
                             QStringLiteral("mode must be replace or patch"));
    if (!op.isEmpty() && !ops.contains(op))
        return envelopeFault(code, message, hint, QStringLiteral("op_not_supported"),
                             QStringLiteral("op must be add_element, remove_element, add_connection, or "
                                            "remove_connection"));
    // mode and op exclude each other by now, so the order only matters against operation, which
    // counts when both are blank. A request with op=add_element and operation=patch is therefore
    // an add_element.
    const QString chosen = !mode.isEmpty() ? mode : !op.isEmpty() ? op : operation;
    if (chosen.isEmpty())
        return envelopeFault(code, message, hint, QStringLiteral("invalid_param"),
                             QStringLiteral("Write requires mode or op"),
                             QStringLiteral("Use mode=replace|patch or op=add_element|remove_element."));
    // Stores the choice under the one key operation, which the success metadata also reads; the
    // mode and op fields stay in the copy as they came.
    QJsonObject r = request;
    r.insert(QStringLiteral("operation"), chosen);
    auto invalid = [&](const char *text) {
        return envelopeFault(code, message, hint, QStringLiteral("invalid_param"), QLatin1String(text));
    };
    if (chosen == QLatin1String("replace") || chosen == QLatin1String("patch")) {
        // elements is the outward name and devices the one used from here on; when a request holds
        // both, elements replaces devices.
        if (r.contains(QStringLiteral("elements")))
            r.insert(QStringLiteral("devices"), r.value(QStringLiteral("elements")));
        if (chosen == QLatin1String("replace") && !r.value(QStringLiteral("devices")).isArray())
            return invalid("replace requires elements array");
        // A patch comes in two forms: a list under elements, or a single target with a string
        // element_id and an object value. Without the list both parts of the second form are
        // needed.
        if (chosen == QLatin1String("patch") && !r.contains(QStringLiteral("devices"))
            && (!r.value(QStringLiteral("element_id")).isString() || !r.value(QStringLiteral("value")).isObject()))
            return invalid("patch requires elements array or element_id/value");
    } else if (chosen == QLatin1String("add_element")) {
        // element stands in for value only when value is absent, and then the type is set to
        // device. A request that brings value keeps its own element_type.
        if (r.contains(QStringLiteral("element")) && !r.contains(QStringLiteral("value"))) {
            r.insert(QStringLiteral("value"), r.value(QStringLiteral("element")));
            r.insert(QStringLiteral("element_type"), QStringLiteral("device"));
        }
        if (!r.value(QStringLiteral("value")).isObject())
            return invalid("add_element requires element object");
    } else if (chosen == QLatin1String("remove_element")) {
        // A removal by name alone is passed on under a separate key; when element_id is present
        // the name is not carried over, so the id decides.
        if (!r.contains(QStringLiteral("element_id")) && r.contains(QStringLiteral("name")))
            r.insert(QStringLiteral("_remove_name"), r.value(QStringLiteral("name")));
    } else if (chosen == QLatin1String("add_connection")) {
        if (!r.value(QStringLiteral("device_element_id")).isString() || !r.value(QStringLiteral("template_id")).isString())
            return invalid("add_connection requires device_element_id and template_id");
        if (r.contains(QStringLiteral("overrides")) && !r.value(QStringLiteral("overrides")).isObject())
            return invalid("add_connection overrides must be an object");
    } else if (chosen == QLatin1String("remove_connection")) {
        if (!r.value(QStringLiteral("element_id")).isString())
            return invalid("remove_connection requires connection element_id");
    }
    if (normalized)
        *normalized = r;
    return true;
}

// Finds a code for a text that names none. The first rule with a matching word wins, and a text
// without a match, such as "device name is required", becomes invalid_param.
QString eipAiClassifyError(const QString &text)
{
    // The order is part of the logic. "EDS catalog/version was not found in the system library"
    // also contains "not found" and must meet the EDS rule before the general one, and the
    // ambiguous template text must come before "connection template". The words are lower case
    // because the text is lowered first.
    static const struct
    {
        QStringList words;
        const char *code;
    } rules[] = {{{"eds_key", "eds catalog", "catalog/version"}, "eds_not_found"},
                 {{"template name is ambiguous"}, "connection_template_ambiguous"},
                 {{"connection template"}, "connection_template_not_found"},
                 {{"mapping", "fieldbusmap", "address", "bound"}, "mapping_conflict"},
                 {{"not found"}, "element_not_found"},
                 {{"duplicate", "already exists"}, "element_exists"},
                 {{"operation"}, "op_not_supported"}};
    const QString lower = text.toLower();
    for (const auto &rule : rules)
        for (const QString &word : rule.words)
            if (lower.contains(word))
                return QLatin1String(rule.code);
    return QStringLiteral("invalid_param");
}

// Both lists are searched through sets; taken is what drops a repeated id. An empty list on either
// side gives an empty result.
QStringList eipAiIntersectIds(const QStringList &first, const QStringList &second)
{
    const QSet<QString> known(first.cbegin(), first.cend());
    QSet<QString> taken;
    QStringList out;
    for (const QString &id : second)
        if (known.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            out.append(id);
        }
    return out;
}

// Checks the devices in document order and stops at the first fault, so message names one problem
// at a time. eipAiWrite calls it twice: after the operation and again after auto-mapping, which is
// handed the target in between.
bool eipAiValidateConfig(const QDomDocument &document, const EipEdsLibraryIndex &library, QString *message)
{
    QSet<QString> known, names, ips;
    // Documents name an EDS by path while the index is keyed by edsKey, so the paths are collected
    // separately for the comparison.
    for (const EipEdsLibraryEntry &e : library)
        known.insert(cleanLower(e.libraryPath));
    auto fail = [message](const char *text) {
        if (message)
            *message = QLatin1String(text);
        return false;
    };
    const QDomElement devices = document.documentElement().firstChildElement(QStringLiteral("Devices"));
    for (QDomElement d = devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device"))) {
        const QString name = d.attribute(QStringLiteral("name")).trimmed();
        if (name.isEmpty())
            return fail("device name is required");
        // Names collide without regard to case or outer blanks: "Drive" and " drive " count as
        // duplicates.
        if (names.contains(name.toLower()))
            return fail("duplicate device name");
        names.insert(name.toLower());
        const QString ip = d.attribute(QStringLiteral("ip")).trimmed();
        if (!eipAiIsCanonicalIpv4(ip))
            return fail("general.ip must be a canonical IPv4 address");
        if (ips.contains(ip))
            return fail("duplicate device IP address");
        ips.insert(ip);
        const QString eds = d.attribute(QStringLiteral("edsPath"));
        // A device without an edsPath passes; only a path that is given must belong to a library
        // entry.
        if (!eds.isEmpty() && !known.contains(cleanLower(eds)))
            return fail("EDS catalog/version was not found in the system library");
        // Each Map must refer to a key that the device's present connections yield, so a mapping
        // left behind by a removed connection is refused here.
        const QSet<QString> keys = eipAiConnectionBindingKeys(d);
        const QDomElement mapping = d.firstChildElement(QStringLiteral("IoPlcMapping"));
        for (QDomElement m = mapping.firstChildElement(QStringLiteral("Map")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("Map")))
            if (!keys.contains(m.attribute(QStringLiteral("key"))))
                return fail("io_mapping binding_key does not reference current connection data");
    }
    return true;
}

// Keyed by edsKey, so the library can be searched by the key a request carries.
EipEdsLibraryIndex eipAiIndexEdsLibrary(const QList<EipEdsLibraryEntry> &entries)
{
    EipEdsLibraryIndex index;
    for (const EipEdsLibraryEntry &e : entries)
        index.insert(e.edsKey, e);
    return index;
}

// The steps depend on their order: nothing may be released before the target has passed
// validation, and the kept devices must be recorded before the commit. From the first
// eipAiSyncBindings call on, each failing exit has to go through the undo steps.
FieldbusAiResult eipAiWrite(EipConfigWidget *widget, const QString &text)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return failure(QStringLiteral("invalid_param"), parseError.errorString());
    QJsonObject request;
    QString code, message, hint;
    if (!eipAiNormalizeWriteRequest(json.object(), &request, &code, &message, &hint))
        return failure(code, message, hint);

    const EipEdsLibraryIndex library = eipAiIndexEdsLibrary(eipAiScanEdsLibrary());
    const QDomDocument base = eipAiExportConfig(widget);
    QDomDocument target = eipAiCloneDocument(base);
    // A null clone must end the write here, before the operation has anything to edit and before a
    // binding is released.
    if (target.isNull())
        return failure(QStringLiteral("write_failed"), QStringLiteral("Could not clone current EIP configuration"));
    // Maps each uniqueId to its item in the widget, so the operation can reach the existing
    // devices while it edits the document.
    EipLiveDeviceMap live;
    for (EipDeviceItem *d : widget->allDeviceItems())
        live.insert(d->uniqueId, d);

    QString error;
    QJsonObject metadata;
    if (!eipAiApplyDeviceOperation(target, request, library, live, &error, &metadata))
        return operationFailure(error, metadata);
    if (!eipAiValidateConfig(target, library, &error))
        return failure(eipAiClassifyError(error), error);

    // Devices the request adds or removes are left out, since they have no counterpart to compare
    // with on the other side.
    QList<KeptDevice> kept;
    for (const QString &id : eipAiIntersectIds(deviceIds(base), deviceIds(target)))
        kept.append({id, widget->deviceFromRef(id), widget->deviceDetailBytes(id)});

    // The bindings of base go first, so that a device keeping its address does not meet its own
    // old binding when target is validated. The chain stops at the first failure and leaves its
    // text in error.
    if (!eipAiSyncBindings(widget, base, FieldbusMapRequest::Release, &error)
        || !eipAiSyncBindings(widget, target, FieldbusMapRequest::Validate, &error)
        || !eipAiAutoMap(widget, target, &error) || !eipAiValidateConfig(target, library, &error)) {
        // The undo mirrors the steps: release what target took, then bind base again. It writes to
        // its own string, so error still tells why the write failed.
        QString undo;
        if (eipAiSyncBindings(widget, target, FieldbusMapRequest::Release, &undo)
            && eipAiSyncBindings(widget, base, FieldbusMapRequest::Validate, &undo))
            return failure(QStringLiteral("mapping_conflict"), error, QLatin1String(kMappingHint));
        // The undo itself failed, so the code differs from mapping_conflict: the caller learns
        // that the earlier bindings may not be back in place.
        return failure(QStringLiteral("rollback_failed"), error,
                       QStringLiteral("Mapping compensation failed: %1").arg(undo));
    }

    // Must be empty before the commit, because an empty text afterwards is what selects the
    // general verification message below.
    error.clear();
    if (!commitVerified(widget, target, kept, &error)) {
        QString undo;
        const bool rebound = eipAiSyncBindings(widget, target, FieldbusMapRequest::Release, &undo)
                             && eipAiSyncBindings(widget, base, FieldbusMapRequest::Validate, &undo);
        // The widget is reloaded from a fresh clone of base, even when rebinding failed, so that
        // the device data returns as far as possible.
        const QDomDocument again = eipAiCloneDocument(base);
        if (!again.isNull())
            widget->readConfiguration(again.documentElement());
        // write_failed promises a finished rollback, so it needs both the bindings and the clone;
        // if one of them failed the code is rollback_failed.
        return failure(rebound && !again.isNull() ? QStringLiteral("write_failed") : QStringLiteral("rollback_failed"),
                       error.isEmpty() ? QStringLiteral("EIP fieldwise commit verification failed; state was rolled back")
                                       : error);
    }
    // device_count is taken from the widget after the commit, not from the target document.
    FieldbusAiResult result;
    result.ok = true;
    result.metadataJson = compactJson({{QStringLiteral("device_count"), widget->allDeviceItems().size()},
                                   {QStringLiteral("operation"), request.value(QStringLiteral("operation"))},
                                   {QStringLiteral("schema_version"), 1}});
    return result;
}
