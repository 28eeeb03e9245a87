// The assistant's reads of a ladder program: the "ld_ai_json" document of
// its networks, a range of them, or their skeleton and layout when one
// cannot be exported.
#include "LadderProgram.h"

#include <ladder/doc/CallBoxCell.h>
#include <ladder/doc/LadderAiJson.h>
#include "LadderNetwork.h"

#include <plcmodel/VarDeclarationText.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {
const QString &networkKey = LdAiKey::network;
const QString &logicKey = LdAiKey::logic;
const QString &noteKey = LdAiKey::note;
const QString &networksKey = LdAiKey::networks;
const QString &variablesKey = LdAiKey::variables;

// Only a top-level object passes: an array, malformed text or an empty string gives false and
// leaves *object untouched.
bool parseObject(const QString &text, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

QString indented(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// A null network counts as not read-only, so a document entry whose label matches no network still
// gets a flag.
bool isNetworkReadOnly(const LadderNetwork *network)
{
    return network && network->isReadOnly();
}

bool isNetworkUnbuilt(const LadderNetwork *network)
{
    return network && network->isExcluded();
}

// The positions first..last (1-based) that a range reads: a start below 1
// means 1, an end below 1 or beyond the program the last network.
QPair<int, int> readRange(int start, int end, int count)
{
    // The start is not held to the count. With 5 networks, (0, 0) gives 1..5 and (2, 9) gives
    // 2..5, but (7, 0) gives 7..5 and (4, 2) gives 4..2. Loops over such a range run no times, and
    // a caller that must tell a start beyond the program compares first with the count itself.
    const int first = std::max(start, 1);
    const int last = (end >= 1 && end < count) ? end : count;
    return {first, last};
}
// One cell of a partial read's layout; empty for wiring and branch cells.
QJsonObject elementLayoutJson(const Element *cell)
{
    if (!cell)
        return {};
    const int type = cell->type;
    if (type == INVENT_TYPE || type == LINE_TYPE || type == VLINE_TYPE || type == MPP_TYPE || type == MPS_TYPE)
        return {};
    QJsonObject object{{QStringLiteral("id"), cell->id},
                       {QStringLiteral("type"), elementTypeName(type)},
                       {QStringLiteral("row"), cell->row},
                       {QStringLiteral("col"), cell->col}};
    if (!cell->operands().isEmpty())
        object.insert(QStringLiteral("operands"), QJsonArray::fromStringList(cell->operands()));
    // The cast is null for cells that are not call boxes. Library calls are left without "cmd" and
    // "sync_status", so a missing status means it does not apply, not that the box is synced.
    if (const auto *box = dynamic_cast<const CallBoxCell *>(cell)) {
        if (!box->isLibraryCall()) {
            if (!box->functionName().isEmpty())
                object.insert(QStringLiteral("cmd"), box->functionName());
            const int status = box->syncStatus();
            // Any status other than 1 or 2 is reported as synced, so a new status value needs its
            // own case here.
            object.insert(QStringLiteral("sync_status"), status == 2   ? QStringLiteral("out_of_sync")
                                                         : status == 1 ? QStringLiteral("missing_source")
                                                                       : QStringLiteral("synced"));
        }
    }
    return object;
}

// Copies just the three keys the assistant reads, and only those present, so a network without a
// note gets no empty one. Flags set earlier would be dropped too, which is why
// annotateNetworkFlags has to run after this step.
QJsonObject stripNetworkObject(const QJsonObject &object)
{
    QJsonObject kept;
    for (const QString &key : {networkKey, logicKey, noteKey})
        if (object.contains(key))
            kept.insert(key, object.value(key));
    return kept;
}

// Accepts two shapes, a document with a "networks" array and a bare network object with its logic
// at the top level. Text of neither shape comes back unchanged, as does text that does not parse.
QString stripNetworkAiJson(const QString &text)
{
    QJsonObject object;
    if (!parseObject(text, &object))
        return text;
    const QString variables = object.value(variablesKey).toString().trimmed();
    const QJsonArray networks = object.value(networksKey).toArray();
    QJsonObject result;
    if (!networks.isEmpty()) {
        QJsonArray reduced;
        for (const QJsonValue &v : networks)
            if (v.isObject())
                reduced.append(stripNetworkObject(v.toObject()));
        result.insert(networksKey, reduced);
    } else if (object.contains(logicKey)) {
        // This assignment replaces the whole result, so the variables can be added only after it.
        result = stripNetworkObject(object);
    } else {
        return text;
    }
    if (!variables.isEmpty())
        result.insert(variablesKey, variables);
    return indented(result);
}

} // namespace

// Sets "readonly" and "unbuild" on each network of the document by looking its label up in the
// program, then appends the labelled networks the array lacks, with empty logic. Members other
// than the array, such as the variables, stay as they were. Empty or unparsable text is returned
// as it came.
QString LadderProgram::annotateNetworkFlags(const QString &text) const
{
    QJsonObject object;
    if (text.trimmed().isEmpty() || !parseObject(text, &object))
        return text;
    const QJsonArray networks = object.value(networksKey).toArray();
    // A missing and an empty array look the same here. Either way the object is treated as one
    // bare network, and without both a label and logic the text goes back unchanged, with no
    // networks filled in.
    if (networks.isEmpty()) {
        if (!object.contains(logicKey) || !object.contains(networkKey))
            return text;
        const LadderNetwork *network = networkByLabel(object.value(networkKey).toString().trimmed());
        object.insert(QStringLiteral("readonly"), isNetworkReadOnly(network));
        object.insert(QStringLiteral("unbuild"), isNetworkUnbuilt(network));
        return indented(object);
    }
    QJsonArray annotated;
    QSet<QString> seen;
    for (const QJsonValue &v : networks) {
        if (!v.isObject())
            continue;
        QJsonObject n = v.toObject();
        const QString name = n.value(networkKey).toString().trimmed();
        const LadderNetwork *network = networkByLabel(name);
        n.insert(QStringLiteral("readonly"), isNetworkReadOnly(network));
        n.insert(QStringLiteral("unbuild"), isNetworkUnbuilt(network));
        // Labels are stored in lower case, so "Net1" in the document and "net1" in the program
        // count as the same network and it is not listed twice.
        if (!name.isEmpty())
            seen.insert(name.toLower());
        annotated.append(n);
    }
    // Appended networks follow the listed ones in program order, not at their own positions. Each
    // is added to the seen set as well, so two networks with the same label yield one entry.
    for (const LadderNetwork *network : m_networks) {
        const QString label = network->label().trimmed();
        if (label.isEmpty() || seen.contains(label.toLower()))
            continue;
        QJsonObject n{{networkKey, label}, {logicKey, QString()}};
        if (!network->note().trimmed().isEmpty())
            n.insert(noteKey, network->note().trimmed());
        n.insert(QStringLiteral("readonly"), isNetworkReadOnly(network));
        n.insert(QStringLiteral("unbuild"), isNetworkUnbuilt(network));
        annotated.append(n);
        seen.insert(label.toLower());
    }
    object.insert(networksKey, annotated);
    return indented(object);
}

QString LadderProgram::variablesStText() const
{
    return buildVarDeclarationText(blockVariables(), instanceVarEntries());
}

// No networks means an empty string even when there are variables, so callers can take empty text
// as nothing exported.
QString LadderProgram::wrapNetworksAiJson(const QJsonArray &networks) const
{
    if (networks.isEmpty())
        return QString();
    QJsonObject object{{networksKey, networks}};
    const QString variables = variablesStText();
    if (!variables.trimmed().isEmpty())
        object.insert(variablesKey, variables);
    return indented(object);
}

// Exports one network as a complete document: a one-element array plus the program's variables. An
// empty string alone does not mean failure, since a null network or one with no text also gives
// it; *failed tells them apart. It may be null, and a local then takes the writes.
QString LadderProgram::exportOneNetworkAiJson(LadderNetwork *network, bool *failed, PLC *plc)
{
    bool ignored = false;
    bool &fail = failed ? *failed : ignored;
    fail = false;
    if (!network)
        return QString();
    // Rungs with errors fail the export before any text is asked of the network.
    if (network->hasRungErrors()) {
        fail = true;
        return QString();
    }
    const QString text = network->aiText(plc ? plc : targetPlc(), &fail);
    if (fail || text.isEmpty())
        return QString();
    QJsonObject object;
    if (!parseObject(text, &object)) {
        fail = true;
        return QString();
    }
    // The note comes from the network itself and overwrites one the exported text may carry.
    if (!network->note().trimmed().isEmpty())
        object.insert(noteKey, network->note().trimmed());
    return wrapNetworksAiJson(QJsonArray{object});
}

// A failing network is skipped and the rest still export. If the second of three fails, the
// document holds the first and third and *failed is true, so a caller needing the complete program
// must check the flag.
QString LadderProgram::exportAllNetworksAiJson(bool *failed, PLC *plc)
{
    bool ignored = false;
    bool &fail = failed ? *failed : ignored;
    fail = false;
    QJsonArray all;
    for (LadderNetwork *network : m_networks) {
        bool one = false;
        const QString text = exportOneNetworkAiJson(network, &one, plc);
        if (one) {
            fail = true;
            continue;
        }
        QJsonObject object;
        // Only the networks are taken from each single document. Its copy of the variables is
        // dropped, and the final wrap adds them once.
        if (!text.isEmpty() && parseObject(text, &object))
            for (const QJsonValue &v : object.value(networksKey).toArray())
                all.append(v);
    }
    return wrapNetworksAiJson(all);
}

// A label takes precedence over the index. The index is 1-based: below 1 it means the whole
// program, beyond the last network it is a failure, as is an unknown label.
QString LadderProgram::exportNetworksAiJson(bool *failed, PLC *plc, const QString &label, int index)
{
    bool ignored = false;
    bool &fail = failed ? *failed : ignored;
    fail = false;
    if (!label.isEmpty()) {
        LadderNetwork *network = networkByLabel(label);
        if (!network) {
            // A second look that ignores case, for when networkByLabel finds nothing; the first
            // match in program order wins.
            for (LadderNetwork *n : m_networks) {
                if (n->label().compare(label, Qt::CaseInsensitive) == 0) {
                    network = n;
                    break;
                }
            }
        }
        if (!network) {
            fail = true;
            return QString();
        }
        return exportOneNetworkAiJson(network, &fail, plc);
    }
    if (index < 1)
        return exportAllNetworksAiJson(&fail, plc);
    if (index > m_networks.size()) {
        fail = true;
        return QString();
    }
    return exportOneNetworkAiJson(m_networks.at(index - 1), &fail, plc);
}

// Picks the cheapest export that covers the range. With 5 networks, (1, 9) is a whole-program
// export, (2, 2) a single one and (2, 4) a merge. *merged is set only for the last kind, where one
// failure discards everything. Both flags are written unconditionally and must not be null.
QString LadderProgram::exportRangeAiJson(PLC *plc, int start, int end, bool *failed, bool *merged)
{
    *failed = false;
    *merged = false;
    if (start <= 1 && end <= 0)
        return exportNetworksAiJson(failed, plc, QString(), 0);
    const int n = m_networks.size();
    if (n == 0)
        return QString();
    const QPair<int, int> range = readRange(start, end, n);
    // A start beyond the program gives empty text and no failure here; aiReadContent turns it into
    // an error before it calls.
    if (range.first > n)
        return QString();
    if (start <= 1 && range.second == n)
        return exportNetworksAiJson(failed, plc, QString(), 0);
    if (range.first == range.second)
        return exportNetworksAiJson(failed, plc, QString(), range.first);
    *merged = true;
    QJsonArray combined;
    for (int position = range.first; position <= range.second; ++position) {
        bool one = false;
        const QString text = exportNetworksAiJson(&one, plc, QString(), position);
        if (one) {
            *failed = true;
            return QString();
        }
        if (text.isEmpty())
            continue;
        QJsonObject object;
        if (!parseObject(text, &object)) {
            *failed = true;
            return QString();
        }
        // Each position's document repeats the variables, so only its networks are gathered and
        // the variables are added once at the end.
        for (const QJsonValue &v : object.value(networksKey).toArray())
            combined.append(v);
    }
    return wrapNetworksAiJson(combined);
}

// The caller gets no failure flag from this read; aiReadContent is the one that reports a failed
// export.
QString LadderProgram::aiReadNetworks(PLC *plc, int start, int end)
{
    bool failed = false;
    bool merged = false;
    const QString text = exportRangeAiJson(plc ? plc : targetPlc(), start, end, &failed, &merged);
    // Single and whole-program exports hand back what did export; a merged range nothing on a failure.
    return merged && failed ? QString() : text;
}

// Lists the range's networks with label, note and empty logic, which needs no export and so works
// when one failed. The text is compact because annotateNetworkFlags parses it and writes it out
// again indented.
QString LadderProgram::networkSkeletonAiJson(int start, int end) const
{
    const QPair<int, int> range = readRange(start, end, m_networks.size());
    QJsonArray networks;
    for (int position = range.first; position <= range.second; ++position) {
        const LadderNetwork *network = m_networks.at(position - 1);
        QJsonObject n{{networkKey, network->label()}, {logicKey, QString()}};
        if (!network->note().trimmed().isEmpty())
            n.insert(noteKey, network->note().trimmed());
        networks.append(n);
    }
    QJsonObject object{{networksKey, networks}};
    const QString variables = variablesStText();
    if (!variables.trimmed().isEmpty())
        object.insert(variablesKey, variables);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Walks the same range in the same order as networkSkeletonAiJson, so for equal arguments the
// entries of the two match position by position.
QJsonObject LadderProgram::networksLayoutJson(int start, int end) const
{
    const QPair<int, int> range = readRange(start, end, m_networks.size());
    QJsonArray networks;
    for (int position = range.first; position <= range.second; ++position) {
        const LadderNetwork *network = m_networks.at(position - 1);
        QJsonArray elements;
        for (const Element *cell : network->cells().elements) {
            const QJsonObject object = elementLayoutJson(cell);
            if (!object.isEmpty())
                elements.append(object);
        }
        networks.append(QJsonObject{{networkKey, network->label()}, {QStringLiteral("elements"), elements}});
    }
    return QJsonObject{{networksKey, networks}};
}

// Reads a range for the editor interface: the exported logic if everything in it exports,
// otherwise skeleton, layout and diagnostics.
ProgramEditorReadResult LadderProgram::aiReadContent(PLC *plc, int start, int end)
{
    ProgramEditorReadResult result;
    result.mediaType = QStringLiteral("ld_ai_json");
    PLC *target = plc ? plc : targetPlc();
    const int n = m_networks.size();
    const int s = std::max(start, 1);
    // An empty program is not a range error; it reads as empty content. The error return leaves
    // before ok is set to true.
    if (n > 0 && s > n) {
        result.errorCode = QStringLiteral("start_line_out_of_range");
        result.errorMessage =
            QCoreApplication::translate("LdEditorBody", "start_line out of range; ladder diagram has %1 networks").arg(n);
        result.totalUnits = n;
        return result;
    }
    bool failed = false;
    bool merged = false;
    const QString text = exportRangeAiJson(target, start, end, &failed, &merged);
    result.totalUnits = n;
    result.startUnit = s;
    // With 5 networks, an end of 0 or 9 is reported as 5.
    result.endUnit = end >= 1 ? end : n;
    if (n > 0)
        result.endUnit = std::min(result.endUnit, n);
    // Any failure discards the exported text, even a partial one. If one network of three fails in
    // a whole-program read, all three come back as skeleton and layout.
    if (!failed) {
        result.content = annotateNetworkFlags(stripNetworkAiJson(text));
    } else {
        result.content = annotateNetworkFlags(networkSkeletonAiJson(result.startUnit, result.endUnit));
        result.layout = networksLayoutJson(result.startUnit, result.endUnit);
        // There may be no target PLC, and then the partial read carries no diagnostics.
        if (target) {
            const ProgramEditorDiagnostics diagnostics = compileDiagnostics(target);
            result.errors = diagnostics.errors;
            result.warnings = diagnostics.warnings;
            result.structuredErrors = diagnostics.messages;
        }
        result.readPartial = 1;
        result.contentExportError = QStringLiteral("ld_transform_to_json_failed");
    }
    // A partial read also counts as ok; readPartial and contentExportError tell it from a full
    // one.
    result.ok = true;
    return result;
}

