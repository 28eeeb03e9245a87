/*
 * Cuts the difference between two states of a project down to changed rows, keys and values, and
 * later swaps one side for the other on a project. hmiKeepStepParts fills an HmiStepParts and
 * hmiTurnStepParts applies it in either direction. Both send root files through visitFile, with
 * Keep or Turn as the visitor, so one table decides what is kept and what is turned; screens have
 * their own loops. The files and screens given to a turn must be ones the step was kept for: a
 * part not kept is a default value, and turning would write that default, or remove the screen.
 */
#include "HmiStepParts.h"

#include "HmiPlaceShift.h"
#include "HmiTagsWeigher.h"

#include <tavrel/script/HmiScriptFiles.h>

namespace {

// These overloads serve row types that do not go through a toJson() member. They have to stand
// before sameRow, whose template looks them up where it is defined. A field left out here is
// invisible to the comparison: rows differing only in it count as alike, and the step keeps no run
// for them.
QJsonObject rowJson(const HmiScreenRef &row)
{
    return {{QStringLiteral("id"), row.screenId}, {QStringLiteral("file"), row.file}};
}
QJsonObject rowJson(const HmiNavItem &row)
{
    return {{QStringLiteral("label"), row.label}, {QStringLiteral("screenId"), row.screenId}};
}
QJsonObject rowJson(const Hmi::TaskDef &row)
{
    return Hmi::taskToJson(row);
}
QJsonObject rowJson(const Hmi::ScriptLibDef &row)
{
    return Hmi::scriptLibToJson(row);
}
// The fallback for the other row types; for an exact match the plain overloads above win over this
// template.
template <class T>
QJsonObject rowJson(const T &row)
{
    return row.toJson();
}

// Rows alike are written alike; a row kept for one alike stands for it exactly in what the pack writes.
template <class T>
bool sameRow(const T &a, const T &b)
{
    return rowJson(a) == rowJson(b);
}
bool sameRow(const HmiElement &a, const HmiElement &b)
{
    return hmiWrittenAlike(a, b);
}
// Every member: the connections' maps are written from the tags too.
bool sameRow(const HmiTag &a, const HmiTag &b)
{
    return hmiSameTag(a, b);
}
// The secret being entered is no part of the row's JSON.
bool sameRow(const HmiUser &a, const HmiUser &b)
{
    return a.pin == b.pin && a.toJson() == b.toJson();
}

// The runs of rows in which from and to differ, their rows kept in keptFrom and keptTo: past the rows alike at
// both ends, rows changed in place one run per stretch of changed rows, else one run of what lies between.
template <class T>
void keepRuns(const QVector<T> &from, const QVector<T> &to, QVector<T> *keptFrom, QVector<T> *keptTo,
              HmiRowsChange *change)
{
    *keptFrom = QVector<T>();
    *keptTo = QVector<T>();
    *change = {from.size(), to.size(), {}};
    QVector<HmiRowsRun> *runs = &change->runs;
    // Two lists on the same buffer cannot differ, so an untouched list costs no row comparison.
    // The change then holds both sizes but no runs.
    if (from.isSharedWith(to))
        return;
    const int common = qMin(from.size(), to.size());
    int head = 0;
    while (head < common && sameRow(from.at(head), to.at(head)))
        ++head;
    // The tail may not reach back into the head, or a row would be counted twice. From [A, A] to
    // [A], head is 1 and leaves no room for a tail, so the run is one row removed at 1.
    int tail = 0;
    while (tail < common - head && sameRow(from.at(from.size() - 1 - tail), to.at(to.size() - 1 - tail)))
        ++tail;
    const int fromEnd = from.size() - tail;
    const int toEnd = to.size() - tail;
    // Unequal lengths mean rows were added or removed, so rows no longer pair up by index and one
    // run takes the whole middle. From [A, B, C] to [A, X, B, C], head is 1 and tail 2: the run is
    // {1, 0, 1}, keptFrom is empty and keptTo is [X].
    if (fromEnd - head != toEnd - head) {
        runs->append({head, fromEnd - head, toEnd - head});
        *keptFrom = from.mid(head, fromEnd - head);
        *keptTo = to.mid(head, toEnd - head);
        return;
    }
    // Here the lengths are equal and row i of one side answers to row i of the other. From [A, B,
    // C, D] to [A, X, C, Y] the runs are {1, 1, 1} and {3, 1, 1}, with [B, D] and [X, Y] kept one
    // after the other; turnRuns finds each run's rows again by adding up the run lengths.
    for (int i = head; i < fromEnd;) {
        if (sameRow(from.at(i), to.at(i))) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < fromEnd && !sameRow(from.at(end), to.at(end)))
            ++end;
        runs->append({i, end - i, end - i});
        // Every row changed: the lists are kept whole, shared with the project's and the next step's.
        if (i == 0 && end == from.size()) {
            *keptFrom = from;
            *keptTo = to;
            return;
        }
        for (int row = i; row < end; ++row) {
            keptFrom->append(from.at(row));
            keptTo->append(to.at(row));
        }
        i = end;
    }
}

