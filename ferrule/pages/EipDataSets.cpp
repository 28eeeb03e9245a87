/*
 * Shows the output and input data sets of the selected connection as two editable trees and writes
 * edits back to the device's connection list. A refill takes its rows from the assembly's
 * variables or, if there are none, from the parameter description, and then fits them to the
 * connection's size in bits. Button and menu actions change the tree first and then call
 * commitDataSet, which reads the rows back from the tree, stores them in a copy of the connection
 * list and reloads. While a commit is being prepared the tree is therefore the working copy. Code
 * that changes rows blocks the tree's signals, because an unblocked itemChanged would start a
 * commit halfway through the change.
 */
#include "EipDevicePages.h"

#include <ferrule/dialogs/EipSelectParamDialog.h>
#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDataSetRows.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>
#include <ferrule/util/EipUtils.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order is the column order of the trees, and appendRow builds its text list in the same
// order, so a new column must be added in both places and in the header labels.
enum DataSetColumn { MemberName, MemberType, MemberBits, MemberHelp };

// The text is not translated because it becomes part of stored member names, which isPadding must
// recognise again whatever the interface language is.
QString prefixOf(bool output) { return output ? QStringLiteral("Output") : QStringLiteral("Input"); }

// A field empty as a whole holds no entries; otherwise every position counts, empty ones too.
QStringList entries(const QString &text) { return text.trimmed().isEmpty() ? QStringList() : splitCommaList(text); }

// Leaves *bits untouched when the text is not a decimal integer, which includes an empty cell, so
// callers preset their variable. The sign is not checked here, and bits may be null when just the
// result matters.
bool readBits(const QTreeWidgetItem *row, int *bits)
{
    bool ok = false;
    const int v = row->text(MemberBits).trimmed().toInt(&ok, 10);
    if (ok && bits)
        *bits = v;
    return ok;
}

// Rows with an unreadable length count as 0 bits. The fitting code relies on this when it deletes
// or extends such a row.
int totalBits(const QTreeWidget *tree)
{
    int total = 0, bits = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (readBits(tree->topLevelItem(i), &bits))
            total += bits;
    return total;
}

QTreeWidgetItem *appendRow(QTreeWidget *tree, const QString &name, const QString &type, const QString &bits,
                           const QString &help)
{
    auto *row = new QTreeWidgetItem(QStringList{name, type, bits, help});
    // Items are not editable by default. The flag is set before the row joins the tree, so it
    // causes no itemChanged.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    tree->addTopLevelItem(row);
    return row;
}

// Padding is recognised by name alone, so a member that a user calls "OutputParam_x" in the output
// tree is also treated as padding and may be resized or removed by the fitting.
bool isPadding(const QString &name, const QString &prefix) { return name.startsWith(prefix + QStringLiteral("Param_")); }

QString nextPaddingName(const QTreeWidget *tree, const QString &prefix)
{
    // The new number is one above the highest in use and gaps are not refilled: with OutputParam_1
    // and OutputParam_4 present the result is OutputParam_5. Names whose rest is not a number are
    // ignored, and a tree without padding starts at 1.
    int highest = 0;
    const QString head = prefix + QStringLiteral("Param_");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QString name = tree->topLevelItem(i)->text(MemberName);
        bool ok = false;
        const int n = name.startsWith(head) ? name.mid(head.size()).toInt(&ok) : 0;
        if (ok)
            highest = qMax(highest, n);
    }
    return head + QString::number(highest + 1);
}

QTreeWidgetItem *lastRow(QTreeWidget *tree)
{
    const int n = tree->topLevelItemCount();
    return n ? tree->topLevelItem(n - 1) : nullptr;
}

} // namespace

// ---- the type delegate -------------------------------------------------------------------

QWidget *DataSetDataTypeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QComboBox(parent);
    box->setFrame(false);
    // The user can pick a type but not type one in, so the editor can return just names from the
    // list.
    box->setEditable(false);
    box->addItems(EipUtils::iecTypeNames());
    return box;
}

void DataSetDataTypeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int found = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        box->setCurrentIndex(found);
    else
        box->setCurrentText(text);
}

void DataSetDataTypeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Writing to the model raises itemChanged on the tree, and that leads to onDataSetItemChanged,
    // where the type is normalised and the bit length follows it.
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void DataSetDataTypeDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    if (qobject_cast<QComboBox *>(editor))
        editor->setGeometry(option.rect);
    else
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

void DataSetDataTypeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // Draws a combo box in the cell although no editor is open, so that the column can be seen to
    // offer a choice. The option is copied because initStyleOption fills in the text, palette and
    // background for this index.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // The row background must go down first, since the control and the text are painted over it.
    if (item.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(item.rect, item.backgroundBrush);
    QStyleOptionComboBox combo;
    combo.rect = item.rect;
    combo.palette = item.palette;
    // Only these three states are passed on, so a selected row does not change how the control is
    // drawn.
    combo.state = item.state & (QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_HasFocus);
    combo.currentText = item.text;
    // The view's own style is preferred so that the control matches the tree. Without a widget the
    // application style stands in.
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawComplexControl(QStyle::CC_ComboBox, &combo, painter, item.widget);
    const QRect field = style->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, item.widget)
                            .adjusted(4, 0, -4, 0);
    // The painter is shared with the other cells, so the changed pen must be restored.
    painter->save();
    painter->setPen(item.palette.color(QPalette::Text));
    painter->drawText(field, Qt::AlignLeft | Qt::AlignVCenter, item.text);
    painter->restore();
}

// ---- the page's data sets ----------------------------------------------------------------

void EipConnectionPage::setupDataSets(QWidget *tab)
{
    auto *splitter = new QSplitter(Qt::Horizontal, tab);
    // The tab must already have a layout when this is called.
    tab->layout()->addWidget(splitter);
    // The entries must stay in the order of the DataSetAdd to DataSetDown indices, because the
    // loop stores buttons by position and the connections below fetch them by those names.
    // QT_TR_NOOP just marks the texts, and tr() translates them when the buttons are made.
    const struct
    {
        const char *text;
        const char *icon;
    } buttons[] = {{QT_TR_NOOP("Add"), ":/eip/images/add.png"},         {QT_TR_NOOP("Delete"), ":/eip/images/delete.png"},
                   {QT_TR_NOOP("Copy"), ":/eip/images/copy.png"},       {QT_TR_NOOP("Paste"), ":/eip/images/paste.png"},
                   {QT_TR_NOOP("Move Up"), ":/eip/images/move_up.png"}, {QT_TR_NOOP("Move Down"), ":/eip/images/move_down.png"}};
    for (bool output : {true, false}) {
        // Slot 0 is output and slot 1 is input throughout the page. Output is created first and so
        // takes the left side of the splitter.
        DataSetPane &pane = dataSets[output ? 0 : 1];
        pane.group = new QGroupBox(splitter);
        auto *layout = new QVBoxLayout(pane.group);
        layout->setContentsMargins(2, 2, 2, 2);
        auto *row = new QHBoxLayout;
        for (int b = 0; b < 6; ++b) {
            auto *button = new QToolButton(pane.group);
            button->setText(tr(buttons[b].text));
            button->setIcon(QIcon(QString::fromLatin1(buttons[b].icon)));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            row->addWidget(button);
            pane.buttons[b] = button;
        }
        row->addStretch();
        layout->addLayout(row);
        // Paste stays off until updatePasteButtons finds a copied row that fits the device.
        pane.buttons[DataSetPaste]->setEnabled(false);

        pane.tree = new QTreeWidget(pane.group);
        pane.tree->setColumnCount(4);
        pane.tree->setHeaderLabels(output ? QStringList{tr("name"), tr("data type"), tr("bit length"), tr("help character")}
                                          : QStringList{tr("Name"), tr("Data Type"), tr("Bit Length"), tr("Help")});
        pane.tree->setRootIsDecorated(false);
        pane.tree->setAlternatingRowColors(true);
        pane.tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        pane.tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
        // A view does not take ownership of its delegate, so the tree is made its parent and
        // deletes it.
        pane.tree->setItemDelegateForColumn(MemberType, new DataSetDataTypeDelegate(pane.tree));
        pane.tree->setContextMenuPolicy(Qt::CustomContextMenu);
        pane.tree->setStyleSheet(eipTreeStyleSheet());
        QHeaderView *header = pane.tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(MemberName, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(MemberType, QHeaderView::Fixed);
        header->setSectionResizeMode(MemberBits, QHeaderView::Fixed);
        header->setSectionResizeMode(MemberHelp, QHeaderView::Stretch);
        const QFontMetrics fm(header->font());
        // These two columns have a fixed width, measured in the header's font: room for a long
        // type name plus the combo arrow, and for seven digits or the heading, whichever is wider.
        header->resizeSection(MemberType, fm.horizontalAdvance(QStringLiteral("LWORD")) + 28);
        header->resizeSection(MemberBits, qMax(fm.horizontalAdvance(QStringLiteral("8888888")) + 12,
                                               fm.horizontalAdvance(QStringLiteral("Bit Length")) + 10));
        layout->addWidget(pane.tree);

        // The lambdas capture output by value because the loop variable is gone by the time a
        // button is clicked.
        connect(pane.buttons[DataSetAdd], &QToolButton::clicked, this, [this, output] { addDataSetRow(output); });
        connect(pane.buttons[DataSetDelete], &QToolButton::clicked, this, [this, output] { deleteDataSetRow(output); });
        connect(pane.buttons[DataSetCopy], &QToolButton::clicked, this, [this, output] { copyDataSetRow(output); });
        connect(pane.buttons[DataSetPaste], &QToolButton::clicked, this, [this, output] { pasteDataSetRow(output); });
        connect(pane.buttons[DataSetUp], &QToolButton::clicked, this, [this, output] { moveDataSetRow(output, -1); });
        connect(pane.buttons[DataSetDown], &QToolButton::clicked, this, [this, output] { moveDataSetRow(output, 1); });
        connect(pane.tree, &QTreeWidget::itemChanged, this,
                [this, output](QTreeWidgetItem *item, int column) { onDataSetItemChanged(output, item, column); });
        connect(pane.tree, &QTreeWidget::customContextMenuRequested, this, [this, output](const QPoint &pos) {
            QMenu *menu = dataSetMenuAt(output, pos);
            // The position arrives in viewport coordinates. exec() returns after the menu has
            // closed and the chosen action has run, so the menu can be deleted right after it.
            menu->exec(dataSetTree(output)->viewport()->mapToGlobal(pos));
            delete menu;
        });
    }
    // This needs both group boxes, so it runs after the loop.
    setDataSetTitles();
}

const EipEdsParam *EipConnectionPage::currentDataSetDescription(const EipConnection &c, bool output,
                                                                EipEdsParam *buffer) const
{
    const EipEdsParam *reference = output ? c.o2tAssembly.get() : c.t2oAssembly.get();
    const EipEdsParam *fallback = output ? c.o2tSizeParam.get() : c.t2oSizeParam.get();
    // The buffer is handed through to the resolver, so a caller must keep it alive for as long as
    // it uses the returned pointer. The result can be null, and the fill and fit code checks for
    // that.
    return EipUtils::resolveAssemblyParam(m_device, reference, fallback, buffer);
}

void EipConnectionPage::setDataSetTitles()
{
    const int row = currentConnectionRow();
    // The pointer refers into the device's own list and is valid just until that list changes. It
    // is null when no device or no valid row is selected, and the titles then use the general
    // assembly names.
    const EipConnection *c =
        m_device && row >= 0 && row < m_device->userConnections.size() ? &m_device->userConnections.at(row) : nullptr;
    for (bool output : {true, false}) {
        QString point = c ? eipAssemblyNameOf(m_device, output ? c->o2tAssembly.get() : c->t2oAssembly.get()) : QString();
        if (point.isEmpty())
            point = output ? tr("Output Assembly") : tr("Input Assembly");
        dataSets[output ? 0 : 1].group->setTitle(output ? tr("output data \"%1\" (O-->T)").arg(point)
                                                        : tr("input data \"%1\" (T-->O)").arg(point));
    }
}

void EipConnectionPage::showCurrentDataSets()
{
    const int row = currentConnectionRow();
    setDataSetTitles();
    if (!m_device || row < 0 || row >= m_device->userConnections.size()) {
        // Without a valid connection both trees are emptied, so that rows of the previous
        // selection cannot be edited.
        for (const DataSetPane &pane : dataSets) {
            const QSignalBlocker block(pane.tree);
            pane.tree->clear();
        }
        updatePasteButtons();
        return;
    }
    const EipConnection &c = m_device->userConnections.at(row);
    for (bool output : {true, false}) {
        QTreeWidget *tree = dataSetTree(output);
        EipEdsParam buffer;
        const EipEdsParam *description = currentDataSetDescription(c, output, &buffer);
        const int size = output ? c.effectiveO2tSize() : c.effectiveT2oSize();
        const QVector<EipAssemblyVariable> variables = EipUtils::assemblyPayloadVariables(
            m_device, output ? c.o2tAssembly.get() : c.t2oAssembly.get(), size);
        // Variables of the assembly take precedence over the description, which fills the tree
        // when there are none. Either way the rows may not add up to the connection's size, so the
        // fitting below runs in both cases.
        if (variables.isEmpty()) {
            fillDataSetTree(tree, description, size);
        } else {
            const QSignalBlocker block(tree);
            tree->clear();
            for (const EipAssemblyVariable &v : variables)
                appendRow(tree, v.name, v.dataType, QString::number(v.bitLength), v.comment);
        }
        fitDataSetToSize(tree, size, description, prefixOf(output));
    }
    updatePasteButtons();
}

void EipConnectionPage::fillDataSetTree(QTreeWidget *tree, const EipEdsParam *description, int sizeBytes)
{
    const QSignalBlocker block(tree);
    tree->clear();
    if (!description)
        return;
    // A negative size means that it is not known, and the value from the description decides
    // instead. A result of 0 or less leaves the tree empty.
    const int n = sizeBytes >= 0 ? sizeBytes : EipEdsParam::effectiveValue(description);
    if (n <= 0)
        return;
    // Names, types, help texts and sizes are parallel lists matched by position, which is why
    // empty positions must be kept.
    QStringList names = entries(description->Name);
    const QStringList types = entries(description->DataType);
    const QStringList helps = entries(description->HelpString);
    QStringList bits;
    const QStringList raw = entries(description->DataSizeRaw);
    for (int i = 0; i < raw.size(); ++i) {
        const int b = description->memberBits(i);
        // A size that does not resolve to a positive number is shown as its raw text instead of
        // being replaced.
        bits.append(b > 0 ? QString::number(b) : raw.at(i));
    }
    // A single member without a size of its own takes the whole data set: 4 bytes give it 32 bits.
    if (bits.isEmpty() && names.size() == 1) {
        const int bytes = sizeBytes >= 0 ? sizeBytes : description->SizeBytes;
        if (bytes > 0)
            bits.append(QString::number(bytes * 8));
    }
    // An unnamed description still gets one row. It comes after the single-member rule, so without
    // any listed sizes it starts at 8 bits, and for 4 bytes the fitting adds 24 bits of padding.
    if (names.isEmpty())
        names.append(tr("NewVar"));
    // The names decide the number of rows. Missing types become BYTE, missing sizes 8 bits and
    // missing help stays empty, while surplus entries in the other lists are dropped.
    for (int i = 0; i < names.size(); ++i)
        appendRow(tree, names.at(i), types.value(i, QStringLiteral("BYTE")), bits.value(i, QStringLiteral("8")),
                  helps.value(i));
}

void EipConnectionPage::fitDataSetToSize(QTreeWidget *tree, int sizeBytes, const EipEdsParam *description,
                                         const QString &prefix)
{
    // A negative size is unknown, so there is nothing to fit to.
    if (sizeBytes < 0)
        return;
    const QSignalBlocker block(tree);
    const int target = sizeBytes * 8;
    int total = totalBits(tree);
    // Too few bits: members from the description are used first, and padding covers what is still
    // open.
    if (total < target) {
        if (description) {
            const QStringList names = entries(description->Name);
            const QStringList types = entries(description->DataType);
            const QStringList helps = entries(description->HelpString);
            for (int i = 0; i < names.size() && total < target; ++i) {
                const QString type = EipUtils::edsTypeToIecName(types.value(i, QStringLiteral("BYTE")));
                // A type without a known width is counted as 8 bits.
                int typeBits = EipUtils::iecTypeBits(type);
                if (typeBits <= 0)
                    typeBits = 8;
                // The first row with the same name is taken, so a later duplicate is not grown.
                QTreeWidgetItem *existing = nullptr;
                for (int r = 0; r < tree->topLevelItemCount() && !existing; ++r)
                    if (tree->topLevelItem(r)->text(MemberName) == names.at(i))
                        existing = tree->topLevelItem(r);
                int bits = 0;
                if (existing) {
                    if (readBits(existing, &bits) && bits < typeBits) {
                        // A row grows to the width of its type but not beyond the target: 8 bits
                        // of a 16-bit type with 4 bits left become 12.
                        const int grow = qMin(typeBits - bits, target - total);
                        existing->setText(MemberBits, QString::number(bits + grow));
                        total += grow;
                    }
                } else if (target - total >= typeBits) {
                    appendRow(tree, names.at(i), type, QString::number(typeBits), helps.value(i));
                    total += typeBits;
                }
            }
        }
        if (total < target) {
            QTreeWidgetItem *last = lastRow(tree);
            // Trailing padding is widened instead of adding a second padding row: 6 bits with 16
            // more needed become 22. An unreadable length counts as 0 here and also did so in the
            // total, so the sum still comes out right.
            if (last && isPadding(last->text(MemberName), prefix)) {
                int bits = 0;
                readBits(last, &bits);
                last->setText(MemberBits, QString::number(bits + target - total));
            } else {
                appendRow(tree, nextPaddingName(tree, prefix), QStringLiteral("BYTE"), QString::number(target - total),
                          tr("Auto-generated padding"));
            }
        }
        return;
    }
    // Too many bits: padding at the end goes first, so that real members are kept as long as
    // possible. The loop stops at the first row from the end that is not padding.
    while (total > target) {
        QTreeWidgetItem *last = lastRow(tree);
        if (!last || !isPadding(last->text(MemberName), prefix))
            break;
        int d = 0;
        const bool reads = readBits(last, &d);
        // The padding is larger than the excess and is merely shortened: with a total of 40, a
        // target of 32 and 16 bits of padding, 8 remain. If it equals the excess, the row is
        // deleted below.
        if (reads && total - target < d) {
            last->setText(MemberBits, QString::number(d - (total - target)));
            return;
        }
        // Deleting an item also takes it out of the tree, so the next lastRow call sees the row
        // before it.
        delete last;
        total = reads ? total - d : totalBits(tree);
    }
    // Still too many bits, so real members are removed from the end.
    while (total > target && tree->topLevelItemCount() > 0) {
        QTreeWidgetItem *last = lastRow(tree);
        int e = 0;
        const bool reads = readBits(last, &e);
        // A member is not cut in part. It is removed whole and padding fills the gap: with a total
        // of 48, a target of 40 and a last member of 16 bits, 32 bits remain and 8 bits of padding
        // are added.
        if (reads && total - target < e) {
            delete last;
            total = totalBits(tree);
            if (target - total >= 1)
                appendRow(tree, nextPaddingName(tree, prefix), QStringLiteral("BYTE"), QString::number(target - total),
                          tr("Overshoot compensation padding"));
            return;
        }
        delete last;
        total = reads ? total - e : totalBits(tree);
    }
}

void EipConnectionPage::commitDataSet(bool output)
{
    const int index = currentConnectionRow();
    // While the page is loading, the trees do not hold user edits and must not be written back.
    if (m_loading || !m_device || index < 0 || index >= m_device->userConnections.size())
        return;
    // Changes go into a copy, and the device's list is left alone until commitConnections receives
    // the finished copy.
    QList<EipConnection> list = m_device->userConnections;
    EipConnection &c = list[index];
    QList<EipDataSetRow> rows;
    const QTreeWidget *tree = dataSetTree(output);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        int b = 0;
        // Rows whose length is not a number are not stored.
        if (readBits(row, &b))
            rows.append({row->text(MemberName), row->text(MemberType), b, row->text(MemberHelp)});
    }
    eipStoreDataSetRows(c, output, rows);
    // The position is remembered as a number because a refill destroys the row objects. It must be
    // read before the commit.
    const int currentMember = tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
    commitConnections(list, true, tr("Change Device Properties"), 1);
    selectConnectionRow(index);
    reloadConnections();
    // The refilled tree keeps the edited row current, so that a row can be moved step by step.
    QTreeWidget *refilled = dataSetTree(output);
    if (currentMember >= 0 && currentMember < refilled->topLevelItemCount()) {
        const QSignalBlocker block(refilled);
        refilled->setCurrentItem(refilled->topLevelItem(currentMember));
    }
}

