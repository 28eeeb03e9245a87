/*
 * Checks what the bus editor and the plugin exchange with the device configuration tool, whose
 * part a scripted double plays. A test puts devices on the bus, scripts the types the double knows
 * and what it saves or returns, and then opens the tool or starts a download. The double records
 * the module lists it was given, and saved lists flow back into the devices as a step on the undo
 * stack. The script is shared by the whole program, so the fixture resets it before and after each
 * test.
 */
#include "DunmereToolDouble.h"
#include "EipTestDevices.h"
#include "MainWindowDouble.h"

#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/plugin/FerrulePlugin.h>

#include <frames/tests/ModalAnswerer.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <memory>

namespace {

// The id stays empty, so a saved module can be tied to a device only by its type and address.
ModuleParameter module(const QString &type, const QString &ip, const QByteArray &data = {})
{
    return {type, QString(), ip, data};
}

class ToolBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dunmere_double::reset();
        // "Pump" is deliberately absent from this list; the tests use it as the device the tool
        // does not handle.
        dunmere_double::script().knownTypes = QStringList{"TR-EC16", "TR-EC32"};
        widget = std::make_unique<EipConfigWidget>();
    }
    void TearDown() override { dunmere_double::reset(); }

    // Ids follow the order of the calls, not lane and slot, which lets the tests tell the two
    // orders apart. Without a moduleName only the name can identify the type.
    EipDeviceItem *add(const QString &name, const QString &ip, int lane, int slot, const QString &moduleName = {})
    {
        auto *d = new EipDeviceItem(name, ip);
        d->uniqueId = widget->nextUniqueId++;
        d->moduleName = moduleName;
        widget->scene->addItem(d);
        widget->attachDeviceItem(d);
        widget->placeDevice(d, lane, slot);
        widget->normalizeLanes();
        return d;
    }
    // "name@ip lane:slot" of every device, by lane and slot.
    QStringList bus() const
    {
        QStringList list;
        for (int lane = 0; lane < widget->lanes.size(); ++lane)
            for (EipDeviceItem *d : widget->devicesOnLane(lane))
                list.append(QStringLiteral("%1@%2 %3:%4").arg(d->name, d->ip).arg(d->lane).arg(d->slot));
        return list;
    }
    std::unique_ptr<EipConfigWidget> widget;
};

QStringList describe(const QList<ModuleParameter> &modules)
{
    QStringList list;
    for (const ModuleParameter &m : modules)
        list.append(QStringLiteral("%1|%2|%3|%4").arg(m.type, m.id, m.ip, QString::fromUtf8(m.data)));
    return list;
}

TEST_F(ToolBridge, TheToolGetsTheBusByLaneAndSlotWithTheWidgetsLanguage)
{
    // Added first but placed on lane 1, so it has id 0 and yet comes last in the list. Its module
    // name is padded with blanks, which must be gone when the tool receives it.
    EipDeviceItem *b = add("Coupler B", "10.0.0.2", 1, 0, "  TR-EC32 ");
    EipDeviceItem *a = add("TR-EC16", "10.0.0.1", 0, 3);
    add("Pump", "10.0.0.3", 0, 1);
    a->doReroDadidi = "<ZuDevaZevo/>";
    widget->toolLanguage = 31;

    // The selection decides the active index: this device is third by lane and slot, hence index
    // 2.
    b->setSelected(true);
    widget->configToolAction->trigger();
    widget->scene->clearSelection();
    widget->onOpenVoRuze();

    const auto &shown = dunmere_double::script().shown;
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(describe(shown.at(0).modules),
              (QStringList{"Pump|2|10.0.0.3|", "TR-EC16|1|10.0.0.1|<ZuDevaZevo/>", "TR-EC32|0|10.0.0.2|"}));
    EXPECT_EQ(shown.at(0).activeIndex, 2) << "the selected device";
    EXPECT_EQ(shown.at(1).activeIndex, 0) << "nothing selected: the first by lane and slot";
    EXPECT_EQ(shown.at(0).language, 31);
    EXPECT_EQ(shown.at(0).hostMode, 1);
    EXPECT_EQ(shown.at(0).folder, eipApplicationFolder() + "/plugins/Tessor_Data/");
    EXPECT_EQ(widget->undoStack->count(), 0) << "sessions without a save record nothing";
}

