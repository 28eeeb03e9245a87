#pragma once

#include <tavrel/model/HmiFreshIds.h>
#include <tavrel/model/HmiModel.h>

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QTableWidget;

// A component type that stands for one of the built-in scene drawings.
bool isBuiltinSceneType(const QString &type);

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
