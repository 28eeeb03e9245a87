// The element commands of the screen editor and its two context menus.
#include "HmiScreenEditor.h"

#include "HmiIds.h"
#include "HmiManagerFrame.h"
#include "HmiOutlineList.h"
#include "HmiScreenEditChange.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <hmi-schema/HmiPackBounds.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiPropertyMeta.h>
#include <tavrel/model/HmiElementsPayload.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QInputDialog>
#include <QMenu>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char kElementsMime[] = "application/x-hmi-elements+json";
// The mark a designer puts beside its copy: a keyed hash of the payload that any designer of this user
// recognises, in this process or another, and another program cannot make.
const char kElementsMarkMime[] = "application/x-hmi-elements-mark";
// What one paste takes of elements another program put on the clipboard;
// a copy of a designer is pasted whole.
const int kMaxForeignPastedElements = 2000;

// The key of the marks: the user's transfer key, which every designer of this user shares; when the
// designer cannot use it (problem says why), a key of this process alone, so that its own copies still
// paste whole.
QByteArray markKey(QString *problem)
{
    const QByteArray key = HmiManagerFrame::transferKey(problem);
    if (!key.isEmpty())
        return key;
    // Made on the first call that needs it and kept: eight 32-bit words, 32 bytes. A new key on
    // each call would make the marks of this process's earlier copies fail their check.
    static const QByteArray processKey = [] {
        quint32 words[8];
        QRandomGenerator::system()->fillRange(words);
        return QByteArray(reinterpret_cast<const char *>(words), sizeof(words));
    }();
    return processKey;
}

// An HMAC with SHA-256, 32 raw bytes. The prefix ties the mark to this use: a hash made with the
// same key over the bare payload does not match.
QByteArray payloadMark(const QByteArray &payload, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(QByteArrayLiteral("hmi-elements\n") + payload, key,
                                            QCryptographicHash::Sha256);
}

// The last copy a designer of this process put on the clipboard. A paste of exactly its bytes and mark,
// while the key it was marked with is still the key, takes the elements it kept (what parsing those bytes
// gives) without parsing and marking them again; any other bytes are parsed, and their mark checked.
struct OwnCopy
{
    HmiElementsPayload payload;
    QByteArray mark;
    QByteArray key;

    // The key is compared as well, so a copy marked with the process key loses this shortcut once
    // the transfer key can be used. The test for empty bytes keeps a copy never filled from
    // matching an empty payload.
    bool isOnClipboard(const QByteArray &bytes, const QByteArray &clipboardMark, const QByteArray &currentKey) const
    {
        return !payload.bytes.isEmpty() && bytes == payload.bytes && clipboardMark == mark && currentKey == key;
    }
};

OwnCopy &lastCopy()
{
    static OwnCopy copy;
    return copy;
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Elements left of the origin thus round in the same direction as those right of it.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

// The menu is the context of the connection, so the connection ends with the menu. The action is
// returned so that a caller can disable it.
QAction *addMenuAction(QMenu &menu, const QString &text, const std::function<void()> &run)
{
    QAction *action = menu.addAction(text);
    QObject::connect(action, &QAction::triggered, &menu, [run] { run(); });
    return action;
}

int topZ(const HmiDocument &document)
{
    int maxZ = 0;
    for (const HmiElement &element : document.elements)
        maxZ = qMax(maxZ, element.z);
    return maxZ;
}

} // namespace

// The place in this list is the mode that alignSelected takes: 0 is Align left, 6 is Distribute
// horizontally, 10 is Same size. The canvas menu passes the index straight on, so a text may not
// be moved without the mode's case.
QStringList HmiScreenEditor::alignModeTexts()
{
    return {tr("Align left"),   tr("Align horizontal center"), tr("Align right"),
            tr("Align top"),    tr("Align vertical center"),   tr("Align bottom"),
            tr("Distribute horizontally"), tr("Distribute vertically"),
            tr("Same width"),   tr("Same height"),             tr("Same size")};
}

