// The network document's own edits, with no scene: rows in and out with the cells they move or take.
#include <ladder/cells/CellKinds.h>
#include <ladder/cells/Element.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/tests/NoDrawingHost.h>

#include <QMap>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Four rows: a contact on each, a vertical link joining rows 0 and 1 and one joining rows 2 and 3.
struct Grid
{
    NoDrawingHost host;
    NetworkCells cells{&host};
    QMap<const Element *, QString> names;

    Grid()
    {
        cells.rowCount = 4;
        put("a", LD_TYPE, 0, 0);
        put("b", LD_TYPE, 0, 1);
        put("v1", VLINE_TYPE, 1, 1);
        put("c", LD_TYPE, 0, 2);
        put("v3", VLINE_TYPE, 1, 3);
        put("d", LD_TYPE, 0, 3);
    }
    void put(const char *name, int type, int col, int row)
    {
        Element *cell = makeCellOfType(type, col, row);
        names.insert(cell, QLatin1String(name));
        EXPECT_TRUE(cells.add(cell));
    }
    QStringList placed(const QList<Element *> &list) const
    {
        QStringList all;
        for (const Element *e : list)
            all << QStringLiteral("%1@%2,%3").arg(names.value(e)).arg(e->col).arg(e->row);
        return all;
    }
};

} // namespace

TEST(NetworkCellsEdits, RowsGoInAndOutWithTheCellsTheyMoveOrTake)
{
    struct Case
    {
        const char *what;
        std::function<QList<Element *>(NetworkCells &)> edit;
        QStringList taken;
        QStringList left;
        int rows;
    };
    auto removing = [](QList<int> rows) { return [rows](NetworkCells &c) { return c.removeRows(rows); }; };
    auto inserting = [](QList<int> rows) {
        return [rows](NetworkCells &c) {
            c.insertRows(rows);
            return QList<Element *>();
        };
    };
    const QList<Case> cases{
        {"a middle row goes with its cell and the link that ends in it",
         removing({1}),
         {"b@0,1", "v1@1,1"},
         {"a@0,0", "c@0,1", "v3@1,2", "d@0,2"},
         3},
        {"the top row goes, and the link that would reach above the new top with it",
         removing({0}),
         {"a@0,0", "v1@1,1"},
         {"b@0,0", "c@0,1", "v3@1,2", "d@0,2"},
         3},
        {"a row above a link's row leaves the link, one row up",
         removing({2}),
         {"c@0,2"},
         {"a@0,0", "b@0,1", "v1@1,1", "v3@1,2", "d@0,2"},
         3},
        {"every row goes and one stays",
         removing({3, 1, 0, 2}),
         {"a@0,0", "b@0,1", "v1@1,1", "c@0,2", "v3@1,3", "d@0,3"},
         {},
         1},
        {"a row goes in before row 1 and moves what stands at and below it",
         inserting({1}),
         {},
         {"a@0,0", "b@0,2", "v1@1,2", "c@0,3", "v3@1,4", "d@0,4"},
         5},
        {"a row appended moves nothing",
         inserting({4}),
         {},
         {"a@0,0", "b@0,1", "v1@1,1", "c@0,2", "v3@1,3", "d@0,3"},
         5},
        {"rows given in any order go in from the top, each counted with the ones before it",
         inserting({2, 0}),
         {},
         {"a@0,1", "b@0,3", "v1@1,3", "c@0,4", "v3@1,5", "d@0,5"},
         6},
    };
    for (const Case &c : cases) {
        Grid grid;
        const QList<Element *> taken = c.edit(grid.cells);
        EXPECT_EQ(grid.placed(taken), c.taken) << c.what;
        EXPECT_EQ(grid.placed(grid.cells.elements), c.left) << c.what;
        EXPECT_EQ(grid.cells.rowCount, c.rows) << c.what;
    }
}

TEST(NetworkCellsEdits, ACellGoesInOnceAndOut)
{
    Grid grid;
    Element *b = grid.cells.elementAt(0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(grid.cells.add(b));
    EXPECT_EQ(grid.cells.elements.size(), 6);
    grid.cells.remove(b);
    EXPECT_EQ(grid.cells.elementAt(0, 1), nullptr);
    EXPECT_EQ(grid.placed(grid.cells.elements), (QStringList{"a@0,0", "v1@1,1", "c@0,2", "v3@1,3", "d@0,3"}));
    EXPECT_TRUE(grid.cells.add(b));
    EXPECT_EQ(grid.cells.elementAt(0, 1), b);
    EXPECT_EQ(grid.cells.elements.size(), 6);
}
