#include "ProjectMag.h"

#include "userfunbase.h"

ProjectMag::ProjectMag() = default;

ProjectMag::~ProjectMag() = default;

userfunbase *ProjectMag::addBlock(std::unique_ptr<userfunbase> block)
{
    if (!block)
        return nullptr;
    m_blocks.push_back(std::move(block));
    return m_blocks.back().get();
}

userfunbase *ProjectMag::findBlock(const QString &name, int type, bool alsoByPath) const
{
    for (const auto &block : m_blocks) {
        if (block->programType() == type && block->name().compare(name, Qt::CaseInsensitive) == 0)
            return block.get();
    }
    if (!alsoByPath)
        return nullptr;
    for (const auto &block : m_blocks) {
        if (block->programType() == type && block->fullPath().compare(name, Qt::CaseInsensitive) == 0)
            return block.get();
    }
    return nullptr;
}

userfunbase *ProjectMag::findFunctionBlock(const QString &name, bool alsoByPath) const
{
    return findBlock(name, 3, alsoByPath);
}

userfunbase *ProjectMag::findFunction(const QString &key, bool alsoByPath) const
{
    return findBlock(key, 4, alsoByPath);
}

void ProjectMag::blockNamesOfType(QStringList &names, const QString &name, int type, PLC *) const
{
    for (const auto &block : m_blocks) {
        if (block->programType() == type && block->name().compare(name, Qt::CaseInsensitive) == 0)
            names.append(block->fullPath());
    }
}
