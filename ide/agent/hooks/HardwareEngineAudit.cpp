/*
 * Checks a hardware proposal by fixed rules, without a model, for ports that are claimed twice and
 * pulse ports that cannot be granted. Companion objects are gathered from the demand arrays and
 * the pulse wizard, reduced to port labels per role and merged into one address set; declared
 * variables or computed mappings are then tested against that set. The proposal check looks for
 * double bindings first and turns to the pulse port allocation only when it finds none. No results
 * are kept between calls.
 */
#include "HardwareEngineAudit.h"

#include <hardware/wizard/PulsePortAllocation.h>
#include <hardware/frame/PulsePortInventory.h>
#include <hardware/ops/ChannelAddresses.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareProposeEngineAudit", text);
}

// These arrays are walked both for companions and for variable names, so a new place for demand
// has to be added here to be covered by both.
const char *const kDemandArrays[] = {"requirements", "io_requirements", "slots"};

// The entry and the object that holds its demand: its "require", else the entry itself.
QJsonObject demandOf(const QJsonObject &entry)
{
    return entry.contains(QStringLiteral("require")) ? entry.value(QStringLiteral("require")).toObject() : entry;
}

// One companion may come as a bare object and several as an array; strings, numbers and null in
// either place are dropped without an error.
void appendCompanions(const QJsonValue &value, QList<QJsonObject> *companions)
{
    if (value.isObject()) {
        companions->append(value.toObject());
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (element.isObject())
                companions->append(element.toObject());
        }
    }
}

} // namespace

const QStringList &pulseCompanionRoles()
{
    // Keys are looked up in the companion objects exactly as spelled, capitals included:
    // "output_Enable" is found, "output_enable" is not. A role left out here contributes no port
    // from a proposal to the conflict checks.
    static const QStringList roles{"pulse_out",     "dir_out",        "output_Enable", "state_Input",
                                   "hw_left_limit", "hw_right_limit", "home_switch",   "near_switch",
                                   "clock_generator_input", "direction_input", "clock_a", "clock_b", "trigger_input"};
    return roles;
}

QString pulsePortLabel(const QJsonValue &companion)
{
    QString label;
    if (companion.isString()) {
        label = companion.toString().trimmed();
    } else if (companion.isObject()) {
        const QJsonObject object = companion.toObject();
        // A missing "enabled" counts as on, while a present one must be the JSON value true:
        // false, 1 or "true" drop the port.
        if (object.contains(QStringLiteral("enabled")) && object.value(QStringLiteral("enabled")) != QJsonValue(true))
            return QString();
        label = object.value(QStringLiteral("port_label")).toString().trimmed();
        if (label.isEmpty())
            label = object.value(QStringLiteral("port")).toString().trimmed();
    }
    // "auto" leaves the choice of port open, so there is no address yet that could conflict; it
    // gives the same empty label as an unbound role.
    return label.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0 ? QString() : label;
}

RolePorts collectRolePorts(const QJsonObject &content)
{
    QList<QJsonObject> companions;
    for (const char *array : kDemandArrays) {
        for (const QJsonValue &value : content.value(QLatin1String(array)).toArray()) {
            const QJsonObject entry = value.toObject();
            const QJsonObject inner = demandOf(entry);
            // The companions may sit inside "require" or beside it. Without a "require" both
            // holders are the same object and its labels come in twice, so the role lists tell
            // which ports are named, not how often.
            for (const QJsonObject &holder : {inner, entry}) {
                appendCompanions(holder.value(QStringLiteral("hsp")), &companions);
                appendCompanions(holder.value(QStringLiteral("hsc")), &companions);
            }
        }
    }
    const QJsonObject wizard = content.value(QStringLiteral("pulse_wizard")).toObject();
    for (const char *array : {"hsp_outputs", "hsc_inputs"}) {
        for (const QJsonValue &value : wizard.value(QLatin1String(array)).toArray())
            companions.append(value.toObject());
    }
    RolePorts ports;
    for (const QJsonObject &companion : qAsConst(companions)) {
        for (const QString &role : pulseCompanionRoles()) {
            const QString label = pulsePortLabel(companion.value(role));
            if (!label.isEmpty())
                ports[role].append(label);
        }
    }
    return ports;
}

QSet<QString> pulseCompanionPortSet(const QJsonObject &content, const Hardwareconfig *frame)
{
    AddressSet ports;
    const RolePorts roles = collectRolePorts(content);
    for (const QStringList &labels : roles) {
        for (const QString &label : labels)
            insertAddress(label.trimmed(), &ports);
    }
    if (frame) {
        for (const QString &port : pulsePortsInUse(frame))
            insertAddress(port.trimmed(), &ports);
    }
    canonicaliseAddressSet(&ports);
    return ports;
}

