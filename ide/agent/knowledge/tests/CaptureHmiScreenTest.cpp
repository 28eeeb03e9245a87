/*
 * Drives the CaptureHmiScreen tool through the fixture's call() and checks its JSON answers, the
 * pictures on disk and the error codes. Screens are planted straight into an HMI's store, captured
 * by the tool, and read back by turning the answer's capture reference into a local path. State of
 * one turn travels in context->scratch and context->agentSession, which the tests fill or clear by
 * hand. The last test uses saveHmiCapture and HmiCaptureFolder directly, without the tool.
 */
#include "KnowledgeFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <agent/attachments/HmiCaptureFiles.h>
#include <agent/session/AgentSession.h>
#include <agent/tools/tests/ProjectToolsFixture.h>
#include <frames/commands/HmiFrameCommands.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/PLC_Project.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>

namespace {

// Gives a 2400 x 1440 screen with one red rectangle that covers x 300 to 900 and y 300 to 600, so
// a test can tell from one pixel whether the elements were drawn at the right scale.
HmiDocument screenOf(const QString &id, const QString &templateId = QString())
{
    // Larger than every maximum side, so each one scales it down.
    QJsonObject rectangle{{"id", "r"}, {"type", "Rectangle"}, {"x", 300}, {"y", 300}, {"w", 600}, {"h", 300},
                          {"fill", "#ff0000"}, {"background", "#ff0000"}, {"stroke", "#ff0000"}};
    HmiDocument document = HmiDocument::fromJson(QJsonObject{
        {"screenId", id}, {"width", 2400}, {"height", 1440}, {"elements", QJsonArray{rectangle}}});
    document.templateScreenId = templateId;
    return document;
}


// Resolves the "path" reference of one "viewed" entry and loads that file. A missing file gives a
// null image, so callers notice it through the size.
QImage pngOf(const QJsonObject &viewed)
{
    return QImage(hmiCaptureLocalPath(viewed.value("path").toString()));
}

} // namespace

class CaptureHmiScreen : public ProjectToolsFixture
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, so that whatever asks for the user data folder from
        // then on gets the temporary one.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        ProjectToolsFixture::SetUp();
    }
    QTemporaryDir data;
};

// A project whose only HMI is the stand-alone device HMI_1, with three screens.
class CaptureOneDevice : public CaptureHmiScreen
{
protected:
    // Without this command the PLC gets no HMI of its own. The plain fixture has two roots,
    // PLC_0/HMI and HMI_1, and a call without hmi_root would then be refused.
    void beforePlc() override { IdeCommands::makePlcHmiFrame.unregister(); }
    void SetUp() override
    {
        CaptureHmiScreen::SetUp();
        // A failed assertion leaves SetUp here, and gtest then skips the test body, so the pointer
        // is not used when it is null.
        ASSERT_NE(deviceHmi, nullptr);
        // Stored screens, none open in an editor.
        for (const QString &id : {QStringLiteral("Main"), QStringLiteral("Alarms"), QStringLiteral("Setup")}) {
            // A screen needs both entries under the same id: the index names it and its file, and
            // the documents map holds the content, so no file has to be written.
            hmiTestContent(deviceHmi->store).index.screens.append({id, hmiScreenFolder(QStringLiteral("page")) + QLatin1Char('/') + id + QStringLiteral(".json")});
            // Setup names itself as its template, the case the self-template test draws. The other
            // two have none.
            hmiTestContent(deviceHmi->store).documents.insert(id, screenOf(id, id == "Setup" ? id : QString()));
        }
        // A call that names no screen captures this one.
        ASSERT_TRUE(deviceHmi->setStartupScreen(QStringLiteral("Main")));
    }
};

