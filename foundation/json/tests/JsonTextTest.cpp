/*
 * Runs appendJsonText over a table of variants and compares each result with Qt's own compact
 * writer, so Qt's output is the reference and no expected text is spelled out.
 */
#include <foundation/json/JsonText.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantHash>
#include <gtest/gtest.h>

// The writer gives the text QJsonDocument gives for the same variant.
TEST(JsonText, MatchesTheQtWriter)
{
    // The null QString must come out as an empty string, while the invalid QVariant must come out
    // as null.
    QVariantMap nested{{QStringLiteral("b"), QVariantList{1, 2.5, QString()}}, {QStringLiteral("a"), QVariant()}};
    // The values sit around the writer's branches: 9007199254740994.0 is the first double above
    // 2^53, so it leaves the integer path, and the hash, the Qt JSON values, the byte array, the
    // date and the unsigned 64-bit maximum reach the fallback.
    const QList<QVariant> cases = {
        QVariant(), QVariant(true), QVariant(false), QVariant(0), QVariant(-42), QVariant(4000000000u),
        QVariant(qint64(1) << 40), QVariant(10.0), QVariant(2.5), QVariant(-0.0), QVariant(0.1), QVariant(1e15),
        QVariant(1e20), QVariant(9007199254740994.0), QVariant(qQNaN()), QVariant(qInf()), QVariant(1.5f),
        QVariant(QStringLiteral("plain")), QVariant(QStringLiteral("q\" b\\ n\n r\r t\t f\f b\b \x01 \x1f \x7f /")),
        QVariant(QString::fromUtf8("Größe 温度 \xF0\x9F\x94\xA5")), QVariant(QStringList{"x", "y\""}),
        QVariant(QVariantList{}), QVariant(QVariantMap{}), QVariant(nested),
        QVariant(QVariantMap{{QStringLiteral("Z"), 1}, {QStringLiteral("a"), 2}, {QStringLiteral("\u00e4"), 3}, {QStringLiteral("_"), 4}}),
        QVariant(QVariantHash{{QStringLiteral("k"), 1}}), QVariant(QJsonObject{{QStringLiteral("j"), true}}),
        QVariant(QJsonArray{1, QStringLiteral("s")}), QVariant(QByteArray("raw")), QVariant(QDateTime()),
        QVariant(qulonglong(18446744073709551615ull)),
    };
    for (const QVariant &value : cases) {
        QByteArray mine;
        Hmi::appendJsonText(mine, value);
        // The one-element array lets a scalar pass through QJsonDocument; its brackets are cut off
        // before comparing.
        const QByteArray qt = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(mine, qt.mid(1, qt.size() - 2)) << value.typeName();
    }
}
