// The attachment index: indexing a 10 MB text document with keyword chunks
// only and with the tiny sentence model (the pipeline's own cost, not a real
// model's), and SearchAttachDoc over a document of 10,000 chunks beside an
// SQLite FTS5 table ranked by bm25 over the same chunks. Targets: indexing
// under 5 s without vectors, a search under 100 ms and within 3x of the
// FTS5 query.

#include "CoreBenchMain.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kParagraphs = 10000;

// 10,000 paragraphs of about 1,000 characters, each ending at a blank line: one chunk each.
QString documentText(int variant)
{
    QString text;
    text.reserve(kParagraphs * 1010);
    for (int i = 0; i < kParagraphs; ++i) {
        // The remainders give terms of differing rarity: P17 stands in paragraphs 17, 106, 195 and
        // so on, 113 of the 10,000, while pump and interlock stand in every one.
        QString line = QStringLiteral("Paragraph %1 of version %2: motor M%3 pump P%4 valve V%5 speed setpoint ")
                           .arg(i).arg(variant).arg(i % 97).arg(i % 89).arg(i % 83);
        // Pads past 1,000 characters and then cuts to exactly 1,000. With the two line ends a
        // paragraph takes 1,002, which the reserve of 1,010 covers.
        while (line.size() < 1000)
            line += QStringLiteral("alarm limit interlock ");
        text += line.left(1000) + QStringLiteral("\n\n");
    }
    return text;
}

// The folders, the model and the document counter that the benchmarks share. The constructor only
// tries to make the model; whether that worked is asked later through the engine's isReady.
struct Workspace
{
    Workspace()
    {
        // On Linux, Qt derives the application's data folder from this variable and the two names
        // below. They are set before the index is first used, which keeps its data in the
        // temporary folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
        QCoreApplication::setApplicationName(QStringLiteral("attachindex"));
        QProcess python;
        // The script writes the model into the folder the engine is then given, so it must have
        // finished before the engine is made.
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUORVANTIS_TINY_MODEL_SCRIPT), model.path()});
        python.waitForFinished(120000);
        engine = std::make_unique<EmbeddingEngine>(model.path());
    }
    QString writeDocument(int variant)
    {
        const QString path = data.filePath(QStringLiteral("doc%1.txt").arg(variant));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(documentText(variant).toUtf8());
        return path;
    }

    QTemporaryDir data;
    QTemporaryDir model;
    std::unique_ptr<EmbeddingEngine> engine;
    int variant = 0;
};

// Made on the first call, so the model script runs once per process and only when a benchmark
// needs the workspace.
Workspace &workspace()
{
    static Workspace instance;
    return instance;
}

void indexDocuments(benchmark::State &state, bool withVectors)
{
    Workspace &w = workspace();
    // The engine is a setting shared by the whole process; it is set back to null after the loop,
    // so the next benchmark does not inherit it.
    AttachDocIndexUtil::useEmbeddingEngine(withVectors ? w.engine.get() : nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // The counter never repeats a number, even between the two indexing benchmarks, so both
        // path and text are new and no earlier index can answer. Writing the 10 MB is not timed.
        const QFileInfo file(w.writeDocument(++w.variant));
        state.ResumeTiming();
        if (AttachDocIndexUtil::ensureIndexed(file, withVectors) != AttachIndexStatus::Ready)
            state.SkipWithError("indexing failed");
    }
    AttachDocIndexUtil::useEmbeddingEngine(nullptr);
    // The text is plain ASCII, so 10,000 paragraphs of 1,002 bytes give 10.02.
    state.counters["MB"] = double(documentText(0).toUtf8().size()) / 1e6;
}

void BM_IndexKeywordChunks(benchmark::State &state)
{
    indexDocuments(state, false);
}
BENCHMARK(BM_IndexKeywordChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IndexWithTinyModel(benchmark::State &state)
{
    if (!workspace().engine->isReady()) {
        state.SkipWithError("the tiny model could not be made");
        return;
    }
    indexDocuments(state, true);
}
BENCHMARK(BM_IndexWithTinyModel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SearchAttachDoc(benchmark::State &state)
{
    Workspace &w = workspace();
    // Variant -1 cannot meet a document of the indexing benchmarks, whose numbers start at 1. It
    // is indexed before the loop, so only searches are timed.
    const QString path = w.writeDocument(-1);
    AttachDocIndexUtil::ensureIndexed(QFileInfo(path), false);
    ToolExecutor executor;
    // The tool's context lists the document as attached, under the same path that the query names
    // after "file:".
    executor.toolContext()->scratch = QJsonObject{
        {QStringLiteral("attached_files"), QJsonArray{QJsonObject{{QStringLiteral("local_path"), path}}}}};
    const QString arguments =
        QStringLiteral("{\"query\":\"pump P17 interlock\",\"path\":\"file:%1\",\"limit\":8}").arg(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(executor.executeTool(QStringLiteral("SearchAttachDoc"), arguments));
}
BENCHMARK(BM_SearchAttachDoc)->Unit(benchmark::kMillisecond);

// The same chunks in an FTS5 table, made once for every run of the baseline.
bool makeFtsTable(QSqlDatabase &db)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fts_baseline"));
    db.setDatabaseName(workspace().data.filePath(QStringLiteral("fts.db")));
    QSqlQuery query(db);
    if (!db.open() || !query.exec(QStringLiteral("CREATE VIRTUAL TABLE chunks USING fts5(text)")))
        return false;
    // One transaction for all rows; otherwise SQLite would commit each of the 10,000 inserts on
    // its own.
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO chunks (text) VALUES (?)"));
    // Splitting at the blank lines gives back the paragraphs of the document searched above. The
    // text ends with a blank line, and the empty part after it is dropped.
    for (const QString &chunk : documentText(-1).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        query.addBindValue(chunk);
        query.exec();
    }
    return db.commit();
}

void BM_Fts5Bm25Baseline(benchmark::State &state)
{
    static QSqlDatabase db;
    // The library may call this function several times while it settles the iteration count. The
    // static keeps the table from being created a second time, which would fail.
    static const bool made = makeFtsTable(db);
    if (!made) {
        state.SkipWithError("no FTS5 in this SQLite");
        return;
    }
    QSqlQuery search(db);
    // FTS5 gives better matches a lower bm25 value, so ascending order puts the best first.
    search.prepare(QStringLiteral("SELECT rowid, bm25(chunks) FROM chunks WHERE chunks MATCH ? ORDER BY bm25(chunks) "
                                  "LIMIT 8"));
    for (auto _ : state) {
        // With OR, pump and interlock alone match every chunk, so all 10,000 rows have to be
        // ranked for the best 8.
        search.addBindValue(QStringLiteral("pump OR P17 OR interlock"));
        search.exec();
        int rows = 0;
        while (search.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_Fts5Bm25Baseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
