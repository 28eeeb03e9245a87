#pragma once

#include <plcmodel/PLC_Var.h>

#include <QLineEdit>
#include <QMetaObject>
#include <QStringList>

#include <vector>

class PLC_Project;
class ProjectMag;
class QCompleter;
class QStandardItemModel;

// The instruction line of the instruction input dialog. While the user types
// it proposes whole lines: the mnemonics, the sub-programs after CALL, the
// network labels after CJ and the variables that fit the operand being typed.
// Return and Enter ask the dialog that holds it to accept, as accepted by the keyboard.
class CmdLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CmdLineEdit(QWidget *parent = nullptr);

    void setLocalVariables(const std::vector<PLC_VAR_PTR> &vars);
    void setPlc(PLC_Project *plc) { m_plc = plc; }
    void setProject(ProjectMag *project) { m_projectManager = project; }

    const std::vector<PLC_VAR_PTR> &localVariables() const { return m_localVariables; }
    PLC_Project *plc() const { return m_plc; }
    ProjectMag *projectManager() const { return m_projectManager; }
    QCompleter *lineCompleter() const { return m_completer; }
    QStringList lastProposals;
    QString typedText;
    bool suppressed = false;

    void applyCompletion(const QString &text);
    void showProposals(const QStringList &list);
    void showMnemonicProposals();
    void showCallProposals();
    void showJumpProposals();
    void acceptParentDialog();
    void reconnectPopupSelection();

signals:
    // The line knows no networks: whoever holds it answers with showProposals().
    void jumpProposalsWanted();
    void acceptRequested();

public slots:
    void do_lineEdit_textChanged(const QString &text);
    void do_completer_activated(const QString &completion);
    void onCompleterHighlighted(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setModel(QStandardItemModel *model);
    void showOperandProposals(const QStringList &words);

    std::vector<PLC_VAR_PTR> m_localVariables;
    PLC_Project *m_plc = nullptr;
    ProjectMag *m_projectManager = nullptr;
    QCompleter *m_completer = nullptr;
    QMetaObject::Connection m_popupSelection;
};