// Does not ask markKey for its problem; paste() is where a key problem is told. An empty selection
// leaves the clipboard as it was.
void HmiScreenEditor::copy()
{
    const QStringList ids = canvas->selectedIds();
    if (ids.isEmpty())
        return;
    OwnCopy own;
    own.payload = HmiElementsPayload::of(elementsOf(ids));
    own.key = markKey(nullptr);
    own.mark = payloadMark(own.payload.bytes, own.key);
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kElementsMime), own.payload.bytes);
    mime->setData(QLatin1String(kElementsMarkMime), own.mark);
    lastCopy() = std::move(own);
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

// Copies are set 8 down and right on a grid of 8 and stacked on top in the order of sources: with
// a top z of 5, three copies get 6, 7 and 8. The caller takes the edit base before and commits
// after. The sources must not lie in document.elements, which grows here.
QStringList HmiScreenEditor::appendFreshCopies(const QVector<HmiElement> &sources)
{
    HmiElementIdPool ids(document);
    int z = topZ(document);
    const int firstCopy = document.elements.size();
    QStringList newIds;
    document.elements.reserve(document.elements.size() + sources.size());
    for (HmiElement element : sources) {
        element.id = ids.take(element.type);
        element.x = Hmi::snap(element.x + 8, 8);
        element.y = Hmi::snap(element.y + 8, 8);
        element.z = ++z;
        newIds.append(element.id);
        document.elements.append(std::move(element));
    }
    remapGroupIds(firstCopy);
    return newIds;
}

// Ids match without regard to case. On the short way the places follow the order of ids and
// unknown ids drop out, so the result can be shorter than ids and is not to be paired with it by
// index.
QVector<int> HmiScreenEditor::placesOf(const QStringList &ids) const
{
    // A few ids are found by one pass over the screen, which costs less than indexing every id.
    constexpr int kFewIds = 16;
    if (ids.size() > kFewIds)
        return elementPlaces.of(document, ids);
    QStringList wanted;
    for (const QString &id : ids)
        wanted.append(id.toCaseFolded());
    QVector<int> at(ids.size(), -1);
    int left = ids.size();
    for (int i = 0; left > 0 && i < document.elements.size(); ++i) {
        const QString key = document.elements.at(i).id.toCaseFolded();
        for (int k = 0; k < wanted.size(); ++k) {
            // Taking only a free slot keeps the first element when two share an id. There is no
            // break after a match, so an id wanted twice, as A and a, fills both slots and lowers
            // left by two; otherwise the scan would run on to the end.
            if (at.at(k) < 0 && wanted.at(k) == key) {
                at[k] = i;
                --left;
            }
        }
    }
    at.removeAll(-1);
    return at;
}

// The pointers lead into document.elements and hold until that vector is next changed in length or
// detached, so use them at once.
QVector<const HmiElement *> HmiScreenEditor::elementsOf(const QStringList &ids) const
{
    QVector<const HmiElement *> found;
    for (const int at : placesOf(ids))
        found.append(&document.elements.at(at));
    return found;
}

// The same lookup for writing. The non-const access detaches the elements on the first hit if a
// copy shares them; later hits find them already detached, so pointers from one call lead into one
// storage.
QVector<HmiElement *> HmiScreenEditor::elementsToEdit(const QStringList &ids)
{
    QVector<HmiElement *> found;
    for (const int at : placesOf(ids))
        found.append(&document.elements[at]);
    return found;
}

// Gives the copies groups of their own, so that they do not join the group of their sources.
// Copies that shared a group share the new id: of three copies in groups A, A and B, the first two
// get one new id and the third another.
void HmiScreenEditor::remapGroupIds(int firstCopy)
{
    // Copies of no group leave the screen's groups unread.
    if (std::all_of(document.elements.cbegin() + firstCopy, document.elements.cend(),
                    [](const HmiElement &e) { return e.groupId.isEmpty(); }))
        return;
    QHash<QString, QString> fresh;
    // The group ids in use are gathered once: a paste of many groups would
    // otherwise scan every element for every id it tries.
    QSet<QString> taken;
    for (const HmiElement &e : qAsConst(document.elements))
        taken.insert(e.groupId);
    int from = 1;
    // The copies lie at the end of the screen, in the order they were appended.
    for (int at = firstCopy; at < document.elements.size(); ++at) {
        const QString &group = document.elements.at(at).groupId;
        if (group.isEmpty() || fresh.contains(group))
            continue;
        const QString candidate = HmiDocument::freshGroupId(taken, &from);
        taken.insert(candidate);
        fresh.insert(group, candidate);
    }
    if (fresh.isEmpty())
        return;
    for (int at = firstCopy; at < document.elements.size(); ++at) {
        HmiElement &element = document.elements[at];
        if (fresh.contains(element.groupId))
            element.groupId = fresh.value(element.groupId);
    }
}

