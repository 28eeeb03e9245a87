#include "StScanner.h"
#include "StHelperDfa.h"

#include <ANTLRInputStream.h>
#include <CommonTokenFactory.h>

#include <typeinfo>
#include <unordered_map>

namespace {

// A token of the quick scan, in the lexer's memory; deleting it (as its token stream does) only
// runs the destructor.
class ScannedToken : public antlr4::CommonToken
{
public:
    // What the default factory makes of these fields, without asking the lexer for the position
    // it is then given anyway.
    ScannedToken(antlr4::TokenSource *lexer, antlr4::CharStream *input, size_t type, size_t channel, size_t start,
                 size_t stop, size_t line, size_t column, const std::string &text)
        : CommonToken(type)
    {
        _source = {lexer, input};
        _channel = channel;
        _start = start;
        _stop = stop;
        _line = line;
        _charPositionInLine = column;
        _text.assign(text, start, stop + 1 - start);
    }

    static void *operator new(size_t size, sttree::Arena &memory) { return memory.allocate(size, alignof(ScannedToken)); }
    static void operator delete(void *, sttree::Arena &) noexcept {}
    static void operator delete(void *) noexcept {}
};

constexpr size_t kNoToken = antlr4::Token::INVALID_TYPE;

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isWordChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '_';
}

// The type the generated lexer gives a word standing alone, or kNoToken when it does not make
// one default-channel token of the whole word.
size_t wordType(const std::string &word)
{
    thread_local std::unordered_map<std::string, size_t> known;
    const auto found = known.find(word);
    if (found != known.end())
        return found->second;
    antlr4::ANTLRInputStream input(word);
    ScannedLexer lexer(&input);
    lexer.removeErrorListeners();
    const std::unique_ptr<antlr4::Token> token = lexer.nextToken();
    size_t type = token->getType();
    if (type == antlr4::Token::EOF || token->getChannel() != antlr4::Token::DEFAULT_CHANNEL
        || token->getStartIndex() != 0 || token->getStopIndex() + 1 != word.size()
        || lexer.getNumberOfSyntaxErrors() != 0 || lexer.nextToken()->getType() != antlr4::Token::EOF)
        type = kNoToken;
    known.emplace(word, type);
    return type;
}

// The operator or punctuation at text[i] and its length; kNoToken for characters left to the
// generated lexer.
size_t punctuation(const std::string &text, size_t i, size_t *length)
{
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    *length = 1;
    auto two = [length](size_t type) {
        *length = 2;
        return type;
    };
    switch (text[i]) {
    case ':': return next == '=' ? two(STLexer::ASSIGN) : size_t(STLexer::COLON);
    case ';': return STLexer::SEMI;
    case ',': return STLexer::COMMA;
    case '(': return STLexer::LPAREN;
    case ')': return STLexer::RPAREN;
    case '[': return STLexer::LBRACK;
    case ']': return STLexer::RBRACK;
    case '^': return STLexer::DEREF;
    case '=': return next == '>' ? two(STLexer::ARROW) : size_t(STLexer::EQ);
    case '<': return next == '>' ? two(STLexer::NEQ) : next == '=' ? two(STLexer::LTE) : size_t(STLexer::LT);
    case '>': return next == '=' ? two(STLexer::GTE) : size_t(STLexer::GT);
    case '+': return STLexer::PLUS;
    case '-': return STLexer::MINUS;
    case '*': return next == '*' ? two(STLexer::POWER) : size_t(STLexer::MUL);
    case '/': return STLexer::DIV;
    case '.':
        if (next == '.')
            return two(STLexer::DOTDOT);
        // ".5E3" is a REAL; ".5" a dot and a number: left to the generated lexer.
        return isDigit(next) ? kNoToken : size_t(STLexer::DOT);
    default: return kNoToken;
    }
}

} // namespace

ScannedLexer::ScannedLexer(antlr4::CharStream *input) : STLexer(input)
{
    if (HelperDfa *own = HelperDfa::of(getATN())) {
        delete _interpreter;
        _interpreter = new antlr4::atn::LexerATNSimulator(this, getATN(), own->decisions, own->contexts);
    }
}

