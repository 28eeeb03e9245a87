// The ST editor's parsing on a generated 10,000-line program: a full parse, a re-parse after
// a one-character edit, and the editor's pass of parse, diagnostics and highlight ranges
// over the whole text (and the highlight ranges alone).
// Targets (one core): full parse under 50 ms, re-parse under 2 ms, services under 50 ms.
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
    std::string text = source();
    TSTree *tree = ts_parser_parse_string(parser, nullptr, text.data(), uint32_t(text.size()));
    // Replace the digit of "n := 10;" in the middle of the text, back and forth.
    const size_t at = text.find("n := 10;", text.size() / 2) + 5;
    uint32_t row = 0, column = 0;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++row;
            column = 0;
        } else {
            ++column;
        }
    }
    for (auto _ : state) {
        text[at] = text[at] == '1' ? '2' : '1';
        TSInputEdit edit{uint32_t(at), uint32_t(at + 1), uint32_t(at + 1), {row, column}, {row, column + 1},
                         {row, column + 1}};
        ts_tree_edit(tree, &edit);
        TSTree *next = ts_parser_parse_string(parser, tree, text.data(), uint32_t(text.size()));
        ts_tree_delete(tree);
        tree = next;
    }
    ts_tree_delete(tree);
    ts_parser_delete(parser);
}
BENCHMARK(reparseAfterOneCharacter)->Unit(benchmark::kMillisecond);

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
