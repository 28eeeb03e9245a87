/*
 * Runs whole turns of the agent loop against a scripted server and checks what the model was sent.
 * A test first queues the server's replies, then submits a user text, waits for the turn to end
 * and reads the recorded requests back by index. Replies are used up in the order they were
 * pushed, so request 0 belongs to the first reply, request 1 to the second. The second fixture
 * adds a routing request ahead of the round, which moves the round itself to index 1.
 */
#include "LoopFixture.h"

#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/LlmModels.h>

#include <PrintQt.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

using namespace AgentV2;

namespace {

class RoundRequest : public LoopFixture
{
protected:
    // A small PNG under the test's folder; empty when it could not be written.
    QString savedImage(const QString &relativePath, Qt::GlobalColor colour)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = logs.filePath(relativePath);
        // QImage::save does not create missing folders, so a nested name such as "shots/pump.png"
        // needs its parent made first.
        QDir().mkpath(QFileInfo(path).path());
        return image.save(path) ? path : QString();
    }
};

} // namespace

// An image attached to the turn reaches the model inside the user message, not as a path to read.
TEST_F(RoundRequest, TheTurnsImageIsPartOfTheUserMessage)
{
    const QString path = savedImage("panel.png", Qt::red);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(server.push(textReply("A red panel.")));
    submit("What colour is the panel?", ChatMode,
           {{"attached_files", QJsonArray{QJsonObject{{"kind", "image"}, {"path", path}, {"name", "panel.png"},
                                                      {"mime", "image/png"}}}}});
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(server.requests().size(), 1);
    // Taken from the end, because the turn's own text is the last user message of the request.
    const QJsonObject user = messagesOfRole(0, "user").last().toObject();
    const QJsonArray parts = user.value("content").toArray();
    // An array of parts is expected: the text first, the image second. If the content were a plain
    // string, toArray() would give an empty array, and the failure message then prints that
    // string.
    ASSERT_EQ(parts.size(), 2) << user.value("content").toString().toStdString();
    EXPECT_TRUE(parts[0]["text"].toString().startsWith("What colour is the panel?"));
    EXPECT_EQ(parts[1]["type"].toString(), "image_url");
    EXPECT_TRUE(parts[1]["image_url"]["url"].toString().startsWith("data:image/png;base64,"));
    // A missing "model" key and an empty one both read as "" here, so either satisfies the check.
    EXPECT_EQ(requestBody(0).value("model").toString(), "") << "the client's own model off the platform";
}

// On the platform, a turn with an image is answered by the picture model while its images are sent.
TEST_F(RoundRequest, AnImageOnThePlatformTakesThePictureModel)
{
    // The settings are reached through static calls and so outlive this test; the copy is kept to
    // put them back afterwards.
    const AiServiceSettings saved = AiServiceSettings::current();
    AiServiceSettings platform = saved;
    const QUrl address(server.url());
    // Only host and port are taken from the test server's URL, so any path in it is dropped and
    // the platform address points at the scripted server.
    platform.platformBaseUrl = QStringLiteral("http://%1:%2").arg(address.host()).arg(address.port());
    platform.platformHost.clear();
    AiServiceSettings::setCurrent(platform);
    const QString path = savedImage("valve.png", Qt::green);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(server.push(textReply("A green valve.")));
    ASSERT_TRUE(server.push(textReply("Nothing attached.")));
    submit("What is this?", ChatMode,
           {{"attached_files", QJsonArray{QJsonObject{{"kind", "image"}, {"path", path}, {"name", "valve.png"}}}}});
    ASSERT_TRUE(waitForTurnEnd());
    // The second turn carries no attachment of its own. Its request must go back to an empty model
    // name, which shows that the picture model does not stick to the session.
    submit("And without a picture?", ChatMode);
    ASSERT_TRUE(waitForTurnEnd());
    // Restored before the requests are examined, so a failing check below does not leave the
    // platform address in place for later tests.
    AiServiceSettings::setCurrent(saved);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(requestBody(0).value("model").toString(), platformPicModelId());
    EXPECT_EQ(requestBody(1).value("model").toString(), "");
}

