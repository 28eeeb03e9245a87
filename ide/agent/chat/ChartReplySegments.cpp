/*
 * Prepares the segments of a chat reply for display and extracts paths and tagged text from
 * related data. A tool call becomes a pair of segments, one for the call and one for its result,
 * with long content shortened. orderedReplySegments sorts segments by the rank of their kind and
 * then merges neighbouring text segments, an order that matters because merging looks only at the
 * segment just before. The duplicate helpers compare the text that would be shown, with the HTML
 * standing in for a blank body.
 */
#include "ChartReplySegments.h"

#include "ChartStreamTranscript.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString shownText(const ChatReplySegment &segment)
{
    const QString body = segment.body.trimmed();
    return body.isEmpty() ? segment.html.trimmed() : body;
}

bool kindListed(const QList<quint32> &kinds, quint32 kind)
{
    // An empty list means no restriction, so each kind matches.
    return kinds.isEmpty() || kinds.contains(kind);
}

QString cutShort(const QString &text, int limit)
{
    // The ellipsis comes on top of the limit: 301 characters with a limit of 300 become 300 plus
    // the ellipsis.
    return text.size() <= limit ? text : text.left(limit) + QStringLiteral("\u2026");
}

// The arguments with every long text member shortened, so that the call's other members stay in view.
QString shownArguments(const QString &arguments)
{
    const QJsonDocument document = QJsonDocument::fromJson(arguments.toUtf8());
    // Arguments that are not a JSON object are shown as they came, cut at 300, and blank ones as
    // "{}".
    if (!document.isObject())
        return cutShort(arguments.trimmed().isEmpty() ? QStringLiteral("{}") : arguments.trimmed(), 300);
    QJsonObject object = document.object();
    // Strings are cut at 80 characters; nested objects and arrays become strings of compact JSON,
    // cut likewise. Numbers and booleans stay as they are. With a short path and a text of 500
    // characters, the path stays whole and the text shrinks to 80 plus the ellipsis.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            it.value() = cutShort(it.value().toString(), 80);
        else if (it.value().isObject() || it.value().isArray())
            it.value() = cutShort(QString::fromUtf8(QJsonDocument::fromVariant(it.value().toVariant()).toJson(
                                      QJsonDocument::Compact)),
                                  80);
    }
    // The final cut may fall inside the JSON, so the result is for display and not for parsing.
    return cutShort(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)), 300);
}

// A refused or failed call's answer begins with its error: its other members (the block's text) would read
// like a success.
QString shownResult(const QString &result)
{
    const QString text = result.trimmed();
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    // Only an explicit false counts as failure. Plain text parses to an empty object, whose
    // missing "ok" is not equal to false, so it is shown unchanged up to 400 characters.
    if (object.value(QStringLiteral("ok")) != QJsonValue(false))
        return cutShort(text, 400);
    const QString code = object.value(QStringLiteral("error")).toString().trimmed();
    const QString message = object.value(QStringLiteral("message")).toString().trimmed();
    // With both parts present the reason reads "code: message"; with one of them blank, joining
    // the two leaves the other alone, without a stray colon.
    const QString why = code.isEmpty() || message.isEmpty() ? code + message : code + QStringLiteral(": ") + message;
    return cutShort(QCoreApplication::translate("ChartSessionPane", "Failed: %1").arg(why) + QLatin1Char('\n') + text,
                    400);
}

} // namespace

QVector<ChatReplySegment> toolCallSegments(const QString &name, const QString &arguments, const QString &result)
{
    const QJsonObject object = QJsonDocument::fromJson(arguments.toUtf8()).object();
    // The caption names what the call works on, its path or else its pattern: read_file with path
    // a.cpp gives "Tool read_file a.cpp".
    QString target = object.value(QStringLiteral("path")).toString().trimmed();
    if (target.isEmpty())
        target = object.value(QStringLiteral("pattern")).toString().trimmed();
    const QString shownName = target.isEmpty() ? name.trimmed() : name.trimmed() + QLatin1Char(' ') + target;
    ChatReplySegment call;
    call.kind = 2;
    call.caption = QCoreApplication::translate("ChartSessionPane", "Tool %1").arg(shownName);
    call.body = shownArguments(arguments);
    ChatReplySegment answer;
    answer.kind = 3;
    answer.caption = QCoreApplication::translate("ChartSessionPane", "Result");
    answer.body = shownResult(result);
    return {call, answer};
}

bool isPlaceholderOnlyText(const QString &text)
{
    // Matches text made up solely of full stops, ellipses, ideographic full stops and white space:
    // "..." is a placeholder, "ok." is not. Blank text counts as one too.
    static const QRegularExpression placeholder(QStringLiteral("^[\\.\\x{2026}\\x{3002}\\s]+$"));
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || placeholder.match(trimmed).hasMatch();
}

