/*
 * Holds the steps of the screen's undo history against a second source. One test makes the same
 * edit on two documents, one whose history kept its start and one with a plain QUndoStack, and
 * compares the snapshots of both steps. The other drives a document through seeded random edits
 * and holds the change a step tells against the element lists before and after. The base is taken
 * before the edit and the step made after it; what the test needs from the step is read before the
 * push hands it to the history.
 */
#include <hmidesigner/HmiSnapshotStep.h>

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Ids count from 1, places and texts from 0: a count of 5 gives label_1 at x 0 up to label_5 at x
// 80. A count of 0 gives an empty screen.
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

// Measures and totals are compared apart from the JSON, so a difference in them shows even where
// both screens are written alike. The size is asserted because the loop reads both lists by one
// index; a failed assertion leaves only this function, and the caller goes on.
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
        // Chosen by the case's name: under a changed name the history would go on holding the
        // start of five labels while the document shows seven.
        if (QString(c.what) == "a screen handed anew")
            history.keepStart(kept);
        // Copied after the change in between, so both documents enter the edit alike and differ
        // only in what their history kept.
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

// The change a step tells (the list it started from and the places it changed) is what the edit changed: its list
// is written as the screen before the edit, and every place it does not name is written as before, whatever came
// between the edits: undo, changes made outside the history, a list the document came to hold alone.
TEST(HmiSnapshotStep, TheChangeAStepTellsIsWhatTheEditChanged)
{
    for (const quint32 seed : {3u, 182u, 4096u}) {
        QRandomGenerator rng(seed);
        HmiDocument document = screenOfLabels(8);
        HmiScreenHistory history(nullptr);
        history.keepStart(document);
        // Shared by copies and new elements and not set back by an undo, so no number is handed
        // out twice within a seed.
        int made = 0;
        for (int step = 0; step < 80; ++step) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            const int count = document.elements.size();
            switch (rng.bounded(6)) {
            case 0:
                if (history.canUndo())
                    history.undo();
                break;
            case 1:
                // Written outside the history, as a project-wide rename writes it.
                if (count)
                    document.elements[rng.bounded(count)].props.insert(QStringLiteral("text"), QStringLiteral("outside"));
                break;
            case 2:
                // The content stays the same, but a list shared with a snapshot gets storage of
                // its own.
                document.elements.detach();
                break;
            default:
                break;
            }
            // Taken after the disturbance, so an undo or an outside write belongs to the screen
            // before the edit and not to the step's change.
            const HmiDocument before = hmiSnapshotBase(document);
            const int at = document.elements.isEmpty() ? 0 : rng.bounded(document.elements.size());
            switch (rng.bounded(5)) {
            case 0:
                if (!document.elements.isEmpty())
                    document.elements[at].x += rng.bounded(1, 40);
                break;
            case 1:
                if (!document.elements.isEmpty())
                    document.elements[at].props.insert(QStringLiteral("text"), QStringLiteral("t%1").arg(step));
                break;
            case 2:
                // One to three copies. Appending leaves the place drawn valid; on an empty list
                // the first round adds a default element and later rounds copy that one.
                for (int i = rng.bounded(1, 4); i > 0; --i) {
                    HmiElement copy = document.elements.isEmpty() ? HmiElement() : document.elements.at(at);
                    copy.id = QStringLiteral("copy_%1").arg(++made);
                    document.elements.append(copy);
                }
                break;
            case 3:
                // At least one element stays. Those behind the removed one move down: with five
                // elements and place 2 removed, places 2 and 3 get new content, and place 4 is
                // gone and may not be named.
                if (document.elements.size() > 1)
                    document.elements.remove(at);
                break;
            default:
                document.elements.insert(at, HmiElement());
                document.elements[at].id = QStringLiteral("new_%1").arg(++made);
                break;
            }
            std::unique_ptr<HmiSnapshotCommand> madeStep = hmiSnapshotStep(&document, before, &history, {}, QString());
            if (!madeStep)
                continue;
            // Taken before the push, since the step belongs to the history afterwards. A step that
            // tells no change is still pushed, so later undos go through it.
            const std::optional<HmiElementsChange> change = madeStep->takeChange();
            history.push(madeStep.release());
            if (!change)
                continue;
            ASSERT_EQ(change->from.size(), before.elements.size()) << where;
            for (int i = 0; i < before.elements.size(); ++i)
                ASSERT_EQ(change->from.at(i).toJson(), before.elements.at(i).toJson()) << where << ", element " << i;
            // Starting at -1 lets place 0 pass. The places must rise strictly and lie on the
            // present screen: on five elements 0, 3, 4 passes and 3, 3 does not.
            int last = -1;
            for (const int i : change->changed) {
                ASSERT_GT(i, last) << where;
                ASSERT_LT(i, document.elements.size()) << where;
                last = i;
            }
            for (int i = 0; i < document.elements.size(); ++i) {
                if (change->changed.contains(i))
                    continue;
                ASSERT_LT(i, change->from.size()) << where << ", element " << i << " added but not named";
                ASSERT_EQ(change->from.at(i).toJson(), document.elements.at(i).toJson())
                    << where << ", element " << i << " changed but not named";
            }
        }
    }
}
