/*
 * Builds the dialog that chooses the block of a ladder call box, draws that block as it would
 * appear, and checks the choice before closing. The constructor lays out the widgets and wires the
 * slots; the library tree is filled on the first show. Tree selection sets m_selectedBlock, which
 * the name field, the preview and accept() all read. Each change of block throws the old preview
 * away and builds a new call box with its drawing, so the scene and m_previewBox have to be
 * cleared together.
 */
#include "addFunctionDlg.h"

#include "BlockTreeItems.h"
#include "CallBoxRules.h"
#include "UserFunc_Element.h"
#include "ldeditsForm.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/ConstantSyntax.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Set on the instance name field by warnInvalidName() and removed again by the next text that
// passes isSymbolName().
const char *const invalidBorder = "border: 1px solid red;";
} // namespace

// The block to preselect may be null. One that is not a ProgramEditorFrame also leaves
// m_selectedBlock null through the dynamic_cast, and the dialog then opens without a choice.
addFunctionDlg::addFunctionDlg(ProjectMag *project, PLC_Project *currentPlc, ldeditsForm *editor,
                               userfunbase *block, QString instanceName, QString inputOperands,
                               QString outputOperands)
    : QDialog(nullptr)
    , m_inputOperands(std::move(inputOperands))
    , m_outputOperands(std::move(outputOperands))
    , m_selectedBlock(dynamic_cast<ProgramEditorFrame *>(block))
    , m_project(project)
    , m_plc(currentPlc)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("addFunctionDlg"));
    resize(684, 479);
    setWindowTitle(tr("Add Function"));
    auto *top = new QGridLayout(this);
    top->setObjectName(QStringLiteral("gridLayout_3"));
    auto *left = new QGridLayout;
    left->setObjectName(QStringLiteral("gridLayout"));
    auto *nameLabel = new QLabel(tr("Lib Name"), this);
    nameLabel->setObjectName(QStringLiteral("label"));
    left->addWidget(nameLabel, 0, 0);
    lineEdit_name = new QLineEdit(this);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    lineEdit_name->setReadOnly(true);
    left->addWidget(lineEdit_name, 0, 1);
    auto *instanceLabel = new QLabel(tr("Instance Name"), this);
    instanceLabel->setObjectName(QStringLiteral("label_2"));
    left->addWidget(instanceLabel, 1, 0);
    lineEdit_instname = new QLineEdit(this);
    lineEdit_instname->setObjectName(QStringLiteral("lineEdit_instname"));
    left->addWidget(lineEdit_instname, 1, 1);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox_2"));
    auto *groupGrid = new QGridLayout(group);
    groupGrid->setObjectName(QStringLiteral("gridLayout_2"));
    graphicsView = new QGraphicsView(group);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    groupGrid->addWidget(graphicsView, 0, 0);
    // The two zoom buttons have fixed coordinates in the group box and are not in its grid, so
    // they overlap the view and must be stacked above it.
    pushButton = new QPushButton(QStringLiteral("+"), group);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(280, 10, 20, 20);
    pushButton_2 = new QPushButton(QStringLiteral("-"), group);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setGeometry(298, 10, 20, 20);
    left->addWidget(group, 2, 0, 1, 2);
    top->addLayout(left, 0, 0);

    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout"));
    auto *radios = new QHBoxLayout;
    radios->setObjectName(QStringLiteral("horizontalLayout"));
    radios->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    radioButton_plc = new QRadioButton(tr("This PLC"), this);
    radioButton_plc->setObjectName(QStringLiteral("radioButton_plc"));
    radios->addWidget(radioButton_plc);
    radioButton_mag = new QRadioButton(tr("Global"), this);
    radioButton_mag->setObjectName(QStringLiteral("radioButton_mag"));
    radios->addWidget(radioButton_mag);
    right->addLayout(radios);
    treeWidget_lib = new QTreeWidget(this);
    treeWidget_lib->setObjectName(QStringLiteral("treeWidget_lib"));
    treeWidget_lib->setColumnCount(1);
    treeWidget_lib->header()->hide();
    right->addWidget(treeWidget_lib);
    top->addLayout(right, 0, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->addItem(new QSpacerItem(518, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(buttonBox);
    top->addLayout(bottom, 1, 0, 1, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &addFunctionDlg::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The scene is a child of the view and dies with it, which happens only after this class's own
    // members are gone.
    m_scene = new QGraphicsScene(graphicsView);
    graphicsView->setScene(m_scene);
    graphicsView->setInteractive(false);
    pushButton->raise();
    pushButton_2->raise();
    lineEdit_name->setEnabled(false);
    // Connects the on_<object name>_<signal> slots, so it must run after the object names are set.
    // Changing an object name without its slot breaks the connection without a compile error.
    QMetaObject::connectSlotsByName(this);

    // Program type 3 is a function block and 4 a function. Only the function block carries an
    // instance name, so the field is disabled when the dialog opens on a function.
    const int kind = block ? block->programType() : 0;
    if (kind == 3) {
        setWindowTitle(tr("Funtion Block set"));
    } else if (kind == 4) {
        setWindowTitle(tr("Funtion set"));
        lineEdit_instname->setEnabled(false);
    } else {
        setWindowTitle(tr("Funtion Block/Funtion set"));
    }
    // The slots are already connected here, so a non-empty name runs the textChanged slot inside
    // the constructor, before there is a preview.
    lineEdit_instname->setText(instanceName);
    // Restricts typing to an ASCII letter followed by letters, digits or underscores: "Fb_1" can
    // be typed, "1Fb" cannot. setText() is not held to the validator.
    lineEdit_instname->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]*$")), this));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/add_call.png")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
}

// m_previewBox is destroyed before the child widgets, so the drawing must be removed first or it
// would outlive the box it was built on.
addFunctionDlg::~addFunctionDlg() { clearPreview(); }

// Empty unless a function block is selected, even if text is left in the field.
QString addFunctionDlg::instanceName() const
{
    if (!m_selectedBlock || m_selectedBlock->programType() != 3)
        return QString();
    return lineEdit_instname->text().trimmed();
}

// Runs its setup once; hiding and showing the dialog again keeps the tree, the selection and the
// preview.
void addFunctionDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    buildLibraryTree();
    ProgramEditorFrame *wanted = m_selectedBlock;
    {
        // Selecting the leaf must not run the selection slot, since name and preview are set once
        // at the end of this method.
        const QSignalBlocker block(treeWidget_lib);
        if (wanted)
            selectBlockLeaf(treeWidget_lib, [wanted](ProgramEditorFrame *b) { return b == wanted; });
    }
    {
        const QSignalBlocker blockPlc(radioButton_plc);
        const QSignalBlocker blockMag(radioButton_mag);
        // "This PLC" is preset when there is a current PLC and the block belongs to it or none is
        // given. A block owned elsewhere presets "Global", so that its branch is the one shown.
        const bool thisPlc = m_plc && (!m_selectedBlock || m_selectedBlock->plcProject() == m_plc);
        radioButton_plc->setChecked(thisPlc);
        radioButton_mag->setChecked(!thisPlc);
    }
    // setChecked() does not emit clicked(), so the filter has to be applied by hand.
    radioClicked();
    if (m_selectedBlock)
        lineEdit_name->setText(m_selectedBlock->name());
    updatePreview();
}

