/*
 * Drives the chat's thumbnail strip, its image editor and the saving of dropped images through
 * real widgets and synthesized mouse events. Dialogs block the call that opens them, so a test
 * queues its answer first and then clicks; the answer runs inside the dialog's own event loop.
 * Editor points are given in image pixels and mapped to the shown picture, which keeps the tests
 * independent of the zoom. Tests that save images switch the standard paths to test mode and
 * remove their session's images at the end.
 */
#include <agent/chat/ChartAttachedImagePreviewDialog.h>
#include <agent/chat/ChartComposerImageStrip.h>
#include <agent/chat/ChartComposerInputShell.h>
#include <agent/chat/ChartDroppedImages.h>
#include <agent/chat/ChartImageEditView.h>
#include <agent/chat/ChartPathTokens.h>

#include <foundation/files/tests/FileFaults.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <random>
#include <sys/stat.h>

namespace {

QToolButton *buttonWithTip(QWidget *dialog, const QString &tip)
{
    // The tip must match the dialog's text to the letter. A missing button gives nullptr, which
    // the read-only test relies on, while the other callers use the result at once.
    for (QToolButton *button : dialog->findChildren<QToolButton *>()) {
        if (button->toolTip() == tip)
            return button;
    }
    return nullptr;
}

// Answers the next modal widget of the type with the action, once it shows.
template <typename Modal, typename Answer>
void answerNextModal(Answer answer)
{
    // Call this before the click that opens the dialog. The zero timer fires in the first event
    // loop that runs next, which is the dialog's own. It fires once: if another kind of widget is
    // modal then, the answer is not run, so tests check something the answer has set. Captures by
    // reference hold because the click returns only after the dialog has closed.
    QTimer::singleShot(0, [answer] {
        auto *modal = qobject_cast<Modal *>(QApplication::activeModalWidget());
        if (modal)
            answer(modal);
    });
}

// A move with the left button held, as the window system sends it during a drag.
void dragMove(QWidget *widget, const QPoint &at)
{
    // In a move event the changed button is NoButton and the held ones are listed apart. Without
    // LeftButton in that list the widget would see plain hovering, not a drag.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void dropDeferredDeletes()
{
    // A widget released with deleteLater() stays a child of its parent until this event is
    // delivered, so findChildren() could still count thumbnails that were already replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage testImage()
{
    // The flat grey of 240 is the background that the crop and mark test compares with: a pixel of
    // another colour shows that a mark was drawn there.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    return image;
}

// An open editor on a 200 x 100 image; points are given in image pixels.
struct OpenEditor
{
    explicit OpenEditor(bool insertMode = false) : dialog(testImage(), true, nullptr, insertMode)
    {
        // The dialog has to be shown and its events processed before points are mapped, because
        // imageRect() and imageScale() depend on the laid out size.
        dialog.show();
        QApplication::processEvents();
        view = dialog.view();
    }
    QPoint at(double x, double y) const
    {
        // Scales the image point and shifts it to where the picture sits in the view. With a scale
        // of 1.5, image point (10, 20) lies 15 right and 30 below the corner of the picture. The
        // cut to int can lose up to a widget pixel, so sizes made by drags are compared with a
        // tolerance.
        const QRect rect = view->imageRect();
        return rect.topLeft() + QPoint(int(x * view->imageScale()), int(y * view->imageScale()));
    }
    void drag(QPointF from, QPointF to)
    {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        // The stop halfway gives the pen a point between the ends: a drag from (20, 20) to (80,
        // 70) passes (50, 45).
        dragMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        dragMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
    }
    void pick(const QString &tip) { buttonWithTip(&dialog, tip)->click(); }
    ChartAttachedImagePreviewDialog dialog;
    ChartImageEditView *view = nullptr;
};

} // namespace

TEST(ChatImageStrip, TokensAreKeptOnceAndInOrder)
{
    ChartComposerImageStrip strip;
    QSignalSpy changed(&strip, &ChartComposerImageStrip::tokensChanged);
    EXPECT_TRUE(strip.isHidden());
    EXPECT_EQ(strip.sizeHint(), QSize(0, 0));
    // Of the four, the second equals the first once trimmed and the third lacks the file: prefix,
    // so two stay. The prefix is matched in either case and the token is kept as written. The
    // whole batch sends one signal.
    strip.addTokens({"file:/a.png", "  file:/a.png  ", "/no/prefix.png", "FILE:/B.PNG"});
    EXPECT_EQ(strip.tokens(), (QStringList{"file:/a.png", "FILE:/B.PNG"}));
    EXPECT_EQ(changed.count(), 1);
    strip.addTokens({"file:/a.png"});
    EXPECT_EQ(changed.count(), 1);
    strip.setTokens({"file:/a.png", "FILE:/B.PNG"});
    EXPECT_EQ(changed.count(), 1) << "an equal list changes nothing";
    strip.setTokens({"FILE:/B.PNG", "file:/a.png"});
    EXPECT_EQ(changed.count(), 2) << "another order replaces the list";
    // The list is now B, a. Replacing a by B would hold B twice, so only the B already there
    // remains.
    EXPECT_TRUE(strip.replaceToken("file:/a.png", "FILE:/B.PNG"));
    EXPECT_EQ(strip.tokens(), QStringList{"FILE:/B.PNG"}) << "onto a present token the old one goes";
    // An old token that is not in the list makes the call fail, and the new one is not added in
    // its stead.
    EXPECT_FALSE(strip.replaceToken("file:/gone.png", "file:/c.png"));
    EXPECT_EQ(strip.height(), 64);
    EXPECT_GE(strip.sizeHint().width(), 72);
    EXPECT_FALSE(strip.isHidden());
    strip.clearTokens();
    EXPECT_TRUE(strip.isHidden());
    EXPECT_EQ(strip.height(), 0);
}

TEST(ChatImageStrip, ThumbnailsCloseAndActivate)
{
    // Test mode moves the standard paths to folders apart from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    // A blank base name falls back to "image", as the file name checked below shows.
    const QString token = saveDroppedImage(image, "  ");
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(QFileInfo(localPathOfFileToken(token)).fileName().startsWith("image-"));
    const QString other = saveDroppedImage(image, "image");
    EXPECT_NE(token, other) << "two images saved within one second get different names";
    // A null image yields an empty token, which is how saveDroppedImage() reports failure.
    EXPECT_TRUE(saveDroppedImage(QImage(), "image").isEmpty());

    ChartComposerImageStrip strip;
    strip.resize(300, 64);
    strip.show();
    strip.setTokens({token, other});
    dropDeferredDeletes();
    QList<QFrame *> thumbs = strip.findChildren<QFrame *>("ChartComposerImageThumb");
    ASSERT_EQ(thumbs.size(), 2);
    EXPECT_EQ(thumbs[0]->toolTip(), "Click to preview / edit");
    EXPECT_FALSE(thumbs[0]->findChild<QLabel *>("ChartComposerImageThumbLabel")->pixmap(Qt::ReturnByValue).isNull());
    QSignalSpy activated(&strip, &ChartComposerImageStrip::thumbnailActivated);
    QTest::mouseClick(thumbs[1], Qt::LeftButton, Qt::NoModifier, QPoint(20, 40));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), other);
    QTest::mouseClick(thumbs[0]->findChild<QToolButton *>("ChartComposerImageThumbClose"), Qt::LeftButton);
    EXPECT_EQ(strip.tokens(), QStringList{other});

