/*
 * Drives the real hardware frame of a PLC project through the steps a user takes and checks what
 * each step leaves behind. Modules go in by a double click in the catalogue, which works on the
 * slot that is current, so a test selects a slot first. The results are read back from several
 * places that must agree: the rack's module lists, the I/O map tree, the bindings of the PLC's map
 * service and the clipboard. Installing or pasting moves the selection on, so tests select again
 * before they edit what they just placed. A ModalAnswerer has to exist before the call that opens
 * a modal dialog, because that call does not return until the dialog is closed.
 */
#include <app/BulidOutMessage.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/rack/General.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/ShowModuleForm.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/IOMap_Dialog.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <hardware/tree/hardwaretree.h>
#include <project/PLC_Project.h>
#include <project/PlcInfoDialog.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>
#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A QV110 of the installed data with the real hardware frame.
class Frame : public ProjectFixture
{
protected:
    // The frame factory must be installed before the PLC is added, since the PLC takes its
    // Hardwareconfig from it; otherwise the cast below gives null. A fatal failure here makes
    // GoogleTest skip the test body, so the tests use the three pointers without checking them.
    void SetUp() override
    {
        installHardwareFrames();
        ProjectFixture::SetUp();
        plc = addPlc(*project, "PLC1");
        frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
        ASSERT_NE(frame, nullptr);
        rack = frame->cpuModule();
        // Empty slots are found while the rack is on screen, as when the user works on it.
        frame->resize(1100, 600);
        frame->show();
    }
    // The project goes first, while its factory is still registered. The factory is set through a
    // static call and would outlive the fixture, so it is cleared for the tests that run
    // afterwards in the same process.
    void TearDown() override
    {
        ProjectFixture::TearDown();
        PLC_Project::setStandardFrameFactory("Hardwareconfig", nullptr);
    }
    // Negative numbers are left slots, 0 is the CPU and positive numbers are right slots. This is
    // a left click and therefore a toggle: calling it on the slot that is already selected
    // deselects it.
    void select(int slot) { frame->pressFrame(rack->frameAtSlot(slot), Qt::LeftButton); }
    // Installs into the current slot by calling the tree's double-click handler. The name must
    // match exactly one catalogue entry. A failed ASSERT leaves only this helper, so the test goes
    // on and fails again at its next check of the rack.
    void addFromCatalogue(const QString &name)
    {
        QTreeWidget *catalog = frame->hardwareTree()->catalogTree();
        const QList<QTreeWidgetItem *> found = catalog->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        frame->hardwareTree()->on_treeWidget_itemDoubleClicked(found.first(), 0);
    }
    // Gives the texts of the menu the current slot would offer, without showing it. An empty list
    // also stands for a null menu, which is how the tests check that nothing is offered. The menu
    // belongs to the caller and is deleted here.
    QStringList menuOf(Qt::MouseButton button)
    {
        QStringList texts;
        if (QMenu *menu = frame->createSlotMenu(button)) {
            for (QAction *action : menu->actions())
                texts << action->text();
            delete menu;
        }
        return texts;
    }
    // Lists left modules before right ones, whatever the order of installation. A QV-COM on the
    // first left slot and a QV-16DI on the first right slot give "QV-COM@-1", "QV-16DI@1".
    QStringList slotNames() const
    {
        QStringList names;
        for (SubModule *sub : rack->leftSubModules() + rack->rightSubModules())
            names << QStringLiteral("%1@%2").arg(sub->name).arg(sub->slotNumber());
        return names;
    }
    // Writes each binding as slot|key=address, for example "1|input_bits=X020..X037", so that a
    // test can compare whole strings or search the joined list.
    QStringList hardwareBindings() const
    {
        QStringList list;
        for (const FieldbusMapAllocatedBinding &b : plc->mapService()->bindings())
            list << b.instanceId + "|" + b.bindingKey + "=" + b.address;
        return list;
    }

    // None of the three is owned here: the project deletes the frame, so they are valid only until
    // the base class tears the project down.
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    Module *rack = nullptr;
};

