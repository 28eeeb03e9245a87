// Peer variables: the rows of a PLC's remote variable list, their local
// addresses reserved through the PLC's address map service, and the
// exchange entries the peer-exchange configuration is built from.
#include "PLC_Project.h"
#include "PeerVariables.h"
#include "ProjectMag.h"

#include <frames/Framebase.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/peerexchange/PeerExchangePsnet.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>

#include <QCoreApplication>
#include <QMetaMethod>

namespace {

QString tr_(const char *text)
{
    return QCoreApplication::translate("PLC_Project", text);
}

// Judges the operand by its written form alone, bits first, then B registers, then words. Text
// that fits none of them gives an invalid type, which leaves the fallback to the caller.
PLC_DataType typeOfOperand(const QString &text)
{
    quint16 kind = PLC_TypeKind::Invalid;
    if (isBitOperand(text) || isWordBitOperand(text))
        kind = PLC_TypeKind::Bool;
    else if (isBRegisterOperand(text))
        kind = PLC_TypeKind::Byte;
    else if (isWordOperand(text))
        kind = PLC_TypeKind::Word;
    return kind == PLC_TypeKind::Invalid ? PLC_DataType::invalid() : typeForKind(kind);
}

// A type of kind 0 counts as not given, even when it reports itself valid.
bool validType(const PLC_DataType &type)
{
    return type.isValid() && type.kind() != 0;
}

} // namespace

// Cuts the name down to the variable itself, so that its members and elements share one row and
// one address binding. With the scope gone, "Arr[3].x" loses ".x" at the first dot and "[3]" at
// the bracket, which leaves "Arr". Empty text stays empty, and callers must test for that.
QString remoteBaseName(const QString &text)
{
    QString base = nameWithoutScope(text).trimmed();
    const int dot = base.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        base = base.left(dot);
    const int bracket = base.indexOf(QLatin1Char('['));
    if (bracket >= 0)
        base = base.left(bracket);
    return base.trimmed();
}

// The upper-cased base gives names that differ only in case the same binding. Binding and
// releasing both have to build their key here, or a release would miss what was bound.
RemoteOwnerKey remoteOwnerKey(const QString &peer, const QString &base)
{
    return {QStringLiteral("remote_var"), peer, base.toUpper()};
}

// The slot is looked up by its signature text, such as "rebuildTabs()", so renaming it in the
// frame breaks the call without a compile error. A missing frame or slot is passed over silently.
void PLC_Project::callFrameSlot(const QString &frameName, const char *slot)
{
    // The frames' classes live above the project model; a stand-in has no such slots.
    Framebase *frame = findSimpleFrame(frameName);
    const int index = frame ? frame->metaObject()->indexOfMethod(slot) : -1;
    if (index >= 0)
        frame->metaObject()->method(index).invoke(frame);
}

// What the peer PLC declares wins, and the look of the operand decides only when the peer or the
// variable is not found. The lookup uses the base name, so "Arr[3]" gets the type of the whole of
// Arr.
PLC_DataType PLC_Project::remoteVariableType(const QString &peer, const QString &text) const
{
    const QString base = remoteBaseName(text);
    if (base.isEmpty())
        return PLC_DataType::invalid();
    if (PLC_Project *other = project ? project->findPlc(peer) : nullptr) {
        if (PLC_VAR_PTR var = other->findVar(base, true))
            return var->dataType();
    }
    QString operand = nameWithoutScope(text).trimmed();
    if (operand.isEmpty())
        operand = base;
    return typeOfOperand(operand);
}

// Picks the type in three steps (the requested one, the peer's, then Word), swaps the old binding
// for a new one and writes type and address to the row only on success. The error text is
// optional.
bool PLC_Project::assignRemoteAddress(int row, const PLC_DataType &requested, const QString &preferred,
                                      QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (row < 0 || row >= int(remoteVars.size()) || !remoteVars[size_t(row)])
        return fail(tr_("Remote variable row is missing"));
    const PLC_VAR_PTR var = remoteVars[size_t(row)];
    const QString peer = scopeOfName(var->name());
    const QString base = remoteBaseName(var->name());
    if (base.isEmpty())
        return fail(tr_("Peer variable is empty"));
    PLC_MapService *service = mapService();
    if (!service)
        return fail(tr_("Address map service is unavailable"));
    PLC_DataType type = requested;
    if (!validType(type))
        type = remoteVariableType(peer, base);
    if (!type.isValid())
        type = typeForKind(PLC_TypeKind::Word);
    // Kept before the release, because a failed bind needs both to ask for the old place again.
    const QString previousAddress = var->address();
    const PLC_DataType previousType = var->dataType();
    const RemoteOwnerKey key = remoteOwnerKey(peer, base);
    // From here until a bind succeeds the row has no reservation, so nothing that can return early
    // belongs in between.
    service->releaseBinding(key.pluginId, key.instanceId, key.bindingKey);
    FieldbusMapReply reply;
    if (service->bindForType(key.pluginId, key.instanceId, key.bindingKey, type, preferred.trimmed(), reply)
        && reply.ok) {
        var->setDataType(type);
        var->setAddress(normalizeFieldbusAddress(reply.address));
        return true;
    }
    // Tries to get the old place back. The method still returns false with the first reply's
    // message, whatever comes of this second bind.
    if (!previousAddress.isEmpty() && previousType.isValid()) {
        FieldbusMapReply again;
        if (service->bindForType(key.pluginId, key.instanceId, key.bindingKey, previousType, previousAddress, again)
            && again.ok) {
            var->setDataType(previousType);
            var->setAddress(normalizeFieldbusAddress(again.address));
        }
    }
    return fail(reply.message.isEmpty() ? tr_("Failed to assign a local address") : reply.message);
}

