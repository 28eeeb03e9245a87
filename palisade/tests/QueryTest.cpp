/*
 * Runs an engine on a small pack written to a sandbox folder and checks its answers to audit,
 * screen, resource and report queries. The fixture loads the pack, starts the providers and
 * gathers finished query results in a list. ask() empties that list, runs one query and hands back
 * the first result, so a test reads an answer as if from a plain call. entry() puts audit rows
 * straight into the engine's history, with timestamps the test chooses.
 */
#include "PaliTestSupport.h"

#include <foundation/files/tests/FileFaults.h>
#include <palisade/engine/Engine.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Hmi::DataQuery;
using Hmi::DataQueryResult;
using Hmi::Engine;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

class Queries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pack = box.path(QStringLiteral("pack"));
        // The line1 trend is what puts trends:line1 in the report list. users.json and
        // runtime.json really exist, so refusing them as resources cannot be mistaken for a
        // missing file. logCapacity is above the 5004 entries AuditSearch appends, the oldest of
        // which it must still find.
        writePack(pack, {QStringLiteral("main")},
                  {QStringLiteral(R"(trends.json={"trends":[{"id":"line1","pens":[{"var":"HMI_Flow"}]}]})"),
                   QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Flow","type":"REAL","kind":"internal"}]})"),
                   QStringLiteral(R"(users.json={"users":[]})"), QStringLiteral("images/logo.svg=<svg/>"),
                   QStringLiteral(R"(runtime.json={"data":{"logCapacity":10000}})")});
        engine.applyConfig(Hmi::RuntimeConfig());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a pack
        // that did not load.
        ASSERT_TRUE(engine.load(pack, builtinRes()));
        ASSERT_TRUE(engine.startProviders());
        QObject::connect(&engine, &Engine::dataQueryFinished, &engine,
                         [this](const DataQueryResult &r) { results.append(r); });
    }
    void TearDown() override { engine.stopProviders(); }

    // Relies on the finished signal arriving before executeDataQuery() returns. Without an answer,
    // value(0) yields a default-constructed result, and clearing the list first keeps an earlier
    // answer from passing for this one.
    DataQueryResult ask(Hmi::DataQueryType type, const QString &target = QString(), const QVariantMap &params = {})
    {
        DataQuery q;
        // Ids start at 1, and requests keeps the latest one, so a test can compare it with the id
        // the result carries.
        q.requestId = ++requests;
        q.type = type;
        q.channel = QStringLiteral("net");
        q.target = target;
        q.params = params;
        results.clear();
        engine.executeDataQuery(q);
        return results.value(0);
    }
    void entry(qint64 ts, const char *action, const char *detail)
    {
        Hmi::AuditEntry e;
        e.tsMs = ts;
        e.action = QLatin1String(action);
        e.detail = QLatin1String(detail);
        engine.history().appendAudit(e);
    }

    // Members are destroyed in reverse order, so the sandbox declared first outlives the engine
    // that works in its folder.
    LogSandbox box;
    Engine engine;
    QString pack;
    QVector<DataQueryResult> results;
    quint64 requests = 0;
};

} // namespace

TEST_F(Queries, AuditSearch)
{
    // This entry is followed by 5003 newer ones, which pushes it out of the newest 5000.
    entry(1000, "special", "old");
    for (int i = 0; i < 5000; ++i)
        entry(2000 + i, "write", "x");
    entry(9000, "login", "");
    entry(9001, "login_fail", "unknown user");
    entry(9002, "write", "after Login");
    const auto count = [&](const QVariantMap &params) { return ask(Hmi::QueryAudit, QString(), params).result.toList().size(); };
    // The text search ignores case and covers action and detail alike: it finds login, login_fail
    // and the write whose detail is "after Login".
    EXPECT_EQ(count({{"q", "LOGIN"}}), 3);
    // A limit of zero or below falls back to 200; it means neither "nothing" nor "everything".
    EXPECT_EQ(count({{"limit", 0}}), 200);
    EXPECT_EQ(count({{"limit", -1}}), 200);
    EXPECT_EQ(count({{"limit", 7}}), 7);
    // Beyond the newest 5000 nothing is searched; narrower bounds reach it.
    EXPECT_EQ(count({{"action", "special"}}), 0);
    // The time bound applies before the 5000 are counted: nothing after 1500 takes up room, so the
    // entry at 1000 is reached.
    EXPECT_EQ(count({{"action", "special"}, {"to", 1500}}), 1);
    const QVariantMap hit = ask(Hmi::QueryAudit, QString(), {{"q", "unknown"}}).result.toList().value(0).toMap();
    EXPECT_EQ(hit.value(QStringLiteral("action")).toString(), QStringLiteral("login_fail"));
    EXPECT_EQ(hit.value(QStringLiteral("tsMs")).toLongLong(), 9001);
}

