/*
 * Decides which skills a turn gets and how many tools go with them. A simulation hint settles the
 * route at once; otherwise the rule router answers first, and when a client and a model are set,
 * the auxiliary model's JSON answer is laid over that result. The optimisation rule, the frame
 * path priorities and the plan domains then adjust the skills, and finishRoute comes last because
 * it reads the final matched ids. When the model cannot answer, the route is marked failed and the
 * rule result is not used in its place.
 */
#include "IntentSkillRouter.h"

#include "AuxPrompts.h"
#include <agent/util/IntentExtractRoutingLoader.h>
#include "LlmBlockingRequest.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanBuild.h>
#include <agent/base/PluginFramePaths.h>
#include <agent/routing/ILlmClient.h>
#include <agent/tools/ToolJson.h>

#include <QCoreApplication>
#include <QJsonArray>

namespace AgentV2 {

namespace {

// Serves both as the hint value that route() looks for and as the skill id it then assigns.
const QString kSimulation = QStringLiteral("simulation");

// An id that is already listed keeps its place: putting "simulation" first in {st-edit,
// simulation} changes nothing.
void putFirst(QStringList &ids, const QString &id)
{
    if (!ids.contains(id, Qt::CaseInsensitive))
        ids.prepend(id);
}

void removeId(QStringList &ids, const QString &id)
{
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&id](const QString &known) { return known.compare(id, Qt::CaseInsensitive) == 0; }),
              ids.end());
}

// The untrimmed choice of the rule router: the user's own words when not blank.
QString finishingText(const TurnRequest &request)
{
    return request.plainText.trimmed().isEmpty() ? request.text : request.plainText;
}

// Without hardware-config and repeated entries when project-optimize is among the ids; the manifest goes.
void applyOptimisationRule(SkillRouteResult &result)
{
    IntentExtraction &intent = result.intent;
    if (!intent.intent_skill_ids.contains(QStringLiteral("project-optimize"), Qt::CaseInsensitive))
        return;
    // Only the intent's list is rewritten here, so callers copy it to the matched ids themselves.
    // For example {project-optimize, hardware-config, st-edit, ST-EDIT} becomes {project-optimize,
    // st-edit}.
    QStringList kept;
    for (const QString &id : qAsConst(intent.intent_skill_ids)) {
        if (id.trimmed().compare(QLatin1String("hardware-config"), Qt::CaseInsensitive) != 0
            && !kept.contains(id, Qt::CaseInsensitive))
            kept << id;
    }
    intent.intent_skill_ids = kept;
    // Cleared before computeDomains runs, so that the domains are not derived from tasks that no
    // longer apply.
    intent.manifest_tasks.clear();
    intent.main_calls.clear();
}

// Both lists get the priorities separately, then a non-empty intent list replaces the matched one.
// With an empty intent list the matched ids stand, with their own priorities applied.
void adoptPrioritisedIntent(SkillRouteResult &result, const QStringList &framePaths, bool writeIntent)
{
    IntentSkillRouter::applyFramePathPriority(result.intent.intent_skill_ids, framePaths, writeIntent);
    IntentSkillRouter::applyFramePathPriority(result.matched_skill_ids, framePaths, writeIntent);
    if (!result.intent.intent_skill_ids.isEmpty() && result.intent.intent_skill_ids != result.matched_skill_ids)
        result.matched_skill_ids = result.intent.intent_skill_ids;
}

// Replaces the plan domains as a whole, so it has to run after the last step that changes the
// skills or the manifest tasks.
void computeDomains(SkillRouteResult &result, const QStringList &skills)
{
    result.intent.plan_domains =
        PlanOrchestrator::domainsForSkills(skills, result.intent.manifest_tasks, result.intent.execution_phase);
}

bool isMirrorPath(const QString &path)
{
    return path.contains(QLatin1String("(FBMonitor)"), Qt::CaseInsensitive)
           || path.contains(QLatin1String("(FCMonitor)"), Qt::CaseInsensitive);
}

