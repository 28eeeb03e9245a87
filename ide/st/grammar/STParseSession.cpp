#include "STParseSession.h"

#include "StScanner.h"
#include "StHelperDfa.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace {

bool opensLevel(size_t type)
{
    switch (type) {
    case STLexer::LPAREN:
    case STLexer::LBRACK:
    case STLexer::IF:
    case STLexer::CASE:
    case STLexer::FOR:
    case STLexer::WHILE:
    case STLexer::REPEAT:
    case STLexer::STRUCT:
        return true;
    default:
        return false;
    }
}

bool closesLevel(size_t type)
{
    switch (type) {
    case STLexer::RPAREN:
    case STLexer::RBRACK:
    case STLexer::END_IF:
    case STLexer::END_CASE:
    case STLexer::END_FOR:
    case STLexer::END_WHILE:
    case STLexer::END_REPEAT:
    case STLexer::END_STRUCT:
        return true;
    default:
        return false;
    }
}

// After an operand a "+" or "-" is binary (a loop in the parser); elsewhere it is a prefix
// operator, and each one is a further level of recursion, as is each "**", POINTER TO and
// REFERENCE TO.
bool endsOperand(size_t type)
{
    return type == STLexer::ID || type == STLexer::RPAREN || type == STLexer::RBRACK || type == STLexer::DEREF
           || type == STLexer::THIS || (type >= STLexer::BOOL_LITERAL && type <= STLexer::DATE_AND_TIME_LITERAL);
}

bool chainsLevel(size_t type, size_t previous)
{
    if (type == STLexer::PLUS || type == STLexer::MINUS)
        return !endsOperand(previous);
    return type == STLexer::NOT || type == STLexer::POWER || type == STLexer::POINTER || type == STLexer::REFERENCE;
}

// A binary operator after an operand, or a comma, comes once the prefix operators before that
// operand have all been applied: their levels are closed again (NOT a AND NOT b nests once).
bool closesChain(size_t type, size_t previous)
{
    switch (type) {
    case STLexer::PLUS:
    case STLexer::MINUS:
        return endsOperand(previous);
    case STLexer::OR:
    case STLexer::XOR:
    case STLexer::AND:
    case STLexer::EQ:
    case STLexer::NEQ:
    case STLexer::LT:
    case STLexer::GT:
    case STLexer::LTE:
    case STLexer::GTE:
    case STLexer::MUL:
    case STLexer::DIV:
    case STLexer::MOD:
    case STLexer::COMMA:
        return true;
    default:
        return false;
    }
}

// The text of a session as the lexer reads it: code points for the input stream, and UTF-8 bytes
// for the quick scan. A plain ASCII text is both already; anything else goes through UTF-8 as the
// runtime's own loading does (which also drops a byte order mark).
class SessionInputStream : public antlr4::ANTLRInputStream
{
public:
    SessionInputStream(const QString &text, std::string *bytes)
    {
        const QChar *characters = text.constData();
        const size_t size = size_t(text.size());
        size_t ascii = 0;
        while (ascii < size && characters[ascii].unicode() < 0x80)
            ++ascii;
        if (ascii == size) {
            bytes->resize(size);
            _data.resize(size);
            for (size_t i = 0; i < size; ++i) {
                (*bytes)[i] = char(characters[i].unicode());
                _data[i] = char32_t(characters[i].unicode());
            }
        } else {
            const QByteArray utf8 = text.toUtf8();
            bytes->assign(utf8.constData(), size_t(utf8.size()));
            load(*bytes);
        }
    }

    // Where the runtime steps forward one character at a time, and ends at the same place.
    void seek(size_t index) override { p = index <= p ? index : std::min(index, _data.size()); }
};

// The token stream of a session. The parser asks for the current token and the one before it at
// nearly every rule it enters and leaves, and the predictor for the tokens ahead; where the answer
// is plain (the current token, a previous token on the stream's channel right before it, tokens
// ahead once the buffer holds the end of file) it comes straight from the buffer, otherwise from
// the runtime's walk. Tokens get their index without the runtime's dynamic cast.
class SessionTokenStream : public antlr4::CommonTokenStream
{
public:
    using CommonTokenStream::CommonTokenStream;

