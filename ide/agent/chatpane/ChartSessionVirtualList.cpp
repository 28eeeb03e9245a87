/*
 * Shows rows of different heights while only those near the visible part have shown widgets.
 * Scrolling, resizing and changes to the rows ask for a refresh through a zero timer; it
 * materializes the rows in the window, parks the others and releases far ones that can be made
 * again. The map m_entries ties each item to its widget, height and builders, and the height stays
 * when the widget goes, because the scroll range is computed from it. One optional tail row is
 * kept last and always materialized. While m_busy is set no refresh runs, so rows can be taken
 * apart without being touched halfway.
 */
#include "ChartSessionVirtualList.h"

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const int kMinRowHeight = 40;
const int kDefaultRowHeight = 48;
// Up to this many rows the window is the whole list, and no row gives its widget back.
const int kFullyMaterializedRows = 32;
// Rows this far from the window keep their widgets; farther ones that can be made again give them back.
const int kKeptRowsBeyondWindow = 40;

} // namespace

ChartSessionVirtualList::ChartSessionVirtualList(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("ChartSessionVirtualList"));
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSpacing(8);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("QListWidget#ChartSessionVirtualList {  background: #ffffff;  border: none;  outline: "
                                 "none;}QListWidget#ChartSessionVirtualList::item {  background: transparent;  border: "
                                 "none;  padding: 0px;  margin: 0px;}"));
    verticalScrollBar()->setSingleStep(24);
    // Hidden parent for the tail's widget while it sits in no shell, so that removing a shell does
    // not delete the widget with it.
    m_host = new QWidget(this);
    m_host->setObjectName(QStringLiteral("ChartSessionTurnsHost"));
    m_host->setAttribute(Qt::WA_DontShowOnScreen);
    m_host->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ChartSessionVirtualList::scheduleRefresh);
    // A changed row height can move the range while the scroll value stays the same, so both
    // signals are needed.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChartSessionVirtualList::scheduleRefresh);
}

ChartSessionVirtualList::~ChartSessionVirtualList()
{
    // The row widgets die with their shells; no refresh may run on a list going away.
    m_busy = true;
}

// The list takes over the widget and keeps it hidden until a refresh shows it. A height below 1
// asks for a measurement. New rows go in front of the tail row, which has to stay last.
QListWidgetItem *ChartSessionVirtualList::appendRow(QWidget *widget, int height)
{
    if (!widget)
        return nullptr;
    auto *item = new QListWidgetItem;
    item->setFlags(Qt::NoItemFlags);
    const int applied = height < 1 ? measureRowHeight(widget, kDefaultRowHeight) : qMax(height, kMinRowHeight);
    widget->hide();
    if (m_tailItem && row(m_tailItem) >= 0)
        insertItem(row(m_tailItem), item);
    else
        addItem(item);
    ChartSessionRowEntry entry;
    entry.widget = widget;
    entry.height = applied;
    m_entries.insert(item, entry);
    // In a batch the shell has to wait for endRowBatch; only the item and its height exist until
    // then.
    if (m_batching)
        m_batch.append(item);
    else
        wrapInShell(item, widget);
    setRowHeightHint(item, applied);
    scheduleRefresh();
    return item;
}

// An unknown item gives a shared empty entry, so reading never adds to the map. The reference
// holds only until the map changes.
const ChartSessionRowEntry &ChartSessionVirtualList::entryOf(QListWidgetItem *item) const
{
    static const ChartSessionRowEntry none;
    const auto found = m_entries.constFind(item);
    return found == m_entries.cend() ? none : *found;
}

// Only the item, its height and the builder are stored, so the scroll range counts the row before
// its widget exists. Nothing has to be wrapped, so a batch need not remember the row.
QListWidgetItem *ChartSessionVirtualList::appendLazyRow(std::function<QWidget *()> build, int height)
{
    if (!build)
        return nullptr;
    auto *item = new QListWidgetItem;
    item->setFlags(Qt::NoItemFlags);
    if (m_tailItem && row(m_tailItem) >= 0)
        insertItem(row(m_tailItem), item);
    else
        addItem(item);
    ChartSessionRowEntry entry;
    entry.height = qMax(height, kMinRowHeight);
    entry.build = std::move(build);
    m_entries.insert(item, entry);
    setRowHeightHint(item, entry.height);
    scheduleRefresh();
    return item;
}

