/*
 * Drives a test plug-in registered under the key "K" through the life of its frame on a PLC:
 * creation, saving and reading back, build check, device scan, download and deletion. The fixture
 * registers the plug-in before a test body and unregisters it afterwards. Tests set the plug-in's
 * fields to choose its answers, call the PLC, then read what the plug-in recorded. Dialogs that
 * would block are answered by a ModalAnswerer, which has to exist before the call that opens them.
 */
#include "ProjectFixture.h"
#include "OnlineTestSupport.h"
#include "TestBusPlugin.h"

#include <project/PluginFrameLookup.h>

#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectTree.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/transfer/DownDialog.h>
#include <online/transfer/OnlineDialogs.h>
#include <online/transfer/TransferTree.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/BuildMessage.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QWidget>

#include <memory>

#include <PrintQt.h>

namespace {

// Owns the plug-in that the manager refers to by address. Registration therefore has to end in
// TearDown, before the member is destroyed.
class PluginFrames : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // If registration fails, this fatal assertion keeps the test body from running without a
        // plug-in.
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
    // Both outputs start with the opposite of the expected result, so the checks below prove that
    // the call wrote them.
    QString error = "stale";
    bool existed = true;
    PluginFramebase *frame = plc->createPluginFrame("K", &error, &existed);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(existed);
    EXPECT_EQ(frame->name(), "K");
    EXPECT_EQ(frame->title(), "K Bus");
    // The frame's path is its folder, P/plugins/K, plus its own name, K. The config widget's
    // property holds the folder alone.
    EXPECT_EQ(frame->fullPath(true), "P/plugins/K/K");
    EXPECT_EQ(frame->configWidget()->property("aiFramePath").toString(), "P/plugins/K");
    EXPECT_EQ(frame->protocolName(), "KBUS");
    EXPECT_NE(plugin.map, nullptr);
    EXPECT_NE(plugin.connect, nullptr);

    // Asking again for the same key hands back the existing frame and must not list it twice.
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
    // Frame paths begin with the PLC's name, so the saved path has to be changed from P to P2
    // before P2 can read it. QDom elements share their node, so this edits the document itself,
    // and P3 below starts from the edited element.
    read.firstChildElement("plugin_frame").setAttribute("name", "P2/plugins/K/K");
    {
        ModalAnswerer answerer;  // P2 has no Main program on disk
        copy->open(read);
    }
    EXPECT_NE(copy->findFrameByFullPath("P2/plugins/K/K"), nullptr);
    EXPECT_EQ(plugin.opened, "bus settings");
    // The tag in other letter case is read as well.
    PLC_Project *third = addPlc(*project, "P3");
    read.firstChildElement("plugin_frame").setAttribute("name", "P3/plugins/K/K");
    read.firstChildElement("plugin_frame").setTagName("Plugin_Frame");
    // The read by P2 left the same text here; without clearing it, the check after P3 would pass
    // even if nothing was read.
    plugin.opened.clear();
    {
        ModalAnswerer answerer;
        third->open(read);
    }
    EXPECT_NE(third->findFrameByFullPath("P3/plugins/K/K"), nullptr);
    EXPECT_EQ(plugin.opened, "bus settings");

    // The Edit menu's Delete leaves the question to the plug-in; removing the node has asked already.
    frame->deleteItem();
    // deleteItem tells the plug-in but leaves the frame in place, which is why removePluginFrame
    // can still succeed below and bring the count to 2.
    EXPECT_EQ(plugin.deleted, 1);
    EXPECT_FALSE(plugin.deleteConfirmed);
    // Two removals are refused: a frame that belongs to another PLC (the frame is P's, the call
    // goes to P2), and a frame of this PLC that is not a plug-in frame.
    EXPECT_FALSE(copy->removePluginFrame(frame));
    EXPECT_FALSE(plc->removePluginFrame(plc->mainFrame()));
    EXPECT_TRUE(plc->removePluginFrame(frame));
    EXPECT_EQ(plc->findFrameByFullPath("P/plugins/K/K"), nullptr);
    EXPECT_EQ(plugin.deleted, 2);
    EXPECT_TRUE(plugin.deleteConfirmed);
}

