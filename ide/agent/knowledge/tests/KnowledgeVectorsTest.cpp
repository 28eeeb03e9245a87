/*
 * Tests how sentence vectors and keywords together rank EDS chunks, manual chunks and attachment
 * chunks. Vectors are built at a chosen cosine to the query's own vector, written straight into
 * the databases, and the resulting scores are compared with sums worked out by hand. The fixture
 * installs the tiny engine, points the application folder into the test's data and lets the
 * executor's background pass finish before a test writes rows. One test goes the whole way
 * instead, from an EDS file through a rebuild to the search tool's answer.
 */
#include "KnowledgeFixture.h"

#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/knowledge/manual/IdeManual.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>
#include <app/Global.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>

#include <cmath>
#include <memory>

namespace Eds = EipEdsIndexService;

namespace {

// Writes the vector as an SQLite blob literal. The tiny model's 384 floats of 4 bytes make 1536
// bytes, thus 3072 hex digits.
QString hexBlob(const std::vector<float> &values)
{
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(Eds::vectorBlob(values).toHex()));
}

// One script through sqlite3's input: the blobs are too long for its arguments.
void runSqlite(const QString &database, const QString &script)
{
    // sqlite3 creates a missing database file but not the folder it lies in.
    QDir().mkpath(QFileInfo(database).absolutePath());
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {database});
    ASSERT_TRUE(tool.waitForStarted(10000));
    tool.write(script.toUtf8());
    // sqlite3 reads statements until its input ends; with the channel left open it would not exit
    // and the wait below would run out.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The sentence vectors of the tiny model, and vectors at a chosen cosine to the query's.
class KnowledgeVectors : public KnowledgeTest
{
protected:
    // The base class goes first, since it redirects the data path. The engine and the application
    // folder are in place before the executor exists, because its background pass uses them.
    void SetUp() override
    {
        KnowledgeTest::SetUp();
        ASSERT_TRUE(tinyEngine().isReady());
        AttachDocIndexUtil::useEmbeddingEngine(&tinyEngine());
        Eds::useApplicationFolder(dataFolder() + QStringLiteral("/app"));
        // The executor brings the index up to date in the background; made only now, its
        // pass reads this test's library, and it is over before the test writes the index.
        executor = std::make_unique<ToolExecutor>();
        ASSERT_TRUE(Eds::waitForPasses(60000));
        // Puts the state back after that pass, so that a test can either declare its own rows
        // ready or have the index built anew.
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
        // The parameter belongs to the global object and outlives the test, so its value is kept
        // for TearDown(). With 0 the manual is looked up under documentation/EN, where the tests
        // write it.
        language = Global::instance()->params.item(QStringLiteral("LANGUAGE"));
        savedLanguage = language->value;
        language->value = 0;
    }
    void TearDown() override
    {
        // A pass still running would read folders and an engine that the following steps take
        // away.
        EXPECT_TRUE(Eds::waitForPasses(60000));
        executor.reset();
        // Null when SetUp() stopped at a failed assertion, as GoogleTest calls TearDown() even
        // then.
        if (language)
            language->value = savedLanguage;
        Eds::useApplicationFolder(QString());
        KnowledgeTest::TearDown();
    }

