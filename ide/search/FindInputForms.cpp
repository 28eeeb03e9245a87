/*
 * Builds the find dock's input forms and the instruction lists their combos show. One base
 * constructor lays out the widgets according to a shape value; the four subclasses pass in their
 * shape and class name, then line up the grid columns. Alignment comes last because it measures
 * labels and combos that must already hold their text and entries. An instruction kind carries its
 * cell type code into the combo as item data, and that code, not the shown text, is what the
 * replacement code reads back.
 */
#include "FindInputForms.h"

#include <ladder/cells/Element.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const InstructionKindItem kLd{"LD", ":/ambrel/images/LD.png", LD_TYPE};
const InstructionKindItem kLdi{"LDI", ":/ambrel/images/LDI.png", LDI_TYPE};
const InstructionKindItem kLdp{"LDP", ":/ambrel/images/LDP.png", LDP_TYPE};
const InstructionKindItem kLdf{"LDF", ":/ambrel/images/LDF.png", LDF_TYPE};
const InstructionKindItem kOut{"OUT", ":/ambrel/images/ladder/coil.svg", COIL_TYPE};
const InstructionKindItem kFb{"FB", ":/ambrel/images/add_fuc.png", FB_TYPE};
const InstructionKindItem kCallFb{"CALL FB", ":/ambrel/images/add_fuc.png", CALLFB_TYPE};
const InstructionKindItem kUserFb{"USER FB", ":/ambrel/images/add_fuc.png", USERFB_TYPE};
const InstructionKindItem kCc{"CC", ":/ambrel/images/CC.png", CC_TYPE};

