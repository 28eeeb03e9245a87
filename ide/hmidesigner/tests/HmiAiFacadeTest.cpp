// The HMI designer's answers to the AI assistant, called directly with
// AiFrameContext values as the agent's project tools call them.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiWrittenProject.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "HmiTransferSupport.h"

#include <hmi-schema/HmiPackBounds.h>
#include <tavrel/HmiDllResources.h>
#include <hmidesigner/HmiAiFacade.h>
#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QRegularExpression>
#include <QTableWidget>
#include <QUndoStack>

namespace K = PLC_TypeKind;

namespace {

// Text that is malformed, or whose top level is an array, comes out as an empty object, with no
// error. A key looked up in that gives 0, false or an empty string, so a test that expects zero or
// false through this helper can't tell a missing key from a real one; the tests here pair such
// checks with a positive one.
QJsonObject object(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The compact form puts no space after the colon, and QJsonObject keeps its keys sorted. Equal
// objects therefore give equal text, which the read-only test's state comparison needs, and a
// search for a quoted key with its colon finds the key if it is there.
QString compact(const QJsonObject &value)
{
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

// An empty target stands for the HMI's index when the context goes to the frame, and for the whole
// screen when it goes to a screen's editor. With upsert false a write replaces what it names; with
// true it merges by id. No ids are set, so a read with this context gives the index view.
AiFrameContext context(const QString &target = QString(), bool upsert = false)
{
    AiFrameContext c;
    c.target = target;
    c.upsert = upsert;
    return c;
}

// Naming ids turns a screen read from the index view into the detail view, where the listed
// elements come in full and those not found are listed as missing. The target stays unset, because
// the call goes straight to one screen's editor.
AiFrameContext detail(const QStringList &ids)
{
    AiFrameContext c;
    c.ids = ids;
    return c;
}

// Compares the whole cell text, case included, in every row and column. The tests use it next to a
// check of the store, since a write has to reach the visible list as well as the data behind it.
bool tableHas(const QTableWidget *table, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            // QTableWidget gives a null item for a cell that was never filled, so the pointer is
            // tested before its text is read.
            if (table->item(row, column) && table->item(row, column)->text() == text)
                return true;
        }
    }
    return false;
}

// Two details of this drawing are relied on. The id "body" is the one node that scene and resource
// reads must report, and #ff0000 occurs exactly once, so an edit without replace_all finds a
// unique match. A second element with an id or the same colour would break those tests.
const char *const kPumpSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
    "<rect id=\"body\" width=\"64\" height=\"64\" fill=\"#ff0000\"/></svg>";

} // namespace

// Shared ground for the tests that start from a PLC's own HMI. SetUp declares the variables that
// bindings and alarms may name; write and read go through that PLC's manager frame with a path
// below its root, while createMain goes through the project with the full path. Tests that edit a
// screen's content call the editor they get back, not write.
class HmiAiFacadeTest : public HmiDesignerFixture
{
protected:
    // Declares a structure variable with one member, reached in the tests as Motor.Speed, and a
    // plain integer, Level. Names such as Ghost.X or NoSuchVar are deliberately absent here, which
    // is what makes bindings to them fail.
    void SetUp() override
    {
        HmiDesignerFixture::SetUp();
        const PLC_DataType motor(QStringLiteral("MotorT"), {{QStringLiteral("Speed"), PLC_DataType(K::Int)}},
                                 K::Struct, false);
        declare("Motor", motor, "D100");
        declare("Level", PLC_DataType(K::Int), "D10");
    }

    // For the PLC named PLC_1 this gives PLC_1/HMI. The name is read through the plc pointer at
    // each call, so a test that opens the project anew has to fetch plc again before it builds a
    // path.
    QString root() const { return plc->name + QStringLiteral("/HMI"); }

    // Hands the result back unchecked, so the same helper serves writes that must succeed and
    // writes that must be refused. It reaches the frame's parts, index and resources; a screen's
    // elements are written through that screen's editor.
    AiFrameWriteResult write(const QString &target, const QString &content, bool upsert = false)
    {
        return frame()->aiWriteContent(content, context(target, upsert));
    }

    // A failed read is reported with its error code and then yields whatever object the content
    // parses to. The check is an EXPECT because GoogleTest's ASSERT macros return without a value
    // and can't stand in a function that returns one.
    QJsonObject read(const QString &target)
    {
        const AiFrameReadResult result = frame()->aiReadContent(1, 0, context(target));
        EXPECT_TRUE(result.ok) << result.errorCode.toStdString();
        return object(result.content);
    }

    // The screen Main created the way the project's tools create it.
    HmiScreenEditor *createMain(const QString &content)
    {
        // Uses the full project path, PLC_1/HMI/screens/Main for example, so the project's path
        // handling is exercised together with the screen's write. Empty content makes an empty
        // screen.
        AiCreateRequest request;
        request.path = root() + QStringLiteral("/screens/Main");
        request.content = content;
        const AiCreateResult created = project->createByPath(request);
        EXPECT_TRUE(created.ok) << created.error.toStdString() << " " << created.message.toStdString() << compact(created.data).toStdString();
        // The cast gives null when no editor opens or it is of another type. Callers that go on to
        // use the pointer check it first, since a failed creation above is reported without ending
        // the test.
        return qobject_cast<HmiScreenEditor *>(frame()->openEditorForScreen(QStringLiteral("Main")));
    }
};

