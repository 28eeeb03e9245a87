// The one write road of an HMI project: every change runs on a copy through HmiProjectEdit, which marks the
// files it writes; the project weighs those files against what the panel reads and records the undo step.
#include "HmiProjectStore.h"


#include "HmiPackFiles.h"
#include "HmiServicesConfig.h"
#include "HmiStepParts.h"

#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiPlcVarTags.h>
#include <tavrel/model/HmiScreenWrite.h>

#include <hmi-schema/HmiTagTypes.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <limits>
#include <utility>

namespace {

qint64 historyBoundBytes = 64LL * 1024 * 1024;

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

void appendOnce(QStringList &list, const QString &name)
{
    if (!list.contains(name))
        list.append(name);
}

// The screen a screen of the project after a change was before it: the one of its id, else, for an id new to the
// change, the one screen the change took away (a rename moves a screen to its new id); none when it took away none
// or several.
HmiDocument screenBefore(const QHash<QString, HmiDocument> &before, const QHash<QString, HmiDocument> &after,
                         const QString &screenId)
{
    const auto same = before.constFind(screenId);
    if (same != before.constEnd())
        return *same;
    const HmiDocument *gone = nullptr;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (after.contains(it.key()))
            continue;
        if (gone)
            return HmiDocument();
        gone = &it.value();
    }
    return gone ? *gone : HmiDocument();
}

// The row a list held before a change that a row of the list after it was: the one of its id (in any case, the first
// of such rows), at the row's own place when the change kept it there, else through an index of the ids made at the
// first such look-up, so that the rows of a long list are each found at once rather than by a walk of the list; for
// an id new to the change, the one row the change took away (a rename gives a row another id).
template <typename Row>
class RowsBefore
{
public:
    RowsBefore(const QVector<Row> &rows, const QVector<Row> &after) : m_rows(rows), m_after(after) {}

    const Row *find(const QString &id, int at)
    {
        if (at < m_rows.size() && m_rows.at(at).id == id)
            return &m_rows.at(at);
        if (!m_indexed) {
            m_index.reserve(m_rows.size());
            for (int i = m_rows.size() - 1; i >= 0; --i)
                m_index.insert(m_rows.at(i).id.toCaseFolded(), i);
            m_indexed = true;
        }
        const int found = m_index.value(id.toCaseFolded(), -1);
        return found < 0 ? takenAway() : &m_rows.at(found);
    }

private:
    // None when the change took away no row or several.
    const Row *takenAway()
    {
        if (m_takenAwayKnown)
            return m_takenAway;
        m_takenAwayKnown = true;
        QSet<QString> kept;
        kept.reserve(m_after.size());
        for (const Row &row : m_after)
            kept.insert(row.id.toCaseFolded());
        for (const Row &row : m_rows) {
            if (kept.contains(row.id.toCaseFolded()))
                continue;
            if (m_takenAway) {
                m_takenAway = nullptr;
                break;
            }
            m_takenAway = &row;
        }
        return m_takenAway;
    }

    const QVector<Row> &m_rows;
    const QVector<Row> &m_after;
    QHash<QString, int> m_index;
    bool m_indexed = false;
    const Row *m_takenAway = nullptr;
    bool m_takenAwayKnown = false;
};

} // namespace

HmiProjectContent &HmiProjectEdit::content()
{
    return m_trial.m;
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
    if (!listedExactly(project().index(), id)) {
        const QString why = project().screenRefusal(id);
        if (refusal)
            *refusal = why;
        if (!why.isEmpty())
            return false;
        const QString file = project().freeScreenFile(document.kind, id);
        index().screens.append({id, file});
    }
    this->document(id) = document;
    // A startup screen the index does not list names none: the first screen made takes its place.
    const QString &startup = project().index().startupScreenId;
    if (startup.isEmpty() || !listedExactly(project().index(), startup))
        index().startupScreenId = id;
    return true;
}

