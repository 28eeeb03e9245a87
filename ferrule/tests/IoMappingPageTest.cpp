/*
 * Drives the Address column of the I/O mapping page through its cells, its address menu and auto
 * fill, and compares the cell shown, the mapping stored in the device and the message boxes
 * raised. The first three tests build the page with no editor behind it, so the page's own address
 * rules decide. The fixture further down adds an editor widget and a map service, where an address
 * is also bound in the service and a typed change lands on the undo stack. Members get their first
 * addresses in setDevice(), so a device needs its connections before the page is given it.
 */
#include "EipTestDevices.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>
#include <ferrule/pages/EipIoMapping.h>

#include <frames/tests/ModalAnswerer.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/tests/Qv110Plc.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QMenu>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

using eiptest::assembly;
using eiptest::connection;

// Outputs run (BOOL) and speed (INT), input level (REAL).
void addConnection(EipDeviceItem &d)
{
    // Sizes are in bits, the connection's totals in bytes. The tests address these members by
    // mapping key, made of connection index, direction and member index: run is "0:O:0", speed
    // "0:O:1" and level "0:I:0". The REAL's 32 bits take two D words, hence ranges such as D1..D2.
    EipConnection c = connection(4, assembly("run,speed", "BOOL,INT", "1,16"), 4, assembly("level", "REAL", "32"));
    c.name = "Exclusive Owner";
    d.userConnections.append(std::move(c));
}

// Searches column 0 at all depths and returns the first match, so row names must be unique within
// a test's tree. An unknown name gives nullptr, which most callers dereference unchecked.
QTreeWidgetItem *rowNamed(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

// Types the text into the Address cell, as the editor does when it commits.
void type(QTreeWidget *tree, const QString &row, const QString &text)
{
    QTreeWidgetItem *item = rowNamed(tree, row);
    ASSERT_NE(item, nullptr) << row.toStdString();
    // setText() emits itemChanged before it returns, so the page has accepted or reset the cell by
    // the next line. A refusal opens its message box inside this call, so the caller needs a
    // ModalAnswerer alive beforehand.
    item->setText(1, text);
}

// Flattens the tree's two levels into one list, top rows by name and child rows as name, address,
// type and description. trimmed() also takes off the leading indent, so a child row is told from a
// top row by its columns alone.
QStringList treeRows(QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        rows.append(top->text(0));
        for (int j = 0; j < top->childCount(); ++j) {
            const QTreeWidgetItem *c = top->child(j);
            rows.append(QStringLiteral("  %1 %2 %3 %4").arg(c->text(0), c->text(1), c->text(2), c->text(3)).trimmed());
        }
    }
    return rows;
}

TEST(EipIoMappingPage, TreeListsDeviceStateAndEveryMember)
{
    EipIoMappingPage page(nullptr);
    EXPECT_TRUE(page.showsDevice(nullptr));
    EXPECT_EQ(page.mappingTree()->topLevelItemCount(), 0);

    EipDeviceItem d("d", "192.168.0.10");
    page.setDevice(&d, true);
    EXPECT_EQ(treeRows(page.mappingTree()),
              (QStringList{"Device State", "Online --- BOOL Device connection state for PLC monitoring"}));

    // No output assembly and zero output bytes, so the page heads this unnamed connection "Input
    // Only". The first member's name is empty and is shown as "Input Data"; the help strings fill
    // the description column.
    auto unnamed = connection(0, nullptr, 4, assembly(",level", "INT,INT", "16,16"));
    unnamed.t2oAssembly->HelpString = "first,second";
    addConnection(d);
    d.userConnections.append(std::move(unnamed));
    // The blanks around the address test that the page trims it. M and D count separately: after
    // M5000 for the state, run gets M5001, while speed starts at D0, level takes D1..D2 and the
    // second connection goes on with D3 and D4.
    d.deviceStateAddress = " M5000 ";
    page.setDevice(&d, true);
    EXPECT_TRUE(page.showsDevice(&d));
    EXPECT_FALSE(page.showsDevice(nullptr));
    EXPECT_EQ(treeRows(page.mappingTree()),
              (QStringList{"Device State", "Online M5000 BOOL Device connection state for PLC monitoring",
                           "Exclusive Owner", "run M5001 BOOL", "speed D0 INT", "level D1..D2 REAL", "Input Only",
                           "Input Data D3 INT first", "level D4 INT second"}));
}