    // The switch also applies to thumbnails already shown: the tip no longer offers editing and
    // the close button goes. They are looked up afresh because the earlier pointers may be of
    // deleted widgets.
    strip.setRemovable(false);
    dropDeferredDeletes();
    thumbs = strip.findChildren<QFrame *>("ChartComposerImageThumb");
    ASSERT_EQ(thumbs.size(), 1);
    EXPECT_EQ(thumbs[0]->toolTip(), "Click to preview");
    EXPECT_EQ(strip.findChildren<QToolButton *>("ChartComposerImageThumbClose").size(), 0);
    // The images above were saved without naming a session, hence the empty id here.
    removeDroppedImagesOfSession(QString());
}

TEST(ChatImageEditor, ApplyNeedsAnEditAndInsertTakesTheImageAsItIs)
{
    OpenEditor editor;
    EXPECT_EQ(editor.dialog.windowTitle(), "Preview & edit screenshot");
    QString boxText;
    // Apply on an untouched image shows a hint instead of closing. The box must be answered from
    // within, since pick() does not return while it is open.
    answerNextModal<QMessageBox>([&](QMessageBox *box) {
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    editor.pick("Apply — replace the attachment with the edited image");
    EXPECT_EQ(boxText, "Make a crop or mark first. Or Copy and paste with Ctrl+V. Esc keeps the original.");
    EXPECT_TRUE(editor.dialog.isVisible());
    EXPECT_TRUE(editor.dialog.resultImage().isNull());

    // In insert mode an unedited image is a valid result, so OK accepts at once.
    OpenEditor inserting(true);
    inserting.pick("OK");
    EXPECT_EQ(inserting.dialog.result(), QDialog::Accepted);
    const QImage result = inserting.dialog.resultImage();
    EXPECT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
    // The result comes in a premultiplied format with alpha. The test image is opaque, so
    // converting it back loses nothing and the pixels can be compared exactly.
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), testImage());

    // Without editing the crop tool is missing, but copying the image is still offered.
    ChartAttachedImagePreviewDialog readOnly(testImage(), false);
    EXPECT_EQ(readOnly.windowTitle(), "Preview screenshot");
    EXPECT_EQ(buttonWithTip(&readOnly, "Crop"), nullptr);
    ASSERT_NE(buttonWithTip(&readOnly, "Copy image — paste into chat with Ctrl+V"), nullptr);
}

