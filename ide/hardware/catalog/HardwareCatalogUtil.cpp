/*
 * Reads per-family module catalogues from XML and answers queries about them, mostly as JSON:
 * module lists, one module's channels and parameters, the slot side it fits, the IO kinds it
 * lists. Queries go through a per-thread cache keyed by file path, which keeps the parsed DOM tree
 * together with the records built from it on demand. moduleRecord turns a module element into a
 * JSON record, and the query functions further down mostly read that record instead of the XML.
 * When a catalogue cannot be used, the loaders return an empty record or list, plus a reason if
 * the caller passed an error pointer.
 */
#include "HardwareCatalogUtil.h"

#include "IoKinds.h"

#include <agent/base/AiOutcome.h>
#include <app/PathHelpers.h>
#include <foundation/files/ConfinedPath.h>
#include <plcmodel/PLC.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace HardwareCatalogUtil {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareCatalogUtil", text);
}

// One value for the whole process, unlike the per-thread cache. Empty means that catalogPathText
// falls back to deviceListDir().
QString &catalogRoot()
{
    static QString root;
    return root;
}

QString attribute(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name)).trimmed();
}

// With root "/cat" and family "F1" this gives "/cat/F1/ModuleParameter.xml". The text is rebuilt
// at each query and is also the cache key, so a new root leads to other cache entries instead of
// stale ones. The family goes in unchecked: code that opens the path or hands it out must test
// isPlainFileName first.
QString catalogPathText(const QString &family)
{
    const QString root = catalogRoot().isEmpty() ? deviceListDir() : catalogRoot();
    return root + QStringLiteral("/%1/ModuleParameter.xml").arg(family);
}

// A parsed catalogue and what queries made of it; dropped whole when the file changes.
struct Catalog
{
    CatalogDocument parsed;
    QHash<QString, QDomElement> modulesByName; // the first module of each trimmed name
    // Filled by loadModule under the trimmed name, for modules of any type; listedRecords holds
    // only the types that listedType accepts.
    QHash<QString, QJsonObject> records;
    QJsonArray listedRecords;
    // A separate flag, because an empty listedRecords can also be the finished result for a
    // catalogue with no listed modules.
    bool listedMade = false;
};

struct CachedCatalog
{
    QDateTime modified;
    qint64 size = -1;
    // Shared ownership lets a query finish on the catalogue it holds even if the cache entry is
    // replaced meanwhile.
    std::shared_ptr<Catalog> catalog;
};

// Per thread: a DOM tree must not be walked from two threads at once.
QHash<QString, CachedCatalog> &catalogCache()
{
    thread_local QHash<QString, CachedCatalog> cache;
    return cache;
}

// The catalogue of a family, parsed again only when the file's modification time or size
// differs from the parsed one, so an edited file still takes effect at the next query.
std::shared_ptr<Catalog> cachedCatalog(const QString &family, CatalogProblem *problem)
{
    *problem = CatalogProblem::CannotOpen;
    // The family becomes a folder name in the path, so anything but a plain name stops here,
    // reported as CannotOpen.
    if (!isPlainFileName(family))
        return {};
    const QString path = catalogPathText(family);
    const QFileInfo info(path);
    QHash<QString, CachedCatalog> &cache = catalogCache();
    auto found = cache.find(path);
    // A catalogue without a Modules node is cached too, so the problem has to be worked out again
    // on a hit. Files that cannot be opened or parsed are never cached and are tried again at the
    // next query.
    if (found != cache.end() && info.exists() && found->modified == info.lastModified() && found->size == info.size()) {
        *problem = found->catalog->parsed.modules.isNull() ? CatalogProblem::NoModules : CatalogProblem::None;
        return found->catalog;
    }
    // The entry is stale or its file is gone. It is removed before the read, so a failed reload
    // cannot leave old data behind.
    if (found != cache.end())
        cache.erase(found);
    // Stat before the read: a write in between shows a newer time at the next query.
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto catalog = std::make_shared<Catalog>();
    if (!catalog->parsed.document.setContent(&file)) {
        *problem = CatalogProblem::InvalidXml;
        return {};
    }
    const QDomElement root = catalog->parsed.document.documentElement();
    // elementsByTagName searches at any depth and item(0) is the first match in document order.
    // Without a match the element is null, and the loop below then does not run.
    catalog->parsed.modules = root.elementsByTagName(QStringLiteral("Modules")).item(0).toElement();
    catalog->parsed.valueList = root.elementsByTagName(QStringLiteral("ValueList")).item(0).toElement();
    for (QDomElement module = catalog->parsed.modules.firstChildElement(); !module.isNull();
         module = module.nextSiblingElement()) {
        const QString name = attribute(module, "ModuleName");
        // QHash::insert would overwrite, so this test is what makes the first of several modules
        // with the same name win.
        if (!catalog->modulesByName.contains(name))
            catalog->modulesByName.insert(name, module);
    }
    cache.insert(path, CachedCatalog{modified, size, catalog});
    *problem = catalog->parsed.modules.isNull() ? CatalogProblem::NoModules : CatalogProblem::None;
    return catalog;
}

