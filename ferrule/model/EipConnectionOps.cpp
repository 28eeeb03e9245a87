#include "EipConnectionOps.h"

#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>
#include <ferrule/util/EipUtils.h>

#include <QStringList>
#include <QUuid>

namespace {

const QString kBlankId = QStringLiteral("blank-exclusive-owner");

EipConnectionTemplate blankTemplate()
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

void set(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

void install(EipDeviceItem *device, const QList<EipConnection> &list, int mappingMode)
{
    eipEnsureAssemblyRowIds(device, list);
    syncDeviceMapping(device->plugin, device, mappingMode);
    emit device->ioMappingTopologyChanged();
}

} // namespace

QList<EipConnectionTemplate> eipAiConnectionTemplates(const EipDeviceItem *device)
{
    QList<EipConnectionTemplate> out;
    if (!device)
        return out;
    for (int i = 0; i < device->connectionTemplates.size(); ++i) {
        const EipConnection &c = device->connectionTemplates.at(i);
        out.append({eipConnectionTemplateId(c, i), c.name, c});
    }
    if (out.isEmpty() && device->edsPath.isEmpty())
        out.append(blankTemplate());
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
    const QList<EipConnectionTemplate> all = eipAiConnectionTemplates(device);
    QList<const EipConnectionTemplate *> candidates;
    const QString id = templateId.trimmed();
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
        for (int n = 2; names.contains(unique); ++n)
            unique = QStringLiteral("%1 %2").arg(t.label).arg(n);
        copy.name = unique;
    }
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
    const QString k = a->DefaultValue.trimmed().toLower();
    if (k.startsWith(QLatin1String("assem"))) {
        const auto it = d->edsAssemblies.find(k);
        if (it != d->edsAssemblies.end())
            return it->second.name.trimmed();
    }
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
            if (e.classId == 0)
                e.classId = 4;
            if (e.attributeId == 0)
                e.attributeId = 3;
            if (instances[d] > 0)
                e.id = quint32(instances[d]);
        }
    } else {
        path = EipConnectionPath();
        path.o2t = {4, quint32(qMax(0, instances[0])), 3};
        path.t2o = {4, quint32(qMax(0, instances[1])), 3};
    }
    connection.path = EipUtils::pathBytesToText(EipUtils::buildConnectionPath(path));
}
