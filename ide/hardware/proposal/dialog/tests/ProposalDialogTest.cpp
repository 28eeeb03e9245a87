/*
 * Drives the hardware proposal dialog through its widgets and checks the slot tree, the variable
 * tables, the plans and the exit codes. The fixture creates a project with one PLC and its
 * hardware frame, and open builds a dialog from a ProposalInput; without a frame the dialog works
 * on the edited slots alone. Tests find widgets by object name, click them and compare the
 * resulting JSON. Since exec blocks, the click that ends it is queued with a zero timer
 * beforehand, and a ModalAnswerer deals with the message boxes that open meanwhile. Exit code 1
 * means confirmed, 2 refine further and 0 cancelled.
 */
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/proposal/dialog/HardwareConfigProposalDialog.h>
#include <hardware/proposal/dialog/ProposalChannels.h>
#include <hardware/proposal/dialog/tests/ReviewTestSupport.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <TestScreenshots.h>

#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// QString, outside the anonymous one below. It makes a failed comparison print readable text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << "[\"" << texts.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}

namespace {

// Text that does not parse, or whose root is not an array, gives an empty array without an error,
// so a typo in a literal shows up only as a failed expectation.
QJsonArray arr(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Mirrors the constructor arguments a test varies. Several tables below use aggregate
// initialisation, so the order of the fields matters. An untouched instance stands for an empty
// proposal with four expansion slots.
struct ProposalInput
{
    QJsonArray existing;
    QJsonArray proposed;
    int maxSlots = 4;
    QJsonArray mappings;
    QJsonArray skipped;
    QJsonObject request;
    QJsonObject result;
};

class ProposalDialogTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The frames have to be installed before the PLC is created, as the lookup below expects
        // the PLC to have its hardware frame already.
        installHardwareFrames();
        ProjectFixture::SetUp();
        plc = addPlc(*project, "PLC0");
        frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // The dialog was given plain pointers to the PLC and the frame, so it has to go before the
        // project is torn down.
        dialog.reset();
        ProjectFixture::TearDown();
        // The factory is registered statically and would otherwise remain in place for fixtures
        // that run later in the same process.
        PLC_Project::setStandardFrameFactory("Hardwareconfig", nullptr);
    }

    // The fixture owns the dialog. The returned pointer, and any widget or tree item taken from
    // it, is valid until the next open or TearDown.
    HardwareConfigProposalDialog *open(const ProposalInput &in, bool withFrame = true)
    {
        // On a second call the new dialog is built before the old one is destroyed, because the
        // assignment comes last.
        dialog = std::make_unique<HardwareConfigProposalDialog>(plc, withFrame ? frame : nullptr, in.existing, in.proposed,
                                                                in.maxSlots, QJsonArray(), in.mappings, in.skipped,
                                                                nullptr, in.request, in.result);
        return dialog.get();
    }
    // The installed slots of a proposal, installed in the frame as well so that its plans agree.
    QJsonArray rack(const char *json)
    {
        const QJsonArray slotList = arr(json);
        for (const QJsonValue &value : slotList) {
            // Slot 0 is left out: it is the CPU's own position, and only positive slots are added
            // to the frame. A test that uses arr instead of rack leaves the frame without these
            // modules.
            const int slot = value.toObject().value("slot").toInt();
            QString error;
            if (slot > 0) {
                // This is EXPECT and not ASSERT, because a fatal assertion returns without a value
                // and this function has one to return.
                EXPECT_TRUE(frame->addModuleAtSlot(slot, value.toObject().value("module").toString(), &error))
                    << error.toStdString();
            }
        }
        return slotList;
    }
    // Gives null when no such widget exists, which several tests use to check that a section is
    // missing.
    template <typename T> T *child(const char *name) const { return dialog->findChild<T *>(QString::fromLatin1(name)); }
    QTreeWidget *tree() const { return child<QTreeWidget>("slotTree"); }
    QTableWidget *hardwareTable() const { return child<QTableWidget>("hardwareVariableTable"); }
    QTableWidget *userTable() const { return child<QTableWidget>("userVariableTable"); }
    void click(const char *name) const
    {
        QPushButton *button = child<QPushButton>(name);
        // ASSERT leaves only this helper, not the test that called it; the test goes on after a
        // missing button.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // The leading colons are needed: inside the class the member of the same name hides the free
    // helper.
    QStringList topTexts() const { return ::topTexts(tree()); }
    QTreeWidgetItem *top(const QString &startsWith) const { return topItem(tree(), startsWith); }
    // A null slot gives null, so the result of top can be passed in unchecked.
    QTreeWidgetItem *group(QTreeWidgetItem *slot, const QString &name) const
    {
        for (int i = 0; slot && i < slot->childCount(); ++i) {
            if (slot->child(i)->text(0) == name)
                return slot->child(i);
        }
        return nullptr;
    }
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    std::unique_ptr<HardwareConfigProposalDialog> dialog;
};

// A missing tab widget gives an empty list, which is how the cases below express that there are no
// tabs.
QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; tabs && i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

} // namespace

TEST_F(ProposalDialogTest, SectionsFollowWhatTheProposalHolds)
{
    // One row for each combination of input and frame, with the widgets that must then exist.
    struct Case
    {
        const char *name;
        ProposalInput in;
        bool withFrame;
        QStringList tabs;
        bool hardwareTable, userTable, conversion, legend, empty;
    };
    const QJsonArray mapping = arr(R"([{"var_name":"Start","io_kind":"di","slot":0,"channel":1,"at":"X0"}])");
    // User variables alone need no tabs. Without a frame the hardware variable table and both
    // conversion buttons disappear, while the slot tree's legend stays.
    const QList<Case> cases{
        {"user variables only", {{}, {}, 4, {}, {}, obj(R"({"user-variables":["Speed"]})"), {}}, true, {}, false, true, false,
         false, false},
        {"hardware with a frame", {{}, {}, 4, mapping, {}, {}, {}}, true,
         {"Hardware Configuration", "Hardware Variables", "User Variables"}, true, true, true, true, false},
        {"hardware without a frame", {{}, {}, 4, mapping, {}, {}, {}}, false, {"Hardware Configuration", "User Variables"},
         false, true, false, true, false},
        {"nothing", {}, true, {}, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.in, c.withFrame);
        EXPECT_EQ(tabTitles(child<QTabWidget>("sectionTabs")), c.tabs);
        EXPECT_EQ(hardwareTable() != nullptr, c.hardwareTable);
        EXPECT_EQ(userTable() != nullptr, c.userTable);
        EXPECT_EQ(child<QPushButton>("convertToUserVariableButton") != nullptr, c.conversion);
        EXPECT_EQ(child<QPushButton>("convertToHardwareVariableButton") != nullptr, c.conversion);
        EXPECT_EQ(child<QLabel>("slotLegend") != nullptr, c.legend);
        QLabel *empty = child<QLabel>("emptyProposalLabel");
        // Fatal, since the block below reads the label only when it exists and a mismatch would
        // make the rest of the case meaningless.
        ASSERT_EQ(empty != nullptr, c.empty);
        if (empty) {
            EXPECT_EQ(empty->text(), "This proposal has no hardware configuration changes and no user variables.");
        }
        EXPECT_NE(child<QPlainTextEdit>("feedbackEdit"), nullptr);
    }
}

TEST_F(ProposalDialogTest, RequestViewRefiningAndCancelEndTheRun)
{
    ProposalInput in;
    // A negative slot count is clamped to 0, which the expectation after open checks.
    in.maxSlots = -3;
    in.result = obj(R"({"ok":true,"mode":"propose","note":"<b>bold</b>"})");
    open(in);
    EXPECT_EQ(dialog->maxSlots(), 0);

    QString shown;
    // The click on the view button blocks until its window closes, so the text has to be copied
    // from inside this handler.
    ModalAnswerer viewer([&](QWidget *modal) {
        if (auto *text = modal->findChild<QPlainTextEdit *>("requestJsonText"))
            shown = text->toPlainText();
        modal->close();
    });
    click("viewRequestButton");
    // Parsed objects are compared, so indentation and key order do not matter. The markup in the
    // note has to come through as literal text.
    EXPECT_EQ(QJsonDocument::fromJson(shown.toUtf8()).object(), in.result);

    // Queued with the dialog as context, so the click runs once exec has started its event loop.
    QTimer::singleShot(0, dialog.get(), [this] { click("continueRefiningButton"); });
    EXPECT_EQ(dialog->exec(), 2);
    EXPECT_TRUE(dialog->refineAnalysis().isEmpty());

    QTimer::singleShot(0, dialog.get(), [this] { click("cancelButton"); });
    EXPECT_EQ(dialog->exec(), 0);
}

