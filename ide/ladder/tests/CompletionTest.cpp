/*
 * Types into the instruction line key by key and checks which whole lines its completer proposes.
 * An empty line gets mnemonics; after a mnemonic and a space come jump targets, callable blocks or
 * variables that fit the next parameter. Most checks read the completer's full model, while the
 * popup and the completion model show what is left after matching the typed text. User types and
 * instructions are registered through free functions, apart from the project the fixture builds.
 */
#include "DialogFixture.h"

#include <ladder/CmdLineEdit.h>
#include <ladder/DialogCmdInput.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>

#include <project/SubsManager.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>

#include <plcmodel/PLCFun.h>
#include <plcmodel/TypeTable.h>
#include <QTest>

namespace {
// Reads the completer's source model, before the typed text filters it. A completer without a
// model gives an empty list.
QStringList proposals(CmdLineEdit *line)
{
    QStringList texts;
    const QAbstractItemModel *model = line->lineCompleter()->model();
    for (int r = 0; model && r < model->rowCount(); ++r)
        texts << model->index(r, 0).data().toString();
    return texts;
}
} // namespace

using Completion = DialogFixture;

TEST_F(Completion, InstructionLineProposesWholeLines)
{
    project->globalSubs->newBlock(QStringLiteral("Pump"), project->globalSubs->pathPrefix(), 0, QString());
    // Speed and Flag differ just in type, so the MOV checks below show that variables are proposed
    // by type.
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)));
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Flag"), PLC_DataType(PLC_TypeKind::Bool)));
    ldeditsForm *editor = mainEditor();
    // Marks the second network as not built, so Network_2 must be missing from the jump targets
    // while 1, 3 and 4 are offered.
    editor->networkList().at(1)->ldScene()->unbuilt = true;
    DialogCmdInput dialog(QString(), editor);
    dialog.setProject(project.get());
    dialog.setPlc(plc1);
    CmdLineEdit *line = dialog.lineEdit();

    // Typing a letter and deleting it leaves the line empty but edited, which brings up the
    // proposals for an empty line.
    QTest::keyClicks(line, QStringLiteral("x"));
    QTest::keyClick(line, Qt::Key_Backspace);
    const QStringList mnemonics = proposals(line);
    // The first thirteen mnemonics have a fixed order. The length is asserted first, and the rest
    // of the list is only sampled with MOV.
    ASSERT_GT(mnemonics.size(), 13);
    EXPECT_EQ(mnemonics.mid(0, 13), QStringList({"LD", "LDI", "LDP", "LDF", "AND", "ANI", "ANDF", "ANDP", "OR", "ORI",
                                                 "ORP", "ORF", "OUT"}));
    EXPECT_TRUE(mnemonics.contains(QStringLiteral("MOV")));

    line->clear();
    // The space ends the mnemonic and moves on to its operand. Typing in lower case still proposes
    // lines in upper case.
    QTest::keyClicks(line, QStringLiteral("cj "));
    EXPECT_EQ(proposals(line), QStringList({"CJ Network_1", "CJP Network_1", "CJ Network_3", "CJP Network_3",
                                            "CJ Network_4", "CJP Network_4"}));
    line->clear();
    QTest::keyClicks(line, QStringLiteral("call "));
    // Motor belongs to the current PLC and Pump to the global blocks, so both sources feed the
    // CALL proposals.
    EXPECT_EQ(proposals(line), QStringList({"CALL Motor", "CALL Pump"}));
    line->clear();
    QTest::keyClicks(line, QStringLiteral("MOV D0 "));
    const QStringList operands = proposals(line);
    // The second operand of MOV is written to. INT Speed can take the value, but BOOL Flag cannot,
    // although a BOOL is offered as a source in a later test.
    EXPECT_TRUE(operands.contains(QStringLiteral("MOV D0 Speed")));
    EXPECT_FALSE(operands.contains(QStringLiteral("MOV D0 Flag")));
    // Past the last parameter the proposals stay.
    QTest::keyClicks(line, QStringLiteral("D1 "));
    EXPECT_EQ(proposals(line), operands);
}

TEST_F(Completion, StructureMembersThatFitTheParameter)
{
    // Two members start with the typed letter and one does not, and those two differ in type, so
    // both the filter and the order can be seen.
    const PLC_DataType data(QStringLiteral("Data"),
                            PLC_NamedTypeList{{QStringLiteral("alpha"), PLC_DataType(PLC_TypeKind::Int)},
                                              {QStringLiteral("beta"), PLC_DataType(PLC_TypeKind::Int)},
                                              {QStringLiteral("amber"), PLC_DataType(PLC_TypeKind::Bool)}},
                            PLC_TypeKind::Struct, true);
    DialogCmdInput dialog(QString(), mainEditor());
    dialog.setLocalVariables({std::make_shared<PLC_Var>(plc1, QStringLiteral("st1"), data)});
    dialog.setPlc(plc1);
    // The variable is called st1 but typed as ST1: it is found regardless of case, and the
    // proposals keep the spelling typed.
    QTest::keyClicks(dialog.lineEdit(), QStringLiteral("MOV ST1.a"));
    // beta does not start with a; a BOOL member converts only partly and comes after the exact one.
    EXPECT_EQ(proposals(dialog.lineEdit()), QStringList({"MOV ST1.alpha", "MOV ST1.amber"}));
}

