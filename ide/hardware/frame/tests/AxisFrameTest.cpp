/*
 * Drives a high-speed pulse axis form against the controller model supplied by the shared fixture,
 * checking widgets, undo stack, clipboard, XML, parameter bytes and printed text. Edits go in
 * through the page widgets, and their effect is read back from the form, from its saved document
 * or from the "Pulse_config" group that the pages are bound to. That group belongs to the module
 * and not to a form, so a test that builds a form without it renames it for the moment of
 * construction and then puts the name back. Undo counts are compared with a count taken earlier in
 * the same test.
 */
#include "SpecialFunctionsFixture.h"

#include <app/DigestHelpers.h>
#include <app/Global.h>
#include <app/PathHelpers.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseGraphicsView.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/HSPulseHomeForm.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>

#include <PrintQt.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QUndoStack>

namespace {

using AxisFrame = SpecialFunctionsFixture;

// Saves the form below a fresh root element and returns the text, which the tests parse again. The
// root has to be attached to the document first, or toString() would return text without it.
QString content(HSPulseForm *axis)
{
    QDomDocument document;
    QDomElement root = document.createElement("root");
    document.appendChild(root);
    axis->save(&document, &root);
    return document.toString(1);
}

TEST_F(AxisFrame, NewFrameUnitAndUndo)
{
    // Built directly, with no menu action behind it, the form starts with nothing to undo or redo.
    HSPulseForm plain(plc, "Axis3", 2);
    EXPECT_FALSE(plain.undoButton()->isEnabled());
    EXPECT_FALSE(plain.redoButton()->isEnabled());
    // From the menu the frame records its first state at once.
    HSPulseForm *axis = newAxis();
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->unitText(), QStringLiteral("hz"));
    EXPECT_EQ(axis->hardwarePage()->label_Curve_start_unit->text(), QStringLiteral("(hz)"));
    EXPECT_EQ(axis->homingPage()->label_home_speed_uint->text(), QStringLiteral("(hz)"));
    EXPECT_TRUE(axis->disconnectOnLeaveBox()->isChecked());
    // The first recorded state may already occupy the stack, so later checks count from here and
    // not from zero.
    const int start = axis->stack()->count();

    axis->unitBox()->setCurrentText("mm");
    EXPECT_EQ(axis->hardwarePage()->label_Curve_max_unit->text(), QStringLiteral("(mm/s)"));
    EXPECT_EQ(axis->stack()->count(), start + 1);
    EXPECT_TRUE(axis->undoButton()->isEnabled());
    // Undo moves the position within the stack and removes no entry: the count stays at start + 1
    // while redo becomes available. The unit labels on both pages must follow the restored value,
    // not just the unit box.
    axis->on_btnHighPulseUndo_clicked();
    EXPECT_EQ(axis->unitText(), QStringLiteral("hz"));
    EXPECT_EQ(axis->homingPage()->label_Approaching_uint->text(), QStringLiteral("(hz)"));
    EXPECT_EQ(axis->stack()->count(), start + 1);
    EXPECT_TRUE(axis->redoButton()->isEnabled());
    axis->on_btnHighPulseRedo_clicked();
    EXPECT_EQ(axis->unitText(), QStringLiteral("mm"));

    // A change and its reverse are two entries; re-choosing the shown value none.
    const int before = axis->stack()->count();
    choose(axis->hardwarePage()->cpu_StopMode, 1);
    choose(axis->hardwarePage()->cpu_StopMode, 0);
    EXPECT_EQ(axis->stack()->count(), before + 2);
    // Nothing has changed since the last entry, so an explicit commit must not add an empty undo
    // step.
    axis->commitChange(false);
    EXPECT_EQ(axis->stack()->count(), before + 2);
}

