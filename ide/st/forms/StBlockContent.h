#pragma once

#include <frames/ProgramContent.h>
#include <st/doc/StTextDocument.h>
#include <st/widget/StCallOutline.h>

#include <list>
#include <memory>

class ProgramEditorFrame;
struct userFunInfo;

// An ST block's text read from its program file without an editor, as its editor would compile it, resolve
// its calls and give it to the assistant: an open of many blocks builds no editor, and neither does a build, a
// caller's question or the assistant's read and write. Its calls are parsed on a worker from the start, as an
// editor's are; its document is read at its first use.
class StBlockContent : public ProgramContent
{
public:
    StBlockContent(const QByteArray &program, int fcReturn, ProgramEditorFrame *frame);

    ProgramDocument *document() override { return current(); }
    QString compile(bool *error, PLC_Project *plc, int mode) override;
    std::vector<PLC_VAR_PTR> variables() const override;
    QList<BlockCall> blockCalls() const override;
    QString sourceText() const override { return current()->fullSourceText(); }
    int bodyStartLine() const override;
    QString declarationText() const override { return current()->declarations(); }
    QString bodyText() const override { return current()->body(); }
    ProgramCompileDiagnostics compileDiagnostics(PLC_Project *plc) override;
    QByteArray programFile() const override { return pouFileBytes(sourceText()); }
    ProgramImport importText(const QString &text) const override;

private:
    // A document of the block, under its name and path as they are now.
    void setUp(StTextDocument &document) const;
    void nameBlock(StTextDocument &document) const;
    StTextDocument *current() const;

    ProgramEditorFrame *m_frame;
    QString m_source;
    int m_fcReturn;
    mutable std::unique_ptr<StTextDocument> m_document;
    mutable StCallOutline m_outline;
    mutable std::list<std::shared_ptr<userFunInfo>> m_callInfos;
};
