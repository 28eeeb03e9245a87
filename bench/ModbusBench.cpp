// The Modbus master table of a PLC: opening a TCP master frame of 64 rows (a
// persistent editor per cell) and switching it to hexadecimal, an assistant
// write of 64 commands with their address allocation and user variables, and
// the spreadsheet export and import of 64 rows; the simulated PLC's TCP master,
// configured by the table, polling a pymodbus server beside a pymodbus client.
// Targets: frame open under 200 ms, the write under 100 ms, export plus import under 300 ms;
// the master's rate is reported beside the client's. Beside them the servers' request path, from a
// request's bytes to its reply's: the simulated PLC's slave over its device memory and the panel's
// slave over a tag map, each over one request of every function at its largest quantity and one
// refused request, and the wire layer's decoding of those requests alone; the RTU check of a 256-byte
// frame and its ASCII line.
#include "QtBenchMain.h"

#include <app/PathHelpers.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <project/PLC_Project.h>
#include <plcmodel/PlcHostServices.h>
#include <project/ProjectMag.h>
#include <variables/frames/VariableFrames.h>

#include <palisade/tagbus/TagBusReader.h>
#include <services/modbus_slave/ModbusPdu.h>
#include <services/modbus_slave/ModbusSlave.h>

#include <firmware/MessageStore.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <foundation/modbus/ModbusRequest.h>
#include <firmware/OsLayer.h>
#include <firmware/PlcStateMachine.h>
#include <firmware/StoredFiles.h>
#include <modbus/ModbusContext.h>
#include <modbus/ModbusMaster.h>
#include <modbus/ModbusSlave.h>
#include <modbus/tests/ModbusPeers.h>
#include <shell/ModuleBinding.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>
#include <vm/program/InstanceMemory.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

QJsonObject commands64()
{
    QJsonArray commands;
    for (int i = 0; i < 64; ++i)
        commands.append(QJsonObject{{"ip", QStringLiteral("10.0.0.%1").arg(i + 1)},
                                    {"slave_id", 1},
                                    {"fun_code", 3},
                                    {"reg", i * 10},
                                    {"quantity", 4},
                                    {"variable", QStringLiteral("Cmd%1").arg(i)}});
    return QJsonObject{{"commands", commands}};
}

struct ModbusProject
{
    ModbusProject()
    {
        // The installed model gives the PLC its D and M ranges for the allocation.
        const QString listDir = QCoreApplication::applicationDirPath() + QStringLiteral("/Devicelist/Eng");
        PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
            return deviceDescriptionFile(family, type, listDir);
        });
        ModbusManager::install();
        installVariableFrames();
        project.setFolder(box.filePath(QStringLiteral("Project")));
        plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        auto *manager = static_cast<ModbusManager *>(plc->addModbus(true, true));
        frame = static_cast<ModbusConfig *>(manager->addMaster(true));
        ModbusConfigOps::writeMaster(nullptr, frame, commands64(), false);
        element = document.createElement(QStringLiteral("Modbus_Tcp"));
        document.appendChild(element);
        frame->save(&document, &element);
    }

    QTemporaryDir box;
    ProjectMag project;
    PLC_Project *plc = nullptr;
    ModbusConfig *frame = nullptr;
    QDomDocument document;
    QDomElement element;
};

ModbusProject *made = nullptr;

