// The decision cards of a session pane: which segment of a turn becomes
// which card, and what a click on one sends back to the agent.
#include "ChartSessionPane.h"

#include "ChartBubbleFits.h"
#include "ChartLiveTurnView.h"
#include "ChartRichRenderer.h"
#include "ForceConfirmPickWidget.h"
#include "HmiSimulatePickWidget.h"
#include "HmiValidationFixWidget.h"
#include "PlanCardWidget.h"
#include "PlcTargetPickWidget.h"
#include "RequirementReviewOfferWidget.h"
#include "RuntimeConnectPickWidget.h"

#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/tools/ToolContext.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These numbers are compared with the kind of a reply segment, in running turns and in stored
// ones. They must stay equal to the numbers given where segments are made, or a segment gets the
// wrong card or none.
enum SegmentKind { ReplySegment = 4, QuestionSegment = 6, TargetSegment = 7, ReviewSegment = 8 };

// Anything that is not an array gives an empty list, and entries that are blank or not strings are
// dropped: ["A ", "", 5] becomes ["A"].
QStringList stringsOf(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &item : value.toArray()) {
        const QString text = item.toString().trimmed();
        if (!text.isEmpty())
            strings.append(text);
    }
    return strings;
}

// A card added to a row on screen is shown and laid out at the row's width before the row is measured.
void showCard(QWidget *card, QWidget *host, int budget, const std::function<void()> &remeasure)
{
    card->show();
    // The width is fixed before the layout is activated and the height is asked for, since wrapped
    // text makes the height depend on it. A budget of zero or less leaves the width to the layout.
    if (budget > 0)
        card->setFixedWidth(budget);
    if (card->layout())
        card->layout()->activate();
    const int height = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
    // The larger value wins: a height of 120 with a minimum hint of 140 reserves 140, so the row
    // cannot squeeze the card.
    card->setMinimumHeight(qMax(height, card->minimumSizeHint().height()));
    if (host->layout())
        host->layout()->activate();
    // Once the event loop laid the row out, the row is measured again with the card at its height.
    QPointer<QWidget> guard(card);
    // The callback is captured by copy, because the caller's function object is gone when the
    // timer fires. With the card as context, the timer is dropped if the card is destroyed first.
    QTimer::singleShot(0, card, [guard, remeasure] {
        if (guard)
            remeasure();
    });
}

} // namespace

// Finds the offers that belong to a question on display. If the shown text already parses to an
// offer it is used as it is; otherwise the session is searched backwards for the ask_user call
// with the same question, and that call's arguments replace the plain payload.
ChartCardActions::AskUserPayload ChartSessionPane::lastAskUserPayload(const QString &shownQuestion) const
{
    ChartCardActions::AskUserPayload payload = ChartCardActions::parseAskUserPayload(shownQuestion);
    if (payload.offerRuntimeConnect || payload.offerHmiSimulate || !m_session)
        return payload;
    // The question chunk carries only the text; the offers are the arguments of the model's ask_user call.
    const QJsonArray &messages = m_session->messages();
    for (int i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        // The search ends at the latest user message, so a question asked in an earlier turn
        // cannot lend its offers to this one.
        if (message.value(QStringLiteral("role")).toString() == QLatin1String("user"))
            break;
        const QJsonArray calls = message.value(QStringLiteral("tool_calls")).toArray();
        // One message can hold several tool calls; the last is looked at first, to find the most
        // recent ask_user.
        for (int c = calls.size() - 1; c >= 0; --c) {
            const QJsonObject function = calls.at(c).toObject().value(QStringLiteral("function")).toObject();
            if (function.value(QStringLiteral("name")).toString().trimmed() != QLatin1String("ask_user"))
                continue;
            ChartCardActions::AskUserPayload asked
                = ChartCardActions::parseAskUserPayload(function.value(QStringLiteral("arguments")).toString());
            if (asked.question.trimmed() == payload.question)
                return asked;
            // Only the most recent ask_user call counts. If its question differs from the shown
            // one the search stops, and the question stays without an offer.
            return payload;
        }
    }
    return payload;
}

