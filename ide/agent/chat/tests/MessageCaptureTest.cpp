// The road's capture of the Qt messages: the chat starts the EDS index's pass, whose worker logs while the
// window's thread does, and Qt calls the handler on each logging thread at once.
#include <MessageCapture.h>

#include <PrintQt.h>

#include <QDebug>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Eight threads and the main one log at once: a list appended to without a lock loses messages or corrupts the heap.
TEST(MessageCapture, KeepsEveryMessageOfThreadsLoggingAtOnceEachOnce)
{
    constexpr int workers = 8;
    constexpr int messagesEach = 10000;
    QStringList logged;
    {
        MessageCapture capture;
        std::atomic<bool> go{false};
        const auto logAll = [&go](int source) {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < messagesEach; ++i)
                qWarning().noquote() << QStringLiteral("from %1 number %2").arg(source).arg(i);
        };
        std::vector<std::thread> threads;
        for (int worker = 1; worker <= workers; ++worker)
            threads.emplace_back(logAll, worker);
        go.store(true);
        logAll(0);
        for (std::thread &thread : threads)
            thread.join();
        logged = capture.texts();
    }
    QStringList expected;
    for (int source = 0; source <= workers; ++source) {
        for (int i = 0; i < messagesEach; ++i)
            expected << QStringLiteral("from %1 number %2").arg(source).arg(i);
    }
    std::sort(logged.begin(), logged.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(logged.size(), expected.size());
    EXPECT_TRUE(logged == expected);
}

// A message logged once the capture ended is no longer taken, and a new capture begins empty; one made while
// another lives takes what follows, and the other keeps all of it.
TEST(MessageCapture, TakesOnlyWhatIsLoggedWhileItLives)
{
    {
        MessageCapture first;
        qWarning("kept by the first");
        EXPECT_EQ(first.texts(), QStringList{"kept by the first"});
    }
    qWarning("printed, taken by neither capture");
    MessageCapture second;
    qWarning("kept by the second");
    EXPECT_EQ(second.texts(), QStringList{"kept by the second"});
    {
        MessageCapture inner;
        qWarning("kept by both");
        EXPECT_EQ(inner.texts(), QStringList{"kept by both"});
        inner.clear();
        EXPECT_TRUE(inner.texts().isEmpty());
    }
    qWarning("kept by the second again");
    EXPECT_EQ(second.texts(), QStringList({"kept by the second", "kept by both", "kept by the second again"}));
}
