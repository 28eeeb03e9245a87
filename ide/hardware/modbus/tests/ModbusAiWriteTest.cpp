/*
 * Exercises the JSON write, read and delete operations on Modbus masters and slaves, using real
 * frames on a real PLC project. A test makes frames through the fixture, sends JSON content to
 * ModbusConfigOps or to the frame itself, and checks the result record. It then looks at the
 * effect from several sides: the content read back, the PLC's register reservations from
 * bindings(), and the variable rows from tabRows(). Refused writes are held to leaving these as
 * they were, and deletions to releasing what the deleted part held.
 */
#include <frames/AiFrameRecords.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <plcmodel/PLC_DataType.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <project/PLC_Project.h>
#include <variables/frames/Var_formForm.h>
#include "ModbusFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSpinBox>
#include <QStandardItemModel>

using namespace ModbusColumn;

namespace {

// Parses a literal into an object. Text that does not parse, or whose top level is not an object,
// gives an empty object without any error, so a typo in a literal shows up as a missing-field
// result and not as a parse failure.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

class ModbusAi : public ModbusFixture
{
protected:
    // Makes the fixture install the variable frames before the PLC is added. tabRows() depends on
    // it, because it looks up the PLC's "User variable" frame and reads the rows from there.
    bool withVariableFrames() const override { return true; }

    // name:type@at of every row of the tab.
    QStringList tabRows(const QString &tab) const
    {
        auto *form = qobject_cast<Var_formForm *>(plc->findSimpleFrame("User variable"));
        QStringList rows;
        for (const QJsonValue &value : form->exportTabVarManifest(tab)) {
            const QJsonObject row = value.toObject();
            rows << row["name"].toString() + ":" + row["type"].toString() + "@" + row["at"].toString();
        }
        return rows;
    }

