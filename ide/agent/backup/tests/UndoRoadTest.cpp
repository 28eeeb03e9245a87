/*
 * Runs one AI turn from end to end on a live project: set up frames and an open editor, take
 * snapshot b1, edit through the agent's tools, mark the changes, read single items back and
 * restore everything. The expected values are taken after the snapshot and before the first edit,
 * so that order must be kept. The restore opens a modal question, which a helper created just
 * before the call answers. At the end the project is saved again and its file compared with the
 * one the snapshot left.
 */
#include <agent/base/AiChangeSet.h>
#include <agent/backup/SessionSnapshot.h>
#include <agent/backup/TreePathMerge.h>
#include <agent/backup/tests/BackupFixture.h>

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/TestProgramEditor.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/tree/HSPulseForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>
#include <variables/frames/Var_formForm.h>

#include <app/HorizontalTabWidget.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Reads what was last saved to disk, so changes held only in memory do not show here.
QString projectFileText(const QString &folder)
{
    QFile file(folder + "/PRJ/Project.xml");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The answers the user gives to the restore questions: each box is recorded
// and answered Yes or No.
struct RestoreAnswers
{
    // The callback keeps a pointer to this object, so the object must stay where it was built for
    // as long as a box may open.
    explicit RestoreAnswers(bool yes)
        : answerer([yes, this](QWidget *modal) {
              auto *box = qobject_cast<ModernMessageBox *>(modal);
              // Any other dialog is closed uncounted, so that it cannot hold up the test waiting
              // for an answer.
              if (!box) {
                  modal->close();
                  return;
              }
              ++questions;
              // Button texts may carry a shortcut mark, so "&Yes" has to match "Yes".
              for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
                  if (button->text().remove('&') == (yes ? "Yes" : "No"))
                      button->click();
          })
    {
    }
    // Declared before the answerer so that the counter is set up before the callback can use it
    // and outlives it.
    int questions = 0;
    ModalAnswerer answerer;
};

class UndoRoad : public BackupFixture
{
protected:
    // The cast is unchecked and relies on the block's editor being a TestProgramEditor.
    static QString program(ProgramEditorFrame *block) { return static_cast<TestProgramEditor *>(block->editor())->program; }
};

// From the turn's snapshot through the AI's edits, their markers and review,
// single-item reads of the backup, to the whole project put back by the
// assistant's restore with the user's Yes while Motor's editor stays open.
TEST_F(UndoRoad, ASnapshotIsTakenTheAiEditsAreMarkedReadBackAndTheProjectIsRestored)
{
    ProjectTree &tree = *this->tree;
    auto *hardware = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(hardware, nullptr);
    HSPulseForm *axis = hardware->addHighPulseConfig("Axis1", "");
    ASSERT_NE(axis, nullptr);
    // The path is kept because the turn deletes the axis; after that it is looked up by path and
    // the pointer is not used again.
    const QString axisPath = axis->fullPath(true);
    auto *users = qobject_cast<Var_formForm *>(plc->findSimpleFrame("User variable"));
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(users->aiWriteUserVarRows(QJsonArray{QJsonObject{{"name", "speed"}, {"type", "INT"}}}, "Tab1", false,
                                          true, "test").ok);
    // The turn leaves this second tab alone; only Tab1 is written again.
    ASSERT_TRUE(users->aiWriteUserVarRows(QJsonArray{QJsonObject{{"name", "level"}, {"type", "INT"}}}, "Tab2", false,
                                          true, "test").ok);
    const QJsonObject master{{"ip", "10.0.0.2"}, {"slave_id", 1}, {"fun_code", 3}, {"reg", 0}, {"quantity", 1},
                             {"variable", "Level1"}};
    const QString table = modbus->fullPath(true);
    ASSERT_TRUE(call("Write", {{"path", table}, {"content", QJsonObject{{"commands", QJsonArray{master}}}}}).value("ok").toBool());
    QStringList lines;
    // Sixty extra lines make the text taller than the 300 pixel window, so there is something to
    // scroll.
    for (int i = 0; i < 60; ++i)
        lines << "x := x + 1;";
    setMotor(lines.join('\n') + "\n" + motorSource());
    tree.rebuild();
    // Motor open in an editor on its second tab, scrolled to line 40.
    auto *tabs = new HorizontalTabWidget(motor);
    tabs->setObjectName("tabWidget");
    appendTabPage(tabs, "Code", new QWidget);
    appendTabPage(tabs, "Variables", new QWidget);
    tabs->setCurrentIndex(1);
    auto *view = new QPlainTextEdit(motor);
    view->setPlainText(motor->text);
    motor->resize(500, 300);
    motor->show();
    // The scroll bar gets its range when the shown window is laid out. Set earlier, the value 40
    // would be cut down to the old maximum.
    QApplication::processEvents();
    view->verticalScrollBar()->setValue(40);

    const QString b1 = snapshot("b1");
    // Cuts ".data" off the archive's path; the JSON files share what is left, as in
    // b1.prj.tree_paths.json.
    const QString base = b1.left(b1.size() - QStringLiteral(".data").size());
    const QJsonObject treePaths = readJsonWithPython(base + ".tree_paths.json");
    EXPECT_EQ(treePaths.value("version").toInt(), 2);
    EXPECT_TRUE(treePaths.value("paths").toArray().contains("frame|path:PLC_0/FB/Motor"));
    EXPECT_TRUE(treePaths.value("plc_ptrs").toObject().contains("PLC_0"));
    EXPECT_TRUE(treePaths.contains("project_fold"));
    const QJsonObject ld = readJsonWithPython(base + ".ai_ld.json");
    EXPECT_EQ(ld.value("kind").toString(), "ai_ld_backup");
    EXPECT_EQ(ld.value("frames").toObject().value("PLC_0/FB/Valve").toObject().value("content").toString(), valve->text);
    EXPECT_EQ(readJsonWithPython(base + ".ai_json.json").value("kind").toString(), "ai_json_backup");
    // The program and the project file are recorded here, after the snapshot has saved the project
    // and before the turn changes anything. They are what the restore is measured against.
    const QString before = program(motor);
    const QString savedProject = projectFileText(project->folder);

    // The turn: Motor written, Pump added, the axis deleted, a variable and a Modbus row changed.
    ASSERT_TRUE(call("Write", {{"path", "PLC_0/FB/Motor"}, {"content", motorSource()}}).value("ok").toBool());
    ASSERT_TRUE(call("Write", {{"path", "PLC_0/FB/Pump"}, {"content", "FUNCTION_BLOCK Pump\nEND_FUNCTION_BLOCK"}})
                    .value("ok").toBool());
    const QJsonObject axisDeleted = call("Delete", {{"path", axisPath}});
    ASSERT_TRUE(axisDeleted.value("ok").toBool()) << compactJson(axisDeleted).toStdString();
    ASSERT_TRUE(users->aiWriteUserVarRows(QJsonArray{QJsonObject{{"name", "speed"}, {"type", "DINT"}}}, "Tab1", false,
                                          true, "test").ok);
    QJsonObject changed = master;
    changed.insert("variable", "Level9");
    ASSERT_TRUE(call("Write", {{"path", table}, {"content", QJsonObject{{"commands", QJsonArray{changed}}}}}).value("ok").toBool());
    // Shows that the write took effect; otherwise the check after the restore would pass without
    // anything being restored.
    EXPECT_NE(program(motor), before);
    QJsonArray changes;
    for (const QString &path : context->writtenPathList())
        changes.append(QJsonObject{{"path", path}, {"action", "modified"}});
    // The change set must be rebuilt before the markers are refreshed, as the tooltips checked
    // below come from it.
    AiChangeSet::instance()->rebuildFromSessionData(session.messages(), QJsonObject{{"changes", changes}});
    tree.refreshAiChangeMarkers();
    const QTreeWidgetItem *motorItem = ProjectTree::findItemOfFrame(&tree, motor);
    ASSERT_NE(motorItem, nullptr);
    EXPECT_EQ(motorItem->toolTip(0), "Changed by AI in the latest turn");

    // One item as it was before the turn.
    const QJsonObject oldMotor = call("ReadBackup", {{"path", "PLC_0/FB/Motor"}, {"user_backup_id", "b1"}});
    EXPECT_EQ(oldMotor.value("content").toString(), before) << compactJson(oldMotor).toStdString();
    EXPECT_EQ(oldMotor.value("source").toString(), "project_backup");
    // The two reads take different roads, as "source" tells: Motor comes from the backed-up
    // project, Valve from the ai_ld sidecar.
    const QJsonObject oldValve = call("ReadBackup", {{"path", "PLC_0/FB/Valve"}, {"user_backup_id", "b1"}});
    EXPECT_EQ(oldValve.value("content").toString(), valve->text);
    EXPECT_EQ(oldValve.value("source").toString(), "project_backup_ai_ld");

    // The assistant's restore, confirmed by the user.
    const int scrolled = view->verticalScrollBar()->value();
    // The position is read back instead of assumed; at least 40 means the scroll bar did not cut
    // the value down.
    EXPECT_GE(scrolled, 40);
    // Must exist before the call, which does not return until its modal question is answered.
    RestoreAnswers yes(true);
    const QJsonObject restored = call("RestoreProjectBackup", {{"user_backup_id", "b1"}, {"confirm", true}});
    ASSERT_TRUE(restored.value("ok").toBool()) << compactJson(restored).toStdString();
    // The "confirm" argument does not replace the user's answer: exactly one box still appears.
    EXPECT_EQ(yes.questions, 1);
    QApplication::processEvents();
    EXPECT_EQ(program(motor), before);
    // Pump was created during the turn and is not in the snapshot, so the restore has to remove
    // it.
    EXPECT_EQ(plc->getFBs()->findBlockByPath("PLC_0/FB/Pump"), nullptr);
    EXPECT_NE(project->findFrameByFullPath(axisPath), nullptr) << qPrintable(axisPath);
    EXPECT_EQ(users->exportTabVarManifest("Tab1").at(0).toObject().value("type").toString(), "INT");
    EXPECT_EQ(ModbusConfigOps::masterContent(modbus).value("commands").toArray().at(0).toObject().value("variable").toString(),
              "Level1");
    // The pointers from before the restore are used again, so Motor's frame must be updated in
    // place. Were it replaced, the open window, its tab and its scroll position would be lost.
    EXPECT_TRUE(motor->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    // The merge file lies beside the archive under the same base name. Motor is in both the
    // project and the backup, which makes it an "update".
    const QJsonObject merge = readJsonWithPython(base + ".tree_paths.merge.json");
    EXPECT_TRUE(merge.value("merged").toArray().contains(
        QJsonObject{{"entry", "frame|path:PLC_0/FB/Motor"}, {"change", "update"}}));
    // The restore also clears the turn's record of written paths, since none of those edits is
    // left in the project.
    EXPECT_FALSE(context->turnChanged());
    EXPECT_TRUE(context->writtenPaths().isEmpty());

    // Saved and read again, the project is the snapshot's.
    ASSERT_TRUE(project->saveProject());
    // The whole text is compared, so the restored project must also be saved in the same order and
    // form as before the turn.
    EXPECT_EQ(projectFileText(project->folder), savedProject);
}
