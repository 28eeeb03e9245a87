// The assistant's write of a screen applied to an HMI folder's document set
// with no window: the program runs under a core application alone.
#include <tavrel/model/HmiScreenWrite.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/store/HmiProjectStore.h>

#include "UiFontTestEnv.h"

#include <PrintQt.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <link.h>

namespace {

// Each hmiWriteScreen call below passes this root, and no expectation compares it with anything.
const QString kRoot = QStringLiteral("PLC_1/HMI");

// Text that does not parse, or whose top level is no object, comes back as an empty object with no
// failure reported. A typing slip in a payload therefore turns into a write of {}, so look at the
// literal first when a case gets an unexpected code.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Reads the pack from disk at each call, so a test may change its store and leave nothing behind
// for the next. The tests below count on "main" being the only screen the pack lists. A failed
// load is reported but does not stop the calling test.
HmiProjectStore roadStore()
{
    HmiProjectStore store;
    QString error;
    // The directory macro must expand to a string literal, as it is joined with "/road-pack" at
    // compile time.
    EXPECT_TRUE(store.loadFromFolder(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/road-pack"), &error))
        << error.toStdString();
    return store;
}

// The ids come in index order, so comparing two of these lists also catches screens that changed
// places.
QStringList listedIds(const HmiProjectStore &store)
{
    QStringList ids;
    for (const HmiScreenRef &ref : store.index().screens)
        ids.append(ref.screenId);
    return ids;
}

// A screen exists exactly when the index lists it: every stored document under an id the index
// holds in that very case, every listed screen stored, and no two listed ids equal but for case.
void expectScreensAsListed(const HmiProjectStore &store)
{
    QSet<QString> folded;
    for (const HmiScreenRef &ref : store.index().screens) {
        // Looked up before the insert, or each id would find itself. "main" and "MAIN" both fold
        // to "main", so the second of them fails here.
        EXPECT_FALSE(folded.contains(ref.screenId.toCaseFolded())) << "listed twice: " << ref.screenId.toStdString();
        folded.insert(ref.screenId.toCaseFolded());
        EXPECT_TRUE(store.documents().contains(ref.screenId)) << "listed, not stored: " << ref.screenId.toStdString();
    }
    // The loop above finds listed screens with no document; this one goes the other way and finds
    // documents with no entry. The ids are compared exactly, so a document stored as "MAIN" beside
    // an entry "main" counts as not listed.
    for (auto it = store.documents().cbegin(); it != store.documents().cend(); ++it) {
        bool listed = false;
        for (const HmiScreenRef &ref : store.index().screens)
            listed = listed || ref.screenId == it.key();
        EXPECT_TRUE(listed) << "stored, not listed: " << it.key().toStdString();
        // The id is held twice, as the key and inside the document, and the two must not drift
        // apart.
        EXPECT_EQ(it.value().screenId, it.key());
    }
}

// Takes the store by value, so the save works on a copy and the caller's store can be compared
// afterwards. The temporary folder is deleted on return: the result shows only what the load took
// into memory.
HmiProjectStore savedAndRead(HmiProjectStore store)
{
    const FastUiFontEnv fontEnv;
    QTemporaryDir folder;
    QString error;
    EXPECT_TRUE(store.saveToFolder(folder.path(), &error, true)) << error.toStdString();
    HmiProjectStore read;
    EXPECT_TRUE(read.loadFromFolder(folder.path(), &error)) << error.toStdString();
    return read;
}

// The file names of the shared objects loaded in this process.
QStringList loadedObjects()
{
    QStringList names;
    // The callback is a C function pointer, so the lambda can capture nothing and gets the list
    // through the void pointer; `names` has to outlive the call. Returning 0 goes on to the next
    // object, any other value would end the walk early. Paths are cut to the file name,
    // "/usr/lib/libX.so.5" to "libX.so.5", since the test compares bare names.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            static_cast<QStringList *>(data)->append(QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).fileName());
            return 0;
        },
        &names);
    return names;
}

} // namespace

TEST(ScreenWrite, RunsWithNoWidgetPossible)
{
    // Fatal, because the next line dereferences the instance.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    // Asked by class name, so the test needs no GUI header or library. QApplication derives from
    // QGuiApplication, so this one question rules out both.
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
}

