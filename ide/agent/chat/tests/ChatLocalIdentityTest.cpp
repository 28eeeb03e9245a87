// The chat window of an installation that names no cloud platform: the user's
// own model of AI Settings answers under a local identity, against a scripted
// chat-completions server on 127.0.0.1. And a sign-in, where a platform is
// named, keeps the model the user chose before it.
#include "ChatCloudFixture.h"
#include "ChatOwnModel.h"
#include "ChatOwnModelDialog.h"

#include <agent/account/LoginDialog.h>
#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartAccountArea.h>
#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/AiAgentSettingsDialog.h>
#include <agent/settings/AiSettingsLauncher.h>
#include <agent/settings/ChartUserRegistry.h>
#include <app/Global.h>
#include <frames/tests/ModalAnswerer.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

// The key stored with the user's own model. It has to differ from the account key of the sign-in
// test, since the checks tell by this text alone whose key was used.
const QString ownKey = QStringLiteral("sk-own-51d0-RECOGNISABLE");

// The planning requests go to the user's own model too: one answer serves the situation verdict and the routing.
QJsonObject routingReply()
{
    return completionReply("{\"dispatch\":\"intent_route\",\"brief\":\"answer\","
                           "\"distilled_request\":\"Which pumps run?\",\"skills\":[\"project-explore\"],"
                           "\"confidence\":0.9}");
}

// A streamed reply of these events, with its usage and end mark.
QJsonObject streamedReply(const QJsonArray &events, int chunkDelayMs = 0)
{
    QJsonArray chunks = events;
    // Usage travels in a chunk of its own with an empty choices array, after the last piece of
    // text, as chat-completions streams send it. Code that takes the first choice without looking
    // would trip here.
    chunks.append(sseEvent({{"choices", QJsonArray()},
                            {"usage", QJsonObject{{"prompt_tokens", 90}, {"completion_tokens", 4}}}}));
    // The end mark is not JSON, so it is written out as raw event text; the blank line closes the
    // event, as SSE requires.
    chunks.append("data: [DONE]\n\n");
    return {{"chunks", chunks}, {"chunk_delay_ms", chunkDelayMs}};
}

// One turn as a model answers it: the routing twice, then the reply (again for any further request).
QJsonObject turnScript(const QJsonObject &reply)
{
    // The order matters: a turn makes two planning requests before the answering one. With one
    // planning request fewer, the second routing object would reach the chat as the answer.
    return {{"sequence", QJsonArray{routingReply(), routingReply(), reply}}};
}

// The AI folder in the test's box, and an installation without a platform address.
class LocalIdentity : public ChatFixture
{
protected:
    // Points the process-wide params and service settings at the test's own folder and server. The
    // old values are kept first, because later tests in the same process share both.
    void SetUp() override
    {
        ChatFixture::SetUp();
        ASSERT_TRUE(server.isRunning());
        Global_Param &params = Global::instance()->params;
        savedParams = params.filePath();
        savedFolder = params.value(QStringLiteral("AI_CHART_FOLDER"));
        // The path changes before the folder is set, so the changed folder belongs to the test's
        // params file and not to the user's.
        params.setFilePath(dir.filePath("global_params.xml"));
        (void)params.setValue(QStringLiteral("AI_CHART_FOLDER"), dir.filePath("ai"));
        savedService = AiServiceSettings::current();
        // Apart from the OpenAI base address the service settings keep their defaults, which is
        // what makes this an installation without a platform. That address points at the scripted
        // server, so a stray request to it would show up in the request list.
        AiServiceSettings none;
        none.openAiBaseUrl = server.url("");
        AiServiceSettings::setCurrent(none);
    }
    void TearDown() override
    {
        // Undoes SetUp. The folder's value is put straight into its item while the test's file
        // path is still set, and only then does the path go back to the user's file.
        AiServiceSettings::setCurrent(savedService);
        Global_Param &params = Global::instance()->params;
        params.item(QStringLiteral("AI_CHART_FOLDER"))->value = savedFolder;
        params.setFilePath(savedParams);
        ChatFixture::TearDown();
    }
    // The plain text of each assistant reply in the pane, found by object name at any depth. The
    // list is empty until a reply has a body, so wait for one before calling last().
    static QStringList bodies(ChartSessionPane *pane)
    {
        QStringList texts;
        for (QTextBrowser *body : pane->findChildren<QTextBrowser *>("ChartAssistantBody"))
            texts << body->toPlainText();
        return texts;
    }
    // Goes through the real widget: the click gives the composer focus, the text is typed at its
    // caret, and Return sends it. It does not wait for the answer; callers do that with waitFor.
    static void send(ChartSessionPane *pane, const QString &text)
    {
        QTest::mouseClick(pane->composer()->viewport(), Qt::LeftButton);
        QTest::keyClicks(pane->composer(), text);
        QTest::keyClick(pane->composer(), Qt::Key_Return);
    }
    ScriptedHttpServer server;
    AiServiceSettings savedService;
    QString savedParams;
    QVariant savedFolder;
};

} // namespace

