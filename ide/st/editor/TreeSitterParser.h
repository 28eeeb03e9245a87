#pragma once

#include "StSnippetLibrary.h"

#include <frames/BreakpointEntry.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextCharFormat>

#include <tree_sitter/api.h>

// One syntax error of the editor text. Columns and lengths count UTF-8 bytes.
struct SyntaxDiagnostic
{
    int line = 0;
    int column = 0;
    int length = 1;
    QString message;
    QString severity;
};

// One stretch of a line to paint; a length of 1000 stands for the rest of the line.
struct HighlightRange
{
    int line = 0;
    int column = 0;
    int length = 0;
    QTextCharFormat format;
};

// One entry of the editor's completion popup.
struct StCompletionItem
{
    QString label;
    QString detail;
    QString insertText;
    QString kind;
    int priority = 0;
};

// The ST editor's parsing service: parses the whole editor text with the editor grammar
// and answers diagnostics, highlighting, folding, statement and step queries, word and
// vocabulary questions, completions and the document's breakpoints. Lines and columns it
// returns are 1-based. Lives on the GUI thread.
class TreeSitterParser : public QObject
{
    Q_OBJECT
public:
    explicit TreeSitterParser(int documentKind = 1, QObject *parent = nullptr);
    ~TreeSitterParser() override;

    bool parseDocument(const QString &text);

    QList<SyntaxDiagnostic> diagnostics() const { return m_diagnostics; }
    QList<QPair<int, int>> foldRanges() const { return m_foldRanges; }
    QList<QTextCharFormat> formats() const;
    QList<HighlightRange> highlightRanges() const;
    QList<HighlightRange> userTypeRanges() const;

    QPair<int, int> statementRangeAt(int line) const;
    QString statementKindAt(int line) const;
    // The loop around a line; with outward n, the loop n loops further out.
    bool enclosingLoopAt(int line, int *firstLine, int *lastLine, QString *kind, int outward = 0) const;
    bool caseStepTarget(int line, int lastLine, int *target) const;
    bool ifStepTarget(int line, int lastLine, int *target) const;
    bool lineAfterEnclosingIf(int line, int fallbackLine, int *target) const;
    QString insertMissingSemicolons(const QString &text);

    QList<QPair<QString, QString>> variableDeclarations() const;
    QStringList calledNames() const;

    QString wordAt(int line, int column) const;
    static QString wordAtColumn(const QString &lineText, int column);
    // The 1-based column in the line's characters of a 1-based column counted in its UTF-8
    // bytes, as the columns of highlight ranges and diagnostics are; bytes past the line's end
    // count one column each.
    static int characterColumn(QStringView lineText, int byteColumn);
    QList<QPair<int, int>> symbolOccurrences(int line, int column) const;

    static bool isTypeWord(const QString &word);
    static bool isKeyword(const QString &word);
    static bool isFunctionBlockKeyword(const QString &word);
    static bool isFunctionKeyword(const QString &word);
    static bool isVarKeyword(const QString &word);

    QList<StCompletionItem> keywordCompletions() const;
    QList<StSnippetCompletion> snippetCompletions(const QString &word) const;
    bool isSnippetPrefix(const QString &word) const;

    QList<BreakpointEntry> breakpoints() const;
    void setBreakpoint(const BreakpointEntry &entry);
    void toggleBreakpoint(int line);
    void removeBreakpoint(int line);
    void setBreakpointEnabled(int line, bool enabled);
    bool hasBreakpoint(int line) const;
    void clearBreakpoints();
    void disableAllBreakpoints();
    void enableAllBreakpoints();

    int documentKindValue() const { return documentKind; }

signals:
    void parseCompleted();
    void diagnosticsChanged();
    void breakpointsChanged();

private:
    void loadFormats();
    // The keywords named as variables in the bytes from..to of the text (touching them too).
    void collectKeywordNames(TSNode top, uint32_t from, uint32_t to);
    // The same for a text reparsed from a kept one's tree by an edit that changes no token outside
    // itself: the kept diagnostics moved with the edit, and the walk of the edit's span.
    void collectKeywordNamesAfterEdit(TSNode top, const QList<SyntaxDiagnostic> &kept, const TSInputEdit &edit);
    void collectSyntaxDiagnostics(TSNode node);
    void rebuildFoldRanges();
    bool isSuppressedArrayError(const SyntaxDiagnostic &diagnostic) const;
    QString lineOfText(int line) const;
    QString nodeText(TSNode node) const;
    TSNode nodeAtLine(int line) const;
    bool lineInText(int line) const;
    // The innermost node of the type around the line, after the checks every step query makes.
    TSNode stepStart(int line, int otherLine, const char *type, int *target) const;
    // The last line of the node's rows that starts with the keyword, or -1.
    int findEndLine(TSNode node, const char *keyword) const;
    int continuationLineAfterIf(int line) const;
    int lineAfterMatchingEndIf(int line) const;
    int nextCodeLine(int line) const;
    void collectMissingSemicolonOffsets(TSNode node, QList<int> &offsets) const;
    int breakpointIndex(int line) const;

    int documentKind;
    const TSLanguage *language = nullptr;
    TSParser *parser = nullptr;
    TSTree *tree = nullptr;
    QString text;
    QByteArray utf8;
    QList<SyntaxDiagnostic> m_diagnostics;
    QList<QPair<int, int>> m_foldRanges;
    QList<BreakpointEntry *> m_breakpoints;
    QTextCharFormat keywordFormat, typeFormat, stringFormat, numberFormat, commentFormat, operatorFormat,
        identifierFormat, functionFormat, variableFormat;
    StSnippetLibrary *snippets = nullptr;
};