TEST_F(ProposalDialogTest, SlotTreeShowsSlotsGroupsAndChannels)
{
    ProposalInput in;
    // Slot 2 is both installed and proposed. The tree lists it once, with the proposed module.
    in.existing = arr(R"([{"slot":0,"module":"QV110","role":"coupler"},{"slot":2,"module":"QV-16DI"}])");
    in.proposed = arr(R"([{"slot":1,"module":"QV-8DI8DO"},{"slot":2,"module":"QV-16DO"},{"module":"QV-4AI"},
                          {"module":"QV-2AO"},{"slot":3,"module":"XY-9999"}])");
    // Covers four situations: a mapping with channel and address, one with an address only, one
    // with no slot at all, and one on a module the catalogue does not know.
    in.mappings = arr(R"([{"var_name":"A","io_kind":"di","slot":1,"channel":3,"at":"%IX0.3"},
                          {"var_name":"B","io_kind":"di","slot":1,"at":"X5"},
                          {"var_name":"Lost","io_kind":"di","placeholder":true,"source":"placeholder"},
                          {"var_name":"Odd","io_kind":"di","slot":3,"channel":2,"at":"X2"}])");
    // The first binding repeats the channel and address of variable A, the second names a channel
    // that no mapping uses.
    in.result = obj(R"({"hardware_bindings":[{"slot":1,"channel":3,"at":"%IX0.3"},{"slot":1,"channel":8,"at":"X7"}]})");
    open(in);

    // Numbered slots come first in ascending order, then those without a number in the order of
    // the proposal, and the unassigned slot last.
    EXPECT_EQ(topTexts(), QStringList({"Slot 0 — QV110 (Installed)", "Slot 1 — QV-8DI8DO (Proposed)",
                                       "Slot 2 — QV-16DO (Proposed)", "Slot 3 — XY-9999 (Proposed)",
                                       "Slot (auto) — QV-4AI (Proposed)", "Slot (auto) — QV-2AO (Proposed)",
                                       "Unassigned Slot"}));
    QTreeWidgetItem *slot1 = top("Slot 1");
    QTreeWidgetItem *inputs = slot1 ? slot1->child(0) : nullptr;
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->data(0, ItemKindRole).toInt(), int(ChannelGroupItem));
    ASSERT_GE(inputs->childCount(), 8);
    // Row 2 is channel 3. Its address %IX0.3 has no short label, so a question mark is shown in
    // the first column.
    EXPECT_EQ(inputs->child(2)->text(0), "?");
    EXPECT_EQ(inputs->child(2)->text(1), "A");
    EXPECT_EQ(inputs->child(2)->data(0, ChannelStatusRole).toInt(), int(NewBinding));
    EXPECT_EQ(inputs->child(2)->background(0).color(), QColor(220, 255, 220));
    EXPECT_EQ(inputs->child(0)->text(0), "X5");
    EXPECT_EQ(inputs->child(0)->text(1), "B");
    // The binding at %IX0.3 is the mapping's own channel; X7 is a spare channel of the installed hardware.
    int rowsNamedA = 0;
    // Counts the rows labelled with a question mark: two would mean that the binding had been
    // added beside the mapping it repeats.
    for (int i = 0; i < inputs->childCount(); ++i)
        rowsNamedA += inputs->child(i)->text(0) == "?" ? 1 : 0;
    EXPECT_EQ(rowsNamedA, 1);
    EXPECT_EQ(inputs->child(7)->text(0), "X7");
    EXPECT_EQ(inputs->child(7)->text(1), "");
    EXPECT_EQ(inputs->child(7)->data(0, ChannelStatusRole).toInt(), int(SpareChannel));

    QTreeWidgetItem *slot2 = top("Slot 2");
    auto *selector2 = qobject_cast<QComboBox *>(tree()->itemWidget(slot2, 2));
    ASSERT_NE(selector2, nullptr);
    EXPECT_EQ(selector2->currentText(), "QV-16DO");
    EXPECT_EQ(slot2->data(0, ItemKindRole).toInt(), int(ProposedSlotItem));

    QTreeWidgetItem *unknown = top("Slot 3");
    auto *selector3 = qobject_cast<QComboBox *>(tree()->itemWidget(unknown, 2));
    ASSERT_NE(selector3, nullptr);
    // The unknown module is offered as the first entry and stays selected, so showing the proposal
    // does not alter it.
    EXPECT_EQ(selector3->itemText(0), "XY-9999");
    EXPECT_EQ(selector3->currentIndex(), 0);
    // Nothing is known of the module's channels, so its mapping is shown in a group named "Other".
    ASSERT_EQ(unknown->childCount(), 1);
    EXPECT_EQ(unknown->child(0)->text(0), "Other");
    EXPECT_EQ(unknown->child(0)->child(0)->text(1), "Odd");

    QTreeWidgetItem *unassigned = top("Unassigned Slot");
    ASSERT_NE(unassigned, nullptr);
    EXPECT_EQ(unassigned->child(0)->text(0), "Other");
    // The same red marks a conflicting slot in a later test; here it marks a variable without a
    // channel.
    EXPECT_EQ(unassigned->child(0)->child(0)->background(0).color(), QColor(255, 210, 210));
    EXPECT_EQ(top("Slot (auto) — QV-4AI")->data(0, AutoSlotRole).toBool(), true);
}

TEST_F(ProposalDialogTest, ChannelGroupsOfAModule)
{
    // An unknown module without rows has no channels; the pulse wizard's reserved port shows on the CPU.
    ProposalSlotEntry none;
    none.slot = 3;
    none.module = QStringLiteral("XY-9999");
    const QList<ChannelGroup> other = buildChannelGroups(none, {}, {}, QStringLiteral("QV100"));
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other[0].name, "Other");
    EXPECT_TRUE(other[0].rows.isEmpty());

    ProposalSlotEntry cpu;
    cpu.slot = 0;
    cpu.module = QStringLiteral("QV110");
    cpu.mappings = arr(R"([{"var_name":"Pulse","io_kind":"do","slot":0,"channel":1,"at":"Y0"}])");
    // Runs parallel to mappings: one index for the one mapping.
    cpu.mappingIndexes = {0};
    AddressSet pulse;
    insertAddress(QStringLiteral("Y0"), &pulse);
    insertAddress(QStringLiteral("Y1"), &pulse);
    // The addresses are brought into one notation after they have all been inserted, so that Y0
    // and a differently written form of it compare equal.
    canonicaliseAddressSet(&pulse);
    const QList<ChannelRow> rows = collectChannelRows(cpu, {}, pulse);
    // Y0 is mapped and reserved at once and gives one row, shown as occupied by the wizard instead
    // of under the variable's name. Y1 is only reserved and adds the second row, written as %Y001.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, int(OccupiedChannel));
    EXPECT_EQ(rows[0].varName, "(Pulse Wizard)");
    EXPECT_EQ(rows[1].varName, "(Pulse Wizard)");
    EXPECT_EQ(rows[1].address, "%Y001");

    struct Label
    {
        const char *direction, *type;
        int channel;
        const char *address, *label;
    };
    // Channels count from 1 and labels from 0, so input 4 without an address becomes X3. A dash
    // counts as no address. With an address the number comes from it: %IW4 gives AI4 although the
    // channel is 2.
    for (const Label &l : {Label{"Input", "BOOL", 4, "", "X3"}, Label{"Output", "BOOL", 1, "-", "Y0"},
                           Label{"Input", "Unsigned16", 2, "%IW4", "AI4"}, Label{"Input", "BOOL", 3, "%IX0.3", "?"},
                           Label{"", "WORD", 2, "", "CH1"}, Label{"Output", "BOOL", 1, "QX7", "Y7"}}) {
        EXPECT_EQ(channelLabel(l.direction, l.type, l.channel, l.address), l.label) << l.address;
    }
}

