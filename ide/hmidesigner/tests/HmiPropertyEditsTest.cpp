/*
 * Feeds lists of row values to HmiPropertyEdits on a document held in memory and checks what they
 * leave in the model, with no widgets involved. A small screen is built, one apply to the screen
 * or to an element changes it in place, and the result tells what was written, what was refused
 * and how the screen stood before. That earlier screen is then compared with the changed one
 * through hmiScreenEditChange, which decides whether there is a step to commit. The parameterised
 * table covers the kinds of row, while the plain tests cover refused ids, applies without effect
 * and changes that matter to the outline.
 */
#include <hmidesigner/HmiPropertyEdits.h>
#include <hmidesigner/HmiScreenEditChange.h>

#include <gtest/gtest.h>

#include <QJsonArray>

#include <functional>

namespace {

using Values = HmiPropertyValues;

// Besides the two elements, the screen holds what the applies must keep or drop: a binding with a
// quality variable, and a tick script. Btn1 comes first because button() finds it by position.
HmiDocument screenWithTwoButtons()
{
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    // The name differs from the screen id "Main", so a fall back to the id can be told from a name
    // left alone.
    document.name = QStringLiteral("Main page");
    for (const char *id : {"Btn1", "Lamp"}) {
        HmiElement element;
        element.id = QLatin1String(id);
        element.type = QStringLiteral("button");
        document.elements.append(element);
    }
    HmiBinding binding;
    binding.prop = QStringLiteral("text");
    binding.var = QStringLiteral("Motor");
    binding.quality = QStringLiteral("MotorOk");
    document.elements[0].bindings.append(binding);
    document.setScriptSource(QStringLiteral("onTick"), QStringLiteral("x := 1;"));
    return document;
}

// Goes by position and not by id, so it still finds the element after a case has renamed it. The
// reference is valid only while the document's element list stays as it is.
const HmiElement &button(const HmiDocument &document)
{
    return document.elements.first();
}

// One apply and the check of its outcome. The check gets the document after the apply, and the
// description is printed with failures of the common checks.
struct EditCase
{
    const char *what;
    QString element; // empty: the screen
    // Filled by position with five lists: whole numbers, decimals, texts, texts that may hold
    // JSON, and choices. A choice carries the row name, its text and its data among its members,
    // so an empty list has to stay in its place.
    Values values;
    std::function<void(const HmiDocument &)> check;
};

class HmiPropertyEditsTest : public ::testing::TestWithParam<EditCase>
{
};

// Each kind of row writes its target, and the screen the apply found, which its step is committed from, is the
// screen before it, as the edit change tells it.
TEST_P(HmiPropertyEditsTest, AppliedValuesReachTheModelAndTheirStepStartsFromTheScreenBefore)
{
    const EditCase &c = GetParam();
    HmiDocument document = screenWithTwoButtons();
    // Taken as JSON up front, because the apply changes this same document in place.
    const QJsonObject before = document.toJson();
    HmiPropertyEdits edits(document);
    // Only a page takes this size over. The popup case sets 300 by 200 in its own rows and must
    // keep that.
    edits.setDeviceSize(QSize(1024, 600));
    HmiPropertyApplied applied =
        c.element.isEmpty() ? edits.applyToScreen(c.values) : edits.applyToElement(c.element, c.values);
    ASSERT_TRUE(applied.written) << c.what;
    EXPECT_TRUE(applied.refused.isEmpty()) << c.what;
    c.check(document);
    // If the apply had changed nothing, the comparison below could not tell the earlier screen
    // from the present one.
    ASSERT_NE(document.toJson(), before) << c.what;
    EXPECT_EQ(applied.before.toJson(), before) << c.what;
    EXPECT_TRUE(hmiScreenEditChange(applied.before, document).changed) << c.what;
}

// The tests are named by index, since the descriptions contain spaces and commas, which a gtest
// name must not. "screen texts" is therefore 0 and "actions" is 5, and a case put in between
// shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(
    RowKinds, HmiPropertyEditsTest,
    ::testing::Values(
        EditCase{"screen texts",
                 QString(),
                 Values{{}, {}, {{"screen_name", "  "}, {"screen_description", " Overview "}, {"screen_bg", " #102030 "}}, {}, {}},
                 [](const HmiDocument &d) {
                     // The two blanks are trimmed to nothing, so the name goes from "Main page" to
                     // the id "Main". The description and the background are trimmed the same way.
                     EXPECT_EQ(d.name, QStringLiteral("Main")) << "an empty name becomes the screen id";
                     EXPECT_EQ(d.description, QStringLiteral("Overview"));
                     EXPECT_EQ(d.background, QStringLiteral("#102030"));
                     // No row of this case names the script: applying the screen is enough to drop
                     // the "x := 1;" it started with.
                     EXPECT_TRUE(d.scriptSource(QStringLiteral("onTick")).isEmpty()) << "screens keep no tick script";
                     EXPECT_EQ(d.width, 1024) << "a page takes the device size";
                 }},
        EditCase{"popup kind and size",
                 QString(),
                 Values{{{"screen_w", 300}, {"screen_h", 200}, {"screen_minLevel", 3}},
                        {},
                        {},
                        {},
                        {{"screen_kind", "popup", {}, 2, "popup"}, {"screen_template", "(None)", "none", 1, "(None)"}}},
                 [](const HmiDocument &d) {
                     EXPECT_EQ(d.kind, QStringLiteral("popup"));
                     EXPECT_EQ(d.width, 300);
                     EXPECT_EQ(d.height, 200);
                     EXPECT_EQ(d.minLevel, 3);
                     // The template row of this case carries the data "none", yet nothing of it is
                     // stored, so the kind chosen in the same apply decides over the row.
                     EXPECT_TRUE(d.templateScreenId.isEmpty()) << "a popup has no template";
                 }},
        EditCase{"geometry and number properties",
                 "Btn1",
                 Values{{{"geo_x", 12}, {"geo_y", 34}, {"geo_w", 56}, {"geo_h", 78}, {"geo_z", 9}, {"propn_angle", 45}},
                        {{"propd_opacity", 0.5}},
                        {},
                        {},
                        {}},
                 [](const HmiDocument &d) {
                     const HmiElement &e = button(d);
                     EXPECT_EQ(QList<int>({e.x, e.y, e.w, e.h, e.z}), QList<int>({12, 34, 56, 78, 9}));
                     // The property key is the row name without its prefix: "propn_angle" writes
                     // "angle" as a whole number and "propd_opacity" writes "opacity" as a
                     // decimal.
                     EXPECT_EQ(e.props.value(QStringLiteral("angle")), QJsonValue(45));
                     EXPECT_EQ(e.props.value(QStringLiteral("opacity")), QJsonValue(0.5));
                 }},
        EditCase{"id, description and text properties",
                 "Btn1",
                 Values{{},
                        {},
                        {{"geo_id", " btn1 "}, {"elem_description", " Start "}, {"prop_text", " Go "}},
                        {{"prop_drivers", " [{\"var\":\"A\"}] "}, {"prop_series", "[1"}},
                        {}},
                 [](const HmiDocument &d) {
                     const HmiElement &e = button(d);
                     // Ids are compared without regard to case, so "btn1" would clash with Btn1 if
                     // the element were not left out of its own check.
                     EXPECT_EQ(e.id, QStringLiteral("btn1")) << "a change of case of its own id is taken";
                     EXPECT_EQ(e.description, QStringLiteral("Start"));
                     // Unlike the id and the description, a text property keeps its outer blanks,
                     // as they can be part of what is shown.
                     EXPECT_EQ(e.props.value(QStringLiteral("text")), QJsonValue(QStringLiteral(" Go ")));
                     // Text that parses as JSON is stored as the parsed value. "[1" in the next
                     // check does not parse and is stored as the string typed.
                     EXPECT_TRUE(e.props.value(QStringLiteral("drivers")).isArray());
                     EXPECT_EQ(e.props.value(QStringLiteral("series")), QJsonValue(QStringLiteral("[1")));
                 }},
        EditCase{"choices and bindings",
                 "Btn1",
                 Values{{},
                        {},
                        {},
                        {},
                        {{"prope_align", "Centre", "center", 1, "Centre"},
                         {"prope_style", "flat", {}, 0, "flat"},
                         {"bind_text", "Motor", {}, 0, "Motor"},
                         {"bind_visible", "Ready", {}, 0, "Ready"}}},
                 [](const HmiDocument &d) {
                     const HmiElement &e = button(d);
                     // The data of a choice goes before its text, so "Centre" is stored as
                     // "center". The style choice has no data and stores its text "flat".
                     EXPECT_EQ(e.props.value(QStringLiteral("align")), QJsonValue(QStringLiteral("center")));
                     EXPECT_EQ(e.props.value(QStringLiteral("style")), QJsonValue(QStringLiteral("flat")));
                     // The existing text binding is updated in place and the one for "visible" is
                     // appended, which gives two and keeps the indexes below valid.
                     ASSERT_EQ(e.bindings.size(), 2);
                     EXPECT_EQ(e.bindings[0].quality, QStringLiteral("MotorOk")) << "an unchanged variable keeps its quality";
                     EXPECT_EQ(e.bindings[1].var, QStringLiteral("Ready"));
                 }},
        EditCase{"actions",
                 "Btn1",
                 Values{{},
                        {},
                        {{"act_value_0", "1e3"}, {"act_value_1", "x := 2;"}, {"act_value_2", "TRUE"}},
                        {},
                        {{"act_cmd_0", "Write", "write", 2, "Write"},
                         {"act_var_0", "Speed", {}, 0, "Speed"},
                         {"act_cmd_1", "Script", "script", 5, "Script"},
                         {"act_scriptid_1", "(inline)", kHmiInlineScriptId, 1, "(inline)"},
                         {"act_event_1", "", {}, 0, ""},
                         {"act_cmd_2", "None", {}, 0, "None"}}},
                 [](const HmiDocument &d) {
                     const HmiElement &e = button(d);
                     // Three rows go in and two actions come out. The "TRUE" typed for the third
                     // row goes with it.
                     ASSERT_EQ(e.actions.size(), 2) << "a row set to None removes its action";
                     // "1e3" is read as a number, so the action holds 1000 and not the typed text.
                     EXPECT_EQ(e.actions[0].value, QJsonValue(1000.0));
                     EXPECT_EQ(e.actions[0].var, QStringLiteral("Speed"));
                     // The event row of this action is empty, and "click" is stored in its place.
                     EXPECT_EQ(e.actions[1].event, QStringLiteral("click"));
                     EXPECT_EQ(e.actions[1].value, QJsonValue(QStringLiteral("x := 2;")));
                     // The inline choice is only a marker: the script text sits in the value, and
                     // the id stays empty so that it names no stored script.
                     EXPECT_TRUE(e.actions[1].scriptId.isEmpty());
                 }}),
    [](const ::testing::TestParamInfo<EditCase> &info) { return std::to_string(info.index); });

