// The assistant's write of one screen, checked against the screen itself and,
// within an HMI, against the whole project before the store takes it.
#include "HmiScreenWrite.h"

#include "HmiAiTexts.h"
#include "HmiScreenWeigher.h"

#include <tavrel/store/HmiPackFiles.h>
#include <tavrel/store/HmiProjectStore.h>
#include <hmi-schema/HmiPackBounds.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// Looks messages up under the translation context HmiScreenEditor; a text moved to another context
// would lose its translation, which is why the one text taken from HmiManagerFrame calls translate
// itself.
QString tr(const char *text)
{
    return QCoreApplication::translate("HmiScreenEditor", text);
}

// The ids of a list told apart in any case, each kept once in the order first given.
class IdsOnce
{
public:
    // The folded set and the list grow together here, so contains answers without a scan; adding
    // to ids directly would leave contains blind to that id. Given "Pump1" and then "PUMP1", the
    // list keeps "Pump1" alone.
    void append(const QString &id)
    {
        const QString folded = id.toCaseFolded();
        if (seen.contains(folded))
            return;
        seen.insert(folded);
        ids.append(id);
    }
    bool contains(const QString &id) const { return seen.contains(id.toCaseFolded()); }

    QStringList ids;

private:
    QSet<QString> seen;
};

// Texts are compared exactly, so two that differ in case both stay, and the first place of each is
// kept.
QStringList deduplicated(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts) {
        if (!out.contains(text))
            out.append(text);
    }
    return out;
}

// The text alone decides: two findings of one text count as the same even when their other fields
// differ, and the first is kept.
QVector<HmiFinding> deduplicated(const QVector<HmiFinding> &findings)
{
    QVector<HmiFinding> out;
    QSet<QString> seen;
    for (const HmiFinding &finding : findings) {
        if (!seen.contains(finding.text)) {
            seen.insert(finding.text);
            out.append(finding);
        }
    }
    return out;
}

// A missing key, a value that is not a string and a blank string all return false and leave out
// untouched, so the caller's fallback applies. Otherwise out gets the trimmed text.
bool presentText(const QJsonObject &payload, const char *key, QString *out)
{
    const QString text = payload.value(QLatin1String(key)).toString().trimmed();
    if (text.isEmpty())
        return false;
    *out = text;
    return true;
}

// The caller trims first. Case is ignored, so "Popup" passes and is kept in that spelling; later
// comparisons of a kind must ignore case too.
bool isScreenKind(const QString &kind)
{
    static const QStringList kinds = {QStringLiteral("page"), QStringLiteral("popup"), QStringLiteral("template")};
    return kinds.contains(kind, Qt::CaseInsensitive);
}

// What an Upsert did, for the answer. The ids are those the entries of "elements" name, not the
// deleted ones. One new id named by two entries gives created 1, updated 1 and a single id.
struct UpsertCounts
{
    int created = 0;
    int updated = 0;
    int deleted = 0;
    IdsOnce ids;
};

// A refusal is known by its non-empty code, which apply tests after merged; every caller must
// therefore pass one. The outcome's ok is left at its default.
HmiScreenWriteOutcome failure(const QString &code, const QString &message, const QString &hint = QString(),
                              const QJsonObject &data = QJsonObject(),
                              const QVector<HmiFinding> &diagnostics = QVector<HmiFinding>())
{
    HmiScreenWriteOutcome outcome;
    outcome.code = code;
    outcome.message = message;
    outcome.hint = hint;
    outcome.data = data;
    outcome.diagnostics = diagnostics;
    return outcome;
}

