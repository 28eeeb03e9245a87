// A screen weighed as its elements change, against the file the save writes of it.
#include <hmi-schema/HmiPackBounds.h>
#include <tavrel/model/HmiScreenWeigher.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/RandomHmiElements.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

using hmitest::randomElement;
using hmitest::randomInt;
using hmitest::randomText;
using hmitest::randomValue;

// One edit as the designer makes them: a move, a change of one element, elements pasted on top, one
// put in the middle, one taken away, two swapped, every element moved, a prop an element holds given another
// value, every element rotated, the screen's own members.
void randomEdit(QRandomGenerator &rng, HmiDocument *document, int *made)
{
    QVector<HmiElement> &elements = document->elements;
    const int count = elements.size();
    const int at = count ? rng.bounded(count) : 0;
    switch (rng.bounded(10)) {
    case 0:
        if (count) {
            elements[at].x = randomInt(rng);
            elements[at].y = randomInt(rng);
        }
        break;
    case 1:
        if (count)
            elements[at].props.insert(randomText(rng), randomValue(rng, 0));
        break;
    case 2:
        for (int i = rng.bounded(1, 6); i > 0; --i) {
            HmiElement copy = count ? elements.at(rng.bounded(count)) : randomElement(rng, *made);
            copy.id = QStringLiteral("p%1").arg((*made)++);
            copy.x += 10;
            elements.append(copy);
        }
        break;
    case 3:
        elements.insert(at, randomElement(rng, (*made)++));
        break;
    case 4:
        if (count)
            elements.remove(at);
        break;
    case 5:
        if (count > 1)
            std::swap(elements[at], elements[rng.bounded(count)]);
        break;
    case 6:
        for (HmiElement &element : elements)
            element.x += rng.bounded(-3, 4) * 1000;
        break;
    case 7:
        if (count && !elements.at(at).props.isEmpty()) {
            QJsonObject &props = elements[at].props;
            props.insert(props.keys().at(rng.bounded(props.size())), randomValue(rng, 0));
        }
        break;
    case 8:
        for (HmiElement &element : elements)
            hmiTurnElement(&element, rng.bounded(2) ? 90 : -90);
        break;
    default:
        document->name = randomText(rng);
        document->width = randomInt(rng);
        break;
    }
}

struct Saved
{
    qint64 bytes = -1;
    Hmi::JsonTokenCounts counts;
};

Saved savedScreen(const HmiProjectStore &store, const QString &screenId)
{
    QTemporaryDir folder;
    HmiProjectStore copy = store;
    QString error;
    EXPECT_TRUE(copy.saveToFolder(folder.path(), &error, true)) << error.toStdString();
    for (const HmiScreenRef &entry : store.index().screens) {
        if (entry.screenId != screenId)
            continue;
        QFile file(folder.filePath(HmiProjectStore::screenFile(entry)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        return {text.size(), Hmi::jsonTokenCounts(text, std::numeric_limits<int>::max(),
                                                  std::numeric_limits<int>::max())};
    }
    ADD_FAILURE() << "no file of the screen";
    return {};
}

// What an editor tells of an edit that took `before` to `after`: the places of the elements written out
// otherwise, added ones included; none when elements were taken away.
std::optional<HmiElementsChange> changeOf(const HmiDocument &before, const HmiDocument &after)
{
    if (after.elements.size() < before.elements.size())
        return std::nullopt;
    HmiElementsChange change{before.elements, {}};
    for (int i = 0; i < after.elements.size(); ++i) {
        if (i >= before.elements.size() || before.elements.at(i).toJson() != after.elements.at(i).toJson())
            change.changed.append(i);
    }
    return change;
}

// The screen's file as the save writes it (the save's own writing is checked against its files above).
HmiScreenWeigher::Weight fileWeight(HmiDocument document)
{
    for (HmiElement &element : document.elements)
        element = hmiSavedElement(element);
    const QByteArray text = QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented);
    const Hmi::JsonTokenCounts counts =
        Hmi::jsonTokenCounts(text, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    return {text.size(), counts.values, counts.containers};
}

// A value as the file writes it.
std::string written(const QJsonValue &value)
{
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2).toStdString();
}

void expectWeight(const HmiScreenWeigher::Weight &weight, const HmiDocument &document, const std::string &where)
{
    const HmiScreenWeigher::Weight file = fileWeight(document);
    EXPECT_EQ(weight.bytes, file.bytes) << where;
    EXPECT_EQ(weight.values, file.values) << where;
    EXPECT_EQ(weight.containers, file.containers) << where;
}

} // namespace

