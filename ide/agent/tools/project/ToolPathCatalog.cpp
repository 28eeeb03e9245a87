#include "ToolPathCatalog.h"

#include <agent/tools/ToolUtil.h>

#include <agent/AgentV2Util.h>
#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>
#include <project/UserVariableFrameLookup.h>

#include <QCoreApplication>

#include <algorithm>

namespace ToolPathCatalog {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ToolPathCatalog", text);
}

QString nameRule()
{
    return tr("Name: ASCII letters, digits, underscore only; no Chinese.");
}

QString hardwareHint()
{
    return QCoreApplication::translate(
        "HardwareconfigAi",
        "Read(\"PLC0/Hardwareconfig\") then Write(mode=propose) with requirements[] (optional modules[]); IDE opens "
        "HardwareConfigProposalDialog in runBeforeTool hook before apply. Do not paste Read slots.");
}

QString typeContainerHint(const char *container)
{
    return tr("Read/Write GLOBAL/%1/<TypeName> (ST body); batch Read this container for all TYPE...END_TYPE; batch "
              "Write multiple TYPE Name : ... END_TYPE (enums and structs may be mixed — engine routes by declaration "
              "kind; or one IEC TYPE with several Name : ...; decls). %2")
        .arg(QLatin1String(container), nameRule());
}

QList<SubsManager *> blockManagers(const PLC_Project *plc)
{
    return {plc->getSubPrograms(), plc->getFBs(), plc->getFCs(), plc->getInterrupts()};
}

PLC_Project *plcWithHmi(const ProjectMag *project, const QString &name)
{
    for (PLC_Project *plc : project->plcs) {
        if (plc->name.compare(name, Qt::CaseInsensitive) == 0 && isFrameOfClass(plc->hmiFrame(), "HmiManagerFrame"))
            return plc;
    }
    return nullptr;
}

bool hmiRootExists(const ProjectMag *project, const AgentV2Util::HmiPathInfo &info)
{
    if (info.rootForm == 1)
        return plcWithHmi(project, info.root) != nullptr;
    return project->findHmiDevice(info.root) != nullptr;
}

