// A step of the project's history keeps only the rows it changed: turned from those, it gives each side exactly,
// over generated tables and steps; its memory does not grow with the table.
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiStepParts.h>
#include <tavrel/store/HmiTagsWeigher.h>

#include <QRandomGenerator>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

HmiTag tagOf(const QString &id, const QString &unit)
{
    HmiTag tag;
    tag.id = id;
    tag.type = QStringLiteral("INT");
    tag.unit = unit;
    return tag;
}

QVector<HmiTag> insertedAt(const QVector<HmiTag> &tags, int at, const HmiTag &tag)
{
    return tags.mid(0, at) + QVector<HmiTag>{tag} + tags.mid(at);
}

// The screen Main of that many labels, the label i at x i % 700.
HmiDocument screenOfLabels(int count)
{
    HmiDocument screen = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    for (int i = 0; i < count; ++i) {
        HmiElement element;
        element.id = QStringLiteral("label_%1").arg(i);
        element.type = QStringLiteral("Label");
        element.x = i % 700;
        screen.elements.append(element);
    }
    return screen;
}

QStringList shown(const QVector<HmiTag> &tags)
{
    QStringList lines;
    for (const HmiTag &tag : tags)
        lines << tag.id + QLatin1Char(' ') + tag.unit;
    return lines;
}

} // namespace

// Generated tables and steps (units changed, rows added, removed and moved, now and then two rows of one id):
// the step keeps only its runs, and turned from them the side after gives the side before exactly, and back; a
// list that does not hold the step's rows where its runs lie is refused, changing nothing.
TEST(HmiStepParts, TurnedFromItsKeptRowsAStepGivesEachSideExactly)
{
    for (quint32 seed : {5u, 77u, 2027u}) {
        QRandomGenerator random(seed);
        for (int round = 0; round < 400; ++round) {
            SCOPED_TRACE(QStringLiteral("seed %1 round %2").arg(seed).arg(round).toStdString());
            int next = 0;
            HmiProjectContent before;
            const int size = random.bounded(12);
            for (int i = 0; i < size; ++i)
                before.tags.append(tagOf(QStringLiteral("T%1").arg(next++), QStringLiteral("u")));
            if (size > 2 && random.bounded(10) == 0)
                before.tags[1].id = before.tags.at(0).id;
            HmiProjectContent after = before;
            const int edits = 1 + random.bounded(3);
            for (int e = 0; e < edits; ++e) {
                const int at = after.tags.isEmpty() ? 0 : random.bounded(after.tags.size());
                switch (after.tags.isEmpty() ? 1 : random.bounded(4)) {
                case 0:
                    after.tags[at].unit = QStringLiteral("e%1").arg(e);
                    break;
                case 1:
                    after.tags = insertedAt(after.tags, at, tagOf(QStringLiteral("N%1").arg(next++), QStringLiteral("n")));
                    break;
                case 2:
                    after.tags.removeAt(at);
                    break;
                default:
                    after.tags.move(at, random.bounded(after.tags.size()));
                }
            }
            const QStringList files{QStringLiteral("tags.json")};
            const HmiStepParts parts = hmiKeepStepParts(before, after, files, {});
            EXPECT_LE(parts.before.tags.size(), before.tags.size());
            for (bool back : {true, false}) {
                HmiProjectContent turned = back ? after : before;
                ASSERT_TRUE(hmiTurnStepParts(&turned, parts, files, {}, back));
                EXPECT_EQ(shown(turned.tags), shown((back ? before : after).tags)) << (back ? "undo" : "redo");
            }
            // A row of a run changed by no step: the list is not as the step left it.
            if (!parts.after.tags.isEmpty()) {
                HmiProjectContent planted = after;
                const int at = int(std::find_if(planted.tags.cbegin(), planted.tags.cend(),
                                                [&](const HmiTag &tag) { return hmiSameTag(tag, parts.after.tags.first()); })
                                   - planted.tags.cbegin());
                ASSERT_LT(at, planted.tags.size());
                planted.tags[at].unit = QStringLiteral("planted");
                const QStringList was = shown(planted.tags);
                EXPECT_FALSE(hmiTurnStepParts(&planted, parts, files, {}, true));
                EXPECT_EQ(shown(planted.tags), was);
            }
        }
    }
}

// A hundred edits of one tag's unit among 20,000: every step stays in the history, which holds a few rows
// each, and the undo of all and the redo of all give each unit back.
TEST(HmiStepParts, EditsOfOneTagAmongManyKeepEveryStepWithinTheBound)
{
    HmiProjectStore store;
    ASSERT_TRUE(store.apply({QString(), [](HmiProjectEdit &edit) {
        for (int i = 0; i < 20000; ++i)
            edit.tags().append(tagOf(QStringLiteral("T%1").arg(i), QStringLiteral("u")));
    }}).taken());
    for (int e = 1; e <= 100; ++e) {
        ASSERT_TRUE(store.apply({QStringLiteral("Edit tags.json"), [e](HmiProjectEdit &edit) {
            edit.tags()[1].unit = QStringLiteral("u%1").arg(e);
        }}).taken());
    }
    EXPECT_EQ(store.undoCount(), 100);
    EXPECT_LT(store.historyBytes(), 1024 * 1024) << "a step holds the row it changed, not the table";
    for (int e = 99; e >= 0; --e) {
        ASSERT_TRUE(store.undo().taken());
        EXPECT_EQ(store.tags().at(1).unit, e == 0 ? QStringLiteral("u") : QStringLiteral("u%1").arg(e));
    }
    for (int e = 1; e <= 100; ++e)
        ASSERT_TRUE(store.redo().taken());
    EXPECT_EQ(store.tags().at(1).unit, QStringLiteral("u100"));
    EXPECT_EQ(store.tags().size(), 20000);
}

