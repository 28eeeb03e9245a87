// A screen weighed as its elements change, against the file the save writes of it.
#include <hmi-schema/HmiPackBounds.h>
#include <tavrel/model/HmiScreenWeigher.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/RandomHmiElements.h>

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

using hmitest::randomElement;
using hmitest::randomInt;
using hmitest::randomText;
using hmitest::randomValue;

// One edit as the designer makes them: a move, a change of one element, elements pasted on top, one
// put in the middle, one taken away, two swapped, every element moved, the screen's own members.
void randomEdit(QRandomGenerator &rng, HmiDocument *document, int *made)
{
    QVector<HmiElement> &elements = document->elements;
    const int count = elements.size();
    const int at = count ? rng.bounded(count) : 0;
    switch (rng.bounded(8)) {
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
