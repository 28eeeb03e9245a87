// The runtime settings of the pack.

#include "HmiModel.h"
#include "HmiModelJson.h"

using namespace HmiModelJson;

// Carries the runtime settings from JSON to a record and back without losing keys the record does
// not model. fromJson fills the fields and also keeps the whole source object in read. toJson
// builds the current ownKeys() and compares them with those of a fresh reading of read: if they
// are equal the source goes out untouched, otherwise the modelled keys are replaced in it.
// ownKeys() leaves out defaults, so the defaults there and in fromJson must stay equal.
HmiRuntimeSettings HmiRuntimeSettings::fromJson(const QJsonObject &object)
{
    HmiRuntimeSettings s;
    // The size the panel runs a file at: the top-level keys over the device's, else its own.
    const QJsonObject device = keyObject(object, "device");
    // The inner call is the fallback of the outer one: deviceWidth 800 wins over a device width of
    // 1024, which in turn wins over the constant.
    s.deviceWidth = keyInt(object, "deviceWidth", keyInt(device, "width", Hmi::kUnnamedDeviceWidth));
    s.deviceHeight = keyInt(object, "deviceHeight", keyInt(device, "height", Hmi::kUnnamedDeviceHeight));
    s.historyLocale = keyText(object, "historyLocale", QStringLiteral("startup"));
    s.startupLanguage = keyText(object, "startupLanguage", QStringLiteral("en"));
    s.templateScreenId = keyText(object, "templateScreenId");
    s.projectId = keyText(object, "projectId");
    s.targetProfile = keyText(object, "targetProfile", QStringLiteral("full"));
    s.alarmHistoryMax = keyInt(object, "alarmHistoryMax", 200);
    s.persistAlarmHistory = keyBool(object, "persistAlarmHistory", false);
    s.logIntervalMs = keyInt(object, "logIntervalMs", 1000);
    s.logCapacity = keyInt(object, "logCapacity", 3600);
    s.persistLogs = keyBool(object, "persistLogs", false);
    s.keyboard = keyText(object, "keyboard", QStringLiteral("numeric"));
    s.runtimeHost = keyText(object, "runtimeHost", QStringLiteral("127.0.0.1"));
    s.runtimeHttpPort = keyInt(object, "runtimeHttpPort", 8080);
    s.read = object;
    return s;
}

// Limits the size only for its use. The fields keep a value outside the range, and toJson writes
// it back as it is.
QSize HmiRuntimeSettings::screenSize() const
{
    return QSize(qBound(kDeviceWidthLowest, deviceWidth, kDeviceWidthHighest),
                 qBound(kDeviceHeightLowest, deviceHeight, kDeviceHeightHighest));
}

QJsonObject HmiRuntimeSettings::toJson() const
{
    const QJsonObject own = ownKeys();
    // Returning the source keeps defaults that were spelled out: a file that states logCapacity
    // 3600 still does after an unrelated save. Without the empty test, a new record with default
    // fields would be written as an empty object, without its size.
    if (!read.isEmpty() && fromJson(read).ownKeys() == own)
        return read;
    // This list must name each key ownKeys() can write. With logCapacity 500 in the source and
    // 3600 set now, ownKeys() says nothing about it, and only the removal keeps the old 500 from
    // coming back.
    static const char *const modelled[] = {"deviceWidth",     "deviceHeight",  "historyLocale",  "startupLanguage",
                                           "templateScreenId", "projectId",     "targetProfile",  "alarmHistoryMax",
                                           "persistAlarmHistory", "logIntervalMs", "logCapacity",  "persistLogs",
                                           "keyboard",        "runtimeHost",   "runtimeHttpPort"};
    QJsonObject o = read;
    for (const char *key : modelled)
        o.remove(QLatin1String(key));
    for (auto it = own.begin(); it != own.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Gives the modelled settings alone, which makes it both the measure of change and the text to
// write.
QJsonObject HmiRuntimeSettings::ownKeys() const
{
    QJsonObject o;
    // An empty text is left out like the default, so it reads back as the default: a cleared
    // keyboard returns as "numeric".
    auto textUnlessDefault = [&o](QLatin1String key, const QString &value, QLatin1String def) {
        if (!value.isEmpty() && value != def)
            o.insert(key, value);
    };
    // The size is written even at its default, because a top-level size has to outrank the one
    // under "device", which toJson leaves in the object.
    o.insert(QLatin1String("deviceWidth"), deviceWidth);
    o.insert(QLatin1String("deviceHeight"), deviceHeight);
    textUnlessDefault(QLatin1String("historyLocale"), historyLocale, QLatin1String("startup"));
    textUnlessDefault(QLatin1String("startupLanguage"), startupLanguage, QLatin1String("en"));
    textUnlessDefault(QLatin1String("templateScreenId"), templateScreenId, QLatin1String(""));
    textUnlessDefault(QLatin1String("projectId"), projectId, QLatin1String(""));
    textUnlessDefault(QLatin1String("targetProfile"), targetProfile, QLatin1String("full"));
    if (alarmHistoryMax != 200)
        o.insert(QLatin1String("alarmHistoryMax"), alarmHistoryMax);
    if (persistAlarmHistory)
        o.insert(QLatin1String("persistAlarmHistory"), true);
    if (logIntervalMs != 1000)
        o.insert(QLatin1String("logIntervalMs"), logIntervalMs);
    if (logCapacity != 3600)
        o.insert(QLatin1String("logCapacity"), logCapacity);
    if (persistLogs)
        o.insert(QLatin1String("persistLogs"), true);
    textUnlessDefault(QLatin1String("keyboard"), keyboard, QLatin1String("numeric"));
    textUnlessDefault(QLatin1String("runtimeHost"), runtimeHost, QLatin1String("127.0.0.1"));
    if (runtimeHttpPort != 8080)
        o.insert(QLatin1String("runtimeHttpPort"), runtimeHttpPort);
    return o;
}

// Takes the settings bare or under "runtime". If "runtime" is no object, an empty object is read
// and fromJson's defaults apply.
HmiRuntimeSettings hmiRuntimeFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return HmiRuntimeSettings();
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("runtime")))
        return HmiRuntimeSettings::fromJson(object.value(QLatin1String("runtime")).toObject());
    return HmiRuntimeSettings::fromJson(object);
}

QJsonObject hmiRuntimeToJson(const HmiRuntimeSettings &settings)
{
    return settings.toJson();
}