// Turns a segment of the running turn into a card that takes clicks. Each branch creates the card,
// connects it to its slot and lets showCard measure it; false means that nothing was added to the
// layout and the segment is still to be shown some other way.
bool ChartSessionPane::buildDecisionCard(int kind, const QString &body, QWidget *host, QVBoxLayout *layout)
{
    if (!host || !layout)
        return false;
    const int budget = m_liveTurn->widthBudget();
    // Runs later from showCard's timer, so it asks for the turn container at that moment: the turn
    // of the call may be gone by then.
    const auto remeasure = [this] {
        QWidget *turn = m_liveTurn->turnContainer();
        if (!turn)
            return;
        m_liveTurn->updateRowHeight(turn);
    };
    if (kind == TargetSegment) {
        const QJsonObject prompt = QJsonDocument::fromJson(body.toUtf8()).object();
        // Malformed JSON, or JSON that is not an object, also ends up as an empty object here and
        // makes no card.
        if (prompt.isEmpty())
            return false;
        auto *card = new PlcTargetPickWidget(host);
        const QString createKind = prompt.value(QStringLiteral("createKind")).toString().trimmed();
        // Remembered in the pane because the card's signals do not bring it back:
        // onPlcTargetSelected and onPlcTargetCreateRequested read it to tell an HMI from a PLC.
        m_plcTargetCreateKind = createKind;
        card->setChoices(prompt.value(QStringLiteral("question")).toString(),
                         stringsOf(prompt.value(QStringLiteral("options"))),
                         stringsOf(prompt.value(QStringLiteral("hinted"))),
                         prompt.value(QStringLiteral("mode")).toString() == QLatin1String("create"), true, createKind);
        connect(card, &PlcTargetPickWidget::plcSelected, this, &ChartSessionPane::onPlcTargetSelected);
        connect(card, &PlcTargetPickWidget::createPlcRequested, this, &ChartSessionPane::onPlcTargetCreateRequested);
        layout->addWidget(card);
        showCard(card, host, budget, remeasure);
        return true;
    }
    if (kind == QuestionSegment) {
        const ChartCardActions::AskUserPayload payload = lastAskUserPayload(body);
        // The simulation offer is tested first, so a question that carries both offers gets the
        // simulation card.
        if (payload.offerHmiSimulate) {
            auto *card = new HmiSimulatePickWidget(host);
            card->setChoices(payload.question, payload.hmiRoot, true);
            connect(card, &HmiSimulatePickWidget::hmiSimulateSelected, this, &ChartSessionPane::onHmiSimulateSelected);
            layout->addWidget(card);
            showCard(card, host, budget, remeasure);
            return true;
        }
        // A question without an offer becomes a card only while a force proposal in the session
        // awaits the user's yes. Any other question returns false and remains ordinary text.
        if (!payload.offerRuntimeConnect) {
            if (!m_session || !ChartCardActions::forceProposalAwaitsConfirmation(m_session->messages()))
                return false;
            auto *card = new ForceConfirmPickWidget(host);
            card->setQuestion(payload.question, true);
            connect(card, &ForceConfirmPickWidget::decisionMade, this, &ChartSessionPane::onForceConfirmDecided);
            layout->addWidget(card);
            showCard(card, host, budget, remeasure);
            return true;
        }
        auto *card = new RuntimeConnectPickWidget(host);
        QStringList modes;
        // Modes are trimmed, lowered and kept once in their first order: " Run", "run" and ""
        // leave just "run".
        for (const QString &mode : payload.modes) {
            const QString normal = mode.trimmed().toLower();
            if (!normal.isEmpty() && !modes.contains(normal))
                modes.append(normal);
        }
        card->setChoices(payload.question, payload.plcName,
                         ChartCardActions::runtimeActionsFor(ToolContext::findProject(this), payload.plcName, modes),
                         true);
        connect(card, &RuntimeConnectPickWidget::runtimeActionSelected, this,
                &ChartSessionPane::onRuntimeConnectSelected);
        layout->addWidget(card);
        showCard(card, host, budget, remeasure);
        return true;
    }
    if (kind == ReviewSegment) {
        showCard(addReviewOffer(host, layout, body, true), host, budget, remeasure);
        return true;
    }
    // Only replies recognised as an execution plan become a card; other replies fall through to
    // false.
    if (kind == ReplySegment && ChartRichRenderer::isExecutionPlanText(body)) {
        auto *card = new PlanCardWidget(host);
        card->setPlan(body, true);
        connect(card, &PlanCardWidget::confirmed, this, &ChartSessionPane::onPlanCardConfirmed);
        connect(card, &PlanCardWidget::cancelled, this, &ChartSessionPane::onPlanCardCancelled);
        connect(card, &PlanCardWidget::reviseRequested, this, &ChartSessionPane::onPlanCardReviseRequested);
        layout->addWidget(card);
        // Fitted before showCard, so that the height measured there is the one for the final
        // width.
        card->fitToWidth(budget);
        showCard(card, host, budget, remeasure);
        return true;
    }
    return false;
}

