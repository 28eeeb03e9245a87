/*
 * Runs the ModbusConfigOps helpers on small tables of inputs and on real project and frame
 * objects. Path text is parsed into a leaf, the project creates that leaf, and a lookup then
 * reports in JSON what exists. Loosely typed JSON values are coerced to numbers, trigger modes and
 * addresses. Finally, cells written straight into a master's table model are read back as JSON, so
 * defaults, skipped rows and normalised values show up in one place.
 */
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include "ModbusFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QStandardItemModel>

using namespace ModbusColumn;

namespace {

class ModbusOps : public ModbusFixture
{
protected:
    // The path literals in the tests start with this name, so the two must change together.
    QString plcName() const override { return QStringLiteral("PLC_1"); }
    // Writes to the model under Qt::UserRole without opening a cell editor, so a test can store an
    // empty string or a bare mode number.
    static void set(ModebusCommamdTableView *table, int row, int column, const QVariant &value)
    {
        table->model()->setData(table->model()->index(row, column), value, Qt::UserRole);
    }
};

TEST_F(ModbusOps, LeafPaths)
{
    struct Case
    {
        const char *path;
        bool ok;
        const char *full;
        int kind;
    };
    // Blanks around a segment, letter case and empty segments are forgiven, and fullPath returns
    // the canonical spelling. A missing PLC name, an unknown leaf or an extra segment fails,
    // leaving the path empty and kind 0.
    const Case cases[] = {
        {" PLC_1 / mb tcp master ", true, "PLC_1/MB TCP Master", 1},
        {"PLC_1//MB COM Slave", true, "PLC_1/MB COM Slave", 4},
        {"PLC_1/MB COM Slave/x", false, "", 0},
        {"MB TCP Master", false, "", 0},
        {"PLC_1/MB Serial Master", false, "", 0},
    };
    for (const Case &c : cases) {
        const ModbusLeafPath leaf = ModbusConfigOps::parseLeafPath(QString::fromLatin1(c.path));
        EXPECT_EQ(leaf.ok, c.ok) << c.path;
        EXPECT_EQ(leaf.fullPath, QString::fromLatin1(c.full)) << c.path;
        EXPECT_EQ(leaf.kind, c.kind) << c.path;
    }
    for (const char *keyword : {"mb tcp", "MODBUS", "mbcom", "slave", "PLC_1/MB COM Master"})
        EXPECT_TRUE(ModbusConfigOps::isModbusQuery(QString::fromLatin1(keyword))) << keyword;
    for (const char *keyword : {"", "  ", "counter"})
        EXPECT_FALSE(ModbusConfigOps::isModbusQuery(QString::fromLatin1(keyword))) << keyword;
}

TEST_F(ModbusOps, LookupAndCreationByPath)
{
    AiCreateRequest request;
    request.path = QStringLiteral("PLC_1/mb tcp master");
    AiCreateResult first = project->createByPath(request);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.path, "PLC_1/MB TCP Master");
    // Repeating the request succeeds but reports existed instead of created, so callers can send
    // it twice.
    AiCreateResult second = project->createByPath(request);
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(second.existed);
    EXPECT_FALSE(second.created);
    ASSERT_NE(plc->modbusManager(true), nullptr);

    // Both TCP leaves match, whether or not they exist yet. Only the master was created above,
    // hence exists is true for the first and false for the second.
    const QJsonObject answer = QJsonDocument::fromJson(ModbusConfigOps::lookup(project.get(), "mb tcp").toUtf8()).object();
    EXPECT_EQ(answer["count"].toInt(), 2);
    const QJsonArray matches = answer["matches"].toArray();
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].toObject()["path"].toString(), "PLC_1/MB TCP Master");
    EXPECT_TRUE(matches[0].toObject()["exists"].toBool());
    EXPECT_EQ(matches[1].toObject()["path"].toString(), "PLC_1/MB TCP Slave");
    EXPECT_FALSE(matches[1].toObject()["exists"].toBool());
    const QJsonObject none = QJsonDocument::fromJson(ModbusConfigOps::lookup(project.get(), "qqq").toUtf8()).object();
    EXPECT_EQ(none["count"].toInt(), 0);
    EXPECT_EQ(none["hint"].toString(), ModbusConfigOps::pathHint());
}

