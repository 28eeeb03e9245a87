#pragma once

#include <ladder/LadderWrite.h>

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
    bool compiled = false;
    QString il;
};

// A ladder block of a project without its editor: its program file opened
// as a program of the block, an assistant's "ld_ai_json" write applied to it
// against the program's own read, as the block's frame applies one, and the
// program compiled for the PLC, as a build compiles it (for no PLC nothing
// compiles). The
// write needs the ladder AI bridge registered (ScopedLadderAiBridge of
// agent/ldbridge); no widget is made.
LadderBlockRoad writeAndCompileLadderBlock(ProjectMag *project, PLC_Project *plc, userfunbase *block,
                                           const QString &programFile, const QString &content);

// The IL lines of a compiled ladder program, trimmed, without its network banners.
QStringList ladderIlLines(const QString &il);