TEST(ChatImageEditor, MarksTooSmallOrBlankLeaveNothing)
{
    OpenEditor editor;
    // No tool has been picked yet, so this also shows that the editor starts with the pen.
    QTest::mouseClick(editor.view, Qt::LeftButton, Qt::NoModifier, editor.at(50, 50));
    EXPECT_TRUE(editor.view->marks().isEmpty()) << "a pen click without movement";
    editor.pick("Rectangle outline");
    // At a scale of 1 the corners land on offsets 50 and 51, which makes two pixels counting both
    // ends: too small to be kept as a mark.
    editor.drag({50, 50}, {51.6, 51.6});
    EXPECT_TRUE(editor.view->marks().isEmpty()) << "a 2-pixel rectangle";
    editor.pick("Text label");
    // The input is accepted, not cancelled, so it is the blank text itself that must be turned
    // down.
    answerNextModal<QInputDialog>([](QInputDialog *input) {
        input->setTextValue("   ");
        input->accept();
    });
    QTest::mouseClick(editor.view, Qt::LeftButton, Qt::NoModifier, editor.at(20, 20));
    EXPECT_TRUE(editor.view->marks().isEmpty()) << "a blank label";

    struct Stroke {
        QString tip;
        double width;
        int textPixels;
        double arrowHead;
    };
    // Text and arrow heads grow more slowly than the stroke: from 2 to 6 the stroke triples, while
    // the text goes from 12 to 30 and the head from 10 to 24.
    const Stroke strokes[] = {{"Thin stroke", 2.0, 12, 10}, {"Thick stroke", 6.0, 30, 24}};
    for (const Stroke &stroke : strokes) {
        editor.pick(stroke.tip);
        EXPECT_EQ(editor.view->strokeWidth(), stroke.width);
        EXPECT_EQ(ChartImageEditView::textPixelSize(editor.view->strokeWidth()), stroke.textPixels);
        EXPECT_EQ(ChartImageEditView::arrowHeadLength(editor.view->strokeWidth()), stroke.arrowHead);
    }
}