// One long scenario in which each stage builds on the one before: the alarm's PLC path makes a
// tag, the screen holds the button and later the scene, and the scene makes the resource count as
// used. Moving a stage means checking what the later ones expect to find.
TEST_F(HmiAiFacadeTest, TheAiRoadReadsWritesMergesAndRollsBack)
{
    HmiManagerFrame *f = frame();
    // The index read carries the content, a catalogue of what may be bound and hints for the next
    // write. An HMI with no resources still reports a resources array, which is empty, so a reader
    // need not handle a missing key.
    const QJsonObject index = read(QString());
    EXPECT_EQ(index.value("content_shape").toString(), QStringLiteral("json"));
    const QJsonObject content = index.value("content").toObject();
    EXPECT_EQ(content.value("mode").toString(), QStringLiteral("embedded"));
    EXPECT_EQ(content.value("schemaVersion").toInt(), 1);
    EXPECT_TRUE(content.contains("startupScreenId"));
    EXPECT_TRUE(content.contains("themeId"));
    EXPECT_TRUE(content.value("resources").isArray());
    EXPECT_TRUE(content.value("resources").toArray().isEmpty());
    // The list of bindable variables has an upper bound of 300 entries, so that is checked as a
    // limit rather than as an exact count. Level is there because SetUp declared it.
    const QJsonArray bindable = index.value("catalog").toObject().value("bindable_vars").toArray();
    EXPECT_LE(bindable.size(), 300);
    EXPECT_TRUE(bindable.contains(QStringLiteral("Level")));
    EXPECT_TRUE(index.value("hints").toObject().value("write").toString().contains(root()));
    EXPECT_FALSE(index.value("hints").toObject().value("upsert").toString().isEmpty());

    // The tag is given a name but no id. The write takes name as the id, and the tag table has to
    // show it at once, which is why both the created count and the table are looked at.
    AiFrameWriteResult tags = write("tags", R"({"tags":[{"name":"SineWave","type":"REAL","init":0}]})", true);
    ASSERT_TRUE(tags.ok) << tags.errorCode.toStdString() << tags.message.toStdString();
    EXPECT_EQ(tags.data.value("created").toInt(), 1);
    EXPECT_TRUE(tableHas(f->tagTable, QStringLiteral("SineWave")));

    // The alarm names a PLC variable, not a tag. The write has to make a tag for Motor.Speed, put
    // that tag's id into the alarm and enter it in a PLC connection's map; the checks below follow
    // that chain link by link.
    const AiFrameWriteResult alarms =
        write("alarms", R"({"alarms":[{"id":"HotMotor","message":"Too fast","var":"Motor.Speed","mode":"hi","limit":90}]})", true);
    ASSERT_TRUE(alarms.ok) << alarms.errorCode.toStdString() << compact(alarms.data).toStdString();
    // value(0) gives a default alarm when the list is empty, so a write that stored nothing fails
    // in the checks that follow instead of reading past the end.
    const QString autoTag = f->store.alarms().value(0).var;
    EXPECT_NE(autoTag, QStringLiteral("Motor.Speed"));
    const HmiTag *speedTag = hmiFindTag(f->store.tags(), autoTag);
    ASSERT_NE(speedTag, nullptr) << autoTag.toStdString();
    EXPECT_FALSE(speedTag->connectionId.isEmpty());
    const int plcConnection = hmiIndexOfId(f->store.connections(), speedTag->connectionId);
    ASSERT_GE(plcConnection, 0);
    // The connection's map must hold an entry for the new tag. Without this check a tag that names
    // a connection but has no mapping to a PLC variable would pass.
    bool mapped = false;
    for (const auto &map : f->store.connections().at(plcConnection).maps)
        mapped = mapped || map.tag == autoTag;
    EXPECT_TRUE(mapped);
    // A connection made by the write also needs its tab above the tag table. The tabs are matched
    // by the connection id in their data, not by their caption, which may be worded differently.
    bool tabShown = false;
    for (int i = 0; i < f->tagConnectionBar->count(); ++i)
        tabShown = tabShown || f->tagConnectionBar->tabData(i).toString() == speedTag->connectionId;
    EXPECT_TRUE(tabShown);

    HmiScreenEditor *main = createMain(
        R"({"elements":[{"id":"Btn1","type":"Button","x":16,"y":16,"w":96,"h":40,"z":1,)"
        R"("actions":[{"event":"click","cmd":"gotoScreen","screenId":"Main"}]},)"
        R"({"id":"Num1","type":"Numeric","x":16,"y":80,"w":96,"h":40,"z":2,"bindings":[{"prop":"value","var":"Level"}]}]})");
    ASSERT_NE(main, nullptr);
    // The Create with its content is the project's step, not the editor's.
    EXPECT_EQ(f->store.undoText(), QStringLiteral("New screen Main"));
    // Taken after the creation, so the counts below measure just the editor writes: one accepted
    // write adds one step, and a refused one adds none.
    const int steps = f->store.undoCount();
    EXPECT_EQ(main->currentDocument().elements.size(), 2);
    EXPECT_TRUE(tableHas(f->screenTable, QStringLiteral("Main")));

    const QJsonObject before = main->currentDocument().toJson();
    // An upsert entry holds just the fields to change. Btn1 goes from x 16 to 200, a multiple of 8
    // that the grid leaves alone, while y, w and type must stay as the creation set them.
    AiFrameWriteResult moved = main->aiWriteContent(R"({"elements":[{"id":"Btn1","x":200}]})", context(QString(), true));
    ASSERT_TRUE(moved.ok) << moved.errorCode.toStdString() << moved.message.toStdString();
    EXPECT_EQ(moved.writtenUnits, 1);
    EXPECT_EQ(moved.data.value("updated").toInt(), 1);
    EXPECT_EQ(moved.data.value("upserted_ids").toArray(), QJsonArray{QStringLiteral("Btn1")});
    const HmiElement *button = main->currentDocument().elementById(QStringLiteral("Btn1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->x, 200);
    EXPECT_EQ(button->y, 16);
    EXPECT_EQ(button->w, 96);
    EXPECT_EQ(button->type, QStringLiteral("Button"));
    EXPECT_EQ(f->store.undoCount(), steps + 1);

    const QJsonObject afterMove = main->currentDocument().toJson();
    const QVector<HmiTag> tagsBefore = f->store.tags();
    // The id Fresh matches no element, so the entry would have to create one, and that needs a
    // type. The refusal lists the two elements that do exist, so the sender can see which ids an
    // upsert could have met.
    const AiFrameWriteResult refused =
        main->aiWriteContent(R"({"elements":[{"id":"Fresh","x":8}]})", context(QString(), true));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorCode, QStringLiteral("missing_element_type"));
    EXPECT_TRUE(refused.data.value("rolled_back").toBool());
    EXPECT_EQ(refused.data.value("elements_index").toArray().size(), 2);
    EXPECT_EQ(main->currentDocument().toJson(), afterMove);
    EXPECT_EQ(f->store.undoCount(), steps + 1);
    EXPECT_EQ(f->store.tags().size(), tagsBefore.size());
    // Keeps the rollback check from passing emptily: the accepted move did change the document, so
    // being equal to afterMove means the refused write kept that change and did not go back past
    // it.
    EXPECT_NE(before, afterMove);

    // The drawing is stored before the scene that names it. The write's answer gives the src text
    // that an element's props must carry, the same path as the one written to.
    const AiFrameWriteResult svg = write("resources/pump.svg", QString::fromUtf8(kPumpSvg));
    ASSERT_TRUE(svg.ok) << svg.errorCode.toStdString() << svg.message.toStdString();
    EXPECT_EQ(svg.data.value("src").toString(), QStringLiteral("resources/pump.svg"));
    EXPECT_TRUE(svg.data.value("created").toBool());
    const AiFrameWriteResult scene = main->aiWriteContent(
        R"({"elements":[{"id":"Pump1","type":"Scene","x":200,"y":80,"w":64,"h":64,"z":3,"props":{"src":"resources/pump.svg"}}]})",
        context(QString(), true));
    ASSERT_TRUE(scene.ok) << scene.errorCode.toStdString() << scene.message.toStdString();
    // A detail read of a scene adds what the element itself does not store: the ids of the nodes
    // in its SVG, here the single id "body", and the SVG text.
    const QJsonObject sceneRead = object(main->aiReadContent(1, 0, detail({QStringLiteral("Pump1")})).content);
    const QJsonObject sceneElement = sceneRead.value("content").toObject().value("elements").toArray().at(0).toObject();
    EXPECT_EQ(sceneElement.value("scene_nodes").toArray(), QJsonArray{QStringLiteral("body")});
    EXPECT_TRUE(sceneElement.value("svg").toString().startsWith(QStringLiteral("<svg")));

    // Recolouring the resource leaves the screen's document as it was, yet the picture of the
    // screen changes. The thumbnail signature must therefore take in the content of the resources
    // a screen uses, or a stale thumbnail would go on being shown.
    const quint64 drawnBefore = f->thumbnailSignature(QStringLiteral("Main"));
    const AiFramePatchResult recoloured = f->aiEditResource("resources/pump.svg", "#ff0000", "#00ff00", false);
    ASSERT_TRUE(recoloured.ok) << recoloured.errorCode.toStdString();
    EXPECT_EQ(recoloured.replacements, 1);
    EXPECT_NE(f->thumbnailSignature(QStringLiteral("Main")), drawnBefore);

    // The new name comes without an extension and keeps the old one, so "tank" gives tank.svg. The
    // one element that uses the drawing must follow in the same operation, otherwise its src would
    // name a resource that is gone.
    const AiFrameRenameResult renamed = project->renameByPath(root() + QStringLiteral("/resources/pump.svg"), "tank");
    ASSERT_TRUE(renamed.ok) << renamed.errorCode.toStdString() << renamed.message.toStdString();
    EXPECT_EQ(renamed.newPath, root() + QStringLiteral("/resources/tank.svg"));
    EXPECT_EQ(renamed.details.value("refs_updated").toInt(), 1);
    EXPECT_EQ(main->currentDocument().elementById(QStringLiteral("Pump1"))->propString(QStringLiteral("src")),
              QStringLiteral("resources/tank.svg"));

    // Deleting a resource still in use goes through. The answer names each user as screen/element,
    // here Main/Pump1, and adds a hint, so the sender learns which elements now point at nothing.
    const AiFrameDeleteResult removed = f->aiDeleteResource("resources/tank.svg");
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(removed.details.value("used_by").toArray(), QJsonArray{QStringLiteral("Main/Pump1")});
    EXPECT_FALSE(removed.hint.isEmpty());

    // The alarms in this write are valid, but the second item of tasks is the number 5. One bad
    // part refuses the whole write: neither the store nor the alarm table may show the new alarm,
    // even though its part comes first in the text.
    const QVector<HmiAlarmDef> alarmsBefore = f->store.alarms();
    const AiFrameWriteResult halfWrite =
        write(QString(), R"({"alarms":[{"id":"Other","message":"x"}],"tasks":[{"id":"T1","event":"onTimer","cycleMs":100},5]})");
    EXPECT_FALSE(halfWrite.ok);
    EXPECT_EQ(halfWrite.errorCode, QStringLiteral("invalid_task"));
    ASSERT_EQ(f->store.alarms().size(), alarmsBefore.size());
    EXPECT_EQ(f->store.alarms().first().id, QStringLiteral("HotMotor"));
    EXPECT_TRUE(tableHas(f->alarmTable, QStringLiteral("HotMotor")));
    EXPECT_FALSE(tableHas(f->alarmTable, QStringLiteral("Other")));
}

namespace {

// One row of the screen write table. Rows whose code is empty must succeed. For the others the
// shared loop already checks that document and history are unchanged, so a row's own check is left
// for what is particular to it.
struct ScreenCase
{
    const char *name;
    const char *kind; // of the screen before the write
    // False replaces the elements when the payload has an elements list; true merges them by id.
    // In both cases a key left out of the payload keeps its value.
    bool upsert;
    const char *payload;
    const char *code;    // expected error code, empty for success
    const char *message; // expected message when not empty
    // Run after accepted and refused writes alike, with the editor's document as it stands then.
    // Null means the code and the message say all there is to check.
    std::function<void(const HmiDocument &, const AiFrameWriteResult &)> check;
};

} // namespace

// Runs a table of payloads, each against a fresh screen holding the labels Btn1 and Lbl1. The rows
// come in contrasting pairs, such as elements left out against an empty list, or an empty kind in
// a write against one in an upsert.
TEST_F(HmiAiFacadeTest, ScreenWritesFollowTheirKeepMergeAndCheckRules)
{
    // Joins the ids in list order, so a changed order of elements fails as well as a missing one:
    // "Btn1,Lbl1" differs from "Lbl1,Btn1".
    auto idsOf = [](const HmiDocument &d) {
        QStringList ids;
        for (const HmiElement &e : d.elements)
            ids.append(e.id);
        return ids.join(',');
    };
    const QList<ScreenCase> cases = {
        {"write without elements keeps them", "page", false, R"({"name":"Renamed"})", "", "",
         [&](const HmiDocument &d, const AiFrameWriteResult &) {
             EXPECT_EQ(idsOf(d), QStringLiteral("Btn1,Lbl1"));
             EXPECT_EQ(d.name, QStringLiteral("Renamed"));
         }},
        {"write with an empty element list clears them", "page", false, R"({"elements":[]})", "", "",
         [](const HmiDocument &d, const AiFrameWriteResult &) { EXPECT_TRUE(d.elements.isEmpty()); }},
        {"upsert without elements keeps them", "page", true, R"({"background":"#101010"})", "", "",
         [&](const HmiDocument &d, const AiFrameWriteResult &) {
             EXPECT_EQ(idsOf(d), QStringLiteral("Btn1,Lbl1"));
             EXPECT_EQ(d.background, QStringLiteral("#101010"));
         }},
        {"another screenId and an empty name keep both", "page", false, R"({"screenId":"Other","name":" "})", "", "",
         [](const HmiDocument &d, const AiFrameWriteResult &) {
             // The loop names its screens S1, S2 and so on, so an id starting with S shows that
             // the payload's "Other" was not taken over.
             EXPECT_TRUE(d.screenId.startsWith(QStringLiteral("S")));
             // The payload's name is a single space. It counts as no name given, so the old one
             // stays and the screen is never left with a blank title.
             EXPECT_EQ(d.name, QStringLiteral("Old name"));
         }},
        {"schemaVersion as a text passes", "page", false, R"({"schemaVersion":"2"})", "", "", nullptr},
        {"schemaVersion 2 fails", "page", false, R"({"schemaVersion":2})", "unsupported_schema",
         "HMI schemaVersion must be 1.", nullptr},
        {"a popup on a page path", "page", false, R"({"kind":"Popup"})", "kind_path_mismatch",
         "Document kind \"Popup\" must use path folder \"dialogs\" (got path ending without /dialogs).", nullptr},
        {"faceplate is no kind", "page", true, R"({"kind":"faceplate"})", "invalid_kind",
         "kind must be page, popup, or template.", nullptr},
        {"an empty kind keeps the kind in an upsert", "popup", true, R"({"kind":" "})", "", "",
         [](const HmiDocument &d, const AiFrameWriteResult &) { EXPECT_EQ(d.kind, QStringLiteral("popup")); }},
        {"an empty kind makes a page in a write", "page", false, R"({"kind":""})", "", "",
         [](const HmiDocument &d, const AiFrameWriteResult &) { EXPECT_EQ(d.kind, QStringLiteral("page")); }},
        {"the same width passes", "page", false, R"({"width":800,"height":480})", "", "", nullptr},
        {"a width as text passes", "page", false, R"({"width":"wide"})", "", "", nullptr},
        {"another width fails before the elements", "page", true, R"({"width":640,"elements":[{"x":1}]})",
         "canvas_size_locked", "Do not change page width (800).", nullptr},
        {"deleting Btn1 and upserting btn1 without type", "page", true,
         R"({"delete":["Btn1"],"elements":[{"id":"btn1","x":0}]})", "missing_element_type",
         "New Upsert element \"btn1\" must include type.",
         [&](const HmiDocument &d, const AiFrameWriteResult &) { EXPECT_EQ(idsOf(d), QStringLiteral("Btn1,Lbl1")); }},
        {"elements without ids get their own", "page", false,
         R"({"elements":[{"type":"Label","x":8,"y":8,"w":80,"h":24},{"type":"Label","x":8,"y":48,"w":80,"h":24}]})", "", "",
         [](const HmiDocument &d, const AiFrameWriteResult &) {
             // An ASSERT inside this lambda leaves the lambda alone, which is enough here: it
             // keeps the two lines below from reading elements that are not there.
             ASSERT_EQ(d.elements.size(), 2);
             EXPECT_FALSE(d.elements.at(0).id.isEmpty());
             EXPECT_NE(d.elements.at(0).id, d.elements.at(1).id);
         }},
        {"ids differing in case are duplicates", "page", false,
         R"({"elements":[{"id":"A1","type":"Label"},{"id":"a1","type":"Label","y":40}]})", "duplicate_element_id",
         "Duplicate element id a1.", nullptr},
        {"minLevel above 9", "page", true, R"({"minLevel":42})", "", "",
         [](const HmiDocument &d, const AiFrameWriteResult &) { EXPECT_EQ(d.minLevel, 9); }},
        {"minLevel below 0", "page", true, R"({"minLevel":-3})", "", "",
         [](const HmiDocument &d, const AiFrameWriteResult &) { EXPECT_EQ(d.minLevel, 0); }},
        {"a reserved key of the wrong type", "page", true, R"({"elements":[{"id":"Lbl1","x":"left"}]})", "invalid_json",
         "Element Lbl1: x has the wrong type.",
         [](const HmiDocument &d, const AiFrameWriteResult &) { EXPECT_EQ(d.elements.at(1).x, 16); }},
        {"no JSON object in a write", "page", false, R"([1])", "invalid_json", "HMI screen Write expects a JSON object.",
         [](const HmiDocument &, const AiFrameWriteResult &r) {
             // The hint depends on the kind of call. A plain write is told about writing a screen,
             // an upsert about the document path, although code and message are the same for both.
             EXPECT_TRUE(r.hint.startsWith(QStringLiteral("Write a new or small screen")));
         }},
        {"no JSON object in an upsert", "page", true, R"(oops)", "invalid_json", "HMI screen Write expects a JSON object.",
         [](const HmiDocument &, const AiFrameWriteResult &r) {
             EXPECT_TRUE(r.hint.startsWith(QStringLiteral("Upsert the document path")));
         }},
        {"upsert counts what it did", "page", true,
         R"({"delete_elements":["Nope","Btn1"],"elements":[{"id":"Lbl1","y":120},{"id":"New1","type":"Label","x":300}]})", "", "",
         [&](const HmiDocument &d, const AiFrameWriteResult &r) {
             // Btn1 is deleted, Lbl1 updated in place and New1 added at the end. "Nope" matches
             // nothing and is passed over without an error, so deleted is 1 although two ids were
             // listed.
             EXPECT_EQ(idsOf(d), QStringLiteral("Lbl1,New1"));
             EXPECT_EQ(r.data.value("deleted").toInt(), 1);
             EXPECT_EQ(r.data.value("updated").toInt(), 1);
             EXPECT_EQ(r.data.value("created").toInt(), 1);
             // 300 divided by 8 is 37.5, halfway between 296 and 304, and the upper one is taken.
             EXPECT_EQ(d.elements.at(1).x, 304); // snapped to the 8-pixel grid
         }},
    };
    int n = 0;
    for (const ScreenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a screen of its own, so what one payload changes can't carry over into the
        // next row, and rows can be added or moved freely.
        const QString id = QStringLiteral("S%1").arg(++n);
        // The size given here is not what the width check measures against. In the table a payload
        // of 800 by 480 passes and a width of 640 is refused with a message naming 800, although
        // this document is made 640 wide.
        HmiDocument document = HmiDocument::makeEmpty(id, 640, 400);
        document.kind = QLatin1String(c.kind);
        document.name = QStringLiteral("Old name");
        HmiElement button = testElement(QStringLiteral("Btn1"), QStringLiteral("Label"), 16, 16);
        HmiElement label = testElement(QStringLiteral("Lbl1"), QStringLiteral("Label"), 16, 64);
        document.elements = {button, label};
        HmiScreenEditor *editor = frame()->createScreenEditor(id, document, true);
        ASSERT_NE(editor, nullptr);
        // Read back from the editor instead of from the local document, so that both sides of the
        // later comparison have gone through the same editor and differ just by what the write
        // did.
        const QJsonObject before = editor->currentDocument().toJson();
        // The history is counted as well as the document compared: a refused write that pushed a
        // step and then undid it would leave the same JSON but one step more.
        const int steps = historyOf(editor).count();
        const AiFrameWriteResult result = editor->aiWriteContent(QString::fromUtf8(c.payload), context(QString(), c.upsert));
        if (QByteArray(c.code).isEmpty()) {
            EXPECT_TRUE(result.ok) << result.errorCode.toStdString() << " " << result.message.toStdString();
        } else {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.errorCode, QLatin1String(c.code));
            // A refusal reports -1 units, which keeps it apart from an accepted write that had
            // nothing to write.
            EXPECT_EQ(result.writtenUnits, -1);
            EXPECT_EQ(editor->currentDocument().toJson(), before);
            EXPECT_EQ(historyOf(editor).count(), steps);
        }
        if (!QByteArray(c.message).isEmpty()) {
            EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        }
        // An empty std::function tests false, and calling it would throw, so rows with nullptr are
        // passed over here.
        if (c.check)
            c.check(editor->currentDocument(), result);
    }
}

// Covers the two views of a screen read. The index describes each element in one line of text; the
// detail view gives the named elements in full and still carries the index of all of them.
TEST_F(HmiAiFacadeTest, ScreenReadsGiveTheIndexDetailsAndMissingIds)
{
    HmiScreenEditor *editor = editorWith({testElement(QStringLiteral("B"), QStringLiteral("Label"), 8, 8),
                                          testElement(QStringLiteral("C"), QStringLiteral("Label"), 8, 56)});
    editor->currentDocument();
    // B exists, X does not. The third id is X again in lower case: ids compare without regard to
    // case, so the missing list holds one entry, in the spelling that came first.
    const AiFrameReadResult detailed = editor->aiReadContent(1, 0, detail({"B", "X", "x"}));
    const QJsonObject envelope = object(detailed.content);
    EXPECT_EQ(envelope.value("view").toString(), QStringLiteral("detail"));
    const QJsonObject content = envelope.value("content").toObject();
    ASSERT_EQ(content.value("elements").toArray().size(), 1);
    EXPECT_EQ(content.value("elements").toArray().at(0).toObject().value("id").toString(), QStringLiteral("B"));
    EXPECT_EQ(envelope.value("missing_ids").toArray(), QJsonArray{QStringLiteral("X")});
    // The form of an index line is fixed here: id, type, then position, size and stacking order.
    // The width, height and z come from what testElement and the editor fill in, so changing those
    // defaults changes this text.
    EXPECT_EQ(content.value("elements_index").toArray().at(0).toString(),
              QStringLiteral("B | Label | x=8 y=8 w=80 h=40 z=1"));
    EXPECT_EQ(content.value("elements_index").toArray().size(), 2);
    EXPECT_EQ(detailed.lastLine, 1);

    // With no ids the same call gives the index view, and the catalogue of bindable variables
    // comes with it, so a reader can choose a binding without a second read.
    const QJsonObject index = object(editor->aiReadContent(1, 0, AiFrameContext()).content);
    EXPECT_EQ(index.value("view").toString(), QStringLiteral("index"));
    EXPECT_EQ(index.value("content").toObject().value("element_count").toInt(), 2);
    EXPECT_FALSE(index.value("catalog").toObject().value("bindable_vars").toArray().isEmpty());

    const QString empty = addScreen(QStringLiteral("Empty"));
    auto *emptyEditor = qobject_cast<HmiScreenEditor *>(frame()->openEditorForScreen(empty));
    ASSERT_NE(emptyEditor, nullptr);
    const AiFrameReadResult none = emptyEditor->aiReadContent(1, 0, AiFrameContext());
    EXPECT_EQ(none.firstLine, 0);
    EXPECT_EQ(none.lastLine, 0);

    // A screen can be read, written, deleted and merged into, but not patched as text: its content
    // is JSON, and changes go through an upsert by element id.
    const AiFrameCapabilities capabilities = editor->aiCapabilities();
    EXPECT_TRUE(capabilities.canRead && capabilities.canWrite && capabilities.canDelete && capabilities.canUpsert);
    EXPECT_FALSE(capabilities.canPatch);
    EXPECT_EQ(capabilities.contentShape, QStringLiteral("json"));
}

