#pragma once

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>
#include <tavrel/model/HmiScreenWeigher.h>

#include <QVector>

// The tags' file weighed as the save writes it (its bytes, values and containers), keeping each tag's weight
// beside the tag it was taken from: weighed again after an edit, only the tags that differ from the ones at
// their places are written out, so an edit of one tag among 50,000 costs one tag's text.
class TAVREL_MODEL_EXPORT HmiTagsWeigher
{
public:
    using Weight = HmiScreenWeigher::Weight;
    Weight weigh(const QVector<HmiTag> &tags);

private:
    QVector<HmiTag> m_tags;
    QVector<Weight> m_weights;
};

// Whether the two lists hold the same number of tags, each alike to the one at its place (a list shared is).
template <class Alike>
bool hmiTagsAlike(const QVector<HmiTag> &a, const QVector<HmiTag> &b, Alike alike)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!alike(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// Whether the two tags are the same in every member.
TAVREL_MODEL_EXPORT bool hmiSameTag(const HmiTag &a, const HmiTag &b);
// Whether the two lists are the same tags, and whether they give the same connection maps.
TAVREL_MODEL_EXPORT bool hmiSameTags(const QVector<HmiTag> &a, const QVector<HmiTag> &b);
TAVREL_MODEL_EXPORT bool hmiSameConnectionMaps(const QVector<HmiTag> &a, const QVector<HmiTag> &b);
