#pragma once

#include "STLexer.h"
#include "StArena.h"

#include <memory>
#include <string>
#include <vector>

// The compiler's lexer with a quick path: a plain ASCII text made only of the everyday tokens
// (words, decimal numbers, operators and punctuation, strings without escapes, comments) is cut
// into tokens by a direct scan; what the grammar's lexer would decide from further characters
// (anything with '#', '%' or '$', exponents, hexadecimal forms, a leading dot before a digit,
// unfinished strings or comments, characters no rule takes, non-ASCII text) sends the whole text
// to the generated lexer instead. Either way the token stream sees the same tokens: type,
// channel, text, indexes, line and column; a word's type is the generated lexer's own answer for
// that word, asked once per word and thread.
//
// The tokens of a quick scan live in the lexer's own memory and are released with it: the token
// stream that holds them has to go first.
class ScannedLexer : public STLexer
{
public:
    explicit ScannedLexer(antlr4::CharStream *input);

    // Cuts text (the input's own characters) into tokens; false leaves everything to the
    // generated lexer.
    bool scan(const std::string &text);
    bool scanned() const { return m_scanned; }
    size_t scannedTokens() const { return m_tokens.size(); }

    std::unique_ptr<antlr4::Token> nextToken() override;
    // Every token made asks its source for the position; the generated lexer's simulator answers,
    // reached without a dynamic cast.
    size_t getLine() const override;
    size_t getCharPositionInLine() override;

    // The token as a writable one (what a token stream sets the index on); the common token
    // types answer without a dynamic cast.
    static antlr4::WritableToken *writable(antlr4::Token *token);

private:
    std::unique_ptr<antlr4::Token> endOfFile();

    sttree::Arena m_memory;  // before m_tokens: its tokens live here
    std::vector<std::unique_ptr<antlr4::Token>> m_tokens;
    size_t m_next = 0;
    bool m_scanned = false;
};