// The first binding, to Motor.Speed, is valid and would make a tag and perhaps a connection; the
// second names Ghost.Member, which no PLC variable has. The refusal has to take back what the
// first one made, or tags would be left that no screen uses.
TEST_F(HmiAiFacadeTest, AFailedBindingLeavesTagsAndConnectionsAsTheyWere)
{
    HmiScreenEditor *editor = editorWith({testElement(QStringLiteral("N1"), QStringLiteral("Numeric"), 8, 8)});
    const int tags = frame()->store.tags().size();
    const int connections = frame()->store.connections().size();
    const AiFrameWriteResult result = editor->aiWriteContent(
        R"({"elements":[{"id":"N1","bindings":[{"prop":"value","var":"Motor.Speed"}]},)"
        R"({"id":"N2","type":"Numeric","x":8,"y":64,"bindings":[{"prop":"value","var":"Ghost.Member"}]}]})",
        context(QString(), true));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, QStringLiteral("hmi_validate_failed"));
    EXPECT_TRUE(result.data.value("rolled_back").toBool());
    EXPECT_TRUE(result.message.contains(QStringLiteral("Ghost")));
    EXPECT_EQ(frame()->store.tags().size(), tags);
    EXPECT_EQ(frame()->store.connections().size(), connections);
    // Neither the new element N2 nor a binding error on it may leave the screen half written, so
    // the count is back at the single N1.
    EXPECT_EQ(editor->currentDocument().elements.size(), 1);
}

TEST_F(HmiAiFacadeTest, DeleteAndDiagnosticsOfAScreen)
{
    // An editor made without a manager stands for one whose HMI is not available. Deleting has to
    // answer with an error code instead of following a null pointer, and collecting diagnostics
    // still reports success.
    HmiScreenEditor loose(nullptr, nullptr, nullptr);
    const AiFrameDeleteResult orphan = loose.aiDeleteFrame(nullptr);
    EXPECT_EQ(orphan.errorCode, QStringLiteral("hmi_manager_missing"));
    EXPECT_EQ(orphan.errorMessage, QStringLiteral("HMI manager is not available."));
    EXPECT_TRUE(loose.aiCollectDiagnostics(nullptr, false, AiFrameContext()).ok);

    const QString id = addScreen(QStringLiteral("Gone"));
    auto *editor = qobject_cast<HmiScreenEditor *>(frame()->openEditorForScreen(id));
    ASSERT_NE(editor, nullptr);
    const AiFrameDeleteResult deleted = editor->aiDeleteFrame(project.get());
    EXPECT_TRUE(deleted.ok);
    EXPECT_TRUE(deleted.deleted);
    // The screen must leave the index and not just lose its editor. indexOfScreen gives a negative
    // number for an id it doesn't hold.
    EXPECT_LT(frame()->store.index().indexOfScreen(id), 0);
}

// Needs no project and so no fixture: it feeds finding texts to the parser and checks how they are
// split into message, position and element. The last part checks that an array built from such
// texts drops repeats.
TEST(HmiAiDiagnostics, TextsParseIntoMessagesPositionsAndElements)
{
    // The text is what the check printed; findingElement is what the finding itself carries, empty
    // when it carries none. The remaining fields are what the parser must give, with 0 for a line
    // or column that the text does not state.
    struct Case
    {
        const char *text;
        const char *findingElement;
        const char *message;
        int line, column;
        const char *element;
    };
    const Case cases[] = {
        {"screens/Main/Btn1 SCR-001 eval is not allowed at 3:14", "", "SCR-001 eval is not allowed", 3, 14, "Btn1"},
        {"Main/Btn1/click SCR-001 eval is not allowed at 3:14", "Btn1", "SCR-001 eval is not allowed", 3, 14, "Btn1"},
        {"Tag missing at 2:5", "", "Tag missing", 2, 5, ""},
        {"task/T1 SCR-010 loops are not allowed at 3:7", "T1", "SCR-010 loops are not allowed", 3, 7, "T1"},
        // The element is the finding's, in any catalogue's wording, and never read from the text.
        {"Main：未知变量 Level（元件 Gauge）", "Gauge",
         "Main：未知变量 Level（元件 Gauge）", 0, 0, "Gauge"},
        {"trends: TOK-002 unknown theme token x (element Pens)", "", "trends: TOK-002 unknown theme token x (element Pens)",
         0, 0, ""},
        {"plain text", "", "plain text", 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const HmiFinding finding{QStringLiteral("Main"), QString::fromUtf8(c.text), QString::fromUtf8(c.findingElement)};
        const AiFrameDiagnostic item = hmiLintItemFromDiagnostic(finding);
        EXPECT_EQ(item.message, QString::fromUtf8(c.message));
        EXPECT_EQ(item.line, c.line);
        EXPECT_EQ(item.column, c.column);
        EXPECT_EQ(item.elementId, QString::fromUtf8(c.element));
    }
    // Two of the three texts are the same and give one entry, so two remain. An entry without a
    // position has no "line" key at all, which spares a reader from taking 0 for a real line.
    const QJsonArray array =
        hmiDiagnosticsArray(hmiFindingsOfTexts({"Tag missing at 2:5", "Tag missing at 2:5", "plain"}));
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array.at(0).toObject().value("line").toInt(), 2);
    EXPECT_FALSE(array.at(1).toObject().contains("line"));
}

// Checks the JSON form in which each part of the content is read, and the reverse conversions for
// tasks and scripts. Values are planted straight into the store, so odd ones that a write might
// refuse or tidy can still be read back.
TEST_F(HmiAiFacadeTest, ContentPartsReadInTheirAiForms)
{
    HmiManagerFrame *f = frame();
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("A1");
    alarm.message = QStringLiteral("Hot");
    hmiTestContent(f->store).alarms = {alarm};
    // The part's name is matched without regard to case or surrounding spaces. Names that are no
    // content part, such as screens and index, give an empty object.
    EXPECT_EQ(f->contentPartJson(QStringLiteral(" Alarms ")).value("alarms").toArray().size(), 1);
    EXPECT_TRUE(f->contentPartJson(QStringLiteral("screens")).isEmpty());
    EXPECT_TRUE(f->contentPartJson(QStringLiteral("index")).isEmpty());

    // An id of nothing but spaces counts as unset and its key is left out. An id with other text
    // is given exactly as stored, trailing space included, so "R1 " is not trimmed to "R1".
    hmiTestContent(f->store).currentRecipeId = QStringLiteral("   ");
    EXPECT_FALSE(f->contentPartJson(QStringLiteral("recipes")).contains("currentRecipeId"));
    hmiTestContent(f->store).currentRecipeId = QStringLiteral("R1 ");
    EXPECT_EQ(f->contentPartJson(QStringLiteral("recipes")).value("currentRecipeId").toString(), QStringLiteral("R1 "));

    QVector<HmiUser> users(4);
    // Levels are read within 0 to 9: 12 comes out as 9 and -2 as 0, while 0 and 5 pass unchanged.
    // The stored value is not what this checks, just the value a reader is given.
    const int levels[] = {12, 0, -2, 5};
    for (int i = 0; i < 4; ++i) {
        users[i].id = QStringLiteral("U%1").arg(i);
        users[i].level = levels[i];
    }
    // The secret is set before the list goes into the store, since the assignment below copies the
    // users as they are then. The other three users have none, which gives hasPin a false case to
    // compare with.
    ASSERT_TRUE(hmiSetUserSecret(&users[3], QStringLiteral("password"), QStringLiteral("Secret#42")));
    hmiTestContent(f->store).users = users;
    const QJsonObject usersPart = f->contentPartJson(QStringLiteral("users"));
    const QJsonArray read = usersPart.value("users").toArray();
    const int expected[] = {9, 0, 0, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read.at(i).toObject().value("level").toInt(), expected[i]) << i;
    EXPECT_TRUE(read.at(3).toObject().value("hasPin").toBool());
    EXPECT_EQ(read.at(3).toObject().value("secretKind").toString(), QStringLiteral("password"));
    EXPECT_FALSE(read.at(0).toObject().value("hasPin").toBool());
    // The whole text is searched, not single keys, so a credential or its hash showing up anywhere
    // in the part fails. A reader gets hasPin and secretKind in their place.
    const QString text = compact(usersPart);
    EXPECT_FALSE(text.contains(QStringLiteral("pinHash")));
    EXPECT_FALSE(text.contains(QStringLiteral("\"pin\":")));
    EXPECT_FALSE(text.contains(users[3].pinHash));

    HmiConnection serial;
    serial.id = QStringLiteral("Serial");
    serial.driver = QStringLiteral("modbus_rtu");
    serial.link = QStringLiteral("rs485");
    serial.baudRate = 0;
    // A copy that differs in id and link alone, so the link is what decides: with rs485 an unset
    // baud rate reads as 9600, with tcp the key is left out, although both have the same driver.
    HmiConnection tcp = serial;
    tcp.id = QStringLiteral("Tcp");
    tcp.link = QStringLiteral("tcp");
    hmiTestContent(f->store).connections = {serial, tcp};
    const QJsonArray connections = f->contentPartJson(QStringLiteral("connections")).value("connections").toArray();
    EXPECT_EQ(connections.at(0).toObject().value("baudRate").toInt(), 9600);
    EXPECT_FALSE(connections.at(1).toObject().contains("baudRate"));

    Hmi::TaskDef task;
    task.id = QStringLiteral("T1");
    task.event = QStringLiteral("onTimer");
    task.scriptId = QStringLiteral("  S1  ");
    task.source = QStringLiteral("x = 1;");
    // A task that refers to a script reads with the trimmed id and without its own source, so the
    // reader does not see two programs for one task.
    const QJsonObject taskJson = HmiManagerFrame::taskToAiJson(task);
    EXPECT_EQ(taskJson.value("scriptId").toString(), QStringLiteral("S1"));
    EXPECT_FALSE(taskJson.contains("source"));
    // A single text is accepted where a list is expected and gives a list of one, trimmed. A
    // number gives an empty list instead of an error.
    EXPECT_EQ(HmiManagerFrame::taskFromAiJson(object(R"({"tags":"Level "})")).tags, QStringList{QStringLiteral("Level")});
    EXPECT_TRUE(HmiManagerFrame::taskFromAiJson(object(R"({"tags":5})")).tags.isEmpty());
    EXPECT_EQ(HmiManagerFrame::taskFromAiJson(QJsonObject()).mode, QStringLiteral("any"));
    // The assistant's task is read as tasks.json is: a mode that is no text is the default, as the panel runs it.
    EXPECT_EQ(HmiManagerFrame::taskFromAiJson(object(R"({"mode":5})")).mode, QStringLiteral("any"));
    // Other key names are accepted on input: name fills the description when none is given, and
    // body fills the source. The id is trimmed.
    const Hmi::ScriptLibDef script = HmiManagerFrame::scriptFromAiJson(object(R"({"id":" S2 ","name":"N","body":"y=2;"})"));
    EXPECT_EQ(script.id, QStringLiteral("S2"));
    EXPECT_EQ(script.description, QStringLiteral("N"));
    EXPECT_EQ(script.source, QStringLiteral("y=2;"));

    // Keeps the keys that belong to the part and hands the others back by name, so that a write
    // can report them as ignored. Users passes despite its capital, and schemaVersion passes with
    // any part. keys() is sorted with capitals first, which gives the order expected below.
    QStringList dropped;
    const QJsonObject kept = hmiFilterPartKeys(object(R"({"schemaVersion":1,"Users":[],"tags":[]})"),
                                               hmiContentPartKeys(QStringLiteral("users")), &dropped);
    EXPECT_EQ(kept.keys(), (QStringList{QStringLiteral("Users"), QStringLiteral("schemaVersion")}));
    EXPECT_EQ(dropped, QStringList{QStringLiteral("tags")});

    // The hint is text with the HMI's root filled into several places. A leftover %1 would mean a
    // place was added to the text without an argument for it. With no frame there is no root, so
    // the wording PLC_x/HMI stands in.
    const QString hint = hmiContentWriteHint(f);
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Write {\"startupScreenId\":\"Home\",\"themeId\":\"default\"} and optional")));
    EXPECT_TRUE(hint.contains(QStringLiteral("Alarms: ") + root() + QStringLiteral("/alarms. Recipes: ")));
    EXPECT_TRUE(hint.contains(QStringLiteral("Send pin:\"\" to clear explicitly. Read returns hasPin")));
    EXPECT_TRUE(hint.endsWith(QStringLiteral("is also accepted for hash-only users.")));
    EXPECT_FALSE(hint.contains(QStringLiteral("%1")));
    EXPECT_TRUE(hmiContentWriteHint(nullptr).contains(QStringLiteral("Read PLC_x/HMI or PLC_x/HMI/index for the list.")));
}

