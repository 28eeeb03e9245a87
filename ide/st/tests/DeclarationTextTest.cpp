/*
 * Exercises the text form of variable declarations in both directions: buildVarDeclarationText
 * turns variable and instance lists into VAR sections, and parseVarDeclarationText turns such text
 * back into the two lists. The cases take the CatalogueTest fixture, because block types such as
 * TON have to be known, and pass a local BlockTable as the project. Refusals are checked through
 * the returned flag and the error text, often word for word, so rewording a message in the
 * compiler means changing the expectations here. One case runs the editor's TreeSitterParser over
 * the same text to keep the two checks in agreement.
 */
#include "StCompileFixture.h"

#include <PrintQt.h>
#include <st/VarDeclarationParser.h>
#include <st/editor/TreeSitterParser.h>
#include <plcmodel/VarDeclarationText.h>

#include <plcmodel/BlockTable.h>
#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

// The catalogue's blocks are the instance types a declaration may name.
class DeclarationText : public CatalogueTest {};


// Passes the address on in the caller's spelling, lower case or without the percent sign, so that
// a test can check which form reaches the text. The empty default stands for a variable without an
// AT binding.
PLC_VAR_PTR var(const char *name, qint32 typeKind, qint32 varKind, const char *address = "")
{
    auto v = std::make_shared<PLC_Var>(nullptr, QString::fromUtf8(name), typeKind);
    v->setKind(varKind);
    v->setAddress(QString::fromUtf8(address));
    return v;
}

TEST_F(DeclarationText, WritesSectionsInKindOrder)
{
    // Two empty lists give an empty text, not a section without entries.
    EXPECT_TRUE(buildVarDeclarationText({}, {}).isEmpty());
    auto cnt = var("cnt", K::Int, PLC_VarKind::Input, "mw10");
    // The retain flag appears in the section header, not on the variable's own line: one retained
    // input opens VAR_INPUT RETAIN.
    cnt->setNvm(true);
    ASSERT_TRUE(cnt->setInitialValueText(QStringLiteral("5")));
    cnt->setComment(QStringLiteral("counter"));
    EXPECT_EQ(buildVarDeclarationText({cnt}, {}),
              QStringLiteral("VAR_INPUT RETAIN\n    cnt : INT AT %MW10:= 5;//counter\nEND_VAR\n"));

    // The list is deliberately out of section order. The result runs input, output, in-out,
    // static, temp, constant, and the return value joins the outputs after q. The variable of kind
    // FbInstance is not written, since instances come from the second argument. An address that is
    // no direct PLC address is dropped without a message: x8 has a digit outside the octal range
    // of X and D10.3 is a bit of a word, so q and w get no AT, while %D7 keeps its single percent
    // sign.
    const std::vector<PLC_VAR_PTR> mixed = {
        var("q", K::Bool, PLC_VarKind::Output, "x8"),    var("a", K::Bool, PLC_VarKind::Input, "x17"),
        var("ret", K::Int, PLC_VarKind::ReturnValue),   var("inst", K::Int, PLC_VarKind::FbInstance),
        var("w", K::Int, PLC_VarKind::Static, "D10.3"), var("k", K::Int, PLC_VarKind::Constant),
        var("t", K::Int, PLC_VarKind::Temp, "%D7"),     var("io", K::Int, PLC_VarKind::InOut)};
    // An instance entry is given here as comment, type, name: timer, TON, t1 becomes "t1 :
    // TON;//timer". An empty comment leaves out the slashes as well, and the instances form a VAR
    // section of their own at the end.
    EXPECT_EQ(buildVarDeclarationText(mixed, {{QStringLiteral("timer"), QStringLiteral("TON"), QStringLiteral("t1")},
                                              {QString(), QStringLiteral("CTU"), QStringLiteral("c1")}}),
              QStringLiteral("VAR_INPUT\n    a : BOOL AT %X17;\nEND_VAR\n"
                             "VAR_OUTPUT\n    q : BOOL;\n    ret : INT;\nEND_VAR\n"
                             "VAR_IN_OUT\n    io : INT;\nEND_VAR\n"
                             "VAR\n    w : INT;\nEND_VAR\n"
                             "VAR_TEMP\n    t : INT AT %D7;\nEND_VAR\n"
                             "VAR CONSTANT\n    k : INT;\nEND_VAR\n"
                             "VAR\n    t1 : TON;//timer\n    c1 : CTU;\nEND_VAR\n"));
}