// Decides first whether the payload is a designer's own copy, which lifts both the weighing and
// the element limit, then appends and commits the elements as one edit. Messages about what was
// left out or is lacking come after the commit and do not undo it.
void HmiScreenEditor::paste()
{
    const AtWork working(&ownCode);
    const QMimeData *mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(QLatin1String(kElementsMime)))
        return;
    const QByteArray bytes = mime->data(QLatin1String(kElementsMime));
    // Any program may have put the payload there: one that is not a designer's copy is weighed before it
    // is parsed, against what the panel reads of one screen; its entries that are no element objects are
    // passed over, and it gives at most kMaxForeignPastedElements elements.
    const QByteArray mark = mime->data(QLatin1String(kElementsMarkMime));
    QString keyProblem;
    // The key is asked for only when a mark is there. Without a mark keyProblem stays empty, and
    // the note about copies from another IDE is not shown for plain foreign content.
    const QByteArray key = mark.isEmpty() ? QByteArray() : markKey(&keyProblem);
    const OwnCopy &ownCopy = lastCopy();
    const bool copiedHere = !mark.isEmpty() && ownCopy.isOnClipboard(bytes, mark, key);
    const bool own = copiedHere || (!mark.isEmpty() && mark == payloadMark(bytes, key));
    const QString bound = own ? QString() : Hmi::packJsonBoundFault(bytes);
    if (!bound.isEmpty()) {
        ModernMessageBox::information(this, tr("Paste"),
                                      tr("The clipboard came from another program and holds %1, past what the panel "
                                         "reads of one screen: nothing was pasted.")
                                          .arg(bound),
                                      QMessageBox::Ok);
        return;
    }
    // Starts as the kept copy's count, so on the short way it equals pasted.size() and no note
    // follows. When parsing, it is handed over to take the number of readable elements: 2500
    // foreign ones give 2000 pasted and a note that 500 were left out.
    int readable = ownCopy.payload.elements.size();
    const QVector<HmiElement> pasted =
        copiedHere ? ownCopy.payload.elements
                   : hmiReadElementsPayload(bytes, own ? std::numeric_limits<int>::max() : kMaxForeignPastedElements,
                                            &readable);
    if (pasted.isEmpty())
        return;
    const HmiDocument before = hmiEditBase(document);
    const QStringList newIds = appendFreshCopies(pasted);
    if (!commitEdit(before, QString())) {
        showEditedElements();
        return;
    }
    showEditedElementsSelecting(newIds);
    QStringList notes;
    if (readable > pasted.size())
        notes << tr("The clipboard came from another program: %1 of its %2 elements were pasted, the last %3 were "
                    "left out.")
                     .arg(pasted.size()).arg(readable).arg(readable - pasted.size());
    // Without the user's key a copy of this user's designer in another IDE is not known for one.
    if (readable > pasted.size() && !keyProblem.isEmpty())
        notes << tr("A copy made in another IDE is not recognised either: the designer cannot use the transfer key "
                    "(%1).")
                     .arg(keyProblem);
    const QStringList lacking = tagsLackedBy(pasted);
    if (!lacking.isEmpty())
        notes << tr("The pasted elements use %n tag(s) this HMI does not have: %1.", nullptr, lacking.size())
                     .arg(lacking.join(QStringLiteral(", ")));
    if (!notes.isEmpty())
        ModernMessageBox::information(this, tr("Paste"), notes.join(QStringLiteral("\n\n")), QMessageBox::Ok);
}

// Each lacking name is listed once, in the order first met, and case counts. A binding is looked
// at twice, for its variable and its quality; empty names are passed over.
QStringList HmiScreenEditor::tagsLackedBy(const QVector<HmiElement> &elements) const
{
    const QStringList known = bindableVarNames();
    const QSet<QString> have(known.cbegin(), known.cend());
    QStringList lacking;
    auto note = [&have, &lacking](const QString &var) {
        if (!var.isEmpty() && !have.contains(var) && !lacking.contains(var))
            lacking.append(var);
    };
    for (const HmiElement &element : elements) {
        for (const HmiBinding &binding : element.bindings) {
            note(binding.var);
            note(binding.quality);
        }
        for (const HmiAction &action : element.actions)
            note(action.var);
    }
    return lacking;
}

