// The pack index, the navigation and the diagnostics of a write.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <foundation/files/ConfinedPath.h>

#include <QCoreApplication>
#include <QSet>

using namespace HmiModelJson;

// Reads and writes the pack index and the navigation, finds the file of a screen, and sorts the
// diagnostics of a write into warnings and errors. Screen ids are matched through namesOneEntry
// both in the index and in navigation items, so the two agree on which texts mean one screen.
// Navigation items can be read from an array or from a text of pairs, but are written as an array.
// The remaining helpers explain a refused screen id and choose the folder for a kind of screen.
HmiIndex HmiIndex::fromJson(const QJsonObject &object)
{
    HmiIndex index;
    // A file without the key reads as 0, which the project store refuses.
    index.schemaVersion = keyInt(object, "schemaVersion", 0);
    index.mode = keyText(object, "mode", QStringLiteral("embedded"));
    index.startupScreenId = keyText(object, "startupScreenId");
    index.themeId = keyText(object, "themeId", QStringLiteral("default"));
    const QJsonArray screens = keyArray(object, "screens");
    for (const QJsonValue &entry : screens)
        index.screens.append(Hmi::readScreenIndexEntry(entry.toObject()));
    return index;
}

QJsonObject HmiIndex::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("schemaVersion"), schemaVersion);
    o.insert(QLatin1String("mode"), mode);
    o.insert(QLatin1String("startupScreenId"), startupScreenId);
    o.insert(QLatin1String("themeId"), themeId);
    QJsonArray array;
    for (const HmiScreenRef &ref : screens)
        array.append(Hmi::screenIndexEntryJson(ref));
    o.insert(QLatin1String("screens"), array);
    // Reading takes nothing from this key; writing gives it an empty array.
    o.insert(QLatin1String("resources"), QJsonArray());
    return o;
}

// Returns the position of the first match, or -1. The navigation check uses this position as the
// identity of a screen.
int HmiIndex::indexOfScreen(const QString &screenId) const
{
    for (int i = 0; i < screens.size(); ++i) {
        // Two Unicode forms of one text name one screen, as they name one file on many disks.
        if (namesOneEntry(screens.at(i).screenId, screenId))
            return i;
    }
    return -1;
}

// An id missing from the index still gets a path: pump gives screens/pump.json. A returned path is
// thus no sign that the screen is listed or that its file exists.
QString HmiIndex::fileForScreen(const QString &screenId) const
{
    const int i = indexOfScreen(screenId);
    if (i >= 0)
        return screens.at(i).file;
    return QStringLiteral("screens/") + screenId + QStringLiteral(".json");
}

// Only the stored id is trimmed, so the caller passes an id without outer spaces.
bool HmiNavItem::names(const QString &id) const
{
    return namesOneEntry(screenId.trimmed(), id);
}

// Collects the positions of items that name no listed screen or repeat an earlier item. With
// screens A and B and items A, X, A, B the result is 1 and 2.
QVector<int> HmiNav::itemsOffTheBar(const HmiIndex &index) const
{
    QVector<int> off;
    QSet<int> named;
    for (int i = 0; i < items.size(); ++i) {
        const QString id = items.at(i).screenId.trimmed();
        // Repeats are found by index position instead of text, so two spellings that the index
        // takes for one screen count as a repeat.
        const int screen = id.isEmpty() ? -1 : index.indexOfScreen(id);
        if (screen < 0 || named.contains(screen))
            off.append(i);
        // An unknown screen puts -1 into the set, which has no effect because the test above
        // checks for a negative position first.
        named.insert(screen);
    }
    return off;
}

