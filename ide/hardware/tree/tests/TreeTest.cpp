/*
 * Drives the hardware palette, its I/O map and the channel mapping dialog against a project PLC
 * with its map service, using a small rack from the test catalogue. Modules are installed into the
 * rack and shown in the tree, which asks the service for addresses. The tests then compare three
 * views of one mapping: the row or button text, the module's mapList and the service's bindings.
 * Edits made through item texts run the checks at once, so results can be read on the next
 * statement. Modal boxes block their caller, so a ModalAnswerer must exist before any step that
 * may open one.
 */
#include <foundation/widgets/CustomHeaderView.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/IOMap_Dialog.h>
#include <hardware/tree/IOmapButton.h>
#include <hardware/tree/hardwaretree.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// A bare QV110 rack of the test catalogue on a real project PLC and its map service.
class Tree : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the project it supplies is dereferenced two lines
        // further on. The catalogue root follows before the rack and tree are constructed, so that
        // both are built on the test data.
        ProjectFixture::SetUp();
        HardwareCatalogUtil::setCatalogRoot(QStringLiteral(QUORVANTIS_TEST_DATA_DIR));
        plc = addPlc(*project, "PLC1");
        rack = std::make_unique<Module>("QV110", "QV100");
        tree = std::make_unique<hardwaretree>(plc, rack.get());
        tree->createSlotRows(rack->maxSlots);
        tree->showModule(rack.get());
    }
    void TearDown() override
    {
        // Teardown runs against the order of construction: the tree holds raw pointers to the
        // rack's module and to the PLC, so it has to go before either of them.
        tree.reset();
        rack.reset();
        HardwareCatalogUtil::setCatalogRoot(QString());
        ProjectFixture::TearDown();
    }
    // Installing into the rack alone leaves the map untouched; it is showModule that fills the
    // slot's rows and obtains the addresses.
    SubModule *install(const QString &name, int slot)
    {
        SubModule *module = rack->installSubModule(name, "QV100", slot);
        tree->showModule(module);
        return module;
    }
    // Variable rows are children of the slot row. A slot without rows gives null here, so tests on
    // empty slots look at childCount instead.
    QTreeWidgetItem *row(int slot, int index = 0) const { return tree->slotRow(slot)->child(index); }
    QString button(int slot) const
    {
        // The slot row's mapping column holds a button widget rather than item text, so the text
        // has to be read from the widget. The cast is unchecked and relies on the tree putting an
        // IOmapButton there.
        return static_cast<IOmapButton *>(tree->ioMapTree()->itemWidget(tree->slotRow(slot), 2))->text();
    }
    QStringList bindings() const
    {
        QStringList list;
        // Flattens each binding to "plugin|instance|key=address", so one string shows who holds
        // what: "hardware|1|input_bits=X000..X017" is slot 1's input block.
        for (const FieldbusMapAllocatedBinding &b : plc->mapService()->bindings())
            list << b.pluginId + "|" + b.instanceId + "|" + b.bindingKey + "=" + b.address;
        return list;
    }
    // Changing the text of column 2 raises the same itemChanged signal as an edit by the user, so
    // the tree's check has finished, and may have rewritten the cell, when this returns.
    void type(QTreeWidgetItem *item, const QString &text) { item->setText(2, text); }

    PLC_Project *plc = nullptr;
    std::unique_ptr<Module> rack;
    std::unique_ptr<hardwaretree> tree;
};

