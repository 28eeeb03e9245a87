// The compiler core on its own: this program links the data model, the ST compiler and
// Quillon, and neither the project, the frames nor any window of the IDE.
#include "StCompileFixture.h"

#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>
#include <quillon/LD_To_IL.h>
#include <quillon/Quillon.h>
#include <quillon/tests/AssemblyCases.h>
#include <quillon/tests/LadderNetwork.h>
#include <quillon/tests/TestCatalogue.h>
#include <st/ILLabelResolver.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The words the assembly table gives for its named cases, one after the other.
std::vector<int> tableWords(std::initializer_list<const char *> names)
{
    std::vector<int> words;
    for (const char *name : names) {
        const auto &cases = assemblyCases();
        const auto it = std::find_if(cases.begin(), cases.end(),
                                     [name](const AssemblyCase &c) { return qstrcmp(c.name, name) == 0; });
        EXPECT_NE(it, cases.end()) << name;
        if (it != cases.end())
            words.insert(words.end(), it->words.begin(), it->words.end());
    }
    return words;
}

// The decoder reads the words back to IL that assembles to the same words.
void expectDecodesToSameWords(PLC *plc, const QByteArray &code)
{
    QStringList lines;
    const Quillon decoder(plc, code, lines);
    EXPECT_TRUE(decoder.errorText().isEmpty()) << decoder.errorText().toStdString();
    QByteArray again;
    const IL_compiled reassembled(plc, lines.join(QLatin1Char('\r')), again, false);
    ASSERT_TRUE(reassembled.succeeded()) << reassembled.errorText().toStdString();
    EXPECT_EQ(wordsOf(again), wordsOf(code));
}

} // namespace

TEST(CompilerCore, LadderNetworkBecomesTheWordsOfTheAssemblyTable)
{
    TestCatalogue catalogue;
    // X0 and Y17 from the rails of rows 0 and 1, joined before the coil Y0.
    LadderNetwork net;
    Point *joint = net.junction(0, 1);
    net.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, net.rail(0), joint);
    net.contact(LD_TYPE, QStringLiteral("Y17"), 1, 0, net.rail(1), joint);
    net.coil(QStringLiteral("Y0"), 0, 1, joint);

    LD_To_IL compiler(net.cells, net.points, catalogue.plc());
    const QString il = compiler.compile();
    EXPECT_EQ(il.toStdString(), "LD X0\rOR Y17\rOUT Y0\r");
    QByteArray code;
    const IL_compiled assembled(catalogue.plc(), il, code, false);
    ASSERT_TRUE(assembled.succeeded()) << assembled.errorText().toStdString();
    EXPECT_EQ(wordsOf(code), tableWords({"ld_x", "or_y_octal", "out_y"}));
    expectDecodesToSameWords(catalogue.plc(), code);
}

class CompilerCoreSt : public CatalogueTest
{
};

TEST_F(CompilerCoreSt, BlockCallingAUserFunctionBecomesCodeWordsOnTheInstalledModel)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile st(QStringLiteral("VAR_GLOBAL a : INT AT %D0; d : DINT AT %D10; x : BOOL AT %M0; END_VAR"), plc.get());
    // The user function comes from the block table, the compiler's whole view of a project here.
    addUserBlock(st.project, "Scale", 4, {{"X", 0, 8}, {"K", 0, 10}, {"Scale", 7, 10}});
    st.instances.push_back(instanceRecord("f1", "Scale", false, 7, 2));
    ASSERT_TRUE(st.compile(QStringLiteral("d := Scale(a, 100);\nIF d > 1000 THEN\n    x := TRUE;\nEND_IF;")))
        << st.errors.join('\n').toStdString();
    EXPECT_EQ(st.il.toStdString(), "FC K2 K7 K500 K500 K2 K0 K3 D0 100 D10\n"
                                   "GT@(id:1027) D10 1000 SM500\n"
                                   "JMPN SM500 Main_labels@1\n"
                                   "SET M0\n"
                                   "JMP SM0 Main_labels@0\n"
                                   "Main_labels@1:\n"
                                   "Main_labels@0:");

    QString resolved;
    QString error;
    QByteArray code;
    ASSERT_TRUE(ILLabelResolver::resolve(plc.get(), QStringLiteral("LD SM0\r") + st.ilText + QStringLiteral("\rEND"),
                                         &resolved, &error, &code))
        << error.toStdString();
    ASSERT_FALSE(code.isEmpty());
    QByteArray assembled;
    const IL_compiled assembler(plc.get(), resolved, assembled, false);
    ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    EXPECT_EQ(assembled, code);
}
