#pragma once

#include <variables/tables/FBVarTreeModel.h>

#include <QString>
#include <QTextDocument>

#include <memory>

class ProgramEditorFrame;

// What the editor of an ST block put off would show, made from the block's content without that editor, for the
// find to search and list: its body, and its variable panel's page as the editor fills it, the declaration text
// or the table.
class PutOffBlockView : public FBVarPanelHost
{
public:
    // Null for a block whose editor is built, or that is no ST block.
    static std::shared_ptr<PutOffBlockView> of(ProgramEditorFrame *frame);

    QTextDocument *body() { return &m_body; }
    // The panel's page that shows; null without it.
    QTextDocument *declarations() { return m_declarationsShown ? &m_declarations : nullptr; }
    FBVarTreeModel *table() const { return m_table.get(); }
    // Whether the block's content is still what this shows and its editor still put off.
    bool showsContentOf(ProgramEditorFrame *frame) const;

    // FBVarPanelHost
    int pouType() const override { return m_programType; }
    QString pouName() const override { return m_name; }
    bool isTextBasedEditor() const override { return true; }

private:
    PutOffBlockView(ProgramEditorFrame *frame, const QString &body, const QString &declarations, int panelPage);

    int m_programType;
    QString m_name;
    QString m_bodyText;
    QString m_declarationText;
    QTextDocument m_body;
    QTextDocument m_declarations;
    bool m_declarationsShown = false;
    std::unique_ptr<FBVarTreeModel> m_table;
};
