/*
 * Checks the trees in which the connection page shows the output and input data sets of a
 * connection. The plain test calls the page's static fill and fit functions on a bare tree; the
 * fixture tests work on a page inside a full config widget, through cell edits, buttons and the
 * size column. After an edit they compare the tree rows with the sizes and comma-joined texts
 * stored in the connection, and in places with the undo stack. Steps within a test build on each
 * other, so their order matters.
 */
#include "EipTestDevices.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>

#include <frames/tests/ModalAnswerer.h>

#include <QGraphicsScene>
#include <QGroupBox>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <memory>

namespace {

using eiptest::assembly;

// Joins the four columns with blanks and trims the end, so a row with an empty fourth column reads
// "A INT 16" and a padding row carries its remark behind the width.
QStringList rowsOf(const QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *r = tree->topLevelItem(i);
        rows.append(QStringList{r->text(0), r->text(1), r->text(2), r->text(3)}.join(' ').trimmed());
    }
    return rows;
}

TEST(EipDataSets, FillingAndFittingToASize)
{
    const struct
    {
        const char *names, *types, *sizes;
        // Bytes given to the fill. Without sizes in the description two rows come out at 8 bits
        // each, even an INT, while the single row "Data" takes all 4 bytes as BYTE 32.
        int fillBytes;
        // Sizes in bytes, fitted one after the other on the same tree. With {2, 3} the second fit
        // must widen the padding row from 8 to 16 bits and not add another one; an empty list
        // shows the result of filling alone.
        QList<int> fits;
        const char *prefix;
        // Rows after the last fit. Fitting INT 16 and DINT 32 to 3 bytes leaves 24 bits: A keeps
        // 16, B would end at 48 and gives way to 8 bits of padding. Padding already there is cut
        // or dropped first, as InputParam_4 shrinks from 16 to 8 bits when 16 + 16 must fit into
        // 24.
        QStringList rows;
    } cases[] = {
        {"A,B", "INT,BYTE", "", 3, {}, "Output", {"A INT 8", "B BYTE 8"}},
        {"A,B", "INT,BYTE", "", 3, {3}, "Output", {"A INT 16", "B BYTE 8"}},
        {"Data", "", "", 4, {}, "Output", {"Data BYTE 32"}},
        {"", "", "", 2, {2}, "Output", {"NewVar BYTE 8", "OutputParam_1 BYTE 8 Auto-generated padding"}},
        {"", "", "", 2, {2, 3}, "Output", {"NewVar BYTE 8", "OutputParam_1 BYTE 16 Auto-generated padding"}},
        {"", "", "", 0, {0}, "Output", {}},
        {"A,B", "INT,DINT", "16,32", 6, {3}, "Input",
         {"A INT 16", "InputParam_1 BYTE 8 Overshoot compensation padding"}},
        {"A,InputParam_1,InputParam_2", "INT,BYTE,BYTE", "16,8,8", 4, {2}, "Input", {"A INT 16"}},
        {"A,InputParam_4", "INT,BYTE", "16,16", 4, {3}, "Input", {"A INT 16", "InputParam_4 BYTE 8"}},
        {"A,B", "INT,INT", "16,16", 4, {5}, "Output", {"A INT 16", "B INT 16", "OutputParam_1 BYTE 8 Auto-generated padding"}},
        {"A,B", "INT,INT", "16,x", 4, {}, "Output", {"A INT 16", "B INT x"}},
    };
    // The cases share one tree, so a fill that kept rows of the case before it would fail the
    // comparison.
    QTreeWidget tree;
    tree.setColumnCount(4);
    for (const auto &c : cases) {
        auto description = assembly(c.names, c.types, c.sizes);
        EipConnectionPage::fillDataSetTree(&tree, description.get(), c.fillBytes);
        for (int bytes : c.fits)
            EipConnectionPage::fitDataSetToSize(&tree, bytes, description.get(), c.prefix);
        EXPECT_EQ(rowsOf(&tree), c.rows) << c.names << " " << c.fillBytes;
    }
    // The last case leaves two rows behind; a null description must remove them whatever the byte
    // count says.
    EipConnectionPage::fillDataSetTree(&tree, nullptr, 4);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

class EipDataSetPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = std::make_unique<EipConfigWidget>();
        device = addDevice("d", 3);
        // Two INT of 16 bits fill the 4 output bytes exactly. Three BOOL take 3 bits of the 1
        // input byte, which is why the input tree comes up with a fourth row of 5 padding bits.
        EipConnection c = eiptest::connection(4, assembly("a,b", "INT,INT", "16,16"), 1,
                                              assembly("x,y,z", "BOOL,BOOL,BOOL", "1,1,1"));
        c.name = QStringLiteral("Exclusive Owner");
        device->userConnections.append(c);
        page = widget->connectionPage;
        page->setDevice(device);
    }
    // The scene takes ownership of the item, so the returned pointer must not be deleted by a
    // test.
    EipDeviceItem *addDevice(const QString &name, int uniqueId)
    {
        auto *d = new EipDeviceItem(name, "10.0.0.1");
        d->uniqueId = uniqueId;
        widget->scene->addItem(d);
        widget->attachDeviceItem(d);
        return d;
    }
    QTreeWidget *out() const { return page->dataSetTree(true); }
    QTreeWidget *in() const { return page->dataSetTree(false); }
    // Entry 0 of the page's data sets is the output and entry 1 the input; b is one of the page's
    // DataSet button values.
    QToolButton *button(bool output, int b) const { return page->dataSets[output ? 0 : 1].buttons[b]; }
    // Looks the connection up on each call, so an expectation after an edit sees what the page has
    // written back.
    const EipConnection &connection() const { return device->userConnections.at(0); }

    std::unique_ptr<EipConfigWidget> widget;
    EipDeviceItem *device = nullptr;
    EipConnectionPage *page = nullptr;
};