// Adds one owner row per PLC and one for the global library, each with a function block and a
// function category. Signals stay blocked so that clearing and refilling cannot run the selection
// slot on a half-built tree.
void addFunctionDlg::buildLibraryTree()
{
    const QSignalBlocker block(treeWidget_lib);
    treeWidget_lib->clear();
    if (!m_project)
        return;
    // Leaves out blocks whose call would close a cycle with the edited program. Without an editor
    // nothing is skipped.
    auto skip = [this](ProgramEditorFrame *b) { return m_editor && m_editor->isCallCycle(b, false); };
    auto addCategories = [this, &skip](QTreeWidgetItem *owner, SubsManager *fbs, SubsManager *fcs) {
        addBlockItems(new QTreeWidgetItem(owner, {tr("Function Block")}), fbs, skip);
        addBlockItems(new QTreeWidgetItem(owner, {tr("Function")}), fcs, skip);
    };
    for (PLC_Project *plc : m_project->plcs)
        addCategories(newOwnerItem(treeWidget_lib, plc->name, plc), plc->getFBs(), plc->getFCs());
    // The null owner sets the global library apart from the PLC rows, which carry their project
    // pointer.
    addCategories(newOwnerItem(treeWidget_lib, QStringLiteral("Globel"), nullptr), m_project->globalFBs,
                  m_project->globalFCs);
}

void addFunctionDlg::radioClicked() { filterOwnerItems(treeWidget_lib, radioButton_mag->isChecked(), m_plc); }
void addFunctionDlg::on_radioButton_plc_clicked() { radioClicked(); }
void addFunctionDlg::on_radioButton_mag_clicked() { radioClicked(); }

// A row without a block, such as a category, clears the choice, the name and the preview, and
// accept() then refuses to close. With no current item the former choice stays.
void addFunctionDlg::on_treeWidget_lib_itemSelectionChanged()
{
    QTreeWidgetItem *item = treeWidget_lib->currentItem();
    if (!item)
        return;
    m_selectedBlock = blockOfItem(item);
    lineEdit_name->setText(m_selectedBlock ? m_selectedBlock->name() : QString());
    updatePreview();
}

