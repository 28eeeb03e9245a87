/*
 * Exercises the chat window through its widgets and its files: chats are written to a temporary
 * sessions folder, then a window or a single pane is opened on them and driven with real mouse and
 * key events. Stored chats are read on a worker and shown by the window's thread, so the tests
 * wait for the list or the history before they look, and some hold the worker back to change files
 * in between. The pane tests follow a message from the composer into the session, its file and
 * journal, and the bubbles of the conversation list. The last tests list folders without a window
 * and check the titles against what the chats' files and the index beside them hold.
 */
#include "ChatFixture.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartBubbleFits.h>
#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartRowReservations.h>
#include <agent/chat/RequirementReviewOfferWidget.h>
#include <agent/chat/ChartDroppedImages.h>
#include <agent/chat/ChartComposerImageStrip.h>
#include <agent/chat/ChartComposerInputShell.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionListing.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/HistorySessionDelegate.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/SessionJournal.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/session/ProjectChatIdentity.h>
#include <agent/session/SessionListIndex.h>
#include <agent/session/tests/NestedValues.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/ChartUserRegistry.h>

#include <MessageCapture.h>
#include <MissingPeer.h>
#include <PrintQt.h>
#include <foundation/files/tests/FileFaults.h>
#include <frames/tests/ModalAnswerer.h>
#include <TestScreenshots.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>
#include <QTextBrowser>
#include <QToolButton>
#include <QUuid>

#include <iostream>
#include <random>
#include <utility>
#include <foundation/files/FileBytes.h>

namespace {

// Writes a chat's file by hand, without messages, and gives it a modification time ageSeconds in
// the past, so a test fixes the order of the list without waiting. The same id written again
// replaces the file, as WriteOnly truncates it. A failed ASSERT leaves this helper only; the
// calling test goes on.
void writeSession(const QString &sessions, const QString &id, const QJsonObject &session, int ageSeconds)
{
    QDir().mkpath(sessions + "/" + id);
    const QString path = sessions + "/" + id + "/session.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"session", session}, {"messages", QJsonArray()}}).toJson());
    file.close();
    // An age of 100 gives a time 100 seconds ago, so that chat stands above one of age 300 where
    // the newest comes first.
    const QDateTime when = QDateTime::currentDateTime().addSecs(-ageSeconds);
    // The time is set in a second opening, after the close has written the content out: a write
    // after setFileTime would move the time to now again. ReadWrite, unlike WriteOnly, keeps the
    // content.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Titles in row order, so that comparing the list checks the sorting along with the texts.
QStringList rowTitles(const QListWidget *list)
{
    QStringList titles;
    for (int i = 0; i < list->count(); ++i)
        titles.append(list->item(i)->text());
    return titles;
}

// The row's × pressed, and Yes to its question.
void clickClose(QListWidget *list, int row)
{
    // The mark is reached by its place: the delegate computes its box from the row's rectangle,
    // and the click goes to the list's viewport at the middle of that box. The row must therefore
    // be laid out and in view.
    const QRect box = HistorySessionDelegate::closeBox(list->visualItemRect(list->item(row)));
    // The answerer has to exist before the click, since a modal question runs its own event loop
    // inside mouseClick and would hold it there until someone answers.
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    // Lets the events posted by the deletion run before the caller looks at the rows.
    QTest::qWait(20);
}

// The global thread pool held to one worker, kept busy while this lives or until released: what the window hands to a
// worker waits, and the window's own thread goes on.
class WorkersHeld
{
public:
    // Holds the pool by giving its single worker a task that blocks on m_free. Tasks started
    // afterwards queue behind it until release().
    WorkersHeld() : m_max(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        m_holding = QtConcurrent::run([this] {
            m_started.release();
            m_free.acquire();
        });
        // Waits until the blocking task really runs. Were the constructor to return earlier, the
        // holder would not yet be known to occupy the worker when the test starts its own work.
        EXPECT_TRUE(m_started.tryAcquire(1, 10000)) << "the pool's one worker is held";
    }
    // A test that returns early on a failed ASSERT still frees the worker; otherwise the blocked
    // task would hold the global pool for the tests after it.
    ~WorkersHeld() { release(); }
    void release()
    {
        // Makes release() harmless when called twice: the first call sets the flag and does the
        // work, and the destructor's call after an explicit release returns here. A second pass
        // would set the thread count again.
        if (std::exchange(m_released, true))
            return;
        m_free.release();
        // The task uses this object's semaphores, so it must have ended before they are destroyed.
        // The thread count is put back after that.
        m_holding.waitForFinished();
        QThreadPool::globalInstance()->setMaxThreadCount(m_max);
    }

private:
    // The pool's thread count before the hold, read before the constructor sets it to 1 and
    // restored by release().
    const int m_max;
    QSemaphore m_started;
    QSemaphore m_free;
    QFuture<void> m_holding;
    bool m_released = false;
};

// The chat window opened with the folder's chats held from the worker until meanwhile ran, then read there: the
// list is read but not shown, as the window's thread has not run since.
AiChatDialog *openWithTheListReadButNotShown(QWidget *owner, const std::function<void()> &meanwhile)
{
    // Taken before the window is made, so the read of the folder that the window starts is queued
    // behind the held worker.
    WorkersHeld held;
    AiChatDialog *window = createAiChatWindow(owner);
    // Runs while the read is still queued: what it changes in the folder is what the worker will
    // find.
    meanwhile();
    held.release();
    // waitForDone blocks this thread without running its event loop, so the worker's result stays
    // undelivered and the chat still reports isListing() to the caller. A qWait here would let the
    // list be shown and lose the gap that the tests need.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    return window;
}

} // namespace

// Fixture for the list of stored chats. sessions() asks a registry made for the call, so the tests
// write their chats into the folder the registry names and not into a path of their own.
class SessionListTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        // The users' folder outlives a test: each starts with no chats.
        QDir(sessions()).removeRecursively();
    }
    QString sessions() const
    {
        ChartUserRegistry registry;
        return registry.sessionsDirPath();
    }
};

