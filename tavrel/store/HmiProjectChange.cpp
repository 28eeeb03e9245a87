// The one write road of an HMI project: every change runs on a copy through HmiProjectEdit, which marks the
// files it writes; the project weighs those files against what the panel reads and records the undo step.
#include "HmiProjectStore.h"


#include <tavrel/model/HmiScreenWrite.h>

#include <hmi-schema/HmiPackBounds.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

namespace {

constexpr int kMaxProjectSteps = 100;

QString storeText(const char *text)
{
    return QCoreApplication::translate("HmiProjectStore", text);
}

bool listedExactly(const HmiIndex &index, const QString &screenId)
{
    const int held = index.indexOfScreen(screenId);
    return held >= 0 && index.screens.at(held).screenId == screenId;
}

// The very document stored before: its element and script lists shared, every other member equal.
bool sameDocument(const HmiDocument &a, const HmiDocument &b)
{
    return a.elements.isSharedWith(b.elements) && a.scripts.isSharedWith(b.scripts) && a.schemaVersion == b.schemaVersion
           && a.screenId == b.screenId && a.name == b.name && a.description == b.description && a.kind == b.kind
           && a.templateScreenId == b.templateScreenId && a.themeId == b.themeId && a.width == b.width
           && a.height == b.height && a.minLevel == b.minLevel && a.background == b.background;
}

// A screen's file as the pack writes it.
QByteArray screenText(const HmiDocument &document)
{
    return QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented);
}

void appendOnce(QStringList &list, const QString &name)
{
    if (!list.contains(name))
        list.append(name);
}

} // namespace

HmiProjectContent &HmiProjectEdit::content()
{
    return m_trial;
}

void HmiProjectEdit::markFile(const char *file)
{
    appendOnce(m_files, QLatin1String(file));
}

HmiIndex &HmiProjectEdit::index()
{
    markFile("index.json");
    return content().index;
}

QHash<QString, HmiDocument> &HmiProjectEdit::documents()
{
    m_everyScreen = true;
    return content().documents;
}

HmiDocument &HmiProjectEdit::document(const QString &screenId)
{
    appendOnce(m_screens, screenId);
    return content().documents[screenId];
}

QHash<QString, QByteArray> &HmiProjectEdit::assets()
{
    markFile("resources");
    return content().assets;
}

QVector<HmiAlarmDef> &HmiProjectEdit::alarms()
{
    markFile("alarms.json");
    return content().alarms;
}

QVector<HmiRecipe> &HmiProjectEdit::recipes()
{
    markFile("recipes.json");
    return content().recipes;
}

QString &HmiProjectEdit::currentRecipeId()
{
    markFile("recipes.json");
    return content().currentRecipeId;
}

QVector<HmiTrendDef> &HmiProjectEdit::trends()
{
    markFile("trends.json");
    return content().trends;
}

HmiNav &HmiProjectEdit::nav()
{
    markFile("nav.json");
    return content().nav;
}

QVector<HmiUser> &HmiProjectEdit::users()
{
    markFile("users.json");
    return content().users;
}

HmiUserSettings &HmiProjectEdit::userSettings()
{
    // Written into both files.
    markFile("users.json");
    markFile("runtime.json");
    return content().userSettings;
}

HmiRuntimeSettings &HmiProjectEdit::runtime()
{
    markFile("runtime.json");
    return content().runtime;
}

QVector<HmiTag> &HmiProjectEdit::tags()
{
    // The connections' maps are written from the tags.
    markFile("tags.json");
    markFile("connections.json");
    return content().tags;
}

QVector<Hmi::TaskDef> &HmiProjectEdit::tasks()
{
    markFile("tasks.json");
    return content().tasks;
}

QVector<Hmi::ScriptLibDef> &HmiProjectEdit::scripts()
{
    markFile("scripts.json");
    return content().scripts;
}

QVector<HmiConnection> &HmiProjectEdit::connections()
{
    markFile("connections.json");
    return content().connections;
}

QJsonObject &HmiProjectEdit::services()
{
    markFile("services.json");
    return content().services;
}

HmiLocales &HmiProjectEdit::locales()
{
    markFile("locales.json");
    return content().locales;
}

