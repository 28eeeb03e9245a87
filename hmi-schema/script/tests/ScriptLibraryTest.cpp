// Script libraries, tasks, the one-line diagnostic form and faceplate expansion.

#include <hmi-schema/script/tests/RecordingHost.h>

#include <hmi-schema/script/FaceplateExpansion.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <PrintQt.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace Hmi;

namespace {

// Takes an array or an object as the root. Text that does not parse ends up as an empty object and
// not as an error, so a typing mistake in a test's JSON shows only in the result.
QJsonValue json(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Joins the one-line forms in the order reported, so expected texts check position and origin as
// well; no diagnostics give an empty text.
QString lines(const QVector<ScriptDiag> &diags)
{
    QStringList out;
    for (const ScriptDiag &d : diags)
        out << formatScriptDiag(d);
    return out.join(QLatin1String(" | "));
}

} // namespace

// Reading is lenient: odd records become defaults and are left for the validators to report.
TEST(ScriptLibrary, ReadingRecords)
{
    // The id is trimmed. A source that is empty or only blanks gives way to "body", and the
    // description is taken from "comment" or "name". The number 5 is no object but still produces
    // a record with an empty id, which keeps the indexes in step with the input.
    QVector<ScriptLibDef> libs = scriptLibsFromJson(json(
        R"({"scripts": [{"id": " a ", "source": "", "body": "hmi.prev();", "comment": "c"},
                        {"id": "b", "source": "   ", "body": "x", "name": "n"}, 5]})"));
    ASSERT_EQ(libs.size(), 3);
    EXPECT_EQ(libs[0].id, QStringLiteral("a"));
    EXPECT_EQ(libs[0].source, QStringLiteral("hmi.prev();"));
    EXPECT_EQ(libs[0].description, QStringLiteral("c"));
    EXPECT_EQ(libs[1].source, QStringLiteral("x"));
    EXPECT_EQ(libs[1].description, QStringLiteral("n"));
    EXPECT_TRUE(libs[2].id.isEmpty());
    // An object without "scripts" holds no libraries, whereas a bare array is accepted as the list
    // itself.
    EXPECT_TRUE(scriptLibsFromJson(json(R"({"other": []})")).isEmpty());
    EXPECT_EQ(scriptLibsFromJson(json(R"([{"id": "x"}])")).size(), 1);

    // Tags may be one string or an array; they are trimmed, and the number 3 and the blank entry
    // are dropped. Neither 2.5 nor the text "100" is taken as a whole number, so both fields stay
    // 0. A mode that is not text becomes "any".
    const QVector<TaskDef> tasks = tasksFromJson(json(
        R"({"tasks": [{"id": "t1", "tags": " T1 ", "debounceMs": 2.5, "cycleMs": "100"},
                      {"id": "t2", "tags": [3, "T2", " "], "mode": 7}]})"));
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].tags, QStringList{QStringLiteral("T1")});
    EXPECT_EQ(tasks[0].debounceMs, 0);
    EXPECT_EQ(tasks[0].cycleMs, 0);
    EXPECT_EQ(tasks[1].tags, QStringList{QStringLiteral("T2")});
    EXPECT_EQ(tasks[1].mode, QStringLiteral("any"));

    QVector<ScriptDiag> diags;
    const QVector<ScriptLibDef> two = {{QStringLiteral("lib1"), QString(), QStringLiteral("hmi.prev();")}};
    // The id is trimmed and compared without regard to letter case, and a library that is found
    // wins over the inline text.
    EXPECT_EQ(resolveScriptSource(two, QStringLiteral(" Lib1 "), QStringLiteral("inline")), QStringLiteral("hmi.prev();"));
    // Only an empty id selects the inline source.
    EXPECT_EQ(resolveScriptSource(two, QString(), QStringLiteral("inline")), QStringLiteral("inline"));
    // An unknown id must not fall back to the inline text, or a mistyped id would run a different
    // script. The result is empty and the diagnostic tells why.
    EXPECT_TRUE(resolveScriptSource(two, QStringLiteral("nope"), QStringLiteral("inline"), &diags,
                                    QStringLiteral("main"), QString()).isEmpty());
    // The element id passed in is empty, yet "nope" stands in both the element and the script
    // position: the library id fills them.
    EXPECT_EQ(lines(diags), QStringLiteral("main/nope/nope SCR-092 unknown script library id 'nope' at 1:1"));
}

