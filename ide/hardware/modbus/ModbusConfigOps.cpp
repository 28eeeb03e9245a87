/*
 * Resolves leaf paths and search words to the four Modbus leaves a PLC can have, and turns
 * configured master rows and slave settings into JSON. Paths go through parseLeafPath, which takes
 * its numbering and spelling from leafKind and leafName; lookup builds its answers from the same
 * names. On the master side isConfiguredRow decides which rows count, and masterContent passes
 * those to commandJson. Parsing helpers for numbers, trigger modes and addresses stand beside
 * them. The code reads the table and frames without changing them, and its shared state is two
 * constant name lists whose order carries meaning.
 */
#include "ModbusConfigOps.h"

#include "ModbusFrames.h"
#include "ModebusCommamdTableView.h"

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSpinBox>
#include <QStandardItemModel>

#include <cmath>
#include <limits>

using namespace ModbusColumn;

namespace ModbusConfigOps {

namespace {

// A leaf's kind is its index here plus one, and parseLeafPath derives master and TCP from that
// number, so reordering the names would change what each path means.
const char *const kLeaves[] = {"MB TCP Master", "MB COM Master", "MB TCP Slave", "MB COM Slave"};
// The index is the mode number held in the TriggerMode cell: 2 is external_rising. The loop and
// range checks below write the size out as 7 and 6, so they must change along with this list.
const char *const kModes[] = {"loop", "external", "external_rising", "external_descending", "change", "start", "stop"};

// Reads the value under Qt::UserRole, not the displayed text. The table must have a model; a cell
// without a value gives an empty string.
QString cellText(const ModebusCommamdTableView *table, int row, int column)
{
    return table->model()->data(table->model()->index(row, column), Qt::UserRole).toString().trimmed();
}

// Empty or non-numeric text gives 0. Where unset must differ from 0, test cellText first, as
// commandJson does for the timeout.
int cellInt(const ModebusCommamdTableView *table, int row, int column)
{
    return cellText(table, row, column).toInt();
}

// Values that belong to the whole row, such as its variable names, are kept as roles on the cell
// of the No column.
QString rowRole(const ModebusCommamdTableView *table, int row, int role)
{
    return table->model()->data(table->model()->index(row, No), role).toString().trimmed();
}

} // namespace

// Gives 1 to 4, or 0 for no match. Case and outer spaces are ignored but inner spaces count: "mb
// tcp master" is 1, "MBTCP Master" is 0.
int leafKind(const QString &leaf)
{
    const QString t = leaf.trimmed();
    for (int i = 0; i < 4; ++i)
        if (t.compare(QLatin1String(kLeaves[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QString leafName(int kind)
{
    return kind >= 1 && kind <= 4 ? QString::fromLatin1(kLeaves[kind - 1]) : QString();
}

// Accepts exactly two non-empty parts and returns them in the standard spelling: "/PLC_1/mb com
// slave" gives kind 4 and the full path "PLC_1/MB COM Slave". Whether the project has such a PLC
// is not checked here.
ModbusLeafPath parseLeafPath(const QString &path)
{
    ModbusLeafPath leaf;
    const QStringList parts = path.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return leaf;
    leaf.kind = leafKind(parts.at(1));
    if (!leaf.kind)
        return leaf;
    leaf.ok = true;
    leaf.plcName = parts.at(0).trimmed();
    leaf.leafName = leafName(leaf.kind);
    leaf.fullPath = leaf.plcName + QLatin1Char('/') + leaf.leafName;
    leaf.master = leaf.kind <= 2;
    leaf.tcp = leaf.kind == 1 || leaf.kind == 3;
    return leaf;
}

bool isLeafPath(const QString &path)
{
    return parseLeafPath(path).ok;
}

QString pathHint()
{
    return QCoreApplication::translate(
        "ModbusConfigOps",
        "Modbus leaf paths: PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave. Master uses "
        "content.commands[]; each command needs variable; optional at/mapping_address per command (omit for "
        "auto-allocate); Delete({path,slot}) removes one command row.");
}

bool isModbusQuery(const QString &keyword)
{
    const QString kw = keyword.trimmed();
    if (kw.isEmpty())
        return false;
    // Tested before the looser word searches, which would also accept words that merely occur in a
    // leaf name.
    if (isLeafPath(kw))
        return true;
    const QString lower = kw.toLower();
    if (lower.contains(QLatin1String("modbus")) || lower.contains(QLatin1String("mb com"))
        || lower.contains(QLatin1String("mb tcp")))
        return true;
    QString compact = lower;
    compact.remove(QLatin1Char(' '));
    if (compact.contains(QLatin1String("mbcom")) || compact.contains(QLatin1String("mbtcp")))
        return true;
    // Containment is tried both ways, so a fragment such as "slave" matches as well as a sentence
    // that holds a whole leaf name.
    for (const char *leaf : kLeaves) {
        const QString name = QString::fromLatin1(leaf).toLower();
        if (name.contains(lower) || lower.contains(name))
            return true;
    }
    return false;
}

// A null project is answered like a project without matches: count 0 and the path hint.
QString lookup(const ProjectMag *project, const QString &keyword)
{
    const QString kw = keyword.trimmed();
    QJsonObject answer{{"ok", true}, {"keyword", kw}, {"match_mode", "fuzzy"}};
    QJsonArray matches;
    // A complete leaf path must equal a candidate, apart from case; any other keyword is matched
    // by containment.
    const bool exactPath = isLeafPath(kw);
    const QString lower = kw.toLower();
    QString compact = lower;
    compact.remove(QLatin1Char(' '));
    if (project) {
        for (PLC_Project *plc : project->plcs) {
            for (int kind = 1; kind <= 4; ++kind) {
                const QString leaf = leafName(kind);
                const QString path = plc->name + QLatin1Char('/') + leaf;
                bool match = false;
                if (exactPath) {
                    match = path.compare(kw, Qt::CaseInsensitive) == 0;
                } else {
                    QString compactLeaf = leaf.toLower();
                    compactLeaf.remove(QLatin1Char(' '));
                    // "modbus" selects every leaf, "plc_1" the leaves whose path contains it, and
                    // "mbtcp" finds the TCP leaves through the compact form without spaces. An
                    // empty keyword is contained in every path, so it lists all leaves.
                    match = lower.contains(QLatin1String("modbus")) || path.toLower().contains(lower)
                        || leaf.toLower().contains(lower) || compactLeaf.contains(compact) || compact.contains(compactLeaf);
                }
                if (!match)
                    continue;
                // Leaves are listed even when the PLC has no frame for them; "exists" tells the
                // two cases apart.
                matches.append(QJsonObject{{"path", path},
                                           {"kind", "modbus"},
                                           {"name", leaf},
                                           {"exists", plc->findFrameByFullPath(path) != nullptr},
                                           {"description", "Modbus TCP/COM master or slave configuration leaf"}});
            }
        }
    }
    answer.insert(QStringLiteral("matches"), matches);
    answer.insert(QStringLiteral("count"), matches.size());
    if (matches.isEmpty())
        answer.insert(QStringLiteral("hint"), pathHint());
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// The fallback is returned, with ok false, for text that is not a number and for null, objects and
// arrays. The ok pointer may be null.
int jsonToInt(const QJsonValue &value, bool *ok, int fallback)
{
    auto result = [ok](int v, bool good) {
        if (ok)
            *ok = good;
        return v;
    };
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is tested before the cast because converting a double that int cannot hold is
        // undefined. A fraction gives 0 with ok still true, so a caller that must refuse fractions
        // has to test for them itself.
        const bool whole = std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
        return result(whole ? int(d) : 0, true);
    }
    if (value.isString()) {
        const QString t = value.toString().trimmed();
        bool parsed = false;
        const int v = t.toInt(&parsed, 10);
        return parsed ? result(v, true) : result(fallback, false);
    }
    if (value.isBool())
        return result(value.toBool() ? 1 : 0, true);
    return result(fallback, false);
}

// An absent, null or blank value is accepted as mode 0, "loop"; an unknown name also returns 0 but
// with ok false.
int parseTriggerMode(const QJsonValue &value, bool *ok)
{
    auto result = [ok](int v, bool good) {
        if (ok)
            *ok = good;
        return v;
    };
    if (value.isUndefined() || value.isNull())
        return result(0, true);
    if (value.isString()) {
        const QString t = value.toString().trimmed().toLower();
        if (t.isEmpty())
            return result(0, true);
        // Accepts the name or its number as text: "external_rising" and "2" both give 2.
        for (int i = 0; i < 7; ++i)
            if (t == QLatin1String(kModes[i]) || t == QString::number(i))
                return result(i, true);
        return result(0, false);
    }
    if (value.isDouble() || value.isBool()) {
        bool good = false;
        const int v = jsonToInt(value, &good, 0);
        // The wholeness test is repeated because jsonToInt turns 2.5 into 0 and reports success,
        // which would otherwise pass as "loop".
        return result(v, good && v >= 0 && v <= 6 && (!value.isDouble() || std::floor(value.toDouble()) == value.toDouble()));
    }
    return result(0, false);
}

// A number outside 0 to 6 is named "loop".
QString triggerModeName(int mode)
{
    return QString::fromLatin1(mode >= 0 && mode <= 6 ? kModes[mode] : kModes[0]);
}

// Reduces an address to its upper-case start without the percent sign: " %qw10..%qw19 " becomes
// "QW10", and "%qw10:int" does too.
QString normalizeAddress(const QString &text)
{
    QString t = text.trimmed().toUpper();
    if (t.startsWith(QLatin1Char('%')))
        t = t.mid(1).trimmed();
    const int range = t.indexOf(QLatin1String(".."));
    if (range > 0)
        t = t.left(range).trimmed();
    const int colon = t.indexOf(QLatin1Char(':'));
    if (colon > 0)
        t = t.left(colon).trimmed();
    return t;
}

// The standard Modbus codes for reading and writing coils and registers: 1 to 4 read, 5 and 6
// write one, 15 and 16 write several.
bool isValidFunctionCode(int code)
{
    return (code >= 1 && code <= 6) || code == 15 || code == 16;
}

// A variable name is enough by itself. Without one, the row needs both an endpoint and a valid
// function code, so an IP address beside an empty code cell does not count.
bool isConfiguredRow(const ModebusCommamdTableView *table, int row)
{
    if (!table || !table->model() || row < 0 || row >= table->model()->rowCount())
        return false;
    if (!rowRole(table, row, ModbusRole::Variable).isEmpty())
        return true;
    const QString endpoint = cellText(table, row, table->tcpMode() ? Ip : ComPort);
    return !endpoint.isEmpty() && isValidFunctionCode(cellInt(table, row, FunctionCode));
}

// Uses the same test as masterContent, so the count equals the number of commands exported.
int countConfiguredCommands(const ModbusConfig *frame)
{
    const ModebusCommamdTableView *table = frame ? frame->commandTable() : nullptr;
    if (!table || !table->model())
        return 0;
    int count = 0;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        if (isConfiguredRow(table, r))
            ++count;
    return count;
}

// The caller must pass a table with a model and an existing row. Optional cells are left out when
// empty, while numeric ones such as slave_id are written as 0.
QJsonObject commandJson(const ModebusCommamdTableView *table, int row)
{
    QJsonObject command;
    if (table->tcpMode()) {
        if (!cellText(table, row, Ip).isEmpty())
            command.insert(QStringLiteral("ip"), cellText(table, row, Ip));
        const QString port = cellText(table, row, Port);
        // 502 is the standard Modbus TCP port, used when the cell is empty.
        command.insert(QStringLiteral("port"), port.isEmpty() ? 502 : port.toInt());
    } else {
        if (!cellText(table, row, ComPort).isEmpty())
            command.insert(QStringLiteral("com_id"), cellText(table, row, ComPort));
        command.insert(QStringLiteral("format"), cellInt(table, row, Format) == 1 ? "ASCII" : "RTU");
    }
    command.insert(QStringLiteral("slave_id"), cellInt(table, row, SlaveId));
    command.insert(QStringLiteral("fun_code"), cellInt(table, row, FunctionCode));
    command.insert(QStringLiteral("reg"), cellInt(table, row, SlaveRegister));
    command.insert(QStringLiteral("quantity"), cellInt(table, row, Quantity));
    if (!cellText(table, row, Timeout).isEmpty())
        command.insert(QStringLiteral("timeout_ms"), cellInt(table, row, Timeout));
    command.insert(QStringLiteral("trigger_mode"), triggerModeName(cellInt(table, row, TriggerMode)));
    const QString triggerVariable = rowRole(table, row, ModbusRole::TriggerVariable);
    const QString condition = cellText(table, row, TriggerCondition);
    // With a trigger variable, its stored address takes precedence over the cell's text, which
    // serves when no address is stored.
    if (!triggerVariable.isEmpty()) {
        command.insert(QStringLiteral("trigger_variable"), triggerVariable);
        const QString address = rowRole(table, row, ModbusRole::TriggerAddress);
        command.insert(QStringLiteral("trigger_condition"), address.isEmpty() ? condition : address);
    } else if (!condition.isEmpty()) {
        command.insert(QStringLiteral("trigger_condition"), condition);
    }
    command.insert(QStringLiteral("swap_bytes"), cellInt(table, row, SwapBytes) != 0);
    // Slots count from one and follow the table row, not the position in the exported array.
    command.insert(QStringLiteral("slot"), row + 1);
    const QString map = cellText(table, row, Mapping);
    if (!map.isEmpty()) {
        command.insert(QStringLiteral("mapping_address"), map);
        // Text such as "%" normalizes to nothing; then only mapping_address is written.
        if (!normalizeAddress(map).isEmpty())
            command.insert(QStringLiteral("at"), normalizeAddress(map));
    }
    if (!cellText(table, row, Status).isEmpty())
        command.insert(QStringLiteral("status_address"), cellText(table, row, Status));
    // make_pair turns both string literals into const char pointers, giving the two entries the
    // one type that the braced list needs.
    for (const auto &role : {std::make_pair(int(ModbusRole::Variable), "variable"),
                             std::make_pair(int(ModbusRole::StatusVariable), "status_variable")})
        if (!rowRole(table, row, role.first).isEmpty())
            command.insert(QLatin1String(role.second), rowRole(table, row, role.first));
    return command;
}

// The frame must not be null, but a missing table gives an empty command list. Skipped rows leave
// gaps in the slots: with rows 0 and 2 configured, the commands carry slots 1 and 3.
QJsonObject masterContent(const ModbusConfig *frame)
{
    QJsonObject content{{"mode", "replace"}, {"tab", frame->varTabName()}};
    QJsonArray commands;
    const ModebusCommamdTableView *table = frame->commandTable();
    for (int r = 0; table && table->model() && r < table->model()->rowCount(); ++r)
        if (isConfiguredRow(table, r))
            commands.append(commandJson(table, r));
    content.insert(QStringLiteral("commands"), commands);
    return content;
}

// "port" is a number for TCP but the selected port's text for COM, so a reader must know the
// leaf's kind first.
QJsonObject slaveContent(const ModbusSlaveConfig *frame)
{
    if (frame->isTcp())
        return QJsonObject{{"port", frame->spinBox_tcpport->value()},
                           {"transmission_mode", frame->comboBox_tcpmode->currentText()},
                           {"comm_access", frame->comboBox_tcpascess->currentText()},
                           {"connect_mode", frame->comboBox_connectMode->currentText()},
                           {"timeout_ms", frame->spinBox_Tcptimerout->value()}};
    return QJsonObject{{"port", frame->comboBox_com->currentText()},
                       {"slave_id", frame->spinBox_ID->value()},
                       {"transmission_mode", frame->comboBox_mode->currentText()},
                       {"comm_access", frame->comboBox_ascess->currentText()},
                       {"timeout_ms", frame->spinBox_timeout->value()}};
}

} // namespace ModbusConfigOps
