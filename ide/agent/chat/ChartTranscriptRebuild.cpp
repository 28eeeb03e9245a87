/*
 * Rebuilds the chat's nodes from a session's stored messages. rebuild walks them in order: a user
 * message closes the open turn and adds a node, while assistant and tool messages only collect
 * segments in m_pending, which closeTurn turns into one reply node. The order of messages matters,
 * since tool results are matched to the calls of the last assistant message by position. Much of
 * the code decides what not to show, because the same text can arrive as content, as a speak call,
 * as a question and as a conclusion.
 */
#include "ChartTranscriptRebuild.h"

#include "ChartCardActions.h"
#include "ChartReplySegments.h"
#include "ChartStreamTranscript.h"

#include <agent/session/ChartSessionBackup.h>
#include <agent/tools/ToolRegistry.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

using ChartTranscriptText::nearDuplicate;

namespace {

QString paneText(const char *text)
{
    return QCoreApplication::translate("ChartSessionPane", text);
}

QString textOf(const QJsonValue &value)
{
    // Call arguments may be stored as a JSON string or as an object; both end up as text that can
    // be parsed again.
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

// A member of the call's arguments as text; unparsable arguments count as none.
QString argument(const QString &arguments, const QString &key)
{
    const QJsonDocument document = QJsonDocument::fromJson(arguments.toUtf8());
    if (!document.isObject())
        return QString();
    return textOf(document.object().value(key)).trimmed();
}

int userTurnOf(const QJsonValue &value)
{
    // A number or a numeric string is accepted; anything else becomes 0, which addUser takes as no
    // turn number.
    if (value.isDouble())
        return value.toInt();
    bool ok = false;
    const int turn = value.toString().trimmed().toInt(&ok);
    return ok ? turn : 0;
}

QStringList pathTokensOf(const QJsonObject &message, const QString &text)
{
    QStringList tokens;
    // Listed frame paths go in first, so they keep their place when the text names them again.
    const auto keep = [&tokens](const QString &path) {
        const QString trimmed = path.trimmed();
        if (!trimmed.isEmpty() && !tokens.contains(trimmed))
            tokens.append(trimmed);
    };
    for (const QJsonValue &path : message.value(QStringLiteral("frame_paths")).toArray())
        keep(path.toString());
    // Both "[[@PLC0/Main]]" and "[@PLC0/Main]" yield "PLC0/Main", the first through group 1 and
    // the second through group 2; keep drops the repeat.
    static const QRegularExpression written(QStringLiteral("\\[\\[@([^\\]]+)\\]\\]|\\[@([^\\]]+)\\]"));
    for (auto it = written.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        keep(match.captured(1).isEmpty() ? match.captured(2) : match.captured(1));
    }
    return tokens;
}

bool nearDuplicateOfAny(const QString &text, const QStringList &others)
{
    return std::any_of(others.begin(), others.end(), [&text](const QString &other) { return nearDuplicate(text, other); });
}

} // namespace

QVector<ChatMessageNode> ChartTranscriptRebuild::rebuild(const QJsonArray &messages,
                                                          const QVector<ChatMessageNode> &previous)
{
    ChartTranscriptRebuild state;
    for (const QJsonValue &value : messages) {
        if (!value.isObject())
            continue;
        const QJsonObject message = value.toObject();
        // The role is compared without regard to case or outer spaces; a message with any other
        // role is skipped.
        const QString role = message.value(QStringLiteral("role")).toString().trimmed().toLower();
        if (role == QLatin1String("user"))
            state.addUser(message);
        else if (role == QLatin1String("assistant"))
            state.addAssistant(message);
        else if (role == QLatin1String("tool"))
            state.addToolResult(message);
    }
    // Within the loop only a user message closes a turn, so the last one has to be closed here or
    // its reply would be lost.
    state.closeTurn();

    // The session no longer holds the reverted message and what followed it.
    const auto reverted = std::find_if(previous.begin(), previous.end(), [](const ChatMessageNode &node) {
        return node.isUser && node.awaitingResend;
    });
    if (reverted != previous.end() && !reverted->text.isEmpty()) {
        // Only the text, turn number and backup path carry over to the node waiting to be sent
        // again. The nodes that followed it are kept behind it, marked as archived.
        ChatMessageNode resend;
        resend.isUser = true;
        resend.awaitingResend = true;
        resend.text = reverted->text;
        resend.userTurn = reverted->userTurn;
        resend.backupArchivePath = reverted->backupArchivePath;
        state.m_nodes.append(resend);
        for (auto later = reverted + 1; later != previous.end(); ++later) {
            ChatMessageNode archived = *later;
            archived.archived = true;
            state.m_nodes.append(archived);
        }
    }
    return state.m_nodes;
}

void ChartTranscriptRebuild::dropNodesFrom(QVector<ChatMessageNode> &nodes, int start, const QString &sessionDir)
{
    if (start < 0 || start >= nodes.size())
        return;
    // The paths are copied out before the resize destroys the nodes that hold them. Back slashes
    // become forward ones, the form userNode stores.
    QStringList archives;
    for (int i = start; i < nodes.size(); ++i) {
        const QString path = nodes.at(i).backupArchivePath.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!path.isEmpty())
            archives.append(path);
    }
    nodes.resize(start);
    for (const QString &archive : archives)
        ChartSessionBackup::deleteBackupArchive(archive, sessionDir);
}

