#include "TestJson.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <tavrel/editor/HmiPreviewSession.h>
#include <tavrel/store/HmiProjectStore.h>

#include <hmi-schema/script/ScriptLibrary.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <cfloat>
#include <cmath>

namespace {

// A session over an in-memory project; screens and tags come as JSON text.
struct SessionFixture
{
    explicit SessionFixture(const char *tags = "[]")
    {
        hmiTestContent(store).tags = hmiTagsFromJson(jsonValue(tags));
    }

    void addScreen(const char *json)
    {
        const HmiDocument doc = HmiDocument::fromJson(jsonObject(json));
        hmiTestContent(store).documents.insert(doc.screenId, doc);
    }

    // A page with one element "e" carrying the given actions.
    void addButtonScreen(const char *screenId, const char *actions)
    {
        addScreen(QStringLiteral(R"({"screenId":"%1","elements":[{"id":"e","type":"Button","actions":%2}]})")
                      .arg(QLatin1String(screenId), QLatin1String(actions))
                      .toUtf8()
                      .constData());
    }

    void begin(const QString &screen)
    {
        session.setStore(&store);
        ASSERT_TRUE(session.start(screen));
        changed.clear();
        failures.clear();
    }

    HmiProjectStore store;
    HmiPreviewSession session;
    QSignalSpy changed{&session, &HmiPreviewSession::valuesChanged};
    QSignalSpy failures{&session, &HmiPreviewSession::scriptFailed};
    QSignalSpy navigated{&session, &HmiPreviewSession::navigateRequested};
};

QString lastFailure(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

} // namespace

TEST(PreviewSession, ValuesAndAccessRules)
{
    SessionFixture f(R"([{"id":"B","type":"BOOL"},
        {"id":"I","type":"INT","min":0,"max":100},
        {"id":"D","type":"DINT","min":-10,"max":10},
        {"id":"R1","type":"REAL","min":5,"max":5},
        {"id":"L","type":"int","min":0,"max":100},
        {"id":"S","type":"STRING"},
        {"id":"RD","type":"INT","rw":"R"},
        {"id":"SO","type":"INT","scriptAccess":"RO"},
        {"id":"N","type":"INT","scriptAccess":"deny"},
        {"id":"V","type":"INT","init":7}])");
    f.addScreen(R"({"screenId":"main"})");
    f.begin("main");
    EXPECT_EQ(f.session.value("B"), "false");
    EXPECT_EQ(f.session.value("S"), "");
    EXPECT_EQ(f.session.value("V"), "7");
    EXPECT_TRUE(f.session.value("unknown").isNull());

    PreviewScriptHost scripts(&f.session);
    const struct
    {
        const char *var;
        QVariant value; // a text is an operator write, anything else a script write
        const char *stored;
    } writes[] = {
        {"B", "ON", "true"},
        {"B", "0", "false"},
        {"B", 2.0, "true"}, // a number that is not 0
        {"I", "250.7", "100"},
        {"I", "12.5", "13"},
        {"D", "-2.5", "-2"},      // a half to the next whole number up, as the panel holds it
        {"R1", "250.7", "5"},     // min equal to max: every value held at it, as on the panel
        {"L", "250.7", "250.7"},  // "int" in lower case is not a numeric type
        {"L", "12.5", "12.5"},
        {"S", "5.0", "5.0"},
        {"RD", "5", "0"},        // read-only: the operator write is dropped
        {"RD", 6.0, "6"},        // ... a script write is not
        {"SO", 7.0, "0"},        // script read-only: the script write is dropped
        {"SO", "8", "8"},        // ... an operator write is not
        {"N", 9.0, "0"},         // denied to scripts
        {"free", "abc", "abc"},  // ids that are no tags are kept too
        {"free2", "5.0", "5"},
    };
    for (const auto &w : writes) {
        if (w.value.userType() == QMetaType::QString)
            f.session.writeValue(w.var, w.value.toString());
        else
            scripts.writeTag(w.var, w.value);
        EXPECT_EQ(f.session.value(w.var), w.stored) << w.var << " " << w.value.toString().toStdString();
    }

