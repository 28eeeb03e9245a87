#pragma once

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_Var.h>

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class Element;
class PLC;
class ProjectMag;
class QCheckBox;
class QComboBox;
class QCompleter;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QValidator;
class QSpinBox;
class QStringListModel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The access path and each of its shorter forms, root first.
QStringList accessPathPrefixes(const QString &path);

// Chooses the kind (LD, LDI, LDP, LDF or OUT) and the operand of one contact
// or coil: a device operand built from PLC, area, number, bit or set value
// and index register, or a variable of the PLC or of the edited block.
class LD_InputDialog : public QDialog
{
    Q_OBJECT
public:
    // For an existing contact or coil cell.
    LD_InputDialog(ProjectMag *project, PLC *plc, const std::vector<PLC_VAR_PTR> &localVariables, Element *cell,
                   QWidget *parent = nullptr);
    // For a new cell of the kind ("LD", "LDI", "LDP", "LDF" or "COIL").
    explicit LD_InputDialog(const QString &kind, QWidget *parent = nullptr);
    ~LD_InputDialog() override;

    void setLocalVariables(const std::vector<PLC_VAR_PTR> &vars);
    void setProject(ProjectMag *project);
    void setDeviceAreas(const QList<DeviceParam *> &areas);
    void setPlc(PLC *plc);
    void setBlockCalls(const QList<BlockCall> &calls) { blockCalls = calls; }

    QString instruction() const;
    QStringList operands() const;
    QString comment() const;
    void initFromOperands(const QStringList &operands);

    // The device areas of a PLC in the form the dialog lists them; owned by the caller.
    static std::vector<std::unique_ptr<DeviceParam>> deviceParamsOf(const PLC *plc);

    bool isCoil = false;
    bool syncing = false;
    std::vector<PLC_VAR_PTR> localVars;
    QList<BlockCall> blockCalls;
    std::vector<PLC_VAR_PTR> userVars;
    std::vector<PLC_VAR_PTR> systemVars;
    QStringList completerWords;

public slots:
    void accept() override;
    void on_comboBox_currentTextChanged(const QString &text);
    void on_comboBox_name_currentIndexChanged(int index);
    void on_checkBox_IndexReg_stateChanged(int state);
    void syncGlobalControlsToPlcVarLineEdit();
    void updateCompleter(const QString &text);
    void fillUserVarTree();
    void fillLocalVarTree();
    void fillSystemVarTree();
    void on_treeWidget_PLCVar_itemExpanded(QTreeWidgetItem *item);
    void on_treeWidget_LocalVar_itemExpanded(QTreeWidgetItem *item);
    void on_treeWidget_FixedVar_itemExpanded(QTreeWidgetItem *item);

private:
    void buildForm();
    void setMode(const QString &kind);
    void appendArea(DeviceParam *param);
    void selectArea(const QString &name);
    void showValueField(bool show);
    QString localVarOperand() const;
    QString userVarOperand() const;
    void selectInTree(QTreeWidget *tree, const QString &name);
    void expandItem(QTreeWidgetItem *item, const std::vector<PLC_VAR_PTR> &list, bool byAddress);
    bool checkLine(const QString &line, QStringList &messages) const;
    void completeAccessPath(const QString &last, QString &full);

    QComboBox *comboBox = nullptr;
    QLineEdit *lineEdit_plcvar = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *tabGlobalVar = nullptr;
    QWidget *tabPLCVar = nullptr;
    QWidget *tabLocalVar = nullptr;
    QWidget *tabFixedVar = nullptr;
    QComboBox *comboBox_plc = nullptr;
    QComboBox *comboBox_name = nullptr;
    QSpinBox *spinBox = nullptr;
    QLabel *label_Value = nullptr;
    QLineEdit *lineEdit = nullptr;
    QLabel *label_range = nullptr;
    QCheckBox *checkBox_IndexReg = nullptr;
    QLabel *label_IndexReg = nullptr;
    QComboBox *comboBox_IndexReg = nullptr;
    QCheckBox *checkBox_NVM = nullptr;
    QLineEdit *lineEdit_comment = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QComboBox *comboBox_PLCVarDataKind = nullptr;
    QTreeWidget *treeWidget_PLCVar = nullptr;
    QComboBox *comboBox_Var = nullptr;
    QComboBox *comboBox_VarDataKind = nullptr;
    QTreeWidget *treeWidget_LocalVar = nullptr;
    QComboBox *comboBox_FixedVarDataKind = nullptr;
    QTreeWidget *treeWidget_FixedVar = nullptr;
    QCompleter *completer = nullptr;
    QStringListModel *completerModel = nullptr;
    QValidator *valueValidator = nullptr;
    QValidator *bitValidator = nullptr;
    PLC *plc = nullptr;
    // Areas made from the PLC's device description when the dialog is built from a cell.
    std::vector<std::unique_ptr<DeviceParam>> ownAreas;
};
