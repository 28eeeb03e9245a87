// Saving an HMI pack: a 200-screen project whose texts hold 1,000 distinct CJK
// characters, with the UI font subset from Noto Sans CJK SC, beside Debian's
// pyftsubset alone on the same font and text; and the project review over 200
// screens of 200 elements.
// Targets: the save under 1 s beyond the subsetter's own time; the review under 1 s.

#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/store/HmiUiFontPack.h>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The file is a font collection, so the baseline below also has to pick a face by number.
const char kNotoCjk[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// 1,000 distinct characters from the CJK block, 5 per label.
QString cjkText(int from, int count)
{
    QString text;
    // The offset wraps at 1000, so the characters run from U+4E00 to U+51E7 and each fits one
    // QChar. Starting at 995 gives offsets 995 to 999, and the next label starts again at 0.
    for (int i = 0; i < count; ++i)
        text += QChar(0x4E00 + (from + i) % 1000);
    return text;
}

// The characters advance across screens, not per screen: 200 screens of 5 labels use 5,000
// characters, so each of the 1,000 appears five times. Fewer than 200 labels in total would not
// reach them all.
HmiProjectStore project(int screens, int elementsPerScreen)
{
    HmiProjectStore store;
    int next = 0;
    for (int s = 0; s < screens; ++s) {
        HmiDocument doc;
        doc.screenId = QStringLiteral("s%1").arg(s);
        doc.background = QStringLiteral("#ffffff");
        for (int e = 0; e < elementsPerScreen; ++e) {
            HmiElement element;
            element.id = QStringLiteral("e%1").arg(e);
            // Every third element from e0 is Numeric: two of 5, or 67 of 200.
            element.type = e % 3 ? QStringLiteral("Label") : QStringLiteral("Numeric");
            element.props.insert(QStringLiteral("text"), cjkText(next, 5));
            element.props.insert(QStringLiteral("color"), QStringLiteral("#112233"));
            if (element.type == QLatin1String("Numeric"))
                element.bindings.append({QStringLiteral("value"), QStringLiteral("HMI_Speed"), QString(), QString()});
            next += 5;
            doc.elements.append(element);
        }
        // The content is filled directly, so the index entry and the document must be added
        // together under the same id.
        hmiTestContent(store).index.screens.append({doc.screenId, QString()});
        hmiTestContent(store).documents.insert(doc.screenId, doc);
    }
    HmiTag speed;
    speed.id = QStringLiteral("HMI_Speed");
    speed.kind = QStringLiteral("internal");
    // This single tag is the one each Numeric binds to, so the bindings name a tag that exists.
    hmiTestContent(store).tags = {speed};
    return store;
}

// Debian's python3 first, so the probe finds fontTools; Noto Sans CJK SC named first.
void useDebianFontTools()
{
    // Child processes inherit this environment, so it must be set before a save starts one. The
    // change lasts for the rest of the process.
    qputenv("PATH", QByteArray("/usr/bin:") + qgetenv("PATH"));
    qputenv("HMI_FONT_TTF", kNotoCjk);
}

void BM_SaveWithFontSubset(benchmark::State &state)
{
    useDebianFontTools();
    const HmiProjectStore store = project(200, 5);
    for (auto _ : state) {
        QTemporaryDir dir;
        // Each save works on a new copy, so nothing one save leaves in the store reaches the next.
        // The copy and the temporary folder's creation and removal fall inside the timed loop.
        HmiProjectStore copy = store;
        QString error;
        if (!copy.saveToFolder(dir.path() + QStringLiteral("/pack"), &error, false))
            state.SkipWithError(error.toUtf8().constData());
    }
}
BENCHMARK(BM_SaveWithFontSubset)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PyftsubsetAlone(benchmark::State &state)
{
    const HmiProjectStore store = project(200, 5);
    // The characters are collected from the same project the save benchmark uses, so both subset
    // for the same texts. The set drops repeats but has no fixed order, hence the sort.
    const QSet<uint> set = hmiCollectUiFontCharacters(store);
    QVector<uint> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    QTemporaryDir dir;
    QFile chars(dir.filePath(QStringLiteral("chars.txt")));
    chars.open(QIODevice::WriteOnly);
    chars.write(QString::fromUcs4(sorted.constData(), sorted.size()).toUtf8());
    // Closing flushes the text to disk before the child process reads it.
    chars.close();
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-m"), QStringLiteral("fontTools.subset"), QString::fromLatin1(kNotoCjk),
                       QStringLiteral("--text-file=") + chars.fileName(),
                       QStringLiteral("--output-file=") + dir.filePath(QStringLiteral("ui.ttf")), QStringLiteral("--name-IDs=*"),
                       QStringLiteral("--layout-features=*"), QStringLiteral("--font-number=0")});
        // The wait returns false if Python does not start or runs past three minutes, and the exit
        // code catches a subsetter that ran and failed, for example on an absent font.
        if (!process.waitForFinished(180000) || process.exitCode() != 0)
            state.SkipWithError("pyftsubset failed");
    }
}
// The subsetter runs in a child process, so its work shows in the wall time and not in the CPU
// time column.
BENCHMARK(BM_PyftsubsetAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ValidateWarnings(benchmark::State &state)
{
    // This makes 40,000 elements, built once outside the timed loop, and the list below names both
    // types they use.
    const HmiProjectStore store = project(200, 200);
    const QStringList types{QStringLiteral("Label"), QStringLiteral("Numeric")};
    for (auto _ : state)
        benchmark::DoNotOptimize(store.validateWarnings({}, types));
}
BENCHMARK(BM_ValidateWarnings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
