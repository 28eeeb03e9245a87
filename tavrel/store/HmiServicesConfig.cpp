// The services document: profiles of the panel model, the check against
// them and the project, and the data derived for the editor and the pack.

#include "HmiServicesConfig.h"

#include <tavrel/model/HmiModel.h>

#include <hmi-schema/HmiTagTypes.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Loads the service profiles a device XML points to, and checks a project's services JSON against
// them. hmiLoadServiceProfiles fills a profile set; hmiValidateServices finds its profiles there
// by the three ids below and reads the JSON through Reader, so type errors and rule violations
// land in one ordered message list. Its checks stop at the first few conditions only for an empty
// document; otherwise it collects messages and goes on. The remaining functions turn editor rows
// and tags into the same JSON: users, hashed passwords, nodes and register addresses.
// hmiModbusRegisterCount serves both the overlap check and the address assignment, so both size an
// entry with the same table.
const QLatin1String kModbus("modbus-slave");
const QLatin1String kOpcUa("opcua-server");
const QLatin1String kMqtt("mqtt-client");

// Builds one option of a profile. An entry without a key comes back with an empty one, which the
// loader uses to drop it.
HmiServiceOption optionFromJson(const QJsonObject &o)
{
    HmiServiceOption option;
    option.key = o.value(QLatin1String("key")).toString();
    option.type = o.value(QLatin1String("type")).toString();
    option.label = o.value(QLatin1String("label")).toString();
    option.labelZh = o.value(QLatin1String("label_zh")).toString();
    option.defaultValue = o.value(QLatin1String("default"));
    const QJsonArray values = o.value(QLatin1String("enum")).toArray();
    // Enum values are kept as text whatever their JSON type, so 1 and "1" both become "1";
    // enumIsString, taken from the first value alone, remembers which form the list had.
    for (const QJsonValue &v : values)
        option.enumValues << (v.isString() ? v.toString() : QString::number(v.toInt()));
    option.enumIsString = !values.isEmpty() && values.first().isString();
    if (o.contains(QLatin1String("min"))) {
        option.hasMin = true;
        option.min = o.value(QLatin1String("min")).toDouble();
    }
    if (o.contains(QLatin1String("max"))) {
        option.hasMax = true;
        option.max = o.value(QLatin1String("max")).toDouble();
    }
    return option;
}

// The comparison is case-sensitive, so callers lower-case the area first.
bool isBitArea(const QString &area)
{
    return area == QLatin1String("coil") || area == QLatin1String("discrete");
}

// Reads the keys the check looks at: a missing key gives its default, a key
// of the wrong JSON type a message naming it (it is never read as a default).
class Reader
{
public:
    // Keeps the pointer without owning it: the list must outlive the reader. Writing through the
    // pointer is also what lets the const methods report.
    explicit Reader(QStringList *messages) : m_messages(messages) {}

    // Walks a dotted path one object at a time: "tcp.listenPort" takes "tcp" and then "listenPort"
    // inside it. When "tcp" is absent the walk ends as Undefined, which the typed readers turn
    // into their default.
    QJsonValue at(const QJsonObject &section, const QString &path) const
    {
        const QStringList parts = path.split(QLatin1Char('.'));
        QJsonValue value = section;
        for (const QString &part : parts) {
            if (!value.isObject())
                return QJsonValue(QJsonValue::Undefined);
            value = value.toObject().value(part);
        }
        return value;
    }

    // Accepts only whole numbers an int can hold: 502 and 502.0 pass, 502.5 and 3000000000 give a
    // message and the fallback. An explicit null is not Undefined, so it is reported too.
    int integer(const QJsonObject &section, const QString &path, int fallback) const
    {
        const QJsonValue v = at(section, path);
        if (v.isUndefined())
            return fallback;
        const double d = v.toDouble();
        if (!v.isDouble() || std::floor(d) != d || std::fabs(d) > 2147483647.0) {
            wrong(path, "an integer");
            return fallback;
        }
        return int(d);
    }

    bool boolean(const QJsonObject &section, const QString &path, bool fallback) const
    {
        const QJsonValue v = at(section, path);
        if (v.isUndefined())
            return fallback;
        if (!v.isBool()) {
            wrong(path, "a boolean");
            return fallback;
        }
        return v.toBool();
    }