TEST(ScreenWeigh, AScreenWeighedThroughItsEditsWeighsWhatTheSaveWritesOfIt)
{
    for (const quint32 seed : {1u, 7u, 182u, 2027u}) {
        QRandomGenerator rng(seed);
        int made = 0;
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
        for (int i = rng.bounded(0, 30); i > 0; --i)
            document.elements.append(randomElement(rng, made++));
        HmiProjectStore store;
        ASSERT_TRUE(store.addScreen(document));
        HmiScreenWeigher weigher;
        for (int step = 0; step < 60; ++step) {
            hmiTestContent(store).documents[document.screenId] = document;
            const HmiScreenWeigher::Weight weight = weigher.weigh(document);
            const Saved saved = savedScreen(store, document.screenId);
            ASSERT_EQ(weight.bytes, saved.bytes) << "seed " << seed << ", step " << step;
            ASSERT_EQ(weight.values, saved.counts.values) << "seed " << seed << ", step " << step;
            ASSERT_EQ(weight.containers, saved.counts.containers) << "seed " << seed << ", step " << step;
            randomEdit(rng, &document, &made);
        }
    }
}

// The undo history measures each new element from its members; the oracle is the measure of its JSON form.
TEST(ScreenWeigh, AnElementMeasuredFromItsMembersMeasuresAsItsJsonForm)
{
    for (const quint32 seed : {3u, 182u, 90210u}) {
        QRandomGenerator rng(seed);
        for (int n = 0; n < 300; ++n) {
            const HmiElement element = randomElement(rng, n);
            const int depth = rng.bounded(4);
            const Hmi::JsonMeasure members = hmiMeasureElement(element, depth);
            const Hmi::JsonMeasure json = Hmi::measureJson(element.toJson(), depth);
            ASSERT_EQ(members.textBound, json.textBound) << "seed " << seed << ", element " << n;
            ASSERT_EQ(members.values, json.values) << "seed " << seed << ", element " << n;
            ASSERT_EQ(members.containers, json.containers) << "seed " << seed << ", element " << n;
            ASSERT_EQ(members.memory, json.memory) << "seed " << seed << ", element " << n;
        }
    }
}

// An edit is weighed by the editor and then by the store, which takes the editor's weighing of the very same
// list, or by the store alone, from whose weighing the editor's next change goes on, and undone and made again;
// a screen of as many elements, a copy of the list or the same list under another head is weighed on its own,
// and a weigher that never weighed weighs as the others.
TEST(ScreenWeigh, WeighersOfOneListAfterAnotherWeighWhatTheFileHolds)
{
    for (const quint32 seed : {5u, 182u, 4096u}) {
        QRandomGenerator rng(seed);
        int made = 0;
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
        for (int i = rng.bounded(1, 30); i > 0; --i)
            document.elements.append(randomElement(rng, made++));
        HmiScreenWeigher editor;
        HmiScreenWeigher store;
        editor.weigh(document);
        for (int step = 0; step < 80; ++step) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            const HmiDocument before = document;
            randomEdit(rng, &document, &made);
            const std::optional<HmiElementsChange> change = changeOf(before, document);
            // Now and then the store alone weighs a step, as it weighs an undone one.
            if (rng.bounded(3))
                expectWeight(editor.weigh(document, change ? &*change : nullptr), document, where + ", the editor");
            expectWeight(store.weigh(document, rng.bounded(2) && change ? &*change : nullptr), document,
                         where + ", the store");
            expectWeight(HmiScreenWeigher().weigh(document), document, where + ", a fresh weigher");
            if (document.elements.isEmpty())
                continue;
            HmiDocument twin = document;
            twin.elements[rng.bounded(twin.elements.size())].props.insert(randomText(rng) + QStringLiteral("twin"),
                                                                           randomValue(rng, 0));
            HmiDocument resized = document;
            resized.elements.detach();
            resized.elements.last().w = randomInt(rng);
            HmiDocument renamed = document;
            renamed.name = randomText(rng) + QStringLiteral("renamed");
            for (const auto &[other, what] : {std::pair{&twin, "a screen of as many elements"},
                                              std::pair{&resized, "a copy of the list, one element resized"},
                                              std::pair{&renamed, "the list under another head"}}) {
                HmiScreenWeigher().weigh(document);
                expectWeight(store.weigh(*other), *other, where + ", " + what);
            }
            // The last weighing before the next edit is now and then of another list of as many elements; the
            // edit is now and then undone and made again, as the store weighs them.
            if (rng.bounded(2))
                HmiScreenWeigher().weigh(twin);
            if (rng.bounded(3) == 0) {
                expectWeight(store.weigh(before), before, where + ", the edit undone");
                expectWeight(store.weigh(document), document, where + ", the edit made again");
            }
            ASSERT_FALSE(::testing::Test::HasFailure()) << where;
        }
    }
}

