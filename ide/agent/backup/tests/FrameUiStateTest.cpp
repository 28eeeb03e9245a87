/*
 * Reloads a small frame through FrameUiState and checks that the user's view of it survives. Each
 * test brings the frame into a known state, passes reloadKeepingUiState a callback that rebuilds
 * the contents and disturbs that state, and compares afterwards. The selected tab is checked as
 * soon as the call returns. Scroll positions and splitter sizes come back later, so those checks
 * need a processEvents() first.
 */
#include <agent/backup/FrameUiState.h>

#include <app/HorizontalTabWidget.h>
#include <frames/Framebase.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A frame with page tabs, one splitter and a long text; its "reload" builds
// the pages again from a list of titles and the splitter with a part count.
class TabbedFrame : public Framebase
{
public:
    TabbedFrame() : Framebase(nullptr)
    {
        auto *layout = new QVBoxLayout(this);
        tabs = new HorizontalTabWidget(this);
        tabs->setObjectName("tabWidget");
        splitter = new QSplitter(this);
        editor = new QPlainTextEdit(splitter);
        editor->setObjectName("text");
        layout->addWidget(tabs);
        layout->addWidget(splitter);
        resize(600, 400);
    }

    // Pages and text are replaced, but the splitter only grows: a part count at or below the
    // present one leaves it as it is.
    void rebuild(const QStringList &titles, int splitterParts, int lines)
    {
        clearTabPages(tabs);
        for (const QString &title : titles)
            appendTabPage(tabs, title, new QWidget);
        // The editor is already the first part, so a count of 2 adds one widget on the first call
        // and none on the next. A widget made with the splitter as parent becomes a part by
        // itself.
        while (splitter->count() < splitterParts)
            new QWidget(splitter);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QString("line %1").arg(i);
        editor->setPlainText(text.join('\n'));
    }

    HorizontalTabWidget *tabs;
    QSplitter *splitter;
    QPlainTextEdit *editor;
};

} // namespace

TEST(FrameUiState, ATabIsFoundByTitleElseByIndexMovedToAVisibleTab)
{
    struct Case
    {
        const char *name;
        QStringList before;
        int current;
        QStringList after;
        QList<int> hidden;
        int expected;
    };
    // In the first case "B" moves from index 1 to 2 and is followed there. In the third, index 2
    // is hidden and so is 1, which leaves 0. In the last, index 2 is cut to 1, the end of two
    // tabs.
    const QList<Case> cases{
        {"by title after its position changed", {"A", "B", "C"}, 1, {"X", "A", "B"}, {}, 2},
        {"title gone: the index", {"A", "B", "C"}, 1, {"X", "Y", "Z"}, {}, 1},
        {"title gone: the nearest visible tab below", {"A", "B", "C"}, 2, {"X", "Y", "Z"}, {2, 1}, 0},
        {"an index beyond the tabs selects the last", {"A", "B", "C"}, 2, {"X", "Y"}, {}, 1},
    };
    for (const Case &c : cases) {
        TabbedFrame frame;
        frame.rebuild(c.before, 2, 10);
        frame.show();
        frame.tabs->setCurrentIndex(c.current);
        FrameUiState::reloadKeepingUiState(&frame, [&] {
            frame.rebuild(c.after, 2, 10);
            for (int index : c.hidden)
                frame.tabs->setTabVisible(index, false);
            // Leaves a tab current that is not the expected one (0 against 2, 1 and 1, or 2
            // against 0), so a pass proves that the tab was restored.
            frame.tabs->setCurrentIndex(c.hidden.isEmpty() ? 0 : c.after.size() - 1);
        });
        EXPECT_EQ(frame.tabs->currentIndex(), c.expected) << c.name;
    }
}

TEST(FrameUiState, ScrollsAndSplittersComeBackOnTheNextEventLoopPass)
{
    TabbedFrame frame;
    frame.rebuild({"A"}, 2, 400);
    frame.show();
    // Lets the shown frame finish its layout, so the sizes and scroll range used next are real
    // ones.
    QApplication::processEvents();
    frame.splitter->setSizes({100, 300});
    // Read back because the splitter fits the requested sizes to its actual width.
    const QList<int> sizes = frame.splitter->sizes();
    frame.editor->verticalScrollBar()->setValue(300);

    // Fewer lines: the position is clamped to the new maximum; the splitter keeps its part count.
    FrameUiState::reloadKeepingUiState(&frame, [&] {
        frame.rebuild({"A"}, 2, 50);
        frame.splitter->setSizes({300, 100});
        frame.editor->verticalScrollBar()->setValue(0);
    });
    EXPECT_EQ(frame.editor->verticalScrollBar()->value(), 0) << "restored only on the next pass";
    QApplication::processEvents();
    EXPECT_EQ(frame.splitter->sizes(), sizes);
    EXPECT_EQ(frame.editor->verticalScrollBar()->value(), frame.editor->verticalScrollBar()->maximum());
    // With a maximum of 0 the comparison above would hold without any scrolling.
    EXPECT_GT(frame.editor->verticalScrollBar()->maximum(), 0);

    // A splitter whose part count changed keeps its new sizes.
    FrameUiState::reloadKeepingUiState(&frame, [&] { frame.rebuild({"A"}, 3, 50); });
    const QList<int> reloaded = frame.splitter->sizes();
    QApplication::processEvents();
    EXPECT_EQ(frame.splitter->sizes(), reloaded);
}

TEST(FrameUiState, AHiddenFrameCapturesNothingAndAClosedFrameDropsTheRestoration)
{
    TabbedFrame hidden;
    hidden.rebuild({"A", "B"}, 2, 10);
    hidden.tabs->setCurrentIndex(1);
    FrameUiState::reloadKeepingUiState(&hidden, [&] {
        hidden.rebuild({"B", "A"}, 2, 10);
        hidden.tabs->setCurrentIndex(0);
    });
    EXPECT_EQ(hidden.tabs->currentIndex(), 0) << "nothing restored for a hidden frame";

    QPointer<TabbedFrame> closing = new TabbedFrame;
    closing->rebuild({"A"}, 2, 10);
    closing->show();
    FrameUiState::reloadKeepingUiState(closing, [&] { closing->rebuild({"A"}, 2, 10); });
    delete closing;
    QApplication::processEvents(); // the deferred call is dropped with its frame

    TabbedFrame plain;
    // The capture itself does not ask for a visible frame: this one was never shown and still
    // yields one entry.
    EXPECT_EQ(FrameUiState::captureNamedScrolls(&plain).value("scrolls").toArray().size(), 1);
    EXPECT_TRUE(FrameUiState::captureTabState(nullptr).isEmpty());
    EXPECT_TRUE(FrameUiState::captureSplitterSizes(nullptr).isEmpty());
}
