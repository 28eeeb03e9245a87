/*
 * Turns the rack held by m_cpuModule into JSON and plain lists, and carries out checked changes to
 * slots, channel parameters and high-speed axis or counter frames. The reading side mostly
 * flattens a module's ioVariables into channel rows and then folds these rows into bindings, runs
 * or raw lists. Slot writes are split into resolving slot numbers, checking names against the
 * catalog and applying a plan, which goes through the single-slot add and remove methods. Channel
 * numbers and extend slots count from 1 at this interface, while stored channel values count from
 * 0; slot 0 is the CPU module itself. Refused edits return false and fill an optional error
 * string.
 */
#include "Hardwareconfig.h"

#include <app/DigestHelpers.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/catalog/IoKinds.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/hardwaretree.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QString key(const char *text)
{
    return QLatin1String(text);
}

// An absent key stands for "no value" in this JSON, so empty strings, arrays, objects, null and
// undefined are dropped here. Zero and false are not empty and are still written.
void insertIfAny(QJsonObject &object, const char *name, const QJsonValue &value)
{
    if ((value.isString() && value.toString().isEmpty()) || (value.isArray() && value.toArray().isEmpty())
        || (value.isObject() && value.toObject().isEmpty()) || value.isNull() || value.isUndefined())
        return;
    object.insert(key(name), value);
}

// A kind outside these three gives an empty text, which insertIfAny then leaves out of the row.
QString itemTypeText(const moduledata &item)
{
    switch (item.dataType.kind()) {
    case PLC_TypeKind::Bool:
        return QStringLiteral("BOOL");
    case PLC_TypeKind::Word:
        return QStringLiteral("UINT");
    case PLC_TypeKind::Dword:
        return QStringLiteral("UDINT");
    default:
        return QString();
    }
}

struct ChannelRow
{
    // Position in the variable's mapList, from 1. It starts again for each variable, so two rows
    // of one module can share a number; the address tells them apart.
    int channel;
    QString address;
    QString dataName;
    QString type;
    QString ioKind;
};

// Common source for the JSON builders below, so they agree on order: variables as stored, then
// mapList order within each. Null variables are skipped.
QList<ChannelRow> channelRowsOf(const ModuleFrame *module)
{
    QList<ChannelRow> rows;
    for (const ModuleDataPtr &item : module->ioVariables) {
        if (!item)
            continue;
        for (int i = 0; i < item->mapList.size(); ++i) {
            const QString address = item->mapList.at(i).trimmed().toUpper();
            // Blank entries yield no row but still use up a number: a mapList of X0, blank, X1
            // gives channels 1 and 3.
            if (address.isEmpty())
                continue;
            rows.append({i + 1, address, item->name.trimmed(), itemTypeText(*item), ioKindOfAddress(address, item->direction)});
        }
    }
    return rows;
}

QJsonArray channelBindings(const ModuleFrame *module)
{
    QJsonArray rows;
    for (const ChannelRow &row : channelRowsOf(module)) {
        QJsonObject entry{{key("channel"), row.channel}, {key("address"), row.address}};
        insertIfAny(entry, "data_name", row.dataName);
        insertIfAny(entry, "type", row.type);
        rows.append(entry);
    }
    return rows;
}

// Unlike channelBindings, the index here counts per I/O kind across the whole module: rows of
// kinds A, A, B, A get 1, 2, 1, 3.
QJsonArray rawChannelRows(const ModuleFrame *module)
{
    QJsonArray rows;
    // A kind not yet seen starts at 0, so the pre-increment below hands out 1 first.
    QMap<QString, int> counts;
    for (const ChannelRow &row : channelRowsOf(module))
        rows.append(QJsonObject{{key("index"), ++counts[row.ioKind]}, {key("io_kind"), row.ioKind}, {key("address"), row.address}});
    return rows;
}

// Letter part and number of an address; false without both.
bool splitAddress(const QString &address, QString *letters, qint64 *number)
{
    QString text = address.trimmed().toUpper();
    if (text.startsWith(QLatin1Char('%')))
        text.remove(0, 1);
    // Scans back from the end, so just the trailing digits form the number: %QX0.7 splits into
    // "QX0." and 7.
    int digits = text.size();
    while (digits > 0 && text.at(digits - 1).isDigit())
        --digits;
    // Zero means there were digits alone, the full size means there was no trailing digit; neither
    // can be compared with a neighbour.
    if (digits == 0 || digits == text.size())
        return false;
    *letters = text.left(digits);
    // X and Y addresses count in octal, so X10 is 8 and directly follows X7. Read as decimal, a
    // run would break at each such step.
    const bool octal = letters->startsWith(QLatin1Char('X')) || letters->startsWith(QLatin1Char('Y'));
    bool ok = false;
    *number = text.mid(digits).toLongLong(&ok, octal ? 8 : 10);
    // Stays false when the digits do not fit the base, such as X8, or overflow 64 bits. The
    // outputs may have been written by then, so callers must test the result first.
    return ok;
}

