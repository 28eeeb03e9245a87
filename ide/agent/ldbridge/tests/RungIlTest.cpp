// Rungs to IL: conditions, branch groups, assignments, conversions and
// literals, each row's IL also assembled for the PLC.
#include "BridgeFixture.h"

#include <agent/ldbridge/LdActionLowering.h>
#include <agent/ldbridge/LdIlEmitter.h>
#include <agent/ldbridge/ldsafe/LdSafeStLiterals.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <quillon/IL_compiled.h>

#include <QJsonObject>

#include <PrintQt.h>

namespace K = PLC_TypeKind;

namespace {

// Declares one set of variables for the tests, covering BOOL, INT, DINT and REAL, because the type
// of an operand or target decides which instruction is written. DINT and REAL take two words each,
// hence r at D30 and r2 at D32.
class RungIl : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        declare(QStringLiteral("Fixture"),
                {{"a", "BOOL", "M10"}, {"b", "BOOL", "M11"}, {"c", "BOOL", "M12"}, {"x", "BOOL", "M13"},
                 {"y", "BOOL", "M14"}, {"z", "BOOL", "M15"}, {"i", "INT", "D10"}, {"n", "INT", "D11"},
                 {"k", "INT", "D12"}, {"dw", "DINT", "D20"}, {"r", "REAL", "D30"}, {"r2", "REAL", "D32"}});
    }
    // Assembles the lines for the PLC, each variable at its address as the
    // ladder compile writes it; the assembler's errors, empty when it took them.
    QString assembled(const QStringList &il)
    {
        QStringList lines;
        for (const QString &line : il) {
            QStringList words = line.split(QLatin1Char(' '));
            // Word 0 is the mnemonic and is skipped. A word that lookupVar does not find stays as
            // written, so "MOV K5 k" becomes "MOV K5 D12".
            for (int i = 1; i < words.size(); ++i) {
                if (const PLC_VAR_PTR var = plc->lookupVar(words.at(i), PLC_DataType(K::Wildcard)))
                    words[i] = var->address();
            }
            lines << words.join(QLatin1Char(' '));
        }
        // The assembler gets one text, its lines parted by carriage returns and closed by END.
        QByteArray code;
        const IL_compiled assembler(plc, lines.join(QLatin1Char('\r')) + QStringLiteral("\rEND"), code, false);
        return assembler.succeeded() ? QString() : assembler.errorText();
    }
};

// Builds the var and type entries of the Hybrid IR form, which tell what kind of contact a plain
// name in the logic stands for.
QJsonArray elements(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QJsonArray array;
    for (const auto &e : list)
        array.append(QJsonObject{{"var", e.first}, {"type", e.second}});
    return array;
}

} // namespace