    // Checks the whole shape of a refusal, with the exact message and hint. The checks are
    // non-fatal, so one wrong case does not stop the ones after it, and the label tells which case
    // failed.
    static void expectFailure(const AiFrameWriteResult &result, const char *code, const QString &message,
                              const QString &hint, const std::string &label)
    {
        EXPECT_FALSE(result.ok) << label;
        // A refusal reports -1 units, which keeps it apart from a count of zero.
        EXPECT_EQ(result.writtenUnits, -1) << label;
        EXPECT_EQ(result.errorCode, QString::fromLatin1(code)) << label;
        EXPECT_EQ(result.message, message) << label;
        EXPECT_EQ(result.hint, hint) << label;
    }
};

// Hint expected when a master command lacks a required field. A missing trigger_condition is the
// exception and has its own hint.
const QString kRequired = "See modbus-tools-plan: Master command required fields";
const QString kConflict = "Modbus RTU master and slave cannot share the same serial port";

// Validation has to finish before anything is applied: after a refused write the table content,
// the tab name and the reservations must be what they were.
TEST_F(ModbusAi, MasterWriteChecksChangeNothing)
{
    ModbusConfig *tcp = master(true);
    const QJsonObject before = ModbusConfigOps::masterContent(tcp);
    // A complete, acceptable command. The cases below vary it in a few fields, so a refusal can be
    // put down to that variation.
    const QJsonObject base = json(R"({"ip":"10.0.0.2","slave_id":1,"fun_code":3,"reg":0,"quantity":10,"variable":"V1"})");
    // Builds content with one command: base, then the changes, then the removals. An inserted key
    // replaces the one in base, so with({{"quantity", 0}}) is base with quantity 0, and with({},
    // {"ip"}) is base without ip. The tab "Other" is there so that a refused write which still
    // took over the tab name would be noticed.
    auto with = [&base](const QJsonObject &change, const QStringList &drop = {}) {
        QJsonObject command = base;
        for (auto it = change.begin(); it != change.end(); ++it)
            command.insert(it.key(), it.value());
        for (const QString &key : drop)
            command.remove(key);
        return QJsonObject{{"tab", "Other"}, {"commands", QJsonArray{command}}};
    };
    // 65 commands, one more than the 64 rows the table may hold.
    QJsonArray many;
    for (int i = 0; i < 65; ++i)
        many.append(base);
    struct Case
    {
        QJsonObject content;
        const char *code;
        QString message;
        QString hint;
    };
    // Some rows also pin the order and manner of the checks. "merge" comes with an empty command
    // list, yet the mode is what gets reported. An object in place of the commands array counts as
    // a missing field. Positions in messages count from 0, so the second element is commands[1].
    // In the last row v1 clashes with the variable V1, which shows that names are compared without
    // regard to case.
    const Case cases[] = {
        {QJsonObject{{"at", "D1"}, {"commands", QJsonArray{base}}}, "forbidden_param", "Forbidden field \"at\" in content",
         "Map addresses belong in commands[]; use optional at or mapping_address per command"},
        {json(R"({"mode":"merge","commands":[]})"), "invalid_param", "mode must be \"replace\" or \"append\"", ""},
        {json(R"({"commands":{}})"), "missing_required_params", "Missing required field \"commands\"", kRequired},
        {json(R"({"commands":[]})"), "empty_commands_not_allowed",
         "commands must not be empty; Write cannot clear the command table",
         "To remove a command row, use Delete with slot. To remove the whole Modbus frame, Delete the path without "
         "slot."},
        {QJsonObject{{"tab", " "}, {"commands", QJsonArray{base}}}, "invalid_param", "tab must not be empty", ""},
        {QJsonObject{{"commands", many}}, "commands_limit_exceeded", "Command table exceeds 64 rows", ""},
        {QJsonObject{{"commands", QJsonArray{base, 1}}}, "invalid_param", "commands[1] must be an object", ""},
        {with({{"slot", 1}}), "forbidden_param", "commands[0]: forbidden field \"slot\"", ""},
        {with({{"mapping_address", "D100"}, {"at", "%d101"}}), "invalid_param",
         "commands[0]: at, map, and mapping_address must refer to the same base address", ""},
        {with({{"com_id", "COM1"}}), "forbidden_param", "commands[0]: TCP Master must not include \"com_id\"", ""},
        {with({}, {"ip"}), "missing_required_params", "commands[0]: missing required field \"ip\"", kRequired},
        {with({{"variable", " "}}), "missing_required_params", "commands[0]: missing required field \"variable\"",
         kRequired},
        {with({{"variable", QJsonArray{"a"}}}), "invalid_param",
         "commands[0]: variable must be a single string, not an array", ""},
        {with({{"fun_code", 7}}), "invalid_param", "commands[0]: fun_code must be one of 1,2,3,4,5,6,15,16", ""},
        {with({{"quantity", 0}}), "invalid_param", "commands[0]: quantity must be > 0", ""},
        {with({{"fun_code", 5}, {"quantity", 2}}), "invalid_param", "commands[0]: quantity must be 1 for fun_code 5/6",
         ""},
        {with({{"reg", "x"}}), "invalid_param", "commands[0]: reg must be an integer (number or decimal string)", ""},
        {with({{"slave_id", -1}}), "invalid_param", "commands[0]: slave_id must be 0..99999 for TCP", ""},
        {with({{"port", 70000}}), "invalid_param", "commands[0]: port must be 1..65535", ""},
        {with({{"timeout_ms", -5}}), "invalid_param", "commands[0]: timeout_ms must be an integer >= 0", ""},
        {with({{"trigger_mode", "sometimes"}}), "invalid_param", "commands[0]: invalid trigger_mode", ""},
        {with({{"trigger_mode", "external"}}), "missing_required_params",
         "commands[0]: trigger_condition is required when trigger_mode is not loop",
         "For external/change/start/stop triggers, provide a BOOL address or variable"},
        {with({{"trigger_mode", 1}, {"trigger_condition", "M10"}, {"trigger_variable", "v1"}}), "invalid_param",
         "commands[0]: trigger_variable must differ from variable and status_variable", ""},
    };
    for (const Case &c : cases) {
        // Cut to 120 characters, because the content with 65 commands would otherwise flood the
        // failure output.
        const std::string label = QJsonDocument(c.content).toJson(QJsonDocument::Compact).left(120).toStdString();
        expectFailure(ModbusConfigOps::writeMaster(nullptr, tcp, c.content, false), c.code, c.message, c.hint, label);
        // Compared after each case and not once at the end, so the first case that changes
        // something is reported under its own label.
        EXPECT_EQ(ModbusConfigOps::masterContent(tcp), before) << label;
        EXPECT_EQ(tcp->varTabName(), "ModbusTcp_var") << label;
    }
    // The master had reserved nothing before, so an empty list shows that no refused write left a
    // reservation behind.
    EXPECT_TRUE(bindings().isEmpty());

    ModbusConfig *com = master(false);
    // Puts a slave on COM2, the port the serial command below uses. Without it the last check of
    // this test would have no conflict to find.
    slave(false)->comboBox_com->setCurrentText("COM2");
    const QJsonObject serial = json(R"({"com_id":"com2","slave_id":1,"fun_code":3,"reg":0,"quantity":1,"variable":"V"})");
    // Replaces or adds a single key of the valid serial command; the content names no tab and no
    // mode.
    auto serialWith = [&serial](const char *key, const QJsonValue &value) {
        QJsonObject command = serial;
        command.insert(QLatin1String(key), value);
        return QJsonObject{{"commands", QJsonArray{command}}};
    };
    expectFailure(ModbusConfigOps::writeMaster(nullptr, com, serialWith("ip", "1.2.3.4"), false), "invalid_param",
                  "commands[0]: COM Master must not include \"ip\"", "", "ip");
    // The expected hint comes from serialPortHint() itself, so this line only proves that the hint
    // is passed on. The check after it pins the text, with COM1 and COM2 as the project's ports.
    expectFailure(ModbusConfigOps::writeMaster(nullptr, com, serialWith("com_id", "COM9"), false), "invalid_param",
                  "commands[0]: com_id \"COM9\" is not a project serial port", ModbusConfigOps::serialPortHint(plc),
                  "COM9");
    EXPECT_TRUE(ModbusConfigOps::serialPortHint(plc).contains("Available: COM1, COM2"))
        << ModbusConfigOps::serialPortHint(plc).toStdString();
    // The command says "com2" and the slave has "COM2": ports are matched without regard to case,
    // while the message repeats the text as it was given. The port conflict is what gets reported
    // here, and nothing about slave_id 0.
    expectFailure(ModbusConfigOps::writeMaster(nullptr, com, serialWith("slave_id", 0), false), "com_port_conflict",
                  "com2 is used by both MB COM Master and MB COM Slave", kConflict, "conflict");
}

TEST_F(ModbusAi, MasterWriteAllocatesBindsAndWritesTheTab)
{
    ModbusConfig *tcp = master(true);
    // Mixes the accepted spellings on purpose: port and slave_id as decimal strings, a boolean as
    // "TRUE", and trigger_mode once as a name and once as a number. The conditions "m10" and "M10"
    // are the same address, so both commands must end up with one trigger variable.
    const QJsonObject content = json(R"({"commands":[
        {"ip":"10.0.0.2","slave_id":1,"fun_code":3,"reg":0,"quantity":10,"variable":"Level1","status_variable":"Stat1",
         "trigger_mode":"external","trigger_condition":"m10"},
        {"ip":"10.0.0.3","port":"1502","slave_id":"5","fun_code":2,"reg":4,"quantity":1,"variable":"Level2",
         "status_variable":"Stat2","trigger_mode":1,"trigger_condition":"M10","swap_bytes":"TRUE"}]})");
    const AiFrameWriteResult result = ModbusConfigOps::writeMaster(nullptr, tcp, content, true);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.writtenUnits, 2);
    EXPECT_TRUE(result.data["created"].toBool());
    EXPECT_EQ(result.data["tab"].toString(), "ModbusTcp_var");
    EXPECT_EQ(result.data["mode"].toString(), "replace");
    // Five entries: two variables, two status variables and the one trigger that both commands
    // share.
    EXPECT_EQ(result.data["user_var_manifest"].toArray().size(), 5);

    // No mapping address was given, so registers are handed out from the PLC's start values. If
    // mapDStart were 500, the first command with quantity 10 would get D500..D509 and the second
    // D510; the status bits take the first two M addresses. M10 is missing from the reservations
    // because a trigger condition is only referred to, not reserved.
    const QString d = QString::number(plc->mapDStart), m = QString::number(plc->mapMStart);
    EXPECT_EQ(bindings(), QStringList({"modbus_tcp_master/0/map=D" + d + "..D" + QString::number(plc->mapDStart + 9),
                                       "modbus_tcp_master/0/status=M" + m,
                                       "modbus_tcp_master/1/map=D" + QString::number(plc->mapDStart + 10),
                                       "modbus_tcp_master/1/status=M" + QString::number(plc->mapMStart + 1)}));
    // The trigger row comes before the variable of the first command that uses it, and the second
    // command adds no other. Quantity 1 gives a plain WORD, a larger one an array: quantity 10
    // becomes ARRAY[0..9].
    EXPECT_EQ(tabRows("ModbusTcp_var"),
              QStringList({"MB_TRIG_M10:BOOL@M10", "Level1:ARRAY[0..9] OF WORD@D" + d, "Stat1:BOOL@M" + m,
                           "Level2:WORD@D" + QString::number(plc->mapDStart + 10),
                           "Stat2:BOOL@M" + QString::number(plc->mapMStart + 1)}));
    auto *form = qobject_cast<Var_formForm *>(plc->findSimpleFrame("User variable"));
    // The shared trigger row keeps the description of the first command, "external", although the
    // second command uses it with another mode.
    EXPECT_EQ(form->exportTabVarManifest("ModbusTcp_var")[0].toObject()["comment"].toString(),
              "Modbus trigger (MB TCP Master, external at M10)");

    const QJsonArray commands = ModbusConfigOps::masterContent(tcp)["commands"].toArray();
    ASSERT_EQ(commands.size(), 2);
    // Reading back gives normalised values: the strings "1502" and "5" have become numbers, and
    // the timeout that was left out reads as 1000.
    const QJsonObject second = commands[1].toObject();
    EXPECT_EQ(second["port"].toInt(), 1502);
    EXPECT_EQ(second["slave_id"].toInt(), 5);
    EXPECT_EQ(second["timeout_ms"].toInt(), 1000);
    EXPECT_EQ(second["trigger_variable"].toString(), "MB_TRIG_M10");
    EXPECT_EQ(second["trigger_condition"].toString(), "M10");
    EXPECT_TRUE(second["swap_bytes"].toBool());
    ModebusCommamdTableView *table = tcp->commandTable();
    // The cell holds the trigger as a variable reference with a leading "$", while the content
    // splits it into the variable's name and its address M10.
    EXPECT_EQ(table->cellRawValue(1, TriggerCondition).toString(), "$MB_TRIG_M10");
    // The cell's editor and the model must agree, so that a write is also visible to someone
    // looking at the table.
    EXPECT_EQ(table->lineEdit(0, Mapping)->text(), table->cellRawValue(0, Mapping).toString());

    // Replace keeps what is bound again and drops the rest from the tab.
    const AiFrameWriteResult again = ModbusConfigOps::writeMaster(
        nullptr, tcp,
        json(R"({"commands":[{"ip":"10.0.0.2","slave_id":1,"fun_code":3,"reg":0,"quantity":2,"variable":"v1"}]})"),
        false);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    // The new command gets the first D register again, which Level1 held until this write, so the
    // old reservations do not stand in its way. With quantity 2 the array runs from 0 to 1, and
    // the trigger and status rows are gone.
    EXPECT_EQ(tabRows("ModbusTcp_var"), QStringList({"v1:ARRAY[0..1] OF WORD@D" + d}));
    EXPECT_EQ(again.data["user_var_tab_entry"].toObject()["updated_by_tool"].toString(), "Write");
    EXPECT_EQ(bindings(), QStringList({"modbus_tcp_master/0/map=D" + d + "..D" + QString::number(plc->mapDStart + 1)}));

    // Append removes trailing empty rows first and keeps the configured ones.
    table->addRow();
    // Blanks the Ip of the added row so that it counts as empty and may be removed by the append.
    table->model()->setData(table->model()->index(1, Ip), QString(), Qt::UserRole);
    // The mode is given as " Append ", so surrounding spaces and capitals must not matter.
    const AiFrameWriteResult appended = ModbusConfigOps::writeMaster(
        nullptr, tcp,
        json(R"({"mode":" Append ","tab":"Mine","commands":[{"ip":"1.1.1.1","slave_id":1,"fun_code":6,"reg":0,
                 "quantity":1,"variable":"W","mapping_address":"D900"}]})"),
        false);
    ASSERT_TRUE(appended.ok) << appended.message.toStdString();
    // The configured command plus the appended one make two rows; three would mean that the empty
    // row had stayed in between.
    EXPECT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->cellRawValue(1, Mapping).toString(), "D900");
    // Naming a tab moves the frame to it, and the appended variable is entered there.
    EXPECT_EQ(tcp->varTabName(), "Mine");
    EXPECT_EQ(tabRows("Mine"), QStringList({"W:WORD@D900"}));
}

