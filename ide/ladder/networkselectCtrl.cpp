/*
 * Shows the editor's networks as table rows with check marks for fold, lock and unbuild, and a
 * summary box for each of these columns. A click in a row changes that network, and a click on a
 * summary box changes all of them. The table is filled from the editor whenever the widget is
 * shown, and a row finds its network through a pointer stored in its name cell. m_updating is set
 * while code changes check marks, so that those changes are not taken for clicks.
 */
#include "networkselectCtrl.h"

#include "LDEditbaseForm.h"
#include "ldeditsForm.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>

namespace {
QTableWidgetItem *checkItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    // Leaving out the editable and selectable flags means the cell reacts to nothing but its check
    // mark.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QTableWidgetItem *headerItem(const char *icon, const QString &tip, const char *fallback)
{
    // Installations without the icon set still show which column is which.
    const QString path = QLatin1String(icon);
    auto *item = new QTableWidgetItem(QIcon(path), QFile::exists(path) ? QString() : QLatin1String(fallback));
    item->setToolTip(tip);
    item->setTextAlignment(Qt::AlignCenter);
    item->setSizeHint(QSize(30, 22));
    return item;
}
} // namespace

networkselectCtrl::networkselectCtrl(ldeditsForm *editor)
    : QWidget(editor)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("networkselectCtrl"));
    resize(300, 220);
    setMinimumSize(300, 160);
    setWindowTitle(tr("Network Manager"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setFlat(true);
    grid->addWidget(group);
    auto *inner = new QGridLayout(group);
    inner->setObjectName(QStringLiteral("gridLayout_2"));
    inner->setSpacing(5);
    inner->setContentsMargins(5, 5, 5, 5);
    tableWidget = new QTableWidget(group);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    inner->addWidget(tableWidget, 0, 0, 1, 4);
    inner->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    // Box i serves table column i + 1, as column 0 holds the name. The first member is the address
    // of the field that receives the new box.
    const struct
    {
        QCheckBox **box;
        const char *name;
        QString text;
        QString tip;
    } boxes[] = {{&checkBoxFold, "checkBoxFold", tr("Fold"), tr("Fold all")},
                 {&checkBoxLock, "checkBoxLock", tr("Lock"), tr("Lock all")},
                 {&checkBoxUnbuild, "checkBoxUnbuild", tr("Unbuild"), tr("Unbuild all")}};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QCheckBox(boxes[i].text, group);
        box->setObjectName(QLatin1String(boxes[i].name));
        // Needed to show a column in which just some rows are checked.
        box->setTristate(true);
        box->setToolTip(boxes[i].tip);
        inner->addWidget(box, 1, i + 1, Qt::AlignHCenter);
        *boxes[i].box = box;
        // clicked is emitted for the user's clicks but not by setCheckState, so updateSummaryBoxes
        // can set the boxes without starting toggleColumn.
        connect(box, &QCheckBox::clicked, this, [this, i] { toggleColumn(i + 1); });
    }
    inner->setColumnStretch(0, 1);

    tableWidget->setColumnCount(4);
    auto *name = new QTableWidgetItem(tr("Name"));
    name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tableWidget->setHorizontalHeaderItem(0, name);
    tableWidget->setHorizontalHeaderItem(1, headerItem(":/ambrel/images/fold-2.png", tr("Fold"), "F"));
    tableWidget->setHorizontalHeaderItem(2, headerItem(":/ambrel/images/lock.png", tr("Lock"), "L"));
    tableWidget->setHorizontalHeaderItem(3, headerItem(":/ambrel/images/unbuild.png", tr("Unbuild"), "B"));
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setShowGrid(false);
    tableWidget->verticalHeader()->hide();
    QHeaderView *header = tableWidget->horizontalHeader();
    header->setFixedHeight(22);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(30);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        tableWidget->setColumnWidth(c, 30);
    }
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setFocusPolicy(Qt::NoFocus);
    tableWidget->setStyleSheet(QStringLiteral(
        "QTableWidget::item:focus,QTableWidget::item:selected:focus,QTableWidget::item:selected { border: none; "
        "outline: none; }"));
    // Rows are never shown selected.
    connect(tableWidget, &QTableWidget::itemSelectionChanged, this, [this] {
        // Clearing the selection changes it again; without the blocker this handler would be
        // called from within itself.
        const QSignalBlocker block(tableWidget->selectionModel());
        tableWidget->clearSelection();
        tableWidget->setCurrentItem(nullptr);
    });
    // Connects the on_tableWidget_ slots by object name. It must run after the table exists, and
    // the table must keep the name "tableWidget", or its clicks would have no effect.
    QMetaObject::connectSlotsByName(this);
}

networkselectCtrl::~networkselectCtrl() = default;

QCheckBox *networkselectCtrl::summaryBox(int column) const
{
    return column == 1 ? checkBoxFold : column == 2 ? checkBoxLock : checkBoxUnbuild;
}

