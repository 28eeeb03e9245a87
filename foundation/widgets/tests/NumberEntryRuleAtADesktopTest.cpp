// A number field's middle click on a desktop that has an X selection (the test's own X server): the selection it
// pastes is held to the field's rule as a typed paste is.
#include <foundation/widgets/NumberEntryRule.h>

#include "WidgetsAtADesktop.h"

#include <DesktopMouse.h>
#include <OwnDesktop.h>
#include <TestScreenshots.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// 70000 in the X selection, middle-clicked into a field of 0 to 65535 holding 400 (a line edit and a spin box's
// line, and the emptied line edit): the field keeps what it held at once and its tip says why; 1234 middle-clicked
// into the empty line edit is taken.
TEST_F(WidgetsAtADesktop, AMiddleClickPasteIsHeldToTheFieldsRule)
{
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection()) << "an X server has a selection";
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit(QStringLiteral("400"));
    line->setValidator(new QIntValidator(0, 65535, line));
    auto *spin = new QSpinBox;
    spin->setRange(0, 65535);
    spin->setValue(400);
    layout->addWidget(line);
    layout->addWidget(spin);
    NumberEntryRule::apply(line);
    NumberEntryRule::apply(spin);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The focus moving from one field to the next ends an entry only in an active window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QLineEdit *edit : {line, spin->findChild<QLineEdit *>()}) {
        SCOPED_TRACE(edit == line ? "a line edit" : "a spin box's line");
        ASSERT_TRUE(edit);
        QGuiApplication::clipboard()->setText(QStringLiteral("70000"), QClipboard::Selection);
        QToolTip::hideText();
        edit->setFocus();
        QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier, QPoint(edit->width() - 4, edit->height() / 2));
        EXPECT_EQ(edit->text(), QStringLiteral("400"));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("is refused"))) << QToolTip::text().toStdString();
        EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("The field keeps 400"))) << QToolTip::text().toStdString();
    }
    EXPECT_EQ(spin->value(), 400);
    // Into the emptied line edit, where the line edit itself would show it until Return or Tab.
    line->clear();
    QToolTip::hideText();
    QTest::mouseClick(line, Qt::MiddleButton, Qt::NoModifier, QPoint(line->width() / 2, line->height() / 2));
    EXPECT_EQ(line->text(), QString());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("\"70000\" is refused"))) << QToolTip::text().toStdString();
    QGuiApplication::clipboard()->setText(QStringLiteral("1234"), QClipboard::Selection);
    QTest::mouseClick(line, Qt::MiddleButton, Qt::NoModifier, QPoint(line->width() / 2, line->height() / 2));
    EXPECT_EQ(line->text(), QStringLiteral("1234"));
}

// A window of line edits of integer ranges, each held to the rule, shown and active under the desktop's window
// manager, so that keys through the X server reach it.
struct RuledLines : QWidget
{
    RuledLines() { new QVBoxLayout(this); }
    QLineEdit *add(const QString &text, int bottom, int top)
    {
        auto *edit = new QLineEdit(text);
        edit->setValidator(new QIntValidator(bottom, top, edit));
        layout()->addWidget(edit);
        NumberEntryRule::apply(edit);
        return edit;
    }
    bool showActive()
    {
        resize(360, 120);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }
};

// A line edit of 0 to 65535 and one of 0 to 400, both holding 400, through the X server's keys: a 70000 pasted from
// the clipboard with Ctrl+V and one typed key by key, and a 500 typed, are refused with the tip at the key that makes
// them, the field keeps 400 and never shows them (its validator would wait on them: no more digits than its top);
// 350 typed with Return is taken.
TEST_F(WidgetsAtADesktop, ANumberNoKeyCouldBringIntoRangeIsNeverShown)
{
    RuledLines window;
    QLineEdit *port = window.add(QStringLiteral("400"), 0, 65535);
    QLineEdit *limit = window.add(QStringLiteral("400"), 0, 400);
    QStringList shown;
    for (QLineEdit *edit : {port, limit})
        QObject::connect(edit, &QLineEdit::textChanged, edit, [&shown](const QString &text) { shown << text; });
    ASSERT_TRUE(window.showActive());
    DesktopMouse user(*OwnDesktop::display());
    const struct {
        const char *name;
        QLineEdit *field;
        QStringList keys;
        QString refused;
    } entries[] = {
        {"70000 pasted", port, {"ctrl+a", "ctrl+v"}, "70000"},
        {"70000 typed", port, {"ctrl+a", "7", "0", "0", "0", "0"}, "70000"},
        {"500 typed", limit, {"ctrl+a", "5", "0", "0"}, "500"},
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("70000"));
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.name);
        entry.field->setFocus();
        entry.field->setProperty("refusal", QVariant());
        shown.clear();
        user.keys(entry.keys);
        ASSERT_TRUE(QTest::qWaitFor([&] { return user.idle() && !entry.field->property("refusal").toString().isEmpty(); }, 20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(entry.field->property("refusal").toString(),
                  QStringLiteral("\"%1\" is refused: enter %2. The field keeps 400.")
                      .arg(entry.refused, NumberEntryRule::acceptedText(entry.field)));
        EXPECT_EQ(QToolTip::text(), entry.field->property("refusal").toString());
        EXPECT_EQ(entry.field->text(), QStringLiteral("400"));
        EXPECT_FALSE(shown.contains(entry.refused)) << shown.join(QLatin1Char(' ')).toStdString();
        if (entry.field == limit)
            QuorvantisTest::keepScreenshot(&window, "widgets/ruled-field-refused-at-the-key.png");
    }
    limit->setFocus();
    user.keys({"ctrl+a", "3", "5", "0", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.idle() && limit->text() == QLatin1String("350"); }, 20000)) << limit->text().toStdString();
}

// Through the X server's keys: a paste refused in the middle of an entry leaves the digits typed before it, and the
// entry goes on from them; a number past a field's top that a minus typed next brings into its range is waited on,
// not refused, and taken with its minus.
TEST_F(WidgetsAtADesktop, ARefusedPasteAndALateMinusKeepTheEntryTyped)
{
    RuledLines window;
    QLineEdit *port = window.add(QStringLiteral("400"), 0, 65535);
    QLineEdit *offset = window.add(QStringLiteral("0"), -1000, 400);
    ASSERT_TRUE(window.showActive());
    DesktopMouse user(*OwnDesktop::display());
    QGuiApplication::clipboard()->setText(QStringLiteral("70000"));

    port->setFocus();
    user.keys({"ctrl+a", "1", "2", "ctrl+v"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.idle() && !port->property("refusal").toString().isEmpty(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(port->property("refusal").toString(),
              QStringLiteral("\"1270000\" is refused: enter a number from 0 to 65535. The field keeps 12."));
    EXPECT_EQ(port->text(), QStringLiteral("12")) << "the digits typed before the paste stay";
    user.keys({"3", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.idle() && port->text() == QLatin1String("123"); }, 20000))
        << port->text().toStdString();

    offset->setFocus();
    user.keys({"ctrl+a", "5", "0", "0", "Home", "minus", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.idle() && offset->text() == QLatin1String("-500"); }, 20000))
        << offset->text().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(offset->property("refusal").toString(), QString()) << "500 waits on the minus typed after it";
}

} // namespace