namespace {

class RoutedRoundRequest : public LoopFixture
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the flag already holds when the
    // set-up runs.
    RoutedRoundRequest() { routeWithModel = true; }

    // A question routed to st-edit with the distilled request "Explain what Motor does", answered at once.
    void askAboutMotor(const QString &question)
    {
        // The first reply answers the router (request 0) and the second the round (request 1),
        // which is why the tests below look at index 1. The helper returns void because the ASSERT
        // macros require it.
        ASSERT_TRUE(server.push(completionReply(
            R"({"distilled_request":"Explain what Motor does","skills":["st-edit"],"confidence":0.9})")));
        ASSERT_TRUE(server.push(textReply("Motor starts a two second timer.")));
        submit(question);
        ASSERT_TRUE(waitForTurnEnd());
        ASSERT_EQ(server.requests().size(), 2);
    }
};

} // namespace

// A question to a skill, without anything to change, is offered that skill's tools and the question to the user.
TEST_F(RoutedRoundRequest, AReadOnlyRouteOffersTheSkillsMinimalTools)
{
    askAboutMotor("Explain what the Motor block does");
    QStringList offered;
    for (const QJsonValue &tool : requestBody(1).value("tools").toArray())
        offered << tool["function"]["name"].toString();
    // The expected list is built from the skill itself, so it follows changes to the skill's
    // definition. "findtool" is added only when the skill neither restricts its tools nor already
    // prefers ListCatalog. For example, an unrestricted skill preferring A and ask_user gives A,
    // ask_user and findtool, since the second ask_user is removed as a duplicate.
    QStringList expected = router->skillById("st-edit").preferred_tools;
    if (!router->skillById("st-edit").restrict_tools && !expected.contains("ListCatalog"))
        expected << "findtool";
    expected << "ask_user";
    expected.removeDuplicates();
    // Both lists are sorted, so the order in which tools are offered does not matter, only which
    // ones.
    offered.sort();
    expected.sort();
    EXPECT_EQ(offered, expected);
    // Guards the comparison above: it would say little about narrowing if the skill's list were as
    // long as the full agent-mode list.
    EXPECT_LT(offered.size(), registryAdapter.toolSchemas(AgentMode, {}).size()) << "fewer than all tools";
}

// A driver look-up is kept as a digest and repeated to the model in the next round.
TEST_F(RoundRequest, AnHmiCatalogueLookUpIsRepeatedAsItsDigest)
{
    // The first reply is a tool call, so the loop runs the tool and sends a second request with
    // its result. Everything checked below is therefore in request 1.
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("h1", "ListHmiCatalog", {{"kind", "driver"}, {"hmi_root", "PLC_0/HMI"}})})));
    ASSERT_TRUE(server.push(textReply("These drivers are available.")));
    submit("Which HMI drivers are there?", ChatMode);
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(server.requests().size(), 2);
    const QString result = messagesOfRole(1, "tool").last()["content"].toString();
    ASSERT_TRUE(result.contains("\"ok\":true")) << result.left(300).toStdString();
    QString block;
    // The digest travels as a system message known by its opening words. If several matched, the
    // last one would be kept.
    for (const QJsonValue &message : messagesOfRole(1, "system"))
        if (messageText(message["content"]).startsWith("[Hmi catalog cache;"))
            block = messageText(message["content"]);
    ASSERT_FALSE(block.isEmpty());
    // The first line is a header and the JSON starts after it. Without a line break indexOf gives
    // -1, so mid(0) would parse the whole block.
    const QJsonObject cache = QJsonDocument::fromJson(block.mid(block.indexOf('\n') + 1).toUtf8()).object();
    const QJsonArray entries = cache.value("entries").toArray();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]["kind"].toString(), "driver");
    EXPECT_LE(entries[0]["matches"].toArray().size(), 40);
}