// True just for the next higher number behind the same letters: X7 to X10 and D9 to D10 continue.
// %QX0.7 to %QX1.0 does not, because the letter parts "QX0." and "QX1." differ.
bool continuesAddress(const QString &previous, const QString &next)
{
    QString a, b;
    qint64 m = 0, n = 0;
    if (!splitAddress(previous, &a, &m) || !splitAddress(next, &b, &n) || a != b)
        return false;
    return n == m + 1;
}

// Run-length form of the channel rows: X0, X1, X2, X5 of one kind become a run of 3 and a run of
// 1. A run may span several variables, since the rows are already flattened.
QJsonArray channelRuns(const ModuleFrame *module)
{
    QJsonArray runs;
    QString kind, last;
    int count = 0;
    for (const ChannelRow &row : channelRowsOf(module)) {
        if (count > 0 && row.ioKind == kind && continuesAddress(last, row.address)) {
            ++count;
        } else {
            // The count is 0 only before the first row, so this keeps an empty run from being
            // written at the start.
            if (count > 0)
                runs.append(QJsonObject{{key("io_kind"), kind}, {key("channels"), count}});
            kind = row.ioKind;
            count = 1;
        }
        // Each row is compared with its direct predecessor, not with the start of the run, so this
        // must be updated in both branches.
        last = row.address;
    }
    // The loop writes a run when the next one begins, so the last run has to be closed here. A
    // module without rows gives an empty array.
    if (count > 0)
        runs.append(QJsonObject{{key("io_kind"), kind}, {key("channels"), count}});
    return runs;
}

// The shape depends on the number of kinds: null for none, a plain address array for one, and an
// object of arrays keyed by kind for several. Readers of "bindings" must handle both the array and
// the object.
QJsonValue bindingsByKind(const ModuleFrame *module)
{
    std::map<QString, QJsonArray> byKind;
    for (const ChannelRow &row : channelRowsOf(module))
        byKind[row.ioKind].append(row.address);
    if (byKind.empty())
        return QJsonValue();
    if (byKind.size() == 1)
        return byKind.begin()->second;
    QJsonObject object;
    for (const auto &entry : byKind)
        object.insert(entry.first, entry.second);
    return object;
}

// The display text stands in for a blank name. groupsOf writes values under this key and
// setChannelParams lists it as available, so a reader can send back what it was shown.
QString parameterKey(const menuparameter &parameter)
{
    const QString name = parameter.name.trimmed();
    return name.isEmpty() ? parameter.displayText.trimmed() : name;
}

// Decides whether the stored int holds the bits of a float or a plain number. channelValueText and
// valueOfText both ask here, so that a written value reads back as the same number.
bool isFloatParameter(const menuparameter &parameter)
{
    // Names are compared as whole words without regard to case, so the spelling has to stay as the
    // parameters carry it.
    static const QStringList floatNames{QStringLiteral("start_velociy"), QStringLiteral("max_verlocity"),
                                        QStringLiteral("home_speed"), QStringLiteral("near_speed")};
    if (parameter.editorKind == 2 || parameter.dataType.compare(QLatin1String("Float"), Qt::CaseInsensitive) == 0)
        return true;
    return floatNames.contains(parameter.name.trimmed(), Qt::CaseInsensitive);
}

// Takes an index from 0. An empty result means there is nothing to show, either because the index
// is out of range or because the channel has no stored value; groupsOf skips such channels.
QString channelValueText(const menuparameter &parameter, int index)
{
    if (index < 0 || index >= parameter.channelCount || !parameter.channelValues.contains(index))
        return QString();
    const int value = parameter.channelValues.value(index).value;
    // A list of allowed values takes precedence over the float test, here and in valueOfText, so
    // both directions treat such a parameter as a choice.
    if (!parameter.allowedValues.isEmpty())
        return parameter.allowedText(value).trimmed();
    if (isFloatParameter(parameter))
        return QString::number(floatFromBits(quint32(value)), 'g', 8);
    return QString::number(value);
}

