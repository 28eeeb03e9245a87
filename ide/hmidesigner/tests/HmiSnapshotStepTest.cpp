#include <hmidesigner/HmiSnapshotStep.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

HmiDocument screenOfLabels(int count)
{
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    for (int i = 0; i < count; ++i) {
        HmiElement element;
        element.id = QStringLiteral("label_%1").arg(i + 1);
        element.type = QStringLiteral("Label");
        element.x = 20 * i;
        element.props.insert(QStringLiteral("text"), QStringLiteral("Füllstand %1").arg(i));
        document.elements.append(element);
    }
    return document;
}

void expectSameSnapshot(const HmiScreenSnapshot &made, const HmiScreenSnapshot &plain, const char *what)
{
    EXPECT_EQ(made.toDocument().toJson(), plain.toDocument().toJson()) << what;
    ASSERT_EQ(made.measures.size(), plain.measures.size()) << what;
    for (int i = 0; i < made.measures.size(); ++i) {
        EXPECT_EQ(made.measures.at(i).textBound, plain.measures.at(i).textBound) << what << " " << i;
        EXPECT_EQ(made.measures.at(i).values, plain.measures.at(i).values) << what << " " << i;
        EXPECT_EQ(made.measures.at(i).containers, plain.measures.at(i).containers) << what << " " << i;
    }
    EXPECT_EQ(made.elementsTextBound, plain.elementsTextBound) << what;
    EXPECT_EQ(made.elementsValues, plain.elementsValues) << what;
    EXPECT_EQ(made.elementsContainers, plain.elementsContainers) << what;
    EXPECT_EQ(made.ownBytes, plain.ownBytes) << what;
}

} // namespace

// The first step of a history that kept the screen's start is, measure for measure and byte for byte of
// memory, the step a history without it makes, whatever changed between the start kept and the edit.
TEST(HmiSnapshotStep, TheFirstStepOfAHistoryThatKeptItsStartIsTheStepMadeWithoutIt)
{
    struct Case
    {
        const char *what;
        std::function<void(HmiDocument &)> between;
    };
    const QVector<Case> cases = {
        {"the start as kept", [](HmiDocument &) {}},
        {"the page resized after", [](HmiDocument &d) { d.width = 600; }},
        {"an element changed after", [](HmiDocument &d) { d.elements[0].props.insert("text", "B"); }},
        {"an element moved after", [](HmiDocument &d) { d.elements[2].y += 3; }},
        {"an element added after", [](HmiDocument &d) { d.elements.append(d.elements.at(1)); d.elements.last().id = "copy"; }},
        {"an element taken after", [](HmiDocument &d) { d.elements.removeFirst(); }},
        {"a screen handed anew", [](HmiDocument &d) { d = screenOfLabels(7); }},
    };
    for (const Case &c : cases) {
        HmiDocument kept = screenOfLabels(5);
        HmiScreenHistory history(nullptr);
        history.keepStart(kept);
        c.between(kept);
        if (QString(c.what) == "a screen handed anew")
            history.keepStart(kept);
        HmiDocument plain = kept;
        QUndoStack plainHistory;
        const auto edit = [](HmiDocument &d) {
            d.elements[1].x += 1;
            d.elements[1].props.insert("text", "moved");
        };
        const HmiDocument keptBefore = hmiSnapshotBase(kept);
        const HmiDocument plainBefore = hmiSnapshotBase(plain);
        edit(kept);
        edit(plain);
        std::unique_ptr<HmiSnapshotCommand> made = hmiSnapshotStep(&kept, keptBefore, &history, {}, QString());
        std::unique_ptr<HmiSnapshotCommand> madePlain = hmiSnapshotStep(&plain, plainBefore, &plainHistory, {}, QString());
        ASSERT_TRUE(made && madePlain) << c.what;
        expectSameSnapshot(made->before(), madePlain->before(), c.what);
        expectSameSnapshot(made->after(), madePlain->after(), c.what);
        history.push(made.release());
        EXPECT_EQ(history.start(), nullptr) << c.what << ": the step holds the start now";
    }
}
