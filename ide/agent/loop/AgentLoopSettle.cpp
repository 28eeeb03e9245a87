// Everything a turn does before its first round: the situation verdict, the
// routing with its clarification questions and the target PLC or HMI gate.
#include "AgentLoop.h"

#include <agent/util/TurnInputText.h>

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanBuild.h>
#include <agent/routing/ISkillRouter.h>
#include <agent/settling/PlcTargetGate.h>
#include <agent/settling/SituationResolver.h>
#include <agent/settling/SkillRouteClarifier.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QDebug>
#include <QJsonDocument>

namespace AgentV2 {

namespace {

// One budget for the two kinds of question asked before routing: a missing detail and a missing
// create kind. With 2, the first and second ask go out and a third need routes the turn as
// degraded instead.
constexpr int kMaxSituationQuestions = 2;

// The line break goes in only between two non-empty parts: brief "a" and notes "b" give "a\nb",
// notes alone give "b". Blank parts give an empty string, which assessSituation takes as nothing
// to store.
QString joinedBrief(const SituationDecision &decision)
{
    QString brief = decision.brief.trimmed();
    const QString notes = decision.notes.trimmed();
    if (!notes.isEmpty())
        brief += (brief.isEmpty() ? QString() : QStringLiteral("\n")) + notes;
    return brief;
}

// A JSON value that is not a string reads as empty through toString() and is dropped like a blank
// name.
QStringList trimmedNames(const QJsonArray &names)
{
    QStringList out;
    for (const QJsonValue &name : names)
        if (!name.toString().trimmed().isEmpty())
            out << name.toString().trimmed();
    return out;
}

} // namespace

// Asks the project anew on each call, so a PLC created while the turn waited is in the list that
// onTargetReply reads. A missing accessor or a null project gives an empty list, the same as a
// project without PLCs.
QStringList AgentLoop::projectPlcNames() const
{
    const ProjectMag *project = m_settings.project ? m_settings.project() : nullptr;
    return project ? project->plcNames() : QStringList();
}

// "PLC/HMI" for every PLC with an HMI in project order, then every named HMI device.
QStringList AgentLoop::projectHmiOwners() const
{
    const ProjectMag *project = m_settings.project ? m_settings.project() : nullptr;
    QStringList owners;
    if (!project)
        return owners;
    for (const QString &name : project->plcNames()) {
        const PLC_Project *plc = project->findPlc(name);
        if (plc && plc->supportsHmi)
            owners << name + QStringLiteral("/HMI");
    }
    for (const HmiDevice *device : project->hmiDevices)
        if (!device->name.trimmed().isEmpty())
            owners << device->name;
    return owners;
}

// Adds the user's answer to the session unless the message list already holds it as a repeated
// request, so one answer does not show up twice.
void AgentLoop::appendReply(const TurnInput &input)
{
    if (!AgentV2Util::isRepeatedUserRequest(m_session->messages(), input))
        m_session->appendUser(input);
}

// Counterpart of waitForUser: each reply handler calls it before it goes on with the turn, since
// the wait had cleared the busy flag.
void AgentLoop::resumePreparing()
{
    m_session->setBusy(true);
    setPhase(Preparing);
}

// The phase changes before the busy flag drops, so whoever sees the session idle already finds the
// phase that says which answer is awaited.
void AgentLoop::waitForUser(TurnPhase phase)
{
    setPhase(phase);
    m_session->setBusy(false);
}

// Gets the verdict on the turn and picks one way on: ask, answer at once, open the target gate or
// route. It runs again from the top after a detail reply, and after a target reply that belongs to
// this stage, so it must cope with extras left by an earlier pass.
void AgentLoop::assessSituation()
{
    if (m_stopRequested || !m_session) {
        releaseSession();
        return;
    }
    resumePreparing();
    const SituationResult result =
        SituationResolver::resolve(m_deps.auxLlmClient, m_settings.auxModelId, m_deps.toolRegistry, m_deps.toolExecutor,
                                   m_turnInput, static_cast<InteractionMode>(m_interactionMode));
    // Checked again because a stop can arrive while the resolver is at work. The branches below
    // use m_session without a test of their own.
    if (m_stopRequested || !m_session) {
        releaseSession();
        return;
    }
    // A failed assessment does not fail the turn. It is noted in the extras and the request is
    // routed without a verdict.
    if (result.degraded) {
        qWarning().noquote() << "[situation] degraded reason=" + result.degradeReason;
        markSituationDegraded(result.degradeReason);
        routeIntent(false);
        return;
    }
    const SituationDecision &decision = result.decision;
    // The counter goes up before the question is sent. At 0 and 1 the question goes out; at 2 the
    // turn is marked clarify_cap and routed with what is known.
    if (decision.dispatch == QLatin1String("clarify")) {
        if (m_situationClarifyCount < kMaxSituationQuestions) {
            ++m_situationClarifyCount;
            askMissingDetail(decision.nextAsk);
            return;
        }
        markSituationDegraded(QStringLiteral("clarify_cap"));
        routeIntent(false);
        return;
    }
    // Both verdicts end the turn without routing. The text is the reply, else the brief, else
    // "Done.", so the user does not get an empty message.
    if (decision.dispatch == QLatin1String("direct_answer") || decision.dispatch == QLatin1String("blocked")) {
        QString answer = decision.reply.trimmed();
        if (answer.isEmpty())
            answer = decision.brief.trimmed();
        finishTurn(answer.isEmpty() ? tr("Done.") : answer, QString());
        return;
    }
    const QString brief = joinedBrief(decision);
    if (!brief.isEmpty())
        m_turnInput.extras.insert(QStringLiteral("situation_brief"), brief);
    // Written on each pass that gets this far, also when false, so a later verdict replaces an
    // earlier one. routeIntent reads it, which is why it must be stored before the gate below, as
    // the gate may route too.
    m_turnInput.extras.insert(QStringLiteral("drop_manifest"), decision.dropManifest);
    if (decision.dispatch == QLatin1String("ui_gate")) {
        handleTargetGate(decision);
        return;
    }
    // A dispatch value that none of the branches above knows ends here as well and is routed
    // normally.
    routeIntent(false);
}

// The marks travel in the extras of the turn input. The reason is the resolver's own text or one
// of the fixed codes set here, such as clarify_cap.
void AgentLoop::markSituationDegraded(const QString &reason)
{
    m_turnInput.extras.insert(QStringLiteral("situation_degraded"), true);
    m_turnInput.extras.insert(QStringLiteral("situation_degrade_reason"), reason);
}

// Puts the question into the session and signals it, then gives control back to the user. The turn
// stays open and onMissingDetailReply picks it up.
void AgentLoop::askMissingDetail(const QString &question)
{
    const QString asked = question.trimmed().isEmpty() ? tr("Please add the missing detail so I can continue.")
                                                       : question.trimmed();
    m_session->appendAssistant(asked, QString());
    emit assistantMessageFinal(asked);
    emit askUserPrompted(asked);
    waitForUser(WaitingForDetail);
}

// Folds the answer into the request and assesses the whole again: "Add a pump" and "two speeds"
// become "Add a pump\ntwo speeds". The question counter is left alone, so the cap holds across
// replies.
void AgentLoop::onMissingDetailReply(const TurnInput &reply)
{
    appendReply(reply);
    const QString answer = turnPlainText(reply);
    QString merged = turnUserPlainText(m_turnInput);
    if (!answer.isEmpty())
        merged += (merged.isEmpty() ? QString() : QStringLiteral("\n")) + answer;
    // The merged text goes to both plainText and user_plain, so code that reads either one sees
    // the request with the answer in it.
    m_turnInput.plainText = merged;
    m_turnInput.extras.insert(QStringLiteral("user_plain"), merged);
    resumePreparing();
    assessSituation();
}

// The situation asked for a creation or a pick before routing.
void AgentLoop::handleTargetGate(const SituationDecision &decision)
{
    // An unknown kind cannot be turned into a button, so it costs one question from the shared
    // budget. Once that is spent, the turn is routed without a target.
    const QString kind = decision.createKind.trimmed().toLower();
    if (kind != QLatin1String("plc") && kind != QLatin1String("hmi")) {
        if (m_situationClarifyCount < kMaxSituationQuestions) {
            ++m_situationClarifyCount;
            askMissingDetail(tr("Should this create a PLC or an HMI?"));
            return;
        }
        markSituationDegraded(QStringLiteral("ui_gate_missing_create_kind"));
        routeIntent(false);
        return;
    }
    const bool hmi = kind == QLatin1String("hmi");
    // The names come from the IDE context sent along with the turn, while applyTargetGate asks the
    // open project itself.
    const QJsonObject ide = m_turnInput.extras.value(QStringLiteral("ide_context")).toObject();
    const QStringList names = trimmedNames(ide.value(hmi ? QStringLiteral("hmi_roots") : QStringLiteral("project_plcs")).toArray());
    // Set by onTargetReply once a prompt has been answered. Without it, a second verdict that
    // again says "create" would show the same button once more, and the turn would go round in
    // circles.
    const bool satisfied = m_turnInput.extras.value(QStringLiteral("create_station_satisfied")).toBool();
    const QString action = decision.gateMode.trimmed().toLower();
    // With PLC_1 present and gate mode "create", the user is offered another PLC. With no names,
    // the create prompt comes up whatever the mode is.
    if (!satisfied && (action == QLatin1String("create") || names.isEmpty())) {
        TargetGateResult prompt;
        prompt.decision = TargetCreate;
        if (hmi)
            prompt.question = names.isEmpty() ? tr("This project has no HMI device yet. Click Create HMI to continue.")
                                              : tr("Click the button below to create another HMI device, then continue.");
        else
            prompt.question = names.isEmpty()
                                  ? tr("This project has no PLC yet. Click the button below to create one, then continue.")
                                  : tr("Click the button below to create another PLC, then continue.");
        // Tells onTargetReply that the prompt came before routing. The reply must then go back
        // through assessSituation, because there is no route yet for applyTargetGate to work on.
        m_createStation = 1;
        promptTarget(prompt, kind);
        return;
    }
    // The candidate list is empty since PLC candidates come from the routed intent, and routing
    // has not run at this point.
    const TargetGateResult gate = hmi ? PlcTargetGate::resolveHmi(m_turnInput, names)
                                      : PlcTargetGate::resolvePlc(m_turnInput, names, {});
    if (gate.decision == TargetChoose || gate.decision == TargetCreate) {
        m_createStation = 1;
        promptTarget(gate, kind);
        return;
    }
    storeResolvedTarget(gate, hmi);
    routeIntent(false);
}

// Empty fields of the gate result leave the extras as they are. The PLC part also applies to an
// HMI gate, which may name the PLC that owns the HMI.
void AgentLoop::storeResolvedTarget(const TargetGateResult &gate, bool hmi)
{
    if (hmi && !gate.targetHmiRoot.isEmpty()) {
        m_turnInput.extras.insert(QStringLiteral("target_hmi_root"), gate.targetHmiRoot);
        m_turnInput.extras.insert(QStringLiteral("target_hmi_mode"), gate.hmiMode);
    }
    if (!gate.targetPlc.trimmed().isEmpty())
        m_turnInput.extras.insert(QStringLiteral("target_plc"), gate.targetPlc.trimmed());
}

// The flag is true only when the call comes from a clarification answer. It then keeps the
// manifest and counts the next question on instead of starting at 1.
void AgentLoop::routeIntent(bool clarificationReply)
{
    if (m_stopRequested || !m_session) {
        releaseSession();
        return;
    }
    SkillRouteResult route;
    if (m_deps.skillRouter)
        route = m_deps.skillRouter->route(m_turnInput, static_cast<InteractionMode>(m_interactionMode));
    if (m_stopRequested || !m_session) {  // the routing wait ended by a stop, which closed the turn
        releaseSession();
        return;
    }
    // Unlike a degraded situation, a failed routing ends the turn, as there are no skills to go on
    // with.
    if (route.route_failed) {
        failRouting(route, tr("Intent routing failed; this turn was aborted."));
        return;
    }
    // The verdict can ask to drop the routed manifest. Tasks and main calls are cleared on the
    // local route, before it is stored and signalled, so no listener sees them.
    if (!clarificationReply && m_turnInput.extras.value(QStringLiteral("drop_manifest")).toBool()) {
        route.intent.manifest_tasks.clear();
        route.intent.main_calls.clear();
    }
    // Must be stored before the steps below: applyTargetGate and askRouteClarification take no
    // route and read m_route.
    m_route = route;
    m_matchedSkillIds = route.matched_skill_ids;
    emit skillRouted(m_route, static_cast<InteractionMode>(m_interactionMode));
    if (PlanOrchestrator::hasRoutableSkill(m_route, m_interactionMode)) {
        applyTargetGate();
        return;
    }
    // The first question of a series has count 1. If the answer still gives no routable skill, the
    // next has 2. buildQuestion gets the number, and applyTargetGate sets it back to 0.
    m_routeClarifyCount = clarificationReply ? m_routeClarifyCount + 1 : 1;
    askRouteClarification();
}

// The router's own code and message, else the fallback ones.
void AgentLoop::failRouting(const SkillRouteResult &route, const QString &fallbackMessage)
{
    // The failed route is kept, but the skill ids are emptied so that none from an earlier routing
    // stay behind.
    m_route = route;
    m_matchedSkillIds.clear();
    const QString message = route.error_message.trimmed().isEmpty() ? fallbackMessage : route.error_message.trimmed();
    failTurn(route.error_code.trimmed().isEmpty() ? QStringLiteral("intent_route_failed") : route.error_code.trimmed(),
             message);
}

// The question is built from the request together with the answers gathered so far, the last route
// and the number of the attempt.
void AgentLoop::askRouteClarification()
{
    const QString question = SkillRouteClarifier::buildQuestion(
        m_deps.skillRouter, withUserPlain(m_turnInput, m_clarificationText), m_route, m_routeClarifyCount);
    m_session->appendAssistant(question, QString());
    emit assistantMessageFinal(question);
    emit askUserPrompted(question);
    waitForUser(WaitingForIntentAnswer);
}

void AgentLoop::onRouteClarificationReply(const TurnInput &reply)
{
    const QString answer = turnUserPlainText(reply);
    // Answers add up over several rounds: "motor" and then "with timer" give "motor\nwith timer".
    // An empty answer adds nothing.
    if (!answer.isEmpty())
        m_clarificationText += (m_clarificationText.trimmed().isEmpty() ? QString() : QStringLiteral("\n")) + answer;
    appendReply(reply);
    // Built from the initial input with all answers so far, not from the last turn input, so an
    // earlier answer is not merged in twice.
    m_turnInput = withUserPlain(m_initialInput, m_clarificationText);
    m_turnInput.plainText = m_clarificationText;  // what the rule router scores
    resumePreparing();
    routeIntent(true);
}

// Runs after routing and again after a target reply. Settles the PLC or HMI, removes skills the
// target cannot serve, then starts the plan or the next round. A routable skill has been found by
// now, so the clarification state is cleared first.
void AgentLoop::applyTargetGate()
{
    m_routeClarifyCount = 0;
    m_clarificationText.clear();
    if (m_settings.project) {
        // The skills named by the intent decide the gate; the matched ones stand in only when the
        // intent names none.
        const QStringList gateSkills =
            m_route.intent.intent_skill_ids.isEmpty() ? m_route.matched_skill_ids : m_route.intent.intent_skill_ids;
        // The PLC check comes first, so a turn with skills of both kinds is gated on the PLC and
        // the HMI branch is not entered.
        if (PlcTargetGate::needsPlcTarget(gateSkills)) {
            const TargetGateResult gate =
                PlcTargetGate::resolvePlc(m_turnInput, projectPlcNames(), m_route.intent.plc_candidates);
            if (gate.decision == TargetChoose || gate.decision == TargetCreate) {
                promptTarget(gate, QStringLiteral("plc"));
                return;
            }
            storeResolvedTarget(gate, false);
        } else if (PlcTargetGate::hasHmiSkill(gateSkills)) {
            const TargetGateResult gate = PlcTargetGate::resolveHmi(m_turnInput, projectHmiOwners());
            if (gate.decision == TargetChoose || gate.decision == TargetCreate) {
                promptTarget(gate, QStringLiteral("hmi"));
                return;
            }
            storeResolvedTarget(gate, true);
        }
        const QString target = m_turnInput.extras.value(QStringLiteral("target_plc")).toString().trimmed();
        // Runs after the gate because it needs the stored target. The call changes m_route itself,
        // so the plan domains and m_matchedSkillIds, both derived from its skills, have to be
        // renewed or they would still name the removed ones.
        if (PlcTargetGate::stripUnsupportedHmiSkills(m_route, m_settings.project(), target)) {
            m_route.intent.plan_domains = PlanOrchestrator::domainsForSkills(
                m_route.matched_skill_ids, m_route.intent.manifest_tasks, m_route.intent.execution_phase);
            m_matchedSkillIds = m_route.matched_skill_ids;
            qInfo().noquote() << QStringLiteral("[hmi-capability] stripped hmi skills (target=%1 supports_hmi=false, no standalone)")
                                     .arg(target.isEmpty() ? QStringLiteral("(none)") : target);
        }
    }
    if (PlanOrchestrator::willOrchestrate(m_route, m_interactionMode)) {
        presentPlan();
        return;
    }
    scheduleNextRound();
}

// Keeps the options and the kind for onTargetReply, which matches the answer against them. The
// session gets the payload behind a marker line, the signal gets the bare JSON. Two PLCs to choose
// from give mode "pick", createKind "plc" and both names as options.
void AgentLoop::promptTarget(const TargetGateResult &prompt, const QString &createKind)
{
    m_targetOptions = prompt.options;
    m_targetCreateKind = createKind.trimmed().isEmpty() ? QStringLiteral("plc") : createKind.trimmed();
    const QJsonObject payload{{"question", prompt.question},
                              {"mode", prompt.decision == TargetCreate ? "create" : "pick"},
                              {"createKind", m_targetCreateKind},
                              {"options", QJsonArray::fromStringList(prompt.options)},
                              {"hinted", QJsonArray::fromStringList(prompt.hinted)}};
    const QString payloadText = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    setPhase(WaitingForTargetChoice);
    m_session->appendAssistant(QStringLiteral("[AI/PlcTarget]\n") + payloadText, QString());
    emit plcTargetPrompted(payloadText);
    m_session->setBusy(false);
}

// Turns a button click, a typed name or the end of a creation into a target. Changes go into a
// copy of the turn input that is taken over only at the end, so a repeated prompt leaves the
// pending request untouched.
void AgentLoop::onTargetReply(const TurnInput &reply)
{
    appendReply(reply);
    TurnInput pending = m_turnInput;
    const bool hmi = m_targetCreateKind.compare(QLatin1String("hmi"), Qt::CaseInsensitive) == 0;
    const QString action = reply.extras.value(QStringLiteral("plc_target_ui_action")).toString().trimmed();
    const bool created = action == QLatin1String("create_done");
    const bool cancelled = action == QLatin1String("create_cancelled");
    // An explicit HMI root wins over an explicit PLC, and typed text is tried only when both are
    // missing.
    QString choice = reply.extras.value(QStringLiteral("target_hmi_root")).toString().trimmed();
    if (choice.isEmpty())
        choice = reply.extras.value(QStringLiteral("target_plc")).toString().trimmed();
    // The card's own words of a cancel are no typed name: "Create PLC cancelled" names no target.
    if (choice.isEmpty() && !created && !cancelled) {
        QString typed = reply.plainText;
        if (typed.trimmed().isEmpty())
            typed = reply.extras.value(QStringLiteral("user_plain")).toString();
        if (typed.trimmed().isEmpty())
            typed = reply.text;
        choice = hmi ? PlcTargetGate::matchTypedOwner(typed, m_targetOptions)
                     : PlcTargetGate::matchTypedPlc(typed, m_targetOptions);
    }

    // Prepared for the two cases that ask again. It carries the old options, because promptTarget
    // overwrites m_targetOptions with whatever it is given.
    TargetGateResult again;
    again.options = m_targetOptions;
    again.decision = m_targetOptions.isEmpty() ? TargetCreate : TargetChoose;
    if (created) {
        // The stored options date from before the creation, so the project is read again. If it
        // now has one entry, that is taken without looking at the name; with two or more, the
        // reply has to match one.
        const QStringList now = hmi ? projectHmiOwners() : projectPlcNames();
        const QString picked = now.size() == 1 ? now.first()
                               : hmi           ? PlcTargetGate::matchOwner(choice, now)
                                               : PlcTargetGate::firstLooseMatch(choice, now);
        if (hmi && !picked.isEmpty())
            setHmiTarget(pending, picked);
        else if (!hmi && !picked.isEmpty())
            pending.extras.insert(QStringLiteral("target_plc"), picked);
        else if (!hmi)
            pending.extras.remove(QStringLiteral("target_plc"));
    } else if (choice.isEmpty()) {
        // A cancel ends the turn only if the reply names no target. One that does is matched like
        // any other choice.
        if (cancelled) {
            finishTurn(hmi ? tr("No HMI device was created. This turn has ended.")
                           : tr("No PLC was created. This turn has ended."),
                       QString());
            return;
        }
        if (hmi)
            again.question = m_targetOptions.isEmpty()
                                 ? tr("This project has no HMI device yet. Click Create HMI to continue.")
                                 : tr("Please choose a target HMI owner (click a button or type the name).");
        else
            again.question = m_targetOptions.isEmpty()
                                 ? tr("This project has no PLC yet. Click Create PLC to continue.")
                                 : tr("Please choose a target PLC (click a button or type the name).");
        promptTarget(again, m_targetCreateKind);
        return;
    } else {
        // What gets stored is the match found for the options, not the text as the user wrote it.
        const QString matched = hmi ? PlcTargetGate::matchOwner(choice, m_targetOptions)
                                    : PlcTargetGate::firstLooseMatch(choice, m_targetOptions);
        if (matched.isEmpty()) {
            again.decision = TargetChoose;
            again.question = hmi ? tr("Could not match that HMI owner. Please choose again (click a button or type the name).")
                                 : tr("Could not match that PLC name. Please choose again (click a button or type the name).");
            promptTarget(again, hmi ? QStringLiteral("hmi") : QStringLiteral("plc"));
            return;
        }
        if (hmi)
            setHmiTarget(pending, matched);
        else
            pending.extras.insert(QStringLiteral("target_plc"), matched);
    }

    resumePreparing();
    m_turnInput = pending;
    // True for a prompt shown before routing and for any new device. Both are assessed and routed
    // again with a fresh question budget. A plain pick after routing keeps its route and only
    // repeats the gate.
    if (m_createStation == 1 || created) {
        m_turnInput.extras.insert(QStringLiteral("create_station_satisfied"), true);
        m_situationClarifyCount = 0;
        assessSituation();
        return;
    }
    applyTargetGate();
}

// "PLC_1/HMI" is embedded and also sets target_plc to "PLC_1", unless the parser reports root form
// 2. A name without the "/HMI" ending, such as "Panel", is standalone and leaves target_plc as it
// was.
void AgentLoop::setHmiTarget(TurnInput &input, const QString &owner)
{
    const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(owner);
    const bool standalone = info.rootForm == 2 || !owner.endsWith(QLatin1String("/HMI"), Qt::CaseInsensitive);
    input.extras.insert(QStringLiteral("target_hmi_root"), owner);
    input.extras.insert(QStringLiteral("target_hmi_mode"), standalone ? QStringLiteral("standalone") : QStringLiteral("embedded"));
    if (!standalone && owner.contains(QLatin1Char('/')))
        input.extras.insert(QStringLiteral("target_plc"), owner.section(QLatin1Char('/'), 0, 0));
}

} // namespace AgentV2
