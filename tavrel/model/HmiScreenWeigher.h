#pragma once

#include "HmiModel.h"

#include <hmi-schema/HmiPackBounds.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

// The props of an element that name a picture or component file of the pack.
TAVREL_MODEL_EXPORT QList<QLatin1String> hmiAssetProps();
// The element as the pack's screen file holds it: a built-in picture named by its path inside the pack.
TAVREL_MODEL_EXPORT HmiElement hmiSavedElement(const HmiElement &element);
// What Hmi::measureJson gives of the element's JSON form at that depth, taken from its members without
// building the form.
TAVREL_MODEL_EXPORT Hmi::JsonMeasure hmiMeasureElement(const HmiElement &element, int depth);

// A screen's file weighed exactly as the save writes it (its bytes, and its values and containers as the
// panel counts them), keeping each element's weight beside the element it was taken from: weighed again
// after an edit, only the elements the edit changed are written out, so the weighing grows with the edit,
// not with the screen.
class TAVREL_MODEL_EXPORT HmiScreenWeigher
{
public:
    struct Weight
    {
        qint64 bytes = 0;
        qint64 values = 0;
        qint64 containers = 0;
    };

    Weight weigh(const HmiDocument &document);
    // Why the panel would not read the screen (too many elements, too large a file); empty when it would.
    QString fault(const HmiDocument &document);

private:
    // An element's weight as the file holds it: on its line at depth 2, its separator aside.
    Weight elementWeight(const HmiElement &element, const Weight *unmoved, const HmiElement *before) const;
    int weighedIndexOf(const HmiElement &element, int at);

    QVector<HmiElement> m_elements;
    QVector<Weight> m_weights;
    // The weighed elements' places by id, made only when an edit moved elements in the list.
    QHash<QString, int> m_indexById;
    bool m_indexed = false;
};
