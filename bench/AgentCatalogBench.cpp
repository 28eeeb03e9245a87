// ListCatalog of one keyword over a project of 300 user function blocks and
// 5,000 PLC variables beside the installed instruction catalogue: the keyword
// names the last variable, so every source scans its whole list. Target: a
// look-up under 50 ms.

#include "QtBenchMain.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/tests/AiTextBlock.h>
#include <frames/tests/TestProgramEditor.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// Fills a temporary project once and then times repeated ListCatalog calls through the tool
// executor, so building blocks and variables stays outside the measurement. The executor reaches
// the project through its tool context, which holds a plain pointer that the workspace sets last
// and clears first. Success is judged after the loop from the last answer.
constexpr int kBlocks = 300;
constexpr int kVariables = 5000;

struct Workspace
{
    Workspace()
    {
        registerTestEditors();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.path());
        PLC_Project *plc =
            project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        for (int block = 0; block < kBlocks; ++block)
            AiTextBlock::addTo(plc->getFBs(), plc, project.get(), QStringLiteral("Block%1").arg(block),
                               QStringLiteral("st"), QStringLiteral("FUNCTION_BLOCK Block%1\nEND_FUNCTION_BLOCK").arg(block));
        for (int i = 0; i < kVariables; ++i)
            plc->globalVars.push_back(std::make_shared<PLC_Var>(QStringLiteral("Level%1").arg(i), PLC_VarKind::Static,
                                                                PLC_DataType(PLC_TypeKind::Int)));
        executor.toolContext()->setProjectMag(project.get());
    }
    // Runs before any member is destroyed, so the tool context drops its pointer while the project
    // still exists.
    ~Workspace() { executor.toolContext()->setProjectMag(nullptr); }

    // Declared first and therefore destroyed last: the directory outlives the project stored in
    // it.
    QTemporaryDir folder;
    std::unique_ptr<ProjectMag> project;
    ToolExecutor executor;
};

void BM_ListCatalogKeyword(benchmark::State &state)
{
    Workspace &space = madeInsideTheApplication<Workspace>();
    QString answer;
    for (auto _ : state) {
        // The keyword is a literal for index kVariables - 1; change both together, or it no longer
        // names the last variable.
        answer = space.executor.executeTool(QStringLiteral("ListCatalog"), QStringLiteral(R"({"keyword":"Level4999"})"));
        benchmark::DoNotOptimize(answer);
    }
    // An error answer would come back quickly and look like a good time, so a run without a
    // positive answer is reported as an error.
    if (!answer.contains(QLatin1String("\"ok\":true")))
        state.SkipWithError(answer.left(200).toUtf8().constData());
}
BENCHMARK(BM_ListCatalogKeyword)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before any settings are opened here, because Qt derives default settings and data
    // locations from these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
    QCoreApplication::setApplicationName(QStringLiteral("agentcatalog"));
    return runQtBenchmarks(argc, argv);
}
