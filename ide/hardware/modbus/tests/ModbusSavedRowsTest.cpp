// Saved command rows loaded by the real master frame and judged by its command table, against the same rows
// judged with no table.
#include <frames/tests/Screenshot.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <hardware/doc/FieldbusMapTable.h>
#include <hardware/modbus/doc/ModbusCommandCells.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <project/PLC_Project.h>
#include "ModbusFixture.h"

#include <QComboBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QDomDocument>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <random>
#include <tuple>

using namespace ModbusColumn;

namespace {

class ModbusSavedRows : public ModbusFixture
{
};

// The values a saved attribute is drawn from: the edges of each cell's rule, hand-edited texts and texts longer
// than the cells hold. In the address templates %1 is the row's own register band, so the rows of one frame
// never reserve the same registers.
const QStringList kIps = {"192.168.0.1", "", "10.0.1", "10.0.0.256", "1.2.3.4.5", "01.2.3.4", " 1.2.3.4",
                          "a.b.c.d", "0.0.0.0", QString(40000, '7')};
const QStringList kPorts = {"502", "0", "1", "65535", "65536", "", "-1", "+5", "1,000", " 502", "abc", "5\n02",
                            QString(33000, '1')};
const QStringList kSlaveIds = {"0", "1", "247", "248", "255", "256", "", "-0", "+1", "x"};
const QStringList kFunctionCodes = {"1", "2", "3", "4", "5", "6", "15", "16", "0", "7", "abc", "", "03", " 3"};
const QStringList kRegisters = {"", "0", "1", "65535", "65536", "H10", "h10", "HFFFF", "H10000", "HZZ", " 100 ",
                                "1,0", "-1"};
const QStringList kQuantities = {"1", "0", "2", "10", "200", "201", "800", "", "-1", "x"};
const QStringList kMappings = {"", "D%1", "d%1", " D%1 ", "D%1..D%2", "D%1:D%2", "D%1.", "D%1..", "X%1", "D",
                               "D%1..D%2..D1", "D99999", "D%3", "D-1", "   ", "D%1" + QString(40, ' '),
                               "D%1" + QString(30, 'x'), "X\n%1", "D%1\t"};
const QStringList kTimeouts = {"500", "0", "99999", "100000", "", "-5", "x"};
const QStringList kStatuses = {"", "D%4", "D", "d%4", "M1", "D%4123", "D%4 ", "   ", "D0x"};
const QStringList kTriggerModes = {"0", "1", "2", "3", "4", "5", "6", "7", "x", ""};
const QStringList kTriggerConditions = {"100", "0", "65535", "65536", "", "M0", "Y1", "X1", "$Start", "D.1", "S0",
                                        "S99999", "M0" + QString(40, '0'), "-1"};
const QStringList kSwaps = {"0", "1", "2", "true", ""};
const QStringList kFormats = {"0", "1", "ascii", "ASCII", "2", ""};
const QStringList kComPorts = {"COM1", "com2", "COM9", ""};

// The function a saved code chooses, told apart from the rules: one of the list, else the first, Read Coil.
int chosenFunction(const QString &saved)
{
    const int code = saved.trimmed().toInt();
    return QList<int>{1, 2, 3, 4, 5, 6, 15, 16}.contains(code) ? code : 1;
}

int chosenTrigger(const QString &saved, int function)
{
    bool ok = false;
    const int mode = saved.toInt(&ok);
    if (!ok || mode < 0 || mode > 6)
        return 0;
    // Change trigger is for write functions only.
    return mode == 4 && !QList<int>{5, 6, 15, 16}.contains(function) ? 0 : mode;
}

struct DrawnFrame
{
    QDomDocument document;
    QDomElement element;
    struct Row
    {
        QString function, trigger, swap, format, comPort;
    };
    std::vector<Row> rows;
};

DrawnFrame drawFrame(std::mt19937 &random, int rowCount, int dLength)
{
    auto pick = [&random](const QStringList &values) {
        return values.at(int(std::uniform_int_distribution<int>(0, values.size() - 1)(random)));
    };
    DrawnFrame frame;
    frame.element = frame.document.createElement(QStringLiteral("Modbus_Tcp"));
    frame.document.appendChild(frame.element);
    QDomElement commands = frame.document.createElement(QStringLiteral("modubus_command"));
    frame.element.appendChild(commands);
    for (int r = 0; r < rowCount; ++r) {
        const int band = 100 + 1000 * r;
        const int status = 4000 + 10 * r;
        const int top = dLength - 1 - 300 * r;
        auto address = [&](const QString &value) {
            return QString(value).replace("%1", QString::number(band)).replace("%2", QString::number(band + 5))
                .replace("%3", QString::number(top)).replace("%4", QString::number(status));
        };
        DrawnFrame::Row row{pick(kFunctionCodes), pick(kTriggerModes), pick(kSwaps), pick(kFormats), pick(kComPorts)};
        QDomElement config = frame.document.createElement(QStringLiteral("config"));
        config.setAttribute("SLOT", r);
        config.setAttribute("IP", pick(kIps));
        config.setAttribute("PORT", pick(kPorts));
        config.setAttribute("COM_ID", row.comPort);
        config.setAttribute("FORMAT", row.format);
        config.setAttribute("ID", pick(kSlaveIds));
        config.setAttribute("TRIG_MODE", row.trigger);
        config.setAttribute("TRIG_COND", pick(kTriggerConditions));
        config.setAttribute("FUN_CODE", row.function);
        config.setAttribute("REG", pick(kRegisters));
        config.setAttribute("QUANTITY", pick(kQuantities));
        config.setAttribute("MAP", address(pick(kMappings)));
        config.setAttribute("STE", address(pick(kStatuses)));
        config.setAttribute("SWAP", row.swap);
        config.setAttribute("TIME_OUT", pick(kTimeouts));
        commands.appendChild(config);
        frame.rows.push_back(row);
    }
    return frame;
}

// Generated frames of both kinds, opened by the real frame: every finding its build reports is the check's
// with no table, and each choice cell shows what its saved value chooses.
TEST_F(ModbusSavedRows, AFrameOpenedFromItsSavedRowsIsJudgedAsTheCheckWithNoTableJudgesIt)
{
    std::mt19937 random(172);
    const QStringList ports = serialPortNames(plc);
    ASSERT_EQ(ports, QStringList({"COM1", "COM2"}));
    ASSERT_GE(plc->dLength(), 5000);
    IFieldbusMapService *service = plc->mapService();
    int findings = 0;
    for (int i = 0; i < 240; ++i) {
        const bool tcp = i % 2 == 0;
        const int rowCount = 1 + i % 3;
        DrawnFrame drawn = drawFrame(random, rowCount, plc->dLength());
        SCOPED_TRACE(QString("frame %1: %2").arg(i).arg(drawn.document.toString().left(3000)).toStdString());
        ModbusConfig frame(plc, tcp);
        frame.open(drawn.element);
        ModebusCommamdTableView *table = frame.commandTable();
        ASSERT_EQ(table->model()->rowCount(), rowCount);

        const std::vector<SavedModbusCommand> rows = readSavedModbusCommands(drawn.element, kMaxModbusRows).rows;
        const QStringList expected = table->invalidCells();
        const QStringList found = invalidSavedCommandCells(rows, tcp, plc);
        EXPECT_TRUE(found == expected) << found.join('\n').left(3000).toStdString() << "\nand the table's\n"
                                       << expected.join('\n').left(3000).toStdString();
        bool failed = false;
        EXPECT_EQ(frame.compile(&failed, plc, 0), cellFindingsText(expected));
        findings += expected.size();

        for (int r = 0; r < rowCount; ++r) {
            const DrawnFrame::Row &row = drawn.rows[size_t(r)];
            const int function = chosenFunction(row.function);
            EXPECT_EQ(table->cellRawValue(r, FunctionCode).toInt(), function) << r;
            EXPECT_EQ(table->cellRawValue(r, TriggerMode).toInt(), chosenTrigger(row.trigger, function)) << r;
            EXPECT_EQ(table->cellRawValue(r, SwapBytes).toInt(), row.swap == "1" ? 1 : 0) << r;
            EXPECT_EQ(table->cellRawValue(r, Format).toInt(), row.format == "1" ? 1 : 0) << r;
            const int port = ports.indexOf(row.comPort.toUpper());
            EXPECT_EQ(table->comboBox(r, ComPort)->currentText(), ports.at(qMax(0, port))) << r;
            if (function == 5 || function == 6) {
                EXPECT_EQ(table->cellRawValue(r, Quantity).toString(), "1") << r;
            }
        }
        // The next frame's rows find the registers free again.
        for (int r = 0; r < rowCount; ++r)
            for (const char *key : {"map", "status"}) {
                FieldbusMapReply ignored;
                service->handle(table->bindingRequest(FieldbusMapRequest::Release, r, QLatin1String(key)), ignored);
            }
    }
    // The draw reaches refusals of every kind, not only clean rows.
    EXPECT_GT(findings, 200);
}

// Rows whose cells are good by their own rules, their mappings and statuses drawn from one small band of D
// registers, so that rows and masters claim the same registers.
struct ClaimingRow
{
    int function;
    int quantity;
    QString mapping; // empty: no mapping
    int first = 0;   // the mapping's first register
    QString status;  // empty: no status
    int statusRegister = 0;
};

std::vector<ClaimingRow> drawClaimingRows(std::mt19937 &random)
{
    auto number = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<ClaimingRow> rows(size_t(number(1, 4)));
    for (ClaimingRow &row : rows) {
        const int functions[] = {1, 3, 4, 15, 16};
        row.function = functions[number(0, 4)];
        row.quantity = row.function == 1 || row.function == 15 ? number(1, 40) : number(1, 8);
        if (number(0, 5) > 0) {
            row.first = number(100, 130);
            const QString forms[] = {"D%1", "d%1", " D%1", "D%1..D%1"};
            row.mapping = forms[number(0, 3)].arg(row.first);
        }
        if (number(0, 1) > 0) {
            row.statusRegister = number(100, 130);
            row.status = QString("D%1").arg(row.statusRegister);
        }
    }
    return rows;
}

QDomElement claimingFrame(QDomDocument &document, bool tcp, const std::vector<ClaimingRow> &rows)
{
    QDomElement element = document.createElement(tcp ? "Modbus_Tcp" : "Modbus_COM");
    document.appendChild(element);
    QDomElement commands = document.createElement("modubus_command");
    element.appendChild(commands);
    for (size_t r = 0; r < rows.size(); ++r) {
        QDomElement config = document.createElement("config");
        for (const auto &[name, value] :
             {std::pair<const char *, QString>{"SLOT", QString::number(r)}, {"IP", "10.0.0.7"}, {"PORT", "502"},
              {"COM_ID", "COM1"}, {"ID", "1"}, {"TRIG_MODE", "0"}, {"TRIG_COND", "100"},
              {"FUN_CODE", QString::number(rows[r].function)}, {"REG", "1"},
              {"QUANTITY", QString::number(rows[r].quantity)}, {"MAP", rows[r].mapping}, {"STE", rows[r].status},
              {"TIME_OUT", "500"}})
            config.setAttribute(name, value);
        commands.appendChild(config);
    }
    return element;
}

// The registers each cell claims, told apart from the rules: a register function's quantity counts words, a bit
// function's sixteen bits to a word; the claims of the master's rows in order, its earlier ones given up; a claim
// meeting a register held by another is refused and names the holder of the lowest such register.
class RegisterClaims
{
public:
    struct Holder
    {
        bool tcp;
        int row;
        bool status;
        int first;
        int last;
    };
    // Per refused cell of the master (row, column): the holder as a refusal names it.
    std::map<std::pair<int, int>, QString> load(bool tcp, const std::vector<ClaimingRow> &rows)
    {
        m_held.erase(std::remove_if(m_held.begin(), m_held.end(), [tcp](const Holder &h) { return h.tcp == tcp; }),
                     m_held.end());
        std::map<std::pair<int, int>, QString> refused;
        for (size_t r = 0; r < rows.size(); ++r) {
            const ClaimingRow &row = rows[r];
            const bool bits = row.function == 1 || row.function == 15;
            const int words = std::max(1, bits ? (row.quantity + 15) / 16 : row.quantity);
            const std::tuple<bool, int, int, int> cells[] = {
                {row.mapping.isEmpty(), Mapping, row.first, row.first + words - 1},
                {row.status.isEmpty(), Status, row.statusRegister, row.statusRegister}};
            for (const auto &[empty, column, first, last] : cells) {
                if (empty)
                    continue;
                const Holder *lowest = nullptr;
                for (const Holder &held : m_held)
                    if (held.first <= last && held.last >= first && (!lowest || held.first < lowest->first))
                        lowest = &held;
                if (lowest)
                    refused[{int(r), column}] = named(*lowest);
                else
                    m_held.push_back({tcp, int(r), column == Status, first, last});
            }
        }
        return refused;
    }

private:
    static QString named(const Holder &h)
    {
        const QString registers = h.first == h.last ? QString("D%1").arg(h.first)
                                                    : QString("D%1..D%2").arg(h.first).arg(h.last);
        return QString("%1 of MB %2 Master row %3, %4")
            .arg(registers, h.tcp ? "TCP" : "COM")
            .arg(h.row + 1)
            .arg(h.status ? "Status" : "Mapping Address");
    }
    std::vector<Holder> m_held;
};

// Pairs of masters whose rows claim the same registers, opened by the real frames in the IDE's order (the TCP
// master, the COM master, at times the TCP master's frame opened again with other rows) in the PLC's real map
// service: each table refuses what the saved rows bound with no table refuse, and what the claims say.
TEST_F(ModbusSavedRows, MastersOpenedFromTheirSavedRowsRefuseTheRegistersOthersHoldAsTheSavedBindingDoes)
{
    std::mt19937 random(1721);
    IFieldbusMapService *service = plc->mapService();
    const QRegularExpression refusal(
        "^row (\\d+), (Mapping Address|Status): \".*\" is not valid: the address is already bound to other address "
        "\\((.*)\\)$");
    int refusals = 0;
    for (int i = 0; i < 150; ++i) {
        struct Load
        {
            bool tcp;
            std::vector<ClaimingRow> rows;
        };
        std::vector<Load> loads{{true, drawClaimingRows(random)}, {false, drawClaimingRows(random)}};
        if (i % 3 == 0)
            loads.push_back({true, drawClaimingRows(random)});
        ModbusConfig tcpFrame(plc, true);
        ModbusConfig comFrame(plc, false);
        FieldbusMapTable registers;
        RegisterClaims claims;
        std::map<bool, std::vector<SavedModbusCommand>> savedRows;
        std::map<bool, ModbusCellRefusals> bound;
        std::map<bool, std::map<std::pair<int, int>, QString>> claimed;
        QString drawn;
        for (const Load &load : loads) {
            QDomDocument document;
            QDomElement element = claimingFrame(document, load.tcp, load.rows);
            drawn += document.toString();
            (load.tcp ? tcpFrame : comFrame).open(element);
            savedRows[load.tcp] = readSavedModbusCommands(element, kMaxModbusRows).rows;
            bound[load.tcp] = bindSavedCommands(registers, savedRows[load.tcp], load.tcp, plc);
            claimed[load.tcp] = claims.load(load.tcp, load.rows);
        }
        SCOPED_TRACE(QString("case %1: %2").arg(i).arg(drawn).toStdString());
        for (bool tcp : {true, false}) {
            SCOPED_TRACE(tcp ? "TCP master" : "COM master");
            const QStringList shown = (tcp ? tcpFrame : comFrame).commandTable()->invalidCells();
            EXPECT_EQ(invalidSavedCommandCells(savedRows[tcp], tcp, plc, bound[tcp]), shown);
            // A row without a mapping holds its status but is not reported.
            std::map<std::pair<int, int>, QString> expected;
            for (const auto &[cell, holder] : claimed[tcp])
                if (!savedRows[tcp][size_t(cell.first)].mapping.trimmed().isEmpty())
                    expected[cell] = holder;
            std::map<std::pair<int, int>, QString> found;
            for (const QString &line : shown) {
                const QRegularExpressionMatch match = refusal.match(line);
                ASSERT_TRUE(match.hasMatch()) << line.toStdString();
                found[{match.captured(1).toInt() - 1, match.captured(2) == "Status" ? Status : Mapping}] =
                    match.captured(3);
            }
            EXPECT_EQ(found, expected);
            refusals += int(found.size());
        }
        for (bool tcp : {true, false})
            for (int r = 0; r < kMaxModbusRows; ++r)
                for (const char *key : {kModbusMappingKey, kModbusStatusKey}) {
                    FieldbusMapReply ignored;
                    service->handle((tcp ? tcpFrame : comFrame)
                                        .commandTable()
                                        ->bindingRequest(FieldbusMapRequest::Release, r, QLatin1String(key)),
                                    ignored);
                }
    }
    // The draw reaches refusals within a master and across the two.
    EXPECT_GT(refusals, 100);
}

// A saved row whose texts are longer than the cells hold and whose choices are none of their lists, opened by a
// frame showing its slave registers in hex: the table's cells hold what the row's cells say.
TEST_F(ModbusSavedRows, ASavedRowFillsTheTablesCellsAsItsCellsSay)
{
    QDomDocument document;
    QDomElement element = document.createElement("Modbus_COM");
    QDomElement commands = document.createElement("modubus_command");
    element.appendChild(commands);
    QDomElement config = document.createElement("config");
    const std::pair<const char *, QString> attributes[] = {
        {"IP", QString(40000, '1')}, {"PORT", QString(33000, '5')}, {"COM_ID", "com2"}, {"FORMAT", "Ascii"},
        {"ID", " 7"}, {"TRIG_MODE", "9"}, {"TRIG_COND", "M0" + QString(40, '0')}, {"FUN_CODE", "99"},
        {"REG", " h1F "}, {"QUANTITY", "3"}, {"MAP", "X100" + QString(40, ' ')}, {"STE", "D123456"},
        {"SWAP", "1"}, {"TIME_OUT", "750"}};
    for (const auto &[name, value] : attributes)
        config.setAttribute(name, value);
    commands.appendChild(config);

    ModbusConfig frame(plc, false);
    auto *hex = frame.findChild<QRadioButton *>("radioButtonHex");
    ASSERT_NE(hex, nullptr);
    hex->setChecked(true);
    frame.open(element);
    ModebusCommamdTableView *table = frame.commandTable();
    ASSERT_EQ(table->model()->rowCount(), 1);

    const SavedModbusCommand saved = readSavedModbusCommands(element, kMaxModbusRows).rows.at(0);
    const ModbusCommandCells cells = commandCells(saved, serialPortNames(plc), true);
    EXPECT_EQ(cells.ip.size(), 32767);
    EXPECT_EQ(cells.port.size(), 32767);
    EXPECT_EQ(cells.slaveRegister, "H1F");
    EXPECT_EQ(cells.mapping, "X100" + QString(26, ' '));
    EXPECT_EQ(cells.status, "D1234");
    EXPECT_EQ(cells.triggerAddress, "M0" + QString(28, '0'));
    EXPECT_EQ(cells.triggerPeriod, saved.triggerCondition);
    EXPECT_EQ(std::make_tuple(cells.comPort, cells.functionCode, cells.triggerMode, cells.swapBytes, cells.format),
              std::make_tuple(1, 0, 0, 1, 0));

    auto shown = [table](int column) { return table->cellRawValue(0, column).toString(); };
    EXPECT_EQ(table->lineEdit(0, Ip)->text(), cells.ip);
    EXPECT_EQ(shown(Port), cells.port);
    EXPECT_EQ(shown(SlaveId), cells.slaveId);
    EXPECT_EQ(shown(SlaveRegister), cells.slaveRegister);
    EXPECT_EQ(shown(Quantity), cells.quantity);
    EXPECT_EQ(shown(Mapping), cells.mapping);
    EXPECT_EQ(shown(Timeout), cells.timeout);
    EXPECT_EQ(shown(Status), cells.status);
    auto *stack = table->triggerStack(0);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(static_cast<QLineEdit *>(stack->widget(0))->text(), cells.triggerPeriod);
    EXPECT_EQ(static_cast<QLineEdit *>(stack->widget(2))->text(), cells.triggerAddress);
    EXPECT_EQ(table->comboBox(0, ComPort)->currentIndex(), cells.comPort);
    EXPECT_EQ(table->comboBox(0, FunctionCode)->currentIndex(), cells.functionCode);
    EXPECT_EQ(table->comboBox(0, TriggerMode)->currentIndex(), cells.triggerMode);
    EXPECT_EQ(table->comboBox(0, SwapBytes)->currentIndex(), cells.swapBytes);
    EXPECT_EQ(table->comboBox(0, Format)->currentIndex(), cells.format);
}

// A timeout the project file holds out of its range is checked at the open as a typed one is: its cell shows red,
// the build names it and the download carries no unchecked value.
TEST_F(ModbusSavedRows, ASavedTimeoutOutOfItsRangeIsRefusedAsATypedOne)
{
    for (const QString &timeout : {QString("100000"), QString("-5"), QString("x"), QString()}) {
        SCOPED_TRACE(timeout.toStdString());
        QDomDocument document;
        QDomElement element = document.createElement("Modbus_Tcp");
        QDomElement commands = document.createElement("modubus_command");
        element.appendChild(commands);
        QDomElement config = document.createElement("config");
        for (const auto &[name, value] : {std::pair<const char *, QString>{"IP", "10.0.0.7"}, {"PORT", "502"},
                                          {"ID", "1"}, {"TRIG_MODE", "0"}, {"TRIG_COND", "100"},
                                          {"FUN_CODE", "3"}, {"REG", "10"}, {"QUANTITY", "2"}, {"MAP", "D100"},
                                          {"SWAP", "0"}, {"TIME_OUT", timeout}})
            config.setAttribute(name, value);
        commands.appendChild(config);
        ModbusConfig frame(plc, true);
        frame.open(element);
        ModebusCommamdTableView *table = frame.commandTable();
        EXPECT_EQ(table->lineEdit(0, Timeout)->text(), timeout);
        EXPECT_EQ(table->lineEdit(0, Timeout)->styleSheet().contains("red"), !timeout.isEmpty());
        if (timeout == "100000") {
            frame.resize(1500, 300);
            saveScreenshot(&frame, "modbus", "master-saved-timeout-refused");
        }
        bool failed = false;
        EXPECT_EQ(frame.compile(&failed, plc, 0), QString("Error:row 1, Timeout(ms): \"%1\" is not valid").arg(timeout));
        EXPECT_TRUE(failed);
        frame.prepareDownloadData();
        EXPECT_TRUE(frame.downloadBuffer().contains("TIME_OUT=\"\"")) << frame.downloadBuffer().toStdString();
        for (const char *key : {"map", "status"}) {
            FieldbusMapReply ignored;
            plc->mapService()->handle(table->bindingRequest(FieldbusMapRequest::Release, 0, QLatin1String(key)),
                                      ignored);
        }
    }
}

} // namespace
