/*
 * Exercises folder choice, table detection, vectors, the device list and lookups against an
 * installation folder made afresh for each test. The fixture points EipEdsIndexService at that
 * folder and keeps the LANGUAGE parameter, which tests change to pick a documentation folder or a
 * list. Databases are built by running the sqlite3 program, which must therefore be installed, and
 * device lists are written as XML. Files have to be in place before the IdeManual call that reads
 * them.
 */
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/knowledge/manual/IdeManual.h>
#include <app/Global.h>

#include <QDir>
#include <functional>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An installation folder whose documentation folders take small manual databases made by the sqlite3 tool.
class ManualDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EipEdsIndexService::useApplicationFolder(box.filePath("inst/app"));
        language = Global::instance()->params.item(QStringLiteral("LANGUAGE"));
        // The tests write through this pointer, so a missing parameter has to stop the test before
        // its body runs.
        ASSERT_NE(language, nullptr);
        saved = language->value;
    }
    void TearDown() override
    {
        // The parameter belongs to the one Global instance, so a value left behind would carry
        // over into the tests that follow.
        language->value = saved;
        EipEdsIndexService::useApplicationFolder(QString());
    }
    // Creates the database or, if the file exists, runs the statements on it, so a second call can
    // add rows. The absolute path is returned to be compared with what databasePath() gives.
    QString database(const QString &relative, const QString &statements)
    {
        const QString path = box.filePath("inst/app/" + relative);
        // sqlite3 creates a missing file but not the folders above it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {path, statements});
        // Waits for the tool to end, for at most 30 seconds, so that the test doesn't open a
        // half-written file.
        tool.waitForFinished(30000);
        return QFileInfo(path).absoluteFilePath();
    }

    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder,
    // which is removed along with the fixture.
    QTemporaryDir box;
    GlobalParamItem *language = nullptr;
    QVariant saved;
};

TEST_F(ManualDb, TheLanguageChoosesTheDocumentationFolder)
{
    const QString schema = QStringLiteral("CREATE TABLE c (chunk_id TEXT, text TEXT);");
    const QString cn = database("documentation/CN/ide_manual.db", schema);
    const QString en = database("documentation/EN/ide_manual.db", schema);
    language->value = 1;
    EXPECT_EQ(IdeManual::databasePath(), cn);
    EXPECT_EQ(IdeManual::defaultLocale(), "zh-CN");
    language->value = 0;
    EXPECT_EQ(IdeManual::databasePath(), en);
    // The folder of the chosen language comes first and the other one follows.
    EXPECT_EQ(IdeManual::documentationFolders(),
              (QStringList{QFileInfo(en).absolutePath(), QFileInfo(cn).absolutePath()}));

    // With the documentation inside the application folder gone, the one database left lies in a
    // folder beside it, in EN. Both language values have to end up there, although 1 prefers CN.
    QDir(box.filePath("inst/app/documentation")).removeRecursively();
    const QString only = database("../CORVID/documentation/EN/ide_manual.db", schema);
    for (int value : {0, 1}) {
        language->value = value;
        EXPECT_EQ(IdeManual::databasePath(), only) << value;
    }
}

TEST_F(ManualDb, TablesAreToldApartByTheirColumns)
{
    struct Case
    {
        QSet<QString> columns;
        bool chunk, device, embedding;
    };
    // An embedding column rules a table out as a chunk or device table. It makes an embedding
    // table only together with an id column: the fourth case has the column but neither chunk_id
    // nor device_id, and so is none of the three.
    const Case cases[] = {
        {{"chunk_id", "text"}, true, false, false},
        {{"chunk_id", "text", "embedding"}, false, false, true},
        {{"catalog", "type", "version"}, false, true, false},
        {{"catalog", "type", "version", "embedding"}, false, false, false},
        {{"device_id", "embedding"}, false, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IdeManual::isChunkTable(c.columns), c.chunk);
        EXPECT_EQ(IdeManual::isDeviceTable(c.columns), c.device);
        EXPECT_EQ(IdeManual::isEmbeddingTable(c.columns), c.embedding);
    }
    // The first table has a space and a double quote in its name, the quote doubled for SQL, and
    // its columns are in mixed case. It is found only if names are quoted properly and columns are
    // compared without regard to case.
    const QString path = database(
        "documentation/EN/ide_manual.db",
        "CREATE TABLE \"odd \"\"name\" (Chunk_ID TEXT, TEXT TEXT, title TEXT);"
        "CREATE TABLE devices_list (catalog TEXT, fold TEXT, type TEXT, version TEXT, description TEXT, reserved TEXT);"
        "INSERT INTO \"odd \"\"name\" VALUES ('m.1', 'body', 'Title');");
    language->value = 0;
    ASSERT_TRUE(IdeManual::openReadOnly(path));
    EXPECT_EQ(IdeManual::chunkTables(), QStringList{"odd \"name"});
    EXPECT_EQ(IdeManual::deviceTables(), QStringList{"devices_list"});
    // An unknown table gives an empty set of columns.
    EXPECT_TRUE(IdeManual::tableColumns("missing").isEmpty());
}

