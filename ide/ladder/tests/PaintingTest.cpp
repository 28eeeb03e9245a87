/*
 * Places cells in a ladder scene, gives their bound variables raw value bytes, renders the scene
 * to an image and checks pixel colours at spots worked out from the cells' rectangles. Other tests
 * ask the drawings and text helpers for their labels directly. An image is a snapshot, so a
 * changed value, flag or monitoring state needs a new one before it can be checked.
 */
#include "LadderFixture.h"

#include <ladder/CallBoxRules.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/ElementText.h>
#include <ladder/FB_Element.h>
#include <ladder/LadderParams.h>
#include <ladder/UserFunc_Element.h>

#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeText.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <TestScreenshots.h>

namespace K = PLC_TypeKind;

namespace {

class Painting : public LadderFixture
{
protected:
    // The scene as the view shows it, kept for review when screenshots are asked for.
    QImage grab(const char *name)
    {
        // The image is as large as the rendered area, which makes one scene unit one pixel. The
        // pixel checks rely on this when they use cell rectangles as image coordinates. The height
        // follows the row count: 4 rows give 4 * 40 + 40 = 200.
        const QRectF area(0, 0, 16 * 80 + 20, scene->rowCount * 40 + 40);
        QImage image(area.size().toSize(), QImage::Format_ARGB32);
        // A new QImage has undefined content, and the checks for an off contact expect white.
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
        // Painting ends before the image is saved and returned.
        painter.end();
        QuorvantisTest::keepScreenshot(image, QStringLiteral("ladder/%1.png").arg(QLatin1String(name)));
        return image;
    }

    // The colour in the middle of a contact's monitor box.
    QColor boxColour(const QImage &image, const Element *cell) const
    {
        const QRectF r = scene->drawingOf(cell)->rect();
        return image.pixelColor(int(r.center().x()) - 6, int(r.center().y()) + 3);
    }

    // The drawing the scene shows of a cell.
    template<class Drawing = ElementItem>
    Drawing *drawn(const Element *cell) const
    {
        // The cell and its drawing are separate objects. The cast gives null when the scene draws
        // the cell with another class than the one asked for.
        return dynamic_cast<Drawing *>(scene->drawingOf(cell));
    }

    // Sets the instruction and operands before the scene gets the cell. The tests then read
    // boundVars without binding the operands themselves.
    template<class T>
    T *cell(int col, int row, const QStringList &operands, const char *mnemonic = nullptr)
    {
        auto *e = new T(col, row);
        if (mnemonic)
            e->setInstruction(QString::fromLatin1(mnemonic));
        e->setOperands(operands);
        scene->addElement(e);
        return e;
    }
};

} // namespace

TEST_F(Painting, MonitoredContactsShowTheirOperandState)
{
    // The rows must exist before cells are placed on rows 1 to 3.
    scene->insertEmptyRows(1, 3);
    auto *open = cell<LdCell>(0, 0, {"X1"});
    auto *closed = cell<LdiCell>(0, 1, {"X1"});
    auto *wordBit = cell<LdCell>(0, 2, {"D10.A"});
    auto *timer = cell<LdCell>(0, 3, {"T5"});
    scene->setMonitoring(true);

    ASSERT_TRUE(open->boundVars.front());
    // Only the open contact's variable is written. The closed contact names the same X1 and must
    // turn white with it, since a closed contact on an off bit is green.
    open->boundVars.front()->setValueBytes(QByteArray(1, 1));
    ASSERT_TRUE(wordBit->boundVars.front());
    EXPECT_EQ(wordBit->boundVars.front()->name(), QStringLiteral("D10.A"));
    // The variable's name keeps the bit, but its address is the whole word, so the value set next
    // has two bytes.
    EXPECT_EQ(wordBit->boundVars.front()->address(), QStringLiteral("D10"));
    // The low byte comes first: 00 04 is 0x0400, which has just bit 10 set, the A of D10.A.
    wordBit->boundVars.front()->setValueBytes(QByteArray::fromHex("0004"));
    const PLC_VAR_PTR t5 = timer->boundVars.front();
    ASSERT_TRUE(t5);
    const PLC_DataType timerType = t5->dataType();
    // The current value is not the output: only "Out" decides.
    QByteArray value(timerType.byteSize(), '\0');
    // withSubValue returns the changed bytes, so the result is assigned back and both parts end up
    // in one value. CV is zero while Out is on, and the contact must still be green.
    value = withSubValue(value, timerType, {QStringLiteral("CV")}, QByteArray::fromHex("00000000"));
    value = withSubValue(value, timerType, {QStringLiteral("Out")}, QByteArray(1, 1));
    t5->setValueBytes(value);

    const QImage image = grab("monitored-contacts");
    EXPECT_EQ(boxColour(image, open).name(), QStringLiteral("#33cd00"));
    EXPECT_EQ(boxColour(image, closed).name(), QStringLiteral("#ffffff"));
    EXPECT_EQ(boxColour(image, wordBit).name(), QStringLiteral("#33cd00"));
    EXPECT_EQ(boxColour(image, timer).name(), QStringLiteral("#33cd00"));

    // 00 02 is 0x0200, bit 9. The word is still not zero, so white proves that the contact looks
    // at its own bit.
    wordBit->boundVars.front()->setValueBytes(QByteArray::fromHex("0002"));
    EXPECT_EQ(boxColour(grab("word-bit-cleared"), wordBit).name(), QStringLiteral("#ffffff"));
}

