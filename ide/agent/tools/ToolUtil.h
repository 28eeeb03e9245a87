#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class Framebase;
class PLC_Project;
class ProjectMag;
class ToolContext;
struct ToolPathTarget;

// The PLCs of the open project that run: "idle", "simulation", "online" or "mixed".
struct RuntimeLockState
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

// A tool path as the project spells it; candidates only when ambiguous.
struct ToolPathResolution
{
    QString path;
    bool changed = false;
    bool ambiguous = false;
    QStringList candidates;
};

namespace ToolUtil {

// Trimmed, lower-cased, every "_" and blank removed.
QString looseKey(const QString &text);
bool looseNameEquals(const QString &a, const QString &b);
QString lastSegment(const QString &path);
// The project path normaliser and classifier, under the names the tools use.
QString normalizePath(const QString &path);
QString pathKind(const QString &path, const QString &hint = QString());
QString firstPlcName(const ProjectMag *project);
// The container's type name of a user type path, kind "user_enum" or "user_struct".
QString userTypeNameFromPath(const ProjectMag *project, const QString &path, QString *kind);
QString moduleNameFromPath(const ProjectMag *project, const QString &path, const QString &kind);

// The context's own project, else the one found above its owner; null when none is open.
ProjectMag *projectMag(const ToolContext *context);

// Every addressable path: the project's tool paths, then the HMI section
// paths of every PLC HMI and stand-alone device, plug-in frames in their
// display form, without repeats.
QStringList allFramePaths(const ProjectMag *project);
QString hmiPathString(const QString &root, bool standaloneDevice, int kind, const QString &screenId,
                      const QString &resource);
// "<PLC>/HMI" of every PLC with an HMI, then every stand-alone HMI device.
QStringList hmiRootPaths(const ProjectMag *project);
// The HMI frame of one of those roots, letter case ignored; null when there is none.
Framebase *hmiFrameForRoot(const ProjectMag *project, const QString &root);
// The "target_hmi_root" of the chat's last user message, trimmed; empty without a session.
QString turnTargetHmiRoot(const ToolContext *context);
QString matchPathIgnoringCase(const ProjectMag *project, const QString &path);
bool pathExistsOrIsPrefix(const ProjectMag *project, const QString &path);
// A loosely typed path resolved segment by segment to the project's own spelling.
ToolPathResolution resolvePath(const ProjectMag *project, const QString &path);
QJsonObject ambiguousPathJson(const ToolPathResolution &resolution, const QString &input);
// Empty on success, else a "tool_error: " text.
QString resolveTarget(const ProjectMag *project, const QString &path, ToolPathTarget &target);
// The frame's whole AI text; empty without a frame or when its read fails.
QString frameText(const ToolPathTarget &target);

// "idle", "simulation" or "online" by the PLC's runtime mode; "idle" without a PLC.
QString runtimeEnvironment(const PLC_Project *plc);
RuntimeLockState projectRuntimeLock(const ToolContext *context);
// The "project_locked_by_runtime" answer while a PLC runs; empty otherwise.
QString projectLockError(const ToolContext *context);
RuntimeOfferState runtimeOfferState(const ToolContext *context, const QString &plcName, const QStringList &modes);

} // namespace ToolUtil
