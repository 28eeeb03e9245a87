/*
 * Collects what ANTLR's lexer and parser report and words it for an ST programmer. A report enters
 * at syntaxError, which has friendlyMessage build the sentence and placeLine turn the ANTLR line
 * into a line of the variable or code section, then appends one text to syntaxErrors.
 * friendlyMessage first tries three known mistakes by looking at the tokens around the offending
 * one, and otherwise rewords ANTLR's message with the construct and the expected tokens.
 * lineOffset and diagnosticsMode steer numbering and layout, so both have to be set before parsing
 * starts.
 */
#include "STErrorListener.h"

#include "STLexer.h"
#include "STParser.h"
#include <st/grammar/StKeywordName.h>

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString trl(const char *text)
{
    return QCoreApplication::translate("STErrorListener", text);
}

// The variable written before the token at `dot`, with its members and indexes as written (x[i + 1].w);
// empty when no name stands there.
QString variableBefore(antlr4::TokenStream *stream, size_t dot)
{
    // first is the leftmost name accepted so far, k the index just past the token to look at next.
    // For x[i + 1].w before .3 the walk takes w, steps over its dot, skips the index back to its
    // [, and ends with first on x.
    size_t first = dot;
    size_t k = dot;
    while (k > 0) {
        antlr4::Token *before = stream->get(k - 1);
        if (before->getText() == "]") {
            int depth = 0;
            size_t j = k - 1;
            // Runs back to the bracket that opens this index, counting nested ones: in a[b[1]] the
            // inner pair raises depth to 2 and lowers it to 1 before the outer [ brings 0. Token 0
            // ends the loop as well, since j is unsigned and must not go below it.
            for (;; --j) {
                const std::string text = stream->get(j)->getText();
                depth += text == "]" ? 1 : text == "[" ? -1 : 0;
                if (depth == 0 || j == 0)
                    break;
            }
            if (depth != 0)
                return QString();
            k = j;
            continue;
        }
        if (before->getType() != STLexer::ID)
            break;
        first = k - 1;
        if (first == 0 || stream->get(first - 1)->getType() != STLexer::DOT)
            break;
        k = first - 1;
    }
    if (first == dot)
        return QString();
    antlr4::Token *start = stream->get(first);
    // The text is cut from the input itself and not joined from tokens, which keeps the blanks as
    // typed.
    return QString::fromStdString(start->getInputStream()->getText(
        antlr4::misc::Interval(start->getStartIndex(), stream->get(dot - 1)->getStopIndex())));
}

// Keys are rule names of the grammar and must follow it when a rule is renamed, or the phrase
// silently drops out. The values stay English here and are translated at the point of use.
const QHash<QString, QString> &rulePhrases()
{
    static const QHash<QString, QString> table = {
        {"typedLiteral", "In typed literal (TYPE#...)"},
        {"assignmentStmt", "In assignment statement"},
        {"ifStmt", "In IF statement"},
        {"caseStmt", "In CASE statement"},
        {"forStmt", "In FOR loop"},
        {"whileStmt", "In WHILE loop"},
        {"repeatStmt", "In REPEAT loop"},
        {"varDecl", "In variable declaration"},
        {"functionCall", "In function call"},
        {"anyToAnyConversion", "In type conversion call"},
        {"expression", "In expression"},
    };
    return table;
}

const QHash<QString, QString> &symbolNames()
{
    static const QHash<QString, QString> table = {
        {"BOOL_LITERAL", "BOOL literal"},
        {"REAL_LITERAL", "REAL literal"},
        {"INT_LITERAL", "integer literal"},
        {"HEX_LITERAL", "hex literal (e.g. 16#ABCD)"},
        {"BINARY_LITERAL", "binary literal (e.g. 2#1010)"},
        {"OCTAL_LITERAL", "octal literal (e.g. 8#17)"},
        {"OCTAL_ADDRESS", "octal address"},
        {"DECIMAL_ADDRESS", "decimal address"},
        {"STRING_LITERAL", "STRING literal"},
        {"WSTRING_LITERAL", "WSTRING literal"},
        {"TIME_LITERAL", "TIME literal"},
        {"DATE_LITERAL", "DATE literal"},
        {"TIME_OF_DAY_LITERAL", "TIME_OF_DAY literal"},
        {"DATE_AND_TIME_LITERAL", "DATE_AND_TIME literal"},
        {"ID", "identifier"},
        {"SEMI", "';'"},
        {"LPAREN", "'('"},
        {"RPAREN", "')'"},
        {"ASSIGN", "':='"},
        {"END_IF", "END_IF"},
        {"END_FOR", "END_FOR"},
        {"END_WHILE", "END_WHILE"},
        {"END_CASE", "END_CASE"},
        {"END_REPEAT", "END_REPEAT"},
        {"THEN", "THEN"},
        {"DO", "DO"},
    };
    return table;
}

