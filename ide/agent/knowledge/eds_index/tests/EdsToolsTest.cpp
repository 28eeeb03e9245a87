#include "EdsIndexFixture.h"

#include <agent/tools/knowledge/SearchEipEdsFacadeTool.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <memory>

namespace Eds = EipEdsIndexService;

namespace {

QByteArray edsText(const QString &vendor, const QString &product, const QString &catalog)
{
    return QStringLiteral("[File]\nRevision = 1.0;\n[Device]\nVendName = \"%1\";\nProdName = \"%2\";\n"
                          "Catalog = \"%3\";\n[Connection Manager]\n"
                          "Connection1 = 0x1,0x2,Param1,8,Assem100,Param1,16,Assem101,,,\"Exclusive Owner\",\"\";\n")
        .arg(vendor, product, catalog)
        .toUtf8();
}

} // namespace

// The EDS tools through the tool executor over a library of fixture files.
class EdsTools : public EdsIndexTest
{
protected:
    void SetUp() override
    {
        EdsIndexTest::SetUp();
        Eds::useApplicationFolder(folder() + QStringLiteral("/app"));
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
        put(QStringLiteral("Acme/pump.eds"),
            edsText(QStringLiteral("Acme"), QStringLiteral("Pump"), QStringLiteral("AP-100")));
        put(QStringLiteral("Zeta/valve.eds"),
            edsText(QStringLiteral("Zeta"), QStringLiteral("Valve"), QStringLiteral("ZV-1")));
        executor = std::make_unique<ToolExecutor>();
        Eds::waitUntilReady(12000);
        QMutexLocker settled(&Eds::indexLock());
    }
    void TearDown() override
    {
        // A pass a call asked for and still waiting to run would make the index again in the folder
        // this test removes.
        EXPECT_TRUE(Eds::waitForPasses(60000));
        QMutexLocker settled(&Eds::indexLock());
        Eds::useApplicationFolder(QString());
    }
    QString put(const QString &relative, const QByteArray &bytes) const
    {
        return writeFile(QStringLiteral("app/plugins/EtherNetIP_EDS/") + relative, bytes);
    }
    QJsonObject call(const QString &tool, const QJsonObject &arguments)
    {
        return QJsonDocument::fromJson(executor->executeTool(tool, compactJson(arguments)).toUtf8()).object();
    }
    QJsonObject search(const QJsonObject &arguments) { return call(QStringLiteral("SearchEipEds"), arguments); }

    // Made after the folders are chosen: its start asks for an index pass.
    std::unique_ptr<ToolExecutor> executor;
};

TEST_F(EdsTools, SearchFindsTheProductAndReadGivesItsText)
{
    const QJsonObject first = search({{"query", "AP-100"}});
    ASSERT_TRUE(first.value("ok").toBool()) << compactJson(first).toStdString();
    const QJsonArray matches = first.value("matches").toArray();
    ASSERT_FALSE(matches.isEmpty());
    const QJsonObject best = matches.first().toObject();
    EXPECT_EQ(best.value("chunk_kind").toString(), "product");
    EXPECT_EQ(best.value("catalog").toString(), "AP-100");
    EXPECT_GE(best.value("score").toInt(), 40);
    EXPECT_EQ(first.value("search_mode").toString(), "keyword");
    EXPECT_EQ(first.value("db_path").toString(), Eds::databasePath());
    EXPECT_EQ(sqlite(Eds::databasePath(), QStringLiteral("SELECT count(*) FROM eds_files")), "2");

    const QJsonObject read = call(QStringLiteral("ReadEipEds"), {{"chunk_id", best.value("chunk_id")}});
    ASSERT_TRUE(read.value("ok").toBool());
    EXPECT_TRUE(read.value("text").toString().contains(QLatin1String("connections: Exclusive Owner\n")));
    EXPECT_FALSE(read.contains("keywords"));
    EXPECT_EQ(call(QStringLiteral("ReadEipEds"), {{"chunk_id", "eds.product.none"}}).value("error").toString(),
              "eip_eds_chunk_not_found");
}

TEST_F(EdsTools, ArgumentsLimitsAndSnippets)
{
    EXPECT_EQ(search({{"query", "   "}}).value("error").toString(), "missing_required_params");
    EXPECT_EQ(call(QStringLiteral("ReadEipEds"), {}).value("error").toString(), "missing_required_params");
    for (int i = 0; i < 45; ++i)
        put(QStringLiteral("Many/dev%1.eds").arg(i),
            edsText(QStringLiteral("Many"), QStringLiteral("Dev%1").arg(i), QStringLiteral("MD-%1").arg(i)));
    Eds::setState(EipEdsIndexService::EdsIndexState::None);
    Eds::forceRebuild();
    ASSERT_EQ(Eds::waitUntilReady(12000), Eds::EdsIndexStatus::Ready);
    {
        QMutexLocker settled(&Eds::indexLock());
    }
    const std::pair<QJsonValue, int> limits[] = {{0, 20}, {-3, 20}, {QJsonValue(), 20}, {100, 40}, {5, 5}, {2.5, 20}};
    for (const auto &[limit, most] : limits) {
        QJsonObject arguments{{"query", "Many"}};
        if (!limit.isNull())
            arguments.insert("limit", limit);
        const QJsonObject answer = search(arguments);
        ASSERT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
        EXPECT_EQ(answer.value("count").toInt(), most) << compactJson(limit.toObject()).toStdString();
    }
    const QString long400(400, QLatin1Char('x'));
    EXPECT_EQ(SearchEipEdsFacadeTool::snippetOf(long400, 360), QString(360, QLatin1Char('x')) + QChar(0x2026));
    EXPECT_EQ(SearchEipEdsFacadeTool::snippetOf(long400.left(360), 360), long400.left(360));
}

