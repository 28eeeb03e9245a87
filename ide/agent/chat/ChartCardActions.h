#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class HmiManagerFrame;
class ProjectMag;
class QJsonArray;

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

// The HMI frame a card's HMI root names: a PLC's HMI ("PLC_0/HMI") or a
// stand-alone device, else a device and then a PLC of that name; null for none.
HmiManagerFrame *hmiFrameOfRoot(ProjectMag *project, const QString &hmiRoot);
QString hmiSimulateOutcomeText(const QString &action, const QString &hmiRoot, bool started, const QString &reason);

// What a creation from the target card reports: "create_done" when the count of
// PLCs (or HMI devices) grew, with the only one of the project as the target,
// "create_cancelled" otherwise; the text goes to *text.
QJsonObject createAnswer(bool hmi, int before, const QStringList &namesAfter, QString *text);

// Whether the turn's last Command call (after the last user message) proposed a
// force experiment that may be applied in simulation once the user agrees.
bool forceProposalAwaitsConfirmation(const QJsonArray &messages);

QString screenPathFromErrors(const QString &hmiRoot, const QString &errors);
// The screen the fix of a blocked HMI simulation names: screenPathFromErrors, else
// the screen of the first diagnostic that ends in "(screen/element)", else the root.
QString validationFixTarget(const QString &hmiRoot, const QString &errors);
QString replaceToolNamesForDisplay(const QString &text, const QStringList &names,
                                   const std::function<QString(const QString &)> &displayName);

// "Start"/"Cancel" with the plan extras; the text goes to *text.
QJsonObject planAnswer(bool confirm, const QVector<int> &selected, QString *text);

} // namespace ChartCardActions
