#include "STParseSession.h"

STParseSession::STParseSession(const QString &text, antlr4::ANTLRErrorListener *listener)
{
    const QByteArray utf8 = text.toUtf8();
    m_input = std::make_unique<antlr4::ANTLRInputStream>(std::string(utf8.constData(), size_t(utf8.size())));
    m_lexer = std::make_unique<STLexer>(m_input.get());
    m_lexer->removeErrorListeners();
    m_tokens = std::make_unique<antlr4::CommonTokenStream>(m_lexer.get());
    m_parser = std::make_unique<STParser>(m_tokens.get());
    m_parser->removeErrorListeners();
    if (listener) {
        m_lexer->addErrorListener(listener);
        m_parser->addErrorListener(listener);
    }
}

// Members go in reverse order: parser, token stream, lexer, input stream.
STParseSession::~STParseSession() = default;