void readVariableEntry(const QJsonValue &entry, QString *name, QString *comment, QString *at)
{
    // Cleared first because the visitor loop reuses one set of strings for a run of entries;
    // without this a plain string entry, which carries just a name, would inherit the comment and
    // address of the object before it.
    name->clear();
    comment->clear();
    at->clear();
    if (entry.isString()) {
        *name = entry.toString().trimmed();
    } else if (entry.isObject()) {
        const QJsonObject object = entry.toObject();
        *name = object.value(QStringLiteral("name")).toString().trimmed();
        if (name->isEmpty())
            *name = object.value(QStringLiteral("var_name")).toString().trimmed();
        *comment = object.value(QStringLiteral("comment")).toString().trimmed();
        *at = object.value(QStringLiteral("at")).toString().trimmed();
    }
}

void forEachDeclaredVariable(const QJsonObject &content, const DeclaredVariableVisitor &visit)
{
    const auto visitAll = [&visit](const QJsonArray &entries) {
        QString name, comment, at;
        for (const QJsonValue &entry : entries) {
            readVariableEntry(entry, &name, &comment, &at);
            if (!name.isEmpty())
                visit(name, comment, at);
        }
    };
    visitAll(content.value(QStringLiteral("user-variables")).toArray());
    for (const char *array : kDemandArrays) {
        for (const QJsonValue &value : content.value(QLatin1String(array)).toArray()) {
            const QJsonObject entry = value.toObject();
            visitAll(demandOf(entry).value(QStringLiteral("varName")).toArray());
            visitAll(entry.value(QStringLiteral("varName")).toArray());
        }
    }
}

HardwareProposeEngineAuditResult runHardwareProposeEngineAudit(const QJsonObject &content, const Hardwareconfig *frame)
{
    HardwareProposeEngineAuditResult result;
    const QSet<QString> ports = pulseCompanionPortSet(content, frame);
    if (!ports.isEmpty()) {
        // A variable with no address cannot collide yet and is passed over. For example, a
        // home_switch bound to a port and a user variable with that port in "at" lead to an issue
        // that names the variable and the address.
        forEachDeclaredVariable(content, [&](const QString &name, const QString &, const QString &at) {
            if (!at.isEmpty() && containsAddress(ports, at))
                result.issues << tr("Variable %1 uses at=%2 which is already assigned to a pulse axis companion port "
                                    "(hsp/hsc). Remove the duplicate variable or change the pulse port assignment.")
                                     .arg(name, at);
        });
        if (!result.issues.isEmpty()) {
            result.passed = false;
            result.message = tr("[Engine audit] Pulse companion port conflict (same physical port bound twice). Fix "
                                "mode=propose and retry:\n- %1")
                                 .arg(result.issues.join(QStringLiteral("\n- ")));
            return result;
        }
    }
    QString error;
    PulsePortError detail;
    // Reached only when no double binding was found; error and detail matter just when this check
    // returns false.
    if (checkPulseProposal(content, frame, &error, &detail))
        return result;
    if (detail.code.compare(QLatin1String("invalid_wire_mode"), Qt::CaseInsensitive) == 0
        || detail.code.compare(QLatin1String("capacity_exceeded"), Qt::CaseInsensitive) == 0)
        return result;  // the wizard and the dialog show these to the user
    // The most specific text wins: the detail's message, then the general error, then a fixed
    // sentence, so a failed result carries a non-empty issue for the caller to show.
    const QString text = !detail.message.isEmpty() ? detail.message : error;
    result.passed = false;
    result.issues << (text.isEmpty() ? tr("Invalid high-speed pulse port intent in requirements[].hsp/hsc") : text);
    result.message = result.issues.join(QStringLiteral("\n"));
    result.reason = detail.code;
    result.availablePorts = detail.allowed;
    return result;
}

bool auditRequirementMappingPorts(const QJsonArray &mappings, const QJsonObject &content, QStringList *issues)
{
    const QSet<QString> ports = pulseCompanionPortSet(content);
    if (ports.isEmpty())
        return true;
    QStringList found;
    for (const QJsonValue &value : mappings) {
        const QJsonObject mapping = value.toObject();
        const QString at = mapping.value(QStringLiteral("at")).toString().trimmed();
        if (at.isEmpty() || !containsAddress(ports, at))
            continue;
        const QString name = mapping.value(QStringLiteral("name")).toString().trimmed();
        found << tr("Requirement mapping %1 uses at=%2 which conflicts with a pulse companion port.")
                     .arg(name.isEmpty() ? at : name, at);
    }
    if (found.isEmpty())
        return true;
    // Written only on a conflict; the caller's list keeps its old content when the audit passes.
    if (issues)
        *issues = found;
    return false;
}

} // namespace AgentV2
