/*
 * Runs the index over a small library on disk: scanLibrary lists the files, a pass in the
 * background compares them with the stored build and rewrites the database when needed, and search
 * reads it. The state, a pending forced request and the index lock outlive a single call, so tests
 * reset the state and hold the lock to keep a pass from finishing. Several tests write 7 into
 * built_at: a rebuild overwrites it, so a surviving 7 means that the stored build was kept.
 */
#include "EdsIndexFixture.h"

#include <QDir>
#include <QFile>
#include <QMutex>

namespace Eds = EipEdsIndexService;

namespace {

QByteArray edsText(const char *vendor, const char *product, const char *catalog, const char *revision)
{
    // One arg() call fills all markers, so a percent sign in a value is not taken for a marker.
    // The revision is the last argument but the first marker in the text. MajRev and MinRev are
    // fixed, which makes the device revision 1.2 whatever the file revision is.
    return QStringLiteral("[File]\nRevision = %4;\n[Device]\nVendName = "
                          "\"%1\";\nProdName = \"%2\";\n"
                          "Catalog = \"%3\";\nMajRev = 1;\nMinRev = 2;\n")
        .arg(QLatin1String(vendor), QLatin1String(product), QLatin1String(catalog), QLatin1String(revision))
        .toUtf8();
}

} // namespace

// An installation folder with its EDS library, and the index state of a fresh
// process.
class EdsLibrary : public EdsIndexTest
{
protected:
    void SetUp() override
    {
        EdsIndexTest::SetUp();
        Eds::useApplicationFolder(folder() + QStringLiteral("/app"));
        // The state outlives a test in the same process, so a Ready left by the one before is
        // cleared.
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
    }
    void TearDown() override { Eds::useApplicationFolder(QString()); }

    QString put(const QString &relative, const QByteArray &bytes) const
    {
        return writeFile(QStringLiteral("app/plugins/EtherNetIP_EDS/") + relative, bytes);
    }
    QStringList listed() const
    {
        QStringList paths;
        for (const EdsSourceFile &file : Eds::scanLibrary())
            paths << file.relativePath;
        return paths;
    }
    // One pass to its end.
    Eds::EdsIndexStatus pass(bool force = false) const
    {
        // From None the wait below asks for a new pass, even if an earlier one ended Ready.
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
        if (force)
            Eds::forceRebuild();
        const Eds::EdsIndexStatus status = Eds::waitUntilReady(12000);
        // A pass may report its status while it still holds the lock. Waiting for the lock lets it
        // finish, so the caller's sqlite3 reads come after its work.
        QMutexLocker settled(&Eds::indexLock());
        return status;
    }
    QString db(const QString &statement) const { return sqlite(Eds::databasePath(), statement); }
};

