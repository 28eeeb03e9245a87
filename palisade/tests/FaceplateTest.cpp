/*
 * Checks how the engine composes a screen's elements from its template, its own elements and its
 * faceplate instances, and which packs its load checks refuse. Each test builds screen files as
 * JSON text, load() writes them as a pack and starts a data thread on it, and element lists are
 * then fetched on the engine's thread and compared on the test's. The ids carry the origin of an
 * element: "tpl/" for the template, "fp/" and the instance's id for a faceplate.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>

#include <functional>
#include <gtest/gtest.h>

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// Keeps the data thread alive for as long as the test uses the engine. onEngine() needs load() to
// have run, as there is no engine to call before that.
struct Loaded
{
    Hmi::DataThread thread;
    bool ok = false;
    QString error;

    Hmi::Engine *engine() { return thread.engine(); }
    void onEngine(const std::function<void()> &call)
    {
        // Waits for the call, so lambdas may write to the test's locals by reference. From the
        // engine's own thread it would deadlock.
        QMetaObject::invokeMethod(thread.engine(), call, Qt::BlockingQueuedConnection);
    }
};

void load(Loaded &loaded, const QString &folder, const QStringList &ids, const QStringList &files)
{
    writePack(folder, ids, files);
    Hmi::RuntimeConfig config;
    // The spaces are deliberate: the id must be trimmed to match the screen "frame". It is set for
    // every pack here, also for those that have no such screen.
    config.templateScreenId = QStringLiteral(" frame ");
    loaded.ok = loaded.thread.start(config, folder, builtinRes(), &loaded.error);
}

// Keeps the order of the elements, so comparing ids checks the drawing order as well as the
// content.
QStringList idsOf(const QVector<Hmi::Element> &elements)
{
    QStringList ids;
    for (const Hmi::Element &e : elements)
        ids.append(e.id);
    return ids;
}

// Put in both the template and a page, so that two elements with one id and one z meet in a
// composed list.
const QString kClock = QStringLiteral("{\"id\":\"clock\",\"type\":\"Label\",\"z\":0}");

} // namespace

TEST(Faceplates, TemplatesAndComposedLists)
{
    LogSandbox box;
    Loaded loaded;
    // The third argument of screenFile is the screen's template choice: empty takes the default,
    // while "-", "none" and "self" in any case shown take none. The pump faceplate holds an
    // instance of itself, which must not expand without end.
    load(loaded, box.path(QStringLiteral("pack")),
         {"frame", "other", "dash", "none1", "none2", "none3", "self", "onpage", "bare", "pump"},
         {screenFile("frame", "template", "", kClock + ",{\"id\":\"inst\",\"type\":\"Faceplate\",\"z\":0,"
                                                     "\"props\":{\"faceplateId\":\"pump\"}}"),
          screenFile("other", "page", "", "{\"id\":\"o\",\"type\":\"Label\"}"),
          screenFile("dash", "page", "", "{\"id\":\"top\",\"type\":\"Label\",\"z\":5}," + kClock),
          screenFile("none1", "page", "-", ""), screenFile("none2", "page", "none", ""),
          screenFile("none3", "page", "NONE", ""), screenFile("self", "page", "SELF", ""),
          screenFile("onpage", "page", "other", ""), screenFile("bare", "page", "", ""),
          screenFile("pump", "faceplate", "",
                     "{\"id\":\"motor\",\"type\":\"Label\",\"x\":10,\"y\":5,\"w\":30,\"h\":20,\"z\":1,"
                     "\"bindings\":[{\"prop\":\"text\",\"var\":\"$tag$\"}]},"
                     "{\"id\":\"inner\",\"type\":\"Faceplate\",\"x\":1,\"props\":{\"faceplateId\":\"pump\"}}")});
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    Hmi::Engine *engine = loaded.engine();

    struct Case
    {
        const char *screen;
        QStringList ids;
    };
    // The default template (configured, trimmed) is drawn under pages; its z 0 elements come before the
    // page's, the page's z 5 element after both.
    const Case cases[] = {
        {"dash", {"tpl/clock", "tpl/inst", "clock", "top"}},
        {"bare", {"tpl/clock", "tpl/inst"}},
        {"none1", {}},
        {"none2", {}},
        {"none3", {}},
        {"self", {}},
        {"onpage", {}},
        {"frame", {"clock", "fp/inst/inner", "fp/inst/motor"}},
    };
    // "onpage" names a page as its template and gets neither that page's element nor the default
    // template. Under a page the template's instance stays one element, "tpl/inst"; asked for as a
    // screen itself, "frame" has it expanded one level, with the nested "inner" left as it is.
    // There "inner", which gives no z, precedes "motor" at z 1 although the file lists it later.
    for (const Case &c : cases) {
        QStringList ids;
        loaded.onEngine([&]() { ids = idsOf(engine->effectiveElements(QLatin1String(c.screen))); });
        EXPECT_EQ(ids, c.ids) << c.screen;
    }

    Hmi::Element found;
    bool hit = false;
    // The template's clock comes first in the list of "dash", yet the page's own element wins the
    // lookup.
    loaded.onEngine([&]() { hit = engine->findElement(QStringLiteral("dash"), QStringLiteral("clock"), &found); });
    EXPECT_TRUE(hit);
    EXPECT_EQ(found.id, QStringLiteral("clock"));
    // "bare" has no clock of its own, so the plain id falls back to the template's element, which
    // is returned under its prefixed id.
    loaded.onEngine([&]() { hit = engine->findElement(QStringLiteral("bare"), QStringLiteral("clock"), &found); });
    EXPECT_TRUE(hit);
    EXPECT_EQ(found.id, QStringLiteral("tpl/clock"));
    loaded.onEngine([&]() { hit = engine->findElement(QStringLiteral("bare"), QStringLiteral("nothing"), &found); });
    EXPECT_FALSE(hit);
}

TEST(Faceplates, InstancesMoveAndSubstitute)
{
    LogSandbox box;
    Loaded loaded;
    // The page opts out of the template with "-", so the composed list holds only what the
    // faceplate instance brings.
    load(loaded, box.path(QStringLiteral("pack")), {"main", "motorfp"},
         {screenFile("main", "page", "-",
                     "{\"id\":\"pump1\",\"type\":\"Faceplate\",\"x\":100,\"y\":50,\"z\":2,"
                     "\"props\":{\"faceplateId\":\"motorfp\"},\"params\":{\"tag\":\"Pump1Speed\"}}"),
          screenFile("motorfp", "faceplate", "",
                     "{\"id\":\"motor\",\"type\":\"Label\",\"x\":10,\"y\":5,\"w\":30,\"h\":20,\"z\":1,"
                     "\"bindings\":[{\"prop\":\"text\",\"var\":\"$tag$\"}]}"),
          QStringLiteral("alarms.json={\"alarms\":[{\"id\":\"a1\",\"var\":\"Hot\"}]}"),
          QStringLiteral("tags.json={\"tags\":[{\"id\":\"Level\",\"type\":\"INT\",\"qualityVar\":\"LevelOk\"}]}")});
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    Hmi::Engine *engine = loaded.engine();
    QVector<Hmi::Element> elements;
    QString ref;
    loaded.onEngine([&]() {
        elements = engine->effectiveElements(QStringLiteral("main"));
        // A plain screen id comes back unchanged, even with a second argument that lies inside a
        // faceplate instance.
        ref = engine->resolveScreenRef(QStringLiteral("motorfp"), QStringLiteral("fp/pump1/main"));
    });
    // The instance is replaced by the faceplate's content and is not listed itself.
    ASSERT_EQ(elements.size(), 1);
    const Hmi::Element &motor = elements.first();
    EXPECT_EQ(motor.id, QStringLiteral("fp/pump1/motor"));
    // Position and z are added to the instance's: x 100 + 10 = 110, y 50 + 5 = 55, z 2 + 1 = 3.
    // Width and height stay the faceplate's own.
    EXPECT_EQ(QList<int>({motor.x, motor.y, motor.z, motor.w, motor.h}), QList<int>({110, 55, 3, 30, 20}));
    ASSERT_EQ(motor.bindings.size(), 1);
    // The instance's "tag" parameter has replaced $tag$ in the binding.
    EXPECT_EQ(motor.bindings.first().var, QStringLiteral("Pump1Speed"));
    EXPECT_EQ(ref, QStringLiteral("motorfp"));

    // Every tag referred to anywhere has a bus entry: bindings of the composed page, the faceplate's own
    // unsubstituted ones, alarm variables false and quality variables true.
    QVariant pump, hot, levelOk;
    QStringList ids;
    loaded.onEngine([&]() {
        pump = engine->tagBus().value(QStringLiteral("Pump1Speed")).value;
        hot = engine->tagBus().value(QStringLiteral("Hot")).value;
        levelOk = engine->tagBus().value(QStringLiteral("LevelOk")).value;
        ids = engine->tagBus().ids();
    });
    // No tags.json entry declares Pump1Speed; the substituted binding alone gives it a place on
    // the bus, with 0 as its first value.
    EXPECT_EQ(pump, QVariant(0));
    EXPECT_EQ(hot, QVariant(false));
    EXPECT_EQ(levelOk, QVariant(true));
    EXPECT_TRUE(ids.contains(QStringLiteral("$tag$")));
}

// Each pack either breaks one rule or shows where a rule stops. The same endless script is refused
// on a page and accepted on a template, whereas removed commands are refused on both.
TEST(Faceplates, LoadChecksTable)
{
    struct Case
    {
        const char *name;
        QStringList ids;
        QStringList files;
        // A part of the expected message, or an empty string for a pack that must load.
        const char *error;
    };
    // The first case uses $tag$ in the faceplate while the instance passes no parameters. The "
    // hide " command has spaces around it and must still be recognised. "SCR-" alone accepts
    // whichever code the script analysis reports.
    const Case cases[] = {
        {"missing parameter",
         {"main", "fp"},
         {screenFile("main", "page", "",
                     "{\"id\":\"inst\",\"type\":\"Faceplate\",\"props\":{\"faceplateId\":\"fp\"},\"params\":{}}"),
          screenFile("fp", "faceplate", "", "{\"id\":\"m\",\"type\":\"Label\",\"bindings\":[{\"prop\":\"text\",\"var\":\"$tag$\"}]}")},
         "SCR-080"},
        {"removed command on a page",
         {"main"},
         {screenFile("main", "page", "", "{\"id\":\"b\",\"type\":\"Button\",\"actions\":[{\"event\":\"click\",\"cmd\":\" hide \"}]}")},
         "SCR-030"},
        {"removed command on a template",
         {"main", "frame"},
         {screenFile("main", "page", "", ""),
          screenFile("frame", "template", "", "{\"id\":\"b\",\"type\":\"Button\",\"actions\":[{\"cmd\":\"disable\"}]}")},
         "SCR-030"},
        {"script action on a template is not analysed",
         {"main", "frame"},
         {screenFile("main", "page", "", ""),
          screenFile("frame", "template", "", "{\"id\":\"b\",\"type\":\"Button\",\"actions\":[{\"cmd\":\"script\",\"value\":\"while(1){}\"}]}")},
         ""},
        {"script action on a page is analysed",
         {"main"},
         {screenFile("main", "page", "", "{\"id\":\"b\",\"type\":\"Button\",\"actions\":[{\"cmd\":\"script\",\"value\":\"while(1){}\"}]}")},
         "SCR-"},
    };
    for (const Case &c : cases) {
        // A new sandbox and a new thread for each case, so no pack or engine state carries over.
        // The thread holder is declared second and therefore goes first, while its pack folder
        // still exists.
        LogSandbox box;
        Loaded loaded;
        load(loaded, box.path(QStringLiteral("pack")), c.ids, c.files);
        // An empty text is contained in every message, so this case needs its own branch that
        // demands a successful load.
        if (*c.error == '\0') {
            EXPECT_TRUE(loaded.ok) << c.name << ": " << loaded.error.toStdString();
        } else {
            EXPECT_FALSE(loaded.ok) << c.name;
            EXPECT_TRUE(loaded.error.contains(QLatin1String(c.error))) << c.name << ": " << loaded.error.toStdString();
        }
    }
}