// A bit the PLC link cannot read is drawn as neither on nor off (the
// message window says how many could not be read).
TEST_F(Painting, BitsTheLinkCannotReadShowAsUnknown)
{
    scene->insertEmptyRows(1, 2);
    auto *contact = cell<LdCell>(0, 0, {"X1"});
    auto *closed = cell<LdiCell>(0, 1, {"X2"});
    auto *coil = cell<CoilCell>(1, 2, {"Y3"});
    scene->setMonitoring(true);
    // The casts to Element give the three cell classes one common type, which the braced list
    // needs.
    for (Element *e : {static_cast<Element *>(contact), static_cast<Element *>(closed), static_cast<Element *>(coil)}) {
        ASSERT_TRUE(e->boundVars.front());
        e->boundVars.front()->setNotMonitored(true);
    }
    const QImage image = grab("not-monitored-bits");
    EXPECT_EQ(boxColour(image, contact).name(), monitorUnknownColor().name());
    EXPECT_EQ(boxColour(image, closed).name(), monitorUnknownColor().name());
    const QRectF r = drawn(coil)->rect();
    EXPECT_EQ(image.pixelColor(int(r.center().x()) + 2, int(r.center().y()) + 5).name(), monitorUnknownColor().name());

    // Read again, they show their state.
    for (Element *e : {static_cast<Element *>(contact), static_cast<Element *>(closed), static_cast<Element *>(coil)})
        e->boundVars.front()->setNotMonitored(false);
    // No value was ever set, so both bits read as off: the open contact is white and the closed
    // one green.
    const QImage read = grab("monitored-bits-again");
    EXPECT_EQ(boxColour(read, contact).name(), QStringLiteral("#ffffff"));
    EXPECT_EQ(boxColour(read, closed).name(), QStringLiteral("#33cd00"));
}

// A monitored call box writes each bound pin's value just above its operand,
// growing away from the box; offline it shows none.
TEST_F(Painting, MonitoredCallBoxShowsItsPinValuesAboveTheirOperands)
{
    auto *call = new CallBoxCell(0, 1, 0, 4, 4);
    call->userFunInfo->funpath = QStringLiteral("GLOBAL/FB/Mixer");
    call->userFunInfo->instname = QStringLiteral("mixer1");
    for (const auto &p : {std::make_tuple("Speed", 0, "D10"), std::make_tuple("Done", 1, "D12")}) {
        auto pin = std::make_shared<userFuncPortItem>();
        pin->name = QString::fromLatin1(std::get<0>(p));
        pin->varattribute = std::get<1>(p);
        pin->Refvar = QString::fromLatin1(std::get<2>(p));
        pin->types = {PLC_DataType(K::Int)};
        call->addPin(pin);
    }
    // The height depends on the pins, so it is worked out after they are added and before the rows
    // are made and the box is placed.
    call->heightCells = callBoxRows(call->allPortItems());
    scene->insertEmptyRows(1, call->heightCells);
    scene->addElement(call);
    const std::vector<PortPtr> pins = call->allPortItems();
    ASSERT_EQ(pins.size(), 2u);
    for (const PortPtr &pin : pins) {
        // Bindings are looked up by the address of the pin object, so the lookup needs the call's
        // own pins, not equal copies.
        ASSERT_TRUE(call->pinBindings[pin.get()]) << pin->name.toStdString();
        // 2a 00 is 0x002A with the low byte first, that is 42. It is set before the offline image
        // is taken, so the missing ink there is due to monitoring being off and not to a missing
        // value.
        call->pinBindings[pin.get()]->setValueBytes(QByteArray::fromHex("2a00"));
    }
    // Green ink in the line above the operand, on the side away from the box.
    auto valueInk = [&](const QImage &image, const PortPtr &pin) {
        const QRect operand = drawn<UserFunc_Element>(call)->operandRectOf(pin).toRect();
        // The band is the 14 pixels right above the operand: for an operand at y 20 it covers 6 to
        // 19. QRect's right and bottom are inclusive, hence the <= in the loops.
        const QRect band(operand.x(), operand.y() - 14, operand.width(), 14);
        int ink = 0;
        for (int x = band.left(); x <= band.right(); ++x) {
            // An operand near the top puts part of the band above the image, so the loop starts at
            // 0 at the earliest.
            for (int y = std::max(band.top(), 0); y <= band.bottom(); ++y)
                ink += image.pixelColor(x, y) == monitorOnColor();
        }
        return ink;
    };
    const QImage offline = grab("call-box-offline");
    for (const PortPtr &pin : pins)
        EXPECT_EQ(valueInk(offline, pin), 0) << pin->name.toStdString();
    scene->setMonitoring(true);
    const QImage online = grab("call-box-monitored");
    for (const PortPtr &pin : pins) {
        EXPECT_EQ(call->pinBindings[pin.get()]->valueText(0), QStringLiteral("42"));
        EXPECT_GT(valueInk(online, pin), 0) << pin->name.toStdString();
    }
}