bool HmiProjectEdit::writeScreen(const HmiDocument &document, const HmiElementsChange *change)
{
    if (!listedExactly(project().index(), document.screenId))
        return false;
    const auto stored = project().documents().constFind(document.screenId);
    if (stored == project().documents().constEnd() || !sameDocument(*stored, document))
        this->document(document.screenId) = document;
    if (change)
        m_toldChanges.insert(document.screenId, HmiToldChange{*change, document.elements});
    else
        m_toldChanges.remove(document.screenId);
    return true;
}

void HmiProjectEdit::replaceContent(const HmiProjectContent &replacement)
{
    for (const QString &file : Hmi::packRootFiles())
        appendOnce(m_files, file);
    markFile("resources");
    m_everyScreen = true;
    content() = replacement;
}

void HmiProjectEdit::refuse(const QString &reason)
{
    if (!m_refused)
        m_refusal = reason;
    m_refused = true;
}

HmiApplied HmiProjectStore::apply(const HmiChange &change)
{
    const HmiApplied applied = take(change);
    if (!applied.files.isEmpty() || !applied.screens.isEmpty())
        m_listeners.tell({applied.files, applied.screens, false});
    return applied;
}

void HmiProjectStore::standWhole(HmiProjectEdit &edit, HmiProjectStore &trial) const
{
    const QStringList &files = edit.m_files;
    // The locales stand whole after every change of theirs, within its own step: the languages their texts use
    // listed, the default one of them.
    if (files.contains(QLatin1String("locales.json")))
        hmiNormalizeLocales(&trial.m.locales);
    // The OPC UA users' passwords are never kept in the clear, in no step either: each change of the services hashes
    // what it brings, so no later write of the project's changes them outside its history.
    if (files.contains(QLatin1String("services.json")))
        hmiHashServicePasswords(&trial.m.services);
    // The connections' maps stand as the tags give them after every change of the tags or the connections, within its
    // own step, as the pack writes them: a change of the tags the maps read changes connections.json too, and a
    // connection written without its maps takes them from its tags.
    // A tag written with an address and without its parts (or the other way) stands as the pack reads it back: what
    // the designer holds is what a project saved and opened again holds.
    if (files.contains(QLatin1String("tags.json")) && !trial.m.tags.isSharedWith(m.tags)) {
        for (int i = 0; i < trial.m.tags.size(); ++i) {
            const HmiTag &tag = trial.m.tags.at(i);
            const bool partsFollow = tag.address.isEmpty()
                                         ? tag.addrType.isEmpty() && tag.addrOffset.isEmpty() && tag.addrBit < 0
                                         : !tag.addrType.isEmpty();
            // Only the tags the change wrote: one it left as it stood stays as the project holds it.
            if (partsFollow || (i < m.tags.size() && hmiSameTag(m.tags.at(i), tag)))
                continue;
            const HmiTag read = HmiTag::fromJson(tag.toJson());
            if (!hmiSameTag(read, tag))
                trial.m.tags[i] = read;
        }
    }
    const bool connectionsWritten = !trial.m.connections.isSharedWith(m.connections);
    if (connectionsWritten || (files.contains(QLatin1String("tags.json")) && !hmiSameConnectionMaps(trial.m.tags, m.tags))) {
        hmiRebuildConnectionMapsFromTags(trial.m.tags, &trial.m.connections);
        edit.markFile("connections.json");
    }
}

