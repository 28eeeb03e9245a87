/*
 * Feeds operand texts to convertPlainOperand and convertOperand and compares the register text,
 * the IL lines around a box, or the first error message. SetUp declares a fixed set of locals, and
 * the numbers given there reappear in the expected texts, so a change to one must be carried into
 * the case tables. The last two tests reach the conversion and the binding through ladder cells
 * instead, and look at the bound variable or the posted message.
 */
#include "LadderFixture.h"

#include <ladder/Contacts.h>
#include <ladder/cells/OperandConversion.h>

#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>

#include <QRegularExpression>

namespace K = PLC_TypeKind;

namespace {

class OperandConversion : public LadderFixture
{
protected:
    void SetUp() override
    {
        LadderFixture::SetUp();
        // The last argument is the number that follows '#' in the expected texts: flag at 5
        // converts to #5, and barr at 10 gives #10[15] for its element 15.
        addLocal(QStringLiteral("flag"), PLC_DataType(K::Bool), 5);
        // Both members are 16-bit INTs, so y starts at bit 16 and pos.y becomes #6[16]. The same
        // offset shows up as K16 when y is reached through the pointer p.
        point = PLC_DataType(QStringLiteral("Pt"), PLC_NamedTypeList{{QStringLiteral("x"), PLC_DataType(K::Int)},
                                                                     {QStringLiteral("y"), PLC_DataType(K::Int)}},
                             K::Struct, true);
        addLocal(QStringLiteral("pos"), point, 6);
        addLocal(QStringLiteral("p"), PLC_DataType(K::Pointer, point), 7);
        addLocal(QStringLiteral("arr"), PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 3), 8);
        addLocal(QStringLiteral("count"), PLC_DataType(K::Int), 9);
        addLocal(QStringLiteral("barr"), PLC_DataType::arrayOf(PLC_DataType(K::Bool), 0, 15), 10);
        // The INT w comes before the BOOL f to give f a bit offset other than zero: rec.f is
        // #11[16].
        addLocal(QStringLiteral("rec"),
                 PLC_DataType(QStringLiteral("Rec"), PLC_NamedTypeList{{QStringLiteral("w"), PLC_DataType(K::Int)},
                                                                       {QStringLiteral("f"), PLC_DataType(K::Bool)}},
                              K::Struct, true),
                 11);
        // Blue has the value 2 although it is the second entry, so a conversion that returned the
        // position instead of the value would give 1 and fail.
        colour = PLC_DataType(QStringLiteral("Colour"),
                              PLC_EnumValueList{{QStringLiteral("Red"), 0}, {QStringLiteral("Blue"), 2}});
        // Colour#Blue names the type by text, so the enum has to be in the type table before an
        // operand is converted. TearDown takes user types out again to keep them from later tests.
        PLC_DataType::registerInTypeTable(colour);
    }
    void TearDown() override
    {
        removeUserTypes();
        LadderFixture::TearDown();
    }

    PLC_DataType point;
    PLC_DataType colour;
};

// A row fills either out or message. A failing row must have a message, because it is compared
// with a std::string and a null pointer is not valid there.
struct PlainCase
{
    const char *operand;
    qint32 expected;
    const char *out;      // the register text, or null when the conversion fails
    const char *message;  // the first message on failure
};

// A null before or after means that the list is not checked, not that it must be empty.
struct BoxCase
{
    const char *name;
    const char *operand;
    PLC_DataType param;
    // 0 is an input, 1 an output and 2 an in-out, as the case names show.
    int direction;
    const char *out;
    const char *message;
    const char *before;  // the first IL line before the box, with the temporary's number left open
    const char *after;
};

} // namespace