bool ScannedLexer::scan(const std::string &text)
{
    std::vector<std::unique_ptr<antlr4::Token>> tokens;
    tokens.reserve(text.size() / 4 + 16);
    size_t line = 1;
    size_t column = 0;
    size_t i = 0;
    // Moves past text[from, to), counting lines as the generated lexer does.
    auto advance = [&](size_t to) {
        for (; i < to; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
    };
    // Made as the default factory makes them; another factory is asked itself.
    const bool ownTokens = _factory == antlr4::CommonTokenFactory::DEFAULT.get();
    auto emitToken = [&](size_t type, size_t channel, size_t end) {
        // The text goes with the token: reading it back from the input converts it every time.
        if (ownTokens) {
            tokens.emplace_back(new (m_memory) ScannedToken(this, _input, type, channel, i, end - 1, line, column, text));
        } else {
            tokens.push_back(
                _factory->create({this, _input}, type, text.substr(i, end - i), channel, i, end - 1, line, column));
        }
        advance(end);
    };
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    const size_t size = text.size();
    while (i < size) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            advance(i + 1);
        } else if (isLetter(c) || c == '_') {
            size_t end = i + 1;
            while (end < size && isWordChar(text[end]))
                ++end;
            // Typed and time literals, and REF=, reach past the word.
            if (end < size && (text[end] == '#' || (text[end] == '=' && text.compare(i, end - i, "REF") == 0)))
                return false;
            const size_t type = wordType(text.substr(i, end - i));
            if (type == kNoToken)
                return false;
            emitToken(type, antlr4::Token::DEFAULT_CHANNEL, end);
        } else if (isDigit(c)) {
            size_t end = i + 1;
            while (end < size && isDigit(text[end]))
                ++end;
            const char after = end < size ? text[end] : '\0';
            // Exponents, 16#FF, 2#101 and 0x1F are the generated lexer's to decide.
            if (after == 'E' || after == 'e' || after == '#' || (after == 'x' && end == i + 1 && c == '0'))
                return false;
            size_t type = STLexer::INT_LITERAL;
            if (after == '.' && end + 1 < size && isDigit(text[end + 1])) {
                end += 2;
                while (end < size && isDigit(text[end]))
                    ++end;
                if (end < size && (text[end] == 'E' || text[end] == 'e'))
                    return false;
                type = STLexer::REAL_LITERAL;
            } else if (after == '.' && end + 1 < size && (text[end + 1] == 'E' || text[end + 1] == 'e')) {
                return false;
            }
            emitToken(type, antlr4::Token::DEFAULT_CHANNEL, end);
        } else if (c == '\'' || c == '"') {
            size_t end = i + 1;
            while (end < size && text[end] != c && text[end] != '$')
                ++end;
            if (end >= size || text[end] != c)
                return false;
            emitToken(c == '\'' ? STLexer::STRING_LITERAL : STLexer::WSTRING_LITERAL, antlr4::Token::DEFAULT_CHANNEL,
                      end + 1);
        } else if (c == '/' && i + 1 < size && text[i + 1] == '/') {
            size_t end = i + 2;
            while (end < size && text[end] != '\r' && text[end] != '\n')
                ++end;
            emitToken(STLexer::LINE_COMMENT, antlr4::Token::HIDDEN_CHANNEL, end);
        } else if (c == '(' && i + 1 < size && text[i + 1] == '*') {
            const size_t close = text.find("*)", i + 2);
            if (close == std::string::npos)
                return false;
            emitToken(STLexer::BLOCK_COMMENT, antlr4::Token::HIDDEN_CHANNEL, close + 2);
        } else {
            size_t length = 0;
            const size_t type = punctuation(text, i, &length);
            if (type == kNoToken)
                return false;
            emitToken(type, antlr4::Token::DEFAULT_CHANNEL, i + length);
        }
    }
    // The end of file comes from the generated lexer, from the end of the input.
    _input->seek(size);
    setLine(line);
    setCharPositionInLine(column);
    m_tokens = std::move(tokens);
    m_scanned = true;
    return true;
}

std::unique_ptr<antlr4::Token> ScannedLexer::nextToken()
{
    if (m_next < m_tokens.size())
        return std::move(m_tokens[m_next++]);
    // The scan leaves the input at its end; a lexer reset since reads the text again itself.
    if (m_scanned && !hitEOF && _input->index() >= _input->size())
        return endOfFile();
    return STLexer::nextToken();
}

// The generated lexer's first token at the end of a scanned text: its simulator matches the end of
// file without consuming anything, and the lexer emits it from where the scan stopped. Its DFA
// never keeps an edge for the end of file, so it would work that edge out again for every text.
std::unique_ptr<antlr4::Token> ScannedLexer::endOfFile()
{
    token.reset();
    channel = antlr4::Token::DEFAULT_CHANNEL;
    tokenStartCharIndex = _input->index();
    tokenStartCharPositionInLine = getCharPositionInLine();
    tokenStartLine = getLine();
    _text.clear();
    hitEOF = true;
    type = antlr4::Token::EOF;
    emit();
    return std::move(token);
}

size_t ScannedLexer::getLine() const
{
    return static_cast<antlr4::atn::LexerATNSimulator *>(_interpreter)->getLine();
}

size_t ScannedLexer::getCharPositionInLine()
{
    return static_cast<antlr4::atn::LexerATNSimulator *>(_interpreter)->getCharPositionInLine();
}

antlr4::WritableToken *ScannedLexer::writable(antlr4::Token *token)
{
    if (!token)
        return nullptr;
    const std::type_info &type = typeid(*token);
    if (type == typeid(ScannedToken) || type == typeid(antlr4::CommonToken))
        return static_cast<antlr4::CommonToken *>(token);
    return dynamic_cast<antlr4::WritableToken *>(token);
}
