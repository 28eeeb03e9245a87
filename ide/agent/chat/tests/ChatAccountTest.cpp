// The chat window's profile area and account menu against a scripted account
// service on 127.0.0.1; the browser pages go to a captured URL handler.
#include "ChatCloudFixture.h"
#include "ChatUrlCapture.h"

#include <agent/account/LoginDialog.h>
#include <agent/chat/ChartAccountArea.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/settings/ChartUserRegistry.h>
#include <frames/tests/ModalAnswerer.h>

#include <MessageCapture.h>
#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {

// Both values carry the same marker word, so a single search can find either of them in a text
// that the user or a log would show.
const QString accountKey = QStringLiteral("sk-account-9c1e-RECOGNISABLE");
const QString accountCookie = QStringLiteral("cookie-5d2f-RECOGNISABLE");

// Lists what the user could read, in menu order. Hidden actions are left out, and comparisons with
// the result therefore check both the order and the visibility of the entries.
QStringList visibleEntries(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// Writes a session with an id, a title and no messages, in a folder named after the id. A failed
// ASSERT in here leaves just this helper, and the calling test goes on.
void writeSession(const QString &sessions, const QString &id, const QString &title)
{
    QDir().mkpath(sessions + "/" + id);
    QFile file(sessions + "/" + id + "/session.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"session", QJsonObject{{"id", id}, {"title", title}}},
                                         {"messages", QJsonArray()}})
                   .toJson());
}

} // namespace

class AccountArea : public ChatCloudFixture
{
protected:
    void SetUp() override
    {
        ChatCloudFixture::SetUp();
        // The account pages lie at the host itself.
        AiServiceSettings service = AiServiceSettings::current();
        // The server's port is known once the base SetUp has run. The settings are read, changed
        // in this one value and written back, which keeps the others as they were.
        service.platformHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        AiServiceSettings::setCurrent(service);
        // The login is saved outside the fixture, so it is removed before and after each test.
        // Otherwise one test's user would still be signed in when the next one starts.
        ChartUserRegistry::removeSavedLogin();
    }
    void TearDown() override
    {
        ChartUserRegistry::removeSavedLogin();
        ChatCloudFixture::TearDown();
    }
    // Opens the menu as the user does, by a click on the avatar, and closes it again.
    static QStringList menuAfterClick(ChartAccountArea *area)
    {
        QTest::mouseClick(area->avatar(), Qt::LeftButton);
        QTest::qWait(20);
        const bool shown = area->menu()->isVisible();
        const QStringList entries = visibleEntries(area->menu());
        area->menu()->hide();
        // A menu that stayed closed gives a marker text instead of its entries, so the caller's
        // comparison fails with a readable reason even if the entries themselves are right.
        return shown ? entries : QStringList{"(menu not shown)"};
    }
};

