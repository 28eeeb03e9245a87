#include <agent/ChartNestedLoopGuard.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QObject>

namespace {

struct Listener
{
    explicit Listener() { ChartNestedLoopGuard::registerPane(&pane, [this](QObject *, bool s) { heard << s; }); }
    ~Listener() { ChartNestedLoopGuard::unregisterPane(&pane); }
    QObject pane;
    QList<bool> heard;
};

} // namespace

TEST(ChartNestedLoopGuard, OnlyTheFirstWaitAndTheLastEndAreHeard)
{
    Listener listener;
    ChartNestedLoopGuard::leave();
    EXPECT_EQ(ChartNestedLoopGuard::depth(), 0) << "a leave at depth 0 is ignored";
    ChartNestedLoopGuard::enter();
    ChartNestedLoopGuard::enter();
    ChartNestedLoopGuard::leave();
    ChartNestedLoopGuard::leave();
    EXPECT_EQ(listener.heard, (QList<bool>{true, false}));
    {
        ChartNestedLoopScope scope;
        EXPECT_EQ(ChartNestedLoopGuard::depth(), 1);
    }
    EXPECT_EQ(ChartNestedLoopGuard::depth(), 0);
    EXPECT_EQ(listener.heard, (QList<bool>{true, false, true, false}));
}

TEST(ChartNestedLoopGuard, RegistrationDuringAWaitAndReplacement)
{
    ChartNestedLoopGuard::enter();
    ChartNestedLoopGuard::enter();
    Listener late;
    EXPECT_EQ(late.heard, QList<bool>{true}) << "registered at depth 2: paused at once";
    QList<bool> replaced;
    ChartNestedLoopGuard::registerPane(&late.pane, [&](QObject *, bool s) { replaced << s; });
    ChartNestedLoopGuard::leave();
    EXPECT_TRUE(replaced.size() == 1 && replaced.first()) << "the second registration replaced the first";
    ChartNestedLoopGuard::leave();
    EXPECT_EQ(late.heard, QList<bool>{true});
    EXPECT_EQ(replaced, (QList<bool>{true, false}));
    ChartNestedLoopGuard::registerPane(nullptr, [](QObject *, bool) {});
    ChartNestedLoopGuard::registerPane(&late.pane, nullptr);
}

TEST(ChartNestedLoopGuard, ACallbackThatUnregistersItselfDisturbsNobody)
{
    QObject first;
    Listener second;
    QList<bool> firstHeard;
    ChartNestedLoopGuard::registerPane(&first, [&](QObject *pane, bool s) {
        firstHeard << s;
        ChartNestedLoopGuard::unregisterPane(pane);
    });
    Listener third;
    ChartNestedLoopGuard::enter();
    ChartNestedLoopGuard::leave();
    EXPECT_EQ(firstHeard, QList<bool>{true});
    EXPECT_EQ(second.heard, (QList<bool>{true, false}));
    EXPECT_EQ(third.heard, (QList<bool>{true, false}));
}
