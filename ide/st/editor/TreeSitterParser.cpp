/*
 * Parses Structured Text with tree-sitter and answers an editor's questions about it: diagnostics,
 * fold ranges, highlighting, declarations, words, statement ranges and where a debugger step
 * should land. parseDocument comes first; it fills text, its UTF-8 form, the tree, the diagnostics
 * and the fold ranges, and the line and symbol queries read that state. Tree-sitter counts rows
 * and columns from 0 and columns in bytes, while the results here count from 1, so conversions add
 * or take away 1. A small per-thread store of recent parses lets several parser objects share
 * trees and the lists walked from them. Breakpoints are a separate list keyed by line, which
 * parsing leaves as it is.
 */
#include "TreeSitterParser.h"

#include "TextChange.h"

#include <app/Global.h>
#include <app/StKeywordTables.h>
#include <st/grammar/StKeywordName.h>
#include <st/grammar/StructuredTextLanguage.h>

#include <QColor>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Statements that close with an END_ keyword. When the parser misses a ';' directly under one of
// these, the error is reported, and the repair made, at that closing keyword and not at the
// missing node's own place.
const char *const kBlockStatements[] = {"if_statement", "for_statement", "while_statement", "case_statement",
                                        "repeat_statement"};
// The nodes a variable's declaration may stand in (recovery's ERROR among them).
const char *const kDeclarationHolders[] = {"source_file", "program_definition", "function_definition",
                                           "function_block_definition", "method_definition",
                                           "configuration_declaration", "resource_declaration",
                                           "var_declaration_block", "variable_declaration", "ERROR"};
// matchEndKeyword tests these against raw bytes. Each starts with "END_", which its first-letter
// check relies on; a keyword with another first letter would be turned away before the list is
// read.
const char *const kEndKeywords[] = {"END_IF", "END_CASE", "END_FOR", "END_WHILE", "END_REPEAT"};
// The statements a step can stand on. Unlike the list inside statementRangeAt, it holds return,
// exit and continue as well, so those can be the last statement of a branch.
const char *const kStepStatements[] = {"assignment_statement", "call_statement", "if_statement",
                                       "case_statement", "for_statement", "while_statement",
                                       "repeat_statement", "return_statement", "exit_statement",
                                       "continue_statement"};

// Compares names as strings, which is fine for a few nodes. A walk that asks every node of a long
// text uses SymbolSet instead.
bool typeIs(TSNode node, const char *type)
{
    return std::strcmp(ts_node_type(node), type) == 0;
}

// The symbols of the node types one walk asks of every node it meets, looked up once: a name
// compared with each node's costs a walk over a long block of declarations a keystroke's time.
struct SymbolSet
{
    // Takes the array by reference so that its length comes from its type. The sets are built as
    // function-local statics, so this scan of the whole symbol table for each name runs once per
    // set and not once per walk.
    template <size_t N>
    explicit SymbolSet(const char *const (&types)[N])
    {
        const TSLanguage *language = tree_sitter_structured_text();
        for (const char *type : types) {
            // A type may name several symbols (an alias among them): each of them.
            for (TSSymbol symbol = 0; symbol < ts_language_symbol_count(language); ++symbol) {
                if (std::strcmp(ts_language_symbol_name(language, symbol), type) == 0)
                    symbols.push_back(symbol);
            }
            // The runtime's own symbol of an ERROR node, past the language's.
            if (std::strcmp(type, "ERROR") == 0)
                symbols.push_back(TSSymbol(-1));
        }
    }
    // A linear search over a few integers. It compares the node's public symbol, so a node shown
    // under an alias is found by the symbol of that alias.
    bool holds(TSNode node) const
    {
        const TSSymbol symbol = ts_node_symbol(node);
        return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
    }
    std::vector<TSSymbol> symbols;
};

template <size_t N>
bool typeIn(TSNode node, const char *const (&types)[N])
{
    for (const char *t : types) {
        if (typeIs(node, t))
            return true;
    }
    return false;
}

// Works on single UTF-8 bytes, so a byte of a non-ASCII letter is not a word byte. isWordChar is
// the counterpart for QString text and does accept such letters.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The children of a node in order, read with one cursor (cheap also for long lists).
std::vector<TSNode> childrenOf(TSNode node)
{
    // The order is the text's order. Callers that push these onto a stack do so from the back, so
    // that the first child is popped first.
    std::vector<TSNode> out;
    TSTreeCursor cursor = ts_tree_cursor_new(node);
    if (ts_tree_cursor_goto_first_child(&cursor)) {
        do {
            out.push_back(ts_tree_cursor_current_node(&cursor));
        } while (ts_tree_cursor_goto_next_sibling(&cursor));
    }
    ts_tree_cursor_delete(&cursor);
    return out;
}

// Visits the nodes below and including the root in pre-order, the children of those `enter` takes.
template <typename F, typename E>
void walkTree(TSNode root, F visit, E enter)
{
    // A cursor cannot leave the node it was created on, so climbing ends at root and siblings of
    // root are not visited even when root lies deep in a tree.
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        visit(node);
        // Down first, then sideways. When `enter` refuses a node, its children are skipped and the
        // walk goes on with the next sibling; when both moves fail, the loop below climbs until
        // some ancestor has a next sibling.
        if ((enter(node) && ts_tree_cursor_goto_first_child(&cursor)) || ts_tree_cursor_goto_next_sibling(&cursor))
            continue;
        bool climbed = false;
        while (ts_tree_cursor_goto_parent(&cursor)) {
            if (ts_tree_cursor_goto_next_sibling(&cursor)) {
                climbed = true;
                break;
            }
        }
        // No ancestor had another sibling, so the cursor is back at root and each admitted node
        // has been visited.
        if (!climbed)
            break;
    }
    ts_tree_cursor_delete(&cursor);
}

// Visits every node below and including the root in pre-order.
template <typename F>
void walkTree(TSNode root, F visit)
{
    walkTree(root, visit, [](TSNode) { return true; });
}

