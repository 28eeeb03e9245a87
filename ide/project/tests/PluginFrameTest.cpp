#include "ProjectFixture.h"

#include <hardware/FieldbusPluginManager.h>
#include <hardware/FieldbusServices.h>
#include <hardware/Fieldbusplugins.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <frames/ProgramEditorFrame.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QWidget>

#include <PrintQt.h>

namespace {

// A plug-in that answers with neutral values and records what the host
// handed it.
class TestBusPlugin : public QObject, public Fieldbusplugins
{
    Q_OBJECT
    Q_INTERFACES(Fieldbusplugins)
public:
    QString addActionText() const override { return "Add K bus"; }
    QString pluginKey() const override { return "K"; }
    QString displayName() const override { return "K Bus"; }
    bool initialize(QObject *, QString *error) override
    {
        if (error)
            *error = initError;
        return initOk;
    }
    QWidget *createConfigWidget(QWidget *parent) override { return new QWidget(parent); }
    QString sectionName() const override { return "kbus"; }
    void onActive(QWidget *, bool) override {}
    void aboutToClose(QWidget *) override { ++closed; }
    void open(QWidget *, const QDomElement &element, const QString &) override { opened = element.attribute("content"); }
    void save(QWidget *, QDomDocument *, QDomElement *element, const QString &) override
    {
        element->setAttribute("content", "bus settings");
    }
    QString checkConfig(QWidget *, bool *hasError) override
    {
        *hasError = false;
        return QString();
    }
    bool supportsDownload() const override { return true; }
    bool supportsScan() const override { return false; }
    QList<FieldbusPluginAction> customActions() const override { return {}; }
    void triggerCustomAction(QWidget *, const QString &) override {}
    bool scanDevices(QWidget *, QWidget *) override { return false; }
    QByteArray downloadData(QWidget *) override { return payload; }
    QWidget *createDownloadOptionsWidget(QWidget *, QWidget *) override { return nullptr; }
    void downloadAttachedDevices(QWidget *) override {}
    int prepareUpload(QWidget *) override { return 0; }
    int upload(QWidget *) override { return 0; }
    void applyUpload(QWidget *) override {}
    void onConnectionChanged(QWidget *, bool, QObject *) override {}
    void copy(QWidget *) override {}
    void paste(QWidget *) override {}
    void cut(QWidget *) override {}
    void deleteItem(QWidget *) override { ++deleted; }
    void setLanguage(const QLocale &) override {}
    void setMapService(QWidget *, IFieldbusMapService *service) override { map = service; }
    IFieldbusMapService *mapService(QWidget *) const override { return map; }
    void setPlcConnectService(QWidget *, IPlcConnectService *service) override { connect = service; }
    IPlcConnectService *plcConnectService(QWidget *) const override { return connect; }
    FieldbusAiCapabilities aiCapabilities(QWidget *) override { return {}; }
    FieldbusAiReadResult aiReadContent(QWidget *, int, int, const QString &, int) override { return {}; }
    FieldbusAiResult aiWriteContent(QWidget *, const QString &, const QString &) override { return {}; }
    FieldbusAiClearResult aiClear(QWidget *) override { return {}; }
    FieldbusAiStatus aiSaveCheckpoint(QWidget *, FieldbusAiCheckpoint *) override { return {}; }
    FieldbusAiStatus aiRestoreCheckpoint(QWidget *, const FieldbusAiCheckpoint &) override { return {}; }
    FieldbusAiResult aiImportEds(QWidget *, const QString &) override { return {}; }
    FieldbusAiResult aiUnloadEds(QWidget *, const QString &) override { return {}; }
    FieldbusAiReadResult aiListEds(QWidget *, const QString &) override { return {}; }

    bool initOk = true;
    QString initError;
    QByteArray payload;
    QString opened;
    int closed = 0;
    int deleted = 0;
    IFieldbusMapService *map = nullptr;
    IPlcConnectService *connect = nullptr;
};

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

#include "PluginFrameTest.moc"
