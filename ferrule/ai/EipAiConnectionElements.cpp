/*
 * Carries a connection between three forms: the JSON entry of an AI write, the attributes of its
 * Connection element, and an EipConnection record. eipAiApplyConnectionEntry checks the entry and
 * sets plain values straight on the element. Only when assemblies, sizes or data sets are given
 * does it read the element into a record, change the record and write the element back, which
 * needs a device. Plain values must be set first, since the record is built from the element. A
 * failure can come after some attributes are set, and those stay on the element.
 */
#include "EipAiConnectionElements.h"

#include "EipAiDataSets.h"
#include "EipAiEdsLibrary.h"

#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QDir>
#include <QDomElement>
#include <QJsonArray>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void set(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

// value is written only on success, so a missing, empty or unreadable attribute keeps the caller's
// default.
bool readInt(const QDomElement &e, const QString &name, int *value)
{
    bool ok = false;
    const int v = e.attribute(name).trimmed().toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

// Keys outside this set are dropped without a message, so a new key needs an entry here before
// eipAiApplyConnectionEntry can see it.
const QSet<QString> &acceptedKeys()
{
    static const QSet<QString> keys{"element_id",        "name",      "template_id",      "timeout_multiplier",
                                    "o2t_rpi_us",        "t2o_rpi_us", "o2t_size",        "t2o_size",
                                    "target_config_size", "o2t_assembly_name", "t2o_assembly_name", "data_set"};
    return keys;
}

// An id is worked out from the record and its index together, so it is computed again for each
// candidate. -1 stands for no device, no id or no match, and validTemplateIndex refuses it when
// the element is read again.
int templatePosition(const EipDeviceItem *device, const QString &templateId)
{
    if (!device || templateId.isEmpty())
        return -1;
    for (int i = 0; i < device->connectionTemplates.size(); ++i)
        if (eipConnectionTemplateId(device->connectionTemplates.at(i), i) == templateId)
            return i;
    return -1;
}

// A missing or unreadable templateIndex leaves 0, which selects the first template whenever the
// device has one. index may hold an out-of-range number when this returns false, so use it only
// after true.
bool validTemplateIndex(const EipDeviceItem *device, const QDomElement &e, int *index)
{
    *index = 0;
    readInt(e, QStringLiteral("templateIndex"), index);
    return device && *index >= 0 && *index < device->connectionTemplates.size();
}

} // namespace

// A live match comes straight from the hash and leaves holder alone. A temporary device lives only
// as long as holder keeps it, so holder must outlast the use of the returned pointer.
EipDeviceItem *eipAiEdsContext(const QDomElement &device, const QHash<int, EipDeviceItem *> &liveDevices,
                               std::unique_ptr<EipDeviceItem> &holder)
{
    bool ok = false;
    int uniqueId = device.attribute(QStringLiteral("uniqueId"), QStringLiteral("-1")).toInt(&ok, 10);
    // A failed toInt yields 0, which would look up the live device with id 0, so the failure is
    // turned into -1.
    if (!ok)
        uniqueId = -1;
    const QString edsPath = eipAiResolveEdsPath(device.attribute(QStringLiteral("edsPath")));
    EipDeviceItem *live = liveDevices.value(uniqueId);
    // The id alone is not enough, because the element may name another EDS file than the live
    // device uses. Cleaned paths are compared without case, so C:/eds/./A.eds matches
    // c:/eds/a.eds.
    if (live && QDir::cleanPath(live->edsPath).compare(QDir::cleanPath(edsPath), Qt::CaseInsensitive) == 0)
        return live;
    const QString name = device.attribute(QStringLiteral("name"));
    auto temporary = std::make_unique<EipDeviceItem>(name, device.attribute(QStringLiteral("ip")));
    temporary->uniqueId = uniqueId;
    temporary->setCatalogInfo(device.attribute(QStringLiteral("moduleName"), name),
                              device.attribute(QStringLiteral("version")),
                              device.attribute(QStringLiteral("fixIO")).toInt() != 0);
    if (!edsPath.isEmpty())
        temporary->setEdsFile(edsPath);
    holder = std::move(temporary);
    return holder.get();
}