    // The same value twice notifies once; an empty variable writes nothing.
    f.changed.clear();
    f.session.setValue("I", "50");
    f.session.setValue("I", "50");
    f.session.writeValue("", "1");
    EXPECT_EQ(f.changed.count(), 1);

    // Written values survive seeding; a tag added later gets its start value.
    hmiTestContent(f.store).tags.append(hmiTagsFromJson(jsonValue(R"([{"id":"New","type":"REAL"}])")));
    f.session.seedTags();
    EXPECT_EQ(f.session.value("I"), "50");
    EXPECT_EQ(f.session.value("New"), "0");

    // Script reads: texts and wide or denied tags read as neutral values.
    hmiTestContent(f.store).tags.append(hmiTagsFromJson(jsonValue(
        R"([{"id":"W","type":"LINT"},{"id":"DB","type":"BOOL","scriptAccess":"deny"},{"id":"OB","type":"BOOL"}])")));
    f.session.writeValue("W", "12");
    f.session.writeValue("DB", "1");
    f.session.writeValue("OB", "on");
    f.session.writeValue("S", "42");
    const struct
    {
        const char *tag;
        QVariant read;
    } reads[] = {{"S", 0.0}, {"W", 0.0}, {"DB", false}, {"OB", true}, {"I", 50.0}, {"free", 0.0}, {"none", 0.0}};
    for (const auto &r : reads) {
        const QVariant v = scripts.readTag(r.tag);
        EXPECT_EQ(v.userType(), r.read.userType()) << r.tag;
        EXPECT_EQ(v, r.read) << r.tag;
    }
    // toggle and add keep to their types.
    scripts.toggleTag("I");
    scripts.toggleTag("OB");
    scripts.addTag("S", 1);
    scripts.addTag("I", 2.4);
    EXPECT_EQ(f.session.value("I"), "52");
    EXPECT_EQ(f.session.value("OB"), "false");
    EXPECT_EQ(f.session.value("S"), "42");

    PreviewScriptHost detached(nullptr);
    EXPECT_EQ(detached.readTag("I"), QVariant(0.0));
    detached.writeTag("I", 1.0);
    EXPECT_EQ(f.session.value("I"), "52");
}

TEST(PreviewSession, PressesBatchNotifications)
{
    SessionFixture f(R"([{"id":"M1"},{"id":"M2"},{"id":"M3"},{"id":"I","type":"INT"}])");
    f.addButtonScreen("main", R"([{"event":"press","cmd":"momentary","var":"M1"},
        {"event":"press","cmd":"momentary","var":"M2"},{"event":"press","cmd":"momentary","var":"M3"},
        {"event":"press","cmd":"add","var":"I"}])");
    f.begin("main");
    EXPECT_TRUE(f.session.press("e"));
    EXPECT_EQ(f.changed.count(), 1);
    EXPECT_EQ(f.session.value("M3"), "true");
    EXPECT_EQ(f.session.value("I"), "1");
    EXPECT_TRUE(f.session.release("e"));
    EXPECT_EQ(f.changed.count(), 2);
    EXPECT_EQ(f.session.value("M1"), "false");
    EXPECT_FALSE(f.session.press("nope"));
    EXPECT_FALSE(f.session.click(""));

    // The preview user is announced at once, also inside a batch.
    f.session.setCurrentUserId("  op ");
    EXPECT_EQ(f.session.userId(), "op");
    EXPECT_TRUE(f.session.loggedIn());
    EXPECT_EQ(f.changed.count(), 3);
    f.session.setCurrentUserId("op");
    EXPECT_EQ(f.changed.count(), 3);
}

