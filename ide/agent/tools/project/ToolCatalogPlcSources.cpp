/*
 * Searches the PLC side of a project for a keyword and appends JSON records to a match list the
 * caller owns. matchHardwareModules covers module catalogs, while matchPlcVariables walks a PLC's
 * variables and device areas and then hands over to matchBindingPaths for flattened struct and
 * array paths. Variable records say whether the item can be bound to an HMI tag and, for
 * containers, hint at a member or element path instead. The array is shared by successive calls,
 * so its size against matchCap decides when a search stops, and hasPlcEntry keeps a repeated
 * search from listing an item twice.
 */
#include "ToolCatalogUtil.h"
#include <agent/tools/ToolUtil.h>

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hmidesigner/HmiPlcPath.h>
#include <plcmodel/DeviceArea.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>

#include <algorithm>

namespace ToolCatalogUtil {

namespace {

// Looks strings up under the same "ToolCatalogUtil" context as the helper in ToolCatalogUtil.cpp;
// with another context name, translations filed under this one would no longer be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("ToolCatalogUtil", text);
}

// Limits the member records of one struct, so a large type cannot swamp the answer.
constexpr int kMemberCap = 64;
// Passed to collectMemberPaths as the bound for one PLC; it limits paths examined, while matchCap
// limits entries returned.
constexpr int kBindingPathScan = 512;

const QString kBindable = QStringLiteral("bindable");
const QString kHint = QStringLiteral("hint");

bool full(const QJsonArray &matches)
{
    return matches.size() >= matchCap;
}

// Expects a kind already taken from referencedType(), as the callers here do; the kind of an
// unresolved alias may not show the struct or array behind it.
bool isContainer(qint32 kind)
{
    return kind == PLC_TypeKind::Struct || kind == PLC_TypeKind::Array;
}

void insertNonEmpty(QJsonObject &object, const QString &key, const QString &text)
{
    if (!text.trimmed().isEmpty())
        object.insert(key, text.trimmed());
}

// Both bounds are given because PLC arrays need not start at 0: ARRAY[1..10] yields array_low 1
// and array_high 10.
void insertArrayBounds(QJsonObject &object, const PLC_DataType &type)
{
    object.insert(QStringLiteral("array_low"), type.arrayLowerBound());
    object.insert(QStringLiteral("array_high"), type.arrayUpperBound());
}

// Describes one struct member without descending further. The "type" text keeps the declared type,
// while the container test and the HMI type use the type it refers to. A nested struct or array is
// only flagged, and a scalar with no matching tag type simply lacks "hmi_type".
QJsonObject memberRecord(const PLC_TypeMember &member)
{
    const PLC_DataType &type = member.type();
    QJsonObject record{{QStringLiteral("name"), member.name()}, {QStringLiteral("type"), type.toText()}};
    insertNonEmpty(record, QStringLiteral("comment"), type.comment());
    const PLC_DataType base = type.referencedType();
    if (isContainer(base.kind())) {
        record.insert(QStringLiteral("container"), true);
        if (base.kind() == PLC_TypeKind::Array)
            insertArrayBounds(record, base);
    } else {
        insertNonEmpty(record, QStringLiteral("hmi_type"), hmiPlcTypeToTagType(base.kind()));
    }
    return record;
}

// Expects the resolved struct type, not an alias. The struct itself is marked as not bindable, and
// its direct members are listed so that the caller can build a path such as Struct.Member.
void addStructKeys(QJsonObject &record, const PLC_DataType &type)
{
    record.insert(QStringLiteral("container"), QStringLiteral("struct"));
    record.insert(kBindable, false);
    record.insert(kHint, tr("Bind a flattened member path, e.g. Struct.Member"));
    QJsonArray members;
    for (const PLC_TypeMember &member : type.members()) {
        // Counts records written so far: a struct with 70 valid members yields 64 records plus
        // "members_truncated".
        if (members.size() >= kMemberCap)
            break;
        if (member.type().isValid())
            members.append(memberRecord(member));
    }
    record.insert(QStringLiteral("members"), members);
    if (type.members().size() > kMemberCap)
        record.insert(QStringLiteral("members_truncated"), true);
}

// Expects the resolved array type. Kind, hint and bounds go in first, so they are present even
// when the element type is unknown and the method returns early.
void addArrayKeys(QJsonObject &record, const PLC_DataType &type)
{
    record.insert(QStringLiteral("container"), QStringLiteral("array"));
    record.insert(kBindable, false);
    record.insert(kHint, tr("Bind a flattened element path, e.g. arr[0]"));
    insertArrayBounds(record, type);
    // An array type carries its element type in its first member; without a valid one there is
    // nothing to describe.
    if (type.members().isEmpty() || !type.members().first().type().isValid())
        return;
    const PLC_DataType &element = type.members().first().type();
    record.insert(QStringLiteral("element_type"), element.toText());
    const PLC_DataType base = element.referencedType();
    if (isContainer(base.kind()))
        record.insert(QStringLiteral("element_container"), true);
    else
        insertNonEmpty(record, QStringLiteral("element_hmi_type"), hmiPlcTypeToTagType(base.kind()));
}

} // namespace