// The stored value a text stands for; false when the parameter takes no such value.
bool valueOfText(const menuparameter &parameter, const QString &input, int *value)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    if (!parameter.allowedValues.isEmpty()) {
        // Texts are tried before numbers. If the text "1" stands for the value 0, the input "1"
        // stores 0.
        for (const auto &allowed : parameter.allowedValues) {
            if (allowed.first && allowed.first->text.compare(text, Qt::CaseInsensitive) == 0) {
                *value = allowed.second;
                return true;
            }
        }
        // The stored number itself is accepted as well, but only if it belongs to one of the
        // allowed entries.
        bool ok = false;
        const int number = text.toInt(&ok);
        if (!ok)
            return false;
        for (const auto &allowed : parameter.allowedValues) {
            if (allowed.second == number) {
                *value = number;
                return true;
            }
        }
        return false;
    }
    bool ok = false;
    if (isFloatParameter(parameter)) {
        const double number = text.toDouble(&ok);
        if (!ok || !std::isfinite(number) || number < parameter.rangeMin || number > parameter.rangeMax)
            return false;
        *value = int(floatBits(number));
        return true;
    }
    // Whole numbers only: "1.5" fails to parse and is refused instead of being rounded.
    const int number = text.toInt(&ok);
    if (!ok || number < parameter.rangeMin || number > parameter.rangeMax)
        return false;
    *value = number;
    return true;
}

// Nests page name, then channel number as text from 1, then parameter key to value text. Two pages
// with the same trimmed name do not merge; the later one replaces the earlier.
QJsonObject groupsOf(const ModuleFrame *module)
{
    QJsonObject groups;
    for (const QPointer<menubase> &page : module->pages) {
        // Pages are held through QPointer, which turns null once the page object is deleted, so
        // each one is tested before use.
        if (!page || !page->data || page->name.trimmed().isEmpty())
            continue;
        QJsonObject channels;
        for (const MenuParameterPtr &parameter : page->data->parameters) {
            if (!parameter || parameter->channelCount < 1)
                continue;
            for (int index = 0; index < parameter->channelCount; ++index) {
                const QString text = channelValueText(*parameter, index);
                if (text.isEmpty())
                    continue;
                const QString channel = QString::number(index + 1);
                // value() hands back a copy, so the extended object has to be inserted again
                // below. Reading it first keeps the values that earlier parameters put under the
                // same channel.
                QJsonObject values = channels.value(channel).toObject();
                values.insert(parameterKey(*parameter), text);
                channels.insert(channel, values);
            }
        }
        if (!channels.isEmpty())
            groups.insert(page->name.trimmed(), channels);
    }
    return groups;
}

// The module's own list wins. The catalog is loaded only when that list is empty and there is a
// name to look up.
QStringList catalogIoKinds(const ModuleFrame *module)
{
    if (!module->ioKinds.isEmpty() || module->name.isEmpty())
        return module->ioKinds;
    return HardwareCatalogUtil::supportedIoKinds(HardwareCatalogUtil::loadModule(module->family, module->name));
}

} // namespace

// A CPU module without a name counts as absent. Once this returns true, m_cpuModule may be
// dereferenced.
bool Hardwareconfig::hasCpuModule() const
{
    return m_cpuModule && !m_cpuModule->name.isEmpty();
}

// Gives 0 without a CPU module, so loops from slot 1 do not run and range checks refuse each slot.
// A slot that passes 1..maxSlots() therefore also proves that m_cpuModule is set.
int Hardwareconfig::maxSlots() const
{
    return hasCpuModule() ? std::max(0, m_cpuModule->maxSlots) : 0;
}

// Empty for a slot out of range, without a frame, or with a frame whose kind is not 1. Callers use
// the empty name as the test for a free slot.
QString Hardwareconfig::moduleNameAtSlot(int slot) const
{
    if (slot < 1 || slot > maxSlots())
        return QString();
    const ModuleFrame *frame = m_cpuModule->frameAtSlot(slot);
    return frame && frame->kind == 1 ? frame->name : QString();
}

QString Hardwareconfig::plcName() const
{
    return m_plc ? m_plc->name : QString();
}

// The CPU module comes first, then the installed modules in ascending slot order; the I/O lists
// below take their order from this.
QList<const ModuleFrame *> Hardwareconfig::cpuAndModules() const
{
    if (!hasCpuModule())
        return {};
    QList<const ModuleFrame *> modules{m_cpuModule};
    for (int slot = 1; slot <= maxSlots(); ++slot) {
        const ModuleFrame *frame = m_cpuModule->frameAtSlot(slot);
        if (frame && frame->kind == 1)
            modules.append(frame);
    }
    return modules;
}

// Rows of the whole rack in one flat list. "at" and "address" carry the same text, so a change to
// one has to be made to both.
QJsonArray Hardwareconfig::ioChannelRows() const
{
    QJsonArray rows;
    for (const ModuleFrame *module : cpuAndModules()) {
        for (const ChannelRow &row : channelRowsOf(module)) {
            QJsonObject entry{{key("slot"), module->slotNumber()}, {key("channel"), row.channel},
                              {key("at"), row.address}, {key("address"), row.address}, {key("module"), module->name}};
            insertIfAny(entry, "type", row.type);
            insertIfAny(entry, "data_name", row.dataName);
            rows.append(entry);
        }
    }
    return rows;
}