    QString string(const QJsonObject &section, const QString &path) const
    {
        const QJsonValue v = at(section, path);
        if (v.isUndefined())
            return QString();
        if (!v.isString()) {
            wrong(path, "a string");
            return QString();
        }
        return v.toString();
    }

    QJsonArray array(const QJsonObject &section, const QString &path) const
    {
        const QJsonValue v = at(section, path);
        if (v.isUndefined())
            return QJsonArray();
        if (!v.isArray()) {
            wrong(path, "an array");
            return QJsonArray();
        }
        return v.toArray();
    }

    // Looks up a top-level key directly, without splitting at dots. A missing section becomes an
    // empty object, so each later read in it yields its default and the service counts as
    // disabled.
    QJsonObject object(const QJsonObject &document, const QString &key) const
    {
        const QJsonValue v = document.value(key);
        if (v.isUndefined())
            return QJsonObject();
        if (!v.isObject()) {
            wrong(key, "an object");
            return QJsonObject();
        }
        return v.toObject();
    }

    // For array elements, where there is no missing case: a non-object is reported and read on as
    // an empty object. Its keys then read as missing, so such an entry usually draws an "unknown
    // tag" message as well.
    QJsonObject entry(const QJsonValue &value, const QString &path) const
    {
        if (!value.isObject())
            wrong(path, "an object");
        return value.toObject();
    }

private:
    void wrong(const QString &path, const char *what) const
    {
        m_messages->append(QStringLiteral("%1 must be %2").arg(path, QLatin1String(what)));
    }

    QStringList *m_messages;
};

// The fallback covers a missing profile, a missing limit and a limit that is not a number, so the
// checks have a bound to compare with even when the model lacks the service.
int limit(const HmiServiceProfile *profile, const char *key, int fallback)
{
    if (!profile)
        return fallback;
    const QJsonValue v = profile->limits.value(QLatin1String(key));
    return v.isDouble() ? v.toInt() : fallback;
}

// The result points into the context's tag list and holds only while that list is unchanged.
// Without a list each tag is unknown. Ids are compared case-sensitively.
const HmiTag *findTag(const HmiServicesEditContext &context, const QString &id)
{
    if (!context.tags)
        return nullptr;
    for (const HmiTag &tag : *context.tags) {
        if (tag.id == id)
            return &tag;
    }
    return nullptr;
}

bool isRuntimePort(const HmiServicesEditContext &context, int port)
{
    return std::find(context.runtimePorts.begin(), context.runtimePorts.end(), port) != context.runtimePorts.end();
}

} // namespace

// Skips profiles that failed to load or lack required keys, so to the check a broken profile is
// the same as a service the model does not offer. The pointer refers into profiles and must not
// outlive a change to that vector.
const HmiServiceProfile *HmiServiceProfileSet::find(const QString &serviceId) const
{
    for (const HmiServiceProfile &profile : profiles) {
        if (profile.id == serviceId && profile.valid)
            return &profile;
    }
    return nullptr;
}