// Only a row with a rebuild function can be released when it is far away; without one it keeps its
// widget for good. A widget that is no row is ignored.
void ChartSessionVirtualList::setRowRebuild(QWidget *widget, std::function<QWidget *()> rebuild)
{
    if (QListWidgetItem *item = itemForWidget(widget))
        m_entries[item].rebuild = std::move(rebuild);
}

// A set builder marks an unbuilt row: buildRow clears it and release sets it again, so released
// rows are counted too.
int ChartSessionVirtualList::unbuiltRowCount() const
{
    int unbuilt = 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        unbuilt += it->build ? 1 : 0;
    return unbuilt;
}

// This also replaces the heights of released rows, since they hold a builder again.
void ChartSessionVirtualList::setUnbuiltRowHeights(int height)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->build) {
            it->height = qMax(height, kMinRowHeight);
            setRowHeightHint(it.key(), it->height);
        }
    }
}

void ChartSessionVirtualList::buildAllRows()
{
    // The old value is put back instead of false, because the call may come while the list is
    // already busy. The rows are built hidden, and the refresh afterwards may release far ones
    // again in a list of more than 32 rows.
    const bool wasBusy = std::exchange(m_busy, true);
    for (int i = 0; i < count(); ++i)
        buildRow(item(i));
    m_busy = wasBusy;
    scheduleRefresh();
}

// The row's widget is made and put into its shell, hidden; false when it was built before or makes none.
bool ChartSessionVirtualList::buildRow(QListWidgetItem *item)
{
    auto found = m_entries.find(item);
    if (found == m_entries.end() || !found->build)
        return false;
    // The builder is taken out before it runs, so a nested call for the same row finds none and
    // cannot build it twice. Unless another function was set, it also serves to make the row again
    // after a release.
    const std::function<QWidget *()> build = std::exchange(found->build, nullptr);
    if (!found->rebuild)
        found->rebuild = build;
    QWidget *widget = build();
    // The builder may have touched the rows: the entry is looked up again.
    found = m_entries.find(item);
    if (!widget || found == m_entries.end()) {
        delete widget;
        return false;
    }
    widget->hide();
    found->widget = widget;
    wrapInShell(item, widget);
    setRowHeightHint(item, found->height);
    return true;
}

