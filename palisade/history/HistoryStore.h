#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

namespace Hmi {

struct AlarmRecord
{
    QString id;
    QString message;
    QString severity;
    QString state;
    QString group;
    QString ackUser;
    qint64 raiseMs = 0;
    qint64 ackMs = 0;
    qint64 clearMs = 0;
};

struct AuditEntry
{
    qint64 tsMs = 0;
    QString userId;
    int level = 0;
    QString action;
    QString target;
    QString detail;
    QString channel;
    QString source;
};
// The engine's name for one entry of the audit trail.
using AuditRecord = AuditEntry;

struct TrendSample
{
    QString trendId;
    QString tagId;
    qint64 tsMs = 0;
    double value = 0;
};

// How many samples of one trend the store keeps.
struct TrendRetention
{
    QString trendId;
    int keep = 0;
};

AlarmRecord alarmRecordFromJson(const QJsonObject &object);
QJsonObject auditEntryToJson(const AuditEntry &entry);
// A severity filter: the parts of a comma list, trimmed and lower-cased.
QSet<QString> severitySet(const QString &severities);
QJsonObject alarmRecordToJson(const AlarmRecord &record);

// The alarm history, audit trail and trend samples of the loaded pack: one
// SQLite database "hmi.db" in the history folder, or three JSON files there
// when SQLite cannot be used. A write that fails (a full disk, a folder made
// read-only) stops the recording until the store is opened again, tried with
// a growing pause for as long as it takes; the audit rows it could not write
// meanwhile are kept, a bounded number, and written then, or at the close when
// the store takes them by then. Engine thread only.
class HistoryStore
{
public:
    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    bool open(const QString &folder, QString *error = nullptr);
    void close();

    // Whether what is appended reaches the disk; the reason when it does not.
    bool recording() const { return m_notRecording.isEmpty(); }
    QString notRecordingReason() const { return m_notRecording; }
    int unwrittenAuditRows() const { return m_unwrittenAudit.size(); }
    // Opens the store again when its pause after a failed write is over.
    void retryIfDue();
    // Called when recording stops or starts again.
    std::function<void()> recordingChanged;
    // The pauses between the attempts to open the store again, doubled from the
    // first up to the last, and how often an attempt that fails again is logged.
    struct RetryPauses
    {
        int firstMs = 1000;
        int lastMs = 30000;
        int logEveryMs = 60000;
    };
    RetryPauses retryPauses;

    void appendAlarm(const AlarmRecord &record);
    void appendAudit(const AuditEntry &entry);
    void appendTrendSample(const QString &trendId, const QString &tagId, qint64 tsMs, double value);
    // The samples of one sampling tick and the pruning of their trends, in one
    // transaction: a crash loses the tick being written, never a part of one.
    void appendTrendTick(const QVector<TrendSample> &samples, const QVector<TrendRetention> &retention);
    void pruneTrend(const QString &trendId, int keep);
    void setAlarmCapacity(int n);
    void setAuditCapacity(int n);

    // The read side; a time bound or a limit of 0 or less is no bound.
    QVector<AlarmRecord> alarmHistory(const QString &severities, const QString &group, int limit) const;
    QVector<AuditEntry> auditEntries(qint64 fromMs, qint64 toMs, const QString &user, int limit) const;
    QVector<TrendSample> trendSamples(const QString &trendId, qint64 fromMs, qint64 toMs) const;
    QString exportAlarmsCsv(qint64 fromMs, qint64 toMs) const;
    QString exportAuditCsv(qint64 fromMs, qint64 toMs) const;
    // `secretText` gives a sample's shown text, or a null one where its value is no secret.
    QString exportTrendCsv(const QString &trendId, qint64 fromMs, qint64 toMs,
                           const std::function<QString(const TrendSample &)> &secretText = {}) const;

    QString folder;
    QString connectionName;
    bool isOpen = false;
    bool usesSqlite = false;
    bool persistAudit = false;
    int alarmCapacity = 500;
    int auditCapacity = 3600;
    QVector<AlarmRecord> alarms;
    QVector<AuditEntry> auditLog;

    // Tests run the store as on a machine without the SQLite driver.
    static void setSqliteDisabledForTests(bool disabled);

private:
    bool openSqlite(const QString &path, const QString &name, QString *error);
    static bool probeWrite(const QString &name, QString *error);
    bool reopenSqlite(QString *error);
    void removeConnection(const QString &name);
    bool takesWrites();
    void retryNow();
    // The kept audit rows written before the store closes, or their loss logged.
    void writeKeptRowsBeforeClosing();
    // A write failed: recording stops with its reason, and the store is tried again after a pause.
    void writeFailed(const QString &reason);
    void writeSucceeded();
    void keepUnwritten(const AuditEntry &entry);
    bool insertAudit(const AuditEntry &entry, QString *error);
    void loadJsonFiles();
    void migrateAlarmJson(const QString &path);
    void applyAlarmRetention();
    void applyAuditRetention();
    // The JSON files written whole; the reason when one could not be.
    QString writeAlarmFile() const;
    QString writeAuditFile() const;
    QString filePath(const char *name) const;
    QString appendTrendLines(const QVector<TrendSample> &samples) const;
    qint64 trendRowCount(const QString &trendId);

    // Rows of each trend in the database, counted once after the open and kept
    // up by the inserts and prunes, so a prune deletes only the surplus.
    QHash<QString, qint64> m_trendRows;

    QString m_notRecording;
    QVector<AuditEntry> m_unwrittenAudit;
    int m_droppedAudit = 0;
    int m_retryMs = 0;
    int m_failedRetries = 0;
    QElapsedTimer m_sinceFailure;
    QElapsedTimer m_sinceRetryLogged;
};

// One CSV field: quoted when it holds a comma, a double quote or a line feed.
QString csvField(const QString &text);
// The CSV row of an alarm record, without its line feed.
QString alarmCsvRow(const AlarmRecord &record);
extern const char *const kAlarmCsvHeader;
// "yyyy-MM-dd hh:mm:ss" in local time; empty for 0 and negative times.
QString formatHistoryTime(qint64 ms);

} // namespace Hmi
