/*
 * Drives the project tools by name through the same call interface the model uses and checks both
 * their JSON answers and the resulting project. The first half runs on a stopped PLC, and each
 * step builds on the one before: Motor is edited, broken, renamed to Pump, and Pump is then the
 * target of everything that follows. The context collects the written, created and deleted paths
 * along the way. The second half starts the simulator and expects writing calls to be refused and
 * reading calls to work, until the connection is closed and a write succeeds again.
 */
#include "ProjectToolsFixture.h"

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/TestProgramEditor.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/tests/OnlineTestSupport.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

namespace {

// PLC_0's Main in the real ladder editor, so that it builds and runs in the simulator.
class EditRoad : public ProjectToolsFixture
{
protected:
    void beforePlc() override { registerLadderEditor(); }

    // A QSet has no defined order, so its paths are sorted before they are compared with a fixed
    // list.
    static QStringList sorted(const QSet<QString> &set)
    {
        QStringList list = set.values();
        list.sort();
        return list;
    }
};

// Glob, Read, StrReplace, ReadLints, Grep, Rename and Delete as the model
// calls them; then the same edits while PLC_0 runs.
TEST_F(EditRoad, TheModelListsReadsEditsChecksRenamesAndDeletes)
{
    ProjectTree tree(project.get());  // renames go through the tree items
    ProgramEditorFrame *caller = addBlock(plc->getFBs(), "Conveyor", 1);
    // The cast is unchecked and relies on Conveyor having the test editor, although the ladder
    // editor is registered as well. The call path planted here shows later whether a rename
    // updates its callers.
    static_cast<TestProgramEditor *>(caller->editor())->callPaths = QStringList{"PLC_0/FB/Motor"};

    // The lower-case path must resolve to the real folder, and the answer reports both the
    // resolved path and that an alias was used.
    const QJsonObject glob = call("Glob", {{"path", "plc_0/fb"}});
    EXPECT_EQ(paths(glob.value("items").toArray()),
              QStringList({"PLC_0/FB/Conveyor|file", "PLC_0/FB/Motor|file", "PLC_0/FB/Valve|file", "PLC_0/FB|dir"}));
    EXPECT_EQ(glob.value("resolved_path").toString(), "PLC_0/FB");
    EXPECT_TRUE(glob.value("name_alias_resolved").toBool());

    const QJsonObject read = call("Read", {{"path", "plc_0/fb/motor"}});
    EXPECT_EQ(read.value("resolved_path").toString(), "PLC_0/FB/Motor");
    EXPECT_EQ(read.value("content").toString(), motorSource());
    EXPECT_EQ(read.value("start_line").toInt(), 1);
    EXPECT_EQ(read.value("end_line").toInt(), 7);
    EXPECT_EQ(read.value("total_lines").toInt(), 7);
    EXPECT_EQ(read.value("guidance").toString(), "st editing rules");
    // The editing rules come with the first read of the block and are left out of the second.
    EXPECT_FALSE(call("Read", {{"path", "PLC_0/FB/Motor"}}).contains("guidance"));

    const QJsonObject replaced = call("StrReplace", {{"path", "PLC_0/FB/Motor"},
                                                     {"old_string", "PT := T#2s"}, {"new_string", "PT := T#3s"}});
    EXPECT_TRUE(replaced.value("ok").toBool()) << compactJson(replaced).toStdString();
    EXPECT_EQ(replaced.value("replacements").toInt(), 1);
    const QJsonObject lint = call("ReadLints", {{"path", "PLC_0/FB/Motor"}, {"build", true}});
    EXPECT_TRUE(lint.value("ok").toBool());
    EXPECT_EQ(lint.value("diagnostics").toArray(), QJsonArray());
    EXPECT_EQ(lint.value("build_errors").toInt(-1), 0);
    const QJsonObject broken = call("StrReplace", {{"path", "PLC_0/FB/Motor"},
                                                   {"old_string", "END_FUNCTION_BLOCK"}, {"new_string", "END_"}});
    EXPECT_FALSE(broken.value("ok").toBool(true));
    EXPECT_EQ(broken.value("error_line").toInt(), 7);

    const QJsonObject grep = call("Grep", {{"pattern", "TON"}});
    ASSERT_EQ(grep.value("match_count").toInt(), 1);
    EXPECT_EQ(grep.value("matches").toArray().at(0).toObject().value("column").toInt(), 13);

    const QJsonObject renamed = call("Rename", {{"path", "PLC_0/FB/Motor"}, {"new_name", "Pump"}});
    EXPECT_EQ(renamed.value("path").toString(), "PLC_0/FB/Pump") << compactJson(renamed).toStdString();
    // The reference held by Conveyor follows the block to its new name.
    EXPECT_EQ(static_cast<TestProgramEditor *>(caller->editor())->callPaths, QStringList({"PLC_0/FB/Pump"}));
    EXPECT_TRUE(call("Delete", {{"path", "PLC_0/FB/Valve"}}).value("ok").toBool());
    EXPECT_EQ(plc->getFBs()->findBlockByPath("PLC_0/FB/Valve"), nullptr);

    // A rename is booked as a deletion of the old path plus a creation of the new one. Motor
    // therefore appears as written, from the earlier StrReplace, and also as deleted, while
    // Conveyor isn't listed although its reference changed.
    EXPECT_EQ(sorted(context->writtenPaths()), QStringList({"PLC_0/FB/Motor"}));
    EXPECT_EQ(sorted(context->createdPaths()), QStringList({"PLC_0/FB/Pump"}));
    EXPECT_EQ(sorted(context->deletedPaths()), QStringList({"PLC_0/FB/Motor", "PLC_0/FB/Valve"}));

    // While PLC_0 runs in the simulator every writing tool is refused before it touches a frame.
    IdeSimulator sim;
    StandInMainWindow window(project.get());
    // Main needs a small program that builds, otherwise the simulator wouldn't start.
    ASSERT_TRUE(writeMoveToD0(plc));
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts).join("\n").toStdString();
    ASSERT_EQ(plc->runtimeMode(), 1);
    const QString pump = "PLC_0/FB/Pump";
    // The arguments name an existing block or, for Create, a free path, so the lock is what
    // answers and not a failed lookup. Even the content "x", which is no valid source, must get
    // the lock error.
    const std::pair<const char *, QJsonObject> edits[] = {
        {"Write", {{"path", pump}, {"content", "x"}}},
        {"Upsert", {{"path", pump}, {"content", "x"}}},
        {"StrReplace", {{"path", pump}, {"old_string", "TON"}, {"new_string", "TOF"}}},
        {"Delete", {{"path", pump}}},
        {"Rename", {{"path", pump}, {"new_name", "Fan"}}},
        {"Create", {{"path", "PLC_0/FB/Fan"}}}};
    // The pointer still leads to the block after its rename to Pump, so its text shows whether a
    // refused edit changed anything.
    const QString before = motor->text;
    for (const auto &edit : edits) {
        const QJsonObject answer = call(edit.first, edit.second);
        EXPECT_EQ(answer.value("error").toString(), "project_locked_by_runtime") << edit.first;
        EXPECT_EQ(answer.value("environment").toString(), "simulation");
        EXPECT_EQ(answer.value("simulation_plcs").toArray(), QJsonArray({"PLC_0"}));
        EXPECT_TRUE(answer.value("hint").toString().contains("plc_name=PLC_0"));
    }
    EXPECT_EQ(motor->text, before);
    EXPECT_NE(plc->getFBs()->findBlockByPath(pump), nullptr);
    EXPECT_TRUE(call("Read", {{"path", pump}}).value("ok").toBool());
    EXPECT_EQ(call("Grep", {{"pattern", "TON"}}).value("match_count").toInt(), 1);
    // The lock depends on the action and not on the tool: Command is refused when it would change
    // a variable table, yet list_modules still answers.
    EXPECT_EQ(call("Command", {{"action", "set_user_var_lock"}, {"path", "PLC_0/User variable/Tab1"}, {"locked", true}})
                  .value("error")
                  .toString(),
              "project_locked_by_runtime");
    EXPECT_TRUE(call("Command", {{"action", "list_modules"}}).value("ok").toBool());
    plc->onPLCCloseConnest(false);
    ASSERT_EQ(plc->runtimeMode(), 0);
    // The same kind of write that was refused above is accepted once the mode is back to 0.
    EXPECT_TRUE(call("Write", {{"path", pump}, {"content", motorSource()}}).value("ok").toBool());
}

} // namespace
