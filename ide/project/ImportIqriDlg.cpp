/*
 * Offers interrupt programs in a check box tree and hands back the ticked ones. The constructor
 * lays out the widgets, connects the buttons and fills the tree through makeTreeItems, which
 * stores each program's pointer in its item. The OK handler turns those pointers into
 * selectedPrograms for the caller to read once the dialog is accepted. The pointers are borrowed,
 * so the programs must stay alive while the dialog is in use.
 */
#include "ImportIqriDlg.h"

#include "ShadowManager.h"
#include "SubsManager.h"

#include <frames/ProgramEditorFrame.h>

#include <QPushButton>
#include <QTreeWidget>

ImportIqriDlg::ImportIqriDlg(SubsManager *pfuns, SubsManager *cur, ShadowManager *shadowMsg, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportIqriDlg"));
    resize(343, 402);
    setWindowTitle(tr("Import Interrupt"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setGeometry(10, 10, 321, 351);
    treeWidget->setHeaderHidden(true);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(170, 370, 75, 23);
    btnCannel = new QPushButton(tr("Canncel"), this);
    btnCannel->setObjectName(QStringLiteral("btnCannel"));
    btnCannel->setGeometry(250, 370, 75, 23);
    connect(btnOK, &QPushButton::clicked, this, &ImportIqriDlg::on_btnOK_clicked);
    connect(btnCannel, &QPushButton::clicked, this, &ImportIqriDlg::on_btnCannel_clicked);
    auto *root = new QTreeWidgetItem(treeWidget, {tr("Global Interrupt")});
    makeTreeItems(root, pfuns, cur, shadowMsg);
    treeWidget->expandAll();
}

// A program is left out when a shadow already targets that same object, or when cur has a block of
// the same name. A null shadowMsg or cur counts as an empty list, while a null root or pfuns adds
// nothing.
void ImportIqriDlg::makeTreeItems(QTreeWidgetItem *root, SubsManager *pfuns, SubsManager *cur,
                                  ShadowManager *shadowMsg)
{
    if (!root || !pfuns)
        return;
    for (ProgramEditorFrame *program : pfuns->blockList()) {
        bool referenced = false;
        for (Shadow *shadow : shadowMsg ? shadowMsg->shadows() : QList<Shadow *>())
            referenced = referenced || shadow->targetBlock() == program;
        bool hidden = false;
        for (ProgramEditorFrame *own : cur ? cur->blockList() : QList<ProgramEditorFrame *>())
            hidden = hidden || own->name() == program->name();
        if (referenced || hidden)
            continue;
        auto *item = new QTreeWidgetItem(root, {program->name()});
        // on_btnOK_clicked casts the void pointer straight back to ProgramEditorFrame, so it has
        // to be stored from exactly that type.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(program)));
        item->setCheckState(0, Qt::Unchecked);
    }
}

// OK with nothing ticked ends as a rejection, so an accepted dialog has at least one program.
void ImportIqriDlg::on_btnOK_clicked()
{
    selectedPrograms.clear();
    QTreeWidgetItem *root = treeWidget->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        QTreeWidgetItem *item = root->child(i);
        if (item->checkState(0) == Qt::Checked && item->data(0, Qt::UserRole).value<void *>())
            selectedPrograms.append(static_cast<ProgramEditorFrame *>(item->data(0, Qt::UserRole).value<void *>()));
    }
    if (selectedPrograms.isEmpty())
        reject();
    else
        accept();
}

void ImportIqriDlg::on_btnCannel_clicked()
{
    reject();
}
