/*
 * Builds the record of a pack from its files and answers lookups on it. PackIndex::open turns the
 * given path into a folder, then loadPack reads index.json, the screens, the theme and catalogue,
 * the optional lists, and last the tasks and scripts. Faults fall into two kinds: some end the
 * load with false and a text, others are logged and replaced by a default or skipped. Lists are
 * cleared before they are filled, so one record can be loaded again. The lookups depend on root
 * and the lists that the load has set.
 */
#include "PackIndex.h"

#include "PackJson.h"
#include "PackLocation.h"
#include "RuntimeLog.h"

#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace Hmi {

namespace {

// Returns false in every case, so that a caller can set the text and leave in one statement; the
// text may go nowhere.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// tasks.json and scripts.json: required to be sound when present.
bool readRequiredList(const QString &path, const char *name, QJsonValue &document, PackJsonBudget *budget,
                      QString *error)
{
    // An absent file is no fault, and the document stays as the caller passed it.
    if (!QFileInfo::exists(path))
        return true;
    if (!readJsonFile(path, document, budget))
        return fail(error, QStringLiteral("cannot read %1").arg(QLatin1String(name)));
    // Malformed text and a file past the bounds also end here, since readJsonFile reports both as
    // opened with an undefined document.
    if (!document.isObject() && !document.isArray())
        return fail(error, QStringLiteral("invalid %1").arg(QLatin1String(name)));
    return true;
}

void loadTheme(PackIndex &pack, const QString &builtinResDir)
{
    const QString name = QStringLiteral("themes/%1.json").arg(pack.themeId);
    QString file = QDir(pack.root).filePath(name);
    // The pack's own theme wins over the built-in one of the same id: for "dark", themes/dark.json
    // is looked up in the pack first.
    if (!QFileInfo::exists(file))
        file = QDir(builtinResDir).filePath(name);
    if (!QFileInfo::exists(file)) {
        pack.theme.resetDefaults();
        return;
    }
    QString error;
    // A theme that fails to load is only logged; the pack still opens.
    if (!pack.theme.loadFile(file, &error))
        logWarn(error);
}

void loadCatalog(PackIndex &pack, const QString &builtinResDir)
{
    const QString builtin = QDir(builtinResDir).filePath(QStringLiteral("components/catalog.xml"));
    const QString own = QDir(pack.root).filePath(QStringLiteral("components/catalog.xml"));
    QString error;
    // The built-in catalogue is the base when it exists, and the pack's own is merged into it.
    // Without a built-in one, the pack's own is loaded as the base.
    if (QFileInfo::exists(builtin))
        pack.catalog.load(builtin, &error);
    else if (QFileInfo::exists(own))
        pack.catalog.load(own, &error);
    // Comparing the paths keeps one file from being loaded and then merged with itself, as when
    // the built-in folder is the pack folder.
    if (QFileInfo::exists(own) && QFileInfo(own).absoluteFilePath() != QFileInfo(builtin).absoluteFilePath()
        && QFileInfo::exists(builtin))
        pack.catalog.merge(own);
    if (!error.isEmpty())
        logWarn(error);
}

} // namespace

bool PackIndex::open(const QString &packPath, const QString &builtinResDir, QString &error)
{
    // Both are left from an earlier pack. A history folder that stayed set would keep loadPack
    // from choosing the default of the new pack.
    extractionFolder.reset();
    historyFolder.clear();
    QString packRoot;
    if (!resolvePackPath(*this, packPath, packRoot, error))
        return false;
    return loadPack(*this, packRoot, builtinResDir, &error);
}

