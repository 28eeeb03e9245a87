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

// A copy of the project's tag shares each text's data with it: most texts compare by where they lie.
bool hmiSameTag(const HmiTag &a, const HmiTag &b)
{
    const auto same = hmiSameCharacters;
    return same(a.id, b.id) && same(a.type, b.type) && same(a.comment, b.comment) && a.min == b.min && a.max == b.max
           && a.hasMin == b.hasMin && a.hasMax == b.hasMax && a.decimals == b.decimals && same(a.unit, b.unit)
           && a.scaleEnabled == b.scaleEnabled && a.rawMin == b.rawMin && a.rawMax == b.rawMax
           && a.cycleMs == b.cycleMs && same(a.rw, b.rw)
           && same(a.qualityVar, b.qualityVar) && a.confirmWrite == b.confirmWrite
           && same(a.connectionId, b.connectionId) && same(a.addrType, b.addrType) && same(a.addrOffset, b.addrOffset)
           && a.addrBit == b.addrBit && same(a.address, b.address) && same(a.kind, b.kind) && same(a.scope, b.scope)
           && a.persist == b.persist && a.scanAlways == b.scanAlways
           && (a.init.isValid() || b.init.isValid() ? a.init == b.init : true) && same(a.scriptAccess, b.scriptAccess)
           && a.timeoutMs == b.timeoutMs && a.minLevel == b.minLevel && same(a.origin, b.origin)
           && same(a.plcVarName, b.plcVarName);
}

bool hmiSameTags(const QVector<HmiTag> &a, const QVector<HmiTag> &b)
{
    return hmiTagsAlike(a, b, hmiSameTag);
}

bool hmiSameConnectionMaps(const QVector<HmiTag> &a, const QVector<HmiTag> &b)
{
    // The members hmiRebuildConnectionMapsFromTags reads: the parts of an address only where it is empty.
    return hmiTagsAlike(a, b, [](const HmiTag &x, const HmiTag &y) {
        const auto same = hmiSameCharacters;
        if (!same(x.id, y.id) || !same(x.connectionId, y.connectionId) || !same(x.kind, y.kind)
            || !same(x.address, y.address) || !same(x.rw, y.rw))
            return false;
        return !x.address.trimmed().isEmpty()
               || (same(x.addrType, y.addrType) && same(x.addrOffset, y.addrOffset) && x.addrBit == y.addrBit);
    });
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