TEST_F(EdsLibrary, ScanListsMakerAndVendorFiles)
{
    // The folder is written in other case, with backslashes and one at its end, and the number is
    // padded with spaces. The scan must still match it to the folder of good.eds and trim the
    // number.
    put(QStringLiteral("Device.xml"), "<Devices><Device fold=\"Tessor\\QV110\\\" Catalog=\" QV110-EIP "
                                      "\"/><Other fold=\"x\"/></Devices>");
    put(QStringLiteral("TESSOR/QV110/1.1/good.eds"), edsText("Tessor", "QV110", "", "1.1"));
    // File revision 1.2 does not fit the folder 1.1, so this file is left out. good.eds stays in
    // although its device revision is 1.2 as well: the file revision decides.
    put(QStringLiteral("TESSOR/QV110/1.1/wrong.eds"), edsText("Tessor", "QV110", "", "1.2"));
    put(QStringLiteral("TESSOR/QV200/2.0/norev.eds"), "[Device]\nVendName = \"Tessor\";\n");
    put(QStringLiteral("TESSOR/QV300/3.0/plain.EDS"), edsText("Tessor", "QV300", "", "3.0"));
    // A vendor's file counts only directly inside the vendor folder. This one lies a level too
    // high and the next a level too deep, so both are left out.
    put(QStringLiteral("loose.eds"), edsText("A", "B", "C", "1"));
    put(QStringLiteral("Acme/deep/sub.eds"), edsText("A", "B", "C", "1"));
    // Without a [Device] section the names come from the path: the vendor from the folder, product
    // and catalog from the file name.
    put(QStringLiteral("Acme/pump_V2.eds"), "[File]\nRevision = 2.1;\n");
    put(QStringLiteral("Zeta/valve.eds"), edsText("Zeta Corp", "Valve", "ZV-1", "1.0"));
    put(QStringLiteral("Zeta/.hidden.eds"), edsText("Zeta Corp", "Valve", "ZV-1", "1.0"));
    const QString locked = put(QStringLiteral("acme2/locked.eds"), edsText("Lock", "L", "L", "1"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);

    // The order ignores case; by byte values acme2 would come after Zeta. Acme stands before acme2
    // because the slash sorts before the digit 2.
    EXPECT_EQ(listed(), (QStringList{"Acme/pump_V2.eds", "acme2/locked.eds", "TESSOR/QV110/1.1/good.eds",
                                     "TESSOR/QV300/3.0/plain.EDS", "Zeta/valve.eds"}));
    const QList<EdsSourceFile> files = Eds::scanLibrary();
    const EdsSourceFile &pump = files.at(0);
    EXPECT_EQ(pump.vendor, "Acme");
    EXPECT_EQ(pump.product, "pump_V2");
    EXPECT_EQ(pump.catalog, "pump_V2");
    EXPECT_FALSE(pump.official);
    EXPECT_EQ(pump.contentHash.size(), 64);
    if (!QFileInfo(locked).isReadable()) { // the administrator reads every file
        EXPECT_TRUE(files.at(1).contentHash.isEmpty()) << "an unreadable file is listed without a hash";
    }
    EXPECT_EQ(files.at(2).catalog, "QV110-EIP") << "the catalogue's fold with backslashes";
    EXPECT_EQ(files.at(2).deviceRevision, "1.2");
    EXPECT_TRUE(files.at(2).official);
    EXPECT_EQ(files.at(3).catalog, "QV300") << "without a catalogue entry the device folder";
    EXPECT_EQ(files.at(4).catalog, "ZV-1");
    EXPECT_EQ(files.at(4).eds_key.size(), 48);
    // The key ignores the case of the path, so two spellings of one path share a key.
    EXPECT_EQ(Eds::edsKeyFor(QStringLiteral("Zeta/VALVE.eds")), files.at(4).eds_key);
}

// The installed library names revision folders "V1.0"; either form of the file's own revision counts.
TEST_F(EdsLibrary, MakerRevisionFoldersMayCarryTheVPrefix)
{
    // File revision 1.0 fits the folder V1.0. A small v is not accepted as the prefix, and V2.0
    // does not fit 1.0, so one of the three files remains.
    put(QStringLiteral("Tessor/TR-EC16/V1.0/ec16.eds"), edsText("Tessor", "TR-EC16", "", "1.0"));
    put(QStringLiteral("Tessor/TR-EC16/v1.0/lower.eds"), edsText("Tessor", "TR-EC16", "", "1.0"));
    put(QStringLiteral("Tessor/TR-EC16/V2.0/stray.eds"), edsText("Tessor", "TR-EC16", "", "1.0"));
    EXPECT_EQ(listed(), QStringList{"Tessor/TR-EC16/V1.0/ec16.eds"});
}

TEST_F(EdsLibrary, FirstPassBuildsAndASecondOverTheSameLibraryKeepsIt)
{
    put(QStringLiteral("Acme/pump.eds"), edsText("Acme", "Pump", "AP-1", "1.0"));
    put(QStringLiteral("Zeta/valve.eds"), edsText("Zeta", "Valve", "ZV-1", "1.0"));
    ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready) << Eds::lastError().toStdString();
    EXPECT_EQ(db(QStringLiteral("SELECT key FROM meta ORDER BY key")),
              "built_at\nembedding_model_id\nmanifest_hash\nschema_version");
    EXPECT_EQ(db(QStringLiteral("SELECT value FROM meta WHERE key IN "
                                "('schema_version', 'embedding_model_id') "
                                "ORDER BY key")),
              "onnx-384\n1");
    // A new scan of the same files gives the stored hash again, so an unchanged library can be
    // recognised.
    EXPECT_EQ(db(QStringLiteral("SELECT value FROM meta WHERE key = 'manifest_hash'")),
              Eds::manifestHash(Eds::scanLibrary()));
    EXPECT_EQ(db(QStringLiteral("SELECT relative_path, source, catalog FROM "
                                "eds_files ORDER BY relative_path")),
              "Acme/pump.eds|imported|AP-1\nZeta/valve.eds|imported|ZV-1");
    EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM eds_chunks WHERE chunk_kind = 'product'")), "2");

    db(QStringLiteral("UPDATE meta SET value = '7' WHERE key = 'built_at'"));
    ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready);
    EXPECT_EQ(db(QStringLiteral("SELECT value FROM meta WHERE key = 'built_at'")), "7") << "unchanged: not rebuilt";

    struct Change
    {
        const char *what;
        std::function<void()> make;
    };
    // The changes follow each other on one database. The edit keeps the file's length, so size
    // alone can't reveal it. Deleting the chunks leaves the library and its stored hash in
    // agreement, so the pass has to look at the chunks too.
    const Change changes[] = {
        {"one edited byte", [&] { put(QStringLiteral("Zeta/valve.eds"), edsText("Zeta", "Valve", "ZV-2", "1.0")); }},
        {"the chunks deleted", [&] { db(QStringLiteral("DELETE FROM eds_chunks")); }},
        {"garbage in place of the database",
         [&] {
             writeFile(QStringLiteral("QuorvantisTests/eds/eip_eds_index/eip_eds.db"), "garbage!");
             writeFile(QStringLiteral("QuorvantisTests/eds/eip_eds_index/eip_eds.db-wal"), "x");
         }},
    };
    for (const Change &change : changes) {
        change.make();
        // The garbage is 8 bytes long and no database to put the 7 into, so the marker is skipped.
        // There the check against 7 would pass on an empty answer too, and the chunk count is what
        // proves the rebuild.
        if (QFileInfo(Eds::databasePath()).size() > 100)
            db(QStringLiteral("UPDATE meta SET value = '7' WHERE key = 'built_at'"));
        ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready) << change.what;
        EXPECT_NE(db(QStringLiteral("SELECT value FROM meta WHERE key = 'built_at'")), "7") << change.what;
        // edsText writes no connections, so each of the two files gives just its product chunk.
        EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM eds_chunks")), "2") << change.what;
        EXPECT_TRUE(Eds::lastError().isEmpty()) << change.what;
    }
}