TEST_F(AxisFrame, CopyPasteOpenRenameAndParameterBlock)
{
    HSPulseForm *first = newAxis();
    HSPulseForm *second = newAxis();
    // Both pointers are dereferenced from here on, so a failed creation has to end the test at
    // this point.
    ASSERT_TRUE(first && second);
    // The four edits cover a root attribute from a combo box, one from a check box, and a value on
    // either page. A paste that dropped one of these parts would show up below.
    first->unitBox()->setCurrentText("mm");
    first->disconnectOnLeaveBox()->setChecked(false);
    choose(first->hardwarePage()->currve_Type, 2);
    first->homingPage()->home_speed->setValue(250);
    first->commitChange(false);
    first->on_btnCopy_clicked();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("HSPulseForm"));

    const int before = second->stack()->count();
    second->on_btnPaste_clicked();
    // The paste changes several values at once but must be undone in one step, hence exactly one
    // new entry.
    EXPECT_EQ(second->stack()->count(), before + 1);
    EXPECT_EQ(second->unitText(), QStringLiteral("mm"));
    EXPECT_FALSE(second->disconnectOnLeaveBox()->isChecked());
    EXPECT_EQ(second->homingPage()->home_speed->value(), 250.0);
    EXPECT_EQ(HSPluseBaseForm::comboValue(second->hardwarePage()->currve_Type), 2);
    // The second paste brings content that the form already shows, so it leaves the stack alone.
    second->on_btnPaste_clicked();
    EXPECT_EQ(second->stack()->count(), before + 1);

    // The saved content: the two attributes and one element per page, named after its class.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(content(first)));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.attribute("unit"), QStringLiteral("mm"));
    EXPECT_EQ(root.attribute("disconnectOnLeave"), QStringLiteral("0"));
    QStringList pages;
    // Walks the direct children in document order, so the comparison below also fixes that the
    // hardware page is written before the homing page.
    for (QDomElement page = root.firstChildElement(); !page.isNull(); page = page.nextSiblingElement())
        pages << page.tagName();
    EXPECT_EQ(pages, QStringList({"HSPulseHWConfForm", "HSPulseHomeForm"}));

    // Opening without "disconnectOnLeave" leaves the box.
    QDomElement bare = document.createElement("highpause_item");
    bare.setAttribute("unit", "MM");
    // The paste had unchecked this box. Checking it first makes an open() that treats the absent
    // attribute as "0" visible.
    second->disconnectOnLeaveBox()->setChecked(true);
    second->open(bare);
    EXPECT_TRUE(second->disconnectOnLeaveBox()->isChecked());
    // The file says "MM" and the form shows "mm", so the stored unit is matched without regard to
    // letter case.
    EXPECT_EQ(second->unitText(), QStringLiteral("mm"));

    QTreeWidgetItem item(QStringList("Axis X"));
    // "Axis X" contains an inner space and is refused, which leaves the remark empty. " Feed " has
    // spaces at its ends only; these are trimmed and the name is accepted.
    first->onModyfiyTreeName(&item);
    EXPECT_TRUE(first->remark().isEmpty());
    item.setText(0, " Feed ");
    first->onModyfiyTreeName(&item);
    EXPECT_EQ(first->remark(), QStringLiteral("Feed"));
    // An accepted name also becomes a controller variable of type AXIS_REF, with the axis's
    // channel as its address. This is the first axis, and its address is "1".
    EXPECT_EQ(plc->lookupVar("Feed", findTypeByName("AXIS_REF"))->address(), QStringLiteral("1"));

    // The block is the group's values of the axis's channel, little-endian, in the group's order.
    menubase *group = frame->cpuModule()->findMenu("Pulse_config");
    QByteArray expected;
    // The second axis uses channel index 1. Joining the parameters in list order gives the layout
    // the form must reproduce, so reordering the group changes the block.
    for (const MenuParameterPtr &parameter : group->data->parameters)
        expected += parameter->channelBytes(1);
    const QByteArray block = second->parameterBytes();
    EXPECT_EQ(block, expected);
    EXPECT_EQ(block.size(), 34);
    float speed = 0;
    const int offset = 34 - 4; // home_speed is the last parameter
    // The value starts at byte 34 - 4 = 30, which is not a multiple of four, so it is copied out
    // instead of being read through a float pointer. The copy keeps the byte order, so the check
    // relies on a little-endian host. The 250 reached this axis through the paste.
    memcpy(&speed, block.constData() + offset, 4);
    EXPECT_EQ(speed, 250.0f);
}

TEST_F(AxisFrame, PrintsItsSummaryAndPages)
{
    HSPulseForm *axis = newAxis();
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->printTitle(), QStringLiteral("Axis configuration - Axis1"));
    const QString body = axis->printBody();
    EXPECT_TRUE(body.startsWith("<p>Name: Axis1, Channel: 1, Unit: hz</p><h3>General</h3>")) << body.toStdString();
    EXPECT_TRUE(body.contains("<h3>Home</h3>"));
    EXPECT_TRUE(body.contains("<h4>Drive</h4>"));

    // The texts are put together at call time: the same form, not rebuilt, prints in Chinese once
    // the language value changes.
    language->value = 1;
    EXPECT_EQ(axis->printTitle(), QStringLiteral("轴配置 - Axis1"));
    EXPECT_TRUE(axis->printBody().startsWith(QStringLiteral("<p>名称: Axis1, 通道: 1, ")));

}

