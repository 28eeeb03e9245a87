/*
 * Pins down how screens and their elements are read from JSON and written back, when two elements
 * count as written alike, and how the lookup and text-splitting helpers answer. The reading rules
 * are tables of cases: each input is parsed, its fields checked where a check is given, and its
 * compact JSON compared where a text is given. The comparison of elements is tested on seeded
 * random pairs, with the written text itself as the measure. The last test covers lookups by id,
 * typed access to props and the parsing of pairs and options.
 */
#include "RandomHmiElements.h"
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>

namespace {

struct DocumentCase
{
    const char *name;
    const char *input;
    // Needed in each row, as the loop calls it without a test and an empty std::function throws.
    std::function<void(const HmiDocument &)> check;
    const char *written; // compact JSON of the written screen
};

} // namespace

TEST(ScreenModel, DocumentReadingRulesAndWrittenForm)
{
    // Expected texts list their keys in alphabetical order, because QJsonObject keeps them sorted.
    // A minLevel of 0 and an empty scripts list are not written, whereas an empty elements list
    // is. Where the name is missing, the screenId is written in its place, as the last row shows.
    const DocumentCase cases[] = {
        {"empty object", "{}",
         [](const HmiDocument &d) {
             EXPECT_EQ(d.schemaVersion, 1);
             EXPECT_EQ(d.kind, "page");
             EXPECT_EQ(d.themeId, "default");
             EXPECT_EQ(d.width, 800);
             EXPECT_EQ(d.height, 480);
             EXPECT_EQ(d.minLevel, 0);
             EXPECT_EQ(d.background, "surface");
             EXPECT_TRUE(d.elements.isEmpty());
         },
         R"({"background":"surface","elements":[],"height":480,"kind":"page","name":"","schemaVersion":1,)"
         R"("screenId":"","themeId":"default","width":800})"},
        {"minLevel above 9", R"({"minLevel":12})", [](const HmiDocument &d) { EXPECT_EQ(d.minLevel, 9); }, nullptr},
        {"minLevel below 0", R"({"minLevel":-3})", [](const HmiDocument &d) { EXPECT_EQ(d.minLevel, 0); }, nullptr},
        {"width as text", R"({"width":"1024"})", [](const HmiDocument &d) { EXPECT_EQ(d.width, 800); }, nullptr},
        {"width with fraction", R"({"width":1024.5})", [](const HmiDocument &d) { EXPECT_EQ(d.width, 800); },
         nullptr},
        {"blank background", R"({"background":"   "})",
         [](const HmiDocument &d) { EXPECT_EQ(d.background, "surface"); }, nullptr},
        {"background keeps blanks", R"({"background":" dark "})",
         [](const HmiDocument &d) { EXPECT_EQ(d.background, " dark "); }, nullptr},
        {"scripts: id only dropped, event only kept",
         R"({"screenId":"s","scripts":[{"id":"x"},{"event":"onOpen"}]})",
         [](const HmiDocument &d) {
             // Stops only this check, not the test: the loop goes on to the written form. It has
             // to come before at(0), which needs a non-empty list.
             ASSERT_EQ(d.scripts.size(), 1);
             EXPECT_EQ(d.scripts.at(0).id, "onOpen");
         },
         R"({"background":"surface","elements":[],"height":480,"kind":"page","name":"s","schemaVersion":1,)"
         R"("screenId":"s","scripts":[{"event":"onOpen","id":"onOpen"}],"themeId":"default","width":800})"},
    };
    for (const DocumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        const HmiDocument d = HmiDocument::fromJson(jsonObject(c.input));
        c.check(d);
        // Null in the rows that are about a single field, so their full text need not be spelled
        // out.
        if (c.written) {
            EXPECT_EQ(compact(d.toJson()), QString::fromUtf8(c.written));
        }
    }
}

