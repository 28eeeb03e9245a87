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

// The spare vectors of this thread, between the arenas that use them. An arena may still end
// while the thread's objects are being destroyed; the flag, which needs no destruction, says when
// the spares are gone.
thread_local bool tSparesGone = false;
struct Spares {
    std::vector<std::vector<antlr4::tree::ParseTree *>> vectors;
    ~Spares() { tSparesGone = true; }
};
thread_local Spares tSpares;
} // namespace

void Arena::grow(std::size_t atLeast)
{
    const std::size_t size = std::max(atLeast, m_size == 0 ? kFirstBlock : std::min(2 * m_size, kLargestBlock));
    m_blocks.emplace_back(new char[size]);
    m_block = m_blocks.back().get();
    m_size = size;
    m_used = 0;
}

NodeArena::NodeArena()
{
    if (!tSparesGone)
        m_spares.swap(tSpares.vectors);
}

NodeArena::~NodeArena()
{
    m_spares.reserve(std::min(kSpareVectors, m_spares.size() + m_nodes.size()));
    for (antlr4::tree::ParseTree *node : m_nodes) {
        std::vector<antlr4::tree::ParseTree *> &children = node->children;
        const std::size_t room = children.capacity();
        if (room >= 3 && room <= kLargestSpare && m_spares.size() < kSpareVectors) {
            children.clear();
            m_spares.push_back(std::move(children));
        }
        node->~ParseTree();
    }
    if (tSparesGone)
        return;
    // Another arena of this thread may have given some back meanwhile: the thread keeps the larger
    // set, topped up from the other.
    std::vector<std::vector<antlr4::tree::ParseTree *>> &kept = tSpares.vectors;
    if (kept.size() < m_spares.size())
        kept.swap(m_spares);
    while (!m_spares.empty() && kept.size() < kSpareVectors) {
        kept.push_back(std::move(m_spares.back()));
        m_spares.pop_back();
    }
}

} // namespace sttree