TEST_F(CaptureOneDevice, CapturesScreensOfTheOneDeviceAtTheirSizes)
{
    QJsonObject answer = call("CaptureHmiScreen", {});
    ASSERT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
    EXPECT_EQ(answer.value("hmi_root").toString(), deviceHmi->hmiRootDir());
    QJsonObject viewed = answer.value("viewed").toArray().at(0).toObject();
    EXPECT_EQ(viewed.value("screen_id").toString(), "Main") << "the startup screen";
    EXPECT_EQ(viewed.value("mime").toString(), "image/png");
    EXPECT_EQ(viewed.value("doc_width").toInt(), 2400);
    const QImage picture = pngOf(viewed);
    // The default longest side is 1280: 2400 shrinks to 1280, and 1440 * 1280 / 2400 gives 768.
    ASSERT_EQ(picture.size(), QSize(1280, 768));
    // Scaled by the same factor, the rectangle covers x 160 to 480 and y 160 to 320, so (320, 240)
    // is its centre.
    const QColor centre = picture.pixelColor(320, 240);
    EXPECT_TRUE(centre.red() > 200 && centre.green() < 60 && centre.blue() < 60) << centre.name().toStdString();
    // The model is told the capture's name, never where the user's home lies.
    EXPECT_TRUE(viewed.value("path").toString().startsWith("capture:hmi-Main-")) << viewed.value("path").toString().toStdString();
    EXPECT_FALSE(compactJson(answer).contains(HmiCaptureFolder::baseFolder())) << compactJson(answer).toStdString();
    EXPECT_TRUE(hmiCaptureLocalPath(viewed.value("path").toString()).startsWith(HmiCaptureFolder::baseFolder()));
    // The tool also lists its capture among the attached files of the turn, under the same
    // reference. The turn limit counts these entries.
    const QJsonObject entry = context->scratch.value("attached_files").toArray().at(0).toObject();
    EXPECT_EQ(entry.value("kind").toString(), "image");
    EXPECT_EQ(entry.value("path").toString(), viewed.value("path").toString());

    // Small requests rise to 320 and large ones fall to 2048, while 0 and a missing argument both
    // mean the default of 1280.
    const struct
    {
        // A null value marks the row that leaves max_side out of the call.
        QJsonValue maxSide;
        int width;
    } sides[] = {{100, 320}, {5000, 2048}, {0, 1280}, {QJsonValue(), 1280}};
    for (const auto &c : sides) {
        // Screen ids match without regard to case, and the answer carries the stored spelling
        // "Main".
        QJsonObject arguments{{"screen_id", "main"}};
        if (!c.maxSide.isNull())
            arguments.insert("max_side", c.maxSide);
        viewed = call("CaptureHmiScreen", arguments).value("viewed").toArray().at(0).toObject();
        EXPECT_EQ(viewed.value("screen_id").toString(), "Main");
        EXPECT_EQ(pngOf(viewed).width(), c.width) << c.maxSide.toInt();
    }
}

TEST_F(CaptureOneDevice, KeepsTheTurnLimitAndDrawsASelfTemplateAlone)
{
    // Seven images already in the turn leave room for one more, so the first screen asked for is
    // captured and the other two are skipped.
    QJsonArray files;
    for (int i = 0; i < 7; ++i)
        files.append(QJsonObject{{"kind", "image"}, {"local_path", QStringLiteral("/elsewhere/%1.png").arg(i)}});
    context->scratch.insert("attached_files", files);
    QJsonObject answer = call("CaptureHmiScreen", {{"screen_ids", QJsonArray{"Setup", "Alarms", "Nope"}}});
    ASSERT_EQ(answer.value("viewed").toArray().size(), 1);
    // "Nope" does not exist, yet its reason is turn_limit and not screen_not_found: a full turn is
    // noticed before the screen is looked up.
    EXPECT_EQ(skipReasons(answer.value("skipped").toArray()), (QStringList{"turn_limit", "turn_limit"}));
    // The same drawing without a template must give equal pixels, which shows that a screen naming
    // itself is not drawn under itself. Both images are converted because a loaded PNG may have
    // another pixel format than a rendered one.
    HmiDocument alone = screenOf(QStringLiteral("Setup"));
    EXPECT_EQ(pngOf(answer.value("viewed").toArray().at(0).toObject()).convertToFormat(QImage::Format_ARGB32),
              deviceHmi->renderScreenImage(alone, 1280).convertToFormat(QImage::Format_ARGB32));

    // Empties the turn, so that the errors below come from the request itself and not from the
    // turn limit.
    context->scratch = QJsonObject();
    answer = call("CaptureHmiScreen", {{"screen_ids", QJsonArray{"Nope", "a", "b", "c", "d"}}});
    EXPECT_EQ(answer.value("error").toString(), "too_many_screens");
    // A plain string is accepted in place of an array. When no screen at all is captured the call
    // fails, but still lists why each was skipped.
    answer = call("CaptureHmiScreen", {{"screen_ids", "Nope"}});
    EXPECT_EQ(answer.value("error").toString(), "nothing_captured");
    EXPECT_EQ(skipReasons(answer.value("skipped").toArray()), QStringList{"screen_not_found"});
}

TEST_F(CaptureHmiScreen, AsksForTheRootWhenThereAreTwo)
{
    // The root is settled before the screen: no "Home" was added in this test, but the error is
    // about the root and its hint lists the choices.
    const QJsonObject answer = call("CaptureHmiScreen", {{"screen_id", "Home"}});
    EXPECT_EQ(answer.value("error").toString(), "missing_hmi_root");
    EXPECT_EQ(answer.value("hint").toString(), "Available HMI roots: PLC_0/HMI, HMI_1");
    EXPECT_EQ(call("CaptureHmiScreen", {{"hmi_root", "HMI_9"}}).value("error").toString(), "hmi_not_found");
}