namespace {

// Unlike in the document table, check and written may each be null, and the loop tests both before
// use.
struct ElementCase
{
    const char *name;
    const char *input;
    std::function<void(const HmiElement &)> check;
    const char *written;
};

// Flattens each binding to "prop/var/quality" so a whole list compares at once, order included. An
// empty quality leaves a trailing slash, as in "text/Tag1/".
QStringList bindingTexts(const HmiElement &e)
{
    QStringList out;
    for (const HmiBinding &b : e.bindings)
        out << b.prop + QLatin1Char('/') + b.var + QLatin1Char('/') + b.quality;
    return out;
}

} // namespace

TEST(ScreenModel, ElementReadingRulesAndWrittenForm)
{
    // Width and height default to 40 and the other numbers to 0; these five, the id and the type
    // are written even when empty or zero, while empty props, bindings, actions and description
    // are left out. A key inside props beats the same key at top level, except that a top-level
    // null removes it.
    const ElementCase cases[] = {
        {"prop inside props wins over top level",
         R"({"id":"b1","type":"button","text":"Go","props":{"text":"Stop"}})",
         [](const HmiElement &e) { EXPECT_EQ(e.propString("text"), "Stop"); },
         R"({"h":40,"id":"b1","props":{"text":"Stop"},"type":"button","w":40,"x":0,"y":0,"z":0})"},
        {"top-level null removes the prop", R"({"id":"b1","text":null,"props":{"text":"Stop"}})",
         [](const HmiElement &e) { EXPECT_FALSE(e.props.contains("text")); }, nullptr},
        {"top-level key lifted into props", R"({"id":"b1","text":"Go"})", nullptr,
         R"({"h":40,"id":"b1","props":{"text":"Go"},"type":"","w":40,"x":0,"y":0,"z":0})"},
        {"comment is the description", R"({"id":"e","comment":"c"})",
         [](const HmiElement &e) { EXPECT_EQ(e.description, "c"); },
         R"({"description":"c","h":40,"id":"e","type":"","w":40,"x":0,"y":0,"z":0})"},
        {"pens array becomes text",
         R"({"props":{"pens":[" T1 ",{"tag":"T2","color":"red"},{"color":"blue"},5]}})",
         [](const HmiElement &e) { EXPECT_EQ(e.props.value("pens").toString(), "T1,T2=red"); }, nullptr},
        {"bindings as a map", R"({"bindings":{"text":"Tag1","visible":true,"n":3.5,"x":null}})",
         [](const HmiElement &e) {
             // The order is that of the sorted keys, not of the input. Values that are not text
             // become text (3.5, true), and the null entry "x" gives no binding.
             EXPECT_EQ(bindingTexts(e), (QStringList{"n/3.5/", "text/Tag1/", "visible/true/"}));
         },
         nullptr},
        {"one binding object", R"({"bindings":{"var":"T"}})",
         [](const HmiElement &e) { EXPECT_EQ(bindingTexts(e), QStringList{"value/T/"}); }, nullptr},
        {"empty binding dropped", R"({"bindings":[{}]})",
         [](const HmiElement &e) { EXPECT_TRUE(e.bindings.isEmpty()); }, nullptr},
        {"older binding keys", R"({"id":"e","bindings":[{"varName":"A","qualityVar":"Q"}]})",
         [](const HmiElement &e) { EXPECT_EQ(bindingTexts(e), QStringList{"value/A/Q"}); },
         R"({"bindings":[{"prop":"value","quality":"Q","var":"A"}],"h":40,"id":"e","type":"","w":40,"x":0,"y":0,"z":0})"},
        {"an action without an event runs at a click, as on the panel",
         R"({"id":"e","actions":[{"cmd":"toggle","var":"A"}]})", nullptr,
         R"({"actions":[{"cmd":"toggle","event":"click","var":"A"}],"h":40,"id":"e","type":"","w":40,"x":0,"y":0,"z":0})"},
        {"library script action drops the inline value",
         R"({"id":"e","actions":[{"event":"click","cmd":"script","scriptId":"s1","value":"hmi.write('Tag', 1);"},)"
         R"({"event":"click","cmd":"script","value":"hmi.write('Tag', 1);"}]})",
         nullptr,
         R"({"actions":[{"cmd":"script","event":"click","scriptId":"s1"},)"
         R"({"cmd":"script","event":"click","value":"hmi.write('Tag', 1);"}],"h":40,"id":"e","type":"","w":40,"x":0,"y":0,"z":0})"},
    };
    for (const ElementCase &c : cases) {
        SCOPED_TRACE(c.name);
        const HmiElement e = HmiElement::fromJson(jsonObject(c.input));
        if (c.check)
            c.check(e);
        if (c.written) {
            EXPECT_EQ(compact(e.toJson()), QString::fromUtf8(c.written));
        }
    }
}

