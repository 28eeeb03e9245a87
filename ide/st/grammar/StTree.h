#pragma once

#include <ParserRuleContext.h>
#include <tree/TerminalNode.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Questions about parse tree nodes that the generated accessors answer with two dynamic casts
// per child (and the visitor's dispatch with one per node). Here the kind of a node is looked up
// once per node type and kept, so a walk over a large tree asks the type system a few dozen
// times instead of once per child. The answers are those of the generated accessors.
namespace sttree {

constexpr std::ptrdiff_t kNotARule = -1;

// The rule index of a parser rule context; kNotARule for anything else (a terminal, null).
std::ptrdiff_t ruleIndex(antlr4::tree::ParseTree *node);

// The i-th child of ctx that is a context of the rule, as ctx->getRuleContext<T>(i) finds it.
antlr4::ParserRuleContext *ruleChild(antlr4::ParserRuleContext *ctx, std::size_t rule, std::size_t i = 0);

template <typename T>
T *ruleChild(antlr4::ParserRuleContext *ctx, std::size_t rule, std::size_t i = 0)
{
    return static_cast<T *>(ruleChild(ctx, rule, i));
}

// Every child of ctx that is a context of the rule, as ctx->getRuleContexts<T>().
template <typename T>
std::vector<T *> ruleChildren(antlr4::ParserRuleContext *ctx, std::size_t rule)
{
    std::vector<T *> found;
    for (antlr4::tree::ParseTree *child : ctx->children) {
        if (ruleIndex(child) == std::ptrdiff_t(rule))
            found.push_back(static_cast<T *>(child));
    }
    return found;
}

// The i-th terminal (or error node) child of ctx with the token type, as ctx->getToken(type, i).
antlr4::tree::TerminalNode *tokenChild(antlr4::ParserRuleContext *ctx, std::size_t type, std::size_t i = 0);

// Every terminal (or error node) child of ctx with the token type, as ctx->getTokens(type).
std::vector<antlr4::tree::TerminalNode *> tokenChildren(antlr4::ParserRuleContext *ctx, std::size_t type);

// A terminal or error node as such; null for a rule context.
antlr4::tree::TerminalNode *asTerminal(antlr4::tree::ParseTree *node);

// The node's text as node->getText() gives it, the terminals' texts joined, built in one
// string instead of one string stream per rule level.
std::string joinedText(antlr4::tree::ParseTree *node);

// Runs f when it goes out of scope, as antlrcpp::finally does, without wrapping f in std::function.
template <typename F>
class OnExit
{
public:
    explicit OnExit(F f) : m_f(std::move(f)) {}
    ~OnExit() { m_f(); }
    OnExit(const OnExit &) = delete;
    OnExit &operator=(const OnExit &) = delete;

private:
    F m_f;
};

template <typename F>
OnExit<F> onExit(F f)
{
    return OnExit<F>(std::move(f));
}

} // namespace sttree