TEST_F(Tree, CatalogueListsExtensionModulesAndGreysTheWrongSide)
{
    QStringList names;
    for (int i = 0; i < tree->catalogTree()->topLevelItemCount(); ++i)
        names << tree->catalogTree()->topLevelItem(i)->text(0);
    EXPECT_EQ(names, QStringList({"In2", "Out1", "In1", "Word3", "Word4", "Only32", "LeftOnly"}));
    // Keys of the extension table are plain integers: 0x21 is 33, right next to the 34 of the
    // following check.
    EXPECT_EQ(rack->extensionTable.value(0x21), QStringLiteral("In2"));
    EXPECT_EQ(rack->extensionTable.value(34), QStringLiteral("Out1"));

    // The arguments are "a slot is selected" and "it is on the left side". Entry 6 is LeftOnly and
    // entry 0 is In2, so a right slot greys the former; switching to the left must also take that
    // grey away again.
    tree->markCatalogForSide(true, false);
    EXPECT_EQ(tree->catalogTree()->topLevelItem(6)->foreground(0).color(), QColor(160, 160, 160));
    EXPECT_NE(tree->catalogTree()->topLevelItem(0)->foreground(0).color(), QColor(160, 160, 160));
    tree->markCatalogForSide(true, true);
    EXPECT_NE(tree->catalogTree()->topLevelItem(6)->foreground(0).color(), QColor(160, 160, 160));
    EXPECT_EQ(tree->catalogTree()->topLevelItem(0)->foreground(0).color(), QColor(160, 160, 160));

    QString added;
    QObject::connect(tree.get(), &hardwaretree::addSubmodDblClick, [&added](const QString &name) { added = name; });
    tree->on_treeWidget_itemDoubleClicked(tree->catalogTree()->topLevelItem(2), 0);
    EXPECT_EQ(added, QStringLiteral("In1"));
}

TEST_F(Tree, ModulesGetTheirAddressesFromTheMapService)
{
    // Has to be set before the first install, because showModule allocates straight away; it is
    // why Word3 starts at D0100 below.
    plc->mapDStart = 100;
    // Row 0 for the CPU plus slots 1 to 7; no left rows exist, as createSlotRows was called
    // without a left slot count.
    EXPECT_EQ(tree->ioMapTree()->topLevelItemCount(), 8);
    install("In2", 1);
    install("Out1", 2);
    install("In2", 3);
    install("Word3", 4);
    install("Only32", 5);
    // This module's slot has no row in the map, so showModule must cope with a missing row. The
    // full binding list below also proves that it received no address.
    SubModule *left = rack->installSubModule("LeftOnly", "QV100", -1);
    tree->showModule(left);

    struct Expected
    {
        int slot;
        const char *column0;
        const char *mapping;
        const char *range;
    };
    // X and Y numbers are octal: the 16 inputs of slot 1 end at X017, so slot 3 goes on at X020.
    // Outputs count separately and start at Y000. Rows join the ends with a colon, buttons with
    // two dots.
    for (const Expected &e : {Expected{1, "1:0", "X000:X017", "X000..X017"}, Expected{2, "2:0", "Y000:Y007", "Y000..Y007"},
                              Expected{3, "3:0", "X020:X037", "X020..X037"}, Expected{4, "4:0", "D0100:D0101", "D0100..D0101"}}) {
        SCOPED_TRACE(e.slot);
        EXPECT_EQ(row(e.slot)->text(0), QString(e.column0));
        EXPECT_EQ(row(e.slot)->text(2), QString(e.mapping));
        EXPECT_EQ(button(e.slot), QString(e.range));
    }
    EXPECT_EQ(tree->slotRow(5)->childCount(), 0);
    EXPECT_EQ(button(5), QStringLiteral("not mapped")) << "32-bit data gets no address, and the map says so";
    EXPECT_EQ(tree->slotRow(1)->text(1), QStringLiteral("In2"));
    // Compares the whole list, in the order the service returns it, so an unexpected binding for
    // slot 5 or the left slot would fail here too.
    EXPECT_EQ(bindings(), QStringList({"hardware|4|W_0=D0100..D0101", "hardware|1|input_bits=X000..X017",
                                       "hardware|3|input_bits=X020..X037", "hardware|2|output_bits=Y000..Y007"}));

    // The row's own range must be released before a new one is sought. Otherwise X000..X037 would
    // all count as taken and the row would move to X040. The key changes as well, from the block's
    // "input_bits" to one made of variable name and row number, "I_1:0".
    EXPECT_TRUE(tree->autoAllocateRow(row(1)));
    EXPECT_TRUE(bindings().contains("hardware|1|I_1:0=X000..X017")) << "not pushed away from its own range";
    EXPECT_FALSE(bindings().join(" ").contains("hardware|1|input_bits")) << "its only bit block went with it";

    // Clearing a slot has to reach all three places: the child rows, the button text and the
    // service's bindings.
    tree->clearSlot(rack->frameAtSlot(3));
    EXPECT_EQ(tree->slotRow(3)->childCount(), 0);
    EXPECT_EQ(button(3), QString());
    EXPECT_FALSE(bindings().join(" ").contains("hardware|3|"));
}