TEST_F(AxisFrame, WithoutPulseGroupHasNoPagesAndSavesItsAttributes)
{
    menubase *group = frame->cpuModule()->findMenu("Pulse_config");
    ASSERT_NE(group, nullptr);
    // The form looks the group up by name while it is constructed. Renaming it for that moment
    // gives a form without pages, and the name is put back directly afterwards.
    group->name = "Renamed";
    HSPulseForm axis(plc, "Axis1", 0);
    group->name = "Pulse_config";
    EXPECT_EQ(axis.hardwarePage(), nullptr);
    EXPECT_TRUE(axis.parameterBytes().isEmpty());
    EXPECT_EQ(axis.unitText(), QString());
    QDomDocument document;
    ASSERT_TRUE(document.setContent(content(&axis)));
    EXPECT_TRUE(document.documentElement().firstChildElement().isNull());
    // Without pages the root still carries its two attributes, so the saved element keeps its
    // usual form.
    EXPECT_EQ(document.documentElement().attributes().count(), 2);
    // With no page there is no state to record, and a commit must leave the stack empty.
    axis.commitChange(false);
    EXPECT_EQ(axis.stack()->count(), 0);
}

TEST_F(AxisFrame, PageBindingFollowsTheCatalogueConventions)
{
    HSPulseForm *axis = newAxis();
    ASSERT_NE(axis, nullptr);
    menubase *group = frame->cpuModule()->findMenu("Pulse_config");
    // A combo box lists its values ascending whatever the catalogue order, and shows the default.
    MenuParameterPtr polarity;
    for (const MenuParameterPtr &parameter : group->data->parameters) {
        if (parameter->name == "cpu_StopMode")
            polarity = parameter;
    }
    ASSERT_TRUE(polarity);
    // The order and the default are altered before bindParameters() reads them. With the values
    // reversed, an ascending list can come only from sorting, and a shown 1 only from the default.
    std::reverse(polarity->allowedValues.begin(), polarity->allowedValues.end());
    polarity->defaultValue = 1;
    QList<QComboBox *> combos;
    HSPulseHWConfForm page(plc, group, nullptr);
    page.bindParameters(&combos);
    EXPECT_EQ(page.cpu_StopMode->itemData(0).toInt(), 0);
    EXPECT_EQ(page.cpu_StopMode->itemData(1).toInt(), 1);
    EXPECT_EQ(HSPluseBaseForm::comboValue(page.cpu_StopMode), 1);
    EXPECT_EQ(page.curve_time->value(), 100);
    EXPECT_EQ(page.curve_time->maximum(), 60000);
    // Binding also gathers combo boxes in the list passed in, and the pulse output must be among
    // them.
    EXPECT_TRUE(combos.contains(page.pulse_out));

    // Bound double spin boxes keep float bit patterns in the channel; other channels stay as they were.
    MenuParameterPtr maximum;
    for (const MenuParameterPtr &parameter : group->data->parameters) {
        if (parameter->name == "max_verlocity")
            maximum = parameter;
    }
    // The page is bound to channel 0, which now holds the bits of 100000 as a float: 0x47C35000,
    // or 1203982336 when read as an integer. Channel 2 still holds the plain integer 100000.
    EXPECT_EQ(maximum->channelValue(0), int(floatBits(100000)));
    EXPECT_EQ(maximum->channelValue(2), 100000);

    // Values written as the shortest text that reads back ('g' with six digits where that does), read back as written.
    page.max_verlocity->setMaximum(1e7);
    page.max_verlocity->setValue(12345.67);
    page.start_velociy->setValue(1000);
    // Index -1 means no choice. Such a box must write no element, and the load further down must
    // then leave it without a choice.
    page.cpu_StopMode->setCurrentIndex(-1);
    QDomDocument document;
    QDomElement element = document.createElement("HSPulseHWConfForm");
    page.saveXml(document, element);
    // Six significant digits would give 12345.7, which does not read back as 12345.67, so a
    // seventh digit is written.
    EXPECT_EQ(element.firstChildElement("max_verlocity").attribute("value"), QStringLiteral("12345.67"));
    EXPECT_TRUE(element.firstChildElement("cpu_StopMode").isNull());
    QStringList order;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    // The children follow a fixed order, checked at its first four names and at its last one.
    EXPECT_EQ(order.mid(0, 4), QStringList({"curve_time", "currve_Type", "max_verlocity", "start_velociy"}));
    EXPECT_EQ(order.last(), QStringLiteral("dir_out"));
    page.max_verlocity->setValue(2500000);
    // Saving into the same element again appends a second set of children and replaces nothing,
    // which is why the next check takes the last "max_verlocity".
    page.saveXml(document, element);
    // Six digits are enough for 2500000, so the 'g' format stays and yields the exponent form.
    EXPECT_EQ(element.lastChildElement("max_verlocity").attribute("value"), QStringLiteral("2.5e+06"));
    page.max_verlocity->setValue(1);
    page.loadXml(element);
    // The element now holds 12345.67 and, after it, 2.5e+06. Loading takes the first of the two,
    // and the 1 set just before proves that the load wrote the box.
    EXPECT_EQ(page.max_verlocity->value(), 12345.67);
    EXPECT_EQ(page.cpu_StopMode->currentIndex(), -1);

    // Start velocity above maximum marks both; equal values do not.
    page.start_velociy->setValue(2000);
    page.max_verlocity->setValue(1000);
    EXPECT_EQ(page.start_velociy->styleSheet(), QStringLiteral("QDoubleSpinBox { color: red; }"));
    EXPECT_EQ(page.max_verlocity->styleSheet(), QStringLiteral("QDoubleSpinBox { color: red; }"));
    // Only the start velocity is edited here, yet the mark on the maximum must go too: a change to
    // one box has to re-evaluate both.
    page.start_velociy->setValue(1000);
    EXPECT_TRUE(page.max_verlocity->styleSheet().isEmpty());
}