TEST(HmiPropertyEdits, AnIdOutsideTheRuleIsRefusedWithItsMessageAndTheRestIsWritten)
{
    // The blank id is trimmed before the message is made, hence the empty quotes in it. "lamp" is
    // refused because of Lamp, which differs only in case.
    const struct
    {
        QString proposed;
        QString message;
    } cases[] = {
        {QStringLiteral("Start button"), QStringLiteral("\"Start button\" is not a valid element id: use letters, digits and '_' only.")},
        {QStringLiteral("a-b"), QStringLiteral("\"a-b\" is not a valid element id: use letters, digits and '_' only.")},
        {QStringLiteral("  "), QStringLiteral("\"\" is not a valid element id: use letters, digits and '_' only.")},
        {QStringLiteral("lamp"), QStringLiteral("The element id \"lamp\" is already used by another element.")},
    };
    for (const auto &c : cases) {
        // A new document for each case, so the x written by one case can't pass for the work of
        // the next.
        HmiDocument document = screenWithTwoButtons();
        HmiPropertyEdits edits(document);
        HmiPropertyApplied applied = edits.applyToElement(
            QStringLiteral("Btn1"), Values{{{"geo_x", 7}}, {}, {{"geo_id", c.proposed}}, {}, {}});
        EXPECT_EQ(applied.refused, QStringList{c.message});
        EXPECT_EQ(button(document).id, QStringLiteral("Btn1")) << c.proposed.toStdString();
        EXPECT_EQ(button(document).x, 7) << "the other rows are written";
        // Only x changed here, and a move does not concern the outline. The refused id must not
        // count as a rename.
        EXPECT_FALSE(applied.outlineChanged);
        EXPECT_TRUE(hmiScreenEditChange(applied.before, document).changed);
    }
}