// Puts the side's rows of each run in place of the other side's; false, changing nothing, where the list does not
// stand as the other side: another length, or other rows where a run lies.
template <class T>
bool turnRuns(QVector<T> *current, const QVector<T> &keptFrom, const QVector<T> &keptTo, const HmiRowsChange &change,
              bool back)
{
    const QVector<HmiRowsRun> &runs = change.runs;
    // Has to come before the length test: a list the step did not change has no entry, and the
    // default change that stands in for it has lengths of 0, which a filled list would fail.
    if (runs.isEmpty())
        return true;
    if (current->size() != (back ? change.after : change.before))
        return false;
    const QVector<T> &put = back ? keptFrom : keptTo;
    // Each run's place on the side the list holds now, and where its rows begin among the kept ones.
    QVector<int> places;
    QVector<int> starts;
    int shift = 0;
    int start = 0;
    for (const HmiRowsRun &run : runs) {
        // run.at counts rows of the side before. When going back the list holds the side after,
        // where a run lies further on by what the earlier runs added or removed.
        places.append(back ? run.at + shift : run.at);
        starts.append(start);
        shift += run.after - run.before;
        start += back ? run.before : run.after;
    }
    // start is now the number of rows the runs ask for on the side to be put in; with fewer kept,
    // the copying below would read past the end.
    if (start > put.size())
        return false;
    // The rows the list holds at each run are the other side's kept ones: else the list is not as the step left it.
    const QVector<T> &held = back ? keptTo : keptFrom;
    int heldAt = 0;
    for (int i = 0; i < runs.size(); ++i) {
        const int rows = back ? runs.at(i).after : runs.at(i).before;
        if (places.at(i) + rows > current->size() || heldAt + rows > held.size())
            return false;
        // Only rows inside the runs are compared. Rows between them are carried over as the list
        // holds them, with just the total length checked.
        for (int row = 0; row < rows; ++row) {
            if (!sameRow(current->at(places.at(i) + row), held.at(heldAt + row)))
                return false;
        }
        heldAt += rows;
    }
    QVector<T> turned;
    // shift has ended as the growth from before to after, so going back takes it off the length
    // instead of adding it.
    turned.reserve(current->size() + shift * (back ? -1 : 1));
    int next = 0;
    // Copies the rows up to the run, puts in the kept ones, then steps over those they replace.
    // Turning [A, X, B, C] back over {1, 0, 1} copies A, puts in nothing, steps over X, and the
    // last loop copies B and C.
    for (int i = 0; i < runs.size(); ++i) {
        for (; next < places.at(i); ++next)
            turned.append(current->at(next));
        const int rows = back ? runs.at(i).before : runs.at(i).after;
        for (int row = 0; row < rows; ++row)
            turned.append(put.at(starts.at(i) + row));
        next += back ? runs.at(i).after : runs.at(i).before;
    }
    for (; next < current->size(); ++next)
        turned.append(current->at(next));
    *current = turned;
    return true;
}