TEST_F(CaptureHmiScreen, TakesTheHmiTheUserChoseForTheTurn)
{
    ASSERT_NE(hmi, nullptr);
    // Only the PLC's HMI gets this screen, so a capture of "Home" proves which root was taken.
    hmiTestContent(hmi->store).index.screens.append({QStringLiteral("Home"), hmiScreenFolder(QStringLiteral("page")) + QStringLiteral("/Home.json")});
    hmiTestContent(hmi->store).documents.insert(QStringLiteral("Home"), screenOf(QStringLiteral("Home")));
    AgentSession session;
    session.setStorageFile(data.path() + "/session.json");
    context->agentSession = &session;
    // The choice is matched after trimming and without regard to case: " plc_0/hmi " finds
    // PLC_0/HMI.
    session.appendUserMessage(QStringLiteral("Show me the home screen"), {{"target_hmi_root", " plc_0/hmi "}});
    QJsonObject answer = call("CaptureHmiScreen", {{"screen_id", "Home"}});
    EXPECT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
    EXPECT_EQ(answer.value("hmi_root").toString(), hmi->hmiRootDir());
    EXPECT_EQ(answer.value("viewed").toArray().at(0).toObject().value("screen_id").toString(), "Home");

    // The model's own root wins over the user's choice.
    answer = call("CaptureHmiScreen", {{"hmi_root", "HMI_9"}, {"screen_id", "Home"}});
    // An unknown root is an error even though the user's choice would have had the screen; there
    // is no falling back.
    EXPECT_EQ(answer.value("error").toString(), "hmi_not_found");

    // A later message without a choice asks again.
    session.appendUserMessage(QStringLiteral("And now?"), {});
    EXPECT_EQ(call("CaptureHmiScreen", {{"screen_id", "Home"}}).value("error").toString(), "missing_hmi_root");
    // The session is a local that dies with this body, before the fixture's TearDown, so the
    // context must not keep its address.
    context->agentSession = nullptr;
}

TEST_F(CaptureHmiScreen, CaptureFilesArePrivateAndGoWithTheSession)
{
    QString firstPath;
    {
        // The block ends the folder's life before the last check, because its destructor is what
        // removes the captures.
        HmiCaptureFolder folder;
        // A null image gives an empty reference and creates neither the session's folder nor the
        // base folder above it.
        EXPECT_TRUE(saveHmiCapture(QImage(), QStringLiteral("hmi-Main"), folder).isEmpty());
        EXPECT_FALSE(folder.exists());
        EXPECT_FALSE(QFileInfo::exists(HmiCaptureFolder::baseFolder()));

        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // Equal titles still get different names, so a second capture does not overwrite the
        // first. A blank title becomes "hmi-capture".
        const QString first = saveHmiCapture(image, QStringLiteral("hmi-Main"), folder);
        const QString second = saveHmiCapture(image, QStringLiteral("hmi-Main"), folder);
        const QString blank = saveHmiCapture(image, QStringLiteral("  "), folder);
        const QString escaping = saveHmiCapture(image, QStringLiteral("hmi-../../x"), folder);
        ASSERT_TRUE(first.startsWith("capture:hmi-Main-"));
        EXPECT_NE(first, second);
        firstPath = hmiCaptureLocalPath(first);
        EXPECT_TRUE(QFileInfo(firstPath).fileName().startsWith("hmi-Main-"));
        EXPECT_TRUE(blank.startsWith("capture:hmi-capture-"));
        // Path parts inside a title do not move the file: it still lies directly in the session's
        // folder.
        EXPECT_EQ(QFileInfo(hmiCaptureLocalPath(escaping)).absolutePath(), folder.path());
        // A reference that would lead out of a chat's capture folder names nothing.
        for (const QString &hostile : {QStringLiteral("capture:../x.png"), QStringLiteral("capture:.hidden"),
                                       QStringLiteral("capture:"), QStringLiteral("file:") + firstPath,
                                       QStringLiteral("capture:") + QFileInfo(folder.path()).fileName() + "/"
                                           + QFileInfo(firstPath).fileName()})
            EXPECT_TRUE(hmiCaptureLocalPath(hostile).isEmpty()) << hostile.toStdString();
        EXPECT_EQ(QImage(firstPath).size(), QSize(20, 10));
        // The mask covers Qt's permission bits for group and others, so none of them may be set.
        EXPECT_EQ(QFileInfo(folder.path()).permissions() & 0x0077, 0) << "owner only";
        EXPECT_EQ(QFileInfo(HmiCaptureFolder::baseFolder()).permissions() & 0x0077, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(firstPath)) << "the session's captures are removed with it";
}