TEST(ChatImageEditor, CropAndMarksMakeTheResult)
{
    OpenEditor editor;
    editor.pick("Crop");
    editor.drag({10, 10}, {100, 60});
    EXPECT_TRUE(editor.view->hasCrop());
    editor.pick("Pen — freehand draw");
    EXPECT_FALSE(editor.view->hasCrop()) << "leaving Crop drops the crop";

    // Three marks, then a crop over the whole shown image: the whole marked image comes back.
    editor.drag({20, 20}, {80, 70});
    editor.pick("Arrow");
    editor.drag({120, 80}, {180, 20});
    editor.pick("Text label");
    answerNextModal<QInputDialog>([](QInputDialog *input) {
        input->setTextValue("  pump  ");
        input->accept();
    });
    QTest::mouseClick(editor.view, Qt::LeftButton, Qt::NoModifier, editor.at(100, 50));
    ASSERT_EQ(editor.view->marks().size(), 3);
    EXPECT_EQ(editor.view->marks().last().text, "pump");
    // The picture is for people to look at and goes to the temporary folder unless the variable
    // names another. The result of the save is not checked.
    const QString folder = qEnvironmentVariable("QUORVANTIS_SCREENSHOTS", QDir::tempPath());
    editor.dialog.grab().save(QDir(folder).filePath("ai-chat-image-editor.png"));

    editor.pick("Crop");
    const QRect shown = editor.view->imageRect();
    // This drag uses the view's own corners instead of image points, so the crop reaches the edges
    // without rounding from at().
    QTest::mousePress(editor.view, Qt::LeftButton, Qt::NoModifier, shown.topLeft());
    dragMove(editor.view, shown.bottomRight());
    QTest::mouseRelease(editor.view, Qt::LeftButton, Qt::NoModifier, shown.bottomRight());
    EXPECT_TRUE(editor.view->hasCrop());
    const QImage whole = editor.view->renderEdited();
    // The result has the size of the source image, not of the picture as scaled on screen.
    EXPECT_EQ(whole.size(), QSize(200, 100));
    EXPECT_EQ(whole.format(), QImage::Format_ARGB32_Premultiplied);
    // Pixel (50, 45) is the middle of the pen drag from (20, 20) to (80, 70), away from the arrow
    // and the label.
    EXPECT_NE(whole.pixelColor(50, 45), QColor(240, 240, 240)) << "the pen stroke is in the result";

    // A new drag replaces the crop over the whole image. From (10, 10) to (110, 60) it spans 100 x
    // 50, give or take the rounding to widget pixels.
    editor.drag({10, 10}, {110, 60});
    const QImage cropped = editor.view->renderEdited();
    EXPECT_NEAR(cropped.width(), 100, 3);
    EXPECT_NEAR(cropped.height(), 50, 3);

    // Undo takes back the label, the last of the three marks, although the crop was made after it.
    editor.pick("Undo last mark");
    EXPECT_EQ(editor.view->marks().size(), 2);
    editor.pick("Clear all marks");
    EXPECT_TRUE(editor.view->marks().isEmpty());
    EXPECT_FALSE(editor.view->hasCrop());
}

