/*
 * Converts chat text to HTML in one pass over its lines: markdownToHtml() recognises the block a
 * line starts, and the block writers consume as many lines as they need and return the next index.
 * List items are held back until the list ends, so that neighbouring items share one list. Text is
 * escaped before the inline patterns run over it, which keeps the tags written here apart from
 * those typed in the text. Plan texts take a separate path, built on one step pattern and a fixed
 * set of headings.
 */
#include "ChartRichRenderer.h"

#include <agent/chat/flow/ChartFlowSegments.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace ChartRichRenderer {

namespace {

// The alternative text may be empty. The target ends at the first ')' or blank, so a path with
// either in it does not match whole.
const QRegularExpression &imagePattern()
{
    static const QRegularExpression re(QStringLiteral("!\\[([^\\]]*)\\]\\(([^)\\s]+)\\)"));
    return re;
}

// Also fits the "[alt](source)" part of an image, which is why images are replaced first.
const QRegularExpression &linkPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[([^\\]]+)\\]\\(([^)\\s]+)\\)"));
    return re;
}

const QRegularExpression &codeSpanPattern()
{
    static const QRegularExpression re(QStringLiteral("`([^`]+)`"));
    return re;
}

// No '*' may stand between the markers, so "**a*b**" stays as typed.
const QRegularExpression &boldPattern()
{
    static const QRegularExpression re(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
    return re;
}

// One to four '#' and then a blank: "#####  x" and "#x" are not headings and end up as paragraphs.
const QRegularExpression &headingPattern()
{
    static const QRegularExpression re(QStringLiteral("^(#{1,4})\\s+(.*)$"));
    return re;
}

const QRegularExpression &rulePattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*-{3,}\\s*$"));
    return re;
}

// The blank after the mark is required, which keeps a line starting with "**bold**" from becoming
// a list item.
const QRegularExpression &bulletPattern()
{
    static const QRegularExpression re(QString::fromUtf8("^\\s*[-*\u2022]\\s+(.*)$"));
    return re;
}

// Takes "3. x" and "3) x" as well as the full-width enumeration comma.
const QRegularExpression &numberedPattern()
{
    static const QRegularExpression re(QString::fromUtf8("^\\s*(\\d+)[.\u3001)]\\s+(.*)$"));
    return re;
}

// Captures mark, number and text: "● 2. Build" gives "●", "2" and "Build". Both parsePlanSteps()
// and renderPlanProgressHtml() depend on this group order.
const QRegularExpression &planStepPattern()
{
    static const QRegularExpression re(QString::fromUtf8("^\\s*([\u25cb\u25cf\u2713\u2717\u21b7])\\s*(\\d+)\\.\\s*(.*)$"));
    return re;
}

const QString kFence = QStringLiteral("```");

QString missingImageText(const QString &what)
{
    return QCoreApplication::translate("QObject", "[Missing image: %1]").arg(what);
}

QString imageReplacement(const QString &alt, const QString &reference)
{
    // Web and file addresses are used as they stand; anything else is taken as a manual image and
    // must resolve to an existing file.
    const bool direct = reference.startsWith(QLatin1String("http://")) ||
                        reference.startsWith(QLatin1String("https://")) ||
                        reference.startsWith(QLatin1String("file:"));
    const QString source = direct ? reference : resolveManualImage(reference);
    // An image that cannot be found leaves a grey note with its alternative text, or with the
    // reference when there is none.
    if (source.isEmpty())
        return QStringLiteral("<span style=\"color:#999;\">%1</span>")
            .arg(missingImageText(alt.isEmpty() ? reference : alt));
    QString html = QStringLiteral("<img src=\"%1\" style=\"max-width:100%;\" />").arg(source);
    if (!alt.isEmpty())
        html += QStringLiteral("<br><span style=\"color:#888;font-size:12px;\">%1</span>").arg(alt);
    return html;
}

QString linkReplacement(const QString &text, const QString &target)
{
    // Both values go in with one arg() call. With chained calls, a target containing "%1F" would
    // have its "%1" filled by the link text.
    return QStringLiteral("<a href=\"%1\" style=\"color:#005fb8;text-decoration:underline;\">%2</a>")
        .arg(target, text);
}

// Each match replaced in turn; the search goes on behind the replacement, so a
// replacement is never matched again.
template <typename Replace>
void replaceEach(QString &text, const QRegularExpression &pattern, Replace replace)
{
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(text, from);
        if (!match.hasMatch())
            return;
        const QString replacement = replace(match.captured(1), match.captured(2));
        text.replace(match.capturedStart(), match.capturedLength(), replacement);
        // The match still holds its offsets in the text before the change, so start plus the new
        // length is the first character behind the replacement.
        from = match.capturedStart() + replacement.size();
    }
}

