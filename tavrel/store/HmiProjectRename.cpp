#include "HmiProjectRename.h"

#include "HmiProjectStore.h"

#include <foundation/files/ConfinedPath.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

// The element properties that name a picture of the project.
const char *const kPictureProps[] = {"src", "imageOn", "imageOff"};

QString storeText(const char *text)
{
    return QCoreApplication::translate("HmiProjectStore", text);
}

bool sameScreenId(const QString &a, const QString &b)
{
    return namesOneEntry(a, b);
}

} // namespace

int hmiCarryRename(HmiDocument *document, const HmiRename &rename)
{
    switch (rename.of) {
    case HmiRename::Of::Tag:
        return hmiRenameVarReferences(&document->elements, rename.from, rename.to);
    case HmiRename::Of::Screen: {
        int places = 0;
        if (document->screenId == rename.from) {
            if (document->name == rename.from)
                document->name = rename.to;
            document->screenId = rename.to;
            ++places;
        }
        if (!document->templateScreenId.isEmpty() && sameScreenId(document->templateScreenId, rename.from)) {
            document->templateScreenId = rename.to;
            ++places;
        }
        return places;
    }
    case HmiRename::Of::Resource: {
        int places = 0;
        for (HmiElement &element : document->elements) {
            for (const char *prop : kPictureProps) {
                const QString key = QLatin1String(prop);
                if (element.props.value(key).toString().trimmed() == rename.from) {
                    element.props.insert(key, rename.to);
                    ++places;
                }
            }
        }
        return places;
    }
    }
    return 0;
}

namespace {

// Carries renamed names into the elements that are not written alike the element of their id in `besides`: carry
// takes one such element and tells whether it changed it. Whether any changed.
template <class Carry>
bool carryIntoChangedElements(QVector<HmiElement> *elements, const QVector<HmiElement> &besides, Carry carry)
{
    QHash<QString, int> besidesAt;
    besidesAt.reserve(besides.size());
    for (int i = 0; i < besides.size(); ++i)
        besidesAt.insert(besides.at(i).id, i);
    bool changed = false;
    for (int i = 0; i < elements->size(); ++i) {
        const HmiElement &element = elements->at(i);
        const auto at = besidesAt.constFind(element.id);
        if (at != besidesAt.constEnd() && hmiWrittenAlike(element, besides.at(*at)))
            continue;
        changed = carry(elements, i) || changed;
    }
    return changed;
}

} // namespace

bool hmiCarryTagRenames(QVector<HmiElement> *elements, const QVector<HmiElement> &besides,
                        const QHash<QString, QString> &renamed)
{
    if (renamed.isEmpty())
        return false;
    const auto renames = [&](const QString &var) { return !var.isEmpty() && renamed.contains(var.toCaseFolded()); };
    return carryIntoChangedElements(elements, besides, [&](QVector<HmiElement> *list, int i) {
        const HmiElement &element = list->at(i);
        const bool names = std::any_of(element.bindings.cbegin(), element.bindings.cend(),
                                       [&](const HmiBinding &b) { return renames(b.var) || renames(b.quality); })
                           || std::any_of(element.actions.cbegin(), element.actions.cend(),
                                          [&](const HmiAction &a) { return renames(a.var); });
        if (!names)
            return false;
        // Written only where a name changes: the others stay shared with the step.
        HmiElement &written = (*list)[i];
        const auto carry = [&](QString &var) {
            if (renames(var))
                var = renamed.value(var.toCaseFolded());
        };
        for (HmiBinding &binding : written.bindings) {
            carry(binding.var);
            carry(binding.quality);
        }
        for (HmiAction &action : written.actions)
            carry(action.var);
        return true;
    });
}

