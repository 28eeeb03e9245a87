#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The widgets of the find dock's input forms, under their object names.
// A form has only those of its kind; the others stay null.
struct FindFormUi
{
    QGridLayout *inputGridLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *comboBoxCmd = nullptr;
    QComboBox *comboBoxReplaceCmd = nullptr;
    QLineEdit *lineEditSearch = nullptr;
    QLineEdit *lineEditReplace = nullptr;
    QPushButton *btnSearchNext = nullptr;
    QPushButton *btnSearchAll = nullptr;
    QPushButton *btnRepalceNext = nullptr;
    QPushButton *btnRepalceAll = nullptr;
    QCheckBox *checkBoxStCode = nullptr;
    QCheckBox *checkBoxLt = nullptr;
    QCheckBox *checkBoxFbFcDef = nullptr;
    QCheckBox *checkBoxSoftLabel = nullptr;
    QCheckBox *checkBoxVarTable = nullptr;
    QCheckBox *checkBoxTypeDef = nullptr;
    QCheckBox *checkBoxCase = nullptr;
    QCheckBox *checkBoxWhole = nullptr;
    QCheckBox *checkBoxRegexp = nullptr;
};

// The passive input forms: they build their widgets and lists; the dock
// connects and reads them.
class FindFormBase : public QWidget
{
    Q_OBJECT
public:
    FindFormUi *ui;
    ~FindFormBase() override;

protected:
    enum Shape { TextFind, TextReplace, CmdFind, CmdReplace };
    FindFormBase(Shape shape, const char *className, QWidget *parent);
};

class FindStTextForm : public FindFormBase
{
    Q_OBJECT
public:
    explicit FindStTextForm(QWidget *parent = nullptr);
};

class ReplaceStTextForm : public FindFormBase
{
    Q_OBJECT
public:
    explicit ReplaceStTextForm(QWidget *parent = nullptr);
};

class FindCmdForm : public FindFormBase
{
    Q_OBJECT
public:
    explicit FindCmdForm(QWidget *parent = nullptr);
};

class ReplaceCmdForm : public FindFormBase
{
    Q_OBJECT
public:
    explicit ReplaceCmdForm(QWidget *parent = nullptr);
    void realignInputs();
};

// Labels share the widest label's width, fields the widest field's minimum
// width, and the last column takes the spare width.
void alignFormInputGrid(QGridLayout *grid, const QList<QLabel *> &labels, const QList<QWidget *> &fields);

// The instruction kinds a form's combo offers: text, icon and cell type code.
struct InstructionKindItem
{
    const char *text;
    const char *icon;
    int code;
};
QList<InstructionKindItem> findableInstructionKinds(bool withUserFb);
// The kinds that may stand in place of a found kind, in their order.
QList<InstructionKindItem> replacementKindsFor(int foundKind);
void fillKindCombo(QComboBox *combo, const QList<InstructionKindItem> &items);
