// A step of the project's history keeps only the rows it changed: turned from those, it gives each side exactly,
// over generated tables and steps; its memory does not grow with the table.
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiStepParts.h>
#include <tavrel/store/HmiTagsWeigher.h>
#include <tavrel/tests/HmiWrittenProject.h>

#include <QCryptographicHash>
#include <QPoint>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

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

// The same, each label with a colour, every tenth bound to a tag: what a move must carry along unchanged.
HmiDocument screenOfDrawnLabels(int count)
{
    HmiDocument screen = screenOfLabels(count);
    for (int i = 0; i < count; ++i) {
        HmiElement &element = screen.elements[i];
        element.y = i / 700 * 10;
        element.props.insert(QStringLiteral("color"), QStringLiteral("#%1").arg(i % 4096, 6, 16, QLatin1Char('0')));
        if (i % 10 == 0)
            element.bindings.append({QStringLiteral("text"), QStringLiteral("T%1").arg(i), QString(), QString()});
    }
    return screen;
}

QByteArray writtenSum(const HmiProjectStore &store)
{
    return QCryptographicHash::hash(hmiWrittenProject(store), QCryptographicHash::Sha256);
}

// A step moving the rows at those places of Main by (dx, dy), as an arrow key on them is.
HmiApplied moveRows(HmiProjectStore &store, const QVector<int> &rows, int dx, int dy)
{
    HmiDocument moved = store.documents().value(QStringLiteral("Main"));
    for (int row : rows) {
        moved.elements[row].x += dx;
        moved.elements[row].y += dy;
    }
    return store.apply({QStringLiteral("Move"), [&moved](HmiProjectEdit &edit) {
        if (!edit.writeScreen(moved))
            edit.refuse(QStringLiteral("no screen"));
    }});
}

// A step turning the rows at those places of Main by degrees, as a rotation of them is.
HmiApplied rotateRows(HmiProjectStore &store, const QVector<int> &rows, int degrees)
{
    HmiDocument turned = store.documents().value(QStringLiteral("Main"));
    for (int row : rows)
        hmiTurnElement(&turned.elements[row], degrees);
    return store.apply({QStringLiteral("Rotate"), [&turned](HmiProjectEdit &edit) {
        if (!edit.writeScreen(turned))
            edit.refuse(QStringLiteral("no screen"));
    }});
}

