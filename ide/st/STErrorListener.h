#pragma once

#include <QString>
#include <QStringList>

#include <BaseErrorListener.h>

// Turns the syntax errors of the ST compiler grammar into lines an ST programmer can act
// on: the construct the error lies in, what went wrong near which token, and what was
// expected. Attach it through STParseSession so that recognition errors of the lexer are
// collected as well.
class STErrorListener : public antlr4::BaseErrorListener
{
public:
    STErrorListener(const QString &name, int lineOffset);
    ~STErrorListener() override;

    void syntaxError(antlr4::Recognizer *recognizer, antlr4::Token *offendingSymbol, size_t line,
                     size_t charPositionInLine, const std::string &msg, std::exception_ptr e) override;
    void reportAmbiguity(antlr4::Parser *recognizer, const antlr4::dfa::DFA &dfa, size_t startIndex,
                         size_t stopIndex, bool exact, const antlrcpp::BitSet &ambigAlts,
                         antlr4::atn::ATNConfigSet *configs) override;
    void reportAttemptingFullContext(antlr4::Parser *recognizer, const antlr4::dfa::DFA &dfa,
                                     size_t startIndex, size_t stopIndex,
                                     const antlrcpp::BitSet &conflictingAlts,
                                     antlr4::atn::ATNConfigSet *configs) override;
    void reportContextSensitivity(antlr4::Parser *recognizer, const antlr4::dfa::DFA &dfa,
                                  size_t startIndex, size_t stopIndex, size_t prediction,
                                  antlr4::atn::ATNConfigSet *configs) override;

    QString sourceName;
    QStringList syntaxErrors;
    int lineOffset = 0;
    bool diagnosticsMode = false;

private:
    // Section label and line number of an ANTLR line; the label is empty in diagnostics mode.
    void placeLine(int antlrLine, QString &label, int &number) const;
    QString friendlyMessage(antlr4::Recognizer *recognizer, antlr4::Token *offendingSymbol,
                            const std::string &msg) const;
};