// The copy comes first because the deletion takes away the elements it reads. With nothing
// selected both return early and the clipboard keeps its content.
void HmiScreenEditor::cut()
{
    copy();
    deleteItem();
}

void HmiScreenEditor::deleteItem()
{
    const QStringList ids = canvas->selectedIds();
    if (ids.isEmpty())
        return;
    const HmiDocument before = hmiEditBase(document);
    const QSet<QString> doomed(ids.cbegin(), ids.cend());
    document.elements.erase(std::remove_if(document.elements.begin(), document.elements.end(),
                                           [&doomed](const HmiElement &e) { return doomed.contains(e.id); }),
                            document.elements.end());
    commitEdit(before, tr("Delete"));
    showEditedElements();
}

void HmiScreenEditor::duplicateSelected()
{
    if (previewOn)
        return;
    const QStringList ids = canvas->selectedIds();
    if (ids.isEmpty())
        return;
    // Copied by value: appendFreshCopies makes document.elements grow, which would leave pointers
    // into it dangling.
    QVector<HmiElement> sources;
    for (const HmiElement *element : elementsOf(ids))
        sources.append(*element);
    if (sources.isEmpty())
        return;
    const HmiDocument before = hmiEditBase(document);
    const QStringList newIds = appendFreshCopies(sources);
    if (commitEdit(before, QString()))
        showEditedElementsSelecting(newIds);
    else
        showEditedElements();
}

// The frame of the simple commands: take the base, change the elements, commit, redraw and select
// again. The change may alter the element it gets but must not add or remove elements, as the loop
// holds pointers into the vector. With skipLocked, locked elements stay as they are but remain
// selected.
void HmiScreenEditor::editSelected(const QString &undoText, const std::function<void(HmiElement &)> &change,
                                   bool skipLocked)
{
    const QStringList ids = canvas->selectedIds();
    const HmiDocument before = hmiEditBase(document);
    for (HmiElement *element : elementsToEdit(ids)) {
        if (!(skipLocked && isLocked(*element)))
            change(*element);
    }
    commitEdit(before, undoText);
    showEditedElements();
    selectOnCanvas(ids);
}

// One id is taken before the edit and given to the whole selection, locked elements included. An
// element that was in another group leaves it, since groupId holds a single group.
void HmiScreenEditor::groupSelected()
{
    if (previewOn || canvas->selectedIds().size() < 2)
        return;
    const QString groupId = document.nextGroupId();
    editSelected(QString(), [&groupId](HmiElement &e) { e.groupId = groupId; }, false);
}

// Without a grouped element in the selection nothing is edited. Members of a group that are not
// selected keep their group id.
void HmiScreenEditor::ungroupSelected()
{
    if (previewOn)
        return;
    const QStringList ids = canvas->selectedIds();
    const bool anyGrouped = std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) {
        const HmiElement *e = document.elementById(id);
        return e && !e->groupId.isEmpty();
    });
    if (anyGrouped)
        editSelected(QString(), [](HmiElement &e) { e.groupId.clear(); }, false);
}

void HmiScreenEditor::rotateSelected(int deltaDeg)
{
    if (previewOn || deltaDeg == 0 || canvas->selectedIds().isEmpty())
        return;
    editSelected(QString(), [deltaDeg](HmiElement &e) { hmiTurnElement(&e, deltaDeg); }, true);
}

void HmiScreenEditor::flipSelected(bool horizontal)
{
    if (previewOn || canvas->selectedIds().isEmpty())
        return;
    const QString key = horizontal ? QStringLiteral("flipH") : QStringLiteral("flipV");
    editSelected(QString(),
                 [&key](HmiElement &e) {
                     // Each element turns its own state, so a mixed selection stays mixed: true
                     // and false become false and true. Anything other than true counts as not
                     // flipped.
                     const bool flipped = e.propString(key).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                     e.props.insert(key, flipped ? QStringLiteral("false") : QStringLiteral("true"));
                 },
                 true);
}

