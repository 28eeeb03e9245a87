/*
 * Turns the decisions taken on chat cards into IDE actions and into the messages that report them
 * to the agent. A question is parsed into its offers, runtimeActionsFor narrows them to the state
 * of the PLC, performRuntimeAction carries out the chosen one, and its result and reason feed
 * runtimeOutcomeText. Other functions find the HMI frame or screen a card refers to, check whether
 * a force proposal is waiting for consent, and build the extras for creation and plan cards. The
 * functions keep no state between calls: they work on the project, the message history and the
 * texts passed in.
 */
#include "ChartCardActions.h"

#include <agent/AgentV2Util.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace ChartCardActions {

namespace {

// Looks the text up in the "ChartSessionPane" translation context; a text without a translation
// there comes back unchanged. Callers fill in %1 and %2 afterwards, so a translation has to keep
// these markers.
QString paneTr(const char *text)
{
    return QCoreApplication::translate("ChartSessionPane", text);
}

// Serves two purposes: performRuntimeAction refuses what is not listed, and runtimeActionsFor
// strips these entries for a connected PLC. The entries are lower case because the chosen action
// is lowered before the lookup.
const QStringList &knownRuntimeActions()
{
    static const QStringList actions{QStringLiteral("simulation"), QStringLiteral("online"),
                                     QStringLiteral("stop_simulation"), QStringLiteral("go_offline"),
                                     QStringLiteral("keep_current")};
    return actions;
}

// Letters and digits of any script count, so a Chinese screen name passes, while a code such as
// "SCR-030" fails on its hyphen.
bool isIdentifier(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("^[\\p{L}\\p{N}_]+$"));
    return word.match(text).hasMatch();
}

} // namespace

AskUserPayload parseAskUserPayload(const QString &text)
{
    AskUserPayload payload;
    // Text that is not a JSON object is itself the question, and so is an object without a
    // "question" key.
    payload.question = text.trimmed();
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8());
    if (!document.isObject())
        return payload;
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("question")))
        payload.question = object.value(QStringLiteral("question")).toString();
    payload.offerHmiSimulate = object.value(QStringLiteral("offer_hmi_simulate")).toBool(false);
    // At most one offer survives: when both flags are true, the HMI simulation wins and the
    // runtime offer is dropped.
    payload.offerRuntimeConnect = !payload.offerHmiSimulate
                                  && object.value(QStringLiteral("offer_runtime_connect")).toBool(false);
    payload.plcName = object.value(QStringLiteral("plc_name")).toString().trimmed();
    payload.hmiRoot = object.value(QStringLiteral("hmi_root")).toString().trimmed();
    for (const QJsonValue &mode : object.value(QStringLiteral("modes")).toArray()) {
        const QString trimmed = mode.toString().trimmed();
        if (!trimmed.isEmpty())
            payload.modes.append(trimmed);
    }
    return payload;
}

// A PLC that is not found is treated like one that is offline. With nothing requested this gives
// simulation, online and keep_current; a request for online alone gives online and keep_current.
QStringList runtimeActionsFor(ProjectMag *project, const QString &plcName, const QStringList &requested)
{
    QStringList actions = requested;
    PLC_Project *plc = project && !plcName.trimmed().isEmpty() ? project->findPlc(plcName.trimmed()) : nullptr;
    if (plc && plc->online) {
        // Removing the table's actions first avoids duplicates and takes out starts that no longer
        // apply: simulation and online requested for a PLC in simulation become stop_simulation
        // and keep_current.
        for (const QString &action : knownRuntimeActions())
            actions.removeAll(action);
        actions.append(plc->runtimeMode() == 1 ? QStringLiteral("stop_simulation") : QStringLiteral("go_offline"));
        actions.append(QStringLiteral("keep_current"));
        return actions;
    }
    if (actions.isEmpty())
        actions << QStringLiteral("simulation") << QStringLiteral("online");
    if (!actions.contains(QStringLiteral("keep_current")))
        actions.append(QStringLiteral("keep_current"));
    return actions;
}