void EipConnectionPage::applySizeChange(const QList<EipConnection> &list, int row, int sizeBytes, bool output,
                                        bool wasCurrent)
{
    if (!m_device)
        return;
    eipEnsureAssemblyRowIds(m_device, list);
    // The trees show the selected connection, so they cannot be used to fit a different one. In
    // that case just the mapping is synchronised and its change announced.
    if (!wasCurrent || row < 0 || row >= m_device->userConnections.size()) {
        syncDeviceMapping(m_device->plugin, m_device, 0);
        emit m_device->ioMappingTopologyChanged();
        return;
    }
    EipEdsParam buffer;
    const EipEdsParam *description = currentDataSetDescription(m_device->userConnections.at(row), output, &buffer);
    // The tree is fitted first because commitDataSet stores what the tree holds. It writes to the
    // selected connection and does not know row, so wasCurrent must be true just when row is the
    // one shown.
    fitDataSetToSize(dataSetTree(output), sizeBytes, description, prefixOf(output));
    m_directCommit = true;
    commitDataSet(output);
    m_directCommit = false;
}

void EipConnectionPage::updatePasteButtons()
{
    // Each pane has its own clipboard, so a row copied from the output side cannot be pasted on
    // the input side. A row from another device is refused as well.
    for (DataSetPane &pane : dataSets)
        pane.buttons[DataSetPaste]->setEnabled(pane.clipboard.hasData && m_device
                                               && pane.clipboard.deviceUniqueId == m_device->uniqueId);
}

