/*
 * Cuts the part of a turn that a round sends. selectWindow picks the start: with two or more plan
 * steps only the current step is sent, otherwise the window reaches back at least to the latest
 * user message. currentStepWindow narrows a step to what follows its last finished sub-step and
 * slims its writes and older tool rounds. The starts chosen are moved by alignToToolCall, because
 * a tool result must not be sent without the call it answers.
 */
#include <agent/context/ContextManager.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

QString roleOf(const QJsonValue &message)
{
    return message.toObject().value(QStringLiteral("role")).toString().trimmed().toLower();
}

bool isToolRound(const QJsonValue &message)
{
    return roleOf(message) == QLatin1String("assistant")
           && !message.toObject().value(QStringLiteral("tool_calls")).toArray().isEmpty();
}

QString trimmedContent(const QJsonValue &message)
{
    return message.toObject().value(QStringLiteral("content")).toString().trimmed();
}

// Clamps both ends to the array, so a range that is empty or out of bounds gives an empty array.
QJsonArray slice(const QJsonArray &messages, int from, int to)
{
    QJsonArray out;
    for (int i = std::max(0, from); i < std::min(to, int(messages.size())); ++i)
        out.append(messages.at(i));
    return out;
}

} // namespace

// With an assistant message at 1 calling c1 and c2 and their results at 2 and 3, position 3 gives
// 1. A position that is not on a tool result comes back unchanged. If orphaned results run to the
// end, the return value is the array size, which callers slice to an empty window.
int ContextManager::alignToToolCall(const QJsonArray &messages, int position)
{
    int a = position;
    while (a < messages.size() && roleOf(messages.at(a)) == QLatin1String("tool")) {
        const QString callId = messages.at(a).toObject().value(QStringLiteral("tool_call_id")).toString();
        for (int i = a - 1; i >= 0; --i) {
            if (roleOf(messages.at(i)) != QLatin1String("assistant"))
                continue;
            for (const QJsonValue &entry : messages.at(i).toObject().value(QStringLiteral("tool_calls")).toArray()) {
                if (entry.toObject().value(QStringLiteral("id")).toString() == callId)
                    return i;
            }
        }
        ++a;
    }
    return a;
}

// Keeps the latest rounds up to the limit and puts a single system note where the first omitted
// round stood; a limit of 0 or less turns trimming off.
void ContextManager::trimEarlierToolRounds(QJsonArray &messages, int limit)
{
    if (limit <= 0)
        return;
    QVector<int> rounds;
    for (int i = 0; i < messages.size(); ++i) {
        if (isToolRound(messages.at(i)))
            rounds.append(i);
    }
    if (rounds.size() <= limit)
        return;
    // With 20 rounds and a limit of 16 this is the start of the fifth round, so the first four go.
    const int cut = rounds.at(rounds.size() - limit);
    QJsonArray kept;
    bool noted = false;
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonValue message = messages.at(i);
        // Calls and results before the cut are dropped together, so neither is left without the
        // other; user messages and plain assistant replies stay.
        if (i < cut && (isToolRound(message) || roleOf(message) == QLatin1String("tool"))) {
            if (!noted)
                kept.append(QJsonObject{
                    {QStringLiteral("role"), QStringLiteral("system")},
                    {QStringLiteral("content"),
                     QCoreApplication::translate("ContextManager",
                                                 "[Earlier tools elided] Earlier tool rounds were omitted; see Written / "
                                                 "[Catalog cache] / [Hmi catalog cache] / [Sub-steps done] for "
                                                 "conclusions.")}});
            noted = true;
            continue;
        }
        kept.append(message);
    }
    messages = kept;
}

