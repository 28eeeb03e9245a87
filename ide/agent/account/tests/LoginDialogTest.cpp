#include <agent/account/LoginDialog.h>
#include <agent/llm/AiServiceSettings.h>
#include <frames/tests/ModalAnswerer.h>

#include <MessageCapture.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace {

// A cookie whose second field holds the user id 42.
QString cookieWithId42()
{
    const QByteArray record = QByteArray("\x02" "id" "\x03" "int" "\x04\x02\x00\x54", 11);
    QByteArray field = record.toBase64();
    field.replace('+', '-').replace('/', '_');
    return QString::fromLatin1(QByteArray("1|" + field + "|sig").toBase64());
}

// The platform of these tests is a loopback origin; every message the
// program writes is kept, to be searched for keys.
class Login : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = AiServiceSettings::current();
        AiServiceSettings service;
        service.platformBaseUrl = "http://127.0.0.1:9/platform";
        AiServiceSettings::setCurrent(service);
        messageLog.emplace();
    }
    void TearDown() override
    {
        const QStringList logged = messageLog->texts();
        messageLog.reset();
        for (const QString &message : logged) {
            for (const char *secret : {"sk-first-secret-0001", "sk-second-secret-0002", "plain-text-key"})
                EXPECT_FALSE(message.contains(secret)) << message.toStdString();
        }
        AiServiceSettings::setCurrent(saved);
    }
    // The address the dialog hands to its page, on 127.0.0.1.
    static QUrl bridgeAddress(const LoginDialog &dialog)
    {
        QUrl ws(QUrlQuery(dialog.loginPageUrl()).queryItemValue("ws"));
        ws.setHost("127.0.0.1");
        return ws;
    }
    static bool openSocket(QWebSocket &socket, const QUrl &url)
    {
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        return connected.wait(5000);
    }
    static bool waitClosed(QWebSocket &socket)
    {
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        return closed.wait(5000);
    }
    static void send(QWebSocket &socket, const QByteArray &text)
    {
        socket.sendTextMessage(QString::fromUtf8(text));
        socket.flush();
    }

    AiServiceSettings saved;
    std::optional<MessageCapture> messageLog;
};

// Picks the row of the "Select Identity" list, after recording its items.
std::function<void(QWidget *)> chooseRow(int row, QStringList *items)
{
    return [row, items](QWidget *modal) {
        auto *chooser = qobject_cast<QInputDialog *>(modal);
        if (!chooser) {
            modal->close();
            return;
        }
        EXPECT_EQ(chooser->windowTitle(), "Select Identity");
        EXPECT_EQ(chooser->labelText(), "Please select the Key to use:");
        *items = chooser->comboBoxItems();
        auto *list = chooser->findChild<QAbstractItemView *>();
        ASSERT_TRUE(list);
        list->setCurrentIndex(list->model()->index(row, 0));
        QPushButton *ok = chooser->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    };
}

} // namespace