TEST_F(HmiAiFacadeTest, TheFrameReadsPartsResourcesAndDiagnostics)
{
    HmiManagerFrame *f = frame();
    // The empty target and the target "index" are two names for the same read, compared here as
    // whole objects.
    EXPECT_EQ(read(QString()), read(QStringLiteral("index")));
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("A1");
    hmiTestContent(f->store).alarms = {alarm};
    EXPECT_EQ(read(QStringLiteral("Alarms")).value("content").toObject().value("alarms").toArray().size(), 1);
    // Screens are read through their own editors, so the frame refuses a path below screens. The
    // message shows the segment in lower case, screens/main, because the target is lowered before
    // it is matched.
    const AiFrameReadResult screens = f->aiReadContent(1, 0, context(QStringLiteral("screens/Main")));
    EXPECT_FALSE(screens.ok);
    EXPECT_EQ(screens.errorCode, QStringLiteral("unknown_hmi_leaf"));
    EXPECT_EQ(screens.errorMessage, QStringLiteral("Unknown HMI collection path segment: screens/main."));

    // The length is given because the bytes are no ordinary text: the leading byte 0x89, the
    // letters PNG and four dots make 8, without the terminator.
    hmiTestContent(f->store).assets.insert(QStringLiteral("resources/b.png"), QByteArray("\x89PNG....", 8));
    hmiTestContent(f->store).assets.insert(QStringLiteral("resources/A.SVG"), QByteArray(kPumpSvg));
    // The listing comes out in a fixed order, A.SVG before b.png, though they were inserted the
    // other way round. The kind follows the extension in any case, so .SVG counts as svg.
    const QJsonArray listing = read(QStringLiteral("resources")).value("content").toObject().value("resources").toArray();
    ASSERT_EQ(listing.size(), 2);
    EXPECT_EQ(listing.at(0).toObject().value("src").toString(), QStringLiteral("resources/A.SVG"));
    EXPECT_EQ(listing.at(0).toObject().value("kind").toString(), QStringLiteral("svg"));
    EXPECT_EQ(listing.at(1).toObject().value("kind").toString(), QStringLiteral("image"));
    // A drawing is read as its own text, with the node ids put into the metadata. That leaves the
    // content exactly as stored, so text copied from it can be used as the old string of an edit.
    const AiFrameReadResult svg = f->aiReadContent(1, 0, context(QStringLiteral("resources/A.SVG")));
    EXPECT_EQ(svg.contentKind, QStringLiteral("svg"));
    EXPECT_EQ(svg.content, QString::fromUtf8(kPumpSvg));
    EXPECT_EQ(svg.metadata.value("nodes").toArray(), QJsonArray{QStringLiteral("body")});
    // A picture can't be given as text. The read succeeds all the same and returns a JSON note
    // that the file is binary, with a hint on how to replace it, while a missing resource is an
    // error.
    const AiFrameReadResult png = f->aiReadContent(1, 0, context(QStringLiteral("resources/b.png")));
    EXPECT_EQ(png.contentKind, QStringLiteral("json"));
    EXPECT_TRUE(object(png.content).value("content").toObject().value("binary").toBool());
    EXPECT_EQ(png.metadata.value("hint").toString(),
              QStringLiteral("This file is binary. Replace it with Write from=file: after ViewAttachImage."));
    EXPECT_EQ(f->aiReadContent(1, 0, context(QStringLiteral("resources/c.png"))).errorCode, QStringLiteral("not_found"));

    // Unlike a screen's editor, the frame does not offer delete: the whole HMI can't be removed by
    // this road, just single screens and resources.
    const AiFrameCapabilities capabilities = f->aiCapabilities();
    EXPECT_TRUE(capabilities.canRead && capabilities.canWrite && capabilities.canUpsert);
    EXPECT_FALSE(capabilities.canDelete || capabilities.canPatch || capabilities.offersCatalog);
    EXPECT_EQ(capabilities.contentShape, QStringLiteral("json"));

    // The task and the screen each hold a script that the check objects to, one in every scope.
    // Without both, the scope checks below could pass on empty lists.
    Hmi::TaskDef task;
    task.id = QStringLiteral("T1");
    task.event = QStringLiteral("onTimer");
    task.cycleMs = 100;
    task.source = QStringLiteral("eval('1');");
    hmiTestContent(f->store).tasks = {task};
    HmiDocument screen = HmiDocument::makeEmpty(QStringLiteral("Main"), 640, 400);
    screen.setScriptSource(QStringLiteral("onOpen"), QStringLiteral("eval('2');"));
    ASSERT_NE(f->createScreenEditor(QStringLiteral("Main"), screen, true), nullptr);
    // Joins warnings and errors, so the test does not depend on how severe a finding is rated.
    // What matters here is which scope it shows up in.
    auto texts = [&](const char *scope) {
        return f->aiCollectDiagnostics(project.get(), false, context(QLatin1String(scope))).warnings +
               f->aiCollectDiagnostics(project.get(), false, context(QLatin1String(scope))).errors;
    };
    const QStringList all = texts("");
    const QStringList tasks = texts("tasks");
    const QStringList scripts = texts("scripts");
    ASSERT_FALSE(tasks.isEmpty()) << all.join('\n').toStdString();
    ASSERT_FALSE(scripts.isEmpty()) << all.join('\n').toStdString();
    // The scopes may not overlap: lines about tasks start with "task", and none of those may
    // appear under "scripts".
    for (const QString &line : tasks)
        EXPECT_TRUE(line.startsWith(QStringLiteral("task")) && line.contains(QStringLiteral("SCR-"))) << line.toStdString();
    for (const QString &line : scripts)
        EXPECT_FALSE(line.startsWith(QStringLiteral("task"))) << line.toStdString();
    // At least the sum, not exactly it, since the unscoped check may also report things that
    // belong to neither scope.
    EXPECT_GE(all.size(), tasks.size() + scripts.size());
    const AiFrameLintResult lint = f->aiCollectDiagnostics(project.get(), false, context(QStringLiteral("tasks")));
    EXPECT_EQ(lint.details.value("lint_mode").toString(), QStringLiteral("hmi_validate"));
    EXPECT_TRUE(lint.lintSupported);
}

// A stand-alone panel whose description offers Modbus TCP with a small address schema.
class HmiAiPanelTest : public HmiAiFacadeTest
{
protected:
    // The device list has to be in place before the panel is made: its folder is set and both
    // files are written first, so that the new device finds its driver and address schema. The
    // base set-up comes first because it provides the temporary folder and the project.
    void SetUp() override
    {
        HmiAiFacadeTest::SetUp();
        const QString list = temp.path() + QStringLiteral("/Devicelist");
        HmiDevice::setDeviceListDir(list);
        put(list + QStringLiteral("/Panels/P7/P7.xml"),
            R"(<?xml version="1.0"?><HMI><HMI_DEVICE><BuiltinDrivers><Driver id="modbus-tcp"/></BuiltinDrivers>)"
            R"(</HMI_DEVICE></HMI>)");
        // One memory area with the prefix 4x and a highest address of 99. That is what lets 4x5
        // pass in the test below and 9x5 fail.
        put(list + QStringLiteral("/Panels/P7/profiles/modbus_tcp/address.schema.json"),
            R"({"family":"modbus","areas":[{"prefix":"4x","kind":"word","max":99}]})");
        panel = new HmiDevice(project.get(), QStringLiteral("Panel1"), QStringLiteral("Panels"), QStringLiteral("P7"), 7);
        project->appendHmiDevice(panel);
        // A fatal failure in SetUp makes GoogleTest pass over the test body, so the tests may use
        // panelFrame() without checking it again.
        ASSERT_NE(panelFrame(), nullptr);
    }
    // The folder was set through a static call and so outlives the fixture. It is cleared here,
    // before the base takes its own things down, or later tests would look for devices in this
    // test's temporary folder.
    void TearDown() override
    {
        HmiDevice::setDeviceListDir(QString());
        HmiAiFacadeTest::TearDown();
    }
    // Makes the missing folders first, since QFile does not create them. A failed ASSERT leaves
    // this function but not its caller. The file is closed when it goes out of scope, so its text
    // is on disk once the call returns.
    static void put(const QString &path, const char *text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    HmiManagerFrame *panelFrame() const { return qobject_cast<HmiManagerFrame *>(panel->frame); }
    // The panel's counterpart of write, which stays bound to the PLC's HMI. Using the wrong one of
    // the two changes another HMI than the one a test looks at.
    AiFrameWriteResult panelWrite(const QString &target, const QString &content, bool upsert = false)
    {
        return panelFrame()->aiWriteContent(content, context(target, upsert));
    }

    HmiDevice *panel = nullptr;
};

// Each row is one write that is either taken or refused with a code and a text that lets the
// sender repair it: the row at fault, the id, or a follow-up call to look up what is allowed.
TEST_F(HmiAiPanelTest, WriteChecksNameWhatToFix)
{
    HmiManagerFrame *f = panelFrame();
    HmiConnection stored;
    stored.id = QStringLiteral("Stored");
    stored.driver = QStringLiteral("modbus-tcp");
    hmiTestContent(f->store).connections = {stored};
    struct Case
    {
        const char *name;
        const char *target;
        bool upsert;
        const char *content;
        const char *code;
        const char *message; // exact, or empty
        // A piece of text looked for in the whole of the result's data, for findings listed there
        // and not in the message. Empty when there is nothing to look for.
        const char *inDiagnostics;
    };
    // Some rows differ in one thing. Tag T1 on Stored is refused by a Write whose connections
    // leave Stored out, and taken by an Upsert, which keeps it. The connection id "new" meets
    // "New" from the same request. Items are counted from 1, so the faults after T1 are named as
    // items 2 and 3.
    const Case cases[] = {
        {"a blank alarm var is not resolved", "alarms", false, R"({"alarms":[{"id":"A1","var":" "}]})", "", "", ""},
        {"an unresolvable alarm var", "alarms", false, R"({"alarms":[{"id":"A1","var":"Ghost.X"}]})", "hmi_path_invalid",
         "", "alarm A1: "},
        {"a tag without id at item 2", "tags", true, R"({"tags":[{"id":"T1"},{"type":"INT"},3]})", "invalid_tags",
         "Each tags[] item needs id (name is accepted as an alias). Missing id at item 2, 3.", ""},
        {"a tag id with a dot", "tags", true, R"({"tags":[{"id":"Robot.State"}]})", "invalid_tags",
         "Tag id must be letters, digits, and underscore only (no dots). Invalid: Robot.State.", ""},
        {"tag ids of another script", "tags", true, R"({"tags":[{"id":"温度_1"}]})", "", "", ""},
        {"tags not a list", "tags", true, R"({"tags":"T1"})", "invalid_tags", "tags must be a JSON array of objects.", ""},
        {"a connection of the same request", "", false,
         R"({"connections":[{"id":"New","driver":"modbus-tcp","host":"127.0.0.1"}],)"
         R"("tags":[{"id":"T1","type":"INT","connectionId":"new","address":"4x5"}]})",
         "", "", ""},
        {"a stored connection a Write leaves out", "", false,
         R"({"connections":[{"id":"New","driver":"modbus-tcp"}],"tags":[{"id":"T1","connectionId":"Stored","address":"4x5"}]})",
         "unknown_connection", "Tag T1: unknown connection Stored", ""},
        {"an upsert keeps the stored connection", "", true,
         R"({"connections":[{"id":"New","driver":"modbus-tcp"}],"tags":[{"id":"T1","type":"INT","connectionId":"Stored","address":"4x5"}]})",
         "", "", ""},
        {"an address outside the schema", "tags", true,
         R"({"tags":[{"id":"T1","type":"INT","connectionId":"Stored","address":"9x5"}]})", "invalid_address", "", ""},
        {"an internal tag is not looked up", "tags", true,
         R"({"tags":[{"id":"HMI_T1","kind":"internal","connectionId":"Nowhere"}]})", "", "", ""},
        {"an unknown driver", "connections", true, R"({"connections":[{"id":"C9","driver":"profibus"}]})",
         "unknown_driver", "unknown driver profibus on connection C9", ""},
        {"a script that is no object", "scripts", false, R"({"scripts":[7]})", "invalid_script", "", "#1"},
        {"script ids differing in case", "scripts", false,
         R"({"scripts":[{"id":"S1","source":"var a = 1;"},{"id":"s1","source":"var b = 2;"}]})", "invalid_script", "",
         "duplicate script id s1"},
        {"an empty script", "scripts", false, R"({"scripts":[{"id":"S1","source":" "}]})", "empty_script",
         "Empty scripts: S1.", ""},
        {"tasks not a list", "tasks", false, R"({"tasks":{"id":"T"}})", "invalid_task",
         "tasks must be a JSON array of objects.", ""},
        {"an unknown startup screen", "", false, R"({"startupScreenId":" Nope "})", "unknown_screen",
         "startupScreenId Nope does not exist.", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the store as it was, taken anew for each row, since accepted rows before it
        // may have changed more than the connections and tags that are put back.
        const HmiProjectStore before = f->store;
        const AiFrameWriteResult result = panelWrite(QLatin1String(c.target), QString::fromUtf8(c.content), c.upsert);
        if (QByteArray(c.code).isEmpty()) {
            EXPECT_TRUE(result.ok) << result.errorCode.toStdString() << " " << result.message.toStdString()
                                   << compact(result.data).toStdString();
            // An accepted row may have replaced the connections or added tags. Later rows need the
            // connection Stored and must not meet an old T1, so both lists are put back before
            // going on.
            hmiTestContent(f->store).connections = {stored};
            hmiTestContent(f->store).tags.clear();
            continue;
        }
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorCode, QLatin1String(c.code));
        EXPECT_EQ(result.writtenUnits, -1);
        if (!QByteArray(c.message).isEmpty()) {
            EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        }
        if (!QByteArray(c.inDiagnostics).isEmpty()) {
            EXPECT_TRUE(compact(result.data).contains(QString::fromUtf8(c.inDiagnostics)))
                << compact(result.data).toStdString();
        }
        // The sizes suffice to show that a row refused for its tags did not leave its connections
        // behind, or the other way round.
        EXPECT_EQ(f->store.tags().size(), before.tags().size());
        EXPECT_EQ(f->store.connections().size(), before.connections().size());
        const QJsonObject arguments = result.suggestedCall.value("arguments").toObject();
        // An unknown connection or driver comes with a ready call that lists the drivers for this
        // panel. The root in its arguments must be Panel1: the PLC's HMI has drivers of its own.
        if (result.errorCode == QLatin1String("unknown_connection") || result.errorCode == QLatin1String("unknown_driver")) {
            EXPECT_EQ(result.suggestedCall.value("name").toString(), QStringLiteral("ListHmiCatalog"));
            EXPECT_EQ(arguments.value("kind").toString(), QStringLiteral("driver"));
            EXPECT_EQ(arguments.value("hmi_root").toString(), QStringLiteral("Panel1"));
        }
        // For an address the useful follow-up is the schema of the driver concerned, so the call
        // names modbus-tcp, the driver of the connection Stored that the tag uses.
        if (result.errorCode == QLatin1String("invalid_address")) {
            EXPECT_EQ(arguments.value("kind").toString(), QStringLiteral("addressSchema"));
            EXPECT_EQ(arguments.value("types").toArray(), QJsonArray{QStringLiteral("modbus-tcp")});
            EXPECT_TRUE(result.hint.contains(QStringLiteral("types=[\"modbus-tcp\"]")));
        }
        // The payload has spaces around the id, and the hint gives the path with the trimmed one,
        // so it can be used as it stands.
        if (result.errorCode == QLatin1String("unknown_screen")) {
            EXPECT_EQ(result.hint, QStringLiteral("Create the screen at Panel1/screens/Nope first."));
        }
    }
}

// Follows credentials through refusal, storing, merging, reading back and clearing. At no point
// may the plain text be stored or come back in an answer.
TEST_F(HmiAiFacadeTest, CredentialsAreCheckedHashedAtOnceAndNeverEchoed)
{
    HmiManagerFrame *f = frame();
    QString users = QStringLiteral("{\"users\":[");
    // Six users, each with a credential that is not accepted and holds the user's number, so that
    // each can be searched for on its own. The second placeholder occurs twice and is filled by
    // one arg call.
    for (int i = 1; i <= 6; ++i)
        users += QStringLiteral("%1{\"id\":\"U%2\",\"pin\":\"12x%2\"}").arg(i > 1 ? "," : "").arg(i);
    users += QStringLiteral("]}");
    const AiFrameWriteResult refused = write(QStringLiteral("users"), users);
    EXPECT_EQ(refused.errorCode, QStringLiteral("invalid_user_secret"));
    // The message names the user and the field at fault, and stops after five of the six users, so
    // a long list of bad entries can't flood it.
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("Invalid HMI user credential: U1 (pin): ")));
    EXPECT_TRUE(refused.message.contains(QStringLiteral("U5 (pin)")));
    EXPECT_FALSE(refused.message.contains(QStringLiteral("U6")));
    // Message, hint and data are searched together, and for all six, including U6, which the
    // message leaves out.
    for (int i = 1; i <= 6; ++i)
        EXPECT_FALSE((refused.message + refused.hint + compact(refused.data)).contains(QStringLiteral("12x%1").arg(i)));
    EXPECT_TRUE(f->store.users().isEmpty());

    ASSERT_TRUE(write(QStringLiteral("users"),
                      R"({"users":[{"id":"Op","name":"Operator","level":3,"pin":"4711"},)"
                      R"({"id":"Boss","level":9,"secretKind":"password","pin":"Top#Secret1"}]})")
                    .ok);
    // Kept for the comparison further down. Hashing the credential again would most likely give
    // other text, so an equal hash shows that the stored one was left alone.
    const QString opHash = f->store.users().at(0).pinHash;
    EXPECT_TRUE(hmiVerifyUserPin(f->store.users().at(0), QStringLiteral("4711")));
    EXPECT_TRUE(f->store.users().at(0).pin.isEmpty());
    EXPECT_FALSE(compact(f->contentPartJson(QStringLiteral("users"))).contains(QStringLiteral("4711")));

    // An Upsert without pin keeps the credential and its kind; fields left out take their defaults.
    AiFrameWriteResult upsert = write(QStringLiteral("users"), R"({"users":[{"id":"boss","level":8}]})", true);
    ASSERT_TRUE(upsert.ok);
    EXPECT_EQ(upsert.data.value("updated").toInt(), 1);
    // The upsert wrote "boss" and still met the user stored as "Boss". Had it missed, there would
    // be a new user without a credential and the checks of kind and secret below would fail.
    const HmiUser *boss = hmiFindUser(f->store.users(), QStringLiteral("Boss"));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->secretKind, QStringLiteral("password"));
    EXPECT_TRUE(hmiVerifyUserPin(*boss, QStringLiteral("Top#Secret1")));
    EXPECT_EQ(boss->level, 8);

    // The users read back, changed and written whole keep the credentials they state.
    QJsonObject readBack = f->contentPartJson(QStringLiteral("users"));
    // Qt's JSON values are copies, so the changed user has to be put back into the list and the
    // list back into the object before it is written.
    QJsonArray list = readBack.value("users").toArray();
    QJsonObject op = list.at(0).toObject();
    op.insert("level", 4);
    list[0] = op;
    readBack.insert("users", list);
    ASSERT_TRUE(write(QStringLiteral("users"), compact(readBack)).ok);
    // What was read holds no hash, just the statement that there is one. The Write takes that
    // statement as keep, so the level changes from 3 to 4 while the hash stays the same, letter
    // for letter.
    EXPECT_EQ(f->store.users().at(0).pinHash, opHash);
    EXPECT_EQ(f->store.users().at(0).level, 4);
    EXPECT_TRUE(hmiUserHasPin(f->store.users().at(1)));

    // "pin" "" clears; a Write entry that states no credential has none.
    ASSERT_TRUE(write(QStringLiteral("users"), R"({"users":[{"id":"Op","pin":""}]})", true).ok);
    EXPECT_FALSE(hmiUserHasPin(*hmiFindUser(f->store.users(), QStringLiteral("Op"))));
    ASSERT_TRUE(write(QStringLiteral("users"), R"({"users":[{"id":"Boss"}]})").ok);
    // A Write replaces the list, so Op is gone and one user remains. Boss lost the credential
    // because this entry neither sent one nor stated that one exists.
    ASSERT_EQ(f->store.users().size(), 1);
    EXPECT_FALSE(hmiUserHasPin(f->store.users().at(0)));
}

