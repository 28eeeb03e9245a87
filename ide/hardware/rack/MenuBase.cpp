/*
 * Turns a group's values into bytes and back: channel after channel, and within a channel
 * parameter after parameter in list order. Reading and writing must keep the same order and the
 * widths of menuparameter::codedWidth, or the values that follow would shift.
 */
#include "MenuBase.h"

#include "MenuParameter.h"

menubase::menubase(QWidget *parent) : QWidget(parent) {}

void menubase::setGroupName(const QString &text)
{
    name = text;
}

// Callers check data first. The result is where the next channel starts: from 0, an Unsigned8 and
// an Integer16 end at 3.
int menubase::parseChannelAt(const QByteArray &bytes, int channel, int position)
{
    for (const MenuParameterPtr &parameter : qAsConst(data->parameters)) {
        const int width = menuparameter::codedWidth(parameter->dataType);
        // A type without a coding has no bytes to read, so it takes its default and the position
        // stays.
        if (width == 0) {
            parameter->setChannelValue(channel, parameter->defaultValue);
            continue;
        }
        parameter->setChannelValue(channel, menuparameter::decodeValue(parameter->dataType, bytes, position));
        position += width;
    }
    return position;
}

int menubase::parseAllChannels(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !data)
        return 0;
    int position = 0;
    for (int channel = 0; channel < data->channelCount; ++channel)
        position = parseChannelAt(bytes, channel, position);
    return position;
}

int menubase::parseChannel(const QByteArray &bytes, int channel)
{
    if (bytes.isEmpty() || !data)
        return 0;
    return parseChannelAt(bytes, channel, 0);
}

QByteArray menubase::buildBytes()
{
    QByteArray bytes;
    if (!data || data->channelCount <= 0)
        return bytes;
    for (int channel = 0; channel < data->channelCount; ++channel) {
        for (const MenuParameterPtr &parameter : qAsConst(data->parameters))
            bytes.append(parameter->channelBytes(channel));
    }
    return bytes;
}

void menubase::restoreDefaults(bool) {}

void menubase::pageShown() {}

void menubase::pageHidden() {}

int menubase::attachStore(ModuleBase *moduleStore)
{
    store = moduleStore;
    return 0;
}
