// An offscreen picture of the widget with a fold, a breakpoint, the execution line and colours.
#include "StEditFormFixture.h"

#include <plcmodel/PLC_TypeKind.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <TestScreenshots.h>

// Everything is set up before the single grab(), and the test then reads single pixels of that
// picture, so a wrong colour fails even though no reference image is compared.
TEST_F(StEditFormTest, ScreenshotShowsFoldsBreakpointAndExecutionLine)
{
    const QString text = QStringLiteral("(* Conveyor control *)\n"
                                        "FOR i := 1 TO 10 DO\n"
                                        "    IF start AND NOT stop THEN\n"
                                        "        speed := speed + 1;\n"
                                        "    ELSE\n"
                                        "        speed := 0;\n"
                                        "    END_IF;\n"
                                        "END_FOR;\n"
                                        "WHILE count < 5 DO\n"
                                        "    count := count + 1;\n"
                                        "    total := total + count;\n"
                                        "END_WHILE;\n"
                                        "name := 'Förderband 1'; // label\n"
                                        "motor(IN := start, PT := T#5s);\n");
    auto e = makeEditor(1, text);
    e->resize(720, 360);
    std::map<int, std::vector<int>> code;
    for (int l : {2, 3, 4, 6, 9, 10, 11, 13, 14})
        code[l] = {l * 3};
    e->setLineAddressMap(code);
    e->toggleBreakpointAtLine(4);
    e->toggleBreakpointAtLine(13);
    e->setBreakpointEnabled(13, false);
    e->toggleFold(9);
    e->setExecutionLine(6);
    placeCursor(*e, 3, 10);
    QApplication::processEvents();
    const QImage image = e->grab().toImage();
    QuorvantisTest::keepScreenshot(image, QStringLiteral("st_edit_form.png"));
    // A grabbed pixmap is measured in device pixels, so the logical width is multiplied by the
    // ratio.
    EXPECT_EQ(image.width(), e->width() * int(image.devicePixelRatio()));
    // The execution line's background shows right of its text.
    const QRect exec = e->cursorRect(QTextCursor(e->document()->findBlockByNumber(5)));
    const QPoint inViewport(e->viewport()->width() - 10, exec.center().y());
    const QPoint inImage = e->viewport()->mapTo(e.get(), inViewport);
    EXPECT_EQ(image.pixelColor(inImage), QColor(QStringLiteral("#c8e6c9")));
    // The enabled breakpoint's icon on line 4.
    const QRect bp = e->cursorRect(QTextCursor(e->document()->findBlockByNumber(3)));
    const QPoint icon = e->breakpointGutter()->mapTo(
        e.get(), QPoint(10, e->breakpointGutter()->mapFromGlobal(e->viewport()->mapToGlobal(bp.center())).y()));
    const QColor red = image.pixelColor(icon);
    // Limits instead of an exact colour leave room for the shading of the icon.
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 100);
}