bool containsAnyNoCase(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// The rule router receives the skill list as a pointer, and all id lookups here go through that
// router.
IntentSkillRouter::IntentSkillRouter(const SkillList *skills, const SkillRouterConfig &config)
    : m_rules(skills, config)
{
}

// The model is consulted only with both a client and a non-blank name; a null client or blank
// model leaves routing to the rules. The client is not owned, so it must stay alive while it is
// set here.
void IntentSkillRouter::setLlm(ILlmClient *client, const QString &model)
{
    m_client = client;
    m_model = model.trimmed();
}

// An id that does not resolve is looked up as given, which ends in the default record, so
// finishRoute can ask about any id.
SkillDefinition IntentSkillRouter::skillById(const QString &id) const
{
    const QString resolved = m_rules.resolveSkillId(id);
    return m_rules.skillById(resolved.isEmpty() ? id : resolved);
}

SkillRouteResult IntentSkillRouter::route(const TurnRequest &request, InteractionMode mode)
{
    // A hint directly in the extras wins; the one inside the diagnosis context is read only when
    // the first is blank.
    QString hint = request.extras.value(QStringLiteral("skill_hint")).toString().trimmed();
    if (hint.isEmpty())
        hint = request.extras.value(QStringLiteral("diagnosis_context")).toObject().value(QStringLiteral("skill_hint"))
                   .toString().trimmed();
    // Only this one hint short-circuits routing. It returns before the rules, the model and the
    // path priorities, so attached frames add no skill here; any other hint value has no effect at
    // this point.
    if (hint.compare(kSimulation, Qt::CaseInsensitive) == 0) {
        SkillRouteResult result;
        result.matched_skill_ids = result.candidate_skill_ids = result.intent.intent_skill_ids = QStringList{kSimulation};
        result.confidence = 1.0;
        result.route_method = QStringLiteral("diagnosis_context");
        finishRoute(result, finishingText(request));
        return result;
    }
    // Needed on the model path too, where it is the base that the model's answer is merged into.
    SkillRouteResult result = m_rules.route(request, mode);
    if (m_client && !m_model.isEmpty())
        return routeWithLlm(request, result);
    // The optimisation rule works on the intent's list, so the matched ids are passed through it
    // and copied back.
    result.intent.intent_skill_ids = result.matched_skill_ids;
    applyOptimisationRule(result);
    result.matched_skill_ids = result.intent.intent_skill_ids;
    adoptPrioritisedIntent(result, framePathList(request), AgentV2Util::hasWriteIntent(SkillRouter::routedText(request)));
    computeDomains(result, result.matched_skill_ids);
    finishRoute(result, finishingText(request));
    return result;
}

// The system message holds the routing prompt, the catalogue of routable skills and the JSON
// discipline, in that order. The user message is the compact context JSON, followed by the turn's
// text after a blank line.
LlmRequest IntentSkillRouter::routingRequest(const TurnRequest &request) const
{
    // Nothing attached: the user content is the text itself; image parts are never sent.
    QString user = compactJson(routeContextJson(request));
    const QString text = request.text.trimmed();
    if (!text.isEmpty())
        user += QStringLiteral("\n\n") + text;

    QString system = IntentExtractRoutingLoader::systemPrompt();
    if (!system.endsWith(QLatin1Char('\n')))
        system += QLatin1Char('\n');
    const QString catalogue = m_rules.catalogText(m_rules.routableSkillIds()).trimmed();
    if (!catalogue.isEmpty())
        system += QLatin1Char('\n') + catalogue + QLatin1Char('\n');
    system += QLatin1Char('\n') + jsonOutputDiscipline();

    LlmRequest llm;
    llm.messages = QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}},
                              QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), user}}};
    // readReply parses the finished content as one JSON object, so tool calls and streamed pieces
    // would be of no use.
    llm.toolChoice = QStringLiteral("none");
    llm.model = m_model;
    llm.stream = false;
    llm.purpose = QStringLiteral("intent_route");
    return llm;
}