void HmiScreenEditor::toggleLockSelected()
{
    if (previewOn)
        return;
    const QStringList ids = canvas->selectedIds();
    if (ids.isEmpty())
        return;
    // One value for the whole selection: a mix of locked and unlocked is first locked throughout,
    // and a second call unlocks it. skipLocked must be false here, or the unlocking would pass
    // over the very elements it is for.
    const bool anyUnlocked = std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) {
        const HmiElement *e = document.elementById(id);
        return e && !isLocked(*e);
    });
    const QString value = anyUnlocked ? QStringLiteral("true") : QStringLiteral("false");
    editSelected(tr("Lock"), [&value](HmiElement &e) { e.props.insert(QStringLiteral("locked"), value); }, false);
}

void HmiScreenEditor::toggleVisibleSelected()
{
    if (previewOn)
        return;
    const QStringList ids = canvas->selectedIds();
    if (ids.isEmpty())
        return;
    // An element without the property counts as visible. A mixed selection is first hidden as a
    // whole, then shown as a whole by the next call.
    const bool anyVisible = std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) {
        const HmiElement *e = document.elementById(id);
        return e && e->propString(QStringLiteral("visible"), QStringLiteral("true"))
                            .compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    });
    const QString value = anyVisible ? QStringLiteral("false") : QStringLiteral("true");
    editSelected(tr("Visibility"), [&value](HmiElement &e) { e.props.insert(QStringLiteral("visible"), value); },
                 false);
}

// The style comes from the first selected element and is kept in this editor, apart from the
// system clipboard. Starting from an empty object keeps keys of an earlier copy from mixing in.
void HmiScreenEditor::copyStyle()
{
    const QStringList ids = canvas->selectedIds();
    const HmiElement *element = ids.isEmpty() ? nullptr : qAsConst(document).elementById(ids.first());
    if (!element)
        return;
    styleClipboard = QJsonObject();
    for (auto it = element->props.constBegin(); it != element->props.constEnd(); ++it) {
        if (!hmiPropIsStyleSkipKey(it.key()))
            styleClipboard.insert(it.key(), it.value());
    }
}

void HmiScreenEditor::pasteStyle()
{
    if (previewOn || styleClipboard.isEmpty() || canvas->selectedIds().isEmpty())
        return;
    editSelected(QString(),
                 [this](HmiElement &e) {
                     // A merge, not a replacement: with a=1 and b=2 copied, an element holding b=5
                     // and c=3 ends with a=1, b=2 and c=3. Locked elements take the style too.
                     for (auto it = styleClipboard.constBegin(); it != styleClipboard.constEnd(); ++it)
                         e.props.insert(it.key(), it.value());
                 },
                 false);
}

void HmiScreenEditor::renameSelectedId()
{
    const AtWork working(&ownCode);
    if (previewOn)
        return;
    const QStringList ids = canvas->selectedIds();
    HmiElement *element = ids.size() == 1 ? document.elementById(ids.first()) : nullptr;
    if (!element)
        return;
    // Copied out because the dialog runs an event loop, in which the document can change; the
    // element pointer is not used after it.
    const QString oldId = element->id;
    bool ok = false;
    const QString answer =
        QInputDialog::getText(this, tr("Rename"), tr("Element id"), QLineEdit::Normal, oldId, &ok).trimmed();
    if (!ok || answer == oldId || !Hmi::isValidId(answer) || document.indexOfId(answer) >= 0)
        return;
    const HmiDocument before = hmiEditBase(document);
    document.elementById(oldId)->id = answer;
    commitEdit(before, tr("Rename"));
    rebuildCanvas();
    selectOnCanvas({answer});
}

// The first selected element sets the type. The match is exact and takes in hidden and locked
// elements; only the selection changes, so nothing is committed.
void HmiScreenEditor::selectSameType()
{
    const QStringList ids = canvas->selectedIds();
    const HmiElement *element = ids.isEmpty() ? nullptr : qAsConst(document).elementById(ids.first());
    if (!element)
        return;
    const QString type = element->type;
    QStringList same;
    for (const HmiElement &other : qAsConst(document.elements)) {
        if (other.type == type)
            same.append(other.id);
    }
    canvas->selectIds(same);
}