// Elements are told written alike exactly when their files' texts are: an element against its copy with one
// member taken from another element (often the same value, as empty texts and small numbers repeat), and
// against the element read back from its own JSON, whose texts and objects share nothing with it.
TEST(ScreenModel, ElementsAreWrittenAlikeExactlyWhenTheirTextsAre)
{
    // Serves as the measure: whatever hmiWrittenAlike answers must match equality of these bytes.
    const auto text = [](const HmiElement &element) {
        return QJsonDocument(element.toJson()).toJson(QJsonDocument::Compact);
    };
    // These tables and the bindings and actions branches below name the members that can differ
    // between a pair. A member added to HmiElement has to be added here too, or its comparison is
    // not exercised on purpose.
    QString HmiElement::*const texts[] = {&HmiElement::id, &HmiElement::type, &HmiElement::description,
                                          &HmiElement::groupId};
    int HmiElement::*const numbers[] = {&HmiElement::x, &HmiElement::y, &HmiElement::w, &HmiElement::h, &HmiElement::z};
    QJsonObject HmiElement::*const objects[] = {&HmiElement::props, &HmiElement::params};
    // One member of b taken from the other element.
    const auto takeOne = [&](QRandomGenerator &rng, HmiElement &b, const HmiElement &other) {
        // Each kind of member is equally likely, then one of that kind is picked. Changing just
        // one member means a comparison that overlooks it has no other difference to give the
        // right answer by.
        switch (rng.bounded(5)) {
        case 0: {
            QString HmiElement::*const text = texts[rng.bounded(int(std::size(texts)))];
            b.*text = other.*text;
            break;
        }
        case 1: {
            int HmiElement::*const number = numbers[rng.bounded(int(std::size(numbers)))];
            b.*number = other.*number;
            break;
        }
        case 2: {
            QJsonObject HmiElement::*const object = objects[rng.bounded(int(std::size(objects)))];
            b.*object = other.*object;
            break;
        }
        case 3:
            b.bindings = other.bindings;
            break;
        default:
            b.actions = other.actions;
        }
    };
    // Three seeds of 400 rounds with two comparisons each give 2400 answers, split between these
    // counters. Without them, generated data that drifted to one side would let a function with a
    // constant answer look nearly right.
    int alike = 0;
    int apart = 0;
    for (const quint32 seed : {3u, 77u, 2024u}) {
        QRandomGenerator rng(seed);
        for (int round = 0; round < 400; ++round) {
            const HmiElement a = hmitest::randomElement(rng, round);
            HmiElement b = a;
            // One round in four leaves b an exact copy, so equal pairs do not depend on luck
            // alone.
            if (rng.bounded(4) != 0) {
                // Small numbers and empty texts from the other element make many changes that write alike.
                HmiElement other = hmitest::randomElement(rng, rng.bounded(3) ? round : round + 1);
                // One draw sets all five numbers to the same 0 or 1.
                if (rng.bounded(2))
                    other.x = other.y = other.w = other.h = other.z = rng.bounded(2);
                takeOne(rng, b, other);
            }
            HmiElement read = HmiElement::fromJson(b.toJson());
            for (const HmiElement *c : {&b, &read}) {
                // Worked out anew for the copy and for the element read back, so the test does not
                // assume that reading and writing again gives the same text.
                const bool expected = text(a) == text(*c);
                // Fatal, since one mismatch with its seed, round and both texts is enough to work
                // from.
                ASSERT_EQ(hmiWrittenAlike(a, *c), expected)
                    << "seed " << seed << " round " << round << ": " << text(a).constData() << " against "
                    << text(*c).constData();
                // The conditional yields the counter itself, not a copy, so the increment reaches
                // the right one.
                ++(expected ? alike : apart);
            }
        }
    }
    // Both answers were asked for often.
    EXPECT_GT(alike, 500);
    EXPECT_GT(apart, 500);
}

