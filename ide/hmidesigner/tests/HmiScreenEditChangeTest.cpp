/*
 * Checks with random edits that the change reported for a screen names everything the edit
 * altered. Each step may first disturb the document outside any edit, then takes a base with
 * hmiEditBase, makes one edit and passes base and document to hmiScreenEditChange. The answer is
 * judged against the JSON of both states. The base must be taken after the disturbance and before
 * the edit, or the two would be mixed up. Bases of real changes are stacked, so a later step can
 * put one back.
 */
#include <hmidesigner/HmiScreenEditChange.h>

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Ids run from label_1 and x grows by 20 per label, so no two elements are written alike.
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

} // namespace

// The change an edit tells the project (the list it started from and the places it changed) is what the edit
// changed: its list is written as the screen before the edit, and every place it does not name is written as
// before, whatever came between the edits: an earlier screen put back, changes made by another road, a list the
// document came to hold alone.
TEST(HmiScreenEditChange, TheChangeAnEditTellsIsWhatTheEditChanged)
{
    // Fixed seeds repeat the same sequence on every run, so the seed and step in a failure message
    // are enough to find it again.
    for (const quint32 seed : {3u, 182u, 4096u}) {
        QRandomGenerator rng(seed);
        HmiDocument document = screenOfLabels(8);
        QVector<HmiDocument> earlier;
        int made = 0;
        for (int step = 0; step < 80; ++step) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            const int count = document.elements.size();
            // Three of the six outcomes leave the document alone, so many edits directly follow
            // the one before.
            switch (rng.bounded(6)) {
            case 0:
                if (!earlier.isEmpty())
                    document = earlier.takeLast();
                break;
            case 1:
                // Written by another road, as a project-wide rename writes it.
                if (count)
                    document.elements[rng.bounded(count)].props.insert(QStringLiteral("text"), QStringLiteral("outside"));
                break;
            case 2:
                // Gives the document a list of its own with equal contents, which must not be told
                // as a change.
                document.elements.detach();
                break;
            default:
                break;
            }
            const HmiDocument before = hmiEditBase(document);
            // For an empty list the index 0 is good only for inserting; the other cases check for
            // it themselves.
            const int at = document.elements.isEmpty() ? 0 : rng.bounded(document.elements.size());
            switch (rng.bounded(5)) {
            case 0:
                // The upper bound is exclusive, so x moves by 1 to 39 and never by 0.
                if (!document.elements.isEmpty())
                    document.elements[at].x += rng.bounded(1, 40);
                break;
            case 1:
                if (!document.elements.isEmpty())
                    document.elements[at].props.insert(QStringLiteral("text"), QStringLiteral("t%1").arg(step));
                break;
            case 2:
                // Appends one to three copies. They go to the end, so the index of the source
                // stays right.
                for (int i = rng.bounded(1, 4); i > 0; --i) {
                    HmiElement copy = document.elements.isEmpty() ? HmiElement() : document.elements.at(at);
                    copy.id = QStringLiteral("copy_%1").arg(++made);
                    document.elements.append(copy);
                }
                break;
            case 3:
                // A single element is kept, so this case also yields edits that change nothing.
                if (document.elements.size() > 1)
                    document.elements.remove(at);
                break;
            default:
                // Inserting shifts what follows: at place 2 of 8 elements, places 2 to 8 all hold
                // something else afterwards.
                document.elements.insert(at, HmiElement());
                document.elements[at].id = QStringLiteral("new_%1").arg(++made);
                break;
            }
            const HmiScreenEditChange edit = hmiScreenEditChange(before, document);
            if (!edit.changed) {
                ASSERT_EQ(document.toJson(), before.toJson()) << where << ": a change not told";
                continue;
            }
            ASSERT_NE(document.toJson(), before.toJson()) << where << ": told of no change";
            earlier.append(before);
            const std::optional<HmiElementsChange> &change = edit.elements;
            // A change by places is given exactly when the list did not get shorter; a removal is
            // told without one.
            ASSERT_EQ(bool(change), document.elements.size() >= before.elements.size()) << where;
            if (!change)
                continue;
            ASSERT_EQ(change->from.size(), before.elements.size()) << where;
            for (int i = 0; i < before.elements.size(); ++i)
                ASSERT_EQ(change->from.at(i).toJson(), before.elements.at(i).toJson()) << where << ", element " << i;
            // Starting at -1 admits place 0. Strictly rising places also rule out duplicates.
            int last = -1;
            for (const int i : change->changed) {
                ASSERT_GT(i, last) << where;
                ASSERT_LT(i, document.elements.size()) << where;
                last = i;
            }
            // A place not named must exist in the old list and be written the same. Growing from 8
            // to 10 elements, places 8 and 9 must be named. Naming a place that did not change is
            // allowed.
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