TEST_F(Painting, LongOperandStaysInsideItsCell)
{
    // Column 1 leaves a free column on the left, so text spilling to either side would land inside
    // the image.
    auto *contact = cell<LdCell>(1, 0, {"AVeryLongOperandNameIndeed"});
    const QImage image = grab("long-operand");
    const QRect r = drawn(contact)->rect().toRect();
    // Nothing of the text spills over the cell's sides in the band above the contact.
    auto inkIn = [&image](int x0, int x1, int y0, int y1) {
        int ink = 0;
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y)
                ink += image.pixelColor(x, y).lightness() < 128;
        }
        return ink;
    };
    // Shows that the text is drawn at all. Without this the two zero counts below would also hold
    // for an empty picture.
    EXPECT_GT(inkIn(r.left(), r.right(), r.top(), r.top() + 12), 0);
    EXPECT_EQ(inkIn(r.right() + 1, r.right() + 40, r.top(), r.top() + 12), 0);
    EXPECT_EQ(inkIn(r.left() - 40, r.left() - 1, r.top(), r.top() + 12), 0);

    QFont font;
    font.setPixelSize(LadderParams::current().fontSize);
    const QFontMetricsF metrics(font);
    // The cut text keeps its beginning, ends in two dots, and must be narrower than the 78 units
    // of room with the dots included.
    const QString shown = shortenToRoom(metrics, QStringLiteral("AVeryLongOperandNameIndeed"), 78);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("..")));
    EXPECT_LT(metrics.horizontalAdvance(shown), 78);
}

TEST_F(Painting, InstructionBoxShowsConstantsAndValueLabels)
{
    auto *box = new InstructionCell(1, 0, 4);
    box->setInstruction(QStringLiteral("MOV"));
    box->setOperands({QStringLiteral("K10"), QStringLiteral("D0")});
    scene->addElement(box);
    scene->setMonitoring(true);
    // There is one slot for each operand, null for the constant, so an index means the same in
    // boundVars, the operands and valueLabel.
    ASSERT_EQ(box->boundVars.size(), 2u);
    EXPECT_FALSE(box->boundVars[0]) << "a constant binds nothing";
    ASSERT_TRUE(box->boundVars[1]);
    box->boundVars[1]->setValueBytes(QByteArray::fromHex("2a00"));
    EXPECT_TRUE(drawn<FB_Element>(box)->valueLabel(0).isEmpty());
    EXPECT_EQ(drawn<FB_Element>(box)->valueLabel(1), QStringLiteral("42"));

    const QImage image = grab("instruction-box");
    // The second 80-wide column of the box, where the first operand, K10, is drawn.
    const QRect operandColumn(drawn(box)->rect().toRect().left() + 80, drawn(box)->rect().toRect().top(), 80, 40);
    bool constantInk = false;
    for (int x = operandColumn.left(); x < operandColumn.right(); ++x) {
        // One pixel of the exact colour is enough, as smoothed text edges blend with the
        // background.
        for (int y = operandColumn.top(); y < operandColumn.bottom(); ++y)
            constantInk = constantInk || image.pixelColor(x, y) == constantColor();
    }
    EXPECT_TRUE(constantInk);
    bool labelInk = false;
    const int above = drawn(box)->rect().toRect().top() + 2;
    for (int x = operandColumn.right(); x < operandColumn.right() + 80; ++x) {
        // D0's column lies to the right of K10's. The test is for a greenish pixel, not an exact
        // colour: #33cd00 with green 205 and red 51 passes, white fails on red and black on green.
        for (int y = above; y < above + 10; ++y)
            labelInk = labelInk || (image.pixelColor(x, y).green() > 150 && image.pixelColor(x, y).red() < 150);
    }
    EXPECT_TRUE(labelInk) << "the value of D0 stands above its column";
}