// The counterpart of buildDecisionCard for rows drawn from stored nodes. It knows only review
// offers and questions that carry an offer; target prompts, plans and plain questions return
// false. placeTextBefore runs only once a card is certain, so a false return leaves the caller's
// pending text untouched.
bool ChartSessionPane::addStoredCard(QWidget *turn, const ChatReplySegment &segment, bool archived, bool open,
                                     const std::function<void()> &placeTextBefore)
{
    auto *layout = qobject_cast<QVBoxLayout *>(turn->layout());
    const QString body = segment.body.trimmed();
    if (!layout || body.isEmpty())
        return false;
    const int budget = m_liveTurn->widthBudget();
    // A decision stays possible only on the cards that answer the latest message.
    const bool live = open && !archived;
    if (segment.kind == ReviewSegment) {
        placeTextBefore();
        QWidget *card = addReviewOffer(turn, layout, body, live);
        card->setFixedWidth(budget);
        return true;
    }
    if (segment.kind != QuestionSegment)
        return false;
    // The offer is read from the stored body alone, without the search through the session's tool
    // calls that a running turn uses.
    const ChartCardActions::AskUserPayload payload = ChartCardActions::parseAskUserPayload(body);
    // The cards' decisions answer the agent's ask_user question.
    const bool waiting = live && m_agentChart && m_agentChart->isAwaitingClarification();
    if (payload.offerHmiSimulate) {
        placeTextBefore();
        // The simulation that validation blocked waits for its fix card, which comes back with the row.
        const QString storedErrors =
            QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("validation_errors")).toString();
        // The stored root was trimmed when the fix was recorded, so the offer's root is trimmed
        // too before they are compared. The empty test keeps an offer without a root from matching
        // when no fix is pending.
        const bool pending = !m_validationFixRoot.isEmpty() && payload.hmiRoot.trimmed() == m_validationFixRoot;
        // An archived row never shows the fix card. In other rows either the pending fix or errors
        // stored with the question are enough.
        const bool blocked = !archived && (pending || !storedErrors.isEmpty());
        auto *card = new HmiSimulatePickWidget(turn);
        // While the fix card is shown the simulation card takes no click, so the question has one
        // place to be answered.
        card->setChoices(payload.question, payload.hmiRoot, waiting && !blocked);
        connect(card, &HmiSimulatePickWidget::hmiSimulateSelected, this, &ChartSessionPane::onHmiSimulateSelected);
        layout->addWidget(card);
        card->setFixedWidth(budget);
        card->show();
        if (blocked) {
            auto *fix = new HmiValidationFixWidget(turn);
            // For the pending fix the errors held in memory are shown, otherwise those stored with
            // the question. The card takes a decision only while the agent waits.
            fix->setDetails(pending ? m_validationFixErrors : storedErrors, waiting);
            fix->fitToWidth(budget);
            connect(fix, &HmiValidationFixWidget::decisionMade, this, &ChartSessionPane::onHmiValidationFixDecided);
            layout->addWidget(fix);
            fix->show();
        }
        return true;
    }
    // Returning before placeTextBefore lets a plain question be drawn together with the text
    // around it.
    if (!payload.offerRuntimeConnect)
        return false;
    placeTextBefore();
    auto *card = new RuntimeConnectPickWidget(turn);
    card->setChoices(payload.question, payload.plcName,
                     ChartCardActions::runtimeActionsFor(ToolContext::findProject(this), payload.plcName, payload.modes),
                     waiting);
    connect(card, &RuntimeConnectPickWidget::runtimeActionSelected, this, &ChartSessionPane::onRuntimeConnectSelected);
    layout->addWidget(card);
    card->setFixedWidth(budget);
    card->show();
    return true;
}

