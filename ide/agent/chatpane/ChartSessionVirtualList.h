#pragma once

#include <QHash>
#include <QListWidget>
#include <QPair>
#include <QPointer>

#include <functional>

// One row of the conversation list.
struct ChartSessionRowEntry
{
    int kind = 0; // 0 ordinary row, 1 pinned tail row
    QPointer<QWidget> widget;
    bool materialized = false;
    int height = 48;
    // A row not built yet: the first time it is to be shown, this makes its widget.
    std::function<QWidget *()> build;
    // How the row is made again: a row far from the window with one gives its widget back and is made anew when
    // it comes near again, so that a long chat keeps the widgets of the rows near the window only.
    std::function<QWidget *()> rebuild;
};

// The conversation list of a session pane: every row keeps an item of its
// height and its widget in a row shell, but only the rows near the visible
// window (and the pinned tail row) are shown; the others stay alive, hidden,
// but for those far away that can be made again, whose widgets go.
// The parking host holds a tail widget between rows.
class ChartSessionVirtualList : public QListWidget
{
    Q_OBJECT
public:
    explicit ChartSessionVirtualList(QWidget *parent = nullptr);
    ~ChartSessionVirtualList() override;

    // A hidden shell in the viewport to build a row in: a row built where it
    // will be shown is never moved, and every move re-polishes its styled tree.
    QWidget *newRowShell();
    QListWidgetItem *appendRow(QWidget *widget, int height = -1);
    // A row whose widget is made only when it first comes near the window; until then it has
    // no widget and holds the given height.
    QListWidgetItem *appendLazyRow(std::function<QWidget *()> build, int height);
    // How the row of that widget is made again once it gave its widget back (a lazy row keeps its builder).
    void setRowRebuild(QWidget *widget, std::function<QWidget *()> rebuild);
    int unbuiltRowCount() const;
    void setUnbuiltRowHeights(int height);
    // Makes the widget of every row not built yet (for a change that must reach every row).
    void buildAllRows();
    // Rows appended between the two calls are put into the view at once, with
    // one layout pass and no painting in between.
    void beginRowBatch();
    void endRowBatch();
    void removeRow(QWidget *widget);
    void clearRows();
    void setTailWidget(QWidget *widget, int height);
    QWidget *takeTailWidget();
    void removeTailRow();
    QWidget *tailWidget() const;

    void updateRowHeight(QWidget *widget, int height, bool allowShrink);
    void setRowHeightHint(QListWidgetItem *item, int height);
    void applyAllRowHeights();
    void ensureWidgetVisible(QWidget *widget, int margin);
    void scrollToBottom();
    void scheduleRefresh();
    void refreshMaterialized();
    QPair<int, int> materializedRange() const;

    QList<QWidget *> rowWidgets() const;
    QList<QWidget *> rowWidgetsExceptTail() const;
    QWidget *lastRowWidget() const;
    QListWidgetItem *itemForWidget(QWidget *widget) const;
    bool containsRowWidget(QWidget *widget) const;
    bool isRowMaterialized(QWidget *widget) const;
    int rowHeightOf(QWidget *widget) const;
    int usableWidth() const;
    int measureRowHeight(QWidget *widget, int fallback) const;
    QWidget *turnsHost() const { return m_host; }

signals:
    void viewportGeometryChanged();
    void historyContentLost(int deadCount);
    // A lazily made row got its widget and is shown: its height is still the estimate.
    void rowBuilt(QWidget *row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QWidget *wrapInShell(QListWidgetItem *item, QWidget *widget);
    QWidget *shellFor(QWidget *widget);
    void materialize(QListWidgetItem *item, ChartSessionRowEntry &entry);
    bool buildRow(QListWidgetItem *item);
    const ChartSessionRowEntry &entryOf(QListWidgetItem *item) const;
    void park(QListWidgetItem *item, ChartSessionRowEntry &entry);
    void release(QListWidgetItem *item, ChartSessionRowEntry &entry);
    void detachRow(QListWidgetItem *item);
    void reportLostRows();

    QWidget *m_host = nullptr;
    QListWidgetItem *m_tailItem = nullptr;
    QHash<QListWidgetItem *, ChartSessionRowEntry> m_entries;
    int m_overscan = 2;
    QList<QListWidgetItem *> m_batch;
    bool m_batching = false;
    bool m_updatesBeforeBatch = true;
    bool m_busy = false;
    bool m_refreshScheduled = false;
    bool m_lostReported = false;
};