// Escaping has to come first; the other way round it would turn the tags of the inline step into
// visible text.
QString inlineOf(const QString &plain)
{
    return renderInlineMarkdown(escapeHtml(plain));
}

// Collects consecutive items of one kind and writes them as a single list. Nothing reaches the
// output before flush(), so a caller must flush before it writes any other block, or the list
// would appear after it.
class PendingList
{
public:
    void add(bool numbered, const QString &itemHtml, QString &out)
    {
        // A change between bullets and numbers ends the open list and starts another.
        if (!m_items.isEmpty() && m_numbered != numbered)
            flush(out);
        m_numbered = numbered;
        m_items << itemHtml;
    }
    void flush(QString &out)
    {
        // Flushing without items writes nothing, so the caller can flush before every block
        // without asking whether a list is open.
        if (m_items.isEmpty())
            return;
        out += m_numbered ? QStringLiteral("<ol style=\"margin:4px 0 4px 0;\">")
                          : QStringLiteral("<ul style=\"margin:4px 0 4px 0;\">");
        for (const QString &item : qAsConst(m_items))
            out += QStringLiteral("<li>") + item + QStringLiteral("</li>");
        out += m_numbered ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
        m_items.clear();
    }

private:
    QStringList m_items;
    // Means something only while m_items is not empty; add() sets it again for each item.
    bool m_numbered = false;
};

// The table whose header is lines[start]; returns the index of the first line after it.
int writeTable(const QStringList &lines, int start, QString &out)
{
    const QStringList header = splitTableRow(lines.at(start));
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\" width=\"100%\" "
                          "style=\"border-collapse:collapse;margin:6px 0;\" bordercolor=\"#d7dde5\">"
                          "<tr bgcolor=\"#f2f5f9\">");
    for (const QString &cell : header)
        out += QStringLiteral("<th style=\"padding:4px 8px;\"><b>%1</b></th>").arg(inlineOf(cell));
    out += QStringLiteral("</tr>");
    // Skips the header and the separator line below it, which isTableStart() has already checked.
    int i = start + 2;
    for (int row = 0; i < lines.size(); ++i, ++row) {
        const QString &line = lines.at(i);
        // The first line without a '|' ends the table and is left for the caller to read as a
        // block of its own.
        if (!line.contains(QLatin1Char('|')) || line.trimmed().isEmpty())
            break;
        const QStringList cells = splitTableRow(line);
        out += row % 2 == 0 ? QStringLiteral("<tr>") : QStringLiteral("<tr bgcolor=\"#fafbfc\">");
        // The header sets the number of columns. Under three header cells, a row with two gets an
        // empty third cell, and a fourth cell is dropped.
        for (int c = 0; c < header.size(); ++c)
            out += QStringLiteral("<td style=\"padding:4px 8px;\">%1</td>")
                       .arg(c < cells.size() ? inlineOf(cells.at(c)) : QString());
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("</table>");
    return i;
}

// The code block opened at lines[start]; returns the index after its closing fence.
int writeCodeBlock(const QStringList &lines, int start, QString &out)
{
    QStringList body;
    // The opening line is skipped whole, so a language name behind the fence is not shown. The
    // body is escaped but gets no inline markup.
    int i = start + 1;
    for (; i < lines.size() && !lines.at(i).trimmed().startsWith(kFence); ++i)
        body << escapeHtml(lines.at(i));
    out += QStringLiteral("<pre style=\"background-color:#f6f6f6;font-family:Consolas,'Courier New',monospace;"
                          "font-size:13px;margin:6px 0;\">%1</pre>")
               .arg(body.join(QLatin1Char('\n')));
    // A block without a closing fence runs to the end of the text; the index is then already
    // behind the last line and must not be moved further.
    return i < lines.size() ? i + 1 : i;
}

// A '|' alone does not make a table, since it also occurs in ordinary sentences: the next line has
// to be a separator. The index must be valid; the last line never starts a table.
bool isTableStart(const QStringList &lines, int i)
{
    return lines.at(i).contains(QLatin1Char('|')) && i + 1 < lines.size() &&
           tableSeparatorPattern().match(lines.at(i + 1)).hasMatch();
}

// The order matters: isExecutionPlanText() takes the first two entries as the headings of a plan,
// and the last two are those of plan progress.
const QStringList &planHeadings()
{
    static const QStringList headings{QStringLiteral("Execution plan"), QString::fromUtf8("\u6267\u884c\u8ba1\u5212"),
                                      QStringLiteral("Plan progress"), QString::fromUtf8("\u8ba1\u5212\u8fdb\u5ea6")};
    return headings;
}