// Locks the cards of one type in the list's rows and in the live turn. The body is visible in this
// source file only, so a card type locked from another one needs an explicit instantiation below,
// or the program does not link.
template <typename Card>
void ChartSessionPane::lockCards()
{
    QList<QWidget *> rows = m_list->rowWidgetsExceptTail();
    // The list leaves out its tail row, where the live turn can be, so that container is added by
    // hand, unless the list already returned it.
    if (m_liveTurn->turnContainer() && !rows.contains(m_liveTurn->turnContainer()))
        rows.append(m_liveTurn->turnContainer());
    for (QWidget *row : rows) {
        for (Card *card : row->findChildren<Card *>())
            card->lock();
    }
}

void ChartSessionPane::lockReviewOffers()
{
    lockCards<RequirementReviewOfferWidget>();
}

// The decisions that run an IDE action first lock the cards in their own file.
template void ChartSessionPane::lockCards<PlcTargetPickWidget>();
template void ChartSessionPane::lockCards<RuntimeConnectPickWidget>();
template void ChartSessionPane::lockCards<HmiSimulatePickWidget>();

void ChartSessionPane::storeValidationFix(const QJsonValue &fix)
{
    // The turn's own message: the question it answers may reach the session only later.
    const int message = m_session ? m_session->lastUserMessageIndex() : -1;
    // Without a session or a user message there is nothing to attach the fix to, and it is then
    // held in the pane's members only.
    if (message >= 0)
        m_session->setMessageField(message, QStringLiteral("hmi_validation_fix"), fix);
}

