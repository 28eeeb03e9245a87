// The ST editor's parsing on a generated 10,000-line program: a full parse, a re-parse after
// a one-character edit (by the runtime alone and by the service's road, of a block of 10,000
// declaration lines too), and the editor's pass
// of parse, diagnostics and highlight ranges over the whole text (and the highlight ranges alone).
// Targets (one core): full parse under 50 ms, the runtime's re-parse under 2 ms, the service's passes
// (its re-parse included) under 50 ms.
#include <st/editor/TextChange.h>
#include <st/editor/TreeSitterParser.h>
#include <st/grammar/StructuredTextLanguage.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string program()
{
    std::string text = "PROGRAM Main\nVAR\n    i, n : INT;\n    r : REAL := 1.5;\n    t : TON;\nEND_VAR\n";
    int lines = 6;
    for (int block = 0; lines < 9990; ++block) {
        const std::string b = std::to_string(block);
        text += "// block " + b + "\n";
        text += "IF n > " + b + " THEN\n    n := n - 1;\n    r := r * 2.0 + REAL#1.0;\nELSIF n = 0 THEN\n"
                "    t(IN := TRUE, PT := T#5s);\nELSE\n    n := 10;\nEND_IF;\n";
        text += "FOR i := 0 TO 3 DO\n    CASE i OF\n    0: n := n + 1;\n    1..2: r := r / 2.0;\n    ELSE\n"
                "        n := 0; (* reset *)\n    END_CASE;\nEND_FOR;\n";
        lines += 17;
    }
    text += "END_PROGRAM\n";
    return text;
}

const std::string &source()
{
    static const std::string text = program();
    return text;
}

void fullParse(benchmark::State &state)
{
    TSParser *parser = ts_parser_new();
    ts_parser_set_language(parser, tree_sitter_structured_text());
    const std::string &text = source();
    for (auto _ : state) {
        TSTree *tree = ts_parser_parse_string(parser, nullptr, text.data(), uint32_t(text.size()));
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        ts_tree_delete(tree);
        state.ResumeTiming();
    }
    ts_parser_delete(parser);
}
BENCHMARK(fullParse)->Unit(benchmark::kMillisecond);

void reparseAfterOneCharacter(benchmark::State &state)
{
    TSParser *parser = ts_parser_new();
    ts_parser_set_language(parser, tree_sitter_structured_text());
    // The digit of "n := 10;" in the middle of the text, replaced back and forth.
    const QByteArray one = QByteArray::fromStdString(source());
    QByteArray two = one;
    two[int(source().find("n := 10;", source().size() / 2) + 5)] = '2';
    const QByteArray texts[] = {one, two};
    TSInputEdit edits[2]{};
    if (!TextChange(one, two).edit(&edits[1]) || !TextChange(two, one).edit(&edits[0])) {
        state.SkipWithError("the edit does not fit its texts");
        return;
    }
    TSTree *tree = ts_parser_parse_string(parser, nullptr, one.constData(), uint32_t(one.size()));
    int next = 1;
    for (auto _ : state) {
        ts_tree_edit(tree, &edits[next]);
        TSTree *parsed = ts_parser_parse_string(parser, tree, texts[next].constData(), uint32_t(texts[next].size()));
        ts_tree_delete(tree);
        tree = parsed;
        next = 1 - next;
    }
    ts_tree_delete(tree);
    ts_parser_delete(parser);
}
BENCHMARK(reparseAfterOneCharacter)->Unit(benchmark::kMillisecond);

// The service's road for a keystroke: the text with one digit changed, parsed from the kept
// tree of the text before (the digit cycles through more texts than the service keeps).
void serviceReparseAfterOneCharacter(benchmark::State &state)
{
    TreeSitterParser service;
    QString text = QString::fromStdString(source());
    const int at = text.indexOf(QStringLiteral("n := 10;"), text.size() / 2) + 5;
    service.parseDocument(text);
    for (auto _ : state) {
        text[at] = QChar(u'1' + (text.at(at).unicode() - u'0') % 9);
        benchmark::DoNotOptimize(service.parseDocument(text));
    }
}
BENCHMARK(serviceReparseAfterOneCharacter)->Unit(benchmark::kMillisecond);

// The same for a block of 10,000 declaration lines, a digit of an initial value in the middle changed.
void serviceReparseOfDeclarations(benchmark::State &state)
{
    QString text = QStringLiteral("FUNCTION_BLOCK Many\nVAR\n");
    for (int n = 0; n < 9996; ++n)
        text += QStringLiteral("    v%1 : INT := %2;\n").arg(n).arg(n % 10);
    text += QStringLiteral("END_VAR\nv0 := 1;\nEND_FUNCTION_BLOCK\n");
    TreeSitterParser service;
    const int at = text.indexOf(QStringLiteral("v5000 : INT := ")) + 15;
    service.parseDocument(text);
    for (auto _ : state) {
        text[at] = QChar(u'1' + (text.at(at).unicode() - u'0') % 9);
        benchmark::DoNotOptimize(service.parseDocument(text));
    }
}
BENCHMARK(serviceReparseOfDeclarations)->Unit(benchmark::kMillisecond);

void diagnosticsAndHighlighting(benchmark::State &state)
{
    TreeSitterParser service;
    const QString text = QString::fromStdString(source());
    for (auto _ : state) {
        service.parseDocument(text);
        benchmark::DoNotOptimize(service.diagnostics());
        benchmark::DoNotOptimize(service.highlightRanges());
    }
}
BENCHMARK(diagnosticsAndHighlighting)->Unit(benchmark::kMillisecond);

// The highlight ranges alone, on the tree of one parse.
void highlightRangesOnly(benchmark::State &state)
{
    TreeSitterParser service;
    service.parseDocument(QString::fromStdString(source()));
    for (auto _ : state)
        benchmark::DoNotOptimize(service.highlightRanges());
}
BENCHMARK(highlightRangesOnly)->Unit(benchmark::kMillisecond);

} // namespace