// Follows the list from loading to its last deletion. Sorting, the pages made on demand, the
// current row after each deletion and the files left on disk are checked on the same window, so
// the steps depend on the rows the earlier ones left.
TEST_F(SessionListTest, NewestFirstWithPanesCreatedWhenShownAndRowsDeletedByTheirMark)
{
    // The ages 300, 100, 500 and 600 must give the order b, a, c, d. The writing order differs
    // from it, so a list in folder or creation order fails.
    writeSession(sessions(), "session-a", {{"id", "session-a"}, {"title", "Older A"}}, 300);
    writeSession(sessions(), "session-b", {{"id", "session-b"}, {"title", "Newer B"}}, 100);
    // A title of blanks counts as no title, as does the missing one of session-d: both rows show
    // the chat's id instead.
    writeSession(sessions(), "session-c", {{"id", "session-c"}, {"title", "  "}}, 500);
    writeSession(sessions(), "session-d", {{"id", "session-d"}}, 600);
    // A folder without a session.json is not a chat; the four rows and four pages expected below
    // leave it out.
    QDir().mkpath(sessions() + "/not-a-session");

    QWidget owner;
    AiChatDialog *window = createAiChatWindow(&owner);
    ChartSessionChat *chat = findSessionChat(window);
    ASSERT_TRUE(chat);
    QListWidget *list = chat->findChild<QListWidget *>("ChartSessionHistoryList");
    ASSERT_EQ(list, chat->sessionList());
    ASSERT_TRUE(waitForSessionList(chat));
    QTest::qWait(20);
    EXPECT_EQ(rowTitles(list), (QStringList{"Newer B", "Older A", "session-c", "session-d"}));
    EXPECT_TRUE(chat->paneAt(0)) << "the first row's pane exists after loading";
    EXPECT_FALSE(chat->paneAt(1)) << "the other rows keep a placeholder page";
    EXPECT_EQ(chat->paneStack()->count(), 4);
    EXPECT_EQ(list->item(0)->sizeHint(), QSize(list->viewport()->width(), 40));

    // Selecting a row is what makes its pane: page 1 was a placeholder until this click, and the
    // stack then shows the pane put in its place.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(list->currentRow(), 1);
    ASSERT_TRUE(chat->paneAt(1));
    EXPECT_EQ(chat->paneStack()->currentWidget(), chat->paneAt(1));
    EXPECT_EQ(chat->paneAt(1)->sessionTitle(), "Older A");
    QuorvantisTest::keepScreenshot(window->grab().toImage(), "ai-chat/session-list.png");

    // Deleting below the current row keeps it; the mark deletes without selecting, and takes the session's
    // dropped images with it.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_FALSE(saveDroppedImage(image, "drop", "session-d").isEmpty());
    ASSERT_FALSE(saveDroppedImage(image, "drop", "session-c").isEmpty());
    // Row 3 is session-d while row 1 is current. A mark that also selected its row would move the
    // current row, which must still be 1 afterwards.
    clickClose(list, 3);
    EXPECT_EQ(rowTitles(list), (QStringList{"Newer B", "Older A", "session-c"}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_FALSE(QFileInfo::exists(sessions() + "/session-d"));
    EXPECT_FALSE(QFileInfo::exists(droppedImagesFolder("session-d")));
    EXPECT_TRUE(QFileInfo::exists(droppedImagesFolder("session-c"))) << "only the deleted session's images go";
    // Deleting the current last row selects the new last row.
    list->setCurrentRow(2);
    // Here the deleted row is both the current one and the last, so the row above it, 1, becomes
    // current.
    clickClose(list, 2);
    EXPECT_EQ(rowTitles(list), (QStringList{"Newer B", "Older A"}));
    EXPECT_EQ(list->currentRow(), 1);
    // The lower row goes first so that the other keeps its index: after row 1 is deleted, row 0 is
    // the only one left. Deleting that one makes a fresh chat, and the list does not stay empty.
    clickClose(list, 1);
    clickClose(list, 0);
    ASSERT_EQ(list->count(), 1) << "the last row deleted leaves one new chat";
    EXPECT_EQ(list->item(0)->text(), "New chat");
    const QString freshId = chat->sessionIdAt(0);
    // An id without braces has 36 characters, 32 hexadecimal digits and 4 hyphens; with braces it
    // would have 38. The id also names a folder, so its form matters on disk.
    EXPECT_EQ(freshId.size(), 36);
    EXPECT_FALSE(freshId.contains('{'));
    EXPECT_FALSE(QUuid(freshId).isNull());
    EXPECT_FALSE(QFileInfo::exists(sessions() + "/session-a"));
    EXPECT_FALSE(QFileInfo::exists(sessions() + "/session-b"));
    EXPECT_FALSE(QFileInfo::exists(droppedImagesFolder("session-c")));
    delete window;
}

// Holds the worker to show that the window neither waits for the list nor loses what the user
// begins meanwhile, and that the stored chats are later joined to that chat without disturbing it.
TEST_F(SessionListTest, TheListIsReadOnAWorkerAndTheWindowAnswersMeanwhile)
{
    writeSession(sessions(), "session-a", {{"id", "session-a"}, {"title", "Older A"}}, 300);
    writeSession(sessions(), "session-b", {{"id", "session-b"}, {"title", "Newer B"}}, 100);
    // Held before the window is created, as the window starts its read when it opens.
    WorkersHeld held;
    QWidget owner;
    AiChatDialog *window = createAiChatWindow(&owner);
    ChartSessionChat *chat = findSessionChat(window);
    ASSERT_TRUE(chat);
    QListWidget *list = chat->sessionList();
    // The event loop runs for 50 ms. A list read on this thread would be filled by then, so the
    // empty list below shows that the read is waiting for the worker.
    QTest::qWait(50);
    EXPECT_TRUE(chat->isListing()) << "the folder is read on a worker, none of which runs";
    EXPECT_EQ(list->count(), 0);

    // The window answers meanwhile: "+ New chat" makes the current chat and its composer takes keys.
    QTest::mouseClick(chat->findChild<QPushButton *>("ChartSessionNewChatButton"), Qt::LeftButton);
    ASSERT_EQ(rowTitles(list), QStringList{"New chat"});
    ChartSessionPane *begun = chat->currentPane();
    ASSERT_TRUE(waitForHistory(begun));
    QTest::keyClicks(begun->composer(), "typed meanwhile");
    EXPECT_EQ(begun->composer()->toPlainText(), "typed meanwhile");
    EXPECT_TRUE(chat->isListing());

    // The spy is connected before the release, so the signal cannot come before it is watched.
    // Exactly one is expected for one read.
    QSignalSpy listed(chat, &ChartSessionChat::sessionsListed);
    held.release();
    ASSERT_TRUE(waitForSessionList(chat));
    EXPECT_EQ(listed.count(), 1);
    // The stored chats are placed below the chat begun meanwhile, newest first. That chat keeps
    // row 0, its pane and the text typed into it.
    EXPECT_EQ(rowTitles(list), (QStringList{"New chat", "Newer B", "Older A"}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(chat->currentPane(), begun) << "the chat begun meanwhile stays the current one";
    EXPECT_EQ(begun->composer()->toPlainText(), "typed meanwhile");
    // Opens a row that came after the begun chat: rows, pages and ids have to stay in step when
    // the stored chats are added, and row 2 must open session-a.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(2)).center());
    ASSERT_TRUE(chat->paneAt(2));
    EXPECT_EQ(chat->paneAt(2)->sessionId(), "session-a");
    delete window;
}

// A chat removed before the worker reads the folder is not found; one removed after it was read, before the list is
// shown, is not listed and is named in a warning; one changed meanwhile is listed as it is now.
TEST_F(SessionListTest, AChatRemovedOrChangedWhileTheListIsReadIsListedAsItIsWhenShown)
{
    // The ages order the chats as read: gone-after, gone-before, kept, retitled. The chat retitled
    // last is the oldest here, so its place as well as its title shows whether the list was
    // refreshed.
    writeSession(sessions(), "kept", {{"id", "kept"}, {"title", "Kept"}}, 400);
    writeSession(sessions(), "gone-before", {{"id", "gone-before"}, {"title", "Gone before the read"}}, 300);
    writeSession(sessions(), "gone-after", {{"id", "gone-after"}, {"title", "Gone after the read"}}, 200);
    writeSession(sessions(), "retitled", {{"id", "retitled"}, {"title", "Title as read"}}, 500);
    MessageCapture capture;
    QWidget owner;
    // This removal happens before the worker reads the folder, so the chat is unknown to the list
    // and no warning speaks of it. The ASSERT inside the lambda ends the lambda alone.
    AiChatDialog *window = openWithTheListReadButNotShown(
        &owner, [this] { ASSERT_TRUE(QDir(sessions() + "/gone-before").removeRecursively()); });
    ChartSessionChat *chat = findSessionChat(window);
    ASSERT_TRUE(chat);
    ASSERT_TRUE(chat->isListing());
    ASSERT_TRUE(QDir(sessions() + "/gone-after").removeRecursively());
    // Written after the read with an age of 0 seconds. The chat goes from the oldest to the
    // newest, so it must come first and carry its new title.
    writeSession(sessions(), "retitled", {{"id", "retitled"}, {"title", "Title now"}}, 0);

    ASSERT_TRUE(waitForSessionList(chat));
    QListWidget *list = chat->sessionList();
    EXPECT_EQ(rowTitles(list), (QStringList{"Title now", "Kept"}));
    EXPECT_EQ(chat->sessionIdAt(0), "retitled");
    // One warning is expected, for the chat that was read and then vanished. The chat removed
    // before the read must not add a second.
    const QStringList warnings = capture.texts(QtWarningMsg).filter("chat list:");
    ASSERT_EQ(warnings.size(), 1) << qPrintable(warnings.join('|'));
    EXPECT_TRUE(warnings.first().endsWith(" gone-after")) << qPrintable(warnings.first());
    ASSERT_TRUE(chat->paneAt(0));
    EXPECT_EQ(chat->paneAt(0)->sessionTitle(), "Title now");
    // With a chat dropped from what was read, row 1 must still open the chat it names.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(chat->paneAt(1));
    EXPECT_EQ(chat->paneAt(1)->sessionId(), "kept");
    delete window;
}

// A chat's folder moved (renamed) in the sessions folder after the worker read the list, before it is shown: the
// chat is listed under its new folder, with its title, and opens from there.
TEST_F(SessionListTest, AChatFolderMovedWhileTheListIsReadIsListedWhereItIsNow)
{
    writeSession(sessions(), "stays", {{"id", "stays"}, {"title", "Stays"}}, 400);
    writeSession(sessions(), "moving", {{"id", "moving"}, {"title", "Moved meanwhile"}}, 300);
    QWidget owner;
    AiChatDialog *window = openWithTheListReadButNotShown(&owner, [] {});
    ChartSessionChat *chat = findSessionChat(window);
    ASSERT_TRUE(chat);
    ASSERT_TRUE(chat->isListing());
    // Renaming the folder leaves the file's modification time alone, so the chat keeps its place
    // above the older one.
    ASSERT_TRUE(QDir().rename(sessions() + "/moving", sessions() + "/moved"));

    ASSERT_TRUE(waitForSessionList(chat));
    QListWidget *list = chat->sessionList();
    EXPECT_EQ(rowTitles(list), (QStringList{"Moved meanwhile", "Stays"}));
    // The id comes from the folder's name now, not from the file, whose session still says
    // "moving". The click below then checks that the pane finds the chat under that id.
    EXPECT_EQ(chat->sessionIdAt(0), "moved");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(chat->paneAt(0));
    EXPECT_EQ(chat->paneAt(0)->sessionTitle(), "Moved meanwhile");
    delete window;
}

// A sign-in changes the sessions folder under an open window: the old user's panes must go and the
// new user's folder must be read in their place.
TEST_F(SessionListTest, UserChangesReloadTheListAndClosingAsksNothingWhenIdle)
{
    // The session has a title but no id of its own, and is listed all the same.
    writeSession(sessions(), "guest-1", {{"title", "Guest chat"}}, 10);
    QWidget owner;
    AiChatDialog *window = createAiChatWindow(&owner);
    ChartSessionChat *chat = findSessionChat(window);
    ASSERT_TRUE(waitForSessionList(chat));
    EXPECT_EQ(rowTitles(chat->sessionList()), QStringList{"Guest chat"});
    // A QPointer turns null when its object is deleted, which lets the test ask about the old pane
    // without touching freed memory.
    QPointer<ChartSessionPane> old = chat->paneAt(0);
    ASSERT_TRUE(old);
    chat->userRegistry()->setLogin("tester", "sk-user-change-0001", QString(), 7);
    // Checked straight after setLogin with no events run in between, so the panes have to be gone
    // by the time the call returns; a deferred deletion would fail here.
    EXPECT_FALSE(old) << "the previous user's panes are shut down and deleted";
    ASSERT_TRUE(waitForSessionList(chat));
    // The new user has no stored chats, so the list holds one new chat and nothing of the guest's.
    EXPECT_EQ(rowTitles(chat->sessionList()), QStringList{"New chat"});
    EXPECT_TRUE(chat->userRegistry()->sessionsDirPath().contains("tester_"));

    // No answerer is set up here. A modal question would hold close() in its own loop, so the test
    // relies on an idle window closing without one.
    window->close();
    EXPECT_FALSE(window->isVisible()) << "nothing runs, so nothing is asked";
    delete window;
}

// Row heights and widths are given as size hints, which do not follow the list by themselves. The
// test checks the value used while there is no width, and the update after each way the width can
// change.
TEST_F(SessionListTest, RowsAddedBeforeTheListHasAWidthAre40By40UntilTheFirstLayout)
{
    ChartSessionChat chat;
    ASSERT_TRUE(waitForSessionList(&chat));
    QListWidget *list = chat.sessionList();
    // Forces the state before the first layout, in which the viewport has no width to give the
    // rows.
    list->viewport()->resize(0, 0);
    QTest::mouseClick(chat.findChild<QPushButton *>("ChartSessionNewChatButton"), Qt::LeftButton);
    // Two rows: the new chat that an empty folder gives, and the one the button adds.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->sizeHint(), QSize(40, 40));
    chat.resize(700, 500);
    chat.show();
    // Waits for a width above 40, so that the check below cannot pass on the provisional hint of
    // 40 by 40.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->viewport()->width() > 40; }, 10000));
    const auto expectRowsAsWideAsTheList = [&](const char *when) {
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(list->item(row)->sizeHint(), QSize(list->viewport()->width(), 40)) << when << ", row " << row;
    };
    expectRowsAsWideAsTheList("once shown");

    // The splitter set from code moves the list without resizing the chat and without a splitterMoved signal.
    auto *splitter = chat.findChild<QSplitter *>();
    ASSERT_TRUE(splitter);
    const int before = list->viewport()->width();
    // The two sizes and the handle add up to the splitter's width, so the list really gets its 320
    // pixels. With a splitter 700 wide and a handle of 5, the second part is 375.
    splitter->setSizes({320, splitter->width() - splitter->handleWidth() - 320});
    // Waits for the width to differ from the one before; otherwise the check that follows could
    // pass on the old layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->viewport()->width() != before; }, 10000));
    expectRowsAsWideAsTheList("once the splitter moved");
}

// An installation that names a cloud platform, for the scope's life: who has not signed in meets the sign-in gate.
class NamedPlatform
{
public:
    // Copies the current settings and changes the platform's address alone, so the rest of the
    // configuration is as other tests see it. The settings are global, hence the saved copy and
    // the restore in the destructor.
    NamedPlatform() : m_saved(AiServiceSettings::current())
    {
        AiServiceSettings service = m_saved;
        service.platformBaseUrl = "http://127.0.0.1:9/platform";
        AiServiceSettings::setCurrent(service);
    }
    ~NamedPlatform() { AiServiceSettings::setCurrent(m_saved); }
    // Not copyable, since each copy would put the saved settings back at its own end, the first of
    // them while the scope still needs the changed ones.
    NamedPlatform(const NamedPlatform &) = delete;
    NamedPlatform &operator=(const NamedPlatform &) = delete;

private:
    AiServiceSettings m_saved;
};

// Fixture for single panes, built without the chat window around them. Each test gets a registry
// of its own with the user's paths and settings loaded, and hands it to the panes it makes.
class PaneTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        registry = std::make_unique<ChartUserRegistry>();
        registry->applyUserPaths();
        registry->reloadAiSettings();
    }
    void TearDown() override
    {
        // The registry goes before the base fixture is torn down, the reverse of SetUp.
        registry.reset();
        ChatFixture::TearDown();
    }
    // A stored chat of that many turns, "Explain block N" each answered "Block N counts the parts of its line.".
    void storeLongChat(const QString &id, int turns)
    {
        // Stores the chat through AgentSession, so the file has the form the application writes.
        // The ASSERTs end this helper alone, which is why its callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const QString sessions = registry->ensureSessionsDir();
        ASSERT_TRUE(ChartSessionBackup::ensureSessionDir(sessions, id));
        AgentSession stored;
        stored.setStorageFile(ChartSessionBackup::sessionFilePath(sessions, id));
        for (int turn = 1; turn <= turns; ++turn) {
            stored.appendUserMessage(QString("Explain block %1").arg(turn), {});
            stored.appendAssistantText(QString("Block %1 counts the parts of its line.").arg(turn));
        }
        ASSERT_TRUE(stored.save());
    }
    // Panes take it as a plain pointer. They are locals of the test bodies and so are destroyed
    // before TearDown drops it.
    std::unique_ptr<ChartUserRegistry> registry;
};

TEST_F(PaneTest, LockedUntilTheHistoryIsLoaded)
{
    ChartSessionPane pane(registry.get(), "pane-1", "New chat");
    // Connected right after construction. The history's end is announced once the event loop runs,
    // so the three checks that follow still see the locked pane.
    QSignalSpy loaded(&pane, &ChartSessionPane::historyLoadFinished);
    EXPECT_FALSE(pane.actionButton()->isEnabled());
    EXPECT_TRUE(pane.composer()->isReadOnly());
    EXPECT_FALSE(pane.inputShell()->isEnabled());
    ASSERT_TRUE(loaded.wait(2000));
    EXPECT_TRUE(pane.actionButton()->isEnabled());
    EXPECT_FALSE(pane.composer()->isReadOnly());
    EXPECT_EQ(pane.actionButton()->toolTip(), "Send");
    EXPECT_EQ(pane.actionButton()->text(), QString::fromUtf8("\u2191"));
}

// Three static helpers of the pane, checked without making a pane.
TEST_F(PaneTest, RealTitlesStopIconAndHistorySummaries)
{
    // Titles are compared with the blanks around them ignored, so a default title between spaces
    // is still a default one. Empty and blank titles are not real either.
    const struct {
        QString title;
        bool real;
    } titles[] = {{QString::fromUtf8(" \u65B0\u5BF9\u8BDD "), false}, {"New chat", false}, {"", false}, {"  ", false},
                  {"Motor FB", true}};
    for (const auto &c : titles)
        EXPECT_EQ(ChartSessionPane::isRealTitle(c.title), c.real) << c.title.toStdString();

    // At size 28 the white square is 10 pixels wide and starts at (28 - 10) / 2 = 9. Pixels 9 and
    // 18 are therefore white, and their neighbours 8 and 19 show the red around it.
    const QImage big = ChartSessionPane::makeStopIcon(28).toImage();
    EXPECT_EQ(big.size(), QSize(28, 28));
    EXPECT_EQ(QColor(big.pixel(14, 14)), QColor(Qt::white));
    EXPECT_EQ(QColor(big.pixel(9, 14)), QColor(Qt::white)) << "the square spans 9..19";
    EXPECT_EQ(QColor(big.pixel(18, 14)), QColor(Qt::white));
    EXPECT_EQ(QColor(big.pixel(14, 9)), QColor(Qt::white));
    EXPECT_EQ(QColor(big.pixel(8, 14)), QColor(185, 28, 28));
    EXPECT_EQ(QColor(big.pixel(19, 14)), QColor(185, 28, 28));
    // A request for 10 pixels is raised to 12. There the square is 5 wide from (12 - 5) / 2 = 3.5,
    // so pixel 6 lies inside it and pixel 2 outside.
    const QImage small = ChartSessionPane::makeStopIcon(10).toImage();
    EXPECT_EQ(small.size(), QSize(12, 12)) << "never below 12 pixels";
    EXPECT_EQ(QColor(small.pixel(6, 6)), QColor(Qt::white));
    EXPECT_EQ(QColor(small.pixel(2, 6)), QColor(185, 28, 28)) << "5 pixels from 3.5";

    // A summary needs both the system role and the marker at the start of the content. The role
    // may have blanks and any case, and blanks may precede the marker, but the marker's own case
    // counts: the lower-case one is refused.
    const struct {
        QJsonObject message;
        bool summary;
    } messages[] = {
        {{{"role", " SYSTEM "}, {"content", " [[HISTORY_SUMMARY]]{\"a\":1}"}}, true},
        {{{"role", "system"}, {"content", "[[history_summary]]{}"}}, false},
        {{{"role", "user"}, {"content", "[[HISTORY_SUMMARY]]{}"}}, false},
    };
    for (const auto &c : messages)
        EXPECT_EQ(ChartSessionPane::isHistorySummaryMessage(c.message), c.summary);
}

// Walks through the modes in both directions, because each one has to undo what the last one
// changed: the agent's mode, the audit box and the composer's placeholder.
TEST_F(PaneTest, ModesConfigureTheAgentAndTheAuditSwitchSavesTheSettings)
{
    ChartSessionPane pane(registry.get(), "pane-modes", "Modes");
    pane.resize(700, 500);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    EXPECT_TRUE(pane.hasRealTitle());
    QComboBox *combo = pane.findChild<QComboBox *>("ChartSessionModeCombo");
    QCheckBox *audit = pane.findChild<QCheckBox *>("ChartSessionSemanticAuditCheck");
    ASSERT_TRUE(combo && audit);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(pane.agentChart()->interactionMode(), 1);
    EXPECT_TRUE(audit->isVisible());
    const QString defaultPlaceholder = pane.composer()->placeholderText();

    // Changes the mode by keys, since a combo box emits activated for the user's choices but not
    // for setCurrentIndex. One key moves one row, so a choice must be next to the current index: 0
    // to 2 goes through 1.
    const auto choose = [combo](int index) {
        combo->setFocus();
        QTest::keyClick(combo, index > combo->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    };
    choose(0);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(pane.agentChart()->interactionMode(), 0);
    EXPECT_FALSE(audit->isVisible());
    choose(1);
    choose(2);
    EXPECT_EQ(combo->currentIndex(), 2);
    // The agent is at 1 from the step before, and stays there. The tool test is a matter of the
    // pane, visible in the placeholder and in the empty system prompt.
    EXPECT_EQ(pane.agentChart()->interactionMode(), 1) << "Tool Test leaves the agent as it was";
    EXPECT_TRUE(audit->isVisible());
    EXPECT_TRUE(pane.composer()->placeholderText().startsWith("Tool test: ListCatalog"));
    EXPECT_TRUE(pane.session()->systemPrompt().isEmpty());
    choose(1);
    choose(0);
    EXPECT_EQ(pane.agentChart()->interactionMode(), 0);
    EXPECT_FALSE(audit->isVisible());
    // The placeholder of the tool test must not linger; the text noted at the start has to be
    // back.
    EXPECT_EQ(pane.composer()->placeholderText(), defaultPlaceholder);

    // Mode 0 hides the audit box, so the test returns to 1 before clicking it.
    choose(1);
    QSignalSpy changed(registry.get(), &ChartUserRegistry::settingsChanged);
    // Clicks 8 pixels from the left, on the box itself. The middle of the widget may lie beyond
    // its label, where a check box ignores a click.
    QTest::mouseClick(audit, Qt::LeftButton, Qt::NoModifier, QPoint(8, audit->height() / 2));
    EXPECT_TRUE(audit->isChecked());
    EXPECT_EQ(changed.count(), 1);
    // The settings are read back from disk, not from memory: the click must have saved them by the
    // time it returns, with one settingsChanged.
    QFile file(registry->aiSettings()->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(file.readAll()).object().value("semantic_audit_enabled").toBool());
}

// Checks two limits of the pane's layout, the composer's greatest height and the distance from the
// bottom within which the conversation still follows new rows.
TEST_F(PaneTest, ComposerGrowsToEightLinesAndTheListFollowsItsBottom)
{
    ChartSessionPane pane(registry.get(), "pane-size", "Size");
    pane.resize(700, 500);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    QPlainTextEdit *composer = pane.findChild<QPlainTextEdit *>("ChartSessionComposer");
    QTest::qWait(20);
    EXPECT_EQ(composer->height(), 36);
    int previous = composer->height();
    int grown = 0;
    for (int line = 2; line <= 10; ++line) {
        // Shift+Return starts a new line where Return alone would send the message. The loop ends
        // with ten lines, two more than the composer will show.
        QTest::keyClick(composer, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(composer, QStringLiteral("line %1").arg(line));
        QTest::qWait(5);
        if (composer->height() > previous)
            ++grown;
        previous = composer->height();
    }
    const int lineSpacing = composer->fontMetrics().lineSpacing();
    // With a line spacing of 17 pixels this is 17 * 8 + 8 = 144. The ninth and tenth lines add
    // nothing to it.
    EXPECT_EQ(composer->height(), lineSpacing * 8 + 8) << "eight lines, then it scrolls";
    // The growth has to come in steps, not in one jump. Fewer than one per line is allowed, as the
    // starting height of 36 may already hold more than the first line.
    EXPECT_GE(grown, 5);
    EXPECT_EQ(composer->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    ChartSessionVirtualList *list = pane.conversationList();
    // Thirty rows of 100 pixels in a pane 500 high give far more than the 200 pixels of scrolling
    // required below.
    for (int i = 0; i < 30; ++i)
        list->appendRow(new QLabel(QStringLiteral("row %1").arg(i)), 100);
    QTest::qWait(20);
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the list sticks to its bottom";
    // The boundary of following: 65 pixels above the end is too far, 64 still counts as the
    // bottom.
    bar->setValue(bar->maximum() - 65);
    EXPECT_FALSE(pane.followsBottom());
    bar->setValue(bar->maximum() - 64);
    EXPECT_TRUE(pane.followsBottom());
}

// A refresh of the rows that falls due while a nested event loop runs must wait, because the code
// that opened that loop is still in the middle of its work.
TEST_F(PaneTest, APulseDeadlineArmedInsideANestedLoopRunsAfterIt)
{
    ChartSessionPane pane(registry.get(), "pane-pulse", "Pulse");
    ASSERT_TRUE(waitForHistory(&pane));
    // Entering the guard stands for a modal dialog's loop. The guard is shared by the whole
    // process, so enter and leave must be paired; the check between them is an EXPECT, which does
    // not return and skip the leave.
    ChartNestedLoopGuard::enter();
    pane.scheduleRowRefresh();
    QTest::qWait(300);
    EXPECT_TRUE(pane.rowRefreshPending());
    ChartNestedLoopGuard::leave();
    // Once the guard is left, the pending refresh has to run by itself, without being scheduled
    // again.
    QTest::qWait(300);
    EXPECT_FALSE(pane.rowRefreshPending());
}

// Sends without a sign-in while a platform is named. The message must not be lost: it is stored
// and drawn with a notice as its answer, but no turn is streamed and no project archive is made.
TEST_F(PaneTest, NotSignedInTheMessageIsStoredWithTheNoticeAndNothingIsArchived)
{
    // Declared before the pane, so the pane lives entirely under these settings and they are
    // restored after it is gone.
    const NamedPlatform platform;
    ChartSessionPane pane(registry.get(), "pane-guest", "New chat");
    pane.resize(700, 500);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    EXPECT_FALSE(pane.hasRealTitle());
    QSignalSpy titles(&pane, &ChartSessionPane::titleChanged);
    // Extras are merged into the next message sent. One key here clashes with a key the pane
    // writes itself, and the other does not, so both rules of the merge show below.
    pane.pendingExtras = {{"user_plain", "from a card"}, {"plc_target_ui_action", "pick"}};
    const QString request = "Explain the start sequence of the conveyor and its interlocks in detail please";
    QTest::keyClicks(pane.composer(), request);
    QTest::keyClick(pane.composer(), Qt::Key_Return);

    EXPECT_TRUE(pane.composer()->toPlainText().isEmpty());
    EXPECT_TRUE(pane.pendingExtras.isEmpty());
    ASSERT_EQ(titles.count(), 1);
    // The title is the first 48 characters of the request with blanks trimmed, cut even inside a
    // word: here it ends in "conveyor and i".
    EXPECT_EQ(titles.first().first().toString(), request.left(48).trimmed());
    EXPECT_TRUE(pane.hasRealTitle()) << "a send that is not agent-ready fixes the title";
    const QJsonArray messages = pane.session()->messages();
    ASSERT_EQ(messages.size(), 2);
    const QJsonObject user = messages.at(0).toObject();
    EXPECT_EQ(user.value("content").toString(), request);
    EXPECT_EQ(user.value("user_plain").toString(), request) << "the pane's own key wins";
    EXPECT_EQ(user.value("plc_target_ui_action").toString(), "pick");
    EXPECT_FALSE(user.contains("project_backup"));
    EXPECT_TRUE(messages.at(1).toObject().value("content").toString().contains(
        "You are not logged in. Please log in to your account first."));
    QList<QTextBrowser *> bodies = pane.findChildren<QTextBrowser *>("ChartAssistantBody");
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.first()->toPlainText(), "You are not logged in. Please log in to your account first.");
    EXPECT_TRUE(pane.findChild<QWidget *>("ChartUserShell"));
    EXPECT_FALSE(pane.findChild<QWidget *>("ChartSessionStreamingBubble"));
    // The whole sessions folder is searched, subfolders included, so an archive in any chat's
    // folder would be found.
    QStringList archives;
    QDirIterator it(registry->sessionsDirPath(), {"*.prj.data"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        archives.append(it.next());
    EXPECT_TRUE(archives.isEmpty());
    QuorvantisTest::keepScreenshot(pane.grab().toImage(), "ai-chat/not-signed-in.png");

    // Stored in the session's own folder, reduced to what the file keeps.
    pane.session()->waitForAutoSave();
    QFile file(ChartSessionBackup::sessionFilePath(registry->sessionsDirPath(), "pane-guest"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("\n    ")) << "indented";
    // The key was in the message in memory a moment ago; it is one of those left out of the file.
    EXPECT_FALSE(bytes.contains("user_plain"));
}

// An image in the strip reaches the message as a reference in its text and as an attached file.
// The two cases tell whether the text already held the reference.
TEST_F(PaneTest, ImagesOfTheStripTravelAsFileReferencesOfTheText)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const QString imagePath = dir.filePath("pump.png");
    ASSERT_TRUE(image.save(imagePath));
    const QString token = "file:" + QFileInfo(imagePath).absoluteFilePath();
    struct Case {
        const char *session;
        QString typed;
        QString stored;
    };
    // A reference already typed is left as it is and not repeated; otherwise it is appended after
    // one blank. Both cases must end with one attached file.
    const Case cases[] = {
        {"pane-image-in-text", "Look at [@" + token + "]", "Look at [@" + token + "]"},
        {"pane-image-appended", "Look at this", "Look at this [@" + token + "]"},
    };
    for (const Case &c : cases) {
        ChartSessionPane pane(registry.get(), c.session, "New chat");
        pane.resize(700, 500);
        pane.show();
        ASSERT_TRUE(waitForHistory(&pane));
        ChartComposerImageStrip *strip = pane.inputShell()->imageStrip();
        // The token is put into the strip directly, standing for an image that was dropped or
        // pasted.
        strip->addTokens({token});
        pane.composer()->setPlainText(c.typed);
        QTest::keyClick(pane.composer(), Qt::Key_Return);

        const QJsonObject user = pane.session()->messages().at(0).toObject();
        EXPECT_EQ(user.value("content").toString(), c.stored) << c.session;
        EXPECT_EQ(user.value("user_plain").toString(), c.stored) << c.session;
        const QJsonArray files = user.value("attached_files").toArray();
        ASSERT_EQ(files.size(), 1) << c.session;
        EXPECT_EQ(files.at(0).toObject().value("kind").toString(), "image");
        EXPECT_EQ(files.at(0).toObject().value("path").toString(), token);
        EXPECT_EQ(files.at(0).toObject().value("local_path").toString(), QFileInfo(imagePath).absoluteFilePath());
        EXPECT_TRUE(strip->tokens().isEmpty()) << "the strip is cleared by the send";
        EXPECT_TRUE(pane.findChild<QWidget *>("ChartUserBubbleImageStrip")) << "the bubble shows the image";
    }
}

// A chat whose file cannot be read (damaged, or edited to an id of another form than the IDE makes) opens empty and
// says so; the file is kept aside as it was, and the chat's next save writes a file of its own.
TEST_F(PaneTest, ADamagedChatFileIsKeptAsideAndSaid)
{
    registry->setLogin("tester", "sk-pane-damaged-0001", QString(), 3);
    // The first file is cut off and is no JSON at all. The second parses, but its session id is a
    // path; since ids name folders, the chat is refused for its form, and its message must not
    // appear.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"not JSON", "{\"session\": {\"id\"", "json_parse_error"},
        {"a path for an id", R"({"session":{"id":"/"},"messages":[{"role":"user","content":"from elsewhere"}]})",
         "invalid_format: the session id is not one the IDE makes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new id per case, so the copy kept aside by one case cannot satisfy the checks of the
        // next.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ASSERT_TRUE(ChartSessionBackup::ensureSessionDir(registry->sessionsDirPath(), id));
        const QString path = ChartSessionBackup::sessionFilePath(registry->sessionsDirPath(), id);
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        ChartSessionPane pane(registry.get(), id, "New chat");
        pane.resize(700, 500);
        pane.show();
        ASSERT_TRUE(waitForHistory(&pane));
        QLabel *bar = pane.findChild<QLabel *>("sessionDamagedBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        // The text gives the reason and the path of the kept copy, which is the chat's own path
        // with ".damaged" added.
        EXPECT_EQ(bar->text(), QStringLiteral("This chat's file could not be read (%1), so the chat starts empty; the "
                                              "file was kept as %2.damaged.")
                                   .arg(QLatin1String(c.why), path));
        EXPECT_TRUE(pane.session()->messages().isEmpty());
        QByteArray kept;
        ASSERT_TRUE(readFileBytes(path + ".damaged", kept));
        EXPECT_EQ(kept, c.bytes);
        QTest::keyClicks(pane.composer(), "A new first message");
        QTest::keyClick(pane.composer(), Qt::Key_Return);
        pane.session()->waitForAutoSave();
        QByteArray saved;
        ASSERT_TRUE(readFileBytes(path, saved));
        EXPECT_TRUE(saved.contains("A new first message"));
        // Read a second time after the save: the new file goes to the chat's path, and the copy
        // keeps the bytes it had.
        ASSERT_TRUE(readFileBytes(path + ".damaged", kept));
        EXPECT_EQ(kept, c.bytes);
    }
}

// Messages sent through the composer carrying a report nested at, near and past the depth the chat's file can hold,
// and the chat's outcome report past it, saved as the chat saves (whole, then by its journal): the chat window opens
// the chat again whole, nothing of it said to be damaged, each report as deep as the file carries it and the rest of
// it as its JSON text.
TEST_F(PaneTest, AChatHoldingValuesAtEveryDepthReopensWhole)
{
    const NamedPlatform platform;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A message lies inside the file's root and its list of messages, its report inside three containers; the
    // chat's outcome report inside the root alone.
    const int inMessage = 3;
    // The deepest report the file can carry whole. A message's report has three containers around
    // it, the root, the list and the message, so they are taken off the depth the reader accepts.
    const int bound = NestedValues::kReaderDepth - inMessage;
    // A fixed seed, so a failing shape of nesting comes back on the next run.
    std::mt19937 random(206);
    // As deep as the reader goes, and lying inside the root besides, so it is one level too deep
    // for the file.
    std::vector<bool> outcome = NestedValues::drawKinds(NestedValues::kReaderDepth, random);
    // The outermost container is forced to be an object, as setLatestOutcomeReport below takes
    // one; toObject() of an array would give an empty object and test nothing.
    outcome.front() = true;
    QJsonArray expected;
    {
        ChartSessionPane pane(registry.get(), id, "New chat");
        pane.resize(700, 500);
        pane.show();
        ASSERT_TRUE(waitForHistory(&pane));
        QList<std::vector<bool>> reports;
        int journalled = 0;
        // Nine depths: 1, then bound - 4 to bound + 3. The last three are past what the file can
        // hold. The nine messages are counted again in the reopened chat.
        for (const int depth : {1, bound - 4, bound - 3, bound - 2, bound - 1, bound, bound + 1, bound + 2, bound + 3}) {
            reports.append(NestedValues::drawKinds(depth, random));
            // Set anew before each send, because sending uses the extras up.
            pane.pendingExtras = {{"turn_usage", NestedValues::chain(reports.last())}};
            QTest::keyClicks(pane.composer(), QString("A report %1 levels deep").arg(depth));
            QTest::keyClick(pane.composer(), Qt::Key_Return);
            pane.session()->waitForAutoSave();
            // Looks for a journal after each save. Without at least one, the test would have
            // covered whole saves alone.
            journalled += QFileInfo::exists(SessionJournal::pathOf(pane.session()->storageFile())) ? 1 : 0;
        }
        pane.session()->setLatestOutcomeReport(NestedValues::chain(outcome).toObject());
        pane.session()->waitForAutoSave();
        EXPECT_FALSE(pane.findChild<QLabel *>("sessionSaveFailureBar")->isVisible());
        EXPECT_GT(journalled, 0) << "some saves are steps of the journal";
        int report = 0;
        // The expected chat is the one in memory with each report replaced by the form it has
        // after a round through the file. Reports are matched by order, and the notices between
        // the messages carry none.
        for (const QJsonValue &value : pane.session()->toJson().value("messages").toArray()) {
            QJsonObject message = value.toObject();
            if (message.contains("turn_usage"))
                message.insert("turn_usage", NestedValues::readBack(reports.at(report++), inMessage));
            expected.append(message);
        }
        ASSERT_EQ(report, reports.size()) << "each message keeps its report";
    }
    // The first pane ended with its block, so two panes do not hold the same chat at once, and
    // what is shown here comes from the disk.
    ChartSessionPane reopened(registry.get(), id, "New chat");
    reopened.resize(700, 500);
    reopened.show();
    ASSERT_TRUE(waitForHistory(&reopened));
    EXPECT_FALSE(reopened.findChild<QLabel *>("sessionDamagedBar")->isVisible());
    EXPECT_TRUE(reopened.session()->journalNotes().isEmpty()) << qPrintable(reopened.session()->journalNotes().join('|'));
    const QJsonObject content = reopened.session()->toJson();
    EXPECT_TRUE(content.value("messages").toArray() == expected) << "the chat reopens as its file carries it";
    // The outcome report has one container around it, the root, where a message's report has
    // three.
    EXPECT_TRUE(content.value("latest_outcome_report") == NestedValues::readBack(outcome, 1));
    EXPECT_EQ(reopened.findChildren<QWidget *>("ChartUserShell").size(), 9);
    QuorvantisTest::keepScreenshot(reopened.grab().toImage(), "ai-chat/deep-reports-reopened.png");
}

// No project is open, so the backup before the turn fails. The message has to say that it cannot
// be reverted, and the agent must get the turn all the same.
TEST_F(PaneTest, AFailedProjectBackupIsSaidInTheTurnWhichStillRuns)
{
    registry->setLogin("tester", "sk-pane-notice-0001", QString(), 3);
    ChartSessionPane pane(registry.get(), QUuid::createUuid().toString(QUuid::WithoutBraces), "New chat");
    pane.resize(700, 500);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    QSignalSpy busy(pane.agentChart(), &AgentChart::busyChanged);
    QTest::keyClicks(pane.composer(), "List the blocks");
    QTest::keyClick(pane.composer(), Qt::Key_Return);
    const QList<QLabel *> notices = pane.findChildren<QLabel *>("ChartSessionTurnNotice");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first()->text(),
              "The project backup of this message failed (no project is open): it cannot be reverted.");
    const QJsonObject user = pane.session()->lastUserMessage();
    // The message has a backup id but no backup entry.
    EXPECT_FALSE(user.contains("project_backup"));
    EXPECT_FALSE(user.value("user_backup_id").toString().isEmpty());
    // wait() returns false when the signal came before it began, so a signal already recorded by
    // the spy counts as well.
    EXPECT_TRUE(busy.wait(2000) || !busy.isEmpty()) << "the agent got the turn";
    QuorvantisTest::keepScreenshot(pane.grab().toImage(), "ai-chat/backup-failed.png");
}

// A chat that can no longer be saved (a full disk, a read-only folder) says so once in a bar of the pane, the file
// keeping what it held; every change is saved again, and the first save that succeeds takes the bar away.
TEST_F(PaneTest, AChatThatCannotBeSavedSaysSoOnceAndIsSavedAgainLater)
{
    const NamedPlatform platform;
    // Two ways for a save to fail, each with a chat of its own: no room to append, and a folder
    // that takes no writes.
    enum Fault { FullDisk, ReadOnlySessionFolder };
    for (const Fault fault : {FullDisk, ReadOnlySessionFolder}) {
        SCOPED_TRACE(fault == FullDisk ? "full disk" : "read-only folder");
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ChartSessionPane pane(registry.get(), id, "New chat");
        pane.resize(700, 500);
        pane.show();
        ASSERT_TRUE(waitForHistory(&pane));
        QLabel *bar = pane.findChild<QLabel *>("sessionSaveFailureBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isVisible());
        // The file is written off the window's thread: each send waits for its write and for what it tells.
        const auto send = [&pane](const QString &text) {
            QTest::keyClicks(pane.composer(), text);
            QTest::keyClick(pane.composer(), Qt::Key_Return);
            pane.session()->waitForAutoSave();
            // waitForAutoSave ends when the write is done. Its outcome reaches the pane as an
            // event of this thread, and the bar changes only once that event has run.
            QCoreApplication::processEvents();
        };
        send("The first message is saved");
        const QString path = ChartSessionBackup::sessionFilePath(registry->sessionsDirPath(), id);
        // The chat as a reader finds it: the file and the steps its journal adds.
        const auto fileText = [&path] {
            // Reads the file with its journal, since a save may only append a step and leave
            // session.json as it was. An unreadable chat gives empty bytes, which no check here
            // accepts.
            QJsonObject content;
            return SessionJournal::read(path, &content, nullptr) ? QJsonDocument(content).toJson() : QByteArray();
        };
        ASSERT_TRUE(fileText().contains("The first message is saved"));
        const QByteArray before = fileText();
        int shown = 0;
        {
            // At most one of the two faults is set. They are owned by this block, so the disk is
            // whole again as soon as it ends.
            std::unique_ptr<FileSizeLimit> full;
            std::unique_ptr<ReadOnlyFolder> readOnly;
            if (fault == FullDisk) {
                // Less room than the smallest step a save appends.
                full = std::make_unique<FileSizeLimit>(64);
            } else {
                readOnly = std::make_unique<ReadOnlyFolder>(QFileInfo(path).path());
                // The mount needs rights the test may not have, so the case is reported as not
                // runnable instead of passing without a fault.
                if (!readOnly->mounted())
                    QUORVANTIS_MISSING_PEER("a read-only bind mount (it needs root)");
            }
            send("A second message that is too long for what is left of the disk, " + QString(200, 'x'));
            EXPECT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->text(), QStringLiteral("This chat cannot be saved to %1 (the disk may be full or read-only). "
                                                  "It is kept in this window only and saved again with each change.")
                                       .arg(path));
            const QString firstText = bar->text();
            // The spy and the filter are attached after the first failure has been shown, so they
            // count what the third message causes and nothing before it.
            QSignalSpy saves(pane.session(), &AgentSession::autoSaveFailed);
            // Counts the Show events of the bar it watches. It writes to a counter outside the
            // block and returns false, so the events reach the bar unchanged.
            struct ShowCount : QObject
            {
                int *count;
                explicit ShowCount(int *c) : count(c) {}
                bool eventFilter(QObject *, QEvent *event) override
                {
                    if (event->type() == QEvent::Show)
                        ++*count;
                    return false;
                }
            } counter(&shown);
            bar->installEventFilter(&counter);
            send("A third message, " + QString(200, 'y'));
            bar->removeEventFilter(&counter);
            EXPECT_GT(saves.count(), 0) << "each change is tried";
            EXPECT_EQ(shown, 0) << "told once";
            EXPECT_EQ(bar->text(), firstText);
            // A failed save must not leave half a step behind: the chat reads exactly as before
            // the fault.
            EXPECT_EQ(fileText(), before) << "the file keeps what it held";
        }
        // The faults are gone, so this save succeeds and must bring the two messages that were
        // held in memory along with its own.
        send("A fourth message");
        EXPECT_FALSE(bar->isVisible());
        const QByteArray after = fileText();
        for (const char *text : {"A second message", "A third message", "A fourth message"})
            EXPECT_TRUE(after.contains(text)) << text;
    }
}

// A pane may be laid out later than its history starts to load. Below 40 by 40 an overlay would
// cover nothing useful, so it is not shown, while the loading itself goes on.
TEST_F(PaneTest, TheLoadingOverlayCoversOnlyAPaneOfAtLeast40By40)
{
    struct ShowCounter : QObject
    {
        int shows = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The comparison adds 1 for a Show event and 0 for any other.
            shows += event->type() == QEvent::Show;
            return false;
        }
    };
    for (const QSize size : {QSize(700, 500), QSize(30, 30)}) {
        QWidget host;  // a child keeps the size it is given, below its layout's minimum too
        host.resize(800, 600);
        ChartSessionPane pane(registry.get(), "pane-overlay", "Overlay", &host);
        pane.setGeometry(QRect(QPoint(0, 0), size));
        host.show();
        QWidget *overlay = pane.findChild<QWidget *>("ChartSessionHistoryLoadingOverlay");
        ASSERT_TRUE(overlay);
        ShowCounter counter;
        // Installed after the host is shown but before the event loop runs: the overlay's Show is
        // expected during waitForHistory.
        overlay->installEventFilter(&counter);
        ASSERT_TRUE(waitForHistory(&pane));
        // A width of 700 gives one Show and one of 30 gives none. In both cases the overlay is
        // hidden and the composer open once the history is there.
        EXPECT_EQ(counter.shows, size.width() >= 40 ? 1 : 0) << size.width();
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_FALSE(pane.composer()->isReadOnly());
    }
}

// A stored chat reopens as its nodes: one bubble per message, the repeated texts of a turn left out.
TEST_F(PaneTest, AStoredChatReopensAsTheBubblesOfItsNodes)
{
    // A tool call as the stored message holds it. Its arguments are JSON in a string, not an
    // object, and its id is the name with "-1" added, which is how the tool message "finish-1"
    // below refers to its call.
    const auto call = [](const QString &name, const QJsonObject &arguments) {
        return QJsonObject{{"id", name + "-1"},
                           {"type", "function"},
                           {"function", QJsonObject{{"name", name},
                                                    {"arguments", QString::fromUtf8(QJsonDocument(arguments).toJson(
                                                                      QJsonDocument::Compact))}}}};
    };
    {
        // The chat is stored in a block of its own, so the writing session has ended before the
        // pane reads the file.
        const QString sessions = registry->ensureSessionsDir();
        ASSERT_TRUE(ChartSessionBackup::ensureSessionDir(sessions, "pane-stored"));
        AgentSession stored;
        stored.setStorageFile(ChartSessionBackup::sessionFilePath(sessions, "pane-stored"));
        stored.appendUserMessage("Start the pump", {{"user_plain", "kept only in memory"}});
        // The text and the speak call say the same thing. The reopened turn must show it once.
        stored.appendAssistantMessage("The pump runs after the start delay.",
                                      {call("speak", {{"text", "The pump runs after the start delay."}})}, QString());
        stored.appendUserMessage("Stop it", {});
        // A finish call without text still ends the turn: it becomes a bubble captioned
        // "Conclusion" with a text that says none was given.
        stored.appendAssistantMessage(QString(), {call("finish", {})}, QString());
        stored.appendToolMessage("finish-1", "{\"ok\":true}");
        stored.appendUserMessage("Any notice?", {});
        // A reply in HTML is drawn as formatted text; its tags must not show in the body.
        stored.appendAssistantText("<p style='margin:0'>A notice in <b>HTML</b></p>");
        ASSERT_TRUE(stored.save());
    }
    ChartSessionPane pane(registry.get(), "pane-stored", "Stored");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));

    QStringList users;
    for (QFrame *shell : pane.findChildren<QFrame *>("ChartUserShell"))
        users << QString("%1 %2").arg(shell->property("msgNodeIndex").toInt()).arg(shell->property("chartUserText").toString());
    EXPECT_EQ(users, (QStringList{"0 Start the pump", "2 Stop it", "4 Any notice?"})) << "the file keeps no user_plain";
    QStringList captions;
    for (QLabel *caption : pane.findChildren<QLabel *>("ChartAssistantCaption"))
        captions << caption->text();
    EXPECT_EQ(captions, (QStringList{"Reply", "Conclusion", "Reply"}));
    QStringList bodies;
    for (QTextBrowser *body : pane.findChildren<QTextBrowser *>("ChartAssistantBody"))
        bodies << body->toPlainText();
    EXPECT_EQ(bodies, (QStringList{"The pump runs after the start delay.", "(finish provided no text)",
                                   "A notice in HTML"}));
    // Seven messages are stored but six nodes come out, as the tool's result has no bubble of its
    // own. That is also why the user bubbles have the node numbers 0, 2 and 4.
    EXPECT_EQ(pane.messageNodes().size(), 6);
}

// A long stored chat draws only the rows near its end at once; the others are made when the user scrolls to them,
// and rows far from the window give their widgets back until they are scrolled to again.
// A reverted turn's rows of a long chat, given back when far from the window and made again when scrolled to, are
// drawn archived as they were marked: the reverted message's bubble too, which waits for the next send.
TEST_F(PaneTest, ARevertedTurnsRowsMadeAgainAfterAScrollStayArchived)
{
    // Long enough that the first rows are far outside the window when the chat is at its end.
    constexpr int turns = 200;
    ASSERT_NO_FATAL_FAILURE(storeLongChat("pane-long-revert", turns));
    ChartSessionPane pane(registry.get(), "pane-long-revert", "Long");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    ChartSessionVirtualList *list = pane.conversationList();
    // Finds a user bubble by its whole text, so turn 5 does not match turn 50. A null result means
    // that the row's widgets do not exist at the moment.
    const auto shellOf = [&pane](int turn) -> QFrame * {
        for (QFrame *shell : pane.findChildren<QFrame *>("ChartUserShell")) {
            if (shell->property("chartUserText").toString() == QString("Explain block %1").arg(turn))
                return shell;
        }
        return nullptr;
    };
    QScrollBar *bar = list->verticalScrollBar();
    QTest::keyClick(bar, Qt::Key_Home);
    ASSERT_TRUE(waitFor([&] { return shellOf(5) != nullptr; }));
    {
        // Reverting asks first, so the answer is prepared before the button is pressed.
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        QTest::mouseClick(shellOf(5)->findChild<QToolButton *>("ChartUserBubbleUndoBtn"), Qt::LeftButton);
        QTest::qWait(100);
    }
    // Turn 5 and those after it leave the session: four turns of two messages remain. Their rows
    // stay in the list, drawn as archived.
    ASSERT_EQ(pane.session()->messages().size(), 8) << "four turns are left";
    // Turns 1 to 5 are in the window; the rows below it are made or not.
    const auto expectArchivedFromTheFifth = [&](const char *when) {
        for (int turn = 1; turn <= 8; ++turn) {
            // Turns 6 to 8 may lie below the window and have no widgets, which is no failure.
            // Turns 1 to 5 must exist.
            QFrame *shell = shellOf(turn);
            if (turn > 5 && !shell)
                continue;
            ASSERT_TRUE(shell) << when << " turn " << turn;
            // The mark starts at the reverted turn itself: 1 to 4 stay live and enabled, 5 to 8
            // are archived and disabled.
            EXPECT_EQ(shell->property("archivedBubble").toBool(), turn >= 5) << when << " turn " << turn;
            EXPECT_EQ(shell->isEnabled(), turn < 5) << when << " turn " << turn;
        }
    };
    expectArchivedFromTheFifth("after the revert");

    // Scrolled to the end the first rows are given back; scrolled to again they are made from their nodes.
    QTest::keyClick(bar, Qt::Key_End);
    // Both conditions matter. Without the second, the bubbles could still be the first ones, and
    // the check after scrolling back would not test rows made again.
    ASSERT_TRUE(waitFor([&] { return shellOf(turns) != nullptr && shellOf(5) == nullptr; }));
    QTest::keyClick(bar, Qt::Key_Home);
    ASSERT_TRUE(waitFor([&] { return shellOf(5) != nullptr; }));
    QTest::qWait(50);
    expectArchivedFromTheFifth("made again after a scroll");
    // The revert put the message back into the composer, and scrolling away and back does not take
    // it out.
    EXPECT_EQ(pane.composer()->toPlainText(), "Explain block 5");
}

// Rows exist for all turns from the start, so the scroll range is right, but their widgets are
// made near the window and released far from it. The test goes to the top and back to see both.
TEST_F(PaneTest, ALongChatMakesItsEarlyRowsWhenTheyAreScrolledTo)
{
    constexpr int turns = 200;
    ASSERT_NO_FATAL_FAILURE(storeLongChat("pane-long", turns));
    ChartSessionPane pane(registry.get(), "pane-long", "Long");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    ChartSessionVirtualList *list = pane.conversationList();
    // Texts of the user bubbles that exist now, visible or not: the measure of which rows are
    // built.
    const auto userTexts = [&pane] {
        QStringList texts;
        for (QFrame *shell : pane.findChildren<QFrame *>("ChartUserShell"))
            texts << shell->property("chartUserText").toString();
        return texts;
    };
    EXPECT_EQ(list->count(), turns) << "every turn has its row";
    // This list holds the built rows only, while count() takes in the others too. With 200 turns
    // and, say, 30 built rows, 170 must be reported as unbuilt.
    const int built = list->rowWidgetsExceptTail().size();
    EXPECT_LT(built, turns / 2);
    EXPECT_EQ(list->unbuiltRowCount(), turns - built);
    EXPECT_TRUE(userTexts().contains(QString("Explain block %1").arg(turns)));
    EXPECT_FALSE(userTexts().contains("Explain block 1"));

    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(bar, Qt::Key_Home);
    ASSERT_TRUE(waitFor([&] { return userTexts().contains("Explain block 1"); }));
    EXPECT_EQ(bar->value(), 0);
    QFrame *first = nullptr;
    for (QFrame *shell : pane.findChildren<QFrame *>("ChartUserShell")) {
        if (shell->property("chartUserText").toString() == "Explain block 1")
            first = shell;
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(first->property("msgNodeIndex").toInt(), 0);
    // The first built row is turn 1 now. It has to be really in the layout, not a placeholder with
    // an assumed height.
    EXPECT_TRUE(list->isRowMaterialized(list->rowWidgetsExceptTail().first()));
    QTextBrowser *reply = nullptr;
    for (QTextBrowser *body : list->rowWidgetsExceptTail().first()->findChildren<QTextBrowser *>("ChartAssistantBody"))
        reply = body;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->toPlainText(), "Block 1 counts the parts of its line.");
    // A row takes its height from its own content once it is built; a value of 40 or less would
    // mean that it was not measured.
    EXPECT_GT(list->rowHeightOf(list->rowWidgetsExceptTail().first()), 40) << "the made row measures itself";
    QTest::qWait(100);
    QuorvantisTest::keepScreenshot(pane.grab().toImage(), "ai-chat/long-chat-top.png");
    // The rows near the end gave their widgets back, far from the window now; scrolled to, they are made again.
    EXPECT_FALSE(userTexts().contains(QString("Explain block %1").arg(turns)));
    EXPECT_LT(list->rowWidgetsExceptTail().size(), turns / 2);
    // The way back is checked as well: the last rows, released above, are built a second time, and
    // the first ones are released in turn.
    QTest::keyClick(bar, Qt::Key_End);
    ASSERT_TRUE(waitFor([&] { return userTexts().contains(QString("Explain block %1").arg(turns)); }));
    EXPECT_FALSE(userTexts().contains("Explain block 1"));
    EXPECT_EQ(list->count(), turns) << "every turn keeps its row";
}

namespace {

// A reply that is not prose: the first line marks its kind and the JSON after it holds the
// question. The pane draws it as a card.
const char kReviewOffer[] =
    "[AI/RequirementReview]\n{\"question\":\"Shall I check how well the project covers your request?\"}";

// A stored chat of that many turns whose first reply is followed by a review offer.
bool storeChatWithAnEarlyReviewOffer(ChartUserRegistry *registry, const QString &id, int turns)
{
    // Gives its result as a bool because a function that returns a value cannot use ASSERT; the
    // callers assert on it.
    const QString sessions = registry->ensureSessionsDir();
    if (!ChartSessionBackup::ensureSessionDir(sessions, id))
        return false;
    AgentSession stored;
    stored.setStorageFile(ChartSessionBackup::sessionFilePath(sessions, id));
    for (int turn = 1; turn <= turns; ++turn) {
        stored.appendUserMessage(QString("Explain block %1").arg(turn), {});
        stored.appendAssistantText(QString("Block %1 counts the parts of its line.").arg(turn));
        // The offer follows the first reply directly, so that turn has three messages and the
        // later turns leave the offer behind.
        if (turn == 1)
            stored.appendAssistantText(kReviewOffer);
    }
    return stored.save();
}

// Looks through the parents up to the window for one of that name. The search begins at the
// parent, so a widget is not inside itself, and a null widget is inside nothing.
bool isInside(const QWidget *widget, const char *ancestorName)
{
    for (const QWidget *up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (up->objectName() == QLatin1String(ancestorName))
            return true;
    }
    return false;
}

} // namespace

// A row's height is kept as a sum of what its parts reserve. The test compares that sum with the
// height the list uses and with a fresh measurement, while cards come, when they are replaced at
// the end of the turn, and a moment later.
TEST_F(PaneTest, ARowIsAsHighAsWhatItReservesAndTheReplyWrapSpacesItsCards)
{
    ChartSessionPane pane(registry.get(), QUuid::createUuid().toString(QUuid::WithoutBraces), "New chat");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    ChartSessionVirtualList *list = pane.conversationList();
    ChartRowReservations *reservations = pane.liveTurn()->reservations();
    // The turn is played by hand: the message goes into the session, the live turn is begun for
    // it, and the agent's signals are emitted by the test. No model runs.
    pane.session()->appendUserMessage("Make a counter for the parts", {});
    ChatMessageNode user;
    user.isUser = true;
    user.text = "Make a counter for the parts";
    // The 0 is the message's index in the session, which was empty before this turn.
    QWidget *turn = pane.liveTurn()->beginTurn(user, 0);
    // The reply is put into the session as well, because the end of the turn rebuilds the row from
    // there.
    pane.session()->appendAssistantText("The counter is in Main.");
    // Settled means that three numbers agree: the reserved sum, the list's row height and the
    // measured content. The bound of 40 keeps three equal but meaningless heights from passing.
    const auto settled = [&] {
        const int total = reservations->rowTotal(turn);
        return total > 40 && list->rowHeightOf(turn) == total && total == ChartBubbleFits::contentHeight(turn);
    };

    emit pane.agentChart()->assistantAppended(kReviewOffer);
    auto *offer = turn->findChild<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget");
    ASSERT_TRUE(offer);
    ASSERT_TRUE(waitFor([&] { return offer->isVisible() && reservations->isReserved(offer) && settled(); }))
        << reservations->rowTotal(turn) << " " << list->rowHeightOf(turn) << " "
        << ChartBubbleFits::contentHeight(turn);
    // Noted while the offer is the only card, so the growth caused by the second card can be taken
    // alone.
    const int withOffer = reservations->rowTotal(turn);

    emit pane.agentChart()->assistantAppended(
        "[AI/PlcTarget]\n{\"question\":\"Which PLC runs the counter?\",\"options\":[\"PLC1\",\"PLC2\"]}");
    auto *target = turn->findChild<QWidget *>("PlcTargetPickWidget");
    ASSERT_TRUE(target);
    ASSERT_TRUE(isInside(target, "ChartSessionLiveFormalWrap"));
    ASSERT_TRUE(waitFor([&] { return target->isVisible() && reservations->isReserved(target) && settled(); }));
    // Two cards in the reply wrap stand 8 pixels apart, the wrap's spacing, not the row's 6.
    EXPECT_EQ(reservations->rowTotal(turn) - withOffer, reservations->childHeight(target) + 8);
    // The card's lower edge in the row's coordinates must not lie below the row's own height, or
    // the card would be cut off.
    EXPECT_GE(list->rowHeightOf(turn), target->mapTo(turn, QPoint(0, target->height())).y())
        << "the row holds the whole card";

    // The turn ends: the live cards go with their wrap, and the reply is rebuilt from the session with
    // the offer that was kept with it. The row takes the height of what it shows now, once.
    QPointer<QWidget> liveOffer(offer);
    // Stands for the agent ending its turn.
    emit pane.agentChart()->busyChanged(false);
    ASSERT_TRUE(waitFor([&] { return pane.liveTurn()->turnContainer() == nullptr && !liveOffer; }));
    RequirementReviewOfferWidget *rebuilt = nullptr;
    for (auto *card : turn->findChildren<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget"))
        rebuilt = card;
    ASSERT_TRUE(rebuilt);
    EXPECT_FALSE(isInside(rebuilt, "ChartSessionLiveFormalWrap"));
    EXPECT_TRUE(rebuilt->isInteractive()) << "the offer answers the latest message";
    // The question about the target was not kept in the session, so the rebuilt row has no such
    // card, unlike the offer.
    EXPECT_TRUE(turn->findChildren<QWidget *>("PlcTargetPickWidget").isEmpty());
    ASSERT_TRUE(waitFor([&] { return reservations->isReserved(rebuilt) && settled(); }))
        << reservations->rowTotal(turn) << " " << list->rowHeightOf(turn) << " "
        << ChartBubbleFits::contentHeight(turn);
    // Gives any delayed release time to run before the height is checked again. Taking the same
    // cards off twice would leave the row too low.
    QTest::qWait(50);
    EXPECT_TRUE(settled()) << "no later release takes the wrap's cards off a second time";
    EXPECT_GE(list->rowHeightOf(turn), rebuilt->mapTo(turn, QPoint(0, rebuilt->height())).y());
    QuorvantisTest::keepScreenshot(pane.grab().toImage(), "ai-chat/offer-rebuilt-row.png");
}

// The offer has to survive in the file as a message of its own, and must come back from it as a
// card that can still be used.
TEST_F(PaneTest, TheReviewOfferIsKeptWithItsReplyAndAReopenedChatShowsIt)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        ChartSessionPane pane(registry.get(), id, "Counter");
        pane.resize(700, 600);
        pane.show();
        ASSERT_TRUE(waitForHistory(&pane));
        pane.session()->appendUserMessage("Make a counter for the parts", {});
        ChatMessageNode user;
        user.isUser = true;
        user.text = "Make a counter for the parts";
        pane.liveTurn()->beginTurn(user, 0);
        pane.session()->appendAssistantText("The counter is in Main.");
        emit pane.agentChart()->assistantAppended(kReviewOffer);
        emit pane.agentChart()->busyChanged(false);
        ASSERT_TRUE(waitFor([&] { return pane.liveTurn()->turnContainer() == nullptr; }));
        const QJsonArray messages = pane.session()->messages();
        // The user's message, the reply and the offer, in that order. The offer is stored word for
        // word, marker included.
        ASSERT_EQ(messages.size(), 3);
        EXPECT_EQ(messages.at(2).toObject().value("role").toString(), "assistant");
        EXPECT_EQ(messages.at(2).toObject().value("content").toString(), QString(kReviewOffer));
        ASSERT_TRUE(pane.session()->save());
    }
    // A second pane on the same id, made after the first is gone, so the card below is built from
    // the saved file.
    ChartSessionPane reopened(registry.get(), id, "Counter");
    reopened.resize(700, 600);
    reopened.show();
    ASSERT_TRUE(waitForHistory(&reopened));
    const QList<RequirementReviewOfferWidget *> cards =
        reopened.findChildren<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget");
    ASSERT_EQ(cards.size(), 1);
    RequirementReviewOfferWidget *card = cards.first();
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isInteractive());
    // Looks for the question in any label of the card, as its place within the card does not
    // matter here.
    bool asked = false;
    for (QLabel *label : card->findChildren<QLabel *>())
        asked = asked || label->text() == "Shall I check how well the project covers your request?";
    EXPECT_TRUE(asked) << "the card shows the offer's question, not its JSON";
    QWidget *row = reopened.conversationList()->rowWidgetsExceptTail().last();
    EXPECT_GE(reopened.conversationList()->rowHeightOf(row), card->mapTo(row, QPoint(0, card->height())).y());
}

// The height of a row out of view cannot be measured, so the reservation has to say how much
// leaves with a card. Coming back into view, the row is measured and both ways must agree.
TEST_F(PaneTest, ACardThatGoesFromARowOutOfViewShrinksTheRowByItsReservedHeight)
{
    constexpr int turns = 40;  // more than a screen, and all of them built at once
    ASSERT_TRUE(storeChatWithAnEarlyReviewOffer(registry.get(), "pane-offers", turns));
    ChartSessionPane pane(registry.get(), "pane-offers", "Offers");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    ChartSessionVirtualList *list = pane.conversationList();
    ChartRowReservations *reservations = pane.liveTurn()->reservations();
    QWidget *first = list->rowWidgetsExceptTail().first();
    auto *card = first->findChild<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget");
    ASSERT_TRUE(card);
    // An offer can be answered only while it belongs to the latest message.
    EXPECT_FALSE(card->isInteractive()) << "later messages left this offer behind";

    QScrollBar *bar = list->verticalScrollBar();
    QTest::keyClick(bar, Qt::Key_Home);
    // The row must have been in view and settled first; otherwise there is no reserved height to
    // take off later.
    ASSERT_TRUE(waitFor([&] { return list->isRowMaterialized(first) && reservations->isReserved(card); }));
    ASSERT_TRUE(waitFor([&] { return list->rowHeightOf(first) == reservations->rowTotal(first); }));
    QTest::keyClick(bar, Qt::Key_End);
    ASSERT_TRUE(waitFor([&] { return !list->isRowMaterialized(first); }));
    // Both numbers are read while the row is parked and before the card goes, since the
    // reservation ends with the card.
    const int before = list->rowHeightOf(first);
    const int cardHeight = reservations->childHeight(card);
    ASSERT_GT(cardHeight, 40);

    delete card;  // gone while its row is parked: the row is not measured, its reservation says what left
    ASSERT_TRUE(waitFor([&] { return list->rowHeightOf(first) != before; }));
    // For a card of 120 pixels the row loses 126, the card and the 6 pixels between it and the
    // content above.
    EXPECT_EQ(list->rowHeightOf(first), before - cardHeight - 6) << "the card and the row's spacing before it";
    QTest::keyClick(bar, Qt::Key_Home);
    ASSERT_TRUE(waitFor([&] { return list->isRowMaterialized(first); }));
    // The result is dropped on purpose: if the wait runs out, the comparison after it fails and
    // prints both heights.
    waitFor([&] { return list->rowHeightOf(first) == ChartBubbleFits::contentHeight(first); });
    EXPECT_EQ(list->rowHeightOf(first), ChartBubbleFits::contentHeight(first)) << "measured again, the same height";
}

// A card in a row built late must be reserved like one built at once, or the row would be too low
// for it.
TEST_F(PaneTest, AnEarlyRowMadeWhenScrolledToShowsItsReviewOfferAsACard)
{
    constexpr int turns = 80;  // the first rows are made only when they come into view
    ASSERT_TRUE(storeChatWithAnEarlyReviewOffer(registry.get(), "pane-lazy-offer", turns));
    ChartSessionPane pane(registry.get(), "pane-lazy-offer", "Lazy");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    ChartSessionVirtualList *list = pane.conversationList();
    // Guards the test itself: if all rows were built at the start, scrolling to the top would
    // prove nothing.
    ASSERT_GT(list->unbuiltRowCount(), 0);
    EXPECT_TRUE(pane.findChildren<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget").isEmpty());

    QTest::keyClick(list->verticalScrollBar(), Qt::Key_Home);
    RequirementReviewOfferWidget *card = nullptr;
    // Looks the card up anew at each try, since it does not exist until the row is built, and an
    // earlier pointer may belong to a row since released.
    ASSERT_TRUE(waitFor([&] {
        const auto cards = pane.findChildren<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget");
        card = cards.isEmpty() ? nullptr : cards.first();
        return card && card->isVisible();
    }));
    EXPECT_FALSE(card->isInteractive()) << "later messages left the offer behind";
    QWidget *first = list->rowWidgetsExceptTail().first();
    EXPECT_TRUE(first->isAncestorOf(card));
    ChartRowReservations *reservations = pane.liveTurn()->reservations();
    // Reservation, row height and measured content need a few rounds of events to agree. The
    // values streamed after it are printed only when they do not.
    EXPECT_TRUE(waitFor([&] {
        return reservations->isReserved(card) && list->rowHeightOf(first) == reservations->rowTotal(first)
               && reservations->rowTotal(first) == ChartBubbleFits::contentHeight(first);
    })) << "reserved " << reservations->isReserved(card) << ", the row's height " << list->rowHeightOf(first)
        << ", its reserved total " << reservations->rowTotal(first) << ", its content "
        << ChartBubbleFits::contentHeight(first) << ", the card's reservation " << reservations->childHeight(card)
        << ", the card's hint " << card->sizeHint().height() << ", materialized " << list->isRowMaterialized(first);
}

namespace {

// Saves a chat through the session's own writer, under the given project and folder. Unlike
// writeSession it goes the way the application goes, so what a save does beside the file happens
// too.
void storeChat(const QString &sessions, const QString &id, const ProjectChatIdentity &project, const QString &folder,
               const QString &title)
{
    ASSERT_TRUE(ChartSessionBackup::ensureSessionDir(sessions, id));
    AgentSession session;
    session.setId(id);
    session.setTitle(title);
    session.setProjectId(project.id());
    session.setProjectFolder(folder);
    session.setStorageFile(ChartSessionBackup::sessionFilePath(sessions, id));
    session.appendUserMessage("Explain " + title, QJsonObject());
    session.appendAssistantText("It counts the parts of " + title);
    QString error;
    ASSERT_TRUE(session.save(&error)) << qPrintable(error);
}

// A chat saved a minute ago: a list takes it into the index.
void storeSettledChat(const QString &sessions, const QString &id, const ProjectChatIdentity &project,
                      const QString &folder, const QString &title)
{
    storeChat(sessions, id, project, folder, title);
    QFile file(ChartSessionBackup::sessionFilePath(sessions, id));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
}

// The file's bytes made garbage with its size and time kept: a list that reads it finds no project there, and a
// chat of no project belongs everywhere, so it is listed under its id.
void spoilKeepingStamp(const QString &path)
{
    // The time is read before the file is opened for writing, as the write will move it.
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Writes as many bytes as the file had, from its start and without truncating it: a file of
    // 300 bytes keeps 300, with nothing readable left in them. The size alone cannot give the
    // change away.
    ASSERT_EQ(file.write(QByteArray(int(info.size()), '\x7f')), info.size());
    // The bytes must reach the file before the time is set back. A buffered write going out later,
    // at the close, would set it to now.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Titles by chat id, so comparisons do not depend on the order of the list; a chat that should not
// be there shows up as an extra key.
QMap<QString, QString> listedTitles(const ChartSessionListing &listing)
{
    QMap<QString, QString> titles;
    for (const ChartSessionListing::Entry &entry : listing.entries())
        titles.insert(entry.id, entry.title);
    return titles;
}

} // namespace

// 1,000 chats of another project saved by the chats' own writer, which keeps the folder's index: a list of this
// project's chats reads none of them, and a list of theirs reads none of them either.
TEST_F(SessionListTest, BesideAThousandChatsOfAnotherProjectTheListReadsOnlyTheProjectsOwn)
{
    // Folders of the test's own, away from the user's sessions folder, as the listing takes its
    // folder as an argument.
    const QString sessions = dir.filePath("index/sessions");
    const QString own = dir.filePath("index/own");
    const QString other = dir.filePath("index/other");
    ASSERT_TRUE(QDir().mkpath(sessions) && QDir().mkpath(own) && QDir().mkpath(other));
    const ProjectChatIdentity ownIdentity = ProjectChatIdentity::resolve(own);
    const ProjectChatIdentity otherIdentity = ProjectChatIdentity::resolve(other);
    ASSERT_FALSE(ownIdentity.id().isEmpty());
    ASSERT_FALSE(otherIdentity.id().isEmpty());
    // The first listing comes before any chat is saved: it creates the index that the saves below
    // then keep up to date.
    EXPECT_TRUE(ChartSessionListing(sessions, own, ownIdentity).entries().isEmpty());
    ASSERT_TRUE(QFileInfo::exists(SessionListIndex::filePath(sessions))) << "a folder listed once keeps an index";
    // The index holds titles of chats, so nobody but its owner may read or write it. Qt names the
    // current user's rights besides the owner's, hence both pairs.
    EXPECT_EQ(QFileInfo(SessionListIndex::filePath(sessions)).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    QMap<QString, QString> theirs;
    for (int i = 0; i < 1000; ++i) {
        // Padded to four digits, so the number 7 gives other-0007, the id used further down.
        const QString id = QString("other-%1").arg(i, 4, 10, QChar('0'));
        theirs.insert(id, QString("Other chat %1").arg(i));
        storeChat(sessions, id, otherIdentity, other, theirs.value(id));
    }
    const QMap<QString, QString> ours{{"own-0", "Own chat 0"}, {"own-1", "Own chat 1"}, {"own-2", "Own chat 2"}};
    for (auto it = ours.begin(); it != ours.end(); ++it)
        storeChat(sessions, it.key(), ownIdentity, own, it.value());
    for (const QString &id : theirs.keys())
        spoilKeepingStamp(ChartSessionBackup::sessionFilePath(sessions, id));

    // Each file of the other project is garbage by now. A listing that opened one would show it
    // under its id instead of its title, so equal maps mean that none was read.
    MessageCapture capture;
    EXPECT_EQ(listedTitles(ChartSessionListing(sessions, own, ownIdentity)), ours);
    EXPECT_EQ(listedTitles(ChartSessionListing(sessions, other, otherIdentity)), theirs)
        << "listed from the index, under their project, with their titles";
    EXPECT_TRUE(capture.texts(QtWarningMsg).isEmpty()) << qPrintable(capture.texts(QtWarningMsg).join('|'));

    // The test can see a read: a spoilt chat whose time moved is read, and is then nobody's chat.
    const QString moved = ChartSessionBackup::sessionFilePath(sessions, "other-0007");
    QFile file(moved);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    // One spoilt file gets a new time and no longer agrees with the index, so it is read. No
    // project is found in it, and it joins this project's list with its id for a title; the other
    // 999 stay out.
    QMap<QString, QString> withRead = ours;
    withRead.insert("other-0007", "other-0007");
    EXPECT_EQ(listedTitles(ChartSessionListing(sessions, own, ownIdentity)), withRead);
}

// A project whose identity cannot be read (so it has no id) tells its chats by their folder: a chat whose session
// names another project's id and no folder, its messages that project's folder, is another project's, as the whole
// read of it says, also where the list reads its session from the file's last bytes.
TEST_F(SessionListTest, AChatOfAnotherProjectsIdAndFolderIsNotListedInAProjectOfNoId)
{
    const QString sessions = dir.filePath("noid/sessions");
    const QString project = dir.filePath("noid/own");
    const QString other = dir.filePath("noid/other");
    ASSERT_TRUE(QDir().mkpath(sessions) && QDir().mkpath(project + "/.corvid") && QDir().mkpath(other));
    // Spoils the identity file before it is resolved, which leaves the project without an id.
    ASSERT_TRUE(writeFileBytes(ProjectChatIdentity::filePath(project), "not an identity"));
    MessageCapture capture;
    const ProjectChatIdentity identity = ProjectChatIdentity::resolve(project);
    ASSERT_TRUE(identity.id().isEmpty());
    // Both chats carry the same foreign project id and no folder in the session. They differ in
    // the folder their message's backup names, so that folder has to decide.
    const auto store = [&](const QString &id, const QString &folder) {
        ASSERT_TRUE(ChartSessionBackup::ensureSessionDir(sessions, id));
        AgentSession session;
        session.setId(id);
        session.setTitle("Chat of " + id);
        session.setProjectId("another-projects-id");
        session.setStorageFile(ChartSessionBackup::sessionFilePath(sessions, id));
        session.appendUserMessage("Explain the pump", {{"project_backup", QJsonObject{{"project_fold", folder}}}});
        session.appendAssistantText("It pumps.");
        QString error;
        ASSERT_TRUE(session.save(&error)) << qPrintable(error);
    };
    store("theirs", other);
    store("ours", project);
    QJsonObject whole;
    ASSERT_TRUE(SessionJournal::read(ChartSessionBackup::sessionFilePath(sessions, "theirs"), &whole, nullptr));
    // The judgement on the whole content is the reference. The listing may take a shorter way to
    // the session, but must come to the same answer.
    ASSERT_FALSE(identity.owns(whole)) << "the whole read judges it another project's";
    const QMap<QString, QString> expected{{"ours", "Chat of ours"}};
    EXPECT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected);
    // The second listing can take its answer from the index, so the index has to carry enough to
    // keep the foreign chat out.
    EXPECT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected) << "listed again from the index";
}

// A folder where the list's index goes, empty or holding a file: the list puts the index in its place (the folder
// removed, or moved aside and said where), so the next list reads no chat whole again.
TEST_F(SessionListTest, AFolderInTheIndexsPlaceGivesWayToTheIndex)
{
    // An empty folder can simply be removed, while one with a file in it must not lose the file:
    // it is moved aside.
    for (const bool holdsAFile : {false, true}) {
        SCOPED_TRACE(holdsAFile ? "a folder holding a file" : "an empty folder");
        const QString sessions = dir.filePath(holdsAFile ? "folder-full/sessions" : "folder-empty/sessions");
        const QString project = dir.filePath(holdsAFile ? "folder-full/own" : "folder-empty/own");
        // mkpath on the index's own path makes a folder of that name, so no file can be written
        // there until it gives way.
        ASSERT_TRUE(QDir().mkpath(SessionListIndex::filePath(sessions)) && QDir().mkpath(project));
        if (holdsAFile) {
            ASSERT_TRUE(writeFileBytes(SessionListIndex::filePath(sessions) + "/kept.txt", "someone's"));
        }
        const ProjectChatIdentity identity = ProjectChatIdentity::resolve(project);
        // Settled, that is a minute old, so the listing enters the chat in the index it creates.
        storeSettledChat(sessions, "chat-1", identity, project, "Indexed");
        const QMap<QString, QString> expected{{"chat-1", "Indexed"}};
        MessageCapture capture;
        EXPECT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected);
        EXPECT_TRUE(QFileInfo(SessionListIndex::filePath(sessions)).isFile());
        const QString aside = SessionListIndex::filePath(sessions) + ".folder";
        if (holdsAFile) {
            QByteArray kept;
            ASSERT_TRUE(readFileBytes(aside + "/kept.txt", kept));
            EXPECT_EQ(kept, "someone's");
            // The warning must name the folder's new place in the platform's notation, once, so
            // the user can find what was moved.
            EXPECT_EQ(capture.texts(QtWarningMsg).filter(QDir::toNativeSeparators(aside)).size(), 1);
        } else {
            EXPECT_FALSE(QFileInfo::exists(aside));
        }
        // The next list takes the chat from the index: its file spoilt with its stamp kept would read as no chat's.
        spoilKeepingStamp(ChartSessionBackup::sessionFilePath(sessions, "chat-1"));
        // The chat's file is garbage with its old stamp. The right title can now come only from
        // the index that replaced the folder.
        EXPECT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected);
    }
}