// The PLC build runs each plug-in's check of its bus: its lines go to the build
// output under the plug-in's frame, and an error fails the build, so no code is
// left to download.
TEST_F(PluginFrames, TheBuildReportsThePluginsCheckAndStopsOnItsErrors)
{
    PLC_Project *plc = addPlc(*project, "P");
    ASSERT_NE(plc->createPluginFrame("K", nullptr, nullptr), nullptr);
    struct Case
    {
        const char *name;
        QString text;
        bool error;
        QStringList reported;
        QString result;
    };
    const QString failed = QStringLiteral("Conversion failed");
    // Each case gives the plug-in's text, its error flag, the expected "path|text" lines and the
    // result of convert. In the error case both plug-in lines are still reported, followed by one
    // line under P/Main saying that no code was generated.
    const Case cases[] = {
        {"nothing to say", {}, false, {}, {}},
        {"a warning", "Warning:bus A is odd", false, {"P/plugins/K/K|Warning:bus A is odd"}, {}},
        {"an error", "Error:bus A does not fit\nWarning:bus B is odd", true,
         {"P/plugins/K/K|Error:bus A does not fit", "P/plugins/K/K|Warning:bus B is odd",
          "P/Main|Info:Conversion failed and NO Program code generated"},
         failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plugin.checkText = c.text;
        plugin.checkError = c.error;
        QStringList reported;
        setBuildOutput([&reported](const QString &, const QString &path, const QString &text) {
            reported << path + QLatin1Char('|') + text;
        });
        // Four dummy bytes stand for code from an earlier build. They make the last check
        // meaningful: the buffer must be empty after an error and filled otherwise.
        plc->codeWords = QByteArray(4, '\1');
        EXPECT_EQ(plc->convert(), c.result) << reported.join('\n').toStdString();
        // The output callback refers to this round's list, so it is removed before the list goes
        // out of scope.
        setBuildOutput({});
        // Lines with "Build end step" come from the build itself and are left out of the
        // comparison.
        QStringList own;
        for (const QString &line : reported)
            if (!line.contains("Build end step"))
                own << line;
        EXPECT_EQ(own, c.reported);
        EXPECT_EQ(plc->codeWords.isEmpty(), c.error);
    }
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
    // The second save starts from a project folder that already went through one swap, so the
    // plug-in's file has to survive that as well.
    ASSERT_TRUE(project->saveProject());
    EXPECT_TRUE(QFileInfo::exists(file.fileName())) << "a second save keeps it";
}

TEST_F(PluginFrames, TheNodeScansOverThePlcLinkAndDeletesItsFrame)
{
    PLC_Project *plc = addPlc(*project, "P");
    StandInMainWindow window(project.get());
    PluginFramebase *frame = plc->createPluginFrame("K", nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    QTreeWidgetItem *node = ProjectTree::findItemOfFrame(window.tree, frame);
    ASSERT_NE(node, nullptr) << "the frame has its node below the PLC";
    EXPECT_EQ(node->text(0), "K Bus");

    // Builds the menu afresh on each call, because the entries depend on plugin.scan at the time
    // of creation. The caller owns the returned menu, hence the unique_ptr.
    auto entries = [&] {
        std::unique_ptr<QMenu> menu(plc->createPluginNodeMenu(frame));
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts.append(a->text());
        return texts;
    };
    EXPECT_EQ(entries(), QStringList({"Download", "Delete"}));
    plugin.scan = true;
    EXPECT_EQ(entries(), QStringList({"Download", "Scan Devices", "Delete"}));

    // Without a link the user is told to configure one; with one the plug-in scans over it.
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(plc->scanPluginDevices(frame));
        // The answerer records a box as "title|text".
        EXPECT_EQ(answerer.texts, QStringList{"Scan failed|Please check if the communication of the current project P is configured!"});
        EXPECT_TRUE(plugin.scans.isEmpty());
    }
    LinkTestPeer peer;
    plc->setConnection(1, {"127.0.0.1"});
    // This link is made and owned by the test, so it is taken off the PLC before being deleted
    // below.
    auto *link = new PLCEthConnect("127.0.0.1", peer.port());
    plc->activeLink = link;
    {
        ModalAnswerer answerer;
        // A link exists now, but the plug-in's scanResult has not been set yet, so the scan is
        // turned down with a different message.
        EXPECT_FALSE(plc->scanPluginDevices(frame));
        EXPECT_EQ(answerer.texts,
                  QStringList{"Scan failed|Scan failed: communication service is unavailable or the scan was rejected."});
        plugin.scanResult = true;
        EXPECT_TRUE(plc->scanPluginDevices(frame));
        // Still one text: a successful scan shows no message box.
        EXPECT_EQ(answerer.texts.size(), 1);
    }
    // The rejected and the accepted scan both reached the plug-in; the attempt without a link did
    // not.
    ASSERT_EQ(plugin.scans.size(), 2);
    EXPECT_EQ(plugin.scans.at(0).first, frame->configWidget());
    EXPECT_EQ(plugin.scans.at(0).second, &window);
    EXPECT_NE(plugin.connect, nullptr) << "the services are bound before the scan";
    plc->activeLink = nullptr;
    delete link;

    // "Delete" asks first; only Yes removes the frame and its node.
    for (QDialogButtonBox::StandardButton answer : {QDialogButtonBox::No, QDialogButtonBox::Yes}) {
        ModalAnswerer answerer(answerWith(answer));
        std::unique_ptr<QMenu> menu(plc->createPluginNodeMenu(frame));
        // Relies on "Delete" being the last entry, as the menu lists above establish.
        menu->actions().last()->trigger();
        EXPECT_EQ(answerer.texts, QStringList{"Confirm deletion|Are you sure you want to delete the plugin node ?"});
        if (answer == QDialogButtonBox::No) {
            EXPECT_EQ(plc->findFrameByFullPath("P/plugins/K/K"), frame);
            EXPECT_EQ(plugin.deleted, 0);
        }
    }
    EXPECT_EQ(plc->findFrameByFullPath("P/plugins/K/K"), nullptr);
    // The pointer may still be used for the lookup, because a removed frame is deleted later and
    // not on the spot.
    EXPECT_EQ(ProjectTree::findItemOfFrame(window.tree, frame), nullptr);
    EXPECT_EQ(plugin.deleted, 1);
    EXPECT_TRUE(plugin.deleteConfirmed);
}

// "Download" of a plug-in node offers that one frame, not the PLC's other downloadable frames.
TEST_F(PluginFrames, TheNodesDownloadOffersOnlyItsFrame)
{
    installOnlineDialogs();
    PLC_Project *plc = addPlc(*project, "P");
    StandInMainWindow window(project.get());
    PluginFramebase *frame = plc->createPluginFrame("K", nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    Framebase *hardware = plc->findSimpleFrame("Hardwareconfig");
    ASSERT_NE(hardware, nullptr);
    // Gives the PLC a second downloadable frame. Without it, a dialog that offered everything
    // could pass this test too.
    hardware->setDownloadable(true);
    plc->setConnection(1, {"127.0.0.1"});
    ASSERT_NE(plc->configuredLink(), nullptr);

    QList<Framebase *> offered;
    QStringList keys;
    PLCConnect *linkWhileOpen = nullptr;
    // Runs while the download dialog is open, the one moment when its rows and the PLC's active
    // link can be seen. Closing the dialog afterwards lets the triggered action return.
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<DownDialog *>(modal)) {
            linkWhileOpen = plc->activeLink;
            QTreeWidgetItem *row = dialog->tree()->topLevelItem(0);
            EXPECT_EQ(dialog->tree()->topLevelItemCount(), 1);
            // Rows carrying a frame pointer go to the offered list, others are noted by their key.
            // An empty tree gives a null row, and since EXPECT does not stop the code, the loop
            // has to check for it.
            for (int i = 0; row && i < row->childCount(); ++i) {
                if (auto *offeredFrame = row->child(i)->data(1, TransferTree::ObjectRole).value<Framebase *>())
                    offered << offeredFrame;
                else
                    keys << row->child(i)->data(0, TransferTree::KeyRole).toString();
            }
        }
        modal->close();
    });
    std::unique_ptr<QMenu> menu(plc->createPluginNodeMenu(frame));
    for (QAction *action : menu->actions()) {
        if (action->text() == "Download")
            action->trigger();
    }
    EXPECT_EQ(answerer.dialogs, 1);
    EXPECT_EQ(offered, QList<Framebase *>{frame});
    EXPECT_EQ(keys, QStringList{"Stop PLC"});
    EXPECT_EQ(linkWhileOpen, plc->configuredLink()) << "the dialog transfers over the PLC's own connection";
    // The active link is set for the time of the dialog only and must be cleared once it closes.
    EXPECT_EQ(plc->activeLink, nullptr);
    uninstallOnlineDialogs();
}

