/*
 * Checks the points of single scoring calls, then whole searches over databases and device lists
 * written for each test. The central test compares search(), which scores chunks kept in folded
 * form, with scannedRanking, which reads every row by SQL and scores its plain strings. Both sides
 * are turned into "id=score" lists, so a wrong score shows up even where the order is right. The
 * fixture sets LANGUAGE to 0, and its helpers write to the EN and Eng folders that go with it.
 */
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/knowledge/manual/IdeManual.h>
#include <app/Global.h>

#include <MessageCapture.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ManualRanking, TermsAndPoints)
{
    // "qv110" is dropped as a repeat of "QV110" in another case, and "a" as too short beside other
    // terms. The next two lines show that a lone letter or bare punctuation stays when the query
    // has nothing else.
    EXPECT_EQ(IdeManual::queryTerms("QV110 PLC qv110 如何 a"), (QStringList{"QV110", "PLC", "如何"}));
    EXPECT_EQ(IdeManual::queryTerms(" a "), QStringList{"a"});
    EXPECT_EQ(IdeManual::queryTerms(" ?! "), QStringList{"?!"});
    EXPECT_TRUE(IdeManual::queryTerms("  ").isEmpty());
    for (const char *code : {"QV110", "X2", "AB-CD", "io_module"})
        EXPECT_TRUE(IdeManual::isModelCodeTerm(code)) << code;
    for (const char *word : {"manual", "1234", "a"})
        EXPECT_FALSE(IdeManual::isModelCodeTerm(word)) << word;
    // Case and the choice between '-' and '_' are both ignored here.
    EXPECT_TRUE(IdeManual::termMatches("The QV_110 unit", "qv-110"));

    struct Case
    {
        const char *what;
        int points;
        int expected;
    };
    // The device cases add up as follows. PLC against a PLC row is 40 for the type, 35 for a
    // device word and 200 for the matching kind, 275 in all. Against an HMI row just the 35
    // remain. 型号 names no kind, so it gets 35 + 200 = 235. The type EIP earns no extras, which
    // leaves the 300 for the catalog.
    const Case cases[] = {
        {"a chunk id ending in '#' plus the term", IdeManual::chunkKeywordScore("", "", "", {"Setup"}, "m#setup"), 300},
        {"a model code in the title", IdeManual::chunkKeywordScore("QV110 wiring", "", "", {"QV110"}, "m.1"), 340},
        {"a word in the title", IdeManual::chunkKeywordScore("Wiring", "", "", {"wiring"}, "m.1"), 8},
        {"a word in keywords and text", IdeManual::chunkKeywordScore("", "[\"pump\"]", "pump", {"pump"}, "m.1"), 7},
        {"no terms", IdeManual::chunkKeywordScore("x", "x", "x", {}, "x"), 0},
        {"PLC against a PLC row", IdeManual::deviceScore("QV110", "", "PLC", "", "", "", {"PLC"}), 275},
        {"PLC against an HMI row", IdeManual::deviceScore("HP7", "", "HMI", "", "", "", {"PLC"}), 35},
        {"型号 against a typed row", IdeManual::deviceScore("HP7", "", "HMI", "", "", "", {"型号"}), 235},
        {"the catalog itself", IdeManual::deviceScore("QV-110", "", "EIP", "", "", "", {"qv_110"}), 300},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.points, c.expected) << c.what;
}

// A manual database and a device list in an installation folder.
class ManualSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EipEdsIndexService::useApplicationFolder(box.filePath("app"));
        language = Global::instance()->params.item(QStringLiteral("LANGUAGE"));
        // The value is kept before it is overwritten, so that TearDown can put it back for later
        // tests.
        saved = language->value;
        language->value = 0;
    }
    void TearDown() override
    {
        language->value = saved;
        EipEdsIndexService::useApplicationFolder(QString());
    }
    // Running further statements on an existing file changes it in place, which the last step of
    // the scan comparison uses to alter a row between searches.
    void database(const QString &statements)
    {
        const QString path = box.filePath("app/documentation/EN/ide_manual.db");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {path, statements});
        tool.waitForFinished(30000);
    }
    void deviceList(const char *xml)
    {
        const QString path = box.filePath("app/Devicelist/Eng/Devicelist.xml");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(xml);
    }
    // Keeps the order of the hits, so comparing the lists checks the ranking as well as the
    // selection.
    static QStringList ids(const QList<ManualHit> &hits)
    {
        QStringList list;
        for (const ManualHit &hit : hits)
            list << hit.chunk_id;
        return list;
    }

    QTemporaryDir box;
    GlobalParamItem *language = nullptr;
    QVariant saved;
};

