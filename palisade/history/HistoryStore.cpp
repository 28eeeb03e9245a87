/*
 * Records alarms, audit entries and trend samples in one folder, in an SQLite database or, when
 * that cannot be opened, in JSON files. open() picks the storage, and the appends and queries
 * follow usesSqlite from then on. A failed write puts the store into a not recording state held in
 * m_notRecording; appends that go to disk first ask takesWrites(), which tries again once a
 * growing pause has run out. Audit rows that miss the disk meanwhile are kept in memory, up to a
 * bound, and written on recovery or at close. The connection is looked up by name in each method,
 * so a retry can replace it between calls.
 */
#include "HistoryStore.h"

#include <foundation/files/FileBytes.h>

#include <palisade/shell/RuntimeLog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace Hmi {

// The columns stand in the order alarmCsvRow() writes them; change both together.
const char *const kAlarmCsvHeader = "raiseMs,id,severity,state,message,group,ackMs,clearMs\n";

namespace {

// One flag for the whole process, read when a database is about to be opened. Setting it leaves an
// open connection alone but affects the next open or retry.
bool g_sqliteDisabled = false;

// Run in this order on every open and every retry, so each statement must do no harm to a database
// that has it already. IF NOT EXISTS does not add a column to an existing table: a new column also
// needs a step like the one for source in openSqlite().
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS alarm_history ( pk INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT, message TEXT, "
    "severity TEXT, state TEXT, grp TEXT, raise_ms INTEGER, ack_ms INTEGER, clear_ms INTEGER, ack_user TEXT)",
    "CREATE TABLE IF NOT EXISTS trend_samples ( pk INTEGER PRIMARY KEY AUTOINCREMENT, trend_id TEXT, tag_id TEXT, "
    "ts_ms INTEGER, value REAL)",
    "CREATE INDEX IF NOT EXISTS idx_trend ON trend_samples(trend_id, ts_ms)",
    "CREATE TABLE IF NOT EXISTS audit_log ( pk INTEGER PRIMARY KEY AUTOINCREMENT, ts_ms INTEGER, user_id TEXT, "
    "level INTEGER, action TEXT, target TEXT, detail TEXT, channel TEXT, source TEXT)",
    "PRAGMA journal_mode=WAL",
    // With WAL a commit no longer waits for the disk; a power loss may take the
    // last commits, never leave the database damaged.
    "PRAGMA synchronous=NORMAL",
};

// The new key wins whenever it is present, even with the value 0; the old key is read only in its
// absence. {"raisedMs":5000} gives 5000, {"raiseMs":0,"raisedMs":5000} gives 0, and neither key
// gives 0.
qint64 jsonTime(const QJsonObject &object, const char *key, const char *oldKey)
{
    const QLatin1String k(key);
    if (object.contains(k))
        return static_cast<qint64>(object.value(k).toDouble());
    return static_cast<qint64>(object.value(QLatin1String(oldKey)).toDouble());
}

// A bound of zero or less is open, and both ends are inclusive: from 1000 to 0 takes 1000 and
// everything later.
bool withinBounds(qint64 ts, qint64 fromMs, qint64 toMs)
{
    return (fromMs <= 0 || ts >= fromMs) && (toMs <= 0 || ts <= toMs);
}

} // namespace

QJsonObject auditEntryToJson(const AuditEntry &e)
{
    // JSON numbers are doubles, which hold whole milliseconds exactly up to 2^53, far beyond any
    // real date.
    return QJsonObject{{QStringLiteral("tsMs"), static_cast<double>(e.tsMs)},
                       {QStringLiteral("userId"), e.userId},
                       {QStringLiteral("level"), e.level},
                       {QStringLiteral("action"), e.action},
                       {QStringLiteral("target"), e.target},
                       {QStringLiteral("detail"), e.detail},
                       {QStringLiteral("channel"), e.channel},
                       {QStringLiteral("source"), e.source}};
}

// " High,,low" gives high and low: parts are trimmed and lowercased and empty ones skipped. An
// empty set means no filter to alarmHistory(), which lowercases the record's severity before it
// looks it up.
QSet<QString> severitySet(const QString &severities)
{
    QSet<QString> wanted;
    for (const QString &part : severities.split(QLatin1Char(','))) {
        const QString s = part.trimmed().toLower();
        if (!s.isEmpty())
            wanted.insert(s);
    }
    return wanted;
}

namespace {

AuditEntry auditFromJson(const QJsonObject &o)
{
    AuditEntry e;
    e.tsMs = static_cast<qint64>(o.value(QLatin1String("tsMs")).toDouble());
    e.userId = o.value(QLatin1String("userId")).toString();
    const double level = o.value(QLatin1String("level")).toDouble();
    // A level that is not a whole number counts as 0: 2.0 gives 2, while 2.5 gives 0 and is not
    // rounded.
    e.level = level == static_cast<int>(level) ? static_cast<int>(level) : 0;
    e.action = o.value(QLatin1String("action")).toString();
    e.target = o.value(QLatin1String("target")).toString();
    e.detail = o.value(QLatin1String("detail")).toString();
    e.channel = o.value(QLatin1String("channel")).toString();
    e.source = o.value(QLatin1String("source")).toString();
    return e;
}

QJsonObject sampleToJson(const QString &trendId, const QString &tagId, qint64 tsMs, double value)
{
    return QJsonObject{{QStringLiteral("trendId"), trendId},
                       {QStringLiteral("tagId"), tagId},
                       {QStringLiteral("tsMs"), static_cast<double>(tsMs)},
                       {QStringLiteral("value"), value}};
}

// Written under a temporary name and renamed, so a crash or a full disk
// leaves the previous file whole; the reason when it could not be written.
QString saveJsonFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Comparing sizes catches a short write as well as a failed one. On an early return the
    // QSaveFile is destroyed uncommitted, which discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitSaveFile(file, bytes.size()))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return QString();
}