TEST_F(AxisFrame, SignalsAndHomingFollowTheirSelectors)
{
    HSPulseForm *axis = newAxis();
    ASSERT_NE(axis, nullptr);
    HSPulseHWConfForm *page = axis->hardwarePage();
    // Value 0 stands for no direction output. The polarity then has nothing to act on and is
    // disabled, and signal entry 1 gets state 0, which the wiring diagram leaves out.
    choose(page->dir_out, 0);
    page->refreshView();
    EXPECT_FALSE(page->dir_Polarity->isEnabled());
    EXPECT_EQ(page->graphicsViewHWConfig->signalEntries[1].state, 0);
    choose(page->dir_out, 3);
    page->refreshView();
    EXPECT_TRUE(page->dir_Polarity->isEnabled());
    // The captions are a fixed prefix plus the text shown in the pin box, so they follow the
    // chosen output.
    EXPECT_EQ(page->graphicsViewHWConfig->signalEntries[1].caption, "Direct:" + page->dir_out->currentText());
    EXPECT_EQ(page->graphicsViewHWConfig->signalEntries[0].caption, "Pulse:" + page->pulse_out->currentText());
    choose(page->currve_Type, 1);
    page->refreshView();
    EXPECT_EQ(page->graphicsViewCurve->displayMode, int(HSPulseGraphicsView::TrapezoidProfile));

    HSPulseHomeForm *home = axis->homingPage();
    // The switch is chosen first, then the level, and then the switch is taken away. The level box
    // is disabled but must keep its value 1, so disabling must not reset it.
    choose(home->home_switch, 2);
    choose(home->near_leval, 1);
    choose(home->home_switch, 0);
    EXPECT_FALSE(home->near_leval->isEnabled());
    EXPECT_EQ(HSPluseBaseForm::comboValue(home->near_leval), 1);
    choose(home->home_mode, 1);
    home->refreshView();
    EXPECT_FALSE(home->graphicsViewHome->picture.isNull());
    // The mode text itself is the file name, comma and space included, so changing a mode's text
    // also changes the picture that is looked up.
    EXPECT_EQ(HSPulseHomeForm::homeModePicture("Switch, reverse"), deviceImagesDir() + "/Switch, reverse.png");
    // A mode text names one picture file and nothing else.
    EXPECT_TRUE(HSPulseHomeForm::homeModePicture("../../etc/passwd").isEmpty());
    EXPECT_TRUE(HSPulseHomeForm::homeModePicture("a/b").isEmpty());

    QDomDocument document;
    QDomElement element = document.createElement("HSPulseHomeForm");
    home->saveXml(document, element);
    QStringList order;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    // This is the order in which the homing values are written.
    EXPECT_EQ(order, QStringList({"home_mode", "home_switch", "near_leval", "near_speed", "home_speed"}));
}

} // namespace