// Runs as the accept check of askAuxiliaryModel, possibly once per attempt. A false return asks
// for another attempt while any remain. A parsed reply overwrites the whole extraction, so nothing
// of a rejected answer is mixed into the next one.
bool IntentSkillRouter::readReply(const LlmResponse &reply, IntentExtraction *extraction, QString *errorCode) const
{
    const QString content = reply.content.trimmed();
    QJsonObject object;
    if (!AgentV2Util::replyJsonObject(content, &object)) {
        *errorCode = QStringLiteral("parse_error");
        return false;
    }
    *extraction = IntentExtraction::fromJson(object);
    const QStringList routable = m_rules.routableSkillIds();
    // An id is kept when it resolves to a skill, that skill is routable, and it was not already
    // kept under another spelling.
    QStringList kept;
    for (const QString &skill : qAsConst(extraction->intent_skill_ids)) {
        const QString id = m_rules.resolveSkillId(skill);
        if (!id.isEmpty() && routable.contains(id, Qt::CaseInsensitive) && !kept.contains(id, Qt::CaseInsensitive))
            kept << id;
    }
    if (!kept.isEmpty())
        extraction->intent_skill_ids = kept;
    // One of the three is enough. A reply with only a distilled request is accepted, and the
    // skills can then come from the rules.
    if (extraction->distilled_request.isEmpty() && extraction->intent_skill_ids.isEmpty()
        && extraction->manifest_tasks.isEmpty()) {
        *errorCode = QStringLiteral("invalid_intent");
        return false;
    }
    return true;
}

SkillRouteResult IntentSkillRouter::routeWithLlm(const TurnRequest &request, const SkillRouteResult &ruleResult)
{
    const QJsonValue frames = request.extras.value(QStringLiteral("frame_paths"));
    // With neither text nor frame paths there is nothing for the model to judge, so no request is
    // sent and the rule result is finished as it is.
    if (SkillRouter::routedText(request).isEmpty() && frames.toArray().isEmpty()) {
        SkillRouteResult result = ruleResult;
        finishRoute(result, finishingText(request));
        return result;
    }
    IntentExtraction extraction;
    AgentV2Util::AuxiliaryCall call;
    call.attempts = m_maxAttempts;
    // Capturing the local extraction by reference works because askAuxiliaryModel blocks until its
    // last use of the callback.
    call.accept = [&](const LlmResponse &reply, QString *code) { return readReply(reply, &extraction, code); };
    const AgentV2Util::AuxiliaryOutcome outcome = AgentV2Util::askAuxiliaryModel(m_client, routingRequest(request), call);
    if (outcome.ok) {
        SkillRouteResult result = ruleResult;
        const double ruleConfidence = result.confidence;
        result.intent = extraction;
        // Must precede the copy into the matched ids below, so that a dropped hardware-config does
        // not reach them.
        applyOptimisationRule(result);
        computeDomains(result, result.intent.intent_skill_ids.isEmpty() ? result.matched_skill_ids
                                                                        : result.intent.intent_skill_ids);
        // An answer without skills leaves the rules' ids, confidence and method in place.
        // Otherwise the higher confidence counts: 0.6 from the rules and 0.8 from the model give
        // 0.8.
        if (!result.intent.intent_skill_ids.isEmpty()) {
            result.confidence = qMax(ruleConfidence, result.intent.intent_confidence);
            result.route_method = QStringLiteral("rule+llm");
            result.matched_skill_ids = result.intent.intent_skill_ids;
        }
        adoptPrioritisedIntent(result, framePathList(request),
                               AgentV2Util::hasWriteIntent(SkillRouter::routedText(request)));
        computeDomains(result, result.matched_skill_ids);
        finishRoute(result, finishingText(request));
        return result;
    }
    const int attempt = outcome.attempts;
    const QString lastCode = outcome.code;
    const QString lastDetail = outcome.detail;
    // Starts from a blank result instead of the rule result, so no skills the rules had matched
    // travel with the failure.
    SkillRouteResult failed;
    failed.route_failed = true;
    failed.route_method = QStringLiteral("llm_failed");
    const QString code = lastCode.isEmpty() ? QStringLiteral("unknown") : lastCode;
    const QString message = AgentV2Util::llmErrorMessage(code, lastDetail);
    // Matched as a substring, so a longer code that contains either word is also reported as
    // quota_exhausted, with the message alone. Other codes become intent_route_failed and reach
    // the user only through the message text.
    if (code.contains(QLatin1String("quota_exhausted"), Qt::CaseInsensitive)
        || code.contains(QLatin1String("insufficient_quota"), Qt::CaseInsensitive)) {
        failed.error_code = QStringLiteral("quota_exhausted");
        failed.error_message = message;
    } else {
        failed.error_code = QStringLiteral("intent_route_failed");
        // The message is inserted last, so a "%1" inside it is left as it stands and not taken for
        // a placeholder.
        failed.error_message =
            QCoreApplication::translate("IntentSkillRouter",
                                        "Intent routing failed after %1 attempt(s) (%2). This turn was aborted; no "
                                        "project changes were made. Check the auxiliary model / network and retry.")
                .arg(attempt)
                .arg(message);
    }
    return failed;
}