// Shows for one part after another what merging keeps and what replacing drops: alarms, runtime,
// navigation, scripts and at the end tags, where a Write still holds on to what a screen uses.
TEST_F(HmiAiFacadeTest, UpsertMergesByIdAndWriteReplaces)
{
    HmiManagerFrame *f = frame();
    ASSERT_TRUE(write(QStringLiteral("alarms"), R"({"alarms":[{"id":"A1","message":"one"},{"id":"A2","message":"two"}]})").ok);
    // "a1" meets A1 in place: the row stays first and takes the new spelling and message. The
    // entry with a blank id is passed over and creates nothing, so created is 0 and the list still
    // has two alarms.
    AiFrameWriteResult merged =
        write(QStringLiteral("alarms"), R"({"alarms":[{"id":"a1","message":"ONE"},{"id":" ","message":"blank"}]})", true);
    ASSERT_TRUE(merged.ok);
    EXPECT_EQ(merged.data.value("updated").toInt(), 1);
    EXPECT_EQ(merged.data.value("created").toInt(), 0);
    ASSERT_EQ(f->store.alarms().size(), 2);
    EXPECT_EQ(f->store.alarms().at(0).id, QStringLiteral("a1"));
    EXPECT_EQ(f->store.alarms().at(0).message, QStringLiteral("ONE"));

    // The runtime is one object and has no id to merge by. projectId is not in the payload and
    // must survive, and the part counts as updated although the limit sent is the 500 it already
    // had.
    hmiTestContent(f->store).runtime.projectId = QStringLiteral("Plant");
    hmiTestContent(f->store).runtime.alarmHistoryMax = 500;
    merged = write(QStringLiteral("runtime"), R"({"runtime":{"alarmHistoryMax":500}})", true);
    ASSERT_TRUE(merged.ok);
    EXPECT_EQ(merged.data.value("updated").toInt(), 1);
    EXPECT_EQ(f->store.runtime().projectId, QStringLiteral("Plant"));

    // The navigation is accepted wrapped once or twice in "nav". Both fields are reset in each
    // round, since the first round has already set the title and would let the second pass without
    // writing anything.
    for (const char *nav : {R"({"nav":{"title":"Plant A"}})", R"({"nav":{"nav":{"title":"Plant A"}}})"}) {
        hmiTestContent(f->store).nav.showClock = false;
        hmiTestContent(f->store).nav.title.clear();
        ASSERT_TRUE(write(QStringLiteral("nav"), QLatin1String(nav), true).ok);
        EXPECT_EQ(f->store.nav().title, QStringLiteral("Plant A")) << nav;
        EXPECT_FALSE(f->store.nav().showClock) << nav;
    }

    ASSERT_TRUE(write(QStringLiteral("scripts"), R"({"scripts":[{"id":"Calc","description":"old","source":"var a = 1;"}]})").ok);
    // An id that differs just in case replaces the stored script with all its fields and takes the
    // new spelling, so there is still one script afterwards.
    ASSERT_TRUE(write(QStringLiteral("scripts"), R"({"scripts":[{"id":"CALC","description":"new","source":"var b = 2;"}]})", true).ok);
    ASSERT_EQ(f->store.scripts().size(), 1);
    EXPECT_EQ(f->store.scripts().at(0).id, QStringLiteral("CALC"));
    EXPECT_EQ(f->store.scripts().at(0).description, QStringLiteral("new"));
    EXPECT_EQ(f->store.scripts().at(0).source, QStringLiteral("var b = 2;"));

    // A tags Write keeps the PLC tag a screen still uses and drops the others.
    HmiScreenEditor *main = editorWith({testElement(QStringLiteral("N1"), QStringLiteral("Numeric"), 8, 8)});
    ASSERT_TRUE(main->aiWriteContent(R"({"elements":[{"id":"N1","bindings":[{"prop":"value","var":"Motor.Speed"}]}]})",
                                     context(QString(), true))
                    .ok);
    // The binding was written as Motor.Speed and now holds the id of the tag made for it. That id
    // is read back here, not assumed, because the naming is up to the write.
    const QString used = main->currentDocument().elements.at(0).bindings.value(0).var;
    ASSERT_NE(hmiFindTag(f->store.tags(), used), nullptr);
    // A copy of the used tag, so it belongs to the same connection and is as much a PLC tag as the
    // other. It differs in id and variable, which leaves use by a screen as the one reason to keep
    // or drop it.
    HmiTag unused = *hmiFindTag(f->store.tags(), used);
    unused.id = QStringLiteral("Motor_Unused");
    unused.plcVarName = QStringLiteral("Motor.Unused");
    HmiTag internal;
    internal.id = QStringLiteral("Scratch");
    internal.kind = QStringLiteral("internal");
    hmiTestContent(f->store).tags << unused << internal;
    ASSERT_TRUE(write(QStringLiteral("tags"), R"({"tags":[{"id":"Fresh","type":"INT"}]})").ok);
    QStringList ids;
    for (const HmiTag &tag : f->store.tags())
        ids.append(tag.id);
    // The order is checked too: the tags sent come first and the kept one after them. The unused
    // PLC tag and the internal tag Scratch are both gone.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("Fresh"), used}));
}

