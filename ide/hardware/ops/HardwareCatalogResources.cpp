/*
 * Answers catalogue names about hardware with a text, for modules as compact JSON.
 * hardwareCatalogResource tries the I/O-kind names, the Modbus queries, a single module and the
 * module list in that order, and returns false when none claims the name. Two parsers turn a name
 * into PLC, slot, module and channel; two resource functions then pick the PLC and read the
 * catalogue. Errors such as a missing project are also returned as text, so true means that the
 * name was recognised, not that the lookup succeeded.
 */
#include "HardwareCatalogResources.h"

#include <agent/base/AiOutcome.h>
#include <agent/base/IoKindCatalog.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/rack/Module.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QJsonDocument>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareConfigOps", text);
}

QString compactText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject noProject()
{
    return AiOutcome::failure(QStringLiteral("no_project_opened"), tr("No project opened")).toJson();
}

// An unknown name falls back to the first PLC just as an empty one does. A project without PLCs
// gives null, which both callers turn into "plc_not_found".
PLC_Project *choosePlc(const ProjectMag *project, const QString &name)
{
    if (!name.isEmpty()) {
        if (PLC_Project *plc = project->findPlc(name))
            return plc;
    }
    return project->plcs.empty() ? nullptr : project->plcs.front();
}

// Writes the value even when it returns false, 0 for text that is no number, so callers must go by
// the return value.
bool readInt(const QString &text, int minimum, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok && *value >= minimum;
}

} // namespace

bool isIoKindOntologyName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("ontology") || n == QLatin1String("hardware:io_kinds") || n == QLatin1String("plantspec:ontology");
}

// Accepts a prefix form and a path form. "hardware_module:PLC0:slot:2:3" gives PLC0, slot 2,
// channel 3, and "PLC0/hardware_module/DI16:4" gives PLC0, module DI16, channel 4. The result is
// gathered in a local and copied out only on success, so a refused name leaves the caller's
// reference as it was.
bool parseHardwareModuleName(const QString &name, HardwareModuleRef *ref)
{
    const QString text = name.trimmed();
    if (text.isEmpty() || !ref)
        return false;
    HardwareModuleRef parsed;
    QString item;
    const QLatin1String prefix("hardware_module:");
    const QLatin1String infix("/hardware_module/");
    if (text.startsWith(prefix, Qt::CaseInsensitive)) {
        const QString rest = text.mid(prefix.size()).trimmed();
        // Text before the first colon is the PLC name. Without a colon the whole rest is the item
        // and the PLC stays unnamed, which later selects the first one.
        const int colon = rest.indexOf(QLatin1Char(':'));
        if (colon >= 1) {
            parsed.plcName = rest.left(colon).trimmed();
            item = rest.mid(colon + 1);
        } else {
            item = rest;
        }
    } else {
        const int at = text.indexOf(infix, 0, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        parsed.plcName = text.left(at).trimmed();
        item = text.mid(at + infix.size()).trimmed();
    }
    const QStringList parts = item.split(QLatin1Char(':'));
    // Slots may be 0, channels start at 1. A bad number refuses the whole name instead of letting
    // "slot" pass as a module name.
    if (parts.size() >= 2 && parts.first().compare(QLatin1String("slot"), Qt::CaseInsensitive) == 0) {
        if (!readInt(parts.at(1), 0, &parsed.slot))
            return false;
        if (parts.size() >= 3 && !readInt(parts.at(2), 1, &parsed.channel))
            return false;
        *ref = parsed;
        return true;
    }
    // Only the last colon can split off a channel, and only before a number of at least 1. Item
    // "A:B:2" gives module "A:B" and channel 2, while "A:B" stays whole as a module name.
    const int last = item.lastIndexOf(QLatin1Char(':'));
    int channel = 0;
    if (last > 0 && readInt(item.mid(last + 1), 1, &channel)) {
        parsed.moduleName = item.left(last).trimmed();
        parsed.channel = channel;
    } else {
        parsed.moduleName = item.trimmed();
    }
    if (parsed.moduleName.isEmpty())
        return false;
    *ref = parsed;
    return true;
}

// The bare word is valid and leaves the PLC name empty, which choosePlc answers with the first
// PLC. The output pointer may be null when only the match matters.
bool parseHardwareModulesName(const QString &name, QString *plcName)
{
    const QString text = name.trimmed();
    QString plc;
    const QLatin1String prefix("hardware_modules:");
    const QLatin1String suffix("/hardware_modules");
    if (text.compare(QLatin1String("hardware_modules"), Qt::CaseInsensitive) == 0)
        plc.clear();
    else if (text.startsWith(prefix, Qt::CaseInsensitive))
        plc = text.mid(prefix.size()).trimmed();
    else if (text.endsWith(suffix, Qt::CaseInsensitive))
        plc = text.left(text.size() - suffix.size()).trimmed();
    else
        return false;
    if (plcName)
        *plcName = plc;
    return true;
}

// Finds the module name in one of three ways: a negative slot means the reference names it, slot 0
// takes the PLC's type, and a higher slot asks the installed rack.
QString hardwareModuleResource(const ProjectMag *project, const QString &keyword, const HardwareModuleRef &ref)
{
    if (!project)
        return compactText(noProject());
    PLC_Project *plc = choosePlc(project, ref.plcName);
    if (!plc)
        return compactText(AiOutcome::failure(QStringLiteral("plc_not_found"),
                                              tr("No PLC project available for hardware module detail"))
                               .toJson());
    QString module;
    if (ref.slot < 0) {
        module = ref.moduleName;
    } else if (ref.slot == 0) {
        module = plc->type;
    } else if (auto *frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame(QStringLiteral("Hardwareconfig")))) {
        // The CPU module or the slot's frame may be missing. The name then stays empty and the
        // check below reports the slot as unavailable.
        const ModuleFrame *at = frame->cpuModule() ? frame->cpuModule()->frameAtSlot(ref.slot) : nullptr;
        if (at && at->kind == 1)
            module = at->name;
    }
    // One check covers both failures; the sign of the slot tells whether a name was missing or the
    // slot had no module.
    if (module.trimmed().isEmpty()) {
        const bool named = ref.slot < 0;
        QJsonObject failure =
            AiOutcome::failure(QLatin1String(named ? "module_name_required" : "slot_unavailable"),
                               named ? tr("Module name is required")
                                     : tr("Slot %1 has no installed module").arg(ref.slot),
                               tr("Use ListCatalog(name=\"hardware_module:%1:<coupler name>\") or slot:N").arg(plc->name))
                .toJson();
        failure.insert("name", keyword);
        return compactText(failure);
    }
    QJsonObject result = HardwareCatalogUtil::moduleDetail(plc, module, ref.channel);
    result.insert("keyword", keyword);
    if (result.value("ok").toBool() && ref.slot >= 0)
        result.insert("slot", ref.slot);
    return compactText(result);
}