TEST_F(Tree, TypedMappingsAreCheckedAndReachTheMapService)
{
    install("In1", 1);
    install("Word4", 2);
    // A second holder on D40..D41, area 2 being the D words, gives the last case something to
    // collide with.
    ASSERT_TRUE(plc->mapService()->bindHardware("ferrule", "bus", "w", 2, 40, 41));
    ModalAnswerer answerer;
    struct Case
    {
        int slot;
        const char *typed;
        const char *shown;
        const char *bound;
    };
    // The cases build on each other: a refused entry must leave what the previous accepted one
    // stored. Only the first address typed counts, and the row's width sets the end: "x20" on
    // eight inputs becomes X020..X027, and "D5:D9" on two words becomes D5..D6.
    const Case cases[] = {
        {1, "x20", "X020:X027", "hardware|1|A&<B_1:0=X020..X027"},
        {1, "Y20", "X020:X027", "hardware|1|A&<B_1:0=X020..X027"},
        {1, "D5", "X020:X027", "hardware|1|A&<B_1:0=X020..X027"},
        {2, "D5:D9", "D0005:D0006", "hardware|2|V_2:0=D5..D6"},
        {2, "D40", "D0005:D0006", "hardware|2|V_2:0=D5..D6"}, // the bus holds D40
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        type(row(c.slot), c.typed);
        // After a refusal the cell must show the old mapping again, not the typed text. Words are
        // shown padded to four digits, while the binding keeps D5 as typed.
        EXPECT_EQ(row(c.slot)->text(2), QString(c.shown));
        EXPECT_TRUE(bindings().contains(c.bound)) << bindings().join(" ").toStdString();
    }
    // Only the three refused entries may produce a box; "D5:D9" is shortened silently. The last
    // text comes from the service, because D40 is a valid word address and fails only on the
    // overlap.
    EXPECT_EQ(answerer.texts,
              QStringList({"Warning|\"Y20\" is refused: this row takes X addresses of the PLC's range, such as X020.",
                           "Warning|\"D5\" is refused: this row takes X addresses of the PLC's range, such as X020.",
                           "Warning|the address is already bound (D40..D41 of ferrule bus w)"}));
    EXPECT_TRUE(bindings().contains("ferrule|bus|w=D40..D41"));

    // Emptying the cell asks first: No keeps the mapping, Yes takes it away.
    {
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        type(row(1), "");
        EXPECT_EQ(no.texts, QStringList({"IO mapping|Remove the I/O mapping X020:X027 of this row? The program's operands "
                                         "there no longer reach the module."}));
    }
    EXPECT_EQ(row(1)->text(2), QStringLiteral("X020:X027"));
    ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
    type(row(1), "");
    const ModuleDataPtr bits = rack->frameAtSlot(1)->ioVariables.first();
    // Removing a mapping leaves eight empty strings rather than an empty list, so there is still
    // one entry per channel.
    EXPECT_EQ(bits->mapList, QStringList(QVector<QString>(8).toList()));
    EXPECT_FALSE(bindings().join(" ").contains("hardware|1|"));
    // An emptied row can be allocated again. It starts at X000, since its former X020..X027 was
    // released and nothing else holds inputs.
    EXPECT_TRUE(tree->autoAllocateRow(row(1)));
    EXPECT_EQ(bits->mapList.first(), QStringLiteral("X000"));
    EXPECT_EQ(bits->mapList.size(), 8);
}

