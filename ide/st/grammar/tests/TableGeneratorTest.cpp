// The table generator on its own: a small expression grammar with precedences and one
// declared conflict, loaded into the tree-sitter runtime.
#include "TreeText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The tables are generated as C code, so the language function needs C linkage for its name to
// resolve at link time.
extern "C" const TSLanguage *tree_sitter_expr(void);

namespace {

struct Generated
{
    // Stays -1 when the generator never finished normally, which keeps that case apart from the 0
    // and 1 the tests expect.
    int exitCode = -1;
    QString errors;
};

Generated runGenerator(const QString &grammarPath, const QString &outputPath)
{
    QProcess process;
    process.start(QStringLiteral(QUORVANTIS_PYTHON),
                  {QStringLiteral(QUORVANTIS_SOURCE_DIR "/scripts/tsgen/tsgen.py"), grammarPath,
                   QStringLiteral("-o"), outputPath});
    Generated result;
    // False after 120000 ms, and also when the interpreter cannot be started. The result then
    // keeps -1 and an empty error text.
    if (!process.waitForFinished(120000))
        return result;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// An unreadable file and an empty one both come back as empty bytes, so callers check the content
// before relying on it.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TableGenerator, ExpressionGrammarLoadsAndParsesWithPrecedencesAndItsConflict)
{
    ParserHandle parser = parserFor(tree_sitter_expr());
    ASSERT_TRUE(parser);
    EXPECT_EQ(ts_language_version(tree_sitter_expr()), 14u);
    // The nesting shows the precedences: in "1 + 2 * 3" the product lies inside the sum, "a - b -
    // c" groups to the left, "a ^ b ^ c" to the right, and in "-a ^ b" the negation is the base of
    // the power. Input without its final semicolon still gives a statement, with a MISSING node in
    // it.
    const struct
    {
        const char *source;
        const char *tree;
    } cases[] = {
        {"x = 1 + 2 * 3;",
         "(program (statement target: (name) value: (sum (number) (product (number) (number)))))"},
        {"x = a - b - c;",
         "(program (statement target: (name) value: (sum (sum (name) (name)) (name))))"},
        {"x = a ^ b ^ c;",
         "(program (statement target: (name) value: (power (name) (power (name) (name)))))"},
        {"x = -a ^ b;", "(program (statement target: (name) value: (power (negation (name)) (name))))"},
        {"x = f(1, g(2)); # done",
         "(program (statement target: (name) value: (call function: (name) (number) "
         "(call function: (name) (number)))) (comment))"},
        // After a statement of a group a name may start a statement or a label.
        {"group 1: a = 1; b: c = 2; end",
         "(program (group (label (number)) (statement target: (name) value: (number)) (label (name)) "
         "(statement target: (name) value: (number))))"},
        {"x = 1", "(program (statement target: (name) value: (number) (MISSING \";\")))"},
        {"", "(program)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(treeText(parser.get(), c.source), c.tree) << c.source;
}

TEST(TableGenerator, UndeclaredConflictIsRefusedWithItsItems)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray grammar = readFile(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/expr.tsg"));
    // If the grammar worded this line differently, the replacement below would change nothing and
    // the generator would run on a grammar that still declares the conflict.
    ASSERT_TRUE(grammar.contains("@conflict group\n"));
    grammar.replace("@conflict group\n", "");
    const QString path = dir.filePath(QStringLiteral("expr.tsg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(grammar);
    // Closing flushes the grammar to disk before the generator, a separate process, reads it.
    f.close();

    const QString output = dir.filePath(QStringLiteral("parser.c"));
    const Generated result = runGenerator(path, output);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(result.errors.contains(QStringLiteral("conflict in state"))) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("on name"))) << result.errors.toStdString();
    // Either reduction is accepted, that of the whole group or that of its repeat helper.
    EXPECT_TRUE(result.errors.contains(QStringLiteral("reduce  group -> 'group' group_repeat1"))
                || result.errors.contains(QStringLiteral("reduce  group_repeat")))
        << result.errors.toStdString();
    // The other side of the conflict: the dot stands before name, so the same token could also
    // begin a further statement.
    EXPECT_TRUE(result.errors.contains(QStringLiteral("shift   statement -> • name '=' _expression ';'")))
        << result.errors.toStdString();
}

TEST(TableGenerator, CommittedEditorTablesAreWhatTheGrammarGenerates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString grammarDir = QStringLiteral(QUORVANTIS_SOURCE_DIR "/ide/st/grammar");
    const QString output = dir.filePath(QStringLiteral("parser.c"));
    const Generated result = runGenerator(grammarDir + QStringLiteral("/structured_text.tsg"), output);
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QByteArray fresh = readFile(output);
    // Two failed reads would compare equal below, so an empty result has to stop the test here.
    ASSERT_FALSE(fresh.isEmpty());
    // Compared as a bool, so that a mismatch prints the hint and not both files in full.
    EXPECT_TRUE(fresh == readFile(grammarDir + QStringLiteral("/structured_text/parser.c")))
        << "structured_text/parser.c is out of date: run scripts/tsgen/tsgen.py "
           "ide/st/grammar/structured_text.tsg -o ide/st/grammar/structured_text/parser.c";
}
