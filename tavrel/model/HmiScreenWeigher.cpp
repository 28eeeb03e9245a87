#include "HmiScreenWeigher.h"

#include <hmi-schema/HmiPackBounds.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kUncounted = std::numeric_limits<int>::max();
// Each line of an element lies 8 spaces deeper in the file than in a file of its own.
constexpr qint64 kElementIndent = 8;


// The bytes of a whole number as the file writes it: its sign and decimal digits.
qint64 numberBytes(int number)
{
    qint64 bytes = number < 0 ? 2 : 1;
    for (qint64 rest = qAbs(qint64(number)); rest >= 10; rest /= 10)
        ++bytes;
    return bytes;
}

// The bytes of a text as the file writes it between its quotes: a plain ASCII text as it is, any other
// as Qt's writer escapes it.
qint64 escapedBytes(const QString &text)
{
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\');
    });
    if (plain)
        return text.size();
    // ["…"]
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).size() - 4;
}

// The bytes of a value that holds no other as the file writes it: a whole number as its digits, any other as
// Qt's writer writes it.
qint64 scalarBytes(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == std::trunc(number) && std::abs(number) < 1e6 && !(number == 0 && std::signbit(number)))
            return numberBytes(int(number));
    } else if (value.isString()) {
        return 2 + escapedBytes(value.toString());
    }
    // [value]
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).size() - 2;
}

// An object's text as QJsonDocument writes it in a file of its own, counted member by member: "{\n", each
// member on its line ("    \"key\": value" and ",\n", the last "\n"), "}\n". A member that is an object
// or array is written by Qt's writer alone and set one level deeper.
class OwnFileText
{
public:
    void text(QLatin1String key, const QString &value)
    {
        add(key, 2 + escapedBytes(value), 0, 1, 0);
    }
    void number(QLatin1String key, int value) { add(key, numberBytes(value), 0, 1, 0); }
    void json(QLatin1String key, const QJsonValue &value)
    {
        const QByteArray text = value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented)
                                                 : QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
        const Hmi::JsonTokenCounts counts = Hmi::jsonTokenCounts(text, kUncounted, kUncounted);
        // Its own file's closing line break dropped, each line after the first 4 spaces deeper.
        const qint64 innerBreaks = text.count('\n') - 1;
        add(key, text.size() - 1 + 4 * innerBreaks, innerBreaks, counts.values, counts.containers);
    }
    HmiScreenWeigher::Weight weight() const
    {
        // The braces' lines; the last member's line ends without a comma.
        return {m_bytes + 4 - (m_members ? 1 : 0), m_values, m_containers};
    }
    qint64 lineBreaks() const { return 2 + m_members + m_innerBreaks; }

private:
    void add(QLatin1String key, qint64 valueBytes, qint64 innerBreaks, qint64 values, qint64 containers)
    {
        // Four spaces, the quoted key, ": ", the value, ",\n"; the key counts as a value.
        m_bytes += 4 + 2 + key.size() + 2 + valueBytes + 2;
        m_innerBreaks += innerBreaks;
        m_values += 1 + values;
        m_containers += containers;
        ++m_members;
    }

    qint64 m_bytes = 0;
    qint64 m_innerBreaks = 0;
    qint64 m_values = 1;
    qint64 m_containers = 1;
    qint64 m_members = 0;
};

const QLatin1String kAssetProps[] = {QLatin1String("src"), QLatin1String("imageOn"), QLatin1String("imageOff"),
                                     QLatin1String("resource")};

// The last weighings of lists of elements by any weigher of the process: a weigher handed the very same list
// (the editor's and then the store's of one edit, the store's of an undone edit and of the list before it)
// takes its weights instead of weighing each element again. The memo holds each list, so a list cannot change
// under it: a write to a shared list copies it first.
struct LastWeighing
{
    struct Weighed
    {
        QVector<HmiElement> elements;
        QVector<HmiScreenWeigher::Weight> weights;
        HmiScreenWeigher::Weight sum;
    };
    // Two: an undo goes back to the list weighed before the last.
    static constexpr int kKept = 2;
    QMutex lock;
    QVector<Weighed> newestFirst;
};
Q_GLOBAL_STATIC(LastWeighing, lastWeighing)

