#pragma once

#include <plcmodel/BlockTable.h>
#include <plcmodel/PLC.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class STParseAhead;

// A generated ST program of many blocks that uses every statement kind: what the compile
// benchmark measures and the test that pins its IL and code words compiles.
QString generatedBlock(int n);
QStringList generatedBlocks(int blocks, int *lines);
// Queues the parse of each block with the rule of a block, codeSectionStrict.
void queueGeneratedBlocks(STParseAhead &ahead, const QStringList &sources);

// The installed catalogue, the target model and the program's declarations: what a compile needs
// before its first block.
struct GeneratedProgramCompiler
{
    explicit GeneratedProgramCompiler(const QString &deviceList);
    ~GeneratedProgramCompiler();

    // The IL of every block, with the program's contact first and its end last; empty on failure.
    // The blocks are parsed ahead, by queued where they are queued there already.
    QString compileBlocks(const QStringList &sources, STParseAhead *queued = nullptr);
    // The code words of the blocks, through label resolution; empty on failure.
    QByteArray compileToCodeWords(const QStringList &sources, STParseAhead *queued = nullptr);

    BlockTable project;
    std::unique_ptr<PLC> plc;
    std::vector<PLC_VAR_PTR> variables;
};
