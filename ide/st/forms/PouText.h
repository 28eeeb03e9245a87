#pragma once

#include <st/doc/PouParts.h>
#include <st/doc/StTextServices.h>

#include <QString>
#include <QStringList>

#include <vector>

// Checks declaration text (mode 7) and body (mode of the form) with the editor's parser;
// lines count within each part. Warnings never fail the check.
PouSyntaxCheck checkPouSyntax(int mode, const QString &declarations, const QString &body, const QString &blockPath);
PouSyntaxCheck checkPouSource(int mode, const QString &source);
// The editor's parser as the ST text documents' services.
const StTextServices &stEditorTextServices();
QString normalizeLineBreaks(const QString &text);
// A line diff: "  " kept, "- " removed and "+ " added lines, one per line.
QString textDiff(const QString &oldText, const QString &newText);
QString lineDiff(const QStringList &oldLines, const QStringList &newLines);
