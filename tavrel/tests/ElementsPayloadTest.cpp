// The elements a copy keeps beside its clipboard bytes, against the elements a paste parses of those bytes.
#include <tavrel/model/HmiElementsPayload.h>
#include <tavrel/tests/RandomHmiElements.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Alike member by member, and written alike: a double's sign of zero shows only in its text.
::testing::AssertionResult sameElements(const QVector<HmiElement> &kept, const QVector<HmiElement> &parsed)
{
    // The loop runs to the size of the kept list and indexes both, so unequal lengths must be
    // turned away before it.
    if (kept.size() != parsed.size())
        return ::testing::AssertionFailure() << kept.size() << " kept, " << parsed.size() << " parsed";
    for (int i = 0; i < kept.size(); ++i) {
        const HmiElement &a = kept.at(i);
        const HmiElement &b = parsed.at(i);
        // Both sides are written by the same toJson, and a JSON object keeps its keys sorted, so
        // equal elements give equal bytes. The texts also serve as the failure message.
        const QByteArray aText = QJsonDocument(a.toJson()).toJson(QJsonDocument::Compact);
        const QByteArray bText = QJsonDocument(b.toJson()).toJson(QJsonDocument::Compact);
        // x and y are compared by hand beside hmiSameButPlace. The text comparison comes on top,
        // because -0.0 == 0.0 holds in C++ and would pass the member tests.
        if (!hmiSameButPlace(a, b) || a.x != b.x || a.y != b.y || aText != bText)
            return ::testing::AssertionFailure() << "element " << i << ": kept " << aText.constData() << ", parsed "
                                                 << bText.constData();
    }
    return ::testing::AssertionSuccess();
}

// Stands for the paste side of each comparison. The count returned through readable is dropped,
// since sameElements checks the length itself.
QVector<HmiElement> parsed(const QByteArray &bytes)
{
    int readable = 0;
    return hmiReadElementsPayload(bytes, std::numeric_limits<int>::max(), &readable);
}

// The pointers lead into the caller's vector, so it must outlive the result and must not grow in
// between. The const loop reference matters: a copy would leave pointers to a dead local.
QVector<const HmiElement *> pointers(const QVector<HmiElement> &elements)
{
    QVector<const HmiElement *> out;
    for (const HmiElement &element : elements)
        out.append(&element);
    return out;
}

} // namespace

TEST(ElementsPayload, TheElementsACopyKeepsAreThoseAPasteParsesOfItsBytes)
{
    // Fixed seeds make a failure repeatable. The generator runs on through the rounds, so round 12
    // of a seed can be reached again only by running the rounds before it.
    for (const quint32 seed : {5u, 182u, 4096u}) {
        QRandomGenerator rng(seed);
        for (int round = 0; round < 40; ++round) {
            QVector<HmiElement> elements;
            // bounded(1, 30) excludes its upper end, so a round holds 1 to 29 elements. n counts
            // down and is handed on, giving every element of a round a different number.
            for (int n = rng.bounded(1, 30); n > 0; --n)
                elements.append(hmitest::randomElement(rng, n));
            const HmiElementsPayload payload = HmiElementsPayload::of(pointers(elements));
            ASSERT_TRUE(sameElements(payload.elements, parsed(payload.bytes)))
                << "seed " << seed << ", round " << round;
        }
    }
}