QString friendlySymbol(const QString &symbol)
{
    const QString key = symbol.trimmed();
    return symbolNames().value(key, key);
}

// An empty result tells the caller to fall back on the vocabulary's display name, so a token type
// without a case still gets a text.
QString friendlyTokenType(size_t type)
{
    switch (type) {
    case STLexer::ASSIGN: return "':='";
    case STLexer::SEMI: return "';'";
    case STLexer::LPAREN: return "'('";
    case STLexer::RPAREN: return "')'";
    case STLexer::HASH: return "'#'";
    case STLexer::THEN: return "THEN";
    case STLexer::END_IF: return "END_IF";
    case STLexer::END_CASE: return "END_CASE";
    case STLexer::DO: return "DO";
    case STLexer::END_FOR: return "END_FOR";
    case STLexer::END_WHILE: return "END_WHILE";
    case STLexer::END_REPEAT: return "END_REPEAT";
    case STLexer::ID: return "identifier";
    case STLexer::BOOL_LITERAL: return friendlySymbol("BOOL_LITERAL");
    case STLexer::REAL_LITERAL: return friendlySymbol("REAL_LITERAL");
    case STLexer::INT_LITERAL: return friendlySymbol("INT_LITERAL");
    case STLexer::HEX_LITERAL: return friendlySymbol("HEX_LITERAL");
    case STLexer::BINARY_LITERAL: return friendlySymbol("BINARY_LITERAL");
    case STLexer::OCTAL_LITERAL: return friendlySymbol("OCTAL_LITERAL");
    case STLexer::OCTAL_ADDRESS: return friendlySymbol("OCTAL_ADDRESS");
    case STLexer::DECIMAL_ADDRESS: return friendlySymbol("DECIMAL_ADDRESS");
    case STLexer::STRING_LITERAL: return friendlySymbol("STRING_LITERAL");
    case STLexer::WSTRING_LITERAL: return friendlySymbol("WSTRING_LITERAL");
    case STLexer::TIME_LITERAL: return friendlySymbol("TIME_LITERAL");
    case STLexer::DATE_LITERAL: return friendlySymbol("DATE_LITERAL");
    case STLexer::TIME_OF_DAY_LITERAL: return friendlySymbol("TIME_OF_DAY_LITERAL");
    case STLexer::DATE_AND_TIME_LITERAL: return friendlySymbol("DATE_AND_TIME_LITERAL");
    default: return QString();
    }
}

// The lexer reports its errors with a null token, and EOF has no source text worth quoting; both
// count as no token.
bool isRealToken(const antlr4::Token *token)
{
    return token && token->getType() != antlr4::Token::EOF;
}

} // namespace

STErrorListener::STErrorListener(const QString &name, int offset)
    : sourceName(name), lineOffset(offset)
{
}

STErrorListener::~STErrorListener() = default;

void STErrorListener::placeLine(int antlrLine, QString &label, int &number) const
{
    const int codeLine = antlrLine - lineOffset - 1;
    const bool inCode = codeLine >= 1;
    number = inCode ? codeLine : antlrLine - 1;
    if (diagnosticsMode)
        label.clear();
    else
        label = inCode ? trl(" Program Edit line:") : trl(" Variable Edit line:");
}

