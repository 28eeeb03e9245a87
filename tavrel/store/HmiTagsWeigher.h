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

// Whether the two tags are the same in every member.
TAVREL_MODEL_EXPORT bool hmiSameTag(const HmiTag &a, const HmiTag &b);
// Whether the two lists are the same tags, and whether they give the same connection maps.
TAVREL_MODEL_EXPORT bool hmiSameTags(const QVector<HmiTag> &a, const QVector<HmiTag> &b);
TAVREL_MODEL_EXPORT bool hmiSameConnectionMaps(const QVector<HmiTag> &a, const QVector<HmiTag> &b);
