/*
 * Shows a PLC's diagnosis lines in a read-only table, splitting each at its colons. The
 * constructor sets up the columns and fills them once through refreshTable; after that the content
 * changes only when refreshTable runs again, as on a click of the button. The table owns its cell
 * items, so dropping the rows also frees them.
 */
#include "SimDiagnosisDialog.h"

#include "PLCInstance.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

SimDiagnosisDialog::SimDiagnosisDialog(PLCInstance *instance, QWidget *parent)
    : SimStyledDialog(parent), m_instance(instance), m_table(new QTableWidget(this))
{
    setWindowTitle(tr("诊断BUF"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 420);
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({tr("时间"), tr("ID"), tr("类型"), tr("信息")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The first three columns follow their content and the last one takes the remaining width.
    for (int column = 0; column < 3; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    contentLayout()->addWidget(m_table);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *refresh = new QPushButton(tr("刷新"), this);
    row->addWidget(refresh);
    contentLayout()->addLayout(row);
    connect(refresh, &QPushButton::clicked, this, &SimDiagnosisDialog::refreshTable);
    refreshTable();
}

void SimDiagnosisDialog::refreshTable()
{
    // Emptied before the instance is checked, so a deleted instance leaves an empty table instead
    // of old lines.
    m_table->setRowCount(0);
    if (!m_instance)
        return;
    const QStringList lines = m_instance->diagnosisSnapshot();
    m_table->setRowCount(lines.size());
    // Sorting is left off, so row i stays line i while its cells are being set.
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(QLatin1Char(':'));
        // A line with fewer than two colons is shown whole in the first column; its other cells
        // get no item, so item() returns null for them.
        if (parts.size() < 3) {
            m_table->setItem(i, 0, new QTableWidgetItem(lines.at(i)));
            continue;
        }
        // The line holds no type of its own: the type column shows the text
        // after the ID, as the message column does.
        const QString message = parts.mid(2).join(QLatin1Char(':')).trimmed();
        // For "100:7:port: closed" the cells are "100", "7" and twice "port: closed": joining from
        // the third part on restores colons inside the message.
        m_table->setItem(i, 0, new QTableWidgetItem(parts.at(0).trimmed()));
        m_table->setItem(i, 1, new QTableWidgetItem(parts.at(1).trimmed()));
        m_table->setItem(i, 2, new QTableWidgetItem(message));
        m_table->setItem(i, 3, new QTableWidgetItem(message));
    }
}
