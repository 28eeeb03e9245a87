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
class NodeArena
{
public:
    NodeArena() = default;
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

private:
    Arena m_memory;
    std::vector<antlr4::tree::ParseTree *> m_nodes;
};

// Room for a new rule context's children: a children vector left by a context of an earlier parse
// on this thread, emptied, or else a new one with room for three (the same smallest heap block as
// one). Every context has children, and a heap block each made up much of the parse's allocations.
void takeChildrenRoom(std::vector<antlr4::tree::ParseTree *> &children);

// Keeps the room of a node's children vector for a later parse on this thread (up to a bound), as
// the node goes; the vector is left empty.
void giveChildrenRoom(std::vector<antlr4::tree::ParseTree *> &children);

// The generated parser's way to make a rule context: in the parser's node arena when it has one,
// otherwise through its tracker as the runtime does.
template <typename T, typename Tracker, typename... Args>
T *createNode(Tracker &tracker, NodeArena *arena, Args &&...args)
{
    if (arena)
        return arena->make<T>(std::forward<Args>(args)...);
    return tracker.template createInstance<T>(std::forward<Args>(args)...);
}

} // namespace sttree