HmiApplied HmiProjectStore::take(const HmiChange &change, bool turning)
{
    // The copy shares every container until the change writes it.
    HmiProjectStore trial;
    trial.m = m;
    trial.sourceFolder = sourceFolder;
    trial.readFindings = readFindings;
    trial.m_weighers = m_weighers;
    trial.m_tagsWeigher = m_tagsWeigher;
    HmiProjectEdit edit(trial);
    if (change.edit)
        change.edit(edit);
    HmiApplied applied;
    if (edit.m_refused) {
        applied.refusal = edit.m_refusal.isEmpty() ? storeText("Not changed.") : edit.m_refusal;
        return applied;
    }
    // A turn gives back exactly what the project held on the step's other side, which stood whole then: anything
    // made anew from the rows it gives back would be another project.
    if (!turning)
        standWhole(edit, trial);
    // A file written as it stood is no change of it.
    for (const QString &file : qAsConst(edit.m_files)) {
        if (!writtenAlike(trial, file))
            applied.files.append(file);
    }
    // A screen written as it stood is no change of it.
    for (const QString &screenId : qAsConst(edit.m_screens)) {
        const auto before = m.documents.constFind(screenId);
        const auto after = trial.m.documents.constFind(screenId);
        if ((before == m.documents.constEnd()) != (after == trial.m.documents.constEnd())
            || (after != trial.m.documents.constEnd() && !sameDocument(*before, *after)))
            applied.screens.append(screenId);
    }
    if (edit.m_everyScreen) {
        for (auto it = trial.m.documents.cbegin(); it != trial.m.documents.cend(); ++it) {
            const auto before = m.documents.constFind(it.key());
            if (before == m.documents.constEnd() || !sameDocument(*before, *it))
                appendOnce(applied.screens, it.key());
        }
        for (auto it = m.documents.cbegin(); it != m.documents.cend(); ++it) {
            if (!trial.m.documents.contains(it.key()))
                appendOnce(applied.screens, it.key());
        }
    }
    const QString bound = trial.boundRefusal(applied.files, applied.screens, edit.m_toldChanges);
    // A weighing holds whether or not the change is taken.
    m_weighers = std::move(trial.m_weighers);
    m_tagsWeigher = std::move(trial.m_tagsWeigher);
    if (!bound.isEmpty()) {
        applied.refusal = storeText("Not changed: %1").arg(bound);
        return applied;
    }
    QString unread = turning ? QString() : unreadRowRefusal(trial, applied.files);
    if (unread.isEmpty() && !turning)
        unread = crossedLimitsRefusal(trial, applied.files, applied.screens);
    if (unread.isEmpty() && !turning)
        unread = runtimeBoundRefusal(trial, applied.files);
    if (!unread.isEmpty()) {
        applied.refusal = storeText("Not changed: %1").arg(unread);
        return applied;
    }
    const QString unsaved = newSaveRefusal(trial, applied.files);
    if (!unsaved.isEmpty()) {
        applied.refusal = storeText("Not changed: the save would refuse it: %1").arg(unsaved);
        return applied;
    }
    // No change leaves a screen on a template that is none (a page made the default, a template used by screens
    // made a page); a turn gives back what stood.
    const bool templatesRead = applied.files.contains(QLatin1String("runtime.json"))
                               || applied.files.contains(QLatin1String("index.json")) || !applied.screens.isEmpty();
    const QString misplaced = !turning && templatesRead ? newTemplateFault(trial) : QString();
    if (!misplaced.isEmpty()) {
        applied.refusal = storeText("Not changed: %1").arg(misplaced);
        return applied;
    }
    if (!change.label.isEmpty() && (!applied.files.isEmpty() || !applied.screens.isEmpty())) {
        Step step{change.label, applied.files, applied.screens, nullptr, 0};
        keepParts(&step, m, trial.m);
        m_done.push_back(std::move(step));
        m_undone.clear();
        keepWithinBound();
    }
    m = std::move(trial.m);
    sourceFolder = std::move(trial.sourceFolder);
    readFindings = std::move(trial.readFindings);
    return applied;
}