    // c times the query's unit vector plus sqrt(1 - c²) times a unit vector at right angles to it.
    std::vector<float> atCosine(const QString &query, double c)
    {
        const std::vector<float> q = unit(tinyEngine().embed(query));
        // Any sentence will do whose vector is not parallel to the query's; a parallel one would
        // leave nothing to scale to length 1 after the subtraction.
        std::vector<float> w = tinyEngine().embed(QStringLiteral("valves of the sheet"));
        // Taking away the part of w that lies along q leaves a vector at right angles to q, whose
        // dot product with q is 0.
        const double along = dot(w, q);
        for (size_t i = 0; i < w.size(); ++i)
            w[i] -= float(along * q[i]);
        w = unit(w);
        std::vector<float> v(q.size());
        // As q and w have length 1 and are perpendicular, v has length 1 and its cosine to q is c:
        // for c = 0.6 it is 0.6 q + 0.8 w. c must lie between -1 and 1, or the root is NaN.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = float(c * q[i] + std::sqrt(1.0 - c * c) * w[i]);
        return v;
    }
    static double dot(const std::vector<float> &a, const std::vector<float> &b)
    {
        // Summed in double, as the tests place cosines a few ten-thousandths from a threshold.
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += double(a[i]) * b[i];
        return sum;
    }
    // The vector must not be all zeros, since its length is the divisor.
    static std::vector<float> unit(std::vector<float> v)
    {
        const double norm = std::sqrt(dot(v, v));
        for (float &x : v)
            x = float(x / norm);
        return v;
    }
    // Goes through the tool layer as JSON text both ways. An answer that is not a JSON object
    // becomes an empty one, so a check of "ok" fails on it.
    QJsonObject call(const QString &tool, const QJsonObject &arguments)
    {
        return QJsonDocument::fromJson(executor->executeTool(tool, compactJson(arguments)).toUtf8()).object();
    }
    static void settle()
    {
        ASSERT_EQ(Eds::waitUntilReady(12000), Eds::EdsIndexStatus::Ready) << Eds::lastError().toStdString();
        // Taken and released at once: whoever still holds the index lock when Ready is reported
        // has let it go by the time this returns.
        QMutexLocker settled(&Eds::indexLock());
    }
    QString edsDb(const QString &statement) const
    {
        QProcess tool;
        // The program has the same database open, so the tool waits up to five seconds for a lock
        // instead of failing at once.
        tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"),
                                               Eds::databasePath(), statement});
        tool.waitForFinished(30000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    GlobalParamItem *language = nullptr;
    QVariant savedLanguage;
    std::unique_ptr<ToolExecutor> executor;
};

} // namespace

TEST_F(KnowledgeVectors, EdsVectorPointsFromTheThresholdOnAndOnlyForBlobsOfTheModelsSize)
{
    const QString query = QStringLiteral("pump");
    // The script further down only inserts, so the tables have to exist first. The state is set by
    // hand because no pass builds these rows.
    ASSERT_TRUE(Eds::openConnection(Eds::databasePath()));
    Eds::setState(EipEdsIndexService::EdsIndexState::Ready);
    const std::vector<float> below = atCosine(query, 0.29);
    // Slightly above 0.3, so that rounding to float cannot push it under the threshold; 0.3005 *
    // 300 = 90.15 still gives 90.
    const std::vector<float> at = atCosine(query, 0.3005);
    // Confirms with the program's own cosine function that atCosine() hits its target, on which
    // the scores in this suite rest.
    ASSERT_NEAR(cosineSimilarity(tinyEngine().embed(query), below), 0.29, 1e-4);
    std::vector<float> wrongSize = atCosine(query, 0.9);
    // At cosine 0.9 a whole blob would earn about 270 points. One byte short, it must earn none,
    // which leaves "odd" with the 3 points of the word "pump" in its text.
    QByteArray shortBlob = Eds::vectorBlob(wrongSize);
    shortBlob.chop(1);
    runSqlite(Eds::databasePath(),
              QStringLiteral("INSERT INTO eds_chunks VALUES ('below', 'k1', 'product', 'A', 'alpha', '[]', 'A1', "
                             "'imported');"
                             "INSERT INTO eds_chunks VALUES ('at', 'k2', 'product', 'B', 'beta', '[]', 'B1', "
                             "'imported');"
                             "INSERT INTO eds_chunks VALUES ('odd', 'k3', 'product', 'C', 'pump gamma', '[]', 'C1', "
                             "'imported');"
                             "INSERT INTO eds_chunks_vec VALUES ('below', %1);"
                             "INSERT INTO eds_chunks_vec VALUES ('at', %2);"
                             "INSERT INTO eds_chunks_vec VALUES ('odd', X'%3');")
                  .arg(hexBlob(below), hexBlob(at), QString::fromLatin1(shortBlob.toHex())));

    bool vectors = false;
    const QList<EdsChunk> hits = Eds::search(query, 20, &vectors);
    // "below" has neither the word nor enough similarity, so it is no hit at all.
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits.at(0).chunk_id, "at");
    EXPECT_EQ(hits.at(0).score, 90) << "0.3 gives 90 points";
    EXPECT_EQ(hits.at(1).chunk_id, "odd");
    EXPECT_EQ(hits.at(1).score, 3) << "a blob of 1535 bytes counts 0";
    EXPECT_TRUE(vectors);
}