    antlr4::Token *LT(ssize_t k) override
    {
        // A current index inside the buffer means the stream is set up (setting up fetches it).
        if (k == 1 && _p < _tokens.size())
            return _tokens[_p].get();
        // The token before, where it is on the channel (at _p 0 the index wraps past the buffer).
        if (k == -1 && _p - 1 < m_onChannel.size() && m_onChannel[_p - 1])
            return _tokens[_p - 1].get();
        return otherLT(k);
    }

    // LA(k) for k >= 1, without the calls through the stream's interface where the buffer holds
    // every token.
    size_t typeAhead(size_t k)
    {
        if (_p < _tokens.size() && _fetchedEOF)
            return _tokens[k == 1 ? _p : aheadIndex(k)]->getType();
        return LA(ssize_t(k));
    }

    // The runtime's consume where the next token is on the channel (or the end of file): the
    // current index moves to it.
    void consume() override
    {
        if (_fetchedEOF && _p + 1 < _tokens.size() && m_onChannel[_p + 1]) {
            ++_p;
            return;
        }
        CommonTokenStream::consume();
    }

    void setTokenSource(antlr4::TokenSource *tokenSource) override
    {
        CommonTokenStream::setTokenSource(tokenSource);
        m_onChannel.clear();
    }

    void reserve(size_t tokens)
    {
        _tokens.reserve(tokens);
        m_onChannel.reserve(tokens);
    }

protected:
    size_t fetch(size_t n) override
    {
        if (_fetchedEOF)
            return 0;
        size_t i = 0;
        while (i < n) {
            std::unique_ptr<antlr4::Token> token = _tokenSource->nextToken();
            if (antlr4::WritableToken *writable = ScannedLexer::writable(token.get()))
                writable->setTokenIndex(_tokens.size());
            const bool end = token->getType() == antlr4::Token::EOF;
            m_onChannel.push_back(end || token->getChannel() == channel);
            _tokens.push_back(std::move(token));
            ++i;
            if (end) {
                _fetchedEOF = true;
                break;
            }
        }
        return i;
    }

private:
    // LT(k) for every k but the current token's, kept out of line so that the current token's
    // answer is a few instructions.
    [[gnu::noinline]] antlr4::Token *otherLT(ssize_t k)
    {
        if (k > 1 && _p < _tokens.size() && _fetchedEOF)
            return _tokens[aheadIndex(size_t(k))].get();
        return CommonTokenStream::LT(k);
    }

    // The index LT(k) answers once every token is buffered: k - 1 steps to the next token on the
    // channel, stopping at the end of file, which is on every channel.
    size_t aheadIndex(size_t k) const
    {
        size_t i = _p;
        const size_t size = _tokens.size();
        for (size_t n = 1; n < k && i + 1 < size; ++n) {
            ++i;
            while (!m_onChannel[i])
                ++i;
        }
        return i;
    }

    // Per buffered token: on the stream's channel, or the end of file (which is on every channel).
    std::vector<unsigned char> m_onChannel;
};

// SLL prediction that follows the decision's DFA straight to its answer where the DFA already
// knows the way; the first step it has not seen, a state with predicates and the end of input go
// to the runtime's prediction, which starts the decision afresh. A known path answers what the
// runtime's walk of the same states answers, without its per-call bookkeeping.
class SllPredictor : public antlr4::atn::ParserATNSimulator
{
public:
    using ParserATNSimulator::ParserATNSimulator;

    // The session's own stream, whose lookahead is read from its buffer.
    void setSessionTokens(SessionTokenStream *tokens) { m_tokens = tokens; }

