#include <foundation/files/FileBytes.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

// A private file written again and again beside a folder of many other files (a chat's session among its archives):
// the cost of one write, which finds a killed writer's leftovers by their names, not by a walk of the folder.
static void BM_OwnerOnlyWriteBesideFiles(benchmark::State &state)
{
    QTemporaryDir folder;
    for (int i = 0; i < state.range(0); ++i) {
        const int fd = ::open(QFile::encodeName(folder.filePath(QStringLiteral("turn-%1.zip").arg(i))).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            state.SkipWithError("cannot fill the folder");
            return;
        }
        ::close(fd);
    }
    const QString path = folder.filePath(QStringLiteral("session.json"));
    const QByteArray bytes(2048, 's');
    for (auto _ : state) {
        if (!writeOwnerOnlyFileBytes(path, bytes))
            state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_OwnerOnlyWriteBesideFiles)->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