TEST(ScreenWrite, AnUpsertOfAListedScreenIsKeptAndSaved)
{
    HmiProjectStore store = roadStore();
    ASSERT_TRUE(store.documents().contains(QStringLiteral("main")));
    // The ids and the element count are taken before the write; the checks after it show that the
    // upsert added one element and listed no further screen.
    const QStringList listed = listedIds(store);
    const int before = store.documents().value(QStringLiteral("main")).elements.size();

    const HmiScreenWriteOutcome written = hmiWriteScreen(
        &store, QStringLiteral("main"), QStringLiteral("page"),
        json(R"({"elements":[{"id":"NoteLabel","type":"Label","x":13,"y":21,"w":120,"h":30,"props":{"text":"Hi"}}]})"),
        true, kRoot);
    ASSERT_TRUE(written.ok) << written.code.toStdString() << " " << written.message.toStdString();
    EXPECT_EQ(written.data.value("created").toInt(), 1);
    EXPECT_EQ(written.data.value("screenId").toString(), QStringLiteral("main"));
    EXPECT_EQ(listedIds(store), listed);
    const HmiDocument kept = store.documents().value(QStringLiteral("main"));
    // One more than before: the upsert leaves the elements the payload does not name in place. A
    // write that replaced the list would leave a single element.
    ASSERT_EQ(kept.elements.size(), before + 1);
    const HmiElement *note = kept.elementById(QStringLiteral("NoteLabel"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->x, 16); // on the 8-pixel grid
    // The outcome hands back the document as stored, with x already at 16, not the payload as it
    // was sent.
    EXPECT_EQ(written.written.toJson(), kept.toJson());

    const HmiProjectStore read = savedAndRead(store);
    EXPECT_EQ(read.documents().value(QStringLiteral("main")).toJson(), kept.toJson());
    EXPECT_EQ(listedIds(read), listed);
}

TEST(ScreenWrite, ARefusedWriteLeavesTheStoreAsItWas)
{
    // Each row is a write to "main" with the code it must be refused with. `kind` is the argument
    // of the call, which can disagree with a "kind" inside the payload, as in the second row.
    struct Case
    {
        const char *name;
        const char *kind;
        const char *payload;
        bool upsert;
        const char *code;
    };
    const Case cases[] = {
        {"another canvas", "page", R"({"width":1234})", false, "canvas_size_locked"},
        {"a page written as a dialog", "page", R"({"kind":"popup"})", true, "kind_path_mismatch"},
        {"ids equal but for case", "page", R"({"elements":[{"id":"A","type":"Label"},{"id":"a","type":"Label"}]})",
         false, "duplicate_element_id"},
        {"a new element without type", "page", R"({"elements":[{"id":"Nope","x":8}]})", true, "missing_element_type"},
        {"another schema", "page", R"({"schemaVersion":2})", false, "unsupported_schema"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = roadStore();
        // Index, document and tags are kept as JSON from before the write, so any member that
        // reaches the JSON form is compared after the refusal, not just the one the payload aimed
        // at.
        const QJsonObject index = store.index().toJson();
        const QJsonObject main = store.documents().value(QStringLiteral("main")).toJson();
        const QJsonArray tags = hmiTagsToJson(store.tags());
        const HmiScreenWriteOutcome outcome = hmiWriteScreen(&store, QStringLiteral("main"), QLatin1String(c.kind),
                                                             json(c.payload), c.upsert, kRoot);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.code, QLatin1String(c.code));
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_EQ(store.index().toJson(), index);
        EXPECT_EQ(store.documents().value(QStringLiteral("main")).toJson(), main);
        EXPECT_EQ(hmiTagsToJson(store.tags()), tags);
        expectScreensAsListed(store);
    }
}

// An element written with its minimum not below its maximum is refused with the reason, as the panel would hold
// each entry at the maximum; one the project read so stays as read through a write of another element.
TEST(ScreenWrite, AnElementsMinimumNotBelowItsMaximumIsRefusedUnlessItWasReadSo)
{
    HmiProjectStore store = roadStore();
    HmiElement crossed;
    crossed.id = QStringLiteral("crossed");
    crossed.type = QStringLiteral("Slider");
    crossed.props = json(R"({"min":150,"max":100})");
    HmiBinding value;
    value.prop = QStringLiteral("value");
    value.var = QStringLiteral("Speed");
    crossed.bindings = {value};
    // Put straight into the store's content, since a write of this element is what the test
    // expects to be refused. It stands for an element the project was read with.
    hmiTestContent(store).documents[QStringLiteral("main")].elements.append(crossed);
    // Taken after the crossed element is in place, so a refusal must leave that element there too.
    // All the rows share one store, and the accepted row changes "main": a refused row placed
    // after it would be compared with an outdated snapshot.
    const QJsonObject main = store.documents().value(QStringLiteral("main")).toJson();
    const struct
    {
        const char *props;
        // Part of the expected message, searched for with contains; an empty text means the write
        // must be taken. 150 over 100 is crossed, 7 and 7 are refused as well because the minimum
        // must be strictly below, and 5 under 90 passes.
        const char *refusal;
    } cases[] = {
        {R"({"min":150,"max":100})", "the element s on main has its minimum 150 not below its maximum 100, so the "
                                     "panel would hold each of its values at 100."},
        {R"({"min":7,"max":7})", "the element s on main has its minimum 7 not below its maximum 7"},
        {R"({"min":5,"max":90})", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.props);
        const QString payload = QStringLiteral(R"({"elements":[{"id":"s","type":"Slider","props":%1,"bindings":[{"prop":"value","var":"Speed"}]}]})").arg(c.props);
        const HmiScreenWriteOutcome outcome =
            hmiWriteScreen(&store, QStringLiteral("main"), QLatin1String("page"), json(payload.toUtf8().constData()),
                           true, kRoot);
        EXPECT_EQ(outcome.ok, !*c.refusal) << outcome.code.toStdString() << " " << outcome.message.toStdString();
        if (*c.refusal) {
            EXPECT_TRUE(outcome.message.contains(QLatin1String(c.refusal))) << outcome.message.toStdString();
            EXPECT_EQ(store.documents().value(QStringLiteral("main")).toJson(), main);
        }
    }
    // By now the last row has written "s" to the same screen, and the crossed element still has
    // its minimum of 150. The exemption thus holds through a write that is taken, not only through
    // refused ones.
    const HmiElement *kept = store.documents().value(QStringLiteral("main")).elementById(QStringLiteral("crossed"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->props.value(QStringLiteral("min")), QJsonValue(150));
    EXPECT_NE(store.documents().value(QStringLiteral("main")).elementById(QStringLiteral("s")), nullptr);
}

// An element read with its limits crossed is known by its id wherever the write puts it, in any case, and under the
// id it is given when it is the one element the write took away; other crossed limits are the write's own, refused.
TEST(ScreenWrite, AnElementReadWithItsLimitsCrossedIsKnownByItsIdWhereverItGoes)
{
    const struct
    {
        const char *what;
        // The ids of the written screen in their order; the screen read before it always holds a,
        // crossed, b. With a, other, b only "crossed" is gone, so "other" is known as it. With
        // other, b both "a" and "crossed" are gone, so "other" cannot be tied to one of them and
        // is refused.
        QStringList ids;
        bool taken;
    } cases[] = {
        {"kept at its place", {QStringLiteral("a"), QStringLiteral("crossed"), QStringLiteral("b")}, true},
        {"moved to the front", {QStringLiteral("crossed"), QStringLiteral("a"), QStringLiteral("b")}, true},
        {"after a new element", {QStringLiteral("new"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("crossed")}, true},
        {"its id in capitals", {QStringLiteral("a"), QStringLiteral("CROSSED"), QStringLiteral("b")}, true},
        {"given another id", {QStringLiteral("a"), QStringLiteral("other"), QStringLiteral("b")}, true},
        {"given another id as another went too", {QStringLiteral("other"), QStringLiteral("b")}, false},
        {"given another id and other limits", {QStringLiteral("a"), QStringLiteral("wider"), QStringLiteral("b")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HmiProjectStore store = roadStore();
        QVector<HmiElement> &read = hmiTestContent(store).documents[QStringLiteral("main")].elements;
        read.clear();
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("crossed"), QStringLiteral("b")}) {
            HmiElement element;
            element.id = id;
            element.type = QStringLiteral("Slider");
            element.props = id == QLatin1String("crossed") ? json(R"({"min":150,"max":100})") : json(R"({"min":0,"max":9})");
            read.append(element);
        }
        const QJsonObject main = store.documents().value(QStringLiteral("main")).toJson();
        // Starts from the stored document so that its id, kind and size stay the same and only the
        // elements differ.
        HmiDocument written = store.documents().value(QStringLiteral("main"));
        written.elements.clear();
        for (const QString &id : c.ids) {
            HmiElement element;
            element.id = id;
            element.type = QStringLiteral("Slider");
            // "crossed" in any case and "other" carry the limits that were read, 150 and 100.
            // "wider" has 160 and 100, so although it is the only new id and one element went, its
            // limits are not the ones read.
            element.props = id.compare(QLatin1String("crossed"), Qt::CaseInsensitive) == 0 || id == QLatin1String("other")
                                ? json(R"({"min":150,"max":100})")
                            : id == QLatin1String("wider") ? json(R"({"min":160,"max":100})")
                                                           : json(R"({"min":0,"max":9})");
            written.elements.append(element);
        }
        // The fallback text says nothing of a minimum. If writeScreen itself turned the document
        // down, the search for the limits' message below would fail, so a refusal for another
        // reason does not pass as this one.
        const HmiApplied applied = store.apply({QStringLiteral("Edit"), [&](HmiProjectEdit &edit) {
            if (!edit.writeScreen(written))
                edit.refuse(QStringLiteral("not written"));
        }});
        EXPECT_EQ(applied.taken(), c.taken) << applied.refusal.toStdString();
        if (!c.taken) {
            // The text stops after the first digit so that it fits both 150 and 160.
            EXPECT_TRUE(applied.refusal.contains(QLatin1String(" on main has its minimum 1"))) << applied.refusal.toStdString();
            EXPECT_EQ(store.documents().value(QStringLiteral("main")).toJson(), main);
        }
    }
}

TEST(ScreenWrite, AWriteToAnUnlistedIdMakesTheScreenOnlyWhenItIsTaken)
{
    HmiProjectStore store = roadStore();
    const HmiScreenWriteOutcome made =
        hmiWriteScreen(&store, QStringLiteral("AlarmPopup"), QStringLiteral("popup"),
                       json(R"({"kind":"popup","elements":[{"id":"Note","type":"Label","x":8,"y":8,"w":80,"h":40}]})"),
                       false, kRoot);
    ASSERT_TRUE(made.ok) << made.code.toStdString() << " " << made.message.toStdString();
    // The new screen goes after the listed ones and keeps the case it was written with.
    EXPECT_EQ(listedIds(store), (QStringList{QStringLiteral("main"), QStringLiteral("AlarmPopup")}));
    // The kind decides the folder: a popup is filed under dialogs/.
    EXPECT_EQ(store.index().fileForScreen(QStringLiteral("AlarmPopup")), QStringLiteral("dialogs/AlarmPopup.json"));
    EXPECT_EQ(store.documents().value(QStringLiteral("AlarmPopup")).kind, QStringLiteral("popup"));
    expectScreensAsListed(store);
    const HmiProjectStore read = savedAndRead(store);
    EXPECT_EQ(read.documents().value(QStringLiteral("AlarmPopup")).toJson(), made.written.toJson());

    // A new screen whose write is refused goes with it; one of no kind the panel knows is not made.
    const QJsonObject index = store.index().toJson();
    // Neither of the two writes that follow may change the index, so both are compared with the
    // one snapshot taken above.
    const HmiScreenWriteOutcome unknownKind =
        hmiWriteScreen(&store, QStringLiteral("Odd"), QStringLiteral("../scripts"), json("{}"), false, kRoot);
    EXPECT_EQ(unknownKind.code, QStringLiteral("invalid_kind"));
    EXPECT_EQ(store.index().toJson(), index);
    EXPECT_FALSE(store.documents().contains(QStringLiteral("Odd")));
    // The id and kind are fine here and only the elements are at fault, "B" and "b" being equal
    // but for case. Neither an entry nor an empty document may stay behind.
    const HmiScreenWriteOutcome refused =
        hmiWriteScreen(&store, QStringLiteral("Broken"), QStringLiteral("page"),
                       json(R"({"elements":[{"id":"B","type":"Label"},{"id":"b","type":"Label"}]})"), false, kRoot);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.code, QStringLiteral("duplicate_element_id"));
    EXPECT_EQ(store.index().toJson(), index);
    EXPECT_FALSE(store.documents().contains(QStringLiteral("Broken")));
}

// The screen list shows screens by the index; a twin of a listed id in another case, or an id the
// panel does not take, would be a screen no list shows or no panel reads.
TEST(ScreenWrite, AnIdTheIndexCouldNotListMakesNoScreen)
{
    struct Case
    {
        const char *name;
        QString id;
        const char *says;
    };
    // The last id is 300 plain letters, so nothing is wrong with its characters and the message
    // has to speak of its length instead.
    const Case cases[] = {
        {"the listed id in capitals", QStringLiteral("MAIN"), "already exists; screen ids must differ in more than case"},
        {"the listed id in mixed case", QStringLiteral("Main"), "already exists; screen ids must differ in more than case"},
        {"a path", QStringLiteral("../main"), "Invalid screen id."},
        {"a space", QStringLiteral("my screen"), "Invalid screen id."},
        {"nothing", QString(), "Invalid screen id."},
        {"too long for its file name", QString(300, QLatin1Char('s')), "bytes long"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = roadStore();
        const QJsonObject index = store.index().toJson();
        const QStringList stored = store.documents().keys();
        const QJsonObject main = store.documents().value(QStringLiteral("main")).toJson();
        // Upsert or not makes no difference to an id that cannot be listed. Both writes go to the
        // same store, as the first must have left it unchanged.
        for (bool upsert : {false, true}) {
            const HmiScreenWriteOutcome outcome = hmiWriteScreen(
                &store, c.id, QStringLiteral("page"),
                json(R"({"elements":[{"id":"L1","type":"Label","x":8,"y":8,"w":80,"h":40}]})"), upsert, kRoot);
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.code, QStringLiteral("create_failed"));
            EXPECT_TRUE(outcome.message.contains(QLatin1String(c.says))) << outcome.message.toStdString();
        }
        EXPECT_EQ(store.index().toJson(), index);
        EXPECT_EQ(store.documents().keys(), stored);
        EXPECT_EQ(store.documents().value(QStringLiteral("main")).toJson(), main);
        EXPECT_EQ(listedIds(savedAndRead(store)), QStringList{QStringLiteral("main")});
    }

    // The store's own rule: a listed screen's twin neither lists nor writes.
    HmiProjectStore store = roadStore();
    HmiDocument twin = store.documents().value(QStringLiteral("main"));
    twin.screenId = QStringLiteral("MAIN");
    QString refusal;
    EXPECT_FALSE(store.addScreen(twin, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("'main' already exists"))) << refusal.toStdString();
    // Starts as true, so finding it false afterwards proves that the edit ran and that writeScreen
    // returned false. The edit itself is still taken, because the lambda does not call refuse.
    bool written = true;
    EXPECT_TRUE(store.apply({QStringLiteral("Edit"), [&](HmiProjectEdit &edit) { written = edit.writeScreen(twin); }}).taken());
    EXPECT_FALSE(written);
    expectScreensAsListed(store);
}

// Any run of writes, with ids drawn from case variants of a few names, keeps the store's screens
// exactly as its index lists them.
TEST(ScreenWrite, ManyWritesKeepEveryScreenListed)
{
    const QStringList names = {QStringLiteral("main"), QStringLiteral("MAIN"), QStringLiteral("Pump"),
                               QStringLiteral("pump"), QStringLiteral("PUMP"), QStringLiteral("Valve_2"),
                               QStringLiteral("valve_2"), QStringLiteral("bad id")};
    // The delete and the rename carry no elements, and the payload with "X" and "x" can never be
    // taken, so the run mixes kept and refused writes.
    const char *const payloads[] = {
        R"({"elements":[{"id":"L1","type":"Label","x":8,"y":8,"w":80,"h":40}]})",
        R"({"elements":[{"id":"L2","type":"Label","x":96,"y":8,"w":80,"h":40}]})",
        R"({"delete":["L1"]})",
        R"({"elements":[{"id":"X","type":"Label"},{"id":"x","type":"Label"}]})",
        R"({"name":"Renamed"})",
    };
    // The fixed seed makes each run draw the same writes, so a failing step can be reached again.
    QRandomGenerator random(172);
    HmiProjectStore store = roadStore();
    int kept = 0;
    int refusedTwins = 0;
    for (int step = 0; step < 300; ++step) {
        const QString id = names.at(random.bounded(names.size()));
        const char *payload = payloads[random.bounded(int(std::size(payloads)))];
        const bool upsert = random.bounded(2) == 1;
        // Must be looked up before the write, which may itself list the id. The lookup ignores
        // case: with "Pump" listed and "pump" drawn it finds "Pump", the exact comparison differs,
        // and the draw counts as a twin.
        const int twinAt = store.index().indexOfScreen(id);
        const bool twin = twinAt >= 0 && hmiTestContent(store).index.screens.at(twinAt).screenId != id;
        const HmiScreenWriteOutcome outcome =
            hmiWriteScreen(&store, id, QStringLiteral("page"), json(payload), upsert, kRoot);
        SCOPED_TRACE(QStringLiteral("step %1: %2 %3").arg(step).arg(id, QLatin1String(payload)).toStdString());
        // Expected whatever the payload, even the one with duplicate element ids: the id is judged
        // first. Other refusals are not checked for their code, only for leaving the screens as
        // listed.
        if (twin || id.contains(QLatin1Char(' '))) {
            EXPECT_EQ(outcome.code, QStringLiteral("create_failed"));
            refusedTwins += twin ? 1 : 0;
        }
        if (outcome.ok) {
            EXPECT_EQ(store.documents().value(id).toJson(), outcome.written.toJson());
            ++kept;
        }
        expectScreensAsListed(store);
        // A store that has gone wrong would fail again at each later step, so the run stops at the
        // first one.
        if (::testing::Test::HasFailure())
            break;
    }
    // The run met both roads.
    EXPECT_GT(kept, 0);
    // Without these counts the run could pass having had no write taken or no twin refused.
    EXPECT_GT(refusedTwins, 0);
    expectScreensAsListed(savedAndRead(store));
}

// The checks of what a component names elsewhere in the HMI refuse the write with the painting
// neither linked nor loaded, and the whole road loads no widget library.
TEST(ScreenWrite, TheChecksOfEveryComponentRunWithNoPaintingLoaded)
{
    struct Case
    {
        const char *name;
        const char *element;
        const char *finding;
    };
    // Each element names something the road pack does not have. The payload is sound in itself, so
    // the refusal can only come from checking it against the rest of the project.
    const Case cases[] = {
        {"a menu bar's item names a screen",
         R"({"id":"Menu","type":"MenuBar","x":0,"y":0,"w":320,"h":40,"props":{"items":"Setup=setup"}})",
         "main: gotoScreen target setup does not exist (element Menu)"},
        {"a trend names a trend", R"({"id":"Chart","type":"Trend","x":0,"y":48,"w":320,"h":160,"props":{"trendId":"nope"}})",
         "main: unknown trend nope (element Chart)"},
        {"an alarm view names alarms",
         R"({"id":"Alarms","type":"AlarmTable","x":0,"y":216,"w":320,"h":160,"props":{"alarms":"A9|alarm|High"}})",
         "main: unknown alarm A9 (element Alarms)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = roadStore();
        const QJsonObject main = store.documents().value(QStringLiteral("main")).toJson();
        const QByteArray payload = QByteArray(R"({"elements":[)") + c.element + "]}";
        const HmiScreenWriteOutcome outcome = hmiWriteScreen(&store, QStringLiteral("main"), QStringLiteral("page"),
                                                             json(payload.constData()), true, kRoot);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.code, QStringLiteral("hmi_validate_failed"));
        const QStringList found = hmiFindingTexts(outcome.diagnostics);
        // Searched for among the findings, so further findings do not fail the row.
        EXPECT_TRUE(found.contains(QLatin1String(c.finding))) << found.join('\n').toStdString();
        EXPECT_EQ(store.documents().value(QStringLiteral("main")).toJson(), main);
        EXPECT_EQ(savedAndRead(store).documents().value(QStringLiteral("main")).toJson(), main);
    }
    // Listed after the loop, so a library that a check loads on demand is seen as well.
    const QStringList loaded = loadedObjects();
    // Shows that the listing works and that names have the expected form; an empty list would pass
    // all the absence checks below.
    EXPECT_TRUE(loaded.contains(QStringLiteral("libtavrel_model.so"))) << loaded.join(' ').toStdString();
    for (const char *library : {"libQt5Widgets.so.5", "libQt5Svg.so.5", "libtavrel_paint.so", "libTavrel.so"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
}