// Looks the text up at run time under the given context, here the class name of the form. A text
// with no translation under that context comes back unchanged, so the English literals double as
// lookup keys and must match the translation files exactly.
QString formText(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

// USER FB goes in just before CC, so CC stays last in both variants: nine entries with it, eight
// without.
QList<InstructionKindItem> findableInstructionKinds(bool withUserFb)
{
    QList<InstructionKindItem> items{kLd, kLdi, kLdp, kLdf, kOut, kFb, kCallFb};
    if (withUserFb)
        items << kUserFb;
    items << kCc;
    return items;
}

// LD, LDI, LDP and LDF may stand in for one another, while CC can only stay CC. An empty list
// means the kind has no replacement, as with USERFB_TYPE, so callers must cope with a combo left
// without entries.
QList<InstructionKindItem> replacementKindsFor(int foundKind)
{
    switch (foundKind) {
    case LD_TYPE:
    case LDI_TYPE:
    case LDP_TYPE:
    case LDF_TYPE:
        return {kLd, kLdi, kLdp, kLdf};
    case CC_TYPE:
        return {kCc};
    case FB_TYPE:
    case CALLFB_TYPE:
        return {kOut, kFb, kCallFb};
    case COIL_TYPE:
        return {kOut, kFb};
    default:
        return {};
    }
}

// The code is stored in the default user role, where buildReplacementCell reads it with
// currentData. Items are appended to what the combo already holds, so a refill needs the combo
// cleared first.
void fillKindCombo(QComboBox *combo, const QList<InstructionKindItem> &items)
{
    for (const InstructionKindItem &item : items)
        combo->addItem(QIcon(QString::fromLatin1(item.icon)), QString::fromLatin1(item.text), item.code);
}

void alignFormInputGrid(QGridLayout *grid, const QList<QLabel *> &labels, const QList<QWidget *> &fields)
{
    if (!grid)
        return;
    grid->setHorizontalSpacing(8);
    const int n = grid->columnCount();
    if (n > 0)
        grid->setColumnStretch(0, 0);
    // With three columns (label, combo, edit) the combo column gets stretch 0 and column 2 takes
    // the spare width. With two (label, edit) column 1 takes it directly.
    if (n > 2) {
        grid->setColumnStretch(1, 0);
        grid->setColumnStretch(n - 1, 1);
    } else if (n > 1) {
        grid->setColumnStretch(n - 1, 1);
    }
    int w = 0;
    for (QLabel *label : labels) {
        if (label)
            w = qMax(w, label->sizeHint().width());
    }
    for (QLabel *label : labels) {
        if (!label)
            continue;
        label->setMinimumWidth(w);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    int m = 0;
    for (QWidget *field : fields) {
        if (field)
            m = qMax(m, field->minimumSizeHint().width());
    }
    // The text forms pass no fields, so m stays 0 and their edits keep the small minimum width set
    // when they were made.
    if (m > 0) {
        for (QWidget *field : fields) {
            if (field)
                field->setMinimumWidth(m);
        }
    }
}

// The class name comes in as an argument because the object is still a plain FindFormBase while
// this constructor runs, so its meta object could not supply the subclass name. The name serves
// both as object name and as translation context.
FindFormBase::FindFormBase(Shape shape, const char *className, QWidget *parent) : QWidget(parent), ui(new FindFormUi)
{
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(className));
    resize(shape == CmdReplace ? 478 : 400, 300);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWindowTitle(formText(className, "Form"));
    const bool replace = shape == TextReplace || shape == CmdReplace;
    const bool cmd = shape == CmdFind || shape == CmdReplace;

    auto *vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(6);
    vertical->setContentsMargins(6, 6, 6, 6);
    ui->inputGridLayout = new QGridLayout;
    ui->inputGridLayout->setObjectName(QStringLiteral("inputGridLayout"));
    ui->inputGridLayout->setHorizontalSpacing(6);
    ui->inputGridLayout->setVerticalSpacing(4);
    vertical->addLayout(ui->inputGridLayout);

    const auto makeLabel = [this](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    const auto makeEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHorizontalStretch(1);
        edit->setSizePolicy(policy);
        edit->setMinimumSize(40, 0);
        return edit;
    };
    const auto makeCombo = [this](const char *name) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return combo;
    };
    const auto makeButton = [this](const char *name, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    // The expanding spacer after the two buttons takes the spare width and so holds them at the
    // left edge.
    const auto buttonRow = [&](const char *name, QPushButton *a, QPushButton *b) {
        auto *row = new QHBoxLayout;
        row->setObjectName(QString::fromLatin1(name));
        row->setSpacing(6);
        row->addWidget(a);
        row->addWidget(b);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        vertical->addLayout(row);
    };

    const QString findLabel = shape == CmdFind      ? formText(className, "Find Instruction")
                              : shape == CmdReplace ? formText(className, "Find Instruction: ")
                                                    : formText(className, "Find:");
    ui->label = makeLabel("label", findLabel);
    ui->lineEditSearch = makeEdit("lineEditSearch");
    // The counter lets one code path serve both layouts: a text form puts the edit in column 1, an
    // instruction form puts the combo in column 1 and the edit in column 2. Row 1 repeats the same
    // steps, so both rows share their columns.
    int column = 0;
    ui->inputGridLayout->addWidget(ui->label, 0, column++);
    if (cmd) {
        ui->comboBoxCmd = makeCombo("comboBoxCmd");
        ui->inputGridLayout->addWidget(ui->comboBoxCmd, 0, column++);
    }
    ui->inputGridLayout->addWidget(ui->lineEditSearch, 0, column);
    if (replace) {
        ui->label_2 = makeLabel("label_2", shape == CmdReplace ? formText(className, "Replace instruction:")
                                                               : formText(className, "Replace:"));
        ui->lineEditReplace = makeEdit("lineEditReplace");
        column = 0;
        ui->inputGridLayout->addWidget(ui->label_2, 1, column++);
        if (cmd) {
            ui->comboBoxReplaceCmd = makeCombo("comboBoxReplaceCmd");
            ui->inputGridLayout->addWidget(ui->comboBoxReplaceCmd, 1, column++);
        }
        ui->inputGridLayout->addWidget(ui->lineEditReplace, 1, column);
    }

    ui->btnSearchNext = makeButton("btnSearchNext", formText(className, "Find Next"));
    ui->btnSearchAll = makeButton("btnSearchAll", formText(className, "Find All"));
    buttonRow(replace ? "findButtonLayout" : "buttonLayout", ui->btnSearchNext, ui->btnSearchAll);
    if (replace) {
        ui->btnRepalceNext =
            makeButton("btnRepalceNext", shape == CmdReplace ? formText(className, "Replace") : formText(className, "Replace Next"));
        ui->btnRepalceAll = makeButton("btnRepalceAll", formText(className, "Replace All"));
        buttonRow("replaceButtonLayout", ui->btnRepalceNext, ui->btnRepalceAll);
    }

    auto *options = new QVBoxLayout;
    options->setObjectName(QStringLiteral("optionsLayout"));
    options->setSpacing(2);
    const QMargins margins = options->contentsMargins();
    // Only the left margin is changed, which indents the check boxes; the other three keep their
    // current values.
    options->setContentsMargins(20, margins.top(), margins.right(), margins.bottom());
    vertical->addLayout(options);
    const auto makeBox = [&](const char *name, const QString &text, bool checked) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(checked);
        options->addWidget(box);
        return box;
    };
    if (!cmd) {
        ui->checkBoxStCode = makeBox("checkBoxStCode", formText(className, "ST program code"), true);
        ui->checkBoxLt = makeBox("checkBoxLt", formText(className, "FB/FC in LD"), true);
        // Hits on a block definition are marked as not replaceable, so the replace form leaves
        // this option out and its pointer stays null there.
        if (!replace)
            ui->checkBoxFbFcDef = makeBox("checkBoxFbFcDef", formText(className, "FB/FC definition"), true);
        ui->checkBoxSoftLabel = makeBox("checkBoxSoftLabel", formText(className, "Software component/Label"), true);
        ui->checkBoxVarTable = makeBox("checkBoxVarTable", formText(className, "Variable table"), true);
        ui->checkBoxTypeDef = makeBox("checkBoxTypeDef", formText(className, "Struct/Enum definition"), true);
    }
    ui->checkBoxCase = makeBox("checkBoxCase", formText(className, "Match Case"), false);
    ui->checkBoxWhole = makeBox("checkBoxWhole", formText(className, "Whole Word"), false);
    ui->checkBoxRegexp = makeBox("checkBoxRegexp", formText(className, "Regular Expression"), false);
    // The box exists but can't be ticked by the user, so code that reads it through ui finds a
    // valid, unchecked box.
    ui->checkBoxRegexp->hide();

    if (cmd) {
        // The replace form does not offer USER FB, in line with buildReplacementCell, which
        // refuses that kind. Its second combo is left empty here.
        fillKindCombo(ui->comboBoxCmd, findableInstructionKinds(shape == CmdFind));
        ui->comboBoxCmd->setCurrentIndex(0);
    }
}