// One entry per variable rather than per channel, spanning its first and last address that is not
// blank. A single address fills both ends. The texts are trimmed but keep their case, unlike those
// in the channel rows.
QList<Framebase::IoMapEntry> Hardwareconfig::ioMapEntries() const
{
    QList<IoMapEntry> entries;
    for (const ModuleFrame *module : cpuAndModules()) {
        for (const ModuleDataPtr &variable : module->ioVariables) {
            if (!variable || variable->byteLength == 0)
                continue;
            QStringList addresses;
            for (const QString &address : variable->mapList) {
                if (!address.trimmed().isEmpty())
                    addresses << address.trimmed();
            }
            if (!addresses.isEmpty())
                entries.append({module->slotNumber(), variable->name, addresses.first(), addresses.last()});
        }
    }
    return entries;
}

// Needs a CPU module: m_cpuModule is used unchecked, so callers test hasCpuModule() first. The
// detailed form has runs, groups and bindings by kind; the other form has one row per address plus
// catalog data.
QJsonObject Hardwareconfig::slotEntry(int slot, bool detailed, const QMap<int, int> &installedIndex) const
{
    if (slot == 0) {
        // The CPU module's index is fixed at 1, because installedIndexes counts from slot 1 and
        // has no entry for slot 0.
        QJsonObject cpu{{key("slot"), 0}, {key("role"), QStringLiteral("coupler")}, {key("module"), m_cpuModule->name},
                        {key("installed_index"), 1}};
        if (detailed)
            cpu.insert(key("onboard"), true);
        else
            insertIfAny(cpu, "io_kinds", QJsonArray::fromStringList(catalogIoKinds(m_cpuModule)));
        if (m_plc) {
            const QJsonObject info = HardwareCatalogUtil::familyInfo(m_plc);
            insertIfAny(cpu, "protocols", info.value(key("protocols")));
            insertIfAny(cpu, "hardware_resources", info.value(key("hardware_resources")));
        }
        insertIfAny(cpu, "channels_detail", detailed ? channelRuns(m_cpuModule) : rawChannelRows(m_cpuModule));
        if (detailed)
            insertIfAny(cpu, "groups", groupsOf(m_cpuModule));
        return cpu;
    }
    const ModuleFrame *module = m_cpuModule->frameAtSlot(slot);
    if (!module || module->kind != 1)
        return {{key("slot"), slot}, {key("empty"), true}};
    QJsonObject entry{{key("slot"), slot}, {key("module"), module->name}, {key("installed_index"), installedIndex.value(slot)}};
    // Returns before the catalog record is loaded, so the detailed form rests on the module's own
    // data.
    if (detailed) {
        insertIfAny(entry, "bindings", bindingsByKind(module));
        insertIfAny(entry, "channels_detail", channelRuns(module));
        insertIfAny(entry, "groups", groupsOf(module));
        return entry;
    }
    const QJsonObject record = HardwareCatalogUtil::loadModule(module->family, module->name);
    insertIfAny(entry, "text", record.value(key("text")).toString().trimmed());
    // One positive size is enough to write both, so a zero on the other side is stated rather than
    // left out.
    if (module->maxInputSize > 0 || module->maxOutputSize > 0) {
        entry.insert(key("input_size"), module->maxInputSize);
        entry.insert(key("output_size"), module->maxOutputSize);
    }
    insertIfAny(entry, "io_kinds", QJsonArray::fromStringList(catalogIoKinds(module)));
    // A missing or non-numeric catalog count becomes 0, and the number of variables is used
    // instead. That counts variables, not addresses, so it can be lower than the number of channel
    // rows.
    const int catalogChannels = record.value(key("channels")).toInt();
    if (catalogChannels >= 1)
        entry.insert(key("channels"), catalogChannels);
    else if (!module->ioVariables.isEmpty())
        entry.insert(key("channels"), module->ioVariables.size());
    insertIfAny(entry, "channel_bindings", channelBindings(module));
    insertIfAny(entry, "channels_detail", rawChannelRows(module));
    return entry;
}

