#include "ChartFlowSegments.h"

#include "ChartFlowSpec.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace ChartRichRenderer {

namespace {

const QRegularExpression &flowFenceAnywhere()
{
    static const QRegularExpression pattern(QStringLiteral("```\\s*corvid-flow\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool isFlowFenceOpening(const QString &trimmedLine)
{
    static const QRegularExpression pattern(QStringLiteral("^```\\s*corvid-flow\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(trimmedLine).hasMatch();
}

bool isJsonFenceOpening(const QString &trimmedLine)
{
    static const QRegularExpression pattern(QStringLiteral("^```\\s*json\\b"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(trimmedLine).hasMatch();
}

bool isFenceLine(const QString &line)
{
    return line.trimmed().startsWith(QLatin1String("```"));
}

bool parsesAsFlow(const QString &json)
{
    FlowSpec spec;
    return parseFlowSpec(json, &spec);
}

// Cuts a reply into segments line by line; prose lines wait in `pending`
// until a flow block or the end writes them out.
class FlowSegmentSplitter
{
public:
    explicit FlowSegmentSplitter(const QString &reply) : m_lines(reply.split(QLatin1Char('\n'))) {}

    QVector<FlowSegment> run()
    {
        for (int i = 0; i < m_lines.size(); ++i) {
            const QString trimmed = m_lines[i].trimmed();
            if (isFlowFenceOpening(trimmed))
                i = takeFlowFence(i);
            else if (isJsonFenceOpening(trimmed))
                i = takeJsonFence(i);
            else
                m_pending.append(m_lines[i]);
        }
        flushPendingText();
        return m_segments;
    }

private:
    // The index of the fence's last line; `body` gets the lines between the markers.
    int fenceEnd(int opening, QStringList *body) const
    {
        int i = opening + 1;
        for (; i < m_lines.size() && !isFenceLine(m_lines[i]); ++i)
            body->append(m_lines[i]);
        return i < m_lines.size() ? i : m_lines.size() - 1;
    }

    int takeFlowFence(int opening)
    {
        flushPendingText();
        QStringList body;
        const int end = fenceEnd(opening, &body);
        m_segments.append({FlowSegment::Flow, body.join(QLatin1Char('\n')).trimmed(), true});
        return end;
    }

    int takeJsonFence(int opening)
    {
        QStringList body;
        const int end = fenceEnd(opening, &body);
        const QString json = body.join(QLatin1Char('\n')).trimmed();
        if (parsesAsFlow(json)) {
            flushPendingText();
            m_segments.append({FlowSegment::Flow, json, false});
        } else {
            m_pending.append(m_lines.mid(opening, end - opening + 1));
        }
        return end;
    }

    void flushPendingText()
    {
        const QString text = m_pending.join(QLatin1Char('\n')).trimmed();
        m_pending.clear();
        if (!text.isEmpty())
            m_segments.append(splitBareFlowJson(text));
    }

    const QStringList m_lines;
    QStringList m_pending;
    QVector<FlowSegment> m_segments;
};

void appendText(QVector<FlowSegment> &segments, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        segments.append({FlowSegment::Text, trimmed, false});
}

} // namespace

bool mentionsFlowSchema(const QString &text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("\"nodes\""))
           && (lower.contains(QLatin1String("call_graph")) || lower.contains(QLatin1String("state_machine")));
}

bool extractJsonObjectAt(const QString &text, int from, QString *object, int *next)
{
    const int start = text.indexOf(QLatin1Char('{'), qMax(0, from));
    if (start < 0)
        return false;
    int depth = 0;
    bool inString = false;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}') && --depth == 0) {
            if (object)
                *object = text.mid(start, i - start + 1);
            if (next)
                *next = i + 1;
            return true;
        }
    }
    return false;
}

bool containsFlowChart(const QString &reply)
{
    if (flowFenceAnywhere().match(reply).hasMatch())
        return true;
    if (!mentionsFlowSchema(reply))
        return false;
    if (reply.contains(QLatin1String("```json"), Qt::CaseInsensitive))
        return true;
    QString object;
    for (int position = 0; position < reply.size();) {
        if (!extractJsonObjectAt(reply, position, &object, &position))
            return false;
        if (parsesAsFlow(object))
            return true;
    }
    return false;
}

QVector<FlowSegment> splitFlowSegments(const QString &reply)
{
    return FlowSegmentSplitter(reply).run();
}

QVector<FlowSegment> splitBareFlowJson(const QString &text)
{
    QVector<FlowSegment> segments;
    int done = 0;
    while (done < text.size()) {
        QString object;
        int after = 0;
        int brace = text.indexOf(QLatin1Char('{'), done);
        while (brace >= 0 && !(extractJsonObjectAt(text, brace, &object, &after) && parsesAsFlow(object)))
            brace = text.indexOf(QLatin1Char('{'), brace + 1);
        if (brace < 0) {
            appendText(segments, text.mid(done));
            break;
        }
        appendText(segments, text.mid(done, brace - done));
        segments.append({FlowSegment::Flow, object.trimmed(), false});
        done = after;
    }
    return segments;
}

bool validateFlowFences(const QString &reply, QString *error)
{
    const bool marked = reply.contains(QLatin1String("```corvid-flow"), Qt::CaseInsensitive);
    int fencedBlocks = 0;
    for (const FlowSegment &segment : splitFlowSegments(reply)) {
        if (segment.kind != FlowSegment::Flow)
            continue;
        FlowSpec spec;
        QString parseError;
        if (!parseFlowSpec(segment.text, &spec, &parseError)) {
            if (error)
                *error = parseError.isEmpty() ? QCoreApplication::translate("QObject", "Invalid corvid-flow JSON.")
                                              : parseError;
            return false;
        }
        if (segment.fenced)
            ++fencedBlocks;
    }
    if (marked && fencedBlocks == 0) {
        if (error)
            *error = QCoreApplication::translate(
                "QObject", "Malformed ```corvid-flow fence: put JSON between ```corvid-flow and ```.");
        return false;
    }
    return true;
}

} // namespace ChartRichRenderer
