// The EDS and manual knowledge of the assistant: a rebuild of the EDS index
// over a generated library of 1,000 fixture-shaped EDS files with keyword
// chunks only and with the tiny sentence model (the pipeline's own cost, not
// a real model's); SearchEipEds over that index and SearchManual over a
// manual of 20,000 chunks, each beside an SQLite FTS5 table ranked by bm25
// over the same chunk texts. Targets: a rebuild under 20 s without vectors,
// a search under 150 ms and within 3x of the FTS5 query. The EDS search and
// its FTS5 query also run in alternating rounds, the ratio of their times per
// search reported as min/median/max over the rounds.

#include "BenchStats.h"
#include "CoreBenchMain.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/tools/ToolExecutor.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <ctime>
#include <memory>
#include <vector>

namespace Eds = EipEdsIndexService;

namespace {

// With the vendor taken as the file number modulo kVendors, 1,000 files over 40 vendors come to 25
// files in each vendor folder. The file count is also reported as the rebuilds' "files" counter.
constexpr int kEdsFiles = 1000;
constexpr int kVendors = 40;
constexpr int kManualChunks = 20000;
// The EDS search and the FTS5 query of the same words.
const QString kEdsQuery = QStringLiteral("{\"query\":\"pump P17 Exclusive Owner\"}");
// FTS5 reads bare words side by side as AND, so the ORs are needed to let a row match on any one
// of the words and leave the order to bm25.
const QString kEdsMatch = QStringLiteral("pump OR P17 OR Exclusive OR Owner");

// The shape of the team's fixture files: identity, parameters, two assemblies and two connections.
QByteArray edsFile(int i)
{
    // The markers are filled in the order of the arg calls. File 114 becomes Drive 114 of Vendor
    // 34 (114 % 40) with pump P17 (114 % 97) and valve V25 (114 % 89). P17 therefore names 11 of
    // the 1,000 files, while the words pump and Exclusive Owner stand in each of them.
    return QStringLiteral("$ Generated device %1.\n[File]\n        DescText = \"Drive %1\";\n        Revision = 1.0;\n"
                          "[Device]\n        VendCode = %2;\n        VendName = \"Vendor %2\";\n"
                          "        ProdType = 2;\n        ProdCode = %1;\n        MajRev = 1;\n        MinRev = 2;\n"
                          "        ProdName = \"Drive %1 pump P%3 valve V%4\";\n        Catalog = \"DR-%1\";\n"
                          "[Params]\n"
                          "        Param1 = 0, , , 0x0000, 0xC8, 4, \"RPI\", \"us\", \"\", 2000, 1000000, 10000;\n"
                          "        Param2 = 0, , , 0x0000, 0xC7, 2, \"Command Size\", \"bytes\", \"\", 0, 8, 4;\n"
                          "        Param3 = 0, , , 0x0000, 0xC7, 2, \"Status Size\", \"bytes\", \"\", 0, 8, 4;\n"
                          "        Param4 = 0, , , 0x0000, 0xC8, 4, \"Command\", \"\", \"Speed set point\", 0, 9, 0;\n"
                          "[Assembly]\n"
                          "        Assem100 = \"Command\", , 4, 0x0000, , , 32, Param4;\n"
                          "        Assem101 = \"Status\", , 4, 0x0000, , , 32, Param4;\n"
                          "[Connection Manager]\n"
                          "        Connection1 = 0x04010002, 0x44640405, Param1, Param2, Assem100, Param1, Param3, "
                          "Assem101, , , , , \"Exclusive Owner\", \"\", \"20 04 24 01 2C 64 2C 65\";\n"
                          "        Connection2 = 0x02010002, 0x44640305, Param1, 0, , Param1, Param3, Assem101, "
                          ", , , , \"Input Only\", \"\", \"20 04 24 01 2C FE 2C 65\";\n")
        .arg(i)
        .arg(i % kVendors)
        .arg(i % 97)
        .arg(i % 89)
        .toUtf8();
}

// The text depends on the number alone, so writeManual and manualChunkTexts get identical chunks
// from separate calls. Chunk 106 names motor M9 (106 % 97), pump P17 (106 % 89) and valve V23 (106
// % 83).
QString manualText(int i)
{
    QString text = QStringLiteral("Section %1: motor M%2 pump P%3 valve V%4 wiring of the QV110 and its modules. ")
                       .arg(i)
                       .arg(i % 97)
                       .arg(i % 89)
                       .arg(i % 83);
    // The filler is added in whole phrases and may overshoot, so the cut below brings each chunk
    // to exactly 600 characters, often in the middle of a word. The filler also puts the word
    // interlock into every chunk.
    while (text.size() < 600)
        text += QStringLiteral("alarm limit interlock parameter ");
    return text.left(600);
}

// Fixture shared by the benchmarks: temporary folders holding the EDS library, the manual database
// and the tiny model. It is costly to build, so it is reached through workspace(), which makes it
// once.
struct Workspace
{
    Workspace()
    {
        // On Linux, Qt derives the per-user data folder from this variable and the two names
        // below. They are set before the first call into the index service, so that such paths
        // land in the temporary folder and not in the user's own data.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
        QCoreApplication::setApplicationName(QStringLiteral("edsknowledge"));
        Eds::useApplicationFolder(app.path());
        for (int i = 0; i < kEdsFiles; ++i) {
            const QString folder = app.filePath(QStringLiteral("plugins/EtherNetIP_EDS/Vendor%1").arg(i % kVendors));
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/drive%1.eds").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(edsFile(i));
        }
        // The script gets the model folder as its argument and up to two minutes to fill it. The
        // engine is made only after the wait, from that same folder; whether it is usable is asked
        // later through isReady.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUORVANTIS_TINY_MODEL_SCRIPT), model.path()});
        python.waitForFinished(120000);
        engine = std::make_unique<EmbeddingEngine>(model.path());
        writeManual();
    }
    void writeManual()
    {
        const QString folder = app.filePath(QStringLiteral("documentation/EN"));
        QDir().mkpath(folder);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("manual_fixture"));
        db.setDatabaseName(folder + QStringLiteral("/ide_manual.db"));
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, "
                                  "heading TEXT, anchor TEXT, text TEXT, citation TEXT, keywords TEXT, "
                                  "html_path TEXT, image_refs TEXT)"));
        // One transaction around all 20,000 inserts; without it SQLite would commit each row on
        // its own, which makes the set-up far slower.
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO chunks VALUES (?, 'manual', 'en-US', ?, 'PLC', '', ?, ?, '[]', "
                                     "'QV', '[]')"));
        // The four values must be added in the order of the question marks: id, title, text,
        // citation. Chunk 1234 gets m.1234, Chapter 24 (1234 / 50), its text and
        // man:chapter24#1234. After each exec the adding starts again at the first mark.
        for (int i = 0; i < kManualChunks; ++i) {
            query.addBindValue(QStringLiteral("m.%1").arg(i));
            query.addBindValue(QStringLiteral("Chapter %1").arg(i / 50));
            query.addBindValue(manualText(i));
            query.addBindValue(QStringLiteral("man:chapter%1#%2").arg(i / 50).arg(i));
            query.exec();
        }
        db.commit();
    }

    QTemporaryDir data;
    QTemporaryDir app;
    QTemporaryDir model;
    // Declared after the folders so that it is destroyed before them: the engine goes away first,
    // and then the model folder it was made from is removed.
    std::unique_ptr<EmbeddingEngine> engine;
};

