/*
 * Answers with the kept index while every id still shares its string data with the copy held here,
 * and otherwise renews index and copies together.
 */
#include "HmiElementIndex.h"

const QHash<QString, int> &HmiElementIndex::of(const HmiDocument &document)
{
    const QVector<HmiElement> &elements = document.elements;
    bool same = m_ids.size() == elements.size();
    for (int i = 0; same && i < elements.size(); ++i)
        same = m_ids.at(i).isSharedWith(elements.at(i).id);
    if (!same) {
        m_index = document.idIndex();
        m_ids.resize(elements.size());
        for (int i = 0; i < elements.size(); ++i)
            m_ids[i] = elements.at(i).id;
    }
    return m_index;
}
