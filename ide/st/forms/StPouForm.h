#pragma once

#include <st/widget/StEditForm.h>

#include <functional>

class FBVarEditForm;
class StFormHost;

// The body of a PROGRAM, FUNCTION_BLOCK or FUNCTION: a view of the block's document, which
// wraps it with the declarations of the variable panel into the POU's source.
class StPouForm : public StEditForm
{
    Q_OBJECT
public:
    StPouForm(int mode, QWidget *parent, StFormHost *host);
    ~StPouForm() override;

    QString defaultText() const override { return QString(); }
    QString fullSourceText() const override;
    // The text taken into the block's document and shown from it.
    QString importText(const QString &text) override;
    StCompileDiagnostics compileDiagnostics(PLC_Project *plc) override;
    int lineOffset() const override;
    StFormHost *formHost() const { return host; }
    // VAR sections typed into the body move to the end of the variable panel's declarations, in
    // one undo step; false when there were none or they were left in place, then with the
    // reason in refusal.
    bool takeTypedDeclarations(QString *refusal = nullptr);

protected:
    void insertFromMimeData(const QMimeData *source) override;
    // Runs an edit of the body and of the variable panel (given with whether its table is the
    // page shown) as one step of the form's undo stack.
    void editWithPanel(const std::function<void(FBVarEditForm *, bool)> &change);
    virtual bool takesAiPaste() const { return true; }

    StFormHost *host;
};