// Goes from whole libraries to scripts attached to events and then to tasks, all checked against
// the same list of libraries.
TEST(ScriptLibrary, Validators)
{
    // One good library followed by five that each break one rule. "LIB1" collides with "Lib1"
    // because library ids ignore letter case, and the later one is reported. The last source has
    // 11 + 5000 characters: trailing blanks count towards the length.
    const QVector<ScriptLibDef> libs = {
        {QStringLiteral("Lib1"), QString(), QStringLiteral("hmi.prev();")},
        {QStringLiteral("LIB1"), QString(), QStringLiteral("hmi.prev();")},
        {QStringLiteral("bad id"), QString(), QStringLiteral("hmi.prev();")},
        {QStringLiteral("empty"), QString(), QStringLiteral("  ")},
        {QStringLiteral("old"), QString(), QStringLiteral("gotoScreen main")},
        {QStringLiteral("long"), QString(), QStringLiteral("hmi.prev();") + QString(5000, QLatin1Char(' '))},
    };
    EXPECT_EQ(lines(validateScriptLibs(libs, {})),
              QStringLiteral("scriptlib/LIB1/LIB1 SCR-030 duplicate script library id 'LIB1' at 1:1"
                             " | scriptlib/bad id/bad id SCR-030 script library id is invalid at 1:1"
                             " | scriptlib/empty/empty SCR-030 script library source is empty at 1:1"
                             " | scriptlib/old/old SCR-030 script library source must be JS subset at 1:1"
                             " | scriptlib/long/long SCR-020 source length exceeds limit at 1:1"));

    // This event gets its own message pointing to the tasks instead of the general text for an
    // illegal event.
    ScriptAnalyzeContext onTick;
    onTick.event = QStringLiteral("onTick");
    onTick.screenId = QStringLiteral("main");
    EXPECT_EQ(lines(validateEventScript(libs, QString(), QStringLiteral("hmi.prev();"), onTick)),
              QStringLiteral("main SCR-030 onTick removed; use tasks.json at 1:1"));
    ScriptAnalyzeContext click;
    click.event = QStringLiteral("click");
    click.screenId = QStringLiteral("main");
    click.elementId = QStringLiteral("b1");
    // Only the library that is referred to matters here; the broken ones in the same list do not
    // disturb the result.
    EXPECT_EQ(lines(validateEventScript(libs, QStringLiteral("Lib1"), QString(), click)), QString());
    EXPECT_EQ(lines(validateEventScript(libs, QString(), QStringLiteral("setProp x"), click)),
              QStringLiteral("main/b1 SCR-030 line commands not supported; use JS subset at 1:1"));
    EXPECT_EQ(lines(validateEventScript(libs, QString(), QStringLiteral("hmi.exec('x');"), click)),
              QStringLiteral("main/b1 SCR-031 deprecated host api 'exec' at 1:1"));
    // A blank script is fine for an event. A task with a blank source and no library is an error,
    // as the last row below shows.
    EXPECT_TRUE(validateEventScript(libs, QString(), QStringLiteral("   "), click).isEmpty());

    using Tweak = std::function<void(TaskDef &)>;
    struct Case
    {
        Tweak tweak;
        const char *expected;
    };
    // Fills in the least a tag task needs to be valid, so that a row's further changes alone cause
    // its errors.
    auto tagChange = [](TaskDef &t) {
        t.event = QStringLiteral("onTagChange");
        t.tags = QStringList{QStringLiteral("Motor.Speed")};
    };
    auto schedule = [](TaskDef &t) { t.event = QStringLiteral("onSchedule"); };
    // The ranges are tested at their edges: debounceMs fails at -1 and 10001 and passes at 10000.
    // A trigger may start with a digit, as in "1st_motor", and may hold a letter outside the
    // 16-bit range, which QString stores as two units. A superscript two is no valid character,
    // and "Motor..Speed" fails because the part between the dots is empty. The rows for "edge" and
    // "bad id" show that one mistake does not end the check: both problems come out, in a fixed
    // order.
    const Case cases[] = {
        {[&](TaskDef &t) { tagChange(t); }, ""},
        {[&](TaskDef &t) { tagChange(t); t.debounceMs = -1; }, "task/T1/T1 SCR-020 debounceMs out of range at 1:1"},
        {[&](TaskDef &t) { tagChange(t); t.debounceMs = 10001; }, "task/T1/T1 SCR-020 debounceMs out of range at 1:1"},
        {[&](TaskDef &t) { tagChange(t); t.debounceMs = 10000; }, ""},
        // A trigger takes a tag by the tag's id rule, or a path of such ids.
        {[&](TaskDef &t) { tagChange(t); t.tags = QStringList{QStringLiteral("1st_motor"), QStringLiteral("5"),
                                                              QStringLiteral("Motor\U0001D400")}; },
         ""},
        {[&](TaskDef &t) { tagChange(t); t.tags = QStringList{QStringLiteral("x\u00B2")}; },
         "task/T1/T1 SCR-090 invalid trigger tag 'x\xB2' at 1:1"},
        {[&](TaskDef &t) { tagChange(t); t.tags = QStringList{QStringLiteral("Motor..Speed")}; },
         "task/T1/T1 SCR-090 invalid trigger tag 'Motor..Speed' at 1:1"},
        {[&](TaskDef &t) { tagChange(t); t.mode = QStringLiteral("edge"); t.cycleMs = 100; },
         "task/T1/T1 SCR-030 illegal onTagChange mode 'edge' at 1:1 | task/T1/T1 SCR-030 onTagChange cannot use cycleMs/atTime at 1:1"},
        {[&](TaskDef &t) { tagChange(t); t.event = QStringLiteral("tagChange"); t.source = QStringLiteral("hmi.toggle('Motor.Speed');"); },
         "task/T1/T1 SCR-050 onTagChange task writes its own trigger tag at 1:1"},
        {[&](TaskDef &t) { schedule(t); t.cycleMs = 50; }, "task/T1/T1 SCR-020 cycleMs must be 100..86400000 at 1:1"},
        {[&](TaskDef &t) { schedule(t); t.cycleMs = 1000; t.atTime = QStringLiteral("08:00:00"); },
         "task/T1/T1 SCR-030 onSchedule needs exactly one of cycleMs or atTime at 1:1"},
        {[&](TaskDef &t) { schedule(t); t.atTime = QStringLiteral("24:00:00"); }, "task/T1/T1 SCR-030 atTime must be HH:mm:ss at 1:1"},
        {[&](TaskDef &t) { schedule(t); t.atTime = QStringLiteral(" 23:59:59 "); }, ""},
        {[&](TaskDef &t) { t.event = QStringLiteral("onStart"); t.tags = QStringList{QStringLiteral("A")}; },
         "task/T1/T1 SCR-030 onStart cannot use tags/cycleMs/atTime at 1:1"},
        {[&](TaskDef &t) { t.id = QStringLiteral("bad id"); t.event = QStringLiteral("onTick"); },
         "task/bad id/bad id SCR-030 task id is invalid at 1:1 | task/bad id/bad id SCR-030 illegal task event 'onTick' at 1:1"},
        {[&](TaskDef &t) { t.event = QStringLiteral("onStop"); t.source = QStringLiteral(" "); },
         "task/T1/T1 SCR-030 task scriptId or source is required at 1:1"},
    };
    for (const Case &c : cases) {
        // The base task has an id and a source but no event, so each row sets one itself.
        TaskDef task;
        task.id = QStringLiteral("T1");
        task.source = QStringLiteral("hmi.prev();");
        c.tweak(task);
        // The expected text is read as Latin-1, which is why the superscript two is written there
        // as the single byte B2.
        EXPECT_EQ(lines(validateTask(task, {}, libs)), QLatin1String(c.expected)) << c.expected;
    }

    TaskDef many;
    many.id = QStringLiteral("T1");
    many.event = QStringLiteral("onTagChange");
    many.source = QStringLiteral("hmi.prev();");
    // 33 tags are one more than a task may have.
    for (int i = 0; i < 33; ++i)
        many.tags << QStringLiteral("T%1").arg(i);
    // A wrong count must not hide a wrong name: both errors are expected, the count first.
    many.tags[5] = QStringLiteral("5-x");
    EXPECT_EQ(lines(validateTask(many, {}, libs)),
              QStringLiteral("task/T1/T1 SCR-020 onTagChange tags count must be 1..32 at 1:1"
                             " | task/T1/T1 SCR-090 invalid trigger tag '5-x' at 1:1"));

    // Copies the script and the event, but needs a new tag list to get rid of the two errors
    // above.
    TaskDef t1 = many;
    t1.tags = QStringList{QStringLiteral("A")};
    TaskDef t1lower = t1;
    t1lower.id = QStringLiteral("t1");
    TaskDef t1again = t1;
    // Task ids are compared with letter case, unlike library ids: "t1" may stand beside "T1", and
    // only the exact repetition is reported.
    EXPECT_EQ(lines(validateTasks({t1, t1lower, t1again}, {}, libs)),
              QStringLiteral("task/T1/T1 SCR-030 duplicate task id 'T1' at 1:1"));
}

