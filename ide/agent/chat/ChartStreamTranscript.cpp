/*
 * Turns the agent's tagged control chunks into the short lines a live turn shows.
 * renderStreamTranscriptLine picks a branch by the chunk's leading tag; plan and audit chunks are
 * read as "- key: value" lines, and a chunk that matches no branch shows nothing. A speak tool
 * call produces no line but leaves its text in m_lastSpeakText, which thinkingLine compares with
 * later thinking, so chunks must be fed in the order they arrive. The free functions in
 * ChartTranscriptText keep no state and do the parsing, the swapping of tool ids for names and the
 * near-duplicate test.
 */
#include "ChartStreamTranscript.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ChartSessionPane", text);
}

const QString kEllipsis = QString::fromUtf8("\u2026");

QString cut(const QString &text, int limit, const QString &tail)
{
    return text.size() > limit ? text.left(limit) + tail : text;
}

bool startsWithNoCase(const QString &text, const char *prefix)
{
    return text.startsWith(QString::fromUtf8(prefix), Qt::CaseInsensitive);
}

QString restAfter(const QString &line, int length)
{
    return line.mid(length).trimmed();
}

const QRegularExpression &toolSeparator()
{
    // Accepts the ASCII and the full-width comma; the white space after either belongs to the
    // separator.
    static const QRegularExpression re(QString::fromUtf8("[,\uff0c]\\s*"));
    return re;
}

QStringList toolIdsOf(const QString &tools)
{
    QStringList ids;
    for (const QString &part : tools.split(toolSeparator())) {
        const QString id = part.trimmed();
        // A doubled or trailing comma yields an empty part: "read, ,write," gives the two ids
        // "read" and "write".
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

} // namespace

namespace ChartTranscriptText {

bool parseToolCallLines(const QString &text, QString *name, QString *arguments)
{
    QString foundName;
    QString foundArguments;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The offsets 7 and 12 are the lengths of the prefixes. A value ends at its line feed, and
        // a repeated key overwrites the earlier value.
        if (startsWithNoCase(line, "- name:"))
            foundName = restAfter(line, 7);
        else if (startsWithNoCase(line, "- arguments:"))
            foundArguments = restAfter(line, 12);
    }
    // The name is required: without one the outputs stay untouched. Arguments are optional and
    // come back empty; either pointer may be null.
    if (foundName.isEmpty())
        return false;
    if (name)
        *name = foundName;
    if (arguments)
        *arguments = foundArguments;
    return true;
}

QString jsonStringField(const QString &json, const QString &key)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return QString();
    // A missing key or a value that is not a string reads as empty, just as unparsable JSON does,
    // so callers need a single isEmpty test.
    return doc.object().value(key).toString().trimmed();
}

QString mapToolList(const QString &tools, const ChartStreamTranscript::NameMapper &mapper)
{
    QStringList names;
    for (const QString &id : toolIdsOf(tools))
        names << (mapper ? mapper(id) : id);
    return names.join(QStringLiteral(", "));
}