TEST_F(ProposalDialogTest, VariableTablesAndTheirSelectors)
{
    ProposalInput in;
    // An unknown kind, an empty kind and a known one. The variable with the empty kind is expected
    // in the user table, which leaves two hardware rows.
    in.mappings = arr(R"([{"var_name":"Odd","io_kind":"weird_kind","slot":0,"channel":1,"at":"X0"},
                          {"var_name":"Blank","io_kind":"","slot":0},
                          {"var_name":"Level","io_kind":"ai_420ma","slot":0,"channel":1,"at":"IW0","comment":"tank"}])");
    // The types are in lower case, not offered and missing, so each row reaches REAL by a
    // different way.
    in.request = obj(R"({"user-variables":[{"name":"Speed","type":"real"},{"name":"Temp","type":"LREAL"},{"name":"Flag"}]})");
    open(in);
    QTableWidget *hw = hardwareTable();
    ASSERT_NE(hw, nullptr);
    ASSERT_EQ(hw->rowCount(), 2);
    auto *odd = qobject_cast<QComboBox *>(hw->cellWidget(0, 1));
    // The unknown kind is inserted at index 0 and selected, and currentKind returns it unchanged.
    EXPECT_EQ(odd->itemText(0), "weird_kind");
    EXPECT_EQ(odd->currentIndex(), 0);
    EXPECT_EQ(HardwareConfigProposalDialog::currentKind(odd), "weird_kind");
    // UINT is the type for kind ai_420ma. The cell is read-only because it follows the kind.
    EXPECT_EQ(hw->item(1, 2)->text(), "UINT");
    EXPECT_EQ(hw->item(1, 3)->text(), "tank");
    EXPECT_FALSE(hw->item(1, 2)->flags() & Qt::ItemIsEditable);

    // The selector has no parent widget here, so the test has to own it.
    std::unique_ptr<QComboBox> empty(HardwareConfigProposalDialog::makeKindSelector({"di", "do"}, ""));
    EXPECT_EQ(HardwareConfigProposalDialog::currentKind(empty.get()), "di");

    QTableWidget *user = userTable();
    ASSERT_EQ(user->rowCount(), 4);  // the three asked for and the binding without a kind
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(qobject_cast<QComboBox *>(user->cellWidget(row, 1))->currentText(), "REAL") << row;
    EXPECT_EQ(user->item(3, 0)->text(), "Blank");

    auto *timer = child<QTimer>("replanTimer");
    // Renaming a user variable must not start the timer, because user variables take no part in
    // the plan.
    user->item(0, 0)->setText("Velocity");
    EXPECT_FALSE(timer->isActive());
    // The new kind reaches the type cell at once, while the plan waits for the timer.
    odd->setCurrentIndex(odd->findData("di"));
    EXPECT_EQ(hw->item(0, 2)->text(), "BOOL");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 300);
    EXPECT_TRUE(timer->isSingleShot());

    std::unique_ptr<QTableWidget> narrow(new QTableWidget);
    HardwareConfigProposalDialog::fillUserVariableTable(narrow.get(), QJsonArray(), 100);
    // The requested width of 100 is raised to the minimum of 120.
    EXPECT_EQ(narrow->columnWidth(0), 120);
}

TEST_F(ProposalDialogTest, AddSlotAndHardwareVariables)
{
    ProposalInput in;
    // Uses rack so that the frame holds the same modules as the proposal; the plan is made against
    // the frame.
    in.existing = rack(R"([{"slot":0,"module":"QV110"},{"slot":1,"module":"QV-16DI"},{"slot":2,"module":"QV-16DO"}])");
    in.proposed = arr(R"([{"slot":3,"module":"QV-4AI"}])");
    in.maxSlots = 4;
    open(in);
    ModalAnswerer answerer;
    click("addSlotButton");
    // Slots 1 to 3 are taken, so the new one gets 4, with the first module of the expansion list.
    EXPECT_EQ(dialog->proposedSlotChanges(), arr(R"([{"slot":3,"module":"QV-4AI"},{"slot":4,"module":"QV-16DI"}])"));
    EXPECT_NE(top("Slot 4 — QV-16DI (Proposed)"), nullptr);
    // All four slots are now in use, so the second click only brings up the message.
    click("addSlotButton");
    EXPECT_EQ(answerer.texts, QStringList({"Add Slot|No free expansion slots available (1..4)."}));

    click("addHardwareVariableButton");
    // Renaming DI_1 frees that name, yet the next row is called DI_2 because the counter never
    // goes back.
    hardwareTable()->item(hardwareTable()->rowCount() - 1, 0)->setText("Renamed");
    click("addHardwareVariableButton");
    QStringList names;
    for (int row = 0; row < hardwareTable()->rowCount(); ++row)
        names << hardwareTable()->item(row, 0)->text();
    EXPECT_EQ(names, QStringList({"Renamed", "DI_2"}));
    EXPECT_EQ(hardwareTable()->item(1, 2)->text(), "BOOL");

    hardwareTable()->clearSelection();
    hardwareTable()->setCurrentCell(0, 0);
    click("removeHardwareVariablesButton");
    ASSERT_EQ(hardwareTable()->rowCount(), 1);
    EXPECT_EQ(hardwareTable()->item(0, 0)->text(), "DI_2");
    hardwareTable()->clearSelection();
    // Clearing the selection is not enough, because the current row stands in for a missing
    // selection. With cell -1, -1 there is neither, and the message appears.
    hardwareTable()->setCurrentCell(-1, -1);
    click("removeHardwareVariablesButton");
    EXPECT_EQ(answerer.texts.last(), "Remove Selected|Select one or more hardware variable rows first.");
}

TEST_F(ProposalDialogTest, DeleteSlotByItsItems)
{
    ProposalInput in;
    in.existing = rack(R"([{"slot":0,"module":"QV110"},{"slot":1,"module":"QV-16DI"}])");
    // Mixes numbered and unnumbered proposals, so that deleting slot 2 shows how the others move
    // up.
    in.proposed = arr(R"([{"slot":2,"module":"QV-16DO"},{"module":"QV-4AI"},{"module":"QV-2AO"},{"slot":3,"module":"QV-8DI8DO"}])");
    in.maxSlots = 6;
    in.mappings = arr(R"([{"var_name":"Out","io_kind":"do","slot":2,"channel":1,"at":"Y20"},
                          {"var_name":" Lost ","io_kind":"ai_tc","placeholder":true},
                          {"var_name":"Keep","io_kind":"di","slot":1,"channel":1,"at":"X20"}])");
    open(in);
    ASSERT_EQ(hardwareTable()->rowCount(), 3);
    ModalAnswerer answerer;

    // The first click finds no current item, the second a channel of an installed slot. Neither
    // may change the proposal.
    tree()->setCurrentItem(nullptr);
    click("deleteSlotButton");
    tree()->setCurrentItem(top("Slot 1")->child(0)->child(0));
    click("deleteSlotButton");
    EXPECT_EQ(answerer.texts, QStringList({"Delete Slot|Select a proposed slot or unassigned slot first.",
                                           "Delete Slot|Only proposed slots or the unassigned slot can be deleted."}));

    // A channel row stands for its slot.
    tree()->setCurrentItem(top("Slot 2")->child(0)->child(0));
    click("deleteSlotButton");
    // The numbered proposal moves from 3 to 2 first, then the unnumbered ones take 3 and 4 in
    // their own order.
    EXPECT_EQ(dialog->proposedSlotChanges(),
              arr(R"([{"slot":2,"module":"QV-8DI8DO"},{"slot":3,"module":"QV-4AI"},{"slot":4,"module":"QV-2AO"}])"));

    tree()->setCurrentItem(top("Unassigned Slot"));
    click("deleteSlotButton");
    QStringList names;
    for (int row = 0; row < hardwareTable()->rowCount(); ++row)
        names << hardwareTable()->item(row, 0)->text();
    // The row of the unassigned variable goes with its slot, and the two variables that have a
    // slot stay.
    EXPECT_EQ(names, QStringList({"Out", "Keep"}));
    EXPECT_EQ(top("Unassigned Slot"), nullptr);
    EXPECT_EQ(dialog->currentMappings().size(), 2);
}