FindFormBase::~FindFormBase()
{
    // This frees only the struct of pointers. The widgets are children of the form and go later,
    // in the QWidget destructor, so nothing may read ui once this has run.
    delete ui;
}

FindStTextForm::FindStTextForm(QWidget *parent) : FindFormBase(TextFind, "FindStTextForm", parent)
{
    alignFormInputGrid(ui->inputGridLayout, {ui->label}, {});
}

ReplaceStTextForm::ReplaceStTextForm(QWidget *parent) : FindFormBase(TextReplace, "ReplaceStTextForm", parent)
{
    alignFormInputGrid(ui->inputGridLayout, {ui->label, ui->label_2}, {});
}

FindCmdForm::FindCmdForm(QWidget *parent) : FindFormBase(CmdFind, "FindCmdForm", parent)
{
    alignFormInputGrid(ui->inputGridLayout, {ui->label}, {ui->comboBoxCmd});
}

ReplaceCmdForm::ReplaceCmdForm(QWidget *parent) : FindFormBase(CmdReplace, "ReplaceCmdForm", parent)
{
    // The replacement combo has no entries yet at this point, so its width is measured empty.
    // Calling realignInputs again after filling it gives both combos the width their entries need.
    realignInputs();
}

void ReplaceCmdForm::realignInputs()
{
    alignFormInputGrid(ui->inputGridLayout, {ui->label, ui->label_2}, {ui->comboBoxCmd, ui->comboBoxReplaceCmd});
}