void EipConnectionPage::addDataSetRow(bool output)
{
    if (!m_device || m_device->edsParams.empty())
        return;
    QTreeWidget *tree = dataSetTree(output);
    // The input tree shows the new row while the dialog is open.
    QTreeWidgetItem *placeholder = nullptr;
    if (!output) {
        // The placeholder has no length yet, so its insertion must not cause a commit.
        const QSignalBlocker block(tree);
        placeholder = appendRow(tree, QString(), QString(), QString(), QString());
    }
    EipParamSelection selection;
    if (!EipSelectParamDialog::selectParameter(this, m_device, selection)) {
        const QSignalBlocker block(tree);
        // On cancel the placeholder goes away again. For output it is null, and deleting null does
        // nothing.
        delete placeholder;
        return;
    }
    {
        // The four texts are set with signals blocked, so that they lead to one commit instead of
        // four. The block ends with this scope, before the commit.
        const QSignalBlocker block(tree);
        QTreeWidgetItem *row = placeholder ? placeholder : appendRow(tree, QString(), QString(), QString(), QString());
        row->setText(MemberName, selection.name);
        row->setText(MemberType, selection.dataType);
        // A selection without a positive length is entered with 8 bits.
        row->setText(MemberBits, QString::number(selection.bitLength > 0 ? selection.bitLength : 8));
        row->setText(MemberHelp, selection.comment);
    }
    commitDataSet(output);
}

