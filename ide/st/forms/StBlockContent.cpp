#include "StBlockContent.h"

#include "PouText.h"
#include "StBlockCalls.h"
#include "StPouDiagnostics.h"

#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

StBlockContent::StBlockContent(const QByteArray &program, int fcReturn, ProgramEditorFrame *frame)
    : m_frame(frame), m_source(pouFileText(program)), m_fcReturn(fcReturn)
{
    m_outline.prepare(frame->programType(), m_source);
}

void StBlockContent::setUp(StTextDocument &document) const
{
    document.setServices(&stEditorTextServices());
    document.setLookup(m_frame->projectMag());
    nameBlock(document);
}

void StBlockContent::nameBlock(StTextDocument &document) const
{
    document.setBlock(m_frame->plc() ? m_frame->plc()->name : QStringLiteral("Global"), m_frame->fullPath(true),
                      m_frame->name());
}

StTextDocument *StBlockContent::current() const
{
    if (!m_document) {
        m_document = std::make_unique<StTextDocument>(m_frame->programType());
        setUp(*m_document);
        // As the editor's compile: the frame's variables in the order its callers number them, the calls resolved
        // for a compile of the calls alone.
        m_document->setVariableSource([frame = m_frame] { return frame->variables(); });
        m_document->setPreparation([this](int mode) {
            if (mode == 1)
                (void)blockCalls();
            return QString();
        });
        (void)m_document->importText(m_source);
        // As the editor takes the info file's return type after the text's.
        if (m_frame->programType() == 4)
            m_document->setReturnType(m_fcReturn);
        m_document->readDeclarations();
        m_document->setCallInfos(m_callInfos);
    }
    nameBlock(*m_document);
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

int StBlockContent::bodyStartLine() const
{
    (void)sourceText();
    return current()->lineOffset() + 1;
}

// As the editor's: the calls resolved first, the function block compiled with the variables its callers number.
ProgramCompileDiagnostics StBlockContent::compileDiagnostics(PLC_Project *plc)
{
    plc->resetTempAllocation();
    (void)blockCalls();
    StPouSource source;
    source.mode = m_frame->programType();
    source.text = sourceText();
    source.lineOffset = current()->lineOffset();
    source.project = m_frame->projectMag();
    source.blockPath = m_frame->fullPath(true);
    source.calls = m_callInfos;
    source.variables = source.mode == 3 ? m_frame->variables() : variables();
    return programDiagnostics(pouCompileDiagnostics(source, plc));
}

// The editor of a function block or function takes a whole POU's text into its panel and body alike; a program's
// editor and a text of a body alone are left to the editor, which tells what it does with them.
ProgramImport StBlockContent::importText(const QString &text) const
{
    ProgramImport result;
    const int type = m_frame->programType();
    if (type != 3 && type != 4)
        return result;
    StTextDocument document(type);
    setUp(document);
    document.setReturnType(current()->returnType());
    const StTextImport outcome = document.importText(text);
    if (!outcome.declarationsSet || !outcome.refusal.isEmpty())
        return result;
    result.taken = true;
    result.program = pouFileBytes(document.fullSourceText());
    result.returnType = document.returnType();
    return result;
}
