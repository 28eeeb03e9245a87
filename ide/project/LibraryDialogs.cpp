/*
 * Builds the dialogs that choose what goes into a library file and where an imported file goes.
 * Both kinds keep their choice in the check states of a tree whose items carry pointers or names
 * in their user data, and read it back from there. The export dialog also keeps user types in step
 * with the ticked blocks that use them. The import dialogs share one base that handles the target
 * and the chosen files, and differ in title and in the file dialog behind browse(). Slots are
 * connected by object name at the end of each constructor, so widget names and slot names must
 * match.
 */
#include "LibraryDialogs.h"

#include "PLC_Project.h"
#include "ProjectMag.h"
#include "SubsManager.h"

#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/AiFrameAccess.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/TypeLists.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// CustomizeWindowHint switches off the default title bar hints, so the close button is the only
// one asked for.
const Qt::WindowFlags kDialogFlags = Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;

// The user data holds a Framebase pointer as void, so it must be cast back to Framebase first;
// only then can qobject_cast test for a program block. Captions and folders without data give
// null, and so does a frame of another kind, such as a form stored on a type item.
ProgramEditorFrame *blockOfItem(const QTreeWidgetItem *item)
{
    auto *frame = item ? static_cast<Framebase *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
    return qobject_cast<ProgramEditorFrame *>(frame);
}

// The form offers its type names through the UserTypeAccess interface, reached by a cross cast. A
// null form, or one without that interface, gives an empty list.
QStringList visibleTypes(Framebase *form)
{
    auto *types = dynamic_cast<UserTypeAccess *>(form);
    return types ? types->visibleTypeNames() : QStringList();
}

QPushButton *fixedButton(const QString &text, int width, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFixedWidth(width);
    return button;
}

QFrame *underline(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: #808080;"));
    return line;
}

QTreeWidget *plainTree(QWidget *parent, const char *name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setColumnCount(1);
    tree->header()->hide();
    return tree;
}

// "Accept" (the default) and the cancel button, 80 wide, at the right.
void addButtonRow(QVBoxLayout *layout, QWidget *parent, const char *cancelName)
{
    // The translation context is spelled out because a free function has no tr() of its own.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = fixedButton(QCoreApplication::translate("LibraryDialogs", "Accept"), 80, parent);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = fixedButton(QCoreApplication::translate("LibraryDialogs", "Cancel"), 80, parent);
    // The name is passed in because the dialogs' cancel slots are spelled differently, and
    // connectSlotsByName finds a slot only by the exact name.
    cancel->setObjectName(QLatin1String(cancelName));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

} // namespace