QString HmiProjectStore::crossedLimitsRefusal(const HmiProjectStore &trial, const QStringList &files,
                                             const QStringList &screens) const
{
    const QString held = storeText("so the panel would hold each of its values at %1.");
    if (files.contains(QLatin1String("tags.json"))) {
        Hmi::TagNumberRange range{};
        RowsBefore<HmiTag> tagsBefore(m.tags, trial.m.tags);
        for (int i = 0; i < trial.m.tags.size(); ++i) {
            const HmiTag &tag = trial.m.tags.at(i);
            if (!tag.hasMin || !tag.hasMax || tag.min < tag.max || !Hmi::tagTypeNumberRange(tag.type, &range))
                continue;
            // A tag that stood so before is the project's as it was read.
            const HmiTag *before = tagsBefore.find(tag.id, i);
            if (before && before->hasMin && before->hasMax && before->min == tag.min && before->max == tag.max)
                continue;
            return storeText("the tag %1's minimum %2 is not below its maximum %3, %4")
                .arg(tag.id, QString::number(tag.min), QString::number(tag.max), held.arg(tag.max));
        }
    }
    const QLatin1String minKey("min");
    const QLatin1String maxKey("max");
    for (const QString &screenId : screens) {
        const auto after = trial.m.documents.constFind(screenId);
        if (after == trial.m.documents.constEnd())
            continue;
        const HmiDocument before = screenBefore(m.documents, trial.m.documents, screenId);
        RowsBefore<HmiElement> elementsBefore(before.elements, after->elements);
        for (int i = 0; i < after->elements.size(); ++i) {
            const HmiElement &element = after->elements.at(i);
            const QJsonValue low = element.props.value(minKey);
            if (!low.isDouble())
                continue;
            const QJsonValue high = element.props.value(maxKey);
            if (!high.isDouble() || low.toDouble() < high.toDouble())
                continue;
            const HmiElement *was = elementsBefore.find(element.id, i);
            if (was && was->props.value(minKey) == low && was->props.value(maxKey) == high)
                continue;
            return storeText("the element %1 on %2 has its minimum %3 not below its maximum %4, %5")
                .arg(element.id, screenId, QString::number(low.toDouble()), QString::number(high.toDouble()),
                     held.arg(high.toDouble()));
        }
    }
    return {};
}

QString HmiProjectStore::runtimeBoundRefusal(const HmiProjectStore &trial, const QStringList &files) const
{
    if (!files.contains(QLatin1String("runtime.json")))
        return {};
    using R = HmiRuntimeSettings;
    static const struct
    {
        int R::*setting;
        int lowest;
        int highest;
        const char *text;
    } bounds[] = {
        {&R::deviceWidth, R::kDeviceWidthLowest, R::kDeviceWidthHighest,
         QT_TRANSLATE_NOOP("HmiProjectStore", "the device width %1 is outside %2 to %3 pixels.")},
        {&R::deviceHeight, R::kDeviceHeightLowest, R::kDeviceHeightHighest,
         QT_TRANSLATE_NOOP("HmiProjectStore", "the device height %1 is outside %2 to %3 pixels.")},
        {&R::logIntervalMs, R::kLogIntervalLowest, std::numeric_limits<int>::max(),
         QT_TRANSLATE_NOOP("HmiProjectStore", "the log interval %1 ms is below %2 ms.")},
        {&R::runtimeHttpPort, R::kHttpPortLowest, R::kHttpPortHighest,
         QT_TRANSLATE_NOOP("HmiProjectStore", "the runtime's HTTP port %1 is outside %2 to %3.")},
    };
    for (const auto &bound : bounds) {
        const int value = trial.m.runtime.*bound.setting;
        if ((value >= bound.lowest && value <= bound.highest) || value == m.runtime.*bound.setting)
            continue;
        const QString text = storeText(bound.text).arg(value).arg(bound.lowest);
        return bound.highest == std::numeric_limits<int>::max() ? text : text.arg(bound.highest);
    }
    return {};
}