// Stricter than cachedCatalog: a catalogue without a Modules node is refused here as well, so a
// non-null result has modules to walk. The error text is written only on failure and is otherwise
// left as the caller set it.
std::shared_ptr<Catalog> openCatalog(const QString &family, QString *error)
{
    CatalogProblem problem = CatalogProblem::None;
    std::shared_ptr<Catalog> catalog = cachedCatalog(family, &problem);
    if (problem == CatalogProblem::None)
        return catalog;
    if (error) {
        const QString path = catalogPathText(family);
        *error = problem == CatalogProblem::CannotOpen  ? tr("Cannot open module catalog: %1").arg(path)
                 : problem == CatalogProblem::InvalidXml ? tr("Invalid module catalog XML: %1").arg(path)
                                                         : tr("Module catalog missing Modules node: %1").arg(path);
    }
    return {};
}

// A positive Channel attribute wins. Otherwise a BOOL block counts one channel per bit, so
// DataByteLen 2 gives 16. Other blocks give 0, meaning that no channel count is known.
int blockChannels(const QDomElement &block)
{
    bool ok = false;
    const int channels = attribute(block, "Channel").toInt(&ok);
    if (ok && channels > 0)
        return channels;
    const int bytes = attribute(block, "DataByteLen").toInt();
    if (attribute(block, "DataType").compare(QLatin1String("BOOL"), Qt::CaseInsensitive) == 0 && bytes > 0)
        return 8 * bytes;
    return 0;
}

// Empty items are dropped, so "a, ,b" gives two kinds and an empty attribute gives an empty array.
QJsonArray splitKinds(const QString &text)
{
    QJsonArray kinds;
    for (const QString &item : text.split(QLatin1Char(','))) {
        if (!item.trimmed().isEmpty())
            kinds.append(item.trimmed());
    }
    return kinds;
}

// The data type decides when iecTypeFor knows it. Only otherwise does the block's name count: one
// containing TEMP or THERMO in any case gives REAL, everything else INT.
QString recommendedVarType(const QString &dataType, const QString &dataName)
{
    const QString iec = iecTypeFor(dataType);
    if (!iec.isEmpty())
        return iec;
    const QString name = dataName.trimmed().toUpper();
    return name.contains(QLatin1String("TEMP")) || name.contains(QLatin1String("THERMO")) ? QStringLiteral("REAL")
                                                                                          : QStringLiteral("INT");
}

