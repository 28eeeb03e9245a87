#include "PulseWizardProposal.h"

#include <hardware/ops/ChannelAddresses.h>

#include <QCoreApplication>
#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace {

QString k(const char *key)
{
    return QString::fromLatin1(key);
}

QString trText(const char *text)
{
    return QCoreApplication::translate("PulseWizardDialog", text);
}

QJsonObject workingObject(const QJsonObject &entry)
{
    const QJsonValue require = entry.value(k("require"));
    return require.isObject() ? require.toObject() : entry;
}

// A whole JSON number within int range; anything else is 0.
int wholeNumber(const QJsonValue &value)
{
    return value.isDouble() ? value.toInt(0) : 0;
}

QJsonArray arrayOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toArray();
}

QString nameOfElement(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    return value.toObject().value(k("name")).toString().trimmed();
}

int countIn(const QJsonArray &entries, PulseKindGroup group)
{
    int sum = 0;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QJsonObject require = entry.value(k("require")).toObject();
        QString kind = require.value(k("io_kind")).toString().trimmed();
        int points = wholeNumber(require.value(k("points")));
        if (kind.isEmpty()) {
            kind = entry.value(k("io_kind")).toString().trimmed();
            points = wholeNumber(entry.value(k("points")));
        }
        if (!kind.isEmpty() && isPulseKindOf(kind, group))
            sum += qMax(points, 1);
    }
    return sum;
}

void appendEntriesOf(const QJsonArray &entries, PulseKindGroup group, QJsonArray *out)
{
    const char *portKey = group == PulseKindGroup::Axes ? "hsp" : "hsc";
    const QString prefix = group == PulseKindGroup::Axes ? k("Axis") : k("HSC");
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        if (!isPulseKindOf(requirementIoKind(entry), group))
            continue;
        const QJsonObject r = workingObject(entry);
        int count = wholeNumber(r.value(k("points")));
        if (count <= 0)
            count = entry.contains(k("points")) ? wholeNumber(entry.value(k("points"))) : 1;
        count = qMax(count, 1);
        QJsonValue ports = r.value(QLatin1String(portKey));
        if (ports.isUndefined() || ports.isNull())
            ports = entry.value(QLatin1String(portKey));
        const QJsonArray names = r.value(k("varName")).toArray();
        for (int i = 0; i < count; ++i) {
            QJsonObject channel;
            if (ports.isArray() && ports.toArray().at(i).isObject())
                channel = ports.toArray().at(i).toObject();
            else if (ports.isObject() && i == 0)
                channel = ports.toObject();
            if (channel.value(k("name")).toString().trimmed().isEmpty()) {
                QString name = nameOfElement(names.at(i));
                if (name.isEmpty())
                    name = prefix + QString::number(i + 1);
                channel.insert(k("name"), name);
            }
            out->append(channel);
        }
    }
}

// The bound variable names of every pulse requirement, trimmed and lower-cased.
void addBoundNames(const QJsonArray &entries, QSet<QString> *names)
{
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        bool fromRequire = false;
        if (!isPulseIoKind(requirementIoKind(entry, &fromRequire)))
            continue;
        const QJsonObject source = fromRequire ? entry.value(k("require")).toObject() : entry;
        QStringList found;
        for (const QJsonValue &name : source.value(k("varName")).toArray()) {
            if (name.isString())
                found << name.toString();
        }
        found << source.value(k("var_name")).toString();
        for (const QString &name : found) {
            const QString normal = name.trimmed().toLower();
            if (!normal.isEmpty())
                names->insert(normal);
        }
    }
}

QJsonArray withoutPulseKinds(const QJsonArray &entries, bool requireOnly)
{
    QJsonArray kept;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString kind = requireOnly ? entry.value(k("require")).toObject().value(k("io_kind")).toString()
                                         : requirementIoKind(entry);
        if (!isPulseIoKind(kind))
            kept.append(value);
    }
    return kept;
}

// Everything but a string reads as empty; a string is trimmed and lower-cased.
QString wireModeOf(const QJsonObject &entry)
{
    const QString mode = entry.value(k("wire_mode")).toString().trimmed().toLower();
    return mode.isEmpty() ? k("single_phase") : mode;
}

void appendRequest(const menubase *menu, const QString &role, PortIntent intent, bool required, bool pulseOutput,
                   QList<RolePortRequest> *requests)
{
    if (!intent.given) {
        if (!required)
            return;
        intent.given = true;
        intent.automatic = true;
    }
    requests->append({menu, role, intent.given, intent.automatic, intent.port, pulseOutput});
}

} // namespace

QString requirementIoKind(const QJsonObject &entry, bool *fromRequire)
{
    QString kind = entry.value(k("require")).toObject().value(k("io_kind")).toString().trimmed().toLower();
    if (fromRequire)
        *fromRequire = !kind.isEmpty();
    if (kind.isEmpty())
        kind = entry.value(k("io_kind")).toString().trimmed().toLower();
    return kind;
}

