// Writing a store out as a pack folder.

#include "HmiAssets.h"
#include "HmiPackFiles.h"
#include "HmiPackWriter.h"
#include "HmiProjectStore.h"
#include "HmiServicesConfig.h"
#include "HmiUiFontPack.h"

#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/script/HmiScriptFiles.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const char *const kAssetProps[] = {"src", "imageOn", "imageOff", "resource"};
const QLatin1String kBuiltinPrefix(":/hmi/");

QString normalisedAssetPath(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(kBuiltinPrefix))
        return trimmed.mid(kBuiltinPrefix.size());
    if (trimmed.startsWith(QLatin1String(":/")))
        return QString();
    return trimmed;
}

QJsonObject versioned(const QJsonObject &object)
{
    QJsonObject out = object;
    out.insert(QLatin1String("schemaVersion"), 1);
    return out;
}

QJsonObject wrapped(const char *key, const QJsonValue &value)
{
    return QJsonObject{{QLatin1String("schemaVersion"), 1}, {QLatin1String(key), value}};
}

// The pictures and component files the screens and their component types name.
QSet<QString> assetReferences(const HmiProjectStore &store)
{
    QSet<QString> references;
    QSet<QString> types;
    for (const HmiDocument &doc : store.documents) {
        for (const HmiElement &element : doc.elements) {
            for (const char *prop : kAssetProps) {
                const QString path = normalisedAssetPath(element.propString(QLatin1String(prop)));
                if (!path.isEmpty())
                    references.insert(path);
            }
            if (!element.type.isEmpty())
                types.insert(element.type);
        }
    }
    if (!types.isEmpty()) {
        const HmiCatalog catalog = HmiCatalog::loadProduct();
        for (const QString &type : qAsConst(types)) {
            const HmiComponentInfo *info = catalog.find(type);
            if (!info)
                continue;
            for (const QString &path : {normalisedAssetPath(info->resource), normalisedAssetPath(info->icon)}) {
                if (!path.isEmpty())
                    references.insert(path);
            }
        }
    }
    return references;
}

QHash<QString, QByteArray> collectAssets(const HmiProjectStore &store)
{
    QHash<QString, QByteArray> set = store.assets;
    const QSet<QString> references = assetReferences(store);
    for (const QString &reference : references) {
        // A reference that could name a file outside the pack is never looked up.
        if (set.contains(reference) || !hmiPackPathIsRelativeInside(reference))
            continue;
        QByteArray bytes = hmiLoadAssetBytes(&set, reference);
        if (bytes.isEmpty())
            bytes = hmiLoadAssetBytes(&set, kBuiltinPrefix + reference);
        if (!bytes.isEmpty())
            set.insert(reference, bytes);
    }
    return set;
}

} // namespace

QString HmiProjectStore::screenFile(const HmiScreenRef &entry)
{
    return entry.file.isEmpty() ? QStringLiteral("screens/") + entry.screenId + QStringLiteral(".json") : entry.file;
}

QString HmiProjectStore::themeFile() const
{
    return QStringLiteral("themes/") + (index.themeId.isEmpty() ? QStringLiteral("default") : index.themeId)
           + QStringLiteral(".json");
}

QStringList HmiProjectStore::packFiles() const
{
    QStringList files = hmiPackRootFiles() << themeFile();
    for (const HmiScreenRef &entry : qAsConst(index.screens))
        files.append(screenFile(entry));
    QSet<QString> assetFiles = assetReferences(*this);
    for (auto it = assets.cbegin(); it != assets.cend(); ++it)
        assetFiles.insert(it.key());
    for (const QString &asset : qAsConst(assetFiles)) {
        if (hmiPackPathIsRelativeInside(asset))
            files.append(asset);
    }
    files += hmiUiFontPackFiles();
    return files;
}