// Covers a failure that only shows while the commands are being applied, after the field checks
// have passed. The write then has to be undone as a whole.
TEST_F(ModbusAi, FailedApplyPutsTheTableBack)
{
    ModbusConfig *tcp = master(true);
    // Gives the frame a command, a reservation at D50 and a tab row, so there is an earlier state
    // to restore and not just an empty table.
    ASSERT_TRUE(ModbusConfigOps::writeMaster(
                    nullptr, tcp,
                    json(R"({"commands":[{"ip":"10.0.0.2","slave_id":1,"fun_code":3,"reg":0,"quantity":1,
                             "variable":"Old","mapping_address":"D50"}]})"),
                    false)
                    .ok);
    FieldbusMapReply reply;
    // Another consumer takes D100. The return value and reply.ok are checked separately, because
    // both must hold for the register to be really occupied.
    ASSERT_TRUE(plc->mapService()->bindForType("other", "0", "x", PLC_DataType::fromTableText("WORD"), "D100", reply));
    ASSERT_TRUE(reply.ok) << reply.message.toStdString();
    const QJsonObject before = ModbusConfigOps::masterContent(tcp);
    const QStringList bound = bindings();
    const QStringList rows = tabRows("ModbusTcp_var");

    // Command A could be bound on its own; B asks for the occupied D100. The undo therefore has to
    // cover the first command, the released D50 and the tab name "New".
    const AiFrameWriteResult result = ModbusConfigOps::writeMaster(
        nullptr, tcp,
        json(R"({"tab":"New","commands":[
            {"ip":"10.0.0.2","slave_id":1,"fun_code":3,"reg":0,"quantity":1,"variable":"A"},
            {"ip":"10.0.0.2","slave_id":1,"fun_code":3,"reg":0,"quantity":1,"variable":"B","at":"D100"}]})"),
        false);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, "map_validate_failed");
    EXPECT_TRUE(result.message.startsWith("commands[1]: ")) << result.message.toStdString();
    EXPECT_EQ(result.hint, "Check address span matches quantity/fun_code and is not already bound");
    EXPECT_EQ(ModbusConfigOps::masterContent(tcp), before);
    EXPECT_EQ(tcp->varTabName(), "ModbusTcp_var");
    // The list still holds both the D50 of the old command and the D100 of the other consumer, so
    // undoing must not touch reservations of others.
    EXPECT_EQ(bindings(), bound);
    EXPECT_EQ(tabRows("ModbusTcp_var"), rows);
}