// Collects the smaller rules of project writes: merging of texts, the checks on schema version and
// mode, fields that a target ignores, and text resources.
TEST_F(HmiAiFacadeTest, LocalesAndTheProjectWriteRules)
{
    HmiManagerFrame *f = frame();
    hmiTestContent(f->store).locales.strings.insert(QStringLiteral("Home.title"),
                                    HmiLocaleRow{{QStringLiteral("en"), QStringLiteral("Home")},
                                                 {QStringLiteral("zh"), QStringLiteral("主页")}});
    // Merging goes down to the single language: Home.title gets a new English text and keeps its
    // Chinese one, so one row counts as updated and New.key as created. "EN" is the listed "en"
    // and is not added again, "de" goes to the end, and the blank default language leaves "en" in
    // place.
    AiFrameWriteResult result = write(QStringLiteral("locales"),
                                      R"({"strings":{"Home.title":{"en":"Start"},"New.key":{"en":"New"}},)"
                                      R"("languages":["EN","de"],"defaultLang":" "})",
                                      true);
    ASSERT_TRUE(result.ok) << result.errorCode.toStdString();
    EXPECT_EQ(result.data.value("created").toInt(), 1);
    EXPECT_EQ(result.data.value("updated").toInt(), 1);
    EXPECT_EQ(f->store.locales().strings.value("Home.title").value("en"), QStringLiteral("Start"));
    EXPECT_EQ(f->store.locales().strings.value("Home.title").value("zh"), QStringLiteral("主页"));
    EXPECT_EQ(f->store.locales().languages.last(), QStringLiteral("de"));
    EXPECT_EQ(f->store.locales().languages.filter(QRegularExpression(QStringLiteral("^en$"), QRegularExpression::CaseInsensitiveOption)).size(), 1);
    EXPECT_EQ(f->store.locales().defaultLang, QStringLiteral("en"));

    // The same part as a Write: the strings are replaced as a whole, and since the payload names
    // no languages, the "de" added above is gone as well.
    ASSERT_TRUE(write(QStringLiteral("locales"), R"({"strings":{"Only":{"en":"x"}}})").ok);
    EXPECT_EQ(f->store.locales().strings.keys(), QStringList{QStringLiteral("Only")});
    EXPECT_FALSE(f->store.locales().languages.contains(QStringLiteral("de")));

    result = write(QStringLiteral("locales"), R"({"strings":{"Bad":"bare"}})", true);
    EXPECT_EQ(result.errorCode, QStringLiteral("invalid_locale"));
    // The hint gives the full path of the part twice, so both places in its text must have been
    // filled with this HMI's root.
    EXPECT_EQ(result.hint.count(root() + QStringLiteral("/locales")), 2);
    // The index path takes locale strings as well, without the wrapper or the part's own path.
    ASSERT_TRUE(write(QString(), R"({"strings":{"Loose":{"en":"y"}}})").ok);
    EXPECT_TRUE(f->store.locales().strings.contains(QStringLiteral("Loose")));

    // Empty text, an array, a bare string and markup all fail alike: a part's write needs a JSON
    // object at the top.
    for (const char *bad : {"", "[1]", "\"text\"", "<svg/>"})
        EXPECT_EQ(write(QStringLiteral("alarms"), QLatin1String(bad)).errorCode, QStringLiteral("invalid_json")) << bad;
    // Just a whole number other than 1 is refused. A fraction or a text in schemaVersion is passed
    // over, and the payload without any alarms is accepted too.
    EXPECT_TRUE(write(QStringLiteral("alarms"), R"({"schemaVersion":1.5})").ok);
    EXPECT_TRUE(write(QStringLiteral("alarms"), R"({"schemaVersion":"two"})").ok);
    result = write(QStringLiteral("alarms"), R"({"schemaVersion":2})");
    EXPECT_EQ(result.errorCode, QStringLiteral("unsupported_schema"));
    EXPECT_EQ(result.message, QStringLiteral("HMI schemaVersion must be 1."));
    // A PLC's HMI takes embedded in any case, and a blank mode counts as not given. Standalone
    // belongs to a panel, which a test of its own covers below.
    result = write(QString(), R"({"mode":"standalone"})");
    EXPECT_EQ(result.errorCode, QStringLiteral("invalid_mode"));
    EXPECT_EQ(result.message, QStringLiteral("This HMI only supports mode=embedded."));
    EXPECT_TRUE(write(QString(), R"({"mode":"EMBEDDED"})").ok);
    EXPECT_TRUE(write(QString(), R"({"mode":"  "})").ok);

    const int tagCount = f->store.tags().size();
    // Written to the alarms path, so the tags in the same payload do not belong there. They are
    // reported by name as ignored and the alarms are still stored, which is why the tag count must
    // not move.
    result = write(QStringLiteral("alarms"), R"({"alarms":[{"id":"A9","message":"m"}],"tags":[{"id":"X1"}]})");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.data.value("ignored_fields").toArray(), QJsonArray{QStringLiteral("tags")});
    EXPECT_EQ(f->store.tags().size(), tagCount);
    // Screens can't be made through the index: the list is ignored with a flag of its own and the
    // general writing hint, and no screen Hack appears. An empty theme id falls back to "default".
    result = write(QString(), R"({"screens":[{"screenId":"Hack","file":"x"}],"themeId":""})");
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.data.value("screens_ignored").toBool());
    EXPECT_EQ(result.hint, hmiContentWriteHint(f));
    EXPECT_LT(f->store.index().indexOfScreen(QStringLiteral("Hack")), 0);
    EXPECT_EQ(f->store.index().themeId, QStringLiteral("default"));
    // The navigation fields stand at the top level and not inside "nav", so both are reported as
    // ignored and the title stays empty. The write still succeeds; runtime behaves the same way
    // below.
    result = write(QStringLiteral("nav"), R"({"title":"T","items":[]})");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.data.value("ignored_fields").toArray().size(), 2);
    EXPECT_TRUE(f->store.nav().title.isEmpty());
    result = write(QStringLiteral("runtime"), R"({"projectId":"P"})");
    EXPECT_EQ(result.data.value("ignored_fields").toArray(), QJsonArray{QStringLiteral("projectId")});
    // The startup screen is set to an id that no screen has, straight in the store. An empty id
    // has to clear it and is not looked up as a screen.
    hmiTestContent(f->store).index.startupScreenId = QStringLiteral("Gone");
    ASSERT_TRUE(write(QString(), R"({"startupScreenId":""})").ok);
    EXPECT_TRUE(f->store.index().startupScreenId.isEmpty());

    // The refusal depends on target and upsert alone, before the content is looked at, which is
    // why text that is no SVG still gets this code and not invalid_svg.
    result = write(QStringLiteral("resources/x.svg"), QStringLiteral("not even read"), true);
    EXPECT_EQ(result.errorCode, QStringLiteral("upsert_not_supported"));
    // A drawing may also come inside JSON. The empty "content" is passed over in favour of "svg",
    // and the spaces around the text are trimmed, so the stored bytes equal the original. Its
    // quotes are escaped first, or the JSON around it would end early.
    result = write(QStringLiteral("resources/x.svg"), QStringLiteral("{\"content\":\"\",\"svg\":\"  %1  \"}")
                                                          .arg(QString::fromUtf8(kPumpSvg).replace("\"", "\\\"")));
    ASSERT_TRUE(result.ok) << result.errorCode.toStdString() << result.message.toStdString();
    EXPECT_EQ(f->store.assets().value(QStringLiteral("resources/x.svg")), QByteArray(kPumpSvg));
    // The extension decides: text can't be written to a .png, however much it looks like SVG, and
    // a .svg needs text that is an SVG.
    EXPECT_EQ(write(QStringLiteral("resources/x.png"), QStringLiteral("<svg/>")).errorCode, QStringLiteral("binary_resource"));
    EXPECT_EQ(write(QStringLiteral("resources/y.svg"), QStringLiteral("svg")).errorCode, QStringLiteral("invalid_svg"));

    ASSERT_TRUE(write(QStringLiteral("users"), R"({"users":[{"id":"Op","pin":"1234"}]})").ok);
    // One payload with two parts. The counts are added up over the parts: two new alarms give
    // created 2, and "op" meeting the stored Op gives updated 1.
    result = write(QString(), R"({"alarms":[{"id":"N1","message":"a"},{"id":"N2","message":"b"}],"users":[{"id":"op","level":2}]})", true);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.data.value("created").toInt(), 2);
    EXPECT_EQ(result.data.value("updated").toInt(), 1);
}

TEST_F(HmiAiPanelTest, TheStandAloneModeBelongsToAPanel)
{
    // A panel takes both modes, in any case, where the PLC's HMI above refuses standalone. Another
    // word is refused with a message that names the panel's own mode.
    EXPECT_TRUE(panelWrite(QString(), R"({"mode":"standalone"})").ok);
    EXPECT_TRUE(panelWrite(QString(), R"({"mode":"EMBEDDED"})").ok);
    EXPECT_EQ(panelWrite(QString(), R"({"mode":"cloud"})").message, QStringLiteral("This HMI only supports mode=standalone."));
}

// Goes through naming, editing, renaming and deleting of resources. The stored names become file
// names at the next save, so a name that could leave the resources folder must never get into the
// store.
TEST_F(HmiAiFacadeTest, ResourceOperationsKeepNamesInsideTheResourcesFolder)
{
    HmiManagerFrame *f = frame();
    // Twelve bytes, given with their length: the eight-byte signature a PNG file starts with and
    // four dots as filling.
    const QByteArray png("\x89PNG\r\n\x1a\n....", 12);
    struct WriteCase
    {
        const char *path;
        bool ok;
    };
    // Refused are a space, a subfolder, a leading dot, a second dot and a step up with "..", while
    // letters beyond ASCII, underscore and hyphen are fine. The folder must be spelled in lower
    // case to write, although editing, renaming and deleting below accept "Resources/".
    const WriteCase writes[] = {{"Resources/pump.png", false},  {"resources/my pump.png", false},
                                {"resources/a/b.png", false},   {"resources/.hidden.png", false},
                                {"resources/pump.old.png", false}, {"resources/../escape.png", false},
                                {"resources/Pumpe_Ölpumpe-2.png", true}, {"resources/pump.png", true}};
    for (const WriteCase &c : writes) {
        QString code;
        bool created = false;
        // The last two rows are new files, so created follows ok in every row; a refused write
        // must leave the flag false.
        EXPECT_EQ(f->aiWriteResource(QString::fromUtf8(c.path), png, &created, &code), c.ok) << c.path;
        EXPECT_EQ(code, c.ok ? QString() : QStringLiteral("invalid_resource")) << c.path;
        EXPECT_EQ(created, c.ok) << c.path;
    }
    QString code;
    EXPECT_FALSE(f->aiWriteResource(QStringLiteral("resources/empty.png"), QByteArray(), nullptr, &code));
    EXPECT_EQ(code, QStringLiteral("invalid_resource"));
    // Starts out true so that the call has to clear it: writing over a resource that exists
    // succeeds but creates nothing.
    bool created = true;
    EXPECT_TRUE(f->aiWriteResource(QStringLiteral("resources/pump.png"), png, &created));
    EXPECT_FALSE(created);

    const QByteArray three = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect fill=\"#111\"/><rect fill=\"#111\"/>"
                             "<rect fill=\"#111\"/></svg>";
    ASSERT_TRUE(f->aiWriteResource(QStringLiteral("resources/three.svg"), three));
    // The colour occurs three times and replace_all is off, so nothing is replaced and the message
    // gives the number of matches. The same edit with replace_all on replaces all three further
    // down.
    AiFramePatchResult patch = f->aiEditResource(QStringLiteral("Resources/three.svg"), "#111", "#222", false);
    EXPECT_EQ(patch.errorCode, QStringLiteral("old_string_not_unique"));
    EXPECT_EQ(patch.errorMessage, QStringLiteral("old_string matched 3 times. Pass replace_all=true or a longer span."));
    // The replacement itself would match, but its outcome holds a script element. The result of an
    // edit is checked like a newly written drawing, and the stored bytes must stay as they were.
    patch = f->aiEditResource(QStringLiteral("resources/three.svg"), "<rect", "<script>alert(1)</script><rect", true);
    EXPECT_EQ(patch.errorCode, QStringLiteral("unsafe_svg"));
    EXPECT_EQ(f->store.assets().value(QStringLiteral("resources/three.svg")), three);
    patch = f->aiEditResource(QStringLiteral("resources/three.svg"), "#111", "#222", true);
    EXPECT_TRUE(patch.ok);
    EXPECT_EQ(patch.replacements, 3);
    EXPECT_EQ(f->aiEditResource(QStringLiteral("resources/pump.png"), "a", "b", false).errorCode,
              QStringLiteral("ai_patch_not_supported"));
    EXPECT_EQ(f->aiEditResource(QStringLiteral("resources/three.svg"), "#999", "b", false).errorCode,
              QStringLiteral("old_string_not_found"));

    HmiElement picture = testElement(QStringLiteral("Pic"), QStringLiteral("Image"), 8, 8);
    // Spaces around the path are put there on purpose: the rename below has to count this element
    // as a user of the picture all the same.
    picture.props.insert(QStringLiteral("src"), QStringLiteral("  resources/pump.png "));
    editorWith({picture});
    // Saves to a separate folder so that the picture is on disk under its old name. The rename
    // below can then be seen to leave the disk alone until the next save.
    ASSERT_TRUE(f->saveProject(temp.path() + QStringLiteral("/saved"), nullptr, true));
    const QString hmiFolder = temp.path() + QStringLiteral("/saved/") + root();
    const QString onDisk = hmiFolder + QStringLiteral("/resources/pump.png");
    ASSERT_TRUE(QFile::exists(onDisk));

    struct RenameCase
    {
        const char *name;
        const char *code;
        const char *message;
    };
    // Pump.png differs from the current name in case alone and counts as the same name. The last
    // row is not a refusal: "three" becomes three.png, which does not clash with three.svg because
    // the extension is part of the name.
    const RenameCase refusals[] = {
        {"tank.svg", "invalid_name", "Keep the file extension. new_name may omit it."},
        {"Pump.png", "invalid_name", "new_name is the same as the current file name."},
        {"my tank", "invalid_name", "new_name must be a file name such as pump.png or tank.svg."},
        {"../tank.png", "invalid_name", "new_name is a file name in resources/, such as pump.png: it names no other folder."},
        {"sub/tank.png", "invalid_name", "new_name is a file name in resources/, such as pump.png: it names no other folder."},
        {"three", "", ""},
    };
    for (const RenameCase &c : refusals) {
        const AiFrameRenameResult refused = f->aiRenameResource(QStringLiteral("Resources/pump.png"), QLatin1String(c.name));
        if (!QByteArray(c.code).isEmpty()) {
            EXPECT_EQ(refused.errorCode, QLatin1String(c.code)) << c.name;
            EXPECT_EQ(refused.message, QLatin1String(c.message)) << c.name;
        } else {
            EXPECT_TRUE(refused.ok) << c.name << refused.errorCode.toStdString();
            // Takes the one accepted rename back, so the rename after the loop finds pump.png
            // again whatever the order of the rows.
            ASSERT_TRUE(f->aiRenameResource(QStringLiteral("resources/three.png"), QStringLiteral("pump")).ok);
        }
    }
    // The new name may repeat the resources/ folder it is already in. Another folder in front of
    // it, as in two rows above, is refused.
    const AiFrameRenameResult renamed = f->aiRenameResource(QStringLiteral("Resources/pump.png"), QStringLiteral("resources/tank.png"));
    ASSERT_TRUE(renamed.ok) << renamed.errorCode.toStdString();
    EXPECT_EQ(renamed.details.value("src").toString(), QStringLiteral("resources/tank.png"));
    EXPECT_EQ(renamed.details.value("refs_updated").toInt(), 1);
    EXPECT_EQ(f->screenDocument(QStringLiteral("Main")).elements.at(0).propString(QStringLiteral("src")),
              QStringLiteral("resources/tank.png"));
    EXPECT_FALSE(f->store.assets().contains(QStringLiteral("resources/pump.png")));
    // The rename changes the store alone. The old file goes and the new one comes with the save
    // that follows, so leaving without saving keeps the disk consistent with the saved screens.
    EXPECT_TRUE(QFile::exists(onDisk)) << "the disk follows at the next save";
    ASSERT_TRUE(f->saveProject(temp.path() + QStringLiteral("/saved"), nullptr, true));
    EXPECT_FALSE(QFile::exists(onDisk));
    EXPECT_TRUE(QFile::exists(hmiFolder + QStringLiteral("/resources/tank.png")));

    // The folder itself is no resource and gets another code than a file that does not exist.
    EXPECT_EQ(f->aiDeleteResource(QStringLiteral("resources")).errorCode, QStringLiteral("invalid_resource"));
    EXPECT_EQ(f->aiDeleteResource(QStringLiteral("resources/none.png")).errorCode, QStringLiteral("not_found"));
    const AiFrameDeleteResult deleted = f->aiDeleteResource(QStringLiteral("Resources/three.svg"));
    EXPECT_TRUE(deleted.ok && deleted.deleted);
    // No element uses this drawing, so the key is absent altogether, not present with an empty
    // list.
    EXPECT_FALSE(deleted.details.contains("used_by"));
}