TEST_F(Queries, ScreensAndResources)
{
    DataQueryResult r = ask(Hmi::QueryScreen, QStringLiteral("nowhere"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, QStringLiteral("screen not found"));
    // A failed query still carries its id and target, so the asker can match the error to the
    // request.
    EXPECT_EQ(r.requestId, requests);
    EXPECT_EQ(r.target, QStringLiteral("nowhere"));
    EXPECT_TRUE(ask(Hmi::QueryScreen, QStringLiteral("main")).ok);
    EXPECT_FALSE(ask(Hmi::QueryScreen).ok);

    // Both files exist, so the refusals below come from the path rules and not from absence.
    writeText(pack + QStringLiteral("/data/secret.txt"), "x");
    writeText(box.path(QStringLiteral("outside.txt")), "x");
    // A pack given as a folder may hold links; only those that stay in it and off its private files are served.
    ASSERT_TRUE(QFile::link(box.path(QStringLiteral("outside.txt")), pack + QStringLiteral("/images/leak.svg")));
    // Links the folder that holds outside.txt, so images/up/outside.txt leaves the pack through a
    // parent folder and not through its last component.
    ASSERT_TRUE(QFile::link(QFileInfo(box.path(QStringLiteral("outside.txt"))).path(), pack + QStringLiteral("/images/up")));
    ASSERT_TRUE(QFile::link(pack + QStringLiteral("/users.json"), pack + QStringLiteral("/images/users.svg")));
    // A relative link target counts from the link's own folder, so this one leads to
    // images/logo.svg.
    ASSERT_TRUE(QFile::link(QStringLiteral("logo.svg"), pack + QStringLiteral("/images/same.svg")));
    struct Case
    {
        QString target;
        const char *error;
    };
    // The path rules come before the look on disk: drivers/x.so, which the test does not write, is
    // rejected, while images/none.png passes them and is then not found. A ".." is accepted as
    // long as the path ends up inside the pack.
    const Case cases[] = {
        {QStringLiteral("images/logo.svg"), ""},
        {QStringLiteral("images/../images/logo.svg"), ""},
        {QStringLiteral("../outside.txt"), "asset path rejected"},
        {box.path(QStringLiteral("outside.txt")), "asset path rejected"},
        {QStringLiteral("users.json"), "asset path rejected"},
        {QStringLiteral("runtime.json"), "asset path rejected"},
        {QStringLiteral("data/secret.txt"), "asset path rejected"},
        {QStringLiteral("data/hmi.db"), "asset path rejected"},
        {QStringLiteral("drivers/x.so"), "asset path rejected"},
        {QStringLiteral("images/none.png"), "asset not found"},
        {QStringLiteral("images/leak.svg"), "asset path rejected"},
        {QStringLiteral("images/up/outside.txt"), "asset path rejected"},
        {QStringLiteral("images/users.svg"), "asset path rejected"},
        {QStringLiteral("images/same.svg"), ""},
    };
    for (const Case &c : cases) {
        r = ask(Hmi::QueryResource, c.target);
        // An empty error text stands for success: its first character is the terminating zero, so
        // ok is expected to be true.
        EXPECT_EQ(r.ok, !*c.error) << c.target.toStdString();
        EXPECT_EQ(r.errorText, QLatin1String(c.error)) << c.target.toStdString();
    }
    EXPECT_EQ(ask(Hmi::QueryResource, QStringLiteral("images/logo.svg")).result.toByteArray(), QByteArray("<svg/>"));
}

TEST_F(Queries, ReportsAndTheirFiles)
{
    const QJsonArray reports = engine.reportList();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.at(2).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("trends:line1"));
    EXPECT_EQ(reports.at(2).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("line1"));
    engine.history().appendTrendSample(QStringLiteral("line1"), QStringLiteral("HMI_Flow"), 5, 1.25);
    // Zero for both bounds leaves the range open, so the sample at 5 is exported. The colon of the
    // id becomes an underscore in the file name.
    const QString path = engine.exportReport(QStringLiteral("trends:line1"), 0, 0);
    EXPECT_EQ(path, pack + QStringLiteral("/data/export/trends_line1.csv"));
    EXPECT_EQ(readText(path), QByteArray("ts,tag,value\n5,HMI_Flow,1.25\n"));
    // A full disk names no file and keeps the last export.
    engine.history().appendTrendSample(QStringLiteral("line1"), QStringLiteral("HMI_Flow"), 6, 2.5);
    {
        // The header and two rows would take 13 + 16 + 15 = 44 bytes, well past 16. The block ends
        // the object's life before the later exports.
        FileSizeLimit full(16);
        EXPECT_TRUE(engine.exportReport(QStringLiteral("trends:line1"), 0, 0).isEmpty());
    }
    EXPECT_EQ(readText(path), QByteArray("ts,tag,value\n5,HMI_Flow,1.25\n"));
    // Only the listed reports name a file.
    for (const char *id : {"trends:../../evil", "trends:nope", "../x", "other"})
        EXPECT_TRUE(engine.exportReport(QLatin1String(id), 0, 0).isEmpty()) << id;
    EXPECT_EQ(QDir(pack + QStringLiteral("/data/export")).entryList(QDir::Files), QStringList{QStringLiteral("trends_line1.csv")});
    EXPECT_FALSE(QFile::exists(box.path(QStringLiteral("evil.csv"))));
    EXPECT_EQ(ask(Hmi::QueryReportExport, QStringLiteral("other")).result.toString(), QString());

    // The alarms report from the engine's own history: the header alone while it is empty.
    Hmi::UiEvent report;
    report.type = Hmi::UiReport;
    report.channel = QStringLiteral("local");
    report.elementId = QStringLiteral("alarms");
    // The spy has to exist before the event is queued, because the result is expected as soon as
    // enqueueUiEvent() returns. Arguments 3, 4 and 5 hold the success flag, the file path and the
    // error text.
    QSignalSpy finished(&engine, &Engine::uiEventFinished);
    engine.enqueueUiEvent(report);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(3).toBool());
    EXPECT_EQ(readText(finished.at(0).at(4).toString()), QByteArray("raiseMs,id,severity,state,message,group,ackMs,clearMs\n"));
    report.elementId = QStringLiteral("bogus");
    engine.enqueueUiEvent(report);
    ASSERT_EQ(finished.size(), 2);
    EXPECT_FALSE(finished.at(1).at(3).toBool());
    EXPECT_EQ(finished.at(1).at(5).toString(), QStringLiteral("report export failed"));
}