QString hardwareModulesResource(const ProjectMag *project, const QString &keyword, const QString &plcName)
{
    if (!project)
        return compactText(noProject());
    PLC_Project *plc = choosePlc(project, plcName);
    if (!plc)
        return compactText(AiOutcome::failure(QStringLiteral("plc_not_found"),
                                              tr("No PLC project available for hardware module catalog"),
                                              tr("Use ListCatalog(name=\"hardware_modules:PLC0\")"))
                               .toJson());
    QJsonObject list = HardwareCatalogUtil::listModules(plc);
    // A failed listing goes back with its own error, and only the keyword is added.
    if (!list.value("ok").toBool()) {
        list.insert("keyword", keyword);
        return compactText(list);
    }
    QJsonArray modules;
    for (const QJsonValue &value : list.value("modules").toArray()) {
        const QJsonObject module = value.toObject();
        modules.append(QJsonObject{{"name", module.value("name")}, {"text", module.value("text")}, {"channels", module.value("channels")}});
    }
    return compactText({{"ok", true}, {"keyword", keyword}, {"count", modules.size()}, {"modules", modules}});
}

// The text is set only when the name is recognised; on false it is left unchanged, so the caller
// can try other sources.
bool hardwareCatalogResource(const ProjectMag *project, const QString &name, QString *text)
{
    if (!text)
        return false;
    if (isIoKindOntologyName(name)) {
        *text = IoKindCatalog::instance().keywordSearchText(name.trimmed());
        return true;
    }
    // The Modbus configuration owns its catalogue names and their answers.
    if (ModbusConfigOps::isModbusQuery(name)) {
        *text = ModbusConfigOps::lookup(project, name);
        return true;
    }
    HardwareModuleRef ref;
    if (parseHardwareModuleName(name, &ref)) {
        *text = hardwareModuleResource(project, name, ref);
        return true;
    }
    QString plc;
    // The two parsers do not compete: the "s" before the colon makes the single-module parser
    // refuse "hardware_modules:PLC0", so the name arrives here.
    if (parseHardwareModulesName(name, &plc)) {
        *text = hardwareModulesResource(project, name, plc);
        return true;
    }
    return false;
}