bool hmiCarryPictureRenames(QVector<HmiElement> *elements, const QVector<HmiElement> &besides,
                            const QHash<QString, QString> &renamed)
{
    if (renamed.isEmpty())
        return false;
    return carryIntoChangedElements(elements, besides, [&](QVector<HmiElement> *list, int i) {
        bool changed = false;
        for (const char *prop : kPictureProps) {
            const QString key = QLatin1String(prop);
            const QString shown = list->at(i).props.value(key).toString().trimmed();
            // Written only where a picture's name changes: the others stay shared with the step.
            if (!shown.isEmpty() && renamed.contains(shown)) {
                (*list)[i].props.insert(key, renamed.value(shown));
                changed = true;
            }
        }
        return changed;
    });
}

namespace {

// The rows of a table that a turn changed: those not written as the row of their id in `was`.
template <class T, class Carry>
void carryIntoChangedRows(QVector<T> *rows, const QVector<T> &was, Carry carry)
{
    for (int i = 0; i < rows->size(); ++i) {
        const T &row = rows->at(i);
        const int at = hmiIndexOfId(was, row.id);
        if (at < 0 || was.at(at).toJson() != row.toJson())
            carry((*rows)[i]);
    }
}

} // namespace

void hmiCarryTagRenames(HmiProjectContent *current, const HmiProjectContent &was, const QStringList &screens,
                        const QHash<QString, QString> &renamed)
{
    if (renamed.isEmpty())
        return;
    const auto carry = [&](QString &var) {
        if (!var.isEmpty() && renamed.contains(var.toCaseFolded()))
            var = renamed.value(var.toCaseFolded());
    };
    const auto names = [&](const QString &var) { return !var.isEmpty() && renamed.contains(var.toCaseFolded()); };
    if (std::any_of(current->alarms.cbegin(), current->alarms.cend(), [&](const HmiAlarmDef &a) { return names(a.var); }))
        carryIntoChangedRows(&current->alarms, was.alarms, [&](HmiAlarmDef &alarm) { carry(alarm.var); });
    const auto penNames = [&](const HmiTrendDef &trend) {
        return std::any_of(trend.pens.cbegin(), trend.pens.cend(), [&](const HmiTrendPen &pen) { return names(pen.var); });
    };
    if (std::any_of(current->trends.cbegin(), current->trends.cend(), penNames)) {
        carryIntoChangedRows(&current->trends, was.trends, [&](HmiTrendDef &trend) {
            for (HmiTrendPen &pen : trend.pens)
                carry(pen.var);
        });
    }
    const auto valueNames = [&](const HmiRecipe &recipe) {
        return std::any_of(recipe.params.cbegin(), recipe.params.cend(),
                           [&](const HmiRecipeParam &param) { return names(param.var); });
    };
    if (std::any_of(current->recipes.cbegin(), current->recipes.cend(), valueNames)) {
        carryIntoChangedRows(&current->recipes, was.recipes, [&](HmiRecipe &recipe) {
            for (HmiRecipeParam &param : recipe.params)
                carry(param.var);
        });
    }
    for (const QString &screenId : screens) {
        const auto document = current->documents.find(screenId);
        if (document != current->documents.end())
            hmiCarryTagRenames(&document->elements, was.documents.value(screenId).elements, renamed);
    }
}

QStringList hmiRenamePlaces(const HmiDocument &document, HmiRename::Of of)
{
    QStringList places;
    switch (of) {
    case HmiRename::Of::Tag:
        for (const HmiElement &e : document.elements) {
            for (const HmiBinding &binding : e.bindings)
                places << e.id + QLatin1Char(' ') + binding.prop + QLatin1Char('=') + binding.var + QLatin1Char('|')
                              + binding.quality;
            for (const HmiAction &action : e.actions)
                places << e.id + QLatin1Char(' ') + action.cmd + QLatin1Char('=') + action.var;
        }
        break;
    case HmiRename::Of::Screen:
        places << document.screenId << document.name << document.templateScreenId;
        break;
    case HmiRename::Of::Resource:
        for (const HmiElement &e : document.elements) {
            for (const char *prop : kPictureProps)
                places << e.id + QLatin1Char(' ') + e.props.value(QLatin1String(prop)).toString();
        }
        break;
    }
    return places;
}

