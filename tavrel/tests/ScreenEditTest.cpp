/*
 * Pins down how HMI screen elements and documents are edited: merging JSON patches into an
 * element, giving out fresh ids, snapping to a grid, listing the variables a screen uses, and
 * setting the script of a screen event. Most tests build a small element or document in memory,
 * call one edit and compare fields or compact JSON text. The two patch tests start from the same
 * sample element, and the strict merge is held to the lenient one wherever it accepts a patch. The
 * id pool is checked with random screens against a deliberately simple search.
 */
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <functional>

namespace {

// The props hold both "a" and "text" so that a patch can remove or replace one while the other
// shows whether it was left alone. Description and params are absent, so a case that sets them
// starts from nothing.
HmiElement sampleElement()
{
    return HmiElement::fromJson(jsonObject(
        R"({"id":"b1","type":"Button","x":40,"y":24,"w":120,"h":48,"z":3,"groupId":"g_1",)"
        R"("props":{"a":1,"text":"Go"},"bindings":[{"prop":"text","var":"Label"}],)"
        R"("actions":[{"event":"click","cmd":"write","var":"Speed","value":5}]})"));
}

HmiDocument documentWithIds(const QStringList &ids, const QStringList &groups = QStringList())
{
    HmiDocument d;
    for (int i = 0; i < ids.size(); ++i) {
        HmiElement e;
        e.id = ids.at(i);
        // QStringList::value gives an empty string past the end, so the groups list may be shorter
        // than the ids, or left out.
        e.groupId = groups.value(i);
        d.elements.append(e);
    }
    return d;
}

// The plain rule of a fresh id, written apart from the pool: the type's lower-case ASCII letters and digits
// ("el" when none), "_", and the smallest number from 1 that no id of the screen spells in any case.
QString plainFreshId(const HmiDocument &document, const QString &type)
{
    QString base;
    for (const QChar c : type.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            base.append(c);
    }
    if (base.isEmpty())
        base = QStringLiteral("el");
    // Ends because the screen holds finitely many ids. The candidate is already lower-case ASCII,
    // so only the stored id needs folding.
    for (qint64 n = 1;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n);
        const bool taken = std::any_of(document.elements.cbegin(), document.elements.cend(),
                                       [&](const HmiElement &e) { return e.id.toCaseFolded() == candidate; });
        if (!taken)
            return candidate;
    }
}

} // namespace

TEST(ScreenEdit, MergePatchAppliesTheLenientReadingRules)
{
    struct Case
    {
        const char *patch;
        std::function<void(const HmiElement &)> check;
    };
    // A wrongly typed number does not act alike on all keys: x falls to 0 rather than staying at
    // 40, while w keeps 120 and h keeps 48. A key given both inside props and at top level ends
    // with the top-level value (3, not 2), the reverse of reading a whole element.
    const Case cases[] = {
        {R"({"x":"abc","w":"abc"})", [](const HmiElement &e) { EXPECT_EQ(e.x, 0); EXPECT_EQ(e.w, 120); }},
        {R"({"x":12.5,"h":7.5,"y":8})", [](const HmiElement &e) { EXPECT_EQ(e.x, 0); EXPECT_EQ(e.h, 48); EXPECT_EQ(e.y, 8); }},
        {R"({"id":"  "})", [](const HmiElement &e) { EXPECT_EQ(e.id, "b1"); }},
        {R"({"id":" b9 "})", [](const HmiElement &e) { EXPECT_EQ(e.id, "b9"); }},
        {R"({"props":{"a":null}})", [](const HmiElement &e) {
             EXPECT_FALSE(e.props.contains("a"));
             EXPECT_EQ(e.props.value("text").toString(), "Go");
         }},
        {R"({"props":{"a":2},"a":3})", [](const HmiElement &e) { EXPECT_EQ(e.props.value("a").toInt(), 3); }},
        {R"({"text":null})", [](const HmiElement &e) { EXPECT_FALSE(e.props.contains("text")); }},
        {R"({"props":7})", [](const HmiElement &e) { EXPECT_EQ(e.props.value("a").toInt(), 1); }},
        {R"({"bindings":5})", [](const HmiElement &e) { EXPECT_TRUE(e.bindings.isEmpty()); }},
        {R"({"actions":{}})", [](const HmiElement &e) { EXPECT_TRUE(e.actions.isEmpty()); }},
        {R"({"type":null})", [](const HmiElement &e) { EXPECT_TRUE(e.type.isEmpty()); }},
        {R"({"groupId":null})", [](const HmiElement &e) { EXPECT_TRUE(e.groupId.isEmpty()); }},
        {R"({"comment":"c"})", [](const HmiElement &e) { EXPECT_EQ(e.description, "c"); }},
        {R"({"params":{"p":1}})", [](const HmiElement &e) { EXPECT_EQ(e.params.value("p").toInt(), 1); }},
        {R"({})", [](const HmiElement &e) {
             // An empty patch must change nothing, so the complete written text is compared
             // instead of single fields.
             EXPECT_EQ(compact(e.toJson()), compact(sampleElement().toJson()));
         }},
    };
    const HmiElement base = sampleElement();
    // Taken before the merges and compared after them, to show that merging leaves the element
    // passed in as it was.
    const QString before = compact(base.toJson());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.patch);
        c.check(HmiElement::mergePatch(base, jsonObject(c.patch)));
    }
    EXPECT_EQ(compact(base.toJson()), before);
}

