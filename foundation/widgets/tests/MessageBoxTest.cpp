/*
 * Exercises ModernMessageBox: the button it records on cancelling, its static calls, custom and
 * default buttons, the text area's height, and its handling of plain text, markup and links.
 * Static calls and exec() block, so whenModal() queues the answer first and it runs inside the
 * box's own event loop; boxes opened with show() are driven directly. Inner widgets are found by
 * type or object name. The moc file is included at the end because a Q_OBJECT class is defined in
 * this source.
 */
#include <foundation/widgets/ModernMessageBox.h>
#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Acts on the modal box once its event loop runs.
void whenModal(std::function<void(ModernMessageBox *)> act)
{
    // The timer fires only once an event loop runs, so whenModal() has to come before the blocking
    // call. act is captured by copy because whenModal() has returned by then.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<ModernMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(box);
    });
}

// Looks only below the button box, so the box under test must have one.
QList<QPushButton *> pushButtons(ModernMessageBox *box)
{
    return box->findChild<QDialogButtonBox *>()->findChildren<QPushButton *>();
}

// One set of offered buttons and the button that cancelling must record for it.
struct EscapeCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in EscapeCase's namespace;
// failures then print the name instead of raw bytes.
void PrintTo(const EscapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class MessageBoxEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(MessageBoxEscape, RecordsTheCancellingButton)
{
    // Escape and the title bar's close button must behave alike, so each case runs through both
    // with a fresh box.
    for (bool viaTitleBar : {false, true}) {
        ModernMessageBox box(ModernMessageBox::Question, nullptr, "Prompt", "Continue?", GetParam().buttons);
        box.show();
        if (viaTitleBar)
            box.findChild<QToolButton *>("modernMessageTitleCloseButton")->click();
        else
            QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), 0);
        EXPECT_EQ(box.recordedButton(), GetParam().expected) << (viaTitleBar ? "title bar" : "escape");
    }
}