TEST_F(EipDataSetPage, EditsWriteTheWholeDataSetBack)
{
    EXPECT_EQ(rowsOf(out()), (QStringList{"a INT 16", "b INT 16"}));
    EXPECT_EQ(rowsOf(in()), (QStringList{"x BOOL 1", "y BOOL 1", "z BOOL 1", "InputParam_1 BYTE 5 Auto-generated padding"}));
    EXPECT_EQ(page->dataSets[0].group->title(), "output data \"Output Assembly\" (O-->T)");
    EXPECT_EQ(page->dataSets[1].group->title(), "input data \"Input Assembly\" (T-->O)");
    page->resize(1100, 600);
    page->setCurrentDataTab(0);
    eiptest::saveShot(page, "data-set-page");

    // A typed type is normalised and sets its width; the size follows the rows.
    out()->topLevelItem(1)->setText(1, "dint");
    EXPECT_EQ(rowsOf(out()), (QStringList{"a INT 16", "b DINT 32"}));
    // 16 + 32 bits are 48, so the size rises from 4 to 6 bytes without a size being typed.
    EXPECT_EQ(connection().o2tSize, 6);
    EXPECT_EQ(connection().o2tAssembly->DataType, "INT,DINT");
    EXPECT_EQ(connection().o2tAssembly->DataSizeRaw, "16,32");
    EXPECT_EQ(connection().o2tAssembly->SizeBytes, 6);

    // Three single bits are one byte (the reload pads the tree again); moving keeps the moved row current.
    in()->setCurrentItem(in()->topLevelItem(3));
    button(false, EipConnectionPage::DataSetDelete)->click();
    EXPECT_EQ(connection().t2oSize, 1);
    // The padding that the reload puts back stands in the tree alone; the stored names do not have
    // it yet.
    EXPECT_EQ(connection().t2oAssembly->Name, "x,y,z");
    EXPECT_EQ(rowsOf(in()).size(), 4);
    in()->setCurrentItem(in()->topLevelItem(0));
    button(false, EipConnectionPage::DataSetDown)->click();
    // A move writes all rows of the tree, so the padding row is now stored as a member too.
    EXPECT_EQ(connection().t2oAssembly->Name, "y,x,z,InputParam_1");
    ASSERT_TRUE(in()->currentItem());
    EXPECT_EQ(in()->currentItem()->text(0), "x");
    // No row is selected again before this click: it works on x because the selection followed the
    // move.
    button(false, EipConnectionPage::DataSetUp)->click();
    EXPECT_EQ(connection().t2oAssembly->Name, "x,y,z,InputParam_1");

    // Copy and paste within the device: before the current row.
    in()->setCurrentItem(in()->topLevelItem(2));
    EXPECT_FALSE(button(false, EipConnectionPage::DataSetPaste)->isEnabled());
    button(false, EipConnectionPage::DataSetCopy)->click();
    EXPECT_TRUE(button(false, EipConnectionPage::DataSetPaste)->isEnabled());
    in()->setCurrentItem(in()->topLevelItem(0));
    button(false, EipConnectionPage::DataSetPaste)->click();
    // The pasted row keeps its name, so z now stands in the data set twice.
    EXPECT_EQ(connection().t2oAssembly->Name, "z,x,y,z,InputParam_1");
    // Four BOOL and 5 bits of padding make 9 bits, rounded up to 2 bytes.
    EXPECT_EQ(connection().t2oSize, 2);
}

