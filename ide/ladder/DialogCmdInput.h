#pragma once

#include <plcmodel/PLC_Var.h>
#include <plcmodel/PLCFun.h>

#include <QDialog>

#include <functional>
#include <list>
#include <vector>

class CmdLineEdit;
class Element;
class PLC_Project;
class ProjectMag;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ldeditsForm;

// The modal dialog in which one ladder instruction is typed as a line:
// mnemonic, then operands separated by blanks. It checks the line against the
// instruction definitions and the PLC and hands back mnemonic, operands and
// comment; the caller builds the cells.
class DialogCmdInput : public QDialog
{
    Q_OBJECT
public:
    // Prefilled from the element when it is not null.
    DialogCmdInput(Element *element, ldeditsForm *editor, QWidget *parent = nullptr);
    DialogCmdInput(const QString &instructionText, ldeditsForm *editor, QWidget *parent = nullptr);
    ~DialogCmdInput() override;

    void setLocalVariables(const std::vector<PLC_VAR_PTR> &vars);
    void setProject(ProjectMag *project);
    void setPlc(PLC_Project *plc);
    void setInstructionList(const std::list<InstructionDef *> &list);
    void setText(const QString &text);
    // Shows the dialog as a panel inside the window, its top left corner near
    // the point and the whole of it inside the window, the line focused.
    void showInside(QWidget *window, const QPoint &near);
    // Asked on acceptance with the instruction and operands: the refusal of the
    // cells the line would make where it goes, so that it is shown while the
    // line can still be corrected; an empty answer lets the dialog close.
    using PlacementCheck = std::function<QString(const QString &instruction, const QStringList &operands)>;
    void setPlacementCheck(PlacementCheck check) { m_placementCheck = std::move(check); }

    QString instruction() const;
    QStringList operands() const;
    QString comment() const { return m_comment; }
    bool acceptedByEnter() const { return m_acceptedByEnter; }
    void setAcceptedByEnter(bool on) { m_acceptedByEnter = on; }

    bool validateInstruction();
    CmdLineEdit *lineEdit() const { return m_lineEdit; }
    ldeditsForm *editor() const { return m_editor; }
    QGroupBox *helpPane() const { return m_groupBox; }
    QTreeWidget *catalogueTree();
    QTableWidget *operandTable() const { return m_tableWidget; }
    QCheckBox *pulseBox() const { return m_pulseBox; }
    InstructionDef *selectedDefinition() const { return m_selectedDefinition; }
    static bool isOperandlessCall(const QString &name);

    // Help pane rows.
    void setupPlcOperandRow(int row, const InstructionParam &param);
    void setupLocalVarRow(int row, const InstructionParam &param);
    void clearPlcOperandRow(int row);
    void clearLocalVarRow(int row);
    void setupKnCell(int row, const QString &kind, const QString &operand);
    void setupValueEditor(int row, const QString &kind, const QString &operand);
    void setupJumpRow();
    void selectJumpLabel(const QStringList &words);
    void fillRowsFromWords(const QStringList &words);
    PLC_Project *rowSourcePlc(int row) const;
    QString rowValueText(int row, const QString &kind) const;
    bool applyRow(int row);

    void done(int result) override;

signals:
    // The dialog is about to close (and hide), with its entry accepted or not.
    void aboutToClose();

public slots:
    void accept() override;
    void on_comboBox_ld_activated(int index);
    void on_lineEdit_ld_textEdited(const QString &text);
    void on_pushButton_help_clicked(bool checked);
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_pushButton_clicked();
    void on_varSourceChanged(int index);
    void on_localCatalogChanged(const QString &text);
    void fun_commbox_currentchangle(const QString &currenttext);
    void on_checkBox_stateChanged(int state);
    void on_pushButton_modfiy_clicked();
    void fun_Knx_currentchangle(int value) { (void)value; }
    void on_localVarChangle(const QString &text) { (void)text; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initDialog();
    void fillCatalogueTree();
    void highlightLine();
    void proposeJumpTargets();
    bool refuse(const QString &message);
    // Shows the placement check's refusal, if any, and keeps the dialog open.
    bool placementRefused();
    bool validateJump(const QStringList &words);
    bool validateCall(const QStringList &words);
    int rowOfSender() const;
    void rewriteLine();
    QPair<int, int> areaRange(const QString &area) const;

    CmdLineEdit *m_lineEdit = nullptr;
    QPushButton *m_noteButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QTreeWidget *m_treeWidget = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QCheckBox *m_pulseBox = nullptr;
    QLabel *m_commentLabel = nullptr;
    QTableWidget *m_tableWidget = nullptr;
    QPushButton *m_applyButton = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;

    PLC_Project *m_plc = nullptr;
    ProjectMag *m_projectManager = nullptr;
    QStringList m_tokens;
    QString m_comment;
    std::vector<PLC_VAR_PTR> m_localVariables;
    std::list<InstructionDef *> m_definitionList;
    InstructionDef *m_selectedDefinition = nullptr;
    ldeditsForm *m_editor = nullptr;
    bool m_acceptedByEnter = false;
    bool m_treeFilled = false;
    PlacementCheck m_placementCheck;
};