QStringList collectIdentifierTokens(const QString &text, const QStringList &seed)
{
    // Candidates are lower-case words of at least three characters: "plc_read" is taken, "ab" and
    // "Read" are not. Ordinary words of the text qualify too; the mapper decides later which of
    // them get another name.
    static const QRegularExpression identifier(QStringLiteral("\\b([a-z][a-z0-9_]{2,})\\b"));
    QStringList tokens = seed;
    auto it = identifier.globalMatch(text);
    while (it.hasNext()) {
        const QString token = it.next().captured(1);
        if (!tokens.contains(token, Qt::CaseInsensitive))
            tokens << token;
    }
    // Longer tokens are replaced first. A seed id may hold characters outside the identifier set,
    // so "fs.read" has to go before "read", which would otherwise match after the dot and break it
    // up. Equal lengths keep their order, seeds first.
    std::stable_sort(tokens.begin(), tokens.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return tokens;
}

QString replaceToolIdsWithNames(const QString &text, const QStringList &toolIds,
                                const ChartStreamTranscript::NameMapper &mapper)
{
    QString out = text;
    for (const QString &id : collectIdentifierTokens(text, toolIds)) {
        const QString name = mapper ? mapper(id) : id.trimmed();
        // A mapper that gives the token back, in whatever case, means there is nothing to replace.
        if (name.compare(id, Qt::CaseInsensitive) == 0)
            continue;
        // The look-arounds stop "read" from matching inside "read_file", and escape keeps special
        // characters of an id literal.
        const QRegularExpression whole(
            QStringLiteral("(?<![a-z0-9_])%1(?![a-z0-9_])").arg(QRegularExpression::escape(id)));
        for (int from = 0;;) {
            const QRegularExpressionMatch m = whole.match(out, from);
            if (!m.hasMatch())
                break;
            out.replace(m.capturedStart(), m.capturedLength(), name);
            // The search goes on behind the inserted name. A name that contains its own id, such
            // as "read" shown as "Quick read", would otherwise be found again without end.
            from = m.capturedStart() + name.size();
        }
    }
    return out;
}

bool nearDuplicate(const QString &a, const QString &b)
{
    const QString x = a.simplified();
    const QString y = b.simplified();
    // Empty text is a duplicate of nothing, so callers can pass a text that was never set.
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    const int shorter = qMin(x.size(), y.size());
    const int longer = qMax(x.size(), y.size());
    const bool contained = x.size() <= y.size() ? y.contains(x) : x.contains(y);
    // Integer division makes the limit 65 % in effect: 20 characters inside 30 give 66 and count,
    // 20 inside 31 give 64 and do not. The minimum of 20 keeps short phrases that occur inside a
    // longer text from matching it.
    return shorter >= 20 && contained && shorter * 100 / longer > 64;
}

} // namespace ChartTranscriptText

using namespace ChartTranscriptText;

void ChartStreamTranscript::setToolNameMapper(NameMapper mapper)
{
    m_mapper = std::move(mapper);
}

QString ChartStreamTranscript::toolDisplayName(const QString &toolId) const
{
    return m_mapper ? m_mapper(toolId) : toolId.trimmed();
}

void ChartStreamTranscript::reset()
{
    // Only the remembered texts go; the name mapper stays set.
    m_lastSpeakText.clear();
    m_lastThinkingText.clear();
}

QString ChartStreamTranscript::renderStreamTranscriptLine(const QString &line)
{
    const QString s = line.trimmed();
    if (s.isEmpty())
        return QString();
    if (startsWithNoCase(s, "[System\u2192LLM") || startsWithNoCase(s, "[System->LLM") ||
        startsWithNoCase(s, "Note:") || startsWithNoCase(s, "\u63d0\u793a\uff1a"))
        return QString();
    if (startsWithNoCase(s, "[PlannerPlan]"))
        return plannerPlanLine(s);
    if (startsWithNoCase(s, "[CompletionAudit]")) {
        QString decision;
        QString reason;
        for (const QString &raw : s.split(QLatin1Char('\n'))) {
            const QString l = raw.trimmed();
            if (startsWithNoCase(l, "- decision:"))
                decision = restAfter(l, 11);
            else if (startsWithNoCase(l, "- reason:"))
                reason = restAfter(l, 9);
        }
        QString result = tr("Audit");
        if (!decision.isEmpty())
            result += QStringLiteral("  ") + decision;
        // A reason over 160 characters is cut there, and the ellipsis goes on a line of its own.
        if (!reason.isEmpty())
            result += QStringLiteral("  ") + cut(reason, 160, QLatin1Char('\n') + kEllipsis);
        return result;
    }
    if (startsWithNoCase(s, "[Speak]"))
        return QString();
    if (startsWithNoCase(s, "[Thinking]"))
        return thinkingLine(restAfter(s, 10));
    // Lengths count UTF-16 units, not bytes: this tag is two brackets and two characters, hence 4.
    if (startsWithNoCase(s, "[\u601d\u8003]"))
        return thinkingLine(restAfter(s, 4));
    // The call is only remembered; control falls through to the empty result.
    if (startsWithNoCase(s, "[ToolCall]"))
        noteToolCall(restAfter(s, 10));
    return QString();
}