// Each row asks for its present address as the preferred one. A row that fails does not stop the
// others, and its error is dropped.
void PLC_Project::reassignRemoteAddresses()
{
    for (int row = 0; row < int(remoteVars.size()); ++row) {
        const PLC_VAR_PTR &var = remoteVars[size_t(row)];
        if (var && !remoteBaseName(var->name()).isEmpty())
            assignRemoteAddress(row, var->dataType(), var->address(), nullptr);
    }
}

// The key comes from the row's name, so this has to run before the row is renamed or erased.
void PLC_Project::releaseRemoteAddress(int row)
{
    if (row < 0 || row >= int(remoteVars.size()) || !remoteVars[size_t(row)] || !mapService())
        return;
    const QString name = remoteVars[size_t(row)]->name();
    const RemoteOwnerKey key = remoteOwnerKey(scopeOfName(name), remoteBaseName(name));
    mapService()->releaseBinding(key.pluginId, key.instanceId, key.bindingKey);
}

// Releases first, while the row can still be read. Rows behind the erased one move up by one, so
// indexes held from before no longer fit.
bool PLC_Project::removeRemoteVariable(int row)
{
    if (row < 0 || row >= int(remoteVars.size()) || !remoteVars[size_t(row)])
        return false;
    releaseRemoteAddress(row);
    remoteVars[size_t(row)]->setValid(false);
    remoteVars.erase(remoteVars.begin() + row);
    return true;
}

// Returns the row's index, or -1 when the peer is this PLC itself or not in the project, or a name
// is empty. A variable already listed keeps its one row.
int PLC_Project::addRemoteVariable(const QString &peer, const QString &text, int kind)
{
    const QString p = peer.trimmed();
    const QString base = remoteBaseName(text);
    if (p.isEmpty() || base.isEmpty() || p.compare(name, Qt::CaseInsensitive) == 0 || !project
        || !project->plcNames().contains(p))
        return -1;
    const QString scoped = joinScopedName(p, base);
    for (int r = 0; r < int(remoteVars.size()); ++r) {
        const PLC_VAR_PTR &var = remoteVars[size_t(r)];
        if (!var || var->name().compare(scoped, Qt::CaseInsensitive) != 0)
            continue;
        const PLC_DataType type = var->dataType();
        // An existing row is mended on the way: one without an address tries again, and a
        // structure or array of no size gets its type looked up afresh.
        if (var->address().isEmpty()) {
            assignRemoteAddress(r, type, QString(), nullptr);
        } else if ((type.kind() == PLC_TypeKind::Struct || type.kind() == PLC_TypeKind::Array) && type.bitSize() <= 0) {
            const PLC_DataType retyped = remoteVariableType(p, text);
            if (retyped.isValid())
                assignRemoteAddress(r, retyped, var->address(), nullptr);
        }
        return r;
    }
    PLC_DataType type = remoteVariableType(p, text);
    // The caller's kind counts only when neither the peer nor the operand's form gives a type; 0
    // or Invalid then becomes Word.
    if (!type.isValid())
        type = typeForKind(kind == 0 || kind == PLC_TypeKind::Invalid ? PLC_TypeKind::Word : kind);
    auto var = std::make_shared<PLC_Var>(this, scoped, type);
    var->setValid(true);
    var->setPeriod(10);
    var->setTimeout(0);
    var->setCommTimeout(500);
    var->setKind(PLC_VarKind::Unknown);
    // Added before the address is assigned, since assignRemoteAddress() works on a row index. The
    // row stays even if no address is found.
    remoteVars.push_back(var);
    const int row = int(remoteVars.size()) - 1;
    assignRemoteAddress(row, type, QString(), nullptr);
    callFrameSlot(QStringLiteral("Remote Variables"), "clearUndoStack()");
    callFrameSlot(QStringLiteral("Remote Variables"), "rebuildTabs()");
    return row;
}

std::vector<PeerExchangeEntry> collectPeerExchangeEntries(const ProjectMag &project, QStringList *warnings)
{
    // One reading of the rows for everything that builds the exchange.
    PeerExchangeProject view;
    for (PLC_Project *plc : project.plcs)
        view.plcs << plc;
    QStringList messages;
    const QList<PeerLink> links = PeerExchangePsnet::collectLinks(&view, messages);
    // Warnings are added to what the caller's list already holds.
    if (warnings)
        warnings->append(messages);
    std::vector<PeerExchangeEntry> entries;
    // The values are matched by position, so their order has to follow the members of
    // PeerExchangeEntry.
    for (const PeerLink &l : links)
        entries.push_back({l.owner, l.publisher, l.publisherAddress, l.bits, l.subscriber, l.subscriberAddress, l.period,
                           l.timeout, l.onTimeout, l.safeValue});
    return entries;
}
