// The assistant's EDS and manual knowledge on a real installation: the built
// EtherNet/IP plug-in loaded by the IDE's own loader from an installation laid
// out beside this program, its master frame on PLC_0 importing and unloading
// an attached EDS file, and the index and manual answering through the tools.
#include <agent/frameai/PluginFrameAi.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>
#include <app/Global.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectMag.h>
#include <project/tests/ProjectFixture.h>
#include <variables/frames/VariableFrames.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <PrintQt.h>
#include <gtest/gtest.h>

namespace Eds = EipEdsIndexService;

namespace {

QString app()
{
    return QCoreApplication::applicationDirPath();
}

// Creates missing parent folders first. The assertion leaves only this helper: a file that cannot
// be opened fails the test, but the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Vendor code, product code and revision are the same in each file made here, so the files differ
// only in names and catalog number.
QByteArray vendorEds(const char *vendor, const char *product, const char *catalog)
{
    return QStringLiteral("[File]\n        Revision = 1.0;\n[Device]\n        VendCode = 9;\n        VendName = \"%1\";\n"
                          "        ProdCode = 3;\n        MajRev = 1;\n        MinRev = 1;\n"
                          "        ProdName = \"%2\";\n        Catalog = \"%3\";\n"
                          "[Connection Manager]\n        Connection1 = 0x1,0x2,Param1,8,Assem100,Param1,16,Assem101,,,"
                          "\"Exclusive Owner\",\"\";\n")
        .arg(QLatin1String(vendor), QLatin1String(product), QLatin1String(catalog))
        .toUtf8();
}

// This program's folder is the installation: the plug-in folder, an EDS library
// of two vendors' files and the maker's folder, and a manual made by sqlite3.
void layOutInstallation()
{
    // Leftovers of an earlier run must go, because QFile::copy does not overwrite and the test
    // compares the exact list of indexed files. The manual must go too, since its table is created
    // anew.
    QDir(app() + "/plugins").removeRecursively();
    QDir(app() + "/documentation").removeRecursively();
    const QString plugins = FieldbusPluginManager::pluginFolder(app());
    QDir().mkpath(plugins);
    for (const char *library : {FERRULE_LIBRARY, DUNMERE_LIBRARY})
        QFile::copy(QString::fromLatin1(library), plugins + "/" + QFileInfo(QString::fromLatin1(library)).fileName());
    // The macro has to be a string literal, as it is joined with "/data" at compile time.
    const QString data = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data");
    // The maker's file in the revision folder its [File] Revision names.
    const QString library = app() + "/plugins/EtherNetIP_EDS/";
    // QFile::copy does not create folders, so the target folder has to exist first.
    QDir().mkpath(library + "Tessor/TR-EC16/1.0");
    QFile::copy(data + "/plugins/EtherNetIP_EDS/Tessor/TR-EC16/V1.0/TR-EC16.eds",
                library + "Tessor/TR-EC16/1.0/TR-EC16.eds");
    writeFile(library + "Device.xml",
              "<DeviceList>\n    <Device Catalog=\"TR-EC16\" fold=\"Tessor/TR-EC16\"/>\n</DeviceList>\n");
    QFile::link(data + "/plugins/Tessor_Data", app() + "/plugins/Tessor_Data");
    // This link lies outside the two folders cleared above, so one from an earlier run may still
    // be there.
    if (!QFileInfo::exists(app() + "/Devicelist"))
        QFile::link(data + "/Devicelist", app() + "/Devicelist");
    writeFile(library + "Acme/pump.eds", vendorEds("Acme", "Pump drive", "AP-100"));
    // The product name contains QV110 on purpose: the manual search at the end of the test expects
    // an EDS match for that word.
    writeFile(library + "Zeta/valve.eds", vendorEds("Zeta", "Valve island for QV110", "ZV-1"));
}

// Reads or writes a database through the sqlite3 command line tool, a separate process, so the
// checks do not lean on the code under test. It waits up to 5000 ms for a locked database. Rows
// come back one per line and trimmed; error text is not returned, so a failed query looks like an
// empty result.
QString sqlite(const QString &database, const QString &statement)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), database, statement});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The installation and its plug-ins are set up once for the suite, while project, PLC and executor
// are new for each test. SetUp and TearDown mirror each other, since the commands, the language
// and the tool context reach beyond a single project.
class EdsKnowledgeRoad : public ProjectFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The files must lie in place before the loader looks into the plug-in folder.
        layOutInstallation();
        FieldbusPluginManager::instance().loadPlugins(app(), 0);
    }
    static void TearDownTestSuite() { FieldbusPluginManager::instance().unloadPlugins(); }

    void SetUp() override
    {
        // Data folder and application names are set before anything asks for the index path, so
        // that the index is built under the temporary folder.
        qputenv("XDG_DATA_HOME", userData.path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisTests"));
        QCoreApplication::setApplicationName(QStringLiteral("edsroad"));
        // The language is a global parameter shared by the whole program, so its value is saved
        // here and put back at the end of TearDown. With 0 the manual is found under
        // documentation/EN.
        language = Global::instance()->params.item(QStringLiteral("LANGUAGE"));
        savedLanguage = language->value;
        language->value = 0;
        ProjectFixture::SetUp();
        // The frame commands are in place before the PLC is added, and TearDown removes them in
        // the opposite order, after the project is gone.
        installVariableFrames();
        registerPluginFrameAiCommands();
        plc = addPlc(*project, QStringLiteral("PLC_0"));
        executor.toolContext()->setProjectMag(project.get());
    }
    void TearDown() override
    {
        {
            // Waits until nobody holds the index lock, then lets go at once, so that a pass still
            // holding it ends before the project is taken down.
            QMutexLocker settled(&Eds::indexLock());
        }
        // The context holds a bare pointer to the project, so it is cleared before the project is
        // destroyed.
        executor.toolContext()->setProjectMag(nullptr);
        project.reset();
        // Objects handed to deleteLater() while the project closed are destroyed now, before the
        // commands are unregistered, and do not wait for an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        unregisterPluginFrameAiCommands();
        uninstallVariableFrames();
        ProjectFixture::TearDown();
        language->value = savedLanguage;
    }

    // Arguments and answer pass as JSON text, as executeTool takes and returns them. An answer
    // that does not parse becomes an empty object, so the checks on its values fail and nothing
    // crashes.
    QJsonObject call(const QString &tool, const QJsonObject &arguments)
    {
        return QJsonDocument::fromJson(executor.executeTool(tool, compactJson(arguments)).toUtf8()).object();
    }
    // The pass the last call queued, finished.
    static void settle()
    {
        // First waits for the Ready state, then takes the lock once, so that whoever still holds
        // it has finished. A timeout leaves only this helper; the test goes on with the failure
        // recorded.
        ASSERT_EQ(Eds::waitUntilReady(12000), Eds::EdsIndexStatus::Ready) << Eds::lastError().toStdString();
        QMutexLocker settled(&Eds::indexLock());
    }
    // An answer without matches gives an empty object, whose values read as empty strings and
    // zeros.
    static QJsonObject firstMatch(const QJsonObject &answer)
    {
        return answer.value("matches").toArray().first().toObject();
    }

    // Holds the index database; it is a different folder from the one for the attached file.
    QTemporaryDir userData;
    QTemporaryDir attached;
    GlobalParamItem *language = nullptr;
    QVariant savedLanguage;
    PLC_Project *plc = nullptr;
    ToolExecutor executor;
};