// Reservations are keyed by row number, so deleting a row in the middle means re-keying those of
// the rows below it.
TEST_F(ModbusAi, DeletingACommandMovesTheBindingsUp)
{
    ModbusConfig *tcp = master(true);
    ASSERT_TRUE(ModbusConfigOps::writeMaster(nullptr, tcp, json(R"({"commands":[
        {"ip":"1.1.1.1","slave_id":1,"fun_code":3,"reg":0,"quantity":1,"variable":"A","mapping_address":"D100"},
        {"ip":"1.1.1.1","slave_id":1,"fun_code":3,"reg":0,"quantity":1,"variable":"B","mapping_address":"D200",
         "trigger_mode":"change","trigger_condition":"M10"},
        {"ip":"1.1.1.1","slave_id":1,"fun_code":3,"reg":0,"quantity":2,"variable":"C","mapping_address":"D300",
         "status_variable":"CS","trigger_mode":"change","trigger_condition":"M10"}]})"),
                                             false)
                    .ok);
    // Slots count from 1, so slot 2 is command B at row 1. Its trigger MB_TRIG_M10 is not among
    // the removed variables, since C still uses it.
    const QJsonObject answer = ModbusConfigOps::deleteCommand(project.get(), tcp, 2);
    EXPECT_EQ(answer, QJsonObject({{"ok", true}, {"path", "PLC_0/MB TCP Master"}, {"deleted_slot", 2},
                                   {"removed_variables", QJsonArray{"B"}}}));
    const QString m = QString::number(plc->mapMStart);
    // C has moved from row 2 to row 1: the instance in its keys changes, but its addresses
    // D300..D301 and its status bit stay the same.
    EXPECT_EQ(bindings(), QStringList({"modbus_tcp_master/0/map=D100", "modbus_tcp_master/1/map=D300..D301",
                                       "modbus_tcp_master/1/status=M" + m}));
    EXPECT_EQ(tabRows("ModbusTcp_var"),
              QStringList({"A:WORD@D100", "MB_TRIG_M10:BOOL@M10", "C:ARRAY[0..1] OF WORD@D300", "CS:BOOL@M" + m}));
    // The slot in the content is renumbered as well: C was slot 3 and is now slot 2.
    EXPECT_EQ(ModbusConfigOps::masterContent(tcp)["commands"].toArray()[1].toObject()["slot"].toInt(), 2);

    // Only two commands are left, so slot 5 is answered with an error and the deletions after it
    // still find A and C.
    EXPECT_EQ(ModbusConfigOps::deleteCommand(project.get(), tcp, 5)["error"].toString(), "slot_not_found");
    // After A is gone C becomes slot 1, which is why the same slot is deleted twice. The second
    // time the trigger goes too, because no command uses it any more.
    EXPECT_EQ(ModbusConfigOps::deleteCommand(project.get(), tcp, 1)["removed_variables"].toArray(), QJsonArray{"A"});
    EXPECT_EQ(ModbusConfigOps::deleteCommand(project.get(), tcp, 1)["removed_variables"].toArray(),
              QJsonArray({"C", "CS", "MB_TRIG_M10"}));
    EXPECT_EQ(tcp->commandTable()->model()->rowCount(), 1) << "the last deletion leaves one empty row";
    EXPECT_TRUE(bindings().isEmpty());
    EXPECT_TRUE(tabRows("ModbusTcp_var").isEmpty());
}