// Works in two passes: the XML is read to its end for id and path pairs, then each profile file is
// opened. A failure in the device file sets the set's error and yields no profiles; a failure in
// one profile file is kept on that profile, and the others still load.
HmiServiceProfileSet hmiLoadServiceProfiles(const QString &devicePath)
{
    HmiServiceProfileSet set;
    set.sourcePath = devicePath;
    QFile file(devicePath);
    if (!file.open(QIODevice::ReadOnly)) {
        set.error = QStringLiteral("cannot open %1").arg(devicePath);
        return set;
    }
    // Service entries of the first Services of the first HMI_DEVICE below the document element.
    QXmlStreamReader xml(&file);
    QVector<QPair<QString, QString>> entries;
    // Depth is 1 inside the document element, so HMI_DEVICE is matched at 2, Services at 3 and
    // Service at 4. Elements of the same names nested elsewhere are passed over.
    int depth = 0;
    // The seen flags stay set after the element closes, while the depths below go back to -1.
    // Together they limit the search to the first match: if the first device has no Services, a
    // later device is not searched instead.
    bool seenDevice = false;
    bool seenServices = false;
    int deviceDepth = -1;
    int servicesDepth = -1;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && !seenDevice && xml.name() == QLatin1String("HMI_DEVICE")) {
                seenDevice = true;
                deviceDepth = depth;
                set.panelId = xml.attributes().value(QLatin1String("panelId")).toString();
            } else if (deviceDepth > 0 && depth == 3 && !seenServices && xml.name() == QLatin1String("Services")) {
                seenServices = true;
                servicesDepth = depth;
            } else if (servicesDepth > 0 && depth == 4 && xml.name() == QLatin1String("Service")) {
                entries.append({xml.attributes().value(QLatin1String("id")).toString(),
                                xml.attributes().value(QLatin1String("profile")).toString()});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Compared before depth is lowered, because the closing element still has the depth it
            // was opened at.
            if (depth == deviceDepth)
                deviceDepth = -1;
            if (depth == servicesDepth)
                servicesDepth = -1;
            --depth;
        }
    }
    // Checked before any profile is opened, so entries gathered ahead of the malformed spot are
    // discarded rather than returned as a partial list.
    if (xml.hasError()) {
        set.error = xml.errorString();
        return set;
    }
    // Relative profile paths are resolved against the folder of the device file, not the working
    // directory; an absolute path is kept.
    const QDir base(QFileInfo(devicePath).absolutePath());
    for (const auto &entry : qAsConst(entries)) {
        HmiServiceProfile profile;
        profile.id = entry.first;
        profile.profilePath = QDir::cleanPath(base.absoluteFilePath(entry.second));
        QFile profileFile(profile.profilePath);
        if (!profileFile.open(QIODevice::ReadOnly)) {
            profile.error = QStringLiteral("cannot open %1").arg(profile.profilePath);
            // The failed profile is still added, so that its id and error can be shown; find
            // passes it over.
            set.profiles.append(profile);
            continue;
        }
        QJsonParseError parseError;
        const QJsonDocument json = QJsonDocument::fromJson(profileFile.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !json.isObject()) {
            profile.error = QStringLiteral("invalid JSON %1").arg(profile.profilePath);
            set.profiles.append(profile);
            continue;
        }
        profile.document = json.object();
        profile.service = profile.document.value(QLatin1String("service")).toString();
        profile.family = profile.document.value(QLatin1String("family")).toString();
        profile.description = profile.document.value(QLatin1String("description")).toString();
        profile.schemaVersion = profile.document.value(QLatin1String("schemaVersion")).toInt();
        profile.transports = profile.document.value(QLatin1String("transports")).toArray();
        profile.limits = profile.document.value(QLatin1String("limits")).toObject();
        for (const QJsonValue &v : profile.document.value(QLatin1String("options")).toArray()) {
            const HmiServiceOption option = optionFromJson(v.toObject());
            if (!option.key.isEmpty())
                profile.options.append(option);
        }
        // Must come after the fields above are filled: the check uses service to choose the extra
        // keys and options to detect an empty list.
        const QStringList problems = hmiServiceProfileFieldErrors(profile);
        profile.valid = problems.isEmpty();
        profile.error = problems.join(QStringLiteral("; "));
        set.profiles.append(profile);
    }
    return set;
}

// Tests only that the keys are present, not what type their values have. Every profile needs the
// common keys; the three known services add their own, and another service is held to the common
// ones.
QStringList hmiServiceProfileFieldErrors(const HmiServiceProfile &profile)
{
    QStringList keys{QStringLiteral("service"),       QStringLiteral("family"), QStringLiteral("description"),
                     QStringLiteral("schemaVersion"), QStringLiteral("transports"), QStringLiteral("limits"),
                     QStringLiteral("options")};
    // Either the id from the device XML or the service name inside the profile is enough, so a
    // profile listed under a different id is still held to its service's keys.
    const auto is = [&](const QLatin1String &id) { return profile.id == id || profile.service == id; };
    if (is(kModbus))
        keys << QStringLiteral("areas") << QStringLiteral("dataTypes") << QStringLiteral("wordOrders")
             << QStringLiteral("exceptionModes");
    else if (is(kOpcUa))
        keys << QStringLiteral("securityPolicies") << QStringLiteral("securityModes") << QStringLiteral("authModes")
             << QStringLiteral("typeMap");
    else if (is(kMqtt))
        keys << QStringLiteral("protocolVersions") << QStringLiteral("qos") << QStringLiteral("payloadFormats")
             << QStringLiteral("publishModes") << QStringLiteral("topicVariables") << QStringLiteral("tls");
    QStringList errors;
    for (const QString &key : qAsConst(keys)) {
        if (!profile.document.contains(key))
            errors << QStringLiteral("missing %1").arg(key);
    }
    // Looks at the parsed options, not the raw array, so a list whose entries all lack a key
    // counts as empty too. A missing key is already reported above and is not reported twice.
    if (profile.document.contains(QLatin1String("options")) && profile.options.isEmpty())
        errors << QStringLiteral("options empty");
    return errors;
}