// Returns the index of the first byte that is neither blank nor comment, or i itself when there is
// nothing to skip. Callers compare the result with i to learn whether it moved. An unclosed
// comment runs to the end of the text, so the result can equal the size and must be checked before
// it is used as an index.
int skipBlanksAndComments(const QByteArray &b, int i)
{
    const int n = b.size();
    while (i < n) {
        const char c = b.at(i);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (c == '/' && i + 1 < n && b.at(i + 1) == '/') {
            while (i < n && b.at(i) != '\n')
                ++i;
        } else if (c == '(' && i + 1 < n && b.at(i + 1) == '*') {
            // The search starts two bytes on, so that the star of the opening is not taken for the
            // star of the closing: "(*)" does not close itself. The first "*)" ends the comment;
            // nesting is not counted.
            const int end = b.indexOf("*)", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == '{') {
            const int end = b.indexOf('}', i + 1);
            i = end < 0 ? n : end + 1;
        } else {
            break;
        }
    }
    return i;
}

// Returns the index after the closing quote, i unchanged when no quote stands there, or the size
// of the text when the literal is not closed. A doubled quote is part of the literal: for 'it''s'
// starting at 0, the pair at 3 and 4 is jumped over and the quote at 6 ends it, giving 7.
int skipQuotedLiteral(const QByteArray &b, int i)
{
    if (i >= b.size() || (b.at(i) != '\'' && b.at(i) != '"'))
        return i;
    const char q = b.at(i);
    int j = i + 1;
    while (j < b.size()) {
        if (b.at(j) == q) {
            if (j + 1 < b.size() && b.at(j + 1) == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return b.size();
}

// Returns the length of the closing keyword that stands at i as a whole word in either case, or 0,
// in which case *keyword is left alone. END_IF gives 6; END_IFX gives 0 because a word byte
// follows, and so does MYEND_IF when asked at its E, because a word byte comes before.
int matchEndKeyword(const QByteArray &b, int i, QString *keyword)
{
    // Every keyword starts with "END_": most bytes are turned away by their first letter.
    if (i < 0 || i >= b.size() || (b.at(i) != 'E' && b.at(i) != 'e') || (i > 0 && isWordByte(b.at(i - 1))))
        return 0;
    for (const char *k : kEndKeywords) {
        const int len = int(std::strlen(k));
        if (i + len > b.size() || qstrnicmp(b.constData() + i, k, uint(len)) != 0)
            continue;
        if (i + len < b.size() && isWordByte(b.at(i + len)))
            continue;
        *keyword = QString::fromLatin1(k);
        // The text handed back is the upper-case spelling of the list, not the one in the source,
        // so messages show END_IF even where the text has end_if.
        return len;
    }
    return 0;
}

// Searches from the back, since the closing keyword stands near the end of a block's children. The
// zeroed node returned when there is none is what ts_node_is_null recognises, so callers must ask
// that before reading it.
TSNode lastEndKeywordChild(TSNode node)
{
    const std::vector<TSNode> children = childrenOf(node);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (std::strncmp(ts_node_type(*it), "END_", 4) == 0)
            return *it;
    }
    TSNode none;
    std::memset(&none, 0, sizeof none);
    return none;
}

// The dots come on top of the limit: with a maximum of 120 the result may have 123 characters.
QString shortenLine(const QString &text, int maximum)
{
    const QString t = text.trimmed();
    return t.size() > maximum ? t.left(maximum) + QStringLiteral("...") : t;
}

QString missingSemicolonMessage(const QString &keyword, const QString &lineText)
{
    QString m = QStringLiteral("Missing ';' after %1. Change \"%1\" to \"%1;\" on this line.").arg(keyword);
    // The source line is appended in a step of its own, after the keyword has been filled in, so
    // that a "%1" standing in the source is not replaced by the keyword.
    const QString quoted = shortenLine(lineText, 120);
    if (!quoted.isEmpty())
        m += QStringLiteral(" in: %1").arg(quoted);
    return m;
}

// Picks the words a syntax error quotes: the error's own text, else up to eight characters of the
// line from the column on, else "?". The result is cut to 40 characters plus dots.
QString nearTokenText(const QString &lineText, int column, const QString &errorText)
{
    QString t = errorText.trimmed();
    if (t.isEmpty() && column > 0 && lineText.size() >= column)
        t = lineText.mid(column - 1, 8).trimmed();
    if (t.isEmpty())
        t = QStringLiteral("?");
    // An error that begins at a bracket says little, so the typed prefix in front is shown when
    // the line has one. For the line x := INT#(5); and the error text (5) the result is INT#(.
    if (t.startsWith(QLatin1Char('('))) {
        static const QRegularExpression prefix(QStringLiteral("(\\w+#\\()"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = prefix.match(lineText);
        if (m.hasMatch())
            t = m.captured(1);
    }
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return t;
}

enum class WordClass { None, Keyword, Type, Operator };

// The word lists in one table, looked up once per leaf: a keyword list wins over the type
// names, and both over the operator words.
const QHash<QString, WordClass> &vocabulary()
{
    // QHash::insert replaces the value of an existing key, so the order of the three loops is the
    // order of precedence: whatever is inserted last wins. Keys are upper case, and lookups must
    // convert their word in the same way.
    static const QHash<QString, WordClass> table = [] {
        QHash<QString, WordClass> t;
        for (const QString &w : stOperatorWords)
            t.insert(w.toUpper(), WordClass::Operator);
        for (const QString &w : stDataTypeNames)
            t.insert(w.toUpper(), WordClass::Type);
        for (const QStringList *list : {&stProgramKeywords, &stFunctionKeywords, &stFunctionBlockKeywords,
                                        &stVarKeywords, &stTypeDeclKeywords}) {
            for (const QString &w : *list)
                t.insert(w.toUpper(), WordClass::Keyword);
        }
        return t;
    }();
    return table;
}

bool containsWord(const QStringList &list, const QString &word)
{
    return list.contains(word, Qt::CaseInsensitive);
}

QString leadingTrimmedUpper(const QString &line)
{
    return line.trimmed().toUpper();
}

// The search is case-sensitive, so text and word must be in the same case. An underscore counts as
// part of a word: END_FUNCTION is not found in END_FUNCTION_BLOCK. Stepping by one after a refused
// hit lets a later true match on the same line be found.
bool containsWholeWord(const QString &text, QLatin1String word)
{
    for (int i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1)) {
        const int after = i + word.size();
        if ((i == 0 || !isWordChar(text.at(i - 1))) && (after >= text.size() || !isWordChar(text.at(after))))
            return true;
    }
    return false;
}

// Judges by the first characters alone: blank lines and lines that open with a comment are not
// code, while a statement followed by a comment is.
bool isCodeLine(const QString &line)
{
    const QString t = line.trimmed();
    return !t.isEmpty() && !t.startsWith(QLatin1String("//")) && !t.startsWith(QLatin1String("(*"));
}

// Expects a line already trimmed and in upper case, as leadingTrimmedUpper returns it.
bool isElseBranchLine(const QString &upperTrimmed)
{
    return upperTrimmed.startsWith(QLatin1String("ELSIF")) || upperTrimmed.startsWith(QLatin1String("ELSE"));
}

// The part of an IF or CASE that holds a given row. For the statements directly after THEN there
// is no clause node, so the IF node itself stands for that branch with clause false; found tells
// whether the row lies in any branch.
struct Branch
{
    TSNode node;
    bool clause = false;
    bool found = false;
};

// Rows count from 0 and both ends are included, so a node that ends on the row where the next
// begins holds that row too. The branch searches then take the first one in text order.
bool rowsHold(TSNode node, uint32_t row)
{
    return ts_node_start_point(node).row <= row && row <= ts_node_end_point(node).row;
}

Branch findIfBranchAt(TSNode ifNode, uint32_t row)
{
    // Clauses are tried before the IF itself, because the IF's rows also cover those of its ELSIF
    // and ELSE parts; asking it first would give the THEN branch for each of them.
    for (TSNode c : childrenOf(ifNode)) {
        if ((typeIs(c, "elseif_clause") || typeIs(c, "else_clause")) && rowsHold(c, row))
            return {c, true, true};
    }
    if (rowsHold(ifNode, row))
        return {ifNode, false, true};
    return {ifNode, false, false};
}

Branch findCaseBranchAt(TSNode caseNode, uint32_t row)
{
    for (TSNode c : childrenOf(caseNode)) {
        if ((typeIs(c, "case_element") || typeIs(c, "else_case")) && rowsHold(c, row))
            return {c, true, true};
    }
    // Unlike in an IF, a row outside the elements, such as that of the CASE header, belongs to no
    // branch.
    return {caseNode, false, false};
}

// The node itself counts as enclosing. The loop stops at the first match, so the innermost one is
// returned, or a null node once the climb passes the root.
TSNode enclosing(TSNode node, const char *type)
{
    for (; !ts_node_is_null(node); node = ts_node_parent(node)) {
        if (typeIs(node, type))
            return node;
    }
    return node;
}

// Looks at direct children only: a statement inside a nested block is represented by that block.
// The result is a null node for a branch without statements.
TSNode lastStatementChild(TSNode node)
{
    TSNode last;
    std::memset(&last, 0, sizeof last);
    for (TSNode c : childrenOf(node)) {
        if (typeIn(c, kStepStatements))
            last = c;
    }
    return last;
}

// Whether a step over lines line..lastLine leaves its branch: the lines lie within the
// branch's last statement, or the next code line closes the block or opens another branch.
bool leavesBranch(TSNode last, int line, int lastLine, bool endNextBeforeEnd, bool otherBranch)
{
    if (!ts_node_is_null(last)) {
        const int first = int(ts_node_start_point(last).row) + 1;
        const int end = int(ts_node_end_point(last).row) + 1;
        if (line >= first && line <= end && lastLine >= first && lastLine <= end)
            return true;
    }
    return endNextBeforeEnd || otherBranch;
}

} // namespace

// A failure to make the parser or set its language is only logged, and the object stays usable:
// without a parser, parseDocument returns false and the tree stays null, which the queries that
// need one check first.
TreeSitterParser::TreeSitterParser(int documentKind, QObject *parent)
    : QObject(parent), documentKind(documentKind)
{
    snippets = new StSnippetLibrary;
    parser = ts_parser_new();
    if (!parser) {
        qDebug() << "Failed to create parser";
    } else {
        language = tree_sitter_structured_text();
        if (!language)
            qDebug() << "Failed to load ST language";
        else if (!ts_parser_set_language(parser, language))
            qDebug() << "Failed to set language";
    }
    loadFormats();
}

// The tree, the parser, the snippet library and the breakpoint entries belong to this object. The
// tree is its own copy, so deleting it leaves the one kept among the recent parses valid.
TreeSitterParser::~TreeSitterParser()
{
    if (tree)
        ts_tree_delete(tree);
    if (parser)
        ts_parser_delete(parser);
    delete snippets;
    qDeleteAll(m_breakpoints);
}

// The position of a key in the list is the index of its colour below, so keys and colours must be
// changed together. Identifiers and variables share the first colour, strings and numbers the
// fourth.
void TreeSitterParser::loadFormats()
{
    const char *const keys[] = {"STEDIT_VAR_IDENTIFIER_TEXT_COLOR", "STEDIT_SYNTAX_KEYWORD_COLOR",
                                "STEDIT_SYNTAX_TYPE_COLOR", "STEDIT_SYNTAX_LITERAL_EMPHASIS_COLOR",
                                "STEDIT_SYNTAX_COMMENT_COLOR", "STEDIT_SYNTAX_OPERATOR_COLOR",
                                "STEDIT_SYNTAX_FUNCTION_COLOR"};
    QColor colors[7];
    for (int i = 0; i < 7; ++i) {
        const QVariant v = Global::instance()->params.value(QString::fromLatin1(keys[i]));
        // A parameter that is absent or cannot be turned into a colour yields an invalid QColor
        // instead of stopping the load.
        colors[i] = v.canConvert<QColor>() ? v.value<QColor>() : QColor();
    }
    auto set = [](QTextCharFormat &f, const QColor &c, bool bold, bool italic = false) {
        f.setForeground(QBrush(c, Qt::SolidPattern));
        if (bold)
            f.setFontWeight(75);
        if (italic)
            f.setFontItalic(true);
    };
    set(identifierFormat, colors[0], false);
    set(variableFormat, colors[0], false);
    set(keywordFormat, colors[1], true);
    set(typeFormat, colors[2], true);
    set(stringFormat, colors[3], false);
    set(numberFormat, colors[3], false);
    set(commentFormat, colors[4], false, true);
    set(operatorFormat, colors[5], true);
    set(functionFormat, colors[6], true);
}

// The order of this list is a contract with callers that pick formats by position, and it differs
// from the order in which loadFormats sets them.
QList<QTextCharFormat> TreeSitterParser::formats() const
{
    return {keywordFormat,  typeFormat,       stringFormat,   numberFormat,  commentFormat,
            operatorFormat, identifierFormat, functionFormat, variableFormat};
}

namespace {

// A text parsed from a kept one's tree: the kept one's diagnostics (a clean text's: the keywords
// named as variables alone) and the edit between the two; whether the edit leaves every byte
// outside it the token it was (no comment, text, or line's end written or taken away).
struct Reparse
{
    QList<SyntaxDiagnostic> diagnostics;
    TSInputEdit edit{};
    bool local = false;
};

// Looks at the bytes removed from the old text and at those put into the new one, since either can
// open or close a comment, a literal or a line. Changing 10 to 12 passes; typing a quote or
// joining two lines does not.
bool lexicallyLocal(const QByteArray &before, const QByteArray &after, const TSInputEdit &edit)
{
    const auto plain = [](const QByteArray &text, uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to && i < uint32_t(text.size()); ++i) {
            // strchr also finds the terminator of its list, so a zero byte in the text counts as
            // not plain, which leads to the full walk.
            if (std::strchr("()*/'\"$\n\r", text.at(int(i))))
                return false;
        }
        return true;
    };
    return plain(before, edit.start_byte, edit.old_end_byte) && plain(after, edit.start_byte, edit.new_end_byte);
}

// One text parsed on this thread, with what follows from it alone.
struct ParsedText
{
    // The key of the entry: it is compared as a whole, so a text that differs by one blank is
    // another entry.
    QString text;
    QByteArray utf8;
    // Owned by RecentParses, which deletes it on eviction and at the end of the thread. Copying
    // this struct copies the pointer and not the tree, so just one kept entry may hold it.
    TSTree *tree = nullptr;
    QList<SyntaxDiagnostic> diagnostics;
    QList<QPair<int, int>> foldRanges;
    // Remembers that the diagnostics are the one general entry for the whole text, so that a hit
    // in the store logs the same line as the first parse did.
    bool wholeTextError = false;
    // Walks of the tree, made when first asked.
    std::shared_ptr<QList<QPair<QString, QString>>> declarations;
    std::shared_ptr<QStringList> calls;
};

// The last few texts parsed on this thread: an AI write's repair, the build's call scan and
// syntax check and the declaration panel parse the same texts in turn, and an edit of one of
// them is parsed from its tree.
class RecentParses
{
public:
    // The store is thread-local, so this runs when its thread ends.
    ~RecentParses()
    {
        for (ParsedText &entry : m_entries)
            ts_tree_delete(entry.tree);
    }

    // The kept parse of the text, left in its place.
    ParsedText *peek(const QString &text)
    {
        for (ParsedText &entry : m_entries) {
            if (entry.text == text)
                return &entry;
        }
        return nullptr;
    }

    const ParsedText *find(const QString &text)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->text == text) {
                // Brings the hit to the front and moves those before it back by one: finding C in
                // A, B, C leaves C, A, B. Since keep evicts from the back, the text unused for
                // longest goes first.
                std::rotate(m_entries.begin(), it, it + 1);
                return &m_entries.front();
            }
        }
        return nullptr;
    }

    // The new text parsed from the closest clean tree with the one span that differs edited
    // in: a small change (an AI replacement, a keystroke) then costs the changed part. The
    // result is kept only when clean: error recovery may read a broken text otherwise than a
    // fresh parse would, a clean text has one reading. Null: parse afresh.
    TSTree *reparsed(TSParser *parser, const QByteArray &next, Reparse *reparse) const
    {
        const ParsedText *base = nullptr;
        std::optional<TextChange> change;
        // A base is used only when at most a quarter of the new text's size changed. For 400 bytes
        // the limit starts at 101, so up to 100 changed bytes pass; each better candidate then
        // lowers it.
        int leastChanged = next.size() / 4 + 1;
        for (const ParsedText &entry : m_entries) {
            // Kept texts with errors stay in the store for find, but are no base for an
            // incremental parse.
            if (ts_node_has_error(ts_tree_root_node(entry.tree)))
                continue;
            TextChange candidate(entry.utf8, next);
            if (candidate.changedBytes() < leastChanged) {
                leastChanged = candidate.changedBytes();
                base = &entry;
                change = candidate;
            }
        }
        if (!base)
            return nullptr;
        TSInputEdit edit{};
        if (!change->edit(&edit)) {
            qWarning() << "The edit of the kept text does not fit it; the text is parsed afresh";
            return nullptr;
        }
        // The edit shifts positions inside the tree it is applied to, so it goes to a copy; the
        // kept tree must go on matching its own text.
        TSTree *edited = ts_tree_copy(base->tree);
        ts_tree_edit(edited, &edit);
        // The edited tree tells the parser which parts it may reuse. It must describe the old text
        // with the edit applied, while the bytes passed are those of the new text.
        TSTree *parsed = ts_parser_parse_string(parser, edited, next.constData(), uint32_t(next.size()));
        if (parsed && ts_node_has_error(ts_tree_root_node(parsed))) {
            ts_tree_delete(parsed);
            parsed = nullptr;
        }
        ts_tree_delete(edited);
        // Written only on success, so the caller may read *reparse only when a tree came back.
        if (parsed)
            *reparse = {base->diagnostics, edit, lexicallyLocal(base->utf8, next, edit)};
        return parsed;
    }

    // Takes over the entry's tree. The last entry's tree is deleted by hand before it is popped,
    // because ParsedText has no destructor that would do so.
    void keep(ParsedText entry)
    {
        if (m_entries.size() == kKept) {
            ts_tree_delete(m_entries.back().tree);
            m_entries.pop_back();
        }
        m_entries.insert(m_entries.begin(), std::move(entry));
    }

private:
    static constexpr size_t kKept = 3;

    std::vector<ParsedText> m_entries;
};

