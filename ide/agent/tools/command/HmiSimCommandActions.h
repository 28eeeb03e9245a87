#pragma once

#include "CommandAction.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>

class HmiManagerFrame;
class ToolContext;

// The Command actions that inspect and operate a running HMI simulation
// through the gateway of palisade, at the runtime host of the HMI's own
// settings; tags are never written directly. Texts use the context "HmiSimCommandActions".
namespace HmiSimCommandActions {

void registerHmiSimCommandActions(CommandActionRegistry &registry);

QJsonObject errorResult(const QString &action, const QString &code, const QString &message,
                        const QString &hint = QString());
// Null with the error filled when the root is missing or unknown.
HmiManagerFrame *resolveHmiRoot(ToolContext *context, const QString &action, const QJsonObject &arguments,
                                QJsonObject *error, QString *rootName);
// The gateway of a root's runtime that answered its health request.
struct RunningRuntime
{
    QString root;
    QUrl baseUrl;
    QJsonObject health;
};
// False with the error: the root's failure, or "hmi_sim_idle" when the runtime does not answer.
bool reachRuntime(ToolContext *context, const QString &action, const QJsonObject &arguments, RunningRuntime *runtime,
                  QJsonObject *error);
// False with the error: the runtime's own for an answer with an error status (*status, 0 without an answer).
bool httpGetJson(const QUrl &url, QJsonObject *answer = nullptr, QString *error = nullptr, int *status = nullptr);
// A failed request to the runtime as the action's failure: "login_required" for a 401, else "hmi_runtime_error".
QJsonObject runtimeRefusal(const QString &action, const QUrl &baseUrl, const QString &path, int status,
                           const QString &runtimeError);
bool getRuntimeJson(const RunningRuntime &runtime, const QString &action, const QString &path, QJsonObject *answer,
                    QJsonObject *error);
// The gateway's address of a root's runtime; false with the error "hmi_port_invalid" for a port past 65535 that the
// project holds (one below 1 is the default 8080).
bool httpBaseUrl(const HmiManagerFrame *frame, const QString &action, QUrl *url, QJsonObject *error);
QUrl webSocketUrl(const QUrl &baseUrl, const QJsonObject &health);
QJsonArray summarizeElements(const QJsonObject &screen);
QJsonObject summarizeScene(const QJsonObject &element);
QJsonArray filterTagValues(const QJsonArray &items, const QSet<QString> &ids);
bool svgHasElementId(const QString &svg, const QString &id);

} // namespace HmiSimCommandActions