QString HmiStoreRename::stepText(HmiRename::Of of)
{
    switch (of) {
    case HmiRename::Of::Tag:
        return QCoreApplication::translate("HmiManagerFrame", "Rename tag");
    case HmiRename::Of::Screen:
        return QCoreApplication::translate("HmiManagerFrame", "Rename screen");
    case HmiRename::Of::Resource:
        return QCoreApplication::translate("HmiManagerFrame", "Rename picture");
    }
    return QString();
}

HmiStoreRename HmiStoreRename::make(HmiProjectStore *store, const HmiRename &rename, const QSet<QString> &carried,
                                    QString *refusal, const HmiTag *tagAfter, const QString &label,
                                    std::shared_ptr<HmiProjectStepLink> link)
{
    if (refusal)
        refusal->clear();
    HmiStoreRename made;
    made.m_rename = rename;
    // One change of the project: the whole rename or none of it, every file it writes weighed by the project.
    const HmiApplied applied = store->apply({label, [&](HmiProjectEdit &trial) {
        const QString why = made.makeOn(trial, carried, tagAfter);
        if (!why.isEmpty())
            trial.refuse(why);
    }, std::move(link)});
    if (!applied.taken()) {
        if (refusal)
            *refusal = applied.refusal;
        return HmiStoreRename();
    }
    made.m_applied = true;
    return made;
}

QString HmiStoreRename::makeOn(HmiProjectEdit &trial, const QSet<QString> &carried, const HmiTag *tagAfter)
{
    const HmiRename &rename = m_rename;
    HmiStoreRename &made = *this;
    switch (rename.of) {
    case HmiRename::Of::Tag: {
        const int at = hmiIndexOfId(trial.tags(), rename.from);
        if (at < 0)
            return (storeText("The tag %1 does not exist.").arg(rename.from));
        const int holder = hmiIndexOfId(trial.tags(), rename.to);
        if (holder >= 0 && holder != at)
            return (storeText("The tag id %1 is taken by another tag.").arg(trial.tags().at(holder).id));
        made.m_tagBefore = trial.tags().at(at);
        made.m_tagAfter = tagAfter ? *tagAfter : made.m_tagBefore;
        made.m_tagAfter.id = rename.to;
        trial.tags()[at] = made.m_tagAfter;
        trial.tagRenamed(rename.from, rename.to);
        auto take = [&](TablePlace::Table table, const QString &rowId, int index, QString &var) {
            const QString was = var;
            if (hmiRenameVar(&var, rename.from, rename.to)) {
                made.m_places.push_back({table, rowId, index, was, var});
                ++made.m_references;
            }
        };
        for (HmiAlarmDef &alarm : trial.alarms())
            take(TablePlace::Alarm, alarm.id, -1, alarm.var);
        for (HmiTrendDef &trend : trial.trends()) {
            for (int i = 0; i < trend.pens.size(); ++i)
                take(TablePlace::TrendPen, trend.id, i, trend.pens[i].var);
        }
        for (HmiRecipe &recipe : trial.recipes()) {
            for (int i = 0; i < recipe.params.size(); ++i)
                take(TablePlace::RecipeValue, recipe.id, i, recipe.params[i].var);
        }
        break;
    }
    case HmiRename::Of::Screen: {
        const int at = trial.index().indexOfScreen(rename.from);
        if (at < 0 || trial.index().screens.at(at).screenId != rename.from)
            return (storeText("The screen %1 does not exist.").arg(rename.from));
        const QString fault = hmiScreenIdFault(rename.to);
        if (!fault.isEmpty())
            return (fault);
        // Main → MAIN names the same screen; any other id a screen holds in any case is taken.
        if (!sameScreenId(rename.from, rename.to) && trial.index().indexOfScreen(rename.to) >= 0)
            return (QCoreApplication::translate("HmiManagerFrame", "A screen with this id already exists."));
        const QString kind = trial.documents().value(rename.from).kind;
        made.m_fileBefore = trial.index().screens.at(at).file;
        made.m_fileAfter = trial.project().freeScreenFile(kind, rename.to, at);
        made.turnEntry(&trial, false);
        break;
    }
    case HmiRename::Of::Resource:
        if (!trial.assets().contains(rename.from))
            return (storeText("Resource %1 does not exist.").arg(rename.from));
        if (trial.assets().contains(rename.to))
            return (storeText("Resource %1 already exists.").arg(rename.to));
        trial.assets().insert(rename.to, trial.assets().take(rename.from));
        trial.pictureRenamed(rename.from, rename.to);
        break;
    }
    // Every screen it reaches; the project weighs each one it wrote, and one past the bound refuses the whole.
    for (auto it = trial.documents().begin(); it != trial.documents().end(); ++it) {
        HmiDocument carriedDocument = *it;
        const int places = hmiCarryRename(&carriedDocument, rename);
        if (places == 0)
            continue;
        made.m_references += places;
        const bool renamedScreen = rename.of == HmiRename::Of::Screen && it.key() == rename.from;
        if (!carried.contains(it.key()) && !renamedScreen)
            made.m_stored.insert(it.key(), {it->toJson(), carriedDocument.toJson()});
        *it = carriedDocument;
    }
    if (rename.of == HmiRename::Of::Screen)
        moveDocument(&trial, rename);
    return QString();
}