QString saveJsonObjectFile(const QString &path, const char *listKey, const QJsonArray &list)
{
    const QJsonObject root{{QStringLiteral("schemaVersion"), 1}, {QLatin1String(listKey), list}};
    return saveJsonFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// A line that does not parse becomes an empty object, so callers pick out theirs by trendId. The
// opened flag tells a file that could not be read from one without lines; pruneTrend() needs that
// to leave an unreadable file alone.
QList<QJsonObject> readJsonLines(const QString &path, bool *opened)
{
    QList<QJsonObject> objects;
    QFile file(path);
    *opened = file.open(QIODevice::ReadOnly);
    if (!*opened)
        return objects;
    while (!file.atEnd()) {
        // Trimming takes off the line end, so a blank line is seen as empty and skipped.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        objects.append(QJsonDocument::fromJson(line).object());
    }
    return objects;
}

} // namespace

AlarmRecord alarmRecordFromJson(const QJsonObject &o)
{
    AlarmRecord r;
    r.id = o.value(QLatin1String("id")).toString();
    r.message = o.value(QLatin1String("message")).toString();
    r.severity = o.value(QLatin1String("severity")).toString();
    r.state = o.value(QLatin1String("state")).toString();
    r.group = o.value(QLatin1String("group")).toString();
    r.ackUser = o.value(QLatin1String("ackUser")).toString();
    r.raiseMs = jsonTime(o, "raiseMs", "raisedMs");
    r.ackMs = jsonTime(o, "ackMs", "ackedMs");
    r.clearMs = jsonTime(o, "clearMs", "goneMs");
    return r;
}

QJsonObject alarmRecordToJson(const AlarmRecord &r)
{
    return QJsonObject{{QStringLiteral("id"), r.id},
                       {QStringLiteral("message"), r.message},
                       {QStringLiteral("severity"), r.severity},
                       {QStringLiteral("state"), r.state},
                       {QStringLiteral("group"), r.group},
                       {QStringLiteral("ackUser"), r.ackUser},
                       {QStringLiteral("raiseMs"), static_cast<double>(r.raiseMs)},
                       {QStringLiteral("ackMs"), static_cast<double>(r.ackMs)},
                       {QStringLiteral("clearMs"), static_cast<double>(r.clearMs)}};
}