// On failure the value is set to 0, which is also a valid number, so callers must test the
// returned flag.
bool readInt(const QString &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// The allowed values of a parameter: its value table's texts, a list, or a range.
void addAllowedValues(const QDomElement &parameter, const QDomElement &valueList, QJsonObject *record)
{
    const QString allowed = attribute(parameter, "AllowedValues");
    const QString target = attribute(parameter, "ValueItemTarget");
    // Splits a range such as "-5..10": the dots are at index 2, left(2) is "-5" and mid(4) is
    // "10". An index of -1 means the text is not a range.
    const int dots = allowed.indexOf(QLatin1String(".."));
    QJsonArray texts;
    // With a target, the offered values are the TextId texts of the value table whose ID matches,
    // and AllowedValues only narrows that table by the items' numeric Content. If no table
    // matches, it stays null and the record gains nothing.
    if (!target.isEmpty()) {
        QDomElement table;
        for (QDomElement t = valueList.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
            if (attribute(t, "ID") == target) {
                table = t;
                break;
            }
        }
        int lo = 0, hi = -1;
        const bool range = dots >= 0;
        const bool rangeOk = range && readInt(allowed.left(dots), &lo) && readInt(allowed.mid(dots + 2), &hi);
        QSet<int> listed;
        const bool list = !range && allowed.contains(QLatin1Char(','));
        if (list) {
            for (const QString &item : allowed.split(QLatin1Char(','))) {
                int v = 0;
                if (readInt(item, &v))
                    listed.insert(v);
            }
        }
        for (QDomElement item = table.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            const QString text = attribute(item, "TextId");
            int value = 0;
            if (text.isEmpty())
                continue;
            const bool numeric = readInt(attribute(item, "Content"), &value);
            // For "0..2", items with Content 0 and 2 stay and 5 is skipped; for "1,3" only items 1
            // and 3 stay. A range with an unreadable bound rejects all items. If AllowedValues is
            // neither a range nor a comma list, items pass even when their Content is not a
            // number.
            if ((range && (!rangeOk || !numeric || value < lo || value > hi)) || (list && (!numeric || !listed.contains(value))))
                continue;
            texts.append(text);
        }
    } else if (dots >= 0) {
        // Without a value table a range becomes int limits instead of texts. Both bounds must
        // parse, or neither type nor limits are written.
        int lo = 0, hi = 0;
        if (readInt(allowed.left(dots), &lo) && readInt(allowed.mid(dots + 2), &hi)) {
            record->insert(QStringLiteral("type"), QStringLiteral("int"));
            record->insert(QStringLiteral("min"), lo);
            record->insert(QStringLiteral("max"), hi);
        }
        return;
    } else if (allowed.contains(QLatin1Char(','))) {
        for (const QString &item : allowed.split(QLatin1Char(','))) {
            if (!item.trimmed().isEmpty())
                texts.append(item.trimmed());
        }
    }
    // Nothing collected means no "type" key at all, so a reader must treat type and allowed as
    // optional.
    if (!texts.isEmpty()) {
        record->insert(QStringLiteral("type"), QStringLiteral("enum"));
        record->insert(QStringLiteral("allowed"), texts);
    }
}

// Builds the JSON record that the queries share. Each Data or General block adds an entry to
// "data", and blocks with named parameters also add one to "data_groups". The name key is always
// inserted, even if blank, so an empty record object can only mean that no module was found.
QJsonObject moduleRecord(const QDomElement &module, const QDomElement &valueList)
{
    QJsonObject record;
    record.insert(QStringLiteral("name"), attribute(module, "ModuleName"));
    record.insert(QStringLiteral("text"), attribute(module, "Text"));
    record.insert(QStringLiteral("module_type"), attribute(module, "ModuleType"));
    const QString side = attribute(module, "SlotSide");
    // A module without SlotSide counts as a right-side module; moduleFitsSide relies on this
    // default.
    record.insert(QStringLiteral("slot_side"), side.isEmpty() ? QStringLiteral("Right") : side);

    QJsonArray data, groups, parameters;
    QSet<QString> parameterNames;
    int channels = 0;
    for (QDomElement block = module.firstChildElement(); !block.isNull(); block = block.nextSiblingElement()) {
        if (block.tagName() != QLatin1String("Data") && block.tagName() != QLatin1String("General"))
            continue;
        const int blockChannelCount = blockChannels(block);
        QJsonObject entry{{QStringLiteral("name"), attribute(block, "Dataname")},
                          {QStringLiteral("dir"), attribute(block, "DIR")},
                          {QStringLiteral("type"), attribute(block, "DataType")}};
        if (blockChannelCount > 0)
            entry.insert(QStringLiteral("channels"), blockChannelCount);
        entry.insert(QStringLiteral("recommended_var_type"),
                     recommendedVarType(attribute(block, "DataType"), attribute(block, "Dataname")));
        const QJsonArray kinds = splitKinds(attribute(block, "IoKinds"));
        if (!kinds.isEmpty())
            entry.insert(QStringLiteral("supported_io_kinds"), kinds);
        data.append(entry);

        QJsonArray blockParameters;
        // Finds Parameter elements at any depth below the block, not just its direct children.
        const QDomNodeList found = block.elementsByTagName(QStringLiteral("Parameter"));
        for (int i = 0; i < found.size(); ++i) {
            const QDomElement parameter = found.item(i).toElement();
            const QString name = attribute(parameter, "ParameterName");
            if (name.isEmpty())
                continue;
            // "optional" is true unless Changeable contains "false", so a missing attribute also
            // gives true. "per_channel" needs at least two channels: a block with 0 or 1 gives
            // false.
            QJsonObject p{{QStringLiteral("name"), name},
                          {QStringLiteral("parameter_id"), name},
                          {QStringLiteral("optional"),
                           !attribute(parameter, "Changeable").contains(QLatin1String("false"), Qt::CaseInsensitive)},
                          {QStringLiteral("per_channel"), std::max(1, blockChannelCount) > 1}};
            const QString defaultValue = attribute(parameter, "DefaultValue");
            if (!defaultValue.isEmpty())
                p.insert(QStringLiteral("default"), defaultValue);
            addAllowedValues(parameter, valueList, &p);
            blockParameters.append(p);
            // The flat list keeps the first parameter of each name across the blocks, while the
            // groups keep every block's own copy. If two blocks define the same name with
            // different defaults, only the groups show both.
            if (!parameterNames.contains(name)) {
                parameterNames.insert(name);
                parameters.append(p);
            }
        }
        if (!blockParameters.isEmpty()) {
            QJsonObject group{{QStringLiteral("name"), entry.value(QStringLiteral("name"))}};
            const QString menu = attribute(block, "menuname");
            if (!menu.isEmpty())
                group.insert(QStringLiteral("group"), menu);
            group.insert(QStringLiteral("dir"), entry.value(QStringLiteral("dir")));
            if (blockChannelCount > 0)
                group.insert(QStringLiteral("channels"), blockChannelCount);
            if (!kinds.isEmpty())
                group.insert(QStringLiteral("supported_io_kinds"), kinds);
            group.insert(QStringLiteral("parameters"), blockParameters);
            groups.append(group);
        }
        // The module's count is its largest block, not the sum: blocks with 8 and 4 channels give
        // 8.
        channels = std::max(channels, blockChannelCount);
    }
    record.insert(QStringLiteral("channels"), channels);
    if (!data.isEmpty()) {
        record.insert(QStringLiteral("data"), data);
        // The first block in file order speaks for the whole module.
        record.insert(QStringLiteral("recommended_var_type"),
                      data.first().toObject().value(QStringLiteral("recommended_var_type")));
    }
    if (!groups.isEmpty())
        record.insert(QStringLiteral("data_groups"), groups);
    if (!parameters.isEmpty())
        record.insert(QStringLiteral("parameters"), parameters);
    return record;
}

// Prefix match in any case, so a longer type that starts with "Extend" or "PLC" is listed too.
// Modules of other types stay out of loadModules but can still be fetched by name through
// loadModule.
bool listedType(const QString &type)
{
    return type.startsWith(QLatin1String("Extend"), Qt::CaseInsensitive)
           || type.startsWith(QLatin1String("PLC"), Qt::CaseInsensitive);
}

QJsonObject summary(const QJsonObject &record)
{
    return {{QStringLiteral("name"), record.value(QStringLiteral("name"))},
            {QStringLiteral("text"), record.value(QStringLiteral("text"))},
            {QStringLiteral("channels"), record.value(QStringLiteral("channels"))},
            {QStringLiteral("module_type"), record.value(QStringLiteral("module_type"))}};
}

QJsonObject failure(const char *code, const QString &message = QString())
{
    return AiOutcome::failure(QLatin1String(code), message).toJson();
}

// One covering kind is enough. The comparison is left to ioKindCovers, with the listed kind first
// and the requested one second.
bool recordListsKind(const QJsonObject &record, const QString &kind)
{
    for (const QString &listed : supportedIoKinds(record)) {
        if (ioKindCovers(listed, kind))
            return true;
    }
    return false;
}

} // namespace