void HmiStoreRename::turnEntry(HmiProjectEdit *store, bool back) const
{
    const HmiRename r = back ? m_rename.reversed() : m_rename;
    HmiIndex &index = store->index();
    const int at = index.indexOfScreen(r.from);
    if (at >= 0 && index.screens.at(at).screenId == r.from)
        index.screens[at] = {r.to, back ? m_fileBefore : m_fileAfter};
    if (index.startupScreenId == r.from)
        index.startupScreenId = r.to;
    if (!store->runtime().templateScreenId.isEmpty() && sameScreenId(store->runtime().templateScreenId, r.from))
        store->runtime().templateScreenId = r.to;
    // The navigation bar's items of the screen follow it.
    const QVector<HmiNavItem> &items = store->project().nav().items;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).screenId == r.from)
            store->nav().items[i].screenId = r.to;
    }
}

void HmiStoreRename::moveDocument(HmiProjectEdit *store, const HmiRename &r)
{
    // The screen's document goes with its entry: a screen is stored under the id the index lists.
    if (store->documents().contains(r.from) && !store->documents().contains(r.to)) {
        HmiDocument document = store->documents().take(r.from);
        hmiCarryRename(&document, r);
        store->documents().insert(r.to, document);
    }
}

QString *HmiStoreRename::varAt(HmiProjectEdit *store, const TablePlace &place) const
{
    switch (place.table) {
    case TablePlace::Alarm: {
        const int row = hmiIndexOfId(store->alarms(), place.rowId);
        return row < 0 ? nullptr : &store->alarms()[row].var;
    }
    case TablePlace::TrendPen: {
        const int row = hmiIndexOfId(store->trends(), place.rowId);
        return row < 0 || place.index >= store->trends()[row].pens.size() ? nullptr
                                                                         : &store->trends()[row].pens[place.index].var;
    }
    case TablePlace::RecipeValue: {
        const int row = hmiIndexOfId(store->recipes(), place.rowId);
        return row < 0 || place.index >= store->recipes()[row].params.size()
                   ? nullptr
                   : &store->recipes()[row].params[place.index].var;
    }
    }
    return nullptr;
}

QString HmiStoreRename::turnRefusal(const HmiProjectStore &store, bool back) const
{
    if (m_applied != back)
        return QString();
    const HmiRename r = back ? m_rename.reversed() : m_rename;
    switch (m_rename.of) {
    case HmiRename::Of::Tag: {
        const int holder = hmiIndexOfId(store.tags(), r.to);
        if (holder < 0 || holder == hmiIndexOfId(store.tags(), r.from))
            return QString();
        return QCoreApplication::translate("HmiManagerFrame",
                                           "Not redone: the tag id %1 is taken by another tag since the rename of %2 "
                                           "was undone.")
            .arg(store.tags().at(holder).id, m_rename.from);
    }
    case HmiRename::Of::Screen: {
        const int holder = store.index().indexOfScreen(r.to);
        if (holder < 0 || store.index().screens.at(holder).screenId == r.from)
            return QString();
        return storeText("Not changed: the screen id %1 is taken by another screen since.").arg(
            store.index().screens.at(holder).screenId);
    }
    case HmiRename::Of::Resource:
        if (!store.assets().contains(r.to))
            return QString();
        return storeText("Not changed: the resource %1 is taken by another file since.").arg(r.to);
    }
    return QString();
}