TEST_F(ProposalDialogTest, DeletingTheAutoItemRemovesEveryUnnumberedSlot)
{
    ProposalInput in;
    in.existing = arr(R"([{"slot":0,"module":"QV110"}])");
    // A proposal for slot 0 counts as unnumbered, just like one without a slot. Deleting either
    // item removes both.
    in.proposed = arr(R"([{"slot":2,"module":"QV-16DO"},{"module":"QV-4AI"},{"slot":0,"module":"QV-2AO"}])");
    in.mappings = arr(R"([{"var_name":"Out","io_kind":"do","slot":2,"channel":1,"at":"Y20"}])");
    open(in, false);
    tree()->setCurrentItem(top("Slot (auto) — QV-2AO"));
    click("deleteSlotButton");
    // Without a frame the tree is rebuilt from the edited slots: what it shows is what a confirmation takes.
    EXPECT_EQ(dialog->proposedSlotChanges(), arr(R"([{"slot":1,"module":"QV-16DO"}])"));
    EXPECT_EQ(topTexts(), QStringList({"Slot 0 — QV110 (Installed)", "Slot 1 — QV-16DO (Proposed)"}));
    // The mapping follows its module from slot 2 to slot 1, while its address text stays as it
    // was.
    EXPECT_EQ(dialog->currentMappings(), arr(R"([{"var_name":"Out","io_kind":"do","slot":1,"channel":1,"at":"Y20"}])"));
    ModalAnswerer answerer;
    QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
    EXPECT_EQ(dialog->exec(), 1) << answerer.texts.join('\n').toStdString();
    EXPECT_EQ(dialog->proposedSlots(), arr(R"([{"slot":1,"module":"QV-16DO"}])"));
}

TEST_F(ProposalDialogTest, AfterASlotEditTheTreeAndTheConfirmedSlotsAgree)
{
    ProposalInput in;
    in.existing = arr(R"([{"slot":0,"module":"QV110"}])");
    in.proposed = arr(R"([{"slot":1,"module":"QV-16DI"},{"slot":2,"module":"QV-16DO"}])");
    open(in);
    tree()->setCurrentItem(top("Slot 2"));
    click("deleteSlotButton");
    EXPECT_EQ(topTexts(), QStringList({"Slot 0 — QV110 (Installed)", "Slot 1 — QV-16DI (Proposed)"}));
    // The tree was rebuilt after the deletion, so this checks that the remaining slot got its
    // module selector again.
    ASSERT_NE(tree()->itemWidget(top("Slot 1"), 2), nullptr);

    QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
    EXPECT_EQ(dialog->exec(), 1);
    // The confirmed list must match what the tree shows; the deleted slot must not come back.
    EXPECT_EQ(dialog->proposedSlots(), arr(R"([{"slot":1,"module":"QV-16DI"}])"));
}

// Two proposals for one slot: both are shown, the later one marked, through
// re-plans; the confirmation refuses them until one is deleted.
TEST_F(ProposalDialogTest, TwoProposalsForOneSlotAreBothShownAndNotConfirmed)
{
    // Both ways of refreshing the tree have to keep the duplicate: through a plan made with the
    // frame, and from the edited slots alone.
    for (const bool withFrame : {true, false}) {
        SCOPED_TRACE(withFrame ? "planned" : "without a frame");
        ProposalInput in;
        in.existing = arr(R"([{"slot":0,"module":"QV110","role":"coupler"}])");
        in.proposed = arr(R"([{"slot":2,"module":"QV-16DO"},{"slot":2,"module":"QV-4AI"}])");
        in.maxSlots = 4;
        open(in, withFrame);
        const QStringList both{"Slot 0 — QV110 (Installed)", "Slot 2 — QV-16DO (Proposed)",
                               "Slot 2 — QV-4AI (Conflicting)"};
        // The first proposal for a slot counts as proposed and the later one as conflicting.
        EXPECT_EQ(topTexts(), both);
        QTreeWidgetItem *conflicting = top("Slot 2 — QV-4AI");
        ASSERT_NE(conflicting, nullptr);
        EXPECT_EQ(conflicting->background(0).color(), QColor(255, 210, 210));
        EXPECT_FALSE(conflicting->toolTip(0).isEmpty());
        // The conflicting slot keeps its module selector.
        EXPECT_NE(tree()->itemWidget(conflicting, 2), nullptr);

        {
            ModalAnswerer answerer;
            // Shown instead of executed, because a refused confirmation leaves the dialog open and
            // exec would not return.
            dialog->show();
            click("confirmButton");
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(answerer.texts,
                      QStringList{"Invalid Hardware Configuration|Slot 2 holds two proposed modules, QV-16DO and "
                                  "QV-4AI. Delete one of them before confirming."});
        }
        EXPECT_EQ(topTexts(), both) << "the refused confirmation changes nothing";

        // A slot added beside them keeps both.
        click("addSlotButton");
        // The two proposals occupy the single number 2, so the first free slot is 1.
        EXPECT_EQ(topTexts(), QStringList({"Slot 0 — QV110 (Installed)", "Slot 1 — QV-16DI (Proposed)",
                                           "Slot 2 — QV-16DO (Proposed)", "Slot 2 — QV-4AI (Conflicting)"}));

        // Deleting the marked one leaves the other.
        tree()->setCurrentItem(top("Slot 2 — QV-4AI"));
        // Deletion takes out this one item and not the number, so the other proposal for slot 2
        // remains.
        click("deleteSlotButton");
        EXPECT_EQ(topTexts(), QStringList({"Slot 0 — QV110 (Installed)", "Slot 1 — QV-16DI (Proposed)",
                                           "Slot 2 — QV-16DO (Proposed)"}));
        ModalAnswerer answerer;
        QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
        EXPECT_EQ(dialog->exec(), 1) << answerer.texts.join('\n').toStdString();
        EXPECT_EQ(dialog->proposedSlots(), arr(R"([{"slot":1,"module":"QV-16DI"},{"slot":2,"module":"QV-16DO"}])"));
    }
}

TEST_F(ProposalDialogTest, ConvertingVariablesBetweenTheTables)
{
    ProposalInput in;
    in.mappings = arr(R"([{"var_name":"A","io_kind":"di","slot":0},{"var_name":"B","io_kind":"di","slot":0},
                          {"var_name":"C","io_kind":"ai_420ma","slot":0,"comment":"level"},{"var_name":"D","io_kind":"do","slot":0}])");
    in.request = obj(R"({"user-variables":[{"name":"Speed"}]})");
    open(in);
    QTableWidget *hw = hardwareTable();
    QTableWidget *user = userTable();
    ModalAnswerer answerer;

    // With its type cell empty, A becomes REAL through the fallback; otherwise BOOL would have
    // been carried over.
    hw->item(0, 2)->setText("");
    hw->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 3), true);
    // Adds to the first range. Row 1 stays unselected, so the conversion has to handle rows that
    // are not adjacent.
    hw->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 3), true);
    click("convertToUserVariableButton");
    ASSERT_EQ(user->rowCount(), 3);
    // A comes before C as in the source table, although the rows are removed from the bottom up.
    EXPECT_EQ(user->item(1, 0)->text(), "A");
    EXPECT_EQ(qobject_cast<QComboBox *>(user->cellWidget(1, 1))->currentText(), "REAL");
    EXPECT_EQ(user->item(2, 0)->text(), "C");
    // The type shown for C is UINT, which the user table does not offer, so the selector falls
    // back to REAL.
    EXPECT_EQ(qobject_cast<QComboBox *>(user->cellWidget(2, 1))->currentText(), "REAL");
    EXPECT_EQ(user->item(2, 2)->text(), "level");
    ASSERT_EQ(hw->rowCount(), 2);

    // A lower-case "d" is enough to block the conversion of "D", because names are compared
    // without regard to case.
    user->item(0, 0)->setText("d");
    hw->clearSelection();
    hw->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 3), true);  // D, while d is a user variable
    click("convertToUserVariableButton");
    EXPECT_EQ(answerer.texts.value(0), "Convert Variable|Variable name \"D\" already exists in user variables.");
    // The refusal came before any row was removed.
    EXPECT_EQ(hw->rowCount(), 2);

    user->clearSelection();
    user->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 2), true);
    click("convertToHardwareVariableButton");
    EXPECT_EQ(hw->rowCount(), 3);
    EXPECT_EQ(hw->item(2, 0)->text(), "A");
    // A variable that comes back starts as kind di and is appended at the end, wherever it stood
    // before.
    EXPECT_EQ(HardwareConfigProposalDialog::currentKind(qobject_cast<QComboBox *>(hw->cellWidget(2, 1))), "di");
    EXPECT_EQ(child<QTimer>("replanTimer")->isActive(), true);
}

