/*
 * Carries a rename of a tag, a screen or a picture through an HMI project as one change. make()
 * opens the change on the store and makeOn() does the work on the trial: it checks both names,
 * edits the tables, index or pictures, then runs hmiCarryRename() over every document. A screen
 * needs two more steps in a fixed order: moveEntry() before that pass and moveDocument() after it.
 * Any reason makeOn() returns becomes the trial's refusal, and the caller then gets an empty
 * HmiStoreRename.
 */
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

// Screen ids are matched as entry names, so Main and MAIN count as one screen; a plain == would
// miss a reference written in another case.
bool sameScreenId(const QString &a, const QString &b)
{
    return namesOneEntry(a, b);
}

} // namespace

// Edits the document in place and returns how many places changed. makeOn() relies on 0 meaning
// "untouched" to leave a screen unwritten.
int hmiCarryRename(HmiDocument *document, const HmiRename &rename)
{
    switch (rename.of) {
    case HmiRename::Of::Tag:
        return hmiRenameVarReferences(&document->elements, rename.from, rename.to);
    case HmiRename::Of::Screen: {
        int places = 0;
        if (document->screenId == rename.from) {
            // The title follows only while it equals the old id: a screen Main titled "Main" gets
            // the new id as its title, one titled "Boiler room" keeps its own. Id and title
            // together count as one place.
            if (document->name == rename.from)
                document->name = rename.to;
            document->screenId = rename.to;
            ++places;
        }
        // Unlike the own id above, which must match exactly, the template reference is matched by
        // entry name, so "MAIN" also follows a rename of Main.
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
                // Blanks around the stored name are ignored in the match and are gone after it,
                // since the new name replaces the whole value. An element showing the picture in
                // both src and imageOn counts as two places.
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

QString stepText(HmiRename::Of of)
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

} // namespace

// The returned object carries the count of places; after a refusal it is a default one, so
// references() is 0 and the reason is in refusal.
HmiStoreRename HmiStoreRename::make(HmiProjectStore *store, const HmiRename &rename, QString *refusal,
                                    const HmiTag *tagAfter)
{
    if (refusal)
        refusal->clear();
    HmiStoreRename made;
    made.m_rename = rename;
    // One change of the project: the whole rename or none of it, every file it writes weighed by the project.
    const HmiApplied applied = store->apply({stepText(rename.of), [&](HmiProjectEdit &trial) {
        // The lambda fills `made` by reference while apply() runs, which is why `made` must be
        // declared before the call.
        const QString why = made.makeOn(trial, tagAfter);
        if (!why.isEmpty())
            trial.refuse(why);
    }});
    if (!applied.taken()) {
        if (refusal)
            *refusal = applied.refusal;
        return HmiStoreRename();
    }
    return made;
}

QString HmiStoreRename::makeOn(HmiProjectEdit &trial, const HmiTag *tagAfter)
{
    const HmiRename &rename = m_rename;
    switch (rename.of) {
    case HmiRename::Of::Tag: {
        const int at = hmiIndexOfId(trial.tags(), rename.from);
        if (at < 0)
            return storeText("The tag %1 does not exist.").arg(rename.from);
        // A holder at the tag's own index is the tag itself and is no clash; only another tag's
        // hold on the id refuses the rename.
        const int holder = hmiIndexOfId(trial.tags(), rename.to);
        if (holder >= 0 && holder != at)
            return storeText("The tag id %1 is taken by another tag.").arg(trial.tags().at(holder).id);
        HmiTag renamed = tagAfter ? *tagAfter : trial.tags().at(at);
        // The id is set last, so rename.to wins over whatever id tagAfter brings.
        renamed.id = rename.to;
        trial.tags()[at] = renamed;
        const auto take = [&](QString &var) { m_references += hmiRenameVar(&var, rename.from, rename.to) ? 1 : 0; };
        for (HmiAlarmDef &alarm : trial.alarms())
            take(alarm.var);
        for (HmiTrendDef &trend : trial.trends()) {
            for (HmiTrendPen &pen : trend.pens)
                take(pen.var);
        }
        for (HmiRecipe &recipe : trial.recipes()) {
            for (HmiRecipeParam &param : recipe.params)
                take(param.var);
        }
        break;
    }
    case HmiRename::Of::Screen: {
        // An entry found under another spelling is not enough: the id must match exactly, because
        // the documents are keyed by that exact id below.
        const int at = trial.index().indexOfScreen(rename.from);
        if (at < 0 || trial.index().screens.at(at).screenId != rename.from)
            return storeText("The screen %1 does not exist.").arg(rename.from);
        const QString fault = hmiScreenIdFault(rename.to);
        if (!fault.isEmpty())
            return fault;
        // Main → MAIN names the same screen; any other id a screen holds in any case is taken.
        if (!sameScreenId(rename.from, rename.to) && trial.index().indexOfScreen(rename.to) >= 0)
            return QCoreApplication::translate("HmiManagerFrame", "A screen with this id already exists.");
        const QString kind = trial.documents().value(rename.from).kind;
        // The kind and the free file are worked out while the index and documents still hold the
        // old id; moveEntry() changes the entry they are looked up by.
        moveEntry(&trial, trial.project().freeScreenFile(kind, rename.to, at));
        break;
    }
    case HmiRename::Of::Resource:
        if (!trial.assets().contains(rename.from))
            return storeText("Resource %1 does not exist.").arg(rename.from);
        // A picture renamed to its own name is refused here too, as that name is already in the
        // assets.
        if (trial.assets().contains(rename.to))
            return storeText("Resource %1 already exists.").arg(rename.to);
        trial.assets().insert(rename.to, trial.assets().take(rename.from));
        break;
    }
    // Every screen it reaches; the project weighs each one it wrote, and one past the bound refuses the whole.
    for (auto it = trial.documents().begin(); it != trial.documents().end(); ++it) {
        // The carry works on a copy and is written back only when something changed. A renamed
        // screen's own document gets its new id here but stays under its old key, as the map must
        // not be rekeyed while it is walked.
        HmiDocument carried = *it;
        const int places = hmiCarryRename(&carried, rename);
        if (places == 0)
            continue;
        m_references += places;
        *it = carried;
    }
    if (rename.of == HmiRename::Of::Screen)
        moveDocument(&trial, rename);
    return QString();
}

// Moves what lies outside the documents. It needs the old id still in the index, and it does not
// add to m_references.
void HmiStoreRename::moveEntry(HmiProjectEdit *store, const QString &file) const
{
    const HmiRename &r = m_rename;
    HmiIndex &index = store->index();
    const int at = index.indexOfScreen(r.from);
    if (at >= 0 && index.screens.at(at).screenId == r.from) {
        index.screens[at].screenId = r.to;
        index.screens[at].file = file;
    }
    if (index.startupScreenId == r.from)
        index.startupScreenId = r.to;
    if (!store->runtime().templateScreenId.isEmpty() && sameScreenId(store->runtime().templateScreenId, r.from))
        store->runtime().templateScreenId = r.to;
    // The navigation bar's items of the screen follow it.
    const QVector<HmiNavItem> &items = store->project().nav().items;
    for (int i = 0; i < items.size(); ++i) {
        // The items are read through project(), and nav() is asked for only when an item does name
        // the screen.
        if (items.at(i).names(r.from))
            store->nav().items[i].screenId = r.to;
    }
}

// Rekeys the document once the walk over all documents is over. It does nothing when the old key
// is absent or the new one is held, so no document is overwritten.
void HmiStoreRename::moveDocument(HmiProjectEdit *store, const HmiRename &r)
{
    // The screen's document goes with its entry: a screen is stored under the id the index lists.
    if (store->documents().contains(r.from) && !store->documents().contains(r.to)) {
        HmiDocument document = store->documents().take(r.from);
        // The walk in makeOn() has already changed this document's id, so this carry's count is
        // left out of the total.
        hmiCarryRename(&document, r);
        store->documents().insert(r.to, document);
    }
}
