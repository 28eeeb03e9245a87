/*
 * Drives the SearchManual and ReadManual tools with JSON arguments and compares their JSON
 * answers. SetUp points the EDS index at a folder of the fixture, puts one EDS file there, then
 * makes the executor, waits for the index and pins the global language; TearDown restores the
 * language and sets the folder again. A test that wants a manual fills the database through
 * manual(), so the other one meets a folder without it.
 */
#include <agent/knowledge/eds_index/tests/EdsIndexFixture.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>
#include <app/Global.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

#include <memory>

namespace Eds = EipEdsIndexService;

namespace {

// SearchManual and ReadManual through the executor: a manual database made by
// the sqlite3 tool, and an EDS library with a product of the same name.
class ManualTools : public EdsIndexTest
{
protected:
    void SetUp() override
    {
        EdsIndexTest::SetUp();
        Eds::useApplicationFolder(folder() + QStringLiteral("/app"));
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
        writeFile("app/plugins/EtherNetIP_EDS/Tessorx/qv110.eds",
                  "[File]\nRevision = 1.0;\n[Device]\nVendName = \"Tessor\";\nCatalog = \"QV110-EIP\";\n");
        executor = std::make_unique<ToolExecutor>();
        Eds::waitUntilReady(12000);
        QMutexLocker settled(&Eds::indexLock());
        // The parameter belongs to the global instance and outlives the test, so its old value is
        // kept for TearDown.
        language = Global::instance()->params.item(QStringLiteral("LANGUAGE"));
        saved = language->value;
        language->value = 0;
    }
    void TearDown() override
    {
        language->value = saved;
        QMutexLocker settled(&Eds::indexLock());
        Eds::useApplicationFolder(QString());
    }
    void manual(const QString &statements)
    {
        // An empty file is a valid empty SQLite database, so the statements can start with CREATE
        // TABLE.
        const QString path = writeFile("app/documentation/EN/ide_manual.db", QByteArray());
        sqlite(path, statements);
    }
    QJsonObject call(const QString &tool, const QJsonObject &arguments)
    {
        // An answer that is not a JSON object turns into an empty one, so checks for ok or for an
        // error text then fail.
        return QJsonDocument::fromJson(executor->executeTool(tool, compactJson(arguments)).toUtf8()).object();
    }
    static QStringList sources(const QJsonObject &answer)
    {
        QStringList list;
        for (const QJsonValue &match : answer.value("matches").toArray())
            list << match.toObject().value("source").toString();
        return list;
    }

    GlobalParamItem *language = nullptr;
    QVariant saved;
    // Made after the folders are chosen: its start asks for an index pass.
    std::unique_ptr<ToolExecutor> executor;
};

TEST_F(ManualTools, SearchCitesTheManualBesideTheEdsKnowledge)
{
    QString rows;
    // 45 rows exceed the highest limit of 40, so the counts below come from the limit and not from
    // a lack of rows. Row 0 holds 361 characters, one more than a snippet keeps.
    for (int i = 0; i < 45; ++i)
        rows += QStringLiteral("INSERT INTO chunks VALUES ('m.%1', 'doc', 'en-US', 'QV110 part %1', 'PLC', '', "
                               "'%2', 'man:qv110#%1', 'not json', 'QV', '[]');")
                    .arg(i)
                    .arg(i == 0 ? QString(361, QLatin1Char('t')) : QStringLiteral("short"));
    manual("CREATE TABLE chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, heading TEXT, anchor TEXT, "
           "text TEXT, citation TEXT, keywords TEXT, html_path TEXT, image_refs TEXT);" +
           rows);

    const QJsonObject answer = call("SearchManual", {{"query", "QV110"}});
    ASSERT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
    EXPECT_EQ(answer.value("manual_count").toInt(), 20);
    EXPECT_TRUE(sources(answer).contains("eip_eds")) << compactJson(answer).toStdString();
    EXPECT_EQ(answer.value("count").toInt(), 20 + answer.value("eip_eds_count").toInt());
    const QJsonObject first = answer.value("matches").toArray().first().toObject();
    // The device type is read from the heading column and the family from html_path, where the
    // rows put 'PLC' and 'QV'.
    EXPECT_EQ(first.value("device_type").toString(), "PLC");
    EXPECT_EQ(first.value("family").toString(), "QV");
    const QJsonObject longest = [&] {
        for (const QJsonValue &match : answer.value("matches").toArray())
            if (match.toObject().value("chunk_id") == "m.0")
                return match.toObject();
        return QJsonObject();
    }();
    EXPECT_EQ(longest.value("snippet").toString(), QString(360, QLatin1Char('t')) + QChar(0x2026));

    // Zero, a negative number, a string and a fraction fall back to the default of 20, while 41 is
    // cut to 40.
    const std::pair<QJsonValue, int> limits[] = {{0, 20}, {-5, 20}, {"12", 20}, {12.5, 20}, {41, 40}};
    for (const auto &[limit, most] : limits)
        EXPECT_EQ(call("SearchManual", {{"query", "QV110 part"}, {"limit", limit}}).value("manual_count").toInt(),
                  most);

    const QJsonObject read = call("ReadManual", {{"citation", "man:qv110#0"}});
    ASSERT_TRUE(read.value("ok").toBool()) << compactJson(read).toStdString();
    EXPECT_EQ(read.value("chunk_id").toString(), "m.0");
    // The stored keywords are 'not json', which reads as an empty list and does not fail the call.
    EXPECT_EQ(read.value("keywords").toArray(), QJsonArray());
    // With both arguments given chunk_id wins: the citation alone would give m.0.
    EXPECT_EQ(call("ReadManual", {{"chunk_id", "m.1"}, {"citation", "man:qv110#0"}}).value("chunk_id").toString(),
              "m.1");
    EXPECT_EQ(call("ReadManual", {}).value("error").toString(), "missing_required_params");
}

TEST_F(ManualTools, WithoutManualAndDeviceListTheToolSaysWhereToPutThem)
{
    const QJsonObject answer = call("SearchManual", {{"query", "QV110"}});
    EXPECT_EQ(answer.value("error").toString(), "manual_db_missing");
    EXPECT_TRUE(answer.value("hint").toString().contains("documentation/CN or documentation/EN"));
    EXPECT_EQ(call("ReadManual", {{"chunk_id", "m.1"}}).value("error").toString(), "manual_db_missing");
}

} // namespace
