/*
 * Checks a diagnosis report handed in by the model, normalises it and stores it in the agent
 * session, then returns a compact JSON answer. Validation runs before the session is looked at, so
 * a malformed report gets invalid_report even when there is no session. The answer repeats only
 * intent and verdict and not the whole report.
 */
#include "DebugDiagnosisActions.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>

#include <agent/session/AgentSession.h>

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DebugDiagnosisActions", text);
}

// The report that a later fix turn keeps to; the user never sees it.
class SubmitDiagnosisReportAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("submit_diagnosis_report"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        using DebugDiagnosisActions::actionErrorObject;
        // The fields may come nested under "report" or directly beside "action". An absent, empty
        // or non-object "report" selects the flat form, where the two wrapper keys are dropped so
        // that they aren't stored as report fields.
        QJsonObject report = arguments.value(QStringLiteral("report")).toObject();
        if (report.isEmpty()) {
            report = arguments;
            report.remove(QStringLiteral("action"));
            report.remove(QStringLiteral("report"));
        }
        const QJsonValue version = report.value(QStringLiteral("version"));
        // The version must be the string "1"; a JSON number 1 is refused. For intent and verdict
        // only the presence of the key is checked, so a value that isn't a string is stored as it
        // is and comes back as empty text in the answer.
        if (!version.isString() || version.toString() != QLatin1String("1")
            || !report.contains(QStringLiteral("intent")) || !report.contains(QStringLiteral("verdict")))
            return compactJson(actionErrorObject(
                name(), QStringLiteral("invalid_report"),
                tr("report must be a diagnosis JSON object with version \"1\", intent, and verdict. Do not print the "
                   "JSON to the user; submit it only through this action.")));
        // Diagnosis turns change no source, whatever the model claims.
        report.insert(QStringLiteral("source_changed"), false);
        if (!report.contains(QStringLiteral("forced")))
            report.insert(QStringLiteral("forced"), false);
        if (!context->agentSession)
            return compactJson(actionErrorObject(name(), QStringLiteral("no_session"),
                                                 tr("No agent session is available to store the diagnosis report.")));
        AgentSession *session = context->agentSession;
        session->setLatestDiagnosisReport(report);
        // An explicit save is needed only when the session doesn't save itself, and only when it
        // has a storage file to write to.
        if (!session->autoSave() && !session->storageFile().trimmed().isEmpty())
            session->save();
        return compactJson(QJsonObject{
            {QStringLiteral("ok"), true},
            {QStringLiteral("action"), name()},
            {QStringLiteral("stored"), true},
            {QStringLiteral("version"), QStringLiteral("1")},
            {QStringLiteral("intent"), report.value(QStringLiteral("intent")).toString()},
            {QStringLiteral("verdict"), report.value(QStringLiteral("verdict")).toString()},
            {QStringLiteral("message"),
             tr("Diagnosis report stored for a later fix turn. Do not display the JSON to the user.")}});
    }
};

} // namespace

std::unique_ptr<CommandAction> DebugDiagnosisActions::makeSubmitDiagnosisReportAction()
{
    return std::make_unique<SubmitDiagnosisReportAction>();
}