// A row widget made inside such a shell is later wrapped without a change of parent; shellFor
// knows the shell by this parent and this object name, so they must stay in step.
QWidget *ChartSessionVirtualList::newRowShell()
{
    auto *shell = new QWidget(viewport());
    shell->setObjectName(QStringLiteral("ChartSessionRowShell"));
    shell->setMinimumWidth(0);
    shell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(shell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    shell->hide();
    return shell;
}

void ChartSessionVirtualList::beginRowBatch()
{
    // A nested call must not save the updates state again: it would store the false set below, and
    // the list would stay frozen after the batch.
    if (m_batching)
        return;
    m_batching = true;
    m_updatesBeforeBatch = updatesEnabled();
    setUpdatesEnabled(false);
}

// Items first, their widgets after: an item inserted while index widgets exist
// makes the view lay every row out again.
void ChartSessionVirtualList::endRowBatch()
{
    if (!m_batching)
        return;
    m_batching = false;
    const QList<QListWidgetItem *> batch = std::exchange(m_batch, {});
    for (QListWidgetItem *item : batch) {
        // A row gone meanwhile has no entry; one scrolled to meanwhile has its shell already.
        const ChartSessionRowEntry &entry = entryOf(item);
        if (entry.widget && !itemWidget(item))
            wrapInShell(item, entry.widget);
    }
    // Laid out now, once, so that the scroll range is right before the first paint.
    executeDelayedItemsLayout();
    setUpdatesEnabled(m_updatesBeforeBatch);
    scheduleRefresh();
}

// Both callers set m_busy first. The entry leaves the map before its widget is deleted, so nothing
// finds a half-removed row. The widget is deleted at once, and the pointer is null if it had gone
// before.
void ChartSessionVirtualList::detachRow(QListWidgetItem *item)
{
    ChartSessionRowEntry entry = m_entries.take(item);
    removeItemWidget(item);
    delete entry.widget.data();
    delete takeItem(row(item));
}

void ChartSessionVirtualList::removeRow(QWidget *widget)
{
    QListWidgetItem *item = itemForWidget(widget);
    // The tail row is refused here; it goes through removeTailRow.
    if (!item || item == m_tailItem)
        return;
    m_busy = true;
    detachRow(item);
    m_busy = false;
    scheduleRefresh();
}

void ChartSessionVirtualList::clearRows()
{
    m_busy = true;
    // A list filled anew may report lost rows once more.
    m_lostReported = false;
    // Backwards, because taking an item out shifts the rows behind it.
    for (int i = count() - 1; i >= 0; --i) {
        QListWidgetItem *at = item(i);
        if (at == m_tailItem)
            continue;
        detachRow(at);
    }
    m_busy = false;
    scheduleRefresh();
}

// Takes over the widget; null removes the tail row. The same widget again only changes the height,
// while another one replaces the old, which is deleted later.
void ChartSessionVirtualList::setTailWidget(QWidget *widget, int height)
{
    if (!widget) {
        removeTailRow();
        return;
    }
    if (!m_tailItem) {
        m_tailItem = new QListWidgetItem;
        m_tailItem->setFlags(Qt::NoItemFlags);
        addItem(m_tailItem);
        ChartSessionRowEntry entry;
        entry.kind = 1;
        entry.height = kMinRowHeight;
        m_entries.insert(m_tailItem, entry);
        setRowHeightHint(m_tailItem, kMinRowHeight);
    } else if (row(m_tailItem) != count() - 1) {
        // The row has to move back to the end, and taking the item out drops its shell. The widget
        // is therefore moved to m_host first and marked as not materialized, so that the next
        // refresh wraps it again.
        ChartSessionRowEntry &entry = m_entries[m_tailItem];
        if (entry.widget)
            entry.widget->setParent(m_host);
        removeItemWidget(m_tailItem);
        entry.materialized = false;
        addItem(takeItem(row(m_tailItem)));
    }
    const int h = qMax(height, kMinRowHeight);
    ChartSessionRowEntry &entry = m_entries[m_tailItem];
    if (entry.widget == widget) {
        entry.height = h;
        setRowHeightHint(m_tailItem, h);
        widget->setFixedHeight(h);
        if (!entry.materialized)
            scheduleRefresh();
        return;
    }
    if (entry.widget) {
        entry.widget->setParent(m_host);
        entry.widget->deleteLater();
    }
    if (entry.materialized || itemWidget(m_tailItem))
        removeItemWidget(m_tailItem);
    entry.materialized = false;
    entry.widget = widget;
    entry.height = h;
    // The new widget waits hidden in m_host; it gets its shell when the refresh materializes the
    // row.
    widget->setParent(m_host);
    widget->setFixedHeight(h);
    widget->hide();
    setRowHeightHint(m_tailItem, h);
    scheduleRefresh();
}

// Hands the widget over to the caller without a parent; removeTailRow uses this and deletes it.
// Null when there is no tail row or its widget is gone.
QWidget *ChartSessionVirtualList::takeTailWidget()
{
    if (!m_tailItem)
        return nullptr;
    m_busy = true;
    QPointer<QWidget> widget = entryOf(m_tailItem).widget;
    // Out of the shell before the shell is removed, or the widget would be deleted with it.
    if (widget)
        widget->setParent(m_host);
    removeItemWidget(m_tailItem);
    m_entries.remove(m_tailItem);
    delete takeItem(row(m_tailItem));
    m_tailItem = nullptr;
    if (widget) {
        widget->setParent(nullptr);
        widget->show();
    }
    m_busy = false;
    scheduleRefresh();
    return widget;
}

void ChartSessionVirtualList::removeTailRow()
{
    delete takeTailWidget();
}

QWidget *ChartSessionVirtualList::tailWidget() const
{
    return m_tailItem ? entryOf(m_tailItem).widget.data() : nullptr;
}

// With a height of 0 or less the tail is measured anew and another row keeps what it has. An
// ordinary row shrinks only when allowShrink is set, while the tail may always do so.
void ChartSessionVirtualList::updateRowHeight(QWidget *widget, int height, bool allowShrink)
{
    QListWidgetItem *item = itemForWidget(widget);
    if (!item)
        return;
    ChartSessionRowEntry &entry = m_entries[item];
    int candidate = height;
    if (height <= 0)
        candidate = item == m_tailItem ? measureRowHeight(widget, entry.height) : entry.height;
    candidate = qMax(candidate, kMinRowHeight);
    if (item != m_tailItem) {
        if (!allowShrink && candidate < entry.height)
            candidate = entry.height;
        // A collapse to a quarter is a measurement taken before the widget was laid out.
        if (entry.height >= 48 && candidate <= 96 && candidate < entry.height / 4) {
            setRowHeightHint(item, entry.height);
            return;
        }
    }
    if (candidate == entry.height)
        return;
    entry.height = candidate;
    setRowHeightHint(item, candidate);
}

// Passes a height on to the item, its shell and, once the row is materialized, its widget. The
// entry's own height is not changed here, so callers store it themselves.
void ChartSessionVirtualList::setRowHeightHint(QListWidgetItem *item, int height)
{
    if (!item)
        return;
    const int h = qMax(height, kMinRowHeight);
    const int width = viewport() ? qMax(viewport()->width(), 1) : 400;
    item->setSizeHint(QSize(width, h));
    if (QWidget *shell = itemWidget(item))
        shell->setFixedHeight(h);
    const ChartSessionRowEntry &entry = entryOf(item);
    if (entry.widget && entry.materialized)
        entry.widget->setFixedHeight(h);
}

void ChartSessionVirtualList::applyAllRowHeights()
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        setRowHeightHint(it.key(), it.value().height);
}

