/*
 * Tests the general page of a module entry: how it lays out its parameters, turns them into bytes
 * and back, and keeps values, editors and edit marks in step. The fixture's build() fills an entry
 * with parameters and attaches the page, after which each parameter's label and editor can be
 * reached through the entry. Tests then act on the page's calls or on the editors by key strokes,
 * and compare the stored values with what is shown. The last test builds a real coupler's pages
 * instead and checks the rule that refuses numbers out of range.
 */
#include "ModalScript.h"
#include "ToolFolder.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/model/modulePrms.h>
#include <dunmeretool/model/modulebase.h>
#include <dunmeretool/pages/general/General.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

// An item without options is edited in a spin box, one with options in a combo box.
struct Item
{
    const char *name;
    const char *type;
    int defaultValue;
    QList<ValueItem> options = {};
};

// An entry without a catalogue, holding the given parameters, and its page.
class GeneralPage : public ::testing::Test
{
protected:
    // The parameters must be in the entry before attachModule, as the tests take labels and
    // editors from them right after. The range is wide enough for the largest value used,
    // 16909060, so that the data type and not the range decides the bytes.
    void build(const QList<Item> &items)
    {
        for (const Item &item : items) {
            auto *p = new modulePrms;
            p->name = p->sourceName = QString::fromUtf8(item.name);
            p->dataType = item.type;
            p->minimum = -1000000;
            p->maximum = 100000000;
            p->defaultValue = p->value = item.defaultValue;
            p->items = item.options;
            entry.params.append(p);
        }
        page.attachModule(&entry);
    }
    modulePrms *parameter(int i) const { return entry.params.at(i); }
    // Null for a parameter with options, whose editor is a combo box.
    QSpinBox *spin(int i) const { return qobject_cast<QSpinBox *>(parameter(i)->editor); }
    QString label(int i) const { return parameter(i)->label->text(); }
    QList<int> values() const
    {
        QList<int> list;
        for (const modulePrms *p : entry.params)
            list.append(p->value);
        return list;
    }
    // Types a value into a spin box as the user does.
    static void type(QSpinBox *box, const QString &text)
    {
        box->setFocus();
        // Selecting the old text first makes the typed text replace it, and Enter commits the
        // entry.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Enter);
    }

    ToolFolder folder;
    modulebase entry{QStringLiteral("NONE"), QStringLiteral("none")};
    General page;
};

// Every label shows its name whole, its edit mark too, all of one width so that the fields stand in one column.
TEST_F(GeneralPage, LabelsShowTheirNamesWhole)
{
    build({{"Communication timeout (ms)", "Unsigned16", 100}, {"Connection", "Unsigned8", 1}, {"Mode", "Unsigned8", 0}});
    page.show();
    const int width = parameter(0)->label->width();
    for (int i = 0; i < 3; ++i) {
        const QLabel *shown = parameter(i)->label;
        EXPECT_EQ(shown->width(), width) << i;
        // The mark is measured although no label carries it yet: an edit adds it later without
        // widening the column.
        EXPECT_GE(shown->contentsRect().width(), shown->fontMetrics().horizontalAdvance(parameter(i)->name + "*")) << i;
    }
    EXPECT_GE(width, 150);
}

TEST_F(GeneralPage, WritesEachValueBigEndianInTheWidthOfItsType)
{
    // 16909060 is 0x01020304 and so shows the byte order, and -2 in 16 bits is ff fe. Together the
    // three take 1 + 2 + 4 = 7 bytes, the count setParameterData returns.
    build({{"a", "Unsigned8", 7}, {"b", "Integer16", -2}, {"c", "Unsigned32", 16909060}});
    EXPECT_EQ(page.parameterData().toHex(' '), "07 ff fe 01 02 03 04");
    page.restoreDefaults(false);
    // Clearing the values makes sure that those compared below come from the bytes.
    for (modulePrms *p : entry.params)
        p->value = 0;
    EXPECT_EQ(page.setParameterData(QByteArray::fromHex("07fffe01020304")), 7);
    EXPECT_EQ(values(), (QList<int>{7, -2, 16909060}));
    EXPECT_EQ(spin(1)->value(), -2);
}

TEST_F(GeneralPage, SignedAndUnsignedBytesReadBackDifferently)
{
    // The widths 1, 1, 2 and 4 use up the eight bytes. The same ff is -1 in the signed byte and
    // 255 in the unsigned one.
    build({{"s", "signed8", 0}, {"u", "Unsigned8", 0}, {"w", "Unsigned16", 0}, {"i", "Integer32", 0}});
    EXPECT_EQ(page.setParameterData(QByteArray::fromHex("ffffffffffffffff")), 8);
    EXPECT_EQ(values(), (QList<int>{-1, 255, 65535, -1}));
    EXPECT_EQ(page.parameterData().toHex(), "ffffffffffffffff");
}

TEST_F(GeneralPage, AShortShareReadsAsZerosAndCountsWhole)
{
    build({{"a", "Unsigned8", 5}, {"b", "Unsigned16", 5}});
    // One byte arrives where three are due: a takes 09, b reads 00 00 and becomes 0 instead of
    // keeping its 5, and the result is still 3.
    EXPECT_EQ(page.setParameterData(QByteArray::fromHex("09")), 3);
    EXPECT_EQ(values(), (QList<int>{9, 0}));
}

TEST_F(GeneralPage, AnUnknownTypeTakesNoBytesButItsRowEdits)
{
    build({{"x", "Float", 3}, {"a", "Unsigned8", 1}});
    // The one byte belongs to a. Reading 05 back must likewise pass over x, which keeps its 3.
    EXPECT_EQ(page.parameterData().toHex(), "01");
    EXPECT_EQ(page.setParameterData(QByteArray::fromHex("05")), 1);
    EXPECT_EQ(values(), (QList<int>{3, 5}));
    type(spin(0), "42");
    EXPECT_EQ(parameter(0)->value, 42);
    EXPECT_EQ(label(0), "x*");
}