// Fills the tree before any slot is connected, so ticking items here does not run
// on_treeWidget_itemChanged. A null project leaves "All" without children and both type branches
// empty.
ExportToLibDlg::ExportToLibDlg(ProjectMag *project, const QList<ProgramEditorFrame *> &blocks,
                               const QStringList &structs, const QStringList &enums, QWidget *parent)
    : QDialog(parent, kDialogFlags), selectedBlocks(blocks), structNames(structs), enumNames(enums), m_project(project)
{
    resize(457, 490);
    setWindowTitle(tr("Export Function"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    auto *label = new QLabel(tr("Export File:"), this);
    label->setObjectName(QStringLiteral("label"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("lineEdit"));
    auto *browse = fixedButton(QStringLiteral("..."), 30, this);
    browse->setObjectName(QStringLiteral("pushButton"));
    fileRow->addWidget(label);
    fileRow->addWidget(m_path);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    m_tree = plainTree(this, "treeWidget");
    layout->addWidget(m_tree);
    addButtonRow(layout, this, "btnCanncel");

    m_tree->blockSignals(true);
    blockSignals(true);
    m_all = new QTreeWidgetItem(m_tree, {tr("All")});
    // Captions and managers are matched by index in addManagerBranches, so both lists must keep
    // the same order.
    const QStringList plcCaptions{tr("Sub Function"), tr("Function Block(FB)"), tr("Function Block(FC)"),
                                  tr("Interrupt")};
    if (project) {
        for (PLC_Project *plc : project->plcs) {
            auto *plcItem = new QTreeWidgetItem(m_all, {plc->name});
            addManagerBranches(plcItem, plcCaptions,
                               {plc->getSubPrograms(), plc->getFBs(), plc->getFCs(), plc->getInterrupts()});
        }
        addManagerBranches(m_all,
                           {tr("Global Sub Function"), tr("Global Function Block(FB)"), tr("Global Function Block(FC)"),
                            tr("Global Interrupt")},
                           {project->globalSubs, project->globalFBs, project->globalFCs, project->globalInterrupts});
    }
    addTypeBranches();
    m_tree->expandAll();
    // No slot ran while the preselected blocks were ticked, so the types they use are ticked here.
    // Both type branches must exist by now.
    checkTypesOfCheckedBlocks();
    setTypeCheckState(structNames, enumNames, Qt::Checked);
    blockSignals(false);
    m_tree->blockSignals(false);
    // The path can't be typed; it changes only through setFilePath, which adds the extension.
    m_path->setEnabled(false);
    // Must come after all widgets have their object names: it connects, for example, "btnCanncel"
    // to on_btnCanncel_clicked.
    QMetaObject::connectSlotsByName(this);
}

// A null manager is skipped together with its caption. There must be at least as many captions as
// managers, since at() does not allow an index past the end.
void ExportToLibDlg::addManagerBranches(QTreeWidgetItem *parent, const QStringList &captions,
                                        const QList<SubsManager *> &managers)
{
    for (int i = 0; i < managers.size(); ++i) {
        if (!managers.at(i))
            continue;
        addBlockItems(new QTreeWidgetItem(parent, {captions.at(i)}), managers.at(i));
    }
}

// Rebuilds the manager's folders as nested items. With a prefix of "Subs/", for example, the
// folder "Subs/Motor/Pump" becomes "Motor/Pump" and its blocks land under Motor, then Pump. A
// folder equal to the prefix leaves no parts, so its blocks sit directly under the branch. Folders
// without blocks get no item.
void ExportToLibDlg::addBlockItems(QTreeWidgetItem *branch, SubsManager *manager)
{
    const QString prefix = manager->pathPrefix();
    for (const auto &entry : manager->blocksByFolder()) {
        if (entry.second.isEmpty())
            continue;
        QString relative = entry.first;
        if (relative.startsWith(prefix, Qt::CaseInsensitive))
            relative = relative.mid(prefix.size());
        QTreeWidgetItem *parent = branch;
        for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            // A child with the same text, regardless of case, is reused, so "Motor/Pump" and
            // "motor/Valve" share one Motor item.
            QTreeWidgetItem *child = nullptr;
            for (int i = 0; i < parent->childCount() && !child; ++i) {
                if (parent->child(i)->text(0).compare(part, Qt::CaseInsensitive) == 0)
                    child = parent->child(i);
            }
            parent = child ? child : new QTreeWidgetItem(parent, {part});
        }
        for (ProgramEditorFrame *block : entry.second) {
            auto *item = new QTreeWidgetItem(parent, {block->name()});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Converted to Framebase before it becomes void, because blockOfItem casts back to
            // Framebase; storing the derived pointer directly could give a wrong address.
            item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(static_cast<Framebase *>(block)));
            const bool chosen = selectedBlocks.contains(block);
            item->setCheckState(0, chosen ? Qt::Checked : Qt::Unchecked);
            if (chosen)
                expandItemAndAncestors(item);
        }
    }
}

// Each type item carries its form in UserRole and its name in UserRole + 1. The name is what
// setTypeCheckState and on_btnOK_clicked read, so it does not depend on the displayed text.
void ExportToLibDlg::addTypeBranches()
{
    m_structBranch = new QTreeWidgetItem(m_tree, {tr("Struct")});
    m_enumBranch = new QTreeWidgetItem(m_tree, {tr("Enum")});
    const std::pair<QTreeWidgetItem *, Framebase *> branches[] = {
        {m_structBranch, m_project ? m_project->structForm : nullptr},
        {m_enumBranch, m_project ? m_project->enumForm : nullptr}};
    for (const auto &[branch, form] : branches) {
        const QStringList &chosen = branch == m_structBranch ? structNames : enumNames;
        for (const QString &name : visibleTypes(form)) {
            auto *item = new QTreeWidgetItem(branch, {name});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(form));
            item->setData(0, Qt::UserRole + 1, name);
            item->setCheckState(0, chosen.contains(name) ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Gathers the data types of all non-null variables first, then has them sorted into structure
// names (first) and enumeration names (second). A null block gives two empty lists.
QPair<QStringList, QStringList> ExportToLibDlg::typeDependencies(const ProgramEditorFrame *block)
{
    QList<PLC_DataType> used;
    if (block) {
        for (const PLC_VAR_PTR &var : block->variables()) {
            if (var)
                collectUsedTypes(var->dataType(), used);
        }
    }
    QPair<QStringList, QStringList> names;
    collectUserTypeNames(used, names.first, names.second);
    return names;
}

// "motors" becomes "motors.QvLib" and "motors.txt" becomes "motors.txt.QvLib", while
// "motors.qvlib" stays as it is.
QString ExportToLibDlg::withLibraryExtension(const QString &path)
{
    return path.endsWith(QLatin1String(".QvLib"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".QvLib");
}

QString ExportToLibDlg::filePath() const
{
    return m_path->text().trimmed();
}

// A cancelled file dialog returns an empty path, which is ignored here so that the earlier choice
// stays.
void ExportToLibDlg::setFilePath(const QString &path)
{
    if (!path.isEmpty())
        m_path->setText(withLibraryExtension(path));
}

// A caption without blocks can be a leaf too, so blockOfItem filters the leaves down to real
// blocks before the check state counts.
QList<QTreeWidgetItem *> ExportToLibDlg::checkedBlockItems() const
{
    QList<QTreeWidgetItem *> leaves;
    collectLeafItems(m_all, leaves);
    QList<QTreeWidgetItem *> checked;
    for (QTreeWidgetItem *item : leaves) {
        if (blockOfItem(item) && item->checkState(0) == Qt::Checked)
            checked << item;
    }
    return checked;
}

// Changes only the types that are named; all others keep their state. Names are compared with
// case.
void ExportToLibDlg::setTypeCheckState(const QStringList &structs, const QStringList &enums, Qt::CheckState state)
{
    for (const auto &[branch, names] : {std::make_pair(m_structBranch, structs), std::make_pair(m_enumBranch, enums)}) {
        for (int i = 0; i < branch->childCount(); ++i) {
            if (names.contains(branch->child(i)->data(0, Qt::UserRole + 1).toString()))
                branch->child(i)->setCheckState(0, state);
        }
    }
}

void ExportToLibDlg::checkTypesOfCheckedBlocks()
{
    for (QTreeWidgetItem *item : checkedBlockItems()) {
        const auto dependencies = typeDependencies(blockOfItem(item));
        setTypeCheckState(dependencies.first, dependencies.second, Qt::Checked);
    }
}

// The flag picks which half of the dependencies is searched: enumerations when true, structures
// when false. The check states are read afresh on each call, so the answer follows the tree as it
// is now.
bool ExportToLibDlg::isTypeUsedByCheckedBlock(const QString &name, bool enumeration) const
{
    for (QTreeWidgetItem *item : checkedBlockItems()) {
        const auto dependencies = typeDependencies(blockOfItem(item));
        if ((enumeration ? dependencies.second : dependencies.first).contains(name))
            return true;
    }
    return false;
}

// Ticking a block ticks the types it uses; unticking it clears those that no other ticked block
// uses. If A uses S1 and S2, B uses S2 and both are ticked, unticking A clears S1 but keeps S2.
// The item already has its new state here, so A no longer counts as a user. Changes to type items
// return early, which lets the user tick or untick a type by hand.
void ExportToLibDlg::on_treeWidget_itemChanged(QTreeWidgetItem *item, int)
{
    ProgramEditorFrame *block = blockOfItem(item);
    if (!block)
        return;
    // Blocked so that the check states set below don't call this slot again. The early return
    // stands before this line, so the signals are always released at the end.
    m_tree->blockSignals(true);
    const auto dependencies = typeDependencies(block);
    if (item->checkState(0) == Qt::Checked) {
        setTypeCheckState(dependencies.first, dependencies.second, Qt::Checked);
    } else {
        QStringList structs;
        QStringList enums;
        for (const QString &name : dependencies.first) {
            if (!isTypeUsedByCheckedBlock(name, false))
                structs << name;
        }
        for (const QString &name : dependencies.second) {
            if (!isTypeUsedByCheckedBlock(name, true))
                enums << name;
        }
        setTypeCheckState(structs, enums, Qt::Unchecked);
    }
    m_tree->blockSignals(false);
}

void ExportToLibDlg::on_pushButton_clicked()
{
    setFilePath(QFileDialog::getSaveFileName(this, tr("Export file"), QStringLiteral("export"),
                                             tr("Library files (*.QvLib)")));
}

// Rebuilds the three public lists from the tree, replacing what the caller passed in. They are
// filled before the checks below, so they already hold the new choice when a message keeps the
// dialog open.
void ExportToLibDlg::on_btnOK_clicked()
{
    selectedBlocks.clear();
    structNames.clear();
    enumNames.clear();
    QList<QTreeWidgetItem *> leaves;
    collectLeafItems(m_all, leaves);
    collectLeafItems(m_structBranch, leaves);
    collectLeafItems(m_enumBranch, leaves);
    for (QTreeWidgetItem *item : leaves) {
        // Items that never got a check state read as unchecked, so bare captions and folders drop
        // out here.
        if (item->checkState(0) != Qt::Checked)
            continue;
        if (ProgramEditorFrame *block = blockOfItem(item)) {
            selectedBlocks << block;
            continue;
        }
        const QString name = item->data(0, Qt::UserRole + 1).toString();
        // A type item is told apart by its parent branch, since structures and enumerations store
        // their data in the same way.
        QStringList *names = item->parent() == m_structBranch ? &structNames
                             : item->parent() == m_enumBranch ? &enumNames
                                                              : nullptr;
        if (names && !name.isEmpty() && !names->contains(name))
            names->append(name);
    }
    // Types alone are enough for an export; only an entirely empty choice is refused.
    if (selectedBlocks.isEmpty() && structNames.isEmpty() && enumNames.isEmpty()) {
        ModernMessageBox::information(this, tr("Tip"), tr("No functional block has been selected"));
        return;
    }
    if (filePath().isEmpty()) {
        ModernMessageBox::information(this, tr("Tip"), tr("Please select the library file for export"));
        return;
    }
    accept();
}

void ExportToLibDlg::on_btnCanncel_clicked()
{
    reject();
}

// Lists "Global" and the project's PLCs as targets below a project item, with Global ticked at
// first. A null project leaves Global as the only target.
LibraryTargetDialog::LibraryTargetDialog(ProjectMag *project, const QString &title, QWidget *parent)
    : QDialog(parent, kDialogFlags), m_project(project)
{
    resize(480, 520);
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    auto *layout = new QVBoxLayout(this);
    // Builds a caption with an underlined value label beside it. The new label is handed back
    // through value, which is how m_selectedFiles and m_selectedTarget get set; a null button
    // leaves the row without one.
    auto addRow = [&](const QString &caption, const char *labelName, QLabel **value, const char *valueName,
                      const char *lineName, QPushButton *button) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(labelName));
        row->addWidget(label, 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        *value = new QLabel(this);
        (*value)->setObjectName(QLatin1String(valueName));
        (*value)->setWordWrap(true);
        (*value)->setFrameShape(QFrame::NoFrame);
        (*value)->setMinimumHeight(22);
        (*value)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        column->addWidget(*value);
        column->addWidget(underline(this, lineName));
        row->addLayout(column, 1);
        if (button)
            row->addWidget(button, 0, Qt::AlignTop);
        layout->addLayout(row);
    };
    auto *browseButton = fixedButton(QStringLiteral("..."), 30, this);
    browseButton->setObjectName(QStringLiteral("btnBrowse"));
    addRow(tr("Import File:"), "labelFile", &m_selectedFiles, "labelSelectedFiles", "frameFileUnderline", browseButton);
    addRow(tr("Import To:"), "labelTarget", &m_selectedTarget, "labelSelectedTarget", "frameTargetUnderline", nullptr);
    m_selectedTarget->setMaximumHeight(44);
    m_tree = plainTree(this, "treeTarget");
    m_tree->setMinimumHeight(120);
    layout->addWidget(m_tree, 1);
    addButtonRow(layout, this, "btnCancel");

    auto *top = new QTreeWidgetItem(m_tree, {project ? project->projectName() : QString()});
    top->setFlags(top->flags() & ~Qt::ItemIsUserCheckable);
    auto *global = new QTreeWidgetItem(top, {tr("Global")});
    // A null pointer marks the global target; selectedTarget relies on it to tell Global from a
    // PLC.
    global->setData(0, Qt::UserRole, QVariant::fromValue<void *>(nullptr));
    global->setCheckState(0, Qt::Checked);
    if (project) {
        for (PLC_Project *plc : project->plcs) {
            auto *item = new QTreeWidgetItem(top, {plc->name});
            item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(plc));
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    m_tree->expandAll();
    // The change slot is not connected yet, so the label for the ticked Global item has to be set
    // by hand.
    updateTargetLabel();
    // Only connects the slots; the pure virtual browse() is first called on a click, when the
    // derived dialog is fully built.
    QMetaObject::connectSlotsByName(this);
}

// Returns the first ticked child of the project item, or null if none is ticked.
// on_treeTarget_itemChanged relies on the null to notice that the last tick was removed.
QTreeWidgetItem *LibraryTargetDialog::selectedTargetItem() const
{
    QTreeWidgetItem *top = m_tree->topLevelItem(0);
    for (int i = 0; top && i < top->childCount(); ++i) {
        if (top->child(i)->checkState(0) == Qt::Checked)
            return top->child(i);
    }
    return nullptr;
}

// The result is the fixed word "GLOBAL" for the global target, not the translated caption that
// updateTargetLabel shows, so callers can compare it in any language.
QString LibraryTargetDialog::selectedTarget() const
{
    QTreeWidgetItem *item = selectedTargetItem();
    if (!item)
        return QString();
    auto *plc = static_cast<PLC_Project *>(item->data(0, Qt::UserRole).value<void *>());
    return plc ? plc->name : QStringLiteral("GLOBAL");
}

void LibraryTargetDialog::updateTargetLabel()
{
    QTreeWidgetItem *item = selectedTargetItem();
    const QString text = item ? item->text(0) : QString();
    m_selectedTarget->setText(text);
    m_selectedTarget->setToolTip(text);
}

// An empty list, as from a cancelled file dialog, keeps the earlier files. Several files are shown
// joined, as in "a.QvLib;b.QvLib", but stay separate in m_files.
void LibraryTargetDialog::setChosenFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    m_files = files;
    m_selectedFiles->setText(files.join(QLatin1Char(';')));
    m_selectedFiles->setToolTip(m_selectedFiles->text());
}

// Makes the check boxes act like radio buttons: ticking one unticks its siblings, and unticking
// the only ticked one ticks it again. The project item has no parent and is ignored.
void LibraryTargetDialog::on_treeTarget_itemChanged(QTreeWidgetItem *item, int column)
{
    if (column != 0 || !item || !item->parent())
        return;
    // Without this, each setCheckState below would enter the slot again while the ticks are half
    // changed.
    m_tree->blockSignals(true);
    QTreeWidgetItem *parent = item->parent();
    if (item->checkState(0) == Qt::Checked) {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i) != item)
                parent->child(i)->setCheckState(0, Qt::Unchecked);
        }
    } else if (!selectedTargetItem()) {
        item->setCheckState(0, Qt::Checked);
    }
    m_tree->blockSignals(false);
    updateTargetLabel();
}

void LibraryTargetDialog::on_btnBrowse_clicked()
{
    setChosenFiles(browse());
}

// Accepts only with at least one file and a target; otherwise a warning appears and the dialog
// stays open.
void LibraryTargetDialog::on_btnOK_clicked()
{
    if (m_files.isEmpty()) {
        ModernMessageBox::warning(this, windowTitle(), tr("Please select an import file."));
        return;
    }
    if (selectedTarget().isEmpty()) {
        ModernMessageBox::warning(this, windowTitle(), tr("Please select an import target."));
        return;
    }
    accept();
}

void LibraryTargetDialog::on_btnCancel_clicked()
{
    reject();
}

ImportToLibDlg::ImportToLibDlg(ProjectMag *project, QWidget *parent)
    : LibraryTargetDialog(project, tr("Import Function"), parent)
{
}

// Several library files may be picked at once. Cancelling gives an empty list, which
// setChosenFiles ignores.
QStringList ImportToLibDlg::browse()
{
    return QFileDialog::getOpenFileNames(this, tr("Open Library File"), QString(), tr("Library files (*.QvLib)"));
}

ImportStDlg::ImportStDlg(ProjectMag *project, QWidget *parent)
    : LibraryTargetDialog(project, tr("Import Structured Text"), parent)
{
}

QStringList ImportStDlg::browse()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open ST File"), QString(),
                                                      tr("ST Files (*.st);;Text Files (*.txt);;All Files (*.*)"));
    // A cancelled dialog must give an empty list: a list holding one empty string would pass the
    // isEmpty() test in setChosenFiles and replace the earlier file.
    return path.isEmpty() ? QStringList() : QStringList{path};
}
