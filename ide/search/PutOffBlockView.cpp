/*
 * Rebuilds, from the texts a frame holds for a put-off editor, the documents and the table a
 * search can run over. The factory asks the frame for those texts and gives null if there are
 * none; the constructor fills the documents or the table once and keeps copies of the raw texts.
 * showsContentOf compares these copies with what the frame gives later, so a holder can tell when
 * the result is stale.
 */
#include "PutOffBlockView.h"

#include <frames/ProgramEditorFrame.h>
#include <project/ProjectMag.h>
#include <st/VarDeclarationParser.h>
#include <st/forms/StEditor.h>

std::shared_ptr<PutOffBlockView> PutOffBlockView::of(ProgramEditorFrame *frame)
{
    const std::optional<ProgramEditorFrame::PutOffText> text =
        frame && frame->language() == 1 ? frame->putOffText() : std::nullopt;
    if (!text)
        return nullptr;
    return std::shared_ptr<PutOffBlockView>(new PutOffBlockView(frame, text->body, text->declarations, text->panelPage));
}

// As the editor's open: the body and the declaration text each a plain text of its form, then the panel's page
// the block's info gives; the table filled from the declarations when they parse.
PutOffBlockView::PutOffBlockView(ProgramEditorFrame *frame, const QString &body, const QString &declarations,
                                 int panelPage)
    : m_programType(frame->programType()), m_name(frame->name()), m_bodyText(body), m_declarationText(declarations)
{
    m_body.setPlainText(body);
    if (m_programType != 3 && m_programType != 4)
        return;
    // Page 1 leaves m_table null, so declarations() and table() are not both set for one block.
    if (panelPage == 1) {
        m_declarationsShown = true;
        m_declarations.setPlainText(declarations);
        return;
    }
    m_table = std::make_unique<FBVarTreeModel>(nullptr, frame->plcProject(), frame->projectMag(),
                                               StEditor::varPanelKinds(m_programType), this);
    m_table->setUndoStack(nullptr);
    std::vector<PLC_VAR_PTR> variables;
    std::vector<ExtraVarEntry> extra;
    QString refusal;
    // An empty text skips the parser and sets an empty variable list; a text that fails to parse
    // leaves the table as constructed.
    if (declarations.isEmpty()
        || readBlockDeclarations(frame->projectMag(), declarations, frame->fullPath(true), m_programType, variables,
                                 extra, &refusal))
        m_table->setVariables(variables, QList<FbInstanceEntry>(extra.begin(), extra.end()));
}

bool PutOffBlockView::showsContentOf(ProgramEditorFrame *frame) const
{
    const std::optional<ProgramEditorFrame::PutOffText> text = frame ? frame->putOffText() : std::nullopt;
    return text && text->body == m_bodyText && text->declarations == m_declarationText;
}
