// The static analyser and the tag naming rules.

#include <hmi-schema/script/ScriptAnalyzer.h>

#include <hmi-schema/script/tests/RecordingHost.h>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Hmi;

namespace {

// Joins code and message in the order reported and leaves positions out. An expected text
// therefore fixes the number, order and wording of the diagnostics, and no diagnostics give an
// empty text.
QString diagList(const QVector<ScriptDiag> &diags)
{
    QStringList out;
    for (const ScriptDiag &d : diags)
        out << QStringLiteral("%1 %2").arg(d.code, d.message);
    return out.join(QLatin1String(" | "));
}

// Zero or a negative n gives an empty text.
QString repeat(const QString &piece, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// Each "if" is the body of the one before: nestedIfs(2) gives "if (1) if (1) hmi.prev();".
QString nestedIfs(int n)
{
    return repeat(QStringLiteral("if (1) "), n) + QStringLiteral("hmi.prev();");
}

} // namespace

// Runs each row against a fresh context and compares errors and warnings in full, so an additional
// diagnostic fails a row just as a missing one does.
TEST(ScriptAnalyzer, Table)
{
    using Tweak = std::function<void(ScriptAnalyzeContext &)>;
    // Leaves the context at its defaults, which must themselves pass the event check, since rows
    // using it expect no SCR-030.
    const Tweak none = [](ScriptAnalyzeContext &) {};
    const Tweak onOpen = [](ScriptAnalyzeContext &c) { c.event = QStringLiteral("onOpen"); };
    // Analyses the source as a faceplate template, where '$TAG$' may still stand unexpanded as a
    // whole string literal.
    const Tweak faceplate = [](ScriptAnalyzeContext &c) { c.allowPlaceholders = true; };
    // Makes exactly one tag and one screen known. Alarm ids and languages have no list here, and
    // the row that uses both expects no error for them.
    const Tweak symbols = [](ScriptAnalyzeContext &c) {
        c.checkSymbols = true;
        c.knownTags = {QStringLiteral("Speed")};
        c.knownScreens = {QStringLiteral("main")};
    };
    // The expected texts are read as Latin-1, and an empty one means that no diagnostic of that
    // kind may appear.
    struct Case
    {
        QString source;
        Tweak tweak;
        const char *errors;
        const char *warnings;
    };
    // The limit rows sit on both sides of a boundary. Eight nested ifs pass, nine give one error
    // and ten give two, as each "if" beyond the eighth is reported. The statement limit behaves
    // differently: 128 calls pass, and 130 give a single error although two are over. Math.max
    // takes two to eight arguments, so the rows with one and nine fail. A script may join text
    // with "+" in the text argument of hmi.log, while the same expression in a "let" is SCR-062.
    const Case cases[] = {
        {QString(), none, "", ""},
        {QStringLiteral("let v = hmi.read('Pump'); hmi.write('Pump', v + 1);"), onOpen, "",
         "SCR-041 onOpen/onClose writes tag 'Pump' that this script also reads"},
        {QStringLiteral("hmi.toggle('Pump');"), onOpen, "SCR-040 non-idempotent 'toggle' is forbidden in onOpen", ""},
        {QStringLiteral("let t = 'A'; hmi.write(t, 1);"), none, "SCR-010 host name argument must be a string literal", ""},
        {QStringLiteral("hmi.write('A' + 'B', 1);"), none,
         "SCR-011 name argument must not be computed | SCR-062 string values cannot participate in arithmetic", ""},
        {QStringLiteral("hmi.log('info', 'speed ' + 5);"), none, "", ""},
        {QStringLiteral("hmi.log(lvl, 'x');"), none,
         "SCR-010 log level must be a string literal | SCR-002 unknown identifier 'lvl'", ""},
        {QStringLiteral("let s = 'speed ' + 5;"), none, "SCR-062 string values cannot participate in arithmetic", ""},
        {QStringLiteral("let s = hmi.ctx.tag * 2;"), none, "SCR-062 string values cannot participate in arithmetic", ""},
        {QStringLiteral("let m = Math.max(1);"), none, "SCR-012 Math.max has wrong arity", ""},
        {QStringLiteral("let m = Math.max(1,2,3,4,5,6,7,8,9);"), none, "SCR-012 Math.max has wrong arity", ""},
        {QStringLiteral("let m = Math.max(1,2) + Math.min(1,2,3,4,5,6,7,8);"), none, "", ""},
        {QStringLiteral("let m = Math.round(1, 2);"), none, "SCR-012 Math.round has wrong arity", ""},
        {QStringLiteral("let m = Math.pow(2);"), none, "SCR-012 unknown Math function 'pow'", ""},
        {QStringLiteral("hmi.exec('x');"), none, "SCR-031 deprecated host api 'exec'", ""},
        {QStringLiteral("hmi.fly();"), none, "SCR-012 unknown host api 'fly'", ""},
        {QStringLiteral("hmi.write('A');"), none, "SCR-012 host api 'write' has wrong arity", ""},
        {QStringLiteral("hmi.constructor();"), none, "SCR-003 blacklisted member 'constructor'", ""},
        {QStringLiteral("let v = hmi.ctx.__proto__;"), none, "SCR-003 blacklisted member '__proto__'", ""},
        {QStringLiteral("let v = hmi.ctx.nope;"), none, "SCR-002 unknown ctx field 'nope'", ""},
        {QStringLiteral("let x = x;"), none, "SCR-002 unknown identifier 'x'", ""},
        {QStringLiteral("let x = 1; let x = 2; { let x = 3; }"), none, "SCR-002 duplicate identifier 'x'", ""},
        {QStringLiteral("{ let y = 1; } y = 2;"), none, "SCR-002 unknown identifier 'y'", ""},
        {nestedIfs(8), none, "", ""},
        {nestedIfs(9), none, "SCR-020 if nesting exceeds limit", ""},
        {nestedIfs(10), none, "SCR-020 if nesting exceeds limit | SCR-020 if nesting exceeds limit", ""},
        {repeat(QStringLiteral("hmi.prev();"), 128), none, "", ""},
        {repeat(QStringLiteral("hmi.prev();"), 130), none, "SCR-020 statement count exceeds limit", ""},
        {QStringLiteral("hmi.write('$TAG$', 1);"), faceplate, "", ""},
        {QStringLiteral("hmi.write('A', 1);"), faceplate, "", ""},
        // A faceplate's placeholder is checked against the symbols only once an instance expands it.
        {QStringLiteral("hmi.write('$TAG$', 1); hmi.write('Other', 1);"),
         [&](ScriptAnalyzeContext &c) { symbols(c); faceplate(c); },
         "SCR-090 referenced Tag 'Other' is not in the symbol table", ""},
        {QStringLiteral("hmi.write('$TAG$', 1);"), symbols,
         "SCR-081 unexpanded '$' placeholder in script | SCR-090 referenced Tag '$TAG$' is not in the symbol table", ""},
        {QStringLiteral("hmi.write('x$TAG$', 1);"), faceplate, "SCR-081 $placeholder$ is not a whole string literal", ""},
        {QStringLiteral("hmi.write('$TAG$', 1);"), none, "SCR-081 unexpanded '$' placeholder in script", ""},
        {QStringLiteral("hmi.write('Speed', 1); hmi.write('Other', 1); hmi.goto('main'); hmi.goto('x');"
                        " hmi.ackAlarm('any'); hmi.setLanguage('de');"),
         symbols,
         "SCR-090 referenced Tag 'Other' is not in the symbol table | SCR-090 referenced Screen 'x' is not in the symbol table",
         ""},
        {QStringLiteral("hmi.write('T1', 1);"),
         [](ScriptAnalyzeContext &c) { c.event = QStringLiteral("tagChange"); c.triggerTags = QStringList{QStringLiteral("T1")}; },
         "SCR-050 onTagChange task writes its own trigger tag", ""},
        {QStringLiteral("hmi.write('Big', 1);"),
         [](ScriptAnalyzeContext &c) { c.deniedTags = {QStringLiteral("Big")}; },
         "SCR-060 tag 'Big' is denied for script access", ""},
        {QStringLiteral("hmi.prev();"), [](ScriptAnalyzeContext &c) { c.event = QStringLiteral("onTick"); },
         "SCR-030 illegal script event 'onTick'", ""},
        // The fixed order: parse, source length, event, placeholder.
        {QStringLiteral("while $"),
         [](ScriptAnalyzeContext &c) { c.event = QStringLiteral("OnOpen"); c.maxSourceChars = 3; },
         "SCR-001 unsupported token | SCR-001 subset syntax forbids 'while' | SCR-020 source length exceeds limit"
         " | SCR-030 illegal script event 'OnOpen' | SCR-081 unexpanded '$' placeholder in script",
         ""},
    };
    for (const Case &c : cases) {
        // Created anew for each row, so a tweak such as a changed event cannot carry over to the
        // next one.
        ScriptAnalyzeContext ctx;
        c.tweak(ctx);
        const ScriptAnalyzeResult r = analyzeScript(c.source, ctx);
        EXPECT_EQ(diagList(r.errors), QLatin1String(c.errors)) << c.source;
        EXPECT_EQ(diagList(r.warnings), QLatin1String(c.warnings)) << c.source;
    }
}

// Covers what the table leaves out: positions, the origin copied from the context, the collected
// references and the clamping of limits.
TEST(ScriptAnalyzer, PositionsReferencesAndLimits)
{
    ScriptAnalyzeContext ctx;
    ctx.screenId = QStringLiteral("main");
    ctx.elementId = QStringLiteral("b1");
    ctx.scriptName = QStringLiteral("click");
    ScriptAnalyzeResult r = analyzeScript(QStringLiteral("let t = 'A';\n  hmi.write(t, 1);"), ctx);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].line, 2);
    // The position is that of the call, not of the faulty argument: "hmi" starts in column 3,
    // whereas t stands in column 13.
    EXPECT_EQ(r.errors[0].column, 3);
    EXPECT_EQ(r.errors[0].screenId, QStringLiteral("main"));
    EXPECT_EQ(r.errors[0].scriptName, QStringLiteral("click"));
    // A name held in a variable is not resolved, so the call leaves no reference behind.
    EXPECT_TRUE(r.refs.isEmpty());

    r = analyzeScript(QStringLiteral("hmi.write('A', 1);\nlet v = hmi.read('B'); hmi.goto('s'); hmi.setLanguage('de');"), {});
    // References come in source order, one per call that names something: write, read, goto,
    // setLanguage at indexes 0 to 3.
    ASSERT_EQ(r.refs.size(), 4);
    EXPECT_EQ(r.refs[1].name, QStringLiteral("B"));
    EXPECT_EQ(r.refs[1].api, QStringLiteral("read"));
    EXPECT_EQ(r.refs[1].line, 2);
    EXPECT_EQ(r.refs[2].kind, int(RefScreen));
    EXPECT_EQ(r.refs[3].kind, int(RefLanguage));

    // The 129th statement is reported once, at itself.
    r = analyzeScript(repeat(QStringLiteral("hmi.prev();\n"), 140), {});
    // Twelve statements are over the limit of 128, yet only one error comes out.
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].line, 129);

    // Node limits: 5000 is used as 2048, 0 as 512.
    const QString manyNodes = repeat(QStringLiteral("hmi.write('A', 1);"), 200);  // 801 nodes
    // The other limits are raised so that only the node count decides: 200 calls of 18 characters
    // make 3600 characters, and 801 nodes fit into 2048.
    ScriptAnalyzeContext big;
    big.maxStatements = 512;
    big.maxSourceChars = 16384;
    big.maxAstNodes = 5000;
    EXPECT_TRUE(analyzeScript(manyNodes, big).errors.isEmpty());
    // Here 520 calls exceed two limits at once. At four nodes a call they make at least 2080
    // nodes, above 2048, and 520 statements are above 512; both errors are expected, nodes first.
    EXPECT_EQ(diagList(analyzeScript(repeat(QStringLiteral("hmi.write('A', 1);"), 520), big).errors),
              QStringLiteral("SCR-020 AST node count exceeds limit | SCR-020 statement count exceeds limit"));
    big.maxAstNodes = 0;
    // The 801 nodes that passed before now fail, which shows that 0 means neither "no limit" nor
    // "no nodes" but falls back to 512.
    EXPECT_EQ(diagList(analyzeScript(manyNodes, big).errors), QStringLiteral("SCR-020 AST node count exceeds limit"));

    // A source of 16,385 units is not parsed at all.
    r = analyzeScript(QString(16385, QLatin1Char('(')), {});
    // Unclosed parentheses would bring a syntax error if they were parsed, so the length error
    // standing alone proves the parser was skipped.
    EXPECT_EQ(diagList(r.errors), QStringLiteral("SCR-020 source length exceeds limit"));
    EXPECT_TRUE(r.tree.children.empty());
}

