#include <agent/chatpane/ChartSessionVirtualList.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

struct ShownList
{
    ShownList(int width = 300, int height = 500)
    {
        list.resize(width, height);
        list.show();
    }
    QWidget *addRows(int count, int height)
    {
        QWidget *first = nullptr;
        for (int i = 0; i < count; ++i) {
            auto *row = new QWidget;
            list.appendRow(row, height);
            first = first ? first : row;
        }
        return first;
    }
    QList<int> materializedRows() const
    {
        QList<int> out;
        const QList<QWidget *> rows = list.rowWidgets();
        for (int i = 0; i < rows.size(); ++i) {
            if (list.isRowMaterialized(rows[i]))
                out << i;
        }
        return out;
    }
    ChartSessionVirtualList list;
};

} // namespace

TEST(ChartSessionVirtualList, OnlyTheRowsAroundTheWindowAreMaterialised)
{
    ShownList small;
    small.addRows(32, 100);
    small.list.refreshMaterialized();
    EXPECT_EQ(small.materializedRows().size(), 32) << "up to 32 rows are all in the view";

    // 100-pixel rows, 8 pixels apart: a 500-pixel viewport at 1080 shows rows 10 to 14.
    ShownList large;
    large.addRows(33, 100);
    QCoreApplication::processEvents();
    ASSERT_EQ(large.list.viewport()->height(), 500);
    ASSERT_GE(large.list.verticalScrollBar()->maximum(), 1080);
    large.list.verticalScrollBar()->setValue(1080);
    large.list.refreshMaterialized();
    EXPECT_EQ(large.list.materializedRange(), qMakePair(8, 16));
    EXPECT_EQ(large.materializedRows(), (QList<int>{8, 9, 10, 11, 12, 13, 14, 15, 16}));
    const QList<QWidget *> rows = large.list.rowWidgets();
    EXPECT_TRUE(rows[0]->isHidden()) << "a parked row is hidden";
    EXPECT_TRUE(rows[32]->isHidden());
    EXPECT_FALSE(rows[10]->isHidden());
    EXPECT_EQ(large.list.rowHeightOf(rows[0]), 100) << "a parked row keeps its height";
}

TEST(ChartSessionVirtualList, RowsGetTheirHeightsAndTheTailStaysLast)
{
    ShownList shown;
    struct Case {
        int given;
        int stored;
    };
    const Case cases[] = {{0, 48}, {10, 40}, {100, 100}};
    for (const Case &c : cases) {
        auto *row = new QWidget;
        shown.list.appendRow(row, c.given);
        EXPECT_EQ(shown.list.rowHeightOf(row), c.stored) << c.given;
    }
    auto *tall = new QWidget;
    auto *layout = new QVBoxLayout(tall);
    auto *label = new QLabel(QStringLiteral("measured"));
    label->setMinimumHeight(90);
    layout->addWidget(label);
    shown.list.appendRow(tall, 0);
    EXPECT_GE(shown.list.rowHeightOf(tall), 90) << "a row of height 0 is measured";

    auto *tail = new QWidget;
    shown.list.setTailWidget(tail, 60);
    auto *later = new QWidget;
    shown.list.appendRow(later, 50);
    shown.list.refreshMaterialized();
    EXPECT_EQ(shown.list.rowWidgets().last(), tail);
    EXPECT_EQ(shown.list.lastRowWidget(), later);
    EXPECT_TRUE(shown.list.isRowMaterialized(tail));
    EXPECT_EQ(shown.list.tailWidget(), tail);
    QWidget *taken = shown.list.takeTailWidget();
    EXPECT_EQ(taken, tail);
    EXPECT_EQ(taken->parentWidget(), nullptr);
    EXPECT_EQ(shown.list.tailWidget(), nullptr);
    delete taken;
}

TEST(ChartSessionVirtualList, HeightChangesKeepRowsFromCollapsing)
{
    ShownList shown;
    auto *row = new QWidget;
    shown.list.appendRow(row, 400);
    shown.list.updateRowHeight(row, 300, false);
    EXPECT_EQ(shown.list.rowHeightOf(row), 400) << "no shrinking unless allowed";
    shown.list.updateRowHeight(row, 90, true);
    EXPECT_EQ(shown.list.rowHeightOf(row), 400) << "below a quarter is a measurement before layout";
    shown.list.updateRowHeight(row, 120, true);
    EXPECT_EQ(shown.list.rowHeightOf(row), 120);
    shown.list.updateRowHeight(row, 500, false);
    EXPECT_EQ(shown.list.rowHeightOf(row), 500);
    QWidget stranger;
    shown.list.updateRowHeight(&stranger, 200, true);
    EXPECT_EQ(shown.list.rowHeightOf(&stranger), 0);
}

TEST(ChartSessionVirtualList, ARowWidgetDeletedElsewhereIsReportedOnce)
{
    ShownList shown;
    QWidget *first = shown.addRows(3, 60);
    QSignalSpy lost(&shown.list, &ChartSessionVirtualList::historyContentLost);
    delete first;
    shown.list.refreshMaterialized();
    shown.list.refreshMaterialized();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.at(0).at(0).toInt(), 1);
    shown.list.clearRows();
    EXPECT_EQ(shown.list.count(), 0);
    delete shown.addRows(1, 60);
    shown.list.refreshMaterialized();
    EXPECT_EQ(lost.count(), 2) << "after clearRows a new loss is reported again";
}