// A Write: the payload's values, and the current screen's where the payload names none.
HmiDocument replaced(const HmiDocument &current, const QJsonObject &payload)
{
    QString trimmed;
    HmiDocument work = HmiDocument::fromJson(payload);
    // A kind that is present but blank does not fall back to the current one: it comes out empty
    // here, and normalise then makes it a page. An Upsert with a blank kind keeps the current kind
    // instead.
    work.kind = payload.contains(QLatin1String("kind")) ? payload.value(QLatin1String("kind")).toString().trimmed()
                                                         : current.kind;
    const QString name = payload.value(QLatin1String("name")).toString();
    // Trimming serves the blank test alone; a name that passes is kept with its spaces as given.
    work.name = name.trimmed().isEmpty() ? current.name : name;
    // Here the key's presence decides, not its value, so an empty description clears the old one.
    // A blank theme or background below counts as not given.
    if (!payload.contains(QLatin1String("description")))
        work.description = current.description;
    if (!payload.contains(QLatin1String("templateScreenId")))
        work.templateScreenId = current.templateScreenId;
    work.themeId = presentText(payload, "themeId", &trimmed) ? trimmed : current.themeId;
    work.background = presentText(payload, "background", &trimmed) ? trimmed : current.background;
    if (!payload.contains(QLatin1String("minLevel")))
        work.minLevel = current.minLevel;
    // A payload that has "elements" replaces the whole list, so elements it leaves out are gone
    // from the screen; without the key the current list stays.
    if (!payload.contains(QLatin1String("elements")))
        work.elements = current.elements;
    if (!payload.contains(QLatin1String("scripts")))
        work.scripts = current.scripts;
    return work;
}