// accept() reads m_selectedBlock, not the clicked item; the first press of the double click has
// already set it through the selection slot.
void addFunctionDlg::on_treeWidget_lib_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (blockOfItem(item))
        accept();
}

// The drawing goes before the box it was built on; the reverse order would leave it with a
// dangling pointer for a moment.
void addFunctionDlg::clearPreview()
{
    if (m_scene)
        m_scene->clear();
    m_previewBox.reset();
}

void addFunctionDlg::updatePreview()
{
    clearPreview();
    if (!m_selectedBlock)
        return;
    const std::vector<PLC_VAR_PTR> vars = m_selectedBlock->variables();
    const int kind = m_selectedBlock->programType();
    // The first argument tells a function (1) from the other kinds (0); columns and rows are
    // computed from the block's variables.
    auto *box = new CallBoxCell(kind == 4 ? 1 : 0, 0, 0, callBoxColumns(vars, m_selectedBlock->name()),
                                     callBoxRows(vars));
    box->userFunInfo->funpath = m_selectedBlock->fullPath(true);
    box->rebuildPorts(vars);
    box->userFunInfo->instname = kind == 3 ? lineEdit_instname->text().trimmed() : QString();
    // The operand texts given to the constructor are applied to whichever block is selected, so
    // they remain in the preview when the user tries another one.
    if (!m_inputOperands.isEmpty())
        box->setInputArgsText(m_inputOperands);
    if (!m_outputOperands.isEmpty())
        box->setOutputArgsText(m_outputOperands);
    m_previewBox.reset(box);
    auto *drawing = new UserFunc_Element(box);
    m_scene->addItem(drawing);
    m_scene->setSceneRect(drawing->boundingRect());
    // Fits the drawing by changing the view's transform only; m_zoom keeps its value.
    graphicsView->fitInView(drawing, Qt::KeepAspectRatio);
}

// Zoom counts in tenths and is absolute, because the transform is reset before scaling. From the
// initial 10, "+" gives 11 and a scale of 1.1. The lower bound 1 stops at 0.1, so the scale never
// reaches zero. With an empty scene the value is left unchanged.
void addFunctionDlg::setZoom(int value)
{
    if (m_scene->items().isEmpty())
        return;
    m_zoom = std::max(value, 1);
    graphicsView->resetTransform();
    graphicsView->scale(m_zoom / 10.0, m_zoom / 10.0);
    graphicsView->centerOn(m_scene->items().first());
}

void addFunctionDlg::on_pushButton_clicked() { setZoom(m_zoom + 1); }
void addFunctionDlg::on_pushButton_2_clicked() { setZoom(m_zoom - 1); }

void addFunctionDlg::warnInvalidName(const QString &name)
{
    lineEdit_instname->setStyleSheet(QLatin1String(invalidBorder));
    ModernMessageBox::warning(
        this, tr("Invalid"),
        name + tr(": The name is invalid !\n(1)  It can only be composed of letters, numbers, Chinese characters "
                  "and cannot start with numbers ;\n(2)  Cannot have the same name as software component form, "
                  "constant, standard data type, instruction, subroutine name, interrupt subroutine name"),
        QMessageBox::Ok);
}

// Invalid text brings up the warning and leaves the preview with its last valid name. Before the
// first show there is no preview box, hence the null check.
void addFunctionDlg::on_lineEdit_instname_textChanged(const QString &text)
{
    if (!isSymbolName(text)) {
        warnInvalidName(text);
        return;
    }
    lineEdit_instname->setStyleSheet(QString());
    if (m_previewBox) {
        m_previewBox->userFunInfo->instname = text;
        m_scene->update();
    }
}

// Checks in order: a block is chosen, a function block has a non-empty name, and that name is a
// valid symbol. Functions skip both name checks. Each failure keeps the dialog open.
void addFunctionDlg::accept()
{
    if (!m_selectedBlock) {
        ModernMessageBox::warning(this, tr("Error"), tr("Please select function"), QMessageBox::Ok);
        return;
    }
    const QString name = lineEdit_instname->text().trimmed();
    const int kind = m_selectedBlock->programType();
    if (kind == 3 && name.isEmpty()) {
        ModernMessageBox::warning(this, tr("Instance name is empty"), tr("The instance name cannot be empty"),
                                  QMessageBox::Ok);
        return;
    }
    // Upper case serves the check and the warning only: "Motor1" is tested as "MOTOR1", while
    // instanceName() still returns "Motor1".
    if (kind != 3 || isSymbolName(name.toUpper())) {
        QDialog::accept();
        return;
    }
    warnInvalidName(name.toUpper());
}