// The special cases return early and must stay ahead of the general wording, which knows nothing
// of the cause. A recognizer that is a lexer leaves parser null: then the result is the main
// phrase alone, with no construct and no expected list.
QString STErrorListener::friendlyMessage(antlr4::Recognizer *recognizer, antlr4::Token *offendingSymbol,
                                         const std::string &msg) const
{
    auto *parser = dynamic_cast<antlr4::Parser *>(recognizer);
    const QString tokenText = isRealToken(offendingSymbol)
        ? QString::fromStdString(offendingSymbol->getText()) : QString();
    const QString antlrMessage = QString::fromStdString(msg);

    // In INT#(a + b) the token before '(' is '#', and the one before that names the type, hence
    // the index of at least 2 before reading back two places.
    if (parser && offendingSymbol && offendingSymbol->getText() == "(" && offendingSymbol->getTokenIndex() >= 2) {
        antlr4::TokenStream *stream = parser->getTokenStream();
        const size_t index = offendingSymbol->getTokenIndex();
        if (stream && stream->get(index - 1)->getText() == "#") {
            const QString type = QString::fromStdString(stream->get(index - 2)->getText()).toUpper();
            return trl("In typed literal (%1#), '(' is not allowed after '#'. TYPE# accepts only a constant or "
                       "identifier (e.g. %1#16#ABCD). To convert an expression, use a *_TO_* function "
                       "(e.g. DINT_TO_%1(...)).").arg(type);
        }
    }

    // w.3: a bit of a word by its number, which this Structured Text does not take.
    if (parser && offendingSymbol && offendingSymbol->getTokenIndex() >= 2
        && QRegularExpression(QStringLiteral("^[0-9]{1,2}$")).match(tokenText).hasMatch()) {
        antlr4::TokenStream *stream = parser->getTokenStream();
        const size_t index = offendingSymbol->getTokenIndex();
        const int bit = tokenText.toInt();
        // bit < 32 is tested before the shift below, as shifting a 32-bit 1 by 32 or more is
        // undefined. For w.12 the hint reads (w AND 16#1000) <> 0; without a name before the dot
        // the general wording takes over.
        const QString word =
            stream && stream->get(index - 1)->getType() == STLexer::DOT && bit < 32 ? variableBefore(stream, index - 1)
                                                                                    : QString();
        if (!word.isEmpty()) {
            return trl("Bit access \"%1.%2\" is not taken in Structured Text: test the bit with AND, e.g. "
                       "(%1 AND 16#%3) <> 0")
                .arg(word, tokenText, QString::number(1u << bit, 16).toUpper());
        }
    }

    // A keyword where a declaration names a variable, whatever its case: keywords are no names. The
    // name is expected inside a section, or right after the word that opens one (VAR do: the
    // parser cannot tell there which section it reads).
    if (parser && isRealToken(offendingSymbol) && offendingSymbol->getType() != STLexer::ID
        && offendingSymbol->getTokenIndex() >= 1
        && QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(tokenText).hasMatch()) {
        // The stack lists the rules being parsed: varBlock anywhere in it means a declaration
        // section, and ID among the expected tokens means a name could stand here. Without the
        // second test a keyword misplaced elsewhere in the declaration would be taken for a bad
        // name.
        const std::vector<std::string> stack = parser->getRuleInvocationStack();
        const bool inSection = std::find(stack.begin(), stack.end(), "varBlock") != stack.end()
                               && parser->getExpectedTokens().contains(size_t(STLexer::ID));
        const QString before = QString::fromStdString(
            parser->getTokenStream()->get(offendingSymbol->getTokenIndex() - 1)->getText()).toUpper();
        const bool afterOpening = before.startsWith(QLatin1String("VAR")) || before == QLatin1String("CONSTANT")
                                  || before == QLatin1String("RETAIN") || before == QLatin1String("NON_RETAIN");
        if (inSection || afterOpening)
            return keywordAsNameMessage(tokenText);
    }

    QString mainPhrase;
    // ANTLR's default messages open with fixed words, and the kind of error is told by them. Text
    // with another opening, such as the lexer's token recognition error, is passed on as it
    // stands.
    if (antlrMessage.startsWith("mismatched input")) {
        mainPhrase = tokenText.isEmpty() ? trl("Unexpected token") : trl("Unexpected token '%1'").arg(tokenText);
    } else if (antlrMessage.startsWith("no viable alternative")) {
        mainPhrase = tokenText.isEmpty() ? trl("Invalid syntax at this point") : trl("Invalid syntax near '%1'").arg(tokenText);
    } else if (antlrMessage.startsWith("extraneous input")) {
        mainPhrase = tokenText.isEmpty() ? trl("Extra token that does not belong here") : trl("Extra token '%1'").arg(tokenText);
    } else if (antlrMessage.startsWith("missing")) {
        // Takes the token from a text like missing ';' at 'x': group 2 holds it without quotes,
        // group 3 holds an unquoted name such as ID, shown as identifier. A set in braces with
        // several tokens does not match and gets the general phrase.
        static const QRegularExpression missingPattern("^missing\\s+('([^']*)'|(\\S+))\\s+at");
        const QRegularExpressionMatch match = missingPattern.match(antlrMessage);
        if (match.hasMatch()) {
            const QString missing = !match.captured(2).isEmpty() ? match.captured(2) : match.captured(3);
            mainPhrase = trl("Missing %1").arg(friendlySymbol(missing));
        } else {
            mainPhrase = trl("Required token is missing");
        }
    } else {
        mainPhrase = antlrMessage;
    }

    QString contextPhrase;
    QStringList expected;
    if (parser) {
        const std::vector<std::string> stack = parser->getRuleInvocationStack();
        // The stack runs from the innermost rule outwards, so the reverse walk finds the outermost
        // rule with a phrase: an error in an expression of an assignment inside an IF reads "In IF
        // statement".
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            const auto found = rulePhrases().constFind(QString::fromStdString(*it));
            if (found != rulePhrases().constEnd()) {
                contextPhrase = trl(found.value().toUtf8().constData());
                break;
            }
        }
        const antlr4::dfa::Vocabulary &vocabulary = parser->getVocabulary();
        for (const ssize_t type : parser->getExpectedTokens().toList()) {
            QString name = friendlyTokenType(size_t(type));
            if (name.isEmpty())
                name = QString::fromStdString(vocabulary.getDisplayName(size_t(type)));
            if (name != "<INVALID>" && !expected.contains(name))
                expected << name;
        }
        // With nothing from the parser, the set in braces of ANTLR's own message is used; it is
        // split at commas, and friendlySymbol trims the blanks the split leaves.
        if (expected.isEmpty()) {
            const int open = antlrMessage.indexOf('{');
            const int close = antlrMessage.lastIndexOf('}');
            if (open >= 0 && close > open) {
                const QStringList items = antlrMessage.mid(open + 1, close - open - 1).split(',', Qt::SkipEmptyParts);
                for (const QString &item : items) {
                    const QString name = friendlySymbol(item);
                    if (!name.isEmpty() && !expected.contains(name))
                        expected << name;
                }
            }
        }
    }

    QStringList parts;
    if (!contextPhrase.isEmpty())
        parts << contextPhrase;
    parts << mainPhrase;
    if (!expected.isEmpty()) {
        // Of eight expected tokens the first six are shown, followed by "..."; exactly six are
        // shown in full.
        if (expected.size() > 6) {
            expected = expected.mid(0, 6);
            expected << "...";
        }
        parts << trl("Expected: %1").arg(expected.join(", "));
    }
    return parts.join(". ");
}