// Made inside the application and gone before it, as the project's widgets need.
ModbusProject &fixture()
{
    if (!made) {
        made = new ModbusProject;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

} // namespace

static void OpenMasterFrameOf64RowsInHex(benchmark::State &state)
{
    ModbusProject &f = fixture();
    for (auto _ : state) {
        ModbusConfig frame(f.plc, true);
        frame.open(f.element);
        frame.commandTable()->setHexDisplay(true);
        benchmark::DoNotOptimize(frame.commandTable()->model()->rowCount());
    }
}
BENCHMARK(OpenMasterFrameOf64RowsInHex)->Unit(benchmark::kMillisecond);

static void AssistantWritesAndAllocates64Commands(benchmark::State &state)
{
    ModbusProject &f = fixture();
    const QJsonObject content = commands64();
    for (auto _ : state) {
        const AiFrameWriteResult result = ModbusConfigOps::writeMaster(nullptr, f.frame, content, false);
        if (!result.ok)
            state.SkipWithError(result.message.toStdString().c_str());
    }
}
BENCHMARK(AssistantWritesAndAllocates64Commands)->Unit(benchmark::kMillisecond);

static void SpreadsheetExportAndImportOf64Rows(benchmark::State &state)
{
    ModbusProject &f = fixture();
    const QString file = f.box.filePath(QStringLiteral("commands.xlsx"));
    for (auto _ : state) {
        if (!f.frame->commandTable()->exportToFile(file) || !f.frame->commandTable()->importFromFile(file))
            state.SkipWithError("spreadsheet round trip failed");
    }
}
BENCHMARK(SpreadsheetExportAndImportOf64Rows)->Unit(benchmark::kMillisecond);

// The simulated PLC's TCP master, configured by the IDE's table, polling a
// pymodbus server for two seconds; beside it a pymodbus client polling the
// same server for as long. Both rates are in requests per second.
static void SimulatedMasterBesideAPymodbusClient(benchmark::State &state)
{
    PythonModbusServer server;
    if (!server.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")})) {
        state.SkipWithError("the pymodbus server did not start");
        return;
    }
    ModbusProject &f = fixture();
    static PLC_Project *polling = nullptr;
    static ModbusConfig *frame = nullptr;
    if (!polling) {
        polling = f.project.addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = static_cast<ModbusConfig *>(static_cast<ModbusManager *>(polling->addModbus(true, true))->addMaster(true));
    }
    const QJsonObject command{{"ip", "127.0.0.1"},          {"port", server.port},
                              {"slave_id", 1},              {"fun_code", 3},
                              {"reg", 1},                   {"quantity", 10},
                              {"variable", "Polled"},       {"mapping_address", "D100"},
                              {"trigger_mode", "loop"},     {"trigger_condition", "1"}};
    if (!ModbusConfigOps::writeMaster(nullptr, frame, QJsonObject{{"commands", QJsonArray{command}}}, false).ok) {
        state.SkipWithError("the command was refused");
        return;
    }
    const QByteArray section = frame->commandTable()->downloadSection();

    // The simulated PLC in this process: its memory, files and firmware.
    auto instance = std::make_unique<PlcInstanceContext>();
    PlcInstanceContext::setCurrent(instance.get());
    QTemporaryDir root;
    fsSetRoot(root.path().toUtf8().constData());
    heapInit();
    FirmwareHost host;
    VmContext ctx(*instance, &host);
    MessageStore store;
    (void)storeDeviceFile("MTMASTER", section);
    double masterRate = 0;
    double clientRate = 0;
    for (auto _ : state) {
        PLC_MODULE::plc_modbusTcpMaster master(ModuleBinding{instance->memory, &store, &ctx, "bench"});
        if (!master.loadConfig("MTMASTER")) {
            state.SkipWithError("the simulated master refused the section");
            break;
        }
        const int before = server.command("count").mid(6).toInt();
        QElapsedTimer timer;
        timer.start();
        ctx.state = PlcRun;
        master.onPlcStateChange(PlcRun);
        QThread::msleep(2000);
        const int polled = server.command("count").mid(6).toInt() - before;
        masterRate = polled * 1000.0 / double(timer.elapsed());
        master.onPlcStateChange(PlcStop);
        master.removeAll();

        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {modbusTestScript("modbus_client.py"), QStringLiteral("poll"),
                                                          QString::number(server.port), QStringLiteral("1"),
                                                          QStringLiteral("2")});
        python.waitForFinished(30000);
        const QList<QByteArray> words = python.readAllStandardOutput().trimmed().split(' ');
        if (words.size() == 4 && words[0] == "polled" && words[3].toDouble() > 0)
            clientRate = words[1].toDouble() / words[3].toDouble();
    }
    state.counters["master_requests_per_s"] = masterRate;
    state.counters["pymodbus_client_requests_per_s"] = clientRate;
    heapRelease(instance->memory);
    fsSetRoot(nullptr);
    PlcInstanceContext::setCurrent(nullptr);
}
BENCHMARK(SimulatedMasterBesideAPymodbusClient)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