// An Upsert's scripts: the same event or id (any case) replaces the script, another is appended.
void mergeScripts(QVector<HmiScript> *scripts, const QJsonValue &value)
{
    // Scripts appended by an earlier entry are in the list the next entry is matched against, so
    // two entries of one event in the same payload end as one script, the later.
    for (const QJsonValue &entryValue : value.toArray()) {
        if (!entryValue.isObject())
            continue;
        const HmiScript script = HmiScript::fromJson(entryValue.toObject());
        // An entry with no event, no source and no script id says nothing to run and is passed
        // over, even if it has an id.
        if (script.event.isEmpty() && script.source.isEmpty() && script.scriptId.isEmpty())
            continue;
        bool replaced = false;
        for (HmiScript &existing : *scripts) {
            // The blank test keeps scripts without an event from matching each other; otherwise
            // one of them would overwrite the next. The id below is guarded likewise.
            const bool sameEvent =
                !script.event.trimmed().isEmpty() && existing.event.compare(script.event, Qt::CaseInsensitive) == 0;
            const bool sameId =
                !script.id.trimmed().isEmpty() && existing.id.compare(script.id, Qt::CaseInsensitive) == 0;
            if (sameEvent || sameId) {
                // The whole script is replaced, not patched: a field the entry leaves out does not
                // survive from the old script. The search ends at the first match.
                existing = script;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            scripts->append(script);
    }
}

// An Upsert's screen values and elements merged into work; a failure leaves the outcome's code set.
HmiScreenWriteOutcome merged(const HmiDocument &current, const QJsonObject &payload, HmiDocument *work,
                             UpsertCounts *counts)
{
    const QString upsertGuide = HmiAiTexts::upsertGuide();
    QString trimmed;
    *work = current;
    // Name, kind, theme and background change on a non-blank value alone, while description and
    // template below change whenever their key is present, so an empty text clears those two.
    if (presentText(payload, "name", &trimmed))
        work->name = trimmed;
    const QString givenKind = payload.value(QLatin1String("kind")).toString().trimmed();
    if (!givenKind.isEmpty())
        work->kind = givenKind;
    if (presentText(payload, "themeId", &trimmed))
        work->themeId = trimmed;
    if (presentText(payload, "background", &trimmed))
        work->background = trimmed;
    if (payload.contains(QLatin1String("description")))
        work->description = payload.value(QLatin1String("description")).toString();
    if (payload.contains(QLatin1String("templateScreenId")))
        work->templateScreenId = payload.value(QLatin1String("templateScreenId")).toString();
    // The level is cut to a whole number and held in 0 to 9: 12 becomes 9, -3 becomes 0, 2.7
    // becomes 2. A value that is not a number reads as 0.
    if (payload.contains(QLatin1String("minLevel")))
        work->minLevel = qBound(0, int(payload.value(QLatin1String("minLevel")).toDouble()), 9);

    // "delete" is taken when it is an array; otherwise "delete_elements" is read. When both are
    // arrays the second is ignored.
    const QJsonValue deleteValue = payload.value(QLatin1String("delete")).isArray()
                                       ? payload.value(QLatin1String("delete"))
                                       : payload.value(QLatin1String("delete_elements"));
    IdsOnce deleteIds;
    for (const QJsonValue &entry : deleteValue.toArray()) {
        // Going through a variant lets an id written as the number 7 match the element "7", where
        // a plain string read would give an empty text.
        const QString id = entry.toVariant().toString().trimmed();
        if (!id.isEmpty())
            deleteIds.append(id);
    }
    // Each id named takes the first element of that id away; the screen is passed over once.
    if (!deleteIds.ids.isEmpty()) {
        IdsOnce deleted;
        QVector<HmiElement> kept;
        kept.reserve(work->elements.size());
        for (const HmiElement &element : qAsConst(work->elements)) {
            if (deleteIds.contains(element.id) && !deleted.contains(element.id))
                deleted.append(element.id);
            else
                kept.append(element);
        }
        // Counts elements really taken away: with A and B named and A alone on the screen, the
        // count is 1, and B is no failure.
        counts->deleted = deleted.ids.size();
        work->elements = kept;
    }

    const QJsonValue elementsValue = payload.value(QLatin1String("elements"));
    // Deletions are done by now, so an id both deleted and listed here is made anew and must bring
    // its type, unless a second element of that id was left. The places below must also be taken
    // after the deletions, which shift them.
    QJsonArray entries = elementsValue.isArray() ? elementsValue.toArray() : QJsonArray();
    // A single element given as an object, without the array around it, is taken as a list of one.
    if (elementsValue.isObject())
        entries.append(elementsValue);
    // The elements' places by their folded ids, the first of an id kept, as indexOfId finds it.
    QHash<QString, int> places = work->idIndex();
    for (const QJsonValue &entryValue : entries) {
        if (!entryValue.isObject())
            continue;
        const QJsonObject entry = entryValue.toObject();
        const QString id = entry.value(QLatin1String("id")).toString().trimmed();
        if (id.isEmpty())
            return failure(QStringLiteral("missing_element_id"), tr("Upsert elements must include id."), upsertGuide);
        counts->ids.append(id);
        const int at = places.value(id.toCaseFolded(), -1);
        // The patch goes onto the element in work, not in current, so a second entry of the same
        // id builds on what the first one changed.
        if (at >= 0) {
            HmiElement patched;
            QString wrongKey;
            if (!HmiElement::mergePatchChecked(work->elements.at(at), entry, &patched, &wrongKey)) {
                // The model's reason names the key in quotes.
                const int open = wrongKey.indexOf(QLatin1Char('"'));
                // Cuts the key out of the reason: in one starting with "w" in quotes, open is 0
                // and close is 2, so one character from place 1 is taken, the w. Without a pair of
                // quotes the whole reason stands in the message.
                const int close = wrongKey.indexOf(QLatin1Char('"'), open + 1);
                if (open >= 0 && close > open)
                    wrongKey = wrongKey.mid(open + 1, close - open - 1);
                return failure(QStringLiteral("invalid_json"),
                               tr("Element %1: %2 has the wrong type.").arg(id, wrongKey), upsertGuide);
            }
            work->elements[at] = patched;
            ++counts->updated;
            continue;
        }
        HmiElement element = HmiElement::fromJson(entry);
        element.type = element.type.trimmed();
        if (element.type.isEmpty()) {
            QJsonObject details;
            details.insert(QStringLiteral("rolled_back"), true);
            details.insert(QStringLiteral("screenId"), current.screenId);
            // The index lists the screen as it was before this payload, since nothing merged so
            // far is kept.
            details.insert(QStringLiteral("elements_index"), hmiScreenElementsIndex(current));
            details.insert(QStringLiteral("attempted_ids"), QJsonArray{id});
            return failure(QStringLiteral("missing_element_type"),
                           tr("New Upsert element \"%1\" must include type.").arg(id),
                           HmiAiTexts::newElementHint() + upsertGuide, details);
        }
        work->elements.append(element);
        // Makes the new element findable by later entries: on a screen of 4 elements it gets place
        // 4, and a second entry of its id patches it instead of adding a twin. The check keeps the
        // first place of an id.
        if (!places.contains(element.id.toCaseFolded()))
            places.insert(element.id.toCaseFolded(), work->elements.size() - 1);
        ++counts->created;
    }

    if (payload.value(QLatin1String("scripts")).isArray())
        mergeScripts(&work->scripts, payload.value(QLatin1String("scripts")));
    // The empty code tells apply to go on; the outcome's ok is not read there.
    return HmiScreenWriteOutcome();
}

// The screen keeps its id and canvas whatever the payload says.
void normalise(const HmiDocument &current, HmiDocument *work)
{
    // The current id wins over the payload's, because the store and the answer speak of the screen
    // by it. The order below matters: the name falls back on the id, so the id must be settled
    // first.
    if (!current.screenId.isEmpty())
        work->screenId = current.screenId;
    else if (work->screenId.isEmpty())
        work->screenId = QStringLiteral("Screen");
    if (work->name.isEmpty())
        work->name = work->screenId;
    // An empty kind is settled before the test for templates and popups and before apply derives
    // the folder from it.
    if (work->kind.isEmpty())
        work->kind = QStringLiteral("page");
    // A width or height below 1 means the current screen has no canvas to hold to, and the
    // payload's value stands.
    if (current.width >= 1)
        work->width = current.width;
    if (current.height >= 1)
        work->height = current.height;
    // Templates and popups lose their template reference even when the payload has just given one,
    // or when a page is turned into one of them.
    if (work->kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0 ||
        work->kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0)
        work->templateScreenId.clear();
    // Only what the model set goes on the grid; the screen's other values stay as they lie.
    work->snapChangedGeometry(current, 8);
}

} // namespace

// Both pointers may be null, and apply tests them: without a store the screen is checked and
// returned but written nowhere; without a project no element is prepared and no binding resolved.
HmiScreenWrite::HmiScreenWrite(HmiProjectEdit *store, HmiScreenWriteProject *project)
    : store(store), project(project)
{
}

// Cheap checks of the payload come first, then the merge, then the checks of the finished screen,
// and the store last. A refusal after the store was touched undoes nothing here: it relies on the
// caller refusing the edit, as hmiWriteScreen does.
HmiScreenWriteOutcome HmiScreenWrite::apply(const HmiDocument &current, const HmiScreenWriteRequest &request)
{
    const QJsonObject &payload = request.payload;
    const bool upsert = request.upsert;
    const QString &root = request.root;

    // A schemaVersion that is not a number reads as 1 and passes.
    if (payload.contains(QLatin1String("schemaVersion")) &&
        payload.value(QLatin1String("schemaVersion")).toInt(1) != 1)
        return failure(QStringLiteral("unsupported_schema"), tr("HMI schemaVersion must be %1.").arg(1));
    const QString givenKind = payload.value(QLatin1String("kind")).toString().trimmed();
    if (!givenKind.isEmpty() && !isScreenKind(givenKind))
        return failure(QStringLiteral("invalid_kind"), tr("kind must be page, popup, or template."));
    // A number equal to the current size passes, so a payload may repeat the canvas. A size given
    // as text is not refused here; normalise puts the current canvas back anyway.
    if (current.width >= 1 && current.height >= 1) {
        const QJsonValue width = payload.value(QLatin1String("width"));
        if (width.isDouble() && width.toDouble() != current.width)
            return failure(QStringLiteral("canvas_size_locked"),
                           tr("Do not change page width (%1).").arg(current.width), HmiAiTexts::canvasHint());
        const QJsonValue height = payload.value(QLatin1String("height"));
        if (height.isDouble() && height.toDouble() != current.height)
            return failure(QStringLiteral("canvas_size_locked"),
                           tr("Do not change page height (%1).").arg(current.height), HmiAiTexts::canvasHint());
    }

    HmiDocument work;
    UpsertCounts counts;
    if (upsert) {
        const HmiScreenWriteOutcome refused = merged(current, payload, &work, &counts);
        if (!refused.code.isEmpty())
            return refused;
    } else {
        work = replaced(current, payload);
    }
    normalise(current, &work);
    // Elements are prepared before ids are handed out, so an id made from the type sees the type
    // as prepared.
    if (project) {
        for (HmiElement &element : work.elements)
            project->prepareElement(&element);
    }

    // One pool and one set of folded ids for the whole screen: a screen of 50,000 elements is one pass.
    HmiElementIdPool pool(work);
    QSet<QString> seenIds;
    seenIds.reserve(work.elements.size());
    // Goes over the whole screen, not the payload's elements alone, so a pair such as "Pump1" and
    // "PUMP1" already on the screen refuses the write as well.
    for (HmiElement &element : work.elements) {
        if (element.id.trimmed().isEmpty())
            element.id = pool.take(element.type);
        const QString folded = element.id.toCaseFolded();
        if (seenIds.contains(folded))
            return failure(QStringLiteral("duplicate_element_id"), tr("Duplicate element id %1.").arg(element.id));
        seenIds.insert(folded);
    }

    // The folder follows the final kind. As hmiWriteScreen builds the path from the current kind,
    // a payload whose kind belongs in another folder is refused here. An empty path skips the
    // check.
    const QString folder = hmiScreenFolder(work.kind);
    if (!request.path.isEmpty() && !request.path.endsWith(QLatin1Char('/') + folder, Qt::CaseInsensitive))
        return failure(
            QStringLiteral("kind_path_mismatch"),
            tr("Document kind \"%1\" must use path folder \"%2\" (got path ending without /%2).").arg(work.kind, folder),
            HmiAiTexts::pathHint().arg(store ? root : QStringLiteral("HMI_0")));

    // Texts or numbers the elements' numbers cannot hold read as defaults: the answer names each.
    QVector<HmiFinding> soft = hmiScreenNumberFindings(work.screenId, payload);
    HmiScreenWriteOutcome outcome;
    if (store) {
        // Taken before the bindings are resolved, since that step is handed the store; the sizes
        // are compared again after the write to tell the caller what grew or shrank.
        const int tagsBefore = store->project().tags().size();
        const int connectionsBefore = store->project().connections().size();
        QStringList issues;
        if (project && !project->resolveBindings(*store, &work.elements, &issues)) {
            // Many elements can share one issue, so repeats go before counting: three equal texts
            // become one, and the message is then that text itself instead of a number.
            issues = deduplicated(issues);
            QJsonObject details;
            details.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
            details.insert(QStringLiteral("screenId"), work.screenId);
            details.insert(QStringLiteral("rolled_back"), true);
            const QString message =
                issues.size() == 1 ? issues.first() : tr("HMI path binding failed with %1 issues.").arg(issues.size());
            return failure(QStringLiteral("hmi_validate_failed"), message, HmiAiTexts::bindingHint(), details,
                           hmiFindingsOfTexts(issues));
        }

        // What the panel would not read is never written: the next open would show the whole HMI read-only.
        QVector<HmiFinding> hard;
        // The screen is written before it is judged, because the review reads the project in the
        // store and must find the new content there.
        if (!store->writeScreen(work)) {
            hard << HmiFinding{QString(),
                               QCoreApplication::translate("HmiManagerFrame", "The HMI lists no screen %1.")
                                   .arg(work.screenId),
                               QString()};
        } else {
            const QString bound = hmiScreenPanelBoundFault(work);
            if (!bound.isEmpty())
                hard << HmiFinding{work.screenId,
                                   tr("%1: the screen would hold %2, past what the panel reads of one screen")
                                       .arg(work.screenId, bound),
                                   QString()};
            const QStringList known = project ? project->knownVars() : QStringList();
            const QStringList types = project ? project->knownTypes() : QStringList();
            // Findings of other screens are left out, so a fault elsewhere in the project does not
            // block this write. A soft warning goes into the answer; any other finding refuses.
            for (const HmiFinding &warning :
                 hmiFindingsOfScreen(store->project().reviewFindings(known, types), work.screenId))
                (hmiIsAiWriteSoftWarning(warning.text) ? soft : hard).append(warning);
        }
        if (!hard.isEmpty()) {
            QJsonObject details;
            details.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
            // Id and index come from current, the state the screen returns to once the edit is
            // refused; the attempted values below tell what was tried.
            details.insert(QStringLiteral("screenId"), current.screenId);
            details.insert(QStringLiteral("rolled_back"), true);
            details.insert(QStringLiteral("elements_index"), hmiScreenElementsIndex(current));
            details.insert(QStringLiteral("attempted_ids"), QJsonArray::fromStringList(counts.ids.ids));
            details.insert(QStringLiteral("attempted_created"), counts.created);
            details.insert(QStringLiteral("attempted_updated"), counts.updated);
            details.insert(QStringLiteral("attempted_deleted"), counts.deleted);
            // The first issue is named: a bound the screen passes comes first, and is what to change.
            const QString message = hard.size() == 1
                                        ? hard.first().text
                                        : tr("HMI validation failed with %1 issues, the first: %2")
                                              .arg(hard.size())
                                              .arg(hard.first().text);
            // Both kinds of finding are handed over, the hard ones first, though the message
            // counts the hard ones alone.
            return failure(QStringLiteral("hmi_validate_failed"), message, HmiAiTexts::validationHint().arg(root),
                           details, hard + soft);
        }
        outcome.tagsChanged = store->project().tags().size() != tagsBefore;
        outcome.connectionsChanged = store->project().connections().size() != connectionsBefore;
        if (outcome.tagsChanged || outcome.connectionsChanged)
            hmiRebuildConnectionMapsFromTags(store->tags(), &store->connections());
    }

    // Warnings can come both from reading the payload's numbers and from the project's review, so
    // they are made unique after both.
    soft = deduplicated(soft);
    if (!soft.isEmpty())
        outcome.data.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(hmiFindingTexts(soft)));
    outcome.ok = true;
    // Returned as finally written, with normalised values, ids given to unnamed elements and
    // resolved bindings, so it may differ from the payload.
    outcome.written = work;
    outcome.data.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
    outcome.data.insert(QStringLiteral("screenId"), work.screenId);
    // Counts are kept by merged alone; after a full Write they are all zero and are left out of
    // the answer.
    if (upsert) {
        outcome.data.insert(QStringLiteral("upsert"), true);
        outcome.data.insert(QStringLiteral("created"), counts.created);
        outcome.data.insert(QStringLiteral("updated"), counts.updated);
        outcome.data.insert(QStringLiteral("deleted"), counts.deleted);
        outcome.data.insert(QStringLiteral("upserted_ids"), QJsonArray::fromStringList(counts.ids.ids));
        outcome.hint = HmiAiTexts::upsertGuide();
    }
    return outcome;
}

