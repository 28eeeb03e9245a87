#include "ToolCatalogUtil.h"

#include <agent/tools/ToolUtil.h>

#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <project/UserVariableFrameLookup.h>

#include <QCoreApplication>

namespace ToolCatalogUtil {

namespace {

bool holds(const QJsonArray &paths, const QString &path)
{
    return std::any_of(paths.begin(), paths.end(), [&](const QJsonValue &value) {
        return value.toString().compare(path, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QJsonObject workspaceResult(ProjectMag *project, const QString &keyword, const QString &plcName)
{
    QJsonObject result{
        {QStringLiteral("ok"), true},
        {QStringLiteral("keyword"), keyword},
        {QStringLiteral("container"), QStringLiteral("plc_workspace")},
        {QStringLiteral("plc"), plcName},
        {QStringLiteral("summary"), workspaceSummary(project, plcName)},
        {QStringLiteral("hint"),
         QCoreApplication::translate("ToolCatalogUtil",
                                     "PLC name is a path prefix, not a catalog symbol. Full path tree: "
                                     "Glob({\"path\":\"%1\"}).")
             .arg(plcName)},
        {QStringLiteral("suggested_call"),
         QJsonObject{{QStringLiteral("tool"), QStringLiteral("Glob")},
                     {QStringLiteral("arguments"), QJsonObject{{QStringLiteral("path"), plcName}}}}}};
    setMatchMode(result);
    return result;
}

QJsonObject workspaceSummary(ProjectMag *project, const QString &plcName)
{
    const QString prefix = plcName + QLatin1Char('/');
    QJsonArray fb, fc, sub, irq, userVarTabs, containers;
    QString mainPath, hardwarePath, userVariableRoot;
    for (const QString &rawPath : ToolUtil::allFramePaths(project)) {
        const QString path = ToolUtil::normalizePath(rawPath);
        if (path.isEmpty() || !path.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (path.contains(QLatin1String("User variable/"), Qt::CaseInsensitive)) {
            userVarTabs.append(path);
            continue;
        }
        const QString kind = ToolUtil::pathKind(path, QStringLiteral("program"));
        if (kind == QLatin1String("fb"))
            fb.append(path);
        else if (kind == QLatin1String("fc"))
            fc.append(path);
        else if (kind == QLatin1String("sub"))
            sub.append(path);
        else if (kind == QLatin1String("irq") || kind == QLatin1String("irq_shadow"))
            irq.append(path);
        else if (kind == QLatin1String("main"))
            mainPath = path;
        else if (kind == QLatin1String("hardware"))
            hardwarePath = path;
    }
    if (const PLC_Project *plc = project ? project->findPlc(plcName) : nullptr) {
        for (SubsManager *manager : {plc->getSubPrograms(), plc->getFBs(), plc->getFCs(), plc->getInterrupts()})
            addContainerPath(containers, manager);
        Framebase *frame = findUserVariableFrame(plc);
        if (const auto *tables = dynamic_cast<const UserVarTabAccess *>(frame)) {
            userVariableRoot = ToolUtil::normalizePath(frame->fullPath(true));
            for (const QString &rawPath : tables->listUserVarTabCanonicalPaths()) {
                const QString path = ToolUtil::normalizePath(rawPath);
                if (!path.isEmpty() && !holds(userVarTabs, path))
                    userVarTabs.append(path);
            }
        }
    }
    QJsonObject summary{{QStringLiteral("fb"), fb},
                        {QStringLiteral("fc"), fc},
                        {QStringLiteral("sub"), sub},
                        {QStringLiteral("irq"), irq},
                        {QStringLiteral("user_var_tabs"), userVarTabs},
                        {QStringLiteral("containers"), containers}};
    const std::pair<const char *, QString> singles[] = {
        {"main", mainPath}, {"hardwareconfig", hardwarePath}, {"user_variable_root", userVariableRoot}};
    for (const auto &single : singles) {
        if (!single.second.isEmpty())
            summary.insert(QLatin1String(single.first), single.second);
    }
    return summary;
}

void addContainerPath(QJsonArray &paths, const SubsManager *manager)
{
    if (!manager)
        return;
    const QString prefix = ToolUtil::normalizePath(manager->pathPrefix());
    if (!prefix.isEmpty() && !holds(paths, prefix))
        paths.append(prefix);
}

} // namespace ToolCatalogUtil
