/*
 * Owns a list of program blocks and answers lookups by walking it from the front, so among several
 * matches the block added first wins. Callers get plain pointers that stay valid as long as the
 * table lives, because a growing vector moves the owning pointers and not the blocks themselves.
 */
#include "BlockTable.h"

#include "userfunbase.h"

BlockTable::BlockTable() = default;

BlockTable::~BlockTable() = default;

userfunbase *BlockTable::addBlock(std::unique_ptr<userfunbase> block)
{
    if (!block)
        return nullptr;
    m_blocks.push_back(std::move(block));
    return m_blocks.back().get();
}

userfunbase *BlockTable::findByName(const QString &name, int type) const
{
    for (const auto &block : m_blocks) {
        if (block->programType() == type && block->name().compare(name, Qt::CaseInsensitive) == 0)
            return block.get();
    }
    return nullptr;
}

userfunbase *BlockTable::findByPath(const QString &path, int type) const
{
    for (const auto &block : m_blocks) {
        if (block->programType() == type && block->fullPath().compare(path, Qt::CaseInsensitive) == 0)
            return block.get();
    }
    return nullptr;
}

// Compares the path with case, unlike the overload that takes a type.
userfunbase *BlockTable::findByPath(const QString &path) const
{
    for (const auto &block : m_blocks) {
        if (block->fullPath() == path)
            return block.get();
    }
    return nullptr;
}

// The name is tried over the whole table before any path, so a later block with this name wins
// over an earlier one whose path matches.
userfunbase *BlockTable::find(const QString &name, int type, bool alsoByPath) const
{
    userfunbase *block = findByName(name, type);
    return block || !alsoByPath ? block : findByPath(name, type);
}

userfunbase *BlockTable::findFunctionBlock(const QString &name, bool alsoByPath) const
{
    return find(name, 3, alsoByPath);
}

userfunbase *BlockTable::findFunction(const QString &name, bool alsoByPath) const
{
    return find(name, 4, alsoByPath);
}

userfunbase *BlockTable::findProgramBlock(const QString &path) const
{
    for (const auto &block : m_blocks) {
        if (block->fullPath() == path)
            return block.get();
    }
    return nullptr;
}

// The PLC argument is ignored here. The paths come in the order the blocks were added, and the
// list is empty when none matches.
QStringList BlockTable::blockPathsOfType(const QString &name, int type, PLC *) const
{
    QStringList paths;
    for (const auto &block : m_blocks) {
        if (block->programType() == type && block->name().compare(name, Qt::CaseInsensitive) == 0)
            paths.append(block->fullPath());
    }
    return paths;
}
