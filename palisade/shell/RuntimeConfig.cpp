/*
 * Builds the runtime's settings from the command line and then lays a runtime.json over them.
 * parseCommandLine yields a new record; loadRuntimeJson changes it in place through readKeys and
 * may run again for a later file. Options that must win are kept as flags in the record: the fixed
 * ports are respected during the read, while sim, noLocal and noNet are applied again after it.
 * Within one file the order of the reads decides, since several keys write the same field and the
 * last one present wins.
 */
#include "RuntimeConfig.h"

#include "PackJson.h"

#include "RuntimeLog.h"

#include <hmi-schema/HmiJsonRead.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace Hmi {

namespace {

// A missing or non-object key gives an empty object, so nested sections can be read without
// checks: with no "display", each key below it just counts as absent.
QJsonObject member(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject();
}

// "when present" reads: the field changes only when the key exists.
void presentText(const QJsonObject &o, const char *key, QString &field, bool keepOnWrongType,
                 const QString &fallback = QString())
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Undefined means the key is absent. A null is present and of the wrong type: "fit": null
    // keeps the old text, while "operator": null sets the fallback, here an empty text.
    if (v.isUndefined())
        return;
    field = v.isString() ? v.toString() : (keepOnWrongType ? field : fallback);
}

void presentInt(const QJsonObject &o, const char *key, int &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isUndefined())
        field = jsonInt(v, field);
}

void presentBool(const QJsonObject &o, const char *key, bool &field, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isUndefined())
        field = jsonBool(v, fallback);
}

void presentBoolKeep(const QJsonObject &o, const char *key, bool &field)
{
    // The field's present value is also the fallback, so a value that cannot be read changes
    // nothing; presentBool with a constant would set that constant.
    presentBool(o, key, field, field);
}

QVariant simTagValue(const QJsonValue &v)
{
    // Numbers become doubles, whole ones too, so 5 is held as 5.0. Null ends in the default case
    // as an invalid QVariant, which keeps the tag in the list without a value.
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return v.toVariant();
    default:
        return QVariant();
    }
}

QString fontScaleText(const QJsonValue &v)
{
    // The scale is held as text, so 1.5 and "1.5" give the same result. Values without a simple
    // text form give an empty one.
    if (v.isArray() || v.isObject() || v.isNull())
        return QString();
    return v.toVariant().toString();
}

