#include "StArena.h"

#include <tree/ParseTree.h>

#include <algorithm>

namespace sttree {

namespace {
// Small parses (one statement in the editor) stay small; a long program's blocks stay under the
// size at which the heap maps pages of their own.
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = 64 * 1024;

// A thread keeps at most this many spare children vectors (well under a megabyte), each with room
// for three to eight children; a larger one goes back to the heap.
constexpr std::size_t kSpareVectors = 8192;
constexpr std::size_t kLargestSpare = 8;

// The spare vectors of this thread. A session may still end while the thread's objects are being
// destroyed; the flag, which needs no destruction, says when the spares are gone.
thread_local bool tSparesGone = false;
struct Spares {
    std::vector<std::vector<antlr4::tree::ParseTree *>> vectors;
    ~Spares() { tSparesGone = true; }
};
thread_local Spares tSpares;
}

void takeChildrenRoom(std::vector<antlr4::tree::ParseTree *> &children)
{
    if (!tSparesGone && !tSpares.vectors.empty()) {
        children = std::move(tSpares.vectors.back());
        tSpares.vectors.pop_back();
        return;
    }
    children.reserve(3);
}

void giveChildrenRoom(std::vector<antlr4::tree::ParseTree *> &children)
{
    const std::size_t room = children.capacity();
    if (room < 3 || room > kLargestSpare || tSparesGone)
        return;
    std::vector<std::vector<antlr4::tree::ParseTree *>> &spares = tSpares.vectors;
    if (spares.size() >= kSpareVectors)
        return;
    children.clear();
    spares.push_back(std::move(children));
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
    for (antlr4::tree::ParseTree *node : m_nodes) {
        giveChildrenRoom(node->children);
        node->~ParseTree();
    }
}

} // namespace sttree
