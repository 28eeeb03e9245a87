/*
 * Checks that splicing changed values into an element's kept JSON text gives the same result as
 * writing the whole view again. One kept text goes through a chain of edits, so each step starts
 * from the positions the step before it left. Further cases check that an unchanged view leaves
 * the buffer alone and that password values come out as dots on both ways of writing.
 */
#include <palisade/engine/ElementText.h>

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

QVariantMap labelView()
{
    // The view starts without writeError, so the steps below cover that member both appearing and
    // disappearing.
    return QVariantMap{{"id", "l1"},         {"actions", QVariantList{}}, {"height", 20},
                       {"quality", "good"},  {"text", "12.5"},            {"type", "Label"},
                       {"value", 12.5},      {"visible", true},           {"width", 80},
                       {"writeFailed", false}, {"x", 4},                  {"zIndex", 3}};
}

void expectSameText(const Hmi::ElementText &kept, const QVariantMap &view, const char *step)
{
    const Hmi::ElementText full = Hmi::elementText(view);
    EXPECT_EQ(kept.json, full.json) << step;
    // Equal bytes do not prove equal positions: a slip here would otherwise surface only at a
    // later splice.
    EXPECT_EQ(kept.layerAt, full.layerAt) << step;
    EXPECT_EQ(kept.valueBegin, full.valueBegin) << step;
    EXPECT_EQ(kept.valueEnd, full.valueEnd) << step;
}

} // namespace

// A tag change rewrites only the value members of the kept text; each step must give the bytes of a full
// write, and the positions the next step splices at.
TEST(ElementTexts, ValuesWrittenIntoTheKeptTextEqualAFullWrite)
{
    struct Step
    {
        const char *name;
        QVariantMap changes;
        // Taken out after the changes go in, since inserting can only add or replace keys.
        QStringList removed;
    };
    // The steps build on each other, so their order matters: the text grows, then shrinks, and a
    // failure must be present before its message can change or be cleared.
    const Step steps[] = {
        {"a longer value", {{"text", "1234567.25"}, {"value", 1234567.25}}, {}},
        {"a shorter value", {{"text", "1"}, {"value", 1}}, {}},
        {"escapes and other scripts", {{"text", "a \"b\"\\\n\u00e9\u4e2d"}, {"value", "x\ty"}}, {}},
        {"bad quality", {{"quality", "bad"}, {"text", "---"}, {"value", "---"}}, {}},
        {"a write fails", {{"writeFailed", true}, {"writeError", "device refused"}}, {}},
        {"another failure text", {{"writeError", "time-out \"42\""}}, {}},
        {"the write that clears it", {{"writeFailed", false}, {"quality", "good"}, {"text", "7"}}, {"writeError"}},
        {"a value that becomes empty", {{"text", ""}, {"value", QVariant()}}, {}},
    };
    QVariantMap view = labelView();
    Hmi::ElementText kept = Hmi::elementText(view);
    for (const Step &step : steps) {
        for (auto it = step.changes.cbegin(); it != step.changes.cend(); ++it)
            view.insert(it.key(), it.value());
        for (const QString &key : step.removed)
            view.remove(key);
        Hmi::updateElementValues(kept, view);
        expectSameText(kept, view, step.name);
    }
}

TEST(ElementTexts, AnUnchangedValueKeepsTheTextShared)
{
    const QVariantMap view = labelView();
    Hmi::ElementText kept = Hmi::elementText(view);
    // This copy shares its buffer with kept.json. Any write to kept.json would detach it, even one
    // that put back the same bytes.
    const QByteArray before = kept.json;
    Hmi::updateElementValues(kept, view);
    EXPECT_TRUE(kept.json.isSharedWith(before));
}

// A password input's web form carries the dots the page draws, never the characters, whether the
// text is written whole or only its values; other views keep their values.
TEST(ElementTexts, APasswordInputsValueIsWrittenAsItsDots)
{
    const QString dot(1, QChar(0x2022));
    const struct
    {
        const char *name;
        QVariantMap view;
        // For StringInput the dots come in blocks of eight: 3 or 8 characters give 8 dots, 9 give
        // 16, and an empty text gives none. The number inputs show 8 dots whatever the length, be
        // it one digit or fourteen.
        QVariant written;
    } cases[] = {
        {"eight characters", {{"type", "StringInput"}, {"password", true}, {"value", "Zq7xW9pK"}}, dot.repeated(8)},
        {"three characters", {{"type", "StringInput"}, {"password", "true"}, {"value", "abc"}}, dot.repeated(8)},
        {"nine characters", {{"type", "StringInput"}, {"password", 1}, {"value", "Zq7xW9pKv"}}, dot.repeated(16)},
        {"an empty text", {{"type", "StringInput"}, {"password", true}, {"value", ""}}, ""},
        {"a numeric PIN", {{"type", "Numeric"}, {"password", true}, {"value", 4711}}, dot.repeated(8)},
        {"a one-digit PIN", {{"type", "Numeric"}, {"password", true}, {"value", 0}}, dot.repeated(8)},
        {"a long number", {{"type", "Input"}, {"password", true}, {"value", "12345678901234"}}, dot.repeated(8)},
        {"no password", {{"type", "StringInput"}, {"password", false}, {"value", "open"}}, "open"},
        {"not an input", {{"type", "Label"}, {"password", true}, {"value", "shown"}}, "shown"},
    };
    for (const auto &c : cases) {
        QVariantMap before = c.view;
        // Starting from a different value forces the update to splice, so the kept text tests more
        // than the full write does.
        before.insert("value", "other text");
        Hmi::ElementText kept = Hmi::elementText(before);
        Hmi::updateElementValues(kept, c.view);
        for (const Hmi::ElementText &text : {Hmi::elementText(c.view), kept}) {
            const QByteArray json = text.json;
            // Slot 2 of the position arrays is the span of the value member.
            const int at = text.valueBegin[2];
            ASSERT_GE(at, 0) << c.name;
            // The expected text comes from a view holding nothing but the value: mid(9) drops the
            // nine characters {"value": and chopped(1) the closing brace, leaving the bare JSON
            // value.
            EXPECT_EQ(json.mid(at, text.valueEnd[2] - at), Hmi::elementText({{"value", c.written}}).json.mid(9).chopped(1))
                << c.name << ": " << json.constData();
        }
        EXPECT_EQ(Hmi::displayedView(c.view).value("value"), c.written) << c.name;
    }
}
