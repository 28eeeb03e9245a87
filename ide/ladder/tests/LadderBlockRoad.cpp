/*
 * Takes a ladder block through reading, an assistant's write and compiling, and collects each
 * stage's outcome in one result. A failed read returns at once with only the error set, and
 * without a PLC the run ends after the write. The host passed to the write creates networks in the
 * same program and hands out the caller's variable targets.
 */
#include "LadderBlockRoad.h"

#include <ladder/doc/LadderProgram.h>

#include <plcmodel/userfunbase.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QRegularExpression>

namespace {
// The road's networks are the program's own; its variables land where the road was told.
class RoadHost : public LadderWriteHost
{
public:
    RoadHost(LadderProgram &program, const LadderRoadVariables &variables)
        : m_program(program), m_variables(variables)
    {
    }

    LadderNetwork *newNetwork() override { return m_program.createNetwork(); }
    LadderVariableTarget *userVariables() override { return m_variables.user; }
    LadderVariableTarget *blockVariables() override { return m_variables.block; }

private:
    // Held by reference, so the program must outlive the host.
    LadderProgram &m_program;
    LadderRoadVariables m_variables;
};
} // namespace

LadderBlockRoad writeAndCompileLadderBlock(ProjectMag *project, PLC_Project *plc, userfunbase *block,
                                           const QString &programFile, const QString &content,
                                           const LadderRoadVariables &variables)
{
    LadderBlockRoad road;
    LadderProgram program(project, plc, block ? block->programType() : 1, block);
    QString error;
    switch (program.readFile(programFile, &error)) {
    case LadderProgram::FileRead::NotOpened:
        road.readError = QStringLiteral("cannot open ") + programFile;
        return road;
    case LadderProgram::FileRead::Damaged:
        road.readError = error;
        return road;
    case LadderProgram::FileRead::Read:
        break;
    }
    // Taken before the write, which is applied against this content; a failed read passes an empty
    // string instead.
    const ProgramEditorReadResult before = program.aiReadContent(plc, 1, 0);
    RoadHost host(program, variables);
    // One target is enough to pass the host, so either of its variable getters may return null.
    const bool declares = variables.user || variables.block;
    road.write = program.applyAssistantWrite(plc, before.ok ? before.content : QString(), content,
                                             declares ? &host : nullptr);
    // Collected before the PLC check, so it is filled even when nothing compiles.
    road.pendingInstances = program.pendingInstances();
    // As a block's frame, nothing compiles for no PLC.
    if (!plc)
        return road;
    bool failed = false;
    road.il = program.compile(&failed, plc, 0);
    road.compiled = !failed;
    return road;
}

QStringList ladderIlLines(const QString &il)
{
    QStringList lines;
    // Matching a run of line breaks treats "\r\n" as one.
    for (const QString &line : il.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("/*")))
            lines << line.trimmed();
    return lines;
}
