// The online modify and force popups: what they store and what they send.
#include <online/debug/BaseVarModifyDialog.h>

#include <project/tests/ProjectFixture.h>

#include <frames/tests/Screenshot.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QtEndian>

#include <PrintQt.h>

// Each test starts with a fresh project holding one PLC. The helpers build a variable on that PLC
// and drive a popup through its edit field and accept button, so the tests see what a user's click
// would send.
class ModifyPopup : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        plc = addPlc(*project, QStringLiteral("PLC_0"));
    }

    // The operand text serves as both name and address. The value bytes are in stored order, low
    // byte first: 07 00 shows as 7.
    PLC_VAR_PTR word(const QString &address, int kind, const QByteArray &value)
    {
        auto var = std::make_shared<PLC_Var>(plc, address, PLC_DataType(kind));
        var->setAddress(address);
        var->setValueBytes(value);
        return var;
    }

    // The register write record the popup emitted, or empty.
    static QByteArray accept(RegForcewidget &popup, const QString &text, const PLC_VAR_PTR &var)
    {
        // The spy watches the variable, not the popup, and has to exist before the click because
        // the record is emitted while the click is handled.
        QSignalSpy sent(var.get(), &PLC_Var::modfiyvalue);
        popup.valueEdit()->setValueText(text);
        popup.acceptButton()->click();
        EXPECT_EQ(popup.result(), QDialog::Accepted);
        // The signal's argument is itself a QVariant, so the spy's entry is unwrapped once before
        // the bytes are taken.
        return sent.isEmpty() ? QByteArray() : sent.last().at(0).value<QVariant>().toByteArray();
    }

    PLC_Project *plc = nullptr;
};

TEST_F(ModifyPopup, LadderPopupWritesBitsOfAWordAndSendsTheWholeRegister)
{
    struct Case
    {
        const char *name;
        const char *operand;
        QByteArray before;
        const char *shown;
        const char *typed;
        QByteArray after;
    };
    // The digit after the dot is hexadecimal: A is bit 10, which is bit 2 (0x04) of the second
    // byte, so 01 00 becomes 01 04. Bit 9 lies past a one-byte value: it shows False, and 05 is
    // sent unchanged. The explicit lengths keep the zero bytes, at which a plain C string would
    // end.
    const Case cases[] = {
        {"bit 10 of D100", "D100.A", QByteArray("\x01\x00", 2), "False", "True", QByteArray("\x01\x04", 2)},
        {"bit 1 of a one-byte value", "D100.1", QByteArray("\x02", 1), "True", "False", QByteArray("\x00", 1)},
        {"bit 9 beyond a one-byte value", "D100.9", QByteArray("\x05", 1), "False", "True", QByteArray("\x05", 1)},
    };
    for (const Case &c : cases) {
        const PLC_VAR_PTR d100 = word("D100", c.before.size() == 1 ? 2 : 8, c.before);
        RegForcewidget popup(d100, c.operand);
        EXPECT_TRUE(popup.editsWordBit()) << c.name;
        EXPECT_EQ(popup.valueEdit()->valueText(), c.shown) << c.name;
        const QByteArray record = accept(popup, c.typed, d100);
        // The asked value goes to the PLC; the variable keeps showing the PLC's until read back.
        EXPECT_EQ(d100->valueBytes().toHex(), c.before.toHex()) << c.name;
        // The expected record comes from a second variable that already holds the new bytes. The
        // check on the record's tail compares those bytes directly, so it does not depend on
        // appendWriteRequest.
        QByteArray expected;
        appendBE16(expected, 1);
        appendWriteRequest(word("D100", c.before.size() == 1 ? 2 : 8, c.after), expected);
        EXPECT_EQ(record.toHex(), expected.toHex()) << c.name;
        EXPECT_EQ(record.right(c.after.size()).toHex(), c.after.toHex()) << c.name;
    }
}

TEST_F(ModifyPopup, LadderRecordOfAnIntAndWhatAnEmptyEditSends)
{
    const PLC_VAR_PTR d20 = word("D20", 8, QByteArray("\x07\x00", 2));
    RegForcewidget popup(d20, "D20");
    EXPECT_EQ(popup.objectName(), "pWidget");
    EXPECT_EQ(popup.height(), 48);
    EXPECT_TRUE(popup.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(popup.valueEdit()->valueText(), "7");
    popup.show();
    saveScreenshot(&popup, "debug-screenshots", "force-popup");
    const QByteArray record = accept(popup, "-2", d20);
    // count 1, kind, length 2, word address, two value bytes
    ASSERT_EQ(record.size(), 2 + 2 + 4 + 4 + 2);
    // Count, kind, length and address start at 0, 2, 4 and 8, all big-endian, and the value starts
    // at 12. The size assertion above ends the test before a short record could be read past its
    // end.
    EXPECT_EQ(qFromBigEndian<quint16>(record.constData()), 1);
    EXPECT_EQ(qFromBigEndian<quint16>(record.constData() + 2), 8);
    EXPECT_EQ(qFromBigEndian<quint32>(record.constData() + 4), 2u);
    EXPECT_EQ(qFromBigEndian<quint32>(record.constData() + 8), quint32(plc->wordAddress("D", 20)));
    // -2 is fffe in 16 bits; the value goes out low byte first, unlike the header fields.
    EXPECT_EQ(record.right(2).toHex(), QByteArray("feff"));

    // The variable keeps the PLC's value; an empty edit sends that value as it is.
    EXPECT_EQ(d20->valueBytes().toHex(), QByteArray("0700"));
    RegForcewidget empty(d20, "D20");
    EXPECT_EQ(accept(empty, "", d20).right(2).toHex(), QByteArray("0700"));
    EXPECT_EQ(d20->valueBytes().toHex(), QByteArray("0700"));

    // Without a PLC the record holds the count and the kind alone.
    auto loose = std::make_shared<PLC_Var>(nullptr, "x", PLC_DataType(8));
    EXPECT_EQ(registerWriteRecord(loose).toHex(), QByteArray("00010008"));
}

// Unlike the ladder popup, this one reports through its own signal and its value member. Text that
// does not parse still closes it as accepted, but emits nothing and leaves value empty.
TEST_F(ModifyPopup, StPopupHandsBackOnlyParsedValues)
{
    const PLC_VAR_PTR speed = word("D30", 8, QByteArray("\x05\x00", 2));
    struct Case
    {
        const char *typed;
        bool emitted;
        QByteArray value;
    };
    const Case cases[] = {{"12", true, QByteArray("\x0c\x00", 2)}, {"", false, {}}, {"not a number", false, {}}};
    for (const Case &c : cases) {
        // A new popup for each case keeps one case's value from showing up in the next.
        VarModifyValue popup(speed, "speed");
        QSignalSpy values(&popup, &VarModifyValue::sigModfiyvalue);
        QSignalSpy register_(speed.get(), &PLC_Var::modfiyvalue);
        popup.valueEdit()->setValueText(c.typed);
        popup.acceptButton()->click();
        EXPECT_EQ(popup.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(values.count(), c.emitted ? 1 : 0) << c.typed;
        EXPECT_EQ(popup.value.toHex(), c.value.toHex()) << c.typed;
        // Even a parsed value makes the variable emit no write and leaves its bytes at 05 00.
        EXPECT_EQ(register_.count(), 0) << c.typed;
        EXPECT_EQ(speed->valueBytes().toHex(), QByteArray("0500")) << c.typed;
    }
}