Workspace &workspace()
{
    // Built on the first call, not at program start, and kept until exit. The benchmarks call it
    // before their timed loops, so the set-up stays out of the measurements.
    static Workspace instance;
    return instance;
}

// One forced pass to its end.
bool rebuild()
{
    Eds::forceRebuild();
    // The wait counts on the status reading Indexing once forceRebuild has returned. It sleeps
    // without turning this thread's event loop, so the pass has to advance on another thread.
    // Polling can add about two milliseconds to a measured rebuild.
    while (Eds::status() == Eds::EdsIndexStatus::Indexing)
        QThread::msleep(2);
    // The status can change before the pass has let go of the lock. Taking it here waits for the
    // current holder, and the result is read while it is held.
    QMutexLocker settled(&Eds::indexLock());
    return Eds::status() == Eds::EdsIndexStatus::Ready;
}

void rebuildLibrary(benchmark::State &state, bool withVectors)
{
    Workspace &w = workspace();
    // The engine is lent as a plain pointer and stays owned by the workspace; null selects keyword
    // chunks only. The setting outlasts this function, so it is put back to null after the loop,
    // or later rebuilds would use vectors too.
    AttachDocIndexUtil::useEmbeddingEngine(withVectors ? w.engine.get() : nullptr);
    for (auto _ : state) {
        if (!rebuild())
            state.SkipWithError(Eds::lastError().toUtf8().constData());
    }
    AttachDocIndexUtil::useEmbeddingEngine(nullptr);
    state.counters["files"] = kEdsFiles;
}

