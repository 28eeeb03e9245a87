/*
 * Runs the writing tools against a real project model and checks three things: the JSON answer,
 * the state of the blocks or hardware afterwards, and the paths recorded as written, created or
 * deleted in the turn. The tests are long sequences on one project, so later steps build on
 * earlier ones. The recorded paths add up over calls and are reset before each step that inspects
 * them.
 */
#include "ProjectToolsFixture.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hardware/tree/HSPulseForm.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

namespace {

class WritingTools : public ProjectToolsFixture
{
protected:
    // A QSet has no fixed order, so its values are sorted before they are compared with a list.
    QStringList sorted(const QSet<QString> &set)
    {
        QStringList list = set.values();
        list.sort();
        return list;
    }
};

TEST_F(WritingTools, WriteUpdatesCommentsContentAndCreatesMissingPaths)
{
    addTextBlock(plc->getFCs(), "Scale", "st", "FUNCTION Scale\nEND_FUNCTION");
    addTextBlock(plc->getSubPrograms(), "Step", "st", "x");
    // Covers a function block, a function, the main program and a subprogram. A call with only a
    // comment is accepted, and the comment is stored without its outer blanks.
    for (const char *path : {"PLC_0/FB/Motor", "PLC_0/FC/Scale", "PLC_0/Main", "PLC_0/SUB/Step"}) {
        const QJsonObject answer = call("Write", {{"path", path}, {"comment", " duty cycle "}});
        EXPECT_TRUE(answer.value("comment_updated").toBool()) << path << compactJson(answer).toStdString();
    }
    EXPECT_EQ(motor->comment, "duty cycle");
    EXPECT_EQ(call("Write", {{"path", "PLC_0/Hardwareconfig"}, {"comment", "x"}}).value("error").toString(),
              "comment_not_supported");

    // Content given as an object is stored as compact JSON, and variables_st is trimmed and added
    // to it as one more key.
    const QJsonObject ladder = call(
        "Write", {{"path", "PLC_0/FB/Valve"}, {"content", QJsonObject{{"networks", QJsonArray()}}}, {"variables_st", " VAR a : BOOL; END_VAR "}});
    EXPECT_TRUE(ladder.value("ok").toBool());
    EXPECT_EQ(valve->text, R"({"networks":[],"variables_st":"VAR a : BOOL; END_VAR"})");
    // A number is neither text nor an object, and the block ends up with empty text.
    call("Write", {{"path", "PLC_0/FB/Motor"}, {"content", 42}});
    EXPECT_EQ(motor->text, QString());

    // With compact_ok_only the answer shrinks to ok and the trimmed hint, and "extra" is dropped.
    // The path in small letters shows that lookup ignores case.
    valve->nextWriteData = {{"compact_ok_only", true}, {"extra", 1}};
    valve->nextWriteHint = "  Read again later  ";
    EXPECT_EQ(callText("Write", {{"path", "plc_0/fb/valve"}, {"content", "{}"}}),
              R"({"hint":"Read again later","ok":true})");

    context->resetTurnChanges();
    // When the block reports its own paths, these are recorded, trimmed, in place of the requested
    // one: PLC_0/FB/Valve must not appear among the written paths.
    valve->nextWriteData = {{"created", true},
                            {"written_paths", QJsonArray{"PLC_0/HMI/tags", " PLC_0/HMI/scripts "}},
                            {"created_paths", QJsonArray{"PLC_0/HMI/scripts"}}};
    call("Write", {{"path", "PLC_0/FB/Valve"}, {"content", "{}"}});
    EXPECT_EQ(sorted(context->writtenPaths()), QStringList({"PLC_0/HMI/scripts", "PLC_0/HMI/tags"}));
    EXPECT_EQ(sorted(context->createdPaths()), QStringList({"PLC_0/HMI/scripts"}));

    context->resetTurnChanges();
    // Writing to a path that does not exist creates the block, which then counts as both created
    // and written.
    const QJsonObject created = call("Write", {{"path", "PLC_0/FB/Fresh"}, {"content", "FUNCTION_BLOCK Fresh\nEND_FUNCTION_BLOCK"}});
    EXPECT_TRUE(created.value("ok").toBool()) << compactJson(created).toStdString();
    EXPECT_TRUE(created.value("created").toBool());
    EXPECT_EQ(sorted(context->createdPaths()), QStringList({"PLC_0/FB/Fresh"}));
    EXPECT_EQ(sorted(context->writtenPaths()), QStringList({"PLC_0/FB/Fresh"}));
}

TEST_F(WritingTools, UpsertStrReplaceDeleteAndRenameAnswers)
{
    // Unlike Write, Upsert does not create what is missing: the answer points to Write and no
    // screen appears.
    const QJsonObject upsert = call("Upsert", {{"path", "PLC_0/HMI/screens/Nowhere"}, {"content", QJsonObject()}});
    EXPECT_EQ(upsert.value("error").toString(), "path_not_found");
    EXPECT_TRUE(upsert.value("hint").toString().startsWith("HMI documents: Write"));
    EXPECT_FALSE(hmi->screenIds().contains("Nowhere"));

    // In a variable table the row patch and the text patch exclude each other, so giving both is
    // refused. A line alone, as in the next call, is no patch at all.
    const QJsonObject conflicting = call("StrReplace", {{"path", "PLC_0/User variable/Tab1"},
                                                        {"upsert", QJsonArray()}, {"old_string", "a"}});
    EXPECT_EQ(conflicting.value("error").toString(), "conflicting_patch_params") << compactJson(conflicting).toStdString();
    EXPECT_EQ(call("StrReplace", {{"path", "PLC_0/User variable/Tab1"}, {"line", 3}}).value("message").toString(),
              "Missing required parameters: upsert/delete/rename");

    QStringList lines;
    for (int i = 1; i <= 500; ++i)
        lines << QStringLiteral("x%1 := %1;").arg(i);
    motor->text = lines.join('\n');
    const QJsonObject same = call("StrReplace", {{"path", "PLC_0/FB/Motor"}, {"old_string", "x1"}, {"new_string", "x1"}});
    EXPECT_EQ(same.value("error").toString(), "old_equals_new");
    EXPECT_EQ(same.value("start_line").toInt(), 1);
    EXPECT_EQ(same.value("end_line").toInt(), 81);
    EXPECT_EQ(same.value("total_lines").toInt(), 500);
    EXPECT_TRUE(same.value("truncated").toBool());

    context->resetTurnChanges();
    const QJsonObject missing = call("StrReplace", {{"path", "PLC_0/FB/Brand_New"}, {"new_string", "x"}});
    EXPECT_NE(plc->getFBs()->findBlockByPath("PLC_0/FB/Brand_New"), nullptr);
    EXPECT_EQ(sorted(context->createdPaths()), QStringList({"PLC_0/FB/Brand_New"}));
    // The created block stays and answers the replacement itself: without old_string it needs a line.
    EXPECT_EQ(missing.value("error").toString(), "line_required");

    // The three commands differ only in their variable, which is used below to tell which one was
    // deleted.
    const QJsonObject base{{"ip", "10.0.0.2"}, {"slave_id", 1}, {"fun_code", 3}, {"reg", 0}, {"quantity", 1}};
    QJsonArray commands;
    for (const char *variable : {"Level1", "Level2", "Level3"}) {
        QJsonObject command = base;
        command.insert("variable", variable);
        commands.append(command);
    }
    const QString table = modbus->fullPath(true);
    ASSERT_TRUE(call("Write", {{"path", table}, {"content", QJsonObject{{"commands", commands}}}}).value("ok").toBool());
    struct Row
    {
        QJsonValue slot;
        const char *error;
    };
    // "x" reads as slot 0 and is not found, true has the wrong type, and the string "3" is
    // accepted as a number. An empty error means success. The two refused calls come first and
    // leave the table whole, so slot 3 is still the third command.
    for (const Row &row : {Row{"x", "slot_not_found"}, Row{true, "invalid_param"}, Row{"3", ""}}) {
        const QJsonObject answer = call("Delete", {{"path", table}, {"slot", row.slot}});
        EXPECT_EQ(answer.value("error").toString(), row.error) << compactJson(answer).toStdString();
    }
    EXPECT_EQ(call("Delete", {{"path", table}, {"slot", "x"}}).value("message").toString(), "Command slot 0 not found");
    QStringList left;
    for (const QJsonValue &command : ModbusConfigOps::masterContent(modbus).value("commands").toArray())
        left << command.toObject().value("variable").toString();
    // Slots count from 1: deleting slot 3 removed Level3.
    EXPECT_EQ(left, QStringList({"Level1", "Level2"}));

    auto *hardware = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(hardware, nullptr);
    HSPulseForm *axis = hardware->addHighPulseConfig("Axis2", "");
    ASSERT_NE(axis, nullptr);
    // A reference from the main program to the axis variable is what makes the deletion below
    // fail.
    plc->lookupVar("Axis2", findTypeByName("AXIS_REF"))->addReference("PLC_0/Main", "1");
    const QJsonObject axisAnswer = call("Delete", {{"path", axis->fullPath(true)}});
    EXPECT_EQ(axisAnswer.value("error").toString(), "axis_delete_failed") << compactJson(axisAnswer).toStdString();
    EXPECT_EQ(axisAnswer.value("message").toString(), "Deletion failed : the axis is still being referenced");

    context->resetTurnChanges();
    EXPECT_EQ(call("Rename", {{"path", "PLC_0/FB/Motor"}}).value("message").toString(),
              "Missing required parameters: path, new_name");
    // The new name differs only in case, so the path must not be recorded as one deleted and
    // another created.
    const QJsonObject variant = call("Rename", {{"path", "PLC_0/FB/Motor"}, {"new_name", "MOTOR"}});
    EXPECT_TRUE(context->deletedPaths().isEmpty()) << compactJson(variant).toStdString();
    EXPECT_TRUE(context->createdPaths().isEmpty());
}

} // namespace