TEST_F(ModbusAi, SlaveWritesAndTheFrameSlots)
{
    ModbusSlaveConfig *tcp = slave(true);
    struct Case
    {
        const char *content;
        const char *code;
        const char *message;
        int port;
        int timeout;
    };
    // The rows run in order on one frame and must not be rearranged: port and timeout are what the
    // fields hold after the step. A refused write repeats the values of the row before. An
    // accepted write puts fields it does not name back to their defaults, so {"timeout_ms":"100"}
    // turns port 1502 into 502. An explicit null is refused and not taken as left out, and true
    // counts as 1.
    const Case cases[] = {
        {R"({})", "", "", 502, 0},
        {R"({"port":"1502","timeout_ms":5000})", "", "", 1502, 5000},
        {R"({"timeout_ms":5001})", "invalid_param", "timeout_ms must be 0..5000", 1502, 5000},
        {R"({"port":null})", "invalid_param", "port must be 1..65535", 1502, 5000},
        {R"({"timeout_ms":"100"})", "", "", 502, 100},
        {R"({"timeout_ms":true})", "", "", 502, 1},
        // Nothing is applied before every item text matched.
        {R"({"port":7000,"transmission_mode":"rtu"})", "invalid_param", "Invalid transmission_mode: rtu", 502, 1},
        {R"({"commands":[]})", "forbidden_param", "Forbidden field \"commands\" for Slave Write", 502, 1},
    };
    for (const Case &c : cases) {
        const AiFrameWriteResult result = ModbusConfigOps::writeSlave(nullptr, tcp, json(c.content), false);
        // An empty code marks a case that must succeed.
        EXPECT_EQ(result.ok, *c.code == 0) << c.content;
        EXPECT_EQ(result.errorCode, QString::fromLatin1(c.code)) << c.content;
        EXPECT_EQ(result.message, QString::fromLatin1(c.message)) << c.content;
        EXPECT_EQ(tcp->spinBox_tcpport->value(), c.port) << c.content;
        EXPECT_EQ(tcp->spinBox_Tcptimerout->value(), c.timeout) << c.content;
    }
    // The state left by the last accepted row: default port 502 and the timeout 1 that came from
    // true. The two refused rows after it added nothing.
    EXPECT_EQ(tcp->settingsJson(), QJsonObject({{"port", 502}, {"transmission_mode", "RTU"},
                                                {"comm_access", "Global access"}, {"connect_mode", "TCP"},
                                                {"timeout_ms", 1}}));

    ModbusSlaveConfig *com = slave(false);
    ModbusConfig *comMaster = master(false);
    // Puts the COM master's only row on COM1, which makes the "com1" case below a conflict.
    comMaster->commandTable()->model()->setData(comMaster->commandTable()->model()->index(0, ComPort), "COM1",
                                                Qt::UserRole);
    // 0 and 248 lie just outside the range 1 to 247. Unlike the TCP slave, the serial one has no
    // defaults to fall back on for port and slave_id. The last row is the one that is accepted,
    // and the three checks after the loop show that it was applied.
    const std::pair<const char *, const char *> serial[] = {
        {R"({"port":"COM2","slave_id":0})", "slave_id must be 1..247 for COM Slave"},
        {R"({"port":"COM2","slave_id":248})", "slave_id must be 1..247 for COM Slave"},
        {R"({"port":"COM2"})", "Missing required field \"slave_id\""},
        {R"({"slave_id":1})", "Missing required field \"port\""},
        {R"({"port":"com1","slave_id":1})", "com1 is used by both MB COM Master and MB COM Slave"},
        {R"({"port":"COM2","slave_id":"7","transmission_mode":"ASCII"})", ""},
    };
    for (const auto &c : serial) {
        const AiFrameWriteResult result = ModbusConfigOps::writeSlave(nullptr, com, json(c.first), false);
        EXPECT_EQ(result.message, QString::fromLatin1(c.second)) << c.first;
    }
    EXPECT_EQ(com->comPortName(), "COM2");
    EXPECT_EQ(com->spinBox_ID->value(), 7);
    EXPECT_EQ(com->comboBox_mode->currentText(), "ASCII");

    // The frames' slots: JSON objects only, and a read envelope written back writes its content.
    for (Framebase *frame : {static_cast<Framebase *>(tcp), static_cast<Framebase *>(comMaster)})
        for (const char *text : {"[1]", "not json"}) {
            // Called through the base class, as a caller that knows only frames would do. "[1]" is
            // valid JSON but not an object and "not json" does not parse; both get the same
            // refusal.
            const AiFrameWriteResult result = frame->aiWriteContent(QString::fromLatin1(text), AiFrameContext());
            EXPECT_EQ(result.errorCode, "invalid_param") << text;
            EXPECT_EQ(result.message, "content must be a JSON object") << text;
            EXPECT_EQ(result.hint, ModbusConfigOps::pathHint()) << text;
        }
    tcp->spinBox_tcpport->setValue(1600);
    const AiFrameReadResult read = tcp->aiReadContent(0, 0, AiFrameContext());
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.contentKind, "json");
    // Moves the port away from 1600 first, so only a real write of the content read before can
    // bring it back.
    tcp->spinBox_tcpport->setValue(502);
    EXPECT_TRUE(tcp->aiWriteContent(read.content, AiFrameContext()).ok);
    EXPECT_EQ(tcp->spinBox_tcpport->value(), 1600);
    EXPECT_TRUE(tcp->aiCapabilities().canDelete);
    EXPECT_FALSE(tcp->aiCapabilities().canPatch);

    const AiFrameReadResult masterRead = comMaster->aiReadContent(0, 0, AiFrameContext());
    EXPECT_EQ(masterRead.totalLines, 1);
    EXPECT_TRUE(masterRead.content.contains("\"hints\"")) << masterRead.content.toStdString();
}

