#pragma once

#include <frames/ProgramContent.h>
#include <st/doc/StTextDocument.h>
#include <st/widget/StCallOutline.h>

class ProgramEditorFrame;

// An ST block's text read from its program file without an editor, as its editor would show, compile and save
// it: an open of many blocks builds no editor, and neither does a save, a build or a caller's question.
class StBlockContent : public ProgramContent
{
public:
    StBlockContent(const QByteArray &program, int fcReturn, ProgramEditorFrame *frame);

    ProgramDocument *document() override { return current(); }
    QString compile(bool *error, PLC_Project *plc, int mode) override;
    std::vector<PLC_VAR_PTR> variables() const override;
    QList<BlockCall> blockCalls() const override;
    QByteArray programBytes() const override;
    int fcReturnType() const override { return m_document.returnType(); }
    bool hasVarPanel() const override { return m_document.programType() == 3 || m_document.programType() == 4; }

private:
    // The document under the block's name and path as they are now.
    StTextDocument *current() const;

    ProgramEditorFrame *m_frame;
    mutable StTextDocument m_document;
    mutable StCallOutline m_outline;
};
