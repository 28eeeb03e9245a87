#include "StBlockContent.h"

#include "PouText.h"
#include "StBlockCalls.h"

#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

StBlockContent::StBlockContent(const QByteArray &program, int fcReturn, ProgramEditorFrame *frame)
    : m_frame(frame), m_document(frame->programType())
{
    m_document.setServices(&stEditorTextServices());
    m_document.setLookup(frame->projectMag());
    if (frame->programType() == 4)
        m_document.setReturnType(fcReturn);
    // As the editor's compile: the frame's variables in the order its callers number them, the calls resolved
    // for a compile of the calls alone.
    m_document.setVariableSource([frame] { return frame->variables(); });
    m_document.setPreparation([this](int mode) {
        if (mode == 1)
            (void)blockCalls();
        return QString();
    });
    current();
    (void)m_document.importText(pouFileText(program));
    m_document.readDeclarations();
}

StTextDocument *StBlockContent::current() const
{
    m_document.setBlock(m_frame->plc() ? m_frame->plc()->name : QStringLiteral("Global"), m_frame->fullPath(true),
                        m_frame->name());
    return &m_document;
}

QString StBlockContent::compile(bool *error, PLC_Project *plc, int mode)
{
    return current()->compile({plc, plc ? plc->parseAhead() : nullptr, mode}, error);
}

std::vector<PLC_VAR_PTR> StBlockContent::variables() const
{
    return m_document.programType() == 1 ? std::vector<PLC_VAR_PTR>() : current()->readVariables(m_frame->plc());
}

QList<BlockCall> StBlockContent::blockCalls() const
{
    return stTextBlockCalls(*current(), m_outline, m_frame->projectMag(), m_frame->plcProject());
}

QByteArray StBlockContent::programBytes() const
{
    return pouFileBytes(current()->fullSourceText());
}