TEST_F(GeneralPage, AnEditMarksTheLabelUntilTheLanguageChanges)
{
    build({{"rate", "Unsigned8", 1}});
    EXPECT_EQ(label(0), "rate");
    type(spin(0), "12");
    EXPECT_EQ(parameter(0)->value, 12);
    EXPECT_EQ(label(0), "rate*");
    // Data from outside changes the value and the spin box but leaves the mark of the earlier
    // edit.
    page.setParameterData(QByteArray::fromHex("03"));
    EXPECT_EQ(label(0), "rate*");
    EXPECT_EQ(spin(0)->value(), 3);
    page.retranslatePage(1);
    EXPECT_EQ(label(0), "rate");
    EXPECT_EQ(page.title, "基本设置");
}

TEST_F(GeneralPage, RestoringDefaultsTouchesTheEditorsOnlyWhenAsked)
{
    build({{"a", "Unsigned8", 4}, {"b", "Unsigned8", 1, {{"off", "off", 0}, {"on", "on", 1}}}});
    auto *combo = qobject_cast<QComboBox *>(parameter(1)->editor);
    EXPECT_EQ(combo->currentText(), "on");
    type(spin(0), "9");
    combo->setCurrentIndex(0);
    EXPECT_EQ(values(), (QList<int>{9, 0}));

    // With false the stored values go back to 4 and 1 while the editors go on showing 9 and "off",
    // so the two differ until the call with true.
    page.restoreDefaults(false);
    EXPECT_EQ(values(), (QList<int>{4, 1}));
    EXPECT_EQ(spin(0)->value(), 9);
    EXPECT_EQ(combo->currentText(), "off");

    page.restoreDefaults(true);
    EXPECT_EQ(spin(0)->value(), 4);
    EXPECT_EQ(combo->currentText(), "on");
    EXPECT_EQ(values(), (QList<int>{4, 1}));
}

TEST_F(GeneralPage, AChoiceMatchingNoOptionKeepsTheValue)
{
    build({{"mode", "Unsigned8", 7, {{"a", "a", 0}, {"b", "b", 1}}}});
    auto *combo = qobject_cast<QComboBox *>(parameter(0)->editor);
    // No option has the value 7, so the box shows its first one, yet merely showing it must not
    // write 0 into the parameter.
    EXPECT_EQ(combo->currentText(), "a");
    EXPECT_EQ(parameter(0)->value, 7);
    // The added text has index 2 and no option behind it. Choosing it marks the label as edited
    // but has no value to store.
    combo->addItem("free text");
    combo->setCurrentIndex(2);
    EXPECT_EQ(parameter(0)->value, 7);
    EXPECT_EQ(label(0), "mode*");
}

TEST_F(GeneralPage, TheContextMenuRestoresTheDefault)
{
    build({{"a", "Unsigned8", 4}});
    type(spin(0), "30");
    ModalScript modals;
    modals.onMenu = chooseAction("恢复默认值");
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5));
    // The event goes straight to the spin box, so the menu that opens is the editor's own and
    // holds the single action.
    QCoreApplication::sendEvent(spin(0), &request);
    ASSERT_EQ(modals.menus.size(), 1);
    EXPECT_EQ(modals.menus.at(0), QStringList{"恢复默认值"});
    EXPECT_EQ(spin(0)->value(), 4);
    EXPECT_EQ(parameter(0)->value, 4);
}

} // namespace

// The device tool's windows run in the IDE's process and take the IDE's input rule: a coupler's
// "Communication timeout (ms)" refuses 70000 with its tip instead of keeping 7000, and every number
// field of its page refuses an entry out of range.
TEST(GeneralPageRule, TheCouplersNumberFieldsRefuseAnEntryOutOfRange)
{
    ToolFolder folder;
    NumberEntryRule::applyToApplication();
    module coupler("TR-EC16", "TR-EC16");
    // Language 1 gives the English labels by which the timeout field is found below.
    coupler.loadTranslation(1);
    coupler.makePages();
    ASSERT_FALSE(coupler.pages.isEmpty());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    for (menubase *page : coupler.pages)
        layout->addWidget(page);
    window.resize(900, 600);
    window.show();
    // Keyboard focus takes effect in the active window, and the entry below is typed into a
    // focused field.
    QApplication::setActiveWindow(&window);

    QSpinBox *timeout = nullptr;
    for (modulePrms *p : coupler.params)
        if (p->label && p->label->text().startsWith("Communication timeout"))
            timeout = qobject_cast<QSpinBox *>(p->editor);
    ASSERT_NE(timeout, nullptr);
    const QString before = timeout->text();
    timeout->setFocus();
    QTest::keyClick(timeout, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(timeout, "70000");
    QTest::keyClick(timeout, Qt::Key_Return);
    EXPECT_EQ(timeout->text(), before);
    // The limits come from the box itself, so the expected tip follows the coupler's own range.
    EXPECT_EQ(timeout->property("refusal").toString(),
              QStringLiteral("\"70000\" is refused: enter a number from %1 to %2. The field keeps %3.")
                  .arg(timeout->minimum())
                  .arg(timeout->maximum())
                  .arg(before));

    const RuledFieldWalk walk = walkRuledFields(&window);
    EXPECT_EQ(walk.walked.size(), 1) << walk.walked.join(", ").toStdString();
    EXPECT_EQ(walk.faults, QStringList());
    // The layout made the window the pages' parent. Taken out again, they are not deleted with the
    // window, which goes before the coupler that still lists them.
    for (menubase *page : coupler.pages)
        page->setParent(nullptr);
}
