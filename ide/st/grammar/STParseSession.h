#pragma once

#include <QString>

#include <memory>
#include <string>

#include "STLexer.h"
#include "STParser.h"
#include "StHelperDfa.h"

namespace antlr4 {
class ANTLRErrorListener;
}

// One parse of ST text with the compiler grammar: input stream, lexer, token stream and
// parser, torn down in reverse order. The runtime's console listeners are removed from both
// the lexer and the parser; a caller's listener receives the lexer's recognition errors as
// well as the parser's syntax errors, so a stray character is reported instead of vanishing.
// Trees returned by the entry rules live as long as this object.
//
// The parser descends recursively, so text nested deeper than kMaxNesting levels (brackets,
// structured statements, chains of prefix operators) would exhaust the stack. Such a text
// is rejected before parsing: the listener gets one error, rejected() is true, and the
// parser sees an empty input.
class STParseSession
{
public:
    static constexpr int kMaxNesting = 1000;

    explicit STParseSession(const QString &text, antlr4::ANTLRErrorListener *listener = nullptr);
    ~STParseSession();

    STParseSession(const STParseSession &) = delete;
    STParseSession &operator=(const STParseSession &) = delete;

    // Parses the text with one entry rule, e.g. parse(&STParser::codeSectionStrict). SLL
    // prediction is tried first and gives up silently at the first error; it is much cheaper
    // and, where it succeeds, yields the tree full LL prediction would. Only a text it fails
    // on is parsed again from the same token with full LL, so the listeners get exactly the
    // errors (and the caller the recovered tree) of a single LL parse.
    template <typename Context>
    Context *parse(Context *(STParser::*rule)())
    {
        const auto held = HelperDfa::hold();
        const size_t start = m_tokens->index();
        prepareFastParse();
        try {
            Context *tree = (m_parser.get()->*rule)();
            prepareFullParse();
            return tree;
        } catch (const antlr4::ParseCancellationException &) {
        }
        if (m_fastOnly) {
            prepareFullParse();
            return nullptr;
        }
        m_tokens->seek(start);
        prepareFullParse();
        return (m_parser.get()->*rule)();
    }

    // From now on a parse that SLL prediction fails on gives no tree instead of the full parse.
    void setFastOnly() { m_fastOnly = true; }

    STLexer &lexer() { return *m_lexer; }
    antlr4::CommonTokenStream &tokens() { return *m_tokens; }
    STParser &parser() { return *m_parser; }
    bool rejected() const { return m_rejected; }

private:
    antlr4::Token *tooDeepToken();
    void prepareFastParse();
    void prepareFullParse();

    std::unique_ptr<antlr4::ANTLRInputStream> m_input;
    std::unique_ptr<STLexer> m_lexer;
    std::unique_ptr<antlr4::CommonTokenStream> m_tokens;
    std::unique_ptr<STParser> m_parser;
    // The parser's own error strategy while a fast parse runs with a silent one.
    std::shared_ptr<antlr4::ANTLRErrorStrategy> m_strategy;
    bool m_rejected = false;
    bool m_fastOnly = false;
};