// The steps build on each other and must keep their order: a finished index, an import that adds a
// fourth file, an unload that removes it, and a manual search that uses the EDS files left.
TEST_F(EdsKnowledgeRoad, ImportSearchReadUnloadAndTheManual)
{
    ASSERT_NE(FieldbusPluginManager::instance().plugin("EthernetIP_Master"), nullptr)
        << "the IDE's loader found the plug-in in " << app().toStdString();

    // A fresh installation: the first search asks for the pass and waits for it, or says it is still building.
    const QJsonObject first = call("SearchEipEds", {{"query", "AP-100"}});
    if (first.value("ok").toBool())
        EXPECT_FALSE(first.value("matches").toArray().isEmpty()) << compactJson(first).toStdString();
    else {
        EXPECT_EQ(first.value("error").toString(), "eip_eds_indexing") << compactJson(first).toStdString();
        EXPECT_EQ(first.value("index_status").toString(), "building");
    }
    // The database is read directly from here on, so the pass has to be finished whichever way the
    // first search answered.
    settle();

    const QString db = Eds::databasePath();
    EXPECT_TRUE(db.startsWith(userData.path())) << "the index is a cache in the user's data folder";
    EXPECT_EQ(sqlite(db, "SELECT value FROM meta WHERE key = 'schema_version'"), "1");
    EXPECT_EQ(sqlite(db, "SELECT value FROM meta WHERE key = 'embedding_model_id'"), "onnx-384");
    // The hash depends on the files, so only its form is checked: 64 lower-case hexadecimal
    // digits.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$")
                    .match(sqlite(db, "SELECT value FROM meta WHERE key = 'manifest_hash'"))
                    .hasMatch());
    EXPECT_FALSE(sqlite(db, "SELECT value FROM meta WHERE key = 'built_at'").isEmpty());
    // Paths are relative to the EDS library folder. Device.xml lies there too but is not indexed
    // as an EDS file.
    EXPECT_EQ(sqlite(db, "SELECT relative_path FROM eds_files ORDER BY relative_path").split('\n'),
              QStringList({"Acme/pump.eds", "Tessor/TR-EC16/1.0/TR-EC16.eds", "Zeta/valve.eds"}));
    // One product chunk for each of the three files.
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM eds_chunks WHERE chunk_kind = 'product'"), "3");
    EXPECT_EQ(sqlite(db, "SELECT catalog FROM eds_files WHERE relative_path LIKE 'Tessor/%'"), "TR-EC16");

    const QJsonObject pump = firstMatch(call("SearchEipEds", {{"query", "AP-100"}}));
    EXPECT_EQ(pump.value("chunk_kind").toString(), "product");
    EXPECT_EQ(pump.value("catalog").toString(), "AP-100");
    EXPECT_GE(pump.value("score").toInt(), 40);
    const QString pumpId = pump.value("chunk_id").toString();
    const QJsonObject read = call("ReadEipEds", {{"chunk_id", pumpId}});
    ASSERT_TRUE(read.value("ok").toBool()) << compactJson(read).toStdString();
    // The tool must return the stored text of the chunk. Both sides are trimmed because sqlite()
    // trims its output.
    EXPECT_EQ(read.value("text").toString().trimmed(),
              sqlite(db, QStringLiteral("SELECT text FROM eds_chunks WHERE chunk_id = '%1'").arg(pumpId)));

    // An attached EDS file imported through the real master frame: one pass later the product is found.
    ASSERT_TRUE(plc->addPluginFrameByKey(QStringLiteral("EthernetIP_Master")));
    // The import works on a copy in a temporary folder, not on the fixture file itself.
    const QString adapter = attached.filePath("adapter.eds");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FERRULE_FIXTURES "/adapter.eds"), adapter));
    executor.toolContext()->scratch = QJsonObject{
        {"attached_files", QJsonArray{QJsonObject{{"path", "file:" + adapter}, {"local_path", adapter}}}}};
    const QJsonObject imported =
        call("EipImportEds", {{"path", "PLC_0/plugins/EthernetIP_Master"}, {"eds_path", "file://" + adapter}});
    ASSERT_TRUE(imported.value("ok").toBool()) << compactJson(imported).toStdString();
    // The key under which the import filed the device; the unload below needs it.
    const QString edsKey = imported.value("imported").toObject().value("eds_key").toString();
    ASSERT_FALSE(edsKey.isEmpty()) << compactJson(imported).toStdString();
    // The import changed the library, so a new pass has to end before a search can be expected to
    // find the adapter.
    settle();
    const QJsonObject found = call("SearchEipEds", {{"query", "Fake Adapter"}});
    ASSERT_TRUE(found.value("ok").toBool()) << compactJson(found).toStdString();
    const QJsonObject product = firstMatch(found);
    EXPECT_EQ(product.value("chunk_kind").toString(), "product") << compactJson(found).toStdString();
    EXPECT_TRUE(product.value("title").toString().contains("Adapter")) << compactJson(product).toStdString();
    // Kept so that the same chunk can be asked for again after the unload.
    const QString adapterId = product.value("chunk_id").toString();
    EXPECT_TRUE(call("ReadEipEds", {{"chunk_id", adapterId}}).value("ok").toBool());

    // Unloaded after the user's yes: gone from the library and from the index.
    {
        // Must exist before the call, because the tool asks a modal question and does not return
        // until it is answered. The block limits the answer to this one question.
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        const QJsonObject unloaded =
            call("EipUnloadEds", {{"path", "PLC_0/plugins/EthernetIP_Master"}, {"eds_key", edsKey}});
        ASSERT_TRUE(unloaded.value("ok").toBool()) << compactJson(unloaded).toStdString();
    }
    settle();
    EXPECT_EQ(call("ReadEipEds", {{"chunk_id", adapterId}}).value("error").toString(), "eip_eds_chunk_not_found");
    // Back to the three files of the installation: the unload took away the adapter and nothing
    // else.
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM eds_files"), "3");

    // The manual cites its chunks and brings the EDS knowledge of the same name beside them.
    const QString manual = app() + "/documentation/EN/ide_manual.db";
    // sqlite3 creates the database file but not the folders above it.
    QDir().mkpath(QFileInfo(manual).absolutePath());
    // One chunk in the table the manual tools read. Keywords and image_refs hold JSON arrays as
    // text, so empty ones are written '[]'.
    sqlite(manual, "CREATE TABLE chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, heading TEXT, "
                   "anchor TEXT, text TEXT, citation TEXT, keywords TEXT, html_path TEXT, image_refs TEXT);"
                   "INSERT INTO chunks VALUES ('m.1', 'doc', 'en-US', 'QV110 wiring', 'PLC', '', "
                   "'The QV110 takes 24 V.', 'man:qv110#wiring', '[]', 'QV', '[]');");
    // QV110 stands in the title and text of the manual chunk and in the name of the Zeta product,
    // so one query has to bring both sources.
    const QJsonObject answer = call("SearchManual", {{"query", "QV110"}});
    ASSERT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
    QString citation;
    QStringList sources;
    // The order of the two sources is left open: the loop collects each source and picks the
    // citation by chunk id.
    for (const QJsonValue &match : answer.value("matches").toArray()) {
        sources << match.toObject().value("source").toString();
        if (match.toObject().value("chunk_id") == "m.1")
            citation = match.toObject().value("citation").toString();
    }
    EXPECT_EQ(citation, "man:qv110#wiring") << compactJson(answer).toStdString();
    EXPECT_TRUE(sources.contains("eip_eds")) << compactJson(answer).toStdString();
    // The citation alone is enough to read the chunk, without its chunk id.
    const QJsonObject cited = call("ReadManual", {{"citation", citation}});
    ASSERT_TRUE(cited.value("ok").toBool()) << compactJson(cited).toStdString();
    EXPECT_EQ(cited.value("chunk_id").toString(), "m.1");
    EXPECT_EQ(cited.value("text").toString(), "The QV110 takes 24 V.");
}

} // namespace