TEST_F(Frame, ReplacesTheStandInAndLooksAsItShould)
{
    EXPECT_EQ(frame->name(), QStringLiteral("Hardwareconfig"));
    EXPECT_EQ(frame->title(), QStringLiteral("Hardware configuration"));
    EXPECT_EQ(frame->kindText(), QStringLiteral("HARD"));
    EXPECT_TRUE(frame->isDownloadable());
    EXPECT_EQ(frame->paletteWidget(), frame->hardwareTree());
    EXPECT_EQ(frame->pageTabs()->tabPosition(), QTabWidget::West);
    EXPECT_EQ(frame->rackTabs()->tabText(0), QStringLiteral("Product diagram"));
    // The size of tab 0 means something only if there is a tab, so the test stops here when the
    // CPU gave no pages.
    ASSERT_GT(frame->pageTabs()->count(), 0);
    EXPECT_EQ(frame->pageTabs()->tabBar()->tabRect(0).size(), QSize(150, 40));
    EXPECT_EQ(rack->maxSlots, 7);
    ASSERT_GT(rack->maxLeftSlots, 0);
    // The 8 is one row for the CPU plus the 7 right slots checked above; the left slots are added
    // from the rack because their number is not fixed here.
    EXPECT_EQ(frame->hardwareTree()->ioMapTree()->topLevelItemCount(), 8 + rack->maxLeftSlots)
        << "a row for the CPU and each right and left slot";
    EXPECT_EQ(frame->hardwareTree()->slotRow(-1)->text(0), QStringLiteral("-1"));
    EXPECT_EQ(frame->hardwareTree()->slotRow(0)->text(1), QStringLiteral("QV110"));
}

// The CPU's pages go into the tabs as the rack first shows; a frame never shown gives them at the first read of
// its tabs, the same as the shown one.
TEST_F(Frame, AFrameNeverShownGivesTheCpusPagesAtTheFirstReadOfItsTabs)
{
    auto tabTexts = [](QTabWidget *tabs) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    };
    PLC_Project *other = addPlc(*project, "PLC2");
    auto *hidden = qobject_cast<Hardwareconfig *>(other->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(hidden, nullptr);
    ASSERT_FALSE(hidden->isVisible());
    const QStringList shown = tabTexts(frame->pageTabs());
    // Two empty lists would compare equal, so the shown frame must have pages before the
    // comparison proves anything.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(tabTexts(hidden->pageTabs()), shown);
}