TEST(PreviewSession, NavigationHistoryPopupsAndNesting)
{
    SessionFixture f(R"([{"id":"I","type":"INT","min":0,"max":1000}])");
    for (const char *page : {"A", "B", "C"})
        f.addScreen(QStringLiteral(R"({"screenId":"%1"})").arg(page).toUtf8().constData());
    f.addScreen(R"({"screenId":"P","kind":"popup"})");
    f.addScreen(R"({"screenId":"T","kind":"template"})");
    f.addScreen(R"({"screenId":"F","kind":"faceplate"})");
    f.begin("A");
    EXPECT_FALSE(f.session.prev());
    EXPECT_TRUE(f.session.goTo("B"));
    EXPECT_TRUE(f.session.goTo("C"));
    EXPECT_TRUE(f.session.prev());
    EXPECT_EQ(f.session.currentScreenId(), "B");
    EXPECT_TRUE(f.session.prev());
    EXPECT_EQ(f.session.currentScreenId(), "A");
    EXPECT_FALSE(f.session.prev());
    for (const char *refused : {"T", "F", "missing", ""})
        EXPECT_FALSE(f.session.goTo(refused)) << refused;

    // goTo of a popup opens it; goTo of the current screen then only closes it.
    QSignalSpy closed(&f.session, &HmiPreviewSession::popupClosed);
    f.navigated.clear();
    EXPECT_TRUE(f.session.goTo("P"));
    EXPECT_EQ(f.session.popupScreenId(), "P");
    EXPECT_TRUE(f.session.goTo("A"));
    EXPECT_EQ(f.session.popupScreenId(), "");
    EXPECT_EQ(f.session.currentScreenId(), "A");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(f.navigated.count(), 0);
    EXPECT_FALSE(f.session.closePopup());

    // Five navigations chained through onOpen scripts: four run, the fifth is refused.
    for (int i = 1; i <= 5; ++i) {
        const QString next = i < 5 ? QStringLiteral(R"([{"id":"s","event":"onOpen","source":"hmi.goto('N%1');"}])").arg(i + 1)
                                   : QStringLiteral("[]");
        f.addScreen(QStringLiteral(R"({"screenId":"N%1","scripts":%2})").arg(i).arg(next).toUtf8().constData());
    }
    f.navigated.clear();
    EXPECT_TRUE(f.session.goTo("N1"));
    EXPECT_EQ(f.session.currentScreenId(), "N4");
    // Only the screen left on display is announced.
    ASSERT_EQ(f.navigated.count(), 1);
    EXPECT_EQ(f.navigated.at(0).at(0).toString(), "N4");
    EXPECT_EQ(f.session.value("I"), "0");

    // Scripts that navigate, write and navigate back end at the nesting bound.
    f.addScreen(R"({"screenId":"X","scripts":[{"id":"s","event":"onOpen",
        "source":"hmi.write('I', hmi.read('I') + 1); hmi.goto('Y');"}]})");
    f.addScreen(R"({"screenId":"Y","scripts":[{"id":"s","event":"onOpen",
        "source":"hmi.write('I', hmi.read('I') + 1); hmi.goto('X');"}]})");
    f.addScreen(R"({"screenId":"Q","kind":"popup","scripts":[{"id":"s","event":"onOpen","source":"hmi.goto('Q');"}]})");
    f.failures.clear();
    EXPECT_TRUE(f.session.goTo("X"));
    EXPECT_EQ(f.session.value("I"), "4");
    QSignalSpy opened(&f.session, &HmiPreviewSession::popupOpened);
    EXPECT_TRUE(f.session.openPopup("Q"));
    EXPECT_EQ(opened.count(), 4);
    EXPECT_EQ(f.failures.count(), 0);

    // A queued empty answer is a cancelled prompt, once; then the handler answers.
    f.session.setQueuedPrompt("");
    EXPECT_TRUE(f.session.promptInput("7", false).isNull());
    EXPECT_EQ(f.session.promptInput("7", false), "7");
    f.session.setPromptHandler([](const QString &current, bool password) {
        return current + (password ? "*" : "+");
    });
    f.session.setQueuedPrompt("42");
    EXPECT_EQ(f.session.promptInput("7", true), "42");
    EXPECT_EQ(f.session.promptInput("7", true), "7*");

    f.session.stop();
    EXPECT_FALSE(f.session.running());
    EXPECT_EQ(f.session.popupScreenId(), "");
}