int hmiModbusDefaultRegisterCount(const QString &type, bool bitArea)
{
    return Hmi::tagTypeRegisters(type, bitArea);
}

// The first dataTypes entry whose id matches in any case decides. Its number is returned for bit
// and register areas alike; bitArea matters only for the default, used when no entry matches or
// the entry has no numeric count. Callers must expect a result of 0 or less.
int hmiModbusRegisterCount(const HmiServiceProfile *profile, const QString &type, bool bitArea)
{
    if (profile) {
        for (const QJsonValue &v : profile->document.value(QLatin1String("dataTypes")).toArray()) {
            const QJsonObject entry = v.toObject();
            if (entry.value(QLatin1String("id")).toString().compare(type, Qt::CaseInsensitive) != 0)
                continue;
            const QJsonValue registers = entry.value(QLatin1String("registers"));
            return registers.isDouble() ? registers.toInt() : hmiModbusDefaultRegisterCount(type, bitArea);
        }
    }
    return hmiModbusDefaultRegisterCount(type, bitArea);
}

// Either sign is enough: a tag whose id begins with HMI_S_ is a session tag whatever its scope
// says. The scope is compared in any case, the prefix exactly.
bool hmiServiceTagIsSession(const HmiTag &tag)
{
    return tag.scope.compare(QLatin1String("session"), Qt::CaseInsensitive) == 0 || tag.id.startsWith(QLatin1String("HMI_S_"));
}

bool hmiConnectionUsesSerialPort(const HmiConnection &connection)
{
    return Hmi::connectionLinkIsSerial(connection.enabled, connection.link, connection.driver);
}