QString ChartTranscriptRebuild::takeFirstToolName(QStringList &names)
{
    // Serves the name queue and the argument queue alike. An empty queue gives an empty string,
    // and an empty name makes addToolResult show nothing.
    return names.isEmpty() ? QString() : names.takeFirst();
}

QString ChartTranscriptRebuild::askUserCardText(const QString &arguments)
{
    // The result has three forms: empty for arguments that are not a JSON object, the bare
    // question when nothing is offered, else a JSON card. showCall parses it again to tell the
    // last two apart.
    if (!QJsonDocument::fromJson(arguments.trimmed().toUtf8()).isObject())
        return QString();
    const ChartCardActions::AskUserPayload payload = ChartCardActions::parseAskUserPayload(arguments);
    if (!payload.offerHmiSimulate && !payload.offerRuntimeConnect)
        return payload.question;
    QJsonObject card{{QStringLiteral("question"), payload.question}};
    // With both offers set, the HMI simulation wins and the runtime fields are left out.
    if (payload.offerHmiSimulate) {
        card.insert(QStringLiteral("offer_hmi_simulate"), true);
        if (!payload.hmiRoot.isEmpty())
            card.insert(QStringLiteral("hmi_root"), payload.hmiRoot);
    } else {
        card.insert(QStringLiteral("offer_runtime_connect"), true);
        if (!payload.plcName.isEmpty())
            card.insert(QStringLiteral("plc_name"), payload.plcName);
        if (!payload.modes.isEmpty())
            card.insert(QStringLiteral("modes"), QJsonArray::fromStringList(payload.modes));
    }
    return QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact));
}

ChatMessageNode ChartTranscriptRebuild::userNode(const QJsonObject &message)
{
    ChatMessageNode node;
    node.isUser = true;
    const QString plain = message.value(QStringLiteral("user_plain")).toString().trimmed();
    // user_plain goes before content, which serves only when the former is missing or blank.
    node.text = plain.isEmpty() ? message.value(QStringLiteral("content")).toString().trimmed() : plain;
    node.pathTokens = pathTokensOf(message, node.text);
    node.userTurn = userTurnOf(message.value(QStringLiteral("user_turn")));
    // A missing member at any step reads as empty, so a message without a backup gets an empty
    // path.
    node.backupArchivePath = message.value(QStringLiteral("project_backup"))
                                 .toObject()
                                 .value(QStringLiteral("path"))
                                 .toString()
                                 .trimmed()
                                 .replace(QLatin1Char('\\'), QLatin1Char('/'));
    // closeTurn builds the usage line of the turn from these extras.
    node.extras = message.value(QStringLiteral("turn_usage")).toObject();
    return node;
}