namespace {

// Running count per module type over the installed right modules in slot order.
QMap<int, int> installedIndexes(const Module *rack, int slotList)
{
    QMap<int, int> indexes;
    // Names are counted without regard to case: modules A, B, a in slots 1 to 3 get 1, 1, 2. Free
    // slots get no entry, which slotLayoutDetailJson uses to tell them apart.
    QMap<QString, int> counts;
    for (int slot = 1; slot <= slotList; ++slot) {
        const ModuleFrame *frame = rack->frameAtSlot(slot);
        if (frame && frame->kind == 1)
            indexes.insert(slot, ++counts[frame->name.toUpper()]);
    }
    return indexes;
}

// The detailed form adds text, channel count and I/O kinds to each name; the other form lists
// names alone. Records without a name are skipped.
QJsonArray supportedModules(const QString &family, bool detailed)
{
    QJsonArray modules;
    for (const QJsonValue &value : HardwareCatalogUtil::loadModules(family)) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(key("name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        QJsonObject entry{{key("name"), name}};
        if (detailed) {
            insertIfAny(entry, "text", record.value(key("text")).toString().trimmed());
            if (record.value(key("channels")).toInt() > 0)
                entry.insert(key("channels"), record.value(key("channels")).toInt());
            // Several data entries of one module may list the same kind, so they are gathered in a
            // set first.
            QSet<QString> kinds;
            for (const QJsonValue &data : record.value(key("data")).toArray()) {
                for (const QJsonValue &kind : data.toObject().value(key("supported_io_kinds")).toArray()) {
                    if (!kind.toString().trimmed().isEmpty())
                        kinds.insert(kind.toString().trimmed());
                }
            }
            // A QSet has no dependable order; sorting keeps the output the same from one call to
            // the next.
            QStringList sorted(kinds.begin(), kinds.end());
            std::sort(sorted.begin(), sorted.end());
            insertIfAny(entry, "io_kinds", QJsonArray::fromStringList(sorted));
        }
        modules.append(entry);
    }
    return modules;
}

} // namespace

// Gives each slot its own entry, free ones included, in brief form, and describes the supported
// modules in detail. slotLayoutDetailJson does the reverse.
QJsonObject Hardwareconfig::slotLayoutJson() const
{
    if (!hasCpuModule())
        return {{key("max_slots"), 0}, {key("slots"), QJsonArray()}};
    const QMap<int, int> indexes = installedIndexes(m_cpuModule, maxSlots());
    QJsonArray slotList{slotEntry(0, false, indexes)};
    for (int slot = 1; slot <= maxSlots(); ++slot)
        slotList.append(slotEntry(slot, false, indexes));
    QJsonObject layout{{key("max_slots"), maxSlots()}, {key("slots"), slotList}};
    insertIfAny(layout, "supported_modules", supportedModules(m_cpuModule->family, true));
    return layout;
}

// Full entries for occupied slots, bare numbers for free ones. With four slots and modules in 1
// and 3, "slots" holds 0, 1 and 3 and "empty_slots" holds 2 and 4.
QJsonObject Hardwareconfig::slotLayoutDetailJson() const
{
    if (!hasCpuModule())
        return {{key("max_slots"), 0}, {key("slots"), QJsonArray()}};
    const QMap<int, int> indexes = installedIndexes(m_cpuModule, maxSlots());
    QJsonArray slotList{slotEntry(0, true, indexes)};
    QJsonArray empty;
    for (int slot = 1; slot <= maxSlots(); ++slot) {
        if (indexes.contains(slot))
            slotList.append(slotEntry(slot, true, indexes));
        else
            empty.append(slot);
    }
    QJsonObject layout{{key("max_slots"), maxSlots()}, {key("slots"), slotList}};
    insertIfAny(layout, "empty_slots", empty);
    insertIfAny(layout, "supported_modules", supportedModules(m_cpuModule->family, false));
    return layout;
}

namespace {

// Returns false so that a check can set its message and leave in one statement. Callers that want
// no message may pass null.
bool refuse(QString *errOut, const QString &text)
{
    if (errOut)
        *errOut = text;
    return false;
}

} // namespace

// The monitoring, slot, catalog and side checks come before the first change, so a refusal by one
// of them leaves the rack as it was.
bool Hardwareconfig::addModuleAtSlot(int slot, const QString &module, QString *errOut)
{
    if (m_monitoring)
        return refuse(errOut, tr("Hardware cannot be changed while monitoring"));
    // This also covers a missing CPU module, because maxSlots() is then 0. The lines below rely on
    // it when they use m_cpuModule.
    if (slot < 1 || slot > maxSlots())
        return refuse(errOut, tr("Invalid slot %1").arg(slot));
    const QString installed = moduleNameAtSlot(slot);
    if (!installed.isEmpty())
        return refuse(errOut, tr("Slot %1 already has module %2; remove it from Write slots or pick another slot").arg(slot).arg(installed));
    const QString failed = tr("Failed to add module %1 at slot %2").arg(module).arg(slot);
    // The assistant is held to the side rule of the user's own install.
    if (HardwareCatalogUtil::loadModule(m_cpuModule->family, module).value(key("name")).toString().isEmpty())
        return refuse(errOut, failed);
    if (!HardwareCatalogUtil::moduleFitsSide(m_cpuModule->family, module, false))
        return refuse(errOut, tr("Module \"%1\" cannot be installed on a right slot.").arg(module));
    // Has to come before the install, while the old frame can still be asked for its slot number.
    if (m_currentSlot && m_currentSlot->slotNumber() == slot)
        m_currentSlot = nullptr; // the empty frame it replaces goes away
    SubModule *sub = m_cpuModule->installSubModule(module, m_cpuModule->family, slot);
    if (!sub)
        return refuse(errOut, failed);
    afterSubModuleShown(sub);
    setCurrent(sub);
    return true;
}

bool Hardwareconfig::removeSubModuleAtSlot(int slot, QString *errOut)
{
    if (m_monitoring)
        return refuse(errOut, tr("Hardware cannot be changed while monitoring"));
    // Slot 0 is excluded, so the CPU module cannot be removed this way.
    ModuleFrame *frame = hasCpuModule() && slot != 0 ? m_cpuModule->frameAtSlot(slot) : nullptr;
    if (!frame || frame->kind != 1)
        return refuse(errOut, tr("Slot %1 has no submodule to remove").arg(slot));
    // The tree and m_currentSlot let go of the frame before the rack removes it. The frame that
    // removeSubModule returns then becomes the current one.
    m_hardwareTree->clearSlot(frame);
    if (m_currentSlot == frame)
        m_currentSlot = nullptr;
    setCurrent(m_cpuModule->removeSubModule(frame));
    return true;
}

// Works in two passes: the first resolves each key to a parameter and each text to a stored value,
// the second writes. With checkOnly it stops in between, so a dry run gives the same refusals as a
// real one.
bool Hardwareconfig::setChannelParams(int slot, int channel, const QJsonObject &params, QString *errOut, const QString &group,
                                      bool checkOnly)
{
    if (m_monitoring)
        return refuse(errOut, tr("Hardware cannot be changed while monitoring"));
    if (channel < 1)
        return refuse(errOut, tr("Invalid channel %1").arg(channel));
    ModuleFrame *target = nullptr;
    QString description;
    if (slot == 0) {
        if (!hasCpuModule())
            return refuse(errOut, tr("Hardware target unavailable"));
        target = m_cpuModule;
        description = tr("coupler");
    } else {
        if (slot < 1 || slot > maxSlots())
            return refuse(errOut, tr("Invalid slot %1").arg(slot));
        target = m_cpuModule->frameAtSlot(slot);
        if (!target || target->kind != 1)
            return refuse(errOut, tr("Slot %1 has no submodule").arg(slot));
        description = tr("slot %1").arg(slot);
    }

    const QString groupName = group.trimmed();
    menubase *page = nullptr;
    QList<ModuleDataPtr> candidates;
    // A group name limits the search to the data of one page. Without it the module's I/O
    // variables are searched, and parameters that sit only on pages are not found.
    if (!groupName.isEmpty()) {
        QStringList names;
        // The first page that matches and has data is taken, but the loop runs on to collect the
        // names for the error text.
        for (const QPointer<menubase> &each : target->pages) {
            if (!each)
                continue;
            if (!page && each->name == groupName && each->data)
                page = each;
            if (!each->name.trimmed().isEmpty())
                names << each->name.trimmed();
        }
        if (!page) {
            QString text = tr("Configuration group %1 not found on %2").arg(groupName, description);
            if (!names.isEmpty())
                text += tr(". Available groups: %1").arg(names.join(QStringLiteral(", ")));
            return refuse(errOut, text);
        }
        candidates << page->data;
    } else {
        candidates = target->ioVariables;
    }

    // Every key is checked before any value is stored, so a refusal changes nothing.
    QList<QPair<menuparameter *, int>> changes;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString name = it.key();
        menuparameter *found = nullptr;
        QStringList keys;
        for (const ModuleDataPtr &item : candidates) {
            if (!item)
                continue;
            for (const MenuParameterPtr &parameter : item->parameters) {
                if (!parameter)
                    continue;
                // Either the name or the display text may serve as key, ignoring case, and the
                // first match wins. The loops continue afterwards because the keys are needed if
                // nothing matches.
                if (!found && (parameter->name.compare(name, Qt::CaseInsensitive) == 0
                               || parameter->displayText.compare(name, Qt::CaseInsensitive) == 0))
                    found = parameter.data();
                const QString each = parameterKey(*parameter);
                if (!each.isEmpty() && !keys.contains(each, Qt::CaseInsensitive))
                    keys << each;
            }
        }
        if (!found) {
            QString text = tr("Parameter %1 not found on %2").arg(name, description);
            if (!groupName.isEmpty())
                text += tr(" in group %1").arg(groupName);
            if (!keys.isEmpty())
                text += tr(". Available: %1").arg(keys.join(QStringLiteral(", ")));
            return refuse(errOut, text);
        }
        // The channel counts from 1 and the stored index from 0: with a channelCount of 4, channel
        // 4 passes as index 3 and channel 5 is refused.
        if (channel - 1 >= found->channelCount)
            return refuse(errOut, tr("Channel %1 out of range for parameter %2").arg(channel).arg(name));
        // Only JSON strings are taken. A number or boolean becomes an empty text, which
        // valueOfText refuses, so 5 has to be sent as "5".
        const QString text = it.value().isString() ? it.value().toString() : QString();
        int value = 0;
        if (!valueOfText(*found, text, &value)) {
            QString message = tr("Invalid value %1 for parameter %2").arg(text, name);
            QList<QPair<int, QString>> allowed;
            for (const auto &entry : found->allowedValues) {
                if (entry.first && !entry.first->text.trimmed().isEmpty())
                    allowed.append({entry.second, entry.first->text.trimmed()});
            }
            // Lists the choices by stored value; the stable sort keeps entries with equal values
            // in the order they had.
            std::stable_sort(allowed.begin(), allowed.end(),
                             [](const QPair<int, QString> &a, const QPair<int, QString> &b) { return a.first < b.first; });
            QStringList texts;
            for (const auto &entry : allowed)
                texts << entry.second;
            if (!texts.isEmpty())
                message += tr(". Available: %1").arg(texts.join(QStringLiteral(", ")));
            return refuse(errOut, message);
        }
        changes.append({found, value});
    }
    if (checkOnly)
        return true;
    // Reached only when each key and value has passed, and the parameter pointers collected above
    // still belong to the same target.
    for (const auto &change : changes)
        change.first->setChannelValue(channel - 1, change.second);
    if (page && !changes.isEmpty())
        page->pageShown();
    return true;
}