RecentParses &recentParses()
{
    // One store per thread, so entries need no lock and a parser object on another thread has its
    // own.
    thread_local RecentParses recent;
    return recent;
}

} // namespace

// Replaces all that was known of the previous text and returns true only when no diagnostic was
// found. Keyword names are collected before syntax errors, so they come first in the list. Both
// signals are emitted on a hit in the store as well, but not when there is no parser or no tree.
bool TreeSitterParser::parseDocument(const QString &newText)
{
    text = newText;
    m_diagnostics.clear();
    m_foldRanges.clear();
    if (!parser) {
        qDebug() << "Parser not initialized";
        return false;
    }
    if (tree) {
        ts_tree_delete(tree);
        tree = nullptr;
    }
    // Must be renewed before anything reads the tree: node offsets are offsets into these bytes,
    // and nodeText cuts from them.
    utf8 = text.toUtf8();
    // The tree and its diagnostics follow from the text alone: a text parsed lately on this
    // thread is not parsed again.
    RecentParses &recent = recentParses();
    if (const ParsedText *known = recent.find(text)) {
        // The member gets a tree of its own that can be deleted at the next parse. Tree-sitter
        // trees share their nodes by reference count, so the copy costs little.
        tree = ts_tree_copy(known->tree);
        m_diagnostics = known->diagnostics;
        m_foldRanges = known->foldRanges;
        if (known->wholeTextError)
            qDebug() << "Syntax error in parsed document";
    } else {
        Reparse reparse;
        tree = recent.reparsed(parser, utf8, &reparse);
        const bool edited = tree != nullptr;
        if (!tree)
            tree = ts_parser_parse_string(parser, nullptr, utf8.constData(), uint32_t(utf8.size()));
        if (!tree) {
            qDebug() << "Failed to parse document";
            return false;
        }
        bool wholeTextError = false;
        TSNode root = ts_tree_root_node(tree);
        // Only an edit that leaves the surrounding tokens alone may carry over the old findings.
        // After any other one, as after a fresh parse, the full byte range is walked.
        if (edited && reparse.local)
            collectKeywordNamesAfterEdit(root, reparse.diagnostics, reparse.edit);
        else
            collectKeywordNames(root, 0, std::numeric_limits<uint32_t>::max());
        if (ts_node_has_error(root)) {
            collectSyntaxDiagnostics(root);
            // Reached when the tree holds an error but nothing has been listed, for instance
            // because the finding was suppressed. It makes sure that a tree with an error gives at
            // least one diagnostic and that the function then returns false.
            if (m_diagnostics.isEmpty()) {
                m_diagnostics.append({1, 1, int(text.size()), QStringLiteral("Syntax error detected"),
                                      QStringLiteral("error")});
                qDebug() << "Syntax error in parsed document";
                wholeTextError = true;
            }
        }
        rebuildFoldRanges();
        // A second copy goes into the store, since this object and the store each delete their
        // own. The two null pointers are the lists that variableDeclarations and calledNames fill
        // when first asked.
        recent.keep({text, utf8, ts_tree_copy(tree), m_diagnostics, m_foldRanges, wholeTextError, nullptr, nullptr});
    }
    emit parseCompleted();
    emit diagnosticsChanged();
    return m_diagnostics.isEmpty();
}

// Lines count from 1, and a number outside the text gives an empty string. The carriage return is
// removed so that messages and comparisons do not see it.
QString TreeSitterParser::lineOfText(int line) const
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (line < 1 || line > lines.size())
        return QString();
    QString l = lines.at(line - 1);
    l.remove(QLatin1Char('\r'));
    return l;
}

// The end is limited to the size of the bytes, and a node without width, such as a missing token,
// gives an empty string.
QString TreeSitterParser::nodeText(TSNode node) const
{
    const uint32_t start = ts_node_start_byte(node);
    const uint32_t end = qMin<uint32_t>(ts_node_end_byte(node), uint32_t(utf8.size()));
    if (start >= end)
        return QString();
    return QString::fromUtf8(utf8.constData() + start, int(end - start));
}