bool startsWithAny(const QString &text, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

// Each character is looked at once, so the '&' of an inserted entity is not escaped again. Quotes
// are replaced too because link targets are later written into quoted attributes.
QString escapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString renderInlineMarkdown(const QString &escaped)
{
    QString text = escaped;
    // Images go before links, or "[alt](source)" behind the '!' would become a link. Code spans
    // and bold then run over the HTML built so far, so "[**a**](x)" still gets a bold link text.
    replaceEach(text, imagePattern(), imageReplacement);
    replaceEach(text, linkPattern(), linkReplacement);
    text.replace(codeSpanPattern(), QStringLiteral("<code style=\"background-color:#f0f0f0;"
                                                   "font-family:Consolas,'Courier New',monospace;\">\\1</code>"));
    text.replace(boldPattern(), QStringLiteral("<b>\\1</b>"));
    return text;
}

// One outer bar is removed at each end, so "| a | b |" gives "a" and "b" while "||a|" keeps an
// empty first cell.
QStringList splitTableRow(const QString &line)
{
    QString row = line.trimmed();
    if (row.startsWith(QLatin1Char('|')))
        row.remove(0, 1);
    if (row.endsWith(QLatin1Char('|')))
        row.chop(1);
    QStringList cells = row.split(QLatin1Char('|'));
    for (QString &cell : cells)
        cell = cell.trimmed();
    return cells;
}

// Needs at least two dash groups with a '|' between them: "--|:--:" is a separator, "|---|" is
// not. A table with a single column is therefore not recognised.
const QRegularExpression &tableSeparatorPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\|?\\s*:?-{2,}:?\\s*(\\|\\s*:?-{2,}:?\\s*)+\\|?\\s*$"));
    return re;
}

QString markdownToHtml(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString out;
    out.reserve(text.size() * 2);
    PendingList list;
    for (int i = 0; i < lines.size();) {
        const QString &raw = lines.at(i);
        const QString trimmed = raw.trimmed();
        // Fences are tested first, so that tables, headings or lists inside a code block stay
        // plain code.
        if (trimmed.startsWith(kFence)) {
            list.flush(out);
            i = writeCodeBlock(lines, i, out);
            continue;
        }
        if (isTableStart(lines, i)) {
            list.flush(out);
            i = writeTable(lines, i, out);
            continue;
        }
        // The two writers above return their own next index; every branch below handles exactly
        // one line, so the step is made here, before any of them can continue the loop.
        ++i;
        if (const QRegularExpressionMatch heading = headingPattern().match(trimmed); heading.hasMatch()) {
            list.flush(out);
            // Levels 1 to 3 give 18, 16 and 14 pixels; level 4 would give 12 and is held at 14.
            const int size = qMax(14, 20 - 2 * heading.capturedLength(1));
            out += QStringLiteral("<p style=\"margin:10px 0 4px 0;font-size:%1px;font-weight:600;color:#1a1a1a;\">%2</p>")
                       .arg(QString::number(size), inlineOf(heading.captured(2)));
            continue;
        }
        if (rulePattern().match(trimmed).hasMatch()) {
            list.flush(out);
            out += QStringLiteral("<hr/>");
            continue;
        }
        // Matched with its indentation, which is then dropped: indented items join the same flat
        // list.
        if (const QRegularExpressionMatch bullet = bulletPattern().match(raw); bullet.hasMatch()) {
            list.add(false, inlineOf(bullet.captured(1)), out);
            continue;
        }
        if (const QRegularExpressionMatch numbered = numberedPattern().match(raw); numbered.hasMatch()) {
            // Only the text is passed on. The typed number is dropped and the HTML list counts for
            // itself.
            list.add(true, inlineOf(numbered.captured(2)), out);
            continue;
        }
        // An empty line ends the list as well, so items with a blank line between them form
        // separate lists. Every other line becomes a paragraph of its own.
        list.flush(out);
        if (!trimmed.isEmpty())
            out += QStringLiteral("<p style=\"margin:4px 0;line-height:140%;\">%1</p>").arg(inlineOf(trimmed));
    }
    // Writes a list that runs up to the last line, which no later block would flush.
    list.flush(out);
    return out;
}