TEST_F(ProposalDialogTest, RenumberingProposedSlots)
{
    struct Case
    {
        const char *existing, *proposed;
        int maxSlots;
        const char *mappings, *slotList, *movedMappings;
    };
    // The first case has slots 1 and 2 installed: B moves from 3 to 3, A from 5 to 4, and C, which
    // has no number, gets 5. The second has room for one module, so B is dropped. The fourth has
    // two modules on slot 3, and the mapping follows the later one to slot 4. The last drops a
    // module whose name is blank.
    const QList<Case> cases{
        {R"([{"slot":1},{"slot":2}])", R"([{"slot":5,"module":"A"},{"slot":3,"module":"B"},{"module":"C"}])", 5,
         R"([{"var_name":"x","slot":5},{"var_name":"y","slot":3}])",
         R"([{"slot":3,"module":"B"},{"slot":4,"module":"A"},{"slot":5,"module":"C"}])",
         R"([{"var_name":"x","slot":4},{"var_name":"y","slot":3}])"},
        {R"([{"slot":1},{"slot":2}])", R"([{"slot":4,"module":"A"},{"module":"B"}])", 3, R"([])",
         R"([{"slot":3,"module":"A"}])", R"([])"},
        {R"([{"slot":1}])", R"([{"slot":5,"module":"A"},{"slot":7,"module":"B"}])", 8, R"([])",
         R"([{"slot":2,"module":"A"},{"slot":3,"module":"B"}])", R"([])"},
        {R"([{"slot":1},{"slot":2}])", R"([{"slot":3,"module":"A"},{"slot":3,"module":"B"}])", 6,
         R"([{"var_name":"x","slot":3}])", R"([{"slot":3,"module":"A"},{"slot":4,"module":"B"}])",
         R"([{"var_name":"x","slot":4}])"},
        {R"([])", R"([{"slot":1,"module":"A"},{"slot":2,"module":" "}])", 4, R"([])", R"([{"slot":1,"module":"A"}])",
         R"([])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proposed);
        ProposalInput in;
        in.existing = arr(c.existing);
        in.proposed = arr(c.proposed);
        in.maxSlots = c.maxSlots;
        in.mappings = arr(c.mappings);
        // Opened without a frame, so that no plan made with it alters the renumbered result.
        open(in, false);
        dialog->normalizeProposedSlots();
        EXPECT_EQ(dialog->proposedSlotChanges(), arr(c.slotList));
        EXPECT_EQ(dialog->currentMappings(), arr(c.movedMappings));
    }
}

TEST_F(ProposalDialogTest, MappingComparisonsDecideTheRefresh)
{
    const QJsonArray a = arr(R"([{"var_name":"x","io_kind":"di","at":"X0","slot":0,"channel":1}])");
    const QJsonArray renamed = arr(R"([{"var_name":"y","io_kind":"di","at":"X0","slot":0,"channel":1}])");
    const QJsonArray moved = arr(R"([{"var_name":"y","io_kind":"di","at":"X1","slot":0,"channel":2}])");
    // Differs from the first array only by an explicit at_pending of false.
    const QJsonArray pending = arr(R"([{"var_name":"x","io_kind":"di","at":"X0","slot":0,"channel":1,"at_pending":false}])");
    EXPECT_TRUE(HardwareConfigProposalDialog::sameMappings(a, a));
    EXPECT_FALSE(HardwareConfigProposalDialog::sameMappings(a, renamed));
    EXPECT_TRUE(HardwareConfigProposalDialog::onlyNamesChanged(a, renamed));
    // Identical mappings do not count as a change of names; something has to differ.
    EXPECT_FALSE(HardwareConfigProposalDialog::onlyNamesChanged(a, a));
    // Here the name differs, but so do the address and the channel, so showing the new name alone
    // would not be enough.
    EXPECT_FALSE(HardwareConfigProposalDialog::onlyNamesChanged(a, moved));
    // An explicit false and a missing key are not treated as equal.
    EXPECT_FALSE(HardwareConfigProposalDialog::sameBinding(a[0].toObject(), pending[0].toObject()));
}

TEST_F(ProposalDialogTest, ConfirmValidatesSlotsAndNames)
{
    struct Case
    {
        const char *name;
        ProposalInput in;
        QStringList hardwareNames;
        int code;
        QString message;
    };
    // A code of -1 stands for a refused confirmation, where message is the one box expected. The
    // angle brackets in the module name must appear as they are, and the name clash quotes the
    // second spelling.
    const QList<Case> cases{
        {"nothing proposed, no issues", {arr(R"([{"slot":0,"module":"QV110"}])"), {}, 4,
                                         arr(R"([{"var_name":"S","io_kind":"di","slot":0,"channel":1,"at":"X0"}])"), {}, {},
                                         obj(R"({"ok":true})")},
         {}, 1, {}},
        {"module outside the catalogue", {{}, arr(R"([{"slot":1,"module":"<b>XY</b>"}])"), 4, {}, {}, {}, {}}, {}, -1,
         "Invalid Hardware Configuration|Module <b>XY</b> is not in the current PLC hardware catalog."},
        {"names clash", {{}, {}, 4, arr(R"([{"var_name":"Motor","io_kind":"do","slot":0},{"var_name":"motor","io_kind":"do","slot":0}])"),
                         {}, {}, {}},
         {}, -1, "Invalid Variable Name|Duplicate hardware variable name \"motor\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.in);
        ModalAnswerer answerer;
        if (c.code >= 0) {
            QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
            EXPECT_EQ(dialog->exec(), c.code);
            EXPECT_TRUE(answerer.texts.isEmpty());
        } else {
            // The dialog is shown rather than executed in the refusing cases, since it stays open
            // and exec would not return.
            dialog->show();
            click("confirmButton");
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(answerer.texts, QStringList({c.message}));
        }
    }

    // Renumbered first: slots beyond the range or of an installed module pass without a warning, a module without room is dropped.
    ProposalInput renumbered;
    renumbered.existing = arr(R"([{"slot":0,"module":"QV110"},{"slot":1,"module":"QV-16DI"}])");
    // Sorted by slot the modules stand at 1, 8 and 9. Slots 2 and 3 are free, so the first two
    // take them and the one from 9 is dropped.
    renumbered.proposed = arr(R"([{"slot":9,"module":"QV-16DO"},{"slot":8,"module":"QV-4AI"},{"slot":1,"module":"QV-2AO"}])");
    renumbered.maxSlots = 3;
    open(renumbered, false);
    ModalAnswerer answerer;
    QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
    EXPECT_EQ(dialog->exec(), 1);
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    // Compared as compact text, so that a failure prints both lists readably.
    EXPECT_EQ(QJsonDocument(dialog->proposedSlots()).toJson(QJsonDocument::Compact).toStdString(),
              R"([{"module":"QV-2AO","slot":2},{"module":"QV-4AI","slot":3}])");
}

TEST_F(ProposalDialogTest, AllocationIssuesAreNumberedAcrossTheirSources)
{
    // Each source holds entries that raise an issue or vary its wording, and entries that must not
    // raise one: Level and Mem have no clash, the blank pulse address is ignored, and the pinned
    // message is only a note.
    const QJsonObject result = obj(R"({
        "requirement_mappings":[
            {"var_name":"Auto","io_kind":"di","at":"%d8000","placeholder":false,"source":"manual"},
            {"var_name":"Level","io_kind":"ai_0_10v","at":"%IW4"},
            {"var_name":"Start","io_kind":"di","at":"%QX0.1"},
            {"var_name":"Mem","io_kind":"di","at":"M10"}],
        "skipped_requirements":[{"request":{"require":{"io_kind":"di","points":8}}},{"request":{"module_ref":"TK3908"}},
                                {"request":{}},{"request":{"require":{"io_kind":"di","points":0}}}],
        "diagnostics":[{"code":"pinned_io_kind_subtype","message":"do pinned to do_npn"},{"code":"x","message":"Other"}],
        "pulse_wizard_io_addresses":["Y0"," "],
        "io_usage":{"free_channels":3,"total_channels":16}})");
    const AllocationIssueReport report = analyzeAllocationIssues(result);
    ASSERT_TRUE(report.hasIssues);
    // The numbers run on from one source to the next: 1 and 2 are mappings, 3 to 6 skipped
    // requirements and 7 a diagnostic. Notes and the usage line carry no number. A point count of
    // 0 is left out, an entry without details becomes a dash, and 3 free of 16 channels gives 13
    // used.
    EXPECT_EQ(report.userText.toStdString(),
              QStringList({"1. Variable \"Auto\" (DI) has no free physical channel; an address will be "
                           "auto-allocated from the current project",
                           "2. Variable \"Start\" requires Digital Input (DI) but is mapped to Digital Output (DO) address %QX0.1",
                           "3. Catalog cannot match IO requirement: di × 8", "4. Catalog cannot match IO requirement: TK3908",
                           "5. Catalog cannot match IO requirement: -", "6. Catalog cannot match IO requirement: di",
                           "7. Other", "do pinned to do_npn",
                           "Note: High-speed pulse wizard has reserved port %Y000, reducing DI/DO channels available for user signals.",
                           "Project IO channels: 13 used / 16 total, 3 remaining."})
                  .join('\n')
                  .toStdString());
    // The first line is an introduction, so issue 2 stands at index 2 and issue 7 at index 7.
    const QStringList ai = report.aiText.split('\n');
    EXPECT_EQ(ai.first(), "Hardware allocation is insufficient. User must choose how to proceed. Issues:");
    EXPECT_EQ(ai.at(2).toStdString(), "2. KIND_MISMATCH: variable \"Start\" requires io_kind=DI (DI) but mapped to %QX0.1 (DO address)");
    EXPECT_EQ(ai.at(7), "7. x: Other");
    EXPECT_TRUE(ai.last().startsWith("Suggested fix for AI:"));

    // A pinned-kind note and the channel usage are no issues by themselves, and without an issue
    // both texts stay empty.
    const AllocationIssueReport notesOnly = analyzeAllocationIssues(
        obj(R"({"diagnostics":[{"code":"pinned_io_kind_subtype","message":"do pinned"}],"io_usage":{"free_channels":1,"total_channels":2}})"));
    EXPECT_FALSE(notesOnly.hasIssues);
    EXPECT_TRUE(notesOnly.userText.isEmpty());
    EXPECT_TRUE(notesOnly.aiText.isEmpty());
}

TEST_F(ProposalDialogTest, InsufficientAllocationChoiceEndsOrKeepsTheReview)
{
    struct Case
    {
        const char *button;
        int code;
        bool anyway;
        bool refine;
    };
    // Two choices end the dialog, and the other two, including closing the window, return to it.
    // For those, -1 means that it stays open.
    for (const Case &c : {Case{"continueAnywayButton", 1, true, false}, Case{"continueWithAiButton", 2, false, true},
                          Case{"resolveManuallyButton", -1, false, false}, Case{nullptr, -1, false, false}}) {
        SCOPED_TRACE(c.button ? c.button : "window closed");
        ProposalInput in;
        in.mappings = arr(R"([{"var_name":"Lost","io_kind":"di","placeholder":true,"source":"placeholder"}])");
        in.result = obj(R"({"ok":true})");
        open(in, false);
        int choices = 0;
        ModalAnswerer answerer([&](QWidget *modal) {
            // The answerer may also be handed the proposal dialog itself, which this handler has
            // to leave alone.
            if (modal->objectName() != "insufficientIoDialog")
                return;
            ++choices;
            if (c.button)
                modal->findChild<QPushButton *>(c.button)->click();
            else
                modal->close();
            // The dialog goes on running after these choices, so the test has to reject it to make
            // exec return. The call is queued because the choice window is still being handled
            // here.
            if (c.code < 0)
                QTimer::singleShot(0, dialog.get(), [this] { dialog->reject(); });
        });
        QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
        const int code = dialog->exec();
        EXPECT_EQ(choices, 1);
        // The rejection queued above ends with code 0.
        EXPECT_EQ(code, c.code < 0 ? 0 : c.code);
        EXPECT_EQ(dialog->continuedAnyway(), c.anyway);
        // The summary is filled only when the user continues anyway, and the analysis for refining
        // only when that is chosen.
        EXPECT_EQ(dialog->issueSummary().startsWith("1. Variable \"Lost\""), c.anyway);
        EXPECT_EQ(dialog->refineAnalysis().contains("AUTO_ALLOCATE"), c.refine);
    }
}

TEST_F(ProposalDialogTest, AuditBannerStandsBelowTheHeaderAsPlainText)
{
    open({});
    // Text made up of spaces alone must not create a banner.
    HardwareConfigProposalDialog::showAuditWarning(dialog.get(), "   ");
    EXPECT_EQ(child<QLabel>("hwAuditBypassWarning"), nullptr);
    HardwareConfigProposalDialog::showAuditWarning(dialog.get(), " <a href='x'>audit</a> skipped ");
    QLabel *banner = child<QLabel>("hwAuditBypassWarning");
    ASSERT_NE(banner, nullptr);
    // Plain text keeps the tags from being read as markup; they appear literally, with the outer
    // spaces trimmed.
    EXPECT_EQ(banner->textFormat(), Qt::PlainText);
    EXPECT_EQ(banner->text(), "<a href='x'>audit</a> skipped");
    // Index 1 is the position directly below the header.
    EXPECT_EQ(dialog->layout()->indexOf(banner), 1);
}

TEST_F(ProposalDialogTest, EditsWithinTheBatchingPeriodCauseOneReplan)
{
    ProposalInput in;
    in.existing = arr(R"([{"slot":0,"module":"QV110","role":"coupler"}])");
    in.mappings = arr(R"([{"var_name":"Start","io_kind":"di","slot":0,"channel":1,"at":"X000","source":"existing_hardware"}])");
    open(in);
    auto *timer = child<QTimer>("replanTimer");
    // The spy counts the timeouts of the timer, and each of them stands for one batched re-plan.
    QSignalSpy replans(timer, &QTimer::timeout);
    // The first plan has no layout to compare with and builds the tree anew.
    hardwareTable()->item(0, 3)->setText("start button");
    ASSERT_TRUE(waitFor([&] { return replans.count() == 1; }));
    // Taken only now, because the first plan rebuilt the tree and would have destroyed an item
    // fetched earlier.
    QTreeWidgetItem *cpu = top("Slot 0");
    // Three edits without running the event loop in between, so they all fall into one batching
    // period.
    for (const char *name : {"Start1", "Start2", "Stop"})
        hardwareTable()->item(0, 0)->setText(name);
    EXPECT_TRUE(timer->isActive());
    // Until the timer fires, the mappings still hold the old name.
    EXPECT_EQ(dialog->currentMappings().at(0).toObject().value("var_name"), "Start");
    ASSERT_TRUE(waitFor([&] { return replans.count() > 1; }));
    // Gives a surplus re-plan the chance to show up before the count is checked.
    QApplication::processEvents();
    EXPECT_EQ(replans.count(), 2);
    EXPECT_FALSE(timer->isActive());
    const QJsonObject mapping = dialog->currentMappings().at(0).toObject();
    EXPECT_EQ(mapping.value("var_name"), "Stop");
    // The address survives the rename, and the comment from the earlier edit is kept.
    EXPECT_EQ(mapping.value("at"), "X000");
    EXPECT_EQ(mapping.value("comment"), "start button");
    // Only the name changed: the tree keeps its items and shows the new name.
    EXPECT_EQ(top("Slot 0"), cpu);
    EXPECT_EQ(group(cpu, "CPU DI")->child(0)->text(1), "Stop");

    // A new variable carries no binding of its own; the plan finds it a channel on the installed
    // hardware and fills in the address.
    click("addHardwareVariableButton");
    ASSERT_TRUE(waitFor([&] { return replans.count() == 3; }));
    const QJsonObject added = dialog->currentMappings().at(1).toObject();
    EXPECT_EQ(added.value("var_name"), "DI_1");
    EXPECT_EQ(added.value("source"), "existing_hardware");
    EXPECT_FALSE(added.value("at").toString().isEmpty());
}

TEST_F(ProposalDialogTest, ADeletedSlotIsNotAddedBackByItsOwnReplan)
{
    ProposalInput in;
    in.existing = arr(R"([{"slot":0,"module":"QV110","role":"coupler"}])");
    in.proposed = arr(R"([{"slot":1,"module":"QV-4TC"}])");
    // Nothing but the proposed module offers a channel for this kind, so the variable depends on
    // the slot that is deleted below.
    in.mappings = arr(R"([{"var_name":"Oven","io_kind":"ai_tc","slot":1,"channel":1,"source":"proposed_module","at_pending":true}])");
    open(in);
    tree()->setCurrentItem(top("Slot 1"));
    click("deleteSlotButton");
    EXPECT_TRUE(dialog->proposedSlotChanges().isEmpty());
    // The variable is reported as unsupported instead of bringing the module straight back.
    EXPECT_EQ(dialog->unsupportedAssignments(), arr(R"([{"var_name":"Oven","io_kind":"ai_tc"}])"));
    EXPECT_EQ(topTexts().last(), "Unassigned Slot");

    // A later edit plans as usual again and may bring a module for the variable.
    auto *timer = child<QTimer>("replanTimer");
    QSignalSpy replans(timer, &QTimer::timeout);
    // Editing the comment is enough to start a plan, and the suppression set by the deletion no
    // longer applies to it.
    hardwareTable()->item(0, 3)->setText("oven");
    ASSERT_TRUE(waitFor([&] { return replans.count() == 1; }));
    EXPECT_TRUE(dialog->unsupportedAssignments().isEmpty());
    ASSERT_EQ(dialog->proposedSlotChanges().size(), 1);
    EXPECT_EQ(dialog->proposedSlotChanges().at(0).toObject().value("module"), "QV-4TC");
    EXPECT_EQ(dialog->currentMappings().at(0).toObject().value("comment"), "oven");
}

TEST_F(ProposalDialogTest, AModuleChosenInASlotsSelectorIsPlannedWithItsOwnChannels)
{
    // The user picks a module without outputs: the lamp cannot stay on that slot, also when its kind
    // is the one the old module's channel names (the mapping would be taken over as it was).
    struct Case
    {
        const char *module, *mapping;
    };
    // In the first case the module has inputs and outputs, in the second only outputs, and there
    // the mapping uses the narrower kind do_pnp.
    for (const Case &c : {Case{"QV-8DI8DO", R"([{"var_name":"Lamp","io_kind":"do","slot":1,"channel":9,"module":"QV-8DI8DO",
                                                "source":"proposed_module","at_pending":true}])"},
                          Case{"QV-16DO", R"([{"var_name":"Lamp","io_kind":"do_pnp","slot":1,"channel":3,"module":"QV-16DO",
                                              "source":"proposed_module","at_pending":true}])"}}) {
        SCOPED_TRACE(c.module);
        ProposalInput in;
        in.existing = arr(R"([{"slot":0,"module":"QV110","role":"coupler"}])");
        in.proposed = QJsonArray{QJsonObject{{"slot", 1}, {"module", c.module}}};
        in.mappings = arr(c.mapping);
        open(in);
        auto *selector = qobject_cast<QComboBox *>(tree()->itemWidget(top("Slot 1"), 2));
        ASSERT_NE(selector, nullptr);
        auto *timer = child<QTimer>("replanTimer");
        QSignalSpy replans(timer, &QTimer::timeout);
        const int inputs = selector->findText("QV-16DI");
        ASSERT_GE(inputs, 0);
        selector->setCurrentIndex(inputs);
        // Setting the index in code does not emit activated, which a combo box sends for a choice
        // made by the user, so the test emits it itself.
        emit selector->activated(inputs);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(dialog->proposedSlotChanges(), in.proposed) << "the plan follows only with the re-plan";
        ASSERT_TRUE(waitFor([&] { return replans.count() == 1; }));
        EXPECT_EQ(dialog->proposedSlotChanges(), arr(R"([{"slot":1,"module":"QV-16DI"}])"));
        // The lamp has to leave the slot: it is now bound to slot 0 on the installed hardware.
        const QJsonObject lamp = dialog->currentMappings().at(0).toObject();
        EXPECT_EQ(lamp.value("var_name"), "Lamp");
        EXPECT_EQ(lamp.value("source"), "existing_hardware") << QJsonDocument(lamp).toJson().toStdString();
        EXPECT_EQ(lamp.value("slot").toInt(), 0) << QJsonDocument(lamp).toJson().toStdString();
        EXPECT_EQ(top("Slot 1")->text(0), "Slot 1 — QV-16DI (Proposed)");
        EXPECT_TRUE(rowsNamed(top("Slot 1"), "Lamp").isEmpty());

        // Confirming afterwards must keep the module chosen in the selector.
        QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
        EXPECT_EQ(dialog->exec(), 1);
        EXPECT_EQ(dialog->proposedSlots(), arr(R"([{"slot":1,"module":"QV-16DI"}])"));
    }
}

