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

// What an edit changed of a screen's elements: the list it started from (shared, not copied) and the places of
// the elements it changed or added, ascending; every other element is written out as the one at its place in
// `from`. The edit took no element away: its list is at least as long as `from`, the added ones at its end.
struct HmiElementsChange
{
    QVector<HmiElement> from;
    QVector<int> changed;
};

// A change beside the list it led to: it tells of a screen only while the screen still holds that list (one
// written again since by another road is told of by nothing).
struct HmiToldChange
{
    HmiElementsChange change;
    QVector<HmiElement> to;
    bool tellsOf(const QVector<HmiElement> &elements) const { return to.isSharedWith(elements); }
};

// A screen's file weighed exactly as the save writes it (its bytes, and its values and containers as the
// panel counts them), keeping each element's weight beside the element it was taken from: weighed again
// after an edit, only the elements the edit changed are written out, so the weighing grows with the edit,
// not with the screen. A list of elements some weigher of the process weighed lately is not weighed again.
class TAVREL_MODEL_EXPORT HmiScreenWeigher
{
public:
    struct Weight
    {
        qint64 bytes = 0;
        qint64 values = 0;
        qint64 containers = 0;
    };

    // With a change whose `from` is the list weighed last, only the elements it names are weighed again.
    Weight weigh(const HmiDocument &document, const HmiElementsChange *change = nullptr);
    // Why the panel would not read the screen (too many elements, too large a file); empty when it would.
    QString fault(const HmiDocument &document, const HmiElementsChange *change = nullptr);

private:
    // An element's weight as the file holds it: on its line at depth 2, its separator aside.
    static Weight elementWeight(const HmiElement &element);
    // The weight of the element it was made from (before) turned into its own, when it differs from that only in
    // its place and in values of its props that hold no other (a rotation's angle, a colour); false else.
    static bool reweigh(const HmiElement &element, const HmiElement &before, Weight *weight);
    int weighedIndexOf(const HmiElement &element, int at);
    // The changed elements weighed again over the weights kept of `change.from`; false when the change does
    // not start from the list weighed last.
    bool weighChange(const HmiDocument &document, const HmiElementsChange &change);
    // Every element weighed again, those the list weighed last holds alike (or moved) at no cost.
    void weighWhole(const HmiDocument &document);
    // One of the process's last weighings taken over when it weighed these very elements; false else.
    bool takeLastWeighing(const QVector<HmiElement> &elements);
    void keepAsLastWeighing() const;

    QVector<HmiElement> m_elements;
    QVector<Weight> m_weights;
    // The sum of m_weights.
    Weight m_elementsWeight;
    // The weighed elements' places by id, made only when an edit moved elements in the list.
    QHash<QString, int> m_indexById;
    bool m_indexed = false;
};

// A pack file's text weighed: its bytes, and its values and containers as the panel counts them.
TAVREL_MODEL_EXPORT HmiScreenWeigher::Weight hmiWeightOfText(const QByteArray &text);
