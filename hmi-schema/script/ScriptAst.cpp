/*
 * Gives the syntax tree its copy, move, destroy and walk operations, each driven by an explicit
 * work list so that depth costs heap rather than call stack. Copy construction goes through copy
 * assignment, which builds a full duplicate and hands it to move assignment. Move assignment and
 * the destructor both drop old children through releaseChildren.
 */
#include "ScriptAst.h"

#include <utility>

namespace Hmi {

void ScriptAstNode::copyFieldsFrom(const ScriptAstNode &other)
{
    kind = other.kind;
    op = other.op;
    text = other.text;
    value = other.value;
    offset = other.offset;
    length = other.length;
    line = other.line;
    column = other.column;
}

ScriptAstNode::ScriptAstNode(const ScriptAstNode &other)
{
    *this = other;
}

ScriptAstNode &ScriptAstNode::operator=(const ScriptAstNode &other)
{
    if (this == &other)
        return *this;
    // Building into a local first means a node can be assigned from its own descendant, and the
    // target is unchanged if an allocation throws.
    ScriptAstNode copy;
    copy.copyFieldsFrom(other);
    std::vector<std::pair<ScriptAstNode *, const ScriptAstNode *>> work;
    work.emplace_back(&copy, &other);
    while (!work.empty()) {
        auto [dst, src] = work.back();
        work.pop_back();
        // Sized once, so the pointers pushed below stay valid.
        dst->children.resize(src->children.size());
        for (size_t i = 0; i < src->children.size(); ++i) {
            dst->children[i].copyFieldsFrom(src->children[i]);
            work.emplace_back(&dst->children[i], &src->children[i]);
        }
    }
    *this = std::move(copy);
    return *this;
}

ScriptAstNode &ScriptAstNode::operator=(ScriptAstNode &&other) noexcept
{
    if (this == &other)
        return *this;
    releaseChildren();
    copyFieldsFrom(other);
    children = std::move(other.children);
    other.children.clear();
    return *this;
}

ScriptAstNode::~ScriptAstNode()
{
    releaseChildren();
}

void ScriptAstNode::releaseChildren() noexcept
{
    if (children.empty())
        return;
    std::vector<ScriptAstNode> pending = std::move(children);
    children.clear();
    while (!pending.empty()) {
        // The children move to the list before this node dies, so its own destructor finds none
        // and does not nest.
        ScriptAstNode node = std::move(pending.back());
        pending.pop_back();
        for (ScriptAstNode &child : node.children)
            pending.push_back(std::move(child));
        node.children.clear();
    }
}

void ScriptAstNode::visit(const std::function<void(const ScriptAstNode &)> &fn) const
{
    std::vector<const ScriptAstNode *> stack{this};
    while (!stack.empty()) {
        const ScriptAstNode *node = stack.back();
        stack.pop_back();
        fn(*node);
        // The last one pushed is popped first, so children A, B go on as B, A.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back(&*it);
    }
}

} // namespace Hmi