// How many more bytes after's props are written in than before's, when they differ in values that hold no other
// alone (the same keys, none naming an asset, whose path the save writes otherwise); false else.
bool scalarPropsChange(const QJsonObject &before, const QJsonObject &after, qint64 *bytes)
{
    if (before.isEmpty() || before.size() != after.size())
        return false;
    *bytes = 0;
    for (auto was = before.constBegin(), is = after.constBegin(); was != before.constEnd(); ++was, ++is) {
        if (was.key() != is.key())
            return false;
        const QJsonValue from = was.value();
        const QJsonValue to = is.value();
        if (from == to)
            continue;
        if (from.isObject() || from.isArray() || to.isObject() || to.isArray() || to.isUndefined()
            || std::find(std::begin(kAssetProps), std::end(kAssetProps), was.key()) != std::end(kAssetProps))
            return false;
        *bytes += scalarBytes(to) - scalarBytes(from);
    }
    return true;
}

} // namespace

QList<QLatin1String> hmiAssetProps()
{
    return QList<QLatin1String>(std::begin(kAssetProps), std::end(kAssetProps));
}

HmiElement hmiSavedElement(const HmiElement &element)
{
    HmiElement saved = element;
    const QLatin1String builtinPrefix(":/hmi/");
    for (const QLatin1String &key : kAssetProps) {
        const auto value = element.props.constFind(key);
        if (value == element.props.constEnd() || !value->isString())
            continue;
        const QString trimmed = value->toString().trimmed();
        if (trimmed.startsWith(builtinPrefix))
            saved.props.insert(key, trimmed.mid(builtinPrefix.size()));
    }
    return saved;
}

Hmi::JsonMeasure hmiMeasureElement(const HmiElement &element, int depth)
{
    struct Members
    {
        Hmi::JsonContainerMeasure measure;
        void text(QLatin1String key, const QString &value) { measure.addText(key.size(), value); }
        void number(QLatin1String key, int) { measure.addNumber(key.size()); }
        void json(QLatin1String key, const QJsonValue &value) { measure.addMember(key.size(), value); }
    } members{Hmi::JsonContainerMeasure(depth)};
    hmiVisitElementMembers(element, members);
    return members.measure.result();
}

bool HmiScreenWeigher::reweigh(const HmiElement &element, const HmiElement &before, Weight *weight)
{
    qint64 props = 0;
    if (!hmiSameButPlaceAndProps(before, element)
        || !(before.props == element.props || scalarPropsChange(before.props, element.props, &props)))
        return false;
    weight->bytes += numberBytes(element.x) + numberBytes(element.y) - numberBytes(before.x) - numberBytes(before.y)
                     + props;
    return true;
}

HmiScreenWeigher::Weight HmiScreenWeigher::elementWeight(const HmiElement &element)
{
    // Written in a file of its own: every line but the first is indented deeper in the screen's file, and
    // the own file's closing line break is not the screen's.
    OwnFileText text;
    // An element of no props names no asset, and the save writes it as it is.
    if (element.props.isEmpty())
        hmiVisitElementMembers(element, text);
    else
        hmiVisitElementMembers(hmiSavedElement(element), text);
    Weight weight = text.weight();
    weight.bytes += kElementIndent * text.lineBreaks() - 1;
    return weight;
}

