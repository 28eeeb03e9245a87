/*
 * Lists the connections a device can be given, adds and removes them, and edits the assemblies,
 * path and sizes of a connection record. Adding goes from a template reference through
 * eipAiResolveConnectionTemplate() to a copied record with an id of its own. Adding and removing
 * both end in install(), which stores the new list and brings the I/O mapping along. The editing
 * functions change only the EipConnection they are given. Operations that can be refused return
 * false and report through optional texts.
 */
#include "EipConnectionOps.h"

#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>
#include <ferrule/util/EipUtils.h>

#include <QStringList>
#include <QUuid>

namespace {

const QString kBlankId = QStringLiteral("blank-exclusive-owner");

void set(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

void install(EipDeviceItem *device, const QList<EipConnection> &list, int mappingMode)
{
    // The order matters: this call puts the list on the device with its ids filled in, and the
    // mapping sync then gets that device. The signal comes last, so listeners find the new list in
    // place.
    eipEnsureAssemblyRowIds(device, list);
    syncDeviceMapping(device->plugin, device, mappingMode);
    emit device->ioMappingTopologyChanged();
}

std::unique_ptr<EipEdsParam> paramNamedBy(const QString &reference, const EipDeviceItem *d)
{
    // Keys are looked up in lower case, so "Param3" finds "param3"; the result is a copy of the
    // EDS record.
    const QString key = reference.trimmed().toLower();
    if (key.startsWith(QLatin1String("param"))) {
        const auto it = d->edsParams.find(key);
        if (it != d->edsParams.end())
            return std::make_unique<EipEdsParam>(it->second);
    }
    // Anything else, including a param key the EDS lacks, becomes a record with just the text in
    // DefaultValue: "Assem100" in quotes turns into assem100. The size test keeps a lone quote
    // mark from counting as both the opening and the closing one.
    auto p = std::make_unique<EipEdsParam>();
    QString v = reference.trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        v = v.mid(1, v.size() - 2);
    p->DefaultValue = v.trimmed().toLower();
    return p;
}

std::unique_ptr<EipEdsParam> assemblyByName(const QString &s, const EipDeviceItem *d)
{
    if (s.isEmpty() || !d)
        return nullptr;
    // Assemblies are tried before parameters, so an assembly wins when both bear the name. One
    // with a member reference is described by what it refers to, one without by its name and size.
    for (const auto &a : d->edsAssemblies) {
        if (a.second.name != s)
            continue;
        if (!a.second.memberRef.trimmed().isEmpty())
            return paramNamedBy(a.second.memberRef, d);
        auto p = std::make_unique<EipEdsParam>();
        p->Name = a.second.name;
        p->SizeBytes = a.second.size;
        return p;
    }
    for (const auto &p : d->edsParams) {
        if (p.second.Name.trimmed() != s.trimmed())
            continue;
        for (const auto &a : d->edsAssemblies)
            if (a.second.memberRef.trimmed().compare(p.first, Qt::CaseInsensitive) == 0)
                return paramNamedBy(a.second.memberRef, d);
        return std::make_unique<EipEdsParam>(p.second);
    }
    // The quotes keep a name such as Param3 from being taken for a key by paramNamedBy(); it ends
    // up as param3 in DefaultValue.
    return paramNamedBy('"' + s + '"', d);
}

} // namespace

EipConnectionTemplate eipBlankConnectionTemplate()
{
    EipConnectionTemplate t;
    t.templateId = kBlankId;
    t.label = QStringLiteral("Exclusive Owner");
    EipConnection &c = t.record;
    c.name = t.label;
    c.timeoutTicks = 4;
    c.connectionTimeoutMultiplier = 4;
    c.o2tConnectionKey = 0x04010002;
    c.t2oConnectionKey = 0x00440005;
    c.o2tRpiUs = c.t2oRpiUs = 10000;
    c.o2tSize = c.t2oSize = 0;
    c.targetConfigSize = 0;
    c.proxyConfigSize = -1;
    return t;
}

QList<EipConnectionTemplate> eipAiConnectionTemplates(const EipDeviceItem *device)
{
    QList<EipConnectionTemplate> out;
    if (!device)
        return out;
    for (int i = 0; i < device->connectionTemplates.size(); ++i) {
        const EipConnection &c = device->connectionTemplates.at(i);
        out.append({eipConnectionTemplateId(c, i), c.name, c});
    }
    // The EDS path decides, not the file's content: a device with a path but no templates offers
    // nothing.
    if (out.isEmpty() && device->edsPath.isEmpty())
        out.append(eipBlankConnectionTemplate());
    return out;
}

QString eipAiDescribeConnectionTemplates(const QList<EipConnectionTemplate> &templates)
{
    QStringList parts;
    for (const EipConnectionTemplate &t : templates)
        parts.append(QStringLiteral("%1 (%2)").arg(t.label, t.templateId));
    return QStringLiteral("Available connection templates: %1").arg(parts.join(QStringLiteral(", ")));
}

bool eipAiResolveConnectionTemplate(const EipDeviceItem *device, const QString &templateId, const QString &name,
                                    EipConnectionTemplate *result, QString *code, QString *message, QString *hint)
{
    // The candidates point into this list, so it must stay unchanged until the match has been
    // copied to result.
    const QList<EipConnectionTemplate> all = eipAiConnectionTemplates(device);
    QList<const EipConnectionTemplate *> candidates;
    const QString id = templateId.trimmed();
    // A non-empty id decides alone and must match exactly. The name counts only when the id is
    // blank, then without regard to case, and several connections may share it.
    for (const EipConnectionTemplate &t : all)
        if (id.isEmpty() ? t.label.compare(name.trimmed(), Qt::CaseInsensitive) == 0 : t.templateId == id)
            candidates.append(&t);
    if (candidates.size() == 1) {
        if (result)
            *result = *candidates.first();
        return true;
    }
    set(code, candidates.isEmpty() ? QStringLiteral("connection_template_not_found")
                                   : QStringLiteral("connection_template_ambiguous"));
    set(message, candidates.isEmpty() ? QStringLiteral("Connection template was not found")
                                      : QStringLiteral("Connection template name is ambiguous"));
    set(hint, eipAiDescribeConnectionTemplates(all));
    return false;
}

bool eipAddConnectionFromTemplate(EipDeviceItem *device, const QString &templateReference, int *position,
                                  QString *code, QString *message, QString *hint)
{
    if (!device) {
        set(code, QStringLiteral("element_not_found"));
        set(message, QStringLiteral("Device was not found"));
        set(hint, QString());
        return false;
    }
    EipConnectionTemplate t;
    if (!eipAiResolveConnectionTemplate(device, templateReference, QString(), &t, code, message, hint))
        return false;
    // The blank template may be added repeatedly, so it skips the duplicate test; an EDS template
    // is refused when a connection has both its name and its path.
    const bool blank = t.templateId == kBlankId;
    QStringList names;
    for (const EipConnection &c : device->userConnections) {
        names.append(c.name);
        if (!blank && c.name == t.record.name && c.path == t.record.path) {
            set(code, QStringLiteral("element_exists"));
            set(message, QStringLiteral("Connection already exists"));
            set(hint, QString());
            return false;
        }
    }
    EipConnection copy(t.record);
    if (blank) {
        QString unique = t.label;
        // With "Exclusive Owner" and "Exclusive Owner 2" present the new one becomes "Exclusive
        // Owner 3"; a number freed by a removal is used again.
        for (int n = 2; names.contains(unique); ++n)
            unique = QStringLiteral("%1 %2").arg(t.label).arg(n);
        copy.name = unique;
    }
    // eipRemoveConnection() finds a connection by this id, so the copy needs its own. A UUID has
    // no colon, which keeps it whole as the last part of a reference.
    copy.elementId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<EipConnection> list = device->userConnections;
    list.append(std::move(copy));
    install(device, list, 0);
    if (position)
        *position = device->userConnections.size() - 1;
    return true;
}

bool eipRemoveConnection(EipDeviceItem *device, const QString &elementReference, int *position, QString *code,
                         QString *message)
{
    if (!device) {
        set(code, QStringLiteral("element_not_found"));
        set(message, QStringLiteral("Device was not found"));
        return false;
    }
    const QString id = elementReference.section(QLatin1Char(':'), -1);
    for (int i = 0; i < device->userConnections.size(); ++i) {
        if (device->userConnections.at(i).elementId != id)
            continue;
        // The removal is made in a copy; the device keeps its old list until install() puts the
        // shortened one in its place.
        QList<EipConnection> list = device->userConnections;
        list.removeAt(i);
        install(device, list, 1);
        if (position)
            *position = i;
        return true;
    }
    set(code, QStringLiteral("element_not_found"));
    set(message, QStringLiteral("Connection element_id was not found"));
    return false;
}

QString eipAssemblyNameOf(const EipDeviceItem *d, const EipEdsParam *a)
{
    if (!d || !a)
        return QString();
    // eipSetConnectionPoint() stores the assembly's map key in DefaultValue; this turns such a key
    // back into the EDS name.
    const QString k = a->DefaultValue.trimmed().toLower();
    if (k.startsWith(QLatin1String("assem"))) {
        const auto it = d->edsAssemblies.find(k);
        if (it != d->edsAssemblies.end())
            return it->second.name.trimmed();
    }
    // Records made from a parameter are copies, so they cannot be traced to their assembly by
    // address. Six fields are compared instead, and the first assembly whose parameter agrees in
    // all of them wins.
    for (const auto &entry : d->edsAssemblies) {
        const QString r = entry.second.memberRef.trimmed().toLower();
        if (!r.startsWith(QLatin1String("param")))
            continue;
        const auto p = d->edsParams.find(r);
        if (p == d->edsParams.end())
            continue;
        const EipEdsParam &q = p->second;
        if (q.Name == a->Name && q.DataType == a->DataType && q.DefaultValue == a->DefaultValue
            && q.SizeBytes == a->SizeBytes && q.HelpString == a->HelpString && q.Descriptor == a->Descriptor)
            return entry.second.name.trimmed();
    }
    // What remains is the record's own name. A comma marks a list of member names, as
    // eipStoreDataSetRows() writes, and so no assembly name.
    const QString name = a->Name.trimmed();
    return name.contains(',') ? QString() : name;
}

int eipAssemblyInstance(const EipDeviceItem *device, const QString &name)
{
    if (!device || name.trimmed().isEmpty())
        return 0;
    for (const auto &entry : device->edsAssemblies)
        if (entry.second.name == name)
            return entry.second.number;
    return 0;
}

void eipSetConnectionPoint(const EipDeviceItem *device, EipConnection &connection, bool output, const QString &name)
{
    std::unique_ptr<EipEdsParam> &slot = output ? connection.o2tAssembly : connection.t2oAssembly;
    if (!device || name.trimmed().isEmpty()) {
        slot.reset();
        return;
    }
    // The record gets the map key, not the name. A name no assembly bears leaves the slot as it
    // was, and the path is not touched here.
    for (const auto &entry : device->edsAssemblies) {
        if (entry.second.name != name)
            continue;
        slot = std::make_unique<EipEdsParam>();
        slot->DefaultValue = entry.first;
        return;
    }
}

void eipUpdateConnectionPath(const EipDeviceItem *device, EipConnection &connection, bool o2tChanged,
                             bool t2oChanged)
{
    const int instances[2] = {eipAssemblyInstance(device, eipAssemblyNameOf(device, connection.o2tAssembly.get())),
                              eipAssemblyInstance(device, eipAssemblyNameOf(device, connection.t2oAssembly.get()))};
    EipConnectionPath path;
    // In a readable path, directions not marked as changed keep their entry. With instances 100
    // and 101 in the path and only o2t changed to an assembly numbered 150, the result has 150 and
    // 101.
    if (EipUtils::parseConnectionPath(connection.path, path)) {
        const bool changed[2] = {o2tChanged, t2oChanged};
        EipPathEntry *entries[2] = {&path.o2t, &path.t2o};
        bool *present[2] = {&path.hasO2t, &path.hasT2o};
        for (int d = 0; d < 2; ++d) {
            if (!changed[d])
                continue;
            EipPathEntry &e = *entries[d];
            if (!*present[d]) {
                e = {4, 0, 3};
                *present[d] = true;
            }
            // Zero counts as unset. Class 4 is the CIP Assembly object and attribute 3 its data;
            // other values already there are kept.
            if (e.classId == 0)
                e.classId = 4;
            if (e.attributeId == 0)
                e.attributeId = 3;
            if (instances[d] > 0)
                e.id = quint32(instances[d]);
        }
    } else {
        // An unreadable path is replaced as a whole, so both entries are filled whatever the flags
        // say, with 0 for an unknown instance. qMax() keeps a negative number from wrapping to a
        // huge unsigned one.
        path = EipConnectionPath();
        path.o2t = {4, quint32(qMax(0, instances[0])), 3};
        path.t2o = {4, quint32(qMax(0, instances[1])), 3};
    }
    connection.path = EipUtils::pathBytesToText(EipUtils::buildConnectionPath(path));
}

std::unique_ptr<EipEdsParam> eipAssemblyRecordByName(const EipDeviceItem *device, const QString &name)
{
    return assemblyByName(name, device);
}

bool eipAiHasAssemblyName(const EipDeviceItem *device, const QString &name)
{
    if (!device)
        return false;
    for (const auto &entry : device->edsAssemblies)
        if (entry.second.name == name)
            return true;
    return false;
}

bool eipAiSetConnectionAssemblies(const EipDeviceItem *device, EipConnection &connection, const QString &o2tName,
                                  const QString &t2oName, QString *code, QString *message)
{
    const QString names[2] = {o2tName, t2oName};
    const char *unknown[2] = {"o2t_assembly_name was not found in the EDS", "t2o_assembly_name was not found in the EDS"};
    // Both names are checked before anything is written, so a bad second name cannot leave the
    // first one applied.
    for (int d = 0; d < 2; ++d) {
        if (!names[d].trimmed().isEmpty() && !eipAiHasAssemblyName(device, names[d])) {
            set(code, QStringLiteral("invalid_param"));
            set(message, QLatin1String(unknown[d]));
            return false;
        }
    }
    // Worked out before the slots are overwritten: clearing an existing assembly is a change too,
    // and afterwards no trace of it would be left.
    const bool o2tChanged = !o2tName.isEmpty() || connection.o2tAssembly;
    const bool t2oChanged = !t2oName.isEmpty() || connection.t2oAssembly;
    connection.o2tAssembly = eipAssemblyRecordByName(device, o2tName);
    connection.t2oAssembly = eipAssemblyRecordByName(device, t2oName);
    eipUpdateConnectionPath(device, connection, o2tChanged, t2oChanged);
    return true;
}

bool eipAiSetConnectionSizes(const EipDeviceItem *device, EipConnection &connection, bool o2tGiven, int o2tSize,
                             bool t2oGiven, int t2oSize, QString *code, QString *message)
{
    if (device && device->fixIO && (o2tGiven || t2oGiven)) {
        set(code, QStringLiteral("invalid_param"));
        set(message, QStringLiteral("o2t_size/t2o_size are locked when fix_io is true"));
        return false;
    }
    // The flag, not the value, says whether a size was given, so 0 can be stored.
    if (o2tGiven)
        connection.o2tSize = o2tSize;
    if (t2oGiven)
        connection.t2oSize = t2oSize;
    return true;
}
