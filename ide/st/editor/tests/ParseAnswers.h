#pragma once

// What the parsing service answers from its tree, as text, and the same for a parse from
// nothing: tests of the service's and of the editor's incremental parses compare the two.
#include <st/editor/TreeSitterParser.h>

#include <MessageCapture.h>

#include <QStringList>

#include <string>
#include <thread>

inline QString messages(const QList<SyntaxDiagnostic> &list)
{
    QStringList out;
    for (const SyntaxDiagnostic &d : list)
        out << QStringLiteral("%1:%2+%3 %4").arg(d.line).arg(d.column).arg(d.length).arg(d.message);
    return out.join(QLatin1Char('\n'));
}

// Everything the last parse of the text answers from its tree.
inline QString parsedAnswers(const TreeSitterParser &p, const QString &text)
{
    QStringList out;
    out << QString::number(p.diagnostics().isEmpty()) << messages(p.diagnostics());
    for (const auto &fold : p.foldRanges())
        out << QStringLiteral("fold %1-%2").arg(fold.first).arg(fold.second);
    for (const auto &declaration : p.variableDeclarations())
        out << QStringLiteral("var %1 : %2").arg(declaration.first, declaration.second);
    out << QStringLiteral("calls ") + p.calledNames().join(QLatin1Char(','));
    for (const HighlightRange &range : p.highlightRanges())
        out << QStringLiteral("paint %1:%2+%3 %4")
                   .arg(range.line)
                   .arg(range.column)
                   .arg(range.length)
                   .arg(range.format.foreground().color().name());
    for (int line = 1; line <= text.count(QLatin1Char('\n')) + 1; ++line) {
        const QPair<int, int> statement = p.statementRangeAt(line);
        out << QStringLiteral("line %1 %2 %3-%4").arg(line).arg(p.statementKindAt(line)).arg(statement.first).arg(statement.second);
    }
    return out.join(QLatin1Char('\n'));
}

inline QString answersOf(TreeSitterParser &p, const QString &text)
{
    p.parseDocument(text);
    return parsedAnswers(p, text);
}

// A thread of its own has parsed nothing before: its parse starts from no earlier tree.
inline QString freshAnswersOf(const QString &text, int documentKind = 1)
{
    QString answers;
    std::thread([&] {
        TreeSitterParser p(documentKind);
        answers = answersOf(p, text);
    }).join();
    return answers;
}

// The warnings written while it lives, of every thread: an edit of a kept text that does not fit it is warned of.
class WarningsSeen
{
public:
    // One warning a line.
    std::string all() const { return m_capture.texts(QtWarningMsg).join(QLatin1Char('\n')).toStdString(); }

private:
    MessageCapture m_capture;
};
