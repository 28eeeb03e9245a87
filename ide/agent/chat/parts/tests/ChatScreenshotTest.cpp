// The screenshot overlay on a real X display: clicks on editors, regions and
// the frame path they carry, Escape, and drags too small to capture.
#include <agent/chat/parts/ChartScreenshotOverlay.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <TestScreenshots.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// A window of coloured editors at fixed places of the screen.
class EditorWindow : public QWidget
{
public:
    // Without a frame, the window's own coordinates start at its top-left corner with no title bar
    // in between. The inner editor is a child of the outer one, so with the window at the screen's
    // origin its (50,50) becomes (150,150) on the screen.
    EditorWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(0, 0, 900, 600);
        outer = addEditor(this, QRect(100, 100, 400, 400), Qt::darkCyan);
        inner = addEditor(outer, QRect(50, 50, 100, 80), Qt::darkMagenta);
        twin = addEditor(this, QRect(600, 100, 200, 200), Qt::darkYellow);
        show();
    }

    // A child widget paints no background of its own by default. Auto-fill makes the palette's
    // Window colour appear, and the tests recognise the editors by that colour in grabbed pixels.
    static QWidget *addEditor(QWidget *parent, const QRect &geometry, Qt::GlobalColor colour)
    {
        auto *editor = new QWidget(parent);
        editor->setGeometry(geometry);
        editor->setAutoFillBackground(true);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Window, colour);
        editor->setPalette(palette);
        return editor;
    }

    // The rectangle is in global coordinates: mapToGlobal(QPoint()) is the editor's top-left
    // corner on the screen. It is computed at call time, so the window must already stand where
    // the test expects it.
    static ScreenshotTarget target(QWidget *editor, const QString &path)
    {
        return {QRect(editor->mapToGlobal(QPoint()), editor->size()), path, editor};
    }

    // The outer editor comes before the inner one on purpose: a point in the inner editor lies in
    // both, and taking the first hit would name PLC0/Outer. The areas must decide, 100 x 80 = 8000
    // against 400 x 400 = 160000 pixels.
    QVector<ScreenshotTarget> targets() const
    {
        // The twin editor is offered twice with equal areas: the first wins.
        return {target(outer, "PLC0/Outer"), target(inner, "PLC0/Inner"), target(twin, "PLC0/TwinA"),
                target(twin, "PLC0/TwinB")};
    }

    QWidget *outer;
    QWidget *inner;
    QWidget *twin;
};

// The call count tells a callback that never ran (0) from one that ran with a null image (1),
// which image and path alone could not show.
struct Capture
{
    int calls = 0;
    QImage image;
    QString path;
};

class ScreenshotOverlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QUORVANTIS_MISSING_PEER("no X display: the overlay tests run on an Xvfb display of their own");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Exposed is not yet drawn on the X server: the overlay grabs the screen, so wait for the editors' colours.
        QScreen *screen = QGuiApplication::primaryScreen();
        // Samples one pixel two steps in from the bottom-right corner. For the outer editor that
        // is (398,398), well clear of the inner editor, which covers its columns 50 to 149 and
        // rows 50 to 129.
        const auto shows = [screen](QWidget *editor, Qt::GlobalColor colour) {
            const QPoint p = editor->mapToGlobal(QPoint(editor->width() - 2, editor->height() - 2));
            return QColor(screen->grabWindow(0, p.x(), p.y(), 1, 1).toImage().pixel(0, 0)) == QColor(colour);
        };
        const auto drawn = [&] {
            return shows(window.outer, Qt::darkCyan) && shows(window.inner, Qt::darkMagenta)
                   && shows(window.twin, Qt::darkYellow);
        };
        // Up to 200 waits of 50 ms, about ten seconds. qWait runs the event loop, so the window
        // can handle its paint events meanwhile.
        for (int wait = 0; wait < 200 && !drawn(); ++wait)
            QTest::qWait(50);
        ASSERT_TRUE(drawn()) << "the editors' window never reached the screen";
    }

    // An overlay whose callback notes what it was handed.
    ChartScreenshotOverlay *openOverlay()
    {
        // A fresh Capture for each overlay, so the count starts at 0 again. The lambda holds its
        // own shared pointer, and a late callback of an earlier overlay would write to its own
        // Capture, not to the current one.
        capture = std::make_shared<Capture>();
        auto noted = capture;
        auto *overlay = new ChartScreenshotOverlay(window.targets(), [noted](const QImage &image, const QString &path) {
            ++noted->calls;
            noted->image = image;
            noted->path = path;
        });
        overlay->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(overlay));
        return overlay;
    }

    // A left-button drag between two global points; waits for the deferred capture.
    void drag(const QPoint &from, const QPoint &to)
    {
        // A QPointer turns null when the overlay is destroyed, which is how the end of this
        // function sees that closing also deletes it. A raw pointer would dangle after the wait.
        QPointer<ChartScreenshotOverlay> overlay = openOverlay();
        // QTest expects positions local to the widget, while callers give global points, so each
        // point is mapped into the overlay first.
        QTest::mousePress(overlay, Qt::LeftButton, {}, overlay->mapFromGlobal(from));
        QTest::mouseMove(overlay, overlay->mapFromGlobal(to));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, overlay->mapFromGlobal(to));
        QTest::qWait(150);
        EXPECT_TRUE(overlay.isNull()) << "the overlay closes itself";
    }

    QPoint at(QWidget *editor, int x, int y) const { return editor->mapToGlobal(QPoint(x, y)); }

    EditorWindow window;
    std::shared_ptr<Capture> capture;
};

} // namespace

