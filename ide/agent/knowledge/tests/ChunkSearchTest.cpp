/*
 * Checks how an attached document becomes searchable: its lines are split into units by format,
 * units into chunks with line ranges, and chunks written to the index database are scored against
 * a query. Small helpers print units and chunks as short strings, so that a table row can state a
 * whole split. Writes happen with indexMutex held, and the lock is released before the searches.
 */
#include "KnowledgeFixture.h"

#include <QMutex>

namespace {

QString units(const QList<AttachDocUnit> &list)
{
    QStringList parts;
    for (const AttachDocUnit &unit : list)
        parts << QStringLiteral("%1:%2:%3:%4-%5").arg(unit.kind, unit.label).arg(unit.index).arg(unit.firstLine).arg(unit.lastLine);
    return parts.join(QLatin1Char(' '));
}

// One chunk prints as unit, chunk and lines: "u7:c0:2-4" is the first chunk of unit 7.
QString chunks(const QList<AttachDocChunk> &list)
{
    QStringList parts;
    for (const AttachDocChunk &chunk : list)
        parts << QStringLiteral("u%1:c%2:%3-%4").arg(chunk.unitIndex).arg(chunk.chunkIndex).arg(chunk.startLine).arg(chunk.endLine);
    return parts.join(QLatin1Char(' '));
}

// Chunk numbers start again at 0 in each unit, so only unit and chunk number together name a
// chunk.
QList<AttachDocChunk> chunksOfText(const QStringList &lines, const QString &format)
{
    QList<AttachDocChunk> all;
    for (const AttachDocUnit &unit : AttachDocIndexUtil::splitUnits(lines, format))
        all += AttachDocIndexUtil::chunkUnit(lines, unit);
    return all;
}

} // namespace

using ChunkSearch = KnowledgeTest;

