#include "HmiPackBounds.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Hmi {

JsonTokenCounts jsonTokenCounts(const QByteArray &text, int containerBound, int valueBound)
{
    JsonTokenCounts counts;
    bool inString = false;
    // The last character outside a string and white space: a scalar starts after one of ",:[" or at the start.
    char previous = ',';
    for (int i = 0; i < text.size() && counts.containers <= containerBound && counts.values <= valueBound; ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '"') {
            inString = true;
            ++counts.values;
        } else if (c == '{' || c == '[') {
            ++counts.containers;
            ++counts.values;
        } else if (c != '}' && c != ']' && c != ',' && c != ':' && (previous == ',' || previous == ':' || previous == '[')) {
            ++counts.values;
        }
        previous = c;
    }
    return counts;
}

JsonMeasure &JsonMeasure::operator+=(const JsonMeasure &other)
{
    textBound += other.textBound;
    values += other.values;
    containers += other.containers;
    memory += other.memory;
    return *this;
}

namespace {

// Each tagged entry of a QJsonValue's storage takes 16 bytes; texts take two bytes a unit.
constexpr qint64 kEntry = 16;
constexpr qint64 kContainer = 64;
// The longest a number is written: 17 significant digits, sign, point and exponent.
constexpr qint64 kNumber = 32;

// A text written as JSON: its quotes and at most six bytes a UTF-16 unit (an escape, or UTF-8).
qint64 textBytesBound(qint64 units)
{
    return 2 + 6 * units;
}

JsonMeasure scalarMeasure(qint64 textBound, qint64 memory)
{
    JsonMeasure measure;
    measure.values = 1;
    measure.textBound = textBound;
    measure.memory = kEntry + memory;
    return measure;
}

} // namespace

JsonContainerMeasure::JsonContainerMeasure(int depth) : m_depth(depth)
{
    m_measure.values = 1;
    m_measure.containers = 1;
    m_measure.memory = kEntry + kContainer;
    // "{\n" or "[\n", each member on a line of its own ended by ",\n", then the closing line.
    m_measure.textBound = 2 + 4 * qint64(depth) + 1;
}

void JsonContainerMeasure::addItem(const QJsonValue &value)
{
    addInner(measureJson(value, m_depth + 1), 0);
}

void JsonContainerMeasure::addMember(qint64 keyUnits, const QJsonValue &value)
{
    addKeyed(keyUnits, measureJson(value, m_depth + 1));
}

void JsonContainerMeasure::addText(qint64 keyUnits, const QString &text)
{
    addKeyed(keyUnits, scalarMeasure(textBytesBound(text.size()), 2 * qint64(text.size())));
}

void JsonContainerMeasure::addNumber(qint64 keyUnits)
{
    addKeyed(keyUnits, scalarMeasure(kNumber, 0));
}

void JsonContainerMeasure::addKeyed(qint64 keyUnits, const JsonMeasure &inner)
{
    // The key, its ": " and its own tagged entry.
    m_measure.values += 1;
    m_measure.memory += kEntry + 2 * keyUnits;
    addInner(inner, textBytesBound(keyUnits) + 2);
}

void JsonContainerMeasure::addInner(const JsonMeasure &inner, qint64 keyBytes)
{
    m_measure.values += inner.values;
    m_measure.containers += inner.containers;
    m_measure.memory += inner.memory;
    m_measure.textBound += 4 * qint64(m_depth) + 4 + keyBytes + inner.textBound + 2;
}

JsonMeasure measureJson(const QJsonValue &value, int depth)
{
    if (value.isObject()) {
        JsonContainerMeasure measure(depth);
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            measure.addMember(it.key().size(), it.value());
        return measure.result();
    }
    if (value.isArray()) {
        JsonContainerMeasure measure(depth);
        for (const QJsonValue &item : value.toArray())
            measure.addItem(item);
        return measure.result();
    }
    if (value.isString()) {
        const QString text = value.toString();
        return scalarMeasure(textBytesBound(text.size()), 2 * qint64(text.size()));
    }
    return scalarMeasure(kNumber, 0);
}

QString packJsonBoundFault(qint64 bytes, qint64 containers, qint64 values)
{
    if (bytes > kMaxPackJsonBytes)
        return QStringLiteral("%1 bytes, more than %2").arg(bytes).arg(kMaxPackJsonBytes);
    if (containers > kMaxPackJsonContainers)
        return QStringLiteral("more than %1 objects and arrays").arg(kMaxPackJsonContainers);
    if (values > kMaxPackJsonValues)
        return QStringLiteral("more than %1 values").arg(kMaxPackJsonValues);
    return QString();
}

QString packJsonBoundFault(const QByteArray &text, int *values)
{
    if (text.size() > kMaxPackJsonBytes)
        return packJsonBoundFault(text.size(), 0, 0);
    const JsonTokenCounts counts = jsonTokenCounts(text, kMaxPackJsonContainers, kMaxPackJsonValues);
    const QString fault = packJsonBoundFault(text.size(), counts.containers, counts.values);
    if (fault.isEmpty() && values)
        *values = counts.values;
    return fault;
}

} // namespace Hmi