void EipConnectionPage::deleteDataSetRow(bool output)
{
    QTreeWidget *tree = dataSetTree(output);
    QTreeWidgetItem *row = tree->currentItem();
    if (!row)
        return;
    {
        const QSignalBlocker block(tree);
        delete row;
    }
    commitDataSet(output);
}

void EipConnectionPage::copyDataSetRow(bool output)
{
    const QTreeWidgetItem *row = dataSetTree(output)->currentItem();
    if (!m_device || !row)
        return;
    // The texts are copied, not the row pointer, because the row is destroyed at the next refill.
    // The device id lets paste check where the row came from.
    dataSets[output ? 0 : 1].clipboard = {true, m_device->uniqueId, row->text(MemberName), row->text(MemberType),
                                          row->text(MemberBits), row->text(MemberHelp)};
    updatePasteButtons();
}

void EipConnectionPage::pasteDataSetRow(bool output)
{
    const EipDataSetClipboard &clip = dataSets[output ? 0 : 1].clipboard;
    // Repeats the condition of the paste button, as the selected device may have changed, and also
    // refuses while the page is loading.
    if (m_loading || !clip.hasData || !m_device || clip.deviceUniqueId != m_device->uniqueId)
        return;
    QTreeWidget *tree = dataSetTree(output);
    {
        const QSignalBlocker block(tree);
        auto *row = new QTreeWidgetItem(QStringList{clip.name, clip.dataType, clip.bitLength, clip.help});
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        // The row goes in before the current one, or at the end when none is current.
        const int at = tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : tree->topLevelItemCount();
        tree->insertTopLevelItem(at, row);
        // Making the new row current lets commitDataSet restore the selection to it after the
        // refill.
        tree->setCurrentItem(row);
    }
    commitDataSet(output);
}