// A write outside the history (no step) of the rows of Main.
void writeOutside(HmiProjectStore &store, const std::function<void(QVector<HmiElement> &)> &change)
{
    HmiDocument written = store.documents().value(QStringLiteral("Main"));
    change(written.elements);
    ASSERT_TRUE(store.apply({QString(), [&written](HmiProjectEdit &edit) {
        ASSERT_TRUE(edit.writeScreen(written));
    }}).taken());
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

namespace {

// The angles a screen's file may hold, each with the whole degrees from 0 to 359 a rotation starts from.
const struct
{
    QJsonValue held;
    int degrees;
} kHeldAngles[] = {{QJsonValue(QJsonValue::Undefined), 0}, {45.5, 45}, {QStringLiteral("90"), 90}, {-30, 330},
                   {725, 5}, {QStringLiteral("steep"), 0}, {1e12, 280}, {359.9, 359}};

// Main of that many drawn labels, each holding one of those angles in turn.
HmiDocument screenOfTurnedLabels(int count)
{
    HmiDocument screen = screenOfDrawnLabels(count);
    for (int i = 0; i < count; ++i) {
        const QJsonValue &held = kHeldAngles[i % std::size(kHeldAngles)].held;
        if (!held.isUndefined())
            screen.elements[i].props.insert(QStringLiteral("angle"), held);
    }
    return screen;
}

// A step of a walk: a rotation by degrees, or else a move.
struct Shift
{
    QPoint offset;
    int degrees = 0;
};

// Whether Main holds the start's elements, those at rows moved by the offset and, once turned, at the start's whole
// degrees turned by turn: the oracle of a depth of a walk, kept apart from the history.
bool holdsShifted(const HmiProjectStore &store, const HmiDocument &start, const QVector<int> &rows,
                  const QPoint &offset, const std::optional<int> &turn)
{
    const QVector<HmiElement> &held = store.documents().value(QStringLiteral("Main")).elements;
    if (held.size() != start.elements.size())
        return false;
    QVector<HmiElement> expected = start.elements;
    for (int row : rows) {
        expected[row].x += offset.x();
        expected[row].y += offset.y();
        if (turn)
            expected[row].props.insert(QStringLiteral("angle"),
                                       ((kHeldAngles[row % std::size(kHeldAngles)].degrees + *turn) % 360 + 360) % 360);
    }
    for (int i = 0; i < held.size(); ++i) {
        if (!hmiWrittenAlike(held.at(i), expected.at(i)))
            return false;
    }
    return true;
}

} // namespace

// Forty arrow keys on a large selection of a screen of 50,000 (the whole screen, its second half, every third
// element), under the history's own bound: every step stays, the history holding about one list of the selection for
// all forty, each undo gives back the elements of its depth and the last the start's bytes, each redo those after it.
TEST(HmiStepParts, FortyMovesOfALargeSelectionKeepFortyStepsAndEachTurnGivesBackItsBytes)
{
    const int count = 50000;
    const struct
    {
        const char *name;
        int from;
        int every;
    } selections[] = {{"every element", 0, 1}, {"the second half", count / 2, 1}, {"every third element", 0, 3}};
    const QPoint keys[] = {{1, 0}, {0, 1}, {-1, 0}, {10, 0}, {0, -10}, {1, 0}, {0, 1}};
    for (const auto &selection : selections) {
        SCOPED_TRACE(selection.name);
        QVector<int> rows;
        for (int row = selection.from; row < count; row += selection.every)
            rows.append(row);
        HmiProjectStore store;
        ASSERT_TRUE(store.addScreen(screenOfDrawnLabels(count)));
        const HmiDocument start = store.documents().value(QStringLiteral("Main"));
        const QByteArray startSum = writtenSum(store);
        QVector<QPoint> offsets{{0, 0}};
        for (int key = 0; key < 40; ++key) {
            const QPoint step = keys[key % 7];
            ASSERT_TRUE(moveRows(store, rows, step.x(), step.y()).taken()) << key;
            offsets.append(offsets.last() + step);
        }
        const QByteArray endSum = writtenSum(store);
        EXPECT_EQ(store.undoCount(), 40) << "no step dropped";
        EXPECT_LT(store.historyBytes(), 2 * qint64(rows.size()) * qint64(sizeof(HmiElement)) + 1024 * 1024)
            << "the forty hold one list of the selection";
        for (int depth = 39; depth >= 0; --depth) {
            ASSERT_TRUE(store.undo().taken()) << depth;
            ASSERT_TRUE(holdsShifted(store, start, rows, offsets.at(depth), std::nullopt))
                << "undone to depth " << depth;
        }
        EXPECT_EQ(writtenSum(store), startSum);
        for (int depth = 1; depth <= 40; ++depth) {
            ASSERT_TRUE(store.redo().taken()) << depth;
            ASSERT_TRUE(holdsShifted(store, start, rows, offsets.at(depth), std::nullopt))
                << "redone to depth " << depth;
        }
        EXPECT_EQ(writtenSum(store), endSum);
    }
}

// Forty rotations of a large selection of a screen of 20,000 (the whole screen, every third element), alone and
// mixed with moves, over elements holding every kind of angle a file may hold, under the history's own bound (which
// the forty would pass, kept as rows): every step stays, the history holding about one list of the selection for all
// forty, each undo gives back the elements of its depth and the last the start's bytes, each redo those after it.
TEST(HmiStepParts, FortyRotationsOfALargeSelectionKeepFortyStepsAndEachTurnGivesBackItsBytes)
{
    const int count = 20000;
    const QVector<Shift> rotations{{{}, 90}, {{}, -90}, {{}, 90}, {{}, 90}, {{}, 90}};
    const QVector<Shift> mixed{{{}, 90}, {{1, 0}, 0}, {{}, -90}, {{0, -10}, 0}, {{}, 90}, {{}, 90}, {{-1, 0}, 0}};
    const struct
    {
        const char *name;
        const QVector<Shift> &cycle;
        int every;
    } walks[] = {{"rotations of every element", rotations, 1},
                 {"rotations and moves of every element", mixed, 1},
                 {"rotations and moves of every third element", mixed, 3}};
    for (const auto &walk : walks) {
        SCOPED_TRACE(walk.name);
        QVector<int> rows;
        for (int row = 0; row < count; row += walk.every)
            rows.append(row);
        HmiProjectStore store;
        ASSERT_TRUE(store.addScreen(screenOfTurnedLabels(count)));
        const HmiDocument start = store.documents().value(QStringLiteral("Main"));
        const QByteArray startSum = writtenSum(store);
        QVector<QPoint> offsets{{0, 0}};
        QVector<std::optional<int>> turns{std::nullopt};
        for (int step = 0; step < 40; ++step) {
            const Shift &shift = walk.cycle.at(step % walk.cycle.size());
            ASSERT_TRUE((shift.degrees ? rotateRows(store, rows, shift.degrees)
                                       : moveRows(store, rows, shift.offset.x(), shift.offset.y()))
                            .taken())
                << step;
            offsets.append(offsets.last() + shift.offset);
            turns.append(shift.degrees || turns.last() ? std::optional<int>(turns.last().value_or(0) + shift.degrees)
                                                       : std::nullopt);
        }
        const QByteArray endSum = writtenSum(store);
        EXPECT_EQ(store.undoCount(), 40) << "no step dropped";
        EXPECT_LT(store.historyBytes(), 2 * qint64(rows.size()) * qint64(sizeof(HmiElement)) + 1024 * 1024)
            << "the forty hold one list of the selection";
        for (int depth = 39; depth >= 0; --depth) {
            ASSERT_TRUE(store.undo().taken()) << depth;
            ASSERT_TRUE(holdsShifted(store, start, rows, offsets.at(depth), turns.at(depth))) << "undone to " << depth;
        }
        EXPECT_EQ(writtenSum(store), startSum);
        for (int depth = 1; depth <= 40; ++depth) {
            ASSERT_TRUE(store.redo().taken()) << depth;
            ASSERT_TRUE(holdsShifted(store, start, rows, offsets.at(depth), turns.at(depth))) << "redone to " << depth;
        }
        EXPECT_EQ(writtenSum(store), endSum);
    }
}

// Moves, and rotations, of the same rows, the project written outside its history between them: an undo over a
// changed row (its colour, its place, its angle, its binding, another row in its place, one row fewer) is refused
// with its reason, changing nothing, and the step stays; one over a row written anew alike is exact. A step made
// after such a write keeps what the rows held then: its undo is exact, and the undo of the step before it is refused.
TEST(HmiStepParts, AMoveTurnedOverRowsChangedOutsideTheHistoryIsRefusedOrExact)
{
    const struct
    {
        const char *name;
        std::function<void(QVector<HmiElement> &)> write;
        bool refused;
    } writes[] = {
        {"a colour", [](QVector<HmiElement> &e) { e[7].props.insert(QStringLiteral("color"), QStringLiteral("#ff0000")); }, true},
        {"a place", [](QVector<HmiElement> &e) { e[7].x += 1; }, true},
        {"an angle", [](QVector<HmiElement> &e) { hmiTurnElement(&e[7], 90); }, true},
        {"a binding", [](QVector<HmiElement> &e) { e[10].bindings[0].var = QStringLiteral("Other"); }, true},
        {"two rows swapped", [](QVector<HmiElement> &e) { std::swap(e[3], e[4]); }, true},
        {"a row taken away", [](QVector<HmiElement> &e) { e.removeAt(5); }, true},
        {"a row written anew alike", [](QVector<HmiElement> &e) { e[7] = HmiElement::fromJson(e[7].toJson()); }, false},
    };
    QVector<int> rows;
    for (int row = 0; row < 20; ++row)
        rows.append(row);
    const struct
    {
        const char *name;
        std::function<HmiApplied(HmiProjectStore &, int)> step;
    } kinds[] = {
        {"moves", [&rows](HmiProjectStore &store, int n) { return moveRows(store, rows, n % 2, 1 - n % 2); }},
        {"rotations", [&rows](HmiProjectStore &store, int n) { return rotateRows(store, rows, n % 2 ? 90 : -90); }},
    };
    for (const auto &kind : kinds) {
        for (const auto &write : writes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + write.name);
            HmiProjectStore store;
            ASSERT_TRUE(store.addScreen(screenOfTurnedLabels(30)));
            ASSERT_TRUE(kind.step(store, 1).taken());
            const QByteArray first = writtenSum(store);
            ASSERT_TRUE(kind.step(store, 2).taken());
            writeOutside(store, write.write);
            const QByteArray was = writtenSum(store);
            const HmiApplied undone = store.undo();
            if (write.refused) {
                EXPECT_EQ(undone.refusal,
                          QStringLiteral("Not changed: the project no longer stands as the step left it."));
                EXPECT_EQ(writtenSum(store), was);
                EXPECT_EQ(store.undoCount(), 2);
            } else {
                ASSERT_TRUE(undone.taken());
                EXPECT_EQ(writtenSum(store), first);
                ASSERT_TRUE(store.redo().taken());
                EXPECT_EQ(writtenSum(store), was);
            }
        }
        SCOPED_TRACE(std::string(kind.name) + ", a step after the write");
        HmiProjectStore store;
        ASSERT_TRUE(store.addScreen(screenOfTurnedLabels(30)));
        ASSERT_TRUE(kind.step(store, 1).taken());
        writeOutside(store, writes[0].write);
        const QByteArray written = writtenSum(store);
        ASSERT_TRUE(kind.step(store, 2).taken());
        ASSERT_TRUE(store.undo().taken());
        EXPECT_EQ(writtenSum(store), written);
        EXPECT_FALSE(store.undo().taken());
        EXPECT_EQ(writtenSum(store), written);
    }
}