namespace {

// These texts use the translation context "HardwareConfigOps" instead of the class's own from
// tr(). The context is part of the lookup, so with another one the translations would not be found
// and the source text would show.
QString opsTr(const char *text)
{
    return QCoreApplication::translate("HardwareConfigOps", text);
}

} // namespace

// Turns the array into a map from slot to module name without touching the rack. On failure the
// map keeps the entries read so far, so it should be used only after a true result.
bool Hardwareconfig::slotMapFromWriteSlots(const QJsonArray &slotList, QMap<int, QString> *map, QString *error) const
{
    QMap<int, QString> local;
    // Without a caller's map a local one is filled, because the duplicate and free-slot checks
    // below need the slots taken so far.
    QMap<int, QString> &result = map ? *map : local;
    result.clear();
    const int count = maxSlots();
    for (const QJsonValue &value : slotList) {
        const QJsonObject entry = value.toObject();
        const QString module = entry.value(key("module")).toString().trimmed();
        // An entry without a module name is skipped, so it neither claims a slot nor asks for one
        // to be cleared.
        if (module.isEmpty())
            continue;
        int slot = 0;
        if (entry.contains(key("slot"))) {
            // A slot that is no number, or no whole number, becomes 0 and is refused by the range
            // check below.
            slot = entry.value(key("slot")).isDouble() ? entry.value(key("slot")).toInt() : 0;
            if (slot < 1 || slot > count)
                return refuse(error, opsTr("Invalid slot %1 (extend slots are 1..%2)").arg(slot).arg(count));
            if (result.contains(slot))
                return refuse(error, opsTr("Duplicate slot %1 in Write slots array").arg(slot));
        } else {
            // Takes the lowest slot that is free in the rack and not claimed by an earlier entry.
            // With slot 1 occupied and slot 2 named before, the choice is 3. An explicit slot, by
            // contrast, may name an occupied one.
            for (int i = 1; i <= count && slot == 0; ++i) {
                if (!result.contains(i) && moduleNameAtSlot(i).isEmpty())
                    slot = i;
            }
            if (slot == 0)
                return refuse(error, opsTr("No empty extend slot for module %1").arg(module));
        }
        result.insert(slot, module);
    }
    return true;
}