void ChartTranscriptRebuild::addUser(const QJsonObject &message)
{
    // The pending segments answer the message before, so they must become a node before this one
    // is added.
    closeTurn();
    // A blocked HMI simulation of this turn keeps its validation errors with the turn's message.
    m_validationFix = message.value(QStringLiteral("hmi_validation_fix")).toObject();
    const ChatMessageNode node = userNode(message);
    // A message sent twice without an answer between is one message.
    if (!m_nodes.isEmpty() && m_nodes.last().isUser && m_nodes.last().text.simplified() == node.text.simplified()) {
        // closeTurn has already added a reply if there was one, so a user node at the end means
        // nothing was shown in between. Values the repeat lacks keep those of the first message.
        ChatMessageNode &last = m_nodes.last();
        last.text = node.text;
        if (!node.pathTokens.isEmpty())
            last.pathTokens = node.pathTokens;
        if (node.userTurn > 0)
            last.userTurn = node.userTurn;
        if (!node.backupArchivePath.isEmpty())
            last.backupArchivePath = node.backupArchivePath;
        if (!node.extras.isEmpty())
            last.extras = node.extras;
        return;
    }
    m_nodes.append(node);
}

void ChartTranscriptRebuild::addAssistant(const QJsonObject &message)
{
    // These fields describe a single assistant message. m_pending is not cleared, as all assistant
    // messages of a turn share one reply.
    m_speakShown = false;
    m_pendingToolNames.clear();
    m_pendingToolArguments.clear();
    m_questions.clear();
    m_speakTexts.clear();
    m_finalText.clear();
    m_asks = false;
    // Marks where this message's segments begin, for dropRepeatedReplies.
    const int first = m_pending.size();

    QVector<Call> calls;
    for (const QJsonValue &value : message.value(QStringLiteral("tool_calls")).toArray()) {
        const QJsonObject call = value.toObject();
        const QJsonObject function = call.value(QStringLiteral("function")).toObject();
        // A call holds its name and arguments either under "function" or directly.
        const QJsonObject &source = function.isEmpty() ? call : function;
        calls.append({textOf(source.value(QStringLiteral("name"))).trimmed(),
                      textOf(source.value(QStringLiteral("arguments")))});
    }
    // Questions, speak texts and the conclusion are collected before anything is shown, because
    // the content comes first and must be compared with calls that are handled after it.
    for (const Call &call : calls) {
        if (call.name != QLatin1String("ask_user"))
            continue;
        m_asks = true;
        const QString question = argument(call.arguments, QStringLiteral("question"));
        if (!question.isEmpty())
            m_questions.append(question);
    }
    for (const Call &call : calls) {
        if (call.name == QLatin1String("speak")) {
            const QString text = argument(call.arguments, QStringLiteral("text"));
            if (!text.isEmpty())
                m_speakTexts.append(text);
        } else if (call.name == QLatin1String("finish")) {
            // With several finish calls the last one that has text counts.
            QString text = argument(call.arguments, QStringLiteral("final"));
            if (text.isEmpty())
                text = argument(call.arguments, QStringLiteral("text"));
            if (!text.isEmpty())
                m_finalText = text;
        }
    }

    const QString content = message.value(QStringLiteral("content")).toString();
    // A tool test record is complete in itself: reasoning and calls of the same message are not
    // shown.
    if (addToolTestRecord(content))
        return;
    const QString reasoning = message.value(QStringLiteral("reasoning_content")).toString().trimmed();
    if (!reasoning.isEmpty())
        m_pendingReasoning.append(reasoning);
    const QString trimmed = content.trimmed();
    if (!trimmed.isEmpty() && contentIsShown(trimmed, !calls.isEmpty()))
        showContent(content, trimmed, !calls.isEmpty());
    for (const Call &call : calls)
        showCall(call);
    dropRepeatedReplies(first);
}

