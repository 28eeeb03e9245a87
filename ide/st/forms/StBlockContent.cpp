#include "StBlockContent.h"

#include "PouText.h"
#include "StBlockCalls.h"

#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

StBlockContent::StBlockContent(const QByteArray &program, int fcReturn, ProgramEditorFrame *frame)
    : m_frame(frame), m_source(pouFileText(program)), m_fcReturn(fcReturn)
{
    m_outline.prepare(frame->programType(), m_source);
}

StTextDocument *StBlockContent::current() const
{
    if (!m_document) {
        m_document = std::make_unique<StTextDocument>(m_frame->programType());
        m_document->setServices(&stEditorTextServices());
        m_document->setLookup(m_frame->projectMag());
        if (m_frame->programType() == 4)
            m_document->setReturnType(m_fcReturn);
        // As the editor's compile: the frame's variables in the order its callers number them, the calls resolved
        // for a compile of the calls alone.
        m_document->setVariableSource([frame = m_frame] { return frame->variables(); });
        m_document->setPreparation([this](int mode) {
            if (mode == 1)
                (void)blockCalls();
            return QString();
        });
        (void)m_document->importText(m_source);
        m_document->readDeclarations();
        m_document->setCallInfos(m_callInfos);
    }
    m_document->setBlock(m_frame->plc() ? m_frame->plc()->name : QStringLiteral("Global"), m_frame->fullPath(true),
                         m_frame->name());
    return m_document.get();
}

QString StBlockContent::compile(bool *error, PLC_Project *plc, int mode)
{
    return current()->compile({plc, plc ? plc->parseAhead() : nullptr, mode}, error);
}

std::vector<PLC_VAR_PTR> StBlockContent::variables() const
{
    return m_frame->programType() == 1 ? std::vector<PLC_VAR_PTR>() : current()->readVariables(m_frame->plc());
}

QList<BlockCall> StBlockContent::blockCalls() const
{
    const QList<BlockCall> calls = stSourceBlockCalls(m_source, m_frame->programType(), m_outline, m_frame->projectMag(),
                                                      m_frame->plcProject(), m_frame->fullPath(true), m_callInfos);
    if (m_document)
        m_document->setCallInfos(m_callInfos);
    return calls;
}