// Values are layered: a template's record first, then the element's own attributes over it, then
// the assemblies. A missing name, path or number therefore keeps the template's value.
EipConnection eipAiReadConnectionElement(const EipDeviceItem *device, const QDomElement &e)
{
    EipConnectionTemplate chosen;
    int index = 0;
    if (!eipAiResolveConnectionTemplate(device, e.attribute(QStringLiteral("templateId")),
                                        e.attribute(QStringLiteral("name")), &chosen)) {
        // When id and name resolve no template, a usable templateIndex comes next, then the first
        // template listed, then a blank one, so there is a record to start from even with a null
        // device.
        if (validTemplateIndex(device, e, &index))
            chosen.record = device->connectionTemplates.at(index);
        else
            chosen = eipAiConnectionTemplates(device).value(0, eipBlankConnectionTemplate());
    }
    EipConnection record = chosen.record;
    eipAiReadConnectionAttributes(record, e);
    for (const bool output : {true, false}) {
        std::unique_ptr<EipEdsParam> &slot = output ? record.o2tAssembly : record.t2oAssembly;
        const QString name = e.attribute(output ? QStringLiteral("o2tAssemblyName") : QStringLiteral("t2oAssemblyName"));
        // eipAiReadAssemblyAttributes returns true as soon as the Has attribute exists, even for
        // "0", so a stored assembly or a stored absence wins. The lookup by name serves only
        // elements without that attribute.
        if (!eipAiReadAssemblyAttributes(e, output ? QStringLiteral("o2tAsm") : QStringLiteral("t2oAsm"), slot)
            && device && !name.isEmpty())
            slot = eipAssemblyRecordByName(device, name);
    }
    return record;
}

void eipAiReadConnectionAttributes(EipConnection &c, const QDomElement &e)
{
    if (!e.attribute(QStringLiteral("elementId")).isEmpty())
        c.elementId = e.attribute(QStringLiteral("elementId"));
    // An empty list keeps the ids already in the record instead of clearing them.
    const QStringList o2tIds = e.attribute(QStringLiteral("o2tAsmAiRowIds")).split(',', Qt::SkipEmptyParts);
    if (!o2tIds.isEmpty())
        c.o2tAsmAiRowIds = o2tIds;
    const QStringList t2oIds = e.attribute(QStringLiteral("t2oAsmAiRowIds")).split(',', Qt::SkipEmptyParts);
    if (!t2oIds.isEmpty())
        c.t2oAsmAiRowIds = t2oIds;
    if (e.hasAttribute(QStringLiteral("name")))
        c.name = e.attribute(QStringLiteral("name"));
    if (e.hasAttribute(QStringLiteral("path")))
        c.path = e.attribute(QStringLiteral("path"));
    int v = 0;
    // The range is tested before the cast, because quint8 would wrap 256 to 0.
    if (readInt(e, QStringLiteral("timeoutTicks"), &v) && v >= 0 && v <= 255)
        c.timeoutTicks = quint8(v);
    if (readInt(e, QStringLiteral("connectionTimeoutMultiplier"), &v) && v >= 1 && v <= 255)
        c.connectionTimeoutMultiplier = quint8(v);
    for (const auto &rpi : {qMakePair(QStringLiteral("o2tRpiUs"), &c.o2tRpiUs),
                            qMakePair(QStringLiteral("t2oRpiUs"), &c.t2oRpiUs)}) {
        bool ok = false;
        const quint32 u = e.attribute(rpi.first).trimmed().toUInt(&ok, 10);
        if (ok)
            *rpi.second = int(u);
    }
    readInt(e, QStringLiteral("o2tSize"), &c.o2tSize);
    readInt(e, QStringLiteral("t2oSize"), &c.t2oSize);
    readInt(e, QStringLiteral("targetConfigSize"), &c.targetConfigSize);
    readInt(e, QStringLiteral("proxyConfigSize"), &c.proxyConfigSize);
    for (const auto &key : {qMakePair(QStringLiteral("o2tConnectionKey"), &c.o2tConnectionKey),
                            qMakePair(QStringLiteral("t2oConnectionKey"), &c.t2oConnectionKey)}) {
        bool ok = false;
        // Parsed in 64 bits and then limited to the 32-bit maximum, so 4294967296 is refused and
        // the old key stays, where a plain cast would give 0.
        const quint64 u = e.attribute(key.first).trimmed().toULongLong(&ok, 10);
        if (ok && u <= 4294967295ull)
            *key.second = quint32(u);
    }
}

