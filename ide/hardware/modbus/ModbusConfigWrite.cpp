/*
 * Checks and applies AI requests that fill, read or delete Modbus master and slave frames. A
 * master write first validates each command, then snapshots the table, rebuilds or extends its
 * rows, claims addresses from the PLC's map service and finally writes the matching user
 * variables. Until those variables are written, a failure goes through one rollback path that
 * restores rows, bindings and tab name. Slave writes are simpler: the checked settings go to the
 * frame in one call. The table rows are the shared state, and map bindings are requested by row
 * index, so bindings must be released before rows move or vanish.
 */
#include "ModbusCellEditors.h"
#include "ModbusConfigOps.h"
#include "ModbusFrames.h"
#include "ModbusManager.h"
#include "ModebusCommamdTableView.h"

#include <agent/base/AiOutcome.h>
#include <frames/AiFrameRecords.h>
#include <frames/FrameHost.h>
#include <hardware/doc/FieldbusMapTable.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/UserVariableFrameLookup.h>
#include <variables/frames/Var_formForm.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>

#include <cmath>

using namespace ModbusColumn;

namespace ModbusConfigOps {

namespace {

// These are free functions without a QObject to supply tr(), so the translation context is fixed
// here by name. Changing the context string would detach the texts from their translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("ModbusConfigOps", text);
}

const QString kRequiredHint = QStringLiteral("See modbus-tools-plan: Master command required fields");
const QString kConflictHint = QStringLiteral("Modbus RTU master and slave cannot share the same serial port");

// Reads the stored value under Qt::UserRole rather than the text a view would display. setCell
// writes the same role by default, so the two agree on where a value lives.
QString cell(const ModebusCommamdTableView *table, int row, int column)
{
    return table->model()->data(table->model()->index(row, column), Qt::UserRole).toString().trimmed();
}

// Values that have no column of their own, such as the bound variable names, hang on the No cell
// of the row under separate roles. This is the reader for them.
QString role(const ModebusCommamdTableView *table, int row, int which)
{
    return table->model()->data(table->model()->index(row, No), which).toString().trimmed();
}

// With the default role this sets a column's value. Callers that store a per-row extra pass the No
// column together with a ModbusRole value.
void setCell(ModebusCommamdTableView *table, int row, int column, const QVariant &value, int which = Qt::UserRole)
{
    table->model()->setData(table->model()->index(row, column), value, which);
}

// Absent, or a text that is blank after trimming.
bool missing(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A number counts as present whatever its value, so a reg of 0 passes; a string of blanks does
    // not.
    return value.isUndefined() || (value.isString() && value.toString().trimmed().isEmpty());
}

// Yields an empty string both for an absent key and for a value that is not a string, so callers
// need a single isEmpty() test for optional text fields.
QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

// Accepts the spellings a JSON producer may use for a boolean: true, a nonzero number, "true" in
// any case, or "1". Everything else, including an absent key and a text like "yes", reads as
// false.
bool flag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString t = value.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
    }
    return false;
}

bool asciiFormat(const QJsonValue &value)
{
    // A prefix test after upper-casing, so "ascii" and "ASCII mode" both match. An absent or
    // different value gives false, which writeMaster stores as format 0.
    return value.isString() && value.toString().trimmed().toUpper().startsWith(QLatin1String("ASCII"));
}

PLC_Project *frameProject(const Framebase *frame)
{
    return frame ? frame->ownerProject() : nullptr;
}

// Common path for mapping and status addresses. An empty requested address asks the service to
// choose one; otherwise the given address is put forward for validation. Returns the address the
// service answered with, or an empty string with *message filled, so message must point to a
// string.
QString allocate(PLC_Project *plc, const ModebusCommamdTableView *table, int row, const QString &key,
                 const QString &type, int bits, quint8 region, const QString &requested, const char *validateText,
                 const char *allocateText, QString *message)
{
    if (!plc) {
        *message = tr("PLC project is unavailable");
        return QString();
    }
    IFieldbusMapService *service = plc->mapService();
    if (!service) {
        *message = tr("Fieldbus map service is unavailable");
        return QString();
    }
    // The row's own earlier claim is dropped first; otherwise it could stand in the way of the new
    // request for the same row and key.
    releaseBinding(service, table, row, key);
    FieldbusMapRequest request = table->bindingRequest(
        requested.isEmpty() ? FieldbusMapRequest::Allocate : FieldbusMapRequest::Validate, row, key);
    request.proposedAddress = requested;
    request.plcType = type;
    request.bitWidth = bits;
    request.region = region;
    FieldbusMapReply reply;
    // Success needs all three: the request was handled, the reply is ok and it carries an address.
    // The service's own message wins over the general text when there is one.
    if (service->handle(request, reply) && reply.ok && !reply.address.isEmpty())
        return reply.address;
    *message = !reply.message.isEmpty() ? reply.message : tr(requested.isEmpty() ? allocateText : validateText);
    return QString();
}

// Everything a row holds, so that a failed write can put the table back.
struct RowSnapshot
{
    // Indexed by column number, from 0 to Count - 1.
    QVector<QVariant> cells;
    // Indexed by offset from ModbusRole::Variable, so entry 0 is the Variable role itself.
    // restoreRows depends on the same offset.
    QVector<QVariant> roles;
};

QVector<RowSnapshot> snapshotRows(const ModebusCommamdTableView *table)
{
    QVector<RowSnapshot> rows;
    const QStandardItemModel *model = table->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        RowSnapshot row;
        // The cells are read without trimming or conversion, so an unset cell stays an invalid
        // QVariant and can be told apart from an empty text on the way back.
        for (int c = 0; c < Count; ++c)
            row.cells << model->data(model->index(r, c), Qt::UserRole);
        // Walks the roles as one continuous number range. A role added outside
        // Variable..TriggerAddress would not be captured and would be lost when a write is rolled
        // back.
        for (int which = ModbusRole::Variable; which <= ModbusRole::TriggerAddress; ++which)
            row.roles << model->data(model->index(r, No), which);
        rows << row;
    }
    return rows;
}

// Rebuilds the table from a snapshot instead of patching it, because the failed write may have
// removed, added or half filled rows. The caller releases the bindings of the present rows
// beforehand, while those rows still exist.
void restoreRows(ModebusCommamdTableView *table, const QVector<RowSnapshot> &rows)
{
    table->removeAllRows();
    const int first = table->appendEmptyRows(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const RowSnapshot &snapshot = rows[i];
        const int r = first + i;
        // Column 0 is not copied back; the rows are renumbered after the loop. Invalid values are
        // skipped so that a fresh row keeps what appendEmptyRows gave it.
        for (int c = 1; c < Count; ++c)
            if (snapshot.cells[c].isValid())
                setCell(table, r, c, snapshot.cells[c]);
        for (int i = 0; i < snapshot.roles.size(); ++i)
            if (snapshot.roles[i].isValid())
                setCell(table, r, No, snapshot.roles[i], ModbusRole::Variable + i);
        // The row's widgets are loaded after its cells and roles are in place, as they are in
        // writeMaster.
        table->loadRowWidgets(r);
    }
    table->renumberRows();
    // The bindings follow the restored cells again.
    emit table->rowsEdited();
}

} // namespace