TEST_F(EdsLibrary, AnEmptyLibraryIsIndexedOnce)
{
    QDir().mkpath(folder() + QStringLiteral("/app/plugins/EtherNetIP_EDS"));
    ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready);
    // With no files the four meta rows are still written, and they let the second pass recognise
    // the build. If zero files were taken for an unbuilt index, the 7 below would be lost.
    EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM meta")), "4");
    EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM eds_files")), "0");
    db(QStringLiteral("UPDATE meta SET value = '7' WHERE key = 'built_at'"));
    ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready);
    EXPECT_EQ(db(QStringLiteral("SELECT value FROM meta WHERE key = 'built_at'")), "7");
}

TEST_F(EdsLibrary, RequestsDuringAPass)
{
    put(QStringLiteral("Acme/pump.eds"), edsText("Acme", "Pump", "AP-1", "1.0"));
    ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready);
    db(QStringLiteral("UPDATE meta SET value = '7' WHERE key = 'built_at'"));
    {
        // Plain requests while a pass waits for the lock: that pass serves them
        // all.
        QMutexLocker held(&Eds::indexLock());
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
        for (int i = 0; i < 3; ++i)
            Eds::ensureFresh();
    }
    EXPECT_EQ(pass(), Eds::EdsIndexStatus::Ready);
    EXPECT_EQ(db(QStringLiteral("SELECT value FROM meta WHERE key = 'built_at'")), "7");
    {
        QMutexLocker held(&Eds::indexLock());
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
        for (int i = 0; i < 3; ++i)
            Eds::forceRebuild();
    }
    // This call forces nothing and sets the state back to None, yet the database is rebuilt: a
    // forced request stays pending until a pass serves it.
    EXPECT_EQ(pass(), Eds::EdsIndexStatus::Ready);
    EXPECT_NE(db(QStringLiteral("SELECT value FROM meta WHERE key = 'built_at'")), "7") << "the forced pass rebuilt";

    // A wait of 0 ms asks for a pass and answers at once (the held lock keeps
    // the pass from finishing first).
    {
        QMutexLocker held(&Eds::indexLock());
        Eds::setState(EipEdsIndexService::EdsIndexState::None);
        EXPECT_EQ(Eds::waitUntilReady(0), Eds::EdsIndexStatus::NotBuilt);
    }
    EXPECT_EQ(pass(), Eds::EdsIndexStatus::Ready);
}