void eipAiWriteConnectionElement(QDomElement &e, const EipDeviceItem *device, const EipConnection &c,
                                 const QString &templateId, bool keepIds)
{
    QString elementId = c.elementId.trimmed();
    // With keepIds the element's id wins over the record's; without it the element's old id is
    // ignored. A new UUID is made only when the chosen id is empty.
    if (keepIds && !e.attribute(QStringLiteral("elementId")).isEmpty())
        elementId = e.attribute(QStringLiteral("elementId"));
    e.setAttribute(QStringLiteral("elementId"), elementId.isEmpty() ? newId() : elementId);
    e.setAttribute(QStringLiteral("templateId"), templateId);
    // Derived from the id, so the two attributes agree; an id the device does not know gives -1.
    e.setAttribute(QStringLiteral("templateIndex"), QString::number(templatePosition(device, templateId)));
    e.setAttribute(QStringLiteral("name"), c.name);
    e.setAttribute(QStringLiteral("path"), c.path);
    e.setAttribute(QStringLiteral("timeoutTicks"), QString::number(c.timeoutTicks));
    e.setAttribute(QStringLiteral("connectionTimeoutMultiplier"), QString::number(c.connectionTimeoutMultiplier));
    // The effective values are stored, not the raw fields, so on the next read they arrive as
    // explicit attributes that override the template's numbers.
    e.setAttribute(QStringLiteral("o2tRpiUs"), QString::number(c.effectiveO2tRpi()));
    e.setAttribute(QStringLiteral("t2oRpiUs"), QString::number(c.effectiveT2oRpi()));
    e.setAttribute(QStringLiteral("o2tSize"), QString::number(c.effectiveO2tSize()));
    e.setAttribute(QStringLiteral("t2oSize"), QString::number(c.effectiveT2oSize()));
    e.setAttribute(QStringLiteral("targetConfigSize"), QString::number(c.effectiveTargetConfigSize()));
    e.setAttribute(QStringLiteral("proxyConfigSize"), QString::number(c.effectiveProxyConfigSize()));
    e.setAttribute(QStringLiteral("o2tConnectionKey"), QString::number(c.o2tConnectionKey));
    e.setAttribute(QStringLiteral("t2oConnectionKey"), QString::number(c.t2oConnectionKey));
    for (const bool output : {true, false}) {
        const QString attribute = output ? QStringLiteral("o2tAssemblyName") : QStringLiteral("t2oAssemblyName");
        const QString name = eipAssemblyNameOf(device, output ? c.o2tAssembly.get() : c.t2oAssembly.get());
        // Removing the attribute keeps the name of a former assembly from staying on the element.
        if (name.isEmpty())
            e.removeAttribute(attribute);
        else
            e.setAttribute(attribute, name);
    }
    // A null assembly writes Has as "0", which tells eipAiReadConnectionElement that there is none
    // and stops its lookup by name.
    eipAiWriteAssemblyAttributes(e, QStringLiteral("o2tAsm"), c.o2tAssembly.get());
    eipAiWriteAssemblyAttributes(e, QStringLiteral("t2oAsm"), c.t2oAssembly.get());
    const QStringList none;
    // Row ids are matched by position: with two kept ids and three rows, the third row gets a new
    // one. Passing none gives every row a new id.
    const QStringList o2tIds = eipAiWriteDataSetAttributes(e, QStringLiteral("o2tDs"), eipDataSetRows(device, c, true),
                                                           keepIds ? c.o2tAsmAiRowIds : none);
    const QStringList t2oIds = eipAiWriteDataSetAttributes(e, QStringLiteral("t2oDs"),
                                                           eipDataSetRows(device, c, false),
                                                           keepIds ? c.t2oAsmAiRowIds : none);
    // eipAiReadConnectionAttributes takes the ids from these attributes, so they must hold the
    // lists returned above, including ids just made.
    e.setAttribute(QStringLiteral("o2tAsmAiRowIds"), o2tIds.join(QLatin1Char(',')));
    e.setAttribute(QStringLiteral("t2oAsmAiRowIds"), t2oIds.join(QLatin1Char(',')));
}

// Must see the entry before eipAiFilterKeys, which would drop these keys silently and leave the
// sender without an error.
bool eipAiRejectLockedConnectionKeys(const QJsonObject &entry, QString *message)
{
    // QJsonObject keeps its keys sorted, so the first hit is the one that sorts first.
    for (const QString &key : entry.keys()) {
        if (key == QLatin1String("timeout_ticks") || key == QLatin1String("proxy_config_size")
            || key == QLatin1String("priority_time_tick")) {
            set(message, QStringLiteral("invalid_param: %1 is not editable in the EIP Connection UI; omit it").arg(key));
            return false;
        }
    }
    return true;
}

