/*
 * Checks the path tokens in a message, the drag data that carries such paths, and a chat window
 * from its opening to its closing. The first two tests are tables that need no window. The fixture
 * test is one long sequence whose steps build on each other: paths are handed over before the
 * session list is read, again while the pane loads, and then by a drop, and the composer must hold
 * them all in that order. Only then is a second session added.
 */
#include "ChatFixture.h"

#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartComposerInputShell.h>
#include <agent/chat/ChartPathTokens.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionPane.h>

#include <PrintQt.h>
#include <gtest/gtest.h>
#include <TestScreenshots.h>

#include <QDir>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

TEST(ChatTokens, TokensAreFoundWrittenAndStripped)
{
    struct Case {
        QString text;
        QStringList paths;
        QString stripped;
    };
    // A repeated path is listed once, at its first place. Spaces inside the brackets are trimmed,
    // and a doubled pair of brackets is stripped whole: "[[@ a ]] and [@b] and [@a]" leaves " and
    // and ", with the text around the tokens untouched.
    const Case cases[] = {
        {"look at [@PLC_1/HMI/screens/Home] please", {"PLC_1/HMI/screens/Home"}, "look at  please"},
        {"[[@ a ]] and [@b] and [@a]", {"a", "b"}, " and  and "},
        {"[@ ] no path", {}, " no path"},
        {"plain", {}, "plain"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pathTokensIn(c.text), c.paths) << c.text.toStdString();
        // "[@ ]" is the exception: it counts as a token and is stripped, yet it yields no path.
        EXPECT_EQ(containsPathToken(c.text), !c.paths.isEmpty() || c.text.startsWith("[@ ]"));
        EXPECT_EQ(stripPathTokens(c.text), c.stripped) << c.text.toStdString();
    }
    // Outer blanks are trimmed before the token is written, and a text of blanks alone gives no
    // token.
    EXPECT_EQ(pathToken(QStringLiteral("  Panel1/alarms#A1 ")), QStringLiteral("[@Panel1/alarms#A1]"));
    EXPECT_TRUE(pathToken(QStringLiteral("   ")).isEmpty());
}

TEST(ChatTokens, DragDataOfTheTreeAndTheLists)
{
    struct Case {
        QString format;
        QByteArray bytes;
        QStringList paths;
    };
    // In the first case "/r/n" is four plain characters that separate the paths, not a line break;
    // the second case uses real line breaks. Empty pieces are dropped and repeats kept once: Home,
    // Main, nothing, Home gives Home and Main.
    const Case cases[] = {
        {"darg_ai_project_tree", "PLC_1/HMI/screens/Home/r/nPLC_1/HMI/screens/Main/r/n/r/nPLC_1/HMI/screens/Home",
         {"PLC_1/HMI/screens/Home", "PLC_1/HMI/screens/Main"}},
        {"darg_ai_project_tree", "A\r\n B \n\nA", {"A", "B"}},
        {"darg_project_tree", "  PLC_0/Main  ", {"PLC_0/Main"}},
        {"text/plain", "PLC_0/Main", {}},
    };
    for (const Case &c : cases) {
        QMimeData data;
        data.setData(c.format, c.bytes);
        EXPECT_EQ(ChartFramePathChips::pathsFromMime(&data), c.paths) << c.bytes.toStdString();
        // Here the format's name decides; the plain text holds a path as well but is not taken.
        EXPECT_EQ(hasFramePathMime(&data), c.format.startsWith("darg_"));
    }
    EXPECT_TRUE(ChartFramePathChips::pathsFromMime(nullptr).isEmpty());
}