// Records the blocked simulation first and looks for a row to ask in afterwards, so that the
// fallback and a row rebuilt later both find the root and errors in place. The agent's question
// remains open until the fix card is decided.
void ChartSessionPane::showValidationFixCard(const QString &hmiRoot, const QString &errors)
{
    m_validationFixRoot = hmiRoot.trimmed();
    m_validationFixErrors = errors.trimmed();
    // Kept with the turn it belongs to: the rebuilt row and a reopened chat show the fix card again.
    storeValidationFix(QJsonObject{{QStringLiteral("hmi_root"), m_validationFixRoot},
                                   {QStringLiteral("errors"), m_validationFixErrors}});
    // The offer that led here must not start a second attempt while the fix is undecided.
    lockCards<HmiSimulatePickWidget>();
    // The live turn's row comes first; without one, the row kept for the turn that waits for the
    // user is used.
    QWidget *container = m_liveTurn->turnContainer() ? m_liveTurn->turnContainer() : m_waitingTurn.data();
    auto *layout = container ? qobject_cast<QVBoxLayout *>(container->layout()) : nullptr;
    if (!layout) {
        // Nowhere to ask: the agent hears why the simulation did not start.
        if (!m_session || !m_agentChart || !m_agentChart->isAwaitingClarification())
            return;
        // A copy is needed: sendHmiSimulateAnswer takes the root by reference and calls
        // clearValidationFix before it uses it, so the member itself would arrive empty in the
        // extras.
        const QString root = m_validationFixRoot;
        sendHmiSimulateAnswer(tr("Could not start HMI simulation for %1: %2").arg(root, m_validationFixErrors), root,
                              QStringLiteral("simulate"));
        return;
    }
    // A decided card cannot take this decision: only a live one is reused.
    for (HmiValidationFixWidget *card : container->findChildren<HmiValidationFixWidget *>()) {
        if (!card->isFinished())
            return;
    }
    auto *card = new HmiValidationFixWidget(container);
    card->setDetails(m_validationFixErrors, true);
    card->fitToWidth(m_liveTurn->widthBudget());
    connect(card, &HmiValidationFixWidget::decisionMade, this, &ChartSessionPane::onHmiValidationFixDecided);
    layout->addWidget(card);
    // The row can be rebuilt before the delayed measurement runs, and this pointer then turns
    // null.
    QPointer<QWidget> row(container);
    showCard(card, container, m_liveTurn->widthBudget(), [this, row] {
        if (!row)
            return;
        m_liveTurn->updateRowHeight(row);
        scrollToBottomIfFollowing();
    });
    // Measured at once so that the card is not cut off, and again from showCard's timer when the
    // layout has settled.
    m_liveTurn->updateRowHeight(container);
    scrollToBottomIfFollowing();
}

// Forgets the fix in the session, in the members and on the cards. Call it before a new user
// message is appended, since the stored field is removed from the last one.
void ChartSessionPane::clearValidationFix()
{
    storeValidationFix(QJsonValue());
    m_validationFixRoot.clear();
    m_validationFixErrors.clear();
    lockCards<HmiValidationFixWidget>();
}

// Answers the agent's target question with the chosen name. A blank name, or a click after the
// wait has ended, changes nothing and leaves the cards unlocked.
void ChartSessionPane::onPlcTargetSelected(const QString &plcName)
{
    const QString name = plcName.trimmed();
    if (name.isEmpty() || !m_session || !m_agentChart || !m_agentChart->isAwaitingPlcTarget())
        return;
    QJsonObject extras{{QStringLiteral("user_plain"), name},
                       {QStringLiteral("plc_target_ui_action"), QStringLiteral("select")},
                       {QStringLiteral("target_plc"), name}};
    // For an HMI the name is sent under both keys: choosing "Panel" gives target_plc "Panel" and
    // target_hmi_root "Panel".
    if (m_plcTargetCreateKind.compare(QLatin1String("hmi"), Qt::CaseInsensitive) == 0)
        extras.insert(QStringLiteral("target_hmi_root"), name);
    lockCards<PlcTargetPickWidget>();
    sendUiActionTurn(name, extras);
}

void ChartSessionPane::onRuntimeConnectSelected(const QString &plcName, const QString &action)
{
    // Phase 4 (the model asked); only the user's click on a card of this pane gets here, and the action is
    // checked against the fixed table.
    if (!m_agentChart || !m_agentChart->isAwaitingClarification())
        return;
    QString reason;
    // "keep_current" counts as success and, by short-circuit, never reaches performRuntimeAction.
    const bool ok = action == QLatin1String("keep_current")
                    || ChartCardActions::performRuntimeAction(ToolContext::findProject(this), plcName, action, &reason);
    const QString text = ChartCardActions::runtimeOutcomeText(action, plcName, ok, reason);
    // The wait may have ended while the action ran, and the result would then answer a question
    // that is no longer open.
    if (!m_session || !m_agentChart || !m_agentChart->isAwaitingClarification())
        return;
    lockCards<RuntimeConnectPickWidget>();
    lockCards<HmiSimulatePickWidget>();
    // A runtime choice answers the same open question a blocked simulation waits on, so the
    // pending fix is dropped with it.
    clearValidationFix();
    sendUiActionTurn(text, {{QStringLiteral("user_plain"), text},
                            {QStringLiteral("runtime_connect_ui_action"), action},
                            {QStringLiteral("target_plc"), plcName}});
}