TEST_F(ProposalDialogTest, AMappingNeverKeepsAChannelOfADeletedModule)
{
    ProposalInput in;
    in.existing = arr(R"([{"slot":0,"module":"QV110","role":"coupler"}])");
    in.maxSlots = 7;
    // A deleted slot whose number the next module takes over: the deleted module's inputs do not stay on it.
    in.proposed = arr(R"([{"slot":1,"module":"QV-16DI"},{"slot":2,"module":"QV-8DI8DO"}])");
    // Channel 16 of slot 1 belongs to the first module. After the deletion the second module
    // becomes slot 1, so a mapping matched by slot number alone would end up on the wrong
    // hardware.
    in.mappings = arr(R"([{"var_name":"Door","io_kind":"di","slot":1,"channel":16,"module":"QV-16DI",
                           "source":"proposed_module","at_pending":true}])");
    open(in);
    tree()->setCurrentItem(top("Slot 1"));
    click("deleteSlotButton");
    EXPECT_EQ(dialog->proposedSlotChanges(), arr(R"([{"slot":1,"module":"QV-8DI8DO"}])"));
    const QJsonObject door = dialog->currentMappings().at(0).toObject();
    EXPECT_NE(door.value("module"), "QV-16DI") << QJsonDocument(door).toJson().toStdString();
    EXPECT_NE(door.value("channel").toInt(), 16) << QJsonDocument(door).toJson().toStdString();
}