// Each search asks for a freshness check of the library; the check of an unchanged library never makes
// the search that asked for it answer "indexing".
TEST_F(EdsTools, SearchesAreNotHeldUpByTheirOwnFreshnessCheck)
{
    for (int i = 0; i < 150; ++i)
        put(QStringLiteral("Many/dev%1.eds").arg(i),
            edsText(QStringLiteral("Many"), QStringLiteral("Dev%1").arg(i), QStringLiteral("MD-%1").arg(i)));
    Eds::setState(EipEdsIndexService::EdsIndexState::None);
    Eds::forceRebuild();
    ASSERT_EQ(Eds::waitUntilReady(12000), Eds::EdsIndexStatus::Ready);
    {
        QMutexLocker settled(&Eds::indexLock());
    }
    for (int i = 0; i < 10; ++i) {
        const QJsonObject answer = search({{"query", "AP-100"}});
        EXPECT_TRUE(answer.value("ok").toBool()) << i << compactJson(answer).toStdString();
    }
}

TEST_F(EdsTools, ABusyOrFailedIndexIsNeverNoHit)
{
    ASSERT_TRUE(search({{"query", "AP-100"}}).value("ok").toBool());
    {
        // A pass that takes the index after the tool's wait.
        QMutexLocker pass(&Eds::indexLock());
        Eds::setState(EipEdsIndexService::EdsIndexState::Ready);
        const QJsonObject busy = search({{"query", "AP-100"}});
        EXPECT_EQ(busy.value("error").toString(), "eip_eds_indexing");
        EXPECT_EQ(busy.value("index_status").toString(), "building");
        EXPECT_EQ(call(QStringLiteral("ReadEipEds"), {{"chunk_id", "eds.product.x"}}).value("error").toString(),
                  "eip_eds_indexing");
        // The pass these calls asked for runs once the lock goes; its end makes the index ready.
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
    }
    // Until that pass has ended it could still find the old index and call it ready. Asking
    // again covers a pass that was just ending when the calls asked.
    QElapsedTimer passEnd;
    passEnd.start();
    while (Eds::status() != Eds::EdsIndexStatus::Ready && passEnd.elapsed() < 12000) {
        Eds::ensureFresh();
        QThread::msleep(10);
    }
    ASSERT_EQ(Eds::status(), Eds::EdsIndexStatus::Ready);
    // The index folder made impossible: every call forces a pass and carries its failure.
    QDir(folder() + QStringLiteral("/QuorvantisTests/eds/eip_eds_index")).removeRecursively();
    writeFile(QStringLiteral("QuorvantisTests/eds/eip_eds_index"), "a file, not a folder");
    Eds::setState(EipEdsIndexService::EdsIndexState::Failed);
    const QJsonObject failed = search({{"query", "AP-100"}});
    EXPECT_EQ(failed.value("error").toString(), "eip_eds_index_failed") << compactJson(failed).toStdString();
    EXPECT_EQ(failed.value("hint").toString(), "cannot open eip_eds.db");
}

// A tool executor made for a chat brings the index up to date in the background.
TEST_F(EdsTools, MakingAnExecutorRequestsAnIndexPass)
{
    {
        QMutexLocker settled(&Eds::indexLock());
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
    }
    put(QStringLiteral("Orca/drive.eds"), edsText(QStringLiteral("Orca"), QStringLiteral("Drive"), QStringLiteral("OD-7")));
    ASSERT_EQ(Eds::status(), Eds::EdsIndexStatus::NotBuilt);
    auto another = std::make_unique<ToolExecutor>();
    QElapsedTimer clock;
    clock.start();
    while (Eds::status() != Eds::EdsIndexStatus::Ready && clock.elapsed() < 12000)
        QThread::msleep(50);
    ASSERT_EQ(Eds::status(), Eds::EdsIndexStatus::Ready) << "no pass was requested";
    bool busy = false;
    const QList<EdsChunk> found = Eds::search(QStringLiteral("OD-7 drive"), 5, nullptr, &busy);
    ASSERT_FALSE(found.isEmpty()) << busy;
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const EdsChunk &chunk) { return chunk.text.contains("OD-7"); }));
}