QString csvField(const QString &text)
{
    // Text without a comma, quote or newline goes out as it is. Otherwise it is wrapped in quotes
    // and inner quotes are doubled: valve "A", shut becomes "valve ""A"", shut".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString alarmCsvRow(const AlarmRecord &r)
{
    return QStringList{QString::number(r.raiseMs), csvField(r.id), csvField(r.severity), csvField(r.state),
                       csvField(r.message), csvField(r.group), QString::number(r.ackMs), QString::number(r.clearMs)}
        .join(QLatin1Char(','));
}

QString formatHistoryTime(qint64 ms)
{
    // Zero stands for a time that has not come, such as an alarm not yet acknowledged, and shows
    // as nothing instead of 1970. Other times are shown in local time.
    if (ms <= 0)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void HistoryStore::setSqliteDisabledForTests(bool disabled)
{
    g_sqliteDisabled = disabled;
}

HistoryStore::HistoryStore()
    : connectionName(QStringLiteral("hmihist_%1").arg(QUuid::createUuid().toString(QUuid::Id128)))
{
}

HistoryStore::~HistoryStore()
{
    // close() may call recordingChanged, so whatever that callback uses must outlive the store.
    close();
}

QString HistoryStore::filePath(const char *name) const
{
    return QDir(folder).filePath(QLatin1String(name));
}

bool HistoryStore::open(const QString &path, QString *error)
{
    // Closing comes before the folder changes, so audit rows still waiting are written to the
    // folder they belong to.
    close();
    folder = path;
    // Audit, alarms and trends are the operators' record: nobody else reads them.
    QString problem;
    if (!makeOwnerOnlyFolder(folder, &problem))
        logWarn(QStringLiteral("history folder %1 not closed to others: %2").arg(folder, problem));
    const QString databasePath = QDir(folder).filePath(QStringLiteral("hmi.db"));
    if (openSqlite(databasePath, connectionName, error)) {
        // Both flags are set before the probe: writeFailed() starts the pauses that retryIfDue()
        // honours only on an open store, and the migration looks at usesSqlite to choose where its
        // rows go.
        isOpen = true;
        usesSqlite = true;
        logInfo(QStringLiteral("history sqlite %1").arg(databasePath));
        // A database that opens but takes no writes (a read-only folder, a full disk) is read, and tried again.
        QString problem;
        if (!probeWrite(connectionName, &problem))
            writeFailed(problem);
        else
            migrateAlarmJson(filePath("alarm_history.json"));
        return true;
    }
    usesSqlite = false;
    // The lists must be filled before anything is appended, because a later append rewrites the
    // whole file from them.
    loadJsonFiles();
    migrateAlarmJson(filePath("alarm_history.json"));
    isOpen = true;
    logWarn(QStringLiteral("history sqlite unavailable, using JSON files in %1").arg(folder));
    // The JSON files make the store usable and open() returns true, so the reason openSqlite()
    // left in error is taken back.
    if (error)
        error->clear();
    return true;
}

bool HistoryStore::openSqlite(const QString &path, const QString &name, QString *error)
{
    if (g_sqliteDisabled || !QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        if (error)
            *error = QStringLiteral("QSQLITE driver missing");
        return false;
    }
    // Made (or closed off) before SQLite opens it, whose journals take its mode.
    QFile database(path);
    QString problem;
    // Append creates a missing file but keeps the bytes of an existing one; WriteOnly alone would
    // truncate the database. SQLite takes an empty file for a new database.
    if (!openOwnerOnly(database, QIODevice::WriteOnly | QIODevice::Append, &problem))
        logWarn(QStringLiteral("history database %1 not closed to others: %2").arg(path, problem));
    database.close();
    {
        // The inner scope ends the handle and its queries before removeDatabase() below, since Qt
        // warns about a connection still in use and leaves it unusable to them.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        bool ok = db.open();
        if (!ok && error)
            *error = db.lastError().text();
        // The first statement that fails ends the setup, and its error text is the one reported.
        // Statements already run stay in effect.
        for (const char *statement : kSchema) {
            if (!ok)
                break;
            QSqlQuery query(db);
            if (!query.exec(QLatin1String(statement))) {
                if (error)
                    *error = query.lastError().text();
                ok = false;
            }
        }
        if (ok) {
            QSqlQuery info(db);
            // An audit_log made without the source column gets it here. Column 1 of each
            // table_info row is the column's name. insertAudit() and auditEntries() name source in
            // their SQL and would fail without it.
            if (info.exec(QStringLiteral("PRAGMA table_info(audit_log)"))) {
                bool hasSource = false;
                while (info.next())
                    hasSource = hasSource || info.value(1).toString() == QLatin1String("source");
                if (!hasSource)
                    QSqlQuery(db).exec(QStringLiteral("ALTER TABLE audit_log ADD COLUMN source TEXT"));
            }
            return true;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return false;
}

// A write that changes nothing: the database's own version number set to what it is.
bool HistoryStore::probeWrite(const QString &name, QString *error)
{
    // The false argument keeps Qt from opening a closed connection as a side effect. The second
    // statement is built while the query still stands on the row it read: a version of 3 is
    // written back as 3, which forces a real write without a change.
    QSqlQuery query(QSqlDatabase::database(name, false));
    const bool ok = query.exec(QStringLiteral("PRAGMA user_version")) && query.next()
                    && query.exec(QStringLiteral("PRAGMA user_version = %1").arg(query.value(0).toLongLong()));
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

// The database opened again. The old connection goes first: SQLite shares one
// file's locks and memory between the connections of a process, so a new one
// beside a connection opened read-only stays read-only too. When the new one
// takes no writes it still reads the rows written before; one that stands in
// for the JSON files replaces them only once it takes writes.
bool HistoryStore::reopenSqlite(QString *error)
{
    // Remembered now because it decides what a failure may undo: a store on SQLite keeps a
    // connection that can only read, while one on JSON files stays with those.
    const bool wasSqlite = usesSqlite;
    if (wasSqlite)
        removeConnection(connectionName);
    const QString name = QStringLiteral("hmihist_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    // When this fails after the old connection went, usesSqlite stays true and connectionName
    // names nothing, so queries come back empty until a later retry opens the file.
    // removeConnection() passes over the missing name.
    if (!openSqlite(filePath("hmi.db"), name, error))
        return false;
    const bool writable = probeWrite(name, error);
    if (!writable && !wasSqlite) {
        removeConnection(name);
        return false;
    }
    connectionName = name;
    usesSqlite = true;
    // The counts were taken through the earlier connection; trendRowCount() counts afresh when a
    // trend is next pruned.
    m_trendRows.clear();
    return writable;
}

// The handle lives in its own scope because a connection must have no handle left when it is
// removed. An unknown name is ignored, so closing a store that was never opened or closing twice
// does nothing here.
void HistoryStore::removeConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void HistoryStore::close()
{
    // This must come first, as it needs the connection, the folder and the rows that the lines
    // below clear.
    writeKeptRowsBeforeClosing();
    removeConnection(connectionName);
    isOpen = false;
    usesSqlite = false;
    alarms.clear();
    auditLog.clear();
    m_trendRows.clear();
    m_unwrittenAudit.clear();
    m_droppedAudit = 0;
    if (!m_notRecording.isEmpty()) {
        // Emptied before the callback, so a listener that asks finds the new state.
        m_notRecording.clear();
        if (recordingChanged)
            recordingChanged();
    }
}

void HistoryStore::writeFailed(const QString &reason)
{
    // Restarted on every failure, so the pause runs from the latest attempt and not from the
    // first.
    m_sinceFailure.start();
    // An empty m_notRecording means that the store records, so a failure without a reason still
    // needs some text.
    const QString why = reason.isEmpty() ? QStringLiteral("a write failed") : reason;
    if (!m_notRecording.isEmpty()) {
        // The pause doubles up to lastMs: with firstMs 1000 and lastMs 5000 it runs 1000, 2000,
        // 4000, 5000, 5000. Repeated failures are logged at most once per logEveryMs and do not
        // call recordingChanged again; m_notRecording keeps the first reason.
        m_retryMs = qMin(2 * m_retryMs, retryPauses.lastMs);
        ++m_failedRetries;
        if (m_sinceRetryLogged.hasExpired(retryPauses.logEveryMs)) {
            m_sinceRetryLogged.start();
            logWarn(QStringLiteral("history still not recorded in %1 after %2 attempts, next in %3 ms: %4")
                        .arg(folder)
                        .arg(m_failedRetries)
                        .arg(m_retryMs)
                        .arg(why));
        }
        return;
    }
    // At least 1, because doubling a pause of 0 would leave it at 0 and try again on nearly every
    // append.
    m_retryMs = qMax(1, retryPauses.firstMs);
    m_failedRetries = 0;
    m_sinceRetryLogged.start();
    m_notRecording = why;
    logError(QStringLiteral("history not recorded in %1: %2").arg(folder, m_notRecording));
    if (recordingChanged)
        recordingChanged();
}

void HistoryStore::writeSucceeded()
{
    if (m_notRecording.isEmpty())
        return;
    m_notRecording.clear();
    // The log tells how many audit rows fell out of the bounded waiting list during the outage;
    // the count then starts again for the next one.
    logInfo(QStringLiteral("history recorded again in %1%2")
                .arg(folder,
                     m_droppedAudit > 0 ? QStringLiteral(", %1 audit rows were lost").arg(m_droppedAudit) : QString()));
    m_droppedAudit = 0;
    if (recordingChanged)
        recordingChanged();
}

// More than a question: it may reopen the database, write the waiting audit rows and turn
// usesSqlite on. Code that depends on usesSqlite should read it after this call.
bool HistoryStore::takesWrites()
{
    retryIfDue();
    return recording();
}

void HistoryStore::retryIfDue()
{
    // The pause keeps a burst of appends from reopening the database each time. While the store
    // records, or before it is opened, this does nothing.
    if (!recording() && isOpen && m_sinceFailure.hasExpired(m_retryMs))
        retryNow();
}

void HistoryStore::retryNow()
{
    QString problem;
    // The JSON files stand in for a database that could not be opened at the start: it is tried first.
    if (reopenSqlite(&problem)) {
        // Oldest first, and a row leaves the list only once it is inserted. If the third of five
        // fails, two are written and three wait in order for the next attempt.
        while (!m_unwrittenAudit.isEmpty() && insertAudit(m_unwrittenAudit.first(), &problem))
            m_unwrittenAudit.removeFirst();
        // Recording resumes only when no row waits, so a new row cannot get ahead of older ones.
        // Otherwise control falls to writeFailed() with the insert's error.
        if (m_unwrittenAudit.isEmpty()) {
            applyAuditRetention();
            writeSucceeded();
            return;
        }
    } else if (!usesSqlite) {
        // Still on JSON files: the lists in memory hold the rows that missed the disk, so writing
        // both files whole records them and the waiting list can be emptied. Both must succeed, or
        // the rows wait on.
        problem = writeAuditFile();
        if (problem.isEmpty())
            problem = writeAlarmFile();
        if (problem.isEmpty()) {
            m_unwrittenAudit.clear();
            writeSucceeded();
            return;
        }
    }
    writeFailed(problem);
}

void HistoryStore::writeKeptRowsBeforeClosing()
{
    if (!isOpen || recording() || m_unwrittenAudit.isEmpty())
        return;
    // A last attempt that does not wait for the pause to run out, since the rows are lost once
    // close() clears the list.
    retryNow();
    if (recording())
        return;
    // The number takes in the rows dropped earlier for want of room as well as those still
    // waiting.
    logError(QStringLiteral("history closed in %1 with %2 audit rows not written: %3")
                 .arg(folder)
                 .arg(m_unwrittenAudit.size() + m_droppedAudit)
                 .arg(m_notRecording));
}

void HistoryStore::keepUnwritten(const AuditEntry &entry)
{
    // Bounded as the trail itself is: past it the oldest unwritten rows go, and are counted.
    m_unwrittenAudit.append(entry);
    if (m_unwrittenAudit.size() > auditCapacity) {
        m_unwrittenAudit.removeFirst();
        ++m_droppedAudit;
    }
}

// Reports failure without touching the recording state, because the callers differ: appendAudit()
// keeps the row and starts the pauses, while retryNow() stops its loop and lets the pause grow.
bool HistoryStore::insertAudit(const AuditEntry &e, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    query.prepare(QStringLiteral("INSERT INTO audit_log(ts_ms,user_id,level,action,target,detail,channel,source) "
                                 "VALUES(?,?,?,?,?,?,?,?)"));
    // The values are bound by position, so this list must follow the column order in the statement
    // above.
    for (const QVariant &v : {QVariant(e.tsMs), QVariant(e.userId), QVariant(e.level), QVariant(e.action),
                              QVariant(e.target), QVariant(e.detail), QVariant(e.channel), QVariant(e.source)})
        query.addBindValue(v);
    if (query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

// A missing file, or one that does not parse, leaves its list empty and is not reported.
void HistoryStore::loadJsonFiles()
{
    alarms.clear();
    auditLog.clear();
    QFile alarmFile(filePath("alarm_history.json"));
    if (alarmFile.open(QIODevice::ReadOnly)) {
        const QJsonArray list = QJsonDocument::fromJson(alarmFile.readAll()).object().value(QLatin1String("history")).toArray();
        for (const QJsonValue &v : list)
            alarms.append(alarmRecordFromJson(v.toObject()));
    }
    QFile auditFile(filePath("audit.json"));
    if (auditFile.open(QIODevice::ReadOnly)) {
        const QJsonArray list = QJsonDocument::fromJson(auditFile.readAll()).object().value(QLatin1String("events")).toArray();
        for (const QJsonValue &v : list)
            auditLog.append(auditFromJson(v.toObject()));
    }
}

void HistoryStore::migrateAlarmJson(const QString &path)
{
    if (!QFile::exists(path))
        return;
    // Rows are taken over only into an empty history. The JSON file stays where it is, so without
    // this test every start would import it again.
    bool empty = alarms.isEmpty();
    if (usesSqlite) {
        QSqlQuery count(QSqlDatabase::database(connectionName, false));
        empty = !(count.exec(QStringLiteral("SELECT COUNT(1) FROM alarm_history")) && count.next()
                  && count.value(0).toLongLong() > 0);
    }
    if (!empty)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("history")).toArray();
    // Going through appendAlarm() gives the rows ascending keys in file order and applies
    // retention as they come: with a capacity of 500, a file of 600 leaves the last 500.
    for (const QJsonValue &v : list)
        appendAlarm(alarmRecordFromJson(v.toObject()));
    if (!list.isEmpty())
        logInfo(QStringLiteral("migrated %1 alarm history rows").arg(list.size()));
}

void HistoryStore::applyAlarmRetention()
{
    if (usesSqlite) {
        // Counts rows and not key values, so gaps in pk do not matter: with a capacity of 3 and
        // keys 2, 5, 6, 9, key 2 goes.
        QSqlQuery query(QSqlDatabase::database(connectionName, false));
        query.prepare(QStringLiteral(
            "DELETE FROM alarm_history WHERE pk NOT IN (SELECT pk FROM alarm_history ORDER BY pk DESC LIMIT ?)"));
        query.addBindValue(alarmCapacity);
        query.exec();
        return;
    }
    if (alarms.size() > alarmCapacity)
        alarms.remove(0, alarms.size() - alarmCapacity);
}

void HistoryStore::applyAuditRetention()
{
    if (usesSqlite) {
        // Works on key values, so it need not sort or count: with a highest key of 5000 and a
        // capacity of 3600, keys up to 1400 go. Where keys have gaps, fewer rows than the capacity
        // remain.
        QSqlQuery query(QSqlDatabase::database(connectionName, false));
        query.prepare(QStringLiteral("DELETE FROM audit_log WHERE pk <= (SELECT MAX(pk) FROM audit_log) - ?"));
        query.addBindValue(auditCapacity);
        query.exec();
    }
    // Done with SQLite too, because entries stay in this list when persistAudit is off.
    if (auditLog.size() > auditCapacity)
        auditLog.remove(0, auditLog.size() - auditCapacity);
}

QString HistoryStore::writeAlarmFile() const
{
    // A store that was never given a folder has nowhere to write. The empty string means no
    // problem to the callers, so this does not count as a failure.
    if (!isOpen && folder.isEmpty())
        return QString();
    QJsonArray list;
    for (const AlarmRecord &r : alarms)
        list.append(alarmRecordToJson(r));
    return saveJsonObjectFile(filePath("alarm_history.json"), "history", list);
}

QString HistoryStore::writeAuditFile() const
{
    if (!isOpen && folder.isEmpty())
        return QString();
    QJsonArray list;
    for (const AuditEntry &e : auditLog)
        list.append(auditEntryToJson(e));
    return saveJsonObjectFile(filePath("audit.json"), "events", list);
}

void HistoryStore::appendAlarm(const AlarmRecord &r)
{
    // On JSON files the alarm enters the list whatever becomes of the file, and a later whole
    // write takes it along. With SQLite there is no such list: an alarm that comes while writes
    // fail is not kept.
    if (!usesSqlite) {
        alarms.append(r);
        applyAlarmRetention();
        if (takesWrites()) {
            const QString problem = writeAlarmFile();
            if (!problem.isEmpty())
                writeFailed(problem);
        }
        return;
    }
    if (!takesWrites())
        return;
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    query.prepare(QStringLiteral("INSERT INTO alarm_history(id,message,severity,state,grp,raise_ms,ack_ms,clear_ms,"
                                 "ack_user) VALUES(?,?,?,?,?,?,?,?,?)"));
    for (const QVariant &v : {QVariant(r.id), QVariant(r.message), QVariant(r.severity), QVariant(r.state),
                              QVariant(r.group), QVariant(r.raiseMs), QVariant(r.ackMs), QVariant(r.clearMs),
                              QVariant(r.ackUser)})
        query.addBindValue(v);
    if (!query.exec()) {
        writeFailed(QStringLiteral("alarm insert: %1").arg(query.lastError().text()));
        return;
    }
    // Run after the insert, so the new row counts toward the capacity and the oldest one makes
    // room for it.
    applyAlarmRetention();
}

void HistoryStore::appendAudit(const AuditEntry &e)
{
    if (persistAudit && usesSqlite) {
        QString problem;
        // A retry that is due runs in here and writes the waiting rows first, so the trail stays
        // in the order of arrival. If it fails, this entry joins them.
        if (!takesWrites()) {
            keepUnwritten(e);
            return;
        }
        if (!insertAudit(e, &problem)) {
            keepUnwritten(e);
            writeFailed(QStringLiteral("audit insert: %1").arg(problem));
            return;
        }
        applyAuditRetention();
        return;
    }
    auditLog.append(e);
    applyAuditRetention();
    if (!persistAudit)
        return;
    // The trail in memory holds the row; the next whole write of the file takes it along.
    const QString problem = takesWrites() ? writeAuditFile() : QStringLiteral("not recording");
    if (!problem.isEmpty()) {
        // Kept although the list in memory has it too: if a later retry manages to open the
        // database, retryNow() inserts only the rows waiting here.
        keepUnwritten(e);
        // While the store is already not recording, nothing new was tried for this row. Reporting
        // it would restart and double the pause with each append, and a busy trail could put the
        // retry off again and again.
        if (recording())
            writeFailed(problem);
    }
}

void HistoryStore::appendTrendSample(const QString &trendId, const QString &tagId, qint64 tsMs, double value)
{
    // A tick of one sample without retention, so nothing is pruned.
    appendTrendTick({TrendSample{trendId, tagId, tsMs, value}}, {});
}

QString HistoryStore::appendTrendLines(const QVector<TrendSample> &samples) const
{
    // All samples go into one buffer and one write. Compact JSON has no line breaks, so each
    // object takes exactly one line, as readJsonLines() expects. Samples without a trend or tag
    // are skipped.
    QByteArray lines;
    for (const TrendSample &s : samples) {
        if (!s.trendId.isEmpty() && !s.tagId.isEmpty())
            lines += QJsonDocument(sampleToJson(s.trendId, s.tagId, s.tsMs, s.value)).toJson(QJsonDocument::Compact) + '\n';
    }
    if (lines.isEmpty())
        return QString();
    QFile file(filePath("trends.jsonl"));
    // QFile buffers what it is given, so a full disk may show only at the flush.
    if (!file.open(QIODevice::Append) || file.write(lines) != lines.size() || !file.flush())
        return QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
    return QString();
}

void HistoryStore::appendTrendTick(const QVector<TrendSample> &samples, const QVector<TrendRetention> &retention)
{
    // While the store takes no writes a tick's samples are not kept: trends are sampled again.
    if (!takesWrites())
        return;
    // Read after takesWrites(), whose retry may just have moved the store from the JSON files to
    // the database.
    if (!usesSqlite) {
        const QString problem = appendTrendLines(samples);
        if (!problem.isEmpty()) {
            writeFailed(problem);
            return;
        }
        for (const TrendRetention &r : retention)
            pruneTrend(r.trendId, r.keep);
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // One transaction makes the tick's inserts and prunes a single commit, so they stand or fall
    // together. If none could be started, each statement commits by itself and there is nothing to
    // roll back.
    const bool transaction = db.transaction();
    QSqlQuery insert(db);
    // Prepared once and bound anew for each sample, so the statement is parsed once per tick.
    insert.prepare(QStringLiteral("INSERT INTO trend_samples(trend_id,tag_id,ts_ms,value) VALUES(?,?,?,?)"));
    for (const TrendSample &s : samples) {
        if (s.trendId.isEmpty() || s.tagId.isEmpty())
            continue;
        insert.bindValue(0, s.trendId);
        insert.bindValue(1, s.tagId);
        insert.bindValue(2, s.tsMs);
        insert.bindValue(3, s.value);
        if (!insert.exec()) {
            const QString problem = QStringLiteral("trend insert: %1").arg(insert.lastError().text());
            if (transaction)
                db.rollback();
            // Counts raised for earlier samples of this tick may describe rows the rollback took
            // away, so all are dropped and counted again when needed.
            m_trendRows.clear();
            writeFailed(problem);
            return;
        }
        // Only a count already known is raised. For other trends trendRowCount() counts the table
        // later, with this row in it; adding an entry here would start it at the wrong number.
        const auto rows = m_trendRows.find(s.trendId);
        if (rows != m_trendRows.end())
            ++*rows;
    }
    // After the inserts, so the counts include the new rows, and still inside the transaction.
    for (const TrendRetention &r : retention)
        pruneTrend(r.trendId, r.keep);
    if (transaction && !db.commit()) {
        const QString problem = QStringLiteral("trend insert: %1").arg(db.lastError().text());
        db.rollback();
        m_trendRows.clear();
        writeFailed(problem);
    }
}

// The first call for a trend counts its rows and caches the result, which the inserts and prunes
// then keep up to date. Whatever else changes trend_samples must adjust or drop the entry. A
// failed count gives -1 and is not cached; pruneTrend() then deletes nothing.
qint64 HistoryStore::trendRowCount(const QString &trendId)
{
    const auto known = m_trendRows.constFind(trendId);
    if (known != m_trendRows.constEnd())
        return *known;
    QSqlQuery count(QSqlDatabase::database(connectionName, false));
    count.prepare(QStringLiteral("SELECT COUNT(1) FROM trend_samples WHERE trend_id=?"));
    count.addBindValue(trendId);
    if (!count.exec() || !count.next())
        return -1;
    const qint64 rows = count.value(0).toLongLong();
    m_trendRows.insert(trendId, rows);
    return rows;
}

void HistoryStore::pruneTrend(const QString &trendId, int keep)
{
    // A keep of zero or less falls back to this default and does not empty the trend.
    if (keep < 1)
        keep = 86400;
    if (usesSqlite) {
        // Only the oldest surplus goes, so a prune costs what it deletes, not the trend's length.
        const qint64 rows = trendRowCount(trendId);
        if (rows <= keep)
            return;
        // Oldest goes by sample time, with pk deciding between equal times. With 1005 rows and a
        // keep of 1000, five are deleted and the cached count becomes 1000. If the delete fails,
        // the count is forgotten and taken again next time.
        QSqlQuery query(QSqlDatabase::database(connectionName, false));
        query.prepare(QStringLiteral("DELETE FROM trend_samples WHERE pk IN (SELECT pk FROM trend_samples WHERE "
                                     "trend_id=? ORDER BY ts_ms ASC, pk ASC LIMIT ?)"));
        query.addBindValue(trendId);
        query.addBindValue(rows - keep);
        if (query.exec())
            m_trendRows[trendId] = rows - query.numRowsAffected();
        else
            m_trendRows.remove(trendId);
        return;
    }
    bool opened = false;
    const QList<QJsonObject> lines = readJsonLines(filePath("trends.jsonl"), &opened);
    if (!opened)
        return;
    // The file holds all trends together, so the others are copied through and this one's lines
    // are set aside. They are written back behind the others, in their own order.
    QList<QJsonObject> own;
    QByteArray bytes;
    for (const QJsonObject &o : lines) {
        if (o.value(QLatin1String("trendId")).toString() == trendId)
            own.append(o);
        else
            bytes += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    }
    // The lines were appended as samples came, so the front holds the earliest written. Age goes
    // by place in the file here, not by tsMs.
    while (own.size() > keep)
        own.removeFirst();
    for (const QJsonObject &o : qAsConst(own))
        bytes += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    // The whole file is replaced on each call, even when no line was surplus, so the cost grows
    // with all trends together.
    const QString problem = saveJsonFile(filePath("trends.jsonl"), bytes);
    if (!problem.isEmpty())
        writeFailed(problem);
}

void HistoryStore::setAlarmCapacity(int n)
{
    // Zero or less selects the default of 500 and does not mean unlimited.
    alarmCapacity = n > 0 ? n : 500;
    applyAlarmRetention();
    // A smaller capacity should shrink the file at once; with SQLite the delete has already done
    // so. While the store is not recording, the write is left to the next retry.
    if (!usesSqlite && recording()) {
        const QString problem = writeAlarmFile();
        if (!problem.isEmpty())
            writeFailed(problem);
    }
}

void HistoryStore::setAuditCapacity(int n)
{
    // The same bound limits the audit rows that wait for a failed disk; keepUnwritten() applies it
    // when the next one is added.
    auditCapacity = n > 0 ? n : 3600;
    applyAuditRetention();
    if (!usesSqlite && recording()) {
        const QString problem = writeAuditFile();
        if (!problem.isEmpty())
            writeFailed(problem);
    }
}

QVector<AlarmRecord> HistoryStore::alarmHistory(const QString &severities, const QString &group, int limit) const
{
    const QSet<QString> wanted = severitySet(severities);
    QVector<AlarmRecord> result;
    // Returns whether to go on, not whether the record was taken. A record the filters reject does
    // not use up the limit: with a limit of 2 the walk stops right after the second match.
    const auto take = [&](const AlarmRecord &r) {
        if (!wanted.isEmpty() && !wanted.contains(r.severity.toLower()))
            return true;
        if (!group.isEmpty() && group.compare(r.group, Qt::CaseInsensitive) != 0)
            return true;
        result.append(r);
        return limit <= 0 || result.size() < limit;
    };
    if (usesSqlite) {
        QSqlQuery query(QSqlDatabase::database(connectionName, false));
        // The values below are read by position, so the column list and the indexes must change
        // together.
        if (!query.exec(QStringLiteral("SELECT id,message,severity,state,grp,raise_ms,ack_ms,clear_ms,ack_user FROM "
                                       "alarm_history ORDER BY pk DESC")))
            return result;
        while (query.next()) {
            AlarmRecord r;
            r.id = query.value(0).toString();
            r.message = query.value(1).toString();
            r.severity = query.value(2).toString();
            r.state = query.value(3).toString();
            r.group = query.value(4).toString();
            r.raiseMs = query.value(5).toLongLong();
            r.ackMs = query.value(6).toLongLong();
            r.clearMs = query.value(7).toLongLong();
            r.ackUser = query.value(8).toString();
            if (!take(r))
                break;
        }
        return result;
    }
    // New alarms stand at the end of the list, so walking it backwards gives the newest first, as
    // the descending pk does above.
    for (int i = alarms.size() - 1; i >= 0; --i) {
        if (!take(alarms.at(i)))
            break;
    }
    return result;
}

QVector<AuditEntry> HistoryStore::auditEntries(qint64 fromMs, qint64 toMs, const QString &user, int limit) const
{
    QVector<AuditEntry> result;
    const auto take = [&](const AuditEntry &e) {
        // The user must match exactly, case included, unlike the alarm group. An empty user takes
        // everyone's entries.
        if (!withinBounds(e.tsMs, fromMs, toMs) || (!user.isEmpty() && user != e.userId))
            return true;
        result.append(e);
        return limit <= 0 || result.size() < limit;
    };
    // With persistAudit off the entries live only in memory, so the list is read even when the
    // database is open.
    if (usesSqlite && persistAudit) {
        QSqlQuery query(QSqlDatabase::database(connectionName, false));
        if (!query.exec(QStringLiteral("SELECT ts_ms,user_id,level,action,target,detail,channel,source FROM audit_log "
                                       "ORDER BY pk DESC")))
            return result;
        while (query.next()) {
            AuditEntry e;
            e.tsMs = query.value(0).toLongLong();
            e.userId = query.value(1).toString();
            e.level = query.value(2).toInt();
            e.action = query.value(3).toString();
            e.target = query.value(4).toString();
            e.detail = query.value(5).toString();
            e.channel = query.value(6).toString();
            e.source = query.value(7).toString();
            if (!take(e))
                break;
        }
        return result;
    }
    for (int i = auditLog.size() - 1; i >= 0; --i) {
        if (!take(auditLog.at(i)))
            break;
    }
    return result;
}

QVector<TrendSample> HistoryStore::trendSamples(const QString &trendId, qint64 fromMs, qint64 toMs) const
{
    QVector<TrendSample> result;
    if (usesSqlite) {
        QString sql = QStringLiteral("SELECT trend_id,tag_id,ts_ms,value FROM trend_samples WHERE trend_id=?");
        // An open bound adds no condition. From 0 to 2000 the statement has two placeholders, the
        // trend and the upper bound, so the binds below must repeat these tests in the same order.
        if (fromMs > 0)
            sql += QStringLiteral(" AND ts_ms>=?");
        if (toMs > 0)
            sql += QStringLiteral(" AND ts_ms<=?");
        sql += QStringLiteral(" ORDER BY ts_ms ASC");
        QSqlQuery query(QSqlDatabase::database(connectionName, false));
        query.prepare(sql);
        query.addBindValue(trendId);
        if (fromMs > 0)
            query.addBindValue(fromMs);
        if (toMs > 0)
            query.addBindValue(toMs);
        if (!query.exec())
            return result;
        while (query.next())
            result.append(TrendSample{query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong(),
                                      query.value(3).toDouble()});
        return result;
    }
    bool opened = false;
    // Samples come in file order here, not sorted by time as from the database. A file that cannot
    // be opened gives none, so the flag needs no look.
    for (const QJsonObject &o : readJsonLines(filePath("trends.jsonl"), &opened)) {
        if (o.value(QLatin1String("trendId")).toString() != trendId)
            continue;
        const qint64 ts = static_cast<qint64>(o.value(QLatin1String("tsMs")).toDouble());
        if (withinBounds(ts, fromMs, toMs))
            result.append(TrendSample{trendId, o.value(QLatin1String("tagId")).toString(), ts,
                                      o.value(QLatin1String("value")).toDouble()});
    }
    return result;
}

QString HistoryStore::exportAlarmsCsv(qint64 fromMs, qint64 toMs) const
{
    QString csv = QLatin1String(kAlarmCsvHeader);
    const QVector<AlarmRecord> records = alarmHistory(QString(), QString(), 100000);
    // The records come newest first and are written backwards, so the file reads from oldest to
    // newest. The limit of 100000 was applied before the time bounds, which are tested against the
    // raise time here.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if ((fromMs < 1 || it->raiseMs >= fromMs) && (toMs < 1 || it->raiseMs <= toMs))
            csv += alarmCsvRow(*it) + QLatin1Char('\n');
    }
    return csv;
}

QString HistoryStore::exportAuditCsv(qint64 fromMs, qint64 toMs) const
{
    QString csv = QStringLiteral("ts,user,level,action,target,detail,channel,source\n");
    // Here the bounds are applied inside auditEntries(), so the limit counts matching entries and,
    // past it, the oldest ones are left out.
    const QVector<AuditEntry> entries = auditEntries(fromMs, toMs, QString(), 100000);
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        csv += QStringList{QString::number(it->tsMs), csvField(it->userId), QString::number(it->level),
                           csvField(it->action), csvField(it->target), csvField(it->detail), csvField(it->channel),
                           csvField(it->source)}
                   .join(QLatin1Char(','))
               + QLatin1Char('\n');
    }
    return csv;
}

QString HistoryStore::exportTrendCsv(const QString &trendId, qint64 fromMs, qint64 toMs,
                                     const std::function<QString(const TrendSample &)> &secretText) const
{
    QString csv = QStringLiteral("ts,tag,value\n");
    for (const TrendSample &s : trendSamples(trendId, fromMs, toMs)) {
        // A null string means that the value may be shown, which is also the case without a
        // callback. Any other string, even an empty one, replaces the number. Shown numbers carry
        // up to 12 significant digits, so 0.30000000000000004 is written as 0.3.
        const QString secret = secretText ? secretText(s) : QString();
        csv += QStringLiteral("%1,%2,%3\n")
                   .arg(s.tsMs)
                   .arg(csvField(s.tagId))
                   .arg(secret.isNull() ? QString::number(s.value, 'g', 12) : csvField(secret));
    }
    return csv;
}

} // namespace Hmi
