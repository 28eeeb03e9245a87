/*
 * Moves a pack's optional lists between their JSON files and the PackIndex model.
 * readOptionalPackJson loads a file from pack.root and hands its top object to a reader, which
 * sets single fields and appends to the lists, so the lists must be empty before a reload.
 * writeRecipes goes the other way for the recipes: it reads the file again, merges the model into
 * it and writes the result back.
 */
#include "PackModelFiles.h"

#include "PackIndex.h"
#include "PackJson.h"

#include <foundation/files/FileBytes.h>
#include <hmi-schema/HmiJsonRead.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace Hmi {

namespace {



QJsonValue recipeValueJson(const QVariant &value)
{
    // The order matters: a bool also converts to a number and would be saved as 1 or 0 if the
    // numeric test came first.
    if (value.type() == QVariant::Bool)
        return value.toBool();
    bool numeric = false;
    const double d = value.toDouble(&numeric);
    // Text that looks like a number stays text, so the string "12" does not come back as 12.
    if (numeric && value.type() != QVariant::String)
        return d;
    // Lists, maps and invalid values have no single-value form here and are written as an empty
    // text.
    if (value.type() == QVariant::List || value.type() == QVariant::Map || !value.isValid())
        return QString();
    return value.toString();
}

QJsonObject recipeJson(const RecipeDef &recipe, QJsonObject object)
{
    object.insert(QStringLiteral("id"), recipe.id);
    object.insert(QStringLiteral("name"), recipe.name.isEmpty() ? recipe.id : recipe.name);
    // Absence of the key stands for true, so only false is written, and an old "persist" is
    // removed when the recipe persists again.
    if (recipe.persist)
        object.remove(QStringLiteral("persist"));
    else
        object.insert(QStringLiteral("persist"), false);
    QJsonArray oldParams = object.value(QLatin1String("params")).toArray();
    // Each old entry is taken once, so two old entries for the same var pair with the model's
    // first and second in turn, each keeping its other keys. Old entries that find no partner are
    // dropped, and the order is the model's.
    QVector<bool> used(oldParams.size(), false);
    QJsonArray params;
    for (const RecipeParam &param : recipe.params) {
        QJsonObject p;
        for (int i = 0; i < oldParams.size(); ++i) {
            if (!used[i] && oldParams.at(i).toObject().value(QLatin1String("var")).toString() == param.var) {
                used[i] = true;
                p = oldParams.at(i).toObject();
                break;
            }
        }
        p.insert(QStringLiteral("var"), param.var);
        p.insert(QStringLiteral("value"), recipeValueJson(param.value));
        params.append(p);
    }
    object.insert(QStringLiteral("params"), params);
    return object;
}

} // namespace

void readOptionalPackJson(PackIndex &pack, const QString &fileName, const PackJsonReader &reader)
{
    QJsonValue document;
    // The reader is not called in these cases, so even the defaults it would set, such as
    // navShowClock or defaultLang, are left to the caller.
    if (!readJsonFile(QDir(pack.root).filePath(fileName), document) || !document.isObject())
        return;
    reader(pack, document.toObject());
}

void readTrends(PackIndex &pack, const QJsonObject &file)
{
    const QJsonArray trends = keyArray(file, "trends");
    for (const QJsonValue &value : trends) {
        const TrendDef t = readTrendDef(value.toObject());
        if (!t.id.isEmpty())
            pack.trends.append(t);
    }
}

void readRecipes(PackIndex &pack, const QJsonObject &file)
{
    pack.currentRecipeId = keyText(file, "currentRecipeId");
    const QJsonArray recipes = keyArray(file, "recipes");
    for (const QJsonValue &value : recipes) {
        const RecipeDef r = readRecipeDef(value.toObject());
        if (!r.id.isEmpty())
            pack.recipes.append(r);
    }
}

void readNav(PackIndex &pack, const QJsonObject &file)
{
    pack.navTitle = keyText(file, "title");
    pack.navShowClock = keyBool(file, "showClock", true);
    const QJsonArray items = keyArray(file, "items");
    for (const QJsonValue &value : items) {
        const QJsonObject o = value.toObject();
        NavItem item{keyText(o, "label"), keyText(o, "screenId")};
        // "id" is a second spelling of the target: {"label": "Main", "id": "s1"} leads to s1. An
        // item with neither key is dropped, as it leads nowhere.
        if (item.screenId.isEmpty() && o.contains(QLatin1String("id")))
            item.screenId = keyText(o, "id");
        if (!item.screenId.isEmpty())
            pack.navItems.append(item);
    }
}