TEST_F(ChunkSearch, UnitsAndChunksFollowPagesSheetsAndLengths)
{
    const QString x150(150, QLatin1Char('a'));
    const QString x3000(3000, QLatin1Char('b'));
    // A page takes its index from its marker, while sheets are numbered in order, after any text
    // ahead of them. The marker line belongs to the unit but not to its chunk: unit 1-4 gives
    // chunk 2-4. The format decides what a marker is, so in a txt file it is ordinary text.
    const struct
    {
        const char *name;
        QStringList lines;
        const char *format;
        const char *units;
        // Lengths decide where a chunk ends. The 150-character line is too short to stand alone
        // and takes the 3000-character one with it; 600 + 350 = 950 characters are enough to end
        // at the blank line.
        const char *chunks;
    } cases[] = {
        {"pdf page 7", {"=== page 7 ===", "one", "two", "three"}, "pdf", "page:7:7:1-4", "u7:c0:2-4"},
        {"two sheets", {"=== sheet: Motors ===", "M1", "=== sheet: Valves ===", "V1"}, "xlsx",
         "sheet:Motors:1:1-2 sheet:Valves:2:3-4", "u1:c0:2-2 u2:c0:4-4"},
        {"text before sheets", {"intro", "=== sheet: Motors ===", "M1", "=== sheet: Valves ===", "V1"}, "xlsx",
         "plain:1:1:1-1 sheet:Motors:2:2-3 sheet:Valves:3:4-5", "u1:c0:1-1 u2:c0:3-3 u3:c0:5-5"},
        {"markers in a text file", {"=== page 1 ===", "a", "=== page 2 ===", "b"}, "txt", "plain:1:1:1-4", "u1:c0:1-4"},
        {"short line takes a long one", {x150, x3000, "tail"}, "txt", "plain:1:1:1-3", "u1:c0:1-2 u1:c1:3-3"},
        {"950 characters end at a blank", {QString(600, 'c'), QString(350, 'd'), "", "tail"}, "docx",
         "section:1:1:1-4", "u1:c0:1-3 u1:c1:4-4"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(units(AttachDocIndexUtil::splitUnits(c.lines, QLatin1String(c.format))), QLatin1String(c.units)) << c.name;
        EXPECT_EQ(chunks(chunksOfText(c.lines, QLatin1String(c.format))), QLatin1String(c.chunks)) << c.name;
    }
    EXPECT_TRUE(AttachDocIndexUtil::chunkId(QStringLiteral("k"), 7, 0).endsWith(QLatin1String(":u7:c0")));

    // Terms of a single character are dropped, unless that leaves nothing: then the whole trimmed
    // query is the one term. Repeats that differ only in case keep the first spelling.
    EXPECT_EQ(AttachDocIndexUtil::queryTerms(QStringLiteral("电机 motor_speed x")),
              (QStringList{QStringLiteral("电机"), QStringLiteral("motor_speed")}));
    EXPECT_EQ(AttachDocIndexUtil::queryTerms(QStringLiteral(" a b c ")), QStringList{QStringLiteral("a b c")});
    EXPECT_EQ(AttachDocIndexUtil::queryTerms(QStringLiteral("Pump pump PUMP-1")),
              (QStringList{QStringLiteral("Pump"), QStringLiteral("PUMP-1")}));
    // A weak similarity counts for nothing instead of adding a few points: 0.349 gives 0, while
    // 0.5 gives 150.
    EXPECT_EQ(AttachDocIndexUtil::vectorScore(0.349f), 0);
    EXPECT_EQ(AttachDocIndexUtil::vectorScore(0.5f), 150);
    // Blanks are trimmed before the cut, so the four characters kept are all text.
    EXPECT_EQ(AttachDocIndexUtil::clipSnippet(QStringLiteral("  abcdef "), 4), QStringLiteral("abcd…"));
}

TEST_F(ChunkSearch, KeywordScoresCountSheetNamesAndTexts)
{
    AttachDocMeta meta;
    meta.docKey = QStringLiteral("plant");
    meta.format = QStringLiteral("xlsx");
    const QStringList lines{"=== sheet: Motors ===", "M1 7.5", "", "Motors in hall 2", "=== sheet: Valves ===", "V1"};
    QList<AttachDocChunk> list;
    for (const AttachDocUnit &unit : AttachDocIndexUtil::splitUnits(lines, meta.format)) {
        // Taken by value, because the copy is altered below and appended a second time.
        for (AttachDocChunk chunk : AttachDocIndexUtil::chunkUnit(lines, unit)) {
            list.append(chunk);
            if (unit.label == QLatin1String("Motors")) {
                // A second chunk of the same sheet, as a long sheet gives.
                chunk.chunkIndex = 1;
                chunk.startLine = 4;
                chunk.text = QStringLiteral("Motors in hall 2");
                list.append(chunk);
                break;
            }
        }
    }
    list[0].text = QStringLiteral("M1 7.5");
    {
        QMutexLocker locker(&AttachDocIndexUtil::indexMutex());
        ASSERT_TRUE(AttachDocIndexUtil::openDatabase());
        ASSERT_TRUE(AttachDocIndexUtil::writeDocument(meta, list));
    }
    const struct
    {
        const char *query;
        int max;
        const char *scores;
    } cases[] = {
        {"motors", 10, "4:10 2:8"},
        {"valves m1", 10, "6:8 2:2"},
        {"motors", 1, "4:10"},
        {"motors", 0, ""},
        {"pump", 10, ""},
    };
    for (const auto &c : cases) {
        // Starts as true, so the check below shows that search itself cleared it.
        bool vectors = true;
        QStringList got;
        for (const AttachDocHit &hit : AttachDocIndexUtil::search(meta.docKey, QLatin1String(c.query), c.max, &vectors))
            got << QStringLiteral("%1:%2").arg(hit.startLine).arg(hit.score);
        EXPECT_EQ(got.join(QLatin1Char(' ')), QLatin1String(c.scores)) << c.query << " " << c.max;
        EXPECT_FALSE(vectors) << "the engine is not ready";
    }
    // A new write of the document is what the next search reads.
    list[0].text = QStringLiteral("pump P1");
    {
        QMutexLocker locker(&AttachDocIndexUtil::indexMutex());
        ASSERT_TRUE(AttachDocIndexUtil::writeDocument(meta, list));
    }
    // The same query found nothing in the table above, so this hit comes from the rewritten chunk.
    EXPECT_EQ(AttachDocIndexUtil::search(meta.docKey, QStringLiteral("pump"), 10).size(), 1);
}