TEST_F(Frame, ClicksSelectAndMenusFollowTheFrameKind)
{
    select(1);
    ModuleFrame *empty = rack->frameAtSlot(1);
    EXPECT_EQ(frame->currentSlot(), empty);
    EXPECT_TRUE(empty->isSelected());
    select(1);
    EXPECT_FALSE(empty->isSelected()) << "a second left click deselects";
    frame->pressFrame(empty, Qt::LeftButton);
    EXPECT_TRUE(empty->isSelected());
    EXPECT_EQ(menuOf(Qt::RightButton), QStringList({"Paste"}));
    EXPECT_EQ(menuOf(Qt::LeftButton), QStringList());

    addFromCatalogue("QV-16DI");
    // The install moved the selection on to slot 2, so slot 1 has to be selected again before its
    // menu is read.
    select(1);
    EXPECT_EQ(menuOf(Qt::RightButton), QStringList({"Copy", "Del", "Default configuration", "Module Info"}));
    select(0);
    EXPECT_EQ(menuOf(Qt::RightButton), QStringList({"Default configuration"}));

    frame->setMonitor(true);
    EXPECT_TRUE(rack->diagnosisMode());
    // The monitored rack's marks say what they mean.
    EXPECT_EQ(rack->frameAtSlot(1)->nameLabel()->toolTip(), QStringLiteral("Miss: no module answers in this slot"));
    // Sets the state by hand in place of an answer from a running module; state 2 turns the mark
    // from "Miss" to "Op".
    rack->frameAtSlot(1)->setState(2);
    EXPECT_EQ(rack->frameAtSlot(1)->nameLabel()->toolTip(), QStringLiteral("Op: the module is running"));
    // The CPU is still the current slot from before monitoring began. Its one entry would change
    // settings, so it has no menu now, while an occupied slot keeps the read-only "Module Info".
    EXPECT_EQ(menuOf(Qt::RightButton), QStringList());
    select(1);
    EXPECT_EQ(menuOf(Qt::RightButton), QStringList({"Module Info"}));
    // Emptied first, so that module data found on the clipboard afterwards could only come from
    // the Copy key below.
    QApplication::clipboard()->clear();
    for (const QKeySequence::StandardKey key : {QKeySequence::Copy, QKeySequence::Delete}) {
        const QKeySequence sequence(key);
        // A key sequence packs key and modifiers into one number, and the mask takes them apart:
        // where Copy is Ctrl+C this gives Key_C and the control modifier. The event is sent
        // straight to the frame, so the result does not depend on which widget has the focus.
        QKeyEvent press(QEvent::KeyPress, sequence[0] & ~Qt::KeyboardModifierMask,
                        Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
        QApplication::sendEvent(frame, &press);
    }
    EXPECT_EQ(slotNames(), QStringList({"QV-16DI@1"}));
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(!clipboard || !clipboard->hasFormat("hardware/submodule"));
    // Neither the install nor the clearing may touch a monitored rack: the list must still hold
    // the one module, neither joined by a QV-16DO nor removed.
    addFromCatalogue("QV-16DO");
    frame->clearSubModules();
    EXPECT_EQ(slotNames(), QStringList({"QV-16DI@1"})) << "the rack is locked while monitored";
    EXPECT_EQ(frame->createHardwareItemMenu(), nullptr);
    frame->setMonitor(false);
    QMenu *menu = frame->createHardwareItemMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << action->text();
    delete menu;
    // Only the first three entries are fixed by this test; entries may follow them without
    // breaking it.
    EXPECT_EQ(entries.mid(0, 3), QStringList({"Scan", "Down load config", "Print config"}));
}

// Presses on the rack widgets themselves, the popup menus they open and the
// keys that follow, as the user works; the entries' slots are not called directly.
TEST_F(Frame, PressesOnTheRackOpenMenusWhoseEntriesEditIt)
{
    QApplication::setActiveWindow(frame);
    // Presses the frame of a slot; a right press picks `choose` from the menu it opens.
    const auto press = [this](int slot, Qt::MouseButton button, const QString &choose = QString()) {
        QStringList entries;
        // Queued before the press, because a menu that runs its own event loop would keep the
        // press from returning. The timer then fires inside that loop, finds the popup, notes its
        // entries and picks one.
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions()) {
                    entries << action->text();
                    if (action->text() == choose)
                        menu->setActiveAction(action);
                }
                // The chosen entry is triggered by Return, as from the keyboard. If no entry is
                // active the menu is closed, so that the press can return.
                if (menu->activeAction())
                    QTest::keyClick(menu, Qt::Key_Return);
                else
                    menu->close();
            }
        });
        ModuleFrame *target = rack->frameAtSlot(slot);
        EXPECT_NE(target, nullptr) << slot;
        if (target)
            QTest::mousePress(target, button, Qt::NoModifier, target->rect().center());
        // The queued function holds references to locals of this call. When the press opens no
        // menu it has not run yet, so it must run here, before those locals are gone.
        QApplication::processEvents();
        return entries;
    };
    // Sends the key to whatever widget has the focus, and to the active window only if none has.
    // That makes the keys below a test of where the press on the rack put the focus.
    const auto key = [](QKeySequence::StandardKey standard) {
        const QKeySequence sequence(standard);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
    };

    press(1, Qt::LeftButton);
    ASSERT_EQ(frame->currentSlot(), rack->frameAtSlot(1));
    EXPECT_TRUE(frame->currentSlot()->isSelected());
    QTreeWidget *catalog = frame->hardwareTree()->catalogTree();
    frame->hardwareTree()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->hardwareTree()));
    QTreeWidgetItem *entry = catalog->findItems("QV-16DI", Qt::MatchExactly).value(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(catalog->visualItemRect(entry).isValid());
    // A real double click: the first click, then the press the system reports as a double click.
    QTest::mouseClick(catalog->viewport(), Qt::LeftButton, Qt::NoModifier, catalog->visualItemRect(entry).center());
    QTest::mouseDClick(catalog->viewport(), Qt::LeftButton, Qt::NoModifier, catalog->visualItemRect(entry).center());
    EXPECT_EQ(slotNames(), QStringList({"QV-16DI@1"}));
    EXPECT_EQ(frame->currentSlot(), rack->frameAtSlot(2)) << "the next slot is ready for the next module";

    // The current slot is 2 at this point, so the right press itself must select slot 1 for Copy
    // to take the right module.
    EXPECT_EQ(press(1, Qt::RightButton, "Copy"), QStringList({"Copy", "Del", "Default configuration", "Module Info"}));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data("hardware/submodule").startsWith("QV-16DI#"));
    EXPECT_EQ(press(2, Qt::RightButton, "Paste"), QStringList({"Paste"}));
    EXPECT_EQ(slotNames(), QStringList({"QV-16DI@1", "QV-16DI@2"}));
    {
        QString shown;
        // The callback runs while the dialog is open, so it has to read the title and the name
        // before it closes the dialog.
        ModalAnswerer info([&shown](QWidget *modal) {
            shown = modal->windowTitle() + "|" + modal->findChild<QLabel *>("label_Name")->text();
            modal->close();
        });
        press(2, Qt::RightButton, "Module Info");
        EXPECT_EQ(shown, QStringLiteral("Module info|QV-16DI"));
    }
    EXPECT_EQ(press(0, Qt::RightButton), QStringList({"Default configuration"}));
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        press(2, Qt::RightButton, "Del");
        EXPECT_EQ(yes.texts.size(), 1);
    }
    EXPECT_EQ(slotNames(), QStringList({"QV-16DI@1"}));

    // The keys follow a press on the rack even when the focus was elsewhere, as in
    // the project tree from which the frame was opened.
    frame->hardwareTree()->hide();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *elsewhere = new QLineEdit(&window);
    row->addWidget(elsewhere);
    row->addWidget(frame);
    // The layout makes the frame a child of the window, which would delete it on destruction.
    // Locals are destroyed in reverse order, so this object, declared after the window, takes the
    // frame out first, even when an ASSERT ends the test early.
    const struct GiveBack
    {
        QWidget *frame;
        ~GiveBack() { frame->setParent(nullptr); } // the project deletes its frames
    } giveBack{frame};
    window.resize(1300, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    elsewhere->setFocus();
    // Without the focus in the line edit the key checks below would pass trivially, so this is a
    // condition of the test and not a result.
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    press(1, Qt::LeftButton);
    ASSERT_EQ(frame->currentSlot(), rack->frameAtSlot(1));
    QApplication::clipboard()->clear();
    key(QKeySequence::Copy);
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("hardware/submodule"));
    press(3, Qt::LeftButton);
    key(QKeySequence::Paste);
    EXPECT_EQ(slotNames(), QStringList({"QV-16DI@1", "QV-16DI@3"}));
    // The paste moved the selection on from slot 3, so this press selects the slot again and does
    // not deselect it.
    press(3, Qt::LeftButton);
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        key(QKeySequence::Delete);
        EXPECT_EQ(yes.texts.size(), 1);
    }
    EXPECT_EQ(slotNames(), QStringList({"QV-16DI@1"}));
}