    size_t adaptivePredict(antlr4::TokenStream *input, size_t decision, antlr4::ParserRuleContext *outer) override
    {
        if (getPredictionMode() == antlr4::atn::PredictionMode::SLL) {
            antlr4::dfa::DFA &dfa = decisionToDFA[decision];
            antlr4::dfa::DFAState *state =
                dfa.isPrecedenceDfa() ? dfa.getPrecedenceStartState(parser->getPrecedence()) : dfa.s0;
            for (ssize_t k = 1; state; ++k) {
                const size_t t = input == m_tokens ? m_tokens->typeAhead(size_t(k)) : input->LA(k);
                if (t == antlr4::Token::EOF)
                    break;
                state = knownTarget(state, t);
                if (!state || state == ERROR.get())
                    break;
                if (state->isAcceptState) {
                    if (state->predicates.empty())
                        return state->prediction;
                    const size_t alt = onePredicatedAlt(*state, outer);
                    if (alt != antlr4::atn::ATN::INVALID_ALT_NUMBER)
                        return alt;
                    break;
                }
            }
        }
        return ParserATNSimulator::adaptivePredict(input, decision, outer);
    }

private:
    // The one alternative whose predicates hold at an accept state, where every predicate is a
    // precedence predicate (which only compares with the parser's precedence): what the runtime's
    // evaluation of all of them gives. No alternative, several (which the runtime reports as an
    // ambiguity) or another kind of predicate: INVALID_ALT_NUMBER, and the runtime decides.
    size_t onePredicatedAlt(const antlr4::dfa::DFAState &state, antlr4::ParserRuleContext *outer)
    {
        size_t chosen = antlr4::atn::ATN::INVALID_ALT_NUMBER;
        for (antlr4::dfa::DFAState::PredPrediction *prediction : state.predicates) {
            antlr4::atn::SemanticContext *predicate = prediction->pred.get();
            bool holds = predicate == antlr4::atn::SemanticContext::NONE.get();
            if (!holds) {
                if (typeid(*predicate) != typeid(antlr4::atn::SemanticContext::PrecedencePredicate))
                    return antlr4::atn::ATN::INVALID_ALT_NUMBER;
                holds = predicate->eval(parser, outer);
            }
            if (!holds)
                continue;
            if (chosen != antlr4::atn::ATN::INVALID_ALT_NUMBER && chosen != size_t(prediction->alt))
                return antlr4::atn::ATN::INVALID_ALT_NUMBER;
            chosen = size_t(prediction->alt);
        }
        return chosen;
    }

    // The DFA's edge for t, from a small per-thread table in front of the DFA's locked map. The
    // grammar's DFA lives as long as the program (nothing clears it) and an edge, once made,
    // always leads to the same state, so a remembered edge stays right.
    antlr4::dfa::DFAState *knownTarget(antlr4::dfa::DFAState *from, size_t t)
    {
        struct Edge {
            antlr4::dfa::DFAState *from;
            size_t t;
            antlr4::dfa::DFAState *to;
        };
        thread_local Edge edges[1024] = {};
        Edge &edge = edges[((reinterpret_cast<std::uintptr_t>(from) >> 4) ^ (t * 0x9E37u)) & 1023u];
        if (edge.from == from && edge.t == t)
            return edge.to;
        antlr4::dfa::DFAState *to = getExistingTargetState(from, t);
        if (to)
            edge = {from, t, to};
        return to;
    }

    SessionTokenStream *m_tokens = nullptr;
};

// The parser of a session: a rule context joins its parent without the runtime's dynamic cast,
// since the parent of a context the parser made is always one of its rule contexts. Contexts and
// terminal nodes live in the parser's node arena and go with the parser, as the runtime's tracker
// would delete them.
class SessionParser : public STParser
{
public:
    explicit SessionParser(antlr4::TokenStream *input) : STParser(input) { _nodeArena = &m_nodes; }

    // The runtime's consume, with the terminal node made in the arena.
    antlr4::Token *consume() override
    {
        antlr4::Token *token = getCurrentToken();
        if (token->getType() != antlr4::Token::EOF)
            getInputStream()->consume();
        if (_buildParseTrees || !_parseListeners.empty()) {
            if (_errHandler->inErrorRecoveryMode(this)) {
                antlr4::tree::ErrorNode *node = createErrorNode(token);
                _ctx->addChild(node);
                for (antlr4::tree::ParseTreeListener *listener : _parseListeners)
                    listener->visitErrorNode(node);
            } else {
                antlr4::tree::TerminalNode *node = m_nodes.make<antlr4::tree::TerminalNodeImpl>(token);
                _ctx->addChild(node);
                for (antlr4::tree::ParseTreeListener *listener : _parseListeners)
                    listener->visitTerminal(node);
            }
        }
        return token;
    }

protected:
    void addContextToParseTree() override
    {
        if (_ctx->parent)
            static_cast<antlr4::ParserRuleContext *>(_ctx->parent)->addChild(_ctx);
    }

private:
    sttree::NodeArena m_nodes;
};

// Gives up at the first syntax error without reporting or counting it; the full parse that
// follows reports it.
class SilentBail : public antlr4::BailErrorStrategy
{
public:
    void reportError(antlr4::Parser *, const antlr4::RecognitionException &) override {}
};

} // namespace