TEST(PreviewSession, ActionsAndScripts)
{
    QString wideWrites;
    QString wideTags;
    for (int i = 1; i <= 33; ++i) {
        wideWrites += QStringLiteral("hmi.write('W%1', %1); ").arg(i);
        wideTags += QStringLiteral(R"(,{"id":"W%1","type":"INT"})").arg(i);
    }
    const QByteArray tags = QStringLiteral(R"([{"id":"A","type":"INT","min":0,"max":100},{"id":"Run","type":"BOOL"},
        {"id":"R","type":"REAL","decimals":1}%1])").arg(wideTags).toUtf8();
    SessionFixture f(tags.constData());
    f.addScreen(R"({"screenId":"other"})");
    f.addScreen(R"({"screenId":"main","scripts":[{"id":"bad","event":"onOpen","source":"x = 1"}]})");
    hmiTestContent(f.store).scripts = Hmi::scriptLibsFromJson(jsonValue(R"([{"id":"lib2","source":"hmi.write('A', 9);"}])"));

    const struct
    {
        const char *name;
        const char *actions;
        const char *event;
        bool result;
        const char *var;
        const char *value;
        const char *failure;
    } cases[] = {
        {"empty event means click", R"([{"cmd":"write","var":"A","value":5}])", "click", true, "A", "5", ""},
        {"event names are case-sensitive", R"([{"event":"Click","cmd":"write","var":"A","value":5}])", "click",
         false, "A", "0", ""},
        {"momentary on press is not in the list", R"([{"event":"press","cmd":"momentary","var":"Run"}])", "press",
         false, "Run", "false", ""},
        {"momentary on click writes true", R"([{"cmd":"momentary","var":"Run"}])", "click", true, "Run", "true", ""},
        {"a known screen stops the list",
         R"([{"cmd":"gotoScreen","screenId":"other"},{"cmd":"write","var":"A","value":5}])", "click", true, "A",
         "0", ""},
        {"an unknown screen does not",
         R"([{"cmd":"gotoScreen","screenId":"gone"},{"cmd":"write","var":"A","value":5}])", "click", true, "A",
         "5", ""},
        {"add steps by one", R"([{"cmd":"add","var":"R","value":null}])", "click", true, "R", "1", ""},
        {"add by a number text", R"([{"cmd":"add","var":"R","value":"2.5"}])", "click", true, "R", "2.5", ""},
        {"add by a word", R"([{"cmd":"add","var":"R","value":"abc"}])", "click", true, "R", "0", ""},
        {"sub", R"([{"cmd":"sub","var":"R","value":3}])", "click", true, "R", "-3", ""},
        {"toggle in onOpen is refused", R"([{"event":"onOpen","cmd":"toggle","var":"Run"}])", "onOpen", false,
         "Run", "false", ""},
        {"write in onOpen runs", R"([{"event":"onOpen","cmd":"write","var":"Run","value":"true"}])", "onOpen", true,
         "Run", "true", ""},
        {"unknown command", R"([{"cmd":"hide","var":"A"}])", "click", false, "A", "0", ""},
        {"unknown library id", R"([{"cmd":"script","scriptId":"lib1","value":"hmi.write('A', 1);"}])", "click",
         false, "A", "0", "SCR-092 unknown script library id"},
        {"library script", R"([{"cmd":"script","scriptId":"lib2"}])", "click", true, "A", "9", ""},
        {"inline script", R"([{"cmd":"script","value":"hmi.write('A', 1 + 2);"}])", "click", true, "A", "3", ""},
        {"not the script language", R"([{"cmd":"script","value":"x = 1"}])", "click", false, "A", "0",
         "script rejected (need JS subset)"},
        {"analysis failure", R"([{"cmd":"script","value":"hmi.write('Nope', 1);"}])", "click", false, "A", "0",
         "SCR-090"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.addButtonScreen("main", c.actions);
        hmiTestContent(f.store).documents["main"].scripts.clear();
        f.session.stop();
        f.session.setStore(&f.store);
        for (const char *var : {"A", "R", "Run"})
            f.session.setValue(var, "0");
        f.begin("main");
        if (QLatin1String(c.event) == QLatin1String("click")) {
            EXPECT_EQ(f.session.click("e"), c.result);
        } else {
            // Other events reach the list through the host's runEvent, which gives no result.
            f.session.select("e");
            f.session.runEvent(c.event, false);
        }
        EXPECT_EQ(f.session.value(c.var), c.value);
        if (*c.failure) {
            EXPECT_TRUE(f.session.lastScriptError().contains(QLatin1String(c.failure)))
                << f.session.lastScriptError().toStdString();
            EXPECT_EQ(f.failures.count(), 1);
        } else {
            EXPECT_EQ(f.failures.count(), 0) << lastFailure(f.failures).toStdString();
        }
    }

    // A screen script that is not the script language fails and the screen still opens.
    f.session.stop();
    hmiTestContent(f.store).documents["main"].scripts = {HmiScript{"bad", "onOpen", "x = 1", QString()}};
    f.failures.clear();
    EXPECT_TRUE(f.session.start("main"));
    EXPECT_EQ(lastFailure(f.failures), "script rejected (need JS subset)");

    // 33 writes: the write limit stops the run after the first 32.
    hmiTestContent(f.store).documents["main"].scripts.clear();
    f.addButtonScreen("other", QStringLiteral(R"([{"cmd":"script","value":"%1"}])").arg(wideWrites).toUtf8().constData());
    f.begin("other");
    EXPECT_FALSE(f.session.click("e"));
    EXPECT_TRUE(lastFailure(f.failures).contains(QLatin1String("SCR-020 write count exceeds limit")))
        << lastFailure(f.failures).toStdString();
    EXPECT_EQ(f.session.value("W32"), "32");
    EXPECT_EQ(f.session.value("W33"), "0");
}