// The AI tools reach the real frame's interrupt form by its path.
TEST_F(Frame, InterruptConfigIsCreatedByPath)
{
    AiCreateRequest request;
    request.path = QStringLiteral("PLC1/Hardwareconfig/Interrupt Conig");
    const AiCreateResult created = project->createByPath(request);
    EXPECT_TRUE(created.ok) << created.message.toStdString();
    EXPECT_TRUE(created.created);
    EXPECT_EQ(created.path, request.path);
    EXPECT_EQ(plc->findFrameByFullPath(request.path), static_cast<Framebase *>(frame->newInterrupt()));
    // The same request a second time must succeed by finding the frame already there, reported
    // through "existed".
    const AiCreateResult again = project->createByPath(request);
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.existed);
}

TEST_F(Frame, DoubleClicksFillTheFollowingSlots)
{
    select(1);
    for (const char *name : {"QV-16DI", "QV-4AI", "QV-16DO"})
        addFromCatalogue(name);
    EXPECT_EQ(slotNames(), QStringList({"QV-16DI@1", "QV-4AI@2", "QV-16DO@3"}));
    EXPECT_EQ(frame->currentSlot(), rack->frameAtSlot(4));
    // Slots 6 and 7 take the next two modules. Slot 7 is the last, so no slot is current
    // afterwards and the third double click has nowhere to go: 3 modules from before plus 2 make
    // the 5 counted below.
    select(6);
    addFromCatalogue("QV-16DI");
    addFromCatalogue("QV-16DI");
    EXPECT_EQ(frame->currentSlot(), nullptr);
    addFromCatalogue("QV-16DI");
    EXPECT_EQ(rack->rightSubModules().size(), 5);
}

