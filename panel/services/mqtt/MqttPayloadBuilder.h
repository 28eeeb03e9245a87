#pragma once

#include <services/common/ServicesConfig.h>

#include <QByteArray>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

namespace Hmi {

// One reading of a tag handed to the builder.
struct MqttSample
{
    QString tag;
    QVariant value;
    QString quality;
    bool numeric = false;
    double number = 0.0;
};

struct MqttCommand
{
    QString id;
    QString tag;
    QVariant value;
    bool valid = false;
    QString error;
};

// Decides what the MQTT client publishes: change detection with a deadband,
// batches at most once per interval, a bounded buffer while offline, and the
// command and result texts.
class MqttPayloadBuilder
{
public:
    struct Row
    {
        QString tag;
        bool numeric = false;
        bool hasValue = false;
        bool dirty = false;
        double number = 0.0;
        QVariant value;
        QString quality;
    };

    void configure(const QVector<MqttTagEntry> &tags, const QString &mode, double deadband, int intervalMs,
                   int offlineLimit);
    void observe(qint64 nowMs, const MqttSample &sample);
    bool takeBatch(qint64 nowMs, bool connected, QByteArray *batch,
                   std::vector<QPair<QString, QByteArray>> *perTag);
    std::vector<QByteArray> takeOffline();
    // Every tag with a value goes into the next batch, which is due at once: after a (re)connect
    // the broker may hold nothing of what was published before.
    void markAllDirty();
    QByteArray build(qint64 nowMs) const;

    static QByteArray tagMessage(qint64 nowMs, const MqttSample &sample);
    static bool parseCommand(const QByteArray &payload, MqttCommand *command);
    static QByteArray commandResult(const QString &id, bool ok, const QString &error);

private:
    std::vector<Row> rows;
    QString m_mode = QStringLiteral("change");
    double deadband = 0.0;
    int intervalMs = 1000;
    int offlineLimit = 500;
    qint64 lastPublishMs = -1;
    std::vector<QByteArray> offline;
    mutable QMutex mutex;
};

} // namespace Hmi