TEST_F(ToolBridge, SavesOnAnEmptyBusAddDevicesThatOneUndoRemoves)
{
    // The outer list holds the saves of a session, the inner one the modules of a save: here one
    // save with two modules, neither of which has a device yet.
    dunmere_double::script().saves = {{module("TR-EC16", "192.168.1.20", "<a/>"), module("TR-EC32", "192.168.1.21")}};
    widget->configToolAction->trigger();

    const auto &shown = dunmere_double::script().shown;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).modules.isEmpty());
    EXPECT_EQ(shown.at(0).activeIndex, 0);
    EXPECT_EQ(bus(), (QStringList{"TR-EC16@192.168.1.20 0:0", "TR-EC32@192.168.1.21 0:1"}));
    const QList<EipDeviceItem *> devices = widget->devicesOnLane(0);
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices.at(0)->uniqueId, 0);
    EXPECT_EQ(devices.at(1)->uniqueId, 1);
    EXPECT_EQ(devices.at(0)->moduleName, "TR-EC16");
    EXPECT_EQ(devices.at(0)->doReroDadidi, "<a/>");
    EXPECT_TRUE(devices.at(0)->edsPath.isEmpty());
    EXPECT_TRUE(devices.at(0)->userConnections.isEmpty());
    // The counter has moved on by the two devices the save created.
    EXPECT_EQ(widget->ipCounter, 2);

    ASSERT_EQ(widget->undoStack->count(), 1);
    EXPECT_EQ(widget->undoStack->text(0), "Edit VoRuze Configuration");
    // Both devices came from one save, so a single undo must empty the bus and a single redo must
    // bring both back.
    widget->undoStack->undo();
    EXPECT_TRUE(bus().isEmpty());
    widget->undoStack->redo();
    EXPECT_EQ(bus(), (QStringList{"TR-EC16@192.168.1.20 0:0", "TR-EC32@192.168.1.21 0:1"}));
}

TEST_F(ToolBridge, ModulesMatchByTypeAndAddressThenByType)
{
    // Two devices of the same type, so that the type alone cannot decide which saved module
    // belongs to which device.
    EipDeviceItem *first = add("TR-EC16", "10.0.0.1", 0, 0);
    EipDeviceItem *second = add("TR-EC16", "10.0.0.2", 0, 1);
    EipDeviceItem *other = add("Pump", "10.0.0.5", 0, 2);
    other->userConnections.append(EipConnection());
    other->ioPlcMapping.insert("k", "D100");
    add("TR-EC32", "10.0.0.9", 1, 0);  // listed by the tool, missing from its save: removed

    // Saved twice in one session: both apply, one undo step.
    dunmere_double::script().saves = {{module("TR-EC16", "10.0.0.2", "<two/>"), module("TR-EC16", "10.0.0.7", "<one/>")},
                                      {module("TR-EC16", "10.0.0.2", "<two/>"), module("TR-EC16", "10.0.0.8", "<one/>")}};
    QStringList midSession;
    // Runs while the tool is still open, which shows that each save reaches the bus at once and
    // not only when the tool closes.
    dunmere_double::script().afterEachSave = [&] { midSession.append(bus().join(", ")); };
    widget->openVoRuzeForDevices(nullptr);

    EXPECT_EQ(midSession.size(), 2);
    EXPECT_EQ(midSession.at(0), "TR-EC16@10.0.0.7 0:0, TR-EC16@10.0.0.2 0:1, Pump@10.0.0.5 0:2");
    EXPECT_EQ(second->doReroDadidi, "<two/>") << "type and address match first, whatever the list order";
    EXPECT_EQ(first->doReroDadidi, "<one/>");
    EXPECT_EQ(first->ip, "10.0.0.8");
    EXPECT_EQ(bus(), (QStringList{"TR-EC16@10.0.0.8 0:0", "TR-EC16@10.0.0.2 0:1", "Pump@10.0.0.5 0:2"}));
    EXPECT_EQ(other->userConnections.size(), 1) << "a device the tool does not list stays as it was";
    EXPECT_EQ(other->ioPlcMapping.value("k"), "D100");

    ASSERT_EQ(widget->undoStack->count(), 1);
    widget->undoStack->undo();
    EXPECT_EQ(bus(), (QStringList{"TR-EC16@10.0.0.1 0:0", "TR-EC16@10.0.0.2 0:1", "Pump@10.0.0.5 0:2",
                                  "TR-EC32@10.0.0.9 1:0"}));
}