void BM_RebuildKeywordChunks(benchmark::State &state)
{
    rebuildLibrary(state, false);
}
BENCHMARK(BM_RebuildKeywordChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RebuildWithTinyModel(benchmark::State &state)
{
    if (!workspace().engine->isReady()) {
        state.SkipWithError("the tiny model could not be made");
        return;
    }
    rebuildLibrary(state, true);
}
BENCHMARK(BM_RebuildWithTinyModel)->Unit(benchmark::kMillisecond)->Iterations(1);

// The index of keyword chunks the searches read, made once.
bool keywordIndex()
{
    // The result is remembered, a failure included, so there is no second attempt. The rebuild
    // benchmarks are registered before the searches and so run first by default; a rebuild with
    // vectors placed after the first search would replace the index without this function
    // noticing.
    static const bool made = [] {
        workspace();
        AttachDocIndexUtil::useEmbeddingEngine(nullptr);
        return rebuild();
    }();
    return made;
}

void runTool(benchmark::State &state, const QString &tool, const QString &arguments)
{
    if (!keywordIndex()) {
        state.SkipWithError("the EDS index could not be built");
        return;
    }
    // Made outside the loop, so the measured time is that of the calls and not of setting up the
    // executor.
    ToolExecutor executor;
    for (auto _ : state)
        benchmark::DoNotOptimize(executor.executeTool(tool, arguments));
}

void BM_SearchEipEds(benchmark::State &state)
{
    runTool(state, QStringLiteral("SearchEipEds"), kEdsQuery);
}
BENCHMARK(BM_SearchEipEds)->Unit(benchmark::kMillisecond);

void BM_SearchManual(benchmark::State &state)
{
    runTool(state, QStringLiteral("SearchManual"), QStringLiteral("{\"query\":\"pump P17 interlock\"}"));
}
BENCHMARK(BM_SearchManual)->Unit(benchmark::kMillisecond);

// The same chunk texts in an FTS5 table.
bool makeFtsTable(const QString &name, const QStringList &texts, QSqlDatabase &db)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // The name serves as both connection name and file name, so each table needs its own. Reusing
    // one would replace the earlier connection and meet a chunks table that already exists.
    db.setDatabaseName(workspace().data.filePath(name + QStringLiteral(".db")));
    QSqlQuery query(db);
    // Creating the virtual table is also the test for FTS5: an SQLite built without it fails here,
    // and the callers skip their benchmark.
    if (!db.open() || !query.exec(QStringLiteral("CREATE VIRTUAL TABLE chunks USING fts5(text)")))
        return false;
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO chunks (text) VALUES (?)"));
    for (const QString &text : texts) {
        query.addBindValue(text);
        query.exec();
    }
    return db.commit();
}

// Reads back the chunks the index really holds, so the baseline ranks the same texts as the tool.
// The index must exist first; if it could not be built, the list is empty.
QStringList edsChunkTexts()
{
    QStringList texts;
    if (!keywordIndex())
        return texts;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("eds_chunk_texts"));
    db.setDatabaseName(Eds::databasePath());
    QSqlQuery rows(db);
    if (db.open() && rows.exec(QStringLiteral("SELECT title || ' ' || catalog || ' ' || text FROM eds_chunks"))) {
        while (rows.next())
            texts << rows.value(0).toString();
    }
    return texts;
}

QStringList manualChunkTexts()
{
    QStringList texts;
    for (int i = 0; i < kManualChunks; ++i)
        texts << QStringLiteral("Chapter %1 ").arg(i / 50) + manualText(i);
    return texts;
}

// SQLite's bm25 gives better matches smaller values, so the plain ascending order puts the best
// first. The limit cuts the result only after the matching rows have been ranked.
QString ftsStatement(int limit)
{
    return QStringLiteral("SELECT rowid, bm25(chunks) FROM chunks WHERE chunks MATCH ? ORDER BY bm25(chunks) LIMIT %1")
        .arg(limit);
}

int runFtsOnce(QSqlQuery &search, const QString &match)
{
    search.addBindValue(match);
    search.exec();
    int rows = 0;
    // Stepping to the last row is part of the cost being measured, since SQLite produces rows on
    // demand. The count is at most the statement's limit, and 0 if the query failed.
    while (search.next())
        ++rows;
    return rows;
}

void runFts(benchmark::State &state, QSqlDatabase &db, bool made, const QString &match, int limit)
{
    if (!made) {
        state.SkipWithError("no FTS5 in this SQLite");
        return;
    }
    QSqlQuery search(db);
    search.prepare(ftsStatement(limit));
    for (auto _ : state)
        benchmark::DoNotOptimize(runFtsOnce(search, match));
}

QSqlDatabase &edsFtsTable(bool *made)
{
    // The connection must be declared before the flag, because making the flag fills it in. Both
    // live on, so the two benchmarks that use this table share one build.
    static QSqlDatabase db;
    static const bool madeOnce = makeFtsTable(QStringLiteral("eds_fts_baseline"), edsChunkTexts(), db);
    *made = madeOnce;
    return db;
}