// Matches the keyword against a module's name or its descriptive text, PLC by PLC. The same module
// may appear once for each PLC, because the duplicate check includes the PLC name.
void matchHardwareModules(ProjectMag *project, const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    if (!project || keyword.isEmpty())
        return;
    for (const PLC_Project *plc : project->plcs) {
        if (full(matches))
            return;
        const QJsonObject catalog = HardwareCatalogUtil::listModules(plc);
        // A PLC whose catalog cannot be listed is skipped, so the other PLCs still contribute.
        if (!catalog.value(QStringLiteral("ok")).toBool())
            continue;
        for (const QJsonValue &value : catalog.value(QStringLiteral("modules")).toArray()) {
            if (full(matches))
                return;
            const QJsonObject module = value.toObject();
            const QString name = module.value(QStringLiteral("name")).toString().trimmed();
            const QString text = module.value(QStringLiteral("text")).toString().trimmed();
            const bool matched = ToolUtil::looseNameEquals(name, keyword) || name.contains(keyword, Qt::CaseInsensitive)
                || text.contains(keyword, Qt::CaseInsensitive);
            if (name.isEmpty() || !matched || hasPlcEntry(matches, plc->name, QStringLiteral("hardware_module"), name))
                continue;
            // "detail" joins kind, PLC and module into one key: module "DI16" on "PLC_1" gives
            // "hardware_module:PLC_1:DI16".
            matches.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("hardware_module")},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("text"), text},
                                       {QStringLiteral("channels"), module.value(QStringLiteral("channels"))},
                                       {QStringLiteral("plc"), plc->name},
                                       {QStringLiteral("detail"), QStringLiteral("hardware_module:%1:%2").arg(plc->name, name)}});
        }
    }
}

// The order sets priority under the shared cap: fixed variables, globals, fieldbus monitor bits,
// device areas, and last the flattened paths, which only get the room that is left.
void matchPlcVariables(ProjectMag *project, const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    if (!project || keyword.isEmpty())
        return;
    for (const PLC_Project *plc : project->plcs) {
        if (full(matches))
            return;
        for (const PLC_VAR_PTR &variable : plc->systemVars)
            matchPlcVariable(matches, variable.get(), plc, QStringLiteral("plc_fixed_var"), keyword, QString());
        for (const PLC_VAR_PTR &variable : plc->globalVars)
            matchPlcVariable(matches, variable.get(), plc, QStringLiteral("plc_var"), keyword, QString());
        // The map key goes along as the monitor key, so a bit can also be found by that key and
        // reports it in its record.
        for (auto it = plc->sectionBits.cbegin(); it != plc->sectionBits.cend(); ++it)
            matchPlcVariable(matches, it.value().get(), plc, QStringLiteral("plc_fieldbus_monitor"), keyword, it.key());
        for (const DeviceArea *area : plc->areas) {
            if (full(matches))
                return;
            // A null area becomes an empty name, and the test for that must stay first in the
            // condition below, since area->typeText is read right after it.
            const QString name = area ? area->name.trimmed() : QString();
            if (name.isEmpty() || !(fuzzyTextMatch(name, keyword) || fuzzyTextMatch(area->typeText, keyword))
                || hasPlcEntry(matches, plc->name, QStringLiteral("plc_var_type"), name))
                continue;
            matches.append(deviceAreaRecord(*area, *plc));
        }
    }
    matchBindingPaths(project, keyword, matches);
}

// Checks name, type text, comment, address and monitor key. The cap is tested here because the
// loops in matchPlcVariables call this without testing it themselves. Duplicates are judged by
// kind as well, so a fixed and a global variable of the same name are both listed.
void matchPlcVariable(QJsonArray &matches, const PLC_Var *variable, const PLC_Project *plc, const QString &kind,
                      const QString &keyword, const QString &monitorKey)
{
    if (!variable || !plc || full(matches))
        return;
    const bool matched = fuzzyTextMatch(variable->name(), keyword)
        || fuzzyTextMatch(variable->dataType().toText(), keyword) || fuzzyTextMatch(variable->comment(), keyword)
        || fuzzyTextMatch(variable->address(), keyword) || (!monitorKey.isEmpty() && fuzzyTextMatch(monitorKey, keyword));
    const QString name = variable->name().trimmed();
    if (!matched || name.isEmpty() || hasPlcEntry(matches, plc->name, kind, name))
        return;
    matches.append(plcVariableRecord(*variable, *plc, kind, monitorKey));
}

