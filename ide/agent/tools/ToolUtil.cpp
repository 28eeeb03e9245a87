#include "ToolUtil.h"

#include "ToolContext.h"
#include "ToolJson.h"

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace ToolUtil {

namespace {

QString runtimeEnvironment(const PLC_Project *plc)
{
    switch (plc ? plc->runtimeMode() : 0) {
    case 1:
        return QStringLiteral("simulation");
    case 2:
        return QStringLiteral("online");
    default:
        return QStringLiteral("idle");
    }
}

} // namespace

QString looseKey(const QString &text)
{
    QString key = text.trimmed().toLower();
    key.remove(QLatin1Char('_'));
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('\t'));
    return key;
}

ProjectMag *projectMag(const ToolContext *context)
{
    if (!context)
        return nullptr;
    if (ProjectMag *own = context->ownProjectMag())
        return own;
    return ToolContext::findProject(context->owner());
}

RuntimeLock projectRuntimeLock(const ToolContext *context)
{
    RuntimeLock lock;
    const ProjectMag *project = projectMag(context);
    if (!project)
        return lock;
    for (const PLC_Project *plc : project->plcs) {
        const QString environment = runtimeEnvironment(plc);
        if (environment == QLatin1String("simulation"))
            lock.simulationPlcs.append(plc->name);
        else if (environment == QLatin1String("online"))
            lock.onlinePlcs.append(plc->name);
    }
    const bool simulating = !lock.simulationPlcs.isEmpty();
    const bool online = !lock.onlinePlcs.isEmpty();
    lock.locked = simulating || online;
    if (simulating && online)
        lock.environment = QStringLiteral("mixed");
    else if (simulating)
        lock.environment = QStringLiteral("simulation");
    else if (online)
        lock.environment = QStringLiteral("online");
    return lock;
}

QString projectLockError(const ToolContext *context)
{
    const RuntimeLock lock = projectRuntimeLock(context);
    if (!lock.locked)
        return QString();
    QJsonObject error = AiOutcome::failure(
                            QStringLiteral("project_locked_by_runtime"),
                            QCoreApplication::translate("ToolUtil",
                                                        "Project edits are locked while PLC runtime is active (%1).")
                                .arg(lock.environment),
                            QCoreApplication::translate(
                                "ToolUtil",
                                "Ask the user to stop the PLC runtime first: for simulation PLCs call ask_user with "
                                "offer_runtime_connect=true, plc_name and modes [\"stop_simulation\"]; online PLCs "
                                "must be taken offline by the user. Retry the edit when the project is idle."))
                            .toJson();
    error.insert(QStringLiteral("environment"), lock.environment);
    error.insert(QStringLiteral("simulation_plcs"), QJsonArray::fromStringList(lock.simulationPlcs));
    error.insert(QStringLiteral("online_plcs"), QJsonArray::fromStringList(lock.onlinePlcs));
    return compactJson(error);
}

RuntimeOfferState runtimeOfferState(const ToolContext *context, const QString &plcName, const QStringList &modes)
{
    RuntimeOfferState state;
    bool stop = false;
    bool start = false;
    for (const QString &mode : modes) {
        const QString m = mode.trimmed().toLower();
        stop = stop || m == QLatin1String("stop_simulation") || m == QLatin1String("go_offline");
        start = start || m == QLatin1String("simulation") || m == QLatin1String("online");
    }
    const ProjectMag *project = projectMag(context);
    if (!(stop || start) || !project)
        return state;
    const RuntimeLock lock = projectRuntimeLock(context);
    state.projectLocked = lock.locked;
    state.lockEnvironment = lock.environment;
    state.targetEnvironment = runtimeEnvironment(project->findPlc(plcName.trimmed()));
    const bool targetIdle = state.targetEnvironment == QLatin1String("idle");
    state.mismatch = (stop && targetIdle && !state.projectLocked) || (start && !targetIdle);
    return state;
}

} // namespace ToolUtil