TEST_F(ToolBridge, TheCouplerDownloadFollowsTheModeAndReportsAFailure)
{
    FerrulePlugin plugin;
    // Declared after the plugin and therefore destroyed before it.
    std::unique_ptr<QWidget> own(plugin.createConfigWidget(nullptr));
    auto *eip = qobject_cast<EipConfigWidget *>(own.get());
    ASSERT_TRUE(eip);
    // From here on only the plugin's editor exists; the fixture's add() and bus() work on this
    // pointer and must not be called any more.
    widget.reset();
    auto addTo = [eip](const QString &name, const QString &ip, int slot) {
        auto *d = new EipDeviceItem(name, ip);
        d->uniqueId = eip->nextUniqueId++;
        eip->scene->addItem(d);
        eip->attachDeviceItem(d);
        eip->placeDevice(d, 0, slot);
    };
    // Added first but placed in slot 1: the download list must follow the slots, so the coupler
    // with id 1 comes before this device with id 0.
    addTo("Pump", "10.0.0.3", 1);
    addTo("TR-EC16", "10.0.0.1", 0);

    // Modes 0 and 2 hand the bus to the tool; mode 1 skips the download without a message.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // The record would otherwise still hold the download of the previous mode.
        dunmere_double::script().downloaded.clear();
        eip->downloadMode = mode;
        ModalAnswerer answerer;
        plugin.downloadAttachedDevices(eip);
        const auto &downloaded = dunmere_double::script().downloaded;
        if (mode == 1) {
            EXPECT_TRUE(downloaded.isEmpty());
            continue;
        }
        ASSERT_EQ(downloaded.size(), 1);
        // The list holds the whole bus, including the device whose type the tool does not know.
        EXPECT_EQ(describe(downloaded.at(0).modules), (QStringList{"TR-EC16|1|10.0.0.1|", "Pump|0|10.0.0.3|"}));
        EXPECT_EQ(downloaded.at(0).hostMode, 1);
        EXPECT_TRUE(answerer.texts.isEmpty()) << "the tool's dialog closed normally";
    }

    // The tool could not load the couplers: the user learns they were not downloaded.
    const struct
    {
        // Each case pairs the types the tool knows with the messages expected, written as
        // "title|text". Only devices of a known type are named in the warning, so Pump does not
        // appear.
        QStringList known;
        QStringList messages;
    } failures[] = {
        {{"TR-EC16"},
         {"Download|The configurations of these couplers were not downloaded (device tool result 1): TR-EC16 (10.0.0.1)"}},
        {{}, {}},  // no coupler on the bus: nothing was to be downloaded
    };
    eip->downloadMode = 0;
    // A result other than 0 stands for the failure here, and the number reappears in the message.
    dunmere_double::script().downloadResult = 1;
    for (const auto &f : failures) {
        dunmere_double::script().knownTypes = f.known;
        ModalAnswerer answerer;
        plugin.downloadAttachedDevices(eip);
        EXPECT_EQ(answerer.texts, f.messages);
    }
}

TEST_F(ToolBridge, TheCanvasMenuOpensTheToolAndAddsTheDeviceToTheChat)
{
    MainWindowDouble main;
    // This path becomes the front part of the reference sent to the chat; "#device:" and the
    // device's id follow it.
    widget->setProperty("aiFramePath", "PLC_0/plugins/EthernetIP_Master");
    widget->resize(1200, 800);
    widget->show();
    EipDeviceItem *coupler = add("Coupler", "10.0.0.1", 0, 0, "TR-EC16");
    EipDeviceItem *pump = add("Pump", "10.0.0.2", 0, 1);
    pump->uniqueId = -1;  // no reference
    // Opens the context menu over a device, returns its entries with " (off)" after disabled ones,
    // and triggers the entry named by choose.
    auto menuOver = [&](EipDeviceItem *d, const QString &choose) {
        QStringList entries;
        // The menu keeps onCanvasContextMenu from returning, so the timer is started first and
        // fires while the menu is open. Capturing locals by reference works because the call ends
        // only after the menu has closed.
        QTimer::singleShot(50, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Without a popup the entries stay empty and the caller's comparison fails.
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    entries.append(a->text() + (a->isEnabled() ? "" : " (off)"));
            eiptest::saveShot(menu, "canvas-device-menu");
            for (QAction *a : menu->actions())
                if (a->text() == choose)
                    a->trigger();
            menu->close();
        });
        // The handler takes view coordinates, so the centre of the device is mapped from the scene
        // first.
        widget->onCanvasContextMenu(widget->view->mapFromScene(d->sceneBoundingRect().center()));
        return entries;
    };
    const QStringList common{"Copy", "Cut", "Paste (off)", "Delete", "Ignore Download to PLC"};
    // Both last entries are off for different reasons: the tool does not know the type, and the id
    // -1 gives the chat nothing to refer to.
    EXPECT_EQ(menuOver(pump, {}), common + QStringList({"Configuration Tool (off)", "Add to Current AI (off)"}));
    EXPECT_EQ(menuOver(coupler, "Add to Current AI"), common + QStringList({"Configuration Tool", "Add to Current AI"}));
    EXPECT_EQ(main.received, QStringList{"PLC_0/plugins/EthernetIP_Master#device:0"});
    menuOver(coupler, "Configuration Tool");
    ASSERT_EQ(dunmere_double::script().shown.size(), 1);
    EXPECT_EQ(dunmere_double::script().shown.at(0).activeIndex, 0);
}

} // namespace