// Gives one spelling per port so that two settings can be compared: " com2 " becomes /dev/ttyS3,
// and a /dev/ path is returned trimmed. Any other name gives an empty string, so callers must test
// for that before comparing, or two different unknown names would look equal.
QString hmiNormalizePanelSerialPort(const QString &port)
{
    const QString text = port.trimmed();
    if (text.startsWith(QLatin1String("/dev/")))
        return text;
    if (text.compare(QLatin1String("COM1"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/ttyS1");
    if (text.compare(QLatin1String("COM2"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/ttyS3");
    return QString();
}

// Returns messages in the order the checks run; an empty list means nothing was found. For a
// disabled service only its section's type and its enabled key are checked, so unfinished settings
// do not block a project until the service is turned on.
QStringList hmiValidateServices(const QJsonObject &services, const HmiServicesEditContext &context)
{
    QStringList messages;
    if (services.isEmpty())
        return messages;
    const Reader read(&messages);
    // A missing version counts as 1. One of the wrong type draws the reader's message and then
    // also reads as 1, so it is not called unsupported on top.
    if (read.integer(services, QStringLiteral("schemaVersion"), 1) != 1)
        messages << QStringLiteral("unsupported schemaVersion");
    const QJsonObject modbus = read.object(services, QStringLiteral("modbusSlave"));
    const QJsonObject opcua = read.object(services, QStringLiteral("opcuaServer"));
    const QJsonObject mqtt = read.object(services, QStringLiteral("mqtt"));
    const bool modbusOn = read.boolean(modbus, QStringLiteral("enabled"), false);
    const bool opcuaOn = read.boolean(opcua, QStringLiteral("enabled"), false);
    const bool mqttOn = read.boolean(mqtt, QStringLiteral("enabled"), false);
    const HmiServiceProfile *modbusProfile = context.profiles.find(kModbus);
    const HmiServiceProfile *opcuaProfile = context.profiles.find(kOpcUa);
    const HmiServiceProfile *mqttProfile = context.profiles.find(kMqtt);
    // The checks of the service still run without a profile, with the fallback limits and default
    // register counts, so the user sees the other problems in the same pass.
    if (modbusOn && !modbusProfile)
        messages << QStringLiteral("model does not support modbus-slave");
    if (opcuaOn && !opcuaProfile)
        messages << QStringLiteral("model does not support opcua-server");
    if (mqttOn && !mqttProfile)
        messages << QStringLiteral("model does not support mqtt-client");

    // Returns true only for a known tag that may be exposed. For a session tag it returns false
    // although found is set, so callers must go by the result and not by the pointer.
    const auto tagMessages = [&](const QString &tagId, const HmiTag **found) {
        *found = findTag(context, tagId);
        if (!*found) {
            messages << QStringLiteral("unknown tag %1").arg(tagId);
            return false;
        }
        if (hmiServiceTagIsSession(**found)) {
            messages << QStringLiteral("session tag cannot be exposed");
            return false;
        }
        return true;
    };

    if (modbusOn) {
        // TCP is on unless switched off, while RTU is off unless switched on. The port and client
        // checks apply only to an active TCP side.
        if (read.boolean(modbus, QStringLiteral("tcp.enabled"), true)) {
            const int port = read.integer(modbus, QStringLiteral("tcp.listenPort"), 502);
            if (isRuntimePort(context, port))
                messages << QStringLiteral("modbus port conflicts with runtime");
            // This comparison is made here only, so a clash between the two servers gives one
            // message. With opcua enabled and no listenPort of its own, a modbus port of 4840
            // already collides.
            if (opcuaOn && port == read.integer(opcua, QStringLiteral("listenPort"), 4840))
                messages << QStringLiteral("modbus port conflicts with opcua");
            if (read.integer(modbus, QStringLiteral("tcp.maxClients"), 4) > limit(modbusProfile, "maxClients", 8))
                messages << QStringLiteral("modbus maxClients exceeds limit");
        }
        if (read.boolean(modbus, QStringLiteral("rtu.enabled"), false) && context.connections) {
            const QString rtuPort = read.string(modbus, QStringLiteral("rtu.port"));
            for (const HmiConnection &connection : *context.connections) {
                if (!hmiConnectionUsesSerialPort(connection))
                    continue;
                // The interface name stands in when a connection has no serial port of its own.
                const QString used = connection.serialPort.isEmpty() ? connection.interfaceName : connection.serialPort;
                if (used.isEmpty() || rtuPort.isEmpty())
                    continue;
                const QString a = hmiNormalizePanelSerialPort(used);
                // Two comparisons are needed. The direct one catches equal names that do not
                // normalize, such as COM3 with com3; the normalized one catches COM1 with
                // /dev/ttyS1.
                if (used.compare(rtuPort, Qt::CaseInsensitive) == 0 || (!a.isEmpty() && a == hmiNormalizePanelSerialPort(rtuPort)))
                    messages << QStringLiteral("serial port used by master");
            }
        }
        const QJsonArray maps = read.array(modbus, QStringLiteral("maps"));
        if (maps.size() > limit(modbusProfile, "maxMaps", 256))
            messages << QStringLiteral("too many modbus maps");
        // Ranges are kept per area, since each area counts its addresses separately: address 0 may
        // be used once in each.
        QHash<QString, QVector<QPair<qint64, qint64>>> ranges;
        for (const QJsonValue &value : maps) {
            const QJsonObject map = read.entry(value, QStringLiteral("maps[]"));
            const QString tagId = read.string(map, QStringLiteral("tag"));
            const HmiTag *tag = nullptr;
            if (!tagMessages(tagId, &tag))
                continue;
            const QString area = read.string(map, QStringLiteral("area")).toLower();
            QString type = read.string(map, QStringLiteral("type"));
            // An entry without a type takes the tag's, which then decides how many registers it
            // covers.
            if (type.isEmpty())
                type = tag->type;
            const int count = hmiModbusRegisterCount(modbusProfile, type, isBitArea(area));
            if (count <= 0) {
                messages << QStringLiteral("type does not match area for %1").arg(tagId);
                continue;
            }
            // Held in 64 bits so that an address near the top of int's range plus the count cannot
            // overflow.
            const qint64 first = read.integer(map, QStringLiteral("address"), 0);
            const qint64 last = first + count - 1;
            QVector<QPair<qint64, qint64>> &accepted = ranges[area];
            for (const auto &range : qAsConst(accepted)) {
                // Both ends are inclusive. A two-register value at 10 covers 10 to 11: a
                // one-register value at 11 overlaps it (11 <= 11 and 10 <= 11), one at 12 does
                // not. Each range hit adds its own message.
                if (first <= range.second && range.first <= last)
                    messages << QStringLiteral("address overlap");
            }
            // An overlapping range is recorded as well, so later entries are compared with it too.
            accepted.append({first, last});
        }
    }

    if (opcuaOn) {
        if (isRuntimePort(context, read.integer(opcua, QStringLiteral("listenPort"), 4840)))
            messages << QStringLiteral("opcua port conflicts with runtime");
        const QJsonArray nodes = read.array(opcua, QStringLiteral("nodes"));
        if (nodes.size() > limit(opcuaProfile, "maxNodes", 256))
            messages << QStringLiteral("too many opcua nodes");
        // The limit is a lower bound here, unlike the maximum counts: a value equal to it is
        // accepted.
        if (read.integer(opcua, QStringLiteral("minSamplingMs"), 100) < limit(opcuaProfile, "minSamplingMs", 50))
            messages << QStringLiteral("minSamplingMs too small");
        QSet<QString> paths;
        for (const QJsonValue &value : nodes) {
            const QJsonObject node = read.entry(value, QStringLiteral("nodes[]"));
            const QString tagId = read.string(node, QStringLiteral("tag"));
            const HmiTag *tag = findTag(context, tagId);
            if (!tag) {
                messages << QStringLiteral("unknown tag %1").arg(tagId);
                continue;
            }
            // Unlike an unknown tag, a session tag does not end the entry, so its path still
            // counts in the duplicate check below.
            if (hmiServiceTagIsSession(*tag))
                messages << QStringLiteral("session tag cannot be exposed");
            const QString path = read.string(node, QStringLiteral("path"));
            // Nodes without a path are never duplicates of each other, which is why an empty path
            // is not stored either.
            if (!path.isEmpty() && paths.contains(path))
                messages << QStringLiteral("duplicate node path");
            if (!path.isEmpty())
                paths.insert(path);
        }
        const QJsonArray users = read.array(opcua, QStringLiteral("users"));
        // Anonymous login is allowed unless switched off, so an empty user list is a problem only
        // when it is. The listed users are checked in both cases.
        if (!read.boolean(opcua, QStringLiteral("allowAnonymous"), true) && users.isEmpty())
            messages << QStringLiteral("no login method");
        QSet<QString> names;
        for (const QJsonValue &value : users) {
            const QJsonObject user = read.entry(value, QStringLiteral("users[]"));
            // Trimmed before comparing, so "op" and "op " are the same user.
            const QString name = read.string(user, QStringLiteral("name")).trimmed();
            if (name.isEmpty())
                messages << QStringLiteral("opcua user name empty");
            else if (names.contains(name))
                messages << QStringLiteral("duplicate opcua user %1").arg(name);
            names.insert(name);
            // A missing hash reads as an empty string and fails here, as does a user who still
            // carries only a plain password; hmiHashServicePasswords therefore has to run before
            // this check.
            if (!read.string(user, QStringLiteral("passwordHash")).startsWith(QLatin1String("sha256$")))
                messages << QStringLiteral("opcua user %1: password must be salted hash").arg(name);
        }
    }

    if (mqttOn) {
        const QJsonArray tags = read.array(mqtt, QStringLiteral("tags"));
        if (tags.size() > limit(mqttProfile, "maxTags", 256))
            messages << QStringLiteral("too many mqtt tags");
        if (read.integer(mqtt, QStringLiteral("publish.intervalMs"), 1000) < limit(mqttProfile, "minIntervalMs", 100))
            messages << QStringLiteral("intervalMs too small");
        for (const QJsonValue &value : tags) {
            const HmiTag *tag = nullptr;
            // The result is ignored because only the messages are wanted; nothing further is
            // derived from the tag.
            tagMessages(read.string(read.entry(value, QStringLiteral("tags[]")), QStringLiteral("tag")), &tag);
        }
    }
    return messages;
}

// Rows with a blank name are skipped silently, and of rows with the same trimmed name the first
// wins. messages may be null, which drops the texts but leaves the array the same.
QJsonArray hmiOpcUaUsersJson(const QVector<HmiOpcUaUserRow> &rows, QStringList *messages)
{
    QJsonArray users;
    QSet<QString> names;
    for (const HmiOpcUaUserRow &row : rows) {
        const QString name = row.name.trimmed();
        if (name.isEmpty())
            continue;
        if (names.contains(name)) {
            if (messages)
                messages->append(QStringLiteral("duplicate user %1").arg(name));
            continue;
        }
        names.insert(name);
        QJsonObject user{{QLatin1String("name"), name}};
        // A newly typed password takes precedence over the stored hash; leaving the field empty
        // keeps the old one. The typed text stays in the JSON under "password" until
        // hmiHashServicePasswords replaces it.
        if (!row.password.isEmpty())
            user.insert(QLatin1String("password"), row.password);
        else if (row.passwordHash.startsWith(QLatin1String("sha256$")))
            user.insert(QLatin1String("passwordHash"), row.passwordHash);
        else if (messages)
            messages->append(QStringLiteral("user %1 needs a password").arg(name));
        // A user with neither password nor hash is added by name alone, so the row is not lost and
        // hmiValidateServices reports it again.
        users.append(user);
    }
    return users;
}

// Replaces each non-empty plain password with its hash, overwriting a hash already there. Entries
// that are not objects, or have no such password, are left as they are, so a second call changes
// nothing.
void hmiHashServicePasswords(QJsonObject *services)
{
    if (!services)
        return;
    QJsonObject server = services->value(QLatin1String("opcuaServer")).toObject();
    QJsonArray users = server.value(QLatin1String("users")).toArray();
    bool changed = false;
    for (int i = 0; i < users.size(); ++i) {
        QJsonObject user = users.at(i).toObject();
        const QJsonValue password = user.value(QLatin1String("password"));
        if (!users.at(i).isObject() || !password.isString() || password.toString().isEmpty())
            continue;
        user.insert(QLatin1String("passwordHash"), hmiMakeSecretHash(password.toString()));
        user.remove(QLatin1String("password"));
        // The JSON classes hand out copies, so the changed user must be put back into the array,
        // the array into the server and the server into the document.
        users[i] = user;
        changed = true;
    }
    // Without this return a document that has no opcuaServer section would gain one from the
    // inserts below.
    if (!changed)
        return;
    server.insert(QLatin1String("users"), users);
    services->insert(QLatin1String("opcuaServer"), server);
}

// Offers each non-session tag whose id starts with the prefix, or all of them for an empty prefix.
// The tag id doubles as the node path, so paths are as distinct as the ids. Access is "rw" only
// when the tag's rw text contains a lower-case w.
QJsonArray hmiOpcUaNodesForPrefix(const QVector<HmiTag> &tags, const QString &prefix)
{
    QJsonArray nodes;
    for (const HmiTag &tag : tags) {
        if (hmiServiceTagIsSession(tag) || (!prefix.isEmpty() && !tag.id.startsWith(prefix)))
            continue;
        nodes.append(QJsonObject{{QLatin1String("tag"), tag.id},
                                 {QLatin1String("path"), tag.id},
                                 {QLatin1String("access"), tag.rw.contains(QLatin1Char('w')) ? QStringLiteral("rw") : QStringLiteral("r")}});
    }
    return nodes;
}

// Renumbers the entire array in its order, overwriting addresses already set. Each area counts up
// from 0 without gaps: in one area, entries of 2, 1 and 2 registers get addresses 0, 2 and 3.
void hmiAutoAssignModbusAddresses(QJsonArray *maps, const HmiServiceProfile *modbusProfile)
{
    if (!maps)
        return;
    QHash<QString, int> counters;
    for (int i = 0; i < maps->size(); ++i) {
        QJsonObject map = maps->at(i).toObject();
        // Lower-cased only to pick the counter, so "Coil" and "coil" share one sequence; the entry
        // keeps its own spelling.
        const QString area = map.value(QLatin1String("area")).toString().toLower();
        const bool bit = isBitArea(area);
        QString type = map.value(QLatin1String("type")).toString();
        // No tags are available here to supply a type, so an entry without one is sized as BOOL in
        // a bit area and INT16 elsewhere. The assumed type is not written into the entry.
        if (type.isEmpty())
            type = bit ? QStringLiteral("BOOL") : QStringLiteral("INT16");
        const int n = hmiModbusRegisterCount(modbusProfile, type, bit);
        int &counter = counters[area];
        map.insert(QLatin1String("address"), counter);
        // A type that does not fit its area still takes one address, so the next entry does not
        // land on the same one.
        counter += n > 0 ? n : 1;
        (*maps)[i] = map;
    }
}