// Writes one screen as a single store edit, making it first when the index does not list it.
// Checks that need no edit run before store->apply; a refusal inside the edit is passed on through
// edit.refuse, so the new screen and its content go together.
HmiScreenWriteOutcome hmiWriteScreen(HmiProjectStore *store, const QString &screenId, const QString &kind,
                                     const QJsonObject &payload, bool upsert, const QString &root,
                                     HmiScreenWriteProject *project)
{
    const QString failed = QStringLiteral("Failed to create HMI screen ") + screenId;
    if (!store)
        return failure(QStringLiteral("create_failed"), failed);
    // The kind is used for a new screen alone, yet an unknown one refuses the write of an existing
    // screen too. Blank means page.
    const QString newKind = kind.trimmed().isEmpty() ? QStringLiteral("page") : kind.trimmed();
    if (!isScreenKind(newKind))
        return failure(QStringLiteral("invalid_kind"), tr("kind must be page, popup, or template."));
    const QString refusal = store->screenRefusal(screenId);
    if (!refusal.isEmpty())
        return failure(QStringLiteral("create_failed"), failed + QStringLiteral(": ") + refusal);
    // A screen listed in the index but without a document is not a new one. Letting it through
    // would merge the payload into a blank document and write that over the screen.
    const bool create = store->index().indexOfScreen(screenId) < 0;
    if (!create && !store->documents().contains(screenId))
        return failure(QStringLiteral("screen_unread"),
                       tr("Screen %1 did not read from its file; it is not written.").arg(screenId));
    HmiScreenWriteOutcome outcome;
    // A screen made for a refused write goes with the rest of the change.
    // A screen made with its content is one step, as the tree's New makes one: its undo takes both away.
    const QString label = create ? tr("New screen %1") : tr("Write screen %1");
    // The edit's function fills outcome by reference, and outcome is read right after apply
    // returns.
    const HmiApplied applied = store->apply({label.arg(screenId), [&](HmiProjectEdit &edit) {
        if (create) {
            // A screen the index does not list is made as the designer makes one: empty, on the device's canvas.
            const QSize size = edit.project().runtime().screenSize();
            HmiDocument fresh = HmiDocument::makeEmpty(screenId, size.width(), size.height());
            fresh.kind = newKind;
            // The outcome is set before the edit is refused, since its message is the reason
            // handed over.
            if (!edit.addScreen(fresh)) {
                outcome = failure(QStringLiteral("create_failed"), failed);
                edit.refuse(outcome.message);
                return;
            }
        }
        // Read back from the edit, so a screen just added and one that was there before take the
        // same path from here on.
        const HmiDocument current = edit.project().documents().value(screenId);
        HmiScreenWriteRequest request;
        request.payload = payload;
        request.upsert = upsert;
        request.root = root;
        request.path = root + QLatin1Char('/') + hmiScreenFolder(current.kind);
        outcome = HmiScreenWrite(&edit, project).apply(current, request);
        if (!outcome.ok)
            edit.refuse(outcome.message);
    }});
    // The write itself passed but the store did not take the edit, so its refusal becomes the
    // answer. When the write had already failed, its own code and details are kept instead.
    if (!applied.taken() && outcome.ok)
        return failure(QStringLiteral("hmi_bound_exceeded"), applied.refusal);
    return outcome;
}

