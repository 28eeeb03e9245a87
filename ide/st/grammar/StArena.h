#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace antlr4::tree {
class ParseTree;
}

// Memory for the many small objects of one parse (tokens, tree nodes), taken from a few large
// blocks and given back all at once: a parse makes hundreds of thousands of them and frees them
// together, and one heap allocation and release each was a large share of its time.
namespace sttree {

class Arena
{
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    void *allocate(std::size_t size, std::size_t alignment)
    {
        std::size_t offset = (m_used + alignment - 1) & ~(alignment - 1);
        if (offset + size > m_size) {
            grow(size + alignment);
            offset = 0;
        }
        m_used = offset + size;
        return m_block + offset;
    }

private:
    void grow(std::size_t atLeast);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_block = nullptr;
    std::size_t m_size = 0;
    std::size_t m_used = 0;
};

// Parse tree nodes in an arena. Each node's destructor runs when the arena goes (as the parser's
// tracker would delete it), so whatever a node owns itself, such as its children vector, is
// released as before. Nodes must not be deleted one by one.
//
// Every rule context has children, and a heap block for each made up much of a parse's
// allocations. The arena starts with the children vectors that earlier parses on its thread left
// behind (emptied), owns them while it lives, and gives the room of its own nodes' vectors back to
// the thread it ends on (up to a bound).
class NodeArena
{
public:
    NodeArena();
    ~NodeArena();
    NodeArena(const NodeArena &) = delete;
    NodeArena &operator=(const NodeArena &) = delete;

    template <typename T, typename... Args>
    T *make(Args &&...args)
    {
        T *node = new (m_memory.allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
        m_nodes.push_back(node);
        return node;
    }

    // Room for a new context's children: a spare vector, or else a new one with room for three
    // (the same smallest heap block as one).
    void makeRoom(std::vector<antlr4::tree::ParseTree *> &children)
    {
        if (m_spares.empty()) {
            children.reserve(3);
            return;
        }
        children = std::move(m_spares.back());
        m_spares.pop_back();
    }

private:
    Arena m_memory;
    std::vector<antlr4::tree::ParseTree *> m_nodes;
    std::vector<std::vector<antlr4::tree::ParseTree *>> m_spares;
};

// The generated parser's way to make a rule context: in the parser's node arena when it has one,
// otherwise through its tracker as the runtime does. A context starts with room for three
// children; growing from one place to two and four cost moves for the usual two or three.
template <typename T, typename Tracker, typename... Args>
T *createNode(Tracker &tracker, NodeArena *arena, Args &&...args)
{
    if (arena) {
        T *node = arena->make<T>(std::forward<Args>(args)...);
        arena->makeRoom(node->children);
        return node;
    }
    T *node = tracker.template createInstance<T>(std::forward<Args>(args)...);
    node->children.reserve(3);
    return node;
}

} // namespace sttree
