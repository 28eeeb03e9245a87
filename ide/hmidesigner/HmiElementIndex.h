#pragma once

#include <tavrel/model/HmiModel.h>

#include <QHash>
#include <QString>
#include <QVector>

// A screen's index of element ids (HmiDocument::idIndex), kept between edits: made anew only when an element
// no longer holds the very text of the id it was made from (an id changed, or elements added, taken or
// reordered), so that edits of many elements in turn do not index the whole screen each time.
class HmiElementIndex
{
public:
    const QHash<QString, int> &of(const HmiDocument &document);

private:
    // The id texts the index was made from, held so that a changed id is another text.
    QVector<QString> m_ids;
    QHash<QString, int> m_index;
};
