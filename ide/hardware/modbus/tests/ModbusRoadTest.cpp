// The road from the IDE's Modbus frames to the wire: the commands a user
// types are built, downloaded to the real QuorvantisSIM by "Start
// simulation" and run there against Modbus peers on 127.0.0.1 and on
// pseudo-terminal pairs.
#include "ModbusFixture.h"

#include <hardware/modbus/ModbusConfigOps.h>

#include <modbus/tests/ModbusPeers.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <online/link/PLCConnect.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/transfer/OnlineDialogs.h>
#include <project/tests/OnlineTestSupport.h>

#include <plcmodel/BuildMessage.h>
#include <frames/Framebase.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>

#include <app/StatusBarManager.h>

#include <QDir>
#include <QSignalSpy>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>

#include <modbus/modbus.h>

#include <functional>

#include <LoopbackPorts.h>
#include <PrintQt.h>

namespace {

bool isBit(const QString &name)
{
    return name.startsWith('M') || name.startsWith(QLatin1String("SM"));
}

// An open frame that watches registers and bits, as the variable monitor does.
class RegisterWatchFrame : public Framebase
{
public:
    RegisterWatchFrame(PLC_Project *plc, const QStringList &registers)
        : Framebase(plc)
    {
        for (const QString &name : registers) {
            auto var = std::make_shared<PLC_Var>(plc, name, isBit(name) ? PLC_TypeKind::Bool : PLC_TypeKind::Int);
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
            if (isBit(var->name()))
                out.append(b.isEmpty() ? -1 : int(quint8(b.at(0))));
            else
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

// Below the kernel's ephemeral range: the simulator listens on it only once the project is downloaded, and
// meanwhile no other program's listen on port 0 or outgoing connection is given it.
int freeTcpPort()
{
    return QuorvantisTest::portBelowEphemeralRange();
}

// Writes one word into the simulated PLC as the force dialog does: through the
// PLC's write signal, which reaches the link on the monitor's thread.
void forceWord(PLC_Project *plc, const QString &address, int value)
{
    auto var = std::make_shared<PLC_Var>(plc, address, PLC_TypeKind::Int);
    var->setAddress(address);
    var->setValueBytes(QByteArray(1, char(value & 0xff)) + QByteArray(1, char(value >> 8)));
    emit plc->modfiyVarsValue(QVariant(registerWriteRecord(var)), 1);
}

// A Modbus TCP server that answers every request 300 ms late, after a
// master with a 200 ms time-out has given up on it.
QByteArray lateRegisterReply(const QByteArray &request)
{
    QThread::msleep(300);
    if (request.size() < 12)
        return {};
    QByteArray reply = request.left(4);
    reply += QByteArray::fromHex("0005") + request.mid(6, 2) + QByteArray::fromHex("020007");
    return reply;
}

// The simulator opens a logical port ("com1") at the device its COM-port map
// names for the PLC; the map lives in the simulator's own settings folder.
void mapComPort(const QString &settingsDir, const QString &plc, const QString &logical, const QString &device)
{
    QSettings settings(settingsDir + QStringLiteral("/Quorvantis/VIRUvu.conf"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ComPortMap/") + plc);
    settings.setValue(logical, QFileInfo(device).canonicalFilePath().mid(int(strlen("/dev/"))));
    settings.endGroup();
    settings.sync();
}

// With Debian's libmodbus: connects to unit 1 of the TCP slave at the port and runs the exchange; -1 on failure.
int libmodbusExchange(int port, const std::function<bool(modbus_t *, uint16_t *)> &exchange)
{
    modbus_t *client = modbus_new_tcp("127.0.0.1", port);
    if (!client)
        return -1;
    modbus_set_slave(client, 1);
    modbus_set_response_timeout(client, 10, 0);
    uint16_t value = 0;
    const bool ok = modbus_connect(client) == 0 && exchange(client, &value);
    modbus_close(client);
    modbus_free(client);
    return ok ? value : -1;
}

// Sets coil `coil` of a TCP slave and reads its holding register 0.
int libmodbusSetCoilAndRead(int port, int coil)
{
    return libmodbusExchange(port, [coil](modbus_t *client, uint16_t *value) {
        return modbus_write_bit(client, coil, 1) == 1 && modbus_read_registers(client, 0, 1, value) == 1;
    });
}

// Holding register 0 of the TCP slave at the port; -1 when none answers.
int libmodbusReadRegister0(int port)
{
    return libmodbusExchange(port,
                             [](modbus_t *client, uint16_t *value) { return modbus_read_registers(client, 0, 1, value) == 1; });
}

QByteArray runPythonClient(const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{modbusTestScript("modbus_client.py")} + arguments);
    if (!python.waitForFinished(30000)) {
        python.kill();
        python.waitForFinished(3000);
    }
    return python.readAllStandardOutput().trimmed() + python.readAllStandardError().trimmed();
}

class ModbusRoad : public ModbusFixture
{
protected:
    // Main is a ladder editor, so that the test can write a program into it.
    void beforePlc() override { registerLadderEditor(); }
    // The assistant's write keeps its trigger variable in the user variable table.
    bool withVariableFrames() const override { return true; }

    // A TCP command to 127.0.0.1:port, or with a negative port a serial one on COM1.
    void typeCommand(ModebusCommamdTableView *table, int row, int port, int function, int reg, int quantity,
                     const QString &mapping)
    {
        using namespace ModbusColumn;
        if (port >= 0) {
            edit(table, row, Ip, QStringLiteral("127.0.0.1"));
            edit(table, row, Port, QString::number(port));
        } else {
            QComboBox *com = table->comboBox(row, ComPort);
            ASSERT_NE(com, nullptr);
            com->setCurrentIndex(com->findText(QStringLiteral("COM1")));
            ASSERT_GE(com->currentIndex(), 0);
        }
        edit(table, row, SlaveId, QStringLiteral("1"));
        choose(table, row, FunctionCode, function);
        edit(table, row, SlaveRegister, QString::number(reg));
        edit(table, row, Quantity, QString::number(quantity));
        edit(table, row, Mapping, mapping);
    }
};

} // namespace

TEST_F(ModbusRoad, TheSimulatedPlcRunsTheMastersAndSlavesTheIdeWrote)
{
    PythonModbusServer server;
    ASSERT_TRUE(server.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")}));
    ASSERT_EQ(server.command("set 1 101 102 103 104 105 106 107 108 109 110"), QByteArray("ok"));
    ScriptedTcpPeer lateServer(lateRegisterReply);
    ASSERT_GT(lateServer.port, 0);
    // COM1 leads to a Python RTU server, COM2 to the simulated ASCII slave's Python client.
    SocatPair com1, com2;
    ASSERT_TRUE(com1.start() && com2.start());
    PythonModbusServer rtuServer;
    ASSERT_TRUE(rtuServer.start({QStringLiteral("rtu"), com1.a, QStringLiteral("1")}));
    ASSERT_EQ(rtuServer.command("set 1 41 42 43 44"), QByteArray("ok"));
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    sim.simulator.errorLogPath = QDir(sim.simulator.temp.path()).filePath(QStringLiteral("simulator.log"));
    ASSERT_TRUE(sim.simulator.startAndWait());
    const auto simulatorLog = [&] {
        QFile file(sim.simulator.errorLogPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    // A PLC's serial master takes its serial line from its serial slave (the simulated firmware
    // opens only the master), so the ASCII slave is a second PLC's.
    PLC_Project *second = addPlc(*project, QStringLiteral("PLC_1"));
    mapComPort(sim.simulator.settings.path(), plc->name, QStringLiteral("com1"), com1.b);
    mapComPort(sim.simulator.settings.path(), second->name, QStringLiteral("com2"), com2.a);
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    ASSERT_TRUE(writeMoveToD0(second));

    // TCP master: row 1 reads ten holding registers into D100..D109, row 2 writes D200..D201 to
    // registers 20 and 21, row 3 asks the late server with a 200 ms time-out and its status in D300.
    ModbusConfig *tcpMaster = master(true);
    ModebusCommamdTableView *table = tcpMaster->commandTable();
    ASSERT_EQ(table->model()->rowCount(), 1);
    typeCommand(table, 0, server.port, 3, 1, 10, QStringLiteral("d100"));
    table->addRow();
    typeCommand(table, 1, server.port, 16, 20, 2, QStringLiteral("D200"));
    table->addRow();
    typeCommand(table, 2, lateServer.port, 3, 1, 1, QStringLiteral("D310"));
    edit(table, 2, ModbusColumn::Timeout, QStringLiteral("200"));
    edit(table, 2, ModbusColumn::Status, QStringLiteral("D300"));
    ASSERT_TRUE(table->invalidCells().isEmpty()) << table->invalidCells().join("\n").toStdString();
    // The assistant adds a row that writes D0 to register 30 while M10 is set.
    const AiFrameWriteResult written = ModbusConfigOps::writeMaster(
        project.get(), tcpMaster,
        QJsonDocument::fromJson(QStringLiteral(R"({"mode":"append","commands":[{"ip":"127.0.0.1","port":%1,
            "slave_id":1,"fun_code":6,"reg":30,"quantity":1,"variable":"ToReg30","mapping_address":"D0",
            "trigger_mode":"external","trigger_condition":"M10"}]})")
                                    .arg(server.port)
                                    .toUtf8())
            .object(),
        false);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    ASSERT_EQ(table->model()->rowCount(), 4);

    // Serial master on COM1: four registers of the RTU server into D400..D403.
    ModbusConfig *serialMaster = master(false);
    ModebusCommamdTableView *serialTable = serialMaster->commandTable();
    typeCommand(serialTable, 0, -1, 3, 1, 4, QStringLiteral("D400"));
    ASSERT_TRUE(serialTable->invalidCells().isEmpty()) << serialTable->invalidCells().join("\n").toStdString();

    ModbusSlaveConfig *tcpSlave = slave(true);
    const int slavePort = freeTcpPort();
    tcpSlave->spinBox_tcpport->setValue(slavePort);
    auto *serialSlave = static_cast<ModbusSlaveConfig *>(
        static_cast<ModbusManager *>(second->addModbus(false, true))->addSlave(false));
    serialSlave->comboBox_com->setCurrentText(QStringLiteral("COM2"));
    serialSlave->comboBox_mode->setCurrentIndex(1);  // ASCII
    ASSERT_EQ(serialSlave->comPortName(), QStringLiteral("COM2"));

    ASSERT_TRUE(project->saveProject());

    // The PLC node's "Download" walks every section to the PLC's simulated instance: each
    // Modbus frame's row shows OK.
    installOnlineDialogs();
    for (PLC_Project *each : {plc, second}) {
        const int port = SimProcessManager::instance()->acquireInstancePort(each->name, each->type);
        ASSERT_GT(port, 0) << simulatorLog();
        delete each->link;
        each->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), port);
    }
    {
        ASSERT_TRUE(plc->convert().isEmpty() && second->convert().isEmpty());
        // The PLC runs the downloaded sections at once; "Start simulation" below stops it again.
        DownloadDriver download(QMessageBox::Yes);
        plc->onPLCDown(false);
        second->onPLCDown(false);
        ASSERT_EQ(download.dialogs, 2);
        EXPECT_FALSE(download.timedOut) << download.report();
        // Each row's OK stands for its section as the PLC stored it.
        const struct
        {
            PLC_Project *plc;
            Framebase *frame;
            QByteArray sent;
            const char *section;
        } rows[] = {{plc, tcpMaster, tcpMaster->downloadBuffer(), "MTMASTER"},
                    {plc, serialMaster, serialMaster->downloadBuffer(), "MBMASTER"},
                    {plc, tcpSlave, tcpSlave->downloadBuffer(), "MTSLAVE"},
                    {second, serialSlave, serialSlave->downloadBuffer(), "MBSLAVE"}};
        for (const auto &row : rows) {
            EXPECT_EQ(download.status(row.plc->name, row.frame).toStdString(), "OK") << row.section << "\n"
                                                                                     << download.report();
            QByteArray stored;
            EXPECT_EQ(row.plc->link->uploadFile(QString::fromLatin1(row.section), stored, QByteArray(16, '\0')), 0)
                << row.section;
            EXPECT_FALSE(row.sent.isEmpty()) << row.section;
            EXPECT_EQ(stored, row.sent) << row.section;
        }
        EXPECT_EQ(download.status(plc->name, QStringLiteral("Program")).toStdString(), "OK") << download.report();
    }

    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    ASSERT_TRUE(plc->online);

    // In RUN the monitor reads the servers' registers from the mapped words.
    RegisterWatchFrame watch(plc, registerNames(100, 10) + registerNames(400, 4) + registerNames(300, 1));
    window.open = {&watch};
    EXPECT_TRUE(waitUntil([&] { return watch.values().mid(0, 10) == range(101, 10); }))
        << text(watch.values()) << "\n" << table->downloadSection().constData();
    EXPECT_TRUE(waitUntil([&] { return watch.values().mid(10, 4) == range(41, 4); }))
        << text(watch.values()) << "\n" << serialTable->downloadSection().constData();
    // Five polls that outlast the 200 ms the IDE wrote leave "timed out" in the status word.
    EXPECT_TRUE(waitUntil([&] { return watch.values().value(14) == 138; }))
        << text(watch.values()) << " late requests " << lateServer.requests.load();

    // Words the test writes into D200 and D201 reach the server's registers 20 and 21.
    forceWord(plc, QStringLiteral("D200"), 201);
    forceWord(plc, QStringLiteral("D201"), 202);
    EXPECT_TRUE(waitFor([&] { return server.registers(20, 2) == QList<int>({201, 202}); }, 20000))
        << text(server.registers(20, 2));
    // The assistant's row waits for M10. A libmodbus client sets coil 10 (M10) of the simulated
    // TCP slave and reads its holding register 0 (D0, 42 from Main); then D0 reaches register 30.
    EXPECT_EQ(server.registers(30, 1), QList<int>({0}));
    EXPECT_EQ(libmodbusSetCoilAndRead(slavePort, 10), 42);
    EXPECT_TRUE(waitFor([&] { return server.registers(30, 1) == QList<int>({42}); }, 20000))
        << text(server.registers(30, 1)) << "\n" << text(watch.values());
    // A Python client reads the same register.
    EXPECT_TRUE(runPythonClient({QString::number(slavePort), QStringLiteral("1")}).startsWith("read 42 "));

    // The second PLC's serial slave answers an ASCII client, so it took the mode the IDE wrote.
    ASSERT_TRUE(second->startVirUvuulation(&error))
        << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    const QByteArray ascii = runPythonClient({QStringLiteral("ascii"), com2.b, QStringLiteral("1")});
    EXPECT_TRUE(ascii.startsWith("read 42 ")) << ascii.constData();
    second->onPLCCloseConnest(false);
    plc->onPLCCloseConnest(false);
}

// Two PLCs with a Modbus TCP slave each, simulated together: the simulator serves one at a time, and the
// second start says whose slave takes over and whose stops, in the build output and the status bar.
TEST_F(ModbusRoad, TheSecondSimulatedTcpSlaveSaysItTakesOverTheFirst)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    ASSERT_TRUE(sim.simulator.startAndWait());
    PLC_Project *second = addPlc(*project, QStringLiteral("PLC_1"));
    StandInMainWindow window(project.get());
    const struct
    {
        PLC_Project *plc;
        int value;
        int port;
    } plcs[] = {{plc, 11, freeTcpPort()}, {second, 22, freeTcpPort()}};
    for (const auto &each : plcs) {
        ASSERT_TRUE(writeMoveToD0(each.plc, each.value));
        auto *tcpSlave = static_cast<ModbusSlaveConfig *>(
            static_cast<ModbusManager *>(each.plc->addModbus(false, true))->addSlave(true));
        tcpSlave->spinBox_tcpport->setValue(each.port);
    }
    ASSERT_TRUE(project->saveProject());

