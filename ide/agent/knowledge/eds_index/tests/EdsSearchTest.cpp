/*
 * Pins down how the index is searched: the points for keywords and vectors, the ranking and its
 * limit, reading one chunk, and the answers given while the index is busy, failed or gone. The
 * fixture opens the database and marks the index Ready by hand, and rows then go in as plain SQL
 * without an index pass. Tests change the shared state or hold the index lock themselves to play
 * the part of a pass.
 */
#include "EdsIndexFixture.h"

#include <QFile>
#include <QMutex>

namespace Eds = EipEdsIndexService;

namespace {

EdsChunk chunkOf(const char *catalog, const char *title, const char *text, const char *key = "eds1_k")
{
    EdsChunk chunk;
    chunk.catalog = QString::fromUtf8(catalog);
    chunk.title = QString::fromUtf8(title);
    chunk.text = QString::fromUtf8(text);
    chunk.eds_key = QString::fromUtf8(key);
    return chunk;
}

} // namespace

// An index of chunks written with the sqlite3 tool, ready to be searched.
class EdsSearch : public EdsIndexTest
{
protected:
    void SetUp() override
    {
        EdsIndexTest::SetUp();
        ASSERT_TRUE(Eds::openConnection(Eds::databasePath()));
        Eds::setState(EipEdsIndexService::EdsIndexState::Ready);
    }
    QString db(const QString &statement) const { return sqlite(Eds::databasePath(), statement); }
};

TEST_F(EdsSearch, KeywordAndVectorPoints)
{
    struct Case
    {
        const char *what;
        EdsChunk chunk;
        QStringList tokens;
        int points;
    };
    // Points add up per token over the fields. The last case is 40 for the equal catalog, 10 for
    // the title, 3 for the text and 5 for the file key, which makes 58.
    const Case cases[] = {
        {"catalog equal to the token", chunkOf("QV110", "", ""), {"qv110"}, 40},
        {"catalog containing the token", chunkOf("QV110-EIP", "", ""), {"QV110"}, 20},
        {"a letter in the title", chunkOf("", "ABC", ""), {"a"}, 10},
        {"two tokens in the text", chunkOf("", "", "pump and valve"), {"pump", "valve"}, 6},
        {"the file key", chunkOf("", "", "", "eds1_xyz"), {"XYZ"}, 5},
        {"every field", chunkOf("QV110", "QV110", "QV110", "eds1_qv110"), {"QV110"}, 58},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eds::keywordScore(c.chunk, c.tokens), c.points) << c.what;
    EXPECT_TRUE(Eds::queryTokens(QStringLiteral(" ,; / | ,")).isEmpty());
    EXPECT_EQ(Eds::queryTokens(QStringLiteral("QV110, Exclusive|owner")), (QStringList{"QV110", "Exclusive", "owner"}));
    // Similarity has a cut-off and no slope from zero: 0.29 earns nothing, while 0.3 already earns
    // 90, which is 300 times the value.
    EXPECT_EQ(Eds::vectorScore(0.29f), 0);
    EXPECT_EQ(Eds::vectorScore(0.3f), 90);
    EXPECT_EQ(Eds::vectorScore(1.0f), 300);
}

TEST_F(EdsSearch, RanksKeepsTheLimitAndReadsOneChunk)
{
    QString inserts = QStringLiteral("BEGIN;");
    // Every third row from 0 says "pump only" and scores 3, the other 33 say "pump valve" and
    // score 6. As 33 is more than the limit of 20, the best score must be 6.
    for (int i = 0; i < 50; ++i)
        inserts += QStringLiteral("INSERT INTO eds_chunks VALUES ('c%1', 'eds1_k%1', "
                                  "'product', 'T%1', "
                                  "'pump %2', '[]', 'CAT%1', 'imported');")
                       .arg(i)
                       .arg(i % 3 ? QStringLiteral("valve") : QStringLiteral("only"));
    db(inserts + QStringLiteral("COMMIT;"));

    // Both flags start true, so finding them false proves that the search wrote them.
    bool vectors = true;
    bool busy = true;
    const QList<EdsChunk> hits = Eds::search(QStringLiteral("pump valve"), 20, &vectors, &busy);
    ASSERT_EQ(hits.size(), 20);
    for (int i = 1; i < hits.size(); ++i)
        EXPECT_GE(hits.at(i - 1).score, hits.at(i).score);
    EXPECT_EQ(hits.first().score, 6);
    EXPECT_FALSE(vectors) << "the engine is not ready here";
    EXPECT_FALSE(busy);
    EXPECT_EQ(Eds::search(QStringLiteral("CAT7"), 5).first().chunk_id, "c7");

    EXPECT_TRUE(Eds::search(QStringLiteral("   "), 20).isEmpty());
    EXPECT_TRUE(Eds::search(QStringLiteral("pump"), 0).isEmpty());
    EXPECT_TRUE(Eds::search(QStringLiteral(", ; /"), 20).isEmpty());

    EXPECT_EQ(Eds::readChunk(QStringLiteral(" c7 ")).text, "pump valve");
    EXPECT_TRUE(Eds::readChunk(QStringLiteral("C7")).chunk_id.isEmpty()) << "ids match in their case";
}

TEST_F(EdsSearch, ABusyIndexIsToldApart)
{
    db(QStringLiteral("INSERT INTO eds_chunks VALUES ('c1', 'k', 'product', 'T', "
                      "'pump', '[]', 'CAT', 'imported')"));
    bool busy = false;
    {
        // Holding the lock here stands in for a running pass. Both calls must return at once with
        // busy set, and the flag is cleared between them so that each has to set it.
        QMutexLocker pass(&Eds::indexLock());
        EXPECT_TRUE(Eds::search(QStringLiteral("pump"), 20, nullptr, &busy).isEmpty());
        EXPECT_TRUE(busy);
        busy = false;
        EXPECT_TRUE(Eds::readChunk(QStringLiteral("c1"), &busy).chunk_id.isEmpty());
        EXPECT_TRUE(busy);
    }
    Eds::setState(EipEdsIndexService::EdsIndexState::Indexing);
    EXPECT_TRUE(Eds::search(QStringLiteral("pump"), 20, nullptr, &busy).isEmpty());
    EXPECT_TRUE(busy);

    // Unlike Indexing, a Failed state does not stop a search: the row is still found, busy is
    // cleared and the status goes back to Ready.
    Eds::setState(EipEdsIndexService::EdsIndexState::Failed);
    EXPECT_EQ(Eds::search(QStringLiteral("pump"), 20, nullptr, &busy).size(), 1);
    EXPECT_FALSE(busy);
    EXPECT_EQ(Eds::status(), Eds::EdsIndexStatus::Ready) << "a hit proves the index readable";
}

TEST_F(EdsSearch, ADeletedDatabaseIsNotBuilt)
{
    // SetUp left the state at Ready, so the search itself has to notice that the files are gone
    // and change the status.
    Eds::removeDatabaseFiles(Eds::databasePath());
    EXPECT_TRUE(Eds::search(QStringLiteral("pump"), 20).isEmpty());
    EXPECT_EQ(Eds::status(), Eds::EdsIndexStatus::NotBuilt);
}