bool Hardwareconfig::checkModulesInFamily(const QMap<int, QString> &map, QString *error) const
{
    // The family of m_plc has precedence. Without m_plc, m_cpuModule must be set, since the family
    // is read even for an empty map.
    const QString family = m_plc ? m_plc->family : m_cpuModule->family;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!HardwareCatalogUtil::hasModule(family, it.value()))
            return refuse(error, opsTr("Unknown module %1 for family %2").arg(it.value(), family));
    }
    return true;
}

// The plan names target states: a blank name empties the slot, and a slot not in the plan is left
// alone. With A in 1 and B in 2, the plan 1:A, 2:C, 3:D removes slot 2, then installs C and D.
bool Hardwareconfig::applySlotModules(const QMap<int, QString> &plan, int *failedSlot, QString *message)
{
    QList<int> removals;
    QList<QPair<int, QString>> installs;
    for (auto it = plan.begin(); it != plan.end(); ++it) {
        const QString current = moduleNameAtSlot(it.key());
        const QString planned = it.value().trimmed();
        // A slot that already holds the planned module is skipped, so its frame and settings are
        // not replaced.
        if (current == planned)
            continue;
        if (!current.isEmpty())
            removals.append(it.key());
        if (!planned.isEmpty())
            installs.append({it.key(), planned});
    }
    const auto fail = [failedSlot](int slot) {
        if (failedSlot)
            *failedSlot = slot;
        return false;
    };
    // Removals go first because addModuleAtSlot refuses an occupied slot. Steps already done stay
    // in place when a later one fails; failedSlot tells where it stopped.
    for (int slot : removals) {
        if (!removeSubModuleAtSlot(slot, message))
            return fail(slot);
    }
    for (const auto &install : installs) {
        if (!addModuleAtSlot(install.first, install.second, message))
            return fail(install.first);
    }
    return true;
}