// The cases fix an order of preference: No cancels a Yes/No box, but Cancel takes over when it is
// offered too. A lone Ok is recorded even though the user only dismissed the box.
INSTANTIATE_TEST_SUITE_P(MessageBoxButtons, MessageBoxEscape, ::testing::Values(
    EscapeCase{"yes_no", QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
    EscapeCase{"yes_no_cancel", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
    EscapeCase{"ok_only", QMessageBox::Ok, QMessageBox::Ok},
    EscapeCase{"retry_ignore", QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Ignore}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST(ModernMessageBox, StaticWithoutButtonsOffersOk)
{
    whenModal([](ModernMessageBox *box) {
        const QList<QPushButton *> buttons = pushButtons(box);
        ASSERT_EQ(buttons.size(), 1);
        // The label may carry an ampersand marking its keyboard mnemonic, which is removed before
        // comparing.
        EXPECT_EQ(buttons.first()->text().remove('&'), "OK");
        buttons.first()->click();
    });
    EXPECT_EQ(ModernMessageBox::warning(nullptr, "Prompt", "Disk full", QMessageBox::NoButton), QMessageBox::Ok);
}

TEST(ModernMessageBox, StaticReturnsClickedOrCancellingButton)
{
    whenModal([](ModernMessageBox *box) {
        box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Yes)->click();
    });
    EXPECT_EQ(ModernMessageBox::question(nullptr, "Prompt", "Save?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
              QMessageBox::Yes);
    // With Ok as the sole button, Escape returns Ok, so a caller cannot tell the two apart.
    whenModal([](ModernMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(ModernMessageBox::critical(nullptr, "Prompt", "Failed", QMessageBox::Ok), QMessageBox::Ok);
    // Return answers with the default button, wherever the focus is in the box.
    for (const bool focusOnText : {false, true}) {
        whenModal([focusOnText](ModernMessageBox *box) {
            // The two pointer types have no common type of their own, so one is cast to QWidget
            // for the conditional to compile.
            QWidget *target = focusOnText ? static_cast<QWidget *>(box->findChild<QTextBrowser *>()) : box;
            if (focusOnText)
                target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        });
        EXPECT_EQ(ModernMessageBox::question(nullptr, "Prompt", "Overwrite?", QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No),
                  QMessageBox::No)
            << focusOnText;
    }
}

TEST(ModernMessageBox, CustomButtons)
{
    ModernMessageBox box(ModernMessageBox::Information, nullptr, "Prompt", "Pick one");
    QPushButton *keep = box.addButton("Keep", QDialogButtonBox::AcceptRole);
    box.addButton("Drop", QDialogButtonBox::RejectRole);
    box.setDefaultButton(keep);
    EXPECT_TRUE(keep->isDefault());
    EXPECT_TRUE(keep->styleSheet().contains("#2F7CF6"));
    whenModal([keep](ModernMessageBox *) { keep->click(); });
    // exec() gives 0 even though the clicked button has the accept role; the choice has to be read
    // from clickedButton().
    EXPECT_EQ(box.exec(), 0);
    EXPECT_EQ(box.clickedButton(), keep);

    ModernMessageBox other(ModernMessageBox::Information, nullptr, "Prompt", "Pick one");
    other.addButton("Only", QDialogButtonBox::AcceptRole);
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    // A custom button has no standard value, so Escape records Cancel although the box never
    // offered it, and clickedButton() stays null.
    EXPECT_EQ(other.recordedButton(), QMessageBox::Cancel);
    EXPECT_EQ(other.clickedButton(), nullptr);
}

TEST(ModernMessageBox, DefaultButtonOnlyWhenPresent)
{
    // The requested default, Cancel, is not among the offered Yes and No, so neither may become
    // the default or take its highlight colour.
    ModernMessageBox box(ModernMessageBox::Question, nullptr, "Prompt", "?", QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Cancel);
    for (QPushButton *button : pushButtons(&box)) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_TRUE(button->styleSheet().contains("#F4F6F8"));
        EXPECT_EQ(button->minimumHeight(), 28);
    }
    ModernMessageBox withDefault(ModernMessageBox::Question, nullptr, "Prompt", "?",
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    auto *no = withDefault.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::No);
    EXPECT_TRUE(no->isDefault());
    EXPECT_TRUE(no->styleSheet().contains("#2F7CF6"));
}

TEST(ModernMessageBox, TextAreaGrowsUpToLimit)
{
    ModernMessageBox small(ModernMessageBox::Information, nullptr, "Prompt", "One line", QMessageBox::Ok);
    small.show();
    auto *text = small.findChild<QTextBrowser *>();
    // One line fits its font: at least the floor, well under the limit.
    const int oneLine = text->height();
    EXPECT_GE(oneLine, 28);
    small.setText("first\nsecond");
    EXPECT_GT(text->height(), oneLine);
    EXPECT_LT(text->height(), 120);

    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QString("line %1").arg(i);
    // Forty lines do not fit, so the height stops at 120 while the document still holds the whole
    // text.
    small.setText(many.join('\n'));
    EXPECT_EQ(text->height(), 120);
    EXPECT_EQ(text->toPlainText(), many.join('\n'));
}

// Titles and messages carry names from files, peers and users: markup in them is shown as written, never rendered
// or loaded.
TEST(ModernMessageBox, OutsideTextShowsAsWritten)
{
    // The samples cover real tags, an image, a link, an entity that must stay undecoded, and
    // <bold>, which is no HTML element and would vanish from the text if parsed.
    const char *const outside[] = {
        "Tag \"<b>x</b>\" is not defined", "File a<img src='file:///etc/hostname'>b cannot be opened",
        "<B>bold</B>", "see <a href='file:///bin/sh'>here</a>", "<p>one</p><br>two", "1 < 2 &amp; 3 > 2", "<bold>",
    };
    for (const char *raw : outside) {
        const QString text = QString::fromUtf8(raw);
        ModernMessageBox box(ModernMessageBox::Warning, nullptr, text, text, QMessageBox::Ok);
        box.show();
        auto *title = box.findChild<QLabel *>("modernMessageTitleLabel");
        ASSERT_NE(title, nullptr);
        // QLabel's default format guesses rich text from the content, so plain text has to be set
        // explicitly.
        EXPECT_EQ(title->textFormat(), Qt::PlainText) << raw;
        EXPECT_EQ(title->text(), text);
        auto *body = box.findChild<QTextBrowser *>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->toPlainText(), text) << raw;
        // toHtml() escapes a literal "<" as an entity, so "<img" appears here only if the document
        // holds an actual image.
        EXPECT_FALSE(body->toHtml().contains("<img")) << raw;
        EXPECT_FALSE(body->textInteractionFlags() & Qt::LinksAccessibleByMouse) << raw;

        // Setting markup first shows that setText() goes fully back to plain text, with links no
        // longer clickable.
        box.setHtml("<b>Bold</b> first");
        box.setText(text);
        EXPECT_EQ(body->toPlainText(), text) << "setText after setHtml: " << raw;
        EXPECT_FALSE(body->textInteractionFlags() & Qt::LinksAccessibleByMouse) << raw;
    }
}

// A caller's own markup, asked for as rich text, is rendered.
TEST(ModernMessageBox, DeliberateMarkupRenders)
{
    ModernMessageBox box(ModernMessageBox::Information, nullptr, "Prompt", QString(), QMessageBox::Ok);
    // The escaped half shows how a caller puts literal text into its own markup: its tags come out
    // as characters.
    box.setHtml("<b>Bold</b> text and " + QString("<i>x</i>").toHtmlEscaped());
    box.show();
    auto *body = box.findChild<QTextBrowser *>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->toPlainText(), "Bold text and <i>x</i>");
    QTextCursor cursor(body->document());
    // charFormat() describes the character before the cursor: position 2 reads the "o" of "Bold",
    // position 7 the "e" of "text".
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(7);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
}

namespace {

// Records the links the box hands on, in place of the desktop's programs.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot, since QDesktopServices calls its handler by name through the meta-object.
    void open(const QUrl &link) { opened.append(link); }
};

} // namespace

// A link in a message opens only as a web page: one naming a file or a program is not handed on.
TEST(ModernMessageBox, ALinkClickedOpensOnlyAWebPage)
{
    LinkRecorder recorder;
    // The file scheme is registered too, so a file link wrongly handed on would be recorded and
    // fail the comparison instead of starting a program.
    for (const char *scheme : {"file", "http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    ModernMessageBox box(ModernMessageBox::Information, nullptr, "Prompt", QString(), QMessageBox::Ok);
    box.setHtml("<a href='file:///bin/sh'>run</a> or <a href='https://help.invalid/page'>read</a>");
    box.show();
    QTextBrowser *text = box.findChild<QTextBrowser *>();
    ASSERT_NE(text, nullptr);
    // The text reads "run or read": position 1 lies inside the file link and 9 inside the web
    // link.
    for (const int at : {1, 9}) {
        QTextCursor cursor(text->document());
        cursor.setPosition(at);
        // cursorRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the browser itself.
        const QPoint point = text->cursorRect(cursor).center();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    // Handlers are registered for the whole process, so they are removed before the recorder goes
    // out of scope.
    for (const char *scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://help.invalid/page"))});
}

#include "MessageBoxTest.moc"