int segmentSortRank(quint32 kind)
{
    // Lower ranks come first, and kinds that share a rank keep their given order. Kinds 5, 2, 3, 1
    // have ranks 5, 2, 2, 0 and end up as 1, 2, 3, 5; an unknown kind goes last.
    switch (kind) {
    case 1:
        return 0;
    case 0:
    case 9:
        return 1;
    case 4:
        return 3;
    case 6:
    case 7:
    case 8:
    case 11:
        return 4;
    // The tool cards of a turn show its work before its answer.
    case 2:
    case 3:
        return 2;
    case 5:
        return 5;
    case 10:
        return 7;
    default:
        return 10;
    }
}

QVector<ChatReplySegment> mergeTextSegments(const QVector<ChatReplySegment> &segments)
{
    QVector<ChatReplySegment> out;
    for (const ChatReplySegment &segment : segments) {
        if (segment.kind != 0) {
            out.append(segment);
            continue;
        }
        const QString text = shownText(segment);
        // A dropped placeholder does not end a run, so the texts on either side of it still merge.
        if (isPlaceholderOnlyText(text))
            continue;
        if (!out.isEmpty() && out.last().kind == 0) {
            ChatReplySegment &previous = out.last();
            const QString last = previous.body.trimmed();
            // Of two near duplicates the longer one stays; other texts are joined with a blank
            // line between them. The merged segment keeps the caption and order of the first.
            if (ChartTranscriptText::nearDuplicate(last, text))
                previous.body = last.size() < text.size() ? text : last;
            else
                previous.body = last + QStringLiteral("\n\n") + text;
            continue;
        }
        ChatReplySegment plain;
        plain.caption = segment.caption;
        // Stores the shown text as the body, so a segment that had only HTML takes part in later
        // comparisons through its body.
        plain.body = text;
        plain.order = segment.order;
        out.append(plain);
    }
    return out;
}

QVector<ChatReplySegment> orderedReplySegments(QVector<ChatReplySegment> segments)
{
    // The sort must be stable, or a tool call could be parted from its result, as both have the
    // same rank. Kind 9 shares the rank of text, so one standing between two texts keeps them from
    // merging.
    std::stable_sort(segments.begin(), segments.end(), [](const ChatReplySegment &a, const ChatReplySegment &b) {
        return segmentSortRank(a.kind) < segmentSortRank(b.kind);
    });
    return mergeTextSegments(segments);
}

void removeNearDuplicateSegments(QVector<ChatReplySegment> &segments, const QString &text, const QList<quint32> &kinds)
{
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int i = segments.size() - 1; i >= 0; --i) {
        if (kindListed(kinds, segments[i].kind) && ChartTranscriptText::nearDuplicate(shownText(segments[i]), text))
            segments.removeAt(i);
    }
}

bool hasNearDuplicateSegment(const QVector<ChatReplySegment> &segments, const QString &text,
                             const QList<quint32> &kinds)
{
    return std::any_of(segments.begin(), segments.end(), [&](const ChatReplySegment &segment) {
        return kindListed(kinds, segment.kind) && ChartTranscriptText::nearDuplicate(shownText(segment), text);
    });
}

bool hasSegmentOfKind(const QVector<ChatReplySegment> &segments, quint32 kind)
{
    return std::any_of(segments.begin(), segments.end(),
                       [kind](const ChatReplySegment &segment) { return segment.kind == kind; });
}

QStringList framePathsOfExtras(const QJsonObject &extras)
{
    QStringList out;
    const QJsonValue paths = extras.value(QStringLiteral("frame_paths"));
    if (!paths.isArray())
        return out;
    for (const QJsonValue &value : paths.toArray()) {
        const QString path = value.toString().trimmed();
        // Compares without regard to case and keeps the first spelling: "A/b" followed by "a/B"
        // gives just "A/b". Values that are not strings read as empty and are skipped.
        if (!path.isEmpty() && !out.contains(path, Qt::CaseInsensitive))
            out.append(path);
    }
    return out;
}

QString tagPayload(const QString &text, const QString &tagName)
{
    // The closing bracket is part of the comparison, so the tag name "plan" does not match
    // "[planner]". With that name, "[Plan] do it" gives "do it".
    const QString tag = QStringLiteral("[%1]").arg(tagName);
    const QString trimmed = text.trimmed();
    // A missing tag and a tag with nothing behind it both give an empty string, so callers cannot
    // tell them apart by the result.
    if (!trimmed.startsWith(tag, Qt::CaseInsensitive))
        return QString();
    QString rest = trimmed.mid(tag.size()).trimmed();
    if (rest.startsWith(QLatin1Char('\n')))
        rest.remove(0, 1);
    return rest.trimmed();
}
