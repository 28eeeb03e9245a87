// The agent's project file tools on a project of 300 Structured Text blocks
// of 200 lines: a whole-project Grep of a plain word and of a regular
// expression, beside ripgrep over a dump of the same AI texts, and a Read of
// one block; the attachment text of a 100-page text PDF and of a workbook of
// 10,000 rows, first extraction and cached reload. Targets: a whole-project
// Grep under 300 ms, a Read under 5 ms, a first extraction under 2 s and a
// cached reload under 20 ms.

#include "QtBenchMain.h"

#include <agent/attachments/AttachDocSidecar.h>
#include <agent/attachments/ExternalAttachmentText.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/tests/AiTextBlock.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// Prepares two sets of input, a project of generated blocks with a plain-file dump beside it, and
// a PDF with a workbook made by a Python script. The tool benchmarks share one runner that
// executes a call repeatedly and then looks for an expected fragment in the last answer, while the
// ripgrep ones search the dump with the same patterns for comparison. The document benchmarks ask
// for the prepared files first, which also redirects the data folder before an extraction or a
// cache access takes place.
constexpr int kBlocks = 300;
// The read benchmark expects this number as the literal 200 in its answer, so both have to change
// together.
constexpr int kLines = 200;

// Returns exactly kLines lines: the header, 198 counter steps numbered 1 to 198, and the footer.
// In block 299 step 198 is replaced, not added to, so the length stays 200 and the rare word
// occurs once in the whole project.
QString blockText(int block)
{
    QStringList lines{QStringLiteral("FUNCTION_BLOCK Block%1").arg(block)};
    for (int line = 1; line < kLines - 1; ++line)
        lines << QStringLiteral("    counter%1 := counter%1 + %2; (* step %2 *)").arg(block).arg(line);
    // One rare word in the last block, so that every frame is searched.
    if (block == kBlocks - 1)
        lines.last() = QStringLiteral("    Needle42 := TRUE;");
    lines << QStringLiteral("END_FUNCTION_BLOCK");
    return lines.join(QLatin1Char('\n'));
}

struct Workspace
{
    // Gives the same text to the project and to the dump, so that Grep and ripgrep search equal
    // content.
    Workspace()
    {
        registerTestEditors();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.path());
        PLC_Project *plc =
            project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        QDir().mkpath(folder.filePath(QStringLiteral("dump")));
        for (int block = 0; block < kBlocks; ++block) {
            const QString text = blockText(block);
            AiTextBlock::addTo(plc->getFBs(), plc, project.get(), QStringLiteral("Block%1").arg(block),
                               QStringLiteral("st"), text);
            // The file object ends with each round of the loop, which flushes and closes the file
            // before ripgrep reads it.
            QFile dump(folder.filePath(QStringLiteral("dump/Block%1.st").arg(block)));
            if (dump.open(QIODevice::WriteOnly))
                dump.write(text.toUtf8());
        }
        executor.toolContext()->setProjectMag(project.get());
    }
    // Detaches the project from the tool context before the members are destroyed.
    ~Workspace() { executor.toolContext()->setProjectMag(nullptr); }

    QTemporaryDir folder;
    std::unique_ptr<ProjectMag> project;
    ToolExecutor executor;
};

Workspace &workspace()
{
    return madeInsideTheApplication<Workspace>();
}

// Fetches the workspace before the loop, so building it is not timed. If the expected fragment is
// missing from the last answer, the run is marked as an error, because a failed call could
// otherwise pass as a fast one.
void runTool(benchmark::State &state, const char *tool, const char *arguments, const char *expected)
{
    Workspace &space = workspace();
    QString answer;
    for (auto _ : state) {
        answer = space.executor.executeTool(QLatin1String(tool), QLatin1String(arguments));
        benchmark::DoNotOptimize(answer);
    }
    if (!answer.contains(QLatin1String(expected)))
        state.SkipWithError(answer.left(200).toUtf8().constData());
}

void BM_GrepWord(benchmark::State &state)
{
    runTool(state, "Grep", R"({"pattern":"Needle42"})", "\"match_count\":1");
}
BENCHMARK(BM_GrepWord)->Unit(benchmark::kMillisecond);

void BM_GrepRegex(benchmark::State &state)
{
    // JSON turns each doubled backslash of this raw string into one, so the tool gets the same
    // expression as ripgrep below. It matches Needle42 := with 42 as the two digits and the blank
    // as the optional space.
    runTool(state, "Grep", R"({"pattern":"Need+le\\d{2}\\s*:=","regex":true})", "\"match_count\":1");
}
BENCHMARK(BM_GrepRegex)->Unit(benchmark::kMillisecond);