QJsonObject eipAiFilterKeys(const QJsonObject &object, const QSet<QString> &keys)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (keys.contains(it.key()))
            out.insert(it.key(), it.value());
    return out;
}

bool eipAiSyncRpiPair(QJsonObject &entry, QString *message)
{
    const QString o2t = QStringLiteral("o2t_rpi_us"), t2o = QStringLiteral("t2o_rpi_us");
    if (entry.contains(o2t) && entry.contains(t2o)) {
        if (qint64(entry.value(o2t).toDouble()) != qint64(entry.value(t2o).toDouble())) {
            set(message, QStringLiteral("invalid_param: o2t_rpi_us and t2o_rpi_us must match (UI exposes a single "
                                        "RPI column)"));
            return false;
        }
    } else if (entry.contains(o2t)) {
        // A single value, say 10000 for o2t_rpi_us, is copied under the other key, so both
        // attributes change together.
        entry.insert(t2o, entry.value(o2t));
    } else if (entry.contains(t2o)) {
        entry.insert(o2t, entry.value(t2o));
    }
    return true;
}

// An absent key passes, so a true result does not mean there is a value; callers test contains
// before they use it.
bool eipAiCheckIntegerRange(const QJsonObject &entry, const QString &key, qint64 lower, qint64 upper,
                            QString *message)
{
    if (!entry.contains(key))
        return true;
    const QJsonValue v = entry.value(key);
    const double d = v.toDouble();
    if (!v.isDouble() || std::floor(d) != d || d < double(lower) || d > double(upper)) {
        set(message, QStringLiteral("%1 must be an integer in [%2, %3]").arg(key).arg(lower).arg(upper));
        return false;
    }
    return true;
}

