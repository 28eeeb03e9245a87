#pragma once

#include "CommandAction.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class FBVarMonitorForm;
class PLC_Project;
class ProgramEditorFrame;
class ToolContext;

// What a diagnosis action reads: the open instance monitor (or none), the
// program editor frame whose editor and variables serve it, and where it sits.
struct DebugModuleTarget
{
    FBVarMonitorForm *varMonitor = nullptr;
    ProgramEditorFrame *editorFrame = nullptr;
    QString modulePath;
    QString callPath;
    QString pouKind;
};

// The diagnosis actions of the Command tool: the running PLC examined, never
// started, stopped or connected; their texts use the context "DebugDiagnosisActions".
namespace DebugDiagnosisActions {

void registerDiagnosisActions(CommandActionRegistry &registry);

QJsonObject actionErrorObject(const QString &action, const QString &code, const QString &message,
                              const QString &hint = QString());
// Null with the failure filled when "plc_name" names no PLC or is needed.
PLC_Project *resolveTargetPlc(ToolContext *context, const QString &action, const QJsonObject &arguments,
                              QJsonObject *failure);
// "mode" trimmed and lower-cased, empty meaning "propose"; false with the failure for any other word.
bool readProposeOrApply(const QString &action, const QJsonObject &arguments, QString *mode, QJsonObject *failure);
bool isMainModulePath(const PLC_Project *plc, const QString &path);
// The names of a call path joined by " > ", blanks and empty pieces dropped.
QString normalizeCallPath(const QString &text);
QJsonArray listCallPaths(const PLC_Project *plc, const QString &moduleFilter, bool *truncated);
QList<FBVarMonitorForm *> findOpenVarMonitors(const PLC_Project *plc, const QString &moduleFilter,
                                              const QString &callPathFilter);
bool resolveDebugModule(PLC_Project *plc, const QString &action, const QString &modulePath, const QString &callPath,
                        DebugModuleTarget *target, QJsonObject *failure);

std::unique_ptr<CommandAction> makeDebugSnapshotAction();
std::unique_ptr<CommandAction> makeProposeBreakpointAction();
std::unique_ptr<CommandAction> makeProposeForceAction();
std::unique_ptr<CommandAction> makeSubmitDiagnosisReportAction();

} // namespace DebugDiagnosisActions