bool equalsContainer(const Framebase *frame, const QString &path)
{
    return frame && ToolUtil::normalizePath(frame->fullPath(true)).compare(path, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList directoryPaths(const ProjectMag *project)
{
    QStringList paths;
    if (!project)
        return paths;
    auto add = [&paths](const QString &raw) {
        const QString path = ToolUtil::normalizePath(raw);
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    };
    add(QStringLiteral("GLOBAL"));
    for (SubsManager *manager : {project->globalSubs, project->globalFBs, project->globalFCs, project->globalInterrupts})
        if (manager)
            add(manager->pathPrefix());
    for (Framebase *form : {project->enumForm, project->structForm})
        if (form)
            add(form->fullPath(true));
    for (PLC_Project *plc : project->plcs) {
        add(plc->name);
        for (SubsManager *manager : blockManagers(plc))
            if (manager)
                add(manager->pathPrefix());
        if (Framebase *userVars = findUserVariableFrame(plc))
            add(userVars->fullPath(true));
        add(plc->name + QStringLiteral("/Main"));
        if (Framebase *hardware = plc->findSimpleFrame(QStringLiteral("Hardwareconfig")))
            add(hardware->fullPath(true));
        if (isFrameOfClass(plc->hmiFrame(), "HmiManagerFrame")) {
            add(plc->name + QStringLiteral("/HMI"));
            add(plc->name + QStringLiteral("/HMI/screens"));
        }
    }
    for (HmiDevice *device : project->hmiDevices) {
        add(device->name);
        add(device->name + QStringLiteral("/screens"));
    }
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return paths;
}

QJsonArray directoryCatalog(const ProjectMag *project)
{
    QJsonArray catalog;
    for (const QString &path : directoryPaths(project)) {
        QJsonObject entry{{QStringLiteral("path"), path}, {QStringLiteral("type"), QStringLiteral("dir")}};
        describePath(entry, project, path);
        catalog.append(entry);
    }
    return catalog;
}

void setEntryInfo(QJsonObject &entry, const QString &kind, bool readable, bool writable, const QString &moduleName,
                  const QString &hint)
{
    if (!kind.isEmpty())
        entry.insert(QStringLiteral("kind"), kind);
    entry.insert(QStringLiteral("readable"), readable);
    entry.insert(QStringLiteral("writable"), writable);
    if (!moduleName.isEmpty())
        entry.insert(QStringLiteral("module_name"), moduleName);
    if (!hint.isEmpty())
        entry.insert(QStringLiteral("hint"), hint);
}

void setKindAndHint(QJsonObject &entry, const QString &kind, const QString &hint)
{
    entry.insert(QStringLiteral("kind"), kind);
    if (!hint.isEmpty())
        entry.insert(QStringLiteral("hint"), hint);
}

void describePath(QJsonObject &entry, const ProjectMag *project, const QString &rawPath)
{
    const QString path = rawPath.trimmed();
    if (path.isEmpty() || !project)
        return;
    if (isIrqShadowPath(path)) {
        Shadow *shadow = nullptr;
        for (PLC_Project *plc : project->plcs) {
            if (plc->shadowManager() && (shadow = plc->shadowManager()->findShadow(path)))
                break;
        }
        setEntryInfo(entry, QStringLiteral("irq_shadow"), true, false,
                     moduleName(project, path, QStringLiteral("irq_shadow")), QString());
        if (shadow) {
            if (!shadow->referencedPath().isEmpty())
                entry.insert(QStringLiteral("src_path"), shadow->referencedPath());
            entry.insert(QStringLiteral("irq_id"), int(shadow->irqId()));
        }
        return;
    }
    Framebase *frame = project->findFrameByFullPath(path);
    if (isFrameOfClass(frame, "Hardwareconfig")) {
        setEntryInfo(entry, QStringLiteral("hardware"), true, true, QString(), hardwareHint());
        return;
    }
    if (ModbusConfigOps::isLeafPath(path) || isFrameOfClass(frame, "ModbusConfig")
        || isFrameOfClass(frame, "ModbusSlaveConfig")) {
        setEntryInfo(entry, QStringLiteral("modbus"), true, true, QString(), ModbusConfigOps::pathHint());
        return;
    }
    if (describeHmiPath(entry, project, path))
        return;
    bool container = equalsContainer(project->enumForm, path) || equalsContainer(project->structForm, path);
    for (PLC_Project *plc : project->plcs)
        container = container || equalsContainer(findUserVariableFrame(plc), path);
    const QString type = entry.value(QStringLiteral("type")).toString();
    if (container) {
        entry.insert(QStringLiteral("type"), QStringLiteral("dir"));
        describeDirectory(entry, project, path);
        return;
    }
    if (type == QLatin1String("dir")) {
        describeDirectory(entry, project, path);
        return;
    }
    if (type != QLatin1String("file"))
        return;
    const QString kind = fileKind(project, path);
    setEntryInfo(entry, kind == QLatin1String("unknown") ? QString() : kind, true, true,
                 moduleName(project, path, kind), QString());
    if (kind == QLatin1String("user_enum") || kind == QLatin1String("user_struct")) {
        if (isEmptyUserType(path, project->enumForm) || isEmptyUserType(path, project->structForm))
            entry.insert(QStringLiteral("empty"), true);
    }
}

bool describeHmiPath(QJsonObject &entry, const ProjectMag *project, const QString &path)
{
    const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(path);
    if (!project || info.kind == 0 || info.root.isEmpty() || !hmiRootExists(project, info))
        return false;
    const int kind = info.kind;
    const bool folder = kind == 1 || kind == 3 || kind == 5 || kind == 7 || kind == 21;
    entry.insert(QStringLiteral("type"), folder ? QStringLiteral("dir") : QStringLiteral("file"));
    if (folder) {
        setKindAndHint(entry, QStringLiteral("hmi_dir"), hmiSectionHint(kind));
        return true;
    }
    const QString module = (kind == 4 || kind == 6 || kind == 8) ? info.item : kind == 22 ? info.resource : QString();
    setEntryInfo(entry, QStringLiteral("hmi"), true, true, module, hmiSectionHint(kind));
    return true;
}

QString directoryKind(const QString &path, const ProjectMag *project)
{
    const QString last = ToolUtil::lastSegment(path).toUpper();
    if (last == QLatin1String("FB"))
        return QStringLiteral("fb");
    if (last == QLatin1String("FC"))
        return QStringLiteral("fc");
    if (last == QLatin1String("SUB"))
        return QStringLiteral("sub");
    if (last == QLatin1String("IRQC") || last == QLatin1String("IRQC_SHANDOW"))
        return QStringLiteral("irq");
    if (last == QLatin1String("HMI"))
        return QStringLiteral("hmi");
    if (last == QLatin1String("SCREENS") || last == QLatin1String("TEMPLATES") || last == QLatin1String("DIALOGS")) {
        const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(path);
        const bool section = info.kind == 3 || info.kind == 5 || info.kind == 7;
        if (section && (info.rootForm == 1 || (project && project->findHmiDevice(info.root))))
            return QStringLiteral("hmi");
    }
    return QString();
}

QString directoryDescription(const QString &folderKind)
{
    if (folderKind == QLatin1String("fb"))
        return tr("Stores Function Block programs");
    if (folderKind == QLatin1String("fc"))
        return tr("Stores Function programs");
    if (folderKind == QLatin1String("sub"))
        return tr("Stores Subroutine programs");
    if (folderKind == QLatin1String("irq"))
        return tr("Stores Interrupt programs");
    if (folderKind == QLatin1String("hmi"))
        return tr("Stores HMI screens");
    return tr("Stores program modules");
}

void describeDirectory(QJsonObject &entry, const ProjectMag *project, const QString &path)
{
    const QString kind = directoryKind(path, project);
    if (!kind.isEmpty()) {
        const QString description = directoryDescription(kind);
        if (kind == QLatin1String("hmi")) {
            const bool screens = ToolUtil::lastSegment(path).compare(QLatin1String("screens"), Qt::CaseInsensitive) == 0;
            setKindAndHint(entry, kind + QStringLiteral("_dir"),
                           tr("%1. Write at %2/<ScreenId> (or %2/screens/<ScreenId> if this is PLC_x/HMI or a "
                              "standalone HMI device root). %3")
                               .arg(description, screens ? path : path + QStringLiteral("/screens"), nameRule()));
        } else {
            setKindAndHint(entry, kind + QStringLiteral("_dir"),
                           tr("%1. Write at %2/<ModuleName>. %3").arg(description, path, nameRule()));
        }
        return;
    }
    const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(path);
    if (info.kind == 1 && project && project->findHmiDevice(info.root)) {
        setKindAndHint(entry, QStringLiteral("hmi_dir"),
                       tr("Stores HMI screens. Write at %1/screens/<ScreenId>. %2").arg(path, nameRule()));
        return;
    }
    const QString last = ToolUtil::lastSegment(path);
    if (last.compare(QLatin1String("User variable"), Qt::CaseInsensitive) == 0) {
        setKindAndHint(entry, QStringLiteral("user_var"), tr("Write tab at %1/<TabName>; Write ST VAR.").arg(path));
    } else if (last.compare(QLatin1String("UserEnumForm"), Qt::CaseInsensitive) == 0) {
        setKindAndHint(entry, QStringLiteral("user_enum"), typeContainerHint("UserEnumForm"));
    } else if (last.compare(QLatin1String("UserStructForm"), Qt::CaseInsensitive) == 0) {
        setKindAndHint(entry, QStringLiteral("user_struct"), typeContainerHint("UserStructForm"));
    } else if (path.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0) {
        setKindAndHint(entry, QStringLiteral("global_root"),
                       tr("Types: Write GLOBAL/UserEnumForm/<Name> or GLOBAL/UserStructForm/<Name>. Variables: "
                          "%1/User variable/<TabName>. Modules: %1/FB|FC|SUB/<Name>.")
                           .arg(ToolUtil::firstPlcName(project)));
    } else if (path.startsWith(QLatin1String("GLOBAL/"), Qt::CaseInsensitive)) {
        setKindAndHint(entry, QStringLiteral("global_child"),
                       tr("Write types under UserEnumForm/UserStructForm/<Name>; Write modules under "
                          "GLOBAL/FB|FC|SUB|IRQC/<Name>."));
    }
}

QString hmiSectionHint(int kind)
{
    switch (kind) {
    case 1: return tr("HMI root for this PLC or device. Read for summary; edit manifest at …/index and other child paths from Glob.");
    case 2: return tr("HMI manifest (startupScreenId, themeId, optional business arrays). Do not add screens[] here — Write …/screens/<ScreenId> for new pages.");
    case 3: return tr("Operator pages (kind=page). Write …/screens/<ScreenId> for each page.");
    case 4:
    case 6:
    case 8: return tr("One HMI document JSON. Read returns an element index; Upsert widgets by id. Use ListHmiCatalog(kind=component) for widget types.");
    case 5: return tr("Template shells (kind=template). Write …/templates/<ScreenId> for each template.");
    case 7: return tr("Popup dialogs (kind=popup). Write …/dialogs/<ScreenId> for each dialog.");
    case 9: return tr("Alarm definitions leaf. Prefer Upsert to merge by id; Write replaces this leaf.");
    case 10: return tr("Recipe definitions leaf. Prefer Upsert to merge by id; Write replaces this leaf.");
    case 11: return tr("Trend configuration leaf. Prefer Upsert to merge by id; Write replaces this leaf.");
    case 12: return tr("Navigation structure leaf. Prefer Upsert; Write replaces this leaf.");
    case 13: return tr("HMI user accounts leaf. Prefer Upsert; Write replaces this leaf.");
    case 14: return tr("HMI settings leaf. Prefer Upsert; Write replaces this leaf.");
    case 15: return tr("Runtime defaults leaf (device size, language, template). Prefer Upsert; Write replaces this leaf.");
    case 16: return tr("Tag dictionary. tags[] need id. Soft tags omit connectionId. Device tags set connectionId plus address from ListHmiCatalog(kind=addressSchema). Prefer Upsert; Write replaces this leaf.");
    case 17: return tr("Script library. scripts[] need id and source. Prefer Upsert; Write replaces all scripts.");
    case 18: return tr("Tasks referencing scriptId (onSchedule/onTagChange/onStart/onStop). Prefer Upsert; Write replaces this leaf.");
    case 19: return tr("Connections leaf. Discover drivers with ListHmiCatalog(kind=driver), then Upsert {id,driver,link,...}. Write replaces this leaf.");
    case 20: return tr("Locale strings (strings.<key>.<lang>). Prefer Upsert; Write replaces this leaf.");
    case 21: return tr("HMI image and SVG resources. Read lists files. Write, Delete, and Rename a file at …/resources/<file>.");
    case 22: return tr("One HMI resource. SVG: Read returns text, Write replaces the whole file. Photos: Write with from=file: after ViewAttachImage. Delete removes it; Rename new_name is the new file name. Widget props.src stays resources/<file>.");
    default: return QString();
    }
}

QString fileKind(const ProjectMag *project, const QString &path)
{
    if (path.contains(QLatin1String("User variable/"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("User variable:"), Qt::CaseInsensitive))
        return QStringLiteral("user_var");
    QString kind;
    if (!ToolUtil::userTypeNameFromPath(project, path, &kind).isEmpty())
        return kind;
    return ToolUtil::pathKind(path, QStringLiteral("program"));
}

QString moduleName(const ProjectMag *project, const QString &path, const QString &kind)
{
    if (kind == QLatin1String("user_var")) {
        for (const char *marker : {"User variable/", "User variable:"}) {
            const int at = path.indexOf(QLatin1String(marker), 0, Qt::CaseInsensitive);
            if (at >= 0)
                return path.mid(at + int(qstrlen(marker))).trimmed();
        }
        return QString();
    }
    const bool type = kind == QLatin1String("user_enum") || kind == QLatin1String("user_struct");
    return ToolUtil::moduleNameFromPath(project, path, type ? QStringLiteral("typedef") : QStringLiteral("program"));
}

bool isEmptyUserType(const QString &path, const Framebase *container)
{
    if (!container)
        return false;
    const QString base = ToolUtil::normalizePath(container->fullPath(true));
    if (base.isEmpty() || !path.startsWith(base + QLatin1Char('/'), Qt::CaseInsensitive))
        return false;
    const QString name = path.mid(base.size() + 1).trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    // The type forms describe a type through their AI adapter; forms without one report nothing.
    QJsonObject description;
    if (container->metaObject()->indexOfMethod("describeType(QString)") < 0
        || !QMetaObject::invokeMethod(const_cast<Framebase *>(container), "describeType", Qt::DirectConnection,
                                   Q_RETURN_ARG(QJsonObject, description), Q_ARG(QString, name))
        || description.isEmpty())
        return false;
    const auto *types = dynamic_cast<const UserTypeAccess *>(container);
    const bool enumeration = types && types->isEnumerationForm();
    return description.value(enumeration ? QStringLiteral("members") : QStringLiteral("fields")).toArray().isEmpty();
}

} // namespace ToolPathCatalog