bool eipAiApplyConnectionEntry(QDomElement &e, const QJsonObject &received, const EipDeviceItem *device,
                               QString *message, QJsonObject *errorMetadata)
{
    // Both this check and the RPI check come before the first setAttribute, so an entry they
    // refuse leaves the element as it was.
    if (!eipAiRejectLockedConnectionKeys(received, message))
        return false;
    QJsonObject entry = eipAiFilterKeys(received, acceptedKeys());
    if (!eipAiSyncRpiPair(entry, message))
        return false;
    // Types are checked up front because toString would turn a number into an empty text and store
    // that.
    for (const char *key : {"element_id", "template_id", "name", "o2t_assembly_name", "t2o_assembly_name"}) {
        if (entry.contains(QLatin1String(key)) && !entry.value(QLatin1String(key)).isString()) {
            set(message, QStringLiteral("%1 must be a string").arg(QLatin1String(key)));
            return false;
        }
    }
    if (entry.contains(QStringLiteral("element_id"))) {
        const QStringList parts = entry.value(QStringLiteral("element_id")).toString().split(QLatin1Char(':'));
        // Only the third part is stored: connection:4:abc sets abc. An id with a colon of its own
        // makes four parts and is refused.
        if (parts.size() != 3 || parts.at(0) != QLatin1String("connection") || parts.at(2).isEmpty()) {
            set(message, QStringLiteral("invalid connection element_id"));
            return false;
        }
        e.setAttribute(QStringLiteral("elementId"), parts.at(2));
    } else if (e.attribute(QStringLiteral("elementId")).isEmpty()) {
        // Without an id, eipAiFindConnection could reach the connection only by its position,
        // which shifts when others are added or removed.
        e.setAttribute(QStringLiteral("elementId"), newId());
    }
    // Set now so that eipAiReadConnectionElement below starts from the new template.
    if (entry.contains(QStringLiteral("template_id")))
        e.setAttribute(QStringLiteral("templateId"), entry.value(QStringLiteral("template_id")).toString());
    if (entry.contains(QStringLiteral("name")))
        e.setAttribute(QStringLiteral("name"), entry.value(QStringLiteral("name")).toString());
    const struct
    {
        const char *key;
        const char *attribute;
        // The multiplier starts at 1 because eipAiReadConnectionAttributes ignores a 0.
        qint64 lower;
    } numbers[] = {{"timeout_multiplier", "connectionTimeoutMultiplier", 1},
                   {"o2t_rpi_us", "o2tRpiUs", 0},
                   {"t2o_rpi_us", "t2oRpiUs", 0},
                   {"target_config_size", "targetConfigSize", 0}};
    for (const auto &n : numbers) {
        const QString key = QLatin1String(n.key);
        // 255 is the most a quint8 multiplier holds, and 2147483647 the most an int field holds.
        const qint64 upper = key == QLatin1String("timeout_multiplier") ? 255 : 2147483647;
        if (!eipAiCheckIntegerRange(entry, key, n.lower, upper, message))
            return false;
        if (entry.contains(key))
            e.setAttribute(QLatin1String(n.attribute), QString::number(qint64(entry.value(key).toDouble())));
    }
    // Sizes are only checked here; they reach the element through the record, after
    // eipAiSetConnectionSizes has applied them.
    for (const char *key : {"o2t_size", "t2o_size"})
        if (!eipAiCheckIntegerRange(entry, QLatin1String(key), 0, 2147483647, message))
            return false;
    const QJsonValue dataSet = entry.value(QStringLiteral("data_set"));
    if (entry.contains(QStringLiteral("data_set")) && !dataSet.isObject()) {
        set(message, QStringLiteral("data_set must be an object with output/input arrays"));
        return false;
    }
    const bool o2tName = entry.contains(QStringLiteral("o2t_assembly_name"));
    const bool t2oName = entry.contains(QStringLiteral("t2o_assembly_name"));
    const bool o2tSize = entry.contains(QStringLiteral("o2t_size"));
    const bool t2oSize = entry.contains(QStringLiteral("t2o_size"));
    // Plain values are complete at this point and need no EDS, so an entry with nothing else
    // succeeds with a null device.
    if (!o2tName && !t2oName && !o2tSize && !t2oSize && !entry.contains(QStringLiteral("data_set")))
        return true;
    if (!device) {
        set(message, QStringLiteral("connection assembly/size/data_set requires a device EDS context"));
        return false;
    }
    EipConnection record = eipAiReadConnectionElement(device, e);
    QString code, text;
    if (o2tName || t2oName) {
        // Both sides are set in one call, so a side missing from the entry is passed its current
        // name.
        const QString o2t = o2tName ? entry.value(QStringLiteral("o2t_assembly_name")).toString()
                                    : eipAssemblyNameOf(device, record.o2tAssembly.get());
        const QString t2o = t2oName ? entry.value(QStringLiteral("t2o_assembly_name")).toString()
                                    : eipAssemblyNameOf(device, record.t2oAssembly.get());
        if (!eipAiSetConnectionAssemblies(device, record, o2t, t2o, &code, &text)) {
            set(message, code + QLatin1String(": ") + text);
            return false;
        }
        // The old ids belong to the rows of the former assemblies; with the lists empty, the write
        // below makes new ones. This also happens when the names given equal the current ones.
        record.o2tAsmAiRowIds.clear();
        record.t2oAsmAiRowIds.clear();
    }
    // A missing size reads as 0, so the flag beside each number tells whether it was given.
    if ((o2tSize || t2oSize)
        && !eipAiSetConnectionSizes(device, record, o2tSize, int(entry.value(QStringLiteral("o2t_size")).toDouble()),
                                    t2oSize, int(entry.value(QStringLiteral("t2o_size")).toDouble()), &code, &text)) {
        set(message, code + QLatin1String(": ") + text);
        return false;
    }
    // Without data_set this object is empty, and both sides are skipped.
    const QJsonObject sets = dataSet.toObject();
    for (const bool output : {true, false}) {
        const QString side = output ? QStringLiteral("output") : QStringLiteral("input");
        if (!sets.contains(side))
            continue;
        const QJsonValue rows = sets.value(side);
        QStringList helps;
        if (!eipAiReadDataSetHelps(rows, &helps, message))
            return false;
        // An empty array means no change. Passed on, it would fail, because eipAiUpdateDataSetHelp
        // needs one help text for each row.
        if (rows.isArray() && rows.toArray().isEmpty())
            continue;
        QJsonObject details;
        if (!eipAiUpdateDataSetHelp(device, record, output, helps, &code, &text, &details)) {
            set(message, code + QLatin1String(": ") + text);
            // Only this step has details to give; for other failures the caller's object stays
            // untouched.
            if (errorMetadata && !details.isEmpty())
                *errorMetadata = details;
            return false;
        }
    }
    // An element may carry only a templateIndex. Its id has to be worked out before the write,
    // which would otherwise store an empty id and an index of -1 and lose the template.
    QString templateId = e.attribute(QStringLiteral("templateId"));
    int index = 0;
    if (templateId.isEmpty() && validTemplateIndex(device, e, &index))
        templateId = eipConnectionTemplateId(device->connectionTemplates.at(index), index);
    eipAiWriteConnectionElement(e, device, record, templateId, true);
    return true;
}