QString HmiStoreRename::turn(HmiProjectStore *store, bool back)
{
    if (m_applied != back)
        return QString();
    // The project's views, told within apply, see the rename turned (its step in the history standing so).
    m_applied = !back;
    const HmiApplied applied = store->apply({QString(), [&](HmiProjectEdit &edit) { turnOn(&edit, back); }});
    if (!applied.taken())
        m_applied = back;
    return applied.refusal;
}

void HmiStoreRename::carryIntoTables(HmiProjectEdit *store, const HmiRename &rename)
{
    const auto names = [&rename](const QString &var) {
        QString probe = var;
        return hmiRenameVar(&probe, rename.from, rename.to);
    };
    const HmiProjectStore &project = store->project();
    for (int i = 0; i < project.alarms().size(); ++i) {
        if (names(project.alarms().at(i).var))
            hmiRenameVar(&store->alarms()[i].var, rename.from, rename.to);
    }
    for (int i = 0; i < project.trends().size(); ++i) {
        for (int pen = 0; pen < project.trends().at(i).pens.size(); ++pen) {
            if (names(project.trends().at(i).pens.at(pen).var))
                hmiRenameVar(&store->trends()[i].pens[pen].var, rename.from, rename.to);
        }
    }
    for (int i = 0; i < project.recipes().size(); ++i) {
        for (int param = 0; param < project.recipes().at(i).params.size(); ++param) {
            if (names(project.recipes().at(i).params.at(param).var))
                hmiRenameVar(&store->recipes()[i].params[param].var, rename.from, rename.to);
        }
    }
}

void HmiStoreRename::turnOn(HmiProjectEdit *store, bool back) const
{
    const HmiRename r = back ? m_rename.reversed() : m_rename;
    switch (m_rename.of) {
    case HmiRename::Of::Tag: {
        // Only what still stands as this rename left it turns: a later edit of a place is kept.
        const HmiTag &leftAs = back ? m_tagAfter : m_tagBefore;
        const int tag = hmiIndexOfId(store->tags(), leftAs.id);
        // A tag edited since keeps that edit and takes the id alone, as every place naming it turns.
        if (tag >= 0 && store->tags().at(tag).toJson() == leftAs.toJson())
            store->tags()[tag] = back ? m_tagBefore : m_tagAfter;
        else if (tag >= 0)
            store->tags()[tag].id = back ? m_tagBefore.id : m_tagAfter.id;
        store->tagRenamed(r.from, r.to);
        for (const TablePlace &place : m_places) {
            QString *var = varAt(store, place);
            if (var && *var == (back ? place.now : place.was))
                *var = back ? place.was : place.now;
        }
        // A use of the name this turn takes away made since (an alarm added while the rename stood) follows
        // too: nothing is left naming a tag the project no longer holds.
        if (hmiIndexOfId(store->project().tags(), r.from) < 0)
            carryIntoTables(store, r);
        break;
    }
    case HmiRename::Of::Screen:
        turnEntry(store, back);
        moveDocument(store, r);
        break;
    case HmiRename::Of::Resource:
        if (store->assets().contains(r.from) && !store->assets().contains(r.to)) {
            store->assets().insert(r.to, store->assets().take(r.from));
            store->pictureRenamed(r.from, r.to);
        }
        break;
    }
    for (auto it = m_stored.constBegin(); it != m_stored.constEnd(); ++it) {
        auto document = store->documents().find(it.key());
        if (document != store->documents().end() && document->toJson() == (back ? it->second : it->first))
            *document = HmiDocument::fromJson(back ? it->first : it->second);
    }
}
