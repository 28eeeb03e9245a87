/*
 * Lets the user choose the operand of a contact or coil through device controls, variable trees or
 * a typed line with completion. The device controls and the line follow each other: a changed
 * control rewrites the line, and typed text is parsed back by initFromOperands. The syncing flag
 * and signal blockers keep the two from triggering each other endlessly. Variables are filtered
 * down to what can lead to a bit, and their members are added to the trees when a row is opened.
 * On OK, the operands of the current tab are checked before the dialog closes.
 */
#include "LD_InputDialog.h"

#include <foundation/widgets/NumberEntryRule.h>

#include <ladder/cells/Element.h>
#include "ldeditsForm.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/AccessPath.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
const char *const refusedStyle = "background-color: rgb(255, 161, 117);";

bool isBitArea(const QString &type)
{
    // Compared in upper case, so a type text of "Timer" counts as well as "TIMER".
    static const QStringList kinds{QStringLiteral("BOOL"), QStringLiteral("BIT"), QStringLiteral("TIMER"),
                                   QStringLiteral("COUNTER")};
    return kinds.contains(type.toUpper());
}

// Numbers in these areas are shown, typed and written in octal: the value 8 appears as 10.
bool isOctalArea(const QString &name) { return name == QLatin1String("X") || name == QLatin1String("Y"); }
// Areas addressed by word, from which one bit is picked with a hexadecimal digit, as in D100.A.
bool isWordBitArea(const QString &name) { return name == QLatin1String("D") || name == QLatin1String("SD"); }

// DeviceParam::value holds a length, so the last number is one less: a value of 256 gives 255. For
// a length of 0 the lower bound is returned, which keeps the range from being inverted.
int highestNumber(const DeviceParam *p) { return std::max(p->lowerBound, p->value - 1); }

// A contact or coil reads or writes one bit, so only what leads to one is offered.
bool isUsable(const PLC_VAR_PTR &var)
{
    if (!var)
        return false;
    const PLC_DataType type = var->dataType();
    auto bitOrContainer = [](qint32 k) {
        return k == PLC_TypeKind::Bool || k == PLC_TypeKind::Struct || k == PLC_TypeKind::Array;
    };
    if (bitOrContainer(type.kind()))
        return true;
    // A pointer or reference is judged by what it points to: one to a STRUCT passes, one to
    // another pointer does not.
    if (type.kind() == PLC_TypeKind::Pointer || type.kind() == PLC_TypeKind::Reference)
        return bitOrContainer(elementTypeOf(type).kind());
    return false;
}

// The filter is the row index of the box filled by fillKindFilter, so the cases here and the order
// of entries there must stay in step. Pointers and references appear only under "All", and the
// index -1 of an empty box also lets everything through.
bool passesKindFilter(const PLC_VAR_PTR &var, int filter)
{
    const qint32 k = var->dataType().kind();
    switch (filter) {
    case 1:
        return k == PLC_TypeKind::Bool;
    case 2:
        return k == PLC_TypeKind::Struct;
    case 3:
        return k == PLC_TypeKind::Array;
    default:
        return true;
    }
}

// Stricter for members than isUsable is for whole variables: a pointer or reference inside a
// STRUCT or ARRAY gets no row in the tree.
bool opensInTree(qint32 k)
{
    return k == PLC_TypeKind::Bool || k == PLC_TypeKind::Struct || k == PLC_TypeKind::Array;
}

// Gives a STRUCT or ARRAY row a dummy child, so that the tree draws an expander before the real
// members exist. The flag in UserRole + 1 marks the dummy; expandItem swaps it for the members
// when the row is first opened, so large nested types cost nothing until then.
void addPlaceholder(QTreeWidgetItem *item, qint32 kind)
{
    if (kind != PLC_TypeKind::Struct && kind != PLC_TypeKind::Array)
        return;
    auto *placeholder = new QTreeWidgetItem(item, {QStringLiteral("..."), QString(), QString(), QString()});
    placeholder->setData(0, Qt::UserRole + 1, true);
}

// Cuts at the first dot, bracket or caret: motor.axis[2] gives motor. A path without any of these
// is its own root.
QString rootOf(const QString &path)
{
    static const QRegularExpression stop(QStringLiteral("[\\.\\[\\^]"));
    const int at = path.indexOf(stop);
    return at < 0 ? path : path.left(at);
}

// Returns the first entry that matches, ignoring case. The address is tried per entry, so an
// earlier variable with a matching address wins over a later one with a matching name. Empty
// addresses are skipped, otherwise an empty root would match a variable that has none.
PLC_VAR_PTR findByName(const std::vector<PLC_VAR_PTR> &list, const QString &root, bool byAddress)
{
    for (const PLC_VAR_PTR &v : list) {
        if (v->name().compare(root, Qt::CaseInsensitive) == 0)
            return v;
        if (byAddress && !v->address().isEmpty() && v->address().compare(root, Qt::CaseInsensitive) == 0)
            return v;
    }
    return nullptr;
}

QTreeWidget *makeVarTab(QTabWidget *tabs, QWidget *tab, const QString &title, QHBoxLayout *filters,
                        const QString &treeName, const QStringList &headers)
{
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(filters);
    auto *tree = new QTreeWidget(tab);
    tree->setObjectName(treeName);
    tree->setMinimumHeight(160);
    tree->setUniformRowHeights(true);
    tree->setColumnCount(4);
    tree->setHeaderLabels(headers);
    layout->addWidget(tree);
    tabs->addTab(tab, title);
    return tree;
}

QComboBox *kindFilterBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

void fillKindFilter(QComboBox *box)
{
    // Without the blocker, clearing and refilling the box would rebuild the tree through
    // currentIndexChanged. The callers fill the tree themselves right afterwards.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems({LD_InputDialog::tr("All"), LD_InputDialog::tr("Bit"), LD_InputDialog::tr("Struct"),
                   LD_InputDialog::tr("Array")});
    box->setCurrentIndex(0);
}
} // namespace