TEST_F(KnowledgeVectors, AnIndexBuiltWithTheModelSearchesInHybridMode)
{
    const QString eds = dataFolder() + "/app/plugins/EtherNetIP_EDS/Acme/pump.eds";
    QDir().mkpath(QFileInfo(eds).absolutePath());
    QFile file(eds);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[File]\nRevision = 1.0;\n[Device]\nVendName = \"Acme\";\nProdName = \"Pump motor\";\n"
               "Catalog = \"AP-100\";\n");
    file.close();
    Eds::forceRebuild();
    settle();
    EXPECT_EQ(edsDb("SELECT value FROM meta WHERE key = 'embedding_model_id'"), "onnx-384");
    const QString chunks = edsDb("SELECT count(*) FROM eds_chunks");
    // 1536 is 384 floats of 4 bytes; equal counts mean that no chunk was left without a vector of
    // full size.
    EXPECT_EQ(edsDb("SELECT count(*) FROM eds_chunks_vec WHERE length(embedding) = 1536"), chunks);

    // Vectors gone with the engine ready: the next pass puts them back.
    edsDb("DELETE FROM eds_chunks_vec");
    // With the state back at none, settle() has to wait for another pass, the one that must notice
    // the missing vectors.
    Eds::setState(EipEdsIndexService::EdsIndexState::None);
    settle();
    EXPECT_EQ(edsDb("SELECT count(*) FROM eds_chunks_vec"), chunks);

    // The query is the chunk's own text, so words and vector both speak for it. A cosine of 1 is
    // worth 300 points here, which puts 250 within reach of a close match.
    const QString text = edsDb("SELECT text FROM eds_chunks WHERE chunk_kind = 'product'");
    const QJsonObject answer = call("SearchEipEds", {{"query", text}});
    ASSERT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
    EXPECT_EQ(answer.value("search_mode").toString(), "hybrid_vector_keyword");
    EXPECT_GT(answer.value("matches").toArray().first().toObject().value("score").toInt(), 250);
}

TEST_F(KnowledgeVectors, ManualVectorsLendPointsToThreeTimesTheLimitAboveTheFloor)
{
    const QString query = QStringLiteral("motor speed");
    QString script = QStringLiteral(
        "CREATE TABLE chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, heading TEXT, anchor TEXT, "
        "text TEXT, citation TEXT, keywords TEXT, html_path TEXT, image_refs TEXT);"
        "CREATE TABLE chunk_vectors (chunk_id TEXT, embedding BLOB);");
    // Cosines run from 0.20 for m.0 to 0.89 for m.69 in steps of 0.01. The text "zzz" shares
    // nothing with the query, so any points come from the vectors.
    for (int i = 0; i < 70; ++i)
        script += QStringLiteral("INSERT INTO chunks VALUES ('m.%1', 'doc', 'en-US', 'T', '', '', 'zzz', 'man:%1', "
                                 "'[]', '', '[]');"
                                 "INSERT INTO chunk_vectors VALUES ('m.%1', %2);")
                      .arg(i)
                      .arg(hexBlob(atCosine(query, 0.2 + 0.01 * i)));
    // Just under the manual's threshold of 0.05, and without a row in `chunks`; it still counts
    // among the 71 cached vectors.
    script += QStringLiteral("INSERT INTO chunk_vectors VALUES ('floor', %1);").arg(hexBlob(atCosine(query, 0.049)));
    const QString manual = dataFolder() + "/app/documentation/EN/ide_manual.db";
    runSqlite(manual, script);

    ASSERT_EQ(IdeManual::databasePath(), manual);
    ASSERT_TRUE(IdeManual::vectorSearchAvailable());
    EXPECT_EQ(IdeManual::cachedVectors().size(), 71);
    // A limit of 20 lets the 60 most similar vectors lend points, m.10 to m.69. The best one earns
    // about 0.89 * 1000 = 890, give or take one for rounding.
    const QHash<QString, int> scores = IdeManual::vectorScores(query, 20);
    EXPECT_EQ(scores.size(), 60);
    EXPECT_FALSE(scores.contains("m.9")) << "the ten weakest lend nothing";
    EXPECT_TRUE(scores.contains("m.10"));
    EXPECT_NEAR(scores.value("m.69"), 890, 1);
    // A limit of 100 leaves room for 300 vectors, more than there are, so here it is the threshold
    // that keeps "floor" out.
    EXPECT_FALSE(IdeManual::vectorScores(query, 100).contains("floor"));

    const QJsonObject answer = call("SearchManual", {{"query", query}});
    ASSERT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
    EXPECT_EQ(answer.value("search_mode").toString(), "hybrid_vector_keyword");
    EXPECT_EQ(answer.value("matches").toArray().first().toObject().value("chunk_id").toString(), "m.69");
}

