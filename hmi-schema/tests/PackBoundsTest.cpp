// The weighing of a JSON value without writing it out, against its text as QJsonDocument writes it.

#include <hmi-schema/HmiPackBounds.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>

using namespace Hmi;

namespace {

QString randomText(QRandomGenerator &random)
{
    static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("\""), QStringLiteral("\\"),
                                     QStringLiteral("\n"), QStringLiteral("\u00e9"), QStringLiteral("\u6c34"),
                                     QString::fromUcs4(U"\U0001D400"), QStringLiteral("\x01"), QStringLiteral(" ")};
    QString text;
    const int length = random.bounded(12);
    for (int i = 0; i < length; ++i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

QJsonValue randomValue(QRandomGenerator &random, int depth)
{
    switch (random.bounded(depth > 3 ? 5 : 7)) {
    case 0: return QJsonValue(random.bounded(2) == 1);
    case 1: return QJsonValue();
    case 2: return QJsonValue(random.generateDouble() * std::pow(10.0, random.bounded(-300, 300)) * (random.bounded(2) ? 1 : -1));
    case 3: return QJsonValue(random.bounded(-1000000, 1000000));
    case 4: return QJsonValue(randomText(random));
    case 5: {
        QJsonArray array;
        for (int i = random.bounded(5); i > 0; --i)
            array.append(randomValue(random, depth + 1));
        return array;
    }
    default: {
        QJsonObject object;
        for (int i = random.bounded(6); i > 0; --i)
            object.insert(randomText(random), randomValue(random, depth + 1));
        return object;
    }
    }
}

} // namespace

// Random screens of random elements, fixed seeds: the values and containers weighed are those the
// runtime's count finds in the file, and the file's text never passes the bound weighed for it (the
// root, its "elements" line and each element at depth 2 with its line's indentation and separator).
TEST(PackBounds, AWeighedScreenIsCountedAsItsFileAndNeverLargerThanItsBound)
{
    for (const quint32 seed : {1u, 7u, 42u, 2027u}) {
        QRandomGenerator random(seed);
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
            QJsonObject head;
            for (int i = random.bounded(6); i > 0; --i)
                head.insert(randomText(random) + QStringLiteral("k"), randomValue(random, 1));
            QJsonArray elements;
            JsonMeasure weighed = measureJson(head, 0);
            weighed.textBound += 64;
            weighed.values += 2;
            weighed.containers += 1;
            for (int i = random.bounded(8); i > 0; --i) {
                QJsonObject element;
                for (int k = random.bounded(8); k > 0; --k)
                    element.insert(randomText(random), randomValue(random, 2));
                const JsonMeasure measure = measureJson(element, 2);
                weighed.textBound += measure.textBound + 10;
                weighed.values += measure.values;
                weighed.containers += measure.containers;
                elements.append(element);
            }
            QJsonObject screen = head;
            screen.insert(QStringLiteral("elements"), elements);
            const QByteArray text = QJsonDocument(screen).toJson(QJsonDocument::Indented);
            const JsonTokenCounts counted = jsonTokenCounts(text, INT_MAX, INT_MAX);
            EXPECT_EQ(weighed.values, counted.values);
            EXPECT_EQ(weighed.containers, counted.containers);
            EXPECT_LE(text.size(), weighed.textBound);
        }
    }
}
