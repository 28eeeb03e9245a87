// The road from the IDE's Modbus frames to the wire: the commands a user
// types are built, downloaded to the real QuorvantisSIM by "Start
// simulation" and run there against Python Modbus peers on 127.0.0.1.
#include "ModbusFixture.h"

#include <modbus/tests/ModbusPeers.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <online/link/PLCConnect.h>
#include <project/tests/OnlineTestSupport.h>

#include <app/BuildMessage.h>
#include <frames/Framebase.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>

#include <QSpinBox>
#include <QTcpServer>

#include <PrintQt.h>

namespace {

// An open frame that watches registers, as the variable monitor does.
class WatchFrame : public Framebase
{
public:
    WatchFrame(PLC_Project *plc, const QStringList &registers)
        : Framebase(plc)
    {
        for (const QString &name : registers) {
            auto var = std::make_shared<PLC_Var>(plc, name, PLC_TypeKind::Int);
            var->setAddress(name);
            watched.append(var);
        }
    }
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override
    {
        for (const PLC_VAR_PTR &var : watched)
            vars.push_back(var);
    }
    QList<int> values() const
    {
        QList<int> out;
        for (const PLC_VAR_PTR &var : watched) {
            const QByteArray b = var->valueBytes();
            out.append(b.size() < 2 ? -1 : int(quint16(quint8(b.at(0)) | quint8(b.at(1)) << 8)));
        }
        return out;
    }
    QList<PLC_VAR_PTR> watched;
};

QStringList registerNames(int first, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("D%1").arg(first + i);
    return names;
}

std::string text(const QList<int> &values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(' ').toStdString();
}

QList<int> range(int first, int count)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values << first + i;
    return values;
}

int freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class ModbusRoad : public ModbusFixture
{
protected:
    // Main is a ladder editor, so that the test can write a program into it.
    void beforePlc() override { registerLadderEditor(); }

    void typeCommand(ModebusCommamdTableView *table, int row, int port, int function, int reg, int quantity,
                     const QString &mapping)
    {
        using namespace ModbusColumn;
        edit(table, row, Ip, QStringLiteral("127.0.0.1"));
        edit(table, row, Port, QString::number(port));
        edit(table, row, SlaveId, QStringLiteral("1"));
        choose(table, row, FunctionCode, function);
        edit(table, row, SlaveRegister, QString::number(reg));
        edit(table, row, Quantity, QString::number(quantity));
        edit(table, row, Mapping, mapping);
    }
};

} // namespace

TEST_F(ModbusRoad, TheSimulatedPlcRunsTheTcpMasterAndSlaveTheIdeWrote)
{
    PythonModbusServer server;
    ASSERT_TRUE(server.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")}));
    ASSERT_EQ(server.command("set 1 101 102 103 104 105 106 107 108 109 110"), QByteArray("ok"));
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));

    // Row 1 reads ten holding registers into D100..D109, row 2 writes D200..D201 to registers 20 and 21.
    ModbusConfig *tcpMaster = master(true);
    ModebusCommamdTableView *table = tcpMaster->commandTable();
    ASSERT_EQ(table->model()->rowCount(), 1);
    typeCommand(table, 0, server.port, 3, 1, 10, QStringLiteral("d100"));
    table->addRow();
    typeCommand(table, 1, server.port, 16, 20, 2, QStringLiteral("D200"));
    ASSERT_TRUE(table->invalidCells().isEmpty()) << table->invalidCells().join("\n").toStdString();
    ModbusSlaveConfig *tcpSlave = slave(true);
    const int slavePort = freeTcpPort();
    tcpSlave->spinBox_tcpport->setValue(slavePort);

    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    ASSERT_TRUE(plc->online);

    // In RUN the monitor reads the server's registers from the mapped words.
    WatchFrame watch(plc, registerNames(100, 10));
    window.open = {&watch};
    EXPECT_TRUE(waitUntil([&] { return watch.values() == range(101, 10); }))
        << text(watch.values()) << "\n" << table->downloadSection().constData();

    // Words the test writes into D200 and D201 reach the server's registers 20 and 21.
    for (int i = 0; i < 2; ++i) {
        auto var = std::make_shared<PLC_Var>(plc, QStringLiteral("D%1").arg(200 + i), PLC_TypeKind::Int);
        var->setAddress(var->name());
        var->setValueBytes(QByteArray(1, char(201 + i)) + QByteArray(1, '\0'));
        plc->activeLink->onModfiyvalues(QVariant(registerWriteRecord(var)), 1);
    }
    EXPECT_TRUE(waitFor([&] { return server.registers(20, 2) == QList<int>({201, 202}); }, 20000))
        << text(server.registers(20, 2));

    // A Python client reads holding register 0 of the simulated slave and gets D0, which Main sets to 42.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {modbusTestScript("modbus_client.py"), QString::number(slavePort), QStringLiteral("1")});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_TRUE(python.readAllStandardOutput().startsWith("read 42 ")) << python.readAllStandardError().constData();

    plc->onPLCCloseConnest(false);
}