// An index whose check holds but one of whose numbers no 64-bit count takes (past its range, or not whole) is read as
// none, said, and every chat is read from its file; a number within the range is taken.
TEST_F(SessionListTest, AnIndexNumberPast64BitsIsRefusedAndTheChatsRead)
{
    const QString sessions = dir.filePath("numbers/sessions");
    const QString project = dir.filePath("numbers/own");
    ASSERT_TRUE(QDir().mkpath(sessions) && QDir().mkpath(project));
    const ProjectChatIdentity identity = ProjectChatIdentity::resolve(project);
    // The listing below writes the index from this chat. The test then alters a copy of that index
    // for each case.
    storeSettledChat(sessions, "chat-1", identity, project, "Counted");
    const QMap<QString, QString> expected{{"chat-1", "Counted"}};
    EXPECT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected);
    QByteArray bytes;
    ASSERT_TRUE(readFileBytes(SessionListIndex::filePath(sessions), bytes));
    const QJsonObject written = QJsonDocument::fromJson(bytes).object();
    // The entry must exist already: the loop is to change a number in a real entry, not to add an
    // incomplete one.
    ASSERT_TRUE(written.value("chats").toObject().contains("chat-1"));
    // The limits of a 64-bit count as doubles. 9223372036854775808 is 2^63, one more than the
    // greatest count, while its negative is the least count and fits. The next double below that
    // is 2048 lower and does not. 2^62 fits, and 1.5 is no whole number.
    const struct
    {
        double number;
        bool taken;
    } cases[] = {{1e300, false}, {-1e300, false}, {9223372036854775808.0, false}, {-9223372036854777856.0, false},
                 {1.5, false}, {4611686018427387904.0, true}, {-9223372036854775808.0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        QJsonObject chats = written.value("chats").toObject();
        QJsonObject entry = chats.value("chat-1").toObject();
        entry.insert("file_size", c.number);
        chats.insert("chat-1", entry);
        // Starts from the index as first written, since the listing of the round before may have
        // put a new one in its place.
        QJsonObject root = written;
        root.insert("chats", chats);
        // The check is the SHA-256 of the compact JSON of the chats, in hexadecimal. It is
        // computed again after the change; otherwise the index would be refused for its check and
        // the number would not be tested.
        root.insert("check", QString::fromLatin1(QCryptographicHash::hash(QJsonDocument(chats).toJson(QJsonDocument::Compact),
                                                                          QCryptographicHash::Sha256)
                                                     .toHex()));
        ASSERT_TRUE(writeFileBytes(SessionListIndex::filePath(sessions), QJsonDocument(root).toJson(QJsonDocument::Compact)));
        SessionListIndex::Entries entries;
        MessageCapture capture;
        EXPECT_EQ(SessionListIndex::read(sessions, &entries), c.taken);
        // The list is the same in every case: a refused index sends it to the files, and a number
        // that is taken does not match the chat's real size.
        EXPECT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected);
        // A refused index is reported twice, once by the direct read above and once by the listing
        // after it.
        EXPECT_EQ(capture.texts(QtWarningMsg).filter("index of the chats cannot be read").size(), c.taken ? 0 : 2);
    }
}

