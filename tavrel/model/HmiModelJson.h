#pragma once

// The helpers with which every record family of the model reads and writes
// its JSON; private to the model's sources.

#include <hmi-schema/HmiJsonRead.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QVector>

#include <utility>

namespace HmiModelJson {

using Hmi::keyArray;
using Hmi::keyBool;
using Hmi::keyDouble;
using Hmi::keyInt;
using Hmi::keyObject;
using Hmi::keyText;
using Hmi::keyTrimmedTexts;

// The list of a pack file: the bare array, or the array under its member.
inline QJsonArray listOf(const QJsonValue &value, QLatin1String member)
{
    if (value.isArray())
        return value.toArray();
    return value.toObject().value(member).toArray();
}

// Six significant digits, the shorter of fixed and exponent notation.
inline QString shortNumberText(double d)
{
    return QString::number(d, 'g', 6);
}

inline bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Entries without an id are dropped; order and equal ids stay.
template <typename T>
QVector<T> readIdList(const QJsonValue &value, QLatin1String member)
{
    QVector<T> list;
    const QJsonArray array = listOf(value, member);
    list.reserve(array.size());
    for (const QJsonValue &entry : array) {
        T item = T::fromJson(entry.toObject());
        if (!item.id.isEmpty())
            list.append(std::move(item));
    }
    return list;
}

template <typename T>
QJsonArray writeList(const QVector<T> &list)
{
    QJsonArray array;
    for (const T &item : list)
        array.append(item.toJson());
    return array;
}

template <typename T>
int indexOfIdIn(const QVector<T> &list, const QString &id)
{
    for (int i = 0; i < list.size(); ++i) {
        if (sameText(list.at(i).id, id))
            return i;
    }
    return -1;
}

inline QString tr(const char *text)
{
    return QCoreApplication::translate("HmiDocument", text);
}

} // namespace HmiModelJson
