/*
 * Decides whether the PLC can take the pulse axes and counters of a proposal, and which onboard
 * port each signal gets. checkPulseProposal compares the requested channels with the free ones,
 * then resolvePulseProposalPorts gathers the port requests and runs them in three passes. Each
 * request goes through resolvePortRequest, which adds the chosen port to a shared set so that
 * later requests cannot take it again. For a whole proposal that set is a copy, so the check
 * reserves nothing for the caller. Refusals carry a message and a structured detail, both
 * optional.
 */
#include "PulsePortAllocation.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/frame/PulsePortInventory.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/Module.h>

#include <QCoreApplication>

namespace {

// The fixed context ties these texts to the translations of PulseWizardDialog; a text moved to
// another context would no longer find its translation. Placeholders are filled in after
// translation.
QString trText(const char *text)
{
    return QCoreApplication::translate("PulseWizardDialog", text);
}

// The form in which ports are compared and stored in the sets: " x0 " and "X0" are the same port.
// A set filled with raw labels would miss matches.
QString portKey(const QString &label)
{
    return label.trimmed().toUpper();
}

QJsonObject portResult(const PortOption &option, bool isPulseOutput)
{
    QJsonObject result;
    // Only signals other than pulse outputs can be switched off, so only they carry "enabled";
    // resolvePortRequest returns the matching false.
    if (!isPulseOutput)
        result.insert(QStringLiteral("enabled"), true);
    result.insert(QStringLiteral("port_label"), option.text);
    result.insert(QStringLiteral("port_value"), option.value);
    return result;
}

// Always returns false, so a caller can report and leave in one statement. Either output pointer
// may be null.
bool fail(const QString &code, const QString &role, const QString &value, const QStringList &allowed,
          const QString &message, QString *error, PulsePortError *detail)
{
    if (error)
        *error = message;
    if (detail)
        *detail = {code, role, value, allowed, message};
    return false;
}

} // namespace

int menuChannelCapacity(const menubase *menu)
{
    const int count = menu && menu->data ? menu->data->channelCount : 0;
    // Negative counts become 0, so callers can subtract the channels already in use without a
    // special case.
    return count < 1 ? 0 : count;
}

const menubase *cpuPulseMenu(const Hardwareconfig *hardware, const QString &name)
{
    const Module *cpu = hardware ? hardware->cpuModule() : nullptr;
    return cpu ? cpu->findMenu(name) : nullptr;
}

// Prefers the menu's default for the role, then takes the first free option in menu order. Options
// with value 0 or a blank label do not count as ports. When nothing is free the result is an empty
// option, which callers recognise by its blank label.
PortOption pickFreePort(const menubase *menu, const QString &role, const QSet<QString> &inUse)
{
    const PortOption preferred = defaultPortOption(menu, role);
    if (preferred.value != 0 && !portKey(preferred.text).isEmpty() && !inUse.contains(portKey(preferred.text)))
        return preferred;
    for (const PortOption &option : menuPortOptions(menu, role, false)) {
        if (option.value != 0 && !portKey(option.text).isEmpty() && !inUse.contains(portKey(option.text)))
            return option;
    }
    return {};
}

QString portCatalogText(const menubase *menu, const QString &role)
{
    return menuPortOptionTexts(menu, role).join(QStringLiteral(", "));
}

QString freePortText(const menubase *menu, const QString &role, const QSet<QString> &inUse)
{
    QStringList free;
    for (const QString &label : menuPortOptionTexts(menu, role)) {
        // Compares by key but returns the label as the menu spells it.
        if (!inUse.contains(portKey(label)))
            free << label;
    }
    return free.join(QStringLiteral(", "));
}

// Three outcomes: an object with the port, {"enabled": false} for an input nobody asked for, or an
// empty object on failure. A pulse output always needs a port, so one that is not given is treated
// as automatic. Without a set, nothing counts as taken and nothing is reserved.
QJsonObject resolvePortRequest(const menubase *menu, const QString &role, const PortIntent &intent, bool isPulseOutput,
                               QSet<QString> *inUse, QString *error, PulsePortError *detail)
{
    if (!intent.given && !isPulseOutput)
        return {{QStringLiteral("enabled"), false}};
    const QSet<QString> snapshot = inUse ? *inUse : QSet<QString>();
    const QStringList allowed = menuPortOptionTexts(menu, role);
    const bool automatic = !intent.given || intent.automatic;
    PortOption chosen;
    if (automatic) {
        chosen = pickFreePort(menu, role, snapshot);
    } else {
        chosen = findPortOption(menu, role, intent.port);
        // An unknown port is reported before a taken one, so the two error codes stay distinct.
        if (chosen.value == 0 || chosen.text.trimmed().isEmpty()) {
            fail(QStringLiteral("port_not_in_catalog"), role, intent.port, allowed,
                 trText("Invalid port '%1' for %2. Available: %3").arg(intent.port, role, portCatalogText(menu, role)),
                 error, detail);
            return {};
        }
        if (snapshot.contains(portKey(chosen.text))) {
            fail(QStringLiteral("port_already_taken"), role, intent.port, allowed,
                 trText("Port '%1' for %2 is already taken by another pulse channel or IO variable.").arg(chosen.text, role),
                 error, detail);
            return {};
        }
    }
    if (chosen.value != 0 && !chosen.text.trimmed().isEmpty()) {
        // Reserving here is what keeps two requests of one proposal off the same port: once X0 is
        // given out, an automatic request moves on to the next free option.
        if (inUse)
            inUse->insert(portKey(chosen.text));
        return portResult(chosen, isPulseOutput);
    }
    // Only automatic requests get here; a named port has either been accepted or refused above.
    fail(QStringLiteral("capacity_exceeded"), role, QString(), allowed, trText("No available port for %1").arg(role), error,
         detail);
    return {};
}