TEST(HmiPropertyEdits, NothingChangedOrNothingToWriteMakesNoStep)
{
    HmiDocument document = screenWithTwoButtons();
    // Cleared before the snapshot, so an apply has no tick script left to drop and the comparison
    // rests on the rows alone.
    document.setScriptSource(QStringLiteral("onTick"), QString());
    const QJsonObject before = document.toJson();
    HmiPropertyEdits edits(document);
    // A new element stands at x 0, so both rows repeat what Btn1 already holds.
    HmiPropertyApplied same = edits.applyToElement(QStringLiteral("Btn1"), Values{{{"geo_x", 0}}, {}, {{"geo_id", "Btn1"}}, {}, {}});
    // "written" tells that the target was found and its rows applied, even with equal values.
    // Whether that makes a step is decided by comparing the screens.
    EXPECT_TRUE(same.written);
    EXPECT_FALSE(hmiScreenEditChange(same.before, document).changed);
    EXPECT_TRUE(same.refused.isEmpty());
    HmiPropertyApplied missing = edits.applyToElement(QStringLiteral("Nowhere"), Values{{{"geo_x", 5}}, {}, {}, {}, {}});
    // With no element of that id there is no target, so nothing is written and the document stays
    // as it was.
    EXPECT_FALSE(missing.written);
    EXPECT_EQ(document.toJson(), before);
}

TEST(HmiPropertyEdits, ARenameOrANewZIsForTheOutline)
{
    HmiDocument document = screenWithTwoButtons();
    HmiPropertyEdits edits(document);
    HmiPropertyApplied renamed = edits.applyToElement(QStringLiteral("Btn1"), Values{{}, {}, {{"geo_id", "Start"}}, {}, {}});
    EXPECT_TRUE(renamed.outlineChanged);
    // The result gives both ends of the rename: the id the element was found by, and the element
    // as it is now.
    EXPECT_EQ(renamed.oldId, QStringLiteral("Btn1"));
    EXPECT_EQ(renamed.element.id, QStringLiteral("Start"));
    HmiPropertyApplied moved = edits.applyToElement(QStringLiteral("Lamp"), Values{{{"geo_x", 40}}, {}, {}, {}, {}});
    EXPECT_FALSE(moved.outlineChanged);
    // The new z sets the flag although the id stays, while the change of x just before did not.
    HmiPropertyApplied raised = edits.applyToElement(QStringLiteral("Lamp"), Values{{{"geo_z", 4}}, {}, {}, {}, {}});
    EXPECT_TRUE(raised.outlineChanged);
}

} // namespace
