// The typed command registry: a handler registered under a command's name
// answers its calls, a later one replaces it, and a command without a
// handler does nothing and says so.
#include <frames/CommandRegistry.h>

#include <QString>
#include <QStringList>

#include <optional>

#include <MessageCapture.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

namespace {

// Handlers are found by name and outlive a test, so the fixture removes them after each one.
const Command<int(int, const QString &)> lengthPlus{"test.lengthPlus"};
const Command<void(QStringList *)> appendMark{"test.appendMark"};
// The same name declared with another signature, as a stale declaration would.
const Command<QString(int)> lengthPlusAsText{"test.lengthPlus"};

// Captures the log for the length of a test and leaves both command names without a handler, so
// the order of the tests does not matter.
class CommandRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        messageLog.emplace();
    }
    void TearDown() override
    {
        // The capture ends first, so the cleanup below is not recorded.
        messageLog.reset();
        lengthPlus.unregister();
        appendMark.unregister();
    }
    // Optional, so that the capture starts in SetUp and ends in TearDown at a chosen point.
    std::optional<MessageCapture> messageLog;
};

} // namespace

TEST_F(CommandRegistryTest, ARegisteredHandlerAnswersAndALaterOneReplacesIt)
{
    EXPECT_FALSE(lengthPlus.isRegistered());
    // The returned value is the handler that was replaced; it is empty here because there was
    // none.
    EXPECT_FALSE(lengthPlus.registerHandler([](int base, const QString &text) { return base + text.size(); }));
    ASSERT_TRUE(lengthPlus.isRegistered());
    EXPECT_EQ(lengthPlus(2, QStringLiteral("abc")), 5);

    const auto first = lengthPlus.registerHandler([](int base, const QString &) { return -base; });
    ASSERT_TRUE(first) << "the replaced handler is handed back";
    EXPECT_EQ(lengthPlus(2, QStringLiteral("abc")), -2);
    // The old handler stays callable by itself, outside the registry: 2 plus the length of "abc"
    // is 5.
    EXPECT_EQ(first(2, QStringLiteral("abc")), 5);

    QStringList marks;
    appendMark.registerHandler([](QStringList *out) { out->append(QStringLiteral("m")); });
    appendMark(&marks);
    appendMark(&marks);
    EXPECT_EQ(marks, (QStringList{"m", "m"}));
    EXPECT_TRUE(messageLog->texts().isEmpty()) << messageLog->texts().join('\n').toStdString();
}

TEST_F(CommandRegistryTest, ACommandWithoutAHandlerDoesNothingAndLogsItsNameOnce)
{
    // A missing handler yields the default value of the result type, 0 for int. This command is
    // called twice but logged once, so with appendMark the log holds two lines.
    EXPECT_EQ(lengthPlus(2, QStringLiteral("abc")), 0);
    EXPECT_EQ(lengthPlus(3, QString()), 0);
    QStringList marks;
    appendMark(&marks);
    EXPECT_TRUE(marks.isEmpty());
    EXPECT_EQ(messageLog->texts(), (QStringList{"command test.lengthPlus has no handler; nothing is done",
                                       "command test.appendMark has no handler; nothing is done"}));

    // Removed again, it is reported again.
    lengthPlus.registerHandler([](int base, const QString &) { return base; });
    // Having had a handler in between, the command is reported anew after its removal, which takes
    // the log from two lines to three.
    EXPECT_EQ(lengthPlus(7, QString()), 7);
    lengthPlus.unregister();
    EXPECT_FALSE(lengthPlus.isRegistered());
    EXPECT_EQ(lengthPlus(7, QString()), 0);
    EXPECT_EQ(messageLog->texts().size(), 3);
    EXPECT_EQ(messageLog->texts().last(), QStringLiteral("command test.lengthPlus has no handler; nothing is done"));
}

TEST_F(CommandRegistryTest, AScopedHandlerPutsThePreviousOneBack)
{
    lengthPlus.registerHandler([](int base, const QString &) { return base; });
    {
        ScopedCommandHandler scoped(lengthPlus, [](int, const QString &) { return 42; });
        EXPECT_EQ(lengthPlus(1, QString()), 42);
        {
            // Scopes nest: leaving the inner one restores 42, leaving the outer one restores the
            // plain handler, which returns its base.
            ScopedCommandHandler inner(lengthPlus, {});
            EXPECT_FALSE(lengthPlus.isRegistered()) << "an empty handler removes it for the scope";
        }
        EXPECT_EQ(lengthPlus(1, QString()), 42);
    }
    EXPECT_EQ(lengthPlus(1, QString()), 1);
    {
        ScopedCommandHandler scoped(appendMark, [](QStringList *out) { out->clear(); });
    }
    EXPECT_FALSE(appendMark.isRegistered()) << "nothing was there before the scope";
}

TEST_F(CommandRegistryTest, AHandleOfAnotherSignatureIsRefusedWithoutACall)
{
    int calls = 0;
    // The counter is part of the result, so it reveals hidden calls: the refused call leaves it at
    // 0, and the later valid one returns 1 + 1 = 2.
    lengthPlus.registerHandler([&calls](int base, const QString &) { return base + ++calls; });
    // The name has a handler, yet a command counts as registered only when the signature matches
    // too.
    EXPECT_FALSE(lengthPlusAsText.isRegistered());
    EXPECT_EQ(lengthPlusAsText(5), QString());
    EXPECT_EQ(calls, 0);
    ASSERT_FALSE(messageLog->texts().isEmpty());
    EXPECT_EQ(messageLog->texts().last(),
              QStringLiteral("command test.lengthPlus is called with another signature than its handler's; nothing is done"));
    EXPECT_EQ(lengthPlus(1, QString()), 2) << "the registered handler stays";
}