// An HMI opened read-only (one screen file damaged): every road of the assistant that would change it is
// refused with the reason the banner gives, and the HMI is as it was: its index, screens, tags, resources,
// tree and undo stacks.
TEST_F(HmiAiFacadeTest, EveryAssistantRoadIsRefusedOnAReadOnlyHmiWithItsReason)
{
    // Everything is built and saved while the HMI can still be changed. Main and Second stay
    // intact, so the roads below have a screen to open, a drawing to edit and a second choice for
    // the startup screen.
    addScreen(QStringLiteral("Main"));
    addScreen(QStringLiteral("Second"));
    addScreen(QStringLiteral("Broken"));
    ASSERT_TRUE(write("resources/pump.svg", QString::fromUtf8(kPumpSvg)).ok);
    ASSERT_TRUE(project->saveProject());
    QFile broken(temp.filePath(QStringLiteral("PLC_1/HMI/screens/Broken.json")));
    // The new text is valid JSON of six bytes but an array where a screen needs an object, so the
    // file can be parsed and is still no screen.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate) && broken.write("[1, 2]") == 6);
    // Closed before the project is opened again, so the damaged text is on disk and not in the
    // file's buffer.
    broken.close();
    // Replaces the project and with it the PLC and its frame. The fixture's plc pointer is stale
    // from here until it is looked up again below; frame() and root() must not be used in between.
    project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    {
        // Lives just for the opening, so boxes that come up while the damaged HMI is loaded are
        // not counted among those of the roads.
        ModalAnswerer boxes;
        ASSERT_TRUE(project->openProject(temp.path()));
    }
    plc = project->findPlc(QStringLiteral("PLC_1"));
    HmiManagerFrame *f = frame();
    ASSERT_NE(f, nullptr);
    // The reason must name the damaged file. Every refusal below is compared with this whole text,
    // so the wording is taken from the frame and not repeated here.
    const QString why = f->readOnlyText();
    ASSERT_TRUE(why.contains(QStringLiteral("Broken.json"))) << why.toStdString();
    auto *main = qobject_cast<HmiScreenEditor *>(f->openEditorForScreen(QStringLiteral("Main")));
    ASSERT_NE(main, nullptr);
    // Gathers what a road could have changed into a list of texts: index, screen ids, number of
    // tags, resource names, the drawing's content, Main's document and its history. A failed
    // comparison then shows which of them moved.
    auto state = [f, main] {
        return QStringList{compact(f->store.index().toJson()), f->screenIds().join(','),
                           QString::number(f->store.tags().size()), QStringList(f->store.assets().keys()).join(','),
                           QString::fromUtf8(f->store.assets().value(QStringLiteral("resources/pump.svg"))),
                           compact(main->currentDocument().toJson()), QString::number(historyOf(main).count())};
    };
    const QStringList before = state();
    const QString screen = R"({"elements":[{"id":"lamp_1","type":"Lamp","x":8,"y":8,"w":40,"h":40}]})";
    // Gives code and message in the same pair as the other roads. An accepted creation gives an
    // empty code, which can't equal read_only and so fails the check.
    auto created = [this](const QString &path, const QString &content) {
        AiCreateRequest request;
        request.path = root() + path;
        request.content = content;
        const AiCreateResult result = project->createByPath(request);
        return std::make_pair(result.ok ? QString() : result.error, result.message);
    };
    const struct
    {
        const char *road;
        std::function<std::pair<QString, QString>()> run;
    } roads[] = {
        {"create a screen", [&] { return created(QStringLiteral("/screens/New"), QString()); }},
        {"create a template with content", [&] { return created(QStringLiteral("/templates/Shell"), screen); }},
        {"create a dialog", [&] { return created(QStringLiteral("/dialogs/Ask"), QString()); }},
        {"create over a shown screen with content", [&] { return created(QStringLiteral("/screens/Main"), screen); }},
        {"write the index", [&] {
             const AiFrameWriteResult r = write(QString(), R"({"startupScreenId":"Main"})");
             return std::make_pair(r.errorCode, r.message);
         }},
        {"write tags", [&] {
             const AiFrameWriteResult r = write("tags", R"({"tags":[{"name":"SineWave","type":"REAL"}]})", true);
             return std::make_pair(r.errorCode, r.message);
         }},
        {"write an SVG resource", [&] {
             const AiFrameWriteResult r = write("resources/tank.svg", QString::fromUtf8(kPumpSvg));
             return std::make_pair(r.errorCode, r.message);
         }},
        {"write a picture", [&] {
             // This call reports through output parameters and returns a bool. The two texts are
             // what the comparison needs, so the return value is left aside.
             QString code, message;
             f->aiWriteResource(QStringLiteral("resources/b.png"), QByteArray("\x89PNG....", 8), nullptr, &code, &message);
             return std::make_pair(code, message);
         }},
        {"edit a resource", [&] {
             const AiFramePatchResult r = f->aiEditResource("resources/pump.svg", "#ff0000", "#00ff00", false);
             return std::make_pair(r.errorCode, r.errorMessage);
         }},
        {"rename a resource", [&] {
             const AiFrameRenameResult r = project->renameByPath(root() + QStringLiteral("/resources/pump.svg"), "tank");
             return std::make_pair(r.errorCode, r.message);
         }},
        {"delete a resource", [&] {
             const AiFrameDeleteResult r = f->aiDeleteResource("resources/pump.svg");
             return std::make_pair(r.errorCode, r.errorMessage);
         }},
        {"write a screen", [&] {
             const AiFrameWriteResult r = main->aiWriteContent(screen, context(QString(), true));
             return std::make_pair(r.errorCode, r.message);
         }},
        {"delete a screen", [&] {
             // As the delete is refused, main stays a valid editor; state() reads it after each
             // road and later for the menu.
             const AiFrameDeleteResult r = main->aiDeleteFrame(project.get());
             return std::make_pair(r.errorCode, r.errorMessage);
         }},
    };
    // All roads run against the same HMI and are compared with one state taken at the start, so a
    // road that got through would also show up in those after it.
    for (const auto &road : roads) {
        ModalAnswerer boxes;
        const auto [code, message] = road.run();
        EXPECT_EQ(code, QStringLiteral("read_only")) << road.road << ": " << message.toStdString();
        EXPECT_EQ(message, why) << road.road;
        EXPECT_EQ(state(), before) << road.road;
        // The refusal goes back to the caller alone. A message box would stop the assistant's work
        // until the user answered it.
        EXPECT_EQ(boxes.texts, QStringList()) << road.road;
    }

    // The tree menu's "Set startup screen" says why too, and the startup screen stays.
    ASSERT_EQ(f->store.index().startupScreenId, QStringLiteral("Main"));
    std::unique_ptr<QMenu> menu(f->buildTreeMenu());
    QMenu *startup = nullptr;
    for (QAction *action : menu->actions()) {
        // An action without a submenu is skipped, so a plain entry with the same caption is not
        // taken for it.
        if (action->menu() && action->text() == QStringLiteral("Set startup screen"))
            startup = action->menu();
    }
    ASSERT_NE(startup, nullptr) << entryTexts(menu.get()).join(',').toStdString();
    ModalAnswerer boxes;
    ASSERT_NE(entry(startup, QStringLiteral("Second")), nullptr);
    // Second and not Main, since choosing the screen that is already the startup screen would
    // change nothing even on an HMI that can be written.
    entry(startup, QStringLiteral("Second"))->trigger();
    // Here the user did the choosing, so the reason is shown in a box. The fixture notes each box
    // as its title, a bar and its text.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("HMI|Not changed. ") + why});
    EXPECT_EQ(state(), before);
}

// The assistant's create takes the one screen id rule and compares ids as the index does: a twin of Main
// in another case is refused with the reason and leaves nothing behind; a letter outside the basic plane
// and the longest id are taken, listed and saved.
TEST_F(HmiAiFacadeTest, TheAssistantsCreateTakesTheOneScreenIdRule)
{
    ASSERT_NE(createMain(QString()), nullptr);
    // One character to the reader but two UTF-16 units in a QString. A rule that looked at single
    // units would see two halves, neither of them a letter.
    const QString outsideTheBasicPlane = QString::fromUcs4(U"\U0001D400bc");
    // 227 characters are accepted, and one more, in the table below, is refused as an invalid
    // path.
    const QString longest(227, QLatin1Char('s'));
    const struct
    {
        QString id;
        QString error; // empty when the screen is created
        QString message;
    } cases[] = {
        {QStringLiteral("MAIN"), QStringLiteral("create_failed"),
         QStringLiteral("Failed to create HMI screen MAIN: The screen 'Main' already exists; screen ids must differ in "
                        "more than case.")},
        {QStringLiteral("main"), QStringLiteral("create_failed"),
         QStringLiteral("Failed to create HMI screen main: The screen 'Main' already exists; screen ids must differ in "
                        "more than case.")},
        {longest + QLatin1Char('s'), QStringLiteral("invalid_path"), QStringLiteral("Invalid HMI screen id: ") + longest
                                                                         + QLatin1Char('s')},
        {QStringLiteral("a-b"), QStringLiteral("invalid_path"), QStringLiteral("Invalid HMI screen id: a-b")},
        {outsideTheBasicPlane, QString(), QString()},
        {longest, QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        AiCreateRequest request;
        request.path = root() + QStringLiteral("/screens/") + c.id;
        // The same small screen is sent for each id, so a refusal can't come from the content, and
        // a created screen can be known by its one element once it is saved.
        request.content = R"({"elements":[{"id":"label_1","type":"Label","x":8,"y":8,"w":40,"h":40,"props":{"text":"Hi"}}]})";
        const AiCreateResult result = project->createByPath(request);
        EXPECT_EQ(result.ok, c.error.isEmpty()) << result.error.toStdString() << " " << result.message.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(result.error, c.error);
            EXPECT_EQ(result.message, c.message);
        }
        // contains compares exactly, so MAIN is not found although Main is there. The list would
        // hold it just if a second screen had been made.
        EXPECT_EQ(frame()->screenIds().contains(c.id), c.error.isEmpty());
        EXPECT_EQ(frame()->openEditors().contains(c.id), c.error.isEmpty()) << "no hidden editor";
    }
    ASSERT_TRUE(project->saveProject());
    // Reads the files under the very names of the ids, which shows that both the longest id and
    // the one beyond the basic plane work as file names.
    for (const QString &id : {outsideTheBasicPlane, longest}) {
        const QByteArray saved = readText(temp.path() + QStringLiteral("/PLC_1/HMI/screens/") + id + QStringLiteral(".json"));
        EXPECT_EQ(QJsonDocument::fromJson(saved).object().value("elements").toArray().size(), 1) << id.toStdString();
    }
}

// The assistant's write of tags the save would refuse is refused with the save's reason and changes
// nothing: the project's saves go on as before; tags the save takes are written.
TEST_F(HmiAiFacadeTest, AWriteOfTagsTheSaveWouldRefuseIsRefusedWithItsReason)
{
    createMain(QString());
    // Saved once at the start, so a save that fails later is due to the tags written in between.
    ASSERT_TRUE(project->saveProject());
    const QJsonObject before = frame()->store.index().toJson();
    const int tags = frame()->store.tags().size();
    const struct
    {
        const char *content;
        QString reason; // empty when the write is taken
    } cases[] = {
        {R"({"tags":[{"id":"T0","kind":"internal","type":"INT"}]})", QStringLiteral("internal tag 'T0' must use HMI_ prefix")},
        {R"({"tags":[{"id":"HMI_S_Who","kind":"internal","scope":"session","persist":true,"type":"INT"}]})",
         QStringLiteral("session tag 'HMI_S_Who' must not persist")},
        {R"({"tags":[{"id":"HMI_T0","kind":"internal","type":"INT"}]})", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const AiFrameWriteResult written = write(QStringLiteral("tags"), QString::fromUtf8(c.content), true);
        EXPECT_EQ(written.ok, c.reason.isEmpty()) << written.message.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(written.errorCode, QStringLiteral("hmi_save_refused"));
            EXPECT_TRUE(written.message.contains(c.reason)) << written.message.toStdString();
            EXPECT_EQ(frame()->store.tags().size(), tags);
        }
        // Saves after refused rows too: a tag that was refused but still left in the store would
        // make this fail.
        EXPECT_TRUE(project->saveProject());
    }
    // One row of three was taken, hence one tag more. The index must be the same as before, since
    // a write of tags has no business in it.
    EXPECT_EQ(frame()->store.tags().size(), tags + 1);
    EXPECT_EQ(frame()->store.index().toJson(), before);
}