// The record is filled in place: after false it holds parts of the new pack beside values from
// before, so it is not to be used as a loaded pack.
bool loadPack(PackIndex &pack, const QString &packRoot, const QString &builtinResDir, QString *error)
{
    // Made absolute so that later lookups do not depend on the current directory.
    pack.root = QFileInfo(packRoot).absoluteFilePath();
    const QDir root(pack.root);
    if (pack.historyFolder.isEmpty())
        pack.historyFolder = root.filePath(QStringLiteral("data"));
    // One budget for every JSON file of the pack: each file within its bounds, and all of them together.
    PackJsonBudget budget(pack.root);
    QJsonValue document;
    if (!readJsonFile(root.filePath(QStringLiteral("index.json")), document, &budget))
        return fail(error, QStringLiteral("missing index.json in %1").arg(pack.root));
    if (!document.isObject())
        return fail(error, QStringLiteral("invalid index.json"));
    const QJsonObject index = document.toObject();
    // A missing version counts as 0 and is refused like any other that is not 1.
    const int schemaVersion = jsonInt(index.value(QLatin1String("schemaVersion")), 0);
    if (schemaVersion != 1)
        return fail(error, QStringLiteral("unsupported schemaVersion %1 (need %2)").arg(schemaVersion).arg(1));
    pack.mode = jsonText(index.value(QLatin1String("mode")), QStringLiteral("embedded"));
    pack.startupScreenId = jsonText(index.value(QLatin1String("startupScreenId")));
    pack.homeScreenId = jsonText(index.value(QLatin1String("homeScreenId")));
    pack.themeId = jsonText(index.value(QLatin1String("themeId")), QStringLiteral("default"));
    pack.screenEntries.clear();
    pack.screens.clear();
    pack.resources.clear();

    const QJsonArray resources = index.value(QLatin1String("resources")).toArray();
    for (const QJsonValue &value : resources) {
        const QJsonObject o = value.toObject();
        PackResource r{jsonText(o.value(QLatin1String("id"))), jsonText(o.value(QLatin1String("file")))};
        // A resource without a file could not be resolved to anything, so it is dropped.
        if (!r.file.isEmpty())
            pack.resources.append(r);
    }

    QVector<ScreenIndexEntry> entries;
    for (const QJsonValue &value : index.value(QLatin1String("screens")).toArray())
        entries.append(readScreenIndexEntry(value.toObject()));
    // The designer's one rule of the index's screens: an entry it refuses is never read.
    const QStringList faults = screenIndexFaults(entries);
    for (int i = 0; i < entries.size(); ++i) {
        const ScreenIndexEntry &entry = entries.at(i);
        // The faults run parallel to the entries. An entry without one must also name a file
        // inside the pack; the path is checked before anything is read from it.
        const QString fault = faults.at(i).isEmpty() && !packPathIsConfined(pack.root, entry.file)
                                  ? screenFileOutsideText(entry.screenId, entry.file)
                                  : faults.at(i);
        if (!fault.isEmpty()) {
            logWarn(QStringLiteral("skip: %1").arg(fault));
            continue;
        }
        ScreenDef screen;
        QString screenError;
        // A refused entry is skipped, but an accepted one whose screen does not load fails the
        // whole pack.
        if (!loadScreenFile(root.filePath(entry.file), entry.screenId, &screen, &screenError, &budget))
            return fail(error, screenError);
        // The screen file's level counts when it is at least 1, otherwise the index's: file 0 and
        // index 3 give 3, file 2 and index 3 give 2.
        if (screen.minLevel < 1)
            screen.minLevel = entry.minLevel;
        // The list keeps the order of the index, which the map, sorted by id, would lose. Both
        // hold loaded screens only.
        pack.screenEntries.append(entry);
        pack.screens.insert(entry.screenId, screen);
        logInfo(QStringLiteral("loaded screen %1 elements=%2").arg(entry.screenId).arg(screen.elements.size()));
    }
    // The fallback is the first screen that loaded, not the first one listed. With A and B loaded
    // and C as startup, A is taken. If no screen loaded, the id stays as read and the load goes
    // on.
    if (!pack.screenEntries.isEmpty()) {
        const QString first = pack.screenEntries.first().screenId;
        if (pack.startupScreenId.isEmpty())
            pack.startupScreenId = first;
        if (!pack.screens.contains(pack.startupScreenId)) {
            logWarn(QStringLiteral("startup %1 missing, fallback first").arg(pack.startupScreenId));
            pack.startupScreenId = first;
        }
    }

    // Needs root and themeId, which are set above.
    loadTheme(pack, builtinResDir);
    loadCatalog(pack, builtinResDir);

    // Each field is reset before its file is read, so that a pack without that file does not keep
    // the values of the one before.
    pack.alarmDefs.clear();
    readOptionalPackJson(pack, QStringLiteral("alarms.json"), readAlarms);
    pack.recipes.clear();
    pack.currentRecipeId.clear();
    readOptionalPackJson(pack, QStringLiteral("recipes.json"), readRecipes);
    pack.trends.clear();
    readOptionalPackJson(pack, QStringLiteral("trends.json"), readTrends);
    pack.navTitle.clear();
    pack.navShowClock = true;
    pack.navItems.clear();
    readOptionalPackJson(pack, QStringLiteral("nav.json"), readNav);
    pack.defaultLang = QStringLiteral("en");
    pack.languages.clear();
    pack.strings.clear();
    readOptionalPackJson(pack, QStringLiteral("locales.json"), readLocales);

    pack.tasks.clear();
    QJsonValue tasks;
    // Unlike the files above, a tasks.json or scripts.json that is present but unsound ends the
    // load.
    if (!readRequiredList(root.filePath(QStringLiteral("tasks.json")), "tasks.json", tasks, &budget, error))
        return false;
    if (!tasks.isUndefined())
        pack.tasks = tasksFromJson(tasks);
    pack.scriptLibraries.clear();
    QJsonValue scripts;
    if (!readRequiredList(root.filePath(QStringLiteral("scripts.json")), "scripts.json", scripts, &budget, error))
        return false;
    if (!scripts.isUndefined())
        pack.scriptLibraries = scriptLibsFromJson(scripts);
    return true;
}

