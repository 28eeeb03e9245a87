/*
 * Drives the modal points dialog the way a user would and checks the points it writes back. The
 * call that opens the dialog returns only once it is closed, so each test first registers a
 * handler with onNextModal, and that handler must end by pressing OK. Points travel as text of the
 * form "x,y;x,y" in coordinates from 0 to 1. The edit record passed in is also the result, so it
 * is read only after the call has returned true.
 */
#include "DialogTestSupport.h"

#include <tavrel/editor/HmiNormPointsDialog.h>

#include <PrintQt.h>

#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// The defaults describe a free shape in a square element. Sides of 0 leaves the number unset.
HmiNormPointsEdit shape(const char *kind, const char *points, bool regular = false, int sides = 0,
                        double aspect = 1.0)
{
    HmiNormPointsEdit e;
    e.kind = QString::fromLatin1(kind);
    e.points = QString::fromLatin1(points);
    e.regular = regular;
    e.sides = sides;
    e.aspect = aspect;
    return e;
}

QWidget *preview(QDialog *d)
{
    return field<QWidget>(d, "normPointsPreview");
}

QTableWidget *table(QDialog *d)
{
    return d->findChild<QTableWidget *>();
}

// Where the preview draws a normalised point: inset 16 px, then the largest
// rectangle of the element's ratio, centred.
QPointF pixelOf(QWidget *w, double ratio, double x, double y)
{
    const QRectF outer = QRectF(w->rect()).adjusted(16, 16, -16, -16);
    double width = outer.width(), height = width / ratio;
    // If the full width would make the plot too high, the height decides instead. A widget of 232
    // by 132 leaves 200 by 100 inside the inset; at ratio 1.6 the height would be 125, so it
    // becomes 100 and the width 160. The point 0.5,0.5 then lies at pixel 116,66.
    if (height > outer.height()) {
        height = outer.height();
        width = height * ratio;
    }
    const QRectF plot(outer.center().x() - width / 2, outer.center().y() - height / 2, width, height);
    return QPointF(plot.left() + x * plot.width(), plot.top() + y * plot.height());
}

