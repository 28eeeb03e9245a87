#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class ProjectMag;

// What the pane does with a decision taken on a card: the offers a question
// carries, the runtime actions a PLC allows, running the one the user chose
// and the texts and extras of the message that reports it to the agent.
namespace ChartCardActions {

struct AskUserPayload
{
    QString question;
    bool offerRuntimeConnect = false;
    bool offerHmiSimulate = false;
    QString plcName;
    QString hmiRoot;
    QStringList modes;
};

AskUserPayload parseAskUserPayload(const QString &text);

// The actions offered for a PLC: a connected one can only be stopped or kept.
QStringList runtimeActionsFor(ProjectMag *project, const QString &plcName, const QStringList &requested);

// Runs one action of the fixed table on the PLC; anything else starts nothing.
bool performRuntimeAction(ProjectMag *project, const QString &plcName, const QString &action, QString *reason);
QString runtimeOutcomeText(const QString &action, const QString &plcName, bool ok, const QString &reason);

QString screenPathFromErrors(const QString &hmiRoot, const QString &errors);
QString replaceToolNamesForDisplay(const QString &text, const QStringList &names,
                                   const std::function<QString(const QString &)> &displayName);

// "Start"/"Cancel" with the plan extras; the text goes to *text.
QJsonObject planAnswer(bool confirm, const QVector<int> &selected, QString *text);

} // namespace ChartCardActions