// A key whose value changed lands in both kept sets, a removed one only in keptFrom, an added one
// only in keptTo. contains() is asked first because value() of a missing key gives a default,
// which a stored value might equal.
template <class K>
void keepKeys(const K &from, const K &to, K *keptFrom, K *keptTo)
{
    *keptFrom = K();
    *keptTo = K();
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (!to.contains(it.key()) || to.value(it.key()) != it.value())
            keptFrom->insert(it.key(), it.value());
    }
    for (auto it = to.begin(); it != to.end(); ++it) {
        if (!from.contains(it.key()) || from.value(it.key()) != it.value())
            keptTo->insert(it.key(), it.value());
    }
}

// The keys the other side changed go, then the side's own come back.
template <class K>
void turnKeys(K *current, const K &keptFrom, const K &keptTo, bool back)
{
    // Removal goes first because a changed key is in both sets and would otherwise be lost right
    // after its return. For {a: 1, b: 2} turned into {a: 5, c: 3}, going back removes a and c,
    // then inserts a: 1 and b: 2. Other keys stay as they are, and unlike turnRuns nothing checks
    // the present values.
    for (auto it = (back ? keptTo : keptFrom).begin(); it != (back ? keptTo : keptFrom).end(); ++it)
        current->remove(it.key());
    for (auto it = (back ? keptFrom : keptTo).begin(); it != (back ? keptFrom : keptTo).end(); ++it)
        current->insert(it.key(), it.value());
}

// A list shared with one counted already holds no memory of its own.
template <class T>
qint64 listBytes(const QVector<T> &rows, QSet<const void *> *counted)
{
    // The buffer's address identifies a list, so copies sharing one buffer count once. Capacity is
    // weighed rather than size, as reserved room takes memory too.
    if (rows.capacity() == 0 || counted->contains(rows.constData()))
        return 0;
    counted->insert(rows.constData());
    return qint64(rows.capacity()) * qint64(sizeof(T));
}

// The three things done with each part of a step, over the parts of one root file: keep it, turn it, weigh it.
struct Keep
{
    const HmiProjectContent &from;
    const HmiProjectContent &to;
    HmiStepParts &parts;

    template <class T>
    void rows(QVector<T> HmiProjectContent::*list, const QString &name)
    {
        // Indexing by name creates the entry even when no run comes out of it; hmiKeepStepParts
        // drops such entries at the end.
        keepRuns(from.*list, to.*list, &(parts.before.*list), &(parts.after.*list), &parts.lists[name]);
    }
    // A value holding a list: the value whole but for the list, whose runs are kept.
    template <class S, class T>
    void around(S HmiProjectContent::*whole, QVector<T> S::*list, const QString &name)
    {
        // The whole value is copied first and keepRuns then replaces its list with the runs' rows.
        // The other way round the copy would bring the full list back.
        parts.before.*whole = from.*whole;
        parts.after.*whole = to.*whole;
        keepRuns(from.*whole.*list, to.*whole.*list, &(parts.before.*whole.*list), &(parts.after.*whole.*list),
                 &parts.lists[name]);
    }
    template <class S, class K>
    void aroundKeys(S HmiProjectContent::*whole, K S::*keyed)
    {
        parts.before.*whole = from.*whole;
        parts.after.*whole = to.*whole;
        keepKeys(from.*whole.*keyed, to.*whole.*keyed, &(parts.before.*whole.*keyed), &(parts.after.*whole.*keyed));
    }
    template <class K>
    void keys(K HmiProjectContent::*keyed)
    {
        keepKeys(from.*keyed, to.*keyed, &(parts.before.*keyed), &(parts.after.*keyed));
    }
    template <class V>
    void value(V HmiProjectContent::*value)
    {
        parts.before.*value = from.*value;
        parts.after.*value = to.*value;
    }
};