void BM_EdsFts5Bm25Baseline(benchmark::State &state)
{
    bool made = false;
    QSqlDatabase &db = edsFtsTable(&made);
    runFts(state, db, made, kEdsMatch, 20);
}
BENCHMARK(BM_EdsFts5Bm25Baseline)->Unit(benchmark::kMillisecond);

// Counts the calling thread alone: work a search hands to other threads shows in the wall time but
// not here. A reading of 2 s and 5 ns gives 2000000005.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The wall and CPU milliseconds per call of work, over calls calls.
struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
};

template<class Work>
Cost costOf(int calls, const Work &work)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 cpu = threadCpuNs();
    for (int i = 0; i < calls; ++i)
        work();
    // Nanoseconds are turned into milliseconds and shared over the calls, which must be more than
    // zero: 120,000,000 ns over 40 calls is 3 ms per call.
    return {double(clock.nsecsElapsed()) / 1e6 / calls, double(threadCpuNs() - cpu) / 1e6 / calls};
}

// SearchEipEds and the FTS5 query over the same chunk texts in alternating
// rounds; each iteration is one round of both, the one that runs first taking
// turns. The tool's answer must hold matches, and the FTS5 query rows.
void BM_SearchEipEdsBesideFts5(benchmark::State &state)
{
    constexpr int kCalls = 40;
    bool made = false;
    QSqlDatabase &db = edsFtsTable(&made);
    if (!made || !keywordIndex()) {
        state.SkipWithError("no FTS5 in this SQLite, or no EDS index");
        return;
    }
    ToolExecutor executor;
    const QJsonObject answer =
        QJsonDocument::fromJson(executor.executeTool(QStringLiteral("SearchEipEds"), kEdsQuery).toUtf8()).object();
    QSqlQuery search(db);
    search.prepare(ftsStatement(20));
    // Checked before timing, because a search that finds nothing could look fast and make the
    // ratio meaningless. These first runs also keep one-time start-up costs out of the rounds.
    if (!answer.value(QStringLiteral("ok")).toBool() || answer.value(QStringLiteral("count")).toInt() <= 0
        || runFtsOnce(search, kEdsMatch) <= 0) {
        state.SkipWithError("the search or its FTS5 query found nothing");
        return;
    }
    const auto searchEds = [&executor] {
        benchmark::DoNotOptimize(executor.executeTool(QStringLiteral("SearchEipEds"), kEdsQuery));
    };
    const auto searchFts = [&search] { benchmark::DoNotOptimize(runFtsOnce(search, kEdsMatch)); };
    std::vector<double> ratios, cpuRatios, edsMs, ftsMs;
    bool edsFirst = true;
    for (auto _ : state) {
        Cost eds, fts;
        // Swapping the order keeps a drift in machine speed or cache state from favouring one
        // side. Over the seven rounds the EDS search goes first in four and the FTS5 query in
        // three.
        if (edsFirst) {
            eds = costOf(kCalls, searchEds);
            fts = costOf(kCalls, searchFts);
        } else {
            fts = costOf(kCalls, searchFts);
            eds = costOf(kCalls, searchEds);
        }
        edsFirst = !edsFirst;
        // Each ratio compares two runs made right after each other: 6 ms against 3 ms gives 2, and
        // above 1 the tool is the slower one.
        ratios.push_back(eds.wallMs / fts.wallMs);
        cpuRatios.push_back(eds.cpuMs / fts.cpuMs);
        edsMs.push_back(eds.wallMs);
        ftsMs.push_back(fts.wallMs);
    }
    // The counters are per search, whereas the time the benchmark itself reports covers a whole
    // round of 80 calls. The median ratio is taken over the rounds' ratios and need not equal the
    // quotient of the two medians.
    state.counters["eds_ms_median"] = percentile(edsMs, 0.5);
    state.counters["fts5_ms_median"] = percentile(ftsMs, 0.5);
    state.counters["ratio_min"] = percentile(ratios, 0);
    state.counters["ratio_median"] = percentile(ratios, 0.5);
    state.counters["ratio_max"] = percentile(ratios, 1);
    state.counters["cpu_ratio_median"] = percentile(cpuRatios, 0.5);
}
BENCHMARK(BM_SearchEipEdsBesideFts5)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ManualFts5Bm25Baseline(benchmark::State &state)
{
    static QSqlDatabase db;
    static const bool made = makeFtsTable(QStringLiteral("manual_fts_baseline"), manualChunkTexts(), db);
    // Every manual chunk holds both pump and interlock, so all 20,000 rows match and have to be
    // ranked for the best 20. P17, found in 225 of them, is the word that sets rows apart.
    runFts(state, db, made, QStringLiteral("pump OR P17 OR interlock"), 20);
}
BENCHMARK(BM_ManualFts5Bm25Baseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