void ChartSessionVirtualList::ensureWidgetVisible(QWidget *widget, int margin)
{
    QListWidgetItem *item = nullptr;
    // The widget may lie deep inside a row, so its parents are tried until one is a row's widget;
    // the viewport and m_host end the search.
    for (QWidget *at = widget; at && at != m_host && at != viewport(); at = at->parentWidget()) {
        if ((item = itemForWidget(at)))
            break;
    }
    if (!item)
        return;
    // The row is built and shown before the scroll, so the view scrolls to an item that already
    // has its widget.
    materialize(item, m_entries[item]);
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    if (margin > 0) {
        QScrollBar *bar = verticalScrollBar();
        // A quarter of the margin is added: with 40 the bar moves 10 pixels further, within its
        // range.
        bar->setValue(qBound(0, bar->value() + margin / 4, bar->maximum()));
    }
    // Refreshed at once and not through the timer, so the rows now in view have their widgets on
    // return.
    refreshMaterialized();
}

void ChartSessionVirtualList::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    refreshMaterialized();
}

void ChartSessionVirtualList::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    // Many requests in one turn of the event loop end in one refresh. The flag is cleared before
    // the refresh runs, so a change made during it can ask for another.
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        refreshMaterialized();
    });
}

// First and last row to materialize, both included. An empty list gives 0 and -1, so no row lies
// inside.
QPair<int, int> ChartSessionVirtualList::materializedRange() const
{
    const int rows = count();
    if (rows == 0)
        return {0, -1};
    if (rows <= kFullyMaterializedRows || !viewport() || viewport()->height() <= 0)
        return {0, rows - 1};
    const int top = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    const int bottom = top + viewport()->height();
    const int s = qMax(spacing(), 0);
    int y = 0;
    int first = -1;
    int last = 0;
    // With 100 rows of 48 and a spacing of 8, each step is 56. From a top of 560 to a bottom of
    // 860, row 10 is the first that ends below the top (608) and row 15 the last that starts above
    // the bottom (840); m_overscan then widens the range on both sides.
    for (int i = 0; i < rows; ++i) {
        const QListWidgetItem *at = item(i);
        const int g = at ? qMax(at->sizeHint().height(), kMinRowHeight) : kDefaultRowHeight;
        if (first < 0 && top < y + g)
            first = i;
        if (y < bottom)
            last = i;
        y += g + s;
    }
    // When no row reaches down to the top edge, the last row stands in as the first.
    first = qMax((first < 0 ? rows - 1 : first) - m_overscan, 0);
    last = qMax(qMin(last + m_overscan, rows - 1), first);
    return {first, last};
}