TEST_F(ManualSearch, LocalesDevicesAndTheDeviceList)
{
    // The one chunk is in zh-CN, and the device row has the same catalog and version as the first
    // entry of the list below, so both lead to the id device.QV110#1.0.
    database("CREATE TABLE chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, heading TEXT, anchor TEXT, "
             "text TEXT, citation TEXT, keywords TEXT, html_path TEXT, image_refs TEXT);"
             "CREATE TABLE devices_list (catalog TEXT, fold TEXT, type TEXT, version TEXT, description TEXT, "
             "reserved TEXT);"
             "INSERT INTO chunks (chunk_id, locale, title, text, citation) VALUES "
             "('m.1', 'zh-CN', 'QV110 接线', 'body', 'man:qv110');"
             "INSERT INTO devices_list VALUES ('QV110', 'QV', 'PLC', '1.0', 'a PLC', '');");
    deviceList("<L><G Family=\"QV\"><S name=\"QV110\" Module_id=\"1.0\">dup</S><S name=\"QV210\">other</S></G></L>");

    // No chunk is in en-US and no device contains 接线, so search() repeats itself without a locale.
    EXPECT_EQ(ids(IdeManual::search("接线", 20, "en-US")), QStringList{"m.1"})
        << "all locales when the wanted one has no hit";
    const QList<ManualHit> hits = IdeManual::search("QV110", 20, "zh-CN");
    EXPECT_EQ(ids(hits), (QStringList{"m.1", "device.QV110#1.0"})) << "340 for the code in the title, 300 the catalog";
    // doc_id tells the two copies apart: the row of the table is kept and the entry of the list
    // left out.
    EXPECT_EQ(hits.last().doc_id, "devices_list") << "the list's copy of a row already found is not added";
    // This device stands in the list alone and has no Module_id, so "devicelist" takes the place
    // of its version.
    EXPECT_EQ(ids(IdeManual::search("QV210", 20, "")), QStringList{"device.QV210#devicelist"});
    EXPECT_EQ(IdeManual::search("QV110", 1, "").size(), 1);
    EXPECT_TRUE(IdeManual::search("  ", 20, "").isEmpty());
    EXPECT_TRUE(IdeManual::search("QV110", 0, "").isEmpty());

    QDir(box.filePath("app/documentation")).removeRecursively();
    EXPECT_EQ(ids(IdeManual::search("QV110", 20, "")), QStringList{"device.QV110#1.0"}) << "the list alone";
}