// Checks the action, then the name, then the PLC, so even keep_current fails for a PLC that does
// not exist. On failure *reason receives the text; on success it is left as it was, and it may be
// null.
bool performRuntimeAction(ProjectMag *project, const QString &plcName, const QString &action, QString *reason)
{
    // Returns false so that a failing branch can set the reason and leave in one statement, also
    // on the right of an ||.
    auto fail = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    const QString name = plcName.trimmed();
    const QString mode = action.trimmed().toLower();
    // The mode may come from the model: only the fixed table runs anything.
    if (!knownRuntimeActions().contains(mode))
        return fail(QStringLiteral("Unknown runtime action: %1").arg(action));
    if (name.isEmpty())
        return fail(QStringLiteral("PLC name is empty."));
    PLC_Project *plc = project ? project->findPlc(name) : nullptr;
    if (!plc)
        return fail(QStringLiteral("PLC \"%1\" was not found.").arg(name));
    const bool simulating = plc->runtimeMode() == 1;
    if (mode == QLatin1String("simulation")) {
        if (plc->online)
            return fail(simulating ? QStringLiteral("PLC \"%1\" simulation is already running.").arg(name)
                                   : QStringLiteral("PLC \"%1\" is online in the IDE. Go offline first.").arg(name));
        QString error;
        // The PLC's own error text takes precedence; the general one only fills in when it left
        // none.
        if (!plc->startVirUvuulation(&error))
            return fail(error.isEmpty() ? QStringLiteral("PLC \"%1\" is not connected.").arg(name) : error);
        return true;
    }
    if (mode == QLatin1String("online")) {
        if (plc->online)
            return fail(simulating ? QStringLiteral("PLC \"%1\" simulation is running. Stop simulation first.").arg(name)
                                   : QStringLiteral("PLC \"%1\" is already online in the IDE.").arg(name));
        plc->openconnect();
        // The outcome is read from the online flag right after the call, and fail runs only when
        // the flag is not set.
        return plc->online || fail(QStringLiteral("PLC \"%1\" is not connected.").arg(name));
    }
    if (mode == QLatin1String("stop_simulation") || mode == QLatin1String("go_offline")) {
        if (!plc->online)
            return fail(mode == QLatin1String("go_offline") ? QStringLiteral("PLC \"%1\" is already offline.").arg(name)
                                                             : QStringLiteral("PLC \"%1\" is not connected.").arg(name));
        // Both also hand the simulator instance back, so that a stopped simulation leaves no process behind.
        if (mode == QLatin1String("stop_simulation") && simulating)
            plc->onVIRUvuulation();
        else
            plc->onPLCCloseConnest();
        return !plc->online || fail(QStringLiteral("PLC \"%1\" is not connected.").arg(name));
    }
    return true; // keep_current
}

// Expects the action in the table's lower-case spelling, since it is compared as given. Most texts
// also tell the agent which tool to call next. The keep_current text and the general one at the
// end depend on neither ok nor reason.
QString runtimeOutcomeText(const QString &action, const QString &plcName, bool ok, const QString &reason)
{
    if (action == QLatin1String("simulation"))
        return ok ? paneTr("Started simulation for %1 in the IDE. Wait until it finishes, then call debug_runtime_env.")
                        .arg(plcName)
                  : paneTr("Could not start simulation for %1: %2").arg(plcName, reason);
    if (action == QLatin1String("online"))
        return ok ? paneTr("Started online connection for %1 in the IDE. Wait until connected, then call "
                           "debug_runtime_env.")
                        .arg(plcName)
                  : paneTr("Could not connect online for %1: %2").arg(plcName, reason);
    if (action == QLatin1String("stop_simulation"))
        return ok ? paneTr("Stopped simulation/runtime for %1. Call debug_runtime_env to confirm idle.").arg(plcName)
                  : paneTr("Could not stop simulation for %1: %2").arg(plcName, reason);
    if (action == QLatin1String("go_offline"))
        return ok ? paneTr("Disconnected online session for %1. Call debug_runtime_env to confirm idle.").arg(plcName)
                  : paneTr("Could not go offline for %1: %2").arg(plcName, reason);
    if (action == QLatin1String("keep_current"))
        return paneTr("Kept current runtime state for %1. Continue with next step.").arg(plcName);
    return paneTr("Selected runtime action %1 for %2.").arg(action, plcName);
}

HmiManagerFrame *hmiFrameOfRoot(ProjectMag *project, const QString &hmiRoot)
{
    const AgentV2Util::HmiPathInfo path = AgentV2Util::parseHmiPath(hmiRoot.trimmed());
    if (!project || path.isEmpty())
        return nullptr;
    // Form 1 goes straight to the PLC lookup. For the others a device of that name comes first,
    // and once one is found its frame decides: if that is no HmiManagerFrame the result is null,
    // without trying a PLC.
    if (path.rootForm != 1) {
        if (HmiDevice *device = project->findHmiDevice(path.root))
            return qobject_cast<HmiManagerFrame *>(device->frame);
    }
    PLC_Project *plc = project->findPlc(path.root);
    return plc ? qobject_cast<HmiManagerFrame *>(plc->hmiFrame()) : nullptr;
}