void ChartSessionPane::onPlanCardConfirmed(const QVector<int> &selectedStepIndices)
{
    if (!m_session || !m_agentChart || !m_agentChart->isAwaitingPlanConfirmation())
        return;
    QString text;
    // planAnswer returns the extras and writes the message text through the pointer, so both come
    // from the same selection.
    const QJsonObject extras = ChartCardActions::planAnswer(true, selectedStepIndices, &text);
    lockCards<PlanCardWidget>();
    sendUiActionTurn(text, extras);
}

void ChartSessionPane::onPlanCardCancelled()
{
    if (!m_session || !m_agentChart || !m_agentChart->isAwaitingPlanConfirmation())
        return;
    QString text;
    const QJsonObject extras = ChartCardActions::planAnswer(false, {}, &text);
    lockCards<PlanCardWidget>();
    sendUiActionTurn(text, extras);
}

// Blank feedback returns before the card is locked, so the user can still write some, confirm or
// cancel. The feedback "use one timer" is sent as "Revise plan: use one timer", with the bare
// words in the extras as well.
void ChartSessionPane::onPlanCardReviseRequested(const QString &feedback)
{
    const QString trimmed = feedback.trimmed();
    if (trimmed.isEmpty() || !m_session || !m_agentChart || !m_agentChart->isAwaitingPlanConfirmation())
        return;
    const QString text = QStringLiteral("Revise plan: %1").arg(trimmed);
    lockCards<PlanCardWidget>();
    sendUiActionTurn(text, {{QStringLiteral("user_plain"), text},
                            {QStringLiteral("plan_ui_action"), QStringLiteral("revise")},
                            {QStringLiteral("plan_revision_feedback"), trimmed}});
}

// The common way by which a card's decision becomes a user message. The callers have already
// checked the session and the agent's waiting state and locked their cards; here the message is
// stored and drawn at once, and the agent gets it in the next pass of the event loop.
void ChartSessionPane::sendUiActionTurn(const QString &text, const QJsonObject &extras)
{
    // First of all, because the finished turn must be drawn from its own messages before a new one
    // joins them.
    settlePendingTurnEnd();
    // A decision continues the turn's row; no project backup is taken for it.
    m_followBottom = true;
    m_session->appendUserMessage(text, extras);
    // Needs the message in the session already: the nodes are made again from the session's
    // messages, and the returned index is used for the bubble and the row.
    const int node = placeNewUserNode();
    // The waiting row is preferred, but it takes the new bubble only if it is still the live
    // turn's container. A waiting row that is no longer live, or no row at all, leads to a new
    // turn.
    QWidget *turn = m_waitingTurn ? m_waitingTurn.data() : m_liveTurn->turnContainer();
    if (turn && turn == m_liveTurn->turnContainer())
        addUserBubble(turn, m_nodes.at(node), node);
    else
        turn = m_liveTurn->beginTurn(m_nodes.at(node), node);
    // The wait is used up; a later send must not continue this row again.
    m_waitingTurn = nullptr;
    m_composer->clear();
    m_liveTurn->updateRowHeight(turn);
    m_liveTurn->ensureStreamingBubble();
    QPointer<AgentChart> chart(m_agentChart);
    // Text and extras are captured by copy, as the caller's are gone when this runs. The agent is
    // tested for deletion and the pane for closing, since both can happen in between.
    QTimer::singleShot(0, this, [this, chart, text, extras] {
        if (!chart || m_closing)
            return;
        chart->sendUserMessage(text, extras);
        scrollToBottomIfFollowing();
        scheduleRowRefresh();
    });
}