void HmiScreenEditor::selectAllElements()
{
    if (!previewOn)
        canvas->selectAll();
}

void HmiScreenEditor::zoomToSelection()
{
    if (canvas)
        canvas->zoomToSelection();
}

// With one element, modes 1 and 4 centre it on the screen and the others do nothing. With more,
// the elements are lined up on the box around them or spread out, and modes 8 to 10 copy a size
// instead.
void HmiScreenEditor::alignSelected(int mode)
{
    if (previewOn || !canvas)
        return;
    // The document holds every committed move: the items may still show a
    // state that an undo has just replaced.
    const QStringList ids = canvas->selectedIds();
    // Locked elements are left out before the box is measured, so they neither move nor pull the
    // others towards them; they stay in ids and are selected again at the end.
    QVector<HmiElement *> list;
    for (HmiElement *element : elementsToEdit(ids)) {
        if (!isLocked(*element))
            list.append(element);
    }
    if (list.isEmpty())
        return;
    const HmiDocument before = hmiEditBase(document);
    if (list.size() == 1) {
        HmiElement *only = list.first();
        if (mode == 1)
            only->x = (document.width - only->w) / 2;
        else if (mode == 4)
            only->y = (document.height - only->h) / 2;
        else
            return;
    } else {
        int left = list.first()->x, top = list.first()->y;
        int right = left + list.first()->w, bottom = top + list.first()->h;
        for (const HmiElement *e : list) {
            left = qMin(left, e->x);
            top = qMin(top, e->y);
            right = qMax(right, e->x + e->w);
            bottom = qMax(bottom, e->y + e->h);
        }
        // The first unlocked element of the selection gives the size for modes 8 to 10 and so
        // keeps its own.
        const HmiElement anchor = *list.first();
        auto distribute = [&list](bool horizontal) {
            if (list.size() < 3)
                return;
            // A sorted copy, so list keeps its order. The two ends stay in place, and the stable
            // sort leaves elements at equal positions in the order of list.
            QVector<HmiElement *> sorted = list;
            auto pos = [horizontal](const HmiElement *e) { return horizontal ? e->x : e->y; };
            auto size = [horizontal](const HmiElement *e) { return horizontal ? e->w : e->h; };
            std::stable_sort(sorted.begin(), sorted.end(),
                             [&pos](const HmiElement *a, const HmiElement *b) { return pos(a) < pos(b); });
            const HmiElement *first = sorted.first();
            const HmiElement *last = sorted.last();
            double sum = 0;
            for (const HmiElement *e : sorted)
                sum += size(e);
            // The free room is shared among the gaps: three elements 20 wide at 0, 30 and 100 span
            // 120, leaving 60 for two gaps of 30, so the middle one goes to 50. If the sizes
            // exceed the span, the gap is negative and the elements overlap evenly.
            const double gap = ((pos(last) + size(last)) - pos(first) - sum) / (sorted.size() - 1);
            double at = pos(first) + size(first);
            for (int i = 1; i + 1 < sorted.size(); ++i) {
                // The running position stays a fraction and only the stored one is rounded, so
                // rounding errors do not add up along the row.
                at += gap;
                (horizontal ? sorted[i]->x : sorted[i]->y) = roundHalfUp(at);
                at += size(sorted[i]);
            }
        };
        for (HmiElement *e : list) {
            switch (mode) {
            case 0: e->x = left; break;
            case 1: e->x = roundHalfUp((left + right) / 2.0 - e->w / 2.0); break;
            case 2: e->x = right - e->w; break;
            case 3: e->y = top; break;
            case 4: e->y = roundHalfUp((top + bottom) / 2.0 - e->h / 2.0); break;
            case 5: e->y = bottom - e->h; break;
            case 8: e->w = anchor.w; break;
            case 9: e->h = anchor.h; break;
            case 10: e->w = anchor.w; e->h = anchor.h; break;
            default: break;
            }
        }
        if (mode == 6 || mode == 7)
            distribute(mode == 6);
    }
    commitEdit(before, QString());
    rebuildCanvas();
    selectOnCanvas(ids);
}

