#pragma once

#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/log/AiAgentLog.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The AI folder, its users' data, the dropped images and the agent logs in a folder of the test's own.
class ChatFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        savedCacheHome = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        AiAgentLog::shutdown();
    }
    void TearDown() override
    {
        AiAgentLog::shutdown();
        AiAgentLog::setConversationLogRoot(QString());
        qputenv("XDG_DATA_HOME", savedDataHome);
        qputenv("XDG_CACHE_HOME", savedCacheHome);
    }
    // Processes events until the predicate holds; false after timeoutMs.
    static bool waitFor(const std::function<bool()> &predicate, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!predicate() && timer.elapsed() < timeoutMs)
            QTest::qWait(10);
        return predicate();
    }
    static bool waitForHistory(ChartSessionPane *pane, int timeoutMs = 5000)
    {
        return pane && waitFor([pane] { return !pane->historyLoading; }, timeoutMs);
    }
    // Until the window's list of chats, read on a worker, is shown.
    static bool waitForSessionList(const ChartSessionChat *chat)
    {
        return chat && waitFor([chat] { return !chat->isListing(); });
    }

    QTemporaryDir dir;
    QByteArray savedDataHome;
    QByteArray savedCacheHome;
};