TEST_F(Painting, ValueLabelsOfTimersAndTimes)
{
    auto *box = new InstructionCell(1, 0, 3);
    box->setInstruction(QStringLiteral("MOV"));
    box->setOperands({QStringLiteral("T5"), QStringLiteral("D0")});
    scene->addElement(box);
    // Replaced after the cell is in the scene, so that these variables stand in place of whatever
    // was bound for the operand texts.
    box->boundVars = {plc->findOrAddOperandVar(QStringLiteral("T5"), findTypeByName(QStringLiteral("T_32Bit")),
                                               QStringLiteral("T5")),
                      std::make_shared<PLC_Var>(plc.get(), QStringLiteral("delay"), PLC_DataType(K::Time))};
    const PLC_DataType timerType = box->boundVars[0]->dataType();
    QByteArray value(timerType.byteSize(), '\0');
    // CV is 7 and Out is on. The label shows the 7, whereas a contact on the same timer goes by
    // Out.
    value = withSubValue(value, timerType, {QStringLiteral("CV")}, QByteArray::fromHex("07000000"));
    value = withSubValue(value, timerType, {QStringLiteral("Out")}, QByteArray(1, 1));
    box->boundVars[0]->setValueBytes(value);
    // 88 13 00 00 with the low byte first is 0x1388 = 5000 milliseconds, shown as 5s.
    box->boundVars[1]->setValueBytes(QByteArray::fromHex("88130000"));
    EXPECT_EQ(drawn<FB_Element>(box)->valueLabel(0), QStringLiteral("7"));
    // Changing the owner's format affects the next label at once, with no step to refresh the
    // drawing.
    owner.format = 7;
    EXPECT_EQ(drawn<FB_Element>(box)->valueLabel(1), QStringLiteral("5s"));
    // The prefix goes up to and including '#', in either case, and the rest keeps its own case.
    EXPECT_EQ(stripLiteralPrefix(QStringLiteral("T#5S")), QStringLiteral("5S"));
    EXPECT_EQ(stripLiteralPrefix(QStringLiteral("t#5s")), QStringLiteral("5s"));
    EXPECT_EQ(stripLiteralPrefix(QStringLiteral("TOD#12:00:00")), QStringLiteral("12:00:00"));
}

TEST_F(Painting, LabelSwitchShowsTheVariablesAddressOrName)
{
    auto *coil = new CoilCell(1, 0);
    coil->setOperands({QStringLiteral("Y0")});
    auto lamp = std::make_shared<PLC_Var>(plc.get(), QStringLiteral("Lamp"), PLC_DataType(K::Bool));
    lamp->setAddress(QStringLiteral("Y0"));
    scene->addElement(coil);
    // Bound by hand after the cell is added, so that the label is taken from lamp.
    coil->boundVars = {lamp};
    owner.labels = true;
    EXPECT_EQ(operandLabel(drawn(coil), 0), QStringLiteral("Y0"));
    // Without an address the label falls back to the variable's name. With the switch off it is
    // the operand text again, whatever is bound.
    lamp->setAddress(QString());
    EXPECT_EQ(operandLabel(drawn(coil), 0), QStringLiteral("Lamp"));
    owner.labels = false;
    EXPECT_EQ(operandLabel(drawn(coil), 0), QStringLiteral("Y0"));
    grab("coil");
}

TEST_F(Painting, TextHelpers)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    EXPECT_TRUE(elideText(metrics, QStringLiteral("ABC"), 0).isEmpty());
    // One unit less than the two dots need gives an empty text, not a clipped one. With enough
    // room the text comes back unchanged and without dots.
    EXPECT_TRUE(elideText(metrics, QStringLiteral("ABCDEF"), metrics.horizontalAdvance("..") - 1).isEmpty());
    EXPECT_EQ(elideText(metrics, QStringLiteral("ABC"), 1000), QStringLiteral("ABC"));

    std::vector<LabelBox> boxes;
    // Column 1 starts at 100 + 50 = 150. It alone has a value, so its box may run on over the
    // empty columns, 400 wide, with the text at the left.
    layoutValueLabels(boxes, 130, 100, 50, 5, 12, 3, {false, true, false}, {});
    EXPECT_EQ(boxes[1].rect, QRectF(150, 5, 400, 12));
    EXPECT_EQ(boxes[1].alignment, int(Qt::AlignLeft));
    // Both columns now have values, so the first box must stop before the second: 50 - 3 = 47 wide
    // and centred. The last one starts at 100 + 50 + 3 = 153. The same vector is passed again, so
    // results of the earlier call must not remain in these entries.
    layoutValueLabels(boxes, 0, 100, 50, 5, 12, 2, {true, true}, {});
    EXPECT_EQ(boxes[0].rect, QRectF(100, 5, 47, 12));
    EXPECT_EQ(boxes[0].alignment, int(Qt::AlignHCenter));
    EXPECT_EQ(boxes[1].rect.left(), 153);
    EXPECT_EQ(boxes[1].alignment, int(Qt::AlignLeft));
}
