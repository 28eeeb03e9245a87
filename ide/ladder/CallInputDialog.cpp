/*
 * Lets the user pick the block a call refers to from a tree of all PLCs and the global library.
 * The constructor builds the widgets, fills the tree, selects the caller's current target and sets
 * the filter, and only then connects the slots by name. From there each selection change rewrites
 * the chosen name and path together, and accept lets the dialog close only when both are set.
 */
#include "CallInputDialog.h"

#include "BlockTreeItems.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTreeWidget>

CallInputDialog::CallInputDialog(ProjectMag *project, PLC_Project *currentPlc, const QString &currentName,
                                 const QString &currentPath, QWidget *parent)
    : QDialog(parent)
    , m_project(project)
    , m_plc(currentPlc)
{
    // The object names set in this constructor are what connectSlotsByName matches against the
    // on_... slots; a renamed widget would silently lose its slot.
    setObjectName(QStringLiteral("CallInputDialog"));
    resize(584, 441);
    const QString grey = QStringLiteral("background-color: rgb(240, 240, 240);");
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *nameLabel = new QLabel(tr("Sub Function Name"), this);
    nameLabel->setObjectName(QStringLiteral("label"));
    grid->addWidget(nameLabel, 0, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    checkBox_mag = new QCheckBox(tr("Global"), this);
    checkBox_mag->setObjectName(QStringLiteral("checkBox_mag"));
    checkBox_mag->setMinimumWidth(80);
    checkBox_mag->setMaximumWidth(100);
    checkBox_mag->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(checkBox_mag, 0, 3);
    lineEdit_cmd = new QLineEdit(this);
    lineEdit_cmd->setObjectName(QStringLiteral("lineEdit_cmd"));
    lineEdit_cmd->setReadOnly(true);
    lineEdit_cmd->setStyleSheet(grey);
    grid->addWidget(lineEdit_cmd, 1, 0, 1, 2);
    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->header()->hide();
    treeWidget->setStyleSheet(grey);
    grid->addWidget(treeWidget, 1, 2, 4, 2);
    auto *descriptionLabel = new QLabel(tr("Description:"), this);
    descriptionLabel->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(descriptionLabel, 2, 0);
    textBrowser = new QTextBrowser(this);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    textBrowser->setStyleSheet(grey);
    grid->addWidget(textBrowser, 3, 0, 1, 2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 4, 0, 1, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &CallInputDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setWindowTitle(tr("Call set"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/add_call.png")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    m_functionName = currentName;
    m_functionPath = currentPath;
    lineEdit_cmd->setText(currentName);
    buildTree();
    // The slots are not connected yet, so selecting the leaf does not run
    // on_treeWidget_itemSelectionChanged and the description has to be set here. An empty path
    // selects nothing.
    if (QTreeWidgetItem *leaf = selectBlockLeaf(treeWidget, [&currentPath](ProgramEditorFrame *b) {
            return !currentPath.isEmpty() && b->fullPath(true) == currentPath;
        })) {
        textBrowser->setPlainText(blockOfItem(leaf)->comment);
    }
    // The selection above is the caller's current target, whatever it shows.
    m_functionName = currentName;
    // Kept even when no leaf matches the path, so pressing Ok without touching the tree returns
    // the target the dialog was opened with.
    m_functionPath = currentPath;
    lineEdit_cmd->setText(currentName);
    if (m_plc) {
        const QString prefix = m_plc->getSubPrograms() ? m_plc->getSubPrograms()->pathPrefix() : QString();
        // A target outside the current PLC needs the full tree to be visible: with the prefix
        // "Plc1/SUB/", the path "Plc2/SUB/Motor" ticks the box.
        checkBox_mag->setChecked(!currentPath.isEmpty() && !currentPath.startsWith(prefix));
    } else {
        // Without a current PLC there is nothing to narrow the tree to, so the box stays ticked
        // and locked.
        checkBox_mag->setChecked(true);
        checkBox_mag->setEnabled(false);
    }
    // Called directly because the check box's slot is not connected until the next line.
    applyFilter();
    QMetaObject::connectSlotsByName(this);
}

void CallInputDialog::buildTree()
{
    // Keeps the tree from reporting selection changes while it is being filled.
    const QSignalBlocker block(treeWidget);
    if (!m_project)
        return;
    for (PLC_Project *plc : m_project->plcs)
        addBlockItems(newOwnerItem(treeWidget, plc->name, plc), plc->getSubPrograms());
    // A null PLC marks the owner item of the global library.
    addBlockItems(newOwnerItem(treeWidget, QStringLiteral("Globel"), nullptr), m_project->globalSubs);
}

void CallInputDialog::applyFilter() { filterOwnerItems(treeWidget, checkBox_mag->isChecked(), m_plc); }

void CallInputDialog::on_checkBox_mag_stateChanged(int) { applyFilter(); }

void CallInputDialog::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *, int) { accept(); }

// Without a current item the earlier choice stays. An owner or folder item holds no block and
// clears the choice, which makes accept refuse it.
void CallInputDialog::on_treeWidget_itemSelectionChanged()
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return;
    if (ProgramEditorFrame *block = blockOfItem(item)) {
        m_functionName = block->name();
        // The same form of path that the constructor compares with when it looks for the current
        // target.
        m_functionPath = block->fullPath(true);
        lineEdit_cmd->setText(m_functionName);
        textBrowser->setPlainText(block->comment);
        return;
    }
    m_functionName.clear();
    m_functionPath.clear();
    lineEdit_cmd->clear();
    textBrowser->clear();
}

// Both Ok and a double click end here, so a double click on a folder gives the warning and leaves
// the dialog open.
void CallInputDialog::accept()
{
    if (!m_functionName.isEmpty() && !m_functionPath.isEmpty()) {
        QDialog::accept();
        return;
    }
    ModernMessageBox::warning(this, tr("Error"), tr("The function name cannot be empty"), QMessageBox::Ok);
}