TEST(ChartSessionVirtualList, GeometryWidthAndVisibility)
{
    ShownList narrow(60, 200);
    EXPECT_EQ(narrow.list.usableWidth(), 400);
    ShownList wide(300, 300);
    QSignalSpy geometry(&wide.list, &ChartSessionVirtualList::viewportGeometryChanged);
    wide.list.resize(320, 300);
    EXPECT_EQ(geometry.count(), 1);
    EXPECT_EQ(wide.list.usableWidth(), 320);

    // A widget inside the bubble of a far row brings that row into view.
    ShownList tall;
    tall.addRows(40, 100);
    auto *row = new QWidget;
    auto *inner = new QLabel(QStringLiteral("deep"), row);
    tall.list.appendRow(row, 100);
    tall.addRows(5, 100);
    tall.list.refreshMaterialized();
    EXPECT_FALSE(tall.list.isRowMaterialized(row));
    tall.list.ensureWidgetVisible(inner, 48);
    EXPECT_TRUE(tall.list.isRowMaterialized(row));
    EXPECT_GT(tall.list.verticalScrollBar()->value(), 3000);
}

TEST(ChartSessionVirtualList, RowsBuiltInTheirShellsStayThereAndABatchKeepsItsOrder)
{
    ShownList shown;
    QWidget *before = shown.addRows(1, 60);
    shown.list.beginRowBatch();
    EXPECT_FALSE(shown.list.updatesEnabled()) << "nothing is painted while a batch is filled";
    QList<QWidget *> built;
    QList<QWidget *> shells;
    for (int i = 0; i < 40; ++i) {
        QWidget *shell = shown.list.newRowShell();
        EXPECT_TRUE(shell->isHidden()) << "a row is built out of sight";
        auto *row = new QWidget(shell);
        new QVBoxLayout(row);
        row->layout()->addWidget(new QLabel(QStringLiteral("row %1").arg(i), row));
        shown.list.appendRow(row, 50);
        built << row;
        shells << shell;
    }
    auto *loose = new QWidget;
    shown.list.appendRow(loose, 50);
    EXPECT_FALSE(shown.list.itemWidget(shown.list.itemForWidget(built.first())))
        << "a batched row enters the view when the batch ends";
    shown.list.endRowBatch();
    EXPECT_TRUE(shown.list.updatesEnabled());

    const QList<QWidget *> rows = shown.list.rowWidgets();
    ASSERT_EQ(rows.size(), 42);
    EXPECT_EQ(rows.first(), before);
    EXPECT_EQ(rows.mid(1, 40), built);
    EXPECT_EQ(rows.last(), loose);
    for (int i = 0; i < built.size(); ++i) {
        EXPECT_EQ(built[i]->parentWidget(), shells[i]) << "row " << i << " is not moved to another shell";
        EXPECT_EQ(shown.list.itemWidget(shown.list.itemForWidget(built[i])), shells[i]);
    }
    QWidget *looseShell = loose->parentWidget();
    ASSERT_NE(looseShell, nullptr);
    EXPECT_EQ(looseShell->parentWidget(), shown.list.viewport()) << "a row built elsewhere gets a shell of its own";
    EXPECT_FALSE(shells.contains(looseShell));

    shown.list.scrollToBottom();
    EXPECT_TRUE(shown.list.isRowMaterialized(loose));
    EXPECT_FALSE(loose->isHidden());
    EXPECT_TRUE(built.first()->isHidden()) << "rows far above the window stay parked";
    EXPECT_EQ(shown.list.rowHeightOf(built[5]), 50);

    // Clearing takes the rows and their shells with them.
    QPointer<QWidget> gone = built[3];
    shown.list.clearRows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(shown.list.rowWidgets().isEmpty());
}

TEST(ChartSessionVirtualList, ABatchEndsWellAfterItsRowsWereShownOrRemoved)
{
    ShownList shown;
    shown.list.beginRowBatch();
    QList<QWidget *> rows;
    for (int i = 0; i < 3; ++i) {
        rows << new QWidget(shown.list.newRowShell());
        shown.list.appendRow(rows.last(), 60);
    }
    QWidget *shownEarly = rows[0];
    QWidget *earlyShell = shownEarly->parentWidget();
    QPointer<QWidget> removed = rows[1];
    shown.list.ensureWidgetVisible(shownEarly, 0);
    shown.list.removeRow(removed);
    shown.list.endRowBatch();
    EXPECT_EQ(shownEarly->parentWidget(), earlyShell) << "a row shown during the batch keeps its shell";
    EXPECT_EQ(shown.list.itemWidget(shown.list.itemForWidget(shownEarly)), earlyShell);
    EXPECT_TRUE(removed.isNull());
    EXPECT_EQ(shown.list.rowWidgets(), (QList<QWidget *>{rows[0], rows[2]}));
}
