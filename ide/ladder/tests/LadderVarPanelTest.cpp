// The variable panel of ladder function blocks and functions: the interface
// is kept in the block's files, and the editor's operations reach the panel.
#include "EditorFixture.h"

#include <frames/tests/Screenshot.h>
#include <ladder/LadderVarPanel.h>
#include <plcmodel/TypeTable.h>
#include <variables/FBVarTreeModel.h>
#include <variables/FBVarTreeView.h>
#include <variables/LadderVarPanelForm.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class LadderPanel : public EditorFixture
{
protected:
    void SetUp() override
    {
        installLadderVarPanel();
        EditorFixture::SetUp();
    }
    void TearDown() override
    {
        EditorFixture::TearDown();
        setLadderVarPanelFactory({});
    }
};

PLC_VAR_PTR variable(const char *name, int kind, const char *type)
{
    auto var = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), findTypeByName(QString::fromLatin1(type)));
    var->setKind(kind);
    return var;
}

QStringList described(const std::vector<PLC_VAR_PTR> &vars)
{
    QStringList all;
    for (const PLC_VAR_PTR &var : vars)
        all << QStringLiteral("%1 %2 %3").arg(var->name()).arg(var->kind()).arg(var->dataType().toText());
    return all;
}

TEST_F(LadderPanel, TheInterfaceOfABlockIsKeptInItsFilesAndComesBackOnReopening)
{
    const struct
    {
        int programType;
        const char *returnType;
        QStringList expected;
    } cases[] = {
        {3, nullptr, {"a 0 INT", "b 1 BOOL", "s 3 DINT"}},
        {4, "INT", {"a 0 INT", "b 1 BOOL", "Main 7 INT"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.programType);
        openFrame(c.programType);
        ASSERT_NE(editor->varEditForm(), nullptr);
        std::vector<PLC_VAR_PTR> vars{variable("a", 0, "INT"), variable("b", 1, "BOOL")};
        if (c.programType == 3)
            vars.push_back(variable("s", 3, "DINT"));
        editor->setVariables(vars);
        if (c.returnType)
            frame->setFcReturnType(findTypeByName(QString::fromLatin1(c.returnType)).kind());
        EXPECT_EQ(described(editor->panelVariables()), c.expected);

        QTemporaryDir dir;
        ASSERT_TRUE(frame->saveToFolder(dir.path(), false));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("QV110/Main_var.xml"))));
        ProgramEditorFrame back(plc.get(), project.get(), c.programType);
        back.setNameAndTitle(QStringLiteral("Main"), QStringLiteral("Main"));
        back.setFolderPath(QStringLiteral("QV110"));
        ASSERT_TRUE(back.loadFromFile(dir.path()));
        ASSERT_NE(back.editor(), nullptr);
        EXPECT_EQ(described(back.editor()->panelVariables()), c.expected);
        auto *reopened = dynamic_cast<ldeditsForm *>(back.editor());
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->networkList().size(), 4);
    }
}

TEST_F(LadderPanel, DeclarationsReadOnlyAndTextGoThroughThePanel)
{
    openFrame(4);
    auto *panel = dynamic_cast<LadderVarPanelForm *>(editor->varEditForm());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(editor->variablePanel(), panel);
    editor->setVariables({variable("a", 0, "INT")});

    // An undeclared operand of a function becomes a Temp variable of its panel table.
    QString error;
    ASSERT_TRUE(editor->declareVariable(QStringLiteral("Speed"), findTypeByName(QStringLiteral("INT")), &error));
    EXPECT_EQ(described(panel->model()->pouVariables()), (QStringList{"a 0 INT", "Speed 4 INT"}));
    EXPECT_FALSE(editor->declareVariable(QStringLiteral("SPEED"), findTypeByName(QStringLiteral("BOOL")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(editor->variablesText().contains(QStringLiteral("VAR_TEMP\n    Speed : INT"))) << editor->variablesText().toStdString();

    editor->setReadOnly(true);
    EXPECT_EQ(panel->tableView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    editor->setReadOnly(false);
    EXPECT_NE(panel->tableView()->editTriggers(), QAbstractItemView::NoEditTriggers);

    frame->resize(900, 600);
    saveScreenshot(frame.get(), QStringLiteral("ladder-screenshots"), QStringLiteral("function-with-variable-panel"));
}

} // namespace