TEST_F(DeclarationText, DirectAddressRules)
{
    // The percent sign is optional and case does not matter. X and Y count in octal, so X17 and y7
    // are addresses.
    for (const char *address : {"%MX0.0", "mw10", "%IW3", "Q1.2", "D100", "%X17", "y7"})
        EXPECT_TRUE(isDirectPlcAddress(QString::fromUtf8(address))) << address;
    // X8 fails on its octal digit, D10.3 on the bit suffix, D12345 and %MX12345 on the length of
    // their numbers. Motor shows that a leading M alone does not make an address.
    for (const char *address : {"", "X8", "D10.3", "D12345", "Motor", "%MX12345"})
        EXPECT_FALSE(isDirectPlcAddress(QString::fromUtf8(address))) << address;
    // The last argument forbids AT bindings when true. An address on the right of := is refused
    // even when it is false, so allowing bindings does not allow direct addresses as values.
    QString error;
    EXPECT_TRUE(checkDirectAddressUse(QStringLiteral("VAR x : BOOL AT %MX0.0; END_VAR"), &error, false));
    EXPECT_FALSE(checkDirectAddressUse(QStringLiteral("VAR x : BOOL AT %MX0.0; END_VAR"), &error, true));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Direct PLC address binding (AT %...) is forbidden.")));
    EXPECT_FALSE(checkDirectAddressUse(QStringLiteral("VAR x : INT := %MW10; END_VAR"), &error, false));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Direct PLC address in assignment (:= %... or => %...) is forbidden.")));
    // Blank text passes under the strict setting too, and the caller may pass null for the error
    // when it does not want one.
    EXPECT_TRUE(checkDirectAddressUse(QStringLiteral("  "), nullptr, true));
}

TEST_F(DeclarationText, ReadsBackWhatItWrites)
{
    // The variables are listed input, output, static, which is also the section order of the
    // writer. That is why the indexes 0 to 2 below still name the same variables after reading.
    BlockTable project;
    auto speed = var("speed", K::Int, PLC_VarKind::Input, "D100");
    ASSERT_TRUE(speed->setInitialValueText(QStringLiteral("7")));
    speed->setComment(QStringLiteral("rpm"));
    auto done = var("done", K::Bool, PLC_VarKind::Output, "%MX0.1");
    done->setNvm(true);
    // The array type is built from its declaration text, since the helper above takes just an
    // elementary type kind.
    auto table = std::make_shared<PLC_Var>(nullptr, QStringLiteral("table"),
                                           PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..3] OF REAL")));
    table->setKind(PLC_VarKind::Static);
    const QString text = buildVarDeclarationText({speed, done, table}, {});

    std::vector<PLC_VAR_PTR> variables;
    std::vector<ExtraVarEntry> extra;
    QString error;
    // A sub-program keeps AT bindings.
    ASSERT_TRUE(parseVarDeclarationText(&project, text, QStringLiteral("SUB1"), variables, extra, &error, 2))
        << error.toStdString() << "\n" << text.toStdString();
    // Stops the test here on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_TRUE(extra.empty());
    // Writing the parsed variables again must give the same text, which covers sections, order,
    // addresses and retain at once. The field checks after it catch a value that was written and
    // read into the wrong place in a way that cancels out in the text.
    EXPECT_EQ(buildVarDeclarationText(variables, {}), text);
    EXPECT_EQ(variables[0]->name(), QStringLiteral("speed"));
    EXPECT_EQ(variables[0]->kind(), PLC_VarKind::Input);
    EXPECT_EQ(variables[0]->address(), QStringLiteral("D100"));
    EXPECT_EQ(variables[0]->initialValueText(), QStringLiteral("7"));
    EXPECT_EQ(variables[0]->comment(), QStringLiteral("rpm"));
    EXPECT_TRUE(variables[1]->nvm());
    EXPECT_EQ(variables[2]->dataType().toText(), QStringLiteral("ARRAY[0..3] OF REAL"));
}

