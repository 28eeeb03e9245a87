// The interpreter and the run entry against a recording host.

#include <hmi-schema/script/tests/RecordingHost.h>

#include <hmi-schema/script/ScriptInterpreter.h>
#include <hmi-schema/script/ScriptParser.h>
#include <hmi-schema/script/ScriptRuntime.h>

#include <PrintQt.h>

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <MissingPeer.h>

using namespace Hmi;

namespace {

// Goes through the whole run entry, which parses and analyses before it executes, so a test can
// check diagnostics and codes as well as host calls; evaluate() below leaves the analysis out. The
// host comes second here but third in run(), behind the snapshot.
ScriptRunResult runScript(const QString &source, ScriptHost *host, const ScriptRunLimits &limits = {},
                          const ScriptCtxSnapshot &snapshot = {}, const ScriptAnalyzeContext &ctx = {})
{
    return HmiScriptRuntime().run(source, snapshot, host, limits, ctx);
}

// The value of one expression, written by the script to the tag "R". The tree
// goes to the interpreter directly: the analyser refuses text arithmetic, whose
// run-time rules are checked here all the same.
QString evaluate(const QString &prelude, const QString &expression)
{
    // The pieces are simply joined, so the prelude has to close its own last statement: "let a;"
    // and "a + 1" become "let a; hmi.write('R', a + 1);". A bare comma in the expression would
    // start a further argument.
    const ScriptParseResult parsed =
        parseScript(prelude + QStringLiteral(" hmi.write('R', ") + expression + QStringLiteral(");"));
    // The parser recovers from errors and still hands back a tree, so without this check broken
    // source could yield a value. The message comes back as text and shows up in the failed
    // comparison.
    if (!parsed.diagnostics.isEmpty())
        return QStringLiteral("syntax: ") + parsed.diagnostics.first().message;
    RecordingHost host;
    ScriptRunResult result;
    ScriptCtxSnapshot snapshot;
    ScriptInterpreter interpreter(snapshot, &host, ScriptRunLimits(), result);
    for (const ScriptAstNode &statement : parsed.root.children) {
        if (!interpreter.execStatement(statement))
            return QStringLiteral("error: ") + result.message;
    }
    // Only the first recorded call is returned, so a prelude must not call the host itself.
    // value(0) gives an empty string when nothing was recorded, which fails the comparison without
    // reading past the list.
    return host.calls.value(0);
}

} // namespace

TEST(ScriptRun, ScriptRoadAgainstRecordingHost)
{
    RecordingHost host;
    host.readValue = 60;
    ScriptRunResult r = runScript(QStringLiteral("let v = hmi.read(\"Speed\"); if (v > 50) { hmi.write(\"Alarm\", 1); }"
                                                 " hmi.log(\"info\", \"speed \" + \"high\");"),
                                  &host);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.hasError);
    EXPECT_EQ(r.reads, 1);
    EXPECT_EQ(r.writes, 1);
    EXPECT_EQ(host.calls, QStringList({"readTag(Speed)", "writeTag(Alarm,1)", "log(info,speed high)"}));

    host.calls.clear();
    r = runScript(QStringLiteral("while (x) {}"), &host);
    EXPECT_TRUE(host.calls.isEmpty());
    ASSERT_FALSE(r.diagnostics.isEmpty());
    EXPECT_EQ(r.code, QStringLiteral("SCR-001"));
    EXPECT_EQ(r.message, QStringLiteral("subset syntax forbids 'while'"));
    EXPECT_EQ(r.steps, 0);

    r = runScript(QStringLiteral("hmi.exec(\"x\");"), &host);
    EXPECT_EQ(r.code, QStringLiteral("SCR-031"));
    EXPECT_EQ(r.message, QStringLiteral("deprecated host api 'exec'"));

    ScriptRunLimits ten;
    // Each hmi.prev() statement uses two steps, so five fit into ten and the sixth is refused. The
    // list was last cleared before the two refused scripts, so the size of 5 also shows that those
    // called nothing.
    ten.maxSteps = 10;
    r = runScript(QString(QStringLiteral("hmi.prev(); ")).repeated(6), &host, ten);
    EXPECT_EQ(r.message, QStringLiteral("step limit exceeded"));
    EXPECT_EQ(host.calls.size(), 5);
}

