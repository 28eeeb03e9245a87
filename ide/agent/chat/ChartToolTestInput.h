#pragma once

#include <QCoreApplication>
#include <QString>

// A Tool Test line: a tool name, then, after the first line feed (or the
// first space when there is none), the tool's arguments as a JSON object.
struct ChartToolTestInput
{
    Q_DECLARE_TR_FUNCTIONS(ChartToolTestInput)
public:
    QString name;
    QString arguments;  // compact JSON object
    QString error;      // empty when the input parsed

    static ChartToolTestInput parse(const QString &text);
    // Name of letters, digits and "_", and a right side that begins with "{".
    static bool looksLikeToolCommand(const QString &text);
    // The result indented when it is JSON, else unchanged.
    static QString shownResult(const QString &result);
};