TEST_F(ManualDb, DeviceHitsAndVectors)
{
    // The spaces around catalog and version are trimmed for the id and the citation, but title,
    // keywords and text keep them as they stand in the row.
    const ManualHit device = IdeManual::deviceHit("devices_list", " QV110 ", "fold", "PLC", " 1.0 ", "A small PLC", "");
    EXPECT_EQ(device.chunk_id, "device.QV110#1.0");
    EXPECT_EQ(device.citation, "devices_list:QV110#1.0");
    EXPECT_EQ(device.title, " QV110 ");
    EXPECT_EQ(device.keywords, "[\" QV110 \",\"PLC\",\" 1.0 \"]");
    EXPECT_EQ(device.text,
              "catalog:  QV110 \nfold: fold\ntype: PLC\nversion:  1.0 \ndescription: A small PLC\nreserved: ");
    // An empty version still leaves the '#' at the end of the id, and empty values are left out of
    // the keywords.
    const ManualHit bare = IdeManual::deviceHit("Devicelist", "X", "", "", "", "", "");
    EXPECT_EQ(bare.chunk_id, "device.X#");
    EXPECT_EQ(bare.keywords, "[\"X\"]");

    // A vector here is 384 floats of 4 bytes, 1536 bytes in all. The blob of 1538 bytes is
    // accepted with its last two bytes unused, the one of 1535 is too short, and the row with a
    // blank id is dropped, which leaves two vectors.
    const QString path =
        database("documentation/EN/ide_manual.db", "CREATE TABLE vec (chunk_id TEXT, device_id TEXT, embedding BLOB);"
                                                   "CREATE TABLE dvec (device_id TEXT, embedding BLOB);"
                                                   "INSERT INTO vec VALUES ('a', 'z', zeroblob(1538));"
                                                   "INSERT INTO vec VALUES ('short', '', zeroblob(1535));"
                                                   "INSERT INTO vec VALUES ('  ', '', zeroblob(1536));"
                                                   "INSERT INTO dvec VALUES (' QV110#1.0 ', zeroblob(1536));");
    ASSERT_TRUE(IdeManual::ensureVectors(path));
    ASSERT_EQ(IdeManual::cachedVectors().size(), 2);
    // A device_id is trimmed and gets the prefix "device.", which makes it equal to the chunk_id
    // of a device hit.
    EXPECT_EQ(IdeManual::cachedVectors().at(0).key, "device.QV110#1.0");
    // This row has both ids, 'a' and 'z', and the chunk_id is the one used.
    EXPECT_EQ(IdeManual::cachedVectors().at(1).key, "a");
    EXPECT_EQ(IdeManual::cachedVectors().at(1).values.size(), 384u);

    database("documentation/EN/ide_manual.db", "INSERT INTO vec VALUES ('b', '', zeroblob(1536));");
    EXPECT_TRUE(IdeManual::ensureVectors(path));
    EXPECT_EQ(IdeManual::cachedVectors().size(), 2) << "loaded once per path";
    // A path that can't be loaded also empties the cache, so vectors of the former database don't
    // linger.
    EXPECT_FALSE(IdeManual::ensureVectors(box.filePath("none.db")));
    EXPECT_TRUE(IdeManual::cachedVectors().isEmpty());
}

} // namespace

namespace {

// Writes a device list, creating its folders first and replacing a list that is already there.
void writeList(const QString &path, const char *xml)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(xml);
}

TEST_F(ManualDb, TheDeviceListAnswersWithoutTheDatabase)
{
    writeList(box.filePath("inst/app/Devicelist/CN/Devicelist.xml"),
              "<List><G Family=\"CNF\"><S name=\"CN-1\"/></G></List>");
    // Of the four stations the one with an empty name is skipped, leaving three. The first shows
    // that names are trimmed and runs of spaces in the description become one.
    writeList(box.filePath("inst/app/Devicelist/Eng/Devicelist.xml"),
              "<List>"
              "<Group Family=\"QV\"><Station name=\" QV_110 \" Module_id=\"7\">  A   small PLC </Station>"
              "<Station name=\"\">skipped</Station><Station name=\"QV_110\">second</Station></Group>"
              "<Group Family=\"Panels\" DeviceKind=\"hmi\"><Station name=\"HP-7\">Panel</Station></Group>"
              "</List>");
    language->value = 0;
    const QList<ManualHit> entries = IdeManual::loadDevicelist();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).chunk_id, "device.QV_110#7");
    EXPECT_EQ(entries.at(0).citation, "Devicelist:QV_110#7");
    EXPECT_EQ(entries.at(0).heading, "PLC");
    EXPECT_EQ(entries.at(0).html_path, "QV");
    EXPECT_TRUE(entries.at(0).text.endsWith(
        "description: A small PLC\nreserved: \nsource: Devicelist.xml (creatable station)\n"));
    // A station without Module_id gets "devicelist" as its version, so its id still has something
    // after the '#'.
    EXPECT_EQ(entries.at(1).anchor, "devicelist");
    // DeviceKind="hmi" makes the type HMI; the first group has no such attribute and comes out as
    // PLC.
    EXPECT_EQ(entries.at(2).heading, "HMI");

    EXPECT_EQ(IdeManual::findDevicelistEntry("qv-110", "").chunk_id, "device.QV_110#7") << "the first in file order";
    EXPECT_EQ(IdeManual::findDevicelistEntry("QV_110", "devicelist").text.contains("second"), true);
    // A version that isn't in the list finds nothing, instead of falling back to another version
    // of the same catalog.
    EXPECT_TRUE(IdeManual::findDevicelistEntry("QV_110", "8").chunk_id.isEmpty());
    EXPECT_TRUE(IdeManual::findDevicelistEntry("  ", "").chunk_id.isEmpty());

    language->value = 1;
    EXPECT_EQ(IdeManual::loadDevicelist().first().title, "CN-1");
}

} // namespace