// Builds the record in three ways: structs and arrays get member or element details and a hint,
// and scalars get their HMI type if there is one. "refvar" holds the address for any kind of
// variable, whereas "address" appears only on a bindable scalar.
QJsonObject plcVariableRecord(const PLC_Var &variable, const PLC_Project &plc, const QString &kind,
                              const QString &monitorKey)
{
    const PLC_DataType type = variable.dataType();
    QJsonObject record{{QStringLiteral("kind"), kind},
                       {QStringLiteral("name"), variable.name()},
                       {QStringLiteral("type"), type.toText()},
                       {QStringLiteral("plc"), plc.name}};
    insertNonEmpty(record, QStringLiteral("comment"), variable.comment());
    insertNonEmpty(record, QStringLiteral("refvar"), variable.address());
    insertNonEmpty(record, QStringLiteral("monitor_key"), monitorKey);
    // Resolving the alias first lets a variable declared with a named struct type take the struct
    // branch, while "type" still shows the declared name.
    const PLC_DataType base = type.referencedType();
    if (base.kind() == PLC_TypeKind::Struct) {
        addStructKeys(record, base);
    } else if (base.kind() == PLC_TypeKind::Array) {
        addArrayKeys(record, base);
    } else {
        const QString hmiType = hmiPlcTypeToTagType(base.kind());
        // An empty tag type is the only sign that a scalar cannot be bound, so "bindable" and
        // "hmi_type" both follow from this one string.
        record.insert(kBindable, !hmiType.isEmpty());
        if (hmiType.isEmpty()) {
            record.insert(kHint, tr("This type is not bindable to an HMI scalar; choose a scalar member/element."));
        } else {
            record.insert(QStringLiteral("hmi_type"), hmiType);
            insertNonEmpty(record, QStringLiteral("address"), variable.address());
        }
    }
    return record;
}

QJsonObject deviceAreaRecord(const DeviceArea &area, const PLC_Project &plc)
{
    QJsonObject record{{QStringLiteral("kind"), QStringLiteral("plc_var_type")},
                       {QStringLiteral("name"), area.name},
                       {QStringLiteral("type"), area.typeText},
                       {QStringLiteral("plc"), plc.name}};
    // A length of zero or less produces no comment at all.
    if (area.length > 0)
        record.insert(QStringLiteral("comment"), tr("Range size: %1").arg(area.length));
    return record;
}

// Handles each PLC in one of two ways: a keyword that is itself a member path and resolves there
// gives one exact entry, otherwise the PLC's flattened paths are scanned for a fuzzy match.
void matchBindingPaths(ProjectMag *project, const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    if (!project || keyword.isEmpty())
        return;
    const bool memberPath = HmiPlcPath::hasMemberAccess(keyword);
    for (const PLC_Project *plc : project->plcs) {
        if (full(matches))
            return;
        HmiPlcPathInfo resolved;
        // For a keyword such as Motor.Speed, a successful resolve ends the work for this PLC; a
        // failed one falls through to the scan, where the text may still match part of a path.
        if (memberPath && HmiPlcPath::resolve(plc, keyword, &resolved)) {
            addBindingPathEntry(matches, resolved, plc, true);
            continue;
        }
        // Only structures and arrays give member paths; a table of scalars needs no flattening.
        const bool aggregates = std::any_of(plc->globalVars.begin(), plc->globalVars.end(), [](const PLC_VAR_PTR &var) {
            return var && HmiPlcPath::isAggregateVariable(var.get());
        });
        if (!aggregates)
            continue;
        for (const HmiPlcPathInfo &record : HmiPlcPath::collectMemberPaths(plc, kBindingPathScan)) {
            if (full(matches))
                return;
            // Paths without member access name a whole variable, which matchPlcVariable already
            // covers.
            if (!record.resolved || !HmiPlcPath::hasMemberAccess(record.path))
                continue;
            if (fuzzyTextMatch(record.path, keyword) || fuzzyTextMatch(record.description, keyword)
                || fuzzyTextMatch(record.address, keyword))
                addBindingPathEntry(matches, record, plc, false);
        }
    }
}

// Both the exact and the scanned route end here, so the cap, the resolved state and duplicates are
// checked in one place. The first entry for a path wins and keeps its "exact_match" flag or the
// lack of it.
void addBindingPathEntry(QJsonArray &matches, const HmiPlcPathInfo &record, const PLC_Project *plc, bool exact)
{
    const QString path = record.path.trimmed();
    if (full(matches) || !plc || !record.resolved || path.isEmpty()
        || hasPlcEntry(matches, plc->name, QStringLiteral("plc_var_path"), path))
        return;
    matches.append(bindingPathRecord(record, *plc, exact));
}

// Expects a resolved record, since "bindable" is set to true without a further test. "name"
// repeats the full path so that name-based duplicate checks work, and "root" gives the variable it
// starts from.
QJsonObject bindingPathRecord(const HmiPlcPathInfo &record, const PLC_Project &plc, bool exact)
{
    const QString path = record.path.trimmed();
    QJsonObject entry{{QStringLiteral("kind"), QStringLiteral("plc_var_path")},
                      {QStringLiteral("name"), path},
                      {QStringLiteral("path"), path},
                      {QStringLiteral("root"), HmiPlcPath::rootName(path)},
                      {QStringLiteral("type"), record.tagType},
                      {QStringLiteral("hmi_type"), record.tagType},
                      {QStringLiteral("plc"), plc.name},
                      {kBindable, true}};
    insertNonEmpty(entry, QStringLiteral("address"), record.address);
    insertNonEmpty(entry, QStringLiteral("comment"), record.description);
    if (exact)
        entry.insert(QStringLiteral("exact_match"), true);
    return entry;
}

} // namespace ToolCatalogUtil