TEST_F(OperandConversion, PlainOperandsBecomeRegisterTexts)
{
    // Offsets in brackets count bits: arr[H2] is hexadecimal index 2 of 16-bit INTs, so 2 * 16 =
    // 32 gives #8[32]. A variable as index is refused, since the offset must be known at
    // conversion. The two remote operands differ in their prefix alone: QV110::X3 passes through
    // unchanged, while Other::X3 needs a project PLC.
    const PlainCase cases[] = {
        {"true", K::Bool, "1", nullptr},
        {"FALSE", K::Bool, "0", nullptr},
        {"X7", K::Bool, "X7", nullptr},
        {"flag", K::Bool, "#5", nullptr},
        {"pos.y", K::Int, "#6[16]", nullptr},
        {"arr[count]", K::Int, nullptr,
         "Error: Operand 'arr[count]': dynamic array index is not supported; use a constant index"},
        {"arr[H2]", K::Int, "#8[32]", nullptr},
        {"Colour#Blue", K::Int, "2", nullptr},
        {"INT#5", K::Int, nullptr, "Error: Operand 'INT#5': value is not valid for typed literal type 'INT'"},
        {"A#B#C", K::Int, nullptr,
         "Error: Operand 'A#B#C': invalid typed literal format; expected 'TypeName#value'"},
        {"nosuch", K::Bool, nullptr,
         "Error: Operand 'nosuch': variable 'nosuch' was not found in local or global scope"},
        {"QV110::X3", K::Bool, "QV110::X3", nullptr},
        {"Other::X3", K::Bool, nullptr,
         "Error: Remote operand 'Other::X3': multi-PLC exchange requires a project PLC context"},
    };
    for (const PlainCase &c : cases) {
        QString out;
        QStringList errors;
        const bool ok = convertPlainOperand(nullptr, QString::fromLatin1(c.operand), PLC_DataType(c.expected),
                                            plc.get(), owner.locals, &out, &errors, OperandAccess::Read, {});
        SCOPED_TRACE(c.operand);
        EXPECT_EQ(ok, c.out != nullptr) << errors.join(" | ").toStdString();
        if (c.out) {
            EXPECT_EQ(out.toStdString(), c.out);
        } else {
            // value(0) yields an empty string for an empty list, so a failure that posts no
            // message shows up as a mismatch instead of an out-of-range access.
            EXPECT_EQ(errors.value(0).toStdString(), c.message);
        }
    }
}

