// Where a program's variables live: the PLC's user variable table, AT addresses in the program's
// declarations and addresses past the device areas, compiled and run on the virtual machine.
#include "StBlocksOnVmFixture.h"

#include <plcmodel/PLC_Var.h>
#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>

#include <cstring>

namespace {

class StPlaces : public StBlocksOnVm
{
protected:
    // The main program built against the PLC, assembled and run one scan; false with the errors.
    bool run(PLC *plc, const QString &declarations, const QString &code, int programType = 1)
    {
        StCompile st(declarations, plc, programType);
        plc->resetTempAllocation();
        if (!st.compile(code)) {
            errors = st.errors;
            return false;
        }
        const QByteArray bytes = assembleLines(plc, {QStringLiteral("LD SM0"), st.ilText, QStringLiteral("END")});
        Asm::Words words(size_t(bytes.size() / 2));
        std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
        load(words);
        setBit(Asm::SM(0), true);
        scan();
        return true;
    }

    static PLC_VAR_PTR userVariable(PLC *plc, const QString &name, const QString &address)
    {
        auto variable = std::make_shared<PLC_Var>(name, qint32(PLC_VarKind::Static));
        variable->setTypeKind(qint32(PLC_TypeKind::Int));
        variable->setAddress(address);
        plc->globalVars.push_back(variable);
        return variable;
    }

    // A declaration text read as the editors read it (the main program 1, the user variable
    // table 2); the errors, syntax errors first.
    QStringList declarationErrors(const QString &declarations, int programType)
    {
        STErrorListener listener(QStringLiteral("Main"), 0);
        STParseSession session(declarations, &listener);
        STParser::VarSectionStrictContext *root = session.parser().varSectionStrict();
        BlockTable project;
        ILCodeGenerator reader(&project, nullptr, QStringLiteral("Main"), 0, false);
        reader.programType = programType;
        reader.setTokenStream(&session.tokens());
        reader.visit(root);
        return listener.syntaxErrors + reader.errors();
    }

    QStringList errors;
};

// A user variable with an address is read and written there; one without an address, or with an
// address past its area, is refused at its line with the reason, and nothing of the program runs.
TEST_F(StPlaces, UserVariablesNeedAnAddressInsideTheirArea)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    userVariable(plc.get(), QStringLiteral("placed"), QStringLiteral("D20"));
    userVariable(plc.get(), QStringLiteral("r27"), QString());
    userVariable(plc.get(), QStringLiteral("far"), QStringLiteral("D14120"));
    userVariable(plc.get(), QStringLiteral("farBit"), QStringLiteral("M99999"));
    ASSERT_TRUE(run(plc.get(), QString(), QStringLiteral("placed := 41; D21 := placed + 1;")))
        << errors.join('\n').toStdString();
    EXPECT_EQ(d(20), 41);
    EXPECT_EQ(d(21), 42);

    const struct
    {
        const char *code;
        const char *message;
    } refused[] = {
        {"D21 := 1;\nr27 := 5;", "Variable r27 of the PLC's user variable table has no address: give it a device "
                                 "address such as D0 in the table line: 2"},
        {"D21 := 1;\nD1412 := far;", "Variable far of the PLC's user variable table: Address D14120 lies outside "
                                    "the device areas of the PLC: the D area ends at D7999 line: 2"},
        {"far := 3;", "Address D14120 lies outside the device areas of the PLC: the D area ends at D7999 line: 1"},
        {"farBit := TRUE;", "Address M99999 lies outside the device areas of the PLC: the M area ends at M"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.code);
        EXPECT_FALSE(run(plc.get(), QString(), QString::fromLatin1(c.code)));
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.join('\n').contains(QString::fromLatin1(c.message))) << errors.join('\n').toStdString();
    }
    EXPECT_EQ(d(1412), 0);
}

// An address in the main program's declarations would be dropped unseen: it is refused at its
// line, as in a block; the user variable table's declarations keep theirs.
TEST_F(StPlaces, AtInTheMainProgramIsRefusedAtItsLine)
{
    const QStringList main = declarationErrors(QStringLiteral("VAR\n n : INT;\n x : INT AT %D0;\nEND_VAR"), 1);
    ASSERT_EQ(main.size(), 1) << main.join('\n').toStdString();
    EXPECT_EQ(main[0].toStdString(), "Error: AT %D0 of x is not supported: a variable of the main program lives in "
                                     "the program's own values; declare it in the PLC's user variable table to place "
                                     "it at an address line: 3");
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    ASSERT_TRUE(run(plc.get(), QStringLiteral("VAR_GLOBAL x : INT AT %D0; END_VAR"), QStringLiteral("x := 7;")))
        << errors.join('\n').toStdString();
    EXPECT_EQ(d(0), 7);
}

// An address past its area, or with more digits than an address takes, is refused at its line
// with the area's end; the last word of the area is read and written.
TEST_F(StPlaces, AtAddressesPastTheirAreaAreRefusedAtTheirLine)
{
    const QStringList cut = declarationErrors(QStringLiteral("VAR_GLOBAL\n n : INT;\n g : INT AT %D14120;\nEND_VAR"), 2);
    EXPECT_TRUE(cut.contains(QStringLiteral("Error: Address %D14120 of g has more digits than an address of the PLC "
                                            "takes: an address number has at most four digits line: 3")))
        << cut.join('\n').toStdString();
    for (const char *address : {"%D14120", "%MW123456", "%M80000"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(declarationErrors(QStringLiteral("VAR_GLOBAL g : INT AT %1; END_VAR").arg(QLatin1String(address)), 2)
                         .filter(QStringLiteral("has more digits")).isEmpty());
    }
    EXPECT_TRUE(declarationErrors(QStringLiteral("VAR_GLOBAL g : INT AT %D7999; h : INT AT %D1412 ; END_VAR"), 2).isEmpty());

    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    EXPECT_FALSE(run(plc.get(), QStringLiteral("VAR_GLOBAL g : INT AT %D9000; END_VAR"), QStringLiteral("D1 := 1;\ng := 3;")));
    EXPECT_EQ(errors.join('\n').toStdString(), "Error: Variable g: Address D9000 lies outside the device areas of the "
                                               "PLC: the D area ends at D7999 line: 2");
    ASSERT_TRUE(run(plc.get(), QStringLiteral("VAR_GLOBAL g : INT AT %D7999; END_VAR"), QStringLiteral("g := 3; D1 := g + 1;")))
        << errors.join('\n').toStdString();
    EXPECT_EQ(d(7999), 3);
    EXPECT_EQ(d(1), 4);
}

} // namespace
