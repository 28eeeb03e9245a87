#include <palisade/engine/ElementText.h>

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

QVariantMap labelView()
{
    return QVariantMap{{"id", "l1"},         {"actions", QVariantList{}}, {"height", 20},
                       {"quality", "good"},  {"text", "12.5"},            {"type", "Label"},
                       {"value", 12.5},      {"visible", true},           {"width", 80},
                       {"writeFailed", false}, {"x", 4},                  {"zIndex", 3}};
}

void expectSameText(const Hmi::ElementText &kept, const QVariantMap &view, const char *step)
{
    const Hmi::ElementText full = Hmi::elementText(view);
    EXPECT_EQ(kept.json, full.json) << step;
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
        QStringList removed;
    };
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
    const QByteArray before = kept.json;
    Hmi::updateElementValues(kept, view);
    EXPECT_TRUE(kept.json.isSharedWith(before));
}