// A BOOL element or member of a block's own value is a contact's bit; a coil, which no output
// instruction of the code words lets write it, is refused at its cell.
TEST_F(OperandConversion, ABoolElementOfALocalIsReadByAContactAndRefusedToACoil)
{
    // The element and the member come once with Read and once with Write, so the access alone
    // decides the result. The flag row shows that a whole BOOL local remains writable by a coil.
    const struct
    {
        const char *operand;
        int access;
        const char *out;
    } cases[] = {
        {"barr[15]", OperandAccess::Read, "#10[15]"},
        {"rec.f", OperandAccess::Read, "#11[16]"},
        {"barr[15]", OperandAccess::Write, nullptr},
        {"rec.f", OperandAccess::Write, nullptr},
        {"flag", OperandAccess::Write, "#5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operand);
        QString out;
        QStringList errors;
        const bool ok = convertPlainOperand(nullptr, QString::fromLatin1(c.operand), PLC_DataType(K::Bool), plc.get(),
                                            owner.locals, &out, &errors, c.access, {});
        ASSERT_EQ(ok, c.out != nullptr) << errors.join(" | ").toStdString();
        // The message names the operand and also its root variable, which section() cuts off at
        // the first '.' or '[': barr[15] gives barr and rec.f gives rec.
        if (c.out)
            EXPECT_EQ(out.toStdString(), c.out);
        else
            EXPECT_EQ(errors.value(0).toStdString(),
                      QStringLiteral("Error: Operand '%1': a coil cannot write a BOOL element or member of the local "
                                     "variable '%2'; write it in ST, or give the coil a BOOL variable and copy it there")
                          .arg(QLatin1String(c.operand), QString::fromLatin1(c.operand).section(QRegularExpression("[.\\[]"), 0, 0))
                          .toStdString());
    }
}

TEST_F(OperandConversion, BoxOperandsFollowTheirParameter)
{
    const PLC_DataType dint(K::Dint);
    const PLC_DataType refByte(K::Reference, PLC_DataType(K::Byte));
    // An INT on a DINT parameter goes through a temporary. For an input ANYTO stands before the
    // box, for an output after it, and an in-out is refused.
    const BoxCase cases[] = {
        {"constant on an output", "5", PLC_DataType(K::Int), 1, nullptr,
         "Error: The output and Inout parameter cannot be set as a constant .5", nullptr, nullptr},
        {"TRUE on an input", "TRUE", PLC_DataType(K::Bool), 0, "1", nullptr, nullptr, nullptr},
        {"D0 on REFERENCE TO BYTE", "D0", refByte, 0, nullptr, "Error: Variable D0 type mismatch with", nullptr,
         nullptr},
        {"B register on REFERENCE TO BYTE", "B0", refByte, 0, "SD500", nullptr, "ADR B0 SD500", nullptr},
        {"INT on a DINT input", "count", dint, 0, "SD500", nullptr, "ANYTO", nullptr},
        {"INT on a DINT output", "count", dint, 1, "SD500", nullptr, nullptr, "ANYTO"},
        {"INT on a DINT in-out", "count", dint, 2, nullptr,
         "Error: The Inout parameter cannot be set as a constant .count", nullptr, nullptr},
        {"pointer member", "p^.y", PLC_DataType(K::Int), 0, "*SD502", nullptr, "LEA *#7 K16 SD502", nullptr},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the temporaries used by one row would shift those of the next, and
        // the fixed SD500 and SD502 would no longer match.
        plc->resetTempAllocation();
        QString out;
        QStringList before;
        QStringList after;
        QStringList messages;
        const bool ok = convertOperand(nullptr, QString::fromLatin1(c.operand), c.param, plc.get(), owner.locals, &out,
                                       &before, &after, c.direction, &messages, {});
        EXPECT_EQ(ok, c.out != nullptr) << messages.join(" | ").toStdString();
        if (c.out) {
            EXPECT_EQ(out.toStdString(), c.out);
        } else {
            // Messages and IL lines are matched by their beginning, so a row may give just the
            // mnemonic, such as ANYTO.
            EXPECT_TRUE(messages.value(0).startsWith(QString::fromLatin1(c.message)))
                << messages.value(0).toStdString();
        }
        if (c.before) {
            EXPECT_TRUE(before.value(0).startsWith(QString::fromLatin1(c.before))) << before.join(" | ").toStdString();
        }
        if (c.after) {
            EXPECT_TRUE(after.value(0).startsWith(QString::fromLatin1(c.after))) << after.join(" | ").toStdString();
        }
    }
}

TEST_F(OperandConversion, NoTemporaryLeftIsAnError)
{
    // With the cursor at the end no word is left, and the INT to DINT conversion needs one for its
    // result.
    plc->mainWordCursor = plc->mainEnd;
    QString out;
    QStringList before;
    QStringList messages;
    EXPECT_FALSE(convertOperand(nullptr, QStringLiteral("count"), PLC_DataType(K::Dint), plc.get(), owner.locals,
                                &out, &before, nullptr, 0, &messages, {}));
    EXPECT_EQ(messages.value(0), QStringLiteral("Error: Temporary SD register allocation out of range"));
}

TEST_F(OperandConversion, ContactBindsTheCanonicalDeviceVariable)
{
    auto *contact = place<LdCell>(0, 0);
    // The leading zeros are there to be dropped: X007 must bind the variable named X7.
    contact->setOperands({QStringLiteral("X007")});
    contact->bindOperands(plc.get());
    ASSERT_EQ(contact->boundVars.size(), 1u);
    ASSERT_TRUE(contact->boundVars.front());
    EXPECT_EQ(contact->boundVars.front()->name(), QStringLiteral("X7"));
}

TEST_F(OperandConversion, FailingSecondOperandPostsOnceAndKeepsTheCommandText)
{
    auto *cell = new PlainCellItem(0, 0);
    cell->type = LD_TYPE;
    scene->addElement(cell);
    // A known earlier text tells an untouched command from one that was cleared or half written.
    cell->cmd.ilOperandText = QStringLiteral("earlier");
    // X0 converts and the second operand does not, so the result of the first must not reach the
    // command on its own.
    cell->setOperands({QStringLiteral("X0"), QStringLiteral("nosuch")});
    EXPECT_FALSE(cell->checkOperands(plc.get()));
    // This is the fixture's list of posted messages, whose entries have a code and a text, not a
    // local string list as in the box tests.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().code, 10);
    EXPECT_TRUE(messages.front().text.contains(QStringLiteral("'nosuch'")));
    EXPECT_EQ(cell->cmd.ilOperandText, QStringLiteral("earlier"));
}
