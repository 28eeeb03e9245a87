/*
 * Times the archive code on generated data: encrypting a payload in memory, packing and unpacking
 * a folder, and importing a package while watching how often it reports progress. The folder
 * benches write their input to a temporary folder before the timed loop, so only the archive calls
 * and little else are measured. A failed step marks the benchmark as skipped with an error, so its
 * figures are not taken for a result.
 */
#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <foundation/files/FileBytes.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

// Saving a project passes through these: the key stretching of a password
// archive, then packing and unpacking a folder of many small files.

static void BM_EncryptPayload(benchmark::State &state)
{
    const QByteArray plain(int(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(encryptArchivePayload(plain, QStringLiteral("password")));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Key stretching costs the same for any size, so it weighs most at 1 KiB; the 1 MiB run adds the
// cost per byte.
BENCHMARK(BM_EncryptPayload)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_CompressAndExtract(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("project");
    for (int i = 0; i < state.range(0); ++i) {
        const QString file = QStringLiteral("%1/blocks/fb%2.xml").arg(project).arg(i);
        QDir().mkpath(QFileInfo(file).absolutePath());
        // Each file repeats one letter, and the letter changes from file to file: fb0 holds a,
        // fb25 holds z and fb26 holds a again. Such content packs very well, so the work per file
        // counts for more than the data.
        if (!writeFileBytes(file, QByteArray(4096, char('a' + i % 26))))
            state.SkipWithError("cannot write the project");
    }
    const QString archive = dir.filePath("prj.data");
    for (auto _ : state) {
        // Unpacking runs only when packing succeeded, and one iteration covers both. The paths
        // stay the same in every iteration.
        if (!compressDirectory(project, archive, QString(), QStringLiteral("{}"))
            || !extractAndClean(archive, dir.filePath("restored"), QString()))
            state.SkipWithError("round trip failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompressAndExtract)->Arg(200)->Unit(benchmark::kMillisecond);

// The import of a package of many small entries (notes, pictures, received projects' extra files): the whole
// unpacking and check, and the longest stretch in which the progress (and so Cancel) was not asked.
static void BM_ImportManySmallEntries(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("project");
    bool written = QDir().mkpath(project + "/PRJ")
        && writeFileBytes(project + "/PRJ/Project.xml", "<root><project_info><comment/></project_info><devices/></root>");
    // The Project.xml written above counts as an entry, so the loop stops one short: an argument
    // of 10000 gives 9999 notes. The first failed write ends it.
    for (int i = 0; written && i + 1 < state.range(0); ++i) {
        // At most 100 notes share a folder: note 1234 goes to part1/sub12.
        const QString file = QStringLiteral("%1/GLOBAL/docs/part%2/sub%3/note%4.txt").arg(project).arg(i / 1000).arg(i / 100).arg(i);
        written = QDir().mkpath(QFileInfo(file).absolutePath()) && writeFileBytes(file, QByteArray(64, char('a' + i % 26)));
    }
    const QString package = dir.filePath("Plant.QvProjzip");
    if (!written || !compressDirectory(project, package, QString(), QStringLiteral("{}")))
        state.SkipWithError("cannot write the package");
    double longestStepMs = 0;
    int round = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("imported%1").arg(round++));
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        // Each call closes the stretch since the call before it and starts the next one. The
        // maximum is kept over all iterations, so the counter shows the worst stretch and not a
        // mean. Answering true lets the import go on.
        const ExtractionProgress progress = [&](const ExtractionStep &) {
            longestStepMs = qMax(longestStepMs, sinceAsked.nsecsElapsed() / 1e6);
            sinceAsked.restart();
            return true;
        };
        if (!QDir().mkpath(target) || checkProjectPackage(package, QString(), nullptr, target, progress) != 0)
            state.SkipWithError("the import failed");
        // Removing thousands of files would distort the result, so it is not timed. Each round
        // imports into a folder of its own.
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["longest_step_ms"] = longestStepMs;
}
BENCHMARK(BM_ImportManySmallEntries)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