// Applies the kept parts to current, which hmiTurnStepParts makes a working copy. Once a list does
// not fit, fits stays false and later lists are skipped; values and keys are still written, which
// does no harm because the copy is then dropped.
struct Turn
{
    HmiProjectContent &current;
    const HmiStepParts &parts;
    bool back;
    bool fits = true;

    // The side being turned to: before when going back, after otherwise.
    const HmiProjectContent &side() const { return back ? parts.before : parts.after; }
    template <class T>
    void rows(QVector<T> HmiProjectContent::*list, const QString &name)
    {
        fits = fits && turnRuns(&(current.*list), parts.before.*list, parts.after.*list, parts.lists.value(name), back);
    }
    template <class S, class T>
    void around(S HmiProjectContent::*whole, QVector<T> S::*list, const QString &name)
    {
        // The list is taken out before the whole value is overwritten and put back afterwards. The
        // kept value's own list holds only the runs' rows, so without this the rows outside the
        // runs would vanish.
        QVector<T> rows = current.*whole.*list;
        fits = fits && turnRuns(&rows, parts.before.*whole.*list, parts.after.*whole.*list, parts.lists.value(name), back);
        current.*whole = side().*whole;
        current.*whole.*list = rows;
    }
    template <class S, class K>
    void aroundKeys(S HmiProjectContent::*whole, K S::*keyed)
    {
        // The keyed part is saved over the assignment for the same reason as the list in around:
        // the kept value holds only the keys that differ.
        K kept = current.*whole.*keyed;
        turnKeys(&kept, parts.before.*whole.*keyed, parts.after.*whole.*keyed, back);
        current.*whole = side().*whole;
        current.*whole.*keyed = kept;
    }
    template <class K>
    void keys(K HmiProjectContent::*keyed)
    {
        turnKeys(&(current.*keyed), parts.before.*keyed, parts.after.*keyed, back);
    }
    template <class V>
    void value(V HmiProjectContent::*value)
    {
        current.*value = side().*value;
    }
};

// The parts of each root file of the pack, as HmiProjectEdit's accessors mark them.
template <class Visit>
void visitFile(const QString &file, Visit &visit)
{
    using C = HmiProjectContent;
    // The file name is also the key under which the list's runs are kept, so both visitors must
    // see the same one. A name not listed here keeps and turns nothing.
    if (file == QLatin1String("index.json"))
        visit.around(&C::index, &HmiIndex::screens, file);
    else if (file == QLatin1String("resources"))
        visit.keys(&C::assets);
    else if (file == QLatin1String("alarms.json"))
        visit.rows(&C::alarms, file);
    else if (file == QLatin1String("recipes.json")) {
        visit.rows(&C::recipes, file);
        visit.value(&C::currentRecipeId);
    } else if (file == QLatin1String("trends.json"))
        visit.rows(&C::trends, file);
    else if (file == QLatin1String("nav.json"))
        visit.around(&C::nav, &HmiNav::items, file);
    else if (file == QLatin1String("users.json")) {
        visit.rows(&C::users, file);
        visit.value(&C::userSettings);
    } else if (file == QLatin1String("runtime.json")) {
        // The user settings belong to this file and to users.json. A step over both visits them
        // twice, which is harmless as the second visit writes the same value.
        visit.value(&C::runtime);
        visit.value(&C::userSettings);
    } else if (file == QLatin1String("tags.json"))
        visit.rows(&C::tags, file);
    else if (file == QLatin1String("tasks.json"))
        visit.rows(&C::tasks, file);
    else if (file == QLatin1String("scripts.json"))
        visit.rows(&C::scripts, file);
    else if (file == QLatin1String("connections.json"))
        visit.rows(&C::connections, file);
    else if (file == QLatin1String("services.json"))
        visit.keys(&C::services);
    else if (file == QLatin1String("locales.json"))
        visit.aroundKeys(&C::locales, &HmiLocales::strings);
    else if (file == QLatin1String("alarm-history.json"))
        visit.rows(&C::alarmHistory, file);
}