// A hundred moves of one element of a screen of 10,000, each a step of the project as an editor's edit is: the
// history holds the element each step moved, not the screen, and undoing every step puts it back where it was.
TEST(HmiStepParts, MovesOfOneElementAmongManyKeepTheElementNotTheScreen)
{
    HmiProjectStore store;
    ASSERT_TRUE(store.addScreen(screenOfLabels(10000)));
    for (int e = 1; e <= 100; ++e) {
        HmiDocument moved = store.documents().value(QStringLiteral("Main"));
        moved.elements[5000].x += 1;
        ASSERT_TRUE(store.apply({QStringLiteral("Move"), [&moved](HmiProjectEdit &edit) {
            ASSERT_TRUE(edit.writeScreen(moved));
        }}).taken());
    }
    EXPECT_EQ(store.undoCount(), 100);
    EXPECT_LT(store.historyBytes(), 1024 * 1024) << "a step holds the element it moved, not the screen";
    while (store.canUndo())
        ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(store.documents().value(QStringLiteral("Main")).elements.at(5000).x, 5000 % 700);
    EXPECT_EQ(store.documents().value(QStringLiteral("Main")).elements.size(), 10000);
}

// Forty moves of every element of a screen of 10,000, each a step as an editor's arrow key on all of them is: each
// step keeps the screen's elements on both sides, those after one step being those before the next, so the
// history holds one list a step and a bound of 45 lists keeps all forty; undoing and redoing every step gives
// each place back.
TEST(HmiStepParts, MovesOfEveryElementOfALargeScreenHoldOneListAStep)
{
    const qint64 list = qint64(10000) * qint64(sizeof(HmiElement));
    const qint64 bound = HmiProjectStore::historyBound();
    HmiProjectStore::setHistoryBound(45 * list);
    HmiProjectStore store;
    ASSERT_TRUE(store.addScreen(screenOfLabels(10000)));
    for (int e = 1; e <= 40; ++e) {
        HmiDocument moved = store.documents().value(QStringLiteral("Main"));
        for (HmiElement &element : moved.elements)
            element.x = e;
        ASSERT_TRUE(store.apply({QStringLiteral("Move"), [&moved](HmiProjectEdit &edit) {
            ASSERT_TRUE(edit.writeScreen(moved));
        }}).taken());
    }
    HmiProjectStore::setHistoryBound(bound);
    EXPECT_EQ(store.undoCount(), 40) << "no step dropped";
    EXPECT_LE(store.historyBytes(), 43 * list);
    for (int e = 39; e >= 0; --e) {
        ASSERT_TRUE(store.undo().taken());
        const HmiDocument shown = store.documents().value(QStringLiteral("Main"));
        ASSERT_EQ(shown.elements.size(), 10000);
        EXPECT_EQ(shown.elements.first().x, e);
        EXPECT_EQ(shown.elements.last().x, e == 0 ? 9999 % 700 : e);
    }
    while (store.canRedo())
        ASSERT_TRUE(store.redo().taken());
    EXPECT_EQ(store.documents().value(QStringLiteral("Main")).elements.at(5000).x, 40);
}

// A write outside the history (no step) over a row a step changed: that step's undo is refused with its reason,
// nothing changes and the step stays; a write elsewhere in the table leaves the undo exact where the step lies.
TEST(HmiStepParts, AnUndoOverARowWrittenOutsideTheHistoryIsRefusedAndTheStepStays)
{
    HmiProjectStore store;
    ASSERT_TRUE(store.apply({QString(), [](HmiProjectEdit &edit) {
        for (int i = 0; i < 4; ++i)
            edit.tags().append(tagOf(QStringLiteral("T%1").arg(i), QStringLiteral("u")));
    }}).taken());
    ASSERT_TRUE(store.apply({QStringLiteral("Edit tags.json"), [](HmiProjectEdit &edit) {
        edit.tags()[1].unit = QStringLiteral("step");
    }}).taken());
    ASSERT_TRUE(store.apply({QString(), [](HmiProjectEdit &edit) { edit.tags()[3].unit = QStringLiteral("beside"); }})
                    .taken());
    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(shown(store.tags()), (QStringList{"T0 u", "T1 u", "T2 u", "T3 beside"}));
    ASSERT_TRUE(store.redo().taken());
    ASSERT_TRUE(store.apply({QString(), [](HmiProjectEdit &edit) { edit.tags()[1].unit = QStringLiteral("outside"); }})
                    .taken());
    const QStringList was = shown(store.tags());
    const HmiApplied undone = store.undo();
    EXPECT_EQ(undone.refusal, QStringLiteral("Not changed: the project no longer stands as the step left it."));
    EXPECT_EQ(shown(store.tags()), was);
    EXPECT_EQ(store.undoCount(), 1);
    EXPECT_EQ(store.undoText(), QStringLiteral("Edit tags.json"));
}
