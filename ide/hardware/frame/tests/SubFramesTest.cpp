/*
 * Tests the axes, counters and interrupt settings below a PLC's hardware frame: their menus and
 * tree nodes, reference variables, pin conflicts, clipboard and deletion. Each test starts from
 * the fixture's fresh frame and drives it through the same menu actions and selectors a user has,
 * then checks the frame's lists, the tree and the PLC's variables. Helpers pick menu entries by
 * text and find tree nodes by the frame they stand for. Modal dialogs block the code that opens
 * them, so an answerer must be in place before the entry is triggered. Item menus act on the node
 * last passed to setMenuItem, so that call comes first.
 */
#include "SpecialFunctionsFixture.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/PulsePortInventory.h>
#include <hardware/tree/HSPulseHomeForm.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <hardware/tree/SpecialFunctions.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/TreeItemData.h>

#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <PrintQt.h>

#include <QSet>
#include <QClipboard>
#include <QComboBox>
#include <QDomDocument>
#include <QRegularExpression>
#include <QMimeData>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using SubFrames = SpecialFunctionsFixture;

TEST_F(SubFrames, HardwareNodeMenuOffersNewEntriesWhileTheLimitsAllow)
{
    // With nothing configured yet, all three adding entries are offered.
    EXPECT_EQ(texts(frame->createHardwareItemMenu()),
              QStringList({"Scan", "Down load config", "Print config", "-", "New high speed pulse output config",
                           "New high speed pulse input config", "-", "New interrupt config"}));
    // Four axes reach the limit of this PLC. The output entry then disappears, and the interrupt
    // entry goes with its separator because the one interrupt frame exists. The counter entry
    // stays, as no counter was added.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(newAxis(), nullptr);
    frame->newInterrupt();
    EXPECT_FALSE(frame->isActNewHighPulseConfigEnable());
    EXPECT_EQ(texts(frame->createHardwareItemMenu()),
              QStringList({"Scan", "Down load config", "Print config", "-", "New high speed pulse input config"}));
    // At the limit the group menu has lost its adding entries, but deleting must still be
    // possible.
    EXPECT_EQ(texts(frame->createPulseGroupMenu()), QStringList({"Batch Delete"}));

    // After deleting Axis2 the next new axis takes its name again.
    HSPulseForm *second = frame->axisFrames().at(1);
    QString error;
    ASSERT_TRUE(frame->removeHighPulseFormSilently(second, &error)) << error.toStdString();
    EXPECT_EQ(newAxis()->name(), QStringLiteral("Axis2"));

    // While monitoring, the item menus offer nothing. The helper returns an empty list for a null
    // menu and for one without entries, so either passes here.
    frame->setMonitor(true);
    EXPECT_TRUE(texts(frame->createHardwareItemMenu()).isEmpty());
    EXPECT_TRUE(texts(frame->createPulseItemMenu()).isEmpty());
    EXPECT_TRUE(texts(frame->createInterruptItemMenu()).isEmpty());
    frame->setMonitor(false);
    // There is at most one interrupt frame, so its menu has no Copy or Paste.
    EXPECT_EQ(texts(frame->createInterruptItemMenu()), QStringList({"Delete", "Print"}));
}

TEST_F(SubFrames, GroupsKeepTheirPlaceSortAsTextAndComeAndGo)
{
    ASSERT_NE(newCounter(), nullptr);
    frame->addHighPulseConfig("Axis2", "");
    frame->addHighPulseConfig("Axis10", "");
    // The counter was added first, yet the output group stands above the input group: the place
    // depends on the kind, not on the order of creation.
    EXPECT_EQ(childTexts(node), QStringList({"High Pulse Output", "High Pulse Input"}));
    // Names sort as text, character by character: "Axis10" comes before "Axis2" because '1' is
    // less than '2'.
    EXPECT_EQ(childTexts(frame->pulseGroupItem), QStringList({"Axis10", "Axis2"}));
    EXPECT_EQ(frame->axisFrames().first()->fullPath(true), QStringLiteral("PLC_0/Hardwareconfig/Axis10"));
    // The path built by the frame must lead back to the same frame, so both directions use the
    // same names.
    EXPECT_EQ(plc->findFrameByFullPath("PLC_0/Hardwareconfig/Axis10"), frame->axisFrames().first());

    for (HSPulseForm *axis : frame->axisFrames())
        ASSERT_TRUE(frame->removeHighPulseFormSilently(axis, nullptr));
    // Removing the last axis also removes the group node and resets the pointer to null. Code that
    // keeps the group item across a deletion would hold a stale pointer.
    EXPECT_EQ(frame->pulseGroupItem, nullptr);
    EXPECT_EQ(childTexts(node), QStringList({"High Pulse Input"}));
    newAxis();
    EXPECT_EQ(childTexts(node), QStringList({"High Pulse Output", "High Pulse Input"}));

    InterruptConfigForm *interrupts = frame->newInterrupt();
    // A second request returns the existing frame instead of making another.
    EXPECT_EQ(frame->newInterrupt(), interrupts);
    EXPECT_EQ(childTexts(node).last(), QStringLiteral("Interrupt configuration"));
    // The frame's name and the text of its node are separate strings, so one cannot be used to
    // look up the other.
    EXPECT_EQ(interrupts->name(), QStringLiteral("Interrupt Conig"));
    frame->removeInterruptFrame();
    EXPECT_EQ(frame->interruptFrame(), nullptr);
    EXPECT_EQ(childTexts(node), QStringList({"High Pulse Output", "High Pulse Input"}));
}