QString HmiProjectStore::unreadRowRefusal(const HmiProjectStore &trial, const QStringList &files) const
{
    const HmiProjectContent &t = trial.m;
    if (files.contains(QLatin1String("trends.json"))) {
        for (const HmiTrendDef &trend : t.trends) {
            for (const HmiTrendPen &pen : trend.pens) {
                if (pen.var.trimmed().isEmpty())
                    return storeText("the trend %1 has a pen that names no tag, which the panel drops.").arg(trend.id);
            }
        }
    }
    if (files.contains(QLatin1String("recipes.json"))) {
        for (const HmiRecipe &recipe : t.recipes) {
            for (const HmiRecipeParam &param : recipe.params) {
                if (param.var.trimmed().isEmpty())
                    return storeText("the recipe %1 has a value that names no tag, which the panel drops.").arg(recipe.id);
                const QString fault = hmiRecipeValueFault(param);
                if (!fault.isEmpty())
                    return storeText("the recipe %1 gives %2 a value its kind cannot write: %3.")
                        .arg(recipe.id, param.var, fault);
            }
        }
    }
    if (files.contains(QLatin1String("nav.json")) || files.contains(QLatin1String("index.json"))) {
        // Only an item the change brings off the bar: one that stood so before is the project's as it was read.
        QStringList offBefore;
        for (int at : m.nav.itemsOffTheBar(m.index))
            offBefore << m.nav.items.at(at).label + QLatin1Char('\n') + m.nav.items.at(at).screenId;
        for (int at : t.nav.itemsOffTheBar(t.index)) {
            const HmiNavItem &item = t.nav.items.at(at);
            if (offBefore.removeOne(item.label + QLatin1Char('\n') + item.screenId))
                continue;
            if (t.index.indexOfScreen(item.screenId.trimmed()) < 0)
                return storeText("the navigation bar names '%1', which is no screen of the project; its open drops "
                                 "the item.")
                    .arg(item.screenId.trimmed());
            return storeText("the navigation bar names the screen %1 twice; its open keeps only the first item.")
                .arg(item.screenId.trimmed());
        }
    }
    if (files.contains(QLatin1String("connections.json"))) {
        // The save makes the connection of the PLC's variables the screens bind again: it stays while a bound
        // variable's tag reads through it (a rename takes its tags along).
        QStringList gone;
        for (const HmiConnection &connection : qAsConst(m.connections)) {
            if (hmiIndexOfId(t.connections, connection.id) < 0)
                gone << connection.id;
        }
        const QStringList bound = gone.isEmpty() ? QStringList() : hmiCollectReferencedVarNames(trial);
        for (const HmiTag &tag : t.tags) {
            if (bound.isEmpty())
                break;
            if (!hmiTagOriginIsPlc(tag) || hmiIndexOfId(t.connections, tag.connectionId) >= 0
                || !bound.contains(tag.id, Qt::CaseInsensitive))
                continue;
            const HmiTag *before = hmiFindTag(m.tags, tag.id);
            for (const QString &id : qAsConst(gone)) {
                if (before && id.compare(before->connectionId, Qt::CaseInsensitive) == 0)
                    return storeText("the connection %1 carries the tag %2 of the PLC's variable the screens bind, "
                                     "which the save makes again.")
                        .arg(id, tag.id);
            }
        }
    }
    return {};
}

bool HmiProjectStore::writtenAlike(const HmiProjectStore &after, const QString &file) const
{
    const HmiProjectContent &a = after.m;
    // Parts still shared with this project are the very ones it holds.
    if (file == QLatin1String("resources"))
        return a.assets.isSharedWith(m.assets) || a.assets == m.assets;
    const bool shared = (file == QLatin1String("alarms.json") && a.alarms.isSharedWith(m.alarms))
                        || (file == QLatin1String("recipes.json") && a.recipes.isSharedWith(m.recipes)
                            && a.currentRecipeId == m.currentRecipeId)
                        || (file == QLatin1String("trends.json") && a.trends.isSharedWith(m.trends))
                        || (file == QLatin1String("connections.json") && a.connections.isSharedWith(m.connections)
                            && hmiSameConnectionMaps(a.tags, m.tags))
                        || (file == QLatin1String("tasks.json") && a.tasks.isSharedWith(m.tasks))
                        || (file == QLatin1String("scripts.json") && a.scripts.isSharedWith(m.scripts))
                        || (file == QLatin1String("alarm-history.json") && a.alarmHistory.isSharedWith(m.alarmHistory));
    if (shared)
        return true;
    // Tags told apart member by member: the table is the largest, and a tag that differs is written anew.
    if (file == QLatin1String("tags.json"))
        return hmiSameTags(a.tags, m.tags);
    // Else alike when the pack would write the same file.
    return Hmi::packRootFiles().contains(file) && rootFileJson(file, true) == after.rootFileJson(file, true);
}