// A keyword written where a declaration names a variable is refused there, as the compiler does.
// Declarations stand only in a POU's sections, so the walk enters no statement: its cost follows
// the declarations and the count of top-level nodes, not the whole tree of a long body.
void TreeSitterParser::collectKeywordNames(TSNode top, uint32_t from, uint32_t to)
{
    static const char *const kKeywordName[] = {"keyword_name"};
    static const char *const kDeclaration[] = {"variable_declaration"};
    static const char *const kNamesPart[] = {"identifier", "keyword_name", ",", "ERROR"};
    static const SymbolSet keywordNames(kKeywordName);
    static const SymbolSet declarations(kDeclaration);
    static const SymbolSet namesPart(kNamesPart);
    static const SymbolSet holders(kDeclarationHolders);
    const auto report = [&](TSNode node) {
        if (!keywordNames.holds(node))
            return;
        // The column and the length are in bytes, as tree-sitter gives them; characterColumn turns
        // such a column into one of the line's characters.
        const TSPoint start = ts_node_start_point(node);
        m_diagnostics.append({int(start.row) + 1, int(start.column) + 1,
                              int(ts_node_end_byte(node) - ts_node_start_byte(node)), keywordAsNameMessage(nodeText(node)),
                              QStringLiteral("error")});
    };
    // Variable declarations are on the list of holders but are left out here, because their
    // children are read by a stricter rule below.
    const auto enter = [](TSNode node) { return holders.holds(node) && !declarations.holds(node); };
    // Iterative, so that deeply nested text cannot exhaust the stack; one cursor for every step:
    // its allocation would cost each declaration its time. Declarations stand only in a POU's
    // sections: the walk enters no statement, and a declaration's names come first, its type and
    // initial value, most of its nodes, holding none.
    TSTreeCursor cursor = ts_tree_cursor_new(top);
    std::vector<TSNode> open{top};
    while (!open.empty()) {
        const TSNode node = open.back();
        open.pop_back();
        if (ts_node_end_byte(node) < from || ts_node_start_byte(node) > to)
            continue;
        report(node);
        const bool declaration = declarations.holds(node);
        if (!declaration && !enter(node))
            continue;
        ts_tree_cursor_reset(&cursor, node);
        // Remembers where this node's children begin on the stack, so that only they are turned
        // round afterwards.
        const size_t children = open.size();
        // The first child that reaches the range; a declaration's all.
        bool more = declaration ? ts_tree_cursor_goto_first_child(&cursor)
                                : ts_tree_cursor_goto_first_child_for_byte(&cursor, from > 0 ? from - 1 : 0) >= 0;
        for (; more; more = ts_tree_cursor_goto_next_sibling(&cursor)) {
            const TSNode child = ts_tree_cursor_current_node(&cursor);
            // In a declaration the first child that is no part of the name list, such as the
            // colon, ends the loop, so the type and the initial value are not read.
            if ((declaration && !namesPart.holds(child)) || ts_node_start_byte(child) > to)
                break;
            // Names are mostly leaves, so they are reported at once without a trip over the stack.
            // A child with children of its own, such as an ERROR, is pushed and walked like any
            // other node.
            if (declaration && ts_node_child_count(child) == 0)
                report(child);
            else
                open.push_back(child);
        }
        // Taken in the text's order.
        std::reverse(open.begin() + qptrdiff(children), open.end());
    }
    ts_tree_cursor_delete(&cursor);
}

namespace {

// Strictly before: equal points give false, and the callers use this to decide what happens to
// ranges that merely touch.
bool before(TSPoint a, TSPoint b)
{
    return a.row < b.row || (a.row == b.row && a.column < b.column);
}

// A point of the text before an edit, where it lies in the text after: past the edit's old end.
TSPoint movedPast(TSPoint p, const TSInputEdit &edit)
{
    // On the row where the edit ended, the column shifts too; on later rows only the row does.
    // With the old end at row 3, column 10 and the new one at row 5, column 4, the point 3,15
    // becomes 5,9 and the point 7,2 becomes 9,2.
    if (p.row == edit.old_end_point.row)
        return {edit.new_end_point.row, p.column - edit.old_end_point.column + edit.new_end_point.column};
    // The arithmetic is unsigned, but adding before subtracting and wrapping modulo 2^32 still
    // give the right row when lines were removed.
    return {p.row + edit.new_end_point.row - edit.old_end_point.row, p.column};
}

} // namespace

void TreeSitterParser::collectKeywordNamesAfterEdit(TSNode top, const QList<SyntaxDiagnostic> &kept,
                                                    const TSInputEdit &edit)
{
    // Every byte outside the edit stays the token it was, in a clean text on both sides: a
    // keyword stands as a name there as it did, and only the edit's own span is walked.
    const std::vector<TSRange> walked{{edit.start_point, edit.new_end_point, edit.start_byte, edit.new_end_byte}};
    for (const SyntaxDiagnostic &d : kept) {
        TSPoint start{uint32_t(d.line - 1), uint32_t(d.column - 1)};
        // A finding is one keyword on one line, so its end is its start plus its length in the
        // same row.
        TSPoint end{start.row, start.column + uint32_t(d.length)};
        // Three cases: a finding that ends at or before the edit stays where it is, one that
        // reaches into the replaced span is dropped, and one behind it is moved.
        if (before(edit.start_point, end)) {
            if (before(start, edit.old_end_point))
                continue;
            start = movedPast(start, edit);
            end = movedPast(end, edit);
        }
        // One the walk meets again is the walk's.
        const bool met = std::any_of(walked.begin(), walked.end(), [&](const TSRange &r) {
            return !before(r.end_point, start) && !before(end, r.start_point);
        });
        if (!met)
            m_diagnostics.append({int(start.row) + 1, int(start.column) + 1, d.length, d.message, d.severity});
    }
    for (const TSRange &r : walked)
        collectKeywordNames(top, r.start_byte, r.end_byte);
    // In the text's order, once each: the walked ranges may overlap.
    const auto at = [](const SyntaxDiagnostic &d) { return std::make_pair(d.line, d.column); };
    std::sort(m_diagnostics.begin(), m_diagnostics.end(),
              [&](const SyntaxDiagnostic &a, const SyntaxDiagnostic &b) { return at(a) < at(b); });
    m_diagnostics.erase(std::unique(m_diagnostics.begin(), m_diagnostics.end(),
                                    [&](const SyntaxDiagnostic &a, const SyntaxDiagnostic &b) { return at(a) == at(b); }),
                        m_diagnostics.end());
}

// Turns the error and missing nodes of the tree into diagnostics in text order. Subtrees without
// an error are not entered, so the cost follows the faulty parts. An END_ keyword that lacks its
// ';' is sought first, since a message that names it tells more than a general syntax error.
void TreeSitterParser::collectSyntaxDiagnostics(TSNode top)
{
    // Iterative, so that deeply nested text cannot exhaust the stack. Each node travels with
    // its parent: the runtime's parent lookup can name a zero-width node's left neighbour.
    std::vector<std::pair<TSNode, TSNode>> stack{{top, TSNode{}}};
    while (!stack.empty()) {
        const TSNode node = stack.back().first;
        const TSNode parent = stack.back().second;
        stack.pop_back();
        if (ts_node_is_null(node) || !ts_node_has_error(node))
            continue;
        const std::vector<TSNode> children = childrenOf(node);
        const bool isError = typeIs(node, "ERROR");
        const bool missing = ts_node_is_missing(node);
        bool childError = false;
        for (TSNode c : children)
            childError = childError || ts_node_has_error(c);
        // Only the innermost error is reported: an ERROR that holds another faulty node leaves the
        // message to that one, so one mistake does not show up at each level.
        if ((isError || missing) && !childError) {
            const TSPoint start = ts_node_start_point(node);
            const uint32_t startByte = ts_node_start_byte(node);
            const uint32_t endByte = ts_node_end_byte(node);
            SyntaxDiagnostic d;
            d.line = int(start.row) + 1;
            d.column = int(start.column) + 1;
            d.length = endByte > startByte ? int(endByte - startByte) : 1;
            d.severity = QStringLiteral("error");
            const QString type = QString::fromUtf8(ts_node_type(node));
            if (missing) {
                TSNode end;
                std::memset(&end, 0, sizeof end);
                // A missing ';' is placed where the parser gave up, which may be lines below the
                // block. Naming the END_ keyword of the parent puts the message on the line that
                // needs the change.
                if (type == QLatin1String(";") && !ts_node_is_null(parent) && typeIn(parent, kBlockStatements))
                    end = lastEndKeywordChild(parent);
                if (!ts_node_is_null(end)) {
                    const TSPoint p = ts_node_start_point(end);
                    d.line = int(p.row) + 1;
                    d.column = int(p.column) + 1;
                    const int len = int(ts_node_end_byte(end) - ts_node_start_byte(end));
                    d.length = len < 2 ? 1 : len;
                    d.message = missingSemicolonMessage(QString::fromUtf8(ts_node_type(end)), lineOfText(d.line));
                } else {
                    // Both values go into one arg call, so a "%2" inside the source line is not
                    // taken for a place to fill.
                    d.message = QStringLiteral("Missing '%1' in: %2").arg(type, shortenLine(lineOfText(d.line), 120));
                }
            } else {
                QString keyword;
                int at = -1;
                int len = 0;
                // First the start of the error: when it opens, after blanks and comments, with an
                // END_ keyword that no ';' follows, that keyword is the place to report.
                const int p = skipBlanksAndComments(utf8, int(startByte));
                len = matchEndKeyword(utf8, p, &keyword);
                if (len > 0) {
                    const int next = skipBlanksAndComments(utf8, p + len);
                    if (next >= utf8.size() || utf8.at(next) != ';')
                        at = p;
                }
                // Otherwise the bytes of the error are searched for the first such keyword.
                // Literals and comments are jumped over, so an END_IF written in them does not
                // count. Each turn moves i forward or breaks off, which ends the loop.
                for (int i = int(startByte); at < 0 && i < int(endByte) && i < utf8.size();) {
                    const int q = skipQuotedLiteral(utf8, i);
                    if (q != i) {
                        i = q;
                        continue;
                    }
                    const int s = skipBlanksAndComments(utf8, i);
                    if (s != i) {
                        i = s;
                        continue;
                    }
                    len = matchEndKeyword(utf8, i, &keyword);
                    if (len > 0) {
                        const int next = skipBlanksAndComments(utf8, i + len);
                        if (next >= utf8.size() || utf8.at(next) != ';') {
                            at = i;
                            break;
                        }
                        // This keyword has its ';', so the search goes on behind it.
                        i = next + 1;
                        continue;
                    }
                    ++i;
                }
                if (at >= 0) {
                    const int lastFeed = at > 0 ? utf8.lastIndexOf('\n', at - 1) : -1;
                    d.line = 1 + int(utf8.left(at).count('\n'));
                    d.column = at - lastFeed;
                    d.length = len;
                    d.message = missingSemicolonMessage(keyword, lineOfText(d.line));
                } else {
                    const QString l = lineOfText(d.line);
                    d.message = QStringLiteral("Syntax error near \"%1\" in: %2")
                                    .arg(nearTokenText(l, d.column, nodeText(node)), shortenLine(l, 120));
                }
            }
            // The filter runs last because it needs the final line, column and length, which the
            // branches above may have moved from the node to a keyword.
            if (!isSuppressedArrayError(d))
                m_diagnostics.append(d);
        }
        // Pushed from the back so that the first child is handled first. The parent goes along for
        // the check of a missing ';'.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, node});
    }
}