// A built-in picture is saved by its path inside the pack, in each prop that names a file of the pack; the
// screen is weighed as the save writes it then. Values of every kind under those props and others.
TEST(ScreenWeigh, BuiltInPicturesAreSavedByTheirPathInsideThePackAndWeighedSo)
{
    const struct
    {
        const char *name;
        const char *key;
        QJsonValue value;
        QJsonValue saved;
    } rows[] = {
        {"a built-in picture", "src", QStringLiteral(":/hmi/pictures/p.png"), QStringLiteral("pictures/p.png")},
        {"blanks around it", "imageOn", QStringLiteral(" \t:/hmi/a b.png\n "), QStringLiteral("a b.png")},
        {"the folder alone", "imageOff", QStringLiteral(":/hmi/"), QStringLiteral("")},
        {"a component", "resource", QStringLiteral(":/hmi/c/\u6e29\u5ea6.svg"), QStringLiteral("c/\u6e29\u5ea6.svg")},
        {"another case", "src", QStringLiteral(":/HMI/a.png"), QStringLiteral(":/HMI/a.png")},
        {"no slash", "src", QStringLiteral(":/hmi"), QStringLiteral(":/hmi")},
        {"inside a path", "src", QStringLiteral("p/:/hmi/a.png"), QStringLiteral("p/:/hmi/a.png")},
        {"a file of the pack", "src", QStringLiteral("pictures/p.png"), QStringLiteral("pictures/p.png")},
        {"empty", "src", QStringLiteral(""), QStringLiteral("")},
        {"a number", "imageOn", 5, 5},
        {"an object", "resource", QJsonObject{{":/hmi/", ":/hmi/a"}}, QJsonObject{{":/hmi/", ":/hmi/a"}}},
        {"null", "src", QJsonValue::Null, QJsonValue::Null},
        {"a prop naming no file", "image", QStringLiteral(":/hmi/a.png"), QStringLiteral(":/hmi/a.png")},
        {"a text prop", "text", QStringLiteral(":/hmi/a.png"), QStringLiteral(":/hmi/a.png")},
    };
    for (const auto &row : rows) {
        for (const bool alone : {true, false}) {
            HmiElement element;
            element.id = QStringLiteral("e1");
            element.type = QStringLiteral("Image");
            element.props.insert(QLatin1String(row.key), row.value);
            // Beside another prop naming a built-in picture.
            const QLatin1String other(QLatin1String(row.key) == QLatin1String("resource") ? "src" : "resource");
            if (!alone)
                element.props.insert(other, QStringLiteral(" :/hmi/other.png"));
            const HmiElement saved = hmiSavedElement(element);
            EXPECT_EQ(written(saved.props.value(QLatin1String(row.key))), written(row.saved)) << row.name;
            if (!alone) {
                EXPECT_EQ(written(saved.props.value(other)), "\"other.png\"") << row.name;
            }
            HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
            document.elements = {element, HmiElement()};
            HmiProjectStore store;
            ASSERT_TRUE(store.addScreen(document));
            const Saved file = savedScreen(store, document.screenId);
            const HmiScreenWeigher::Weight weight = HmiScreenWeigher().weigh(document);
            EXPECT_EQ(weight.bytes, file.bytes) << row.name;
            EXPECT_EQ(weight.values, file.counts.values) << row.name;
            EXPECT_EQ(weight.containers, file.counts.containers) << row.name;
        }
    }
}
