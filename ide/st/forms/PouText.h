#pragma once

#include <st/StDiagnostic.h>

#include <QString>
#include <QStringList>

#include <vector>

// The result of the syntax check of a POU's declarations and body.
struct PouSyntaxCheck
{
    bool ok = true;
    std::vector<StDiagnostic> diagnostics;
    QStringList syntaxMessages;
    QStringList buildMessageTexts;
};

// Index after the line of the PROGRAM, FUNCTION or FUNCTION_BLOCK header; 0 without one.
int pouHeaderEnd(const QString &text);
// The VAR sections of a POU text joined by line feeds, and the statements; ok when a
// section was found (else the body is the whole text).
void splitPouText(const QString &text, const QString &endKeyword, QString *declarations, QString *body, bool *ok);
// Checks declaration text (mode 7) and body (mode of the form) with the editor's parser;
// lines count within each part. Warnings never fail the check.
PouSyntaxCheck checkPouSyntax(int mode, const QString &declarations, const QString &body, const QString &blockPath);
PouSyntaxCheck checkPouSource(int mode, const QString &source);
// The first FUNCTION not followed by _BLOCK; -1 when none.
int findFunctionKeyword(const QString &text);
// The first END_FUNCTION from start not followed by _BLOCK; -1 when none.
int findEndFunctionKeyword(const QString &text, int start);
QString normalizeLineBreaks(const QString &text);
// A line diff: "  " kept, "- " removed and "+ " added lines, one per line.
QString textDiff(const QString &oldText, const QString &newText);
QString lineDiff(const QStringList &oldLines, const QStringList &newLines);