namespace {

// Shows a hit as first line and score, "1:152", so that one string compares both order and points.
QStringList rankedAttachHits(const QList<AttachDocHit> &hits)
{
    QStringList list;
    for (const AttachDocHit &hit : hits)
        list << QStringLiteral("%1:%2").arg(hit.startLine).arg(hit.score);
    return list;
}

// A page of one chunk on one line; the tests tell the pages apart by that line.
AttachDocChunk pageChunk(int page, int startLine, const QString &text)
{
    AttachDocChunk chunk;
    chunk.unitKind = QStringLiteral("page");
    chunk.unitLabel = QString::number(page);
    chunk.unitIndex = page;
    chunk.startLine = startLine;
    chunk.endLine = startLine;
    chunk.text = text;
    return chunk;
}

} // namespace

TEST_F(KnowledgeVectors, AttachmentHitsRankByKeywordAndVectorPointsThenByTheirFirstLine)
{
    const QString query = QStringLiteral("pump");
    AttachDocMeta meta;
    meta.docKey = QStringLiteral("ranked");
    meta.format = QStringLiteral("pdf");
    // Stored out of line order, so that the order of equal scores comes from the lines.
    const QList<AttachDocChunk> chunks{pageChunk(4, 13, "pump"), pageChunk(1, 1, "pump alpha"),
                                       pageChunk(2, 5, "pump beta"), pageChunk(3, 9, "gamma"),
                                       pageChunk(5, 17, "delta")};
    {
        // The database is opened and written under the index mutex; the block ends before
        // replaceVectors() and search(), which are called without it.
        QMutexLocker locker(&AttachDocIndexUtil::indexMutex());
        ASSERT_TRUE(AttachDocIndexUtil::openDatabase());
        ASSERT_TRUE(AttachDocIndexUtil::writeDocument(meta, chunks));
    }
    // Must give the same id that the written chunk has, or the vector would belong to no chunk.
    const auto id = [&meta](int page) { return AttachDocIndexUtil::chunkId(meta.docKey, page, 0); };
    ASSERT_EQ(AttachDocIndexUtil::replaceVectors(meta.docKey, {{id(1), atCosine(query, 0.5005)},
                                                               {id(2), atCosine(query, 0.3495)},
                                                               {id(3), atCosine(query, 0.3505)},
                                                               {id(5), atCosine(query, 0.2)}}),
              4);
    // The cosines were chosen against "pump". For "beta pump" the same vectors are measured
    // against another query vector, so page 2 now passes the threshold and those sums depend on
    // the tiny model.
    const struct
    {
        const char *query;
        int max;
        const char *ranking;
    } cases[] = {
        {"pump", 10, "1:152 9:105 5:2 13:2"},
        {"pump", 2, "1:152 9:105"},
        {"beta pump", 10, "1:164 5:124 9:121 13:2"},
    };
    for (const auto &c : cases) {
        bool vectors = false;
        const QStringList got =
            rankedAttachHits(AttachDocIndexUtil::search(meta.docKey, QLatin1String(c.query), c.max, &vectors));
        EXPECT_EQ(got.join(QLatin1Char(' ')), QLatin1String(c.ranking)) << c.query << " " << c.max;
        EXPECT_TRUE(vectors);
    }
}

