/*
 * Builds a frameless dialog in which the user ticks module names in a table. A caller fills it
 * with setModuleNames, runs it, and reads checkedModuleNames once it is accepted. The ticks live
 * only in the check boxes of the first column, so filling the table again loses them. The buttons
 * reach their slots through their object names, which are connected at the end of the constructor.
 */
#include "ModuleChecklistDialog.h"

#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

ModuleChecklistDialog::ModuleChecklistDialog(const QString &name, const QString &title, const QString &tip,
                                             QWidget *parent)
    : QDialog(parent)
{
    setObjectName(name);
    resize(420, 520);
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    // No margin at the top and sides, so the title bar reaches the dialog's edges.
    column->setContentsMargins(0, 0, 0, 8);
    widgetTitle = new TitleForm(this);
    widgetTitle->setObjectName(QStringLiteral("widgetTitle"));
    widgetTitle->setMinimumHeight(30);
    column->addWidget(widgetTitle);
    labelTip = new QLabel(tip, this);
    labelTip->setObjectName(QStringLiteral("labelTip"));
    labelTip->setMargin(6);
    column->addWidget(labelTip);
    tableWidget = new QTableWidget(0, 2, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // Rows cannot be selected, which leaves the ticks as the only choice shown.
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setHorizontalHeaderLabels({QString(), tr("模块名称")});
    column->addWidget(tableWidget);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setContentsMargins(8, 0, 8, 0);
    const struct {
        const char *name;
        QString text;
    } texts[] = {{"pushButton_selectAll", tr("全选")},
                 {"pushButton_clear", tr("清空")},
                 {"pushButton_ok", tr("确定")},
                 {"pushButton_cancel", tr("取消")}};
    for (const auto &t : texts) {
        // The stretch goes in just before the OK button, pushing OK and cancel to the right while
        // the other two stay left.
        if (QLatin1String(t.name) == QLatin1String("pushButton_ok"))
            buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto *button = new QPushButton(t.text, this);
        // The name is what ties a button to its slot: "pushButton_ok" matches
        // on_pushButton_ok_clicked. Renaming one without the other cuts the link.
        button->setObjectName(QLatin1String(t.name));
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    // Without a window frame there is no system title bar; widgetTitle takes its place and is
    // given this dialog as its host.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(styledDialogSheet());
    widgetTitle->hideMaxButton();
    widgetTitle->setHostWindow(this);
    widgetTitle->setTitleText(title);
    tableWidget->setColumnWidth(0, 40);
    // The name column takes whatever width the 40-pixel check box column leaves.
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->hide();
    tableWidget->setShowGrid(true);
    tableWidget->setStyleSheet(QString());
    tableWidget->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section{background-color: %1;color: white;padding: 4px;border: 1px solid %2;}")
            .arg(QStringLiteral("#2F7CF6"), QStringLiteral("#B0C4DE")));
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Looks only at children that exist now, so it must come after the buttons are created and
    // named.
    QMetaObject::connectSlotsByName(this);
}

void ModuleChecklistDialog::setModuleNames(const QStringList &names)
{
    // Removing the rows also deletes their cell widgets, so every new row starts unticked.
    tableWidget->setRowCount(0);
    for (const QString &name : names) {
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        // A cell widget fills its cell, so the box sits in a wrapper whose layout centres it. The
        // table takes ownership of the wrapper.
        auto *cell = new QWidget;
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QCheckBox, 0, Qt::AlignCenter);
        tableWidget->setCellWidget(row, 0, cell);
        auto *item = new QTableWidgetItem(name);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tableWidget->setItem(row, 1, item);
    }
}

// Names come back in row order, and a name listed twice appears once for each ticked row.
QStringList ModuleChecklistDialog::checkedModuleNames() const
{
    QStringList names;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        QWidget *cell = tableWidget->cellWidget(row, 0);
        // The cell widget is the wrapper, so the box has to be looked up among its children.
        const auto *box = cell ? cell->findChild<QCheckBox *>() : nullptr;
        if (box && box->isChecked() && tableWidget->item(row, 1))
            names.append(tableWidget->item(row, 1)->text());
    }
    return names;
}

// Sets every box to the same state, whatever it was before.
void ModuleChecklistDialog::checkAll(bool checked)
{
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        if (QWidget *cell = tableWidget->cellWidget(row, 0))
            if (auto *box = cell->findChild<QCheckBox *>())
                box->setChecked(checked);
}

void ModuleChecklistDialog::on_pushButton_selectAll_clicked() { checkAll(true); }

void ModuleChecklistDialog::on_pushButton_clear_clicked() { checkAll(false); }

// Only closes with the accepted result; the table outlives the closing, so the ticks can still be
// read.
void ModuleChecklistDialog::on_pushButton_ok_clicked() { accept(); }

// The ticks are not undone, so the caller must go by the dialog's result.
void ModuleChecklistDialog::on_pushButton_cancel_clicked() { reject(); }