// Appends the start of the note to the label: with label "N1", the note "Motor" gives "N1 (Motor)"
// and "Conveyor" gives "N1 (Conve...)". The full note is put in the tooltip by reload.
QString networkselectCtrl::rowText(const LDEditbaseForm *network)
{
    const QString note = network->note().trimmed();
    if (note.isEmpty())
        return network->networkLabel();
    return network->networkLabel() + QStringLiteral(" (") + note.left(5)
           + (note.size() > 5 ? QStringLiteral("...") : QString()) + QLatin1Char(')');
}

void networkselectCtrl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Picks up what changed in the editor while the widget was hidden.
    reload();
}

void networkselectCtrl::reload()
{
    if (!m_editor)
        return;
    // Filling the table emits itemChanged, which would otherwise write the marks back to the
    // networks.
    m_updating = true;
    tableWidget->setRowCount(0);
    for (LDEditbaseForm *network : m_editor->networkList()) {
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        auto *name = new QTableWidgetItem(rowText(network));
        name->setFlags(Qt::ItemIsEnabled);
        // A bare pointer that networkOfRow casts back to the same type. The row is usable just as
        // long as its network exists, so the table has to be reloaded after networks are added or
        // removed.
        name->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(network)));
        if (!network->note().trimmed().isEmpty())
            name->setToolTip(network->note().trimmed());
        tableWidget->setItem(row, 0, name);
        tableWidget->setItem(row, 1, checkItem(network->isFolded()));
        tableWidget->setItem(row, 2, checkItem(network->isLocked()));
        tableWidget->setItem(row, 3, checkItem(network->isExcluded()));
    }
    for (int c = 1; c < 4; ++c)
        tableWidget->setColumnWidth(c, 30);
    m_updating = false;
    updateSummaryBoxes();
}

Qt::CheckState networkselectCtrl::columnState(int column) const
{
    int checked = 0;
    for (int r = 0; r < tableWidget->rowCount(); ++r)
        if (tableWidget->item(r, column) && tableWidget->item(r, column)->checkState() == Qt::Checked)
            ++checked;
    // Tested first so that an empty table counts as unchecked; the comparison below would call it
    // checked, as 0 equals 0. Two marks in three rows give the partial state.
    if (checked == 0)
        return Qt::Unchecked;
    return checked == tableWidget->rowCount() ? Qt::Checked : Qt::PartiallyChecked;
}

void networkselectCtrl::updateSummaryBoxes()
{
    // The former value is put back rather than false, so a call from within a guarded stretch does
    // not end the guard.
    const bool was = m_updating;
    m_updating = true;
    for (int c = 1; c < 4; ++c)
        summaryBox(c)->setCheckState(columnState(c));
    m_updating = was;
}

LDEditbaseForm *networkselectCtrl::networkOfRow(int row) const
{
    const QTableWidgetItem *name = tableWidget->item(row, 0);
    return name ? static_cast<LDEditbaseForm *>(name->data(Qt::UserRole).value<void *>()) : nullptr;
}

void networkselectCtrl::applyCell(LDEditbaseForm *network, int column, bool checked)
{
    if (column == 1)
        network->setFolded(checked);
    else if (column == 2)
        network->setLocked(checked);
    else if (column == 3)
        network->setExcluded(checked);
}

void networkselectCtrl::on_tableWidget_itemChanged(QTableWidgetItem *item)
{
    // Skips changes made by code and changes to the name in column 0, which has no mark.
    if (m_updating || !item || item->column() < 1)
        return;
    LDEditbaseForm *network = networkOfRow(item->row());
    if (!network)
        return;
    applyCell(network, item->column(), item->checkState() == Qt::Checked);
    updateSummaryBoxes();
}

// A column that is not fully checked becomes checked throughout, and a full one is cleared: 2 of 3
// marks lead to 3, and 3 of 3 lead to none.
void networkselectCtrl::toggleColumn(int column)
{
    if (m_updating)
        return;
    const bool target = columnState(column) != Qt::Checked;
    // With the guard set, the marks do not reach the networks through on_tableWidget_itemChanged,
    // so applyCell is called here directly and the summary is worked out once at the end.
    m_updating = true;
    for (int r = 0; r < tableWidget->rowCount(); ++r) {
        tableWidget->item(r, column)->setCheckState(target ? Qt::Checked : Qt::Unchecked);
        if (LDEditbaseForm *network = networkOfRow(r))
            applyCell(network, column, target);
    }
    m_updating = false;
    // The click has already moved the three-state box on to its next state; this sets it to what
    // the rows really show.
    updateSummaryBoxes();
}

// Unfolds the network and brings it into view.
void networkselectCtrl::on_tableWidget_cellDoubleClicked(int row, int)
{
    LDEditbaseForm *network = networkOfRow(row);
    if (!network || !m_editor)
        return;
    // The network is unfolded directly, so the guard keeps the change of the mark from doing it a
    // second time.
    m_updating = true;
    network->setFolded(false);
    tableWidget->item(row, 1)->setCheckState(Qt::Unchecked);
    m_updating = false;
    updateSummaryBoxes();
    m_editor->ensureNetworkVisible(network);
}