// Only user_text is always present; the other keys are left out when they hold nothing.
QJsonObject IntentSkillRouter::routeContextJson(const TurnRequest &request)
{
    const QJsonObject &meta = request.extras;
    QString userText = meta.value(QStringLiteral("user_plain")).toString().trimmed();
    if (userText.isEmpty())
        userText = SkillRouter::routedText(request);
    QJsonObject context{{QStringLiteral("user_text"), AgentV2Util::stripMentionTags(userText)}};
    const QStringList frames = framePathList(request);
    if (!frames.isEmpty())
        context.insert(QStringLiteral("frame_paths"), QJsonArray::fromStringList(frames));
    // A missing key and a value of the wrong type both read as an empty object and are skipped
    // alike.
    for (const char *key : {"ide_context", "diagnosis_context", "prior_outcome_report"}) {
        const QJsonObject value = meta.value(QLatin1String(key)).toObject();
        if (!value.isEmpty())
            context.insert(QLatin1String(key), value);
    }
    const QJsonArray targets = meta.value(QStringLiteral("revision_targets")).toArray();
    if (!targets.isEmpty())
        context.insert(QStringLiteral("revision_targets"), targets);
    for (const char *key : {"execution_phase", "manifest_audit_feedback"}) {
        const QString value = meta.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty())
            context.insert(QLatin1String(key), value);
    }
    // Trimmed first and then cut, so leading blanks do not use up the 2000 characters.
    const QString brief = meta.value(QStringLiteral("situation_brief")).toString().trimmed().left(2000);
    if (!brief.isEmpty())
        context.insert(QStringLiteral("situation_brief"), brief);
    return context;
}