void setCatalogRoot(const QString &folder)
{
    catalogRoot() = folder;
}

// Both names must be plain, so the result stays directly inside the family's catalogue folder. An
// empty string means a name was refused; whether the picture exists is not checked.
QString catalogPicture(const QString &family, const QString &pixmap)
{
    const QString file = catalogFile(family);
    if (file.isEmpty() || !isPlainFileName(pixmap))
        return QString();
    return QFileInfo(file).absolutePath() + QLatin1Char('/') + pixmap;
}

QString catalogFile(const QString &family)
{
    // A family comes from the project file: only one plain folder name may lead to a catalogue.
    return isPlainFileName(family) ? catalogPathText(family) : QString();
}

// The problem pointer is written unconditionally and must not be null. With NoModules the parsed
// document is still returned, with a null modules element, so check the problem and not just the
// document. QDom copies share their nodes: a change made through the result would also reach the
// cached tree.
CatalogDocument catalogDocument(const QString &family, CatalogProblem *problem)
{
    const std::shared_ptr<Catalog> catalog = cachedCatalog(family, problem);
    return catalog ? catalog->parsed : CatalogDocument{};
}

// Compares the simplified attribute with moduleName as given, so the caller must pass a name
// without outer or repeated spaces. "AB  1" in the file matches "AB 1" here, whereas loadModule
// only trims and would not match it. A catalogue without a ValueList yields no module at all.
QDomElement catalogModule(const CatalogDocument &catalog, const QString &moduleName)
{
    if (catalog.valueList.isNull())
        return QDomElement();
    for (QDomElement module = catalog.modules.firstChildElement(); !module.isNull(); module = module.nextSiblingElement()) {
        if (module.attribute(QStringLiteral("ModuleName")).simplified() == moduleName)
            return module;
    }
    return QDomElement();
}

