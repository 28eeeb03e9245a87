/*
 * Checks the chat composer's token text, image strip and drop handling, partly by calling the
 * token functions and partly by driving a real offscreen widget. The text functions run through
 * tables of input and expected output. The drop tests build a ShownComposer, send it MIME data as
 * a drag-enter and a drop event, and read back the editor text, the strip's tokens and the signal
 * counts. Dropped images go to the strip, while other files, folders and frame paths become [@...]
 * tokens in the text. The test of dropped files also works on the session's image folder and the
 * pre-warm pool, so its steps build on each other and must keep their order.
 */
#include <agent/attachments/AttachDocPrewarm.h>
#include <agent/chat/ChartComposerImageStrip.h>
#include <agent/chat/ChartComposerInputShell.h>
#include <agent/chat/ChartDroppedImages.h>
#include <agent/chat/ChartFramePathTokenHighlighter.h>
#include <agent/chat/ChartPathTokens.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QUrl>

namespace {

// A composer shown offscreen, as the pane lays it out.
struct ShownComposer
{
    ShownComposer()
    {
        // Test mode holds for the whole process and is not switched back: standard paths asked for
        // from here on are Qt's separate test locations.
        QStandardPaths::setTestModeEnabled(true);
        // DroppedFilesFolderAndImageData looks up the image folder by this same literal id, so the
        // two must change together.
        shell.setSessionId(QStringLiteral("0b5c3e61-7d2a-4f7e-9a51-2f7f3b7c9d10"));
        shell.resize(420, 160);
        shell.show();
        // Runs the pending show and layout events, because the drop points are computed from the
        // laid-out editor and strip.
        QApplication::processEvents();
    }
    // A real drop event with real MIME data, as the window system delivers it at the end of a drag.
    bool drop(QMimeData *data, const QPoint &at)
    {
        // As in a real drag, a refused enter means that no drop follows, so false can come from
        // either event. Both go to the shell, which makes the point one in shell coordinates.
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&shell, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns only after the handler has run, so callers can check text and signals
        // at once, without waiting.
        QApplication::sendEvent(&shell, &drop);
        return drop.isAccepted();
    }
    // Turns a character position into a drop point in shell coordinates: in "ab", position 1 gives
    // a point between the two letters. The position must lie within the document.
    QPoint insideEditorAt(int position)
    {
        QTextCursor cursor(shell.editor()->document());
        cursor.setPosition(position);
        const QRect rect = shell.editor()->cursorRect(cursor);
        // cursorRect is relative to the viewport, not to the editor's frame, so the mapping has to
        // start from the viewport.
        return shell.editor()->viewport()->mapTo(&shell, rect.center() + QPoint(1, 0));
    }
    QString text() const { return shell.editor()->toPlainText(); }
    ChartComposerInputShell shell;
};

// Returns the path it was given, so a test can create the file and name it in one expression.
QString writePng(const QString &path, QColor colour = Qt::red)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path, "PNG");
    return path;
}

} // namespace