TEST(ScreenModel, LookupsPropReadersAndPairs)
{
    HmiDocument d = HmiDocument::makeEmpty(QStringLiteral("s"), 1024, 600);
    HmiElement a, b;
    a.id = QStringLiteral("lamp");
    b.id = QStringLiteral("Btn_1");
    d.elements = {a, b};
    // Ids are found in any case, but the element keeps its own spelling: "BTN_1" finds the one
    // stored as "Btn_1". An unknown id gives -1.
    EXPECT_EQ(d.indexOfId(QStringLiteral("btn_1")), 1);
    EXPECT_EQ(d.indexOfId(QStringLiteral("nope")), -1);
    // Fatal because the next line dereferences the pointer.
    ASSERT_NE(d.elementById(QStringLiteral("BTN_1")), nullptr);
    EXPECT_EQ(d.elementById(QStringLiteral("BTN_1"))->id, "Btn_1");
    EXPECT_EQ(d.kind, "page");
    EXPECT_EQ(d.width, 1024);

    const HmiElement e = HmiElement::fromJson(
        jsonObject(R"({"props":{"a":"12abc","b":true,"c":" 7.5 ","d":false,"e":[1],"f":1234567,"g":0.1}})"));
    // Text counts as a number only when all of it parses: "12abc" gives the fallback -1, not 12,
    // while " 7.5 " is accepted with its blanks. A boolean is not read as 0 or 1.
    EXPECT_EQ(e.propNumber("a", -1), -1);
    EXPECT_EQ(e.propNumber("b", -1), -1);
    EXPECT_EQ(e.propNumber("c", -1), 7.5);
    // A boolean has a text form, so the fallback "x" is not used; an array has none, so it is.
    EXPECT_EQ(e.propString("d", "x"), "false");
    EXPECT_EQ(e.propString("e", "x"), "x");
    // Numbers become text with six significant digits, so 1234567 loses its last digit and turns
    // to exponent form, while 0.1 stays short.
    EXPECT_EQ(e.propString("f"), "1.23457e+06");
    EXPECT_EQ(e.propString("g"), "0.1");

    auto pairs = [](const char *text) {
        QStringList out;
        for (const Hmi::NameValue &p : Hmi::parsePairs(QString::fromUtf8(text)))
            out << p.name + QLatin1Char('/') + p.value;
        return out;
    };
    // Both ";" and "," separate pairs, and blanks around names and values are dropped. A part
    // without "=" serves as its own value, so "C" gives C/C.
    EXPECT_EQ(pairs("A=1; B = 2,C"), (QStringList{"A/1", "B/2", "C/C"}));
    // With nothing before the "=", the whole part is used as both name and value instead of giving
    // an empty name.
    EXPECT_EQ(pairs("=x"), QStringList{"=x/=x"});
    // Parts are trimmed and blank ones dropped, so a position in the result need not match the
    // position in the text: "b" is third in the input but second here.
    EXPECT_EQ(Hmi::splitOptions(QStringLiteral(" a |  | b"), QLatin1Char('|')), (QStringList{"a", "b"}));
}