int HmiScreenWeigher::weighedIndexOf(const HmiElement &element, int at)
{
    if (at < m_elements.size() && hmiSameCharacters(m_elements.at(at).id, element.id))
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

HmiScreenWeigher::Weight hmiWeightOfText(const QByteArray &text)
{
    const Hmi::JsonTokenCounts counts = Hmi::jsonTokenCounts(text, kUncounted, kUncounted);
    return {qint64(text.size()), counts.values, counts.containers};
}

HmiScreenWeigher::Weight HmiScreenWeigher::weigh(const HmiDocument &document, const HmiElementsChange *change)
{
    // The screen with no elements, whose empty list "[\n    ]" the elements' lines then fill.
    HmiDocument head = document;
    head.elements = QVector<HmiElement>();
    Weight total = hmiWeightOfText(QJsonDocument(head.toJson()).toJson(QJsonDocument::Indented));

    const bool unchanged = !m_elements.isEmpty() && m_elements.isSharedWith(document.elements);
    if (!unchanged && !takeLastWeighing(document.elements)) {
        // A change from a list another weigher weighed last (the store's of an undone step) goes on from it.
        if (change && !m_elements.isSharedWith(change->from))
            takeLastWeighing(change->from);
        if (!(change && weighChange(document, *change)))
            weighWhole(document);
    }
    keepAsLastWeighing();
    total.bytes += m_elementsWeight.bytes;
    total.values += m_elementsWeight.values;
    total.containers += m_elementsWeight.containers;
    // Each element's line ends with ",\n" but the last, which ends with "\n".
    if (!document.elements.isEmpty())
        total.bytes += 2 * qint64(document.elements.size()) - 1;
    return total;
}

void HmiScreenWeigher::weighWhole(const HmiDocument &document)
{
    QVector<Weight> weights;
    weights.reserve(document.elements.size());
    m_indexed = false;
    Weight sum;
    for (int i = 0; i < document.elements.size(); ++i) {
        const HmiElement &element = document.elements.at(i);
        const int at = weighedIndexOf(element, i);
        Weight weight = at >= 0 ? m_weights.at(at) : Weight();
        if (at < 0 || !reweigh(element, m_elements.at(at), &weight))
            weight = elementWeight(element);
        weights.append(weight);
        sum.bytes += weight.bytes;
        sum.values += weight.values;
        sum.containers += weight.containers;
    }
    m_elements = document.elements;
    m_weights = std::move(weights);
    m_elementsWeight = sum;
    m_indexById.clear();
    m_indexed = false;
}

bool HmiScreenWeigher::takeLastWeighing(const QVector<HmiElement> &elements)
{
    LastWeighing &last = *lastWeighing;
    const QMutexLocker locked(&last.lock);
    if (elements.isEmpty())
        return false;
    for (const LastWeighing::Weighed &weighed : qAsConst(last.newestFirst)) {
        if (weighed.elements.isSharedWith(elements)) {
            m_elements = weighed.elements;
            m_weights = weighed.weights;
            m_elementsWeight = weighed.sum;
            m_indexById.clear();
            m_indexed = false;
            return true;
        }
    }
    return false;
}

void HmiScreenWeigher::keepAsLastWeighing() const
{
    if (m_elements.isEmpty())
        return;
    LastWeighing &last = *lastWeighing;
    const QMutexLocker locked(&last.lock);
    QVector<LastWeighing::Weighed> &kept = last.newestFirst;
    for (int i = 0; i < kept.size(); ++i) {
        if (kept.at(i).elements.isSharedWith(m_elements)) {
            kept.remove(i);
            break;
        }
    }
    kept.prepend({m_elements, m_weights, m_elementsWeight});
    if (kept.size() > LastWeighing::kKept)
        kept.resize(LastWeighing::kKept);
}

bool HmiScreenWeigher::weighChange(const HmiDocument &document, const HmiElementsChange &change)
{
    const int count = document.elements.size();
    const int kept = m_elements.size();
    if (kept == 0 || !m_elements.isSharedWith(change.from) || count < kept || m_weights.size() != kept)
        return false;
    // Every added element must be named.
    int added = 0;
    for (const int i : change.changed) {
        if (i < 0 || i >= count)
            return false;
        added += i >= kept ? 1 : 0;
    }
    if (added != count - kept)
        return false;
    m_weights.resize(count);
    for (const int i : change.changed) {
        const HmiElement &element = document.elements.at(i);
        const HmiElement *before = i < kept ? &m_elements.at(i) : nullptr;
        const Weight old = m_weights.at(i);
        Weight weight = old;
        if (!before || !reweigh(element, *before, &weight))
            weight = elementWeight(element);
        m_weights[i] = weight;
        m_elementsWeight.bytes += weight.bytes - old.bytes;
        m_elementsWeight.values += weight.values - old.values;
        m_elementsWeight.containers += weight.containers - old.containers;
    }
    m_elements = document.elements;
    m_indexById.clear();
    m_indexed = false;
    return true;
}

QString HmiScreenWeigher::fault(const HmiDocument &document, const HmiElementsChange *change)
{
    if (document.elements.size() > Hmi::kMaxScreenElements)
        return QCoreApplication::translate("HmiScreenEditor", "%1 elements, more than the %2 the panel shows on one screen")
            .arg(document.elements.size())
            .arg(Hmi::kMaxScreenElements);
    const Weight weight = weigh(document, change);
    return Hmi::packJsonBoundFault(weight.bytes, weight.containers, weight.values);
}