// An image the model viewed joins the turn's attachments: the next round shows it in the user message.
TEST_F(RoundRequest, AViewedImageIsShownInTheNextRound)
{
    const QString path = savedImage("shots/pump.png", Qt::blue);
    ASSERT_FALSE(path.isEmpty());
    // The turn names only the folder that holds the picture, not the picture itself, so the first
    // request has no image and the model must ask for it through the tool.
    context->scratch.insert("attached_folders", QJsonArray{QJsonObject{{"path", "folder:" + logs.filePath("shots")}}});
    ASSERT_TRUE(server.push(
        toolCallsReply({toolCall("v1", "ViewAttachImage", {{"paths", QJsonArray{"file:" + path}}})})));
    ASSERT_TRUE(server.push(textReply("A blue pump.")));
    submit("Look at the pump picture in my folder", ChatMode);
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(server.requests().size(), 2);
    ASSERT_TRUE(messagesOfRole(1, "tool").last()["content"].toString().contains("\"ok\":true"))
        << messagesOfRole(1, "tool").last()["content"].toString().toStdString();
    bool shown = false;
    // A message whose content is a plain string yields an empty array here and is passed over;
    // only messages made of parts can hold an image.
    for (const QJsonValue &message : messagesOfRole(1, "user"))
        for (const QJsonValue &part : message["content"].toArray())
            shown = shown || part["image_url"]["url"].toString().startsWith("data:image/png;base64,");
    EXPECT_TRUE(shown);
    // The counterpart for request 0: content in array form would mean that an image had been
    // attached before the model viewed it.
    bool before = false;
    for (const QJsonValue &message : messagesOfRole(0, "user"))
        before = before || message["content"].isArray();
    EXPECT_FALSE(before) << "the first round had no image";
}

// A picture the user attached through a linked folder and the model views by its real path is one picture.
TEST_F(RoundRequest, AViewedImageTheUserAttachedThroughALinkIsShownOnce)
{
    const QString path = savedImage("shots/pump.png", Qt::blue);
    ASSERT_FALSE(path.isEmpty());
    const QString linked = logs.filePath("linked");
    // Now "linked/pump.png" and "shots/pump.png" are two different path strings for one file.
    // Comparing the strings alone would count two pictures.
    ASSERT_TRUE(QFile::link(logs.filePath("shots"), linked));
    const QJsonArray attached{
        QJsonObject{{"kind", "image"}, {"path", linked + "/pump.png"}, {"name", "pump.png"}, {"mime", "image/png"}}};
    // The same attachment list goes into the context's scratch and into the extras of the
    // submitted turn.
    context->scratch.insert("attached_files", attached);
    ASSERT_TRUE(server.push(
        toolCallsReply({toolCall("v1", "ViewAttachImage", {{"paths", QJsonArray{"file:" + path}}})})));
    ASSERT_TRUE(server.push(textReply("A blue pump.")));
    submit("Look at the pump picture", ChatMode, {{"attached_files", attached}});
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(server.requests().size(), 2);
    ASSERT_TRUE(messagesOfRole(1, "tool").last()["content"].toString().contains("\"ok\":true"))
        << messagesOfRole(1, "tool").last()["content"].toString().toStdString();
    // Counted rather than flagged, because both errors matter: 0 would mean the picture was lost,
    // 2 that it was sent once for each path.
    int shown = 0;
    for (const QJsonValue &message : messagesOfRole(1, "user"))
        for (const QJsonValue &part : message["content"].toArray())
            shown += part["image_url"]["url"].toString().startsWith("data:image/png;base64,") ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

// With the distilled text switched on, the model reads the routed request's words instead of the user's.
TEST_F(RoutedRoundRequest, TheDistilledRequestReplacesTheUsersWords)
{
    // Changes one field on a copy of the current settings, so the values the fixture chose stay as
    // they are.
    AgentLoopSettings settings = loop->settings();
    settings.sendDistilledUserText = true;
    loop->setSettings(settings);
    askAboutMotor("hey, could you maybe explain what the Motor block does?");
    EXPECT_EQ(messageText(messagesOfRole(1, "user").last()["content"]), "Explain what Motor does");
    EXPECT_EQ(session.messages().last()["role"].toString(), "assistant");
    // The session ends with the assistant's answer, so the user's text is searched for among all
    // messages instead of being read from the end.
    bool kept = false;
    for (const QJsonValue &message : session.messages())
        kept = kept || messageText(message["content"]) == "hey, could you maybe explain what the Motor block does?";
    EXPECT_TRUE(kept) << "the session keeps the user's own words";
}
