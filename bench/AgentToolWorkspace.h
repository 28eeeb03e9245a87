/*
 * Builds a project of generated function blocks and joins it to an agent tool executor, so that a
 * bench can call tools on real project data. The constructor registers the editors, fills each PLC
 * and only then hands the registry and the project to the executor, both as plain pointers. The
 * two adapters wrap that same registry and executor, so a call through them reaches this one
 * project.
 */
#pragma once

#include <agent/routing/ToolAdapters.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/tools/tests/AiTextBlock.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A project of PLCs with ST function blocks "Block0".."BlockN-1" in a temporary
// folder, with the tool registry and executor the agent reaches it through.
struct AgentToolWorkspace
{
    AgentToolWorkspace(const QStringList &plcs, int blocksPerPlc)
    {
        registerTestEditors();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.path());
        for (const QString &name : plcs) {
            PLC_Project *plc = project->addPlc(name, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
            for (int block = 0; block < blocksPerPlc; ++block)
                AiTextBlock::addTo(plc->getFBs(), plc, project.get(), QStringLiteral("Block%1").arg(block),
                                   QStringLiteral("st"),
                                   QStringLiteral("FUNCTION_BLOCK Block%1\nEND_FUNCTION_BLOCK").arg(block));
        }
        executor.setToolRegistry(&registry);
        executor.toolContext()->setProjectMag(project.get());
    }
    // Runs before any member is destroyed, so the executor's context no longer points to the
    // project when that goes.
    ~AgentToolWorkspace() { executor.toolContext()->setProjectMag(nullptr); }
    // The executor and the adapters hold addresses of this object's own members; a copy's would
    // still point into the source.
    AgentToolWorkspace(const AgentToolWorkspace &) = delete;
    AgentToolWorkspace &operator=(const AgentToolWorkspace &) = delete;

    QTemporaryDir folder;
    std::unique_ptr<ProjectMag> project;
    ToolRegistry registry;
    ToolExecutor executor;
    AgentV2::ToolRegistryAdapter registryAdapter{&registry};
    AgentV2::ToolExecutorAdapter executorAdapter{&executor};
};
