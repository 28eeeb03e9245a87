#pragma once

#include <plcmodel/BlockTable.h>
#include <plcmodel/PLC.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A generated ST program of many blocks that uses every statement kind: what the compile
// benchmark measures and the test that pins its IL and code words compiles.
QString generatedBlock(int n);
QStringList generatedBlocks(int blocks, int *lines);

// The installed catalogue, the target model and the program's declarations: what a compile needs
// before its first block.
struct GeneratedProgramCompiler
{
    explicit GeneratedProgramCompiler(const QString &deviceList);
    ~GeneratedProgramCompiler();

    // The IL of every block, with the program's contact first and its end last; empty on failure.
    QString compileBlocks(const QStringList &sources);
    // The code words of the blocks, through label resolution; empty on failure.
    QByteArray compileToCodeWords(const QStringList &sources);

    BlockTable project;
    std::unique_ptr<PLC> plc;
    std::vector<PLC_VAR_PTR> variables;
};