// True for a fence, heading, link, image, bold text, flow chart or table. Lists, rules and code
// spans alone do not count, so a text with nothing but "- a" lines gives false.
bool looksLikeMarkdown(const QString &text)
{
    // Tested against the whole text, hence the multiline option; headingPattern() sees single
    // lines and does without it.
    static const QRegularExpression heading(QStringLiteral("^#{1,4}\\s+\\S"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression linkOrImage(QStringLiteral("!?\\[[^\\]]*\\]\\([^)\\s]+\\)"));
    static const QRegularExpression bold(QStringLiteral("\\*\\*[^*\\n]+\\*\\*"));
    // A flow-chart fence is a code fence too; a bare chart object is cut out as well.
    if (text.contains(kFence) || heading.match(text).hasMatch() || linkOrImage.match(text).hasMatch() ||
        bold.match(text).hasMatch() || containsFlowChart(text))
        return true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (isTableStart(lines, i))
            return true;
    }
    return false;
}

QString resolveManualImage(const QString &reference)
{
    QString ref = reference.trimmed();
    // The prefix is ten characters long and optional; the rest is used as the reference.
    if (ref.startsWith(QLatin1String("manualimg:")))
        ref = ref.mid(10).trimmed();
    if (ref.isEmpty())
        return QString();
    const QFileInfo absolute(ref);
    if (absolute.isAbsolute() && absolute.isFile())
        return QUrl::fromLocalFile(absolute.absoluteFilePath()).toString();
    // The folders are tried in their given order, and the first one that holds the file wins.
    for (const QString &folder : IdeManual::documentationFolders()) {
        const QFileInfo joined(QDir(folder).filePath(ref));
        if (joined.exists())
            return QUrl::fromLocalFile(joined.absoluteFilePath()).toString();
    }
    return QString();
}

// Lines that are not steps, such as the heading, are skipped. The number is the one written in the
// text, not the position in the result.
QVector<PlanStep> parsePlanSteps(const QString &planText)
{
    QVector<PlanStep> steps;
    const QStringList lines = planText.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = planStepPattern().match(line.trimmed());
        if (m.hasMatch())
            steps.push_back({m.captured(1), m.captured(2).toInt(), m.captured(3).trimmed()});
    }
    return steps;
}

// Stricter than isPlanBlockText(): it needs one of the first two headings and at least one
// readable step, so a bare heading or a progress text is refused.
bool isExecutionPlanText(const QString &text)
{
    return startsWithAny(text.trimmed(), planHeadings().mid(0, 2)) && !parsePlanSteps(text).isEmpty();
}

bool isPlanBlockText(const QString &text)
{
    return startsWithAny(text.trimmed(), planHeadings());
}

QString planStepColor(const QString &mark)
{
    if (mark == QString::fromUtf8("\u2713"))
        return QStringLiteral("#16a34a");
    if (mark == QString::fromUtf8("\u25cf"))
        return QStringLiteral("#005fb8");
    if (mark == QString::fromUtf8("\u2717"))
        return QStringLiteral("#dc2626");
    if (mark == QString::fromUtf8("\u21b7"))
        return QStringLiteral("#b45309");
    // The open circle and any unknown mark share this grey.
    return QStringLiteral("#9aa4b2");
}

// Each line that is not blank is shown as a step, a heading or a plain note, tried in that order.
// The texts are only escaped, so markdown inside a step stays visible as typed.
QString renderPlanProgressHtml(const QString &planText)
{
    const QString running = QString::fromUtf8("\u25cf");
    QString body;
    const QStringList lines = planText.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (const QRegularExpressionMatch m = planStepPattern().match(line); m.hasMatch()) {
            const bool isRunning = m.captured(1) == running;
            // All six values are filled in by one call, so a '%' followed by a digit in a step's
            // text is not taken for a placeholder.
            body += QStringLiteral("<p style=\"margin:3px 0 3px 8px;\"><span style=\"color:%1;font-weight:bold;\">%2"
                                   "</span> <span style=\"color:#555;\">%3.</span> <span style=\"color:%4;%5\">%6"
                                   "</span></p>")
                        .arg(planStepColor(m.captured(1)), m.captured(1), m.captured(2),
                             isRunning ? QStringLiteral("#005fb8") : QStringLiteral("#222"),
                             isRunning ? QStringLiteral("font-weight:600;") : QString(), escapeHtml(m.captured(3)));
        } else if (startsWithAny(line, planHeadings())) {
            body += QString::fromUtf8("<p style=\"margin:0 0 6px 0;font-weight:600;color:#005fb8;\">\xf0\x9f\x93\x8b %1</p>")
                        .arg(escapeHtml(line));
        } else {
            body += QStringLiteral("<p style=\"margin:6px 0 0 0;color:#666;font-size:13px;\">%1</p>").arg(escapeHtml(line));
        }
    }
    // The table has a single cell, which lends its background and padding to all lines together.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"10\" "
                          "style=\"background-color:#f2f7ff;margin:2px 0;\"><tr><td>%1</td></tr></table>")
        .arg(body);
}

} // namespace ChartRichRenderer
