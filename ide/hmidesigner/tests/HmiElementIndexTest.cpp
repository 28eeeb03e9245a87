/*
 * Runs one index object and one document through long random sequences of edits and, after each
 * edit, compares what the index returns with the index the document builds from scratch. The index
 * object is created once per seed and outlives the 400 edits, so anything it keeps from an earlier
 * step and fails to renew shows up as a difference. The edits come from a table of named changes
 * to the element list, and the name goes into the failure message.
 */
#include <hmidesigner/HmiElementIndex.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Ids that fold alike in pairs, one that folds to more characters, and plain ones.
const QStringList kIds = {QStringLiteral("lamp_1"), QStringLiteral("LAMP_1"), QStringLiteral("Pumpe_Öl"),
                          QStringLiteral("pumpe_öl"), QStringLiteral("straße"), QStringLiteral("STRASSE"),
                          QStringLiteral("button_2"), QStringLiteral("画面1"), QString()};

// The type is fixed, so elements made here differ in id and x alone.
HmiElement elementOf(const QString &id, int x)
{
    HmiElement element;
    element.id = id;
    element.type = QStringLiteral("Lamp");
    element.x = x;
    return element;
}

} // namespace

// The index kept between edits is the screen's own index (HmiDocument::idIndex, made anew) after every kind
// of edit: moves, ids renamed whole or a character changed in place, elements added, taken, reordered, the
// list handed anew with equal ids of other texts.
TEST(HmiElementIndex, AKeptIndexIsTheScreensIndexAfterEveryKindOfEdit)
{
    for (const unsigned seed : {1u, 7u, 182u}) {
        // A fixed seed makes a failure repeatable: the seed and step in the message lead back to
        // the same edits.
        std::mt19937 random(seed);
        // The count must be above zero, since it is a divisor. That is why the edits below test
        // for an empty list first, and why an insert draws from size + 1 places.
        const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
        // Nine ids with three suffixes give at most 27 texts for 20 elements, so equal ids are
        // likely from the start.
        for (int i = 0; i < 20; ++i)
            document.elements.append(elementOf(kIds.at(pick(kIds.size())) + QString::number(i % 3), i));
        HmiElementIndex index;
        struct Edit
        {
            const char *what;
            std::function<void(QVector<HmiElement> &)> change;
        };
        const QVector<Edit> edits = {
            {"moved", [&](QVector<HmiElement> &list) { if (!list.isEmpty()) list[pick(list.size())].x += 1; }},
            {"renamed", [&](QVector<HmiElement> &list) { if (!list.isEmpty()) list[pick(list.size())].id = kIds.at(pick(kIds.size())); }},
            {"a character changed in place", [&](QVector<HmiElement> &list) {
                 if (list.isEmpty()) return;
                 QString &id = list[pick(list.size())].id;
                 // Flips the case of the first character, so "lamp_1" becomes "Lamp_1" while the
                 // length stays the same.
                 if (!id.isEmpty()) id[0] = id.at(0).isUpper() ? id.at(0).toLower() : id.at(0).toUpper();
             }},
            {"a character appended in place", [&](QVector<HmiElement> &list) { if (!list.isEmpty()) list[pick(list.size())].id.append(QLatin1Char('x')); }},
            {"added", [&](QVector<HmiElement> &list) { list.insert(pick(list.size() + 1), elementOf(kIds.at(pick(kIds.size())), 0)); }},
            {"a copy added", [&](QVector<HmiElement> &list) { if (!list.isEmpty()) list.append(list.at(pick(list.size()))); }},
            {"taken", [&](QVector<HmiElement> &list) { if (!list.isEmpty()) list.removeAt(pick(list.size())); }},
            {"two swapped", [&](QVector<HmiElement> &list) { if (list.size() > 1) std::swap(list[pick(list.size())], list[pick(list.size())]); }},
            {"handed anew with ids of other texts", [&](QVector<HmiElement> &list) {
                 // This constructor copies the characters, so the text stays equal while its
                 // buffer is a new one.
                 for (HmiElement &element : list) element.id = QString(element.id.constData(), element.id.size());
             }},
            {"emptied", [&](QVector<HmiElement> &list) { if (pick(10) == 0) list.clear(); }},
        };
        for (int step = 0; step < 400; ++step) {
            const Edit &edit = edits.at(pick(edits.size()));
            edit.change(document.elements);
            EXPECT_EQ(index.of(document), document.idIndex()) << "seed " << seed << " step " << step << ": " << edit.what;
        }
    }
}