namespace {

// A request PDU: its fixed fields, then `data` bytes of a pattern.
QByteArray requestPdu(const char *fieldsHex, int data)
{
    return QByteArray::fromHex(fieldsHex) + QByteArray(data, '\x5A');
}

// Request PDUs of every function the servers answer, each at its largest quantity, and one past it.
QVector<QByteArray> requestPdus()
{
    return {requestPdu("01000007D0", 0),         requestPdu("02000007D0", 0),
            requestPdu("030000007D", 0),         requestPdu("040000007D", 0),
            requestPdu("050010FF00", 0),         requestPdu("0600101234", 0),
            requestPdu("0F000007B0F6", 246),     requestPdu("100000007BF6", 246),
            requestPdu("170000007D00000079F2", 242), requestPdu("030000007E", 0)};
}

} // namespace

static void WireLayerDecodesRequests(benchmark::State &state)
{
    const QVector<QByteArray> pdus = requestPdus();
    for (auto _ : state) {
        for (const QByteArray &pdu : pdus) {
            const ModbusWire::ModbusRequest request = ModbusWire::ModbusRequest::decode(
                reinterpret_cast<const uint8_t *>(pdu.constData()), size_t(pdu.size()));
            benchmark::DoNotOptimize(request.fault);
        }
    }
    state.SetItemsProcessed(state.iterations() * pdus.size());
}
BENCHMARK(WireLayerDecodesRequests);