TEST(ScriptRun, ValuesAndOperators)
{
    struct Case
    {
        const char *prelude;
        const char *expression;
        const char *written;
    };
    // An unset variable counts as 0, and + joins once a side is text: a + 'x' gives 0x. The
    // compound += stays numeric, so 'ab' += 1 gives 1. Dividing by zero and the root of a negative
    // number give 0, and Math.round takes halves away from zero. y * 10 + x packs two results into
    // one number: x++ leaves y = 1 and x = 2, hence 12. In the row ending in x /= 0, x goes 1, 0,
    // -1, -4, -6, 0.
    const Case cases[] = {
        {"let a;", "a + 1", "writeTag(R,1)"},
        {"let a;", "a + 'x'", "writeTag(R,0x)"},
        {"let s = 'ab'; s += 1;", "s", "writeTag(R,1)"},
        {"", "'ab' + 1", "writeTag(R,ab1)"},
        {"", "0.1 + 0.2 == 0.3", "writeTag(R,true)"},
        {"", "0.1 + 0.2 + ''", "writeTag(R,0.3)"},
        {"", "'1' == 1", "writeTag(R,true)"},
        {"", "'1.0' == 1", "writeTag(R,false)"},
        {"", "true == 'on'", "writeTag(R,false)"},
        {"", "5 / 0", "writeTag(R,0)"},
        {"", "5 % 0", "writeTag(R,0)"},
        {"", "-7 % 3", "writeTag(R,-1)"},
        {"", "Math.round(2.5)", "writeTag(R,3)"},
        {"", "Math.round(-2.5)", "writeTag(R,-3)"},
        {"", "Math.sqrt(-4)", "writeTag(R,0)"},
        {"", "Math.max(3, 9, 4)", "writeTag(R,9)"},
        {"", "Math.floor(-1.5) + Math.ceil(1.2) + Math.abs(-2)", "writeTag(R,2)"},
        {"let x = 1; { let x = 2; x = 3; }", "x", "writeTag(R,1)"},
        {"let x = 1; { x = 5; let y = 1; }", "x", "writeTag(R,5)"},
        {"let x = 1; let y = x++;", "y * 10 + x", "writeTag(R,12)"},
        {"let x = 1; let y = ++x;", "y * 10 + x", "writeTag(R,22)"},
        {"let x = 1; x--; --x; x *= 4; x -= 2; x /= 0;", "x", "writeTag(R,0)"},
        {"let x = 7; x %= 4;", "x", "writeTag(R,3)"},
        {"", "1 ? 'yes' : 'no'", "writeTag(R,yes)"},
        {"", "!0 && !'' || false", "writeTag(R,true)"},
        {"", "+'5'", "writeTag(R,5)"},
        {"", "1e21 + ''", "writeTag(R,1e+21)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(evaluate(QLatin1String(c.prelude), QLatin1String(c.expression)), QLatin1String(c.written))
            << c.prelude << " " << c.expression;
}

TEST(ScriptRun, LogicalOperatorsShortCircuit)
{
    RecordingHost host;
    ScriptRunResult r = runScript(QStringLiteral("let ok = false; let r = ok && hmi.read('Valve');"
                                                 " let s = true || hmi.read('Other'); hmi.write('R', r || s);"),
                                  &host);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(host.calls, QStringList({"writeTag(R,true)"}));
    EXPECT_EQ(r.reads, 0);

    host.calls.clear();
    // Now the left side is true and the tag has to be read. readValue was not set in this test,
    // and its default counts as false.
    r = runScript(QStringLiteral("let ok = 1; let r = ok && hmi.read('Valve'); hmi.write('R', r);"), &host);
    EXPECT_EQ(host.calls, QStringList({"readTag(Valve)", "writeTag(R,false)"}));
}

TEST(ScriptRun, RunEntryAndBudgets)
{
    RecordingHost host;
    // The missing host is found by the run entry and not by the analysis, so code and message are
    // set while the diagnostics list stays empty.
    ScriptRunResult r = runScript(QStringLiteral("hmi.prev();"), nullptr);
    EXPECT_TRUE(r.hasError);
    EXPECT_EQ(r.code, QStringLiteral("SCR-012"));
    EXPECT_EQ(r.message, QStringLiteral("host is not bound"));
    EXPECT_TRUE(r.diagnostics.isEmpty());

    ScriptRunLimits limits;
    limits.maxReads = 1;
    host.readValue = 7;
    r = runScript(QStringLiteral("let a = hmi.read('A'); hmi.write('R', a); let b = hmi.read('B');"), &host, limits);
    EXPECT_EQ(r.message, QStringLiteral("read count exceeds limit"));
    EXPECT_EQ(host.calls, QStringList({"readTag(A)", "writeTag(R,7)"}));
    ASSERT_EQ(r.diagnostics.size(), 1);
    // Column 51 is where the second hmi.read starts, counted from 1. The write before it stays
    // done; a limit hit midway rolls nothing back.
    EXPECT_EQ(r.diagnostics[0].column, 51);

    // Every write call counts and is refused past the budget.
    for (const char *call : {"hmi.write('W', 1);", "hmi.toggle('W');", "hmi.add('W', 2);"}) {
        RecordingHost h;
        ScriptRunLimits two;
        two.maxWrites = 2;
        r = runScript(QStringLiteral("hmi.toggle('T'); hmi.add('T', 1); ") + QLatin1String(call), &h, two);
        EXPECT_EQ(r.message, QStringLiteral("write count exceeds limit")) << call;
        EXPECT_EQ(h.calls, QStringList({"toggleTag(T)", "addTag(T,1)"})) << call;
    }

    host.calls.clear();
    r = runScript(QStringLiteral("hmi.log('i', 3.5); hmi.log('i', true); hmi.ackAlarm(); hmi.goto('m');"
                                 " hmi.popup('p'); hmi.closePopup(); hmi.logout(); hmi.setLanguage('de');"),
                  &host);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(host.calls, QStringList({"log(i,3.5)", "log(i,true)", "ackAlarm()", "goTo(m)", "popup(p)",
                                       "closePopup()", "logout()", "setLanguage(de)"}));

    Hmi::ScriptHost plain;
    RecordingHost probe;
    r = runScript(QStringLiteral("let v = hmi.read('A');"), &plain);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(plain.readTag(QStringLiteral("A")), QVariant(0.0));

    // A syntax error runs nothing and counts nothing.
    r = runScript(QStringLiteral("hmi.write('A', 1); let = ;"), &probe);
    EXPECT_TRUE(probe.calls.isEmpty());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.hasError);
    EXPECT_EQ(r.steps + r.reads + r.writes, 0);

    // An empty analysis event comes from the snapshot: toggle in onOpen is refused.
    ScriptCtxSnapshot snap;
    snap.event = QStringLiteral("onOpen");
    snap.screenId = QStringLiteral("main");
    r = runScript(QStringLiteral("hmi.toggle('A');"), &probe, {}, snap);
    EXPECT_EQ(r.code, QStringLiteral("SCR-040"));
    ASSERT_EQ(r.diagnostics.size(), 1);
    // The snapshot's event and screen also label the diagnostic, as the analysis context was left
    // empty.
    EXPECT_EQ(r.diagnostics[0].scriptName, QStringLiteral("onOpen"));
    EXPECT_EQ(r.diagnostics[0].screenId, QStringLiteral("main"));

    snap.event = QStringLiteral("click");
    snap.tag = QStringLiteral("T");
    snap.value = 42;
    r = runScript(QStringLiteral("hmi.write('R', hmi.ctx.value); hmi.write('E', hmi.ctx.event);"), &probe, {}, snap);
    EXPECT_TRUE(r.ok);
    // probe is not cleared in between, so this exact list also proves that the two refused scripts
    // above made no calls.
    EXPECT_EQ(probe.calls, QStringList({"writeTag(R,42)", "writeTag(E,click)"}));
}

TEST(ScriptRun, EffectiveLimits)
{
    ScriptRunResult result;
    ScriptCtxSnapshot snap;
    struct Case
    {
        ScriptRunLimits given;
        int steps, cpu, wall, writes, reads;
    };
    // Zero or a negative number selects the default, and large values are cut to a ceiling. A wall
    // time that is not given becomes ten times the effective CPU time: 50 gives 500, while 1000 is
    // first cut to 100 and so gives 1000. A given wall time has its own ceiling, 5000 becoming
    // 2000.
    const Case cases[] = {
        {{4096, 20, 0, 32, 64}, 4096, 20, 200, 32, 64},
        {{0, 0, 0, 0, 0}, 4096, 20, 200, 32, 64},
        {{-1, -5, -1, -1, -1}, 4096, 20, 200, 32, 64},
        {{10, 50, 0, 1, 1}, 10, 50, 500, 1, 1},
        {{100000, 1000, 0, 500, 500}, 65536, 100, 1000, 128, 256},
        {{1, 1, 5000, 1, 1}, 1, 1, 2000, 1, 1},
    };
    for (const Case &c : cases) {
        ScriptInterpreter interp(snap, nullptr, c.given, result);
        EXPECT_EQ(interp.effectiveMaxSteps(), c.steps);
        EXPECT_EQ(interp.effectiveCpuMs(), c.cpu);
        EXPECT_EQ(interp.effectiveWallMs(), c.wall);
        EXPECT_EQ(interp.effectiveMaxWrites(), c.writes);
        EXPECT_EQ(interp.effectiveMaxReads(), c.reads);
    }
}

TEST(ScriptRun, PureExpressionsAgreeWithNode)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        QUORVANTIS_MISSING_PEER("nodejs is not installed");
    // Only expressions on which both sides agree belong here. Math.round(-2.5) is -2 in JavaScript
    // but -3 in the operator table above, and 5 / 0 is Infinity there but 0 here.
    const QStringList expressions = {
        "1 - 2 - 3", "2 + 3 * 4", "(2 + 3) * 4", "10 % 4 * 3", "-7 % 3", "2 * -3 + 1", "1 == 1 < 2",
        "1 ? 2 : 0 ? 3 : 4", "0 ? 2 : 0 ? 3 : 4", "0 ? 2 : 1 ? 3 : 4", "(1 || 0 && 0) == true", "!0 == true",
        "3 > 2 > 1", "1 + 2 + '3'", "'1' + 2 + 3", "7 / 2", "-(-3) - +2", "2 * 3 == 6 == true",
        "Math.max(3, 9, 4) - Math.min(3, 9, 4)", "Math.floor(-1.5) + Math.ceil(1.2)",
    };
    QStringList js;
    // String() makes every element a JSON string, which the split on quotes below depends on.
    for (const QString &e : expressions)
        js << QStringLiteral("String(%1)").arg(e);
    QProcess proc;
    proc.start(node, {QStringLiteral("-e"), QStringLiteral("console.log(JSON.stringify([%1]))").arg(js.join(','))});
    ASSERT_TRUE(proc.waitForFinished(30000));
    const QByteArray out = proc.readAllStandardOutput().trimmed();
    // Cuts the leading [" and the trailing "], then splits at the "," between elements:
    // ["-4","14"] yields -4 and 14. This holds as long as no result contains a quote or an escaped
    // character.
    const QStringList theirs = QString::fromUtf8(out.mid(2, out.size() - 4)).split(QStringLiteral("\",\""));
    ASSERT_EQ(theirs.size(), expressions.size()) << out.constData();
    for (int i = 0; i < expressions.size(); ++i) {
        // The parentheses keep + '' off the last operand; without them 1 ? 2 : 0 ? 3 : 4 would
        // take it into the final branch. Adding '' gives text, the counterpart of String() on the
        // other side.
        EXPECT_EQ(evaluate(QString(), QStringLiteral("(%1) + ''").arg(expressions[i])),
                  QStringLiteral("writeTag(R,%1)").arg(theirs[i])) << expressions[i];
    }
}
