#include "ElementViewCache.h"

namespace Hmi {

void ElementViewCache::noteTagsChanged(const QStringList &ids)
{
    if (m_layers.isEmpty())
        return;
    ++m_stamp;
    for (const QString &id : ids)
        m_tagStamps.insert(id, m_stamp);
}

void ElementViewCache::clear()
{
    m_layers.clear();
    m_tagStamps.clear();
}

ElementViewCache::Layer &ElementViewCache::layer(const QString &key, int elementCount)
{
    auto it = m_layers.find(key);
    if (it == m_layers.end()) {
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
    if (entry.listed && index < layer.views.size())
        layer.views[index] = QVariant();
    entry.listed = false;
}

bool ElementViewCache::fresh(const Entry &entry) const
{
    if (!entry.reusable)
        return false;
    for (const QString &tag : entry.tags) {
        if (m_tagStamps.value(tag) > entry.stamp)
            return false;
    }
    return true;
}

} // namespace Hmi