// v2 gets 150 for its cosine, 3 for the word in its text and 10 more for the title: 163. v1 has 90
// from its vector alone, and b at 0.2995 has nothing. z1 and a2 tie at 3 and keep the order of
// insertion, which is not the order of their ids, so sorting by id would show.
TEST_F(KnowledgeVectors, EdsHitsRankByKeywordAndVectorPointsThenInRowOrder)
{
    const QString query = QStringLiteral("pump");
    ASSERT_TRUE(Eds::openConnection(Eds::databasePath()));
    Eds::setState(EipEdsIndexService::EdsIndexState::Ready);
    runSqlite(Eds::databasePath(),
              QStringLiteral("INSERT INTO eds_chunks VALUES ('z1', 'k1', 'product', 'T', 'pump', '[]', 'Z1', 'imported');"
                             "INSERT INTO eds_chunks VALUES ('a2', 'k2', 'product', 'T', 'pump', '[]', 'A2', 'imported');"
                             "INSERT INTO eds_chunks VALUES ('v1', 'k3', 'product', 'T', 'alpha', '[]', 'V1', "
                             "'imported');"
                             "INSERT INTO eds_chunks VALUES ('v2', 'k4', 'product', 'Pump', 'pump', '[]', 'V2', "
                             "'imported');"
                             "INSERT INTO eds_chunks VALUES ('b', 'k5', 'product', 'T', 'beta', '[]', 'B', 'imported');"
                             "INSERT INTO eds_chunks_vec VALUES ('v1', %1);"
                             "INSERT INTO eds_chunks_vec VALUES ('v2', %2);"
                             "INSERT INTO eds_chunks_vec VALUES ('b', %3);")
                  .arg(hexBlob(atCosine(query, 0.3005)), hexBlob(atCosine(query, 0.5005)),
                       hexBlob(atCosine(query, 0.2995))));
    // The limit of 3 cuts through the tie, so a2 is the one to go.
    const struct
    {
        int limit;
        const char *ranking;
    } cases[] = {{20, "v2:163 v1:90 z1:3 a2:3"}, {3, "v2:163 v1:90 z1:3"}};
    for (const auto &c : cases) {
        bool vectors = false;
        QStringList got;
        for (const EdsChunk &hit : Eds::search(query, c.limit, &vectors))
            got << QStringLiteral("%1:%2").arg(hit.chunk_id).arg(hit.score);
        EXPECT_EQ(got.join(QLatin1Char(' ')), QLatin1String(c.ranking)) << c.limit;
        EXPECT_TRUE(vectors);
    }
}

// Manual points are 1000 times the cosine above 0.05, plus 2 for the word in the text: m.3 gets
// 500 and m.4 gets 200 + 2. m.5 at 0.0495 without the word is no hit. m.1 and m.2 tie at 2 and
// come out by title, A before B, against both insertion and id order.
TEST_F(KnowledgeVectors, ManualHitsRankByKeywordAndVectorPointsThenByTitle)
{
    const QString query = QStringLiteral("pump");
    const QString chunk = QStringLiteral("INSERT INTO chunks VALUES ('%1', 'doc', 'en-US', '%2', '', '', '%3', "
                                         "'man:%1', '[]', '', '[]');");
    const QString vector = QStringLiteral("INSERT INTO chunk_vectors VALUES ('%1', %2);");
    const QString script =
        QStringLiteral("CREATE TABLE chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, heading TEXT, "
                       "anchor TEXT, text TEXT, citation TEXT, keywords TEXT, html_path TEXT, image_refs TEXT);"
                       "CREATE TABLE chunk_vectors (chunk_id TEXT, embedding BLOB);")
        + chunk.arg("m.1", "B", "pump") + chunk.arg("m.2", "A", "pump") + chunk.arg("m.3", "C", "zzz")
        + chunk.arg("m.4", "D", "pump") + chunk.arg("m.5", "E", "zzz")
        + vector.arg("m.3", hexBlob(atCosine(query, 0.5005))) + vector.arg("m.4", hexBlob(atCosine(query, 0.2005)))
        + vector.arg("m.5", hexBlob(atCosine(query, 0.0495)));
    runSqlite(dataFolder() + "/app/documentation/EN/ide_manual.db", script);
    const struct
    {
        int limit;
        const char *ranking;
    } cases[] = {{20, "m.3=500 m.4=202 m.2=2 m.1=2"}, {1, "m.3=500"}};
    for (const auto &c : cases) {
        QStringList got;
        for (const ManualHit &hit : IdeManual::search(query, c.limit, QString()))
            got << QStringLiteral("%1=%2").arg(hit.chunk_id).arg(hit.score);
        EXPECT_EQ(got.join(QLatin1Char(' ')), QLatin1String(c.ranking)) << c.limit;
    }
}