// "[ToolTest]" records hold the tool name, its arguments and its result on separate lines.
bool ChartTranscriptRebuild::addToolTestRecord(const QString &content)
{
    static const QString tag = QStringLiteral("[ToolTest]");
    const QString trimmed = content.trimmed();
    if (!trimmed.startsWith(tag, Qt::CaseInsensitive))
        return false;
    const QString rest = trimmed.mid(tag.size()).trimmed();
    const int firstBreak = rest.indexOf(QLatin1Char('\n'));
    const QString name = (firstBreak < 0 ? rest : rest.left(firstBreak)).trimmed();
    QString arguments;
    QString result;
    if (firstBreak >= 0) {
        // With two breaks the parts are name, arguments and result, as in "Read", "{}" and "ok" on
        // three lines. With one break the second line is the result and the arguments show as
        // "{}". Only the result may span several lines.
        const int secondBreak = rest.indexOf(QLatin1Char('\n'), firstBreak + 1);
        if (secondBreak < 0) {
            result = rest.mid(firstBreak + 1).trimmed();
        } else {
            arguments = rest.mid(firstBreak + 1, secondBreak - firstBreak - 1).trimmed();
            result = rest.mid(secondBreak + 1).trimmed();
        }
    }
    if (!name.isEmpty()) {
        const QString shownArguments = arguments.isEmpty() ? QStringLiteral("{}") : arguments;
        append(2, paneText("Tool %1").arg(name), shownArguments);
        append(3, paneText("Result"), result);
    }
    // True even without a name, so that the bare tag is never shown as a reply.
    return true;
}

bool ChartTranscriptRebuild::contentIsShown(const QString &content, bool hasCalls) const
{
    // The texts of speak and finish are shown by showCall, so content that nearly repeats them is
    // left out here.
    if (hasCalls)
        return !nearDuplicateOfAny(content, m_speakTexts) && !nearDuplicate(content, m_finalText);
    // With a conclusion pending, showContent decides against it.
    return hasSegmentOfKind(m_pending, 5) || !hasNearDuplicateSegment(m_pending, content, {4, 5});
}

void ChartTranscriptRebuild::showContent(const QString &content, const QString &trimmed, bool hasCalls)
{
    if (!hasCalls) {
        // A closing text after the finish call replaces a shorter conclusion instead of repeating it.
        const auto conclusion = std::find_if(m_pending.rbegin(), m_pending.rend(),
                                             [](const ChatReplySegment &segment) { return segment.kind == 5; });
        // The search runs backwards, so this is the newest conclusion of the turn.
        if (conclusion != m_pending.rend()) {
            const QString body = conclusion->body.trimmed();
            if (body.simplified() == trimmed.simplified() || nearDuplicate(body, trimmed))
                return;
            // A closing text of 120 characters takes the place of an unlike conclusion of 30. A
            // shorter one without the marker text goes on below and is shown as a segment of its
            // own.
            if (body.size() < trimmed.size() || trimmed.contains(QLatin1String("Engineering changes this turn"))) {
                conclusion->body = trimmed;
                return;
            }
        }
    }
    const bool markup = trimmed.startsWith(QLatin1Char('<'));
    // Text beside a question is shown unless it nearly repeats the question, which has its own
    // card.
    if (m_asks && !markup) {
        if (!nearDuplicateOfAny(trimmed, m_questions))
            append(4, paneText("Reply"), trimmed);
        return;
    }
    if (!hasCalls && !markup) {
        const QString target = tagPayload(trimmed, QStringLiteral("AI/PlcTarget"));
        const QString review = tagPayload(trimmed, QStringLiteral("AI/RequirementReview"));
        // The tag at the start picks the kind. An empty payload falls back to the whole text, so
        // the segment does not come out blank.
        if (trimmed.startsWith(QLatin1String("[AI/PlcTarget]"), Qt::CaseInsensitive)) {
            append(7, paneText("Target PLC"), target.isEmpty() ? trimmed : target);
        } else if (trimmed.startsWith(QLatin1String("[AI/RequirementReview]"), Qt::CaseInsensitive)) {
            append(8, paneText("Requirement coverage"), review.isEmpty() ? trimmed : review);
        } else {
            removeNearDuplicateSegments(m_pending, trimmed, {0, 9});
            append(4, paneText("Reply"), trimmed);
        }
        return;
    }
    // Markup goes into html untrimmed and the body stays empty, so comparisons of bodies do not
    // match it.
    if (markup)
        append(9, paneText("Reply"), QString(), content);
    // Plain text beside working tool calls is the model thinking aloud: not shown.
}

