/*
 * Captures what a frame's widgets show as JSON, runs a reload step supplied by the caller, then
 * applies the JSON to the widgets the frame has afterwards. No widget pointer is kept across the
 * reload, so each kind of state needs another way to find its widget again: tabs by title or
 * index, named scroll areas by object name, splitters and plain text editors by their place in a
 * sorted list. Capture and restoration share only the JSON and those sorting helpers, so a changed
 * key or sort order must be changed for both.
 */
#include "FrameUiState.h"

#include <app/HorizontalTabWidget.h>
#include <frames/ProgramEditorFrame.h>

#include <QAbstractScrollArea>
#include <QDomElement>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace FrameUiState {
namespace {

// Counts the parent steps from the widget up to the frame: 0 for the frame itself, 1 for its
// direct child. A widget outside the frame gets a depth so large that it sorts last.
int depthBelow(const QWidget *widget, const QWidget *frame)
{
    int depth = 0;
    for (const QWidget *w = widget; w; w = w->parentWidget(), ++depth)
        if (w == frame)
            return depth;
    return 100000;
}

// Compares in global coordinates, since the two widgets may have different parents. The upper one
// comes first: (50, 100) precedes (10, 120), and x decides only when y is equal.
bool aboveOrLeftOf(const QWidget *a, const QWidget *b)
{
    const QPoint pa = a->mapToGlobal(QPoint(0, 0));
    const QPoint pb = b->mapToGlobal(QPoint(0, 0));
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
}

// Depth comes first, so an outer splitter precedes those nested in it, even where both start at
// the same screen point. Position orders splitters of equal depth.
QList<QSplitter *> splittersInLayoutOrder(const Framebase *frame)
{
    QList<QSplitter *> splitters = frame->findChildren<QSplitter *>();
    std::stable_sort(splitters.begin(), splitters.end(), [frame](const QSplitter *a, const QSplitter *b) {
        const int da = depthBelow(a, frame);
        const int db = depthBelow(b, frame);
        return da != db ? da < db : aboveOrLeftOf(a, b);
    });
    return splitters;
}

QList<QPlainTextEdit *> editorsInScreenOrder(const Framebase *frame)
{
    QList<QPlainTextEdit *> editors = frame->findChildren<QPlainTextEdit *>();
    std::stable_sort(editors.begin(), editors.end(), aboveOrLeftOf);
    return editors;
}

// A missing or non-numeric value counts as 0. The bounds matter when the content shrank: a stored
// 90 on a bar that now ends at 40 becomes 40.
void setClamped(QScrollBar *bar, const QJsonValue &value)
{
    if (bar)
        bar->setValue(qBound(bar->minimum(), value.toInt(0), bar->maximum()));
}

int barValue(const QScrollBar *bar)
{
    return bar ? bar->value() : 0;
}

// Steps left from the index until a tab is visible: with tabs 2 and 3 hidden, index 3 selects tab
// 1. Tabs to the right are not tried, and the current tab stays if none is found.
void selectVisibleAtOrBelow(QTabWidget *tabs, int index)
{
    for (int i = index; i >= 0; --i) {
        if (tabs->isTabVisible(i)) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

QTabWidget *frameTabWidget(const Framebase *frame)
{
    if (!frame)
        return nullptr;
    // The object name is checked because a frame can contain further widgets of this class, at any
    // depth.
    for (HorizontalTabWidget *tabs : frame->findChildren<HorizontalTabWidget *>())
        if (tabs->objectName() == QLatin1String("tabWidget"))
            return tabs;
    return nullptr;
}

QJsonObject captureTabState(const QTabWidget *tabs)
{
    const int count = tabPageCount(tabs);
    // The empty object tells restoreTabState to leave the tabs alone.
    if (count <= 0)
        return {};
    int index = tabs->currentIndex();
    if (index < 0 || index >= count)
        index = firstVisibleTabIndex(tabs);
    index = qMax(0, index);
    // A hidden tab is stored without its title, so that restoration goes by index.
    const QString title = index < count && tabs->isTabVisible(index) ? tabs->tabText(index) : QString();
    return QJsonObject{{QStringLiteral("tabTitle"), title}, {QStringLiteral("tabIndex"), index}};
}

void restoreTabState(QTabWidget *tabs, const QJsonObject &state)
{
    const int count = tabPageCount(tabs);
    if (count <= 0 || state.isEmpty())
        return;
    const QString title = state.value(QStringLiteral("tabTitle")).toString();
    // The title is tried before the index because pages may have moved. Of several visible tabs
    // with the same title, the leftmost wins.
    for (int i = 0; !title.isEmpty() && i < count; ++i) {
        if (tabs->isTabVisible(i) && tabs->tabText(i) == title) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
    // A stored index of 5 with 3 pages left becomes 2, and a missing one, read as -1, becomes 0.
    selectVisibleAtOrBelow(tabs, qBound(0, state.value(QStringLiteral("tabIndex")).toInt(-1), count - 1));
}

QJsonObject captureNamedScrolls(const Framebase *frame)
{
    if (!frame)
        return {};
    QJsonArray scrolls;
    // Areas without an object name are left out, as restoreNamedScrolls would have nothing to find
    // them by.
    for (const QAbstractScrollArea *area : frame->findChildren<QAbstractScrollArea *>())
        if (!area->objectName().isEmpty())
            scrolls.append(QJsonObject{{QStringLiteral("id"), area->objectName()},
                                       {QStringLiteral("h"), barValue(area->horizontalScrollBar())},
                                       {QStringLiteral("v"), barValue(area->verticalScrollBar())}});
    return QJsonObject{{QStringLiteral("scrolls"), scrolls}};
}

void restoreNamedScrolls(Framebase *frame, const QJsonObject &state)
{
    if (!frame)
        return;
    const QList<QAbstractScrollArea *> areas = frame->findChildren<QAbstractScrollArea *>();
    for (const QJsonValue &value : state.value(QStringLiteral("scrolls")).toArray()) {
        const QJsonObject scroll = value.toObject();
        const QString id = scroll.value(QStringLiteral("id")).toString();
        auto match = std::find_if(areas.begin(), areas.end(),
                                  [&id](const QAbstractScrollArea *a) { return !id.isEmpty() && a->objectName() == id; });
        if (match == areas.end())
            continue;
        setClamped((*match)->horizontalScrollBar(), scroll.value(QStringLiteral("h")));
        setClamped((*match)->verticalScrollBar(), scroll.value(QStringLiteral("v")));
    }
}

QJsonArray captureSplitterSizes(const Framebase *frame)
{
    QJsonArray out;
    if (!frame)
        return out;
    for (const QSplitter *splitter : splittersInLayoutOrder(frame)) {
        if (splitter->count() < 1)
            continue;
        QJsonArray sizes;
        for (int size : splitter->sizes())
            sizes.append(size);
        out.append(QJsonObject{{QStringLiteral("sizes"), sizes}});
    }
    return out;
}

void restoreSplitterSizes(Framebase *frame, const QJsonArray &sizes)
{
    if (!frame || sizes.isEmpty())
        return;
    // The order is fixed before the first setSizes call, because resizing one splitter can move
    // others and so change their sort position. Entries pair up by index: with 3 splitters and 2
    // entries, the third is left as it is.
    const QList<QSplitter *> splitters = splittersInLayoutOrder(frame);
    for (int i = 0; i < qMin(splitters.size(), sizes.size()); ++i) {
        QList<int> parts;
        for (const QJsonValue &size : sizes.at(i).toObject().value(QStringLiteral("sizes")).toArray())
            parts.append(size.toInt(0));
        // A splitter whose part count changed keeps what the reload gave it.
        if (!parts.isEmpty() && parts.size() == splitters.at(i)->count())
            splitters.at(i)->setSizes(parts);
    }
}

QJsonArray capturePlainTextEditScrolls(const Framebase *frame)
{
    QJsonArray out;
    if (!frame)
        return out;
    for (const QPlainTextEdit *editor : editorsInScreenOrder(frame))
        out.append(QJsonObject{{QStringLiteral("h"), barValue(editor->horizontalScrollBar())},
                               {QStringLiteral("v"), barValue(editor->verticalScrollBar())}});
    return out;
}

void restorePlainTextEditScrolls(Framebase *frame, const QJsonArray &scrolls)
{
    if (!frame || scrolls.isEmpty())
        return;
    const QList<QPlainTextEdit *> editors = editorsInScreenOrder(frame);
    for (int i = 0; i < qMin(editors.size(), scrolls.size()); ++i) {
        // A malformed entry still uses up its index, so later editors keep their own values.
        // Reading it as an empty object would scroll this editor to 0.
        if (!scrolls.at(i).isObject())
            continue;
        const QJsonObject scroll = scrolls.at(i).toObject();
        setClamped(editors.at(i)->horizontalScrollBar(), scroll.value(QStringLiteral("h")));
        setClamped(editors.at(i)->verticalScrollBar(), scroll.value(QStringLiteral("v")));
    }
}

void reloadKeepingUiState(Framebase *frame, const std::function<void()> &reload)
{
    if (!frame)
        return;
    if (!frame->isVisible()) {
        reload();
        return;
    }
    // Remembered from before the reload: a frame that had no tab pages then has no tab state to
    // restore. The tab widget is looked up again after the reload instead of being held.
    const bool withTab = tabPageCount(frameTabWidget(frame)) > 0;
    QJsonObject state = withTab ? captureTabState(frameTabWidget(frame)) : QJsonObject();
    state.insert(QStringLiteral("scrolls"), captureNamedScrolls(frame).value(QStringLiteral("scrolls")));
    const QJsonArray splitters = captureSplitterSizes(frame);
    // An omitted key reads back as an empty array, on which the restore functions return at once.
    if (!splitters.isEmpty())
        state.insert(QStringLiteral("splitters"), splitters);
    const QJsonArray editors = capturePlainTextEditScrolls(frame);
    if (!editors.isEmpty())
        state.insert(QStringLiteral("plainTextEdits"), editors);

    reload();

    // The page is selected right away, so its widgets are already the current ones when the
    // deferred step below measures and scrolls them.
    if (withTab)
        restoreTabState(frameTabWidget(frame), state);
    // Bound to the frame: a frame deleted before the event loop runs again drops it.
    QTimer::singleShot(0, frame, [frame, state] {
        // Splitter sizes go first because they change the size of the views, and with it the
        // scroll ranges the later values are clamped to. A named plain text editor is covered by
        // both scroll passes, and the last one decides.
        restoreSplitterSizes(frame, state.value(QStringLiteral("splitters")).toArray());
        restoreNamedScrolls(frame, state);
        restorePlainTextEditScrolls(frame, state.value(QStringLiteral("plainTextEdits")).toArray());
    });
}

void reloadFrameKeepingUiState(Framebase *frame, QDomElement &element)
{
    // The element may be captured by reference because the reload runs before reloadKeepingUiState
    // returns; the deferred step does not use it. With a null frame the lambda is never called.
    reloadKeepingUiState(frame, [frame, &element] { frame->open(element); });
}

void reloadProgramEditorFrameKeepingUiState(ProgramEditorFrame *frame, const QString &projectFolder)
{
    reloadKeepingUiState(frame, [frame, &projectFolder] { frame->loadFromFile(projectFolder); });
}

} // namespace FrameUiState