TEST(EipIoMappingPage, TypedAddressesFollowTheLocalRules)
{
    EipDeviceItem d("d", "192.168.0.10");
    addConnection(d);
    EipIoMappingPage page(nullptr);
    page.setDevice(&d, true);
    QTreeWidget *tree = page.mappingTree();
    // The rows run in order on one device, so each builds on those before it. A refused text puts
    // back the last accepted address: "D8191..D8192" leaves level at D10..D11, taken one row
    // earlier, not at its first D1..D2.
    const struct
    {
        const char *row, *text;
        const char *shown;   // the cell afterwards
        const char *message; // empty when accepted
    } cases[] = {
        {"run", "m7", "m7", ""},
        {"level", "D10", "D1..D2", "D region word count does not match data type (current type requires 2 words)."},
        {"level", "D10..D11", "D10..D11", ""},
        {"level", "D8191..D8192", "D10..D11", "D region address out of allowed range."},
        {"speed", "M3", "D0", "This type only allows D region addresses."},
        {"run", "D3", "m7", "BOOL only allows M region addresses."},
        {"run", "M8192", "m7", "Address out of allowed range."},
        {"run", "7", "m7", "Invalid format. BOOL uses M0; other types use D0 or D0..D1."},
        {"run", "", "m7", ""}, // a member row is not emptied by deleting its text
        {"Online", "M4000", "---", "Device state address must be M5000 or higher (Fieldbus M region start)."},
        {"Online", "M5000", "M5000", ""},
        {"Online", "", "---", ""},
    };
    for (const auto &c : cases) {
        // A new answerer for each row, so that texts holds just the boxes of that row and an
        // accepted address can be checked to raise none.
        ModalAnswerer answerer;
        type(tree, c.row, c.text);
        EXPECT_EQ(rowNamed(tree, c.row)->text(1), c.shown) << c.row << " " << c.text;
        const QStringList expected = *c.message ? QStringList{QStringLiteral("Address Invalid|") + c.message}
                                                : QStringList();
        EXPECT_EQ(answerer.texts, expected) << c.row << " " << c.text;
    }
    EXPECT_EQ(d.ioPlcMapping.value("0:O:0"), "m7") << "stored as typed";
    EXPECT_EQ(d.ioPlcMapping.value("0:I:0"), "D10..D11");
    EXPECT_EQ(d.ioPlcMapping.value("0:O:1"), "D0");
    EXPECT_TRUE(d.deviceStateAddress.isEmpty());
}

