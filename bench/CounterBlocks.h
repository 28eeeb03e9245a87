#pragma once

// Structured Text function blocks of a given length for the benchmarks that
// need a project of many blocks.
#include <agent/tools/tests/AiTextBlock.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QDir>

#include <QStringList>

inline QString counterBlockText(int block, int lineCount)
{
    QStringList lines{QStringLiteral("FUNCTION_BLOCK Block%1").arg(block)};
    for (int line = 1; line < lineCount; ++line)
        lines << QStringLiteral("    counter%1 := counter%1 + %2;").arg(block).arg(line);
    lines << QStringLiteral("END_FUNCTION_BLOCK");
    return lines.join(QLatin1Char('\n'));
}

// Blocks "Block0" … of the PLC, each of lineCount lines.
inline void addCounterBlocks(PLC_Project *plc, ProjectMag *project, int blocks, int lineCount)
{
    for (int block = 0; block < blocks; ++block)
        AiTextBlock::addTo(plc->getFBs(), plc, project, QStringLiteral("Block%1").arg(block), QStringLiteral("st"),
                           counterBlockText(block, lineCount));
}

// A project of one PLC with blocks "Block0" … of 60 lines, made by the block editors and saved into folder
// (ending in '/'); the folder, or empty when it could not be written.
inline QString writeCounterProject(const QString &folder, int blocks)
{
    QDir().mkpath(folder);
    ProjectMag project;
    project.setFolder(folder);
    PLC_Project *plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    SubsManager *manager = plc->getFBs();
    for (int block = 0; block < blocks; ++block) {
        ProgramEditorFrame *frame =
            manager->newBlock(QStringLiteral("Block%1").arg(block), manager->pathPrefix(), 1, QString());
        if (frame)
            frame->setProgramLines(counterBlockText(block, 60).split(QLatin1Char('\n')));
    }
    return project.saveProject() ? folder : QString();
}
