#pragma once

#include <ladder/doc/LadderWrite.h>
#include <plcmodel/VarDeclarationText.h>

#include <QList>
#include <QString>
#include <QStringList>

class PLC_Project;
class ProjectMag;
class userfunbase;

// What became of a ladder block on the road below.
struct LadderBlockRoad
{
    // Empty when the file was read; else why not.
    QString readError;
    LadderWriteResult write;
    // The FB/FC instances the write declared that no call box holds.
    QList<ExtraVarEntry> pendingInstances;
    bool compiled = false;
    QString il;
};

// Where the write's "variables_st" lands on the road: the PLC's user
// variables, the block's own. With neither, a write that declares variables
// is refused.
struct LadderRoadVariables
{
    LadderVariableTarget *user = nullptr;
    LadderVariableTarget *block = nullptr;
};

// A ladder block of a project without its editor: its program file opened
// as a program of the block, an assistant's "ld_ai_json" write applied to it
// against the program's own read, as the block's frame applies one, and the
// program compiled for the PLC, as a build compiles it (for no PLC nothing
// compiles). The
// write needs the ladder AI bridge registered (ScopedLadderAiBridge of
// agent/ldbridge); no widget is made.
LadderBlockRoad writeAndCompileLadderBlock(ProjectMag *project, PLC_Project *plc, userfunbase *block,
                                           const QString &programFile, const QString &content,
                                           const LadderRoadVariables &variables = {});

// The IL lines of a compiled ladder program, trimmed, without its network banners.
QStringList ladderIlLines(const QString &il);