static void SimulatedSlaveAnswersRequests(benchmark::State &state)
{
    auto instance = std::make_unique<PlcInstanceContext>();
    PlcInstanceContext::setCurrent(instance.get());
    ModbusContext *tcp = mb_new_tcp(nullptr, 502);
    QVector<QByteArray> frames;
    for (const QByteArray &pdu : requestPdus()) {
        QByteArray frame = QByteArray::fromHex("00010000000001") + pdu;
        frame[5] = char(pdu.size() + 1);
        frames.append(frame);
    }
    quint8 reply[300];
    for (auto _ : state) {
        for (const QByteArray &frame : frames) {
            const int n = plcModbusProcessRequest(tcp, reinterpret_cast<const quint8 *>(frame.constData()),
                                                  frame.size(), 0, reply);
            benchmark::DoNotOptimize(n);
        }
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
    mb_free(tcp);
    PlcInstanceContext::setCurrent(nullptr);
}
BENCHMARK(SimulatedSlaveAnswersRequests);

// A map of 125 holding registers and of the coils up to 2000 every coilStep, each its own tag on a tag bus, and the
// runtime's hooks that read them off the bus.
struct PanelSlaveMap
{
    explicit PanelSlaveMap(int coilStep)
    {
        for (int i = 0; i < 125; ++i) {
            const QString tag = QStringLiteral("H%1").arg(i);
            config.maps.append(Hmi::ModbusMapEntry{tag, QStringLiteral("holding"), i, QStringLiteral("INT16"),
                                                   QStringLiteral("rw"), 1});
            bus.set(tag, i);
        }
        for (int i = 0; i < 2000; i += coilStep) {
            const QString tag = QStringLiteral("C%1").arg(i);
            config.maps.append(Hmi::ModbusMapEntry{tag, QStringLiteral("coil"), i, QStringLiteral("BOOL"),
                                                   QStringLiteral("rw"), 1});
            bus.set(tag, i % 3 == 0);
        }
        Hmi::setTagBusReads(&hooks, &bus, [](const QString &) { return true; });
        hooks.requestWrite = [](const Hmi::ExternalWriteRequest &, QString *) { return 0; };
    }
    Hmi::ModbusSlaveConfig config;
    Hmi::TagBus bus;
    Hmi::ServiceHooks hooks;
};

static void PanelSlaveAnswersRequests(benchmark::State &state)
{
    const PanelSlaveMap map(100);
    const QVector<QByteArray> pdus = requestPdus();
    const Hmi::ModbusMapIndex index(map.config.maps, map.hooks);
    for (auto _ : state) {
        for (const QByteArray &pdu : pdus) {
            const Hmi::ModbusPduResult result =
                Hmi::modbusProcessPdu(map.config, index, pdu, map.hooks, QStringLiteral("bench"), false);
            benchmark::DoNotOptimize(result.response.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * pdus.size());
}
BENCHMARK(PanelSlaveAnswersRequests);

// The panel's slave answering one read off the tag bus, every address its own tag: range(0) 0 reads 125 holding
// registers, 1 reads 2000 coils; range(1) 1 reads them through the bus's reader of the map, 0 each through the
// readTag hook, a lock and a look-up a tag. The slave's part of TcpSlaveBesideLibmodbusServer's requests.
static void PanelSlaveReadsTheBus(benchmark::State &state)
{
    PanelSlaveMap map(1);
    if (state.range(1) == 0)
        map.hooks.tagReader = nullptr;
    const Hmi::ModbusMapIndex index(map.config.maps, map.hooks);
    const QByteArray pdu = QByteArray::fromHex(state.range(0) == 1 ? "01000007D0" : "030000007D");
    const QString client = QStringLiteral("bench");
    for (auto _ : state) {
        const Hmi::ModbusPduResult result = Hmi::modbusProcessPdu(map.config, index, pdu, map.hooks, client, false);
        benchmark::DoNotOptimize(result.response.size());
    }
}
BENCHMARK(PanelSlaveReadsTheBus)->ArgsProduct({{0, 1}, {0, 1}});

// libmodbus's own server over the same address space, as its bandwidth-server-one serves one client: receive,
// reply, until the client goes.
class LibmodbusServer
{
public:
    LibmodbusServer()
    {
        m_mapping = modbus_mapping_new(2000, 0, 125, 0);
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        m_context = modbus_new_tcp("127.0.0.1", m_port);
        m_listener = m_context && m_mapping ? modbus_tcp_listen(m_context, 1) : -1;
        if (m_listener >= 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~LibmodbusServer()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
        if (m_context)
            modbus_free(m_context);
        if (m_mapping)
            modbus_mapping_free(m_mapping);
    }
    int port() const { return m_listener >= 0 ? m_port : -1; }

private:
    void serve()
    {
        if (modbus_tcp_accept(m_context, &m_listener) < 0)
            return;
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            const int length = modbus_receive(m_context, query);
            if (length > 0)
                modbus_reply(m_context, query, length, m_mapping);
            else if (length < 0)
                break;
        }
        modbus_close(m_context);
    }

    modbus_mapping_t *m_mapping = nullptr;
    modbus_t *m_context = nullptr;
    int m_port = 0;
    int m_listener = -1;
    std::thread m_thread;
};

// A libmodbus client reading 125 registers or 2000 coils over loopback as fast as it is answered, in the slices of
// time it is given; its rate is what its server answered in all of them.
class ReadingClient
{
public:
    ReadingClient(int port, bool coils) : m_coils(coils), m_client(modbus_new_tcp("127.0.0.1", port))
    {
        m_connected = m_client && modbus_connect(m_client) == 0;
    }
    ~ReadingClient()
    {
        if (!m_client)
            return;
        modbus_close(m_client);
        modbus_free(m_client);
    }
    ReadingClient(const ReadingClient &) = delete;
    ReadingClient &operator=(const ReadingClient &) = delete;

    // False when a read failed.
    bool readFor(std::chrono::milliseconds slice)
    {
        if (!m_connected)
            return false;
        uint16_t registers[125];
        uint8_t bits[2000];
        const auto started = std::chrono::steady_clock::now();
        const auto until = started + slice;
        bool answering = true;
        while (answering && std::chrono::steady_clock::now() < until) {
            const int got = m_coils ? modbus_read_bits(m_client, 0, 2000, bits)
                                    : modbus_read_registers(m_client, 0, 125, registers);
            answering = got >= 0;
            m_answered += answering ? 1 : 0;
        }
        m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return answering;
    }
    double perSecond() const { return m_seconds > 0 ? m_answered / m_seconds : 0; }

private:
    bool m_coils;
    modbus_t *m_client;
    bool m_connected = false;
    long m_answered = 0;
    double m_seconds = 0;
};

// The runtime's Modbus TCP slave beside libmodbus's server in one run, each answering one libmodbus client that
// reads as fast as it is answered; range(0): 0 reads 125 holding registers, 1 reads 2000 coils. The two take turns
// in slices of 100 ms, each first in every other round, so that a shared machine's load falls on both alike.
// Target: the runtime at or above libmodbus's server (slave_to_libmodbus at least 1).
static void TcpSlaveBesideLibmodbusServer(benchmark::State &state)
{
    const bool coils = state.range(0) == 1;
    PanelSlaveMap map(1);
    map.config.tcp.enabled = true;
    map.config.tcp.listenPort = 0;
    map.config.tcp.listenAddress = QStringLiteral("127.0.0.1");
    Hmi::ModbusSlave slave;
    slave.start(map.config, map.hooks);
    const int slavePort =
        slave.statusJson().value(QStringLiteral("listen")).toString().section(QLatin1Char(':'), -1).toInt();
    double slaveRate = 0;
    double libmodbusRate = 0;
    for (auto _ : state) {
        LibmodbusServer libmodbus;
        if (slavePort <= 0 || libmodbus.port() < 0) {
            state.SkipWithError("a server did not listen");
            return;
        }
        ReadingClient ofSlave(slavePort, coils);
        ReadingClient ofLibmodbus(libmodbus.port(), coils);
        constexpr std::chrono::milliseconds kSlice(100);
        bool answering = true;
        for (int round = 0; answering && round < 20; ++round) {
            ReadingClient &first = round % 2 == 0 ? ofSlave : ofLibmodbus;
            ReadingClient &second = round % 2 == 0 ? ofLibmodbus : ofSlave;
            answering = first.readFor(kSlice) && second.readFor(kSlice);
        }
        if (!answering) {
            state.SkipWithError("a server did not answer");
            return;
        }
        slaveRate = ofSlave.perSecond();
        libmodbusRate = ofLibmodbus.perSecond();
    }
    slave.stop();
    state.counters["slave_per_s"] = slaveRate;
    state.counters["libmodbus_per_s"] = libmodbusRate;
    state.counters["slave_to_libmodbus"] = slaveRate / libmodbusRate;
}
BENCHMARK(TcpSlaveBesideLibmodbusServer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

static void RtuCrcAndAsciiLineOf256Bytes(benchmark::State &state)
{
    quint8 frame[256];
    for (int i = 0; i < 254; ++i)
        frame[i] = quint8(i * 7);
    char line[2 * 256 + 1];
    for (auto _ : state) {
        const quint16 crc = ModbusWire::crc16(frame, 254);
        frame[254] = quint8(crc);
        frame[255] = quint8(crc >> 8);
        benchmark::DoNotOptimize(mb_ascii_encode(frame, 256, line, sizeof line));
    }
    state.SetBytesProcessed(state.iterations() * 256);
}
BENCHMARK(RtuCrcAndAsciiLineOf256Bytes);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