// The records are built once per parsed catalogue and then returned from it. An empty result with
// an untouched error means that the catalogue was read but lists no module.
QJsonArray loadModules(const QString &family, QString *error)
{
    const std::shared_ptr<Catalog> catalog = openCatalog(family, error);
    if (!catalog)
        return {};
    if (!catalog->listedMade) {
        for (QDomElement module = catalog->parsed.modules.firstChildElement(); !module.isNull();
             module = module.nextSiblingElement()) {
            if (!listedType(attribute(module, "ModuleType")))
                continue;
            const QJsonObject record = moduleRecord(module, catalog->parsed.valueList);
            if (!record.value(QStringLiteral("name")).toString().isEmpty())
                catalog->listedRecords.append(record);
        }
        catalog->listedMade = true;
    }
    return catalog->listedRecords;
}

// An unknown module gives an empty object without an error text; the error is set only when the
// catalogue itself cannot be used. Callers that must tell the two apart need the error pointer.
QJsonObject loadModule(const QString &family, const QString &moduleName, QString *error)
{
    const std::shared_ptr<Catalog> catalog = openCatalog(family, error);
    if (!catalog)
        return {};
    const QString wanted = moduleName.trimmed();
    auto made = catalog->records.constFind(wanted);
    // Misses are not stored, so only found modules take up space in the record cache.
    if (made != catalog->records.constEnd())
        return *made;
    const QDomElement module = catalog->modulesByName.value(wanted);
    if (module.isNull())
        return {};
    return *catalog->records.insert(wanted, moduleRecord(module, catalog->parsed.valueList));
}

QJsonObject listModules(const PLC *plc)
{
    if (!plc)
        return failure("plc_not_found");
    QString error;
    QJsonArray records = loadModules(plc->family, &error);
    // An empty list alone is not a failure: a readable catalogue may have no listed modules.
    if (records.isEmpty() && !error.isEmpty())
        return failure("catalog_unavailable", error);
    // The controller's own module may have a type that loadModules filters out. It is then fetched
    // by name and appended last, and left out if the catalogue does not have it.
    if (!plc->type.isEmpty()) {
        const bool listed = std::any_of(records.begin(), records.end(), [plc](const QJsonValue &value) {
            return value.toObject().value(QStringLiteral("name")).toString().compare(plc->type, Qt::CaseInsensitive) == 0;
        });
        if (!listed) {
            const QJsonObject coupler = loadModule(plc->family, plc->type);
            if (!coupler.isEmpty())
                records.append(coupler);
        }
    }
    QJsonArray modules;
    for (const QJsonValue &value : records)
        modules.append(summary(value.toObject()));
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("family"), plc->family},
            {QStringLiteral("plc_name"), plc->name},
            {QStringLiteral("modules"), modules}};
}