// An import or unload forces a pass: until it has run, a search is told the index is busy, not that the
// new product is missing.
TEST_F(EdsLibrary, AForcedRequestIsBusyUntilItsPassRan)
{
    put(QStringLiteral("Acme/pump.eds"), edsText("Acme", "Pump", "AP-1", "1.0"));
    ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready);
    put(QStringLiteral("Zeta/valve.eds"), edsText("Zeta", "Valve", "ZV-1", "1.0"));
    {
        // The held lock keeps the forced pass from running, so the calls below have to answer
        // without waiting for it.
        QMutexLocker held(&Eds::indexLock());
        Eds::forceRebuild();
        EXPECT_EQ(Eds::status(), Eds::EdsIndexStatus::Indexing);
        EXPECT_EQ(Eds::waitUntilReady(0), Eds::EdsIndexStatus::Indexing);
        bool busy = false;
        EXPECT_TRUE(Eds::search(QStringLiteral("ZV-1"), 20, nullptr, &busy).isEmpty());
        EXPECT_TRUE(busy);
    }
    // pass() would put None in place of the Indexing state that this wait must start from, so the
    // wait is called directly.
    ASSERT_EQ(Eds::waitUntilReady(12000), Eds::EdsIndexStatus::Ready);
    {
        QMutexLocker settled(&Eds::indexLock());
    }
    // This file was added after the first build, so a hit can only come from the forced pass.
    const QList<EdsChunk> hits = Eds::search(QStringLiteral("ZV-1"), 5);
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits.first().catalog, "ZV-1");
}

TEST_F(EdsLibrary, AFailedPassIsRetriedByTheNextWait)
{
    put(QStringLiteral("Acme/pump.eds"), edsText("Acme", "Pump", "AP-1", "1.0"));
    ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready);
    ASSERT_EQ(db(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON eds_chunks "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")),
              "");
    // A failed statement gives an empty answer as well, so the trigger is looked up before
    // anything relies on it.
    ASSERT_EQ(db(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")), "refuse");
    // The pass is forced because the library is unchanged: a plain one would keep the build and
    // never reach the trigger.
    EXPECT_EQ(pass(true), Eds::EdsIndexStatus::Failed);
    EXPECT_TRUE(Eds::lastError().startsWith(QLatin1String("eds_chunks insert failed (eds.product.")))
        << Eds::lastError().toStdString();
    // The old chunk is still there, so nothing the failed pass did to the chunks was kept.
    EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM eds_chunks")), "1") << "the last build stays readable";

    db(QStringLiteral("DROP TRIGGER refuse"));
    Eds::setState(EipEdsIndexService::EdsIndexState::Failed);
    db(QStringLiteral("UPDATE meta SET value = '7' WHERE key = 'built_at'"));
    // pass() would replace Failed by None, so the wait is called directly. The library is
    // unchanged and a plain pass would leave the 7, which is how its loss shows a forced one.
    EXPECT_EQ(Eds::waitUntilReady(12000), Eds::EdsIndexStatus::Ready);
    QMutexLocker settled(&Eds::indexLock());
    EXPECT_NE(db(QStringLiteral("SELECT value FROM meta WHERE key = 'built_at'")), "7") << "the wait forced a pass";
    EXPECT_TRUE(Eds::lastError().isEmpty());
}

TEST_F(EdsLibrary, PathsThatDifferOnlyInCaseKeepTheFirst)
{
    put(QStringLiteral("Acme/pump.eds"), edsText("Acme", "Pump", "AP-1", "1.0"));
    // Both paths give the same eds_key, so only one of them gets into the database. The test needs
    // a file system that tells case apart; elsewhere this write would replace the first file.
    put(QStringLiteral("Acme/PUMP.eds"), edsText("Acme", "Pump", "AP-2", "1.0"));
    put(QStringLiteral("Zeta/valve.eds"), edsText("Zeta", "Valve", "ZV-1", "1.0"));
    ASSERT_EQ(pass(), Eds::EdsIndexStatus::Ready) << Eds::lastError().toStdString();
    // The expected path is taken from the scan, since the test does not fix which of the two
    // spellings comes first.
    EXPECT_EQ(db(QStringLiteral("SELECT relative_path FROM eds_files ORDER BY relative_path")),
              QStringLiteral("%1\nZeta/valve.eds").arg(listed().first()));
}