TEST_F(Frame, SidesCopyPasteDeleteAndDefaults)
{
    // Collects the refusal messages as "title|text". It lives on the heap so that it can be ended
    // by reset() before the yes and no answerers further down take over the dialogs.
    auto refusals = std::make_unique<ModalAnswerer>();
    select(1);
    addFromCatalogue("QV-COM");
    select(-1);
    addFromCatalogue("QV-COM");
    EXPECT_EQ(refusals->texts, QStringList({"Hardware configuration|Module \"QV-COM\" cannot be installed on a right slot."}));
    EXPECT_EQ(slotNames(), QStringList({"QV-COM@-1"}));

    select(1);
    addFromCatalogue("QV-16DI");
    select(1);
    ModuleFrame *di = frame->currentSlot();
    MenuParameterPtr filter = di->ioVariables.first()->parameters.first();
    // The value 10 differs from the default 2, so it can be followed: it is copied as hex "0a" in
    // front of the untouched "02" values, arrives in slot 3 with the paste and returns to 2 only
    // when the defaults are confirmed.
    filter->setChannelValue(0, 10);
    frame->oncopyItems();
    const QByteArray copied = QApplication::clipboard()->mimeData()->data("hardware/submodule");
    EXPECT_TRUE(copied.startsWith("QV-16DI#0a,02,02,")) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(",02,"));
    select(-2);
    frame->onpasteItems();
    EXPECT_EQ(refusals->texts.last(), QStringLiteral("Hardware configuration|Module \"QV-16DI\" cannot be installed on a left slot."));
    refusals.reset();
    select(3);
    frame->onpasteItems();
    ASSERT_EQ(rack->frameAtSlot(3)->name, QStringLiteral("QV-16DI"));
    EXPECT_EQ(rack->frameAtSlot(3)->ioVariables.first()->parameters.first()->channelValue(0), 10);
    EXPECT_EQ(frame->currentSlot(), rack->frameAtSlot(4));

    select(3);
    {
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        frame->ondefultconfig();
        EXPECT_EQ(no.texts, QStringList({"Default configuration|Replace every setting of QV-16DI by the catalogue's "
                                         "defaults? This cannot be undone."}));
    }
    EXPECT_EQ(rack->frameAtSlot(3)->ioVariables.first()->parameters.first()->channelValue(0), 10);
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        frame->ondefultconfig();
    }
    EXPECT_EQ(rack->frameAtSlot(3)->ioVariables.first()->parameters.first()->channelValue(0), 2);

    // Shows that the binding exists before the deletion, so that its absence afterwards proves
    // that the deletion released it.
    EXPECT_TRUE(hardwareBindings().join(" ").contains("3|input_bits"));
    {
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        frame->ondel();
        EXPECT_EQ(no.texts, QStringList({"Delete|Are you sure you want to delete the selected object ? \n These objects "
                                         "(modules and configuration data) will be completely deleted"}));
    }
    EXPECT_EQ(rack->rightSubModules().size(), 2);
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        frame->ondel();
    }
    EXPECT_EQ(rack->rightSubModules().size(), 1);
    // Unlike an install, a deletion leaves the selection where it was, now on the emptied slot.
    EXPECT_EQ(frame->currentSlot(), rack->frameAtSlot(3));
    EXPECT_FALSE(hardwareBindings().join(" ").contains("3|input_bits"));
    EXPECT_EQ(frame->hardwareTree()->slotRow(3)->childCount(), 0);

    frame->clearSubModules();
    EXPECT_TRUE(rack->rightSubModules().isEmpty());
    EXPECT_TRUE(rack->leftSubModules().isEmpty());
    EXPECT_EQ(frame->currentSlot(), nullptr);
}

