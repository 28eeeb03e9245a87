/*
 * Builds pseudo-random elements from a generator the caller passes in, so the caller's seed
 * decides the sequence. An element is filled field by field from random texts, integers and JSON
 * values, and a JSON value calls for further values inside itself until its depth stops it. The
 * state that moves on between calls is the generator's, so adding, dropping or moving a draw
 * changes what later draws give for the same seed.
 */
#pragma once

// Random elements for tests of what is written of them: texts the JSON form escapes or writes as UTF-8
// (CJK, surrogate pairs, control characters), integer ends, doubles over many magnitudes, nested props and
// params, bindings and actions.
#include <tavrel/model/HmiModel.h>

#include <QJsonArray>
#include <QRandomGenerator>

#include <cmath>
#include <iterator>
#include <limits>

namespace hmitest {

// Texts of every kind the file escapes or writes as UTF-8.
inline QString randomText(QRandomGenerator &rng)
{
    static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("Lamp"), QStringLiteral("\""),
                                     QStringLiteral("\\"), QStringLiteral("\n"), QStringLiteral("\t"),
                                     QStringLiteral("\x01"), QStringLiteral("/"), QStringLiteral("é"),
                                     QStringLiteral("温度"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                                     QStringLiteral(":/hmi/icons/a.png"), QStringLiteral(" ")};
    QString text;
    // Zero to five pieces, so the empty text comes up too, also where the text serves as a key.
    const int length = rng.bounded(6);
    for (int i = 0; i < length; ++i)
        text += pieces[rng.bounded(int(std::size(pieces)))];
    return text;
}

inline int randomInt(QRandomGenerator &rng)
{
    switch (rng.bounded(4)) {
    case 0:
        // The upper end of bounded is exclusive: this gives -9 to 9.
        return rng.bounded(-9, 10);
    case 1:
        return rng.bounded(-100000, 100000);
    case 2:
        return rng.bounded(2) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    default:
        return rng.bounded(0, 2000);
    }
}

inline QJsonValue randomValue(QRandomGenerator &rng, int depth)
{
    // From depth 3 on only the six plain kinds are drawn, which ends the recursion: arrays and
    // objects arise at depths 0, 1 and 2 only.
    switch (rng.bounded(depth > 2 ? 6 : 8)) {
    case 0:
        return randomText(rng);
    case 1:
        return randomInt(rng);
    case 2:
        return rng.generateDouble() * std::pow(10.0, rng.bounded(-8, 22)) * (rng.bounded(2) ? 1 : -1);
    case 3:
        return bool(rng.bounded(2));
    case 4:
        return QJsonValue::Null;
    case 5:
        // A null QString becomes a JSON string that is empty, a different value from the JSON null
        // of the case above.
        return QString();
    case 6: {
        QJsonArray array;
        for (int i = rng.bounded(4); i > 0; --i)
            array.append(randomValue(rng, depth + 1));
        return array;
    }
    default: {
        QJsonObject object;
        // A key drawn twice replaces its earlier value, so the object may end with fewer members
        // than were drawn.
        for (int i = rng.bounded(4); i > 0; --i)
            object.insert(randomText(rng), randomValue(rng, depth + 1));
        return object;
    }
    }
}

inline HmiElement randomElement(QRandomGenerator &rng, int n)
{
    HmiElement e;
    // No text piece starts with a digit, so elements made with different n never share an id.
    e.id = QStringLiteral("e%1").arg(n) + randomText(rng);
    e.type = rng.bounded(2) ? QStringLiteral("Label") : randomText(rng);
    e.description = rng.bounded(3) ? QString() : randomText(rng);
    e.x = randomInt(rng);
    e.y = randomInt(rng);
    e.w = randomInt(rng);
    e.h = randomInt(rng);
    e.z = randomInt(rng);
    e.groupId = rng.bounded(3) ? QString() : randomText(rng);
    for (int i = rng.bounded(4); i > 0; --i)
        e.props.insert(randomText(rng), randomValue(rng, 0));
    // Inserted after the random props, so it wins over a random one of the same key.
    if (rng.bounded(3) == 0)
        e.props.insert(QStringLiteral("src"), QStringLiteral(" :/hmi/pictures/p.png"));
    for (int i = rng.bounded(3); i > 0; --i)
        e.params.insert(randomText(rng), randomValue(rng, 0));
    for (int i = rng.bounded(3); i > 0; --i)
        e.bindings.append({randomText(rng), randomText(rng), randomText(rng), randomText(rng)});
    for (int i = rng.bounded(2); i > 0; --i) {
        HmiAction action;
        action.event = QStringLiteral("click");
        action.cmd = randomText(rng);
        action.value = randomValue(rng, 0);
        e.actions.append(action);
    }
    return e;
}

} // namespace hmitest