TEST_F(Tree, AutoAllocateFailuresPutTheOldAddressesBack)
{
    install("In2", 1);
    ModalAnswerer answerer;
    // Slot 2 is empty, which accounts for the first of the three warnings; nothing is allocated.
    tree->autoAllocateItem(tree->slotRow(2));
    // With this start the service refuses the block of 16 inputs, which makes the next two
    // allocations fail.
    plc->mapXStart = 1020;
    tree->autoAllocateItem(row(1));
    // A failed row allocation restores both text and binding, the latter under the row's own key
    // instead of "input_bits". The whole-slot attempt that follows behaves differently: it drops
    // the old addresses.
    EXPECT_EQ(row(1)->text(2), QStringLiteral("X000:X017"));
    EXPECT_TRUE(bindings().contains("hardware|1|I_1:0=X000..X017")) << bindings().join(" ").toStdString();
    tree->autoAllocateItem(tree->slotRow(1));
    EXPECT_EQ(rack->frameAtSlot(1)->ioVariables.first()->mapList, QStringList()) << "a refused block stays unmapped";
    EXPECT_EQ(answerer.texts, QStringList({"Warning|No hardware module is configured in this slot.",
                                           "Warning|Failed to allocate I/O mapping address.",
                                           "Warning|Failed to allocate I/O mapping address."}));
    // With the start back at 0 the same slot allocates normally, so a refusal leaves nothing
    // behind that blocks a later attempt.
    plc->mapXStart = 0;
    tree->autoAllocateItem(tree->slotRow(1));
    EXPECT_EQ(row(1)->text(2), QStringLiteral("X000:X017"));
}

TEST_F(Tree, PrintTableEscapesItsCells)
{
    // Without a main module there is nothing to print, and the result is an empty string rather
    // than a table with only a header.
    hardwaretree empty(plc, nullptr);
    EXPECT_EQ(empty.ioMapTableHtml(), QString());
    // Empty slots are left out: on the bare rack only the CPU row follows the header.
    EXPECT_EQ(tree->ioMapTableHtml(), "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">"
                                      "<tr><th>Slot</th><th>Name</th><th>Mapping</th></tr>"
                                      "<tr><td>0</td><td>QV110</td><td></td></tr></table>");
    install("In1", 1);
    const QString html = tree->ioMapTableHtml();
    EXPECT_TRUE(html.startsWith("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">"
                                "<tr><th>Slot</th><th>Name</th><th>Mapping</th></tr>"))
        << html.toStdString();
    // The variable is named "A&<B" so that both special characters have to be escaped on their way
    // into the table.
    EXPECT_TRUE(html.contains("<tr><td>1:0</td><td>A&amp;&lt;B</td><td>X000:X007</td></tr>"));
    EXPECT_TRUE(html.endsWith("</table>"));
    EXPECT_EQ(tree->ioMapTabTitle(), QStringLiteral("IO mapping"));
}

class MapDialog : public Tree
{
protected:
    // Column 1 holds the address typed for a channel, between the channel name in column 0 and the
    // label in column 2. Rows count from 0, so row 3 is the fourth channel.
    QTableWidgetItem *cell(IOMap_Dialog &dialog, int row) { return dialog.mapTable()->item(row, 1); }
};