TEST_F(SubFrames, ReferenceVariablesFollowLabelsAndChannels)
{
    // A row gives an axis name and label with the variable name and address expected from them.
    struct Case
    {
        const char *name;
        const char *label;
        const char *variable;
        const char *address;
    };
    // The label names the variable if it can serve as an identifier: "Feed" does, while "3Feed"
    // starts with a digit, so the variable falls back to "Axis2". The address comes from the
    // number in the axis name, not from the label. "AxisX" has no number and gets AXIS_NONE.
    const Case cases[] = {{"Axis1", "Feed", "Feed", "1"}, {"Axis2", "3Feed", "Axis2", "2"}, {"AxisX", "", "AxisX", "AXIS_NONE"}};
    const PLC_DataType axisRef = findTypeByName("AXIS_REF");
    for (const Case &c : cases) {
        HSPulseForm *axis = frame->addHighPulseConfig(c.name, c.label);
        const PLC_VAR_PTR var = plc->lookupVar(c.variable, axisRef);
        ASSERT_TRUE(var) << c.name;
        EXPECT_EQ(var->address(), QString(c.address)) << c.name;
        EXPECT_EQ(var->kind(), PLC_VarKind::Constant);
        if (QString(c.name) == "AxisX") {
            // Without a channel number the index is -1, so callers must test it before they use it
            // to address a channel.
            EXPECT_EQ(axis->axisIndex(), -1);
        }
    }
    // The channel number also appears in the variable's comment: "Axis1" gives channel 1.
    EXPECT_EQ(plc->lookupVar("Feed", axisRef)->comment(),
              QStringLiteral("Firmware high-speed pulse output axis channel 1 reference; motion control, servo stepper pulse output"));

    HSCForm *counter = frame->addHSConfig("HscY", "");
    // Counters follow the same rule: "HscY" has no number, so it has index -1 and the address
    // HSC_NONE.
    EXPECT_EQ(counter->channelIndex(), -1);
    EXPECT_EQ(plc->lookupVar("HscY", findTypeByName("HSC_REF"))->address(), QStringLiteral("HSC_NONE"));
    // This is the second counter on the frame, and its channel 2 agrees with the number in its
    // name.
    frame->addHSConfig("Hsc2", "");
    EXPECT_EQ(plc->lookupVar("Hsc2", findTypeByName("HSC_REF"))->comment(),
              QStringLiteral("Firmware high-speed counter (HSC) channel 2 reference; encoder pulse input, counter input"));
}