// The order of the calls matters. setMode decides isCoil, which setDeviceAreas needs to leave out
// X and to preselect Y. setLocalVariables comes before setPlc because setPlc collects the
// completion words from the local variables too. The cell's operands are parsed last, when there
// are areas and variables to find them in.
LD_InputDialog::LD_InputDialog(ProjectMag *project, PLC *targetPlc, const std::vector<PLC_VAR_PTR> &localVariables,
                               Element *cell, QWidget *parent)
    : QDialog(parent)
{
    buildForm();
    plc = targetPlc;
    QString kind = QStringLiteral("LD");
    if (cell) {
        switch (cell->type) {
        case LDI_TYPE:
            kind = QStringLiteral("LDI");
            break;
        case LDF_TYPE:
            kind = QStringLiteral("LDF");
            break;
        case LDP_TYPE:
            kind = QStringLiteral("LDP");
            break;
        case COIL_TYPE:
            kind = QStringLiteral("COIL");
            break;
        default:
            break;
        }
    }
    if (targetPlc && project)
        setProject(project);
    setMode(kind);
    setLocalVariables(localVariables);
    setPlc(targetPlc);
    if (targetPlc) {
        // The area box stores raw pointers to these records in its items. ownAreas owns them and
        // must not be changed while the items are in use.
        ownAreas = deviceParamsOf(targetPlc);
        QList<DeviceParam *> areas;
        for (const auto &p : ownAreas)
            areas << p.get();
        setDeviceAreas(areas);
    } else {
        setDeviceAreas(deviceParamList());
    }
    if (!cell)
        return;
    lineEdit_comment->setText(cell->cmd.comment);
    initFromOperands(cell->operands());
    if (const LadderProgram *program = cell->ladderProgram())
        blockCalls = collectBlockCalls(project, program);
    QStringList words;
    const int count = std::min<int>(cell->cmd.operandCount(), int(cell->boundVars.size()));
    // The operand texts and the bound variables are separate lists, so the shorter one sets the
    // limit and neither is read past its end.
    for (int i = 0; i < count; ++i) {
        QString text = cell->cmd.operandAt(i);
        const PLC_VAR_PTR &bound = cell->boundVars[size_t(i)];
        if (bound && !bound->name().isEmpty() && cell->isLabelDisplayOff())
            text = bound->name();
        words << text;
    }
    if (count == 0)
        words = cell->operands();
    // The controls were already set from the operands. With signals on, this text would go through
    // updateCompleter and be parsed into them a second time.
    const QSignalBlocker block(lineEdit_plcvar);
    lineEdit_plcvar->setText(words.join(QLatin1Char(' ')));
}

// Builds the form and the mode without loading device areas or variables.
LD_InputDialog::LD_InputDialog(const QString &kind, QWidget *parent)
    : QDialog(parent)
{
    buildForm();
    setMode(kind);
    checkBox_NVM->hide();
}

LD_InputDialog::~LD_InputDialog() = default;

// Copies the controller's areas into records owned by the returned list. The length of an area
// goes into value, which is what highestNumber relies on. Without a controller the list is empty.
std::vector<std::unique_ptr<DeviceParam>> LD_InputDialog::deviceParamsOf(const PLC *target)
{
    std::vector<std::unique_ptr<DeviceParam>> list;
    if (!target)
        return list;
    for (const DeviceArea *area : target->areas) {
        auto p = std::make_unique<DeviceParam>();
        p->name = area->name;
        p->type = area->typeText;
        p->lowerBound = area->lowNumber;
        p->value = area->length;
        list.push_back(std::move(p));
    }
    return list;
}