void readKeys(RuntimeConfig &c, const QJsonObject &root)
{
    const QJsonObject display = member(root, "display");
    const QJsonObject local = member(display, "local");
    const QJsonObject network = member(display, "network");
    const QJsonObject data = member(root, "data");
    const QJsonObject plc = member(data, "plc");
    const QJsonObject sim = member(root, "sim");
    const QJsonObject device = member(root, "device");
    const QJsonObject security = member(root, "security");
    const QJsonObject locale = member(root, "locale");
    const QJsonObject nav = member(root, "nav");
    const QJsonObject alarm = member(root, "alarm");
    const QJsonObject ui = member(root, "ui");

    presentBool(local, "enabled", c.localEnabled, true);
    // Once on, by the option or an earlier file, fullscreen is not turned off by a file.
    if (!c.fullscreen)
        presentBool(local, "fullscreen", c.fullscreen, false);
    // Read with a constant default rather than the field's own value, so a later file without the
    // key sets it back to false. pollMs, the plc keys, kiosk and the three security keys work
    // alike, unlike the "present" reads around them.
    c.hideCursor = jsonBool(local.value(QLatin1String("hideCursor")), false);
    presentText(local, "fit", c.fit, true);
    presentText(local, "platform", c.platform, true);
    presentBool(network, "enabled", c.networkEnabled, true);
    // The gateway listens on the ports of the start: a later file (a pack's
    // own) that names none keeps them, so the health answer names the ports in use.
    if (!c.httpPortFixed && network.contains(QLatin1String("httpPort"))) {
        // The WebSocket port follows the HTTP port before its own key is read: "httpPort": 8080
        // alone gives 8081, and a "wsPort" in the same file then replaces that. Reversing the two
        // steps would lose the file's wsPort.
        c.httpPort = jsonInt(network.value(QLatin1String("httpPort")), c.httpPort);
        if (!c.wsPortFixed)
            c.wsPort = c.httpPort + 1;
    }
    // Depends on its own flag alone, so with just --http-port given the file may still choose the
    // WebSocket port.
    if (!c.wsPortFixed)
        c.wsPort = jsonInt(network.value(QLatin1String("wsPort")), c.wsPort);
    presentText(network, "bind", c.bind, true);
    // A list in the file replaces the earlier one as a whole; nothing is merged.
    if (network.contains(QLatin1String("hostNames")))
        c.hostNames = keyTrimmedTexts(network, "hostNames");
    presentInt(network, "connectionsPerPeer", c.connectionsPerPeer);
    // Zero or a negative number becomes 1, so the setting cannot shut out every connection.
    c.connectionsPerPeer = qMax(1, c.connectionsPerPeer);
    presentText(network, "writePolicy", c.writePolicy, true);
    // The flag records that a file named a provider at all, which the text alone could not show
    // when it equals the default.
    if (data.contains(QLatin1String("provider"))) {
        presentText(data, "provider", c.provider, true);
        c.providerExplicit = true;
    }
    c.pollMs = jsonInt(data.value(QLatin1String("pollMs")), 100);
    c.scanOnDemand = jsonBool(data.value(QLatin1String("scanOnDemand")), true);
    c.uiMinFrameMs = jsonInt(data.value(QLatin1String("uiMinFrameMs")), 16);
    c.plcEndpoint = jsonText(plc.value(QLatin1String("endpoint")));
    c.plcTimeoutMs = jsonInt(plc.value(QLatin1String("timeoutMs")), 800);
    const QJsonObject simTags = member(sim, "tags");
    // Tags are merged by name: a later file overrides those it names and leaves the others in
    // place.
    for (auto it = simTags.begin(); it != simTags.end(); ++it)
        c.simTags.insert(it.key(), simTagValue(it.value()));
    presentInt(device, "width", c.deviceWidth);
    presentInt(device, "height", c.deviceHeight);
    if (device.contains(QLatin1String("fontScale")))
        c.fontScale = fontScaleText(device.value(QLatin1String("fontScale")));
    c.kiosk = jsonBool(device.value(QLatin1String("kiosk")), false);
    c.requireLogin = jsonBool(security.value(QLatin1String("requireLogin")), false);
    c.guestLevel = jsonInt(security.value(QLatin1String("guestLevel")), 0);
    c.idleTimeoutSec = jsonInt(security.value(QLatin1String("idleTimeoutSec")), 0);
    presentText(locale, "operator", c.operatorLocale, false);
    presentText(locale, "history", c.historyLocale, false);
    presentText(nav, "homeScreenId", c.homeScreenId, false);
    presentText(nav, "missingScreen", c.missingScreen, false);
    // Both names fill one field, as does "alarmHistoryMax" at the top level further down: 500
    // here, 800 in "maxHistory" and 1000 there end as 1000.
    presentInt(alarm, "maxAlarmHistory", c.maxAlarmHistory);
    presentInt(alarm, "maxHistory", c.maxAlarmHistory);
    presentBool(alarm, "persist", c.persistAlarmHistory, true);
    presentBool(data, "persistLogs", c.persistLogs, false);
    presentBool(data, "scanOnDemand", c.scanOnDemand, true);
    presentInt(data, "logCapacity", c.logCapacity);
    presentBool(data, "animEnabled", c.animEnabled, true);
    presentBool(network, "allowAnonymousReadonly", c.allowAnonymousReadonly, false);
    // Comes after the same key in "data" and so wins over it.
    presentBoolKeep(ui, "animEnabled", c.animEnabled);
    if (root.contains(QLatin1String("templateScreenId")))
        c.templateScreenId = jsonText(root.value(QLatin1String("templateScreenId"))).trimmed();
    // The keys at the top level are read last and override their nested forms: "deviceWidth" beats
    // device.width.
    presentInt(root, "deviceWidth", c.deviceWidth);
    presentInt(root, "deviceHeight", c.deviceHeight);
    presentInt(root, "alarmHistoryMax", c.maxAlarmHistory);
    presentBool(root, "persistAlarmHistory", c.persistAlarmHistory, false);
    presentBoolKeep(root, "persistLogs", c.persistLogs);
    // The last of three reads of this setting: the first falls back to true when "data" has no
    // such key, and this one changes the result only if the top level has it.
    presentBoolKeep(root, "scanOnDemand", c.scanOnDemand);
    presentInt(root, "logCapacity", c.logCapacity);
    presentText(root, "startupLanguage", c.operatorLocale, true);
    presentText(root, "historyLocale", c.historyLocale, true);
}

} // namespace

void addRuntimeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("HMI Runtime\n\nEvery server of the runtime (pack transfer, HTTP, WebSocket, the Modbus slave "
                       "and the OPC UA server) listens on display.network.bind of runtime.json, loopback by default: "
                       "that one setting opens them to the network; \"0.0.0.0\" is every IPv4 address and \"::\" "
                       "every address of both families, where the OPC UA server takes every IPv4 address. HTTP and WebSocket answer only a Host that is an "
                       "address they listen on, localhost or a name of display.network.hostNames. Pack uploads are "
                       "authenticated with HMI_TRANSFER_KEY; without a key the pack transfer listens only on loopback."));
    parser.addHelpOption();
    // transfer-port alone has a default, so its value can be read without asking. http-port and
    // ws-port have none, and whether they were set decides if they win over the file.
    parser.addOptions({
        {QStringLiteral("pack"), QStringLiteral("hmi-pack directory"), QStringLiteral("path")},
        {QStringLiteral("sim"), QStringLiteral("force fake-data SimProvider (no drivers)")},
        {QStringLiteral("offline"), QStringLiteral("offline preview: skip ethernet/serial drivers; keep trying local SHM")},
        {QStringLiteral("no-local"), QStringLiteral("disable local HDMI/window")},
        {QStringLiteral("no-net"), QStringLiteral("disable network display")},
        {QStringLiteral("debug-hud"), QStringLiteral("show simulation HUD")},
        {QStringLiteral("fullscreen"), QStringLiteral("local fullscreen")},
        {QStringLiteral("transfer-port"), QStringLiteral("FILE_TR listen port"), QStringLiteral("port"),
         QStringLiteral("47891")},
        {QStringLiteral("http-port"), QStringLiteral("HTTP port of the network display (wins over runtime.json)"),
         QStringLiteral("port")},
        {QStringLiteral("ws-port"),
         QStringLiteral("WebSocket port of the network display (wins over runtime.json; default HTTP port + 1)"),
         QStringLiteral("port")},
        {QStringLiteral("set-unlock-password"),
         QStringLiteral("read the transfer unlock password from standard input, store its salted hash as "
                        "transfer/unlockHash in the user's private.ini and end")},
    });
}

// Brings any text into 1 to 65535: "70000" gives 65535, "-5" gives 1, and "abc" gives 1 because
// toInt answers 0 for it.
int boundPort(const QString &text)
{
    const int port = text.toInt();
    if (port > 65535)
        return 65535;
    return port <= 1 ? 1 : port;
}

RuntimeConfig configFromParser(const QCommandLineParser &parser)
{
    RuntimeConfig c;
    c.packPath = parser.value(QStringLiteral("pack"));
    c.sim = parser.isSet(QStringLiteral("sim"));
    c.offline = parser.isSet(QStringLiteral("offline"));
    c.noLocal = parser.isSet(QStringLiteral("no-local"));
    c.noNet = parser.isSet(QStringLiteral("no-net"));
    c.debugHud = parser.isSet(QStringLiteral("debug-hud"));
    c.fullscreen = parser.isSet(QStringLiteral("fullscreen"));
    c.transferPort = boundPort(parser.value(QStringLiteral("transfer-port")));
    c.httpPortFixed = parser.isSet(QStringLiteral("http-port"));
    if (c.httpPortFixed) {
        c.httpPort = boundPort(parser.value(QStringLiteral("http-port")));
        // 8080 gives 8081; the cap keeps the sum within the port range. An explicit ws-port is
        // read afterwards and replaces it.
        c.wsPort = qMin(c.httpPort + 1, 65535);
    }
    c.wsPortFixed = parser.isSet(QStringLiteral("ws-port"));
    if (c.wsPortFixed)
        c.wsPort = boundPort(parser.value(QStringLiteral("ws-port")));
    return c;
}

RuntimeConfig parseCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    addRuntimeOptions(parser);
    // Ends the process itself after --help or an unknown option, so the next line runs only with a
    // valid command line.
    parser.process(app);
    return configFromParser(parser);
}

void loadRuntimeJson(RuntimeConfig *config, const QString &path)
{
    // A missing file is normal and passes without a message; an unreadable one, or one that is not
    // an object, is logged. In all these cases the record stays as it was.
    if (!config || !QFile::exists(path))
        return;
    QJsonValue doc;
    if (!readJsonFile(path, doc)) {
        logWarn(QStringLiteral("cannot read %1").arg(path));
        return;
    }
    if (!doc.isObject()) {
        logWarn(QStringLiteral("invalid runtime.json"));
        return;
    }
    RuntimeConfig &c = *config;
    readKeys(c, doc.toObject());
    // Runs after all keys are read because it needs the final operator locale: "startupLanguage":
    // "de" with "historyLocale": "startup" gives de for both.
    if (c.historyLocale.isEmpty() || c.historyLocale.compare(QLatin1String("startup"), Qt::CaseInsensitive) == 0)
        c.historyLocale = c.operatorLocale;
    // Must follow readKeys: kiosk forces fullscreen even if the file sets "fullscreen" to false.
    if (c.kiosk)
        c.fullscreen = true;
    // The command line has the last word, so a file that names another provider or enables a
    // display cannot undo these three options.
    if (c.sim)
        c.provider = QStringLiteral("sim");
    if (c.noLocal)
        c.localEnabled = false;
    if (c.noNet)
        c.networkEnabled = false;
}

} // namespace Hmi
