#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class Hardwareconfig;

// The parameter lists of module channels, each looked up once per operation
// (answers are kept also when empty).
class ChannelParameterLookup
{
public:
    explicit ChannelParameterLookup(const Hardwareconfig *frame) : m_frame(frame) {}
    QJsonArray dataGroupParameters(const QString &module, const QString &group, int channel);
    QJsonArray moduleParameters(const QString &module, int channel);

private:
    const Hardwareconfig *m_frame;
    QHash<QString, QJsonArray> m_cache;
};

namespace HardwareConfigOps {
// The parameter group of the module's data entry that carries the kind; empty when none.
QString dataGroupForIoKind(const QString &family, const QString &module, const QString &kind);
} // namespace HardwareConfigOps

// For each bound variable of the mappings: its channel, parameter group and the parameters the assistant may set.
QJsonArray hardwareBindings(const QJsonArray &mappings, const Hardwareconfig *frame, const QJsonObject &document);