HmiNav HmiNav::fromJson(const QJsonObject &object)
{
    HmiNav nav;
    nav.title = keyText(object, "title");
    nav.showClock = keyBool(object, "showClock", true);
    const QJsonValue items = object.value(QLatin1String("items"));
    if (items.isArray()) {
        const QJsonArray array = items.toArray();
        for (const QJsonValue &entry : array) {
            const QJsonObject o = entry.toObject();
            HmiNavItem item;
            item.screenId = keyText(o, "screenId");
            item.label = keyText(o, "label");
            // The id serves as the label, but not the reverse: an item with only a label is kept
            // without a screen, and itemsOffTheBar then lists it.
            if (item.label.isEmpty())
                item.label = item.screenId;
            if (!item.label.isEmpty() || !item.screenId.isEmpty())
                nav.items.append(item);
        }
    } else if (items.isString()) {
        // Each pair fills the first two members of HmiNavItem by position, so reordering those
        // members would swap their meaning here. Neither the label fallback nor the check for
        // empty items applies to this form.
        const QVector<Hmi::NameValue> pairs = Hmi::parsePairs(items.toString());
        for (const Hmi::NameValue &pair : pairs)
            nav.items.append(HmiNavItem{pair.name, pair.value});
    }
    return nav;
}

QJsonObject HmiNav::toJson() const
{
    QJsonObject o;
    if (!title.isEmpty())
        o.insert(QLatin1String("title"), title);
    o.insert(QLatin1String("showClock"), showClock);
    QJsonArray array;
    for (const HmiNavItem &item : items) {
        QJsonObject entry;
        entry.insert(QLatin1String("label"), item.label);
        entry.insert(QLatin1String("screenId"), item.screenId);
        array.append(entry);
    }
    o.insert(QLatin1String("items"), array);
    return o;
}

// Accepts the navigation object itself or an object holding it under nav. If nav is there but is
// no object, the result has no items and shows the clock.
HmiNav hmiNavFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return HmiNav();
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("nav")))
        return HmiNav::fromJson(object.value(QLatin1String("nav")).toObject());
    return HmiNav::fromJson(object);
}

QJsonObject hmiNavToJson(const HmiNav &nav)
{
    return nav.toJson();
}

QString hmiResolveTemplateScreenId(const HmiDocument &screen, const HmiRuntimeSettings &runtime)
{
    return Hmi::resolveTemplateScreenId(screen.kind, screen.templateScreenId, runtime.templateScreenId);
}

// The code is searched for anywhere in the text and in exact letter case. Adding a code to this
// list turns its diagnostics from errors into warnings in hmiDiagnosticSeverity.
bool hmiIsAiWriteSoftWarning(const QString &diagnostic)
{
    static const char *const softCodes[] = {"LOC-001", "SCR-041", "HEX-001", "TOK-002", "SCN-001", "ALM-001",
                                            "BIND-003", "LOG-002", "LOG-003", "LOG-004", "LOG-005", "LOG-006",
                                            "LOG-007", "LOG-008", "LOG-009", "TAG-001", "NUM-001"};
    for (const char *code : softCodes) {
        if (diagnostic.contains(QLatin1String(code), Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString hmiDiagnosticSeverity(const QString &diagnostic)
{
    return hmiIsAiWriteSoftWarning(diagnostic) ? QStringLiteral("warning") : QStringLiteral("error");
}

// An empty result means that the id is accepted. The general id test runs before the length
// message, so that message appears only for an id that is otherwise well formed.
QString hmiScreenIdFault(const QString &id)
{
    if (Hmi::isValidScreenId(id))
        return QString();
    if (!Hmi::isValidId(id))
        return QCoreApplication::translate("HmiManagerFrame", "Invalid screen id.");
    // The length is counted in UTF-8 bytes, not characters: an id of ten letters ä counts as 20.
    return QCoreApplication::translate("HmiManagerFrame",
                                       "The screen id is %1 bytes long; at most %2 bytes (UTF-8) fit the "
                                       "name of its file.")
        .arg(id.toUtf8().size())
        .arg(Hmi::kMaxScreenIdBytes);
}

// Letter case is ignored, and an empty or unknown kind falls to screens, the folder that
// fileForScreen also uses for an unlisted id.
QString hmiScreenFolder(const QString &kind)
{
    if (kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("templates");
    if (kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("dialogs");
    return QStringLiteral("screens");
}