TEST_F(ProposalDialogTest, DeletingASlotWithOccupiedChannelsAsksFirst)
{
    ProposalInput in;
    in.existing = rack(R"([{"slot":0,"module":"QV110","role":"coupler"},{"slot":2,"module":"QV-16DI"}])");
    QString used;
    // Takes the first address that the frame lists for slot 2, so the test does not depend on how
    // addresses are assigned.
    for (const QJsonValue &row : frame->ioChannelRows()) {
        if (row.toObject().value("slot").toInt() == 2 && used.isEmpty())
            used = row.toObject().value("at").toString();
    }
    ASSERT_FALSE(used.isEmpty());
    // A global variable at that address makes the channel occupied by the project, and that is
    // what triggers the question on deletion.
    auto variable = std::make_shared<PLC_Var>(plc, QStringLiteral("Door"), PLC_DataType());
    variable->setAddress(used);
    plc->globalVars.push_back(variable);
    in.proposed = arr(R"([{"slot":2,"module":"QV-8DI8DO"}])");
    // Read again after the variable was added, so the bindings are those of the finished project.
    in.result = QJsonObject{{"hardware_bindings", frame->ioChannelRows()}};
    open(in);
    QTreeWidgetItem *slot2 = top("Slot 2");
    ASSERT_NE(slot2, nullptr);
    EXPECT_EQ(slot2->text(0), "Slot 2 — QV-8DI8DO (Proposed)");
    EXPECT_FALSE(rowsNamed(slot2, "(Previously Occupied)").isEmpty());

    const QString question = "Delete Slot|This slot has channels occupied by the current project. "
                             "Are you sure you want to delete it?";
    {
        // Limited to this block, so that the Yes below is given by an answerer of its own and the
        // recorded questions do not mix.
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        tree()->setCurrentItem(slot2);
        click("deleteSlotButton");
        EXPECT_EQ(no.texts, QStringList{question});
    }
    // Declining leaves both the proposal and its item in the tree.
    EXPECT_EQ(dialog->proposedSlotChanges(), in.proposed);
    EXPECT_NE(top("Slot 2 — QV-8DI8DO"), nullptr);
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        // The item is looked up again instead of reusing the earlier pointer.
        tree()->setCurrentItem(top("Slot 2"));
        click("deleteSlotButton");
        EXPECT_EQ(yes.texts, QStringList{question});
    }
    EXPECT_TRUE(dialog->proposedSlotChanges().isEmpty());
    EXPECT_EQ(top("Slot 2 — QV-8DI8DO"), nullptr);
}