TEST(EipIoMappingPage, AddressMenuCopyPasteClearAndAutoFill)
{
    EipDeviceItem d("d", "192.168.0.10");
    addConnection(d);
    d.deviceStateAddress = "M5000";
    EipIoMappingPage page(nullptr);
    page.resize(600, 300);
    page.show();
    page.setDevice(&d, true);
    QTreeWidget *tree = page.mappingTree();
    // A point inside the given row and column in viewport coordinates, as addressMenuAt() expects.
    // The row must be laid out to have a rectangle, which is why the page is shown first.
    auto cell = [tree](const QString &row, int column) {
        const QRect r = tree->visualItemRect(rowNamed(tree, row));
        return QPoint(tree->columnViewportPosition(column) + 5, r.center().y());
    };
    auto actions = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out.append(a->text() + (a->isEnabled() ? "" : "(off)"));
        return out;
    };
    // Heading rows have no address, and on member rows the menu belongs to column 1 alone.
    for (const auto &none : {std::make_pair("Exclusive Owner", 1), std::make_pair("Device State", 1),
                             std::make_pair("run", 0), std::make_pair("run", 2)})
        EXPECT_EQ(page.addressMenuAt(cell(none.first, none.second)), nullptr) << none.first << none.second;

    // The clipboard is shared by the whole application; text left in it would enable Paste and
    // break the first list of entries.
    QApplication::clipboard()->clear();
    std::unique_ptr<QMenu> menu(page.addressMenuAt(cell("run", 1)));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), "blackmenu");
    EXPECT_EQ(actions(menu.get()), (QStringList{"Copy", "Paste(off)", "Auto Fill", "Clear"}));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "M5001");
    menu->actions().at(3)->trigger();
    EXPECT_EQ(rowNamed(tree, "run")->text(1), "---");
    EXPECT_FALSE(d.ioPlcMapping.contains("0:O:0"));

    eiptest::saveShot(&page, "io-mapping-page");
    // The menu is fetched again for the emptied cell: Copy is now off, and Paste is on because the
    // clipboard holds M5001.
    menu.reset(page.addressMenuAt(cell("run", 1)));
    EXPECT_EQ(actions(menu.get()), (QStringList{"Copy(off)", "Paste", "Auto Fill", "Clear"}));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(d.ioPlcMapping.value("0:O:0"), "M5001") << "pasted";

    // Auto fill takes the next address above the device's highest.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(d.ioPlcMapping.value("0:O:0"), "M5002");
    menu.reset(page.addressMenuAt(cell("level", 1)));
    menu->actions().at(2)->trigger();
    EXPECT_EQ(d.ioPlcMapping.value("0:I:0"), "D3..D4");
    EXPECT_EQ(rowNamed(tree, "level")->text(1), "D3..D4");

    // Auto fill on "Online" proposes an M below the fieldbus region here, which the rule refuses.
    d.deviceStateAddress.clear();
    // Written straight into the device, past the page, so refresh() has to follow. With the state
    // address cleared, M10 is the highest M in use, and the next one above it is far below M5000.
    d.ioPlcMapping.insert("0:O:0", "M10");
    page.refresh();
    menu.reset(page.addressMenuAt(cell("Online", 1)));
    ModalAnswerer answerer;
    menu->actions().at(2)->trigger();
    EXPECT_EQ(answerer.texts,
              QStringList{"Address Invalid|Device state address must be M5000 or higher (Fieldbus M region start)."});
    EXPECT_TRUE(d.deviceStateAddress.isEmpty());
}

// The real map service, with a switch that refuses allocations.
class RefusingService : public IFieldbusMapService
{
public:
    explicit RefusingService(IFieldbusMapService *real) : m_real(real) {}
    bool handle(const FieldbusMapRequest &request, FieldbusMapReply &reply) override
    {
        if (refuseAllocate && request.operation == FieldbusMapRequest::Allocate) {
            // Returning true means the request was answered, here with a reply that carries no
            // address. The text "full" does not reach the user: the page shows its own wording.
            reply = FieldbusMapReply();
            reply.message = "full";
            return true;
        }
        if (refuseValidate && request.operation == FieldbusMapRequest::Validate) {
            reply = FieldbusMapReply();
            return true;
        }
        return m_real->handle(request, reply);
    }
    bool handleBatch(const QVector<FieldbusMapRequest> &requests, QVector<FieldbusMapReply> &replies) override
    {
        // Batches pass through whatever the switches say; they act on single requests only.
        return m_real->handleBatch(requests, replies);
    }
    bool refuseAllocate = false;
    bool refuseValidate = false;

private:
    // Not owned; the real service must outlive this wrapper.
    IFieldbusMapService *m_real;
};

