#pragma once

#include <palisade/shell/RuntimeConfig.h>
#include <palisade/shell/TagDefs.h>

#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QVariant>

namespace Hmi {

class TagBus;

// The one source of live values the engine runs at a time. The bus and both
// tables belong to the engine and outlive the provider's run.
class ITagProvider
{
public:
    virtual ~ITagProvider() = default;
    virtual QString name() const = 0;
    virtual void start(TagBus *bus, const RuntimeConfig &config, ConnectionTable *connections, TagTable *tags) = 0;
    virtual void stop() = 0;
    virtual bool write(const QString &tagId, const QVariant &value) = 0;
    virtual void setActiveTags(const QSet<QString> &tags) = 0;
    virtual QJsonArray connectionStatus() const = 0;
};

} // namespace Hmi
