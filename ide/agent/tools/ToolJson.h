#pragma once

#include <agent/base/AiOutcome.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>

// The answer to a call of a tool nobody offers; a bare text, not JSON.
inline QString unknownToolText()
{
    return QStringLiteral("tool_error: unknown tool");
}

// The answer to a call that lacks arguments: one hint per missing name.
inline QString missingParamsError(const QStringList &names, const QStringList &hints)
{
    QJsonObject answer = AiOutcome::failure(QStringLiteral("tool_error: missing_required_params"), QString())
                             .toJson(AiOutcome::Shape::WithoutOk);
    answer.insert(QStringLiteral("missing_params"), QJsonArray::fromStringList(names));
    answer.insert(QStringLiteral("hints"), QJsonArray::fromStringList(hints));
    return compactJson(answer);
}

// The strings of a value that may be one string or an array of them, appended to a list.
inline void appendToolArgStrings(QStringList &list, const QJsonValue &value)
{
    if (value.isString())
        list.append(value.toString());
    for (const QJsonValue &item : value.toArray())
        if (item.isString())
            list.append(item.toString());
}

// Each string trimmed, blanks and repeats dropped, in order of first appearance.
inline QStringList uniqueTrimmedStrings(const QStringList &strings)
{
    QStringList unique;
    for (const QString &text : strings) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !unique.contains(trimmed))
            unique.append(trimmed);
    }
    return unique;
}

// A string value that is not blank; numbers and booleans count as missing.
inline bool toolArgHasText(const QJsonObject &arguments, const QString &key)
{
    const QJsonValue value = arguments.value(key);
    return arguments.contains(key) && !value.isNull() && !value.toString().trimmed().isEmpty();
}

// The "limit" of a search: a whole number from 1 up, at most maximum; anything else gives the default.
inline int toolArgLimit(const QJsonObject &arguments, int defaultLimit, int maximum)
{
    const QJsonValue value = arguments.value(QStringLiteral("limit"));
    const int limit = value.isDouble() && value.toDouble() == double(value.toInt()) ? value.toInt() : defaultLimit;
    return limit < 1 ? defaultLimit : std::min(limit, maximum);
}