QString HmiProjectStore::boundRefusal(const QStringList &files, const QStringList &screens,
                                      const QHash<QString, HmiToldChange> &told) const
{
    for (const QString &screenId : screens) {
        const auto document = m.documents.constFind(screenId);
        if (document == m.documents.constEnd()) {
            m_weighers.remove(screenId);
            continue;
        }
        const auto change = told.constFind(screenId);
        const bool holdsTold = change != told.constEnd() && change->tellsOf(document->elements);
        const QString fault = m_weighers[screenId].fault(*document, holdsTold ? &change->change : nullptr);
        if (!fault.isEmpty())
            return storeText("the screen would hold %1, past what the panel reads of one screen (%2).")
                .arg(fault, screenId);
    }
    QStringList rootFiles;
    for (const QString &file : files) {
        if (writtenRootFiles().contains(file))
            rootFiles << file;
    }
    return tableBoundRefusal(rootFiles);
}

void HmiProjectListeners::tell(const HmiProjectChanged &change) const
{
    // A listener may add another; the list is walked by position.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i](change);
}

QString HmiProjectStore::undoText() const
{
    return m_done.empty() ? QString() : m_done.back().label;
}

QString HmiProjectStore::redoText() const
{
    return m_undone.empty() ? QString() : m_undone.back().label;
}

HmiApplied HmiProjectStore::undo()
{
    return turn(true);
}

HmiApplied HmiProjectStore::redo()
{
    return turn(false);
}

HmiApplied HmiProjectStore::turn(bool back)
{
    std::vector<Step> &taken = back ? m_done : m_undone;
    std::vector<Step> &into = back ? m_undone : m_done;
    if (taken.empty())
        return {back ? storeText("Nothing to undo.") : storeText("Nothing to redo."), {}, {}};
    Step step = std::move(taken.back());
    taken.pop_back();
    const HmiApplied applied = take({QString(), [&](HmiProjectEdit &edit) {
        for (const QString &file : qAsConst(step.files))
            edit.markFile(file.toLatin1().constData());
        for (const QString &screenId : qAsConst(step.screens))
            appendOnce(edit.m_screens, screenId);
        if (!hmiTurnStepParts(&edit.content(), *step.parts, step.files, step.screens, back))
            edit.refuse(storeText("Not changed: the project no longer stands as the step left it."));
    }}, true);
    // A turn the project refused stays where it was.
    (applied.taken() ? into : taken).push_back(std::move(step));
    if (!applied.files.isEmpty() || !applied.screens.isEmpty())
        m_listeners.tell({applied.files, applied.screens, true});
    return applied;
}

void HmiProjectStore::keepParts(Step *step, const HmiProjectContent &before, const HmiProjectContent &after) const
{
    const HmiStepParts *previous = m_done.empty() ? nullptr : m_done.back().parts.get();
    step->parts = std::make_shared<const HmiStepParts>(
        hmiKeepStepParts(before, after, step->files, step->screens, previous));
    // A list kept whole is shared with the side after the step before, a move's anchor with the move it goes on
    // from: it counts once, there.
    QSet<const void *> counted;
    if (previous)
        hmiStepPartsBytes(*previous, &counted);
    step->bytes = hmiStepPartsBytes(*step->parts, &counted);
}

qint64 HmiProjectStore::historyBytes() const
{
    qint64 bytes = 0;
    for (const std::vector<Step> *steps : {&m_done, &m_undone}) {
        for (const Step &step : *steps)
            bytes += step.bytes;
    }
    return bytes;
}

qint64 HmiProjectStore::historyBound()
{
    return historyBoundBytes;
}

void HmiProjectStore::setHistoryBound(qint64 bytes)
{
    historyBoundBytes = bytes;
}

void HmiProjectStore::keepWithinBound()
{
    // The oldest steps go first; the step just taken stays whatever it holds.
    while (m_done.size() > 1 && historyBytes() > historyBoundBytes) {
        m_done.erase(m_done.begin());
        // What the new oldest step shared with the one gone is its own now.
        QSet<const void *> counted;
        m_done.front().bytes = hmiStepPartsBytes(*m_done.front().parts, &counted);
    }
}

bool HmiProjectStore::addScreen(const HmiDocument &document, QString *refusal, const QString &label)
{
    QString why;
    const HmiApplied applied = apply({label, [&](HmiProjectEdit &edit) {
        if (!edit.addScreen(document, &why))
            edit.refuse(why);
    }});
    if (refusal)
        *refusal = applied.refusal;
    return applied.taken();
}