TEST_F(ScreenshotOverlay, AClickCapturesTheSmallestEditorUnderIt)
{
    const struct
    {
        const char *title;
        QWidget *editor;
        QPoint point;
        QString path;
    } cases[]{
        {"the nested editor", window.inner, at(window.inner, 10, 10), "PLC0/Inner"},
        {"the outer editor beside it", window.outer, at(window.outer, 300, 300), "PLC0/Outer"},
        {"equal areas take the first target", window.twin, at(window.twin, 20, 20), "PLC0/TwinA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // The pointer wanders 4 pixels across and 3 down between press and release and this must
        // still count as a click: the whole editor is expected, not a 5 x 4 region. A move of 5
        // pixels is already a region in the tiny-drag test.
        drag(c.point, c.point + QPoint(4, 3));
        ASSERT_EQ(capture->calls, 1);
        EXPECT_EQ(capture->path, c.path);
        // The image is measured in device pixels: the 100 x 80 editor gives 100 x 80 at a ratio of
        // 1 and 200 x 160 at a ratio of 2.
        EXPECT_EQ(capture->image.size(), c.editor->size() * c.editor->devicePixelRatioF());
    }
    // The point is inside the 900 x 600 window but right of and below the editors. The callback
    // must stay silent here, unlike after Escape, which reports a null image.
    drag(QPoint(850, 550), QPoint(851, 551));
    EXPECT_EQ(capture->calls, 0) << "a click outside every editor";
}

TEST_F(ScreenshotOverlay, ARegionCarriesThePathOfTheEditorItMostlyShows)
{
    // The twin editor spans (600,100) to (799,299) on the screen.
    const QPoint origin = window.twin->mapToGlobal(QPoint());
    // The twin editor is 200 pixels wide, so a region 100 wide starting at -15 has 85 of its
    // columns on the editor, and one starting at -40 has 60 with its centre near column 10.
    // Starting at -60 leaves 40 columns, and the centre falls near column -10, outside the editor.
    const struct
    {
        const char *title;
        QRect region; // relative to the twin editor
        QString path;
    } cases[]{
        {"85 % on the editor", QRect(-15, 0, 100, 100), "PLC0/TwinA"},
        {"60 % with the centre inside", QRect(-40, 0, 100, 100), "PLC0/TwinA"},
        {"60 % with the centre outside", QRect(160, 0, 100, 60), ""},
        {"40 %", QRect(-60, 0, 100, 100), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const QRect region = c.region.translated(origin);
        // QRect::bottomRight() is the last pixel inside, so both ends of the drag belong to the
        // region: from (585,100) to (684,199) is 100 x 100 in the first case.
        drag(region.topLeft(), region.bottomRight());
        ASSERT_EQ(capture->calls, 1);
        EXPECT_EQ(capture->path, c.path);
        EXPECT_EQ(capture->image.size(), region.size());
    }
}

TEST_F(ScreenshotOverlay, ARegionDrawnBackwardsIsTheSameRegion)
{
    const QRect region(at(window.outer, 20, 20), QSize(200, 150));
    drag(region.topLeft(), region.bottomRight());
    ASSERT_EQ(capture->calls, 1);
    // Kept as a copy, because the second drag replaces the Capture.
    const QImage forwards = capture->image;
    drag(region.bottomRight(), region.topLeft());
    ASSERT_EQ(capture->calls, 1);
    EXPECT_EQ(capture->image, forwards);
    // The region starts at (20,20) of the outer editor, so its pixel (10,10) is the editor's
    // (30,30). The inner editor begins at (50,50), and the colour is therefore the outer editor's.
    EXPECT_EQ(QColor(forwards.pixel(10, 10)), QColor(Qt::darkCyan)) << "the screen undimmed";
    QuorvantisTest::keepScreenshot(forwards, "chat/screenshot-region.png");
}

TEST_F(ScreenshotOverlay, EscapeCancelsOnceAndATinyDragCapturesNothing)
{
    QPointer<ChartScreenshotOverlay> overlay = openOverlay();
    QTest::keyClick(overlay, Qt::Key_Escape);
    QTest::qWait(100);
    EXPECT_TRUE(overlay.isNull());
    // Cancelling is reported: one call with a null image and an empty path.
    EXPECT_EQ(capture->calls, 1);
    EXPECT_TRUE(capture->image.isNull());
    EXPECT_TRUE(capture->path.isEmpty());

    // The drag starts on the outer editor, where a click would have captured the whole editor.
    // Zero calls thus show that the move was taken as a region and then dropped for its height.
    const QPoint start = at(window.outer, 200, 200);
    drag(start, start + QPoint(5, 0));
    EXPECT_EQ(capture->calls, 0) << "6 x 1 is a region, and lower than 2 pixels";
}

TEST_F(ScreenshotOverlay, ADragShowsItsRegionUndimmedInABlueOutline)
{
    QPointer<ChartScreenshotOverlay> overlay = openOverlay();
    const QPoint from = overlay->mapFromGlobal(at(window.outer, 20, 20));
    // 199 and 149 steps with both ends included make a region of 200 x 150 pixels.
    const QPoint to = from + QPoint(199, 149);
    QTest::mousePress(overlay, Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay, to);
    // On a real X server the move arrives through the server: wait until the outline reaches it.
    QImage shown = overlay->grab().toImage();
    for (int wait = 0; wait < 100 && shown.pixelColor(to) != QColor(79, 140, 255); ++wait) {
        QTest::qWait(50);
        shown = overlay->grab().toImage();
    }
    QuorvantisTest::keepScreenshot(shown, "chat/screenshot-overlay.png");
    EXPECT_EQ(shown.pixelColor(from), QColor(79, 140, 255));
    EXPECT_EQ(shown.pixelColor(to), QColor(79, 140, 255));
    EXPECT_EQ(shown.pixelColor(from + QPoint(50, 50)).alpha(), 0) << "the region is not dimmed";
    EXPECT_EQ(shown.pixelColor(from - QPoint(10, 10)), QColor(0, 0, 0, 96));
    // The button was never released, so this Escape comes in the middle of a drag and must still
    // end in a single call with a null image.
    QTest::keyClick(overlay, Qt::Key_Escape);
    QTest::qWait(100);
    EXPECT_TRUE(overlay.isNull());
    EXPECT_EQ(capture->calls, 1);
    EXPECT_TRUE(capture->image.isNull());
}
