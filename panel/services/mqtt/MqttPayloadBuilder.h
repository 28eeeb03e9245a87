#pragma once

#include <services/common/ServicesConfig.h>

#include <QByteArray>
#include <QHash>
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
    // One sample of every configured tag, in the order configure() was given them: one lock and
    // no look-up by name for a whole round.
    void observeConfigured(const std::vector<MqttSample> &samples);
    // Offline, the batch goes into the buffer and nothing is sent: *unsentTagMessages gets the
    // per-tag messages that were not sent, *droppedBatches the oldest batches a full buffer lost.
    bool takeBatch(qint64 nowMs, bool connected, QByteArray *batch,
                   std::vector<QPair<QString, QByteArray>> *perTag, int *unsentTagMessages = nullptr,
                   int *droppedBatches = nullptr);
    // What the broker connection refused goes into the next batch again: every tag of the
    // last batch taken, or one tag whose own message was refused.
    void requeueLastBatch();
    void markDirty(const QString &tag);
    // How long the worker may sleep before it samples again: at most pollMs and one interval,
    // and no longer than until a waiting batch is due.
    int sleepMs(qint64 nowMs, int pollMs) const;
    std::vector<QByteArray> takeOffline();
    // Every tag with a value goes into the next batch, which is due at once: after a (re)connect
    // the broker may hold nothing of what was published before.
    void markAllDirty();
    QByteArray build(qint64 nowMs) const;

    static QByteArray tagMessage(qint64 nowMs, const MqttSample &sample);
    static bool parseCommand(const QByteArray &payload, MqttCommand *command);
    static QByteArray commandResult(const QString &id, bool ok, const QString &error);

private:
    void setDirty(Row &row);
    void observeRow(Row &row, const MqttSample &sample);

    std::vector<Row> rows;
    // The first row of each tag, and the rows in the order of the batch's sorted members.
    QHash<QString, int> rowOf;
    // The row of each configured tag, in the configured order.
    std::vector<int> entryRows;
    std::vector<int> sortedRows;
    std::vector<int> lastBatch;
    int dirtyRows = 0;
    // "period" publishes every sample; "change" only what moved past the deadband.
    bool m_everySample = false;
    double deadband = 0.0;
    int intervalMs = 1000;
    int offlineLimit = 500;
    qint64 lastPublishMs = -1;
    std::vector<QByteArray> offline;
    mutable QMutex mutex;
};

} // namespace Hmi
