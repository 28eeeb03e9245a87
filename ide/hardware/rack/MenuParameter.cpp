/*
 * Keeps a parameter's value per channel in step with the field that shows it, and codes values as
 * bytes. setChannelValue stores a value and updates the field with signals blocked, so nothing is
 * marked as edited. A user's edit, a restored default or a copied channel goes the other way: the
 * field changes, its signal reaches valueChanged, and that stores the value and stars the label.
 * The slots find the entry through the channel property that bindWidget sets.
 */
#include "MenuParameter.h"

#include "ApplyChannelParamsDialog.h"

#include <app/DigestHelpers.h>

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>

menuparameter::menuparameter(int channelCount, QObject *parent) : QObject(parent), channelCount(channelCount) {}

// A channel at or beyond the count has no entry: it answers the default and takes nothing.
int menuparameter::channelValue(int channel)
{
    if (channel < 0 || channel >= channelCount)
        return defaultValue;
    // A channel in range that has no entry yet gets one here, with value 0.
    return channelValues[channel].value;
}

void menuparameter::setChannelValue(int channel, int value)
{
    if (channel < 0 || channel >= channelCount)
        return;
    ChannelEntry &entry = channelValues[channel];
    entry.value = value;
    if (QWidget *field = entry.widget) {
        // Without the blocker the field would call valueChanged, which stars the label and stores
        // what the field shows: with a range up to 100, a value of 300 stays 300 here while the
        // spin box shows 100.
        const QSignalBlocker blocker(field);
        showValueIn(field, value);
        field->setEnabled(changeable);
    }
}

QByteArray menuparameter::channelBytes(int channel)
{
    return encodeValue(dataType, channelValue(channel));
}

void menuparameter::resetAllChannels()
{
    for (int channel = 0; channel < channelCount; ++channel)
        setChannelValue(channel, defaultValue);
}

// Binds only a channel that already has an entry, so callers create it first. A null field unbinds
// the channel.
void menuparameter::bindWidget(QWidget *field, int channel)
{
    const auto entry = channelValues.find(channel);
    if (entry == channelValues.end())
        return;
    entry->widget = field;
    if (field)
        field->setProperty("channel", channel);
}

void menuparameter::applyToChannels(int source, const QSet<int> &targets)
{
    const auto from = channelValues.constFind(source);
    if (from == channelValues.cend() || targets.isEmpty())
        return;
    const int value = from->value;
    for (int target : targets) {
        // constFind leaves the map as it is, where [] would add an entry for an unknown channel.
        const auto entry = channelValues.constFind(target);
        if (target == source || entry == channelValues.cend() || !entry->widget)
            continue;
        // Not blocked: the field's own change signal stores the value.
        showValueIn(entry->widget, value);
    }
}

QString menuparameter::allowedText(int value) const
{
    for (const auto &item : allowedValues) {
        if (item.second == value && item.first)
            return item.first->text;
    }
    return QString();
}

