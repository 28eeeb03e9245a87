/*
 * Drives an engine with a small pack of internal tags through the ways that scripts and button
 * actions reach it: action lists, single actions, direct script runs, host calls and task scripts.
 * The fixture boots channel "local" on Main before each test, and results are judged by tag
 * values, the current screen, audit records, the log and the fields of infoJson. The last test
 * needs no engine and wires an ActionRunner to callbacks that record what reached them. Tag values
 * and script limits persist within a test, so its steps build on each other in order.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/engine/EngineScriptHost.h>

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using Hmi::Engine;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

const char *const kTags = R"({"tags":[
{"id":"HMI_A","type":"INT","kind":"internal"},
{"id":"HMI_B","type":"INT","kind":"internal"},
{"id":"HMI_Sw","type":"BOOL","kind":"internal"},
{"id":"HMI_Text","type":"STRING","kind":"internal"},
{"id":"HMI_Real","type":"REAL","kind":"internal","decimals":2},
{"id":"HMI_U","type":"UINT","kind":"internal"},
{"id":"HMI_Log","type":"INT","kind":"internal"}]})";

// Main: b1 writes A, goes to S and would write B; b2 goes to High (level 3)
// and then writes B; b3 carries actions of every other kind.
const char *const kMain = R"({"screenId":"Main","scripts":[
  {"id":"o","event":"onOpen","source":"hmi.write('HMI_Log', 1);"}],
 "elements":[
  {"id":"b1","type":"Button","actions":[{"cmd":"write","var":"HMI_A","value":1},{"cmd":"gotoScreen","screenId":"S"},
                                       {"cmd":"write","var":"HMI_B","value":2}]},
  {"id":"b2","type":"Button","actions":[{"cmd":"gotoScreen","screenId":"High"},{"cmd":"write","var":"HMI_B","value":3}]},
  {"id":"b3","type":"Button","props":{"min":10,"max":5},"actions":[
    {"event":"Click","cmd":"write","var":"HMI_A","value":99},
    {"event":"","cmd":"add","var":"HMI_A"},
    {"event":"bump","cmd":"add","var":"HMI_B"},
    {"event":"flip","cmd":"toggle","var":"HMI_Sw"},
    {"event":"odd","cmd":"frobnicate"}]},
  {"id":"b4","type":"Button","actions":[{"cmd":"script","value":"let x = 4; hmi.write('HMI_B', x);"}]},
  {"id":"b5","type":"Button","actions":[{"cmd":"script","value":"if(true) { hmi.write('HMI_B', 6); }"}]},
  {"id":"b6","type":"Button","actions":[{"cmd":"script","scriptId":" Lib1 "}]}]})";

class Scripts : public ::testing::Test
{
protected:
    // The order matters: the pack has to be loaded and the providers started before the channel
    // boots, because booting opens Main and runs its onOpen script, which writes HMI_Log. The
    // check of the current screen makes every test begin from Main.
    void SetUp() override
    {
        const QString pack = box.path(QStringLiteral("pack"));
        writePack(pack, {QStringLiteral("Main"), QStringLiteral("S"), QStringLiteral("High"), QStringLiteral("P")},
                  {QStringLiteral("tags.json=") + QLatin1String(kTags), QStringLiteral("screens/Main.json=") + QLatin1String(kMain),
                   QStringLiteral("screens/High.json={\"screenId\":\"High\",\"minLevel\":3,\"elements\":[]}"),
                   screenFile(QStringLiteral("P"), QStringLiteral("popup"), QString(), QString()),
                   QStringLiteral("scripts.json={\"scripts\":[{\"id\":\"lib1\",\"source\":\"hmi.write('HMI_B', 7);\"}]}")});
        engine.applyConfig(Hmi::RuntimeConfig());
        QString error;
        ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();
        ASSERT_TRUE(engine.startProviders());
        engine.bootChannel(local);
        ASSERT_EQ(engine.navigator().currentScreen(local), QStringLiteral("Main"));
        // Tests call the runner directly and not through a click on a screen, so the screen its
        // actions belong to is set by hand.
        engine.actionRunner().actionScreen = QStringLiteral("Main");
    }
    void TearDown() override { engine.stopProviders(); }

    // Looks the element up on Main only. The result of the lookup is not passed on: an unknown id
    // gives a default element, which has no actions.
    Hmi::Element element(const char *id)
    {
        Hmi::Element e;
        engine.findElement(QStringLiteral("Main"), QLatin1String(id), &e);
        return e;
    }
    int tag(const char *id) { return engine.tagBus().value(QLatin1String(id)).value.toInt(); }
    // Renders the records of one action as target|detail|source, with an empty part where a field
    // is empty. Prepending reverses the order in which the history lists them.
    QStringList audit(const char *action)
    {
        QStringList lines;
        for (const Hmi::AuditRecord &r : engine.history().auditEntries(0, 0, QString(), 0)) {
            if (r.action == QLatin1String(action))
                lines.prepend(QStringLiteral("%1|%2|%3").arg(r.target, r.detail, r.source));
        }
        return lines;
    }
    QJsonObject info() { return engine.infoJson(); }

    // Declared before the engine and therefore destroyed after it, so the log folder outlives
    // whatever the engine still writes while it goes down.
    LogSandbox box;
    Engine engine;
    const QString local = QStringLiteral("local");
};

} // namespace

TEST_F(Scripts, ActionListsStopAfterANavigationThatHappened)
{
    // The onOpen script of Main ran at boot, with its origin.
    EXPECT_EQ(tag("HMI_Log"), 1);
    EXPECT_EQ(info().value(QStringLiteral("lastScriptSource")).toString(), QStringLiteral("script:Main/onOpen"));

    // High needs level 3 and the channel has not logged in, so the navigation does not happen and
    // Main stays. A refused navigation does not end the list, so the write of 3 after it still
    // runs.
    EXPECT_TRUE(engine.actionRunner().runEventList(local, element("b2"), QStringLiteral("click")));
    EXPECT_EQ(engine.navigator().currentScreen(local), QStringLiteral("Main"));
    EXPECT_EQ(tag("HMI_B"), 3);

    // Here the navigation succeeds and ends the list: HMI_A gets 1, the screen becomes S, and
    // HMI_B keeps the 3 from b2 because the write of 2 is never reached.
    EXPECT_TRUE(engine.actionRunner().runEventList(local, element("b1"), QString()));
    EXPECT_EQ(tag("HMI_A"), 1);
    EXPECT_EQ(engine.navigator().currentScreen(local), QStringLiteral("S"));
    EXPECT_EQ(tag("HMI_B"), 3);
    // Only the successful navigation closed Main, so there is one record although two navigations
    // were tried.
    EXPECT_EQ(audit("onClose"), QStringList{QStringLiteral("Main||")});
}

TEST_F(Scripts, CommandsOfTheActionRunner)
{
    Hmi::ActionRunner &runner = engine.actionRunner();
    const Hmi::Element b3 = element("b3");
    // "Click" is not "click"; the empty event is; min 10 then max 5 gives 5.
    EXPECT_TRUE(runner.runEventList(local, b3, QStringLiteral("click")));
    // The order of the bounds decides the result: 1 is raised to 10 by min and then lowered to 5
    // by max. Applying max first and min last would end at 10.
    EXPECT_EQ(tag("HMI_A"), 5);
    // Without element bounds, add without a value adds 1.
    Hmi::Action add;
    add.cmd = QStringLiteral("add");
    add.var = QStringLiteral("HMI_B");
    // A null element means no min and max, so 40 becomes 41. The same action is then turned into a
    // sub with the text value "2", which is read as a number and gives 39.
    engine.tagBus().set(QStringLiteral("HMI_B"), 40);
    EXPECT_TRUE(runner.runAction(local, add, nullptr));
    EXPECT_EQ(tag("HMI_B"), 41);
    add.cmd = QStringLiteral("sub");
    add.value = QStringLiteral("2");
    EXPECT_TRUE(runner.runAction(local, add, nullptr));
    EXPECT_EQ(tag("HMI_B"), 39);

    struct Toggle
    {
        QVariant held;
        bool written;
    };
    // Shows which held values count as true before they are inverted. " ON " does, despite case
    // and spaces, and so becomes false. "yes" does not, and neither do 0.0 and an empty variant,
    // so these three become true.
    const Toggle toggles[] = {{QStringLiteral(" ON "), false}, {QStringLiteral("yes"), true}, {0.0, true}, {QVariant(), true}};
    for (const Toggle &t : toggles) {
        engine.tagBus().set(QStringLiteral("HMI_Sw"), t.held);
        EXPECT_TRUE(runner.runEventList(local, b3, QStringLiteral("flip")));
        EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_Sw")).value.toBool(), t.written) << t.held.toString().toStdString();
    }

    // What the pack load refuses can still come from elsewhere: the runner checks again.
    Hmi::Action script;
    script.cmd = QStringLiteral("script");
    // A plain assignment to a tag name is outside the accepted script subset; writes have to go
    // through hmi.write.
    script.value = QStringLiteral("HMI_A = 5");
    EXPECT_FALSE(runner.runAction(local, script, &b3));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("script rejected (need JS subset)")));
    // The three buttons cover the accepted forms: b4 declares a variable with let, b5 uses an if
    // block, and b6 names a library script as " Lib1 ", which finds "lib1" regardless of case and
    // surrounding spaces. Each writes a different number, so one run cannot pass for another.
    EXPECT_TRUE(runner.runEventList(local, element("b4"), QStringLiteral("click")));
    EXPECT_EQ(tag("HMI_B"), 4);
    EXPECT_TRUE(runner.runEventList(local, element("b5"), QStringLiteral("click")));
    EXPECT_EQ(tag("HMI_B"), 6);
    EXPECT_TRUE(runner.runEventList(local, element("b6"), QStringLiteral("click")));
    EXPECT_EQ(tag("HMI_B"), 7);
    // The action still holds its rejected text, but once a library id is given the id is what
    // counts, and the failure names the unknown id.
    script.scriptId = QStringLiteral("nope");
    EXPECT_FALSE(runner.runAction(local, script, &b3));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("SCR-092 unknown script library id 'nope'")));
    EXPECT_FALSE(runner.runEventList(local, b3, QStringLiteral("odd")));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("unknown cmd frobnicate")));
    // Non-idempotent commands are refused in screen scripts' events.
    runner.currentEvent = QStringLiteral("onOpen");
    EXPECT_FALSE(runner.runAction(local, add, nullptr));
    runner.currentEvent.clear();
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("SCR-040 non-idempotent 'sub' is forbidden in onOpen")));
}

TEST_F(Scripts, OriginsFailuresAndTheCache)
{
    struct Origin
    {
        const char *screen;
        const char *element;
        const char *event;
        const char *origin;
    };
    // The origin joins the screen and the element path. Without an element the event takes its
    // place, and without a screen a dash stands for it. Slashes inside an element path are kept as
    // they are.
    const Origin origins[] = {
        {"Main", "b1", "click", "script:Main/b1"},
        {"Main", "fp/pump1/motor", "click", "script:Main/fp/pump1/motor"},
        {"", "", "onOpen", "script:-/onOpen"},
    };
    for (const Origin &o : origins) {
        Hmi::ScriptCtxSnapshot ctx;
        ctx.screenId = QLatin1String(o.screen);
        ctx.elementId = QLatin1String(o.element);
        ctx.event = QLatin1String(o.event);
        EXPECT_TRUE(engine.runJsScript(local, QStringLiteral("hmi.write('HMI_A', 2);"), ctx));
        EXPECT_EQ(info().value(QStringLiteral("lastScriptSource")).toString(), QLatin1String(o.origin));
    }

    // A run at its step limit: the time-out code, a recent error and an audit record.
    Hmi::ScriptRunLimits limits;
    // Three writes need more than three steps, so longScript hits the limit, while an ordinary run
    // stays far below the default.
    limits.maxSteps = 3;
    engine.setScriptRunLimits(limits);
    Hmi::ScriptCtxSnapshot ctx;
    ctx.screenId = QStringLiteral("Main");
    ctx.elementId = QStringLiteral("b1");
    const QString longScript = QStringLiteral("hmi.write('HMI_A', 1); hmi.write('HMI_A', 2); hmi.write('HMI_A', 3);");
    EXPECT_FALSE(engine.runJsScript(local, longScript, ctx));
    EXPECT_EQ(info().value(QStringLiteral("lastScriptError")).toString(), QStringLiteral("SCR-020 step limit exceeded"));
    EXPECT_EQ(info().value(QStringLiteral("scriptTimeoutCount")).toInt(), 1);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("script failed SCR-020 step limit exceeded")));
    const QStringList errors = audit("script_error");
    // The failed run leaves exactly one record: the element id is the target and the script's
    // origin the source. The text between them is not compared in full.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("b1|"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("|script:Main/b1")));

    // Together with the failure of b1 this makes 21. The recent list holds 20 with the newest in
    // front, so e19 comes first, e0 last, and b1 has dropped out.
    for (int i = 0; i < 20; ++i) {
        ctx.elementId = QStringLiteral("e%1").arg(i);
        EXPECT_FALSE(engine.runJsScript(local, longScript, ctx));
    }
    const QJsonArray recent = info().value(QStringLiteral("recentScriptErrors")).toArray();
    ASSERT_EQ(recent.size(), 20);
    EXPECT_EQ(recent.first().toObject().value(QStringLiteral("target")).toString(), QStringLiteral("e19"));
    EXPECT_EQ(recent.last().toObject().value(QStringLiteral("target")).toString(), QStringLiteral("e0"));
    // Back to the default limits; with three steps the programs below could fail before they
    // write.
    engine.setScriptRunLimits(Hmi::ScriptRunLimits());

    // 257 different programs: the cache empties once and every one still runs.
    const int before = engine.scriptCacheSize();
    // Each text is new to the cache because n differs, even where i % 90 repeats a written value.
    // If the cache held 4 programs before, 252 more fill it to 256, and the next one empties it
    // and is then its only entry.
    for (int i = 0; i < 257 - before; ++i) {
        ASSERT_TRUE(engine.runJsScript(local, QStringLiteral("let n = %1; hmi.write('HMI_A', %2);").arg(i).arg(i % 90), ctx));
        ASSERT_EQ(tag("HMI_A"), i % 90);
    }
    EXPECT_EQ(engine.scriptCacheSize(), 1);
}

TEST_F(Scripts, HostCallsBecomeEngineOperations)
{
    // The spy records each refused write; argument 1 of the signal is the reason.
    QSignalSpy failed(&engine, &Engine::writeFailed);
    Hmi::EngineScriptHost host(&engine, local, QStringLiteral("origin"), QString());
    engine.tagBus().set(QStringLiteral("HMI_Real"), 1.5);
    host.toggleTag(QStringLiteral("HMI_Real"));
    host.addTag(QStringLiteral("HMI_U"), 1);
    // Toggling a REAL and adding to a UINT are both refused through the signal, so neither call
    // throws or returns an error. The REAL keeps its 1.5.
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("not BOOL"));
    EXPECT_EQ(failed.at(1).at(1).toString(), QStringLiteral("not numeric"));
    EXPECT_DOUBLE_EQ(engine.tagBus().value(QStringLiteral("HMI_Real")).value.toDouble(), 1.5);
    engine.tagBus().set(QStringLiteral("HMI_Sw"), QStringLiteral(" On "));
    host.toggleTag(QStringLiteral("HMI_Sw"));
    EXPECT_FALSE(engine.tagBus().value(QStringLiteral("HMI_Sw")).value.toBool());
    // Text that is no number counts as 0 when something is added to it, so the result is 0 + 2.5.
    engine.tagBus().set(QStringLiteral("HMI_Real"), QStringLiteral("no number"));
    host.addTag(QStringLiteral("HMI_Real"), 2.5);
    EXPECT_DOUBLE_EQ(engine.tagBus().value(QStringLiteral("HMI_Real")).value.toDouble(), 2.5);

    // The level word is matched loosely for the log, where "Warning" becomes warn, but the audit
    // record keeps it as the script gave it.
    host.log(QStringLiteral("Warning"), QStringLiteral("x"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("origin x")));
    EXPECT_EQ(audit("script_log"), QStringList{QStringLiteral("Warning|x|")});
    // A host with an element scope marks its log lines with the first two parts of the path, so
    // fp/pump1/valve gives [fp/pump1]. A path of only two parts is used whole, and the label ends
    // with a space so that the message can follow directly.
    Hmi::EngineScriptHost scoped(&engine, local, QStringLiteral("o2"), QStringLiteral("fp/pump1/valve"));
    scoped.log(QStringLiteral("info"), QStringLiteral("y"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("o2 [fp/pump1] y")));
    EXPECT_EQ(Hmi::EngineScriptHost::scopeLabel(QStringLiteral("fp/x")), QStringLiteral("[fp/x] "));

    // A target that names no screen does nothing; a task's navigation acts on "local".
    host.goTo(QStringLiteral("Nowhere"));
    EXPECT_TRUE(audit("script_goto").isEmpty());
    Hmi::EngineScriptHost task(&engine, QString(), QStringLiteral("script:task/t1"), QString());
    task.popup(QStringLiteral("P"));
    EXPECT_EQ(engine.navigator().topPopup(local), QStringLiteral("P"));
    task.closePopup();
    // The spaces around the screen id are trimmed, as the audit record "S" shows. prev then
    // returns to Main, which was shown before S.
    task.goTo(QStringLiteral(" S "));
    task.prev();
    EXPECT_EQ(engine.navigator().currentScreen(local), QStringLiteral("Main"));
    // For a popup or a navigation the record's target is the screen; for closing and going back,
    // which name no screen, it is the channel.
    EXPECT_EQ(audit("script_popup"), QStringList{QStringLiteral("P||")});
    EXPECT_EQ(audit("script_closePopup"), QStringList{QStringLiteral("local||")});
    EXPECT_EQ(audit("script_goto"), QStringList{QStringLiteral("S||")});
    EXPECT_EQ(audit("script_prev"), QStringList{QStringLiteral("local||")});
}

TEST_F(Scripts, TaskScriptsTakeTheirLibraryText)
{
    Hmi::TaskDef task;
    task.id = QStringLiteral("t1");
    // The task has both a library id and its own source. An unknown id makes the run fail without
    // falling back to the source, and without adding a log line.
    task.scriptId = QStringLiteral("missing");
    task.source = QStringLiteral("hmi.write('HMI_A', 9);");
    const int lines = box.logLines().size();
    EXPECT_FALSE(engine.runTaskScript(task, Hmi::ScriptCtxSnapshot()));
    EXPECT_EQ(box.logLines().size(), lines);
    task.scriptId = QStringLiteral("LIB1");
    EXPECT_TRUE(engine.runTaskScript(task, Hmi::ScriptCtxSnapshot()));
    // 7 comes from the library text; the task's own source would have written 9 to HMI_A.
    EXPECT_EQ(tag("HMI_B"), 7);
    EXPECT_EQ(info().value(QStringLiteral("lastScriptSource")).toString(), QStringLiteral("script:task/t1"));
}

// Each of the runner's commands in the screen events and in a click, with the event coming from the
// running script and from the action itself: add, sub and toggle are refused in onOpen and onClose and
// reach nothing; every other command reaches its callback.
TEST(ActionRunnerEvents, RefusalsPerEvent)
{
    LogSandbox box;
    Hmi::TagBus bus;
    bus.set(QStringLiteral("T"), 1);
    QStringList calls;
    // Notes what was reached and reports success, so a command returns false only if the runner
    // itself refuses it.
    const auto reached = [&calls](const QString &what) {
        calls << what;
        return true;
    };
    Hmi::ActionRunner runner;
    // The runner holds a plain pointer to the bus. The bus is declared first and therefore
    // outlives the runner.
    runner.tagBus = &bus;
    // add, sub and toggle have no callback of their own: when they are allowed, the new value
    // arrives here as a write.
    runner.onWrite = [&](const QString &tag, const QVariant &value) { return reached(tag + "=" + value.toString()); };
    runner.onLogin = [&](const QString &user, const QString &) { return reached("login " + user); };
    runner.onLogout = [&] { reached(QStringLiteral("logout")); };
    runner.onGotoScreen = [&](const QString &, const QString &id) { return reached("goto " + id); };
    runner.onOpenPopup = [&](const QString &, const QString &id) { return reached("popup " + id); };
    runner.onPrevScreen = [&](const QString &) { return reached(QStringLiteral("prev")); };
    runner.onClosePopup = [&](const QString &) { return reached(QStringLiteral("close")); };
    runner.onRunScript = [&](const QString &, const QString &, const QString &event, const QString &,
                             const QString &) { return reached("script " + event); };
    const char *const commands[] = {"write",      "toggle",     "add",    "sub",      "gotoScreen", "openPopup",
                                    "prevScreen", "closePopup", "script", "momentary", "login",      "logout"};
    const char *const refusedInScreenEvents[] = {"add", "sub", "toggle"};
    for (const char *event : {"onOpen", "onClose", "click"}) {
        for (const char *command : commands) {
            for (const bool fromScript : {true, false}) {
                SCOPED_TRACE(std::string(command) + " in " + event + (fromScript ? " of a script" : " of the action"));
                const bool screenEvent = QLatin1String(event) != QLatin1String("click");
                const bool refused = screenEvent && std::any_of(std::begin(refusedInScreenEvents),
                                                                std::end(refusedInScreenEvents), [&](const char *r) {
                                                                    return std::strcmp(r, command) == 0;
                                                                });
                Hmi::Action action;
                action.cmd = QLatin1String(command);
                action.var = QStringLiteral("T");
                // One action serves all commands, so its value is a valid script text. The script
                // command would be rejected for anything else, which would look like a refusal by
                // event.
                action.value = QStringLiteral("hmi.write('T', 2);");
                action.screenId = QStringLiteral("S");
                action.event = fromScript ? QString() : QLatin1String(event);
                // Exactly one of the two places names the event in each pass, so each is shown to
                // be enough for a refusal on its own.
                runner.currentEvent = fromScript ? QLatin1String(event) : QString();
                calls.clear();
                EXPECT_EQ(runner.runAction(QStringLiteral("local"), action, nullptr), !refused);
                // The result and the recorded calls are checked separately: a refused command must
                // return false and also must not have reached a callback.
                EXPECT_EQ(calls.isEmpty(), refused) << calls.join(QLatin1Char('|')).toStdString();
                const QString warning = QStringLiteral("SCR-040 non-idempotent '%1' is forbidden in %2").arg(command, event);
                EXPECT_EQ(box.loggedAt(QStringLiteral("warn"), warning), refused);
            }
        }
    }
}