// Built from the PLC object alone, with no catalogue access, so it works even when the family's
// file cannot be read. Empty protocol or hardware lists leave their keys out.
QJsonObject familyInfo(const PLC *plc)
{
    if (!plc)
        return failure("plc_not_found");
    QJsonObject info{{QStringLiteral("ok"), true},
                     {QStringLiteral("coupler"),
                      QJsonObject{{QStringLiteral("name"), plc->type}, {QStringLiteral("family"), plc->family}}}};
    if (!plc->protocols.isEmpty()) {
        QJsonArray protocols;
        for (const DeviceProtocol &protocol : plc->protocols)
            protocols.append(QJsonObject{{QStringLiteral("protocol"), protocol.name},
                                         {QStringLiteral("master"), protocol.master},
                                         {QStringLiteral("slave"), protocol.slave}});
        info.insert(QStringLiteral("protocols"), protocols);
    }
    if (!plc->hardware.isEmpty()) {
        QJsonArray resources;
        for (const DeviceHardware &resource : plc->hardware) {
            QJsonObject item{{QStringLiteral("kind"), resource.kind}};
            if (resource.channels > 0)
                item.insert(QStringLiteral("channels"), resource.channels);
            if (!resource.ranges.isEmpty())
                item.insert(QStringLiteral("ranges"), QJsonArray::fromStringList(resource.ranges));
            resources.append(item);
        }
        info.insert(QStringLiteral("hardware_resources"), resources);
    }
    return info;
}

QJsonObject familyInfoWithModules(const PLC *plc)
{
    QJsonObject info = familyInfo(plc);
    if (!info.value(QStringLiteral("ok")).toBool())
        return info;
    const QJsonObject list = listModules(plc);
    // A failing catalogue does not fail the whole answer: the family data stays valid and just
    // lacks "module_index".
    if (list.value(QStringLiteral("ok")).toBool())
        info.insert(QStringLiteral("module_index"), list.value(QStringLiteral("modules")));
    return info;
}

// A channel below 1 means that no particular channel was asked for. It is neither checked nor
// echoed in the answer.
QJsonObject moduleDetail(const PLC *plc, const QString &moduleName, int channel)
{
    if (!plc)
        return failure("plc_not_found");
    const QString name = moduleName.trimmed();
    if (name.isEmpty())
        return failure("module_name_required");
    QString error;
    const QJsonObject record = loadModule(plc->family, name, &error);
    QJsonObject result;
    if (record.isEmpty()) {
        // The catalogue's error takes precedence over the plain not-found text. The two-argument
        // arg() fills both places in one pass, so a "%2" inside the typed name is not replaced.
        result = failure("module_not_found",
                         !error.isEmpty() ? error : tr("No module \"%1\" for family %2").arg(name, plc->family));
    } else {
        // A module with no known channels is reported as having one, so channel 1 is accepted for
        // it and channel 2 is out of range.
        const int channels = std::max(1, record.value(QStringLiteral("channels")).toInt());
        if (channel >= 1 && channel > channels) {
            result = failure("channel_out_of_range",
                             tr("Channel %1 out of range (max %2)").arg(channel).arg(channels));
        } else {
            QJsonObject module{{QStringLiteral("name"), record.value(QStringLiteral("name"))},
                               {QStringLiteral("text"), record.value(QStringLiteral("text"))},
                               {QStringLiteral("channels"), channels},
                               {QStringLiteral("parameters"),
                                record.value(QStringLiteral("parameters")).toArray()}};
            if (!record.value(QStringLiteral("module_type")).toString().isEmpty())
                module.insert(QStringLiteral("module_type"), record.value(QStringLiteral("module_type")));
            if (record.contains(QStringLiteral("data_groups")))
                module.insert(QStringLiteral("data_groups"), record.value(QStringLiteral("data_groups")));
            if (channel >= 1)
                module.insert(QStringLiteral("channel"), channel);
            result = {{QStringLiteral("ok"), true}, {QStringLiteral("module"), module}};
        }
    }
    // Added to success and failure alike once the PLC is known, so a refused request still names
    // its PLC.
    result.insert(QStringLiteral("plc"), plc->name);
    // Slot 0 marks the PLC's own module. The emptiness test matters when the PLC has no type: a
    // missing record also has an empty name and would compare equal.
    if (record.value(QStringLiteral("name")).toString() == plc->type && !record.isEmpty())
        result.insert(QStringLiteral("slot"), 0);
    return result;
}

// Blank names and unknown modules fit neither side. "both" fits either one, "left" only the left,
// and any other text counts as right.
bool moduleFitsSide(const QString &family, const QString &moduleName, bool leftSide)
{
    if (family.trimmed().isEmpty() || moduleName.trimmed().isEmpty())
        return false;
    const QJsonObject record = loadModule(family.trimmed(), moduleName);
    if (record.value(QStringLiteral("name")).toString().isEmpty())
        return false;
    const QString side = record.value(QStringLiteral("slot_side")).toString().toLower();
    if (side == QLatin1String("both"))
        return true;
    return side == QLatin1String("left") ? leftSide : !leftSide;
}