class EipIoMappingPageService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv110 = std::make_unique<Qv110Plc>();
        service = std::make_unique<PLC_MapService>(qv110->plc.get());
        refusing = std::make_unique<RefusingService>(service.get());
        widget = std::make_unique<EipConfigWidget>();
        // Set before setDevice(), so that the addresses given out there are bound in the service
        // too. Both refusal switches are still off at this point.
        widget->mapService = refusing.get();
        device = new EipDeviceItem("d", "192.168.0.10");
        device->uniqueId = 1;
        addConnection(*device);
        // The scene takes ownership of the device, so the fixture keeps a bare pointer and does
        // not delete it.
        widget->scene->addItem(device);
        widget->attachDeviceItem(device);
        page = widget->ioMappingPage;
        page->setDevice(device, true);
    }
    void TearDown() override
    {
        // Torn down from user to used: the widget holds a pointer to the wrapper, the wrapper one
        // to the service, and the service was built on the PLC. device and page must not be
        // touched after this.
        widget.reset();
        refusing.reset();
        service.reset();
        qv110.reset();
    }
    // The address the service itself holds for a key, empty when none is bound. Tests compare it
    // with ioPlcMapping, the device's own record, to see that the two agree.
    QString bound(const QString &key) const
    {
        for (const FieldbusMapAllocatedBinding &b : service->bindings())
            if (b.bindingKey == key)
                return b.address;
        return QString();
    }
    std::unique_ptr<Qv110Plc> qv110;
    std::unique_ptr<PLC_MapService> service;
    std::unique_ptr<RefusingService> refusing;
    std::unique_ptr<EipConfigWidget> widget;
    EipDeviceItem *device = nullptr;
    EipIoMappingPage *page = nullptr;
};

TEST_F(EipIoMappingPageService, TypedAddressesTakeTheServiceFormAndAreUndoable)
{
    QTreeWidget *tree = page->mappingTree();
    const int before = widget->undoStack->count();
    type(tree, "run", "m7");
    // The service's spelling is stored, M7, whereas without a service the text stays "m7" as
    // typed.
    EXPECT_EQ(device->ioPlcMapping.value("0:O:0"), "M7");
    EXPECT_EQ(rowNamed(tree, "run")->text(1), "M7");
    EXPECT_EQ(bound("0:O:0"), "M7");
    ASSERT_EQ(widget->undoStack->count(), before + 1);
    EXPECT_EQ(widget->undoStack->text(before), "Change Device Properties");

    ModalAnswerer answerer;
    // The first word of level's range, so "D1..D2" would give "D1". One D word is a valid form for
    // the INT speed, which leaves the clash with level as the reason for refusal.
    type(tree, "speed", bound("0:I:0").section("..", 0, 0));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().startsWith("Address Invalid|the address is already bound"))
        << answerer.texts.first().toStdString();
}

TEST_F(EipIoMappingPageService, FailedAutoFillKeepsOrDropsTheOldBindingHonestly)
{
    const QString old = device->ioPlcMapping.value("0:I:0");
    ASSERT_FALSE(old.isEmpty());
    QTreeWidgetItem *level = rowNamed(page->mappingTree(), "level");
    // Auto fill gives up the old address before asking for a new one. When the allocation fails it
    // has to bind the old one again, which succeeds here because Validate still works.
    refusing->refuseAllocate = true;
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(page->autoFill(level));
        EXPECT_EQ(answerer.texts, QStringList{"auto fill failed|unable to allocate a PLC address."});
    }
    EXPECT_EQ(bound("0:I:0"), old) << "bound again";
    EXPECT_EQ(device->ioPlcMapping.value("0:I:0"), old);

    // Now both switches are on, so the old address cannot be bound again either. The mapping entry
    // must go with it, or the device would claim an address the service may give to another
    // member.
    refusing->refuseValidate = true;
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(page->autoFill(level));
    }
    EXPECT_TRUE(bound("0:I:0").isEmpty());
    EXPECT_FALSE(device->ioPlcMapping.contains("0:I:0")) << "the row names no address it does not hold";
    // The same item pointer is read after both attempts, so auto fill must update the row in place
    // and not rebuild the tree.
    EXPECT_EQ(level->text(1), "---");
}

} // namespace
