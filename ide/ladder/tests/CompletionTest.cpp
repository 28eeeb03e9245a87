#include "DialogFixture.h"

#include <ladder/CmdLineEdit.h>
#include <ladder/DialogCmdInput.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>

#include <project/SubsManager.h>

#include <QAbstractItemModel>
#include <QCompleter>
#include <QTest>

namespace {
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
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)));
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Flag"), PLC_DataType(PLC_TypeKind::Bool)));
    ldeditsForm *editor = mainEditor();
    editor->networkList().at(1)->ldScene()->unbuilt = true;
    DialogCmdInput dialog(QString(), editor);
    dialog.setProject(project.get());
    dialog.setPlc(plc1);
    CmdLineEdit *line = dialog.lineEdit();

    QTest::keyClicks(line, QStringLiteral("x"));
    QTest::keyClick(line, Qt::Key_Backspace);
    const QStringList mnemonics = proposals(line);
    ASSERT_GT(mnemonics.size(), 13);
    EXPECT_EQ(mnemonics.mid(0, 13), QStringList({"LD", "LDI", "LDP", "LDF", "AND", "ANI", "ANDF", "ANDP", "OR", "ORI",
                                                 "ORP", "ORF", "OUT"}));
    EXPECT_TRUE(mnemonics.contains(QStringLiteral("MOV")));

    line->clear();
    QTest::keyClicks(line, QStringLiteral("cj "));
    EXPECT_EQ(proposals(line), QStringList({"CJ Network_1", "CJP Network_1", "CJ Network_3", "CJP Network_3",
                                            "CJ Network_4", "CJP Network_4"}));
    line->clear();
    QTest::keyClicks(line, QStringLiteral("call "));
    EXPECT_EQ(proposals(line), QStringList({"CALL Motor", "CALL Pump"}));
    line->clear();
    QTest::keyClicks(line, QStringLiteral("MOV D0 "));
    const QStringList operands = proposals(line);
    EXPECT_TRUE(operands.contains(QStringLiteral("MOV D0 Speed")));
    EXPECT_FALSE(operands.contains(QStringLiteral("MOV D0 Flag")));
    // Past the last parameter the proposals stay.
    QTest::keyClicks(line, QStringLiteral("D1 "));
    EXPECT_EQ(proposals(line), operands);
}

TEST_F(Completion, StructureMembersThatFitTheParameter)
{
    const PLC_DataType data(QStringLiteral("Data"),
                            PLC_NamedTypeList{{QStringLiteral("alpha"), PLC_DataType(PLC_TypeKind::Int)},
                                              {QStringLiteral("beta"), PLC_DataType(PLC_TypeKind::Int)},
                                              {QStringLiteral("amber"), PLC_DataType(PLC_TypeKind::Bool)}},
                            PLC_TypeKind::Struct, true);
    DialogCmdInput dialog(QString(), mainEditor());
    dialog.setLocalVariables({std::make_shared<PLC_Var>(plc1, QStringLiteral("st1"), data)});
    dialog.setPlc(plc1);
    QTest::keyClicks(dialog.lineEdit(), QStringLiteral("MOV ST1.a"));
    // beta does not start with a; a BOOL member converts only partly and comes after the exact one.
    EXPECT_EQ(proposals(dialog.lineEdit()), QStringList({"MOV ST1.alpha", "MOV ST1.amber"}));
}