// Exact, case-sensitive match among the listed types only, so a module that loadModule can find
// may still be absent here.
bool hasModule(const QString &family, const QString &moduleName)
{
    const QJsonArray records = loadModules(family);
    return std::any_of(records.begin(), records.end(), [&moduleName](const QJsonValue &value) {
        return value.toObject().value(QStringLiteral("name")).toString() == moduleName;
    });
}

// The strict test: a module that declares no kinds, or is not found, gives false.
// moduleAllowsIoKind answers true in both cases.
bool moduleListsIoKind(const QString &family, const QString &moduleName, const QString &ioKind)
{
    const QString kind = ioKind.trimmed().toLower();
    if (kind.isEmpty() || family.trimmed().isEmpty() || moduleName.trimmed().isEmpty())
        return false;
    const QJsonObject record = loadModule(family, moduleName);
    return !supportedIoKinds(record).isEmpty() && recordListsKind(record, kind);
}

// The lenient test: only a module that declares kinds can refuse one. A blank kind is allowed
// without loading the catalogue.
bool moduleAllowsIoKind(const QString &family, const QString &moduleName, const QString &ioKind)
{
    const QString kind = ioKind.trimmed().toLower();
    if (kind.isEmpty())
        return true;
    const QJsonObject record = loadModule(family, moduleName);
    return supportedIoKinds(record).isEmpty() || recordListsKind(record, kind);
}

// Returns 2 when the named data block covers the kind, 1 when it declares kinds but none covers
// it, and 0 when nothing can be said: blank input, unknown module or block, or a block without
// kinds. The first block with a matching name decides, and later ones are not looked at.
int dataIoKindSupport(const QString &family, const QString &moduleName, const QString &dataName, const QString &ioKind)
{
    if (family.trimmed().isEmpty() || moduleName.trimmed().isEmpty() || dataName.trimmed().isEmpty()
        || ioKind.trimmed().isEmpty())
        return 0;
    const QJsonObject record = loadModule(family, moduleName);
    for (const QJsonValue &value : record.value(QStringLiteral("data")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("name")).toString().trimmed() != dataName.trimmed())
            continue;
        const QJsonArray kinds = entry.value(QStringLiteral("supported_io_kinds")).toArray();
        if (kinds.isEmpty())
            return 0;
        for (const QJsonValue &listed : kinds) {
            if (ioKindCovers(listed.toString(), ioKind))
                return 2;
        }
        return 1;
    }
    return 0;
}

// Union of the kinds over the record's data blocks, without duplicates and sorted, so the result
// does not depend on block order. "AI" and "ai" would stay separate, since the comparison is
// case-sensitive. An empty record gives an empty list.
QStringList supportedIoKinds(const QJsonObject &moduleRecord)
{
    QStringList kinds;
    for (const QJsonValue &value : moduleRecord.value(QStringLiteral("data")).toArray()) {
        for (const QJsonValue &kind : value.toObject().value(QStringLiteral("supported_io_kinds")).toArray()) {
            const QString k = kind.toString().trimmed();
            if (!k.isEmpty() && !kinds.contains(k))
                kinds.append(k);
        }
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

QString iecTypeFor(const QString &dataType)
{
    const QString type = dataType.trimmed();
    if (type.compare(QLatin1String("BOOL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("BOOL");
    // Searched in order as substrings, so the bare "32" must stay last: ahead of the others it
    // would turn "Unsigned32" into DINT instead of UDINT.
    static const std::pair<const char *, const char *> contained[] = {
        {"Unsigned16", "UINT"}, {"Integer16", "INT"}, {"Unsigned32", "UDINT"}, {"Integer32", "DINT"},
        {"Unsigned8", "USINT"}, {"Integer8", "SINT"},  {"32", "DINT"},
    };
    for (const auto &row : contained) {
        if (type.contains(QLatin1String(row.first), Qt::CaseInsensitive))
            return QLatin1String(row.second);
    }
    // Empty means the type is unknown; recommendedVarType then falls back to the block's name.
    return QString();
}

} // namespace HardwareCatalogUtil
