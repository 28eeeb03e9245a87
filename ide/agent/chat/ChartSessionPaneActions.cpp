// The decisions whose IDE action the pane runs before the agent hears of them:
// the HMI simulation behind its validation gate with the fix card, creating a
// PLC or an HMI in the add-device dialog, and the user's yes to a force.
#include "ChartSessionPane.h"

#include "ChartPathTokens.h"
#include "HmiSimulatePickWidget.h"
#include "PlcTargetPickWidget.h"
#include "RuntimeConnectPickWidget.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/runtime/AgentChart.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// The project tree that shows this project; the add-device dialog is its own.
ProjectTree *projectTreeOf(const ProjectMag *project)
{
    // Without this check a tree whose own project is null would compare equal to a null project
    // and be returned.
    if (!project)
        return nullptr;
    // The tree need not share a window with the chat, so the descendants of every top-level widget
    // are searched and the first match is taken.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (ProjectTree *tree : top->findChildren<ProjectTree *>()) {
            if (tree->project() == project)
                return tree;
        }
    }
    return nullptr;
}

} // namespace

// Ends in one of two ways. Either the outcome, kept, started or failed, is sent as the answer to
// the agent's question, or validation blocks the start and the question stays open behind the fix
// card.
void ChartSessionPane::onHmiSimulateSelected(const QString &hmiRoot, const QString &action)
{
    if (!m_agentChart || !m_agentChart->isAwaitingClarification())
        return;
    QString text;
    if (action == QLatin1String("keep_current")) {
        text = ChartCardActions::hmiSimulateOutcomeText(action, hmiRoot, false, QString());
    } else {
        // Any action other than "keep_current" counts as a request to start. If no frame is found
        // for the root, started stays false and reason empty, and that outcome is still sent.
        HmiManagerFrame *frame = ChartCardActions::hmiFrameOfRoot(ToolContext::findProject(this), hmiRoot);
        QString errors;
        if (frame && frame->simulationContractBlocks(&errors)) {
            showValidationFixCard(hmiRoot, errors);
            // Nothing is sent here: the agent must go on waiting, because
            // onHmiValidationFixDecided acts only while it does.
            return;
        }
        QString reason;
        bool started = false;
        if (frame) {
            // The start shows its progress and download dialogs.
            ChartNestedLoopScope nested;
            started = frame->startLocalSimulation(&reason);
        }
        text = ChartCardActions::hmiSimulateOutcomeText(action, hmiRoot, started, reason);
    }
    // The dialogs of the start run event loops in which the wait can end, so the condition from
    // the top is tested again before answering.
    if (!m_session || !m_agentChart || !m_agentChart->isAwaitingClarification())
        return;
    sendHmiSimulateAnswer(text, hmiRoot, action);
}

void ChartSessionPane::sendHmiSimulateAnswer(const QString &text, const QString &hmiRoot, const QString &action)
{
    lockCards<RuntimeConnectPickWidget>();
    lockCards<HmiSimulatePickWidget>();
    // Has to come before the send, which appends a user message: the stored fix is removed from
    // the last user message, and that would by then be the new one.
    clearValidationFix();
    sendUiActionTurn(text, {{QStringLiteral("user_plain"), text},
                            {QStringLiteral("hmi_simulate_ui_action"), action},
                            {QStringLiteral("target_hmi_root"), hmiRoot}});
}

// Closes the waiting preview turn with either decision. Only "modify" on a turn that really closed
// goes on to send a new request with the validation errors.
void ChartSessionPane::onHmiValidationFixDecided(bool modify)
{
    if (!m_agentChart || !m_agentChart->isAwaitingClarification())
        return;
    // Both values are copied before clearValidationFix empties the members; the new request
    // further down still needs them.
    const QString root = m_validationFixRoot;
    const QString errors =
        m_validationFixErrors.isEmpty() ? tr("HMI simulation blocked by project validation.") : m_validationFixErrors;
    clearValidationFix();
    const QString result = modify ? QStringLiteral("User will edit the screen in a new turn. This preview turn ends.")
                                  : QStringLiteral("User kept the project unchanged. This preview turn ends.");
    const QString summary = modify ? tr("Validation failed; screen edit started in a new turn.")
                                   : tr("Project left unchanged; simulation still blocked by validation errors.");
    const bool closed = m_agentChart->decideValidationFix(result, summary);
    if (closed)
        finishTurnView();
    if (!modify || !closed)
        return;
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the path or
    // the errors stays plain text.
    const QString message = tr("Please fix %1 using these validation errors:\n%2")
                                .arg(pathToken(ChartCardActions::validationFixTarget(root, errors)), errors)
                                .trimmed();
    QPointer<AgentChart> chart(m_agentChart);
    // Sent from the event loop, after the card's click handler has returned. By then the agent may
    // have been deleted or be busy again, so its state is tested anew.
    QTimer::singleShot(0, this, [this, chart, message, root] {
        if (!chart || m_closing || chart->isLoopActive() || chart->isAwaitingClarification())
            return;
        // Tested before pendingExtras is set: extras left over from a send that did not happen
        // would be merged into the user's next message.
        if (message.isEmpty() || historyLoading || composerLocked || gateRunning)
            return;
        pendingExtras = QJsonObject{{QStringLiteral("target_hmi_root"), root}};
        m_composer->setPlainText(message);
        onSendClicked();
    });
}

void ChartSessionPane::onPlcTargetCreateRequested()
{
    if (!m_agentChart || !m_agentChart->isAwaitingPlcTarget())
        return;
    ProjectMag *project = ToolContext::findProject(this);
    const bool hmi = m_plcTargetCreateKind.compare(QLatin1String("hmi"), Qt::CaseInsensitive) == 0;
    // A function rather than a list, because the names are read twice: their count before the
    // dialog and the full list after it. With two PLCs and one added, createAnswer gets 2 and a
    // list of three.
    const auto names = [project, hmi] {
        return !project ? QStringList() : hmi ? project->hmiDeviceNames() : project->plcNames();
    };
    const int before = names().size();
    // When no tree shows the project the dialog is skipped, and the answer is built from an
    // unchanged list.
    if (ProjectTree *tree = projectTreeOf(project)) {
        ChartNestedLoopScope nested;
        if (hmi)
            tree->addNewHMI();
        else
            tree->addNewPLC();
    }
    QString text;
    const QJsonObject extras = ChartCardActions::createAnswer(hmi, before, names(), &text);
    if (!m_session || !m_agentChart || !m_agentChart->isAwaitingPlcTarget())
        return;
    lockCards<PlcTargetPickWidget>();
    sendUiActionTurn(text, extras);
}

// Sends two wordings: the full instruction goes to the model, and a short phrase goes along as
// "user_plain". grantConfirmation() is called only in the apply branch, so declining creates no
// token.
void ChartSessionPane::onForceConfirmDecided(bool apply)
{
    if (!m_session || !m_agentChart || !m_agentChart->isAwaitingClarification())
        return;
    // The token exists only after the user's own click; the model hands it back with the apply.
    const QString text =
        apply ? QStringLiteral("The user confirmed the force experiment. Apply it with confirm_token: %1")
                    .arg(m_agentChart->toolExecutor()->toolContext()->grantConfirmation())
              : QStringLiteral("The user declined the force experiment. Do not apply any force.");
    const QString shown = apply ? tr("Apply the force experiment") : tr("Do not force");
    sendUiActionTurn(text, {{QStringLiteral("user_plain"), shown},
                            {QStringLiteral("force_confirm_ui_action"),
                             apply ? QStringLiteral("apply") : QStringLiteral("decline")}});
}