// Row 0 of each master holds its own registers: rewriting one master leaves the other's.
TEST_F(ModbusAi, WritesOfOneMasterKeepTheOtherMastersReservations)
{
    ModbusConfig *tcp = master(true);
    ModbusConfig *com = master(false);
    ASSERT_TRUE(ModbusConfigOps::writeMaster(nullptr, tcp, json(R"({"commands":[{"ip":"1.1.1.1","slave_id":1,
        "fun_code":3,"reg":0,"quantity":1,"variable":"T","mapping_address":"D100"}]})"),
                                             false)
                    .ok);
    // Writes a single COM command at the given address. The content names no mode and thus
    // replaces the table, so a successful call gives up the address of the call before it.
    const auto writeCom = [&](const char *address) {
        return ModbusConfigOps::writeMaster(
            nullptr, com,
            json(QStringLiteral(R"({"commands":[{"com_id":"COM1","slave_id":1,"fun_code":3,"reg":0,"quantity":1,)"
                                R"("variable":"Q","mapping_address":"%1"}]})")
                     .arg(QLatin1String(address))
                     .toUtf8()
                     .constData()),
            false);
    };
    ASSERT_TRUE(writeCom("D200").ok);
    // bindings() sorts its list, so the COM master comes first although it was written second.
    EXPECT_EQ(bindings(), QStringList({"modbus_com_master/0/map=D200", "modbus_tcp_master/0/map=D100"}));
    // D100 belongs to the TCP master. The refused write must also leave the COM master its own
    // D200, which it would have given up on success.
    EXPECT_EQ(writeCom("D100").errorCode, "map_validate_failed");
    EXPECT_EQ(bindings(), QStringList({"modbus_com_master/0/map=D200", "modbus_tcp_master/0/map=D100"}));
    ASSERT_TRUE(writeCom("D300").ok);
    EXPECT_EQ(bindings(), QStringList({"modbus_com_master/0/map=D300", "modbus_tcp_master/0/map=D100"}));
    EXPECT_EQ(ModbusConfigOps::deleteCommand(project.get(), com, 1)["ok"].toBool(), true);
    // Both masters use row 0, so the reservation that remains shows that deletion goes by the kind
    // of master as well as by the row.
    EXPECT_EQ(bindings(), QStringList({"modbus_tcp_master/0/map=D100"}));
}