// Stops at the first refusal, but ports reserved before it stay in inUse, so pass a set that can
// be thrown away after a failure.
bool runPortPass(const QList<RolePortRequest> &requests, int pass, QSet<QString> &inUse, QString *error,
                 PulsePortError *detail)
{
    for (const RolePortRequest &request : requests) {
        if (!request.inPass(pass))
            continue;
        // Collected locally, so the caller's error and detail are written only when a request is
        // refused.
        QString message;
        PulsePortError refused;
        const QJsonObject result = resolvePortRequest(request.menu, request.role,
                                                      {request.given, request.automatic, request.port},
                                                      request.isPulseOutput, &inUse, &message, &refused);
        if (result.isEmpty() || result.value(QStringLiteral("port_label")).toString().isEmpty()) {
            if (error)
                *error = message;
            if (detail)
                *detail = refused;
            return false;
        }
    }
    return true;
}

bool resolvePulseProposalPorts(const QJsonObject &proposal, const menubase *pulseMenu, const menubase *counterMenu,
                               const QSet<QString> &inUse, QString *error, PulsePortError *detail)
{
    QList<RolePortRequest> requests;
    for (const QJsonValue &entry : channelEntries(proposal, PulseKindGroup::Axes))
        collectAxisRoleRequests(pulseMenu, entry.toObject(), &requests);
    for (const QJsonValue &entry : channelEntries(proposal, PulseKindGroup::Counters)) {
        if (!validateCounterRequest(counterMenu, entry.toObject(), &requests, error, detail))
            return false;
    }
    // Works on a copy: the requests of this proposal see each other's ports, while the caller's
    // set stays as it was.
    QSet<QString> ports = inUse;
    // Each pass goes over the whole list, so a request of pass 0 at its end still picks before a
    // request of pass 1 at its start. Changing the order can change which ports automatic requests
    // receive.
    for (int pass = 0; pass < 3; ++pass) {
        if (!runPortPass(requests, pass, ports, error, detail))
            return false;
    }
    return true;
}

bool checkPulseProposal(const QJsonObject &proposal, const Hardwareconfig *hardware, QString *error,
                        PulsePortError *detail)
{
    const menubase *pulseMenu = cpuPulseMenu(hardware, QStringLiteral("Pulse_config"));
    const menubase *counterMenu = cpuPulseMenu(hardware, QStringLiteral("pulsecount_config"));
    const int axes = requestedChannelCount(proposal, PulseKindGroup::Axes);
    const int counters = requestedChannelCount(proposal, PulseKindGroup::Counters);
    // With 4 channels and 3 axes present, 1 is free and a proposal for 2 is refused. If more axes
    // exist than the menu allows, the difference is negative and counts as 0.
    const int freeAxes = qMax(menuChannelCapacity(pulseMenu) - existingAxisCount(hardware), 0);
    const int freeCounters = qMax(menuChannelCapacity(counterMenu) - existingCounterCount(hardware), 0);
    // Counts are checked before ports, so too many channels are reported as such and not as a
    // missing port. Axes come first: when both counts are too high, only the axes are reported.
    if (axes > freeAxes) {
        return fail(QStringLiteral("capacity_exceeded"), QStringLiteral("pulse_out"), QString(),
                    menuPortOptionTexts(pulseMenu, QStringLiteral("pulse_out")),
                    trText("This PLC has %1 remaining high-speed pulse output channel(s), but the propose requests %2.")
                        .arg(freeAxes)
                        .arg(axes),
                    error, detail);
    }
    if (counters > freeCounters) {
        return fail(QStringLiteral("capacity_exceeded"), QStringLiteral("clock_generator_input"), QString(),
                    menuPortOptionTexts(counterMenu, QStringLiteral("clock_generator_input")),
                    trText("This PLC has %1 remaining high-speed counter channel(s), but the propose requests %2.")
                        .arg(freeCounters)
                        .arg(counters),
                    error, detail);
    }
    return resolvePulseProposalPorts(proposal, pulseMenu, counterMenu, pulsePortsInUse(hardware), error, detail);
}