// Chats changed, moved to another project, removed, added or given a journal behind the index, and the index cut at
// every byte or a byte of it altered: the list holds what the chats' files hold, read apart from the list's code.
TEST_F(SessionListTest, AnIndexOutOfDateCutOrAlteredListsWhatTheChatsHold)
{
    const QString sessions = dir.filePath("stale/sessions");
    const QString project = dir.filePath("stale/own");
    ASSERT_TRUE(QDir().mkpath(sessions) && QDir().mkpath(project));
    const ProjectChatIdentity identity = ProjectChatIdentity::resolve(project);
    // An id no project here resolves to; chats that carry it must stay out of the list.
    const QString foreignId = "a-project-elsewhere";
    // The oracle: every chat folder's file and journal read whole, its project id compared.
    const auto expected = [&] {
        QMap<QString, QString> titles;
        for (const QString &name : QDir(sessions).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QJsonObject root;
            // A folder without a readable chat is not expected in the list, so it is left out of
            // the reference too.
            if (!SessionJournal::read(sessions + "/" + name + "/session.json", &root, nullptr))
                continue;
            const QJsonObject session = root.value("session").toObject();
            if (session.value("project_id").toString() != identity.id())
                continue;
            // A blank title falls back to the folder's name, the same rule the list follows.
            const QString title = session.value("title").toString().trimmed();
            titles.insert(name, title.isEmpty() ? name : title);
        }
        return titles;
    };
    const auto write = [&](const QString &id, const QString &projectId, const QString &title, int ageSeconds) {
        writeSession(sessions, id, {{"id", id}, {"title", title}, {"project_id", projectId}}, ageSeconds);
    };
    int cases = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        QDir(sessions).removeRecursively();
        QDir().mkpath(sessions);
        std::mt19937 random(seed);
        // A number from 0 to n - 1, taken from the generator seeded for this round.
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const auto projectOf = [&] { return pick(2) ? identity.id() : foreignId; };
        QStringList ids;
        for (int i = 0; i < 8; ++i) {
            ids.append(QString("chat-%1").arg(i));
            // First ages run from 100 to 1099 seconds. The changes below use younger ones, so a
            // changed file has another time than the one in the index.
            write(ids.last(), projectOf(), QString("Title %1").arg(pick(10)), 100 + pick(1000));
        }
        // Made for its effect: constructing the listing writes the index that the following steps
        // leave behind. Its entries are not looked at.
        const ChartSessionListing indexing(sessions, project, identity);
        // Behind the index: each chat at random left, retitled (the same size or not), moved to the other project,
        // removed, or given a journalled step; and a chat added.
        for (const QString &id : ids) {
            const QString file = sessions + "/" + id + "/session.json";
            switch (pick(5)) {
            case 0:
                break;
            case 1:
                // "Title 3" in place of "Title 7" keeps the file's size, so the time alone tells
                // of the change; the longer title changes both. The chat may also come over from
                // the other project here.
                write(id, identity.id(), QString(pick(2) ? "Title %1" : "A longer title %1").arg(pick(10)), 50 + pick(40));
                break;
            case 2:
                write(id, foreignId, "Moved away", 50 + pick(40));
                break;
            case 3:
                ASSERT_TRUE(QDir(sessions + "/" + id).removeRecursively());
                break;
            case 4: {
                QByteArray bytes;
                ASSERT_TRUE(readFileBytes(file, bytes));
                QJsonObject after = QJsonDocument::fromJson(bytes).object();
                QJsonObject session = after.value("session").toObject();
                // The step moves the chat to this project and retitles it, in the journal only.
                // session.json keeps its size and time, so a listing that looked at that file
                // alone would show the old state.
                session.insert("title", "Journalled title");
                session.insert("project_id", identity.id());
                after.insert("session", session);
                // A journal is a header made from the bytes of the file it belongs to, followed by
                // steps. This one step leads from the file's content to the changed one.
                const QByteArray journal = SessionJournal::headerLine(bytes)
                                           + SessionJournal::stepLine(QJsonDocument::fromJson(bytes).object(), after);
                ASSERT_TRUE(writeFileBytes(SessionJournal::pathOf(file), journal));
                QFile written(SessionJournal::pathOf(file));
                ASSERT_TRUE(written.open(QIODevice::ReadWrite));
                ASSERT_TRUE(written.setFileTime(QDateTime::currentDateTime().addSecs(-20), QFileDevice::FileModificationTime));
                break;
            }
            }
        }
        // A chat the index has never seen, with an age that sets it apart from the changed ones.
        write("added", projectOf(), "Added behind the index", 30);
        EXPECT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected());
        ++cases;
        SessionListIndex::Entries mended;
        // One listing is enough to mend the index. It counts the chats of both projects, so its
        // size must equal the number of chat folders left.
        ASSERT_TRUE(SessionListIndex::read(sessions, &mended));
        EXPECT_EQ(mended.size(), QDir(sessions).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size())
            << "the index is mended with every chat read";

        QByteArray index;
        ASSERT_TRUE(readFileBytes(SessionListIndex::filePath(sessions), index));
        // A chat of another project listed from a cut index would show its read; each of these is read whole.
        for (int cut = 0; cut < index.size(); cut += (seed == 1 ? 1 : 1 + pick(40))) {
            // Each round writes its own shortened copy, because the listing before it has mended
            // the file. The first seed cuts at every length from 0 up; the others skip 1 to 40
            // bytes at a time to save time.
            ASSERT_TRUE(writeFileBytes(SessionListIndex::filePath(sessions), index.left(cut)));
            MessageCapture capture;
            ASSERT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected()) << "cut at " << cut;
            // A cut index is refused as a whole and said once; a part of it that could still be
            // read is not used.
            ASSERT_EQ(capture.texts(QtWarningMsg).filter("index of the chats cannot be read").size(), 1);
            ++cases;
        }
        for (int i = 0; i < 40; ++i) {
            QByteArray altered = index;
            const int at = pick(altered.size());
            // XOR with a value from 1 to 255 always changes the byte; a 0 would leave the index as
            // it was and test nothing.
            altered[at] = char(altered.at(at) ^ (1 + pick(255)));
            ASSERT_TRUE(writeFileBytes(SessionListIndex::filePath(sessions), altered));
            ASSERT_EQ(listedTitles(ChartSessionListing(sessions, project, identity)), expected()) << "altered at " << at;
            ++cases;
        }
    }
    // Printed so that a run shows how many states of the index were really tried, as the number
    // depends on the length of the index and on the steps drawn.
    std::cout << "index cases: " << cases << std::endl;
}
