// Hostile scripts: every limit holds, and nothing recurses without bound. Each
// case runs on a thread with a small stack, so unbounded recursion crashes here
// and not only on a panel.

#include <hmi-schema/script/tests/RecordingHost.h>

#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptParser.h>
#include <hmi-schema/script/ScriptRuntime.h>

#include <PrintQt.h>

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace Hmi;

namespace {

// Blocks until fn has returned, so fn may capture the caller's locals by reference. A failed
// ASSERT inside fn leaves only fn; the calling test goes on.
void onSmallStack(const std::function<void()> &fn)
{
    QThread *thread = QThread::create(fn);
    // Has to come before start(), since the size is fixed when the thread is created.
    thread->setStackSize(256 * 1024);
    thread->start();
    thread->wait();
    delete thread;
}

// Reserves the full length first, because some callers ask for 100000 pieces.
QString repeat(const QString &piece, int n)
{
    QString out;
    out.reserve(piece.size() * n);
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// The second field of statm is the number of resident pages, converted here with 4096 bytes a
// page. If the file cannot be opened the result is 0, so the difference of two such readings is 0
// as well.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

} // namespace

// Goes from sources far beyond the length limit, through long ones that are really analysed, to
// the deepest script that may still run.
TEST(ScriptHostile, DeepAndHugeSourcesEndWithADiagnostic)
{
    // Long but well formed: 5 + 200000 + 1 = 200006 characters without any nesting in the text. It
    // has its own name because the parser may accept it.
    const QString chain = QStringLiteral("x = 1") + repeat(QStringLiteral("+1"), 100000) + QLatin1Char(';');
    const QList<QString> sources = {
        QString(100000, QLatin1Char('(')),
        QString(100000, QLatin1Char('{')),
        repeat(QStringLiteral("if (1) "), 100000),
        QStringLiteral("x = ") + QString(100000, QLatin1Char('!')) + QStringLiteral("1;"),
        chain,
    };
    for (const QString &source : sources) {
        onSmallStack([&source, &chain] {
            const ScriptAnalyzeResult a = analyzeScript(source, {});
            ASSERT_FALSE(a.errors.isEmpty());
            EXPECT_EQ(a.errors.first().message, QStringLiteral("source length exceeds limit"));
            RecordingHost host;
            // The runtime must refuse the source as the analyser does, before the host sees a
            // call.
            const ScriptRunResult r = HmiScriptRuntime().run(source, {}, &host, {}, {});
            EXPECT_TRUE(r.hasError);
            EXPECT_TRUE(host.calls.isEmpty());
            // The parser alone holds too, whatever the length.
            const ScriptParseResult p = parseScript(source);
            // Demands a diagnostic for each source except the chain, which breaks no syntax rule.
            EXPECT_FALSE(p.diagnostics.isEmpty() && source != chain);
            // Copying the tree, and destroying both trees at the end of the block, must also
            // manage with the small stack.
            ScriptAstNode copy = p.root;
            EXPECT_EQ(copy.children.size(), p.root.children.size());
        });
    }

    // The same shapes within the hard limit reach the analyser's own limits.
    const QList<QString> withinLimit = {
        QString(16000, QLatin1Char('{')) + QString(16000, QLatin1Char('}')),
        QString(2000, QLatin1Char('{')) + QStringLiteral("hmi.prev();") + QString(2000, QLatin1Char('}')),
        repeat(QStringLiteral("if (1) "), 2000) + QStringLiteral("hmi.prev();"),
        QStringLiteral("x = ") + QString(8000, QLatin1Char('-')) + QStringLiteral("1;"),
        QStringLiteral("let x = 1") + repeat(QStringLiteral("+1"), 8000) + QLatin1Char(';'),
    };
    for (const QString &source : withinLimit) {
        onSmallStack([&source] {
            ScriptAnalyzeContext ctx;
            // Raised so that these sources get past the length check. The chain of "+1", for
            // example, has 9 + 16000 + 1 = 16010 characters.
            ctx.maxSourceChars = 16384;
            const ScriptAnalyzeResult a = analyzeScript(source, ctx);
            // Only the first 40 characters go into the failure message, as the whole source would
            // flood the log.
            EXPECT_FALSE(a.errors.isEmpty()) << source.left(40);
            RecordingHost host;
            EXPECT_TRUE(HmiScriptRuntime().run(source, {}, &host, {}, ctx).hasError);
            EXPECT_TRUE(host.calls.isEmpty());
        });
    }

    // The deepest script the limits let through runs on the small stack too.
    onSmallStack([] {
        // 255 blocks stay one below scriptMaxNesting, and ten parentheses surround the written
        // value. This must run, so the limits may not be tightened or the stack use per level
        // raised carelessly.
        const QString deep = QString(255, QLatin1Char('{')) + QStringLiteral("hmi.write('A', ((((((((((1)))))))))));")
                             + QString(255, QLatin1Char('}'));
        RecordingHost host;
        const ScriptRunResult r = HmiScriptRuntime().run(deep, {}, &host, {}, {});
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_EQ(host.calls, QStringList{QStringLiteral("writeTag(A,1)")});
    });

    onSmallStack([] {
        // More than ten million characters: the length has to be checked before any work that
        // grows with the source.
        const QString huge(10 * 1024 * 1024, QLatin1Char('x'));
        const ScriptAnalyzeResult a = analyzeScript(huge, {});
        ASSERT_EQ(a.errors.size(), 1);
        EXPECT_EQ(a.errors.first().code, QStringLiteral("SCR-020"));
        RecordingHost host;
        EXPECT_EQ(HmiScriptRuntime().run(huge, {}, &host, {}, {}).message, QStringLiteral("source length exceeds limit"));
    });
}

// The nesting limit answers once and ends the parse: no parse loop may stay on a
// token it did not consume. Before, a keyword at the limit was never consumed and
// the block around it added nodes for ever.
TEST(ScriptHostile, NestingLimitEndsTheParse)
{
    const QString braces(scriptMaxNesting, QLatin1Char('{'));
    // Two calls more than the expression depth allows, so the limit is hit inside an argument
    // list.
    const QString calls = repeat(QStringLiteral("Math.abs("), scriptMaxExpressionDepth + 2);
    // Each shape reaches the limit at another place in the grammar, and most have a further
    // statement behind it on which a parse loop could get stuck. In "blocks and ifs" one piece
    // opens two levels, so 256 / 2 + 1 = 129 pieces make 258 levels.
    const struct
    {
        const char *shape;
        QString source;
    } cases[] = {
        {"blocks then let", braces + QStringLiteral("let x = 1;") + QString(12, QLatin1Char('}'))},
        {"blocks then var", braces + QStringLiteral("var x = 1;")},
        {"blocks then if", braces + QStringLiteral("if (1) hmi.prev();")},
        {"if chain then let", repeat(QStringLiteral("if (1) "), scriptMaxNesting) + QStringLiteral("let x = 1;")},
        {"blocks and ifs", repeat(QStringLiteral("{if(1)"), scriptMaxNesting / 2 + 1) + QStringLiteral("let x;")},
        {"parentheses", QStringLiteral("x = ") + QString(scriptMaxExpressionDepth * 2, QLatin1Char('('))
                            + QStringLiteral("1;let y = 2;")},
        {"calls", QStringLiteral("hmi.write('A', ") + calls + QStringLiteral("1);let y = 2;")},
        {"prefix operators", QStringLiteral("x = ") + QString(scriptMaxNesting + 1, QLatin1Char('!'))
                                 + QStringLiteral("1;let y = 2;")},
    };
    // 256 braces, the 10 characters of "let x = 1;" and 12 closing braces make 278. A changed
    // scriptMaxNesting shows up here first.
    EXPECT_EQ(cases[0].source.toUtf8().size(), 278);
    for (const auto &c : cases) {
        // Keeps the sources short, so that the nesting and not the length is what gets tested.
        ASSERT_LE(c.source.size(), 4096) << c.shape;
        bool ended = false;
        ScriptParseResult p;
        // Does not use onSmallStack, because that waits without a time limit and a parse that
        // never ends would hang the whole test run.
        QThread *thread = QThread::create([&] {
            p = parseScript(c.source);
            ended = true;
        });
        thread->setStackSize(256 * 1024);
        thread->start();
        // wait() returns false once ten seconds have passed. The thread then still uses p and c,
        // so this function must not simply return.
        if (!thread->wait(10000)) {
            ADD_FAILURE() << c.shape << ": the parse does not end";
            std::_Exit(1);  // the parse thread cannot be stopped, and it keeps growing
        }
        delete thread;
        ASSERT_TRUE(ended) << c.shape;
        // Counts only the nesting message; other syntax errors may accompany it, but the limit
        // itself must be reported exactly once.
        int limitErrors = 0;
        for (const ScriptDiag &d : p.diagnostics)
            limitErrors += d.message.endsWith(QLatin1String("nesting exceeds limit")) ? 1 : 0;
        EXPECT_EQ(limitErrors, 1) << c.shape;
        RecordingHost host;
        EXPECT_TRUE(HmiScriptRuntime().run(c.source, {}, &host, {}, {}).hasError) << c.shape;
        EXPECT_TRUE(host.calls.isEmpty()) << c.shape;
    }
}

TEST(ScriptHostile, RunBudgetsHold)
{
    onSmallStack([] {
        // A text doubled 40 times stops at the text limit, long before memory runs out.
        const qint64 before = residentBytes();
        RecordingHost host;
        // Without a limit the text would reach 2 * 2^40 characters. The error has to come from a
        // doubling, since the write at the end must not happen.
        ScriptRunResult r = HmiScriptRuntime().run(
            QStringLiteral("let s = 'ab';") + repeat(QStringLiteral("s = s + s;"), 40) + QStringLiteral("hmi.write('S', s);"),
            {}, &host, {}, {});
        EXPECT_EQ(r.code, QStringLiteral("SCR-020"));
        EXPECT_EQ(r.message, QStringLiteral("string length exceeds limit"));
        EXPECT_TRUE(host.calls.isEmpty());
        // Allows the process 8 MiB of growth across the run.
        EXPECT_LT(residentBytes() - before, 8 * 1024 * 1024);

        ScriptRunLimits limits;
        limits.maxWrites = 32;
        r = HmiScriptRuntime().run(repeat(QStringLiteral("hmi.toggle('A');"), 40), {}, &host, limits, {});
        EXPECT_EQ(r.message, QStringLiteral("write count exceeds limit"));
        // The refused write is counted too: the 33rd raises the counter and fails, while the host
        // has received 32. The host is reused, but the first run left its list empty.
        EXPECT_EQ(r.writes, 33);
        EXPECT_EQ(host.calls.size(), 32);
    });

    // A slow host: the run ends at the time limit, within one host call of it.
    for (int cpuMs : {20, 100}) {
        RecordingHost slow;
        slow.readSleepMs = 5;
        ScriptRunLimits limits;
        limits.cpuMs = cpuMs;
        limits.wallMs = 2000;
        limits.maxReads = 256;
        // Builds 120 reads, which is below the read limit of 256. At 5 ms each they need at least
        // 600 ms, more than either cpuMs value and less than wallMs, so the run has to be cut off
        // by time.
        const ScriptRunResult r = HmiScriptRuntime().run(
            repeat(QStringLiteral("let a%1 = hmi.read('A');"), 1).arg(0)
                + [] { QString s; for (int i = 1; i < 120; ++i) s += QStringLiteral("a0 = hmi.read('A');"); return s; }(),
            {}, &slow, limits, {});
        EXPECT_EQ(r.code, QStringLiteral("SCR-020"));
        // Either clock may end the run, so both messages are accepted.
        EXPECT_TRUE(r.message == QLatin1String("script cpu timeout") || r.message == QLatin1String("script wall-clock timeout"))
            << r.message;
        // Each read takes at least 5 ms, so no more reads fit in the limit than this.
        EXPECT_LE(r.reads, cpuMs / 5 + 1);
        EXPECT_EQ(slow.calls.size(), r.reads);
    }
}

TEST(ScriptHostile, ReservedAndBlacklistedNamesNeverReachTheHost)
{
    // The names appear as host members, context fields, Math members and bare identifiers, since
    // each of these can be resolved by a different route.
    const char *sources[] = {
        "hmi.constructor();", "hmi.__proto__();", "hmi.prototype();", "let g = globalThis;",
        "window.x = 1; hmi.write('A', 1);", "hmi.Function();", "eval('hmi.write(\"A\", 1)');",
        "this.x = 1;", "let v = hmi.ctx.constructor;", "let v = Math.constructor(1);", "hmi.write(window, 1);",
        "let f = Function; hmi.write('A', f);", "hmi.write('A', hmi.ctx.prototype);",
    };
    for (const char *source : sources) {
        RecordingHost host;
        const ScriptRunResult r = HmiScriptRuntime().run(QLatin1String(source), {}, &host, {}, {});
        EXPECT_TRUE(r.hasError) << source;
        EXPECT_FALSE(r.diagnostics.isEmpty()) << source;
        // Some sources contain a valid write after the forbidden name. The list must be empty even
        // then, so a script is rejected as a whole and not stopped halfway.
        EXPECT_TRUE(host.calls.isEmpty()) << source;
    }
}