// The prefix keeps a screen's two lists apart from each other and from the root files, as all of
// them share the one hash in HmiStepParts::lists.
QString elementsRuns(const QString &screenId)
{
    return QStringLiteral("elements/") + screenId;
}

QString scriptsRuns(const QString &screenId)
{
    return QStringLiteral("scripts/") + screenId;
}

} // namespace

HmiStepParts hmiKeepStepParts(const HmiProjectContent &before, const HmiProjectContent &after,
                              const QStringList &files, const QStringList &screens, const HmiStepParts *previous)
{
    HmiStepParts parts;
    Keep keep{before, after, parts};
    for (const QString &file : files)
        visitFile(file, keep);
    // A screen on one side only is kept whole; one on both as its own fields and the runs of its lists.
    for (const QString &screenId : screens) {
        const auto from = before.documents.constFind(screenId);
        const auto to = after.documents.constFind(screenId);
        const bool both = from != before.documents.constEnd() && to != after.documents.constEnd();
        // The document goes in whole at first. That is final for a screen on one side only, while
        // for one on both sides the lists are cut down below.
        if (from != before.documents.constEnd())
            parts.before.documents.insert(screenId, *from);
        if (to != after.documents.constEnd())
            parts.after.documents.insert(screenId, *to);
        if (!both)
            continue;
        HmiDocument &keptFrom = parts.before.documents[screenId];
        HmiDocument &keptTo = parts.after.documents[screenId];
        const QString elements = elementsRuns(screenId);
        HmiRowsChange &elementsChange = parts.lists[elements];
        keepRuns(from->elements, to->elements, &keptFrom.elements, &keptTo.elements, &elementsChange);
        // Without a previous step the end iterator of parts only gives the expression a value of
        // the right type. previousMoved guards it, so it is neither compared with the previous
        // step's hash nor dereferenced.
        const auto previousShift = previous ? previous->shifts.constFind(screenId) : parts.shifts.constEnd();
        const bool previousMoved = previous && previousShift != previous->shifts.constEnd();
        const auto previousChange = previous ? previous->lists.constFind(elements) : parts.lists.constEnd();
        HmiPlaceShift shift;
        // When the shift is accepted it stands for the rows of both sides, so these are dropped;
        // the runs stay in elementsChange, since turning the shift needs them. Otherwise the rows
        // from keepRuns remain.
        if (hmiKeepPlaceShift(keptFrom.elements, keptTo.elements, elementsChange,
                              previousMoved ? &*previousShift : nullptr,
                              previousMoved && previousChange != previous->lists.constEnd() ? &*previousChange : nullptr,
                              &shift)) {
            parts.shifts.insert(screenId, shift);
            keptFrom.elements = QVector<HmiElement>();
            keptTo.elements = QVector<HmiElement>();
        }
        keepRuns(from->scripts, to->scripts, &keptFrom.scripts, &keptTo.scripts, &parts.lists[scriptsRuns(screenId)]);
    }
    // An entry without runs says the same as no entry, as turnRuns gets a default change for a
    // missing name.
    for (auto it = parts.lists.begin(); it != parts.lists.end();)
        it = it->runs.isEmpty() ? parts.lists.erase(it) : std::next(it);
    return parts;
}