TEST_F(Login, ThePageHandsOverItsKeysAndTheChosenOneSignsIn)
{
    LoginDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Login Authorization");
    ASSERT_NE(dialog.port(), 0);
    auto *server = dialog.findChild<QWebSocketServer *>();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->serverName(), "LoginServer");
    EXPECT_EQ(server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    const QString ws = QUrlQuery(dialog.loginPageUrl()).queryItemValue("ws");
    EXPECT_TRUE(ws.startsWith(QStringLiteral("ws://localhost:%1/").arg(dialog.port()))) << ws.toStdString();
    EXPECT_GE(ws.size(), QStringLiteral("ws://localhost:%1/").arg(dialog.port()).size() + 32);
    EXPECT_EQ(dialog.loginPageUrl().path(), "/platform/login_bridge.html");

    dialog.captureSessionCookie(QNetworkCookie("session", "ignored"));  // no domain: not the platform's
    QNetworkCookie session("session", cookieWithId42().toUtf8());
    session.setDomain("127.0.0.1");
    dialog.captureSessionCookie(session);

    QWebSocket page;
    ASSERT_TRUE(openSocket(page, bridgeAddress(dialog)));
    QWebSocket second;
    ASSERT_TRUE(openSocket(second, bridgeAddress(dialog)));
    ASSERT_TRUE(waitClosed(second));
    EXPECT_EQ(second.closeCode(), QWebSocketProtocol::CloseCodeNormal);

    send(page, QJsonDocument(QJsonArray{QJsonObject{{"name", "Main"}, {"key", "sk-first-secret-0001"}},
                                        QJsonObject{{"name", "Spare"}, {"key", "sk-second-secret-0002"}, {"group", "x"}}})
                   .toJson(QJsonDocument::Compact));
    QStringList items;
    QSignalSpy success(&dialog, &LoginDialog::loginSuccess);
    ModalAnswerer answerer(chooseRow(1, &items));
    page.close();
    ASSERT_TRUE(success.wait(5000));
    EXPECT_EQ(items, (QStringList{"Main (sk-f...0001)", "Spare (sk-s...0002)"}));
    EXPECT_EQ(success.last().at(0).toString(), "Spare");
    EXPECT_EQ(success.last().at(1).toString(), "sk-second-secret-0002");
    EXPECT_EQ(success.last().at(2).toString(), cookieWithId42());
    EXPECT_EQ(success.last().at(3).toInt(), 42);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(Login, PlainTextAndShortKeysAreTakenAsTheyCome)
{
    LoginDialog dialog;
    QWebSocket page;
    ASSERT_TRUE(openSocket(page, bridgeAddress(dialog)));
    send(page, R"([{"name":"Short","key":"abc"}])");
    send(page, "plain-text-key");
    QStringList items;
    QSignalSpy success(&dialog, &LoginDialog::loginSuccess);
    ModalAnswerer answerer(chooseRow(1, &items));
    page.close();
    ASSERT_TRUE(success.wait(5000));
    EXPECT_EQ(items, (QStringList{"Short (abc...abc)", "User (plai...-key)"}));
    EXPECT_EQ(success.last().at(0).toString(), "User");
    EXPECT_EQ(success.last().at(1).toString(), "plain-text-key");
    EXPECT_EQ(success.last().at(2).toString(), "");
    EXPECT_EQ(success.last().at(3).toInt(), 0);
}

TEST_F(Login, AnEmptyArrayDiscardsTheKeysAndTheDialogWaits)
{
    LoginDialog dialog;
    QSignalSpy success(&dialog, &LoginDialog::loginSuccess);
    ModalAnswerer answerer;
    {
        QWebSocket page;
        ASSERT_TRUE(openSocket(page, bridgeAddress(dialog)));
        send(page, R"([{"name":"Main","key":"sk-first-secret-0001"}])");
        send(page, "[]");
        page.close();
        ASSERT_TRUE(waitClosed(page));
    }
    QTest::qWait(200);
    EXPECT_EQ(answerer.dialogs, 0);
    EXPECT_EQ(success.count(), 0);
    // A new page connection is taken after the first went.
    QWebSocket again;
    ASSERT_TRUE(openSocket(again, bridgeAddress(dialog)));
    QTest::qWait(100);
    EXPECT_EQ(again.state(), QAbstractSocket::ConnectedState);
}

TEST_F(Login, OnlyThePageWithTheTokenAndThePlatformsOriginIsHeard)
{
    LoginDialog dialog;
    QSignalSpy success(&dialog, &LoginDialog::loginSuccess);
    ModalAnswerer answerer;
    QUrl withoutToken = bridgeAddress(dialog);
    withoutToken.setPath("/");
    QUrl wrongToken = bridgeAddress(dialog);
    wrongToken.setPath("/0123456789abcdef0123456789abcdef");
    for (const QUrl &url : {withoutToken, wrongToken}) {
        QWebSocket intruder;
        if (openSocket(intruder, url))
            send(intruder, R"([{"name":"Evil","key":"sk-evil"}])");
        ASSERT_TRUE(waitClosed(intruder));
        EXPECT_EQ(intruder.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated) << url.toString().toStdString();
    }
    QWebSocket foreign("http://evil.test");
    if (openSocket(foreign, bridgeAddress(dialog)))
        send(foreign, R"([{"name":"Evil","key":"sk-evil"}])");
    ASSERT_TRUE(waitClosed(foreign));
    EXPECT_EQ(foreign.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);

    // The platform's own origin is heard.
    QWebSocket own("http://127.0.0.1:9");
    ASSERT_TRUE(openSocket(own, bridgeAddress(dialog)));
    QTest::qWait(100);
    EXPECT_EQ(own.state(), QAbstractSocket::ConnectedState);
    QTest::qWait(100);
    EXPECT_EQ(answerer.dialogs, 0);
    EXPECT_EQ(success.count(), 0);
}
