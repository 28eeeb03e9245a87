/*
 * Lets the user map each channel of a module to a PLC operand and shows the matching variable name
 * beside it. The constructor fills both tables and then connects the slots by object name. Each
 * valid edit goes straight into the module's mapList, while an invalid one is only marked in its
 * cell. Closing by either route passes through mayClose(), which refuses while a marked cell
 * remains, then runs the commit callback and restores the lists saved at opening if that fails.
 */
#include "IOMap_Dialog.h"

#include <foundation/widgets/CustomHeaderView.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/rack/ModuleFrame.h>
#include <plcmodel/OperandSyntax.h>
#include <project/PLC_Project.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTableWidget>
#include <QToolButton>


namespace {

const char *const kTableStyle = "QTableWidget::item{height: 24px;}QTableView::item:selected{background-color: #E0E0E0;color: black;}";
const char *const kHeaderStyle = "QHeaderView::section {background-color: rgb(80, 80, 80);border-right: none;border-left: none;color: rgb(255, 255, 255);}";

// The map table keeps its default edit triggers, so clearing the editable flag on each item is
// what limits editing to the operand column.
QTableWidgetItem *readOnly(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Must run before the tables are filled: the section resize modes set there belong to the header
// object and would be lost if the header were replaced afterwards.
void styleTable(QTableWidget *table)
{
    table->verticalHeader()->hide();
    table->setStyleSheet(QLatin1String(kTableStyle));
    auto *header = new CustomHeaderView(table);
    header->setStyleSheet(QLatin1String(kHeaderStyle));
    table->setHorizontalHeader(header);
}

} // namespace

IOMap_Dialog::IOMap_Dialog(PLC_Project *plc, ModuleFrame *module, QWidget *parent)
    : QDialog(parent), m_plc(plc), m_module(module)
{
    setObjectName(QStringLiteral("IOMap_Dialog"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(5);
    auto *subName = new QLabel(module ? module->name : QString(), this);
    subName->setObjectName(QStringLiteral("label_subname"));
    top->addWidget(subName);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *plcName = new QLabel(plc ? plc->name : QString(), this);
    plcName->setObjectName(QStringLiteral("label_plc"));
    top->addWidget(plcName);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *clear = new QPushButton(this);
    clear->setObjectName(QStringLiteral("pushButton_clr"));
    clear->setToolTip(tr("Clean Map"));
    clear->setIcon(QIcon(QStringLiteral(":/ambrel/images/icon16X16/build_clean.png")));
    clear->setMaximumSize(32, 32);
    top->addWidget(clear);
    auto *more = new QToolButton(this);
    more->setObjectName(QStringLiteral("toolButton"));
    more->setText(QStringLiteral(">"));
    more->setCheckable(true);
    more->setMaximumSize(32, 32);
    top->addWidget(more);
    grid->addLayout(top, 0, 0);
    m_vars = new QTableWidget(this);
    m_vars->setObjectName(QStringLiteral("tableWidget_var"));
    m_vars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->addWidget(m_vars, 0, 1, 2, 1);
    m_map = new QTableWidget(this);
    m_map->setObjectName(QStringLiteral("tableWidget_iomap"));
    grid->addWidget(m_map, 1, 0);
    styleTable(m_vars);
    styleTable(m_map);

    setWindowTitle(tr("IO mapping"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/iomap.png")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    {
        // Putting items into the table emits itemChanged, which stands for a user edit in this
        // dialog, so the signals stay blocked during filling.
        const QSignalBlocker blocker(m_map);
        fillVariables();
        fillMap();
    }
    m_vars->hide();
    // The height follows the number of channels: 16 rows give 200 + 18 * 16 = 488.
    resize(350, 200 + 18 * m_map->rowCount());
    // Slots such as on_toolButton_clicked are matched to children by object name, so the widgets
    // must exist by now, and renaming an object or its slot silently breaks the connection.
    QMetaObject::connectSlotsByName(this);
}

// Turns a byte length into a number of channels: 2 bytes give 16 for kind 1 (one per bit), 1 for
// kind 5 and 0 for kind 6, since the division drops the remainder. Other kinds give 0 and so get
// no rows in the map.
int IOMap_Dialog::elementCount(const ModuleDataPtr &item)
{
    switch (item->dataType.kind()) {
    case 1: return item->byteLength * 8;
    case 5: return item->byteLength / 2;
    case 6: return item->byteLength / 4;
    default: return 0;
    }
}

void IOMap_Dialog::fillVariables()
{
    m_vars->setColumnCount(3);
    m_vars->setHorizontalHeaderLabels({tr("Var Name"), tr("Var Type"), tr("Note")});
    if (m_plc) {
        for (const PLC_VAR_PTR &var : m_plc->globalVars) {
            if (!var)
                continue;
            const int row = m_vars->rowCount();
            m_vars->insertRow(row);
            m_vars->setItem(row, 0, readOnly(var->name()));
            m_vars->setItem(row, 1, readOnly(var->dataType().toText()));
            m_vars->setItem(row, 2, readOnly(var->comment()));
        }
    }
    m_vars->setColumnWidth(0, 64);
    m_vars->setColumnWidth(1, 48);
    m_vars->setColumnWidth(2, 100);
    m_vars->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_vars->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_vars->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

void IOMap_Dialog::fillMap()
{
    m_map->setColumnCount(3);
    m_map->setHorizontalHeaderLabels({tr("Name"), tr("Map Adder"), tr("Label")});
    if (m_module) {
        for (const ModuleDataPtr &data : m_module->ioVariables) {
            // Saved for every variable, even one without rows, so that positions in m_opened match
            // those in ioVariables when mayClose() restores them.
            m_opened.append(data->mapList);
            const int count = data->byteLength > 0 ? elementCount(data) : 0;
            for (int index = 0; index < count; ++index) {
                const int row = m_map->rowCount();
                m_map->insertRow(row);
                m_map->setRowHeight(row, 18);
                m_map->setItem(row, 0, readOnly(QStringLiteral("%1_%2").arg(data->name).arg(index)));
                // value() returns an empty text when mapList is shorter than the channel count, so
                // such a row starts out blank.
                auto *entry = new QTableWidgetItem(data->mapList.value(index));
                // The cell carries its variable, its channel index and its error flag, so the edit
                // slot needs no calculation from the row number.
                entry->setData(DataRole, QVariant::fromValue(data));
                entry->setData(ErrorRole, 0);
                entry->setData(IndexRole, index);
                m_map->setItem(row, 1, entry);
                QTableWidgetItem *label = readOnly(labelFor(data, entry->text()));
                label->setForeground(QColor(128, 128, 128));
                m_map->setItem(row, 2, label);
            }
        }
    }
    for (int column = 0; column < 3; ++column)
        m_map->setColumnWidth(column, 100);
    m_map->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_map->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_map->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

// Finds the name of the first variable with the same type kind and an equal address. System
// variables are searched before global ones and win when both match. Without a match the operand
// itself is the label, and an empty operand has an empty label.
QString IOMap_Dialog::labelFor(const ModuleDataPtr &item, const QString &operand) const
{
    if (operand.isEmpty())
        return QString();
    if (m_plc) {
        for (const std::vector<PLC_VAR_PTR> *list : {&m_plc->systemVars, &m_plc->globalVars}) {
            for (const PLC_VAR_PTR &var : *list) {
                if (var && var->dataType().kind() == item->dataType.kind() && !var->address().isEmpty()
                    && operandsEqual(var->address(), operand))
                    return var->name();
            }
        }
    }
    return operand;
}

void IOMap_Dialog::on_tableWidget_iomap_itemChanged(QTableWidgetItem *item)
{
    if (!item || item->column() != 1)
        return;
    // Bit channels take one letter and one to three digits. Direction 0 accepts X12 but not Y12,
    // any other direction the reverse, and M and S operands fit both.
    static const QRegularExpression inputBit(QStringLiteral("^[XMS][0-9]{1,3}$"));
    static const QRegularExpression outputBit(QStringLiteral("^[YMS][0-9]{1,3}$"));
    // Input is normalised before it is checked, so " x12 " is tested, stored and shown as X12.
    const QString text = item->text().toUpper().simplified();
    const ModuleDataPtr data = item->data(DataRole).value<ModuleDataPtr>();
    const int index = item->data(IndexRole).toInt();
    bool valid = false;
    if (data && text.isEmpty()) {
        // An empty cell means no mapping for that channel, as in the tree's own editing.
        valid = index >= 0 && index < data->mapList.size();
        if (valid)
            data->mapList[index].clear();
    } else if (data && (!m_plc || m_plc->operandInRange(text))) {
        if (data->dataType.kind() == 1)
            valid = (data->direction == 0 ? inputBit : outputBit).match(text).hasMatch();
        else
            valid = isWordOperand(text);
        valid = valid && index >= 0 && index < data->mapList.size();
        if (valid)
            data->mapList[index] = text;
    }
    // Changing the text, colour or data of the item below emits itemChanged again, and without the
    // block this slot would call itself.
    const QSignalBlocker blocker(m_map);
    // A rejected text stays visible in the cell, but mapList keeps its last valid operand. The
    // error flag makes mayClose() refuse until the cell is corrected or emptied.
    if (!valid) {
        item->setBackground(QColor(255, 161, 117));
        item->setData(ErrorRole, 1);
        return;
    }
    item->setText(text);
    if (QTableWidgetItem *label = m_map->item(item->row(), 2))
        label->setText(labelFor(data, text));
    item->setData(ErrorRole, 0);
    item->setBackground(QColor(0xA0, 0xA0, 0xA4));
}

void IOMap_Dialog::on_toolButton_clicked(bool checked)
{
    m_vars->setVisible(checked);
    resize(checked ? 500 : 250, height());
}

void IOMap_Dialog::on_pushButton_clr_clicked()
{
    for (int row = 0; row < m_map->rowCount(); ++row) {
        // Setting the text emits itemChanged, so the edit slot does the real work: it empties the
        // mapping and the label and removes an error mark.
        if (QTableWidgetItem *item = m_map->item(row, 1))
            item->setText(QString());
    }
}

// Returns false only while a cell is marked invalid. A failed commit shows its error but still
// lets the dialog close, with the mapping it was opened with.
bool IOMap_Dialog::mayClose()
{
    for (int row = 0; row < m_map->rowCount(); ++row) {
        QTableWidgetItem *item = m_map->item(row, 1);
        if (item && item->data(ErrorRole).toInt() == 1) {
            ModernMessageBox::information(this, tr("Warning"),
                                          tr("There is an error in the mapping of variables, and the variables "
                                             "cannot be correctly mapped to the PLC"),
                                          QMessageBox::Ok);
            return false;
        }
    }
    QString error;
    if (m_commit && !m_commit(&error)) {
        // Edits have already been written into the module's lists, so a failed commit has to put
        // the saved ones back. The loop is bounded by both lists and does nothing without a
        // module.
        for (int i = 0; m_module && i < m_module->ioVariables.size() && i < m_opened.size(); ++i)
            m_module->ioVariables[i]->mapList = m_opened.at(i);
        ModernMessageBox::warning(this, tr("Warning"), error, QMessageBox::Ok);
    }
    return true;
}

void IOMap_Dialog::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !mayClose()) {
        event->ignore();
        return;
    }
    // Set before the base call because QDialog::closeEvent() calls reject() on a visible dialog.
    // The flag makes that nested call skip mayClose(), which would otherwise commit a second time.
    m_closing = true;
    QDialog::closeEvent(event);
}

// Escape closes through here without a close event: the same checks apply.
void IOMap_Dialog::reject()
{
    if (!m_closing && !mayClose())
        return;
    // Marks the checks as passed, so a close event arriving after this does not repeat the commit.
    m_closing = true;
    QDialog::reject();
}