// Adds the origin step by step, starting with a diagnostic that has none.
TEST(ScriptLibrary, OneLineForm)
{
    ScriptDiag d;
    d.code = QStringLiteral("SCR-001");
    d.message = QStringLiteral("subset syntax forbids 'while'");
    d.line = 2;
    d.column = 7;
    // Empty origin parts vanish along with their separators, so the text begins with the code.
    EXPECT_EQ(formatScriptDiag(d), QStringLiteral("SCR-001 subset syntax forbids 'while' at 2:7"));
    d.screenId = QStringLiteral("main");
    d.elementId = QStringLiteral("btn1");
    d.scriptName = QStringLiteral("click");
    EXPECT_EQ(formatScriptDiag(d), QStringLiteral("main/btn1/click SCR-001 subset syntax forbids 'while' at 2:7"));
    d.instancePath = QStringLiteral("fp/i1/b1");
    // The instance path follows after a blank as a group of its own, because it contains slashes
    // itself.
    EXPECT_EQ(formatScriptDiag(d), QStringLiteral("main/btn1/click fp/i1/b1 SCR-001 subset syntax forbids 'while' at 2:7"));
}

// Follows placeholders through plain text, name fields, scripts and finally a whole element.
TEST(Faceplate, Expansion)
{
    // "BAD" is harmless as text but no valid name, since it starts with a digit. "SEMI" and
    // "SLASH" hold characters that are refused everywhere they are used here. "NUM" is a number
    // and must be turned into text.
    const QVariantMap params = {
        {QStringLiteral("NAME"), QStringLiteral("P1")},          {QStringLiteral("TAG"), QStringLiteral("Line1.Motor")},
        {QStringLiteral("BAD"), QStringLiteral("1Motor")},       {QStringLiteral("SEMI"), QStringLiteral("a;b")},
        {QStringLiteral("SLASH"), QStringLiteral("a//b")},       {QStringLiteral("NUM"), 5},
        {QStringLiteral("TEXT"), QStringLiteral("hello world")},
    };
    struct TextCase
    {
        bool nameField;
        const char *input;
        const char *output;
        const char *diag;
    };
    // A field that cannot be expanded comes back unchanged together with a diagnostic. Text may
    // mix placeholders with other words, and "$NAME$$NUM$" gives "P1" and "5" joined as "P15". A
    // name field must be a single placeholder or contain none, so "x$TAG$" fails there.
    const TextCase texts[] = {
        {false, "Pump $NAME$ running", "Pump P1 running", ""},
        {false, "Pump $NOPE$ running", "Pump $NOPE$ running", "SCR-080 missing faceplate parameter 'NOPE' at 1:1"},
        {false, "costs 5 $", "costs 5 $", "SCR-081 unexpanded '$' in text field at 1:1"},
        {false, "a $ $ b", "a $ $ b", "SCR-081 $placeholder$ is not a whole token at 1:1"},
        {false, "$NAME$$NUM$", "P15", ""},
        {false, "x $SEMI$", "x $SEMI$", "SCR-080 faceplate parameter 'SEMI' contains forbidden characters at 1:1"},
        {true, "$TAG$", "Line1.Motor", ""},
        {true, "$BAD$", "$BAD$", "SCR-080 faceplate parameter 'BAD' is not a valid name at 1:1"},
        {true, "$SLASH$", "$SLASH$", "SCR-080 faceplate parameter 'SLASH' contains forbidden characters at 1:1"},
        {true, "x$TAG$", "x$TAG$", "SCR-081 $placeholder$ is not a whole name field at 1:1"},
        {true, "Plain", "Plain", ""},
    };
    for (const TextCase &c : texts) {
        // Both the diagnostics and the output are checked for each row, since a failure shows in
        // the two together.
        QVector<ScriptDiag> diags;
        const QString in = QLatin1String(c.input);
        const QString out = c.nameField ? expandFaceplateNameField(in, params, &diags) : expandFaceplateText(in, params, &diags);
        EXPECT_EQ(out, QLatin1String(c.output)) << c.input;
        EXPECT_EQ(lines(diags), QLatin1String(c.diag)) << c.input;
    }

    ScriptAnalyzeContext ctx;
    ctx.event = QStringLiteral("click");
    ctx.screenId = QStringLiteral("main");
    ctx.elementId = QStringLiteral("i1");
    ctx.instancePath = QStringLiteral("fp/i1/b1");
    struct ScriptCase
    {
        const char *source;
        const char *expanded;
        const char *diag;
    };
    // Scripts expand all or nothing: in the second row '$TAG$' has a good value but stays, because
    // "$BAD$" fails as a tag name in column 40. The same '$BAD$' as a written value, in column 20,
    // is no error. A placeholder in a comment is refused as well. The row with exec expands and is
    // analysed afterwards, so its source is replaced and its diagnostic carries the origin from
    // ctx, which the expansion errors lack.
    const ScriptCase scripts[] = {
        {"hmi.write('$TAG$', \"$TEXT$\");", "hmi.write('Line1.Motor', \"hello world\");", ""},
        {"hmi.write('$TAG$', '$BAD$'); hmi.write(\"$BAD$\", 1);", "hmi.write('$TAG$', '$BAD$'); hmi.write(\"$BAD$\", 1);",
         "SCR-080 faceplate parameter 'BAD' is not a valid name at 1:40"},
        {"hmi.write('$TAG$', '$SEMI$');", "hmi.write('$TAG$', '$SEMI$');",
         "SCR-080 faceplate parameter 'SEMI' contains forbidden characters at 1:20"},
        {"// $TAG$\nhmi.write('$TAG$', 1);", "// $TAG$\nhmi.write('$TAG$', 1);",
         "SCR-081 $placeholder$ is not a whole string literal at 1:4"},
        {"hmi.write('x$TAG$', 1);", "hmi.write('x$TAG$', 1);", "SCR-081 $placeholder$ is not a whole string literal at 1:13"},
        {"hmi.exec('$TAG$');", "hmi.exec('Line1.Motor');", "main/i1 fp/i1/b1 SCR-031 deprecated host api 'exec' at 1:1"},
        {"hmi.write(", "hmi.write(", "SCR-001 expected expression at 1:11"},
    };
    for (const ScriptCase &c : scripts) {
        const FaceplateScriptExpansion e = expandFaceplateScript(QLatin1String(c.source), params, ctx);
        EXPECT_EQ(e.source, QLatin1String(c.expanded)) << c.source;
        EXPECT_EQ(lines(e.diagnostics), QLatin1String(c.diag)) << c.source;
    }

    // One element with a property, a binding and three actions, so that good and failing parts
    // stand side by side.
    Element element;
    // The number has no text to expand and must keep its value.
    element.props = {{QStringLiteral("text"), QStringLiteral("Pump $NAME$")}, {QStringLiteral("w"), 3}};
    // The tag is handled as a name field and the expression as text, which is why "$NAME$ * 2" may
    // mix a placeholder with other characters.
    element.bindings = {{QStringLiteral("value"), QStringLiteral("$TAG$"), QString(), QStringLiteral("$NAME$ * 2")}};
    Action script;
    script.cmd = QStringLiteral("script");
    script.value = QStringLiteral("hmi.write('$TAG$', 1); hmi.toggle('$TAG$');");
    // Copied before the value is replaced, so both actions share the command "script".
    Action failing = script;
    failing.value = QStringLiteral("hmi.exec('$TAG$');");
    Action go;
    go.cmd = QStringLiteral("gotoScreen");
    // The screen id counts as a name field and will fail, while the value below counts as text and
    // will succeed.
    go.screenId = QStringLiteral("$SLASH$");
    go.value = QStringLiteral("$NAME$");
    element.actions = {script, failing, go};
    QVector<ScriptDiag> diags;
    expandFaceplateElement(&element, params, ctx, &diags);
    EXPECT_EQ(element.props.value(QStringLiteral("text")).toString(), QStringLiteral("Pump P1"));
    EXPECT_EQ(element.props.value(QStringLiteral("w")).toInt(), 3);
    EXPECT_EQ(element.bindings[0].var, QStringLiteral("Line1.Motor"));
    EXPECT_EQ(element.bindings[0].expr, QStringLiteral("P1 * 2"));
    EXPECT_EQ(element.actions[0].value.toString(), QStringLiteral("hmi.write('Line1.Motor', 1); hmi.toggle('Line1.Motor');"));
    // expandFaceplateScript returns the expanded text for this call, as shown above, but the
    // element keeps its original script once there is a diagnostic.
    EXPECT_EQ(element.actions[1].value.toString(), QStringLiteral("hmi.exec('$TAG$');"));
    EXPECT_EQ(element.actions[2].screenId, QStringLiteral("$SLASH$"));
    // The failed screen id does not hold back the other field of the same action.
    EXPECT_EQ(element.actions[2].value.toString(), QStringLiteral("P1"));
    // One failing part does not stop the rest: the diagnostics follow the order of the actions,
    // the script's first and then the screen id's.
    EXPECT_EQ(lines(diags), QStringLiteral("main/i1 fp/i1/b1 SCR-031 deprecated host api 'exec' at 1:1"
                                           " | SCR-080 faceplate parameter 'SLASH' contains forbidden characters at 1:1"));
    // A null element must be accepted and do nothing; the test passes simply by getting past this
    // call.
    expandFaceplateElement(nullptr, params, ctx, &diags);
}
