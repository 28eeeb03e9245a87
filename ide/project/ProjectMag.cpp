#include "ProjectMag.h"

#include <plcmodel/PLCFun.h>
#include <frames/userfunbase.h>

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

userfunbase *ProjectMag::blockForInstruction(const PLCFun *definition, bool functionBlock)
{
    if (!definition)
        return nullptr;
    auto &list = functionBlock ? innerFunctionBlocks : innerFunctions;
    for (const auto &block : list) {
        if (block->name() == definition->name())
            return block.get();
    }
    const int type = functionBlock ? 3 : 4;
    auto block = std::make_unique<userfunbase>(
        definition->name(), QStringLiteral("INNER/") + QLatin1String(functionBlock ? "FB" : "FC"), type);
    std::vector<PLC_VAR_PTR> variables;
    const QList<InstructionParam> &params = definition->params();
    for (int i = 0; i < params.size(); ++i) {
        const InstructionParam &param = params.at(i);
        PLC_VAR_PTR var = param.acceptedTypes().isEmpty()
                              ? std::make_shared<PLC_Var>(param.name(), param.attribute())
                              : std::make_shared<PLC_Var>(nullptr, param.name(), param.acceptedTypes().first());
        var->setKind(param.attribute());
        var->setId(i);
        variables.push_back(var);
    }
    block->setVariables(variables);
    list.push_back(std::move(block));
    return list.back().get();
}