// The functions run while the table is being built; the loop only compares, and the first field
// names the failing row.
TEST(ChatComposer, TokenTextOperations)
{
    struct Case {
        const char *what;
        QString result;
        QString expected;
    };
    const QString block = QStringLiteral("[Referenced project frames]\nP1\nP2");
    // Frames are added only to a text without any token, so " see [@A] " is merely trimmed
    // although P1 is not in it. Appending puts one blank before the token unless the text already
    // ends in white space. appendMissingPathTokens checks each token against the text, while
    // appendPathTokensIfNone asks only whether the text has a token at all and therefore appends a
    // repeated path twice.
    const Case cases[] = {
        {"referenced frames after a trimmed text", withReferencedFrames("  hello  ", {"P1", "P2"}),
         "hello\n\n" + block},
        {"referenced frames alone", withReferencedFrames("   ", {"P1", "P2"}), block},
        {"a text with its own token", withReferencedFrames(" see [@A] ", {"P1"}), "see [@A]"},
        {"no paths", withReferencedFrames(" x ", {}), "x"},
        {"append after a letter", appendMissingPathTokens("look", {"A"}), "look [@A]"},
        {"append after a line feed", appendMissingPathTokens("look\n", {"A"}), "look\n[@A]"},
        {"append after a blank", appendMissingPathTokens("look ", {"A"}), "look [@A]"},
        {"append into nothing", appendMissingPathTokens("", {"A", "B"}), "[@A] [@B]"},
        {"a contained token is not appended", appendMissingPathTokens("see [@A]", {"A", "B"}), "see [@A] [@B]"},
        {"if none: a text with a token stays", appendPathTokensIfNone("see [@X]", {"A"}), "see [@X]"},
        {"if none: appended", appendPathTokensIfNone("see", {"A", "A"}), "see [@A] [@A]"},
        {"strip leaves both blanks", stripPathTokens("a [@X] b"), "a  b"},
        {"strip image tokens only", stripImageTokens("a [@file:/no/such.png] [@PLC0/Main] b"), "a  [@PLC0/Main] b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // Doubled brackets and the blanks around the name are peeled off, which leaves just "Double".
    EXPECT_EQ(pathTokensIn("[[@ Double ]] and [@]"), QStringList{"Double"}) << "an empty at-bracket is no token";
}

TEST(ChatComposer, FileTokensAndImages)
{
    QTemporaryDir dir;
    const QString png = writePng(dir.filePath("shot.png"));
    // A PNG under a neutral extension, so that name and content disagree.
    const QString renamed = dir.filePath("picture.dat");
    QFile::copy(png, renamed);
    struct Case {
        QString token;
        QString localPath;
        bool image;
    };
    // The "file:" prefix matches in either case, blanks around the path go and those inside it
    // stay. A missing file is judged by its extension, again in either case. Without the prefix
    // there is no local path, and then the token is no image either, even for "bare.png".
    const Case cases[] = {
        {"FILE:  /tmp/some folder/a b.png  ", "/tmp/some folder/a b.png", true},
        {"file:///tmp/x.png", "/tmp/x.png", true},
        {"file:/missing/PHOTO.JPG", "/missing/PHOTO.JPG", true},
        {"file:/missing/notes.txt", "/missing/notes.txt", false},
        {"/missing/bare.png", "", false},
        {"file:" + renamed, renamed, true}, // an existing file is judged by its content
        {"folder:/tmp", "", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(localPathOfFileToken(c.token), c.localPath) << c.token.toStdString();
        EXPECT_EQ(isImageFileToken(c.token), c.image) << c.token.toStdString();
    }
    EXPECT_EQ(makeFileToken(png), "file:" + png);
    EXPECT_EQ(makeFolderToken(dir.path()), "folder:" + dir.path());
    // Each maker checks what is on disk: a folder gives no file token and a file no folder token.
    EXPECT_TRUE(makeFileToken(dir.path()).isEmpty());
    EXPECT_TRUE(makeFolderToken(png).isEmpty());
    EXPECT_EQ(imageTokensIn("[@file:" + png + "] [@PLC0/Main]"), QStringList{"file:" + png});
}

TEST(ChatComposer, FramePathDropsBecomeTokensWhereTheyLand)
{
    {
        // Both formats are read, the "darg_ai_project_tree" one first, and a repeated path keeps
        // its first place: A, B, A and then C give A, B, C.
        QMimeData both;
        // The separator is the four characters /r/n, not a line break; the "lines" data below
        // shows that a line feed separates as well.
        both.setData("darg_ai_project_tree", "PLC0/A/r/nPLC0/B/r/nPLC0/A");
        both.setData("darg_project_tree", "PLC0/C");
        EXPECT_EQ(ChartFramePathChips::pathsFromMime(&both), (QStringList{"PLC0/A", "PLC0/B", "PLC0/C"}));
        // Setting a format again replaces its data, so C is gone and B is now a repeat across the
        // two formats.
        both.setData("darg_project_tree", "PLC0/B");
        EXPECT_EQ(ChartFramePathChips::pathsFromMime(&both), (QStringList{"PLC0/A", "PLC0/B"}));
        QMimeData lines;
        lines.setData("darg_ai_project_tree", "PLC0/A\nPLC0/B");
        EXPECT_EQ(ChartFramePathChips::pathsFromMime(&lines), (QStringList{"PLC0/A", "PLC0/B"}));
    }
    struct Case {
        QByteArray paths;
        QString expected;
    };
    // Tokens go in at the drop point without blanks towards the text, but with one blank between
    // them.
    const Case cases[] = {{"X", "a[@X]b"}, {"X/r/nY", "a[@X] [@Y]b"}};
    for (const Case &c : cases) {
        ShownComposer composer;
        composer.shell.editor()->setPlainText("ab");
        QMimeData data;
        data.setData("darg_ai_project_tree", c.paths);
        QSignalSpy dropped(&composer.shell, &ChartComposerInputShell::pathsInsertedByDrop);
        ASSERT_TRUE(composer.drop(&data, composer.insideEditorAt(1)));
        EXPECT_EQ(composer.text(), c.expected);
        // One signal for each drop, however many paths it brought.
        EXPECT_EQ(dropped.count(), 1);
    }
    // Over the image strip, outside the editor, the tokens go to the end.
    ShownComposer composer;
    composer.shell.editor()->setPlainText("ab");
    // The strip gets an entry and the events run before its centre is taken as the drop point. The
    // file need not exist.
    composer.shell.imageStrip()->addTokens({"file:/missing/shot.png"});
    QApplication::processEvents();
    QMimeData data;
    data.setData("darg_project_tree", "PLC0/Main");
    ASSERT_TRUE(composer.drop(&data, composer.shell.imageStrip()->geometry().center()));
    EXPECT_EQ(composer.text(), "ab[@PLC0/Main]");
    QMimeData plain;
    plain.setText("PLC0/Main");
    EXPECT_FALSE(composer.drop(&plain, composer.insideEditorAt(0))) << "plain text is no reference";
}

TEST(ChatComposer, DroppedFilesFolderAndImageData)
{
    QTemporaryDir dir;
    const QString png = writePng(dir.filePath("shot.png"));
    const QString pdf = dir.filePath("manual.pdf");
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
    }
    ShownComposer composer;
    QSignalSpy dropped(&composer.shell, &ChartComposerInputShell::pathsInsertedByDrop);
    QSignalSpy strip(composer.shell.imageStrip(), &ChartComposerImageStrip::tokensChanged);
    QMimeData files;
    // One drop is split by kind: the PNG goes to the strip and the PDF into the text, and each
    // side signals once.
    files.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(pdf)});
    ASSERT_TRUE(composer.drop(&files, composer.insideEditorAt(0)));
    EXPECT_EQ(composer.shell.imageStrip()->tokens(), QStringList{"file:" + png});
    EXPECT_EQ(composer.text(), "[@file:" + pdf + "]");
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(strip.count(), 1);
    // The drop pre-warmed the PDF: it is not queued again, while a copy of it still is.
    const QString copy = dir.filePath("manual-copy.pdf");
    QFile::copy(pdf, copy);
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("% another version\n");
    }
    EXPECT_EQ(AttachDocPrewarm::schedule({"file:" + pdf}), 0);
    EXPECT_EQ(AttachDocPrewarm::schedule({"file:" + copy}), 1);
    // The jobs work on files in the temporary folder, which is deleted when the test ends, so they
    // must finish first.
    AttachDocPrewarm::pool().waitForDone(20000);

    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(dir.path())});
    ASSERT_TRUE(composer.drop(&folder, QPoint(2, 1)));
    EXPECT_TRUE(composer.text().endsWith("[@folder:" + dir.path() + "]"));

    // Raw image data is saved once, as a PNG in the session's own image folder.
    QImage raw(4, 4, QImage::Format_RGB32);
    raw.fill(Qt::blue);
    QMimeData pasted;
    pasted.setImageData(raw);
    ASSERT_TRUE(composer.drop(&pasted, QPoint(2, 1)));
    // The first token is the PNG dropped earlier, so the newly saved image is the last one.
    ASSERT_EQ(composer.shell.imageStrip()->tokens().size(), 2);
    const QString saved = localPathOfFileToken(composer.shell.imageStrip()->tokens().last());
    EXPECT_TRUE(saved.endsWith(".png"));
    EXPECT_TRUE(QImage(saved).pixelColor(1, 1) == QColor(Qt::blue));
    const QString sessionFolder = droppedImagesFolder("0b5c3e61-7d2a-4f7e-9a51-2f7f3b7c9d10");
    EXPECT_EQ(QFileInfo(saved).absolutePath(), sessionFolder);
    EXPECT_TRUE(sessionFolder.contains("corvid-ai-dropped-images"));
    // The test's home may itself lie in the temporary folder (a build there), so the check is that the folder is the user's.
    EXPECT_TRUE(sessionFolder.startsWith(QDir::homePath() + QLatin1Char('/'))) << "the user's own folders, never the shared temporary folder";
    // The masked bits must all be zero: neither group nor others may read, and others may not
    // enter the folder.
    EXPECT_EQ(QFileInfo(sessionFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    EXPECT_EQ(QFileInfo(saved).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    QMimeData withUrl;
    withUrl.setImageData(raw);
    withUrl.setUrls({QUrl::fromLocalFile(png)});
    EXPECT_EQ(ChartComposerImageStrip::imageFilesFromMime(&withUrl), QStringList{"file:" + png})
        << "image data that comes with a file is not saved";

    // Deleting the session deletes its images; only plain session ids name a folder.
    EXPECT_FALSE(removeDroppedImagesOfSession("../elsewhere"));
    // An id that is no plain session id gives an empty folder path, and its removal reports false.
    EXPECT_TRUE(droppedImagesFolder("../elsewhere").isEmpty());
    EXPECT_TRUE(removeDroppedImagesOfSession("0b5c3e61-7d2a-4f7e-9a51-2f7f3b7c9d10"));
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_TRUE(removeDroppedImagesOfSession("0b5c3e61-7d2a-4f7e-9a51-2f7f3b7c9d10")) << "nothing left is success";
}

TEST(ChatComposer, TokensAreHighlightedWhole)
{
    ShownComposer composer;
    composer.shell.editor()->setPlainText("see [[@PLC0/Main]] and [@PLC0/Sub]");
    QApplication::processEvents();
    const QVector<QTextLayout::FormatRange> formats = composer.shell.editor()->document()->firstBlock().layout()->formats();
    ASSERT_EQ(formats.size(), 2);
    // "see " takes 4 characters, the first token 14 with all its brackets, and " and " another 5,
    // so the second token starts at 4 + 14 + 5 = 23.
    EXPECT_EQ(formats[0].start, 4);
    EXPECT_EQ(formats[0].length, int(QString("[[@PLC0/Main]]").size()));
    EXPECT_EQ(formats[1].start, 23);
    EXPECT_EQ(formats[0].format.foreground().color(), QColor("#1a3a6b"));
    EXPECT_EQ(formats[0].format.background().color(), QColor("#eef4ff"));
    EXPECT_EQ(formats[0].format.fontWeight(), 57);
}

TEST(ChatComposer, ChipsWrapAtTheAvailableWidth)
{
    QWidget owner;
    ChartFramePathChips chips(&owner);
    EXPECT_TRUE(chips.isHidden());
    EXPECT_EQ(chips.heightForWidth(300), 0);
    // Three paths of one width g: at 2.5 g the first two share a row and the third wraps.
    const QString path = QStringLiteral("PLC0/Programs/Main");
    const QFontMetrics metrics(chips.font());
    // Repeats the chip's own width: the path elided to at most 200 pixels, plus 30.
    const int g = metrics.horizontalAdvance(metrics.elidedText(path, Qt::ElideMiddle, 200)) + 30;
    QSignalSpy changed(&chips, &ChartFramePathChips::pathsChanged);
    // The fourth path repeats the first and is dropped: three chips and a single signal.
    chips.addPaths({path, path + "2", path + "3", path});
    const int g3 = metrics.horizontalAdvance(metrics.elidedText(path + "3", Qt::ElideMiddle, 200)) + 30;
    EXPECT_EQ(changed.count(), 1);
    // Rows are 26 high with 4 between them, so two rows take 56. The width has room for two chips
    // and only half of the third.
    EXPECT_EQ(chips.heightForWidth(2 * g + g3 / 2 + 8), 2 * 26 + 4);
    EXPECT_EQ(chips.heightForWidth(3 * g3 + 8), 26);
    EXPECT_EQ(chips.heightForWidth(50), chips.heightForWidth(120)) << "narrow widths count as 120";
    EXPECT_FALSE(chips.isHidden());
    chips.resize(2 * g + g3 / 2 + 8, 60);
    // No event loop runs here, so deferred deletions are delivered by hand; chips still waiting to
    // be deleted would be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(chips.findChildren<QFrame *>("ChartFramePathChip").size(), 3);

    auto *close = chips.findChildren<QToolButton *>("ChartFramePathChipClose").first();
    EXPECT_EQ(close->toolTip(), "Remove this reference");
    close->click();
    EXPECT_EQ(chips.paths().size(), 2);
    chips.clearPaths();
    EXPECT_TRUE(chips.isHidden());
}