TEST_F(Frame, IsDrawnWithItsPalette)
{
    select(1);
    for (const char *name : {"QV-16DI", "QV-4AI", "QV-8DI8DO"})
        addFromCatalogue(name);
    select(-1);
    addFromCatalogue("QV-COM");
    select(0);
    frame->resize(1100, 600);
    frame->show();
    frame->hardwareTree()->resize(300, 600);
    frame->hardwareTree()->setCurrentTab(1);
    frame->hardwareTree()->show();
    QApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    const QImage palette = frame->hardwareTree()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Without this environment variable the test only checks that the frame can be drawn. With it
    // the pictures are saved to that folder, with tab 1 in front for the tree and tab 0 for the
    // catalogue.
    if (const char *folder = getenv("QUORVANTIS_SCREENSHOTS")) {
        shot.save(QString::fromLocal8Bit(folder) + "/hardwareconfig.png");
        palette.save(QString::fromLocal8Bit(folder) + "/hardwaretree.png");
        frame->hardwareTree()->setCurrentTab(0);
        frame->hardwareTree()->catalogTree()->setCurrentItem(frame->hardwareTree()->catalogTree()->topLevelItem(3));
        frame->hardwareTree()->grab().save(QString::fromLocal8Bit(folder) + "/hardwarecatalog.png");
        IOMap_Dialog dialog(plc, rack->frameAtSlot(1));
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(QString::fromLocal8Bit(folder) + "/iomapdialog.png");
    }
}

// A whole session: build a rack, edit it, save it and read it into a fresh frame.
TEST_F(Frame, RackEditedSavedAndReadBack)
{
    select(1);
    addFromCatalogue("QV-16DI");
    addFromCatalogue("QV-4AI");
    select(-1);
    addFromCatalogue("QV-COM");

    select(2);
    General *page = qobject_cast<General *>(rack->frameAtSlot(2)->findMenu("General"));
    ASSERT_NE(page, nullptr);
    MenuParameterPtr inputType = page->data->parameters.first();
    // The channel value holds the editor made for it, so the page of slot 2 is asked for first;
    // the cast gives null if there is no combo box.
    auto *combo = qobject_cast<QComboBox *>(inputType->channelValues[0].widget.data());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentText("4-20mA");
    // Writing back the value just read must change nothing. "4-20mA" is stored as 2 and "0-10V" as
    // 0, so a mix-up between text and number would show here.
    inputType->setChannelValue(0, inputType->channelValue(0));
    EXPECT_EQ(inputType->channelValue(0), 2);
    combo->setCurrentText("0-10V");
    EXPECT_EQ(inputType->channelValue(0), 0);
    combo->setCurrentText("4-20mA");

    select(1);
    frame->oncopyItems();
    select(3);
    frame->onpasteItems();
    select(2);
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        frame->ondel();
    }
    // Deleting slot 2 does not move the others up: the copy stays on slot 3. The edited QV-4AI is
    // gone, so its setting plays no part in the saved data below.
    EXPECT_EQ(slotNames(), QStringList({"QV-COM@-1", "QV-16DI@1", "QV-16DI@3"}));

    // The list holds only occupied slots, so index 1 is the second right module, which sits on
    // slot 3.
    SubModule *copied = rack->rightSubModules().at(1);
    {
        IOMap_Dialog dialog(plc, copied);
        // The dialog passes its edits to the tree's syncSlotBindings through this callback, so the
        // service's bindings follow the module's own address list.
        dialog.setCommit([this, copied](QString *error) { return frame->hardwareTree()->syncSlotBindings(copied, error); });
        dialog.show();
        dialog.mapTable()->item(0, 1)->setText("X200");
        EXPECT_TRUE(dialog.close());
    }
    frame->hardwareTree()->refreshMappings();
    const QStringList maps = copied->ioVariables.first()->mapList;
    EXPECT_EQ(maps.first(), QStringLiteral("X200"));
    // The row shows the first and last address only. Just the first channel was moved, so the text
    // pairs X200 with the old last address.
    EXPECT_EQ(frame->hardwareTree()->slotRow(3)->child(0)->text(2), QStringLiteral("X200:") + maps.last());
    // The addresses count in octal: X020 to X037 are 16 to 31 in decimal, one for each of the 16
    // inputs.
    EXPECT_EQ(frame->hardwareTree()->slotRow(1)->child(0)->text(2), QStringLiteral("X020:X037"));
    // A module with one channel moved away is bound channel by channel, while the untouched one on
    // slot 1 keeps a single range under "input_bits".
    EXPECT_TRUE(hardwareBindings().contains("3|DI0-17_3:0_ch1=X200")) << hardwareBindings().join(" ").toStdString();
    EXPECT_TRUE(hardwareBindings().contains("1|input_bits=X020..X037"));

    QDomDocument doc;
    QDomElement workspace = doc.createElement("workspace_frame");
    doc.appendChild(workspace);
    frame->save(&doc, &workspace);
    QDomDocument build;
    QDomElement root = build.createElement("Hdconfig");
    build.appendChild(root);
    rack->writeBuildElement(build, root);
    // Three modules are placed but the count is 2, which matches the right slots; the QV-COM on
    // the left is not in it.
    EXPECT_EQ(root.firstChildElement("Module").attribute("Subnum"), QStringLiteral("2"));

    // A second project has a rack and a map service of its own, so what is found there can only
    // come from the saved element. No file is written: open() reads the same DOM element that
    // save() filled.
    auto other = newProject();
    PLC_Project *reopened = addPlc(*other, "PLC1");
    auto *fresh = qobject_cast<Hardwareconfig *>(reopened->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(fresh, nullptr);
    fresh->show();
    fresh->open(workspace);
    Module *back = fresh->cpuModule();
    QStringList placed;
    for (SubModule *sub : back->leftSubModules() + back->rightSubModules())
        placed << QStringLiteral("%1@%2").arg(sub->name).arg(sub->slotNumber());
    EXPECT_EQ(placed, slotNames());
    for (int i = 0; i < rack->rightSubModules().size(); ++i)
        EXPECT_EQ(back->rightSubModules().at(i)->ioVariables.first()->mapList, rack->rightSubModules().at(i)->ioVariables.first()->mapList);
    EXPECT_EQ(back->collectParameterBlock(), rack->collectParameterBlock());
    EXPECT_EQ(back->leftSubModules().first()->parameterBytes(), rack->leftSubModules().first()->parameterBytes());
    EXPECT_EQ(fresh->hardwareTree()->slotRow(3)->child(0)->text(2), QStringLiteral("X200:") + maps.last());
    QStringList rebuilt;
    for (const FieldbusMapAllocatedBinding &b : reopened->mapService()->bindings())
        rebuilt << b.instanceId + "|" + b.bindingKey;
    // After reading back, both modules are bound channel by channel, and the keys lack the "3:0"
    // part seen above. Channel 16 is the last of slot 1, so its presence shows that the run was
    // restored to its end.
    EXPECT_TRUE(rebuilt.contains("3|DI0-17_ch1"));
    EXPECT_TRUE(rebuilt.contains("1|DI0-17_ch16"));
}

} // namespace

