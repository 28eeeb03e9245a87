#include <services/mqtt/OwedAnswers.h>

#include <QList>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using Hmi::CommandAnswer;
using Hmi::OwedAnswers;

namespace {

CommandAnswer takeFront(OwedAnswers &owed)
{
    CommandAnswer front = owed.front();
    owed.popFront();
    return front;
}

QList<QByteArray> drain(OwedAnswers &owed)
{
    QList<QByteArray> out;
    for (const CommandAnswer &answer : owed.takeAll())
        out.append(answer.payload);
    return out;
}

} // namespace

// The link hands answers back in pieces, later pieces sometimes first, while new answers are made: whatever the
// order of the hand-backs, every answer is owed once more, in the order it was made, and none twice.
TEST(OwedAnswers, AnswersHandedBackTakeTheirOwnPlacesWhateverTheOrder)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        OwedAnswers owed(100000, 1000000);
        int made = 0;
        QList<QByteArray> delivered;
        std::vector<std::vector<CommandAnswer>> atTheLink;
        for (int step = 0; step < 200; ++step) {
            switch (random() % 4) {
            case 0:
                for (int n = int(random() % 5); n > 0; --n)
                    owed.add("a" + QByteArray::number(made++), step);
                break;
            case 1: {
                std::vector<CommandAnswer> sent;
                for (int n = int(random() % 6); n > 0 && !owed.empty(); --n)
                    sent.push_back(takeFront(owed));
                atTheLink.push_back(sent);
                break;
            }
            case 2:
                if (!atTheLink.empty()) {
                    const size_t which = random() % atTheLink.size();
                    owed.restore(atTheLink[which]);
                    atTheLink.erase(atTheLink.begin() + long(which));
                }
                break;
            default:
                if (!atTheLink.empty()) {
                    for (const CommandAnswer &answer : atTheLink.front())
                        delivered.append(answer.payload);
                    atTheLink.erase(atTheLink.begin());
                }
            }
        }
        for (const auto &piece : atTheLink)
            owed.restore(piece);
        // Handing one back twice leaves it owed once.
        if (!owed.empty())
            owed.restore({owed.front()});
        const QList<QByteArray> left = drain(owed);
        QList<QByteArray> expectedLeft;
        for (int i = 0; i < made; ++i)
            if (!delivered.contains("a" + QByteArray::number(i)))
                expectedLeft.append("a" + QByteArray::number(i));
        EXPECT_EQ(left, expectedLeft);
        EXPECT_EQ(delivered.size() + left.size(), made);
    }
}

// Kept for at most the age and count given: the oldest go first, and an answer handed back keeps the age it was
// made with.
TEST(OwedAnswers, OnlyTheOldestBeyondTheAgeOrTheCountAreDropped)
{
    struct Case
    {
        const char *name;
        size_t countKept;
        qint64 ageKeptMs;
        qint64 nowMs;
        int dropped;
        QList<QByteArray> left;
    };
    const Case cases[] = {
        {"within both", 5, 1000, 1000, 0, {"a0", "a1", "a2", "a3"}},
        {"past the age of the first", 5, 1000, 1001, 1, {"a1", "a2", "a3"}},
        {"past the age of all but the last", 5, 1000, 1300, 3, {"a3"}},
        {"beyond the count", 2, 1000, 0, 2, {"a2", "a3"}},
        {"beyond both", 3, 1000, 1101, 2, {"a2", "a3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwedAnswers owed(c.countKept, c.ageKeptMs);
        for (int i = 0; i < 4; ++i)
            owed.add("a" + QByteArray::number(i), i * 100);
        // The first two went out and came back before the count is checked.
        std::vector<CommandAnswer> sent{takeFront(owed), takeFront(owed)};
        owed.restore(sent);
        EXPECT_EQ(owed.dropStale(c.nowMs), c.dropped);
        EXPECT_EQ(drain(owed), c.left);
    }
}
