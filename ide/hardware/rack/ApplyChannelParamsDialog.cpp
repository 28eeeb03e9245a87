/*
 * Copies parameter values of one channel to other channels of the same module, as ticked in a
 * tree. Each other channel is a top-level item with one row per parameter, and a row carries its
 * channel, its parameter pointer and both value texts in item data. Ticks travel both ways: a
 * channel passes its state to its rows, and the rows decide the channel's state. Handlers that
 * change items block the tree's signals first, because itemChanged also fires for changes made by
 * code. Nothing is written to the parameters until OK.
 */
#include "ApplyChannelParamsDialog.h"

#include "MenuParameter.h"

#include <app/DigestHelpers.h>

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

// The parameters are kept as plain pointers and must outlive the dialog. Channels count from 0
// inside and from 1 in the texts, so source 0 reads as channel 1.
ApplyChannelParamsDialog::ApplyChannelParamsDialog(int sourceChannel, const QList<menuparameter *> &parameters,
                                                   QWidget *parent)
    : QDialog(parent), m_sourceChannel(sourceChannel), m_parameters(parameters)
{
    setWindowTitle(tr("Apply to other channels"));
    setMinimumSize(480, 420);
    resize(520, 480);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Select channels and parameters to update from channel %1:").arg(sourceChannel + 1), this));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(true);
    layout->addWidget(m_tree, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *selectAll = new QPushButton(tr("Select All"), this);
    auto *invert = new QPushButton(tr("Invert Selection"), this);
    auto *ok = new QPushButton(tr("OK"), this);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    invert->setObjectName(QStringLiteral("invertButton"));
    ok->setObjectName(QStringLiteral("okButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setDefault(true);
    for (QPushButton *button : {selectAll, invert, ok, cancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(selectAll, &QPushButton::clicked, this, &ApplyChannelParamsDialog::onSelectAll);
    connect(invert, &QPushButton::clicked, this, &ApplyChannelParamsDialog::onInvertSelection);
    connect(ok, &QPushButton::clicked, this, &ApplyChannelParamsDialog::onAccepted);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemChanged, this, &ApplyChannelParamsDialog::onTreeItemChanged);
    fill();
}

// Float parameters list their number, not their bit pattern.
QString ApplyChannelParamsDialog::paramValueText(menuparameter *parameter, int channel)
{
    if (!parameter)
        return QString();
    const int value = parameter->channelValue(channel);
    // A value that matches no listed option falls through and is shown as a number.
    if (parameter->editorKind == 1) {
        for (const auto &item : qAsConst(parameter->allowedValues)) {
            if (item.second == value && item.first)
                return item.first->text;
        }
    }
    // The integer holds the float's bits: 1069547520 (0x3FC00000) is shown as 1.5.
    if (parameter->editorKind == 2)
        return QString::number(floatFromBits(quint32(value)), 'g', 6);
    return QString::number(value);
}

// The first parameter's channel count is used for all of them; a null first entry leaves the tree
// empty. With four channels and source 0, the tree lists Channel 2 to Channel 4, all ticked.
void ApplyChannelParamsDialog::fill()
{
    if (m_parameters.isEmpty())
        return;
    const QSignalBlocker blocker(m_tree);
    const int channels = m_parameters.first() ? m_parameters.first()->channelCount : 0;
    for (int channel = 0; channel < channels; ++channel) {
        if (channel == m_sourceChannel)
            continue;
        auto *channelItem = new QTreeWidgetItem(m_tree);
        channelItem->setFlags(channelItem->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        channelItem->setData(0, KindRole, 0);
        channelItem->setData(0, ChannelRole, channel);
        channelItem->setText(0, tr("Channel %1").arg(channel + 1));
        channelItem->setCheckState(0, Qt::Checked);
        for (menuparameter *parameter : qAsConst(m_parameters)) {
            if (!parameter)
                continue;
            auto *item = new QTreeWidgetItem(channelItem);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setData(0, KindRole, 1);
            item->setData(0, ChannelRole, channel);
            // Stored as QObject * so that applyCheckedParams can take it out again and cast it
            // back with qobject_cast.
            item->setData(0, ParameterRole, QVariant::fromValue<QObject *>(parameter));
            item->setData(0, NameRole, parameter->name);
            // Both texts are fixed here; later ticks only switch between them and do not read the
            // parameter again.
            item->setData(0, SourceTextRole, paramValueText(parameter, m_sourceChannel));
            item->setData(0, TargetTextRole, paramValueText(parameter, channel));
            item->setCheckState(0, Qt::Checked);
            updateParamItemText(item);
        }
        channelItem->setExpanded(true);
        updateChannelItemState(channelItem);
    }
}

// A ticked row shows source and current value, such as "name  5→3" when 5 would replace 3; an
// unticked row shows just the 3 that stays.
void ApplyChannelParamsDialog::updateParamItemText(QTreeWidgetItem *item)
{
    const QString name = item->data(0, NameRole).toString();
    const QString target = item->data(0, TargetTextRole).toString();
    if (item->checkState(0) == Qt::Checked)
        item->setText(0, QStringLiteral("%1  %2\u2192%3").arg(name, item->data(0, SourceTextRole).toString(), target));
    else
        item->setText(0, QStringLiteral("%1  %2").arg(name, target));
}

// Of three rows, none ticked gives unchecked, three checked, and one or two partial. An item
// without rows would count as unchecked, so the button handlers leave such items out.
void ApplyChannelParamsDialog::updateChannelItemState(QTreeWidgetItem *channelItem)
{
    int checked = 0;
    for (int i = 0; i < channelItem->childCount(); ++i)
        checked += channelItem->child(i)->checkState(0) == Qt::Checked ? 1 : 0;
    channelItem->setCheckState(0, checked == 0 ? Qt::Unchecked
                                  : checked == channelItem->childCount() ? Qt::Checked
                                                                         : Qt::PartiallyChecked);
}

QList<QTreeWidgetItem *> ApplyChannelParamsDialog::collectParamItems() const
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *channelItem = m_tree->topLevelItem(i);
        for (int j = 0; j < channelItem->childCount(); ++j)
            items.append(channelItem->child(j));
    }
    return items;
}

void ApplyChannelParamsDialog::onTreeItemChanged(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    const QSignalBlocker blocker(m_tree);
    if (item->data(0, KindRole).toInt() == 0) {
        const Qt::CheckState state = item->checkState(0);
        // The partial state only sums up the rows; passing it down would overwrite their
        // individual ticks.
        if (state == Qt::PartiallyChecked)
            return;
        for (int i = 0; i < item->childCount(); ++i) {
            item->child(i)->setCheckState(0, state);
            updateParamItemText(item->child(i));
        }
    } else {
        updateParamItemText(item);
        if (item->parent())
            updateChannelItemState(item->parent());
    }
}

void ApplyChannelParamsDialog::onSelectAll()
{
    const QSignalBlocker blocker(m_tree);
    for (QTreeWidgetItem *item : collectParamItems()) {
        item->setCheckState(0, Qt::Checked);
        updateParamItemText(item);
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->childCount() > 0)
            updateChannelItemState(m_tree->topLevelItem(i));
    }
}

// Only the rows are flipped, and the channels are then worked out again: one of three ticked
// becomes two of three, and the channel stays partial.
void ApplyChannelParamsDialog::onInvertSelection()
{
    const QSignalBlocker blocker(m_tree);
    for (QTreeWidgetItem *item : collectParamItems()) {
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        updateParamItemText(item);
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->childCount() > 0)
            updateChannelItemState(m_tree->topLevelItem(i));
    }
}

// The values are written before accept(), so they are in place when exec() returns. Cancel goes
// straight to reject and writes nothing.
void ApplyChannelParamsDialog::onAccepted()
{
    applyCheckedParams();
    accept();
}

// Gathers the ticked channels per parameter, so one ticked under channels 1 and 3 gets a single
// applyToChannels call with both. The separate list keeps the tree's order, which a QHash does
// not.
void ApplyChannelParamsDialog::applyCheckedParams()
{
    QList<menuparameter *> order;
    QHash<menuparameter *, QSet<int>> targets;
    for (QTreeWidgetItem *item : collectParamItems()) {
        if (item->checkState(0) != Qt::Checked)
            continue;
        auto *parameter = qobject_cast<menuparameter *>(item->data(0, ParameterRole).value<QObject *>());
        if (!parameter)
            continue;
        // This test has to come before targets[parameter], which creates the entry.
        if (!targets.contains(parameter))
            order.append(parameter);
        targets[parameter].insert(item->data(0, ChannelRole).toInt());
    }
    for (menuparameter *parameter : qAsConst(order))
        parameter->applyToChannels(m_sourceChannel, targets.value(parameter));
}