TEST_F(Frame, DeviceInformationListsTheIoMapOfTheCpuAndItsModules)
{
    select(1);
    addFromCatalogue("QV-16DI");
    const QList<Framebase::IoMapEntry> entries = frame->ioMapEntries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first().module, 0) << "the CPU's own I/O comes first";
    const ModuleDataPtr inputs = rack->frameAtSlot(1)->ioVariables.first();
    // Built from the module's own name and addresses, so the test does not depend on which
    // addresses the slot was given.
    const QString expected = QStringLiteral("Hardware:1:%1|X|%2..%3").arg(inputs->name, inputs->mapList.first(),
                                                                          inputs->mapList.last());
    plcinfo_Dialog dialog(plc);
    QStringList rows;
    for (int r = 0; r < dialog.mapTable()->rowCount(); ++r)
        rows << dialog.mapTable()->item(r, 0)->text() + "|" + dialog.mapTable()->item(r, 1)->text() + "|"
                    + dialog.mapTable()->item(r, 2)->text();
    EXPECT_TRUE(rows.contains(expected)) << rows.join('\n').toStdString();
    // The search is case-sensitive: the expected rows begin with "Hardware" and do not match, so
    // only a second listing under the lower-case name would fail.
    EXPECT_FALSE(rows.join('\n').contains("hardware")) << "its bindings appear once, as hardware rows";
}