void mouse(QWidget *w, QEvent::Type type, QPointF at)
{
    // Qt reports the buttons still held after the event, so a release must not include the left
    // one. Every other type, moves included, is sent with it held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent handles the event before it returns, so the table can be checked right after, and
    // the event may live on the stack.
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(NormPointsDialog, RegularPolygons)
{
    // Without a record to edit the call returns false and opens nothing, which is why no handler
    // is registered.
    EXPECT_FALSE(hmiEditNormPointsDialog(nullptr, nullptr));
    // The three points given are ignored because the shape is regular: four new vertices are made
    // from the number of sides. They start at the top and lie 0.48 from the centre, so the first
    // is at 0.5 - 0.48 = 0.02.
    HmiNormPointsEdit square = shape("polygon", "0,0;1,0;1,1", true, 4);
    onNextModal([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Edit points");
        EXPECT_EQ(table(d)->rowCount(), 4);
        EXPECT_EQ(table(d)->editTriggers(), QAbstractItemView::NoEditTriggers);
        table(d)->setCurrentCell(0, 0);
        field<QPushButton>(d, "delete")->click();
        // A regular polygon keeps its vertices, so the delete button has no effect.
        EXPECT_EQ(table(d)->rowCount(), 4);
        saveShot(d, "norm-points-regular");
        pressOk(d);
    });
    ASSERT_TRUE(hmiEditNormPointsDialog(nullptr, &square));
    EXPECT_EQ(square.points, "0.5,0.02;0.98,0.5;0.5,0.98;0.02,0.5");
    EXPECT_TRUE(square.regular);
    EXPECT_EQ(square.sides, 4);

    // Without points the dialog starts from the five sides given, but as free vertices: the cells
    // can be edited and the number of sides is locked until "regular" is checked.
    HmiNormPointsEdit empty = shape("Polygon", "", false, 5);
    onNextModal([](QDialog *d) {
        EXPECT_EQ(table(d)->rowCount(), 5);
        EXPECT_NE(table(d)->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(field<QSpinBox>(d, "sides")->isEnabled());
        QCheckBox *regular = field<QCheckBox>(d, "regular");
        regular->setChecked(true);
        field<QSpinBox>(d, "sides")->setValue(6);
        EXPECT_EQ(table(d)->rowCount(), 6);
        regular->setChecked(false);
        EXPECT_EQ(table(d)->rowCount(), 6) << "unchecking keeps the vertices";
        pressOk(d);
    });
    ASSERT_TRUE(hmiEditNormPointsDialog(nullptr, &empty));
    EXPECT_FALSE(empty.regular);
    EXPECT_EQ(empty.sides, 6);
    // Five separators mean six points.
    EXPECT_EQ(empty.points.count(';'), 5);

    // Adding a vertex breaks the regularity, so the box unchecks itself and 4 + 1 points are
    // written as free ones.
    HmiNormPointsEdit added = shape("Polygon", "", true, 4);
    onNextModal([](QDialog *d) {
        field<QPushButton>(d, "add")->click();
        EXPECT_FALSE(field<QCheckBox>(d, "regular")->isChecked());
        pressOk(d);
    });
    ASSERT_TRUE(hmiEditNormPointsDialog(nullptr, &added));
    EXPECT_FALSE(added.regular);
    EXPECT_EQ(added.points.count(';'), 4) << "the regular vertices stay and one more is inserted";
}

TEST(NormPointsDialog, TableAndButtons)
{
    const auto deleteFirstRow = [](QDialog *d) {
        table(d)->setCurrentCell(0, 0);
        field<QPushButton>(d, "delete")->click();
    };
    // With no points a pipe starts with two and a polyline with four, and the button adds one just
    // below the last. Deleting stops at three vertices for a polygon and two points for a line,
    // which is why only the line of three loses its first.
    const struct
    {
        const char *kind;
        const char *points;
        std::function<void(QDialog *)> step;
        const char *written;
    } cases[] = {
        {"Pipe", "", [](QDialog *d) { field<QPushButton>(d, "add")->click(); }, "0,0.5;1,0.5;1,0.66"},
        {"Polyline", "", [](QDialog *d) { field<QPushButton>(d, "add")->click(); },
         "0,0.5;0.35,0.15;0.65,0.85;1,0.5;1,0.55"},
        {"Polygon", "0,0;1,0;1,1", deleteFirstRow, "0,0;1,0;1,1"},
        {"Line", "0,0;1,1", deleteFirstRow, "0,0;1,1"},
        {"Line", "0,0;1,1;0.5,0.25", deleteFirstRow, "1,1;0.5,0.25"},
        {"Line", "0,0;1,1",
         [](QDialog *d) {
             table(d)->item(0, 0)->setText(QStringLiteral("1.5"));
             // The cell keeps the text as typed; the value is limited to 1 only in the points
             // written back.
             EXPECT_EQ(table(d)->item(0, 0)->text(), "1.5");
         },
         "1,0;1,1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.points);
        HmiNormPointsEdit e = shape(c.kind, c.points, false, 0, 0);
        // Capturing the row by reference is sound because the dialog opens and closes within this
        // pass of the loop.
        onNextModal([&c](QDialog *d) {
            c.step(d);
            pressOk(d);
        });
        ASSERT_TRUE(hmiEditNormPointsDialog(nullptr, &e));
        EXPECT_EQ(e.points, QString::fromLatin1(c.written));
        // The sides went in as 0 and come back raised to 3, whatever the kind of shape.
        EXPECT_EQ(e.sides, 3);
    }
    // Coordinates are rounded to four decimals and written without trailing zeros.
    EXPECT_EQ(hmiNormCoordText(0.123456), "0.1235");
    EXPECT_EQ(hmiNormCoordText(1), "1");
    EXPECT_EQ(hmiNormCoordText(0), "0");
}

TEST(NormPointsDialog, PreviewMouse)
{
    // Aspect 0 draws at 1.6. Dragging past the plot pins the vertex to the edge.
    HmiNormPointsEdit dragged = shape("Line", "0.5,0.5;0.75,0.5", false, 0, 0);
    onNextModal([](QDialog *d) {
        QWidget *w = preview(d);
        mouse(w, QEvent::MouseButtonPress, pixelOf(w, 1.6, 0.5, 0.5));
        // Pressing on a vertex also selects its row in the table.
        EXPECT_EQ(table(d)->selectedRanges().value(0).topRow(), 0);
        mouse(w, QEvent::MouseMove, pixelOf(w, 1.6, 0.25, 0.75));
        EXPECT_EQ(table(d)->item(0, 0)->text(), "0.25");
        EXPECT_EQ(table(d)->item(0, 1)->text(), "0.75");
        mouse(w, QEvent::MouseMove, QPointF(-40, -40));
        mouse(w, QEvent::MouseButtonRelease, QPointF(-40, -40));
        // This move still reports the left button as held, yet the vertex must stay at 0,0: the
        // release has ended the drag.
        mouse(w, QEvent::MouseMove, pixelOf(w, 1.6, 0.5, 0.5));
        saveShot(d, "norm-points-line");
        pressOk(d);
    });
    ASSERT_TRUE(hmiEditNormPointsDialog(nullptr, &dragged));
    EXPECT_EQ(dragged.points, "0,0;0.75,0.5");

    // A double-click inserts a point only near an edge: 4 px off still counts, 12 px does not. On
    // a line the new point lands on the edge at 0.5,0.5. On a pipe it is set off by 0.12, so the
    // edge from left to right gets a point at 0.5,0.62.
    const struct
    {
        const char *kind;
        double x, y;     // where to double-click, normalised
        double dyPixels; // moved off the point by this many pixels
        const char *written;
    } clicks[] = {
        {"Line", 0, 0.5, 0, "0,0.5;1,0.5"},          // on a vertex: nothing
        {"Line", 0.5, 0.5, 12, "0,0.5;1,0.5"},       // 12 px off the edge: nothing
        {"Line", 0.5, 0.5, 4, "0,0.5;0.5,0.5;1,0.5"}, // snapped onto the edge
        {"Pipe", 0.5, 0.5, 0, "0,0.5;0.5,0.62;1,0.5"}, // a stub along the clockwise normal
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.dyPixels));
        HmiNormPointsEdit e = shape(c.kind, "0,0.5;1,0.5");
        onNextModal([&c](QDialog *d) {
            QWidget *w = preview(d);
            const QPointF at = pixelOf(w, 1.0, c.x, c.y) + QPointF(0, c.dyPixels);
            // A press and a release come before the double-click, as with a real mouse, so they
            // must not move a vertex or add one of their own.
            mouse(w, QEvent::MouseButtonPress, at);
            mouse(w, QEvent::MouseButtonRelease, at);
            mouse(w, QEvent::MouseButtonDblClick, at);
            pressOk(d);
        });
        ASSERT_TRUE(hmiEditNormPointsDialog(nullptr, &e));
        EXPECT_EQ(e.points, QString::fromLatin1(c.written));
    }

    // Delete from the keyboard stops at the minimum.
    HmiNormPointsEdit keys = shape("Polygon", "0,0;1,0;1,1;0,1");
    onNextModal([](QDialog *d) {
        QWidget *w = preview(d);
        // The first round removes 0,0 and leaves three vertices. The second selects 1,0, but its
        // delete is refused, so that vertex is still in the result.
        for (const QPointF &vertex : {QPointF(0, 0), QPointF(1, 0)}) {
            mouse(w, QEvent::MouseButtonPress, pixelOf(w, 1.0, vertex.x(), vertex.y()));
            mouse(w, QEvent::MouseButtonRelease, pixelOf(w, 1.0, vertex.x(), vertex.y()));
            QTest::keyClick(w, Qt::Key_Delete);
        }
        EXPECT_EQ(table(d)->rowCount(), 3);
        pressOk(d);
    });
    ASSERT_TRUE(hmiEditNormPointsDialog(nullptr, &keys));
    EXPECT_EQ(keys.points, "1,0;1,1;0,1");
}