QJsonObject errorJson(const QString &code, const QString &message, const QString &hint)
{
    return AiOutcome::failure(code, message, hint).toJson();
}

AiFrameWriteResult writeError(const QString &code, const QString &message, const QString &hint)
{
    AiFrameWriteResult result = AiOutcome::failure(code, message, hint).to<AiFrameWriteResult>();
    // Marks a failed write with -1 units, distinct from the count a successful write reports.
    result.writtenUnits = -1;
    return result;
}

QString mapVariableType(int words)
{
    // The upper bound is inclusive, hence words - 1: 3 words give ARRAY[0..2] OF WORD, while 1
    // word or fewer gives a plain WORD.
    return words > 1 ? QStringLiteral("ARRAY[0..%1] OF WORD").arg(words - 1) : QStringLiteral("WORD");
}

QString requestedMapAddress(const QJsonObject &command)
{
    // The first nonblank alias wins. For commands that passed checkCommand the order cannot change
    // the target, since that check rejects aliases that normalize to different addresses.
    for (const char *key : {"mapping_address", "map", "at"}) {
        const QString t = text(command, key);
        if (!t.isEmpty())
            return t;
    }
    return QString();
}

QString allocateMapAddress(PLC_Project *plc, const ModebusCommamdTableView *table, int row, int words,
                           const QString &requested, QString *message)
{
    // One word is requested by type, as WORD with bit width 0. A longer block is requested by
    // width with an empty type: 4 words give 64 bits. Zero or negative counts are treated as one
    // word.
    const int w = qMax(1, words);
    return allocate(plc, table, row, QLatin1String(kModbusMappingKey), w == 1 ? QStringLiteral("WORD") : QString(),
                    w == 1 ? 0 : 16 * w, FieldbusMapD, requested.trimmed(), "Map address validation failed",
                    "Map address allocation failed", message);
}

QString allocateStatusAddress(PLC_Project *plc, const ModebusCommamdTableView *table, int row,
                              const QString &requested, QString *message)
{
    // A status is a single BOOL bit in the M region, under its own key, so it can be bound and
    // released apart from the row's mapping address.
    return allocate(plc, table, row, QLatin1String(kModbusStatusKey), QStringLiteral("BOOL"), 1, FieldbusMapM,
                    requested.trimmed(), "Status address validation failed", "Status address allocation failed",
                    message);
}

void releaseBinding(IFieldbusMapService *service, const ModebusCommamdTableView *table, int row, const QString &key)
{
    // Without a service or table there is nothing to release, so callers can pass on a null
    // mapService() unchecked.
    if (!service || !table)
        return;
    // The outcome is dropped on purpose: a release is also sent for rows that may have no binding
    // under this key.
    FieldbusMapReply ignored;
    service->handle(table->bindingRequest(FieldbusMapRequest::Release, row, key), ignored);
}

// Releases both keys a row can hold. The row number is only passed into the request, which lets
// deleteCommand call this for the old index of a row that has already moved up.
void releaseRowBindings(PLC_Project *plc, const ModebusCommamdTableView *table, int row)
{
    IFieldbusMapService *service = plc ? plc->mapService() : nullptr;
    releaseBinding(service, table, row, QLatin1String(kModbusMappingKey));
    releaseBinding(service, table, row, QLatin1String(kModbusStatusKey));
}

// Call this before the rows are removed, since it takes the row indexes to release from the
// present row count.
void releaseAllBindings(PLC_Project *plc, const ModebusCommamdTableView *table)
{
    if (!plc || !table || !table->model())
        return;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        releaseRowBindings(plc, table, r);
}

// Tells a bit address, which needs a BOOL variable made for it, from a variable reference or a
// plain number. Only the prefix decides; the digits behind it are not examined.
bool isTriggerBitAddress(const QString &value)
{
    const QString t = value.trimmed().toUpper();
    // A leading $ marks a reference to an existing variable, the form resolveTrigger itself
    // produces.
    if (t.isEmpty() || t.startsWith(QLatin1Char('$')))
        return false;
    bool number = false;
    t.toLongLong(&number);
    if (number)
        return false;
    // D counts only with the dot straight after it, so "D.1" passes and a word address such as
    // "D100" does not.
    return t.startsWith(QLatin1Char('Y')) || t.startsWith(QLatin1Char('M')) || t.startsWith(QLatin1Char('S')) ||
           t.startsWith(QLatin1String("D."));
}

QString defaultTriggerVariableName(const QString &address)
{
    // Dots become underscores so that the address can be part of a variable name: a normalized
    // address of M10.1 gives MB_TRIG_M10_1. The same address gives the same name on each write, so
    // a repeated write updates the variable instead of adding another.
    return QStringLiteral("MB_TRIG_") + normalizeAddress(address).replace(QLatin1Char('.'), QLatin1Char('_'));
}

// Turns a trigger condition into what the table stores. A bit address is replaced by $ plus a
// variable name, and the variable's row is returned for the caller to write. The triggers map is
// shared by the commands of one write and gains an entry for each new address.
ModbusTriggerBinding resolveTrigger(int mode, const QString &condition, const QString &requestedName,
                                    const QString &leaf, QMap<QString, QString> &triggers)
{
    ModbusTriggerBinding binding;
    binding.condition = condition;
    // Mode 0 has no trigger bit; the condition is passed through unchanged and no variable is
    // named.
    if (mode == 0)
        return binding;
    const QString trimmed = condition.trimmed();
    binding.condition = trimmed;
    // A variable reference or a text that is not a bit address is kept as the condition. The empty
    // variableName tells the caller that there is nothing to bind.
    if (trimmed.startsWith(QLatin1Char('$')) || !isTriggerBitAddress(trimmed))
        return binding;
    const QString address = normalizeAddress(trimmed);
    // Two commands triggered by the same bit share one variable. The second takes the name already
    // chosen, even if it asked for another, and gets an empty variableRow so that the variable is
    // not written twice. The normalized address is the key, so different spellings of it meet
    // here.
    const auto known = triggers.constFind(address);
    if (known != triggers.constEnd()) {
        binding.variableName = known.value();
    } else {
        binding.variableName =
            requestedName.trimmed().isEmpty() ? defaultTriggerVariableName(address) : requestedName.trimmed();
        triggers.insert(address, binding.variableName);
        binding.variableRow = QJsonObject{
            {"name", binding.variableName},
            {"type", "BOOL"},
            {"at", address},
            {"comment", QStringLiteral("Modbus trigger (%1, %2 at %3)").arg(leaf, triggerModeName(mode), address)}};
    }
    binding.address = address;
    binding.condition = QLatin1Char('$') + binding.variableName;
    return binding;
}