TEST_F(LocalIdentity, WithoutAPlatformTheUsersOwnModelAnswersInTheChatWindow)
{
    // The planning requests go to the user's own model too: one answer serves the situation verdict and
    // the routing, then the model answers.
    const QJsonObject routing = routingReply();
    const QJsonObject answer = streamedReply({sseEvent(sseDelta({{"content", "Own model here."}}))});
    // The queue must still be whole when the second message is sent: "Hello" may not use up an
    // entry, which the empty request list below confirms. The spare answers cover further requests
    // of the same turn.
    for (const QJsonObject &reply : {routing, routing, answer, answer, answer})
        ASSERT_TRUE(server.push(reply));
    ChartSessionChat chat;
    chat.resize(1000, 700);
    chat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chat));
    ChartAccountArea *area = chat.accountArea();
    EXPECT_EQ(area->findChild<QLabel *>("UserNameLabel")->text(), "Local user");

    // The sign-in page has nowhere to load from, and says so.
    QString loginText;
    // Starts as true so that the check below fails if the sign-in dialog never appears.
    bool webView = true;
    {
        // Armed before the trigger, because the dialog is modal and trigger() returns only once it
        // has closed. The inner block ends the answerer, so it cannot answer the AI Settings
        // dialog opened later.
        ModalAnswerer answer([&](QWidget *modal) {
            auto *login = qobject_cast<LoginDialog *>(modal);
            if (!login) {
                modal->close();
                return;
            }
            loginText = login->findChild<QLabel *>("statusLabel")->text();
            webView = login->webView() != nullptr;
            QuorvantisTest::keepScreenshot(login, "chat/local_identity_login.png");
            QTest::mouseClick(login->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
        });
        area->loginAction()->trigger();
    }
    EXPECT_TRUE(loginText.startsWith("No cloud platform is configured for this installation")) << qPrintable(loginText);
    EXPECT_FALSE(webView);

    // Before a model of one's own is active the chat says what is missing, and nothing is sent.
    ASSERT_TRUE(waitForSessionList(&chat));
    ChartSessionPane *pane = chat.currentPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitForHistory(pane));
    send(pane, "Hello");
    ASSERT_TRUE(waitFor([&] { return !bodies(pane).isEmpty(); }, 5000));
    EXPECT_TRUE(bodies(pane).last().startsWith("No model is set up. Add a model of your own in AI Settings"))
        << qPrintable(bodies(pane).join("|"));
    EXPECT_TRUE(server.requests().isEmpty());

    EXPECT_TRUE(addOwnModelInSettings(area, server.url("/v1"), ownKey, "chat/local_identity_ai_settings.png"));
    ChartUserRegistry *registry = chat.userRegistry();
    EXPECT_TRUE(registry->isLocalIdentity());
    ASSERT_TRUE(registry->agentReady());

    send(pane, "Which pumps run?");
    ASSERT_TRUE(server.waitForRequests(1, 20000));
    ASSERT_TRUE(waitFor([&] { return bodies(pane).join("|").contains("Own model here."); }, 20000))
        << qPrintable(bodies(pane).join("|"));
    // The first request is enough: it already belongs to the planning, so it shows that planning
    // too uses the user's address and key.
    const QJsonObject request = server.requests().first();
    EXPECT_EQ(request.value("path").toString(), "/v1/chat/completions");
    EXPECT_EQ(request.value("headers").toObject().value("authorization").toString(), "Bearer " + ownKey);
    QuorvantisTest::keepScreenshot(&chat, "chat/local_identity_reply.png");
    pane->shutdown();
}

