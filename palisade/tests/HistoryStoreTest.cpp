/*
 * Exercises the history store from the outside: alarms, audit rows and trend samples go in through
 * its methods, and the results are read back through a second store, the files on disk or Debian's
 * sqlite3 tool. The same behaviour is checked with the SQLite driver and with the JSON files,
 * chosen by a process-wide switch that has to be set before a store is opened. Faults come from
 * read-only folders, a full disk and a killed process. Two of the tests are child programs: they
 * skip themselves unless an environment variable names their folder, and other tests start this
 * same binary with a filter to run them.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/history/HistoryStore.h>
#include <palisade/history/TrendSampler.h>
#include <palisade/shell/PackIndex.h>
#include <palisade/tagbus/TagBus.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <foundation/files/tests/FileFaults.h>

#include <MissingPeer.h>
#include <OtherAccount.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using Hmi::AlarmRecord;
using Hmi::AuditEntry;
using Hmi::HistoryStore;

namespace {

// The answer of Debian's sqlite3 tool, one line per row.
QString sqlite(const QString &db, const QString &sql)
{
    // Trimming makes a statement without rows answer an empty string, which compares equal to
    // QString(). SQL errors go to the tool's standard error, so they read as an empty answer here
    // too.
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {db, sql});
    // A tool that cannot be started also ends up here, and the marker text equals none of the
    // answers the tests expect.
    if (!tool.waitForFinished(30000))
        return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Builds an active alarm whose acknowledge and clear times keep their defaults, which is why the
// CSV rows further down end in "0,0".
AlarmRecord alarm(const char *id, qint64 raiseMs, const char *severity = "high", const char *group = "G")
{
    AlarmRecord r;
    r.id = QLatin1String(id);
    r.message = QStringLiteral("m ") + r.id;
    r.severity = QLatin1String(severity);
    r.state = QStringLiteral("active");
    r.group = QLatin1String(group);
    r.raiseMs = raiseMs;
    return r;
}

// The source field is left unset, so a stored row ends in an empty column, as in "anna|login|".
AuditEntry entry(qint64 ts, const char *user, const char *action, const QString &detail = QString())
{
    AuditEntry e;
    e.tsMs = ts;
    e.userId = QLatin1String(user);
    e.level = 2;
    e.action = QLatin1String(action);
    e.target = QStringLiteral("t");
    e.detail = detail;
    e.channel = QStringLiteral("local");
    return e;
}

// With 250 pens in each of 4 trends, one tick is 1000 samples, the number the crash test counts
// per timestamp.
constexpr int kTickTrends = 4;
constexpr int kTickPens = 250;

// Persisted trends whose pens are tags of their own: one tick writes kTickTrends x kTickPens samples.
Hmi::PackIndex persistedTrends()
{
    // Tags run from t0_p0 to t3_p249. As no two trends share a tag, the sample count of a tick is
    // a plain product with nothing merged.
    Hmi::PackIndex pack;
    for (int t = 0; t < kTickTrends; ++t) {
        Hmi::TrendDef trend;
        trend.id = QStringLiteral("trend%1").arg(t);
        // TickWriter advances its time by the same 1000 ms per step.
        trend.intervalMs = 1000;
        trend.persist = true;
        for (int p = 0; p < kTickPens; ++p)
            trend.pens.append(Hmi::TrendPen{QStringLiteral("t%1_p%2").arg(t).arg(p), QString()});
        pack.trends.append(trend);
    }
    return pack;
}

// Holds the switch off for a scope. The destructor turns SQLite back on even when a failed ASSERT
// leaves the test early, so tests that run later in the process are not affected. Declare it
// before the store: locals are destroyed in reverse, so the store then goes first.
class SqliteOff
{
public:
    SqliteOff() { HistoryStore::setSqliteDisabledForTests(true); }
    ~SqliteOff() { HistoryStore::setSqliteDisabledForTests(false); }
};

// The permission bits of a file or folder.
int modeOf(const QString &path)
{
    // The mask drops the file type and the set-id and sticky bits, so a plain 0600 or 0700 can be
    // compared. A path that cannot be examined gives -1, which equals no mode.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// Takes one data folder through several opens. The steps build on each other: each count read by
// the sqlite3 tool includes what the earlier steps left in the same database.
TEST(HistoryStore, DatabaseSchemaAndMigrations)
{
    LogSandbox box;
    const QString data = box.path(QStringLiteral("pack/data"));
    const QString db = data + QStringLiteral("/hmi.db");
    // The sqlite3 tool creates a missing database file but not the folder it belongs in.
    QDir().mkpath(data);
    // An audit table of an earlier version, without "source".
    EXPECT_EQ(sqlite(db, QStringLiteral("CREATE TABLE audit_log ( pk INTEGER PRIMARY KEY AUTOINCREMENT, ts_ms INTEGER, "
                                        "user_id TEXT, level INTEGER, action TEXT, target TEXT, detail TEXT, channel TEXT)")),
              QString());
    QJsonArray history;
    for (int i = 1; i <= 4; ++i)
        history.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i)}, {"raisedMs", 100 * i}, {"ackedMs", 150 * i},
                                   {"goneMs", 200 * i}, {"raiseMs", i == 4 ? 999 : QJsonValue()}});
    // raiseMs null for the first three: the old key counts only when the new one is absent.
    for (int i = 0; i < 3; ++i) {
        // at() hands out a copy, so the object without the key has to be put back with replace().
        // a4 keeps both keys, raisedMs 400 and raiseMs 999, and the query below expects 999.
        QJsonObject o = history.at(i).toObject();
        o.remove(QStringLiteral("raiseMs"));
        history.replace(i, o);
    }
    writeText(data + QStringLiteral("/alarm_history.json"),
              QJsonDocument(QJsonObject{{"history", history}}).toJson(QJsonDocument::Compact));

    HistoryStore store;
    // The capacity is set before open() because the migration runs inside open(). With 3 places
    // for 4 rows the log still counts 4 migrated rows, while the table keeps a2, a3 and a4.
    store.setAlarmCapacity(3);
    ASSERT_TRUE(store.open(data));
    EXPECT_TRUE(store.usesSqlite);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("history sqlite %1").arg(db)));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("migrated 4 alarm history rows")));
    // The journal mode is stored in the database file itself, so a separate process such as the
    // tool sees what the store chose.
    EXPECT_EQ(sqlite(db, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name='idx_trend'")),
              QStringLiteral("idx_trend"));
    // The old audit table was created by hand without this column, so its presence shows that
    // open() extended the existing table.
    EXPECT_TRUE(sqlite(db, QStringLiteral("SELECT name FROM pragma_table_info('audit_log')")).contains(QStringLiteral("source")));
    // The newest three of the four, with the old keys read as the new times.
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT id,raise_ms,ack_ms,clear_ms FROM alarm_history ORDER BY pk")),
              QStringLiteral("a2|200|300|400\na3|300|450|600\na4|999|600|800"));
    // The JSON file stays on disk after the migration, so a second open meets it again. The count
    // has to remain 3: importing the rows once more would add duplicates.
    store.close();
    ASSERT_TRUE(store.open(data));
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT COUNT(*) FROM alarm_history")), QStringLiteral("3"));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/alarm_history.json")));

    // Capacities that are not positive take the defaults.
    store.setAlarmCapacity(0);
    store.setAuditCapacity(-5);
    EXPECT_EQ(store.alarmCapacity, 500);
    EXPECT_EQ(store.auditCapacity, 3600);

    // Without persistAudit the trail is memory only and gone at the next open.
    store.appendAudit(entry(10, "anna", "login"));
    // Zero times, an empty user and a zero at the end put no restriction on the query, so it
    // returns the whole trail.
    EXPECT_EQ(store.auditEntries(0, 0, QString(), 0).size(), 1);
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT COUNT(*) FROM audit_log")), QStringLiteral("0"));
    // The store is opened again without a close in between, which drops the row that was held in
    // memory.
    ASSERT_TRUE(store.open(data));
    EXPECT_TRUE(store.auditEntries(0, 0, QString(), 0).isEmpty());
    store.persistAudit = true;
    store.appendAudit(entry(11, "anna", "login"));
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT user_id,action,source FROM audit_log")), QStringLiteral("anna|login|"));

    // Trend samples: nothing without ids; a prune keeps the newest.
    store.appendTrendSample(QString(), QStringLiteral("x"), 1, 1);
    store.appendTrendSample(QStringLiteral("t"), QString(), 1, 1);
    for (int i = 1; i <= 5; ++i)
        store.appendTrendSample(QStringLiteral("t"), QStringLiteral("x"), i, i * 1.5);
    // Samples 1 to 5 were written and two are to stay, so 1, 2 and 3 go.
    store.pruneTrend(QStringLiteral("t"), 2);
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT ts_ms FROM trend_samples ORDER BY ts_ms")), QStringLiteral("4\n5"));
    // A count of zero removes nothing: it does not mean "keep none", and both samples are still
    // there.
    store.pruneTrend(QStringLiteral("t"), 0);
    EXPECT_EQ(store.trendSamples(QStringLiteral("t"), 0, 0).size(), 2);
}

// The history of a pack is its owner's alone: another account of this machine
// reads none of it, also where an earlier version left it open; nothing is lost.
TEST(HistoryStore, OnlyItsOwnerReadsTheHistory)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    LogSandbox box;
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther;
    // Reading a file needs search permission on each folder above it, so the folder above the pack
    // is opened up as well. Otherwise a refusal later on could come from that folder rather than
    // from the modes the store sets.
    const QString pack = box.path(QStringLiteral("pack"));
    const QString data = pack + QStringLiteral("/data");
    const QString db = data + QStringLiteral("/hmi.db");
    QDir().mkpath(data);
    for (const QString &folder : {QFileInfo(pack).path(), pack, data})
        ASSERT_TRUE(QFile::setPermissions(folder, readable));
    // This table has nothing to do with the store. Finding its row again at the end shows that
    // tightening the permissions kept the existing database instead of replacing it.
    EXPECT_EQ(sqlite(db, QStringLiteral("CREATE TABLE kept (v TEXT); INSERT INTO kept VALUES ('earlier')")), QString());
    ASSERT_TRUE(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther));
    // The control for the checks below: the other account can read the database before the store
    // opens it, so an empty output afterwards comes from the change of modes.
    ASSERT_FALSE(other.run(QStringLiteral("/bin/cat"), {db}).isEmpty());

    HistoryStore store;
    ASSERT_TRUE(store.open(data));
    ASSERT_TRUE(store.usesSqlite);
    store.persistAudit = true;
    store.appendAudit(entry(11, "anna", "login"));
    EXPECT_EQ(modeOf(data), 0700);
    EXPECT_EQ(modeOf(db), 0600);
    // In write-ahead mode a committed row first goes to the "-wal" file, so that file holds
    // history as well and has to be closed to others like the database.
    for (const QString &file : {db, db + QStringLiteral("-wal")})
        EXPECT_TRUE(other.run(QStringLiteral("/bin/cat"), {file}).isEmpty()) << file.toStdString();
    // The tool reads while the store still has the database open, which write-ahead mode allows.
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT v FROM kept")), QStringLiteral("earlier"));
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT user_id FROM audit_log")), QStringLiteral("anna"));

    // A history opened for the first time is closed to others from the start.
    HistoryStore fresh;
    // This folder does not exist yet, so both the folder and the database get their modes from
    // open() alone.
    const QString second = pack + QStringLiteral("/second");
    ASSERT_TRUE(fresh.open(second));
    EXPECT_EQ(modeOf(second), 0700);
    EXPECT_EQ(modeOf(second + QStringLiteral("/hmi.db")), 0600);
}

// Covers the fallback to JSON files: what open() reports, how rows come back in a second store,
// and how a prune reorders the trend file.
TEST(HistoryStore, FileModeWithoutTheDriver)
{
    LogSandbox box;
    SqliteOff off;
    const QString data = box.path(QStringLiteral("data"));
    HistoryStore store;
    // Filled with old text to show that a successful open clears the string and does not merely
    // leave it alone.
    QString error = QStringLiteral("old");
    ASSERT_TRUE(store.open(data, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(store.usesSqlite);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("history sqlite unavailable, using JSON files in %1").arg(data)));
    // The capacity also applies when it is set after open(): of a, b and c, the oldest is dropped
    // and b and c remain.
    store.setAlarmCapacity(2);
    store.setAuditCapacity(10);
    // Both files are there before the first row has been appended.
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/alarm_history.json")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/audit.json")));
    for (const char *id : {"a", "b", "c"})
        store.appendAlarm(alarm(id, 1));
    store.persistAudit = true;
    store.appendAudit(entry(5, "bob", "ack"));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/hmi.db")));

    // A second store on the same folder sees what the first has written so far, without the first
    // being closed. Its persistAudit is not set, yet bob's row is loaded.
    HistoryStore again;
    ASSERT_TRUE(again.open(data));
    ASSERT_EQ(again.alarms.size(), 2);
    EXPECT_EQ(again.alarms.at(0).id, QStringLiteral("b"));
    ASSERT_EQ(again.auditLog.size(), 1);
    EXPECT_EQ(again.auditLog.at(0).userId, QStringLiteral("bob"));

    // A prune rewrites the file with the pruned trend's lines behind the others.
    for (const char *t : {"t1", "t2", "t1", "t2"})
        again.appendTrendSample(QLatin1String(t), QStringLiteral("x"), 7, 1);
    // From t1, t2, t1, t2 one t1 line is dropped, which leaves t2, t2, t1. Lines of different
    // trends can thus change places in the file, so its order is not the order of writing.
    again.pruneTrend(QStringLiteral("t1"), 1);
    const QList<QByteArray> lines = readText(data + QStringLiteral("/trends.jsonl")).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).contains("\"t2\"") && lines.at(1).contains("\"t2\"") && lines.at(2).contains("\"t1\""));
    EXPECT_EQ(again.trendSamples(QStringLiteral("t2"), 0, 0).size(), 2);
}

// Checks that a failed write of one file is reported for the whole store and leaves the other
// file's content as it was.
TEST(HistoryStore, FailedFileWritesAreReportedAndKeepTheOldFile)
{
    LogSandbox box;
    SqliteOff off;
    const QString data = box.path(QStringLiteral("data"));
    HistoryStore store;
    ASSERT_TRUE(store.open(data));
    store.persistAudit = true;
    store.appendAudit(entry(1, "u", "first"));
    // Kept byte for byte, to compare with the file after the failure.
    const QByteArray before = readText(data + QStringLiteral("/audit.json"));
    ASSERT_TRUE(before.contains("first"));
    // A folder in the way of the temporary file: the commit cannot happen.
    QDir().mkpath(data + QStringLiteral("/alarm_history.json"));
    store.appendAlarm(alarm("a", 1));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("history not recorded in %1: %1/alarm_history.json").arg(data)));
    // recording() speaks for the store as a whole: the alarm file alone failed, and audit.json
    // still holds its old bytes.
    EXPECT_FALSE(store.recording());
    EXPECT_EQ(readText(data + QStringLiteral("/audit.json")), before);
}

// Runs the same queries and exports against both ways of storing, so that a caller cannot tell
// from the results which one is in use.
TEST(HistoryStore, QueriesAndCsvExports)
{
    LogSandbox box;
    for (bool sqliteMode : {true, false}) {
        SCOPED_TRACE(sqliteMode ? "sqlite" : "files");
        // The switch is read when a store opens, so it is set before the store is made. Each mode
        // gets a folder of its own, so no rows carry over from one pass to the next.
        HistoryStore::setSqliteDisabledForTests(!sqliteMode);
        const QString data = box.path(sqliteMode ? QStringLiteral("db") : QStringLiteral("files"));
        HistoryStore store;
        ASSERT_TRUE(store.open(data));
        store.persistAudit = true;
        // An export without rows still has its header line, ended by a newline.
        EXPECT_EQ(store.exportAlarmsCsv(0, 0), QStringLiteral("raiseMs,id,severity,state,message,group,ackMs,clearMs\n"));
        EXPECT_EQ(store.exportAuditCsv(0, 0), QStringLiteral("ts,user,level,action,target,detail,channel,source\n"));
        EXPECT_EQ(store.exportTrendCsv(QStringLiteral("t"), 0, 0), QStringLiteral("ts,tag,value\n"));

        store.appendAlarm(alarm("lo", 999, "LOW", "g"));
        store.appendAlarm(alarm("hi", 1000, "High", "G"));
        store.appendAlarm(alarm("wa", 2000, "warning", "G"));
        store.appendAlarm(alarm("late", 2001, "high", "other"));
        QStringList ids;
        // The severity filter is a comma-separated list: blanks around a name, empty parts and
        // letter case do not matter. "High" and "LOW" therefore match late, hi and lo but not the
        // warning, and the result comes newest first.
        for (const AlarmRecord &r : store.alarmHistory(QStringLiteral(" High , , LOW "), QString(), 0))
            ids.append(r.id);
        EXPECT_EQ(ids, QStringList({"late", "hi", "lo"}));
        ids.clear();
        // The group is compared without regard to case, so "g" finds lo, hi and wa. The limit of 2
        // then keeps the newest two, and lo at 999 falls away.
        for (const AlarmRecord &r : store.alarmHistory(QString(), QStringLiteral("g"), 2))
            ids.append(r.id);
        EXPECT_EQ(ids, QStringList({"wa", "hi"}));
        // Both ends of the range count: 1000 and 2000 are in, 999 and 2001 are out. Exports run
        // oldest first, the reverse of alarmHistory().
        EXPECT_EQ(store.exportAlarmsCsv(1000, 2000),
                  QStringLiteral("raiseMs,id,severity,state,message,group,ackMs,clearMs\n"
                                 "1000,hi,High,active,m hi,G,0,0\n2000,wa,warning,active,m wa,G,0,0\n"));

        store.appendAudit(entry(999, "Anna", "login"));
        // Holds a comma, quotes and a newline, the characters that make a CSV field need quoting.
        // The export wraps the field in quotes and doubles those inside it.
        store.appendAudit(entry(1000, "anna", "write", QStringLiteral("a,\"b\"\nc")));
        store.appendAudit(entry(2000, "anna", "write", QStringLiteral("cr\ronly")));
        store.appendAudit(entry(2001, "anna", "logout"));
        // Unlike severities and groups, user ids are compared exactly: "anna" has three rows and
        // "Anna" one.
        EXPECT_EQ(store.auditEntries(0, 0, QStringLiteral("anna"), 0).size(), 3);
        EXPECT_EQ(store.auditEntries(0, 0, QStringLiteral("Anna"), 0).size(), 1);
        const QString csv = store.exportAuditCsv(1000, 2000);
        EXPECT_EQ(csv, QStringLiteral("ts,user,level,action,target,detail,channel,source\n"
                                      "1000,anna,2,write,t,\"a,\"\"b\"\"\nc\",local,\n"
                                      "2000,anna,2,write,t,cr\ronly,local,\n"));
        // python3's csv module reads the same fields back (a lone carriage
        // return, written as it is, would end its line there).
        const QString file = data + QStringLiteral("/audit.csv");
        // The range ends at 1000, so the row at 2000 with the lone carriage return stays out. What
        // remains is the header and two rows, the three that the script counts.
        writeText(file, store.exportAuditCsv(0, 1000).toUtf8());
        EXPECT_TRUE(runPython(QStringLiteral("import csv,sys\n"
                                             "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                                             "assert rows[1][3]=='login', rows\n"
                                             "assert rows[2][5]=='a,\"b\"\\nc', rows\n"
                                             "assert len(rows)==3 and all(len(r)==8 for r in rows)\n"),
                              {file}));

        // Thirds have no finite decimal form, so they show the precision of the export: twelve
        // significant digits, with 2000 / 3 rounded up to 666.666666667.
        for (qint64 ts : {999, 1000, 2000, 2001})
            store.appendTrendSample(QStringLiteral("t"), QStringLiteral("Flow"), ts, ts / 3.0);
        EXPECT_EQ(store.exportTrendCsv(QStringLiteral("t"), 1000, 2000),
                  QStringLiteral("ts,tag,value\n1000,Flow,333.333333333\n2000,Flow,666.666666667\n"));
    }
    // The last pass left SQLite off, and tests after this one need it again.
    HistoryStore::setSqliteDisabledForTests(false);
    // Zero and negative times count as "no time" and give an empty text.
    EXPECT_EQ(Hmi::formatHistoryTime(0), QString());
    EXPECT_EQ(Hmi::formatHistoryTime(-5), QString());
    // This is one day past the epoch. Comparing the length alone keeps the check independent of
    // the date that the text shows.
    EXPECT_EQ(Hmi::formatHistoryTime(86400000).size(), 19);
    EXPECT_EQ(Hmi::csvField(QStringLiteral("plain")), QStringLiteral("plain"));
}

// Run by ACrashLosesNoCommittedTick in a process of its own, which that test kills.
TEST(HistoryStore, TickWriter)
{
    // In an ordinary run of the whole suite the variable is not set, and the test skips instead of
    // writing a hundred thousand ticks.
    const QString folder = qEnvironmentVariable("HMI_TICK_WRITER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only inside ACrashLosesNoCommittedTick";
    HistoryStore store;
    ASSERT_TRUE(store.open(folder));
    const Hmi::PackIndex pack = persistedTrends();
    Hmi::TrendSampler sampler;
    sampler.configure(&pack);
    sampler.store = &store;
    Hmi::TagBus bus;
    // The bound is far beyond what the parent waits for; the loop is meant to be ended by the
    // kill.
    for (qint64 t = 1000; t <= 100000000; t += 1000) {
        // Each tag gets the tick's own time as its value before the tick, so there is a fresh
        // value for each pen to sample.
        for (const QString &tag : sampler.bufferedTagIds())
            bus.set(tag, double(t));
        sampler.tick(&bus, t);
        // Printed after tick() has returned, so a line the parent reads stands for a tick that is
        // finished.
        std::printf("tick %lld\n", static_cast<long long>(t));
        // Output to a pipe is buffered in blocks; without the flush the parent would hear of ticks
        // late and in bunches.
        std::fflush(stdout);
    }
}

// The writer is killed while it writes a tick: every tick it had finished is
// there whole, and the one it was writing is there whole or not at all.
TEST(HistoryStore, ACrashLosesNoCommittedTick)
{
    LogSandbox box;
    const QString data = box.path(QStringLiteral("data"));
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HMI_TICK_WRITER_DIR"), data);
    writer.setProcessEnvironment(env);
    // Starts this same test binary again, filtered down to the one writer test.
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=HistoryStore.TickWriter")});
    ASSERT_TRUE(writer.waitForStarted(5000));
    QSet<qint64> finished;
    // Ends after five ticks, or when the writer stays silent for 30 seconds; the size check below
    // tells the two apart.
    while (finished.size() < 5 && writer.waitForReadyRead(30000)) {
        while (writer.canReadLine()) {
            const QByteArray line = writer.readLine().trimmed();
            // The test framework prints to the same output, so lines without the prefix are passed
            // over. For "tick 3000" the text after the first five characters gives 3000.
            if (line.startsWith("tick "))
                finished.insert(line.mid(5).toLongLong());
        }
    }
    // Well into the tick after the last one heard of.
    QThread::msleep(30);
    // On Unix this is SIGKILL: the writer runs no destructor and does not close its store, so what
    // is found later had been committed before.
    writer.kill();
    writer.waitForFinished(5000);
    ASSERT_GE(finished.size(), 5) << writer.readAllStandardError().toStdString();

    HistoryStore store;
    ASSERT_TRUE(store.open(data));
    ASSERT_TRUE(store.usesSqlite);
    // Adds up the samples of all trends by timestamp. A tick committed trend by trend could show
    // as 250, 500 or 750 here; a whole one is 1000.
    QHash<qint64, int> perTick;
    for (int t = 0; t < kTickTrends; ++t) {
        for (const Hmi::TrendSample &s : store.trendSamples(QStringLiteral("trend%1").arg(t), 0, 0))
            ++perTick[s.tsMs];
    }
    // The set holds the ticks that were heard of. The database may hold later ones too, and the
    // loop after this one requires those to be whole as well.
    for (qint64 tick : finished)
        EXPECT_TRUE(perTick.contains(tick)) << "tick " << tick << " lost";
    for (auto it = perTick.cbegin(); it != perTick.cend(); ++it)
        EXPECT_EQ(it.value(), kTickTrends * kTickPens) << "tick " << it.key() << " cut";

    // Write-ahead logging, with commits that do not wait for the disk.
    QSqlQuery pragma(QSqlDatabase::database(store.connectionName));
    // Asked over the store's own connection, because the synchronous setting belongs to a
    // connection and not to the file: the sqlite3 tool would report its own.
    ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA journal_mode")) && pragma.next());
    EXPECT_EQ(pragma.value(0).toString(), QStringLiteral("wal"));
    ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA synchronous")) && pragma.next());
    // The value 1 is SQLite's NORMAL. In write-ahead mode a commit then survives the death of the
    // process, though the latest ones can be lost when the power fails.
    EXPECT_EQ(pragma.value(0).toInt(), 1);
}

namespace {

// Calls retryIfDue until the store records again, or the bound runs out.
bool recordsAgain(HistoryStore &store)
{
    // Polling often does no harm, as retryIfDue() itself decides whether the pause since the last
    // attempt is over.
    return waitFor([&]() {
        store.retryIfDue();
        return store.recording();
    }, 20000);
}

} // namespace

// A store that takes no writes (a read-only folder from the start, a disk that
// fills) keeps the audit rows it could not write and writes them once it takes
// writes again; the rows written before stay whole.
TEST(HistoryStore, RecordingStopsOnAFaultAndResumesWithTheUnwrittenAudit)
{
    LogSandbox box;
    // Without the tool each database check below would compare with the marker text of sqlite().
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QUORVANTIS_MISSING_PEER("sqlite3 (Debian package sqlite3)");
    SmallDisk disk(1024 * 1024);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER("a small disk (mounting a tmpfs needs root)");
    // The fault is set up between two stores on the same folder and gets that folder as its
    // argument; mend takes it away again while the second store is still open.
    struct Case {
        const char *name;
        std::function<void(const QString &folder)> fault;
        std::function<void()> mend;
    };
    // Declared before the cases, whose functions capture it by reference. Holding it by pointer
    // lets mend end the read-only state in the middle of the test.
    std::unique_ptr<ReadOnlyFolder> readOnly;
    const QString filler = disk.filePath(QStringLiteral("filler"));
    const Case cases[] = {
        {"a read-only folder", [&](const QString &folder) { readOnly = std::make_unique<ReadOnlyFolder>(folder); },
         [&]() { readOnly.reset(); }},
        {"a full disk",
         [&](const QString &) {
             QFile fill(filler);
             ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
             const QByteArray block(4096, 'x');
             // The flush after each block matters: QFile buffers, so write() alone could succeed
             // on a full disk. 1024 blocks of 4096 bytes make 4 MiB, more than the 1 MiB disk
             // holds, so the loop ends on the first failure.
             for (int i = 0; i < 1024 && fill.write(block) == block.size() && fill.flush(); ++i) {
             }
         },
         [&]() { QFile::remove(filler); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name becomes the folder, for example "a-full-disk", so the two cases share the small
        // disk but not a database.
        const QString data = disk.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        {
            // The inner scope closes this store before the fault begins, so its five rows and one
            // alarm are already on disk and have to come through untouched.
            HistoryStore before;
            ASSERT_TRUE(before.open(data));
            before.persistAudit = true;
            for (int i = 0; i < 5; ++i)
                before.appendAudit(entry(i + 1, "earlier", "write"));
            before.appendAlarm(alarm("kept", 1));
        }
        c.fault(data);
        HistoryStore store;
        int changes = 0;
        // Set before open() so that a fault noticed during the open is counted as well.
        store.recordingChanged = [&]() { ++changes; };
        ASSERT_TRUE(store.open(data));
        store.persistAudit = true;
        for (int i = 0; i < 40; ++i) {
            store.appendAudit(entry(100 + i, "op", "enter"));
            store.appendTrendSample(QStringLiteral("tr"), QStringLiteral("t"), 100 + i, i);
        }
        EXPECT_FALSE(store.recording());
        EXPECT_FALSE(store.notRecordingReason().isEmpty());
        // Audit rows alone are counted as held; the 40 trend samples written in the same loop do
        // not add to the number.
        EXPECT_EQ(store.unwrittenAuditRows(), 40);
        // Eighty appends have met the fault, but the callback reports the change of state, not
        // each failure. The second call comes when recording resumes.
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("history not recorded in %1").arg(data)));
        c.mend();
        ASSERT_TRUE(recordsAgain(store));
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(store.unwrittenAuditRows(), 0);
        const QString db = data + QStringLiteral("/hmi.db");
        // Exactly 40 means that no held row was lost and none was written twice.
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT COUNT(1) FROM audit_log WHERE user_id='op'")), QStringLiteral("40"));
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT COUNT(1) FROM audit_log WHERE user_id='earlier'")), QStringLiteral("5"));
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT id FROM alarm_history")), QStringLiteral("kept"));
        EXPECT_EQ(sqlite(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // After the recovery a new row goes straight to the table, with no further retry needed.
        store.appendAudit(entry(200, "op", "after"));
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT COUNT(1) FROM audit_log WHERE action='after'")), QStringLiteral("1"));
    }
}

// Run by ItsOwnAccountMeetsAReadOnlyFolder as that account, in a process of its
// own: one store driven by lines on standard input, each answered by a line "= …".
TEST(HistoryStore, StoreOfAnotherAccount)
{
    const QString folder = qEnvironmentVariable("HMI_HISTORY_CHILD_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only inside ItsOwnAccountMeetsAReadOnlyFolder";
    const QStringList pauses = qEnvironmentVariable("HMI_HISTORY_CHILD_PAUSES").split(QLatin1Char(','));
    // Checked before the three parts are indexed; an unset variable splits into a single empty
    // part and stops here.
    ASSERT_EQ(pauses.size(), 3);
    auto store = std::make_unique<HistoryStore>();
    // Set before open(), so that they already hold if the open itself meets a fault.
    store->retryPauses = HistoryStore::RetryPauses{pauses[0].toInt(), pauses[1].toInt(), pauses[2].toInt()};
    ASSERT_TRUE(store->open(folder));
    store->persistAudit = true;
    // The leading "= " lets the parent tell answers from the test framework's output and the log
    // lines on the same stream. The flush is needed because the parent waits for each answer
    // before it goes on.
    const auto answer = [&](const char *text) {
        std::printf("= %s recording=%d unwritten=%d\n", text, int(store->recording()), store->unwrittenAuditRows());
        std::fflush(stdout);
    };
    char line[64];
    // Raised by one for each row, so the rows of one run have distinct, rising times.
    qint64 ts = QDateTime::currentMSecsSinceEpoch();
    // When the parent closes the pipe fgets() returns null, the loop ends, and the store is closed
    // by its destructor.
    while (std::fgets(line, sizeof line, stdin)) {
        const QByteArray command = QByteArray(line).trimmed();
        if (command.startsWith("audit ")) {
            for (int i = command.mid(6).toInt(); i > 0; --i)
                store->appendAudit(entry(++ts, "op", "enter"));
        } else if (command.startsWith("retry ")) {
            QElapsedTimer spent;
            spent.start();
            // Stops as soon as the store records, so the number is an upper bound in milliseconds.
            // A store that is already recording is answered at once.
            while (!spent.hasExpired(command.mid(6).toInt()) && !store->recording()) {
                store->retryIfDue();
                QThread::msleep(10);
            }
        } else if (command == "close") {
            // The store is destroyed before the answer is printed, so "closed" tells the parent
            // that the last writes have been tried. Returning here also keeps answer() from using
            // the empty pointer.
            store.reset();
            std::printf("= closed\n");
            std::fflush(stdout);
            return;
        }
        answer(command.constData());
    }
}

namespace {

// The store of StoreOfAnotherAccount, run as the other account on its folder.
class OtherAccountStore
{
public:
    OtherAccountStore(const QuorvantisTest::OtherAccount &account, const QString &root, const char *pauses)
        : m_reachable(account)
    {
        // The other account runs a copy of this test program, started with a library path to
        // match.
        const QString program = m_reachable.copyProgram(QCoreApplication::applicationFilePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), m_reachable.libraryPath());
        env.insert(QStringLiteral("HMI_HISTORY_CHILD_DIR"), root + QStringLiteral("/data"));
        env.insert(QStringLiteral("HMI_HISTORY_CHILD_PAUSES"), QLatin1String(pauses));
        // The log and the runtime folder are moved below root, which the test hands over to the
        // other account beforehand.
        env.insert(QStringLiteral("HMI_LOG"), root + QStringLiteral("/palisade.log"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root);
        m_process.setProcessEnvironment(env);
        account.start(&m_process, program, {QStringLiteral("--gtest_filter=HistoryStore.StoreOfAnotherAccount")});
    }
    ~OtherAccountStore()
    {
        // Reached with a live child when a test ends before "close". After "closed" has been
        // answered the kill costs nothing, as the store is gone by then.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The answer to one command: "<command> recording=R unwritten=N", or "closed".
    QString ask(const QByteArray &command)
    {
        m_process.write(command + '\n');
        // Longer than the longest retry command of 20000 ms, so a slow answer is not taken for a
        // missing one.
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                // Lines that come before the answer are kept for logged(), which therefore knows
                // the output up to the latest answer and nothing after it.
                m_lines.append(line);
                if (line.startsWith(QLatin1String("= ")))
                    return line.mid(2);
            }
            // An ended child may still have lines in the buffer, so the loop gives up once these
            // have been read as well.
            if (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())
                break;
            m_process.waitForReadyRead(100);
        }
        return QStringLiteral("<no answer: %1>").arg(QString::fromUtf8(m_process.readAllStandardError()));
    }
    bool logged(const QString &text) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const QString &l) { return l.contains(text); });
    }

private:
    // Declared before the process, so it is destroyed after it.
    QuorvantisTest::OtherAccountFolder m_reachable;
    QProcess m_process;
    QStringList m_lines;
};

void setMode(const QString &path, mode_t mode)
{
    // ASSERT returns from the function it stands in, which has to be void for that; a failure is
    // recorded here but does not end the calling test.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

} // namespace

// A panel's data folder and files left read-only (0555 and 0444) for the
// account the runtime runs as: a store started so, and started again so, takes
// no writes and says so, tries again for as long as that lasts without
// reporting a recording the folder refuses, and records again once the modes
// are given back; the audit rows kept meanwhile are written, or at the close
// when the store takes them by then, or their loss is logged.
TEST(HistoryStore, ItsOwnAccountMeetsAReadOnlyFolder)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QUORVANTIS_MISSING_PEER("sqlite3 (Debian package sqlite3)");
    LogSandbox box;
    const QString root = box.path(QStringLiteral("other"));
    const QString data = root + QStringLiteral("/data");
    const QString db = data + QStringLiteral("/hmi.db");
    QDir().mkpath(root);
    // Search permission without read permission lets the other account pass through the folder to
    // its own without listing it.
    setMode(QFileInfo(root).path(), 0711);
    // The group id of -1 leaves the group as it is. The data folder is not created here: the first
    // child makes it, so it belongs to the other account.
    ASSERT_EQ(::chown(QFile::encodeName(root).constData(), other.uid(), gid_t(-1)), 0);
    // As chmod -R leaves them, the files SQLite added beside the database too.
    const auto readOnly = [&](bool on) {
        // Giving back 0700 and 0600 restores the modes the store itself uses. The list of files is
        // taken anew at each call, so it covers whatever is beside the database at that moment.
        setMode(data, on ? 0555 : 0700);
        for (const QString &file : QDir(data).entryList(QDir::Files))
            setMode(data + QLatin1Char('/') + file, on ? 0444 : 0600);
    };
    const char *quick = "50,200,300";
    {
        OtherAccountStore first(other, root, quick);
        EXPECT_EQ(first.ask("audit 5"), QStringLiteral("audit 5 recording=1 unwritten=0"));
        EXPECT_EQ(first.ask("close"), QStringLiteral("closed"));
    }
    readOnly(true);
    {
        OtherAccountStore lost(other, root, quick);
        // These three rows were held in memory, and the folder still refuses writes at the close,
        // so they are lost and the log has to give their number.
        EXPECT_EQ(lost.ask("audit 3"), QStringLiteral("audit 3 recording=0 unwritten=3"));
        EXPECT_EQ(lost.ask("close"), QStringLiteral("closed"));
        EXPECT_TRUE(lost.logged(QStringLiteral("history closed in %1 with 3 audit rows not written").arg(data)));
    }
    {
        // Started again while read-only, with no audit row waiting: each attempt meets the refusal.
        OtherAccountStore store(other, root, quick);
        EXPECT_EQ(store.ask("retry 2000"), QStringLiteral("retry 2000 recording=0 unwritten=0"));
        EXPECT_TRUE(store.logged(QStringLiteral("history still not recorded in %1 after ").arg(data)));
        EXPECT_EQ(store.ask("audit 4"), QStringLiteral("audit 4 recording=0 unwritten=4"));
        EXPECT_EQ(store.ask("retry 1000"), QStringLiteral("retry 1000 recording=0 unwritten=4"));
        // The modes change under the running child, which has to recover with the store it already
        // has open.
        readOnly(false);
        EXPECT_EQ(store.ask("retry 20000"), QStringLiteral("retry 20000 recording=1 unwritten=0"));
        EXPECT_EQ(store.ask("audit 1"), QStringLiteral("audit 1 recording=1 unwritten=0"));
        EXPECT_EQ(store.ask("close"), QStringLiteral("closed"));
    }
    // Five rows from the first store, four held and then written, and one after the recovery make
    // 10. The three rows of the second store are not among them.
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT COUNT(1) FROM audit_log")), QStringLiteral("10"));
    readOnly(true);
    {
        // Pauses longer than the test: the close is the store's one chance to write them.
        OtherAccountStore store(other, root, "600000,600000,600000");
        EXPECT_EQ(store.ask("audit 2"), QStringLiteral("audit 2 recording=0 unwritten=2"));
        readOnly(false);
        EXPECT_EQ(store.ask("close"), QStringLiteral("closed"));
    }
    // The two rows written at the close bring the 10 to 12.
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT COUNT(1) FROM audit_log")), QStringLiteral("12"));
    EXPECT_EQ(sqlite(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// While its history is not recorded the runtime says so in its diagnostics
// and with a system alarm on its displays, until the store takes writes again.
TEST(HistoryStore, TheEngineShowsAHistoryThatIsNotRecorded)
{
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {QStringLiteral("main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_A","type":"INT","kind":"internal"}]})"),
               QStringLiteral(R"(recipes.json={"recipes":[{"id":"r","params":[{"var":"HMI_A","value":1}]}]})"),
               QStringLiteral(R"(runtime.json={"persistLogs":true})")});
    // The folder has to exist before it can be made read-only.
    QDir().mkpath(pack + QStringLiteral("/data"));
    auto readOnly = std::make_unique<ReadOnlyFolder>(pack + QStringLiteral("/data"));
    if (!readOnly->mounted())
        QUORVANTIS_MISSING_PEER("a read-only bind mount (mounting needs root)");
    Hmi::Engine engine;
    Hmi::RuntimeConfig config;
    Hmi::loadRuntimeJson(&config, pack + QStringLiteral("/runtime.json"));
    engine.applyConfig(config);
    QString error;
    ASSERT_TRUE(engine.load(pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error)) << error.toStdString();
    ASSERT_TRUE(engine.startProviders());
    engine.setCurrentChannel(QStringLiteral("local"));
    // A history that cannot be written must not stop operation: each recipe load still succeeds.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(engine.loadRecipe(QStringLiteral("r")));
    // Returns the message of the active history alarm, or an empty string when there is none, so
    // the same function serves to wait for its coming and its going.
    const auto historyAlarm = [&]() {
        for (const Hmi::AlarmRecord &r : engine.alarms().active)
            if (r.id == QLatin1String("system.history"))
                return r.message;
        return QString();
    };
    EXPECT_TRUE(waitFor([&]() { return historyAlarm().startsWith(QLatin1String("History not recorded: ")); }));
    QJsonObject history = engine.diagnostics().value(QStringLiteral("history")).toObject();
    // The default of true makes a missing key fail this check; the later toBool() defaults to
    // false and does the same for the opposite case.
    EXPECT_FALSE(history.value(QStringLiteral("recording")).toBool(true));
    EXPECT_FALSE(history.value(QStringLiteral("problem")).toString().isEmpty());
    // Each load is audited with its writes; every row is held.
    const int audited = engine.history().auditEntries(0, 0, QString(), 0).size();
    EXPECT_GE(audited, 20);
    EXPECT_EQ(history.value(QStringLiteral("unwrittenAuditRows")).toInt(), audited);

    readOnly.reset();
    // The test makes no retry call here: the engine has to try again by itself and then clear the
    // alarm.
    EXPECT_TRUE(waitFor([&]() { return historyAlarm().isEmpty(); }, 20000));
    history = engine.diagnostics().value(QStringLiteral("history")).toObject();
    EXPECT_TRUE(history.value(QStringLiteral("recording")).toBool());
    EXPECT_EQ(history.value(QStringLiteral("unwrittenAuditRows")).toInt(), 0);
    int loads = 0;
    const QVector<AuditEntry> written = engine.history().auditEntries(0, 0, QString(), 0);
    // A true comparison adds 1, so this counts the recipe loads among the other audited actions.
    for (const AuditEntry &e : written)
        loads += e.action == QLatin1String("recipe_load");
    EXPECT_EQ(loads, 20);
    // The same number of rows as during the fault: the recovery has neither dropped nor doubled
    // one.
    EXPECT_EQ(written.size(), audited);
    engine.stopProviders();
}