TEST(ScreenEdit, CheckedMergeRefusesWrongTypedReservedKeysAndNamesThem)
{
    struct Case
    {
        const char *patch;
        const char *key; // nullptr: accepted
    };
    // With x and w both wrong, the error is expected to name x. Null is refused for type, yet
    // accepted for groupId and for a key inside props. Bindings may come as a map but not as a
    // number, and a key such as "fill" passes.
    const Case cases[] = {
        {R"({"x":"abc","w":"abc"})", "x"},
        {R"({"w":12.5})", "w"},
        {R"({"id":5})", "id"},
        {R"({"type":null})", "type"},
        {R"({"type":3})", "type"},
        {R"({"props":{"a":null}})", nullptr},
        {R"({"props":"x"})", "props"},
        {R"({"bindings":5})", "bindings"},
        {R"({"actions":{}})", "actions"},
        {R"({"groupId":null,"x":16,"fill":"#fff"})", nullptr},
        {R"({"bindings":{"text":"Label"},"actions":[]})", nullptr},
    };
    const HmiElement base = sampleElement();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.patch);
        HmiElement out = base;
        // Neither the base nor a patch has this id, so it survives only if a refused merge leaves
        // the output alone.
        out.id = QStringLiteral("untouched");
        QString error;
        const bool ok = HmiElement::mergePatchChecked(base, jsonObject(c.patch), &out, &error);
        if (c.key) {
            EXPECT_FALSE(ok);
            // The key is looked for with its quotes, as a bare x could match a letter elsewhere in
            // the message.
            EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(c.key))) << error.toStdString();
            EXPECT_EQ(out.id, "untouched");
            EXPECT_FALSE(HmiElement::mergePatchChecked(base, jsonObject(c.patch), &out)); // null error text
        } else {
            EXPECT_TRUE(ok) << error.toStdString();
            // An accepted patch must give exactly what the lenient merge gives; a rule changed in
            // one function alone fails here.
            EXPECT_EQ(compact(out.toJson()), compact(HmiElement::mergePatch(base, jsonObject(c.patch)).toJson()));
        }
    }
}

TEST(ScreenEdit, FreeIdsAndSnapping)
{
    EXPECT_EQ(documentWithIds({"BUTTON_1", "button_2"}).nextElementId("Button"), "button_3");
    EXPECT_EQ(documentWithIds({}).nextElementId("Push Button"), "pushbutton_1");
    EXPECT_EQ(documentWithIds({}).nextElementId("-/*"), "el_1");
    // Group ids are compared by exact spelling, unlike element ids: "G_2" does not take "g_2",
    // whereas "BUTTON_1" above does take "button_1".
    EXPECT_EQ(documentWithIds({"a", "b"}, {"g_1", "G_2"}).nextGroupId(), "g_2");

    const struct
    {
        // A grid of 0 or less returns the value unchanged. Otherwise the nearest multiple wins and
        // halves go away from zero: on 8, 4 gives 8 and -4 gives -8, while 3 and -3 give 0.
        int value, grid, expected;
    } snaps[] = {{5, 0, 5}, {5, -1, 5}, {-5, 8, -8}, {12, 5, 10}, {13, 5, 15},
                 {3, 8, 0}, {4, 8, 8}, {-3, 8, 0}, {-4, 8, -8}, {0, 8, 0}};
    for (const auto &s : snaps)
        EXPECT_EQ(Hmi::snap(s.value, s.grid), s.expected) << s.value << " on " << s.grid;

    HmiDocument d = documentWithIds({"e"});
    d.elements[0].x = 12;
    d.elements[0].y = -3;
    d.elements[0].w = 2;
    d.elements[0].h = 30;
    d.elements[0].z = 7;
    // A grid of 0 acts here as a step of 8, unlike in Hmi::snap. So 12 becomes 16, -3 becomes 0
    // and 30 becomes 32. The width 2 would round to 0 but is held at one step, 8, and z is no part
    // of the geometry.
    d.snapGeometry(0);
    EXPECT_EQ(d.elements[0].x, 16);
    EXPECT_EQ(d.elements[0].y, 0);
    EXPECT_EQ(d.elements[0].w, 8);
    EXPECT_EQ(d.elements[0].h, 32);
    EXPECT_EQ(d.elements[0].z, 7);
}