// Decides from the text of the line whether an error at an array or an indexed pointer is left out
// of the list. The column is turned into a 0-based start and the width is at least 1, so the tests
// below compare half-open ranges.
bool TreeSitterParser::isSuppressedArrayError(const SyntaxDiagnostic &d) const
{
    const QString l = lineOfText(d.line);
    if (l.isEmpty())
        return false;
    const int c = d.column < 2 ? 0 : d.column - 1;
    const int w = d.length < 2 ? 1 : d.length;
    static const QRegularExpression array(QStringLiteral("\\bARRAY\\s*\\["), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pointerIndex(QStringLiteral("\\b\\w+\\s*\\^\\s*\\[.*\\]"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pointerOpen(QStringLiteral("\\b\\w+\\s*\\^\\s*\\["));
    QRegularExpressionMatch m = array.match(l);
    if (m.hasMatch()) {
        const int s = m.capturedStart();
        const int e = m.capturedEnd();
        // With OF on the line, errors that overlap the stretch from ARRAY to the end of OF are
        // left out. In a : ARRAY[1..3] OF INT; that stretch is 4 to 18: an error in column 11 is
        // suppressed, one in column 20 is kept.
        const int o = l.indexOf(QLatin1String("OF"), e, Qt::CaseInsensitive);
        if (o >= 0)
            return c < o + 2 && s < c + w;
        return c < e + 100 && s < c + w;
    }
    // For a complete indexed pointer, such as p^[3], the position is not compared: any error on
    // that line is left out.
    if (pointerIndex.match(l).hasMatch())
        return true;
    m = pointerOpen.match(l);
    if (m.hasMatch()) {
        // When the bracket is not closed on the line, only errors that overlap the stretch from
        // the caret to the opening bracket are left out.
        const int h = l.indexOf(QLatin1Char('^'), m.capturedStart());
        int k = l.indexOf(QLatin1Char('['), h + 1);
        if (k < 0)
            k = h;
        return c < k + 1 && h < c + w;
    }
    return false;
}

// Collects the byte offsets where a ';' belongs, according to the tree: right after the END_
// keyword, or at the missing node when the block has none. A missing ';' outside the block
// statements is not taken up. Offsets already in the list are not added twice.
void TreeSitterParser::collectMissingSemicolonOffsets(TSNode top, QList<int> &offsets) const
{
    std::vector<std::pair<TSNode, TSNode>> stack{{top, TSNode{}}};
    while (!stack.empty()) {
        const TSNode node = stack.back().first;
        const TSNode parent = stack.back().second;
        stack.pop_back();
        if (ts_node_is_null(node))
            continue;
        if (ts_node_is_missing(node) && typeIs(node, ";")) {
            if (!ts_node_is_null(parent) && typeIn(parent, kBlockStatements)) {
                TSNode end = lastEndKeywordChild(parent);
                const int offset = int(ts_node_is_null(end) ? ts_node_start_byte(node) : ts_node_end_byte(end));
                if (!offsets.contains(offset))
                    offsets.append(offset);
            }
        }
        const std::vector<TSNode> children = childrenOf(node);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, node});
    }
}

// Returns the text with a ';' put after each block end that lacks one. It works through
// parseDocument, so the call replaces this object's text, tree and diagnostics and emits the parse
// signals. Empty input returns at once and leaves all of that alone.
QString TreeSitterParser::insertMissingSemicolons(const QString &input)
{
    if (input.isEmpty())
        return input;
    QString current = input;
    // A repaired text may parse differently and show further places, so it is parsed once more; a
    // pass that finds nothing ends the work early.
    for (int pass = 0; pass < 2; ++pass) {
        parseDocument(current);
        if (!tree)
            return current;
        QList<int> offsets;
        // A missing node counts as an error of its ancestors: a tree without one has none to find.
        if (ts_node_has_error(ts_tree_root_node(tree)))
            collectMissingSemicolonOffsets(ts_tree_root_node(tree), offsets);
        // Adds to the tree's offsets what the text alone shows: each END_ keyword outside literals
        // and comments whose next token is not ';'. Both sources use the byte after the keyword,
        // so the check for an existing offset keeps a place found twice from getting two
        // semicolons.
        for (int i = 0; i < utf8.size();) {
            const int q = skipQuotedLiteral(utf8, i);
            if (q != i) {
                i = q;
                continue;
            }
            const int s = skipBlanksAndComments(utf8, i);
            if (s != i) {
                i = s;
                continue;
            }
            QString keyword;
            const int len = matchEndKeyword(utf8, i, &keyword);
            if (len == 0) {
                ++i;
                continue;
            }
            const int next = skipBlanksAndComments(utf8, i + len);
            if (next >= utf8.size() || utf8.at(next) != ';') {
                if (!offsets.contains(i + len))
                    offsets.append(i + len);
            }
            i += len;
        }
        if (offsets.isEmpty())
            return current;
        // Inserting from the back keeps the smaller offsets valid. For 6 and 20, writing at 6
        // first would move the second place to 21.
        std::sort(offsets.begin(), offsets.end(), std::greater<int>());
        QByteArray bytes = utf8;
        for (int offset : offsets) {
            if (offset <= bytes.size())
                bytes.insert(offset, ';');
        }
        const QString result = QString::fromUtf8(bytes.constData(), bytes.size());
        if (result == current)
            return result;
        current = result;
    }
    return current;
}

void TreeSitterParser::rebuildFoldRanges()
{
    m_foldRanges.clear();
    // The first row whose tests all pass decides for the line. A line starting with FUNCTION_BLOCK
    // is refused by the FUNCTION row through `excludes` and so reaches its own row.
    struct Opener
    {
        const char *prefix;
        const char *keyword;
        const char *needs;     // the line must contain this, or null
        const char *excludes;  // the line must not contain this, or null
        const char *closer;    // a line holding its own closer opens no range
    };
    static const Opener openers[] = {
        {"PROGRAM", "PROGRAM", nullptr, nullptr, "END_PROGRAM"},
        {"FUNCTION", "FUNCTION", nullptr, "FUNCTION_BLOCK", "END_FUNCTION"},
        {"FUNCTION_BLOCK", "FUNCTION_BLOCK", nullptr, nullptr, "END_FUNCTION_BLOCK"},
        {"IF", "IF", "THEN", nullptr, "END_IF"},
        {"CASE", "CASE", "OF", nullptr, "END_CASE"},
        {"FOR", "FOR", "DO", nullptr, "END_FOR"},
        {"WHILE", "WHILE", "DO", nullptr, "END_WHILE"},
        {"REPEAT", "REPEAT", nullptr, nullptr, "END_REPEAT"},
        {"VAR", "VAR", nullptr, "END_VAR", "END_VAR"},
        {"TYPE", "TYPE", nullptr, "END_TYPE", "END_TYPE"},
    };
    // Prefixes overlap here as well: END_FUNCTION would also fit END_FUNCTION_BLOCK, so that row
    // excludes lines with BLOCK in them.
    struct Closer
    {
        const char *prefix;
        const char *expected;  // null: the line changes nothing
        const char *excludes;
    };
    static const Closer closers[] = {
        {"END_PROGRAM", "PROGRAM", nullptr},     {"END_FUNCTION", "FUNCTION", "BLOCK"},
        {"END_FUNCTION_BLOCK", "FUNCTION_BLOCK", nullptr}, {"END_IF", "IF", nullptr},
        {"END_CASE", "CASE", nullptr},           {"END_FOR", "FOR", nullptr},
        {"END_WHILE", "WHILE", nullptr},         {"UNTIL", nullptr, nullptr},
        {"END_REPEAT", "REPEAT", nullptr},       {"END_VAR", "VAR", nullptr},
        {"END_TYPE", "TYPE", nullptr},
    };
    QList<QPair<int, QString>> stack;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString t = lines.at(n).trimmed().toUpper();
        for (const Opener &o : openers) {
            if (!t.startsWith(QLatin1String(o.prefix)))
                continue;
            if (o.needs && !t.contains(QLatin1String(o.needs)))
                continue;
            if (o.excludes && t.contains(QLatin1String(o.excludes)))
                continue;
            // A block that closes on its own line (IF a THEN b := 1; END_IF;) folds nothing
            // and must not take the closer of an enclosing block.
            if (!containsWholeWord(t, QLatin1String(o.closer)))
                stack.append({n + 1, QString::fromLatin1(o.keyword)});
            break;
        }
        for (const Closer &c : closers) {
            if (!t.startsWith(QLatin1String(c.prefix)) || (c.excludes && t.contains(QLatin1String(c.excludes))))
                continue;
            // Only the innermost open block can be closed. A closer of another kind leaves the
            // stack as it is and makes no range.
            if (c.expected && !stack.isEmpty() && stack.last().second == QLatin1String(c.expected))
                m_foldRanges.append({stack.takeLast().first, n + 1});
            break;
        }
    }
}