// keep_current is tested before started, because keeping the state starts nothing and must not
// read as a failure. A blank reason is replaced by the text for an HMI that was not found.
QString hmiSimulateOutcomeText(const QString &action, const QString &hmiRoot, bool started, const QString &reason)
{
    if (action == QLatin1String("keep_current"))
        return paneTr("Kept current HMI simulation state for %1. Call hmi_runtime_env next.").arg(hmiRoot);
    if (started)
        return paneTr("Started HMI simulation for %1. Wait until palisade is ready, then call hmi_runtime_env.")
            .arg(hmiRoot);
    return paneTr("Could not start HMI simulation for %1: %2")
        .arg(hmiRoot, reason.trimmed().isEmpty() ? paneTr("HMI was not found.") : reason);
}

QJsonObject createAnswer(bool hmi, int before, const QStringList &namesAfter, QString *text)
{
    const bool created = namesAfter.size() > before;
    const QString shown = created ? (hmi ? paneTr("Created HMI") : paneTr("Created PLC"))
                                  : (hmi ? paneTr("Create HMI cancelled") : paneTr("Create PLC cancelled"));
    QJsonObject extras{{QStringLiteral("user_plain"), shown},
                       {QStringLiteral("plc_target_ui_action"),
                        created ? QStringLiteral("create_done") : QStringLiteral("create_cancelled")}};
    // With several names the list does not tell which one is new, so no target is given: growing
    // from 1 to 2 reports create_done alone, while growing from 0 to 1 also names the target.
    if (created && namesAfter.size() == 1)
        extras.insert(hmi ? QStringLiteral("target_hmi_root") : QStringLiteral("target_plc"), namesAfter.first());
    if (text)
        *text = shown;
    return extras;
}

// Reads the history backwards, so the tool results, which follow the call they answer, are already
// collected when the call is reached. The newest Command call alone decides; calls to other tools
// are passed over, and a user message ends the search.
bool forceProposalAwaitsConfirmation(const QJsonArray &messages)
{
    QHash<QString, QString> results;
    for (int i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        const QString role = message.value(QStringLiteral("role")).toString();
        if (role == QLatin1String("user"))
            return false;
        if (role == QLatin1String("tool")) {
            results.insert(message.value(QStringLiteral("tool_call_id")).toString(),
                           message.value(QStringLiteral("content")).toString());
            continue;
        }
        const QJsonArray calls = message.value(QStringLiteral("tool_calls")).toArray();
        for (int c = calls.size() - 1; c >= 0; --c) {
            const QJsonObject call = calls.at(c).toObject();
            const QJsonObject function = call.value(QStringLiteral("function")).toObject();
            if (function.value(QStringLiteral("name")).toString().trimmed() != QLatin1String("Command"))
                continue;
            // The arguments are a JSON text inside the message and need parsing of their own;
            // unreadable ones give an empty object, whose missing action leads to false.
            const QJsonObject arguments
                = QJsonDocument::fromJson(function.value(QStringLiteral("arguments")).toString().toUtf8()).object();
            // A missing mode counts as propose; any other mode means the call was not a mere
            // proposal.
            const QString mode = arguments.value(QStringLiteral("mode")).toString().trimmed().toLower();
            if (arguments.value(QStringLiteral("action")).toString().trimmed() != QLatin1String("propose_force")
                || (!mode.isEmpty() && mode != QLatin1String("propose")))
                return false;
            // Only a proposal the tool accepted for the simulator; online forces stay hand-operated.
            const QJsonObject result
                = QJsonDocument::fromJson(results.value(call.value(QStringLiteral("id")).toString()).toUtf8()).object();
            // A call without a collected result parses to an empty object and gives false. A
            // result with ok true and environment "simulation" gives true, with "online" false.
            return result.value(QStringLiteral("ok")).toBool()
                   && result.value(QStringLiteral("environment")).toString() == QLatin1String("simulation");
        }
    }
    return false;
}