QStringList PackIndex::screenIds() const
{
    // Taken from the entries rather than the map, so the ids come in index order.
    QStringList ids;
    for (const ScreenIndexEntry &entry : screenEntries)
        ids.append(entry.screenId);
    return ids;
}

bool PackIndex::hasScreen(const QString &screenId) const
{
    return screens.contains(screenId);
}

QJsonObject PackIndex::toJson() const
{
    // Written from the record, not copied from index.json: skipped screens are missing, and the
    // startup screen is the one left after the fallback.
    QJsonArray screenArray;
    for (const ScreenIndexEntry &entry : screenEntries)
        screenArray.append(screenIndexEntryJson(entry));
    QJsonArray resourceArray;
    for (const PackResource &r : resources)
        resourceArray.append(QJsonObject{{QStringLiteral("id"), r.id}, {QStringLiteral("file"), r.file}});
    return QJsonObject{
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("mode"), mode},
        {QStringLiteral("startupScreenId"), startupScreenId},
        {QStringLiteral("homeScreenId"), homeScreenId.isEmpty() ? startupScreenId : homeScreenId},
        {QStringLiteral("themeId"), themeId},
        {QStringLiteral("screens"), screenArray},
        {QStringLiteral("resources"), resourceArray},
    };
}

QString PackIndex::resolvePackFile(const QString &reference) const
{
    const QDir packRoot(root);
    const QString builtin = QStringLiteral(":/hmi/");
    if (reference.startsWith(builtin)) {
        // For ":/hmi/images/a.png" the pack's images/a.png is tried first, then the resource built
        // into the program. If neither exists, the path in the pack is returned, so the result may
        // name a file that is not there.
        const QString joined = packRoot.filePath(reference.mid(builtin.size()));
        if (QFileInfo::exists(joined))
            return QFileInfo(joined).absoluteFilePath();
        return QFileInfo::exists(reference) ? reference : joined;
    }
    if (QDir::isAbsolutePath(reference) && QFileInfo::exists(reference))
        return reference;
    const QString joined = packRoot.filePath(reference);
    // QDir::filePath returns an absolute path unchanged, so a missing absolute file comes back as
    // given.
    return QFileInfo::exists(joined) ? QFileInfo(joined).absoluteFilePath() : joined;
}

QString PackIndex::resolveResource(const QString &reference) const
{
    if (reference.isEmpty())
        return QString();
    // References that are plainly paths skip the id search.
    if (reference.startsWith(QLatin1String(":/hmi/"))
        || (QDir::isAbsolutePath(reference) && QFileInfo::exists(reference)))
        return resolvePackFile(reference);
    // An id is matched before a file name, ignoring case, and the first of several equal ids wins.
    // What matches no id is taken as a path in the pack.
    for (const PackResource &r : resources) {
        if (!r.file.isEmpty() && r.id.compare(reference, Qt::CaseInsensitive) == 0)
            return resolvePackFile(r.file);
    }
    return resolvePackFile(reference);
}

const RecipeDef *PackIndex::findRecipe(const QString &id) const
{
    // No id means the first recipe, while an unknown id gives null. The pointer leads into the
    // recipes list and holds only until that list changes.
    if (id.isEmpty())
        return recipes.isEmpty() ? nullptr : &recipes.first();
    for (const RecipeDef &r : recipes) {
        if (r.id.compare(id, Qt::CaseInsensitive) == 0)
            return &r;
    }
    return nullptr;
}

const TrendDef *PackIndex::findTrend(const QString &id) const
{
    // Unlike with recipes, an empty id selects nothing. The pointer is bound to the trends list in
    // the same way.
    if (id.isEmpty())
        return nullptr;
    for (const TrendDef &t : trends) {
        if (t.id.compare(id, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

} // namespace Hmi