// The precondition of nodeAtLine. A text with n line feeds has n + 1 lines, so the line after a
// final feed is still inside.
bool TreeSitterParser::lineInText(int line) const
{
    return tree && !text.isEmpty() && line >= 1 && line <= text.count(QLatin1Char('\n')) + 1;
}

// Finds the smallest node at the first character of the line that is no blank. That is often a
// single token, which is why callers climb through the parents to the statement they want. The
// caller must have checked the line with lineInText.
TSNode TreeSitterParser::nodeAtLine(int line) const
{
    const QString l = text.split(QLatin1Char('\n')).value(line - 1);
    int n = 0;
    while (n < l.size() && l.at(n).isSpace())
        ++n;
    const TSPoint p{uint32_t(line - 1), uint32_t(n)};
    return ts_node_descendant_for_point_range(ts_tree_root_node(tree), p, p);
}

QPair<int, int> TreeSitterParser::statementRangeAt(int line) const
{
    static const char *const types[] = {"assignment_statement", "call_statement", "if_statement",
                                        "case_statement",       "for_statement",  "while_statement",
                                        "repeat_statement"};
    if (!lineInText(line))
        return {-1, -1};
    // Climbs from the token, so the innermost statement wins: on a line inside an IF the result is
    // the range of the assignment there, and on the line of the IF itself that of the whole block.
    for (TSNode node = nodeAtLine(line); !ts_node_is_null(node); node = ts_node_parent(node)) {
        if (typeIn(node, types))
            return {int(ts_node_start_point(node).row) + 1, int(ts_node_end_point(node).row) + 1};
    }
    return {-1, -1};
}

QString TreeSitterParser::statementKindAt(int line) const
{
    if (!lineInText(line))
        return QString();
    for (TSNode node = nodeAtLine(line); !ts_node_is_null(node); node = ts_node_parent(node)) {
        // Tested on the way up before the statement types. A comment inside a block is therefore a
        // comment and not the kind of the block around it.
        if (typeIs(node, "inline_comment") || typeIs(node, "block_comment"))
            return QStringLiteral("comment");
        if (typeIn(node, kStepStatements))
            return QString::fromUtf8(ts_node_type(node));
    }
    return QString();
}

// Finds the loop around a line, counted outwards from 0 for the innermost. Each output pointer may
// be null, and those given are reset first, so after a false result they hold -1 and an empty
// string.
bool TreeSitterParser::enclosingLoopAt(int line, int *firstLine, int *lastLine, QString *kind, int outward) const
{
    static const char *const loops[] = {"for_statement", "while_statement", "repeat_statement"};
    if (firstLine)
        *firstLine = -1;
    if (lastLine)
        *lastLine = -1;
    if (kind)
        kind->clear();
    if (!lineInText(line))
        return false;
    for (TSNode node = nodeAtLine(line); !ts_node_is_null(node); node = ts_node_parent(node)) {
        // The count goes down only at a loop, because && stops before it for other nodes. With
        // outward 1 the innermost loop brings it to 0 and the next one out is returned.
        if (typeIn(node, loops) && outward-- == 0) {
            if (firstLine)
                *firstLine = int(ts_node_start_point(node).row) + 1;
            if (lastLine)
                *lastLine = int(ts_node_end_point(node).row) + 1;
            if (kind)
                *kind = QString::fromUtf8(ts_node_type(node));
            return true;
        }
    }
    return false;
}

// The common start of the step functions: clears *target to -1, so that it is defined on each
// early return, and finds the innermost statement of the wanted type around the line.
TSNode TreeSitterParser::stepStart(int line, int otherLine, const char *type, int *target) const
{
    if (target)
        *target = -1;
    if (!lineInText(line) || otherLine < 1)
        return TSNode{};
    return enclosing(nodeAtLine(line), type);
}

// Searches upwards from the last row of the node, so the closing line of the node itself is met
// before those of blocks nested in it. The keyword must begin its line; otherwise the result is
// -1.
int TreeSitterParser::findEndLine(TSNode node, const char *keyword) const
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int from = qMin(int(ts_node_end_point(node).row), lines.size() - 1);
    for (int r = from; r >= int(ts_node_start_point(node).row); --r) {
        if (leadingTrimmedUpper(lines.at(r)).startsWith(QLatin1String(keyword)))
            return r + 1;
    }
    return -1;
}

// The given line itself may be the answer. Past the last code line the result is the number of
// lines plus one, which callers recognise by comparing it with the line count.
int TreeSitterParser::nextCodeLine(int line) const
{
    if (line < 1)
        return line;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = line; n <= lines.size(); ++n) {
        if (isCodeLine(lines.at(n - 1)))
            return n;
    }
    return lines.size() + 1;
}

// Starts below the given line, which is taken to be an ELSIF or ELSE, and returns the line after
// the END_IF that closes the same IF. Nested IFs raise the depth, so their END_IF lines only lower
// it again.
int TreeSitterParser::lineAfterMatchingEndIf(int line) const
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int depth = 0;
    for (int n = line + 1; n <= lines.size(); ++n) {
        const QString t = leadingTrimmedUpper(lines.at(n - 1));
        if (!isCodeLine(t))
            continue;
        if (depth == 0 && isElseBranchLine(t))
            continue;
        if (t.startsWith(QLatin1String("IF")) && !t.startsWith(QLatin1String("IFS"))) {
            ++depth;
        } else if (t.startsWith(QLatin1String("END_IF"))) {
            if (depth > 0)
                --depth;
            else
                return n + 1;
        }
    }
    return lines.size() + 1;
}

// Finds where execution goes on after an IF has ended, starting at the line behind it. An ELSIF or
// ELSE met here belongs to an outer IF whose branch is finished, so it is jumped over as a whole;
// an END_IF is passed. With ELSE on 6, a statement on 7, END_IF on 8 and code on 9, the start 6
// gives 9.
int TreeSitterParser::continuationLineAfterIf(int line) const
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int n = line;
    while (n >= 1 && n <= lines.size()) {
        n = nextCodeLine(n);
        if (n > lines.size())
            break;
        const QString t = leadingTrimmedUpper(lines.at(n - 1));
        if (isElseBranchLine(t))
            n = lineAfterMatchingEndIf(n);
        else if (t.startsWith(QLatin1String("END_IF")))
            n = n + 1;
        else
            break;
    }
    return n;
}

// Tells whether a step over line..lastLine leaves its branch of the innermost IF and, if so, where
// to stop next. The target can be one past the last line when no code follows. On false, *target
// is -1.
bool TreeSitterParser::ifStepTarget(int line, int lastLine, int *target) const
{
    const TSNode ifNode = stepStart(line, lastLine, "if_statement", target);
    if (ts_node_is_null(ifNode))
        return false;
    const int endIf = findEndLine(ifNode, "END_IF");
    if (endIf < 1)
        return false;
    const QString current = leadingTrimmedUpper(lineOfText(line));
    // On the lines that form the IF itself there is no branch to leave, so they are refused. Only
    // the beginning of the line is compared.
    for (const char *k : {"IF", "ELSIF", "ELSE", "END_IF"}) {
        if (current.startsWith(QLatin1String(k)))
            return false;
    }
    const Branch branch = findIfBranchAt(ifNode, uint32_t(line - 1));
    if (!branch.found)
        return false;
    bool endNext = false;
    bool otherBranch = false;
    const int next = nextCodeLine(lastLine + 1);
    if (next <= text.count(QLatin1Char('\n')) + 1) {
        endNext = leadingTrimmedUpper(lineOfText(next)).startsWith(QLatin1String("END_IF"));
        const Branch b = findIfBranchAt(ifNode, uint32_t(next - 1));
        // The THEN branch is represented by the IF node, so both the node and the clause flag are
        // compared.
        otherBranch = b.found && (!ts_node_eq(b.node, branch.node) || b.clause != branch.clause);
    }
    TSNode last = lastStatementChild(branch.node);
    // When the branch ends in a nested IF, its rows say nothing about leaving; then only the next
    // code line after the step decides.
    if (!ts_node_is_null(last) && typeIs(last, "if_statement"))
        last = TSNode{};
    if (!leavesBranch(last, line, lastLine, endNext && line < endIf, otherBranch))
        return false;
    if (target)
        *target = continuationLineAfterIf(endIf + 1);
    return true;
}

