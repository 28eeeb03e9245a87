#include "StTree.h"

#include <InterpreterRuleContext.h>
#include <Token.h>

#include <cstdint>
#include <typeinfo>
#include <unordered_map>

namespace sttree {

namespace {

// Neither a parser's rule context nor a terminal.
constexpr std::ptrdiff_t kOther = -2;

// What a node type is, found with dynamic casts the first time a thread meets the type. An
// interpreter's context carries its rule per object and is never kept.
std::ptrdiff_t lookUpKind(antlr4::tree::ParseTree *node, const std::type_info *type)
{
    thread_local std::unordered_map<const std::type_info *, std::ptrdiff_t> kinds;
    const auto known = kinds.find(type);
    if (known != kinds.end())
        return known->second;
    std::ptrdiff_t kind = kOther;
    if (auto *rule = dynamic_cast<antlr4::ParserRuleContext *>(node))
        kind = std::ptrdiff_t(rule->getRuleIndex());
    else if (dynamic_cast<antlr4::tree::TerminalNode *>(node))
        kind = kNotARule;
    if (!dynamic_cast<antlr4::InterpreterRuleContext *>(node))
        kinds.emplace(type, kind);
    return kind;
}

// An open-addressed table in front of the map: a walk meets the same few dozen types over and
// over, and a type once placed is never pushed out, so its hit does not depend on where the
// linker put the type's information. Plain data, so the per-thread table needs no
// initialisation at each use.
struct Slot {
    const std::type_info *type;
    std::ptrdiff_t kind;
};
// Sparse enough that the few dozen types a compile meets rarely share a run of slots, wherever
// the linker put them: a hit is then one probe.
constexpr int kSlotBits = 11;
constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
thread_local Slot tKinds[kSlots] = {};

std::size_t firstSlot(const std::type_info *type)
{
    return std::size_t((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
}

// A miss, out of line: the hit is a few instructions where it is asked. A full table only
// leaves the type to the map.
[[gnu::noinline]] std::ptrdiff_t classifyMiss(antlr4::tree::ParseTree *node, const std::type_info *type, Slot *free)
{
    const std::ptrdiff_t kind = lookUpKind(node, type);
    if (free && !dynamic_cast<antlr4::InterpreterRuleContext *>(node))
        *free = {type, kind};
    return kind;
}

inline std::ptrdiff_t classify(antlr4::tree::ParseTree *node)
{
    const std::type_info *type = &typeid(*node);
    for (std::size_t i = firstSlot(type), probes = 0; probes < kSlots; i = (i + 1) & (kSlots - 1), ++probes) {
        Slot &slot = tKinds[i];
        if (slot.type == type)
            return slot.kind;
        if (!slot.type)
            return classifyMiss(node, type, &slot);
    }
    return classifyMiss(node, type, nullptr);
}

} // namespace

std::ptrdiff_t ruleIndex(antlr4::tree::ParseTree *node)
{
    const std::ptrdiff_t kind = node ? classify(node) : kNotARule;
    return kind == kOther ? kNotARule : kind;
}

antlr4::ParserRuleContext *ruleChild(antlr4::ParserRuleContext *ctx, std::size_t rule, std::size_t i)
{
    std::size_t seen = 0;
    for (antlr4::tree::ParseTree *child : ctx->children) {
        if (classify(child) == std::ptrdiff_t(rule) && seen++ == i)
            return static_cast<antlr4::ParserRuleContext *>(child);
    }
    return nullptr;
}

antlr4::tree::TerminalNode *tokenChild(antlr4::ParserRuleContext *ctx, std::size_t type, std::size_t i)
{
    std::size_t seen = 0;
    for (antlr4::tree::ParseTree *child : ctx->children) {
        if (classify(child) != kNotARule)
            continue;
        auto *terminal = static_cast<antlr4::tree::TerminalNode *>(child);
        if (terminal->getSymbol()->getType() == type && seen++ == i)
            return terminal;
    }
    return nullptr;
}

std::vector<antlr4::tree::TerminalNode *> tokenChildren(antlr4::ParserRuleContext *ctx, std::size_t type)
{
    std::vector<antlr4::tree::TerminalNode *> found;
    for (antlr4::tree::ParseTree *child : ctx->children) {
        if (classify(child) != kNotARule)
            continue;
        auto *terminal = static_cast<antlr4::tree::TerminalNode *>(child);
        if (terminal->getSymbol()->getType() == type)
            found.push_back(terminal);
    }
    return found;
}

antlr4::tree::TerminalNode *asTerminal(antlr4::tree::ParseTree *node)
{
    return node && classify(node) == kNotARule ? static_cast<antlr4::tree::TerminalNode *>(node) : nullptr;
}

namespace {

void appendText(antlr4::tree::ParseTree *node, std::string &out)
{
    if (antlr4::tree::TerminalNode *terminal = asTerminal(node)) {
        out += terminal->getSymbol()->getText();
        return;
    }
    for (antlr4::tree::ParseTree *child : node->children)
        appendText(child, out);
}

} // namespace

std::string joinedText(antlr4::tree::ParseTree *node)
{
    std::string text;
    if (node)
        appendText(node, text);
    return text;
}

} // namespace sttree