// The first pass keeps the first of adjacent equal user messages. The second runs when the window
// ends with a user message and keeps that last copy instead: "go", a reply, "go" becomes the reply
// and "go", so the request stays at the end.
void ContextManager::dropRepeatedUserMessages(QJsonArray &messages)
{
    QJsonArray firstPass;
    for (const QJsonValue &message : qAsConst(messages)) {
        if (roleOf(message) == QLatin1String("user") && !firstPass.isEmpty()
            && roleOf(firstPass.last()) == QLatin1String("user") && trimmedContent(firstPass.last()) == trimmedContent(message))
            continue;
        firstPass.append(message);
    }
    if (firstPass.size() >= 2 && roleOf(firstPass.last()) == QLatin1String("user")
        && !trimmedContent(firstPass.last()).isEmpty()) {
        const QString last = trimmedContent(firstPass.last());
        QJsonArray secondPass;
        for (int i = 0; i < firstPass.size(); ++i) {
            const QJsonValue message = firstPass.at(i);
            if (i + 1 < firstPass.size() && roleOf(message) == QLatin1String("user") && trimmedContent(message) == last)
                continue;
            secondPass.append(message);
        }
        firstPass = secondPass;
    }
    messages = firstPass;
}

QJsonArray ContextManager::currentStepWindow(const HistoryView &view, int stepStart, const QStringList &subStepSummaries,
                                             QString *subStepsNote)
{
    QVector<int> boundaries;
    for (int boundary : view.subStepBoundaries) {
        // Boundaries up to the step start belong to earlier steps. With a step start of 10, a
        // count of 40 and boundaries 8, 18 and 25, the window starts at 25 and the first two
        // summaries go into the note.
        if (boundary > stepStart && boundary <= view.count)
            boundaries.append(boundary);
    }
    int windowStart = stepStart;
    if (!boundaries.isEmpty()) {
        QStringList lines;
        // Summaries pair with boundaries by position, so those beyond the number of finished
        // sub-steps are left out.
        for (int i = 0; i < boundaries.size() && i < subStepSummaries.size(); ++i) {
            const QString line = subStepSummaries.at(i).trimmed();
            if (!line.isEmpty())
                lines << line;
        }
        if (!lines.isEmpty() && subStepsNote)
            *subStepsNote = QCoreApplication::translate("ContextManager", "[Sub-steps done]\n")
                            + lines.join(QLatin1Char('\n'));
        // The last boundary is taken as the latest, which relies on the list being in ascending
        // order.
        windowStart = std::max(stepStart, std::min(view.count, boundaries.last()));
    }
    windowStart = alignToToolCall(view.messages, windowStart);
    QJsonArray window = slice(view.messages, windowStart, view.count);
    elideWrittenBodies(window);
    trimEarlierToolRounds(window, 16);
    return window;
}

HistoryWindow ContextManager::selectWindow(const HistoryView &view, int coveredCount, const QStringList &subStepSummaries)
{
    HistoryWindow result;
    if (view.stepStarts.size() >= 2) {
        result.messages = currentStepWindow(view, view.lastStepStart, subStepSummaries, &result.subStepsNote);
    } else {
        int start = 0;
        if (view.lastStepStart >= 0)
            start = view.lastStepStart;
        else if (coveredCount > 0)
            start = view.count - coveredCount <= 5 ? coveredCount : view.count - 5;
        // Moves the start back, never forward: with a start of 15 and the latest user message at 9
        // the window begins at 9, so the request being answered is always in it.
        for (int i = view.messages.size() - 1; i >= 0; --i) {
            if (roleOf(view.messages.at(i)) == QLatin1String("user")) {
                start = std::min(start, i);
                break;
            }
        }
        start = alignToToolCall(view.messages, start);
        // With the step start at 12 and the window start at 9, messages 9 to 11 go in as they are
        // and only those from the step on are slimmed by currentStepWindow.
        if (view.lastStepStart >= 0 && view.lastStepStart >= start) {
            result.messages = slice(view.messages, start, view.lastStepStart);
            for (const QJsonValue &message :
                 currentStepWindow(view, view.lastStepStart, subStepSummaries, &result.subStepsNote))
                result.messages.append(message);
        } else {
            result.messages = slice(view.messages, start, view.count);
        }
    }
    // Runs on the joined window, so a Read ahead of the step can be superseded by one inside it.
    elideSupersededReads(result.messages);
    dropRepeatedUserMessages(result.messages);
    return result;
}

} // namespace AgentV2
