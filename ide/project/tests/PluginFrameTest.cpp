#include "ProjectFixture.h"
#include "TestBusPlugin.h"

#include <hardware/FieldbusPluginManager.h>
#include <hardware/FieldbusServices.h>
#include <hardware/Fieldbusplugins.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <frames/ProgramEditorFrame.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <PrintQt.h>

namespace {

class PluginFrames : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
    }
    void TearDown() override
    {
        // Frames removed during the test are deleted later; they use the plugin until then.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FieldbusPluginManager::instance().unregisterPlugin("K");
        ProjectFixture::TearDown();
    }
    TestBusPlugin plugin;
};

TEST_F(PluginFrames, FrameOfAPluginOnAPlc)
{
    PLC_Project *plc = addPlc(*project, "P");
    EXPECT_TRUE(plc->fieldbusMapAllocations().isEmpty());
    QString error = "stale";
    bool existed = true;
    PluginFramebase *frame = plc->createPluginFrame("K", &error, &existed);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(existed);
    EXPECT_EQ(frame->name(), "K");
    EXPECT_EQ(frame->title(), "K Bus");
    EXPECT_EQ(frame->fullPath(true), "P/plugins/K/K");
    EXPECT_EQ(frame->configWidget()->property("aiFramePath").toString(), "P/plugins/K");
    EXPECT_EQ(frame->protocolName(), "KBUS");
    EXPECT_NE(plugin.map, nullptr);
    EXPECT_NE(plugin.connect, nullptr);

    EXPECT_EQ(plc->createPluginFrame("K", &error, &existed), frame);
    EXPECT_TRUE(existed);
    EXPECT_EQ(plc->frames().count(frame), 1);

    // Nothing to send answers 0 without touching the link.
    plc->setConnection(1, {"127.0.0.1"});
    EXPECT_EQ(frame->prepareDownloadData(), 0);
    EXPECT_EQ(frame->downloadToDevice(), 0);

    // The project file names the frame and its plug-in; a PLC reading it re-creates the frame.
    QDomDocument doc;
    QDomElement devices = doc.createElement("devices");
    plc->save(&doc, &devices, temp.path() + "/");
    const QDomElement element = devices.firstChildElement("device").firstChildElement("plugin_frame");
    EXPECT_EQ(element.attribute("name"), "P/plugins/K/K");
    EXPECT_EQ(element.attribute("pluginName"), "K");
    PLC_Project *copy = addPlc(*project, "P2");
    QDomElement read = devices.firstChildElement("device");
    read.firstChildElement("plugin_frame").setAttribute("name", "P2/plugins/K/K");
    {
        ModalAnswerer answerer;  // P2 has no Main program on disk
        copy->open(read);
    }
    EXPECT_NE(copy->findFrameByFullPath("P2/plugins/K/K"), nullptr);
    EXPECT_EQ(plugin.opened, "bus settings");

    EXPECT_FALSE(copy->removePluginFrame(frame));
    EXPECT_FALSE(plc->removePluginFrame(plc->mainFrame()));
    EXPECT_TRUE(plc->removePluginFrame(frame));
    EXPECT_EQ(plc->findFrameByFullPath("P/plugins/K/K"), nullptr);
    EXPECT_EQ(plugin.deleted, 1);
}

TEST_F(PluginFrames, AProjectSaveKeepsThePluginsOwnFiles)
{
    PLC_Project *plc = addPlc(*project, "P");
    ASSERT_NE(plc->createPluginFrame("K", nullptr, nullptr), nullptr);
    // The save is written beside the project and swapped in whole: the plug-in's file must be part of it.
    ASSERT_TRUE(project->saveProject());
    QFile file(project->folder + "/P/plugins/K/bus.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    EXPECT_EQ(file.readAll(), "bus file");
    ASSERT_TRUE(project->saveProject());
    EXPECT_TRUE(QFileInfo::exists(file.fileName())) << "a second save keeps it";
}

TEST_F(PluginFrames, CreationErrors)
{
    PLC_Project *plc = addPlc(*project, "P");
    QString error;
    EXPECT_EQ(plc->createPluginFrame("X", &error), nullptr);
    EXPECT_EQ(error, "Fieldbus plugin is not loaded: X");
    plugin.initOk = false;
    EXPECT_NE(plc->createPluginFrame("K", &error), nullptr);
    EXPECT_EQ(error, "Fieldbus plugin initialization failed: K");
    plugin.initError = "No EDS library";
    plc->createPluginFrame("K", &error);
    EXPECT_EQ(error, "No EDS library");
}

} // namespace

