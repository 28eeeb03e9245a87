#pragma once

#include <frames/ProgramContent.h>
#include <st/doc/StTextDocument.h>
#include <st/widget/StCallOutline.h>

#include <list>
#include <memory>

class ProgramEditorFrame;
struct userFunInfo;

// An ST block's text read from its program file without an editor, as its editor would compile it and resolve
// its calls: an open of many blocks builds no editor, and neither does a build or a caller's question. Its calls
// are parsed on a worker from the start, as an editor's are; its document is read at its first compile.
class StBlockContent : public ProgramContent
{
public:
    StBlockContent(const QByteArray &program, int fcReturn, ProgramEditorFrame *frame);

    ProgramDocument *document() override { return current(); }
    QString compile(bool *error, PLC_Project *plc, int mode) override;
    std::vector<PLC_VAR_PTR> variables() const override;
    QList<BlockCall> blockCalls() const override;

private:
    // The document under the block's name and path as they are now.
    StTextDocument *current() const;

    ProgramEditorFrame *m_frame;
    QString m_source;
    int m_fcReturn;
    mutable std::unique_ptr<StTextDocument> m_document;
    mutable StCallOutline m_outline;
    mutable std::list<std::shared_ptr<userFunInfo>> m_callInfos;
};