// One line an element in list order, such as "P1 | pump | x=8 y=16 w=40 h=40 z=0", with the group
// and description added when they are set.
QJsonArray hmiScreenElementsIndex(const HmiDocument &document)
{
    QJsonArray lines;
    for (const HmiElement &e : document.elements) {
        QString line = QStringLiteral("%1 | %2 | x=%3 y=%4 w=%5 h=%6 z=%7")
                           .arg(e.id, e.type)
                           .arg(e.x)
                           .arg(e.y)
                           .arg(e.w)
                           .arg(e.h)
                           .arg(e.z);
        if (!e.groupId.isEmpty())
            line += QStringLiteral(" group=") + e.groupId;
        if (!e.description.isEmpty()) {
            // A copy, because replace changes the text in place. Bars become spaces and runs of
            // white space, line breaks included, become one: "Main | feed" ends as "Main feed", so
            // a description cannot break the line or look like another column.
            QString description = e.description;
            line += QStringLiteral(" | ") + description.replace(QLatin1Char('|'), QLatin1Char(' ')).simplified();
        }
        lines.append(line);
    }
    return lines;
}

// The weigher is new on each call, so the reuse comes from the process-wide memo: a list weighed
// lately and still shared is not weighed again, and this weighing is kept for the next weigher.
// Empty when the screen is within the bounds.
QString hmiScreenPanelBoundFault(const HmiDocument &document)
{
    return HmiScreenWeigher().fault(document);
}
