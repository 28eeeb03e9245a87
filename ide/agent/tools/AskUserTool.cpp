#include "AskUserTool.h"

#include "ToolJson.h"
#include "ToolNames.h"
#include "ToolUtil.h"

#include <QCoreApplication>

QString AskUserTool::name() const
{
    return ToolNames::AskUser;
}

QString AskUserTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Ask user");
}

QString AskUserTool::execute(const QJsonObject &arguments)
{
    if (!toolArgHasText(arguments, QStringLiteral("question")))
        return missingParamsError({QStringLiteral("question")},
                                  {QStringLiteral("question is the question text to ask the user")});
    const bool offerRuntime = arguments.value(QStringLiteral("offer_runtime_connect")).toBool(false);
    if (offerRuntime && arguments.value(QStringLiteral("plc_name")).toString().trimmed().isEmpty())
        return missingParamsError({QStringLiteral("plc_name")},
                                  {QStringLiteral("plc_name is required when offer_runtime_connect is true")});
    if (arguments.value(QStringLiteral("offer_hmi_simulate")).toBool(false)
        && arguments.value(QStringLiteral("hmi_root")).toString().trimmed().isEmpty())
        return missingParamsError({QStringLiteral("hmi_root")},
                                  {QStringLiteral("hmi_root is required when offer_hmi_simulate is true")});
    if (offerRuntime) {
        const QString mismatch = checkRuntimeOffer(arguments);
        if (!mismatch.isEmpty())
            return mismatch;
    }
    return compactJson(QJsonObject{{QStringLiteral("status"), QStringLiteral("waiting_user_input")},
                                   {QStringLiteral("note"), QStringLiteral("ask_user is handled by AgentLoop.")}});
}

QString AskUserTool::checkRuntimeOffer(const QJsonObject &arguments) const
{
    QStringList modes;
    for (const QJsonValue &mode : arguments.value(QStringLiteral("modes")).toArray()) {
        const QString text = mode.toString().trimmed();
        if (!text.isEmpty())
            modes.append(text);
    }
    const QString plcName = arguments.value(QStringLiteral("plc_name")).toString().trimmed();
    const RuntimeOfferState state = ToolUtil::runtimeOfferState(context(), plcName, modes);
    if (!state.mismatch)
        return QString();
    const bool running = state.targetEnvironment != QLatin1String("idle") || state.projectLocked;
    const QString message = running
        ? QCoreApplication::translate("AskUserTool", "Runtime state mismatch: PLC \"%1\" is already in %2, so starting "
                                                     "simulation or connecting online again is not applicable.")
              .arg(plcName, state.targetEnvironment)
        : QCoreApplication::translate("AskUserTool", "Runtime state mismatch: PLC \"%1\" is idle and project edits are "
                                                     "not locked, so there is no simulation or online session to stop.")
              .arg(plcName);
    const QString hint = running
        ? QCoreApplication::translate("AskUserTool", "Do not ask the user to start simulation or connect online again. "
                                                     "Continue with the current runtime state; mutation tools re-check "
                                                     "the runtime lock before writing.")
        : QCoreApplication::translate("AskUserTool", "Do not ask the user to stop simulation or go offline now. Proceed "
                                                     "with the edit; mutation tools re-check the runtime lock and "
                                                     "return project_locked_by_runtime if the state changes.");
    QJsonObject answer = AiOutcome::failure(QStringLiteral("runtime_state_mismatch"), message, hint).toJson();
    answer.insert(QStringLiteral("plc_name"), plcName);
    answer.insert(QStringLiteral("target_environment"), state.targetEnvironment);
    answer.insert(QStringLiteral("lock_environment"), state.lockEnvironment);
    answer.insert(QStringLiteral("project_locked"), state.projectLocked);
    return compactJson(answer);
}
