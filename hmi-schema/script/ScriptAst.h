#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace Hmi {

enum ScriptNodeKind {
    Program = 0, Declaration, Assignment, IfStatement, Block, ExpressionStatement, Literal,
    IdentifierNode, Unary, Infix, Conditional, HostCall, MathCall, CtxField
};

// One node of the syntax tree. The tree is a value: copying a node copies its
// subtree. Copying and destroying work without recursion, since an infix chain
// can be thousands of nodes deep.
struct ScriptAstNode
{
    int kind = Program;
    int op = 1;
    QString text;
    QVariant value;
    int offset = 0;
    int length = 0;
    int line = 1;
    int column = 1;
    std::vector<ScriptAstNode> children;

    ScriptAstNode() = default;
    ScriptAstNode(const ScriptAstNode &other);
    ScriptAstNode(ScriptAstNode &&other) noexcept = default;
    ScriptAstNode &operator=(const ScriptAstNode &other);
    ScriptAstNode &operator=(ScriptAstNode &&other) noexcept;
    ~ScriptAstNode();

    // Visits every node of the subtree in pre-order (parent before children,
    // children in order) without recursion.
    void visit(const std::function<void(const ScriptAstNode &)> &fn) const;

private:
    void copyFieldsFrom(const ScriptAstNode &other);
    void releaseChildren() noexcept;
};

} // namespace Hmi