// Takes the first line that begins with an identifier and a colon: root "PLC_0/HMI" and "Home:
// missing tag" give "PLC_0/HMI/screens/Home". A root that already names a screen is returned
// unchanged, and so is one for which no line fits.
QString screenPathFromErrors(const QString &hmiRoot, const QString &errors)
{
    const QString root = hmiRoot.trimmed();
    if (root.contains(QLatin1String("/screens/")))
        return root;
    for (const QString &rawLine : errors.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        // The full-width colon of Chinese text is looked for first, the ASCII one only when the
        // line has none.
        int colon = line.indexOf(QChar(0xFF1A));
        if (colon < 0)
            colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString id = line.left(colon).trimmed();
        if (!id.isEmpty() && !id.contains(QLatin1Char(' ')) && isIdentifier(id))
            return root.isEmpty() ? id : root + QStringLiteral("/screens/") + id;
    }
    return root;
}

QString validationFixTarget(const QString &hmiRoot, const QString &errors)
{
    const QString root = hmiRoot.trimmed();
    const QString named = screenPathFromErrors(root, errors);
    // A result that differs from the root means a line named the screen. An empty root ends here
    // too, as there is nothing to put a screen path under.
    if (named != root || root.isEmpty())
        return named;
    // The designer's diagnostics read "SCR-030: ... (Home/Lamp)".
    static const QRegularExpression located(QStringLiteral("\\(([A-Za-z0-9_]+)/[A-Za-z0-9_]+\\)$"));
    // For root "PLC_0/HMI", the line "SCR-030: no tag (Home/Lamp)" yields no identifier before its
    // colon, but its ending gives "PLC_0/HMI/screens/Home".
    for (const QString &line : errors.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = located.match(line.trimmed());
        if (match.hasMatch())
            return root + QStringLiteral("/screens/") + match.captured(1);
    }
    return root;
}

// Collects the given names and the lower-case words of three or more characters in the text, asks
// displayName for each and replaces those whose display name differs by more than case. Without a
// displayName function a candidate stands for itself.
QString replaceToolNamesForDisplay(const QString &text, const QStringList &names,
                                   const std::function<QString(const QString &)> &displayName)
{
    QStringList candidates;
    // Names that differ only in case count as one, and the first spelling is kept, so the given
    // names take precedence over words found in the text.
    auto addCandidate = [&candidates](const QString &name) {
        for (const QString &known : candidates) {
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return;
        }
        if (!name.isEmpty())
            candidates.append(name);
    };
    for (const QString &name : names)
        addCandidate(name);
    static const QRegularExpression identifier(QStringLiteral("\\b([a-z][a-z0-9_]{2,})\\b"));
    for (auto it = identifier.globalMatch(text); it.hasNext();)
        addCandidate(it.next().captured(1));
    // Longer names go first, so that a shorter one cannot replace a part of them; names of equal
    // length keep their order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString result = text;
    for (const QString &candidate : candidates) {
        const QString display = displayName ? displayName(candidate) : candidate.trimmed();
        if (display.compare(candidate, Qt::CaseInsensitive) == 0)
            continue;
        const QRegularExpression pattern(
            QStringLiteral("(^|[^a-z0-9_])%1([^a-z0-9_]|$)").arg(QRegularExpression::escape(candidate)));
        QString rebuilt;
        int last = 0;
        for (auto it = pattern.globalMatch(result); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // The pattern also consumes the characters around the name, so both are put back: in
            // "call debug_runtime_env now" the match includes the two spaces, and they stay around
            // the display name.
            rebuilt += result.mid(last, match.capturedStart() - last) + match.captured(1) + display + match.captured(2);
            last = match.capturedEnd();
        }
        result = rebuilt + result.mid(last);
    }
    return result;
}

// Confirming with the indices 0 and 2 shows "Start (2 steps selected)" and sends them in the given
// order. Confirming with no selection shows plain "Start" and still sends an empty array, while
// cancelling leaves the indices key out.
QJsonObject planAnswer(bool confirm, const QVector<int> &selected, QString *text)
{
    QString shown = confirm ? QStringLiteral("Start") : QStringLiteral("Cancel");
    if (confirm && !selected.isEmpty())
        shown += QStringLiteral(" (%1 steps selected)").arg(selected.size());
    QJsonObject extras{{QStringLiteral("user_plain"), shown},
                       {QStringLiteral("plan_ui_action"), confirm ? QStringLiteral("confirm") : QStringLiteral("cancel")}};
    if (confirm) {
        QJsonArray indices;
        for (int index : selected)
            indices.append(index);
        extras.insert(QStringLiteral("plan_selected_indices"), indices);
    }
    if (text)
        *text = shown;
    return extras;
}

} // namespace ChartCardActions