void menuparameter::showValueIn(QWidget *field, int value)
{
    if (auto *spin = qobject_cast<QSpinBox *>(field)) {
        spin->setValue(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
        // A value that is not in the list leaves the combo box as it was.
        for (const auto &item : qAsConst(allowedValues)) {
            if (item.second == value && item.first) {
                combo->setCurrentText(item.first->text);
                break;
            }
        }
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(field)) {
        // The stored int carries the bits of a float, not a rounded number.
        spin->setValue(floatFromBits(quint32(value)));
    }
}

// Names are compared with case, so signed8 has a width and Signed8 has none.
int menuparameter::codedWidth(const QString &dataType)
{
    if (dataType == QLatin1String("Unsigned8") || dataType == QLatin1String("signed8"))
        return 1;
    if (dataType == QLatin1String("Unsigned16") || dataType == QLatin1String("Integer16"))
        return 2;
    if (dataType == QLatin1String("Unsigned32") || dataType == QLatin1String("Integer32")
        || dataType == QLatin1String("Float"))
        return 4;
    return 0;
}

QByteArray menuparameter::encodeValue(const QString &dataType, int value)
{
    QByteArray bytes;
    const quint32 bits = quint32(value);
    // Lowest byte first: 0x1234 as Unsigned16 gives 34 12. Bits beyond the width are dropped, so
    // 300 as Unsigned8 becomes 44.
    for (int i = 0; i < codedWidth(dataType); ++i)
        bytes.append(char((bits >> (8 * i)) & 0xFF));
    return bytes;
}

int menuparameter::decodeValue(const QString &dataType, const QByteArray &bytes, int position)
{
    const int width = codedWidth(dataType);
    quint32 bits = 0;
    for (int i = 0; i < width; ++i) {
        const int at = position + i;
        // The quint8 keeps a byte such as 0x80 from being sign-extended over the higher bits.
        const quint32 byte = at >= 0 && at < bytes.size() ? quint8(bytes.at(at)) : 0;
        bits |= byte << (8 * i);
    }
    // Both signed types keep their sign, so a stored -1 reads back as -1.
    if (dataType == QLatin1String("signed8"))
        return qint8(bits & 0xFF);
    if (dataType == QLatin1String("Integer16"))
        return qint16(bits & 0xFFFF);
    // An Unsigned32 from 0x80000000 up comes out negative but keeps its bits, so it encodes to the
    // same bytes again.
    return int(bits);
}

void menuparameter::showContextMenu(const QPoint &)
{
    auto *source = qobject_cast<QWidget *>(sender());
    if (!source)
        return;
    const int channel = source->property("channel").toInt();
    if (!channelValues.contains(channel))
        return;
    auto *menu = new QMenu(source);
    menu->setObjectName(QStringLiteral("blackmenu"));
    auto *restore = new QAction(tr("Restore default values"), source);
    restore->setData(channel);
    connect(restore, &QAction::triggered, this, &menuparameter::defaultValuetriggered);
    auto *apply = new QAction(tr("Apply to other channels"), source);
    apply->setData(channel);
    apply->setEnabled(channelCount > 1);
    connect(apply, &QAction::triggered, this, &menuparameter::applyToOtherChannelsTriggered);
    menu->addAction(restore);
    menu->addAction(apply);
    // Runs the chosen action's slot before it returns, so the actions can be deleted right after.
    // They are children of the field, not of the menu, and deleting the menu alone would leave
    // them behind.
    menu->exec(QCursor::pos());
    delete restore;
    delete apply;
    delete menu;
}

void menuparameter::defaultValuetriggered(bool)
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const auto entry = channelValues.constFind(action->data().toInt());
    if (entry == channelValues.cend() || !entry->widget)
        return;
    // Signals stay on, so valueChanged stores the default and stars the label. A field that
    // already shows the default sends nothing.
    showValueIn(entry->widget, defaultValue);
}

void menuparameter::applyToOtherChannelsTriggered(bool)
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    ApplyChannelParamsDialog dialog(action->data().toInt(), {this}, qobject_cast<QWidget *>(action->parent()));
    dialog.exec();
}

// Works only while a slot runs for a field's signal. The pointer leads into channelValues, so use
// it before the map changes.
menuparameter::ChannelEntry *menuparameter::senderEntry()
{
    auto *source = qobject_cast<QWidget *>(sender());
    if (!source)
        return nullptr;
    const auto entry = channelValues.find(source->property("channel").toInt());
    return entry == channelValues.end() ? nullptr : &entry.value();
}

void menuparameter::valueChanged(int value)
{
    ChannelEntry *entry = senderEntry();
    if (!entry)
        return;
    QWidget *source = qobject_cast<QWidget *>(sender());
    if (auto *combo = qobject_cast<QComboBox *>(source)) {
        // The signal carries the item's index, but the entry needs its value, so the text is
        // looked up: a pair of Fast and 7 at index 0 stores 7. The first pair with that text wins.
        const QString text = combo->currentText();
        for (const auto &item : qAsConst(allowedValues)) {
            if (item.first && item.first->text == text) {
                entry->value = item.second;
                break;
            }
        }
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(source)) {
        entry->value = int(floatBits(spin->value()));
    } else {
        entry->value = value;
    }
    markChanged();
}

void menuparameter::valueChanged(double value)
{
    ChannelEntry *entry = senderEntry();
    if (!entry)
        return;
    entry->value = int(floatBits(value));
    markChanged();
}

void menuparameter::markChanged()
{
    // Built from name and not from the label's own text, so repeated edits leave a single star.
    if (label)
        label->setText(name + QLatin1Char('*'));
}