bool isProjectSerialPort(const PLC_Project *plc, const QString &name)
{
    // With no PLC no name can be confirmed, so the answer is false, and a COM write on a frame
    // without a project is refused.
    if (!plc || name.trimmed().isEmpty())
        return false;
    for (const SerialPortSpec &port : plc->serialPorts())
        if (port.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Builds the advice sent with a rejected port: the general rule, then the names the project does
// have. Without a PLC or named ports, just the rule is returned.
QString serialPortHint(const PLC_Project *plc)
{
    QStringList names;
    if (plc)
        for (const SerialPortSpec &port : plc->serialPorts())
            if (!port.name.trimmed().isEmpty())
                names << port.name.trimmed();
    const QString base = tr("Use a PLC device serial port name from the project (commonly com0), not a Windows PC "
                            "port like COM1.");
    return names.isEmpty() ? base : base + QStringLiteral(" Available: ") + names.join(QStringLiteral(", "));
}

bool masterUsesComPort(const ModbusConfig *frame, const QString &port)
{
    const ModebusCommamdTableView *table = frame ? frame->commandTable() : nullptr;
    // The table tests sit in the loop condition, so a null frame, table or model ends the loop at
    // once and the answer is false.
    for (int r = 0; table && table->model() && r < table->model()->rowCount(); ++r)
        if (cell(table, r, ComPort).compare(port.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Returns true when the port may be used. Master and slave on the same serial line exclude each
// other, so kind 2 looks at the COM slave of this PLC and kind 4 at its COM master.
bool checkComPortConflict(const PLC_Project *plc, int kind, const QString &port, QString *message)
{
    // TCP kinds, a blank port and a missing PLC have nothing to compare and pass.
    if (!plc || port.trimmed().isEmpty() || (kind != 2 && kind != 4))
        return true;
    bool conflict = false;
    if (kind == 2) {
        // The other frame is looked up by its full path, so the leaf name here must stay equal to
        // the one the frames carry. If no such frame is found, the cast gives null and there is no
        // conflict.
        auto *slave = qobject_cast<ModbusSlaveConfig *>(plc->findFrameByFullPath(plc->name + "/MB COM Slave"));
        conflict = slave && slave->comPortName().compare(port.trimmed(), Qt::CaseInsensitive) == 0;
    } else {
        // A master names its port per command, so one matching row is enough for a conflict; the
        // slave has a single port to compare.
        auto *master = qobject_cast<ModbusConfig *>(plc->findFrameByFullPath(plc->name + "/MB COM Master"));
        conflict = master && masterUsesComPort(master, port);
    }
    if (conflict && message)
        *message = tr("%1 is used by both MB COM Master and MB COM Slave").arg(port.trimmed());
    return !conflict;
}

// Adds or replaces variables in one tab by reading the whole tab, changing the list and writing it
// back. Names are matched trimmed and without regard to case. Returns ok, created and, if the form
// supplied it, the tab entry; otherwise an error object.
QJsonObject upsertUserVariables(PLC_Project *plc, const QJsonArray &rows, const QString &tab)
{
    QJsonObject result{{"tab", tab}};
    Var_formForm *form = userVariableFrame<Var_formForm>(plc);
    if (!form)
        return errorJson(QStringLiteral("variable_bind_failed"), tr("User variable form not available"));
    QJsonArray list = form->exportTabVarManifest(tab);
    QMap<QString, int> index;
    // Maps each name to its position. If the tab holds a name twice, the later position overwrites
    // the earlier one and is the one replaced below.
    for (int i = 0; i < list.size(); ++i)
        index.insert(list[i].toObject().value(QStringLiteral("name")).toString().trimmed().toLower(), i);
    for (const QJsonValue &value : rows) {
        const QJsonObject given = value.toObject();
        const QString name = given.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        // The row is built from the given fields alone and takes the place of an existing one as a
        // whole; it is not merged field by field.
        QJsonObject row{{"name", name}};
        for (const char *key : {"type", "at", "comment"})
            if (!text(given, key).isEmpty())
                row.insert(QLatin1String(key), text(given, key));
        const auto found = index.constFind(name.toLower());
        if (found != index.constEnd()) {
            list[found.value()] = row;
        } else {
            // The size is taken before the append, because that is the index the new row will get:
            // with 5 rows present it is 5. Recording it lets a later row of the same name in this
            // call replace this one instead of adding a duplicate.
            index.insert(name.toLower(), list.size());
            list.append(row);
        }
    }
    const AiFrameWriteResult write = form->aiWriteUserVarRows(list, tab, true, true, QStringLiteral("Write"));
    if (!write.ok)
        return errorJson(QStringLiteral("variable_bind_failed"),
                         write.message.isEmpty() ? tr("Failed to write Modbus user variables") : write.message);
    result.insert(QStringLiteral("ok"), true);
    result.insert(QStringLiteral("created"), write.data.value(QStringLiteral("created")).toBool());
    const QJsonObject entry = write.data.value(QStringLiteral("user_var_tab_entry")).toObject();
    if (!entry.isEmpty())
        result.insert(QStringLiteral("user_var_tab_entry"), entry);
    return result;
}

// Removes variables by writing back the tab without them. Names not found in the tab are ignored,
// so the call succeeds for variables that are already gone.
QJsonObject removeUserVariables(PLC_Project *plc, const QStringList &names, const QString &tab)
{
    // Answers before the form is looked up, so having nothing to remove cannot fail for lack of a
    // form.
    if (names.isEmpty())
        return QJsonObject{{"ok", true}};
    Var_formForm *form = userVariableFrame<Var_formForm>(plc);
    if (!form)
        return errorJson(QStringLiteral("variable_bind_failed"), tr("User variable form not available"));
    // A set in the same trimmed, lower-case form as the comparison below; repeated names from
    // boundVariables collapse here.
    QSet<QString> gone;
    for (const QString &name : names)
        gone.insert(name.trimmed().toLower());
    QJsonArray kept;
    for (const QJsonValue &value : form->exportTabVarManifest(tab))
        if (!gone.contains(value.toObject().value(QStringLiteral("name")).toString().trimmed().toLower()))
            kept.append(value);
    const AiFrameWriteResult write = form->aiWriteUserVarRows(kept, tab, true, true, QStringLiteral("Write"));
    if (!write.ok)
        return errorJson(QStringLiteral("variable_bind_failed"), write.message);
    return QJsonObject{{"ok", true}};
}

// Collects mapping, status and trigger variable names over the table. A trigger shared by several
// rows appears once per row, so callers must cope with repeats.
QStringList boundVariables(const ModebusCommamdTableView *table)
{
    QStringList names;
    for (int r = 0; table && table->model() && r < table->model()->rowCount(); ++r)
        for (int which : {int(ModbusRole::Variable), int(ModbusRole::StatusVariable), int(ModbusRole::TriggerVariable)})
            if (!role(table, r, which).isEmpty())
                names << role(table, r, which);
    return names;
}

// Reduces the tab entry to name, type, comment and address, leaving out blank fields and entries
// without a name, so the reply carries no more than is useful.
QJsonArray manifestVars(const QJsonObject &tabEntry)
{
    QJsonArray vars;
    for (const QJsonValue &value : tabEntry.value(QStringLiteral("vars")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (text(entry, "name").isEmpty())
            continue;
        QJsonObject compact{{"name", text(entry, "name")}};
        for (const char *key : {"type", "comment", "at"})
            if (!text(entry, key).isEmpty())
                compact.insert(QLatin1String(key), text(entry, key));
        vars.append(compact);
    }
    return vars;
}

AiFrameReadResult readMaster(const ModbusConfig *frame)
{
    AiFrameReadResult result;
    if (!frame) {
        result.errorCode = QStringLiteral("frame_not_found");
        result.errorMessage = tr("Modbus master frame not found");
        return result;
    }
    const QJsonObject content = masterContent(frame);
    const int n = content.value(QStringLiteral("commands")).toArray().size();
    result.ok = true;
    result.content = aiJsonContentText(content, QJsonObject(),
                                       QJsonObject{{"write", "Do not pass read-only Read field on Write: slot. Optional "
                                                             "per command: at / mapping_address (omit for "
                                                             "auto-allocate)."}});
    result.contentKind = QStringLiteral("json");
    result.firstLine = 1;
    result.lastLine = n;
    result.totalLines = n;
    return result;
}

// The settings are one indivisible unit, so the line fields are fixed at 1 of 1, in contrast to
// the per-command count of readMaster.
AiFrameReadResult readSlave(const ModbusSlaveConfig *frame)
{
    AiFrameReadResult result;
    if (!frame) {
        result.errorCode = QStringLiteral("frame_not_found");
        result.errorMessage = tr("Modbus slave frame not found");
        return result;
    }
    result.ok = true;
    result.content = aiJsonContentText(
        frame->settingsJson(), QJsonObject(),
        QJsonObject{{"write", "Slave Write: same fields as Read content (port, transmission_mode, comm_access, etc.)."}});
    result.contentKind = QStringLiteral("json");
    result.firstLine = 1;
    result.lastLine = 1;
    result.totalLines = 1;
    return result;
}

namespace {

// The checks of one command; an empty code passes.
AiFrameWriteResult checkCommand(const PLC_Project *plc, bool tcp, const QJsonValue &value, int j)
{
    // Puts the zero-based position in the request before the message, so the caller can tell which
    // entry of commands[] was refused.
    auto fail = [j](const QString &code, const QString &message, const QString &hint = QString()) {
        return writeError(code, QStringLiteral("commands[%1]: ").arg(j) + message, hint);
    };
    if (!value.isObject())
        return writeError(QStringLiteral("invalid_param"), tr("commands[%1] must be an object").arg(j));
    const QJsonObject c = value.toObject();
    // These keys are refused rather than ignored. Since the match is on the whole key,
    // status_variable and status_address remain allowed.
    for (const char *key : {"status", "ste", "slot", "type"})
        if (c.contains(QLatin1String(key)))
            return fail(QStringLiteral("forbidden_param"), tr("forbidden field \"%1\"").arg(QLatin1String(key)));
    // Holds the first address given. The aliases may appear together as long as they normalize to
    // the same address; comparing the normalized form lets differently written but equal addresses
    // pass.
    QString base;
    for (const char *key : {"at", "mapping_address", "map"}) {
        const QString t = text(c, key);
        if (t.isEmpty())
            continue;
        const QString normal = normalizeAddress(t);
        if (!base.isEmpty() && normal.compare(base, Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("invalid_param"),
                        tr("at, map, and mapping_address must refer to the same base address"));
        base = normal;
    }
    if (tcp && c.contains(QStringLiteral("com_id")))
        return fail(QStringLiteral("forbidden_param"), tr("TCP Master must not include \"com_id\""));
    if (!tcp && c.contains(QStringLiteral("ip")))
        return fail(QStringLiteral("invalid_param"), tr("COM Master must not include \"ip\""));
    // Gives each missing field the same code and hint. It captures fail by reference and is used
    // only within this call.
    auto required = [&](const char *key) {
        return fail(QStringLiteral("missing_required_params"),
                    tr("missing required field \"%1\"").arg(QLatin1String(key)), kRequiredHint);
    };
    if (tcp && missing(c, QStringLiteral("ip")))
        return required("ip");
    if (!tcp) {
        // Presence is tested before the project lookup, so an absent com_id is reported as missing
        // and not as an unknown port.
        if (missing(c, QStringLiteral("com_id")))
            return required("com_id");
        const QString port = text(c, "com_id");
        if (!isProjectSerialPort(plc, port))
            return fail(QStringLiteral("invalid_param"), tr("com_id \"%1\" is not a project serial port").arg(port),
                        serialPortHint(plc));
        QString conflict;
        // Kind 2 is the COM master. A clash concerns the port as a whole and not one entry, so
        // this error goes out without the commands[] prefix.
        if (!checkComPortConflict(plc, 2, port, &conflict))
            return writeError(QStringLiteral("com_port_conflict"), conflict, kConflictHint);
    }
    // Presence of the shared fields is settled before any of them is parsed, so the fallback
    // values in the parsing below never stand in for a missing field.
    for (const char *key : {"slave_id", "fun_code", "reg", "quantity", "variable"})
        if (missing(c, QLatin1String(key)))
            return required(key);
    if (c.value(QStringLiteral("variable")).isArray())
        return fail(QStringLiteral("invalid_param"), tr("variable must be a single string, not an array"));
    const QString invalid = QStringLiteral("invalid_param");
    bool ok = false;
    const int function = jsonToInt(c.value(QStringLiteral("fun_code")), &ok, 0);
    if (!ok || !isValidFunctionCode(function))
        return fail(invalid, tr("fun_code must be one of 1,2,3,4,5,6,15,16"));
    const int quantity = jsonToInt(c.value(QStringLiteral("quantity")), &ok, 0);
    if (!ok || quantity <= 0)
        return fail(invalid, tr("quantity must be > 0"));
    // Functions 5 and 6 write a single coil or register, so a larger quantity has no meaning for
    // them.
    if ((function == 5 || function == 6) && quantity != 1)
        return fail(invalid, tr("quantity must be 1 for fun_code 5/6"));
    // Only whether the value parses matters here; the number itself is read again when writeMaster
    // fills the row.
    jsonToInt(c.value(QStringLiteral("reg")), &ok, 0);
    if (!ok)
        return fail(invalid, tr("reg must be an integer (number or decimal string)"));
    const int slave = jsonToInt(c.value(QStringLiteral("slave_id")), &ok, 0);
    if (!ok)
        return fail(invalid, tr("slave_id must be an integer (number or decimal string)"));
    if (tcp) {
        // TCP accepts 0 as slave_id, while the COM branch below starts at 1.
        if (slave < 0 || slave > 99999)
            return fail(invalid, tr("slave_id must be 0..99999 for TCP"));
        if (c.contains(QStringLiteral("port"))) {
            // The port is optional and is checked only when given; writeMaster fills in the
            // default otherwise.
            const int port = jsonToInt(c.value(QStringLiteral("port")), &ok, -1);
            if (!ok || port < 1 || port > 65535)
                return fail(invalid, tr("port must be 1..65535"));
        }
    } else if (slave < 1 || slave > 99999) {
        return fail(invalid, tr("slave_id must be 1..99999 for COM"));
    }
    if (c.contains(QStringLiteral("timeout_ms"))) {
        const int timeout = jsonToInt(c.value(QStringLiteral("timeout_ms")), &ok, -1);
        if (!ok || timeout < 0)
            return fail(invalid, tr("timeout_ms must be an integer >= 0"));
    }
    const int mode = parseTriggerMode(c.value(QStringLiteral("trigger_mode")), &ok);
    if (!ok)
        return fail(invalid, tr("invalid trigger_mode"));
    // Mode 0 needs no condition, and writeMaster supplies one. Each other mode waits on something,
    // so a blank condition is refused here, before the table is touched.
    if (mode != 0) {
        if (text(c, "trigger_condition").isEmpty())
            return fail(QStringLiteral("missing_required_params"),
                        tr("trigger_condition is required when trigger_mode is not loop"),
                        QStringLiteral("For external/change/start/stop triggers, provide a BOOL address or variable"));
        const QString trigger = text(c, "trigger_variable");
        // The trigger bit gets its own BOOL row in the same tab, where rows are matched by name. A
        // shared name would make one row replace the other. A blank status_variable cannot match,
        // because trigger is not empty here.
        if (!trigger.isEmpty() && (trigger.compare(text(c, "variable"), Qt::CaseInsensitive) == 0 ||
                                   trigger.compare(text(c, "status_variable"), Qt::CaseInsensitive) == 0))
            return fail(invalid, tr("trigger_variable must differ from variable and status_variable"));
    }
    // A result without an error code means the command passed; the caller tests errorCode and not
    // ok.
    return AiFrameWriteResult{};
}

} // namespace

// Runs in two halves: everything that can be judged from the request is checked first without side
// effects, then rows, bindings and variables are changed with a rollback at hand. The PLC comes
// from the frame, so the project argument is unnamed and may be null.
AiFrameWriteResult writeMaster(ProjectMag *, ModbusConfig *frame, const QJsonObject &content, bool created)
{
    if (!frame)
        return writeError(QStringLiteral("frame_not_found"), tr("Modbus master frame not found"));
    ModebusCommamdTableView *table = frame->commandTable();
    if (!table || !table->model())
        return writeError(QStringLiteral("frame_not_found"), tr("Command table unavailable"));
    // Addresses belong to single commands. Refusing these keys at the top level prevents a request
    // from seeming to set an address that would be ignored.
    for (const char *key : {"map", "mapping_address", "MAP", "at", "bindings", "io_mapping"})
        if (content.contains(QLatin1String(key)))
            return writeError(QStringLiteral("forbidden_param"),
                              tr("Forbidden field \"%1\" in content").arg(QLatin1String(key)),
                              QStringLiteral("Map addresses belong in commands[]; use optional at or mapping_address "
                                             "per command"));
    // An absent mode, or one that is not a string, means replace; text is compared trimmed and in
    // lower case.
    const QString mode = content.value(QStringLiteral("mode")).isString()
                             ? content.value(QStringLiteral("mode")).toString().trimmed().toLower()
                             : QStringLiteral("replace");
    if (mode != QLatin1String("replace") && mode != QLatin1String("append"))
        return writeError(QStringLiteral("invalid_param"), tr("mode must be \"replace\" or \"append\""));
    const QJsonValue commandsValue = content.value(QStringLiteral("commands"));
    if (!commandsValue.isArray())
        return writeError(QStringLiteral("missing_required_params"), tr("Missing required field \"commands\""),
                          kRequiredHint);
    const QJsonArray commands = commandsValue.toArray();
    // An empty list in replace mode would wipe the table, so it is refused and the hint points to
    // Delete instead.
    if (commands.isEmpty())
        return writeError(QStringLiteral("empty_commands_not_allowed"),
                          tr("commands must not be empty; Write cannot clear the command table"),
                          QStringLiteral("To remove a command row, use Delete with slot. To remove the whole Modbus "
                                         "frame, Delete the path without slot."));
    const bool tcp = frame->isTcp();
    const QString tab = content.value(QStringLiteral("tab")).isString()
                            ? content.value(QStringLiteral("tab")).toString().trimmed()
                            : QString(tcp ? "ModbusTcp_var" : "ModbusMB_Var");
    if (tab.isEmpty())
        return writeError(QStringLiteral("invalid_param"), tr("tab must not be empty"));
    const bool append = mode == QLatin1String("append");
    // In append mode the configured rows count toward the limit; in replace mode they are about to
    // go and count as 0. With 3 configured rows, appending 2 is checked as 5.
    const int kept = append ? countConfiguredCommands(frame) : 0;
    if (kept + commands.size() > kMaxModbusRows)
        return writeError(QStringLiteral("commands_limit_exceeded"), tr("Command table exceeds %1 rows").arg(kMaxModbusRows));
    PLC_Project *plc = frameProject(frame);
    // All commands are checked before the first change, so a bad last command leaves the table
    // exactly as it was.
    for (int j = 0; j < commands.size(); ++j) {
        AiFrameWriteResult check = checkCommand(plc, tcp, commands[j], j);
        if (!check.errorCode.isEmpty())
            return check;
    }

    // Every check passed: the tab name and the table change only now, and a
    // failure below puts the rows, their bindings and the tab name back.
    const QVector<RowSnapshot> before = snapshotRows(table);
    const QString tabBefore = frame->varTabName();
    // The old names must be read now, as the rows that carry them are removed below. Append mode
    // keeps its old rows, so there is nothing to compare later.
    const QStringList previous = append ? QStringList() : boundVariables(table);
    frame->setVarTabName(tab);
    // Keeps the row edits below out of the undo history. It is a counter, so it can nest with
    // other holders.
    ++table->undoSuspendCount;
    struct Resume
    {
        ModebusCommamdTableView *table;
        // Lowers the count on each way out, including the early returns through failApply. The
        // rollback therefore also runs with undo suspended.
        ~Resume() { --table->undoSuspendCount; }
    } resume{table};
    if (append) {
        // Drops unconfigured rows at the end so that new commands follow the last configured one.
        // Going from the bottom up keeps the remaining indexes valid, and the walk stops at the
        // first configured row.
        for (int r = table->model()->rowCount() - 1; r >= 0 && !isConfiguredRow(table, r); --r) {
            releaseRowBindings(plc, table, r);
            table->removeRowAt(r);
        }
    } else {
        // Release comes before removal: once the rows are gone, there are no indexes left to name
        // their bindings by.
        releaseAllBindings(plc, table);
        table->removeAllRows();
    }
    // The one way out after the table has changed. It frees what the new rows have claimed, so
    // that the restored rows can take their addresses back, then restores the rows and the tab
    // name and returns the failure it was given.
    auto failApply = [&](const AiFrameWriteResult &failure) {
        releaseAllBindings(plc, table);
        restoreRows(table, before);
        frame->setVarTabName(tabBefore);
        // The history describes edits to rows that have since been removed and recreated, so it is
        // discarded.
        table->undoStack()->clear();
        return failure;
    };

    // Shared by the commands of this write, so that equal trigger bits resolve to one variable.
    QMap<QString, QString> triggers;
    QJsonArray variableRows;
    QStringList bindings;
    const QString leaf = leafName(tcp ? 1 : 2);
    // All rows are added at once; command j then belongs to row first + j, also when earlier rows
    // were kept.
    const int first = table->appendEmptyRows(commands.size());
    for (int j = 0; j < commands.size(); ++j) {
        const QJsonObject c = commands[j].toObject();
        const int r = first + j;
        bool ok = false;
        const int function = jsonToInt(c.value(QStringLiteral("fun_code")), &ok, 0);
        const int quantity = jsonToInt(c.value(QStringLiteral("quantity")), &ok, 0);
        // The word count drives the address span, the variable type and the WordCount role, and
        // deleteCommand reads that role again when rows move up.
        const int words = commandWords(function, quantity);
        if (tcp) {
            setCell(table, r, Ip, text(c, "ip"));
            // 502 is the standard Modbus TCP port, used when the command names none.
            setCell(table, r, Port,
                    QString::number(c.contains(QStringLiteral("port")) ? jsonToInt(c.value(QStringLiteral("port")), &ok, -1)
                                                                       : 502));
        } else {
            setCell(table, r, ComPort, text(c, "com_id"));
            setCell(table, r, Format, asciiFormat(c.value(QStringLiteral("format"))) ? 1 : 0);
        }
        setCell(table, r, SlaveId, QString::number(jsonToInt(c.value(QStringLiteral("slave_id")), &ok, 0)));
        setCell(table, r, FunctionCode, function);
        setCell(table, r, SlaveRegister, QString::number(jsonToInt(c.value(QStringLiteral("reg")), &ok, 0)));
        setCell(table, r, Quantity, QString::number(quantity));
        // An omitted timeout is stored as 1000 rather than left blank.
        setCell(table, r, Timeout,
                QString::number(c.contains(QStringLiteral("timeout_ms"))
                                    ? jsonToInt(c.value(QStringLiteral("timeout_ms")), &ok, -1)
                                    : 1000));
        const int triggerMode = parseTriggerMode(c.value(QStringLiteral("trigger_mode")), &ok);
        setCell(table, r, TriggerMode, triggerMode);
        QString condition = text(c, "trigger_condition");
        // Mode 0 without a condition gets 200. The other modes cannot arrive here with a blank
        // condition, because checkCommand refuses it.
        if (condition.isEmpty() && triggerMode == 0)
            condition = QStringLiteral("200");
        const ModbusTriggerBinding trigger =
            resolveTrigger(triggerMode, condition, text(c, "trigger_variable"), leaf, triggers);
        setCell(table, r, TriggerCondition, trigger.condition);
        // The bit's variable and address are kept beside the $ reference in the condition cell. A
        // reused trigger has a name but an empty variableRow, so the row is marked while the
        // variable is written once.
        if (!trigger.variableName.isEmpty()) {
            setCell(table, r, No, trigger.variableName, ModbusRole::TriggerVariable);
            setCell(table, r, No, trigger.address, ModbusRole::TriggerAddress);
            if (!trigger.variableRow.isEmpty())
                variableRows.append(trigger.variableRow);
        }
        setCell(table, r, SwapBytes, flag(c.value(QStringLiteral("swap_bytes"))) ? 1 : 0);

        const QString requested = requestedMapAddress(c);
        QString message;
        // The address is claimed here, row by row. If a later command fails, failApply gives back
        // the claims of this and the earlier rows.
        const QString map = allocateMapAddress(plc, table, r, words, requested, &message);
        if (map.isEmpty())
            return failApply(writeError(
                requested.isEmpty() ? QStringLiteral("map_allocate_failed") : QStringLiteral("map_validate_failed"),
                QStringLiteral("commands[%1]: %2").arg(j).arg(message),
                requested.isEmpty() ? QString()
                                    : QStringLiteral("Check address span matches quantity/fun_code and is not already "
                                                     "bound")));
        const QString variable = text(c, "variable");
        // The cell keeps the address as the service returned it, while the variable row below uses
        // the normalized form.
        setCell(table, r, Mapping, map);
        setCell(table, r, No, words, ModbusRole::WordCount);
        setCell(table, r, No, variable, ModbusRole::Variable);
        variableRows.append(QJsonObject{{"name", variable}, {"type", mapVariableType(words)}, {"at", normalizeAddress(map)}});
        // Gathers each name still in use after this write; in replace mode it decides which old
        // variables are stale.
        bindings << variable;

        const QString statusVariable = text(c, "status_variable");
        if (!statusVariable.isEmpty()) {
            const QString requestedStatus = text(c, "status_address");
            // The status bit is optional, but once a status_variable is named, failure to get an
            // address fails the whole write, mapping included.
            const QString status = allocateStatusAddress(plc, table, r, requestedStatus, &message);
            if (status.isEmpty())
                return failApply(writeError(requestedStatus.isEmpty() ? QStringLiteral("map_allocate_failed")
                                                                      : QStringLiteral("map_validate_failed"),
                                            QStringLiteral("commands[%1]: %2").arg(j).arg(message),
                                            requestedStatus.isEmpty()
                                                ? QString()
                                                : QStringLiteral("Check status_address is a valid unbound BOOL "
                                                                 "address in M region")));
            setCell(table, r, Status, status);
            setCell(table, r, No, statusVariable, ModbusRole::StatusVariable);
            variableRows.append(QJsonObject{{"name", statusVariable}, {"type", "BOOL"}, {"at", normalizeAddress(status)}});
            bindings << statusVariable;
        }
        if (!trigger.variableName.isEmpty())
            bindings << trigger.variableName;
        table->loadRowWidgets(r);
    }

    QJsonObject tabEntry;
    if (!variableRows.isEmpty()) {
        // Variables are written in one call after all addresses are known. Since this comes before
        // stale ones are removed, a failure here can still be rolled back without having deleted
        // anything.
        const QJsonObject upsert = upsertUserVariables(plc, variableRows, tab);
        if (!upsert.value(QStringLiteral("ok")).toBool())
            return failApply(writeError(QStringLiteral("variable_bind_failed"),
                                        upsert.value(QStringLiteral("message")).toString()));
        tabEntry = upsert.value(QStringLiteral("user_var_tab_entry")).toObject();
    }
    if (!append) {
        // Replace mode only: variables that belonged to the old rows and are not bound by the new
        // ones are removed. Example: old names A and B, new names b and C, leave A as stale,
        // because the comparison ignores case.
        QSet<QString> bound;
        for (const QString &name : bindings)
            bound.insert(name.trimmed().toLower());
        QStringList stale;
        // previous can repeat a shared trigger's name, hence the second test.
        for (const QString &name : previous)
            if (!bound.contains(name.toLower()) && !stale.contains(name))
                stale << name;
        if (!stale.isEmpty()) {
            removeUserVariables(plc, stale, tab);
            if (Var_formForm *form = userVariableFrame<Var_formForm>(plc)) {
                const QString path = form->fullPath(true).trimmed();
                // The entry returned by the upsert was made before the removal, so it is built
                // again from the tab as it now stands.
                tabEntry = QJsonObject{
                    {"path", (path.isEmpty() ? QStringLiteral("PLC/User variable") : path) + QLatin1Char('/') + tab},
                    {"updated_by_tool", "Write"},
                    {"vars", form->exportTabVarManifest(tab)}};
            }
        }
    }
    table->renumberRows();
    // Older undo steps refer to rows as they were before this write and no longer fit the table.
    table->undoStack()->clear();

    AiFrameWriteResult result;
    result.ok = true;
    result.writtenUnits = commands.size();
    // created is passed through from the caller, which knows whether the frame was made for this
    // write; tab and mode show the defaults that were applied.
    result.data = QJsonObject{{"created", created}, {"tab", tab}, {"mode", mode}};
    if (!tabEntry.isEmpty()) {
        result.data.insert(QStringLiteral("user_var_tab_entry"), tabEntry);
        const QJsonArray manifest = manifestVars(tabEntry);
        if (!manifest.isEmpty())
            result.data.insert(QStringLiteral("user_var_manifest"), manifest);
    }
    return result;
}

// Checks the request against the frame's kind, TCP or COM, then hands all settings over in one
// call. The frame has the last word on the choice texts and explains a refusal through message.
// The project argument is unnamed and may be null.
AiFrameWriteResult writeSlave(ProjectMag *, ModbusSlaveConfig *frame, const QJsonObject &content, bool created)
{
    if (!frame)
        return writeError(QStringLiteral("frame_not_found"), tr("Modbus slave frame not found"));
    for (const char *key : {"commands", "map", "variable", "at"})
        if (content.contains(QLatin1String(key)))
            return writeError(QStringLiteral("forbidden_param"),
                              tr("Forbidden field \"%1\" for Slave Write").arg(QLatin1String(key)));
    const QString invalid = QStringLiteral("invalid_param");
    // A missing or non-string choice takes the fallback. A string is passed on trimmed but
    // unchecked, since the apply call judges it.
    auto choiceText = [&content](const char *key, const char *fallback) {
        const QJsonValue value = content.value(QLatin1String(key));
        return value.isString() ? value.toString().trimmed() : QString::fromLatin1(fallback);
    };
    bool ok = false;
    // Both kinds share this parsing, but -1 only marks a bad value; each branch reports it after
    // its own checks, so port and slave_id errors come first. An omitted timeout stays 0 and is
    // accepted.
    int timeout = 0;
    if (content.contains(QStringLiteral("timeout_ms"))) {
        timeout = jsonToInt(content.value(QStringLiteral("timeout_ms")), &ok, -1);
        if (!ok || timeout < 0 || timeout > 5000)
            timeout = -1;
    }
    QString message;
    if (frame->isTcp()) {
        int port = 502;
        if (content.contains(QStringLiteral("port"))) {
            port = jsonToInt(content.value(QStringLiteral("port")), &ok, -1);
            if (!ok || port < 1 || port > 65535)
                return writeError(invalid, tr("port must be 1..65535"));
        }
        if (timeout < 0)
            return writeError(invalid, tr("timeout_ms must be 0..5000"));
        if (!frame->applyTcpSettings(port, choiceText("transmission_mode", "RTU"), choiceText("comm_access", "Global access"),
                                     choiceText("connect_mode", "TCP"), timeout, &message))
            return writeError(invalid, message);
    } else {
        PLC_Project *plc = frameProject(frame);
        const QString port = text(content, "port");
        if (port.isEmpty())
            return writeError(QStringLiteral("missing_required_params"), tr("Missing required field \"port\""),
                              QStringLiteral("COM Slave requires serial port name"));
        // An absent slave_id is reported apart from one that does not parse, which gets its own
        // message below.
        if (!content.contains(QStringLiteral("slave_id")))
            return writeError(QStringLiteral("missing_required_params"), tr("Missing required field \"slave_id\""));
        const int id = jsonToInt(content.value(QStringLiteral("slave_id")), &ok, 0);
        if (!ok)
            return writeError(invalid, tr("slave_id must be an integer (number or decimal string)"));
        if (!isProjectSerialPort(plc, port))
            return writeError(invalid, tr("port \"%1\" is not a project serial port").arg(port), serialPortHint(plc));
        // 1 to 247 is the Modbus range for individual slave addresses on a serial line; the master
        // side accepts larger numbers.
        if (id < 1 || id > 247)
            return writeError(invalid, tr("slave_id must be 1..247 for COM Slave"));
        // Kind 4 is the COM slave, so this compares the port with the commands of the PLC's COM
        // master.
        if (!checkComPortConflict(plc, 4, port, &message))
            return writeError(QStringLiteral("com_port_conflict"), message, kConflictHint);
        if (timeout < 0)
            return writeError(invalid, tr("timeout_ms must be 0..5000"));
        if (!frame->applyComSettings(port, id, choiceText("transmission_mode", "RTU"),
                                     choiceText("comm_access", "Global access"), timeout, &message))
            return writeError(invalid, message);
    }
    AiFrameWriteResult result;
    result.ok = true;
    result.writtenUnits = 1;
    result.data = QJsonObject{{"created", created}};
    return result;
}

AiFrameWriteResult writeContentText(Framebase *frame, const QString &content)
{
    // The cast selects the path: a ModbusConfig goes to writeMaster, anything else to writeSlave.
    // A frame that is neither becomes null in the second cast and is answered with
    // frame_not_found.
    auto *master = qobject_cast<ModbusConfig *>(frame);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return writeError(QStringLiteral("invalid_param"),
                          QCoreApplication::translate(master ? "ModbusConfigAi" : "ModbusSlaveConfigAi",
                                                      "content must be a JSON object"),
                          pathHint());
    // Text copied from a read may still sit in its envelope; it is unwrapped so that Read output
    // can be edited and written back.
    const QJsonObject object = aiUnwrapJsonContent(document.object());
    // The null project is fine because neither write function uses that argument, and created is
    // false because the frame already exists.
    if (master)
        return writeMaster(nullptr, master, object, false);
    return writeSlave(nullptr, qobject_cast<ModbusSlaveConfig *>(frame), object, false);
}

// Removes a whole Modbus frame: bindings and variables first, then its open window, then its node
// in the manager. Each step needs something that the next one takes away, so the order matters.
AiFrameDeleteResult deleteFrame(ProjectMag *project, Framebase *frame)
{
    AiFrameDeleteResult result;
    auto fail = [&result](const QString &code, const QString &message) {
        AiOutcome::failure(code, message).fill(result);
        return result;
    };
    if (!project || !frame)
        return fail(QStringLiteral("frame_not_found"), tr("No frame resolved for path"));
    // The path is parsed while the frame exists. leaf holds its own strings and flags, which are
    // used after the frame has been closed.
    const ModbusLeafPath leaf = parseLeafPath(frame->fullPath(true));
    if (!leaf.ok)
        return fail(QStringLiteral("invalid_path"), tr("Not a Modbus frame"));
    PLC_Project *plc = project->findPlc(leaf.plcName);
    if (!plc)
        return fail(QStringLiteral("plc_not_found"), tr("Cannot resolve PLC: %1").arg(leaf.plcName));
    // Slave frames have no command table, so only masters have bindings and variables to clear up.
    if (auto *master = qobject_cast<ModbusConfig *>(frame)) {
        const QStringList names = boundVariables(master->commandTable());
        releaseAllBindings(plc, master->commandTable());
        if (!names.isEmpty())
            removeUserVariables(plc, names, master->varTabName());
    }
    // The frame is closed in the host before the manager removes it, so the window does not keep
    // showing a frame that is being taken away.
    if (auto *host = dynamic_cast<FrameHost *>(project->mainWindow))
        host->closeFrame(frame);
    auto *manager = dynamic_cast<ModbusManager *>(plc->modbusManager(leaf.master));
    if (!manager)
        return fail(QStringLiteral("create_failed"), tr("Modbus manager missing"));
    leaf.master ? manager->removeMaster(leaf.tcp) : manager->removeSlave(leaf.tcp);
    bool empty = true;
    // The nodes are numbered 0 to 3 here, unlike ModbusLeafPath::kind, which runs from 1 to 4.
    // When none is left, the manager clears the rest.
    for (int kind = 0; kind < 4; ++kind)
        empty = empty && !manager->node(kind);
    if (empty)
        manager->removeAll();
    result.ok = true;
    result.deleted = true;
    return result;
}

// Deletes one command by its 1-based slot, moves the bindings of the rows below up by one and
// removes the variables that no other row needs. Returns an answer object with the removed names,
// or an error object.
QJsonObject deleteCommand(ProjectMag *project, ModbusConfig *frame, int slot)
{
    if (!project || !frame)
        return errorJson(QStringLiteral("frame_not_found"), tr("Modbus master frame not found"));
    ModebusCommamdTableView *table = frame->commandTable();
    if (!table || !table->model())
        return errorJson(QStringLiteral("frame_not_found"), tr("Command table unavailable"));
    const int rows = table->model()->rowCount();
    // An unconfigured row inside the table is treated like a slot that does not exist. Slot 3 is
    // row index 2.
    if (slot < 1 || slot > rows || !isConfiguredRow(table, slot - 1))
        return errorJson(QStringLiteral("slot_not_found"), tr("Command slot %1 not found").arg(slot),
                         QStringLiteral("Use Read to list commands; slot matches the UI row number (1-based)"));
    const int index = slot - 1;
    QStringList names;
    for (int which : {int(ModbusRole::Variable), int(ModbusRole::StatusVariable)})
        if (!role(table, index, which).isEmpty())
            names << role(table, index, which);
    // A trigger variable can serve several commands, so it goes only if no other configured row
    // names it. Mapping and status names belong to this row and are taken without such a search.
    const QString trigger = role(table, index, ModbusRole::TriggerVariable);
    if (!trigger.isEmpty()) {
        bool shared = false;
        for (int r = 0; r < rows && !shared; ++r)
            shared = r != index && isConfiguredRow(table, r) &&
                     role(table, r, ModbusRole::TriggerVariable).compare(trigger, Qt::CaseInsensitive) == 0;
        if (!shared)
            names << trigger;
    }
    PLC_Project *plc = frameProject(frame);
    // The release must come first, because after the removal this index stands for the next row.
    releaseRowBindings(plc, table, index);
    table->removeRowAt(index);
    IFieldbusMapService *service = plc ? plc->mapService() : nullptr;
    // Rows below have moved up by one, but their bindings still carry the old index. Deleting slot
    // 2 of 4 gives index 1: old row 2 is released and bound as 1, then old row 3 is released and
    // bound as 2.
    for (int k = index; service && k < table->model()->rowCount(); ++k) {
        // The old binding is freed before the same address is requested for row k; otherwise the
        // row would collide with itself.
        releaseRowBindings(plc, table, k + 1);
        const int words = table->model()->data(table->model()->index(k, No), ModbusRole::WordCount).toInt();
        const std::pair<int, const char *> cells[] = {{Mapping, kModbusMappingKey}, {Status, kModbusStatusKey}};
        for (const auto &bound : cells) {
            const QString address = cell(table, k, bound.first);
            if (address.isEmpty())
                continue;
            // Validate with a proposed address is the same request allocate() makes for a chosen
            // address, so the row keeps its address under the new index.
            FieldbusMapRequest request =
                table->bindingRequest(FieldbusMapRequest::Validate, k, QLatin1String(bound.second));
            if (bound.first == Status) {
                request.plcType = QStringLiteral("BOOL");
                // Type and width follow the rules used when the address was first claimed: BOOL
                // with 1 bit for a status, WORD for a single word, and 16 bits per word for a
                // block, so 4 words give 64.
                request.bitWidth = 1;
            } else if (words <= 1) {
                request.plcType = QStringLiteral("WORD");
            } else {
                request.bitWidth = 16 * words;
            }
            request.proposedAddress = address;
            FieldbusMapReply ignored;
            service->handle(request, ignored);
        }
    }
    // The table is left with one blank row rather than none after its last command is deleted.
    if (table->model()->rowCount() == 0) {
        table->addEmptyRow();
        table->loadRowWidgets(0);
    }
    table->renumberRows();
    table->undoStack()->clear();
    if (!names.isEmpty()) {
        // The variables are looked up in the tab this frame last wrote to. They go after the rows,
        // so no row still names a variable at the moment it is removed.
        const QJsonObject removal = removeUserVariables(plc, names, frame->varTabName());
        if (!removal.value(QStringLiteral("ok")).toBool())
            return removal;
    }
    QJsonObject answer{{"ok", true}, {"path", frame->fullPath(true)}, {"deleted_slot", slot}};
    if (!names.isEmpty())
        answer.insert(QStringLiteral("removed_variables"), QJsonArray::fromStringList(names));
    return answer;
}

} // namespace ModbusConfigOps