// The preview's save of a recipe writes each value as its tag takes it: a STRING's "007" stays a text, an INT's and a
// BOOL's become a number and a bool, as the panel's own save writes them.
TEST(PreviewSession, ARecipeSavedInThePreviewWritesEachValueAsItsTagTakesIt)
{
    SessionFixture f(R"([{"id":"I","type":"INT"},{"id":"S","type":"STRING"},{"id":"B","type":"BOOL"}])");
    f.addScreen(R"({"screenId":"main"})");
    hmiTestContent(f.store).recipes = hmiRecipesFromJson(jsonValue(
        R"([{"id":"R","params":[{"var":"I","value":"1"},{"var":"S","value":"x"},{"var":"B","value":"false"}]}])"));
    f.begin("main");
    f.session.writeValue("I", "42");
    f.session.writeValue("S", "007");
    f.session.writeValue("B", "true");
    f.session.saveRecipe("R");
    EXPECT_EQ(lastFailure(f.failures), QString());
    EXPECT_EQ(compact(hmiRecipesToJson(f.store.recipes())),
              R"([{"id":"R","name":"R","params":[{"value":42,"var":"I"},{"value":"007","var":"S"},)"
              R"({"value":true,"var":"B"}]}])");
}

namespace {

// The panel's local write of a number into an INT, DINT or REAL tag, written apart from both sides' code: not a
// number as 0, raised to the minimum, then lowered to the maximum, held within the type, a whole type's value to the
// nearest whole number and a REAL's to its decimals, halves going up.
double panelHolds(const QString &type, const QJsonObject &tag, double x)
{
    if (std::isnan(x))
        x = 0;
    if (tag.contains("min") && x < tag.value("min").toDouble())
        x = tag.value("min").toDouble();
    if (tag.contains("max") && x > tag.value("max").toDouble())
        x = tag.value("max").toDouble();
    const double highest = type == "INT" ? 32767 : type == "DINT" ? 2147483647.0 : double(FLT_MAX);
    const double lowest = type == "INT" ? -32768 : type == "DINT" ? -2147483648.0 : -double(FLT_MAX);
    x = x > highest ? highest : x < lowest ? lowest : x;
    const double scale = type == "REAL" ? std::pow(10.0, tag.value("decimals").toInt()) : 1;
    return std::floor(x * scale + 0.5) / scale;
}

quint32 seedFrom(const char *name, quint32 fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toUInt();
}

} // namespace

