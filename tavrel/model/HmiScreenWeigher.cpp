#include "HmiScreenWeigher.h"

#include <hmi-schema/HmiPackBounds.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

constexpr int kUncounted = std::numeric_limits<int>::max();
// Each line of an element lies 8 spaces deeper in the file than in a file of its own.
constexpr qint64 kElementIndent = 8;

HmiScreenWeigher::Weight weightOfText(const QByteArray &text)
{
    const Hmi::JsonTokenCounts counts = Hmi::jsonTokenCounts(text, kUncounted, kUncounted);
    return {qint64(text.size()), counts.values, counts.containers};
}

// The bytes of a whole number as the file writes it: its sign and decimal digits.
qint64 numberBytes(int number)
{
    qint64 bytes = number < 0 ? 2 : 1;
    for (qint64 rest = qAbs(qint64(number)); rest >= 10; rest /= 10)
        ++bytes;
    return bytes;
}

} // namespace

QList<QLatin1String> hmiAssetProps()
{
    return {QLatin1String("src"), QLatin1String("imageOn"), QLatin1String("imageOff"), QLatin1String("resource")};
}

HmiElement hmiSavedElement(const HmiElement &element)
{
    HmiElement saved = element;
    const QLatin1String builtinPrefix(":/hmi/");
    for (const QLatin1String &key : hmiAssetProps()) {
        const QString trimmed = element.propString(key).trimmed();
        if (element.props.value(key).isString() && trimmed.startsWith(builtinPrefix))
            saved.props.insert(key, trimmed.mid(builtinPrefix.size()));
    }
    return saved;
}

HmiScreenWeigher::Weight HmiScreenWeigher::elementWeight(const HmiElement &element, const Weight *unmoved,
                                                         const HmiElement *before) const
{
    if (unmoved) {
        // The same but its place: only the place's numbers are written anew.
        Weight weight = *unmoved;
        weight.bytes += numberBytes(element.x) + numberBytes(element.y) - numberBytes(before->x)
                        - numberBytes(before->y);
        return weight;
    }
    // Written in a file of its own: every line but the first is indented deeper in the screen's file, and
    // the own file's closing line break is not the screen's.
    const QByteArray text = QJsonDocument(hmiSavedElement(element).toJson()).toJson(QJsonDocument::Indented);
    Weight weight = weightOfText(text);
    const qint64 breaks = text.count('\n') - 1;
    weight.bytes += kElementIndent * (breaks + 1) - 1;
    return weight;
}

int HmiScreenWeigher::weighedIndexOf(const HmiElement &element, int at)
{
    if (at < m_elements.size() && m_elements.at(at).id == element.id)
        return at;
    if (!m_indexed) {
        m_indexById.clear();
        m_indexById.reserve(m_elements.size());
        for (int i = m_elements.size() - 1; i >= 0; --i)
            m_indexById.insert(m_elements.at(i).id, i);
        m_indexed = true;
    }
    return m_indexById.value(element.id, -1);
}

HmiScreenWeigher::Weight HmiScreenWeigher::weigh(const HmiDocument &document)
{
    // The screen with no elements, whose empty list "[\n    ]" the elements' lines then fill.
    HmiDocument head = document;
    head.elements = QVector<HmiElement>();
    Weight total = weightOfText(QJsonDocument(head.toJson()).toJson(QJsonDocument::Indented));

    QVector<Weight> weights;
    weights.reserve(document.elements.size());
    m_indexed = false;
    for (int i = 0; i < document.elements.size(); ++i) {
        const HmiElement &element = document.elements.at(i);
        const int at = weighedIndexOf(element, i);
        const bool kept = at >= 0 && hmiSameButPlace(m_elements.at(at), element);
        weights.append(kept ? elementWeight(element, &m_weights.at(at), &m_elements.at(at))
                            : elementWeight(element, nullptr, nullptr));
        const Weight &weight = weights.last();
        total.bytes += weight.bytes;
        total.values += weight.values;
        total.containers += weight.containers;
    }
    // Each element's line ends with ",\n" but the last, which ends with "\n".
    if (!document.elements.isEmpty())
        total.bytes += 2 * qint64(document.elements.size()) - 1;
    m_elements = document.elements;
    m_weights = std::move(weights);
    m_indexById.clear();
    m_indexed = false;
    return total;
}

QString HmiScreenWeigher::fault(const HmiDocument &document)
{
    if (document.elements.size() > Hmi::kMaxScreenElements)
        return QCoreApplication::translate("HmiScreenEditor", "%1 elements, more than the %2 the panel shows on one screen")
            .arg(document.elements.size())
            .arg(Hmi::kMaxScreenElements);
    const Weight weight = weigh(document);
    return Hmi::packJsonBoundFault(weight.bytes, weight.containers, weight.values);
}