// Starts a new process each round, so the time includes the launch of ripgrep as well as its
// search.
void ripgrep(benchmark::State &state, const QString &pattern)
{
    const QString dump = workspace().folder.filePath(QStringLiteral("dump"));
    for (auto _ : state) {
        QProcess rg;
        rg.start(QStringLiteral("rg"), {QStringLiteral("-n"), QStringLiteral("--column"), pattern, dump});
        // No output counts as a failure too, since the word is known to be in the dump. The loop
        // has to be left after the error is reported.
        if (!rg.waitForFinished(20000) || rg.readAllStandardOutput().isEmpty()) {
            state.SkipWithError("ripgrep (Debian package ripgrep) did not run");
            return;
        }
    }
}

void BM_RipgrepWord(benchmark::State &state)
{
    ripgrep(state, QStringLiteral("Needle42"));
}
BENCHMARK(BM_RipgrepWord)->Unit(benchmark::kMillisecond);

void BM_RipgrepRegex(benchmark::State &state)
{
    ripgrep(state, QStringLiteral("Need+le\\d{2}\\s*:="));
}
BENCHMARK(BM_RipgrepRegex)->Unit(benchmark::kMillisecond);

void BM_ReadBlock(benchmark::State &state)
{
    // The path is in lower case although the block is named Block150, so the expected answer also
    // depends on a look-up that ignores case.
    runTool(state, "Read", R"({"path":"plc_0/fb/block150"})", "\"total_lines\":200");
}
BENCHMARK(BM_ReadBlock)->Unit(benchmark::kMillisecond);

// The documents, written once by reportlab and openpyxl; the cache in the folder's data folder.
struct Documents
{
    Documents()
    {
        // With -c, Python puts the first extra argument in sys.argv[1], so the PDF path comes
        // first and the workbook path second. The 40 lines of a page run from height 800 down to
        // 98.
        const QString script = QStringLiteral(
            "import sys, openpyxl\n"
            "from reportlab.pdfgen import canvas\n"
            "c = canvas.Canvas(sys.argv[1])\n"
            "for page in range(100):\n"
            "    for line in range(40):\n"
            "        c.drawString(40, 800 - line * 18, 'Page %d line %d: pump P%d at setpoint %d' % (page, line, line, page * line))\n"
            "    c.showPage()\n"
            "c.save()\n"
            "book = openpyxl.Workbook()\n"
            "sheet = book.active\n"
            "for row in range(1, 10001):\n"
            "    sheet.append(['V%d' % row, row, 'D%d' % row, row * 0.5])\n"
            "book.save(sys.argv[2])\n");
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, pdf(), workbook()});
        // False if Python is absent, runs past the limit or fails, for example on a missing
        // module.
        ready = python.waitForFinished(120000) && python.exitCode() == 0;
        // On Linux Qt looks up its data location through this variable, so cached texts land in
        // the temporary folder and not in the user's own data. It applies to the whole process.
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    }
    QString pdf() const { return folder.filePath(QStringLiteral("manual.pdf")); }
    QString workbook() const { return folder.filePath(QStringLiteral("tags.xlsx")); }

    QTemporaryDir folder;
    bool ready = false;
};

Documents &documents()
{
    return madeInsideTheApplication<Documents>();
}

// Calls the extractor directly in each round instead of going through the sidecar. The character
// counter makes an empty extraction visible, which the time alone would not.
void firstExtraction(benchmark::State &state, const QString &path)
{
    if (!documents().ready) {
        state.SkipWithError("python3-reportlab or python3-openpyxl is missing");
        return;
    }
    qint64 characters = 0;
    for (auto _ : state)
        characters = ExternalAttachmentText::extractText(QFileInfo(path)).size();
    state.counters["characters"] = double(characters);
}

void cachedReload(benchmark::State &state, const QString &path)
{
    if (!documents().ready) {
        state.SkipWithError("python3-reportlab or python3-openpyxl is missing");
        return;
    }
    // Creates the cached text ahead of the loop, so that only loading it is timed.
    AttachDocSidecar::ensure(QFileInfo(path));
    for (auto _ : state)
        benchmark::DoNotOptimize(AttachDocSidecar::loadText(QFileInfo(path)));
}

void BM_PdfFirstExtraction(benchmark::State &state)
{
    firstExtraction(state, documents().pdf());
}
BENCHMARK(BM_PdfFirstExtraction)->Unit(benchmark::kMillisecond);

void BM_PdfCachedReload(benchmark::State &state)
{
    cachedReload(state, documents().pdf());
}
BENCHMARK(BM_PdfCachedReload)->Unit(benchmark::kMillisecond);

void BM_WorkbookFirstExtraction(benchmark::State &state)
{
    firstExtraction(state, documents().workbook());
}
BENCHMARK(BM_WorkbookFirstExtraction)->Unit(benchmark::kMillisecond);

void BM_WorkbookCachedReload(benchmark::State &state)
{
    cachedReload(state, documents().workbook());
}
BENCHMARK(BM_WorkbookCachedReload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Gives this benchmark its own names before Qt derives any default settings or data paths from
    // them.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
    QCoreApplication::setApplicationName(QStringLiteral("agentfiletools"));
    return runQtBenchmarks(argc, argv);
}