TEST_F(LocalIdentity, AnotherActiveModelTakesTheNextRequestOfEveryChat)
{
    ScriptedHttpServer other;
    ASSERT_TRUE(other.isRunning());
    const QString keyA = QStringLiteral("sk-model-a-RECOGNISABLE");
    const QString keyB = QStringLiteral("sk-model-b-RECOGNISABLE");
    std::unique_ptr<AiChatDialog> window(createAiChatWindow(nullptr));
    ChartSessionChat *chat = findSessionChat(window.get());
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    AiAgentSettings *settings = chat->userRegistry()->aiSettings();
    // useOwnModel keeps models with other ids and makes its own one active, so after these two
    // calls both exist and Model A, set last, is active.
    ASSERT_TRUE(useOwnModel(settings, "model_b", "Model B", other.url("/v1"), keyB));
    ASSERT_TRUE(useOwnModel(settings, "model_a", "Model A", server.url("/v1"), keyA));

    // Tool > AI Settings, the active model chosen with the keyboard, OK.
    const auto chooseActiveModel = [&](const QString &name) {
        bool chosen = false;
        ModalAnswerer answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<AiAgentSettingsDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            auto *active = dialog->findChild<QComboBox *>("activeModelCombo");
            active->setFocus();
            QTest::keyClick(active, Qt::Key_Home);
            // Home starts from the first entry and Down walks on until the name shows. The bound
            // ends the walk when the name is not in the list; chosen is then false and the
            // caller's ASSERT fails.
            for (int i = 0; i < active->count() && active->currentText() != name; ++i)
                QTest::keyClick(active, Qt::Key_Down);
            chosen = active->currentText() == name;
            QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        });
        showAiSettings(nullptr);
        return chosen;
    };
    // How many requests of each server have been checked already. With 3 seen and 6 recorded, the
    // next check looks at entries 3, 4 and 5.
    int seenA = 0;
    int seenB = 0;
    // The requests of a turn went to one server with its own key, none to the other.
    const auto expectTurnAt = [&](ScriptedHttpServer &to, int &seenTo, const QString &key, ScriptedHttpServer &notTo,
                                  int &seenNotTo, const char *where) {
        const QList<QJsonObject> toRequests = to.requests();
        EXPECT_GT(toRequests.size(), seenTo) << where;
        for (int i = seenTo; i < toRequests.size(); ++i)
            EXPECT_EQ(toRequests.at(i).value("headers").toObject().value("authorization").toString(), "Bearer " + key)
                << where;
        seenTo = toRequests.size();
        EXPECT_EQ(notTo.requests().size(), seenNotTo) << where;
        seenNotTo = notTo.requests().size();
    };
    const auto turn = [&](ChartSessionPane *pane, ScriptedHttpServer &answering, const QString &reply) {
        ASSERT_TRUE(answering.route("/v1/chat/completions", turnScript(streamedReply({sseEvent(sseDelta({{"content", reply}}))}))));
        send(pane, "Which pumps run?");
        // Waiting until the chart is idle matters as much as the text: the requests are counted
        // right afterwards, and a running turn could still add some. Each turn's reply is worded
        // differently, so an earlier answer in the same pane cannot end the wait.
        ASSERT_TRUE(waitFor([&] { return bodies(pane).join("|").contains(reply) && !pane->agentChart()->isBusy(); }, 20000))
            << qPrintable(bodies(pane).join("|"));
    };

    ASSERT_TRUE(waitForSessionList(chat));
    ChartSessionPane *first = chat->currentPane();
    ASSERT_TRUE(waitForHistory(first));
    turn(first, server, "Answer of A.");
    expectTurnAt(server, seenA, keyA, other, seenB, "model A at first");

    ASSERT_TRUE(chooseActiveModel("Model B"));
    turn(first, other, "Answer of B.");
    expectTurnAt(other, seenB, keyB, server, seenA, "model B in the open chat");

    QTest::mouseClick(chat->findChild<QPushButton *>("ChartSessionNewChatButton"), Qt::LeftButton);
    ChartSessionPane *second = chat->currentPane();
    ASSERT_NE(second, first);
    ASSERT_TRUE(waitForHistory(second));
    turn(second, other, "Answer of B in a new chat.");
    expectTurnAt(other, seenB, keyB, server, seenA, "model B in a new chat");

    // The window is closed, not destroyed: the unique_ptr still owns it, and the same pane must be
    // current when it is shown again.
    window->close();
    ASSERT_TRUE(chooseActiveModel("Model A"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(chat->currentPane(), second);
    turn(second, server, "Answer of A again.");
    expectTurnAt(server, seenA, keyA, other, seenB, "model A in the reopened window");
    QuorvantisTest::keepScreenshot(window.get(), "chat/active_model_switched_back.png");
}

TEST_F(LocalIdentity, StreamedTextShowsAsTheReplyAndOnlyReasoningAsThinking)
{
    ChartSessionChat chat;
    chat.resize(1000, 700);
    chat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chat));
    ASSERT_TRUE(useOwnModel(chat.userRegistry()->aiSettings(), "mine", "My model", server.url("/v1"), ownKey));
    // Far apart, so that the streaming bubble is seen between the pieces.
    ASSERT_TRUE(server.route("/v1/chat/completions",
                             turnScript(streamedReply({sseEvent(sseDelta({{"reasoning_content", "Looking at the pumps."}})),
                                                       sseEvent(sseDelta({{"content", "Own model "}})),
                                                       sseEvent(sseDelta({{"content", "here."}}))},
                                                      800))));
    ASSERT_TRUE(waitForSessionList(&chat));
    ChartSessionPane *pane = chat.currentPane();
    ASSERT_TRUE(waitForHistory(pane));
    send(pane, "Which pumps run?");
    QString streamed;
    QTextCharFormat replyFormat;
    QTextCharFormat reasoningFormat;
    ASSERT_TRUE(waitFor([&] {
        // The streaming bubble may not exist yet when this runs, so body can be null. The formats
        // are read inside the poll, while the body is known to be there.
        QPlainTextEdit *body = pane->liveTurn()->streamingBody();
        streamed = body ? body->toPlainText() : QString();
        if (!streamed.contains("Own model"))
            return false;
        for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next()) {
            // A fragment is a run of text with one character format, so a match gives the format
            // of exactly the run that holds it.
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains("Own model"))
                    replyFormat = it.fragment().charFormat();
                if (it.fragment().text().contains("pumps"))
                    reasoningFormat = it.fragment().charFormat();
            }
        }
        QuorvantisTest::keepScreenshot(&chat, "chat/streamed_reply_text.png");
        return true;
    }, 20000)) << qPrintable(streamed);
    // Compared from the start but not to the end, since the last piece may or may not have arrived
    // when the poll succeeds.
    EXPECT_TRUE(streamed.startsWith("[Thinking] Looking at the pumps.\nOwn model")) << qPrintable(streamed);
    EXPECT_EQ(streamed.count("[Thinking]"), 1) << qPrintable(streamed);
    EXPECT_EQ(replyFormat.fontFamily(), QGuiApplication::font().family()) << "the reply's text in the reply's font";
    // An empty family means the fragment sets no font of its own and takes the body's.
    EXPECT_TRUE(reasoningFormat.fontFamily().isEmpty()) << "reasoning in the body's monospace";
    ASSERT_TRUE(waitFor([&] { return bodies(pane).join("|").contains("Own model here."); }, 20000))
        << qPrintable(bodies(pane).join("|"));
    pane->shutdown();
}

