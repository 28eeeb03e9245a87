/*
 * Feeds operator inputs to a real HMI engine and checks what reaches the tags, the table rows and
 * the audit history. The fixture writes a configuration pack into a sandbox, loads it and boots
 * one local and one network channel. Inputs then go through the engine's event queue by send(),
 * whose answer comes back through a signal, or straight to the engine by click(). The tests read
 * the outcome from the tag bus, the failure reasons, the history and the log. State builds up
 * within a test, so many expectations depend on the steps before them.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>

#include <hmi-schema/HmiSecretHash.h>

#include <QDateTime>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using Hmi::Engine;
using Hmi::UiEvent;

namespace {

QString builtinRes()
{
    // The macro has to expand to a string literal, since it is joined with the path at compile
    // time.
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// HMI_Level reaches to 1000 here while the slider bound to it stops at 80, so the tests can tell
// the element's limit from the tag's.
const char *const kTags = R"({"tags":[
{"id":"HMI_A","type":"INT","kind":"internal"},
{"id":"HMI_Sel","type":"STRING","kind":"internal"},
{"id":"HMI_Log","type":"STRING","kind":"internal"},
{"id":"HMI_Text","type":"STRING","kind":"internal"},
{"id":"HMI_Level","type":"REAL","kind":"internal","max":1000},
{"id":"HMI_Motor","type":"BOOL","kind":"internal"}]})";

// Builds a table element that takes scans. An accepted scan gives a row of code and quantity, so
// "A1" becomes {"A1", "1"}; the policy decides what a second "A1" does.
QString table(const char *id, const char *policy, int maxRows)
{
    return QStringLiteral(R"({"id":"%1","type":"Table","props":{"scanReceive":true,"headers":"Code, Qty",)"
                          R"("duplicatePolicy":"%2","maxRows":%3}})")
        .arg(QLatin1String(id), QLatin1String(policy))
        .arg(maxRows);
}

// The elements the tests address by id. The five tables differ in duplicate policy and row limit
// only, and they fill %1 to %5 in one arg() call, so nothing inside an inserted table is taken for
// a place marker.
QString mainScreen()
{
    return QStringLiteral(R"({"screenId":"Main","elements":[
  {"id":"nav","type":"Button","actions":[{"cmd":"gotoScreen","screenId":"Main"}]},
  {"id":"set","type":"Button","actions":[{"cmd":"write","var":"HMI_A","value":5}]},
  {"id":"sure","type":"Button","props":{"confirm":true},"actions":[{"cmd":"write","var":"HMI_A","value":6}]},
  {"id":"login","type":"LoginPanel"},
  {"id":"combo","type":"ComboBox","props":{"options":"a=Alpha, b , c=Gamma"},
   "bindings":[{"prop":"value","var":"HMI_Sel"}],
   "actions":[{"event":"select","cmd":"script","value":"hmi.write('HMI_Log', hmi.ctx.value);"}]},
  {"id":"code","type":"StringInput","props":{"charset":"alnum"},"bindings":[{"prop":"value","var":"HMI_Text"}]},
  {"id":"slider","type":"Slider","props":{"min":0,"max":80},"bindings":[{"prop":"value","var":"HMI_Level"}]},
  {"id":"jog","type":"Button","actions":[{"cmd":"momentary","var":"HMI_Motor"}]},
  %1, %2, %3, %4, %5]})")
        .arg(table("inc", "increment", 5), table("ign", "ignore", 5), table("all", "allow", 5), table("two", "allow", 2),
             table("zero", "allow", 0));
}

class Input : public ::testing::Test
{
protected:
    // Loads the standard pack; a test passes its own runtime.json text when it needs another
    // display policy. The user "op" is stored with the hash of the PIN, which is why the tests log
    // in with the plain "1234".
    void start(const QString &runtime = QStringLiteral("{}"))
    {
        const QString pack = box.path(QStringLiteral("pack"));
        writePack(pack, {QStringLiteral("Main")},
                  {QStringLiteral("tags.json=") + QLatin1String(kTags), QStringLiteral("screens/Main.json=") + mainScreen(),
                   QStringLiteral(R"(users.json={"users":[{"id":"op","level":3,"pinHash":"%1"}]})")
                       .arg(Hmi::makeSecretHash(QStringLiteral("1234"))),
                   QStringLiteral("runtime.json=") + runtime});
        load(pack);
    }
    // Brings the engine up from a pack folder: configuration, pack, providers, answer handler,
    // then the channels. It returns void because the ASSERT macros need that; a failed one leaves
    // this function only, not the test that called it.
    void load(const QString &pack)
    {
        engine.applyConfig(Hmi::RuntimeConfig());
        QString error;
        ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();
        ASSERT_TRUE(engine.startProviders());
        // The engine is sender and context alike, so a signal emitted in its own thread runs the
        // handler at once. send() relies on this, as it reads lastOk directly after queueing the
        // event.
        QObject::connect(&engine, &Engine::uiEventFinished, &engine,
                         [this](QString, qulonglong, Hmi::UiEventType, bool ok, QVariant, QString errorText) {
                             lastOk = ok;
                             lastError = errorText;
                         });
        for (const char *channel : {"local", "net-1"})
            engine.bootChannel(QLatin1String(channel));
    }
    void TearDown() override { engine.stopProviders(); }

    // Sends one event as a screen would and returns whether the engine accepted it; the reason for
    // a refusal is then in lastError. Events are confirmed unless the caller says otherwise, so
    // only tests about confirmation have to care.
    bool send(Hmi::UiEventType type, const char *element, const QVariant &value = QVariant(), const char *channel = "local",
              bool confirmed = true)
    {
        UiEvent e;
        e.type = type;
        e.channel = QLatin1String(channel);
        e.screenId = QStringLiteral("Main");
        e.elementId = QLatin1String(element);
        e.value = value;
        e.confirmed = confirmed;
        // Cleared before each event, so an event that gets no answer during the call counts as
        // refused instead of repeating the result of the one before.
        lastOk = false;
        lastError = QStringLiteral("no answer");
        // Apart in time, so no click is taken for a repeat of the one before.
        engine.enqueueUiEvent(e);
        return lastOk;
    }
    // Straight to the engine: the event queue would take a repeated click
    // within 50 ms for the same one.
    bool click(const char *element, bool confirmed = true)
    {
        return engine.click(QStringLiteral("local"), QStringLiteral("Main"), QLatin1String(element), confirmed);
    }
    QVariant tag(const char *id) { return engine.tagBus().value(QLatin1String(id)).value; }

    // Declared before the engine and so destroyed after it: the folder that holds the pack
    // outlives the engine that loaded it.
    LogSandbox box;
    Engine engine;
    bool lastOk = false;
    QString lastError;
};

} // namespace

TEST_F(Input, ReadOnlyWebChannelsMayOnlyNavigate)
{
    // The policy applies to network channels. From net-1 the screen change passes, while the write
    // and the momentary press are refused and leave their tags at 0 and false.
    start(QStringLiteral(R"({"display":{"network":{"writePolicy":"readonly"}}})"));
    EXPECT_TRUE(send(Hmi::UiClick, "nav", QVariant(), "net-1"));
    EXPECT_FALSE(send(Hmi::UiClick, "set", QVariant(), "net-1"));
    EXPECT_EQ(tag("HMI_A").toInt(), 0);
    EXPECT_FALSE(send(Hmi::UiMomentary, "jog", true, "net-1"));
    EXPECT_FALSE(tag("HMI_Motor").toBool());
}

TEST_F(Input, ClicksConfirmationsLoginPanelAndChoiceLists)
{
    start();
    // The button itself asks for confirmation here, not its tag. Unconfirmed, the click is refused
    // and HMI_A stays 0; confirmed, it writes 6.
    EXPECT_FALSE(send(Hmi::UiClick, "sure", QVariant(), "local", false));
    EXPECT_EQ(tag("HMI_A").toInt(), 0);
    EXPECT_TRUE(click("sure"));
    EXPECT_EQ(tag("HMI_A").toInt(), 6);

    // With nobody logged in the panel's click has nothing to do and reports false. After the login
    // the same click logs the operator out.
    EXPECT_FALSE(click("login"));
    ASSERT_TRUE(engine.login(QStringLiteral("op"), QStringLiteral("1234")));
    EXPECT_TRUE(click("login"));
    EXPECT_FALSE(engine.session().loggedIn(Hmi::Session::Local));

    struct Cycle
    {
        const char *held;
        const char *next;
    };
    // The options "a=Alpha, b , c=Gamma" give the keys a, b and c, with the blanks around b
    // dropped. A click moves to the next key: b to c, and c round to a. A held "1" is no key but
    // counts as index 1, which is b, so c follows. "zz" matches neither, and the click starts at
    // a.
    const Cycle cycles[] = {{"b", "c"}, {"c", "a"}, {"1", "c"}, {"zz", "a"}, {"", "a"}};
    for (const Cycle &c : cycles) {
        engine.tagBus().set(QStringLiteral("HMI_Sel"), QLatin1String(c.held));
        EXPECT_TRUE(click("combo")) << c.held;
        EXPECT_EQ(tag("HMI_Sel").toString(), QLatin1String(c.next)) << c.held;
        // The select script copies hmi.ctx.value, so this shows that the script gets the newly
        // chosen key, not its index or label.
        EXPECT_EQ(tag("HMI_Log").toString(), QLatin1String(c.next)) << c.held;
    }
    // Entering a choice by index selects its key.
    EXPECT_TRUE(send(Hmi::UiEnter, "combo", 1));
    EXPECT_EQ(tag("HMI_Sel").toString(), QStringLiteral("b"));
}

TEST_F(Input, TextScansAndSlides)
{
    start();
    // The alnum charset drops the hyphen, the blank and the accented letter, and the rest is
    // written.
    EXPECT_TRUE(send(Hmi::UiEnter, "code", QString::fromUtf8("AB-12 cé")));
    EXPECT_EQ(tag("HMI_Text").toString(), QStringLiteral("AB12c"));
    // When no character survives the filter, the entry is refused with a reason instead of writing
    // an empty text.
    EXPECT_FALSE(send(Hmi::UiEnter, "code", QStringLiteral("---")));
    EXPECT_EQ(lastError, QStringLiteral("unsupported characters"));
    // Without a charset the control characters still go: the tab and 0x7f are removed, leaving
    // "xyz", and the limit of 2 then cuts it to "xy". Cutting first would have left only "x".
    EXPECT_EQ(Hmi::filterInputText(QStringLiteral("x\tyz\x7f"), QString(), 2), QStringLiteral("xy"));

    struct Scan
    {
        const char *table;
        QVector<QStringList> rows;
    };
    // Each table gets the same code twice. "increment" keeps one row and raises its quantity to 2,
    // "ignore" keeps the first row as it was, and "allow" adds a second row.
    const Scan scans[] = {
        {"inc", {{"A1", "2"}}},
        {"ign", {{"A1", "1"}}},
        {"all", {{"A1", "1"}, {"A1", "1"}}},
    };
    for (const Scan &s : scans) {
        EXPECT_TRUE(send(Hmi::UiEnter, s.table, QStringLiteral("A1")));
        EXPECT_TRUE(send(Hmi::UiEnter, s.table, QStringLiteral("A1")));
        EXPECT_EQ(engine.tableRows(QStringLiteral("Main"), QLatin1String(s.table)), s.rows) << s.table;
    }
    // With room for two rows, X and Y fit and Z is refused; a full table does not push out its
    // oldest row.
    EXPECT_TRUE(send(Hmi::UiEnter, "two", QStringLiteral("X")));
    EXPECT_TRUE(send(Hmi::UiEnter, "two", QStringLiteral("Y")));
    EXPECT_FALSE(send(Hmi::UiEnter, "two", QStringLiteral("Z")));
    EXPECT_EQ(lastError, QStringLiteral("table full"));
    // A maxRows of 0 does not mean unlimited: C0 to C99 are taken, 100 rows in all, and the next
    // one is refused.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(send(Hmi::UiEnter, "zero", QStringLiteral("C%1").arg(i)));
    EXPECT_FALSE(send(Hmi::UiEnter, "zero", QStringLiteral("C100")));

    // A slide past the end is fitted to the slider's own maximum of 80 and still succeeds. A nudge
    // of -1 then goes one step down to 79, and a nudge of 0 is refused.
    EXPECT_TRUE(send(Hmi::UiSlide, "slider", 500.0));
    EXPECT_DOUBLE_EQ(tag("HMI_Level").toDouble(), 80.0);
    EXPECT_TRUE(send(Hmi::UiNudge, "slider", -1));
    EXPECT_DOUBLE_EQ(tag("HMI_Level").toDouble(), 79.0);
    EXPECT_FALSE(send(Hmi::UiNudge, "slider", 0));
}

// An entry must be a number. The local screens fit it to the element and the tag; a network
// client's is stored as typed or refused with the reason, nothing of it written.
TEST_F(Input, EntriesAreNumbersAndANetworkEntryIsStoredAsTyped)
{
    start();
    // stored is the tag's value after the case, whether or not the case wrote it. A refused case
    // therefore repeats the value left by the one before, and the order of the rows matters.
    struct Case { const char *channel; QVariant value; bool written; double stored; const char *reason; };
    // The same inputs end differently by channel. Locally " 12.3456 " is trimmed and loses its
    // fraction, giving 12, and 500 is fitted to 80; from net-1 the 500 is refused with the range
    // as reason, and 12.3456 is stored with all its digits.
    const Case cases[] = {
        {"local", QStringLiteral("abc"), false, 0.0, "not a number"},
        {"local", QStringLiteral(" 12.3456 "), true, 12.0, ""},
        {"local", 500.0, true, 80.0, ""},
        {"net-1", 500.0, false, 80.0, "out of range (0 to 80)"},
        {"net-1", QStringLiteral("x"), false, 80.0, "not a number"},
        {"net-1", 12.3456, true, 12.3456, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.value.toString().toStdString());
        EXPECT_EQ(send(Hmi::UiEnter, "slider", c.value, c.channel), c.written);
        EXPECT_DOUBLE_EQ(tag("HMI_Level").toDouble(), c.stored);
        // Reasons are looked up by tag, not by the element that was used.
        EXPECT_EQ(engine.writeFailures().value(QStringLiteral("HMI_Level")), QLatin1String(c.reason));
    }
}

// The screens send press, release and then a click: the click must not turn
// the output on again.
TEST_F(Input, AClickAfterAMomentaryReleaseLeavesTheOutputOff)
{
    start();
    for (const char *channel : {"local", "net-1"}) {
        EXPECT_TRUE(send(Hmi::UiMomentary, "jog", true, channel)) << channel;
        EXPECT_TRUE(tag("HMI_Motor").toBool()) << channel;
        EXPECT_TRUE(send(Hmi::UiMomentary, "jog", false, channel)) << channel;
        // The click's own result is left unchecked; what counts is that the output stays off.
        send(Hmi::UiClick, "jog", QVariant(), channel);
        EXPECT_FALSE(tag("HMI_Motor").toBool()) << channel;
    }
    // A release on another channel, which holds nothing, changes nothing and does not swallow this
    // channel's click, which pulses the output: on, then off.
    EXPECT_FALSE(send(Hmi::UiMomentary, "jog", false, "net-1"));
    EXPECT_TRUE(click("jog"));
    EXPECT_FALSE(tag("HMI_Motor").toBool());
    // The pulse is over when click() returns, so the tag cannot show it, but the audit history
    // can. The two newest entries come newest first, and prepending puts them back in the order
    // they were written.
    QStringList writes;
    for (const Hmi::AuditRecord &r : engine.history().auditEntries(0, 0, QString(), 2))
        writes.prepend(r.action + QLatin1Char(' ') + r.target + QLatin1Char('=') + r.detail);
    EXPECT_EQ(writes, QStringList({"write HMI_Motor=true", "write HMI_Motor=false"}));
}

TEST_F(Input, MomentaryHoldsAcrossChannelsAndTheWatchdog)
{
    start();
    EXPECT_TRUE(send(Hmi::UiMomentary, "jog", true, "local"));
    EXPECT_TRUE(send(Hmi::UiMomentary, "jog", true, "net-1"));
    EXPECT_TRUE(tag("HMI_Motor").toBool());
    // Each channel has its own hold on the output. The local release succeeds, yet the motor stays
    // on until net-1, the last holder, lets go as well.
    EXPECT_TRUE(send(Hmi::UiMomentary, "jog", false, "local"));
    EXPECT_TRUE(tag("HMI_Motor").toBool());
    EXPECT_TRUE(send(Hmi::UiMomentary, "jog", false, "net-1"));
    EXPECT_FALSE(tag("HMI_Motor").toBool());

    // A hold nobody keeps alive is let go by the watchdog.
    EXPECT_TRUE(send(Hmi::UiMomentary, "jog", true, "local"));
    // A jog event without an element keeps the channel's holds alive. It succeeds only while there
    // is one, which is why the same event fails at the end of this test.
    EXPECT_TRUE(send(Hmi::UiJog, "", QVariant(), "local"));
    // The watchdog is handed the time to judge by, so the test needs no waiting: 500 ms after the
    // last sign of life the hold stands, 6000 ms after it the hold is let go.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    engine.holdWatchdog(now + 500);
    EXPECT_TRUE(tag("HMI_Motor").toBool());
    engine.holdWatchdog(now + 1000 + 5000);
    EXPECT_FALSE(tag("HMI_Motor").toBool());
    QStringList resets;
    for (const Hmi::AuditRecord &r : engine.history().auditEntries(0, 0, QString(), 0)) {
        if (r.action == QLatin1String("watchdog_reset"))
            resets.append(r.target + QLatin1Char('|') + r.detail + QLatin1Char('|') + r.channel);
    }
    // Exactly one record is expected: the two ordinary releases above leave none.
    EXPECT_EQ(resets, QStringList{QStringLiteral("HMI_Motor|timeout|local")});
    EXPECT_FALSE(send(Hmi::UiJog, "", QVariant(), "local"));
}

// However a hold ends, the momentary output goes off, on the local screens and
// a web channel alike; the ends the operator did not ask for leave a record.
TEST_F(Input, EveryEndOfAHoldTurnsTheMomentaryOutputOff)
{
    start();
    // One way for a hold to end. The function gets the channel that holds the output and must
    // leave that channel usable, since the next case presses again on it.
    struct Case
    {
        const char *name;
        std::function<void(const char *channel)> end;
        const char *record; // detail of the "watchdog_reset" record, or none
    };
    const Case cases[] = {
        {"release", [&](const char *channel) { send(Hmi::UiMomentary, "jog", false, channel); }, nullptr},
        {"a click after the release was lost",
         [&](const char *channel) {
             // The hold is still alive when the click arrives, so the click has to end it rather
             // than start a pulse of its own.
             send(Hmi::UiJog, "jog", QVariant(), channel);
             engine.click(QLatin1String(channel), QStringLiteral("Main"), QStringLiteral("jog"), true);
         },
         nullptr},
        {"the session ends",
         [&](const char *channel) {
             // A login event carries the user in the element id and the PIN in the value. The
             // logout that follows is what ends the hold.
             ASSERT_TRUE(send(Hmi::UiLogin, "op", QStringLiteral("1234"), channel));
             send(Hmi::UiLogout, "", QVariant(), channel);
         },
         "logout"},
        {"the connection drops",
         [&](const char *channel) {
             // Closing the channel ends the hold; booting it again is needed for the cases that
             // come after.
             engine.closeChannel(QLatin1String(channel));
             engine.bootChannel(QLatin1String(channel));
         },
         "disconnect"},
        {"the watchdog", [&](const char *) { engine.holdWatchdog(QDateTime::currentMSecsSinceEpoch() + 1500); },
         "timeout"},
    };
    // The newest watchdog record as "tag|detail|channel", or an empty string when there is none.
    // The history lists the newest entry first, so the first match is the latest.
    const auto lastReset = [&]() {
        for (const Hmi::AuditRecord &r : engine.history().auditEntries(0, 0, QString(), 0)) {
            if (r.action == QLatin1String("watchdog_reset"))
                return r.target + QLatin1Char('|') + r.detail + QLatin1Char('|') + r.channel;
        }
        return QString();
    };
    for (const char *channel : {"local", "net-1"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(channel) + ": " + c.name);
            // Remembered so that a case without a record can show that the newest one is still the
            // same.
            const QString before = lastReset();
            ASSERT_TRUE(send(Hmi::UiMomentary, "jog", true, channel));
            ASSERT_TRUE(tag("HMI_Motor").toBool());
            c.end(channel);
            EXPECT_FALSE(tag("HMI_Motor").toBool());
            if (c.record)
                EXPECT_EQ(lastReset(), QStringLiteral("HMI_Motor|%1|%2").arg(QLatin1String(c.record), QLatin1String(channel)));
            else
                EXPECT_EQ(lastReset(), before);
        }
    }
    // A click alone pulses the output; held on another channel it stays on.
    ASSERT_TRUE(click("jog"));
    EXPECT_FALSE(tag("HMI_Motor").toBool());
    // Here net-1 holds the output while the click comes from the local channel, so the end of the
    // pulse must not switch it off.
    ASSERT_TRUE(send(Hmi::UiMomentary, "jog", true, "net-1"));
    ASSERT_TRUE(click("jog"));
    EXPECT_TRUE(tag("HMI_Motor").toBool());
    // The end of one side's session leaves the other side's hold.
    ASSERT_TRUE(send(Hmi::UiMomentary, "jog", true, "local"));
    // Both channels hold the output now, and this ends net-1's hold only. That the local release
    // then turns the motor off shows that net-1's hold was really gone.
    send(Hmi::UiLogout, "", QVariant(), "net-1");
    EXPECT_TRUE(tag("HMI_Motor").toBool());
    send(Hmi::UiMomentary, "jog", false, "local");
    EXPECT_FALSE(tag("HMI_Motor").toBool());
}

// Every input that writes a tag marked confirm needs the operator's yes,
// whatever element makes it: unasked it writes nothing; a no is recorded.
TEST_F(Input, EveryWriteOfAConfirmTagNeedsTheOperatorsYes)
{
    // A pack of its own, loaded without start(), because here the tags and not the elements ask
    // for confirmation. Both "confirmWrite" and "confirm" mark a tag so; HMI_Free has neither and
    // serves as the counterexample.
    const QString pack = box.path(QStringLiteral("confirm-pack"));
    writePack(pack, {QStringLiteral("Main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Sp","type":"INT","kind":"internal","confirmWrite":true},)"
                              R"({"id":"HMI_Name","type":"STRING","kind":"internal","confirm":true},)"
                              R"({"id":"HMI_Mode","type":"STRING","kind":"internal","confirmWrite":true},)"
                              R"({"id":"HMI_Pump","type":"BOOL","kind":"internal","confirmWrite":true},)"
                              R"({"id":"HMI_Free","type":"INT","kind":"internal"}]})"),
               QStringLiteral(R"(screens/Main.json={"screenId":"Main","elements":[)"
                              R"({"id":"num","type":"Numeric","bindings":[{"prop":"value","var":"HMI_Sp"}]},)"
                              R"({"id":"text","type":"StringInput","bindings":[{"prop":"value","var":"HMI_Name"}]},)"
                              R"({"id":"mode","type":"ComboBox","props":{"options":"a,b,c"},"bindings":[{"prop":"value","var":"HMI_Mode"}]},)"
                              R"({"id":"slider","type":"Slider","props":{"min":0,"max":100},"bindings":[{"prop":"value","var":"HMI_Sp"}]},)"
                              R"({"id":"switch","type":"Switch","bindings":[{"prop":"active","var":"HMI_Pump"}]},)"
                              R"({"id":"plain","type":"Numeric","bindings":[{"prop":"value","var":"HMI_Free"}]}]})")});
    load(pack);
    struct Case
    {
        Hmi::UiEventType type;
        const char *element;
        QVariant value;
        const char *tag;
        QVariant written;
    };
    // The cases build on each other: index 1 selects b, so the click on the same box moves on to
    // c, and the nudge makes 71 out of the 70 from the slide. num and slider write the same tag,
    // so the rule holds for either way in.
    const Case cases[] = {
        {Hmi::UiEnter, "num", 42, "HMI_Sp", 42},
        {Hmi::UiEnter, "text", QStringLiteral("north"), "HMI_Name", QStringLiteral("north")},
        {Hmi::UiEnter, "mode", 1, "HMI_Mode", QStringLiteral("b")},
        {Hmi::UiClick, "mode", QVariant(), "HMI_Mode", QStringLiteral("c")},
        {Hmi::UiSlide, "slider", 70.0, "HMI_Sp", 70},
        {Hmi::UiNudge, "slider", 1, "HMI_Sp", 71},
        {Hmi::UiClick, "switch", QVariant(), "HMI_Pump", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(Hmi::uiEventTypeName(c.type).toStdString()) + " " + c.element);
        const QVariant before = tag(c.tag);
        // Unconfirmed, the event must fail, leave the value alone and log a warning that names the
        // tag.
        EXPECT_FALSE(send(c.type, c.element, c.value, "local", false));
        EXPECT_EQ(tag(c.tag), before);
        EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("write %1 refused: not confirmed").arg(QLatin1String(c.tag))));
        // Apart in time: the event queue takes a repeated click or slide within 50 ms for the same.
        QThread::msleep(60);
        EXPECT_TRUE(send(c.type, c.element, c.value, "local", true));
        // Compared as text, since the stored type may differ from that of the expected value.
        EXPECT_EQ(tag(c.tag).toString(), c.written.toString());
    }
    // An element whose tags need no answer takes its input unasked.
    EXPECT_TRUE(send(Hmi::UiEnter, "plain", 5, "local", false));
    EXPECT_EQ(tag("HMI_Free").toInt(), 5);

    // The screens ask before these elements' inputs.
    QStringList asking;
    // No element in this pack sets confirm in its own props, so the flag in the snapshot comes
    // from the tags they are bound to. "plain" is therefore not in the list, and the others follow
    // in screen order.
    for (const QVariant &v : engine.buildViewSnapshot(QStringLiteral("local"), 1).screen.value(QStringLiteral("elements")).toList()) {
        const QVariantMap e = v.toMap();
        if (e.value(QStringLiteral("confirm")).toBool())
            asking.append(e.value(QStringLiteral("id")).toString());
    }
    EXPECT_EQ(asking, QStringList({"num", "text", "mode", "slider", "switch"}));

    // A no writes nothing and is recorded as declined, with the kind of input only.
    const QVariant before = tag("HMI_Sp");
    // The event succeeds because recording the refusal is all it has to do; its value names the
    // kind of input, not what was typed.
    EXPECT_TRUE(send(Hmi::UiDeclined, "num", QStringLiteral("enter")));
    EXPECT_EQ(tag("HMI_Sp"), before);
    const QVector<Hmi::AuditRecord> last = engine.history().auditEntries(0, 0, QString(), 1);
    // Asserted before the entry is read, because at(0) on an empty list would abort the whole test
    // program.
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last.at(0).action + QLatin1Char('|') + last.at(0).target + QLatin1Char('|') + last.at(0).detail,
              QStringLiteral("declined|num|enter"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("declined enter of num on Main")));
}