TEST_F(ModbusOps, Coercions)
{
    struct IntCase
    {
        QJsonValue value;
        int expected;
        bool ok;
    };
    // Text must be a whole number after trimming, so "12a" yields the fallback -1. The number 2.5
    // is accepted but becomes 0, not 2.
    const IntCase ints[] = {{QJsonValue("12"), 12, true},   {QJsonValue(" 12 "), 12, true},
                            {QJsonValue("12a"), -1, false}, {QJsonValue(2.5), 0, true},
                            {QJsonValue(true), 1, true},    {QJsonValue(QJsonArray()), -1, false},
                            {QJsonValue(), -1, false}};
    for (const IntCase &c : ints) {
        bool ok = false;
        EXPECT_EQ(ModbusConfigOps::jsonToInt(c.value, &ok, -1), c.expected);
        EXPECT_EQ(ok, c.ok);
    }
    struct ModeCase
    {
        QJsonValue value;
        int expected;
        bool ok;
    };
    // Names match in any letter case and null means mode 0, while 7 is refused both as text and as
    // number.
    const ModeCase modes[] = {{QJsonValue("External_Rising"), 2, true}, {QJsonValue("7"), 0, false},
                              {QJsonValue(7), 7, false},                 {QJsonValue(QJsonValue::Null), 0, true},
                              {QJsonValue("stop"), 6, true},             {QJsonValue(QJsonObject()), 0, false}};
    for (const ModeCase &c : modes) {
        bool ok = false;
        const int mode = ModbusConfigOps::parseTriggerMode(c.value, &ok);
        // The value is wrapped in an array because a QJsonDocument holds only an array or an
        // object.
        EXPECT_EQ(ok, c.ok) << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
        // A refused value's result is left unchecked, so the expected number in those cases has no
        // effect.
        if (c.ok) {
            EXPECT_EQ(mode, c.expected);
        }
    }
    EXPECT_EQ(ModbusConfigOps::triggerModeName(9), "loop");
    // Of a range only the start is kept, without the percent sign and in capitals.
    EXPECT_EQ(ModbusConfigOps::normalizeAddress("%d10..d11"), "D10");
    EXPECT_EQ(ModbusConfigOps::normalizeAddress(" d5:d9 "), "D5");
}

TEST_F(ModbusOps, MasterAndSlaveReads)
{
    ModbusConfig tcp(plc, true);
    ModebusCommamdTableView *table = tcp.commandTable();
    EXPECT_EQ(ModbusConfigOps::countConfiguredCommands(&tcp), 1);  // a new row has an address and function 1
    set(table, 0, Ip, "");
    // Emptying the Ip cell is enough to make the fresh row count as unconfigured.
    EXPECT_EQ(ModbusConfigOps::countConfiguredCommands(&tcp), 0);
    EXPECT_TRUE(ModbusConfigOps::masterContent(&tcp)["commands"].toArray().isEmpty());

    table->addRow();
    table->addRow();
    set(table, 1, Ip, "");
    // The variable name has its own role on column 0, which set() cannot write.
    table->model()->setData(table->model()->index(0, 0), "Var1", ModbusRole::Variable);
    set(table, 0, Port, "");
    set(table, 0, Mapping, "%d10..d11");
    set(table, 0, TriggerMode, 9);
    const QJsonArray commands = ModbusConfigOps::masterContent(&tcp)["commands"].toArray();
    // Row 0 counts again although its Ip is still empty, because other cells were filled; row 1 is
    // left out.
    ASSERT_EQ(commands.size(), 2);
    const QJsonObject first = commands[0].toObject();
    EXPECT_EQ(first["slot"].toInt(), 1);
    // The emptied Port cell reads back as 502.
    EXPECT_EQ(first["port"].toInt(), 502);
    EXPECT_EQ(first["at"].toString(), "D10");
    EXPECT_EQ(first["trigger_mode"].toString(), "loop");
    EXPECT_EQ(first["variable"].toString(), "Var1");
    EXPECT_FALSE(first.contains("com_id"));
    // A slot is the table row plus one, so the skipped row leaves a gap: 1, then 3.
    EXPECT_EQ(commands[1].toObject()["slot"].toInt(), 3);
    EXPECT_EQ(ModbusConfigOps::masterContent(&tcp)["tab"].toString(), "ModbusTcp_var");

    ModbusConfig com(plc, false);
    const QJsonObject row = ModbusConfigOps::masterContent(&com)["commands"].toArray()[0].toObject();
    EXPECT_EQ(row["com_id"].toString(), "COM1");
    EXPECT_EQ(row["format"].toString(), "RTU");
    EXPECT_FALSE(row.contains("ip"));
    EXPECT_FALSE(row.contains("port"));

    ModbusSlaveConfig slave(plc, true);
    // Whole objects are compared, so a key added to or dropped from slaveContent fails here too.
    EXPECT_EQ(ModbusConfigOps::slaveContent(&slave),
              QJsonObject({{"port", 502}, {"transmission_mode", "RTU"}, {"comm_access", "Global access"},
                           {"connect_mode", "TCP"}, {"timeout_ms", 0}}));
}

} // namespace
