/*
 * Sends ListEipEds calls through the plug-in frame bridge to a test plug-in, and checks both the
 * query it records and how its answers come back. SetUp registers the plug-in and creates its
 * frame in the PLC; the tests then set readAnswer and look at listQuery and aiCalls. The plug-in
 * is a member of the fixture, so TearDown has to unregister it before the fixture goes.
 */
#include "ProjectToolsFixture.h"

#include <agent/frameai/PluginFrameAi.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <project/PLC_Project.h>
#include <project/tests/TestBusPlugin.h>

#include <QCoreApplication>
#include <QEvent>

namespace {

// The EtherNet/IP master frame through the plug-in frame bridge, its plug-in recording the query it gets.
class ListEipEds : public ProjectToolsFixture
{
protected:
    void SetUp() override
    {
        ProjectToolsFixture::SetUp();
        registerPluginFrameAiCommands();
        // Set before registering, since the frame and TearDown both refer to the plug-in by this
        // key.
        plugin.key = master;
        ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
        QString error;
        bool existed = false;
        ASSERT_NE(plc->createPluginFrame(master, &error, &existed), nullptr) << error.toStdString();
        plugin.readAnswer.ok = true;
        plugin.readAnswer.content = R"({"devices":[]})";
    }
    void TearDown() override
    {
        // No event loop runs here, so objects given to deleteLater wait until their DeferredDelete
        // events are sent by hand. The second pass clears what removePlc leaves while the plug-in
        // is still registered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        project->removePlc(plc);
        plc = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FieldbusPluginManager::instance().unregisterPlugin(master);
        ProjectToolsFixture::TearDown();
    }
    const QString master = QStringLiteral("EthernetIP_Master");
    TestBusPlugin plugin;
};

TEST_F(ListEipEds, TheQueryCarriesCatalogueNamesBeforeKeywords)
{
    struct Case
    {
        QJsonObject arguments;
        const char *query;
    };
    // A catalogue name wins and the keywords are dropped. Names that differ only in case count as
    // one, so the second row sends a single catalog_name in the first spelling.
    const Case cases[] = {
        {{{"catalog_name", "1756-ENBT"}, {"keywords", QJsonArray{"adapter"}}}, R"({"catalog_name":"1756-ENBT"})"},
        {{{"catalog_names", QJsonArray{"1756-ENBT", "1756-enbt"}}}, R"({"catalog_name":"1756-ENBT"})"},
        {{{"keywords", QJsonArray{"io", "adapter", "valve"}}}, R"({"keywords":["io","adapter","valve"]})"},
        {{{"keyword", "io"}}, R"({"keyword":"io"})"},
    };
    for (const Case &c : cases) {
        QJsonObject arguments = c.arguments;
        arguments.insert("path", "PLC_0/plugins/EthernetIP_Master");
        const QJsonObject answer = call("ListEipEds", arguments);
        EXPECT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
        EXPECT_EQ(plugin.listQuery, QString::fromUtf8(c.query));
        EXPECT_EQ(answer.value("content").toObject(), (QJsonObject{{"devices", QJsonArray()}}));
    }
}

TEST_F(ListEipEds, BadArgumentsAndAnswersAreReportedPlainly)
{
    // A path that is a number or null counts as missing, while a good path without a search term
    // is invalid_param. None of the three reaches the plug-in.
    EXPECT_EQ(call("ListEipEds", {{"path", 3}, {"keyword", "io"}}).value("error"), "missing_required_params");
    EXPECT_EQ(call("ListEipEds", {{"path", QJsonValue::Null}, {"keyword", "io"}}).value("error"),
              "missing_required_params");
    EXPECT_EQ(call("ListEipEds", {{"path", "PLC_0/plugins/EthernetIP_Master"}}).value("error"), "invalid_param");
    EXPECT_TRUE(plugin.aiCalls.isEmpty());

    // ok is still true from SetUp, so this is a successful read whose text does not parse; it
    // comes back as a plain string.
    plugin.readAnswer.content = "not json";
    const QJsonObject raw = call("ListEipEds", {{"path", "PLC_0/plugins/EthernetIP_Master"}, {"keyword", "io"}});
    EXPECT_EQ(raw.value("content_shape"), "json");
    EXPECT_EQ(raw.value("content"), "not json");

    // A fresh result drops the ok and content set earlier, before the error fields are filled in.
    plugin.readAnswer = FieldbusAiReadResult();
    plugin.readAnswer.errorCode = "eds_library_unavailable";
    plugin.readAnswer.errorMessage = "No EDS library";
    plugin.readAnswer.hint = "Import an EDS file first";
    const QJsonObject refused = call("ListEipEds", {{"path", "PLC_0/plugins/EthernetIP_Master"}, {"keyword", "io"}});
    EXPECT_FALSE(refused.value("ok").toBool());
    EXPECT_EQ(refused.value("error"), "eds_library_unavailable");
    EXPECT_EQ(refused.value("hint"), "Import an EDS file first");
    EXPECT_EQ(refused.value("path"), "PLC_0/plugins/EthernetIP_Master");
}

} // namespace