TEST_F(ChatFixture, FramePathsBecomeTokensInTheCurrentSessionsComposer)
{
    QWidget owner;
    AiChatDialog *window = createAiChatWindow(&owner);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("chat"));
    EXPECT_EQ(window->size(), QSize(920, 780));
    EXPECT_TRUE(window->isVisible());
    ChartSessionChat *chat = findSessionChat(window);
    ASSERT_TRUE(chat);
    // The search also accepts the chat itself as its starting point.
    EXPECT_EQ(findSessionChat(chat), chat);

    // The list is read on a worker: the paths of the hand-over that opened the window wait for the current chat,
    // and then while its pane loads.
    EXPECT_TRUE(chat->isListing());
    EXPECT_EQ(chat->sessionCount(), 0);
    EXPECT_FALSE(chat->currentPane());
    // An empty list is refused, while a real path is accepted though there is no pane yet to hold
    // it.
    EXPECT_FALSE(chat->insertFramePathsToCurrentSession({}));
    ASSERT_TRUE(chat->insertFramePathsToCurrentSession({"PLC_1/HMI/screens/Home"}));
    ChartSessionPane *pane = nullptr;
    bool loadingWhenListed = false;
    // The slot runs the moment the list arrives. The pane exists but its history is still loading,
    // so the first path is not in the composer yet and the second has to wait behind it.
    const QMetaObject::Connection listed = QObject::connect(chat, &ChartSessionChat::sessionsListed, chat, [&] {
        pane = chat->currentPane();
        loadingWhenListed = pane && pane->historyLoading;
        EXPECT_TRUE(pane && pane->composer()->toPlainText().isEmpty());
        EXPECT_TRUE(chat->insertFramePathsToCurrentSession({"PLC_1/HMI/screens/Main"}));
    });
    ASSERT_TRUE(waitFor([chat] { return !chat->isListing(); }));
    // The slot inserts a path and sets the test's own variables, so a later listing must not run
    // it again.
    QObject::disconnect(listed);
    ASSERT_TRUE(pane);
    EXPECT_TRUE(loadingWhenListed);
    EXPECT_EQ(chat->sessionCount(), 1);
    EXPECT_EQ(chat->sessionList()->item(0)->text(), QStringLiteral("New chat"));
    EXPECT_EQ(chat->currentPane(), pane);
    // The waiting paths are checked only after the history is there; before that the composer was
    // still empty.
    ASSERT_TRUE(waitForHistory(pane));
    EXPECT_EQ(pathTokensIn(pane->composer()->toPlainText()),
              QStringList({"PLC_1/HMI/screens/Home", "PLC_1/HMI/screens/Main"}));

    // A drop of a list's rows lands in the composer at the end of its text.
    QMimeData data;
    data.setData(QStringLiteral("darg_ai_project_tree"), "Panel1/alarms#A1/r/nPanel1/alarms#A2");
    QSignalSpy dropped(pane->inputShell(), &ChartComposerInputShell::pathsInsertedByDrop);
    // The point lies outside the shell, so the expected place at the end of the text does not come
    // from the drop position.
    QDropEvent drop(QPointF(-5, -5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the handler: the application routes drops only during a real drag.
    static_cast<QObject *>(pane->inputShell())->event(&drop);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(pathTokensIn(pane->composer()->toPlainText()),
              QStringList({"PLC_1/HMI/screens/Home", "PLC_1/HMI/screens/Main", "Panel1/alarms#A1", "Panel1/alarms#A2"}));

    // The picture is saved only when a folder is given; the checks do not depend on it.
    const QString folder = QuorvantisTest::screenshotFolder();
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(QStringLiteral("ai-chat-window.png")));

    // "+ New chat" adds a second session that becomes the current one.
    QTest::mouseClick(chat->findChild<QPushButton *>("ChartSessionNewChatButton"), Qt::LeftButton);
    EXPECT_EQ(chat->sessionCount(), 2);
    ASSERT_TRUE(chat->currentPane());
    // The button must switch to another pane with an empty composer, so the paths of the first
    // session do not follow.
    EXPECT_NE(chat->currentPane(), pane);
    EXPECT_TRUE(chat->currentPane()->composer()->toPlainText().isEmpty());
    EXPECT_EQ(chat->currentPane()->sessionId().size(), 36);

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(findSessionChat(window), chat) << "closing only hides the window";
}