TEST_F(RungIl, WritesEachRungAsTheLinesOfItsContactsAndActions)
{
    // The rows share one project, so their order matters: a temporary stays declared for the rows
    // after it. The INT product takes D100 and D101 for _ldw0, the DINT product then puts the four
    // words of _ldl0 at D102, and its DMOV takes the first two. A new row that makes temporaries
    // ahead of these would shift D102.
    const struct
    {
        const char *name;
        // Operand types choose a comparison: dw > n is a double-word compare, and 10 beside the
        // REAL r is written E10. The target chooses the arithmetic: i + 1 is ADD into k but DADD
        // into dw.
        const char *logic;
        // A block is joined to what precedes it: for a AND (b OR c), b starts anew with LD, c
        // joins by OR, and ANB ties the pair to a. Where a shared condition feeds actions with
        // contacts of their own, MPS stores it, MRD reads it again in between and MPP takes it
        // back for the last one. Plain coils under one condition need no such stack.
        QStringList il;
        // An entry changes the contact written for the name wherever it stands: b as LDI gives ANI
        // in series, b as LDF gives ORF in parallel. It also holds for a BOOL copied by
        // assignment.
        QJsonArray elements;
    } cases[] = {
        {"an unconditional action", "k := 5;", {"LD SM0", "MOV K5 k"}, {}},
        {"series and parallel", "IF (a OR b) AND c THEN SET(y); END_IF;", {"LD a", "OR b", "AND c", "SET y"}, {}},
        {"a parallel block in series", "IF a AND (b OR c) THEN SET(y); END_IF;",
         {"LD a", "LD b", "OR c", "ANB", "SET y"}, {}},
        {"a series block in parallel", "IF a OR (b AND NOT c) THEN SET(y); END_IF;",
         {"LD a", "LD b", "ANI c", "ORB", "SET y"}, {}},
        {"the coil of the dialect", "IF x AND NOT y THEN z := TRUE; END_IF;", {"LD x", "ANI y", "OUT z"}, {}},
        {"a normally closed element", "IF a AND b THEN SET(y); END_IF;", {"LD a", "ANI b", "SET y"},
         elements({{"b", "LDI"}})},
        {"edge elements", "IF a OR b THEN SET(y); END_IF;", {"LDP a", "ORF b", "SET y"},
         elements({{"a", "LDP"}, {"b", "LDF"}})},
        {"edge contacts of the text", "IF R_EDGE(a) AND F_EDGE(b) THEN SET(y); END_IF;",
         {"LDP a", "ANDF b", "SET y"}, {}},
        {"plain coils under one condition", "IF a THEN y := TRUE; END_IF; IF a THEN z := TRUE; END_IF;",
         {"LD a", "OUT y", "OUT z"}, {}},
        {"a contact among the actions", "IF a THEN y := TRUE; END_IF; IF a THEN z := b; END_IF; IF a THEN x := TRUE; "
         "END_IF;",
         {"LD a", "MPS", "OUT y", "MRD", "AND b", "OUT z", "MPP", "OUT x"}, {}},
        {"branches in series", "y := a AND b; z := a AND c;", {"LD a", "MPS", "AND b", "OUT y", "MPP", "AND c", "OUT z"},
         {}},
        {"different starts, no branch", "y := a AND b; z := c AND b;", {"LD a", "AND b", "OUT y", "LD c", "AND b", "OUT z"},
         {}},
        {"a parallel remainder ends the group", "y := a AND b; z := a OR c;",
         {"LD a", "AND b", "OUT y", "LD a", "OR c", "OUT z"}, {}},
        {"an INT compare", "IF i > n THEN SET(y); END_IF;", {"LD> i n", "SET y"}, {}},
        {"a DINT compare", "IF dw > n THEN SET(y); END_IF;", {"LDD> dw n", "SET y"}, {}},
        {"a REAL compare", "IF r > n THEN SET(y); END_IF;", {"FLDD> r n", "SET y"}, {}},
        {"a REAL compare with a literal", "IF r > 10 THEN SET(y); END_IF;", {"FLDD> r E10", "SET y"}, {}},
        {"a compare in series", "IF a AND i <= n THEN SET(y); END_IF;", {"LD a", "AND<= i n", "SET y"}, {}},
        {"an INT move", "k := 5;", {"LD SM0", "MOV K5 k"}, {}},
        {"a DINT move", "dw := 5;", {"LD SM0", "DMOV K5 dw"}, {}},
        {"a REAL move", "r := 5;", {"LD SM0", "DEMOV E5 r"}, {}},
        {"a REAL sum", "r2 := r + 1;", {"LD SM0", "EADD r E1 r2"}, {}},
        {"an INT sum", "k := i + 1;", {"LD SM0", "ADD i K1 k"}, {}},
        {"a DINT sum", "dw := i + 1;", {"LD SM0", "DADD i K1 dw"}, {}},
        {"an INT product through its double word", "k := i * n;", {"LD SM0", "MUL i n _ldw0", "ANYTO 10 8 _ldw0 k"}, {}},
        {"an INT product into a DINT", "dw := i * n;", {"LD SM0", "MUL i n dw"}, {}},
        // _ldw0 of the row before holds D100..D101.
        {"a DINT product through its 64 bits", "dw := dw * 2;", {"LD SM0", "DMUL dw K2 _ldl0", "DMOV D102 dw"}, {}},
        {"TRUE into a BOOL", "y := TRUE;", {"LD SM0", "OUT y"}, {}},
        {"1 into a BOOL", "y := 1;", {"LD SM0", "OUT y"}, {}},
        {"FALSE into a BOOL", "y := FALSE;", {"LD SM0", "RST y"}, {}},
        {"0 into a BOOL", "IF a THEN y := 0; END_IF;", {"LD a", "RST y"}, {}},
        {"a BOOL copied under its own contact", "IF a THEN y := a; END_IF;", {"LD a", "OUT y"}, {}},
        {"a BOOL copied under another contact", "IF b THEN y := a; END_IF;", {"LD b", "AND a", "OUT y"}, {}},
        {"a copied normally closed element", "IF b THEN y := a; END_IF;", {"LD b", "ANI a", "OUT y"},
         elements({{"a", "LDI"}})},
        {"a conversion", "r := INT_TO_REAL(i);", {"LD SM0", "ANYTO 8 14 i r"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList problems;
        const QStringList il = ilOf(QString::fromUtf8(c.logic), main, &problems, c.elements);
        // Comparing with an empty list, and not just testing for emptiness, prints the messages
        // when a row fails.
        EXPECT_EQ(problems, QStringList());
        EXPECT_EQ(il, c.il) << c.logic;
        // Matching text alone would not show that the PLC's assembler takes the lines, so each row
        // goes through it as well.
        EXPECT_EQ(assembled(il), QString()) << il.join(" / ").toStdString();
    }
}

TEST_F(RungIl, RungsWithoutActionsAndArithmeticIntoBool)
{
    LdAiBuildContext context = contextFor(main);
    LdRebuildResult result;
    // A rung with a condition and no action must give no lines at all; a lone LD a would be a
    // contact that drives nothing.
    LdRung bare;
    bare.condition = LdExprPtr::create();
    bare.condition->name = QStringLiteral("a");
    result.rungs << bare;
    EXPECT_TRUE(emitNetworkIl(buildIlRungs({result}, {}, &context), &context).isEmpty());

    // The action is built by hand to reach the lowering step directly. Through the text, the
    // parser refuses such a sum first, as the last check of this test shows by its different
    // message.
    LdAction sum;
    sum.target = QStringLiteral("y");
    sum.expression = QStringLiteral("i + 1");
    EXPECT_TRUE(lowerArithmeticAssignment(sum, &context).isEmpty());
    EXPECT_EQ(semanticErrors, QStringList{"Binary arithmetic assignment to BOOL target y is not supported"});
    // A context that contextFor has not filled must also end in an empty result.
    LdAiBuildContext noEditor;
    EXPECT_TRUE(lowerArithmeticAssignment(sum, &noEditor).isEmpty());

    QStringList problems;
    EXPECT_TRUE(ilOf("y := i + 1;", main, &problems).isEmpty());
    EXPECT_EQ(problems, QStringList{"[LD-Safe ST] Arithmetic assignment target y must not be BOOL"});
}

// The remainder has no ladder instruction: it is refused with the form that has one.
TEST_F(RungIl, RemaindersAreRefusedWithTheirLadderForm)
{
    // The list outlives the loop, yet has to hold exactly one message after each spelling, so the
    // messages of one call must not pile up on those of the last.
    QStringList problems;
    // All three spellings must be reported as i MOD n, whichever way the text wrote the remainder.
    for (const char *logic : {"k := i MOD n;", "k := i % n;", "k := MOD(i, n);"}) {
        EXPECT_TRUE(ilOf(logic, main, &problems).filter("MOD").isEmpty()) << logic;
        EXPECT_EQ(problems, QStringList{"[LD-Safe ST] k := i MOD n: MOD has no ladder instruction; write the "
                                        "remainder as i - (i / n) * n"});
    }
    // The form that the message proposes must itself translate and assemble. With i = 17 and n = 5
    // the INT division gives 3, 3 * 5 is 15, and 17 - 15 leaves the remainder 2.
    const QStringList il = ilOf("k := i - (i / n) * n;", main, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(assembled(il), QString()) << il.join(" / ").toStdString();
}

// These helpers work on text and type kinds alone, so the test needs neither the fixture nor a
// project.
TEST(RungIlText, ConstantsMnemonicsAndLiteralForms)
{
    // The target kind picks the prefix, E for REAL and K for INT, and the sign stays behind it. A
    // based literal such as 16#FF already carries its notation and gets no prefix.
    EXPECT_EQ(formatIlConstant("1.5", K::Real), "E1.5");
    EXPECT_EQ(formatIlConstant("10", K::Real), "E10");
    EXPECT_EQ(formatIlConstant("-5", K::Int), "K-5");
    EXPECT_EQ(formatIlConstant("16#FF", K::Int), "16#FF");
    EXPECT_EQ(arithmeticMnemonic("MUL", K::Dint), "DMUL");
    EXPECT_EQ(arithmeticMnemonic("ADD", K::Lreal), "EADD");
    EXPECT_EQ(arithmeticMnemonic("SUB", K::Int), "SUB");
    // A move into a BOOL is a coil, so its mnemonic is OUT; TIME travels as a double word.
    EXPECT_EQ(moveMnemonicForKind(K::Bool), "OUT");
    EXPECT_EQ(moveMnemonicForKind(K::Time), "DMOV");
    EXPECT_EQ(moveMnemonicForKind(K::Lreal), "MOV");
    // The first argument is the position, 0 for LD, 1 for AND and 2 for OR, and the second picks
    // the operator. The flags after them ask for the double-word and the floating-point form.
    EXPECT_EQ(compareMnemonic(1, 4, false, true), "FANDD>=");
    EXPECT_EQ(compareMnemonic(0, 1, false, false), "LD<>");
    EXPECT_EQ(compareMnemonic(1, 5, true, false), "ANDD<=");
    EXPECT_EQ(compareMnemonic(2, 2, false, false), "OR>");
    EXPECT_EQ(contactMnemonic(2, "x", true, 0, nullptr), "ORI");
    EXPECT_EQ(contactMnemonic(1, "x", true, 1, nullptr), "ANDP") << "the edge wins over the negation";
    // ANB and MPP count as contact lines although they have no operand: they shape the condition
    // and drive nothing. An empty line does not count.
    for (const char *contact : {"LDI X3", "ANDP M10", "LD= a b", "AND<> a b", "ANB", "MPP", "FANDD> r 1"})
        EXPECT_TRUE(isContactInstructionLine(contact)) << contact;
    for (const char *other : {"OUT Y0", "SET Y0", "RST Y0", "MOV K1 D0", ""})
        EXPECT_FALSE(isContactInstructionLine(other)) << other;

    bool value = false;
    // Both halves must hold: the literal is recognised and the value is the right one. Blanks
    // around the word are allowed.
    EXPECT_TRUE(parseBoolLiteral(" true ", &value) && value);
    EXPECT_TRUE(parseBoolLiteral("0", &value) && !value);
    EXPECT_FALSE(parseBoolLiteral("on", &value));
}