TEST_F(ModbusAi, DeletingFramesRemovesTheEmptyManager)
{
    ModbusConfig *tcp = master(true);
    ModbusConfig *com = master(false);
    ASSERT_TRUE(ModbusConfigOps::writeMaster(nullptr, com, json(R"({"commands":[{"com_id":"COM1","slave_id":1,
        "fun_code":3,"reg":0,"quantity":1,"variable":"Q","mapping_address":"D10"}]})"),
                                             false)
                    .ok);
    AiFrameDeleteResult deleted = com->aiDeleteFrame(project.get());
    EXPECT_TRUE(deleted.ok && deleted.deleted) << deleted.errorMessage.toStdString();
    // Objects handed to deleteLater() are destroyed only when their deferred-delete event is
    // delivered. No event loop runs here, so those events are sent by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bindings().isEmpty());
    EXPECT_TRUE(tabRows("ModbusMB_Var").isEmpty());
    // The master branch stays as long as the TCP master is in it; deleting that last frame removes
    // the manager as well.
    EXPECT_NE(plc->modbusManager(true), nullptr);
    EXPECT_TRUE(ModbusConfigOps::deleteFrame(project.get(), tcp).ok);
    EXPECT_EQ(plc->modbusManager(true), nullptr);
    // Null arguments must give an ordinary error result.
    EXPECT_EQ(ModbusConfigOps::deleteFrame(nullptr, nullptr).errorCode, "frame_not_found");
}

} // namespace
