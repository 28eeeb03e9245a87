#pragma once

#include "ProjectLookup.h"

#include <memory>
#include <vector>

// Program blocks held outside any project manager, in the order added: the
// whole lookup of a compile without a project, and the first place the
// project container looks.
class BlockTable : public ProjectLookup
{
public:
    BlockTable();
    ~BlockTable() override;
    BlockTable(const BlockTable &) = delete;
    BlockTable &operator=(const BlockTable &) = delete;

    // Owned; returns the block (null for a null block).
    userfunbase *addBlock(std::unique_ptr<userfunbase> block);

    userfunbase *findByName(const QString &name, int type) const;
    userfunbase *findByPath(const QString &path, int type) const;
    // Of any type, the path as given.
    userfunbase *findByPath(const QString &path) const;

    userfunbase *findFunctionBlock(const QString &name, bool alsoByPath) const override;
    userfunbase *findFunction(const QString &name, bool alsoByPath) const override;
    userfunbase *findProgramBlock(const QString &path) const override;
    QStringList blockPathsOfType(const QString &name, int type, PLC *plc) const override;

private:
    userfunbase *find(const QString &name, int type, bool alsoByPath) const;

    std::vector<std::unique_ptr<userfunbase>> m_blocks;
};