// The CASE counterpart of ifStepTarget. The target is simply the line after END_CASE, without
// skipping blank lines or the ends of outer blocks.
bool TreeSitterParser::caseStepTarget(int line, int lastLine, int *target) const
{
    const TSNode caseNode = stepStart(line, lastLine, "case_statement", target);
    if (ts_node_is_null(caseNode))
        return false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int endCase = findEndLine(caseNode, "END_CASE");
    if (endCase < 1)
        return false;
    const Branch branch = findCaseBranchAt(caseNode, uint32_t(line - 1));
    if (!branch.found)
        return false;
    bool endNext = false;
    bool otherBranch = false;
    const int next = nextCodeLine(lastLine + 1);
    if (next <= lines.size()) {
        endNext = leadingTrimmedUpper(lines.at(next - 1)).startsWith(QLatin1String("END_CASE"));
        const Branch b = findCaseBranchAt(caseNode, uint32_t(next - 1));
        otherBranch = b.found && !ts_node_eq(b.node, branch.node);
    }
    TSNode last;
    std::memset(&last, 0, sizeof last);
    // Takes the statement that ends lowest in the branch; of several that end on the same row, the
    // later one.
    for (TSNode c : childrenOf(branch.node)) {
        if (typeIn(c, kStepStatements)
            && (ts_node_is_null(last) || ts_node_end_point(c).row >= ts_node_end_point(last).row))
            last = c;
    }
    if (!leavesBranch(last, line, lastLine, endNext && line < endCase, otherBranch))
        return false;
    if (target)
        *target = endCase + 1;
    return true;
}

// Gives the line where things go on after the innermost IF, whatever the position of the line in
// it. fallbackLine stands in for the END_IF line when none begins a line, and it must be at least
// 1 or stepStart refuses.
bool TreeSitterParser::lineAfterEnclosingIf(int line, int fallbackLine, int *target) const
{
    const TSNode ifNode = stepStart(line, fallbackLine, "if_statement", target);
    if (ts_node_is_null(ifNode))
        return false;
    const int endIf = findEndLine(ifNode, "END_IF");
    if (target)
        *target = continuationLineAfterIf((endIf >= 1 ? endIf : fallbackLine) + 1);
    return true;
}

// Returns the coloured stretches sorted by line and column, one for each row a node touches.
// Columns and lengths are in bytes. Without a tree the list is empty.
QList<HighlightRange> TreeSitterParser::highlightRanges() const
{
    QList<HighlightRange> out;
    if (!tree)
        return out;
    // What each node type is for highlighting, read from the type names once per language.
    // Anonymous tokens are spelled as their type, so their word class is known up front;
    // the text of other leaves (identifiers, type names) is read.
    enum : uint8_t { Other, StringNode, NumberNode, Bracket, Identifier, FixedKeyword, FixedType, FixedOperator,
                     FixedNone };
    // Indexed by symbol and built at the first call, so that a node costs one array read and not a
    // comparison of names.
    static const std::vector<uint8_t> classOf = [](const TSLanguage *lang) {
        static const char *const numbers[] = {"boolean", "integer", "floating_point", "binary", "octal",
                                              "hexidecimal", "time", "date", "time_of_day", "date_and_time"};
        std::vector<uint8_t> out(lang ? ts_language_symbol_count(lang) : 0, Other);
        for (TSSymbol sym = 0; sym < out.size(); ++sym) {
            const QByteArray name(ts_language_symbol_name(lang, sym));
            if (name == "string" || name == "wstring")
                out[sym] = StringNode;
            else if (std::any_of(std::begin(numbers), std::end(numbers), [&](const char *n) { return name == n; }))
                out[sym] = NumberNode;
            else if (name == "(" || name == ")" || name == "[" || name == "]")
                out[sym] = Bracket;
            else if (name == "identifier")
                out[sym] = Identifier;
            else if (ts_language_symbol_type(lang, sym) == TSSymbolTypeAnonymous) {
                switch (vocabulary().value(QString::fromUtf8(name).toUpper(), WordClass::None)) {
                case WordClass::Keyword:
                    out[sym] = FixedKeyword;
                    break;
                case WordClass::Type:
                    out[sym] = FixedType;
                    break;
                case WordClass::Operator:
                    out[sym] = FixedOperator;
                    break;
                case WordClass::None:
                    out[sym] = FixedNone;
                    break;
                }
            }
        }
        return out;
    }(language);
    walkTree(ts_tree_root_node(tree), [&](TSNode node) {
        const TSSymbol sym = ts_node_symbol(node);
        // The symbol of an ERROR node lies beyond the table, so it is read as Other.
        const uint8_t kind = sym < classOf.size() ? classOf[sym] : uint8_t(Other);
        const QTextCharFormat *format = nullptr;
        if (kind == FixedKeyword || kind == FixedType || kind == FixedOperator || kind == FixedNone) {
            // For a fixed word the class is settled, so the text is not read; one without a format
            // returns further down.
            if (ts_node_child_count(node) != 0 || ts_node_end_byte(node) > uint32_t(utf8.size()))
                return;
            if (kind == FixedKeyword)
                format = &keywordFormat;
            else if (kind == FixedType)
                format = &typeFormat;
            else if (kind == FixedOperator)
                format = &operatorFormat;
        } else if (kind == StringNode) {
            format = &stringFormat;
        } else if (kind == NumberNode) {
            format = &numberFormat;
        } else if (kind == Bracket) {
            format = &keywordFormat;
        } else if (ts_node_child_count(node) == 0) {
            const uint32_t start = ts_node_start_byte(node);
            const uint32_t end = ts_node_end_byte(node);
            if (start >= uint32_t(utf8.size()) || end > uint32_t(utf8.size()))
                return;
            const QString word = QString::fromUtf8(utf8.constData() + start, int(end - start)).toUpper();
            switch (vocabulary().value(word, WordClass::None)) {
            case WordClass::Keyword:
                format = &keywordFormat;
                break;
            case WordClass::Type:
                format = &typeFormat;
                break;
            case WordClass::Operator:
                format = &operatorFormat;
                break;
            case WordClass::None:
                if (kind == Identifier)
                    format = &identifierFormat;
                break;
            }
        }
        if (!format)
            return;
        const TSPoint a = ts_node_start_point(node);
        const TSPoint b = ts_node_end_point(node);
        for (uint32_t r = a.row; r <= b.row; ++r) {
            HighlightRange range;
            range.line = int(r) + 1;
            range.column = r == a.row ? int(a.column) + 1 : 1;
            if (a.row == b.row)
                range.length = int(b.column) - int(a.column);
            else if (r == b.row)
                range.length = int(b.column);
            else
                range.length = 1000;
            range.format = *format;
            // A node that ends at column 0 covers nothing of its last row, and a node without
            // width covers nothing at all.
            if (r == b.row && range.length <= 0)
                continue;
            out.append(range);
        }
    });
    // Stable, so that ranges with the same start keep the order of the walk: the outer node before
    // the one inside it.
    std::stable_sort(out.begin(), out.end(), [](const HighlightRange &x, const HighlightRange &y) {
        return x.line != y.line ? x.line < y.line : x.column < y.column;
    });
    return out;
}

