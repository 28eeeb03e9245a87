#pragma once

#include <QString>
#include <QStringList>

class ProjectMag;
class ToolContext;

// The PLCs of the open project that run: "idle", "simulation", "online" or "mixed".
struct RuntimeLock
{
    bool locked = false;
    QString environment = QStringLiteral("idle");
    QStringList simulationPlcs;
    QStringList onlinePlcs;
};

// Whether offering to start or stop a runtime fits the PLC's state.
struct RuntimeOfferState
{
    bool mismatch = false;
    QString targetEnvironment = QStringLiteral("idle");
    QString lockEnvironment = QStringLiteral("idle");
    bool projectLocked = false;
};

namespace ToolUtil {

// Trimmed, lower-cased, every "_" and blank removed.
QString looseKey(const QString &text);
// The context's own project, else the one found above its owner; null when none is open.
ProjectMag *projectMag(const ToolContext *context);
RuntimeLock projectRuntimeLock(const ToolContext *context);
// The "project_locked_by_runtime" object while a PLC runs; empty otherwise.
QString projectLockError(const ToolContext *context);
RuntimeOfferState runtimeOfferState(const ToolContext *context, const QString &plcName, const QStringList &modes);

} // namespace ToolUtil