// Tells whether one more axis or counter frame may be created for this channel. The error is a
// fixed code with the prefix hsp or hsc, not a translated text, apart from the shared
// module_unavailable.
bool Hardwareconfig::checkSubFrameChannel(bool axis, int channel, QString *errorCode) const
{
    const auto fail = [errorCode](const QString &code) {
        if (errorCode)
            *errorCode = code;
        return false;
    };
    if (!m_cpuModule)
        return fail(QStringLiteral("module_unavailable"));
    const char *prefix = axis ? "hsp" : "hsc";
    menubase *menu = m_cpuModule->findMenu(axis ? QStringLiteral("Pulse_config") : QStringLiteral("pulsecount_config"));
    if (!menu || !menu->data)
        return fail(QStringLiteral("%1_menubase_unavailable").arg(QLatin1String(prefix)));
    const int channels = menu->data->channelCount;
    if (channel < 1 || channel > channels)
        return fail(QStringLiteral("%1_channel_out_of_range_%2").arg(QLatin1String(prefix)).arg(channel));
    // The menu's channel count limits the number of frames as well as the channel number: with 4
    // channels and 4 frames, even a valid channel is refused.
    const int existing = axis ? axisFrames().size() : counterFrames().size();
    if (existing < channels)
        return true;
    return fail(QStringLiteral("%1_channel_capacity_reached").arg(QLatin1String(prefix)));
}

// Frames store their index from 0 while callers count from 1, so index 2 answers to channel 3.
// Null means that no frame has this channel yet.
HSPulseForm *Hardwareconfig::findAxisFrame(int channel) const
{
    for (HSPulseForm *axis : axisFrames()) {
        if (axis->axisIndex() + 1 == channel)
            return axis;
    }
    return nullptr;
}

HSCForm *Hardwareconfig::findHscFrame(int channel) const
{
    for (HSCForm *counter : counterFrames()) {
        if (counter->channelIndex() + 1 == channel)
            return counter;
    }
    return nullptr;
}

// Returns the channel's existing frame or creates one. An existing frame comes back as it is, with
// the label unused and the error untouched.
HSPulseForm *Hardwareconfig::axisFrameFor(int channel, const QString &label, QString *error)
{
    if (HSPulseForm *existing = findAxisFrame(channel))
        return existing;
    // Runs before the check, so the group item is ensured even when the channel is then refused.
    ensurePulseGroupItem();
    if (!checkSubFrameChannel(true, channel, error))
        return nullptr;
    return addHighPulseConfig(QStringLiteral("Axis%1").arg(channel), label);
}

HSCForm *Hardwareconfig::hscFrameFor(int channel, const QString &label, QString *error)
{
    // Looked up before the capacity check; otherwise a full set of counters would refuse channels
    // that already have a frame.
    if (HSCForm *existing = findHscFrame(channel))
        return existing;
    ensureCounterGroupItem();
    if (!checkSubFrameChannel(false, channel, error))
        return nullptr;
    return addHSConfig(QStringLiteral("Hsc%1").arg(channel), label);
}
