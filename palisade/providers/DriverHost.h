#pragma once

#include <drivers/common/HmiDriverApi.h>
#include <palisade/shell/TagDefs.h>

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QLibrary>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class QTimer;

namespace Hmi {

// One started connection: the loaded plug-in, its instance and every text the
// instance was started with (drivers may keep pointers into them).
struct DriverJob
{
    ConnectionDef connection;
    std::unique_ptr<QLibrary> library;
    HmiDriverApi api{};
    void *instance = nullptr;
    QByteArray idText, driverText, linkText, interfaceText, hostText, serialText, parityText, optionsText;
    QVector<QByteArray> tagTexts, addressTexts, accessTexts;
    QVector<HmiMapEntry> map;
    int lastQuality = 0;
    QByteArray lastError;
    bool onDemand = false;
    int activeCount = 0;
};

// Lives on the driver thread: owns the jobs, polls them, carries writes.
class DriverWorker : public QObject
{
    Q_OBJECT
public:
    explicit DriverWorker(QObject *parent = nullptr);
    ~DriverWorker() override;

    bool writeTag(const QString &tagId, const QVariant &value, quint64 *seq);
    void setActiveTags(const QSet<QString> &tags);
    void stopAll();
    // The scan figures and error text of every started connection.
    QJsonArray scanStats() const;

    quint64 sequence() const { return m_seq; }
    int jobCount() const { return int(m_jobs.size()); }
    const DriverJob *job(int i) const { return m_jobs[size_t(i)].get(); }

public slots:
    void pollAll();

signals:
    void scanStatsChanged(const QJsonArray &stats);
    void tagPublished(const QString &tagId, const QVariant &value, const QString &quality, quint64 seq);
    void qualityChanged(const QString &connectionId, const QString &quality);
    // The connection's reason for what it does not do (a start refused, a read plan the
    // device refuses); empty once the reason is gone.
    void errorChanged(const QString &connectionId, const QString &text);

private:
    friend bool startDriverPlugin(DriverWorker *, const QVector<ConnectionDef> &, const QVector<TagDef> &, int,
                                  const QStringList &, QString *);
    QTimer *m_pollTimer = nullptr;
    quint64 m_seq = 0;
    std::vector<std::unique_ptr<DriverJob>> m_jobs;
    QHash<QString, int> m_tagIndex;
};

bool startDriverPlugin(DriverWorker *worker, const QVector<ConnectionDef> &connections, const QVector<TagDef> &tags,
                       int pollMs, const QStringList &roots, QString *error = nullptr);
QString findDriverLibrary(const QStringList &folders, const QString &driver);
// The value type a driver is handed for a tag's data type; false with the
// reason for a type no driver reads.
bool driverValueType(const QString &dataType, HmiValueType *out, QString *error = nullptr);
QString driverQualityText(int quality);
QVariant driverValueToVariant(const HmiValueView &view);

void onDriverValue(void *context, const HmiTagUpdate *update);
void onDriverValues(void *context, const HmiTagUpdate *updates, int count);

} // namespace Hmi
