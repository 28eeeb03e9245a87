#pragma once

#include <st/widget/StEditForm.h>

#include <functional>

class FBVarEditForm;
class StFormHost;

// The body of a PROGRAM, FUNCTION_BLOCK or FUNCTION: wrapped into its complete POU source
// with the declarations of the variable panel, checked and compiled to IL.
class StPouForm : public StEditForm
{
    Q_OBJECT
public:
    StPouForm(int mode, QWidget *parent, StFormHost *host);
    ~StPouForm() override;

    QString defaultText() const override { return QString(); }
    QString fullSourceText() const override;
    QString compile(bool *failed, PLC_Project *plc) override;
    void queueParse(STParseAhead &ahead) override;
    StCompileDiagnostics compileDiagnostics(PLC_Project *plc) override;
    int lineOffset() const override { return m_lineOffset; }
    StFormHost *formHost() const { return host; }
    // VAR sections typed into the body move to the end of the variable panel's declarations, in
    // one undo step; false when there were none or they were left in place, then with the
    // reason in refusal.
    bool takeTypedDeclarations(QString *refusal = nullptr);

protected:
    virtual QString headerLine() const = 0;
    virtual QString betweenText() const { return QStringLiteral("\n\n"); }
    virtual QString endLine() const = 0;
    virtual QChar ilLineEnd() const { return QChar(0x0A); }
    // Sets the declarations (when the text had some) and the body.
    void applySplit(const QString &declarations, const QString &body);
    void insertFromMimeData(const QMimeData *source) override;
    // Runs an edit of the body and of the variable panel (given with whether its table is the
    // page shown) as one step of the form's undo stack.
    void editWithPanel(const std::function<void(FBVarEditForm *, bool)> &change);
    virtual bool takesAiPaste() const { return true; }

    StFormHost *host;
    mutable int m_lineOffset = 0;
};