STParseSession::STParseSession(const QString &text, antlr4::ANTLRErrorListener *listener)
{
    const auto held = HelperDfa::hold();
    std::string characters;
    m_input = std::make_unique<SessionInputStream>(text, &characters);
    auto lexer = std::make_unique<ScannedLexer>(m_input.get());
    lexer->removeErrorListeners();
    if (listener)
        lexer->addErrorListener(listener);
    lexer->scan(characters);
    auto tokens = std::make_unique<SessionTokenStream>(lexer.get());
    if (lexer->scanned())
        tokens->reserve(lexer->scannedTokens() + 1);
    SessionTokenStream *sessionTokens = tokens.get();
    m_lexer = std::move(lexer);
    m_tokens = std::move(tokens);
    m_tokens->fill();

    if (antlr4::Token *deep = tooDeepToken()) {
        m_rejected = true;
        if (listener) {
            listener->syntaxError(m_lexer.get(), deep, deep->getLine(), deep->getCharPositionInLine(),
                                  "nesting deeper than " + std::to_string(kMaxNesting) + " levels",
                                  nullptr);
        }
        m_tokens.reset();
        sessionTokens = nullptr;
        m_input = std::make_unique<antlr4::ANTLRInputStream>(std::string());
        m_lexer = std::make_unique<ScannedLexer>(m_input.get());
        m_lexer->removeErrorListeners();
        m_tokens = std::make_unique<antlr4::CommonTokenStream>(m_lexer.get());
        m_tokens->fill();
    }

    m_parser = std::make_unique<SessionParser>(m_tokens.get());
    // The parser deletes the interpreter it replaces and the one it holds at the end; the DFA and
    // the context cache are the grammar's shared ones or the helper ones.
    auto *generated = m_parser->getInterpreter<antlr4::atn::ParserATNSimulator>();
    HelperDfa *own = HelperDfa::of(generated->atn);
    auto *predictor = own ? new SllPredictor(m_parser.get(), generated->atn, own->decisions, own->contexts)
                          : new SllPredictor(m_parser.get(), generated->atn, generated->decisionToDFA,
                                             generated->getSharedContextCache());
    predictor->setSessionTokens(sessionTokens);
    m_parser->setInterpreter(predictor);
    m_parser->removeErrorListeners();
    if (listener)
        m_parser->addErrorListener(listener);
}

antlr4::Token *STParseSession::tooDeepToken()
{
    int depth = 0;
    int chain = 0;
    std::vector<int> chainAtOpen;  // the prefix levels still open outside each bracket or block
    size_t previous = STLexer::SEMI;
    for (antlr4::Token *token : m_tokens->getTokens()) {
        if (token->getChannel() != antlr4::Token::DEFAULT_CHANNEL)
            continue;
        const size_t type = token->getType();
        if (opensLevel(type)) {
            ++depth;
            chainAtOpen.push_back(chain);
        } else if (closesLevel(type)) {
            depth = std::max(0, depth - 1);
            if (!chainAtOpen.empty()) {
                chain = chainAtOpen.back();
                chainAtOpen.pop_back();
            }
        }
        if (type == STLexer::SEMI)
            chain = 0;
        else if (chainsLevel(type, previous))
            ++chain;
        else if (closesChain(type, previous))
            chain = chainAtOpen.empty() ? 0 : chainAtOpen.back();
        if (depth + chain > kMaxNesting)
            return token;
        previous = type;
    }
    return nullptr;
}

// SLL prediction reports nothing to the listeners; only the error strategy would.
void STParseSession::prepareFastParse()
{
    m_strategy = m_parser->getErrorHandler();
    m_parser->setErrorHandler(std::make_shared<SilentBail>());
    m_parser->getInterpreter<antlr4::atn::ParserATNSimulator>()->setPredictionMode(antlr4::atn::PredictionMode::SLL);
}

void STParseSession::prepareFullParse()
{
    m_parser->getInterpreter<antlr4::atn::ParserATNSimulator>()->setPredictionMode(antlr4::atn::PredictionMode::LL);
    m_parser->setErrorHandler(m_strategy);
    m_strategy.reset();
}

// Members go in reverse order: parser, token stream, lexer, input stream.
STParseSession::~STParseSession() = default;