// The ids one pool hands out are those the plain rule gives when each is taken alone, after the ones before were
// added to the screen: ids in any case, with numbers of leading zeros, past 64 bits, letters that fold to a base's
// (the Kelvin sign, the long s), letters and digits beyond ASCII that fold to none, types of one base in other
// spellings, types of no letter.
TEST(ScreenEdit, APoolHandsOutTheIdsEachTakenAloneAfterTheOthersWouldBe)
{
    const QStringList types = {"Lamp", "LAMP", "La mp", "Button", "-/*", "Knob", "Slider", "Label2", "el"};
    const QStringList bases = {"lamp", "LAMP", "Lamp", "button", "el", "EL", "label2", "\u212Anob", "\u017Flider",
                               "lamp_", "knob", "l\u00E4mp", "\uFF2C\uFF21\uFF2D\uFF30", "bu\u0130ton"};
    // Only the exact decimal spelling takes a number: "lamp_07" leaves 7 free, and "lamp_0" or
    // "lamp_-1" blocks nothing, as counting starts at 1.
    const QStringList numbers = {"1", "2", "3", "4", "5", "07", "0", "10", "11", "99999999999999999999", "-1", "x",
                                 "\uFF11", "1\u212A", "9223372036854775808"};
    // Fixed seeds repeat the same ids and requests on each run, so the seed and index in a failure
    // message are enough to find it again.
    for (const quint32 seed : {1u, 7u, 182u, 2027u}) {
        QRandomGenerator random(seed);
        const auto any = [&random](const QStringList &list) { return list.at(int(random.bounded(list.size()))); };
        QStringList ids;
        const int count = int(random.bounded(80));
        for (int i = 0; i < count; ++i)
            ids.append(any(bases) + QLatin1Char('_') + any(numbers));
        const HmiDocument start = documentWithIds(ids);
        // The pool sees the screen once, here. Only the plain document grows below, so the pool
        // has to remember what it has handed out itself.
        HmiElementIdPool pool(start);
        HmiDocument plain = start;
        for (int i = 0; i < 60; ++i) {
            const QString type = any(types);
            const QString alone = plainFreshId(plain, type);
            // Checked first, and fatal, so that the pool is compared with an answer that two
            // separate searches agree on.
            ASSERT_EQ(plain.nextElementId(type), alone) << "seed " << seed << ", id " << i;
            EXPECT_EQ(pool.take(type), alone) << "seed " << seed << ", id " << i << " of " << type.toStdString();
            HmiElement added;
            // The expected id is added rather than the pool's, so a wrong answer from the pool
            // does not shift the later expectations.
            added.id = alone;
            plain.elements.append(added);
        }
    }
}

TEST(ScreenEdit, BoundVarsListsEachNameOnceInOrder)
{
    const HmiDocument d = HmiDocument::fromJson(jsonObject(
        R"({"elements":[)"
        R"({"id":"a","bindings":[{"prop":"text","var":"Level"},{"prop":"fill","var":"Level"}]},)"
        R"({"id":"b","actions":[{"event":"click","cmd":"script","value":"Tag1"},)"
        R"({"event":"click","cmd":"script","value":"hmi.write('Tag', 1);"},)"
        R"({"event":"click","cmd":"write","var":"Speed","value":1}]}],)"
        R"("scripts":[{"event":"onOpen","source":"hmi.toggle(\"Run\"); hmi.add(\"Level\", 1);"}]})"));
    // "Level" appears in two bindings and again in the screen script but is listed once, at its
    // first place. "Tag1" is script text without an hmi call, so it is no variable, while 'Tag'
    // inside hmi.write is. The screen's own scripts come after the elements, hence "Run" last.
    EXPECT_EQ(d.boundVars(), (QStringList{"Level", "Tag", "Speed", "Run"}));
}

TEST(ScreenEdit, ScreenScriptOfAnEvent)
{
    HmiDocument d;
    d.setScriptLibId("onOpen", "  ");
    EXPECT_TRUE(d.scripts.isEmpty());
    // The library id is stored trimmed, and the new entry takes the event name as its id. A blank
    // library id, as above, creates no entry.
    d.setScriptLibId("onOpen", " lib1 ");
    ASSERT_EQ(d.scripts.size(), 1);
    EXPECT_EQ(d.scripts[0].id, "onOpen");
    EXPECT_EQ(d.scripts[0].event, "onOpen");
    EXPECT_EQ(d.scriptLibId("ONOPEN"), "lib1");

    // Clearing the inline text of a library entry keeps the entry, both fields empty.
    d.setScriptSource("onopen", "");
    ASSERT_EQ(d.scripts.size(), 1);
    EXPECT_TRUE(d.scripts[0].scriptId.isEmpty());
    EXPECT_TRUE(d.scripts[0].source.isEmpty());
    // The entry has no library id left, so a blank source now removes it.
    d.setScriptSource("onOpen", "  ");
    EXPECT_TRUE(d.scripts.isEmpty());

    // Inline source keeps its outer blanks, unlike a library id, and the event is found in any
    // case.
    d.setScriptSource("onClose", " hmi.toggle(\"Run\"); ");
    EXPECT_EQ(d.scriptSource("ONCLOSE"), " hmi.toggle(\"Run\"); ");
    // An entry holds either a library id or inline text, so setting the library id drops the
    // source. Clearing that id then leaves nothing, and the entry goes.
    d.setScriptLibId("onClose", "lib2");
    EXPECT_TRUE(d.scriptSource("onClose").isEmpty());
    d.setScriptLibId("onClose", "");
    EXPECT_TRUE(d.scripts.isEmpty());
    EXPECT_TRUE(d.scriptLibId("none").isEmpty());
}