// The assistant's Create of a screen as large as the panel shows is taken; one element more is refused naming
// the bound, ids that differ only in case are refused by name, and neither leaves a screen. Elements it sends
// without ids get ids of their own, none taken twice.
TEST_F(HmiAiFacadeTest, TheAssistantsCreateOfAScreenAtThePanelsBoundIsTakenAndPastItRefusedNamingTheBound)
{
    // Lays the labels out 40 to a row and 24 rows deep, 20 pixels apart, then starts again at the
    // top. The last column ends at 780 + 16 = 796 and the last row at 460 + 16 = 476, so even the
    // full screen keeps within 800 by 480. The elements in more follow after the numbered ones.
    auto labels = [](int n, const QJsonArray &more = QJsonArray()) {
        QJsonArray elements;
        for (int e = 0; e < n; ++e)
            elements.append(QJsonObject{{"id", QStringLiteral("label_%1").arg(e + 1)}, {"type", "Label"},
                                        {"x", (e % 40) * 20}, {"y", (e / 40) % 24 * 20}, {"w", 16}, {"h", 16}});
        for (const QJsonValue &element : more)
            elements.append(element);
        return compact(QJsonObject{{"elements", elements}});
    };
    const QJsonObject unnamed{{"type", "Label"}, {"w", 16}, {"h", 16}};
    // In the last row label_1 and label_3 are given and two elements come without an id. The first
    // of those gets label_2; the next would be label_3, but that is taken by an element further
    // on, so it gets label_4. Ids must therefore all be known before new ones are handed out.
    const struct
    {
        const char *screen;
        QString content;
        QString refusal; // empty: taken
        QStringList ids;  // of the taken screen, in order; empty: not looked at
    } cases[] = {
        {"Full", labels(Hmi::kMaxScreenElements), QString(), {}},
        {"Past", labels(Hmi::kMaxScreenElements + 1),
         QStringLiteral("50001 elements, more than the 50000 the panel shows on one screen"), {}},
        {"Twice", labels(2, {QJsonObject{{"id", "LABEL_2"}, {"type", "Label"}}}),
         QStringLiteral("Duplicate element id LABEL_2."), {}},
        {"Unnamed", labels(1, {unnamed, unnamed, QJsonObject{{"id", "label_3"}, {"type", "Label"}}}), QString(),
         {"label_1", "label_2", "label_4", "label_3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        AiCreateRequest request;
        request.path = root() + QStringLiteral("/screens/") + QLatin1String(c.screen);
        request.content = c.content;
        const AiCreateResult result = project->createByPath(request);
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(result.ok);
            EXPECT_TRUE(result.message.contains(c.refusal)) << result.message.toStdString();
            EXPECT_FALSE(frame()->screenIds().contains(QLatin1String(c.screen)));
            continue;
        }
        ASSERT_TRUE(result.ok) << result.error.toStdString() << " " << result.message.toStdString();
        auto *editor = qobject_cast<HmiScreenEditor *>(frame()->openEditorForScreen(QLatin1String(c.screen)));
        ASSERT_NE(editor, nullptr);
        const QVector<HmiElement> &elements = editor->currentDocument().elements;
        // The sent content is parsed again for its number of elements, so one comparison serves
        // the full screen and the small one.
        const QJsonArray sent = QJsonDocument::fromJson(c.content.toUtf8()).object().value("elements").toArray();
        ASSERT_EQ(elements.size(), sent.size());
        if (!c.ids.isEmpty()) {
            QStringList ids;
            for (const HmiElement &element : elements)
                ids.append(element.id);
            EXPECT_EQ(ids, c.ids);
        }
    }

    // An Upsert into the full screen finds its ids in any case, the first of each once.
    auto *full = qobject_cast<HmiScreenEditor *>(frame()->openEditorForScreen(QStringLiteral("Full")));
    ASSERT_NE(full, nullptr);
    // LABEL_1 and label_1 are one element, so three ids delete two. EXTRA_1 meets the extra_1 that
    // the same request has just made, so created is 1 and updated is 2, with Label_4. Each element
    // is named once among the upserted ids, in the spelling that came first.
    const AiFrameWriteResult upserted = full->aiWriteContent(
        R"({"delete":["LABEL_1","label_1","label_3"],"elements":[{"id":"Label_4","x":400},)"
        R"({"id":"extra_1","type":"Label"},{"id":"EXTRA_1","x":8}]})",
        context(QString(), true));
    ASSERT_TRUE(upserted.ok) << upserted.errorCode.toStdString() << " " << upserted.message.toStdString();
    EXPECT_EQ(upserted.data.value("deleted").toInt(), 2);
    EXPECT_EQ(upserted.data.value("updated").toInt(), 2);
    EXPECT_EQ(upserted.data.value("created").toInt(), 1);
    EXPECT_EQ(upserted.data.value("upserted_ids").toArray(), QJsonArray({"Label_4", "extra_1"}));
    const HmiDocument &after = full->currentDocument();
    // Two deleted and one created leaves one less than the bound.
    EXPECT_EQ(after.elements.size(), Hmi::kMaxScreenElements - 1);
    EXPECT_EQ(after.indexOfId(QStringLiteral("label_1")), -1);
    // With label_1 gone the next one moves to the front, and its index must follow. A lookup that
    // still used the old positions would give 1.
    EXPECT_EQ(after.indexOfId(QStringLiteral("label_2")), 0);
    EXPECT_EQ(after.indexOfId(QStringLiteral("label_3")), -1);
    ASSERT_GE(after.indexOfId(QStringLiteral("label_4")), 0);
    EXPECT_EQ(after.elementById(QStringLiteral("label_4"))->x, 400);
    EXPECT_EQ(after.indexOfId(QStringLiteral("extra_1")), after.elements.size() - 1);
    // The new element was made without a position and then moved by the second entry, so 8 shows
    // that both entries reached the same element, in order.
    EXPECT_EQ(after.elements.last().x, 8);
}

// The assistant's Create of a screen with content is one step of the project: one Undo of the frame takes the
// screen, its elements and the tag its binding made away whole, its Redo brings them again; a Create whose write
// is refused makes no screen and no step.
TEST_F(HmiAiFacadeTest, TheAssistantsCreateOfAScreenWithContentIsOneStep)
{
    HmiManagerFrame *f = frame();
    const int steps = f->store.undoCount();
    const int tags = f->store.tags().size();
    // Motor.Speed has no tag yet, so this creation has three effects: the screen, its elements and
    // a tag. The checks below want them as one step and one tag more.
    HmiScreenEditor *main = createMain(
        R"({"elements":[{"id":"Lbl1","type":"Label","x":16,"y":16,"w":96,"h":40,"props":{"text":"Hi"}},)"
        R"({"id":"Num1","type":"Numeric","x":16,"y":80,"w":96,"h":40,"bindings":[{"prop":"value","var":"Motor.Speed"}]}]})");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->currentDocument().elements.size(), 2);
    ASSERT_EQ(f->store.undoCount(), steps + 1);
    ASSERT_EQ(f->store.tags().size(), tags + 1);
    const QString bound = main->currentDocument().elements.at(1).bindings.value(0).var;
    // The project in its written form, compared as bytes after the redo. That also covers what the
    // single checks do not look at.
    const QByteArray made = hmiWrittenProject(f->store);
    QAction *undo = f->history()->undoAction();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo New screen Main"));

    undo->trigger();
    // Lets work that the undo put off to the event loop run before anything is checked. The same
    // follows the redo.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->screenIds().contains(QStringLiteral("Main")));
    EXPECT_FALSE(f->openEditors().contains(QStringLiteral("Main")));
    EXPECT_FALSE(f->store.documents().contains(QStringLiteral("Main")));
    EXPECT_EQ(hmiFindTag(f->store.tags(), bound), nullptr);
    EXPECT_EQ(f->store.undoCount(), steps);

    f->history()->redoAction()->trigger();
    QCoreApplication::processEvents();
    // The undo closed the editor, so main must not be used any more; the screen brought back by
    // the redo is opened anew.
    auto *again = qobject_cast<HmiScreenEditor *>(f->openEditorForScreen(QStringLiteral("Main")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->currentDocument().elements.size(), 2);
    EXPECT_NE(hmiFindTag(f->store.tags(), bound), nullptr);
    EXPECT_EQ(hmiWrittenProject(f->store), made);

    const struct
    {
        const char *content;
        const char *error;
        const char *message;
    } refusals[] = {
        {R"({"elements":[{"id":"twin","type":"Label"},{"id":"TWIN","type":"Label"}]})", "", "Duplicate element id TWIN"},
        {"no JSON", "invalid_json", "HMI screen Write expects a JSON object."},
        {R"(["elements"])", "invalid_json", "HMI screen Write expects a JSON object."},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.content);
        AiCreateRequest refused;
        refused.path = root() + QStringLiteral("/screens/Other");
        refused.content = QLatin1String(c.content);
        const AiCreateResult result = project->createByPath(refused);
        EXPECT_FALSE(result.ok);
        // The first row leaves the code empty, and there just the message is compared.
        if (*c.error) {
            EXPECT_EQ(result.error, QLatin1String(c.error));
        }
        EXPECT_TRUE(result.message.contains(QLatin1String(c.message))) << result.message.toStdString();
        EXPECT_FALSE(result.created);
        EXPECT_FALSE(f->screenIds().contains(QStringLiteral("Other")));
        // Still the one step of the creation that was redone. A refused creation that made the
        // screen and then removed it would show here or in the bytes below.
        EXPECT_EQ(f->store.undoCount(), steps + 1);
        EXPECT_EQ(hmiWrittenProject(f->store), made);
    }
}

// The assistant's write in a screen's editor that binds a PLC variable makes its tag with the screen: one
// step of the project, which the frame's Undo takes back whole (the tag, the connections and the screen in
// its editor) and its Redo brings again; the project saves as it stands after each.
TEST_F(HmiAiFacadeTest, TheAssistantsWriteInAScreensEditorIsOneProjectStepWithItsTags)
{
    HmiManagerFrame *f = frame();
    // The screen is opened first, so the write goes into an editor that is already there and has
    // to follow the project's undo and redo.
    HmiScreenEditor *main = editorWith({testElement(QStringLiteral("N1"), QStringLiteral("Numeric"), 8, 8)});
    ASSERT_NE(main, nullptr);
    const QVector<HmiTag> tagsBefore = f->store.tags();
    const QVector<HmiConnection> connectionsBefore = f->store.connections();
    const int steps = f->store.undoCount();
    ASSERT_TRUE(main->aiWriteContent(R"({"elements":[{"id":"N1","bindings":[{"prop":"value","var":"Motor.Speed"}]}]})",
                                     context(QString(), true))
                    .ok);
    const QString tag = main->currentDocument().elements.at(0).bindings.value(0).var;
    ASSERT_NE(hmiFindTag(f->store.tags(), tag), nullptr);
    // Taken after the write for the redo to be compared with; the list from before it serves the
    // undo.
    const QVector<HmiConnection> connectionsWritten = f->store.connections();
    EXPECT_EQ(f->store.undoCount(), steps + 1);
    EXPECT_EQ(f->history()->undoAction()->text(), QStringLiteral("Undo Assistant's write of Main"));

    f->history()->undoAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(hmiFindTag(f->store.tags(), tag), nullptr);
    EXPECT_EQ(f->store.tags().size(), tagsBefore.size());
    EXPECT_EQ(f->store.connections().size(), connectionsBefore.size());
    // Both copies of the screen are checked, the store's document and the editor's, since an undo
    // that reached one of them alone would bring the tag's id back with the next save.
    EXPECT_TRUE(f->store.documents().value(QStringLiteral("Main")).elements.at(0).bindings.isEmpty());
    // The same editor must stay open. Here undo takes back a change inside a screen, where undoing
    // a creation closes the editor.
    ASSERT_EQ(f->openEditors().value(QStringLiteral("Main")), main);
    EXPECT_TRUE(main->currentDocument().elements.at(0).bindings.isEmpty());
    EXPECT_TRUE(project->saveProject());

    f->history()->redoAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(hmiFindTag(f->store.tags(), tag), nullptr);
    EXPECT_EQ(f->store.connections().size(), connectionsWritten.size());
    EXPECT_EQ(main->currentDocument().elements.at(0).bindings.value(0).var, tag);
    EXPECT_TRUE(project->saveProject());
}

// The assistant's repair context names the element each finding is of, and the screen's status line counts its
// findings, under the Chinese catalogue as under the English one: the element and the screen are the finding's
// own, never read back from its text.
TEST_F(HmiAiFacadeTest, TheAssistantsDiagnosticsNameTheirElementUnderTheChineseCatalogue)
{
    // Two findings of different kinds on two elements: a binding to a variable that does not
    // exist, and a script the check objects to. Each must be reported under its own element.
    HmiElement gauge = testElement(QStringLiteral("Gauge"), QStringLiteral("Numeric"), 8, 8);
    gauge.bindings.append({QStringLiteral("value"), QStringLiteral("NoSuchVar"), QString(), QString()});
    HmiElement button = testElement(QStringLiteral("Btn"), QStringLiteral("Button"), 8, 60);
    button.props.insert(QStringLiteral("text"), QStringLiteral("Go"));
    HmiAction script;
    script.event = QStringLiteral("click");
    script.cmd = QStringLiteral("script");
    script.value = QStringLiteral("eval('1');");
    button.actions.append(script);
    HmiScreenEditor *main = editorWith({gauge, button});
    ASSERT_NE(main, nullptr);
    // Puts the language back when the test ends, also when an ASSERT leaves it early. The
    // translator is installed for the whole process, so later tests would otherwise get Chinese
    // texts.
    struct English
    {
        ~English() { hmiDllInstallTranslator(0); }
    } english;
    const auto elementOf = [](const AiFrameLintResult &lint, const QString &part) {
        for (const AiFrameDiagnostic &item : lint.diagnostics) {
            if (item.message.contains(part))
                return item.elementId;
        }
        return QStringLiteral("<none>");
    };
    // 0 installs English and 1 Chinese. The expected elements are the same in both rounds; just
    // the wording around them changes. The parts searched for, the variable's name and SCR-, are
    // not translated.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(hmiDllInstallTranslator(language));
        const AiFrameLintResult lint = main->aiCollectDiagnostics(project.get(), false, context());
        EXPECT_EQ(elementOf(lint, QStringLiteral("NoSuchVar")), QStringLiteral("Gauge"));
        EXPECT_EQ(elementOf(lint, QStringLiteral("SCR-")), QStringLiteral("Btn"));
        // The same finding asked of the frame, which checks the whole HMI and must name the
        // element as the screen's own check does.
        EXPECT_EQ(elementOf(frame()->aiCollectDiagnostics(project.get(), false, context()), QStringLiteral("NoSuchVar")),
                  QStringLiteral("Gauge"));

        // The button leads to a screen that does not exist. The element is new and never gets into
        // the document, so the diagnostics of the refusal are the one place that can tell the
        // sender which element was at fault.
        const AiFrameWriteResult refused = main->aiWriteContent(
            R"({"elements":[{"id":"Go","type":"Button","x":8,"y":120,"w":80,"h":30,"props":{"text":"Go"},)"
            R"("actions":[{"event":"click","cmd":"gotoScreen","screenId":"NoSuchScreen"}]}]})",
            context(QString(), true));
        EXPECT_FALSE(refused.ok);
        QString refusedElement = QStringLiteral("<none>");
        for (const QJsonValue &entry : refused.data.value(QStringLiteral("diagnostics")).toArray()) {
            if (entry.toObject().value(QStringLiteral("message")).toString().contains(QStringLiteral("NoSuchScreen")))
                refusedElement = entry.toObject().value(QStringLiteral("element_id")).toString();
        }
        EXPECT_EQ(refusedElement, QStringLiteral("Go")) << compact(refused.data).toStdString();
        EXPECT_EQ(main->currentDocument().indexOfId(QStringLiteral("Go")), -1) << "the write is undone";

        // The warnings have to be marked as out of date before the status is updated, so that they
        // are worked out again in the language just installed.
        main->markWarningsDirty();
        main->updateStatus();
        const QStringList shown = main->screenWarnings();
        EXPECT_EQ(shown.filter(QStringLiteral("NoSuchVar")).size(), 1) << shown.join('\n').toStdString();
        // The Chinese texts put a full-width colon after the screen's name and the English ones a
        // plain colon and a space. This shows that the language really changed, without which the
        // second round would only repeat the first.
        EXPECT_TRUE(shown.filter(language ? QStringLiteral("Main：") : QStringLiteral("Main: ")).size() >= 1);
    }
}