void EipConnectionPage::moveDataSetRow(bool output, int step)
{
    QTreeWidget *tree = dataSetTree(output);
    QTreeWidgetItem *row = tree->currentItem();
    const int from = row ? tree->indexOfTopLevelItem(row) : -1;
    const int to = from + step;
    // Without a current row from is -1 and nothing moves. The first row cannot go up nor the last
    // one down: in a tree of 3 rows, index 2 with step 1 gives 3 and is refused.
    if (from < 0 || to < 0 || to >= tree->topLevelItemCount())
        return;
    {
        const QSignalBlocker block(tree);
        // Taking a row does not delete it, so the same object is put back. The target index needs
        // no correction: moving 1 to 2 among 3 rows inserts at 2 of the remaining 2, which is the
        // end.
        tree->takeTopLevelItem(from);
        tree->insertTopLevelItem(to, row);
        tree->setCurrentItem(row);
    }
    commitDataSet(output);
}

void EipConnectionPage::onDataSetItemChanged(bool output, QTreeWidgetItem *item, int column)
{
    if (m_loading || !item)
        return;
    QTreeWidget *tree = dataSetTree(output);
    // Members are stored as comma-separated lists: a comma would split one text into two members.
    if ((column == MemberName || column == MemberHelp) && item->text(column).contains(QLatin1Char(','))) {
        ModernMessageBox::warning(this, tr("Data Set"),
                                  tr("A member name or help text cannot contain a comma: \"%1\"").arg(item->text(column)),
                                  QMessageBox::Ok);
        // Refilling from the stored data discards the rejected text. It also destroys item, so
        // nothing may use it afterwards and the method returns without a commit.
        showCurrentDataSets();
        return;
    }
    if (column == MemberType) {
        // Both setText calls below would otherwise call this method again through itemChanged.
        const QSignalBlocker block(tree);
        const QString normal = EipUtils::edsTypeToIecName(item->text(MemberType));
        if (normal != item->text(MemberType))
            item->setText(MemberType, normal);
        const int bits = EipUtils::iecTypeBits(normal);
        // The length follows a newly chosen type and replaces a length entered by hand. For a type
        // of unknown width the old length stays. An edit of the length itself skips this block and
        // is committed as entered.
        if (bits > 0)
            item->setText(MemberBits, QString::number(bits));
    }
    commitDataSet(output);
}