// The object names given here are more than labels: the slots named on_<object>_<signal> are bound
// through them at the end, so a renamed widget loses its slot without a compile error.
void LD_InputDialog::buildForm()
{
    setObjectName(QStringLiteral("LD_InputDialog"));
    resize(547, 392);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    auto *main = new QGridLayout(this);
    main->setObjectName(QStringLiteral("gridLayout_2"));

    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_3"));
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFixedHeight(30);
    comboBox->setMaximumWidth(80);
    // The order of these entries is shared with setMode and instruction(), which use the row
    // index. The text counts too: with blanks removed it becomes the mnemonic of the checked line,
    // and "OUT" is how the text slot recognises a coil.
    comboBox->addItem(QIcon(QStringLiteral(":/ambrel/images/LD.png")), QStringLiteral(" LD"));
    comboBox->addItem(QIcon(QStringLiteral(":/ambrel/images/LDI.png")), QStringLiteral(" LDI"));
    comboBox->addItem(QIcon(QStringLiteral(":/ambrel/images/LDP.png")), QStringLiteral(" LDP"));
    comboBox->addItem(QIcon(QStringLiteral(":/ambrel/images/LDF.png")), QStringLiteral(" LDF"));
    comboBox->addItem(QIcon(QStringLiteral(":/ambrel/images/ladder/coil.svg")), QStringLiteral("OUT"));
    top->addWidget(comboBox);
    lineEdit_plcvar = new QLineEdit(this);
    lineEdit_plcvar->setObjectName(QStringLiteral("lineEdit_plcvar"));
    lineEdit_plcvar->setFixedHeight(30);
    top->addWidget(lineEdit_plcvar);
    main->addLayout(top, 0, 0, 1, 2);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setTabBarAutoHide(true);
    main->addWidget(tabWidget, 1, 0, 1, 2);

    tabGlobalVar = new QWidget;
    tabGlobalVar->setObjectName(QStringLiteral("tabGlobalVar"));
    auto *grid = new QGridLayout(tabGlobalVar);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, tabGlobalVar);
        l->setObjectName(name);
        return l;
    };
    grid->addWidget(label(QStringLiteral("label"), tr("PLC:")), 0, 0);
    comboBox_plc = new QComboBox(tabGlobalVar);
    comboBox_plc->setObjectName(QStringLiteral("comboBox_plc"));
    grid->addWidget(comboBox_plc, 0, 1);
    grid->addWidget(label(QStringLiteral("label_2"), tr("Name:")), 1, 0);
    comboBox_name = new QComboBox(tabGlobalVar);
    comboBox_name->setObjectName(QStringLiteral("comboBox_name"));
    grid->addWidget(comboBox_name, 1, 1);
    grid->addWidget(label(QStringLiteral("label_3"), tr("Number:")), 2, 0);
    auto *number = new QHBoxLayout;
    number->setObjectName(QStringLiteral("horizontalLayout"));
    number->setSpacing(7);
    spinBox = new QSpinBox(tabGlobalVar);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    number->addWidget(spinBox);
    label_Value = label(QStringLiteral("label_Value"), tr("Value"));
    number->addWidget(label_Value);
    lineEdit = new QLineEdit(QStringLiteral("0"), tabGlobalVar);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    number->addWidget(lineEdit);
    grid->addLayout(number, 2, 1);
    grid->addWidget(label(QStringLiteral("label_5"), tr("Range:")), 3, 0);
    label_range = label(QStringLiteral("label_range"), tr("0 - 255"));
    grid->addWidget(label_range, 3, 1);
    checkBox_IndexReg = new QCheckBox(tr("\"V\"or\"Z\""), tabGlobalVar);
    checkBox_IndexReg->setObjectName(QStringLiteral("checkBox_IndexReg"));
    grid->addWidget(checkBox_IndexReg, 4, 1);
    label_IndexReg = label(QStringLiteral("label_IndexReg"), tr("Index register"));
    grid->addWidget(label_IndexReg, 5, 0);
    comboBox_IndexReg = new QComboBox(tabGlobalVar);
    comboBox_IndexReg->setObjectName(QStringLiteral("comboBox_IndexReg"));
    // Yields V0 to V7 and then Z0 to Z7. initFromOperands looks an entry up by exactly this text.
    for (const QChar letter : {QLatin1Char('V'), QLatin1Char('Z')})
        for (int i = 0; i < 8; ++i)
            comboBox_IndexReg->addItem(QString(letter) + QString::number(i));
    grid->addWidget(comboBox_IndexReg, 5, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    checkBox_NVM = new QCheckBox(tr("NVM"), tabGlobalVar);
    checkBox_NVM->setObjectName(QStringLiteral("checkBox_NVM"));
    grid->addWidget(checkBox_NVM, 6, 1);
    tabWidget->addTab(tabGlobalVar, tr("Global Variable"));

    // Tabs are added in the order global, user, local, system and so get the indices 0 to 3.
    // operands(), setPlc and initFromOperands use these numbers directly, so another tab placed in
    // between would send them to the wrong one.
    tabPLCVar = new QWidget;
    tabPLCVar->setObjectName(QStringLiteral("tabPLCVar"));
    auto *userFilters = new QHBoxLayout;
    userFilters->addWidget(new QLabel(tr("Data type:"), tabPLCVar));
    comboBox_PLCVarDataKind = kindFilterBox(tabPLCVar, QStringLiteral("comboBox_PLCVarDataKind"));
    userFilters->addWidget(comboBox_PLCVarDataKind);
    userFilters->addStretch();
    treeWidget_PLCVar = makeVarTab(tabWidget, tabPLCVar, tr("User Variable"), userFilters,
                                   QStringLiteral("treeWidget_PLCVar"),
                                   {tr("Name"), tr("Data type"), tr("Ref"), tr("Comment")});

    tabLocalVar = new QWidget;
    tabLocalVar->setObjectName(QStringLiteral("tabLocalVar"));
    auto *localFilters = new QHBoxLayout;
    localFilters->addWidget(new QLabel(tr("Type:"), tabLocalVar));
    comboBox_Var = kindFilterBox(tabLocalVar, QStringLiteral("comboBox_Var"));
    localFilters->addWidget(comboBox_Var);
    localFilters->addWidget(new QLabel(tr("Data type:"), tabLocalVar));
    comboBox_VarDataKind = kindFilterBox(tabLocalVar, QStringLiteral("comboBox_VarDataKind"));
    localFilters->addWidget(comboBox_VarDataKind);
    treeWidget_LocalVar = makeVarTab(tabWidget, tabLocalVar, tr("Local Variable"), localFilters,
                                     QStringLiteral("treeWidget_LocalVar"),
                                     {tr("Name"), tr("Data type"), tr("Attribute"), tr("Comment")});

    tabFixedVar = new QWidget;
    tabFixedVar->setObjectName(QStringLiteral("tabFixedVar"));
    auto *systemFilters = new QHBoxLayout;
    systemFilters->addWidget(new QLabel(tr("Data type:"), tabFixedVar));
    comboBox_FixedVarDataKind = kindFilterBox(tabFixedVar, QStringLiteral("comboBox_FixedVarDataKind"));
    systemFilters->addWidget(comboBox_FixedVarDataKind);
    systemFilters->addStretch();
    treeWidget_FixedVar = makeVarTab(tabWidget, tabFixedVar, tr("System variables"), systemFilters,
                                     QStringLiteral("treeWidget_FixedVar"),
                                     {tr("Name"), tr("Data type"), tr("Ref"), tr("Comment")});

    auto *commentLabel = new QLabel(tr("Comment:"), this);
    commentLabel->setObjectName(QStringLiteral("label_6"));
    main->addWidget(commentLabel, 2, 0);
    lineEdit_comment = new QLineEdit(this);
    lineEdit_comment->setObjectName(QStringLiteral("lineEdit_comment"));
    main->addWidget(lineEdit_comment, 2, 1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    main->addWidget(buttonBox, 3, 1);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &LD_InputDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Has to come after the named widgets have been created, since it searches the existing
    // children for names that match the slots.
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(tr("LD Input"));
}

// Meant to run once per dialog. It creates the validators and the completer and makes the signal
// connections, so a second call would connect the same slots again and run them twice per change.
void LD_InputDialog::setMode(const QString &kind)
{
    showValueField(false);
    // Choosing the row at the end of this method would otherwise run
    // on_comboBox_currentTextChanged, which sets a title and an icon of its own.
    const QSignalBlocker block(comboBox);
    valueValidator = NumberEntryRule::patternValidator(
        QStringLiteral("^(?:D\\d{0,4}|K\\d{1,32}|H[0-9a-fA-F]{1,32})$"),
        tr("a D register (D and up to four digits), a decimal constant (K and digits) or a hexadecimal one (H and "
           "hexadecimal digits), such as D100, K10 or H1F"),
        this);
    bitValidator = NumberEntryRule::patternValidator(QStringLiteral("[0-9a-fA-F]"), tr("one hexadecimal digit"), this);
    lineEdit->setValidator(valueValidator);
    completerModel = new QStringListModel(this);
    completer = new QCompleter(completerModel, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    lineEdit_plcvar->setCompleter(completer);

    // textChanged is also emitted for setText, not just for typing. Code that writes this line
    // itself therefore blocks its signals when the text is not meant to be parsed back.
    connect(lineEdit_plcvar, &QLineEdit::textChanged, this, &LD_InputDialog::updateCompleter);
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &LD_InputDialog::syncGlobalControlsToPlcVarLineEdit);
    connect(lineEdit, &QLineEdit::textChanged, this, &LD_InputDialog::syncGlobalControlsToPlcVarLineEdit);
    connect(comboBox_plc, &QComboBox::currentTextChanged, this, &LD_InputDialog::syncGlobalControlsToPlcVarLineEdit);
    connect(comboBox_IndexReg, &QComboBox::currentTextChanged, this,
            &LD_InputDialog::syncGlobalControlsToPlcVarLineEdit);
    connect(comboBox_VarDataKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LD_InputDialog::fillLocalVarTree);
    connect(comboBox_Var, &QComboBox::currentTextChanged, this, &LD_InputDialog::fillLocalVarTree);
    connect(comboBox_PLCVarDataKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LD_InputDialog::fillUserVarTree);
    connect(comboBox_FixedVarDataKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LD_InputDialog::fillSystemVarTree);
    for (QTreeWidget *tree : {treeWidget_PLCVar, treeWidget_LocalVar, treeWidget_FixedVar}) {
        tree->setColumnCount(4);
        tree->header()->setStretchLastSection(true);
        for (int c = 0; c < 3; ++c)
            tree->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    tabWidget->setCurrentIndex(0);
    // The variable tabs start hidden. setLocalVariables and setPlc show each one once they have a
    // usable variable for it, and initFromOperands shows the one it selects.
    for (QWidget *tab : {tabPLCVar, tabLocalVar, tabFixedVar})
        tabWidget->setTabVisible(tabWidget->indexOf(tab), false);
    comboBox_IndexReg->setEnabled(false);
    label_IndexReg->setEnabled(false);

    QString title = tr("LD-Input dialog");
    QString icon = QStringLiteral(":/ambrel/images/LD.png");
    int index = 0;
    if (kind == QLatin1String("LDI")) {
        index = 1;
    } else if (kind == QLatin1String("LDP")) {
        title = tr("LDI-Input dialog");
        index = 2;
    } else if (kind == QLatin1String("LDF")) {
        index = 3;
    } else if (kind == QLatin1String("COIL")) {
        title = tr("Coil-Input dialog");
        icon = QStringLiteral(":/ambrel/images/ladder/coil.svg");
        index = 4;
        isCoil = true;
    }
    setWindowTitle(title);
    setWindowIcon(QIcon(icon));
    comboBox->setCurrentIndex(index);
}

void LD_InputDialog::setProject(ProjectMag *project)
{
    if (!project)
        return;
    // The inner cast to PLC comes before the one to void, so the stored address is that of the PLC
    // part. Whoever reads the item data has to cast back to PLC, not to PLC_Project.
    for (PLC_Project *p : project->plcs)
        comboBox_plc->addItem(p->name, QVariant::fromValue(static_cast<void *>(static_cast<PLC *>(p))));
}

void LD_InputDialog::appendArea(DeviceParam *param)
{
    comboBox_name->addItem(param->name, QVariant::fromValue(static_cast<void *>(param)));
}

// Offers the bit areas plus the two word areas whose bits can be addressed, and skips the rest. X
// is left out for a coil.
void LD_InputDialog::setDeviceAreas(const QList<DeviceParam *> &areas)
{
    for (DeviceParam *p : areas) {
        if (!p)
            continue;
        if (isBitArea(p->type)) {
            if (isCoil && p->name == QLatin1String("X"))
                continue;
            appendArea(p);
        } else if (isWordBitArea(p->name)) {
            appendArea(p);
        }
    }
    // The first item added to an empty box becomes current by itself, so the wanted starting area
    // is chosen explicitly once the list is complete.
    selectArea(isCoil ? QStringLiteral("Y") : QStringLiteral("X"));
    spinBox->setValue(0);
    // Needed even after setValue, which emits nothing when the number was 0 already.
    syncGlobalControlsToPlcVarLineEdit();
}

// setCurrentIndex emits nothing if the index stays the same. The slot is then called directly,
// because its result also depends on isCoil, which may have changed in the meantime. An area that
// is not listed leaves the selection alone.
void LD_InputDialog::selectArea(const QString &name)
{
    const int index = comboBox_name->findText(name);
    if (index < 0)
        return;
    if (comboBox_name->currentIndex() == index)
        on_comboBox_name_currentIndexChanged(index);
    else
        comboBox_name->setCurrentIndex(index);
}

void LD_InputDialog::showValueField(bool show)
{
    label_Value->setVisible(show);
    lineEdit->setVisible(show);
}

void LD_InputDialog::on_comboBox_name_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    const auto *p = static_cast<const DeviceParam *>(comboBox_name->itemData(index).value<void *>());
    if (!p)
        return;
    const QString name = p->name;
    const bool octal = isOctalArea(name);
    // Base and range are set together for the new area. setRange clamps the current number, so a
    // switch to a shorter area can lower it. For X with a length of 256 the label below reads 0 -
    // 377, which is 255 in octal.
    spinBox->setDisplayIntegerBase(octal ? 8 : 10);
    spinBox->setRange(p->lowerBound, highestNumber(p));
    if (isWordBitArea(name)) {
        showValueField(true);
        lineEdit->setValidator(bitValidator);
        // While initFromOperands is running the default is not written, because that method puts
        // the operand's own bit or value into the field.
        if (!syncing)
            lineEdit->setText(QStringLiteral("0"));
    } else if (isCoil && (name == QLatin1String("T") || name == QLatin1String("C"))) {
        // A timer or counter coil takes a second operand, its value, so the field appears with K0
        // as a start. The same areas used as a contact have no such field.
        showValueField(true);
        lineEdit->setValidator(valueValidator);
        if (!syncing)
            lineEdit->setText(QStringLiteral("K0"));
    } else {
        showValueField(false);
    }
    const int base = octal ? 8 : 10;
    label_range->setText(QString::number(p->lowerBound, base) + QStringLiteral(" - ")
                         + QString::number(highestNumber(p), base));
    syncGlobalControlsToPlcVarLineEdit();
}

void LD_InputDialog::on_checkBox_IndexReg_stateChanged(int)
{
    const bool on = checkBox_IndexReg->isChecked();
    comboBox_IndexReg->setEnabled(on);
    label_IndexReg->setEnabled(on);
    syncGlobalControlsToPlcVarLineEdit();
}

// Contacts and coils are offered different areas, so a change of kind also edits the area list. A
// change between two contact kinds returns early, and so does picking OUT when the dialog is
// already in coil mode.
void LD_InputDialog::on_comboBox_currentTextChanged(const QString &text)
{
    if (!text.contains(QLatin1String("OUT"))) {
        setWindowTitle(tr("LD-Input Dialog"));
        setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LD.png")));
        if (!isCoil)
            return;
        // Set before selectArea, since the slot that it triggers reads the new mode to decide on
        // the value field.
        isCoil = false;
        if (comboBox_name->findText(QStringLiteral("X")) < 0) {
            // X may have been left out or removed for a coil. It is taken from the shared list
            // first and from the controller's own areas only if it is still not in the box, so it
            // is not listed twice.
            for (DeviceParam *p : deviceParamList())
                if (p && p->name == QLatin1String("X"))
                    appendArea(p);
            for (const auto &p : ownAreas)
                if (p->name == QLatin1String("X") && comboBox_name->findText(QStringLiteral("X")) < 0)
                    appendArea(p.get());
        }
        selectArea(QStringLiteral("X"));
        return;
    }
    setWindowTitle(tr("Coil-Input Dialog"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/ladder/coil.svg")));
    if (isCoil)
        return;
    isCoil = true;
    // Y is selected before the entries go, so that removing X while it is current does not send
    // the selection through some other area first.
    selectArea(QStringLiteral("Y"));
    for (const char *name : {"X", "SM"}) {
        const int at = comboBox_name->findText(QString::fromLatin1(name));
        if (at >= 0)
            comboBox_name->removeItem(at);
    }
    // If the list has no Y, the selection can remain on T or C. Running the slot again then brings
    // up the value field they need in coil mode.
    on_comboBox_name_currentIndexChanged(comboBox_name->currentIndex());
}

// The names follow the rows of the box. An index outside them, such as -1 for no selection, gives
// LD.
QString LD_InputDialog::instruction() const
{
    static const char *const names[] = {"LD", "LDI", "LDP", "LDF", "OUT"};
    const int i = comboBox->currentIndex();
    return QString::fromLatin1(i >= 0 && i < 5 ? names[i] : "LD");
}

QString LD_InputDialog::comment() const { return lineEdit_comment->text().simplified(); }

// Builds the operands from the tab in front. A tree tab gives one entry, which is empty if no row
// is selected. The global tab composes a device address: area D, number 100 and digit A give
// D100.A, area X with value 8 gives X10, and a T coil with number 5 gives the two entries T5 and
// K10 when the field holds K10.
QStringList LD_InputDialog::operands() const
{
    const int tab = tabWidget->currentIndex();
    if (tab == 1)
        return {userVarOperand()};
    if (tab == 2)
        return {localVarOperand()};
    if (tab == 3) {
        const QTreeWidgetItem *item = treeWidget_FixedVar->currentItem();
        return {item ? item->data(0, Qt::UserRole).toString() : QString()};
    }
    QString scope;
    // A device of another controller is prefixed with that controller's name and "::"; the
    // dialog's own controller needs no prefix.
    if (plc && !comboBox_plc->currentText().isEmpty() && comboBox_plc->currentText() != plc->name)
        scope = comboBox_plc->currentText() + QStringLiteral("::");
    const QString index = checkBox_IndexReg->isChecked() ? comboBox_IndexReg->currentText() : QString();
    const QString name = comboBox_name->currentText();
    const QString number = QString::number(spinBox->value(), isOctalArea(name) ? 8 : 10);
    if (isWordBitArea(name))
        return {scope + name + number + QLatin1Char('.') + lineEdit->text()};
    if (isCoil && (name == QLatin1String("T") || name == QLatin1String("C")))
        return {scope + name + number + index, lineEdit->text()};
    return {scope + name + number + index};
}

void LD_InputDialog::syncGlobalControlsToPlcVarLineEdit()
{
    // With a variable tab in front, the line belongs to the variable path and must not be
    // overwritten from the device controls. The flag covers the time when initFromOperands is
    // moving those controls.
    if (syncing || tabWidget->currentIndex() != 0)
        return;
    syncing = true;
    {
        // Keeps updateCompleter from parsing text that was just composed from the controls. As it
        // does not run, the refusal colour is cleared here.
        const QSignalBlocker block(lineEdit_plcvar);
        lineEdit_plcvar->setText(operands().join(QLatin1Char(' ')));
        lineEdit_plcvar->setStyleSheet(QString());
    }
    syncing = false;
}

// Moves the controls to match an operand. Its root is looked up among local, then user, then
// system variables, and only after that is it read as a device address, so a local variable wins
// over anything else with the same name.
void LD_InputDialog::initFromOperands(const QStringList &list)
{
    if (list.isEmpty())
        return;
    // The previous value is restored at the end instead of plain false, so a call made while
    // syncing is already on does not switch it off for its caller.
    const bool before = syncing;
    syncing = true;
    tabWidget->setEnabled(true);
    QString d = list.first();
    if (plc) {
        // Main::X10 selects the controller Main and goes on with X10. Without a scope, the
        // dialog's own controller is selected.
        const QStringList parts = d.split(QStringLiteral("::"));
        QString plcName = plc->name;
        if (parts.size() >= 2) {
            plcName = parts.at(0);
            d = parts.at(1);
        }
        const int at = comboBox_plc->findText(plcName);
        if (at >= 0)
            comboBox_plc->setCurrentIndex(at);
    }
    const QString root = rootOf(d);
    tabWidget->setCurrentIndex(0);
    if (findByName(localVars, root, false)) {
        tabWidget->setTabVisible(2, true);
        tabWidget->setCurrentIndex(2);
        selectInTree(treeWidget_LocalVar, d);
    } else if (const PLC_VAR_PTR user = findByName(userVars, root, true)) {
        tabWidget->setTabVisible(1, true);
        tabWidget->setCurrentIndex(1);
        // Tree rows are stored under the variable's name, so a match by address has to be
        // translated. If a variable run sits at M5, typing M5 looks for run; whatever follows the
        // root is kept.
        selectInTree(treeWidget_PLCVar, user->name() + d.mid(root.size()));
    } else if (const PLC_VAR_PTR system = findByName(systemVars, root, true)) {
        tabWidget->setTabVisible(3, true);
        tabWidget->setCurrentIndex(3);
        selectInTree(treeWidget_FixedVar, system->name());
    } else {
        // Moves the index register from the operand into its own controls: M10Z3 ticks the box,
        // selects Z3 and leaves M10 in d. The letter must be present, which the hasZIndex and
        // hasVIndex tests below decide. Upper case is needed to match the entries of the box.
        auto cutIndex = [&](QChar letter) {
            const int at = d.lastIndexOf(letter, -1, Qt::CaseInsensitive);
            checkBox_IndexReg->setChecked(true);
            comboBox_IndexReg->setEnabled(true);
            label_IndexReg->setEnabled(true);
            comboBox_IndexReg->setCurrentIndex(comboBox_IndexReg->findText(d.mid(at).toUpper()));
            d = d.left(at);
        };
        if (hasZIndex(d)) {
            cutIndex(QLatin1Char('Z'));
        } else if (hasVIndex(d)) {
            cutIndex(QLatin1Char('V'));
        } else {
            checkBox_IndexReg->setChecked(false);
            comboBox_IndexReg->setEnabled(false);
            label_IndexReg->setEnabled(false);
        }
        const QString area = operandArea(d);
        const int at = comboBox_name->findText(area);
        if (at >= 0) {
            // The area goes first, because its slot sets the base and range of the spin box. A
            // number set earlier would be clamped to the range of the previous area.
            if (comboBox_name->currentIndex() != at)
                comboBox_name->setCurrentIndex(at);
            else
                on_comboBox_name_currentIndexChanged(at);
            const QString digits = d.mid(area.size()).section(QLatin1Char('.'), 0, 0);
            bool ok = false;
            // The text between the area and a dot is the number: D100.A gives 100, and X17 is read
            // in octal as 15. Digits that do not parse leave the spin box as it was.
            const int number = digits.toInt(&ok, isOctalArea(area) ? 8 : 10);
            if (ok)
                spinBox->setValue(number);
            if (isWordBitOperand(d)) {
                showValueField(true);
                lineEdit->setValidator(bitValidator);
                // The bit number is shown as a hexadecimal digit, so bit 10 appears as a, which
                // fits bitValidator.
                lineEdit->setText(QString::number(parseWordBitOperand(d).second, 16));
            } else if (isTimerCounterOperand(d) && isCoil) {
                showValueField(true);
                lineEdit->setValidator(valueValidator);
                if (list.size() > 1)
                    lineEdit->setText(list.at(1));
            }
        }
    }
    syncing = before;
}

// Keeps copies of the usable variables, so the dialog's list holds its own objects instead of the
// caller's. If none is usable, the method returns before it shows the tab.
void LD_InputDialog::setLocalVariables(const std::vector<PLC_VAR_PTR> &vars)
{
    localVars.clear();
    for (const PLC_VAR_PTR &v : vars)
        if (isUsable(v))
            localVars.push_back(std::make_shared<PLC_Var>(*v));
    if (localVars.empty())
        return;
    tabWidget->setTabVisible(2, true);
    {
        // Refilling the kind box would rebuild the tree through its signal at a moment when the
        // data type box is not filled yet. The tree is built once, after both boxes are ready.
        const QSignalBlocker blockKinds(comboBox_Var);
        const QSignalBlocker blockLine(lineEdit_plcvar);
        comboBox_Var->clear();
        comboBox_Var->addItem(tr("All"));
        comboBox_Var->addItems(varKindNames());
    }
    fillKindFilter(comboBox_VarDataKind);
    fillLocalVarTree();
    update();
}

// Replaces the user and system variables with those of the given controller. Null empties both
// lists and hides their tabs.
void LD_InputDialog::setPlc(PLC *target)
{
    plc = target;
    userVars.clear();
    systemVars.clear();
    if (!target) {
        comboBox_plc->clear();
        tabWidget->setTabVisible(1, false);
        tabWidget->setTabVisible(3, false);
        return;
    }
    const int at = comboBox_plc->findText(target->name);
    if (at >= 0)
        comboBox_plc->setCurrentIndex(at);
    else
        comboBox_plc->setCurrentText(target->name);
    for (const PLC_VAR_PTR &v : target->globalVars)
        if (isUsable(v))
            userVars.push_back(v);
    // Puts the most referenced variables on top; those with equal counts keep their order because
    // the sort is stable. As fillTree selects the first row, the most used variable is
    // preselected.
    std::stable_sort(userVars.begin(), userVars.end(), [](const PLC_VAR_PTR &a, const PLC_VAR_PTR &b) {
        return a->references().size() > b->references().size();
    });
    for (const PLC_VAR_PTR &v : target->systemVars)
        if (isUsable(v))
            systemVars.push_back(v);
    tabWidget->setTabVisible(1, !userVars.empty());
    if (!userVars.empty()) {
        fillKindFilter(comboBox_PLCVarDataKind);
        fillUserVarTree();
    }
    tabWidget->setTabVisible(3, !systemVars.empty());
    if (!systemVars.empty()) {
        fillKindFilter(comboBox_FixedVarDataKind);
        fillSystemVarTree();
    }
    const QSignalBlocker block(lineEdit_plcvar);
    completerWords.clear();
    // A user variable can be completed by name or by address, a system variable by name. localVars
    // has to be filled by now for the local names to be included.
    for (const PLC_VAR_PTR &v : userVars) {
        if (!v->name().isEmpty())
            completerWords << v->name();
        if (!v->address().isEmpty())
            completerWords << v->address();
    }
    for (const PLC_VAR_PTR &v : systemVars)
        if (!v->name().isEmpty())
            completerWords << v->name();
    for (const PLC_VAR_PTR &v : localVars)
        completerWords << v->name();
    completerModel->setStringList(completerWords);
}

namespace {
// Rebuilds a tree from the variables that pass the filter. Each row keeps its access path in
// UserRole and a false placeholder flag in UserRole + 1, which the code for expanding, searching
// and reading the selection depends on. The third column differs per tree, so the caller supplies
// it.
void fillTree(QTreeWidget *tree, const std::vector<PLC_VAR_PTR> &vars, const std::function<bool(const PLC_VAR_PTR &)> &pass,
              const std::function<QString(const PLC_VAR_PTR &)> &third)
{
    const QSignalBlocker block(tree);
    tree->clear();
    for (const PLC_VAR_PTR &v : vars) {
        if (!pass(v))
            continue;
        auto *item = new QTreeWidgetItem(tree, {v->name(), v->dataType().toText(), third(v), v->comment()});
        item->setData(0, Qt::UserRole, v->name());
        item->setData(0, Qt::UserRole + 1, false);
        addPlaceholder(item, v->dataType().kind());
    }
    // With a row selected from the start, treeOperand returns a variable even before the user
    // clicks one.
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}
} // namespace

void LD_InputDialog::fillUserVarTree()
{
    const int filter = comboBox_PLCVarDataKind->currentIndex();
    fillTree(treeWidget_PLCVar, userVars, [filter](const PLC_VAR_PTR &v) { return passesKindFilter(v, filter); },
             [](const PLC_VAR_PTR &v) { return v->address(); });
}

void LD_InputDialog::fillLocalVarTree()
{
    const int filter = comboBox_VarDataKind->currentIndex();
    const int kindIndex = comboBox_Var->currentIndex();
    // Row 0 is "All" and gives -1, which switches the kind test in the filter off.
    const qint32 kind = kindIndex > 0 ? varKindFromName(comboBox_Var->currentText()) : -1;
    fillTree(treeWidget_LocalVar, localVars,
             [filter, kind](const PLC_VAR_PTR &v) {
                 return passesKindFilter(v, filter) && (kind < 0 || v->kind() == kind);
             },
             [](const PLC_VAR_PTR &v) { return varKindText(v->kind()); });
}

// System variables without an address are left out of the tree, although they stay in systemVars
// and can be completed by name.
void LD_InputDialog::fillSystemVarTree()
{
    const int filter = comboBox_FixedVarDataKind->currentIndex();
    fillTree(treeWidget_FixedVar, systemVars,
             [filter](const PLC_VAR_PTR &v) { return !v->address().isEmpty() && passesKindFilter(v, filter); },
             [](const PLC_VAR_PTR &v) { return v->address(); });
}

namespace {
// The type the access path selects inside its root variable; false when it selects nothing.
bool resolvePath(const std::vector<PLC_VAR_PTR> &list, const QString &path, bool byAddress, PLC_DataType &type)
{
    const QString root = rootOf(path);
    const PLC_VAR_PTR var = findByName(list, root, byAddress);
    if (!var)
        return false;
    type = var->dataType();
    if (path.size() == root.size())
        return true;
    // Only the text after the root is passed on, for example .axis[2] for motor.axis[2], and type
    // goes in as the type of the root variable.
    return resolveAccessPathType(path.mid(root.size()), type, nullptr);
}

// Adds one row per member that leads to a bit. Each row stores the full path from the root
// variable, so it can be resolved or returned as an operand without looking at its parents.
void addMemberItems(QTreeWidgetItem *item, const QString &path, const PLC_DataType &type)
{
    if (type.kind() == PLC_TypeKind::Struct) {
        for (const PLC_TypeMember &m : type.members()) {
            if (!m.isNamed() || !opensInTree(m.type().kind()))
                continue;
            auto *child = new QTreeWidgetItem(item, {m.name(), m.type().toText(), QString(), QString()});
            child->setData(0, Qt::UserRole, path + QLatin1Char('.') + m.name());
            child->setData(0, Qt::UserRole + 1, false);
            addPlaceholder(child, m.type().kind());
        }
    } else if (type.kind() == PLC_TypeKind::Array) {
        qint64 index = type.arrayLowerBound();
        for (const PLC_TypeMember &m : type.members()) {
            // The counter moves on before the filter is applied, so a member that is left out
            // still uses up its index. With a lower bound of 1, the third member is [3] in any
            // case.
            const qint64 at = index++;
            if (!m.isNamed() || !opensInTree(m.type().kind()))
                continue;
            auto *child = new QTreeWidgetItem(
                item, {QStringLiteral("ARRAY[%1]").arg(at), m.type().toText(), QString(), QString()});
            child->setData(0, Qt::UserRole, path + QStringLiteral("[%1]").arg(at));
            child->setData(0, Qt::UserRole + 1, false);
            addPlaceholder(child, m.type().kind());
        }
    }
}

// Searches depth first and ignores case, passing over placeholders. It sees only rows that already
// exist; members of a row that has not been opened are not found, which is why selectInTree opens
// one level at a time.
QTreeWidgetItem *findItemByPath(QTreeWidget *tree, const QString &path)
{
    std::function<QTreeWidgetItem *(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) -> QTreeWidgetItem * {
        if (!item->data(0, Qt::UserRole + 1).toBool()
            && item->data(0, Qt::UserRole).toString().compare(path, Qt::CaseInsensitive) == 0)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem *found = walk(item->child(i)))
                return found;
        return nullptr;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *found = walk(tree->topLevelItem(i)))
            return found;
    return nullptr;
}
} // namespace

// a.b[3]^.c gives a, a.b, a.b[3], a.b[3].c.
QStringList accessPathPrefixes(const QString &path)
{
    const QString root = rootOf(path);
    QStringList prefixes{root};
    QString so = root;
    int i = root.size();
    while (i < path.size()) {
        const QChar c = path.at(i);
        // A caret selects no row of its own, because the paths stored in the tree do not contain
        // it, so it is passed over and adds no prefix.
        if (c == QLatin1Char('^')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('.')) {
            int end = i + 1;
            while (end < path.size() && path.at(end) != QLatin1Char('.') && path.at(end) != QLatin1Char('[')
                   && path.at(end) != QLatin1Char('^'))
                ++end;
            so += path.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('[')) {
            // An unclosed bracket, as happens while typing, ends the walk with the prefixes found
            // so far.
            const int end = path.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                break;
            so += path.mid(i, end - i + 1);
            i = end + 1;
        } else {
            break;
        }
        prefixes << so;
    }
    return prefixes;
}

void LD_InputDialog::selectInTree(QTreeWidget *tree, const QString &path)
{
    const QString wanted = QString(path).remove(QLatin1Char('^'));
    QTreeWidgetItem *item = nullptr;
    // Goes down one prefix at a time, for motor.axis[2] first motor, then motor.axis, then
    // motor.axis[2]. Opening a row emits itemExpanded, whose slot creates the children that the
    // next search needs, so the signals of the tree must not be blocked here. If a prefix is not
    // found, the current row stays as it was.
    for (const QString &prefix : accessPathPrefixes(wanted)) {
        item = findItemByPath(tree, prefix);
        if (!item)
            return;
        item->setExpanded(true);
    }
    if (item)
        tree->setCurrentItem(item);
}

void LD_InputDialog::expandItem(QTreeWidgetItem *item, const std::vector<PLC_VAR_PTR> &list, bool byAddress)
{
    // Acts only on a row whose sole child is the placeholder, so opening a row again does not add
    // its members twice.
    if (!item || item->childCount() != 1 || !item->child(0)->data(0, Qt::UserRole + 1).toBool())
        return;
    // takeChild hands the item over to the caller, so it has to be deleted here. If the path does
    // not resolve, the row simply ends up without children.
    delete item->takeChild(0);
    const QString path = item->data(0, Qt::UserRole).toString();
    PLC_DataType type;
    if (resolvePath(list, path, byAddress, type))
        addMemberItems(item, path, type);
}

void LD_InputDialog::on_treeWidget_PLCVar_itemExpanded(QTreeWidgetItem *item) { expandItem(item, userVars, true); }
void LD_InputDialog::on_treeWidget_LocalVar_itemExpanded(QTreeWidgetItem *item) { expandItem(item, localVars, false); }
void LD_InputDialog::on_treeWidget_FixedVar_itemExpanded(QTreeWidgetItem *item) { expandItem(item, systemVars, true); }

namespace {
// Returns the path of the selected row, or an empty text if there is none or it is a placeholder.
QString treeOperand(const QTreeWidget *tree, const std::vector<PLC_VAR_PTR> &list, bool byAddress)
{
    const QTreeWidgetItem *item = tree->currentItem();
    if (!item || item->data(0, Qt::UserRole + 1).toBool())
        return QString();
    const QString path = item->data(0, Qt::UserRole).toString();
    const PLC_VAR_PTR var = findByName(list, rootOf(path), byAddress);
    // A contact or coil needs the bit behind a pointer or reference, not the variable itself, so
    // its name gets a caret: pStart becomes pStart^. This applies to the root row; member paths
    // are returned as stored.
    if (var && path.compare(var->name(), Qt::CaseInsensitive) == 0) {
        const qint32 k = var->dataType().kind();
        if (k == PLC_TypeKind::Pointer || k == PLC_TypeKind::Reference)
            return path + QLatin1Char('^');
    }
    return path;
}
} // namespace

QString LD_InputDialog::localVarOperand() const { return treeOperand(treeWidget_LocalVar, localVars, false); }

QString LD_InputDialog::userVarOperand() const { return treeOperand(treeWidget_PLCVar, userVars, true); }

// Expects a whole instruction with the mnemonic first, such as LD X0. Local variables and block
// calls are handed over as well, so that the check can take them into account.
bool LD_InputDialog::checkLine(const QString &line, QStringList &messages) const
{
    if (plc)
        return plc->checkInstruction(line, messages, localVars, blockCalls);
    const QStringList names = plc && plc->projectPlcNames ? plc->projectPlcNames() : QStringList();
    return checkInstructionText(line, messages, names, localVars, blockCalls);
}

namespace {
// Every named member path below a STRUCT, nested ones included, in key order.
void collectMemberPaths(const PLC_DataType &type, const QString &prefix, QMap<QString, qint32> &paths, int depth)
{
    // The depth limit ends the recursion for types nested beyond MaxNesting. A STRUCT with a
    // member axis that contains ready gives the keys axis and axis.ready.
    if (type.kind() != PLC_TypeKind::Struct || depth > PLC_DataType::MaxNesting)
        return;
    for (const PLC_TypeMember &m : type.members()) {
        if (!m.isNamed())
            continue;
        const QString key = prefix.isEmpty() ? m.name() : prefix + QLatin1Char('.') + m.name();
        paths.insert(key, m.type().kind());
        collectMemberPaths(m.type(), key, paths, depth + 1);
    }
}
} // namespace

// Offers continuations for the word being typed. It is split at its last dot into the container u
// and the beginning v of a member name: motor.ax gives motor and ax, while a word without a dot is
// all container.
void LD_InputDialog::completeAccessPath(const QString &last, QString &full)
{
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    const QString u = dot < 0 ? last : last.left(dot);
    const QString v = dot < 0 ? QString() : last.mid(dot + 1);
    if (u.isEmpty())
        return;
    const QString root = rootOf(u);
    // The controller is asked first and the local variables serve as the fallback. If neither
    // knows the root, the method returns and the completion list stays as it is.
    PLC_VAR_PTR var = plc ? plc->findVar(root, true) : nullptr;
    if (!var)
        var = findByName(localVars, root, false);
    if (!var)
        return;
    const PLC_DataType type = PLC_DataType::selectByAccessText(u.mid(root.size()), var->dataType());
    QStringList list;
    if (type.kind() == PLC_TypeKind::Struct) {
        QMap<QString, qint32> paths;
        collectMemberPaths(type, QString(), paths, 0);
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            const qint32 k = it.value();
            // Offers members that are a bit themselves or may lead to one; a plain number is left
            // out.
            const bool offered = k == PLC_TypeKind::Bool || k == PLC_TypeKind::Pointer || k == PLC_TypeKind::Reference
                                 || k == PLC_TypeKind::Array || k == PLC_TypeKind::Struct;
            // Nested paths are compared from their start, so typing motor.ax also offers
            // motor.axis.ready.
            if (offered && it.key().startsWith(v, Qt::CaseInsensitive))
                list << u + QLatin1Char('.') + it.key();
        }
    } else if (type.kind() == PLC_TypeKind::Array) {
        QStringList keys;
        for (const PLC_TypeMember &m : type.members())
            if (m.isNamed())
                keys << m.name();
        keys.sort();
        for (const QString &key : keys) {
            bool ok = false;
            // The element number comes from the text after the five letters of ARRAY, so ARRAY7
            // below tab gives tab[7]. A name of another form leaves ok false and is dropped.
            const qint64 n = key.startsWith(QLatin1String("ARRAY"), Qt::CaseInsensitive) ? key.mid(5).toLongLong(&ok) : 0;
            const QString candidate = u + QLatin1Char('[') + QString::number(n) + QLatin1Char(']');
            if (ok && (v.isEmpty() || candidate.startsWith(last, Qt::CaseInsensitive)))
                list << candidate;
        }
    } else if (type.kind() == PLC_TypeKind::Pointer || type.kind() == PLC_TypeKind::Reference) {
        list << u + QLatin1Char('^');
        // A pointer or reference typed without its caret would be checked as the variable itself.
        // The caret is added only to the text to be checked; the line edit keeps what the user
        // typed.
        if (!last.endsWith(QLatin1Char('^')))
            full += QLatin1Char('^');
    }
    completerModel->setStringList(list);
}

// Runs on each unblocked change of the line: it refreshes the completion list, checks the text as
// an instruction, and then either moves the controls to match or colours the line as refused.
void LD_InputDialog::updateCompleter(const QString &text)
{
    lineEdit_plcvar->setStyleSheet(QString());
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    QString full = text;
    completeAccessPath(words.last(), full);
    QStringList messages;
    // The entries of the box start with a blank for contacts, so blanks are removed first: " LD"
    // and X0 give "LD X0".
    const QString line = comboBox->currentText().remove(QLatin1Char(' ')) + QLatin1Char(' ') + full;
    if (checkLine(line, messages)) {
        initFromOperands(full.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        return;
    }
    lineEdit_plcvar->setStyleSheet(QLatin1String(refusedStyle));
    // Even a refused line moves the controls if its first word has the form of a device operand,
    // so the area follows while the rest is still being typed. Any other refused text leaves the
    // controls alone.
    const QString first = nameWithoutScope(words.first());
    if (isWordBitOperand(first) || isBitOperand(first) || isWordOperand(first) || isTimerCounterOperand(first)
        || hasVIndex(first) || hasZIndex(first))
        initFromOperands(words);
}

// Checks the instruction built from the current tab. On failure the messages are shown and the
// dialog stays open with its contents, so the user can correct the operand.
void LD_InputDialog::accept()
{
    const QString line = comboBox->currentText().remove(QLatin1Char(' ')) + QLatin1Char(' ')
                         + operands().join(QLatin1Char(' '));
    QStringList messages;
    if (checkLine(line, messages)) {
        QDialog::accept();
        return;
    }
    ModernMessageBox::critical(this, tr("Error"), messages.join(QStringLiteral("\r\n")), QMessageBox::Ok);
}