void ChartSessionVirtualList::refreshMaterialized()
{
    // A builder or a slot of rowBuilt may scroll and so call this again; the nested call returns
    // here.
    if (m_busy)
        return;
    m_busy = true;
    const QPair<int, int> window = materializedRange();
    const bool releasing = count() > kFullyMaterializedRows;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *at = item(i);
        // An item without an entry gets an empty one, which reportLostRows then counts as lost.
        if (!m_entries.contains(at))
            m_entries.insert(at, ChartSessionRowEntry());
        ChartSessionRowEntry &entry = m_entries[at];
        // With a window of rows 50 to 60, rows 10 to 49 and 61 to 100 are only hidden; those
        // before 10 and after 100 give their widgets back if they can be made again.
        const bool far = i < window.first - kKeptRowsBeyondWindow || i > window.second + kKeptRowsBeyondWindow;
        if (entry.kind == 1 || (i >= window.first && i <= window.second))
            materialize(at, entry);
        else if (releasing && far && entry.kind == 0 && entry.rebuild)
            release(at, entry);
        else if (entry.materialized)
            park(at, entry);
    }
    m_busy = false;
    // Only after m_busy is cleared, so that a slot of the signal can change the rows and refresh
    // them.
    reportLostRows();
}

// Gives the shell the widget was made in, or null. A shell already in use is not offered again,
// because it may be going away with its old row.
QWidget *ChartSessionVirtualList::shellFor(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    if (parent && parent->parentWidget() == viewport() && parent->objectName() == QLatin1String("ChartSessionRowShell")
        && !parent->property("rowShellInUse").toBool())
        return parent;
    return nullptr;
}

QWidget *ChartSessionVirtualList::wrapInShell(QListWidgetItem *item, QWidget *widget)
{
    QWidget *shell = shellFor(widget);
    if (!shell) {
        shell = newRowShell();
        widget->setParent(shell);
    }
    shell->setProperty("rowShellInUse", true);
    shell->layout()->addWidget(widget);
    // From here on the view owns the shell and deletes it when the item's widget is removed.
    setItemWidget(item, shell);
    return shell;
}

void ChartSessionVirtualList::materialize(QListWidgetItem *item, ChartSessionRowEntry &given)
{
    const bool built = buildRow(item);
    // The builder may have changed the map, which can leave the given reference dangling; after a
    // build the entry is looked up again.
    ChartSessionRowEntry &entry = built ? m_entries[item] : given;
    if (!entry.widget || entry.materialized)
        return;
    QWidget *shell = itemWidget(item);
    // This is where the tail's widget comes out of m_host, and where a batch row scrolled to early
    // gets its shell.
    if (!shell || entry.widget->parentWidget() != shell)
        wrapInShell(item, entry.widget);
    entry.widget->show();
    // Set before the height is applied, because setRowHeightHint fixes the widget's height only
    // for a materialized row.
    entry.materialized = true;
    setRowHeightHint(item, entry.height);
    // Last, so that a slot sees the new widget shown and at its height.
    if (built)
        emit rowBuilt(entry.widget);
}

// An ordinary row keeps its shell: moving a styled widget tree between parents
// re-polishes all of it, hiding it costs nothing, and a hidden row is neither
// laid out nor painted.
void ChartSessionVirtualList::park(QListWidgetItem *item, ChartSessionRowEntry &entry)
{
    if (entry.widget)
        entry.widget->hide();
    entry.materialized = false;
    setRowHeightHint(item, entry.height);
}

// The widget goes with its shell; the row keeps its height and is made again when it comes near the window. A
// row holding the focus (an edit in a bubble) keeps its widget.
void ChartSessionVirtualList::release(QListWidgetItem *item, ChartSessionRowEntry &entry)
{
    // A copy of its own, since the entry's pointer is cleared before the widget is deleted.
    const QPointer<QWidget> widget = entry.widget;
    QWidget *focus = QApplication::focusWidget();
    if (!widget || (focus && (focus == widget || widget->isAncestorOf(focus))))
        return;
    removeItemWidget(item);
    entry.widget = nullptr;
    // Later, not now: the release may come from a click inside the row, which is still being handled.
    widget->deleteLater();
    entry.materialized = false;
    // With the builder back in place the row counts as unbuilt, and not as lost.
    entry.build = entry.rebuild;
    setRowHeightHint(item, entry.height);
}