void HmiScreenEditor::arrangeSelected(int mode)
{
    if (previewOn || !canvas)
        return;
    const QStringList ids = canvas->selectedIds();
    if (ids.isEmpty())
        return;
    const HmiDocument before = hmiEditBase(document);
    int minZ = 100000, maxZ = -100000;
    for (const HmiElement &e : document.elements) {
        minZ = qMin(minZ, e.z);
        maxZ = qMax(maxZ, e.z);
    }
    int step = 0;
    for (HmiElement *e : elementsToEdit(ids)) {
        // To the front, a top z of 7 gives three elements 8, 9 and 10. To the back, a lowest z of
        // 2 gives them -1, 0 and 1: the subtracted count leaves room for the whole selection below
        // 2. Here step keeps them from sharing a z.
        switch (mode) {
        case 0: e->z = maxZ + 1 + step; break;
        case 1: e->z = minZ - ids.size() + step; break;
        case 2: e->z += 1; break;
        case 3: e->z -= 1; break;
        default: break;
        }
        ++step;
    }
    commitEdit(before, QString());
    rebuildCanvas();
    selectOnCanvas(ids);
}

void HmiScreenEditor::onTextEditRequested(const QString &elementId)
{
    const AtWork working(&ownCode);
    if (previewOn)
        return;
    const HmiElement *element = document.elementById(elementId);
    if (!element)
        return;
    const HmiRenderer *renderer = hmiFindRenderer(catalog.find(element->type), *element);
    if (!renderer || !renderer->canEditText())
        return;
    // Type and id are copied because the dialogs below run an event loop; the element is looked up
    // again by id before it is written.
    const QString type = element->type;
    const QString id = element->id;
    bool ok = false;
    QString answer;
    if (type == QLatin1String("TextArea")) {
        answer = QInputDialog::getMultiLineText(this, tr("Text"), id, element->propString(QStringLiteral("text")), &ok);
    } else if (type == QLatin1String("GroupBox")) {
        // The dialog starts from text, then title, then the word Group; the answer is written back
        // to both keys, so they agree from then on.
        QString current = element->propString(QStringLiteral("text"));
        if (current.isEmpty())
            current = element->propString(QStringLiteral("title"));
        if (current.isEmpty())
            current = QStringLiteral("Group");
        answer = QInputDialog::getText(this, tr("Title"), id, QLineEdit::Normal, current, &ok);
    } else {
        answer = QInputDialog::getText(this, tr("Text"), id, QLineEdit::Normal,
                                       element->propString(QStringLiteral("text")), &ok);
    }
    if (!ok)
        return;
    const HmiDocument before = hmiEditBase(document);
    HmiElement *target = document.elementById(id);
    if (!target)
        return;
    target->props.insert(QStringLiteral("text"), answer);
    if (type == QLatin1String("GroupBox"))
        target->props.insert(QStringLiteral("title"), answer);
    commitEdit(before, QString());
    rebuildCanvas();
    selectOnCanvas({id});
}

// The move is already shown by the canvas items; the sync carries it into the document, and the
// base has to be taken before that. No rebuild follows, as the items are the source here.
void HmiScreenEditor::onGeometryCommitted()
{
    if (syncing || previewOn)
        return;
    const HmiDocument before = hmiEditBase(document);
    canvas->syncGeometryFromItems();
    commitEdit(before, tr("Move"));
    updateStatus();
}

