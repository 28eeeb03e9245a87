#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <foundation/files/FileBytes.h>

#include <benchmark/benchmark.h>

#include <QDir>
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
BENCHMARK(BM_EncryptPayload)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_CompressAndExtract(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("project");
    for (int i = 0; i < state.range(0); ++i) {
        const QString file = QStringLiteral("%1/blocks/fb%2.xml").arg(project).arg(i);
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!writeFileBytes(file, QByteArray(4096, char('a' + i % 26))))
            state.SkipWithError("cannot write the project");
    }
    const QString archive = dir.filePath("prj.data");
    for (auto _ : state) {
        if (!compressDirectory(project, archive, QString(), QStringLiteral("{}"))
            || !extractAndClean(archive, dir.filePath("restored"), QString()))
            state.SkipWithError("round trip failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompressAndExtract)->Arg(200)->Unit(benchmark::kMillisecond);