// A row is lost when it has neither a widget nor a builder, for example after something else
// deleted its widget. The signal is sent once with the count, and not again until clearRows.
void ChartSessionVirtualList::reportLostRows()
{
    int dead = 0;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *at = item(i);
        if (at == m_tailItem)
            continue;
        const auto found = m_entries.constFind(at);
        if (found == m_entries.cend() || (!found->widget && !found->build))
            ++dead;
    }
    if (dead > 0 && !m_lostReported) {
        m_lostReported = true;
        emit historyContentLost(dead);
    }
}

// In row order; rows not built yet or released have no widget and are left out.
QList<QWidget *> ChartSessionVirtualList::rowWidgets() const
{
    QList<QWidget *> out;
    for (int i = 0; i < count(); ++i) {
        if (QWidget *widget = entryOf(item(i)).widget)
            out.append(widget);
    }
    return out;
}

QList<QWidget *> ChartSessionVirtualList::rowWidgetsExceptTail() const
{
    QList<QWidget *> out = rowWidgets();
    if (QWidget *tail = tailWidget())
        out.removeAll(tail);
    return out;
}

// The last row that has a widget now, which need not be the last row of the list.
QWidget *ChartSessionVirtualList::lastRowWidget() const
{
    const QList<QWidget *> rows = rowWidgetsExceptTail();
    return rows.isEmpty() ? nullptr : rows.last();
}

QListWidgetItem *ChartSessionVirtualList::itemForWidget(QWidget *widget) const
{
    // Unbuilt rows hold a null widget, so without this check a null argument would match one of
    // them.
    if (!widget)
        return nullptr;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.value().widget == widget)
            return it.key();
    }
    return nullptr;
}

bool ChartSessionVirtualList::containsRowWidget(QWidget *widget) const
{
    return itemForWidget(widget) != nullptr;
}

bool ChartSessionVirtualList::isRowMaterialized(QWidget *widget) const
{
    QListWidgetItem *item = itemForWidget(widget);
    return item && entryOf(item).materialized;
}

// The stored height, not the one on screen; 0 when the widget is no row.
int ChartSessionVirtualList::rowHeightOf(QWidget *widget) const
{
    QListWidgetItem *item = itemForWidget(widget);
    return item ? entryOf(item).height : 0;
}

int ChartSessionVirtualList::usableWidth() const
{
    // A viewport narrower than 80 is not used as a measure; 400 stands in for it.
    return viewport() && viewport()->width() >= 80 ? viewport()->width() : 400;
}

// Tries the layout's minimum, then the height for the width, then the minimum size hint; the first
// to reach 40 wins. A hint of 30 with a fallback of 48 gives 48, and with a fallback of 20 it
// gives 40.
int ChartSessionVirtualList::measureRowHeight(QWidget *widget, int fallback) const
{
    if (!widget)
        return qMax(fallback, kMinRowHeight);
    if (QLayout *layout = widget->layout()) {
        // Applies pending layout changes first, so the minimum read below is up to date.
        layout->activate();
        if (layout->totalMinimumSize().height() >= kMinRowHeight)
            return layout->totalMinimumSize().height();
    }
    const int width = viewport() && viewport()->width() >= 80 ? viewport()->width() : 400;
    if (widget->hasHeightForWidth() && widget->heightForWidth(width) >= kMinRowHeight)
        return widget->heightForWidth(width);
    const int hint = widget->minimumSizeHint().height();
    return qMax(hint < kMinRowHeight ? fallback : hint, kMinRowHeight);
}

void ChartSessionVirtualList::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    // The size hints carry the viewport's width, so they are set again after each resize, while
    // the stored heights stay the same.
    applyAllRowHeights();
    scheduleRefresh();
    emit viewportGeometryChanged();
}

void ChartSessionVirtualList::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    scheduleRefresh();
}
