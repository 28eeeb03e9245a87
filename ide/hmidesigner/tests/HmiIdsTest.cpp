#include <hmidesigner/HmiIds.h>

#include <QStringList>

#include <random>

#include <gtest/gtest.h>

TEST(HmiIds, ValidIdsAreLettersDigitsAndUnderscores)
{
    const struct
    {
        const char *id;
        bool valid;
    } cases[] = {{"Main", true},   {"Main_2", true}, {"Pumpe_Öl", true}, {"画面1", true}, {"", false},
                 {"Main 2", false}, {"Main-2", false}, {" Main", false}, {"a.b", false},
                 // the format's rule: a superscript is no digit, a letter outside the basic plane is a letter
                 {"x\xc2\xb2", false}, {"\xf0\xa0\x80\x80_1", true}};
    for (const auto &c : cases)
        EXPECT_EQ(Hmi::isValidId(QString::fromUtf8(c.id)), c.valid) << c.id;
}

TEST(HmiIds, FreshIdsSkipUsedOnesWithoutRegardToCase)
{
    const QStringList used = {QStringLiteral("Tag"), QStringLiteral("TAG_2")};
    auto inUse = [&used](const QString &id) { return used.contains(id, Qt::CaseInsensitive); };
    EXPECT_EQ(hmiFreshId(QString(), QStringLiteral("Tag"), inUse), QStringLiteral("Tag_3"));
    EXPECT_EQ(hmiFreshId(QStringLiteral("Pump"), QStringLiteral("Tag"), inUse), QStringLiteral("Pump"));
    EXPECT_EQ(hmiFreshId(QStringLiteral("a b"), QStringLiteral("Tag"), inUse), QStringLiteral("Tag_3"));
    EXPECT_EQ(hmiFreshId(QStringLiteral("x-y"), QStringLiteral("Alarm"), inUse), QStringLiteral("Alarm"));
}

TEST(HmiIds, BuiltinSceneTypesStartWithScene)
{
    EXPECT_TRUE(isBuiltinSceneType(QStringLiteral(" scene_pump")));
    EXPECT_FALSE(isBuiltinSceneType(QStringLiteral("Scene")));
}

namespace {

// The plain rule, read apart from any index: for each id in turn the first element of it in any case.
QVector<int> firstPlacesOf(const QVector<HmiElement> &elements, const QStringList &ids)
{
    QVector<int> places;
    for (const QString &id : ids) {
        for (int i = 0; i < elements.size(); ++i) {
            if (elements.at(i).id.toCaseFolded() == id.toCaseFolded()) {
                places.append(i);
                break;
            }
        }
    }
    return places;
}

} // namespace

// One finder asked again and again while the screen changes between the questions as edits change it: each
// answer is the plain rule's, whether the ids asked and the element ids are the very lists of the last question,
// equal copies of them, or changed in place, in case only, by a removal or an insertion.
TEST(HmiIds, ElementPlacesAskedThroughEditsAreTheFirstElementOfEachIdInAnyCase)
{
    const QStringList pool = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("Lamp_1"),
                              QStringLiteral("lamp_1"), QStringLiteral("c2"), QStringLiteral("C2"),
                              QStringLiteral("Öl"), QStringLiteral("öL"), QStringLiteral("z")};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const auto anyOf = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
        for (int i = 0, n = 1 + anyOf(20); i < n; ++i) {
            HmiElement element;
            element.type = QStringLiteral("Lamp");
            element.id = pool.at(anyOf(pool.size()));
            document.elements.append(element);
        }
        QStringList ids;
        HmiElementPlaces places;
        for (int question = 0; question < 30; ++question) {
            const int change = anyOf(8);
            if (change == 0 && !document.elements.isEmpty()) {
                document.elements[anyOf(document.elements.size())].x += 1;
            } else if (change == 1 && !document.elements.isEmpty()) {
                QString &id = document.elements[anyOf(document.elements.size())].id;
                id = anyOf(2) ? pool.at(anyOf(pool.size())) : id.toUpper();
            } else if (change == 2 && !document.elements.isEmpty()) {
                document.elements.remove(anyOf(document.elements.size()));
            } else if (change == 3) {
                HmiElement element;
                element.id = pool.at(anyOf(pool.size()));
                document.elements.insert(anyOf(document.elements.size() + 1), element);
            } else if (change == 4) {
                ids.clear();
                for (int k = 0, n = anyOf(25); k < n; ++k)
                    ids.append(pool.at(anyOf(pool.size())));
            } else if (change == 5 && !ids.isEmpty()) {
                ids[anyOf(ids.size())] = pool.at(anyOf(pool.size()));
            } else if (change == 6) {
                // Equal copies in buffers of their own.
                QStringList copied;
                for (const QString &id : qAsConst(ids))
                    copied.append(QString(id.constData(), id.size()));
                ids = copied;
                for (HmiElement &element : document.elements)
                    element.id = QString(element.id.constData(), element.id.size());
            }
            ASSERT_EQ(places.of(document, ids), firstPlacesOf(document.elements, ids))
                << "seed " << seed << ", question " << question << ", change " << change;
        }
    }
}
