// A step of the project's history keeps only the rows it changed: turned from those, it gives what it gives
// turned from the whole sides, over generated tables, steps and later changes; its memory does not grow
// with the table.
#include <tavrel/store/HmiProjectRebase.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QRandomGenerator>
#include <QSet>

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

QStringList shown(const QVector<HmiTag> &tags)
{
    QStringList lines;
    for (const HmiTag &tag : tags)
        lines << tag.id + QLatin1Char(' ') + tag.unit;
    return lines;
}

// The rows another history changes after the step: units, removals and additions, leaving in place the rows
// beside those the step added or removed (where a turn puts a row back).
QVector<HmiTag> changedLater(QRandomGenerator &random, QVector<HmiTag> tags, const QSet<QString> &neighbours, int *next)
{
    const int changes = random.bounded(4);
    for (int c = 0; c < changes && !tags.isEmpty(); ++c) {
        const int at = random.bounded(tags.size());
        switch (random.bounded(3)) {
        case 0:
            tags[at].unit = QStringLiteral("later%1").arg(c);
            break;
        case 1:
            if (!neighbours.contains(tags.at(at).id))
                tags.removeAt(at);
            break;
        default:
            tags = insertedAt(tags, at, tagOf(QStringLiteral("L%1").arg((*next)++), QStringLiteral("l")));
        }
    }
    return tags;
}

} // namespace

TEST(HmiStepParts, ATurnFromTheKeptRowsIsTheTurnFromTheWholeSides)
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
            // Now and then two rows of one id, which a turn takes as one list.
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
            QSet<QString> neighbours;
            const auto beside = [&](const QVector<HmiTag> &side, const QVector<HmiTag> &other) {
                QSet<QString> others;
                for (const HmiTag &tag : other)
                    others.insert(tag.id);
                for (int i = 1; i < side.size(); ++i) {
                    if (!others.contains(side.at(i).id))
                        neighbours.insert(side.at(i - 1).id);
                }
            };
            beside(after.tags, before.tags);
            beside(before.tags, after.tags);
            const QStringList files{QStringLiteral("tags.json")};
            HmiProjectContent keptBefore, keptAfter;
            hmiKeepStepParts(before, after, files, {}, &keptBefore, &keptAfter);
            for (bool back : {true, false}) {
                HmiProjectContent current;
                current.tags = random.bounded(4) == 0 ? (back ? after : before).tags
                                                      : changedLater(random, (back ? after : before).tags, neighbours, &next);
                HmiProjectContent whole = current;
                HmiProjectContent kept = current;
                hmiRebaseStep(&whole, back ? after : before, back ? before : after, files, {});
                hmiRebaseStep(&kept, back ? keptAfter : keptBefore, back ? keptBefore : keptAfter, files, {});
                EXPECT_EQ(shown(kept.tags), shown(whole.tags)) << (back ? "undo" : "redo");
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

// A step carried onto rows another history changed since: a row the step changed turns only while it stands as
// the step found it, so the later change of a row is kept, and a row the step removed stays while it was changed
// since; the rows left as the step found them turn, and the row it added comes after the row before it in the
// step. The expected rows are written out
// by hand, of the tags' table and of a screen's elements.
TEST(HmiProjectRebase, ARowChangedSinceTheStepKeepsThatChange)
{
    const QVector<HmiTag> from = {tagOf("A", "a"), tagOf("B", "b"), tagOf("C", "c")};
    const QVector<HmiTag> to = {tagOf("A", "a2"), tagOf("B", "b2"), tagOf("D", "d")};
    HmiProjectContent fromContent;
    fromContent.tags = from;
    HmiProjectContent toContent;
    toContent.tags = to;
    HmiProjectContent current;
    current.tags = {tagOf("A", "later"), tagOf("B", "b"), tagOf("C", "later")};
    hmiRebaseStep(&current, fromContent, toContent, {QStringLiteral("tags.json")}, {});
    EXPECT_EQ(shown(current.tags), (QStringList{"A later", "B b2", "D d", "C later"}));

    const auto element = [](const char *id, int x) {
        HmiElement e;
        e.id = QLatin1String(id);
        e.type = QStringLiteral("Label");
        e.x = x;
        return e;
    };
    HmiDocument before = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    before.elements = {element("a", 1), element("b", 2), element("c", 3)};
    HmiDocument after = before;
    after.elements = {element("a", 10), element("b", 20), element("d", 40)};
    HmiDocument screen = before;
    screen.elements = {element("a", 5), element("b", 2), element("c", 7)};
    hmiRebaseDocument(&screen, before, after);
    QStringList places;
    for (const HmiElement &e : screen.elements)
        places << e.id + QLatin1Char('@') + QString::number(e.x);
    EXPECT_EQ(places, (QStringList{"a@5", "b@20", "d@40", "c@7"}));
}
