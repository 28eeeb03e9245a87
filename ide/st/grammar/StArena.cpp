#include "StArena.h"

#include <tree/ParseTree.h>

#include <algorithm>

namespace sttree {

namespace {
// Small parses (one statement in the editor) stay small; a long program's blocks stay under the
// size at which the heap maps pages of their own.
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = 64 * 1024;
}

void Arena::grow(std::size_t atLeast)
{
    const std::size_t size = std::max(atLeast, m_size == 0 ? kFirstBlock : std::min(2 * m_size, kLargestBlock));
    m_blocks.emplace_back(new char[size]);
    m_block = m_blocks.back().get();
    m_size = size;
    m_used = 0;
}

NodeArena::~NodeArena()
{
    for (antlr4::tree::ParseTree *node : m_nodes)
        node->~ParseTree();
}

} // namespace sttree