namespace {

// Modules whose data gets no I/O address: the install says so in the build output and the I/O map
// says so in the module's row, with the reason.
TEST_F(Frame, ModulesWhoseDataIsNotMappedSaySoAtInstallAndInTheMap)
{
    // The spy records only what is emitted after it is made, so it must come before the installs.
    QSignalSpy reported(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);
    select(1);
    addFromCatalogue("QV-4TC");
    select(-1);
    addFromCatalogue("QV-8DI-B");
    ASSERT_EQ(slotNames(), QStringList({"QV-8DI-B@-1", "QV-4TC@1"}));
    QStringList lines;
    for (const QList<QVariant> &signal : qAsConst(reported))
        lines << signal.value(2).toString();
    // The whole list is compared, so each install must report exactly once. The lines stand in the
    // order of installation, right slot first, unlike slotNames(), which puts the left slot first.
    EXPECT_EQ(lines, QStringList({"Warning:Hardware module QV-4TC on slot 1: its data is not mapped to the program: "
                                  "TEMP0-3 has 4 channels of 4 bytes; only bit and 16-bit data get I/O addresses",
                                  "Warning:Hardware module QV-8DI-B on left slot 1: its data is not mapped to the "
                                  "program: modules on a left slot get no I/O addresses"}));
    QTreeWidget *map = frame->hardwareTree()->ioMapTree();
    // Column 2 of such a row holds a button as item widget, so its text is read from the button
    // and not from the item.
    auto *button = qobject_cast<QToolButton *>(map->itemWidget(frame->hardwareTree()->slotRow(1), 2));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("not mapped"));
    frame->hardwareTree()->setCurrentTab(1);
    frame->hardwareTree()->resize(420, 500);
    QuorvantisTest::keepScreenshot(frame->hardwareTree(), "hardware/io-map-not-mapped.png");
    EXPECT_EQ(button->toolTip(), QStringLiteral("Not mapped: TEMP0-3 has 4 channels of 4 bytes; only bit and 16-bit "
                                                "data get I/O addresses"));
    // The left slot's module has its row: its name, and why it gets no addresses; its row opens no mapping.
    QTreeWidgetItem *left = frame->hardwareTree()->slotRow(-1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->text(1), QStringLiteral("QV-8DI-B"));
    EXPECT_EQ(left->childCount(), 0);
    auto *leftButton = qobject_cast<QToolButton *>(map->itemWidget(left, 2));
    ASSERT_NE(leftButton, nullptr);
    EXPECT_EQ(leftButton->text(), QStringLiteral("not mapped"));
    EXPECT_EQ(leftButton->toolTip(), QStringLiteral("Not mapped: modules on a left slot get no I/O addresses"));
    {
        ModalAnswerer answerer;
        // Emits the tree's signal directly in place of a mouse double click. The answerer must
        // catch one warning with the reason; a mapping dialog would appear in the list as another
        // text.
        emit map->itemDoubleClicked(left, 0);
        EXPECT_EQ(answerer.texts, QStringList({"Warning|Not mapped: modules on a left slot get no I/O addresses"}));
    }
    // One list: the bindings are given by value.
    const QList<FieldbusMapAllocatedBinding> bindings = plc->mapService()->bindings();
    EXPECT_TRUE(std::none_of(bindings.cbegin(), bindings.cend(),
                             [](const FieldbusMapAllocatedBinding &b) { return b.instanceId == "-1"; }))
        << "nothing is bound for the left slot";
    // Removed, the module leaves its row empty.
    ASSERT_TRUE(frame->removeSubModuleAtSlot(-1, nullptr));
    EXPECT_EQ(left->text(1), QString());
    // Row and button are kept and only emptied when the module goes, so the pointers fetched
    // before the removal are still used here.
    EXPECT_EQ(leftButton->text(), QString());
}

} // namespace

namespace {

// The serial module's Baud Rate has its editor, shows the catalogue's default and goes into the
// module's parameters as chosen.
TEST_F(Frame, SerialModuleBaudRateIsEditedAndWritten)
{
    select(-1);
    addFromCatalogue("QV-COM");
    ModuleFrame *serial = rack->frameAtSlot(-1);
    ASSERT_NE(serial, nullptr);
    // The parameter is one byte holding the number of the choice, not the rate: 3 goes with 38400.
    // Two steps down the list lead to 115200 and the byte 5.
    EXPECT_EQ(serial->parameterBytes(), QByteArray(1, '\x03'));
    frame->pressFrame(serial, Qt::LeftButton);
    QComboBox *baud = nullptr;
    // The box is recognised by one of its choices. The serial module must have been pressed
    // before, since that brings its pages into the tabs searched here.
    for (QComboBox *combo : frame->pageTabs()->findChildren<QComboBox *>())
        baud = combo->findText("115200") >= 0 ? combo : baud;
    ASSERT_NE(baud, nullptr);
    EXPECT_EQ(baud->currentText(), QStringLiteral("38400"));
    baud->setFocus();
    QTest::keyClick(baud, Qt::Key_Down);
    QTest::keyClick(baud, Qt::Key_Down);
    EXPECT_EQ(baud->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(serial->parameterBytes(), QByteArray(1, '\x05'));
}

} // namespace