QString HmiProjectStore::saveRefusal() const
{
    for (const QStringList &problems : {validateTargetProfileErrors(), validateScriptErrors(), validateLoginErrors()}) {
        if (!problems.isEmpty())
            return problems.first();
    }
    // Screen files are checked before anything is written: an imported index
    // must never lead the save out of the folder.
    for (const QString &fault : hmiScreenEntryFaults(index.screens)) {
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

bool HmiProjectStore::saveToFolder(const QString &folder, QString *error, bool usersProjectForm)
{
    const QString refusal = saveRefusal();
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }

    HmiPackWriter writer(folder);
    writer.addJson(QStringLiteral("index.json"), index.toJson());
    writer.addJson(QStringLiteral("alarms.json"), wrapped("alarms", hmiAlarmsToJson(alarms)));
    QJsonObject recipesFile = wrapped("recipes", hmiRecipesToJson(recipes));
    if (!currentRecipeId.isEmpty())
        recipesFile.insert(QLatin1String("currentRecipeId"), currentRecipeId);
    writer.addJson(QStringLiteral("recipes.json"), recipesFile);
    writer.addJson(QStringLiteral("trends.json"), wrapped("trends", hmiTrendsToJson(trends)));
    writer.addJson(QStringLiteral("nav.json"), versioned(hmiNavToJson(nav)));
    QJsonObject usersFile = wrapped("users", hmiUsersToJson(users, usersProjectForm));
    usersFile.insert(QLatin1String("settings"), hmiUserSettingsToJson(userSettings));
    writer.addJson(QStringLiteral("users.json"), usersFile);

    QJsonObject security{{QLatin1String("requireLogin"), userSettings.requireLogin},
                         {QLatin1String("guestLevel"), userSettings.guestLevel}};
    if (userSettings.inactivityTimeoutSec > 0)
        security.insert(QLatin1String("idleTimeoutSec"), userSettings.inactivityTimeoutSec);
    QJsonObject runtimeFile = versioned(runtime.toJson());
    runtimeFile.insert(QLatin1String("security"), security);
    writer.addJson(QStringLiteral("runtime.json"), runtimeFile);

    writer.addJson(QStringLiteral("tags.json"), wrapped("tags", hmiTagsToJson(tags)));
    writer.addJson(QStringLiteral("tasks.json"), wrapped("tasks", Hmi::tasksToJson(tasks)));
    writer.addJson(QStringLiteral("scripts.json"), wrapped("scripts", Hmi::scriptLibsToJson(scripts)));
    QVector<HmiConnection> rebuilt = connections;
    hmiRebuildConnectionMapsFromTags(tags, &rebuilt);
    writer.addJson(QStringLiteral("connections.json"), wrapped("connections", hmiConnectionsToJson(rebuilt)));

    QJsonObject servicesFile = services;
    if (servicesFile.isEmpty())
        servicesFile.insert(QLatin1String("schemaVersion"), 1);
    hmiHashServicePasswords(&servicesFile);
    services = servicesFile;
    // The MQTT broker password stands here as entered: only the owner may read it.
    writer.addJson(QStringLiteral("services.json"), servicesFile, true);

    writer.addJson(QStringLiteral("locales.json"), versioned(locales.toJson()));
    if (runtime.persistAlarmHistory)
        writer.addJson(QStringLiteral("alarm-history.json"), wrapped("history", hmiAlarmHistoryToJson(alarmHistory)));

    for (const HmiScreenRef &entry : qAsConst(index.screens)) {
        const QString file = screenFile(entry);
        HmiDocument doc = documents.value(entry.screenId);
        for (HmiElement &element : doc.elements) {
            for (const char *prop : kAssetProps) {
                const QString key = QLatin1String(prop);
                const QString trimmed = element.propString(key).trimmed();
                if (element.props.value(key).isString() && trimmed.startsWith(kBuiltinPrefix))
                    element.props.insert(key, trimmed.mid(kBuiltinPrefix.size()));
            }
        }
        writer.addJson(file, doc.toJson());
    }

    const QString themeFile = this->themeFile();
    if (!hmiPackPathIsRelativeInside(themeFile)) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(folder + QLatin1Char('/') + themeFile);
        return false;
    }
    const QFileInfo themeInfo(folder + QLatin1Char('/') + themeFile);
    if (!themeInfo.exists() && !themeInfo.isSymLink()) {
        const QString builtin = QStringLiteral(":/hmi/themes/default.json");
        QFile resource(builtin);
        if (!resource.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read builtin theme %1").arg(builtin);
            return false;
        }
        writer.add(themeFile, resource.readAll());
    }

    const QHash<QString, QByteArray> assetSet = collectAssets(*this);
    for (auto it = assetSet.cbegin(); it != assetSet.cend(); ++it) {
        if (hmiPackPathIsRelativeInside(it.key()) && !writer.has(it.key()))
            writer.add(it.key(), it.value());
    }
    if (!writer.commit(error))
        return false;

    // Notices of a successful font step (a whole copy, no bold) are dropped.
    QString fontError;
    if (!hmiUiFontPacker()(*this, folder, sourceFolder.isEmpty() ? folder : sourceFolder, &fontError)) {
        if (error)
            *error = fontError.isEmpty() ? QStringLiteral("failed to pack fonts/ui.ttf") : fontError;
        return false;
    }
    return true;
}