void readAlarms(PackIndex &pack, const QJsonObject &file)
{
    const QJsonArray alarms = keyArray(file, "alarms");
    for (const QJsonValue &value : alarms) {
        const AlarmDef a = readAlarmDef(value.toObject());
        if (!a.id.isEmpty())
            pack.alarmDefs.append(a);
    }
}

void readLocales(PackIndex &pack, const QJsonObject &file)
{
    pack.defaultLang = keyText(file, "defaultLang", QStringLiteral("en"));
    const QJsonArray languages = keyArray(file, "languages");
    for (const QJsonValue &value : languages) {
        const QString code = jsonText(value).trimmed();
        if (!code.isEmpty())
            pack.languages.append(code);
    }
    const QJsonObject strings = file.value(QLatin1String("strings")).toObject();
    // Holds the codes in lower case, so "EN" used in the strings does not add a second language
    // beside a listed "en".
    QSet<QString> known;
    for (const QString &code : qAsConst(pack.languages))
        known.insert(code.toLower());
    for (auto it = strings.begin(); it != strings.end(); ++it) {
        if (it.key().isEmpty() || !it.value().isObject())
            continue;
        QMap<QString, QString> texts;
        const QJsonObject byLang = it.value().toObject();
        for (auto lt = byLang.begin(); lt != byLang.end(); ++lt) {
            if (!lt.value().isString())
                continue;
            texts.insert(lt.key(), lt.value().toString());
            const QString code = lt.key().trimmed();
            // A language that appears only in the texts still becomes selectable, placed after the
            // listed ones.
            if (!code.isEmpty() && !known.contains(code.toLower())) {
                known.insert(code.toLower());
                pack.languages.append(code);
            }
        }
        pack.strings.insert(it.key(), texts);
    }
    // Must come before the next check, which takes the first language and needs a list that is not
    // empty.
    if (pack.languages.isEmpty())
        pack.languages = QStringList{QStringLiteral("en"), QStringLiteral("zh")};
    // A default outside the list gives way to the first entry: "de" with en and fr becomes en.
    // Case is ignored, so "EN" stays as written when "en" is listed.
    if (!pack.languages.contains(pack.defaultLang, Qt::CaseInsensitive))
        pack.defaultLang = pack.languages.first();
}

bool writeRecipes(const PackIndex &pack, QString *error)
{
    const QString path = QDir(pack.root).filePath(QStringLiteral("recipes.json"));
    QJsonValue previous;
    QJsonObject root;
    // A missing or broken file starts from an empty object, so the write then creates a file with
    // the known keys alone.
    if (readJsonFile(path, previous) && previous.isObject())
        root = previous.toObject();
    const QJsonArray oldRecipes = root.value(QLatin1String("recipes")).toArray();
    QVector<bool> used(oldRecipes.size(), false);

    QJsonArray recipes;
    for (const RecipeDef &recipe : pack.recipes) {
        QJsonObject base;
        // The first unused entry with the same id is the base, so repeated ids pair up in order. A
        // new recipe finds none and starts empty.
        for (int i = 0; i < oldRecipes.size(); ++i) {
            if (!used[i] && oldRecipes.at(i).toObject().value(QLatin1String("id")).toString() == recipe.id) {
                used[i] = true;
                base = oldRecipes.at(i).toObject();
                break;
            }
        }
        recipes.append(recipeJson(recipe, base));
    }
    // Entries the reader could not use (no id) stay in the file as they were.
    for (int i = 0; i < oldRecipes.size(); ++i) {
        // An unmatched entry that does have an id is not copied, which is how a recipe deleted
        // from the model leaves the file. The kept ones move behind the model's recipes.
        if (!used[i] && jsonText(oldRecipes.at(i).toObject().value(QLatin1String("id"))).isEmpty())
            recipes.append(oldRecipes.at(i));
    }
    root.insert(QStringLiteral("schemaVersion"), 1);
    if (pack.currentRecipeId.isEmpty())
        root.remove(QStringLiteral("currentRecipeId"));
    else
        root.insert(QStringLiteral("currentRecipeId"), pack.currentRecipeId);
    root.insert(QStringLiteral("recipes"), recipes);

    QString reason;
    if (!writeFileBytes(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &reason)) {
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("cannot write %1").arg(path)
                                      : QStringLiteral("cannot write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace Hmi