// Keeps the order of attachment. Entries that are not strings read as empty and are dropped;
// duplicates are compared with case, so paths differing only in case both stay.
QStringList IntentSkillRouter::framePathList(const TurnRequest &request)
{
    QStringList paths;
    for (const QJsonValue &entry : request.extras.value(QStringLiteral("frame_paths")).toArray()) {
        const QString path = entry.toString().trimmed();
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

// The order of the steps sets the order of the ids, since each newly added id goes in front of the
// earlier ones. With an empty list, a Main and an FB path give main-wiring first and then
// {st-edit, main-wiring}.
void IntentSkillRouter::applyFramePathPriority(QStringList &ids, const QStringList &framePaths, bool writeIntent)
{
    if (framePaths.isEmpty())
        return;
    // Gathered over all paths before any id is touched, so the result does not depend on the order
    // of the frames.
    bool mirror = false, source = false, main = false, block = false, interrupt = false, hmi = false, eip = false;
    bool hardwareBeside = false;
    for (const QString &path : framePaths) {
        const QString trimmed = path.trimmed();
        const bool isMirror = isMirrorPath(trimmed);
        mirror = mirror || isMirror;
        // A mirror path does not count as source, even when it contains "/FB/" or "/FC/".
        source = source || (!trimmed.isEmpty() && !isMirror && containsAnyNoCase(trimmed, {"/Main", "/FB/", "/FC/"}));
        const bool isHmi = SkillRouter::isHmiFramePath(path);
        // An HMI frame whose path contains "/Main" must not pull in the wiring skill.
        main = main || (path.contains(QLatin1String("/Main"), Qt::CaseInsensitive) && !isHmi);
        block = block || containsAnyNoCase(path, {"/FB/", "/FC/"});
        interrupt = interrupt || SkillRouter::isInterruptFramePath(trimmed) || AgentV2Util::isInterruptConfigPath(trimmed);
        hmi = hmi || isHmi;
        eip = eip || pluginKeyFromPath(path).compare(QLatin1String("EthernetIP_Master"), Qt::CaseInsensitive) == 0;
        hardwareBeside = hardwareBeside
                         || (path.contains(QLatin1String("Hardwareconfig"), Qt::CaseInsensitive)
                             && !AgentV2Util::isInterruptConfigPath(path));
    }
    // Source and hardwareBeside only refine other cases, so on their own they leave the ids
    // untouched.
    if (!(mirror || main || block || interrupt || hmi || eip))
        return;
    if (mirror) {
        putFirst(ids, kSimulation);
        if (!source) {
            removeId(ids, QStringLiteral("st-edit"));
            removeId(ids, QStringLiteral("main-wiring"));
        }
    }
    if (main)
        putFirst(ids, QStringLiteral("main-wiring"));
    if (block)
        putFirst(ids, QStringLiteral("st-edit"));
    // Main alone drops st-edit and a block alone drops main-wiring; with both attached, both stay.
    // For example {st-edit} with only a Main path ends as {main-wiring}.
    if (main && !block)
        removeId(ids, QStringLiteral("st-edit"));
    if (block && !main)
        removeId(ids, QStringLiteral("main-wiring"));
    if (interrupt) {
        putFirst(ids, QStringLiteral("interrupt-config"));
        if (!block)
            removeId(ids, QStringLiteral("st-edit"));
        if (!main)
            removeId(ids, QStringLiteral("main-wiring"));
        // hardware-config survives only when a hardware frame other than the interrupt
        // configuration is attached as well.
        if (!hardwareBeside)
            removeId(ids, QStringLiteral("hardware-config"));
    }
    // Leaves at most one of the two HMI skills. Without write intent, an hmi-edit that was already
    // chosen still wins over the preview.
    if (hmi) {
        if (writeIntent) {
            putFirst(ids, QStringLiteral("hmi-edit"));
            removeId(ids, QStringLiteral("hmi-preview"));
        } else if (ids.contains(QStringLiteral("hmi-edit"), Qt::CaseInsensitive)) {
            removeId(ids, QStringLiteral("hmi-preview"));
        } else {
            putFirst(ids, QStringLiteral("hmi-preview"));
        }
    }
    if (eip)
        putFirst(ids, QStringLiteral("eip-config"));
}

bool IntentSkillRouter::isGreeting(const QString &text)
{
    static const QStringList greetings{"你好", "您好", "hi", "hello", "谢谢", "thanks", "再见", "bye", "在吗", "早上好", "晚上好"};
    const QString lower = text.trimmed().toLower();
    if (lower.isEmpty() || lower.size() > 24)
        return false;
    for (const QString &greeting : greetings) {
        // Both sides are lower case here. "hi!" passes because "!" is no letter, while "history"
        // fails on the "s".
        if (lower.startsWith(greeting) && (lower.size() == greeting.size() || !lower.at(greeting.size()).isLetter()))
            return true;
    }
    return false;
}

// The first case that fits decides: greeting, restricting skill, write intent or no skill, then
// the rest. Only a greeting suppresses tools altogether.
void IntentSkillRouter::finishRoute(SkillRouteResult &result, const QString &text) const
{
    if (isGreeting(text)) {
        result.use_minimal_tools = result.suppress_tools = true;
        return;
    }
    // Checked before write intent, so one restricting skill keeps the minimal tools even when the
    // user asks for a change.
    const bool restricted = std::any_of(result.matched_skill_ids.begin(), result.matched_skill_ids.end(),
                                        [this](const QString &id) { return skillById(id).restrict_tools; });
    if (restricted) {
        result.use_minimal_tools = true;
        result.suppress_tools = false;
    } else if (AgentV2Util::hasWriteIntent(text) || result.matched_skill_ids.isEmpty()) {
        result.use_minimal_tools = result.suppress_tools = false;
    } else {
        result.use_minimal_tools = true;
        result.suppress_tools = false;
    }
}

} // namespace AgentV2