TEST_F(DeclarationText, ReadingRefusesAndReports)
{
    BlockTable project;
    // The list starts with an entry so that the first call shows that it is replaced: empty text
    // is a success and leaves no variables, it does not keep the old ones.
    std::vector<PLC_VAR_PTR> variables = {var("old", K::Int, PLC_VarKind::Input)};
    std::vector<ExtraVarEntry> extra;
    QString error;
    EXPECT_TRUE(parseVarDeclarationText(&project, QString(), QStringLiteral("P"), variables, extra, &error, 1));
    EXPECT_TRUE(variables.empty());
    EXPECT_FALSE(parseVarDeclarationText(&project, QStringLiteral("VAR x : INT := %MW10; END_VAR"),
                                         QStringLiteral("P"), variables, extra, &error, 1));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Direct PLC address in assignment")));
    // A null project is reported as an error of its own, even though the declaration is well
    // formed and needs no block type.
    EXPECT_FALSE(parseVarDeclarationText(nullptr, QStringLiteral("VAR x : INT; END_VAR"), QStringLiteral("P"),
                                         variables, extra, &error, 1));
    EXPECT_EQ(error, QStringLiteral("project manager is null"));
    // Cleared so that the check for a non-empty error below can be met by the next call alone, not
    // by the text left from the null project.
    error.clear();
    EXPECT_FALSE(parseVarDeclarationText(&project, QStringLiteral("VAR x : ; END_VAR"), QStringLiteral("P"), variables,
                                         extra, &error, 1));
    EXPECT_FALSE(error.isEmpty());
    // The refused texts above have added nothing to the list.
    EXPECT_TRUE(variables.empty());
    // A variable of a catalogue block type goes to the extra list as name and type text, so a
    // caller has to look at both lists to see the whole declaration.
    ASSERT_TRUE(parseVarDeclarationText(&project, QStringLiteral("VAR t1 : TON; // timer\nEND_VAR"),
                                        QStringLiteral("P"), variables, extra, &error, 3))
        << error.toStdString();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].name, QStringLiteral("t1"));
    EXPECT_EQ(extra[0].typeText, QStringLiteral("TON"));
}

// A keyword names no variable, in any case, in the editor's check as in the declaration reader of
// the compiler: both refuse the declaration at its name with one text, and take the same name
// spelled longer.
TEST_F(DeclarationText, AKeywordNamesNoVariableInTheEditorsCheckAsInTheCompiler)
{
    BlockTable project;
    // The keyword is spelled as in the declaration, because the message quotes it in that case: ON
    // stays ON. Null marks the text that has to be accepted; its names merely contain a keyword,
    // as onoff contains on.
    const struct
    {
        const char *declarations;
        const char *keyword;
    } cases[] = {
        {"VAR_INPUT on : BOOL; END_VAR", "on"},
        {"VAR x, ON : INT; END_VAR", "ON"},
        {"VAR_OUTPUT By : INT; END_VAR", "By"},
        {"VAR do : DINT := 1; END_VAR", "do"},
        {"VAR_IN_OUT super : INT; END_VAR", "super"},
        {"VAR onoff, ok_on, _on : BOOL; END_VAR", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.declarations);
        const QString text = QString::fromLatin1(c.declarations);
        std::vector<PLC_VAR_PTR> variables;
        std::vector<ExtraVarEntry> extra;
        QString error;
        const bool read = parseVarDeclarationText(&project, text, QStringLiteral("FB1"), variables, extra, &error, 3);
        // A fresh parser for each text, so the diagnostics collected below belong to this case.
        TreeSitterParser editor;
        const bool checked = editor.parseDocument(text);
        QStringList told;
        for (const SyntaxDiagnostic &d : editor.diagnostics())
            told << d.message;
        EXPECT_EQ(read, c.keyword == nullptr) << error.toStdString();
        EXPECT_EQ(checked, c.keyword == nullptr) << told.join('\n').toStdString();
        if (!c.keyword)
            continue;
        // Looked for with contains, since either side may put other words around the shared
        // sentence, such as a line number.
        const QString due =
            QStringLiteral("\"%1\" is a keyword of Structured Text and names no variable").arg(QLatin1String(c.keyword));
        EXPECT_TRUE(error.contains(due)) << error.toStdString();
        EXPECT_TRUE(told.join('\n').contains(due)) << told.join('\n').toStdString();
    }
}

} // namespace