TEST_F(ProposalDialogTest, TheConfirmationInstallsNoModuleTheUserHasNotSeen)
{
    // Confirmed straight after Delete Slot: the confirmation's own re-plan does not bring the module back.
    ProposalInput in;
    in.existing = arr(R"([{"slot":0,"module":"QV110","role":"coupler"}])");
    in.proposed = arr(R"([{"slot":1,"module":"QV-4TC"}])");
    in.mappings = arr(R"([{"var_name":"Oven","io_kind":"ai_tc","slot":1,"channel":1,"source":"proposed_module","at_pending":true}])");
    in.result = obj(R"({"ok":true})");
    open(in);
    tree()->setCurrentItem(top("Slot 1"));
    click("deleteSlotButton");
    ASSERT_TRUE(dialog->proposedSlotChanges().isEmpty());
    QStringList asked;
    ModalAnswerer answerer([&](QWidget *modal) {
        // The handler also sees the proposal dialog and must not close it. Since dialog is read at
        // each call, the handler also fits the second dialog opened below.
        if (modal == dialog.get())
            return;
        asked << modal->objectName();
        if (auto *anyway = modal->findChild<QPushButton *>("continueAnywayButton"))
            anyway->click();
        else
            modal->close();
    });
    QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
    EXPECT_EQ(dialog->exec(), 1);
    // Exactly one window appeared: the shortage was put to the user and nothing else was asked.
    EXPECT_EQ(asked, QStringList{"insufficientIoDialog"});
    EXPECT_TRUE(dialog->continuedAnyway());
    EXPECT_EQ(dialog->proposedSlots(), QJsonArray());
    EXPECT_EQ(topTexts(), QStringList({"Slot 0 — QV110 (Installed)", "Unassigned Slot"}));

    // A variable added just before the confirmation (the batching period not over) gets no unseen module either.
    in.proposed = QJsonArray();
    in.mappings = arr(R"([{"var_name":"Start","io_kind":"di","slot":0,"channel":1,"at":"X000","source":"existing_hardware"}])");
    open(in);
    asked.clear();
    click("addHardwareVariableButton");
    auto *kind = qobject_cast<QComboBox *>(hardwareTable()->cellWidget(1, 1));
    ASSERT_NE(kind, nullptr);
    // Changing the kind to ai_tc starts the timer and leaves a variable for which the installed
    // hardware has no channel.
    kind->setCurrentIndex(kind->findData("ai_tc"));
    ASSERT_TRUE(child<QTimer>("replanTimer")->isActive());
    // Confirmed while the timer is still running, so the confirmation has to take in the pending
    // edit itself.
    QTimer::singleShot(0, dialog.get(), [this] { click("confirmButton"); });
    EXPECT_EQ(dialog->exec(), 1);
    EXPECT_EQ(asked, QStringList{"insufficientIoDialog"});
    EXPECT_EQ(dialog->proposedSlots(), QJsonArray());
}

// What the dialog paints: the audit banner with its text above the sections, and each section's own page.
TEST_F(ProposalDialogTest, EachSectionIsPaintedBelowTheAuditBanner)
{
    ProposalInput in;
    in.existing = arr(R"([{"slot":0,"module":"QV110","role":"coupler"}])");
    in.proposed = arr(R"([{"slot":1,"module":"QV-8DI8DO"},{"module":"QV-4AI"}])");
    in.mappings = arr(R"([{"var_name":"Start","io_kind":"di","slot":0,"channel":1,"at":"X0"},
                          {"var_name":"Lamp","io_kind":"do","slot":1,"channel":9,"at":"Y20"},
                          {"var_name":"Level","io_kind":"ai_420ma","slot":1,"at_pending":true},
                          {"var_name":"Lost","io_kind":"di","placeholder":true}])");
    in.request = obj(R"({"user-variables":[{"name":"Speed","type":"REAL","comment":"<i>set point</i>"}]})");
    open(in);
    HardwareConfigProposalDialog::showAuditWarning(dialog.get(), "The semantic audit was skipped after two failures.");
    // A fixed size gives every section the same space, which makes the grabbed images comparable.
    dialog->resize(1000, 700);
    dialog->show();
    QApplication::processEvents();
    auto *tabs = child<QTabWidget>("sectionTabs");
    QLabel *banner = child<QLabel>("hwAuditBypassWarning");
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(banner, nullptr);
    ASSERT_GE(tabs->count(), 2);
    // Widget geometry is relative to the parent; mapping it to the dialog gives positions that fit
    // both the image and the other widgets.
    const auto inDialog = [this](const QWidget *w) { return QRect(w->mapTo(dialog.get(), QPoint(0, 0)), w->size()); };
    QList<QImage> pages;
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        tabs->setCurrentIndex(i);
        // Lets the newly selected page be laid out before the dialog is grabbed.
        QApplication::processEvents();
        const QImage shot = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QuorvantisTest::keepScreenshot(shot, QStringLiteral("proposal/tab%1.png").arg(i));
        const QRect bannerArea = inDialog(banner);
        const QRect page = inDialog(tabs->currentWidget());
        ASSERT_TRUE(banner->isVisible());
        EXPECT_LE(bannerArea.bottom(), inDialog(tabs).top());
        // One colour would be an empty background; a second one shows that something was drawn on
        // it.
        EXPECT_GE(QuorvantisTest::distinctColours(shot, bannerArea), 2) << "the banner's text is painted";
        EXPECT_GE(QuorvantisTest::distinctColours(shot, page), 3) << "the section's page is painted";
        pages.append(shot.copy(page));
    }
    // Compares neighbouring sections, so a page left over from the previous tab is noticed.
    for (int i = 1; i < pages.size(); ++i)
        EXPECT_NE(pages[i], pages[i - 1]) << "section " << i << " paints a page of its own";
}