bool isPulseKindOf(const QString &kind, PulseKindGroup group)
{
    static const QSet<QString> axes{k("do_pulse"), k("do_pwm")};
    static const QSet<QString> counters{k("di_hsc"), k("di_frequency"), k("di_encoder")};
    return (group == PulseKindGroup::Axes ? axes : counters).contains(kind.trimmed().toLower());
}

QJsonArray channelEntries(const QJsonObject &proposal, PulseKindGroup group)
{
    QJsonArray entries;
    for (const char *key : {"slots", "requirements", "io_requirements"}) {
        appendEntriesOf(arrayOf(proposal, key), group, &entries);
        if (!entries.isEmpty())
            break;
    }
    return entries;
}

int requestedChannelCount(const QJsonObject &proposal, PulseKindGroup group)
{
    int sum = countIn(arrayOf(proposal, "slots"), group);
    if (sum <= 0)
        sum = countIn(arrayOf(proposal, "requirements"), group);
    if (sum <= 0)
        sum = countIn(arrayOf(proposal, "io_requirements"), group);
    return sum;
}

PortIntent readPortIntent(const QJsonObject &entry, const QString &role)
{
    PortIntent intent;
    if (!entry.contains(role))
        return intent;
    const QJsonValue value = entry.value(role);
    if (value.isBool()) {
        intent.given = intent.automatic = value.toBool();
        return intent;
    }
    intent.given = true;
    if (value.isDouble()) {
        const double number = value.toDouble();
        const bool whole = std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15;
        intent.port = whole ? QString::number(static_cast<qint64>(number)) : k("0");
        return intent;
    }
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    if (text.isEmpty() || text.compare(k("auto"), Qt::CaseInsensitive) == 0)
        intent.automatic = true;
    else
        intent.port = text;
    return intent;
}

bool RolePortRequest::inPass(int pass) const
{
    const bool explicitRequest = given && !automatic;
    switch (pass) {
    case 0:
        return explicitRequest;
    case 1:
        return !explicitRequest && role == QLatin1String("pulse_out");
    case 2:
        return !explicitRequest && role != QLatin1String("pulse_out");
    default:
        return false;
    }
}

const QStringList &optionalAxisRoles()
{
    static const QStringList roles{k("dir_out"),       k("output_Enable"),  k("state_Input"),
                                   k("hw_left_limit"), k("hw_right_limit"), k("home_switch")};
    return roles;
}

const QStringList &wireModes()
{
    static const QStringList modes{k("single_phase"), k("single_with_dir"), k("ab"), k("abz")};
    return modes;
}

QStringList counterInputRoles(const QString &wireMode)
{
    if (wireMode == QLatin1String("single_with_dir"))
        return {k("clock_generator_input"), k("direction_input")};
    if (wireMode == QLatin1String("ab") || wireMode == QLatin1String("abz"))
        return {k("clock_a"), k("clock_b")};
    return {k("clock_generator_input")};
}

void collectAxisRoleRequests(const menubase *pulseMenu, const QJsonObject &entry, QList<RolePortRequest> *requests)
{
    if (!requests)
        return;
    appendRequest(pulseMenu, k("pulse_out"), readPortIntent(entry, k("pulse_out")), true, true, requests);
    for (const QString &role : optionalAxisRoles())
        appendRequest(pulseMenu, role, readPortIntent(entry, role), false, false, requests);
}

bool validateCounterRequest(const menubase *counterMenu, const QJsonObject &entry, QList<RolePortRequest> *requests,
                            QString *error, PulsePortError *detail)
{
    if (!requests)
        return false;
    const QString mode = wireModeOf(entry);
    if (!wireModes().contains(mode)) {
        const QString message = trText("Invalid HSC wire_mode '%1'. Use: single_phase, single_with_dir, ab, abz").arg(mode);
        if (error)
            *error = message;
        if (detail)
            *detail = {k("invalid_wire_mode"), k("wire_mode"), mode, wireModes(), message};
        return false;
    }
    for (const QString &role : counterInputRoles(mode))
        appendRequest(counterMenu, role, readPortIntent(entry, role), true, false, requests);
    appendRequest(counterMenu, k("trigger_input"), readPortIntent(entry, k("trigger_input")), false, false, requests);
    return true;
}

QJsonObject stripPulseRequirements(const QJsonObject &proposal)
{
    QJsonObject result = proposal;
    QSet<QString> bound;
    for (const char *key : {"slots", "requirements", "io_requirements"})
        addBoundNames(arrayOf(proposal, key), &bound);
    result.insert(k("slots"), withoutPulseKinds(arrayOf(proposal, "slots"), true));
    for (const char *key : {"requirements", "io_requirements"}) {
        if (proposal.contains(QLatin1String(key)))
            result.insert(QLatin1String(key), withoutPulseKinds(arrayOf(proposal, key), false));
    }
    if (proposal.contains(k("user-variables")) && !bound.isEmpty()) {
        QJsonArray kept;
        for (const QJsonValue &value : arrayOf(proposal, "user-variables")) {
            const QString name = nameOfElement(value);
            if (name.isEmpty() || !bound.contains(name.toLower()))
                kept.append(value);
        }
        result.insert(k("user-variables"), kept);
    }
    result.remove(k("io_role_bindings"));
    return result;
}