QVector<HmiAlarmRecord> &HmiProjectEdit::alarmHistory()
{
    markFile("alarm-history.json");
    return content().alarmHistory;
}

bool HmiProjectEdit::addScreen(const HmiDocument &document, QString *refusal)
{
    const QString &id = document.screenId;
    if (!listedExactly(project().index, id)) {
        const QString why = project().screenRefusal(id);
        if (refusal)
            *refusal = why;
        if (!why.isEmpty())
            return false;
        const QString file = project().freeScreenFile(document.kind, id);
        index().screens.append({id, file});
    }
    this->document(id) = document;
    if (project().index.startupScreenId.isEmpty())
        index().startupScreenId = id;
    return true;
}

bool HmiProjectEdit::writeScreen(const HmiDocument &document)
{
    if (!listedExactly(project().index, document.screenId))
        return false;
    const auto stored = project().documents.constFind(document.screenId);
    if (stored == project().documents.constEnd() || !sameDocument(*stored, document))
        this->document(document.screenId) = document;
    return true;
}

void HmiProjectEdit::takeTables(const HmiProjectContent &from)
{
    alarms() = from.alarms;
    recipes() = from.recipes;
    currentRecipeId() = from.currentRecipeId;
    trends() = from.trends;
    nav() = from.nav;
    users() = from.users;
    userSettings() = from.userSettings;
    runtime() = from.runtime;
    tags() = from.tags;
    tasks() = from.tasks;
    scripts() = from.scripts;
    connections() = from.connections;
    services() = from.services;
    locales() = from.locales;
    alarmHistory() = from.alarmHistory;
    index() = from.index;
}

void HmiProjectEdit::refuse(const QString &reason)
{
    if (m_refusal.isEmpty())
        m_refusal = reason;
}

HmiApplied HmiProjectStore::apply(const HmiChange &change)
{
    // The copy shares every container until the change writes it.
    HmiProjectStore trial;
    static_cast<HmiProjectContent &>(trial) = *this;
    trial.sourceFolder = sourceFolder;
    trial.readFindings = readFindings;
    HmiProjectEdit edit(trial);
    if (change.edit)
        change.edit(edit);
    HmiApplied applied;
    if (!edit.m_refusal.isEmpty()) {
        applied.refusal = edit.m_refusal;
        return applied;
    }
    applied.files = edit.m_files;
    applied.screens = edit.m_screens;
    if (edit.m_everyScreen) {
        for (auto it = trial.documents.cbegin(); it != trial.documents.cend(); ++it) {
            const auto before = documents.constFind(it.key());
            if (before == documents.constEnd() || !sameDocument(*before, *it))
                appendOnce(applied.screens, it.key());
        }
        for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
            if (!trial.documents.contains(it.key()))
                appendOnce(applied.screens, it.key());
        }
    }
    const QString bound = trial.boundRefusal(*this, applied.files, applied.screens);
    if (!bound.isEmpty()) {
        applied.refusal = storeText("Not changed: %1").arg(bound);
        return applied;
    }
    if (!change.label.isEmpty() && (!applied.files.isEmpty() || !applied.screens.isEmpty())) {
        m_done.push_back({change.label, applied.files, applied.screens, *this, trial});
        if (int(m_done.size()) > kMaxProjectSteps)
            m_done.erase(m_done.begin());
        m_undone.clear();
    }
    static_cast<HmiProjectContent &>(*this) = std::move(static_cast<HmiProjectContent &>(trial));
    sourceFolder = std::move(trial.sourceFolder);
    readFindings = std::move(trial.readFindings);
    return applied;
}