QString ChartStreamTranscript::plannerPlanLine(const QString &text) const
{
    QString action;
    QString tools;
    QString overlay;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString l = raw.trimmed();
        if (startsWithNoCase(l, "- action:")) {
            action = restAfter(l, 9);
        } else if (startsWithNoCase(l, "- suggested_tools:")) {
            // Both tool keys fill the same variable, so the later line of the chunk wins.
            tools = restAfter(l, 18);
        } else if (startsWithNoCase(l, "- allowed_tools:")) {
            tools = restAfter(l, 16);
        } else if (startsWithNoCase(l, "- system_overlay")) {
            // The prefix is matched without its colon, so text may stand between key and colon: "-
            // system_overlay (short): x" gives "x", and a line without a colon gives nothing.
            const int colon = l.indexOf(QLatin1Char(':'));
            overlay = colon < 0 ? QString() : l.mid(colon + 1).trimmed();
        }
    }
    // Going through toolDisplayName keeps the trimmed-id fallback when no mapper is set.
    const NameMapper names = [this](const QString &id) { return toolDisplayName(id); };
    QStringList parts{tr("Plan")};
    if (!action.isEmpty())
        parts << QStringLiteral("action=%1").arg(action);
    if (!tools.isEmpty())
        parts << tr("allow %1").arg(cut(mapToolList(tools, names), 120, kEllipsis));
    // Ids are replaced before the cut, so the 200 characters count display names and no id is
    // split before it can be recognised.
    if (!overlay.isEmpty())
        parts << cut(replaceToolIdsWithNames(overlay, toolIdsOf(tools), names), 200, QLatin1Char('\n') + kEllipsis);
    return parts.join(QStringLiteral("  "));
}

QString ChartStreamTranscript::thinkingLine(const QString &rest)
{
    // A repeat of the spoken reply returns before m_lastThinkingText is set, so that field holds
    // the last thinking that was shown, in full and not cut.
    if (rest.isEmpty() || (!m_lastSpeakText.isEmpty() && nearDuplicate(rest, m_lastSpeakText)))
        return QString();
    m_lastThinkingText = rest.simplified();
    return tr("Think  %1").arg(cut(rest, 160, QLatin1Char('\n') + kEllipsis));
}

void ChartStreamTranscript::noteToolCall(const QString &rest)
{
    QString name;
    QString arguments;
    // The name must be exactly "speak" in lower case. A call without usable text keeps the reply
    // remembered earlier.
    if (!parseToolCallLines(rest, &name, &arguments) || name != QLatin1String("speak"))
        return;
    const QString text = jsonStringField(arguments, QStringLiteral("text"));
    if (!text.isEmpty())
        m_lastSpeakText = text.simplified();
}

QString ChartStreamTranscript::formatTurnUsageLine(const QJsonObject &usage)
{
    // Going through QVariant also accepts counts written as strings; a missing field counts as 0.
    const qint64 turnTokens = usage.value(QStringLiteral("total_tokens")).toVariant().toLongLong();
    const qint64 total = usage.value(QStringLiteral("lifetime_total_tokens")).toVariant().toLongLong();
    const qint64 ms = qMax<qint64>(0, qint64(usage.value(QStringLiteral("elapsed_ms")).toDouble()));
    // 3725000 ms gives 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as "1:02:05"; 65000 ms
    // shows as "1:05", without hours and with the minutes unpadded.
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 % 60;
    const qint64 seconds = ms / 1000 % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString time = hours > 0 ? QStringLiteral("%1:%2:%3").arg(QString::number(hours), two(minutes), two(seconds))
                                   : QStringLiteral("%1:%2").arg(QString::number(ms / 60000), two(seconds));
    const QLocale locale;
    return tr("This turn: %1 tokens \u00b7 Total: %2 tokens \u00b7 %3")
        .arg(locale.toString(turnTokens), locale.toString(total), time);
}