void STErrorListener::syntaxError(antlr4::Recognizer *recognizer, antlr4::Token *offendingSymbol, size_t line,
                                  size_t charPositionInLine, const std::string &msg, std::exception_ptr)
{
    QString message = friendlyMessage(recognizer, offendingSymbol, msg);
    QString label;
    int number = 0;
    placeLine(int(line), label, number);
    const bool hasToken = isRealToken(offendingSymbol);
    const QString tokenText = hasToken ? QString::fromStdString(offendingSymbol->getText()) : QString();

    if (diagnosticsMode) {
        if (hasToken)
            message = trl("unexpected token '%1': %2").arg(tokenText, message);
        // The column is ANTLR's, counted from 0. The message goes in last, because a later arg
        // would fill a %1 that stands in its text.
        syntaxErrors << trl("Syntax error at line %1, column %2: %3").arg(number).arg(charPositionInLine).arg(message);
        return;
    }
    // The token text and the message are filled in by one arg call, so a % mark in the quoted
    // source is not taken for a placeholder.
    if (hasToken) {
        syntaxErrors << QString("Error: %1 %2: %3%4 :%5 '%6': %7")
                            .arg(trl("Syntax error"), sourceName, label)
                            .arg(number)
                            .arg(charPositionInLine)
                            .arg(tokenText, message);
    } else {
        syntaxErrors << QString("Error: %1 %2: %3%4 :%5 %6")
                            .arg(trl("Other error"), sourceName, label)
                            .arg(number)
                            .arg(charPositionInLine)
                            .arg(message);
    }
}

void STErrorListener::reportAmbiguity(antlr4::Parser *, const antlr4::dfa::DFA &, size_t startIndex,
                                      size_t stopIndex, bool, const antlrcpp::BitSet &, antlr4::atn::ATNConfigSet *)
{
    // Ambiguities go to the log and not into syntaxErrors; diagnostics mode drops them.
    if (diagnosticsMode)
        return;
    QString label;
    int start = 0;
    placeLine(int(startIndex), label, start);
    int stop = 0;
    QString ignored;
    placeLine(int(stopIndex), ignored, stop);
    qWarning().noquote() << "ST Grammar Ambiguity:"
                         << QString("Warning: %1 %2: %3 at position %4-%5")
                                .arg(trl("Grammar ambiguity"), sourceName, label)
                                .arg(start)
                                .arg(stop);
}

// ANTLR calls this when its fast prediction finds a conflict and retries with the full context.
// That is ordinary parsing and no error, so nothing is recorded.
void STErrorListener::reportAttemptingFullContext(antlr4::Parser *, const antlr4::dfa::DFA &, size_t, size_t,
                                                  const antlrcpp::BitSet &, antlr4::atn::ATNConfigSet *)
{
}

void STErrorListener::reportContextSensitivity(antlr4::Parser *, const antlr4::dfa::DFA &, size_t, size_t, size_t,
                                               antlr4::atn::ATNConfigSet *)
{
}
