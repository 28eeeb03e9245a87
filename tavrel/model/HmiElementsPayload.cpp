#include "HmiElementsPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// Whether the value's text reads back as another value: a number that is no number or infinite is written
// as null; a whole number is written in the digits of its nearest double and read back as an integer, which
// is another integer past 2^53 and another kind of value where it was held as a double.
bool readsBackOtherwise(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        return !std::isfinite(number)
               || (std::trunc(number) == number
                   && (std::abs(number) >= 0x1p53 || value.toVariant().userType() == QMetaType::Double));
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(),
                           [](const QJsonValue &entry) { return readsBackOtherwise(entry); });
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        return std::any_of(object.begin(), object.end(),
                           [](const QJsonValue &entry) { return readsBackOtherwise(entry); });
    }
    default:
        return false;
    }
}

// Whether a paste reads the element back from its object as it is: it holds none of the members the
// reading normalises (bindings, actions, a pens prop) and no value whose text reads back otherwise.
bool readBackAsItIs(const HmiElement &element)
{
    return element.bindings.isEmpty() && element.actions.isEmpty() && !element.props.contains(QLatin1String("pens"))
           && !readsBackOtherwise(element.props) && !readsBackOtherwise(element.params);
}

bool readable(const HmiElement &element)
{
    return !element.type.trimmed().isEmpty();
}

} // namespace

HmiElementsPayload HmiElementsPayload::of(const QVector<const HmiElement *> &elements)
{
    HmiElementsPayload payload;
    QJsonArray array;
    payload.elements.reserve(elements.size());
    for (const HmiElement *element : elements) {
        const QJsonObject object = element->toJson();
        array.append(object);
        if (readBackAsItIs(*element)) {
            if (readable(*element))
                payload.elements.append(*element);
            continue;
        }
        // Read as a paste reads the object (its form normalised as a parsed element's), through its text
        // where that reads back otherwise.
        const QByteArray text =
            readsBackOtherwise(object) ? QJsonDocument(object).toJson(QJsonDocument::Compact) : QByteArray();
        HmiElement read = HmiElement::fromJson(text.isEmpty() ? object : QJsonDocument::fromJson(text).object());
        if (readable(read))
            payload.elements.append(std::move(read));
    }
    payload.bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return payload;
}

QVector<HmiElement> hmiReadElementsPayload(const QByteArray &bytes, int limit, int *readableCount)
{
    *readableCount = 0;
    QVector<HmiElement> elements;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    if (!parsed.isArray())
        return elements;
    const QJsonArray entries = parsed.array();
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        HmiElement element = HmiElement::fromJson(entry.toObject());
        if (!readable(element))
            continue;
        ++*readableCount;
        if (elements.size() < limit)
            elements.append(std::move(element));
    }
    return elements;
}