class SignInKeepsTheModel : public ChatCloudFixture
{
protected:
    void SetUp() override
    {
        ChatCloudFixture::SetUp();
        Global_Param &params = Global::instance()->params;
        savedParams = params.filePath();
        params.setFilePath(dir.filePath("global_params.xml"));
        (void)params.setValue(QStringLiteral("AI_CHART_FOLDER"), dir.filePath("ai"));
        // A login saved by an earlier run could start the chat signed in, and the closed gate
        // checked in the test would not be seen.
        ChartUserRegistry::removeSavedLogin();
    }
    void TearDown() override
    {
        ChartUserRegistry::removeSavedLogin();
        Global::instance()->params.setFilePath(savedParams);
        ChatCloudFixture::TearDown();
    }
    QString savedParams;
};

TEST_F(SignInKeepsTheModel, TheModelChosenBeforeASignInStaysInUseAfterIt)
{
    ChartSessionChat chat;
    chat.resize(900, 600);
    chat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chat));
    ChartUserRegistry *registry = chat.userRegistry();
    EXPECT_FALSE(registry->isLocalIdentity()) << "a platform is named";
    ASSERT_TRUE(useOwnModel(registry->aiSettings(), "mine", "My model", server.url("/v1"), ownKey));
    EXPECT_FALSE(registry->agentReady()) << "with a platform, the sign-in gate holds";

    ModalAnswerer answer([](QWidget *modal) {
        if (auto *login = qobject_cast<LoginDialog *>(modal)) {
            // The signal is emitted by hand in place of a real sign-in, then reject() closes the
            // dialog so that trigger() returns.
            emit login->loginSuccess("ada", "sk-account-RECOGNISABLE", QString(), 7);
            login->reject();
        }
    });
    chat.accountArea()->loginAction()->trigger();
    ASSERT_TRUE(registry->isLoggedIn());
    EXPECT_TRUE(registry->agentReady());
    EXPECT_EQ(registry->aiSettings()->activeModelId(), "mine");
    // Signing in moved the settings to a directory named after the user, so the active model must
    // have been carried along.
    EXPECT_TRUE(registry->aiSettings()->dataDir().contains("ada_")) << qPrintable(registry->aiSettings()->dataDir());
    const AiModelEndpoint endpoint = registry->aiSettings()->resolveActiveEndpoint(registry->apiKey());
    EXPECT_EQ(endpoint.baseUrl, server.url("/v1"));
    EXPECT_EQ(endpoint.apiKey, ownKey) << "the model's own key, not the account's";

    // Stored in the signed-in user's own settings: the next start finds the same model.
    AiAgentSettings stored;
    // A fresh object has nothing in memory, so the id it reports can come only from what was saved
    // in that directory.
    stored.setDataDir(registry->aiSettings()->dataDir());
    stored.load();
    EXPECT_EQ(stored.activeModelId(), "mine");
}