QMenu *EipConnectionPage::dataSetMenuAt(bool output, const QPoint &pos)
{
    QTreeWidget *tree = dataSetTree(output);
    // The actions work on the current row, so a right-click on a row must make it current first. A
    // click on empty space leaves the previous one in place.
    if (QTreeWidgetItem *row = tree->itemAt(pos))
        tree->setCurrentItem(row);
    QTreeWidgetItem *current = tree->currentItem();
    const int index = current ? tree->indexOfTopLevelItem(current) : -1;
    const DataSetPane &pane = dataSets[output ? 0 : 1];
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    // This helper may capture by reference because it is used just inside this method. The
    // functions passed to it run later, so they capture by value.
    auto add = [&](int button, bool enabled, std::function<void()> run) {
        QAction *a = menu->addAction(pane.buttons[button]->icon(), pane.buttons[button]->text());
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    add(DataSetAdd, true, [this, output] { addDataSetRow(output); });
    add(DataSetDelete, current, [this, output] { deleteDataSetRow(output); });
    menu->addSeparator();
    add(DataSetCopy, current, [this, output] { copyDataSetRow(output); });
    // The button's state is reused, which leaves the paste rule in one place, updatePasteButtons.
    add(DataSetPaste, pane.buttons[DataSetPaste]->isEnabled(), [this, output] { pasteDataSetRow(output); });
    menu->addSeparator();
    add(DataSetUp, index > 0, [this, output] { moveDataSetRow(output, -1); });
    // The test for a current row is needed here: without one index is -1, which would pass the
    // comparison in any tree that has rows. For Move Up, index > 0 already excludes that case.
    add(DataSetDown, current && index < tree->topLevelItemCount() - 1, [this, output] { moveDataSetRow(output, 1); });
    // The caller must delete the menu, since its parent, the page, would otherwise keep one for
    // every right-click.
    return menu;
}
