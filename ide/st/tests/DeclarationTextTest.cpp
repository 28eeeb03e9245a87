#include "StCompileFixture.h"

#include <PrintQt.h>
#include <st/VarDeclarationParser.h>
#include <st/editor/TreeSitterParser.h>
#include <plcmodel/VarDeclarationText.h>

#include <plcmodel/BlockTable.h>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

// The catalogue's blocks are the instance types a declaration may name.
class DeclarationText : public CatalogueTest {};


PLC_VAR_PTR var(const char *name, qint32 typeKind, qint32 varKind, const char *address = "")
{
    auto v = std::make_shared<PLC_Var>(nullptr, QString::fromUtf8(name), typeKind);
    v->setKind(varKind);
    v->setAddress(QString::fromUtf8(address));
    return v;
}

TEST_F(DeclarationText, WritesSectionsInKindOrder)
{
    EXPECT_TRUE(buildVarDeclarationText({}, {}).isEmpty());
    auto cnt = var("cnt", K::Int, PLC_VarKind::Input, "mw10");
    cnt->setNvm(true);
    ASSERT_TRUE(cnt->setInitialValueText(QStringLiteral("5")));
    cnt->setComment(QStringLiteral("counter"));
    EXPECT_EQ(buildVarDeclarationText({cnt}, {}),
              QStringLiteral("VAR_INPUT RETAIN\n    cnt : INT AT %MW10:= 5;//counter\nEND_VAR\n"));

    const std::vector<PLC_VAR_PTR> mixed = {
        var("q", K::Bool, PLC_VarKind::Output, "x8"),    var("a", K::Bool, PLC_VarKind::Input, "x17"),
        var("ret", K::Int, PLC_VarKind::ReturnValue),   var("inst", K::Int, PLC_VarKind::FbInstance),
        var("w", K::Int, PLC_VarKind::Static, "D10.3"), var("k", K::Int, PLC_VarKind::Constant),
        var("t", K::Int, PLC_VarKind::Temp, "%D7"),     var("io", K::Int, PLC_VarKind::InOut)};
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
    for (const char *address : {"%MX0.0", "mw10", "%IW3", "Q1.2", "D100", "%X17", "y7"})
        EXPECT_TRUE(isDirectPlcAddress(QString::fromUtf8(address))) << address;
    for (const char *address : {"", "X8", "D10.3", "D12345", "Motor", "%MX12345"})
        EXPECT_FALSE(isDirectPlcAddress(QString::fromUtf8(address))) << address;
    QString error;
    EXPECT_TRUE(checkDirectAddressUse(QStringLiteral("VAR x : BOOL AT %MX0.0; END_VAR"), &error, false));
    EXPECT_FALSE(checkDirectAddressUse(QStringLiteral("VAR x : BOOL AT %MX0.0; END_VAR"), &error, true));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Direct PLC address binding (AT %...) is forbidden.")));
    EXPECT_FALSE(checkDirectAddressUse(QStringLiteral("VAR x : INT := %MW10; END_VAR"), &error, false));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Direct PLC address in assignment (:= %... or => %...) is forbidden.")));
    EXPECT_TRUE(checkDirectAddressUse(QStringLiteral("  "), nullptr, true));
}

TEST_F(DeclarationText, ReadsBackWhatItWrites)
{
    BlockTable project;
    auto speed = var("speed", K::Int, PLC_VarKind::Input, "D100");
    ASSERT_TRUE(speed->setInitialValueText(QStringLiteral("7")));
    speed->setComment(QStringLiteral("rpm"));
    auto done = var("done", K::Bool, PLC_VarKind::Output, "%MX0.1");
    done->setNvm(true);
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
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_TRUE(extra.empty());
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
    std::vector<PLC_VAR_PTR> variables = {var("old", K::Int, PLC_VarKind::Input)};
    std::vector<ExtraVarEntry> extra;
    QString error;
    EXPECT_TRUE(parseVarDeclarationText(&project, QString(), QStringLiteral("P"), variables, extra, &error, 1));
    EXPECT_TRUE(variables.empty());
    EXPECT_FALSE(parseVarDeclarationText(&project, QStringLiteral("VAR x : INT := %MW10; END_VAR"),
                                         QStringLiteral("P"), variables, extra, &error, 1));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Direct PLC address in assignment")));
    EXPECT_FALSE(parseVarDeclarationText(nullptr, QStringLiteral("VAR x : INT; END_VAR"), QStringLiteral("P"),
                                         variables, extra, &error, 1));
    EXPECT_EQ(error, QStringLiteral("project manager is null"));
    error.clear();
    EXPECT_FALSE(parseVarDeclarationText(&project, QStringLiteral("VAR x : ; END_VAR"), QStringLiteral("P"), variables,
                                         extra, &error, 1));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(variables.empty());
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
        TreeSitterParser editor;
        const bool checked = editor.parseDocument(text);
        QStringList told;
        for (const SyntaxDiagnostic &d : editor.diagnostics())
            told << d.message;
        EXPECT_EQ(read, c.keyword == nullptr) << error.toStdString();
        EXPECT_EQ(checked, c.keyword == nullptr) << told.join('\n').toStdString();
        if (!c.keyword)
            continue;
        const QString due =
            QStringLiteral("\"%1\" is a keyword of Structured Text and names no variable").arg(QLatin1String(c.keyword));
        EXPECT_TRUE(error.contains(due)) << error.toStdString();
        EXPECT_TRUE(told.join('\n').contains(due)) << told.join('\n').toStdString();
    }
}

} // namespace