// The ranking of a plain scan: every row read and scored from its own fields, then a stable sort.
QStringList scannedRanking(const QString &path, const QString &query, int limit, const QString &locale)
{
    QList<ManualHit> hits;
    {
        // Uses a connection of its own, apart from the one search() reads through. The inner block
        // ends the query and the handle before removeDatabase, which Qt warns about while a
        // connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ranking_scan"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery rows(db);
        rows.exec(QStringLiteral("SELECT chunk_id, title, keywords, text, locale FROM chunks"));
        const QStringList terms = IdeManual::queryTerms(query);
        while (rows.next()) {
            ManualHit hit;
            hit.chunk_id = rows.value(0).toString();
            hit.title = rows.value(1).toString();
            hit.score = IdeManual::chunkKeywordScore(hit.title, rows.value(2).toString(), rows.value(3).toString(),
                                                     terms, hit.chunk_id);
            // Rows without points are left out, and the locale is applied before the limit, so the
            // limit counts matching rows.
            if (hit.score > 0 && (locale.isEmpty() || rows.value(4).toString() == locale))
                hits << hit;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ranking_scan"));
    // Higher scores come first, then titles in ascending order. The stable sort leaves rows equal
    // in both as they were read, which search() has to reproduce.
    std::stable_sort(hits.begin(), hits.end(), [](const ManualHit &a, const ManualHit &b) {
        return a.score != b.score ? a.score > b.score : a.title < b.title;
    });
    QStringList ranking;
    // Stops at the shorter of the limit and the list, so fewer hits than asked for are fine.
    for (int i = 0; i < std::min(limit, int(hits.size())); ++i)
        ranking << QStringLiteral("%1=%2").arg(hits.at(i).chunk_id).arg(hits.at(i).score);
    return ranking;
}

// Writes hits in the same "id=score" form as scannedRanking, so that the two can be compared
// directly.
QStringList ranking(const QList<ManualHit> &hits)
{
    QStringList list;
    for (const ManualHit &hit : hits)
        list << QStringLiteral("%1=%2").arg(hit.chunk_id).arg(hit.score);
    return list;
}

TEST_F(ManualSearch, KeptChunksRankAsAScanOfEveryRow)
{
    // Mixed letter case, '-' against '_', letters with case outside ASCII, CJK, a supplementary
    // character and ties of score and title.
    const QStringList words{"Pump", "VALVE", "qv-110", "QV_110", "Straße", "ÄRGER", "ärger", "接线", "Σίσυφος",
                            "io_module", "IO-Module", "x2", "𐐀BC", "alarm"};
    database("CREATE TABLE chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, heading TEXT, anchor TEXT, "
             "text TEXT, citation TEXT, keywords TEXT, html_path TEXT, image_refs TEXT);");
    const QString path = box.filePath("app/documentation/EN/ide_manual.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ranking_fill"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        // One transaction around all the inserts saves a commit for each of the 1500 rows.
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO chunks (chunk_id, locale, title, text, keywords) VALUES (?, ?, ?, ?, ?)"));
        // The number after the title word is i % 7, which i % 14 already fixes, so the 14 words
        // give just 14 different titles and many ties. The ids end in "Pump" for even i and in 接线
        // for odd i, since i * 7 modulo 14 is 0 or 7.
        for (int i = 0; i < 1500; ++i) {
            insert.addBindValue(QStringLiteral("m.%1#%2").arg(i).arg(words.at((i * 7) % words.size())));
            // Every third row is zh-CN, 500 of the 1500, so a search by locale has fewer rows to
            // choose from.
            insert.addBindValue(i % 3 ? QStringLiteral("en-US") : QStringLiteral("zh-CN"));
            insert.addBindValue(words.at(i % words.size()) + QStringLiteral(" %1").arg(i % 7));
            insert.addBindValue(QStringLiteral("%1 and %2 on line %3")
                                    .arg(words.at((i * 3) % words.size()), words.at((i * 11) % words.size()))
                                    .arg(i));
            insert.addBindValue(QStringLiteral("[\"%1\"]").arg(words.at((i * 5) % words.size())));
            ASSERT_TRUE(insert.exec());
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ranking_fill"));

    // The queries repeat the stored words in other spellings: ß against ss, a final sigma against
    // capitals, and a supplementary letter in the other case. "?!" and "nothing" are in no row, so
    // empty results are compared too.
    const char *queries[] = {"pump", "qv_110 VALVE", "QV-110", "strasse STRASSE straße", "ärger", "接线 x2",
                             "σίσυφος", "ΣΊΣΥΦΟΣ", "IO_module alarm", "𐐨bc", "line 14", "m.77", "?!", "nothing"};
    int found = 0;
    for (const char *query : queries) {
        for (const QString &locale : {QString(), QStringLiteral("zh-CN")}) {
            SCOPED_TRACE(std::string(query) + " / " + locale.toStdString());
            const QStringList expected = scannedRanking(path, QString::fromUtf8(query), 25, locale);
            // The test writes no device list, no device table and no vectors, so the scores in the
            // hits are those of the chunks alone.
            EXPECT_EQ(ranking(IdeManual::search(QString::fromUtf8(query), 25, locale)), expected);
            found += expected.size();
        }
    }

    // Two empty lists are equal, so this total makes sure that the comparisons above had something
    // to compare.
    EXPECT_GT(found, 200) << "the queries find rows";

    // The '#' in the pattern limits the change to row 5, as "m.5%" would also take in m.50 and
    // others. The first searches have already loaded the chunks, so the new title is found only if
    // they are loaded again.
    database("UPDATE chunks SET title = 'Pump rewritten', text = text || ' longer' WHERE chunk_id LIKE 'm.5#%';");
    EXPECT_EQ(ranking(IdeManual::search("rewritten", 25, "")), scannedRanking(path, "rewritten", 25, ""))
        << "a changed file is read again";
    // Both rankings would also agree if neither found the row, so a hit is asked for separately.
    EXPECT_FALSE(IdeManual::search("rewritten", 25, "").isEmpty());
}

} // namespace

namespace {

TEST_F(ManualSearch, AnUnreadableTableIsLoggedOnceAndTheRestStillAnswers)
{
    // The table broken has chunk_id and text, enough to count as a chunk table, but it lacks other
    // columns that a chunk query reads, so its query fails.
    database("CREATE TABLE broken (chunk_id TEXT, text TEXT);"
             "CREATE TABLE devices_list (catalog TEXT, fold TEXT, type TEXT, version TEXT, description TEXT, "
             "reserved TEXT);"
             "INSERT INTO broken VALUES ('m.1', 'QV110');"
             "INSERT INTO devices_list VALUES ('QV110', 'QV', 'PLC', '1.0', '', '');");
    // The capture has to begin before the first search, because the failure is reported there and
    // not repeated by the second.
    MessageCapture capture;
    const QList<ManualHit> first = IdeManual::search("QV110", 20, "");
    const QList<ManualHit> second = IdeManual::search("QV110", 20, "");
    const QStringList warnings = capture.texts(QtWarningMsg);
    // The failing table is passed over, and the device row is still found, in the first search and
    // in the second.
    EXPECT_EQ(ids(first), QStringList{"device.QV110#1.0"});
    EXPECT_EQ(ids(second), ids(first));
    ASSERT_EQ(warnings.size(), 1) << warnings.join("\n").toStdString();
    EXPECT_TRUE(warnings.first().contains("broken"));
}

} // namespace