TEST_F(AccountArea, LoginAndLogoutSwitchTheMenuTheNameAndTheSessions)
{
    ChartSessionChat chat;
    chat.resize(900, 600);
    chat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chat));
    ChartAccountArea *area = chat.accountArea();
    ASSERT_NE(area, nullptr);
    auto *name = area->findChild<QLabel *>("UserNameLabel");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Anonymous");
    EXPECT_FALSE(area->avatar()->icon().isNull());
    const QStringList loggedOut{"Login", "Settings", "Change password", "Register"};
    EXPECT_EQ(menuAfterClick(area), loggedOut);

    // The sessions folder the user will have once signed in.
    ChartUserRegistry probe;
    // A second registry signs in briefly as the same user to learn the path of that user's
    // sessions folder. It logs out again after the file is written, so that the login below is the
    // one that signs the chat in.
    probe.setLogin("ada", accountKey, accountCookie, 7);
    writeSession(probe.sessionsDirPath(), "ada-session", "Ada's pump chat");
    probe.logout();

    int dialogs = 0;
    // Plays the part of the user: the signal reports a successful login and reject() then closes
    // the dialog. The name still changes to ada, so the signal does the signing in and not the
    // dialog's result.
    ModalAnswerer answer([&dialogs](QWidget *modal) {
        if (auto *login = qobject_cast<LoginDialog *>(modal)) {
            ++dialogs;
            emit login->loginSuccess("ada", accountKey, accountCookie, 7);
            login->reject();
        }
    });
    QStringList logged;
    {
        // The capture covers the login alone. Its texts are copied out before it goes out of
        // scope, as the leak check further down needs them.
        MessageCapture capture;
        area->loginAction()->trigger();
        logged = capture.texts();
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(name->text(), "ada");
    // The session list is filled some time after the login, so its titles can be read once this
    // wait is over.
    ASSERT_TRUE(waitForSessionList(&chat));
    QStringList titles;
    for (int i = 0; i < chat.sessionList()->count(); ++i)
        titles << chat.sessionList()->item(i)->text();
    EXPECT_TRUE(titles.contains("Ada's pump chat")) << qPrintable(titles.join(","));
    const QStringList loggedIn{"Logout", "Settings", "Account balance", "Change password", "Register"};
    EXPECT_EQ(menuAfterClick(area), loggedIn);

    // Right-click opens the same menu; the key and cookie appear in no entry, tip or log line.
    area->avatar()->customContextMenuRequested(QPoint(4, 4));
    QTest::qWait(20);
    EXPECT_TRUE(area->menu()->isVisible());
    QuorvantisTest::keepScreenshot(&chat, "chat/account_menu_window.png");
    QuorvantisTest::keepScreenshot(area->menu(), "chat/account_menu.png");
    QStringList shown = logged;
    // Goes through the actions directly and not through visibleEntries(), so the texts and tips of
    // hidden actions are searched as well.
    for (QAction *action : area->menu()->actions())
        shown << action->text() << action->toolTip() << action->statusTip();
    shown << area->avatar()->toolTip() << name->toolTip() << name->text();
    for (const QString &text : shown) {
        EXPECT_FALSE(text.contains("RECOGNISABLE")) << qPrintable(text);
    }
    area->menu()->hide();

    area->logoutAction()->trigger();
    EXPECT_EQ(name->text(), "Anonymous");
    ASSERT_TRUE(waitForSessionList(&chat));
    // The same list is filled again. Without clearing it, the title found after the login would
    // still be there and the check below would fail.
    titles.clear();
    for (int i = 0; i < chat.sessionList()->count(); ++i)
        titles << chat.sessionList()->item(i)->text();
    EXPECT_FALSE(titles.contains("Ada's pump chat"));
    EXPECT_EQ(menuAfterClick(area), loggedOut);
}

TEST_F(AccountArea, ABlankKeyIsLoggedOutAndThePagesOpenOnTheServiceHost)
{
    ChartSessionChat chat;
    chat.show();
    ChartAccountArea *area = chat.accountArea();
    // A key of three spaces counts as no key: although a user name is given, the area keeps
    // showing Anonymous and the logged-out menu.
    chat.userRegistry()->setLogin("blank", "   ", QString(), 0);
    EXPECT_EQ(area->findChild<QLabel *>("UserNameLabel")->text(), "Anonymous");
    EXPECT_EQ(menuAfterClick(area), (QStringList{"Login", "Settings", "Change password", "Register"}));

    UrlCapture urls;
    area->changePasswordAction()->trigger();
    area->registerAction()->trigger();
    EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl(server.url("/cloud/forgot-password")), QUrl(server.url("/cloud/register"))}));

    // Account balance while logged out: no dialog, now or on the deferred call.
    ModalAnswerer answer(answerWith(QDialogButtonBox::Close));
    area->balanceAction()->trigger();
    // Runs the event loop, so that a dialog opened by a deferred call would be counted. Checked
    // straight after the trigger, the count could be 0 too early.
    QTest::qWait(30);
    EXPECT_EQ(answer.dialogs, 0);
}