// A removal the PLC refuses leaves the axis and its settings as they were.
TEST_F(SubFrames, ReferencedAxisOrCounterRefusesRemovalAndKeepsItsValues)
{
    HSPulseForm *axis = newAxis();
    HSCForm *counter = newCounter();
    ASSERT_TRUE(axis && counter);
    choose(axis->hardwarePage()->pulse_out, 3);
    menubase *pulses = frame->cpuModule()->findMenu("Pulse_config");
    const MenuParameterPtr pulseOut = pulses->data->parameters.first();
    // The parameter is taken by position, so its name is checked before the values below are
    // trusted to mean pulse_out.
    ASSERT_EQ(pulseOut->name, QStringLiteral("pulse_out"));
    // Channel 0 belongs to Axis1. The choice in the selector has already reached the module's
    // data, which is what a refused removal must leave alone.
    EXPECT_EQ(pulseOut->channelValue(0), 3);

    // A reference from a program is what blocks removal. It is entered on the variable directly,
    // so no program has to be written and compiled.
    plc->lookupVar("Axis1", findTypeByName("AXIS_REF"))->addReference("PLC_0/Main", "1");
    plc->lookupVar("Hsc1", findTypeByName("HSC_REF"))->addReference("PLC_0/Main", "2");
    QString error;
    EXPECT_FALSE(frame->removeHighPulseFormSilently(axis, &error));
    EXPECT_EQ(error, QStringLiteral("Deletion failed : the axis is still being referenced"));
    // A removal that cleared the channel before asking the PLC would fail here, even though the
    // axis itself is still listed.
    EXPECT_EQ(pulseOut->channelValue(0), 3);
    EXPECT_EQ(frame->axisFrames().size(), 1);
    EXPECT_FALSE(frame->removeHscFormSilently(counter, &error));
    EXPECT_EQ(error, QStringLiteral("Deletion failed : the hsc is still being referenced"));
    EXPECT_EQ(frame->counterFrames().size(), 1);

    // A null form is refused with a message of its own instead of being dereferenced.
    EXPECT_FALSE(frame->removeHighPulseFormSilently(nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("Axis form not found"));
    EXPECT_FALSE(frame->removeHscFormSilently(nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("HSC form not found"));
}

TEST_F(SubFrames, PinUsageMarksEveryDoubleUseRed)
{
    EXPECT_TRUE(frame->checkPinUsage().isEmpty());
    HSPulseForm *a = newAxis();
    HSPulseForm *b = newAxis();
    HSPulseForm *c = newAxis();
    HSCForm *counter = newCounter();
    ASSERT_TRUE(a && b && c && counter);
    // The check marks a box through its style sheet, so the exact text is compared. Changing the
    // colour rule means changing it here too.
    const auto red = [](QComboBox *box) { return box->styleSheet() == QLatin1String("QComboBox {color: red}"); };
    // New axes start on free pins, so the outputs are set to 0 to give a known start. Three axes
    // sharing 0 raise no warning: 0 does not count as a pin in use.
    for (HSPulseForm *axis : {a, b, c}) {
        choose(axis->hardwarePage()->pulse_out, 0);
        choose(axis->hardwarePage()->dir_out, 0);
        choose(axis->hardwarePage()->output_Enable, 0);
    }
    // The counter's clock inputs stand on the input list: an output of the same number is no conflict.
    choose(a->hardwarePage()->output_Enable, 1);
    EXPECT_TRUE(frame->checkPinUsage().isEmpty());

    choose(a->hardwarePage()->pulse_out, 2);
    choose(b->hardwarePage()->pulse_out, 2);
    QMap<Framebase *, QStringList> warnings = frame->checkPinUsage();
    // The warning names the parameter in words, "pulse out", and shows the pin as the selector
    // displays it, not the stored value 2.
    const QString text = QStringLiteral("Warning: parameter 'pulse out' value '%1' is conflict").arg(a->hardwarePage()->pulse_out->currentText());
    EXPECT_EQ(warnings.value(a), QStringList({text}));
    EXPECT_EQ(warnings.value(b), QStringList({text}));
    EXPECT_TRUE(red(a->hardwarePage()->pulse_out) && red(b->hardwarePage()->pulse_out));
    // A free selector is not red, but its list shows the taken entry in red.
    QComboBox *free = c->hardwarePage()->pulse_out;
    EXPECT_FALSE(red(free));
    // The list marks pin 2 because other axes hold it. Entry 0 stays black although it may be
    // chosen in several boxes.
    EXPECT_EQ(free->itemData(free->findData(2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(free->itemData(free->findData(0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));

    choose(c->hardwarePage()->pulse_out, 2);
    warnings = frame->checkPinUsage();
    // Each later user of a pin is matched against the first one. With a, b and c on pin 2 the
    // pairs are a-b and a-c, so a gets two warnings while b and c get one each.
    EXPECT_EQ(warnings.value(a).size(), 2);
    EXPECT_EQ(warnings.value(b).size(), 1);
    EXPECT_EQ(warnings.value(c).size(), 1);
    EXPECT_TRUE(red(c->hardwarePage()->pulse_out));

    // Both other axes let go of pin 2, and a keeps it. The next check must also take the red off
    // a, though a itself did not change.
    for (HSPulseForm *axis : {b, c})
        choose(axis->hardwarePage()->pulse_out, 0);
    EXPECT_TRUE(frame->checkPinUsage().isEmpty());
    EXPECT_FALSE(red(a->hardwarePage()->pulse_out));

    // Two counters on the same inputs: each warning names the parameter.
    HSCForm *second = newCounter();
    ASSERT_NE(second, nullptr);
    // The second counter started on free inputs, so it is moved onto those of the first by copying
    // the values selected there.
    choose(second->page()->clock_generator_input, counter->page()->clock_generator_input->currentData().toInt());
    choose(second->page()->direction_input, counter->page()->direction_input->currentData().toInt());
    warnings = frame->checkPinUsage();
    // The order matters as well: the clock generator comes before the direction input in each
    // counter's list.
    const QStringList both{"Warning: parameter 'clock generator input' value 'X0' is conflict",
                           "Warning: parameter 'direction input' value 'X1' is conflict"};
    EXPECT_EQ(warnings.value(counter), both);
    EXPECT_EQ(warnings.value(second), both);
}

// Each pin selector as the check reads it: field, selection, pin, its name and the parameter a warning names.
QStringList pinTexts(const std::vector<PinUser> &users)
{
    // One line per selector makes a mismatch readable and lets the comparison cover order as well
    // as content. In "Hsc2 clock_b 1 5 X4 'clock b'" the 1 means chosen, 5 is the pin value and X4
    // its name.
    QStringList lines;
    for (const PinUser &user : users) {
        for (const PinSelector &selector : user.selectors)
            lines << QStringLiteral("%1 %2 %3 %4 %5 '%6'")
                         .arg(user.name, selector.field)
                         .arg(selector.chosen)
                         .arg(selector.pin)
                         .arg(selector.pinName, selector.parameter);
    }
    return lines;
}

// The selectors the frame checks are those its saved element reads back with the CPU's catalogue entry: the
// pages' binding order, their tips, a counter in each phase with its second clock, pins chosen by the user.
TEST_F(SubFrames, ThePinsTheFrameChecksAreThoseItsSavedElementHolds)
{
    HSPulseForm *a = newAxis();
    HSPulseForm *b = newAxis();
    HSCForm *one = newCounter();
    HSCForm *two = newCounter();
    ASSERT_TRUE(a && b && one && two);
    // Conflicts are set up on purpose, both on the same output and between one axis's home switch
    // and the other's left limit: reading the pins must not depend on the configuration being free
    // of them.
    choose(a->hardwarePage()->pulse_out, 2);
    choose(b->hardwarePage()->pulse_out, 2);
    choose(b->homingPage()->home_switch, 3);
    choose(a->hardwarePage()->hw_left_limit, 3);
    // In this phase the counter works with clocks A and B, so the set of selectors for Hsc2
    // differs from that of Hsc1.
    choose(two->page()->operating_phase, 1);
    // Clock B is not chosen by the test. It follows clock A: value 4 here leads to value 5 for
    // clock B, which is the input X4 expected below.
    choose(two->page()->clock_a, 4);
    choose(one->page()->trigger_input, 5);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("workspace_frame"));
    // From here the saved route uses the XML element and the catalogue and no widget, so it shows
    // what can be read from a project without its forms.
    frame->save(&document, &element);
    HardwareCatalogUtil::CatalogProblem problem = HardwareCatalogUtil::CatalogProblem::None;
    const HardwareCatalogUtil::CatalogDocument catalog = HardwareCatalogUtil::catalogDocument(plc->family, &problem);
    const HardwarePinCatalogue pins =
        hardwarePinCatalogue(HardwareCatalogUtil::catalogModule(catalog, plc->type), catalog.valueList);
    const std::vector<PinUser> saved = readPinUsers(element.firstChildElement(QStringLiteral("hardware")), pins);
    // The live frame is the yardstick. The saved element and the build settings must both give the
    // same lines in the same order.
    const QStringList shown = pinTexts(frame->pinUsers());
    EXPECT_EQ(pinTexts(saved), shown);
    EXPECT_EQ(pinTexts(frame->buildSettings().pinUsers), shown);
    // Every field of each kind is there, each once.
    EXPECT_EQ(shown.filter(QRegularExpression("^Axis1 ")).size(), 7) << shown.join('\n').toStdString();
    EXPECT_EQ(shown.filter(QRegularExpression("^Hsc1 ")).size(), 3) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("Hsc2 clock_b 1 5 X4 'clock b'")) << shown.join('\n').toStdString();
    // The pin name comes from the selector's display text, so the test does not depend on what the
    // catalogue calls that output.
    EXPECT_TRUE(shown.contains("Axis1 pulse_out 1 2 " + a->hardwarePage()->pulse_out->currentText() + " 'pulse out'"))
        << shown.join('\n').toStdString();
}

// New axes and counters start on pins no other one uses: the rack shows no conflict.
TEST_F(SubFrames, NewAxesAndCountersTakeFreePins)
{
    // Every axis the PLC can drive gets a pulse output of its own: a moved direction output takes none of them.
    QSet<int> pulseOutputs;
    for (int i = 0; i < 4; ++i) {
        HSPulseForm *axis = newAxis();
        ASSERT_TRUE(axis) << i;
        // A set drops duplicates, so four axes leave four entries only if each has a different
        // pulse output.
        pulseOutputs.insert(axis->hardwarePage()->pulse_out->currentData().toInt());
    }
    EXPECT_EQ(pulseOutputs.size(), 4);
    HSCForm *one = newCounter();
    HSCForm *two = newCounter();
    ASSERT_TRUE(one && two);
    // The clock inputs are compared directly as well, so a failure shows which values met.
    EXPECT_NE(one->page()->clock_generator_input->currentData(), two->page()->clock_generator_input->currentData());
    EXPECT_EQ(frame->checkPinUsage(), (QMap<Framebase *, QStringList>()));
}

TEST_F(SubFrames, PortInventoryCountsSelectorsAndEveryRoleValue)
{
    // The inventory accepts a missing frame and reports nothing in use, the same as for a frame
    // without axes.
    EXPECT_EQ(existingAxisCount(nullptr), 0);
    EXPECT_TRUE(pulsePortsInUse(nullptr).isEmpty());
    EXPECT_EQ(existingAxisCount(frame), 0);
    EXPECT_TRUE(pulsePortsInUse(frame).isEmpty());
    HSPulseForm *axis = newAxis();
    HSCForm *counter = newCounter();
    ASSERT_TRUE(axis && counter);
    EXPECT_EQ(existingAxisCount(frame), 1);
    EXPECT_EQ(existingCounterCount(frame), 1);
    choose(axis->hardwarePage()->pulse_out, 2);
    // With direction and enable at 0, the pulse output is the one output port this axis uses.
    choose(axis->hardwarePage()->dir_out, 0);
    choose(axis->hardwarePage()->output_Enable, 0);
    // The clock generator input counts although the counter now counts on A and B.
    choose(counter->page()->clock_generator_input, 6);
    choose(counter->page()->operating_phase, 1);
    // Value 3 is the input X2, and clock B follows on the next one, X3. Both must be reported.
    choose(counter->page()->clock_a, 3);
    const QSet<QString> ports = pulsePortsInUse(frame);
    // Port names are kept in upper case, so the display text is converted before the lookup.
    EXPECT_TRUE(ports.contains(axis->hardwarePage()->pulse_out->currentText().toUpper()));
    EXPECT_TRUE(ports.contains("X5")) << QStringList(ports.values()).join(",").toStdString();
    EXPECT_TRUE(ports.contains("X2") && ports.contains("X3"));
}

// Answers the removal questions through their widgets: the Batch Delete
// dialog with what the case does to it, each message box with the next
// button of the list, noting the box's default button.
class RemovalAnswers
{
public:
    // If no handler is set, the Batch Delete dialog is rejected, so it cannot leave the test
    // waiting.
    std::function<void(QDialog *)> dialog;
    // Used up from the front, one per message box. The list is not reset by start, so set it
    // before each run that opens one.
    QList<QDialogButtonBox::StandardButton> buttons;
    QStringList defaults;
    QStringList tooltips;
    std::unique_ptr<ModalAnswerer> answerer;

    // Makes a new answerer for each run, so the texts and the dialog count cover that run alone.
    // Results stay readable until the next start.
    void start()
    {
        defaults.clear();
        // The callback captures this object, so it must stay alive and in place while the answerer
        // exists.
        answerer = std::make_unique<ModalAnswerer>([this](QWidget *modal) {
            // Message boxes are recognised first; any other dialog is treated as the Batch Delete
            // dialog.
            if (auto *box = qobject_cast<ModernMessageBox *>(modal)) {
                for (QPushButton *button : box->findChildren<QPushButton *>()) {
                    // Mnemonic markers are removed, so "&Yes" is recorded as "Yes".
                    if (button->isDefault())
                        defaults << button->text().remove('&');
                }
                // An unexpected extra box gets Cancel, so it closes and shows up in the recorded
                // texts instead of blocking the run.
                const QDialogButtonBox::StandardButton next = buttons.isEmpty() ? QDialogButtonBox::Cancel : buttons.takeFirst();
                answerWith(next)(modal);
            } else if (auto *batch = qobject_cast<QDialog *>(modal)) {
                // Tooltips are read before the handler runs, as the handler closes the dialog and
                // the list goes with it.
                tooltips.clear();
                auto *list = batch->findChild<QListWidget *>();
                for (int i = 0; list && i < list->count(); ++i)
                    tooltips << list->item(i)->toolTip();
                // Saves a picture when the environment names a folder; the checks do not depend on
                // it.
                if (const char *folder = getenv("QUORVANTIS_SCREENSHOTS"))
                    batch->grab().save(QString::fromLocal8Bit(folder) + "/batch-delete.png");
                if (dialog)
                    dialog(batch);
                else
                    batch->reject();
            }
        });
    }
    // "title|text" of each message box of the last run.
    QStringList texts() const { return answerer ? answerer->texts : QStringList(); }
    int modals() const { return answerer ? answerer->dialogs : 0; }
};

// Picks the entry by its exact text and then deletes the menu, so each call needs a new one. A
// failed assertion leaves this function but not the calling test, which goes on to its own checks.
void trigger(QMenu *menu, const QString &text)
{
    ASSERT_NE(menu, nullptr);
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << text.toStdString();
    // Returns after the connected handler has run, including any dialog it waits for, so callers
    // can check the outcome straight away.
    chosen->trigger();
    delete menu;
}

QPushButton *buttonOf(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // Compares without the mnemonic marker, so tests can use the text the user reads.
        if (button->text().remove('&') == text)
            return button;
    }
    return nullptr;
}

// Finds the node by the frame stored in its data rather than by its text, which a label can
// change. A null group, as after the last deletion, gives null.
QTreeWidgetItem *itemOf(QTreeWidgetItem *group, Framebase *subFrame)
{
    for (int i = 0; group && i < group->childCount(); ++i) {
        if (treeItemData *data = ProjectTree::itemData(group->child(i)); data && data->frame == subFrame)
            return group->child(i);
    }
    return nullptr;
}

QStringList axisNames(Hardwareconfig *frame)
{
    QStringList names;
    for (HSPulseForm *axis : frame->axisFrames())
        names << axis->name();
    return names;
}

TEST_F(SubFrames, BatchDeleteAsksOnceForTheCheckedAxesAndGathersTheRefusals)
{
    frame->addHighPulseConfig("Axis1", "");
    frame->addHighPulseConfig("Axis2", "Feed");
    frame->addHighPulseConfig("Axis3", "");
    // Axis3 is in use, so a batch that includes it can succeed in part only.
    plc->lookupVar("Axis3", findTypeByName("AXIS_REF"))->addReference("PLC_0/Main", "1");
    const QStringList all{"Axis1", "Axis2", "Axis3"};
    RemovalAnswers answers;
    const auto batchDelete = [&] {
        answers.start();
        trigger(frame->createPulseGroupMenu(), "Batch Delete");
    };
    // Returns a handler that runs later, when the dialog opens, so the rows and the button are
    // captured by value.
    const auto checkAndPress = [&](QList<int> rows, QDialogButtonBox::StandardButton press) {
        return [rows, press](QDialog *dialog) {
            // Select All and Deselect All act on every entry before the choice.
            buttonOf(dialog, "Select All")->click();
            auto *list = dialog->findChild<QListWidget *>();
            for (int i = 0; i < list->count(); ++i)
                EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
            buttonOf(dialog, "Deselect All")->click();
            // Rows follow the order of the axes: {0, 2} checks Axis1 and Axis3.
            for (int row : rows)
                list->item(row)->setCheckState(Qt::Checked);
            answerWith(press)(dialog);
        };
    };

    // Cancel, or OK with nothing checked, asks nothing more.
    for (QDialogButtonBox::StandardButton press : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        answers.dialog = checkAndPress({}, press);
        batchDelete();
        // One modal means that the dialog itself was shown and no question followed.
        EXPECT_EQ(answers.modals(), 1) << press;
        EXPECT_EQ(axisNames(frame), all);
    }
    // An axis without a label shows its bare path; one with a label gets a second line for it and
    // a "Path:" in front.
    EXPECT_EQ(answers.tooltips, QStringList({"PLC_0/Hardwareconfig/Axis1", "Path: PLC_0/Hardwareconfig/Axis2\nDescription: Feed",
                                             "PLC_0/Hardwareconfig/Axis3"}));

    // No to the count keeps everything; Yes removes what may go and names the rest.
    answers.dialog = checkAndPress({0, 2}, QDialogButtonBox::Ok);
    answers.buttons = {QDialogButtonBox::No};
    batchDelete();
    EXPECT_EQ(answers.texts(), QStringList({"Batch Delete|Do you really want to delete 2 selected items?"}));
    // Yes is the default here, after the user has checked each entry. Deleting a single item
    // defaults to No instead.
    EXPECT_EQ(answers.defaults, QStringList({"Yes"}));
    EXPECT_EQ(axisNames(frame), all);

    answers.dialog = checkAndPress({0, 2}, QDialogButtonBox::Ok);
    // Yes answers the question and Ok closes the report about Axis3. The order must match that of
    // the boxes.
    answers.buttons = {QDialogButtonBox::Yes, QDialogButtonBox::Ok};
    batchDelete();
    EXPECT_EQ(answers.texts(), QStringList({"Batch Delete|Do you really want to delete 2 selected items?",
                                            "Information|Some axes could not be deleted:\nPLC_0/Hardwareconfig/Axis3: "
                                            "Deletion failed : the axis is still being referenced"}));
    // Axis1 went although Axis3 was refused, so a refusal does not stop the batch. Axis2 was not
    // checked.
    EXPECT_EQ(axisNames(frame), QStringList({"Axis2", "Axis3"}));
}

// A deletion asked from the tree while the frame is not on screen: the question stands over the window in use.
TEST_F(SubFrames, ItemDeleteQuestionStandsOverTheWindowInUse)
{
    HSPulseForm *axis = frame->addHighPulseConfig("Axis1", "");
    ASSERT_NE(axis, nullptr);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    // The question looks for the active window, so the test must wait until the window system has
    // really activated this one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_FALSE(frame->isVisible());
    QWidget *parent = nullptr;
    // Notes the parent while the box still exists, then closes it. Closing counts as a refusal,
    // which the last check confirms.
    ModalAnswerer answerer([&parent](QWidget *modal) {
        parent = modal->parentWidget();
        modal->close();
    });
    frame->setMenuItem(itemOf(frame->pulseGroupItem, axis));
    trigger(frame->createPulseItemMenu(), "Delete");
    EXPECT_EQ(parent, &window);
    EXPECT_EQ(frame->axisFrames().size(), 1);
}

TEST_F(SubFrames, ItemDeletesAskFirstWithNoAsTheDefault)
{
    HSPulseForm *kept = frame->addHighPulseConfig("Axis1", "");
    HSPulseForm *referenced = frame->addHighPulseConfig("Axis2", "");
    HSCForm *counter = newCounter();
    InterruptConfigForm *interrupts = frame->newInterrupt();
    ASSERT_TRUE(kept && referenced && counter && interrupts);
    plc->lookupVar("Axis2", findTypeByName("AXIS_REF"))->addReference("PLC_0/Main", "1");
    const QString ask = "Confirm deletion|Are you sure you want to delete?";
    RemovalAnswers answers;
    // Takes the menu builder as a member pointer, so axes, counters and interrupts share the same
    // steps: set the node, queue the answers, start the answerer, then trigger Delete.
    const auto deleteItem = [&](QTreeWidgetItem *item, QMenu *(Hardwareconfig::*menu)(), QList<QDialogButtonBox::StandardButton> buttons) {
        frame->setMenuItem(item);
        answers.buttons = buttons;
        answers.start();
        trigger((frame->*menu)(), "Delete");
    };

    // Escape (the box's rejection) and No both keep the axis.
    for (QDialogButtonBox::StandardButton button : {QDialogButtonBox::Cancel, QDialogButtonBox::No}) {
        // The node is looked up again for each run instead of being kept, since the tree may
        // replace its items.
        deleteItem(itemOf(frame->pulseGroupItem, kept), &Hardwareconfig::createPulseItemMenu, {button});
        EXPECT_EQ(answers.texts(), QStringList({ask}));
        EXPECT_EQ(answers.defaults, QStringList({"No"}));
        EXPECT_EQ(axisNames(frame), QStringList({"Axis1", "Axis2"}));
    }
    // The question comes first even for an axis that cannot go; the refusal appears only after
    // Yes, so two answers are queued.
    deleteItem(itemOf(frame->pulseGroupItem, referenced), &Hardwareconfig::createPulseItemMenu,
               {QDialogButtonBox::Yes, QDialogButtonBox::Ok});
    EXPECT_EQ(answers.texts(), QStringList({ask, "Information|Deletion failed : the axis is still being referenced"}));
    EXPECT_EQ(axisNames(frame), QStringList({"Axis1", "Axis2"}));
    deleteItem(itemOf(frame->pulseGroupItem, kept), &Hardwareconfig::createPulseItemMenu, {QDialogButtonBox::Yes});
    EXPECT_EQ(answers.texts(), QStringList({ask}));
    // The axis nobody refers to is removed after the one question, with no report afterwards.
    EXPECT_EQ(axisNames(frame), QStringList({"Axis2"}));

    deleteItem(itemOf(frame->counterGroupItem, counter), &Hardwareconfig::createCounterItemMenu, {QDialogButtonBox::No});
    EXPECT_EQ(frame->counterFrames().size(), 1);
    deleteItem(itemOf(frame->counterGroupItem, counter), &Hardwareconfig::createCounterItemMenu, {QDialogButtonBox::Yes});
    EXPECT_TRUE(frame->counterFrames().isEmpty());

    // The single interrupt frame needs no node to identify it, so null is enough for its menu.
    deleteItem(nullptr, &Hardwareconfig::createInterruptItemMenu, {QDialogButtonBox::No});
    EXPECT_EQ(answers.texts(), QStringList({ask}));
    EXPECT_EQ(answers.defaults, QStringList({"No"}));
    EXPECT_EQ(frame->interruptFrame(), interrupts);
    deleteItem(nullptr, &Hardwareconfig::createInterruptItemMenu, {QDialogButtonBox::Yes});
    EXPECT_EQ(frame->interruptFrame(), nullptr);
    // The nodes used above may be gone, so the frame is left without a menu item.
    frame->setMenuItem(nullptr);
}

// A copy from the project tree's menu enables the Paste button of every form of its kind, and that button takes
// the copy's settings.
TEST_F(SubFrames, ACopyFromTheTreeEnablesThePasteOfEveryFormOfItsKind)
{
    HSPulseForm *first = newAxis();
    HSPulseForm *second = newAxis();
    HSCForm *counter = newCounter();
    ASSERT_TRUE(first && second && counter);
    first->unitBox()->setCurrentText("mm");
    first->commitChange(false);
    // The clipboard is shared with the other tests in the process, so a leftover copy could enable
    // the buttons too early.
    QApplication::clipboard()->clear();
    for (QPushButton *paste : {first->pasteButton(), second->pasteButton(), counter->pasteButton()})
        EXPECT_FALSE(paste->isEnabled()) << "nothing copied yet";
    frame->setMenuItem(itemOf(frame->pulseGroupItem, first));
    trigger(frame->createPulseItemMenu(), "Copy");
    EXPECT_TRUE(first->pasteButton()->isEnabled());
    EXPECT_TRUE(second->pasteButton()->isEnabled()) << "another axis's form";
    EXPECT_FALSE(counter->pasteButton()->isEnabled()) << "a counter takes no axis";
    // A real click is used because a disabled button ignores it. The "mm" then proves both that
    // the button was enabled and that it took the copied settings.
    QTest::mouseClick(second->pasteButton(), Qt::LeftButton);
    EXPECT_EQ(second->unitText(), QStringLiteral("mm"));
    frame->setMenuItem(itemOf(frame->counterGroupItem, counter));
    trigger(frame->createCounterItemMenu(), "Copy");
    EXPECT_TRUE(counter->pasteButton()->isEnabled());
    // The counter copy replaced the axis on the clipboard, so the axis forms must disable their
    // buttons again, not just enable them once.
    EXPECT_FALSE(first->pasteButton()->isEnabled()) << "the clipboard holds a counter now";
    frame->setMenuItem(nullptr);
}

// The entries of the axis and counter nodes and of their groups, triggered as the user picks them.
TEST_F(SubFrames, NodeEntriesCopyPastePrintAndAddFrames)
{
    HSPulseForm *axis = newAxis();
    HSCForm *counter = newCounter();
    ASSERT_TRUE(axis && counter);
    axis->unitBox()->setCurrentText("mm");
    axis->commitChange(false);
    QApplication::clipboard()->clear();

    // Member pointers let one loop cover both kinds. The group item is read through the frame at
    // each use, so a node that is replaced along the way does not leave a stale pointer.
    const struct
    {
        Framebase *frame;
        QTreeWidgetItem *Hardwareconfig::*group;
        QMenu *(Hardwareconfig::*itemMenu)();
        QMenu *(Hardwareconfig::*groupMenu)();
        const char *mime;
        QString printTitle;
        QStringList groupEntries; // with the copy on the clipboard
    } cases[] = {
        {axis, &Hardwareconfig::pulseGroupItem, &Hardwareconfig::createPulseItemMenu, &Hardwareconfig::createPulseGroupMenu,
         "HSPulseForm", axis->printTitle(), {"New high speed pulse output config", "Paste", "-", "Batch Delete"}},
        {counter, &Hardwareconfig::counterGroupItem, &Hardwareconfig::createCounterItemMenu,
         &Hardwareconfig::createCounterGroupMenu, "HSCForm", counter->printTitle(),
         {"New high speed pulse input config", "Paste"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mime);
        frame->setMenuItem(itemOf(frame->*c.group, c.frame));
        EXPECT_FALSE(texts((frame->*c.itemMenu)()).contains("Paste")) << "nothing copied yet";
        trigger((frame->*c.itemMenu)(), "Copy");
        // Each kind has its own clipboard format, which is how Paste can tell an axis from a
        // counter.
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(c.mime));
        EXPECT_EQ(texts((frame->*c.itemMenu)()).mid(0, 4), QStringList({"Delete", "Print", "Copy", "Paste"}));
        EXPECT_EQ(texts((frame->*c.groupMenu)()), c.groupEntries);

        QString previewed;
        {
            // The answerer lives in its own block, so it stops handling dialogs before the next
            // menu entries are triggered.
            ModalAnswerer preview([&previewed](QWidget *modal) {
                previewed = modal->windowTitle();
                modal->close();
            });
            trigger((frame->*c.itemMenu)(), "Print");
        }
        EXPECT_EQ(previewed, c.printTitle);

        // Paste from the node's menu, then from the group's menu, then new default ones up to the limit;
        // at the limit the adding entries are gone.
        const int limit = frame->cpuModule()->findMenu(c.frame == axis ? "Pulse_config" : "pulsecount_config")->data->channelCount;
        ASSERT_GE(limit, 2);
        trigger((frame->*c.itemMenu)(), "Paste");
        // With a limit of 2 the first paste has already filled the group and the entry is gone, so
        // the second paste is skipped.
        if (limit > 2)
            trigger((frame->*c.groupMenu)(), "Paste");
        // With a limit of 4 there are now the original and two copies, so one default axis is
        // added to fill the group.
        while (childTexts(frame->*c.group).size() < limit)
            trigger((frame->*c.groupMenu)(), c.groupEntries.first());
        EXPECT_EQ(childTexts(frame->*c.group).size(), limit);
        EXPECT_FALSE(texts((frame->*c.itemMenu)()).contains("Paste"));
        // At the limit axes keep Batch Delete, while the counter group has no entry left at all.
        EXPECT_EQ(texts((frame->*c.groupMenu)()), c.frame == axis ? QStringList({"Batch Delete"}) : QStringList());
    }
    QStringList units;
    for (HSPulseForm *each : frame->axisFrames())
        units << each->name() + ":" + each->unitText();
    // The two pasted axes took "mm" from Axis1; the last one was made new and shows the default
    // unit "hz".
    EXPECT_EQ(units, QStringList({"Axis1:mm", "Axis2:mm", "Axis3:mm", "Axis4:hz"}));
    // The pasted copies kept the free pins they took: no pin is used twice, nothing warns of a conflict.
    for (const auto &found : frame->checkPinUsage())
        EXPECT_EQ(found, QStringList()) << found.join('\n').toStdString();

    ASSERT_NE(frame->newInterrupt(), nullptr);
    QString previewed;
    {
        ModalAnswerer preview([&previewed](QWidget *modal) {
            previewed = modal->windowTitle();
            modal->close();
        });
        trigger(frame->createInterruptItemMenu(), "Print");
    }
    EXPECT_EQ(previewed, QStringLiteral("Interrupt configuration"));
    frame->setMenuItem(nullptr);
}

// Every rebuild of the project tree (a label, a new block, Show Label) replaces the
// hardware node; the axis, counter and interrupt nodes come back under the new one.
TEST_F(SubFrames, ProjectTreeRebuildsKeepTheSubFrameNodes)
{
    ProjectTree projectTree(project.get());
    HSPulseForm *axis = newAxis();
    ASSERT_NE(axis, nullptr);
    ASSERT_NE(newCounter(), nullptr);
    ASSERT_NE(frame->newInterrupt(), nullptr);
    // The first rebuild moves the nodes from the fixture's tree to the project tree. The second
    // replaces nodes the project tree made itself, which is the case users meet again and again.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        SCOPED_TRACE(rebuild);
        projectTree.rebuild();
        ASSERT_NE(frame->hardwareItem, nullptr);
        // The frame must point at the new node. Keeping the old one would leave it with an item
        // that is no longer in the visible tree.
        EXPECT_EQ(frame->hardwareItem->treeWidget(), &projectTree);
        EXPECT_EQ(childTexts(frame->hardwareItem),
                  QStringList({"High Pulse Output", "High Pulse Input", "Interrupt configuration"}));
        EXPECT_EQ(childTexts(frame->pulseGroupItem), QStringList({"Axis1"}));
        EXPECT_EQ(childTexts(frame->counterGroupItem), QStringList({"Hsc1"}));
        // The text alone is not enough: the new node must also carry the axis in its data, or its
        // menu could not find the frame.
        EXPECT_NE(itemOf(frame->pulseGroupItem, axis), nullptr);
    }
    if (const char *folder = getenv("QUORVANTIS_SCREENSHOTS")) {
        projectTree.resize(320, 420);
        projectTree.expandAll();
        projectTree.show();
        QApplication::processEvents();
        projectTree.grab().save(QString::fromLocal8Bit(folder) + "/project-tree-hardware-rebuilt.png");
    }
}

// The label entries of the axis and counter nodes work on the project tree the user sees.
TEST_F(SubFrames, LabelEntriesOfTheAxisAndCounterNodesEditTheirRemarks)
{
    Global_Param &params = Global::instance()->params;
    // The parameters are global, so the path and the value are remembered and the path moved to a
    // temporary file before anything is changed.
    const QString savedPath = params.filePath();
    const QVariant savedRemark = params.value(QStringLiteral("NAME_REMARK"));
    params.setFilePath(temp.filePath("global_params.xml"));
    ASSERT_TRUE(params.setValue(QStringLiteral("NAME_REMARK"), true).ok());
    // Stands in for the main window and hands out the local tree, so the label entries find the
    // tree on which the test works.
    struct TreeHost : RecordingHost
    {
        QTreeWidget *deviceTree() const override { return tree; }
        QTreeWidget *tree = nullptr;
    } host;
    QWidget *savedWindow = project->mainWindow;
    project->mainWindow = &host;
    {
        // The tree lives in this inner block, so it is destroyed while the host is still the
        // project's window.
        ProjectTree projectTree(project.get());
        host.tree = &projectTree;
        projectTree.show();
        Framebase *axis = newAxis();
        Framebase *counter = newCounter();
        ASSERT_TRUE(axis && counter);
        axis->setRemark(QStringLiteral("Feed"));
        counter->setRemark(QStringLiteral("Encoder"));
        const struct
        {
            Framebase *frame;
            QTreeWidgetItem *Hardwareconfig::*group;
            QMenu *(Hardwareconfig::*menu)();
            const char *typed;
        } cases[] = {{axis, &Hardwareconfig::pulseGroupItem, &Hardwareconfig::createPulseItemMenu, "Spindle"},
                     {counter, &Hardwareconfig::counterGroupItem, &Hardwareconfig::createCounterItemMenu, "Wheel"}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            QApplication::processEvents(); // the rebuild the last label queued
            const QString before = c.frame->remark();
            // Looked up after the events have run, because a rebuild replaces the items and an
            // earlier pointer would be stale.
            QTreeWidgetItem *item = itemOf(frame->*c.group, c.frame);
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(item->treeWidget(), &projectTree);
            projectTree.setCurrentItem(item);
            frame->setMenuItem(item);
            trigger((frame->*c.menu)(), "Modify Label");
            // The editor opened in the tree is a line edit among its children, so finding one
            // shows that editing has started.
            auto *editor = projectTree.findChild<QLineEdit *>();
            ASSERT_NE(editor, nullptr) << "the entry opens the node's editor";
            EXPECT_EQ(editor->text(), before) << "on the remark, not the name";
            editor->setText(QString::fromLatin1(c.typed));
            // Return commits the text. The events processed next let the queued rebuild run before
            // the remark is read.
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            // Plain event processing can leave objects that wait for deleteLater alive. They are
            // deleted here, so the next round does not find the old editor.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(c.frame->remark(), QString::fromLatin1(c.typed));
        }
        frame->setMenuItem(itemOf(frame->pulseGroupItem, axis));
        trigger(frame->createPulseItemMenu(), "Show Label");
        // Labels were switched on at the start, so Show Label turns them off, and Modify Label
        // then leaves the menu.
        EXPECT_FALSE(params.value(QStringLiteral("NAME_REMARK")).toBool());
        EXPECT_FALSE(texts(frame->createPulseItemMenu()).contains("Modify Label"));
        frame->setMenuItem(nullptr);
        // The host outlives the tree, so its pointer is cleared before the tree is destroyed.
        host.tree = nullptr;
    }
    project->mainWindow = savedWindow;
    (void)params.setValue(QStringLiteral("NAME_REMARK"), savedRemark);
    // The path is restored last, so putting back the saved value still works on the temporary
    // file.
    params.setFilePath(savedPath);
}

} // namespace
