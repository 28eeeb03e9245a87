// A number field's middle click on a desktop that has an X selection (the test's own X server): the selection it
// pastes is held to the field's rule as a typed paste is.
#include <foundation/widgets/NumberEntryRule.h>

#include "WidgetsAtADesktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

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

} // namespace
