/*
 * Parses ST text and turns what the parser finds into a PouSyntaxCheck, and also normalizes line
 * breaks and builds line diffs. The two check functions differ in how they split the text, but
 * both pass their findings through addDiagnostics, which fills one shared result. The service
 * object forwards to the same functions, so documents and direct callers get the same answers. On
 * the diff side, textDiff normalizes and splits the texts, then hands the lines to lineDiff.
 */
#include "PouText.h"

#include <st/editor/TreeSitterParser.h>

#include <QCoreApplication>

#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StEditMainForm", text);
}

// Appends to check rather than resetting it, so the declarations and the body can be added in
// turn. One finding that isn't a warning is enough to clear ok, and a finding with no severity
// counts as an error.
void addDiagnostics(PouSyntaxCheck &check, const QList<SyntaxDiagnostic> &found, const QString &section,
                    const QString &blockPath)
{
    for (const SyntaxDiagnostic &d : found) {
        if (d.severity == QLatin1String("warning"))
            continue;
        StDiagnostic entry;
        entry.line = d.line;
        entry.column = d.column;
        entry.length = d.length;
        entry.message = d.message;
        entry.severity = d.severity.isEmpty() ? QStringLiteral("error") : d.severity;
        entry.section = section;
        check.diagnostics.push_back(entry);
        check.ok = false;
        // A whole source has no section name, so its findings stay structured entries and get no
        // ready-made message texts.
        if (section.isEmpty())
            continue;
        check.syntaxMessages << QStringLiteral("Syntax error at line %1, column %2 (%3): %4")
                                    .arg(d.line)
                                    .arg(d.column)
                                    .arg(section, d.message);
        const QString where = section == QLatin1String("vars") ? tr(" Variable Edit line:") : tr(" Program Edit line:");
        check.buildMessageTexts << QStringLiteral("Error: %1 %2:%3%4 :%5 %6")
                                       .arg(tr("Syntax error"), blockPath, where)
                                       .arg(d.line)
                                       .arg(d.column)
                                       .arg(d.message);
    }
}

} // namespace

PouSyntaxCheck checkPouSyntax(int mode, const QString &declarations, const QString &body, const QString &blockPath)
{
    PouSyntaxCheck check;
    // A blank part is not parsed at all, so missing declarations add no errors.
    if (!declarations.trimmed().isEmpty()) {
        TreeSitterParser parser(7);
        parser.parseDocument(declarations);
        addDiagnostics(check, parser.diagnostics(), QStringLiteral("vars"), blockPath);
    }
    if (!body.trimmed().isEmpty()) {
        TreeSitterParser parser(mode);
        parser.parseDocument(body);
        addDiagnostics(check, parser.diagnostics(), QStringLiteral("body"), blockPath);
    }
    return check;
}

PouSyntaxCheck checkPouSource(int mode, const QString &source)
{
    PouSyntaxCheck check;
    if (source.trimmed().isEmpty())
        return check;
    TreeSitterParser parser(mode);
    parser.parseDocument(source);
    addDiagnostics(check, parser.diagnostics(), QString(), QString());
    return check;
}

namespace {

class TreeSitterTextServices : public StTextServices
{
public:
    PouSyntaxCheck checkSyntax(int mode, const QString &declarations, const QString &body,
                               const QString &blockPath) const override
    {
        return checkPouSyntax(mode, declarations, body, blockPath);
    }
    QString insertMissingSemicolons(int mode, const QString &text) const override
    {
        TreeSitterParser repair(mode);
        return repair.insertMissingSemicolons(text);
    }
};

} // namespace

const StTextServices &stEditorTextServices()
{
    // Built on the first call and kept until the program ends, so callers may hold its address. It
    // has no fields, and each call creates its own parser.
    static const TreeSitterTextServices services;
    return services;
}

QString normalizeLineBreaks(const QString &text)
{
    QString result = text;
    // Pairs must go first: replacing the lone carriage return before them would turn one "\r\n"
    // into two line breaks.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString textDiff(const QString &oldText, const QString &newText)
{
    const QString a = normalizeLineBreaks(oldText);
    const QString b = normalizeLineBreaks(newText);
    // An empty result means no difference. lineDiff alone would list equal texts as kept lines.
    if (a == b)
        return QString();
    return lineDiff(a.split(QLatin1Char('\n')), b.split(QLatin1Char('\n')));
}

QString lineDiff(const QStringList &oldLines, const QStringList &newLines)
{
    const int n = oldLines.size();
    const int m = newLines.size();
    if (n == 0 && m == 0)
        return QString();
    QStringList out;
    // Limits the table to four million cells, so two lists of 1999 lines still fit exactly. The
    // product is taken in 64 bits because it could overflow an int.
    if (qint64(n + 1) * qint64(m + 1) <= 4000000) {
        std::vector<int> table(size_t(n + 1) * size_t(m + 1), 0);
        // L(i, j) is the length of the longest common subsequence of the first i old and first j
        // new lines. Row and column zero stay 0 as the base case.
        auto L = [&](int i, int j) -> int & { return table[size_t(i) * size_t(m + 1) + size_t(j)]; };
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j)
                L(i, j) = oldLines[i - 1] == newLines[j - 1] ? L(i - 1, j - 1) + 1 : std::max(L(i - 1, j), L(i, j - 1));
        int i = n;
        int j = m;
        // Walks back from the end, hence the prepends. On a tie the added line is taken first,
        // which puts it after the removed one in the output: a, b against a, c gives "  a", "- b",
        // "+ c".
        while (i > 0 || j > 0) {
            if (i > 0 && j > 0 && oldLines[i - 1] == newLines[j - 1]) {
                out.prepend(QStringLiteral("  ") + oldLines[i - 1]);
                --i;
                --j;
            } else if (j > 0 && (i == 0 || L(i, j - 1) >= L(i - 1, j))) {
                out.prepend(QStringLiteral("+ ") + newLines[j - 1]);
                --j;
            } else {
                out.prepend(QStringLiteral("- ") + oldLines[i - 1]);
                --i;
            }
        }
        return out.join(QLatin1Char('\n'));
    }
    // Larger inputs are compared position by position without realigning, so an insertion shifts
    // what follows: a, b against x, a, b gives "- a", "+ x", "- b", "+ a", "+ b".
    for (int k = 0; k < std::max(n, m); ++k) {
        const QString a = k < n ? oldLines[k] : QString();
        const QString b = k < m ? newLines[k] : QString();
        if (a != b) {
            if (!a.isEmpty())
                out << QStringLiteral("- ") + a;
            if (!b.isEmpty())
                out << QStringLiteral("+ ") + b;
        } else if (!a.isEmpty()) {
            out << QStringLiteral("  ") + a;
        }
    }
    return out.join(QLatin1Char('\n'));
}