namespace {

TEST_F(ManualDb, ChunksAndDevicesAreFoundByIdCitationOrKey)
{
    language->value = 0;
    writeList(box.filePath("inst/app/Devicelist/Eng/Devicelist.xml"),
              "<List><G Family=\"QV\"><S name=\"LIST_ONLY\" Module_id=\"3\">from the list</S></G></List>");
    // b_chunks is made from a_chunks while that is still empty, so it takes over the columns and
    // no rows. The id m.1 then goes into both tables, and the citation 'shared' to a short text in
    // one and a longer text in the other.
    database("documentation/EN/ide_manual.db",
             "CREATE TABLE a_chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, heading TEXT, anchor TEXT, "
             "text TEXT, citation TEXT, keywords TEXT, html_path TEXT, image_refs TEXT);"
             "CREATE TABLE b_chunks AS SELECT * FROM a_chunks;"
             "CREATE TABLE devices_list (catalog TEXT, fold TEXT, type TEXT, version TEXT, description TEXT, "
             "reserved TEXT);"
             "INSERT INTO a_chunks (chunk_id, text, citation) VALUES ('m.1', 'first table', 'man#1');"
             "INSERT INTO b_chunks (chunk_id, text, citation) VALUES ('m.1', 'second table', 'x');"
             "INSERT INTO a_chunks (chunk_id, text, citation) VALUES ('m.2', 'short', 'shared');"
             "INSERT INTO b_chunks (chunk_id, text, citation) VALUES ('m.3', 'the longer text', 'shared');"
             "INSERT INTO devices_list VALUES ('QV_110', 'QV', 'PLC', '1.0', 'a PLC', '');");
    // The read is kept as a function and run in the loop below, and how names the case in a
    // failure message.
    struct Case
    {
        const char *how;
        std::function<ManualHit()> read;
        const char *chunkId;
    };
    // Version 2.0 matches neither the row with 1.0 nor the list, which holds LIST_ONLY alone, so
    // the result is empty. "man#1" is first tried as catalog "man" with version "1" and then found
    // as a citation.
    const Case cases[] = {
        {"a chunk id in two tables", [] { return IdeManual::readByChunkId(" m.1 "); }, "m.1"},
        {"a device key with '-' and another case", [] { return IdeManual::readByChunkId("DEVICE.qv-110#1.0"); },
         "device.QV_110#1.0"},
        {"a device citation", [] { return IdeManual::readByCitation("devices_list:QV_110#1.0"); }, "device.QV_110#1.0"},
        {"another version falls through to the list", [] { return IdeManual::readByChunkId("device.QV_110#2.0"); }, ""},
        {"a list entry by citation", [] { return IdeManual::readByCitation("Devicelist:LIST_ONLY#3"); },
         "device.LIST_ONLY#3"},
        {"the longer of a shared citation", [] { return IdeManual::readByCitation("shared"); }, "m.3"},
        {"a citation with '#' naming a chunk", [] { return IdeManual::readByCitation("man#1"); }, "m.1"},
        {"a dotted key that is no chunk", [] { return IdeManual::readByChunkId("no.such"); }, ""},
        {"a catalog name alone", [] { return IdeManual::readByChunkId("QV_110"); }, "device.QV_110#1.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.read().chunk_id, c.chunkId) << c.how;
    // The id is in both tables; chunkByKey stops at the first table that has it, and a_chunks
    // comes before b_chunks.
    EXPECT_EQ(IdeManual::readByChunkId("m.1").text, "first table");

    // Without the database a device key still resolves through the list; a citation does not.
    QDir(box.filePath("inst/app/documentation")).removeRecursively();
    EXPECT_EQ(IdeManual::readByChunkId("device.LIST_ONLY#3").chunk_id, "device.LIST_ONLY#3");
    EXPECT_TRUE(IdeManual::readByCitation("Devicelist:LIST_ONLY#3").chunk_id.isEmpty());
}

} // namespace
