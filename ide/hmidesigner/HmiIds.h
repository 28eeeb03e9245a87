#pragma once

#include <tavrel/model/HmiModel.h>

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QTableWidget;

// The id rule of every HMI project item: not empty, and made only of
// letters, digits (Unicode counts) and '_'. Nothing is trimmed.
bool isValidHmiId(const QString &id);

// A component type that stands for one of the built-in scene drawings.
bool isBuiltinSceneType(const QString &type);

// A fresh id for a new item: the base when it is a valid id, else the
// kind's prefix; then the first of stem, stem_2, stem_3, ... not in use.
QString hmiFreshId(const QString &base, const QString &prefix, const std::function<bool(const QString &)> &inUse);

// A fresh screen id: the base when the panel takes it, else "Screen"; then the
// first of stem, stem_2, stem_3, ... not in use, the stem cut at a character
// so that the number fits the id's byte bound.
QString hmiFreshScreenId(const QString &base, const std::function<bool(const QString &)> &inUse);

// The text of column 0 of the table's current row; empty without one.
QString selectedRowId(const QTableWidget *table);

// The places in a screen's elements of the elements of those ids (the document's id index): for each id in
// turn the first element of it in any case; an id no element has is left out. The last answer is kept with
// the ids it was asked for and the element ids it was read from: asked again for those ids of elements whose
// ids are as they were (an arrow key on a large selection, a restyle), it is given without indexing again.
class HmiElementPlaces
{
public:
    QVector<int> of(const HmiDocument &document, const QStringList &ids);

private:
    bool keptAnswers(const QVector<HmiElement> &elements, const QStringList &ids) const;

    QStringList m_ids;
    QVector<QString> m_elementIds;
    QVector<int> m_places;
};