// Covers the helpers next to the analyser: the guess whether a text is script at all, the
// placeholder form and the tag id rules.
TEST(ScriptAnalyzer, CompanionsAndTagRules)
{
    // One sign of script anywhere is enough: after leading blanks, on a later line or behind a
    // semicolon.
    for (const char *yes : {"hmi.prev();", "  let a = 1;", "if(x) {}", "x = 1;\nconst y = 2;", "a;var b = 1;", "Math.abs(1)"})
        EXPECT_TRUE(looksLikeJsSubset(QLatin1String(yes))) << yes;
    // Keywords match by case and as whole words, so neither "Let" nor "iff" counts, and an empty
    // text is not script.
    for (const char *no : {"", "gotoScreen main", "Let a = 1;", "iff (x)"})
        EXPECT_FALSE(looksLikeJsSubset(QLatin1String(no))) << no;

    // Receives the name without its dollar signs.
    QString name;
    EXPECT_TRUE(isWholePlaceholder(QStringLiteral("$TAG_1$"), &name));
    EXPECT_EQ(name, QStringLiteral("TAG_1"));
    // These fail for, in order, an empty name, a leading digit, a blank inside, text before the
    // placeholder, a missing end and a surplus dollar sign.
    for (const char *no : {"$$", "$1A$", "$A B$", "x$A$", "$A", "$A$$"})
        EXPECT_FALSE(isWholePlaceholder(QLatin1String(no))) << no;
    // A name may have up to 32 characters; the next check adds one more and must fail.
    EXPECT_TRUE(isWholePlaceholder(QLatin1Char('$') + QString(32, QLatin1Char('a')) + QLatin1Char('$')));
    EXPECT_FALSE(isWholePlaceholder(QLatin1Char('$') + QString(33, QLatin1Char('a')) + QLatin1Char('$')));

    struct TagCase
    {
        const char *id, *kind, *scope;
        bool persist;
        const char *error;
    };
    // An empty id passes here without an error. Kind and scope ignore letter case, as the row with
    // "INTERNAL" and "Session" shows. Each failing row breaks a single rule, so its text does not
    // depend on the order in which the rules are tested.
    const TagCase tags[] = {
        {"Motor_1", "plc", "global", false, ""},
        {"", "plc", "global", false, ""},
        {"Motor-1", "plc", "global", false, "tag id 'Motor-1' is invalid; use letters, digits, and underscore only"},
        {"HMI_S_Mode", "INTERNAL", "Session", false, ""},
        {"HMI_S_Mode", "internal", "session", true, "session tag 'HMI_S_Mode' must not persist"},
        {"HMI_S_Mode", "plc", "session", false, "session tag 'HMI_S_Mode' must be kind=internal"},
        {"Counter", "internal", "global", false, "internal tag 'Counter' must use HMI_ prefix"},
        {"HMI_Mode", "internal", "session", false, "session tag 'HMI_Mode' must use HMI_S_ prefix"},
    };
    QVector<TagDef> defs;
    for (const TagCase &t : tags) {
        TagDef def;
        def.id = QLatin1String(t.id);
        def.kind = QLatin1String(t.kind);
        def.scope = QLatin1String(t.scope);
        def.persist = t.persist;
        EXPECT_EQ(tagIdRuleError(def), QLatin1String(t.error)) << t.id;
        defs << def;
    }
    const QVector<ScriptDiag> diags = validateTagIds(defs);
    // Five of the eight rows carry an error text; the valid tags and the empty id add nothing to
    // the result.
    ASSERT_EQ(diags.size(), 5);
    EXPECT_EQ(diags[0].code, QStringLiteral("SCR-070"));
    // The tag id travels in elementId, and the first entry belongs to the third row because the
    // first two rows are accepted.
    EXPECT_EQ(diags[0].elementId, QStringLiteral("Motor-1"));
    EXPECT_EQ(diags[0].line, 1);
}
