// The visit's dispatch: a node goes to its rule's visit function by the rule index, as the
// context's accept would send it, without a dynamic cast of the visitor at every node.
#include "ILCodeGenerator.h"

#include <st/grammar/StDispatch.h>

antlrcpp::Any ILCodeGenerator::visit(antlr4::tree::ParseTree *tree)
{
    return visitByRule(*this, tree);
}

// As the base visitor, whose aggregate the generator keeps: every child in order, the last
// child's result. The result is moved, not copied into the aggregate and out again.
antlrcpp::Any ILCodeGenerator::visitChildren(antlr4::tree::ParseTree *node)
{
    antlrcpp::Any result = defaultResult();
    for (antlr4::tree::ParseTree *child : node->children)
        result = visit(child);
    return result;
}
