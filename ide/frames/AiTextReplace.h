#pragma once

#include <agent/base/AiOutcome.h>

#include <QList>
#include <QString>

// The text replacements the assistant's StrReplace makes in the line-based
// content of a frame (type declarations, Structured Text sources). Lines are
// the parts between line feeds, empty parts kept.

// The text when at most 800 characters, else its first 800 and "\n... (truncated)".
QString aiEchoText(const QString &text);
// Non-overlapping, case-sensitive occurrences: their positions, left to right.
QList<int> aiOccurrences(const QString &text, const QString &needle);

struct AiTextReplacement
{
    AiOutcome outcome;
    QString text;
};

// The span of old's lines starting at the 1-based line is replaced by new's
// lines; a one-line span only needs to contain old, an empty old replaces the
// line unchecked. Failures: "line_out_of_range", "span_out_of_range",
// "old_string_not_found_on_line", each echoing the text it found.
AiTextReplacement aiReplaceAnchoredSpan(const QString &text, int line, const QString &oldString,
                                        const QString &newString);