// Finds names used as types by a pattern over the whole text, without the tree, and leaves out the
// built-in ones. An assignment does not match, since '=' follows its colon. The columns count
// characters, not bytes: in m : Motor the type starts at 4, giving column 5 and length 5.
QList<HighlightRange> TreeSitterParser::userTypeRanges() const
{
    static const QRegularExpression declaration(QStringLiteral("[a-zA-Z_]\\w*\\s*:\\s*([A-Za-z_]\\w*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QList<HighlightRange> out;
    auto it = declaration.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (stDataTypeNames.contains(m.captured(1).toUpper()))
            continue;
        const int start = m.capturedStart(1);
        HighlightRange r;
        r.line = 1 + text.left(start).count(QLatin1Char('\n'));
        const int lastFeed = start > 0 ? text.lastIndexOf(QLatin1Char('\n'), start - 1) : -1;
        r.column = start - lastFeed;
        r.length = m.capturedLength(1);
        out.append(r);
    }
    return out;
}

// Gives name and type for the declaration nodes where both were found. The list is kept with the
// recent parse of the same text, so other parser objects on this thread get it without a walk.
QList<QPair<QString, QString>> TreeSitterParser::variableDeclarations() const
{
    QList<QPair<QString, QString>> out;
    if (!tree || !parser)
        return out;
    // Null when this text is no longer among the recent parses or was parsed on another thread;
    // then the walk is made and its result is not stored.
    ParsedText *kept = recentParses().peek(text);
    if (kept && kept->declarations)
        return *kept->declarations;
    walkTree(ts_tree_root_node(tree), [&](TSNode node) {
        if (!typeIs(node, "variable_declaration"))
            return;
        QString name, type;
        const uint32_t count = ts_node_named_child_count(node);
        for (uint32_t i = 0; i < count; ++i) {
            TSNode c = ts_node_named_child(node, i);
            if (ts_node_start_byte(c) >= uint32_t(utf8.size()) || ts_node_end_byte(c) > uint32_t(utf8.size()))
                continue;
            const QString t = nodeText(c);
            if (typeIs(c, "identifier")) {
                if (name.isEmpty())
                    name = t;
                else if (type.isEmpty())
                    type = t;
            } else if (std::strstr(ts_node_type(c), "type")) {
                type = t;
            }
        }
        if (!name.isEmpty() && !type.isEmpty())
            out.append({name, type});
    });
    if (kept)
        kept->declarations = std::make_shared<QList<QPair<QString, QString>>>(out);
    return out;
}

// Gives the called names in text order, repeated as often as they are called. Like
// variableDeclarations, it stores its list with the kept parse.
QStringList TreeSitterParser::calledNames() const
{
    QStringList out;
    if (!tree || !parser)
        return out;
    ParsedText *kept = recentParses().peek(text);
    if (kept && kept->calls)
        return *kept->calls;
    walkTree(ts_tree_root_node(tree), [&](TSNode node) {
        if (!typeIs(node, "call_statement") && !typeIs(node, "call_expression"))
            return;
        const uint32_t count = ts_node_named_child_count(node);
        for (uint32_t i = 0; i < count; ++i) {
            TSNode c = ts_node_named_child(node, i);
            if (!typeIs(c, "identifier"))
                continue;
            if (ts_node_end_byte(c) <= uint32_t(utf8.size()))
                out.append(nodeText(c));
            // The first identifier among the named children is taken as the callee, so the search
            // stops there and arguments are not listed as calls.
            break;
        }
    });
    if (kept)
        kept->calls = std::make_shared<QStringList>(out);
    return out;
}

namespace {

// Takes the word at the index or, when no word character stands there, the one that ends just
// before it, as with a caret behind a word. In abc := 1 the index 3 is a blank, so it moves to 2
// and gives abc.
QString identifierAround(const QString &text, int index)
{
    if (text.isEmpty())
        return QString();
    index = qBound(0, index, int(text.size()) - 1);
    if (!isWordChar(text.at(index))) {
        if (index > 0 && isWordChar(text.at(index - 1)))
            --index;
        else
            return QString();
    }
    int a = index, b = index;
    while (a > 0 && isWordChar(text.at(a - 1)))
        --a;
    while (b + 1 < text.size() && isWordChar(text.at(b + 1)))
        ++b;
    return text.mid(a, b - a + 1);
}

} // namespace

// Converts a byte column into one that counts UTF-16 units, both from 1. In a line that begins
// with é, which takes two bytes, the byte column 3 becomes column 2.
int TreeSitterParser::characterColumn(QStringView lineText, int byteColumn)
{
    int column = 1;
    int bytes = 1;
    for (int i = 0; i < lineText.size() && bytes < byteColumn; ++i, ++column) {
        const char16_t unit = lineText.at(i).unicode();
        // A surrogate pair takes four bytes in UTF-8 but two units here, so index and column each
        // move once more than the loop does.
        if (QChar::isHighSurrogate(unit) && i + 1 < lineText.size() && QChar::isLowSurrogate(lineText.at(i + 1).unicode())) {
            bytes += 4;
            ++i;
            ++column;
        } else {
            bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
    }
    // A column beyond the end of the line is carried on, one unit for each byte left over. The max
    // keeps a byte column inside a character from moving the result back.
    return column + std::max(0, byteColumn - bytes);
}

// One past the last character is allowed, so that a caret at the end of the line still finds the
// word before it.
QString TreeSitterParser::wordAtColumn(const QString &lineText, int column)
{
    if (column < 1 || column > lineText.size() + 1)
        return QString();
    return identifierAround(lineText, column - 1);
}

QString TreeSitterParser::wordAt(int line, int column) const
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (line < 1 || line > lines.size())
        return QString();
    return wordAtColumn(lines.at(line - 1), column);
}

// Lists the whole-word occurrences of the word at the position, as line and column pairs from 1,
// that position's own word among them. It searches the plain text and is case-sensitive, so
// comments and literals count as well, while a different spelling does not.
QList<QPair<int, int>> TreeSitterParser::symbolOccurrences(int line, int column) const
{
    QList<QPair<int, int>> out;
    const QString w = wordAt(line, column);
    if (w.isEmpty())
        return out;
    for (int i = text.indexOf(w); i >= 0; i = text.indexOf(w, i + 1)) {
        const int after = i + int(w.size());
        if ((i > 0 && isWordChar(text.at(i - 1))) || (after < text.size() && isWordChar(text.at(after))))
            continue;
        const int lastFeed = i > 0 ? text.lastIndexOf(QLatin1Char('\n'), i - 1) : -1;
        out.append({1 + text.left(i).count(QLatin1Char('\n')), i - lastFeed});
    }
    return out;
}

bool TreeSitterParser::isTypeWord(const QString &word)
{
    return containsWord(stTypeDeclKeywords, word) || containsWord(stDataTypeNames, word);
}

bool TreeSitterParser::isKeyword(const QString &word)
{
    return containsWord(stProgramKeywords, word);
}

bool TreeSitterParser::isFunctionBlockKeyword(const QString &word)
{
    return containsWord(stFunctionBlockKeywords, word);
}

bool TreeSitterParser::isFunctionKeyword(const QString &word)
{
    return containsWord(stFunctionKeywords, word);
}

bool TreeSitterParser::isVarKeyword(const QString &word)
{
    return containsWord(stVarKeywords, word);
}

// The text of an entry is both what is shown and what is handed on; the kind tells keywords from
// types.
QList<StCompletionItem> TreeSitterParser::keywordCompletions() const
{
    QList<StCompletionItem> out;
    for (const QString &w : stProgramKeywords)
        out.append({w, QString(), w, QStringLiteral("keyword"), 0});
    for (const QString &w : stDataTypeNames)
        out.append({w, QString(), w, QStringLiteral("type"), 0});
    return out;
}

QList<StSnippetCompletion> TreeSitterParser::snippetCompletions(const QString &word) const
{
    return snippets->completionsForPrefix(word);
}

bool TreeSitterParser::isSnippetPrefix(const QString &word) const
{
    return snippets->hasPrefix(word);
}

// The line is the key of the list: the changing functions look here first, so a line has at most
// one entry. The result is -1 when the line has none.
int TreeSitterParser::breakpointIndex(int line) const
{
    for (int i = 0; i < m_breakpoints.size(); ++i) {
        if (m_breakpoints.at(i)->line == line)
            return i;
    }
    return -1;
}

// Returns copies, so a caller can change them without touching the list and keep them after an
// entry is deleted.
QList<BreakpointEntry> TreeSitterParser::breakpoints() const
{
    QList<BreakpointEntry> out;
    for (const BreakpointEntry *e : m_breakpoints)
        out.append(*e);
    return out;
}

void TreeSitterParser::setBreakpoint(const BreakpointEntry &entry)
{
    const int i = breakpointIndex(entry.line);
    if (i >= 0) {
        // An existing entry is updated field by field, all but the line, which is equal already. A
        // field added to BreakpointEntry must be added here too, or it would be taken over for new
        // entries only.
        BreakpointEntry *e = m_breakpoints.at(i);
        e->enabled = entry.enabled;
        e->condition = entry.condition;
        e->dataType = entry.dataType;
        e->leftOperand = entry.leftOperand;
        e->leftPath = entry.leftPath;
        e->rightOperand = entry.rightOperand;
        e->rightPath = entry.rightPath;
        e->hitCount = entry.hitCount;
        e->conditionOperator = entry.conditionOperator;
    } else {
        m_breakpoints.append(new BreakpointEntry(entry));
    }
    emit breakpointsChanged();
}

// Removes the entry whether it is enabled or not, with its condition and hit count; toggling again
// makes a plain enabled one.
void TreeSitterParser::toggleBreakpoint(int line)
{
    const int i = breakpointIndex(line);
    if (i >= 0) {
        delete m_breakpoints.takeAt(i);
    } else {
        auto *e = new BreakpointEntry;
        e->line = line;
        e->enabled = true;
        m_breakpoints.append(e);
    }
    emit breakpointsChanged();
}

void TreeSitterParser::removeBreakpoint(int line)
{
    const int i = breakpointIndex(line);
    if (i < 0)
        return;
    delete m_breakpoints.takeAt(i);
    emit breakpointsChanged();
}

// Does nothing, and sends no signal, when there is no entry or it already has the wanted state, so
// a listener that sets the state back does not start a loop.
void TreeSitterParser::setBreakpointEnabled(int line, bool enabled)
{
    const int i = breakpointIndex(line);
    if (i < 0 || m_breakpoints.at(i)->enabled == enabled)
        return;
    m_breakpoints.at(i)->enabled = enabled;
    emit breakpointsChanged();
}

bool TreeSitterParser::hasBreakpoint(int line) const
{
    return breakpointIndex(line) >= 0;
}

void TreeSitterParser::clearBreakpoints()
{
    qDeleteAll(m_breakpoints);
    // qDeleteAll frees the entries but leaves the pointers in the list, so it must be emptied
    // before the signal lets anyone read it.
    m_breakpoints.clear();
    emit breakpointsChanged();
}

void TreeSitterParser::disableAllBreakpoints()
{
    bool changed = false;
    for (BreakpointEntry *e : m_breakpoints) {
        // The old state must be read before it is overwritten. The signal is sent once after the
        // loop, and only when at least one entry was enabled.
        changed = changed || e->enabled;
        e->enabled = false;
    }
    if (changed)
        emit breakpointsChanged();
}

void TreeSitterParser::enableAllBreakpoints()
{
    bool changed = false;
    for (BreakpointEntry *e : m_breakpoints) {
        // The mirror of disableAllBreakpoints: a change is noted only for an entry that was
        // disabled, so calling it twice sends one signal.
        changed = changed || !e->enabled;
        e->enabled = true;
    }
    if (changed)
        emit breakpointsChanged();
}
