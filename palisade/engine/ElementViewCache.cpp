/*
 * Tells which cached element views of a layer are still good after tags have changed. Each noted
 * change takes a new stamp, kept per tag and in a bounded log, and an entry is stale once one of
 * its tags has a later stamp than its own. `candidates` follows the log through an index from tags
 * to entries, `checked` records that the look was done, and `syncTexts` gives changed web forms a
 * new revision. Drawing the views is left to the caller.
 */
#include "ElementViewCache.h"

#include <algorithm>

namespace Hmi {

void ElementViewCache::noteTagsChanged(const QStringList &ids)
{
    // Without layers no view can go stale, so the change needs no stamp.
    if (m_layers.isEmpty())
        return;
    ++m_stamp;
    for (const QString &id : ids)
        m_tagStamps.insert(id, m_stamp);
    m_log.append(Logged{m_stamp, ids});
    m_loggedIds += ids.size();
    // The floor is the stamp of the last change dropped. With a floor of 5, a layer checked at 5
    // still finds everything from 6 on, while one checked at 4 would miss a change, and
    // `candidates` refuses it.
    while (m_log.size() > kMaxLogged || m_loggedIds > kMaxLoggedIds) {
        m_logFloor = m_log.first().stamp;
        m_loggedIds -= m_log.first().ids.size();
        m_log.removeFirst();
    }
}

void ElementViewCache::clear()
{
    m_layers.clear();
    m_tagStamps.clear();
    m_log.clear();
    m_loggedIds = 0;
    // The stamp itself goes on rising, so stamps from before and after a clear stay in order.
    m_logFloor = m_stamp;
}

ElementViewCache::Layer &ElementViewCache::layer(const QString &key, int elementCount)
{
    auto it = m_layers.find(key);
    if (it == m_layers.end()) {
        // A seventeenth layer empties the whole cache, so a reference to another layer must not be
        // kept across this call.
        if (m_layers.size() >= kMaxLayers)
            clear();
        it = m_layers.insert(key, Layer());
    }
    if (it->entries.size() != elementCount) {
        it->entries.clear();
        it->entries.resize(elementCount);
        it->tags.clear();
        it->tagsKnown = false;
        it->ids.clear();
        it->views.clear();
        it->unlisted.clear();
        it->byTag.clear();
        it->volatileEntries.clear();
        it->indexKnown = false;
        it->checked = false;
        it->texts.clear();
    }
    return *it;
}

ElementViewCache::Layer *ElementViewCache::findLayer(const QString &key, int elementCount)
{
    const auto it = m_layers.find(key);
    return it == m_layers.end() || it->entries.size() != elementCount ? nullptr : &*it;
}

void ElementViewCache::unlist(Layer &layer, int index)
{
    Entry &entry = layer.entries[index];
    // The flag keeps a second call from listing the index twice.
    if (entry.listed && index < layer.views.size()) {
        layer.views[index] = QVariant();
        layer.unlisted.append(index);
    }
    entry.listed = false;
}

bool ElementViewCache::candidates(Layer &layer, QVector<int> *entries) const
{
    entries->clear();
    const int count = layer.entries.size();
    if (!layer.checked || !layer.indexKnown || layer.checkedStamp < m_logFloor || layer.views.size() != count)
        return false;
    // An entry counts as added when its mark equals this round's number, which saves clearing the
    // marks on each call. They are reset only when the count changes or the number wraps round to
    // 0.
    if (layer.marks.size() != count || ++layer.mark == 0) {
        layer.marks.fill(0, count);
        layer.mark = 1;
    }
    const auto add = [&](int i) {
        if (layer.marks.at(i) != layer.mark) {
            layer.marks[i] = layer.mark;
            entries->append(i);
        }
    };
    for (int i : qAsConst(layer.volatileEntries))
        add(i);
    for (int i : qAsConst(layer.unlisted))
        add(i);
    // Stamps ascend in the log, so walking from the newest can stop at the first one the layer has
    // already seen.
    for (auto logged = m_log.crbegin(); logged != m_log.crend() && logged->stamp > layer.checkedStamp; ++logged) {
        for (const QString &id : logged->ids) {
            const auto readers = layer.byTag.constFind(id);
            if (readers == layer.byTag.constEnd())
                continue;
            for (int i : *readers)
                add(i);
            // Past half the layer a look at every entry costs less.
            if (entries->size() > count / 2)
                return false;
        }
    }
    std::sort(entries->begin(), entries->end());
    return true;
}

void ElementViewCache::checked(Layer &layer) const
{
    // The index is not rebuilt while it is known, so whoever changes an entry's tags or `reusable`
    // has to clear `indexKnown`.
    if (!layer.indexKnown) {
        layer.byTag.clear();
        layer.volatileEntries.clear();
        for (int i = 0; i < layer.entries.size(); ++i) {
            const Entry &entry = layer.entries.at(i);
            if (!entry.reusable)
                layer.volatileEntries.append(i);
            for (const QString &tag : entry.tags)
                layer.byTag[tag].append(i);
        }
        layer.indexKnown = true;
    }
    layer.checked = true;
    layer.checkedStamp = m_stamp;
}

bool ElementViewCache::fresh(const Entry &entry) const
{
    if (!entry.reusable)
        return false;
    for (const QString &tag : entry.tags) {
        // A tag without a stamp gives 0 and never makes an entry stale. For an entry stamped 7, a
        // change at 7 counts as seen and one at 8 does not.
        if (m_tagStamps.value(tag) > entry.stamp)
            return false;
    }
    return true;
}

void ElementViewCache::syncTexts(Layer &layer, const QVector<int> &relisted)
{
    const int count = layer.entries.size();
    // A new serial tells a display that its positions no longer apply and that it has to take the
    // whole list.
    if (layer.texts.size() != count) {
        layer.texts.clear();
        layer.texts.reserve(count);
        for (const Entry &entry : qAsConst(layer.entries))
            layer.texts.append(entry.text);
        layer.textsSerial = ++m_textsSerial;
        layer.textsRevision = 0;
        layer.textsChanged.clear();
        return;
    }
    QVector<int> changed;
    for (int i : relisted) {
        const ElementText &now = layer.entries.at(i).text;
        const ElementText &kept = layer.texts.at(i);
        if (kept.layerAt == now.layerAt && kept.json.isSharedWith(now.json))
            continue;
        // Equal bytes in another buffer are taken over but not reported, so the next comparison
        // ends at the cheap sharing test.
        const bool same = kept.layerAt == now.layerAt && kept.json == now.json;
        layer.texts[i] = now;
        if (!same)
            changed.append(i);
    }
    if (!changed.isEmpty()) {
        ++layer.textsRevision;
        layer.textsChanged = changed;
    }
}

} // namespace Hmi
