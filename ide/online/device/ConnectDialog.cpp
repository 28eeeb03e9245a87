/*
 * Lists the PLCs that a connect or disconnect would affect and reports which ones stay ticked. The
 * constructor fills the list once from the project, and selectedPlcNames reads the ticks back on
 * demand. Nothing here changes a PLC's connection; the dialog only yields names and an accepted or
 * rejected result.
 */
#include "ConnectDialog.h"

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>

ConnectDialog::ConnectDialog(ProjectMag *project, bool connecting, QWidget *parent)
    : QDialog(parent)
{
    resize(441, 300);
    setWindowTitle(tr("Connect List"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/connect.png")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QGridLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_list, 0, 0);
    layout->addWidget(m_buttons, 1, 0);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_list->setStyleSheet(QString());
    m_list->setVisible(true);
    m_list->resize(200, 300);
    m_list->setSortingEnabled(false);
    if (!project)
        return;
    // When connecting, PLCs already online are skipped; when disconnecting, those offline are. A
    // null project has already returned with an empty list.
    for (const PLC_Project *plc : project->plcs) {
        if (plc->online == connecting)
            continue;
        auto *item = new QListWidgetItem(plc->name, m_list);
        // Setting a check state is what makes Qt draw a check box for the item.
        item->setCheckState(Qt::Checked);
    }
}

QStringList ConnectDialog::selectedPlcNames() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            names.append(m_list->item(i)->text());
    }
    return names;
}