TEST_F(MapDialog, EntriesAreCheckedOneByOne)
{
    SubModule *bits = install("In1", 1);
    SubModule *words = install("Word4", 2);
    SubModule *wide = install("Only32", 3);
    // A global variable on X11 lets the label column be told apart: it shows "Pump" for X11, but
    // repeats the address for X10, which has no variable.
    auto label = std::make_shared<PLC_Var>(plc, "Pump", 1);
    label->setAddress("X11");
    plc->globalVars.push_back(label);

    IOMap_Dialog bitDialog(plc, bits);
    EXPECT_EQ(bitDialog.mapTable()->rowCount(), 8);
    // The height grows by 18 for each channel: 200 + 18 * 8 = 344 for eight inputs.
    EXPECT_EQ(bitDialog.size(), QSize(350, 200 + 18 * 8));
    IOMap_Dialog wordDialog(plc, words);
    IOMap_Dialog wideDialog(plc, wide);
    // A module whose data gets no address in the map still has its channels listed in the dialog,
    // here two of them.
    ASSERT_EQ(wideDialog.mapTable()->rowCount(), 2);
    EXPECT_EQ(wideDialog.mapTable()->item(1, 0)->text(), QStringLiteral("L_1"));

    struct Case
    {
        IOMap_Dialog *dialog;
        const char *typed;
        bool error;
        const char *stored;
        const char *label;
    };
    // Cases on one dialog follow on from each other. Input channels refuse Y0 and M1000 and keep
    // X11; word channels refuse M10 but accept D100 and SD5. Surrounding blanks and lower case are
    // tidied up before storing.
    const Case cases[] = {
        {&bitDialog, " x10 ", false, "X10", "X10"},
        {&bitDialog, "x11", false, "X11", "Pump"},
        {&bitDialog, "Y0", true, "X11", ""},
        {&bitDialog, "M1000", true, "X11", ""},
        {&wordDialog, "M10", true, "D0009", ""},
        {&wordDialog, "D100", false, "D100", "D100"},
        {&wordDialog, "SD5", false, "SD5", "SD5"},
    };
    // Gives the word module a known starting value, so the refused "M10" can be seen to leave
    // D0009 in place.
    words->ioVariables.first()->mapList = QStringList({"D0009", "D0010"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QTableWidgetItem *entry = cell(*c.dialog, 0);
        // Setting the text triggers the check, which writes an accepted address straight into the
        // module's mapList; closing the dialog is not needed for that.
        entry->setText(c.typed);
        EXPECT_EQ(entry->data(IOMap_Dialog::ErrorRole).toInt(), c.error ? 1 : 0);
        EXPECT_EQ(entry->background().color(), c.error ? QColor(255, 161, 117) : QColor(0xA0, 0xA0, 0xA4));
        const ModuleFrame *module = c.dialog == &bitDialog ? static_cast<ModuleFrame *>(bits) : words;
        EXPECT_EQ(module->ioVariables.first()->mapList.first(), QString(c.stored));
        if (!c.error) {
            EXPECT_EQ(entry->text(), QString(c.stored));
            EXPECT_EQ(c.dialog->mapTable()->item(0, 2)->text(), QString(c.label));
        }
    }

    ModalAnswerer answerer;
    bitDialog.show();
    // The last entry typed into this dialog was "M1000", so its first channel is still marked as
    // an error and the dialog must refuse to close.
    EXPECT_FALSE(bitDialog.close());
    EXPECT_TRUE(bitDialog.isVisible());
    EXPECT_EQ(answerer.texts, QStringList({"Warning|There is an error in the mapping of variables, and the variables "
                                           "cannot be correctly mapped to the PLC"}));
    // Clicks through the meta-object, so that the button is found by object name alone, whatever
    // its class.
    bitDialog.findChild<QObject *>("pushButton_clr")->metaObject()->invokeMethod(bitDialog.findChild<QObject *>("pushButton_clr"), "click");
    EXPECT_EQ(bits->ioVariables.first()->mapList, QStringList(QVector<QString>(8).toList())) << "Clean Map clears the mapping";
    // Clearing the entries removed the error mark too, so the same dialog now closes.
    EXPECT_TRUE(bitDialog.close());
}

// A double click on a slot row opens the dialog for its module; its two buttons are clicked as the user does.
TEST_F(MapDialog, SlotRowDoubleClickOpensItAndItsButtonsWork)
{
    SubModule *bits = install("In1", 1);
    tree->resize(400, 500);
    // Tab 1 is the I/O map. It has to be in front and the window exposed, or the item rectangles
    // used for the clicks would not match anything on screen.
    tree->setCurrentTab(1);
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    QTreeWidget *map = tree->ioMapTree();
    const auto doubleClick = [map](QTreeWidgetItem *item) {
        const QPoint at = map->visualItemRect(item).center();
        // An item view accepts a double click only on the item that was pressed before it, hence
        // the plain click first. Both go to the viewport, whose coordinates visualItemRect
        // returns.
        QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    QStringList seen;
    {
        // The dialog is modal, so the double click below does not return until it closes.
        // Everything done to the dialog therefore happens in this callback, which must close it or
        // the test hangs; any other modal window is closed at once for the same reason.
        ModalAnswerer answerer([&seen](QWidget *modal) {
            auto *dialog = qobject_cast<IOMap_Dialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            auto *more = dialog->findChild<QToolButton *>("toolButton");
            more->click();
            seen << QStringLiteral("%1 rows, width %2, variables %3")
                        .arg(dialog->mapTable()->rowCount())
                        .arg(dialog->width())
                        .arg(dialog->varTable()->isVisible() ? "shown" : "hidden");
            more->click();
            seen << QStringLiteral("width %1").arg(dialog->width());
            dialog->close();
        });
        doubleClick(tree->slotRow(2)); // empty slot: nothing opens
        doubleClick(tree->slotRow(1));
        EXPECT_EQ(answerer.dialogs, 1);
    }
    // The first click on the tool button widens the dialog and shows the variables, the second
    // folds it back to 250.
    EXPECT_EQ(seen, QStringList({"8 rows, width 500, variables shown", "width 250"}));
    EXPECT_EQ(bits->ioVariables.first()->mapList.size(), 8);
}

TEST_F(MapDialog, WindowAndHeader)
{
    SubModule *bits = install("In1", 1);
    IOMap_Dialog dialog(plc, bits);
    dialog.show();
    EXPECT_TRUE(dialog.varTable()->isHidden());
    dialog.on_toolButton_clicked(true);
    EXPECT_EQ(dialog.width(), 500);
    EXPECT_TRUE(dialog.varTable()->isVisible());
    dialog.on_toolButton_clicked(false);
    EXPECT_EQ(dialog.width(), 250);
    auto *header = qobject_cast<CustomHeaderView *>(dialog.mapTable()->horizontalHeader());
    ASSERT_NE(header, nullptr);
    // A press on this header is to be left unaccepted, so clicking a heading does not select the
    // column underneath.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(dialog.mapTable()->selectedItems().size(), 0);
}

TEST_F(MapDialog, ClosingBindsTheEntriesOrPutsThemBack)
{
    SubModule *bits = install("In1", 1);
    // Input 64 is X100 in octal, the address the second dialog below runs into.
    ASSERT_TRUE(plc->mapService()->bindHardware("ferrule", "bus", "x", 0, 64, 64));
    {
        IOMap_Dialog dialog(plc, bits);
        // The dialog binds nothing by itself; on closing it calls this function, which passes the
        // edited lists to the map service and reports a refusal through the error text.
        dialog.setCommit([this, bits](QString *error) { return tree->syncSlotBindings(bits, error); });
        dialog.show();
        cell(dialog, 3)->setText("X30");
        ModalAnswerer answerer;
        EXPECT_TRUE(dialog.close());
        EXPECT_EQ(answerer.texts, QStringList());
    }
    // With X30 in the fourth place the eight inputs no longer form one run, so that channel gets a
    // binding of its own: row 3 becomes the suffix "_ch4".
    EXPECT_TRUE(bindings().contains("hardware|1|A&<B_1:0_ch4=X030")) << bindings().join(" ").toStdString();
    {
        IOMap_Dialog dialog(plc, bits);
        dialog.setCommit([this, bits](QString *error) { return tree->syncSlotBindings(bits, error); });
        dialog.show();
        // X100 is a valid input, so the cell itself accepts it; the clash with the other holder
        // only appears when closing commits the lists.
        cell(dialog, 3)->setText("X100");
        ModalAnswerer answerer;
        // Unlike an entry marked as an error, a refused commit does not hold the dialog open: it
        // warns, restores the lists and closes.
        EXPECT_TRUE(dialog.close());
        EXPECT_EQ(answerer.texts, QStringList({"Warning|the address is already bound (X100 of ferrule bus x)"}));
    }
    EXPECT_EQ(bits->ioVariables.first()->mapList.at(3), QStringLiteral("X30")) << "the addresses of the opening are back";
}

} // namespace