QString HmiProjectStore::boundRefusal(const HmiProjectContent &before, const QStringList &files,
                                      const QStringList &screens) const
{
    // A file the panel already refused before the change may be edited as long as it does not grow: the
    // user's work on it is kept, and shrinking it is the way back within the bound.
    for (const QString &screenId : screens) {
        const auto document = documents.constFind(screenId);
        if (document == documents.constEnd())
            continue;
        const QString fault = hmiScreenPanelBoundFault(*document);
        if (fault.isEmpty())
            continue;
        const auto was = before.documents.constFind(screenId);
        const bool wasPast = was != before.documents.constEnd() && !hmiScreenPanelBoundFault(*was).isEmpty();
        const bool grown = !wasPast || document->elements.size() > was->elements.size()
                           || screenText(*document).size() > screenText(*was).size();
        if (grown)
            return storeText("the screen would hold %1, past what the panel reads of one screen (%2).")
                .arg(fault, screenId);
    }
    HmiProjectStore was;
    static_cast<HmiProjectContent &>(was) = before;
    for (const QString &file : files) {
        if (!writtenRootFiles().contains(file) || tableBoundRefusal({file}).isEmpty())
            continue;
        const QByteArray wasText = QJsonDocument(was.rootFileJson(file, true)).toJson(QJsonDocument::Indented);
        if (Hmi::packJsonBoundFault(wasText).isEmpty()
            || QJsonDocument(rootFileJson(file, true)).toJson(QJsonDocument::Indented).size() > wasText.size())
            return tableBoundRefusal({file});
    }
    return QString();
}

void HmiProjectStore::takeParts(const HmiProjectContent &from, const QStringList &files, const QStringList &screens)
{
    for (const QString &file : files) {
        if (file == QLatin1String("index.json"))
            index = from.index;
        else if (file == QLatin1String("resources"))
            assets = from.assets;
        else if (file == QLatin1String("alarms.json"))
            alarms = from.alarms;
        else if (file == QLatin1String("recipes.json")) {
            recipes = from.recipes;
            currentRecipeId = from.currentRecipeId;
        } else if (file == QLatin1String("trends.json"))
            trends = from.trends;
        else if (file == QLatin1String("nav.json"))
            nav = from.nav;
        else if (file == QLatin1String("users.json")) {
            users = from.users;
            userSettings = from.userSettings;
        } else if (file == QLatin1String("runtime.json")) {
            runtime = from.runtime;
            userSettings = from.userSettings;
        } else if (file == QLatin1String("tags.json"))
            tags = from.tags;
        else if (file == QLatin1String("tasks.json"))
            tasks = from.tasks;
        else if (file == QLatin1String("scripts.json"))
            scripts = from.scripts;
        else if (file == QLatin1String("connections.json"))
            connections = from.connections;
        else if (file == QLatin1String("services.json"))
            services = from.services;
        else if (file == QLatin1String("locales.json"))
            locales = from.locales;
        else if (file == QLatin1String("alarm-history.json"))
            alarmHistory = from.alarmHistory;
    }
    for (const QString &screenId : screens) {
        const auto document = from.documents.constFind(screenId);
        if (document == from.documents.constEnd())
            documents.remove(screenId);
        else
            documents.insert(screenId, *document);
    }
}

QString HmiProjectStore::undoText() const
{
    return m_done.empty() ? QString() : m_done.back().label;
}

bool HmiProjectStore::undo()
{
    if (m_done.empty())
        return false;
    Step step = std::move(m_done.back());
    m_done.pop_back();
    takeParts(step.before, step.files, step.screens);
    m_undone.push_back(std::move(step));
    return true;
}

bool HmiProjectStore::redo()
{
    if (m_undone.empty())
        return false;
    Step step = std::move(m_undone.back());
    m_undone.pop_back();
    takeParts(step.after, step.files, step.screens);
    m_done.push_back(std::move(step));
    return true;
}

bool HmiProjectStore::addScreen(const HmiDocument &document, QString *refusal)
{
    QString why;
    const HmiApplied applied = apply({QString(), [&](HmiProjectEdit &edit) {
        if (!edit.addScreen(document, &why))
            edit.refuse(why);
    }});
    if (refusal)
        *refusal = applied.refusal;
    return applied.taken();
}

bool HmiProjectStore::writeScreen(const HmiDocument &document, QString *refusal)
{
    const HmiApplied applied = apply({QString(), [&](HmiProjectEdit &edit) {
        if (!edit.writeScreen(document))
            edit.refuse(storeText("The HMI lists no screen %1.").arg(document.screenId));
    }});
    if (refusal)
        *refusal = applied.refusal;
    return applied.taken();
}
