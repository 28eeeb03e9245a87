#pragma once

#include "TagProvider.h"

namespace Hmi {

// Values without any PLC: the configured initial values, and writes straight
// into the tag bus.
class SimProvider : public ITagProvider
{
public:
    QString name() const override { return QStringLiteral("sim"); }
    void start(TagBus *bus, const RuntimeConfig &config, ConnectionTable *connections, TagTable *tags) override;
    void stop() override { m_bus = nullptr; }
    bool write(const QString &tagId, const QVariant &value) override;
    void setActiveTags(const QSet<QString> &) override {}
    QJsonArray connectionStatus() const override { return QJsonArray(); }

private:
    TagBus *m_bus = nullptr;
};

} // namespace Hmi
