/*
 * Saves a project holding one constant, then opens the saved file in a second ProjectMag and looks
 * for the same constant there. The constant is typed in through the form and table widgets that
 * plc->findSimpleFrame gives for "Const Variables", and it is read back through the same widgets.
 */
#include <variables/const/DefineVar_Form.h>
#include <variables/const/VarTreeWidget.h>

#include <frames/tests/TestProgramEditor.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PlcHostServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>

// The PLC's "Const Variables" frame is the Define Variables frame, and its
// constants travel with the project file.
TEST(ProjectConstants, DefineVariablesFrameIsStoredInTheProjectFile)
{
    registerTestEditors();
    QTemporaryDir folder;
    {
        // The first project is destroyed at the end of this block, before the second one is built,
        // so the two never exist together.
        ProjectMag project(static_cast<QWidget *>(nullptr));
        project.setFolder(folder.path());
        PLC_Project *plc = project.addPlc(QStringLiteral("PLC_A"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        ASSERT_NE(plc, nullptr);
        auto *form = qobject_cast<DefineVar_Form *>(plc->findSimpleFrame(QStringLiteral("Const Variables")));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->title(), QStringLiteral("Define Variables"));
        VarTreeWidget *table = form->currentTable();
        form->on_pushButton_addrow_clicked();
        table->labelEdit(0)->setText(QStringLiteral("MAXSPEED"));
        table->valueEdit(0)->setValueText(QStringLiteral("1500"));
        // The signal is emitted by hand because no user leaves the field here; it goes out after
        // the text is set and before the save.
        emit table->valueEdit(0)->sigEditingFinished();
        ASSERT_TRUE(project.saveProjectFile(folder.path()));
    }
    ProjectMag reopened(static_cast<QWidget *>(nullptr));
    reopened.setFolder(folder.path());
    ASSERT_TRUE(reopened.openProjectFile(folder.filePath(QStringLiteral("PRJ/Project.xml"))));
    PLC_Project *plc = reopened.findPlc(QStringLiteral("PLC_A"));
    ASSERT_NE(plc, nullptr);
    auto *form = qobject_cast<DefineVar_Form *>(plc->findSimpleFrame(QStringLiteral("Const Variables")));
    ASSERT_NE(form, nullptr);
    VarTreeWidget *table = form->currentTable();
    ASSERT_NE(table, nullptr);
    // Exactly one row must come back, which also makes row 0 valid for the two reads below.
    ASSERT_EQ(table->topLevelItemCount(), 1);
    EXPECT_EQ(table->labelText(0), QStringLiteral("MAXSPEED"));
    EXPECT_EQ(table->valueText(0), QStringLiteral("1500"));
    PlcHostServices::reset();
}