TEST_F(PluginFrames, CreationErrors)
{
    PLC_Project *plc = addPlc(*project, "P");
    QString error;
    EXPECT_EQ(plc->createPluginFrame("X", &error), nullptr);
    EXPECT_EQ(error, "Fieldbus plugin is not loaded: X");
    plugin.initOk = false;
    // A failed initialization still yields a frame, unlike a plug-in that is not loaded. A caller
    // that tests the pointer alone would miss the failure; the error text tells.
    EXPECT_NE(plc->createPluginFrame("K", &error), nullptr);
    EXPECT_EQ(error, "Fieldbus plugin initialization failed: K");
    // The plug-in's own message takes the place of the general one, and it is reported although
    // the call before already returned a frame.
    plugin.initError = "No EDS library";
    plc->createPluginFrame("K", &error);
    EXPECT_EQ(error, "No EDS library");
}

TEST_F(PluginFrames, PathsResolveToThePlcsFrame)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    // The lookup ignores letter case and answers with the registered spelling. The whole key has
    // to match, so "KK" finds nothing and gives an empty string.
    EXPECT_EQ(loadedPluginKey("k"), "K");
    EXPECT_EQ(loadedPluginKey("KK"), "");
    QString error;
    bool existed = true;
    // Resolving a valid path creates the frame if the PLC has none yet; PLC name and key may
    // differ in letter case.
    PluginFramebase *made = resolvePluginFrame(plc, "plc_0/plugins/k/K", &error, &existed);
    ASSERT_NE(made, nullptr) << qPrintable(error);
    EXPECT_FALSE(existed);
    // Backslashes and a trailing separator are accepted and lead to the same frame.
    EXPECT_EQ(resolvePluginFrame(plc, "PLC_0\\plugins\\K\\k\\", &error, &existed), made);
    EXPECT_TRUE(existed);
    const struct
    {
        // The first three paths are refused for their form: another PLC's name, a missing frame
        // name, and a "#dev1" suffix. The last is well formed, so it gets as far as the plug-in
        // lookup and reports that error instead.
        const char *path, *error;
    } refused[] = {{"PLC_1/plugins/K/K", "Invalid plugin canonical path: PLC_1/plugins/K/K"},
                   {"PLC_0/plugins/K", "Invalid plugin canonical path: PLC_0/plugins/K"},
                   {"PLC_0/plugins/K/K#dev1", "Invalid plugin canonical path: PLC_0/plugins/K/K#dev1"},
                   {"PLC_0/plugins/X/X", "Fieldbus plugin is not loaded: X"}};
    for (const auto &r : refused) {
        error.clear();
        EXPECT_EQ(resolvePluginFrame(plc, r.path, &error), nullptr) << r.path;
        EXPECT_EQ(error, r.error) << r.path;
    }
    // A null PLC is answered with a null frame.
    EXPECT_EQ(resolvePluginFrame(nullptr, "PLC_0/plugins/K/K", &error), nullptr);
}

} // namespace

