#pragma once

#include <QString>

// Index after the line of the PROGRAM, FUNCTION or FUNCTION_BLOCK header; 0 without one.
int pouHeaderEnd(const QString &text);
// The VAR sections of a POU text joined by line feeds, and the statements; ok when a
// section was found (else the body is the whole text).
void splitPouText(const QString &text, const QString &endKeyword, QString *declarations, QString *body, bool *ok);
// The first FUNCTION not followed by _BLOCK; -1 when none.
int findFunctionKeyword(const QString &text);
// The first END_FUNCTION from start not followed by _BLOCK; -1 when none.
int findEndFunctionKeyword(const QString &text, int start);