TEST_F(EipDataSetPage, CommasAndForeignRowsAreRefused)
{
    const QString before = connection().o2tAssembly ? connection().o2tAssembly->Name : QString();
    // Must exist before the edits: they raise message boxes, which it answers and whose texts it
    // collects.
    ModalAnswerer answerer;
    // Names and comments are stored as comma-joined lists, in which "speed,rpm" would read back as
    // two members.
    out()->topLevelItem(0)->setText(0, "speed,rpm");
    out()->topLevelItem(1)->setText(3, "a, b");
    EXPECT_EQ(answerer.texts.size(), 2);
    EXPECT_TRUE(answerer.texts.value(0).contains("cannot contain a comma")) << answerer.texts.value(0).toStdString();
    EXPECT_EQ(rowsOf(out()), (QStringList{"a INT 16", "b INT 16"}));
    EXPECT_EQ(connection().o2tAssembly ? connection().o2tAssembly->Name : QString(), before);

    // A row copied on another device is not pasted here, by button or menu.
    out()->setCurrentItem(out()->topLevelItem(0));
    button(true, EipConnectionPage::DataSetCopy)->click();
    EipDeviceItem *other = addDevice("e", 4);
    other->userConnections.append(eiptest::connection(2, assembly("q", "INT", "16"), 0, nullptr));
    page->setDevice(other);
    EXPECT_FALSE(button(true, EipConnectionPage::DataSetPaste)->isEnabled());
    // The caller owns the menu that is handed out.
    std::unique_ptr<QMenu> menu(page->dataSetMenuAt(true, QPoint(1, 1)));
    EXPECT_EQ(menu->objectName(), "blackmenu");
    QStringList entries;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            entries.append(a->text() + (a->isEnabled() ? "" : " (off)"));
    // q is the sole row, so it can move neither up nor down; Paste is off because the copied row
    // came from device d.
    EXPECT_EQ(entries, (QStringList{"Add", "Delete", "Copy", "Paste (off)", "Move Up (off)", "Move Down (off)"}));
    // A click on a disabled button has no effect, so q must stay alone.
    button(true, EipConnectionPage::DataSetPaste)->click();
    EXPECT_EQ(other->userConnections.at(0).o2tAssembly->Name, "q");
}

TEST_F(EipDataSetPage, AddTakesTheChosenParameterAndCancelAddsNothing)
{
    {
        // The inner block ends this answerer before the loop below creates its own.
        ModalAnswerer none;
        button(true, EipConnectionPage::DataSetAdd)->click();
        EXPECT_EQ(none.dialogs, 0) << "a device without EDS parameters offers none";
    }
    EipEdsParam speed;
    speed.Name = QStringLiteral("Speed");
    // The type arrives as the code 0xC8 and must show as UDINT with 32 bits; the help string
    // becomes the row's comment.
    speed.DataType = QStringLiteral("0xC8");
    speed.HelpString = QStringLiteral("Set point");
    device->edsParams["param1"] = speed;
    // The Cancel cases come first because they expect the trees untouched; each OK case leaves a
    // Speed row behind.
    const struct
    {
        bool output;
        QDialogButtonBox::StandardButton answer;
        QStringList rows;
    } cases[] = {
        {true, QDialogButtonBox::Cancel, {"a INT 16", "b INT 16"}},
        {false, QDialogButtonBox::Cancel,
         {"x BOOL 1", "y BOOL 1", "z BOOL 1", "InputParam_1 BYTE 5 Auto-generated padding"}},
        {true, QDialogButtonBox::Ok, {"a INT 16", "b INT 16", "Speed UDINT 32 Set point"}},
        {false, QDialogButtonBox::Ok,
         {"x BOOL 1", "y BOOL 1", "z BOOL 1", "InputParam_1 BYTE 5 Auto-generated padding", "Speed UDINT 32 Set point"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.output ? "output " : "input ") + (c.answer == QDialogButtonBox::Ok ? "OK" : "Cancel"));
        const int steps = widget->undoStack->count();
        ModalAnswerer answerer(answerWith(c.answer));
        button(c.output, EipConnectionPage::DataSetAdd)->click();
        EXPECT_EQ(answerer.dialogs, 1);
        EXPECT_EQ(rowsOf(c.output ? out() : in()), c.rows);
        EXPECT_EQ(widget->undoStack->count(), steps + (c.answer == QDialogButtonBox::Ok ? 1 : 0));
    }
    EXPECT_EQ(connection().o2tAssembly->Name, "a,b,Speed");
    // 16 + 16 + 32 bits are 64, which is 8 bytes.
    EXPECT_EQ(connection().o2tSize, 8);
    EXPECT_EQ(connection().t2oAssembly->Name, "x,y,z,InputParam_1,Speed");
}

TEST_F(EipDataSetPage, ASizeEditPadsTheDataSetInOneUndoStep)
{
    const int steps = widget->undoStack->count();
    // Column 3 holds the output size. 8 bytes are 64 bits, the two INT use 32, and the remaining
    // 32 become one padding row; size and row together must be a single undo step.
    page->connectionList->topLevelItem(0)->setText(3, "8");
    EXPECT_EQ(widget->undoStack->count(), steps + 1);
    EXPECT_EQ(rowsOf(out()), (QStringList{"a INT 16", "b INT 16", "OutputParam_1 BYTE 32 Auto-generated padding"}));
    EXPECT_EQ(connection().o2tSize, 8);
    EXPECT_EQ(connection().o2tAssembly->Name, "a,b,OutputParam_1");
    widget->undoStack->undo();
    // Handing the device over again fills the trees from the connection as the undo left it.
    page->setDevice(device);
    EXPECT_EQ(connection().effectiveO2tSize(), 4);
    EXPECT_EQ(rowsOf(out()), (QStringList{"a INT 16", "b INT 16"}));
}

} // namespace
