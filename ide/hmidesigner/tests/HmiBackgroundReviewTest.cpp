// The background review of the HMI project: when it begins after requests, what a reader waiting gets, and what
// is handed on.
#include <hmidesigner/HmiBackgroundReview.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <atomic>

namespace {

// A review whose every start is counted and whose findings name the start they came from.
struct CountedReview
{
    CountedReview()
        : review([this] {
              const int start = ++starts;
              return QtConcurrent::run([start] { return QStringList{QStringLiteral("review %1").arg(start)}; });
          }),
          handed(&review, &HmiBackgroundReview::findingsReady)
    {
    }
    // Runs the event loop for that long.
    static void turnFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
    }

    std::atomic<int> starts{0};
    HmiBackgroundReview review;
    QSignalSpy handed;
};

} // namespace

TEST(HmiBackgroundReviewTest, ABurstOfRequestsBeginsOneReviewOnceTheyPause)
{
    CountedReview counted;
    // Forty edits in a row, the window's events handled between them, as a key held down gives them. A busy
    // machine may hold the test between two of them past the pause: each such hold may begin a review.
    QElapsedTimer sinceLast;
    sinceLast.start();
    int holds = 0;
    for (int edit = 0; edit < 40; ++edit) {
        holds += sinceLast.restart() > 150;
        counted.review.request();
        EXPECT_TRUE(counted.review.pending());
        QCoreApplication::processEvents();
    }
    if (holds == 0) {
        EXPECT_EQ(counted.starts, 0) << "no review while the edits go on";
    }
    ASSERT_TRUE(counted.handed.wait(5000));
    CountedReview::turnFor(400);
    EXPECT_GE(counted.starts, 1);
    EXPECT_LE(counted.starts, 1 + holds);
    ASSERT_GE(counted.handed.count(), 1);
    EXPECT_EQ(counted.handed.last().first().toStringList(), QStringList{QStringLiteral("review %1").arg(counted.starts)})
        << "the findings handed on are those of the latest review";
    EXPECT_FALSE(counted.review.pending());
}

TEST(HmiBackgroundReviewTest, AReaderWaitingGetsTheFindingsOfTheLatestRequestAtOnce)
{
    struct Case
    {
        const char *what;
        std::function<void(CountedReview &)> before;  // what happened before the reader asks
        int starts;                                   // reviews begun when the reader has its findings
        QString findings;
    };
    const QVector<Case> cases = {
        {"asked while the requests settle", [](CountedReview &c) { c.review.request(); }, 1, "review 1"},
        {"asked while a later edit's request settles, after an earlier reader had its findings",
         [](CountedReview &c) {
             c.review.request();
             c.review.waitForFindings();
             c.review.request();
             c.handed.clear();
         },
         2, "review 2"},
    };
    for (const Case &test : cases) {
        CountedReview counted;
        test.before(counted);
        // Waited for without the event loop turning: the review the reader gets began at once.
        EXPECT_EQ(counted.review.waitForFindings(), QStringList{test.findings}) << test.what;
        EXPECT_EQ(counted.starts, test.starts) << test.what;
        CountedReview::turnFor(400);
        EXPECT_EQ(counted.handed.count(), 0) << test.what << ": findings waited for are not handed on again";
        EXPECT_EQ(counted.starts, test.starts) << test.what;
    }
}

TEST(HmiBackgroundReviewTest, ARequestWhileAReviewRunsBeginsAnotherAfterIt)
{
    std::atomic<bool> release{false};
    std::atomic<int> starts{0};
    HmiBackgroundReview review([&] {
        const int start = ++starts;
        return QtConcurrent::run([&release, start] {
            while (start == 1 && !release)
                QThread::msleep(1);
            return QStringList{QStringLiteral("review %1").arg(start)};
        });
    });
    QSignalSpy handed(&review, &HmiBackgroundReview::findingsReady);
    review.request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts == 1; }, 5000));
    review.request();
    release = true;
    ASSERT_TRUE(handed.wait(5000));
    CountedReview::turnFor(300);
    EXPECT_EQ(int(starts), 2);
    ASSERT_EQ(handed.count(), 1) << "the first review's findings are older than the edit";
    EXPECT_EQ(handed.first().first().toStringList(), QStringList{"review 2"});
}

TEST(HmiBackgroundReviewTest, ADroppedRequestBeginsNoReview)
{
    CountedReview counted;
    counted.review.request();
    counted.review.drop();
    EXPECT_FALSE(counted.review.pending());
    CountedReview::turnFor(400);
    EXPECT_EQ(counted.starts, 0);
    EXPECT_EQ(counted.handed.count(), 0);
}