// Tags as tags.json holds them, their limits drawn often the wrong way round or equal (as another designer or a hand
// may leave them): every operator and script write in the preview shows the value the panel would hold.
// Fixed seeds; PREVIEW_LIMITS_FIRST_SEED and PREVIEW_LIMITS_SEEDS run others by hand.
TEST(PreviewSession, AWriteToATagWithLimitsCrossedOrNotShowsWhatThePanelHolds)
{
    const double limits[] = {-40000, -10, -2.5, 0, 5, 50, 60, 99.5, 1e10};
    const double values[] = {-1e12, -40001, -10, -2.5, -0.5, 0, 0.5, 4.4, 5, 55, 60, 99.5, 0.125, 3.14159, 1e10, 1e40};
    const char *texts[] = {"nan", "abc", "", "1e3", "-0.5", "  7  "};
    const QString types[] = {"INT", "DINT", "REAL"};
    const quint32 first = seedFrom("PREVIEW_LIMITS_FIRST_SEED", 1);
    const quint32 seeds = seedFrom("PREVIEW_LIMITS_SEEDS", 3);
    for (quint32 seed = first; seed < first + seeds; ++seed) {
        QRandomGenerator random(seed);
        QJsonArray tags;
        for (int i = 0; i < 150; ++i) {
            QJsonObject tag{{"id", QStringLiteral("T%1").arg(i)}, {"type", types[random.bounded(3)]}};
            if (random.bounded(5) != 0)
                tag.insert("min", limits[random.bounded(int(std::size(limits)))]);
            if (random.bounded(5) != 0)
                tag.insert("max", limits[random.bounded(int(std::size(limits)))]);
            if (random.bounded(2) != 0)
                tag.insert("decimals", int(random.bounded(4)));
            tags.append(tag);
        }
        SessionFixture f(QJsonDocument(tags).toJson().constData());
        f.addScreen(R"({"screenId":"main"})");
        f.begin("main");
        PreviewScriptHost scripts(&f.session);
        int crossed = 0;
        for (const QJsonValue &entry : qAsConst(tags)) {
            const QJsonObject tag = entry.toObject();
            const QString id = tag.value("id").toString();
            const QString type = tag.value("type").toString();
            crossed += tag.contains("min") && tag.contains("max")
                       && tag.value("min").toDouble() >= tag.value("max").toDouble();
            for (int draw = 0; draw < 4; ++draw) {
                const bool operatorWrite = random.bounded(2) == 0;
                QString text;
                double number = 0;
                if (operatorWrite && random.bounded(3) == 0) {
                    text = QLatin1String(texts[random.bounded(int(std::size(texts)))]);
                    bool ok = false;
                    number = text.toDouble(&ok);
                    number = ok || text.trimmed() == "nan" ? number : 0;
                } else {
                    number = values[random.bounded(int(std::size(values)))];
                    text = QString::number(number, 'g', 17);
                }
                if (operatorWrite)
                    f.session.writeValue(id, text);
                else
                    scripts.writeTag(id, number);
                EXPECT_EQ(f.session.value(id), QString::number(panelHolds(type, tag, number), 'g', 15))
                    << "seed " << seed << ": " << QJsonDocument(tag).toJson(QJsonDocument::Compact).toStdString()
                    << (operatorWrite ? " typed '" : " script ") << text.toStdString() << "'";
            }
        }
        EXPECT_GT(crossed, 20) << "the draws reach limits the wrong way round";
    }
}
