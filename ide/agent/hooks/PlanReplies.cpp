/*
 * Sorts a typed reply to a plan into confirm, cancel or other, and rewrites a plan's intent from
 * feedback. Keywords give a first verdict on a reply; if a client and a model id are given, the
 * auxiliary model is asked too, and its answer wins when it can be parsed. Both kinds of question
 * are built by auxRequest and their answers read with extractAuditJson. Revision has no keyword
 * fallback: it returns false when the model cannot be asked or its answer cannot be used.
 */
#include "PlanReplies.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanBuild.h>

#include <agent/base/AiOutcome.h>
#include <agent/hooks/AuditExchange.h>
#include <agent/llm/LlmResponse.h>
#include <agent/routing/AuxPrompts.h>
#include <agent/routing/LlmBlockingRequest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using AgentV2::PlanConfirmIntent;

namespace PlanOrchestrator {

namespace {

// Adds the translation of a word and then the word itself, so an English reply is understood under
// any interface language. Without a translation Qt returns the source text, and the contains test
// drops the duplicate.
QStringList keywordList(const QVector<const char *> &words)
{
    QStringList list;
    for (const char *word : words) {
        for (const QString &entry : {QCoreApplication::translate("PlanOrchestrator", word), QString::fromLatin1(word)}) {
            if (!entry.isEmpty() && !list.contains(entry))
                list << entry;
        }
    }
    return list;
}

// Built on every call: the translations follow the language of the moment.
QStringList startKeywords()
{
    // QT_TRANSLATE_NOOP marks the literals for lupdate, which cannot see the words behind the
    // variable in keywordList. Its context must stay equal to the one passed to translate() there,
    // or the translations are not found.
    return keywordList({QT_TRANSLATE_NOOP("PlanOrchestrator", "start"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "execute"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "confirm"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "continue"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "agree"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "approve"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "OK"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "yes"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "run"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "go")});
}

// One unnegated hit here outweighs any start keyword, because isStartReply asks isCancelReply
// first. Phrases such as "give up" are searched as one string, with the single space as written.
QStringList cancelKeywords()
{
    return keywordList({QT_TRANSLATE_NOOP("PlanOrchestrator", "cancel"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "abort"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "stop"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "give up"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "never mind"),
                                                  QT_TRANSLATE_NOOP("PlanOrchestrator", "no need")});
}

// Accented Latin letters count; digits and punctuation do not, so "go" still stands alone in
// "go2".
bool isLatinLetter(QChar ch)
{
    return ch.isLetter() && ch.script() == QChar::Script_Latin;
}

// Looks at letters and skips the rest, so the space in "give up" does no harm. One letter of
// another script makes the result false, and the keyword is then matched anywhere, as scripts like
// Chinese put no spaces between words.
bool isLatinWord(const QString &keyword)
{
    for (const QChar ch : keyword) {
        if (ch.isLetter() && ch.script() != QChar::Script_Latin)
            return false;
    }
    return true;
}

// A Latin-script keyword inside a longer word ("go" in "category") is no keyword.
bool standsAlone(const QString &text, int position, int length)
{
    const int end = position + length;
    // The bounds tests come first because at() needs an index inside the text. For "go" in "let's
    // go", position is 6 and end is 8, which equals the size, so nothing is read past the end.
    return (position == 0 || !isLatinLetter(text.at(position - 1))) && (end >= text.size() || !isLatinLetter(text.at(end)));
}

// Looks backwards from the keyword: first for a Chinese negation one or two characters before it,
// then for an English one within the six characters before it. In "不要开始" a keyword at 2 finds the
// mark at 0.
bool isNegated(const QString &text, int position)
{
    static const QString marks = QStringLiteral("不别勿否没无莫");
    for (int back : {1, 2}) {
        if (position - back >= 0 && marks.contains(text.at(position - back)))
            return true;
    }
    // For "don't go" the keyword is at 6 and the window is "don't ", which holds "n't". The blank
    // in "no " keeps "now go" from being read as negated.
    const int from = qMax(position - 6, 0);
    const QString window = text.mid(from, position - from).toLower();
    for (const char *word : {"not", "n't", "don't", "no "}) {
        if (window.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// The user part travels as JSON, so quotes or line breaks in a reply stay inside their own field.
// Tool choice "none" asks for a text answer, which the callers then parse.
AgentV2::LlmRequest auxRequest(const QString &system, const QJsonObject &user, const QString &modelId, const char *purpose)
{
    AgentV2::LlmRequest request;
    request.messages = QJsonArray{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), compactJson(user)}}};
    request.model = modelId.trimmed();
    request.toolChoice = QStringLiteral("none");
    request.purpose = QLatin1String(purpose);
    return request;
}

QString confirmPrompt()
{
    const QString body = AgentV2::agentPromptText(QStringLiteral("prompts/plan-confirm-intent.md"));
    if (!body.isEmpty())
        return body;
    // Used when the prompt resource yields no text. The intent words it asks for must match those
    // parseConfirmReply accepts.
    return QStringLiteral(
        "You classify the user's reply after a multi-step PLC engineering PLAN was shown for confirmation.\n"
        "The user was asked to confirm execution or cancel the plan.\n\n"
        "Categories (reply JSON only, no markdown):\n"
        "- confirm: user agrees to execute the shown plan (brief affirmatives count).\n"
        "- cancel: user explicitly declines or aborts the plan.\n"
        "- other: ANYTHING else — new requirements, questions, plan edits, unrelated chat,\n"
        "  or replies that are not a clear confirm/cancel.\n\n"
        "Format: {\"intent\":\"confirm|cancel|other\",\"reason\":\"...\"}\n\n"
        "When the reply mixes affirmation with a new task or plan change, choose other.\n");
}

} // namespace

// Goes through all occurrences, so a negated one does not hide a later plain one: in "don't stop,
// just stop" the first "stop" is skipped and the second counts.
bool containsUnnegated(const QString &text, const QStringList &keywords)
{
    for (const QString &keyword : keywords) {
        // An empty keyword would be found at every position and move the search on by 0, so the
        // loop might not end.
        if (keyword.isEmpty())
            continue;
        const bool wholeWord = isLatinWord(keyword);
        for (int at = text.indexOf(keyword, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(keyword, at + keyword.size(), Qt::CaseInsensitive)) {
            if ((!wholeWord || standsAlone(text, at, keyword.size())) && !isNegated(text, at))
                return true;
        }
    }
    return false;
}

bool isCancelReply(const QString &reply)
{
    const QString trimmed = reply.trimmed();
    return !trimmed.isEmpty() && containsUnnegated(trimmed, cancelKeywords());
}

// A reply with both kinds of word, such as "ok, cancel", is no start. "do not start" is neither a
// start nor a cancel, so the keywords read it as Other.
bool isStartReply(const QString &reply)
{
    const QString trimmed = reply.trimmed();
    return !trimmed.isEmpty() && !isCancelReply(trimmed) && containsUnnegated(trimmed, startKeywords());
}

PlanConfirmIntent classifyConfirmReply(const QString &reply, const QString &planSummary, const QString &originalRequest,
                                       AgentV2::ILlmClient *client, const QString &modelId)
{
    const QString trimmed = reply.trimmed();
    if (trimmed.isEmpty())
        return PlanConfirmIntent::Other;
    // Worked out before the model is asked, so that every later exit has a verdict to fall back
    // on.
    const PlanConfirmIntent byKeywords = isCancelReply(trimmed)  ? PlanConfirmIntent::Cancel
                                         : isStartReply(trimmed) ? PlanConfirmIntent::Confirm
                                                                 : PlanConfirmIntent::Other;
    if (!client || modelId.trimmed().isEmpty())
        return byKeywords;
    QJsonObject user{{QStringLiteral("user_reply"), trimmed}, {QStringLiteral("plan_summary"), planSummary.trimmed()}};
    if (!originalRequest.trimmed().isEmpty())
        user.insert(QStringLiteral("original_request"), originalRequest.trimmed());
    const QString system = confirmPrompt() + QLatin1Char('\n') + AgentV2::jsonOutputDiscipline();
    PlanConfirmIntent read = byKeywords;
    const AgentV2Util::AuxiliaryOutcome outcome =
        AgentV2Util::askAuxiliaryModel(client, auxRequest(system, user, modelId, "plan_confirm"));
    // A failed call or an unreadable answer ends in the keyword verdict, so a model failure does
    // not lose a plain "yes".
    if (outcome.ok && parseConfirmReply(outcome.response.content, &read))
        return read;
    return byKeywords;
}

// Returns false for an answer without JSON or with an unknown intent, and then leaves *intent
// untouched. The pointer may be null when the caller just wants to know whether the answer is
// valid.
bool parseConfirmReply(const QString &content, PlanConfirmIntent *intent)
{
    QJsonObject reply;
    if (!AgentV2::extractAuditJson(content, &reply))
        return false;
    const QString value = reply.value(QStringLiteral("intent")).toString().trimmed().toLower();
    // Trimming and lower-casing let " Confirm " pass. The value -1 lies outside the enumeration
    // and marks an unknown word; the fixed int base makes the cast well defined.
    const PlanConfirmIntent read = value == QLatin1String("confirm") ? PlanConfirmIntent::Confirm
                                   : value == QLatin1String("cancel") ? PlanConfirmIntent::Cancel
                                   : value == QLatin1String("other")  ? PlanConfirmIntent::Other
                                                                      : PlanConfirmIntent(-1);
    if (int(read) < 0)
        return false;
    if (intent)
        *intent = read;
    return true;
}

// A null target or blank feedback leaves *revised alone; after that it starts as a copy of the
// current request. It may be changed even when the result is false, so callers must go by the
// return value.
bool revisePlan(const AgentV2::DistilledRequest &current, const QString &currentPlanText, const QString &feedback,
                AgentV2::ILlmClient *client, const QString &modelId, const QString &candidatesText,
                AgentV2::DistilledRequest *revised)
{
    if (!revised || feedback.trimmed().isEmpty())
        return false;
    *revised = current;
    if (!client || modelId.trimmed().isEmpty())
        return false;
    QString system = AgentV2::agentPromptText(QStringLiteral("prompts/plan-revise.md"));
    if (!system.endsWith(QLatin1Char('\n')))
        system += QLatin1Char('\n');
    system += QLatin1Char('\n');
    if (!candidatesText.trimmed().isEmpty())
        system += candidatesText.trimmed() + QStringLiteral("\n\n");
    system += AgentV2::jsonOutputDiscipline();
    QJsonObject user{{QStringLiteral("original_request"), current.distilled_request.trimmed()},
                     {QStringLiteral("current_plan"), currentPlanText.trimmed()},
                     {QStringLiteral("user_feedback"), feedback.trimmed()}};
    if (!current.intent_skill_ids.isEmpty())
        user.insert(QStringLiteral("current_skills"), QJsonArray::fromStringList(current.intent_skill_ids));
    QJsonObject reply;
    const AgentV2Util::AuxiliaryOutcome outcome =
        AgentV2Util::askAuxiliaryModel(client, auxRequest(system, user, modelId, "plan_revise"));
    if (!outcome.ok || !AgentV2::extractAuditJson(outcome.response.content, &reply))
        return false;
    const AgentV2::IntentExtraction read = AgentV2::IntentExtraction::fromJson(reply);
    // An answer with neither skills nor tasks changes no plan, even if it brings a reworded
    // request.
    if (read.intent_skill_ids.isEmpty() && read.manifest_tasks.isEmpty())
        return false;
    // Fields the answer leaves empty keep their current value: new tasks alone leave the skill ids
    // as they were.
    if (!read.intent_skill_ids.isEmpty())
        revised->intent_skill_ids = read.intent_skill_ids;
    if (!read.manifest_tasks.isEmpty())
        revised->manifest_tasks = read.manifest_tasks;
    if (!read.distilled_request.trimmed().isEmpty())
        revised->distilled_request = read.distilled_request;
    // Must follow the merges above, since the domains are derived from the merged skills and
    // tasks. One domain or none gives false.
    revised->plan_domains = domainsForSkills(revised->intent_skill_ids, revised->manifest_tasks, revised->execution_phase);
    return revised->plan_domains.size() > 1;
}

} // namespace PlanOrchestrator