// An initial value of an integer type at both ends of the type's range is taken, one past either end
// is refused at its line with the value, the variable, the type and its range, in every section.
TEST_F(DeclarationText, InitialValuesPastTheirTypesRangeAreRefused)
{
    // The limits are 64 bits wide because the test also needs the neighbours outside the range:
    // 4294967296 for UDINT and -2147483649 for DINT do not fit 32 bits.
    const struct
    {
        const char *type;
        qint64 low;
        qint64 high;
        qint64 shownHighest;  // the tables show a WORD's and a DWORD's bits as a signed number
    } ranges[] = {
        {"SINT", -128, 127, 127},
        {"USINT", 0, 255, 255},
        {"BYTE", 0, 255, 255},
        {"INT", -32768, 32767, 32767},
        {"UINT", 0, 65535, 65535},
        {"WORD", 0, 65535, -1},
        {"DINT", -2147483648LL, 2147483647LL, 2147483647LL},
        {"UDINT", 0, 4294967295LL, 4294967295LL},
        {"DWORD", 0, 4294967295LL, -1},
    };
    // The section is varied along with the program type, so the range check is seen to hold for
    // several kinds of block. With nine types and four values this makes 180 declarations.
    const struct
    {
        const char *section;
        int programType;
    } sections[] = {{"VAR", 3}, {"VAR_INPUT", 3}, {"VAR_OUTPUT", 4}, {"VAR CONSTANT", 1}, {"VAR_GLOBAL", 2}};
    BlockTable project;
    for (const auto &section : sections) {
        for (const auto &range : ranges) {
            // For SINT the four values are -129, -128, 127 and 128: the two outer ones must be
            // refused and the two inner ones taken.
            for (const qint64 value : {range.low - 1, range.low, range.high, range.high + 1}) {
                // The declaration stands on the second line of the text, which is where the "line:
                // 2" of the expected error comes from.
                const QString text = QStringLiteral("%1\n    v : %2 := %3;\nEND_VAR")
                                         .arg(QLatin1String(section.section), QLatin1String(range.type))
                                         .arg(value);
                SCOPED_TRACE(text.toStdString());
                std::vector<PLC_VAR_PTR> variables;
                std::vector<ExtraVarEntry> extra;
                QString error;
                const bool inRange = value >= range.low && value <= range.high;
                EXPECT_EQ(parseVarDeclarationText(&project, text, QStringLiteral("FB1"), variables, extra, &error,
                                                  section.programType),
                          inRange)
                    << error.toStdString();
                if (inRange) {
                    ASSERT_EQ(variables.size(), 1u);
                    // Just the upper end can differ from what was written: 65535 in a WORD has all
                    // 16 bits set and reads back as -1, while 65535 in a UINT stays 65535.
                    EXPECT_EQ(variables[0]->initialValueText(),
                              QString::number(value == range.high ? range.shownHighest : value));
                } else {
                    // Each arg call fills the lowest marker still open, so the calls must stay in
                    // the order value, type, low, high.
                    EXPECT_EQ(error, QStringLiteral("Error: Initial value %1 of v is out of range for target type "
                                                    "%2 (%3..%4) line: 2")
                                         .arg(value)
                                         .arg(QLatin1String(range.type))
                                         .arg(range.low)
                                         .arg(range.high));
                }
            }
        }
    }
}