// A path is the screen's path, # and the element id. When the canvas has no selection the
// outline's is used; ids are trimmed, blank ones dropped and repeated ones named once.
QStringList HmiScreenEditor::selectedElementPaths() const
{
    const QString base = fullPath(true).trimmed();
    QStringList paths;
    if (base.isEmpty())
        return paths;
    QStringList ids = canvas ? canvas->selectedIds() : QStringList();
    if (ids.isEmpty() && outline)
        ids = outline->selectedIds();
    for (const QString &raw : ids) {
        const QString id = raw.trimmed();
        const QString path = base + QLatin1Char('#') + id;
        if (!id.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

bool HmiScreenEditor::sendPathsToAi(const QStringList &)
{
    // The AI chat of the main window is not part of this IDE yet.
    return false;
}

bool HmiScreenEditor::sendScreenToAi()
{
    const QString path = fullPath(true).trimmed();
    return !path.isEmpty() && managerFrame && sendPathsToAi({path});
}

bool HmiScreenEditor::sendSelectedToAi()
{
    const QStringList paths = selectedElementPaths();
    return !paths.isEmpty() && managerFrame && sendPathsToAi(paths);
}

void HmiScreenEditor::onCanvasContextMenu(const QPoint &pos)
{
    const AtWork working(&ownCode);
    if (previewOn)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("blackmenu"));
    auto add = [&menu](const QString &text, const std::function<void()> &run) {
        return addMenuAction(menu, text, run);
    };
    add(tr("Duplicate"), [this] { duplicateSelected(); });
    add(tr("Copy"), [this] { copy(); });
    add(tr("Cut"), [this] { cut(); });
    add(tr("Paste"), [this] { paste(); });
    add(tr("Delete"), [this] { deleteItem(); });
    menu.addSeparator();
    add(tr("Group"), [this] { groupSelected(); });
    add(tr("Ungroup"), [this] { ungroupSelected(); });
    add(tr("Rotate 90° clockwise"), [this] { rotateSelected(90); });
    add(tr("Rotate 90° counter-clockwise"), [this] { rotateSelected(-90); });
    add(tr("Flip horizontal"), [this] { flipSelected(true); });
    add(tr("Flip vertical"), [this] { flipSelected(false); });
    add(tr("Copy style"), [this] { copyStyle(); });
    add(tr("Paste style"), [this] { pasteStyle(); });
    add(tr("Lock / unlock"), [this] { toggleLockSelected(); });
    add(tr("Hide / show"), [this] { toggleVisibleSelected(); });
    add(tr("Select same type"), [this] { selectSameType(); });
    add(tr("Zoom to selection"), [this] { zoomToSelection(); });
    menu.addSeparator();
    add(tr("Bring to front"), [this] { arrangeSelected(0); });
    add(tr("Send to back"), [this] { arrangeSelected(1); });
    const QStringList alignTexts = alignModeTexts();
    for (int mode = 0; mode < alignTexts.size(); ++mode) {
        if (mode == 0 || mode == 6)
            menu.addSeparator();
        // The mode is captured by value, since the actions run after the loop has ended. The
        // separators split the list into aligning, 0 to 5, and distributing and sizing, from 6 on.
        add(alignTexts.at(mode), [this, mode] { alignSelected(mode); });
    }
    menu.addSeparator();
    add(tr("Send to AI"), [this] { sendScreenToAi(); })->setEnabled(!fullPath(true).trimmed().isEmpty());
    add(tr("Send selected to AI"), [this] { sendSelectedToAi(); })->setEnabled(!selectedElementPaths().isEmpty());
    menu.exec(canvas->mapToGlobal(pos));
}

void HmiScreenEditor::onOutlineContextMenu(const QPoint &pos)
{
    const AtWork working(&ownCode);
    if (previewOn)
        return;
    // A right click on a row outside the selection selects that row alone; one on a selected row
    // keeps the selection, so a command reaches the whole of it. A click past the last row gives
    // an invalid index and changes nothing.
    if (const QModelIndex row = outline->indexAt(pos); row.isValid() && !outline->selectionModel()->isSelected(row)) {
        // Outline and canvas are both set by hand, because the commands read the canvas selection.
        // The flag marks this time for handlers that test it, as onGeometryCommitted does.
        syncing = true;
        outline->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        canvas->selectIds({outline->rowId(row.row())});
        syncing = false;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("blackmenu"));
    auto add = [&menu](const QString &text, const std::function<void()> &run) {
        return addMenuAction(menu, text, run);
    };
    add(tr("Rename"), [this] { renameSelectedId(); });
    add(tr("Duplicate"), [this] { duplicateSelected(); });
    add(tr("Delete"), [this] { deleteItem(); });
    menu.addSeparator();
    add(tr("Lock / unlock"), [this] { toggleLockSelected(); });
    add(tr("Hide / show"), [this] { toggleVisibleSelected(); });
    add(tr("Select same type"), [this] { selectSameType(); });
    menu.addSeparator();
    add(tr("Send to AI"), [this] { sendScreenToAi(); })->setEnabled(!fullPath(true).trimmed().isEmpty());
    add(tr("Send selected to AI"), [this] { sendSelectedToAi(); })->setEnabled(!selectedElementPaths().isEmpty());
    menu.exec(outline->mapToGlobal(pos));
}