bool hmiTurnStepParts(HmiProjectContent *current, const HmiStepParts &parts, const QStringList &files,
                      const QStringList &screens, bool back)
{
    // All the work is done on a copy that replaces the project only at the very end, so any return
    // of false leaves the project as it was.
    HmiProjectContent turned = *current;
    Turn turn{turned, parts, back};
    for (const QString &file : files)
        visitFile(file, turn);
    const HmiProjectContent &into = back ? parts.before : parts.after;
    const HmiProjectContent &out = back ? parts.after : parts.before;
    for (const QString &screenId : screens) {
        const auto document = into.documents.constFind(screenId);
        // The side turned to has no such screen: the step added it and is being undone, or deleted
        // it and is being redone.
        if (document == into.documents.constEnd()) {
            turned.documents.remove(screenId);
            continue;
        }
        const auto left = out.documents.constFind(screenId);
        // The screen is only on the side turned to, where it was kept whole, so it goes in without
        // any runs.
        if (left == out.documents.constEnd()) {
            turned.documents.insert(screenId, *document);
            continue;
        }
        // With the screen on both sides, the lists kept are mere runs and need the project's own
        // document to be put into.
        const auto held = turned.documents.constFind(screenId);
        if (held == turned.documents.constEnd())
            return false;
        // keptFrom is the side before in either direction, as turnRuns expects; only back tells it
        // which of the two to put in.
        const HmiDocument &keptFrom = back ? *document : *left;
        const HmiDocument &keptTo = back ? *left : *document;
        QVector<HmiElement> elements = held->elements;
        QVector<HmiScript> scripts = held->scripts;
        const HmiRowsChange elementsChange = parts.lists.value(elementsRuns(screenId));
        const auto shift = parts.shifts.constFind(screenId);
        turn.fits = turn.fits
                    && (shift != parts.shifts.constEnd()
                            ? hmiTurnPlaceShift(&elements, *shift, elementsChange, back)
                            : turnRuns(&elements, keptFrom.elements, keptTo.elements, elementsChange, back))
                    && turnRuns(&scripts, keptFrom.scripts, keptTo.scripts, parts.lists.value(scriptsRuns(screenId)), back);
        // Plain fields come whole from the side turned to, but its lists hold at most the runs'
        // rows, so the turned lists are set over them. They were copied from held beforehand,
        // because this non-const access may detach the hash and leave held invalid.
        HmiDocument &written = turned.documents[screenId];
        written = *document;
        written.elements = elements;
        written.scripts = scripts;
    }
    if (!turn.fits)
        return false;
    *current = std::move(turned);
    return true;
}

// An estimate, not an exact measure. counted must not be null; passing the same set over several
// steps makes a list they share count only for the first.
qint64 hmiStepPartsBytes(const HmiStepParts &parts, QSet<const void *> *counted)
{
    qint64 bytes = 0;
    for (const HmiProjectContent *side : {&parts.before, &parts.after}) {
        const HmiProjectContent &c = *side;
        bytes += listBytes(c.index.screens, counted) + listBytes(c.alarms, counted) + listBytes(c.recipes, counted)
                 + listBytes(c.trends, counted) + listBytes(c.nav.items, counted) + listBytes(c.users, counted)
                 + listBytes(c.tags, counted) + listBytes(c.tasks, counted) + listBytes(c.scripts, counted)
                 + listBytes(c.connections, counted) + listBytes(c.alarmHistory, counted);
        // Counts the key at two bytes per UTF-16 unit plus a flat amount, so a key of 10
        // characters adds 52. The size of the picture itself is not added.
        for (auto it = c.assets.cbegin(); it != c.assets.cend(); ++it)
            bytes += it.key().size() * 2 + 32;
        bytes += qint64(c.locales.strings.size()) * 64;
        for (const HmiDocument &document : c.documents)
            bytes += listBytes(document.elements, counted) + listBytes(document.scripts, counted);
    }
    // Steps in a row of moves share one anchor, so its rows are added only for the first step that
    // is weighed.
    for (const HmiPlaceShift &shift : parts.shifts)
        bytes += listBytes(shift.anchor, counted);
    return bytes;
}