static int modeOf(const QString &path)
{
    // lstat() looks at the entry itself, not at the target of a link. The mask keeps the set-id
    // and sticky bits too, so comparing with 0600 or 0700 also rules those out. A missing path
    // gives -1, which equals no mode.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A dropped image is the owner's alone from its first byte, whatever the
// umask: a save the disk cuts short leaves no file behind, a whole one is
// 0600 in a 0700 folder.
TEST(ChatImageStrip, ADroppedImageIsNeverOpenToOthers)
{
    QStandardPaths::setTestModeEnabled(true);
    // Under this umask a file created with 0666 would end up as 0644, readable by all, so a mode
    // of 0600 must come from the saving code. The old umask is put back at the end because it
    // holds for the whole process.
    const mode_t previous = ::umask(022);
    const QString session = "owner-only-drops";
    QImage noise(200, 200, QImage::Format_RGB32);
    // Random pixels hardly compress, so the 40000 of them far exceed the limit of 4096 bytes; a
    // plain image might fit below it. The fixed seed gives the same image on each run.
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random());
    {
        // The limit sits in a block of its own so that it is gone before the full save below.
        FileSizeLimit limit(4096);
        EXPECT_TRUE(saveDroppedImage(noise, "cut", session).isEmpty());
    }
    const QString folder = droppedImagesFolder(session);
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no cut image stays";

    const QString token = saveDroppedImage(noise, "whole", session);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(modeOf(localPathOfFileToken(token)), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(QImage(localPathOfFileToken(token)).size(), noise.size());
    EXPECT_TRUE(removeDroppedImagesOfSession(session));
    ::umask(previous);
}

TEST(ChatImageEditor, AnEditedThumbnailReplacesTheAttachmentWithANewFile)
{
    QStandardPaths::setTestModeEnabled(true);
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString original = saveDroppedImage(image, "image", "5e2d1c0b-9a8f-4e7d-b6c5-a4b3c2d1e0f9");
    // The bytes are read before the edit, to compare with the same file afterwards.
    const QByteArray before = [&] {
        QFile file(localPathOfFileToken(original));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    ChartComposerInputShell shell;
    shell.setSessionId("5e2d1c0b-9a8f-4e7d-b6c5-a4b3c2d1e0f9");
    shell.resize(400, 160);
    shell.show();
    shell.imageStrip()->addTokens({original});
    dropDeferredDeletes();
    QFrame *thumb = shell.imageStrip()->findChild<QFrame *>("ChartComposerImageThumb");
    ASSERT_TRUE(thumb);
    bool edited = false;
    answerNextModal<ChartAttachedImagePreviewDialog>([&](ChartAttachedImagePreviewDialog *dialog) {
        ChartImageEditView *view = dialog->view();
        const QRect shown = view->imageRect();
        buttonWithTip(dialog, "Redact — black out a region")->click();
        // The region reaches 30 and 20 widget pixels to each side of the centre, so it covers the
        // middle of the image at whatever scale it is shown.
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, shown.center() - QPoint(30, 20));
        dragMove(view, shown.center() + QPoint(30, 20));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, shown.center() + QPoint(30, 20));
        edited = view->marks().size() == 1;
        buttonWithTip(dialog, "Apply — replace the attachment with the edited image")->click();
    });
    // The click returns only after the queued answer has drawn the mark and applied it, so the
    // strip can be checked right away. The flag proves that the answer ran.
    QTest::mouseClick(thumb, Qt::LeftButton, Qt::NoModifier, QPoint(10, 40));
    ASSERT_TRUE(edited);
    ASSERT_EQ(shell.imageStrip()->tokens().size(), 1);
    const QString replaced = shell.imageStrip()->tokens().first();
    EXPECT_NE(replaced, original);
    const QString path = localPathOfFileToken(replaced);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("screenshot-"));
    // (60, 40) is the centre of the 120 x 80 image, which was white before the redaction.
    EXPECT_EQ(QImage(path).pixelColor(60, 40), QColor(20, 20, 20)) << "the redaction is in the new file";
    QFile file(localPathOfFileToken(original));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the attached file itself is left as it was";
    EXPECT_TRUE(removeDroppedImagesOfSession("5e2d1c0b-9a8f-4e7d-b6c5-a4b3c2d1e0f9"));
}
