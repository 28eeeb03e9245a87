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

// A text written as JSON: its quotes and at most six bytes a UTF-16 unit (an escape, or UTF-8).
qint64 textBytesBound(const QString &text)
{
    return 2 + 6 * qint64(text.size());
}

} // namespace

JsonMeasure measureJson(const QJsonValue &value, int depth)
{
    // Each tagged entry of a QJsonValue's storage takes 16 bytes; texts take two bytes a unit.
    constexpr qint64 kEntry = 16;
    constexpr qint64 kContainer = 64;
    // The longest a number is written: 17 significant digits, sign, point and exponent.
    constexpr qint64 kNumber = 32;
    JsonMeasure measure;
    measure.values = 1;
    measure.memory = kEntry;
    const qint64 indent = 4 * qint64(depth);
    if (value.isObject() || value.isArray()) {
        measure.containers = 1;
        measure.memory += kContainer;
        // "{\n" or "[\n", each member on a line of its own ended by ",\n", then the closing line.
        measure.textBound = 2 + indent + 1;
        auto member = [&](const QJsonValue &item, qint64 keyBytes) {
            const JsonMeasure inner = measureJson(item, depth + 1);
            measure.values += inner.values;
            measure.containers += inner.containers;
            measure.memory += inner.memory;
            measure.textBound += indent + 4 + keyBytes + inner.textBound + 2;
        };
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                // The key, its ": " and its own tagged entry.
                measure.values += 1;
                measure.memory += kEntry + 2 * qint64(it.key().size());
                member(it.value(), textBytesBound(it.key()) + 2);
            }
        } else {
            for (const QJsonValue &item : value.toArray())
                member(item, 0);
        }
        return measure;
    }
    if (value.isString()) {
        const QString text = value.toString();
        measure.textBound = textBytesBound(text);
        measure.memory += 2 * qint64(text.size());
    } else {
        measure.textBound = kNumber;
    }
    return measure;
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