void ChartTranscriptRebuild::showCall(const Call &call)
{
    if (call.name.isEmpty())
        return;
    // Names and arguments are queued in step, for speak and finish too, because addToolResult
    // takes one of each per result.
    m_pendingToolNames.append(call.name);
    m_pendingToolArguments.append(call.arguments);
    if (call.name == QLatin1String("speak")) {
        const QString text = argument(call.arguments, QStringLiteral("text"));
        if (text.isEmpty())
            return;
        // Set even when the text is dropped as a duplicate just below, so that the call's result
        // does not bring it back. A call without text returns before this, and its result may be
        // shown instead.
        m_speakShown = true;
        if (nearDuplicateOfAny(text, m_questions) || nearDuplicate(text, m_finalText))
            return;
        removeNearDuplicateSegments(m_pending, text, {0, 9});
        append(4, paneText("Reply"), text);
    } else if (call.name == QLatin1String("finish")) {
        QString text = argument(call.arguments, QStringLiteral("final"));
        if (text.isEmpty())
            text = argument(call.arguments, QStringLiteral("text"));
        // Replies, kind 4, are in the list here, unlike for speak, so that the conclusion can take
        // their place.
        removeNearDuplicateSegments(m_pending, text, {0, 9, 4});
        append(5, paneText("Conclusion"), text.isEmpty() ? paneText("(finish provided no text)") : text);
    } else if (call.name == QLatin1String("ask_user")) {
        QString card = askUserCardText(call.arguments);
        // A simulation that validation blocked keeps its errors with the question, for the fix card.
        const QString errors = m_validationFix.value(QStringLiteral("errors")).toString().trimmed();
        // A card that is a bare question parses to an empty object and so gets no errors. The
        // roots must match as well, or errors of one HMI would appear with the question about
        // another.
        QJsonObject offer = QJsonDocument::fromJson(card.toUtf8()).object();
        if (!errors.isEmpty() && offer.value(QStringLiteral("offer_hmi_simulate")).toBool()
            && offer.value(QStringLiteral("hmi_root")).toString() == m_validationFix.value(QStringLiteral("hmi_root")).toString()) {
            offer.insert(QStringLiteral("validation_errors"), errors);
            card = QString::fromUtf8(QJsonDocument(offer).toJson(QJsonDocument::Compact));
        }
        if (!card.isEmpty())
            append(6, paneText("Question"), card);
    }
}

// Within one message a reply said twice, or said again by its question card, shows once.
void ChartTranscriptRebuild::dropRepeatedReplies(int first)
{
    // showContent and showCall may have removed older segments, which can leave first beyond the
    // end.
    first = qMin(first, m_pending.size());
    // Going backwards, a removal shifts only entries already visited. The later of two similar
    // replies goes, so the first keeps its place.
    for (int i = m_pending.size() - 1; i > first; --i) {
        if (m_pending.at(i).kind != 4)
            continue;
        for (int earlier = first; earlier < i; ++earlier) {
            if (m_pending.at(earlier).kind == 4 && nearDuplicate(m_pending.at(earlier).body, m_pending.at(i).body)) {
                m_pending.removeAt(i);
                break;
            }
        }
    }
    QStringList questions;
    for (int i = first; i < m_pending.size(); ++i) {
        if (m_pending.at(i).kind == 6)
            questions.append(m_pending.at(i).body);
    }
    for (int i = m_pending.size() - 1; i >= first; --i) {
        if (m_pending.at(i).kind == 4 && nearDuplicateOfAny(m_pending.at(i).body, questions))
            m_pending.removeAt(i);
    }
}

