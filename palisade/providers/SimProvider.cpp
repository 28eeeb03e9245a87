/*
 * Serves tags from the configuration alone: start publishes the initial values in one call, and
 * later writes go directly to the bus with quality "good".
 */
#include "SimProvider.h"

#include <palisade/shell/RuntimeLog.h>
#include <palisade/tagbus/TagBus.h>

namespace Hmi {

void SimProvider::start(TagBus *bus, const RuntimeConfig &config, ConnectionTable *, TagTable *)
{
    m_bus = bus;
    // With no bus, start does nothing and every later write returns false.
    if (!m_bus)
        return;
    if (!config.simTags.isEmpty()) {
        QMap<QString, QVariant> values;
        for (auto it = config.simTags.cbegin(); it != config.simTags.cend(); ++it)
            values.insert(it.key(), it.value());
        m_bus->publish(values, QStringLiteral("good"));
    }
    logInfo(QStringLiteral("SimProvider started tags=%1").arg(config.simTags.size()));
}

bool SimProvider::write(const QString &tagId, const QVariant &value)
{
    if (!m_bus || tagId.isEmpty())
        return false;
    m_bus->set(tagId, value, QStringLiteral("good"));
    // The log gets at most 80 characters of the value; the bus gets it whole.
    logDebug(QStringLiteral("sim write %1=%2").arg(tagId, value.toString().left(80)));
    return true;
}

} // namespace Hmi