TEST_F(Completion, EnumerationValuesOrderAndPopupKeys)
{
    // Registered before the dialog is made, so that the values of COLOR are known when "COLOR#R"
    // is typed.
    typeTable().registerUserType(
        PLC_DataType(QStringLiteral("COLOR"), PLC_EnumValueList{{"Red", 0}, {"Green", 1}}));
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Level"), PLC_DataType(PLC_TypeKind::Bool)));
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)));
    DialogCmdInput dialog(QString(), mainEditor());
    dialog.setProject(project.get());
    dialog.setPlc(plc1);
    dialog.show();
    CmdLineEdit *line = dialog.lineEdit();
    QTest::keyClicks(line, QStringLiteral("MOV COLOR#R"));
    EXPECT_EQ(proposals(line), QStringList{QStringLiteral("MOV COLOR#Red")});

    line->clear();
    QTest::keyClicks(line, QStringLiteral("MOV "));
    const QStringList all = proposals(line);
    const int speed = all.indexOf(QStringLiteral("MOV Speed"));
    const int level = all.indexOf(QStringLiteral("MOV Level"));
    // indexOf gives -1 for a missing entry. Without this check a missing Speed would count as
    // standing before Level.
    ASSERT_GE(speed, 0);
    // A BOOL into INT converts only with a warning: after every exact proposal.
    ASSERT_GE(level, 0);
    EXPECT_LT(speed, level);

    line->clear();
    QTest::keyClicks(line, QStringLiteral("MOV S"));
    QAbstractItemView *popup = line->lineCompleter()->popup();
    ASSERT_TRUE(popup->isVisible());
    const int rows = popup->model()->rowCount();
    ASSERT_GE(rows, 1);
    // Keys go to the popup, as it takes the keyboard while open. Events are processed afterwards,
    // so that the highlighted proposal has reached the line before its text is read.
    QTest::keyClick(popup, Qt::Key_Down);
    QCoreApplication::processEvents();
    const QString first = line->text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("MOV S"), Qt::CaseInsensitive)) << first.toStdString();
    EXPECT_NE(first, QStringLiteral("MOV S"));
    // Escape closes the popup but keeps the proposal that the Down key wrote into the line.
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(line->text(), first);

    line->clear();
    QTest::keyClicks(line, QStringLiteral("MOV D0 Spe"));
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QCoreApplication::processEvents();
    // One Return takes the highlighted line and accepts the dialog as well: "MOV D0 Spe" has
    // become "MOV D0 Speed" and is split into the instruction and its two operands.
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.instruction(), QStringLiteral("MOV"));
    EXPECT_EQ(dialog.operands(), QStringList({"D0", "Speed"}));
    // COLOR was put into the type table and not into the project, so it is taken out here by name
    // of its kind, as a user type.
    removeUserTypes();
}

// The proposals of an empty line are made once for all the lines typed, and made again when the
// instruction lists change: a line opened after that proposes what the lists hold then.
TEST_F(Completion, MnemonicProposalsFollowTheInstructionLists)
{
    // Opens a new dialog for each call, as proposals kept from an earlier line are the point of
    // the test. It returns two lists: the full proposals, and those that remain after the typed
    // text has been matched.
    auto emptyLineProposals = [this](const QString &typed) {
        DialogCmdInput dialog(QString(), mainEditor());
        dialog.setProject(project.get());
        dialog.setPlc(plc1);
        CmdLineEdit *line = dialog.lineEdit();
        QTest::keyClicks(line, QStringLiteral("x"));
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, typed);
        QStringList shown;
        // completionModel() is the filtered view of the model that proposals() reads, so "zz" can
        // leave it empty while the full list still holds MOV.
        QAbstractItemModel *filtered = line->lineCompleter()->completionModel();
        for (int r = 0; r < filtered->rowCount(); ++r)
            shown << filtered->index(r, 0).data().toString();
        return std::make_pair(proposals(line), shown);
    };
    const auto [before, shownBefore] = emptyLineProposals(QStringLiteral("zz"));
    EXPECT_TRUE(before.contains(QStringLiteral("MOV")));
    EXPECT_EQ(shownBefore, QStringList());
    EXPECT_EQ(emptyLineProposals(QStringLiteral("zz")).first, before);

    // The two instructions differ in the last constructor argument, true for ZZSHOW and false for
    // ZZHIDDEN, and that flag decides whether a mnemonic is proposed.
    registerInstruction(new PLCFun(QStringLiteral("Other"), QStringLiteral("ZZSHOW"), 0x7ff0, 0,
                                   InstructionFamily::Instruction, true),
                        InstructionFamily::Instruction);
    registerInstruction(new PLCFun(QStringLiteral("Other"), QStringLiteral("ZZHIDDEN"), 0x7ff1, 0,
                                   InstructionFamily::Instruction, false),
                        InstructionFamily::Instruction);
    const auto [after, shownAfter] = emptyLineProposals(QStringLiteral("zz"));
    // The new mnemonic is appended and the earlier ones keep their order. ZZHIDDEN must not appear
    // in either list.
    EXPECT_EQ(after, before + QStringList{QStringLiteral("ZZSHOW")});
    EXPECT_EQ(shownAfter, QStringList{QStringLiteral("ZZSHOW")});
}