void ChartTranscriptRebuild::addToolResult(const QJsonObject &message)
{
    const QString callId = message.value(QStringLiteral("tool_call_id")).toString().trimmed();
    if (callId == QLatin1String("planner_ask_user") || callId.endsWith(QLatin1String("_ask_user")))
        return;
    // Results are matched by position, not by id: the first result takes the first queued call.
    // Both queues must be popped together, or a name would be shown with the arguments of another
    // call.
    const QString name = takeFirstToolName(m_pendingToolNames);
    const QString arguments = takeFirstToolName(m_pendingToolArguments);
    const QString content = message.value(QStringLiteral("content")).toString().trimmed();
    if (name == QLatin1String("speak")) {
        // The result stands in for the reply only when no speak call of the message had text.
        if (!m_speakShown && !content.isEmpty())
            append(4, paneText("Reply"), content);
        return;
    }
    // The result of finish is the agent's working material; every other call shows as its card.
    if (name.isEmpty() || name == QLatin1String("finish") || name == QLatin1String("ask_user"))
        return;
    for (const ChatReplySegment &segment : toolCallSegments(name, arguments, content))
        append(segment.kind, segment.caption, segment.body);
    noteWriteOutcome(name, arguments, content);
}

void ChartTranscriptRebuild::noteWriteOutcome(const QString &name, const QString &arguments, const QString &content)
{
    if (!ToolRegistry::isWriteTool(name))
        return;
    const QString target = (name + QLatin1Char(' ') + argument(arguments, QStringLiteral("path"))).trimmed();
    const QJsonObject result = QJsonDocument::fromJson(content.toUtf8()).object();
    // Only an explicit "ok": false counts as failed; a result that is not JSON or lacks the member
    // counts as done.
    const bool failed = result.value(QStringLiteral("ok")) == QJsonValue(false);
    const QString code = result.value(QStringLiteral("error")).toString().trimmed();
    // Keyed by the lower-cased path, so the last write to a path decides: a failure on "PLC0/Main"
    // followed by a success on "plc0/main" leaves an empty entry, and closeTurn reports nothing. A
    // failure with the error "locked" is listed as the tool name, the path and "(locked)".
    m_writeFailures.insert(argument(arguments, QStringLiteral("path")).toLower(),
                           !failed ? QString() : code.isEmpty() ? target : QStringLiteral("%1 (%2)").arg(target, code));
}

void ChartTranscriptRebuild::closeTurn()
{
    // A reply may claim what a failed or refused write never did: the turn says so itself.
    QStringList failures;
    for (const QString &failure : qAsConst(m_writeFailures)) {
        if (!failure.isEmpty())
            failures.append(failure);
    }
    // Cleared whether or not anything failed, so no outcome carries over into the next turn.
    m_writeFailures.clear();
    if (!failures.isEmpty())
        append(11, paneText("Not done"),
               paneText("Whatever the reply says, these writes of the turn failed or were refused: %1")
                   .arg(failures.join(QStringLiteral("; "))));
    // The reply node is not added yet, so a user node at the end is this turn's message. Its usage
    // line alone is enough to create a reply.
    if (!m_nodes.isEmpty() && m_nodes.last().isUser && !m_nodes.last().extras.isEmpty())
        append(10, ChartStreamTranscript::formatTurnUsageLine(m_nodes.last().extras), QString());
    // A turn with nothing to show gets no node, and its reasoning is dropped with it.
    if (m_pending.isEmpty()) {
        m_pendingReasoning.clear();
        return;
    }
    ChatMessageNode reply;
    reply.segments = orderedReplySegments(m_pending);
    reply.reasoning = m_pendingReasoning.join(QStringLiteral("\n\n"));
    m_nodes.append(reply);
    m_pending.clear();
    m_pendingReasoning.clear();
    // Calls that got no result must not pair with results of the next turn.
    m_pendingToolNames.clear();
    m_pendingToolArguments.clear();
}

void ChartTranscriptRebuild::append(quint32 kind, const QString &caption, const QString &body, const QString &html)
{
    // Kinds as used here: 2 tool call, 3 result, 4 reply, 5 conclusion, 6 question, 7 target PLC,
    // 8 requirement coverage, 9 markup reply, 10 usage line, 11 failed writes. The duplicate
    // checks compare these numbers, so a change has to reach them too.
    ChatReplySegment segment;
    segment.kind = kind;
    segment.caption = caption;
    segment.body = body;
    segment.html = html;
    // The counter runs on across turns, so order rises in the sequence of the calls to append.
    segment.order = m_order++;
    m_pending.append(segment);
}
