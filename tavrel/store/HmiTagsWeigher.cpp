#include "HmiTagsWeigher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace {

// A tag's lines in the file are two levels deep.
constexpr int kTagIndent = 8;

HmiTagsWeigher::Weight tagWeight(const HmiTag &tag)
{
    const QByteArray text = QJsonDocument(tag.toJson()).toJson(QJsonDocument::Indented);
    HmiTagsWeigher::Weight weight = hmiWeightOfText(text);
    // Every line indented two levels deeper; its own closing line break is the file's separator.
    weight.bytes += kTagIndent * text.count('\n') - 1;
    return weight;
}

// The file without tags: "tags": [ and its closing bracket on the next line.
HmiTagsWeigher::Weight emptyFileWeight()
{
    static const HmiTagsWeigher::Weight weight = hmiWeightOfText(
        QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("tags"), QJsonArray()}})
            .toJson(QJsonDocument::Indented));
    return weight;
}

} // namespace

bool hmiSameTag(const HmiTag &a, const HmiTag &b)
{
    return a.id == b.id && a.type == b.type && a.comment == b.comment && a.min == b.min && a.max == b.max
           && a.decimals == b.decimals && a.unit == b.unit && a.scaleEnabled == b.scaleEnabled && a.rawMin == b.rawMin
           && a.rawMax == b.rawMax && a.cycleMs == b.cycleMs && a.rw == b.rw && a.qualityVar == b.qualityVar
           && a.confirmWrite == b.confirmWrite && a.connectionId == b.connectionId && a.addrType == b.addrType
           && a.addrOffset == b.addrOffset && a.addrBit == b.addrBit && a.address == b.address && a.kind == b.kind
           && a.scope == b.scope && a.persist == b.persist && a.scanAlways == b.scanAlways && a.init == b.init
           && a.scriptAccess == b.scriptAccess && a.origin == b.origin && a.plcVarName == b.plcVarName;
}

bool hmiSameTags(const QVector<HmiTag> &a, const QVector<HmiTag> &b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!hmiSameTag(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

bool hmiSameConnectionMaps(const QVector<HmiTag> &a, const QVector<HmiTag> &b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    // The members hmiRebuildConnectionMapsFromTags reads: the parts of an address only where it is empty.
    for (int i = 0; i < a.size(); ++i) {
        const HmiTag &x = a.at(i);
        const HmiTag &y = b.at(i);
        if (x.id != y.id || x.connectionId != y.connectionId || x.kind != y.kind || x.address != y.address
            || x.rw != y.rw)
            return false;
        if (x.address.trimmed().isEmpty()
            && (x.addrType != y.addrType || x.addrOffset != y.addrOffset || x.addrBit != y.addrBit))
            return false;
    }
    return true;
}

HmiTagsWeigher::Weight HmiTagsWeigher::weigh(const QVector<HmiTag> &tags)
{
    if (!m_tags.isSharedWith(tags) || m_weights.size() != tags.size()) {
        QVector<Weight> weights;
        weights.reserve(tags.size());
        for (int i = 0; i < tags.size(); ++i) {
            const bool kept = i < m_tags.size() && i < m_weights.size() && hmiSameTag(m_tags.at(i), tags.at(i));
            weights.append(kept ? m_weights.at(i) : tagWeight(tags.at(i)));
        }
        m_tags = tags;
        m_weights = std::move(weights);
    }
    Weight total = emptyFileWeight();
    for (const Weight &weight : qAsConst(m_weights)) {
        total.bytes += weight.bytes;
        total.values += weight.values;
        total.containers += weight.containers;
    }
    // Each tag's lines follow the opening bracket's line: ",\n" after each but the last, "\n" after it.
    if (!tags.isEmpty())
        total.bytes += 2 * qint64(tags.size()) - 1;
    return total;
}