// Values a JSON text cannot hold as they are, and forms a paste reads otherwise than they were built.
TEST(ElementsPayload, ValuesTheTextCannotHoldAreKeptAsAPasteReadsThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 2^53 + 1 has no double of its own: the literal 9007199254740993.0 already becomes
    // 9007199254740992, while the qint64 row passes the odd number itself. That is why the same
    // digits appear twice.
    const struct
    {
        const char *name;
        QJsonValue value;
    } rows[] = {
        {"minus zero", -0.0},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
        {"infinity", inf},
        {"minus infinity", -inf},
        {"past 2^53", 9007199254740993.0},
        {"integer past 2^53", QJsonValue(qint64(9007199254740993))},
        {"whole double past 2^53", -5439154854139314000.0},
        {"largest integer", QJsonValue(std::numeric_limits<qint64>::max())},
        {"largest double", std::numeric_limits<double>::max()},
        {"subnormal", std::numeric_limits<double>::denorm_min()},
        {"lone high surrogate", QString(QChar(0xD800))},
        {"lone low surrogate", QString(QChar(0xDC00)) + QStringLiteral("a")},
        {"surrogates reversed", QString(QChar(0xDE00)) + QString(QChar(0xD83D))},
        {"nul", QString(QChar(0)) + QStringLiteral("b")},
        {"noncharacter", QString(QChar(0xFFFF))},
        {"nested", QJsonObject{{QStringLiteral("k"), QJsonArray{-0.0, inf, QString(QChar(0xD800))}}}},
    };
    for (const auto &row : rows) {
        HmiElement element;
        element.id = QStringLiteral("e1");
        element.type = QStringLiteral("Label");
        element.props.insert(QStringLiteral("v"), row.value);
        // The key is a lone high surrogate too, so object keys as well as values go through the
        // conversion to text.
        element.params.insert(QString(QChar(0xDBFF)), row.value);
        HmiAction action;
        action.event = QStringLiteral("click");
        action.value = row.value;
        element.actions.append(action);
        // toString() gives an empty string for a value that is not a string, so the numeric rows
        // test a binding whose second member is empty.
        element.bindings.append({QStringLiteral("text"), row.value.toString(), QString(), QString()});
        // Copied after all members are filled, so the two elements differ in their type alone,
        // which here is a single blank. Both travel in one payload, which shows whether such an
        // element shifts or drops its neighbour.
        HmiElement untyped = element;
        untyped.type = QStringLiteral(" ");
        const HmiElementsPayload payload = HmiElementsPayload::of({&element, &untyped});
        EXPECT_TRUE(sameElements(payload.elements, parsed(payload.bytes))) << row.name;
    }
}

// Members the reading of an element normalises, each on an element otherwise plain.
TEST(ElementsPayload, MembersAPasteNormalisesAreKeptNormalised)
{
    const auto plain = [] {
        HmiElement element;
        element.id = QStringLiteral("t1");
        element.type = QStringLiteral("Trend");
        return element;
    };
    HmiElement pens = plain();
    const QJsonObject flow{{QStringLiteral("tag"), QStringLiteral("Flow")}};
    // Pens come in two forms: a list mixing a padded name with an object, and below it one
    // comma-separated text.
    pens.props.insert(QStringLiteral("pens"), QJsonArray{QStringLiteral(" Level "), flow});
    HmiElement pensText = plain();
    pensText.props.insert(QStringLiteral("pens"), QStringLiteral(" Level,Flow "));
    HmiElement emptyBinding = plain();
    emptyBinding.bindings.append(HmiBinding());
    HmiElement nullValue = plain();
    HmiAction action;
    action.event = QStringLiteral("click");
    action.cmd = QStringLiteral("set");
    action.value = QJsonValue::Null;
    nullValue.actions.append(action);
    HmiElement libraryScript = plain();
    // The same action object is used again. The append above stored a copy, so nullValue keeps its
    // null while this one goes on with a script and the value 3; the event stays "click".
    action.cmd = QStringLiteral("script");
    action.scriptId = QStringLiteral("lib1");
    action.value = 3;
    libraryScript.actions.append(action);
    HmiElement keyOfAMember = plain();
    // These keys are also names of an element's own members. sameElements compares x itself, so a
    // params entry "x" of 5 that strayed into the position on one side would show.
    keyOfAMember.props.insert(QStringLiteral("groupId"), QStringLiteral("g_1"));
    keyOfAMember.params.insert(QStringLiteral("x"), 5);
    const struct
    {
        const char *name;
        HmiElement element;
    } rows[] = {
        {"pens listed", pens},
        {"pens as text", pensText},
        {"an empty binding", emptyBinding},
        {"an action's null value", nullValue},
        {"a library script's value", libraryScript},
        {"props named as members", keyOfAMember},
    };
    for (const auto &row : rows) {
        const HmiElementsPayload payload = HmiElementsPayload::of({&row.element});
        EXPECT_TRUE(sameElements(payload.elements, parsed(payload.bytes))) << row.name;
    }
}
