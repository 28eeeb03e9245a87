#pragma once

// Structured Text function blocks of a given length for the benchmarks that
// need a project of many blocks.
#include <agent/tools/tests/AiTextBlock.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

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