    QSignalSpy status(StatusBarManager::instance(), &StatusBarManager::statusBarMessageChanged);
    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    const QString takeOver = QStringLiteral("The simulator serves one Modbus TCP slave at a time: the MB TCP Slave "
                                            "of %1 (port %2) takes over, the MB TCP Slave of %3 (port %4) stops.");
    const struct
    {
        PLC_Project *plc;
        int served;  // the index of the PLC whose slave answers after the start
        QString said;
    } starts[] = {{plc, 0, QString()},
                  {second, 1, takeOver.arg(second->name).arg(plcs[1].port).arg(plc->name).arg(plcs[0].port)}};
    for (const auto &start : starts) {
        build.clear();
        status.clear();
        QString error;
        ASSERT_TRUE(start.plc->startVirUvuulation(&error))
            << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
        const int served = start.served;
        EXPECT_TRUE(waitUntil([&] { return libmodbusReadRegister0(plcs[served].port) == plcs[served].value; }))
            << start.plc->name.toStdString();
        if (served > 0) {
            EXPECT_EQ(libmodbusReadRegister0(plcs[0].port), -1);
        }
        EXPECT_EQ(build.filter(QStringLiteral("one Modbus TCP slave")),
                  start.said.isEmpty() ? QStringList() : QStringList(QStringLiteral("Warning:") + start.said))
            << build.join("\n").toStdString();
        QStringList shown;
        for (const QList<QVariant> &signal : status)
            shown << signal.value(0).toString();
        EXPECT_EQ(shown.filter(QStringLiteral("one Modbus TCP slave")),
                  start.said.isEmpty() ? QStringList() : QStringList(start.said));
    }
    second->onPLCCloseConnest(false);
    plc->onPLCCloseConnest(false);
}

