/*
 * Finds and replaces text for the assistant's edits. aiOccurrences() searches the whole text,
 * while aiReplaceAnchoredSpan() works at a given line: it checks the line, then the span, then the
 * old text, and builds the new text only when all three hold. A failure leaves the result's text
 * empty and carries a code, a message and a hint for the next try.
 */
#include "AiTextReplace.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString tr_(const char *text)
{
    return QCoreApplication::translate("AiTextReplace", text);
}

const int kEchoLimit = 800;

} // namespace

QString aiEchoText(const QString &text)
{
    if (text.size() <= kEchoLimit)
        return text;
    return text.left(kEchoLimit) + tr_("\n... (truncated)");
}

QList<int> aiOccurrences(const QString &text, const QString &needle)
{
    // An empty needle would be found at the same position again and again, so it returns before
    // the loop. The search resumes behind each match: "aa" in "aaa" is found at 0 only.
    QList<int> positions;
    if (needle.isEmpty())
        return positions;
    for (int at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size()))
        positions << at;
    return positions;
}

AiTextReplacement aiReplaceAnchoredSpan(const QString &text, int line, const QString &oldString,
                                        const QString &newString)
{
    AiTextReplacement result;
    QStringList lines = text.split(QLatin1Char('\n'));
    const int count = lines.size();
    if (line < 1 || line > count) {
        result.outcome = AiOutcome::failure(QStringLiteral("line_out_of_range"),
                                            tr_("line %1 out of range; file has %2 lines").arg(line).arg(count),
                                            tr_("Use Read(path) to confirm total_lines"));
        return result;
    }
    const int span = oldString.isEmpty() ? 1 : int(oldString.count(QLatin1Char('\n'))) + 1;
    if (line - 1 + span > count) {
        // The echoed text is filled in last, so a "%1" inside it is not taken for a placeholder.
        result.outcome = AiOutcome::failure(
            QStringLiteral("span_out_of_range"),
            tr_("span from line %1 needs %2 lines but file has only %3 lines. actual_from_line:\n%4")
                .arg(line)
                .arg(span)
                .arg(count)
                .arg(aiEchoText(lines.mid(line - 1).join(QLatin1Char('\n')))),
            tr_("Re-Read(path); omit line and use a longer unique old_string, or fix line as span start"));
        return result;
    }
    const QString actual = lines.mid(line - 1, span).join(QLatin1Char('\n'));
    const bool matches = oldString.isEmpty() || (span == 1 ? actual.contains(oldString) : actual == oldString);
    if (!matches) {
        result.outcome = AiOutcome::failure(
            QStringLiteral("old_string_not_found_on_line"),
            tr_("old_string not found at line %1 (span %2 lines). actual:\n%3").arg(line).arg(span).arg(aiEchoText(actual)),
            tr_("Omit line and use a longer unique old_string, or fix line as span start. Multi-line with line=: "
                "old_string must exactly match contiguous lines; single-line: substring OK. Re-Read and retry."));
        return result;
    }
    // Whole lines are exchanged, not just the matched part: with old "1" and new "y := 2;", the
    // line "x := 1;" becomes "y := 2;". An empty new string leaves one empty line in place of the
    // span.
    QStringList replaced = lines.mid(0, line - 1);
    replaced += newString.split(QLatin1Char('\n'));
    replaced += lines.mid(line - 1 + span);
    result.outcome = AiOutcome::success();
    result.text = replaced.join(QLatin1Char('\n'));
    return result;
}