// A type name that is no elementary type, structure, enumeration or block of the project or the
// catalogue is refused at its declaration with its name; the known ones are taken.
TEST_F(DeclarationText, AnUnknownTypeNameIsRefusedAndKnownOnesAreTaken)
{
    const PLC_NamedTypeList members = {{"u", typeForKind(K::Int)}};
    // The registration is a static call, not tied to an object of this test, so the structure has
    // to be taken out again at the end.
    PLC_DataType::registerInTypeTable(PLC_DataType("Pt", members, K::Struct, true));
    BlockTable project;
    // Motor has block type 3 and Square type 4. The cases below accept the first as an instance
    // type and refuse the second, which is a function.
    addUserBlock(project, QStringLiteral("Motor"), 3, {{QStringLiteral("speed"), PLC_VarKind::Input, K::Int}});
    addUserBlock(project, QStringLiteral("Square"), 4, {{QStringLiteral("x"), PLC_VarKind::Input, K::Int}});
    // The instances column holds name:type pairs in sorted order. It is empty for a refused text
    // even if another line named a known block, as with Motor beside MotorX, and for the structure
    // Pt, which is no block instance. The type keeps the case it was declared in, so MOTOR matches
    // the block Motor but is reported as MOTOR.
    const struct
    {
        const char *name;
        const char *declarations;
        const char *refusal;  // empty where the text is taken
        const char *instances;
    } cases[] = {
        {"unknown_local", "VAR\n    io : NOSUCHTYPE;\nEND_VAR",
         "Error: Unknown or invalid type \"NOSUCHTYPE\" for variable \"io\" line: 2", ""},
        {"unknown_input_of_two_names", "VAR_INPUT\n    a, b : Nothing;\nEND_VAR",
         "Error: Unknown or invalid type \"Nothing\" for variable \"a, b\" line: 2", ""},
        {"a_function_is_no_instance_type", "VAR\n    f : Square;\nEND_VAR",
         "Error: Unknown or invalid type \"Square\" for variable \"f\" line: 2", ""},
        {"unknown_beside_known", "VAR\n    x : INT;\n    m : Motor;\n    io : MotorX;\nEND_VAR",
         "Error: Unknown or invalid type \"MotorX\" for variable \"io\" line: 4", ""},
        {"known_structure", "VAR\n    p : Pt;\nEND_VAR", "", ""},
        {"project_block", "VAR\n    m : Motor;\nEND_VAR", "", "m:Motor"},
        {"catalogue_block", "VAR\n    t1 : TON;\n    c1 : CTU;\nEND_VAR", "", "c1:CTU t1:TON"},
        {"project_block_in_other_case", "VAR\n    m : MOTOR;\nEND_VAR", "", "m:MOTOR"},
        {"array_of_project_blocks", "VAR\n    ms : ARRAY[0..1] OF Motor;\nEND_VAR", "", "ms:ARRAY [0..1] OF Motor"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PLC_VAR_PTR> variables;
        std::vector<ExtraVarEntry> extra;
        QString error;
        const bool taken = parseVarDeclarationText(&project, QString::fromLatin1(c.declarations), QStringLiteral("FB1"),
                                                   variables, extra, &error, 3);
        EXPECT_EQ(taken, *c.refusal == '\0') << error.toStdString();
        // Compared for accepted texts too: the error must then still be empty.
        EXPECT_EQ(error.toStdString(), c.refusal);
        QStringList instances;
        for (const ExtraVarEntry &entry : extra)
            instances << entry.name + QLatin1Char(':') + entry.typeText;
        // Sorting makes the comparison independent of the order in which the reader lists
        // instances; c1 comes before t1 here although it is declared after it.
        instances.sort();
        EXPECT_EQ(instances.join(' ').toStdString(), c.instances);
    }
    // Takes the structure out of the type table so that later tests do not find it there.
    removeUserTypes();
}
